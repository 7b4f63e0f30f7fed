/*
 * Lays out and draws the plan picture of a product: a colour raster on a latitude-longitude map,
 * with optional range rings and wind symbols, a colour bar, a key and footnotes. The layout is
 * computed first, from the grid's bounds and the measured widths of the texts, and the drawing
 * then takes its positions from it. Page and map are linked by x_of and y_of one way and by at the
 * other, so the three must stay exact inverses. Painting runs from back to front: raster, rings,
 * wind, frame, ticks, then the matter outside the map.
 */
#include "quicklook/plan_view.h"

#include <algorithm>
#include <cmath>

#include "quicklook/title.h"

namespace radar::quicklook {

namespace {

// The longer side of the map comes out at this many pixels; the other follows from the grid's
// shape.
constexpr double kMapMax = 720.0;
constexpr double kMapLeft = 92.0, kMapTop = 84.0, kMargin = 24.0;
constexpr Font kTickFont{12, false};
constexpr double kSymbolSpacing = 40.0;  // pixels between barbs or arrows
constexpr double kKeyRow = 24.0;         // between the rows of the wind key
constexpr double kBarbSpeeds[] = {5.0, 10.0, 50.0};

double cos_deg(double d) { return std::cos(d * kPi / 180.0); }

// The height of the key of barbs or arrows below the "no data" swatch.
double wind_key_height(const PlanData& data) {
    // A heading row and one row per speed, 24 * (1 + 3) = 96 pixels. The layout does not know the
    // plot options, so arrows get the same room.
    if (data.u_kt.empty()) return 0.0;
    return kKeyRow * (1.0 + static_cast<double>(std::size(kBarbSpeeds)));
}

// The farthest map corner from the centre sets how many rings are tried. Rings and labels may run
// past the map's edges, so the caller must clip first. If every corner is nearer than 50 km, only
// the cross is drawn.
void draw_rings(cairo_t* cr, const PlanLayout& l, LatLon c) {
    double far_km = 0.0;
    for (double lat : {l.lat_s, l.lat_n}) {
        for (double lon : {l.lon_w, l.lon_e}) {
            double e = 0, n = 0;
            km_from(c, {lat, lon}, e, n);
            far_km = std::max(far_km, std::hypot(e, n));
        }
    }
    // No place is farther than half the Earth's circumference away: a centre
    // or a map of wild longitudes gets no more rings than that.
    far_km = std::min(far_km, 20040.0);
    cairo_set_line_width(cr, 1.3);
    for (double r = kRingSpacingKm; r <= far_km; r += kRingSpacingKm) {
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        // Steps of 2 degrees, each vertex going through latitude and longitude so that the ring
        // follows the map's own scaling.
        for (int n = 0; n <= 180; ++n) {
            const double t = 2.0 * kPi * n / 180.0;
            const LatLon p = offset_km(c, r * std::cos(t), r * std::sin(t));
            if (n == 0) cairo_move_to(cr, l.x_of(p.lon), l.y_of(p.lat));
            else cairo_line_to(cr, l.x_of(p.lon), l.y_of(p.lat));
        }
        cairo_close_path(cr);
        cairo_stroke(cr);
    }
    // A second pass, so that no ring is stroked across a label already written.
    for (double r = kRingSpacingKm; r <= far_km; r += kRingSpacingKm) {
        const LatLon p = offset_km(c, r * std::cos(kPi / 4), r * std::sin(kPi / 4));
        text(cr, l.x_of(p.lon) + 3, l.y_of(p.lat) - 7, edge_label(r) + " km", Font{10, false}, Align::left, true);
    }
    const double cx = l.x_of(c.lon), cy = l.y_of(c.lat);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1.6);
    line(cr, cx - 7, cy, cx + 7, cy);
    line(cr, cx, cy - 7, cx, cy + 7);
}

// Barbs or arrows on a regular lattice of the page, where the wind is
// present: 40 pixels apart, or a grid cell where the cells are larger.
void draw_wind(cairo_t* cr, const PlanLayout& l, const PlanData& data, bool vectors, bool southern) {
    const GeoGrid& g = data.grid;
    // With 10 columns on a 720-pixel map a cell is 72 pixels wide and sets the spacing; with 200
    // columns it is 3.6 and the 40 pixels hold. This keeps one cell's wind from being drawn
    // several times over.
    const double spacing = std::max({kSymbolSpacing, l.map.w / g.ni, l.map.h / g.nj});
    for (double py = l.map.y + 0.5 * spacing; py < l.map.bottom(); py += spacing) {
        for (double px = l.map.x + 0.5 * spacing; px < l.map.right(); px += spacing) {
            int i = 0, j = 0;
            // The map is slightly larger than the grid, so lattice points near the edge can miss
            // it.
            if (!g.cell_of(l.at(px, py), i, j)) continue;
            const std::size_t n = g.index(i, j);
            const float u = data.u_kt[n], v = data.v_kt[n];
            // NaN marks missing wind and is unequal to itself, so one missing component is enough
            // to skip the symbol.
            if (!(u == u && v == v)) continue;
            if (vectors) draw_arrow(cr, px, py, static_cast<double>(u), static_cast<double>(v));
            else draw_barb(cr, px, py, static_cast<double>(u), static_cast<double>(v), southern);
        }
    }
}

// The key of the wind symbols: westerly winds of 5, 10 and 50 kt as barbs,
// or an arrow of 50 kt.
void draw_wind_key(cairo_t* cr, const PlanLayout& l, bool vectors, bool southern) {
    const double x = l.bar.box.x, y = l.wind_key_y;
    if (vectors) {
        // The sample's width is 50 kt in pixels; dividing the span by the same factor gives knots
        // again, so the key's arrow has the scale of those on the map.
        draw_key_row(cr, x, y, {{[](cairo_t* c, double x0, double x1, double yy) {
                                     draw_arrow(c, 0.5 * (x0 + x1), yy, (x1 - x0) / kArrowPxPerKnot, 0.0);
                                 },
                                 "50 kt"}},
                     50.0 * kArrowPxPerKnot);
        return;
    }
    text(cr, x, y, "barbs (kt)", kKeyFont);
    // A westerly barb's staff reaches 26 pixels west of its station.
    const double station = x + 30.0;
    double yy = y + kKeyRow;
    for (double speed : kBarbSpeeds) {
        draw_barb(cr, station, yy, speed, 0.0, southern);
        text(cr, station + 6.0, yy, edge_label(speed), kKeyFont);
        yy += kKeyRow;
    }
}

}  // namespace

