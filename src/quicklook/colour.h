#pragma once
// The colour scales of the pictures: the radar reflectivity scale in dBZ, the
// wind-speed scale with the classes forecasters use (tropical storm,
// hurricane categories 1 to 5), and diverging scales centred on zero for
// signed winds.  Missing data get a neutral grey that no scale uses.
#include <cstddef>
#include <cstdint>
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

// A name for the classes first..last of a scale ("Category 1").
struct ClassName {
    std::string name;
    std::size_t first = 0, last = 0;
};

// A scale of colour classes: colours[0] below edges[0], colours[n] from
// edges[n-1] up to edges[n], the last colour from the last edge up.
struct ColourScale {
    std::string title;  // "dBZ", "m/s", "kt"
    std::vector<double> edges;
    std::vector<Rgb> colours;  // edges.size() + 1
    std::vector<ClassName> names;

    Rgb colour(double value) const;
    std::size_t class_of(double value) const;
};

// 5 dBZ classes from 5 to 75 dBZ in the colours of operational radar
// displays, a pale class below 5 dBZ and a pale magenta one from 75 up.
ColourScale reflectivity_scale();

// Winds in m/s or in knots (1.94384 knots per m/s).
enum class SpeedUnit { metres_per_second, knots };
double in_unit(double metres_per_second, SpeedUnit unit);
const char* unit_text(SpeedUnit unit);  // "m/s", "kt"

// Wind speed with class edges at 10 and 20 kt, the 34, 50 and 64 kt of the
// wind radii, and the hurricane categories' 83, 96, 113 and 137 kt; in m/s
// the same edges converted, so that a wind falls in the same class in
// either unit.  The tropical-storm and hurricane classes are named.
ColourScale wind_speed_scale(SpeedUnit unit);

// Diverging blue (negative) to red (positive) with an edge at zero and none
// of its classes neutral: for the tangential wind, the radial wind, the
// horizontal wind components and the vertical wind.
ColourScale tangential_wind_scale(SpeedUnit unit = SpeedUnit::metres_per_second);
ColourScale radial_wind_scale(SpeedUnit unit = SpeedUnit::metres_per_second);
ColourScale component_wind_scale(SpeedUnit unit = SpeedUnit::metres_per_second);
ColourScale vertical_wind_scale();

// A scale for a field of no known kind: ten classes over the range of its
// present values (diverging about zero when they have both signs).
ColourScale scale_for_range(double lo, double hi, const std::string& title);

}  // namespace radar::quicklook
