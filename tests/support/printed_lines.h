#pragma once
// Checks on the diagnostic lines a program prints: the values after a label,
// and a run of free-format lines compared token by token.
#include <exception>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/known_analysis.h"

namespace radar::testing {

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

}  // namespace radar::testing
