/*
 * Draws a plan map of a gridded field and a radius-height section along a flight leg, and writes
 * either as PNG, SVG or PDF. plan_layout and section_layout work out sizes, axis ranges and ticks
 * from the data; write_plan and write_section then open a Page of that size, paint the field as a
 * raster, lay lines and symbols over it and commit. Raster, overlays and ticks take their
 * positions from the same layout, which keeps them aligned. Missing values are recognised as NaN.
 */
#include "quicklook/picture.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>

#include "files/atomic_file.h"
#include "files/errors.h"
#include "quicklook/title.h"

namespace radar::quicklook {

namespace {

constexpr double kPi = 3.14159265358979323846;
const char* const kFont = "DejaVu Sans";

// --- the page --------------------------------------------------------------

struct SurfaceCloser {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextCloser {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// A page drawn into a temporary beside the output and renamed onto it when
// complete.
class Page {
public:
    Page(const std::filesystem::path& path, const std::string& name, int width, int height)
        : name_(name), output_(path, name) {
        const auto format = format_of(path);
        if (!format) throw ProductError(name, "unknown picture format (the name must end in .png, .svg or .pdf)");
        format_ = *format;
        const std::string temp = output_.temp_path().string();
        // The image surface lives in memory and meets the disk in commit, while the SVG and PDF
        // surfaces are bound to the temporary path from the start.
        switch (format_) {
            case Format::png: surface_.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)); break;
            case Format::svg: surface_.reset(cairo_svg_surface_create(temp.c_str(), width, height)); break;
            case Format::pdf: surface_.reset(cairo_pdf_surface_create(temp.c_str(), width, height)); break;
        }
        check(cairo_surface_status(surface_.get()), "cannot start the picture");
        cr_.reset(cairo_create(surface_.get()));
        // A new image surface of this format is black, so the page is painted white before
        // anything else.
        cairo_set_source_rgb(cr_.get(), 1, 1, 1);
        cairo_paint(cr_.get());
    }

    cairo_t* cr() const { return cr_.get(); }

    // The order matters: the drawing's status is read while the context exists, the context is
    // released, the surface is written out and closed, and then the temporary takes the output's
    // name. A throw at one of the checks skips the rename.
    void commit() {
        check(cairo_status(cr_.get()), "drawing failed");
        cr_.reset();
        if (format_ == Format::png) {
            check(cairo_surface_write_to_png(surface_.get(), output_.temp_path().c_str()), "cannot write");
        } else {
            // Finishing writes what a vector surface still holds, so its status is read afterwards
            // to catch a failed write.
            cairo_surface_finish(surface_.get());
            check(cairo_surface_status(surface_.get()), "cannot write");
        }
        surface_.reset();
        output_.commit();
    }

private:
    void check(cairo_status_t status, const char* what) const {
        if (status != CAIRO_STATUS_SUCCESS) throw ProductError(name_, std::string(what) + ": " + cairo_status_to_string(status));
    }
    std::string name_;
    AtomicFile output_;  // declared before the surface: removed after it is closed
    Format format_ = Format::png;
    std::unique_ptr<cairo_surface_t, SurfaceCloser> surface_;
    // Declared last and so destroyed first: the context goes before the surface it draws on.
    std::unique_ptr<cairo_t, ContextCloser> cr_;
};

// --- drawing helpers ---------------------------------------------------------

void set_colour(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.red(), c.green(), c.blue()); }

enum class Align { left, centre, right };

// Text whose reference point (x, y) is at its left, centre or right end and
// half way up its capitals; `halo` draws a white outline first.
void text(cairo_t* cr, double x, double y, const std::string& s, double size, Align align = Align::left,
          bool bold = false, bool halo = false, Rgb colour = {0, 0, 0}) {
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    double left = x;
    // Alignment goes by the advance width, which includes the blank space around the glyphs, not
    // by the inked extent.
    if (align == Align::centre) left = x - 0.5 * e.x_advance;
    if (align == Align::right) left = x - e.x_advance;
    // Cairo places text by its baseline and y grows downwards, so the baseline goes below the
    // reference point: 4.32 units for size 12.
    const double base = y + 0.36 * size;
    cairo_move_to(cr, left, base);
    if (halo) {
        cairo_text_path(cr, s.c_str());
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 3.0);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
        // The stroke has used up the path and with it the current point, so it is set again for
        // the text itself.
        cairo_move_to(cr, left, base);
    }
    set_colour(cr, colour);
    cairo_show_text(cr, s.c_str());
    // Showing text leaves a current point at its end; clearing it keeps a following arc from being
    // joined to the text.
    cairo_new_path(cr);
}

// Uses the colour, width and dash already set on the context; the path is empty again afterwards.
void line(cairo_t* cr, double x1, double y1, double x2, double y2) {
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_stroke(cr);
}

void frame(cairo_t* cr, const Box& b) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1.0);
    // Drawn half a unit outside the box, so that a line one unit wide covers whole pixels and
    // hides none of the contents: with x = 92 the left side fills 91 to 92.
    cairo_rectangle(cr, b.x - 0.5, b.y - 0.5, b.w + 1.0, b.h + 1.0);
    cairo_stroke(cr);
}

