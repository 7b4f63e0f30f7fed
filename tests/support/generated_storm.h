#pragma once
// Storms of the synthetic storm generator, whose formulas (stormgen/storm.h)
// place every feature, written with its own writer and converted by
// volcast; and what a picture of one must show on a spot: the colours of
// the values the generator wrote into the grid cells under the spot.
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "quicklook/geo.h"
#include "support/storm_fixture.h"
#include "stormgen/storm.h"

namespace radar::testing {

// 124 x 112 columns of 2 km (not square, so that a mix-up of the two
// sizes shows), 10 levels of 0.5 km from 0.5 km, the storm at the grid's
// middle; winds written as floats (RUV), so that they arrive unrounded.
struct GeneratedStorm {
    StormSettings settings;
    Header header;
    Storm storm;

    GeneratedStorm(const StormSettings& s, float lat, float lon)
        : settings(s), header(storm_header(s)), storm(s, static_cast<double>(lat)) {
        header.reals[2] = lat;
        header.reals[3] = lon;
    }

    quicklook::LatLon origin() const {
        return {static_cast<double>(header.reals[2]), static_cast<double>(header.reals[3])};
    }
    double x_of(int i) const { return (i - 0.5) * static_cast<double>(header.dx()) - static_cast<double>(header.x0()); }
    double y_of(int j) const { return (j - 0.5) * static_cast<double>(header.dy()) - static_cast<double>(header.y0()); }
    double z_of(int k) const { return (k - 1) * static_cast<double>(header.dz()) + static_cast<double>(header.z0()); }

    // The grid cell (1-based) holding the point `east`, `north` km from the centre.
    bool cell_of(double east, double north, int& i, int& j) const {
        i = static_cast<int>(std::floor((east + static_cast<double>(header.x0())) / static_cast<double>(header.dx()))) + 1;
        j = static_cast<int>(std::floor((north + static_cast<double>(header.y0())) / static_cast<double>(header.dy()))) + 1;
        return i >= 1 && j >= 1 && i <= settings.imax && j <= settings.jmax;
    }

    // The reflectivity written at (i, j, k), as the file holds it (tenths
    // of dBZ); nothing where the point is missing.
    std::optional<double> dbz(int i, int j, int k) const {
        const Storm::Column c = storm.column(x_of(i), y_of(j));
        const std::uint64_t n = (static_cast<std::uint64_t>(k - 1) * settings.jmax + (j - 1)) * settings.imax + (i - 1);
        if (!c.visible || storm_noise(settings.seed, 0, n) < static_cast<double>(settings.gap_fraction)) return std::nullopt;
        const double v = std::min(75.0, storm.reflectivity_dbz(c, storm.level(z_of(k))) + c.texture +
                                            3.0 * (storm_noise(settings.seed, 1, n) - 0.5));
        if (!(v > c.threshold)) return std::nullopt;
        return static_cast<double>(std::lround(v * 10.0)) / 10.0;
    }

    std::optional<double> column_max(int i, int j) const {
        std::optional<double> m;
        for (int k = 1; k <= settings.kmax; ++k) {
            if (const auto v = dbz(i, j, k); v && (!m || *v > *m)) m = v;
        }
        return m;
    }

    // The earth-relative wind at (i, j, k), present where the reflectivity is.
    std::optional<StormWind> wind(int i, int j, int k) const {
        if (!dbz(i, j, k)) return std::nullopt;
        return storm.wind(x_of(i), y_of(j), z_of(k));
    }
};

inline StormSettings generated_settings(float max_azimuth_deg = 45.0f) {
    StormSettings s;
    s.imax = 124;
    s.jmax = 112;
    s.kmax = 10;
    s.iuv = 1;
    s.max_azimuth_deg = max_azimuth_deg;
    return s;
}

inline const quicklook::LatLon kNorth{26.5, -88.25}, kSouth{-15.0, 145.0};
// The grid's columns run on from 178.7 E past 180 to 181.1 (178.9 W).
inline const quicklook::LatLon kDateline{-17.5, 179.9};

// Writes the storm as kStormInput and converts it in `dir`: the volume
// product and both display products.
inline void convert_generated(const TempDir& dir, const GeneratedStorm& g) {
    write_storm(dir / kStormInput, g.header, g.settings);
    const VolcastRun run = run_volcast_in(dir, {kStormInput}, {kStormVolume});
    ASSERT_EQ(run.status, 0) << run.err;
}

// A point `r` km from the centre at compass azimuth `azimuth` (degrees
// clockwise from north).
struct Km {
    double east, north;
};
inline Km at_azimuth(double r, double azimuth) {
    const double a = azimuth * kPi / 180.0;
    return {r * std::sin(a), r * std::cos(a)};
}

inline std::uint32_t packed(quicklook::Rgb c) {
    return (static_cast<std::uint32_t>(c.r) << 16) | (static_cast<std::uint32_t>(c.g) << 8) | c.b;
}

// A value of a grid cell (1-based), nothing where it is missing.
using CellValue = std::function<std::optional<double>(int i, int j)>;

// The colours a picture of `g` may show on the (2n+1)² pixels about the
// point `p` (those Png::around counts): for each pixel the grid cell under
// its centre, and for each cell the colour of its value (of the value
// within `tolerance`, for what the conversions round), the missing colour,
// or the page beyond the grid.
inline std::vector<quicklook::Rgb> spot_colours(const DrawnPlan& d, const GeneratedStorm& g, Km p,
                                                const CellValue& value, double tolerance = 0.06, int n = 3) {
    const int px0 = static_cast<int>(std::floor(d.x(p.east, p.north)));
    const int py0 = static_cast<int>(std::floor(d.y(p.east, p.north)));
    std::vector<quicklook::Rgb> out;
    auto add = [&](quicklook::Rgb c) {
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    };
    for (int dy = -n; dy <= n; ++dy) {
        for (int dx = -n; dx <= n; ++dx) {
            const quicklook::LatLon at = d.layout.at(px0 + dx + 0.5, py0 + dy + 0.5);
            double east = 0, north = 0;
            quicklook::km_from(g.origin(), at, east, north);
            int i = 0, j = 0;
            if (!g.cell_of(east, north, i, j)) {
                add(quicklook::kPageColour);
                continue;
            }
            const auto v = value(i, j);
            if (!v) {
                add(quicklook::kMissingColour);
                continue;
            }
            add(d.data.scale.colour(*v - tolerance));
            add(d.data.scale.colour(*v + tolerance));
        }
    }
    return out;
}

inline bool holds(const std::vector<quicklook::Rgb>& colours, quicklook::Rgb c) {
    return std::find(colours.begin(), colours.end(), c) != colours.end();
}

// The class of a colour of the picture's scale; nothing for the missing
// colour, the page or a line.
inline std::optional<std::size_t> class_of_colour(const quicklook::ColourScale& scale, quicklook::Rgb c) {
    const auto at = std::find(scale.colours.begin(), scale.colours.end(), c);
    if (at == scale.colours.end()) return std::nullopt;
    return static_cast<std::size_t>(at - scale.colours.begin());
}

}  // namespace radar::testing
