/*
 * Turns the outcome of an archive into one line of text and back, and reads such outcomes from
 * small records in the log directory. A record is the line of summary_line followed by the problem
 * lines, as result_record builds it; recorded_result takes up only the first line and
 * recorded_problems only the rest. Writer and parser must change together, since a line the parser
 * refuses counts as no outcome. A record that cannot be opened is no error here: the readers
 * answer with a missing result or an empty list.
 */
#include "batch/summary.h"

#include <unistd.h>

#include <cstdio>

#include "files/errors.h"
#include "files/input_file.h"
#include "text/lines.h"

namespace radar::batch {

std::string status_word(Status s) {
    switch (s) {
        case Status::ok: return "ok";
        case Status::failed: return "failed";
        case Status::skipped: return "skipped";
        case Status::interrupted: return "interrupted";
        case Status::missing: return "missing";
    }
    // Reached only by a value outside the enumerators; with no default in the switch, a compiler
    // can warn when a new status lacks its word.
    return "failed";
}

std::optional<Status> parse_status(const std::string& word) {
    // Comparing with status_word keeps each word spelled in one place. A new status must join this
    // list, or lines that carry it no longer parse.
    for (Status s : {Status::ok, Status::failed, Status::skipped, Status::interrupted, Status::missing}) {
        if (status_word(s) == word) return s;
    }
    return std::nullopt;
}

std::string summary_line(const ArchiveResult& r) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", r.seconds);
    // A name from a list may hold any byte: control bytes (a tab among
    // them) are shown as \xHH, so that the line keeps its five fields.
    return visible(r.name) + '\t' + status_word(r.status) + '\t' + std::to_string(r.products) + '\t' + seconds +
           '\t' + (r.log.empty() ? std::string("-") : r.log.string());
}

namespace {

// The length limit lets the caller convert without overflow: nine digits reach at most 999999999,
// which fits a 32-bit int.
bool digits(const std::string& s, std::size_t most) {
    return !s.empty() && s.size() <= most && s.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

std::optional<ArchiveResult> parse_summary_line(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', from);
        fields.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
        if (tab == std::string::npos) break;
        from = tab + 1;
    }
    // Neither the name nor the log may be empty: summary_line writes an empty log as "-", which
    // becomes an empty path again below.
    if (fields.size() != 5 || fields[0].empty() || fields[4].empty()) return std::nullopt;
    ArchiveResult r;
    r.name = fields[0];
    const auto status = parse_status(fields[1]);
    if (!status) return std::nullopt;
    r.status = *status;
    // Products: a count; seconds: as summary_line writes them, digits and
    // two decimals (any decimals are taken).
    const std::string& secs = fields[3];
    // "12.50" is checked as "12" and "50", and "12" as a whole. "12.", ".5", "-1" and "1e3" are
    // refused, so stod gets nothing but digits with at most one point between them.
    const std::size_t point = secs.find('.');
    if (!digits(fields[2], 9) || !digits(secs.substr(0, point), 12) ||
        (point != std::string::npos && !digits(secs.substr(point + 1), 12))) {
        return std::nullopt;
    }
    r.products = std::stoi(fields[2]);
    r.seconds = std::stod(secs);
    if (fields[4] != "-") r.log = fields[4];
    return r;
}

std::filesystem::path log_path(const std::filesystem::path& logs_dir, const std::string& name) {
    return logs_dir / (name + ".log");
}

std::filesystem::path result_path(const std::filesystem::path& logs_dir, const std::string& name) {
    return logs_dir / (name + ".result");
}

ArchiveResult recorded_result(const std::filesystem::path& logs_dir, const std::string& name) {
    // One line, read without waiting on anything but a regular file.
    try {
        const std::filesystem::path file = result_path(logs_dir, name);
        const InputFile in(file, file.string(), "cannot open");
        char buf[4096];
        const ssize_t n = ::read(in.fd(), buf, sizeof buf);
        const std::string text(buf, static_cast<std::size_t>(n > 0 ? n : 0));
        // Without its newline the line may be cut, by the buffer's end or by an unfinished write,
        // so it is not used.
        if (const std::size_t end = text.find('\n'); end != std::string::npos) {
            if (auto r = parse_summary_line(text.substr(0, end)); r && r->name == name) return *r;
        }
    } catch (const FileError&) {
        // No record that can be read is what "missing" says.
    }
    ArchiveResult missing;
    missing.name = name;
    missing.status = Status::missing;
    missing.log = log_path(logs_dir, name);
    return missing;
}

std::string result_record(const ArchiveResult& r) {
    std::string text = summary_line(r) + "\n";
    for (const std::string& p : r.problems) text += visible(p) + "\n";
    return text;
}

std::vector<std::string> recorded_problems(const std::filesystem::path& logs_dir, const std::string& name) {
    constexpr std::size_t kMost = 65536;
    std::vector<std::string> problems;
    try {
        const std::filesystem::path file = result_path(logs_dir, name);
        const InputFile in(file, file.string(), "cannot open");
        std::string text(kMost, '\0');
        const std::size_t n = in.read_at(0, text.data(), text.size());
        text.resize(n);
        // This newline ends the summary line, which is passed over. With newlines at 1, 4 and 7 in
        // a text of 8 bytes, the problems are the two bytes from 2 and the two from 5; nothing
        // follows 7, so the loop ends.
        std::size_t at = text.find('\n');
        while (at != std::string::npos && at + 1 < text.size()) {
            const std::size_t end = text.find('\n', at + 1);
            if (end == std::string::npos) break;  // a line cut by the bound
            if (end > at + 1) problems.push_back(text.substr(at + 1, end - at - 1));
            at = end;
        }
    } catch (const FileError&) {
        // No record: no reasons to show.
    }
    return problems;
}

// An empty list succeeds; a missing or interrupted archive does not.
bool all_succeeded(const std::vector<ArchiveResult>& results) {
    for (const ArchiveResult& r : results) {
        if (r.status != Status::ok && r.status != Status::skipped) return false;
        if (!r.problems.empty()) return false;  // converted, but its outcome could not be recorded
    }
    return true;
}

}  // namespace radar::batch
