/*
 * Writes a Structure and its analysis metadata to a netCDF-4 file holding a single time step.
 * Writer first derives the per-level centre arrays, then describes the float variables in two
 * tables whose entries point at the data. It defines dimensions, variables and attributes, leaves
 * define mode, writes the values and commits the product last. The tables drive both the
 * definitions and the writes, so a variable's shape decides its dimensions, chunks and extent in
 * one place. NaN stands for missing in memory and is swapped for the fill value on the way out.
 */
#include "vortex/vortex_product.h"

#include <array>
#include <cmath>
#include <ctime>
#include <limits>
#include <vector>

#include "files/errors.h"
#include "nc/nc_product.h"
#include "vortex/centres.h"

namespace radar::vortex {

namespace {

// Used both for the _FillValue attribute and for the data that put() writes; the two have to be
// the same float, or readers would take missing cells for real values.
constexpr float kFill = -999.9f;
constexpr int kDeflate = 1;

// Which dimensions a variable has: (time, height, radius), (time, height)
// or (time).
enum class Shape { section, profile, scalar };

// `values` is a borrowed pointer: the vector has to outlive the table and, by the time it is
// written, hold exactly as many values as the shape's counts multiply to.
struct Variable {
    const char* name;
    Shape shape;
    const char* units;
    const char* long_name;
    const std::vector<float>* values;  // NaN where missing
};

// The section variables, in the file's order: the means, their coverage,
// the asymmetry.
std::vector<Variable> section_variables(const Structure& s) {
    // Fifteen sections and then two profiles, vmax and rmw. The entries point into `s`, so the
    // list is valid no longer than `s` is.
    return {
        {"tangential_wind", Shape::section, "m s-1",
         "azimuthal mean of the tangential wind about the centre (counter-clockwise positive)", &s.tangential},
        {"radial_wind", Shape::section, "m s-1", "azimuthal mean of the radial wind about the centre (outward positive)",
         &s.radial},
        {"vertical_wind", Shape::section, "m s-1", "azimuthal mean of the vertical wind", &s.vertical},
        {"reflectivity", Shape::section, "dBZ", "azimuthal mean of the reflectivity (in dBZ)", &s.reflectivity},
        {"coverage", Shape::section, "1", "share of the ring's 360 points where the horizontal wind is present",
         &s.coverage},
        {"vertical_wind_coverage", Shape::section, "1", "share of the ring's 360 points where the vertical wind is present",
         &s.vertical_coverage},
        {"reflectivity_coverage", Shape::section, "1", "share of the ring's 360 points where the reflectivity is present",
         &s.reflectivity_coverage},
        {"tangential_wind_wn1_amplitude", Shape::section, "m s-1",
         "amplitude of wavenumber 1 of the tangential wind in the cyclonic sense", &s.vt_wn1_amplitude},
        {"tangential_wind_wn1_phase", Shape::section, "degree",
         "compass bearing of the maximum of wavenumber 1 of the tangential wind in the cyclonic sense", &s.vt_wn1_phase},
        {"tangential_wind_wn2_amplitude", Shape::section, "m s-1",
         "amplitude of wavenumber 2 of the tangential wind in the cyclonic sense", &s.vt_wn2_amplitude},
        {"tangential_wind_wn2_phase", Shape::section, "degree",
         "compass bearing (0 to 180) of the first maximum of wavenumber 2 of the tangential wind in the cyclonic sense",
         &s.vt_wn2_phase},
        {"reflectivity_wn1_amplitude", Shape::section, "dBZ", "amplitude of wavenumber 1 of the reflectivity",
         &s.dbz_wn1_amplitude},
        {"reflectivity_wn1_phase", Shape::section, "degree",
         "compass bearing of the maximum of wavenumber 1 of the reflectivity", &s.dbz_wn1_phase},
        {"reflectivity_wn2_amplitude", Shape::section, "dBZ", "amplitude of wavenumber 2 of the reflectivity",
         &s.dbz_wn2_amplitude},
        {"reflectivity_wn2_phase", Shape::section, "degree",
         "compass bearing (0 to 180) of the first maximum of wavenumber 2 of the reflectivity", &s.dbz_wn2_phase},
        {"vmax", Shape::profile, "m s-1", "largest azimuthal-mean tangential wind in the cyclonic sense", &s.vmax},
        {"rmw", Shape::profile, "km", "radius of the largest azimuthal-mean tangential wind", &s.rmw},
    };
}

// The valid time is written as it stands, without conversion, so this epoch has to match the one
// iso_time uses.
std::string time_units() { return "seconds since 1970-01-01 00:00:00"; }

std::string title(const Analysis& a) {
    // An empty storm or flight drops its phrase: with no storm and flight 12 the title starts
    // "Vortex structure, flight 12: azimuthal means".
    std::string t = "Vortex structure";
    if (!a.storm.empty()) t += " of " + a.storm;
    if (!a.flight.empty()) t += ", flight " + a.flight;
    return t + ": azimuthal means about the storm centre by radius and height";
}

std::string centre_method(const ProductNotes& n) {
    if (!n.find_centre) return "the analysis origin at every height";
    // The text is about 110 characters and %g adds a dozen or so, so it fits; a longer wording
    // needs a larger buffer, since snprintf cuts the text off.
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "the circulation centre of each height's wind within %g km of the analysis origin; the origin where "
                  "none is found",
                  n.search_km);
    return buf;
}

// Keeps references to the structure, analysis and notes, so these have to outlive it;
// write_vortex_product uses it as a temporary within one statement.
class Writer {
public:
    Writer(const Structure& s, const Analysis& a, const ProductNotes& n, const std::string& name)
        : s_(s), a_(a), n_(n), name_(name) {}

