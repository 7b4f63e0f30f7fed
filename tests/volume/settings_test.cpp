// The settings file parameters.txt as global attributes of the volume
// product: each case is a settings text and the attributes that must follow
// the 38 header attributes, names, types and values, in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/nc_read_back.h"
#include "support/analysis_fixture.h"

namespace radar::testing {
namespace {

using Attributes = std::vector<StoredAttribute>;

// What the shipped examples/parameters.txt must give, in order.
Attributes complete() {
    // The order here is part of the expectation, because the test compares position by position
    // and before() cuts the list at a name. Lookups compare names exactly, so the double blanks
    // inside some of them must stay, and each name must occur once. Text values carry their
    // trailing blanks: the storm name fills 12 characters ("KATRINA" plus five blanks), and "NO "
    // fills the same three as "YES".
    return {
        int_att("FLIGHT YEAR", 2005),
        int_att("FLIGHT MONTH", 8),
        int_att("FLIGHT DAY", 28),
        text_att("STORM NAME", "KATRINA     "),
        int_att("ANALYSIS START HOUR", 12),
        int_att("ANALYSIS START MINUTE", 30),
        int_att("ANALYSIS START SECOND", 0),
        int_att("ANALYSIS END HOUR", 13),
        int_att("ANALYSIS END MINUTE", 0),
        int_att("ANALYSIS END SECOND", 0),
        float_att("NORTHWARD STORM MOTION (METERS PER SECOND)", -1.0f),
        float_att("EASTWARD STORM MOTION (METERS PER SECOND)", 2.5f),
        int_att("ANALYSIS CENTER HOUR", 12),
        int_att("ANALYSIS CENTER MINUTE", 45),
        int_att("ANALYSIS CENTER SECOND", 0),
        int_att("NUMBER OF ORIGINAL DATA BINS OUT FROM RADAR IGNORED AS JUNK", 3),
        int_att("NUMBER OF ORIGINAL DATA BINS AVERAGED FOR BARGEN-BROWN DE-ALIAS", 5),
        float_att("AFT AZIMUTH CORRECTION (DEGREES)", 0.1f),
        float_att("AFT TILT CORRECTION (DEGREES)", -0.2f),
        float_att("AFT RANGE DELAY CORRECTION (KM)", 0.15f),
        float_att("AFT PITCH CORRECTION (DEGREES)", 0.0f),
        float_att("AFT DRIFT CORRECTION (DEGREES)", 0.3f),
        float_att("FORE AZIMUTH CORRECTION (DEGREES)", -0.1f),
        float_att("FORE TILT CORRECTION (DEGREES)", 0.2f),
        float_att("FORE RANGE DELAY CORRECTION (KM)", 0.15f),
        float_att("FORE PITCH CORRECTION (DEGREES)", 0.0f),
        float_att("FORE DRIFT CORRECTION (DEGREES)", -0.3f),
        float_att("INPUT TO OUTPUT DBZSLOPE", 1.0f),
        float_att("SIGNAL QUALITY INDEX DIFFERENT FOR RVP-5 VERSUS LATER", 0.35f),
        float_att("HEIGHT OF CENTER OF MELTING BAND (KM)", 4.5f),
        float_att("THICKNESS OF MELTING BAND (KM)", 1.0f),
        float_att("REFLECTIVITY BELOW WHICH ALL SNOW (ABOVE MELTING LEVEL) (dBZ)", 15.0f),
        float_att("REFLECTIVITY ABOVE WHICH ALL RAIN (ABOVE MELTING LEVEL) (dBZ)", 35.0f),
        // netCDF refuses names that begin with an apostrophe: the headings
        // are kept without the quotes around AVERAGE.
        float_att("AVERAGE HEADING FROM STORM CENTER FOR INBOUND LEG (DEG)", 45.0f),
        float_att("AVERAGE HEADING FROM STORM CENTER FOR OUTBOUND LEG (DEG)", 225.0f),
        text_att("ANTENNA TYPE", "MALIBU P-3 ANTENNA"),
        text_att("WAVE NO. 1+ MEAN-FLOW FIRST PASS DONE? YES OR NO", "YES"),
        int_att("RADIAL (KM) GAP ON FIRST PASS THROUGH DATA ALLOWED FOR BARGEN-BROWN", 2),
        float_att("RADIAL RADIUS OF INFLUENCE (KM) ON WAVE NO. 0-MEAN PASS", 40.0f),
        float_att("AZIMUTHAL RADIUS OF INFLUENCE (DEG) ON WAVE NO. 0-MEAN PASS", 30.0f),
        float_att("VERTICAL RADIUS OF INFLUENCE (KM) ON WAVE NO. 0-MEAN PASS", 2.0f),
        float_att("RADIAL EFOLD DISTANCE (KM)  ON WAVE NO. 0-MEAN PASS", 20.0f),
        float_att("AZIMUTHAL EFOLD DISTANCE (DEG) ON WAVE NO. 0-MEAN PASS", 15.0f),
        float_att("VERTICAL EFOLD DISTANCE (KM) ON WAVE NO. 0-MEAN PASS", 1.0f),
        float_att("NORMALIZED RADIAL 2-DELTAX HORIZONTAL FILTERING ON WAVE NO. 0-MEAN PASS", 0.5f),
        float_att("NORMALIZED VERTICAL 2-DELTAX HORIZONTAL FILTERING ON WAVE NO. 0-MEAN PASS", 0.5f),
        float_att("NORMALIZED 2-DELTAX FILTERING ON FILLED SPACES IN WAVE NO. 0-MEAN PASS", 0.25f),
        float_att("MASK IS APPLIED OUT TO THIS MANY TIMES THE FLIGHT ALITITUDE OF AIRCRAFT", 1.5f),
        float_att("MAXIMUM RADIUS (KM) MASK IS APPLIED", 120.0f),
        float_att("MINIMUM RADIUS TO RADAR TO USE DATA", 1.0f),
        float_att("AMOUNT (KM) TO SUBTRACT FROM AIRCRAFTALTITUDE WHEN DETERMINING SURFACE HEIGHT TO REMOVE", 0.6f),
        float_att("RADIAL RADIUS OF INFLUENCE (KM) FOR SECOND PASS", 6.0f),
        float_att("AZIMUTHAL RADIUS OF INFLUENCE (DEG) FOR SECOND PASS", 10.0f),
        float_att("VERTICAL RADIUS OF INFLUENCE (KM) FOR SECOND PASS", 1.0f),
        float_att("RADIAL E-FOLD DISTANCE (KM) FOR SECOND PASS", 3.0f),
        float_att("AZIMUTHAL E-FOLD DISTANCE (DEG) FOR SECOND PASS", 5.0f),
        float_att("VERTICAL E-FOLD DISTANCE (KM) FOR SECOND PASS", 0.5f),
        text_att("RADAR SYSTEM", "RVP-8 OR RVP-900"),
        text_att("MASK APPLIED", "YES"),
        float_att("MAXIMUM AIRCRAFT ROLL (DEG) TO INCLUDE DATA", 10.0f),
        int_att("NUMBER OF SWEEPS SKIPPED AFTER 1 USED", 1),
        float_att("NORMALIZED RADIAL 2-DELTAX HORIZONTAL FILTERING ON WAVE NO. 0-1 PASS", 0.5f),
        float_att("NORMALIZED VERTICAL 2-DELTAX HORIZONTAL FILTERING ON WAVE NO. 0-1 PASS", 0.5f),
        float_att("NORMALIZED 2-DELTAX FILTERING ON FILLED SPACES IN WAVE NO. 0-1 PASS", 0.25f),
        text_att("FILTERING IN CARTESIAN-ANALYSIS INTERPOLATION", "CARTESIAN"),
        text_att("ALONG-RADIAL ATTENUATION CORRECTIONAPPLIED?", "YES"),
        float_att("MAXIMUM RMS VARIATION AROUND MEAN RADIAL VELOCITY ALLOWED TO USE VELOCITY DATA AT GRID POINT", 5.0f),
        float_att("PERCENTAGE OF WEIGHTED DATA THAT MUST BE EXCEEDED TO USE DATA AT GRID POINT", 20.0f),
        float_att("MAXIMUM DIFFERENCE BETWEEN RADIAL VELOCITY AND PROJECTED FIRST GUESS ALLOWED (METERS PER SECOND)",
                  15.0f),
        float_att("EAST-WEST GRID SPACING IN ANALYSIS (KM)", 2.0f),
        float_att("NORTH-SOUTH GRID SPACING IN ANALYSIS (KM)", 2.0f),
        float_att("VERTICAL GRID SPACING IN ANALYSIS (KM)", 0.5f),
        float_att("EAST-WEST RADIUS OF INFLUENCE (KM) FOR CARTESIAN PASS", 4.0f),
        float_att("NORTH-SOUTH RADIUS OF INFLUENCE (KM) FOR CARTESIAN PASS", 4.0f),
        float_att("VERTICAL RADIUS OF INFLUENCE (KM) FOR CARTESIAN  PASS", 1.0f),
        float_att("EAST-WEST E-FOLD DISTANCE (KM) FOR CARTESIAN PASS", 2.0f),
        float_att("NORTH-SOUTH E-FOLD DISTANCE (KM) FOR CARTESIAN PASS", 2.0f),
        float_att("VERTICAL E-FOLD DISTANCE (KM) FOR CARTESIAN PASS", 0.5f),
        int_att("AMOUNT TO ADD TO AFT DBZ", 3),
        int_att("AMOUNT(DBZ) TO EXCEED MASK FOR AFT ANTENNA", 10),
        int_att("AMOUNT TO ADD TO FORE DBZ", 2),
        int_att("AMOUNT(DBZ) TO EXCEED MASK FOR FORE ANTENNA", 10),
        text_att("FALL SPEED SUBTRACTED DURING INTERPOLATION", "YES"),
        text_att("FALL SPEED SUBTRACTED DURING SYNTHESIS", "NO "),
        float_att("MAXIMUM ALLOWED EAST-WEST DISPLACEMENT (KM) OF WEIGHT MEAN POSITION OF DATA FROM GRID POINT", 1.0f),
        float_att("MAXIMUM ALLOWED NORTH-SOUTH DISPLACEMENT (KM) OF WEIGHT MEAN POSITION OF DATA FROM GRID POINT", 1.0f),
        float_att("MAXIMUM ALLOWED VERTICAL DISPLACEMENT (KM) OF WEIGHT MEAN POSITION OF DATA FROM GRID POINT", 0.5f),
        float_att("NORMALIZED 2-DELTA-X FILTERING WEIGHT", 0.1f),
        float_att("FACTOR TIMES EXPECTED WEIGHT FOR FOURTH-ORDER CONTINUITY EQUATION CONSTRAINT", 1.0f),
        float_att("FACTOR TIMES EXPECTED WEIGHT FOR SECOND-ORDER CONTINUITY EQUATION CONSTRAINT", 1.0f),
        float_att("FACTOR TIMES EXPECTED WEIGHT FOR BOTTOM BOUNDARY CONDITION CONSTRAINT", 1.0f),
        float_att("FACTOR TIMES EXPECTED WEIGHT FOR TOP BOUNDARY CONDITION CONSTRAINT", 1.0f),
        float_att("MINIMUM ALLOWED ANGULAR SEPARATION (DEGREES) BETWEEN THE AVERAGE POINTING DIRECTION OF FORE AND AFT "
                  "RADIALS",
                  30.0f),
        float_att("FIRST GUESS BACKGROUND WEIGHT FOR EAST-WEST WIND COMPONENT", 0.01f),
        float_att("FIRST GUESS BACKGROUND WEIGHT FOR NORTH-SOUTH WIND COMPONENT", 0.01f),
        float_att("FIRST GUESS BACKGROUND WEIGHT FOR VERTICAL WIND COMPONENT", 0.0f),
        text_att("DATE OF SYNTHESIS (YYYYMMDD)", "20050828"),
        text_att("TIME OF SYNTHESIS (HHMMSS.XXX)", "143015.250"),
        text_att("ZONE DIFFERENCE FROM UTC (HHMM)", "-0500"),
        int_att("ANALYSIS LEVEL (1--REAL-TIME,2--RESEARCH QUALITY)", 1),
    };
}

// ------------------------------------------------ editing texts and lists

// The example file with some of its lines (numbered from 1) replaced; a
// replacement may hold several lines, or none to drop the line.  `keep`
// cuts the file after that many lines (0: all).
std::string example_with(const std::map<int, std::string>& replace, int keep = 0) {
    // Splitting into lines lets the keys of replace name a line of the example. A key beyond the
    // last line is never looked up, so it changes nothing and raises no error.
    const auto lines = lines_of(example_parameters());
    std::string text;
    // n counts from 1 to agree with the line numbers used in the cases; only the index into lines
    // subtracts 1.
    for (int n = 1; n <= static_cast<int>(lines.size()); ++n) {
        if (keep > 0 && n > keep) break;
        const auto it = replace.find(n);
        // n always refers to a line of the original example, so a dropped or split line earlier on
        // does not shift the numbers of those after it.
        if (it == replace.end()) {
            text += lines[static_cast<std::size_t>(n - 1)] + "\n";
        } else if (!it->second.empty()) {
            text += it->second + "\n";
        }
    }
    return text;
}

// Finds the first attribute whose name matches exactly, blanks and case included, and returns its
// index from 0: "FLIGHT DAY" in complete() gives 2. before(), without() and changed() all rest on
// it.
std::size_t position(const Attributes& list, const std::string& name) {
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& a) { return a.name == name; });
    // Throwing makes a misspelt name in an expectation fail its case. Without it the index would
    // be list.size(), and before() would return the whole list while changed() and without() would
    // reach past the end.
    if (it == list.end()) throw std::runtime_error("no attribute " + name);
    return static_cast<std::size_t>(it - list.begin());
}
// The attributes before the one named.
Attributes before(const std::string& name) {
    // Works on a fresh list and shortens it to the index of the name, so the named attribute goes
    // as well as everything after it. before("ANALYSIS START HOUR") leaves four: the three flight
    // date values and the storm name. Naming the first attribute gives an empty list.
    Attributes list = complete();
    list.resize(position(list, name));
    return list;
}
// The list is taken by value, so the caller's copy stays whole. Each name is looked up again in
// the shortened list, since an erase moves the later attributes down by one; the order in which
// names are given does not matter, but giving one twice throws.
Attributes without(Attributes list, const std::vector<std::string>& names) {
    for (const auto& n : names) list.erase(list.begin() + static_cast<long>(position(list, n)));
    return list;
}
// Replaces attributes by name, keeping their place (the new name may differ).
Attributes changed(Attributes list, const std::vector<std::pair<std::string, StoredAttribute>>& changes) {
    // The whole attribute is overwritten, so name, type and value all come from the new one, and
    // the neighbours keep their positions. Changes apply one after another: once an entry has
    // renamed an attribute, a later lookup has to use the new name.
    for (const auto& [name, a] : changes) list[position(list, name)] = a;
    return list;
}

