// The season's vortex table from its per-archive parts: one header, the
// parts in archive order, faulty parts and lines left out with their file
// named, fields quoted back as they need.
#include <gtest/gtest.h>

#include "season/season_files.h"
#include "season/vortex_parts.h"

namespace radar::season {
namespace {

const std::string kHeader = "product,storm,flight,time,vmax_2km,rmw_2km\n";

TEST(VortexParts, OneHeaderThePartsInArchiveOrderAndTheirProducts) {
    // The parts are given as b, a, empty and come out sorted by archive name. The CRLF inside a
    // becomes LF, and a part without any text adds neither a row nor a fault.
    const VortexTable t = assemble_vortex_table({
        {"b", kHeader + "b_xy.nc,RITA,050922H1,2005-09-22T18:00:00Z,70.1,18.5\n", "b.csv"},
        {"a", kHeader + "a_xy.nc,KATRINA,050828H1,2005-08-28T12:30:00Z,,30\r\na_rel.nc,KATRINA,050828H1,,1,2\n", "a.csv"},
        {"empty", "", "empty.csv"},
    });
    EXPECT_TRUE(t.faults.empty());
    EXPECT_EQ(t.text, kHeader +
                          "a_xy.nc,KATRINA,050828H1,2005-08-28T12:30:00Z,,30\n"
                          "a_rel.nc,KATRINA,050828H1,,1,2\n"
                          "b_xy.nc,RITA,050922H1,2005-09-22T18:00:00Z,70.1,18.5\n");
    // The products keep the order of their lines within the part, which need not be alphabetical.
    EXPECT_EQ(t.products.at("a"), (std::vector<std::string>{"a_xy.nc", "a_rel.nc"}));
    // The joined text must be readable by the season's own parser, missing values included.
    EXPECT_EQ(parse_vortex_table(t.text, "t").rows.size(), 3u);
}

TEST(VortexParts, FaultsAreLeftOutNamingTheirPart) {
    // The last text exceeds the limit by the length of the header.
    const struct {
        const char* what;
        std::string text;
        std::string fault;
    } cases[] = {
        {"another header", "product,storm\nx.nc,RITA\n", "its header differs"},
        {"more fields than the header", kHeader + "x.nc,R,F,,1,2,3\n", "line 2: more fields than its header"},
        {"a stray quote", kHeader + "x.nc,R\"X,F,,1,2\n", "line 2: a quote inside a field"},
        {"an unclosed quote", kHeader + "\"x.nc,R,F,,1,2\n", "a quote that is never closed"},
        {"too large", kHeader + std::string(kMaxVortexPartBytes, 'x'), "larger than a part"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A good part goes in beside each faulty one, to show that a fault costs nothing outside
        // its own part.
        const VortexTable t = assemble_vortex_table(
            {{"a", kHeader + "a.nc,K,F,,1,2\n", "a.csv"}, {"b", c.text, "parts/b.csv"}});
        EXPECT_EQ(t.text, kHeader + "a.nc,K,F,,1,2\n");
        ASSERT_EQ(t.faults.size(), 1u);
        EXPECT_EQ(t.faults[0].file(), "parts/b.csv");
        // A search within the message, since the table holds only its telling piece.
        EXPECT_NE(std::string(t.faults[0].what()).find(c.fault), std::string::npos) << t.faults[0].what();
    }
}

TEST(VortexParts, FieldsAreQuotedBackSoThatTheyReadTheSame) {
    const std::vector<std::string> fields = {"plain", "a,b", "say \"hi\"", "two\nlines", "", "<script>"};
    // Writing and then reading must give back the same fields, including the line end and the
    // empty one.
    const auto back = parse_csv(csv_line(fields), "t");
    ASSERT_EQ(back.rows.size(), 1u);
    EXPECT_EQ(back.rows[0].fields, fields);
    // Quotes are added only where a field needs them, and the line end is part of the result.
    EXPECT_EQ(csv_line({"a", "b,c"}), "a,\"b,c\"\n");
}

}  // namespace
}  // namespace radar::season
