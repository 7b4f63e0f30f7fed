// The whole batch flow run for real, as an operator runs it: tallywright,
// sh listofinfiles, jobwright, sh tarscript, over job archives built with
// tar and gzip.  Checks that every analysis is converted and compressed,
// that display products appear exactly for the job whose input name has 18
// characters, and that the job files are cleaned up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "stormgen/storm.h"
#include "support/job_archives.h"
#include "support/workdir.h"

namespace radar {
namespace {

namespace fs = std::filesystem;
using testing::build_job;
using testing::JobSpec;
using testing::sh;
using testing::TempDir;

std::set<std::string> entry_set(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename());
    return names;
}

TEST(BatchFlow, ConvertsEveryArchiveAndCleansUp) {
    TempDir dir;
    // The converters' directory, reached through links so that its path
    // holds only characters a script may carry.
    fs::create_directory(dir / "bin");
    fs::create_symlink(VOLCAST_BIN, dir / "bin" / "volcast");
    fs::create_symlink(LEGCAST_BIN, dir / "bin" / "legcast");

    const std::vector<JobSpec> jobs = {
        {"jobarchive_20050828_0000001", "050828xyz1230", "050828xyz1230_xy.w"},   // 18 characters
        {"jobarchive_20050829_0000002", "050829xyz0400", "050829xyz0400_xyz.w"},  // 19 characters
    };
    std::string list;
    for (const JobSpec& job : jobs) {
        build_job(dir.path(), dir.path(), job);
        if (HasFatalFailure()) return;
        list += job.archive + "\n";
    }
    dir.write("listanalysis.tars", list);

    ASSERT_EQ(sh(dir.path(), TALLYWRIGHT_BIN), 0);
    ASSERT_EQ(sh(dir.path(), "sh listofinfiles"), 0);
    EXPECT_EQ(dir.read("infilelist"), "050828xyz1230_xy_rel.w\n050829xyz0400_xy_rel.w\n");
    ASSERT_EQ(sh(dir.path(), std::string(JOBWRIGHT_BIN) + " '" + (dir / "bin").string() + "/'"), 0);
    // The wait loop polls every minute; the awaited files are in place, so a
    // run that takes long has gone wrong.
    EXPECT_EQ(sh(dir.path(), "timeout 120 sh tarscript"), 0) << dir.read("sh.log");

    const std::set<std::string> after = entry_set(dir.path());
    std::set<std::string> expected = {"bin", "sh.log", "listanalysis.tars", "listofinfiles", "tarscript"};
    for (const JobSpec& job : jobs) {
        expected.insert(job.archive + ".tar");
        for (const std::string& name : {job.volume_input, job.base + "_xy_rel.w", job.base + "_prof_inbound.w",
                                        job.base + "_prof_outbnd.w"}) {
            expected.insert(name + ".gz");
        }
        for (const std::string& product :
             {job.base + "_xy.nc", job.base + "_xy_rel.nc", job.base + "_in.nc", job.base + "_out.nc"}) {
            expected.insert(product + ".gz");
        }
    }
    // Only the first job's input name has 18 characters.
    expected.insert("ZEPRAMaxdb_050828xyz1230z.nc.gz");
    expected.insert("ZEPRAWindComponents_050828xyz1230z.nc.gz");
    // The header echo file of the last conversion stays.
    expected.insert("fort.81");
    EXPECT_EQ(after, expected) << dir.read("sh.log");
}

}  // namespace
}  // namespace radar
