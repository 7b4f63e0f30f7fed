#pragma once
// NAME_vortex.nc: the structure of one analysis's vortex on its radius-height
// grid, netCDF-4 (classic model) with CF conventions, every variable deflated
// with shuffle, written atomically.
#include <filesystem>
#include <string>

#include "vortex/input.h"
#include "vortex/structure.h"

namespace radar::vortex {

struct ProductNotes {
    std::string input;            // the product the structure is of, as named
    std::string source, history;  // program and version; time and command line
    Settings settings;
    bool find_centre = false;
    double search_km = 0.0;
};

// Writes `s` to `path`; `name` is how messages call it.  Throws ProductError
// when it cannot be written (nothing is then left under `path`), InputError
// when the analysis's time is not known.
void write_vortex_product(const Structure& s, const Analysis& a, const ProductNotes& notes,
                          const std::filesystem::path& path, const std::string& name);

// "YYYY-MM-DDTHH:MM:SSZ" of seconds since 1970-01-01 00:00 UTC.
std::string iso_time(std::int64_t seconds);

}  // namespace radar::vortex
