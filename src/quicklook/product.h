#pragma once
// Reading any of the system's products for a picture: which product a file
// is, what it says about itself (storm, flight, valid time, storm centre),
// and its fields with missing data as NaN, on the positions the file gives.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "nc/nc_file.h"
#include "quicklook/colour.h"
#include "quicklook/geo.h"

namespace radar::quicklook {

enum class ProductKind { volume, maxdbz_display, wind_display, profile };

// "volume product", "maximum-reflectivity display product", ...
std::string kind_name(ProductKind kind);

// Which product `nc` holds; throws InputError naming the file when it is
// none of them.
ProductKind detect_kind(const NcFile& nc);

struct ProductInfo {
    std::string file;  // the name messages and pictures use
    ProductKind kind = ProductKind::volume;
    std::string storm;   // STMNAME without trailing blanks; empty when the file has none
    std::string flight;  // FLTNAME likewise
    std::string title;   // the display products' `title` attribute
    std::optional<std::int64_t> valid_time;  // seconds since 1970-01-01 00:00 UTC
    std::optional<LatLon> centre;            // the storm centre, where the file records it
};

ProductInfo read_info(const NcFile& nc, const std::string& file);

// The valid time from a `time` value and its units: "seconds since
// YYYY-MM-DD[ HH:MM[:SS]]..." counts from that moment; plain "seconds"
// counts from midnight of the flight date in columns 1-6 of `fltname`
// (YYMMDD, years above 50 in the 1900s).  Empty when neither reads.
std::optional<std::int64_t> valid_time(double time_value, const std::string& units, const std::string& fltname);

// The cell of `x` among `n` monotonic centres c[0..n-1]: cells end at the
// centres' midpoints, the outer ones half a spacing beyond their centres;
// -1 outside (and for fewer than two centres).
int axis_cell(const double* c, int n, double x);

// Rows of constant latitude, each with the longitudes of its columns (the
// volume product's rows differ, the display products' share one axis).
struct GeoGrid {
    int ni = 0, nj = 0;
    std::vector<double> row_lat;  // nj, monotonic
    std::vector<double> lon;      // ni * nj, [i + ni*j], monotonic along each row

    double lon_at(int i, int j) const { return lon[static_cast<std::size_t>(i + ni * j)]; }
    // The cell holding `p` (centres' midpoints bound the cells, the outer
    // cells reach half a spacing beyond their centres); false outside.
    bool cell_of(LatLon p, int& i, int& j) const;
    int row_of(double lat) const;               // -1 outside
    int column_of(int j, double lon) const;     // -1 outside
    // South-west and north-east corners of the cells' extent.
    void bounds(double& lat_s, double& lat_n, double& lon_w, double& lon_e) const;
};

// A field on a GeoGrid, [i + ni*j], NaN where missing.
using Field = std::vector<float>;

struct PlanData {
    GeoGrid grid;
    Field shade;        // the shaded field
    ColourScale scale;  // its colours
    std::string what;   // "Maximum reflectivity", "Wind speed", ...
    std::string where;  // "column maximum", "2.0 km", ...
    // Wind for barbs or arrows, in knots, when the picture has any.
    Field u_kt, v_kt;
    std::optional<double> height_km;  // the level drawn
};

enum class Picture { automatic, maxdbz, wind, tangential, radial, section };
std::string picture_name(Picture p);  // "maxdbz", "wind", ...

// The plan view of `picture` (not section) from a volume or display product.
// Wind pictures use the level nearest `height_km`.  Throws InputError
// naming the file when the product does not hold what the picture needs.
PlanData read_plan(const NcFile& nc, const ProductInfo& info, Picture picture, double height_km);

// The wind components of the level nearest `height_km` of a wind display
// product, in knots: for locating the storm centre.
bool read_display_wind(const NcFile& nc, double height_km, GeoGrid& grid, Field& u_kt, Field& v_kt);

struct SectionData {
    std::vector<double> radius;  // km, ni
    std::vector<double> height;  // km, nk
    double heading = 0.0;
    // [i * nk + k]: radius slowest, as stored.
    Field tangential, radial, reflectivity, speed;
    // Along the radius (ni), NaN where missing.
    std::vector<float> altitude_km, ws_air;

    std::size_t ni() const { return radius.size(); }
    std::size_t nk() const { return height.size(); }
};

SectionData read_section(const NcFile& nc, const ProductInfo& info);

}  // namespace radar::quicklook
