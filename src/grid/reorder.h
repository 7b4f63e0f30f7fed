#pragma once
// The orders the products store grids in, made as the values are written,
// from the grids as the analysis file gives them (x fastest), without a
// workspace grid.  These are the orders the system's in-place reorderings
// `u1u2` (volume form and slice form) have always produced.
#include <cstddef>

namespace radar {

// Columns i0..i1-1 (0-based) of an (imax, jmax, kmax) x-fastest grid, level
// fastest: the value of (i, j, k) goes to out[k + kmax*(j + jmax*(i - i0))].
// Only rows j0..j1-1 are done (the others' places are left as they are),
// so that threads can share a run of columns by rows.  `value(p, i, j)`
// gives the value at x-fastest position p of column i, row j (a grid's
// element, or one derived from it).  The work goes in tiles of one row and a
// cache line of columns over every level: each line read from the grid and
// written to `out` is used whole while it is in the cache.
template <typename Value>
void gather_level_fastest(std::size_t imax, std::size_t jmax, std::size_t kmax, std::size_t i0, std::size_t i1,
                          std::size_t j0, std::size_t j1, float* out, const Value& value) {
    constexpr std::size_t kRun = 16;  // columns of one cache line of floats
    const std::size_t column = jmax * kmax;
    const std::size_t level = imax * jmax;
    for (std::size_t a = i0; a < i1; a += kRun) {
        const std::size_t b = a + kRun < i1 ? a + kRun : i1;
        for (std::size_t j = j0; j < j1; ++j) {
            float* o = out + kmax * j - column * i0;
            for (std::size_t k = 0; k < kmax; ++k) {
                const std::size_t p = imax * j + level * k;
                for (std::size_t i = a; i < b; ++i) o[column * i + k] = value(p + i, i, j);
            }
        }
    }
}

// Every row of columns i0..i1-1.
template <typename Value>
void gather_level_fastest(std::size_t imax, std::size_t jmax, std::size_t kmax, std::size_t i0, std::size_t i1,
                          float* out, const Value& value) {
    gather_level_fastest(imax, jmax, kmax, i0, i1, 0, jmax, out, value);
}

// Row j0 (0-based) of an (imax, jmax, kmax) x-fastest grid, height fastest:
// the value of (i, j0, k) goes to out[k + kmax*i].
template <typename Value>
void cut_row(std::size_t imax, std::size_t jmax, std::size_t kmax, std::size_t j0, float* out, const Value& value) {
    for (std::size_t i = 0; i < imax; ++i) {
        for (std::size_t k = 0; k < kmax; ++k) out[k + kmax * i] = value(i + imax * (j0 + jmax * k), i);
    }
}

}  // namespace radar
