// Atomic outputs: the final name changes only on commit, and nothing is left
// behind by an abandoned output.
#include "files/atomic_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "files/errors.h"
#include "support/workdir.h"
#include "support/expect_throw.h"

namespace radar {
namespace {

using radar::testing::TempDir;

TEST(AtomicFile, FinalNameChangesOnlyOnCommit) {
    TempDir dir;
    dir.write("fort.81", "old\n");
    {
        AtomicFile out(dir / "fort.81");
        EXPECT_EQ(out.temp_path().parent_path(), dir.path());
        std::ofstream(out.temp_path()) << "new\n";
        EXPECT_EQ(dir.read("fort.81"), "old\n");
        out.commit();
    }
    EXPECT_EQ(dir.read("fort.81"), "new\n");
    EXPECT_EQ(dir.listing(), "fort.81\n");
}

TEST(AtomicFile, AbandonedOutputLeavesNothing) {
    TempDir dir;
    dir.write("product", "kept");
    {
        AtomicFile out(dir / "product");
        std::ofstream(out.temp_path()) << "partial";
    }  // destroyed without commit
    {
        AtomicFile out(dir / "fresh");
        out.abandon();
    }
    EXPECT_EQ(dir.read("product"), "kept");
    EXPECT_EQ(dir.listing(), "product\n");
}

TEST(AtomicFile, WriteFileAtomicallyGivesUsualPermissions) {
    TempDir dir;
    write_file_atomically(dir / "tarscript", "echo\n");
    EXPECT_EQ(dir.read("tarscript"), "echo\n");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "tarscript").c_str(), &st), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST(AtomicFile, UnwritableDirectoryIsAProductErrorNamingTheFile) {
    TempDir dir;
    const auto target = dir / "missing-dir" / "out.nc";
    EXPECT_FILE_ERROR(write_file_atomically(target, "x"), ProductError, target.string(), "cannot create: ");
}

}  // namespace
}  // namespace radar
