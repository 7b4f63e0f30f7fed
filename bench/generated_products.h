#pragma once
// The products volcast makes of a generated 316 x 316 x 37 analysis (the
// generator's default storm, seen out to 250 km, its motion recorded in the
// settings for the storm-relative winds), in a working directory made once
// per benchmark program and removed when it ends (it holds 190 MB): the
// volume product 050828xyz1230_xy.nc and both display products.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "stormgen/storm.h"
#include "volume/volcast.h"

namespace radar::bench {

inline const std::filesystem::path& generated_products() {
    struct Made {
        std::filesystem::path path;
        ~Made() {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
    };
    static Made made;
    std::filesystem::path& dir = made.path;
    if (dir.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "radarcast-bench-products-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        dir = pattern;
        StormSettings s;
        s.imax = 316;
        s.jmax = 316;
        s.kmax = 37;
        s.coverage_km = 250.0f;
        write_storm(dir / "050828xyz1230_xy.w", storm_header(s), s);
        // The settings' first entries, with the storm's motion (the rest of
        // the file may end early).
        std::ofstream(dir / "parameters.txt") << "2005 8 28\nKATRINA\n123000 130000\n" << s.motion_u << ", "
                                               << s.motion_v << "\n";
        std::ofstream(dir / "infiles") << "050828xyz1230_xy.w\n";
        std::ofstream(dir / "outfiles") << "050828xyz1230_xy.nc\n";
        std::ostringstream out, err;
        if (run_volcast(dir, out, err) != 0) {
            std::cerr << err.str();
            std::abort();
        }
    }
    return dir;
}

}  // namespace radar::bench
