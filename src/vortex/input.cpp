/*
 * Reads the winds, reflectivity, axes and identifying facts of a volume file into one memory
 * layout, whichever of two dimension orders the file uses. The dimensions of U decide the order
 * and the grid size, and the other fields and the axes must then agree with them. The grid size
 * and the origin are checked before the fields are read, so an unsuitable file is refused early.
 * Only the first time step is kept.
 */
#include "vortex/input.h"

#include <cmath>
#include <string>
#include <vector>

#include "files/errors.h"
#include "parallel/parallel.h"
#include "readback/product.h"
#include "readback/variables.h"

namespace radar::vortex {

namespace {

// Slowest dimension first, as netCDF lists them. The match is exact, so another order or naming is
// refused.
const std::vector<std::string> kProductOrder = {"x", "y", "level", "time"};
const std::vector<std::string> kCopyOrder = {"time", "level", "y", "x"};

std::vector<std::string> dim_names(const NcFile& nc, const NcVar& v) {
    std::vector<std::string> names;
    for (int d : v.dimids) names.push_back(nc.dim(d).name);
    return names;
}

std::string joined(const std::vector<std::string>& names) {
    std::string s = "(";
    for (std::size_t n = 0; n < names.size(); ++n) s += (n ? ", " : "") + names[n];
    return s + ")";
}

// A coordinate variable of `length` values, km, finite and increasing.
std::vector<double> axis(const NcFile& nc, const readback::ProductInfo& info, const std::string& name,
                         std::size_t length) {
    const NcVar v = readback::require_var(nc, info, name, {name});
    if (v.size() != length) {
        throw InputError(info.file, "variable " + name + " has " + std::to_string(v.size()) + " values for " +
                                        std::to_string(length) + " grid points");
    }
    std::vector<double> values = readback::read_doubles(nc, v);
    for (std::size_t n = 0; n < values.size(); ++n) {
        // The negated comparison refuses equal neighbours as well as falling ones; locate() in
        // polar.cpp divides by the gap between neighbours.
        if (!std::isfinite(values[n]) || (n > 0 && !(values[n] > values[n - 1]))) {
            throw InputError(info.file, "variable " + name + " does not increase steadily");
        }
    }
    return values;
}

// The first time step of a field, in the volume product's order, whichever
// order the file holds.
std::vector<float> field(const NcFile& nc, const readback::ProductInfo& info, const std::string& name, bool copy,
                         std::size_t nx, std::size_t ny, std::size_t nz) {
    const NcVar v = readback::require_var(nc, info, name, copy ? kCopyOrder : kProductOrder);
    // The time length is taken from the variable itself, so only the three space dimensions are
    // compared with U.
    const std::vector<std::size_t> want = copy ? std::vector<std::size_t>{v.shape[0], nz, ny, nx}
                                               : std::vector<std::size_t>{nx, ny, nz, v.shape[3]};
    if (v.shape != want) throw InputError(info.file, "variable " + name + " does not have the shape of U");
    const std::size_t points = nx * ny * nz;
    nc.checked_count(std::vector<std::size_t>{nx, ny, nz}, sizeof(float), "variable " + name);
    std::vector<float> stored(points);
    const std::vector<std::size_t> start(4, 0);
    // A count of 1 along time takes the first step alone. In the product's order time varies
    // fastest, so the values arrive already as [(i * ny + j) * nz + k] and need no reordering.
    const std::vector<std::size_t> count = copy ? std::vector<std::size_t>{1, nz, ny, nx}
                                                : std::vector<std::size_t>{nx, ny, nz, 1};
    nc.get_vara(v.id, start, count, stored);
    if (!copy) return stored;
    // (level, y, x) to (x, y, level), a row of x at a time.
    std::vector<float> out(points);
    parallel_for(nz * ny, 64, [&](std::size_t first, std::size_t last) {
        for (std::size_t row = first; row < last; ++row) {
            // Rows run through y within each level: with ny = 3, row 7 is level 2, y 1. With nz =
            // 4, its value at i = 2 goes to (2 * 3 + 1) * 4 + 2 = 30. No two rows share a target,
            // so threads can fill `out` without locking.
            const std::size_t k = row / ny, j = row % ny;
            const float* from = &stored[row * nx];
            for (std::size_t i = 0; i < nx; ++i) out[(i * ny + j) * nz + k] = from[i];
        }
    });
    return out;
}

}  // namespace

Analysis read_analysis(const NcFile& nc, const std::string& name) {
    const readback::ProductInfo info = readback::read_info(nc, name);
    if (info.kind != readback::ProductKind::volume) {
        throw InputError(name, "a " + readback::kind_name(info.kind) +
                                   " holds no volume of winds (vortexcast needs a volume product or its CF copy)");
    }
    const auto u_id = nc.find_var("U");
    if (!u_id) throw InputError(name, "no variable U (a volume product holds one)");
    const NcVar u = nc.var(*u_id);
    const std::vector<std::string> order = dim_names(nc, u);
    const bool copy = order == kCopyOrder;
    if (!copy && order != kProductOrder) {
        throw InputError(name, "variable U has the dimensions " + joined(order) + ", neither a volume product's " +
                                   joined(kProductOrder) + " nor its CF copy's " + joined(kCopyOrder));
    }
    const std::size_t nx = copy ? u.shape[3] : u.shape[0], ny = copy ? u.shape[2] : u.shape[1];
    const std::size_t nz = copy ? u.shape[1] : u.shape[2], nt = copy ? u.shape[0] : u.shape[3];
    // Has to come before the size test, which divides by ny and nz.
    if (nx == 0 || ny == 0 || nz == 0 || nt == 0) throw InputError(name, "variable U is empty");
    // Dividing the limit avoids a product that could overflow. With ny = nz = 1000 the quotient is
    // 67, so nx = 67 passes and 68 is refused.
    if (nx > kMaxPoints / ny / nz) {
        throw InputError(name, "a grid of " + std::to_string(nx) + " x " + std::to_string(ny) + " x " +
                                   std::to_string(nz) + " points is larger than vortexcast takes (" +
                                   std::to_string(kMaxPoints) + ")");
    }

    Analysis a;
    a.cf_copy = copy;
    a.storm = info.storm;
    a.flight = info.flight;
    a.valid_time = info.valid_time;
    if (!info.centre) throw InputError(name, "no ORIGIN_LATITUDE and ORIGIN_LONGITUDE: the grid's place is unknown");
    a.origin = *info.centre;
    // Longitude need only be finite, but a latitude of 90 itself is refused: east and west have no
    // meaning at a pole.
    if (!std::isfinite(a.origin.lat) || !std::isfinite(a.origin.lon) || std::fabs(a.origin.lat) >= 90.0) {
        throw InputError(name, "ORIGIN_LATITUDE and ORIGIN_LONGITUDE are not a place on the earth");
    }
    // Without a recorded motion both components stay empty, which is distinct from a motion of
    // zero.
    if (info.motion) {
        a.motion_u = info.motion->eastward;
        a.motion_v = info.motion->northward;
    }

    Volume& v = a.volume;
    v.x = axis(nc, info, "x", nx);
    v.y = axis(nc, info, "y", ny);
    v.z = axis(nc, info, "level", nz);
    v.u = field(nc, info, "U", copy, nx, ny, nz);
    v.v = field(nc, info, "V", copy, nx, ny, nz);
    v.w = field(nc, info, "W", copy, nx, ny, nz);
    v.dbz = field(nc, info, "REFLECTIVITY", copy, nx, ny, nz);
    return a;
}

}  // namespace radar::vortex
