#pragma once
// The colour scales of the pictures: the radar reflectivity scale in dBZ, the
// wind-speed scale with the Saffir-Simpson thresholds, and diverging scales
// for signed winds.  Missing data get a neutral grey that no scale uses.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace radar::quicklook {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
    double red() const { return r / 255.0; }
    double green() const { return g / 255.0; }
    double blue() const { return b / 255.0; }
};

Rgb rgb_hex(std::uint32_t hex);

inline constexpr Rgb kMissingColour{190, 190, 190};  // inside the grid, no data
inline constexpr Rgb kPageColour{255, 255, 255};     // outside the grid

// A scale of colour classes: colours[0] below edges[0], colours[n] from
// edges[n-1] up to edges[n], the last colour from the last edge up.
struct ColourScale {
    std::string title;  // "dBZ", "m/s", "kt"
    std::vector<double> edges;
    std::vector<Rgb> colours;  // edges.size() + 1

    Rgb colour(double value) const;
    std::size_t class_of(double value) const;
};

// 5 dBZ classes from 5 to 75 dBZ in the colours of operational radar
// displays, a pale class below 5 dBZ and a pale magenta one from 75 up.
ColourScale reflectivity_scale();

// Wind speed in m/s or knots, with class edges at the tropical-storm and
// hurricane-category thresholds.
enum class SpeedUnit { metres_per_second, knots };
ColourScale wind_speed_scale(SpeedUnit unit);

// Diverging blue (negative) to red (positive) with an edge at zero and none
// of its classes neutral: for tangential and for radial winds (m/s).
ColourScale tangential_wind_scale();
ColourScale radial_wind_scale();

}  // namespace radar::quicklook
