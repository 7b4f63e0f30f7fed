#pragma once
// Job archives built as the analysis package leaves them (tar of the job
// files and lists, gzipped flight tracks, analyses gzipped beside them), the
// serial tarscript flow run over copies of them for reference, and products
// read back through gunzip.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace radar::testing {

struct JobSpec {
    std::string archive;       // NAME (the file is NAME.tar)
    std::string base;          // 13 characters
    std::string volume_input;  // 18 characters gives display products
    std::string volume_output = {};  // line 1 of outfiles; empty: BASE_xy.nc
    std::string storm = {};          // the volume analysis' storm name; empty: stormgen's
};

// Three jobs: the first with display products.
std::vector<JobSpec> three_jobs();

// Writes `archive_dir`/NAME.tar and the job's four analyses, gzipped, into
// `analysis_dir`.
void build_job(const std::filesystem::path& archive_dir, const std::filesystem::path& analysis_dir, const JobSpec& job);

// The names of the analyses of a job, gzipped (BASE..._xy_rel.w.gz among them).
std::vector<std::string> analysis_files(const JobSpec& job);
std::string awaited_analysis(const JobSpec& job);  // BASE_xy_rel.w.gz

// The products the job writes, gzipped names (NAME.nc.gz).
std::vector<std::string> product_files(const JobSpec& job);

// Runs `command` with /bin/sh in `dir`, output appended to dir/sh.log;
// returns the exit status.
int sh(const std::filesystem::path& dir, const std::string& command);

// Runs the serial flow (tallywright, listofinfiles, jobwright, tarscript) in
// a fresh directory under `dir` holding copies of the archives and analyses;
// returns that directory.
std::filesystem::path tarscript_reference(const std::filesystem::path& dir, const std::filesystem::path& archive_dir,
                                          const std::filesystem::path& analysis_dir, const std::vector<JobSpec>& jobs);

// Every *.nc.gz in `dir`, by name, with its content as `gunzip -c` gives it.
std::map<std::string, std::string> gunzipped_products(const std::filesystem::path& dir);

// The entries of a directory, by name.
std::vector<std::string> entries(const std::filesystem::path& dir);

// The built batchcast started with `args`, its standard output and error
// into files; its process id.
int start_batchcast(const std::vector<std::string>& args, const std::filesystem::path& out_file,
                    const std::filesystem::path& err_file);
// Waits up to `seconds` for process `pid`; its exit status (128 + signal when
// a signal ended it), or -1 when it had not ended (it is then killed).
int wait_exit(int pid, double seconds);

// How a process ended: by a signal (which) or with an exit status.
struct Ended {
    bool signalled = false;
    int code = -1;  // the signal or the exit status; -1: had not ended (it is then killed)
};
Ended wait_end(int pid, double seconds);

// Writes `bin`/volcast and `bin`/legcast as shell scripts with `body`.
void fake_converters(const std::filesystem::path& bin, const std::string& body);

struct Ran {
    int status;
    std::string out, err;
};
// batchcast run to its end (at most two minutes), in a scratch of `dir`.
Ran run_batchcast(const std::vector<std::string>& args, const std::filesystem::path& dir);

}  // namespace radar::testing
