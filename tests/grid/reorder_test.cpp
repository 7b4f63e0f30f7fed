// The profile product's order: one row of an x-fastest grid cut out
// height fastest.
#include "grid/reorder.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace radar {
namespace {

// Row j0 is cut out height fastest: (i, j0, k) at k + N3*i.
TEST(RowCut, CutsOneRowHeightFastest) {
    std::vector<float> a(8);
    std::iota(a.begin(), a.end(), 1.0f);
    std::vector<float> out(4);
    cut_row(2, 2, 2, 1, out.data(), [&a](std::size_t p, std::size_t) { return a[p]; });
    EXPECT_EQ(out, (std::vector<float>{3, 7, 4, 8}));
    // 3 columns, 2 rows, 2 levels; values 100i + 10j + k.
    const std::vector<float> b{111, 211, 311, 121, 221, 321, 112, 212, 312, 122, 222, 322};
    std::vector<float> row1(6);
    cut_row(3, 2, 2, 0, row1.data(), [&b](std::size_t p, std::size_t) { return b[p]; });
    EXPECT_EQ(row1, (std::vector<float>{111, 112, 211, 212, 311, 312}));
}

}  // namespace
}  // namespace radar
