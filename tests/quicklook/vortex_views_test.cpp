// The pictures of vortexcast's outputs: the azimuthal-mean section of a
// generated storm's structure (each field in its cells and colours, the RMW
// traced, rings without their coverage grey) and the intensity of a
// season's table (each storm's points where their times and values put
// them, in its own colour); the contour primitive they draw with; and what
// is refused.
#include <cairo.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "season/season_files.h"
#include "support/storm_fixture.h"
#include "stormgen/storm.h"
#include "support/analysis_fixture.h"
#include "vortex/vortexcast.h"

namespace radar::testing {
namespace {

using quicklook::Rgb;

struct Outcome {
    int status;
    std::string out, err;
};

Outcome quicklook_run(const std::vector<std::string>& args) {
    quicklook::Options o;
    std::string error;
    if (quicklook::parse_arguments(args, o, error) != quicklook::Parsed::run) return {2, "", error};
    std::ostringstream out, err;
    const int status = quicklook::run_quicklook(o, out, err);
    return {status, out.str(), err.str()};
}

// A generated storm with nothing missing within 60 km (nothing beyond),
// converted and reduced: dir/storm.nc and dir/storm_vortex.nc.
void storm_structure(const TempDir& dir) {
    StormSettings s;
    s.imax = s.jmax = 80;
    s.kmax = 9;
    s.iuv = 1;
    s.legs = 0;
    s.holes = 0;
    s.shadow_km = 0.0f;
    s.gap_fraction = 0.0f;
    s.coverage_km = 60.0f;
    write_storm(dir / "storm.w", storm_header(s), s);
    ASSERT_EQ(run_volcast_in(dir, {"storm.w"}, {"storm.nc"}).status, 0);
    std::ostringstream out, err;
    ASSERT_EQ(vortex::run_vortexcast(std::vector<std::string>{(dir / "storm.nc").string()}, out, err), 0) << err.str();
}

TEST(AzimeanPicture, EachMeanInItsCellsTheRmwTracedAndThinRingsGrey) {
    TempDir dir;
    storm_structure(dir);
    if (HasFatalFailure()) return;
    const std::string file = (dir / "storm_vortex.nc").string();
    const Outcome r = quicklook_run({file});  // a vortex structure draws its azimean picture by default
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, (dir / "storm_vortex_azimean.png").string() + "\n");

