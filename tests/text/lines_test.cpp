// Lines of the text files: Unix and Windows line ends alike, a last line
// without its end, a bound on a line's length; control bytes made visible.
#include "text/lines.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace radar {
namespace {

std::vector<std::string> all_lines(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    std::string line;
    while (read_line(in, line) == LineStatus::ok) lines.push_back(line);
    return lines;
}

TEST(Lines, LineEnds) {
    using L = std::vector<std::string>;
    EXPECT_EQ(all_lines("a\nb\n"), (L{"a", "b"}));
    EXPECT_EQ(all_lines("a\r\nb\r\n"), (L{"a", "b"}));
    EXPECT_EQ(all_lines("a\r\nb"), (L{"a", "b"}));         // the last line lacks its end
    EXPECT_EQ(all_lines("a\n\n\r\n"), (L{"a", "", ""}));  // empty lines stay
    EXPECT_EQ(all_lines("a\rb\n"), (L{"a\rb"}));           // only a CR before the LF is a line end
    EXPECT_EQ(all_lines("a\r\r\n"), (L{"a\r"}));
    EXPECT_EQ(all_lines(""), L{});
}

TEST(Lines, OverlongLineIsRefused) {
    std::istringstream in(std::string(kMaxLineBytes, 'x') + "\n" + std::string(kMaxLineBytes + 1, 'y') + "\n");
    std::string line;
    EXPECT_EQ(read_line(in, line), LineStatus::ok);
    EXPECT_EQ(line.size(), kMaxLineBytes);
    EXPECT_EQ(read_line(in, line), LineStatus::too_long);
}

TEST(Lines, ControlBytesAreShown) {
    EXPECT_EQ(visible("plain name.w"), "plain name.w");
    EXPECT_EQ(visible(std::string("a\x1b[31mb\r\0c", 10)), "a\\x1b[31mb\\x0d\\x00c");
    EXPECT_EQ(visible("caf\xc3\xa9"), "caf\xc3\xa9");  // not ASCII, not a control byte
}

}  // namespace
}  // namespace radar
