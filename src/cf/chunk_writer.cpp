#include "cf/chunk_writer.h"

#include <hdf5.h>
#include <isa-l/igzip_lib.h>
#include <libdeflate.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "files/errors.h"
#include "parallel/parallel.h"

namespace radar {

namespace {

// The byte shuffle of HDF5's shuffle filter for 4-byte values: the first
// byte of every value, then the second of every value, and so on, each in
// the order the values lie in (the dataset's byte order, which is this
// machine's: netCDF-C stores variables in native order).  Sixteen values at
// a time with SSE2 where the machine has it: four rounds of interleaving
// bytes turn 16 x 4 bytes into 4 x 16.
void shuffle4(std::span<const float> values, unsigned char* out) {
    const std::size_t n = values.size();
    const auto* in = reinterpret_cast<const unsigned char*>(values.data());
    unsigned char* b0 = out;
    unsigned char* b1 = out + n;
    unsigned char* b2 = out + 2 * n;
    unsigned char* b3 = out + 3 * n;
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        const unsigned char* p = in + 4 * i;
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
        const __m128i v3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
        const __m128i u0 = _mm_unpacklo_epi8(v0, v1), u1 = _mm_unpackhi_epi8(v0, v1);
        const __m128i u2 = _mm_unpacklo_epi8(v2, v3), u3 = _mm_unpackhi_epi8(v2, v3);
        const __m128i w0 = _mm_unpacklo_epi8(u0, u1), w1 = _mm_unpackhi_epi8(u0, u1);
        const __m128i w2 = _mm_unpacklo_epi8(u2, u3), w3 = _mm_unpackhi_epi8(u2, u3);
        const __m128i x0 = _mm_unpacklo_epi8(w0, w1), x1 = _mm_unpackhi_epi8(w0, w1);
        const __m128i x2 = _mm_unpacklo_epi8(w2, w3), x3 = _mm_unpackhi_epi8(w2, w3);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(b0 + i), _mm_unpacklo_epi64(x0, x2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(b1 + i), _mm_unpackhi_epi64(x0, x2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(b2 + i), _mm_unpacklo_epi64(x1, x3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(b3 + i), _mm_unpackhi_epi64(x1, x3));
    }
#endif
    for (; i < n; ++i) {
        b0[i] = in[4 * i];
        b1[i] = in[4 * i + 1];
        b2[i] = in[4 * i + 2];
        b3[i] = in[4 * i + 3];
    }
}

struct CompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// A zlib stream of `in` at level 1 by ISA-L's igzip, several times faster
// than any other deflate at a size no larger than zlib's own level 1; 0
// when `out` is too small for it.
std::size_t igzip_level1(std::span<const unsigned char> in, std::span<unsigned char> out,
                         std::vector<unsigned char>& work) {
    isal_zstream z;
    isal_deflate_stateless_init(&z);
    z.next_in = const_cast<unsigned char*>(in.data());
    z.avail_in = static_cast<std::uint32_t>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<std::uint32_t>(out.size());
    z.level = 1;
    z.level_buf = work.data();
    z.level_buf_size = static_cast<std::uint32_t>(work.size());
    z.gzip_flag = IGZIP_ZLIB;
    z.end_of_stream = 1;
    z.flush = NO_FLUSH;
    return isal_deflate_stateless(&z) == COMP_OK ? z.total_out : 0;
}

std::string hdf5_name(hid_t id, bool of_file) {
    const ssize_t length = of_file ? H5Fget_name(id, nullptr, 0) : H5Iget_name(id, nullptr, 0);
    if (length <= 0) return {};
    std::string name(static_cast<std::size_t>(length) + 1, '\0');
    if (of_file) {
        H5Fget_name(id, name.data(), name.size());
    } else {
        H5Iget_name(id, name.data(), name.size());
    }
    name.resize(static_cast<std::size_t>(length));
    return name;
}

// The dataset netCDF-C keeps open for variable `name` of the file it
// created at `file`.
hid_t dataset_of(const std::filesystem::path& file, const std::string& name) {
    const ssize_t count = H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_DATASET);
    if (count <= 0) return -1;
    std::vector<hid_t> ids(static_cast<std::size_t>(count));
    const ssize_t got = H5Fget_obj_ids(H5F_OBJ_ALL, H5F_OBJ_DATASET, ids.size(), ids.data());
    ids.resize(static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    for (hid_t id : ids) {
        if (hdf5_name(id, false) == "/" + name && hdf5_name(id, true) == file.string()) return id;
    }
    return -1;
}

// Extends the dataset to `shape` where it is shorter (along the unlimited
// time, which the library extends only as it writes itself).
bool extend(hid_t dataset, std::span<const std::size_t> shape) {
    const hid_t space = H5Dget_space(dataset);
    if (space < 0) return false;
    const int rank = H5Sget_simple_extent_ndims(space);
    std::vector<hsize_t> now(static_cast<std::size_t>(std::max(rank, 0)));
    const bool read = rank == static_cast<int>(shape.size()) && H5Sget_simple_extent_dims(space, now.data(), nullptr) >= 0;
    H5Sclose(space);
    if (!read) return false;
    bool shorter = false;
    std::vector<hsize_t> want(shape.begin(), shape.end());
    for (std::size_t d = 0; d < want.size(); ++d) shorter = shorter || now[d] < want[d];
    return !shorter || H5Dset_extent(dataset, want.data()) >= 0;
}

}  // namespace

std::vector<std::size_t> chunk_shape(std::span<const std::size_t> shape) {
    std::vector<std::size_t> chunks(shape.size(), 1);
    for (std::size_t n = shape.size() >= 2 ? shape.size() - 2 : 0; n < shape.size(); ++n) {
        chunks[n] = std::max<std::size_t>(shape[n], 1);
    }
    return chunks;
}

// One chunk on its way: its values, and the bytes that go into the file.
struct ChunkWriter::Slot {
    std::size_t plane = 0;
    std::unique_ptr<float[]> scratch;  // pages touched only when a reader fills them
    std::span<const float> values;
    std::vector<unsigned char> shuffled;
    std::vector<unsigned char> packed;
    std::size_t packed_size = 0;
    std::vector<unsigned char> igzip_work;  // level 1: ISA-L's hash tables
    std::unique_ptr<libdeflate_compressor, CompressorFree> compressor;

