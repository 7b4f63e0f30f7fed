/*
 * Maps each outcome to its word and back through the same switch, so parsing accepts exactly the
 * words that printing gives, case included; a value outside the enum prints as "failed".
 */
#include "season/season.h"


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

}  // namespace radar::season
