#pragma once
// The profile product's order, made as the values are written, from the
// grids as the analysis file gives them (x fastest), without a workspace
// grid: the order the system's in-place reordering `u1u2` (slice form) has
// always produced.  The volume product's gather is volume/file_order.h.
#include <cstddef>

namespace radar {

// Row j0 (0-based) of an (imax, jmax, kmax) x-fastest grid, height fastest:
// the value of (i, j0, k) goes to out[k + kmax*i].
template <typename Value>
void cut_row(std::size_t imax, std::size_t jmax, std::size_t kmax, std::size_t j0, float* out, const Value& value) {
    for (std::size_t i = 0; i < imax; ++i) {
        for (std::size_t k = 0; k < kmax; ++k) out[k + kmax * i] = value(i + imax * (j0 + jmax * k), i);
    }
}

}  // namespace radar
