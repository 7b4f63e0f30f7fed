#pragma once
// Volumes filled straight from the synthetic storm's formulas
// (stormgen/storm.h), at the positions a volume product gives its grid
// points, and fields with answers known by hand.
#include <cmath>
#include <functional>
#include <vector>

#include "stormgen/storm.h"
#include "vortex/structure.h"

namespace radar::testing {

// Storm settings with nothing missing: no legs (everything seen), no holes,
// shadows or random gaps, no motion unless asked.
inline StormSettings clear_storm(int n, float dx) {
    StormSettings s;
    s.imax = n;
    s.jmax = n;
    s.kmax = 1;
    s.dx = dx;
    s.dy = dx;
    s.legs = 0;
    s.holes = 0;
    s.shadow_km = 0.0f;
    s.gap_fraction = 0.0f;
    s.motion_u = 0.0f;
    s.motion_v = 0.0f;
    return s;
}

// The storm's winds and reflectivity without noise at the cell centres of
// its header's grid, at the heights `z`, as 4-byte reals.
inline vortex::Volume storm_volume(const StormSettings& s, double latitude, const std::vector<double>& z) {
    const Header h = storm_header(s);
    const Storm storm(s, latitude);
    vortex::Volume v;
    for (int i = 1; i <= s.imax; ++i) v.x.push_back((i - 0.5) * static_cast<double>(h.dx()) - static_cast<double>(h.x0()));
    for (int j = 1; j <= s.jmax; ++j) v.y.push_back((j - 0.5) * static_cast<double>(h.dy()) - static_cast<double>(h.y0()));
    v.z = z;
    const std::size_t points = v.nx() * v.ny() * v.nz();
    v.u.resize(points);
    v.v.resize(points);
    v.w.resize(points);
    v.dbz.resize(points);
    for (std::size_t i = 0; i < v.nx(); ++i) {
        for (std::size_t j = 0; j < v.ny(); ++j) {
            const Storm::Column c = storm.column(v.x[i], v.y[j]);
            for (std::size_t k = 0; k < v.nz(); ++k) {
                const Storm::Level l = storm.level(z[k]);
                const StormWind w = storm.wind(c, l);
                const std::size_t at = v.at(i, j, k);
                v.u[at] = static_cast<float>(w.u);
                v.v[at] = static_cast<float>(w.v);
                v.w[at] = static_cast<float>(w.w);
                v.dbz[at] = static_cast<float>(storm.reflectivity_dbz(c, l));
            }
        }
    }
    return v;
}

// A volume on the cell centres x and y (one level at 1 km) with the fields
// given as functions of position.
using Of = std::function<float(double x, double y)>;
inline vortex::Volume field_volume(const std::vector<double>& x, const std::vector<double>& y, const Of& u, const Of& v,
                                   const Of& w, const Of& dbz) {
    vortex::Volume out;
    out.x = x;
    out.y = y;
    out.z = {1.0};
    for (std::size_t i = 0; i < x.size(); ++i) {
        for (std::size_t j = 0; j < y.size(); ++j) {
            out.u.push_back(u(x[i], y[j]));
            out.v.push_back(v(x[i], y[j]));
            out.w.push_back(w(x[i], y[j]));
            out.dbz.push_back(dbz(x[i], y[j]));
        }
    }
    return out;
}

inline std::vector<vortex::Centre> origin_centres(const vortex::Volume& v) {
    return std::vector<vortex::Centre>(v.nz());
}

}  // namespace radar::testing
