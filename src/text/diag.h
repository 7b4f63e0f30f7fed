#pragma once
// Free-format diagnostic lines: a label, then the values separated by one
// blank.  Reals appear in the shortest form that reads back to the same
// value; integral reals keep a ".0" so that they read as reals.
#include <concepts>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace radar {

std::string format_real(float value);
std::string format_real(double value);

namespace detail {
inline void append_value(std::string& line, std::string_view v) { line += v; }
inline void append_value(std::string& line, const char* v) { line += v; }
inline void append_value(std::string& line, const std::string& v) { line += v; }
inline void append_value(std::string& line, char v) { line += v; }
inline void append_value(std::string& line, float v) { line += format_real(v); }
inline void append_value(std::string& line, double v) { line += format_real(v); }
template <std::integral T>
    requires(!std::same_as<T, char> && !std::same_as<T, bool>)
void append_value(std::string& line, T v) {
    line += std::to_string(v);
}
}  // namespace detail

// "LABEL = v1 v2 ...": the label as given (one blank is added after it when
// it does not already end in one), then the values.
template <typename... Values>
std::string diag_line(std::string_view label, const Values&... values) {
    std::string line(label);
    bool first = true;
    [[maybe_unused]] auto add = [&](const auto& v) {
        if (!line.empty() && !(first && line.back() == ' ')) line += ' ';
        first = false;
        detail::append_value(line, v);
    };
    (add(values), ...);
    return line;
}

template <typename... Values>
void diag(std::ostream& out, std::string_view label, const Values&... values) {
    out << diag_line(label, values...) << '\n';
}

}  // namespace radar
