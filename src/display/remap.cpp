#include "display/remap.h"

#include <algorithm>
#include <cmath>

namespace radar {

std::vector<float> display_longitudes(const Header& h, const GridCoordinates& c) {
    std::vector<float> lons(c.x.size());
    const float lat_north = c.lat.back();
    for (std::size_t i = 0; i < c.x.size(); ++i) lons[i] = column_longitude(c.x[i], lat_north, h.origin_longitude());
    return lons;
}

void RowRemap::prepare(std::span<const float> lons, float lat, float dx, float x0, float lon0) {
    const int nx = static_cast<int>(lons.size());
    rules_.assign(lons.size(), ColumnRule{});
    // An increasing axis allows a binary search for the bracketing pair;
    // otherwise the pair is searched upward from the second value.
    bool increasing = true;
    for (int n = 1; n < nx; ++n) increasing = increasing && lons[static_cast<std::size_t>(n - 1)] <= lons[static_cast<std::size_t>(n)];
    for (int i = 0; i < nx; ++i) {
        const float t = column_longitude(cell_centre(i + 1, dx, x0), lat, lon0);
        ColumnRule& r = rules_[static_cast<std::size_t>(i)];
        if (nx == 1) {
            if (t == lons[0]) r = {ColumnRule::copy, 0, 0, 0.0f, 0.0f, 0.0f};
            continue;
        }
        // u: the smallest index from the second on with t <= LONS(u).
        int u = -1;
        if (std::isnan(t)) {
            u = -1;
        } else if (increasing) {
            const auto it = std::lower_bound(lons.begin() + 1, lons.end(), t);
            if (it != lons.end()) u = static_cast<int>(it - lons.begin());
        } else {
            for (int n = 1; n < nx; ++n) {
                if (t <= lons[static_cast<std::size_t>(n)]) {
                    u = n;
                    break;
                }
            }
        }
        if (u < 0) continue;  // beyond the last axis value: missing
        const int l = u - 1;
        const float lon_l = lons[static_cast<std::size_t>(l)];
        const float lon_u = lons[static_cast<std::size_t>(u)];
        if (lon_l == t) {
            r = {ColumnRule::copy, l, l, 0.0f, 0.0f, 0.0f};
        } else if (lon_u == t) {
            r = {ColumnRule::copy, u, u, 0.0f, 0.0f, 0.0f};
        } else {
            r = {ColumnRule::interpolate, l, u, lon_u - t, t - lon_l, lon_u - lon_l};
        }
    }
}

}  // namespace radar
