#pragma once
// Analyses with known values and a volcast run over them in a temporary
// working directory.  Shared by the volume and display tests.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "grid/grid.h"
#include "analysis/header.h"
#include "stormgen/analysis_writer.h"
#include "support/known_analysis.h"
#include "support/workdir.h"
#include "text/fields.h"
#include "volume/volcast.h"

namespace radar::testing {

using TestAnalysis = KnownAnalysis;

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
