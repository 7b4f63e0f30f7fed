// Cutting and checking of the words copied into scripts.
#include "scripts/script_words.h"

#include <gtest/gtest.h>
#include "support/expect_throw.h"

#include <optional>
#include <string>

#include "files/errors.h"

namespace radar::scripts {
namespace {

// `label` tells the rows apart in a failure, where words that differ only in trailing blanks would
// look the same.
struct CutCase {
    const char* label;
    std::string raw;
    WordKind kind;
    std::string expected;
};

// The order of the two steps shows in "blank at 28": the cut to 27 leaves 26 characters and one
// blank, which is then dropped. Trimming first would stop at the 'x' and leave that blank on the
// name. "dir of 90" is 85 letters and "/bin/", so the cut to 80 removes the whole ending.
TEST(CutWord, CutsToTheWidthThenDropsTrailingBlanks) {
    const CutCase cases[] = {
        {"name of 27", "jobarchive_20050828_0000001", WordKind::archive_name, "jobarchive_20050828_0000001"},
        {"name of 30", "jobarchive_20050828_0000001xyz", WordKind::archive_name, "jobarchive_20050828_0000001"},
        {"padded name", "jobarchive_2005082800       ", WordKind::archive_name, "jobarchive_2005082800"},
        {"blank at 28", "jobarchive_20050828_000000  x", WordKind::archive_name, "jobarchive_20050828_000000"},
        {"leading blank kept", " job", WordKind::archive_name, " job"},
        {"base of 20", "050828xyz1230 stuff", WordKind::base_name, "050828xyz1230"},
        {"blank base", "     ", WordKind::base_name, ""},
        {"dir of 90", std::string(85, 'd') + "/bin/", WordKind::program_dir, std::string(80, 'd')},
        {"dir with blanks", "/opt/bin/   ", WordKind::program_dir, "/opt/bin/"},
    };
    for (const auto& c : cases) EXPECT_EQ(cut_word(c.raw, c.kind), c.expected) << c.label;
}

struct FaultCase {
    std::string word;
    WordKind kind;
    std::optional<std::string> fault;
};

// Only the first unfit character is named, so "caf\xc3\xa9" reports 0xc3 and not 0xa9. Bytes that
// do not print are given in hex. The rules differ by kind: '/' and a leading '-' pass in a program
// directory but not in an archive or base name.
TEST(WordFault, AcceptsOnlyCharactersTheShellTakesLiterally) {
    const std::string bad = " holds a character not allowed in a script: ";
    const FaultCase cases[] = {
        {"azAZ09._+-", WordKind::archive_name, std::nullopt},
        {"azAZ09._+-", WordKind::base_name, std::nullopt},
        {"/usr/local/bin/", WordKind::program_dir, std::nullopt},
        {"a/b", WordKind::archive_name, "archive name" + bad + "'/'"},
        {"a/b", WordKind::base_name, "base name" + bad + "'/'"},
        {"", WordKind::archive_name, "archive name is empty"},
        {"", WordKind::program_dir, "program directory is empty"},
        {" job", WordKind::archive_name, "archive name" + bad + "' '"},
        {"a b", WordKind::program_dir, "program directory" + bad + "' '"},
        {"job;rm", WordKind::archive_name, "archive name" + bad + "';'"},
        {"x*", WordKind::base_name, "base name" + bad + "'*'"},
        {"$HOME/", WordKind::program_dir, "program directory" + bad + "'$'"},
        {"a`b`", WordKind::archive_name, "archive name" + bad + "'`'"},
        {"a'b", WordKind::archive_name, "archive name" + bad + "'''"},
        {"job\r", WordKind::archive_name, "archive name" + bad + "byte 0x0d"},
        {"a\tb", WordKind::base_name, "base name" + bad + "byte 0x09"},
        {"caf\xc3\xa9", WordKind::archive_name, "archive name" + bad + "byte 0xc3"},
        {"-r", WordKind::base_name, "base name begins with '-', which a command would take for an option"},
        {"-job", WordKind::archive_name, "archive name begins with '-', which a command would take for an option"},
        {"-opt/", WordKind::program_dir, std::nullopt},
    };
    // The whole optional is compared, so an accepted word must give no fault at all and a refused
    // one its exact message.
    for (const auto& c : cases) EXPECT_EQ(word_fault(c.word, c.kind), c.fault) << c.word;
}

TEST(ListWord, NamesTheListAndLineOfAnUnfitWord) {
    // The blanks must be cut before the check, because a blank is itself an unfit character and
    // the padded word would otherwise be refused.
    EXPECT_EQ(list_word("ok_name    ", WordKind::archive_name, "listanalysis.tars", 4), "ok_name");
    const auto e = testing::thrown<InputError>(
        [] { list_word("bad|name", WordKind::archive_name, "listanalysis.tars", 4); }, __FILE__, __LINE__);
    // `e` is dereferenced below, so the test must stop here when nothing was thrown.
    ASSERT_TRUE(e);
    EXPECT_EQ(error_line("jobwright", *e),
              "jobwright: listanalysis.tars: line 4: archive name holds a character not allowed in a script: '|'");
}

}  // namespace
}  // namespace radar::scripts
