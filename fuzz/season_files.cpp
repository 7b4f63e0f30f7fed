// The season page's readers (the summary lines, the vortex table's CSV, the
// times in it) on any text, and the page rendered from what they read.
// Nothing may escape but the readers' own faults, and nothing read may
// become markup: escaped text holds no byte that opens a tag, an attribute
// or an entity of its own, and a URL path only bytes that are literal there.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "season/html.h"
#include "season/page.h"
#include "season/season_files.h"

namespace {

using namespace radar::season;

void check_escaped(const std::string& in) {
    const std::string out = html_text(in);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        FUZZ_CHECK(c != '<' && c != '>' && c != '"' && c != '\'');
        FUZZ_CHECK(c >= 0x20 && c != 0x7f);
        if (c == '&') FUZZ_CHECK(out.compare(i, 4, "&lt;") == 0 || out.compare(i, 4, "&gt;") == 0 ||
                                 out.compare(i, 5, "&amp;") == 0 || out.compare(i, 6, "&quot;") == 0 ||
                                 out.compare(i, 5, "&#39;") == 0);
    }
    const std::string url = url_path(in);
    FUZZ_CHECK(url.empty() || url.front() != '/');
    for (const char c : url) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/' || c == '%';
        FUZZ_CHECK(plain);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = radar::fuzzing::as_text(data, size);
    check_escaped(std::string(text.substr(0, 4096)));
    parse_utc(text.substr(0, 64));

    const auto outcomes = parse_summary(text, "summary.tsv");
    for (const Outcome& o : outcomes.rows) FUZZ_CHECK(!o.name.empty());
    const auto csv = parse_csv(text, "vortex.csv");
    for (const auto& r : csv.rows) FUZZ_CHECK(!r.fields.empty() && r.fields.size() <= kMaxCsvFields);
    const auto vortex = parse_vortex_table(text, "vortex.csv");
    // Every archive of the summary made of every product of the table, its
    // pictures and log named after it.
    std::vector<Outcome> archives = outcomes.rows;
    for (Outcome& o : archives) {
        for (const VortexRow& r : vortex.rows) o.products.push_back(r.product);
    }
    const std::filesystem::path scratch = radar::fuzzing::scratch_dir();
    Season season = assemble(archives, vortex.rows, scratch / "no-pictures", scratch);
    season.title = std::string(text.substr(0, 200));
    for (Archive& a : season.archives) {
        a.reason = a.name;
        a.log = a.name + ".log";
        a.pictures.push_back({a.name + "/" + a.name + "_maxdbz.png", a.name});
    }
    for (const VortexRow& r : vortex.rows) {
        FUZZ_CHECK(!r.product.empty());
        check_escaped(r.storm);
    }
    const std::string page = render_page(season);
    // The page has no script and no element of the input's making.
    FUZZ_CHECK(page.find("<script") == std::string::npos);
    FUZZ_CHECK(page.find("<SCRIPT") == std::string::npos);
    return 0;
}
