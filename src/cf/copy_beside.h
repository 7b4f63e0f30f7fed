#pragma once
// The CF copy a converter writes beside each product it has just written
// (volcast --cf, legcast --cf), from the values it still holds in memory
// rather than from a second read of the product.
#include <filesystem>
#include <ostream>
#include <span>
#include <string>

#include "cf/cf_writer.h"
#include "cf/display_copy.h"
#include "files/commit_batch.h"
#include "files/errors.h"

namespace radar {

// A copy's options as a program writes them: `program` and the version as
// its source, the time now and `command` (the program's command line, its
// name first) as its history.
CfOptions cf_options_for(const std::string& program, int deflate, std::span<const std::string> command);

// Writes the CF copy of `product`, just written at `product_path` (which
// messages call `product_name`), under the name cfcast gives it (NAME_cf.nc
// beside it).  The copy is a product of its own: one that cannot be written is
// reported to `report` as a failed product, nothing is left under its name,
// and the run goes on; one that is written puts "PRODUCT -> COPY" on `out`
// and is named now and counted as a product written, or, given `commits`
// (where its product waits), handed to them to be named after its product.
void write_copy_beside(const ProductDescription& product, const CfOptions& options,
                       const std::filesystem::path& product_path, const std::string& product_name,
                       FailureReport& report, std::ostream& out, CommitBatch* commits = nullptr);

// The same for a display product that has just gone complete to `commits`,
// read back from `file` (where it lies until the batch names it), a wind
// product's levels made by `rows` when given: its copy, NAME_cf.nc in `dir`,
// goes to `commits` after it, to be named after its product.  A copy that
// cannot be written is reported as a failed product.
void write_display_copy_beside(const std::filesystem::path& file, const std::string& product_name,
                               const CfOptions& options, const std::filesystem::path& dir, CommitBatch& commits,
                               FailureReport& report, std::ostream& out, const StoredWindRow& rows = {});

}  // namespace radar
