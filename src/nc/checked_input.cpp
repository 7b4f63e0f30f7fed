/*
 * Opens a netCDF file and compares its length with what its header declares before handing it on.
 * The first two bytes choose the path: gzip data is expanded into memory by Gunzip, which tightens
 * its own size bound once enough of the header is out, while a plain file is examined in place
 * through FileSource. Both paths end in check_length, which refuses data shorter than declared.
 */
#include "nc/checked_input.h"

#include <zlib.h>

#include <algorithm>
#include <new>
#include <optional>
#include <span>

#include "files/errors.h"

namespace radar {

namespace {

// A netCDF file may end a little beyond its last value (padding, a writer's
// own trailing bytes); no more than this is expanded past that end.
constexpr std::uint64_t kSlackBytes = 64 * 1024;
constexpr std::size_t kChunkBytes = 256 * 1024;

// Lets declared_length read a plain file by position, without loading it whole. It keeps a
// reference, so the InputFile must outlive it.
class FileSource : public ByteSource {
public:
    explicit FileSource(const InputFile& file) : file_(file) {}
    std::uint64_t size() const override { return file_.size(); }
    std::size_t read_at(std::uint64_t offset, unsigned char* into, std::size_t n) const override {
        return file_.read_at(offset, into, n);
    }

private:
    const InputFile& file_;
};

std::string bytes_text(std::uint64_t n) { return std::to_string(n) + " bytes"; }

// One expansion from start to finish. The reader and the name are held by reference and must
// outlive it, and run may be called once only, since it moves the output buffer out.
class Gunzip {
public:
    Gunzip(const ChunkReader& read, const std::string& name, std::uint64_t max_bytes)
        : read_(read), name_(name), max_(max_bytes), limit_(max_bytes), in_(kChunkBytes) {
        // 15 is zlib's largest window and the added 16 makes it accept a gzip wrapper only, not a
        // zlib one.
        if (inflateInit2(&z_, 15 + 16) != Z_OK) throw InputError(name_, "gunzip: cannot start zlib");
    }
    ~Gunzip() { inflateEnd(&z_); }
    Gunzip(const Gunzip&) = delete;
    Gunzip& operator=(const Gunzip&) = delete;

    std::vector<unsigned char> run() {
        bool member_done = false;
        bool trailing_zeros = false;
        for (;;) {
            if (z_.avail_in == 0 && !refill()) break;
            if (member_done) {
                // After a whole member: another member, or the zeros gzip
                // itself ignores, and nothing else.
                if (!trailing_zeros && z_.next_in[0] == 0x1f) {
                    // The reset touches only zlib's state; filled_ stays, so the next member's
                    // output follows the previous one's.
                    inflateReset(&z_);
                    member_done = false;
                } else {
                    for (; z_.avail_in > 0; ++z_.next_in, --z_.avail_in) {
                        if (*z_.next_in != 0) throw InputError(name_, "gunzip: data after the end of the gzip data");
                    }
                    trailing_zeros = true;
                    continue;
                }
            }
            make_room();
            z_.next_out = out_.data() + filled_;
            // avail_out is narrower than size_t on 64-bit systems, so one call is offered at most
            // 1 GiB.
            z_.avail_out = static_cast<uInt>(std::min<std::size_t>(out_.size() - filled_, 1u << 30));
            const int r = inflate(&z_, Z_NO_FLUSH);
            filled_ = static_cast<std::size_t>(z_.next_out - out_.data());
            if (r == Z_STREAM_END) {
                // Z_BUF_ERROR only means that no progress was possible; the next turn brings more
                // input or room, so it is not treated as damage.
                member_done = true;
            } else if (r != Z_OK && r != Z_BUF_ERROR) {
                throw InputError(name_, std::string("gunzip: broken gzip data (") + (z_.msg ? z_.msg : "zlib error") + ")");
            }
            // Small files may never reach next_look_, so the end of a member also triggers a look.
            if (!decided_ && (filled_ >= next_look_ || member_done)) look_at_header();
            if (filled_ > limit_) too_long();
        }
        // Input ran out inside a member; input with no bytes at all ends here too.
        if (!member_done) throw InputError(name_, "gunzip: the gzip data ends early (the file is truncated)");
        if (!decided_) {
            // Too short to tell before the end: a few bytes that are no netCDF file.
            const DeclaredLength d = declared_length(std::span<const unsigned char>(out_.data(), filled_));
            // A classic header cut short is let through, because check_length reports it as a
            // truncated file, which is the more exact message.
            if (d.kind == DeclaredLength::Kind::short_header && !d.classic) {
                throw InputError(name_, "gunzip: the gzip data does not hold a netCDF file");
            }
        }
        out_.resize(filled_);
        // Doubling can leave up to about half the buffer unused, and the caller keeps this image
        // in memory.
        out_.shrink_to_fit();
        return std::move(out_);
    }

private:
    bool refill() {
        const std::size_t got = read_(in_.data(), in_.size());
        z_.next_in = in_.data();
        z_.avail_in = static_cast<uInt>(got);
        return got > 0;
    }

