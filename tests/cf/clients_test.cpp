// The copies opened with the tools of the field, as their users run them:
// xarray (the time decoded, the gaps masked, the dimensions in order), CDO
// (every field listed and averaged), NCO (ncwa averages the present values,
// ncrcat stacks copies along time), ncdump -t and GDAL (the fields as 2-D
// grids of the right size).  The expected values come from the products.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cf/cfcast.h"
#include "support/cf_fixture.h"

namespace radar::testing {
namespace {

// Makes a copy with default options inside the test process and returns where it lies. The check
// is an EXPECT because GoogleTest's ASSERT needs a function returning void; after a failure the
// path is still returned and the caller's reading of it fails too.
std::filesystem::path copy_of(const std::filesystem::path& product) {
    std::ostringstream out, err;
    EXPECT_EQ(run_cfcast(std::vector<std::string>{product.string()}, out, err), 0) << err.str();
    return cf_copy_path(product);
}

// Runs a Python script with Debian's python3 (which has xarray) and
// returns its "key = value" lines.
std::map<std::string, std::string> python(const TempDir& dir, const std::string& script,
                                          const std::filesystem::path& file) {
    // The script goes through a file, so its quotes and line breaks never meet the shell.
    dir.write("check.py", script);
    const std::string out =
        run_checked(std::string(RADARCAST_PYTHON3) + " " + quoted(dir / "check.py") + " " + quoted(file));
    std::map<std::string, std::string> values;
    for (const auto& line : lines_of(out)) {
        // Splits at the first separator, three characters long: "U.dims = time level y x" gives
        // the key U.dims and the rest as value. Lines without it are passed over.
        const auto eq = line.find(" = ");
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 3);
    }
    return values;
}

// Opening with the defaults is the point: xarray then decodes times and turns fill values into NaN
// by the attributes of the copy. Variables named as coordinates leave data_vars, so they are
// reported in a loop of their own. Means are taken in double precision, as a sum in single
// precision would add error of its own. Kind M is a decoded date, which shows that a variable's
// units were understood.
const char* kXarrayScript = R"(import sys
import numpy as np
import xarray as xr
ds = xr.open_dataset(sys.argv[1])
print("time =", np.datetime_as_string(ds.time.values[0], unit="s"))
for name, var in ds.data_vars.items():
    print(name + ".dims =", " ".join(var.dims))
    if var.dtype.kind == "f":
        print(name + ".nan =", int(np.isnan(var.values).sum()))
        print(name + ".mean = %.9g" % float(np.nanmean(var.values.astype("f8"))))
for name in ds.coords:
    print(name + ".coord =", " ".join(ds[name].dims))
for name in ds.variables:
    if ds[name].dtype.kind == "M" and name != "time":
        print(name + ".first =", np.datetime_as_string(ds[name].values.flat[0], unit="ms"))
)";

TEST(Clients, XarrayDecodesTimeMasksGapsAndKeepsCfOrder) {
    TempDir dir;
    // The sizes 5, 4 and 3 for x, y and level all differ, so swapped dimensions cannot go
    // unnoticed.
    const auto product_path = volume_product(dir, "vol.nc", 5, 4, 3);
    const auto copy = copy_of(product_path);
    const auto got = python(dir, kXarrayScript, copy);
    const NcReader product(product_path);
    EXPECT_EQ(got.at("time"), "2005-08-28T12:45:00");
    for (const auto& field : kVolumeFields) {
        EXPECT_EQ(got.at(field + ".dims"), "time level y x");
        const auto values = product.floats(field);
        // The gaps must match in number: a missing value left as a number gives too few NaNs, and
        // a real value masked gives too many.
        EXPECT_EQ(std::stoi(got.at(field + ".nan")), std::count(values.begin(), values.end(), kMissing)) << field;
        EXPECT_NEAR(std::stod(got.at(field + ".mean")), present_mean(values), 1e-6) << field;
    }
    // A .coord key exists for a coordinate and for nothing else, so at() throws if the copy failed
    // to declare LATITUDE as one.
    EXPECT_EQ(got.at("LATITUDE.coord"), "y x");
    EXPECT_EQ(got.at("LONGITUDE.coord"), "y x");
    EXPECT_EQ(got.at("level.coord"), "level");

    const auto profile_path = profile_product(dir, "prof.nc", 6, 4);
    const auto leg = python(dir, kXarrayScript, copy_of(profile_path));
    const NcReader profile(profile_path);
    EXPECT_EQ(leg.at("time"), "2005-08-28T12:45:00");
    for (const auto& field : kProfileFields) {
        // The product stores radius first and height later; the copy has them turned round, with
        // time in front.
        EXPECT_EQ(leg.at(field + ".dims"), "time height radius");
        EXPECT_NEAR(std::stod(leg.at(field + ".mean")), present_mean(profile.floats(field)), 1e-6) << field;
    }
    // Flight-level values vary along the leg, while heading is one value for the whole leg and so
    // has time alone.
    EXPECT_EQ(leg.at("u_air.dims"), "time radius");
    EXPECT_EQ(leg.at("heading.dims"), "time");
    // The track's positions are its coordinates, its times decoded: 4000.01 s
    // after the flight date's midnight.
    EXPECT_EQ(leg.at("latitude.coord"), "time radius");
    EXPECT_EQ(leg.at("longitude.coord"), "time radius");
    // Pins the input from which the next time follows: 4000 s is 1 h 6 min 40 s. As a float the
    // value is about 4000.01001, so the milliseconds still read 010.
    EXPECT_EQ(profile.floats("seconds")[0], 4000.01f);
    EXPECT_EQ(leg.at("seconds.first"), "2005-08-28T01:06:40.010");
}

