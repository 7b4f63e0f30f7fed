// Benchmarks on a generated 316 x 316 x 37 analysis: generating it, reading,
// derived winds, reordering, and a whole volcast pass with the display
// products.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <streambuf>

#include "analysis/reader.h"
#include "stormgen/storm.h"
#include "volume/allwind.h"
#include "volume/volcast.h"
#include "grid/reorder.h"

namespace {

namespace fs = std::filesystem;

struct NullBuffer : std::streambuf {
    int overflow(int c) override { return c; }
};

// A working directory with one analysis of the given encoding, made once.
const fs::path& workdir(int iuv) {
    static fs::path dirs[2];
    fs::path& dir = dirs[iuv];
    if (dir.empty()) {
        std::string pattern = (fs::temp_directory_path() / "radarcast-bench-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        radar::StormSettings s;
        s.imax = 316;
        s.jmax = 316;
        s.kmax = 37;
        s.iuv = iuv;
        s.coverage_km = 250.0f;
        radar::write_storm(dir / "050828xyz1230_xy.w", radar::storm_header(s), s);
        std::ofstream(dir / "infiles") << "050828xyz1230_xy.w\n";
        std::ofstream(dir / "outfiles") << "050828xyz1230_xy.nc\n";
    }
    return dir;
}

void BM_ReadAnalysis(benchmark::State& state) {
    const int iuv = static_cast<int>(state.range(0));
    const fs::path& dir = workdir(iuv);
    radar::AnalysisGrids grids;
    NullBuffer null;
    std::ostream out(&null);
    for (auto _ : state) {
        radar::AnalysisFile file = radar::readheader("050828xyz1230_xy.w", dir);
        const radar::Header& h = file.header();
        radar::ldpln(file, grids, h.imax(), h.jmax(), h.kmax(), iuv, radar::kVolcastReader, out);
        benchmark::DoNotOptimize(grids.u.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(dir / "050828xyz1230_xy.w")));
}
BENCHMARK(BM_ReadAnalysis)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Allwind(benchmark::State& state) {
    const fs::path& dir = workdir(0);
    radar::AnalysisGrids grids;
    NullBuffer null;
    std::ostream out(&null);
    radar::AnalysisFile file = radar::readheader("050828xyz1230_xy.w", dir);
    const radar::Header h = file.header();
    radar::ldpln(file, grids, h.imax(), h.jmax(), h.kmax(), 0, radar::kVolcastReader, out);
    radar::Grid3 ws, tw, rw;
    for (auto _ : state) {
        radar::allwind(h.dx(), h.dy(), h.x0(), h.y0(), h.imax(), h.jmax(), h.kmax(), grids.u, grids.v, ws, tw, rw);
        benchmark::DoNotOptimize(tw.data());
    }
}
BENCHMARK(BM_Allwind)->Unit(benchmark::kMillisecond);

// The gather of one grid into the volume product's order, one thread.
void BM_GatherGrid(benchmark::State& state) {
    const std::size_t n1 = 316, n2 = 316, n3 = 37;
    std::vector<float> a(n1 * n2 * n3), b(a.size());
    for (std::size_t p = 0; p < a.size(); ++p) a[p] = static_cast<float>(p % 1000);
    for (auto _ : state) {
        radar::gather_level_fastest(n1, n2, n3, 0, n1, b.data(),
                                    [&a](std::size_t p, std::size_t, std::size_t) { return a[p]; });
        benchmark::DoNotOptimize(b.data());
    }
}
BENCHMARK(BM_GatherGrid)->Unit(benchmark::kMillisecond);

// Generating the storm itself (the default storm on this grid), in both
// encodings.
void BM_WriteStorm(benchmark::State& state) {
    const int iuv = static_cast<int>(state.range(0));
    const fs::path& dir = workdir(iuv);
    radar::StormSettings s;
    s.imax = 316;
    s.jmax = 316;
    s.kmax = 37;
    s.iuv = iuv;
    const radar::Header h = radar::storm_header(s);
    for (auto _ : state) radar::write_storm(dir / "generated.w", h, s);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(dir / "generated.w")));
}
BENCHMARK(BM_WriteStorm)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One whole pass: read, derived winds, composite check, volume product and
// both display products.
void BM_VolcastPass(benchmark::State& state) {
    const fs::path& dir = workdir(static_cast<int>(state.range(0)));
    NullBuffer null;
    std::ostream out(&null);
    std::ostringstream err;
    for (auto _ : state) {
        if (radar::run_volcast(dir, out, err) != 0) state.SkipWithError(err.str().c_str());
    }
}
BENCHMARK(BM_VolcastPass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