    void write(const std::filesystem::path& path) {
        // Checked before the file is created. The time value and put_globals below dereference
        // valid_time without testing it again.
        if (!a_.valid_time) throw InputError(n_.input, "the analysis's time does not read (time and its units)");
        const std::vector<Variable> vars = section_variables(s_);
        centre_x_.resize(s_.levels());
        centre_y_.resize(s_.levels());
        lat_.resize(s_.levels());
        lon_.resize(s_.levels());
        source_.resize(s_.levels());
        for (std::size_t k = 0; k < s_.levels(); ++k) {
            const Centre& c = s_.centres[k];
            const readback::LatLon p = centre_position(a_, c);
            centre_x_[k] = static_cast<float>(c.x_km);
            centre_y_[k] = static_cast<float>(c.y_km);
            lat_[k] = static_cast<float>(p.lat);
            lon_[k] = static_cast<float>(p.lon);
            // These codes have to stay in step with flag_values and the order of the words in
            // flag_meanings further down.
            source_[k] = c.source == CentreSource::origin ? 0 : c.source == CentreSource::found ? 1 : 2;
        }
        constexpr float nan = std::numeric_limits<float>::quiet_NaN();
        // One-element vectors let the scalars go through the same put() as the larger variables,
        // with NaN for an empty tilt.
        tilt_ = {s_.tilt_km ? static_cast<float>(*s_.tilt_km) : nan};
        bearing_ = {s_.tilt_bearing ? static_cast<float>(*s_.tilt_bearing) : nan};
        // The order matters: entries 2 and 3 are picked by position below to receive the latitude
        // and longitude standard names.
        std::vector<Variable> more = {
            {"centre_x", Shape::profile, "km", "centre's distance east of the analysis origin", &centre_x_},
            {"centre_y", Shape::profile, "km", "centre's distance north of the analysis origin", &centre_y_},
            {"centre_latitude", Shape::profile, "degrees_north", "latitude of the centre", &lat_},
            {"centre_longitude", Shape::profile, "degrees_east", "longitude of the centre", &lon_},
            {"tilt", Shape::scalar, "km",
             "distance of the centre at the upper tilt height from the centre at the lower", &tilt_},
            {"tilt_bearing", Shape::scalar, "degree",
             "compass bearing of the centre at the upper tilt height from the centre at the lower", &bearing_},
        };

        // A size estimate: 64 KiB, 4 KiB per variable with 8 to spare, and 8 bytes per value,
        // twice a float's size. With 17 and 6 table entries the fixed part is 65536 + 4096 * 31 =
        // 192512; 20 levels by 50 rings add 8000 bytes per section.
        std::uintmax_t bytes = 65536 + 4096 * (vars.size() + more.size() + 8);
        for (const Variable& v : vars) bytes += 8 * v.values->size();
        // The netCDF-4 format allows chunking and compression, while the classic model keeps to
        // the older data model, where definitions belong to define mode.
        NcProduct product(path, NC_NETCDF4 | NC_CLASSIC_MODEL, name_, NcProduct::Room{bytes});
        NcFile& nc = product.file();
        // The ids set here are read by dims(), so the dimensions have to be defined before any
        // variable.
        nc.def_dim("time", NC_UNLIMITED, time_dim_);
        nc.def_dim("height", s_.levels(), height_dim_);
        nc.def_dim("radius", s_.rings(), radius_dim_);

        const int time_id = coordinate(nc, "time", NC_DOUBLE, time_dim_);
        nc.put_att_text(time_id, "standard_name", "time");
        nc.put_att_text(time_id, "long_name", "time of the analysis");
        nc.put_att_text(time_id, "units", time_units());
        nc.put_att_text(time_id, "calendar", "standard");
        nc.put_att_text(time_id, "axis", "T");
        const int height_id = coordinate(nc, "height", NC_FLOAT, height_dim_);
        nc.put_att_text(height_id, "standard_name", "altitude");
        nc.put_att_text(height_id, "long_name", "height of the analysis level");
        nc.put_att_text(height_id, "units", "km");
        nc.put_att_text(height_id, "positive", "up");
        nc.put_att_text(height_id, "axis", "Z");
        const int radius_id = coordinate(nc, "radius", NC_FLOAT, radius_dim_);
        nc.put_att_text(radius_id, "long_name", "distance from the centre of the height");
        nc.put_att_text(radius_id, "units", "km");

        // ids[n] belongs to vars[n], and more_ids[n] to more[n]; the write loops below rely on
        // that pairing.
        std::vector<int> ids;
        for (const Variable& v : vars) ids.push_back(define(nc, v));
        std::vector<int> more_ids;
        for (const Variable& v : more) more_ids.push_back(define(nc, v));
        nc.put_att_text(more_ids[2], "standard_name", "latitude");
        nc.put_att_text(more_ids[3], "standard_name", "longitude");
        int source_id = 0;
        // Integer codes do not fit the float tables, so this variable is defined and written by
        // hand.
        nc.def_var("centre_source", NC_INT, {time_dim_, height_dim_}, source_id);
        nc.put_att_text(source_id, "long_name", "how the centre of the height was placed");
        nc.put_att_int(source_id, "flag_values", std::array<int, 3>{0, 1, 2});
        nc.put_att_text(source_id, "flag_meanings", "analysis_origin circulation_centre no_centre_found_origin_kept");
        put_globals(nc);
        // Definitions and attributes end here; the data writes that follow need the file out of
        // define mode.
        nc.enddef();

        const double t = static_cast<double>(*a_.valid_time);
        // Time is unlimited and so starts with no records; this and the other writes fill record 0
        // with explicit counts of 1.
        nc.put_one(time_id, {0}, {1}, t);
        put_axis(nc, height_id, s_.height);
        put_axis(nc, radius_id, s_.radius);
        for (std::size_t n = 0; n < vars.size(); ++n) put(nc, ids[n], vars[n].shape, *vars[n].values);
        for (std::size_t n = 0; n < more.size(); ++n) put(nc, more_ids[n], more[n].shape, *more[n].values);
        nc.put_vara(source_id, {0, 0}, {1, s_.levels()}, source_);
        // Comes last, so an exception thrown by an earlier step skips the commit.
        product.close_and_commit();
    }

private:
    int coordinate(NcFile& nc, const char* name, nc_type type, int dim) {
        int id = 0;
        nc.def_var(name, type, {dim}, id);
        return id;
    }

