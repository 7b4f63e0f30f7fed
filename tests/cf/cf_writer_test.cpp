// The CF copy, written from products that volcast and legcast made and read
// back with the netCDF-C API: every value of the product after the
// transpose, the attributes that matter to the field's tools, every header
// and settings attribute under its CF name, the storage, a description in
// memory in another order or with arrays made on demand, and the failures
// that leave nothing behind.
#include "cf/cf_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "cf/cf_layout.h"
#include "cf/product_reader.h"
#include "support/cf_fixture.h"
#include "files/errors.h"

namespace radar::testing {
namespace {

// The source and history texts are fixed because copy_identity and the history test compare them
// word for word. Only the deflate level varies from test to test.
CfOptions options(int deflate = 1) { return {deflate, "cfcast test", "2005-08-28T18:00:00Z: cfcast vol.nc"}; }

// Writes the copy beside its product, vol.nc giving vol_cf.nc, and returns its path. A second call
// for the same product writes over the first copy, which the storage test does once for each
// deflate level. The file object is kept in a variable because the description is reached through
// it while the copy is written.
std::filesystem::path copy_of(const std::filesystem::path& product, int deflate = 1) {
    const auto copy = product.parent_path() / (product.stem().string() + "_cf.nc");
    const ProductFile file = read_product(product, product.string());
    write_cf_copy(file.description(), options(deflate), copy, copy.string());
    return copy;
}

// GoogleTest builds a new fixture object for each test, so each starts with its own directory and
// file names can repeat between tests.
class CfCopy : public ::testing::Test {
protected:
    TempDir dir;
};

// ------------------------------------------------------------ every value

// Grids of several shapes, those with axes of length 1 among them (level
// planes of a multiple of four values and not), at each kind of deflate:
// none, level 1 (igzip) and another level (libdeflate).
TEST_F(CfCopy, VolumeHoldsEveryValueOfTheProductTransposed) {
    // Each row is ni, nj, nk and the deflate level. The level planes hold ni x nj values: 20 for 5
    // x 4, a multiple of four, but 6 for 3 x 2 and 3 for 1 x 3.
    const std::size_t shapes[][4] = {{5, 4, 3, 1}, {3, 2, 1, 1}, {1, 3, 2, 1}, {5, 4, 3, 0}, {3, 2, 1, 6}};
    for (const auto& [ni, nj, nk, deflate] : shapes) {
        SCOPED_TRACE(std::to_string(ni) + " x " + std::to_string(nj) + " x " + std::to_string(nk) + ", deflate " +
                     std::to_string(deflate));
        const std::string name = "vol" + std::to_string(ni) + std::to_string(nj) + std::to_string(nk) + ".nc";
        const auto product_path = volume_product(dir, name, static_cast<int>(ni), static_cast<int>(nj),
                                                 static_cast<int>(nk));
        const auto copy_path = copy_of(product_path, static_cast<int>(deflate));
        const NcReader product(product_path), copy(copy_path);

        EXPECT_EQ(copy.var_names(),
                  (std::vector<std::string>{"time", "level", "y", "x", "LATITUDE", "LONGITUDE", "includeincomposite",
                                            "U", "V", "W", "REFLECTIVITY", "WIND_SPEED", "RADIAL_WIND",
                                            "TANGENTIAL_WIND"}));
        for (const auto& field : kVolumeFields) {
            // These two are assertions because the index sums below hold only for this order of
            // dimensions and for floats; with another layout the loop would report nonsense.
            ASSERT_EQ(copy.var_dims(field), (std::vector<std::string>{"time", "level", "y", "x"})) << field;
            ASSERT_EQ(copy.var_type(field), NC_FLOAT) << field;
            const auto p = product.floats(field);  // [i][j][k][0]
            const auto c = copy.floats(field);     // [0][k][j][i]
            ASSERT_EQ(c.size(), ni * nj * nk);
            int missing = 0;
            for (std::size_t i = 0; i < ni; ++i) {
                for (std::size_t j = 0; j < nj; ++j) {
                    for (std::size_t k = 0; k < nk; ++k) {
                        // In the product the level runs fastest, in the copy x does. For 5 x 4 x 3
                        // the point i=1, j=2, k=0 is at (1*4+2)*3+0 = 18 in the product and at
                        // (0*4+2)*5+1 = 11 in the copy.
                        const float want = p[(i * nj + j) * nk + k];
                        missing += want == kMissing;
                        ASSERT_TRUE(same_bits(c[(k * nj + j) * ni + i], want)) << field << " at " << i << j << k;
                    }
                }
            }
            // Without this count the loop would pass just as well on a product with no gaps, and
            // the missing value would go untested.
            EXPECT_GE(missing, 2) << field << ": the gaps are in the copy too";
        }
        for (const char* position : {"LATITUDE", "LONGITUDE"}) {
            EXPECT_EQ(copy.var_dims(position), (std::vector<std::string>{"y", "x"}));
            const auto p = product.floats(position);  // [i][j][0]
            const auto c = copy.floats(position);     // [j][i]
            // The same transpose in two dimensions; the product's time dimension of length 1 adds
            // nothing to the index.
            for (std::size_t i = 0; i < ni; ++i) {
                for (std::size_t j = 0; j < nj; ++j) EXPECT_TRUE(same_bits(c[j * ni + i], p[i * nj + j])) << position;
            }
        }
        for (const char* axis : {"level", "y", "x"}) EXPECT_EQ(copy.floats(axis), product.floats(axis)) << axis;
        EXPECT_EQ(copy.var_type("time"), NC_DOUBLE);
        // 45900 s is 12:45, midway between the 12:30 and 13:00 that the copy's time coverage
        // gives.
        EXPECT_EQ(copy.doubles("time"), std::vector<double>{45900.0});
        EXPECT_EQ(copy.ints("includeincomposite"), product.ints("includeincomposite"));
    }
}

// A profile has one track position per radius and no y axis in the copy. The product's two
// dimensions of length 1 do not change the offsets, so i * nk + k finds a value there and k * ni +
// i finds it in the copy.
TEST_F(CfCopy, ProfileHoldsEveryValueOfTheProductTransposed) {
    const auto product_path = profile_product(dir, "prof.nc", 6, 4);
    const auto copy_path = copy_of(product_path);
    const NcReader product(product_path), copy(copy_path);
    const std::size_t ni = 6, nk = 4;

    EXPECT_EQ(copy.var_names(),
              (std::vector<std::string>{"time", "height", "radius", "heading", "azimuth", "altitude", "latitude",
                                        "longitude", "seconds", "u_air", "v_air", "w_air", "vgw_air", "ws_air",
                                        "Radial_wind", "Tangential_Wind", "Vertical_wind", "Wind_Speed",
                                        "REFLECTIVITY"}));
    for (const auto& field : kProfileFields) {
        ASSERT_EQ(copy.var_dims(field), (std::vector<std::string>{"time", "height", "radius"})) << field;
        const auto p = product.floats(field);  // [i][0][k][0]
        const auto c = copy.floats(field);     // [0][k][i]
        ASSERT_EQ(c.size(), ni * nk);
        for (std::size_t i = 0; i < ni; ++i) {
            for (std::size_t k = 0; k < nk; ++k) {
                ASSERT_TRUE(same_bits(c[k * ni + i], p[i * nk + k])) << field << " at " << i << k;
            }
        }
        // The gap is counted from one in the message: radius 2 and height 3 are i=1 and k=2 here,
        // so the copy holds it at 2*6+1 = 13. A copy left untransposed would have another value
        // there.
        EXPECT_EQ(copy.floats(field)[2 * ni + 1], kMissing) << field << ": the gap at (2, 1, 3)";
    }
    // Each pair holds the product's name for a track variable and the lower-case or CF-style name
    // it has in the copy. The values are one per radius and need no transpose, so they are
    // compared whole.
    for (const auto& [original, name] : kTrackNames) {
        EXPECT_EQ(copy.var_dims(name), (std::vector<std::string>{"time", "radius"})) << name;
        EXPECT_EQ(copy.floats(name), product.floats(original)) << name;
    }
    EXPECT_EQ(copy.var_dims("heading"), std::vector<std::string>{"time"});
    EXPECT_EQ(copy.floats("heading"), std::vector<float>{137.5f});
    for (const char* axis : {"height", "radius"}) EXPECT_EQ(copy.floats(axis), product.floats(axis)) << axis;
    // The product's time is read as a float and widened before comparing, since the copy stores a
    // double.
    EXPECT_EQ(copy.doubles("time"), std::vector<double>{static_cast<double>(product.floats("time")[0])});
}

// ------------------------------------------------------------ attributes

struct Expected {
    // A plain pointer that owns nothing. The loops below take it from c_str() of list elements
    // held by reference; a pointer into a temporary string would dangle by the time
    // expect_attributes reads it.
    const char* var;
    StoredAttribute att;
};

// The attributes a volume copy must have, with type and value. The table is a lower bound:
// expect_attributes looks up each entry, and an attribute of the copy that is not listed here does
// not fail by itself.
std::vector<Expected> volume_attributes() {
    std::vector<Expected> e = {
        {"time", text_att("standard_name", "time")},
        {"time", text_att("units", "seconds since 2005-08-28 00:00:00")},
        {"time", text_att("calendar", "standard")},
        {"time", text_att("axis", "T")},
        {"level", text_att("standard_name", "altitude")},
        {"level", text_att("units", "km")},
        {"level", text_att("axis", "Z")},
        {"level", text_att("positive", "up")},
        {"y", text_att("units", "km")},
        {"y", text_att("axis", "Y")},
        {"x", text_att("units", "km")},
        {"x", text_att("axis", "X")},
        {"LATITUDE", text_att("standard_name", "latitude")},
        {"LATITUDE", text_att("units", "degrees_north")},
        {"LONGITUDE", text_att("standard_name", "longitude")},
        {"LONGITUDE", text_att("units", "degrees_east")},
        {"includeincomposite", {"flag_values", NC_INT, {}, {0.0, 1.0}}},
        {"includeincomposite", text_att("flag_meanings", "excluded included")},
        {"U", text_att("standard_name", "eastward_wind")},
        {"V", text_att("standard_name", "northward_wind")},
        {"W", text_att("standard_name", "upward_air_velocity")},
        {"WIND_SPEED", text_att("standard_name", "wind_speed")},
        {"REFLECTIVITY", text_att("standard_name", "equivalent_reflectivity_factor")},
        {"REFLECTIVITY", text_att("units", "dBZ")},
    };
    for (const auto& f : kVolumeFields) {
        const char* v = f.c_str();
        // REFLECTIVITY already has its units, dBZ, in the list above; a second entry with m s-1
        // would contradict it and one of the two would fail.
        if (f != "REFLECTIVITY") e.push_back({v, text_att("units", "m s-1")});
        e.push_back({v, float_att("_FillValue", kMissing)});
        e.push_back({v, float_att("missing_value", kMissing)});
        e.push_back({v, {"valid_range", NC_FLOAT, {}, {-900.0, 900.0}}});
        e.push_back({v, text_att("coordinates", "LATITUDE LONGITUDE")});
    }
    return e;
}

// The same kind of table for a profile. Units are listed for some of the fields only, while the
// fill value is asked of every field and every track variable by the loops at the end.
std::vector<Expected> profile_attributes() {
    std::vector<Expected> e = {
        {"time", text_att("units", "seconds since 2005-08-28 00:00:00")},
        {"time", text_att("calendar", "standard")},
        {"time", text_att("axis", "T")},
        {"height", text_att("standard_name", "altitude")},
        {"height", text_att("units", "km")},
        {"height", text_att("axis", "Z")},
        {"height", text_att("positive", "up")},
        {"radius", text_att("units", "km")},
        {"radius", text_att("axis", "X")},
        {"heading", text_att("units", "degree")},
        {"azimuth", text_att("units", "degree")},
        {"altitude", text_att("units", "km")},
        {"latitude", text_att("units", "degrees_north")},
        {"longitude", text_att("units", "degrees_east")},
        {"seconds", text_att("units", "seconds since 2005-08-28 00:00:00")},
        {"seconds", text_att("calendar", "standard")},
        {"seconds", text_att("standard_name", "time")},
        {"u_air", text_att("standard_name", "eastward_wind")},
        {"v_air", text_att("standard_name", "northward_wind")},
        {"Vertical_wind", text_att("standard_name", "upward_air_velocity")},
        {"Wind_Speed", text_att("standard_name", "wind_speed")},
        {"ws_air", text_att("standard_name", "wind_speed")},
        {"REFLECTIVITY", text_att("standard_name", "equivalent_reflectivity_factor")},
        {"REFLECTIVITY", text_att("units", "dBZ")},
        {"Radial_wind", text_att("units", "m s-1")},
        {"u_air", text_att("units", "m s-1")},
    };
    for (const auto& f : kProfileFields) e.push_back({f.c_str(), float_att("_FillValue", kMissing)});
    for (const auto& t : kTrackNames) {
        e.push_back({t.second.c_str(), float_att("_FillValue", kMissing)});
        // Latitude and longitude are what the coordinates attribute of the other track variables
        // names, so the table does not ask them to point at themselves.
        if (t.second != "latitude" && t.second != "longitude") {
            e.push_back({t.second.c_str(), text_att("coordinates", "latitude longitude")});
        }
    }
    return e;
}

// Checks the table first and then rules that hold for every variable of the copy. A failed
// assertion leaves this function only, not the test that called it, so the fill value checks after
// the call still run.
void expect_attributes(const NcReader& copy, const std::vector<Expected>& expected) {
    for (const auto& e : expected) {
        // The presence check comes first so that a missing attribute is reported by variable and
        // name before its value is read.
        ASSERT_TRUE(copy.has_att(copy.varid(e.var), e.att.name)) << e.var << ":" << e.att.name;
        EXPECT_EQ(copy.attribute(copy.varid(e.var), e.att.name), e.att) << e.var;
    }
    // Coordinates carry no fill value; nothing is left under a name CF does
    // not know.
    for (const auto& name : copy.var_names()) {
        for (const auto& a : copy.attributes(copy.varid(name))) {
            EXPECT_TRUE(a.name == "_FillValue" || a.name.find_first_of(" ()") == std::string::npos) << a.name;
            EXPECT_NE(a.name, "UNITS") << name;
            EXPECT_NE(a.name, "undef") << name;
        }
        // The long names are free text, so only their presence is checked, and for every variable,
        // axes included.
        EXPECT_TRUE(copy.has_att(copy.varid(name), "long_name")) << name;
    }
}

TEST_F(CfCopy, VolumeAttributesThatTheToolsRead) {
    const NcReader copy(copy_of(volume_product(dir)));
    expect_attributes(copy, volume_attributes());
    // The two position grids count as coordinates here as well as the four axes. The fields that
    // do carry a fill value are covered by the table.
    for (const char* coordinate : {"time", "level", "y", "x", "LATITUDE", "LONGITUDE"}) {
        EXPECT_FALSE(copy.has_att(copy.varid(coordinate), "_FillValue")) << coordinate;
    }
}

TEST_F(CfCopy, ProfileAttributesThatTheToolsRead) {
    const NcReader copy(copy_of(profile_product(dir)));
    expect_attributes(copy, profile_attributes());
    // Unlike the volume's position grids, the track's latitude and longitude keep a fill value, as
    // profile_attributes expects, so only the axes and the single heading are listed.
    for (const char* coordinate : {"time", "height", "radius", "heading"}) {
        EXPECT_FALSE(copy.has_att(copy.varid(coordinate), "_FillValue")) << coordinate;
    }
}

// The copy's own attributes, first: what it is, the storm and the flight
// without the header's blanks, the time the analysis covers.
std::vector<StoredAttribute> copy_identity(const std::string& title, const std::string& storm) {
    // The order matters, since the tests compare these eight as a block with the first global
    // attributes of the copy. Title and storm depend on the product; the rest is the same for the
    // volume and profile fixtures.
    return {text_att("Conventions", "CF-1.8"),
            text_att("title", title),
            text_att("source", "cfcast test"),
            text_att("history", "2005-08-28T18:00:00Z: cfcast vol.nc"),
            text_att("storm", storm),
            text_att("flight", "050828I1"),
            text_att("time_coverage_start", "2005-08-28T12:30:00Z"),
            text_att("time_coverage_end", "2005-08-28T13:00:00Z")};
}

// Every global attribute of the product reappears with its type and value,
// the header's under their own names and the settings under the table's
// (the storm name without trailing blanks); the copy's own come first.
TEST_F(CfCopy, EveryHeaderAndSettingsAttributeIsCarriedOver) {
    const auto product_path = volume_product(dir);
    const NcReader product(product_path), copy(copy_of(product_path));
    const auto originals = product.attributes(NC_GLOBAL);
    const auto copied = copy.attributes(NC_GLOBAL);
    const auto identity =
        copy_identity("Airborne Doppler radar wind analysis of TESTSTORM, flight 050828I1: volume product", "TESTSTORM");
    const std::size_t own = identity.size();
    // The sizes are asserted before anything is indexed: every original is expected at its own
    // position plus the eight in front, so none may be dropped, merged or moved.
    ASSERT_EQ(copied.size(), originals.size() + own);
    EXPECT_EQ(std::vector<StoredAttribute>(copied.begin(), copied.begin() + static_cast<std::ptrdiff_t>(own)), identity);
    std::set<std::string> names;
    for (std::size_t n = 0; n < originals.size(); ++n) {
        // The expected attribute takes its name from the copy, so the comparison below tests type
        // and value alone. Names are checked apart from that: no two may be equal, and the first
        // 38 must be unchanged.
        StoredAttribute renamed = originals[n];
        renamed.name = copied[n + own].name;
        // The one value that changes: the product holds the name padded with blanks and the copy
        // holds it trimmed.
        if (originals[n].name == "STORM NAME") renamed.text = "KATRINA";
        EXPECT_EQ(copied[n + own], renamed) << originals[n].name;
        EXPECT_TRUE(names.insert(renamed.name).second) << renamed.name;
        if (n < 38) {
            EXPECT_EQ(renamed.name, originals[n].name);
        }
    }
    // A few of the names, spelt out.
    EXPECT_EQ(copy.attribute(NC_GLOBAL, "flight_year"), int_att("flight_year", 2005));
    EXPECT_EQ(product.attribute(NC_GLOBAL, "STORM NAME").text, "KATRINA     ");
    EXPECT_EQ(copy.attribute(NC_GLOBAL, "storm_name"), text_att("storm_name", "KATRINA"));
    EXPECT_EQ(copy.attribute(NC_GLOBAL, "radial_efold_distance_km_on_wave_no_0_mean_pass"),
              float_att("radial_efold_distance_km_on_wave_no_0_mean_pass", 20.0f));
    EXPECT_EQ(copy.attribute(NC_GLOBAL, "along_radial_attenuation_correction_applied"),
              text_att("along_radial_attenuation_correction_applied", "YES"));
    // The header's own storm name keeps its padding, although the copy's storm attribute gives the
    // same name without it.
    EXPECT_EQ(copy.attribute(NC_GLOBAL, "STMNAME"), text_att("STMNAME", "TESTSTORM   "));
}

// The analysis's start and end from the header's seconds of the day.
TEST(CfTimeCoverage, StartAndEndInIso8601) {
    struct Case {
        float start, end;
        FlightDate date;
        const char* want_start;
        const char* want_end;
    };
    // An end below the start belongs to the next day: 86000 s is 23:53:20 and 400 s is 00:06:40 on
    // the 29th. An end above 86400 also rolls over: 90000 s is 01:00 the day after, which in 2004
    // is 29 February. A fraction of a second is written only when there is one.
    const Case cases[] = {
        {45000.0f, 46800.0f, {2005, 8, 28}, "2005-08-28T12:30:00Z", "2005-08-28T13:00:00Z"},
        {86000.0f, 400.0f, {2005, 8, 28}, "2005-08-28T23:53:20Z", "2005-08-29T00:06:40Z"},  // past midnight
        {45000.25f, 90000.0f, {2004, 2, 28}, "2004-02-28T12:30:00.25Z", "2004-02-29T01:00:00Z"},
        {0.0f, 86399.0f, {2005, 12, 31}, "2005-12-31T00:00:00Z", "2005-12-31T23:59:59Z"},
    };
    for (const Case& c : cases) {
        Header h = blank_header();
        // The first two reals of the header are the start and the end in seconds of the day. The
        // date is passed separately, so the rest of the header can stay blank.
        h.reals[0] = c.start;
        h.reals[1] = c.end;
        const auto got = time_coverage(h, c.date);
        ASSERT_TRUE(got.has_value()) << c.want_start;
        EXPECT_EQ(got->start, c.want_start);
        EXPECT_EQ(got->end, c.want_end);
    }
    // A negative start, an end that is not a number and an end of 1e9 s give no coverage at all,
    // rather than one bound or a clamped time.
    for (const auto& [start, end] : {std::pair{-1.0f, 100.0f}, std::pair{100.0f, std::nanf("")},
                                     std::pair{100.0f, 1e9f}}) {
        Header h = blank_header();
        h.reals[0] = start;
        h.reals[1] = end;
        EXPECT_FALSE(time_coverage(h, {2005, 8, 28}).has_value()) << start << " " << end;
    }
}

// Attributes added to a product later (here with NCO, which also records
// a history and its version) are carried over; one that would clash with
// the copy's own takes a number, and the product's history follows the
// copy's line.
TEST_F(CfCopy, AttributesAddedLaterAreCarriedOver) {
    const auto product = volume_product(dir);
    const auto edited = dir / "edited.nc";
    // In each -a option the first c creates the attribute and the second makes it text. The output
    // goes to a second file, so the product itself stays as volcast wrote it.
    run_checked("ncatted -O -a title,global,c,c,'My storm' -a 'my note',global,c,c,kept " + quoted(product) + " " +
                quoted(edited));
    const NcReader original(edited), copy(copy_of(edited));
    const std::string product_history = original.attribute(NC_GLOBAL, "history").text;
    // The newest line comes first and a newline parts it from the product's history, which follows
    // unchanged.
    EXPECT_EQ(copy.attribute(NC_GLOBAL, "history").text, "2005-08-28T18:00:00Z: cfcast vol.nc\n" + product_history);
    EXPECT_EQ(copy.attribute(NC_GLOBAL, "title_2"), text_att("title_2", "My storm"));
    EXPECT_EQ(copy.attribute(NC_GLOBAL, "my_note"), text_att("my_note", "kept"));
    EXPECT_EQ(copy.attribute(NC_GLOBAL, "NCO"), original.attribute(NC_GLOBAL, "NCO"));
    // The copy adds eight attributes of its own, but the two histories become one, which leaves
    // seven more than the edited product has. The clashing title is renamed, not dropped, so it
    // still counts.
    EXPECT_EQ(copy.natts(NC_GLOBAL), original.natts(NC_GLOBAL) + 7);
}

TEST_F(CfCopy, ProfileCarriesTheHeaderAttributesAlone) {
    const auto product_path = profile_product(dir);
    const NcReader product(product_path), copy(copy_of(product_path));
    const auto originals = product.attributes(NC_GLOBAL);
    const auto copied = copy.attributes(NC_GLOBAL);
    const auto identity =
        copy_identity("Airborne Doppler radar wind analysis of TESTLEG, flight 050828I1: profile product", "TESTLEG");
    // A profile product has the 38 header attributes and no settings, so nothing is renamed and
    // each attribute can be compared whole, name included.
    ASSERT_EQ(originals.size(), 38u);
    ASSERT_EQ(copied.size(), 38u + identity.size());
    EXPECT_EQ(std::vector<StoredAttribute>(copied.begin(), copied.begin() + 8), identity);
    for (std::size_t n = 0; n < 38; ++n) EXPECT_EQ(copied[n + 8], originals[n]);
}

// ------------------------------------------------------------ storage

struct Storage {
    // The calls that fill this do not have their status checked; -1 is no valid answer for any of
    // these numbers, so a call that fails leaves a value the expectations reject.
    int storage = -1;
    std::vector<std::size_t> chunks;
    int shuffle = -1, deflate = -1, level = -1;
};

Storage storage_of(const NcReader& nc, const std::string& var) {
    Storage s;
    // The library writes one chunk length for each dimension into this array, so it must have the
    // variable's rank before the call.
    s.chunks.resize(nc.var_dims(var).size());
    nc_inq_var_chunking(nc.ncid(), nc.varid(var), &s.storage, s.chunks.data());
    nc_inq_var_deflate(nc.ncid(), nc.varid(var), &s.shuffle, &s.deflate, &s.level);
    return s;
}

TEST_F(CfCopy, VolumeIsNetcdf4WithTimeUnlimitedAndOneChunkPerLevelPlane) {
    const auto product = volume_product(dir, "vol.nc", 5, 4, 3);
    for (int level : {0, 1, 6, 9}) {
        SCOPED_TRACE(level);
        const NcReader copy(copy_of(product, level));
        EXPECT_EQ(copy.format(), NC_FORMAT_NETCDF4_CLASSIC);
        int nunlimited = 0, unlimited = -1;
        // There is room for one id only, which is enough in the classic model, where at most one
        // dimension can be unlimited.
        nc_inq_unlimdims(copy.ncid(), &nunlimited, &unlimited);
        int time_dim = -1;
        nc_inq_dimid(copy.ncid(), "time", &time_dim);
        EXPECT_EQ(nunlimited, 1);
        EXPECT_EQ(unlimited, time_dim);
        for (const auto& field : kVolumeFields) {
            const Storage s = storage_of(copy, field);
            EXPECT_EQ(s.storage, NC_CHUNKED);
            // The order is time, level, y, x: with 5 x 4 x 3 points a chunk is one plane of 4 x 5
            // = 20 values, at every deflate level and also with no deflate.
            EXPECT_EQ(s.chunks, (std::vector<std::size_t>{1, 1, 4, 5})) << field;
            EXPECT_EQ(s.deflate, level > 0 ? 1 : 0) << field;
            EXPECT_EQ(s.shuffle, level > 0 ? 1 : 0) << field;
            // The level is compared only when deflate is on; without it there is no level to speak
            // of.
            if (level > 0) {
                EXPECT_EQ(s.level, level) << field;
            }
        }
        EXPECT_EQ(storage_of(copy, "LATITUDE").chunks, (std::vector<std::size_t>{4, 5}));
        EXPECT_EQ(storage_of(copy, "x").storage, NC_CONTIGUOUS);
    }
}

TEST_F(CfCopy, ProfileSectionIsOneChunk) {
    // The section has 6 radii and 4 heights. Its chunk is one time by 4 by 6, and a track variable
    // has one chunk of 6 values.
    const NcReader copy(copy_of(profile_product(dir, "prof.nc", 6, 4)));
    EXPECT_EQ(storage_of(copy, "Radial_wind").chunks, (std::vector<std::size_t>{1, 4, 6}));
    EXPECT_EQ(storage_of(copy, "u_air").chunks, (std::vector<std::size_t>{1, 6}));
    EXPECT_EQ(storage_of(copy, "Radial_wind").level, 1);
}

// ------------------------------------------------------------ from memory

// The grids as the analysis reader leaves them (x fastest) and a settings
// list built by hand give the same copy as the product file: the writer
// follows each array's stated order.
TEST_F(CfCopy, DescriptionInMemoryInAnotherOrderGivesTheSameCopy) {
    const auto product_path = volume_product(dir, "vol.nc", 5, 4, 3);
    const auto from_file = copy_of(product_path);
    const ProductFile file = read_product(product_path, "vol.nc");
    const ProductDescription& d = file.description();

    // Filled member by member instead of copied, so that every array here comes from the loops
    // below and not from the product file.
    ProductDescription memory;
    memory.kind = ProductKind::volume;
    memory.header = d.header;
    memory.settings = d.settings;
    memory.includeincomposite = d.includeincomposite;
    const NcReader product(product_path);
    // Entries of a std::map do not move when others are added, so each array's values stay where
    // they are while the later fields are read. The map lives until after the copy is written.
    std::map<std::string, std::vector<float>> values;
    for (const auto& field : kVolumeFields) {
        auto& v = values[field];
        // With one field in the product's order among others in the copy's order, the writer
        // cannot get by with a single order for the whole description.
        if (field == "W") {
            // One as the product file holds it.
            v = product.floats(field);
            memory.arrays.push_back({field, {"x", "y", "level", "time"}, v, std::nullopt});
            continue;
        }
        // The planes are joined in level order, each with x fastest, which makes the level, y, x
        // order stated for the array.
        for (std::size_t k = 0; k < 3; ++k) {
            const auto level = product_level(product, field, k);
            v.insert(v.end(), level.begin(), level.end());
        }
        memory.arrays.push_back({field, {"level", "y", "x"}, v, std::nullopt});
    }
    for (const char* position : {"LATITUDE", "LONGITUDE"}) {
        auto& v = values[position];
        const auto p = product.floats(position);
        for (std::size_t j = 0; j < 4; ++j) {
            // The product's positions are read with y fastest and stored with x fastest: i=2, j=1
            // is taken from 2*4+1 = 9 and lands at 1*5+2 = 7.
            for (std::size_t i = 0; i < 5; ++i) v.push_back(p[i * 4 + j]);
        }
        // A time dimension of length 1 is stated here although the copy's positions have only y
        // and x, so the writer has to leave it out.
        memory.arrays.push_back({position, {"time", "y", "x"}, v, std::nullopt});
    }
    for (const char* axis : {"time", "level", "y", "x"}) {
        values[axis] = product.floats(axis);
        memory.arrays.push_back({axis, {axis}, values[axis], std::nullopt});
    }
    const auto from_memory = dir / "memory_cf.nc";
    write_cf_copy(memory, options(), from_memory, "memory_cf.nc");

    // The first line of a dump names the file, and the two names differ. From the first newline
    // on, the dumps must be equal in every dimension, attribute and value.
    EXPECT_EQ(ncdump("", from_memory).substr(ncdump("", from_memory).find('\n')),
              ncdump("", from_file).substr(ncdump("", from_file).find('\n')));
}

// Arrays made on demand give the copy held arrays give: one in the copy's
// order is asked for a level plane at a time and never whole, one in the
// product's order is made whole and transposed.
TEST_F(CfCopy, ArraysMadeOnDemandGiveTheSameCopy) {
    const auto product_path = volume_product(dir, "vol.nc", 5, 4, 3);
    const auto from_file = copy_of(product_path);
    const ProductFile file = read_product(product_path, "vol.nc");
    ProductDescription made = file.description();
    const NcReader product(product_path);
    std::vector<float> u_cf;  // U in the copy's order: level, y, x
    for (std::size_t k = 0; k < 3; ++k) {
        const auto level = product_level(product, "U", k);
        u_cf.insert(u_cf.end(), level.begin(), level.end());
    }
    // Sources are called from several threads at once: the calls are noted
    // under a lock and compared in order.
    std::mutex noting;
    std::vector<std::pair<std::size_t, std::size_t>> u_calls, v_calls;  // first, count
    // Makes a source that notes each request and then copies the asked range out of a held array.
    // It keeps references to the values, the list of calls and the lock, so all three must live
    // until write_cf_copy has returned.
    const auto from = [&noting](const std::vector<float>& values,
                                std::vector<std::pair<std::size_t, std::size_t>>& calls) {
        return [&values, &calls, &noting](std::size_t first, std::span<float> out) {
            {
                // The lock covers the list alone. The values are only read, and each call fills
                // its own output, so the copying can go on in several threads at once.
                const std::lock_guard lock(noting);
                calls.emplace_back(first, out.size());
            }
            std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(first), out.size(), out.begin());
        };
    };
    const std::vector<float> v_product = product.floats("V");  // x, y, level, time
    for (auto& a : made.arrays) {
        // The held values are left empty, so the count has to be given: with no array to measure,
        // it is what says that the source has 60 values.
        if (a.name == "U") a = {"U", {"level", "y", "x"}, {}, a.missing_value, from(u_cf, u_calls), u_cf.size()};
        if (a.name == "V") {
            a = {"V", {"x", "y", "level", "time"}, {}, a.missing_value, from(v_product, v_calls), v_product.size()};
        }
    }
    const auto copy = dir / "made_cf.nc";
    write_cf_copy(made, options(), copy, "made_cf.nc");

