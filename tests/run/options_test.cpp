// The converters' command line: --cf and its --deflate level, alone and with
// the other options, and what cannot be taken.
#include "run/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli.h"

namespace radar::testing {
namespace {

// The level is 1 unless given, even when no copy is asked for. It may follow as the next word or
// after '=', in any order with the other options.
TEST(ConverterOptions, CfAndItsDeflateLevel) {
    struct Case {
        std::vector<std::string> args;
        bool cf;
        int deflate;
    };
    const Case cases[] = {
        {{}, false, 1},
        {{"--cf"}, true, 1},
        {{"--cf", "--deflate", "0"}, true, 0},
        {{"--deflate=9", "--summary", "--cf", "-C", "work"}, true, 9},
        {{"--cf", "--", "--deflate"}, true, 1},  // after "--", an argument
    };
    for (const Case& c : cases) {
        const ConverterOptions o = parse_converter_options(c.args, true);
        EXPECT_EQ(o.cf, c.cf) << ::testing::PrintToString(c.args);
        EXPECT_EQ(o.deflate, c.deflate) << ::testing::PrintToString(c.args);
    }
    // Past "--" the word is kept as the argument, not merely ignored.
    EXPECT_EQ(parse_converter_options({"--cf", "--", "--deflate"}, true).argument, "--deflate");
}

// An empty level after '=' is a bad value, while a missing next word is a missing level, so the
// messages differ. "10" must be refused as a whole, not read as 1.
TEST(ConverterOptions, DeflateWithoutCfOrALevelIsRefused) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--deflate", "4"}, "--deflate sets the level of the CF copies: it needs --cf"},
        {{"--cf", "--deflate", "10"}, "--deflate takes a level of 0 to 9, not '10'"},
        {{"--cf", "--deflate=x"}, "--deflate takes a level of 0 to 9, not 'x'"},
        {{"--cf", "--deflate="}, "--deflate takes a level of 0 to 9, not ''"},
        {{"--cf", "--deflate"}, "option --deflate needs a level"},
        {{"--cff"}, "unknown option '--cff'"},
    };
    for (const auto& [args, message] : cases) {
        try {
            parse_converter_options(args, false);
            // Reached only when the parser returns. Without it, a case that is wrongly accepted
            // would pass in silence.
            ADD_FAILURE() << "no error for " << ::testing::PrintToString(args);
        } catch (const UsageError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

}  // namespace
}  // namespace radar::testing