    // Rank and order have to match counts(). Radius varies fastest, as in Structure's level *
    // rings + ring, so the arrays are written without reordering.
    std::vector<int> dims(Shape shape) const {
        if (shape == Shape::section) return {time_dim_, height_dim_, radius_dim_};
        if (shape == Shape::profile) return {time_dim_, height_dim_};
        return {time_dim_};
    }

    std::vector<std::size_t> counts(Shape shape) const {
        if (shape == Shape::section) return {1, s_.levels(), s_.rings()};
        if (shape == Shape::profile) return {1, s_.levels()};
        return {1};
    }

    int define(NcFile& nc, const Variable& v) {
        int id = 0;
        const std::vector<int> d = dims(v.shape);
        nc.def_var(v.name, NC_FLOAT, d, id);
        // The chunk is the whole extent of one time step, so a variable is compressed and read
        // back as a single piece.
        const std::vector<std::size_t> chunks = counts(v.shape);
        nc.def_var_chunking(id, chunks);
        nc.def_var_deflate(id, true, kDeflate);
        nc.put_att_text(id, "long_name", v.long_name);
        nc.put_att_text(id, "units", v.units);
        // Has to be of the variable's own type and set before data is written.
        nc.put_att_float(id, "_FillValue", kFill);
        // Names two variables of the second table; renaming them there means changing this text as
        // well.
        if (v.shape == Shape::section) nc.put_att_text(id, "coordinates", "centre_latitude centre_longitude");
        return id;
    }

