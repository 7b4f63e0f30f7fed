#pragma once
// Resampling of grid rows onto the display longitude axis.
//
// On the analysis grid the longitude of a column changes from row to row;
// the display products use one longitude axis for every row, the longitudes
// of the northernmost row.  In each row the row's values are placed at the
// axis longitudes, and the new value of column i is read off that placement
// at the row's own longitude of column i: taken as it is when that longitude
// equals an axis value exactly, interpolated linearly between two present
// neighbours otherwise (extrapolated below the first axis value), missing
// when a value it needs is missing or when it lies beyond the last axis value.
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
    int l = 0;  // axis index (0-based) copied, or the lower of the pair
    int u = 0;  // upper of the pair
    float wl = 0.0f;  // LONS(u) - t
    float wu = 0.0f;  // t - LONS(l)
    float span = 0.0f;  // LONS(u) - LONS(l)
};

// The rules of every column of one row, whose latitude is `lat`.
class RowRemap {
public:
    void prepare(std::span<const float> lons, float lat, float dx, float x0, float lon0);
    const ColumnRule& rule(int i) const { return rules_[static_cast<std::size_t>(i)]; }

    // The resampled value of column i (0-based) from the row's values at
    // the axis indices, `row(n)` for n = 0..NX-1.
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
