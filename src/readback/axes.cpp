/*
 * Reads a variable as column, row and level whatever order its dimensions have in the file. The
 * constructor matches dimensions to axes and rejects variables that do not fit; raw then fetches a
 * slab with a stride per axis, and read and maximum_over_levels use those strides to fill fields
 * in which the column varies fastest. Missing values are converted as they are copied out.
 */
#include "readback/axes.h"

#include <limits>

#include "files/errors.h"

namespace radar::readback {

OnAxes::OnAxes(const NcFile& nc, const ProductInfo& info, const NcVar& v, const Axes& axes) : nc_(nc), var_(v) {
    missing_ = missing_of(nc, v);
    const int wanted[3] = {axes.column, axes.row, axes.level};
    for (std::size_t d = 0; d < v.dimids.size(); ++d) {
        bool placed = false;
        for (std::size_t a = 0; a < 3; ++a) {
            // An axis is taken once, so a repeated dimension counts as an extra one and is refused
            // unless its length is 1.
            if (wanted[a] >= 0 && v.dimids[d] == wanted[a] && dim_[a] < 0) {
                dim_[a] = wanted[a];
                n_[a] = v.shape[d];
                position_[a] = d;
                placed = true;
            }
        }
        if (!placed && v.shape[d] != 1) {
            throw InputError(info.file, "variable " + v.name + " has the dimension " + dim_text(nc, v.dimids[d]) +
                                            " besides its grid's (one value expected there)");
        }
    }
    const auto dims = [&] {
        std::string s;
        for (int d : v.dimids) s += (s.empty() ? "" : ", ") + nc.dim(d).name;
        return "(" + s + ")";
    };
    // The column is required and the row when the grid has one; a variable without the level
    // dimension is accepted.
    if (dim_[0] < 0 || (axes.row >= 0 && dim_[1] < 0)) {
        std::string grid = nc.dim(axes.column).name;
        if (axes.row >= 0) grid = nc.dim(axes.row).name + " and " + grid;
        throw InputError(info.file, "variable " + v.name + " with the dimensions " + dims() + " does not lie on " +
                                        grid);
    }
    for (std::size_t a = 0; a < 3; ++a) {
        if (dim_[a] >= 0 && n_[a] == 0) {
            throw InputError(info.file, "variable " + v.name + " is empty (dimension " + nc.dim(dim_[a]).name + ")");
        }
    }
}

std::vector<float> OnAxes::raw(std::size_t first_level, std::size_t levels, std::size_t stride[3]) const {
    const std::size_t rank = var_.dimids.size();
    // Extra dimensions keep start 0 and count 1, which reads their single value.
    std::vector<std::size_t> start(rank, 0), count(rank, 1);
    for (std::size_t a = 0; a < 2; ++a) {
        if (dim_[a] >= 0) count[position_[a]] = n_[a];
    }
    if (dim_[2] >= 0) {
        start[position_[2]] = first_level;
        count[position_[2]] = levels;
    }
    std::vector<float> values(nc_.checked_count(count, sizeof(float), "variable " + var_.name));
    nc_.get_vara(var_.id, start, count, values);
    // The stride of each axis in the slab read, its dimensions in the file's order.
    stride[0] = stride[1] = stride[2] = 0;
    std::size_t step = 1;
    // Walks from the last dimension, which varies fastest in the file: counts of 2 levels, 3 rows
    // and 4 columns give strides 12, 4 and 1. An axis the variable lacks keeps stride 0, so its
    // index has no effect.
    for (std::size_t d = rank; d-- > 0;) {
        for (std::size_t a = 0; a < 3; ++a) {
            if (dim_[a] >= 0 && position_[a] == d) stride[a] = step;
        }
        step *= count[d];
    }
    return values;
}

Field OnAxes::read(std::size_t first_level, std::size_t levels) const {
    std::size_t stride[3];
    const std::vector<float> values = raw(first_level, levels, stride);
    const std::size_t ni = n_[0], nj = n_[1];
    Field out(ni * nj * levels);
    for (std::size_t k = 0; k < levels; ++k) {
        for (std::size_t j = 0; j < nj; ++j) {
            const std::size_t base = k * stride[2] + j * stride[1];
            float* row = &out[ni * (j + nj * k)];
            for (std::size_t i = 0; i < ni; ++i) row[i] = missing_(values[base + i * stride[0]]);
        }
    }
    return out;
}

Field OnAxes::maximum_over_levels() const {
    std::size_t stride[3];
    const std::vector<float> values = raw(0, n_[2], stride);
    const std::size_t ni = n_[0], nj = n_[1];
    Field out(ni * nj, std::numeric_limits<float>::quiet_NaN());
    for (std::size_t j = 0; j < nj; ++j) {
        for (std::size_t i = 0; i < ni; ++i) {
            const float* column = &values[i * stride[0] + j * stride[1]];
            float m = out[i + ni * j];
            for (std::size_t k = 0; k < n_[2]; ++k) {
                const float v = missing_(column[k * stride[2]]);
                // The negated comparison is also true while m is NaN, so the first valid value
                // replaces it: NaN, 12, 9, 30 yields 30, and a column with no valid value stays
                // NaN.
                if (v == v && !(v <= m)) m = v;
            }
            out[i + ni * j] = m;
        }
    }
    return out;
}

Field OnAxes::level(std::size_t k) const { return read(k, 1); }

Field OnAxes::all() const { return read(0, n_[2]); }

}  // namespace radar::readback
