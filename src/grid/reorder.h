#pragma once
// In-place reordering of grids for output through one shared workspace.
#include <cstddef>
#include <vector>

#include "grid/grid.h"

namespace radar {

// `u1u2`: reorders the first n1*n2*n3 elements of `a` from the layout
// (n1, n2, n3), first index fastest, into (n3, n2, n1), the former third
// index fastest.  `b` (at least as large, distinct from `a`) ends with the
// same values.  A size of zero or less copies nothing.
void u1u2(float* a, float* b, int n1, int n2, int n3);

// `u1u2` in its slice form: row j0 (1..n2) of `a` is cut out into the first
// n1*n3 elements, height fastest; the rest up to n1*n2*n3 take the
// workspace's contents.
void u1u2(float* a, float* b, int n1, int n2, int n3, int j0);

// `resetu1u2`: copies the first n1*n2*n3 elements of `b` into `a`.
void resetu1u2(float* a, const float* b, int n1, int n2, int n3);

// Reorders `grid` in place into level-fastest order (u1u2 through
// `workspace`, grown as needed) and returns it under the type that says so.
// `grid` must not be read by its x-fastest index afterwards.
LevelFastestView reorder_level_fastest(Grid3& grid, std::vector<float>& workspace);

}  // namespace radar
