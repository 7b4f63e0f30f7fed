#include "batch/summary.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace radar::batch {

std::string status_word(Status s) {
    switch (s) {
        case Status::ok: return "ok";
        case Status::failed: return "failed";
        case Status::skipped: return "skipped";
        case Status::interrupted: return "interrupted";
        case Status::missing: return "missing";
    }
    return "failed";
}

std::optional<Status> parse_status(const std::string& word) {
    for (Status s : {Status::ok, Status::failed, Status::skipped, Status::interrupted, Status::missing}) {
        if (status_word(s) == word) return s;
    }
    return std::nullopt;
}

std::string summary_line(const ArchiveResult& r) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", r.seconds);
    return r.name + '\t' + status_word(r.status) + '\t' + std::to_string(r.products) + '\t' + seconds + '\t' +
           r.log.string();
}

std::optional<ArchiveResult> parse_summary_line(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) fields.push_back(field);
    if (fields.size() != 5) return std::nullopt;
    ArchiveResult r;
    r.name = fields[0];
    const auto status = parse_status(fields[1]);
    if (!status || r.name.empty()) return std::nullopt;
    r.status = *status;
    try {
        std::size_t used = 0;
        r.products = std::stoi(fields[2], &used);
        if (used != fields[2].size() || r.products < 0) return std::nullopt;
        r.seconds = std::stod(fields[3], &used);
        if (used != fields[3].size()) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    r.log = fields[4];
    return r;
}

std::filesystem::path log_path(const std::filesystem::path& logs_dir, const std::string& name) {
    return logs_dir / (name + ".log");
}

std::filesystem::path result_path(const std::filesystem::path& logs_dir, const std::string& name) {
    return logs_dir / (name + ".result");
}

ArchiveResult recorded_result(const std::filesystem::path& logs_dir, const std::string& name) {
    std::ifstream in(result_path(logs_dir, name));
    std::string line;
    if (in && std::getline(in, line)) {
        if (auto r = parse_summary_line(line); r && r->name == name) return *r;
    }
    ArchiveResult missing;
    missing.name = name;
    missing.status = Status::missing;
    missing.log = log_path(logs_dir, name);
    return missing;
}

bool all_succeeded(const std::vector<ArchiveResult>& results) {
    for (const ArchiveResult& r : results) {
        if (r.status != Status::ok && r.status != Status::skipped) return false;
    }
    return true;
}

}  // namespace radar::batch
