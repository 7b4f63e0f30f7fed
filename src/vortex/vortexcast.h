#pragma once
// vortexcast's command line and run: for every volume product (or CF copy)
// named, its vortex structure NAME_vortex.nc and one CSV line.
#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "vortex/centres.h"

namespace radar::vortex {

struct VortexOptions {
    std::vector<std::filesystem::path> products;
    std::optional<std::filesystem::path> output_dir;  // -o DIR
    std::optional<std::filesystem::path> csv;         // --csv FILE
    bool find_centre = false;
    double search_km = kDefaultSearchKm;  // --centre-within KM
    bool storm_relative = false;
    double coverage = 0.75;
    double dr_km = 0.0;  // 0: the grid spacing
    double height_km = 2.0;
    double tilt_lower_km = 2.0, tilt_upper_km = 8.0;
    bool help = false;
    bool version = false;
};

// The usage line and the text of --help.
extern const char* const kVortexUsage;
std::string vortex_help();

// Reads the arguments after the program name; throws UsageError for a
// command line that cannot be used.
VortexOptions parse_vortex_options(std::span<const std::string> args);

// The whole program: the CSV header and a line per product on `out` (or in
// the --csv file, the products' names and their structures' on `out`),
// failures on `err` as "vortexcast: <file>: <what is wrong>".  Returns 0
// when every product was done, 1 when any was not (the others are still
// done), 2 for a command line that cannot be used.
int run_vortexcast(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace radar::vortex
