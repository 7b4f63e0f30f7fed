// The netCDF floor: writes files of the same netCDF structure and sizes as
// one volcast pass (the volume product and both display products) through
// netCDF-C in the fastest legitimate way, from buffers already in the
// file's order, and nothing else: the classic file without pre-fill, with a
// 4 MiB chunk-size hint, one write per variable in the order the variables
// lie in the file (no write lands beyond what is written, so the library
// never reads a block back); the netCDF-4 files contiguous, without fill or
// compression; each under a temporary name renamed into place.  What volcast
// takes beyond this is its own work.  With --flushed each file is also
// flushed to disk before its rename and the directory after it, the plain
// way to make the files as durable as volcast's products: the fair floor.
//
// usage: netcdf_floor [--flushed] IMAX JMAX KMAX DIR
#include <fcntl.h>
#include <netcdf.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void check(int status, const char* what) {
    if (status != NC_NOERR) {
        std::fprintf(stderr, "netcdf_floor: %s: %s\n", what, nc_strerror(status));
        std::exit(1);
    }
}

void put_text(int ncid, int var, const char* name, const char* text) {
    check(nc_put_att_text(ncid, var, name, std::string(text).size(), text), name);
}

void volume_file(const std::string& path, std::size_t ni, std::size_t nj, std::size_t nk) {
    int ncid = 0;
    std::size_t hint = std::size_t{4} << 20;
    check(nc__create(path.c_str(), NC_CLASSIC_MODEL, 0, &hint, &ncid), "create volume");
    int old = 0;
    check(nc_set_fill(ncid, NC_NOFILL, &old), "fill");
    int time = 0, level = 0, y = 0, x = 0;
    check(nc_def_dim(ncid, "time", 1, &time), "dim");
    check(nc_def_dim(ncid, "level", nk, &level), "dim");
    check(nc_def_dim(ncid, "y", nj, &y), "dim");
    check(nc_def_dim(ncid, "x", ni, &x), "dim");
    int vt = 0, vl = 0, vy = 0, vx = 0, vi = 0;
    check(nc_def_var(ncid, "time", NC_FLOAT, 1, &time, &vt), "var");
    check(nc_def_var(ncid, "level", NC_FLOAT, 1, &level, &vl), "var");
    check(nc_def_var(ncid, "y", NC_FLOAT, 1, &y, &vy), "var");
    check(nc_def_var(ncid, "x", NC_FLOAT, 1, &x, &vx), "var");
    check(nc_def_var(ncid, "includeincomposite", NC_INT, 1, &time, &vi), "var");
    const int field_dims[] = {x, y, level, time};
    const int position_dims[] = {x, y, time};
    const char* fields[] = {"U", "V", "W", "REFLECTIVITY", "WIND_SPEED", "LATITUDE", "LONGITUDE", "RADIAL_WIND",
                            "TANGENTIAL_WIND"};
    std::vector<int> ids;
    for (const char* name : fields) {
        const bool position = name[0] == 'L';
        int id = 0;
        check(nc_def_var(ncid, name, NC_FLOAT, position ? 3 : 4, position ? position_dims : field_dims, &id), name);
        put_text(ncid, id, "UNITS", "meters per second");
        ids.push_back(id);
    }
    check(nc_enddef(ncid), "enddef");
    const std::vector<float> axis(std::max({ni, nj, nk, std::size_t{1}}), 1.0f);
    const std::vector<float> grid(ni * nj * nk, -999.9f);
    // In file order: no write lands before the end of what is written, so
    // the library never reads back a block of the file.
    check(nc_put_var_float(ncid, vt, axis.data()), "time");
    check(nc_put_var_float(ncid, vl, axis.data()), "level");
    check(nc_put_var_float(ncid, vy, axis.data()), "y");
    check(nc_put_var_float(ncid, vx, axis.data()), "x");
    const int one = 1;
    check(nc_put_var_int(ncid, vi, &one), "includeincomposite");
    for (int id : ids) check(nc_put_var_float(ncid, id, grid.data()), "field");
    check(nc_close(ncid), "close volume");
}