// Latitude depends on py alone and longitude on px alone; the raster painting relies on this when
// it passes 0 for the other coordinate.
LatLon PlanLayout::at(double px, double py) const {
    return {lat_n - (py - map.y) / map.h * (lat_n - lat_s), lon_w + (px - map.x) / map.w * (lon_e - lon_w)};
}

// plan_layout measures this same string to set the page width, so both must keep using this
// function.
std::string plan_subtitle(const PlanData& data, const ProductInfo& info) {
    std::string s = data.what + ", " + data.where;
    if (!data.u_kt.empty()) s += ", with " + data.barbs + " (kt)";
    return s + "  \u2014  " + what_it_is(info);
}

// Both spans and the cosine are divisors here, so the grid's bounds must enclose an area away from
// the poles.
PlanLayout plan_layout(const PlanData& data, const ProductInfo& info) {
    PlanLayout l;
    double lat_s = 0, lat_n = 0, lon_w = 0, lon_e = 0;
    data.grid.bounds(lat_s, lat_n, lon_w, lon_e);
    const double lat_mid = 0.5 * (lat_s + lat_n), lon_mid = 0.5 * (lon_w + lon_e);
    const double c = cos_deg(lat_mid);
    // A little room about the grid; pixels per degree of latitude.
    const double span_lat = (lat_n - lat_s) * 1.04, span_lon = (lon_e - lon_w) * 1.04;
    // The tighter direction wins. For 4 by 4 degrees centred on latitude 60, the spans are 4.16
    // and the cosine 0.5, so latitude limits the scale to about 173 and the map is 360 wide and
    // 720 high.
    const double scale = std::min(kMapMax / span_lat, kMapMax / (span_lon * c));
    l.map = {kMapLeft, kMapTop, std::round(span_lon * c * scale), std::round(span_lat * scale)};
    // The edges are worked back from the rounded size, so the scale stays the same in both
    // directions and the map fills whole pixels.
    l.lat_s = lat_mid - 0.5 * l.map.h / scale;
    l.lat_n = lat_mid + 0.5 * l.map.h / scale;
    l.lon_w = lon_mid - 0.5 * l.map.w / (scale * c);
    l.lon_e = lon_mid + 0.5 * l.map.w / (scale * c);
    l.lat_step = tick_step(l.lat_s, l.lat_n, 7);
    // About one longitude label per 110 pixels, since they stand side by side: 6 for a 720-pixel
    // map, never below 2.
    l.lon_step = tick_step(l.lon_w, l.lon_e, std::max(2, static_cast<int>(l.map.w / 110.0)));
    l.lat_ticks = ticks(l.lat_s, l.lat_n, l.lat_step);
    l.lon_ticks = ticks(l.lon_w, l.lon_e, l.lon_step);

    const double bar_h = std::clamp(l.map.h - 90.0, 160.0, 480.0);
    l.bar.classes = data.scale.colours.size();
    l.bar.box = {l.map.right() + 48.0, l.map.y + 26.0, 22.0, std::round(bar_h)};
    l.missing_swatch = {l.bar.box.x, l.bar.box.bottom() + 22.0, 22.0, 16.0};
    l.wind_key_y = l.missing_swatch.bottom() + 26.0;
    // As wide as the bar's words and the titles reach.
    double right = l.bar.box.right() + colour_bar_label_width(data.scale);
    right = std::max(right, l.bar.centre_x() + 0.5 * text_width(data.scale.title, kBarTitleFont));
    right = std::max(right, l.map.x + text_width(title_line(info), kTitleFont));
    right = std::max(right, l.map.x + text_width(plan_subtitle(data, info), kSubtitleFont));
    l.width = static_cast<int>(std::ceil(right + kMargin));
    // On a low map the column at the right reaches farther down. A map 200 high ends at 284, but
    // its wind key starts at 334 and ends at 430, giving a page of 514. The last 84 pixels hold
    // the longitude labels and two footnotes.
    l.height = static_cast<int>(std::max(l.map.bottom(), l.wind_key_y + wind_key_height(data)) + 84.0);
    return l;
}

