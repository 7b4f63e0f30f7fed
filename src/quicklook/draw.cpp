/*
 * Draws the parts the pictures are made of on a cairo context that the caller owns. Text is
 * measured on a private one-pixel surface with the same font setup as on the page, so widths used
 * in a layout match what is drawn later. Colour, line width and dash live on the context and
 * outlast the call that sets them, except where they are saved and restored. The colour bar's
 * label width and its drawing use the same gaps and have to change together.
 */
#include "quicklook/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace radar::quicklook {

namespace {

const char* const kFont = "DejaVu Sans";

void select_font(cairo_t* cr, Font font) {
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL,
                           font.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, font.size);
}

// A context of its own for measuring text before any page exists.
cairo_t* measuring_context() {
    // Made on the first call and kept until the program ends; the context is declared second so
    // that it is destroyed before its surface. All measuring shares its font state, so calls must
    // not overlap between threads.
    static std::unique_ptr<cairo_surface_t, SurfaceCloser> surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1));
    static std::unique_ptr<cairo_t, ContextCloser> cr(cairo_create(surface.get()));
    return cr.get();
}

constexpr double kTickLength = 4.0, kLabelGap = 3.0, kNameGap = 10.0;

// The width of the widest edge label the bar draws.
double widest_edge_label(const ColourScale& scale) {
    double w = 0.0;
    for (double e : scale.edges) w = std::max(w, text_width(edge_label(e), kBarLabelFont));
    return w;
}

}  // namespace

double text_width(const std::string& s, Font font) {
    cairo_t* cr = measuring_context();
    select_font(cr, font);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    return e.x_advance;
}

void text(cairo_t* cr, double x, double y, const std::string& s, Font font, Align align, bool halo, Rgb colour) {
    select_font(cr, font);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    double left = x;
    if (align == Align::centre) left = x - 0.5 * e.x_advance;
    if (align == Align::right) left = x - e.x_advance;
    const double base = y + 0.36 * font.size;
    cairo_move_to(cr, left, base);
    if (halo) {
        // Half of the 3-pixel outline shows outside the letters and the fill covers the rest.
        // Stroking uses up the path and the current point, so the text is placed anew afterwards.
        cairo_text_path(cr, s.c_str());
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 3.0);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
        cairo_move_to(cr, left, base);
    }
    set_colour(cr, colour);
    cairo_show_text(cr, s.c_str());
    // cairo_show_text leaves a current point at the end of the text; dropping it keeps it out of
    // the next path.
    cairo_new_path(cr);
}

std::string fitted_name(const std::string& file, double width, Font font) {
    if (text_width(file, font) <= width) return file;
    const auto slash = file.find_last_of('/');
    return slash == std::string::npos ? file : "\u2026/" + file.substr(slash + 1);
}

void set_colour(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.red(), c.green(), c.blue()); }

void set_stroke(cairo_t* cr, const Stroke& s) {
    set_colour(cr, s.colour);
    cairo_set_line_width(cr, s.width);
    const double dash[2] = {s.dash_on, s.dash_off};
    // A count of 0 switches dashing off, which a solid stroke needs because an earlier dash would
    // stay on the context.
    cairo_set_dash(cr, dash, s.dash_on > 0.0 ? 2 : 0, 0);
    cairo_set_line_cap(cr, s.round_ends ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
}

std::function<void(cairo_t*, double, double, double)> stroke_sample(const Stroke& s) {
    return [s](cairo_t* c, double x0, double x1, double y) {
        set_stroke(c, s);
        line(c, x0, y, x1, y);
        // Keeps round ends from lengthening lines drawn later; colour, width and dash stay set
        // until draw_key_row restores them.
        cairo_set_line_cap(c, CAIRO_LINE_CAP_BUTT);
    };
}

void line(cairo_t* cr, double x1, double y1, double x2, double y2) {
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_stroke(cr);
}

void frame(cairo_t* cr, const Box& b) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1.0);
    // The stroke is centred half a pixel outside the box, so with whole coordinates it fills
    // exactly one pixel: a box at x = 100 gets its left line from 99 to 100.
    cairo_rectangle(cr, b.x - 0.5, b.y - 0.5, b.w + 1.0, b.h + 1.0);
    cairo_stroke(cr);
}

void broken_line(cairo_t* cr, std::size_t count, const std::function<double(std::size_t)>& x,
                 const std::function<double(std::size_t)>& y) {
    bool pen = false;
    for (std::size_t n = 0; n < count; ++n) {
        const double py = y(n);
        if (!(py == py)) {
            pen = false;
            continue;
        }
        // The first point after a gap only moves the pen, so a present value with missing
        // neighbours on both sides leaves no mark.
        if (pen) cairo_line_to(cr, x(n), py);
        else cairo_move_to(cr, x(n), py);
        pen = true;
    }
    cairo_stroke(cr);
}

