// Benchmarks on a generated 316 x 316 x 37 analysis: generating it, reading,
// the derived winds, and a whole volcast pass with the display products;
// and volcast's compute, each piece on 1 thread and on 8 (the argument):
// the decode of the planes (reading them from the page cache included), the
// gather of the four grids into the volume product's order, the derived
// winds made as they are gathered, and the resampling of the display
// products.  BM_Compute does all four; its 1-thread time over its 8-thread
// time is how volcast's arithmetic scales with the cores.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <streambuf>

#include "analysis/reader.h"
#include "display/display_products.h"
#include "display/remap.h"
#include "grid/coordinates.h"
#include "parallel/parallel.h"
#include "stormgen/storm.h"
#include "volume/allwind.h"
#include "volume/file_order.h"
#include "volume/volcast.h"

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

// The grids of the WIND analysis, read once.
struct ReadAnalysis {
    radar::Header header;
    radar::AnalysisGrids grids;
};
const ReadAnalysis& analysis() {
    static const std::unique_ptr<ReadAnalysis> a = [] {
        auto r = std::make_unique<ReadAnalysis>();
        NullBuffer null;
        std::ostream out(&null);
        radar::AnalysisFile file = radar::readheader("050828xyz1230_xy.w", workdir(0));
        r->header = file.header();
        const radar::Header& h = r->header;
        radar::ldpln(file, r->grids, h.imax(), h.jmax(), h.kmax(), 0, radar::kVolcastReader, out);
        return r;
    }();
    return *a;
}

void read_planes(int iuv, radar::AnalysisGrids& grids) {
    NullBuffer null;
    std::ostream out(&null);
    radar::AnalysisFile file = radar::readheader("050828xyz1230_xy.w", workdir(iuv));
    const radar::Header& h = file.header();
    radar::ldpln(file, grids, h.imax(), h.jmax(), h.kmax(), iuv, radar::kVolcastReader, out);
}

void BM_ReadAnalysis(benchmark::State& state) {
    const int iuv = static_cast<int>(state.range(0));
    radar::AnalysisGrids grids;
    for (auto _ : state) {
        read_planes(iuv, grids);
        benchmark::DoNotOptimize(grids.u.data());
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(fs::file_size(workdir(iuv) / "050828xyz1230_xy.w")));
}
BENCHMARK(BM_ReadAnalysis)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Allwind(benchmark::State& state) {
    const ReadAnalysis& a = analysis();
    const radar::Header& h = a.header;
    radar::Grid3 ws, tw, rw;
    for (auto _ : state) {
        radar::allwind(h.dx(), h.dy(), h.x0(), h.y0(), h.imax(), h.jmax(), h.kmax(), a.grids.u, a.grids.v, ws, tw, rw);
        benchmark::DoNotOptimize(tw.data());
    }
}
BENCHMARK(BM_Allwind)->Unit(benchmark::kMillisecond);

// ------------------------------------------------- the compute, by threads

// The decode: the planes read and decoded into the four grids.
void decode(radar::AnalysisGrids& grids) { read_planes(0, grids); }

// A field gathered into the file's order in slabs of 16 columns, each slab
// by rows on every core, as the volume product does while it writes.
template <typename Field>
void gather(const Field& f, std::size_t ni, std::size_t nj, std::size_t nk, std::vector<float>& slab) {
    const std::size_t columns = std::min<std::size_t>(ni, radar::kGatherTile * 2);
    slab.resize(columns * nj * nk);
    for (std::size_t i0 = 0; i0 < ni; i0 += columns) {
        const std::size_t i1 = std::min(ni, i0 + columns);
        radar::parallel_for(nj, 1, [&](std::size_t first, std::size_t last) {
            radar::gather_rows(f, ni, nj, nk, i0, i1, first, last, slab.data());
        });
    }
    benchmark::DoNotOptimize(slab.data());
}

void gather_grids(const ReadAnalysis& a, std::vector<float>& slab) {
    const auto& g = a.grids;
    const auto ni = static_cast<std::size_t>(g.u.imax), nj = static_cast<std::size_t>(g.u.jmax),
               nk = static_cast<std::size_t>(g.u.kmax);
    for (const radar::Grid3* grid : {&g.u, &g.v, &g.w, &g.dbz}) gather(radar::GridValuesOf{grid->data()}, ni, nj, nk, slab);
}