    const NcFile nc = NcFile::open_for_reading(file, file);
    const quicklook::ProductInfo info = readback::vortex_info(nc, file);
    EXPECT_EQ(info.storm, "KATRINA");
    ASSERT_TRUE(info.valid_time);
    const readback::VortexStructure d = readback::read_vortex_structure(nc, file);
    const quicklook::AzimeanLayout l = quicklook::azimean_layout(d, info);
    const Png png(dir / "storm_vortex_azimean.png");
    EXPECT_EQ(png.width(), l.width);
    const std::size_t nr = d.rings();
    auto at = [&](const readback::Field& f, std::size_t n, std::size_t k) { return static_cast<double>(f[k * nr + n]); };
    auto cell = [&](int panel, std::size_t n, std::size_t k) {
        return png.around(l.x_of(d.radius[n]), l.y_of(panel, d.height[k]), 3);
    };
    const auto tangential = quicklook::tangential_wind_scale();
    const auto vertical = quicklook::vertical_wind_scale();
    const auto dbz = quicklook::reflectivity_scale();
    const std::size_t k2 = 3;  // 2 km
    ASSERT_EQ(d.height[k2], 2.0);
    EXPECT_EQ(cell(0, 10, k2), tangential.colour(at(d.tangential, 10, k2)));
    EXPECT_EQ(cell(0, 22, k2), tangential.colour(at(d.tangential, 22, k2)));
    EXPECT_EQ(cell(1, 0, k2), vertical.colour(at(d.vertical, 0, k2)));  // sinking in the eye
    EXPECT_EQ(vertical.colour(at(d.vertical, 0, k2)), vertical.colour(-0.5));
    EXPECT_EQ(cell(2, 15, 1), dbz.colour(at(d.reflectivity, 15, 1)));
    // Beyond 60 km no ring has its coverage.
    for (int panel = 0; panel < 3; ++panel) {
        EXPECT_EQ(cell(panel, 35, k2), quicklook::kMissingColour) << panel;
    }
    // The RMW of each height, white across the shading.
    const Rgb white{255, 255, 255};
    for (std::size_t k = 0; k < d.levels(); ++k) {
        ASSERT_FALSE(std::isnan(d.rmw[k]));
        EXPECT_EQ(png.at(l.x_of(static_cast<double>(d.rmw[k])), l.y_of(0, d.height[k])), white) << k;
        EXPECT_NE(png.at(l.x_of(static_cast<double>(d.rmw[k]) + 6.0), l.y_of(0, d.height[k])), white) << k;
    }
    // The inflow near the surface is drawn in contours.
    EXPECT_FALSE(quicklook::radial_contour_levels(d).empty());
    EXPECT_LT(quicklook::radial_contour_levels(d).front(), 0.0);
}

TEST(AzimeanPicture, ContoursFollowTheLevelThroughEachCell) {
    // 4 x 3 nodes 40 px apart; the values rise along i: the contour at 1.5
    // is the vertical line half way between nodes 1 and 2 (x = 80), and no
    // line crosses the cells with a missing corner.
    std::unique_ptr<cairo_surface_t, quicklook::SurfaceCloser> s(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 160, 120));
    std::unique_ptr<cairo_t, quicklook::ContextCloser> cr(cairo_create(s.get()));
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    cairo_set_source_rgb(cr.get(), 0, 0, 0);
    cairo_set_line_width(cr.get(), 2.0);
    const auto value = [](int i, int j) { return j == 2 && i == 3 ? std::nan("") : static_cast<double>(i); };
    quicklook::contour(cr.get(), 4, 3, value, [](int i) { return 20.0 + 40.0 * i; },
                       [](int j) { return 20.0 + 40.0 * j; }, 1.5);
    quicklook::contour(cr.get(), 4, 3, value, [](int i) { return 20.0 + 40.0 * i; },
                       [](int j) { return 20.0 + 40.0 * j; }, 2.5);
    cairo_surface_flush(s.get());
    const auto dark = [&](int x, int y) {
        const unsigned char* row = cairo_image_surface_get_data(s.get()) + y * cairo_image_surface_get_stride(s.get());
        return (reinterpret_cast<const std::uint32_t*>(row)[x] & 0xffffff) != 0xffffff;
    };
    for (int y = 25; y <= 95; y += 10) {
        EXPECT_TRUE(dark(80, y)) << y;   // 1.5: x = 20 + 40 * 1.5
        EXPECT_FALSE(dark(40, y)) << y;  // nothing between nodes 0 and 1
    }
    EXPECT_TRUE(dark(120, 40));   // 2.5 in the lower row of cells
    EXPECT_FALSE(dark(120, 80));  // the upper right cell has a missing corner
}

TEST(AzimeanPicture, SaddleSplitByTheCellsMean) {
    // Corners 0 and 2 (diagonal) at 1, 1 and 3 at 0, level 0.5: the mean is
    // 0.5, on the high side, so the high corners join and the low ones are
    // cut off: no line crosses the diagonal from corner 0 to corner 2.
    std::unique_ptr<cairo_surface_t, quicklook::SurfaceCloser> s(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 100, 100));
    std::unique_ptr<cairo_t, quicklook::ContextCloser> cr(cairo_create(s.get()));
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    cairo_set_source_rgb(cr.get(), 0, 0, 0);
    // Nodes (0,0) at (10, 90), (1,0) at (90, 90), (1,1) at (90, 10), (0,1) at (10, 10).
    const auto value = [](int i, int j) { return (i + j) % 2 == 0 ? 1.0 : 0.0; };
    quicklook::contour(cr.get(), 2, 2, value, [](int i) { return 10.0 + 80.0 * i; },
                       [](int j) { return 90.0 - 80.0 * j; }, 0.5);
    cairo_surface_flush(s.get());
    const auto dark = [&](int x, int y) {
        const unsigned char* row = cairo_image_surface_get_data(s.get()) + y * cairo_image_surface_get_stride(s.get());
        return (reinterpret_cast<const std::uint32_t*>(row)[x] & 0xffffff) != 0xffffff;
    };
    EXPECT_FALSE(dark(50, 50));  // the middle lies on the high diagonal
    EXPECT_TRUE(dark(70, 70));   // the segment about corner (1, 0), from (50, 90) to (90, 50)
    EXPECT_TRUE(dark(30, 30));   // and about corner (0, 1)
}

