#pragma once
// The bytes of an analysis file: how a record is framed, how long a grid
// column is in a plane record of each encoding, and the little-endian
// numbers inside record bodies, whatever the host order.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace radar {

// A record is its body between two copies of its length, each a 4-byte
// little-endian count of the body's bytes.
inline constexpr std::size_t kCountBytes = 4;
inline constexpr std::size_t kFrameBytes = 2 * kCountBytes;

// One grid column of a plane record: in the WIND encoding five 16-bit
// integers (direction, speed, vertical wind, reflectivity, a spare), in the
// RUV encoding three 4-byte reals (u, v, w), a 16-bit reflectivity and a
// spare real.
inline constexpr std::size_t kWindColumnBytes = 10;
inline constexpr std::size_t kRuvColumnBytes = 18;

inline std::uint32_t load_u32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline std::int32_t load_i32(const unsigned char* p) { return static_cast<std::int32_t>(load_u32(p)); }
inline std::int16_t load_i16(const unsigned char* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
}
inline float load_f32(const unsigned char* p) { return std::bit_cast<float>(load_u32(p)); }

inline void append_u32(std::string& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((v >> shift) & 0xffu);
}
inline void append_i32(std::string& out, std::int32_t v) { append_u32(out, static_cast<std::uint32_t>(v)); }
inline void append_i16(std::string& out, std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    out += static_cast<char>(u & 0xffu);
    out += static_cast<char>(u >> 8);
}
inline void append_f32(std::string& out, float v) { append_u32(out, std::bit_cast<std::uint32_t>(v)); }

}  // namespace radar
