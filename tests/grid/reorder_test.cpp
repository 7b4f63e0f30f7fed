#include "grid/reorder.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <vector>

namespace radar {
namespace {

struct ReorderCase {
    const char* name;
    int n1, n2, n3;
    std::vector<float> before;
    std::vector<float> after;
};
void PrintTo(const ReorderCase& c, std::ostream* os) { *os << c.name; }

class VolumeReorder : public ::testing::TestWithParam<ReorderCase> {};

// The value at (i, j, k) of the x-fastest layout moves to
// (k-1) + N3*(j-1) + N3*N2*(i-1); the workspace ends with the same values.
TEST_P(VolumeReorder, MovesEveryValueToItsLevelFastestPosition) {
    const ReorderCase& c = GetParam();
    std::vector<float> a = c.before;
    std::vector<float> b(a.size() + 2, -7.0f);
    u1u2(a.data(), b.data(), c.n1, c.n2, c.n3);
    EXPECT_EQ(a, c.after);
    EXPECT_EQ(std::vector<float>(b.begin(), b.begin() + static_cast<long>(a.size())), c.after);
    // Nothing beyond N1*N2*N3 is touched.
    EXPECT_EQ(b[a.size()], -7.0f);
    EXPECT_EQ(b[a.size() + 1], -7.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, VolumeReorder,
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

TEST(VolumeReorder, SizeOfZeroOrLessLeavesBothArraysUnchanged) {
    for (const auto& sizes : std::vector<std::array<int, 3>>{{0, 2, 2}, {2, 0, 2}, {2, 2, 0}, {-1, 2, 2}, {2, 2, -3}}) {
        std::vector<float> a{1, 2, 3, 4, 5, 6, 7, 8};
        std::vector<float> b{9, 9, 9, 9, 9, 9, 9, 9};
        u1u2(a.data(), b.data(), sizes[0], sizes[1], sizes[2]);
        EXPECT_EQ(a, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8})) << sizes[0] << ' ' << sizes[1] << ' ' << sizes[2];
        EXPECT_EQ(b, std::vector<float>(8, 9.0f));
    }
}

// Row j0 of A is cut out height fastest into the first N1*N3 elements; the
// rest of A takes what the workspace holds beyond the slice.
TEST(SliceReorder, CutsOneRowHeightFastest) {
    std::vector<float> a(8);
    std::iota(a.begin(), a.end(), 1.0f);
    std::vector<float> b{0, 0, 0, 0, 50, 60, 70, 80};
    u1u2(a.data(), b.data(), 2, 2, 2, 2);
    EXPECT_EQ(a, (std::vector<float>{3, 7, 4, 8, 50, 60, 70, 80}));
    EXPECT_EQ(b, a);
}

TEST(SliceReorder, FirstRowOfALargerGrid) {
    // 3 columns, 2 rows, 2 levels; values 100i + 10j + k.
    std::vector<float> a{111, 211, 311, 121, 221, 321, 112, 212, 312, 122, 222, 322};
    std::vector<float> b(12, 0.0f);
    u1u2(a.data(), b.data(), 3, 2, 2, 1);
    EXPECT_EQ(std::vector<float>(a.begin(), a.begin() + 6), (std::vector<float>{111, 112, 211, 212, 311, 312}));
}

TEST(ResetReorder, CopiesTheWorkspaceBack) {
    std::vector<float> a(6, 0.0f);
    const std::vector<float> b{6, 5, 4, 3, 2, 1, 99};
    resetu1u2(a.data(), b.data(), 3, 2, 1);
    EXPECT_EQ(a, (std::vector<float>{6, 5, 4, 3, 2, 1}));
}

}  // namespace
}  // namespace radar