// The product's attributes after the 38 of the header record.
Attributes settings_attributes(const std::filesystem::path& file) {
    // Reads the product back through the netCDF file and not through anything the run printed, so
    // the attributes compared are those that were stored.
    NcReader nc(file);
    Attributes all = nc.attributes(NC_GLOBAL);
    // ASSERT_GE cannot be used in a function that returns a value, and EXPECT_GE does not stop it.
    // The return on the next line therefore keeps all[37] and the iterator at 38 inside the list
    // when the product has too few attributes.
    EXPECT_GE(all.size(), 38u);
    if (all.size() < 38) return {};
    // Index 37 is the last header attribute. Checking its name shows a header that gained or lost
    // an attribute as such, where otherwise every settings attribute would seem to be shifted.
    EXPECT_EQ(all[37].name, "EXTRA7");
    return Attributes(all.begin() + 38, all.end());
}

// One line expected on the program's standard output: the label it is found by and the values that
// must follow. The number of values must match as well as each value.
struct Printed {
    std::string label;
    // Counts from 0 the lines that share a label. "NUMRX,NUMRY,NUMRZ = " is printed for the radii
    // and again for the e-fold distances, so occurrence 0 must show 2, 2, 2 and occurrence 1 must
    // show 1, 1, 1.
    int occurrence;
    std::vector<std::string> values;  // compared as numbers when both read as numbers
};

