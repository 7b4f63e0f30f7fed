// Opening netCDF files from outside: what is not a regular file is refused
// at once, a file shorter than its header says is refused (the library would
// read zeros for what is missing), a gzip file is read as the file inside it
// within what its header declares, and declared sizes are checked against the
// file before a reader makes room for them.  The files are made with
// netCDF-C, gzip and the shell: independent writers.
#include <gtest/gtest.h>
#include <netcdf.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/errors.h"
#include "nc/checked_input.h"
#include "nc/nc_file.h"
#include "support/expect_throw.h"
#include "support/nc_read_back.h"
#include "support/workdir.h"

namespace radar::testing {
namespace {

namespace fs = std::filesystem;

void ok(int status) { ASSERT_EQ(status, NC_NOERR) << nc_strerror(status); }

// A file of `format` (nc_create's mode) with v(x) of nx floats and, when
// `records` > 0, `record_vars` variables r0, r1, ... (time, x) of `type`.
struct Layout {
    const char* label;
    int mode;
    std::size_t nx;
    std::size_t records;
    int record_vars;
    nc_type type;
    std::uintmax_t padding = 0;  // bytes after the last value (the last record's padding)
};

void make_file(const fs::path& path, const Layout& l) {
    int nc = -1, x = -1, t = -1, v = -1;
    ok(nc_create(path.c_str(), l.mode | NC_CLOBBER, &nc));
    ok(nc_def_dim(nc, "x", l.nx, &x));
    ok(nc_def_dim(nc, "time", NC_UNLIMITED, &t));
    ok(nc_def_var(nc, "v", NC_FLOAT, 1, &x, &v));
    ok(nc_put_att_text(nc, NC_GLOBAL, "title", 5, "small"));
    std::vector<int> r(static_cast<std::size_t>(l.record_vars));
    for (int n = 0; n < l.record_vars; ++n) {
        const int dims[2] = {t, x};
        ok(nc_def_var(nc, ("r" + std::to_string(n)).c_str(), l.type, 2, dims, &r[static_cast<std::size_t>(n)]));
    }
    ok(nc_enddef(nc));
    std::vector<float> values(l.nx);
    for (std::size_t i = 0; i < l.nx; ++i) values[i] = 0.5f * static_cast<float>(i) - 3.0f;
    ok(nc_put_var_float(nc, v, values.data()));
    for (int var : r) {
        std::vector<double> row(l.nx);
        for (std::size_t rec = 0; rec < l.records; ++rec) {
            for (std::size_t i = 0; i < l.nx; ++i) row[i] = static_cast<double>(rec * 10 + i + 1);
            const std::size_t start[2] = {rec, 0}, count[2] = {1, l.nx};
            ok(nc_put_vara_double(nc, var, start, count, row.data()));
        }
    }
    ok(nc_close(nc));
}

std::uintmax_t size_of(const fs::path& p) { return fs::file_size(p); }

void shell(const std::string& command) {
    int status = 0;
    const std::string out = run_command(command + " 2>&1", status);
    ASSERT_EQ(status, 0) << command << "\n" << out;
}

void cut(const fs::path& from, const fs::path& to, std::uintmax_t bytes) {
    shell("head -c " + std::to_string(bytes) + " " + quoted(from) + " > " + quoted(to));
}

// Every value of every variable of the file, as doubles, in order.
std::vector<std::vector<double>> all_values(const NcFile& nc) {
    std::vector<std::vector<double>> all;
    for (const NcVar& v : nc.vars()) {
        all.emplace_back(nc.checked_size(v));
        nc.get_var(v.id, all.back());
    }
    return all;
}

TEST(CheckedOpen, WhatIsNoRegularFileIsRefusedAtOnce) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo.nc").c_str(), 0600), 0);  // no writer: a blocking open would wait for ever
    fs::create_directory(dir / "dir.nc");
    const struct {
        fs::path path;
        const char* message;
    } cases[] = {
        {dir / "fifo.nc", "open: a FIFO or pipe, not a regular file"},
        {"/dev/zero", "open: a device, not a regular file"},
        {dir / "dir.nc", "open: a directory, not a regular file"},
        {dir / "missing.nc", "open: No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_FILE_ERROR(NcFile::open_for_reading(c.path, "the.nc"), InputError, "the.nc", c.message);
    }
}

const Layout kLayouts[] = {
    {"CDF-1, fixed values only", 0, 50, 0, 0, NC_FLOAT},
    {"CDF-2 with two float record variables", NC_64BIT_OFFSET, 7, 3, 2, NC_FLOAT},
    {"CDF-5 with two double record variables", NC_64BIT_DATA, 5, 4, 2, NC_DOUBLE},
    // One record variable alone is packed: 6-byte records, not padded to 8.
    {"CDF-1 with one short record variable", 0, 3, 4, 1, NC_SHORT},
    {"CDF-2 with one byte record variable", NC_64BIT_OFFSET, 5, 3, 1, NC_BYTE},
    {"CDF-1 with three byte record variables", 0, 5, 3, 3, NC_BYTE, 3},
    {"netCDF-4", NC_NETCDF4, 40, 3, 2, NC_FLOAT},
};

TEST(CheckedOpen, AFileShorterThanItsHeaderSaysIsRefused) {
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.label);
        TempDir dir;
        make_file(dir / "whole.nc", l);
        const std::uintmax_t size = size_of(dir / "whole.nc");
        const NcFile whole = NcFile::open_for_reading(dir / "whole.nc", "whole.nc");
        EXPECT_EQ(all_values(whole).size(), 1u + static_cast<std::size_t>(l.record_vars));
        // Without the padding after the last value every value is there.
        const std::uintmax_t end = size - l.padding;
        cut(dir / "whole.nc", dir / "unpadded.nc", end);
        EXPECT_EQ(all_values(NcFile::open_for_reading(dir / "unpadded.nc", "unpadded.nc")), all_values(whole));

