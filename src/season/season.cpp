#include "season/season.h"

#include <cstdio>
#include <ctime>

namespace radar::season {

std::string status_word(Status s) {
    switch (s) {
        case Status::ok: return "ok";
        case Status::failed: return "failed";
        case Status::skipped: return "skipped";
        case Status::missing: return "missing";
        case Status::interrupted: return "interrupted";
    }
    return "failed";
}

std::optional<Status> parse_status(std::string_view word) {
    for (Status s : {Status::ok, Status::failed, Status::skipped, Status::missing, Status::interrupted}) {
        if (status_word(s) == word) return s;
    }
    return std::nullopt;
}

std::string utc_text(std::int64_t t) {
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    if (gmtime_r(&tt, &tm) == nullptr) return "?";
    char s[64];
    std::strftime(s, sizeof s, tm.tm_sec != 0 ? "%Y-%m-%d %H:%M:%S UTC" : "%Y-%m-%d %H:%M UTC", &tm);
    return s;
}

}  // namespace radar::season
