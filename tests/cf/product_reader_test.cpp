// Recognising products by their structure: volume and profile products as
// volcast and legcast write them are read whole; files that are not one, or
// no longer one after an edit with NCO, are refused with what does not fit.
#include "cf/product_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "support/cf_fixture.h"
#include "files/errors.h"

namespace radar::testing {
namespace {

// The tests write real products into a temporary directory, change some of them with the NCO
// command-line tools, and hand the results to read_product. What is read is compared with fixed
// values and with a second reading of the same file through NcReader, and what is refused is
// judged by the text of the InputError. `edited` makes the changed file and `refusal` turns the
// outcome of reading it into a string, so a refusal test needs no exception handling. Commands go
// through run_checked, so the netCDF and NCO tools must be installed where the tests run.
class ProductReader : public ::testing::Test {
protected:
    TempDir dir;

    // The refusal of `file`, or "" when it is read.
    std::string refusal(const std::filesystem::path& file) {
        // InputError is the one exception taken for a refusal; another type passes through and
        // fails the test.
        try {
            read_product(file, "the-file");
            return "";
        } catch (const InputError& e) {
            // The error must carry the name given as second argument, not the path that was
            // opened.
            EXPECT_EQ(e.file(), "the-file");
            return e.what();
        }
    }
    // The product itself stays as it was, so several edits can start from the same file. Within a
    // test `name` must be distinct, because the results may be read long after they are made.
    std::filesystem::path edited(const std::filesystem::path& product, const std::string& command,
                                 const std::string& name) {
        // Input and output are appended in that order, so `command` must end where NCO expects its
        // two file names.
        run_checked(command + " " + quoted(product) + " " + quoted(dir / name));
        return dir / name;
    }
};

TEST_F(ProductReader, VolumeProductIsReadWithItsFieldsInTheCopysOrder) {
    const auto path = volume_product(dir, "vol.nc", 5, 4, 3);
    const ProductFile file = read_product(path, "vol.nc");
    const ProductDescription& d = file.description();
    EXPECT_EQ(d.kind, ProductKind::volume);
    EXPECT_EQ(d.header.imax(), 5);
    EXPECT_EQ(d.header.jmax(), 4);
    EXPECT_EQ(d.header.kmax(), 3);
    EXPECT_EQ(d.header.fltname(), "050828I1");
    // Header text keeps its trailing blanks: the nine letters are compared as a twelve-character
    // field.
    EXPECT_EQ(d.header.text_n(3), "TESTSTORM   ");
    EXPECT_EQ(d.header.etime1(), 45900.0f);
    EXPECT_EQ(d.header.int_n(4), 24);
    EXPECT_EQ(d.includeincomposite, NcReader(path).ints("includeincomposite")[0]);
    ASSERT_EQ(d.arrays.size(), 13u);
    const NcReader product(path);
    // The fields are read as they are asked for, in the copy's order (a
    // level plane after another), one field held at a time; the others are
    // held as the product stores them.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& a : d.arrays) {
            SCOPED_TRACE(a.name);
            if (std::count(kVolumeFields.begin(), kVolumeFields.end(), a.name) == 0) {
                EXPECT_EQ(a.dims, product.var_dims(a.name));
                EXPECT_EQ(std::vector<float>(a.values.begin(), a.values.end()), product.floats(a.name));
                continue;
            }
            EXPECT_EQ(a.dims, (std::vector<std::string>{"level", "y", "x"}));
            // 5 x 4 x 3 = 60 values; one level plane is 5 x 4 = 20, the size of `scratch`.
            ASSERT_EQ(a.size(), 60u);
            std::vector<float> scratch(20);
            for (std::size_t k = 0; k < 3; ++k) {
                // Level k starts at value 20 * k, so k = 2 reads values 40 to 59. The same scratch
                // serves the next read, hence the comparison before going on.
                const std::span<const float> level = a.read(20 * k, 20, scratch);
                EXPECT_EQ(std::vector<float>(level.begin(), level.end()), product_level(product, a.name, k)) << k;
            }
        }
    }
    const auto settings = product.attributes(NC_GLOBAL);
    // The 38 header attributes are not settings; HeaderAttributeLayoutIsTheProductsOwn pins that
    // count and their place at the front of the file.
    ASSERT_EQ(d.settings.size(), settings.size() - 38);
    EXPECT_EQ(d.settings[0].name, "FLIGHT YEAR");
    EXPECT_EQ(d.settings[0].numbers, std::vector<double>{2005.0});
    EXPECT_EQ(d.settings.back().name, "ANALYSIS LEVEL (1--REAL-TIME,2--RESEARCH QUALITY)");
}

