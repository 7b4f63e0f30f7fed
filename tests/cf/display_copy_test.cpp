// CF copies of the display products: the values a forecaster's product
// holds, with what it marks missing (a column maximum of -999, a wind of -0)
// as _FillValue and everything else unchanged; the valid time, the latitude
// and longitude axes and the wind levels as CF coordinates; display
// products recognised from their structure and anything else refused with
// what does not fit.  The expected values come from the display model of
// the analysis, not from the copy's writer.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "cf/cfcast.h"
#include "cf/display_copy.h"
#include "nc/nc_file.h"
#include "support/cf_fixture.h"
#include "support/display_model.h"

namespace radar::testing {
namespace {

namespace fs = std::filesystem;

const std::string kMaxdbz = "ZEPRAMaxdb_180910abc1230z.nc";
const std::string kWind = "ZEPRAWindComponents_180910abc1230z.nc";

// An analysis whose display products have gaps of every kind: a column
// without reflectivity, single missing points, rows whose ends fall off the
// display axis, and a calm (present, zero) wind.  Levels every 0.5 km from
// 0.5 km, so that one lies at 2 km.
TestAnalysis gapped_analysis() {
    TestAnalysis a = display_analysis(9, 6, 5);
    a.header.reals[6] = 0.5f;  // dz
    a.header.reals[9] = 0.5f;  // z0
    for (int k = 1; k <= a.kmax(); ++k) a.set_missing(4, 3, k);
    a.set_missing(7, 2, 2);
    a.set_missing(2, 5, 4);
    for (int i = 5; i <= 7; ++i) {
        a.at(i, 5, 2).u = 0.0f;
        a.at(i, 5, 2).v = 0.0f;
    }
    return a;
}

// The display products of `a` and their copies by cfcast.
void display_products(const TempDir& dir, const TestAnalysis& a) {
    const VolcastRun run = convert(dir, a, "180910abc1230_xy.w", "180910abc1230_xy.nc");
    ASSERT_EQ(run.status, 0) << run.err;
    const CfcastRun copies = cfcast({(dir / kMaxdbz).string(), (dir / kWind).string()});
    ASSERT_EQ(copies.status, 0) << copies.err;
}

// What the copies must hold, from the analysis: the resampled values with
// the missing ones as fill values.
struct Truth {
    std::vector<float> maxdbz;                 // [j][i]
    std::vector<std::vector<float>> u, v;      // per wind level, [j][i], knots
    std::vector<double> level_km;