// A display file: time, lats, lons and `count` double variables over
// (lats, lons).
void display_file(const std::string& path, std::size_t ni, std::size_t nj, int count) {
    int ncid = 0;
    check(nc_create(path.c_str(), NC_NETCDF4, &ncid), "create display");
    int old = 0;
    check(nc_set_fill(ncid, NC_NOFILL, &old), "fill");
    int time = 0, lats = 0, lons = 0;
    check(nc_def_dim(ncid, "time", 1, &time), "dim");
    check(nc_def_dim(ncid, "lats", nj, &lats), "dim");
    check(nc_def_dim(ncid, "lons", ni, &lons), "dim");
    int vt = 0, vlat = 0, vlon = 0;
    check(nc_def_var(ncid, "time", NC_DOUBLE, 1, &time, &vt), "var");
    check(nc_def_var(ncid, "lats", NC_DOUBLE, 1, &lats, &vlat), "var");
    check(nc_def_var(ncid, "lons", NC_DOUBLE, 1, &lons, &vlon), "var");
    const int dims[] = {lats, lons};
    std::vector<int> ids;
    for (int n = 0; n < count; ++n) {
        int id = 0;
        const std::string name = std::string("v").append(std::to_string(n));
        check(nc_def_var(ncid, name.c_str(), NC_DOUBLE, 2, dims, &id), "var");
        check(nc_def_var_chunking(ncid, id, NC_CONTIGUOUS, nullptr), "contiguous");
        check(nc_def_var_fill(ncid, id, NC_NOFILL, nullptr), "no fill");
        put_text(ncid, id, "coordinates", "time lats lons");
        ids.push_back(id);
    }
    check(nc_enddef(ncid), "enddef");
    const std::vector<double> axis(std::max(ni, nj), 1.0);
    const std::vector<double> plane(ni * nj, 0.0);
    check(nc_put_var_double(ncid, vlat, axis.data()), "lats");
    check(nc_put_var_double(ncid, vlon, axis.data()), "lons");
    check(nc_put_var_double(ncid, vt, axis.data()), "time");
    for (int id : ids) check(nc_put_var_double(ncid, id, plane.data()), "plane");
    check(nc_close(ncid), "close display");
}

bool flushed = false;

void flush(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        std::perror("netcdf_floor: flush");
        std::exit(1);
    }
    ::close(fd);
}

void renamed(const std::string& dir, const std::string& name) {
    const std::string tmp = dir + "/." + name + ".tmp";
    const std::string final_name = dir + "/" + name;
    if (flushed) flush(tmp, O_RDONLY);
    if (std::rename(tmp.c_str(), final_name.c_str()) != 0) {
        std::perror("netcdf_floor: rename");
        std::exit(1);
    }
    if (flushed) flush(dir, O_RDONLY | O_DIRECTORY);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--flushed") {
        flushed = true;
        --argc;
        ++argv;
    }
    if (argc != 5) {
        std::fprintf(stderr, "usage: netcdf_floor [--flushed] IMAX JMAX KMAX DIR\n");
        return 2;
    }
    const auto ni = static_cast<std::size_t>(std::atol(argv[1]));
    const auto nj = static_cast<std::size_t>(std::atol(argv[2]));
    const auto nk = static_cast<std::size_t>(std::atol(argv[3]));
    const std::string dir = argv[4];
    volume_file(dir + "/.floor_volume.nc.tmp", ni, nj, nk);
    renamed(dir, "floor_volume.nc");
    display_file(dir + "/.floor_maxdbz.nc.tmp", ni, nj, 1);
    renamed(dir, "floor_maxdbz.nc");
    display_file(dir + "/.floor_winds.nc.tmp", ni, nj, 2 * (static_cast<int>(std::min<std::size_t>(nk, 37)) - 1));
    renamed(dir, "floor_winds.nc");
    return 0;
}
