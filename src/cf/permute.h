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

}  // namespace radar
