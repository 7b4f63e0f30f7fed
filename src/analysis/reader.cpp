#include "analysis/reader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>

#include "files/errors.h"
#include "analysis/bytes.h"
#include "parallel/parallel.h"
#include "text/diag.h"

namespace radar {

namespace {

// The planes are read this much at a time (more when one record is
// longer), into two blocks in turn: one is decoded on the other cores while
// the next is read.
constexpr std::size_t kBlockBytes = std::size_t{2} << 20;
// Records of one length are read by every core a piece of about this size
// at a time.
constexpr std::size_t kPieceBytes = std::size_t{64} << 10;
// The header is read alone, the frame and the body it takes (a longer body
// is read as a long record).
constexpr std::size_t kHeaderRead = kFrameBytes + kHeaderBytes;

std::string count_text(std::uint64_t n) { return std::to_string(n); }

std::string record_name(int row, int level) {
    if (row == 0) return "header record";
    return "plane record of row " + std::to_string(row) + ", level " + std::to_string(level);
}

std::string file_kind(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO or pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

using Frame = AnalysisFile::Frame;

// Checks the frame of the record that begins at `at` in `block` (`held`
// bytes, the file having `remaining` bytes from `at` on).  Returns the frame,
// or nothing when the block does not hold the whole record (it is then read
// again from `at`).  Throws for a broken or short record.
std::optional<Frame> check_frame(const unsigned char* block, std::size_t held, std::size_t at, std::uint64_t remaining,
                                 std::size_t needed, const std::string& file, const std::string& what) {
    if (remaining < kCountBytes) throw InputError(file, what + ": end of file");
    if (held - at < kCountBytes) return std::nullopt;
    const std::int32_t length = load_i32(block + at);
    if (length < 0) {
        throw InputError(file, what + ": broken record frame (byte count " + std::to_string(length) + ")");
    }
    const auto n = static_cast<std::uint64_t>(length);
    if (n < needed) {
        throw InputError(file, what + ": record holds " + count_text(n) + " bytes, " + count_text(needed) + " needed");
    }
    if (remaining < kCountBytes + n) throw InputError(file, what + ": end of file inside the record");
    if (remaining < kFrameBytes + n) throw InputError(file, what + ": end of file before the record's closing byte count");
    if (held - at < kFrameBytes + n) return std::nullopt;
    const std::int32_t closing = load_i32(block + at + kCountBytes + n);
    if (closing != length) {
        throw InputError(file, what + ": broken record frame (closing byte count " + std::to_string(closing) +
                                   ", opening " + std::to_string(length) + ")");
    }
    return Frame{at + kCountBytes, n};
}

// Asks the kernel for huge pages for the whole 2 MiB pages of a grid's
// storage: the rows are filled on every core, and with small pages the
// threads' page faults queue for the same page-table lock (and the grid is
// then gathered through fewer TLB entries).  Where the kernel has none to
// give, small pages serve as before.
void prefer_huge_pages(void* data, std::size_t bytes) {
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace

DecodedPoint decode_wind_column(std::int16_t direction, std::int16_t speed, std::int16_t vertical,
                                std::int16_t reflectivity, bool positive_zero_w) {
    DecodedPoint p{kMissing, kMissing, kMissing, kMissing};
    const bool dbz_present = reflectivity >= -999;
    if (dbz_present) p.dbz = static_cast<float>(reflectivity) * 0.1f;
    if (direction >= -9990) {
        const float s = static_cast<float>(speed) * 0.1f;
        const float d = ((static_cast<float>(direction) * 0.1f) * 3.14159f) / 180.0f;
        p.u = -(s * std::sin(d));
        p.v = -(s * std::cos(d));
    }
    if (vertical >= -9989 && dbz_present) {
        p.w = static_cast<float>(vertical) * 0.01f;
        if (positive_zero_w) p.w = p.w + 0.0f;
    } else {
        p.u = p.v = p.w = kMissing;
    }
    return p;
}

DecodedPoint decode_ruv_column(float u, float v, float w, std::int16_t reflectivity, bool positive_zero_w) {
    if (u > kMissing && v > kMissing && w > kMissing) {
        return {u, v, positive_zero_w ? w + 0.0f : w, static_cast<float>(reflectivity) * 0.1f};
    }
    return {kMissing, kMissing, kMissing, kMissing};
}

AnalysisFile::AnalysisFile(AnalysisFile&& other) noexcept
    : fd_(other.fd_),
      name_(std::move(other.name_)),
      size_(other.size_),
      offset_(other.offset_),
      device_(other.device_),
      inode_(other.inode_),
      header_(std::move(other.header_)),
      blocks_(std::move(other.blocks_)),
      guard_(std::move(other.guard_)) {
    other.fd_ = -1;
}

AnalysisFile::~AnalysisFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::size_t AnalysisFile::read_at(std::uint64_t offset, unsigned char* into, std::size_t count) {
    std::size_t held = 0;
    while (held < count) {
        const ssize_t n = ::pread(fd_, into + held, count - held, static_cast<off_t>(offset + held));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw InputError(name_, std::string("read error: ") + std::strerror(errno));
        if (n == 0) break;
        held += static_cast<std::size_t>(n);
    }
    return held;
}

std::size_t AnalysisFile::read_block(int which, std::uint64_t offset, std::size_t count) {
    std::vector<unsigned char>& block = blocks_[static_cast<std::size_t>(which)];
    if (block.size() < count) block.resize(count);
    return read_at(offset, block.data(), count);
}

Frame AnalysisFile::long_record(int which, std::uint64_t offset, std::size_t needed, const std::string& what) {
    unsigned char count[kCountBytes];
    if (read_at(offset, count, kCountBytes) != kCountBytes) throw InputError(name_, what + ": end of file");
    const std::uint64_t n = load_u32(count);
    unsigned char closing[kCountBytes];
    if (read_at(offset + kCountBytes + n, closing, kCountBytes) != kCountBytes) {
        throw InputError(name_, what + ": end of file before the record's closing byte count");
    }
    if (load_i32(closing) != load_i32(count)) {
        throw InputError(name_, what + ": broken record frame (closing byte count " + std::to_string(load_i32(closing)) +
                                    ", opening " + std::to_string(load_i32(count)) + ")");
    }
    if (read_block(which, offset + kCountBytes, needed) != needed) {
        throw InputError(name_, what + ": end of file inside the record");
    }
    return Frame{0, n};
}

AnalysisFile readheader(const std::string& name, const std::filesystem::path& dir) {
    AnalysisFile file;
    file.name_ = name;
    const std::filesystem::path path = dir / name;  // an absolute name stands as it is
    // Not blocking: a FIFO without a writer is refused at once, not waited on.
    file.fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file.fd_ < 0) throw InputError(name, std::string("cannot open the analysis file: ") + std::strerror(errno));
    struct stat st {};
    if (::fstat(file.fd_, &st) != 0) {
        throw InputError(name, std::string("cannot read the analysis file: ") + std::strerror(errno));
    }
    if (!S_ISREG(st.st_mode)) {
        throw InputError(name, "cannot read the analysis file: " + file_kind(st.st_mode) +
                                   ", not a regular file");
    }
    file.size_ = static_cast<std::uint64_t>(st.st_size);
    file.device_ = st.st_dev;
    file.inode_ = st.st_ino;
    file.guard_ = std::make_unique<ReadGuard>(st.st_dev, st.st_ino, name);

    const std::string what = record_name(0, 0);
    const std::size_t held = file.read_block(0, 0, static_cast<std::size_t>(std::min<std::uint64_t>(file.size_, kHeaderRead)));
    std::optional<Frame> frame = check_frame(file.blocks_[0].data(), held, 0, file.size_, kHeaderBytes, name, what);
    if (!frame) frame = file.long_record(0, 0, kHeaderBytes, what);
    file.header_ = decode_header(
        std::string_view(reinterpret_cast<const char*>(file.blocks_[0].data() + frame->body), kHeaderBytes));
    file.offset_ = kFrameBytes + frame->size;
    return file;
}

void ldpln(AnalysisFile& file, AnalysisGrids& grids, int imax, int jmax, int kmax, int iuv,
           const ReaderVariant& variant, std::ostream& out) {
    if (variant.print_diagnostics) {
        out << "INSIDE LDPLNW\n";
        diag(out, "IMAX,JMAX,KMAX,IUV = ", imax, jmax, kmax, iuv);
    }
    const int encoding = iuv == kWindEncoding ? kWindEncoding : kRuvEncoding;
    if (imax < 1 || jmax < 1 || kmax < 1) {
        throw InputError(file.name_, "grid sizes IMAX, JMAX, KMAX = " + std::to_string(imax) + ", " +
                                         std::to_string(jmax) + ", " + std::to_string(kmax) +
                                         ": each must be at least 1");
    }
    // Every plane record holds at least its frame and IMAX columns.
    const std::uint64_t record_bytes =
        kFrameBytes + static_cast<std::uint64_t>(plane_column_bytes(encoding)) * static_cast<std::uint64_t>(imax);
    const std::uint64_t records = static_cast<std::uint64_t>(jmax) * static_cast<std::uint64_t>(kmax);
    const std::uint64_t available = file.size_ - file.offset_;
    if (records > available / record_bytes) {
        throw InputError(file.name_, "file too short for its grid: " + std::to_string(kmax) + " x " +
                                         std::to_string(jmax) + " plane records of " + std::to_string(imax) +
                                         " columns need " + std::to_string(records) + " x " +
                                         std::to_string(record_bytes) + " bytes, " + std::to_string(available) +
                                         " remain after the header");
    }

    // The storage is reserved, not touched: only values read make it
    // resident, so a header that claims more than its file holds costs no
    // memory before the frames show it.
    try {
        grids.u.resize(imax, jmax, kmax);
        grids.v.resize(imax, jmax, kmax);
        grids.w.resize(imax, jmax, kmax);
        grids.dbz.resize(imax, jmax, kmax);
    } catch (const std::bad_alloc&) {
        throw InputError(file.name_, "the grids of " + std::to_string(imax) + " x " + std::to_string(jmax) + " x " +
                                         std::to_string(kmax) + " points do not fit in memory");
    }
    for (Grid3* g : {&grids.u, &grids.v, &grids.w, &grids.dbz}) prefer_huge_pages(g->data(), g->size() * sizeof(float));
    float* u = grids.u.data();
    float* v = grids.v.data();
    float* w = grids.w.data();
    float* dbz = grids.dbz.data();

    const auto columns = static_cast<std::size_t>(imax);
    const std::size_t needed_row = columns * static_cast<std::size_t>(plane_column_bytes(encoding));
    const bool wind = encoding == kWindEncoding;
    const bool positive_zero_w = variant.positive_zero_w;

    // A record's values into its row and level of the grids.
    const auto decode_row = [&](const unsigned char* g, std::size_t record) {
        std::size_t p = record * columns;
        for (std::size_t i = 0; i < columns; ++i, ++p) {
            DecodedPoint d;
            if (wind) {
                d = decode_wind_column(load_i16(g), load_i16(g + 2), load_i16(g + 4), load_i16(g + 6), positive_zero_w);
                g += kWindColumnBytes;
            } else {
                d = decode_ruv_column(load_f32(g), load_f32(g + 4), load_f32(g + 8), load_i16(g + 12), positive_zero_w);
                g += kRuvColumnBytes;
            }
            u[p] = d.u;
            v[p] = d.v;
            w[p] = d.w;
            dbz[p] = d.dbz;
        }
    };

    // Plane records all as long as the first, as an analysis package writes
    // them, lie where their number says: every core then reads and decodes
    // records of its own, checking each frame.  From the first record that
    // is not where it should be (another length, a broken frame, the end of
    // the file, a read error), the records are read one block after the
    // other below, which tells what is wrong with them in file order.
    std::size_t done = 0;  // records read, levels outermost
    unsigned char first_count[kCountBytes];
    if (file.read_at(file.offset_, first_count, kCountBytes) == kCountBytes) {
        const std::int32_t length = load_i32(first_count);
        const std::uint64_t stride = kFrameBytes + static_cast<std::uint64_t>(length);
        if (length >= 0 && static_cast<std::uint64_t>(length) >= needed_row && stride <= kPieceBytes &&
            records <= available / stride) {
            const std::size_t per_piece = static_cast<std::size_t>(kPieceBytes / stride);
            std::atomic<std::size_t> astray{static_cast<std::size_t>(records)};  // the first record not in place
            const auto note_astray = [&astray](std::size_t r) {
                std::size_t seen = astray.load();
                while (r < seen && !astray.compare_exchange_weak(seen, r)) {
                }
            };
            const std::uint64_t start = file.offset_;
            parallel_for(static_cast<std::size_t>(records), per_piece, [&](std::size_t first, std::size_t last) {
                std::vector<unsigned char> piece(per_piece * static_cast<std::size_t>(stride));
                for (std::size_t r0 = first; r0 < last && r0 < astray.load(); r0 += per_piece) {
                    const std::size_t n = std::min(per_piece, last - r0);
                    const std::size_t bytes = n * static_cast<std::size_t>(stride);
                    std::size_t held = 0;
                    try {
                        held = file.read_at(start + r0 * stride, piece.data(), bytes);
                    } catch (const InputError&) {
                        // Told below, in its place among the records.
                    }
                    for (std::size_t m = 0; m < n; ++m) {
                        const unsigned char* rec = piece.data() + m * static_cast<std::size_t>(stride);
                        if ((m + 1) * static_cast<std::size_t>(stride) > held || load_i32(rec) != length ||
                            load_i32(rec + kCountBytes + length) != length) {
                            note_astray(r0 + m);
                            return;
                        }
                        decode_row(rec + kCountBytes, r0 + m);
                    }
                }
            });
            done = astray.load();
            file.offset_ = start + done * stride;
        }
    }

    // Records are framed block by block in file order on this thread; those
    // a block holds whole are then decoded on the other cores, each row into
    // its own place, while the next block is read and framed.
    struct Framed {
        std::vector<std::size_t> bodies;  // offset in the block of each framed record's body
        std::size_t first = 0;            // the first record's number, levels outermost
    };
    const auto frame_block = [&](int which, std::size_t first, Framed& f) {
        f.bodies.clear();
        f.first = first;
        if (first >= records) return;
        const std::uint64_t remaining = file.size_ - file.offset_;
        const std::size_t want = static_cast<std::size_t>(
            std::min<std::uint64_t>(remaining, std::max<std::uint64_t>(kBlockBytes, record_bytes + 64)));
        const std::size_t held = file.read_block(which, file.offset_, want);
        const unsigned char* block = file.blocks_[static_cast<std::size_t>(which)].data();
        std::size_t at = 0;
        while (first + f.bodies.size() < records) {
            const std::size_t r = first + f.bodies.size();
            const int j = static_cast<int>(r % static_cast<std::size_t>(jmax)) + 1;
            const int k = static_cast<int>(r / static_cast<std::size_t>(jmax)) + 1;
            const auto frame = check_frame(block, held, at, remaining - at, needed_row, file.name_, record_name(j, k));
            if (!frame) {
                if (!f.bodies.empty()) break;  // the next block begins with it
                // A record longer than a block: its body's first bytes and
                // its closing count are read alone.
                const Frame whole = file.long_record(which, file.offset_, needed_row, record_name(j, k));
                f.bodies.push_back(whole.body);
                at = static_cast<std::size_t>(kFrameBytes + whole.size);
                break;
            }
            f.bodies.push_back(frame->body);
            at = frame->body + static_cast<std::size_t>(frame->size) + kCountBytes;
        }
        file.offset_ += at;
    };
    Framed current, next;
    int which = 0;
    frame_block(which, done, current);
    while (!current.bodies.empty()) {
        const unsigned char* block = file.blocks_[static_cast<std::size_t>(which)].data();
        const RangeBody decode = [&](std::size_t first, std::size_t last) {
            for (std::size_t b = first; b < last; ++b) decode_row(block + current.bodies[b], current.first + b);
        };
        BackgroundLoop decoding(current.bodies.size(), 8, decode);
        frame_block(1 - which, current.first + current.bodies.size(), next);
        decoding.wait();
        std::swap(current, next);
        which = 1 - which;
    }
    // The planes are read: the blocks' memory goes back before the products
    // are written.
    for (auto& block : file.blocks_) std::vector<unsigned char>().swap(block);
}

}  // namespace radar