// A raster of w x h pixels filled by colour_at(px, py) (pixel centres),
// painted at (x, y) without smoothing.
template <typename ColourAt>
void paint_raster(cairo_t* cr, const Box& b, ColourAt colour_at) {
    const int w = static_cast<int>(std::lround(b.w)), h = static_cast<int>(std::lround(b.h));
    if (w <= 0 || h <= 0) return;
    std::unique_ptr<cairo_surface_t, SurfaceCloser> image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
    cairo_surface_flush(image.get());
    unsigned char* data = cairo_image_surface_get_data(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    for (int py = 0; py < h; ++py) {
        // Rows are stride bytes apart, which may exceed four times the width, so the address is
        // worked out in bytes before the cast.
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(py) * stride);
        // colour_at is called once a row with the row number, a function that stores one pixel,
        // and the width, so that work depending on the row alone is done once.
        colour_at(py, [&](int px, Rgb c) {
            // This format holds a pixel as a 32-bit word with red in bits 16 to 23, green in bits
            // 8 to 15 and blue lowest.
            row[px] = (static_cast<std::uint32_t>(c.r) << 16) | (static_cast<std::uint32_t>(c.g) << 8) | c.b;
        }, w);
    }
    // The pixels were written directly, without cairo's calls; the flush before and this mark
    // after keep its view of the image in step.
    cairo_surface_mark_dirty(image.get());
    cairo_save(cr);
    cairo_set_source_surface(cr, image.get(), b.x, b.y);
    // Nearest sampling keeps the cells' edges hard when a vector page is enlarged, where the
    // default would blend neighbours.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, b.x, b.y, w, h);
    cairo_fill(cr);
    cairo_restore(cr);
}

std::string edge_label(double v) {
    char buf[32];
    // Whole values drop the decimal, with a tolerance for computed ones: 10 gives "10" and 2.5
    // gives "2.5".
    if (std::fabs(v - std::round(v)) < 1e-9) {
        std::snprintf(buf, sizeof buf, "%.0f", v);
    } else {
        std::snprintf(buf, sizeof buf, "%.1f", v);
    }
    return buf;
}

// Classes stack upwards from the bottom in boxes of equal height, whatever range of values they
// cover, and edge e lies on top of box e. ColourBar::y_of_class rests on the same division. The
// scale needs at least one colour, since the bar's height is divided by their number.
void draw_colour_bar(cairo_t* cr, const ColourBar& bar, const ColourScale& scale, const Box& missing_swatch) {
    const std::size_t n = scale.colours.size();
    const double box_h = bar.box.h / static_cast<double>(n);
    for (std::size_t c = 0; c < n; ++c) {
        set_colour(cr, scale.colours[c]);
        const double top = bar.box.bottom() - static_cast<double>(c + 1) * box_h;
        cairo_rectangle(cr, bar.box.x, top, bar.box.w, box_h);
        cairo_fill(cr);
    }
    frame(cr, bar.box);
    cairo_set_line_width(cr, 1.0);
    // Boxes lower than 14 units leave too little room for a label at each edge: 16 classes on a
    // bar of 200 give 12.5, so every other edge is labelled.
    const std::size_t every = box_h < 14.0 ? 2 : 1;
    std::size_t anchor = 1;
    for (std::size_t e = 0; e < scale.edges.size(); ++e) {
        // The edge at zero sets which half keeps its labels: with zero at edge 4, edges 0, 2, 4
        // and 6 are labelled, so zero is among them.
        if (scale.edges[e] == 0.0) anchor = e;
    }
    for (std::size_t e = 0; e < scale.edges.size(); ++e) {
        const double y = bar.box.bottom() - static_cast<double>(e + 1) * box_h;
        cairo_set_source_rgb(cr, 0, 0, 0);
        line(cr, bar.box.right(), y, bar.box.right() + 4, y);
        // When crowded, every other edge: those an even count from zero
        // (from the second edge on a scale without zero).
        const bool labelled = every == 1 || (e + anchor) % 2 == 0;
        if (labelled) text(cr, bar.box.right() + 7, y, edge_label(scale.edges[e]), 11);
    }
    text(cr, bar.centre_x(), bar.box.y - 14, scale.title, 12, Align::centre, true);
    // A box without width means no swatch; write_section passes such a box for its three bars.
    if (missing_swatch.w > 0) {
        set_colour(cr, kMissingColour);
        cairo_rectangle(cr, missing_swatch.x, missing_swatch.y, missing_swatch.w, missing_swatch.h);
        cairo_fill(cr);
        frame(cr, missing_swatch);
        text(cr, missing_swatch.right() + 7, missing_swatch.y + 0.5 * missing_swatch.h, "no data", 11);
    }
}

// --- wind symbols -------------------------------------------------------------

