// The orders the products store grids in, gathered from x-fastest grids:
// the whole grid, any run of columns, and one row cut out height fastest.
#include "grid/reorder.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace radar {
namespace {

struct ReorderCase {
    const char* name;
    std::size_t n1, n2, n3;
    std::vector<float> before;
    std::vector<float> after;
};
void PrintTo(const ReorderCase& c, std::ostream* os) { *os << c.name; }

class LevelFastest : public ::testing::TestWithParam<ReorderCase> {};

auto values_of(const std::vector<float>& grid) {
    return [&grid](std::size_t p, std::size_t, std::size_t) { return grid[p]; };
}

// The value at (i, j, k) of the x-fastest layout goes to
// (k-1) + N3*(j-1) + N3*N2*(i-1).
TEST_P(LevelFastest, MovesEveryValueToItsLevelFastestPosition) {
    const ReorderCase& c = GetParam();
    std::vector<float> out(c.after.size() + 2, -7.0f);
    gather_level_fastest(c.n1, c.n2, c.n3, 0, c.n1, out.data(), values_of(c.before));
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + static_cast<long>(c.after.size())), c.after);
    // Nothing beyond N1*N2*N3 is touched.
    EXPECT_EQ(out[c.after.size()], -7.0f);
    EXPECT_EQ(out[c.after.size() + 1], -7.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LevelFastest,
    ::testing::Values(ReorderCase{"TwoByThree", 2, 3, 1, {1, 2, 3, 4, 5, 6}, {1, 3, 5, 2, 4, 6}},
                      ReorderCase{"TwoByOneByTwo", 2, 1, 2, {1, 2, 3, 4}, {1, 3, 2, 4}},
                      // KMAX = 1: level-fastest and y-fastest coincide.
                      ReorderCase{"SingleLevel", 3, 2, 1, {1, 2, 3, 4, 5, 6}, {1, 4, 2, 5, 3, 6}},
                      // Values 100i + 10j + k laid out x-fastest come out in counting order.
                      ReorderCase{"ThreeByTwoByTwo",
                                  3,
                                  2,
                                  2,
                                  {111, 211, 311, 121, 221, 321, 112, 212, 312, 122, 222, 322},
                                  {111, 112, 121, 122, 211, 212, 221, 222, 311, 312, 321, 322}}),
    [](const auto& p) { return std::string(p.param.name); });

// A grid wider than one run of columns, gathered in pieces (as the products
// write it, slab by slab and thread by thread), gives the same order, and
// the value function sees each point's column and row.
TEST(LevelFastestPieces, AnyRunOfColumnsLandsInItsPlace) {
    const std::size_t ni = 37, nj = 5, nk = 3;
    std::vector<float> grid(ni * nj * nk);
    std::iota(grid.begin(), grid.end(), 0.0f);
    std::vector<float> whole(grid.size());
    gather_level_fastest(ni, nj, nk, 0, ni, whole.data(), values_of(grid));
    for (std::size_t i = 0; i < ni; ++i) {
        for (std::size_t j = 0; j < nj; ++j) {
            for (std::size_t k = 0; k < nk; ++k) {
                ASSERT_EQ(whole[k + nk * (j + nj * i)], grid[i + ni * (j + nj * k)]) << i << ' ' << j << ' ' << k;
            }
        }
    }
    for (const auto& [first, last] : {std::pair<std::size_t, std::size_t>{0, 1}, {3, 20}, {16, 37}, {36, 37}}) {
        std::vector<float> piece((last - first) * nj * nk);
        gather_level_fastest(ni, nj, nk, first, last, piece.data(), values_of(grid));
        EXPECT_EQ(piece, std::vector<float>(whole.begin() + static_cast<long>(first * nj * nk),
                                            whole.begin() + static_cast<long>(last * nj * nk)))
            << first << ".." << last;
    }
    // Rows shared out among threads: each piece fills its own places only.
    std::vector<float> by_rows((ni - 16) * nj * nk, -1.0f);
    for (const auto& [first, last] : {std::pair<std::size_t, std::size_t>{0, 2}, {2, 3}, {3, 5}}) {
        gather_level_fastest(ni, nj, nk, 16, ni, first, last, by_rows.data(), values_of(grid));
    }
    EXPECT_EQ(by_rows, std::vector<float>(whole.begin() + static_cast<long>(16 * nj * nk), whole.end()));
    std::vector<float> derived(grid.size());
    gather_level_fastest(ni, nj, nk, 0, ni, derived.data(),
                         [](std::size_t, std::size_t i, std::size_t j) { return static_cast<float>(100 * i + j); });
    EXPECT_EQ(derived[2 + nk * (4 + nj * 30)], 3004.0f);
}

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
