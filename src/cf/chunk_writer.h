#pragma once
// Writing a chunked float variable of a CF copy one chunk at a time.  A
// chunk is one plane of the variable (its last two dimensions whole, one
// step along each of the others); chunks are numbered in the variable's
// order, the first dimension slowest.
#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "nc/nc_file.h"

namespace radar {

// The values of chunk `c`: either written into `scratch` (room for one
// chunk) and returned, or returned from memory of the caller's that stays
// valid until the variable is written.
using ChunkValues = std::function<std::span<const float>(std::size_t c, std::span<float> scratch)>;

struct ChunkedArray {
    std::vector<std::size_t> shape;  // the variable's lengths, slowest first
    ChunkValues values;
    // Whether `values` may be called for several chunks at once from other
    // threads (arithmetic on memory); otherwise it is called on the calling
    // thread only, in order (a file being read).
    bool concurrent = false;
};

// The chunk lengths of a variable of `shape`: 1 along every dimension but
// the last two, which are whole (a variable of one dimension is one chunk).
std::vector<std::size_t> chunk_shape(std::span<const std::size_t> shape);

// Writes every chunk of variable `varid`, defined with chunk_shape() (and,
// at `deflate` 1..9, the deflate and shuffle filters; 0 for none).
void write_chunks(NcFile& nc, int varid, const ChunkedArray& array, int deflate);

}  // namespace radar