// A wind barb at (x, y) for a wind of (u, v) knots (east, north): the staff
// points to where the wind comes from, flags 50 kt, long barbs 10, short 5,
// drawn on the staff's clockwise side north of the equator.
void draw_barb(cairo_t* cr, double x, double y, double u, double v, bool southern) {
    const double speed = std::hypot(u, v);
    // Rounded to the nearest 5 knots: 47 becomes 45, and 48 becomes 50 and is drawn as one flag.
    int rest = static_cast<int>(std::lround(speed / 5.0)) * 5;
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1.2);
    // Winds below 2.5 knots round to zero and get an open circle; returning here also keeps a zero
    // speed out of the divisions below.
    if (rest < 5) {
        cairo_arc(cr, x, y, 3.0, 0, 2 * kPi);
        cairo_stroke(cr);
        return;
    }
    const double length = 26.0;
    // Unit vector from the station to where the wind comes from, on screen.
    const double sx = -u / speed, sy = v / speed;
    // The feathers' side.
    double px = -sy, py = sx;
    // So far the side is the staff's direction turned a quarter. A westerly wind, u = 10 and v =
    // 0, has its staff to the left and its feathers up the page; south of the equator they are
    // mirrored and point down.
    if (southern) {
        px = -px;
        py = -py;
    }
    const double tip_x = x + sx * length, tip_y = y + sy * length;
    line(cr, x, y, tip_x, tip_y);
    const double feather = 11.0, gap = 4.0;
    // The feathers lean away from the station: 0.87 across the staff and 0.5 along it are about
    // the cosine and sine of 30 degrees. The scale shortens the whole feather, so 0.5 makes the
    // short barb.
    auto feather_end = [&](double bx, double by, double scale) {
        return std::pair{bx + scale * feather * (0.87 * px + 0.5 * sx), by + scale * feather * (0.87 * py + 0.5 * sy)};
    };
    double along = 0.0;  // from the tip towards the station
    // `along` carries the position from symbol to symbol, largest first: 65 knots draws a flag at
    // 0, a long barb at 9 and a short one at 13 units from the tip.
    while (rest >= 50) {
        const double bx = tip_x - sx * along, by = tip_y - sy * along;
        cairo_move_to(cr, bx, by);
        cairo_line_to(cr, bx + feather * px, by + feather * py);
        // The flag's base takes 7 of the 9 units it advances, which leaves a gap of 2 before the
        // next symbol.
        cairo_line_to(cr, bx - sx * 7.0, by - sy * 7.0);
        cairo_close_path(cr);
        cairo_fill(cr);
        along += 9.0;
        rest -= 50;
    }
    bool first = true;
    while (rest >= 10) {
        const double bx = tip_x - sx * along, by = tip_y - sy * along;
        const auto [ex, ey] = feather_end(bx, by, 1.0);
        line(cr, bx, by, ex, ey);
        along += gap;
        rest -= 10;
        first = false;
    }
    if (rest >= 5) {
        if (first && along == 0.0) along = gap;  // a lone short barb stands off the tip
        const double bx = tip_x - sx * along, by = tip_y - sy * along;
        const auto [ex, ey] = feather_end(bx, by, 0.5);
        line(cr, bx, by, ex, ey);
    }
}

// A wind of 50 knots makes an arrow of 15 units, well inside the spacing of the symbols.
constexpr double kArrowPxPerKnot = 0.3;

void draw_arrow(cairo_t* cr, double x, double y, double u, double v) {
    const double speed = std::hypot(u, v);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1.2);
    // Winds below one knot get a dot, which also keeps the division by the speed away from zero.
    if (speed < 1.0) {
        cairo_arc(cr, x, y, 1.5, 0, 2 * kPi);
        cairo_fill(cr);
        return;
    }
    // The arrow points to where the wind blows, the opposite of a barb's staff; v is negated
    // because y grows down the page.
    const double dx = u / speed, dy = -v / speed;
    const double len = speed * kArrowPxPerKnot;
    const double hx = x + 0.5 * len * dx, hy = y + 0.5 * len * dy;  // centred on the point
    const double tx = x - 0.5 * len * dx, ty = y - 0.5 * len * dy;
    line(cr, tx, ty, hx, hy);
    // The head shrinks with the arrow: at 50 knots it is 6 units of 15, and from about 58 knots
    // upwards it stays at 7.
    const double head = std::min(7.0, 0.4 * len);
    cairo_move_to(cr, hx, hy);
    // The two rear corners lie 0.9 of the head's length behind the tip and 0.45 to either side of
    // the shaft.
    cairo_line_to(cr, hx - head * (dx * 0.9 - dy * 0.45), hy - head * (dy * 0.9 + dx * 0.45));
    cairo_line_to(cr, hx - head * (dx * 0.9 + dy * 0.45), hy - head * (dy * 0.9 - dx * 0.45));
    cairo_close_path(cr);
    cairo_fill(cr);
}

constexpr double kSymbolSpacing = 40.0;  // pixels between barbs or arrows

// --- plan view -------------------------------------------------------------------

constexpr double kMapMax = 720.0;
constexpr double kMapLeft = 92.0, kMapTop = 84.0;

double cos_deg(double d) { return std::cos(d * kPi / 180.0); }

}  // namespace

// An unknown or absent extension gives nothing, on which Page throws instead of choosing a format
// by itself.
std::optional<Format> format_of(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".png") return Format::png;
    if (ext == ".svg") return Format::svg;
    if (ext == ".pdf") return Format::pdf;
    return std::nullopt;
}

std::string extension_of(Format f) {
    switch (f) {
        case Format::png: return "png";
        case Format::svg: return "svg";
        case Format::pdf: return "pdf";
    }
    // The switch returns for the named formats; this covers a value outside them, so that the
    // function ends with a result.
    return "png";
}

double ColourBar::y_of_class(std::size_t c) const {
    // The half added to the class number gives the middle of its box: with ten classes on 400
    // units, class 2 lies 100 above the bottom.
    const double box_h = box.h / static_cast<double>(classes);
    return box.bottom() - (static_cast<double>(c) + 0.5) * box_h;
}

