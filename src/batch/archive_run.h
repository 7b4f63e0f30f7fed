#pragma once
// One job archive converted as tarscript converts it, but in a private
// scratch directory: the members the converters need extracted, the
// analyses found (and waited for), volcast and legcast run, the products
// gzipped into the output directory, the scratch directory removed.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch/summary.h"

namespace radar::batch {

// A file of the run that no product may replace (by device and inode).
struct RunInput {
    dev_t device;
    ino_t inode;
    std::string name;
};

struct BatchOptions {
    std::filesystem::path out_dir;       // products (NAME.nc.gz)
    std::filesystem::path analyses_dir;  // BASE*.w.gz; empty: beside each archive
    std::filesystem::path logs_dir;      // NAME.log and NAME.result
    std::filesystem::path scratch_dir;   // where this run's scratch directory goes
    std::filesystem::path run_dir;       // this run's own directory in it (RunScratch)
    std::filesystem::path bin_dir;       // volcast and legcast
    double wait_seconds = 0.0;           // how long to wait for an analysis
    double poll_seconds = 1.0;           // how often to look while waiting
    bool resume = false;                 // skip archives whose products are complete
    int gzip_level = 6;                  // deflate level of the products (6: gzip's default)
    int converter_threads = 0;           // RADARCAST_THREADS for the converters; 0: as inherited
    bool pictures = false;               // quicklook's pictures into OUT/pictures/NAME/
    bool vortex = false;                 // vortexcast on the volume products, lines into OUT/.vortex/NAME.csv
    std::vector<RunInput> inputs;        // the run's lists and archives
};

struct ArchiveJob {
    std::string name;            // the archive's NAME (checked as jobwright checks it)
    std::filesystem::path path;  // the archive file
    std::string fault;           // why the archive is refused before it is read; empty: none
};

// The endings of an archive file: NAME.tar, NAME.tar.gz, NAME.tgz,
// NAME.tar.bz2, NAME.tar.xz.
const std::vector<std::string>& archive_endings();

// The job for an archive file NAME.tar (or another of the endings).  A file
// name without one of them, or a NAME jobwright would not take, gives a job
// with its fault.
ArchiveJob job_for_archive(const std::filesystem::path& archive);

// The jobs of a list in the form of listanalysis.tars (NAME per line, cut and
// checked as jobwright does), each archive the file beside the list with one
// of the endings (a NAME for which none exists: NAME.tar; for which several
// exist: a fault).  A line jobwright would refuse, or a NAME listed before,
// gives a job with its fault.  Throws InputError when the list cannot be
// read (a line longer than 1 MiB, a NUL byte).
std::vector<ArchiveJob> jobs_from_list(const std::filesystem::path& list);

// The outcome of a refused job: `failed`, no products, no log.
ArchiveResult refused_result(const ArchiveJob& job);

// The products the archive's lists name, as they are called in the output
// directory.  Throws InputError when the archive cannot be read or a name is
// unfit.
std::vector<std::string> stored_products(const ArchiveJob& job);

// True when the archive's lists name products, each is claimed for it, and
// every one of them is in the output directory.
bool products_complete(const ArchiveJob& job, const BatchOptions& options);

// The archive's pictures directory (OUT/pictures/NAME) and its part of the
// season's vortex table (OUT/.vortex/NAME.csv).
std::filesystem::path pictures_dir(const BatchOptions& options, const std::string& name);
std::filesystem::path vortex_part(const BatchOptions& options, const std::string& name);

// The analysis whose arrival lets the archive's conversion start
// (ANALYSES/BASE_xy_rel.w.gz, BASE from line 2 of its infiles).  Throws
// InputError when the archive cannot tell.
std::filesystem::path awaited_analysis(const ArchiveJob& job, const BatchOptions& options);

// The options of each of `workers` workers: `options` with the converters'
// threads set to the worker's even share of the CPUs this process may run
// on, unless RADARCAST_THREADS says otherwise (then they inherit it).
std::vector<BatchOptions> worker_options(const BatchOptions& options, int workers);

// Converts one archive; never throws for the archive's own faults (they make
// the result `failed`, with the reasons in `problems` and in the log); a
// stop request makes it `interrupted`.
ArchiveResult convert_archive(const ArchiveJob& job, const BatchOptions& options);

}  // namespace radar::batch
