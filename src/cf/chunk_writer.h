#pragma once
// Writing the chunked float variables of a CF copy one chunk at a time.  A
// chunk is one plane of the variable (its last two dimensions whole, one
// step along each of the others); chunks are numbered in the variable's
// order, the first dimension slowest.
//
// The chunks are shuffled and deflated on every core, as HDF5's shuffle
// and deflate filters would (the standard zlib stream that every netCDF-4
// reader inflates; level 1 by ISA-L's igzip, the others by libdeflate, both
// faster than zlib), and written in order through HDF5's direct chunk write
// into the dataset netCDF-C has defined: the library's single-threaded
// filter pipeline and its chunk cache are not used.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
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

// The chunked variables of one netCDF-4 file, created at `file` and out of
// define mode, each defined with chunk_shape() and, at `deflate` 1..9, with
// the shuffle and deflate filters at that level (0: no filter).  Its
// buffers serve every variable of the file.
class ChunkWriter {
public:
    ChunkWriter(NcFile& nc, std::filesystem::path file, int deflate);
    ~ChunkWriter();
    ChunkWriter(const ChunkWriter&) = delete;
    ChunkWriter& operator=(const ChunkWriter&) = delete;

    // Writes every chunk of variable `varid`.  Throws ProductError naming
    // the file when a chunk cannot be written.
    void write(int varid, const ChunkedArray& array);

    struct Slot;  // one chunk on its way to the file

private:
    NcFile& nc_;
    std::filesystem::path file_;
    int deflate_;
    std::vector<std::unique_ptr<Slot>> slots_;
};

}  // namespace radar
