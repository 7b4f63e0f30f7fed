/*
 * Reads bounded lines straight from the stream buffer and makes control bytes visible for
 * messages.
 */
#include "text/lines.h"

#include <cstdio>

namespace radar {

LineStatus read_line(std::istream& in, std::string& line) {
    line.clear();
    std::streambuf* buf = in.rdbuf();
    if (buf == nullptr || !in.good()) return LineStatus::end;
    bool any = false;
    for (;;) {
        const int c = buf->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            // sbumpc() does not touch the stream's state, so the end is recorded here for later
            // calls.
            in.setstate(std::ios::eofbit);
            if (!any) return LineStatus::end;
            break;
        }
        any = true;
        if (c == '\n') break;
        // Tested after the line feed, so a line of exactly kMaxLineBytes still passes. On too_long
        // the stream is left inside the line.
        if (line.size() >= kMaxLineBytes) return LineStatus::too_long;
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return LineStatus::ok;
}

std::string visible(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Unsigned, so that bytes from 0x80 up do not compare as negative and get escaped.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned>(byte));
            out += code;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace radar
