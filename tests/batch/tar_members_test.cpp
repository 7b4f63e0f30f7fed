// Job archives read with libarchive: the converters' members by tarscript's
// patterns, members that would land outside the directory or are not files
// of their own refused, bounds on what a member may hold, damaged and
// unreadable archives noticed.
#include "batch/tar_members.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "files/errors.h"
#include "support/expect_throw.h"
#include "support/job_archives.h"
#include "support/workdir.h"

namespace radar::batch {
namespace {

namespace fs = std::filesystem;
using radar::testing::TempDir;
using testing::entries;
using testing::sh;

std::vector<std::string> skipped_names(const Extraction& x) {
    std::vector<std::string> names;
    for (const SkippedMember& s : x.skipped) names.push_back(s.name);
    return names;
}

// An archive made by GNU tar from files written into a staging directory.
class TarFixture : public ::testing::Test {
protected:
    void stage(const std::string& name, const std::string& content) { files_.write(name, content); }
    void tar(const std::string& options_and_names) {
        ASSERT_EQ(sh(files_.path(), "tar cf '" + archive().string() + "' " + options_and_names), 0);
    }
    void append(const std::string& options_and_names) {
        ASSERT_EQ(sh(files_.path(), "tar rf '" + archive().string() + "' " + options_and_names), 0);
    }
    Extraction extract() { return extract_members(archive(), converter_member_patterns(), out_.path()); }
    fs::path archive() const { return dir_ / "job.tar"; }

