/*
 * Turns raw bytes into text that can stand in markup or in a link. html_text goes byte by byte
 * through ASCII and asks the UTF-8 decoder how many bytes of anything higher may pass unchanged.
 * url_path needs no decoding, since it encodes each byte outside a small set on its own. Neither
 * refuses input: an unsuitable byte is written in another form.
 */
#include "season/html.h"

#include <cstdio>

namespace radar::season {

namespace {

// The unsigned type keeps the code to two digits; a negative char would be widened and print
// eight.
void hex_byte(std::string& out, unsigned char byte) {
    char code[8];
    std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned>(byte));
    out += code;
}

// The length of the well-formed UTF-8 sequence at `s[i]` that is a
// printable character, or 0 (a stray byte, an overlong or surrogate form,
// a C1 control).
std::size_t printable_sequence(std::string_view s, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = at(i);
    std::size_t n = 0;
    char32_t cp = 0;
    // The ranges leave out 0xc0 and 0xc1, which could only start overlong forms, and bytes above
    // 0xf4, which would pass 0x10ffff. Two-byte forms therefore need no overlong test later.
    if (b >= 0xc2 && b <= 0xdf) {
        n = 2;
        cp = b & 0x1f;
    } else if (b >= 0xe0 && b <= 0xef) {
        n = 3;
        cp = b & 0x0f;
    } else if (b >= 0xf0 && b <= 0xf4) {
        n = 4;
        cp = b & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((at(i + k) & 0xc0) != 0x80) return 0;
        // Each continuation byte adds six bits: for c3 a9, 0xc3 leaves 3, and 3 shifted by six
        // with 0x29 gives 0xe9.
        cp = (cp << 6) | (at(i + k) & 0x3f);
    }
    const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
    if (overlong || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff) || cp < 0xa0) return 0;
    return n;
}

}  // namespace

std::string html_text(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            const std::size_t n = printable_sequence(text, i);
            if (n == 0) {
                // Only one byte is consumed, so decoding resumes at the very next one and a good
                // character after a stray byte survives. The C1 control c2 85 comes out as
                // \xc2\x85.
                hex_byte(out, byte);
                ++i;
            } else {
                out.append(text.substr(i, n));
                i += n;
            }
            continue;
        }
        switch (byte) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default:
                if (byte < 0x20 || byte == 0x7f) {
                    hex_byte(out, byte);
                } else {
                    out += static_cast<char>(byte);
                }
        }
        ++i;
    }
    return out;
}

std::string url_path(std::string_view relative) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    // For "/a//b c/" the leading, doubled and final slashes are dropped and the blank is encoded,
    // giving "a/b%20c".
    for (std::size_t i = 0; i < relative.size(); ++i) {
        const char c = relative[i];
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                                (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (c == '/') {
            // No empty segment: a leading "/" or "//" would leave the page's directory.
            if (!out.empty() && out.back() != '/' && i + 1 < relative.size()) out += '/';
        } else if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0f];
        }
    }
    return out;
}

}  // namespace radar::season