// The mapping is linear in degrees, and latitude falls as py grows. Latitude depends on py alone
// and longitude on px alone, so a caller that wants one of them may pass 0 for the other.
LatLon PlanLayout::at(double px, double py) const {
    return {lat_n - (py - map.y) / map.h * (lat_n - lat_s), lon_w + (px - map.x) / map.w * (lon_e - lon_w)};
}

PlanLayout plan_layout(const PlanData& data) {
    PlanLayout l;
    double lat_s = 0, lat_n = 0, lon_w = 0, lon_e = 0;
    data.grid.bounds(lat_s, lat_n, lon_w, lon_e);
    const double lat_mid = 0.5 * (lat_s + lat_n), lon_mid = 0.5 * (lon_w + lon_e);
    // A degree of longitude is shorter than one of latitude by about this factor, so the map has
    // its true proportions at the middle latitude.
    const double c = cos_deg(lat_mid);
    // A little room about the grid; pixels per degree of latitude.
    const double span_lat = (lat_n - lat_s) * 1.04, span_lon = (lon_e - lon_w) * 1.04;
    // The smaller scale fits both sides into 720: a grid of 4 by 4 degrees centred on 60 degrees
    // north spans 4.16 each way with the margin, and with c = 0.5 the map is 720 high and 360
    // wide.
    const double scale = std::min(kMapMax / span_lat, kMapMax / (span_lon * c));
    l.map = {kMapLeft, kMapTop, std::round(span_lon * c * scale), std::round(span_lat * scale)};
    // The edges are worked out again from the rounded size, so that the whole-pixel box and the
    // range in degrees match; the spans above are slightly off after rounding.
    l.lat_s = lat_mid - 0.5 * l.map.h / scale;
    l.lat_n = lat_mid + 0.5 * l.map.h / scale;
    l.lon_w = lon_mid - 0.5 * l.map.w / (scale * c);
    l.lon_e = lon_mid + 0.5 * l.map.w / (scale * c);
    l.lat_step = tick_step(l.lat_s, l.lat_n, 7);
    // Longitude labels are wide, so one is allowed per 110 units of width, but no fewer than two:
    // a map 360 wide asks for at most three.
    l.lon_step = tick_step(l.lon_w, l.lon_e, std::max(2, static_cast<int>(l.map.w / 110.0)));
    l.lat_ticks = ticks(l.lat_s, l.lat_n, l.lat_step);
    l.lon_ticks = ticks(l.lon_w, l.lon_e, l.lon_step);

    // A map 720 high gets a bar of 480 and one 200 high a bar of 160. Bar and swatch together can
    // then reach below a low map, which is why the page's height takes the larger of the two
    // bottoms.
    const double bar_h = std::clamp(l.map.h - 90.0, 160.0, 480.0);
    l.bar.classes = data.scale.colours.size();
    l.bar.box = {l.map.right() + 48.0, l.map.y + 26.0, 22.0, std::round(bar_h)};
    l.missing_swatch = {l.bar.box.x, l.bar.box.bottom() + 22.0, 22.0, 16.0};
    l.width = static_cast<int>(l.bar.box.right() + 80.0);
    // Room for the wind key beneath the swatch, whose lowest barb sits 100 units below it; without
    // wind no key is drawn.
    const double key = data.u_kt.empty() ? 0.0 : 110.0;
    l.height = static_cast<int>(std::max(l.map.bottom(), l.missing_swatch.bottom() + key) + 84.0);
    return l;
}

std::string plan_subtitle(const PlanData& data, const ProductInfo& info) {
    std::string s = data.what + ", " + data.where;
    if (!data.u_kt.empty()) s += ", with the wind (kt)";
    return s + "  \u2014  " + kind_name(info.kind);
}

