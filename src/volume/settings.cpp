#include "volume/settings.h"

#include <netcdf.h>

#include <array>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <system_error>

#include "files/errors.h"
#include "grid/grid.h"
#include "text/diag.h"
#include "text/fields.h"
#include "text/list_directed.h"

namespace radar {

namespace {

// Ends the reading of the settings file: an end of file or a bad value.
struct StopReading {};

class Settings {
public:
    Settings(std::istream& in, NcFile& nc, std::ostream& out) : reader_(in), nc_(nc), out_(out) {}

    template <std::size_t N>
    std::array<float, N> reals() {
        std::array<float, N> v{};
        if (reader_.read(std::span<float>(v)) != ReadStatus::ok) throw StopReading{};
        return v;
    }
    template <std::size_t N>
    std::array<std::int32_t, N> ints() {
        std::array<std::int32_t, N> v{};
        if (reader_.read(std::span<std::int32_t>(v)) != ReadStatus::ok) throw StopReading{};
        return v;
    }
    float real() { return reals<1>()[0]; }
    std::int32_t integer() { return ints<1>()[0]; }

    // A fixed-column line.
    std::string line() {
        auto text = reader_.next_line();
        if (!text) throw StopReading{};
        return *text;
    }
    // A 2-column integer field of a fixed-column line.
    static int field(const std::string& line, std::size_t first) {
        const auto value = read_int_field(columns(line, first, first + 1));
        if (!value) throw StopReading{};
        return *value;
    }
    long line_number() const { return reader_.line_number(); }

    void put(const char* name, float value) { nc_.put_att_float(NC_GLOBAL, name, value); }
    void put(const char* name, std::int32_t value) { nc_.put_att_int(NC_GLOBAL, name, value); }
    void put(const char* name, const std::string& value) { nc_.put_att_text(NC_GLOBAL, name, value); }
    void put(const char* name, const char* value) { nc_.put_att_text(NC_GLOBAL, name, value); }

