#pragma once
// In-place reordering of grids for output through one shared workspace.
#include <cstddef>

namespace radar {

// Reorders the first n1*n2*n3 elements of `a` from the layout (n1, n2, n3),
// first index fastest, into (n3, n2, n1), the former third index fastest.
// `b` (at least as large, distinct from `a`) ends with the same values.
// A size of zero or less copies nothing.
void u1u2(float* a, float* b, int n1, int n2, int n3);

// Slice form: row j0 (1..n2) of `a` is cut out into the first n1*n3
// elements, height fastest; the rest up to n1*n2*n3 take the workspace's
// contents.
void u1u2(float* a, float* b, int n1, int n2, int n3, int j0);

// Copies the first n1*n2*n3 elements of `b` into `a`.
void resetu1u2(float* a, const float* b, int n1, int n2, int n3);

}  // namespace radar
