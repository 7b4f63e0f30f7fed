#pragma once
// The outcome of one archive and its line in the machine-readable summary:
// five tab-separated fields, name, status, products written, seconds, log.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace radar::batch {

enum class Status {
    ok,           // every conversion succeeded, every listed product written
    failed,       // something did not (the log says what)
    skipped,      // --resume: the products were complete already
    interrupted,  // stopped by a signal
    missing,      // collect: no outcome recorded (the task never finished)
};

std::string status_word(Status s);
std::optional<Status> parse_status(const std::string& word);

struct ArchiveResult {
    std::string name;  // the archive without ".tar"
    Status status = Status::failed;
    int products = 0;  // products written into the output directory
    double seconds = 0.0;
    std::filesystem::path log;
    std::vector<std::string> problems;  // what went wrong, one line each (not in the summary)
    std::vector<std::string> notes;     // what went wrong without failing it (a picture not drawn)
};

// "NAME\tSTATUS\tPRODUCTS\tSECONDS\tLOG" (seconds with two decimals).
std::string summary_line(const ArchiveResult& r);
// The fields of a summary line; nothing when it is not one.
std::optional<ArchiveResult> parse_summary_line(const std::string& line);

// Where an archive's log and its recorded outcome live in the log directory.
std::filesystem::path log_path(const std::filesystem::path& logs_dir, const std::string& name);
std::filesystem::path result_path(const std::filesystem::path& logs_dir, const std::string& name);

// The recorded outcome of `name` in `logs_dir`, or a `missing` result.
ArchiveResult recorded_result(const std::filesystem::path& logs_dir, const std::string& name);

// What the log directory records of an archive (NAME.result): its summary
// line, then one line for each of its problems (control bytes as \xHH), so
// that why it failed is known to whoever reads the outcome later (the
// collection step, the season's page).
std::string result_record(const ArchiveResult& r);
// The problems of `name`'s recorded outcome (at most the first 64 KiB of
// them); none when there is no outcome.
std::vector<std::string> recorded_problems(const std::filesystem::path& logs_dir, const std::string& name);

// Whether an exit status of 0 is right for these outcomes: each ok or
// skipped, with no problem (an outcome that could not be recorded).
bool all_succeeded(const std::vector<ArchiveResult>& results);

}  // namespace radar::batch
