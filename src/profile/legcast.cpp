#include "profile/legcast.h"

#include <chrono>
#include <string>

#include "files/errors.h"
#include "files/list_file.h"
#include "grid/grid.h"
#include "run/listing.h"
#include "analysis/reader.h"
#include "profile/flight_track.h"
#include "profile/profile_product.h"
#include "text/diag.h"
#include "text/fields.h"
#include "text/fortran_format.h"

namespace radar {

namespace {

constexpr std::size_t kNameField = 80;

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
                  const std::filesystem::path& dir, ProfileBuffers& b, FailureReport& report, std::ostream& out) {
    const char* track_name = flight_track_file(inout);
    read_flight_track(dir / track_name, track_name, b.track);
    derive_flight_level(b.track);

    out << "INPUT FILE NAME IS " << in_field << '\n';
    out << "OUTPUT FILE NAME IS " << out_field << '\n';
    const std::string in_name(trim_trailing_blanks(in_field));
    if (in_name.empty()) {
        throw InputError("infiles_profile", "line " + std::to_string(line) + ": no analysis file name");
    }
    ListedAnalysis a = open_and_list(in_name, dir, out);
    const Header& h = a.file.header();

    const std::string out_name(trim_trailing_blanks(out_field));
    if (out_name.empty()) {
        throw ProductError("outfiles_profile", "line " + std::to_string(line) + ": no output file name");
    }
    check_profile_limits(h, inout, in_name);

    ldpln(a.file, b.grids, h.imax(), h.jmax(), h.kmax(), a.iuv, kLegcastReader, out);
    report.analysis_read();
    const ProfileRequest request{h, in_name, inout, b.track, dir / out_name, out_name};
    write_profile_product(request, b.grids, b.work, out);
    report.product_written();
}

}  // namespace

int inout_from_argument(std::string_view argument) {
    const std::string_view first = argument.substr(0, 3);
    return (first == "OUT" || first == "out") ? kOutbound : kInbound;
}

int inout_from_name(std::string_view input_field) {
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
    const auto start = std::chrono::steady_clock::now();
    FailureReport report("legcast", out, err);
    const auto finish = [&](int status) {
        if (settings.summary) {
            err << report.summary(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count())
                << '\n';
        }
        return status;
    };
    try {
        diag(out, "INOUT = ", inout_from_argument(argument));
        ListFile infiles(dir / "infiles_profile");
        ListFile outfiles(dir / "outfiles_profile");
        ProfileBuffers buffers;
        for (;;) {
            const auto in_field = infiles.next_field(kNameField);
            if (!in_field) break;
            const int inout = inout_from_name(*in_field);
            out << leg_line(*in_field, inout) << '\n';
            const auto out_field = outfiles.next_field(kNameField);
            if (!out_field) {
                report.warn(unconverted_warning(*in_field, infiles, outfiles));
                break;
            }
            try {
                convert_pair(*in_field, *out_field, inout, infiles.line_number(), dir, buffers, report, out);
            } catch (const ProductError& e) {
                report.product_failed(e);
            }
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
