#pragma once
// A synthetic tropical cyclone written as an analysis file, shaped like an
// airborne Doppler radar composite: an eye, an eyewall with a wavenumber-one
// asymmetry, spiral rainbands, a translating vortex, coverage along two
// crossing flight legs with holes and attenuation shadows, winds and
// reflectivity decaying with height, and a bright band.  Every feature sits
// where a formula below puts it, so that tests can probe a file, a product or
// a picture at known places.  The same settings and seed always give the
// same bytes.
//
// Coordinates.  x is km east and y km north of the grid origin (the storm
// centre); grid column i, row j lies at x = (i - 0.5)·Δx - X0,
// y = (j - 0.5)·Δy - Y0, and level k at z = (k - 1)·Δz + Z0 km, all from
// the header the file is written with.  r = √(x² + y²).  Azimuths are compass
// azimuths, degrees clockwise from north: φ = atan2(x, y), in [0, 360).
// wrap(a) brings an angle into (-180, 180].
//
// Sense of rotation.  h = +1 when the header's ORIGIN_LATITUDE is ≥ 0 (the
// northern hemisphere: cyclonic flow and inward-winding bands turn
// counter-clockwise seen from above, i.e. towards decreasing φ), h = -1
// south of the equator (clockwise).
//
// Eyewall.  Radius of maximum wind and of peak eyewall reflectivity
//   R(z) = rmw + slope·max(z, 0)                  (outward-sloping)
// width w = 0.3·rmw; ring(r, z) = exp(-((r - R(z))/w)²).
// Wavenumber-one asymmetry about the strongest azimuth φmax (--max-quadrant:
// NE 45, SE 135, SW 225, NW 315, or any azimuth), with c = cos(φ - φmax):
//   wind factor       Aw = (1 + aw·c)/(1 + aw)     (aw = wind_asymmetry)
//   reflectivity      Ar = 1 + ar·c                (ar = dbz_asymmetry)
//
// Wind (m/s).  q = r/R(z); shape = q for q < 1, q^-0.6 beyond;
// decay(z) = exp(-(max(z, 0)/12)²).
//   tangential  Vt = vmax·shape·decay(z)·Aw       (so vmax is the peak
//                                                  storm-relative tangential
//                                                  wind, at R(0), at φmax)
//   radial      Vr = Vt·(-0.18·exp(-max(z, 0)/1.5) + 0.04·exp(-((z - 12)/2.5)²))
//   storm-relative  us = Vr·x/r - h·Vt·y/r,  vs = Vr·y/r + h·Vt·x/r  (0 at r = 0)
//   earth-relative  u = us + U, v = vs + V         (motion, --motion U,V;
//                   the earth-relative maximum stays within the inflow
//                   angle, atan(0.18) = 10 degrees at most, of φmax while
//                   the motion points along the cyclonic wind there or
//                   against it, as the defaults do: NE maximum, moving NW)
//   vertical    w = 5·ring·Ar/(1 + ar)·sin(π·z/16)       for 0 < z < 16
//                 + 1.5·Σn bandshape_n·sin(π·z/12)      for 0 < z < 12
//                 - 0.5·eye                              for 0 < z < 16
//
// Rainbands n = 1..bands (at most 3), logarithmic spirals of crossing angle α
// (band_pitch_deg), k = tan α, half-width b(r) = 4 + 0.04·r km, amplitudes
// 18, 14, 11 dB:
//   inner radius  rin_n  = R(0) + 1.5·w + 0.5·rmw·(n - 1)
//   outer radius  rout_n = band_outer_km·(1 - 0.15·(n - 1))   (absent unless > rin_n)
//   reference     Rn = √(rin_n·rout_n), Φn = band_phase_deg + 360·(n - 1)/bands
//   centreline    φn(r) = Φn + h·ln(r/Rn)/k  (radians; going inward the band
//                 turns cyclonically: towards smaller φ when h = +1)
//   distance      dn = r·|wrap(φ - φn(r))|·sin α   (km, across the band)
//   taper         t = ln(r/rin_n)/ln(rout_n/rin_n); 0 outside [0, 1], else
//                 S(t/0.25)·S((1 - t)/0.25), S(u) = 3u² - 2u³ on [0, 1], 1 above
//   bandshape_n = exp(-(dn/b(r))²)·taper;  band term = amplitude_n·bandshape_n
// The heaviest cell of band 1 (its core) sits on its centreline at (R1, Φ1):
//   core = 8·exp(-(|P - P1|/10)²) dB.
//
// Reflectivity without noise (dBZ), zm = melting_level_km:
//   background  B = 3 + 17·exp(-r/100)
//   eye         eye = exp(-(r/(0.75·R(z)))⁴)
//   low         L = B + 22·Ar·ring + Σn band terms + core - 12·eye
//   bright band BB = 6·(1 - ring)·exp(-((z - zm)/0.35)²)
//   dbz0 = L + BB - 4·max(0, z - zm)      (4 dB/km above the melting level)
// Written reflectivity: min(75, dbz0 + T·(1 + Σn bandshape_n) + J), with
//   texture T(x, y) in [-4, 4] (cells, stronger in the bands): the value
//     8·(storm_noise(seed, 3, a·2³² + b) - 0.5) at each node (8a, 8b) km of
//     a lattice (a, b taken as unsigned 32-bit numbers), blended between the
//     four nodes around the point with weights S(fx), S(fy),
//     fx = x/8 - floor(x/8), fy likewise (0 where |x| or |y| ≥ 8·10¹⁵ km);
//   jitter J = 3·(storm_noise(seed, 1, n) - 0.5) in [-1.5, 1.5),
// where n is the point's position in file order: ((k-1)·JMAX + (j-1))·IMAX + (i-1).
//
// Tilt (--tilt TX,TY, km per km of height).  The vortex leans: at height z
// its centre lies at (TX·z, TY·z) km, and every feature above (winds,
// eyewall, eye, bands, cores, texture) sits there as the upright storm's
// does about the origin: the file's wind and reflectivity at (x, y, z) are
// the upright storm's at (x - TX·z, y - TY·z, z).  What the aircraft sees
// (the footprint, holes, shadows and the detection threshold below) stays
// where it is, in whole columns about the origin.
//
// Coverage.  Flight legs ℓ = 0..legs-1, straight through the centre, with
// headings θℓ = leg_heading_deg + ℓ·180/legs, from -leg_length_km to
// +leg_length_km along the heading; with e = (sin θℓ, cos θℓ), along
// s = x·e_x + y·e_y, across c = x·e_y - y·e_x, the distance to leg ℓ is |c|
// when |s| ≤ leg_length_km, else √((|s| - leg_length_km)² + c²).  d = the
// smallest over the legs (0 when legs = 0).
//   footprint   d ≤ swath_km and r ≤ coverage_km
//   threshold   thr = -6 + 20·log10(max(d, 10)/10) dBZ  (sensitivity falls
//               with range from the track; weaker echo is not seen)
//   holes       m = 0..holes-1, with um,q = storm_noise(seed, 2, 4m + q):
//               on leg m mod legs at s = (2·um,0 - 1)·leg_length_km,
//               c = (2·um,1 - 1)·0.8·swath_km (at distance leg_length_km·√um,0
//               and azimuth 360·um,1 when legs = 0), radius 3 + 7·um,2 km
//   shadows     behind heavy-rain discs seen from the centre, whole columns:
//               the eyewall core (radius R(0), azimuth φmax, size w) and band
//               1's core (R1, Φ1, 10 km); a disc at rc, azimuth φc, of size ρ
//               shadows the points with rc + ρ ≤ r ≤ rc + ρ + shadow_km and
//               |wrap(φ - φc)| ≤ asin(min(1, ρ/rc)) (none when shadow_km = 0)
// A point is written present when it is observed (in the footprint, in no
// hole, in no shadow), not dropped at random (storm_noise(seed, 0, n) ≥
// gap_fraction) and its written reflectivity exceeds thr; otherwise all its
// values are missing.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "analysis/header.h"

