#include "nc/declared_length.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace radar {

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

std::uint64_t add(std::uint64_t a, std::uint64_t b) { return a > kMax - b ? kMax : a + b; }
std::uint64_t mul(std::uint64_t a, std::uint64_t b) { return a != 0 && b > kMax / a ? kMax : a * b; }
std::uint64_t padded4(std::uint64_t n) { return n > kMax - 3 ? kMax : (n + 3) / 4 * 4; }

// Thrown inside the reader only: the header goes on beyond the bytes given.
struct NeedMore {
    std::uint64_t bytes;
};
struct Broken {
    std::string problem;
};

// The classic header's big-endian fields; CDF-5 widens counts and lengths
// to 8 bytes, CDF-2 and CDF-5 the offsets.  Read through a window of the
// source, so that a long header costs few reads and skipped values none.
class ClassicHeader {
public:
    ClassicHeader(const ByteSource& source, int version) : source_(source), version_(version) {}

    DeclaredLength read() {
        at_ = 4;
        const std::uint64_t numrecs = number(wide());
        const bool streaming = numrecs == (version_ == 5 ? kMax : 0xffffffffu);
        read_dims();
        read_atts("the file");
        read_vars();
        DeclaredLength d;
        d.classic = true;
        if (streaming && has_record_vars_) {
            // The record count follows from the file's length: nothing to check.
            d.kind = DeclaredLength::Kind::unknown;
            return d;
        }
        d.kind = DeclaredLength::Kind::known;
        d.bytes = end(streaming ? 0 : numrecs);
        return d;
    }

private:
    struct Var {
        std::uint64_t begin;
        std::uint64_t bytes;  // all of a fixed variable, one record of a record variable
        bool record;
    };

    static constexpr std::size_t kWindow = 64 * 1024;

    // The `n` bytes at the read position, which moves past them.
    const unsigned char* take(std::size_t n) {
        if (add(at_, n) > source_.size()) throw NeedMore{add(at_, n)};
        if (at_ < window_at_ || at_ + n > window_at_ + window_.size()) {
            window_.resize(std::max<std::size_t>(kWindow, n));
            window_.resize(source_.read_at(at_, window_.data(), window_.size()));
            window_at_ = at_;
            if (window_.size() < n) throw NeedMore{add(at_, n)};
        }
        const unsigned char* p = window_.data() + (at_ - window_at_);
        at_ += n;
        return p;
    }
    bool wide() const { return version_ == 5; }

    std::uint64_t number(bool eight) {
        const std::size_t n = eight ? 8 : 4;
        const unsigned char* p = take(n);
        std::uint64_t v = 0;
        for (std::size_t k = 0; k < n; ++k) v = v << 8 | p[k];
        return v;
    }
    std::uint32_t tag() { return static_cast<std::uint32_t>(number(false)); }
    void skip(std::uint64_t n) {
        at_ = add(at_, n);
        if (at_ > source_.size()) throw NeedMore{at_};
    }
    std::string name(const char* of) {
        const std::uint64_t n = number(wide());
        if (n > 256) throw Broken{std::string("a name of ") + of + " is " + std::to_string(n) + " bytes long"};
        const auto* p = reinterpret_cast<const char*>(take(static_cast<std::size_t>(padded4(n))));
        return std::string(p, static_cast<std::size_t>(n));
    }
    std::uint64_t type_bytes(std::uint32_t type, const std::string& of) const {
        switch (type) {
            case 1: case 2: return 1;  // byte, char
            case 3: return 2;          // short
            case 4: case 5: return 4;  // int, float
            case 6: return 8;          // double
            default: break;
        }
        if (version_ == 5) {
            switch (type) {
                case 7: return 1;            // ubyte
                case 8: return 2;            // ushort
                case 9: return 4;            // uint
                case 10: case 11: return 8;  // int64, uint64
                default: break;
            }
        }
        throw Broken{of + " has the unknown type " + std::to_string(type)};
    }
    // A list's tag and count: ABSENT (both zero) or `expected` and a count.
    std::uint64_t list(std::uint32_t expected, const char* what) {
        const std::uint32_t t = tag();
        const std::uint64_t n = number(wide());
        if (t == 0 && n == 0) return 0;
        if (t != expected) throw Broken{std::string("the ") + what + " list has the tag " + std::to_string(t)};
        return n;
    }

    void read_dims() {
        const std::uint64_t n = list(0x0a, "dimension");
        for (std::uint64_t d = 0; d < n; ++d) {
            name("a dimension");
            dims_.push_back(number(wide()));
        }
    }

    void read_atts(const std::string& of) {
        const std::uint64_t n = list(0x0c, "attribute");
        for (std::uint64_t a = 0; a < n; ++a) {
            const std::string att = name("an attribute");
            const std::uint64_t bytes = type_bytes(tag(), "attribute " + att + " of " + of);
            const std::uint64_t count = number(wide());
            skip(padded4(mul(count, bytes)));
        }
    }

