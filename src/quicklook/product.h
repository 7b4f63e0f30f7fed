#pragma once
// What a picture takes from a product: the shaded field with its colour
// scale and words, the wind for barbs, the section.  The reading itself is
// readback's.
#include <optional>
#include <string>
#include <vector>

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
using readback::what_it_is;

struct PlanData {
    GeoGrid grid;
    Field shade;        // the shaded field
    ColourScale scale;  // its colours
    std::string what;   // "Maximum reflectivity", "Wind speed", ...
    std::string where;  // "column maximum", "2.0 km", ...
    std::string tag;    // the picture in its file's name: "maxdbz", "wind", "field_W", ...
    // Wind for barbs or arrows, in knots, when the picture has any, and
    // what they show ("the wind", "the storm-relative wind").
    Field u_kt, v_kt;
    std::string barbs = "the wind";
    std::optional<double> height_km;  // the level drawn
};

enum class Picture { automatic, maxdbz, wind, tangential, radial, section, field, azimean, intensity };
std::string picture_name(Picture p);  // "maxdbz", "wind", ...
// Whether the picture is drawn at a level, and whether it shades a wind.
bool has_height(Picture p);

// What to draw from a plan product.
struct PlanRequest {
    Picture picture = Picture::maxdbz;  // not section, not automatic
    double height_km = 2.0;             // the level nearest it
    bool height_given = false;          // a height given is refused when no level is near it
    std::string var;                    // the field of Picture::field
    std::optional<SpeedUnit> units;     // the shading of winds: as stored when not given
    bool storm_relative = false;        // the storm's motion taken out of the wind
};

// The plan view asked for from a volume or display product or copy.
// Throws InputError naming the file when the product does not hold what
// the picture needs, when a height given lies more than half a level
// spacing outside the levels (the message names them), or when the storm's
// motion to take out is not recorded.
PlanData read_plan(const NcFile& nc, const ProductInfo& info, const PlanRequest& request);
PlanData read_plan(const NcFile& nc, const ProductInfo& info, Picture picture, double height_km);

// The level of `levels` (km) nearest `want`; when `given`, a height more
// than half a level spacing beyond the outermost levels is refused with an
// InputError naming `file` and the levels there are.
std::size_t level_near(const std::vector<double>& levels, double want, bool given, const std::string& file);

}  // namespace radar::quicklook