namespace radar {

struct StormSettings {
    int imax = 64;
    int jmax = 64;
    int kmax = 20;
    float dx = 2.0f;  // km
    float dy = 2.0f;
    float dz = 0.5f;
    float z0 = 0.5f;
    int iuv = 0;  // 0: WIND encoding, 1: RUV
    std::uint64_t seed = 1;
    float vmax = 55.0f;          // m/s, peak storm-relative tangential wind
    float rmw_km = 30.0f;        // radius of maximum wind at the surface
    float eyewall_slope = 0.8f;  // km of radius per km of height
    float max_azimuth_deg = 45.0f;  // strongest eyewall: NE
    float wind_asymmetry = 0.25f;
    float dbz_asymmetry = 0.45f;
    float motion_u = -3.5f;  // m/s, storm motion (towards the north-west)
    float motion_v = 3.5f;
    float tilt_x = 0.0f;  // km east per km of height: the centre at height z is (tilt_x·z, tilt_y·z)
    float tilt_y = 0.0f;
    int bands = 3;
    float band_pitch_deg = 22.0f;
    float band_phase_deg = 200.0f;
    float band_outer_km = 220.0f;
    float melting_level_km = 4.5f;
    int legs = 2;
    float leg_heading_deg = 20.0f;
    float leg_length_km = 150.0f;
    float swath_km = 60.0f;
    float coverage_km = 1.0e9f;  // data beyond this radius are missing
    int holes = 6;
    float shadow_km = 40.0f;
    float gap_fraction = 0.005f;  // share of points missing at random
    int padding = 0;             // extra bytes in every plane record
};

inline constexpr int kMaxBands = 3;

// A reproducible number in [0, 1) for (seed, stream, index) (splitmix64).
// Streams: 0 random gaps, 1 jitter, 2 holes, 3 texture.
double storm_noise(std::uint64_t seed, std::uint64_t stream, std::uint64_t index);

// Compass azimuth of the point (x east, y north), degrees in [0, 360).
double compass_azimuth_deg(double x, double y);

struct StormWind {
    double u, v, w;  // m/s
};

struct Band {
    double inner_km, outer_km;
    double ref_radius_km, ref_azimuth_deg;
    double amplitude_db;
};

struct Disc {
    double x, y, radius_km;
};

// The storm's features as pure functions of position (km from the centre,
// height in km).  The generator writes exactly these values.
class Storm {
public:
    Storm(const StormSettings& s, double origin_latitude);

