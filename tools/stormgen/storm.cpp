/*
 * Builds a synthetic cyclone from its settings and writes it as an analysis file. The Storm
 * constructor places bands, rain cores, shadow discs, flight legs and holes once; after that the
 * object is only read. column() works out what depends on x and y, level() what depends on height,
 * and the wind and reflectivity formulas combine the two, for single probes as well as for the
 * file. write_storm() checks the record size, writes the header, then the rows level by level into
 * a temporary file that is committed last. Randomness comes from a hash of seed, stream and index,
 * so results do not depend on evaluation order.
 */
#include "stormgen/storm.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/reader.h"
#include "files/atomic_file.h"
#include "files/errors.h"
#include "stormgen/analysis_writer.h"
#include "text/fields.h"

namespace radar {

namespace {

// pi to double precision (the grid's kPi is the products' 3.14159).
constexpr double kPiExact = 3.141592653589793;
// Radians per degree: multiply to get radians, divide to get degrees.
constexpr double kDeg = kPiExact / 180.0;
constexpr double kBandAmplitude[kMaxBands] = {18.0, 14.0, 11.0};
constexpr double kCoreRadius = 10.0;
constexpr double kCoreAmplitude = 8.0;
constexpr double kLattice = 8.0;

// An angle (radians) brought into (-π, π].
double wrap(double a) {
    // The remainder lies in [-π, π], so 350 degrees becomes -10. The next line moves the one
    // excluded end, -π, to π.
    a = std::remainder(a, 2.0 * kPiExact);
    return a <= -kPiExact ? a + 2.0 * kPiExact : a;
}

// 3u² - 2u³ on [0, 1], 0 below, 1 above.
double smooth(double u) {
    // The flat ends let callers pass u outside [0, 1]: a band taper stays at 1 through the middle
    // of the band.
    if (u <= 0.0) return 0.0;
    if (u >= 1.0) return 1.0;
    return u * u * (3.0 - 2.0 * u);
}

double degrees_in_circle(double deg) {
    double a = std::fmod(deg, 360.0);
    // fmod keeps the sign of its argument, so -90 becomes 270. A tiny negative angle can round to
    // exactly 360 in this addition, which the last line turns into 0.
    if (a < 0.0) a += 360.0;
    return a >= 360.0 ? 0.0 : a;
}

// Scales, rounds to the nearest integer and saturates at the 16-bit limits instead of wrapping:
// 45.26 at scale 10 is stored as 453. The limits are long because lround returns long and clamp
// needs one type.
std::int16_t raw(double value, double scale) {
    return static_cast<std::int16_t>(std::clamp(std::lround(value * scale), -32768L, 32767L));
}

}  // namespace

// Holds no state: unsigned arithmetic wraps by definition and the same triple gives the same
// number in any order of calls. Changing a constant here changes the contents of generated files.
double storm_noise(std::uint64_t seed, std::uint64_t stream, std::uint64_t index) {
    std::uint64_t z = seed * 0x9e3779b97f4a7c15ULL + stream * 0xd1b54a32d192ed03ULL + index + 0x632be59bd9b4e019ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    // Keeps the top 53 bits, as many as a double holds exactly, and multiplies by 2^-53. The
    // largest result is therefore 1 - 2^-53, never 1.
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

// The arguments of atan2 are swapped from the mathematical order so that the angle starts at north
// and grows clockwise: (1, 0) gives 90 and (0, -1) gives 180.
double compass_azimuth_deg(double x, double y) { return degrees_in_circle(std::atan2(x, y) / kDeg); }

// The order of the body matters: bands need the eyewall radius and width, the core needs the first
// band, the shadows need the core, and the holes need the leg directions.
Storm::Storm(const StormSettings& s, double origin_latitude)
    : s_(s),
      sense_(origin_latitude < 0.0 ? -1 : 1),
      phi_max_(static_cast<double>(s.max_azimuth_deg) * kDeg),
      aw_(static_cast<double>(s.wind_asymmetry)),
      ar_(static_cast<double>(s.dbz_asymmetry)),
      mu_(static_cast<double>(s.motion_u)),
      mv_(static_cast<double>(s.motion_v)),
      rmw_(static_cast<double>(s.rmw_km)),
      slope_(static_cast<double>(s.eyewall_slope)),
      width_(0.3 * static_cast<double>(s.rmw_km)),
      zm_(static_cast<double>(s.melting_level_km)) {
    const double pitch = static_cast<double>(s.band_pitch_deg);
    // Written as negated comparisons so that a NaN is rejected too. Later code divides by the
    // eyewall width, which is 0.3 of this radius, and by the tangent of the pitch.
    if (!(rmw_ > 0.0) || !(pitch > 0.0 && pitch < 90.0)) {
        throw std::invalid_argument("the radius of maximum wind must be positive and the band pitch within (0, 90)");
    }
    pitch_sin_ = std::sin(pitch * kDeg);
    pitch_k_ = std::tan(pitch * kDeg);

    const int requested = std::clamp(s.bands, 0, kMaxBands);
    for (int n = 1; n <= requested; ++n) {
        // With the default settings the inner radii are 43.5, 58.5 and 73.5 km and the outer radii
        // 220, 187 and 154 km.
        const double inner = eyewall_radius_km(0.0) + 1.5 * width_ + 0.5 * rmw_ * (n - 1);
        const double outer = static_cast<double>(s.band_outer_km) * (1.0 - 0.15 * (n - 1));
        // Inner radii grow with n while a positive outer radius shrinks, so once one band has no
        // room the later ones have none either. Dropped bands are thus at the end, and bands_[n -
        // 1] remains band n.
        if (!(outer > inner)) continue;
        // Spacing uses the requested count, not the count kept, so a dropped band does not turn
        // the others. Three bands from 200 degrees lie at 200, 320 and 80.
        const double phase = static_cast<double>(s.band_phase_deg) + 360.0 * (n - 1) / requested;
        bands_.push_back({inner, outer, std::sqrt(inner * outer), degrees_in_circle(phase), kBandAmplitude[n - 1]});
    }
    // Without bands core_ keeps radius 0, which the shadow list below and column() both test as
    // "no core".
    if (!bands_.empty()) {
        const Band& b = bands_.front();
        core_ = {b.ref_radius_km * std::sin(b.ref_azimuth_deg * kDeg), b.ref_radius_km * std::cos(b.ref_azimuth_deg * kDeg),
                 kCoreRadius};
    }
    if (s.shadow_km > 0.0f) {
        const double r0 = eyewall_radius_km(0.0);
        shadows_.push_back({r0 * std::sin(phi_max_), r0 * std::cos(phi_max_), width_});
        if (core_.radius_km > 0.0) shadows_.push_back(core_);
    }

    const int legs = std::max(0, s.legs);
    for (int l = 0; l < legs; ++l) {
        // A leg runs both ways through the centre, so the legs share 180 degrees, not 360: two
        // legs from 20 degrees head 20 and 110.
        const double heading = (static_cast<double>(s.leg_heading_deg) + l * 180.0 / legs) * kDeg;
        leg_ex_.push_back(std::sin(heading));
        leg_ey_.push_back(std::cos(heading));
    }
    const double length = static_cast<double>(s.leg_length_km);
    const double swath = static_cast<double>(s.swath_km);
    for (int m = 0; m < std::max(0, s.holes); ++m) {
        // Each hole owns four noise indices and uses three, so hole 2 reads 8, 9 and 10. With the
        // other settings unchanged, raising the number of holes leaves the earlier ones in place.
        const auto base = static_cast<std::uint64_t>(m) * 4;
        const double u0 = storm_noise(s.seed, 2, base), u1 = storm_noise(s.seed, 2, base + 1);
        const double radius = 3.0 + 7.0 * storm_noise(s.seed, 2, base + 2);
        if (legs > 0) {
            const auto l = static_cast<std::size_t>(m % legs);
            const double along = (2.0 * u0 - 1.0) * length, across = (2.0 * u1 - 1.0) * 0.8 * swath;
            // across is measured to the right of the heading: (e_y, -e_x).
            holes_.push_back({along * leg_ex_[l] + across * leg_ey_[l], along * leg_ey_[l] - across * leg_ex_[l], radius});
        } else {
            // The square root spreads the centres evenly over the disc's area; a plain u0 would
            // crowd them near the middle.
            const double rho = length * std::sqrt(u0), az = 2.0 * kPiExact * u1;
            holes_.push_back({rho * std::sin(az), rho * std::cos(az), radius});
        }
    }
}

double Storm::strongest_azimuth_deg() const { return degrees_in_circle(static_cast<double>(s_.max_azimuth_deg)); }

// Heights below zero use the surface radius.
double Storm::eyewall_radius_km(double z) const { return rmw_ + slope_ * std::max(z, 0.0); }

double Storm::eyewall_width_km() const { return width_; }

// Bands count from 1. The subtraction turns 0 into a huge index, so at() throws std::out_of_range
// for it just as for a number past the last band.
const Band& Storm::band(int n) const { return bands_.at(static_cast<std::size_t>(n - 1)); }

double Storm::band_azimuth_deg(int n, double r_km) const {
    const Band& b = band(n);
    // r_km must be positive, because the logarithm has no finite value at the centre. Inside the
    // reference radius it is negative, which turns the band against the sign of sense_.
    const double phi = b.ref_azimuth_deg * kDeg + sense_ * std::log(r_km / b.ref_radius_km) / pitch_k_;
    return degrees_in_circle(phi / kDeg);
}

double Storm::band_distance_km(int n, double x, double y) const {
    const double r = std::hypot(x, y);
    const double delta = wrap(std::atan2(x, y) - band_azimuth_deg(n, r) * kDeg);
    // r times the angle is the arc along the circle; the sine of the pitch reduces it to the
    // distance across the band. At 22 degrees, a 10 km arc is about 3.7 km across. This treats the
    // spiral as locally straight.
    return r * std::abs(delta) * pitch_sin_;
}

Disc Storm::band_core() const { return core_; }

double Storm::track_distance_km(double x, double y) const {
    const double length = static_cast<double>(s_.leg_length_km);
    // Without legs the distance is 0 everywhere, so a non-negative swath excludes nothing and the
    // coverage radius alone bounds the footprint.
    double best = leg_ex_.empty() ? 0.0 : std::numeric_limits<double>::infinity();
    for (std::size_t l = 0; l < leg_ex_.size(); ++l) {
        const double along = std::abs(x * leg_ex_[l] + y * leg_ey_[l]);
        const double across = x * leg_ey_[l] - y * leg_ex_[l];
        // Past the end of a leg the distance is taken to its end point. For a 150 km leg, a point
        // 180 km along and 40 km across is hypot(30, 40) = 50 km away.
        const double d = along <= length ? std::abs(across) : std::hypot(along - length, across);
        best = std::min(best, d);
    }
    return best;
}

bool Storm::in_footprint(double x, double y) const {
    return track_distance_km(x, y) <= static_cast<double>(s_.swath_km) &&
           std::hypot(x, y) <= static_cast<double>(s_.coverage_km);
}

bool Storm::in_hole(double x, double y) const {
    return std::any_of(holes_.begin(), holes_.end(),
                       [&](const Disc& h) { return std::hypot(x - h.x, y - h.y) <= h.radius_km; });
}

bool Storm::in_shadow(double x, double y) const { return column(x, y).in_shadow; }

bool Storm::observed(double x, double y) const { return column(x, y).visible; }

double Storm::threshold_dbz(double x, double y) const {
    // The 10 km floor keeps the logarithm finite on the track and the threshold at -6 dBZ near it;
    // at 100 km it is 14 dBZ. column() repeats this formula, so the two must change together.
    return -6.0 + 20.0 * std::log10(std::max(track_distance_km(x, y), 10.0) / 10.0);
}

double Storm::lattice_texture(double x, double y) const {
    const double gx = x / kLattice, gy = y / kLattice;
    // Far beyond any grid (or at a position that is not a number) the
    // lattice index would not fit its integer: no texture there.
    if (!(std::abs(gx) < 1e15 && std::abs(gy) < 1e15)) return 0.0;
    // floor, not truncation, keeps the blend weights within [0, 1] west and south of the centre: x
    // = -4 gives node -1 and a fraction of 0.5.
    const double fx = std::floor(gx), fy = std::floor(gy);
    const double wx = smooth(gx - fx), wy = smooth(gy - fy);
    const auto a = static_cast<std::int64_t>(fx), b = static_cast<std::int64_t>(fy);
    auto node = [&](std::int64_t da, std::int64_t db) {
        // The cast to 32 bits makes -1 into 4294967295. Without it a negative b would be
        // sign-extended and its high bits would overwrite a in the combined key.
        const auto ua = static_cast<std::uint64_t>(static_cast<std::uint32_t>(a + da));
        const auto ub = static_cast<std::uint64_t>(static_cast<std::uint32_t>(b + db));
        return 8.0 * (storm_noise(s_.seed, 3, (ua << 32) | ub) - 0.5);
    };
    const double south = node(0, 0) + (node(1, 0) - node(0, 0)) * wx;
    const double north = node(0, 1) + (node(1, 1) - node(0, 1)) * wx;
    return south + (north - south) * wy;
}

double Storm::texture_db(double x, double y) const { return column(x, y).texture; }

// Four is the texture's limit and 1.5 half the jitter's span; on the centreline of one untapered
// band the bound is 9.5 dB. No height is given here or in texture_db(), so for a tilted storm the
// caller passes the position already shifted by the centre.
double Storm::noise_bound_db(double x, double y) const { return 4.0 * (1.0 + column(x, y).band_shape) + 1.5; }

double Storm::reflectivity_dbz(double x, double y, double z) const {
    // Subtracting the centre at this height turns a position in the tilted storm into the matching
    // one in the upright storm.
    return reflectivity_dbz(column(x - centre_x_km(z), y - centre_y_km(z)), level(z));
}

StormWind Storm::wind(double x, double y, double z) const {
    return wind(column(x - centre_x_km(z), y - centre_y_km(z)), level(z));
}

StormWind Storm::storm_relative_wind(double x, double y, double z) const {
    StormWind w = wind(x, y, z);
    w.u -= mu_;
    w.v -= mv_;
    return w;
}

// Gathers the height-independent terms so that the file writer can reuse them on each level. Later
// steps read earlier fields: shadowed() needs r and phi, and the texture needs the finished
// band_shape.
Storm::Column Storm::column(double x, double y) const {
    Column c{};
    c.x = x;
    c.y = y;
    c.r = std::hypot(x, y);
    // Minus infinity at the centre. The band loop is skipped there, and wind() reads ln_r only
    // from the radius of maximum wind outwards.
    c.ln_r = std::log(c.r);
    c.phi = std::atan2(x, y);
    c.cos_max = std::cos(c.phi - phi_max_);
    c.background = 3.0 + 17.0 * std::exp(-c.r / 100.0);
    if (c.r > 0.0) {
        for (const Band& b : bands_) {
            // Position within the band in logarithmic radius, 0 at the inner and 1 at the outer
            // end. The band fades over the first and last quarter: t = 0.125 gives smooth(0.5) =
            // 0.5.
            const double t = (c.ln_r - std::log(b.inner_km)) / (std::log(b.outer_km) - std::log(b.inner_km));
            if (!(t > 0.0 && t < 1.0)) continue;
            const double taper = smooth(t / 0.25) * smooth((1.0 - t) / 0.25);
            // The centreline of band_azimuth_deg() in radians, using the stored ln_r. It need not
            // be reduced to one turn, because wrap() below does that to the difference.
            const double centre = b.ref_azimuth_deg * kDeg + sense_ * (c.ln_r - std::log(b.ref_radius_km)) / pitch_k_;
            const double d = c.r * std::abs(wrap(c.phi - centre)) * pitch_sin_;
            const double half_width = 4.0 + 0.04 * c.r;
            const double shape = std::exp(-(d / half_width) * (d / half_width)) * taper;
            c.background += b.amplitude_db * shape;
            c.band_shape += shape;
        }
    }
    if (core_.radius_km > 0.0) {
        const double d = std::hypot(x - core_.x, y - core_.y) / core_.radius_km;
        c.background += kCoreAmplitude * std::exp(-d * d);
    }
    c.in_shadow = std::any_of(shadows_.begin(), shadows_.end(), [&](const Disc& h) { return shadowed(c, h); });
    c.texture = lattice_texture(x, y) * (1.0 + c.band_shape);
    const double d = track_distance_km(x, y);
    c.threshold = -6.0 + 20.0 * std::log10(std::max(d, 10.0) / 10.0);
    c.in_footprint = d <= static_cast<double>(s_.swath_km) && c.r <= static_cast<double>(s_.coverage_km);
    c.in_hole = in_hole(x, y);
    c.visible = c.in_footprint && !c.in_hole && !c.in_shadow;
    return c;
}

Storm::Level Storm::level(double z) const {
    Level l{};
    const double zp = std::max(z, 0.0);
    l.z = z;
    l.radius = eyewall_radius_km(z);
    l.ln_radius = std::log(l.radius);
    l.decay = std::exp(-(zp / 12.0) * (zp / 12.0));
    // Inflow near the surface and weak outflow near 12 km: the factor is about -0.18 at z = 0 and
    // +0.04 at z = 12.
    l.radial_factor = -0.18 * std::exp(-zp / 1.5) + 0.04 * std::exp(-((z - 12.0) / 2.5) * ((z - 12.0) / 2.5));
    l.bright_band = 6.0 * std::exp(-((z - zm_) / 0.35) * ((z - zm_) / 0.35));
    l.above_melt = std::max(0.0, z - zm_);
    // The sines would change sign beyond these heights, so the updrafts are cut to zero there. The
    // ring profile peaks at 5 m/s at 8 km, the band profile at 1.5 m/s at 6 km.
    const bool troposphere = z > 0.0 && z < 16.0;
    l.w_ring = troposphere ? 5.0 * std::sin(kPiExact * z / 16.0) : 0.0;
    l.w_band = z > 0.0 && z < 12.0 ? 1.5 * std::sin(kPiExact * z / 12.0) : 0.0;
    l.w_eye = troposphere ? 0.5 : 0.0;
    return l;
}

bool Storm::shadowed(const Column& c, const Disc& d) const {
    const double rc = std::hypot(d.x, d.y);
    // The shadow begins at the far edge of the disc. The default eyewall disc, 30 km out with size
    // 9, shadows radii from 39 to 79 km.
    if (!(c.r >= rc + d.radius_km && c.r <= rc + d.radius_km + static_cast<double>(s_.shadow_km))) return false;
    // The half-angle is that of the disc seen from the centre: asin(9/30), about 17.5 degrees. The
    // min keeps asin defined when the disc reaches over the centre, giving 90 degrees.
    return std::abs(wrap(c.phi - std::atan2(d.x, d.y))) <= std::asin(std::min(1.0, d.radius_km / rc));
}

double Storm::reflectivity_dbz(const Column& c, const Level& l) const {
    const double a = (c.r - l.radius) / width_;
    const double ring = std::exp(-a * a);
    const double q = c.r / (0.75 * l.radius);
    // The fourth power gives the eye a flat floor and a steep edge. At the surface centre with
    // default settings, 20 dBZ of background less 12 leaves about 8.
    const double eye = std::exp(-(q * q) * (q * q));
    const double low = c.background + 22.0 * (1.0 + ar_ * c.cos_max) * ring - 12.0 * eye;
    return low + l.bright_band * (1.0 - ring) - 4.0 * l.above_melt;
}

StormWind Storm::wind(const Column& c, const Level& l) const {
    const double q = c.r / l.radius;
    // Both branches equal 1 at q = 1, so the profile has no jump. The exponential is q to the
    // power -0.6, computed from the stored logarithms.
    const double shape = q < 1.0 ? q : std::exp(-0.6 * (c.ln_r - l.ln_radius));
    // Dividing by 1 + aw_ makes vmax the peak at the strongest azimuth. With an asymmetry of 0.25
    // the opposite side gets 0.75/1.25 = 0.6 of it, 33 m/s for a vmax of 55.
    const double vt = static_cast<double>(s_.vmax) * shape * l.decay * (1.0 + aw_ * c.cos_max) / (1.0 + aw_);
    const double vr = vt * l.radial_factor;
    double us = 0.0, vs = 0.0;
    // The centre has no radial direction, so the vortex adds nothing there and only the storm
    // motion remains.
    if (c.r > 0.0) {
        const double ex = c.x / c.r, ey = c.y / c.r;
        // (ex, ey) points outwards, and the tangential part is that vector turned by 90 degrees.
        // East of the centre with sense_ = 1 it blows north.
        us = vr * ex - sense_ * vt * ey;
        vs = vr * ey + sense_ * vt * ex;
    }
    const double a = (c.r - l.radius) / width_;
    const double ring = std::exp(-a * a);
    const double p = c.r / (0.75 * l.radius);
    const double eye = std::exp(-(p * p) * (p * p));
    const double w = l.w_ring * ring * (1.0 + ar_ * c.cos_max) / (1.0 + ar_) + l.w_band * c.band_shape - l.w_eye * eye;
    return {us + mu_, vs + mv_, w};
}

Header storm_header(const StormSettings& s) {
    // Fields not set below keep the values of blank_header().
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
    // Half the grid's extent puts the storm centre in the middle. For 64 columns of 2 km the
    // origin is 64 km, so columns 32 and 33 lie at x = -1 and +1.
    h.reals[7] = static_cast<float>(s.imax) * s.dx * 0.5f;
    h.reals[8] = static_cast<float>(s.jmax) * s.dy * 0.5f;
    h.reals[9] = s.z0;
    h.reals[16] = -10.0f;  // THRESH
    h.reals[20] = 45900.0f;  // ETIME1
    h.reals[21] = 45000.0f;  // STIME2
    return h;
}

namespace {

// The planes of the storm, written through `out`.
void write_planes(RecordWriter& out, const std::string& name, const Header& header, const StormSettings& s) {
    // The grid comes from the header, not from the sizes in `s`, which may differ; `s` supplies
    // the storm, the encoding and the padding.
    const int imax = header.imax();
    const int jmax = header.jmax();
    const int kmax = header.kmax();
    const Storm storm(s, static_cast<double>(header.origin_latitude()));
    const std::string no_memory =
        "not enough memory for a grid of " + std::to_string(imax) + " x " + std::to_string(jmax) + " columns";
    // The columns are the one allocation that grows with the grid: asked for
    // without an exception, so that a failure is reported the same way under
    // every allocator (the sanitizers' ones included).
    const std::size_t count = static_cast<std::size_t>(imax) * static_cast<std::size_t>(jmax);
    std::unique_ptr<Storm::Column[]> columns;
    // Dividing the limit, rather than multiplying the count, keeps the test itself from
    // overflowing. If it fails, the pointer stays null and is reported below like a refused
    // allocation.
    if (count <= std::numeric_limits<std::size_t>::max() / sizeof(Storm::Column)) {
        columns.reset(new (std::nothrow) Storm::Column[count]);
    }
    if (!columns) throw ProductError(name, no_memory);
    std::vector<WindGroup> wind;
    std::vector<RuvGroup> ruv;
    try {
        // One row buffer, for the chosen encoding, is reused for all rows; the other stays empty.
        if (s.iuv == 0) wind.resize(static_cast<std::size_t>(imax));
        else ruv.resize(static_cast<std::size_t>(imax));
    } catch (const std::bad_alloc&) {
        throw ProductError(name, no_memory);
    }
    for (int j = 1; j <= jmax; ++j) {
        const double y = (j - 0.5) * static_cast<double>(header.dy()) - static_cast<double>(header.y0());
        for (int i = 1; i <= imax; ++i) {
            const double x = (i - 0.5) * static_cast<double>(header.dx()) - static_cast<double>(header.x0());
            columns[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(imax) * (j - 1)] = storm.column(x, y);
        }
    }
    const double gaps = static_cast<double>(s.gap_fraction);
    std::uint64_t n = 0;
    for (int k = 1; k <= kmax; ++k) {
        const double z = (k - 1) * static_cast<double>(header.dz()) + static_cast<double>(header.z0());
        const Storm::Level level = storm.level(z);
        for (int j = 1; j <= jmax; ++j) {
            // n advances in the loop header so that missing points count too, even after
            // `continue`. It is the position in the file: on a 64 x 64 grid level 2 starts at n =
            // 4096.
            for (int i = 1; i <= imax; ++i, ++n) {
                const Storm::Column& c = columns[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(imax) * (j - 1)];
                // A tilted vortex's features at this height come from the
                // upright storm's column under the shifted position; what is
                // seen stays the column's own.
                Storm::Column shifted{};
                // The shifted column must be recomputed for each point and level, so an upright
                // storm skips that cost and uses the stored one.
                if (storm.tilted()) shifted = storm.column(c.x - storm.centre_x_km(z), c.y - storm.centre_y_km(z));
                const Storm::Column& f = storm.tilted() ? shifted : c;
                // The gap draw is skipped for unseen points. That shifts no other draw, because
                // each is keyed by n rather than taken from a sequence.
                bool present = c.visible && storm_noise(s.seed, 0, n) >= gaps;
                double dbz = 0.0;
                if (present) {
                    dbz = std::min(75.0, storm.reflectivity_dbz(f, level) + f.texture + 3.0 * (storm_noise(s.seed, 1, n) - 0.5));
                    // Compared after noise and the cap, against the threshold of the real column
                    // `c`, not the shifted `f`: the aircraft does not lean with the vortex.
                    present = dbz > c.threshold;
                }
                const auto at = static_cast<std::size_t>(i - 1);
                if (!present) {
                    // The whole entry is overwritten, since the buffer still holds the previous
                    // row's values.
                    if (s.iuv == 0) wind[at] = {-9999, -9999, -9999, -9999, 0};
                    else ruv[at] = {kMissing, kMissing, kMissing, -9999, 0.0f};
                    continue;
                }
                const StormWind p = storm.wind(f, level);
                if (s.iuv == 0) {
                    // Wind direction is where the wind comes from, hence the negated components: u
                    // = -10, v = 0 comes from the east, 90 degrees.
                    double from = std::atan2(-p.u, -p.v) / kDeg;
                    if (from < 0) from += 360.0;
                    // Direction is in tenths of a degree. The modulo handles rounding up to a full
                    // circle: 359.97 becomes 3600 and is stored as 0.
                    wind[at] = {static_cast<std::int16_t>(std::lround(from * 10.0) % 3600), raw(std::hypot(p.u, p.v), 10.0),
                                raw(p.w, 100.0), raw(dbz, 10.0), 0};
                } else {
                    ruv[at] = {static_cast<float>(p.u), static_cast<float>(p.v), static_cast<float>(p.w), raw(dbz, 10.0), 0.0f};
                }
            }
            // One record per row, so the file runs through i fastest, then j, then k, the same
            // order in which n counts.
            out.write(s.iuv == 0 ? encode_wind_row(wind) : encode_ruv_row(ruv), static_cast<std::size_t>(s.padding));
        }
    }
}

}  // namespace

void write_storm(const std::filesystem::path& path, const Header& header, const StormSettings& s) {
    const std::string name = path.string();
    // A header with an empty dimension gives a file that holds the header record alone.
    const bool planes = header.imax() >= 1 && header.jmax() >= 1 && header.kmax() >= 1;
    if (planes) {
        // Widened to 64 bits before multiplying, so a large row cannot overflow before it is
        // compared with the 32-bit limit. The check precedes the temporary file, so a refused grid
        // leaves nothing to undo.
        const auto body = static_cast<std::uint64_t>(header.imax()) * static_cast<std::uint64_t>(plane_column_bytes(s.iuv)) +
                          static_cast<std::uint64_t>(std::max(0, s.padding));
        if (body > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
            throw ProductError(name, "a plane record of " + std::to_string(body) + " bytes does not fit its 4-byte length");
        }
    }
    AtomicFile file(path);
    // Data goes to the temporary path, while errors carry the name the user asked for.
    RecordWriter out(file.temp_path(), name);
    out.write(encode_header(header));
    if (planes) write_planes(out, name, header, s);
    // Closing comes before the commit so that the finished file is what takes the final name. An
    // exception in any earlier step skips the commit.
    out.close();
    file.commit();
}

}  // namespace radar
