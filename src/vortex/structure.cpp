/*
 * Turns a gridded wind and reflectivity analysis into ring means, wavenumber fits, peak wind and
 * tilt. reduce validates its input, groups the levels by centre, samples the fields on rings in
 * parallel, then scans the finished means of a level for Vmax and its ring. Within a ring task the
 * samples go through ring_mean first, and fit_ring follows where that gave a mean. NaN marks a
 * missing value from sampling through to the stored arrays. summarise reads a filled Structure and
 * turns NaN into empty optionals.
 */
#include "vortex/structure.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "parallel/parallel.h"

namespace radar::vortex {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();
constexpr double kDegPerRad = 180.0 / 3.141592653589793;

// An empty list passes, so check_volume tests the counts itself. The negated comparison rejects
// equal neighbours as well as falling ones.
bool increasing(const std::vector<double>& c) {
    for (std::size_t n = 0; n < c.size(); ++n) {
        if (!std::isfinite(c[n]) || (n > 0 && !(c[n] > c[n - 1]))) return false;
    }
    return true;
}

// An angle in degrees brought into [0, period).
double wrapped(double deg, double period) {
    // fmod keeps the sign of its argument, so -30 with a period of 360 becomes 330. A tiny
    // negative angle can round up to the full period when it is added; the last line turns that
    // into 0 to keep the range half-open.
    double a = std::fmod(deg, period);
    if (a < 0.0) a += period;
    return a >= period ? 0.0 : a;
}

float stored(double v) { return std::isnan(v) ? kNaNf : static_cast<float>(v); }

// The mean of a ring's present values when they are at least `needed`,
// NaN otherwise; `share` is the present values' share of the 360.
double ring_mean(const double* values, int needed, double& share) {
    double sum = 0.0;
    int count = 0;
    for (int a = 0; a < kAzimuths; ++a) {
        if (std::isnan(values[a])) continue;
        sum += values[a];
        ++count;
    }
    share = static_cast<double>(count) / kAzimuths;
    return count >= needed && count > 0 ? sum / count : kNaN;
}

// Solves the 5 x 5 system m·c = rhs by Gauss-Jordan elimination with
// partial pivoting; false when it is singular.
bool solve5(double m[5][6], double c[5]) {
    // Works in place, so `m` is destroyed; column 5 holds the right-hand side. A pass clears its
    // column in the other four rows, above and below, so one division per row finishes the job.
    for (int col = 0; col < 5; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 5; ++r) {
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
        }
        // The limit is absolute, not scaled to the matrix. Negating the test makes a NaN pivot
        // count as singular too.
        if (!(std::fabs(m[pivot][col]) > 1e-9)) return false;
        if (pivot != col) {
            for (int j = 0; j < 6; ++j) std::swap(m[col][j], m[pivot][j]);
        }
        for (int r = 0; r < 5; ++r) {
            if (r == col) continue;
            const double f = m[r][col] / m[col][col];
            for (int j = col; j < 6; ++j) m[r][j] -= f * m[col][j];
        }
    }
    for (int r = 0; r < 5; ++r) c[r] = m[r][5] / m[r][r];
    return true;
}

// One group of levels that share a centre, and so a table of weights.
struct Group {
    double cx = 0.0, cy = 0.0;
    std::vector<std::size_t> levels;
    PolarGrid grid;
};

double grid_spacing(const Volume& v) {
    const double sx = (v.x.back() - v.x.front()) / static_cast<double>(v.nx() - 1);
    const double sy = (v.y.back() - v.y.front()) / static_cast<double>(v.ny() - 1);
    return std::min(sx, sy);
}

}  // namespace

void check_volume(const Volume& v) {
    // These counts are tested first because increasing() accepts an empty or one-value axis, while
    // grid_spacing divides by nx - 1 and ny - 1.
    if (v.nx() < 2 || v.ny() < 2) {
        throw VortexError("a grid of " + std::to_string(v.nx()) + " x " + std::to_string(v.ny()) +
                          " columns is too small (2 x 2 at least)");
    }
    if (v.nz() < 1) throw VortexError("the analysis has no levels");
    if (!increasing(v.x) || !increasing(v.y)) throw VortexError("x or y does not increase steadily");
    if (!increasing(v.z)) throw VortexError("the level heights do not increase steadily");
    const std::size_t points = v.nx() * v.ny() * v.nz();
    if (v.u.size() != points || v.v.size() != points || v.w.size() != points || v.dbz.size() != points) {
        throw VortexError("a field does not have the grid's " + std::to_string(points) + " points");
    }
}

