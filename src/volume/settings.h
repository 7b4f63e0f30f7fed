#pragma once
// The settings file parameters.txt: every analysis setting becomes a global
// attribute of the volume product, under a long descriptive name, codes
// turned into texts.  The file is read entry by entry; an end of file or a
// value that does not convert ends the reading silently (the attributes
// written so far stay), except for a first-pass line that holds neither
// "firstpass" nor two reals, which stops the run.
#include <filesystem>
#include <optional>
#include <ostream>

#include "files/errors.h"
#include "nc/nc_file.h"
#include "product/flight_time.h"

namespace radar {

inline constexpr const char* kSettingsFile = "parameters.txt";

struct SettingsResult {
    // The flight date of entry 1 (year, month, day as written), when read.
    std::optional<FlightDate> flight_date;
};

// Writes the settings attributes into `nc` (open in define mode) from
// parameters.txt in `dir`, printing the settings' diagnostic lines.  Nothing
// happens when the file does not exist.
//
// A settings file that exists but cannot be read (a directory, no
// permission) is reported to `report` as a warning, and the product gets no
// settings attributes: they are descriptive metadata, not data.
SettingsResult write_settings_attributes(NcFile& nc, const std::filesystem::path& dir, FailureReport& report,
                                         std::ostream& out);

// Entry 1 alone (the flight date), read without writing or printing
// anything: for the display products of an analysis whose volume product
// could not be written.  Nothing when the file is missing or the entry does
// not read.
std::optional<FlightDate> settings_flight_date(const std::filesystem::path& dir);

}  // namespace radar
