#pragma once
// The season's vortex table assembled from its parts: one small CSV file per
// archive (its header line, then one line per product), written whole by
// whoever converted that archive.  Many workers and nodes each replace only
// their own part, so no two writers ever share a file; the table is made
// from the parts, in the archives' name order, under one header.  A rerun of
// an archive replaces its part, and so its lines, never adding to them.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "files/errors.h"

namespace radar::season {

// A part holds the lines of one archive's analyses: at most this much.
inline constexpr std::uintmax_t kMaxVortexPartBytes = std::uintmax_t{1} << 20;

struct VortexPart {
    std::string archive;  // whose lines these are
    std::string text;     // the part's CSV text
    std::string file;     // where it was read from, for faults
};

struct VortexTable {
    std::string text;  // the header, then every part's lines; empty when no part has a header
    std::map<std::string, std::vector<std::string>> products;  // per archive, its lines' products
    std::vector<InputError> faults;  // parts (or lines of them) left out, one each
};

// The table from `parts`, each read as outside input: a part whose header
// differs from the first part's is left out as a fault, as are lines the
// CSV reader refuses and lines with more fields than the header; the header
// line is written once.  Fields are written back quoted where they need it.
VortexTable assemble_vortex_table(std::vector<VortexPart> parts);

// One CSV record: fields joined by commas, a field holding a comma, a quote
// or a line end quoted with "" for its quotes; ends in "\n".
std::string csv_line(const std::vector<std::string>& fields);

}  // namespace radar::season