void gather_derived(const ReadAnalysis& a, std::vector<float>& slab) {
    const radar::Header& h = a.header;
    const auto& g = a.grids;
    const auto ni = static_cast<std::size_t>(g.u.imax), nj = static_cast<std::size_t>(g.u.jmax),
               nk = static_cast<std::size_t>(g.u.kmax);
    std::vector<float> xs, ys;
    radar::storm_relative_positions(h.dx(), h.dy(), h.x0(), h.y0(), h.imax(), h.jmax(), xs, ys);
    gather(radar::WindSpeedOf{g.u.data(), g.v.data()}, ni, nj, nk, slab);
    gather(radar::StormRelativeOf<true>{g.u.data(), g.v.data(), xs.data(), ys.data()}, ni, nj, nk, slab);
    gather(radar::StormRelativeOf<false>{g.u.data(), g.v.data(), xs.data(), ys.data()}, ni, nj, nk, slab);
}

// The display products' values: each row's rules, the column maxima and the
// 36 wind levels in knots.
void resample(const ReadAnalysis& a, std::vector<double>& out) {
    const radar::Header& h = a.header;
    const auto ni = static_cast<std::size_t>(h.imax()), nj = static_cast<std::size_t>(h.jmax());
    radar::GridCoordinates c;
    radar::compute_coordinates(h.geometry(), c);
    const std::vector<float> lons = radar::display_longitudes(h, c);
    std::vector<radar::RowRemap> rows(nj);
    radar::parallel_for(nj, 1, [&](std::size_t first, std::size_t last) {
        for (std::size_t j = first; j < last; ++j) rows[j].prepare(lons, c.lat[j], h.dx(), h.x0(), h.origin_longitude());
    });
    out.resize(2 * ni * nj);
    radar::parallel_for(nj, 1, [&](std::size_t first, std::size_t last) {
        radar::resampled_maxima(a.grids.dbz, rows, first, last, out.data());
    });
    for (std::size_t k = 1; k < static_cast<std::size_t>(radar::last_wind_level(h.kmax())); ++k) {
        radar::parallel_for(nj, 1, [&](std::size_t first, std::size_t last) {
            radar::resampled_knots(a.grids.u, a.grids.v, rows, k, first, last, out.data(), out.data() + ni * nj);
        });
    }
    benchmark::DoNotOptimize(out.data());
}

void BM_Decode(benchmark::State& state) {
    const radar::ThreadLimit limit(static_cast<unsigned>(state.range(0)));
    radar::AnalysisGrids grids;
    for (auto _ : state) decode(grids);
}

void BM_GatherGrids(benchmark::State& state) {
    const ReadAnalysis& a = analysis();
    const radar::ThreadLimit limit(static_cast<unsigned>(state.range(0)));
    std::vector<float> slab;
    for (auto _ : state) gather_grids(a, slab);
}

void BM_DerivedWinds(benchmark::State& state) {
    const ReadAnalysis& a = analysis();
    const radar::ThreadLimit limit(static_cast<unsigned>(state.range(0)));
    std::vector<float> slab;
    for (auto _ : state) gather_derived(a, slab);
}

void BM_Resample(benchmark::State& state) {
    const ReadAnalysis& a = analysis();
    const radar::ThreadLimit limit(static_cast<unsigned>(state.range(0)));
    std::vector<double> out;
    for (auto _ : state) resample(a, out);
}

void BM_Compute(benchmark::State& state) {
    const ReadAnalysis& a = analysis();
    const radar::ThreadLimit limit(static_cast<unsigned>(state.range(0)));
    radar::AnalysisGrids grids;
    std::vector<float> slab;
    std::vector<double> out;
    for (auto _ : state) {
        decode(grids);
        gather_grids(a, slab);
        gather_derived(a, slab);
        resample(a, out);
    }
}

// Wall time: the threads' CPU time is not what is compared.
BENCHMARK(BM_Decode)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GatherGrids)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DerivedWinds)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Resample)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Compute)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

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
BENCHMARK(BM_VolcastPass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
