// cfcast's run: the command line, the names of the copies, several products
// in one call with one that is refused, the products left as they were, and
// the history line.  The built program is run for main's exit statuses.
#include "cf/cfcast.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/cf_fixture.h"
#include "version.h"

namespace radar::testing {
namespace {

// The built-in helper cfcast runs the tool on an argument list and hands back status, out and err,
// so all three can be compared. Help is a success and goes to standard output, while a wrong
// command line gives status 2 with nothing there.
TEST(CfcastCommandLine, HelpVersionAndUsageErrors) {
    const CfcastRun help = cfcast({"--help"});
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match at the very start and nowhere else, so this is a prefix
    // test; the help text after the first line is free to change.
    EXPECT_EQ(help.out.rfind("usage: cfcast [-h] [-V] [--deflate N] [-o OUTPUT] PRODUCT...\n", 0), 0u);
    EXPECT_EQ(cfcast({"-h"}).out, help.out);
    EXPECT_EQ(cfcast({"-V"}).out, std::string("cfcast ") + RADARCAST_VERSION + "\n");
    EXPECT_EQ(cfcast({"--version"}).status, 0);

    // Rows pair an argument list with the middle of the expected message. The value of --deflate
    // is tried both as a separate word and after an equals sign, and an option standing last has
    // no value left to take. The empty list is a command with no product at all.
    const std::pair<std::vector<std::string>, std::string> usage_errors[] = {
        {{"--bogus", "vol.nc"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{}, "no product named"},
        {{"--deflate", "10", "vol.nc"}, "--deflate takes 0 to 9, not '10'"},
        {{"--deflate=x", "vol.nc"}, "--deflate takes 0 to 9, not 'x'"},
        {{"vol.nc", "--deflate"}, "--deflate needs a value"},
        {{"vol.nc", "-o"}, "-o needs a value"},
        {{"-o", "a.nc", "-o", "b.nc", "vol.nc"}, "-o given twice"},
        {{"-o", "copy.nc", "a.nc", "b.nc"}, "-o names one copy, or a directory for several"},
    };
    for (const auto& [args, message] : usage_errors) {
        const CfcastRun r = cfcast(args);
        EXPECT_EQ(r.status, 2) << message;
        // The reason and the usage share one line, so a script that keeps the last line of the
        // error stream still has the reason.
        EXPECT_EQ(r.err, "cfcast: " + message + "; usage: cfcast [-h] [-V] [--deflate N] [-o OUTPUT] PRODUCT...\n");
        EXPECT_EQ(r.out, "");
    }
}

// A final .nc gives way to _cf.nc and any other ending stays: a.b.nc loses its last part and
// becomes a.b_cf.nc, while old.cdf becomes old.cdf_cf.nc. The directory is kept, so by default a
// copy lies beside its product.
TEST(CfcastCommandLine, CopyNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"vol.nc", "vol_cf.nc"},
        {"dir/050828xyz1230_xy.nc", "dir/050828xyz1230_xy_cf.nc"},
        {"/data/a.b.nc", "/data/a.b_cf.nc"},
        {"profile", "profile_cf.nc"},
        {"old.cdf", "old.cdf_cf.nc"},
    };
    for (const auto& [product, copy] : cases) EXPECT_EQ(cf_copy_path(product), copy) << product;
}

// The time is passed in, which makes the line exact: 1125230700 is 13023 days of 86400 s and 43500
// s more, 12:05:00 UTC.
TEST(CfcastCommandLine, HistoryLine) {
    const std::vector<std::string> command{"cfcast", "--deflate", "3", "-o", "my copy.nc", "it's.nc"};
    // Words are quoted where a shell would need it, so the line can be pasted back. A single quote
    // cannot stand inside single quotes, hence it closes them, adds an escaped quote and opens
    // them again; plain words such as --deflate stay bare.
    EXPECT_EQ(history_line(command, 1125230700), "2005-08-28T12:05:00Z: cfcast --deflate 3 -o 'my copy.nc' 'it'\\''s.nc'");
}

// GoogleTest builds a new fixture object for each test, so each starts in a directory of its own
// and names such as vol.nc can be used again.
class Cfcast : public ::testing::Test {
protected:
    TempDir dir;
    // The same string serves as the argument and as part of the expected message, because cfcast
    // reports names as they were given.
    std::string path(const std::string& name) const { return (dir / name).string(); }
};

// Two products and a file that is not one: the products are copied, the
// refusal is one line, the status 1, and nothing else changes.
TEST_F(Cfcast, CopiesEveryProductAndRefusesTheRest) {
    volume_product(dir, "vol.nc");
    profile_product(dir, "prof.nc");
    dir.write("notes.nc", "not a product\n");
    // Contents and listing are taken once the inputs are in place and before the run; taken later,
    // they could not show a change made by it.
    const std::string volume_bytes = dir.read("vol.nc"), profile_bytes = dir.read("prof.nc");
    const std::string before = dir.listing();

    // The file to be refused stands between the two products, so the copy of prof.nc proves that
    // the run goes on after a refusal.
    const CfcastRun r = cfcast({path("vol.nc"), path("notes.nc"), path("prof.nc")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "cfcast: " + path("notes.nc") +
                         ": open: not a netCDF file (neither the classic nor the netCDF-4 signature)\n");
    EXPECT_EQ(r.out, path("vol.nc") + " -> " + path("vol_cf.nc") + "\n" + path("prof.nc") + " -> " +
                         path("prof_cf.nc") + "\n");
    EXPECT_EQ(dir.read("vol.nc"), volume_bytes);
    EXPECT_EQ(dir.read("prof.nc"), profile_bytes);
    // The expected listing is the earlier one plus the two copies, put in order again because the
    // new names belong among the old. A temporary file left behind would make the comparison fail.
    std::string want = before;
    for (const char* copy : {"prof_cf.nc", "vol_cf.nc"}) want += std::string(copy) + "\n";
    std::vector<std::string> names = lines_of(want);
    std::sort(names.begin(), names.end());
    std::string sorted;
    for (const auto& n : names) sorted += n + "\n";
    EXPECT_EQ(dir.listing(), sorted);

    const NcReader copy(dir / "vol_cf.nc");
    const std::string history = copy.attribute(NC_GLOBAL, "history").text;
    // The clock differs from run to run, so the time is matched by its shape. The whole command is
    // recorded, including the file that was refused.
    EXPECT_TRUE(std::regex_match(history, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ: cfcast \S+vol.nc \S+notes.nc \S+prof.nc)")))
        << history;
    EXPECT_EQ(copy.attribute(NC_GLOBAL, "source").text, std::string("cfcast ") + RADARCAST_VERSION);
}

TEST_F(Cfcast, OutputNamedOrIntoADirectory) {
    volume_product(dir, "vol.nc");
    profile_product(dir, "prof.nc");
    std::filesystem::create_directory(dir / "archive");
    // Since archive exists as a directory, -o accepts several products and puts the copies there
    // under their usual names. A level of 3 and a height of 4 show that the right product went
    // into each copy.
    EXPECT_EQ(cfcast({"-o", path("archive"), path("vol.nc"), path("prof.nc")}).status, 0);
    EXPECT_EQ(NcReader(dir / "archive/vol_cf.nc").dim_length("level"), 3u);
    EXPECT_EQ(NcReader(dir / "archive/prof_cf.nc").dim_length("height"), 4u);

    // Here -o names no directory, so it is the name of the copy itself.
    const CfcastRun r = cfcast({"--deflate=0", "-o", path("plain.nc"), path("vol.nc")});
    EXPECT_EQ(r.status, 0) << r.err;
    // Starting from -1 keeps a failed inquiry from passing as compression switched off, which is
    // 0.
    int shuffle = -1, deflate = -1, level = -1;
    const NcReader plain(dir / "plain.nc");
    nc_inq_var_deflate(plain.ncid(), plain.varid("U"), &shuffle, &deflate, &level);
    EXPECT_EQ(deflate, 0);
    // With -o the default name must not be written as well.
    EXPECT_FALSE(dir.exists("vol_cf.nc"));
}

TEST_F(Cfcast, CopyNeverReplacesAProduct) {
    volume_product(dir, "vol.nc");
    const std::string bytes = dir.read("vol.nc");
    // Input and output are one path. The refusal has to come before the output is opened for
    // writing, or the product would be lost; the comparison of bytes below shows it is intact.
    const CfcastRun r = cfcast({"-o", path("vol.nc"), path("vol.nc")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "cfcast: " + path("vol.nc") + ": the copy would replace the product itself\n");
    EXPECT_EQ(dir.read("vol.nc"), bytes);

    // Two products of one name into one directory: the second copy would
    // replace the first.
    std::filesystem::create_directories(dir / "a");
    std::filesystem::create_directories(dir / "b");
    std::filesystem::create_directories(dir / "out");
    std::filesystem::copy_file(dir / "vol.nc", dir / "a/vol.nc");
    std::filesystem::copy_file(dir / "vol.nc", dir / "b/vol.nc");
    // Both products map to out/vol_cf.nc. The message names the product that already owns the
    // copy, so the user can tell which of the two was kept.
    const CfcastRun twice = cfcast({"-o", path("out"), path("a/vol.nc"), path("b/vol.nc")});
    EXPECT_EQ(twice.status, 1);
    EXPECT_EQ(twice.err, "cfcast: " + path("b/vol.nc") + ": its copy " + path("out") + "/vol_cf.nc is the copy of " +
                             path("a/vol.nc") + " already\n");
}

// A copy left from before the run may be overwritten, unlike one made earlier in the same run. The
// old content is not netCDF, so opening the file at all shows that it was replaced.
TEST_F(Cfcast, ExistingCopyIsReplaced) {
    volume_product(dir, "vol.nc");
    dir.write("vol_cf.nc", "old");
    EXPECT_EQ(cfcast({path("vol.nc")}).status, 0);
    EXPECT_EQ(NcReader(dir / "vol_cf.nc").format(), NC_FORMAT_NETCDF4_CLASSIC);
}

// Inputs that are not products are named as the fault, never the copy; a
// library error says its number as such, not where an exit status could be
// read.
TEST_F(Cfcast, InputsThatAreNotNetcdfNameTheInput) {
    volume_product(dir, "vol.nc");
    dir.write("empty.nc", "");
    dir.write("text.nc", "CDX not netCDF\n");
    // The first eight bytes are the HDF5 signature, so the file gets past the signature test and
    // fails in the library, the one case here whose message carries a netCDF error number.
    dir.write("broken.nc", std::string("\x89HDF\r\n\x1a\n", 8) + std::string(600, 'x'));
    std::filesystem::create_directory(dir / "folder.nc");
    // An ordinary open of a FIFO for reading waits for a writer, and there is none: the kind of
    // file must be found out first or the test would hang.
    ASSERT_EQ(::mkfifo(path("fifo.nc").c_str(), 0600), 0);
    // A profile product of no radii: radius, its fields' first dimension,
    // made the unlimited one with no record.
    profile_product(dir, "prof.nc");
    std::string cdl = ncdump("-h", dir / "prof.nc");
    // The text replaced is 13 characters long with its tab and relies on the fixture's 6 radii. If
    // it is not found, replace throws, so the case cannot quietly run on an unchanged product. The
    // header dump has no data, which leaves the unlimited dimension at length 0.
    cdl.replace(cdl.find("\tradius = 6 ;"), 13, "\tradius = UNLIMITED ;");
    dir.write("no_columns.cdl", cdl);
    run_checked("ncgen -o " + quoted(dir / "no_columns.nc") + " " + quoted(dir / "no_columns.cdl"));

    const std::pair<const char*, const char*> cases[] = {
        {"empty.nc", "open: an empty file, not a netCDF file"},
        {"text.nc", "open: not a netCDF file (neither the classic nor the netCDF-4 signature)"},
        {"folder.nc", "open: a directory, not a regular file"},
        {"fifo.nc", "open: a FIFO or pipe, not a regular file"},
        {"missing.nc", "open: No such file or directory"},
        {"no_columns.nc", "dimension radius has length 0: the profile product holds no values"},
        {"broken.nc", "open: NetCDF: HDF error (netCDF error -101)"},
    };
    // One run per input, so the error stream holds that input's line alone and one failure cannot
    // hide another.
    for (const auto& [name, message] : cases) {
        const CfcastRun r = cfcast({path(name)});
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_EQ(r.err, "cfcast: " + path(name) + ": " + message + "\n");
        EXPECT_FALSE(dir.exists(cf_copy_path(name).string())) << name;
    }
}

// A full disk (a file size limit here, which fails every write as a full
// disk does, with the limit's own reason) refuses the copy with the
// system's reason before anything is written; nothing is left.
TEST(CfcastProgram, FullDiskIsReportedWithTheSystemsReason) {
    TempDir dir;
    volume_product(dir, "vol.nc");
    // With 0 no byte can be written; 16 would let a file be started, so that case shows the size
    // is weighed beforehand.
    for (const char* blocks : {"0", "16"}) {
        SCOPED_TRACE(blocks);
        int status = 0;
        // The limit is set in the child shell and leaves the test process alone. Exceeding it
        // raises SIGXFSZ, which would kill the program; ignored, as the child inherits it, the
        // write fails with an error instead. The redirections work from left to right: errors go
        // to the captured stream, then standard output is dropped.
        const std::string err = run_command("cd " + quoted(dir.path()) + " && ulimit -f " + blocks +
                                                " && trap '' XFSZ && " + CFCAST_BIN + " vol.nc 2>&1 >/dev/null",
                                            status);
        EXPECT_EQ(status, 1);
        EXPECT_TRUE(std::regex_match(err, std::regex("cfcast: vol_cf.nc: no room for it \\(\\d+ bytes\\): File too large\n")))
            << err;
        // The names after vol.nc are the companions that volume_product writes; neither a copy nor
        // a part of one may join them.
        EXPECT_EQ(dir.listing(), listing_of({"vol.nc", "vol.nc.ruv", "parameters.txt", "fort.81", "infiles",
                                             "outfiles"}));
    }
}

// main: the exit statuses and streams of the built program.
TEST(CfcastProgram, ExitStatuses) {
    TempDir dir;
    volume_product(dir, "vol.nc");
    // Runs the program from inside the directory, so messages carry bare file names. The error
    // file is truncated by each run and holds the latest one's text.
    const auto run = [&](const std::string& args, std::string& err) {
        const std::string command = "cd " + quoted(dir.path()) + " && " + CFCAST_BIN + " " + args + " 2>" +
                                    quoted(dir / "err") + " >/dev/null";
        const int raw = std::system(command.c_str());
        err = dir.read("err");
        // std::system returns a wait status, not the exit status: on Linux an exit with 2 comes
        // back as 512. A program ended by a signal gives -1, which equals none of the expected
        // values.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    std::string err;
    EXPECT_EQ(run("--help", err), 0);
    EXPECT_EQ(run("--frobnicate vol.nc", err), 2);
    EXPECT_EQ(lines_of(err).size(), 1u) << err;
    // One good product does not hide the failure of the other: the status is 1 although vol.nc
    // itself is not complained of.
    EXPECT_EQ(run("vol.nc missing.nc", err), 1);
    EXPECT_EQ(err, "cfcast: missing.nc: open: No such file or directory\n");
    EXPECT_EQ(run("vol.nc", err), 0);
    EXPECT_EQ(err, "");
    EXPECT_TRUE(dir.exists("vol_cf.nc"));
}

}  // namespace
}  // namespace radar::testing
