// vortexcast on the volume product of a generated 316 x 316 x 37 analysis,
// against volcast converting that analysis: the two whole runs interleaved
// in one benchmark (their ratio as a counter), and vortexcast's parts alone
// (reading, the reduction about the origin, the circulation centres of the
// levels, the structure file).
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "generated_products.h"
#include "nc/nc_file.h"
#include "stormgen/storm.h"
#include "volume/volcast.h"
#include "vortex/centres.h"
#include "vortex/input.h"
#include "vortex/vortex_product.h"
#include "vortex/vortexcast.h"

namespace {

namespace fs = std::filesystem;

struct NullBuffer : std::streambuf {
    int overflow(int c) override { return c; }
};

const char* const kProduct = "050828xyz1230_xy.nc";

// The analysis and volcast's products of it, made once.
const fs::path& workdir() { return radar::bench::generated_products(); }

int vortexcast(const std::vector<std::string>& args) {
    NullBuffer null;
    std::ostream out(&null);
    std::ostringstream err;
    return radar::vortex::run_vortexcast(args, out, err);
}

double seconds_of(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// volcast's conversion and vortexcast's run on its product, in turn: the
// ratio of their times is measured under the same load.
void BM_VortexcastAgainstVolcast(benchmark::State& state) {
    const fs::path& dir = workdir();
    const std::vector<std::string> args = {(dir / kProduct).string()};
    NullBuffer null;
    std::ostream out(&null);
    std::ostringstream err;
    double volcast_s = 0.0, vortex_s = 0.0;
    for (auto _ : state) {
        volcast_s += seconds_of([&] {
            if (radar::run_volcast(dir, out, err) != 0) state.SkipWithError("volcast failed");
        });
        vortex_s += seconds_of([&] {
            if (vortexcast(args) != 0) state.SkipWithError("vortexcast failed");
        });
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["volcast_ms"] = 1e3 * volcast_s / n;
    state.counters["vortexcast_ms"] = 1e3 * vortex_s / n;
    state.counters["ratio"] = vortex_s / volcast_s;
}
BENCHMARK(BM_VortexcastAgainstVolcast)->Unit(benchmark::kMillisecond)->Iterations(8);

// The same with --find-centre (the circulation centre of every level).
void BM_VortexcastFindCentre(benchmark::State& state) {
    const std::vector<std::string> args = {"--find-centre", (workdir() / kProduct).string()};
    for (auto _ : state) {
        if (vortexcast(args) != 0) state.SkipWithError("vortexcast failed");
    }
}
BENCHMARK(BM_VortexcastFindCentre)->Unit(benchmark::kMillisecond);

void BM_ReadAnalysis(benchmark::State& state) {
    const fs::path path = workdir() / kProduct;
    for (auto _ : state) {
        const radar::NcFile nc = radar::NcFile::open_for_reading(path, path.string());
        benchmark::DoNotOptimize(radar::vortex::read_analysis(nc, path.string()));
    }
}
BENCHMARK(BM_ReadAnalysis)->Unit(benchmark::kMillisecond);

// The method alone about the origin: one table of weights, every level.
void BM_Reduce(benchmark::State& state) {
    const fs::path path = workdir() / kProduct;
    const radar::NcFile nc = radar::NcFile::open_for_reading(path, path.string());
    const radar::vortex::Analysis a = radar::vortex::read_analysis(nc, path.string());
    const std::vector<radar::vortex::Centre> centres(a.volume.nz());
    for (auto _ : state) benchmark::DoNotOptimize(radar::vortex::reduce(a.volume, centres, {}));
}
BENCHMARK(BM_Reduce)->Unit(benchmark::kMillisecond);

void BM_LevelCentres(benchmark::State& state) {
    const fs::path path = workdir() / kProduct;
    const radar::NcFile nc = radar::NcFile::open_for_reading(path, path.string());
    const radar::vortex::Analysis a = radar::vortex::read_analysis(nc, path.string());
    for (auto _ : state) {
        benchmark::DoNotOptimize(radar::vortex::level_centres(a, true, radar::vortex::kDefaultSearchKm));
    }
}
BENCHMARK(BM_LevelCentres)->Unit(benchmark::kMillisecond);

void BM_WriteStructure(benchmark::State& state) {
    const fs::path path = workdir() / kProduct;
    const radar::NcFile nc = radar::NcFile::open_for_reading(path, path.string());
    const radar::vortex::Analysis a = radar::vortex::read_analysis(nc, path.string());
    const radar::vortex::Structure s =
        radar::vortex::reduce(a.volume, std::vector<radar::vortex::Centre>(a.volume.nz()), {});
    radar::vortex::ProductNotes notes;
    notes.input = path.string();
    const fs::path out = workdir() / "bench_vortex.nc";
    for (auto _ : state) radar::vortex::write_vortex_product(s, a, notes, out, out.string());
}
BENCHMARK(BM_WriteStructure)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
