#include "quicklook/colour.h"

#include <algorithm>
#include <cmath>

namespace radar::quicklook {

Rgb rgb_hex(std::uint32_t hex) {
    return {static_cast<std::uint8_t>((hex >> 16) & 0xff), static_cast<std::uint8_t>((hex >> 8) & 0xff),
            static_cast<std::uint8_t>(hex & 0xff)};
}

std::size_t ColourScale::class_of(double value) const {
    return static_cast<std::size_t>(std::upper_bound(edges.begin(), edges.end(), value) - edges.begin());
}

Rgb ColourScale::colour(double value) const { return colours[class_of(value)]; }

ColourScale reflectivity_scale() {
    ColourScale s;
    s.title = "dBZ";
    for (int e = 5; e <= 75; e += 5) s.edges.push_back(e);
    for (std::uint32_t hex : {0xe4f6f6u, 0x04e9e7u, 0x019ff4u, 0x0300f4u, 0x02fd02u, 0x01c501u, 0x008e00u, 0xfdf802u,
                              0xe5bc00u, 0xfd9500u, 0xfd0000u, 0xd40000u, 0xbc0000u, 0xf800fdu, 0x9854c6u, 0xffc4ffu}) {
        s.colours.push_back(rgb_hex(hex));
    }
    return s;
}

ColourScale wind_speed_scale(SpeedUnit unit) {
    ColourScale s;
    if (unit == SpeedUnit::knots) {
        s.title = "kt";
        s.edges = {10, 20, 34, 50, 64, 83, 96, 113, 137};
    } else {
        s.title = "m/s";
        s.edges = {5, 10, 18, 26, 33, 43, 50, 58, 70};
    }
    for (std::uint32_t hex : {0xdcebf5u, 0xa6cee3u, 0x5fa2d0u, 0xb2df8au, 0x33a02cu, 0xffe34du, 0xff9f1cu, 0xe31a1cu,
                              0xb0127au, 0x5b1a8cu}) {
        s.colours.push_back(rgb_hex(hex));
    }
    return s;
}

namespace {

Rgb mix(Rgb a, Rgb b, double t) {
    auto channel = [t](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(std::lround(x + (y - x) * t));
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

// Colour t (0..1) along a palette of stops.
Rgb along(const std::vector<Rgb>& stops, double t) {
    const double x = t * static_cast<double>(stops.size() - 1);
    const std::size_t n = std::min(static_cast<std::size_t>(x), stops.size() - 2);
    return mix(stops[n], stops[n + 1], x - static_cast<double>(n));
}

// n classes on each side of zero, from the palest next to zero to the
// darkest at the ends.
ColourScale diverging(std::string title, const std::vector<double>& positive_edges) {
    ColourScale s;
    s.title = std::move(title);
    const std::size_t n = positive_edges.size();
    for (std::size_t e = n; e-- > 0;) s.edges.push_back(-positive_edges[e]);
    s.edges.push_back(0.0);
    for (double e : positive_edges) s.edges.push_back(e);
    const std::vector<Rgb> blues = {rgb_hex(0xd1e5f0), rgb_hex(0x92c5de), rgb_hex(0x4393c3), rgb_hex(0x2166ac),
                                    rgb_hex(0x053061)};
    const std::vector<Rgb> reds = {rgb_hex(0xfddbc7), rgb_hex(0xf4a582), rgb_hex(0xd6604d), rgb_hex(0xb2182b),
                                   rgb_hex(0x67001f)};
    const std::size_t classes = n + 1;  // per side
    for (std::size_t c = classes; c-- > 0;) {
        s.colours.push_back(along(blues, static_cast<double>(c) / static_cast<double>(classes - 1)));
    }
    for (std::size_t c = 0; c < classes; ++c) {
        s.colours.push_back(along(reds, static_cast<double>(c) / static_cast<double>(classes - 1)));
    }
    return s;
}

}  // namespace

ColourScale tangential_wind_scale() { return diverging("m/s", {10, 20, 30, 40, 50, 60}); }
ColourScale radial_wind_scale() { return diverging("m/s", {2, 5, 10, 15, 20}); }

}  // namespace radar::quicklook
