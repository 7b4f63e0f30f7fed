/*
 * Draws the azimuthal means of a vortex as three stacked radius-height panels: tangential wind
 * with radial-wind contours and the radius of maximum wind, then vertical wind, then reflectivity.
 * The layout is worked out first, from the data extents and the measured text widths, and fixes
 * the page size. The sheet then carries that layout in a drawing callback, which paints, labels
 * and adds the key whenever it is called. Panel order is shared by layout and drawing, so a colour
 * bar matches its panel only while both list the scales alike.
 */
#include "quicklook/azimean_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "quicklook/section_view.h"
#include "quicklook/title.h"

namespace radar::quicklook {

namespace {

constexpr double kLeft = 92.0, kTop = 114.0, kMargin = 24.0;
constexpr double kPanelW = 740.0, kPanelH = 220.0, kPanelGap = 58.0;

std::string subtitle() { return "Azimuthal means about the storm centre by radius and height"; }

std::string centre_note(const VortexStructure& d) {
    std::string note = "Centre: " + (d.centre.empty() ? std::string("not recorded") : d.centre);
    // A source code of 2 is counted as a height where no centre was found; with none of them the
    // bracketed part is left out.
    const auto lost = std::count(d.centre_source.begin(), d.centre_source.end(), 2);
    if (lost > 0) note += " (none found at " + std::to_string(lost) + " of " + std::to_string(d.levels()) + " heights)";
    return note;
}

const Stroke kOutflow{{0, 0, 0}, 1.2};
const Stroke kInflow{{0, 0, 0}, 1.2, 5.0, 3.0};
// Round ends: the lowest and highest heights marked to their end.
const Stroke kRmw{{255, 255, 255}, 2.5, 0.0, 0.0, true};

}  // namespace

double AzimeanLayout::x_of(double radius) const {
    // Panel 0 serves for all three, which share the same left edge and width. With radii 0 to 200,
    // radius 50 falls at 92 + 0.25 * 740 = 277.
    return panels[0].x + (radius - r_lo) / (r_hi - r_lo) * panels[0].w;
}

double AzimeanLayout::y_of(int panel, double height_km) const {
    const Box& b = panels[panel];
    // Page y grows downward, so height is subtracted from the panel's bottom edge. In the first
    // panel (bottom at 334) with heights 0 to 20 km, 5 km falls at 334 - 55 = 279.
    return b.bottom() - (height_km - z_lo) / (z_hi - z_lo) * b.h;
}

std::vector<double> radial_contour_levels(const VortexStructure& d) {
    // Starting both at 0 keeps zero within the range, and data holding nothing but NaN then yields
    // no levels.
    double lo = 0.0, hi = 0.0;
    for (float v : d.radial) {
        if (v != v) continue;
        lo = std::min(lo, static_cast<double>(v));
        hi = std::max(hi, static_cast<double>(v));
    }
    std::vector<double> levels;
    // Begins at the first multiple of the step not below lo. With a step of 2 and winds from -5 to
    // 3, it starts at ceil(-2.5) * 2 = -4 and gives -4, -2 and 2. The cap of 200 bounds the list
    // for extreme values.
    for (double c = std::ceil(lo / kRadialContourStep) * kRadialContourStep; c <= hi && levels.size() < 200;
         c += kRadialContourStep) {
        // Leaves out the zero contour; the tolerance catches a zero that repeated addition has
        // left slightly off.
        if (std::fabs(c) > 1e-9) levels.push_back(c);
    }
    return levels;
}

AzimeanLayout azimean_layout(const VortexStructure& d, const ProductInfo& info) {
    AzimeanLayout l;
    axis_extent(d.radius, l.r_lo, l.r_hi);
    axis_extent(d.height, l.z_lo, l.z_hi);
    const ColourScale scales[3] = {tangential_wind_scale(), vertical_wind_scale(), reflectivity_scale()};
    double y = kTop;
    double right = 0.0;
    // The panel tops fall at 114, 392 and 670, so the last one ends at 890, the key sits at 938
    // and the page is 1002 high.
    for (int p = 0; p < 3; ++p) {
        l.panels[p] = {kLeft, y, kPanelW, kPanelH};
        l.bars[p].box = {l.panels[p].right() + 30.0, y, 18.0, kPanelH};
        l.bars[p].classes = scales[p].colours.size();
        right = std::max(right, l.bars[p].box.right() + colour_bar_label_width(scales[p]));
        y += kPanelH + kPanelGap;
    }
    l.r_ticks = ticks(l.r_lo, l.r_hi, tick_step(l.r_lo, l.r_hi, 10));
    l.z_ticks = ticks(l.z_lo, l.z_hi, tick_step(l.z_lo, l.z_hi, 5));
    l.key_y = l.panels[2].bottom() + 48.0;
    // The page must also hold the heading lines, which can reach further right than the colour-bar
    // labels when a name is long.
    right = std::max(right, kLeft + text_width(title_line(info), kTitleFont));
    right = std::max(right, kLeft + text_width(subtitle(), kSubtitleFont));
    right = std::max(right, kLeft + text_width(centre_note(d), kNoteFont));
    l.width = static_cast<int>(std::ceil(right + kMargin));
    l.height = static_cast<int>(l.key_y + 64.0);
    return l;
}

Sheet azimean_sheet(const VortexStructure& d, const ProductInfo& info) {
    const AzimeanLayout l = azimean_layout(d, info);
    Sheet sheet{l.width, l.height, nullptr};
    // The layout is copied into the callback, but d and info are held by reference and must
    // outlive the returned sheet.
    sheet.draw = [l, &d, &info](cairo_t* cr) {
        text(cr, kLeft, 28, title_line(info), kTitleFont);
        text(cr, kLeft, 56, subtitle(), kSubtitleFont);
        text(cr, kLeft, 76, centre_note(d), kNoteFont, Align::left, false, kNoteColour);
        struct Panel {
            const Field* field;
            ColourScale scale;
            const char* name;
        };
        const Panel panels[3] = {
            {&d.tangential, tangential_wind_scale(),
             "Tangential wind (m/s, counter-clockwise positive), radial wind in contours"},
            {&d.vertical, vertical_wind_scale(), "Vertical wind (m/s)"},
            {&d.reflectivity, reflectivity_scale(), "Reflectivity (dBZ)"}};
        const std::size_t nr = d.rings();
        const auto x_of = [&](double r) { return l.x_of(r); };
        for (int p = 0; p < 3; ++p) {
            const Box& b = l.panels[p];
            const Field& field = *panels[p].field;
            paint_radius_height(cr, b, l.r_lo, l.r_hi, l.z_lo, l.z_hi, d.radius, d.height, [&](int i, int k) {
                // Fields are stored with radius fastest: with 50 rings, ring 3 at level 2 is
                // element 2 * 50 + 3 = 103.
                return field[static_cast<std::size_t>(k) * nr + static_cast<std::size_t>(i)];
            }, panels[p].scale);
            if (p == 0) {
                // Clips contours and the maximum-wind line to the panel; the matching restore
                // comes before the frame and labels, which lie partly outside it.
                cairo_save(cr);
                cairo_rectangle(cr, b.x, b.y, b.w, b.h);
                cairo_clip(cr);
                for (double level : radial_contour_levels(d)) {
                    set_stroke(cr, level < 0 ? kInflow : kOutflow);
                    contour(
                        cr, static_cast<int>(nr), static_cast<int>(d.levels()),
                        [&](int i, int k) {
                            return static_cast<double>(d.radial[static_cast<std::size_t>(k) * nr + static_cast<std::size_t>(i)]);
                        },
                        [&](int i) { return l.x_of(d.radius[static_cast<std::size_t>(i)]); },
                        [&](int k) { return l.y_of(0, d.height[static_cast<std::size_t>(k)]); }, level);
                }
                // The radius of maximum wind at each height.
                set_stroke(cr, kRmw);
                // A NaN radius is not equal to itself, so that height is given a NaN y instead of
                // a position on the page.
                broken_line(
                    cr, d.levels(), [&](std::size_t k) { return l.x_of(static_cast<double>(d.rmw[k])); },
                    [&](std::size_t k) { return d.rmw[k] == d.rmw[k] ? l.y_of(0, d.height[k]) : std::nan(""); });
                cairo_restore(cr);
            }
            frame(cr, b);
            text(cr, b.x, b.y - 12, panels[p].name, kPanelTitleFont);
            radius_height_axes(cr, b, l.r_ticks, l.z_ticks, x_of, [&](double z) { return l.y_of(p, z); });
            draw_colour_bar(cr, l.bars[p], panels[p].scale, {});
        }
        const Box& last = l.panels[2];
        text(cr, last.x + 0.5 * last.w, last.bottom() + 32, "radius (km)", kAxisTitleFont, Align::centre);
        // White on the page: the radius of maximum wind's sample drawn over
        // a dark band, as it shows on the shading.
        const auto rmw_sample = [](cairo_t* c, double x0, double x1, double y) {
            set_stroke(c, Stroke{{89, 89, 89}, 6.0});
            line(c, x0, y, x1, y);
            stroke_sample(kRmw)(c, x0, x1, y);
        };
        char step[64];
        std::snprintf(step, sizeof step, "every %g m/s", kRadialContourStep);
        draw_key_row(cr, kLeft, l.key_y,
                     {{stroke_sample(kOutflow), std::string("radial wind outward, ") + step},
                      {stroke_sample(kInflow), std::string("inward, ") + step},
                      {rmw_sample, "radius of maximum wind"}});
        // Turns dashing off again after the key, whose inflow sample uses a dashed stroke.
        cairo_set_dash(cr, nullptr, 0, 0);
        const std::string about = d.product.empty() ? info.file : info.file + " (of " + d.product + ")";
        // The name is fitted to the page width less the left edge and right margin, because the
        // layout did not measure this line.
        text(cr, kLeft, l.height - 14, fitted_name(about, l.width - kLeft - kMargin, kNoteFont), kNoteFont, Align::left,
             false, kNoteColour);
    };
    return sheet;
}

}  // namespace radar::quicklook
