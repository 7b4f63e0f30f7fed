/*
 * Compares two encoders with tables of exact results: `html_text` for text placed in elements and
 * attributes, and `url_path` for relative links. The two are not interchangeable, as the same '<'
 * becomes "&lt;" in one and "%3C" in the other. Both take raw text, so encoding a string twice
 * would change what the reader sees or where the link leads.
 */
#include "season/html.h"

#include <gtest/gtest.h>

#include <string>

namespace radar::season {
namespace {

// Existing entities are not recognised: the '&' of "&amp;" is escaped again, so the reader sees
// the five characters given. Control bytes and bytes that are not valid UTF-8 are spelled out in
// hex instead of being dropped. C2 85 is valid UTF-8 but a control character, so it is spelled out
// too.
TEST(HtmlText, EveryByteThatCouldChangeThePageIsShownAsItself) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"KATRINA", "KATRINA"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"a & b", "a &amp; b"},
        {"&amp;", "&amp;amp;"},
        {"\"x\" 'y'", "&quot;x&quot; &#39;y&#39;"},
        {"line\nfeed\ttab\r", "line\\x0afeed\\x09tab\\x0d"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"del\x7f", "del\\x7f"},
        {"caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x8c\x80", "caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x8c\x80"},  // UTF-8 kept
        {"stray \xff\xfe", "stray \\xff\\xfe"},
        {"cut \xe2\x80", "cut \\xe2\\x80"},
        {"overlong \xc0\xbc", "overlong \\xc0\\xbc"},       // '<' in two bytes
        {"overlong \xe0\x80\xbc", "overlong \\xe0\\x80\\xbc"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
        {"c1 \xc2\x85", "c1 \\xc2\\x85"},                    // NEL, a line end to some readers
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(html_text(c.in), c.out) << c.in;
}

// Empty segments are dropped, so "//evil.example/x.png" cannot be read as a host, nor
// "/etc/passwd" as a path from the root. The ':' is encoded, which keeps "javascript:" from being
// a scheme. A '%' becomes "%25", so the input must not be encoded already.
TEST(UrlPath, SegmentsArePercentEncodedAndStayBelowThePage) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"pictures/050828H1_1230/x_maxdbz.png", "pictures/050828H1_1230/x_maxdbz.png"},
        {"pictures/a b/#1?.png", "pictures/a%20b/%231%3F.png"},
        {"pictures/100%/x.png", "pictures/100%25/x.png"},
        {"pictures/<img src=x>/\"'.png", "pictures/%3Cimg%20src%3Dx%3E/%22%27.png"},
        {"javascript:alert(1)", "javascript%3Aalert%281%29"},
        {"/etc/passwd", "etc/passwd"},
        {"//evil.example/x.png", "evil.example/x.png"},
        {"a//b/", "a/b"},
        {"caf\xc3\xa9.png", "caf%C3%A9.png"},
        {"tilde~-._", "tilde~-._"},
    };
    for (const auto& c : cases) EXPECT_EQ(url_path(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace radar::season
