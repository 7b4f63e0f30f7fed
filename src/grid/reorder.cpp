/*
 * Rearranges x-fastest values so that the third index runs fastest, going through a workspace and
 * copying the result back over the input. The two u1u2 overloads handle a whole grid and a single
 * row; reorder_level_fastest sizes the workspace and applies the first to a Grid3.
 */
#include "grid/reorder.h"

#include <algorithm>

namespace radar {

namespace {
// A zero or negative size gives 0 before the casts, which would turn a negative one into a huge
// count.
std::size_t count(int n1, int n2, int n3) {
    if (n1 <= 0 || n2 <= 0 || n3 <= 0) return 0;
    return static_cast<std::size_t>(n1) * static_cast<std::size_t>(n2) * static_cast<std::size_t>(n3);
}
}  // namespace

void resetu1u2(float* a, const float* b, int n1, int n2, int n3) {
    const std::size_t n = count(n1, n2, n3);
    std::copy(b, b + n, a);
}

// With sizes 2, 3, 4 and 0-based indices, the value (1, 0, 2) moves from 1 + 2*3*2 = 13 to 2 +
// 4*(0 + 3*1) = 14.
void u1u2(float* a, float* b, int n1, int n2, int n3) {
    if (count(n1, n2, n3) == 0) return;
    const auto s1 = static_cast<std::size_t>(n1);
    const auto s2 = static_cast<std::size_t>(n2);
    const auto s3 = static_cast<std::size_t>(n3);
    // The workspace is written in its own order: the innermost loop runs
    // along the new fastest index.
    float* out = b;
    for (std::size_t i = 0; i < s1; ++i) {
        for (std::size_t j = 0; j < s2; ++j) {
            const float* in = a + i + s1 * j;
            for (std::size_t k = 0; k < s3; ++k) *out++ = in[s1 * s2 * k];
        }
    }
    resetu1u2(a, b, n1, n2, n3);
}

void u1u2(float* a, float* b, int n1, int n2, int n3, int j0) {
    if (count(n1, n2, n3) == 0) return;
    const auto s1 = static_cast<std::size_t>(n1);
    const auto s2 = static_cast<std::size_t>(n2);
    const auto s3 = static_cast<std::size_t>(n3);
    // j0 counts from 1, so row 1 starts at offset 0.
    const std::size_t row = s1 * static_cast<std::size_t>(j0 - 1);
    for (std::size_t i = 0; i < s1; ++i) {
        for (std::size_t k = 0; k < s3; ++k) b[k + s3 * i] = a[i + row + s1 * s2 * k];
    }
    resetu1u2(a, b, n1, n2, n3);
}

// The grid's values are permuted but its sizes stay, so Grid3::at no longer finds the right cell
// afterwards; read through the returned view.
LevelFastestView reorder_level_fastest(Grid3& grid, std::vector<float>& workspace) {
    if (workspace.size() < grid.size()) workspace.resize(grid.size());
    u1u2(grid.data(), workspace.data(), grid.imax, grid.jmax, grid.kmax);
    return LevelFastestView(grid);
}

}  // namespace radar