// One row of the table. The text and the expected list are held as functions and called only in
// the test body, so an exception from example_with() or position() is reported against the case
// that caused it.
struct SettingsCase {
    const char* name;
    std::function<std::string()> text;
    std::function<Attributes()> expected;
    // An empty list checks nothing about the output, so a case names only the lines that its
    // change to the text affects or that show how far the reading got.
    std::vector<Printed> prints;
    // Labels that must not appear at all, either because reading stops before that line is printed
    // or because the other choice of RTXY prints different labels.
    std::vector<std::string> not_printed;
};
// GoogleTest finds this overload by argument type and shows the case name in its messages;
// otherwise it would dump the bytes of the struct.
void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

// Equal texts match at once, which settles words such as "YES". Otherwise both must read as
// numbers, so that the table need not copy the exact number of digits printed: "4.0" matches
// "4.00000".
bool same_value(const std::string& a, const std::string& b) {
    if (a == b) return true;
    try {
        std::size_t na = 0, nb = 0;
        const double x = std::stod(a, &na), y = std::stod(b, &nb);
        // stod stops at the first character it cannot use and would take "2abc" as 2, so both
        // strings must have been consumed to their end. Comparing as float ignores digits beyond
        // 4-byte precision: "0.1" and "0.100000001" become the same float.
        return na == a.size() && nb == b.size() && static_cast<float>(x) == static_cast<float>(y);
    } catch (const std::exception&) {
        // stod throws when a text does not start with a number or is out of range. The texts are
        // already known to differ here, so "YES" against "NO" ends as a mismatch and not as an
        // aborted test.
        return false;
    }
}