const char* const kSeason =
    "product,storm,flight,time,vmax_m_s,rmw_km\n"
    "a1.nc,KATRINA,050827I1,2005-08-27T18:30:00Z,38.2,40.0\n"
    "a2.nc,KATRINA,050828I1,2005-08-28T00:30:00Z,45.0,36.0\n"
    "r1.nc,RITA,050828H1,2005-08-28T03:00:00Z,30.1,52.0\n"
    "a3.nc,KATRINA,050828I1,2005-08-28T12:45:00Z,62.5,30.0\n"
    "r2.nc,RITA,050828H1,2005-08-28T15:00:00Z,,47.5\n"
    "x.nc,KATRINA,050828I1,yesterday,50,30\n";

TEST(IntensityPicture, EachStormsPointsWhereItsTimesAndValuesPutThem) {
    TempDir dir;
    dir.write("season.csv", kSeason);
    const Outcome r = quicklook_run({(dir / "season.csv").string()});
    // The line without a time is said and left out; the others are drawn.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, (dir / "season_intensity.png").string() + "\n");
    ASSERT_EQ(lines_of(r.err).size(), 1u) << r.err;
    EXPECT_EQ(r.err.rfind("quicklook: " + (dir / "season.csv").string() + ": line 7", 0), 0u) << r.err;

    const auto table = season::parse_vortex_table(kSeason, "season.csv");
    const quicklook::IntensityData d = quicklook::intensity_data(table.rows, "season.csv");
    ASSERT_EQ(d.storms.size(), 2u);
    EXPECT_EQ(d.storms[0].storm, "KATRINA");
    EXPECT_EQ(d.analyses, 5u);
    EXPECT_NE(d.storms[0].colour, d.storms[1].colour);
    const quicklook::IntensityLayout l = quicklook::intensity_layout(d);
    const Png png(dir / "season_intensity.png");
    EXPECT_EQ(png.width(), l.width);
    for (const auto& s : d.storms) {
        for (const auto& row : s.rows) {
            if (row.vmax) {
                EXPECT_EQ(png.at(l.x_of(*row.time), l.y_of(0, *row.vmax)), s.colour) << row.product;
            }
            if (row.rmw) {
                EXPECT_EQ(png.at(l.x_of(*row.time), l.y_of(1, *row.rmw)), s.colour) << row.product;
            }
        }
    }
    // RITA's second Vmax is missing: no point there.
    const auto& r2 = d.storms[1].rows[1];
    EXPECT_NE(png.at(l.x_of(*r2.time), l.y_of(0, 33.0)), d.storms[1].colour);
}

TEST(VortexPictures, WhatCannotBeDrawnIsRefused) {
    TempDir dir;
    storm_structure(dir);
    if (HasFatalFailure()) return;
    dir.write("empty.csv", "product,storm,flight,time,vmax,rmw\n");
    const std::string volume = (dir / "storm.nc").string(), empty = (dir / "empty.csv").string();
    const Outcome a = quicklook_run({"-p", "azimean", volume});
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(a.err, "quicklook: " + volume + ": not a vortex structure (the azimean picture needs vortexcast's "
                                               "NAME_vortex.nc)\n");
    const Outcome e = quicklook_run({empty});
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.err, "quicklook: " + empty + ": no analysis with a time and a Vmax or RMW to draw\n");
    EXPECT_FALSE(dir.exists("empty_intensity.png"));
    for (const char* option : {"--height", "--units"}) {
        const Outcome u = quicklook_run({"-p", "azimean", option, option[2] == 'h' ? "2" : "kt",
                                         (dir / "storm_vortex.nc").string()});
        EXPECT_EQ(u.status, 2) << option;
    }
    EXPECT_FALSE(dir.exists("storm_vortex_azimean.png"));
}

}  // namespace
}  // namespace radar::testing
