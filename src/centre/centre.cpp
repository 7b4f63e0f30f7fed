#include "centre/centre.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace radar::centre {

using readback::km_from;
using readback::offset_km;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSampleKm = 1.0;  // spacing of the resampled wind
constexpr double kCoarseStepKm = 5.0;  // spacing of the first search
constexpr double kMaxSamples = 4e6;  // 2000 km square
constexpr int kCirclePoints = 48;
constexpr double kRadiiKm[] = {10, 20, 30, 40, 50, 60};

// The wind resampled on a square kilometre grid about `ref`.
struct KmWind {
    double x0 = 0, y0 = 0;  // km of sample (0, 0)
    int nx = 0, ny = 0;
    std::vector<float> u, v;

    // Sample (ix, iy), widened before it is multiplied.
    std::size_t index(int ix, int iy) const {
        return static_cast<std::size_t>(ix) + static_cast<std::size_t>(nx) * static_cast<std::size_t>(iy);
    }

    bool at(double x, double y, float& uu, float& vv) const {
        const long ix = std::lround((x - x0) / kSampleKm), iy = std::lround((y - y0) / kSampleKm);
        if (ix < 0 || iy < 0 || ix >= nx || iy >= ny) return false;
        const std::size_t n = index(static_cast<int>(ix), static_cast<int>(iy));
        uu = u[n];
        vv = v[n];
        return uu == uu && vv == vv;
    }
};

// Where x falls among n monotonic centres c[0..n-1]: between c[m] and
// c[m+1], a fraction t of the way; false beyond the first or last centre.
bool bracket(const double* c, int n, double x, int& m, double& t) {
    const bool up = c[n - 1] > c[0];
    const double lo = up ? c[0] : c[n - 1], hi = up ? c[n - 1] : c[0];
    if (!(x >= lo && x <= hi)) return false;
    int a = 0, b = n - 1;  // c[a] and c[b] enclose x
    while (b - a > 1) {
        const int mid = (a + b) / 2;
        if ((c[mid] <= x) == up) a = mid;
        else b = mid;
    }
    m = a;
    t = (x - c[a]) / (c[b] - c[a]);
    return true;
}

// The wind at p, bilinear between the four columns about it (each row its
// own longitudes), over those of them that are present; false where none is
// or p lies beyond the outermost centres.  Smooth in p, so that the search
// below finds a sharp maximum rather than the steps of the grid cells.
bool wind_at(const GeoGrid& g, const Field& u, const Field& v, LatLon p, float& uu, float& vv) {
    int j = 0, i0 = 0, i1 = 0;
    double ty = 0, t0 = 0, t1 = 0;
    if (!bracket(g.row_lat.data(), g.nj, p.lat, j, ty)) return false;
    if (!bracket(&g.lon[g.index(0, j)], g.ni, p.lon, i0, t0)) return false;
    if (!bracket(&g.lon[g.index(0, j + 1)], g.ni, p.lon, i1, t1)) return false;
    const int is[4] = {i0, i0 + 1, i1, i1 + 1};
    const int js[4] = {j, j, j + 1, j + 1};
    const double weights[4] = {(1 - ty) * (1 - t0), (1 - ty) * t0, ty * (1 - t1), ty * t1};
    double a = 0, b = 0, total = 0;
    for (int n = 0; n < 4; ++n) {
        const std::size_t at = g.index(is[n], js[n]);
        const float fu = u[at], fv = v[at];
        if (!(fu == fu && fv == fv) || weights[n] <= 0.0) continue;
        a += weights[n] * static_cast<double>(fu);
        b += weights[n] * static_cast<double>(fv);
        total += weights[n];
    }
    if (!(total > 0.0)) return false;
    uu = static_cast<float>(a / total);
    vv = static_cast<float>(b / total);
    return true;
}

KmWind resample(const GeoGrid& g, const Field& u, const Field& v, LatLon ref) {
    double lat_s = 0, lat_n = 0, lon_w = 0, lon_e = 0;
    g.bounds(lat_s, lat_n, lon_w, lon_e);
    double xw = 0, ys = 0, xe = 0, yn = 0, x2 = 0, y2 = 0;
    // The widest east-west extent lies on the row farthest from the equator.
    km_from(ref, {lat_s, lon_w}, xw, ys);
    km_from(ref, {lat_n, lon_e}, xe, yn);
    km_from(ref, {lat_n, lon_w}, x2, y2);
    xw = std::min(xw, x2);
    km_from(ref, {lat_s, lon_e}, x2, y2);
    xe = std::max(xe, x2);
    KmWind w;
    // A grid wider than any analysis (its longitudes or latitudes wild) is
    // not resampled: nothing is made, and no centre is found in it.
    const double nx = std::ceil((xe - xw) / kSampleKm) + 1, ny = std::ceil((yn - ys) / kSampleKm) + 1;
    if (!(nx * ny <= kMaxSamples)) return w;
    w.x0 = xw;
    w.y0 = ys;
    w.nx = static_cast<int>(nx);
    w.ny = static_cast<int>(ny);
    const std::size_t total = static_cast<std::size_t>(w.nx) * static_cast<std::size_t>(w.ny);
    w.u.assign(total, std::numeric_limits<float>::quiet_NaN());
    w.v = w.u;
    for (int iy = 0; iy < w.ny; ++iy) {
        for (int ix = 0; ix < w.nx; ++ix) {
            float a = 0, b = 0;
            if (!wind_at(g, u, v, offset_km(ref, w.x0 + ix * kSampleKm, w.y0 + iy * kSampleKm), a, b)) continue;
            const std::size_t to = w.index(ix, iy);
            w.u[to] = a;
            w.v[to] = b;
        }
    }
    return w;
}