// The fixture holds no state of its own; every case makes its own directory in the body, so no
// case can see the files of another.
class SettingsAttributes : public ::testing::TestWithParam<SettingsCase> {};

// Writes the settings text into an empty directory, converts one small analysis there, and checks
// the stored attributes first and the printed lines second. The analysis is the same for every
// case, so any difference between cases comes from parameters.txt.
TEST_P(SettingsAttributes, FollowTheHeaderAttributesInOrder) {
    const SettingsCase& c = GetParam();
    TempDir dir;
    // This has to precede convert(), since the run picks the settings up from its directory.
    dir.write("parameters.txt", c.text());
    const VolcastRun run = convert(dir, TestAnalysis(2, 2, 1), "s.ruv", "vol.nc");
    // Stops the case when the run failed, because there would be no product to read back; the
    // error output is shown as the reason.
    ASSERT_EQ(run.status, 0) << run.err;
    // This holds for the cases with bad values as well: the reading ends early, yet the run still
    // finishes with status 0 and writes nothing to its error output.
    EXPECT_EQ(run.err, "");
    const Attributes got = settings_attributes(dir / "vol.nc");
    const Attributes want = c.expected();
    // Only an expectation, so a wrong length does not hide where the lists part. The loop below
    // runs to the shorter length, which keeps both indices valid, and names each position that
    // differs.
    EXPECT_EQ(got.size(), want.size());
    for (std::size_t n = 0; n < std::min(got.size(), want.size()); ++n) EXPECT_EQ(got[n], want[n]) << "position " << n;
    for (const Printed& p : c.prints) {
        const auto values = printed(run.out, p.label, p.occurrence);
        // This one must stop the case, because the loop below indexes p.values by the number of
        // values found. An absent label is caught here too when values were expected for it.
        ASSERT_EQ(values.size(), p.values.size()) << p.label << " (" << p.occurrence << ")";
        for (std::size_t n = 0; n < values.size(); ++n) {
            EXPECT_TRUE(same_value(values[n], p.values[n])) << p.label << ": " << values[n] << " vs " << p.values[n];
        }
    }
    // No values found for a label counts as the line not having been printed.
    for (const auto& label : c.not_printed) EXPECT_TRUE(printed(run.out, label).empty()) << label;
}

// Serves both as the key looked up in the list and as the name of the replacing attribute. It also
// marks where the list ends when a value of the first-pass group is bad, since that group's
// attributes start with it.
const std::string kFirstPass = "WAVE NO. 1+ MEAN-FLOW FIRST PASS DONE? YES OR NO";
// Follows RTXY exactly: "XY" gives CARTESIAN, "RT" gives CYLINDRICAL, and "rt" leaves the
// attribute out, although the lower-case form still selects the radial names.
const std::string kFilterCartesian = "FILTERING IN CARTESIAN-ANALYSIS INTERPOLATION";

