// Atomic outputs: the final name changes only on commit, with the whole new
// file; nothing is left behind by an abandoned output or by a program ended
// by a signal; a link is written through; a file being read is not replaced.
#include "files/atomic_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "files/errors.h"
#include "support/expect_throw.h"
#include "support/workdir.h"

namespace radar {
namespace {

using radar::testing::TempDir;
using Access = AtomicFile::Access;

class AtomicFileAccess : public ::testing::TestWithParam<Access> {};

INSTANTIATE_TEST_SUITE_P(BothKinds, AtomicFileAccess, ::testing::Values(Access::any, Access::named),
                         [](const auto& p) { return std::string(p.param == Access::any ? "Unnamed" : "Named"); });

TEST_P(AtomicFileAccess, FinalNameChangesOnlyOnCommit) {
    TempDir dir;
    dir.write("fort.81", "old\n");
    {
        AtomicFile out(dir / "fort.81", "", GetParam());
        std::ofstream(out.temp_path()) << "new\n";
        EXPECT_EQ(dir.read("fort.81"), "old\n");
        // An unnamed file shows nowhere; a named one only as a hidden temporary.
        if (GetParam() == Access::any) {
            EXPECT_EQ(dir.listing(), "fort.81\n");
        } else {
            EXPECT_EQ(out.temp_path().parent_path(), dir.path());
            EXPECT_EQ(out.temp_path().filename().string().rfind(".fort.81.tmp.", 0), 0u);
        }
        out.commit();
    }
    EXPECT_EQ(dir.read("fort.81"), "new\n");
    EXPECT_EQ(dir.listing(), "fort.81\n");
    // A first file of its name, and the usual permissions either way.
    {
        AtomicFile out(dir / "fresh", "", GetParam());
        std::ofstream(out.temp_path()) << "x";
        out.commit();
    }
    EXPECT_EQ(dir.read("fresh"), "x");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "fresh").c_str(), &st), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_P(AtomicFileAccess, AbandonedOutputLeavesNothing) {
    TempDir dir;
    dir.write("product", "kept");
    {
        AtomicFile out(dir / "product", "", GetParam());
        std::ofstream(out.temp_path()) << "partial";
    }  // destroyed without commit
    {
        AtomicFile out(dir / "fresh", "", GetParam());
        out.abandon();
    }
    EXPECT_EQ(dir.read("product"), "kept");
    EXPECT_EQ(dir.listing(), "product\n");
}

// A link in the final name's place: the file it points to is replaced (a
// dangling link's target created), the link itself stays.
TEST_P(AtomicFileAccess, LinksAreWrittenThrough) {
    TempDir dir;
    std::filesystem::create_directory(dir / "store");
    dir.write("store/real.nc", "old");
    std::filesystem::create_symlink("store/real.nc", dir / "link.nc");
    std::filesystem::create_symlink("store/new.nc", dir / "dangling.nc");
    for (const char* name : {"link.nc", "dangling.nc"}) {
        AtomicFile out(dir / name, "", GetParam());
        std::ofstream(out.temp_path()) << "written through " << name;
        out.commit();
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.nc"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "dangling.nc"));
    EXPECT_EQ(dir.read("store/real.nc"), "written through link.nc");
    EXPECT_EQ(dir.read("store/new.nc"), "written through dangling.nc");
    EXPECT_EQ(dir.listing(), "dangling.nc\nlink.nc\nstore\n");
}

// A file being read cannot be the output, by any name (itself, a link to
// it, a hard link); once it is no longer read it can.
TEST(AtomicFile, FileBeingReadIsNotReplaced) {
    TempDir dir;
    dir.write("a.w", "analysis");
    std::filesystem::create_symlink("a.w", dir / "sym.nc");
    std::filesystem::create_hard_link(dir / "a.w", dir / "hard.nc");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "a.w").c_str(), &st), 0);
    {
        const ReadGuard reading(st.st_dev, st.st_ino, "a.w");
        for (const char* name : {"a.w", "sym.nc", "hard.nc"}) {
            EXPECT_FILE_ERROR(AtomicFile out(dir / name, name), ProductError, name, "is the file being read (a.w)");
        }
    }
    EXPECT_EQ(dir.read("a.w"), "analysis");
    write_file_atomically(dir / "hard.nc", "product");
    EXPECT_EQ(dir.read("hard.nc"), "product");
}

// A program ended by SIGTERM, SIGINT or SIGHUP while writing leaves no
// temporary; an unnamed file leaves nothing even after SIGKILL.
TEST(AtomicFile, SignalsLeaveNoTemporary) {
    struct Case {
        int signal;
        Access access;
    };
    for (const Case c : {Case{SIGTERM, Access::named}, Case{SIGINT, Access::named}, Case{SIGHUP, Access::named},
                         Case{SIGKILL, Access::any}, Case{SIGTERM, Access::any}}) {
        TempDir dir;
        const pid_t pid = ::fork();
        if (pid == 0) {
            AtomicFile out(dir / "product.nc", "", c.access);
            std::ofstream(out.temp_path()) << std::string(100000, 'x');
            ::raise(c.signal);
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << c.signal;
        EXPECT_EQ(dir.listing(), "") << "signal " << c.signal;
    }
}

TEST(AtomicFile, UnwritableDirectoryIsAProductErrorNamingTheFile) {
    TempDir dir;
    const auto target = dir / "missing-dir" / "out.nc";
    EXPECT_FILE_ERROR(write_file_atomically(target, "x"), ProductError, target.string(), "cannot create: ");
    EXPECT_FILE_ERROR(AtomicFile out(target, "out.nc", Access::named), ProductError, "out.nc", "cannot create: ");
}

}  // namespace
}  // namespace radar
