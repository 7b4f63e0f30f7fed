#pragma once
// The section view of a profile product: tangential wind, radial wind and
// reflectivity against radius and height, the aircraft's altitude across
// each, and beneath them the flight-level wind speed, the aircraft's and the
// analysis's at the aircraft's altitude.
#include <vector>

#include "quicklook/draw.h"
#include "quicklook/page.h"
#include "quicklook/product.h"

namespace radar::quicklook {

struct SectionLayout {
    int width = 0, height = 0;
    double r_lo = 0, r_hi = 0;  // radius at the panels' left and right edges
    double z_lo = 0, z_hi = 0;  // height at the sections' bottom and top
    Box panels[3];              // tangential, radial, reflectivity
    ColourBar bars[3];
    Box flight;                 // flight-level panel beneath
    double speed_hi = 0;        // its top, m/s (bottom 0)
    double key_y = 0;           // the row of the flight panel's key
    std::vector<double> r_ticks, z_ticks, speed_ticks;

    double x_of(double radius) const;
    double y_of(int panel, double height_km) const;
    double flight_y_of(double speed) const;
};

SectionLayout section_layout(const SectionData& data, const ProductInfo& info);

// The analysis wind speed at the aircraft's altitude, along the radius:
// linear in height between the two levels around it, NaN where either is
// missing or the altitude lies outside the levels.
std::vector<float> speed_at_flight_level(const SectionData& data);

// The section picture, ready to be drawn (`data` and `info` outlive it).
Sheet section_sheet(const SectionData& data, const ProductInfo& info);

}  // namespace radar::quicklook
