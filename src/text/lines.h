#pragma once
// Lines of the system's text files, however they were written: a line ends
// at a line feed, and a carriage return just before it belongs to the line
// end (a file written on Windows reads like one written on Unix).  The last
// line may lack its line end.  No real file has a line of a megabyte; a
// longer one (a list linked to /dev/zero, say) is refused instead of being
// read without bound.
#include <cstddef>
#include <istream>
#include <string>

namespace radar {

inline constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

enum class LineStatus { ok, end, too_long };

// Reads the next line of `in` into `line`, without its line end.  `end` at
// the end of the text; `too_long` when the line holds more than
// kMaxLineBytes characters (`line` then holds its first kMaxLineBytes).
LineStatus read_line(std::istream& in, std::string& line);

// `text` with every control byte shown as \xHH, for messages.
std::string visible(std::string_view text);

}  // namespace radar
