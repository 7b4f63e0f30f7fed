#pragma once
// The plan view: a field on a latitude-longitude frame (north up, east
// right, one degree of longitude shrunk by the cosine of the middle
// latitude so that kilometres are square), its colour bar, the wind as
// barbs or arrows, range rings about the storm centre.
#include <optional>
#include <string>
#include <vector>

#include "quicklook/draw.h"
#include "quicklook/page.h"
#include "quicklook/product.h"

namespace radar::quicklook {

inline constexpr double kRingSpacingKm = 50.0;

struct PlanOptions {
    bool vectors = false;          // arrows instead of barbs
    std::optional<LatLon> centre;  // range rings and a cross about it
    std::string centre_note;       // where the centre comes from, for the footnote
};

struct PlanLayout {
    int width = 0, height = 0;
    Box map;
    double lat_s = 0, lat_n = 0, lon_w = 0, lon_e = 0;  // the map's edges
    double lat_step = 0, lon_step = 0;
    std::vector<double> lat_ticks, lon_ticks;
    ColourBar bar;
    Box missing_swatch;  // the "no data" key below the bar
    double wind_key_y = 0;  // where the key of barbs or arrows starts

    double x_of(double lon) const { return map.x + (lon - lon_w) / (lon_e - lon_w) * map.w; }
    double y_of(double lat) const { return map.y + (lat_n - lat) / (lat_n - lat_s) * map.h; }
    LatLon at(double px, double py) const;
};

PlanLayout plan_layout(const PlanData& data, const ProductInfo& info);

// The second line of a plan picture: "Maximum reflectivity, column maximum".
std::string plan_subtitle(const PlanData& data, const ProductInfo& info);

// The plan picture, ready to be drawn.
Sheet plan_sheet(const PlanData& data, const ProductInfo& info, const PlanOptions& options);

}  // namespace radar::quicklook