std::optional<RingFit> fit_ring(const double* values) {
    // Normal equations: a present point adds the products of its five basis values to `m`, and its
    // value times the basis to column 5. Gaps in the ring spoil the orthogonality of the basis, so
    // a full system is solved instead of taking five separate sums.
    double m[5][6] = {};
    int count = 0;
    for (int a = 0; a < kAzimuths; ++a) {
        if (std::isnan(values[a])) continue;
        // Twice the bearing, folded back into the table: point 200 uses entry 40, since 400 and 40
        // degrees have the same sine and cosine.
        const int a2 = (2 * a) % kAzimuths;
        const double b[5] = {1.0, bearing_cos(a), bearing_sin(a), bearing_cos(a2), bearing_sin(a2)};
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 5; ++c) m[r][c] += b[r] * b[c];
            m[r][5] += b[r] * values[a];
        }
        ++count;
    }
    if (count < 5) return std::nullopt;
    double c[5] = {};
    if (!solve5(m, c)) return std::nullopt;
    RingFit f;
    f.mean = c[0];
    f.amplitude1 = std::hypot(c[1], c[2]);
    f.amplitude2 = std::hypot(c[3], c[4]);
    // a cos φ + b sin φ peaks at atan2(b, a): coefficients 0 and 3 give amplitude 3 at bearing 90.
    // atan2(0, 0) would return 0, a false bearing, hence NaN for a zero amplitude.
    f.phase1 = f.amplitude1 > 0.0 ? wrapped(std::atan2(c[2], c[1]) * kDegPerRad, 360.0) : kNaN;
    // The double-angle term peaks where 2φ equals the atan2 angle, hence the half: coefficients -2
    // and 0 give 180 / 2 = 90, with the second maximum at 270.
    f.phase2 = f.amplitude2 > 0.0 ? wrapped(0.5 * std::atan2(c[4], c[3]) * kDegPerRad, 180.0) : kNaN;
    return f;
}

std::optional<std::size_t> nearest_level(const std::vector<double>& z, double height_km) {
    if (z.empty() || !std::isfinite(height_km)) return std::nullopt;
    if (z.size() > 1) {
        // Half the mean spacing, even where levels are uneven. Seventeen levels from 1 to 9 km are
        // 0.5 km apart on average, so heights from 0.75 to 9.25 km are accepted.
        const double half = 0.5 * (z.back() - z.front()) / static_cast<double>(z.size() - 1);
        if (height_km < z.front() - half || height_km > z.back() + half) return std::nullopt;
    }
    std::size_t best = 0;
    for (std::size_t k = 1; k < z.size(); ++k) {
        if (std::fabs(z[k] - height_km) < std::fabs(z[best] - height_km)) best = k;
    }
    return best;
}

