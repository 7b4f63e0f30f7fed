#pragma once
// Drawing the pictures with cairo: the plan view on a latitude-longitude
// frame (north up, east right, one degree of longitude shrunk by the cosine
// of the middle latitude so that kilometres are square), and the
// radius-height sections of a profile product.  The output format follows
// the file name's extension; the file appears under its name only when
// complete.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "quicklook/product.h"

namespace radar::quicklook {

enum class Format { png, svg, pdf };

// By the extension, in any case: .png, .svg, .pdf; nothing for others.
std::optional<Format> format_of(const std::filesystem::path& path);
std::string extension_of(Format f);  // "png", "svg", "pdf"

inline constexpr double kRingSpacingKm = 50.0;

struct PlanOptions {
    bool vectors = false;          // arrows instead of barbs
    std::optional<LatLon> centre;  // range rings and a cross about it
    std::string centre_note;       // where the centre comes from, for the footnote
};

// A box on the page, in pixels (points for PDF), y downwards.
struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    double right() const { return x + w; }
    double bottom() const { return y + h; }
};

// A vertical colour bar: class 0 at the bottom.
struct ColourBar {
    Box box;
    std::size_t classes = 0;
    // Centre of the box of class c.
    double y_of_class(std::size_t c) const;
    double centre_x() const { return box.x + 0.5 * box.w; }
};

struct PlanLayout {
    int width = 0, height = 0;
    Box map;
    double lat_s = 0, lat_n = 0, lon_w = 0, lon_e = 0;  // the map's edges
    double lat_step = 0, lon_step = 0;
    std::vector<double> lat_ticks, lon_ticks;
    ColourBar bar;
    Box missing_swatch;  // the "no data" key below the bar

    double x_of(double lon) const { return map.x + (lon - lon_w) / (lon_e - lon_w) * map.w; }
    double y_of(double lat) const { return map.y + (lat_n - lat) / (lat_n - lat_s) * map.h; }
    LatLon at(double px, double py) const;
};

PlanLayout plan_layout(const PlanData& data);

// The second line of a plan picture: "Maximum reflectivity, column maximum".
std::string plan_subtitle(const PlanData& data, const ProductInfo& info);

// Draws the plan picture into `path` (format by extension); `name` is how
// errors call the output.  Throws ProductError, leaving nothing under `path`.
void write_plan(const PlanData& data, const ProductInfo& info, const PlanOptions& options,
                const std::filesystem::path& path, const std::string& name);

struct SectionLayout {
    int width = 0, height = 0;
    double r_lo = 0, r_hi = 0;  // radius at the panels' left and right edges
    double z_lo = 0, z_hi = 0;  // height at the sections' bottom and top
    Box panels[3];              // tangential, radial, reflectivity
    ColourBar bars[3];
    Box flight;                 // flight-level panel beneath
    double speed_hi = 0;        // its top, m/s (bottom 0)
    std::vector<double> r_ticks, z_ticks, speed_ticks;

    double x_of(double radius) const;
    double y_of(int panel, double height_km) const;
    double flight_y_of(double speed) const;
};

SectionLayout section_layout(const SectionData& data);

void write_section(const SectionData& data, const ProductInfo& info, const std::filesystem::path& path,
                   const std::string& name);

// The analysis wind speed at the aircraft's altitude, along the radius:
// linear in height between the two levels around it, NaN where either is
// missing or the altitude lies outside the levels.
std::vector<float> speed_at_flight_level(const SectionData& data);

}  // namespace radar::quicklook
