#pragma once
// Profile analyses with known values (RUV analysis files, so the grids the
// reader gives are known exactly), flight-track files in chosen layouts, and
// a legcast run over them in a temporary working directory.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "grid/grid.h"
#include "analysis/header.h"
#include "stormgen/analysis_writer.h"
#include "profile/flight_track.h"
#include "profile/legcast.h"
#include "support/known_analysis.h"
#include "support/workdir.h"
#include "text/fields.h"

namespace radar::testing {

// A profile analysis: the heading (the y spacing) 137.5, and one point of
// each leg row carrying w = -0.0, which legcast's reader turns into +0.0.
class ProfileAnalysis : public KnownAnalysis {
public:
    ProfileAnalysis(int imax, int jmax, int kmax) : KnownAnalysis(imax, jmax, kmax, "TESTLEG", 0.25f) {
        header.text[4] = fixed_field("PROFILE CHECK", 32);
        header.text[6] = fixed_field("leg fixture", 28);
        header.reals[5] = 137.5f;  // dy: the heading
        header.reals[6] = 0.3f;    // dz
        header.reals[9] = 0.45f;   // Z0
        at(1, 1, 1).w = -0.0f;
        if (jmax >= 2) at(1, 2, 1).w = -0.0f;
    }
    // w as legcast's reader gives it: 0.0 added.
    float w(int i, int j, int k) const { return present(i, j, k) ? at(i, j, k).w + 0.0f : kMissing; }
};

// An input name whose characters 20 to 26 are `leg` (7 characters).
inline std::string leg_name(const std::string& leg, const std::string& suffix = ".ruv") {
    return "050828I1_1230_leg1_" + leg + suffix;
}

// Nine groups of 400 values, value(group, t) with group 0..8 and t 1..400.
using TrackValue = std::function<float(int group, int t)>;

// A distinct value for every entry; `base` tells two files apart.  The
// azimuths run over both sides of the bearing's wrap-around.
inline TrackValue distinct_track(float base) {
    return [base](int group, int t) {
        const float ft = static_cast<float>(t);
        if (group == 0) return base + ft;          // azimuth
        if (group == 5) return 0.5f * ft - 20.0f;  // u air
        return base + 1000.0f * static_cast<float>(group) + 0.01f * ft;
    };
}

// The file text: `per_line` numbers to a line, separated by `separator`;
// `tail` is appended to the last line of every group (and ignored).
inline std::string track_text(const TrackValue& value, int per_line = 10, const std::string& separator = " ",
                              const std::string& tail = "") {
    std::ostringstream s;
    s.precision(9);
    for (int group = 0; group < kTrackGroups; ++group) {
        for (int t = 1; t <= kTrackPoints; ++t) {
            s << value(group, t);
            if (t == kTrackPoints) {
                s << tail << '\n';
            } else {
                s << (t % per_line == 0 ? "\n" : separator);
            }
        }
    }
    return s.str();
}

struct LegcastRun {
    int status = 0;
    std::string out;
    std::string err;
};

inline LegcastRun run_legcast_in(const TempDir& dir, const std::vector<std::string>& inputs,
                                 const std::vector<std::string>& outputs, const std::string& argument = "") {
    std::string in, out;
    for (const auto& n : inputs) in += n + "\n";
    for (const auto& n : outputs) out += n + "\n";
    dir.write("infiles_profile", in);
    dir.write("outfiles_profile", out);
    std::ostringstream o, e;
    LegcastRun r;
    r.status = run_legcast(dir.path(), argument, o, e);
    r.out = o.str();
    r.err = e.str();
    return r;
}

// Writes the analysis and both flight-track files, and converts it.
inline LegcastRun convert(const TempDir& dir, const ProfileAnalysis& a, const std::string& input,
                          const std::string& output) {
    a.write(dir / input);
    if (!dir.exists("aziradin")) dir.write("aziradin", track_text(distinct_track(0.0f)));
    if (!dir.exists("aziradout")) dir.write("aziradout", track_text(distinct_track(0.5f)));
    return run_legcast_in(dir, {input}, {output});
}


}  // namespace radar::testing
