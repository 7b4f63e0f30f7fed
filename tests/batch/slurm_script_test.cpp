// The sbatch script: its array, its task command and collection step, the
// shell's reading of it, and the words it refuses to put into shell code.
#include "batch/slurm_script.h"

#include <gtest/gtest.h>

#include "files/errors.h"
#include "job_archives.h"
#include "support/workdir.h"

namespace radar::batch {
namespace {

using radar::testing::TempDir;

SlurmSettings settings() {
    SlurmSettings s;
    s.batchcast = "/opt/radar/bin/batchcast";
    s.list = "/data/season/listanalysis.tars";
    s.tasks = 5;
    s.max_running = 2;
    s.out_dir = "/data/out";
    s.logs_dir = "/data/out/batchcast-logs";
    s.bin_dir = "/opt/radar/bin";
    s.summary = "/data/out/batchcast-logs/summary.tsv";
    s.wait_seconds = 30;
    return s;
}

bool has_line(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

TEST(SlurmScript, OneTaskPerArchiveWithTheCollectionStep) {
    SlurmSettings s = settings();
    s.partition = "batch";
    s.time_limit = "01:00:00";
    const std::string text = slurm_script_text(s);
    EXPECT_EQ(text.rfind("#!/bin/sh\n", 0), 0u);
    EXPECT_TRUE(has_line(text, "#SBATCH --array=1-5%2")) << text;
    EXPECT_TRUE(has_line(text, "#SBATCH --output=/data/out/batchcast-logs/slurm-%A_%a.out")) << text;
    EXPECT_TRUE(has_line(text, "#SBATCH --partition=batch")) << text;
    EXPECT_TRUE(has_line(text, "#SBATCH --time=01:00:00")) << text;
    EXPECT_TRUE(has_line(text, "exec /opt/radar/bin/batchcast one --list /data/season/listanalysis.tars --task "
                               "\"$SLURM_ARRAY_TASK_ID\" \\"))
        << text;
    EXPECT_TRUE(has_line(text, "    --out /data/out --logs /data/out/batchcast-logs --bin /opt/radar/bin --wait 30"))
        << text;
    EXPECT_NE(text.find("--dependency=afterany:\"$SLURM_ARRAY_JOB_ID\" --partition=batch"), std::string::npos) << text;
    EXPECT_NE(text.find("--wrap=\"exec /opt/radar/bin/batchcast collect --list /data/season/listanalysis.tars --logs "
                        "/data/out/batchcast-logs --summary /data/out/batchcast-logs/summary.tsv\""),
              std::string::npos)
        << text;

    // The shell reads it as a script.
    TempDir dir;
    dir.write("job.sbatch", text);
    EXPECT_EQ(testing::sh(dir.path(), "sh -n job.sbatch"), 0);
}

TEST(SlurmScript, OptionalPartsOnlyWhenAsked) {
    SlurmSettings s = settings();
    s.max_running = 0;
    s.analyses_dir = "/data/incoming";
    s.scratch_dir = "/local/tmp";
    s.resume = true;
    s.gzip_level = 1;
    const std::string text = slurm_script_text(s);
    EXPECT_TRUE(has_line(text, "#SBATCH --array=1-5"));
    EXPECT_EQ(text.find("--partition"), std::string::npos);
    EXPECT_EQ(text.find("--time"), std::string::npos);
    EXPECT_NE(text.find(" --analyses /data/incoming --scratch /local/tmp --wait 30 --gzip-level 1 --resume\n"), std::string::npos)
        << text;
}

TEST(SlurmScript, RefusesWhatTheShellWouldNotTakeLiterally) {
    const struct {
        const char* label;
        void (*spoil)(SlurmSettings&);
    } cases[] = {
        {"blank in the output directory", [](SlurmSettings& s) { s.out_dir = "/data/my out"; }},
        {"dollar in the list path", [](SlurmSettings& s) { s.list = "/data/$HOME/list"; }},
        {"quote in the log directory", [](SlurmSettings& s) { s.logs_dir = "/data/it's"; }},
        {"semicolon in the converters' directory", [](SlurmSettings& s) { s.bin_dir = "/opt;rm -rf x"; }},
        {"relative analysis directory", [](SlurmSettings& s) { s.analyses_dir = "incoming"; }},
        {"newline in the partition", [](SlurmSettings& s) { s.partition = "batch\n#SBATCH --uid=0"; }},
        {"blank in the time limit", [](SlurmSettings& s) { s.time_limit = "1 day"; }},
        {"no archives", [](SlurmSettings& s) { s.tasks = 0; }},
    };
    for (const auto& c : cases) {
        SlurmSettings s = settings();
        c.spoil(s);
        EXPECT_THROW(slurm_script_text(s), InputError) << c.label;
    }
}

}  // namespace
}  // namespace radar::batch
