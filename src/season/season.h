#pragma once
// A season of converted job archives as its page shows it: per archive what
// became of it, what it analysed, the pictures drawn of it and the vortex
// scalars of its analyses.  Whoever renders the page fills these (batchcast
// from its own outcomes, or the readers in season/season_files.h from the
// files a run left); nothing here knows how they were made.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "text/utc_text.h"  // the times the page shows

namespace radar::season {

enum class Status { ok, failed, skipped, missing, interrupted };

// "ok", "failed", ...; and back (nothing for any other word).
std::string status_word(Status s);
std::optional<Status> parse_status(std::string_view word);

// Whether the archive's products are there (ok, or skipped as complete).
inline bool succeeded(Status s) { return s == Status::ok || s == Status::skipped; }

// A geographic position, degrees north and east.
struct Position {
    double lat = 0.0;
    double lon = 0.0;
};

// One picture: where it is relative to the page ('/'-separated, each
// segment a file name) and what it shows, in a few words.
struct Picture {
    std::string path;
    std::string caption;
};

// One analysis of the season's vortex table.
struct VortexRow {
    std::string product;               // the product it was computed from
    std::string storm;                 // as the product names it (blanks trimmed)
    std::string flight;
    std::optional<std::int64_t> time;  // seconds since 1970-01-01 00:00 UTC
    std::optional<double> vmax;        // m/s, at the level nearest 2 km
    std::optional<double> rmw;         // km, the same level
    std::optional<Position> centre;    // when the table records it
};

struct Archive {
    std::string name;                  // the job archive, without its extension
    Status status = Status::failed;
    std::string reason;                // why it failed or is missing; may be empty
    std::string log;                   // its log, relative to the page; may be empty
    std::string storm;                 // empty when not known
    std::string flight;
    std::optional<std::int64_t> time;  // the analysis' valid time
    std::optional<Position> centre;
    std::optional<double> vmax, rmw;   // of its first analysis in the vortex table
    std::vector<Picture> pictures;
};

struct Season {
    std::string title = "Season";
    std::vector<Archive> archives;
    std::vector<VortexRow> vortex;     // the whole table: the intensity charts
    std::optional<std::int64_t> updated;  // when the page was made; none: not shown
    int refresh_seconds = 0;           // > 0: the browser reloads the page that often
};

}  // namespace radar::season
