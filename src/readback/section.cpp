/*
 * Loads the section of a profile product into memory for drawing. The coordinates are read and
 * checked first, because their dimension ids then tell how each wind and reflectivity variable is
 * laid out, whatever order its dimensions have in the file. Each field is rearranged to radius
 * slowest, and the flight-level arrays follow along the same radius. A failed check throws
 * InputError, so no partly filled section is returned.
 */
#include "readback/section.h"

#include "files/errors.h"
#include "readback/axes.h"
#include "readback/variables.h"

namespace radar::readback {

namespace {

// A one-dimensional coordinate, its variable named like its dimension.
NcVar coordinate(const NcFile& nc, const ProductInfo& info, const char* name) {
    // Asking for the single dimension `name` also makes require_var reject an empty coordinate.
    return require_var(nc, info, name, {name});
}

// A section field, [i * nk + k]: radius slowest, as the product stores it.
Field section_field(const NcFile& nc, const ProductInfo& info, const char* name, const Axes& axes) {
    const auto id = nc.find_var(name);
    if (!id) throw InputError(info.file, std::string("no variable ") + name + " (a " + kind_name(info.kind) + " holds one)");
    const OnAxes on(nc, info, nc.var(*id), axes);
    if (!on.has_levels()) {
        throw InputError(info.file, std::string("variable ") + name + " does not match radius and height");
    }
    const Field all = on.all();  // [i + ni * k]
    const std::size_t ni = on.columns(), nk = on.levels();
    Field out(ni * nk);
    // Swaps the order from radius fastest to radius slowest. With ni = 3 and nk = 2, the point i =
    // 1, k = 1 moves from all[1 + 3 * 1] = all[4] to out[1 * 2 + 1] = out[3].
    for (std::size_t i = 0; i < ni; ++i) {
        for (std::size_t k = 0; k < nk; ++k) out[i * nk + k] = all[i + ni * k];
    }
    return out;
}

// A flight-level array along the radius, by the product's name or the copy's.
std::vector<float> track_field(const NcFile& nc, const ProductInfo& info, const char* name, const char* copy_name,
                               const Axes& axes) {
    auto id = nc.find_var(name);
    // The product's "ws air" contains a blank, so a copy may hold it as "ws_air".
    if (!id) id = nc.find_var(copy_name);
    if (!id) throw InputError(info.file, std::string("no variable ") + name + " (a " + kind_name(info.kind) + " holds one)");
    // Works on a copy of the axes with the height removed: -1 is no valid dimension id, and these
    // arrays have a radius but no height. The caller's axes stay intact for other fields.
    Axes along = axes;
    along.level = -1;
    return OnAxes(nc, info, nc.var(*id), along).level(0);
}

}  // namespace

SectionData read_section(const NcFile& nc, const ProductInfo& info) {
    // Checked before any variable is looked up, so another product gets this explanation and not a
    // complaint about a missing variable.
    if (info.kind != ProductKind::profile) {
        throw InputError(info.file, "a " + kind_name(info.kind) + " holds no radius-height section (the section "
                                                                  "picture needs a profile product)");
    }
    SectionData s;
    const NcVar radius = coordinate(nc, info, "radius"), height = coordinate(nc, info, "height");
    s.radius = read_doubles(nc, radius);
    s.height = read_doubles(nc, height);
    const auto heading_id = nc.find_var("heading");
    if (!heading_id) throw InputError(info.file, "no variable heading (a " + kind_name(info.kind) + " holds one)");
    const NcVar heading = nc.var(*heading_id);
    // One value is needed for front() below; further values are read but not used.
    if (heading.size() < 1) throw InputError(info.file, "variable heading is empty");
    s.heading = read_doubles(nc, heading).front();
    if (s.ni() < 2 || s.nk() < 2) {
        throw InputError(info.file, "a section of " + std::to_string(s.ni()) + " radii and " +
                                        std::to_string(s.nk()) + " heights is too small to draw (2 x 2 at least)");
    }
    // Rising and falling axes both pass; a repeated or non-finite value does not.
    if (!strictly_monotonic(s.radius.data(), s.ni(), 1) || !strictly_monotonic(s.height.data(), s.nk(), 1)) {
        throw InputError(info.file, "radius or height does not change steadily");
    }
    Axes axes;
    // Index 0 is valid because coordinate() has established that each variable has exactly one
    // dimension.
    axes.column = radius.dimids[0];
    axes.level = height.dimids[0];
    s.tangential = section_field(nc, info, "Tangential_Wind", axes);
    s.radial = section_field(nc, info, "Radial_wind", axes);
    s.reflectivity = section_field(nc, info, "REFLECTIVITY", axes);
    s.speed = section_field(nc, info, "Wind_Speed", axes);
    s.altitude_km = track_field(nc, info, "altitude", "altitude", axes);
    s.ws_air = track_field(nc, info, "ws air", "ws_air", axes);
    return s;
}

}  // namespace radar::readback
