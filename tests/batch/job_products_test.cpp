// The products an archive's lists name, read as the converters read them.
#include "batch/job_products.h"

#include <gtest/gtest.h>

#include <sstream>

#include "files/errors.h"
#include "support/expect_throw.h"

namespace radar::batch {
namespace {

// One case: the text of the four lists and the names expected from them, in order. The volume
// products come first, with the names derived from a product right behind it, and the profile
// products follow.
struct ListCase {
    const char* label;
    std::string infiles, outfiles, infiles_profile, outfiles_profile;
    std::vector<std::string> expected;
};

// Line n of the inputs goes with line n of the outputs, and the shorter list ends the pairing:
// inputs a, b, c with outputs a, b give two products, and so do two inputs with three outputs.
TEST(ListedProducts, PairsTheListsAsTheConvertersDo) {
    // An input name of exactly 18 characters adds two names after its product. They are built from
    // the first 13 characters of the output name, padded with blanks when it is shorter, plus
    // "z.nc": x.nc becomes "x.nc", nine blanks and "z.nc".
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
    // Reading uses a stream up, so each case builds its own four.
    for (const auto& c : cases) {
        std::istringstream i(c.infiles), o(c.outfiles), ip(c.infiles_profile), op(c.outfiles_profile);
        EXPECT_EQ(listed_products(i, o, ip, op), c.expected) << c.label;
    }
}

// A return character kept in the name would give "a.nc\r" and fail the comparison.
TEST(ListedProducts, ReadsListsWrittenOnWindowsAndBoundsTheirLines) {
    // A carriage return before the line end belongs to it, as for the converters.
    std::istringstream i("a.w\r\nb.w\r\n"), o("a.nc\r\nb.nc\r\n"), ip(""), op("");
    EXPECT_EQ(listed_products(i, o, ip, op), (std::vector<std::string>{"a.nc", "b.nc"}));
    // The output line is 2 << 20 = 2097152 characters, twice the bound. Names are cut at 80
    // characters, but an overlong line is still an error, and the error has to name the list it
    // came from.
    std::istringstream li("a.w\n"), lo(std::string(2 << 20, 'x') + "\n"), lip(""), lop("");
    EXPECT_FILE_ERROR(listed_products(li, lo, lip, lop), InputError, "outfiles", "longer than 1048576 bytes");
}

// The function returns nothing for a name that fits and a message otherwise.
TEST(ProductNameFault, TakesPlainNcNamesOnly) {
    const struct {
        std::string name;
        std::string fault;  // a piece of it; empty: fit
    } cases[] = {
        {"050828xyz1230_xy.nc", ""},
        {"ZEPRAMaxdb_050828xyz1230z.nc", ""},
        {"a+b-c.d_e.nc", ""},
        {"../a.nc", "holds a character not allowed in a script: '/'"},
        {"/tmp/a.nc", "'/'"},
        {"a b.nc", "' '"},
        {"-rf $(id) `x`;.nc", "begins with '-'"},
        {"a$b.nc", "'$'"},
        {"a\nb.nc", "'a\\x0ab.nc' holds a character not allowed in a script: byte 0x0a"},
        {"ZEPRAMaxdb_x.nc         z.nc", "' '"},
        {".hidden.nc", "begins with '.'"},
        {"good.tar", "does not end in .nc"},
        {"listanalysis.tars", "does not end in .nc"},
        {"a.w.gz", "does not end in .nc"},
        {"a.nc.gz", "does not end in .nc"},
        {".nc", "begins with '.'"},
        {"", "is empty"},
    };
    for (const auto& c : cases) {
        const auto fault = product_name_fault(c.name);
        if (c.fault.empty()) {
            EXPECT_FALSE(fault) << c.name << ": " << fault.value_or("");
        } else {
            // An assertion that stops the test here, because the next lines dereference the fault.
            ASSERT_TRUE(fault) << c.name;
            EXPECT_EQ(fault->rfind("product name '", 0), 0u) << *fault;
            EXPECT_NE(fault->find(c.fault), std::string::npos) << *fault;
        }
    }
    // The suffix is added to the whole name, so .nc stays in it.
    EXPECT_EQ(stored_name("a.nc"), "a.nc.gz");
}

}  // namespace
}  // namespace radar::batch