// With RTXY other than "XY" the Cartesian-pass names are the radial,
// azimuthal and vertical ones.
Attributes radial_names(Attributes list) {
    // Only four names change; the values 4.0 and 2.0 stay, and so do the two vertical attributes,
    // whose names are the same either way. The double blank before PASS in the azimuthal radius is
    // part of the name and is compared like any other character. The list may already have been
    // edited, as long as these four names are still in it.
    return changed(std::move(list),
                   {{"EAST-WEST RADIUS OF INFLUENCE (KM) FOR CARTESIAN PASS",
                     float_att("RADIAL RADIUS OF INFLUENCE (KM) FOR CARTESIAN PASS", 4.0f)},
                    {"NORTH-SOUTH RADIUS OF INFLUENCE (KM) FOR CARTESIAN PASS",
                     float_att("AZIMUTHAL RADIUS OF INFLUENCE (KM) FOR CARTESIAN  PASS", 4.0f)},
                    {"EAST-WEST E-FOLD DISTANCE (KM) FOR CARTESIAN PASS",
                     float_att("RADIAL E-FOLD DISTANCE (KM) FOR CARTESIAN PASS", 2.0f)},
                    {"NORTH-SOUTH E-FOLD DISTANCE (KM) FOR CARTESIAN PASS",
                     float_att("AZIMUTHAL E-FOLD DISTANCE (KM) FOR CARTESIAN PASS", 2.0f)}});
}

// What is printed in place of the NUMRX and RXMAX lines when RTXY is not "XY". The values come
// from counts times spacings: 2, 2, 2 times 2.0, 2.0, 0.5 gives 4.0, 4.0, 1.0, and counts of 1
// give 2.0, 2.0, 0.5.
const std::vector<Printed> kRadialPrints{{"NUMRR,NUMRT,NUMRZ = ", 0, {"2", "2", "2"}},
                                         {"RHMAX,RTMAX,RZMAX = ", 0, {"4.0", "4.0", "1.0"}},
                                         {"NUMER,NUMET,NUMEZ = ", 0, {"1", "1", "1"}},
                                         // The second-pass line of entry 20 uses the same label.
                                         {"ERMAX,ETMAX,EZMAX = ", 1, {"2.0", "2.0", "0.5"}}};

Attributes no_first_pass() {
    // The fill for values that are not read without a first pass. It is a float like the stored
    // attributes, and the same number is expected in the printed RRMAX1 line.
    const float m = -999.9f;
    // "NO " keeps its trailing blank, so that the text is as long as "YES"; a bare "NO" would be a
    // different value.
    return changed(complete(),
                   {{kFirstPass, text_att(kFirstPass, "NO ")},
                    {"RADIAL (KM) GAP ON FIRST PASS THROUGH DATA ALLOWED FOR BARGEN-BROWN",
                     int_att("RADIAL (KM) GAP ON FIRST PASS THROUGH DATA ALLOWED FOR BARGEN-BROWN", 1)},
                    {"RADIAL RADIUS OF INFLUENCE (KM) ON WAVE NO. 0-MEAN PASS",
                     float_att("RADIAL RADIUS OF INFLUENCE (KM) ON WAVE NO. 0-MEAN PASS", m)},
                    {"AZIMUTHAL RADIUS OF INFLUENCE (DEG) ON WAVE NO. 0-MEAN PASS",
                     float_att("AZIMUTHAL RADIUS OF INFLUENCE (DEG) ON WAVE NO. 0-MEAN PASS", m)},
                    {"VERTICAL RADIUS OF INFLUENCE (KM) ON WAVE NO. 0-MEAN PASS",
                     float_att("VERTICAL RADIUS OF INFLUENCE (KM) ON WAVE NO. 0-MEAN PASS", m)},
                    {"RADIAL EFOLD DISTANCE (KM)  ON WAVE NO. 0-MEAN PASS",
                     float_att("RADIAL EFOLD DISTANCE (KM)  ON WAVE NO. 0-MEAN PASS", m)},
                    {"AZIMUTHAL EFOLD DISTANCE (DEG) ON WAVE NO. 0-MEAN PASS",
                     float_att("AZIMUTHAL EFOLD DISTANCE (DEG) ON WAVE NO. 0-MEAN PASS", m)},
                    {"VERTICAL EFOLD DISTANCE (KM) ON WAVE NO. 0-MEAN PASS",
                     float_att("VERTICAL EFOLD DISTANCE (KM) ON WAVE NO. 0-MEAN PASS", m)},
                    {"NORMALIZED RADIAL 2-DELTAX HORIZONTAL FILTERING ON WAVE NO. 0-MEAN PASS",
                     float_att("NORMALIZED RADIAL 2-DELTAX HORIZONTAL FILTERING ON WAVE NO. 0-MEAN PASS", m)},
                    {"NORMALIZED VERTICAL 2-DELTAX HORIZONTAL FILTERING ON WAVE NO. 0-MEAN PASS",
                     float_att("NORMALIZED VERTICAL 2-DELTAX HORIZONTAL FILTERING ON WAVE NO. 0-MEAN PASS", m)},
                    {"NORMALIZED 2-DELTAX FILTERING ON FILLED SPACES IN WAVE NO. 0-MEAN PASS",
                     float_att("NORMALIZED 2-DELTAX FILTERING ON FILLED SPACES IN WAVE NO. 0-MEAN PASS", m)}});
}

