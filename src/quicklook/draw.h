#pragma once
// The drawing primitives every picture shares, over cairo: boxes, text
// placed by its measured extent, lines, a line through values that breaks
// where they are missing, rasters of colour, colour bars with their labels,
// wind barbs and arrows, and keys laid out by the widths of their words.
#include <cairo.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "quicklook/colour.h"

namespace radar::quicklook {

inline constexpr double kPi = 3.14159265358979323846;

// A box on the page, in pixels (points for PDF), y downwards.
struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    double right() const { return x + w; }
    double bottom() const { return y + h; }
};

struct SurfaceCloser {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextCloser {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

enum class Align { left, centre, right };

struct Font {
    double size = 11;
    bool bold = false;
};

// The width of `s` in `font`, as drawn (its advance); measured without a
// page, so that layouts can be made before one exists.
double text_width(const std::string& s, Font font);

// Text whose reference point (x, y) is at its left, centre or right end and
// half way up its capitals; `halo` draws a white outline first.
void text(cairo_t* cr, double x, double y, const std::string& s, Font font, Align align = Align::left,
          bool halo = false, Rgb colour = {0, 0, 0});

// A file's name as given when it fits in `width`, else its last part.
std::string fitted_name(const std::string& file, double width, Font font);

void set_colour(cairo_t* cr, Rgb c);

// How a line is stroked: colour, width, dash (`dash_on` 0: solid) and
// whether its ends are round (else cut square at the end point).
struct Stroke {
    Rgb colour;
    double width = 1.0;
    double dash_on = 0.0, dash_off = 0.0;
    bool round_ends = false;
};
void set_stroke(cairo_t* cr, const Stroke& s);
void line(cairo_t* cr, double x1, double y1, double x2, double y2);
// A one-pixel black frame just outside the box.
void frame(cairo_t* cr, const Box& b);

// A line through the points (x(n), y(n)) for n = 0..count-1, lifted where
// y(n) is NaN (a missing value) and put down again at the next present one;
// stroked in the current colour, width and dash.
void broken_line(cairo_t* cr, std::size_t count, const std::function<double(std::size_t)>& x,
                 const std::function<double(std::size_t)>& y);

// The contour at `level` of values on a grid of nodes, value(i, j) for
// i = 0..ni-1, j = 0..nj-1 (NaN where missing), node (i, j) drawn at
// (x(i), y(j)): in each cell of four present corners the segments where the
// bilinear surface crosses the level (a saddle split by the cell's mean);
// cells with a missing corner are left out.  Stroked in the current colour,
// width and dash.
void contour(cairo_t* cr, int ni, int nj, const std::function<double(int, int)>& value,
             const std::function<double(int)>& x, const std::function<double(int)>& y, double level);

// Paints `image` at the box's corner without smoothing.
void paint_image(cairo_t* cr, cairo_surface_t* image, const Box& b);

// A raster of the box's pixels, row by row: `row(py, put, width)` calls
// put(px, colour) for each pixel of row py; painted without smoothing.
template <typename Row>
void paint_raster(cairo_t* cr, const Box& b, Row row_of) {
    const int w = static_cast<int>(std::lround(b.w)), h = static_cast<int>(std::lround(b.h));
    if (w <= 0 || h <= 0) return;
    std::unique_ptr<cairo_surface_t, SurfaceCloser> image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
    cairo_surface_flush(image.get());
    unsigned char* data = cairo_image_surface_get_data(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    for (int py = 0; py < h; ++py) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(py) * stride);
        row_of(py, [&](int px, Rgb c) {
            row[px] = (static_cast<std::uint32_t>(c.r) << 16) | (static_cast<std::uint32_t>(c.g) << 8) | c.b;
        }, w);
    }
    cairo_surface_mark_dirty(image.get());
    paint_image(cr, image.get(), b);
}

// A number for a class edge: "64", "2.5".
std::string edge_label(double v);

// A vertical colour bar: class 0 at the bottom.
struct ColourBar {
    Box box;
    std::size_t classes = 0;
    // Centre of the box of class c.
    double y_of_class(std::size_t c) const;
    double centre_x() const { return box.x + 0.5 * box.w; }
};

// The type of every picture: its title, subtitle, the panels' titles, the
// axes' titles and the notes at its foot (in kNoteColour).
inline constexpr Font kTitleFont{18, true}, kSubtitleFont{13, false}, kPanelTitleFont{13, true}, kAxisTitleFont{12, false},
    kNoteFont{11, false};
inline const Rgb kNoteColour{70, 70, 70};

inline constexpr Font kBarLabelFont{11, false};
inline constexpr Font kBarTitleFont{12, true};
inline constexpr Font kClassNameFont{11, false};

// How far right of the bar its edge labels and class names reach.
double colour_bar_label_width(const ColourScale& scale);

// The bar's classes, a tick and a label at each edge (every other one when
// crowded), its title above, the scale's class names beside their classes,
// and, when `missing_swatch` has a width, the "no data" key.
void draw_colour_bar(cairo_t* cr, const ColourBar& bar, const ColourScale& scale, const Box& missing_swatch);

// A wind barb at (x, y) for a wind of (u, v) knots (east, north): the staff
// points to where the wind comes from, flags 50 kt, long barbs 10, short 5,
// drawn on the staff's clockwise side north of the equator.
void draw_barb(cairo_t* cr, double x, double y, double u, double v, bool southern);

inline constexpr double kArrowPxPerKnot = 0.3;
// An arrow centred on (x, y) along the wind, 0.3 pixels per knot.
void draw_arrow(cairo_t* cr, double x, double y, double u, double v);

// A row of keys, each a sample drawn in a box of `sample_w` pixels and its
// words after it, laid out from `x` by the words' measured widths.
struct KeyItem {
    std::function<void(cairo_t*, double x0, double x1, double y)> sample;
    std::string words;
};
inline constexpr Font kKeyFont{11, false};
// A key's sample of a stroke: a short line drawn with it.
std::function<void(cairo_t*, double x0, double x1, double y)> stroke_sample(const Stroke& s);
void draw_key_row(cairo_t* cr, double x, double y, const std::vector<KeyItem>& items, double sample_w = 28.0);

}  // namespace radar::quicklook