struct Circle {
    double cos_t[kCirclePoints], sin_t[kCirclePoints];
    Circle() {
        for (int n = 0; n < kCirclePoints; ++n) {
            cos_t[n] = std::cos(2.0 * kPi * n / kCirclePoints);
            sin_t[n] = std::sin(2.0 * kPi * n / kCirclePoints);
        }
    }
};

// Sum over the radii of the mean tangential wind about (cx, cy), either way
// round; NaN when fewer than two circles count, or when the wind turns about
// the point with less than half its speed (a straight flow seen on part of a
// circle turns a little).
double circulation(const KmWind& w, const Circle& c, double cx, double cy) {
    double sum = 0.0, speed = 0.0;
    int circles = 0;
    for (double r : kRadiiKm) {
        double vt = 0.0, s = 0.0;
        int present = 0;
        for (int n = 0; n < kCirclePoints; ++n) {
            float u = 0, v = 0;
            if (!w.at(cx + r * c.cos_t[n], cy + r * c.sin_t[n], u, v)) continue;
            const double du = static_cast<double>(u), dv = static_cast<double>(v);
            vt += c.cos_t[n] * dv - c.sin_t[n] * du;
            s += std::hypot(du, dv);
            ++present;
        }
        if (4 * present < 3 * kCirclePoints) continue;
        sum += vt / present;
        speed += s / present;
        ++circles;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (circles < 2) return nan;
    return std::fabs(sum) > 0.5 * speed ? std::fabs(sum) : nan;
}

// The centre of the ring of strongest wind seen from (cx, cy): along rays
// every 5 degrees, the radius of the strongest wind, then the circle through
// those points (least squares).  A ray counts when its strongest wind lies
// between the ends of its search with data all about it, and within a
// quarter of the median radius of the rays.  The wind speed, unlike the
// turning, peaks on the same ring about the centre whatever the storm's
// motion and however much stronger one side is.  False when fewer than half
// the rays count.
constexpr int kRays = 72;
constexpr double kRayStepKm = 0.25, kRayFromKm = 2.0, kRayToKm = 90.0;
constexpr double kRayClearKm = 2.0;  // data needed on either side of a ray's maximum

bool ring_centre(const GeoGrid& g, const Field& u, const Field& v, LatLon ref, double cx, double cy, double& fx,
                 double& fy, double& radius) {
    const int samples = static_cast<int>(std::lround((kRayToKm - kRayFromKm) / kRayStepKm)) + 1;
    const int clear = static_cast<int>(std::lround(kRayClearKm / kRayStepKm));
    std::vector<double> speed(static_cast<std::size_t>(samples));
    std::vector<double> px, py, pr;
    for (int ray = 0; ray < kRays; ++ray) {
        const double t = 2.0 * kPi * ray / kRays, ct = std::cos(t), st = std::sin(t);
        int best = -1;
        for (int n = 0; n < samples; ++n) {
            const double s = kRayFromKm + n * kRayStepKm;
            float a = 0, b = 0;
            const bool present = wind_at(g, u, v, offset_km(ref, cx + s * ct, cy + s * st), a, b);
            speed[static_cast<std::size_t>(n)] =
                present ? std::hypot(static_cast<double>(a), static_cast<double>(b)) : -1.0;
            if (present && (best < 0 || speed[static_cast<std::size_t>(n)] > speed[static_cast<std::size_t>(best)])) {
                best = n;
            }
        }
        if (best < clear || best >= samples - clear) continue;
        bool all_round = true;
        for (int n = best - clear; n <= best + clear && all_round; ++n) all_round = speed[static_cast<std::size_t>(n)] >= 0.0;
        if (!all_round) continue;
        // The peak between the samples: the vertex of the parabola through three.
        const double a = speed[static_cast<std::size_t>(best - 1)], b = speed[static_cast<std::size_t>(best)],
                     c = speed[static_cast<std::size_t>(best + 1)];
        const double curve = a - 2.0 * b + c;
        const double shift = curve < 0.0 ? std::clamp(0.5 * (a - c) / curve, -0.5, 0.5) : 0.0;
        const double s = kRayFromKm + (best + shift) * kRayStepKm;
        px.push_back(cx + s * ct);
        py.push_back(cy + s * st);
        pr.push_back(s);
    }
    if (2 * static_cast<int>(pr.size()) < kRays) return false;
    std::vector<double> sorted = pr;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const double median = sorted[sorted.size() / 2];
    // x² + y² + D·x + E·y + F = 0 in the least-squares sense, about the
    // mean of the points for a well-conditioned system.
    double mx = 0, my = 0;
    int kept = 0;
    for (std::size_t n = 0; n < pr.size(); ++n) {
        if (std::fabs(pr[n] - median) > 0.25 * median) continue;
        mx += px[n];
        my += py[n];
        ++kept;
    }
    if (2 * kept < kRays) return false;
    mx /= kept;
    my /= kept;
    double m[3][4] = {};
    for (std::size_t n = 0; n < pr.size(); ++n) {
        if (std::fabs(pr[n] - median) > 0.25 * median) continue;
        const double x = px[n] - mx, y = py[n] - my;
        const double row[3] = {x, y, 1.0}, rhs = -(x * x + y * y);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) m[i][j] += row[i] * row[j];
            m[i][3] += row[i] * rhs;
        }
    }
    for (int col = 0; col < 3; ++col) {  // Gauss-Jordan with partial pivoting
        int pivot = col;
        for (int r = col + 1; r < 3; ++r) {
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
        }
        if (!(std::fabs(m[pivot][col]) > 1e-9)) return false;
        for (int j = 0; j < 4; ++j) std::swap(m[col][j], m[pivot][j]);
        for (int r = 0; r < 3; ++r) {
            if (r == col) continue;
            const double f = m[r][col] / m[col][col];
            for (int j = col; j < 4; ++j) m[r][j] -= f * m[col][j];
        }
    }
    const double d = m[0][3] / m[0][0], e = m[1][3] / m[1][1], f = m[2][3] / m[2][2];
    const double r2 = 0.25 * (d * d + e * e) - f;
    if (!(r2 > 0.0)) return false;
    fx = mx - 0.5 * d;
    fy = my - 0.5 * e;
    radius = std::sqrt(r2);
    return true;
}

}  // namespace

