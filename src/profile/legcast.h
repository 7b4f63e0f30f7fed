#pragma once
// legcast's run: for each pair of names in the lists `infiles_profile` and
// `outfiles_profile`, decide the leg from the input name, read its
// flight-track file, read and list the analysis, and write the profile
// product.
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "run/options.h"

namespace radar {

// INOUT, the leg of a profile analysis and the grid row cut out of it.
inline constexpr int kInbound = 1;
inline constexpr int kOutbound = 2;

// INOUT from the optional command-line argument: 2 when its first three
// characters are "OUT" or "out", otherwise (or with no argument) 1.
int inout_from_argument(std::string_view argument);

// INOUT from an input name (the 80-character list field): 1 when its
// characters 20 to 26 are exactly "inbound", otherwise 2.
int inout_from_name(std::string_view input_field);

// The line printed for it: those seven characters, then INOUT in three
// columns ("inbound  1").
std::string leg_line(std::string_view input_field, int inout);

// The flight-track file of a leg: aziradin (inbound) or aziradout.
const char* flight_track_file(int inout);

// Runs in the working directory `dir`; `argument` is the optional
// command-line argument (empty when there is none).  Diagnostics go to
// `out`, failures to `err`.  Returns the exit status: 0 at the end of either
// list, 1 when an input stopped the run or an analysis could not be
// converted.
int run_legcast(const std::filesystem::path& dir, std::string_view argument, std::ostream& out, std::ostream& err);
int run_legcast(const std::filesystem::path& dir, std::string_view argument, std::ostream& out, std::ostream& err,
                const RunSettings& settings);

}  // namespace radar