// Example lines: 16 antenna, 17 the first-pass line, 18-23 entries 17a-17f,
// 27 ISIGMET, 28 IAPPLYMASK, 30 NSKIP, 31-32 entries 25-26, 33 RTXY,
// 34 ATTEN, 36 spacings, 37-38 counts, 39-40 mask entries, 41 IVTSUB,
// 47 background weights, 48-50 synthesis date, time and zone, 51 level.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsAttributes,
    ::testing::Values(
        SettingsCase{"Complete",
                     [] { return example_parameters(); },
                     complete,
                     {{"FIRSTYESNO,IGAP = ", 0, {"YES", "2"}},
                      {"RRMAX1,RTMAX1,RZMAX1 = ", 0, {"40.0", "30.0", "2.0"}},
                      {"ERMAX1,ETMAX1,EZMAX1 = ", 0, {"20.0", "15.0", "1.0"}},
                      {"FACTRH1,FACTRZ1,FACTFILL1 = ", 0, {"0.5", "0.5", "0.25"}},
                      {"RADRAT,RADMAX = ", 0, {"1.5", "120.0"}},
                      {"G4P3RADMIN,GROUNDADJUST = ", 0, {"1.0", "0.6"}},
                      {"ISIGMET = ", 0, {"8"}},
                      {"IAPPLYMASK = ", 0, {"1"}},
                      {"NSKIP = '", 0, {"1"}},
                      {"FACTRH,FACTRZ = ", 0, {"0.5", "0.5"}},
                      {"FACTFILL = ", 0, {"0.25"}},
                      {"RTXY = ", 0, {"XY"}},
                      {"ATTEN = ", 0, {"Y"}},
                      {"SXB,SYB,SZB = ", 0, {"2.0", "2.0", "0.5"}},
                      {"NUMRX,NUMRY,NUMRZ = ", 0, {"2", "2", "2"}},
                      {"RXMAX,RYMAX,RZMAX = ", 0, {"4.0", "4.0", "1.0"}},
                      {"NUMRX,NUMRY,NUMRZ = ", 1, {"1", "1", "1"}},
                      {"EXMAX,EYMAX,EZMAX = ", 0, {"2.0", "2.0", "0.5"}},
                      {"IVTSUB = ", 0, {"0"}},
                      {"FACTWP,FACTWBOT,FACTWTOP,FACTVR2 = ", 0, {"1.0", "1.0", "1.0", "0.0"}},
                      {"WTBACKU,WTBACKV,WTBACKW = ", 0, {"0.01", "0.01", "0.0"}},
                      {"IANALYSISLEVEL = ", 0, {"1"}}},
                     {"NUMRR,NUMRT,NUMRZ = "}},
        SettingsCase{"OnlyEntriesOneToFive",
                     [] { return example_with({}, 5); },
                     [] { return before("NUMBER OF ORIGINAL DATA BINS OUT FROM RADAR IGNORED AS JUNK"); },
                     {},
                     {"FIRSTYESNO,IGAP = "}},
        // Values split over lines, and commas between them, read the same.
        SettingsCase{"FreeFormatRunsOnToTheNextLine",
                     [] { return example_with({{7, "0.1"}, {8, "-0.2 0.15 rest ignored\n0.0,0.3"}}); },
                     complete,
                     {},
                     {}},
        SettingsCase{"NoFirstPass",
                     [] { return example_with({{17, "1.5 120.0"}, {18, ""}, {19, ""}, {20, ""}, {21, ""}, {22, ""}, {23, ""}}); },
                     no_first_pass,
                     {{"FIRSTYESNO,IGAP = ", 0, {"NO", "1"}},
                      {"RRMAX1,RTMAX1,RZMAX1 = ", 0, {"-999.9", "-999.9", "-999.9"}},
                      {"RADRAT,RADMAX = ", 0, {"1.5", "120.0"}}},
                     {}},
        SettingsCase{"FirstPassWordWithTrailingBlanks",
                     [] { return example_with({{17, "firstpass      "}}); },
                     complete,
                     {},
                     {}},
        SettingsCase{"CylindricalFiltering",
                     [] { return example_with({{33, "RT"}}); },
                     [] { return radial_names(changed(complete(), {{kFilterCartesian, text_att(kFilterCartesian, "CYLINDRICAL")}})); },
                     kRadialPrints,
                     {"NUMRX,NUMRY,NUMRZ = ", "RXMAX,RYMAX,RZMAX = "}},
        SettingsCase{"LowerCaseRtHasNoFilteringAttribute",
                     [] { return example_with({{33, "rt"}}); },
                     [] { return radial_names(without(complete(), {kFilterCartesian})); },
                     kRadialPrints,
                     {}},
        SettingsCase{"NoMask",
                     [] { return example_with({{28, "0"}, {39, ""}, {40, ""}}); },
                     [] {
                         return changed(without(complete(), {"AMOUNT TO ADD TO AFT DBZ", "AMOUNT(DBZ) TO EXCEED MASK FOR AFT ANTENNA",
                                                             "AMOUNT TO ADD TO FORE DBZ", "AMOUNT(DBZ) TO EXCEED MASK FOR FORE ANTENNA"}),
                                        {{"MASK APPLIED", text_att("MASK APPLIED", "NO ")}});
                     },
                     {{"IAPPLYMASK = ", 0, {"0"}}, {"IVTSUB = ", 0, {"0"}}},
                     {}},
        SettingsCase{"AntennaOneAndUnknownCodes",
                     [] { return example_with({{16, "1"}, {27, "6"}, {34, "X"}}); },
                     [] {
                         // An ISIGMET of 6 and an ATTEN of "X" are no error: each is echoed on the
                         // output, its attribute is left out, and the reading carries on, so
                         // everything after them is still expected.
                         return without(changed(complete(), {{"ANTENNA TYPE", text_att("ANTENNA TYPE", "VORN PARABOLIC")}}),
                                        {"RADAR SYSTEM", "ALONG-RADIAL ATTENUATION CORRECTIONAPPLIED?"});
                     },
                     {{"ISIGMET = ", 0, {"6"}}, {"ATTEN = ", 0, {"X"}}},
                     {}},
        SettingsCase{"AntennaFourAndOtherCodes",
                     [] { return example_with({{16, "4"}, {27, "5"}, {34, "N"}, {41, "1"}}); },
                     [] {
                         // Antenna code 4 has no name and loses its attribute, whereas ISIGMET 5
                         // and ATTEN "N" are known and only change the text. IVTSUB 1 swaps the
                         // two fall speed answers: with 0 it is YES for interpolation and NO for
                         // synthesis, with 1 the reverse.
                         return changed(without(complete(), {"ANTENNA TYPE"}),
                                        {{"RADAR SYSTEM", text_att("RADAR SYSTEM", "RVP-5")},
                                         {"ALONG-RADIAL ATTENUATION CORRECTIONAPPLIED?",
                                          text_att("ALONG-RADIAL ATTENUATION CORRECTIONAPPLIED?", "NO ")},
                                         {"FALL SPEED SUBTRACTED DURING INTERPOLATION",
                                          text_att("FALL SPEED SUBTRACTED DURING INTERPOLATION", "NO ")},
                                         {"FALL SPEED SUBTRACTED DURING SYNTHESIS",
                                          text_att("FALL SPEED SUBTRACTED DURING SYNTHESIS", "YES")}});
                     },
                     {},
                     {}},
        SettingsCase{"AntennaTwo",
                     [] { return example_with({{16, "2"}}); },
                     [] { return changed(complete(), {{"ANTENNA TYPE", text_att("ANTENNA TYPE", "FRENCH")}}); },
                     {},
                     {}},
        // Counts times the spacing of their axis, in 4-byte arithmetic.
        SettingsCase{"CartesianRadiiFromCountsAndSpacings",
                     [] { return example_with({{36, "1.5 2.3 0.5"}, {37, "4 4 2"}, {38, "3 1 7"}}); },
                     [] {
                         // The radii are 4 x 1.5 = 6.0, 4 x 2.3 = 9.2 and 2 x 0.5 = 1.0; the
                         // e-fold distances are 3 x 1.5 = 4.5, 1 x 2.3 = 2.3 and 7 x 0.5 = 3.5.
                         // Different spacings and counts per axis make a mix-up of axes visible.
                         // The vertical spacing is still 0.5, so it needs no entry here.
                         return changed(complete(),
                                        {{"EAST-WEST GRID SPACING IN ANALYSIS (KM)", float_att("EAST-WEST GRID SPACING IN ANALYSIS (KM)", 1.5f)},
                                         {"NORTH-SOUTH GRID SPACING IN ANALYSIS (KM)", float_att("NORTH-SOUTH GRID SPACING IN ANALYSIS (KM)", 2.3f)},
                                         {"EAST-WEST RADIUS OF INFLUENCE (KM) FOR CARTESIAN PASS",
                                          float_att("EAST-WEST RADIUS OF INFLUENCE (KM) FOR CARTESIAN PASS", 6.0f)},
                                         {"NORTH-SOUTH RADIUS OF INFLUENCE (KM) FOR CARTESIAN PASS",
                                          float_att("NORTH-SOUTH RADIUS OF INFLUENCE (KM) FOR CARTESIAN PASS", 4.0f * 2.3f)},
                                         {"VERTICAL RADIUS OF INFLUENCE (KM) FOR CARTESIAN  PASS",
                                          float_att("VERTICAL RADIUS OF INFLUENCE (KM) FOR CARTESIAN  PASS", 1.0f)},
                                         {"EAST-WEST E-FOLD DISTANCE (KM) FOR CARTESIAN PASS",
                                          float_att("EAST-WEST E-FOLD DISTANCE (KM) FOR CARTESIAN PASS", 4.5f)},
                                         {"NORTH-SOUTH E-FOLD DISTANCE (KM) FOR CARTESIAN PASS",
                                          float_att("NORTH-SOUTH E-FOLD DISTANCE (KM) FOR CARTESIAN PASS", 2.3f)},
                                         {"VERTICAL E-FOLD DISTANCE (KM) FOR CARTESIAN PASS",
                                          float_att("VERTICAL E-FOLD DISTANCE (KM) FOR CARTESIAN PASS", 3.5f)}});
                     },
                     {{"RXMAX,RYMAX,RZMAX = ", 0, {"6.0", "9.2", "1.0"}}},
                     {}},
        SettingsCase{"BackgroundWeightsAndShortStormName",
                     [] { return example_with({{2, "IVAN"}, {47, "1 2 3"}}); },
                     [] {
                         // A four-letter name is filled with eight blanks to reach 12 characters.
                         // The weights are written without a decimal point and must still be
                         // stored as reals, and three different numbers show that each goes to its
                         // own wind component.
                         return changed(complete(),
                                        {{"STORM NAME", text_att("STORM NAME", "IVAN        ")},
                                         {"FIRST GUESS BACKGROUND WEIGHT FOR EAST-WEST WIND COMPONENT",
                                          float_att("FIRST GUESS BACKGROUND WEIGHT FOR EAST-WEST WIND COMPONENT", 1.0f)},
                                         {"FIRST GUESS BACKGROUND WEIGHT FOR NORTH-SOUTH WIND COMPONENT",
                                          float_att("FIRST GUESS BACKGROUND WEIGHT FOR NORTH-SOUTH WIND COMPONENT", 2.0f)},
                                         {"FIRST GUESS BACKGROUND WEIGHT FOR VERTICAL WIND COMPONENT",
                                          float_att("FIRST GUESS BACKGROUND WEIGHT FOR VERTICAL WIND COMPONENT", 3.0f)}});
                     },
                     {},
                     {}},
        // Bad values end the reading silently; what was written stays.
        SettingsCase{"DecimalPointInTheFlightYear",
                     [] { return example_with({{1, "2005.0 8 28"}}); },
                     [] { return Attributes{}; },
                     {},
                     {}},
        SettingsCase{"LetterInATwoColumnTimeField",
                     [] { return example_with({{3, "12a000 130000"}}); },
                     [] { return before("ANALYSIS START HOUR"); },
                     {},
                     {}},
        SettingsCase{"LetterWhereAnIntegerIsDue",
                     [] { return example_with({{6, "3 x"}}); },
                     [] { return before("NUMBER OF ORIGINAL DATA BINS OUT FROM RADAR IGNORED AS JUNK"); },
                     {},
                     {}},
        SettingsCase{"BadFirstPassValueLosesTheWholeGroup",
                     [] { return example_with({{18, "2.5"}}); },
                     [] { return before(kFirstPass); },
                     {},
                     {"FIRSTYESNO,IGAP = "}},
        SettingsCase{"DecimalPointInNskip",
                     [] { return example_with({{30, "1.0"}}); },
                     [] { return before("NUMBER OF SWEEPS SKIPPED AFTER 1 USED"); },
                     {{"ROLLTOL = ", 0, {"10.0"}}},
                     {"NSKIP = '"}},
        SettingsCase{"BadEntry26LosesEntry25",
                     [] { return example_with({{32, "x"}}); },
                     [] { return before("NORMALIZED RADIAL 2-DELTAX HORIZONTAL FILTERING ON WAVE NO. 0-1 PASS"); },
                     {{"FACTRH,FACTRZ = ", 0, {"0.5", "0.5"}}},
                     {"FACTFILL = "}},
        SettingsCase{"LetterInTheCounts",
                     [] { return example_with({{37, "2 2 z"}}); },
                     [] { return before("EAST-WEST RADIUS OF INFLUENCE (KM) FOR CARTESIAN PASS"); },
                     {},
                     {"NUMRX,NUMRY,NUMRZ = "}},
        SettingsCase{"EndBeforeTheZoneLosesDateAndTime",
                     [] { return example_with({}, 49); },
                     [] { return before("DATE OF SYNTHESIS (YYYYMMDD)"); },
                     {},
                     {}},
        SettingsCase{"EndBeforeTheTimeLosesTheDate",
                     [] { return example_with({}, 48); },
                     [] { return before("DATE OF SYNTHESIS (YYYYMMDD)"); },
                     {},
                     {}},
        SettingsCase{"DecimalPointInTheAnalysisLevel",
                     [] { return example_with({{51, "1.5"}}); },
                     [] { return before("ANALYSIS LEVEL (1--REAL-TIME,2--RESEARCH QUALITY)"); },
                     {},
                     {"IANALYSISLEVEL = "}}),
    [](const auto& p) { return std::string(p.param.name); });

