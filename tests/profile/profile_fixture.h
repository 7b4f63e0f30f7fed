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

#include "input/grid.h"
#include "input/header.h"
#include "input/writer.h"
#include "profile/flight_track.h"
#include "profile/legcast.h"
#include "support/workdir.h"
#include "text/fields.h"

namespace radar::testing {

class ProfileAnalysis {
public:
    // A distinct, present value at every point; one point carries w = -0.0.
    ProfileAnalysis(int imax, int jmax, int kmax) : imax_(imax), jmax_(jmax), kmax_(kmax) {
        header = blank_header();
        header.text[0] = "RUV ";
        header.text[1] = "050828I1";
        header.text[2] = fixed_field("TESTLEG", 12);
        header.text[3] = "TA  ";
        header.text[4] = fixed_field("PROFILE CHECK", 32);
        header.text[5] = fixed_field("2005-08-28 12:31:07", 32);
        header.text[6] = fixed_field("leg fixture", 28);
        header.ints = {imax, jmax, kmax, 24, 1, 2, 3, 4, 5, 6};
        for (std::size_t n = 0; n < header.reals.size(); ++n) header.reals[n] = 0.25f + static_cast<float>(n);
        header.reals[0] = 45000.0f;   // START_TIME
        header.reals[1] = 46800.0f;   // END_TIME
        header.reals[2] = 26.5f;      // origin latitude
        header.reals[3] = -88.25f;    // origin longitude
        header.reals[4] = 1.7f;       // dx
        header.reals[5] = 137.5f;     // dy: the heading
        header.reals[6] = 0.3f;       // dz
        header.reals[7] = 3.1f;       // X0
        header.reals[8] = 2.9f;       // Y0
        header.reals[9] = 0.45f;      // Z0
        header.reals[20] = 45900.0f;  // ETIME1
        header.reals[21] = 45100.0f;  // STIME2
        groups_.resize(static_cast<std::size_t>(imax) * static_cast<std::size_t>(jmax) *
                       static_cast<std::size_t>(kmax));
        for (int k = 1; k <= kmax; ++k) {
            for (int j = 1; j <= jmax; ++j) {
                for (int i = 1; i <= imax; ++i) {
                    const auto fi = static_cast<float>(i), fj = static_cast<float>(j), fk = static_cast<float>(k);
                    at(i, j, k) = {fi + 0.1f * fj + 0.01f * fk, -(fj + 0.1f * fk + 0.01f * fi), 0.5f * fk - 0.1f * fi,
                                   static_cast<std::int16_t>(100 * k + 10 * j + i), 0.0f};
                }
            }
        }
        at(1, 1, 1).w = -0.0f;
        if (jmax >= 2) at(1, 2, 1).w = -0.0f;
    }

    Header header;

    int imax() const { return imax_; }
    int jmax() const { return jmax_; }
    int kmax() const { return kmax_; }

    RuvGroup& at(int i, int j, int k) { return groups_[index(i, j, k)]; }
    const RuvGroup& at(int i, int j, int k) const { return groups_[index(i, j, k)]; }

    // The grids as the reader fills them from an RUV group.
    bool present(int i, int j, int k) const {
        const RuvGroup& g = at(i, j, k);
        return g.u > kMissing && g.v > kMissing && g.w > kMissing;
    }
    float u(int i, int j, int k) const { return present(i, j, k) ? at(i, j, k).u : kMissing; }
    float v(int i, int j, int k) const { return present(i, j, k) ? at(i, j, k).v : kMissing; }
    float w(int i, int j, int k) const { return present(i, j, k) ? at(i, j, k).w + 0.0f : kMissing; }
    float dbz(int i, int j, int k) const {
        return present(i, j, k) ? static_cast<float>(at(i, j, k).reflectivity) * 0.1f : kMissing;
    }

    void write(const std::filesystem::path& path) const {
        RecordWriter out(path);
        out.write(encode_header(header));
        std::vector<RuvGroup> row(static_cast<std::size_t>(imax_));
        for (int k = 1; k <= kmax_; ++k) {
            for (int j = 1; j <= jmax_; ++j) {
                for (int i = 1; i <= imax_; ++i) row[static_cast<std::size_t>(i - 1)] = at(i, j, k);
                out.write(encode_ruv_row(row));
            }
        }
        out.close();
    }

private:
    std::size_t index(int i, int j, int k) const {
        return static_cast<std::size_t>(i - 1) +
               static_cast<std::size_t>(imax_) * (static_cast<std::size_t>(j - 1) +
                                                  static_cast<std::size_t>(jmax_) * static_cast<std::size_t>(k - 1));
    }
    int imax_, jmax_, kmax_;
    std::vector<RuvGroup> groups_;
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

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace radar::testing
