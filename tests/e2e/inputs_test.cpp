// Hostile inputs met by the built programs: text inputs that are FIFOs or
// devices, products cut short or declaring sizes they cannot hold.  Each is
// refused at once with one line naming the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/small_run.h"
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
    // Held until the test program ends, and removed then.
    static const std::unique_ptr<const TempDir> dir = [] {
        auto d = std::make_unique<TempDir>();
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
    const char* vortexcast = nullptr;  // what vortexcast says after "vortexcast: bad.nc: "; null: not its case
};

TEST(HostileProducts, AreRefusedWithOneLineNamingTheFile) {
    const fs::path volume = products() / kVolume;
    const BadInput cases[] = {
        {"a volume product cut to 90 %",
         [&](const TempDir& d) {
             shell("head -c " + std::to_string(fs::file_size(volume) * 9 / 10) + " " + quoted(volume) + " > " +
                   quoted(d / "bad.nc"));
         },
         "file is truncated: header says", "file is truncated: header says", "file is truncated: header says"},
        {"a volume product declaring x = y = 46341",
         [&](const TempDir& d) { declare_huge(volume, {"x", "y"}, d / "bad.nc"); },
         "declares 46341 x 46341", "declares 46341 x 46341", "a grid of 46341 x 46341 x"},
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
        } runs[] = {{"cfcast", CFCAST_BIN, c.cfcast},
                    {"quicklook", QUICKLOOK_BIN, c.quicklook},
                    {"vortexcast", VORTEXCAST_BIN, c.vortexcast}};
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

// --- Text inputs that are not regular files -------------------------------

// Every input the converters and script writers read by a fixed name, with
// what each says when it is not a regular file.
struct TextInput {
    const char* prog;
    const char* bin;
    const char* args;
    const char* name;
    int status;
    const char* message;  // after "prog: name: "
};

const TextInput kTextInputs[] = {
    {"volcast", VOLCAST_BIN, "", "infiles", 1, "cannot open the list: %s, not a regular file"},
    {"volcast", VOLCAST_BIN, "", "outfiles", 1, "cannot open the list: %s, not a regular file"},
    {"volcast", VOLCAST_BIN, "", "summary", 1, "cannot open the summary file: %s, not a regular file"},
    // An unreadable settings file is told and the product written without
    // its settings, as ever.
    {"volcast", VOLCAST_BIN, "", "parameters.txt", 0,
     "cannot read the settings file: %s, not a regular file; the product has no settings attributes"},
    {"legcast", LEGCAST_BIN, "", "infiles_profile", 1, "cannot open the list: %s, not a regular file"},
    {"legcast", LEGCAST_BIN, "", "outfiles_profile", 1, "cannot open the list: %s, not a regular file"},
    {"legcast", LEGCAST_BIN, "", "aziradout", 1, "cannot read the flight-track file: %s, not a regular file"},
    {"legcast", LEGCAST_BIN, "", "aziradin", 1, "cannot read the flight-track file: %s, not a regular file"},
    {"jobwright", JOBWRIGHT_BIN, "/opt/radar/", "listanalysis.tars", 1, "cannot open the list: %s, not a regular file"},
    {"jobwright", JOBWRIGHT_BIN, "/opt/radar/", "infilelist", 1, "cannot open the list: %s, not a regular file"},
    {"tallywright", TALLYWRIGHT_BIN, "", "listanalysis.tars", 1, "cannot open the list: %s, not a regular file"},
};

// A directory where every program of kTextInputs runs cleanly: one
// analysis in both converters' lists, the inbound leg's analysis named so
// (columns 20-26), both flight tracks, a summary and the settings file.
void prepare_inputs(const TempDir& dir, const std::string& name) {
    prepare_small_run(dir);
    const std::string inbound = "0123456789abcdefghiinbound";
    fs::create_symlink("a.w", dir / inbound);
    if (name == "aziradin") dir.write("infiles_profile", inbound + "\n");
    fs::copy_file(dir / "aziradout", dir / "aziradin");
    std::string summary;
    for (int n = 0; n < 16; ++n) summary += "\n";
    dir.write("summary", summary);
    write_file(dir / "parameters.txt", read_file(fs::path(RADARCAST_SOURCE_DIR) / "examples/parameters.txt"));
    dir.write("listanalysis.tars", "a.tar\n");
    dir.write("infilelist", "a.w\n");
}

std::string with_kind(const char* message, const std::string& kind) {
    std::string s = message;
    return s.replace(s.find("%s"), 2, kind);
}

TEST(TextInputs, AFifoOrADeviceIsRefusedAtOnce) {
    // The clean run first: each input is read and the program succeeds.
    for (const TextInput& c : kTextInputs) {
        SCOPED_TRACE(std::string(c.prog) + " " + c.name);
        TempDir dir;
        prepare_inputs(dir, c.name);
        const ProgramRun clean = run_program(c.bin, c.args, dir);
        ASSERT_EQ(clean.status, 0) << clean.err;
    }
    const struct {
        const char* kind;
        std::function<void(const fs::path&)> make;
    } kinds[] = {
        // No writer ever opens it: an open that waits for one never returns.
        {"a FIFO or pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
    };
    for (const TextInput& c : kTextInputs) {
        for (const auto& k : kinds) {
            SCOPED_TRACE(std::string(c.prog) + " " + c.name + " as " + k.kind);
            TempDir dir;
            prepare_inputs(dir, c.name);
            fs::remove(dir / c.name);
            k.make(dir / c.name);
            // Bounded here, not by the program: a blocked open ends with 124.
            const ProgramRun run =
                run_program("timeout", "-k 5 60 " + quoted(fs::path(c.bin)) + " " + c.args, dir);
            EXPECT_EQ(run.status, c.status) << run.err;
            EXPECT_EQ(run.err, std::string(c.prog) + ": " + c.name + ": " + with_kind(c.message, k.kind) + "\n");
        }
    }
}

}  // namespace
}  // namespace radar::testing
