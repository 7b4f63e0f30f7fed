#pragma once
// A reader of free-format (list-directed) values over a text stream, line by
// line, as the settings file and the flight-track files are written:
//  - values are separated by blanks, tabs or commas, with at most one comma
//    between two values: two commas with only blanks between them, or a
//    comma before the first value of a line, stand for an empty (null)
//    value, which is refused; a comma at the end of a line is a separator;
//  - a read that needs more values than its first line holds goes on with
//    the following lines (blank lines hold none);
//  - whatever follows the last value a read needs on its line is ignored:
//    the next read starts on a new line;
//  - an integer must be written as an integer (no point, no exponent); a real
//    may carry a point, an exponent (E or D) or neither.
// Repeat counts, quoted values and the slash are not accepted.  Lines are
// read as text/lines.h reads them (a carriage return before the line feed
// belongs to the line end; a line of more than a megabyte is refused).
#include <cstdint>
#include <istream>
#include <optional>
#include <span>
#include <string>

namespace radar {

enum class ReadStatus { ok, end_of_file, bad_value, null_value, line_too_long };

class ListDirectedReader {
public:
    explicit ListDirectedReader(std::istream& in) : in_(in) {}

    ReadStatus read(std::span<std::int32_t> values);
    ReadStatus read(std::span<float> values);

    // The next whole line (for the fixed-column entries among the values).
    std::optional<std::string> next_line();

    // Number of lines consumed so far (for error messages).
    long line_number() const { return line_number_; }
    // The token that failed the last read, when it was a bad value.
    const std::string& bad_token() const { return bad_token_; }

private:
    template <typename T>
    ReadStatus read_values(std::span<T> values);
    // The next value's text; nothing at the end, or with `status_` set to a
    // null value or a line too long.
    std::optional<std::string> next_token();
    // Reads the next line into line_; false at the end or when too long.
    bool fetch_line(std::string& line);

    std::istream& in_;
    std::string line_;
    std::size_t pos_ = 0;
    bool have_line_ = false;
    bool value_on_line_ = false;  // a value of this line has been taken
    bool comma_pending_ = false;  // a comma has followed it
    ReadStatus status_ = ReadStatus::ok;
    long line_number_ = 0;
    std::string bad_token_;
};

// Single-token conversions with the rules above.
std::optional<std::int32_t> parse_list_int(std::string_view token);
std::optional<float> parse_list_real(std::string_view token);

}  // namespace radar