    // Room to expand into: the buffer grows by doubling, never beyond one
    // byte past the limit (that byte tells that the data goes on).
    void make_room() {
        if (filled_ < out_.size()) return;
        const std::uint64_t most = limit_ + 1;
        // Starts at 1 MiB and doubles, unless the limit is lower: a limit of 100 gives a buffer of
        // 101, and filling it makes filled_ > limit_ true.
        const std::uint64_t want = std::min<std::uint64_t>(most, std::max<std::uint64_t>(2 * out_.size(), 1 << 20));
        try {
            out_.resize(static_cast<std::size_t>(want));
        } catch (const std::bad_alloc&) {
            throw InputError(name_, "gunzip: not enough memory to expand it to " + bytes_text(want));
        }
    }

    // Judges the bytes expanded so far. It either settles the limit, puts off the decision to a
    // later look, or throws.
    void look_at_header() {
        const DeclaredLength d = declared_length(std::span<const unsigned char>(out_.data(), filled_));
        switch (d.kind) {
            case DeclaredLength::Kind::known:
                // Refused from the header alone, before the declared amount is expanded.
                if (d.bytes > max_) {
                    throw InputError(name_, "gunzip: its netCDF header declares " + bytes_text(d.bytes) +
                                                ", more than the " + bytes_text(max_) +
                                                " a compressed file may expand to");
                }
                // A header declaring 1,000,000 bytes sets the limit to 1,065,536, or to max_ if
                // that is lower.
                limit_ = std::min(max_, d.bytes + kSlackBytes);
                declared_ = d.bytes;
                decided_ = true;
                break;
            // With no length to go by, limit_ stays at max_.
            case DeclaredLength::Kind::unknown: decided_ = true; break;
            case DeclaredLength::Kind::short_header:
                // Each look parses the header from its start, so waiting for at least twice the
                // data keeps the repeated work small: after a look at 1 MiB the next comes at 2
                // MiB or later.
                next_look_ = std::max<std::uint64_t>(d.bytes, 2 * filled_);
                break;
            case DeclaredLength::Kind::not_netcdf:
                throw InputError(name_, "gunzip: the gzip data does not hold a netCDF file");
            case DeclaredLength::Kind::broken:
                throw InputError(name_, "gunzip: broken netCDF header in the gzip data (" + d.problem + ")");
        }
        // The limit may just have dropped below what is already expanded.
        if (filled_ > limit_) too_long();
    }

    [[noreturn]] void too_long() const {
        // declared_ is set only when the header gave a length, and so selects which bound the
        // message names.
        if (declared_) {
            throw InputError(name_, "gunzip: the gzip data expands beyond the " + bytes_text(*declared_) +
                                        " its netCDF header declares");
        }
        throw InputError(name_, "gunzip: the gzip data expands beyond " + bytes_text(max_) +
                                    ", more than a compressed file may expand to");
    }

