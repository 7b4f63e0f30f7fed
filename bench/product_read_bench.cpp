// Reading a volume product of a generated 316 x 316 x 37 analysis, every
// variable whole: through the checked open every reader uses (the file
// checked against its header, declared sizes checked before the room is
// made), from the same file gzipped (expanded in memory first), through
// cfcast's product reader, and the floor: the netCDF library alone doing
// the same reads.  Run interleaved, repeated:
//   build/bench/product_read_bench --benchmark_enable_random_interleaving=true --benchmark_repetitions=5
#include <benchmark/benchmark.h>
#include <netcdf.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <vector>

#include "cf/product_reader.h"
#include "nc/nc_file.h"
#include "stormgen/storm.h"
#include "volume/volcast.h"

namespace {

namespace fs = std::filesystem;

// The volume product, and a gzip copy of it, made once.
const fs::path& product_dir() {
    static fs::path dir;
    if (dir.empty()) {
        std::string pattern = (fs::temp_directory_path() / "radarcast-read-bench-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        radar::StormSettings s;
        s.imax = 316;
        s.jmax = 316;
        s.kmax = 37;
        radar::write_storm(dir / "a.w", radar::storm_header(s), s);
        std::ofstream(dir / "infiles") << "a.w\n";
        std::ofstream(dir / "outfiles") << "vol.nc\n";
        std::ostringstream out, err;
        if (radar::run_volcast(dir, out, err) != 0) {
            std::cerr << err.str();
            std::abort();
        }
        std::ifstream in(dir / "vol.nc", std::ios::binary);
        const std::string plain{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        gzFile gz = gzopen((dir / "vol.nc.gz").c_str(), "wb6");
        if (gz == nullptr || gzwrite(gz, plain.data(), static_cast<unsigned>(plain.size())) <= 0 || gzclose(gz) != Z_OK) {
            std::abort();
        }
    }
    return dir;
}

void BM_LibraryAlone(benchmark::State& state) {
    const fs::path path = product_dir() / "vol.nc";
    std::vector<float> values;
    for (auto _ : state) {
        int nc = -1, nvars = 0;
        if (nc_open(path.c_str(), NC_NOWRITE, &nc) != NC_NOERR) std::abort();
        nc_inq_nvars(nc, &nvars);
        for (int v = 0; v < nvars; ++v) {
            int ndims = 0, dims[NC_MAX_VAR_DIMS] = {};
            nc_inq_varndims(nc, v, &ndims);
            nc_inq_vardimid(nc, v, dims);
            std::size_t n = 1;
            for (int d = 0; d < ndims; ++d) {
                std::size_t len = 0;
                nc_inq_dimlen(nc, dims[d], &len);
                n *= len;
            }
            values.resize(n);
            nc_get_var_float(nc, v, values.data());
        }
        nc_close(nc);
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_LibraryAlone)->Unit(benchmark::kMillisecond);

void read_checked(benchmark::State& state, const char* name) {
    const fs::path path = product_dir() / name;
    std::vector<float> values;
    for (auto _ : state) {
        const radar::NcFile nc = radar::NcFile::open_for_reading(path, name);
        for (const radar::NcVar& v : nc.vars()) {
            values.resize(nc.checked_size(v));
            nc.get_var(v.id, values);
        }
        benchmark::DoNotOptimize(values.data());
    }
}
void BM_CheckedOpen(benchmark::State& state) { read_checked(state, "vol.nc"); }
void BM_CheckedOpenGzip(benchmark::State& state) { read_checked(state, "vol.nc.gz"); }
BENCHMARK(BM_CheckedOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckedOpenGzip)->Unit(benchmark::kMillisecond);

void BM_CfcastReader(benchmark::State& state) {
    const fs::path path = product_dir() / "vol.nc";
    for (auto _ : state) benchmark::DoNotOptimize(radar::read_product(path, "vol.nc").description().arrays.size());
}
BENCHMARK(BM_CfcastReader)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
