/*
 * Turns the rows of a vortex table into a two-panel chart of Vmax and radius of maximum wind
 * against time. intensity_data groups the usable rows by storm and sorts them by time,
 * intensity_layout scans those series for the axis ranges and fixes the positions, and
 * intensity_sheet wraps both in a callback that draws later. The layout relies on at least one row
 * with a time, which intensity_data ensures by throwing otherwise, and the drawing relies on axis
 * ranges that are not zero wide.
 */
#include "quicklook/intensity_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include "files/errors.h"
#include "quicklook/geo.h"

namespace radar::quicklook {

namespace {

constexpr double kLeft = 92.0, kTop = 96.0, kMargin = 24.0;
constexpr double kPanelW = 760.0, kPanelH = 220.0, kPanelGap = 64.0;
constexpr Font kTickFont{11, false};
constexpr std::int64_t kHour = 3600, kDay = 86400;

// Colours told apart on the page and by most eyes (a storm a colour, in turn).
const Rgb kStormColours[] = {{31, 119, 180}, {214, 39, 40}, {44, 160, 44}, {255, 127, 14},
                             {148, 103, 189}, {140, 86, 75}, {227, 119, 194}, {23, 190, 207}};

std::tm utc(std::int64_t t) {
    const std::time_t s = static_cast<std::time_t>(t);
    std::tm out{};
    gmtime_r(&s, &out);
    return out;
}

std::string time_label(std::int64_t t, std::int64_t step) {
    const std::tm u = utc(t);
    char buf[32];
    // Below a day the hour is shown and the year dropped: 28 August, 06 UTC reads "08-28 06Z".
    if (step < kDay) std::snprintf(buf, sizeof buf, "%02d-%02d %02dZ", u.tm_mon + 1, u.tm_mday, u.tm_hour);
    else std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", u.tm_year + 1900, u.tm_mon + 1, u.tm_mday);
    return buf;
}

// Ticks at whole multiples of a step of hours or days (UTC), at most eight.
std::vector<std::int64_t> time_ticks(std::int64_t lo, std::int64_t hi, std::int64_t& step) {
    static const std::int64_t steps[] = {kHour,    2 * kHour, 3 * kHour, 6 * kHour, 12 * kHour, kDay,
                                         2 * kDay, 5 * kDay,  10 * kDay, 20 * kDay, 50 * kDay,  100 * kDay};
    std::vector<std::int64_t> out;
    // Steps are tried from fine to coarse until one gives eight ticks or fewer; `step` is handed
    // back because time_label chooses its form by it.
    for (std::int64_t s : steps) {
        step = s;
        out.clear();
        // Integer division truncates towards zero, so a positive start needs s - 1 added to round
        // up, while a negative one is rounded up already: with a step of 3600, 5000 starts at 7200
        // and -5000 at -3600.
        const std::int64_t first = (lo >= 0 ? (lo + s - 1) / s : lo / s) * s;
        for (std::int64_t t = first; t <= hi; t += s) out.push_back(t);
        if (out.size() <= 8) break;
    }
    return out;
}

// Built in one place because the layout measures it and the drawing prints it; the two must agree
// for the page to be wide enough.
std::string subtitle(const IntensityData& d) {
    return "Vmax and radius of maximum wind at the table's height, " + std::to_string(d.analyses) +
           (d.analyses == 1 ? " analysis" : " analyses") + " of " + std::to_string(d.storms.size()) +
           (d.storms.size() == 1 ? " storm" : " storms");
}

void marker(cairo_t* cr, double x, double y, Rgb c) {
    // Without a new sub-path cairo would join the arc to a current point left by earlier drawing.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, 3.5, 0, 2 * kPi);
    set_colour(cr, c);
    cairo_fill(cr);
}

}  // namespace

IntensityData intensity_data(const std::vector<season::VortexRow>& rows, const std::string& file) {
    IntensityData d;
    d.file = file;
    for (const season::VortexRow& r : rows) {
        if (!r.time || (!r.vmax && !r.rmw)) continue;
        const std::string name = r.storm.empty() ? "unnamed" : r.storm;
        auto s = std::find_if(d.storms.begin(), d.storms.end(), [&](const StormSeries& x) { return x.storm == name; });
        if (s == d.storms.end()) {
            // The colour goes by order of appearance and repeats after eight storms, so the ninth
            // shares the first one's.
            const Rgb colour = kStormColours[d.storms.size() % std::size(kStormColours)];
            d.storms.push_back({name, colour, {}});
            // push_back may have moved the elements, so the iterator is taken afresh.
            s = d.storms.end() - 1;
        }
        s->rows.push_back(r);
        ++d.analyses;
    }
    if (d.storms.empty()) throw InputError(file, "no analysis with a time and a Vmax or RMW to draw");
    for (StormSeries& s : d.storms) {
        // Stable, so analyses at the same time keep the table's order; the times can be
        // dereferenced because rows without one were skipped above.
        std::stable_sort(s.rows.begin(), s.rows.end(),
                         [](const season::VortexRow& a, const season::VortexRow& b) { return *a.time < *b.time; });
    }
    return d;
}

// Needs t_hi above t_lo, which the layout's padding of at least an hour either side guarantees
// even for a single analysis.
double IntensityLayout::x_of(std::int64_t t) const {
    return panels[0].x + static_cast<double>(t - t_lo) / static_cast<double>(t_hi - t_lo) * panels[0].w;
}

double IntensityLayout::y_of(int panel, double value) const {
    const Box& b = panels[panel];
    return b.bottom() - value / top[panel] * b.h;
}

IntensityLayout intensity_layout(const IntensityData& d) {
    IntensityLayout l;
    std::int64_t lo = std::numeric_limits<std::int64_t>::max(), hi = std::numeric_limits<std::int64_t>::min();
    double most[2] = {0.0, 0.0};
    for (const StormSeries& s : d.storms) {
        for (const season::VortexRow& r : s.rows) {
            lo = std::min(lo, *r.time);
            hi = std::max(hi, *r.time);
            if (r.vmax && std::isfinite(*r.vmax)) most[0] = std::max(most[0], *r.vmax);
            if (r.rmw && std::isfinite(*r.rmw)) most[1] = std::max(most[1], *r.rmw);
        }
    }
    // A little room either side, an hour at least.
    const std::int64_t pad = std::max<std::int64_t>(kHour, (hi - lo) / 20);
    l.t_lo = lo - pad;
    l.t_hi = hi + pad;
    l.t_ticks = time_ticks(l.t_lo, l.t_hi, l.t_step);
    double y = kTop;
    for (int p = 0; p < 2; ++p) {
        l.panels[p] = {kLeft, y, kPanelW, kPanelH};
        // The floor of 10 keeps the scale positive when the panel has no finite value. With a
        // greatest value of 60, the top is first 66, the step 20, and the axis then ends on a tick
        // at 80.
        const double top = std::max(most[p], 10.0) * 1.1;
        const double step = tick_step(0.0, top, 6);
        l.top[p] = std::ceil(top / step) * step;
        l.v_ticks[p] = ticks(0.0, l.top[p], step);
        y += kPanelH + kPanelGap;
    }
    l.key_y = l.panels[1].bottom() + 52.0;
    double right = l.panels[0].right();
    right = std::max(right, kLeft + text_width(subtitle(d), kSubtitleFont));
    l.width = static_cast<int>(std::ceil(right + kMargin));
    // Adding five before dividing rounds the rows of six up: seven storms take two rows, 56 units.
    l.height = static_cast<int>(l.key_y + 28.0 * static_cast<double>((d.storms.size() + 5) / 6) + 40.0);
    return l;
}

Sheet intensity_sheet(const IntensityData& d) {
    const IntensityLayout l = intensity_layout(d);
    Sheet sheet{l.width, l.height, nullptr};
    // The layout is copied since it ends with this call, while the data is held by reference until
    // the drawing runs.
    sheet.draw = [l, &d](cairo_t* cr) {
        text(cr, kLeft, 28, "Intensity of each storm", kTitleFont);
        text(cr, kLeft, 56, subtitle(d), kSubtitleFont);
        const char* names[2] = {"Vmax (m/s)", "Radius of maximum wind (km)"};
        for (int p = 0; p < 2; ++p) {
            const Box& b = l.panels[p];
            cairo_set_line_width(cr, 1.0);
            cairo_set_dash(cr, nullptr, 0, 0);
            // The layout keeps no value step, so it is recovered from the first two ticks for the
            // decimals of the labels.
            const double v_step = l.v_ticks[p].size() > 1 ? l.v_ticks[p][1] - l.v_ticks[p][0] : 1.0;
            for (double v : l.v_ticks[p]) {
                const double yy = l.y_of(p, v);
                cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
                line(cr, b.x, yy, b.right(), yy);
                cairo_set_source_rgb(cr, 0, 0, 0);
                line(cr, b.x - 5, yy, b.x, yy);
                text(cr, b.x - 8, yy, step_number(v, v_step), kTickFont, Align::right);
            }
            for (std::int64_t t : l.t_ticks) {
                const double xx = l.x_of(t);
                cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
                line(cr, xx, b.y, xx, b.bottom());
                cairo_set_source_rgb(cr, 0, 0, 0);
                line(cr, xx, b.bottom(), xx, b.bottom() + 5);
                text(cr, xx, b.bottom() + 14, time_label(t, l.t_step), kTickFont, Align::centre);
            }
            cairo_save(cr);
            cairo_rectangle(cr, b.x, b.y, b.w, b.h);
            cairo_clip(cr);
            for (const StormSeries& s : d.storms) {
                // Absent and non-finite values are treated alike, matching the scan in
                // intensity_layout.
                const auto value = [&](std::size_t n) -> std::optional<double> {
                    const auto& v = p == 0 ? s.rows[n].vmax : s.rows[n].rmw;
                    if (!v || !std::isfinite(*v)) return std::nullopt;
                    return v;
                };
                set_colour(cr, s.colour);
                cairo_set_line_width(cr, 2.0);
                broken_line(
                    cr, s.rows.size(), [&](std::size_t n) { return l.x_of(*s.rows[n].time); },
                    [&](std::size_t n) { return value(n) ? l.y_of(p, *value(n)) : std::nan(""); });
                // The markers show an analysis whose neighbours lack a value, which a line between
                // points could not.
                for (std::size_t n = 0; n < s.rows.size(); ++n) {
                    if (value(n)) marker(cr, l.x_of(*s.rows[n].time), l.y_of(p, *value(n)), s.colour);
                }
            }
            cairo_restore(cr);
            frame(cr, b);
            text(cr, b.x, b.y - 12, names[p], kPanelTitleFont);
        }
        text(cr, kLeft + 0.5 * kPanelW, l.panels[1].bottom() + 32, "time (UTC)", kAxisTitleFont, Align::centre);
        // The storms' key, six to a row.
        for (std::size_t first = 0; first < d.storms.size(); first += 6) {
            std::vector<KeyItem> items;
            for (std::size_t n = first; n < std::min(d.storms.size(), first + 6); ++n) {
                const Rgb c = d.storms[n].colour;
                // The colour is captured by value because the loop's variable is gone when
                // draw_key_row runs the callback.
                items.push_back({[c](cairo_t* k, double x0, double x1, double y) {
                                     set_colour(k, c);
                                     cairo_set_line_width(k, 2.0);
                                     line(k, x0, y, x1, y);
                                     marker(k, 0.5 * (x0 + x1), y, c);
                                 },
                                 d.storms[n].storm});
            }
            draw_key_row(cr, kLeft, l.key_y + 28.0 * static_cast<double>(first / 6), items);
        }
        text(cr, kLeft, l.height - 14, fitted_name(d.file, l.width - kLeft - kMargin, kNoteFont),
             kNoteFont, Align::left, false, kNoteColour);
    };
    return sheet;
}

}  // namespace radar::quicklook