void write_plan(const PlanData& data, const ProductInfo& info, const PlanOptions& options,
                const std::filesystem::path& path, const std::string& name) {
    // What follows is drawn from back to front: raster, rings and symbols, frame, ticks, colour
    // bar and notes. The raster fills the whole map box, so anything drawn there before it would
    // be hidden.
    const PlanLayout l = plan_layout(data);
    Page page(path, name, l.width, l.height);
    cairo_t* cr = page.cr();

    text(cr, l.map.x, 28, title_line(info), 18, Align::left, true);
    text(cr, l.map.x, 56, plan_subtitle(data, info), 13);

    // The field: pixel rows are lines of latitude, so each finds its grid
    // row once and then walks along it.
    const GeoGrid& g = data.grid;
    paint_raster(cr, l.map, [&](int py, auto&& put, int w) {
        const double lat = l.at(0, l.map.y + py + 0.5).lat;
        const int j = g.row_of(lat);
        for (int px = 0; px < w; ++px) {
            if (j < 0) {
                put(px, kPageColour);
                continue;
            }
            // The column lookup takes the row as well, so it is repeated for each pixel row,
            // unlike the section's columns, which are found once a panel.
            const int i = g.column_of(j, l.at(l.map.x + px + 0.5, 0).lon);
            if (i < 0) {
                put(px, kPageColour);
                continue;
            }
            const float v = data.shade[g.index(i, j)];
            // The comparison of v with itself fails for NaN: a cell without data gets the missing
            // colour, while pixels outside the grid got the page's.
            put(px, v == v ? data.scale.colour(v) : kMissingColour);
        }
    });

    // Rings and symbols near an edge reach past the map, so they are clipped to it until the
    // restore below.
    cairo_save(cr);
    cairo_rectangle(cr, l.map.x, l.map.y, l.map.w, l.map.h);
    cairo_clip(cr);
    // Range rings about the storm centre.
    const bool southern = options.centre ? options.centre->lat < 0 : (l.lat_s + l.lat_n) < 0;
    if (options.centre) {
        const LatLon c = *options.centre;
        // The distance to the farthest corner bounds the rings, wherever the centre lies: at 230
        // km, with rings every 50 km, the last is the one at 200.
        double far_km = 0.0;
        for (double lat : {l.lat_s, l.lat_n}) {
            for (double lon : {l.lon_w, l.lon_e}) {
                double e = 0, n = 0;
                km_from(c, {lat, lon}, e, n);
                far_km = std::max(far_km, std::hypot(e, n));
            }
        }
        cairo_set_line_width(cr, 1.3);
        for (double r = kRingSpacingKm; r <= far_km; r += kRingSpacingKm) {
            cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
            // The ring is traced in steps of 2 degrees through the map's own scaling, not drawn as
            // a page circle, because the scale from kilometres to page units changes with
            // latitude. The last point falls on the first.
            for (int n = 0; n <= 180; ++n) {
                const double t = 2.0 * kPi * n / 180.0;
                const LatLon p = offset_km(c, r * std::cos(t), r * std::sin(t));
                if (n == 0) cairo_move_to(cr, l.x_of(p.lon), l.y_of(p.lat));
                else cairo_line_to(cr, l.x_of(p.lon), l.y_of(p.lat));
            }
            cairo_close_path(cr);
            cairo_stroke(cr);
        }
        // The labels have a loop of their own after the rings, so that no ring is drawn across a
        // label; equal offsets in both directions line them up on a diagonal.
        for (double r = kRingSpacingKm; r <= far_km; r += kRingSpacingKm) {
            const LatLon p = offset_km(c, r * std::cos(kPi / 4), r * std::sin(kPi / 4));
            text(cr, l.x_of(p.lon) + 3, l.y_of(p.lat) - 7, edge_label(r) + " km", 10, Align::left, false, true);
        }
        const double cx = l.x_of(c.lon), cy = l.y_of(c.lat);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1.6);
        line(cr, cx - 7, cy, cx + 7, cy);
        line(cr, cx, cy - 7, cx, cy + 7);
    }
    // Barbs or arrows on a regular lattice of the page, where the wind is
    // present: 40 pixels apart, or a grid cell where the cells are larger.
    if (!data.u_kt.empty()) {
        // Twelve columns on a map 720 wide make cells of 60 units, so the symbols then stand 60
        // apart and a cell is not given several copies of the same wind.
        const double spacing = std::max({kSymbolSpacing, l.map.w / g.ni, l.map.h / g.nj});
        for (double py = l.map.y + 0.5 * spacing; py < l.map.bottom(); py += spacing) {
            for (double px = l.map.x + 0.5 * spacing; px < l.map.right(); px += spacing) {
                int i = 0, j = 0;
                if (!g.cell_of(l.at(px, py), i, j)) continue;
                const std::size_t n = g.index(i, j);
                const float u = data.u_kt[n], v = data.v_kt[n];
                // Both components must be present, since a direction cannot be formed from one;
                // either being NaN leaves the place empty.
                if (!(u == u && v == v)) continue;
                if (options.vectors) draw_arrow(cr, px, py, u, v);
                else draw_barb(cr, px, py, u, v, southern);
            }
        }
    }
    // Ends the clip, without which the frame and the ticks, lying outside the map box, would be
    // cut away.
    cairo_restore(cr);
    frame(cr, l.map);

    // Ticks and their labels: latitudes on the left, longitudes beneath.
    cairo_set_line_width(cr, 1.0);
    // Ticks on whole pixels, so that they print crisp.
    auto crisp = [](double v) { return std::floor(v) + 0.5; };
    for (double lat : l.lat_ticks) {
        const double y = crisp(l.y_of(lat));
        cairo_set_source_rgb(cr, 0, 0, 0);
        line(cr, l.map.x - 6, y, l.map.x, y);
        line(cr, l.map.right(), y, l.map.right() + 6, y);
        text(cr, l.map.x - 9, y, latitude_label(lat, l.lat_step), 12, Align::right);
    }
    for (double lon : l.lon_ticks) {
        const double x = crisp(l.x_of(lon));
        cairo_set_source_rgb(cr, 0, 0, 0);
        line(cr, x, l.map.bottom(), x, l.map.bottom() + 6);
        line(cr, x, l.map.y - 6, x, l.map.y);
        text(cr, x, l.map.bottom() + 18, longitude_label(lon, l.lon_step), 12, Align::centre);
    }

    draw_colour_bar(cr, l.bar, data.scale, l.missing_swatch);
    if (!data.u_kt.empty()) {
        const double y = l.missing_swatch.bottom() + 30;
        if (options.vectors) {
            // Drawn by the same function as the arrows on the map, so the sample's length is true
            // to scale.
            draw_arrow(cr, l.bar.box.x + 16, y, 50.0, 0.0);
            text(cr, l.bar.box.x + 36, y, "50 kt", 11);
        } else {
            // A key of real barbs: westerly winds of 5, 10 and 50 kt.
            text(cr, l.bar.box.x, y - 4, "barbs (kt)", 11);
            const double key_x = l.bar.box.x + 30;
            const double speeds[] = {5.0, 10.0, 50.0};
            for (int n = 0; n < 3; ++n) {
                const double ky = y + 22 + 24 * n;
                // A westerly staff runs 26 units to the left of key_x, which leaves the right side
                // free for the label; passing `southern` gives the key the same feather side as
                // the map.
                draw_barb(cr, key_x, ky, speeds[n], 0.0, southern);
                text(cr, key_x + 6, ky, edge_label(speeds[n]), 11);
            }
        }
    }

    std::string rings = options.centre_note;
    // Without a centre the note stands alone; with one it follows the position in brackets. The
    // step of 0.01 gives the position two decimals, as in "26.50°N".
    if (options.centre) {
        rings = "Range rings every 50 km about " + latitude_label(options.centre->lat, 0.01) + " " +
                longitude_label(options.centre->lon, 0.01);
        if (!options.centre_note.empty()) rings += " (" + options.centre_note + ")";
    }
    text(cr, l.map.x, l.height - 36, info.file, 11, Align::left, false, false, {70, 70, 70});
    text(cr, l.map.x, l.height - 19, rings, 11, Align::left, false, false, {70, 70, 70});
    page.commit();
}

