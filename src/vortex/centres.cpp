/*
 * Finds the point each level's wind turns about and builds the vortex structure around those
 * points. Grid columns are first given earth positions, each level's wind is searched for a
 * circulation, and the result is turned back into km from the analysis origin. The reduction runs
 * on these centres, and a second time if some of them prove unusable.
 */
#include "vortex/centres.h"

#include <cmath>
#include <limits>

#include "centre/centre.h"
#include "parallel/parallel.h"

namespace radar::vortex {

readback::GeoGrid earth_grid(const Analysis& a) {
    const Volume& v = a.volume;
    readback::GeoGrid g;
    g.ni = static_cast<int>(v.nx());
    g.nj = static_cast<int>(v.ny());
    g.lon.resize(v.nx() * v.ny());
    for (std::size_t j = 0; j < v.ny(); ++j) {
        // A row's latitude is taken at x = 0 and shared by its columns, while longitude is
        // computed for each column.
        g.row_lat.push_back(readback::offset_km(a.origin, 0.0, v.y[j]).lat);
        for (std::size_t i = 0; i < v.nx(); ++i) {
            g.lon[g.index(static_cast<int>(i), static_cast<int>(j))] = readback::offset_km(a.origin, v.x[i], v.y[j]).lon;
        }
    }
    return g;
}

std::vector<Centre> level_centres(const Analysis& a, bool find, double within_km) {
    const Volume& v = a.volume;
    std::vector<Centre> centres(v.nz());
    if (!find) return centres;
    const readback::GeoGrid g = earth_grid(a);
    const centre::SearchArea area{a.origin, within_km};
    parallel_for(v.nz(), 1, [&](std::size_t first, std::size_t last) {
        // The scratch fields belong to one chunk of levels and are refilled for each level, so
        // threads write only to separate entries of `centres`.
        readback::Field u(v.nx() * v.ny()), w(v.nx() * v.ny());
        for (std::size_t k = first; k < last; ++k) {
            for (std::size_t i = 0; i < v.nx(); ++i) {
                for (std::size_t j = 0; j < v.ny(); ++j) {
                    const std::size_t from = v.at(i, j, k);
                    const std::size_t to = g.index(static_cast<int>(i), static_cast<int>(j));
                    // A point lacking either component is blanked in both, so the products'
                    // missing marker cannot enter the search as a speed.
                    const bool both = present(v.u[from]) && present(v.v[from]);
                    u[to] = both ? v.u[from] : std::numeric_limits<float>::quiet_NaN();
                    w[to] = both ? v.v[from] : std::numeric_limits<float>::quiet_NaN();
                }
            }
            Centre& c = centres[k];
            const auto found = centre::circulation_centre(g, u, w, area);
            if (!found) {
                c.source = CentreSource::not_found;
                continue;
            }
            double x = 0.0, y = 0.0;
            readback::km_from(a.origin, *found, x, y);
            // A centre needs grid points about it to have rings.
            if (!(x >= v.x.front() && x <= v.x.back() && y >= v.y.front() && y <= v.y.back())) {
                c.source = CentreSource::not_found;
                continue;
            }
            c = {x, y, CentreSource::found};
        }
    });
    return centres;
}

Structure vortex_structure(const Analysis& a, bool find, double within_km, const Settings& settings) {
    std::vector<Centre> centres = level_centres(a, find, within_km);
    Structure s = reduce(a.volume, centres, settings);
    bool moved = false;
    for (std::size_t k = 0; k < centres.size(); ++k) {
        // NaN here means that no ring about a found centre had a mean. Levels already at the
        // origin are left alone, so one repeat is enough.
        if (centres[k].source == CentreSource::found && std::isnan(s.vmax[k])) {
            centres[k] = {0.0, 0.0, CentreSource::not_found};
            moved = true;
        }
    }
    return moved ? reduce(a.volume, centres, settings) : s;
}

readback::LatLon centre_position(const Analysis& a, const Centre& c) {
    return readback::offset_km(a.origin, c.x_km, c.y_km);
}

}  // namespace radar::vortex
