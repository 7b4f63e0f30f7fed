/*
 * Builds small seasons in memory, renders them and searches the resulting HTML for exact
 * fragments, so a change of markup in the page has to be matched here. Order on the page is tested
 * by comparing the positions at which fragments are first found. One test writes the page to disk
 * and compares it with the rendered string. The intensity chart is also tested on its own, by
 * reading the coordinates of its marks back out of the SVG.
 */
#include "season/page.h"

#include <gtest/gtest.h>

#include <string>

#include "season/intensity_chart.h"
#include "support/workdir.h"

namespace radar::season {
namespace {

using testing::TempDir;

constexpr std::int64_t kAug28 = 1125187200;  // 2005-08-28 00:00 UTC

// The other fields keep their defaults, so each test sets only the reason, log, pictures or values
// it is about.
Archive archive(const std::string& name, Status status, const std::string& storm, std::optional<std::int64_t> time) {
    Archive a;
    a.name = name;
    a.status = status;
    a.storm = storm;
    a.time = time;
    return a;
}

// Where `needle` first is in `page` (npos when it is not).
std::size_t at(const std::string& page, const std::string& needle) { return page.find(needle); }

TEST(SeasonPage, StormsInTimeOrderTheirArchivesByTimeAndTheUnknownLast) {
    Season s;
    // The archives are given out of order and with the storms mixed, so an order kept from the
    // input would fail.
    s.archives = {
        archive("rita-2", Status::ok, "RITA", kAug28 + 26 * 86400),
        archive("nameless", Status::ok, "", std::nullopt),
        archive("katrina-3", Status::ok, "KATRINA", kAug28 + 86400),
        archive("rita-1", Status::ok, "RITA", kAug28 + 25 * 86400),
        archive("katrina-untimed", Status::ok, "KATRINA", std::nullopt),
        archive("katrina-1", Status::ok, "KATRINA", kAug28 - 86400),
        archive("katrina-2", Status::skipped, "KATRINA", kAug28),
    };
    const std::string page = render_page(s);
    // The ids are numbered in page order, so finding KATRINA under h0 and RITA under h1 already
    // fixes their places.
    const std::size_t katrina = at(page, "<h2 id=\"h0\">KATRINA</h2>"), rita = at(page, "<h2 id=\"h1\">RITA</h2>"),
                      unknown = at(page, "Storm not known</h2>");
    // `npos` is the largest size_t, so a heading that is not there would pass as the later one in
    // the comparisons below. Presence is therefore required first.
    ASSERT_NE(katrina, std::string::npos);
    ASSERT_NE(rita, std::string::npos);
    ASSERT_NE(unknown, std::string::npos);
    EXPECT_LT(katrina, rita);
    EXPECT_LT(rita, unknown);
    const std::string order[] = {"katrina-1", "katrina-2", "katrina-3", "katrina-untimed", "rita-1", "rita-2", "nameless"};
    // The '>' and '<' around a name make it the whole text of an element. Neighbours are compared
    // in pairs, which is enough to fix the order of the full list.
    for (std::size_t i = 1; i < std::size(order); ++i) {
        EXPECT_LT(at(page, ">" + order[i - 1] + "<"), at(page, ">" + order[i] + "<")) << order[i - 1] << " " << order[i];
    }
    EXPECT_NE(at(page, "2005-08-27 00:00 UTC"), std::string::npos);
    EXPECT_NE(at(page, "<a href=\"#s1\">RITA</a>"), std::string::npos);  // the storms' index
}

TEST(SeasonPage, FailuresAreListedFirstWithTheirReasonsAndLogs) {
    Season s;
    // One archive of each kind that counts as not converted (failed, missing, interrupted) beside
    // one success gives the "3 archives" looked for below.
    s.archives = {archive("good", Status::ok, "KATRINA", kAug28), archive("broken", Status::failed, "", std::nullopt),
                  archive("lost", Status::missing, "", std::nullopt), archive("cut", Status::interrupted, "", std::nullopt)};
    s.archives[1].reason = "volcast failed: exit status 1";
    s.archives[1].log = "batchcast-logs/broken.log";
    const std::string page = render_page(s);
    const std::size_t box = at(page, "3 archives not converted");
    ASSERT_NE(box, std::string::npos);
    EXPECT_LT(box, at(page, "<h2 id=\"h0\">"));
    EXPECT_NE(at(page, "<a href=\"#a1\">broken</a>: <span class=\"reason\">volcast failed: exit status 1</span> "
                       "<a href=\"batchcast-logs/broken.log\">log</a>"),
              std::string::npos);
    // Archives without a reason of their own get a standard sentence for their status.
    EXPECT_NE(at(page, "no outcome recorded (the task never finished)"), std::string::npos);
    EXPECT_NE(at(page, "stopped before it was done"), std::string::npos);
    // The leading '>' keeps a count from matching the end of a longer number, as "4 archives"
    // would in "14 archives".
    for (const char* count : {">4 archives<", ">1 ok<", ">1 failed<", ">1 missing<", ">1 interrupted<"}) {
        EXPECT_NE(at(page, count), std::string::npos) << count;
    }
    EXPECT_EQ(at(page, ">0 skipped<"), std::string::npos);
    EXPECT_EQ(at(page, "<a href=\"#a0\">good</a>"), std::string::npos);  // a success is no problem

    // Only the success is left, and the box has to go altogether instead of showing a count of
    // zero.
    s.archives.resize(1);
    EXPECT_EQ(at(render_page(s), "not converted"), std::string::npos);
}

TEST(SeasonPage, MissingValuesShowAsDashesAndAStormWithoutValuesHasNoChart) {
    Season s;
    Archive a = archive("a", Status::ok, "KATRINA", kAug28);
    // The archive has an RMW but the season no vortex rows, so the table shows 25.0 km while the
    // chart is left out: the chart is drawn from `s.vortex`, not from the archives.
    a.rmw = 25.0;
    s.archives = {a};
    std::string page = render_page(s);
    EXPECT_NE(at(page, "<td class=\"num\"><span class=\"none\">&#8212;</span></td><td class=\"num\">25.0 km</td>"),
              std::string::npos);
    EXPECT_EQ(at(page, "<svg"), std::string::npos);
    EXPECT_NE(at(page, "No Vmax or RMW in the vortex table for this storm."), std::string::npos);
    EXPECT_EQ(at(page, ">Centre<"), std::string::npos);  // no archive has one

    // A negative latitude is shown as south. A longitude above 180 is brought back by 360: 190.25
    // - 360 = -169.75, shown as 169.75 W.
    s.archives[0].centre = Position{-25.5, 190.25};
    s.vortex = {{"a.nc", "KATRINA", "050828H1", kAug28, 50.0, 25.0, std::nullopt}};
    page = render_page(s);
    EXPECT_NE(at(page, "<svg"), std::string::npos);
    EXPECT_NE(at(page, "25.50&#176;S 169.75&#176;W"), std::string::npos);
}

TEST(SeasonPage, HostileTextsStayTextInElementsAndAttributes) {
    Season s;
    s.title = "<title>x</title>";
    // Each field carries a text made for the place it lands in: tags for element text, and a
    // closing quote for attributes such as href and alt.
    Archive a = archive("<img src=x onerror=alert(1)>", Status::failed, "<script>alert(2)</script>", kAug28);
    a.flight = "\"><b>";
    a.reason = "'><svg onload=alert(3)>\n";
    a.log = "logs/a\"b.log";
    a.pictures = {{"pictures/\" onerror=\"alert(4)/x.png", "wind \"2 km\""}};
    s.archives = {a};
    // The row has the archive's hostile storm name and a time and values, so that a chart is drawn
    // and its labels are tested as well.
    s.vortex = {{"p.nc", a.storm, a.flight, kAug28, 50.0, 20.0, std::nullopt}};
    const std::string page = render_page(s);
    for (const char* raw : {"<img src=x", "<script", "<b>", "<svg onload", "\" onerror=", "<title>x</title>"}) {
        EXPECT_EQ(at(page, raw), std::string::npos) << raw;
    }
    EXPECT_NE(at(page, "&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
    EXPECT_NE(at(page, "&#39;&gt;&lt;svg onload=alert(3)&gt;\\x0a"), std::string::npos);
    EXPECT_NE(at(page, "href=\"pictures/%22%20onerror%3D%22alert%284%29/x.png\""), std::string::npos);
    EXPECT_NE(at(page, "alt=\"wind &quot;2 km&quot; of &lt;img src=x onerror=alert(1)&gt;\""), std::string::npos);
    EXPECT_NE(at(page, "href=\"logs/a%22b.log\""), std::string::npos);
    // The chart's tooltips and labels too.
    EXPECT_NE(at(page, "aria-label=\"Intensity of &lt;script&gt;alert(2)&lt;/script&gt;"), std::string::npos);
}

TEST(SeasonPage, AnEmptySeasonSaysSoAndRefreshesWhenAsked) {
    Season s;
    s.refresh_seconds = 30;
    // 3723 seconds are 1 hour, 2 minutes and 3 seconds after midnight, the 01:02:03 expected
    // below.
    s.updated = kAug28 + 3723;
    const std::string page = render_page(s);
    EXPECT_NE(at(page, "No archives yet."), std::string::npos);
    EXPECT_NE(at(page, "<meta http-equiv=\"refresh\" content=\"30\">"), std::string::npos);
    EXPECT_NE(at(page, "Updated 2005-08-28 01:02:03 UTC"), std::string::npos);
    // By default the page holds no refresh element at all, as a finished season need not be
    // reloaded.
    EXPECT_EQ(at(render_page(Season{}), "refresh"), std::string::npos);
}

TEST(SeasonPage, IsWrittenWholeInPlaceOfTheOldOne) {
    TempDir dir;
    dir.write("index.html", "old");
    Season s;
    s.archives = {archive("a", Status::ok, "KATRINA", kAug28)};
    write_page(dir / "index.html", s);
    // The season is rendered a second time for the comparison, so `render_page` must give the same
    // bytes for the same season and may not read the clock itself.
    EXPECT_EQ(dir.read("index.html"), render_page(s));
    EXPECT_EQ(dir.listing(), testing::listing_of({"index.html"}));
}

// The points of a series in the chart: "x,y" pairs of its circles (Vmax) or squares (RMW).
std::vector<std::pair<double, double>> marks(const std::string& svg, const std::string& open) {
    // `open` is the start of the element looked for, and both attributes are searched for from
    // there on. The blank before the y attribute keeps it from matching the end of a longer
    // attribute name, and the extra 1 steps over that blank. `stod` stops by itself at the closing
    // quote.
    std::vector<std::pair<double, double>> out;
    for (std::size_t p = svg.find(open); p != std::string::npos; p = svg.find(open, p + 1)) {
        const bool circle = open == "<circle";
        const std::string xa = circle ? "cx=\"" : "x=\"", ya = circle ? "cy=\"" : "y=\"";
        const std::size_t x = svg.find(xa, p) + xa.size(), y = svg.find(" " + ya, p) + ya.size() + 1;
        out.emplace_back(std::stod(svg.substr(x)), std::stod(svg.substr(y)));
    }
    return out;
}

TEST(IntensityChart, PointsRunInTimeOrderHigherForMoreAndBreakAtAMissingValue) {
    std::vector<VortexRow> rows;
    // The -1 marks the analysis whose Vmax is left unset; it never reaches the chart.
    const double vmax[] = {40, 60, -1, 50, 55};
    for (int i = 4; i >= 0; --i) {  // given last first
        VortexRow r;
        r.product = "p" + std::to_string(i);
        r.storm = "KATRINA";
        r.time = kAug28 + i * 6 * 3600;
        if (vmax[i] > 0) r.vmax = vmax[i];
        r.rmw = 20.0 + i;
        rows.push_back(r);
    }
    // Its 99 would be the highest point of both series, but without a time it has no place on the
    // axis.
    rows.push_back({"untimed", "KATRINA", "", std::nullopt, 99.0, 99.0, std::nullopt});
    const std::string svg = intensity_chart(rows, "KATRINA");
    const auto v = marks(svg, "<circle");
    ASSERT_EQ(v.size(), 4u);  // the missing one and the untimed one left out
    for (std::size_t i = 1; i < v.size(); ++i) EXPECT_LT(v[i - 1].first, v[i].first);
    // SVG's y grows downwards, so a higher value has the smaller y. With the gap left out, `v`
    // holds 40, 60, 50 and 55, and so v[3] is the 55.
    EXPECT_LT(v[1].second, v[0].second);  // 60 above 40
    EXPECT_LT(v[3].second, v[2].second);  // 55 above 50
    EXPECT_LT(v[1].second, v[3].second);
    const auto r = marks(svg, "<rect x=\"");
    EXPECT_EQ(r.size(), 1u + 5u);  // the plot's frame and five RMW squares
    // Vmax: two runs (before and after the gap), RMW one.
    std::size_t lines = 0;
    // The runs are 40 to 60 and 50 to 55 for Vmax and one unbroken line for RMW, three in all. A
    // line drawn across the gap would give two.
    for (std::size_t p = svg.find("<polyline"); p != std::string::npos; p = svg.find("<polyline", p + 1)) ++lines;
    EXPECT_EQ(lines, 3u);
    EXPECT_NE(svg.find(">time (UTC)<"), std::string::npos);
    EXPECT_NE(svg.find(">Vmax (m/s)<"), std::string::npos);
    EXPECT_NE(svg.find(">RMW (km)<"), std::string::npos);
    EXPECT_NE(svg.find("<title>2005-08-28 06:00 UTC: Vmax 60.0 m/s</title>"), std::string::npos);

    // A row needs both a time and a value to be drawn. With none left the result is an empty
    // string, not a chart with bare axes.
    EXPECT_EQ(intensity_chart({{"u", "K", "", std::nullopt, 50.0, 20.0, std::nullopt}}, "K"), "");
    EXPECT_EQ(intensity_chart({{"n", "K", "", kAug28, std::nullopt, std::nullopt, std::nullopt}}, "K"), "");
}

}  // namespace
}  // namespace radar::season
