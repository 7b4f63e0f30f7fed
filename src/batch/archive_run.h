#pragma once
// One job archive converted as tarscript converts it, but in a private
// scratch directory: the members the converters need extracted, the
// analyses found (and waited for), volcast and legcast run, the products
// gzipped into the output directory, the scratch directory removed.
#include <filesystem>
#include <string>
#include <vector>

#include "batch/summary.h"

namespace radar::batch {

struct BatchOptions {
    std::filesystem::path out_dir;       // products (NAME.nc.gz)
    std::filesystem::path analyses_dir;  // BASE*.w.gz; empty: beside each archive
    std::filesystem::path logs_dir;      // NAME.log and NAME.result
    std::filesystem::path scratch_dir;   // where the private working directories go
    std::filesystem::path bin_dir;       // volcast and legcast
    double wait_seconds = 0.0;           // how long to wait for an analysis
    double poll_seconds = 1.0;           // how often to look while waiting
    bool resume = false;                 // skip archives whose products are complete
    int gzip_level = 6;                  // zlib level of the products (6: gzip's default)
};

struct ArchiveJob {
    std::string name;             // the archive without ".tar" (checked as jobwright checks it)
    std::filesystem::path path;   // the archive file
};

// The job for an archive file NAME.tar; throws InputError when the file name
// does not end in ".tar" or NAME is not a name jobwright would accept.
ArchiveJob job_for_archive(const std::filesystem::path& archive);

// The jobs of a list in the form of listanalysis.tars (NAME per line, cut and
// checked as jobwright does), the archives NAME.tar beside the list.
// Throws InputError for an unfit line.
std::vector<ArchiveJob> jobs_from_list(const std::filesystem::path& list);

// The products the archive's lists name, as they are called in the output
// directory.  Throws InputError when the archive cannot be read.
std::vector<std::string> stored_products(const ArchiveJob& job);

// True when the archive's lists name products and every one of them is in
// the output directory.
bool products_complete(const ArchiveJob& job, const BatchOptions& options);

// Converts one archive; never throws for the archive's own faults (they make
// the result `failed`, with the reasons in `problems` and in the log).
ArchiveResult convert_archive(const ArchiveJob& job, const BatchOptions& options);

}  // namespace radar::batch