void contour(cairo_t* cr, int ni, int nj, const std::function<double(int, int)>& value,
             const std::function<double(int)>& x, const std::function<double(int)>& y, double level) {
    for (int j = 0; j + 1 < nj; ++j) {
        for (int i = 0; i + 1 < ni; ++i) {
            // Corners counter-clockwise from (i, j); edge e runs from corner e to e + 1.
            const int ci[4] = {i, i + 1, i + 1, i}, cj[4] = {j, j, j + 1, j + 1};
            double v[4];
            bool present = true;
            for (int c = 0; c < 4; ++c) {
                v[c] = value(ci[c], cj[c]);
                present = present && v[c] == v[c];
            }
            if (!present) continue;
            double px[4], py[4];
            int crossings = 0;
            for (int e = 0; e < 4; ++e) {
                // A corner exactly on the level counts as above it, so a cell has 0, 2 or 4
                // crossings, and a - b is not zero where the signs differ. Values 3 and 7 at level
                // 4 give a = -1, b = 3 and t = 0.25.
                const double a = v[e] - level, b = v[(e + 1) % 4] - level;
                if ((a < 0.0) == (b < 0.0)) continue;
                const double t = a / (a - b);
                const int n = (e + 1) % 4;
                px[crossings] = x(ci[e]) + t * (x(ci[n]) - x(ci[e]));
                py[crossings] = y(cj[e]) + t * (y(cj[n]) - y(cj[e]));
                ++crossings;
            }
            if (crossings == 2) {
                line(cr, px[0], py[0], px[1], py[1]);
            } else if (crossings == 4) {
                // A saddle: the corners on the side of the cell's mean are
                // joined through the middle, the other two cut off.
                const bool middle_high = (v[0] + v[1] + v[2] + v[3]) / 4.0 >= level;
                // With four crossings, entry e lies on edge e, so entries 0 and 1 flank corner 1.
                // Corners 6, 2, 6, 2 have mean 4: level 3 cuts off corners 1 and 3, level 5 cuts
                // off corners 0 and 2.
                if (middle_high == (v[0] >= level)) {
                    line(cr, px[0], py[0], px[1], py[1]);  // around corner 1
                    line(cr, px[2], py[2], px[3], py[3]);  // around corner 3
                } else {
                    line(cr, px[3], py[3], px[0], py[0]);  // around corner 0
                    line(cr, px[1], py[1], px[2], py[2]);  // around corner 2
                }
            }
        }
    }
}

void paint_image(cairo_t* cr, cairo_surface_t* image, const Box& b) {
    cairo_save(cr);
    cairo_set_source_surface(cr, image, b.x, b.y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    // The area comes from the image's own size; only the corner of the box is used, and nothing is
    // scaled to its width or height.
    cairo_rectangle(cr, b.x, b.y, cairo_image_surface_get_width(image), cairo_image_surface_get_height(image));
    cairo_fill(cr);
    cairo_restore(cr);
}

std::string edge_label(double v) {
    char buf[32];
    // The tolerance hides rounding left in summed edges, so 2.9999999999 reads 3; 34 kt in m/s,
    // 17.49, reads 17.5.
    if (std::fabs(v - std::round(v)) < 1e-9) {
        std::snprintf(buf, sizeof buf, "%.0f", v);
    } else {
        std::snprintf(buf, sizeof buf, "%.1f", v);
    }
    return buf;
}

double ColourBar::y_of_class(std::size_t c) const {
    const double box_h = box.h / static_cast<double>(classes);
    // `classes` has to equal the scale's number of colours, by which draw_colour_bar divides the
    // same box. With ten classes in a bar 200 high, class 0 is centred 10 above the bottom.
    return box.bottom() - (static_cast<double>(c) + 0.5) * box_h;
}

double colour_bar_label_width(const ColourScale& scale) {
    double w = kTickLength + kLabelGap + widest_edge_label(scale);
    double names = 0.0;
    for (const ClassName& n : scale.names) names = std::max(names, text_width(n.name, kClassNameFont));
    if (names > 0.0) w += kNameGap + 5.0 + names;
    return std::max(w, kTickLength + kLabelGap + text_width("no data", kBarLabelFont));
}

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
    const std::size_t every = box_h < 14.0 ? 2 : 1;
    // Zero is found by exact comparison, as diverging stores a literal 0.0. The tangential scale
    // in m/s has zero at index 6, so when crowded it labels -60, -40 and so on to 60;
    // reflectivity, without zero, gets 10, 20 up to 70.
    std::size_t anchor = 1;
    for (std::size_t e = 0; e < scale.edges.size(); ++e) {
        if (scale.edges[e] == 0.0) anchor = e;
    }
    const double label_x = bar.box.right() + kTickLength + kLabelGap;
    for (std::size_t e = 0; e < scale.edges.size(); ++e) {
        const double y = bar.box.bottom() - static_cast<double>(e + 1) * box_h;
        cairo_set_source_rgb(cr, 0, 0, 0);
        line(cr, bar.box.right(), y, bar.box.right() + kTickLength, y);
        // When crowded, every other edge: those an even count from zero
        // (from the second edge on a scale without zero).
        const bool labelled = every == 1 || (e + anchor) % 2 == 0;
        if (labelled) text(cr, label_x, y, edge_label(scale.edges[e]), kBarLabelFont);
    }
    // The names of classes beside the classes they span, a bracket to each.
    const double name_x = label_x + widest_edge_label(scale) + kNameGap;
    for (const ClassName& name : scale.names) {
        // Drawn in by 2 pixels at each end so that brackets of neighbouring classes stay 4 apart:
        // with boxes 20 high, class 5 alone spans 102 to 118 above the bar's bottom.
        const double bottom = bar.box.bottom() - static_cast<double>(name.first) * box_h - 2.0;
        const double top = bar.box.bottom() - static_cast<double>(name.last + 1) * box_h + 2.0;
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
        cairo_set_line_width(cr, 1.0);
        cairo_move_to(cr, name_x - 3.0, top);
        cairo_line_to(cr, name_x, top);
        cairo_line_to(cr, name_x, bottom);
        cairo_line_to(cr, name_x - 3.0, bottom);
        cairo_stroke(cr);
        text(cr, name_x + 5.0, 0.5 * (top + bottom), name.name, kClassNameFont);
    }
    text(cr, bar.centre_x(), bar.box.y - 14, scale.title, kBarTitleFont, Align::centre);
    if (missing_swatch.w > 0) {
        set_colour(cr, kMissingColour);
        cairo_rectangle(cr, missing_swatch.x, missing_swatch.y, missing_swatch.w, missing_swatch.h);
        cairo_fill(cr);
        frame(cr, missing_swatch);
        text(cr, missing_swatch.right() + kTickLength + kLabelGap, missing_swatch.y + 0.5 * missing_swatch.h,
             "no data", kBarLabelFont);
    }
}