TEST_F(ProductReader, ProfileProductIsReadWhole) {
    const auto path = profile_product(dir, "prof.nc", 6, 4);
    const ProductFile file = read_product(path, "prof.nc");
    const ProductDescription& d = file.description();
    EXPECT_EQ(d.kind, ProductKind::profile);
    EXPECT_EQ(d.header.imax(), 6);
    EXPECT_EQ(d.header.kmax(), 4);
    EXPECT_EQ(d.header.text_n(5), fixed_field("PROFILE CHECK", 32));
    EXPECT_EQ(d.arrays.size(), 19u);
    EXPECT_TRUE(d.settings.empty());
    for (const auto& a : d.arrays) {
        // The missing value is optional for each array: a data field has one, while a coordinate
        // such as radius must report none.
        if (a.name == "u air") {
            EXPECT_EQ(a.missing_value, std::optional<float>(kMissing));
        }
        if (a.name == "radius") {
            EXPECT_FALSE(a.missing_value.has_value());
        }
    }
}

// Attributes added by hand stay with the product (they are carried over);
// NCO's history and its version attribute among them.
TEST_F(ProductReader, AttributesAddedLaterAreSettingsToo) {
    // Without -h, ncatted records itself in the file, which is where history and NCO come from.
    // The edits in the other tests pass -h to keep them out.
    const auto path = edited(volume_product(dir), "ncatted -O -a comment,global,c,c,checked", "commented.nc");
    const ProductFile file = read_product(path, "commented.nc");
    std::vector<std::string> last;
    for (const auto& s : file.description().settings) last.push_back(s.name);
    // Guards the step back of three from the end on the next line.
    ASSERT_GE(last.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(last.end() - 3, last.end()),
              (std::vector<std::string>{"comment", "history", "NCO"}));
}

