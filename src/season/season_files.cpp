/*
 * Reads the files a run left and joins them into a Season. The table parsers work on text already
 * in memory and collect a fault for each bad line or record, so one of them does not lose the
 * rest; a file over its size limit throws instead. pictures_in lists and captions the pictures of
 * one directory. assemble ties the three together: outcomes give the archives, product names or
 * picture names lead each archive to its vortex rows, and the first of those rows supplies its
 * storm, time and scalars. Paths that reach the page pass through below, which makes them relative
 * to the page's directory.
 */
#include "season/season_files.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <sstream>

#include "files/input_file.h"
#include "text/lines.h"

namespace radar::season {

namespace fs = std::filesystem;

namespace {

// The size is compared first because the subtraction is unsigned and would wrap for a string
// shorter than the tail.
bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Returns a view into the caller's text, valid only as long as that text is. Blanks and tabs are
// removed, but not carriage returns or newlines.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Builds the error without throwing it, so that parsers can add it to their faults and read on.
InputError line_fault(const std::string& file, long line, const std::string& what) {
    return InputError(file, "line " + std::to_string(line) + ": " + what);
}

// A number that reads whole (blanks about it allowed); nothing for an empty field.
std::optional<double> number_field(std::string_view field, bool& bad) {
    field = trimmed(field);
    // An empty field is a missing value and leaves bad alone. bad is only ever set here, never
    // cleared, so one flag can cover several fields of a row.
    if (field.empty()) return std::nullopt;
    double v = 0.0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
    // Requires the number to use up the field: "12.5x" stops at the x and is bad. The finite test
    // is needed because from_chars also accepts "inf" and "nan".
    if (ec != std::errc() || end != field.data() + field.size() || !std::isfinite(v)) {
        bad = true;
        return std::nullopt;
    }
    return v;
}

// Reads exactly n decimal digits at a fixed position, with no sign or blank allowed. On failure
// value may already hold some of the digits, so use it only after true.
bool digits(std::string_view s, std::size_t at, std::size_t n, int& value) {
    if (at + n > s.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

// Days from 1970-01-01 to the date (proleptic Gregorian).
std::int64_t days_from_civil(std::int64_t y, int m, int d) {
    // Counts years from March, so that a leap day falls at the end of its year and January and
    // February belong to the year before. 1970-01-01 becomes year 1969 with era 4, yoe 369, doy
    // 306 and doe 135080; 4 * 146097 + 135080 is 719468, which the last line brings to 0.
    y -= m <= 2;
    // The shift by 399 makes the division round down for negative years, which keeps yoe within 0
    // to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// m must be 1 to 12, as it indexes the table; parse_utc tests the month before it calls this.
int days_in_month(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

// The product's name as its pictures begin: no directory, no .gz, no .nc.
std::string product_stem(std::string_view product) {
    // The endings come off from the outside in, so "out/a.nc.gz" gives "a". With the two tests
    // exchanged, the ".nc" under a ".gz" would stay.
    const auto slash = product.rfind('/');
    if (slash != std::string_view::npos) product.remove_prefix(slash + 1);
    if (ends_with(product, ".gz")) product.remove_suffix(3);
    if (ends_with(product, ".nc")) product.remove_suffix(3);
    return std::string(product);
}

// Tells whether a picture's file name begins with the product's name. The added underscore stops
// "050828H1" from claiming a picture of "050828H10".
bool picture_of(const std::string& picture_file, const std::string& stem) {
    if (stem.empty()) return false;
    const std::string name = fs::path(picture_file).filename().string();
    if (name.rfind(stem + "_", 0) == 0) return true;
    // A CF copy's row belongs to the pictures of the product it copies.
    return ends_with(stem, "_cf") && name.rfind(stem.substr(0, stem.size() - 3) + "_", 0) == 0;
}

// `path` relative to `base` when it lies below it; nothing otherwise.
std::optional<std::string> below(const fs::path& path, const fs::path& base) {
    std::error_code ec;
    // Both paths are made absolute and have their links resolved before they are compared, so a
    // link inside base that leads elsewhere counts as lying outside it.
    const fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) return std::nullopt;
    const fs::path b = fs::weakly_canonical(fs::absolute(base, ec), ec);
    if (ec) return std::nullopt;
    const fs::path rel = p.lexically_relative(b);
    if (rel.empty() || rel.is_absolute()) return std::nullopt;
    // Any ".." left in the relative path means that it climbs out of base.
    for (const auto& part : rel) {
        if (part == "..") return std::nullopt;
    }
    // generic_string gives '/' as the separator on every platform, as Picture requires.
    return rel.generic_string();
}

}  // namespace

// Reads the whole file into memory, up to limit bytes. A file of exactly limit bytes is still
// accepted.
std::string read_table_file(const fs::path& file, std::uintmax_t limit) {
    const InputFile in(file, file.string(), "cannot open");
    const auto too_large = [&] {
        return InputError(file.string(), "larger than " + std::to_string(limit >> 20) + " MiB: not a table of this kind");
    };
    // The size is tested before anything is read, so a file already too large costs no memory.
    if (in.size() > limit) throw too_large();
    std::string text;
    char buffer[65536];
    // Reads at explicit offsets until a read gives nothing, and so does not rely on the size
    // reported at the start.
    for (std::uint64_t at = 0;;) {
        const std::size_t n = in.read_at(at, buffer, sizeof buffer);
        if (n == 0) break;
        // A file that grows while it is read stops at the limit too.
        if (text.size() + n > limit) throw too_large();
        text.append(buffer, n);
        at += n;
    }
    return text;
}

// Each line has five tab-separated fields; the third and fourth are required but not kept. Rows
// come out in the order in which their names first appear.
ReadRows<Outcome> parse_summary(std::string_view text, const std::string& file) {
    ReadRows<Outcome> out;
    // From an archive's name to its place in out.rows, which stays valid because rows are appended
    // or replaced but never removed.
    std::map<std::string, std::size_t> seen;
    std::istringstream in{std::string(text)};
    std::string line;
    long n = 0;
    for (LineStatus s; (s = read_line(in, line)) != LineStatus::end;) {
        ++n;
        if (s == LineStatus::too_long) {
            out.faults.push_back(line_fault(file, n, "longer than a summary line may be"));
            // The rest of the long line is not a line of its own.
            while (read_line(in, line) == LineStatus::too_long) {
            }
            continue;
        }
        // Blank lines are no fault, but they have been counted, so later line numbers still match
        // the file.
        if (line.empty()) continue;
        std::vector<std::string_view> fields;
        std::string_view rest = line;
        for (;;) {
            // On the last field tab is npos, and substr then takes all that is left. Empty fields
            // are kept, so a line that ends in a tab has an empty log as its fifth field and is
            // still valid.
            const auto tab = rest.find('\t');
            fields.push_back(rest.substr(0, tab));
            if (tab == std::string_view::npos) break;
            rest.remove_prefix(tab + 1);
        }
        // The count is tested before fields[1] is read, and a wrong count gives the same empty
        // result as an unknown word.
        const auto status = fields.size() == 5 ? parse_status(fields[1]) : std::nullopt;
        if (!status || fields[0].empty()) {
            out.faults.push_back(line_fault(file, n, "not a summary line (NAME, STATUS, PRODUCTS, SECONDS, LOG)"));
            continue;
        }
        Outcome o;
        o.name = std::string(fields[0]);
        o.status = *status;
        o.log = std::string(fields[4]);
        // A name seen before is replaced where it stands: the last line about an archive decides
        // its outcome, while its position stays that of the first.
        if (const auto it = seen.find(o.name); it != seen.end()) {
            out.rows[it->second] = std::move(o);
        } else {
            seen.emplace(o.name, out.rows.size());
            out.rows.push_back(std::move(o));
        }
    }
    return out;
}

ReadRows<Outcome> read_summary(const fs::path& file) { return parse_summary(read_table_file(file), file.string()); }

// The outer loop reads one record per pass and the inner one goes character by character. A faulty
// record is still read to its end, so that the next one starts in the right place, but it is
// reported instead of returned. Only its first fault is kept.
ReadRows<CsvRecord> parse_csv(std::string_view text, const std::string& file) {
    ReadRows<CsvRecord> out;
    std::size_t i = 0;
    long line = 1;
    while (i < text.size()) {
        CsvRecord record;
        // Remembered at the start because line also advances over newlines inside quotes; faults
        // name the line where the record begins.
        record.line = line;
        std::string field;
        std::optional<std::string> fault;
        bool quoted = false, closed = false;  // the field began with a quote; its closing quote was met
        bool at_start = true;                 // nothing of the field read yet
        // Closes the current field and resets its state for the next. Fields beyond kMaxCsvFields
        // are dropped and make the record a fault.
        auto end_field = [&] {
            if (record.fields.size() >= kMaxCsvFields) {
                if (!fault) fault = "more than " + std::to_string(kMaxCsvFields) + " fields";
            } else {
                record.fields.push_back(std::move(field));
            }
            field.clear();
            quoted = closed = false;
            at_start = true;
        };
        bool record_done = false;
        while (i < text.size() && !record_done) {
            const char c = text[i++];
            // Between the quotes commas and newlines are plain text, so this test must come before
            // those for separators. A doubled quote stands for one: "a ""b""" reads as a "b".
            if (quoted && !closed) {
                if (c == '"') {
                    if (i < text.size() && text[i] == '"') {
                        field += '"';
                        ++i;
                    } else {
                        closed = true;
                    }
                } else {
                    if (c == '\n') ++line;
                    field += c;
                }
            } else if (c == ',') {
                end_field();
            } else if (c == '\n' || (c == '\r' && i < text.size() && text[i] == '\n')) {
                // A carriage return ends the record only together with the newline after it; by
                // itself it is part of the field.
                if (c == '\r') ++i;
                ++line;
                record_done = true;
            } else if (c == '"' && at_start) {
                // A quote opens a quoted field only as its first character. A blank before it
                // already makes the field an unquoted one, and the quote is then a fault.
                quoted = true;
                at_start = false;
            } else if (quoted && closed) {
                if (!fault) fault = "text after a closing quote";
            } else if (c == '"') {
                if (!fault) fault = "a quote inside a field that is not quoted";
            } else {
                field += c;
                at_start = false;
            }
            if (field.size() > kMaxLineBytes && !fault) {
                fault = "a field longer than a line may be";
                field.clear();
            }
        }
        // The open quote has taken in everything up to the end of the text, so there is no later
        // record to go on with and this one is dropped.
        if (quoted && !closed) {
            out.faults.push_back(line_fault(file, record.line, "a quote that is never closed"));
            break;
        }
        // The last field has no comma after it and is closed here, also when the text ends without
        // a newline. "a," therefore has two fields, the second empty.
        end_field();
        if (fault) {
            // A blank line reads as one empty field and is passed over without a fault.
            out.faults.push_back(line_fault(file, record.line, *fault));
        } else if (!(record.fields.size() == 1 && record.fields[0].empty())) {
            out.rows.push_back(std::move(record));
        }
    }
    return out;
}

// Accepts a date and a time to the minute at least, such as 2005-08-28T18:00, with optional
// seconds and a fraction. A time without a zone is taken as UTC, and an offset other than zero is
// refused.
std::optional<std::int64_t> parse_utc(std::string_view s) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    // The order of the tests matters: the length must be known to be at least 16 before the
    // separators are read by index.
    if (!digits(s, 0, 4, y) || s.size() < 16 || s[4] != '-' || !digits(s, 5, 2, mo) || s[7] != '-' ||
        !digits(s, 8, 2, d) || (s[10] != 'T' && s[10] != ' ') || !digits(s, 11, 2, h) || s[13] != ':' ||
        !digits(s, 14, 2, mi)) {
        return std::nullopt;
    }
    std::size_t at = 16;
    if (at < s.size() && s[at] == ':') {
        if (!digits(s, at + 1, 2, sec)) return std::nullopt;
        at += 3;
        // The fraction must have at least one digit; it is checked and then dropped, so the result
        // is in whole seconds.
        if (at < s.size() && s[at] == '.') {
            ++at;
            const std::size_t from = at;
            while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at;
            if (at == from) return std::nullopt;
        }
    }
    const std::string_view zone = s.substr(at);
    if (!(zone.empty() || zone == "Z" || zone == "+00:00" || zone == "+0000")) return std::nullopt;
    // Second 60 is allowed for a leap second and counts as the first second of the next minute.
    // days_in_month is reached only with a month already known to be valid.
    if (mo < 1 || mo > 12 || d < 1 || d > days_in_month(y, mo) || h > 23 || mi > 59 || sec > 60) return std::nullopt;
    // For example, 1970-01-02T00:00:05Z is 1 * 86400 + 5 = 86405.
    return days_from_civil(y, mo, d) * 86400 + h * 3600 + mi * 60 + sec;
}

// The first record read is taken as the header and never becomes a row. Faults of the CSV itself
// come first in the result, followed by those found in the values.
ReadRows<VortexRow> parse_vortex_table(std::string_view text, const std::string& file) {
    ReadRows<CsvRecord> csv = parse_csv(text, file);
    ReadRows<VortexRow> out;
    out.faults = std::move(csv.faults);
    if (csv.rows.empty()) return out;
    // Where each column is: by its header name, else by position.
    enum Column { product, storm, flight, time, vmax, rmw, lat, lon, columns };
    std::size_t at[columns];
    // The first six columns start at their usual positions, while lat and lon start at SIZE_MAX,
    // which means there is no such column unless the header names one.
    for (std::size_t c = 0; c < columns; ++c) at[c] = c < lat ? c : SIZE_MAX;
    bool named[columns] = {};
    const std::vector<std::string>& header = csv.rows.front().fields;
    for (std::size_t i = 0; i < header.size(); ++i) {
        std::string h = lower(trimmed(header[i]));
        // The first header that matches a column wins, and later ones of the same meaning are
        // ignored.
        const auto take = [&](Column c, bool match) {
            if (match && !named[c]) {
                at[c] = i;
                named[c] = true;
            }
        };
        take(product, h == "product");
        take(storm, h == "storm");
        take(flight, h == "flight");
        take(time, h == "time");
        // Only the beginning is compared for vmax and rmw, so a header that adds a unit or a
        // level, such as "vmax_ms", is found too.
        take(vmax, h.rfind("vmax", 0) == 0);
        take(rmw, h.rfind("rmw", 0) == 0);
        take(lat, h == "lat" || h == "latitude" || h == "centre_lat" || h == "center_lat" ||
                      h == "centre_latitude" || h == "center_latitude");
        take(lon, h == "lon" || h == "longitude" || h == "centre_lon" || h == "center_lon" ||
                      h == "centre_longitude" || h == "center_longitude");
    }
    for (std::size_t r = 1; r < csv.rows.size(); ++r) {
        const CsvRecord& rec = csv.rows[r];
        // A record too short for a column gives an empty field, as does a column that does not
        // exist. The view points into csv, which must outlive its use.
        const auto field = [&](Column c) -> std::string_view {
            return at[c] < rec.fields.size() ? std::string_view(rec.fields[at[c]]) : std::string_view();
        };
        VortexRow row;
        row.product = std::string(trimmed(field(product)));
        row.storm = std::string(trimmed(field(storm)));
        row.flight = std::string(trimmed(field(flight)));
        if (row.product.empty()) {
            out.faults.push_back(line_fault(file, rec.line, "no product named"));
            continue;
        }
        bool bad = false;
        // An empty time keeps the row without one, but a time that cannot be read drops the whole
        // row with a fault.
        if (const std::string_view t = trimmed(field(time)); !t.empty()) {
            row.time = parse_utc(t);
            if (!row.time) {
                out.faults.push_back(line_fault(file, rec.line, "the time is not ISO 8601 UTC"));
                continue;
            }
        }
        // All four numbers are read before bad is tested, so a row with several bad values gives
        // one fault.
        row.vmax = number_field(field(vmax), bad);
        row.rmw = number_field(field(rmw), bad);
        const auto la = number_field(field(lat), bad);
        const auto lo = number_field(field(lon), bad);
        if (bad) {
            out.faults.push_back(line_fault(file, rec.line, "a value that is not a number"));
            continue;
        }
        // A centre needs both coordinates and a latitude within 90 degrees; otherwise the row
        // stays without one. The longitude is not limited here because the page wraps it.
        if (la && lo && std::fabs(*la) <= 90.0) row.centre = Position{*la, *lo};
        out.rows.push_back(std::move(row));
    }
    return out;
}

ReadRows<VortexRow> read_vortex_table(const fs::path& file) {
    return parse_vortex_table(read_table_file(file), file.string());
}

// Makes the caption from the part of the name that starts at a known kind:
// "050828H1_xy_maxdbz.png" gives "maxdbz". A name without a known kind is shown whole, less its
// extension.
std::string picture_caption(const std::string& file_name) {
    std::string stem = file_name;
    if (const auto dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
    static const char* const kinds[] = {"maxdbz", "wind", "tangential", "radial", "section", "azimean",
                                        "intensity", "field"};
    std::size_t from = std::string::npos;
    for (const char* k : kinds) {
        const std::string mark = std::string("_") + k;
        for (std::size_t p = stem.find(mark); p != std::string::npos; p = stem.find(mark, p + 1)) {
            const std::size_t end = p + mark.size();
            // The kind must be a whole part of the name, so "_windy" does not count as "_wind" and
            // the search goes on behind it.
            if (end == stem.size() || stem[end] == '_') {
                // The earliest kind is where the caption starts, so "a_wind_section" becomes "wind
                // section" and not just "section".
                from = from == std::string::npos ? p : std::min(from, p);
                break;
            }
        }
    }
    if (from == std::string::npos) return stem;
    std::string caption = stem.substr(from + 1);
    std::replace(caption.begin(), caption.end(), '_', ' ');
    // product_part takes this prefix off again before it searches the file name, so the two must
    // be changed together.
    if (stem.rfind("ZEPRA", 0) == 0) caption = "display " + caption;
    return caption;
}

namespace {

// The product a picture was drawn from, as its file name has it: the name
// before the caption's kind ("050828H1_xy" of "050828H1_xy_maxdbz.png").
std::string product_part(const std::string& file_name, const std::string& caption) {
    std::string kind = caption.rfind("display ", 0) == 0 ? caption.substr(8) : caption;
    std::replace(kind.begin(), kind.end(), ' ', '_');
    // Turning the blanks back into underscores undoes picture_caption, and what stands before the
    // match is the product. When the caption was the whole stem, no underscore comes before it and
    // the product is empty.
    const std::size_t at = file_name.rfind("_" + kind);
    if (at == std::string::npos) return {};
    std::string product = file_name.substr(0, at);
    // A vortex product's pictures say which volume product it reduced.
    if (product.size() > 7 && product.compare(product.size() - 7, 7, "_vortex") == 0) product.resize(product.size() - 7);
    return product;
}

// A name with n underscores gives n + 1 parts, some perhaps empty, so the result has at least one
// part even for an empty name.
std::vector<std::string> segments(const std::string& name) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t p; (p = name.find('_', from)) != std::string::npos; from = p + 1) out.push_back(name.substr(from, p - from));
    out.push_back(name.substr(from));
    return out;
}

// What tells names apart: each name's '_'-separated parts after those all of
// them begin with, blank-joined; the last shared part for a name that has
// none after them.
std::vector<std::string> distinguishing_parts(const std::vector<std::string>& names) {
    // names must not be empty: all_of is true for no elements, and the loop below would not end.
    // The caller passes two or more.
    std::vector<std::vector<std::string>> parts;
    for (const std::string& n : names) parts.push_back(segments(n));
    std::size_t shared = 0;
    // parts[0] is tried first, so parts[0][shared] is there when the others are.
    while (std::all_of(parts.begin(), parts.end(),
                       [&](const auto& p) { return shared < p.size() && p[shared] == parts[0][shared]; })) {
        ++shared;
    }
    std::vector<std::string> out;
    for (const auto& p : parts) {
        std::string tag;
        for (std::size_t k = shared; k < p.size(); ++k) tag += (tag.empty() ? "" : " ") + p[k];
        // For "a" and "a_cf" the shared part is "a"; the second gets the tag "cf", and the first,
        // with nothing left over, gets "a".
        if (tag.empty() && shared > 0) tag = p[shared - 1];
        out.push_back(tag);
    }
    return out;
}

}  // namespace

// Lists the pictures directly in dir, sorted by file name, with paths relative to page_dir. A
// directory that is missing or cannot be opened gives an empty list.
std::vector<Picture> pictures_in(const fs::path& dir, const fs::path& page_dir) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return {};
    for (const fs::directory_entry& e : it) {
        const std::string name = e.path().filename().string();
        const std::string ext = lower(e.path().extension().string());
        if (name.empty() || name[0] == '.') continue;  // hidden temporaries of pictures being written
        if (ext != ".png" && ext != ".svg" && ext != ".pdf") continue;
        std::error_code sec;
        // Symbolic links are left out even when they lead to a regular file.
        if (!e.is_regular_file(sec) || e.is_symlink(sec)) continue;
        names.push_back(name);
    }
    // Directory order is not specified, so sorting gives the same page each time and also decides
    // which names remain when the list is cut to kMaxPictures.
    std::sort(names.begin(), names.end());
    if (names.size() > kMaxPictures) names.resize(kMaxPictures);
    std::vector<Picture> out;
    std::vector<std::string> products;  // each picture's product name: its file name before the caption
    for (const std::string& n : names) {
        const auto rel = below(dir / n, page_dir);
        if (!rel) continue;
        out.push_back({*rel, picture_caption(n)});
        // Must happen while the caption is still plain: product_part looks for its text in the
        // file name, and a tag added below would not be found there. products stays parallel to
        // out.
        products.push_back(product_part(n, out.back().caption));
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::vector<std::size_t> same;
        for (std::size_t k = 0; k < out.size(); ++k) {
            if (out[k].caption == out[i].caption) same.push_back(k);
        }
        // A caption that occurs once needs nothing added. Two called "wind", from products A_xy
        // and A_rz, become "wind (xy)" and "wind (rz)".
        if (same.size() < 2) continue;
        std::vector<std::string> group;
        for (std::size_t k : same) group.push_back(products[k]);
        const std::vector<std::string> tags = distinguishing_parts(group);
        for (std::size_t m = 0; m < same.size(); ++m) {
            if (!tags[m].empty()) out[same[m]].caption += " (" + tags[m] + ")";
        }
    }
    return out;
}

// Gives one archive per outcome, in the order of outcomes, whether or not rows or pictures are
// found for it. vortex is taken by value because it is sorted here and its rows are moved into the
// season at the end.
Season assemble(const std::vector<Outcome>& outcomes, std::vector<VortexRow> vortex, const fs::path& pictures_dir,
                const fs::path& page_dir) {
    Season season;
    // Rows go by time, those without one last, and equal times keep their order in the table. From
    // here on a smaller index means an earlier row, which the choice of the first row below relies
    // on.
    std::stable_sort(vortex.begin(), vortex.end(), [](const VortexRow& a, const VortexRow& b) {
        if (a.time.has_value() != b.time.has_value()) return a.time.has_value();
        return a.time && *a.time < *b.time;
    });
    std::vector<bool> duplicate(vortex.size(), false);
    // Each row's product once, and the rows of each product (a CF copy's
    // also under the product it copies), so that an archive finds its rows
    // without a pass over the whole table.
    std::vector<std::string> row_stems;
    std::map<std::string, std::vector<std::size_t>> rows_of;
    for (std::size_t n = 0; n < vortex.size(); ++n) {
        row_stems.push_back(product_stem(vortex[n].product));
        // This reference holds only until the next push_back, so it is used within this pass
        // alone.
        const std::string& stem = row_stems.back();
        rows_of[stem].push_back(n);
        if (ends_with(stem, "_cf")) rows_of[stem.substr(0, stem.size() - 3)].push_back(n);
    }
    for (const Outcome& o : outcomes) {
        Archive a;
        a.name = o.name;
        a.status = o.status;
        a.reason = o.reason;
        if (!o.log.empty()) {
            std::error_code ec;
            // A log is linked only when it is an existing file below the page's directory;
            // otherwise the link is left out and the archive is kept.
            if (fs::is_regular_file(o.log, ec)) a.log = below(o.log, page_dir).value_or("");
        }
        // A name that is a path of its own (".", "..", a slash, a NUL that
        // would cut it short) has no pictures directory.
        if (o.name != "." && o.name != ".." && o.name.find_first_of(std::string("/\0", 2)) == std::string::npos) {
            a.pictures = pictures_in(pictures_dir / o.name, page_dir);
        }
        // Its rows in table order: those of its products, or, when it names
        // none, those whose pictures are in its directory.
        std::vector<std::size_t> mine;
        if (!o.products.empty()) {
            for (const std::string& p : o.products) {
                // Both sides go through product_stem, so a product given with a directory or
                // ".nc.gz" still meets the row that names it without.
                if (const auto it = rows_of.find(product_stem(p)); it != rows_of.end()) {
                    mine.insert(mine.end(), it->second.begin(), it->second.end());
                }
            }
            // An archive that lists a product and its CF copy finds the copy's row twice. Sorting
            // brings the indices back into time order and puts equal ones together for unique.
            std::sort(mine.begin(), mine.end());
            mine.erase(std::unique(mine.begin(), mine.end()), mine.end());
        } else if (!a.pictures.empty()) {
            for (std::size_t n = 0; n < vortex.size(); ++n) {
                if (std::any_of(a.pictures.begin(), a.pictures.end(),
                                [&](const Picture& p) { return picture_of(p.path, row_stems[n]); })) {
                    mine.push_back(n);
                }
            }
        }
        bool found = false;
        std::vector<std::optional<std::int64_t>> times;  // of the rows of this archive kept
        for (const std::size_t n : mine) {
            const VortexRow& r = vortex[n];
            // An archive's products of one analysis (the volume products,
            // their copies) are one point of the storm's intensity: the first.
            if (std::find(times.begin(), times.end(), r.time) != times.end()) {
                // Marks the row for the season's own table only; it is skipped here as well and so
                // cannot supply the archive's values.
                duplicate[n] = true;
                continue;
            }
            times.push_back(r.time);
            // The first row kept fills in the archive. The loop still runs on, because later rows
            // must be checked for duplicates too.
            if (found) continue;
            found = true;
            a.storm = r.storm;
            a.flight = r.flight;
            a.time = r.time;
            a.centre = r.centre;
            a.vmax = r.vmax;
            a.rmw = r.rmw;
        }
        season.archives.push_back(std::move(a));
    }
    for (std::size_t n = 0; n < vortex.size(); ++n) {
        // Rows that no archive claimed are kept, so a storm without archives still has its chart.
        // The move has to wait until here because each archive reads vortex by index.
        if (!duplicate[n]) season.vortex.push_back(std::move(vortex[n]));
    }
    return season;
}

}  // namespace radar::season