    void read_vars() {
        const std::uint64_t n = list(0x0b, "variable");
        for (std::uint64_t v = 0; v < n; ++v) {
            const std::string var = name("a variable");
            const std::uint64_t ndims = number(wide());
            std::uint64_t values = 1;
            bool record = false;
            for (std::uint64_t d = 0; d < ndims; ++d) {
                const std::uint64_t id = number(wide());
                if (id >= dims_.size()) {
                    throw Broken{"variable " + var + " has the dimension #" + std::to_string(id) + " of " +
                                 std::to_string(dims_.size())};
                }
                if (d == 0 && dims_[id] == 0) {
                    record = true;
                } else {
                    values = mul(values, dims_[id]);
                }
            }
            read_atts("variable " + var);
            const std::uint64_t bytes = type_bytes(tag(), "variable " + var);
            number(wide());  // vsize: follows from the shape (and cannot hold a large one)
            const std::uint64_t begin = number(version_ != 1);
            vars_.push_back({begin, mul(values, bytes), record});
            has_record_vars_ = has_record_vars_ || record;
        }
    }

    // The least length that holds every variable's values.
    std::uint64_t end(std::uint64_t numrecs) const {
        std::uint64_t recsize = 0;
        int record_vars = 0;
        for (const Var& v : vars_) {
            if (!v.record) continue;
            recsize = add(recsize, padded4(v.bytes));
            ++record_vars;
        }
        // One record variable alone is packed: its records are not padded.
        if (record_vars == 1) {
            for (const Var& v : vars_) {
                if (v.record) recsize = v.bytes;
            }
        }
        std::uint64_t last = 0;
        for (const Var& v : vars_) {
            std::uint64_t e = 0;
            if (!v.record) {
                e = v.bytes == 0 ? 0 : add(v.begin, v.bytes);
            } else if (numrecs > 0 && v.bytes > 0) {
                e = add(add(v.begin, mul(numrecs - 1, recsize)), v.bytes);
            }
            if (e > last) last = e;
        }
        return last;
    }

    const ByteSource& source_;
    int version_;
    std::uint64_t at_ = 0;
    std::vector<unsigned char> window_;
    std::uint64_t window_at_ = 0;
    std::vector<std::uint64_t> dims_;
    std::vector<Var> vars_;
    bool has_record_vars_ = false;
};

// An HDF5 superblock at the start of the file: its end-of-file address
// (relative to the base address, both as long as the superblock's offsets).
DeclaredLength hdf5_length(const unsigned char* head, std::size_t held) {
    DeclaredLength d;
    const int version = head[8];
    const std::size_t offsets = version <= 1 ? head[13] : head[9];
    std::size_t base_at = 0;
    switch (version) {
        case 0: base_at = 24; break;
        case 1: base_at = 28; break;
        case 2: case 3: base_at = 12; break;
        default: return d;  // a superblock this reader does not know: the library checks it
    }
    if (offsets != 2 && offsets != 4 && offsets != 8) return d;
    // Versions 0 and 1 put the free-space address between the two, versions
    // 2 and 3 the superblock extension's.
    const std::size_t eof_at = base_at + 2 * offsets;
    if (held < eof_at + offsets) {
        d.kind = DeclaredLength::Kind::short_header;
        d.bytes = eof_at + offsets;
        return d;
    }
    const auto address = [&](std::size_t at) {
        std::uint64_t v = 0;
        for (std::size_t n = offsets; n-- > 0;) v = v << 8 | head[at + n];  // little-endian
        return v;
    };
    const std::uint64_t undefined = offsets == 8 ? kMax : (std::uint64_t{1} << (8 * offsets)) - 1;
    const std::uint64_t base = address(base_at);
    const std::uint64_t eof = address(eof_at);
    if (base == undefined || eof == undefined) return d;
    d.kind = DeclaredLength::Kind::known;
    d.bytes = add(base, eof);
    return d;
}

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::span<const unsigned char> bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    std::size_t read_at(std::uint64_t offset, unsigned char* into, std::size_t n) const override {
        if (offset >= bytes_.size()) return 0;
        const std::size_t got = std::min<std::uint64_t>(n, bytes_.size() - offset);
        std::memcpy(into, bytes_.data() + offset, got);
        return got;
    }

private:
    std::span<const unsigned char> bytes_;
};

}  // namespace

DeclaredLength declared_length(const ByteSource& source) {
    static constexpr unsigned char kHdf5[8] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n'};
    unsigned char head[64] = {};
    const std::size_t held = source.read_at(0, head, sizeof head);
    DeclaredLength d;
    if (held >= 4 && head[0] == 'C' && head[1] == 'D' && head[2] == 'F' &&
        (head[3] == 1 || head[3] == 2 || head[3] == 5)) {
        d.classic = true;
        try {
            return ClassicHeader(source, head[3]).read();
        } catch (const NeedMore& more) {
            d.kind = DeclaredLength::Kind::short_header;
            d.bytes = more.bytes;
        } catch (const Broken& broken) {
            d.kind = DeclaredLength::Kind::broken;
            d.problem = broken.problem;
        }
        return d;
    }
    if (held >= 14 && std::memcmp(head, kHdf5, 8) == 0) return hdf5_length(head, held);
    // Too short to tell: a file of a few bytes is no netCDF file, the start of
    // an expanding one may become one.
    d.kind = held < 14 ? DeclaredLength::Kind::short_header : DeclaredLength::Kind::not_netcdf;
    d.bytes = 14;
    return d;
}

DeclaredLength declared_length(std::span<const unsigned char> head) { return declared_length(MemorySource(head)); }

}  // namespace radar