TEST_F(ProductReader, FilesThatAreNotProductsAreRefusedSayingWhy) {
    const auto volume = volume_product(dir);
    const auto profile = profile_product(dir);
    dir.write("text.nc", "not a netCDF file\n");
    dir.write("other.cdl", "netcdf other { dimensions: a = 2 ; b = 3 ; variables: float v(a, b) ; }\n");
    run_checked("ncgen -o " + quoted(dir / "other.nc") + " " + quoted(dir / "other.cdl"));
    dir.write("extra.cdl", "netcdf extra { dimensions: time = 1 ; variables: int EXTRA(time) ; data: EXTRA = 1 ; }\n");
    run_checked("ncgen -o " + quoted(dir / "extra.nc") + " " + quoted(dir / "extra.cdl"));
    const auto with_extra = dir / "with_extra.nc";
    // ncks -A changes its output file in place, so it works on a copy; the edits below still need
    // the unchanged volume.
    std::filesystem::copy_file(volume, with_extra);
    run_checked("ncks -A -h -v EXTRA " + quoted(dir / "extra.nc") + " " + quoted(with_extra));

    // volcast writes display products beside the volume product for an
    // 18-character analysis name, named after the output's first 13.
    const VolcastRun display = convert(dir, TestAnalysis(3, 2, 2), "050828xyz1230_xy.w", "050828xyz1230_xy.nc");
    // Stops here if the conversion failed, since the first case would otherwise be refused for a
    // file that does not exist.
    ASSERT_EQ(display.status, 0) << display.err;
    const auto maxdbz = dir / "ZEPRAMaxdb_050828xyz1230z.nc";

    // The edits run while the table is built, so the files exist before the loop starts, except
    // missing.nc, which is deliberately never written. In the month13 case the name begins 05, 13,
    // 32, which is reported as 2005-13-32.
    const std::vector<std::pair<std::filesystem::path, std::string>> cases{
        {maxdbz, "not a volume or profile product: its dimensions are (time, lats, lons)"},
        {dir / "text.nc", "not a netCDF file (neither the classic nor the netCDF-4 signature)"},
        {dir / "missing.nc", "open: No such file or directory"},
        {dir / "other.nc", "not a volume or profile product: its dimensions are (a, b)"},
        {edited(volume, "ncks -O -h -x -v WIND_SPEED", "no_ws.nc"), "not a volume product: no variable WIND_SPEED"},
        {edited(volume, "ncap2 -O -h -s 'U=double(U)'", "double_u.nc"),
         "not a volume product: variable U is double, not float"},
        {edited(profile, "ncks -O -h -x -v 'vgw air'", "no_vgw.nc"), "not a profile product: no variable vgw air"},
        {edited(volume, "ncatted -O -h -a FLTNAME,global,d,,", "no_fltname.nc"),
         "not a volume product: no global attribute FLTNAME"},
        {edited(volume, "ncatted -O -h -a KOUNT,global,o,f,24.0", "float_kount.nc"),
         "not a volume product: global attribute KOUNT is 1 float, not one int"},
        {edited(volume, "ncatted -O -h -a FLTNAME,global,o,c,051332I1", "month13.nc"),
         "FLTNAME '051332I1': 2005-13-32 is not a calendar date"},
        {edited(profile, "ncatted -O -h -a FLTNAME,global,o,c,AUG28_I1", "letters.nc"),
         "FLTNAME 'AUG28_I1': columns 1-6 do not hold a date"},
        {with_extra, "not a volume product: it has a variable EXTRA besides the product's"},
    };
    for (const auto& [file, message] : cases) {
        // The message may be part of a longer text. A file that is read after all fails too,
        // because the expected words are then not found.
        const std::string what = refusal(file);
        EXPECT_NE(what.find(message), std::string::npos) << file.filename() << ": " << what;
    }
}

// A CF copy has a volume's dimension names; it is refused as what it is.
TEST_F(ProductReader, CfCopyIsRefused) {
    const auto volume = volume_product(dir);
    run_checked("ncatted -O -h -a Conventions,global,c,c,CF-1.8 " + quoted(volume) + " " + quoted(dir / "cf.nc"));
    EXPECT_EQ(refusal(dir / "cf.nc"), "a CF copy already (Conventions \"CF-1.8\"), not a volume or profile product");
    // A Conventions attribute alone is no ground for refusal: with COARDS the same volume is still
    // read.
    run_checked("ncatted -O -h -a Conventions,global,c,c,COARDS " + quoted(volume) + " " + quoted(dir / "coards.nc"));
    EXPECT_EQ(refusal(dir / "coards.nc"), "");
}

TEST_F(ProductReader, HeaderAttributeLayoutIsTheProductsOwn) {
    const NcReader product(volume_product(dir));
    const auto& layout = header_attribute_layout();
    ASSERT_EQ(layout.size(), 38u);
    for (std::size_t n = 0; n < layout.size(); ++n) {
        // Attributes are fetched by number, so the layout must match the file in order as well as
        // in name and type. Values are not compared.
        const StoredAttribute a = product.attribute(NC_GLOBAL, static_cast<int>(n));
        EXPECT_EQ(layout[n].name, a.name);
        EXPECT_EQ(layout[n].type, a.type);
    }
}

}  // namespace
}  // namespace radar::testing
