/*
 * Turns a Season into one HTML string: the head, the counts of each outcome, a box of the archives
 * that did not succeed, then one section per storm as grouped by sections_of. Archives are
 * referred to by their index in season.archives, so the id of a row and the link to it agree
 * however the lists are sorted. Some helpers return finished markup, while reason_text and
 * storm_title return plain text that the caller must still pass through html_text. No state is
 * kept between calls, and write_page has the whole string ready before the file is written.
 */
#include "season/page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "files/atomic_file.h"
#include "season/html.h"
#include "season/intensity_chart.h"

namespace radar::season {

namespace {

// The class names s-ok, s-skipped and so on are built from status_word, so a changed word needs
// its rule changed here too. The badge colours are repeated under .counts because ".counts span"
// is more specific than ".s-ok" and would otherwise paint every count grey.
const char* const kStyle = R"css(
body{font:14px/1.4 "DejaVu Sans",Verdana,Arial,sans-serif;color:#1c1c1c;background:#fff;margin:0 auto;max-width:1280px;padding:0 16px 32px}
h1{font-size:22px;margin:14px 0 2px}
h2{font-size:18px;margin:26px 0 6px;padding-bottom:2px;border-bottom:2px solid #d8d8d8}
p{margin:4px 0}
a{color:#0b4f8a}
.meta{color:#555;font-size:13px}
.counts{margin:8px 0;display:flex;flex-wrap:wrap;gap:6px}
.counts span{padding:2px 8px;border-radius:3px;background:#f0f0f0}
.badge{display:inline-block;min-width:5.5em;text-align:center;padding:0 5px;border-radius:3px;font-size:12px;font-weight:bold;color:#fff}
.s-ok{background:#2e7d32}.s-skipped{background:#5f7f62}.s-failed{background:#c62828}.s-missing{background:#d35400}.s-interrupted{background:#7b3fa0}
.counts span.badge{padding:2px 8px;font-size:14px;min-width:0}
.counts span.s-ok{background:#2e7d32}.counts span.s-skipped{background:#5f7f62}.counts span.s-failed{background:#c62828}
.counts span.s-missing{background:#d35400}.counts span.s-interrupted{background:#7b3fa0}
.problems{border:2px solid #c62828;border-left-width:8px;background:#fdf0ef;padding:6px 12px;margin:12px 0}
.problems h2{margin:4px 0;border:0;font-size:16px;color:#8e1b1b}
.problems ul{margin:4px 0;padding-left:0;list-style:none}
.problems li{margin:3px 0}
.reason{font-family:"DejaVu Sans Mono",monospace;font-size:12px;color:#7a1010;overflow-wrap:anywhere}
nav{margin:8px 0;font-size:13px}
nav a{margin-right:10px}
figure{margin:6px 0}
figcaption{font-size:12px;color:#555}
table{border-collapse:collapse;width:100%}
th,td{padding:4px 6px;border-bottom:1px solid #e3e3e3;text-align:left;vertical-align:top}
th{font-size:12px;color:#444;background:#f3f3f3;white-space:nowrap}
td.num{text-align:right;white-space:nowrap;font-variant-numeric:tabular-nums}
td.time{white-space:nowrap;font-variant-numeric:tabular-nums}
td.name{overflow-wrap:anywhere;max-width:16em}
tr.bad td{background:#fdecea}
tr.bad td:first-child{box-shadow:inset 5px 0 0 #c62828}
.pics{display:flex;flex-wrap:wrap;gap:4px}
.pics a{display:block;font-size:11px;color:#333;text-decoration:none;text-align:center;max-width:150px;overflow-wrap:anywhere}
.pics img{display:block;height:86px;width:auto;max-width:150px;object-fit:contain;border:1px solid #c8c8c8;background:#eee}
.none{color:#888}
)css";

// The format must take exactly one double. A result longer than 47 characters is cut by snprintf,
// not written past the buffer.
std::string num(double v, const char* format) {
    char s[48];
    std::snprintf(s, sizeof s, format, v);
    return s;
}

std::string dash() { return "<span class=\"none\">&#8212;</span>"; }

// A missing value and a NaN or infinity both show as the dash, so the cell is there in either case
// and the columns stay aligned. The unit goes in unescaped and must be plain markup text.
std::string value_cell(const std::optional<double>& v, const char* unit) {
    if (!v || !std::isfinite(*v)) return "<td class=\"num\">" + dash() + "</td>";
    return "<td class=\"num\">" + num(*v, "%.1f") + " " + unit + "</td>";
}

// Returns markup with the degree sign as an entity, so it must not be escaped again. An empty
// result means the position is not finite, which archive_row turns into a dash.
std::string position_text(const Position& p) {
    if (!std::isfinite(p.lat) || !std::isfinite(p.lon)) return {};
    // Brings the longitude into -180 up to but not including 180, whichever convention the table
    // used: 285 becomes -75 and prints as 75.00 W, and -190 becomes 170 and prints as 170.00 E.
    // After fmod the value lies within one turn, so a single correction is enough.
    double lon = std::fmod(p.lon, 360.0);
    if (lon >= 180.0) lon -= 360.0;
    if (lon < -180.0) lon += 360.0;
    return num(std::fabs(p.lat), "%.2f") + "&#176;" + (p.lat < 0 ? "S" : "N") + " " + num(std::fabs(lon), "%.2f") +
           "&#176;" + (lon < 0 ? "W" : "E");
}

// What each outcome means, for the badge's tooltip.
const char* meaning(Status s) {
    switch (s) {
        case Status::ok: return "converted, every product written";
        case Status::skipped: return "its products were complete already";
        case Status::failed: return "not converted";
        case Status::missing: return "no outcome recorded";
        case Status::interrupted: return "stopped while it was converted";
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
    // when a new status is not handled.
    return "";
}

// The word serves as both the class suffix and the visible text. It comes from the fixed words of
// status_word, so it is not escaped.
std::string badge(Status s) {
    const std::string w = status_word(s);
    return "<span class=\"badge s-" + w + "\" title=\"" + meaning(s) + "\">" + w + "</span>";
}

// Decides whether a picture can be shown in an img element or only linked. A PDF, which
// pictures_in also collects, is not in the list and appears as its caption alone. A dot in a
// directory name does no harm: the "extension" then contains a slash and matches nothing.
bool is_image(const std::string& path) {
    const auto dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = path.substr(dot + 1);
    // The unsigned char parameter matters, since tolower is undefined for the negative values a
    // plain char may hold.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == "png" || ext == "svg" || ext == "jpg" || ext == "jpeg" || ext == "gif" || ext == "webp";
}

// Starts with a blank so that it can be appended straight after a badge or a reason. The path is
// percent-encoded first and HTML-escaped second, because the attribute holds the finished URL.
std::string log_link(const Archive& a) {
    if (a.log.empty()) return {};
    return " <a href=\"" + html_text(url_path(a.log)) + "\">log</a>";
}

std::string pictures_cell(const Archive& a) {
    if (a.pictures.empty()) return "<td>" + dash() + "</td>";
    std::string s = "<td><div class=\"pics\">";
    for (const Picture& p : a.pictures) {
        const std::string href = html_text(url_path(p.path));
        const std::string caption = html_text(p.caption);
        // The alternative text names the archive as well, since captions such as "wind" recur from
        // row to row.
        const std::string alt = html_text(p.caption + " of " + a.name);
        s += "<a href=\"" + href + "\" title=\"" + alt + "\">";
        if (is_image(p.path)) s += "<img src=\"" + href + "\" alt=\"" + alt + "\" decoding=\"async\">";
        s += caption + "</a>";
    }
    return s + "</div></td>";
}

// Gives plain text, never empty, so that each problem has something to read. A recorded reason
// wins over the general sentence for the status.
std::string reason_text(const Archive& a) {
    if (!a.reason.empty()) return a.reason;
    switch (a.status) {
        case Status::missing: return "no outcome recorded (the task never finished)";
        case Status::interrupted: return "stopped before it was done";
        default: return "no reason recorded";
    }
}

// The id "a" plus index is the target of the links in problems_box, so index must be the position
// in season.archives and not the row's place in the table. The centres flag must be the one the
// table head was written with, or the cells shift by a column.
std::string archive_row(const Archive& a, std::size_t index, bool centres) {
    const bool bad = !succeeded(a.status);
    std::string s = "<tr id=\"a" + std::to_string(index) + "\"" + (bad ? " class=\"bad\"" : "") + ">";
    s += "<td class=\"time\">" + (a.time ? html_text(utc_text(*a.time)) : dash()) + "</td>";
    s += "<td>" + (a.flight.empty() ? dash() : html_text(a.flight)) + "</td>";
    s += "<td class=\"name\">" + html_text(a.name) + "</td>";
    s += "<td>" + badge(a.status);
    // Only an archive that did not succeed shows a reason here; the log link follows for any
    // outcome that has a log.
    if (bad) s += "<div class=\"reason\">" + html_text(reason_text(a)) + "</div>";
    s += log_link(a) + "</td>";
    if (centres) {
        const std::string centre = a.centre ? position_text(*a.centre) : std::string();
        s += "<td class=\"num\">" + (centre.empty() ? dash() : centre) + "</td>";
    }
    s += value_cell(a.vmax, "m/s");
    s += value_cell(a.rmw, "km");
    s += pictures_cell(a);
    return s + "</tr>\n";
}

struct StormSection {
    std::string storm;                 // empty: not known
    std::vector<std::size_t> archives; // indices into the season's archives
    std::vector<VortexRow> vortex;
    std::optional<std::int64_t> first, last;

    // Widens the span of times to include t. first and last are set together by the first time
    // seen, so wherever first has a value last may be read as well.
    void saw(const std::optional<std::int64_t>& t) {
        if (!t) return;
        if (!first || *t < *first) first = t;
        if (!last || *t > *last) last = t;
    }
};

// Groups archives and vortex rows by storm name. A storm found only in the vortex table still gets
// a section, with a chart and no archives.
std::vector<StormSection> sections_of(const Season& season) {
    std::map<std::string, StormSection> by_storm;
    for (std::size_t i = 0; i < season.archives.size(); ++i) {
        const Archive& a = season.archives[i];
        StormSection& s = by_storm[a.storm];
        s.storm = a.storm;
        s.archives.push_back(i);
        s.saw(a.time);
    }
    for (const VortexRow& r : season.vortex) {
        // A row without a storm is left out, so that it cannot create the "not known" section by
        // itself; that section exists only when an archive has no storm.
        if (r.storm.empty()) continue;
        StormSection& s = by_storm[r.storm];
        s.storm = r.storm;
        s.vortex.push_back(r);
        s.saw(r.time);
    }
    std::vector<StormSection> out;
    for (auto& [storm, s] : by_storm) {
        std::stable_sort(s.archives.begin(), s.archives.end(), [&](std::size_t x, std::size_t y) {
            const Archive& a = season.archives[x];
            const Archive& b = season.archives[y];
            // Timed archives come before untimed ones. Once has_value is known to be equal on both
            // sides, testing a.time alone is enough to read both times.
            if (a.time.has_value() != b.time.has_value()) return a.time.has_value();
            if (a.time && *a.time != *b.time) return *a.time < *b.time;
            return a.name < b.name;
        });
        // The captured index lists are sorted before the move; the map itself is not used again.
        out.push_back(std::move(s));
    }
    // The season in time order, storms not known last.
    std::stable_sort(out.begin(), out.end(), [](const StormSection& a, const StormSection& b) {
        // Returns true when b is the unnamed one, which puts it last even if its archives have the
        // earliest times. Named storms follow by first time, those without a time after them, and
        // equal times by name.
        if (a.storm.empty() != b.storm.empty()) return b.storm.empty();
        if (a.first.has_value() != b.first.has_value()) return a.first.has_value();
        if (a.first && *a.first != *b.first) return *a.first < *b.first;
        return a.storm < b.storm;
    });
    return out;
}

// The first figure is the total. Outcomes that did not occur are left out, and the list in the
// loop fixes the order of the badges, which differs from the order of the enum.
std::string counts_line(const Season& season) {
    std::map<Status, int> n;
    for (const Archive& a : season.archives) ++n[a.status];
    std::string s = "<div class=\"counts\"><span>" + std::to_string(season.archives.size()) +
                    (season.archives.size() == 1 ? " archive" : " archives") + "</span>";
    for (Status st : {Status::ok, Status::skipped, Status::failed, Status::missing, Status::interrupted}) {
        if (n[st] == 0) continue;
        s += "<span class=\"badge s-" + status_word(st) + "\" title=\"" + meaning(st) + "\">" + std::to_string(n[st]) +
             " " + status_word(st) + "</span>";
    }
    return s + "</div>\n";
}

std::string problems_box(const Season& season) {
    std::vector<std::size_t> bad;
    // Indices are collected, not copies, because the links below need the position in
    // season.archives.
    for (std::size_t i = 0; i < season.archives.size(); ++i) {
        if (!succeeded(season.archives[i].status)) bad.push_back(i);
    }
    if (bad.empty()) return {};
    // Ordered by name, unlike the storm tables, which go by time. Archives of the same name keep
    // their order in the season.
    std::stable_sort(bad.begin(), bad.end(),
                     [&](std::size_t x, std::size_t y) { return season.archives[x].name < season.archives[y].name; });
    std::string s = "<section class=\"problems\" aria-labelledby=\"problems\"><h2 id=\"problems\">" +
                    std::to_string(bad.size()) + (bad.size() == 1 ? " archive" : " archives") +
                    " not converted</h2><ul>\n";
    for (const std::size_t i : bad) {
        const Archive& a = season.archives[i];
        s += "<li>" + badge(a.status) + " <a href=\"#a" + std::to_string(i) + "\">" + html_text(a.name) +
             "</a>: <span class=\"reason\">" + html_text(reason_text(a)) + "</span>" + log_link(a) + "</li>\n";
    }
    return s + "</ul></section>\n";
}

std::string storm_title(const StormSection& s) { return s.storm.empty() ? "Storm not known" : s.storm; }

// index gives the ids "s" and "h" of this section; render_page must use the same numbering for its
// navigation links.
std::string section_html(const Season& season, const StormSection& s, std::size_t index) {
    std::string out = "<section id=\"s" + std::to_string(index) + "\" aria-labelledby=\"h" + std::to_string(index) +
                      "\"><h2 id=\"h" + std::to_string(index) + "\">" + html_text(storm_title(s)) + "</h2>\n";
    std::string meta = std::to_string(s.archives.size()) + (s.archives.size() == 1 ? " archive" : " archives");
    if (!s.vortex.empty()) meta += ", " + std::to_string(s.vortex.size()) + " in the vortex table";
    if (s.first) {
        meta += ", " + utc_text(*s.first);
        // A storm with a single time shows just that time and not a span from it to itself.
        if (*s.last != *s.first) meta += " to " + utc_text(*s.last);
    }
    out += "<p class=\"meta\">" + html_text(meta) + "</p>\n";
    if (s.storm.empty()) {
        out += "<p class=\"meta\">No analysis of these archives is in the vortex table, so their storm, flight and "
               "time are not known here.</p>\n";
    } else if (const std::string chart = intensity_chart(s.vortex, s.storm); !chart.empty()) {
        out += "<figure>" + chart + "<figcaption>" +
               html_text("Vmax (m/s, solid, left axis) and RMW (km, dashed, right axis) at 2 km of " + s.storm +
                         "'s analyses against time.") +
               "</figcaption></figure>\n";
    } else {
        out += "<p class=\"meta\">No Vmax or RMW in the vortex table for this storm.</p>\n";
    }
    // A storm known only from the vortex table ends here, after its chart, without an empty table.
    if (s.archives.empty()) return out + "</section>\n";
    // A centre column only where some analysis has its centre recorded.
    const bool centres = std::any_of(s.archives.begin(), s.archives.end(),
                                     [&](std::size_t i) { return season.archives[i].centre.has_value(); });
    out += "<table><thead><tr><th scope=\"col\">Valid time</th><th scope=\"col\">Flight</th><th scope=\"col\">Archive</th>"
           "<th scope=\"col\">Outcome</th>";
    if (centres) out += "<th scope=\"col\">Centre</th>";
    out += "<th scope=\"col\">Vmax 2 km</th><th scope=\"col\">RMW 2 km</th><th scope=\"col\">Pictures</th></tr></thead>\n"
           "<tbody>\n";
    for (const std::size_t i : s.archives) out += archive_row(season.archives[i], i, centres);
    return out + "</tbody></table></section>\n";
}

}  // namespace

std::string render_page(const Season& season) {
    // Escaped once here and then used in both the title element and the heading.
    const std::string title = html_text(season.title);
    std::string s = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                    // Nothing from elsewhere and no script, even if a name slipped through.
                    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src 'self' file:; "
                    "style-src 'unsafe-inline'\">\n";
    // Zero or a negative number leaves the tag out, so the page is not reloaded by itself.
    if (season.refresh_seconds > 0) {
        s += "<meta http-equiv=\"refresh\" content=\"" + std::to_string(season.refresh_seconds) + "\">\n";
    }
    s += "<title>" + title + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n<header><h1>" + title + "</h1>\n";
    if (season.updated) s += "<p class=\"meta\">Updated " + html_text(utc_text(*season.updated)) + "</p>\n";
    s += counts_line(season) + "</header>\n<main>\n";
    s += problems_box(season);
    // Built once and used for both the links and the sections, so that link "#s1" leads to the
    // section drawn from sections[1].
    const std::vector<StormSection> sections = sections_of(season);
    if (sections.empty()) s += "<p>No archives yet.</p>\n";
    // With a single section there is nothing to jump between, so the list of storms is left out.
    if (sections.size() > 1) {
        s += "<nav aria-label=\"Storms\">Storms:";
        for (std::size_t i = 0; i < sections.size(); ++i) {
            s += " <a href=\"#s" + std::to_string(i) + "\">" + html_text(storm_title(sections[i])) + "</a>";
        }
        s += "</nav>\n";
    }
    for (std::size_t i = 0; i < sections.size(); ++i) s += section_html(season, sections[i], i);
    s += "</main>\n</body>\n</html>\n";
    return s;
}

// The argument is evaluated first, so an exception while rendering leaves the existing page
// untouched.
void write_page(const std::filesystem::path& path, const Season& season) {
    write_file_atomically(path, render_page(season));
}

}  // namespace radar::season
