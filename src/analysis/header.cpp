/*
 * Converts the header record between its 256-byte body and a Header, and lets a caller set a
 * header field by name. Decoding and encoding walk the same layout in the same order, texts,
 * integers, then reals, so a change to one must be matched in the other. Setting by name takes two
 * steps: a table lookup gives a kind and a number, and these then pick the array and element to
 * write.
 */
#include "analysis/header.h"

#include <charconv>
#include <cstring>

#include "analysis/bytes.h"
#include "text/fields.h"
#include "text/list_directed.h"

namespace radar {

namespace {

struct NamedField {
    const char* name;
    FieldKind kind;
    int number;
};

// Numbers count from 1 within each kind, so each must stay within its array in Header. Several
// names may share one field: DX and EAST_WEST_RESOLUTION_KM are both real 5, which is reals[4].
constexpr NamedField kFields[] = {
    {"KEYWORD", FieldKind::text, 1},
    {"FLTNAME", FieldKind::text, 2},
    {"STMNAME", FieldKind::text, 3},
    {"RADAR", FieldKind::text, 4},
    {"EXPERIMENT", FieldKind::text, 5},
    {"CREATIME", FieldKind::text, 6},
    {"EXTRA1", FieldKind::text, 7},
    {"IMAX", FieldKind::integer, 1},
    {"JMAX", FieldKind::integer, 2},
    {"KMAX", FieldKind::integer, 3},
    {"KOUNT", FieldKind::integer, 4},
    {"NMOSM", FieldKind::integer, 5},
    {"IUNFLD", FieldKind::integer, 6},
    {"IATTEN", FieldKind::integer, 7},
    {"FLAG", FieldKind::integer, 8},
    {"EXTRA2", FieldKind::integer, 9},
    {"EXTRA3", FieldKind::integer, 10},
    {"START_TIME", FieldKind::real, 1},
    {"END_TIME", FieldKind::real, 2},
    {"ORIGIN_LATITUDE", FieldKind::real, 3},
    {"ORIGIN_LONGITUDE", FieldKind::real, 4},
    {"EAST_WEST_RESOLUTION_KM", FieldKind::real, 5},
    {"NORTH_SOUTH_RESOLUTION_KM", FieldKind::real, 6},
    {"VERTICAL_RESOLUTION_KM", FieldKind::real, 7},
    {"ORIGIN_EAST_WEST_DISTANCE_FROM_LOWER_LEFT_CORNER_KM", FieldKind::real, 8},
    {"ORIGIN_NORTH_SOUTH_DISTANCE_FROM_LOWER_LEFT_CORNER_KM", FieldKind::real, 9},
    {"HEIGHT_OF_LOWEST_HORIZONTAL_LEVEL_KM", FieldKind::real, 10},
    {"ROTATION_IN_DEGREES", FieldKind::real, 11},
    {"RA", FieldKind::real, 12},
    {"CO1", FieldKind::real, 13},
    {"CO2", FieldKind::real, 14},
    {"AZMCOR", FieldKind::real, 15},
    {"ELCOR", FieldKind::real, 16},
    {"THRESH", FieldKind::real, 17},
    {"POWERT", FieldKind::real, 18},
    {"BIEL", FieldKind::real, 19},
    {"AZBIEL", FieldKind::real, 20},
    {"ETIME1", FieldKind::real, 21},
    {"STIME2", FieldKind::real, 22},
    {"EXTRA6", FieldKind::real, 23},
    {"EXTRA7", FieldKind::real, 24},
    // Short names for the fields used most.
    {"STIME", FieldKind::real, 1},
    {"ETIME", FieldKind::real, 2},
    {"DX", FieldKind::real, 5},
    {"DY", FieldKind::real, 6},
    {"DZ", FieldKind::real, 7},
    {"X0", FieldKind::real, 8},
    {"Y0", FieldKind::real, 9},
    {"Z0", FieldKind::real, 10},
};

}  // namespace

Header blank_header() {
    Header h;
    // The numbers are already zero from Header's initialisers; only the texts, which start empty,
    // need filling to their widths.
    for (std::size_t n = 0; n < h.text.size(); ++n) h.text[n].assign(static_cast<std::size_t>(kHeaderTextWidths[n]), ' ');
    return h;
}

// The body must hold at least kHeaderBytes bytes, since the numbers are read through a raw pointer
// without a length check.
Header decode_header(std::string_view body) {
    Header h;
    std::size_t offset = 0;
    for (std::size_t n = 0; n < h.text.size(); ++n) {
        const auto width = static_cast<std::size_t>(kHeaderTextWidths[n]);
        h.text[n].assign(body.substr(offset, width));
        offset += width;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(body.data());
    // The text widths add up to 120, so the integers begin at byte 120 and the reals at 160,
    // ending at 256.
    for (auto& value : h.ints) {
        value = load_i32(bytes + offset);
        offset += 4;
    }
    for (auto& value : h.reals) {
        value = load_f32(bytes + offset);
        offset += 4;
    }
    return h;
}

std::string encode_header(const Header& h) {
    std::string body;
    body.reserve(kHeaderBytes);
    // Refitting each text to its width keeps the numbers at their offsets even if a caller has
    // stored a text of another length.
    for (std::size_t n = 0; n < h.text.size(); ++n) body += fixed_field(h.text[n], static_cast<std::size_t>(kHeaderTextWidths[n]));
    for (auto value : h.ints) append_i32(body, value);
    for (auto value : h.reals) append_f32(body, value);
    return body;
}

// The match is exact, case included; an unknown name gives nullopt.
std::optional<FieldRef> find_header_field(std::string_view name) {
    for (const auto& f : kFields) {
        if (name == f.name) return FieldRef{f.kind, f.number};
    }
    return std::nullopt;
}

bool set_header_field(Header& h, FieldRef field, std::string_view value) {
    const auto n = static_cast<std::size_t>(field.number - 1);
    switch (field.kind) {
        case FieldKind::text:
            h.text[n] = fixed_field(value, static_cast<std::size_t>(kHeaderTextWidths[n]));
            return true;
        case FieldKind::integer: {
            const auto parsed = parse_list_int(value);
            // Leaving before the assignment keeps the old value when the text does not convert.
            if (!parsed) return false;
            h.ints[n] = *parsed;
            return true;
        }
        case FieldKind::real: {
            const auto parsed = parse_list_real(value);
            if (!parsed) return false;
            h.reals[n] = *parsed;
            return true;
        }
    }
    // Reached only if the kind is none of the three enumerators.
    return false;
}

std::string header_field_names() {
    std::string out;
    for (const auto& f : kFields) {
        if (!out.empty()) out += ' ';
        out += f.name;
    }
    return out;
}

}  // namespace radar
