// The flight-track reader (aziradin / aziradout) on any text, then the
// derived flight-level wind and compass azimuths.  A file that cannot be
// read is refused with an InputError; nothing else may escape.
#include <cstddef>
#include <cstdint>

#include "files/errors.h"
#include "fuzz_support.h"
#include "profile/flight_track.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace radar;
    const auto path = fuzzing::input_file("aziradin", data, size);
    FlightTrack track;
    try {
        read_flight_track(path, "aziradin", track);
    } catch (const InputError&) {
        return 0;
    }
    const TrackArray u = track.u_air;
    derive_flight_level(track);
    for (int t = 0; t < kTrackPoints; ++t) {
        const auto n = static_cast<std::size_t>(t);
        // Only u is tested: the speed is missing exactly when u is not above -200.
        FUZZ_CHECK((track.ws_air[n] == -999.9f) == !(u[n] > -200.0f));
    }
    return 0;
}