    // Room for chunks of `n` values at `deflate`.
    void prepare(std::size_t n, int deflate) {
        if (plane >= n) return;
        plane = n;
        scratch = std::make_unique_for_overwrite<float[]>(n);
        if (deflate > 0) {
            shuffled.resize(4 * n);
            // libdeflate's bound for the stream of 4n bytes, which igzip's
            // stored blocks do not exceed either.
            packed.resize(4 * n + 4 * n / 16 + 1024);
        }
    }

    void pack(int deflate) {
        packed_size = 0;
        if (deflate == 0) return;
        shuffle4(values, shuffled.data());
        if (deflate == 1) {
            if (igzip_work.empty()) igzip_work.resize(ISAL_DEF_LVL1_DEFAULT);
            packed_size = igzip_level1(std::span<const unsigned char>(shuffled.data(), 4 * values.size()), packed,
                                       igzip_work);
        }
        if (packed_size == 0) {
            // The other levels, and a chunk igzip could not fit.
            if (!compressor) compressor.reset(libdeflate_alloc_compressor(deflate));
            if (!compressor) return;
            packed_size = libdeflate_zlib_compress(compressor.get(), shuffled.data(), 4 * values.size(), packed.data(),
                                                   packed.size());
        }
    }
};

ChunkWriter::ChunkWriter(NcFile& nc, std::filesystem::path file, int deflate)
    : nc_(nc), file_(std::move(file)), deflate_(deflate) {}

ChunkWriter::~ChunkWriter() = default;

void ChunkWriter::write(int varid, const ChunkedArray& array) {
    const std::vector<std::size_t>& shape = array.shape;
    const std::size_t rank = shape.size();
    const std::size_t inner = rank >= 2 ? rank - 2 : 0;
    std::size_t plane = 1, chunks = 1;
    for (std::size_t n = 0; n < rank; ++n) (n >= inner ? plane : chunks) *= shape[n];
    if (plane == 0 || chunks == 0) return;

    const std::string var = nc_.var(varid).name;
    const auto fail = [&](const std::string& what) {
        throw ProductError(nc_.name(), "variable " + var + ": " + what);
    };
    const hid_t dataset = dataset_of(file_, var);
    if (dataset < 0) fail("its HDF5 dataset is not open");
    if (!extend(dataset, shape)) fail("cannot extend its HDF5 dataset along time");

    // The chunks go in batches of one per thread, handed out as the threads
    // come free, within 64 MiB of buffers (planes of a million values take
    // some 8.5 MiB each).
    constexpr std::size_t kBuffers = 64 << 20;
    const std::size_t threads = std::max<std::size_t>(1, worker_count());
    const std::size_t fit = std::max<std::size_t>(1, kBuffers / (9 * plane + 1));
    const std::size_t wanted = std::min({chunks, threads, fit});
    const std::size_t batches = (chunks + wanted - 1) / wanted;
    const std::size_t batch = (chunks + batches - 1) / batches;
    while (slots_.size() < batch) slots_.push_back(std::make_unique<Slot>());
    for (std::size_t n = 0; n < batch; ++n) slots_[n]->prepare(plane, deflate_);

    const auto take = [&](Slot& s, std::size_t c) {
        s.values = array.values(c, std::span<float>(s.scratch.get(), plane));
        if (s.values.size() != plane) {
            fail("chunk " + std::to_string(c) + " holds " + std::to_string(s.values.size()) + " values, not " +
                 std::to_string(plane));
        }
    };
    std::vector<hsize_t> offset(rank, 0);
    for (std::size_t first = 0; first < chunks; first += batch) {
        const std::size_t count = std::min(batch, chunks - first);
        if (!array.concurrent) {
            for (std::size_t n = 0; n < count; ++n) take(*slots_[n], first + n);
        }
        parallel_for(count, 1, [&](std::size_t a, std::size_t b) {
            for (std::size_t n = a; n < b; ++n) {
                if (array.concurrent) take(*slots_[n], first + n);
                slots_[n]->pack(deflate_);
            }
        });
        for (std::size_t n = 0; n < count; ++n) {
            const Slot& s = *slots_[n];
            if (deflate_ > 0 && s.packed_size == 0) fail("chunk " + std::to_string(first + n) + " does not deflate");
            const void* bytes = deflate_ > 0 ? static_cast<const void*>(s.packed.data()) : s.values.data();
            const std::size_t size = deflate_ > 0 ? s.packed_size : 4 * plane;
            if (H5Dwrite_chunk(dataset, H5P_DEFAULT, 0, offset.data(), size, bytes) < 0) {
                fail("cannot write chunk " + std::to_string(first + n));
            }
            // The next chunk: the outer dimensions advanced like an odometer.
            for (std::size_t d = inner; d-- > 0;) {
                if (++offset[d] < shape[d]) break;
                offset[d] = 0;
            }
        }
    }
}

}  // namespace radar
