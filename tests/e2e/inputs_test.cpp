// Hostile inputs met by the built programs: products cut short or declaring
// sizes they cannot hold.  Each is refused with one line naming the file,
// exit status 1, and nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/workdir.h"

namespace radar::testing {
namespace {

namespace fs = std::filesystem;

const std::string kInput = "050828H1_xy_rel.ww";  // 18 characters: the display products are written too
const std::string kVolume = "050828xyz1230_xy.nc";
const std::string kMaxdb = "ZEPRAMaxdb_050828xyz1230z.nc";

void shell(const std::string& command) {
    int status = 0;
    const std::string out = run_command(command + " 2>&1", status);
    ASSERT_EQ(status, 0) << command << "\n" << out;
}

// The products of one small generated analysis, made once.
const TempDir& products() {
    static const TempDir* dir = [] {
        auto* d = new TempDir;
        EXPECT_EQ(run_program(STORMGEN_BIN, "-o " + kInput + " --imax 8 --jmax 6 --kmax 3", *d).status, 0);
        d->write("infiles", kInput + "\n");
        d->write("outfiles", kVolume + "\n");
        EXPECT_EQ(run_program(VOLCAST_BIN, "", *d).status, 0);
        return d;
    }();
    return *dir;
}

// `product` with the dimensions `dims` declared 46341 long, as a netCDF-4
// file of a few kilobytes (its values never written).
void declare_huge(const fs::path& product, const std::vector<std::string>& dims, const fs::path& out) {
    std::string sed;
    for (const auto& d : dims) sed += " -e 's/^\\([[:space:]]*" + d + "\\) = [0-9]* ;/\\1 = 46341 ;/'";
    shell("ncdump -h " + quoted(product) + " | sed" + sed + " | ncgen -k nc4 -o " + quoted(out));
}

struct BadInput {
    const char* label;
    std::function<void(const TempDir&)> make;  // writes bad.nc
    const char* cfcast;     // what cfcast says after "cfcast: bad.nc: "; null: not a cfcast case
    const char* quicklook;  // what quicklook says after "quicklook: bad.nc: "
};

TEST(HostileProducts, AreRefusedWithOneLineNamingTheFile) {
    const fs::path volume = products() / kVolume;
    const BadInput cases[] = {
        {"a volume product cut to 90 %",
         [&](const TempDir& d) {
             shell("head -c " + std::to_string(fs::file_size(volume) * 9 / 10) + " " + quoted(volume) + " > " +
                   quoted(d / "bad.nc"));
         },
         "file is truncated: header says", "file is truncated: header says"},
        {"a volume product declaring x = y = 46341",
         [&](const TempDir& d) { declare_huge(volume, {"x", "y"}, d / "bad.nc"); },
         "declares 46341 x 46341", "declares 46341 x 46341"},
        {"a display product declaring lats = lons = 46341",
         [&](const TempDir& d) { declare_huge(products() / kMaxdb, {"lats", "lons"}, d / "bad.nc"); }, nullptr,
         "the grid of lats and lons declares 46341 x 46341 values"},
    };
    for (const BadInput& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        c.make(dir);
        ASSERT_LT(fs::file_size(dir / "bad.nc"), 1u << 20);
        const std::string before = dir.listing();
        const struct {
            const char* prog;
            const char* bin;
            const char* message;
        } runs[] = {{"cfcast", CFCAST_BIN, c.cfcast}, {"quicklook", QUICKLOOK_BIN, c.quicklook}};
        for (const auto& r : runs) {
            if (r.message == nullptr) continue;
            SCOPED_TRACE(r.prog);
            const ProgramRun run = run_program(r.bin, "bad.nc", dir);
            EXPECT_EQ(run.status, 1);
            const auto lines = lines_of(run.err);
            ASSERT_EQ(lines.size(), 1u) << run.err;
            const std::string prefix = std::string(r.prog) + ": bad.nc: ";
            EXPECT_EQ(lines[0].rfind(prefix, 0), 0u) << lines[0];
            EXPECT_NE(lines[0].find(r.message), std::string::npos) << lines[0];
            EXPECT_EQ(dir.listing(), before);
        }
    }
}

}  // namespace
}  // namespace radar::testing
