/*
 * Formats a time in UTC through gmtime_r and strftime, turning a failure of either into one fixed
 * text.
 */
#include "text/utc_text.h"

#include <ctime>

namespace radar {

std::string utc_text(std::int64_t t) {
    const auto tt = static_cast<std::time_t>(t);
    std::tm tm{};
    if (gmtime_r(&tt, &tm) == nullptr) return "time out of range";
    char s[96];
    if (std::strftime(s, sizeof s, tm.tm_sec != 0 ? "%Y-%m-%d %H:%M:%S UTC" : "%Y-%m-%d %H:%M UTC", &tm) == 0) {
        return "time out of range";
    }
    return s;
}

}  // namespace radar
