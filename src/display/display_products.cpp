#include "display/display_products.h"

#include <netcdf.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "display/remap.h"
#include "parallel/parallel.h"
#include "display/valid_time.h"
#include "files/errors.h"
#include "naming/product_names.h"
#include "nc/nc_product.h"
#include "text/diag.h"
#include "text/fields.h"
#include "text/fortran_format.h"
#include "product/attributes.h"

namespace radar {

namespace {

constexpr float kKnotsPerMs = 1.94384f;
// A value stored in place of the valid time in one diagnostic line.
constexpr float kPlaceholderTime = 1507204864.0f;

// A little more than the size of a display file with `planes` variables
// over (lats, lons): the doubles, and room for the library's own records
// (under a kilobyte a variable, as it writes them).
std::uintmax_t display_file_bytes(std::size_t ni, std::size_t nj, std::size_t planes) {
    return 8 * (1 + ni + nj + planes * ni * nj) + 16384 + 2048 * (planes + 3);
}

struct DisplayGrid {
    int ncid;
    int time_dim = 0, lats_dim = 0, lons_dim = 0;
    int time_var = 0, lats_var = 0, lons_var = 0;
};

// Dimensions and the first diagnostic lines, common to both files.
DisplayGrid define_grid(NcFile& nc, int imax, int jmax, const std::string& units, std::ostream& out) {
    DisplayGrid g{nc.ncid()};
    nc.def_dim("time", 1, g.time_dim);
    nc.def_dim("lats", static_cast<std::size_t>(jmax), g.lats_dim);
    nc.def_dim("lons", static_cast<std::size_t>(imax), g.lons_dim);
    diag(out, "", g.time_dim);
    diag(out, "IXDIMID,IYDIMID,ITDIMID = ", g.lons_dim, g.lats_dim, g.time_dim);
    diag(out, "WRITECHAR = ", units);
    return g;
}

void put_time(NcFile& nc, DisplayGrid& g, const ValidTime& vt) {
    nc.def_var("time", NC_DOUBLE, {g.time_dim}, g.time_var);
    nc.put_att_text(g.time_var, "units", "seconds since 1970-01-01 00:00:00");
    nc.put_att_text(g.time_var, "time_origin", vt.text);
    nc.put_att_text(g.time_var, "long_name", "Valid Time");
}

// The latitude and longitude axes of both files with their attributes
// (`Standard_name` with a capital S on lons is a fixed text of the file).
void define_axes(NcFile& nc, DisplayGrid& g) {
    nc.def_var("lats", NC_DOUBLE, {g.lats_dim}, g.lats_var);
    nc.put_att_text(g.lats_var, "units", "degrees_north");
    nc.put_att_text(g.lats_var, "standard_name", "latitude");
    nc.put_att_text(g.lats_var, "long_name", "latitude");
    nc.put_att_text(g.lats_var, "_Storage", "contiguous");
    nc.def_var("lons", NC_DOUBLE, {g.lons_dim}, g.lons_var);
    nc.put_att_text(g.lons_var, "units", "degrees_east");
    nc.put_att_text(g.lons_var, "Standard_name", "longitude");
    nc.put_att_text(g.lons_var, "long_name", "longitude");
    nc.put_att_text(g.lons_var, "_Storage", "contiguous");
}

// The file's three attributes.
void put_globals(NcFile& nc, const ValidTime& vt) {
    nc.put_att_text(NC_GLOBAL, "title", "Recon Radar Data");
    nc.put_att_text(NC_GLOBAL, "time_origin", vt.text);
    nc.put_att_text(NC_GLOBAL, "source", "KPX testing");
}

// Writes lats, lons, the placeholder line, the time line and `time`.
void write_axes_and_time(NcFile& nc, const DisplayGrid& g, const Header& h, const std::vector<float>& lats,
                         const std::vector<float>& lons, const ValidTime& vt, const char* time_label,
                         std::ostream& out) {
    nc.put_vara(g.lats_var, {0}, {lats.size()}, lats);
    nc.put_vara(g.lons_var, {0}, {lons.size()}, lons);
    diag(out, "TT,ETIME1,STIME,ETIME,ISTART1,ICOUNT1 = ", kPlaceholderTime, h.etime1(), h.stime(), h.etime(), 1,
         static_cast<int>(lons.size()));
    // The valid time is stored exactly: the variable is a double.
    diag(out, time_label, vt.dsecs);
    nc.put_one(g.time_var, {0}, {1}, vt.dsecs);
}

void write_maxdbz_file(const DisplayInput& r, const std::vector<float>& lons, const std::vector<RowRemap>& rows,
                       const ValidTime& vt, FailureReport& report, CommitBatch& commits, std::ostream& out) {
    const Header& h = r.header;
    const auto ni = static_cast<std::size_t>(h.imax());
    const auto nj = static_cast<std::size_t>(h.jmax());
    // Column maxima of the resampled reflectivity, over every level (missing
    // values take part), truncated toward zero; longitude index fastest.
    // Rows are independent: they are done on the other cores while the file
    // is made and defined here.
    // Held as doubles, the variable's type: the 4-byte values convert
    // exactly, and the library writes them without a conversion of its own.
    // Not cleared first: every value is written, by the cores that compute it.
    const std::unique_ptr<double[]> maxima(new double[ni * nj]);
    const RangeBody column_maxima = [&](std::size_t first, std::size_t last) {
        resampled_maxima(r.dbz, rows, first, last, maxima.get());
    };
    BackgroundLoop computing(nj, 1, column_maxima);

    const std::string name = maxdbz_file_name(r.output_field);
    NcProduct product(r.dir / name, NC_NETCDF4, name, NcProduct::Room{display_file_bytes(ni, nj, 1)});
    NcFile& nc = product.file();
    DisplayGrid g = define_grid(nc, h.imax(), h.jmax(), r.units, out);
    print_valid_time(vt, out);

    put_time(nc, g, vt);
    define_axes(nc, g);
    put_globals(nc, vt);

    int dbz_var = 0;
    nc.def_var("MAXREFLECTIVITY", NC_DOUBLE, {g.lats_dim, g.lons_dim}, dbz_var);
    nc.put_att_float(dbz_var, "valid_range", kValidRange);
    nc.put_att_text(dbz_var, "long_name", "Recon DBZ");
    nc.put_att_text(dbz_var, "coordinates", "time lats lons");
    diag(out, "PUTIDBZVARID,ISTAT = ", kNcSucceeded);
    nc.enddef();
    diag(out, "ENDDEF,ISTAT = ", kNcSucceeded);

    write_axes_and_time(nc, g, h, r.coordinates.lat, lons, vt, "ZEPRA DBZ TT(1) - ", out);

    computing.wait();
    nc.put_vara(dbz_var, {0, 0}, {nj, ni}, std::span<const double>(maxima.get(), ni * nj));
    diag(out, "PUTDBZ,ISTAT = ", kNcSucceeded);
    const std::filesystem::path file = product.temp_path();
    product.close_and_batch(commits, report);
    if (r.written) r.written(file, name, {});
}

struct WindLevel {
    int level;  // 1-based
    std::string u_name, v_name, u_long, v_long;
};

// Levels 2 to min(KMAX, 37), named after their heights in metres.
std::vector<WindLevel> wind_levels(const GridCoordinates& c, const std::string& product) {
    std::vector<WindLevel> levels;
    const int last = last_wind_level(static_cast<int>(c.z.size()));
    for (int level = 2; level <= last; ++level) {
        const float metres = 1000.0f * c.z[static_cast<std::size_t>(level - 1)];
        if (!(metres > -0.5f && metres < 99999.5f)) {
            throw ProductError(product, "level " + std::to_string(level) + " lies at " + format_real(metres) +
                                            " m, outside the 0..99999 m that its variable name can hold");
        }
        const long h = std::lround(metres);
        char digits[8];
        std::snprintf(digits, sizeof digits, "%05ld", h);
        const std::string height = format_i(h, 6);
        // Two levels at the same height would give two variables one name.
        for (const WindLevel& lower : levels) {
            if (lower.u_name == std::string("u_") + digits) {
                throw ProductError(product, "levels " + std::to_string(lower.level) + " and " + std::to_string(level) +
                                                " of the analysis both lie at " + std::to_string(h) +
                                                " m: their variables would have the same name " + lower.u_name);
            }
        }
        levels.push_back({level, std::string("u_") + digits, std::string("v_") + digits,
                          "east-west wind component at " + height + " meters",
                          "north-south wind component at " + height + " meters"});
    }
    return levels;
}

void write_wind_file(const DisplayInput& r, const std::vector<float>& lons, const std::vector<RowRemap>& rows,
                     const ValidTime& vt, FailureReport& report, CommitBatch& commits, std::ostream& out) {
    const Header& h = r.header;
    const auto ni = static_cast<std::size_t>(h.imax());
    const auto nj = static_cast<std::size_t>(h.jmax());
    const std::string name = wind_file_name(r.output_field);
    const std::vector<WindLevel> levels = wind_levels(r.coordinates, name);
    // Each level: the resampled wind in knots where u is present (a v whose
    // u is missing keeps its value in m/s), values below -250 (the missing
    // ones) stored as negative zero, every other value as itself + 0.0;
    // longitude index fastest.  A level is made on the other cores while
    // the one before is written (the first while the file is made).
    // Doubles, the variables' type (see the maxima above); two levels in
    // turn, each value written before it is read.
    const std::array<std::unique_ptr<double[]>, 2> uk{std::unique_ptr<double[]>(new double[ni * nj]),
                                                      std::unique_ptr<double[]>(new double[ni * nj])};
    const std::array<std::unique_ptr<double[]>, 2> vk{std::unique_ptr<double[]>(new double[ni * nj]),
                                                      std::unique_ptr<double[]>(new double[ni * nj])};
    const MakeRange make_level = [&](std::size_t n, int buffer, std::size_t first, std::size_t last) {
        resampled_knots(r.u, r.v, rows, static_cast<std::size_t>(levels[n].level - 1), first, last,
                        uk[static_cast<std::size_t>(buffer)].get(), vk[static_cast<std::size_t>(buffer)].get());
    };

    std::optional<NcProduct> product;
    std::vector<std::array<int, 2>> ids;
    DisplayGrid g{};
    // The file made and defined, its axes and time written.
    const auto define = [&] {
        product.emplace(r.dir / name, NC_NETCDF4, name,
                        NcProduct::Room{display_file_bytes(ni, nj, 2 * levels.size())});
        NcFile& nc = product->file();
        g = define_grid(nc, h.imax(), h.jmax(), r.units, out);

        // Eleven numbered status lines after the time, the axes and the
        // globals; a call that failed has thrown before its line.
        put_time(nc, g, vt);
        define_axes(nc, g);
        put_globals(nc, vt);
        for (int line = 1; line <= 11; ++line) diag(out, std::to_string(line) + " ISTAT = ", kNcSucceeded);

        for (const WindLevel& level : levels) {
            std::array<int, 2> pair{};
            const std::string* names[2] = {&level.u_name, &level.v_name};
            const std::string* long_names[2] = {&level.u_long, &level.v_long};
            for (std::size_t c = 0; c < 2; ++c) {
                nc.def_var(*names[c], NC_DOUBLE, {g.lats_dim, g.lons_dim}, pair[c]);
                nc.put_att_float(pair[c], "valid_range", kValidRange);
                nc.put_att_text(pair[c], "UNITS", "knots");
                nc.put_att_text(pair[c], "long_name", *long_names[c]);
                nc.put_att_text(pair[c], "coordinates", "time lats lons");
            }
            ids.push_back(pair);
        }
        nc.enddef();
        diag(out, "ENDDEF,ISTAT = ", kNcSucceeded);

        write_axes_and_time(nc, g, h, r.coordinates.lat, lons, vt, "ZEPRA WINDS TT(1) - ", out);
    };
    pipeline(
        levels.size(), nj, 1, make_level,
        [&](std::size_t n, int buffer) {
            NcFile& nc = product->file();
            const auto b = static_cast<std::size_t>(buffer);
            nc.put_vara(ids[n][0], {0, 0}, {nj, ni}, std::span<const double>(uk[b].get(), ni * nj));
            nc.put_vara(ids[n][1], {0, 0}, {nj, ni}, std::span<const double>(vk[b].get(), ni * nj));
            if (n % 4 == 3) product->start_writeback();
        },
        define);
    diag(out, "PUTDBZ,ISTAT = ", kNcSucceeded);
    const std::filesystem::path file = product->temp_path();
    product->close_and_batch(commits, report);
    if (r.written) {
        r.written(file, name, [&](std::size_t k, std::size_t j, float* u, float* v) {
            const auto level = static_cast<std::size_t>(levels.at(k).level - 1);
            resampled_knot_rows(r.u, r.v, rows, level, j, j + 1, u, v);
        });
    }
}

}  // namespace

int last_wind_level(int kmax) { return kmax < 37 ? kmax : 37; }

float column_maximum(float so_far, float value) { return std::isnan(so_far) || value > so_far ? value : so_far; }

void resampled_maxima(const Grid3& dbz, const std::vector<RowRemap>& rows, std::size_t first, std::size_t last,
                      double* maxima) {
    const auto ni = static_cast<std::size_t>(dbz.imax);
    const auto nj = static_cast<std::size_t>(dbz.jmax);
    const auto nk = static_cast<std::size_t>(dbz.kmax);
    for (std::size_t j = first; j < last; ++j) {
        const RowRemap& row = rows[j];
        double* m = maxima + ni * j;
        for (std::size_t k = 0; k < nk; ++k) {
            const float* level = dbz.data() + ni * (j + nj * k);
            for (std::size_t i = 0; i < ni; ++i) {
                const float value = row.value(static_cast<int>(i), [level](int n) { return level[n]; });
                m[i] = static_cast<double>(k == 0 ? value : column_maximum(static_cast<float>(m[i]), value));
            }
        }
        for (std::size_t i = 0; i < ni; ++i) {
            float whole = std::trunc(static_cast<float>(m[i]));
            if (whole == 0.0f) whole = 0.0f;  // -0.5 is stored as 0, not -0
            m[i] = static_cast<double>(whole);
        }
    }
}

namespace {

template <typename Value>
void knots_of_rows(const Grid3& u, const Grid3& v, const std::vector<RowRemap>& rows, std::size_t k,
                   std::size_t first, std::size_t last, Value* u_rows, Value* v_rows) {
    const auto ni = static_cast<std::size_t>(u.imax);
    const auto nj = static_cast<std::size_t>(u.jmax);
    for (std::size_t j = first; j < last; ++j) {
        const RowRemap& row = rows[j];
        const float* ul = u.data() + ni * (j + nj * k);
        const float* vl = v.data() + ni * (j + nj * k);
        for (std::size_t i = 0; i < ni; ++i) {
            const int col = static_cast<int>(i);
            float a = row.value(col, [ul](int m) { return ul[m]; });
            float b = row.value(col, [vl](int m) { return vl[m]; });
            if (a > -900.0f) {
                a = a * kKnotsPerMs;
                b = b * kKnotsPerMs;
            }
            // Times 0.0, not set to 0.0: a missing (negative) value is stored
            // as a negative zero, a fixed byte of the file.  A kept value gets
            // + 0.0, so that a present calm wind is +0 and -0 marks a missing
            // wind alone.
            a = a < -250.0f ? a * 0.0f : a + 0.0f;
            b = b < -250.0f ? b * 0.0f : b + 0.0f;
            u_rows[i + ni * (j - first)] = static_cast<Value>(a);
            v_rows[i + ni * (j - first)] = static_cast<Value>(b);
        }
    }
}

}  // namespace

void resampled_knots(const Grid3& u, const Grid3& v, const std::vector<RowRemap>& rows, std::size_t k,
                     std::size_t first, std::size_t last, double* u_knots, double* v_knots) {
    const std::size_t row0 = static_cast<std::size_t>(u.imax) * first;
    knots_of_rows(u, v, rows, k, first, last, u_knots + row0, v_knots + row0);
}

void resampled_knot_rows(const Grid3& u, const Grid3& v, const std::vector<RowRemap>& rows, std::size_t k,
                         std::size_t first, std::size_t last, float* u_rows, float* v_rows) {
    knots_of_rows(u, v, rows, k, first, last, u_rows, v_rows);
}

void write_display_products(const DisplayInput& r, FailureReport& report, CommitBatch& commits, std::ostream& out) {
    const Header& h = r.header;
    const ValidTime vt = valid_time(r.output_field, r.flight_date, r.date_from_settings);
    const std::vector<float> lons = display_longitudes(h, r.coordinates);
    // The bracketing pairs of every column, found once per row for all
    // levels, on every core.
    std::vector<RowRemap> rows(static_cast<std::size_t>(h.jmax()));
    parallel_for(rows.size(), 1, [&](std::size_t first, std::size_t last) {
        for (std::size_t j = first; j < last; ++j) {
            rows[j].prepare(lons, r.coordinates.lat[j], h.dx(), h.x0(), h.origin_longitude());
        }
    });
    try {
        write_maxdbz_file(r, lons, rows, vt, report, commits, out);
    } catch (const ProductError& e) {
        report.product_failed(e);
    }
    try {
        write_wind_file(r, lons, rows, vt, report, commits, out);
    } catch (const ProductError& e) {
        report.product_failed(e);
    }
}

}  // namespace radar