// `cdo infon -fldmean`: one line per field and level with the mean.
std::map<std::string, double> cdo_level_means(const std::filesystem::path& copy) {
    std::map<std::string, double> means;
    // fldmean reduces each horizontal field to one number, so infon prints a single mean where it
    // would otherwise give minimum, mean and maximum.
    std::istringstream in(run_checked("cdo -s infon -fldmean " + quoted(copy)));
    for (std::string line; std::getline(in, line);) {
        // "  3 : 2005-08-28 12:45:00  1.5  1  0 :   -0.0126  : U"
        std::istringstream fields(line);
        std::string number, colon, date, time, level, size, miss, colon2, mean, colon3, name;
        // Eleven words are needed; a shorter line fails the extraction and is skipped.
        if (!(fields >> number >> colon >> date >> time >> level >> size >> miss >> colon2 >> mean >> colon3 >> name))
            continue;
        // A heading has other words where the last colon is expected. It must be dropped here,
        // since std::stod throws on text that is no number.
        if (colon != ":" || colon3 != ":") continue;
        means[name + "@" + level] = std::stod(mean);
    }
    return means;
}

TEST(Clients, CdoListsAndAveragesEveryField) {
    TempDir dir;
    const auto product_path = volume_product(dir, "vol.nc", 5, 4, 3);
    const auto copy = copy_of(product_path);
    const NcReader product(product_path);

    const std::string sinfo = run_checked("cdo sinfo " + quoted(copy));
    EXPECT_EQ(sinfo.find("Warning"), std::string::npos) << sinfo;
    // Times count from midnight of the flight date, so 12:45 is stored as 45900 s.
    EXPECT_NE(sinfo.find("RefTime =  2005-08-28 00:00:00  Units = seconds  Calendar = standard"), std::string::npos)
        << sinfo;
    std::string names = run_checked("cdo -s showname " + quoted(copy));
    // The full list in file order, with the leading space CDO prints. LATITUDE and LONGITUDE are
    // absent because CDO takes them as the grid, not as fields.
    EXPECT_EQ(names, " includeincomposite U V W REFLECTIVITY WIND_SPEED RADIAL_WIND TANGENTIAL_WIND\n");
    const std::string grid = run_checked("cdo -s griddes " + quoted(copy));
    // Two-dimensional latitudes and longitudes make the grid curvilinear; were they not
    // recognised, CDO would report another type.
    EXPECT_NE(grid.find("gridtype  = curvilinear"), std::string::npos) << grid;
    EXPECT_NE(grid.find("xsize     = 5"), std::string::npos) << grid;
    EXPECT_NE(grid.find("ysize     = 4"), std::string::npos) << grid;

    const auto means = cdo_level_means(copy);
    const auto levels = product.floats("level");
    for (const auto& field : kVolumeFields) {
        for (std::size_t k = 0; k < levels.size(); ++k) {
            std::ostringstream level;
            // Default stream output gives the short form that CDO prints, such as 1.5 or 3 without
            // trailing zeros; a different form would miss the key.
            level << levels[k];
            const std::string key = field + "@" + level.str();
            // Stops with the missing key in the message, where at() below would throw without
            // naming it.
            ASSERT_TRUE(means.count(key)) << key;
            const double want = present_mean(product_level(product, field, k));
            // The tolerance is relative above 1 and absolute below: a mean of 20 may be off by
            // 0.002, one of 0.3 by 0.0001. CDO prints few digits, so a closer match cannot be
            // asked for.
            EXPECT_NEAR(means.at(key), want, 1e-4 * std::max(1.0, std::fabs(want))) << key;
        }
    }

    const auto profile_path = profile_product(dir, "prof.nc", 6, 4);
    const auto leg_copy = copy_of(profile_path);
    const std::string leg_info = run_checked("cdo sinfo " + quoted(leg_copy));
    EXPECT_EQ(leg_info.find("Warning"), std::string::npos) << leg_info;
    const auto leg = cdo_level_means(leg_copy);
    const NcReader profile(profile_path);
    const auto radial = profile.floats("Radial_wind");  // [i][0][k][0]
    // CDO takes height as the level, so each mean runs over the six radii at one height. In the
    // product the height index varies fastest: for k = 1 the values are at 1, 5, 9, 13, 17 and 21.
    for (std::size_t k = 0; k < 4; ++k) {
        std::vector<float> row;
        for (std::size_t i = 0; i < 6; ++i) row.push_back(radial[i * 4 + k]);
        std::ostringstream level;
        level << profile.floats("height")[k];
        EXPECT_NEAR(leg.at("Radial_wind@" + level.str()), present_mean(row), 1e-4 * std::max(1.0, std::fabs(present_mean(row))));
    }
}

