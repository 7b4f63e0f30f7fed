// Reordering arrays between dimension orders: the product's (x, y, level,
// time) into the copy's (time, level, y, x), dimensions of length 1 left out
// or added, and the mismatches that are refused.
#include "cf/permute.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <stdexcept>
#include <vector>

namespace radar {
namespace {

// Value of point (i, j, k): distinct everywhere.
float value(std::size_t i, std::size_t j, std::size_t k) { return static_cast<float>(100 * i + 10 * j + k); }

TEST(Permute, ProductOrderIntoCfOrder) {
    const std::size_t ni = 4, nj = 3, nk = 2;
    std::vector<float> product;  // x slowest, then y, level, time
    for (std::size_t i = 0; i < ni; ++i) {
        for (std::size_t j = 0; j < nj; ++j) {
            for (std::size_t k = 0; k < nk; ++k) product.push_back(value(i, j, k));
        }
    }
    std::vector<float> copy(product.size());
    permute(product, {{"x", ni}, {"y", nj}, {"level", nk}, {"time", 1}}, copy,
            {{"time", 1}, {"level", nk}, {"y", nj}, {"x", ni}});
    for (std::size_t k = 0; k < nk; ++k) {
        for (std::size_t j = 0; j < nj; ++j) {
            for (std::size_t i = 0; i < ni; ++i) EXPECT_EQ(copy[(k * nj + j) * ni + i], value(i, j, k));
        }
    }
}

// Dimensions of length 1 may be on one side only; the same order copies.
TEST(Permute, DimensionsOfLengthOneComeAndGo) {
    const std::vector<float> row{1, 2, 3};
    std::vector<float> out(3);
    permute(row, {{"radius", 3}}, out, {{"time", 1}, {"radius", 3}});
    EXPECT_EQ(out, row);
    permute(row, {{"radius", 3}, {"heading", 1}, {"time", 1}}, out, {{"time", 1}, {"radius", 3}});
    EXPECT_EQ(out, row);

    const std::vector<float> section{11, 12, 21, 22, 31, 32};  // radius 3 slowest, height 2
    std::vector<float> cf(6);
    permute(section, {{"radius", 3}, {"heading", 1}, {"height", 2}, {"time", 1}}, cf,
            {{"time", 1}, {"height", 2}, {"radius", 3}});
    EXPECT_EQ(cf, (std::vector<float>{11, 21, 31, 12, 22, 32}));

    std::vector<float> one(1);
    permute(std::vector<float>{7}, {{"heading", 1}}, one, {{"time", 1}});
    EXPECT_EQ(one[0], 7);
}

// A field put together from blocks of x-rows equals the whole field
// reordered: blocks shorter and longer than the sixteen rows turned at a
// time, a last block cut short, a single row, a single level.
TEST(Permute, XRowBlocksMakeTheFieldInLevelOrder) {
    struct Case {
        std::size_t ni, nj, nk, block;
    };
    const Case cases[] = {{40, 3, 5, 17}, {40, 3, 5, 40}, {7, 9, 4, 1}, {33, 2, 1, 16}, {1, 1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ni << "x" << c.nj << "x" << c.nk << " by " << c.block);
        std::vector<float> product;
        for (std::size_t i = 0; i < c.ni; ++i) {
            for (std::size_t j = 0; j < c.nj; ++j) {
                for (std::size_t k = 0; k < c.nk; ++k) product.push_back(value(i, j, k));
            }
        }
        std::vector<float> want(product.size()), got(product.size(), -1.0f);
        permute(product, {{"x", c.ni}, {"y", c.nj}, {"level", c.nk}}, want, {{"level", c.nk}, {"y", c.nj}, {"x", c.ni}});
        const std::size_t row = c.nj * c.nk;
        for (std::size_t x0 = 0; x0 < c.ni; x0 += c.block) {
            const std::size_t m = std::min(c.block, c.ni - x0);
            const std::span<const float> rows(product.data() + x0 * row, m * row);
            x_rows_to_levels(rows, x0, m, c.ni, c.nj, c.nk, got);
        }
        EXPECT_EQ(got, want);
    }
    std::vector<float> out(24);
    EXPECT_THROW(x_rows_to_levels(std::vector<float>(12), 3, 2, 4, 3, 2, out), std::invalid_argument);
}

TEST(Permute, MismatchesAreRefused) {
    const std::vector<float> six(6);
    std::vector<float> out(6), five(5);
    using Dims = std::vector<NamedLength>;
    const Dims two_three{{"y", 2}, {"x", 3}};
    EXPECT_THROW(permute(six, two_three, five, {{"x", 3}, {"y", 2}}), std::invalid_argument);
    EXPECT_THROW(permute(std::vector<float>(5), two_three, out, {{"x", 3}, {"y", 2}}), std::invalid_argument);
    EXPECT_THROW(permute(six, two_three, out, {{"x", 3}, {"level", 2}}), std::invalid_argument);
    EXPECT_THROW(permute(six, two_three, out, {{"x", 2}, {"y", 3}}), std::invalid_argument);
    std::vector<float> twelve(12);
    EXPECT_THROW(permute(six, {{"x", 6}}, twelve, {{"x", 6}, {"level", 2}}), std::invalid_argument);
}

}  // namespace
}  // namespace radar
