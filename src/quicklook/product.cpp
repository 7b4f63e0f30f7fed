#include "quicklook/product.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "files/errors.h"
#include "readback/variables.h"

namespace radar::quicklook {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr double kKnotsPerMs = 1.94384;

std::string km_text(double km) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f km", km);
    return buf;
}

void set_column_maximum(PlanData& p, const readback::PlanReader& reader) {
    p.shade = reader.column_maximum();
    p.scale = reflectivity_scale();
    p.what = "Maximum reflectivity";
    p.where = "column maximum";
}

PlanData volume_plan(const readback::PlanReader& reader, Picture picture, double height_km) {
    PlanData p;
    p.grid = reader.grid();
    if (picture == Picture::maxdbz) {
        set_column_maximum(p, reader);
        return p;
    }
    const std::vector<double> levels = reader.levels();
    const std::size_t k = readback::nearest(levels, height_km);
    p.height_km = levels[k];
    p.where = km_text(levels[k]);
    const readback::Wind w = reader.wind(k);
    p.u_kt.resize(w.u.size());
    p.v_kt.resize(w.v.size());
    for (std::size_t n = 0; n < w.u.size(); ++n) {
        const bool both = w.u[n] == w.u[n] && w.v[n] == w.v[n];
        p.u_kt[n] = both ? static_cast<float>(static_cast<double>(w.u[n]) * kKnotsPerMs) : kNaN;
        p.v_kt[n] = both ? static_cast<float>(static_cast<double>(w.v[n]) * kKnotsPerMs) : kNaN;
    }
    if (picture == Picture::wind) {
        p.shade = reader.level("WIND_SPEED", k);
        p.scale = wind_speed_scale(SpeedUnit::metres_per_second);
        p.what = "Wind speed";
    } else if (picture == Picture::tangential) {
        p.shade = reader.level("TANGENTIAL_WIND", k);
        p.scale = tangential_wind_scale();
        p.what = "Tangential wind about the storm centre (counter-clockwise positive)";
    } else {
        p.shade = reader.level("RADIAL_WIND", k);
        p.scale = radial_wind_scale();
        p.what = "Radial wind about the storm centre (outward positive)";
    }
    return p;
}

PlanData display_plan(const readback::PlanReader& reader, const ProductInfo& info, Picture picture,
                      double height_km) {
    PlanData p;
    p.grid = reader.grid();
    if (info.kind == ProductKind::maxdbz_display) {
        if (picture != Picture::maxdbz) {
            throw InputError(info.file, "a maximum-reflectivity display product holds no wind (its wind display "
                                        "product does)");
        }
        set_column_maximum(p, reader);
        return p;
    }
    if (picture != Picture::wind) {
        throw InputError(info.file, "a wind display product holds only the earth-relative wind (the " +
                                        picture_name(picture) + " picture needs a volume product)");
    }
    const std::vector<double> heights = reader.levels();
    if (heights.empty()) throw InputError(info.file, "no wind levels (u_NNNNN and v_NNNNN variables)");
    const std::size_t k = readback::nearest(heights, height_km);
    readback::Wind w = reader.wind(k);
    p.u_kt = std::move(w.u);
    p.v_kt = std::move(w.v);
    p.shade.resize(p.u_kt.size());
    for (std::size_t n = 0; n < p.shade.size(); ++n) p.shade[n] = std::hypot(p.u_kt[n], p.v_kt[n]);
    p.scale = wind_speed_scale(SpeedUnit::knots);
    p.what = "Wind speed";
    p.height_km = heights[k];
    p.where = km_text(heights[k]);
    return p;
}

}  // namespace

std::string picture_name(Picture p) {
    switch (p) {
        case Picture::automatic: return "auto";
        case Picture::maxdbz: return "maxdbz";
        case Picture::wind: return "wind";
        case Picture::tangential: return "tangential";
        case Picture::radial: return "radial";
        case Picture::section: return "section";
    }
    return "picture";
}

PlanData read_plan(const NcFile& nc, const ProductInfo& info, Picture picture, double height_km) {
    if (info.kind == ProductKind::profile) {
        throw InputError(info.file, "a profile product holds a radius-height section, not a plan view (the " +
                                        picture_name(picture) + " picture needs a volume or display product)");
    }
    const readback::PlanReader reader(nc, info);
    if (info.kind == ProductKind::volume) return volume_plan(reader, picture, height_km);
    return display_plan(reader, info, picture, height_km);
}

}  // namespace radar::quicklook
