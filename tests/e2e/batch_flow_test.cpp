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
#include "support/job_inputs.h"
#include "support/workdir.h"

namespace radar {
namespace {

namespace fs = std::filesystem;
using testing::flight_track;
using testing::summary_text;
using testing::TempDir;
using testing::write_analysis;

int sh(const fs::path& dir, const std::string& command) {
    const std::string line = "cd '" + dir.string() + "' && " + command + " >>batch.log 2>&1";
    return std::system(line.c_str());
}




struct Job {
    std::string archive;  // 27 characters
    std::string base;     // 13 characters
    std::string volume_input;
};

// Builds the job's archive in `dir` and leaves its gzipped analyses beside it.
void build_job(const TempDir& dir, const Job& job) {
    TempDir stage;
    const std::string volume_output = job.base + "_xy.nc";
    const std::string rel = job.base + "_xy_rel.w";
    const std::string in_leg = job.base + "_prof_inbound.w";
    const std::string out_leg = job.base + "_prof_outbnd.w";
    // infiles: the second line carries the base name the script waits for.
    stage.write("infiles", job.volume_input + "\n" + rel + "\n");
    stage.write("outfiles", volume_output + "\n" + job.base + "_xy_rel.nc\n");
    stage.write("infiles_profile", in_leg + "\n" + out_leg + "\n");
    stage.write("outfiles_profile", job.base + "_in.nc\n" + job.base + "_out.nc\n");
    stage.write("aziradin", flight_track(45.0f));
    stage.write("aziradout", flight_track(225.0f));
    stage.write("parameters.txt", "2005 8 28\nKATRINA\n");
    stage.write("summary", summary_text());
    for (const char* job_file : {"jobfile_radar", "jobfile_radar_profile_in", "jobfile_radar_profile_out"}) {
        stage.write(job_file, "job settings\n");
    }
    ASSERT_EQ(sh(stage.path(), "gzip -f jobfile_radar jobfile_radar_profile_in jobfile_radar_profile_out aziradin aziradout"), 0);
    ASSERT_EQ(sh(stage.path(), "tar cf '" + (dir / (job.archive + ".tar")).string() +
                                   "' jobfile_radar.gz jobfile_radar_profile_in.gz jobfile_radar_profile_out.gz "
                                   "infiles outfiles infiles_profile outfiles_profile aziradin.gz aziradout.gz "
                                   "parameters.txt summary"),
              0);
    // The analysis package's outputs, complete and compressed.
    write_analysis(dir / job.volume_input, 24, 20, 38, 3);
    write_analysis(dir / rel, 12, 10, 4, 4);
    write_analysis(dir / in_leg, 30, 2, 6, 5);
    write_analysis(dir / out_leg, 30, 2, 6, 6);
    ASSERT_EQ(sh(dir.path(), "gzip -f " + job.volume_input + " " + rel + " " + in_leg + " " + out_leg), 0);
}

std::set<std::string> entries(const fs::path& dir) {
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

    const std::vector<Job> jobs = {
        {"jobarchive_20050828_0000001", "050828xyz1230", "050828xyz1230_xy.w"},   // 18 characters
        {"jobarchive_20050829_0000002", "050829xyz0400", "050829xyz0400_xyz.w"},  // 19 characters
    };
    std::string list;
    for (const Job& job : jobs) {
        build_job(dir, job);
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
    EXPECT_EQ(sh(dir.path(), "timeout 120 sh tarscript"), 0) << dir.read("batch.log");

    const std::set<std::string> after = entries(dir.path());
    std::set<std::string> expected = {"bin", "batch.log", "listanalysis.tars", "listofinfiles", "tarscript"};
    for (const Job& job : jobs) {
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
    EXPECT_EQ(after, expected) << dir.read("batch.log");
}

}  // namespace
}  // namespace radar
