#pragma once
// Small analyses with known values, written as RUV analysis files (so the
// grids the reader gives are known exactly), and a volcast run over them in a
// temporary working directory.  Shared by the volume and display tests.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/grid.h"
#include "input/header.h"
#include "input/writer.h"
#include "support/workdir.h"
#include "text/fields.h"
#include "volume/volcast.h"

namespace radar::testing {

class TestAnalysis {
public:
    // A grid of the given size with a distinct, present value at every point;
    // the header places it at 26.5 N, 88.25 W with uneven spacings.
    TestAnalysis(int imax, int jmax, int kmax) : imax_(imax), jmax_(jmax), kmax_(kmax) {
        header = blank_header();
        header.text[0] = "RUV ";
        header.text[1] = "050828I1";
        header.text[2] = fixed_field("TESTSTORM", 12);
        header.text[3] = "TA  ";
        header.text[4] = fixed_field("VALUES CHECK", 32);
        header.text[5] = fixed_field("2005-08-28 12:31:07", 32);
        header.text[6] = fixed_field("fixture", 28);
        header.ints = {imax, jmax, kmax, 24, 1, 2, 3, 4, 5, 6};
        for (std::size_t n = 0; n < header.reals.size(); ++n) header.reals[n] = 0.5f + static_cast<float>(n);
        header.reals[0] = 45000.0f;  // START_TIME
        header.reals[1] = 46800.0f;  // END_TIME
        header.reals[2] = 26.5f;     // origin latitude
        header.reals[3] = -88.25f;   // origin longitude
        header.reals[4] = 1.7f;      // dx
        header.reals[5] = 2.3f;      // dy
        header.reals[6] = 0.6f;      // dz
        header.reals[7] = 3.1f;      // X0
        header.reals[8] = 2.9f;      // Y0
        header.reals[9] = 0.4f;      // Z0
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
    }

    Header header;

    int imax() const { return imax_; }
    int jmax() const { return jmax_; }
    int kmax() const { return kmax_; }

    RuvGroup& at(int i, int j, int k) { return groups_[index(i, j, k)]; }
    const RuvGroup& at(int i, int j, int k) const { return groups_[index(i, j, k)]; }

    // A point whose winds are missing (so its reflectivity is missing too).
    void set_missing(int i, int j, int k) { at(i, j, k).w = kMissing; }
    // Sets the raw reflectivity of a point from its dBZ value, tenths.
    void set_dbz_tenths(int i, int j, int k, int tenths) { at(i, j, k).reflectivity = static_cast<std::int16_t>(tenths); }

    // The grids as the reader fills them from an RUV group.
    bool present(int i, int j, int k) const {
        const RuvGroup& g = at(i, j, k);
        return g.u > kMissing && g.v > kMissing && g.w > kMissing;
    }
    float u(int i, int j, int k) const { return present(i, j, k) ? at(i, j, k).u : kMissing; }
    float v(int i, int j, int k) const { return present(i, j, k) ? at(i, j, k).v : kMissing; }
    float w(int i, int j, int k) const { return present(i, j, k) ? at(i, j, k).w : kMissing; }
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
               static_cast<std::size_t>(imax_) *
                   (static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(jmax_) * static_cast<std::size_t>(k - 1));
    }
    int imax_, jmax_, kmax_;
    std::vector<RuvGroup> groups_;
};

struct VolcastRun {
    int status = 0;
    std::string out;
    std::string err;
};

// Writes the lists (one name a line) into `dir` and runs volcast there.
inline VolcastRun run_volcast_in(const TempDir& dir, const std::vector<std::string>& inputs,
                                 const std::vector<std::string>& outputs) {
    std::string in, out;
    for (const auto& n : inputs) in += n + "\n";
    for (const auto& n : outputs) out += n + "\n";
    dir.write("infiles", in);
    dir.write("outfiles", out);
    std::ostringstream o, e;
    VolcastRun r;
    r.status = run_volcast(dir.path(), o, e);
    r.out = o.str();
    r.err = e.str();
    return r;
}

// Writes the analysis under `input` and converts it into `output`.
inline VolcastRun convert(const TempDir& dir, const TestAnalysis& a, const std::string& input,
                          const std::string& output) {
    a.write(dir / input);
    return run_volcast_in(dir, {input}, {output});
}

// The settings file shipped with the sources.
inline std::string example_parameters() { return read_file(std::filesystem::path(RADARCAST_SOURCE_DIR) / "examples/parameters.txt"); }

// The lines of a text, without their newlines.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The whitespace-separated values after `label` on the n-th printed line
// that starts with it (n from 0); empty when there is no such line.
inline std::vector<std::string> printed(const std::string& out, const std::string& label, int n = 0) {
    for (const auto& line : lines_of(out)) {
        if (line.rfind(label, 0) != 0) continue;
        if (n-- > 0) continue;
        std::vector<std::string> values;
        std::istringstream rest(line.substr(label.size()));
        for (std::string v; rest >> v;) values.push_back(v);
        return values;
    }
    return {};
}

// Free-format lines compared token by token: numbers by value (spacing and
// number formats are free), other tokens exactly; "*" matches any token.
inline bool same_token(const std::string& got, const std::string& want) {
    if (want == "*" || got == want) return true;
    try {
        std::size_t ng = 0, nw = 0;
        const double g = std::stod(got, &ng), w = std::stod(want, &nw);
        return ng == got.size() && nw == want.size() && g == w;
    } catch (const std::exception&) {
        return false;
    }
}

// Checks that the printed lines, from the first one that starts with
// want[0]'s first token, are exactly `want`, in order.
inline void expect_printed_lines(const std::string& out, const std::vector<std::string>& want) {
    const auto got = lines_of(out);
    auto tokens = [](const std::string& line) {
        std::vector<std::string> t;
        std::istringstream in(line);
        for (std::string w; in >> w;) t.push_back(w);
        return t;
    };
    std::size_t start = 0;
    while (start < got.size() && (tokens(got[start]).empty() || tokens(got[start])[0] != tokens(want[0])[0])) ++start;
    ASSERT_LT(start, got.size()) << "no line " << want[0];
    for (std::size_t n = 0; n < want.size(); ++n) {
        ASSERT_LT(start + n, got.size()) << "missing line " << want[n];
        const auto g = tokens(got[start + n]);
        const auto w = tokens(want[n]);
        bool same = g.size() == w.size();
        for (std::size_t t = 0; same && t < g.size(); ++t) same = same_token(g[t], w[t]);
        EXPECT_TRUE(same) << "line " << n << ": \"" << got[start + n] << "\", want \"" << want[n] << '"';
    }
}

// Coordinates as the volume product defines them, in 4-byte arithmetic.
inline float expected_x(const Header& h, int i) { return (static_cast<float>(i - 1) + 0.5f) * h.dx() - h.x0(); }
inline float expected_y(const Header& h, int j) { return (static_cast<float>(j - 1) + 0.5f) * h.dy() - h.y0(); }
inline float expected_z(const Header& h, int k) { return static_cast<float>(k - 1) * h.dz() + h.z0(); }
inline float expected_lat(const Header& h, int j) { return expected_y(h, j) / 111.111f + h.origin_latitude(); }
inline float expected_lon(const Header& h, int i, int j) {
    return expected_x(h, i) / (111.111f * std::cos(expected_lat(h, j) * 3.14159f / 180.0f)) + h.origin_longitude();
}

}  // namespace radar::testing
