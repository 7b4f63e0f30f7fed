// The netCDF handle and the atomic product: values and exact attribute
// lengths come back as written; a failing call throws with the library's
// message and the product's name, removes the temporary and leaves an
// existing file of the final name as it was.
#include "nc/nc_product.h"

#include <gtest/gtest.h>
#include <netcdf.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "files/errors.h"
#include "support/nc_read_back.h"
#include "support/workdir.h"
#include "support/expect_throw.h"

namespace radar::testing {
namespace {

class NcProductTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(NcProductTest, CommittedProductHoldsWhatWasWritten) {
    {
        NcProduct product(dir / "p.nc", NC_CLASSIC_MODEL, "p.nc");
        NcFile& nc = product.file();
        int dim = -1, var = -1;
        nc.def_dim("x", 3, dim);
        nc.def_var("v", NC_FLOAT, {dim}, var);
        nc.put_att_text(var, "UNITS", "km");
        nc.put_att_float(var, "valid_range", std::array<float, 2>{-900.0f, 900.0f});
        nc.put_att_int(NC_GLOBAL, "COUNT", 7);
        nc.enddef();
        const float values[3] = {1.5f, -999.9f, 0.1f};
        // Values that do not fill the counts, or counts of another rank, are
        // the calling code's fault and write nothing.
        EXPECT_THROW(nc.put_vara(var, {0}, {3}, std::span<const float>(values, 2)), std::logic_error);
        EXPECT_THROW(nc.put_vara(var, {0, 0}, {3, 1}, values), std::logic_error);
        nc.put_vara(var, {0}, {3}, values);
        // Not under its final name until committed.
        EXPECT_FALSE(dir.exists("p.nc"));
        product.close_and_commit();
    }
    EXPECT_EQ(dir.listing(), "p.nc\n");
    // The usual permissions of a new file, not those of a private temporary.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const auto perms = std::filesystem::status(dir / "p.nc").permissions();
    EXPECT_EQ(static_cast<unsigned>(perms) & 0777u, 0666u & ~static_cast<unsigned>(mask));
    EXPECT_EQ(ncdump("-k", dir / "p.nc"), "classic\n");
    NcReader nc(dir / "p.nc");
    EXPECT_EQ(nc.floats("v"), (std::vector<float>{1.5f, -999.9f, 0.1f}));
    EXPECT_EQ(nc.attribute(nc.varid("v"), "UNITS"), text_att("UNITS", "km"));  // two characters, no null
    EXPECT_EQ(nc.attribute(nc.varid("v"), "valid_range").numbers, (std::vector<double>{-900.0, 900.0}));
    EXPECT_EQ(nc.attribute(NC_GLOBAL, "COUNT"), int_att("COUNT", 7));
}

TEST_F(NcProductTest, NetCdf4ModeWritesDoublesFromFloats) {
    {
        NcProduct product(dir / "d.nc", NC_NETCDF4, "d.nc");
        NcFile& nc = product.file();
        int dim = -1, var = -1, tvar = -1;
        nc.def_dim("n", 2, dim);
        nc.def_var("d", NC_DOUBLE, {dim}, var);
        nc.def_var("t", NC_DOUBLE, {dim}, tvar);
        nc.enddef();
        const float f[2] = {0.1f, -0.0f};
        nc.put_vara(var, {0}, {2}, f);
        const double d[2] = {1536582600.0, 0.25};
        nc.put_vara(tvar, {0}, {2}, d);
        product.close_and_commit();
    }
    EXPECT_EQ(ncdump("-k", dir / "d.nc"), "netCDF-4\n");
    NcReader nc(dir / "d.nc");
    const auto d = nc.doubles("d");
    EXPECT_EQ(d[0], static_cast<double>(0.1f));
    EXPECT_TRUE(std::signbit(d[1]));
    EXPECT_EQ(nc.doubles("t"), (std::vector<double>{1536582600.0, 0.25}));
}

// The room reserved for a netCDF-4 product holds while its values are
// written: leaving define mode, the library writes the definitions and cuts
// the file back to them, which must leave the room beyond the file's end in
// place.  Committed, the file is its own size and holds no more blocks than
// its values need.
TEST_F(NcProductTest, ANetCdf4ProductKeepsItsRoomWhileItsValuesAreWritten) {
    constexpr std::uintmax_t kWhole = std::uintmax_t{8} << 20;
    NcProduct product(dir / "r.nc", NC_NETCDF4, "r.nc", NcProduct::Room{kWhole});
    NcFile& nc = product.file();
    int dim = -1;
    nc.def_dim("n", 1000, dim);
    // Enough definitions that the library flushes and cuts the file.
    std::vector<int> vars(80);
    for (std::size_t v = 0; v < vars.size(); ++v) {
        nc.def_var("v" + std::to_string(v), NC_DOUBLE, {dim}, vars[v]);
        nc.put_att_text(vars[v], "long_name", "a variable with a long name and some attributes");
    }
    nc.enddef();
    const auto allocated = [](const std::filesystem::path& file) {
        struct stat st {};
        EXPECT_EQ(::stat(file.c_str(), &st), 0);
        return static_cast<std::uintmax_t>(st.st_blocks) * 512;
    };
    std::uintmax_t held = 0;  // by the hidden temporary beside the final name
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        held = std::max(held, allocated(entry.path()));
    }
    if (held == 0) GTEST_SKIP() << "this filesystem reserves no room";
    EXPECT_GE(held, kWhole);
    const std::vector<double> values(1000, 2.5);
    for (int v : vars) nc.put_vara(v, {0}, {1000}, values);
    product.close_and_commit();
    EXPECT_LT(std::filesystem::file_size(dir / "r.nc"), kWhole);
    EXPECT_LT(allocated(dir / "r.nc"), std::filesystem::file_size(dir / "r.nc") + (1 << 20));
    EXPECT_EQ(NcReader(dir / "r.nc").doubles("v79"), values);
}

// An operation the library refuses, and what must remain afterwards.
struct FailureCase {
    const char* name;
    std::string message;  // the library's message
    std::string operation;
    void (*fail)(NcFile&);
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class NcProductFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(NcProductFailure, ThrowsRemovesTheTemporaryAndKeepsTheOldFile) {
    const FailureCase& c = GetParam();
    TempDir dir;
    dir.write("out.nc", "the previous product\n");
    const auto write = [&] {
        NcProduct product(dir / "out.nc", NC_CLASSIC_MODEL, "out.nc");
        c.fail(product.file());
        product.close_and_commit();
    };
    EXPECT_FILE_ERROR(write(), ProductError, "out.nc", c.message);
    EXPECT_THROW_MSG(write(), ProductError, c.operation);
    EXPECT_EQ(dir.read("out.nc"), "the previous product\n");
    EXPECT_EQ(dir.listing(), "out.nc\n");
}

INSTANTIATE_TEST_SUITE_P(
    Operations, NcProductFailure,
    ::testing::Values(
        FailureCase{"DimensionNameInUse", nc_strerror(NC_ENAMEINUSE), "x",
                    [](NcFile& nc) {
                        int d = -1;
                        nc.def_dim("x", 2, d);
                        nc.def_dim("x", 3, d);
                    }},
        FailureCase{"NameStartingWithAnApostrophe", nc_strerror(NC_EBADNAME), "'AVERAGE' HEADING",
                    [](NcFile& nc) { nc.put_att_float(NC_GLOBAL, "'AVERAGE' HEADING", 1.0f); }},
        FailureCase{"VariableOverAnUnknownDimension", nc_strerror(NC_EBADDIM), "v",
                    [](NcFile& nc) {
                        int v = -1;
                        nc.def_var("v", NC_FLOAT, {7}, v);
                    }},
        FailureCase{"WriteBeyondTheShape", nc_strerror(NC_EEDGE), "v",
                    [](NcFile& nc) {
                        int d = -1, v = -1;
                        nc.def_dim("x", 2, d);
                        nc.def_var("v", NC_FLOAT, {d}, v);
                        nc.enddef();
                        const float values[3] = {1, 2, 3};
                        nc.put_vara(v, {0}, {3}, values);
                    }},
        FailureCase{"WriteInDefineMode", nc_strerror(NC_EINDEFINE), "v",
                    [](NcFile& nc) {
                        int d = -1, v = -1;
                        nc.def_dim("x", 1, d);
                        nc.def_var("v", NC_INT, {d}, v);
                        const int value = 1;
                        nc.put_one(v, {0}, {1}, value);
                    }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(NcProductTest, AbandonedWithoutCommitLeavesNothing) {
    dir.write("keep.nc", "old\n");
    {
        NcProduct product(dir / "keep.nc", NC_NETCDF4, "keep.nc");
        int d = -1;
        product.file().def_dim("x", 1, d);
    }
    EXPECT_EQ(dir.read("keep.nc"), "old\n");
    EXPECT_EQ(dir.listing(), "keep.nc\n");
}

TEST_F(NcProductTest, DirectoryThatDoesNotExistIsAProductError) {
    const auto target = dir / "missing" / "p.nc";
    EXPECT_FILE_ERROR(NcProduct product(target, NC_CLASSIC_MODEL, "missing/p.nc"), ProductError, "missing/p.nc",
                      "cannot create");
    EXPECT_EQ(dir.listing(), "");
}

TEST_F(NcProductTest, FailedCreateNamesTheProduct) {
    EXPECT_FILE_ERROR(NcFile nc(dir / "missing" / "f.nc", NC_CLASSIC_MODEL, "f.nc"), ProductError, "f.nc", "create");
}

}  // namespace
}  // namespace radar::testing

namespace radar::testing {
namespace {

// The reading side, against a file made with ncgen (an independent writer).
TEST(NcFileReading, SeesDimensionsVariablesAttributesAndValues) {
    TempDir dir;
    dir.write("in.cdl",
              "netcdf in {\n"
              "dimensions:\n  time = UNLIMITED ; x = 3 ;\n"
              "variables:\n  float v(time, x) ;\n    v:units = \"m s-1\" ;\n    v:valid_range = -900.f, 900.f ;\n"
              "  int n ;\n"
              "// global attributes:\n  :KOUNT = 24 ;\n"
              "data:\n  v = 1.5, -999.9, 0.25 ;\n  n = 7 ;\n}\n");
    int status = 0;
    run_command("ncgen -o " + quoted(dir / "in.nc") + " " + quoted(dir / "in.cdl") + " 2>&1", status);
    ASSERT_EQ(status, 0);

    const NcFile nc = NcFile::open_for_reading(dir / "in.nc", "in.nc");
    EXPECT_EQ(nc.format(), NC_FORMAT_CLASSIC);
    const auto dims = nc.dims();
    ASSERT_EQ(dims.size(), 2u);
    EXPECT_EQ(dims[0].name, "time");
    EXPECT_TRUE(dims[0].unlimited);
    EXPECT_EQ(dims[0].length, 1u);
    EXPECT_FALSE(dims[1].unlimited);
    const NcVar v = nc.var("v");
    EXPECT_EQ(v.type, NC_FLOAT);
    EXPECT_EQ(v.shape, (std::vector<std::size_t>{1, 3}));
    EXPECT_EQ(nc.att_text(v.id, "units"), "m s-1");
    EXPECT_EQ(nc.att_numbers(v.id, "valid_range"), (std::vector<double>{-900.0, 900.0}));
    EXPECT_EQ(nc.att_numbers(NC_GLOBAL, "KOUNT"), (std::vector<double>{24.0}));
    ASSERT_EQ(nc.atts(NC_GLOBAL).size(), 1u);
    EXPECT_EQ(nc.atts(NC_GLOBAL)[0].type, NC_INT);
    EXPECT_FALSE(nc.find_att(v.id, "missing_value"));
    EXPECT_FALSE(nc.find_var("u"));
    std::vector<float> values(v.size());
    nc.get_var(v.id, values);
    EXPECT_EQ(values, (std::vector<float>{1.5f, -999.9f, 0.25f}));
    // A buffer of the wrong size is refused, never overrun.
    std::vector<float> small(2);
    EXPECT_THROW(nc.get_var(v.id, small), InputError);
}

TEST(NcFileReading, FailuresAreInputErrorsNamingTheFile) {
    TempDir dir;
    dir.write("not.nc", "plain text\n");
    for (const char* name : {"missing.nc", "not.nc"}) {
        EXPECT_FILE_ERROR(NcFile::open_for_reading(dir / name, name), InputError, name, "open: ");
    }
    TempDir other;
    other.write("a.cdl", "netcdf a {\ndimensions:\n  x = 1 ;\nvariables:\n  float v(x) ;\n}\n");
    int status = 0;
    run_command("ncgen -o " + quoted(other / "a.nc") + " " + quoted(other / "a.cdl") + " 2>&1", status);
    const NcFile nc = NcFile::open_for_reading(other / "a.nc", "a.nc");
    EXPECT_THROW(nc.var("nothing"), InputError);
    EXPECT_THROW(nc.att_text(NC_GLOBAL, "title"), InputError);
}

}  // namespace
}  // namespace radar::testing
