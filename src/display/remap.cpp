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
    // The row's own longitudes of its columns.
    std::vector<float> t(lons.size());
    for (int n = 0; n < nx; ++n) t[static_cast<std::size_t>(n)] = column_longitude(cell_centre(n + 1, dx, x0), lat, lon0);
    if (nx == 1) {
        if (lons[0] == t[0]) rules_[0] = {ColumnRule::copy, 0, 0, 0.0f, 0.0f, 0.0f};
        return;
    }
    // Increasing row longitudes allow a binary search for the pair;
    // otherwise it is searched upward from the second value.
    bool increasing = true;
    for (int n = 1; n < nx; ++n) increasing = increasing && t[static_cast<std::size_t>(n - 1)] <= t[static_cast<std::size_t>(n)];
    for (int i = 0; i < nx; ++i) {
        const float x = lons[static_cast<std::size_t>(i)];
        ColumnRule& r = rules_[static_cast<std::size_t>(i)];
        // West of the row's first column or east of its last: missing, never
        // extrapolated.
        if (x < t.front() || x > t.back()) continue;
        // u: the smallest index from the second on with LONS(i) <= t(u).
        int u = -1;
        if (increasing) {
            const auto it = std::lower_bound(t.begin() + 1, t.end(), x);
            if (it != t.end()) u = static_cast<int>(it - t.begin());
        } else {
            for (int n = 1; n < nx; ++n) {
                if (x <= t[static_cast<std::size_t>(n)]) {
                    u = n;
                    break;
                }
            }
        }
        if (u < 0) continue;
        const int l = u - 1;
        const float t_l = t[static_cast<std::size_t>(l)];
        const float t_u = t[static_cast<std::size_t>(u)];
        if (t_l == x) {
            r = {ColumnRule::copy, l, l, 0.0f, 0.0f, 0.0f};
        } else if (t_u == x) {
            r = {ColumnRule::copy, u, u, 0.0f, 0.0f, 0.0f};
        } else {
            r = {ColumnRule::interpolate, l, u, t_u - x, x - t_l, t_u - t_l};
        }
    }
}

}  // namespace radar
