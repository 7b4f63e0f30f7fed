#pragma once
// The CF copy of a volume or profile product: netCDF-4 (classic model), the
// time first and unlimited, every array transposed into CF order, units,
// standard names, long names, axes and fill values as the cf_layout tables
// give them, the header attributes under their own names and the settings
// under the CF names of cf_names.h, each field chunked by level plane and
// deflated with shuffle.  Written atomically like every product.
#include <filesystem>
#include <string>

#include "cf/product_description.h"
#include "files/commit_batch.h"
#include "files/errors.h"

namespace radar {

inline constexpr const char* kCfConventions = "CF-1.8";

struct CfOptions {
    int deflate = 1;       // deflate level 0 (none) to 9
    std::string source;    // program and version, for the `source` attribute
    std::string history;   // the line for `history`: time and command
};

// Where a finished copy goes: named now (nothing given), or handed to
// `batch`, which names it after the outputs added before it and reports its
// outcome to `report`.
struct CopyCommit {
    CommitBatch* batch = nullptr;
    FailureReport* report = nullptr;
};

// Writes the copy of `product` to `path`; `name` is how messages call it.
// Throws ProductError when the description lacks an array or holds one of
// the wrong size, when its FLTNAME holds no calendar date, or when the copy
// cannot be written; nothing is then left under `path`.
void write_cf_copy(const ProductDescription& product, const CfOptions& options, const std::filesystem::path& path,
                   const std::string& name, CopyCommit commit = {});

}  // namespace radar
