#pragma once
// Storms whose every feature is placed by construction, converted into
// products by volcast and legcast, and the pictures of them drawn and read
// back as pixels.
//
// The plan storm, at radius r km from the analysis origin (the storm centre):
//   eye        r < 10         2 dBZ at every level
//   eyewall    24 <= r <= 36  52 dBZ at the lowest three levels, 30 above
//   elsewhere  r <= 70        22 dBZ
//   outside    r > 70         missing (the coverage radius)
// and two markers for the orientation: 67 dBZ within 5 km of the point 45 km
// east of the centre, 72 dBZ within 5 km of the point 45 km north of it.
// The wind is a vortex turning cyclonically (counter-clockwise in the
// northern hemisphere, clockwise in the southern), its tangential speed
// 50·r/30 m/s inside 30 km and 50·(30/r)^0.6 m/s outside, with no radial
// part.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "profile/legcast.h"
#include "quicklook/colour.h"
#include "quicklook/quicklook.h"
#include "support/analysis_fixture.h"
#include "support/known_analysis.h"
#include "support/workdir.h"

namespace radar::testing {

struct StormPlace {
    float lat = 26.5f, lon = -88.25f;
    int imax = 80, jmax = 80, kmax = 6;
    float x0 = 80.0f, y0 = 80.0f;  // origin from the lower-left corner, km (the grid is 2 km square cells)
};

inline constexpr double kEyeKm = 10.0, kWallInnerKm = 24.0, kWallOuterKm = 36.0, kCoverageKm = 70.0;
inline constexpr double kMarkerKm = 45.0, kMarkerRadiusKm = 5.0;

inline double storm_tangential(double r) { return r < 30.0 ? 50.0 * r / 30.0 : 50.0 * std::pow(30.0 / r, 0.6); }

inline double storm_dbz(double x, double y, int k) {
    const double r = std::hypot(x, y);
    if (std::hypot(x - kMarkerKm, y) <= kMarkerRadiusKm) return 67.0;
    if (std::hypot(x, y - kMarkerKm) <= kMarkerRadiusKm) return 72.0;
    if (r < kEyeKm) return 2.0;
    if (r >= kWallInnerKm && r <= kWallOuterKm) return k <= 3 ? 52.0 : 30.0;
    return 22.0;
}

inline KnownAnalysis plan_storm(const StormPlace& p) {
    KnownAnalysis a(p.imax, p.jmax, p.kmax, "TESTSTORM");
    a.header.reals[2] = p.lat;
    a.header.reals[3] = p.lon;
    a.header.reals[4] = 2.0f;  // dx
    a.header.reals[5] = 2.0f;  // dy
    a.header.reals[6] = 0.5f;  // dz
    a.header.reals[7] = p.x0;
    a.header.reals[8] = p.y0;
    a.header.reals[9] = 0.5f;  // z0
    const double turn = p.lat >= 0 ? 1.0 : -1.0;
    for (int k = 1; k <= p.kmax; ++k) {
        for (int j = 1; j <= p.jmax; ++j) {
            for (int i = 1; i <= p.imax; ++i) {
                const double x = (i - 0.5) * 2.0 - static_cast<double>(p.x0);
                const double y = (j - 0.5) * 2.0 - static_cast<double>(p.y0);
                const double r = std::hypot(x, y);
                if (r > kCoverageKm) {
                    a.set_missing(i, j, k);
                    continue;
                }
                const double vt = turn * storm_tangential(r);
                const double c = r > 0 ? x / r : 1.0, s = r > 0 ? y / r : 0.0;
                RuvGroup& g = a.at(i, j, k);
                g.u = static_cast<float>(-vt * s);
                g.v = static_cast<float>(vt * c);
                g.w = 0.5f;
                a.set_dbz_tenths(i, j, k, static_cast<int>(std::lround(storm_dbz(x, y, k) * 10.0)));
            }
        }
    }
    return a;
}

// Names with an 18-character input, so that volcast writes the display
// products too: ZEPRAMaxdb_050828xyz1230z.nc and
// ZEPRAWindComponents_050828xyz1230z.nc.
inline const std::string kStormInput = "050828xyz1230_xy.w";
inline const std::string kStormVolume = "050828xyz1230_xy.nc";
inline const std::string kStormMaxdbz = "ZEPRAMaxdb_050828xyz1230z.nc";
inline const std::string kStormWind = "ZEPRAWindComponents_050828xyz1230z.nc";

// Writes the storm and converts it in `dir`.
inline void convert_storm(const TempDir& dir, const StormPlace& p) {
    const VolcastRun run = convert(dir, plan_storm(p), kStormInput, kStormVolume);
    ASSERT_EQ(run.status, 0) << run.err;
}

// An inbound leg: characters 20 to 26 of the name say "inbound", so legcast
// cuts row 1 and reads aziradin.
inline const std::string kLegInput = "050828I1_1230_leg1_inbound.ruv";

// The flight-track file: nine groups of 400 numbers, value(group, t) for
// group 0..8 (azimuth, altitude, latitude, longitude, seconds, u, v, w,
// aircraft vertical motion) and t 1..400.
template <typename Value>
std::string flight_track_text(Value value) {
    std::ostringstream s;
    s.precision(9);
    for (int group = 0; group < 9; ++group) {
        for (int t = 1; t <= 400; ++t) s << value(group, t) << (t % 10 == 0 ? "\n" : " ");
    }
    return s.str();
}

// Writes the leg and its track into `dir` and converts it into `output`.
inline void convert_leg(const TempDir& dir, const KnownAnalysis& a, const std::string& track,
                        const std::string& output) {
    a.write(dir / kLegInput);
    dir.write("aziradin", track);
    dir.write("infiles_profile", kLegInput + "\n");
    dir.write("outfiles_profile", output + "\n");
    std::ostringstream out, err;
    ASSERT_EQ(run_legcast(dir.path(), "", out, err), 0) << err.str();
}

// A PNG read back: pixels by position.
class Png {
public:
    explicit Png(const std::filesystem::path& path)
        : surface_(cairo_image_surface_create_from_png(path.c_str())) {
        if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
            throw std::runtime_error("cannot read " + path.string());
        }
    }
    ~Png() { cairo_surface_destroy(surface_); }
    Png(const Png&) = delete;
    Png& operator=(const Png&) = delete;