// Averages one variable over the named dimensions and reads back the result. The list must cover
// all its dimensions, since only element 0 is returned; with one left out, that would be the mean
// at its first index. Existing output is overwritten by -O, without which ncwa would stop to ask.
double ncwa_mean(const TempDir& dir, const std::filesystem::path& copy, const std::string& var,
                 const std::string& dims) {
    const auto out = dir / ("mean_" + var + ".nc");
    run_checked("ncwa -O -a " + dims + " -v " + var + " " + quoted(copy) + " " + quoted(out));
    return NcReader(out).doubles(var)[0];
}

TEST(Clients, NcwaAveragesThePresentValues) {
    TempDir dir;
    const auto product_path = volume_product(dir, "vol.nc", 5, 4, 3);
    const auto copy = copy_of(product_path);
    const NcReader product(product_path);
    for (const auto& field : kVolumeFields) {
        const double want = present_mean(product.floats(field));
        // Closer than the CDO comparison, because the mean is read from a file as a number and not
        // from rounded print. A fill value counted as data would pull it far off.
        EXPECT_NEAR(ncwa_mean(dir, copy, field, "time,level,y,x"), want, 1e-5 * std::max(1.0, std::fabs(want)))
            << field;
    }
    const auto profile_path = profile_product(dir, "prof.nc", 6, 4);
    const auto leg = copy_of(profile_path);
    const NcReader profile(profile_path);
    for (const auto& field : kProfileFields) {
        const double want = present_mean(profile.floats(field));
        EXPECT_NEAR(ncwa_mean(dir, leg, field, "time,height,radius"), want, 1e-5 * std::max(1.0, std::fabs(want)))
            << field;
    }
}

