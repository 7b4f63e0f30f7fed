#pragma once
// The plan fields of a volume product, of the display products and of their
// CF copies: the grid's positions as the file gives them, the heights of
// its levels, the column maximum of the reflectivity, a level of any
// three-dimensional field, the horizontal wind.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "nc/nc_file.h"
#include "readback/axes.h"
#include "readback/geo_grid.h"
#include "readback/product.h"

namespace radar::readback {

// A wind level of a display product or its copy: the two components'
// variables (u_NNNNN and v_NNNNN, NNNNN the height in metres, or any pair
// of eastward_wind and northward_wind at one height), and the level within
// them when they hold several.
struct DisplayLevel {
    std::string u_name, v_name;
    double height_km = 0.0;
    std::size_t k = 0;
};

// The wind levels of `nc` in the order the file holds them.
std::vector<DisplayLevel> display_levels(const NcFile& nc);

// The horizontal wind of a level, NaN where either component is missing.
struct Wind {
    Field u, v;
    bool knots = false;  // as the file stores it: m/s in a volume product, knots in a display product
};

// What a three-dimensional field says about itself.
struct FieldInfo {
    std::string name, standard_name, long_name, units;
};

class PlanReader {
public:
    // Reads the grid of a volume or display product or copy; throws
    // InputError naming the file when it has no plan view or its grid is
    // unusable (fewer than 2 x 2 columns, rows that do not change steadily).
    PlanReader(const NcFile& nc, const ProductInfo& info);

    const GeoGrid& grid() const { return grid_; }

    // The heights of the levels in km: a volume product's `level`, a wind
    // display product's wind levels; none in a maximum-reflectivity one.
    std::vector<double> levels() const;

    // The largest present reflectivity of each column (a volume product's
    // over every level, a display product's MAXREFLECTIVITY).
    Field column_maximum() const;

    // The fields on the grid's columns, rows and levels, in the file's order.
    std::vector<FieldInfo> fields() const;
    // The field `name` (a variable's name, or else its standard_name);
    // throws InputError naming the fields there are when it is none of them.
    FieldInfo field(const std::string& name) const;

    // Level k of the three-dimensional field `name`.
    Field level(const std::string& name, std::size_t k) const;

    // The wind of level k (of levels()); a display product's missing wind,
    // zero with the sign bit set in both components, is NaN.
    Wind wind(std::size_t k) const;

private:
    OnAxes on_grid(const NcVar& v) const;
    std::optional<NcVar> find_field(const std::string& name, const char* standard_name) const;
    NcVar require_field(const std::string& name, const char* standard_name) const;

    const NcFile& nc_;
    const ProductInfo& info_;
    GeoGrid grid_;
    Axes axes_;  // the level axis: that of the reflectivity, where there is one
};

// The wind of the wind display level nearest `height_km`, in knots: for
// locating the storm centre.  False when the file holds no wind levels.
bool read_display_wind(const NcFile& nc, double height_km, GeoGrid& grid, Field& u_kt, Field& v_kt);

}  // namespace radar::readback
