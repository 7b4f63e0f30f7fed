/*
 * Loads the aircraft's track from a text file and turns it into the values the profile product
 * needs. The nine groups are read straight into the arrays that FlightTrack::groups() points to,
 * and any shortfall or bad token becomes an InputError saying where it happened. Deriving comes
 * after reading and rewrites the azimuths in place, so it must run exactly once for each read.
 */
#include "profile/flight_track.h"

#include <cmath>

#include "files/errors.h"
#include "files/input_file.h"
#include "grid/grid.h"
#include "text/lines.h"
#include "text/list_directed.h"

namespace radar {

namespace {

// Must stay in the order of FlightTrack::groups(): the same index picks the array to fill and the
// name used in messages.
constexpr const char* kGroupNames[kTrackGroups] = {"azimuth", "altitude", "latitude", "longitude", "seconds",
                                                   "u air",   "v air",    "w air",    "vgw air"};

std::string group_text(int n) { return "group " + std::to_string(n + 1) + " (" + track_group_name(n) + ")"; }

}  // namespace

const char* track_group_name(int n) { return kGroupNames[n]; }

void read_flight_track(const std::filesystem::path& path, const std::string& name, FlightTrack& track) {
    auto file = InputFile::open_existing(path, name, "cannot read the flight-track file");
    if (!file) throw InputError(name, "flight-track file not found");
    InputStream in(std::move(*file));

    ListDirectedReader reader(in);
    const auto groups = track.groups();
    for (int n = 0; n < kTrackGroups; ++n) {
        switch (reader.read(std::span<float>(*groups[static_cast<std::size_t>(n)]))) {
            case ReadStatus::ok: break;
            case ReadStatus::end_of_file:
                // A failed stream also arrives here as end of file, so it is tested first;
                // otherwise a read error would be reported as a short file.
                if (in.bad()) throw InputError(name, "read error in " + group_text(n));
                throw InputError(name, "end of file in " + group_text(n) + " after line " +
                                           std::to_string(reader.line_number()) + ": 9 groups of " +
                                           std::to_string(kTrackPoints) + " numbers expected");
            case ReadStatus::bad_value:
                throw InputError(name, "line " + std::to_string(reader.line_number()) + ", " + group_text(n) + ": '" +
                                           reader.bad_token() + "' is not a number");
            case ReadStatus::null_value:
                // Read as a separator, it would shift every later value
                // into the wrong group.
                throw InputError(name, "line " + std::to_string(reader.line_number()) + ", " + group_text(n) +
                                           ": an empty value (a comma with no number before it)");
            case ReadStatus::line_too_long:
                throw InputError(name, "line " + std::to_string(reader.line_number()) + ": longer than " +
                                           std::to_string(kMaxLineBytes) + " bytes");
        }
    }
}

// Only u decides whether the wind is missing: u = 3, v = 4 gives 5, while u = -200 or a NaN u
// gives kMissing.
float flight_level_speed(float u, float v) { return u > -200.0f ? std::sqrt(v * v + u * u) : kMissing; }

float compass_bearing(float azimuth) {
    // Written as a negated comparison so that NaN is returned unchanged too, along with values
    // below -360.
    if (!(azimuth >= -360.0f)) return azimuth;
    // 0 (east) gives 90; 180 (west) gives -90 and then 270; -300 gives 390 and stays so.
    float bearing = 90.0f - azimuth;
    if (bearing < 0.0f) bearing = bearing + 360.0f;
    return bearing;
}

void derive_flight_level(FlightTrack& track) {
    for (std::size_t t = 0; t < kTrackPoints; ++t) {
        track.ws_air[t] = flight_level_speed(track.u_air[t], track.v_air[t]);
        track.azimuth[t] = compass_bearing(track.azimuth[t]);
    }
}

}  // namespace radar
