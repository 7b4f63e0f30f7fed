#pragma once
// What both converters do with a fresh analysis before reading its planes:
// open it, check the keyword, and list the header on standard output and in
// the header echo file fort.81.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/header.h"
#include "analysis/reader.h"
#include "files/errors.h"
#include "files/list_file.h"

namespace radar {

inline constexpr const char* kHeaderEchoFile = "fort.81";

// The plane encoding named by a keyword, compared byte for byte: "WIND" or
// "wind" give 0, "RUV " or "ruv " give 1; any other keyword gives nothing.
std::optional<int> encoding_from_keyword(std::string_view keyword);

// KOUNT beyond ±100 becomes 100 (also when it was negative).
std::int32_t clamp_kount(std::int32_t kount);

// The fourteen lines of the header listing.  The echo file's copy differs in
// line 11 only: two decimals instead of three.
std::vector<std::string> header_listing(const Header& h, bool for_echo_file);

struct ListedAnalysis {
    AnalysisFile file;
    int iuv;  // IUV, the plane encoding: 0 WIND, 1 RUV
};

// When the output list `outputs` ends before the input list: the names of
// the analyses left unconverted (`first`, the input name just read, and the
// rest of `inputs`), as the warning that says so.
FileError unconverted_warning(const std::string& first, ListFile& inputs, const ListFile& outputs);

// Opens the analysis `name` (in `dir`), checks its keyword and prints
// "IUV = ", clamps KOUNT, and writes the listing to `out` and atomically to
// fort.81 in `dir`.  An unknown keyword prints the stop line and throws
// InputError.
ListedAnalysis open_and_list(const std::string& name, const std::filesystem::path& dir, std::ostream& out);

}  // namespace radar
