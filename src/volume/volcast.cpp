#include "volume/volcast.h"

#include <string>
#include <vector>

#include "files/errors.h"
#include "files/list_file.h"
#include "grid/grid.h"
#include "run/listing.h"
#include "analysis/reader.h"
#include "text/diag.h"
#include "text/fields.h"
#include "volume/allwind.h"
#include "volume/composite.h"
#include "volume/writenetcdf.h"

namespace radar {

namespace {

constexpr std::size_t kNameField = 80;

// Grids sized from each analysis and kept for the next (growing only).
struct VolumeBuffers {
    AnalysisGrids grids;
    Grid3 ws, tw, rw;
    VolumeWorkspace volume;
};

// One pass; returns the failures of products that could not be written.
// `line` is the pair's line number in the lists.
std::vector<ProductError> convert_pair(const std::string& in_field, const std::string& out_field, long line,
                                       const std::filesystem::path& dir, VolumeBuffers& b, std::ostream& out) {
    out << "INPUT FILE NAME IS " << in_field << '\n';
    const std::string in_name(trim_trailing_blanks(in_field));
    const int icalltest = in_name.size() == 18 ? 0 : 1;
    diag(out, "ICALLTEST = ", icalltest);
    out << "OUTPUT FILE NAME IS " << out_field << '\n';

    if (in_name.empty()) throw InputError("infiles", "line " + std::to_string(line) + ": no analysis file name");
    ListedAnalysis a = open_and_list(in_name, dir, out);
    const Header& h = a.file.header();
    ldpln(a.file, b.grids, h.imax(), h.jmax(), h.kmax(), a.iuv, kVolcastReader, out);
    allwind(h.dx(), h.dy(), h.x0(), h.y0(), h.imax(), h.jmax(), h.kmax(), b.grids.u, b.grids.v, b.ws, b.tw, b.rw);
    const int include = composite_check(h, dir, out);

    const std::string out_name(trim_trailing_blanks(out_field));
    if (out_name.empty()) throw ProductError("outfiles", "line " + std::to_string(line) + ": no output file name");
    VolumeFields fields{b.grids.u, b.grids.v, b.grids.w, b.grids.dbz, b.ws, b.rw, b.tw};
    VolumeRequest request{h, in_name, fields, include, dir / out_name, out_name, dir};
    return writenetcdf(request, icalltest, out_field, b.volume, out);
}

}  // namespace

int run_volcast(const std::filesystem::path& dir, std::ostream& out, std::ostream& err) {
    bool product_failed = false;
    try {
        ListFile infiles(dir / "infiles");
        ListFile outfiles(dir / "outfiles");
        VolumeBuffers buffers;
        for (;;) {
            const auto in_field = infiles.next_field(kNameField);
            if (!in_field) break;
            const auto out_field = outfiles.next_field(kNameField);
            if (!out_field) break;
            std::vector<ProductError> failures;
            try {
                failures = convert_pair(*in_field, *out_field, infiles.line_number(), dir, buffers, out);
            } catch (const ProductError& e) {
                failures.push_back(e);
            }
            out.flush();
            for (const auto& e : failures) err << error_line("volcast", e) << '\n';
            product_failed = product_failed || !failures.empty();
        }
    } catch (const InputError& e) {
        out.flush();
        err << error_line("volcast", e) << '\n';
        return 1;
    }
    out.flush();
    return product_failed ? 1 : 0;
}

}  // namespace radar
