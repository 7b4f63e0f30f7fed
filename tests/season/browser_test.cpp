// The season's page as a forecaster's browser shows it: a season made of
// real products (stormgen's analyses through volcast, pictures by quicklook)
// with odd and hostile names, a failure and a missing archive, read from the
// files a run leaves and looked at in headless Chromium from file://.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "season/page.h"
#include "season/season_files.h"
#include "support/browser_page.h"
#include "support/run_program.h"
#include "support/workdir.h"

namespace radar::season {
namespace {

namespace fs = std::filesystem;
using testing::quoted;
using testing::run_program;
using testing::TempDir;

// One flight's analysis converted by volcast and drawn by quicklook into
// pictures/ARCHIVE/ of the page's directory; the number of pictures.
int convert_and_draw(const fs::path& page_dir, const std::string& archive, const std::string& storm,
                     const std::string& flight, const std::string& analysis) {
    // Each call works in a directory of its own, so the search for .nc files below finds only this
    // flight's products.
    TempDir work;
    // Drops the last two characters, so the analysis name must end in a suffix such as ".w":
    // "050828H1_1230_xy.w" gives "050828H1_1230_xy.nc".
    const std::string product = analysis.substr(0, analysis.size() - 2) + ".nc";
    // The storm and flight go into the argument string unquoted, so callers pass plain words
    // without blanks. The checks in this function are EXPECT because googletest's ASSERT needs a
    // function that returns void; a failed step is recorded and the work goes on.
    EXPECT_EQ(run_program(STORMGEN_BIN,
                          "-o " + analysis + " --imax 72 --jmax 64 --kmax 8 --set STMNAME=" + storm +
                              " --set FLTNAME=" + flight,
                          work)
                  .status,
              0);
    // volcast is run without arguments and takes its input and output names from these two files,
    // so both must be there before it starts.
    work.write("infiles", analysis + "\n");
    work.write("outfiles", product + "\n");
    const auto converted = run_program(VOLCAST_BIN, "", work);
    EXPECT_EQ(converted.status, 0) << converted.err;
    // The archive's name becomes one directory, so it may hold quotes and angle brackets but no
    // '/', which would split it into several levels.
    const fs::path pictures = page_dir / "pictures" / archive;
    fs::create_directories(pictures);
    std::string products;
    // The products are collected from the directory and not taken from `product`, so that every
    // .nc file volcast leaves is drawn.
    for (const auto& e : fs::directory_iterator(work.path())) {
        if (e.path().extension() == ".nc") products += " " + quoted(e.path());
    }
    const auto drawn = run_program(QUICKLOOK_BIN, "-o " + quoted(fs::path(pictures.string() + "/")) + products, work);
    EXPECT_EQ(drawn.status, 0) << drawn.err;
    int n = 0;
    // The comparison adds 1 for a .png and 0 for anything else.
    for (const auto& e : fs::directory_iterator(pictures)) n += e.path().extension() == ".png";
    return n;
}

TEST(SeasonPageInBrowser, HostileNamesFailuresAndPicturesShowAsAForecasterNeeds) {
    if (!testing::browser_available(RADARCAST_PYTHON3)) {
        GTEST_SKIP() << "chromium, chromium-driver or python3-selenium is not installed (dev/install-deps installs them)";
    }
    TempDir page;
    // Each text does something visible if it reaches the page unescaped. The markup sets
    // window.__injected, which the browser check looks for. The odd name holds an entity that must
    // not be decoded, and '#', '?' and "%20", which would change the meaning of a link.
    const std::string hostile_archive = "<img src=x onerror=window.__injected=1>";
    const std::string odd_archive = "a \"q\" 'b' &amp; #?%20";
    const std::string hostile_storm = "<b>RITA</b> & \"Co\"";
    const std::string hostile_reason = "volcast failed: exit status 1\n<script>window.__injected=1</script>";

    // The total is counted from the files on disk and later given to the browser check as the
    // number of images the page must show.
    int pictures = 0;
    pictures += convert_and_draw(page.path(), "050828H1_1230", "KATRINA", "050828H1", "050828H1_1230_xy.w");
    pictures += convert_and_draw(page.path(), "050829I1_0600", "KATRINA", "050829I1", "050829I1_0600_xy.w");
    // stormgen is given plain RITA here; the hostile form of the storm's name comes only from the
    // vortex table below.
    pictures += convert_and_draw(page.path(), hostile_archive, "RITA", "050922H1", "050922H1_1800_xy.w");
    pictures += convert_and_draw(page.path(), odd_archive, "UNKNOWN", "050923H1", "050923H1_0000_xy.w");
    // Of the logs named in the summary, only this one is written. The browser check fails a link
    // that does not open, so the page must not link to the others.
    fs::create_directories(page / "batchcast-logs");
    page.write("batchcast-logs/050830H1_0000.log", "batchcast: archive 050830H1_0000.tar\nbatchcast: failed\n");

    // The summary and the vortex table as a run leaves them (the vortex
    // table hand-written in vortexcast's form, with the centre's columns
    // for some analyses: the first read from its CF copy, one analysis of
    // no archive here, one Vmax missing).
    page.write("summary.tsv",
               "050828H1_1230\tok\t3\t1.20\t" + (page / "batchcast-logs/050828H1_1230.log").string() + "\n" +
                   "050829I1_0600\tskipped\t3\t0.01\tbatchcast-logs/050829I1_0600.log\n" + hostile_archive +
                   "\tok\t3\t1.00\tx.log\n" + odd_archive + "\tok\t3\t1.00\tx.log\n" +
                   "050830H1_0000\tfailed\t0\t0.50\t" + (page / "batchcast-logs/050830H1_0000.log").string() + "\n" +
                   "050831H1_0000\tmissing\t0\t0.00\t" + (page / "batchcast-logs/050831H1_0000.log").string() + "\n");
    // The quotes within the storm's name are doubled, as CSV requires, and the reader has to turn
    // them back into the text of `hostile_storm`. The rows are not in time order.
    page.write("vortex.csv",
               "product,storm,flight,time,vmax_2km,rmw_2km,max_dbz,max_dbz_radius,centre_lat,centre_lon\n"
               "050829I1_0600_xy.nc,KATRINA,050829I1,2005-08-29T06:00:00Z,61.5,22.0,52,20,26.1,-88.7\n"
               "/data/050828H1_1230_xy_cf.nc,KATRINA,050828H1,2005-08-28T12:30:00Z,48.2,30.0,50,28,25.5,-87.9\n"
               "050829I1_1800_xy.nc,KATRINA,050829I1,2005-08-29T18:00:00Z,,20.0,55,17,,\n"
               "050830I1_0000_xy.nc,KATRINA,050830I1,2005-08-30T00:00:00Z,58.0,21.0,55,17,,\n"
               "050922H1_1800_xy.nc,\"" + std::string("<b>RITA</b> & \"\"Co\"\"") +
                   "\",050922H1,2005-09-22T18:00:00Z,70.1,18.5,55,17,,\n");
    auto outcomes = read_summary(page / "summary.tsv");
    ASSERT_TRUE(outcomes.faults.empty());
    // The summary's rows have no column for a reason, so it is put in by hand after reading. Its
    // line feed could not stand in a file of one line per archive.
    for (Outcome& o : outcomes.rows) {
        if (o.name == "050830H1_0000") o.reason = hostile_reason;
    }
    auto vortex = read_vortex_table(page / "vortex.csv");
    ASSERT_TRUE(vortex.faults.empty()) << vortex.faults.front().what();
    Season season = assemble(outcomes.rows, vortex.rows, page / "pictures", page.path());
    season.title = "Season 2005 <test>";
    write_page(page / "index.html", season);

    const fs::path screenshot = fs::path(RADARCAST_SCREENSHOT_DIR) / "season-page.png";
    // Each text must be readable on the page exactly as given. Of the hostile reason only the
    // second line is looked for, since the line feed before it is shown as \x0a.
    const auto check = testing::check_in_browser(
        RADARCAST_PYTHON3, page / "index.html", screenshot,
        {hostile_archive, odd_archive, hostile_storm, "<script>window.__injected=1</script>", "Season 2005 <test>"},
        pictures);
    std::cout << check.report;
    EXPECT_EQ(check.status, 0) << check.report;
    // Without this the check could pass on nothing: if no picture were drawn, zero images would be
    // expected and zero found. Four archives have to give at least nine between them.
    EXPECT_GT(pictures, 8);
    EXPECT_TRUE(fs::exists(screenshot)) << check.report;
}

}  // namespace
}  // namespace radar::season