    const auto body = [](const std::filesystem::path& path) {  // the dump after the line naming the file
        // The -s option adds the storage details, chunks and deflate among them, to the dump. Nine
        // digits for floats and seventeen for doubles are enough to tell any two different values
        // apart.
        const std::string dump = ncdump("-s -p 9,17", path);
        return dump.substr(dump.find('\n'));
    };
    EXPECT_EQ(body(copy), body(from_file));
    // Threads may ask for the planes in any order, so the calls are sorted before comparing. With
    // 5 x 4 = 20 values a plane, three levels start at 0, 20 and 40; V is asked for once, all 60
    // values from 0.
    std::sort(u_calls.begin(), u_calls.end());
    EXPECT_EQ(u_calls, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 20}, {20, 20}, {40, 20}}));
    EXPECT_EQ(v_calls, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 60}}));
}

// ------------------------------------------------------------ failures

TEST_F(CfCopy, IncompleteDescriptionsAreRefusedAndLeaveNothing) {
    const auto product_path = volume_product(dir);
    const ProductFile file = read_product(product_path, "vol.nc");
    // The listing is taken after the product is made and before any attempt, so a partial copy or
    // a temporary file left by a failed write would show as a difference.
    const std::string before = dir.listing();

    ProductDescription no_w = file.description();
    std::erase_if(no_w.arrays, [](const ProductArray& a) { return a.name == "W"; });
    ProductDescription short_u = file.description();
    for (auto& a : short_u.arrays) {
        // Only the stated count changes, to 59; the values themselves are left alone, so the
        // refusal comes from comparing the count with the grid.
        if (a.name == "U") a.count = a.count - 1;
    }
    ProductDescription no_date = file.description();
    // The flight name starts with the date as year, month and day, two digits each, so 050230 asks
    // for 30 February 2005.
    no_date.header.text[1] = "050230I1";
    ProductDescription bad_dim = file.description();
    for (auto& a : bad_dim.arrays) {
        // Height is an axis of profiles, not of volumes, so the name is unknown here although the
        // number of dimensions is right.
        if (a.name == "V") a.dims = {"x", "y", "height", "time"};
    }
    const std::vector<std::pair<const ProductDescription*, std::string>> cases{
        {&no_w, "has no W"},
        {&short_u, "U: 59 values for 60 grid points"},
        {&no_date, "2005-02-30 is not a calendar date"},
        {&bad_dim, "no dimension height"},
    };
    for (const auto& [description, message] : cases) {
        // Caught by hand because both the file and the message are looked at. The file must be the
        // display name given as the last argument, not the full path of the copy.
        try {
            write_cf_copy(*description, options(), dir / "bad_cf.nc", "bad_cf.nc");
            ADD_FAILURE() << "no error for " << message;
        } catch (const ProductError& e) {
            EXPECT_EQ(e.file(), "bad_cf.nc");
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
        EXPECT_EQ(dir.listing(), before);
    }
}

TEST_F(CfCopy, CopyThatCannotBeWrittenLeavesAnExistingFileAsItWas) {
    const auto product_path = volume_product(dir);
    const ProductFile file = read_product(product_path, "vol.nc");
    // The directory does not exist, so no file can be created there at all.
    EXPECT_THROW(write_cf_copy(file.description(), options(), dir / "no-such-dir" / "vol_cf.nc", "vol_cf.nc"),
                 ProductError);
    dir.write("vol_cf.nc", "an older copy");
    CfOptions bad = options();
    // Deflate levels end at 9. The refusal must come before the older file is touched, which the
    // read after it checks.
    bad.deflate = 10;
    EXPECT_THROW(write_cf_copy(file.description(), bad, dir / "vol_cf.nc", "vol_cf.nc"), ProductError);
    EXPECT_EQ(dir.read("vol_cf.nc"), "an older copy");
    // The same call with a valid level does replace the older file, so it was the failure that
    // kept it, not a refusal to overwrite.
    write_cf_copy(file.description(), options(), dir / "vol_cf.nc", "vol_cf.nc");
    EXPECT_EQ(NcReader(dir / "vol_cf.nc").format(), NC_FORMAT_NETCDF4_CLASSIC);
}

}  // namespace
}  // namespace radar::testing
