/*
 * Rebuilds the vortex table and then the season's page from the files in the output and log
 * directories. update_season_page joins the table's parts first, because the page needs both the
 * rows and the products the table lists by archive. The outcomes follow, the caller's before those
 * on disk, and the page is written last. File errors caught on the way are collected as text and
 * returned, so that one bad file does not cost the rest.
 */
#include "batch/season_page.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <mutex>
#include <set>

#include "files/atomic_file.h"
#include "files/errors.h"
#include "season/page.h"
#include "season/season_files.h"
#include "season/vortex_parts.h"

namespace radar::batch {

namespace fs = std::filesystem;

namespace {

// At most this many entries of a directory are looked at (a season's
// archives, with room to spare).
constexpr std::size_t kMostEntries = 100000;

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The names NAME of the regular files NAME`ending` in `dir`, hidden ones
// (temporaries) left out, in name order.
std::vector<std::string> names_in(const fs::path& dir, const std::string& ending) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    // Entries are counted before any filter, so files with other endings use up the limit too. A
    // directory that cannot be opened sets ec and gives an empty list instead of an exception.
    for (std::size_t n = 0; !ec && it != end && n < kMostEntries; it.increment(ec), ++n) {
        const std::string f = it->path().filename().string();
        // The last test drops a file whose whole name is the ending, which would give an empty
        // archive name.
        if (f.empty() || f[0] == '.' || !ends_with(f, ending) || f.size() == ending.size()) continue;
        if (!it->is_regular_file(ec)) continue;
        names.push_back(f.substr(0, f.size() - ending.size()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Carries a status over to the page's own type by way of its word; a word the page does not know
// is shown as failed.
season::Status page_status(Status s) {
    return season::parse_status(status_word(s)).value_or(season::Status::failed);
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += (s.empty() ? "" : "; ") + l;
    return s;
}

season::Outcome outcome_of(const ArchiveResult& r, const std::vector<std::string>& problems) {
    season::Outcome o;
    o.name = r.name;
    o.status = page_status(r.status);
    o.log = r.log;
    o.reason = joined(problems);
    // Recorded problems take precedence: this text is used only for a missing archive that has
    // none.
    if (o.reason.empty() && r.status == Status::missing) {
        o.reason = "no outcome recorded: its conversion never finished (a task lost with its node, or stopped)";
    }
    return o;
}

// Held for the whole of update_season_page, so that threads of one process do not interleave their
// reads and writes; it does nothing between processes.
std::mutex page_mutex;

}  // namespace

std::vector<std::string> update_season_page(const BatchOptions& options, const std::vector<ArchiveResult>& known,
                                            const PageSettings& settings) {
    const std::lock_guard<std::mutex> lock(page_mutex);
    std::vector<std::string> faults;
    const auto fault = [&](const FileError& e) { faults.push_back(e.file() + ": " + e.what()); };

    // The vortex table from its parts.
    const fs::path parts_dir = options.out_dir / ".vortex";
    std::vector<season::VortexPart> parts;
    for (const std::string& name : names_in(parts_dir, ".csv")) {
        const fs::path file = parts_dir / (name + ".csv");
        try {
            // The try stands inside the loop so that an unreadable part loses its own rows and no
            // others.
            parts.push_back({name, season::read_table_file(file, season::kMaxVortexPartBytes), file.string()});
        } catch (const FileError& e) {
            fault(e);
        }
    }
    season::VortexTable table = season::assemble_vortex_table(std::move(parts));
    for (const InputError& e : table.faults) fault(e);
    const fs::path table_file = options.out_dir / "vortex.csv";
    if (!table.text.empty()) {
        try {
            write_file_atomically(table_file, table.text);
        } catch (const FileError& e) {
            fault(e);
        }
    }
    std::vector<season::VortexRow> rows;
    // The rows come from the text in memory, not from vortex.csv, so the page has them even when
    // writing that file failed.
    if (!table.text.empty()) {
        season::ReadRows<season::VortexRow> read = season::parse_vortex_table(table.text, table_file.string());
        for (const InputError& e : read.faults) fault(e);
        rows = std::move(read.rows);
    }

    // Every archive once: this run's outcomes, then those recorded before.
    std::vector<season::Outcome> outcomes;
    std::set<std::string> seen;
    for (const ArchiveResult& r : known) {
        // insert reports whether the name was new: when `known` holds an archive twice, the first
        // entry stands.
        if (!seen.insert(r.name).second) continue;
        outcomes.push_back(outcome_of(r, r.problems));
    }
    for (const std::string& name : names_in(options.logs_dir, ".result")) {
        // An archive of this run is skipped before its record is read, so an older result on disk
        // cannot replace the outcome just passed in.
        if (seen.count(name)) continue;
        const ArchiveResult r = recorded_result(options.logs_dir, name);
        if (r.status == Status::missing) continue;  // not an outcome of this name (a stray file)
        seen.insert(name);
        outcomes.push_back(outcome_of(r, recorded_problems(options.logs_dir, name)));
    }
    // Done once both sources are in, so that archives of earlier runs get their products from the
    // table as well.
    for (season::Outcome& o : outcomes) {
        if (auto it = table.products.find(o.name); it != table.products.end()) o.products = it->second;
    }

    season::Season page = season::assemble(outcomes, std::move(rows), options.out_dir / "pictures", options.out_dir);
    // A path written with a closing slash has an empty filename: for "data/2020/" the parent path
    // is "data/2020", which gives the title "Season: 2020".
    const fs::path out = options.out_dir.filename().empty() ? options.out_dir.parent_path() : options.out_dir;
    const std::string dir_name = out.filename().string();
    page.title = dir_name.empty() ? "Season" : "Season: " + dir_name;
    page.updated = static_cast<std::int64_t>(std::time(nullptr));
    page.refresh_seconds = settings.refresh_seconds;
    try {
        season::write_page(options.out_dir / "index.html", page);
    } catch (const FileError& e) {
        fault(e);
    }
    return faults;
}

}  // namespace radar::batch
