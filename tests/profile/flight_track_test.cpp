// The flight-track file: its list-directed groups in any layout, the
// derived flight-level wind speed and compass bearing, and the files that
// must stop the run.
#include "profile/flight_track.h"

#include <gtest/gtest.h>
#include "support/expect_throw.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "files/errors.h"
#include "support/profile_fixture.h"

namespace radar::testing {
namespace {

FlightTrack read_text(const TempDir& dir, const std::string& text) {
    dir.write("aziradin", text);
    FlightTrack track;
    read_flight_track(dir / "aziradin", "aziradin", track);
    return track;
}

void expect_values(FlightTrack& track, const TrackValue& value) {
    const auto groups = track.groups();
    for (int g = 0; g < kTrackGroups; ++g) {
        for (int t = 1; t <= kTrackPoints; ++t) {
            ASSERT_EQ((*groups[static_cast<std::size_t>(g)])[static_cast<std::size_t>(t - 1)], value(g, t))
                << "group " << g + 1 << " entry " << t;
        }
    }
}

// The same groups written ten to a line, one to a line, all on one line
// with commas, and with text after each group's last number give the same
// arrays in the file's group order.
TEST(FlightTrack, EveryLayoutGivesTheSameArrays) {
    TempDir dir;
    const TrackValue value = distinct_track(0.25f);
    struct Layout {
        const char* what;
        std::string text;
    };
    const Layout layouts[] = {
        {"ten to a line", track_text(value, 10)},
        {"one to a line", track_text(value, 1)},
        {"one line, commas", track_text(value, 400, ",")},
        {"blanks and a comma", track_text(value, 7, " , ")},
        {"junk after the 400th number", track_text(value, 40, " ", " 1 2 3 not-a-number")},
        {"written on Windows", [&] {
             std::string text;
             for (const auto& line : lines_of(track_text(value, 10))) text += line + "\r\n";
             return text;
         }()},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.what);
        FlightTrack track = read_text(dir, layout.text);
        expect_values(track, value);
    }
}

// Integer, decimal and exponent notation, and a blank line inside a group.
TEST(FlightTrack, NumberNotationsAndBlankLines) {
    TempDir dir;
    std::string text = "12, 3.5\n\n-1.25E+02 4e-1 -999.9 +2.5d0";
    for (int t = 7; t <= kTrackPoints; ++t) text += " 0";
    text += "\n";
    std::string sevens;
    for (int t = 1; t <= kTrackPoints; ++t) sevens += "7 ";
    for (int g = 1; g < kTrackGroups; ++g) text += sevens + "\n";
    FlightTrack track = read_text(dir, text);
    EXPECT_EQ(track.azimuth[0], 12.0f);
    EXPECT_EQ(track.azimuth[1], 3.5f);
    EXPECT_EQ(track.azimuth[2], -125.0f);
    EXPECT_EQ(track.azimuth[3], 0.4f);
    EXPECT_EQ(track.azimuth[4], -999.9f);
    EXPECT_EQ(track.azimuth[5], 2.5f);
    EXPECT_EQ(track.azimuth[399], 0.0f);
    EXPECT_EQ(track.vgw_air[399], 7.0f);
}

TEST(FlightTrack, WindSpeedTestsOnlyTheEastwardComponent) {
    struct Case {
        float u, v, ws;
    };
    const Case cases[] = {
        {3.0f, 4.0f, 5.0f},       {-999.9f, 4.0f, -999.9f}, {-999.9f, -999.9f, -999.9f}, {0.0f, -999.9f, 999.9f},
        {-200.0f, 0.0f, -999.9f}, {-199.5f, 0.0f, 199.5f},  {-3.0f, -4.0f, 5.0f},        {0.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(flight_level_speed(c.u, c.v), c.ws) << "u=" << c.u << " v=" << c.v;
    }
    // In 4-byte arithmetic, v² + u² before the root.
    const float u = 12.3f, v = -45.6f;
    EXPECT_EQ(flight_level_speed(u, v), std::sqrt(v * v + u * u));
}

TEST(FlightTrack, AzimuthBecomesACompassBearing) {
    const std::pair<float, float> cases[] = {
        {0.0f, 90.0f},     {90.0f, 0.0f},     {180.0f, 270.0f},   {-90.0f, 180.0f},   {450.0f, 0.0f},
        {-300.0f, 390.0f}, {-360.0f, 450.0f}, {-999.9f, -999.9f}, {-360.5f, -360.5f}, {90.5f, 359.5f},
    };
    for (const auto& [in, bearing] : cases) EXPECT_EQ(compass_bearing(in), bearing) << in;
}

TEST(FlightTrack, DerivedArraysCoverAllPoints) {
    FlightTrack track;
    for (std::size_t t = 0; t < kTrackPoints; ++t) {
        track.azimuth[t] = static_cast<float>(t);
        track.u_air[t] = 3.0f;
        track.v_air[t] = 4.0f;
    }
    track.u_air[399] = -999.9f;
    track.azimuth[399] = -999.9f;
    derive_flight_level(track);
    EXPECT_EQ(track.ws_air[0], 5.0f);
    EXPECT_EQ(track.ws_air[398], 5.0f);
    EXPECT_EQ(track.ws_air[399], -999.9f);
    EXPECT_EQ(track.azimuth[0], 90.0f);
    EXPECT_EQ(track.azimuth[91], 359.0f);
    EXPECT_EQ(track.azimuth[398], 52.0f);
    EXPECT_EQ(track.azimuth[399], -999.9f);
    EXPECT_EQ(track.u_air[0], 3.0f);  // the measured wind stays as read
}

std::string join_lines(const std::vector<std::string>& lines, std::size_t count) {
    std::string text;
    for (std::size_t n = 0; n < count && n < lines.size(); ++n) text += lines[n] + "\n";
    return text;
}

// A file that cannot give nine groups stops the run with its name and where
// it went wrong; a missing file is not created.
TEST(FlightTrack, BadFilesAreInputErrors) {
    TempDir dir;
    // Ten to a line: forty lines a group.
    std::vector<std::string> lines = lines_of(track_text(distinct_track(0.0f), 10));
    ASSERT_EQ(lines.size(), 360u);
    std::string short_by_one = join_lines(lines, 360);
    short_by_one.erase(short_by_one.rfind(' '));
    std::vector<std::string> with_letter = lines;
    with_letter[125] = "1.5 2x " + with_letter[125];  // line 126, in group 4
    std::vector<std::string> with_null = lines;
    with_null[200] = "1.5,," + with_null[200];  // line 201, in group 6

    struct Case {
        const char* what;
        std::optional<std::string> text;  // nothing: no file at all
        std::string message;
    };
    const Case cases[] = {
        {"missing", std::nullopt, "flight-track file not found"},
        {"empty", "", "end of file in group 1 (azimuth)"},
        {"eight groups", join_lines(lines, 320), "end of file in group 9 (vgw air)"},
        {"one number short", short_by_one, "end of file in group 9 (vgw air)"},
        {"a letter", join_lines(with_letter, 360), "line 126, group 4 (longitude): '2x' is not a number"},
        {"an empty value", join_lines(with_null, 360), "line 201, group 6 (u air): an empty value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir / "aziradout");
        if (c.text) dir.write("aziradout", *c.text);
        FlightTrack track;
        EXPECT_FILE_ERROR(read_flight_track(dir / "aziradout", "aziradout", track), InputError, "aziradout", c.message);
        EXPECT_EQ(dir.exists("aziradout"), c.text.has_value());
    }
}

}  // namespace
}  // namespace radar::testing
