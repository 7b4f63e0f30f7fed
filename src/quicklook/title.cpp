#include "quicklook/title.h"

#include <chrono>
#include <cstdio>

namespace radar::quicklook {

std::string time_text(std::int64_t t) {
    using namespace std::chrono;
    const sys_seconds when{seconds{t}};
    const sys_days day = floor<days>(when);
    const year_month_day date{day};
    const hh_mm_ss<seconds> clock{when - day};
    char buf[64];
    if (clock.seconds().count() != 0) {
        std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02ld:%02ld:%02ld UTC", static_cast<int>(date.year()),
                      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                      static_cast<long>(clock.hours().count()), static_cast<long>(clock.minutes().count()),
                      static_cast<long>(clock.seconds().count()));
    } else {
        std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02ld:%02ld UTC", static_cast<int>(date.year()),
                      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                      static_cast<long>(clock.hours().count()), static_cast<long>(clock.minutes().count()));
    }
    return buf;
}

std::string title_line(const ProductInfo& info) {
    static const std::string kDot = "  \u00b7  ";
    std::string line;
    auto add = [&](const std::string& part) {
        if (part.empty()) return;
        if (!line.empty()) line += kDot;
        line += part;
    };
    add(info.storm);
    if (!info.flight.empty()) add("flight " + info.flight);
    if (info.storm.empty() && info.flight.empty()) add(info.title);
    add(info.valid_time ? time_text(*info.valid_time) : "valid time not recorded");
    return line;
}

}  // namespace radar::quicklook
