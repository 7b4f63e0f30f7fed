/*
 * Reads blank- or comma-separated values from a text stream, in the manner of Fortran
 * list-directed input. read() fills a span by taking tokens from next_token(), which gets its
 * lines through fetch_line(), and converting each with parse_list_int() or parse_list_real(). The
 * current line, the position in it and the status are shared between these methods. Each read
 * starts on a fresh line and gives up what is left of its last one.
 */
#include "text/list_directed.h"

#include "text/lines.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace radar {

namespace {

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::optional<std::int32_t> parse_list_int(std::string_view token) {
    std::size_t pos = 0;
    bool negative = false;
    if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
        negative = token[0] == '-';
        pos = 1;
    }
    if (pos == token.size()) return std::nullopt;
    std::int64_t value = 0;
    for (; pos < token.size(); ++pos) {
        if (!is_digit(token[pos])) return std::nullopt;
        value = value * 10 + (token[pos] - '0');
        // Lets 2147483648 through so that its negative can be formed; the range check after the
        // sign refuses the positive one.
        if (value > std::int64_t{1} << 31) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

// Checks the token by hand while building `number`, a spelling from_chars accepts: no leading
// plus, and a Fortran 'd' exponent turned into 'e'. "+1.5D3" becomes "1.5e3" and gives 1500.
std::optional<float> parse_list_real(std::string_view token) {
    std::size_t pos = 0;
    bool negative = false;
    if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
        negative = token[0] == '-';
        pos = 1;
    }
    const std::string rest = lower(token.substr(pos));
    if (rest == "inf" || rest == "infinity") {
        return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    if (rest == "nan") return std::numeric_limits<float>::quiet_NaN();

    // digits [. digits] | . digits, then an optional exponent.
    std::string number = negative ? "-" : "";
    std::size_t i = 0;
    std::size_t mantissa_digits = 0;
    while (i < rest.size() && is_digit(rest[i])) number += rest[i++], ++mantissa_digits;
    if (i < rest.size() && rest[i] == '.') {
        number += rest[i++];
        while (i < rest.size() && is_digit(rest[i])) number += rest[i++], ++mantissa_digits;
    }
    // Digits on either side of the point will do, so "5." and ".5" pass, but "." and "e5" do not.
    if (mantissa_digits == 0) return std::nullopt;
    if (i < rest.size()) {
        if (rest[i] != 'e' && rest[i] != 'd') return std::nullopt;
        number += 'e';
        ++i;
        if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) number += rest[i++];
        std::size_t exponent_digits = 0;
        while (i < rest.size() && is_digit(rest[i])) number += rest[i++], ++exponent_digits;
        if (exponent_digits == 0 || i != rest.size()) return std::nullopt;
    }
    float value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars reports overflow and underflow alike, so the size is looked up again as a double:
    // "1e60" is above 1, "1e-60" is not.
    if (result.ec == std::errc::result_out_of_range) {
        // Overflow gives an infinity, underflow a zero of the right sign.
        const bool big = std::fabs(std::strtod(number.c_str(), nullptr)) > 1.0;
        if (big) return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
        return negative ? -0.0f : 0.0f;
    }
    if (result.ec != std::errc() || result.ptr != number.data() + number.size()) return std::nullopt;
    return value;
}

// A line that is too long still counts in line_number_. At the end of the text status_ is left as
// it was, which is how read_values() tells the end from an error.
bool ListDirectedReader::fetch_line(std::string& line) {
    switch (read_line(in_, line)) {
        case LineStatus::ok: ++line_number_; return true;
        case LineStatus::too_long:
            ++line_number_;
            status_ = ReadStatus::line_too_long;
            return false;
        case LineStatus::end: break;
    }
    return false;
}

// Drops whatever remained of the current line and returns the next one whole. When nothing comes
// back, status_ separates a line that is too long from the end of the text.
std::optional<std::string> ListDirectedReader::next_line() {
    std::string line;
    have_line_ = false;
    status_ = ReadStatus::ok;
    if (!fetch_line(line)) return std::nullopt;
    return line;
}

// Returns the next token, going on to further lines as needed, so values may be spread over
// several lines and blank lines are skipped.
std::optional<std::string> ListDirectedReader::next_token() {
    for (;;) {
        if (!have_line_) {
            if (!fetch_line(line_)) return std::nullopt;
            pos_ = 0;
            have_line_ = true;
            value_on_line_ = false;
            comma_pending_ = false;
        }
        while (pos_ < line_.size() && is_separator(line_[pos_])) {
            if (line_[pos_] == ',') {
                // A comma with no value before it on its line, or a second one in a row, stands
                // for a null value, which is refused: ",1" stops at once, "1,,2" after the 1. A
                // comma ending a line is harmless, because the flags are reset with the next line.
                if (!value_on_line_ || comma_pending_) {
                    status_ = ReadStatus::null_value;
                    return std::nullopt;
                }
                comma_pending_ = true;
            }
            ++pos_;
        }
        if (pos_ < line_.size()) {
            const std::size_t start = pos_;
            while (pos_ < line_.size() && !is_separator(line_[pos_])) ++pos_;
            value_on_line_ = true;
            comma_pending_ = false;
            return line_.substr(start, pos_ - start);
        }
        have_line_ = false;
    }
}

// Fills `values` in order and stops at the first failure; the elements before it have already been
// overwritten by then. An empty span succeeds without reading a line.
template <typename T>
ReadStatus ListDirectedReader::read_values(std::span<T> values) {
    // Every read starts on a new line.
    have_line_ = false;
    bad_token_.clear();
    status_ = ReadStatus::ok;
    for (T& value : values) {
        const auto token = next_token();
        if (!token) {
            have_line_ = false;
            // No token while status_ is still ok can only mean that the text ended.
            return status_ == ReadStatus::ok ? ReadStatus::end_of_file : status_;
        }
        std::optional<T> parsed;
        if constexpr (std::is_same_v<T, float>) {
            parsed = parse_list_real(*token);
        } else {
            parsed = parse_list_int(*token);
        }
        if (!parsed) {
            bad_token_ = *token;
            have_line_ = false;
            return ReadStatus::bad_value;
        }
        value = *parsed;
    }
    // Extra values on the last line are ignored: reading two from "1 2 3" drops the 3, and the
    // next read begins on the line below.
    have_line_ = false;
    return ReadStatus::ok;
}

ReadStatus ListDirectedReader::read(std::span<std::int32_t> values) { return read_values(values); }
ReadStatus ListDirectedReader::read(std::span<float> values) { return read_values(values); }

}  // namespace radar
