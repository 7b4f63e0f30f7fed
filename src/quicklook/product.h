#pragma once
// What a picture takes from a product: the shaded field with its colour
// scale and words, the wind for barbs, the section.  The reading itself is
// readback's.
#include <optional>
#include <string>

#include "nc/nc_file.h"
#include "quicklook/colour.h"
#include "quicklook/geo.h"
#include "readback/geo_grid.h"
#include "readback/plan.h"
#include "readback/product.h"
#include "readback/section.h"

namespace radar::quicklook {

using readback::axis_cell;
using readback::detect_kind;
using readback::Field;
using readback::GeoGrid;
using readback::kind_name;
using readback::ProductInfo;
using readback::ProductKind;
using readback::read_display_wind;
using readback::read_info;
using readback::read_section;
using readback::SectionData;
using readback::valid_time;

struct PlanData {
    GeoGrid grid;
    Field shade;        // the shaded field
    ColourScale scale;  // its colours
    std::string what;   // "Maximum reflectivity", "Wind speed", ...
    std::string where;  // "column maximum", "2.0 km", ...
    // Wind for barbs or arrows, in knots, when the picture has any.
    Field u_kt, v_kt;
    std::optional<double> height_km;  // the level drawn
};

enum class Picture { automatic, maxdbz, wind, tangential, radial, section };
std::string picture_name(Picture p);  // "maxdbz", "wind", ...

// The plan view of `picture` (not section) from a volume or display product.
// Wind pictures use the level nearest `height_km`.  Throws InputError
// naming the file when the product does not hold what the picture needs.
PlanData read_plan(const NcFile& nc, const ProductInfo& info, Picture picture, double height_km);

}  // namespace radar::quicklook