TEST(Clients, NcrcatStacksCopiesAlongTime) {
    TempDir dir;
    const auto first = copy_of(volume_product(dir, "first.nc", 5, 4, 3, "", 45900.0f));
    const auto second_product = volume_product(dir, "second.nc", 5, 4, 3, "", 46000.0f);
    const auto second = copy_of(second_product);
    const auto stacked = dir / "stacked.nc";
    // ncrcat joins files along the record dimension, so it works only if time is unlimited in the
    // copies.
    run_checked("ncrcat -O " + quoted(first) + " " + quoted(second) + " " + quoted(stacked));
    const NcReader nc(stacked);
    EXPECT_EQ(nc.dim_length("time"), 2u);
    EXPECT_EQ(nc.doubles("time"), (std::vector<double>{45900.0, 46000.0}));
    // A variable without time would be taken from the first file alone; a size of 2 shows that
    // each copy's value was kept.
    EXPECT_EQ(nc.ints("includeincomposite").size(), 2u);
    const auto u = nc.floats("U");
    ASSERT_EQ(u.size(), 2u * 3 * 4 * 5);
    const auto second_u = NcReader(second).floats("U");
    // One copy holds 3 * 4 * 5 = 60 values, so the second begins at index 60. The size is asserted
    // first because this offset would run past a shorter vector.
    EXPECT_EQ(std::vector<float>(u.begin() + 60, u.end()), second_u);
    // 46000 s is 12 h 46 min 40 s. ncdump leaves out seconds that are zero, hence the shorter
    // first time.
    EXPECT_NE(ncdump("-t -v time", stacked).find("time = \"2005-08-28 12:45\", \"2005-08-28 12:46:40\" ;"),
              std::string::npos);

    // Two legs: each keeps its heading and its flight-level values.
    TempDir legs;
    const auto inbound = copy_of(profile_product(legs, "in.nc"));
    const auto outbound_product = profile_product(legs, "out.nc");
    // The second leg gets another heading and shifted azimuths; with two equal legs the stacked
    // file could not show which one a value came from.
    run_checked("ncap2 -O -h -s 'heading(:)=225.0f;azimuth=azimuth+1.0f' " + quoted(outbound_product) + " " +
                quoted(legs / "out2.nc"));
    const auto outbound = copy_of(legs / "out2.nc");
    run_checked("ncrcat -O " + quoted(inbound) + " " + quoted(outbound) + " " + quoted(legs / "both.nc"));
    const NcReader both(legs / "both.nc");
    EXPECT_EQ(both.floats("heading"), (std::vector<float>{137.5f, 225.0f}));
    const auto azimuth = both.floats("azimuth");
    ASSERT_EQ(azimuth.size(), 12u);
    // Each leg has 6 radii, so index 6 is the first azimuth of the second leg, one degree above
    // its counterpart.
    EXPECT_EQ(azimuth[6], azimuth[0] + 1.0f);
    EXPECT_EQ(both.var_dims("Wind_Speed"), (std::vector<std::string>{"time", "height", "radius"}));
}

TEST(Clients, NcdumpShowsTheInstant) {
    TempDir dir;
    const auto volume = copy_of(volume_product(dir, "vol.nc", 5, 4, 3, "", 45907.0f));
    // 45907 s is seven seconds past 12:45, which shows that the seconds survive; the profile's
    // full minute is printed without them.
    EXPECT_NE(ncdump("-t -v time", volume).find("time = \"2005-08-28 12:45:07\" ;"), std::string::npos);
    const auto profile = copy_of(profile_product(dir));
    EXPECT_NE(ncdump("-t -v time", profile).find("time = \"2005-08-28 12:45\" ;"), std::string::npos);
}

TEST(Clients, GdalSeesTwoDimensionalGridsOfTheRightSize) {
    TempDir dir;
    const auto volume = copy_of(volume_product(dir, "vol.nc", 5, 4, 3));
    for (const auto& field : kVolumeFields) {
        // GDAL opens one variable of a netCDF file by a name made of the driver, the file and the
        // variable; the whole is quoted as a single shell word.
        const std::string info = run_checked("gdalinfo " + quoted(std::filesystem::path("NETCDF:" + volume.string() + ":" + field)));
        EXPECT_NE(info.find("Size is 5, 4\n"), std::string::npos) << field << info;
        // GDAL takes the last two dimensions as the grid, width first, and makes bands of the
        // rest: one time by three levels is three bands. The space after the number keeps Band 3
        // from matching Band 30.
        EXPECT_NE(info.find("Band 3 "), std::string::npos) << field;
        EXPECT_EQ(info.find("Band 4 "), std::string::npos) << field;
        EXPECT_NE(info.find("NoData Value=-999.9\n"), std::string::npos) << field;
    }
    const auto profile = copy_of(profile_product(dir, "prof.nc", 6, 4));
    const std::string info = run_checked("gdalinfo " + quoted(std::filesystem::path("NETCDF:" + profile.string() + ":Wind_Speed")));
    // Radius runs across and height down, which needs radius to be the last dimension. With a
    // single time nothing is left to make a second band.
    EXPECT_NE(info.find("Size is 6, 4\n"), std::string::npos) << info;
    EXPECT_EQ(info.find("Band 2 "), std::string::npos) << info;
}

}  // namespace
}  // namespace radar::testing