        // One byte short of the last value, and the 90 % `head -c` leaves:
        // the values would be zeros where the file ends.
        for (const std::uintmax_t keep : {end - 1, size * 9 / 10}) {
            cut(dir / "whole.nc", dir / "cut.nc", keep);
            EXPECT_FILE_ERROR(NcFile::open_for_reading(dir / "cut.nc", "cut.nc"), InputError, "cut.nc",
                              "file is truncated: header says " + std::to_string(end) + " bytes, file has " +
                                  std::to_string(keep));
        }
    }
}

TEST(CheckedOpen, AClassicFileCutInsideItsHeaderIsRefused) {
    TempDir dir;
    make_file(dir / "whole.nc", kLayouts[1]);
    cut(dir / "whole.nc", dir / "cut.nc", 40);
    EXPECT_FILE_ERROR(NcFile::open_for_reading(dir / "cut.nc", "cut.nc"), InputError, "cut.nc",
                      "file is truncated: its netCDF header goes on beyond the file's 40 bytes");
}

TEST(CheckedOpen, AGzipFileIsReadAsTheFileInsideIt) {
    for (const Layout& l : {kLayouts[1], kLayouts[6]}) {
        SCOPED_TRACE(l.label);
        TempDir dir;
        make_file(dir / "p.nc", l);
        shell("gzip -c " + quoted(dir / "p.nc") + " > " + quoted(dir / "p.nc.gz"));
        // Two members one after the other are one file, as gunzip reads them.
        shell("head -c 300 " + quoted(dir / "p.nc") + " | gzip -c > " + quoted(dir / "two.nc.gz") + " && tail -c +301 " +
              quoted(dir / "p.nc") + " | gzip -c >> " + quoted(dir / "two.nc.gz"));
        const auto expected = all_values(NcFile::open_for_reading(dir / "p.nc", "p.nc"));
        for (const char* name : {"p.nc.gz", "two.nc.gz"}) {
            SCOPED_TRACE(name);
            NcFile gz = NcFile::open_for_reading(dir / name, name);
            const NcFile moved = std::move(gz);  // the memory the library reads moves with the handle
            EXPECT_EQ(moved.format(), l.mode == NC_NETCDF4 ? NC_FORMAT_NETCDF4 : NC_FORMAT_64BIT_OFFSET);
            EXPECT_EQ(all_values(moved), expected);
        }
    }
}

