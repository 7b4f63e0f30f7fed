#pragma once
// The inputs of a job as the analysis package leaves them: a generated
// analysis, a flight-track file and a summary that agrees with the analysis.
#include <stdexcept>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "stormgen/storm.h"

namespace radar::testing {

// Nine groups of 400 numbers, ten to a line; the first group (the azimuth)
// holds `azimuth` throughout.
inline std::string flight_track(float azimuth) {
    std::ostringstream s;
    for (int group = 1; group <= 9; ++group) {
        for (int t = 1; t <= 400; ++t) {
            s << (group == 1 ? azimuth : static_cast<float>(group) + 0.01f * static_cast<float>(t))
              << (t % 10 == 0 ? "\n" : " ");
        }
    }
    return s.str();
}

// A summary that agrees with the generated analyses: same flight, accepted,
// 12:30:00 to 13:00:00.
inline std::string summary_text() {
    std::string s = "FLIGHT:      050828I1\n\n\n\n\n";
    s += "START TIME:    123000\n\n\n\n";
    s += "END TIME:    130000\n\n\n\n\n\n";
    s += "ACCEPTABLE:              01\n";
    return s;
}

// A generated storm of the given sizes.
// `storm`: the header's STMNAME (at most 12 characters), when not empty.
inline void write_analysis(const std::filesystem::path& path, int imax, int jmax, int kmax, std::uint64_t seed,
                           const std::string& storm = {}) {
    StormSettings s;
    s.imax = imax;
    s.jmax = jmax;
    s.kmax = kmax;
    s.seed = seed;
    Header h = storm_header(s);
    if (!storm.empty()) {
        const auto field = find_header_field("STMNAME");
        if (!field || !set_header_field(h, *field, storm)) throw std::invalid_argument("STMNAME: " + storm);
    }
    write_storm(path, h, s);
}

}  // namespace radar::testing
