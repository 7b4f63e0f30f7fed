#pragma once
// A time as the pictures and pages show it.
#include <cstdint>
#include <string>

namespace radar {

// "2005-08-28 12:45 UTC" for a time in seconds since 1970-01-01 00:00 UTC
// ("2005-08-28 12:45:30 UTC" when the seconds are not zero); any value a
// file may hold is taken, one whose year the calendar cannot hold reads
// "time out of range".
std::string utc_text(std::int64_t seconds_since_1970);

}  // namespace radar