// --- sections ------------------------------------------------------------------------

namespace {

constexpr double kPanelW = 740.0, kPanelH = 200.0, kPanelGap = 58.0, kFlightH = 150.0;

// Widens the range of cell centres by half a cell at either end, so that the outermost cells are
// drawn whole. The axis may rise or fall and its spacing may vary, so each end uses the gap to its
// own neighbour: 10, 12, 14 gives 9 to 15, in either order. At least two values are needed.
void extent_of(const std::vector<double>& c, double& lo, double& hi) {
    const std::size_t n = c.size();
    const double a = c.front(), b = c.back();
    lo = std::min(a, b) - 0.5 * std::fabs(a < b ? c[1] - a : b - c[n - 2]);
    hi = std::max(a, b) + 0.5 * std::fabs(a < b ? b - c[n - 2] : c[1] - a);
}

}  // namespace

double SectionLayout::x_of(double radius) const {
    // Panel 0 stands for them all: the three panels and the flight trace share their left edge and
    // width, so one mapping serves and the radii line up down the page.
    return panels[0].x + (radius - r_lo) / (r_hi - r_lo) * panels[0].w;
}

double SectionLayout::y_of(int panel, double height_km) const {
    const Box& b = panels[panel];
    // Heights outside the range land outside the panel without being limited here; write_section
    // clips what it draws with this.
    return b.bottom() - (height_km - z_lo) / (z_hi - z_lo) * b.h;
}

// Zero lies on the bottom edge; section_layout keeps speed_hi above zero, so the division holds.
double SectionLayout::flight_y_of(double speed) const { return flight.bottom() - speed / speed_hi * flight.h; }

// Interpolates the analysed speed in height to the aircraft's altitude, one radius at a time. The
// result has one value per radius and stays NaN where the altitude is missing, lies outside the
// heights, or has a missing speed at either neighbouring level.
std::vector<float> speed_at_flight_level(const SectionData& d) {
    std::vector<float> out(d.ni(), std::numeric_limits<float>::quiet_NaN());
    const std::size_t nk = d.nk();
    // The height axis may run either way; choosing the indices by this flag keeps z0 the lower
    // level of each pair, which the bracket test needs.
    const bool up = d.height.back() > d.height.front();
    for (std::size_t i = 0; i < d.ni(); ++i) {
        const double a = static_cast<double>(d.altitude_km[i]);
        if (!(a == a)) continue;
        for (std::size_t k = 0; k + 1 < nk; ++k) {
            const double z0 = d.height[up ? k : k + 1], z1 = d.height[up ? k + 1 : k];
            if (!(a >= z0 && a <= z1)) continue;
            // The fields are stored column by column, height varying fastest, so level k at radius
            // i sits at i * nk + k.
            const double s0 = static_cast<double>(d.speed[i * nk + (up ? k : k + 1)]);
            const double s1 = static_cast<double>(d.speed[i * nk + (up ? k + 1 : k)]);
            // An altitude of 3.2 between levels 3.0 and 3.5 with speeds 40 and 45 gives 40 + 5 *
            // 0.2 / 0.5 = 42.
            if (s0 == s0 && s1 == s1) out[i] = static_cast<float>(s0 + (s1 - s0) * (a - z0) / (z1 - z0));
            // The search ends at the first pair that holds the altitude, even when a speed there
            // is missing, so a gap stays a gap.
            break;
        }
    }
    return out;
}