namespace radar::season {
namespace {

// The check above has teeth: a page with each fault it looks for is failed
// for each of them.
TEST(SeasonPageInBrowser, TheCheckFindsWhatAPageCanGetWrong) {
    if (!testing::browser_available(RADARCAST_PYTHON3)) {
        GTEST_SKIP() << "chromium, chromium-driver or python3-selenium is not installed (dev/install-deps installs them)";
    }
    TempDir page;
    // One image accounts for three findings: missing.png fails to load, is not decoded, and makes
    // one image where none is expected. The script both sets the marker and writes to the console,
    // and the two links cover a missing file and a missing id.
    page.write("index.html",
               "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>bad</title></head><body>"
               "<p>KATRINA</p><img src=\"missing.png\" alt=\"gone\"><a href=\"nowhere.html\">x</a>"
               "<a href=\"#no-such-id\">y</a><script>window.__injected = 1; console.error('boom');</script>"
               "</body></html>\n");
    // "<b>RITA</b>" is nowhere in the page, so it must be reported as not shown, while KATRINA is
    // there and must be found.
    const auto check = testing::check_in_browser(RADARCAST_PYTHON3, page / "index.html", page / "shot.png",
                                                 {"KATRINA", "<b>RITA</b>"}, 0);
    EXPECT_EQ(check.status, 1) << check.report;
    for (const char* finding : {"FAIL: console", "FAIL: load failed: file://", "FAIL: image not decoded",
                                "FAIL: 1 images in the page, 0 expected", "FAIL: 1 script elements",
                                "FAIL: a script from the page's texts ran", "FAIL: not shown as text: '<b>RITA</b>'",
                                "FAIL: link to nothing in the page: #no-such-id", "FAIL: link does not open: file://"}) {
        EXPECT_NE(check.report.find(finding), std::string::npos) << finding << "\n" << check.report;
    }
    // A text that is present must still be reported as found, or a check that failed everything
    // would pass this test too.
    EXPECT_NE(check.report.find("ok: shown as text: 'KATRINA'"), std::string::npos) << check.report;
}

}  // namespace
}  // namespace radar::season