    TempDir files_, dir_, out_;
};

TEST_F(TarFixture, ExtractsTheConverterMembersOnly) {
    for (const char* n : {"jobfile_radar.gz", "infiles", "infiles_profile", "outfiles", "outfiles_profile",
                          "aziradin.gz", "aziradout", "parameters.txt", "summary", "summary.old", "notes"}) {
        stage(n, std::string("content of ") + n);
    }
    tar("jobfile_radar.gz infiles infiles_profile outfiles outfiles_profile aziradin.gz aziradout parameters.txt "
        "summary summary.old notes");
    const Extraction x = extract();
    EXPECT_EQ(x.extracted, (std::vector<std::string>{"infiles", "infiles_profile", "outfiles", "outfiles_profile",
                                                     "aziradin.gz", "aziradout", "parameters.txt", "summary"}));
    EXPECT_TRUE(x.skipped.empty());
    EXPECT_EQ(out_.read("aziradin.gz"), "content of aziradin.gz");
    EXPECT_EQ(out_.read("summary"), "content of summary");
    EXPECT_FALSE(out_.exists("jobfile_radar.gz"));
}

TEST_F(TarFixture, MembersThatAreNotPlainFilesAreSkippedNotFollowed) {
    stage("notes", "the notes\n");
    stage("infiles", "real list\n");
    fs::create_directory(files_ / "azirad_dir");
    stage("azirad_dir/aziradin", "nested\n");
    fs::create_symlink("/etc/passwd", files_ / "summary");
    // Hard links named like the lists: GNU tar stores them as links to the
    // first name, with no data of their own.
    fs::create_hard_link(files_ / "notes", files_ / "outfiles");
    fs::create_hard_link(files_ / "infiles", files_ / "infiles_profile");
    ASSERT_EQ(::mkfifo((files_ / "parameters.txt").c_str(), 0644), 0);
    // A member named outfiles_profile/../../escaped, written with GNU tar's name transform.
    stage("escape", "outside\n");
    tar("notes infiles infiles_profile outfiles azirad_dir/aziradin summary parameters.txt "
        "--transform=s,^escape$,outfiles_profile/../../escaped, escape");
    const Extraction x = extract();
    EXPECT_EQ(x.extracted, std::vector<std::string>{"infiles"});
    EXPECT_EQ(skipped_names(x), (std::vector<std::string>{"infiles_profile", "outfiles", "azirad_dir/aziradin",
                                                          "summary", "parameters.txt",
                                                          "outfiles_profile/../../escaped"}));
    EXPECT_EQ(x.skipped[1].why, "a hard link to 'notes', not a file");
    EXPECT_EQ(x.skipped[3].why, "a symbolic link, not a file");
    EXPECT_EQ(x.skipped[4].why, "a FIFO, not a file");
    EXPECT_EQ(entries(out_.path()), std::vector<std::string>{"infiles"});
    EXPECT_FALSE(fs::exists(out_.path().parent_path() / "escaped"));
    // Read into memory, the links are not lists either (never an empty one).
    const auto lists = read_members(archive(), {"infiles", "outfiles", "infiles_profile"});
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists.at("infiles"), "real list\n");
}

TEST_F(TarFixture, LaterMemberOfTheSameNameWinsWhateverItsLeadingDotSlashes) {
    const struct {
        const char* label;
        std::string later_name;  // tar --transform expression giving the appended member's stored name
        bool later_is_file;
        std::string expected;  // what summary holds afterwards; empty: not extracted
    } cases[] = {
        {"./summary", "s,^,./,", true, "second\n"},
        {"././summary", "s,^,././,", true, "second\n"},
        {"./././summary", "s,^,./././,", true, "second\n"},
        {"a later symbolic link replaces the file", "s,^link$,summary,", false, ""},
    };
    for (const auto& c : cases) {
        stage("summary", "first\n");
        tar("summary");
        stage("summary", "second\n");
        if (c.later_is_file) {
            append("--transform='" + c.later_name + "' summary");
        } else {
            fs::remove(files_ / "link");
            fs::create_symlink("/etc/passwd", files_ / "link");
            append("--transform='" + c.later_name + "' link");
        }
        fs::remove(out_ / "summary");
        const Extraction x = extract();
        if (c.expected.empty()) {
            EXPECT_TRUE(x.extracted.empty()) << c.label;
            EXPECT_FALSE(out_.exists("summary")) << c.label;
            EXPECT_TRUE(read_members(archive(), {"summary"}).empty()) << c.label;
        } else {
            EXPECT_EQ(x.extracted, std::vector<std::string>{"summary"}) << c.label;
            EXPECT_EQ(out_.read("summary"), c.expected) << c.label;
            EXPECT_EQ(read_members(archive(), {"summary"}).at("summary"), c.expected) << c.label;
        }
    }
    EXPECT_EQ(plain_member_name("././infiles"), "infiles");
    EXPECT_EQ(plain_member_name(".//infiles"), "/infiles");
}

TEST_F(TarFixture, CompressedTarIsReadAsTarReadsIt) {
    stage("infiles", "a\nb\n");
    for (const char* flag : {"z", "j", "J"}) {
        ASSERT_EQ(sh(files_.path(), std::string("tar c") + flag + "f '" + archive().string() + "' infiles"), 0);
        const auto members = read_members(archive(), {"infiles", "outfiles"});
        ASSERT_EQ(members.size(), 1u) << flag;
        EXPECT_EQ(members.at("infiles"), "a\nb\n") << flag;
    }
}

TEST_F(TarFixture, MembersBeyondTheBoundsAreRefused) {
    // A sparse list of 10 GB in an archive of a few KB: refused from its header.
    ASSERT_EQ(sh(files_.path(), "printf 'a.w\\nb.w\\n' > infiles && truncate -s 10G infiles"), 0);
    tar("-S infiles");
    EXPECT_LT(fs::file_size(archive()), 100'000u);
    EXPECT_FILE_ERROR(extract(), InputError, archive().string(), "member 'infiles' holds 10737418240 bytes");
    EXPECT_FILE_ERROR(read_members(archive(), {"infiles"}), InputError, archive().string(), "at most 16 MiB");
    EXPECT_EQ(entries(out_.path()), std::vector<std::string>{});

    // Exactly the bound is taken.
    ASSERT_EQ(sh(files_.path(), "rm infiles && truncate -s 16M infiles"), 0);
    tar("infiles");
    EXPECT_EQ(extract().extracted, std::vector<std::string>{"infiles"});
    EXPECT_EQ(fs::file_size(out_ / "infiles"), kMaxMemberBytes);

    // Thousands of members matching the patterns.
    ASSERT_EQ(sh(files_.path(), "rm infiles && for i in $(seq 1 70); do echo x > summary$i; done"), 0);
    tar("--transform='s,^summary,azirad,' summary*");
    EXPECT_FILE_ERROR(extract(), InputError, archive().string(), "more than 64 members");
}

TEST_F(TarFixture, DamagedOrUnreadableArchivesAreErrors) {
    stage("infiles", std::string(20000, 'x'));
    stage("summary", "s\n");
    tar("infiles summary");
    const std::string good = radar::testing::read_file(archive());
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"not a tar", "this is not an archive at all, just some text that goes on for a while\n"},
        {"cut inside a member", good.substr(0, 5000)},
        {"garbled header", std::string(512, '\x7f') + good.substr(512)},
    };
    for (const auto& c : cases) {
        radar::testing::write_file(archive(), c.bytes);
        EXPECT_THROW(extract(), InputError) << c.label;
        EXPECT_THROW(read_members(archive(), {"infiles"}), InputError) << c.label;
    }
    // The reason is said, and the archive named once (by the error's file).
    EXPECT_FILE_ERROR(read_members(dir_ / "missing.tar", {"infiles"}), InputError, (dir_ / "missing.tar").string(),
                      "cannot open: No such file or directory");
    // A FIFO is refused at once, without waiting for a writer.
    ASSERT_EQ(::mkfifo((dir_ / "fifo.tar").c_str(), 0644), 0);
    EXPECT_FILE_ERROR(read_members(dir_ / "fifo.tar", {"infiles"}), InputError, (dir_ / "fifo.tar").string(),
                      "a FIFO or pipe, not a regular file");
}

}  // namespace
}  // namespace radar::batch
