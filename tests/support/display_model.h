#pragma once
// What the display products must hold, computed here from the analysis and
// the header alone, in 4-byte arithmetic: the display grid (row latitudes and
// the longitudes of the northernmost row), the resampling of each row onto
// that axis, the column maximum and the wind in knots; and the small helpers
// the display checks share.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/expected_coordinates.h"
#include "support/known_analysis.h"

namespace radar::testing {

// A known analysis whose FLTNAME gives the flight date 2018-09-10, the date
// of the identifiers the display checks use ("180910...").
inline TestAnalysis display_analysis(int imax, int jmax, int kmax) {
    TestAnalysis a(imax, jmax, kmax);
    a.header.text[1] = "180910I1";
    return a;
}

// The names of the wind variables of a level at `metres`.
inline std::string u_name(int metres) {
    char name[16];
    std::snprintf(name, sizeof name, "u_%05d", metres);
    return name;
}
inline std::string v_name(int metres) {
    char name[16];
    std::snprintf(name, sizeof name, "v_%05d", metres);
    return name;
}

inline std::uint64_t double_bits(double d) { return std::bit_cast<std::uint64_t>(d); }

// Exact equality including the sign of zero.
#define EXPECT_SAME_DOUBLE(actual, expected) \
    EXPECT_EQ(double_bits(actual), double_bits(expected)) << (actual) << " vs " << (expected)

using GridValue = std::function<float(int i, int j, int k)>;

class DisplayModel {
public:
    explicit DisplayModel(const TestAnalysis& a) : a_(a), h_(a.header) {
        for (int j = 1; j <= a.jmax(); ++j) lats.push_back(expected_lat(h_, j));
        for (int i = 1; i <= a.imax(); ++i) lons.push_back(expected_lon(h_, i, a.jmax()));
    }

    std::vector<float> lats;
    std::vector<float> lons;

    // The row's own longitude of column i.
    float column_longitude(int i, int j) const {
        const float c = std::cos(lats[static_cast<std::size_t>(j - 1)] * 3.14159f / 180.0f) * 111.111f;
        return ((static_cast<float>(i - 1) + 0.5f) * h_.dx() - h_.x0()) / c + h_.origin_longitude();
    }

    // The resampled value at axis point i of row j, level k: the row's
    // values sit at its own longitudes t(1..NX) and are read off at LONS(i);
    // the pair is the first u in 2..NX with LONS(i) <= t(u).  Outside
    // t(1)..t(NX) the point is missing.
    float remap(const GridValue& grid, int i, int j, int k) const {
        const int nx = a_.imax();
        const float x = lons[static_cast<std::size_t>(i - 1)];
        auto present_or_missing = [](float v) { return v > -900.0f ? v : -999.9f; };
        if (nx == 1) return x == column_longitude(1, j) ? present_or_missing(grid(1, j, k)) : -999.9f;
        if (x < column_longitude(1, j) || x > column_longitude(nx, j)) return -999.9f;
        int u = 0;
        for (int n = 2; n <= nx; ++n) {
            if (x <= column_longitude(n, j)) {
                u = n;
                break;
            }
        }
        if (u == 0) return -999.9f;
        const int l = u - 1;
        const float tl = column_longitude(l, j), tu = column_longitude(u, j);
        if (tl == x) return present_or_missing(grid(l, j, k));
        if (tu == x) return present_or_missing(grid(u, j, k));
        const float al = grid(l, j, k), au = grid(u, j, k);
        if (al > -900.0f && au > -900.0f) return (al * (tu - x) + au * (x - tl)) / (tu - tl);
        return -999.9f;
    }

    // MAXREFLECTIVITY at [j-1][i-1]: the largest resampled value of the
    // column (missing values take part), truncated toward zero.
    double max_reflectivity(int i, int j) const {
        GridValue dbz = [this](int ii, int jj, int kk) { return a_.dbz(ii, jj, kk); };
        float m = remap(dbz, i, j, 1);
        for (int k = 2; k <= a_.kmax(); ++k) m = std::max(m, remap(dbz, i, j, k));
        return static_cast<double>(static_cast<float>(static_cast<int>(m)));
    }

    // The u and v variables of level k at [j-1][i-1].
    std::pair<double, double> wind(int i, int j, int k) const {
        float u = remap([this](int ii, int jj, int kk) { return a_.u(ii, jj, kk); }, i, j, k);
        float v = remap([this](int ii, int jj, int kk) { return a_.v(ii, jj, kk); }, i, j, k);
        if (u > -900.0f) {
            u = u * 1.94384f;
            v = v * 1.94384f;
        }
        u = u < -250.0f ? u * 0.0f : u + 0.0f;
        v = v < -250.0f ? v * 0.0f : v + 0.0f;
        return {static_cast<double>(u), static_cast<double>(v)};
    }

private:
    const TestAnalysis& a_;
    const Header& h_;
};

// Every line the display products of display_analysis(3, 2, 2) print, in
// order, for the output identifier 180910abc1230.
inline std::vector<std::string> display_lines_3x2x2() {
    std::vector<std::string> lines{"0",
                                   "IXDIMID,IYDIMID,ITDIMID = 2 1 0",
                                   "WRITECHAR = seconds since 2018-09-10 00:00:00 00:00",
                                   "YYYY = 2018-09-10 12:30:00",
                                   "IYEAR,IMONTH,IDAY,IHR,IMIN = 2018 9 10 12 30",
                                   "SECS,DSECS = 45000 1536582600",
                                   "PUTIDBZVARID,ISTAT = 0",
                                   "ENDDEF,ISTAT = 0",
                                   "TT,ETIME1,STIME,ETIME,ISTART1,ICOUNT1 = 1507204864 45900 45000 46800 1 3",
                                   "ZEPRA DBZ TT(1) - 1536582600",
                                   "PUTDBZ,ISTAT = 0",
                                   "0",
                                   "IXDIMID,IYDIMID,ITDIMID = 2 1 0",
                                   "WRITECHAR = seconds since 2018-09-10 00:00:00 00:00"};
    for (int n = 1; n <= 11; ++n) lines.push_back(std::to_string(n) + " ISTAT = 0");
    for (const char* line : {"ENDDEF,ISTAT = 0", "TT,ETIME1,STIME,ETIME,ISTART1,ICOUNT1 = 1507204864 45900 45000 46800 1 3",
                             "ZEPRA WINDS TT(1) - 1536582600", "PUTDBZ,ISTAT = 0"}) {
        lines.emplace_back(line);
    }
    return lines;
}

}  // namespace radar::testing
