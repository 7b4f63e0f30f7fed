#include "volume/volcast.h"

#include <string>

#include "analysis/reader.h"
#include "files/commit_batch.h"
#include "files/errors.h"
#include "run/listing.h"
#include "run/pair_loop.h"
#include "text/diag.h"
#include "text/fields.h"
#include "volume/composite.h"
#include "volume/writenetcdf.h"

namespace radar {

namespace {

// Storage sized from each analysis and kept for the next (growing only).
struct VolumeBuffers {
    AnalysisGrids grids;
    VolumeWorkspace work;
};

// One pass; `line` is the pair's line number in the lists.
void convert_pair(const std::string& in_field, const std::string& out_field, long line,
                  const std::filesystem::path& dir, const CfCopies& cf, VolumeBuffers& b, FailureReport& report,
                  CommitBatch& commits, std::ostream& out) {
    out << "INPUT FILE NAME IS " << in_field << '\n';
    const std::string in_name(trim_trailing_blanks(in_field));
    // ICALLTEST: 0 when the input name has exactly 18 characters, which makes
    // the display products be written too.
    const int icalltest = in_name.size() == 18 ? 0 : 1;
    diag(out, "ICALLTEST = ", icalltest);
    out << "OUTPUT FILE NAME IS " << out_field << '\n';

    if (in_name.empty()) throw InputError("infiles", "line " + std::to_string(line) + ": no analysis file name");
    ListedAnalysis a = open_and_list(in_name, dir, out);
    const Header& h = a.file.header();
    ldpln(a.file, b.grids, h.imax(), h.jmax(), h.kmax(), a.iuv, kVolcastReader, out);
    report.analysis_read();
    // The storm-relative winds (allwind) are computed as the volume product
    // writes them.
    const int include = composite_check(h, dir, out);
    writenetcdf({h, in_name, include, icalltest, out_field, line, dir, &cf}, b.grids, b.work, report, commits,
                out);
}

}  // namespace

int run_volcast(const std::filesystem::path& dir, std::ostream& out, std::ostream& err) {
    return run_volcast(dir, out, err, RunSettings{});
}

int run_volcast(const std::filesystem::path& dir, std::ostream& out, std::ostream& err, const RunSettings& settings) {
    VolumeBuffers buffers;
    PairLoop loop{"volcast", "infiles", "outfiles", {}, {},
                  [&](const ListedPair& pair, FailureReport& report, CommitBatch& commits, std::ostream& o) {
                      convert_pair(pair.input, pair.output, pair.line, dir, settings.cf, buffers, report, commits, o);
                  }};
    return run_pair_loop(loop, dir, settings, out, err);
}

}  // namespace radar
