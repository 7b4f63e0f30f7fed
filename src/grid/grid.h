#pragma once
// A grid of 4-byte reals that knows its sizes.  Element (i, j, k), counted
// from 1, sits at (i-1) + imax*(j-1) + imax*jmax*(k-1): the x-fastest order in
// which the analysis file gives it.  Resizing keeps the storage, so a grid
// reused across analyses grows only.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace radar {

inline constexpr float kMissing = -999.9f;

// The storage of a grid: grown when a larger grid comes, never shrunk, and
// not cleared, so that memory is touched once, by the values written into
// it (fresh pages cost time, and a grid claimed by a header is not made
// resident before the file has shown it holds the values).
class GridValues {
public:
    GridValues() = default;
    GridValues(const GridValues& other) { *this = other; }
    GridValues& operator=(const GridValues& other) {
        if (this != &other) {
            resize(other.size_);
            std::copy(other.begin(), other.end(), begin());
        }
        return *this;
    }
    GridValues(GridValues&&) noexcept = default;
    GridValues& operator=(GridValues&&) noexcept = default;

    // n values; their contents are unspecified after a growth.
    void resize(std::size_t n) {
        if (n > capacity_) {
            data_.reset(new float[n]);
            capacity_ = n;
        }
        size_ = n;
    }
    // Gives the memory back (the next resize takes fresh memory).
    void release() {
        data_.reset();
        size_ = capacity_ = 0;
    }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    float* data() { return data_.get(); }
    const float* data() const { return data_.get(); }
    float* begin() { return data_.get(); }
    float* end() { return data_.get() + size_; }
    const float* begin() const { return data_.get(); }
    const float* end() const { return data_.get() + size_; }
    float& operator[](std::size_t n) { return data_[n]; }
    float operator[](std::size_t n) const { return data_[n]; }
    friend bool operator==(const GridValues& a, const GridValues& b) {
        return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    std::unique_ptr<float[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

struct Grid3 {
    int imax = 0;
    int jmax = 0;
    int kmax = 0;
    GridValues values;

    // Takes the sizes of a new analysis; the values are to be written.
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
