/*
 * Copies the settings file into global attributes of the netCDF product by walking a fixed table
 * of steps in file order. A step is either a row of numbers described by data, or a function for
 * an entry with a fixed-column line, a coded text or a derived value. Both kinds read through one
 * Settings object, which throws StopReading at the first entry it cannot read; the walk ends there
 * and the attributes already written stay. A State object carries values from earlier steps to
 * later ones. A second entry point reads the flight date alone.
 */
#include "volume/settings.h"

#include <netcdf.h>

#include <array>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "files/errors.h"
#include "files/input_file.h"
#include "grid/grid.h"
#include "text/diag.h"
#include "text/fields.h"
#include "text/list_directed.h"

namespace radar {

namespace {

// Ends the reading of the settings file: an end of file or a bad value.
struct StopReading {};

// The settings file being read and the product receiving its attributes.
class Settings {
public:
    // The stream, the product and the output are held by reference and must outlive this object.
    Settings(std::istream& in, NcFile& nc, std::ostream& out) : reader_(in), nc_(nc), out_(out) {}

    // Each call is one read and so begins on a new line: values<float, 3>() can take its numbers
    // from one line, while three calls of real() take three.
    template <typename T, std::size_t N>
    std::array<T, N> values() {
        std::array<T, N> v{};
        read(std::span<T>(v));
        return v;
    }
    template <typename T>
    void read(std::span<T> v) {
        // The statuses other than ok are not told apart: an end of file, a bad or null value and
        // an overlong line all end the settings.
        if (reader_.read(v) != ReadStatus::ok) throw StopReading{};
    }
    float real() { return values<float, 1>()[0]; }
    std::int32_t integer() { return values<std::int32_t, 1>()[0]; }

    // A fixed-column line.
    std::string line() {
        // Goes through the same reader as the free-format values, so that the two kinds of entry
        // can alternate in one stream.
        auto text = reader_.next_line();
        if (!text) throw StopReading{};
        return *text;
    }
    // A 2-column integer field of a fixed-column line.
    static int field(const std::string& line, std::size_t first) {
        // Columns count from 1 and both ends are included: first = 8 reads columns 8 and 9.
        const auto value = read_int_field(columns(line, first, first + 1));
        if (!value) throw StopReading{};
        return *value;
    }
    long line_number() const { return reader_.line_number(); }

    // The C++ type of the value picks the overload and with it the attribute's type, so changing a
    // variable from an integer to a float changes the product too.
    void put(const char* name, float value) { nc_.put_att_float(NC_GLOBAL, name, value); }
    void put(const char* name, std::int32_t value) { nc_.put_att_int(NC_GLOBAL, name, value); }
    void put(const char* name, const std::string& value) { nc_.put_att_text(NC_GLOBAL, name, value); }
    void put(const char* name, const char* value) { nc_.put_att_text(NC_GLOBAL, name, value); }

