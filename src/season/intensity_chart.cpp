/*
 * Draws a storm's Vmax and RMW as one SVG string, with a shared time axis and a value axis for
 * each on the left and right. The entry function filters and sorts pointers to the caller's rows,
 * then fixes the time range and both scales before it writes any markup, because grid, labels and
 * points are all placed by them. Elements are appended in painting order, so the two series come
 * last and lie over the grid. With no row to plot the result is an empty string.
 */
#include "season/intensity_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>

#include "season/html.h"

namespace radar::season {

namespace {

constexpr double kWidth = 600, kHeight = 190;
constexpr double kLeft = 52, kRight = 52, kTop = 26, kBottom = 36;
// 600 - 52 - 52 = 496 wide and 190 - 26 - 36 = 128 high.
constexpr double kPlotW = kWidth - kLeft - kRight, kPlotH = kHeight - kTop - kBottom;
const char* const kVmaxColour = "#b8322a";
const char* const kRmwColour = "#1f5f99";

// Serves coordinates as well as tooltip values. It counts on a numeric locale with a decimal
// point, since a decimal comma would break the x,y pairs of a polyline.
std::string num(double v) {
    char s[32];
    std::snprintf(s, sizeof s, "%.1f", v);
    return s;
}

// A step of 1, 2 or 5 times a power of ten giving at most `most` intervals up to `top`.
double nice_step(double top, int most) {
    // `top` must be above zero for the logarithm. For 63 and 4 intervals, raw is 15.75 and p is
    // 10; 10 is too small, so the step is 20.
    const double raw = top / most;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * p >= raw) return m * p;
    }
    return 10.0 * p;
}

// `top` is a whole number of steps, which lets the tick count be recovered by rounding their
// quotient.
struct Axis {
    double top = 1.0, step = 1.0;  // from 0 to top
};

// Leaves at least 5% of headroom above the largest value. For 78 the step is 20 and the first top
// 80, which is under 81.9, so the top becomes 100. The 1e-9 keeps a value that is already a
// multiple of the step from gaining an interval through rounding. A largest value of zero or less
// is treated as 1, giving an axis from 0 to 1.5.
Axis value_axis(double largest) {
    Axis a;
    if (!(largest > 0)) largest = 1.0;
    a.step = nice_step(largest, 4);
    a.top = std::ceil(largest / a.step - 1e-9) * a.step;
    if (a.top < largest * 1.05) a.top += a.step;
    return a;
}

// Steps of a day or more need only the date; shorter ones show day, hour and minute, as in
// 25/1200Z.
std::string time_label(std::int64_t t, std::int64_t step) {
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    char s[32];
    std::strftime(s, sizeof s, step >= 86400 ? "%b %d" : "%d/%H%MZ", &tm);
    return s;
}

// Time ticks: whole steps of 1, 3, 6, 12 hours or 1, 2, 5, 10, 20 days, at most six.
std::int64_t time_step(std::int64_t span) {
    // The division drops the remainder, so a step is accepted for any span shorter than seven of
    // it. A span of 25 hours gives 25, then 8, then 4, and so takes the 6-hour step.
    for (const std::int64_t s : {3600, 3 * 3600, 6 * 3600, 12 * 3600, 86400, 2 * 86400, 5 * 86400, 10 * 86400,
                                 20 * 86400, 50 * 86400}) {
        if (span / s <= 6) return s;
    }
    return 100 * 86400;
}