TEST(CheckedOpen, GzipDataThatIsNotAWholeNetcdfFileIsRefused) {
    TempDir dir;
    make_file(dir / "p.nc", kLayouts[1]);
    const std::string p = quoted(dir / "p.nc");
    const std::uintmax_t size = size_of(dir / "p.nc");
    auto at = [&](const char* name) { return quoted(dir / name); };
    // A bomb: a real header declaring a small file, then 100 MB of zeros
    // (about 100 KB of gzip data).
    shell("(cat " + p + "; head -c 100000000 /dev/zero) | gzip -c > " + at("bomb.nc.gz"));
    shell("head -c 100000000 /dev/zero | gzip -c > " + at("zeros.nc.gz"));
    shell("printf x | gzip -c > " + at("byte.nc.gz"));
    shell("gzip -c " + p + " > " + at("p.nc.gz"));
    cut(dir / "p.nc.gz", dir / "short.nc.gz", size_of(dir / "p.nc.gz") / 2);
    shell("head -c " + std::to_string(size * 9 / 10) + " " + p + " | gzip -c > " + at("cut.nc.gz"));
    shell("(gzip -c " + p + "; echo more) > " + at("tail.nc.gz"));
    shell("(gzip -c " + p + "; head -c 100 /dev/zero) > " + at("zeros-after.nc.gz"));
    const struct {
        const char* name;
        std::string message;
    } cases[] = {
        {"bomb.nc.gz", "gunzip: the gzip data expands beyond the " + std::to_string(size) +
                           " bytes its netCDF header declares"},
        {"zeros.nc.gz", "gunzip: the gzip data does not hold a netCDF file"},
        {"byte.nc.gz", "gunzip: the gzip data does not hold a netCDF file"},
        {"short.nc.gz", "gunzip: the gzip data ends early (the file is truncated)"},
        {"cut.nc.gz", "file is truncated: header says " + std::to_string(size) + " bytes, file has " +
                          std::to_string(size * 9 / 10)},
        {"tail.nc.gz", "gunzip: data after the end of the gzip data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FILE_ERROR(NcFile::open_for_reading(dir / c.name, c.name), InputError, c.name, c.message);
    }
    // gzip itself ignores zeros after the data.
    EXPECT_EQ(all_values(NcFile::open_for_reading(dir / "zeros-after.nc.gz", "z")),
              all_values(NcFile::open_for_reading(dir / "p.nc", "p")));
}

TEST(CheckedOpen, NoGzipFileExpandsBeyondTheBound) {
    TempDir dir;
    make_file(dir / "p.nc", {"", 0, 50000, 0, 0, NC_FLOAT});  // 200 KB
    shell("gzip -c " + quoted(dir / "p.nc") + " > " + quoted(dir / "p.nc.gz"));
    const std::string compressed = read_file(dir / "p.nc.gz");
    std::size_t at = 0;
    const ChunkReader read = [&](unsigned char* into, std::size_t n) {
        const std::size_t got = std::min(n, compressed.size() - at);
        std::copy_n(compressed.data() + at, got, into);
        at += got;
        return got;
    };
    EXPECT_FILE_ERROR(gunzip_netcdf(read, "p.nc.gz", 100000), InputError, "p.nc.gz",
                      "gunzip: its netCDF header declares " + std::to_string(size_of(dir / "p.nc")) +
                          " bytes, more than the 100000 bytes a compressed file may expand to");
    at = 0;
    EXPECT_EQ(gunzip_netcdf(read, "p.nc.gz", 1000000).size(), size_of(dir / "p.nc"));
}

// A netCDF-4 file declaring a `ny` x `nx` float variable, deflated in
// chunks; written with zeros when `fill`, otherwise never written (HDF5
// stores no chunk of it: a file of a few kilobytes).
fs::path make_grid(const TempDir& dir, std::size_t ny, std::size_t nx, bool fill) {
    const fs::path path = dir / ("grid" + std::to_string(nx) + ".nc");
    int nc = -1, dims[2] = {}, v = -1;
    ok(nc_create(path.c_str(), NC_NETCDF4 | NC_CLOBBER, &nc));
    ok(nc_def_dim(nc, "y", ny, &dims[0]));
    ok(nc_def_dim(nc, "x", nx, &dims[1]));
    ok(nc_def_var(nc, "v", NC_FLOAT, 2, dims, &v));
    const std::size_t chunks[2] = {std::min<std::size_t>(ny, 512), std::min<std::size_t>(nx, 512)};
    ok(nc_def_var_chunking(nc, v, NC_CHUNKED, chunks));
    ok(nc_def_var_deflate(nc, v, 1, 1, 9));
    ok(nc_enddef(nc));
    if (fill) {
        const std::vector<float> zeros(ny * nx, 0.0f);
        ok(nc_put_var_float(nc, v, zeros.data()));
    }
    ok(nc_close(nc));
    return path;
}

TEST(CheckedOpen, DeclaredSizesAreCheckedBeforeAReaderMakesRoom) {
    TempDir dir;
    const fs::path huge = make_grid(dir, 46341, 46341, false);
    const fs::path large = make_grid(dir, 2000, 2000, false);
    const fs::path zeros = make_grid(dir, 1000, 1000, true);
    ASSERT_LT(size_of(huge), 100000u);

    const NcFile h = NcFile::open_for_reading(huge, "huge.nc");
    EXPECT_FILE_ERROR(h.checked_size(h.var("v")), InputError, "huge.nc",
                      "variable v declares 46341 x 46341 values, more than the 268435456 a reader takes");
    const NcFile l = NcFile::open_for_reading(large, "large.nc");
    EXPECT_FILE_ERROR(l.checked_size(l.var("v")), InputError, "large.nc",
                      "variable v declares 2000 x 2000 values (16000000 bytes), more than a netCDF-4 file of " +
                          std::to_string(size_of(large)) + " bytes can hold");
    // Written zeros deflate to far less than their size, never below what
    // deflate can reach: a real file passes.
    const NcFile z = NcFile::open_for_reading(zeros, "zeros.nc");
    EXPECT_EQ(z.checked_size(z.var("v")), 1000000u);

    // A classic file stores its values as they are: an array of more bytes
    // than the file has is not in it.
    make_file(dir / "c.nc", kLayouts[0]);
    const NcFile c = NcFile::open_for_reading(dir / "c.nc", "c.nc");
    EXPECT_EQ(c.checked_size(c.var("v")), 50u);
    const std::size_t grid[2] = {100, 100};
    EXPECT_FILE_ERROR(c.checked_count(grid, 4, "the grid"), InputError, "c.nc",
                      "the grid declares 100 x 100 values (40000 bytes), more than a classic file of");
}

}  // namespace
}  // namespace radar::testing