    explicit Truth(const TestAnalysis& a) {
        const DisplayModel model(a);
        const auto grid_u = [&](int i, int j, int k) { return a.u(i, j, k); };
        const auto grid_v = [&](int i, int j, int k) { return a.v(i, j, k); };
        for (int k = 2; k <= std::min(a.kmax(), 37); ++k) {
            std::vector<float> lu, lv;
            for (int j = 1; j <= a.jmax(); ++j) {
                for (int i = 1; i <= a.imax(); ++i) {
                    const float ru = model.remap(grid_u, i, j, k), rv = model.remap(grid_v, i, j, k);
                    const bool u_present = ru > -900.0f, v_present = u_present && rv > -900.0f;
                    lu.push_back(u_present ? ru * 1.94384f : kMissing);
                    lv.push_back(v_present ? rv * 1.94384f : kMissing);
                }
            }
            u.push_back(lu);
            v.push_back(lv);
            const float z = a.header.reals[9] + static_cast<float>(k - 1) * a.header.reals[6];
            level_km.push_back(static_cast<double>(std::lround(1000.0f * z)) / 1000.0);
        }
        for (int j = 1; j <= a.jmax(); ++j) {
            for (int i = 1; i <= a.imax(); ++i) {
                const double m = model.max_reflectivity(i, j);
                maxdbz.push_back(m > -900.0 ? static_cast<float>(m) : -999.0f);
            }
        }
    }
};

// Mean of the values that are not `fill`.
double mean_without(const std::vector<float>& values, float fill) {
    double sum = 0.0;
    int n = 0;
    for (float v : values) {
        if (v != fill) {
            sum += static_cast<double>(v);
            ++n;
        }
    }
    return sum / n;
}

// Level `n` of a copy's (time, level, lats, lons) variable.
std::vector<float> copy_level(const NcReader& copy, const std::string& var, std::size_t n) {
    const auto all = copy.floats(var);
    const std::size_t plane = copy.dim_length("lats") * copy.dim_length("lons");
    return {all.begin() + static_cast<std::ptrdiff_t>(n * plane), all.begin() + static_cast<std::ptrdiff_t>((n + 1) * plane)};
}

TEST(DisplayCopy, HoldsTheProductsValuesWithTheGapsAsFillValues) {
    TempDir dir;
    const TestAnalysis a = gapped_analysis();
    display_products(dir, a);
    const Truth truth(a);

    const NcReader maxdbz(dir / "ZEPRAMaxdb_180910abc1230z_cf.nc");
    const NcReader product(dir / kMaxdbz);
    EXPECT_EQ(maxdbz.var_dims("MAXREFLECTIVITY"), (std::vector<std::string>{"time", "lats", "lons"}));
    EXPECT_EQ(maxdbz.floats("MAXREFLECTIVITY"), truth.maxdbz);
    EXPECT_GT(std::count(truth.maxdbz.begin(), truth.maxdbz.end(), -999.0f), 0);
    EXPECT_EQ(maxdbz.attribute(maxdbz.varid("MAXREFLECTIVITY"), "_FillValue"), float_att("_FillValue", -999.0f));
    EXPECT_EQ(maxdbz.doubles("lats"), product.doubles("lats"));
    EXPECT_EQ(maxdbz.doubles("lons"), product.doubles("lons"));
    EXPECT_EQ(maxdbz.doubles("time"), product.doubles("time"));

    const NcReader wind(dir / "ZEPRAWindComponents_180910abc1230z_cf.nc");
    ASSERT_EQ(wind.dim_length("level"), truth.u.size());
    EXPECT_EQ(wind.doubles("level"), truth.level_km);
    EXPECT_EQ(wind.var_dims("U"), (std::vector<std::string>{"time", "level", "lats", "lons"}));
    std::size_t calm = 0, gaps = 0;
    for (std::size_t n = 0; n < truth.u.size(); ++n) {
        SCOPED_TRACE(n);
        const auto u = copy_level(wind, "U", n), v = copy_level(wind, "V", n);
        EXPECT_EQ(u, truth.u[n]);
        EXPECT_EQ(v, truth.v[n]);
        for (std::size_t p = 0; p < u.size(); ++p) {
            calm += u[p] == 0.0f && v[p] == 0.0f ? 1 : 0;
            gaps += u[p] == kMissing ? 1 : 0;
        }
    }
    EXPECT_GT(calm, 0u);  // a calm wind is a present wind
    EXPECT_GT(gaps, 0u);
}

// A display product written here with the stored values to show: the
// missing wind (-0), a product that kept a value below -250, a v the
// product keeps in m/s because its u is missing, and -250 itself.
struct StoredWind {
    double u, v;
    float copy_u, copy_v;
};

void write_wind_product(const fs::path& path, const std::vector<StoredWind>& cells, const char* heights = "500") {
    int nc = 0, time_dim = 0, lats_dim = 0, lons_dim = 0, var = 0;
    ASSERT_EQ(nc_create(path.c_str(), NC_NETCDF4, &nc), NC_NOERR);
    nc_def_dim(nc, "time", 1, &time_dim);
    nc_def_dim(nc, "lats", 1, &lats_dim);
    nc_def_dim(nc, "lons", cells.size(), &lons_dim);
    nc_def_var(nc, "time", NC_DOUBLE, 1, &time_dim, &var);
    nc_put_att_text(nc, var, "units", 33, "seconds since 1970-01-01 00:00:00");
    const double t = 1536582600.0, lat = 26.5;
    nc_put_var_double(nc, var, &t);
    nc_def_var(nc, "lats", NC_DOUBLE, 1, &lats_dim, &var);
    nc_put_var_double(nc, var, &lat);
    nc_def_var(nc, "lons", NC_DOUBLE, 1, &lons_dim, &var);
    std::vector<double> lons, u, v;
    for (const StoredWind& c : cells) {
        lons.push_back(-88.0 + 0.01 * static_cast<double>(lons.size()));
        u.push_back(c.u);
        v.push_back(c.v);
    }
    nc_put_var_double(nc, var, lons.data());
    const int plane[2] = {lats_dim, lons_dim};
    std::istringstream in(heights);
    for (int metres = 0; in >> metres;) {
        char name[16];
        for (const auto& [component, values] : {std::pair{'u', &u}, std::pair{'v', &v}}) {
            std::snprintf(name, sizeof name, "%c_%05d", component, metres);
            nc_def_var(nc, name, NC_DOUBLE, 2, plane, &var);
            nc_put_var_double(nc, var, values->data());
        }
    }
    ASSERT_EQ(nc_close(nc), NC_NOERR);
}

TEST(DisplayCopy, StoredWindsAndWhatTheCopyHolds) {
    const std::vector<StoredWind> cells{
        {19.4384, -38.8768, 19.4384f, -38.8768f},  // present
        {0.0, 0.0, 0.0f, 0.0f},                    // present and calm (+0)
        {-0.0, -0.0, kMissing, kMissing},          // missing
        {-0.0, 4.0, kMissing, kMissing},           // u missing: v is in m/s
        {7.0, -0.0, 7.0f, kMissing},               // v missing alone
        {-300.0, 2.0, kMissing, kMissing},         // below -250: missing
        {-250.0, 1.0, -250.0f, 1.0f},              // -250 itself stays
    };
    TempDir dir;
    write_wind_product(dir / "wind.nc", cells);
    ASSERT_EQ(cfcast({(dir / "wind.nc").string()}).status, 0);
    // The copy a converter writes beside its product, the stored values made
    // for it rather than read back, holds the same.
    {
        const NcFile product = NcFile::open_for_reading(dir / "wind.nc", "wind.nc");
        write_display_copy(product, CfOptions{}, dir / "made_cf.nc", "made_cf.nc", {},
                           [&](std::size_t k, std::size_t j, float* u, float* v) {
                               ASSERT_EQ(k, 0u);
                               ASSERT_EQ(j, 0u);
                               for (std::size_t n = 0; n < cells.size(); ++n) {
                                   u[n] = static_cast<float>(cells[n].u);
                                   v[n] = static_cast<float>(cells[n].v);
                               }
                           });
    }
    for (const char* name : {"wind_cf.nc", "made_cf.nc"}) {
        SCOPED_TRACE(name);
        const NcReader copy(dir / name);
        const auto u = copy.floats("U"), v = copy.floats("V");
        ASSERT_EQ(u.size(), cells.size());
        for (std::size_t n = 0; n < cells.size(); ++n) {
            EXPECT_TRUE(same_bits(u[n], cells[n].copy_u)) << n << ": " << u[n];
            EXPECT_TRUE(same_bits(v[n], cells[n].copy_v)) << n << ": " << v[n];
        }
        EXPECT_EQ(copy.doubles("level"), std::vector<double>{0.5});
    }
}

TEST(DisplayCopy, FilesThatAreNotDisplayProductsAreRefusedSayingWhy) {
    TempDir dir;
    const std::vector<StoredWind> one{{1.0, 2.0, 1.0f, 2.0f}};
    struct Case {
        const char* name;
        const char* heights;
        const char* edit;  // an NCO command run on the product, or ""
        const char* message;
    };
    const Case cases[] = {
        {"unordered.nc", "500 1000 700", "", "not a display product: its wind levels are not in order of height"},
        {"extra.nc", "500", "ncap2 -O -h -s 'extra=lats*2'", "not a display product: it has a variable extra besides the product's"},
        {"no_v.nc", "500", "ncks -O -h -x -v v_00500", "not a display product: wind level u_00500 has no v"},
        {"float_u.nc", "500", "ncap2 -O -h -s 'u_00500=float(u_00500)'", "not a display product: variable u_00500 is not double"},
        {"no_units.nc", "500", "ncatted -O -h -a units,time,d,,", "not a display product: its time has no units \"seconds since ...\""},
        {"cf.nc", "500", "ncatted -O -h -a Conventions,global,c,c,CF-1.8", "a CF copy already (Conventions \"CF-1.8\"), not a display product"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / c.name;
        write_wind_product(dir / "made.nc", one, c.heights);
        if (std::string(c.edit).empty()) {
            fs::rename(dir / "made.nc", file);
        } else {
            run_checked(std::string(c.edit) + " " + quoted(dir / "made.nc") + " " + quoted(file));
        }
        const CfcastRun r = cfcast({file.string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "cfcast: " + file.string() + ": " + c.message + "\n");
        EXPECT_FALSE(fs::exists(cf_copy_path(file)));
    }
}

// ---------------------------------------------------------------- clients

// The true means: of the present values, from the analysis.
TEST(DisplayCopyClients, XarrayCdoNcoAndGdalAverageThePresentValues) {
    TempDir dir;
    const TestAnalysis a = gapped_analysis();
    display_products(dir, a);
    const Truth truth(a);
    const fs::path maxdbz = dir / "ZEPRAMaxdb_180910abc1230z_cf.nc";
    const fs::path wind = dir / "ZEPRAWindComponents_180910abc1230z_cf.nc";
    const std::size_t two_km = 2;  // levels 1.0, 1.5, 2.0, 2.5 km
    ASSERT_EQ(truth.level_km[two_km], 2.0);
    const double true_maxdbz = mean_without(truth.maxdbz, -999.0f);
    const double true_u = mean_without(truth.u[two_km], kMissing);
    const double true_v = mean_without(truth.v[two_km], kMissing);

    dir.write("means.py", R"(import sys
import numpy as np
import xarray as xr
m = xr.open_dataset(sys.argv[1])
w = xr.open_dataset(sys.argv[2])
print("time =", np.datetime_as_string(m.time.values[0], unit="s"), np.datetime_as_string(w.time.values[0], unit="s"))
print("maxdbz = %.9g" % float(m.MAXREFLECTIVITY.mean()))
print("u = %.9g" % float(w.U.sel(level=2.0).mean()))
print("v = %.9g" % float(w.V.sel(level=2.0).mean()))
print("dims =", " ".join(w.U.dims), "/", " ".join(m.MAXREFLECTIVITY.dims))
)");
    const std::string py = run_checked(std::string(RADARCAST_PYTHON3) + " " + quoted(dir / "means.py") + " " +
                                       quoted(maxdbz) + " " + quoted(wind));
    const auto value = [&](const std::string& key) {
        const auto at = py.find(key + " = ");
        EXPECT_NE(at, std::string::npos) << py;
        return py.substr(at + key.size() + 3, py.find('\n', at) - at - key.size() - 3);
    };
    EXPECT_EQ(value("time"), "2018-09-10T12:30:00 2018-09-10T12:30:00");
    EXPECT_NEAR(std::stod(value("maxdbz")), true_maxdbz, 1e-4);
    EXPECT_NEAR(std::stod(value("u")), true_u, 1e-4);
    EXPECT_NEAR(std::stod(value("v")), true_v, 1e-4);
    EXPECT_EQ(value("dims"), "time level lats lons / time lats lons");

    // CDO: the mean of each field and level ("infon": minimum, mean and
    // maximum of the present values, unweighted).
    const auto cdo_mean = [&](const fs::path& file, const std::string& var, const std::string& level) {
        std::istringstream in(run_checked("cdo -s infon -selname," + var + " " + quoted(file)));
        for (std::string line; std::getline(in, line);) {
            // "  3 : 2018-09-10 12:30:00  2  54  9 :  -12.3  -7.95  -1.2 : V"
            // (the time's colons split it too)
            std::vector<std::string> parts;
            std::istringstream fields(line);
            for (std::string part; std::getline(fields, part, ':');) parts.push_back(part);
            if (parts.size() != 6) continue;
            std::istringstream where(parts[3]), values(parts[4]), name(parts[5]);
            std::string seconds, lev, min, mean, max, found;
            where >> seconds >> lev;
            values >> min >> mean >> max;
            name >> found;
            if (found == var && lev == level) return std::stod(mean);
        }
        ADD_FAILURE() << "no mean of " << var << " at " << level;
        return 0.0;
    };
    EXPECT_NEAR(cdo_mean(maxdbz, "MAXREFLECTIVITY", "0"), true_maxdbz, 1e-3);
    EXPECT_NEAR(cdo_mean(wind, "U", "2"), true_u, 1e-3);
    EXPECT_NEAR(cdo_mean(wind, "V", "2"), true_v, 1e-3);

    // NCO: ncwa over the present values, at 2 km for the wind.
    run_checked("ncwa -O -a time,lats,lons -v MAXREFLECTIVITY " + quoted(maxdbz) + " " + quoted(dir / "m.nc"));
    EXPECT_NEAR(NcReader(dir / "m.nc").floats("MAXREFLECTIVITY")[0], true_maxdbz, 1e-4);
    run_checked("ncwa -O -a time,level,lats,lons -d level,2.0,2.0 -v U,V " + quoted(wind) + " " + quoted(dir / "w.nc"));
    EXPECT_NEAR(NcReader(dir / "w.nc").floats("U")[0], true_u, 1e-4);
    EXPECT_NEAR(NcReader(dir / "w.nc").floats("V")[0], true_v, 1e-4);

    // GDAL: a grid of the display's size, a band per level, the gaps as no data.
    const std::string u_info = run_checked("gdalinfo " + quoted(fs::path("NETCDF:" + wind.string() + ":U")));
    EXPECT_NE(u_info.find("Size is 9, 6\n"), std::string::npos) << u_info;
    EXPECT_NE(u_info.find("Band 4 "), std::string::npos) << u_info;
    EXPECT_EQ(u_info.find("Band 5 "), std::string::npos) << u_info;
    EXPECT_NE(u_info.find("NoData Value=-999.9\n"), std::string::npos) << u_info;
    const std::string m_info = run_checked("gdalinfo -stats " + quoted(maxdbz));
    EXPECT_NE(m_info.find("NoData Value=-999\n"), std::string::npos) << m_info;
    const auto mean_at = m_info.find("STATISTICS_MEAN=");
    ASSERT_NE(mean_at, std::string::npos) << m_info;
    EXPECT_NEAR(std::stod(m_info.substr(mean_at + 16)), true_maxdbz, 1e-4);
}

}  // namespace
}  // namespace radar::testing
