#pragma once
// The azimuthal-mean view of a vortex structure (vortexcast's
// NAME_vortex.nc): by radius and height about the storm centre, the
// tangential wind shaded with the radial wind in contours and the radius of
// maximum wind traced across, the vertical wind, and the reflectivity.
#include <vector>

#include "quicklook/draw.h"
#include "quicklook/page.h"
#include "quicklook/product.h"
#include "readback/vortex_structure.h"

namespace radar::quicklook {

using readback::VortexStructure;

// The radial wind's contours: every 2 m/s, 0 left out.
inline constexpr double kRadialContourStep = 2.0;

struct AzimeanLayout {
    int width = 0, height = 0;
    double r_lo = 0, r_hi = 0;  // radius at the panels' left and right edges
    double z_lo = 0, z_hi = 0;  // height at their bottom and top
    Box panels[3];              // tangential (with the radial contours), vertical, reflectivity
    ColourBar bars[3];
    double key_y = 0;
    std::vector<double> r_ticks, z_ticks;

    double x_of(double radius) const;
    double y_of(int panel, double height_km) const;
};

AzimeanLayout azimean_layout(const VortexStructure& data, const ProductInfo& info);

// The radial wind's contour levels over its present values.
std::vector<double> radial_contour_levels(const VortexStructure& data);

// The picture, ready to be drawn (`data` and `info` outlive it).
Sheet azimean_sheet(const VortexStructure& data, const ProductInfo& info);

}  // namespace radar::quicklook
