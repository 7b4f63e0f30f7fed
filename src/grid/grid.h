#pragma once
// A grid of 4-byte reals that knows its sizes.  Element (i, j, k), counted
// from 1, sits at (i-1) + imax*(j-1) + imax*jmax*(k-1) while the grid is in
// the x-fastest order of the analysis file.  Resizing keeps the storage, so
// a grid reused across analyses grows only.
#include <cstddef>
#include <vector>

namespace radar {

inline constexpr float kMissing = -999.9f;

struct Grid3 {
    int imax = 0;
    int jmax = 0;
    int kmax = 0;
    std::vector<float> values;

    void resize(int ni, int nj, int nk) {
        imax = ni;
        jmax = nj;
        kmax = nk;
        values.resize(static_cast<std::size_t>(ni) * static_cast<std::size_t>(nj) * static_cast<std::size_t>(nk));
    }
    std::size_t size() const { return values.size(); }
    float* data() { return values.data(); }
    const float* data() const { return values.data(); }

    std::size_t index(int i, int j, int k) const {
        return static_cast<std::size_t>(i - 1) +
               static_cast<std::size_t>(imax) * (static_cast<std::size_t>(j - 1) +
                                                 static_cast<std::size_t>(jmax) * static_cast<std::size_t>(k - 1));
    }
    float& at(int i, int j, int k) { return values[index(i, j, k)]; }
    float at(int i, int j, int k) const { return values[index(i, j, k)]; }
};

// The four grids an analysis file fills.
struct AnalysisGrids {
    Grid3 u;
    Grid3 v;
    Grid3 w;
    Grid3 dbz;
};

}  // namespace radar
