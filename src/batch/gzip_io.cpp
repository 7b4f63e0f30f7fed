#include "batch/gzip_io.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "batch/stop.h"
#include "files/atomic_file.h"
#include "files/errors.h"
#include "files/input_file.h"
#include "parallel/parallel.h"

namespace radar::batch {

namespace {

constexpr std::size_t kReadChunk = 256 * 1024;

std::string errno_text() { return std::strerror(errno); }

ssize_t read_some(int fd, unsigned char* buf, std::size_t size, const std::filesystem::path& source) {
    for (;;) {
        const ssize_t n = ::read(fd, buf, size);
        if (n >= 0) return n;
        if (errno != EINTR) throw InputError(source.string(), "read error: " + errno_text());
    }
}

void write_all(int fd, const unsigned char* data, std::size_t size, const std::filesystem::path& target) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw ProductError(target.string(), "cannot write: " + errno_text());
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// ------------------------------------------------------------------ gzip

// One compressor per level in each thread: libdeflate's compressors are
// not shared between threads.
libdeflate_compressor* compressor(int level) {
    struct Compressors {
        std::array<libdeflate_compressor*, 13> by_level{};
        ~Compressors() {
            for (auto* c : by_level) {
                if (c != nullptr) libdeflate_free_compressor(c);
            }
        }
    };
    thread_local Compressors mine;
    auto*& c = mine.by_level[static_cast<std::size_t>(level)];
    if (c == nullptr) c = libdeflate_alloc_compressor(level);
    if (c == nullptr) throw std::bad_alloc();
    return c;
}

void put_le32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A gzip member header: deflate, Unix, the extra flags gzip writes for the
// level (2 slowest, 4 fastest); the first member also names the file and
// gives its time.
std::vector<unsigned char> member_header(int level, const std::string* name, std::uint32_t mtime) {
    std::vector<unsigned char> h = {0x1f, 0x8b, 8, static_cast<unsigned char>(name != nullptr ? 0x08 : 0)};
    put_le32(h, name != nullptr ? mtime : 0);
    h.push_back(level >= 9 ? 2 : level <= 1 ? 4 : 0);
    h.push_back(3);
    if (name != nullptr) {
        h.insert(h.end(), name->begin(), name->end());
        h.push_back(0);
    }
    return h;
}

// Compresses `size` bytes at `data` as one complete gzip member into `out`.
void compress_member(const unsigned char* data, std::size_t size, int level, const std::string* name,
                     std::uint32_t mtime, std::vector<unsigned char>& out) {
    libdeflate_compressor* c = compressor(level);
    out = member_header(level, name, mtime);
    const std::size_t head = out.size();
    out.resize(head + libdeflate_deflate_compress_bound(c, size));
    const std::size_t n = libdeflate_deflate_compress(c, data, size, out.data() + head, out.size() - head);
    if (n == 0) throw std::runtime_error("deflate: no room for the compressed data");
    out.resize(head + n);
    put_le32(out, static_cast<std::uint32_t>(libdeflate_crc32(0, data, size)));
    put_le32(out, static_cast<std::uint32_t>(size));  // ISIZE: the size modulo 2^32
}

}  // namespace

AtomicFile gzip_into(const std::filesystem::path& source, const std::filesystem::path& target, int level) {
    if (level < 1 || level > 9) throw ProductError(target.string(), "gzip level " + std::to_string(level) + " is not 1 to 9");
    const InputFile in(source, source.string(), "cannot open");
    struct stat st {};
    if (::fstat(in.fd(), &st) != 0) throw InputError(source.string(), "cannot read: " + errno_text());
    const auto size = in.size();
    const std::string name = source.filename().string();
    const auto mtime = static_cast<std::uint32_t>(st.st_mtime);

    AtomicFile out(target);
    const int fd = ::open(out.temp_path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) throw ProductError(target.string(), "cannot write: " + errno_text());
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    // Pieces are read in rounds of a few per thread, compressed side by
    // side, and written in order.
    const std::size_t pieces = std::max<std::uint64_t>(1, (size + kGzipPieceBytes - 1) / kGzipPieceBytes);
    const std::size_t round = 2 * std::max<std::size_t>(2, worker_count());
    std::vector<unsigned char> input;
    std::vector<std::vector<unsigned char>> members(std::min(round, pieces));
    for (std::size_t first = 0; first < pieces; first += round) {
        throw_if_stopped();
        const std::size_t count = std::min(round, pieces - first);
        const std::uint64_t begin = first * kGzipPieceBytes;
        const auto bytes = static_cast<std::size_t>(std::min<std::uint64_t>(count * kGzipPieceBytes, size - begin));
        input.resize(bytes);
        for (std::size_t got = 0; got < bytes;) {
            const ssize_t n = ::pread(in.fd(), input.data() + got, bytes - got, static_cast<off_t>(begin + got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw InputError(source.string(), "read error: " + errno_text());
            if (n == 0) throw InputError(source.string(), "became shorter while being compressed");
            got += static_cast<std::size_t>(n);
        }
        parallel_for(count, 1, [&](std::size_t a, std::size_t b) {
            for (std::size_t i = a; i < b; ++i) {
                const std::size_t at = i * kGzipPieceBytes;
                const std::size_t length = std::min(kGzipPieceBytes, bytes - std::min(bytes, at));
                compress_member(input.data() + std::min(bytes, at), length, level,
                                first + i == 0 ? &name : nullptr, mtime, members[i]);
            }
        });
        for (std::size_t i = 0; i < count; ++i) write_all(fd, members[i].data(), members[i].size(), target);
        pause_point("gzip");
    }
    // gzip gives the compressed file the original's modification time.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(fd, times);
    throw_if_stopped();  // a product stopped on its last piece is not named either
    out.start_writeback();
    return out;
}

void gzip_file(const std::filesystem::path& source, const std::filesystem::path& target, int level) {
    AtomicFile out = gzip_into(source, target, level);
    throw_if_stopped();
    out.commit();
}

// ---------------------------------------------------------------- gunzip

namespace {

// Inflates `source` member after member, handing each piece of output to
// `take`, which returns false to end early.  Throws InputError naming the
// source when the data are not complete gzip data.
template <typename Take>
void inflate_file(const std::filesystem::path& source, Take&& take) {
    const InputFile in(source, source.string(), "cannot open");
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) throw InputError(source.string(), "cannot start decompression");
    struct Ender {
        z_stream* z;
        ~Ender() { inflateEnd(z); }
    } ender{&z};
    std::vector<unsigned char> inbuf(kReadChunk), outbuf(kReadChunk);
    bool in_member = true;  // inside a gzip member (not between members)
    bool any_member = false;
    bool padding = false;   // in the zero padding after the last member
    for (;;) {
        throw_if_stopped();
        if (z.avail_in == 0) {
            const ssize_t n = read_some(in.fd(), inbuf.data(), inbuf.size(), source);
            if (n == 0) break;
            z.next_in = inbuf.data();
            z.avail_in = static_cast<uInt>(n);
        }
        if (!in_member) {
            // After a member: another member, or zero padding to the end, as
            // gunzip and zlib allow (a member after the padding is not read
            // by them: refused here rather than read differently).
            if (z.next_in[0] == 0) {
                ++z.next_in;
                --z.avail_in;
                padding = true;
                continue;
            }
            if (padding) throw InputError(source.string(), "not valid gzip data: other bytes after the zero padding");
            inflateReset(&z);
            in_member = true;
        }
        z.next_out = outbuf.data();
        z.avail_out = static_cast<uInt>(outbuf.size());
        const int rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_BUF_ERROR && rc != Z_STREAM_END) {
            throw InputError(source.string(),
                             std::string("not valid gzip data: ") + (z.msg != nullptr ? z.msg : "corrupt"));
        }
        if (!take(outbuf.data(), outbuf.size() - z.avail_out)) return;
        if (rc == Z_STREAM_END) {
            in_member = false;
            any_member = true;
        }
    }
    if (in_member) {
        throw InputError(source.string(), any_member || z.total_in > 0 ? "gzip data end early (truncated file)"
                                                                       : "empty file, not gzip data");
    }
}

}  // namespace

void gunzip_file(const std::filesystem::path& source, const std::filesystem::path& target, std::uint64_t max_bytes) {
    // O_EXCL and O_NOFOLLOW: nothing already there is written through.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) throw InputError(target.string(), "cannot create: " + errno_text());
    bool open = true;
    try {
        std::uint64_t written = 0;
        inflate_file(source, [&](const unsigned char* data, std::size_t n) {
            written += n;
            if (written > max_bytes) {
                throw InputError(source.string(), "expands to more than " + std::to_string(max_bytes) +
                                                      " bytes, more than such a file can hold");
            }
            write_all(fd, data, n, target);
            pause_point("gunzip");
            return true;
        });
        open = false;
        if (::close(fd) != 0) throw InputError(target.string(), "cannot write: " + errno_text());
    } catch (...) {
        if (open) ::close(fd);
        ::unlink(target.c_str());
        throw;
    }
}

std::string gunzip_head(const std::filesystem::path& source, std::size_t bytes) {
    std::string head;
    try {
        inflate_file(source, [&](const unsigned char* data, std::size_t n) {
            head.append(reinterpret_cast<const char*>(data), std::min(n, bytes - head.size()));
            return head.size() < bytes;
        });
    } catch (const InputError&) {
        // A head that was read whole stands; the damage is reported when
        // the file itself is unpacked.
        if (head.size() < bytes) throw;
    }
    return head;
}

}  // namespace radar::batch