SectionLayout section_layout(const SectionData& d) {
    SectionLayout l;
    extent_of(d.radius, l.r_lo, l.r_hi);
    extent_of(d.height, l.z_lo, l.z_hi);
    // The order tangential, radial, reflectivity is repeated in the arrays of write_section and
    // must stay the same, or a bar would be divided by another scale's number of classes.
    const std::size_t classes[3] = {tangential_wind_scale().colours.size(), radial_wind_scale().colours.size(),
                                    reflectivity_scale().colours.size()};
    double y = kMapTop + 20.0;
    for (int p = 0; p < 3; ++p) {
        l.panels[p] = {kMapLeft, y, kPanelW, kPanelH};
        l.bars[p].box = {l.panels[p].right() + 30.0, y, 18.0, kPanelH};
        l.bars[p].classes = classes[p];
        y += kPanelH + kPanelGap;
    }
    l.flight = {kMapLeft, y, kPanelW, kFlightH};
    // The axis takes in both the aircraft's speeds and the analysed ones, so neither trace is cut
    // off; the start of 10 gives a usable scale when every value is missing.
    double top = 10.0;
    for (float s : d.ws_air) if (s == s) top = std::max(top, static_cast<double>(s));
    for (float s : speed_at_flight_level(d)) if (s == s) top = std::max(top, static_cast<double>(s));
    const double step = tick_step(0.0, top * 1.1, 5);
    // Rounded up to a whole step, so the top edge is a tick: a greatest speed of 50 gives 55 with
    // headroom, a step of 20 and an axis to 60.
    l.speed_hi = std::ceil(top * 1.1 / step) * step;
    l.speed_ticks = ticks(0.0, l.speed_hi, step);
    l.r_ticks = ticks(l.r_lo, l.r_hi, tick_step(l.r_lo, l.r_hi, 10));
    l.z_ticks = ticks(l.z_lo, l.z_hi, tick_step(l.z_lo, l.z_hi, 5));
    l.width = static_cast<int>(l.bars[0].box.right() + 70.0);
    // The space below holds the radius labels at 14, the axis title at 34, the key at 56 and the
    // file's name at 82 units under the trace.
    l.height = static_cast<int>(l.flight.bottom() + 96.0);
    return l;
}

