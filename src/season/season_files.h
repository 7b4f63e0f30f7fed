#pragma once
// What the season's page needs from the files a run leaves, read as outside
// input: the summary lines (NAME, STATUS, PRODUCTS, SECONDS, LOG, tab-
// separated, as batchcast prints and collect writes them), the vortex table
// (CSV, a header line then one line per product: product, storm, flight,
// time in ISO 8601 UTC, Vmax and RMW at 2 km, more columns after them), and
// the pictures directory, which holds one directory per archive
// (pictures/NAME/), the pictures of that archive's products in it.
//
// Files are opened the one checked way (files/input_file.h: a FIFO or a
// device is refused at once) and must be at most kMaxTableBytes; a line that is not what it should be is a fault of its
// own (InputError naming the file and the line) and the other lines are
// still read.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/errors.h"
#include "season/season.h"

namespace radar::season {

inline constexpr std::uintmax_t kMaxTableBytes = std::uintmax_t{64} << 20;
inline constexpr std::size_t kMaxCsvFields = 256;
inline constexpr std::size_t kMaxPictures = 512;  // per archive

template <typename T>
struct ReadRows {
    std::vector<T> rows;
    std::vector<InputError> faults;  // the lines left out, one each
};

// What a run says of one archive.  `products` (the product names its lists
// gave) and `reason` are known to batchcast while it runs, not from a
// summary line: empty there.
struct Outcome {
    std::string name;
    Status status = Status::failed;
    std::filesystem::path log;
    std::string reason;
    std::vector<std::string> products;
};

// The whole of a small text file.  Throws InputError when it is not a
// regular file, is larger than `limit` bytes or cannot be read.
std::string read_table_file(const std::filesystem::path& file, std::uintmax_t limit = kMaxTableBytes);

// Summary lines; a later line for the same archive replaces an earlier one
// (a --resume run appended to the same summary).
ReadRows<Outcome> parse_summary(std::string_view text, const std::string& file);
ReadRows<Outcome> read_summary(const std::filesystem::path& file);

// The records of a CSV text (RFC 4180: fields separated by commas, a field
// in double quotes may hold commas, line ends and "" for a quote; CR LF or
// LF line ends).  A record with a stray quote, more than kMaxCsvFields
// fields or a field longer than a line may be is a fault; an unterminated
// quote ends the text with a fault.
struct CsvRecord {
    long line = 0;  // where it starts
    std::vector<std::string> fields;
};
ReadRows<CsvRecord> parse_csv(std::string_view text, const std::string& file);

// The vortex table: columns found by their header names (product, storm,
// flight, time, the first beginning "vmax", the first beginning "rmw", and
// latitude and longitude of the centre when there are such columns), the
// first six by position when the header does not name them.  Empty fields
// are missing values; a time that is not ISO 8601 UTC, or a number that
// does not read whole, is a fault of that line.
ReadRows<VortexRow> parse_vortex_table(std::string_view text, const std::string& file);
ReadRows<VortexRow> read_vortex_table(const std::filesystem::path& file);

// "2005-08-28T12:30:00Z" (seconds, fraction and Z optional; +00:00 too) as
// seconds since 1970; nothing for anything else.
std::optional<std::int64_t> parse_utc(std::string_view text);

// The pictures in `dir` (regular files with a picture's extension, hidden
// temporaries and anything else left out, at most kMaxPictures, sorted by
// name), their paths relative to `page_dir`, captions from their names.
// Pictures of the same kind of different products (the two volume
// products' "maxdbz", two legs' "section") have the part of their product
// names that differs after the caption: "maxdbz (xy)", "maxdbz (rel)".
std::vector<Picture> pictures_in(const std::filesystem::path& dir, const std::filesystem::path& page_dir);

// A picture's caption from its file name: what it shows (the part from the
// picture kind on: "maxdbz", "wind 2.0km", "section"), "display" in front
// for the display products' pictures; the name without extension when no
// kind is in it.
std::string picture_caption(const std::string& file_name);

// The season from the outcomes, the vortex table and the pictures directory
// (pictures/NAME/ of each archive) for a page in `page_dir`.  An archive's
// facts (storm, flight, time, centre, Vmax, RMW) come from the earliest
// vortex row of one of its products: named in `products`, or, when none are
// given, whose pictures are in its directory.  Of an archive's rows of one
// time (its two volume products, their copies: one analysis) the season
// keeps the first, so that the analysis is one point of the storm's chart.
// Logs are linked when they lie below the page's directory.
Season assemble(const std::vector<Outcome>& outcomes, std::vector<VortexRow> vortex,
                const std::filesystem::path& pictures_dir, const std::filesystem::path& page_dir);

}  // namespace radar::season
