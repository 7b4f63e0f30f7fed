/*
 * Recognises and reads a vortex structure, taking the first time step of its fields. The radius
 * and height axes must be read first, since their lengths are the shape that each later field is
 * checked against. Required variables throw InputError when absent or mismatched; descriptive
 * texts and the centre sources are optional and stay empty. vortex_info fills the same ProductInfo
 * that products use, from this file's own attribute names.
 */
#include "readback/vortex_structure.h"

#include <cmath>
#include <limits>

#include "files/errors.h"
#include "readback/variables.h"

namespace radar::readback {

namespace {

// Slowest dimension first. The names are compared in this exact order, which is what makes the
// index k * rings + n right for the values read.
const std::vector<std::string> kSection = {"time", "height", "radius"};
const std::vector<std::string> kProfile = {"time", "height"};

std::vector<std::string> dim_names(const NcFile& nc, const NcVar& v) {
    std::vector<std::string> names;
    for (int d : v.dimids) names.push_back(nc.dim(d).name);
    return names;
}

// The first time step of `name`, which runs along `dims`, NaN where
// missing (the system's rule, or the variable's _FillValue).
std::vector<float> first_step(const NcFile& nc, const std::string& file, const std::string& name,
                              const std::vector<std::string>& dims, const std::vector<std::size_t>& lengths) {
    const auto id = nc.find_var(name);
    if (!id) throw InputError(file, "no variable " + name + " (a vortex structure holds one)");
    const NcVar v = nc.var(*id);
    // Equal names also mean an equal number of dimensions, so the shape indices used below are in
    // range.
    if (dim_names(nc, v) != dims) {
        throw InputError(file, "variable " + name + " does not run along the structure's (time, height, radius)");
    }
    // A time dimension may exist with no steps written yet, which leaves no first step to read.
    if (v.shape[0] < 1) throw InputError(file, "variable " + name + " holds no time");
    for (std::size_t n = 1; n < v.shape.size(); ++n) {
        // `lengths` leaves out time, hence n - 1: a shape of {1, 20, 50} is compared with lengths
        // {20, 50}.
        if (v.shape[n] != lengths[n - 1]) throw InputError(file, "variable " + name + " does not match height and radius");
    }
    // Selects one time step from the origin: lengths {20, 50} give start {0, 0, 0} and count {1,
    // 20, 50}. The buffer therefore needs only 20 * 50 = 1000 values however many times the file
    // holds.
    std::vector<std::size_t> start(dims.size(), 0), count = {1};
    count.insert(count.end(), lengths.begin(), lengths.end());
    std::vector<float> values(nc.checked_count(lengths, sizeof(float), "variable " + name));
    nc.get_vara(v.id, start, count, values);
    const auto fill = number_att(nc, v.id, "_FillValue");
    for (float& x : values) {
        // The system's rule comes first; the fill test then catches a marker above -900. A value
        // already turned to NaN equals nothing and passes through unchanged.
        x = present_or_nan(x);
        if (fill && static_cast<double>(x) == *fill) x = std::numeric_limits<float>::quiet_NaN();
    }
    return values;
}

std::vector<double> axis(const NcFile& nc, const std::string& file, const std::string& name) {
    const auto id = nc.find_var(name);
    if (!id) throw InputError(file, "no variable " + name + " (a vortex structure holds one)");
    const NcVar v = nc.var(*id);
    if (dim_names(nc, v) != std::vector<std::string>{name}) {
        throw InputError(file, "variable " + name + " is not the coordinate of its dimension");
    }
    nc.checked_size(v);
    std::vector<double> values = read_doubles(nc, v);
    // The size test guards values[1]. strictly_monotonic also accepts falling axes, so the last
    // test is what refuses 3, 2, 1.
    if (values.size() < 2 || !strictly_monotonic(values.data(), values.size(), 1) || !(values[1] > values[0])) {
        throw InputError(file, "variable " + name + " does not hold two values at least, steadily increasing");
    }
    return values;
}

}  // namespace

bool is_vortex_structure(const NcFile& nc) {
    const auto id = nc.find_var("tangential_wind");
    // Looks at one variable only, so a file that passes may still be refused by
    // read_vortex_structure.
    return id && dim_names(nc, nc.var(*id)) == kSection;
}

ProductInfo vortex_info(const NcFile& nc, const std::string& file) {
    // `kind` and `copy` keep their defaults, as ProductKind has no value for a vortex structure;
    // `kind` therefore says nothing about this file.
    ProductInfo info;
    info.file = file;
    info.storm = trimmed(text_att(nc, NC_GLOBAL, "storm").value_or(""));
    info.flight = trimmed(text_att(nc, NC_GLOBAL, "flight").value_or(""));
    if (const auto id = nc.find_var("time")) {
        const NcVar t = nc.var(*id);
        // A time that is text, empty or not one-dimensional leaves valid_time unset and is not an
        // error.
        if (t.type != NC_CHAR && t.dimids.size() == 1 && t.shape[0] >= 1) {
            std::vector<double> values(t.shape[0]);
            nc.get_var(t.id, values);
            info.valid_time = valid_time(values.front(), text_att(nc, t.id, "units").value_or(""), "");
        }
    }
    return info;
}

VortexStructure read_vortex_structure(const NcFile& nc, const std::string& file) {
    VortexStructure s;
    s.radius = axis(nc, file, "radius");
    s.height = axis(nc, file, "height");
    // levels() and rings() are the sizes of the height and radius just read, so this line must
    // follow both axis calls.
    const std::vector<std::size_t> section = {s.levels(), s.rings()}, profile = {s.levels()};
    s.tangential = first_step(nc, file, "tangential_wind", kSection, section);
    s.radial = first_step(nc, file, "radial_wind", kSection, section);
    s.vertical = first_step(nc, file, "vertical_wind", kSection, section);
    s.reflectivity = first_step(nc, file, "reflectivity", kSection, section);
    s.rmw = first_step(nc, file, "rmw", kProfile, profile);
    s.vmax = first_step(nc, file, "vmax", kProfile, profile);
    s.product = text_att(nc, NC_GLOBAL, "product").value_or("");
    s.centre = text_att(nc, NC_GLOBAL, "centre").value_or("");
    // A structure without this variable, or with one of another shape, is still accepted;
    // centre_source then stays empty, so its size must be checked before indexing by height.
    if (const auto id = nc.find_var("centre_source")) {
        const NcVar v = nc.var(*id);
        if (dim_names(nc, v) == kProfile && v.shape[1] == s.levels()) {
            std::vector<int> all(nc.checked_size(v));
            nc.get_var(v.id, all);
            s.centre_source.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(s.levels()));
        }
    }
    return s;
}

}  // namespace radar::readback
