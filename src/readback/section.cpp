#include "readback/section.h"

#include "files/errors.h"
#include "readback/variables.h"

namespace radar::readback {

namespace {

// Section fields (radius, heading, height, time): element [i][0][k][0].
Field section_field(const NcFile& nc, const ProductInfo& info, const char* name, std::size_t ni, std::size_t nk) {
    const NcVar v = require_var(nc, info, name, {"radius", "heading", "height", "time"});
    if (v.shape[0] != ni || v.shape[2] != nk) {
        throw InputError(info.file, std::string("variable ") + name + " does not match radius and height");
    }
    const std::vector<float> all = read_floats(nc, v);
    const std::size_t nh = v.shape[1], nt = v.shape[3];
    Field out(ni * nk);
    for (std::size_t i = 0; i < ni; ++i) {
        for (std::size_t k = 0; k < nk; ++k) out[i * nk + k] = present_or_nan(all[((i * nh) * nk + k) * nt]);
    }
    return out;
}

std::vector<float> track_field(const NcFile& nc, const ProductInfo& info, const char* name, std::size_t ni) {
    const NcVar v = require_var(nc, info, name, {"radius"});
    if (v.size() != ni) throw InputError(info.file, std::string("variable ") + name + " does not match radius");
    std::vector<float> values = read_floats(nc, v);
    for (float& x : values) x = present_or_nan(x);
    return values;
}

}  // namespace

SectionData read_section(const NcFile& nc, const ProductInfo& info) {
    if (info.kind != ProductKind::profile) {
        throw InputError(info.file, "a " + kind_name(info.kind) + " holds no radius-height section (the section "
                                                                  "picture needs a profile product)");
    }
    SectionData s;
    s.radius = read_doubles(nc, require_var(nc, info, "radius", {"radius"}));
    s.height = read_doubles(nc, require_var(nc, info, "height", {"height"}));
    const std::vector<double> heading = read_doubles(nc, require_var(nc, info, "heading", {"heading"}));
    s.heading = heading.front();
    if (s.ni() < 2 || s.nk() < 2) {
        throw InputError(info.file, "a section of " + std::to_string(s.ni()) + " radii and " +
                                        std::to_string(s.nk()) + " heights is too small to draw (2 x 2 at least)");
    }
    if (!strictly_monotonic(s.radius.data(), s.ni(), 1) || !strictly_monotonic(s.height.data(), s.nk(), 1)) {
        throw InputError(info.file, "radius or height does not change steadily");
    }
    s.tangential = section_field(nc, info, "Tangential_Wind", s.ni(), s.nk());
    s.radial = section_field(nc, info, "Radial_wind", s.ni(), s.nk());
    s.reflectivity = section_field(nc, info, "REFLECTIVITY", s.ni(), s.nk());
    s.speed = section_field(nc, info, "Wind_Speed", s.ni(), s.nk());
    s.altitude_km = track_field(nc, info, "altitude", s.ni());
    s.ws_air = track_field(nc, info, "ws air", s.ni());
    return s;
}

}  // namespace radar::readback
