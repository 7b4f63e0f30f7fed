#pragma once
// volcast's run: for each pair of names in the lists `infiles` and
// `outfiles`, read the analysis, list its header, derive the storm-relative
// winds and the composite flag, and write the products.
#include <filesystem>
#include <ostream>

#include "run/options.h"

namespace radar {

// Runs in the working directory `dir`; diagnostics go to `out`, failures to
// `err`.  Returns the exit status: 0 at the end of either list, 1 when an
// input stopped the run or a product could not be written.
int run_volcast(const std::filesystem::path& dir, std::ostream& out, std::ostream& err);
int run_volcast(const std::filesystem::path& dir, std::ostream& out, std::ostream& err, const RunSettings& settings);

}  // namespace radar
