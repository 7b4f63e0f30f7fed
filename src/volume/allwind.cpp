#include "volume/allwind.h"

#include <cmath>
#include <vector>

namespace radar {

void allwind(float dx, float dy, float x0, float y0, int imax, int jmax, int kmax, const Grid3& u, const Grid3& v,
             Grid3& ws, Grid3& tw, Grid3& rw) {
    ws.resize(imax, jmax, kmax);
    tw.resize(imax, jmax, kmax);
    rw.resize(imax, jmax, kmax);
    // Positions are the same on every level: x_i and y_j once.
    std::vector<float> xs(static_cast<std::size_t>(imax));
    std::vector<float> ys(static_cast<std::size_t>(jmax));
    for (int i = 1; i <= imax; ++i) xs[static_cast<std::size_t>(i - 1)] = (static_cast<float>(i) * dx - 0.5f * dx) - x0;
    for (int j = 1; j <= jmax; ++j) ys[static_cast<std::size_t>(j - 1)] = (static_cast<float>(j) * dy - 0.5f * dy) - y0;

    const float* pu = u.data();
    const float* pv = v.data();
    float* pws = ws.data();
    float* ptw = tw.data();
    float* prw = rw.data();
    std::size_t p = 0;
    for (int k = 0; k < kmax; ++k) {
        for (int j = 0; j < jmax; ++j) {
            const float y = ys[static_cast<std::size_t>(j)];
            for (int i = 0; i < imax; ++i, ++p) {
                const float x = xs[static_cast<std::size_t>(i)];
                const float uu = pu[p];
                const float vv = pv[p];
                if (uu > -900.0f) {
                    const float r = std::sqrt(x * x + y * y);
                    pws[p] = std::sqrt(vv * vv + uu * uu);
                    if (r == 0.0f) {
                        ptw[p] = kMissing;
                        prw[p] = kMissing;
                    } else {
                        ptw[p] = (vv * x - uu * y) / r;
                        prw[p] = (uu * x + vv * y) / r;
                    }
                } else {
                    pws[p] = kMissing;
                    ptw[p] = kMissing;
                    prw[p] = kMissing;
                }
            }
        }
    }
}

}  // namespace radar
