// The analysis file reader on any bytes: readheader, then ldpln in both
// encodings and with both converters' variants.  A file that cannot be read
// must be refused with an InputError; anything else that escapes (a crash, a
// sanitizer report, another exception) is a fault.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "analysis/reader.h"
#include "files/errors.h"
#include "fuzz_support.h"
#include "grid/grid.h"

namespace {

// Headers that claim more grid points than this are not read: a fuzz case
// must not ask for gigabytes (the reader's own check against the file size
// is what the case would test, and a short file fails it either way).
constexpr std::uint64_t kMaxPoints = 4'000'000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace radar;
    static fuzzing::NullStream out;
    const auto path = fuzzing::input_file("analysis.w", data, size);
    for (const ReaderVariant& variant : {kVolcastReader, kLegcastReader}) {
        for (const int iuv : {kWindEncoding, kRuvEncoding}) {
            try {
                AnalysisFile file = readheader(path.filename().string(), path.parent_path());
                const Header& h = file.header();
                if (h.imax() > 0 && h.jmax() > 0 && h.kmax() > 0 &&
                    static_cast<std::uint64_t>(h.imax()) * static_cast<std::uint64_t>(h.jmax()) *
                            static_cast<std::uint64_t>(h.kmax()) >
                        kMaxPoints) {
                    return -1;
                }
                AnalysisGrids grids;
                ldpln(file, grids, h.imax(), h.jmax(), h.kmax(), iuv, variant, out);
                // A read that returns has filled every point of the four
                // grids, and legcast's reader stores no negative zero in w.
                if (h.imax() > 0 && h.jmax() > 0 && h.kmax() > 0) {
                    const std::size_t points = static_cast<std::size_t>(h.imax()) *
                                               static_cast<std::size_t>(h.jmax()) *
                                               static_cast<std::size_t>(h.kmax());
                    for (const Grid3* g : {&grids.u, &grids.v, &grids.w, &grids.dbz}) {
                        FUZZ_CHECK(g->size() == points);
                    }
                    if (variant.positive_zero_w) {
                        for (const float w : grids.w.values) FUZZ_CHECK(!(w == 0.0f && std::signbit(w)));
                    }
                }
            } catch (const InputError&) {
                // Refused with a message: the sound outcome for a broken file.
            }
        }
    }
    return 0;
}
