#pragma once
// The header record of an analysis file: 7 texts, 10 integers, 24 reals, in
// the order of the record (256 bytes).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "grid/coordinates.h"

namespace radar {

inline constexpr std::array<int, 7> kHeaderTextWidths{4, 8, 12, 4, 32, 32, 28};
inline constexpr int kHeaderBytes = 256;

struct Header {
    std::array<std::string, 7> text;  // each exactly its width, blanks included
    std::array<std::int32_t, 10> ints{};
    std::array<float, 24> reals{};

    // text 1..7, integer 1..10, real 1..24 as the fields are counted.
    const std::string& text_n(int n) const { return text[static_cast<std::size_t>(n - 1)]; }
    std::int32_t int_n(int n) const { return ints[static_cast<std::size_t>(n - 1)]; }
    float real_n(int n) const { return reals[static_cast<std::size_t>(n - 1)]; }

    const std::string& keyword() const { return text[0]; }
    const std::string& fltname() const { return text[1]; }
    std::int32_t imax() const { return ints[0]; }
    std::int32_t jmax() const { return ints[1]; }
    std::int32_t kmax() const { return ints[2]; }
    std::int32_t& kount() { return ints[3]; }
    float stime() const { return reals[0]; }
    float etime() const { return reals[1]; }
    float origin_latitude() const { return reals[2]; }
    float origin_longitude() const { return reals[3]; }
    float dx() const { return reals[4]; }
    float dy() const { return reals[5]; }
    float dz() const { return reals[6]; }
    float x0() const { return reals[7]; }
    float y0() const { return reals[8]; }
    float z0() const { return reals[9]; }
    float etime1() const { return reals[20]; }

    // Where the grid lies, from integers 1-3 and reals 3-10.
    GridGeometry geometry() const {
        return {imax(), jmax(), kmax(), dx(), dy(), dz(), x0(), y0(), z0(), origin_latitude(), origin_longitude()};
    }
};

// A header with blank texts and zero numbers (texts at their widths).
Header blank_header();

// Decodes a 256-byte header body / encodes one.
Header decode_header(std::string_view body);
std::string encode_header(const Header& h);

// The fields by name, for tools that set them from the command line: the
// texts and integers by their header names (KEYWORD, FLTNAME, ..., IMAX,
// KOUNT, ...), the reals by their attribute names (START_TIME, ...,
// EAST_WEST_RESOLUTION_KM, ...; STIME and ETIME also work).
enum class FieldKind { text, integer, real };
struct FieldRef {
    FieldKind kind;
    int number;  // text n, integer n or real n
};
std::optional<FieldRef> find_header_field(std::string_view name);

// Sets a field from its textual value; false when the value does not convert.
// Texts are cut or padded to their width.
bool set_header_field(Header& h, FieldRef field, std::string_view value);

// All field names, in record order (for help texts).
std::string header_field_names();

}  // namespace radar
