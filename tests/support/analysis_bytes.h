#pragma once
// Analysis files for the reader tests: headers with chosen sizes, plane rows
// from the writer's encoders, and raw little-endian pieces for hand-built
// (broken) record frames.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "grid/grid.h"
#include "analysis/header.h"
#include "analysis/reader.h"
#include "stormgen/analysis_writer.h"
#include "support/workdir.h"
#include "text/fields.h"

namespace radar::testing {

inline std::string le32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    std::string s;
    for (int shift = 0; shift < 32; shift += 8) s += static_cast<char>((u >> shift) & 0xffu);
    return s;
}

inline Header sized_header(const char* keyword, int imax, int jmax, int kmax) {
    Header h = blank_header();
    h.text[0] = keyword;
    h.text[1] = "050828I1";
    h.ints[0] = imax;
    h.ints[1] = jmax;
    h.ints[2] = kmax;
    return h;
}

// The header record of `h` (framed), optionally with extra body bytes.
inline std::string header_record(const Header& h, std::size_t padding = 0) {
    std::string out;
    append_record(out, encode_header(h), padding);
    return out;
}

// A record framed by hand: opening count, body, closing count.
inline std::string frame(std::int32_t open, const std::string& body, std::int32_t close) {
    return le32(open) + body + le32(close);
}

struct ReadResult {
    AnalysisGrids grids;
    std::string printed;
};

// readheader + ldpln with the sizes of the header.
inline ReadResult read_analysis(const TempDir& dir, const std::string& name, int iuv,
                                const ReaderVariant& variant = kVolcastReader) {
    ReadResult r;
    std::ostringstream out;
    AnalysisFile f = readheader(name, dir.path());
    const Header& h = f.header();
    ldpln(f, r.grids, h.imax(), h.jmax(), h.kmax(), iuv, variant, out);
    r.printed = out.str();
    return r;
}

}  // namespace radar::testing