    static void put_axis(NcFile& nc, int id, const std::vector<double>& values) {
        std::vector<float> out;
        // Narrowed to the float type of the axis variables. There is no fill handling, as heights
        // and radii are not expected to be missing.
        for (double v : values) out.push_back(static_cast<float>(v));
        nc.put_vara(id, {0}, {out.size()}, out);
    }

    // The values with the fill value where they are missing.
    void put(NcFile& nc, int id, Shape shape, const std::vector<float>& values) {
        std::vector<float> out(values.size());
        // Works on a copy, so the Structure keeps its NaN values.
        for (std::size_t n = 0; n < values.size(); ++n) out[n] = std::isnan(values[n]) ? kFill : values[n];
        const std::vector<std::size_t> start(counts(shape).size(), 0);
        const std::vector<std::size_t> count = counts(shape);
        nc.put_vara(id, start, count, out);
    }

    void put_globals(NcFile& nc) const {
        const Settings& st = n_.settings;
        nc.put_att_text(NC_GLOBAL, "Conventions", "CF-1.8");
        nc.put_att_text(NC_GLOBAL, "title", title(a_));
        nc.put_att_text(NC_GLOBAL, "source", n_.source);
        nc.put_att_text(NC_GLOBAL, "history", n_.history);
        nc.put_att_text(NC_GLOBAL, "product", n_.input);
        nc.put_att_text(NC_GLOBAL, "storm", a_.storm);
        nc.put_att_text(NC_GLOBAL, "flight", a_.flight);
        nc.put_att_text(NC_GLOBAL, "analysis_time", iso_time(*a_.valid_time));
        nc.put_att_double(NC_GLOBAL, "origin_latitude", a_.origin.lat);
        nc.put_att_double(NC_GLOBAL, "origin_longitude", a_.origin.lon);
        nc.put_att_text(NC_GLOBAL, "centre", centre_method(n_));
        // Ring n lies at n * spacing, so radius[1] is the spacing really used, even when the
        // setting was 0 and the grid's own was taken. With a single ring there is no radius[1],
        // and the setting is written.
        nc.put_att_double(NC_GLOBAL, "ring_spacing_km", s_.rings() > 1 ? s_.radius[1] : st.dr_km);
        nc.put_att_int(NC_GLOBAL, "azimuths", kAzimuths);
        nc.put_att_double(NC_GLOBAL, "coverage_needed", st.coverage);
        nc.put_att_text(NC_GLOBAL, "storm_relative", st.storm_relative ? "yes" : "no");
        if (st.storm_relative) {
            nc.put_att_double(NC_GLOBAL, "storm_motion_eastward_m_s", st.motion_u);
            nc.put_att_double(NC_GLOBAL, "storm_motion_northward_m_s", st.motion_v);
        }
        // Reduced to the sign in the same way as in reduce, where a setting of 0 counts as +1.
        nc.put_att_int(NC_GLOBAL, "cyclonic_sense", st.sense < 0 ? -1 : 1);
        nc.put_att_double(NC_GLOBAL, "tilt_lower_height_km", st.tilt_lower_km);
        nc.put_att_double(NC_GLOBAL, "tilt_upper_height_km", st.tilt_upper_km);
        // The heights above are those asked for; these are the levels matched to them. Asking for
        // 2 km may give 2.25 km, and a height with no level near enough leaves the attribute out.
        if (s_.tilt_lower) nc.put_att_double(NC_GLOBAL, "tilt_lower_level_km", s_.height[*s_.tilt_lower]);
        if (s_.tilt_upper) nc.put_att_double(NC_GLOBAL, "tilt_upper_level_km", s_.height[*s_.tilt_upper]);
    }

    const Structure& s_;
    const Analysis& a_;
    const ProductNotes& n_;
    std::string name_;
    int time_dim_ = 0, height_dim_ = 0, radius_dim_ = 0;
    // Members and not locals of a helper, because the second table holds pointers to them until
    // the data is written.
    std::vector<float> centre_x_, centre_y_, lat_, lon_, tilt_, bearing_;
    std::vector<int> source_;
};

}  // namespace

void write_vortex_product(const Structure& s, const Analysis& a, const ProductNotes& notes,
                          const std::filesystem::path& path, const std::string& name) {
    Writer(s, a, notes, name).write(path);
}

std::string iso_time(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    // Gives UTC whatever the local time zone and fills the caller's own struct instead of shared
    // storage. An input of 86400 becomes 1970-01-02T00:00:00Z.
    gmtime_r(&t, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return stamp;
}

}  // namespace radar::vortex
