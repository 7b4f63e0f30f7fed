// vortexcast on any grid of values and any option values: the input bytes
// choose a small volume product (or CF copy) — its sizes, spacings, origin,
// the storm motion it records or not, every value of its fields (NaN,
// infinities and -999.9 among them) — and the values of the method's
// options.  For one input in a few the whole program runs on it: whatever
// it holds, it ends with status 0, 1 or 2, and a structure file exists
// exactly when it says it reduced the product.  For the others its steps
// run short of writing the file: an option refused, a product refused, or
// a structure whose shares lie in [0, 1], whose means have their coverage
// and whose phases are bearings.  The netCDF file itself is well formed (the
// library's own parsing of hostile bytes is not the subject here).
#include <netcdf.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "files/errors.h"
#include "fuzz_support.h"
#include "nc/nc_file.h"
#include "vortex/centres.h"
#include "vortex/csv.h"
#include "vortex/input.h"
#include "vortex/vortexcast.h"

namespace {

// The input, read from the front; zeros once it runs out.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    // A value: most codes a number of hundredths, a few the values a file
    // must not trip over.
    float value() {
        const auto code = static_cast<std::int16_t>(static_cast<std::uint16_t>(byte() | (byte() << 8)));
        switch (code) {
            case 32767: return std::numeric_limits<float>::quiet_NaN();
            case 32766: return -999.9f;
            case 32765: return std::numeric_limits<float>::infinity();
            case 32764: return -std::numeric_limits<float>::infinity();
            case 32763: return 3.0e38f;
            default: return static_cast<float>(code) / 100.0f;
        }
    }
    // A short printable word (an option's value).
    std::string word() {
        const std::size_t n = byte() % 12;
        std::string w;
        for (std::size_t i = 0; i < n; ++i) w += static_cast<char>(' ' + 1 + byte() % 94);
        return w;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

void put_text(int ncid, int var, const char* name, const std::string& text) {
    nc_put_att_text(ncid, var, name, text.size(), text.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace radar;
    static fuzzing::NullStream out;
    Bytes in(data, size);
    const std::size_t nx = 2 + in.byte() % 11, ny = 2 + in.byte() % 11, nz = 1 + in.byte() % 4;
    const std::uint8_t flags = in.byte();
    const bool copy = flags & 1, motion = flags & 8, origin = !(flags & 32);
    const std::size_t nt = flags & 64 ? 2 : 1;

    // The options, from a fixed set with values from the input: never a path.
    std::vector<std::string> args;
    const char* const valued[] = {"--coverage", "--dr", "--height", "--tilt-heights", "--centre-within"};
    for (int n = in.byte() % 5; n > 0; --n) {
        const std::uint8_t pick = in.byte();
        if (pick % 7 == 5) {
            args.emplace_back("--find-centre");
        } else if (pick % 7 == 6) {
            args.emplace_back("--storm-relative");
        } else {
            args.emplace_back(valued[pick % 5]);
            args.push_back(in.word());
        }
    }

    const auto dir = fuzzing::scratch_dir();
    const auto product = dir / "product.nc", structure = dir / "product_vortex.nc";
    std::error_code ec;
    std::filesystem::remove(structure, ec);
    {
        int ncid = 0;
        if (nc_create(product.c_str(), NC_CLOBBER, &ncid) != NC_NOERR) std::abort();
        int t = 0, l = 0, y = 0, x = 0;
        nc_def_dim(ncid, "time", nt, &t);
        nc_def_dim(ncid, "level", nz, &l);
        nc_def_dim(ncid, "y", ny, &y);
        nc_def_dim(ncid, "x", nx, &x);
        const int field_dims_product[4] = {x, y, l, t}, field_dims_copy[4] = {t, l, y, x};
        const int* field_dims = copy ? field_dims_copy : field_dims_product;
        const int position_dims_product[3] = {x, y, t}, position_dims_copy[2] = {y, x};
        int time_id = 0, level_id = 0, y_id = 0, x_id = 0, lat_id = 0, lon_id = 0, field_ids[4] = {};
        nc_def_var(ncid, "time", NC_FLOAT, 1, &t, &time_id);
        put_text(ncid, time_id, copy ? "units" : "UNITS", "seconds since 2005-08-28 00:00:00");
        nc_def_var(ncid, "level", NC_FLOAT, 1, &l, &level_id);
        nc_def_var(ncid, "y", NC_FLOAT, 1, &y, &y_id);
        nc_def_var(ncid, "x", NC_FLOAT, 1, &x, &x_id);
        const char* names[4] = {"U", "V", "W", "REFLECTIVITY"};
        for (int f = 0; f < 4; ++f) nc_def_var(ncid, names[f], NC_FLOAT, 4, field_dims, &field_ids[f]);
        nc_def_var(ncid, "LATITUDE", NC_FLOAT, copy ? 2 : 3, copy ? position_dims_copy : position_dims_product, &lat_id);
        nc_def_var(ncid, "LONGITUDE", NC_FLOAT, copy ? 2 : 3, copy ? position_dims_copy : position_dims_product, &lon_id);
        put_text(ncid, NC_GLOBAL, "STMNAME", "FUZZ,\"STORM\"");
        put_text(ncid, NC_GLOBAL, "FLTNAME", "050828I1");
        if (origin) {
            const float lat = (flags & 16) ? -15.0f : 26.5f, lon = in.value();
            nc_put_att_float(ncid, NC_GLOBAL, "ORIGIN_LATITUDE", NC_FLOAT, 1, &lat);
            nc_put_att_float(ncid, NC_GLOBAL, "ORIGIN_LONGITUDE", NC_FLOAT, 1, &lon);
        }
        if (motion) {
            const float u = in.value(), v = in.value();
            nc_put_att_float(ncid, NC_GLOBAL, copy ? "eastward_storm_motion_meters_per_second"
                                                   : "EASTWARD STORM MOTION (METERS PER SECOND)",
                             NC_FLOAT, 1, &u);
            nc_put_att_float(ncid, NC_GLOBAL, copy ? "northward_storm_motion_meters_per_second"
                                                   : "NORTHWARD STORM MOTION (METERS PER SECOND)",
                             NC_FLOAT, 1, &v);
        }
        nc_enddef(ncid);

        // Coordinates: steps from the input (a zero or negative one makes
        // an axis that does not increase), the origin anywhere.
        auto axis = [&](int id, std::size_t n) {
            std::vector<float> c(n);
            const float step = static_cast<float>(static_cast<std::int8_t>(in.byte())) / 8.0f;
            const float first = in.value();
            for (std::size_t i = 0; i < n; ++i) c[i] = first + step * static_cast<float>(i);
            nc_put_var_float(ncid, id, c.data());
        };
        axis(x_id, nx);
        axis(y_id, ny);
        axis(level_id, nz);
        const std::vector<float> times(nt, 45900.0f);
        nc_put_var_float(ncid, time_id, times.data());
        const std::vector<float> lat((copy ? 1 : nt) * nx * ny, 26.5f), lon((copy ? 1 : nt) * nx * ny, -88.0f);
        nc_put_var_float(ncid, lat_id, lat.data());
        nc_put_var_float(ncid, lon_id, lon.data());
        std::vector<float> values(nt * nz * ny * nx);
        for (int f = 0; f < 4; ++f) {
            for (float& v : values) v = in.value();
            nc_put_var_float(ncid, field_ids[f], values.data());
        }
        if (nc_close(ncid) != NC_NOERR) std::abort();
    }

    args.insert(args.end(), {"-o", dir.string(), product.string()});
    if (flags & 128) {
        // The whole program, the structure file written.
        const int status = vortex::run_vortexcast(args, out, out);
        FUZZ_CHECK(status == 0 || status == 1 || status == 2);
        FUZZ_CHECK((status == 0) == std::filesystem::exists(structure));
        return 0;
    }
    // Most inputs: the program's steps short of writing the file (an HDF5
    // file per input would leave few inputs tried), with the same checks.
    vortex::VortexOptions o;
    try {
        o = vortex::parse_vortex_options(args);
    } catch (const UsageError&) {
        return 0;
    }
    try {
        const NcFile nc = NcFile::open_for_reading(product, product.string());
        const vortex::Analysis a = vortex::read_analysis(nc, product.string());
        vortex::Settings st;
        st.dr_km = o.dr_km;
        st.coverage = o.coverage;
        st.sense = a.origin.lat < 0.0 ? -1 : 1;
        st.tilt_lower_km = o.tilt_lower_km;
        st.tilt_upper_km = o.tilt_upper_km;
        if (o.storm_relative && a.motion_u && a.motion_v) {
            st.storm_relative = true;
            st.motion_u = *a.motion_u;
            st.motion_v = *a.motion_v;
        }
        const vortex::Structure s = vortex::vortex_structure(a, o.find_centre, o.search_km, st);
        FUZZ_CHECK(s.rings() >= 1 && s.levels() == a.volume.nz());
        for (std::size_t n = 0; n < s.tangential.size(); ++n) {
            const float c = s.coverage[n];
            FUZZ_CHECK(std::isnan(c) || (c >= 0.0f && c <= 1.0f));
            FUZZ_CHECK(std::isnan(s.tangential[n]) || c >= static_cast<float>(o.coverage) - 1e-6f);
            const float phase = s.vt_wn1_phase[n];
            FUZZ_CHECK(std::isnan(phase) || (phase >= 0.0f && phase <= 360.0f));
        }
        const std::string line = vortex::csv_line(product.string(), a, vortex::summarise(s, o.height_km));
        FUZZ_CHECK(line.find('\n') == std::string::npos);
    } catch (const FileError&) {
    } catch (const vortex::VortexError&) {
    }
    return 0;
}
