#include "volume/volcast.h"

#include <chrono>
#include <string>

#include "analysis/reader.h"
#include "files/commit_batch.h"
#include "files/errors.h"
#include "files/list_file.h"
#include "run/listing.h"
#include "text/diag.h"
#include "text/fields.h"
#include "volume/composite.h"
#include "volume/writenetcdf.h"

namespace radar {

namespace {

constexpr std::size_t kNameField = 80;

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
    const auto start = std::chrono::steady_clock::now();
    FailureReport report("volcast", out, err);
    const auto finish = [&](int status) {
        if (settings.summary) {
            err << report.summary(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count())
                << '\n';
        }
        return status;
    };
    try {
        ListFile infiles(dir / "infiles");
        ListFile outfiles(dir / "outfiles");
        VolumeBuffers buffers;
        // The products of an analysis are named together once all are
        // made, before the next analysis is read.
        CommitBatch commits;
        for (;;) {
            const auto in_field = infiles.next_field(kNameField);
            if (!in_field) break;
            const auto out_field = outfiles.next_field(kNameField);
            if (!out_field) {
                report.warn(unconverted_warning(*in_field, infiles, outfiles));
                break;
            }
            try {
                convert_pair(*in_field, *out_field, infiles.line_number(), dir, settings.cf, buffers, report,
                             commits, out);
            } catch (const ProductError& e) {
                // Before any product was begun (the header echo file): the
                // analysis gets no products.
                report.product_failed(e);
            } catch (const FileError&) {
                commits.settle();
                throw;
            }
            commits.settle();
            check_written(out, "standard output");
        }
        check_written(out, "standard output");
    } catch (const InputError& e) {
        return finish(report.stopped(e));
    } catch (const OutputError& e) {
        return finish(report.stopped(e));
    }
    return finish(report.status());
}

}  // namespace radar