    const ChunkReader& read_;
    const std::string& name_;
    std::uint64_t max_;
    // Begins at max_ and can only be lowered, by look_at_header.
    std::uint64_t limit_;
    std::optional<std::uint64_t> declared_;
    bool decided_ = false;
    std::uint64_t next_look_ = 64 * 1024;
    z_stream z_{};
    std::vector<unsigned char> in_;
    std::vector<unsigned char> out_;
    std::size_t filled_ = 0;
};

// A file without a classic signature at its start: refused as what it is,
// unless it is an HDF5 file with a user block before its superblock (at
// 512 bytes or a power of two times that, where the library looks too).
void refuse_not_netcdf(const InputFile& file, const std::string& name) {
    static constexpr unsigned char kHdf5[8] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n'};
    // Tries 512, 1024, 2048 and so on while 8 bytes still fit. A match returns without a length,
    // so the kind stays not_netcdf and check_length lets the file pass to the library.
    for (std::uint64_t at = 512; at + 8 <= file.size(); at *= 2) {
        unsigned char bytes[8] = {};
        if (file.read_at(at, bytes, 8) == 8 && std::equal(bytes, bytes + 8, kHdf5)) return;
    }
    throw InputError(name, "open: not a netCDF file (neither the classic nor the netCDF-4 signature)");
}

}  // namespace

std::vector<unsigned char> gunzip_netcdf(const ChunkReader& read, const std::string& name, std::uint64_t max_bytes) {
    return Gunzip(read, name, max_bytes).run();
}

// Only a shortfall is an error: with 1000 bytes declared, a file of 990 is refused and one of 1010
// passes.
void check_length(const DeclaredLength& declared, std::uint64_t length, const std::string& name) {
    switch (declared.kind) {
        case DeclaredLength::Kind::known:
            if (declared.bytes > length) {
                throw InputError(name, "file is truncated: header says " + bytes_text(declared.bytes) + ", file has " +
                                           std::to_string(length));
            }
            break;
        case DeclaredLength::Kind::short_header:
            // Only a classic header is refused for running past the end; other short starts pass
            // this check.
            if (declared.classic) {
                throw InputError(name, "file is truncated: its netCDF header goes on beyond the file's " +
                                           bytes_text(length));
            }
            break;
        case DeclaredLength::Kind::broken:
            throw InputError(name, "open: broken netCDF header (" + declared.problem + ")");
        case DeclaredLength::Kind::unknown:
        case DeclaredLength::Kind::not_netcdf: break;
    }
}

CheckedInput open_checked_input(const std::filesystem::path& path, const std::string& name) {
    CheckedInput in{InputFile(path, name, "open"), false, {}, 0};
    unsigned char magic[2] = {};
    // The content decides, not the file name. A file of fewer than two bytes fails the read count
    // and is treated as plain.
    const bool gzip = in.file.read_at(0, magic, 2) == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
    if (gzip) {
        // Captured by reference, so each call of the reader continues where the last one stopped.
        std::uint64_t at = 0;
        const ChunkReader read = [&](unsigned char* into, std::size_t n) {
            const std::size_t got = in.file.read_at(at, into, n);
            at += got;
            return got;
        };
        in.gzipped = true;
        in.image = gunzip_netcdf(read, name);
        in.bytes = in.image.size();
        // Expansion enforced only the upper bound; this finds an image that is complete gzip data
        // but shorter than its header declares.
        check_length(declared_length(std::span<const unsigned char>(in.image)), in.bytes, name);
    } else {
        in.bytes = in.file.size();
        if (in.bytes == 0) throw InputError(name, "open: an empty file, not a netCDF file");
        const DeclaredLength declared = declared_length(FileSource(in.file));
        // Must come before check_length, which accepts not_netcdf.
        if (declared.kind == DeclaredLength::Kind::not_netcdf) refuse_not_netcdf(in.file, name);
        check_length(declared, in.bytes, name);
    }
    return in;
}

}  // namespace radar