Structure reduce(const Volume& v, const std::vector<Centre>& centres, const Settings& settings) {
    check_volume(v);
    if (centres.size() != v.nz()) throw VortexError("one centre per level is needed");
    if (!(settings.coverage > 0.0 && settings.coverage <= 1.0)) {
        throw VortexError("the coverage share must lie in (0, 1]");
    }
    if (!(settings.dr_km >= 0.0) || !std::isfinite(settings.dr_km)) {
        throw VortexError("the ring spacing must be a positive number of km");
    }
    if (settings.storm_relative && !(std::isfinite(settings.motion_u) && std::isfinite(settings.motion_v))) {
        throw VortexError("the storm motion is not a number");
    }
    const double dr = settings.dr_km > 0.0 ? settings.dr_km : grid_spacing(v);
    const double sense = settings.sense < 0 ? -1.0 : 1.0;
    // The smallest whole number of points that meets the share: 0.75 gives 270 of 360. The small
    // subtraction stops a product that rounds just above a whole number from asking for one point
    // more.
    const int needed = static_cast<int>(std::ceil(settings.coverage * kAzimuths - 1e-9));

    // The levels that share a centre, each group with the rings that fit
    // about it; the radius axis reaches the farthest of them.
    std::vector<Group> groups;
    for (std::size_t k = 0; k < v.nz(); ++k) {
        const Centre& c = centres[k];
        // Coordinates are compared exactly and the source is ignored; centres that differ in the
        // last bit just cost another grid.
        auto same = std::find_if(groups.begin(), groups.end(),
                                 [&](const Group& g) { return g.cx == c.x_km && g.cy == c.y_km; });
        if (same == groups.end()) {
            groups.push_back({c.x_km, c.y_km, {}, {}});
            // push_back may have moved the groups, so the iterator is taken afresh.
            same = groups.end() - 1;
        }
        same->levels.push_back(k);
    }
    std::size_t rings = 0;
    for (Group& g : groups) {
        g.grid = polar_grid(v.x, v.y, g.cx, g.cy, dr, ring_count(v.x, v.y, g.cx, g.cy, dr));
        rings = std::max(rings, g.grid.rings);
    }

    Structure s;
    s.centres = centres;
    s.height = v.z;
    // Must be filled before s.at() is used, which takes its row length from radius.size(). Ring 0
    // is the centre itself.
    for (std::size_t n = 0; n < rings; ++n) s.radius.push_back(static_cast<double>(n) * dr);
    const std::size_t cells = rings * v.nz();
    for (auto* f : {&s.tangential, &s.radial, &s.vertical, &s.reflectivity, &s.coverage, &s.vertical_coverage,
                    &s.reflectivity_coverage, &s.vt_wn1_amplitude, &s.vt_wn1_phase, &s.vt_wn2_amplitude,
                    &s.vt_wn2_phase, &s.dbz_wn1_amplitude, &s.dbz_wn1_phase, &s.dbz_wn2_amplitude,
                    &s.dbz_wn2_phase}) {
        f->assign(cells, kNaNf);
    }

    // One task per ring of each group: the points of the ring at every level
    // of the group (a level's column of values lies together in memory).
    const std::size_t ny = v.ny(), nz = v.nz();
    const double mu = settings.storm_relative ? settings.motion_u : 0.0;
    const double mv = settings.storm_relative ? settings.motion_v : 0.0;
    // Task numbers run through one group's rings, then the next group's: with 50 rings, task 120
    // is group 2, ring 20. A level belongs to one group, so no two tasks write the same cell and
    // no lock is needed.
    parallel_for(groups.size() * rings, 1, [&](std::size_t first, std::size_t last) {
        // Declared outside the loop so that the tasks of a chunk reuse the memory. The assign
        // below resets them to NaN, or an earlier ring's values would show through gaps.
        std::vector<double> vt, vr, w, dbz;
        for (std::size_t task = first; task < last; ++task) {
            const Group& g = groups[task / rings];
            const std::size_t n = task % rings;
            if (n >= g.grid.rings) continue;  // beyond this centre's largest circle: missing
            const std::size_t levels = g.levels.size();
            for (auto* b : {&vt, &vr, &w, &dbz}) b->assign(levels * kAzimuths, kNaN);
            for (int a = 0; a < kAzimuths; ++a) {
                const PolarWeights& p = g.grid.at(n, a);
                const double sa = bearing_sin(a), ca = bearing_cos(a);
                for (std::size_t l = 0; l < levels; ++l) {
                    const std::size_t k = g.levels[l], at = l * kAzimuths + static_cast<std::size_t>(a);
                    const double uu = polar_value(v.u, p, ny, nz, k), vv = polar_value(v.v, p, ny, nz, k);
                    // One missing component leaves both vt and vr NaN, so the two have the same
                    // coverage.
                    if (!std::isnan(uu) && !std::isnan(vv)) {
                        const double us = uu - mu, vs = vv - mv;
                        // Bearings run clockwise from north, so outward is (sin, cos) and
                        // counter-clockwise is (-cos, sin). Due east of the centre, a northward
                        // wind of 10 m/s gives vt = 10 and vr = 0.
                        vt[at] = vs * sa - us * ca;
                        vr[at] = us * sa + vs * ca;
                    }
                    w[at] = polar_value(v.w, p, ny, nz, k);
                    dbz[at] = polar_value(v.dbz, p, ny, nz, k);
                }
            }
            std::vector<double> cyclonic(kAzimuths);
            for (std::size_t l = 0; l < levels; ++l) {
                const std::size_t out = s.at(g.levels[l], n);
                const double* ring_vt = &vt[l * kAzimuths];
                double share = 0.0;
                const double mean_vt = ring_mean(ring_vt, needed, share);
                s.tangential[out] = stored(mean_vt);
                s.coverage[out] = static_cast<float>(share);
                // The share found here equals the tangential one just stored, so it may be
                // overwritten by the next call.
                s.radial[out] = stored(ring_mean(&vr[l * kAzimuths], needed, share));
                s.vertical[out] = stored(ring_mean(&w[l * kAzimuths], needed, share));
                s.vertical_coverage[out] = static_cast<float>(share);
                const double mean_dbz = ring_mean(&dbz[l * kAzimuths], needed, share);
                s.reflectivity[out] = stored(mean_dbz);
                s.reflectivity_coverage[out] = static_cast<float>(share);
                if (!std::isnan(mean_vt)) {
                    // Flipped before the fit so that the phase points at the strongest cyclonic
                    // wind; with sense -1 the wavenumber-1 phase would otherwise be 180 degrees
                    // off.
                    for (int a = 0; a < kAzimuths; ++a) cyclonic[static_cast<std::size_t>(a)] = sense * ring_vt[a];
                    if (const auto f = fit_ring(cyclonic.data())) {
                        s.vt_wn1_amplitude[out] = stored(f->amplitude1);
                        s.vt_wn1_phase[out] = stored(f->phase1);
                        s.vt_wn2_amplitude[out] = stored(f->amplitude2);
                        s.vt_wn2_phase[out] = stored(f->phase2);
                    }
                }
                if (!std::isnan(mean_dbz)) {
                    if (const auto f = fit_ring(&dbz[l * kAzimuths])) {
                        s.dbz_wn1_amplitude[out] = stored(f->amplitude1);
                        s.dbz_wn1_phase[out] = stored(f->phase1);
                        s.dbz_wn2_amplitude[out] = stored(f->amplitude2);
                        s.dbz_wn2_phase[out] = stored(f->phase2);
                    }
                }
            }
        }
    });

    // Vmax and the RMW: the largest cyclonic mean of each level, the
    // smaller radius at a tie.
    s.vmax.assign(nz, kNaNf);
    s.rmw.assign(nz, kNaNf);
    s.rmw_ring.assign(nz, std::nullopt);
    for (std::size_t k = 0; k < nz; ++k) {
        // Starts as NaN, not 0, so a level with purely anticyclonic means still gets a value, a
        // negative one. With sense -1, stored means of -20, -35 and -30 compare as 20, 35 and 30:
        // vmax is 35 at the second ring, while tangential keeps its sign.
        double best = kNaN;
        std::size_t at = 0;
        for (std::size_t n = 0; n < rings; ++n) {
            const float t = s.tangential[s.at(k, n)];
            if (std::isnan(t)) continue;
            const double cyclonic = sense * static_cast<double>(t);
            if (std::isnan(best) || cyclonic > best) {
                best = cyclonic;
                at = n;
            }
        }
        if (!std::isnan(best)) {
            s.vmax[k] = static_cast<float>(best);
            s.rmw[k] = static_cast<float>(s.radius[at]);
            s.rmw_ring[k] = at;
        }
    }

    s.tilt_lower = nearest_level(v.z, settings.tilt_lower_km);
    s.tilt_upper = nearest_level(v.z, settings.tilt_upper_km);
    // A centre kept at the origin would give a tilt that reflects the fallback and not the storm,
    // so both must have been found.
    if (s.tilt_lower && s.tilt_upper && *s.tilt_lower != *s.tilt_upper &&
        centres[*s.tilt_lower].source == CentreSource::found && centres[*s.tilt_upper].source == CentreSource::found) {
        const double dx = centres[*s.tilt_upper].x_km - centres[*s.tilt_lower].x_km;
        const double dy = centres[*s.tilt_upper].y_km - centres[*s.tilt_lower].y_km;
        s.tilt_km = std::hypot(dx, dy);
        // East comes before north in atan2 to give a compass bearing: dx = 3 and dy = 4 make 5 km
        // towards about 36.9 degrees.
        if (*s.tilt_km > 0.0) s.tilt_bearing = wrapped(std::atan2(dx, dy) * kDegPerRad, 360.0);
    }
    return s;
}

