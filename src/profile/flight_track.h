#pragma once
// The flight-track file of a profile analysis (aziradin for an inbound leg,
// aziradout for an outbound one): the aircraft's own measurements at 400
// points along the leg, nine groups of 400 numbers, each group starting on a
// new line, numbers separated by blanks, commas or line ends; whatever
// follows a group's last number on its line is ignored.
#include <array>
#include <filesystem>
#include <span>
#include <string>

namespace radar {

inline constexpr int kTrackPoints = 400;
inline constexpr int kTrackGroups = 9;

using TrackArray = std::array<float, kTrackPoints>;

// Entry t-1 of every array belongs to grid column t of the analysis.
struct FlightTrack {
    TrackArray azimuth{};   // degrees; a compass bearing after derive_flight_level
    TrackArray altitude{};  // km
    TrackArray latitude{};
    TrackArray longitude{};
    TrackArray seconds{};  // from midnight
    TrackArray u_air{};    // flight-level wind, m/s
    TrackArray v_air{};
    TrackArray w_air{};
    TrackArray vgw_air{};  // aircraft vertical motion
    TrackArray ws_air{};   // derived: flight-level wind speed

    // The nine arrays read from the file, in the file's order.
    std::array<TrackArray*, kTrackGroups> groups() {
        return {&azimuth, &altitude, &latitude, &longitude, &seconds, &u_air, &v_air, &w_air, &vgw_air};
    }
};

// The name of the n-th group (0-based), for messages.
const char* track_group_name(int n);

// Reads the nine groups of `path`; `name` is how messages call the file.
// Throws InputError when the file is missing (it is not created), cannot be
// read, ends before 9 x 400 numbers or holds something that is not a number.
void read_flight_track(const std::filesystem::path& path, const std::string& name, FlightTrack& track);

// Flight-level wind speed: sqrt(v² + u²) when u > -200, otherwise missing.
float flight_level_speed(float u, float v);

// An azimuth counted counter-clockwise from east turned into a compass
// bearing (clockwise from north): 90 - a, plus 360 when negative.  Values
// below -360 (missing) stay; results of 360 or more are not reduced.
float compass_bearing(float azimuth);

// Fills ws_air and turns every azimuth into a compass bearing.
void derive_flight_level(FlightTrack& track);

}  // namespace radar
