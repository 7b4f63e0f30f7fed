#pragma once
// The section view of a profile product: tangential wind, radial wind and
// reflectivity against radius and height, the aircraft's altitude across
// each, and beneath them the flight-level wind speed, the aircraft's and the
// analysis's at the aircraft's altitude.
#include <functional>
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

// The extent of the cells of the increasing or decreasing centres `c` (two
// at least): half a spacing beyond the outer ones.
void axis_extent(const std::vector<double>& c, double& lo, double& hi);

// A radius-height panel `b` spanning radii r_lo..r_hi (left to right) and
// heights z_lo..z_hi (bottom to top), each pixel shaded by value(i, k) of
// the cell (radius i, height k) under it (cells end half way between the
// axes' values), grey where missing, white beyond the axes.
void paint_radius_height(cairo_t* cr, const Box& b, double r_lo, double r_hi, double z_lo, double z_hi,
                         const std::vector<double>& radius, const std::vector<double>& height,
                         const std::function<float(int i, int k)>& value, const ColourScale& scale);

// The spacing of a row of ticks (1 for fewer than two), which decides the
// digits of their labels.
double tick_spacing(const std::vector<double>& ticks);

// The radius ticks and labels under a panel.
void radius_ticks(cairo_t* cr, const Box& b, const std::vector<double>& r_ticks,
                  const std::function<double(double)>& x_of);

// The height ticks and labels left of a radius-height panel with its
// "height (km)", and the radius ticks and labels under it.
void radius_height_axes(cairo_t* cr, const Box& b, const std::vector<double>& r_ticks,
                        const std::vector<double>& z_ticks, const std::function<double(double)>& x_of,
                        const std::function<double(double)>& y_of);

// The analysis wind speed at the aircraft's altitude, along the radius:
// linear in height between the two levels around it, NaN where either is
// missing or the altitude lies outside the levels.
std::vector<float> speed_at_flight_level(const SectionData& data);

// The section picture, ready to be drawn (`data` and `info` outlive it).
Sheet section_sheet(const SectionData& data, const ProductInfo& info);

}  // namespace radar::quicklook