Sheet plan_sheet(const PlanData& data, const ProductInfo& info, const PlanOptions& options) {
    const PlanLayout l = plan_layout(data, info);
    Sheet sheet{l.width, l.height, nullptr};
    // The layout and options are copied, but data and info are held by reference: both must
    // outlive the returned sheet, as drawing happens only when draw is called.
    sheet.draw = [l, &data, &info, options](cairo_t* cr) {
        text(cr, l.map.x, 28, title_line(info), kTitleFont);
        text(cr, l.map.x, 56, plan_subtitle(data, info), kSubtitleFont);

        // The field: pixel rows are lines of latitude, so each finds its
        // grid row once and then walks along it.
        const GeoGrid& g = data.grid;
        paint_raster(cr, l.map, [&](int py, auto&& put, int w) {
            const double lat = l.at(0, l.map.y + py + 0.5).lat;
            const int j = g.row_of(lat);
            for (int px = 0; px < w; ++px) {
                // A negative row or column means outside the grid and takes the page colour,
                // unlike a NaN inside it, which takes the missing colour.
                const int i = j < 0 ? -1 : g.column_of(j, l.at(l.map.x + px + 0.5, 0).lon);
                if (i < 0) {
                    put(px, kPageColour);
                    continue;
                }
                const float v = data.shade[g.index(i, j)];
                put(px, v == v ? data.scale.colour(static_cast<double>(v)) : kMissingColour);
            }
        });

        // Rings and symbols near the edge would otherwise spill over the margins. The clip must be
        // lifted before the ticks, which lie outside the map.
        cairo_save(cr);
        cairo_rectangle(cr, l.map.x, l.map.y, l.map.w, l.map.h);
        cairo_clip(cr);
        // A given centre decides the hemisphere, otherwise the sign of the map's middle latitude:
        // edges at -12 and 4 sum to -8, so southern. The map and the key share the result so that
        // their barbs agree.
        const bool southern = options.centre ? options.centre->lat < 0 : (l.lat_s + l.lat_n) < 0;
        if (options.centre) draw_rings(cr, l, *options.centre);
        if (!data.u_kt.empty()) draw_wind(cr, l, data, options.vectors, southern);
        cairo_restore(cr);
        frame(cr, l.map);

        // Ticks and their labels: latitudes on the left, longitudes beneath,
        // on whole pixels so that they print crisp.
        cairo_set_line_width(cr, 1.0);
        // A one-pixel line centred on a half coordinate fills a single pixel row; on a whole one
        // it would be smeared over two. For example, 120.7 becomes 120.5.
        auto crisp = [](double v) { return std::floor(v) + 0.5; };
        for (double lat : l.lat_ticks) {
            const double y = crisp(l.y_of(lat));
            cairo_set_source_rgb(cr, 0, 0, 0);
            line(cr, l.map.x - 6, y, l.map.x, y);
            line(cr, l.map.right(), y, l.map.right() + 6, y);
            text(cr, l.map.x - 9, y, latitude_label(lat, l.lat_step), kTickFont, Align::right);
        }
        for (double lon : l.lon_ticks) {
            const double x = crisp(l.x_of(lon));
            cairo_set_source_rgb(cr, 0, 0, 0);
            line(cr, x, l.map.bottom(), x, l.map.bottom() + 6);
            line(cr, x, l.map.y - 6, x, l.map.y);
            text(cr, x, l.map.bottom() + 18, longitude_label(lon, l.lon_step), kTickFont, Align::centre);
        }

        draw_colour_bar(cr, l.bar, data.scale, l.missing_swatch);
        if (!data.u_kt.empty()) draw_wind_key(cr, l, options.vectors, southern);

        // Without a centre the note stands alone; with one it follows the position in brackets.
        // The 50 km in the text must be kept equal to kRingSpacingKm.
        std::string rings = options.centre_note;
        if (options.centre) {
            rings = "Range rings every 50 km about " + latitude_label(options.centre->lat, 0.01) + " " +
                    longitude_label(options.centre->lon, 0.01);
            if (!options.centre_note.empty()) rings += " (" + options.centre_note + ")";
        }
        // The file name did not count towards the page width, so it is fitted to the room between
        // the map's left edge and the right margin.
        text(cr, l.map.x, l.height - 36, fitted_name(info.file, l.width - l.map.x - kMargin, kNoteFont), kNoteFont,
             Align::left, false, kNoteColour);
        text(cr, l.map.x, l.height - 19, rings, kNoteFont, Align::left, false, kNoteColour);
    };
    return sheet;
}

}  // namespace radar::quicklook
