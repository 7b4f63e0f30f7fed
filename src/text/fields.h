#pragma once
// Fixed-column text: fields cut or padded to a width, columns counted from 1,
// and the 2-column integer fields of the system's text files.
#include <optional>
#include <string>
#include <string_view>

namespace radar {

// `line` cut to its first `width` characters or padded with blanks to `width`.
std::string fixed_field(std::string_view line, std::size_t width);

// Columns `first`..`last` (counted from 1, inclusive) of `line`; a shorter
// line counts as padded with blanks.
std::string columns(std::string_view line, std::size_t first, std::size_t last);

// `text` without its trailing blanks.
std::string_view trim_trailing_blanks(std::string_view text);

// A fixed-width integer field with blanks ignored: " 5", "5 " and "05" read
// as 5, an all-blank field as 0; an optional leading sign, then digits.
// Anything else (a letter, a point, a sign without digits) gives nothing.
std::optional<int> read_int_field(std::string_view field);

}  // namespace radar
