/*
 * Lays out and paints three radius-height sections with a flight-level speed trace under them.
 * section_layout first turns the axes and speeds into boxes, tick lists and a sheet size;
 * section_sheet keeps that layout in a draw callback that does the painting later. The panels
 * share one left edge and width, so a single radius-to-x mapping serves the sections and the
 * trace. Missing values travel as NaN: grey in the rasters, no position in the traces.
 */
#include "quicklook/section_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "quicklook/title.h"

namespace radar::quicklook {

namespace {

// The left margin holds the tick labels, which end 8 left of a panel, and the rotated axis title
// 52 left of it.
constexpr double kMapLeft = 92.0, kMapTop = 84.0, kMargin = 24.0;
// The gap has to fit the radius labels 14 below one panel and the name 12 above the next.
constexpr double kPanelW = 740.0, kPanelH = 200.0, kPanelGap = 58.0, kFlightH = 150.0;
constexpr Font kTickFont{11, false};
const Rgb kAnalysisColour{31, 96, 196};

struct Panel {
    // Borrowed from the SectionData being drawn, so a Panel must not outlive it.
    const Field* field;
    ColourScale scale;
    const char* name;
};

std::string subtitle(const SectionData& d, const ProductInfo& info) {
    char heading[64];
    std::snprintf(heading, sizeof heading, "%.0f\u00b0", d.heading);
    return std::string("Radius-height section along the leg, heading ") + heading + "  \u2014  " + what_it_is(info);
}

// The aircraft's altitude (dashed) and the two flight-level speeds: their
// line styles, for the traces and for the key.
const Stroke kAltitude{{0, 0, 0}, 1.8, 6.0, 3.0};
const Stroke kAircraft{{0, 0, 0}, 2.0};
const Stroke kAnalysis{kAnalysisColour, 2.0, 5.0, 3.0};

}  // namespace

// Reads just the first gap, so the ticks must be evenly spaced for the label digits to suit the
// whole row.
double tick_spacing(const std::vector<double>& ticks) { return ticks.size() > 1 ? ticks[1] - ticks[0] : 1.0; }

// Each end is widened by half of its own neighbouring spacing, so uneven axes work: 0, 1, 3 gives
// -0.5 to 4, and 3, 2, 1 gives 0.5 to 3.5.
void axis_extent(const std::vector<double>& c, double& lo, double& hi) {
    const std::size_t n = c.size();
    const double a = c.front(), b = c.back();
    lo = std::min(a, b) - 0.5 * std::fabs(a < b ? c[1] - a : b - c[n - 2]);
    hi = std::max(a, b) + 0.5 * std::fabs(a < b ? b - c[n - 2] : c[1] - a);
}

void paint_radius_height(cairo_t* cr, const Box& b, double r_lo, double r_hi, double z_lo, double z_hi,
                         const std::vector<double>& radius, const std::vector<double>& height,
                         const std::function<float(int i, int k)>& value, const ColourScale& scale) {
    const int ni = static_cast<int>(radius.size()), nk = static_cast<int>(height.size());
    // The radius cell depends on the pixel column alone, so it is looked up once here and reused
    // for each row. The table must cover the w pixels that paint_raster passes.
    std::vector<int> column(static_cast<std::size_t>(std::lround(b.w)));
    for (std::size_t px = 0; px < column.size(); ++px) {
        // The half pixel samples at the pixel's centre rather than at its left edge.
        const double r = r_lo + (static_cast<double>(px) + 0.5) / b.w * (r_hi - r_lo);
        column[px] = axis_cell(radius.data(), ni, r);
    }
    paint_raster(cr, b, [&](int py, auto&& put, int w) {
        // Row 0 is the top of the box, so height falls as py grows: with 200 rows over 0 to 20 km,
        // row 0 samples 19.95 km.
        const double z = z_hi - (py + 0.5) / b.h * (z_hi - z_lo);
        const int k = axis_cell(height.data(), nk, z);
        for (int px = 0; px < w; ++px) {
            const int i = column[static_cast<std::size_t>(px)];
            // A negative cell index means the pixel lies off an axis; value() must not be called
            // with it.
            if (i < 0 || k < 0) {
                put(px, kPageColour);
                continue;
            }
            const float v = value(i, k);
            // NaN is the one value unequal to itself, so this test separates missing cells before
            // the scale sees them.
            put(px, v == v ? scale.colour(static_cast<double>(v)) : kMissingColour);
        }
    });
}

void radius_ticks(cairo_t* cr, const Box& b, const std::vector<double>& r_ticks,
                  const std::function<double(double)>& x_of) {
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgb(cr, 0, 0, 0);
    const double step = tick_spacing(r_ticks);
    for (double r : r_ticks) {
        const double x = x_of(r);
        line(cr, x, b.bottom(), x, b.bottom() + 5);
        text(cr, x, b.bottom() + 14, step_number(r, step), kTickFont, Align::centre);
    }
}

void radius_height_axes(cairo_t* cr, const Box& b, const std::vector<double>& r_ticks,
                        const std::vector<double>& z_ticks, const std::function<double(double)>& x_of,
                        const std::function<double(double)>& y_of) {
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgb(cr, 0, 0, 0);
    const double step = tick_spacing(z_ticks);
    for (double z : z_ticks) {
        const double y = y_of(z);
        line(cr, b.x - 5, y, b.x, y);
        text(cr, b.x - 8, y, step_number(z, step), kTickFont, Align::right);
    }
    radius_ticks(cr, b, r_ticks, x_of);
    // The save and restore keep the shift and the quarter turn, which makes the title read
    // upwards, from affecting whatever is drawn next.
    cairo_save(cr);
    cairo_translate(cr, b.x - 52, b.y + 0.5 * b.h);
    cairo_rotate(cr, -kPi / 2);
    text(cr, 0, 0, "height (km)", kTickFont, Align::centre);
    cairo_restore(cr);
}

// Measured on the first panel, yet valid for the flight panel too because section_layout gives
// them all the same x and width. Radii outside the extent are not clamped.
double SectionLayout::x_of(double radius) const {
    return panels[0].x + (radius - r_lo) / (r_hi - r_lo) * panels[0].w;
}

// Cairo's y grows downwards, hence the subtraction from the bottom: on a 0 to 20 km panel 200
// high, 5 km lies 50 above it.
double SectionLayout::y_of(int panel, double height_km) const {
    const Box& b = panels[panel];
    return b.bottom() - (height_km - z_lo) / (z_hi - z_lo) * b.h;
}

double SectionLayout::flight_y_of(double speed) const { return flight.bottom() - speed / speed_hi * flight.h; }

std::vector<float> speed_at_flight_level(const SectionData& d) {
    std::vector<float> out(d.ni(), std::numeric_limits<float>::quiet_NaN());
    const std::size_t nk = d.nk();
    // Heights may run either way; the flag lets z0 and s0 below belong to the lower level of a
    // pair in both cases.
    const bool up = d.height.back() > d.height.front();
    for (std::size_t i = 0; i < d.ni(); ++i) {
        const double a = static_cast<double>(d.altitude_km[i]);
        if (!(a == a)) continue;
        for (std::size_t k = 0; k + 1 < nk; ++k) {
            const double z0 = d.height[up ? k : k + 1], z1 = d.height[up ? k + 1 : k];
            if (!(a >= z0 && a <= z1)) continue;
            // Height varies fastest in the field, so a radius owns nk consecutive values.
            const double s0 = static_cast<double>(d.speed[i * nk + (up ? k : k + 1)]);
            const double s1 = static_cast<double>(d.speed[i * nk + (up ? k + 1 : k)]);
            // Levels at 2.0 and 2.5 km with 40 and 50 m/s give 44 m/s at 2.2 km.
            if (s0 == s0 && s1 == s1) out[i] = static_cast<float>(s0 + (s1 - s0) * (a - z0) / (z1 - z0));
            // The first pair enclosing the altitude settles the result, even when a missing speed
            // leaves it NaN.
            break;
        }
    }
    return out;
}

SectionLayout section_layout(const SectionData& d, const ProductInfo& info) {
    SectionLayout l;
    axis_extent(d.radius, l.r_lo, l.r_hi);
    axis_extent(d.height, l.z_lo, l.z_hi);
    // The order must match the panels in section_sheet, since each bar's class count and label
    // width are taken from here.
    const ColourScale scales[3] = {tangential_wind_scale(), radial_wind_scale(), reflectivity_scale()};
    double y = kMapTop + 20.0;
    double right = 0.0;
    for (int p = 0; p < 3; ++p) {
        // With these constants the sections start at y 104, 362 and 620, and the flight panel at
        // 878.
        l.panels[p] = {kMapLeft, y, kPanelW, kPanelH};
        l.bars[p].box = {l.panels[p].right() + 30.0, y, 18.0, kPanelH};
        l.bars[p].classes = scales[p].colours.size();
        right = std::max(right, l.bars[p].box.right() + colour_bar_label_width(scales[p]));
        y += kPanelH + kPanelGap;
    }
    l.flight = {kMapLeft, y, kPanelW, kFlightH};
    // The floor of 10 m/s keeps the speed axis usable when the speeds are all missing or very
    // small.
    double top = 10.0;
    for (float s : d.ws_air) if (s == s) top = std::max(top, static_cast<double>(s));
    for (float s : speed_at_flight_level(d)) if (s == s) top = std::max(top, static_cast<double>(s));
    const double step = tick_step(0.0, top * 1.1, 5);
    // Rounds the top, with its 10 % headroom, up to a whole tick: a peak of 50 becomes 55, and a
    // step of 10 would make it 60.
    l.speed_hi = std::ceil(top * 1.1 / step) * step;
    l.speed_ticks = ticks(0.0, l.speed_hi, step);
    l.r_ticks = ticks(l.r_lo, l.r_hi, tick_step(l.r_lo, l.r_hi, 10));
    l.z_ticks = ticks(l.z_lo, l.z_hi, tick_step(l.z_lo, l.z_hi, 5));
    l.key_y = l.flight.bottom() + 56.0;
    // As wide as the bars' words and the titles reach.
    right = std::max(right, l.panels[0].x + text_width(title_line(info), kTitleFont));
    right = std::max(right, l.panels[0].x + text_width(subtitle(d, info), kSubtitleFont));
    l.width = static_cast<int>(std::ceil(right + kMargin));
    l.height = static_cast<int>(l.flight.bottom() + 96.0);
    return l;
}

Sheet section_sheet(const SectionData& d, const ProductInfo& info) {
    const SectionLayout l = section_layout(d, info);
    Sheet sheet{l.width, l.height, nullptr};
    // The layout is captured by value because it is a local that ends before the callback runs;
    // the data and info are held by reference.
    sheet.draw = [l, &d, &info](cairo_t* cr) {
        text(cr, l.panels[0].x, 28, title_line(info), kTitleFont);
        text(cr, l.panels[0].x, 56, subtitle(d, info), kSubtitleFont);
        const Panel panels[3] = {{&d.tangential, tangential_wind_scale(), "Tangential wind (m/s)"},
                                 {&d.radial, radial_wind_scale(), "Radial wind (m/s, outward positive)"},
                                 {&d.reflectivity, reflectivity_scale(), "Reflectivity (dBZ)"}};
        const auto x_of = [&](double r) { return l.x_of(r); };
        // A line along the radius through values on a panel's scale.
        const auto along_radius = [&](const Box& b, const std::vector<float>& values, auto&& y_of) {
            // The clip keeps a trace whose values exceed the axis, such as an altitude above the
            // top level, from running over neighbouring panels.
            cairo_save(cr);
            cairo_rectangle(cr, b.x, b.y, b.w, b.h);
            cairo_clip(cr);
            broken_line(
                cr, values.size(), [&](std::size_t i) { return l.x_of(d.radius[i]); },
                [&](std::size_t i) { return values[i] == values[i] ? y_of(static_cast<double>(values[i])) : std::nan(""); });
            cairo_restore(cr);
        };
        for (int p = 0; p < 3; ++p) {
            const Box& b = l.panels[p];
            const Field& field = *panels[p].field;
            paint_radius_height(cr, b, l.r_lo, l.r_hi, l.z_lo, l.z_hi, d.radius, d.height, [&](int i, int k) {
                return field[static_cast<std::size_t>(i) * d.nk() + static_cast<std::size_t>(k)];
            }, panels[p].scale);
            // Set before along_radius saves the state, and drawn after the raster so that the line
            // stays visible.
            set_stroke(cr, kAltitude);
            along_radius(b, d.altitude_km, [&](double a) { return l.y_of(p, a); });
            // The restore in along_radius returns to a state that still has the dashes, which
            // would otherwise carry over to the frame and ticks.
            cairo_set_dash(cr, nullptr, 0, 0);
            frame(cr, b);
            text(cr, b.x, b.y - 12, panels[p].name, kPanelTitleFont);
            radius_height_axes(cr, b, l.r_ticks, l.z_ticks, x_of, [&](double z) { return l.y_of(p, z); });
            draw_colour_bar(cr, l.bars[p], panels[p].scale, {});
        }

        // The flight-level trace beneath: the aircraft's wind speed and the
        // analysis's at the aircraft's altitude.
        const Box& f = l.flight;
        frame(cr, f);
        text(cr, f.x, f.y - 12, "Flight level: wind speed (m/s)", kPanelTitleFont);
        cairo_set_line_width(cr, 1.0);
        const double s_step = tick_spacing(l.speed_ticks);
        for (double s : l.speed_ticks) {
            const double y = l.flight_y_of(s);
            // Grey grid lines come before the traces so that they lie underneath; black returns
            // for the tick and label.
            cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
            line(cr, f.x, y, f.right(), y);
            cairo_set_source_rgb(cr, 0, 0, 0);
            line(cr, f.x - 5, y, f.x, y);
            text(cr, f.x - 8, y, step_number(s, s_step), kTickFont, Align::right);
        }
        radius_ticks(cr, f, l.r_ticks, x_of);
        text(cr, f.x + 0.5 * f.w, f.bottom() + 34, "radius (km)", kAxisTitleFont, Align::centre);
        const auto speed_y = [&](double s) { return l.flight_y_of(s); };
        set_stroke(cr, kAircraft);
        along_radius(f, d.ws_air, speed_y);
        set_stroke(cr, kAnalysis);
        // Drawn last, so where both speeds agree the solid aircraft line shows through the gaps of
        // this dashed one.
        along_radius(f, speed_at_flight_level(d), speed_y);
        draw_key_row(cr, f.x, l.key_y,
                     {{stroke_sample(kAircraft), "aircraft (ws air)"},
                      {stroke_sample(kAnalysis), "analysis at the aircraft's altitude"},
                      {stroke_sample(kAltitude), "aircraft altitude (sections)"}});
        text(cr, f.x, l.height - 14, fitted_name(info.file, l.width - f.x - kMargin, kNoteFont), kNoteFont,
             Align::left, false, kNoteColour);
    };
    return sheet;
}

}  // namespace radar::quicklook
