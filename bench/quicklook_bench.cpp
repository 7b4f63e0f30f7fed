// Benchmarks of quicklook on the products of a generated 316 x 316 x 37
// analysis: each picture whole (reading the product, drawing, writing the
// file), in each format, and the circulation centre alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <ostream>
#include <sstream>

#include "centre/centre.h"
#include "generated_products.h"
#include "quicklook/quicklook.h"
#include "stormgen/storm.h"
#include "volume/volcast.h"

namespace {

namespace fs = std::filesystem;
namespace ql = radar::quicklook;

const fs::path& products() { return radar::bench::generated_products(); }

void draw(benchmark::State& state, const std::string& product, ql::Picture picture, const std::string& output,
          void (*more)(ql::Options&) = nullptr) {
    ql::Options o;
    o.inputs = {(products() / product).string()};
    o.picture = picture;
    o.output = (products() / output).string();
    if (more) more(o);
    for (auto _ : state) {
        std::ostringstream out, err;
        if (ql::run_quicklook(o, out, err) != 0) {
            state.SkipWithError(err.str().c_str());
            break;
        }
    }
}

void BM_VolumeMaximumReflectivityPng(benchmark::State& state) {
    draw(state, "050828xyz1230_xy.nc", ql::Picture::maxdbz, "p.png");
}
BENCHMARK(BM_VolumeMaximumReflectivityPng)->Unit(benchmark::kMillisecond);

void BM_VolumeWindPng(benchmark::State& state) { draw(state, "050828xyz1230_xy.nc", ql::Picture::wind, "p.png"); }
BENCHMARK(BM_VolumeWindPng)->Unit(benchmark::kMillisecond);

void BM_VolumeTangentialSvg(benchmark::State& state) {
    draw(state, "050828xyz1230_xy.nc", ql::Picture::tangential, "p.svg");
}
BENCHMARK(BM_VolumeTangentialSvg)->Unit(benchmark::kMillisecond);

// The display products record no centre: the picture of the maximum
// reflectivity finds it in the wind display product beside it.
void BM_DisplayMaximumReflectivityPng(benchmark::State& state) {
    draw(state, "ZEPRAMaxdb_050828xyz1230z.nc", ql::Picture::maxdbz, "p.png");
}
BENCHMARK(BM_DisplayMaximumReflectivityPng)->Unit(benchmark::kMillisecond);

void BM_DisplayWindPdf(benchmark::State& state) {
    draw(state, "ZEPRAWindComponents_050828xyz1230z.nc", ql::Picture::wind, "p.pdf");
}
BENCHMARK(BM_DisplayWindPdf)->Unit(benchmark::kMillisecond);

// Any field at a level: the vertical wind at 8 km on its diverging scale.
void BM_VolumeFieldPng(benchmark::State& state) {
    draw(state, "050828xyz1230_xy.nc", ql::Picture::field, "p.png", [](ql::Options& o) {
        o.var = "W";
        o.height_km = 8.0;
    });
}
BENCHMARK(BM_VolumeFieldPng)->Unit(benchmark::kMillisecond);

// The storm's motion taken out of the volume product's wind, shaded in knots.
void BM_VolumeStormRelativeWindPng(benchmark::State& state) {
    draw(state, "050828xyz1230_xy.nc", ql::Picture::wind, "p.png", [](ql::Options& o) {
        o.storm_relative = true;
        o.units = ql::SpeedUnit::knots;
    });
}
BENCHMARK(BM_VolumeStormRelativeWindPng)->Unit(benchmark::kMillisecond);

// The three products of the analysis as the pages of one atlas.
void BM_AtlasOfThreePdf(benchmark::State& state) {
    ql::Options o;
    for (const char* name : {"050828xyz1230_xy.nc", "ZEPRAMaxdb_050828xyz1230z.nc", "ZEPRAWindComponents_050828xyz1230z.nc"}) {
        o.inputs.push_back((products() / name).string());
    }
    o.atlas = (products() / "atlas.pdf").string();
    for (auto _ : state) {
        std::ostringstream out, err;
        if (ql::run_quicklook(o, out, err) != 0) {
            state.SkipWithError(err.str().c_str());
            break;
        }
    }
}
BENCHMARK(BM_AtlasOfThreePdf)->Unit(benchmark::kMillisecond);

void BM_CirculationCentre(benchmark::State& state) {
    const radar::NcFile nc = radar::NcFile::open_for_reading(products() / "ZEPRAWindComponents_050828xyz1230z.nc", "w");
    ql::GeoGrid grid;
    ql::Field u, v;
    ql::read_display_wind(nc, 2.0, grid, u, v);
    for (auto _ : state) benchmark::DoNotOptimize(radar::centre::circulation_centre(grid, u, v));
}
BENCHMARK(BM_CirculationCentre)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
