#pragma once
// Reordering an array between two orders of its dimensions, as a transpose
// over named dimensions: a product's field stored (x, y, level, time) becomes
// (time, level, y, x) in its CF copy.
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace radar {

struct NamedLength {
    std::string name;
    std::size_t length;
};

// Copies `values`, laid out over `from` (slowest first), into `out`, laid out
// over `to`.  A dimension of length 1 may appear on one side only; every
// other dimension must appear on both with the same length, and each buffer
// must hold exactly the product of its lengths.  Throws std::invalid_argument
// otherwise.
void permute(std::span<const float> values, const std::vector<NamedLength>& from, std::span<float> out,
             const std::vector<NamedLength>& to);

// A block of a field laid out (x, y, level), x slowest, as a volume product
// stores its fields: `rows` holds the x-rows x0 .. x0 + nb - 1 (each y by
// level) of a field of nx by ny by nk; they are put into `out`, the whole
// field laid out (level, y, x), x fastest.  Spread over every core, a cache
// line's width of rows at a time.
void x_rows_to_levels(std::span<const float> rows, std::size_t x0, std::size_t nb, std::size_t nx, std::size_t ny,
                      std::size_t nk, std::span<float> out);

}  // namespace radar
