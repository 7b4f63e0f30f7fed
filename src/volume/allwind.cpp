/*
 * Computes the axis positions relative to the origin once, then walks the grids with i fastest, so
 * that one running index addresses the same point in u, v and the three results.
 */
#include "volume/allwind.h"

namespace radar {

void storm_relative_positions(float dx, float dy, float x0, float y0, int imax, int jmax, std::vector<float>& xs,
                              std::vector<float>& ys) {
    xs.resize(static_cast<std::size_t>(imax));
    ys.resize(static_cast<std::size_t>(jmax));
    // Points sit at cell centres: with dx = 2 and x0 = 10, i = 1 gives (2 - 1) - 10 = -9.
    for (int i = 1; i <= imax; ++i) xs[static_cast<std::size_t>(i - 1)] = (static_cast<float>(i) * dx - 0.5f * dx) - x0;
    for (int j = 1; j <= jmax; ++j) ys[static_cast<std::size_t>(j - 1)] = (static_cast<float>(j) * dy - 0.5f * dy) - y0;
}

void allwind(float dx, float dy, float x0, float y0, int imax, int jmax, int kmax, const Grid3& u, const Grid3& v,
             Grid3& ws, Grid3& tw, Grid3& rw) {
    ws.resize(imax, jmax, kmax);
    tw.resize(imax, jmax, kmax);
    rw.resize(imax, jmax, kmax);
    std::vector<float> xs, ys;
    storm_relative_positions(dx, dy, x0, y0, imax, jmax, xs, ys);
    // Runs on across rows and levels, so u and v must be held in this order with these dimensions.
    std::size_t p = 0;
    for (int k = 0; k < kmax; ++k) {
        for (int j = 0; j < jmax; ++j) {
            const float y = ys[static_cast<std::size_t>(j)];
            for (int i = 0; i < imax; ++i, ++p) {
                const StormRelative s = storm_relative(xs[static_cast<std::size_t>(i)], y, u.values[p], v.values[p]);
                ws.values[p] = s.ws;
                tw.values[p] = s.tw;
                rw.values[p] = s.rw;
            }
        }
    }
}

}  // namespace radar