    template <typename... Values>
    void print(std::string_view label, const Values&... values) {
        diag(out_, label, values...);
    }
    // For the entries that write their line straight to the stream instead of through diag.
    std::ostream& out() { return out_; }

private:
    ListDirectedReader reader_;
    NcFile& nc_;
    std::ostream& out_;
};

// What later entries need from earlier ones.
struct State {
    // Filled by the first step and returned however early the reading ends after it.
    SettingsResult result;
    // Set by keep_spacing, then multiplied with the step counts in distances.
    std::array<float, 3> spacing{};  // SXB, SYB, SZB
    bool cartesian = false;          // RTXY is "XY"
    bool mask = false;               // IAPPLYMASK is 1
    std::array<float, 2> filters{};  // FACTRH, FACTRZ, written with FACTFILL
};

// One free-format entry: `count` values, the diagnostic line that shows them
// (none when `label` is null), and the attributes that take them, each naming
// the value it takes (0-based; a value may get no attribute).
struct Put {
    // Null marks an unused slot of the fixed array of three, which put_values skips.
    const char* name = nullptr;
    // Lets attributes be stored in another order than they are read: the storm motion is read east
    // first, but its northward part (value 1) is stored first.
    int value = 0;
};
struct Values {
    // Selects both the conversion applied to the text and the type of the attributes.
    bool integers;
    // From 1 to 4, the room read_values has for one entry.
    int count;
    const char* label;
    std::array<Put, 3> puts;
    // Called after the values are printed and stored, and for real entries alone.
    void (*keep)(State&, std::span<const float>) = nullptr;  // reals later entries use
};

// The index in each named Put must be below the entry's count, as v is indexed without a check.
template <typename T>
void put_values(Settings& s, const Values& e, std::span<const T> v) {
    for (const Put& p : e.puts) {
        if (p.name != nullptr) s.put(p.name, v[static_cast<std::size_t>(p.value)]);
    }
}

// diag takes its values as separate arguments, so the size known at run time is turned into one of
// four calls. The default serves a size of 4; an entry must hold at least one value.
template <typename T>
void print_values(Settings& s, const char* label, std::span<const T> v) {
    switch (v.size()) {
        case 1: s.print(label, v[0]); break;
        case 2: s.print(label, v[0], v[1]); break;
        case 3: s.print(label, v[0], v[1], v[2]); break;
        default: s.print(label, v[0], v[1], v[2], v[3]); break;
    }
}

// The read comes first and throws on failure, so an entry that cannot be read whole prints
// nothing, stores nothing and keeps nothing.
void read_values(Settings& s, State& st, const Values& e) {
    const auto n = static_cast<std::size_t>(e.count);
    if (e.integers) {
        std::array<std::int32_t, 4> buf{};
        // The span covers the first n of the four slots, and its size is what tells the reader how
        // many values to take; a count above 4 would run past the buffer.
        const std::span<std::int32_t> v(buf.data(), n);
        s.read(v);
        if (e.label != nullptr) print_values<std::int32_t>(s, e.label, v);
        put_values<std::int32_t>(s, e, v);
    } else {
        std::array<float, 4> buf{};
        const std::span<float> v(buf.data(), n);
        s.read(v);
        if (e.label != nullptr) print_values<float>(s, e.label, v);
        put_values<float>(s, e, v);
        if (e.keep != nullptr) e.keep(st, v);
    }
}

// ---------------------------------------------------------------- entries
// Names are fixed texts of the product: misspellings ("ALITITUDE"), missing
// blanks ("AIRCRAFTALTITUDE", "CORRECTIONAPPLIED?") and doubled blanks
// ("(KM)  ON", "CARTESIAN  PASS") are as the product has always stored them
// and must not be corrected.

void flight_date(Settings& s, State& st) {
    // Year, month and day in this order are also what settings_flight_date reads from the start of
    // the file: a change of layout here has to be made there as well.
    const auto date = s.values<std::int32_t, 3>();
    st.result.flight_date = FlightDate{date[0], date[1], date[2]};
    s.put("FLIGHT YEAR", date[0]);
    s.put("FLIGHT MONTH", date[1]);
    s.put("FLIGHT DAY", date[2]);
}

// Taken by columns and not as a free-format value, since a name may contain blanks.
void storm_name(Settings& s, State&) { s.put("STORM NAME", columns(s.line(), 1, 12)); }

// Hour, minute and second of each named time from 2-column fields; the line's
// attributes are written only when every field reads.
void clock_times(Settings& s, std::initializer_list<std::pair<const char*, std::size_t>> times) {
    // The leading blank joins the unit to the name: "ANALYSIS START" becomes "ANALYSIS START
    // HOUR".
    static constexpr const char* kUnits[] = {" HOUR", " MINUTE", " SECOND"};
    const std::string line = s.line();
    std::vector<std::pair<std::string, int>> parts;
    for (const auto& [what, first] : times) {
        for (std::size_t u = 0; u < 3; ++u) {
            // The three fields of a time touch each other: "ANALYSIS END" with first = 8 has its
            // hour in columns 8-9, minute in 10-11 and second in 12-13.
            parts.emplace_back(std::string(what) + kUnits[u], Settings::field(line, first + 2 * u));
        }
    }
    for (const auto& [name, value] : parts) s.put(name.c_str(), value);
}
void analysis_times(Settings& s, State&) { clock_times(s, {{"ANALYSIS START", 1}, {"ANALYSIS END", 8}}); }
void centre_time(Settings& s, State&) { clock_times(s, {{"ANALYSIS CENTER", 1}}); }

// A code turned into a text; an unknown code writes nothing.
void coded(Settings& s, const char* name, std::int32_t code,
           std::initializer_list<std::pair<std::int32_t, const char*>> texts) {
    // The codes within each caller's list differ, so at most one text is stored.
    for (const auto& [value, text] : texts) {
        if (code == value) s.put(name, text);
    }
}

// The number itself is neither printed nor stored; a code outside 1 to 3 leaves no trace in the
// product.
void antenna(Settings& s, State&) {
    coded(s, "ANTENNA TYPE", s.integer(), {{1, "VORN PARABOLIC"}, {2, "FRENCH"}, {3, "MALIBU P-3 ANTENNA"}});
}

// The first-pass line: "firstpass" followed by its six entries, or RADRAT
// and RADMAX on the line itself.
void first_pass(Settings& s, State&) {
    // The line and the keyword pass through fixed_field with the same width, so that they are
    // compared in the same form. A line that does not match is taken as numbers below.
    const std::string line = fixed_field(s.line(), 80);
    const bool done = line == fixed_field("firstpass", 80);
    // Padded to the length of "YES", as the other yes-or-no texts are.
    std::string answer = "NO ";
    // These defaults reach the product when there was no first pass: the same attributes are
    // written in both cases, with a gap of 1 and kMissing for the rest.
    std::int32_t igap = 1;
    std::array<float, 3> rmax1{kMissing, kMissing, kMissing};
    std::array<float, 3> emax1{kMissing, kMissing, kMissing};
    std::array<float, 2> fact1{kMissing, kMissing};
    float factfill1 = kMissing;
    std::array<float, 2> radius{};
    if (done) {
        answer = "YES";
        // Each call begins on a new line, so the entries take at least six lines, in exactly this
        // order.
        igap = s.integer();
        rmax1 = s.values<float, 3>();
        emax1 = s.values<float, 3>();
        fact1 = s.values<float, 2>();
        factfill1 = s.real();
        radius = s.values<float, 2>();
    } else {
        // The line has already been taken from the file, so a second reader parses its text. Both
        // numbers must stand on it, because this stream has no further line to go on with.
        std::istringstream in(line);
        ListDirectedReader values(in);
        if (values.read(std::span<float>(radius)) != ReadStatus::ok) {
            // Unlike the other unreadable entries, this one does not end the settings quietly:
            // write_settings_attributes catches StopReading around its loop, so an InputError goes
            // on to the caller. The line number comes from the file's reader, as the second reader
            // counts only its own line.
            throw InputError(kSettingsFile, "line " + std::to_string(s.line_number()) +
                                                ": neither \"firstpass\" nor two numbers (RADRAT, RADMAX)");
        }
    }
    s.put("WAVE NO. 1+ MEAN-FLOW FIRST PASS DONE? YES OR NO", answer);
    s.put("RADIAL (KM) GAP ON FIRST PASS THROUGH DATA ALLOWED FOR BARGEN-BROWN", igap);
    s.put("RADIAL RADIUS OF INFLUENCE (KM) ON WAVE NO. 0-MEAN PASS", rmax1[0]);
    s.put("AZIMUTHAL RADIUS OF INFLUENCE (DEG) ON WAVE NO. 0-MEAN PASS", rmax1[1]);
    s.put("VERTICAL RADIUS OF INFLUENCE (KM) ON WAVE NO. 0-MEAN PASS", rmax1[2]);
    s.put("RADIAL EFOLD DISTANCE (KM)  ON WAVE NO. 0-MEAN PASS", emax1[0]);
    s.put("AZIMUTHAL EFOLD DISTANCE (DEG) ON WAVE NO. 0-MEAN PASS", emax1[1]);
    s.put("VERTICAL EFOLD DISTANCE (KM) ON WAVE NO. 0-MEAN PASS", emax1[2]);
    s.put("NORMALIZED RADIAL 2-DELTAX HORIZONTAL FILTERING ON WAVE NO. 0-MEAN PASS", fact1[0]);
    s.put("NORMALIZED VERTICAL 2-DELTAX HORIZONTAL FILTERING ON WAVE NO. 0-MEAN PASS", fact1[1]);
    s.put("NORMALIZED 2-DELTAX FILTERING ON FILLED SPACES IN WAVE NO. 0-MEAN PASS", factfill1);
    s.put("MASK IS APPLIED OUT TO THIS MANY TIMES THE FLIGHT ALITITUDE OF AIRCRAFT", radius[0]);
    s.put("MAXIMUM RADIUS (KM) MASK IS APPLIED", radius[1]);
    // Printed after both branches have joined, so without a first pass these lines show the
    // defaults.
    s.print("FIRSTYESNO,IGAP = ", answer, igap);
    s.print("RRMAX1,RTMAX1,RZMAX1 = ", rmax1[0], rmax1[1], rmax1[2]);
    s.print("ERMAX1,ETMAX1,EZMAX1 = ", emax1[0], emax1[1], emax1[2]);
    s.print("FACTRH1,FACTRZ1,FACTFILL1 = ", fact1[0], fact1[1], factfill1);
    s.print("RADRAT,RADMAX = ", radius[0], radius[1]);
}

// The diagnostic shows whatever code was read, while the attribute is stored for 5 and 8 alone.
void radar_system(Settings& s, State&) {
    const std::int32_t isigmet = s.integer();
    s.print("ISIGMET = ", isigmet);
    coded(s, "RADAR SYSTEM", isigmet, {{5, "RVP-5"}, {8, "RVP-8 OR RVP-900"}});
}

void mask_applied(Settings& s, State& st) {
    const std::int32_t iapplymask = s.integer();
    s.print("IAPPLYMASK = ", iapplymask);
    // Any value but 1 counts as no mask. mask_amounts relies on this to know whether its lines are
    // in the file.
    st.mask = iapplymask == 1;
    s.put("MASK APPLIED", st.mask ? "YES" : "NO ");
}

// FACTRH and FACTRZ wait for FACTFILL, the three being written together.
void filters(Settings& s, State& st) {
    // Printed now but stored by filled_filter: if the reading ends between the two steps, these
    // values appear in the diagnostics and not in the product.
    st.filters = s.values<float, 2>();
    s.print("FACTRH,FACTRZ = ", st.filters[0], st.filters[1]);
}
void filled_filter(Settings& s, State& st) {
    // Has to come after filters in the table, or the zeros that State starts with would be stored
    // as the first two weights.
    const float factfill = s.real();
    s.print("FACTFILL = ", factfill);
    s.put("NORMALIZED RADIAL 2-DELTAX HORIZONTAL FILTERING ON WAVE NO. 0-1 PASS", st.filters[0]);
    s.put("NORMALIZED VERTICAL 2-DELTAX HORIZONTAL FILTERING ON WAVE NO. 0-1 PASS", st.filters[1]);
    s.put("NORMALIZED 2-DELTAX FILTERING ON FILLED SPACES IN WAVE NO. 0-1 PASS", factfill);
}

void interpolation(Settings& s, State& st) {
    const std::string rtxy = columns(s.line(), 1, 2);
    s.out() << "RTXY = " << rtxy << '\n';
    // Every text other than "XY", not just "RT", makes distances use the cylindrical labels and
    // names.
    st.cartesian = rtxy == "XY";
    // The text is turned into a number for coded: "RT" gives 1 and "XY" gives 2. Anything else
    // gives 0, which is not in the list, so no attribute is written.
    coded(s, "FILTERING IN CARTESIAN-ANALYSIS INTERPOLATION", rtxy == "RT" ? 1 : st.cartesian ? 2 : 0,
          {{1, "CYLINDRICAL"}, {2, "CARTESIAN"}});
}

void attenuation(Settings& s, State&) {
    const std::string atten = columns(s.line(), 1, 1);
    s.out() << "ATTEN = " << atten << '\n';
    // As in interpolation, 0 stands for a letter that is neither "Y" nor "N" and leaves the
    // attribute out.
    coded(s, "ALONG-RADIAL ATTENUATION CORRECTIONAPPLIED?", atten == "Y" ? 1 : atten == "N" ? 2 : 0,
          {{1, "YES"}, {2, "NO "}});
}

// Radii and e-fold distances of the Cartesian pass: counts of grid steps
// times the spacing of their axis, named by the interpolation's geometry.
struct Distances {
    const char* counts_label[2];  // Cartesian, cylindrical
    const char* values_label[2];
    // The first index is the geometry, in the order of the labels, and the second the axis, in the
    // order of State::spacing.
    const char* names[2][3];
};
// The vertical name is the same for both geometries, so the choice between them changes the first
// two names alone.
constexpr Distances kRadii{
    {"NUMRX,NUMRY,NUMRZ = ", "NUMRR,NUMRT,NUMRZ = "},
    {"RXMAX,RYMAX,RZMAX = ", "RHMAX,RTMAX,RZMAX = "},
    {{"EAST-WEST RADIUS OF INFLUENCE (KM) FOR CARTESIAN PASS", "NORTH-SOUTH RADIUS OF INFLUENCE (KM) FOR CARTESIAN PASS",
      "VERTICAL RADIUS OF INFLUENCE (KM) FOR CARTESIAN  PASS"},
     {"RADIAL RADIUS OF INFLUENCE (KM) FOR CARTESIAN PASS", "AZIMUTHAL RADIUS OF INFLUENCE (KM) FOR CARTESIAN  PASS",
      "VERTICAL RADIUS OF INFLUENCE (KM) FOR CARTESIAN  PASS"}}};
constexpr Distances kEfolds{
    // The Cartesian counts line repeats the radii's label.
    {"NUMRX,NUMRY,NUMRZ = ", "NUMER,NUMET,NUMEZ = "},
    {"EXMAX,EYMAX,EZMAX = ", "ERMAX,ETMAX,EZMAX = "},
    {{"EAST-WEST E-FOLD DISTANCE (KM) FOR CARTESIAN PASS", "NORTH-SOUTH E-FOLD DISTANCE (KM) FOR CARTESIAN PASS",
      "VERTICAL E-FOLD DISTANCE (KM) FOR CARTESIAN PASS"},
     {"RADIAL E-FOLD DISTANCE (KM) FOR CARTESIAN PASS", "AZIMUTHAL E-FOLD DISTANCE (KM) FOR CARTESIAN PASS",
      "VERTICAL E-FOLD DISTANCE (KM) FOR CARTESIAN PASS"}}};

// Needs the grid spacing in State, so the SXB,SYB,SZB entry must stay ahead of radii and efolds in
// the table; before it, each distance would come out as 0.
void distances(Settings& s, const State& st, const Distances& d) {
    const auto n = s.values<std::int32_t, 3>();
    std::array<float, 3> km{};
    // Counts 4, 4, 2 with spacings 1.5, 1.5, 0.5 give 6, 6 and 1 km. The product is formed in the
    // same way for both geometries; only the texts differ.
    for (std::size_t a = 0; a < 3; ++a) km[a] = static_cast<float>(n[a]) * st.spacing[a];
    const std::size_t g = st.cartesian ? 0 : 1;
    s.print(d.counts_label[g], n[0], n[1], n[2]);
    s.print(d.values_label[g], km[0], km[1], km[2]);
    for (std::size_t a = 0; a < 3; ++a) s.put(d.names[g][a], km[a]);
}
void radii(Settings& s, State& st) { distances(s, st, kRadii); }
void efolds(Settings& s, State& st) { distances(s, st, kEfolds); }

// Only present when a mask is applied.
void mask_amounts(Settings& s, State& st) {
    // Returns without taking a line, so that fall_speed finds its own entry next. Reading here
    // without a mask would shift every later entry.
    if (!st.mask) return;
    const auto aft = s.values<std::int32_t, 2>();
    s.put("AMOUNT TO ADD TO AFT DBZ", aft[0]);
    s.put("AMOUNT(DBZ) TO EXCEED MASK FOR AFT ANTENNA", aft[1]);
    // The aft pair is already stored at this point: a file that ends here leaves the aft
    // attributes without the fore ones.
    const auto fore = s.values<std::int32_t, 2>();
    s.put("AMOUNT TO ADD TO FORE DBZ", fore[0]);
    s.put("AMOUNT(DBZ) TO EXCEED MASK FOR FORE ANTENNA", fore[1]);
}

void fall_speed(Settings& s, State&) {
    const std::int32_t ivtsub = s.integer();
    s.print("IVTSUB = ", ivtsub);
    // One code answers both questions, always in opposite ways: 0 gives "YES" for interpolation
    // and "NO " for synthesis, any other value the reverse.
    s.put("FALL SPEED SUBTRACTED DURING INTERPOLATION", ivtsub == 0 ? "YES" : "NO ");
    s.put("FALL SPEED SUBTRACTED DURING SYNTHESIS", ivtsub == 0 ? "NO " : "YES");
}

// Date, time and zone of the synthesis, three lines written together.
void synthesis_time(Settings& s, State&) {
    // Each call of line() takes the next line, so the order of these three statements is the order
    // in the file. The texts are stored as they stand, without a check that they are digits.
    const std::string date = columns(s.line(), 1, 8);
    const std::string time = columns(s.line(), 1, 10);
    const std::string zone = columns(s.line(), 1, 5);
    s.put("DATE OF SYNTHESIS (YYYYMMDD)", date);
    s.put("TIME OF SYNTHESIS (HHMMSS.XXX)", time);
    s.put("ZONE DIFFERENCE FROM UTC (HHMM)", zone);
}

// Takes three values unchecked, which holds because its entry in the table asks for three.
void keep_spacing(State& st, std::span<const float> v) { st.spacing = {v[0], v[1], v[2]}; }

// One step of the file: free-format values, or an entry of its own shape.
struct Step {
    Values values{};
    // When set, this function does the whole step and `values` is ignored; when null, `values`
    // describes the step.
    void (*read)(Settings&, State&) = nullptr;
};
// This and the two makers below each fill one half of a Step and leave the other empty, which is
// what the loop over the table tests.
constexpr Step special(void (*read)(Settings&, State&)) { return {Values{}, read}; }
constexpr Step reals(int count, const char* label, std::array<Put, 3> puts,
                     void (*keep)(State&, std::span<const float>) = nullptr) {
    return {Values{false, count, label, puts, keep}, nullptr};
}
// Has no keep argument, since read_values would not call it for integers.
constexpr Step ints(int count, const char* label, std::array<Put, 3> puts) {
    return {Values{true, count, label, puts, nullptr}, nullptr};
}

// The settings file, entry by entry, in the order of reading.
const Step kSteps[] = {
    special(flight_date),
    special(storm_name),
    special(analysis_times),
    reals(2, nullptr, {{{"NORTHWARD STORM MOTION (METERS PER SECOND)", 1}, {"EASTWARD STORM MOTION (METERS PER SECOND)", 0}}}),
    special(centre_time),
    ints(2, nullptr, {{{"NUMBER OF ORIGINAL DATA BINS OUT FROM RADAR IGNORED AS JUNK", 0},
                       {"NUMBER OF ORIGINAL DATA BINS AVERAGED FOR BARGEN-BROWN DE-ALIAS", 1}}}),
    reals(3, nullptr, {{{"AFT AZIMUTH CORRECTION (DEGREES)", 0}, {"AFT TILT CORRECTION (DEGREES)", 1},
                        {"AFT RANGE DELAY CORRECTION (KM)", 2}}}),
    reals(2, nullptr, {{{"AFT PITCH CORRECTION (DEGREES)", 0}, {"AFT DRIFT CORRECTION (DEGREES)", 1}}}),
    reals(3, nullptr, {{{"FORE AZIMUTH CORRECTION (DEGREES)", 0}, {"FORE TILT CORRECTION (DEGREES)", 1},
                        {"FORE RANGE DELAY CORRECTION (KM)", 2}}}),
    reals(2, nullptr, {{{"FORE PITCH CORRECTION (DEGREES)", 0}, {"FORE DRIFT CORRECTION (DEGREES)", 1}}}),
    reals(1, nullptr, {{{"INPUT TO OUTPUT DBZSLOPE", 0}}}),
    reals(1, nullptr, {{{"SIGNAL QUALITY INDEX DIFFERENT FOR RVP-5 VERSUS LATER", 0}}}),
    reals(2, nullptr, {{{"HEIGHT OF CENTER OF MELTING BAND (KM)", 0}, {"THICKNESS OF MELTING BAND (KM)", 1}}}),
    reals(2, nullptr, {{{"REFLECTIVITY BELOW WHICH ALL SNOW (ABOVE MELTING LEVEL) (dBZ)", 0},
                        {"REFLECTIVITY ABOVE WHICH ALL RAIN (ABOVE MELTING LEVEL) (dBZ)", 1}}}),
    // netCDF refuses names that begin with an apostrophe: the headings are
    // written without the quotes around AVERAGE.
    reals(2, nullptr, {{{"AVERAGE HEADING FROM STORM CENTER FOR INBOUND LEG (DEG)", 0},
                        {"AVERAGE HEADING FROM STORM CENTER FOR OUTBOUND LEG (DEG)", 1}}}),
    special(antenna),
    special(first_pass),
    reals(2, "G4P3RADMIN,GROUNDADJUST = ",
          {{{"MINIMUM RADIUS TO RADAR TO USE DATA", 0},
            {"AMOUNT (KM) TO SUBTRACT FROM AIRCRAFTALTITUDE WHEN DETERMINING SURFACE HEIGHT TO REMOVE", 1}}}),
    reals(3, "RRMAX,RTMAX,RZMAX = ",
          {{{"RADIAL RADIUS OF INFLUENCE (KM) FOR SECOND PASS", 0},
            {"AZIMUTHAL RADIUS OF INFLUENCE (DEG) FOR SECOND PASS", 1},
            {"VERTICAL RADIUS OF INFLUENCE (KM) FOR SECOND PASS", 2}}}),
    reals(3, "ERMAX,ETMAX,EZMAX = ",
          {{{"RADIAL E-FOLD DISTANCE (KM) FOR SECOND PASS", 0}, {"AZIMUTHAL E-FOLD DISTANCE (DEG) FOR SECOND PASS", 1},
            {"VERTICAL E-FOLD DISTANCE (KM) FOR SECOND PASS", 2}}}),
    special(radar_system),
    special(mask_applied),
    reals(1, "ROLLTOL = ", {{{"MAXIMUM AIRCRAFT ROLL (DEG) TO INCLUDE DATA", 0}}}),
    // The label ends in an apostrophe: a fixed text, not a typo to mend.
    ints(1, "NSKIP = '", {{{"NUMBER OF SWEEPS SKIPPED AFTER 1 USED", 0}}}),
    special(filters),
    special(filled_filter),
    special(interpolation),
    special(attenuation),
    reals(3, "ZXYCHECK,PERCENTCHECK,ALLOWEDDIFF = ",
          {{{"MAXIMUM RMS VARIATION AROUND MEAN RADIAL VELOCITY ALLOWED TO USE VELOCITY DATA AT GRID POINT", 0},
            {"PERCENTAGE OF WEIGHTED DATA THAT MUST BE EXCEEDED TO USE DATA AT GRID POINT", 1},
            {"MAXIMUM DIFFERENCE BETWEEN RADIAL VELOCITY AND PROJECTED FIRST GUESS ALLOWED (METERS PER SECOND)", 2}}}),
    reals(3, "SXB,SYB,SZB = ",
          {{{"EAST-WEST GRID SPACING IN ANALYSIS (KM)", 0}, {"NORTH-SOUTH GRID SPACING IN ANALYSIS (KM)", 1},
            {"VERTICAL GRID SPACING IN ANALYSIS (KM)", 2}}},
          keep_spacing),
    special(radii),
    special(efolds),
    special(mask_amounts),
    special(fall_speed),
    reals(3, "XACC,YACC,ZACC = ",
          {{{"MAXIMUM ALLOWED EAST-WEST DISPLACEMENT (KM) OF WEIGHT MEAN POSITION OF DATA FROM GRID POINT", 0},
            {"MAXIMUM ALLOWED NORTH-SOUTH DISPLACEMENT (KM) OF WEIGHT MEAN POSITION OF DATA FROM GRID POINT", 1},
            {"MAXIMUM ALLOWED VERTICAL DISPLACEMENT (KM) OF WEIGHT MEAN POSITION OF DATA FROM GRID POINT", 2}}}),
    reals(1, "FACTRH = ", {{{"NORMALIZED 2-DELTA-X FILTERING WEIGHT", 0}}}),
    reals(1, "FACTZ = ", {{{"FACTOR TIMES EXPECTED WEIGHT FOR FOURTH-ORDER CONTINUITY EQUATION CONSTRAINT", 0}}}),
    // Four values, the last (FACTVR2) without an attribute.
    reals(4, "FACTWP,FACTWBOT,FACTWTOP,FACTVR2 = ",
          {{{"FACTOR TIMES EXPECTED WEIGHT FOR SECOND-ORDER CONTINUITY EQUATION CONSTRAINT", 0},
            {"FACTOR TIMES EXPECTED WEIGHT FOR BOTTOM BOUNDARY CONDITION CONSTRAINT", 1},
            {"FACTOR TIMES EXPECTED WEIGHT FOR TOP BOUNDARY CONDITION CONSTRAINT", 2}}}),
    reals(1, "SINMIN = ",
          {{{"MINIMUM ALLOWED ANGULAR SEPARATION (DEGREES) BETWEEN THE AVERAGE POINTING DIRECTION OF FORE AND AFT "
             "RADIALS",
             0}}}),
    reals(3, "WTBACKU,WTBACKV,WTBACKW = ",
          {{{"FIRST GUESS BACKGROUND WEIGHT FOR EAST-WEST WIND COMPONENT", 0},
            {"FIRST GUESS BACKGROUND WEIGHT FOR NORTH-SOUTH WIND COMPONENT", 1},
            {"FIRST GUESS BACKGROUND WEIGHT FOR VERTICAL WIND COMPONENT", 2}}}),
    special(synthesis_time),
    ints(1, "IANALYSISLEVEL = ", {{{"ANALYSIS LEVEL (1--REAL-TIME,2--RESEARCH QUALITY)", 0}}}),
};

}  // namespace

// Returns a result in every case but an exception. Problems in opening the file become a warning,
// and an entry that cannot be read shortens the settings, but the InputError of first_pass leaves
// this function.
SettingsResult write_settings_attributes(NcFile& nc, const std::filesystem::path& dir, FailureReport& report,
                                         std::ostream& out) {
    State st;
    const std::filesystem::path path = dir / kSettingsFile;
    std::optional<InputFile> file;
    try {
        // The try covers the opening alone, so that errors found later in the content are not
        // reported as a file that could not be read.
        file = InputFile::open_existing(path, kSettingsFile, "cannot read the settings file");
    } catch (const InputError& e) {
        report.warn(FileError(kSettingsFile, std::string(e.what()) + "; the product has no settings attributes"));
        return st.result;
    }
    // No file and no error: the product simply gets no settings attributes, and no warning is
    // given.
    if (!file) return st.result;
    // Takes over the open file, and has to live as long as s, whose reader refers to it.
    InputStream in(std::move(*file));
    Settings s(in, nc, out);
    try {
        // Entries carry no names in the file and are known by their position alone. After a failed
        // one the place of the next is uncertain, hence the single try around the whole loop.
        for (const Step& step : kSteps) {
            if (step.read != nullptr) {
                step.read(s, st);
            } else {
                read_values(s, st, step.values);
            }
        }
    } catch (const StopReading&) {
        // An end of file or a value that does not convert ends the settings.
    }
    // Holds the flight date even after an early end, provided the first step was completed.
    return st.result;
}

// Needs no product and reports nothing: an unreadable file, an absent one and one that does not
// begin with three integers all give an empty result.
std::optional<FlightDate> settings_flight_date(const std::filesystem::path& dir) {
    std::optional<InputFile> file;
    try {
        file = InputFile::open_existing(dir / kSettingsFile, kSettingsFile, "cannot read the settings file");
    } catch (const InputError&) {
        return std::nullopt;  // as a file that is not there: the date is taken from elsewhere
    }
    if (!file) return std::nullopt;
    InputStream in(std::move(*file));
    ListDirectedReader reader(in);
    std::array<std::int32_t, 3> date{};
    // One read of three values, so the rest of the file is not converted and errors further down
    // do not matter here.
    if (reader.read(std::span<std::int32_t>(date)) != ReadStatus::ok) return std::nullopt;
    return FlightDate{date[0], date[1], date[2]};
}

}  // namespace radar
