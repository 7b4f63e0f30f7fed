#pragma once
// The vortex structure vortexcast writes (NAME_vortex.nc) read back: its
// radius-height sections of the azimuthal means, the radius of maximum wind
// at each height, and what it says about itself.
#include <cstddef>
#include <string>
#include <vector>

#include "nc/nc_file.h"
#include "readback/geo_grid.h"
#include "readback/product.h"

namespace radar::readback {

struct VortexStructure {
    std::vector<double> radius, height;  // km
    // [k * radius.size() + n] (height k, ring n), NaN where missing.
    Field tangential, radial, vertical, reflectivity;
    std::vector<float> rmw, vmax;  // one per height, NaN where missing
    std::string product;           // the product it is the structure of
    std::string centre;            // how the centre of each height was placed
    std::vector<int> centre_source;  // per height: 0 the origin, 1 found, 2 none found

    std::size_t rings() const { return radius.size(); }
    std::size_t levels() const { return height.size(); }
};

// Whether `nc` looks like a vortex structure: a tangential_wind on
// (time, height, radius).
bool is_vortex_structure(const NcFile& nc);

// Storm, flight and time of a vortex structure, as a product's would read.
ProductInfo vortex_info(const NcFile& nc, const std::string& file);

// Reads the structure; throws InputError naming `file` when a variable is
// missing or does not run along (time, height, radius), or the axes are
// not two values at least, steadily increasing.
VortexStructure read_vortex_structure(const NcFile& nc, const std::string& file);

}  // namespace radar::readback
