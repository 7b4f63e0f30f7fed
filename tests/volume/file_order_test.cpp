// The gather of an x-fastest grid into the volume product's order (level
// fastest, then y, then x): the whole grid, any run of columns, rows shared
// out among threads, and sizes that leave the four-by-four blocks and the
// tiles of columns a remainder.
#include "volume/file_order.h"

#include <gtest/gtest.h>

#include <numeric>
#include <utility>
#include <vector>

namespace radar {
namespace {

struct OrderCase {
    const char* name;
    std::size_t ni, nj, nk;
    std::vector<float> before;  // x fastest
    std::vector<float> after;   // level fastest, then y, then x
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class FileOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(FileOrder, MovesEveryValueToItsLevelFastestPosition) {
    const OrderCase& c = GetParam();
    std::vector<float> out(c.after.size() + 2, -7.0f);
    gather_rows(GridValuesOf{c.before.data()}, c.ni, c.nj, c.nk, 0, c.ni, 0, c.nj, out.data());
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + static_cast<long>(c.after.size())), c.after);
    // Nothing beyond the slab is touched.
    EXPECT_EQ(out[c.after.size()], -7.0f);
    EXPECT_EQ(out[c.after.size() + 1], -7.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FileOrder,
    ::testing::Values(OrderCase{"TwoByThree", 2, 3, 1, {1, 2, 3, 4, 5, 6}, {1, 3, 5, 2, 4, 6}},
                      OrderCase{"TwoByOneByTwo", 2, 1, 2, {1, 2, 3, 4}, {1, 3, 2, 4}},
                      // One level: level fastest and y fastest coincide.
                      OrderCase{"SingleLevel", 3, 2, 1, {1, 2, 3, 4, 5, 6}, {1, 4, 2, 5, 3, 6}},
                      // Values 100i + 10j + k laid out x fastest come out in counting order.
                      OrderCase{"ThreeByTwoByTwo",
                                3,
                                2,
                                2,
                                {111, 211, 311, 121, 221, 321, 112, 212, 312, 122, 222, 322},
                                {111, 112, 121, 122, 211, 212, 221, 222, 311, 312, 321, 322}}),
    [](const auto& p) { return std::string(p.param.name); });

// Grids wider than a tile and deeper than a block, gathered whole and in
// pieces (as the product writes them, slab by slab and thread by thread).
TEST(FileOrderPieces, AnyRunOfColumnsAndRowsLandsInItsPlace) {
    for (const auto& [ni, nj, nk] : {std::tuple<std::size_t, std::size_t, std::size_t>{37, 5, 3}, {21, 3, 9}, {4, 2, 4}}) {
        SCOPED_TRACE(::testing::Message() << ni << " x " << nj << " x " << nk);
        std::vector<float> grid(ni * nj * nk);
        std::iota(grid.begin(), grid.end(), 0.0f);
        const GridValuesOf values{grid.data()};
        std::vector<float> whole(grid.size());
        gather_rows(values, ni, nj, nk, 0, ni, 0, nj, whole.data());
        for (std::size_t i = 0; i < ni; ++i) {
            for (std::size_t j = 0; j < nj; ++j) {
                for (std::size_t k = 0; k < nk; ++k) {
                    ASSERT_EQ(whole[k + nk * (j + nj * i)], grid[i + ni * (j + nj * k)]) << i << ' ' << j << ' ' << k;
                }
            }
        }
        for (const auto& [first, last] : {std::pair<std::size_t, std::size_t>{0, 1}, {3, ni - 1}, {ni / 2, ni}, {ni - 1, ni}}) {
            std::vector<float> piece((last - first) * nj * nk);
            gather_rows(values, ni, nj, nk, first, last, 0, nj, piece.data());
            EXPECT_EQ(piece, std::vector<float>(whole.begin() + static_cast<long>(first * nj * nk),
                                                whole.begin() + static_cast<long>(last * nj * nk)))
                << first << ".." << last;
        }
        // Rows shared out among threads: each piece fills its own places only.
        std::vector<float> by_rows(whole.size(), -1.0f);
        for (std::size_t j = 0; j < nj; ++j) gather_rows(values, ni, nj, nk, 0, ni, j, j + 1, by_rows.data());
        EXPECT_EQ(by_rows, whole);
    }
}

}  // namespace
}  // namespace radar
