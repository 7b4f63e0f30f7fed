#include "batch/gzip_io.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "files/atomic_file.h"
#include "files/errors.h"

namespace radar::batch {

namespace {

constexpr std::size_t kChunk = 256 * 1024;

std::string errno_text() { return std::strerror(errno); }

// A file descriptor closed on every path out.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now and reports whether the close succeeded (a late write error).
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

int open_source(const std::filesystem::path& source) {
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw InputError(source.string(), "cannot open: " + errno_text());
    return fd;
}

int open_target(const AtomicFile& out) {
    const int fd = ::open(out.temp_path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) throw ProductError(out.final_path().string(), "cannot write: " + errno_text());
    return fd;
}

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

}  // namespace

void gzip_file(const std::filesystem::path& source, const std::filesystem::path& target, int level) {
    Fd in(open_source(source));
    struct stat st {};
    if (::fstat(in.get(), &st) != 0) throw InputError(source.string(), "cannot stat: " + errno_text());

    AtomicFile out(target);
    Fd fd(open_target(out));

    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw ProductError(target.string(), "cannot start compression");
    }
    // gzip's header: the original name and modification time, Unix.
    std::string name = source.filename().string();
    gz_header header{};
    header.name = reinterpret_cast<Bytef*>(name.data());
    header.time = static_cast<uLong>(st.st_mtime);
    header.os = 3;
    deflateSetHeader(&z, &header);

    std::vector<unsigned char> inbuf(kChunk), outbuf(kChunk);
    int flush = Z_NO_FLUSH;
    try {
        do {
            const ssize_t n = read_some(in.get(), inbuf.data(), inbuf.size(), source);
            flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
            z.next_in = inbuf.data();
            z.avail_in = static_cast<uInt>(n);
            do {
                z.next_out = outbuf.data();
                z.avail_out = static_cast<uInt>(outbuf.size());
                deflate(&z, flush);
                write_all(fd.get(), outbuf.data(), outbuf.size() - z.avail_out, target);
            } while (z.avail_out == 0);
        } while (flush != Z_FINISH);
    } catch (...) {
        deflateEnd(&z);
        throw;
    }
    deflateEnd(&z);

    // gzip gives the compressed file the original's modification time.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(fd.get(), times);
    if (!fd.close()) throw ProductError(target.string(), "cannot write: " + errno_text());
    out.commit();
}

void gunzip_file(const std::filesystem::path& source, const std::filesystem::path& target) {
    Fd in(open_source(source));
    AtomicFile out(target);
    Fd fd(open_target(out));

    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) throw InputError(source.string(), "cannot start decompression");
    std::vector<unsigned char> inbuf(kChunk), outbuf(kChunk);
    bool in_member = true;   // inside a gzip member (not between members)
    bool any_member = false;
    try {
        for (;;) {
            if (z.avail_in == 0) {
                const ssize_t n = read_some(in.get(), inbuf.data(), inbuf.size(), source);
                if (n == 0) break;
                z.next_in = inbuf.data();
                z.avail_in = static_cast<uInt>(n);
            }
            if (!in_member) {
                // After a member: another member, or zero padding as gunzip allows.
                if (z.next_in[0] == 0) {
                    ++z.next_in;
                    --z.avail_in;
                    continue;
                }
                inflateReset(&z);
                in_member = true;
            }
            z.next_out = outbuf.data();
            z.avail_out = static_cast<uInt>(outbuf.size());
            const int rc = inflate(&z, Z_NO_FLUSH);
            write_all(fd.get(), outbuf.data(), outbuf.size() - z.avail_out, target);
            if (rc == Z_STREAM_END) {
                in_member = false;
                any_member = true;
            } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
                throw InputError(source.string(),
                                 std::string("not valid gzip data: ") + (z.msg != nullptr ? z.msg : "corrupt"));
            }
        }
    } catch (...) {
        inflateEnd(&z);
        throw;
    }
    inflateEnd(&z);
    if (in_member) {
        throw InputError(source.string(), any_member || z.total_in > 0 ? "gzip data end early (truncated file)"
                                                                       : "empty file, not gzip data");
    }
    if (!fd.close()) throw ProductError(target.string(), "cannot write: " + errno_text());
    out.commit();
}

}  // namespace radar::batch
