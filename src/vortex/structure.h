#pragma once
// The storm's structure from one analysis in memory: azimuthal means on a
// radius-height grid about a centre per level, the wavenumber-1 and -2
// asymmetry, Vmax and the radius of maximum wind per height, and the tilt.
// docs/vortexcast.md gives every formula; this file follows it.
#include <cstddef>
#include <optional>
#include <vector>

#include "vortex/polar.h"

namespace radar::vortex {

// One analysis: cell centres in km east (x) and north (y) of the analysis
// origin, both strictly increasing; level heights (z, km, increasing); the
// fields in the volume product's order, x slowest, then y, then level:
// [(i * ny + j) * nz + k].
struct Volume {
    std::vector<double> x, y, z;
    std::vector<float> u, v, w, dbz;

    std::size_t nx() const { return x.size(); }
    std::size_t ny() const { return y.size(); }
    std::size_t nz() const { return z.size(); }
    std::size_t at(std::size_t i, std::size_t j, std::size_t k) const { return (i * ny() + j) * nz() + k; }
};

// Checks sizes and coordinates; throws VortexError saying what is wrong.
void check_volume(const Volume& volume);

struct Settings {
    double dr_km = 0.0;      // ring spacing; 0: the grid spacing (the smaller of x's and y's)
    double coverage = 0.75;  // share of a ring's 360 points needed for its mean, (0, 1]
    // Storm motion taken out of the wind before it is split (storm-relative winds).
    bool storm_relative = false;
    double motion_u = 0.0, motion_v = 0.0;  // m/s east, north
    // +1 where cyclones turn counter-clockwise (ORIGIN_LATITUDE >= 0), -1 south.
    int sense = 1;
    double tilt_lower_km = 2.0, tilt_upper_km = 8.0;
};

// Where the centre of a level is and how it was placed.
enum class CentreSource {
    origin,     // the analysis origin, as asked
    found,      // the circulation centre found there
    not_found,  // none found: the origin kept, and flagged
};

struct Centre {
    double x_km = 0.0, y_km = 0.0;
    CentreSource source = CentreSource::origin;
};

// A fit of mean + wavenumbers 1 and 2 to a ring's present points.  Phases
// are compass bearings of the maximum (wavenumber 2: the first of its two,
// in [0, 180)); missing where the amplitude is 0.
struct RingFit {
    double mean = 0.0;
    double amplitude1 = 0.0, phase1 = 0.0;
    double amplitude2 = 0.0, phase2 = 0.0;
};

// The least-squares fit of a0 + a1 cos φ + b1 sin φ + a2 cos 2φ + b2 sin 2φ
// to the values of one ring (NaN where missing), φ the bearing of each of
// the 360 points.  Empty with fewer than 5 present points.
std::optional<RingFit> fit_ring(const double* values);

// The level nearest `height_km` (the lower of two equally near), when it
// lies within half a level spacing of the levels (a single level is taken
// for any height); empty otherwise.
std::optional<std::size_t> nearest_level(const std::vector<double>& z, double height_km);

struct Structure {
    std::vector<double> radius;  // km, one per ring
    std::vector<double> height;  // km, one per level
    std::vector<Centre> centres; // one per level

    // [level * rings + ring], NaN where missing.
    std::vector<float> tangential, radial, vertical, reflectivity;
    std::vector<float> coverage, vertical_coverage, reflectivity_coverage;
    std::vector<float> vt_wn1_amplitude, vt_wn1_phase, vt_wn2_amplitude, vt_wn2_phase;
    std::vector<float> dbz_wn1_amplitude, dbz_wn1_phase, dbz_wn2_amplitude, dbz_wn2_phase;
    // One per level, NaN where no ring has a mean.
    std::vector<float> vmax, rmw;
    std::vector<std::optional<std::size_t>> rmw_ring;

    // The levels of the tilt heights and the tilt between them (empty unless
    // both centres were found and lie apart; the bearing needs a distance).
    std::optional<std::size_t> tilt_lower, tilt_upper;
    std::optional<double> tilt_km, tilt_bearing;

    std::size_t rings() const { return radius.size(); }
    std::size_t levels() const { return height.size(); }
    std::size_t at(std::size_t level, std::size_t ring) const { return level * rings() + ring; }
};

// The structure of `volume` about `centres` (one per level).  Throws
// VortexError for a volume check_volume refuses, a centre outside the grid,
// or settings out of range.
Structure reduce(const Volume& volume, const std::vector<Centre>& centres, const Settings& settings);

// The scalars of one analysis at the level nearest `height_km`.
struct Summary {
    std::optional<std::size_t> level;
    std::optional<double> vmax, rmw;
    std::optional<double> max_reflectivity, max_reflectivity_radius;
    std::optional<double> rmw_slope;  // km per km, between the tilt heights' levels
    std::optional<double> vt_wn1_amplitude, vt_wn1_phase;  // at the RMW
    std::optional<double> tilt_km, tilt_bearing;
    std::optional<double> coverage_at_rmw;
    std::optional<Centre> centre;  // of the level
};

Summary summarise(const Structure& s, double height_km);

}  // namespace radar::vortex
