// Job archives read with libarchive: the converters' members by tarscript's
// patterns, members that would land outside the directory refused, damaged
// archives noticed.
#include "batch/tar_members.h"

#include <gtest/gtest.h>

#include "files/errors.h"
#include "job_archives.h"
#include "support/workdir.h"

namespace radar::batch {
namespace {

namespace fs = std::filesystem;
using radar::testing::TempDir;
using testing::entries;
using testing::sh;

// An archive made by GNU tar from files written into a staging directory.
class TarFixture : public ::testing::Test {
protected:
    void stage(const std::string& name, const std::string& content) { files_.write(name, content); }
    void tar(const std::string& options_and_names) {
        ASSERT_EQ(sh(files_.path(), "tar cf '" + (dir_ / "job.tar").string() + "' " + options_and_names), 0);
    }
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
    const Extraction x = extract_members(archive(), converter_member_patterns(), out_.path());
    EXPECT_EQ(x.extracted, (std::vector<std::string>{"infiles", "infiles_profile", "outfiles", "outfiles_profile",
                                                     "aziradin.gz", "aziradout", "parameters.txt", "summary"}));
    EXPECT_TRUE(x.skipped.empty());
    EXPECT_EQ(out_.read("aziradin.gz"), "content of aziradin.gz");
    EXPECT_EQ(out_.read("summary"), "content of summary");
    EXPECT_FALSE(out_.exists("jobfile_radar.gz"));
}

TEST_F(TarFixture, MembersOutsideThePlainNamesAreSkippedNotFollowed) {
    stage("infiles", "real list\n");
    fs::create_directory(files_ / "azirad_dir");
    stage("azirad_dir/aziradin", "nested\n");
    fs::create_symlink("/etc/passwd", files_ / "summary");
    fs::create_hard_link(files_ / "infiles", files_ / "infiles_profile");
    // A member named outfiles/../../escaped, written with GNU tar's name transform.
    stage("escape", "outside\n");
    tar("infiles infiles_profile azirad_dir/aziradin summary --transform=s,^escape$,outfiles/../../escaped, escape");
    const Extraction x = extract_members(archive(), converter_member_patterns(), out_.path());
    EXPECT_EQ(x.extracted, std::vector<std::string>{"infiles"});
    EXPECT_EQ(x.skipped.size(), 4u);
    EXPECT_EQ(entries(out_.path()), std::vector<std::string>{"infiles"});
    EXPECT_FALSE(fs::exists(out_.path().parent_path() / "escaped"));
}

TEST_F(TarFixture, LaterMemberOfTheSameNameWinsAndDotSlashIsIgnored) {
    stage("summary", "first\n");
    tar("summary");
    stage("summary", "second\n");
    ASSERT_EQ(sh(files_.path(), "tar rf '" + archive().string() + "' ./summary"), 0);
    const Extraction x = extract_members(archive(), converter_member_patterns(), out_.path());
    EXPECT_EQ(x.extracted, std::vector<std::string>{"summary"});
    EXPECT_EQ(out_.read("summary"), "second\n");
    EXPECT_EQ(read_members(archive(), {"summary"}).at("summary"), "second\n");
}

TEST_F(TarFixture, CompressedTarIsReadAsTarReadsIt) {
    stage("infiles", "a\nb\n");
    ASSERT_EQ(sh(files_.path(), "tar czf '" + archive().string() + "' infiles"), 0);
    const auto members = read_members(archive(), {"infiles", "outfiles"});
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members.at("infiles"), "a\nb\n");
}

TEST_F(TarFixture, DamagedArchivesAreErrors) {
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
        EXPECT_THROW(extract_members(archive(), converter_member_patterns(), out_.path()), InputError) << c.label;
        EXPECT_THROW(read_members(archive(), {"infiles"}), InputError) << c.label;
    }
    EXPECT_THROW(read_members(dir_ / "missing.tar", {"infiles"}), InputError);
}

}  // namespace
}  // namespace radar::batch