    const StormSettings& settings() const { return s_; }
    int sense() const { return sense_; }  // h
    double strongest_azimuth_deg() const;
    double eyewall_radius_km(double z) const;  // R(z)
    double eyewall_width_km() const;           // w
    double motion_u() const { return mu_; }
    // The vortex's centre at height z, km east and north of the origin.
    double centre_x_km(double z) const { return static_cast<double>(s_.tilt_x) * z; }
    double centre_y_km(double z) const { return static_cast<double>(s_.tilt_y) * z; }
    bool tilted() const { return s_.tilt_x != 0.0f || s_.tilt_y != 0.0f; }
    double motion_v() const { return mv_; }

    int band_count() const { return static_cast<int>(bands_.size()); }
    const Band& band(int n) const;  // n = 1..band_count()
    double band_azimuth_deg(int n, double r_km) const;       // φn(r), [0, 360)
    double band_distance_km(int n, double x, double y) const;  // dn
    Disc band_core() const;  // band 1's core (radius 0 without bands)

    double track_distance_km(double x, double y) const;  // d
    bool in_footprint(double x, double y) const;
    const std::vector<Disc>& holes() const { return holes_; }
    bool in_hole(double x, double y) const;
    const std::vector<Disc>& shadow_casters() const { return shadows_; }
    bool in_shadow(double x, double y) const;
    bool observed(double x, double y) const;  // in the footprint, in no hole, in no shadow
    double threshold_dbz(double x, double y) const;

    double reflectivity_dbz(double x, double y, double z) const;  // dbz0, about the tilted centre
    double texture_db(double x, double y) const;  // T·(1 + Σn bandshape_n)
    // How far the written reflectivity can lie from dbz0 (below the 75 dBZ
    // cap): 4·(1 + Σn bandshape_n) + 1.5.
    double noise_bound_db(double x, double y) const;
    StormWind wind(double x, double y, double z) const;           // earth-relative, about the tilted centre
    StormWind storm_relative_wind(double x, double y, double z) const;

    // What the generator needs per column and per level, computed once (a
    // column of the upright storm: positions relative to the origin).
    struct Column;
    struct Level;
    Column column(double x, double y) const;
    Level level(double z) const;
    double reflectivity_dbz(const Column& c, const Level& l) const;
    StormWind wind(const Column& c, const Level& l) const;

private:
    double lattice_texture(double x, double y) const;  // T
    bool shadowed(const Column& c, const Disc& caster) const;

    StormSettings s_;
    int sense_;
    double phi_max_, aw_, ar_, mu_, mv_, rmw_, slope_, width_, zm_;
    double pitch_sin_, pitch_k_;
    std::vector<Band> bands_;
    std::vector<double> leg_ex_, leg_ey_;
    std::vector<Disc> holes_;
    std::vector<Disc> shadows_;
    Disc core_{0, 0, 0};
};

struct Storm::Column {
    double x, y, r, ln_r, phi;  // phi in radians
    double cos_max;             // cos(φ - φmax)
    double background;          // B + band terms + core (height-independent part)
    double band_shape;          // Σn bandshape_n
    double texture;             // T·(1 + Σn bandshape_n)
    double threshold;           // thr
    bool in_footprint, in_hole, in_shadow;
    bool visible;  // observed: in the footprint, in no hole, in no shadow
};

struct Storm::Level {
    double z, radius, ln_radius, decay, radial_factor, bright_band, above_melt;
    double w_ring, w_band, w_eye;  // vertical profiles of the updrafts
};

// A header that describes the storm's grid (sizes, spacings, origin at the
// grid centre, 26.5 N 88.25 W, times around 12:30 UTC on 28 August 2005).
Header storm_header(const StormSettings& s);

// Writes the analysis atomically: the header as given (its sizes, spacings
// and origin place the grid, its ORIGIN_LATITUDE the sense of rotation), the
// planes in the encoding of `s.iuv`.  Throws ProductError naming `path` when
// the file cannot be written or the grid cannot be held in memory; the final
// name is then left as it was.
void write_storm(const std::filesystem::path& path, const Header& header, const StormSettings& s);

}  // namespace radar