void draw_barb(cairo_t* cr, double x, double y, double u, double v, bool southern) {
    const double speed = std::hypot(u, v);
    // Rounds to the nearest 5 kt: 67 becomes 65, drawn as a flag, a long and a short barb. Below
    // 2.5 this gives 0 and a circle, which also keeps a zero speed from the divisions below.
    int rest = static_cast<int>(std::lround(speed / 5.0)) * 5;
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1.2);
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
    if (southern) {
        px = -px;
        py = -py;
    }
    const double tip_x = x + sx * length, tip_y = y + sy * length;
    line(cr, x, y, tip_x, tip_y);
    const double feather = 11.0, gap = 4.0;
    auto feather_end = [&](double bx, double by, double scale) {
        return std::pair{bx + scale * feather * (0.87 * px + 0.5 * sx), by + scale * feather * (0.87 * py + 0.5 * sy)};
    };
    double along = 0.0;  // from the tip towards the station
    while (rest >= 50) {
        const double bx = tip_x - sx * along, by = tip_y - sy * along;
        cairo_move_to(cr, bx, by);
        cairo_line_to(cr, bx + feather * px, by + feather * py);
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
        // Flags leave `first` true, so `along` is tested too: at 5 kt the barb stands 4 pixels in,
        // at 55 kt it follows the flag at 9.
        if (first && along == 0.0) along = gap;  // a lone short barb stands off the tip
        const double bx = tip_x - sx * along, by = tip_y - sy * along;
        const auto [ex, ey] = feather_end(bx, by, 0.5);
        line(cr, bx, by, ex, ey);
    }
}

void draw_arrow(cairo_t* cr, double x, double y, double u, double v) {
    const double speed = std::hypot(u, v);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1.2);
    if (speed < 1.0) {
        cairo_arc(cr, x, y, 1.5, 0, 2 * kPi);
        cairo_fill(cr);
        return;
    }
    const double dx = u / speed, dy = -v / speed;
    const double len = speed * kArrowPxPerKnot;
    const double hx = x + 0.5 * len * dx, hy = y + 0.5 * len * dy;  // centred on the point
    const double tx = x - 0.5 * len * dx, ty = y - 0.5 * len * dy;
    line(cr, tx, ty, hx, hy);
    // The head shrinks with short arrows: 20 kt is 6 pixels long with a head of 2.4, and from
    // about 58 kt the head stays at 7.
    const double head = std::min(7.0, 0.4 * len);
    cairo_move_to(cr, hx, hy);
    cairo_line_to(cr, hx - head * (dx * 0.9 - dy * 0.45), hy - head * (dy * 0.9 + dx * 0.45));
    cairo_line_to(cr, hx - head * (dx * 0.9 + dy * 0.45), hy - head * (dy * 0.9 - dx * 0.45));
    cairo_close_path(cr);
    cairo_fill(cr);
}

void draw_key_row(cairo_t* cr, double x, double y, const std::vector<KeyItem>& items, double sample_w) {
    constexpr double kSampleGap = 6.0, kItemGap = 24.0;
    for (const KeyItem& item : items) {
        // A sample may change colour, width or dash; saving keeps that from the words and the next
        // sample.
        cairo_save(cr);
        item.sample(cr, x, x + sample_w, y);
        cairo_restore(cr);
        text(cr, x + sample_w + kSampleGap, y, item.words, kKeyFont);
        // Words 50 pixels wide move the next key by 28 + 6 + 50 + 24 = 108 at the default sample
        // width.
        x += sample_w + kSampleGap + text_width(item.words, kKeyFont) + kItemGap;
    }
}

}  // namespace radar::quicklook
