#pragma once
// A variable read by the axes its dimensions run along, in whatever order
// the file stores them: the products keep x slowest and time fastest, their
// CF copies time slowest and x fastest.  Every other dimension (the single
// time, a profile's single heading) holds one value.
#include <cstddef>
#include <string>

#include "nc/nc_file.h"
#include "readback/geo_grid.h"
#include "readback/product.h"
#include "readback/variables.h"

namespace radar::readback {

// The file's dimension ids of the axes: columns (east, or a section's
// radius), rows (north; none in a section) and levels (none in a plan
// field).  -1 for an axis that is not there.
struct Axes {
    int column = -1, row = -1, level = -1;
};

class OnAxes {
public:
    // Throws InputError naming the file when `v` does not run along the
    // column axis, or along the row axis where there is one, or has another
    // dimension of more than one value.
    OnAxes(const NcFile& nc, const ProductInfo& info, const NcVar& v, const Axes& axes);

    const NcVar& var() const { return var_; }
    std::size_t columns() const { return n_[0]; }
    std::size_t rows() const { return n_[1]; }
    std::size_t levels() const { return n_[2]; }  // 1 without a level axis
    bool has_levels() const { return dim_[2] >= 0; }

    // Level k, [i + columns * j], NaN where missing.
    Field level(std::size_t k) const;
    // Every value, [i + columns * (j + rows * k)], NaN where missing.
    Field all() const;
    // The largest present value of each column over the levels, NaN where
    // there is none, [i + columns * j].
    Field maximum_over_levels() const;

private:
    // The values of `levels` levels from `first_level` as the file stores
    // them, and the stride of each axis among them.
    std::vector<float> raw(std::size_t first_level, std::size_t levels, std::size_t stride[3]) const;
    Field read(std::size_t first_level, std::size_t levels) const;

    const NcFile& nc_;
    NcVar var_;
    Missing missing_;
    int dim_[3] = {-1, -1, -1};           // the file's dimension ids of column, row, level
    std::size_t n_[3] = {1, 1, 1};        // their lengths
    std::size_t position_[3] = {0, 0, 0}; // where each sits among the variable's dimensions
};

}  // namespace radar::readback