// A first-pass line that holds neither "firstpass" from column 1 nor two
// reals stops the run: no product is left, not even a temporary.
TEST(SettingsFirstPassLine, WithoutTwoRealsStopsTheRun) {
    for (const char* line : {" firstpass", "FIRSTPASS", "1.5"}) {
        SCOPED_TRACE(line);
        // A new directory for each line, since the listing at the end must not show files from the
        // previous round.
        TempDir dir;
        dir.write("parameters.txt", example_with({{17, line}}));
        TestAnalysis(2, 2, 1).write(dir / "s.ruv");
        // The second analysis and its output next.nc show that the stop ends the whole run: it
        // must not skip one product and go on to the next.
        TestAnalysis(2, 2, 1).write(dir / "t.ruv");
        const VolcastRun run = run_volcast_in(dir, {"s.ruv", "t.ruv"}, {"vol.nc", "next.nc"});
        // In contrast to the bad values in the table, which end the reading with status 0 and no
        // message, this must fail and name the settings file in the error output.
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("parameters.txt"), std::string::npos) << run.err;
        // Comparing the complete listing catches a leftover under any name, which a check for
        // vol.nc and next.nc alone would miss. It also means that any further file a run leaves
        // behind has to be added here.
        EXPECT_EQ(dir.listing(), "fort.81\ninfiles\noutfiles\nparameters.txt\ns.ruv\nt.ruv\n");
    }
}

}  // namespace
}  // namespace radar::testing