// One series' polylines (broken where a value is missing) and its markers.
std::string series(const std::vector<const VortexRow*>& rows, std::optional<double> VortexRow::*field,
                   const std::function<double(std::int64_t)>& x, const Axis& axis, const char* colour,
                   bool dashed, bool squares, const char* what, const char* unit) {
    std::string out;
    std::string points;
    int in_run = 0;
    auto flush = [&] {
        // A single point makes no line and shows only as a marker: 40, 45, missing, 50 gives one
        // line through the first two and a lone marker for the last.
        if (in_run >= 2) {
            out += "<polyline fill=\"none\" stroke=\"" + std::string(colour) + "\" stroke-width=\"2\"" +
                   (dashed ? " stroke-dasharray=\"6 4\"" : "") + " points=\"" + points + "\"/>";
        }
        points.clear();
        in_run = 0;
    };
    // Markers are gathered apart from the lines and appended after them, so no line of this series
    // is painted over its markers.
    std::string marks;
    for (const VortexRow* r : rows) {
        const std::optional<double>& v = r->*field;
        if (!v || !std::isfinite(*v)) {
            flush();
            continue;
        }
        // The time is read without a test because the caller passes only rows that have one.
        const double px = x(*r->time);
        // SVG's y grows downwards, hence the 1 minus the fraction: 50 on an axis up to 100 lands
        // at 26 + 128 * 0.5 = 90. The clamp holds negative values on the base line, while the
        // tooltip still gives the real number.
        const double py = kTop + kPlotH * (1.0 - std::clamp(*v / axis.top, 0.0, 1.0));
        if (!points.empty()) points += ' ';
        points += num(px) + "," + num(py);
        ++in_run;
        const std::string tip = html_text(utc_text(*r->time) + (r->flight.empty() ? "" : ", " + r->flight) + ": " + what + " " +
                                         num(*v) + " " + unit);
        if (squares) {
            marks += "<rect x=\"" + num(px - 3.5) + "\" y=\"" + num(py - 3.5) +
                     "\" width=\"7\" height=\"7\" fill=\"#fff\" stroke=\"" + colour + "\" stroke-width=\"2\">";
            marks += "<title>" + tip + "</title></rect>";
        } else {
            marks += "<circle cx=\"" + num(px) + "\" cy=\"" + num(py) + "\" r=\"3.5\" fill=\"" + colour + "\">";
            marks += "<title>" + tip + "</title></circle>";
        }
    }
    flush();
    return out + marks;
}

}  // namespace