void write_section(const SectionData& d, const ProductInfo& info, const std::filesystem::path& path,
                   const std::string& name) {
    const SectionLayout l = section_layout(d);
    Page page(path, name, l.width, l.height);
    cairo_t* cr = page.cr();
    char heading[64];
    std::snprintf(heading, sizeof heading, "%.0f\u00b0", d.heading);
    text(cr, l.panels[0].x, 28, title_line(info), 18, Align::left, true);
    text(cr, l.panels[0].x, 56, std::string("Radius-height section along the leg, heading ") + heading +
                                     "  \u2014  " + kind_name(info.kind), 13);

    // These three arrays run in parallel: index p picks the field, scale and name that belong to
    // panel p of the layout.
    const Field* fields[3] = {&d.tangential, &d.radial, &d.reflectivity};
    const ColourScale scales[3] = {tangential_wind_scale(), radial_wind_scale(), reflectivity_scale()};
    const char* names[3] = {"Tangential wind (m/s)", "Radial wind (m/s, outward positive)", "Reflectivity (dBZ)"};
    const int ni = static_cast<int>(d.ni()), nk = static_cast<int>(d.nk());
    // The spacing of a row of ticks, which decides the digits of their labels.
    const auto step_of = [](const std::vector<double>& t) { return t.size() > 1 ? t[1] - t[0] : 1.0; };
    const double r_step = step_of(l.r_ticks);
    const double z_step = step_of(l.z_ticks);
    // The radius ticks and labels under a panel; every panel shares them.
    const auto radius_ticks = [&](const Box& b) {
        for (double r : l.r_ticks) {
            const double x = l.x_of(r);
            cairo_set_source_rgb(cr, 0, 0, 0);
            line(cr, x, b.bottom(), x, b.bottom() + 5);
            text(cr, x, b.bottom() + 14, step_number(r, r_step), 11, Align::centre);
        }
    };
    for (int p = 0; p < 3; ++p) {
        const Box& b = l.panels[p];
        // The grid column of each pixel column is the same for all rows of the panel, so it is
        // looked up once here and reused by the raster below.
        std::vector<int> column(static_cast<std::size_t>(std::lround(b.w)));
        for (std::size_t px = 0; px < column.size(); ++px) {
            const double r = l.r_lo + (static_cast<double>(px) + 0.5) / b.w * (l.r_hi - l.r_lo);
            column[px] = axis_cell(d.radius.data(), ni, r);
        }
        paint_raster(cr, b, [&](int py, auto&& put, int w) {
            // Row 0 is the top of the panel, so the height falls from z_hi as py grows; the half
            // samples the pixel's centre.
            const double z = l.z_hi - (py + 0.5) / b.h * (l.z_hi - l.z_lo);
            const int k = axis_cell(d.height.data(), nk, z);
            for (int px = 0; px < w; ++px) {
                const int i = column[static_cast<std::size_t>(px)];
                // A negative index from either lookup marks a pixel off the grid, which must be
                // caught before the index below is formed.
                if (i < 0 || k < 0) {
                    put(px, kPageColour);
                    continue;
                }
                const float v = (*fields[p])[static_cast<std::size_t>(i * nk + k)];
                put(px, v == v ? scales[p].colour(v) : kMissingColour);
            }
        });
        // The aircraft's altitude along the leg.
        cairo_save(cr);
        cairo_rectangle(cr, b.x, b.y, b.w, b.h);
        cairo_clip(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1.8);
        const double dash[] = {6.0, 3.0};
        cairo_set_dash(cr, dash, 2, 0);
        // The pen is lifted at a missing altitude, so the next present one starts a new piece and
        // no line bridges the gap. A single value between two gaps therefore draws nothing.
        bool pen = false;
        for (int i = 0; i < ni; ++i) {
            const float a = d.altitude_km[static_cast<std::size_t>(i)];
            if (!(a == a)) {
                pen = false;
                continue;
            }
            const double x = l.x_of(d.radius[static_cast<std::size_t>(i)]), y = l.y_of(p, a);
            if (pen) cairo_line_to(cr, x, y);
            else cairo_move_to(cr, x, y);
            pen = true;
        }
        cairo_stroke(cr);
        // Drops the dash along with the clip, so the frame and ticks that follow are solid and can
        // lie outside the panel.
        cairo_restore(cr);
        frame(cr, b);
        text(cr, b.x, b.y - 12, names[p], 13, Align::left, true);
        cairo_set_line_width(cr, 1.0);
        for (double z : l.z_ticks) {
            const double y = l.y_of(p, z);
            cairo_set_source_rgb(cr, 0, 0, 0);
            line(cr, b.x - 5, y, b.x, y);
            text(cr, b.x - 8, y, step_number(z, z_step), 11, Align::right);
        }
        radius_ticks(b);
        cairo_save(cr);
        // The origin is moved to the middle of the label before the turn, so the text, centred on
        // (0, 0), reads upwards beside the panel.
        cairo_translate(cr, b.x - 52, b.y + 0.5 * b.h);
        cairo_rotate(cr, -kPi / 2);
        text(cr, 0, 0, "height (km)", 11, Align::centre);
        cairo_restore(cr);
        draw_colour_bar(cr, l.bars[p], scales[p], {});
    }

    // The flight-level trace beneath: the aircraft's wind speed and the
    // analysis's at the aircraft's altitude.
    const Box& f = l.flight;
    frame(cr, f);
    text(cr, f.x, f.y - 12, "Flight level: wind speed (m/s)", 13, Align::left, true);
    cairo_set_line_width(cr, 1.0);
    const double s_step = step_of(l.speed_ticks);
    for (double s : l.speed_ticks) {
        const double y = l.flight_y_of(s);
        cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
        // The grey lines go in before the traces, which then lie on top of them.
        line(cr, f.x, y, f.right(), y);
        cairo_set_source_rgb(cr, 0, 0, 0);
        line(cr, f.x - 5, y, f.x, y);
        text(cr, f.x - 8, y, step_number(s, s_step), 11, Align::right);
    }
    radius_ticks(f);
    text(cr, f.x + 0.5 * f.w, f.bottom() + 34, "radius (km)", 12, Align::centre);
    // The same values section_layout used for the top of the axis, so the trace fits beneath it.
    const std::vector<float> analysis = speed_at_flight_level(d);
    // Follows the pen rule of the altitude line: a NaN breaks the trace. The save and restore
    // confine the clip, colour, width and dash to this one trace.
    auto trace = [&](const std::vector<float>& values, Rgb colour, bool dashed) {
        cairo_save(cr);
        cairo_rectangle(cr, f.x, f.y, f.w, f.h);
        cairo_clip(cr);
        set_colour(cr, colour);
        cairo_set_line_width(cr, 2.0);
        const double dash[] = {5.0, 3.0};
        if (dashed) cairo_set_dash(cr, dash, 2, 0);
        bool pen = false;
        for (int i = 0; i < ni; ++i) {
            const float v = values[static_cast<std::size_t>(i)];
            if (!(v == v)) {
                pen = false;
                continue;
            }
            const double x = l.x_of(d.radius[static_cast<std::size_t>(i)]), y = l.flight_y_of(v);
            if (pen) cairo_line_to(cr, x, y);
            else cairo_move_to(cr, x, y);
            pen = true;
        }
        cairo_stroke(cr);
        cairo_restore(cr);
    };
    trace(d.ws_air, {0, 0, 0}, false);
    // Drawn second, so the dashed analysis stays visible where it runs over the solid line of the
    // aircraft.
    trace(analysis, {31, 96, 196}, true);
    const double ky = f.bottom() + 56;
    // The key is drawn outside any save, so each setting lasts until changed: the dash is switched
    // on for a sample and off again before the next item.
    cairo_set_line_width(cr, 2.0);
    cairo_set_source_rgb(cr, 0, 0, 0);
    line(cr, f.x, ky, f.x + 28, ky);
    text(cr, f.x + 34, ky, "aircraft (ws air)", 11);
    set_colour(cr, {31, 96, 196});
    const double dash[] = {5.0, 3.0};
    cairo_set_dash(cr, dash, 2, 0);
    line(cr, f.x + 170, ky, f.x + 198, ky);
    cairo_set_dash(cr, nullptr, 0, 0);
    text(cr, f.x + 204, ky, "analysis at the aircraft's altitude", 11);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1.8);
    cairo_set_dash(cr, dash, 2, 0);
    line(cr, f.x + 450, ky, f.x + 478, ky);
    cairo_set_dash(cr, nullptr, 0, 0);
    text(cr, f.x + 484, ky, "aircraft altitude (sections)", 11);
    text(cr, f.x, l.height - 14, info.file, 11, Align::left, false, false, {70, 70, 70});
    // Until this call the drawing exists under the temporary alone; leaving early by an exception
    // would publish nothing.
    page.commit();
}

}  // namespace radar::quicklook
