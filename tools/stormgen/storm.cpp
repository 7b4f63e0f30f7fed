#include "stormgen/storm.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/reader.h"
#include "stormgen/analysis_writer.h"
#include "text/fields.h"

namespace radar {

namespace {

// A reproducible number in [0, 1) for grid point `index` (splitmix64).
double noise(std::uint64_t seed, std::uint64_t index) {
    std::uint64_t z = seed * 0x9e3779b97f4a7c15ULL + index + 0x632be59bd9b4e019ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

struct Point {
    bool present;
    double u, v, w, dbz;
};

struct Column {
    double r, cos_t, sin_t;
};

Point storm_point(const StormSettings& s, const Column& c, double z, double random, double jitter) {
    const double rmw = static_cast<double>(s.rmw_km);
    const double r = c.r;
    // Modified Rankine vortex, weakening with height.
    const double shape = r < rmw ? r / rmw : std::pow(rmw / std::max(r, 1e-6), 0.6);
    const double vt = static_cast<double>(s.vmax) * shape * std::max(0.15, 1.0 - z / 17.0);
    const double vr = -0.18 * vt * std::exp(-z / 1.5) + 0.04 * vt * std::exp(-std::pow((z - 12.0) / 2.5, 2));
    const double u = vr * c.cos_t - vt * c.sin_t;
    const double v = vr * c.sin_t + vt * c.cos_t;
    const double ring = std::exp(-std::pow((r - rmw) / 7.0, 2));
    const double w = (z < 16.0 ? 5.0 * ring * std::sin(3.14159 * z / 16.0) : 0.0) - (r < 0.5 * rmw ? 0.4 : 0.0);
    double dbz = 18.0 + 28.0 * ring + 9.0 * std::exp(-std::pow((r - 2.6 * rmw) / 14.0, 2)) -
                 2.6 * std::max(0.0, z - 5.0) - (r < 0.6 * rmw ? 14.0 : 0.0) + 3.0 * (jitter - 0.5);
    const bool present = r <= static_cast<double>(s.coverage_km) && dbz > 0.0 && random >= static_cast<double>(s.gap_fraction);
    if (!present) return {false, 0, 0, 0, 0};
    return {true, u, v, w, std::min(dbz, 75.0)};
}

std::int16_t raw(double value, double scale) {
    return static_cast<std::int16_t>(std::clamp(std::lround(value * scale), -32768L, 32767L));
}

}  // namespace

Header storm_header(const StormSettings& s) {
    Header h = blank_header();
    h.text[0] = s.iuv == 0 ? "WIND" : "RUV ";
    h.text[1] = fixed_field("050828I1", 8);
    h.text[2] = fixed_field("KATRINA", 12);
    h.text[3] = fixed_field("TA", 4);
    h.text[4] = fixed_field("SYNTHETIC TROPICAL CYCLONE", 32);
    h.text[5] = fixed_field("2005-08-28 12:31:07", 32);
    h.text[6] = fixed_field("stormgen", 28);
    h.ints = {s.imax, s.jmax, s.kmax, 24, 1, 0, 0, 0, 0, 0};
    h.reals[0] = 45000.0f;  // 12:30:00
    h.reals[1] = 46800.0f;  // 13:00:00
    h.reals[2] = 26.5f;
    h.reals[3] = -88.25f;
    h.reals[4] = s.dx;
    h.reals[5] = s.dy;
    h.reals[6] = s.dz;
    h.reals[7] = static_cast<float>(s.imax) * s.dx * 0.5f;
    h.reals[8] = static_cast<float>(s.jmax) * s.dy * 0.5f;
    h.reals[9] = s.z0;
    h.reals[16] = -10.0f;  // THRESH
    h.reals[20] = 45900.0f;  // ETIME1
    h.reals[21] = 45000.0f;  // STIME2
    return h;
}

void write_storm(const std::filesystem::path& path, const Header& header, const StormSettings& s) {
    const int imax = header.imax();
    const int jmax = header.jmax();
    const int kmax = header.kmax();
    RecordWriter out(path);
    out.write(encode_header(header));
    if (imax < 1 || jmax < 1 || kmax < 1) {
        out.close();
        return;
    }
    // Positions of the columns relative to the origin, shared by every level.
    std::vector<Column> columns(static_cast<std::size_t>(imax) * static_cast<std::size_t>(jmax));
    for (int j = 1; j <= jmax; ++j) {
        const double y = (j - 0.5) * static_cast<double>(header.dy()) - static_cast<double>(header.y0());
        for (int i = 1; i <= imax; ++i) {
            const double x = (i - 0.5) * static_cast<double>(header.dx()) - static_cast<double>(header.x0());
            const double r = std::hypot(x, y);
            Column& c = columns[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(imax) * (j - 1)];
            c.r = r;
            c.cos_t = r > 0 ? x / r : 1.0;
            c.sin_t = r > 0 ? y / r : 0.0;
        }
    }
    std::vector<WindGroup> wind(static_cast<std::size_t>(imax));
    std::vector<RuvGroup> ruv(static_cast<std::size_t>(imax));
    std::uint64_t index = 0;
    for (int k = 1; k <= kmax; ++k) {
        const double z = (k - 1) * static_cast<double>(header.dz()) + static_cast<double>(header.z0());
        for (int j = 1; j <= jmax; ++j) {
            for (int i = 1; i <= imax; ++i, ++index) {
                const Column& c = columns[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(imax) * (j - 1)];
                const Point p = storm_point(s, c, z, noise(s.seed, 2 * index), noise(s.seed, 2 * index + 1));
                const auto n = static_cast<std::size_t>(i - 1);
                if (s.iuv == 0) {
                    if (p.present) {
                        double from = std::atan2(-p.u, -p.v) * 180.0 / 3.141592653589793;
                        if (from < 0) from += 360.0;
                        wind[n] = {static_cast<std::int16_t>(std::lround(from * 10.0) % 3600),
                                   raw(std::hypot(p.u, p.v), 10.0), raw(p.w, 100.0), raw(p.dbz, 10.0), 0};
                    } else {
                        wind[n] = {-9999, -9999, -9999, -9999, 0};
                    }
                } else {
                    if (p.present) {
                        ruv[n] = {static_cast<float>(p.u), static_cast<float>(p.v), static_cast<float>(p.w),
                                  raw(p.dbz, 10.0), 0.0f};
                    } else {
                        ruv[n] = {kMissing, kMissing, kMissing, -9999, 0.0f};
                    }
                }
            }
            out.write(s.iuv == 0 ? encode_wind_row(wind) : encode_ruv_row(ruv), static_cast<std::size_t>(s.padding));
        }
    }
    out.close();
}

}  // namespace radar
