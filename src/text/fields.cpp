/*
 * Cuts fixed-column text into padded fields and reads integers from them; columns() relies on
 * fixed_field() to pad a line that ends inside the field.
 */
#include "text/fields.h"

#include <limits>

namespace radar {

std::string fixed_field(std::string_view line, std::size_t width) {
    std::string field(line.substr(0, width));
    field.resize(width, ' ');
    return field;
}

std::string columns(std::string_view line, std::size_t first, std::size_t last) {
    // Columns 3 to 5 give a width of 3. `first` must be at least 1, since first - 1 is the offset
    // into the line.
    const std::size_t width = last + 1 - first;
    if (line.size() < first) return std::string(width, ' ');
    return fixed_field(line.substr(first - 1), width);
}

std::string_view trim_trailing_blanks(std::string_view text) {
    const auto end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::optional<int> read_int_field(std::string_view field) {
    std::string packed;
    // Blanks inside the number go too: "1 2" reads as 12.
    for (char c : field) {
        if (c != ' ') packed.push_back(c);
    }
    if (packed.empty()) return 0;
    std::size_t pos = 0;
    bool negative = false;
    if (packed[0] == '+' || packed[0] == '-') {
        negative = packed[0] == '-';
        pos = 1;
    }
    if (pos == packed.size()) return std::nullopt;
    long long value = 0;
    for (; pos < packed.size(); ++pos) {
        const char c = packed[pos];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // The bound is one above the largest int so that -2147483648 survives until the sign is
        // applied; +2147483648 is refused after the loop. Checking at each digit also keeps
        // `value` from overflowing.
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace radar