std::optional<LatLon> circulation_centre(const GeoGrid& g, const Field& u, const Field& v,
                                         const std::optional<SearchArea>& area) {
    if (g.ni < 2 || g.nj < 2 || u.size() != static_cast<std::size_t>(g.ni) * static_cast<std::size_t>(g.nj) ||
        v.size() != u.size()) {
        return std::nullopt;
    }
    const int jm = g.nj / 2;
    const LatLon ref{g.row_lat[static_cast<std::size_t>(jm)], g.lon_at(g.ni / 2, jm)};
    const KmWind w = resample(g, u, v, ref);
    if (w.nx == 0) return std::nullopt;
    const Circle circle;

    // The search area in km about `ref`.
    double ax = 0.0, ay = 0.0;
    if (area) km_from(ref, area->from, ax, ay);
    // The first step looks a coarse step beyond the area, so that a vortex
    // outside it draws the search to the rim, outside, rather than leaving
    // its flank inside as a centre.
    auto inside = [&](double x, double y, double margin) {
        return !area || std::hypot(x - ax, y - ay) <= area->radius_km + margin;
    };

    double best = -std::numeric_limits<double>::infinity(), bx = 0.0, by = 0.0;
    bool found = false;
    auto search = [&](double x_lo, double x_hi, double y_lo, double y_hi, double step) {
        for (double y = y_lo; y <= y_hi + 1e-9; y += step) {
            for (double x = x_lo; x <= x_hi + 1e-9; x += step) {
                if (!inside(x, y, kCoarseStepKm)) continue;
                const double score = circulation(w, circle, x, y);
                if (score == score && score > best) {
                    best = score;
                    bx = x;
                    by = y;
                    found = true;
                }
            }
        }
    };
    const double x_hi = w.x0 + (w.nx - 1) * kSampleKm, y_hi = w.y0 + (w.ny - 1) * kSampleKm;
    search(w.x0, x_hi, w.y0, y_hi, kCoarseStepKm);
    if (!found || !(best > 0.0)) return std::nullopt;
    const double cx = bx, cy = by;
    search(cx - kCoarseStepKm, cx + kCoarseStepKm, cy - kCoarseStepKm, cy + kCoarseStepKm, 1.0);
    const double fx = bx, fy = by;
    search(fx - 1.0, fx + 1.0, fy - 1.0, fy + 1.0, 0.25);

    // The ring of strongest wind about it, followed until it stays put.
    double x = bx, y = by, radius = 0.0;
    bool ringed = false;
    for (int round = 0; round < 6; ++round) {
        double nx = 0, ny = 0;
        if (!ring_centre(g, u, v, ref, x, y, nx, ny, radius)) break;
        const double moved = std::hypot(nx - x, ny - y);
        x = nx;
        y = ny;
        ringed = true;
        if (moved < 0.05) break;
    }
    // A ring far from where the wind turns is not the storm's.
    if (!ringed || std::hypot(x - bx, y - by) > 0.5 * radius) {
        x = bx;
        y = by;
    }
    if (!inside(x, y, 0.0)) return std::nullopt;
    return offset_km(ref, x, y);
}

}  // namespace radar::centre
