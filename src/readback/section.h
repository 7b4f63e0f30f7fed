#pragma once
// The radius-height section of a profile product and the aircraft's
// flight-level measurements along it.
#include <cstddef>
#include <vector>

#include "nc/nc_file.h"
#include "readback/geo_grid.h"
#include "readback/product.h"

namespace radar::readback {

struct SectionData {
    std::vector<double> radius;  // km, ni
    std::vector<double> height;  // km, nk
    double heading = 0.0;
    // [i * nk + k]: radius slowest, as stored.
    Field tangential, radial, reflectivity, speed;
    // Along the radius (ni), NaN where missing.
    std::vector<float> altitude_km, ws_air;

    std::size_t ni() const { return radius.size(); }
    std::size_t nk() const { return height.size(); }
};

// Throws InputError naming the file when it is not a profile product or its
// section cannot be drawn (fewer than 2 x 2 points, axes not steady).
SectionData read_section(const NcFile& nc, const ProductInfo& info);

}  // namespace radar::readback