std::string intensity_chart(const std::vector<VortexRow>& all, const std::string& storm) {
    std::vector<const VortexRow*> rows;
    double vmax_top = 0, rmw_top = 0;
    for (const VortexRow& r : all) {
        const bool v = r.vmax && std::isfinite(*r.vmax);
        const bool m = r.rmw && std::isfinite(*r.rmw);
        // A row with neither value is left out altogether and does not interrupt a line; a row
        // with just one stays and interrupts the other series.
        if (!r.time || (!v && !m)) continue;
        rows.push_back(&r);
        if (v) vmax_top = std::max(vmax_top, *r.vmax);
        if (m) rmw_top = std::max(rmw_top, *r.rmw);
    }
    if (rows.empty()) return {};
    // Lines join points in row order, so the rows must be in time order; rows of equal time keep
    // the order they came in.
    std::stable_sort(rows.begin(), rows.end(), [](const VortexRow* a, const VortexRow* b) { return *a->time < *b->time; });

    std::int64_t t0 = *rows.front()->time, t1 = *rows.back()->time;
    // Without a minimum span a single row would give t1 equal to t0 and a division by zero in `x`.
    // One row at time t gets the range t - 1800 to t + 1800.
    if (t1 - t0 < 3600) {  // one analysis, or several close together: an hour about them
        const std::int64_t mid = t0 + (t1 - t0) / 2;
        t0 = mid - 1800;
        t1 = mid + 1800;
    }
    // A little room either side, so that no point sits on an axis.
    const std::int64_t pad = (t1 - t0) / 25;
    // The padding comes to about 1/27 of the widened range, some 18 units of the plot at each end.
    t0 -= pad;
    t1 += pad;
    const std::int64_t step = time_step(t1 - t0);
    // t0 and t1 are captured by reference, so they must have their final values before the first
    // call and stay unchanged after it.
    const auto x = [&](std::int64_t t) { return kLeft + kPlotW * static_cast<double>(t - t0) / static_cast<double>(t1 - t0); };
    const Axis vaxis = value_axis(vmax_top), raxis = value_axis(rmw_top);

    std::string s = "<svg class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + num(kWidth) + " " +
                    num(kHeight) + "\" width=\"" + num(kWidth) + "\" height=\"" + num(kHeight) +
                    "\" role=\"img\" aria-label=\"" +
                    html_text("Intensity of " + storm + ": Vmax and RMW at 2 km against time") + "\">";
    s += "<title>" + html_text("Intensity of " + storm + ": Vmax (m/s) and RMW (km) at 2 km") + "</title>";
    s += "<rect x=\"" + num(kLeft) + "\" y=\"" + num(kTop) + "\" width=\"" + num(kPlotW) + "\" height=\"" + num(kPlotH) +
         "\" fill=\"#fbfbfb\" stroke=\"#999\"/>";
    // Value grid and both value axes: lines at the Vmax ticks, RMW labels at the same heights.
    const int ticks = static_cast<int>(std::lround(vaxis.top / vaxis.step));
    s += "<g font-size=\"11\" fill=\"#333\">";
    for (int i = 0; i <= ticks; ++i) {
        const double y = kTop + kPlotH * (1.0 - static_cast<double>(i) / ticks);
        // The lowest and highest ticks get no line, as the frame is already drawn there.
        if (i > 0 && i < ticks) {
            s += "<line x1=\"" + num(kLeft) + "\" x2=\"" + num(kLeft + kPlotW) + "\" y1=\"" + num(y) + "\" y2=\"" + num(y) +
                 "\" stroke=\"#e2e2e2\"/>";
        }
        char v[32];
        std::snprintf(v, sizeof v, "%g", vaxis.step * i);
        s += "<text x=\"" + num(kLeft - 5) + "\" y=\"" + num(y + 4) + "\" text-anchor=\"end\" fill=\"" + kVmaxColour +
             "\">" + v + "</text>";
    }
    // The right axis is divided by its own step count: 4 steps put its labels 32 units apart, 5
    // steps 25.6.
    const int rticks = static_cast<int>(std::lround(raxis.top / raxis.step));
    for (int i = 0; i <= rticks; ++i) {
        const double y = kTop + kPlotH * (1.0 - static_cast<double>(i) / rticks);
        char v[32];
        std::snprintf(v, sizeof v, "%g", raxis.step * i);
        s += "<text x=\"" + num(kLeft + kPlotW + 5) + "\" y=\"" + num(y + 4) + "\" fill=\"" + kRmwColour + "\">" + v +
             "</text>";
    }
    // Time ticks at whole steps (UTC).
    for (std::int64_t t = (t0 + step - 1) / step * step; t <= t1; t += step) {
        const double px = x(t);
        s += "<line x1=\"" + num(px) + "\" x2=\"" + num(px) + "\" y1=\"" + num(kTop + kPlotH) + "\" y2=\"" +
             num(kTop + kPlotH + 4) + "\" stroke=\"#666\"/>";
        s += "<text x=\"" + num(px) + "\" y=\"" + num(kTop + kPlotH + 16) + "\" text-anchor=\"middle\">" +
             html_text(time_label(t, step)) + "</text>";
    }
    s += "<text x=\"" + num(kLeft + kPlotW / 2) + "\" y=\"" + num(kHeight - 4) + "\" text-anchor=\"middle\">time (UTC)</text>";
    s += "<text transform=\"translate(14 " + num(kTop + kPlotH / 2) + ") rotate(-90)\" text-anchor=\"middle\" fill=\"" +
         kVmaxColour + "\">Vmax (m/s)</text>";
    s += "<text transform=\"translate(" + num(kWidth - 10) + " " + num(kTop + kPlotH / 2) +
         ") rotate(90)\" text-anchor=\"middle\" fill=\"" + kRmwColour + "\">RMW (km)</text>";
    // Legend above the plot.
    s += "<line x1=\"" + num(kLeft) + "\" x2=\"" + num(kLeft + 22) + "\" y1=\"12\" y2=\"12\" stroke=\"" + kVmaxColour +
         "\" stroke-width=\"2\"/><text x=\"" + num(kLeft + 27) + "\" y=\"16\">Vmax at 2 km (m/s)</text>";
    s += "<line x1=\"" + num(kLeft + 160) + "\" x2=\"" + num(kLeft + 182) + "\" y1=\"12\" y2=\"12\" stroke=\"" + kRmwColour +
         "\" stroke-width=\"2\" stroke-dasharray=\"6 4\"/><text x=\"" + num(kLeft + 187) +
         "\" y=\"16\">RMW at 2 km (km)</text>";
    s += "</g>";
    // The dash flags and colours repeat what the legend shows, solid for Vmax and dashed for RMW,
    // and must change with it. Each series is scaled by its own axis.
    s += series(rows, &VortexRow::vmax, x, vaxis, kVmaxColour, false, false, "Vmax", "m/s");
    s += series(rows, &VortexRow::rmw, x, raxis, kRmwColour, true, true, "RMW", "km");
    s += "</svg>";
    return s;
}

}  // namespace radar::season
