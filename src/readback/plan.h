#pragma once
// The plan fields of a volume product and of the display products: the
// grid's positions as the file gives them, the heights of its levels, the
// column maximum of the reflectivity, a level of a field, the horizontal
// wind.
#include <cstddef>
#include <string>
#include <vector>

#include "nc/nc_file.h"
#include "readback/geo_grid.h"
#include "readback/product.h"

namespace radar::readback {

// A wind level of a wind display product: u_NNNNN and v_NNNNN, NNNNN the
// height in metres.
struct DisplayLevel {
    std::string u_name, v_name;
    double height_km = 0.0;
};

// The wind levels of `nc` in the order the file holds them.
std::vector<DisplayLevel> display_levels(const NcFile& nc);

// The horizontal wind of a level, NaN where either component is missing.
struct Wind {
    Field u, v;
    bool knots = false;  // as the file stores it: m/s in a volume product, knots in a display product
};

class PlanReader {
public:
    // Reads the grid of a volume or display product; throws InputError
    // naming the file when the product has no plan view or its grid is
    // unusable (fewer than 2 x 2 columns, rows that do not change steadily).
    PlanReader(const NcFile& nc, const ProductInfo& info);

    const GeoGrid& grid() const { return grid_; }

    // The heights of the levels in km: a volume product's `level`, a wind
    // display product's wind levels; none in a maximum-reflectivity one.
    std::vector<double> levels() const;

    // The largest present reflectivity of each column (a volume product's
    // over every level, a display product's MAXREFLECTIVITY).
    Field column_maximum() const;

    // Level k of the volume product's field `name`.
    Field level(const std::string& name, std::size_t k) const;

    // The wind of level k (of levels()); a display product's missing wind,
    // zero with the sign bit set in both components, is NaN.
    Wind wind(std::size_t k) const;

private:
    const NcFile& nc_;
    const ProductInfo& info_;
    GeoGrid grid_;
    std::size_t nk_ = 0, nt_ = 1;  // a volume product's levels and times
};

// The wind of the wind display level nearest `height_km`, in knots: for
// locating the storm centre.  False when the file holds no wind levels.
bool read_display_wind(const NcFile& nc, double height_km, GeoGrid& grid, Field& u_kt, Field& v_kt);

}  // namespace radar::readback
