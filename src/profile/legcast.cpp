/*
 * Converts the listed profile analyses one pair at a time. run_legcast hands the pair loop three
 * callbacks: one prints the leg the argument implies, one sets the leg from the input name, and
 * one converts the pair with it. The last two share the captured leg number, so the name must be
 * handled before its pair is converted. Conversion goes from track file to analysis, grids,
 * product and finally the optional CF copy, with all large storage reused between pairs.
 */
#include "profile/legcast.h"

#include <string>

#include "cf/copy_beside.h"
#include "files/errors.h"
#include "grid/grid.h"
#include "run/listing.h"
#include "run/pair_loop.h"
#include "analysis/reader.h"
#include "profile/flight_track.h"
#include "profile/profile_product.h"
#include "text/diag.h"
#include "text/fields.h"
#include "text/fortran_format.h"

namespace radar {

namespace {

// Storage sized from each analysis and kept for the next (growing only).
struct ProfileBuffers {
    AnalysisGrids grids;
    FlightTrack track;
    ProfileWorkspace work;
};

// One pass from the flight-track file on; `line` is the pair's line number
// in the lists.  Throws ProductError when this analysis cannot be converted
// and InputError when the run must stop.
void convert_pair(const std::string& in_field, const std::string& out_field, int inout, long line,
                  const std::filesystem::path& dir, const CfCopies& cf, ProfileBuffers& b, FailureReport& report,
                  std::ostream& out) {
    const char* track_name = flight_track_file(inout);
    // Read afresh for every pair, even when the leg is the same, because derive_flight_level
    // overwrites the raw azimuths.
    read_flight_track(dir / track_name, track_name, b.track);
    derive_flight_level(b.track);

    out << "INPUT FILE NAME IS " << in_field << '\n';
    out << "OUTPUT FILE NAME IS " << out_field << '\n';
    const std::string in_name(trim_trailing_blanks(in_field));
    // A blank input name stops the run with InputError; a blank output name below is a
    // ProductError and fails only this analysis.
    if (in_name.empty()) {
        throw InputError("infiles_profile", "line " + std::to_string(line) + ": no analysis file name");
    }
    ListedAnalysis a = open_and_list(in_name, dir, out);
    const Header& h = a.file.header();

    const std::string out_name(trim_trailing_blanks(out_field));
    if (out_name.empty()) {
        throw ProductError("outfiles_profile", "line " + std::to_string(line) + ": no output file name");
    }
    // Needs only the header, so an unsuitable analysis is refused before its grids are loaded and
    // before it is counted as read.
    check_profile_limits(h, inout, in_name);

    ldpln(a.file, b.grids, h.imax(), h.jmax(), h.kmax(), a.iuv, kLegcastReader, out);
    report.analysis_read();
    // The request refers to the header, input name and track without owning them; a, in_name and b
    // must outlive it.
    const ProfileRequest request{h, in_name, inout, b.track, dir / out_name, out_name};
    write_profile_product(request, b.grids, b.work, out);
    report.product_written();
    // Must follow write_profile_product, which fills b.work with the axes and section that the
    // copy reuses.
    if (cf.wanted) write_profile_copy(request, b.work, cf_options_for("legcast", cf.deflate, cf.command), report, out);
}

}  // namespace

int inout_from_argument(std::string_view argument) {
    // substr shortens a short argument instead of failing, so "" and "OU" both give inbound; so
    // does the mixed-case "Out".
    const std::string_view first = argument.substr(0, 3);
    return (first == "OUT" || first == "out") ? kOutbound : kInbound;
}

int inout_from_name(std::string_view input_field) {
    // The comparison is case-sensitive: "INBOUND" in these columns counts as outbound.
    return columns(input_field, 20, 26) == "inbound" ? kInbound : kOutbound;
}

std::string leg_line(std::string_view input_field, int inout) {
    return columns(input_field, 20, 26) + format_i(inout, 3);
}

const char* flight_track_file(int inout) { return inout == kInbound ? "aziradin" : "aziradout"; }

int run_legcast(const std::filesystem::path& dir, std::string_view argument, std::ostream& out, std::ostream& err) {
    return run_legcast(dir, argument, out, err, RunSettings{});
}

int run_legcast(const std::filesystem::path& dir, std::string_view argument, std::ostream& out, std::ostream& err,
                const RunSettings& settings) {
    ProfileBuffers buffers;
    // Holds no valid leg until the second callback sets it; the third captures it by reference and
    // sees the current pair's value.
    int inout = 0;
    PairLoop loop{"legcast", "infiles_profile", "outfiles_profile",
                  [&](std::ostream& o) { diag(o, "INOUT = ", inout_from_argument(argument)); },
                  [&](const std::string& input, std::ostream& o) {
                      // The leg is named by the input name, whatever the argument says.
                      inout = inout_from_name(input);
                      o << leg_line(input, inout) << '\n';
                  },
                  [&](const ListedPair& pair, FailureReport& report, CommitBatch&, std::ostream& o) {
                      convert_pair(pair.input, pair.output, inout, pair.line, dir, settings.cf, buffers, report, o);
                  }};
    return run_pair_loop(loop, dir, settings, out, err);
}

}  // namespace radar
