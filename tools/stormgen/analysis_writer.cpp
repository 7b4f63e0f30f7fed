/*
 * Packs rows of plane groups into little-endian bytes and writes them to disk as records with a
 * byte count at both ends. An encoder builds the body, append_record frames it, and RecordWriter
 * passes the framed bytes to stdio. Call close() when finished: it reports a failed final flush,
 * while destroying an open writer discards that result.
 */
#include "stormgen/analysis_writer.h"

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "analysis/bytes.h"
#include "files/errors.h"

namespace radar {

namespace {

// Little-endian stores into a body sized beforehand (a plane record is
// written for every row, so the encoders avoid growing strings byte by byte).
template <typename T>
char* store(char* p, T v) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &v, sizeof v);
    } else {
        using U = std::conditional_t<sizeof(T) == 2, std::uint16_t, std::uint32_t>;
        // Shifting needs an integer, so a float's bits are viewed as one; 0x1234 is stored as 34
        // 12.
        const auto u = std::bit_cast<U>(v);
        for (std::size_t n = 0; n < sizeof v; ++n) p[n] = static_cast<char>((u >> (8 * n)) & 0xffu);
    }
    return p + sizeof v;
}
char* store_i16(char* p, std::int16_t v) { return store(p, v); }
char* store_f32(char* p, float v) { return store(p, v); }

}  // namespace

std::string encode_wind_row(std::span<const WindGroup> row) {
    std::string body(row.size() * kWindColumnBytes, '\0');
    char* p = body.data();
    for (const auto& g : row) {
        p = store_i16(p, g.direction);
        p = store_i16(p, g.speed);
        p = store_i16(p, g.vertical);
        p = store_i16(p, g.reflectivity);
        p = store_i16(p, g.spare);
    }
    return body;
}

std::string encode_ruv_row(std::span<const RuvGroup> row) {
    std::string body(row.size() * kRuvColumnBytes, '\0');
    char* p = body.data();
    for (const auto& g : row) {
        p = store_f32(p, g.u);
        p = store_f32(p, g.v);
        p = store_f32(p, g.w);
        // Two bytes follow three floats, so spare starts at offset 14 with no alignment gap;
        // copying the struct whole would not give this layout.
        p = store_i16(p, g.reflectivity);
        p = store_f32(p, g.spare);
    }
    return body;
}

void append_record(std::string& out, std::string_view body, std::size_t padding) {
    // The count covers the padding but not the counts themselves: a 100-byte body with 4 padding
    // bytes stores 104 twice.
    const auto length = static_cast<std::uint32_t>(body.size() + padding);
    append_u32(out, length);
    out += body;
    out.append(padding, '\0');
    append_u32(out, length);
}

RecordWriter::RecordWriter(const std::filesystem::path& path, std::string name)
    : name_(name.empty() ? path.string() : std::move(name)) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) throw ProductError(name_, std::string("cannot create: ") + std::strerror(errno));
    file_.reset(f);
}

void RecordWriter::write(std::string_view body, std::size_t padding) {
    record_.clear();
    append_record(record_, body, padding);
    if (std::fwrite(record_.data(), 1, record_.size(), file_.get()) != record_.size()) {
        throw ProductError(name_, std::string("write failed: ") + std::strerror(errno));
    }
}

void RecordWriter::close() {
    if (!file_) return;
    // Ownership is released first so that Closer cannot close the same file again, even when the
    // throw below happens.
    const bool ok = std::fclose(file_.release()) == 0;
    if (!ok) throw ProductError(name_, std::string("write failed: ") + std::strerror(errno));
}

}  // namespace radar
