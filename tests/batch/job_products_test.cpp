// The products an archive's lists name, read as the converters read them.
#include "batch/job_products.h"

#include <gtest/gtest.h>

#include <sstream>

namespace radar::batch {
namespace {

struct ListCase {
    const char* label;
    std::string infiles, outfiles, infiles_profile, outfiles_profile;
    std::vector<std::string> expected;
};

TEST(ListedProducts, PairsTheListsAsTheConvertersDo) {
    const std::string name18 = "050828xyz1230_xy.w";  // 18 characters
    const ListCase cases[] = {
        {"volume and profiles", name18 + "\nrel_xy_rel.w\n", "050828xyz1230_xy.nc\nrel.nc\n", "in.w\nout.w\n",
         "in.nc\nout.nc\n",
         {"050828xyz1230_xy.nc", "ZEPRAMaxdb_050828xyz1230z.nc", "ZEPRAWindComponents_050828xyz1230z.nc", "rel.nc",
          "in.nc", "out.nc"}},
        {"three inputs, two outputs", "a.w\nb.w\nc.w\n", "a.nc\nb.nc\n", "", "", {"a.nc", "b.nc"}},
        {"two inputs, three outputs", "a.w\nb.w\n", "a.nc\nb.nc\nc.nc\n", "", "", {"a.nc", "b.nc"}},
        {"trailing blanks do not count", name18 + "   \n", "x.nc   \n", "", "",
         {"x.nc", "ZEPRAMaxdb_x.nc         z.nc", "ZEPRAWindComponents_x.nc         z.nc"}},
        {"a leading blank counts", " 50828xyz1230_xy.w\n", "x.nc\n", "", "", {"x.nc", "ZEPRAMaxdb_x.nc         z.nc",
                                                                               "ZEPRAWindComponents_x.nc         z.nc"}},
        {"17 and 19 characters", "50828xyz1230_xy.w\n0050828xyz1230_xy.w\n", "a.nc\nb.nc\n", "", "", {"a.nc", "b.nc"}},
        {"names cut at 80", "a.w\n", std::string(85, 'p') + "\n", "", "", {std::string(80, 'p')}},
        {"an empty output name is left to the converter", "a.w\nb.w\n", "\nb.nc\n", "", "", {"b.nc"}},
        {"no final newline", "a.w", "a.nc", "p.w", "p.nc", {"a.nc", "p.nc"}},
        {"profiles only", "", "", "in.w\n", "in.nc\n", {"in.nc"}},
        {"nothing", "", "", "", "", {}},
    };
    for (const auto& c : cases) {
        std::istringstream i(c.infiles), o(c.outfiles), ip(c.infiles_profile), op(c.outfiles_profile);
        EXPECT_EQ(listed_products(i, o, ip, op), c.expected) << c.label;
    }
}

TEST(StoredName, GzipsWhatTheShellPatternStarDotNcMatches) {
    const struct {
        std::string product, stored;
    } cases[] = {
        {"a.nc", "a.nc.gz"},
        {"ZEPRAMaxdb_050828xyz1230z.nc", "ZEPRAMaxdb_050828xyz1230z.nc.gz"},
        {"a product.nc", "a product.nc.gz"},
        {".hidden.nc", ".hidden.nc"},
        {"a.cdf", "a.cdf"},
        {"a.nc4", "a.nc4"},
        {".nc", ".nc"},
    };
    for (const auto& c : cases) EXPECT_EQ(stored_name(c.product), c.stored) << c.product;
}

TEST(ProductNameFault, RefusesPathsButNotOddCharacters) {
    EXPECT_FALSE(product_name_fault("a b$c;.nc"));
    EXPECT_TRUE(product_name_fault("../a.nc"));
    EXPECT_TRUE(product_name_fault("sub/a.nc"));
    EXPECT_TRUE(product_name_fault("/tmp/a.nc"));
    EXPECT_TRUE(product_name_fault(".."));
}

}  // namespace
}  // namespace radar::batch
