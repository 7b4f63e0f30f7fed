#pragma once
// Resampling of grid rows onto the display longitude axis.
//
// On the analysis grid the longitude of a column changes from row to row;
// the display products use one longitude axis for every row, the longitudes
// of the northernmost row.  In each row the row's values sit at the row's own
// longitudes t(1..NX), and the value at axis point i is read off them at
// LONS(i): taken as it is when LONS(i) equals a row longitude exactly,
// interpolated linearly between the two present row values around it
// otherwise, and missing when a value it needs is missing or when LONS(i)
// lies outside t(1)..t(NX) (no extrapolation).  So a feature keeps its true
// longitude on the display grid.
#include <span>
#include <vector>

#include "grid/grid.h"
#include "analysis/header.h"
#include "grid/coordinates.h"

namespace radar {

// The display longitude axis: the longitudes of row JMAX, computed exactly
// as the volume product's LONGITUDE of that row.
std::vector<float> display_longitudes(const Header& h, const GridCoordinates& c);

// How one column of a row is resampled; the same for every level.
struct ColumnRule {
    enum Kind { missing, copy, interpolate } kind = missing;
    int l = 0;  // row column (0-based) copied, or the lower of the pair
    int u = 0;  // upper of the pair
    float wl = 0.0f;  // t(u) - LONS(i)
    float wu = 0.0f;  // LONS(i) - t(l)
    float span = 0.0f;  // t(u) - t(l)
};

// The rules of every axis point of one row, whose latitude is `lat`.
class RowRemap {
public:
    void prepare(std::span<const float> lons, float lat, float dx, float x0, float lon0);
    const ColumnRule& rule(int i) const { return rules_[static_cast<std::size_t>(i)]; }

    // The resampled value at axis point i (0-based) from the row's values
    // `row(n)`, n = 0..NX-1, the row's columns.
    template <typename Row>
    float value(int i, const Row& row) const {
        const ColumnRule& r = rule(i);
        switch (r.kind) {
            case ColumnRule::copy: {
                const float a = row(r.l);
                return a > -900.0f ? a : kMissing;
            }
            case ColumnRule::interpolate: {
                const float a = row(r.l);
                const float b = row(r.u);
                if (a > -900.0f && b > -900.0f) return (a * r.wl + b * r.wu) / r.span;
                return kMissing;
            }
            case ColumnRule::missing: break;
        }
        return kMissing;
    }

private:
    std::vector<ColumnRule> rules_;
};

}  // namespace radar