Summary summarise(const Structure& s, double height_km) {
    Summary out;
    auto value = [](float f) -> std::optional<double> {
        if (std::isnan(f)) return std::nullopt;
        return static_cast<double>(f);
    };
    out.tilt_km = s.tilt_km;
    out.tilt_bearing = s.tilt_bearing;
    // Distinct levels keep the height difference from being zero. An RMW of 20 km at 2 km and 26
    // km at 8 km gives a slope of 1.
    if (s.tilt_lower && s.tilt_upper && *s.tilt_lower != *s.tilt_upper) {
        const auto lo = value(s.rmw[*s.tilt_lower]), up = value(s.rmw[*s.tilt_upper]);
        if (lo && up) out.rmw_slope = (*up - *lo) / (s.height[*s.tilt_upper] - s.height[*s.tilt_lower]);
    }
    out.level = nearest_level(s.height, height_km);
    // The tilt and slope do not depend on the height asked for, so they stay set on this early
    // return.
    if (!out.level) return out;
    const std::size_t k = *out.level;
    out.centre = s.centres[k];
    out.vmax = value(s.vmax[k]);
    out.rmw = value(s.rmw[k]);
    for (std::size_t n = 0; n < s.rings(); ++n) {
        const auto d = value(s.reflectivity[s.at(k, n)]);
        // Compares ring means, so this is not the strongest single point; the smaller radius wins
        // a tie.
        if (d && (!out.max_reflectivity || *d > *out.max_reflectivity)) {
            out.max_reflectivity = d;
            out.max_reflectivity_radius = s.radius[n];
        }
    }
    if (const auto ring = s.rmw_ring[k]) {
        const std::size_t n = *ring;
        // A zero amplitude comes with an empty phase, and a failed fit leaves both empty.
        out.vt_wn1_amplitude = value(s.vt_wn1_amplitude[s.at(k, n)]);
        out.vt_wn1_phase = value(s.vt_wn1_phase[s.at(k, n)]);
        out.coverage_at_rmw = value(s.coverage[s.at(k, n)]);
    }
    return out;
}

}  // namespace radar::vortex
