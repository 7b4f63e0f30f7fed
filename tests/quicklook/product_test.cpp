// What the pictures take from the products: which product a file is, and
// the errors that name the file and what is missing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <span>
#include <sstream>

#include "files/errors.h"
#include "quicklook/product.h"
#include "quicklook/quicklook.h"
#include "support/storm_fixture.h"

namespace radar::quicklook {
namespace {

using testing::TempDir;

// A hand-made file: dimensions and float variables of chosen shapes, all
// values 1 except those of a volume product's LATITUDE and LONGITUDE (y and
// x of 4 x 5 grid columns, 0.1 degree apart), unless `flat_positions`.
struct Var {
    std::string name;
    // In storage order, the last varying fastest. Each name must be among the dimensions given to
    // make_file, or ids.at throws.
    std::vector<std::string> dims;
};

// Works in the order netCDF asks for: dimensions, then variables, then the end of define mode,
// then the values. It returns void because the ASSERT inside needs that; a failed one leaves this
// function but not the calling test.
void make_file(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::size_t>>& dims,
               const std::vector<Var>& vars, bool flat_positions = false) {
    NcFile nc(path, NC_CLOBBER, path.string());
    std::map<std::string, int> ids;
    for (const auto& [name, length] : dims) nc.def_dim(name, length, ids[name]);
    std::vector<std::pair<int, std::size_t>> written;
    for (const Var& v : vars) {
        std::vector<int> d;
        std::size_t size = 1;
        for (const auto& name : v.dims) {
            d.push_back(ids.at(name));
            // The size is the product of the lengths: (x, y, time) gives 5 * 4 * 1 = 20 values.
            for (const auto& [dn, length] : dims) if (dn == name) size *= length;
        }
        int id = 0;
        nc.def_var(v.name, NC_FLOAT, std::span<const int>(d), id);
        written.emplace_back(id, size);
    }
    nc.enddef();
    for (const auto& [id, size] : written) {
        std::vector<float> values(size, 1.0f);
        char name[NC_MAX_NAME + 1] = {};
        // Only the id and size were kept, so the name is read back to pick out the position
        // variables.
        nc_inq_varname(nc.ncid(), id, name);
        for (std::size_t n = 0; n < size && !flat_positions; ++n) {
            // Holds for the order (x, y, time) with 4 rows and one time, where n = 4 * x + y. For
            // n = 6, x is 1 and y is 2, giving latitude 26.2 and longitude -87.9.
            if (std::string(name) == "LATITUDE") values[n] = 26.0f + 0.1f * static_cast<float>(n % 4);
            if (std::string(name) == "LONGITUDE") values[n] = -88.0f + 0.1f * static_cast<float>(n / 4);
        }
        ASSERT_EQ(nc_put_var_float(nc.ncid(), id, values.data()), NC_NOERR);
    }
    // Closed here so that the contents are on disk before error_of opens the file again.
    nc.close();
}

// Opens the file under the fixed name "the.nc", so the expected messages do not depend on the
// temporary directory. What the readers return is dropped, as only the error matters. Exceptions
// other than InputError pass through and fail the test.
std::string error_of(const std::filesystem::path& path, Picture picture) {
    try {
        const NcFile nc = NcFile::open_for_reading(path, "the.nc");
        const ProductInfo info = read_info(nc, "the.nc");
        if (picture == Picture::section) {
            read_section(nc, info);
        } else {
            read_plan(nc, info, picture, 2.0);
        }
    } catch (const InputError& e) {
        return e.file() + ": " + e.what();
    }
    // Begins like none of the expected messages, so a read that succeeds fails the comparison.
    return "no error";
}

// Every file gets all five dimensions, but only the times.nc case lays a variable on "times",
// whose length of 2 is the point of that case.
const std::vector<std::pair<std::string, std::size_t>> kVolumeDims = {
    {"time", 1}, {"level", 3}, {"y", 4}, {"x", 5}, {"times", 2}};

TEST(ProductErrors, NameTheFileAndWhatIsWrong) {
    TempDir dir;
    struct Case {
        const char* file;
        std::vector<Var> vars;
        Picture picture;
        const char* error;
    };
    const Var refl{"REFLECTIVITY", {"x", "y", "level", "time"}};
    const Var lat{"LATITUDE", {"x", "y", "time"}}, lon{"LONGITUDE", {"x", "y", "time"}};
    const std::vector<Case> cases = {
        {"none.nc", {{"foo", {"x"}}}, Picture::maxdbz, "the.nc: not a product of this system"},
        {"nolon.nc", {refl, lat}, Picture::maxdbz, "the.nc: no variable LONGITUDE (a volume product holds one)"},
        {"flat.nc", {{"REFLECTIVITY", {"x", "level", "time"}}, lat, lon}, Picture::maxdbz,
         "the.nc: variable REFLECTIVITY with the dimensions (x, level, time) does not lie on y and x"},
        {"times.nc", {{"REFLECTIVITY", {"x", "y", "level", "times"}}, lat, lon}, Picture::maxdbz,
         "the.nc: variable REFLECTIVITY has the dimension times (2) besides its grid's"},
        {"rows.nc", {refl, lat, lon}, Picture::maxdbz, "the.nc: LATITUDE does not change steadily from row to row"},
        {"nou.nc", {refl, lat, lon, {"level", {"level"}}}, Picture::wind,
         "the.nc: no variable U (a volume product holds one)"},
        {"plan.nc", {refl, lat, lon}, Picture::section, "the.nc: a volume product holds no radius-height section"},
    };
    for (const Case& c : cases) {
        // Flat positions leave LATITUDE and LONGITUDE at 1 throughout, so the rows of rows.nc have
        // no spacing.
        make_file(dir / c.file, kVolumeDims, c.vars, std::string(c.file) == "rows.nc");
        // Compares only the start of the message, so text may follow it. The second call runs only
        // on failure, to print the whole message.
        EXPECT_EQ(error_of(dir / c.file, c.picture).rfind(c.error, 0), 0u) << error_of(dir / c.file, c.picture);
    }
    dir.write("text.nc", "not netCDF at all\n");
    // The words after "open: " are left unchecked here, while the absent file must also give its
    // reason.
    EXPECT_EQ(error_of(dir / "text.nc", Picture::maxdbz).rfind("the.nc: open: ", 0), 0u);
    EXPECT_EQ(error_of(dir / "absent.nc", Picture::maxdbz).rfind("the.nc: open: No such file", 0), 0u);
}

TEST(ProductErrors, AskingAProductForWhatItDoesNotHoldNamesTheFile) {
    TempDir dir;
    // One conversion writes both display products that are read below. Their messages are compared
    // whole, not by their start.
    testing::convert_storm(dir, testing::StormPlace{});
    EXPECT_EQ(error_of(dir / testing::kStormMaxdbz, Picture::wind),
              "the.nc: a maximum-reflectivity display product holds no wind (its wind display product does)");
    EXPECT_EQ(error_of(dir / testing::kStormWind, Picture::tangential),
              "the.nc: a wind display product holds only the earth-relative wind (the tangential picture needs a "
              "volume product)");
    EXPECT_EQ(error_of(dir / testing::kStormWind, Picture::maxdbz),
              "the.nc: a wind display product holds only the earth-relative wind (the maxdbz picture needs a "
              "volume product)");
}

}  // namespace
}  // namespace radar::quicklook
