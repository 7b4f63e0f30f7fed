// jobwright: the exact bytes of tarscript, and the refusals that leave it alone.
#include "scripts/jobwright.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/workdir.h"

namespace radar::scripts {
namespace {

using radar::testing::TempDir;

// These lines come once, before all blocks. Besides clearing old files, the rm matters to the tar
// lines: with no infiles* left in the directory, the shell passes the pattern on as it stands, and
// --wildcards lets tar match it against the archive's members.
const std::string opening =
    "rm infilelist\n"
    "rm jobfile* infile* outfile* azi*\n"
    "export TAR_OPTIONS=--wildcards\n";

// The 19 lines of one archive, written out from the script's layout.
std::string block(const std::string& name, const std::string& base, const std::string& dir) {
    // dir is joined straight to the program names, so it must bring its own final '/'. base serves
    // twice: the script sleeps until the _xy_rel.w.gz file is there, and then unpacks every .w.gz
    // file that begins with base.
    return "tar xvf " + name + ".tar jobfile_radar.gz\n" +
           "tar xvf " + name + ".tar jobfile_radar_profile_in.gz\n" +
           "tar xvf " + name + ".tar jobfile_radar_profile_out.gz\n" +
           "tar xvf " + name + ".tar infiles*\n" +
           "tar xvf " + name + ".tar outfiles*\n" +
           "tar xvf " + name + ".tar azirad*\n" +
           "tar xvf " + name + ".tar parameters.txt\n" +
           "tar xvf " + name + ".tar summary\n" +
           "gunzip -f jobfile*gz\n"
           "gunzip -f azirad*gz\n"
           "while [ ! -f ./" + base + "_xy_rel.w.gz ]; do sleep 60; done\n" +
           "gunzip -f " + base + "*.w.gz\n" +
           dir + "volcast\n" +
           dir + "legcast\n" +
           "rm jobfile* infile* outfile* azi* parameters.txt\n"
           "rm summary\n"
           "gzip -f *.w\n"
           "gzip -f *.nc\n"
           "\n";
}

// The lines of a script, each without its newline.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // A last line without its newline is marked, so it cannot pass for a complete one. Text that
    // ends in a blank line gives an empty last entry.
    if (!line.empty()) lines.push_back(line + "<no newline>");
    return lines;
}

struct Outcome {
    int status;
    std::string err;
    std::string out;
};

// Runs the command in the test's own process, with the temporary directory as its working
// directory. The result is filled in Outcome's order, err before out, the reverse of the call's
// order.
Outcome jobwright(const TempDir& dir, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = run_jobwright(dir.path(), args, out, err);
    return {status, err.str(), out.str()};
}

// The script is spelled out in full here, not built with block(), so a mistake in block() cannot
// hide behind the tests that use it.
TEST(Jobwright, ExampleArchiveGivesTheExactScript) {
    TempDir dir;
    dir.write("listanalysis.tars", "jobarchive_20050828_0000001\n");
    dir.write("infilelist", "050828xyz1230\n");
    const Outcome run = jobwright(dir, {"/usr/local/bin/"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(dir.read("tarscript"),
              "rm infilelist\n"
              "rm jobfile* infile* outfile* azi*\n"
              "export TAR_OPTIONS=--wildcards\n"
              "tar xvf jobarchive_20050828_0000001.tar jobfile_radar.gz\n"
              "tar xvf jobarchive_20050828_0000001.tar jobfile_radar_profile_in.gz\n"
              "tar xvf jobarchive_20050828_0000001.tar jobfile_radar_profile_out.gz\n"
              "tar xvf jobarchive_20050828_0000001.tar infiles*\n"
              "tar xvf jobarchive_20050828_0000001.tar outfiles*\n"
              "tar xvf jobarchive_20050828_0000001.tar azirad*\n"
              "tar xvf jobarchive_20050828_0000001.tar parameters.txt\n"
              "tar xvf jobarchive_20050828_0000001.tar summary\n"
              "gunzip -f jobfile*gz\n"
              "gunzip -f azirad*gz\n"
              "while [ ! -f ./050828xyz1230_xy_rel.w.gz ]; do sleep 60; done\n"
              "gunzip -f 050828xyz1230*.w.gz\n"
              "/usr/local/bin/volcast\n"
              "/usr/local/bin/legcast\n"
              "rm jobfile* infile* outfile* azi* parameters.txt\n"
              "rm summary\n"
              "gzip -f *.w\n"
              "gzip -f *.nc\n"
              "\n");
    const auto lines = lines_of(dir.read("tarscript"));
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(lines[3].size(), 56u);
    EXPECT_EQ(lines[13].size(), 61u);
    EXPECT_EQ(lines[14].size(), 29u);
    // The run adds the script and nothing else, and both lists are still there.
    EXPECT_EQ(dir.listing(), "infilelist\nlistanalysis.tars\ntarscript\n");
}

// The first three strings are what jobwright is given; the last three are what must be left of
// them.
struct CutCase {
    const char* label;
    std::string dir_arg;
    std::string tars_line;
    std::string infile_line;
    std::string name, base, dir;  // as they must appear in the script
};

// The widths are 80 characters for the directory, 27 for the archive name and 13 for the base
// name. Trailing blanks are dropped, so a shorter word goes into the script at its own length.
TEST(Jobwright, WordsAreCutToTheirWidthAndUsedWithoutPadding) {
    const std::string name27 = "jobarchive_20050828_0000001";
    // Cut to its first 80 characters, which end in '/' here.
    const std::string long_dir = "/" + std::string(78, 'p') + "/more/";
    // Cutting comes before the check for characters that are not allowed: ";rm -rf /" from column
    // 28 on, or "$x" after the base name, is dropped and the run succeeds. The same characters
    // within the width are refused, as a later test shows.
    const CutCase cases[] = {
        {"9-character dir", "/opt/bin/", name27, "050828xyz1230", name27, "050828xyz1230", "/opt/bin/"},
        {"10-character dir", "/opt/bins/", name27, "050828xyz1230", name27, "050828xyz1230", "/opt/bins/"},
        {"dir with trailing blanks", "/opt/bin/  ", name27, "050828xyz1230", name27, "050828xyz1230", "/opt/bin/"},
        {"dir beyond 80", long_dir, name27, "050828xyz1230", name27, "050828xyz1230", long_dir.substr(0, 80)},
        {"relative dir", "bin/", name27, "050828xyz1230", name27, "050828xyz1230", "bin/"},
        {"20-character name", "/b/", "jobarchive_2005082800", "050828xyz1230", "jobarchive_2005082800",
         "050828xyz1230", "/b/"},
        {"20-character name padded", "/b/", "jobarchive_2005082800       ", "050828xyz1230",
         "jobarchive_2005082800", "050828xyz1230", "/b/"},
        {"30-character name", "/b/", name27 + "abc", "050828xyz1230", name27, "050828xyz1230", "/b/"},
        {"unfit text beyond column 27", "/b/", name27 + ";rm -rf /", "050828xyz1230", name27, "050828xyz1230",
         "/b/"},
        {"short base", "/b/", name27, "0508xyz", name27, "0508xyz", "/b/"},
        {"base line with more columns", "/b/", name27, "050828xyz1230 2005 08 28 $x", name27, "050828xyz1230",
         "/b/"},
    };
    // Each case gets a directory of its own, so a script left by the one before cannot be read by
    // mistake.
    for (const auto& c : cases) {
        TempDir dir;
        dir.write("listanalysis.tars", c.tars_line + "\n");
        dir.write("infilelist", c.infile_line + "\n");
        const Outcome run = jobwright(dir, {c.dir_arg});
        ASSERT_EQ(run.status, 0) << c.label << ": " << run.err;
        EXPECT_EQ(dir.read("tarscript"), opening + block(c.name, c.base, c.dir)) << c.label;
    }
}

TEST(Jobwright, OneBlockPerArchiveInListOrder) {
    TempDir dir;
    dir.write("listanalysis.tars", "jobarchive_20050828_0000001\njobarchive_20050829_0000002\n");
    // Line n of infilelist belongs to archive n; lines beyond the archives are ignored.
    dir.write("infilelist", "050828xyz1230\n050829xyz0400\n050830xyz0000\n");
    const Outcome run = jobwright(dir, {"/usr/local/bin/"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string script = dir.read("tarscript");
    EXPECT_EQ(script, opening + block("jobarchive_20050828_0000001", "050828xyz1230", "/usr/local/bin/") +
                          block("jobarchive_20050829_0000002", "050829xyz0400", "/usr/local/bin/"));
    const auto lines = lines_of(script);
    // 3 + 2 * 19 = 41: the opening lines are not repeated for the second archive.
    ASSERT_EQ(lines.size(), 41u);
    // The last entry is the blank line that closes each block.
    EXPECT_EQ(lines.back(), "");
}

// A list without archives is not an error: the status is 0 and a script is still written. In the
// first half the base name has no archive to go with and is ignored.
TEST(Jobwright, ListWithoutArchivesGivesTheOpeningLinesOnly) {
    TempDir empty;
    empty.write("listanalysis.tars", "");
    empty.write("infilelist", "050828xyz1230\n");
    ASSERT_EQ(jobwright(empty, {"/usr/local/bin/"}).status, 0);
    EXPECT_EQ(empty.read("tarscript"), opening);

    TempDir missing;
    const Outcome run = jobwright(missing, {"/usr/local/bin/"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(missing.read("tarscript"), opening);
    // Both missing lists are created empty.
    EXPECT_EQ(missing.read("listanalysis.tars"), "");
    EXPECT_EQ(missing.read("infilelist"), "");
}

// Neither list exists here, so the new script is the opening lines alone, and comparing the whole
// file shows that nothing of the old text remains.
TEST(Jobwright, ReplacesAnOlderScript) {
    TempDir dir;
    dir.write("tarscript", "old script\n");
    ASSERT_EQ(jobwright(dir, {"/b/"}).status, 0);
    EXPECT_EQ(dir.read("tarscript"), opening);
}

// tars and infiles are the full contents of the two lists, and err is all that must appear on the
// error stream.
struct RefusalCase {
    const char* label;
    std::vector<std::string> args;
    std::string tars, infiles;
    std::string err;
};

TEST(Jobwright, RefusesUnfitInputAndLeavesTheOlderScript) {
    const std::string bad = " holds a character not allowed in a script: ";
    // Both strings end in a newline, so a + b is a list of two archives and a + "\n" + b puts an
    // empty line between them.
    const std::string a = "jobarchive_20050828_0000001\n", b = "jobarchive_20050829_0000002\n";
    const std::string bases = "050828xyz1230\n050829xyz0400\n";
    // Messages name the list and the line, counted from 1. An empty line and an absent one are
    // told apart: a base line that is there but empty "is empty", while a list that ends too soon
    // has its line "missing" and the archive named. Leading blanks are refused, though trailing
    // ones are dropped.
    const RefusalCase cases[] = {
        {"semicolon in name", {"/b/"}, a + "job;rm\n", bases,
         "jobwright: listanalysis.tars: line 2: archive name" + bad + "';'\n"},
        {"slash in name", {"/b/"}, "../job\n", bases,
         "jobwright: listanalysis.tars: line 1: archive name" + bad + "'/'\n"},
        {"leading blank in name", {"/b/"}, " jobarchive\n", bases,
         "jobwright: listanalysis.tars: line 1: archive name" + bad + "' '\n"},
        // A carriage return before the line end belongs to the line end; one
        // inside the name is refused.
        {"carriage return inside the name", {"/b/"}, "job\rarchive\r\n", bases,
         "jobwright: listanalysis.tars: line 1: archive name" + bad + "byte 0x0d\n"},
        {"empty name line", {"/b/"}, a + "\n" + b, bases, "jobwright: listanalysis.tars: line 2: archive name is empty\n"},
        {"blank name line", {"/b/"}, "      \n", bases, "jobwright: listanalysis.tars: line 1: archive name is empty\n"},
        {"dollar in base", {"/b/"}, a + b, "050828xyz1230\n$(reboot)\n",
         "jobwright: infilelist: line 2: base name" + bad + "'$'\n"},
        {"empty base", {"/b/"}, a, "\n", "jobwright: infilelist: line 1: base name is empty\n"},
        {"short infilelist", {"/b/"}, a + b, "050828xyz1230\n",
         "jobwright: infilelist: line 2 missing: no base name for archive jobarchive_20050829_0000002\n"},
        {"empty infilelist", {"/b/"}, a, "",
         "jobwright: infilelist: line 1 missing: no base name for archive jobarchive_20050828_0000001\n"},
        {"unfit dir", {"/b/;rm "}, a, bases, "jobwright: command line: program directory" + bad + "';'\n"},
        {"empty dir", {""}, a, bases, "jobwright: command line: program directory is empty\n"},
        {"blank dir", {"   "}, a, bases, "jobwright: command line: program directory is empty\n"},
    };
    // Everything must be checked before tarscript is replaced: even when the second line is the
    // bad one, the older script keeps its bytes. The directory listing shows that no half-written
    // file is left beside it.
    for (const auto& c : cases) {
        TempDir dir;
        dir.write("listanalysis.tars", c.tars);
        dir.write("infilelist", c.infiles);
        dir.write("tarscript", "old script\n");
        const Outcome run = jobwright(dir, c.args);
        // Unfit input gives status 1; errors in the use of the command line give 2.
        EXPECT_EQ(run.status, 1) << c.label;
        EXPECT_EQ(run.err, c.err) << c.label;
        EXPECT_EQ(dir.read("tarscript"), "old script\n") << c.label;
        EXPECT_EQ(dir.listing(), "infilelist\nlistanalysis.tars\ntarscript\n") << c.label;
    }
}

// The empty listing means that not even the two lists are created, as they are when a run with a
// DIR does not find them.
TEST(Jobwright, WithoutArgumentPrintsUsageAndWritesNothing) {
    TempDir dir;
    const Outcome run = jobwright(dir, {});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "jobwright: no program directory DIR given; usage: jobwright [-h] [-V] [--] DIR\n");
    EXPECT_EQ(dir.listing(), "");
}

// Options come before DIR: help and version are printed, not written into
// the script; an unknown option is a usage error; "--" lets a DIR begin
// with '-'.  A DIR without its final '/' would make every command of the
// script wrong: it is refused with the fix.
TEST(Jobwright, OptionsBeforeTheDirectory) {
    // out_start is only the beginning of standard output, so the help text may go on after it. err
    // is compared whole.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out_start, err;
    };
    // The program names are added directly to DIR: "/opt/radar/bin" would give
    // /opt/radar/binvolcast. That counts as unfit input with status 1, while the unknown option is
    // a usage error with status 2.
    const Case cases[] = {
        {{"-h"}, 0, "usage: jobwright [-h] [-V] [--] DIR\n", ""},
        {{"--help", "/b/"}, 0, "usage: jobwright", ""},
        {{"-V"}, 0, "jobwright 0.1.0\n", ""},
        {{"--version"}, 0, "jobwright ", ""},
        {{"-x", "/b/"}, 2, "", "jobwright: unknown option '-x'; usage: jobwright [-h] [-V] [--] DIR\n"},
        {{"/opt/radar/bin"}, 1, "",
         "jobwright: command line: program directory '/opt/radar/bin' does not end in '/': the script would run "
         "/opt/radar/binvolcast; give /opt/radar/bin/\n"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        dir.write("listanalysis.tars", "");
        const Outcome run = jobwright(dir, c.args);
        EXPECT_EQ(run.status, c.status) << c.args[0];
        // rfind from position 0 can match only at the start, so this is a test for a prefix. An
        // empty out_start matches any output, so the refused cases check nothing here.
        EXPECT_EQ(run.out.rfind(c.out_start, 0), 0u) << c.args[0] << ": " << run.out;
        EXPECT_EQ(run.err, c.err) << c.args[0];
        EXPECT_FALSE(dir.exists("tarscript")) << c.args[0];
    }
    TempDir dir;
    dir.write("listanalysis.tars", "");
    // Without the "--" this directory would be taken for an option because of its first character.
    const Outcome dashed = jobwright(dir, {"--", "-opt/bin/"});
    EXPECT_EQ(dashed.status, 0) << dashed.err;
    EXPECT_TRUE(dir.exists("tarscript"));
}

TEST(Jobwright, ScriptThatCannotBeWrittenIsAFailure) {
    // A directory where the script should be cannot be replaced by a file.
    TempDir blocked;
    std::filesystem::create_directory(blocked / "tarscript");
    const Outcome failed = jobwright(blocked, {"/b/"});
    EXPECT_EQ(failed.status, 1);
    // Only the program's name and the path are looked for, as the system's reason that follows may
    // be worded differently from one platform to another.
    EXPECT_NE(failed.err.find("jobwright: " + (blocked / "tarscript").string() + ": "), std::string::npos)
        << failed.err;
    // The two lists were created before the write failed. The directory in the script's place is
    // still there, and no temporary file is left.
    EXPECT_EQ(blocked.listing(), "infilelist\nlistanalysis.tars\ntarscript\n");
}

}  // namespace
}  // namespace radar::scripts
