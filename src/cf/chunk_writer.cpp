#include "cf/chunk_writer.h"

#include <algorithm>

namespace radar {

std::vector<std::size_t> chunk_shape(std::span<const std::size_t> shape) {
    std::vector<std::size_t> chunks(shape.size(), 1);
    for (std::size_t n = shape.size() >= 2 ? shape.size() - 2 : 0; n < shape.size(); ++n) {
        chunks[n] = std::max<std::size_t>(shape[n], 1);
    }
    return chunks;
}

void write_chunks(NcFile& nc, int varid, const ChunkedArray& array, int /*deflate*/) {
    const std::vector<std::size_t>& shape = array.shape;
    const std::size_t rank = shape.size();
    const std::size_t inner = rank >= 2 ? rank - 2 : 0;
    std::size_t plane = 1, chunks = 1;
    for (std::size_t n = 0; n < rank; ++n) (n >= inner ? plane : chunks) *= shape[n];
    if (plane == 0 || chunks == 0) return;
    std::vector<std::size_t> start(rank, 0), count(rank, 1);
    for (std::size_t n = inner; n < rank; ++n) count[n] = shape[n];
    std::vector<float> scratch(plane);
    for (std::size_t c = 0; c < chunks; ++c) {
        const std::span<const float> values = array.values(c, scratch);
        nc.put_vara_float(varid, start, count, values.data());
        // The next chunk: the outer dimensions advanced like an odometer.
        for (std::size_t d = inner; d-- > 0;) {
            if (++start[d] < shape[d]) break;
            start[d] = 0;
        }
    }
}

}  // namespace radar