    int width() const { return cairo_image_surface_get_width(surface_); }
    int height() const { return cairo_image_surface_get_height(surface_); }

    quicklook::Rgb at(double x, double y) const {
        const int px = static_cast<int>(std::floor(x)), py = static_cast<int>(std::floor(y));
        if (px < 0 || py < 0 || px >= width() || py >= height()) throw std::out_of_range("pixel outside the picture");
        const unsigned char* row = cairo_image_surface_get_data(surface_) +
                                   static_cast<std::ptrdiff_t>(py) * cairo_image_surface_get_stride(surface_);
        const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(row)[px];
        return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    }

    // The most frequent colour in the (2n+1)² pixels about (x, y): robust
    // against a line or a barb crossing the spot.
    quicklook::Rgb around(double x, double y, int n = 3) const {
        std::map<std::uint32_t, int> count;
        for (int dy = -n; dy <= n; ++dy) {
            for (int dx = -n; dx <= n; ++dx) {
                const quicklook::Rgb c = at(x + dx, y + dy);
                ++count[(static_cast<std::uint32_t>(c.r) << 16) | (static_cast<std::uint32_t>(c.g) << 8) | c.b];
            }
        }
        std::uint32_t best = 0;
        int most = -1;
        for (const auto& [colour, n_seen] : count) {
            if (n_seen > most) {
                most = n_seen;
                best = colour;
            }
        }
        return quicklook::rgb_hex(best);
    }

    // How dark the darkest pixel in the (2n+1)² pixels about (x, y) is: the
    // smallest brightest channel (black lines give small numbers, every
    // colour of the scales a large one).
    int darkest_around(double x, double y, int n = 2) const {
        int dark = 255;
        for (int dy = -n; dy <= n; ++dy) {
            for (int dx = -n; dx <= n; ++dx) {
                const quicklook::Rgb c = at(x + dx, y + dy);
                dark = std::min(dark, static_cast<int>(std::max({c.r, c.g, c.b})));
            }
        }
        return dark;
    }

private:
    cairo_surface_t* surface_;
};

inline constexpr double kPi = 3.14159265358979323846;

// A plan picture drawn through the program's run, with what it was drawn
// from: the product as read, its layout, the picture read back, and the
// storm centre the positions are counted from.
struct DrawnPlan {
    quicklook::ProductInfo info;
    quicklook::PlanData data;
    quicklook::PlanLayout layout;
    std::unique_ptr<Png> png;
    quicklook::LatLon origin;

    double x(double east, double north) const { return layout.x_of(quicklook::offset_km(origin, east, north).lon); }
    double y(double east, double north) const { return layout.y_of(quicklook::offset_km(origin, east, north).lat); }
    // The colour that covers most of the spot `r` km from the centre at
    // `degrees` counter-clockwise from east.
    quicklook::Rgb polar(double r, double degrees) const {
        const double t = degrees * kPi / 180.0;
        return png->around(x(r * std::cos(t), r * std::sin(t)), y(r * std::cos(t), r * std::sin(t)));
    }
    quicklook::Rgb km(double east, double north) const { return png->around(x(east, north), y(east, north)); }
};

// Draws `product` of `dir` as pic.png, positions counted from `origin`;
// `more` sets options beyond the picture and the height.
inline DrawnPlan draw_plan(const TempDir& dir, quicklook::LatLon origin, const std::string& product,
                           quicklook::Picture picture = quicklook::Picture::automatic,
                           std::optional<double> height = std::nullopt,
                           const std::function<void(quicklook::Options&)>& more = {}) {
    quicklook::Options o;
    o.inputs = {(dir / product).string()};
    o.picture = picture;
    o.height_km = height;
    o.output = (dir / "pic.png").string();
    if (more) more(o);
    std::ostringstream out, err;
    EXPECT_EQ(quicklook::run_quicklook(o, out, err), 0) << err.str();
    EXPECT_EQ(out.str(), (dir / "pic.png").string() + "\n");
    DrawnPlan d;
    const NcFile nc = NcFile::open_for_reading(dir / product, product);
    d.info = quicklook::read_info(nc, (dir / product).string());
    d.data = quicklook::read_plan(nc, d.info, quicklook::plan_request(o, quicklook::picture_for(o, d.info.kind)));
    d.layout = quicklook::plan_layout(d.data, d.info);
    d.png = std::make_unique<Png>(dir / "pic.png");
    EXPECT_EQ(d.png->width(), d.layout.width);
    EXPECT_EQ(d.png->height(), d.layout.height);
    d.origin = origin;
    return d;
}

}  // namespace radar::testing

namespace radar::quicklook {
inline void PrintTo(const Rgb& c, std::ostream* os) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
    *os << buf;
}
}  // namespace radar::quicklook
