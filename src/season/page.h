#pragma once
// The season's page, index.html: a static page with no outside resources
// and no script, readable from file:// and from any plain web server.
//
// At the top the counts of each outcome and every archive that failed, is
// missing or was interrupted, with its reason and its log; then one section
// per storm (the earliest first) with its intensity chart and one row per
// archive in time order: valid time, flight, archive, outcome, centre, Vmax
// and RMW at 2 km, and thumbnails that open the full pictures.  Archives
// whose storm is not known come last.  Every text from the season is
// escaped, every picture path percent-encoded.
#include <filesystem>
#include <string>

#include "season/season.h"

namespace radar::season {

std::string render_page(const Season& season);

// Writes the page to `path` atomically: a reader sees the old page or the
// new one, whole.  Throws ProductError when it cannot.
void write_page(const std::filesystem::path& path, const Season& season);

}  // namespace radar::season
