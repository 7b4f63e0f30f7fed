#pragma once
// The volume product's order made from the grids as read: a field's values
// over (x, y, level), level fastest, gathered a slab of x-columns at a time
// from grids held x fastest, the derived winds and the position grids
// computed as they are gathered.
#include <algorithm>
#include <array>
#include <cstddef>

#include "grid/coordinates.h"
#include "grid/grid.h"
#include "volume/allwind.h"
#include "volume/float4.h"

namespace radar {

// Columns gathered together: a cache line of floats.
inline constexpr std::size_t kGatherTile = 16;

// A field's values, a row of a tile of columns at a time: `row(a, j, n)`
// prepares what columns a..a+n-1 of row j share over every level, then
// `four(row, p, m)` gives the values of columns a+m..a+m+3 and `one(row, p,
// m)` that of column a+m, at the level whose column a sits at x-fastest
// position p.  Both compute a value with the same operations.
struct GridValuesOf {
    const float* grid;
    struct Row {};
    Row row(std::size_t, std::size_t, std::size_t) const { return {}; }
    Float4 four(const Row&, std::size_t p, std::size_t m) const { return load4(grid + p + m); }
    float one(const Row&, std::size_t p, std::size_t m) const { return grid[p + m]; }
};

struct WindSpeedOf {
    const float* u;
    const float* v;
    struct Row {};
    Row row(std::size_t, std::size_t, std::size_t) const { return {}; }
    Float4 four(const Row&, std::size_t p, std::size_t m) const {
        const Float4 a = load4(u + p + m);
        const Float4 b = load4(v + p + m);
        return select(a > splat4(-900.0f), sqrt4(b * b + a * a), splat4(kMissing));
    }
    float one(const Row&, std::size_t p, std::size_t m) const { return wind_speed(u[p + m], v[p + m]); }
};

// The radial (or tangential) wind: each column's distance from the origin
// is found once per row of a tile, for all its levels.
template <bool kRadial>
struct StormRelativeOf {
    const float* u;
    const float* v;
    const float* xs;
    const float* ys;
    struct Row {
        const float* x;  // of column a
        float y;
        std::array<float, kGatherTile> r;
    };
    Row row(std::size_t a, std::size_t j, std::size_t n) const {
        Row w{xs + a, ys[j], {}};
        for (std::size_t m = 0; m < n; ++m) w.r[m] = origin_distance(w.x[m], w.y);
        return w;
    }
    Float4 four(const Row& w, std::size_t p, std::size_t m) const {
        const Float4 a = load4(u + p + m);
        const Float4 b = load4(v + p + m);
        const Float4 x = load4(w.x + m);
        const Float4 y = splat4(w.y);
        const Float4 r = load4(w.r.data() + m);
        const Float4 wind = kRadial ? (a * x + b * y) / r : (b * x - a * y) / r;
        return select(a > splat4(-900.0f) && r != splat4(0.0f), wind, splat4(kMissing));
    }
    float one(const Row& w, std::size_t p, std::size_t m) const {
        return kRadial ? radial_wind(w.x[m], w.y, w.r[m], u[p + m], v[p + m])
                       : tangential_wind(w.x[m], w.y, w.r[m], u[p + m], v[p + m]);
    }
};

// The position grids, from the axes: every column of row j at lat(j), and
// its longitude as the row's own (a single level: one value at a time).
struct PositionsOf {
    const GridCoordinates* c;
    float lon0;
    bool longitude;
    struct Row {
        std::size_t a;
        float lat;
    };
    Row row(std::size_t a, std::size_t j, std::size_t) const { return {a, c->lat[j]}; }
    Float4 four(const Row& w, std::size_t p, std::size_t m) const {
        const float values[4] = {one(w, p, m), one(w, p, m + 1), one(w, p, m + 2), one(w, p, m + 3)};
        return load4(values);
    }
    float one(const Row& w, std::size_t, std::size_t m) const {
        return longitude ? column_longitude(c->x[w.a + m], w.lat, lon0) : w.lat;
    }
};

// Rows j0..j1-1 of columns i0..i1-1 of an (ni, nj, nk) field, level fastest
// into `out` (the slab of columns i0..i1-1): the value of (i, j, k) goes to
// out[k + nk*(j + nj*(i - i0))].  The work goes in tiles of a row and kGatherTile
// columns (a cache line of each level, read whole), in blocks of four
// columns and four levels transposed in registers, each column's values
// then written four levels at a time one after the other.
template <typename Field>
void gather_rows(const Field& f, std::size_t ni, std::size_t nj, std::size_t nk, std::size_t i0, std::size_t i1,
                 std::size_t j0, std::size_t j1, float* out) {
    const std::size_t level = ni * nj;
    const std::size_t column = nj * nk;
    for (std::size_t a = i0; a < i1; a += kGatherTile) {
        const std::size_t n = std::min(kGatherTile, i1 - a);
        const std::size_t n4 = n - n % 4;
        for (std::size_t j = j0; j < j1; ++j) {
            const typename Field::Row row = f.row(a, j, n);
            const std::size_t p = a + ni * j;  // column a of row j, level 1
            float* o = out + nk * j + column * (a - i0);
            std::size_t k = 0;
            for (; k + 4 <= nk; k += 4) {
                for (std::size_t m = 0; m < n4; m += 4) {
                    Float4 r0 = f.four(row, p + level * k, m);
                    Float4 r1 = f.four(row, p + level * (k + 1), m);
                    Float4 r2 = f.four(row, p + level * (k + 2), m);
                    Float4 r3 = f.four(row, p + level * (k + 3), m);
                    transpose4(r0, r1, r2, r3);
                    store4(o + column * m + k, r0);
                    store4(o + column * (m + 1) + k, r1);
                    store4(o + column * (m + 2) + k, r2);
                    store4(o + column * (m + 3) + k, r3);
                }
                for (std::size_t m = n4; m < n; ++m) {
                    for (std::size_t q = k; q < k + 4; ++q) o[column * m + q] = f.one(row, p + level * q, m);
                }
            }
            for (; k < nk; ++k) {
                for (std::size_t m = 0; m < n; ++m) o[column * m + k] = f.one(row, p + level * k, m);
            }
        }
    }
}

}  // namespace radar
