// The name lists: 80-character fields read line by line, and a missing list
// created empty.
#include "files/list_file.h"

#include <gtest/gtest.h>

#include <string>

#include "files/errors.h"
#include "text/lines.h"
#include "support/workdir.h"
#include "support/expect_throw.h"

namespace radar {
namespace {

using radar::testing::TempDir;

TEST(ListFile, FieldsAreCutOrPaddedTo80) {
    TempDir dir;
    const std::string long_line = std::string(80, 'a') + "TAIL";
    dir.write("infiles", "  short  \n" + long_line + "\n\nlast-without-newline");
    ListFile list(dir / "infiles");
    EXPECT_EQ(list.next_field(80), "  short" + std::string(73, ' '));
    EXPECT_EQ(list.next_field(80), std::string(80, 'a'));
    EXPECT_EQ(list.next_field(80), std::string(80, ' '));
    EXPECT_EQ(list.next_field(80), "last-without-newline" + std::string(60, ' '));
    EXPECT_EQ(list.line_number(), 4);
    EXPECT_EQ(list.next_field(80), std::nullopt);
    EXPECT_EQ(list.next_field(80), std::nullopt);
}

TEST(ListFile, MissingListIsCreatedEmpty) {
    TempDir dir;
    ListFile list(dir / "outfiles");
    EXPECT_TRUE(dir.exists("outfiles"));
    EXPECT_EQ(dir.read("outfiles"), "");
    EXPECT_EQ(list.next_line(), std::nullopt);
}

TEST(ListFile, UnusableListIsAnInputErrorNamingIt) {
    TempDir dir;
    std::filesystem::create_directory(dir / "infiles");
    EXPECT_FILE_ERROR(ListFile list(dir / "infiles"), InputError, (dir / "infiles").string(), "cannot open");
    EXPECT_THROW(ListFile(dir / "no-such-dir" / "infiles"), InputError);
}

// A list written on Windows names the same files; a NUL byte or a line no
// real list has is an error naming the list and the line.
TEST(ListFile, WindowsLineEndsNulBytesAndOverlongLines) {
    TempDir dir;
    dir.write("infiles", "050828xyz1230_xy.w\r\nsecond.w\r\n");
    ListFile crlf(dir / "infiles");
    EXPECT_EQ(crlf.next_line(), "050828xyz1230_xy.w");
    EXPECT_EQ(crlf.next_field(10), "second.w  ");

    dir.write("outfiles", std::string("good.nc\nbad\0name.nc\n", 21));
    ListFile nul(dir / "outfiles");
    EXPECT_EQ(nul.next_line(), "good.nc");
    EXPECT_FILE_ERROR(nul.next_line(), InputError, (dir / "outfiles").string(), "line 2: holds a NUL byte");

    dir.write("infiles_profile", "a.w\n" + std::string(kMaxLineBytes + 1, 'x') + "\n");
    ListFile huge(dir / "infiles_profile");
    EXPECT_EQ(huge.next_line(), "a.w");
    EXPECT_FILE_ERROR(huge.next_line(), InputError, (dir / "infiles_profile").string(), "line 2: longer than");
}

}  // namespace
}  // namespace radar