    template <typename... Values>
    void print(std::string_view label, const Values&... values) {
        diag(out_, label, values...);
    }
    std::ostream& out() { return out_; }

private:
    ListDirectedReader reader_;
    NcFile& nc_;
    std::ostream& out_;
};

// Entries 1 to 16: flight and storm, times, storm motion, radar corrections.
void read_flight_and_radar(Settings& s, SettingsResult& result) {
    const auto date = s.ints<3>();
    result.flight_date = FlightDate{date[0], date[1], date[2]};
    s.put("FLIGHT YEAR", date[0]);
    s.put("FLIGHT MONTH", date[1]);
    s.put("FLIGHT DAY", date[2]);

    s.put("STORM NAME", columns(s.line(), 1, 12));

    const std::string times = s.line();
    const int start_h = Settings::field(times, 1), start_m = Settings::field(times, 3),
              start_s = Settings::field(times, 5);
    const int end_h = Settings::field(times, 8), end_m = Settings::field(times, 10), end_s = Settings::field(times, 12);
    s.put("ANALYSIS START HOUR", start_h);
    s.put("ANALYSIS START MINUTE", start_m);
    s.put("ANALYSIS START SECOND", start_s);
    s.put("ANALYSIS END HOUR", end_h);
    s.put("ANALYSIS END MINUTE", end_m);
    s.put("ANALYSIS END SECOND", end_s);

    const auto motion = s.reals<2>();
    s.put("NORTHWARD STORM MOTION (METERS PER SECOND)", motion[1]);
    s.put("EASTWARD STORM MOTION (METERS PER SECOND)", motion[0]);

    const std::string centre = s.line();
    const int centre_h = Settings::field(centre, 1), centre_m = Settings::field(centre, 3),
              centre_s = Settings::field(centre, 5);
    s.put("ANALYSIS CENTER HOUR", centre_h);
    s.put("ANALYSIS CENTER MINUTE", centre_m);
    s.put("ANALYSIS CENTER SECOND", centre_s);

    const auto bins = s.ints<2>();
    s.put("NUMBER OF ORIGINAL DATA BINS OUT FROM RADAR IGNORED AS JUNK", bins[0]);
    s.put("NUMBER OF ORIGINAL DATA BINS AVERAGED FOR BARGEN-BROWN DE-ALIAS", bins[1]);

    const auto aft = s.reals<3>();
    s.put("AFT AZIMUTH CORRECTION (DEGREES)", aft[0]);
    s.put("AFT TILT CORRECTION (DEGREES)", aft[1]);
    s.put("AFT RANGE DELAY CORRECTION (KM)", aft[2]);
    const auto aft_motion = s.reals<2>();
    s.put("AFT PITCH CORRECTION (DEGREES)", aft_motion[0]);
    s.put("AFT DRIFT CORRECTION (DEGREES)", aft_motion[1]);
    const auto fore = s.reals<3>();
    s.put("FORE AZIMUTH CORRECTION (DEGREES)", fore[0]);
    s.put("FORE TILT CORRECTION (DEGREES)", fore[1]);
    s.put("FORE RANGE DELAY CORRECTION (KM)", fore[2]);
    const auto fore_motion = s.reals<2>();
    s.put("FORE PITCH CORRECTION (DEGREES)", fore_motion[0]);
    s.put("FORE DRIFT CORRECTION (DEGREES)", fore_motion[1]);

    s.put("INPUT TO OUTPUT DBZSLOPE", s.real());
    s.put("SIGNAL QUALITY INDEX DIFFERENT FOR RVP-5 VERSUS LATER", s.real());
    const auto melting = s.reals<2>();
    s.put("HEIGHT OF CENTER OF MELTING BAND (KM)", melting[0]);
    s.put("THICKNESS OF MELTING BAND (KM)", melting[1]);
    const auto snow_rain = s.reals<2>();
    s.put("REFLECTIVITY BELOW WHICH ALL SNOW (ABOVE MELTING LEVEL) (dBZ)", snow_rain[0]);
    s.put("REFLECTIVITY ABOVE WHICH ALL RAIN (ABOVE MELTING LEVEL) (dBZ)", snow_rain[1]);
    // netCDF refuses names that begin with an apostrophe: the headings are
    // written without the quotes around AVERAGE.
    const auto headings = s.reals<2>();
    s.put("AVERAGE HEADING FROM STORM CENTER FOR INBOUND LEG (DEG)", headings[0]);
    s.put("AVERAGE HEADING FROM STORM CENTER FOR OUTBOUND LEG (DEG)", headings[1]);

    switch (s.integer()) {
        case 1: s.put("ANTENNA TYPE", "VORN PARABOLIC"); break;
        case 2: s.put("ANTENNA TYPE", "FRENCH"); break;
        case 3: s.put("ANTENNA TYPE", "MALIBU P-3 ANTENNA"); break;
        default: break;
    }
}

// Entry 17: the first-pass line, and entries 17a-17f after "firstpass".
void read_first_pass(Settings& s) {
    const std::string line = fixed_field(s.line(), 80);
    const bool first_pass = line == fixed_field("firstpass", 80);
    std::string answer = "NO ";
    std::int32_t igap = 1;
    std::array<float, 3> rmax1{kMissing, kMissing, kMissing};
    std::array<float, 3> emax1{kMissing, kMissing, kMissing};
    std::array<float, 2> fact1{kMissing, kMissing};
    float factfill1 = kMissing;
    std::array<float, 2> radius{};
    if (first_pass) {
        answer = "YES";
        igap = s.integer();
        rmax1 = s.reals<3>();
        emax1 = s.reals<3>();
        fact1 = s.reals<2>();
        factfill1 = s.real();
        radius = s.reals<2>();
    } else {
        // Without a first pass this line holds RADRAT and RADMAX.
        std::istringstream in(line);
        ListDirectedReader values(in);
        if (values.read(std::span<float>(radius)) != ReadStatus::ok) {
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
    s.print("FIRSTYESNO,IGAP = ", answer, igap);
    s.print("RRMAX1,RTMAX1,RZMAX1 = ", rmax1[0], rmax1[1], rmax1[2]);
    s.print("ERMAX1,ETMAX1,EZMAX1 = ", emax1[0], emax1[1], emax1[2]);
    s.print("FACTRH1,FACTRZ1,FACTFILL1 = ", fact1[0], fact1[1], factfill1);
    s.print("RADRAT,RADMAX = ", radius[0], radius[1]);
}

// Entries 18 to 45: the second pass, the radar, filtering, the Cartesian
// pass, masking, the synthesis.
void read_analysis_passes(Settings& s) {
    const auto ground = s.reals<2>();
    s.print("G4P3RADMIN,GROUNDADJUST = ", ground[0], ground[1]);
    s.put("MINIMUM RADIUS TO RADAR TO USE DATA", ground[0]);
    s.put("AMOUNT (KM) TO SUBTRACT FROM AIRCRAFTALTITUDE WHEN DETERMINING SURFACE HEIGHT TO REMOVE", ground[1]);

    const auto rmax = s.reals<3>();
    s.print("RRMAX,RTMAX,RZMAX = ", rmax[0], rmax[1], rmax[2]);
    s.put("RADIAL RADIUS OF INFLUENCE (KM) FOR SECOND PASS", rmax[0]);
    s.put("AZIMUTHAL RADIUS OF INFLUENCE (DEG) FOR SECOND PASS", rmax[1]);
    s.put("VERTICAL RADIUS OF INFLUENCE (KM) FOR SECOND PASS", rmax[2]);
    const auto emax = s.reals<3>();
    s.print("ERMAX,ETMAX,EZMAX = ", emax[0], emax[1], emax[2]);
    s.put("RADIAL E-FOLD DISTANCE (KM) FOR SECOND PASS", emax[0]);
    s.put("AZIMUTHAL E-FOLD DISTANCE (DEG) FOR SECOND PASS", emax[1]);
    s.put("VERTICAL E-FOLD DISTANCE (KM) FOR SECOND PASS", emax[2]);

    const std::int32_t isigmet = s.integer();
    s.print("ISIGMET = ", isigmet);
    if (isigmet == 5) s.put("RADAR SYSTEM", "RVP-5");
    if (isigmet == 8) s.put("RADAR SYSTEM", "RVP-8 OR RVP-900");

    const std::int32_t iapplymask = s.integer();
    s.print("IAPPLYMASK = ", iapplymask);
    s.put("MASK APPLIED", iapplymask == 1 ? "YES" : "NO ");

    const float rolltol = s.real();
    s.print("ROLLTOL = ", rolltol);
    s.put("MAXIMUM AIRCRAFT ROLL (DEG) TO INCLUDE DATA", rolltol);

    const std::int32_t nskip = s.integer();
    s.print("NSKIP = '", nskip);
    s.put("NUMBER OF SWEEPS SKIPPED AFTER 1 USED", nskip);

    const auto factr = s.reals<2>();
    s.print("FACTRH,FACTRZ = ", factr[0], factr[1]);
    const float factfill = s.real();
    s.print("FACTFILL = ", factfill);
    s.put("NORMALIZED RADIAL 2-DELTAX HORIZONTAL FILTERING ON WAVE NO. 0-1 PASS", factr[0]);
    s.put("NORMALIZED VERTICAL 2-DELTAX HORIZONTAL FILTERING ON WAVE NO. 0-1 PASS", factr[1]);
    s.put("NORMALIZED 2-DELTAX FILTERING ON FILLED SPACES IN WAVE NO. 0-1 PASS", factfill);

    const std::string rtxy = columns(s.line(), 1, 2);
    s.out() << "RTXY = " << rtxy << '\n';
    if (rtxy == "RT") s.put("FILTERING IN CARTESIAN-ANALYSIS INTERPOLATION", "CYLINDRICAL");
    if (rtxy == "XY") s.put("FILTERING IN CARTESIAN-ANALYSIS INTERPOLATION", "CARTESIAN");

    const std::string atten = columns(s.line(), 1, 1);
    s.out() << "ATTEN = " << atten << '\n';
    if (atten == "Y") s.put("ALONG-RADIAL ATTENUATION CORRECTIONAPPLIED?", "YES");
    if (atten == "N") s.put("ALONG-RADIAL ATTENUATION CORRECTIONAPPLIED?", "NO ");

    const auto checks = s.reals<3>();
    s.print("ZXYCHECK,PERCENTCHECK,ALLOWEDDIFF = ", checks[0], checks[1], checks[2]);
    s.put("MAXIMUM RMS VARIATION AROUND MEAN RADIAL VELOCITY ALLOWED TO USE VELOCITY DATA AT GRID POINT", checks[0]);
    s.put("PERCENTAGE OF WEIGHTED DATA THAT MUST BE EXCEEDED TO USE DATA AT GRID POINT", checks[1]);
    s.put("MAXIMUM DIFFERENCE BETWEEN RADIAL VELOCITY AND PROJECTED FIRST GUESS ALLOWED (METERS PER SECOND)",
          checks[2]);

    const auto spacing = s.reals<3>();
    s.print("SXB,SYB,SZB = ", spacing[0], spacing[1], spacing[2]);
    s.put("EAST-WEST GRID SPACING IN ANALYSIS (KM)", spacing[0]);
    s.put("NORTH-SOUTH GRID SPACING IN ANALYSIS (KM)", spacing[1]);
    s.put("VERTICAL GRID SPACING IN ANALYSIS (KM)", spacing[2]);

    // Radii and e-fold distances of the Cartesian pass: counts of grid steps
    // times the spacing of their axis.
    const bool xy = rtxy == "XY";
    auto distances = [&](const std::array<std::int32_t, 3>& n) {
        return std::array<float, 3>{static_cast<float>(n[0]) * spacing[0], static_cast<float>(n[1]) * spacing[1],
                                    static_cast<float>(n[2]) * spacing[2]};
    };
    const auto numr = s.ints<3>();
    const auto radii = distances(numr);
    s.print(xy ? "NUMRX,NUMRY,NUMRZ = " : "NUMRR,NUMRT,NUMRZ = ", numr[0], numr[1], numr[2]);
    s.print(xy ? "RXMAX,RYMAX,RZMAX = " : "RHMAX,RTMAX,RZMAX = ", radii[0], radii[1], radii[2]);
    if (xy) {
        s.put("EAST-WEST RADIUS OF INFLUENCE (KM) FOR CARTESIAN PASS", radii[0]);
        s.put("NORTH-SOUTH RADIUS OF INFLUENCE (KM) FOR CARTESIAN PASS", radii[1]);
    } else {
        s.put("RADIAL RADIUS OF INFLUENCE (KM) FOR CARTESIAN PASS", radii[0]);
        s.put("AZIMUTHAL RADIUS OF INFLUENCE (KM) FOR CARTESIAN  PASS", radii[1]);
    }
    s.put("VERTICAL RADIUS OF INFLUENCE (KM) FOR CARTESIAN  PASS", radii[2]);

    const auto nume = s.ints<3>();
    const auto efolds = distances(nume);
    s.print(xy ? "NUMRX,NUMRY,NUMRZ = " : "NUMER,NUMET,NUMEZ = ", nume[0], nume[1], nume[2]);
    s.print(xy ? "EXMAX,EYMAX,EZMAX = " : "ERMAX,ETMAX,EZMAX = ", efolds[0], efolds[1], efolds[2]);
    if (xy) {
        s.put("EAST-WEST E-FOLD DISTANCE (KM) FOR CARTESIAN PASS", efolds[0]);
        s.put("NORTH-SOUTH E-FOLD DISTANCE (KM) FOR CARTESIAN PASS", efolds[1]);
    } else {
        s.put("RADIAL E-FOLD DISTANCE (KM) FOR CARTESIAN PASS", efolds[0]);
        s.put("AZIMUTHAL E-FOLD DISTANCE (KM) FOR CARTESIAN PASS", efolds[1]);
    }
    s.put("VERTICAL E-FOLD DISTANCE (KM) FOR CARTESIAN PASS", efolds[2]);

    if (iapplymask == 1) {
        const auto aft = s.ints<2>();
        s.put("AMOUNT TO ADD TO AFT DBZ", aft[0]);
        s.put("AMOUNT(DBZ) TO EXCEED MASK FOR AFT ANTENNA", aft[1]);
        const auto fore = s.ints<2>();
        s.put("AMOUNT TO ADD TO FORE DBZ", fore[0]);
        s.put("AMOUNT(DBZ) TO EXCEED MASK FOR FORE ANTENNA", fore[1]);
    }

    const std::int32_t ivtsub = s.integer();
    s.print("IVTSUB = ", ivtsub);
    s.put("FALL SPEED SUBTRACTED DURING INTERPOLATION", ivtsub == 0 ? "YES" : "NO ");
    s.put("FALL SPEED SUBTRACTED DURING SYNTHESIS", ivtsub == 0 ? "NO " : "YES");

    const auto acc = s.reals<3>();
    s.print("XACC,YACC,ZACC = ", acc[0], acc[1], acc[2]);
    s.put("MAXIMUM ALLOWED EAST-WEST DISPLACEMENT (KM) OF WEIGHT MEAN POSITION OF DATA FROM GRID POINT", acc[0]);
    s.put("MAXIMUM ALLOWED NORTH-SOUTH DISPLACEMENT (KM) OF WEIGHT MEAN POSITION OF DATA FROM GRID POINT", acc[1]);
    s.put("MAXIMUM ALLOWED VERTICAL DISPLACEMENT (KM) OF WEIGHT MEAN POSITION OF DATA FROM GRID POINT", acc[2]);

    const float factrh = s.real();
    s.print("FACTRH = ", factrh);
    s.put("NORMALIZED 2-DELTA-X FILTERING WEIGHT", factrh);

    const float factz = s.real();
    s.print("FACTZ = ", factz);
    s.put("FACTOR TIMES EXPECTED WEIGHT FOR FOURTH-ORDER CONTINUITY EQUATION CONSTRAINT", factz);

    const auto weights = s.reals<4>();
    s.print("FACTWP,FACTWBOT,FACTWTOP,FACTVR2 = ", weights[0], weights[1], weights[2], weights[3]);
    s.put("FACTOR TIMES EXPECTED WEIGHT FOR SECOND-ORDER CONTINUITY EQUATION CONSTRAINT", weights[0]);
    s.put("FACTOR TIMES EXPECTED WEIGHT FOR BOTTOM BOUNDARY CONDITION CONSTRAINT", weights[1]);
    s.put("FACTOR TIMES EXPECTED WEIGHT FOR TOP BOUNDARY CONDITION CONSTRAINT", weights[2]);

    const float sinmin = s.real();
    s.print("SINMIN = ", sinmin);
    s.put("MINIMUM ALLOWED ANGULAR SEPARATION (DEGREES) BETWEEN THE AVERAGE POINTING DIRECTION OF FORE AND AFT RADIALS",
          sinmin);

    const auto background = s.reals<3>();
    s.print("WTBACKU,WTBACKV,WTBACKW = ", background[0], background[1], background[2]);
    s.put("FIRST GUESS BACKGROUND WEIGHT FOR EAST-WEST WIND COMPONENT", background[0]);
    s.put("FIRST GUESS BACKGROUND WEIGHT FOR NORTH-SOUTH WIND COMPONENT", background[1]);
    s.put("FIRST GUESS BACKGROUND WEIGHT FOR VERTICAL WIND COMPONENT", background[2]);

    const std::string date = columns(s.line(), 1, 8);
    const std::string time = columns(s.line(), 1, 10);
    const std::string zone = columns(s.line(), 1, 5);
    s.put("DATE OF SYNTHESIS (YYYYMMDD)", date);
    s.put("TIME OF SYNTHESIS (HHMMSS.XXX)", time);
    s.put("ZONE DIFFERENCE FROM UTC (HHMM)", zone);

    const std::int32_t level = s.integer();
    s.print("IANALYSISLEVEL = ", level);
    s.put("ANALYSIS LEVEL (1--REAL-TIME,2--RESEARCH QUALITY)", level);
}

}  // namespace

SettingsResult write_settings_attributes(NcFile& nc, const std::filesystem::path& dir, std::ostream& out) {
    SettingsResult result;
    const std::filesystem::path path = dir / kSettingsFile;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return result;
    std::ifstream in(path, std::ios::binary);
    if (!in || std::filesystem::is_directory(path, ec)) throw InputError(kSettingsFile, "cannot open the settings file");
    Settings s(in, nc, out);
    try {
        read_flight_and_radar(s, result);
        read_first_pass(s);
        read_analysis_passes(s);
    } catch (const StopReading&) {
        // An end of file or a value that does not convert ends the settings.
    }
    return result;
}

}  // namespace radar
