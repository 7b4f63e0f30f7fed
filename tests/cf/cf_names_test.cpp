// The CF names of the settings attributes: the table is CF-valid and
// one-to-one, it covers every name volcast writes, and names outside it
// follow the rule.
#include "cf/cf_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "cf/product_reader.h"
#include "support/cf_fixture.h"

namespace radar::testing {
namespace {

TEST(CfNames, TableIsValidAndOneToOne) {
    std::set<std::string> originals, names;
    for (const auto& n : settings_names()) {
        EXPECT_TRUE(is_cf_name(n.cf)) << n.cf;
        EXPECT_TRUE(originals.insert(n.original).second) << n.original;
        EXPECT_TRUE(names.insert(n.cf).second) << n.cf;
        EXPECT_EQ(cf_attribute_name(n.original), n.cf);
    }
    // The header attributes keep their names: none of the table's may clash.
    for (const auto& a : header_attribute_layout()) {
        EXPECT_TRUE(is_cf_name(a.name)) << a.name;
        EXPECT_FALSE(names.count(a.name)) << a.name;
    }
    EXPECT_EQ(header_attribute_layout().size(), 38u);
}

// The settings files that give every name: Cartesian or cylindrical
// filtering, with the mask entries and without, with a first pass and
// without.  Every global attribute beyond the header is in the table.
TEST(CfNames, TableCoversEveryNameVolcastWrites) {
    std::set<std::string> seen;
    // The first pass absent: entry 17 holds RADRAT and RADMAX, 17a-17f go.
    std::string no_first_pass;
    std::size_t n = 0;
    for (const auto& line : lines_of(example_parameters())) {
        ++n;
        if (n == 17) no_first_pass += "1.5 120.0\n";
        if (n < 17 || n > 23) no_first_pass += line + "\n";
    }
    std::string no_mask;
    n = 0;
    for (const auto& line : lines_of(example_parameters())) {
        ++n;
        if (n == 28) no_mask += "0\n";
        else if (n != 39 && n != 40) no_mask += line + "\n";
    }
    for (const auto& parameters : {example_parameters(), parameters_with(33, "RT"), no_mask, no_first_pass}) {
        TempDir dir;
        const NcReader product(volume_product(dir, "vol.nc", 3, 2, 2, parameters));
        const auto atts = product.attributes(NC_GLOBAL);
        EXPECT_GT(atts.size(), 38u + 90u);
        for (std::size_t a = 38; a < atts.size(); ++a) {
            bool listed = false;
            for (const auto& s : settings_names()) listed = listed || atts[a].name == s.original;
            EXPECT_TRUE(listed) << atts[a].name;
            seen.insert(atts[a].name);
        }
    }
    EXPECT_EQ(seen.size(), settings_names().size());
}

TEST(CfNames, NamesOutsideTheTableFollowTheRule) {
    const std::pair<const char*, const char*> cases[] = {
        {"comment", "comment"},
        {"NCO", "NCO"},
        {"Conventions", "Conventions"},
        {"my note", "my_note"},
        {"MAX SPEED (M/S)", "max_speed_m_s"},
        {"  leading and trailing  ", "leading_and_trailing"},
        {"1_OR_0", "x_1_or_0"},
        {"_private", "private"},
        {"++", "x_"},
        {"'QUOTED' HEADING", "quoted_heading"},
    };
    for (const auto& [original, name] : cases) {
        EXPECT_EQ(cf_attribute_name(original), name) << original;
        EXPECT_TRUE(is_cf_name(cf_attribute_name(original))) << original;
    }
}

TEST(CfNames, WhatIsACfName) {
    for (const char* name : {"a", "U", "flight_year", "x_1", "EAST_WEST_RESOLUTION_KM"}) EXPECT_TRUE(is_cf_name(name));
    for (const char* name : {"", "1_OR_0", "_x", "u air", "a-b", "a.b", "FIRST PASS?"}) EXPECT_FALSE(is_cf_name(name));
}

}  // namespace
}  // namespace radar::testing
