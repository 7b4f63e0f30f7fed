// A disk that fails at the moment an output is flushed or named, met by the
// built programs through the fault-injection library (support/fault_shim.c,
// preloaded).  A clean run, logged by the library, shows every fsync, rename
// and link the program makes; then each of them in turn is made to fail.
// Each time exactly one output is abandoned: nothing under its name (or the
// older file there, as it was), no temporary left, one line on standard
// error naming it, exit status 1, and every other output written as in the
// clean run (an output the run cannot go on without, the header echo file,
// stops it instead: the outputs not yet made are not made).  Every output
// must be abandoned by a failing flush and by a failing name: an output
// named before it is flushed, or never flushed, fails this test.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/workdir.h"

namespace radar::testing {
namespace {

namespace fs = std::filesystem;

// The flushes a program waits for and the namings, made on its main thread
// in the same order on every run.  The early flushes made on a thread of
// their own while products are written (fdatasync) come in a number that
// depends on the timing, so they are failed apart (below).
const std::string kCalls = "fsync,rename,renameat,renameat2,linkat";

// One call the library saw: its kind, its path, its number among kCalls.
struct Call {
    std::string kind;
    std::string path;
    long number = 0;
};

std::vector<Call> read_log(const fs::path& log) {
    std::vector<Call> calls;
    for (const std::string& line : lines_of(read_file(log))) {
        std::istringstream in(line);
        Call c;
        in >> c.kind >> c.path;
        std::string word;
        std::vector<std::string> rest;
        while (in >> word) rest.push_back(word);
        if (rest.size() >= 2) c.number = std::stol(rest[rest.size() - 2]);
        calls.push_back(c);
    }
    return calls;
}

// `bin args` in `dir` with the library preloaded: call number `nth` among
// kCalls fails with EIO (none for 0), every call logged into `log`.
ProgramRun run_with_fault(const std::string& bin, const std::string& args, const TempDir& dir, long nth,
                          const fs::path& log) {
    std::string env = "LD_PRELOAD=" + quoted(fs::path(FAULT_SHIM_LIB)) + " RADARCAST_FAULT_CALLS=" + kCalls +
                      " RADARCAST_FAULT_NTH=" + std::to_string(nth) + " RADARCAST_FAULT_ERRNO=EIO" +
                      " RADARCAST_FAULT_LOG=" + quoted(log);
    // A sanitizer build wants its runtime first; the library comes before it.
    // Nor may it add lines to standard error (the leaks it was told to pass over).
    env += " ASAN_OPTIONS=verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}";
    env += " LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0";
    return run_program("env", env + " " + quoted(fs::path(bin)) + " " + args, dir);
}

std::set<std::string> entries(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

struct Outputs {
    const char* prog;
    std::string bin, args;
    std::function<void(const TempDir&)> prepare;  // the inputs, in a fresh directory
    std::vector<std::string> names;               // what a clean run writes, as messages name them
    std::set<std::string> stops = {};             // those whose failure stops the run
    // What a file holds, for comparing runs (its bytes unless a run stamps it).
    std::function<std::string(const fs::path&)> contents = read_file;
};

// A CF copy's contents as ncdump shows them, without the history stamped
// with the time of the run.
std::string cf_contents(const fs::path& file) {
    int status = 0;
    return run_command("ncdump " + quoted(file) + " | grep -v ':history = '", status);
}

const std::string kOld = "an older file of this name\n";

void expect_each_fault_abandons_one_output(const Outputs& o, bool over_old) {
    SCOPED_TRACE(std::string(o.prog) + (over_old ? ", over older files" : ", in a fresh directory"));
    const auto prepare = [&](const TempDir& dir) {
        o.prepare(dir);
        if (over_old) {
            for (const auto& n : o.names) dir.write(n, kOld);
        }
    };
    TempDir clean, logs;
    prepare(clean);
    const ProgramRun c = run_with_fault(o.bin, o.args, clean, 0, logs / "clean");
    ASSERT_EQ(c.status, 0) << c.err;
    const std::set<std::string> listing = entries(clean.path());
    std::map<std::string, std::string> written;
    for (const auto& n : o.names) {
        ASSERT_NE(clean.read(n), kOld) << n;
        written[n] = o.contents(clean / n);
    }

    std::map<std::string, std::set<std::string>> abandoned;  // by "flush" and "name"
    for (const Call& call : read_log(logs / "clean")) {
        // A directory's flush is not checked (some filesystems cannot).
        if (call.number == 0 || fs::is_directory(call.path)) continue;
        const bool flush = call.kind == "fsync" || call.kind == "fdatasync";
        SCOPED_TRACE(call.kind + " #" + std::to_string(call.number) + " " + call.path);
        TempDir dir;
        prepare(dir);
        const ProgramRun r = run_with_fault(o.bin, o.args, dir, call.number, logs / "fault");
        EXPECT_EQ(r.status, 1) << r.err;
        const auto lines = lines_of(r.err);
        ASSERT_EQ(lines.size(), 1u) << r.err;
        std::string failed;
        for (const auto& n : o.names) {
            if (lines[0].rfind(std::string(o.prog) + ": " + n + ": ", 0) == 0) failed = n;
        }
        ASSERT_FALSE(failed.empty()) << "names no output: " << lines[0];
        EXPECT_NE(lines[0].find(flush ? "cannot flush to disk: Input/output error" : ": Input/output error"),
                  std::string::npos)
            << lines[0];
        abandoned[flush ? "flush" : "name"].insert(failed);
        const bool stopped = o.stops.count(failed) > 0;
        std::set<std::string> expected = listing;
        for (const auto& n : o.names) {
            const bool made = n != failed && (!stopped || (dir.exists(n) && dir.read(n) != kOld));
            if (made) {
                EXPECT_TRUE(o.contents(dir / n) == written[n]) << n << " is not the clean run's";
            } else if (over_old) {
                EXPECT_EQ(dir.read(n), kOld) << n << " is not the older file";
            } else {
                EXPECT_FALSE(dir.exists(n)) << n << " is there";
                expected.erase(n);
            }
        }
        EXPECT_EQ(entries(dir.path()), expected) << "a temporary is left, or an output is missing";
    }
    const std::set<std::string> all(o.names.begin(), o.names.end());
    EXPECT_EQ(abandoned["flush"], all) << "an output is named without a flush before";
    EXPECT_EQ(abandoned["name"], all);
}

const std::string kInput = "050828H1_xy_rel.ww";  // 18 characters: the display products are written too
const std::string kVolume = "050828xyz1230_xy.nc";

void analysis(const TempDir& dir) {
    ASSERT_EQ(run_program(STORMGEN_BIN, "-o " + kInput + " --imax 8 --jmax 6 --kmax 3", dir).status, 0);
}

void track(const TempDir& dir) {
    std::string t;
    for (int g = 0; g < 9; ++g) {
        for (int n = 0; n < 400; ++n) t += " 1.0";
        t += "\n";
    }
    dir.write("aziradout", t);
}

// Products of a clean volcast and legcast run, for the programs that read them.
const TempDir& products() {
    // Held until the test program ends, and removed then.
    static const std::unique_ptr<const TempDir> dir = [] {
        auto d = std::make_unique<TempDir>();
        analysis(*d);
        track(*d);
        d->write("infiles", kInput + "\n");
        d->write("outfiles", kVolume + "\n");
        d->write("infiles_profile", kInput + "\n");
        d->write("outfiles_profile", "leg.nc\n");
        EXPECT_EQ(run_program(VOLCAST_BIN, "", *d).status, 0);
        EXPECT_EQ(run_program(LEGCAST_BIN, "", *d).status, 0);
        return d;
    }();
    return *dir;
}

void copy_products(const TempDir& dir) {
    for (const char* name : {"050828xyz1230_xy.nc", "leg.nc", "ZEPRAMaxdb_050828xyz1230z.nc"}) {
        fs::copy_file(products() / name, dir / name);
    }
}

TEST(InjectedFaults, VolcastAbandonsTheOneProduct) {
    const Outputs o{"volcast", VOLCAST_BIN, "",
                    [](const TempDir& dir) {
                        analysis(dir);
                        dir.write("infiles", kInput + "\n");
                        dir.write("outfiles", kVolume + "\n");
                    },
                    {kVolume, "ZEPRAMaxdb_050828xyz1230z.nc", "ZEPRAWindComponents_050828xyz1230z.nc", "fort.81"},
                    {"fort.81"}};
    expect_each_fault_abandons_one_output(o, false);
    expect_each_fault_abandons_one_output(o, true);
}

TEST(InjectedFaults, LegcastAbandonsTheProduct) {
    const Outputs o{"legcast", LEGCAST_BIN, "",
                    [](const TempDir& dir) {
                        analysis(dir);
                        track(dir);
                        dir.write("infiles_profile", kInput + "\n");
                        dir.write("outfiles_profile", "leg.nc\n");
                    },
                    {"leg.nc", "fort.81"},
                    {"fort.81"}};
    expect_each_fault_abandons_one_output(o, false);
    expect_each_fault_abandons_one_output(o, true);
}

TEST(InjectedFaults, CfcastAbandonsTheOneCopy) {
    const Outputs o{"cfcast", CFCAST_BIN, "050828xyz1230_xy.nc leg.nc", copy_products,
                    {"050828xyz1230_xy_cf.nc", "leg_cf.nc"}, {}, cf_contents};
    expect_each_fault_abandons_one_output(o, false);
    expect_each_fault_abandons_one_output(o, true);
}

TEST(InjectedFaults, QuicklookAbandonsTheOnePicture) {
    const Outputs o{"quicklook", QUICKLOOK_BIN, "050828xyz1230_xy.nc leg.nc ZEPRAMaxdb_050828xyz1230z.nc",
                    copy_products,
                    {"050828xyz1230_xy_maxdbz.png", "leg_section.png", "ZEPRAMaxdb_050828xyz1230z_maxdbz.png"}};
    expect_each_fault_abandons_one_output(o, false);
    expect_each_fault_abandons_one_output(o, true);
}

// A disk whose write-back fails while the products are still being written:
// the early flushes made meanwhile see it, and the kernel tells each failure
// once, to them alone.  Each product whose early flush failed must be
// abandoned as if its own flush had failed, never named.
TEST(InjectedFaults, AFailedEarlyFlushAbandonsItsProduct) {
    TempDir dir;
    analysis(dir);
    dir.write("infiles", kInput + "\n");
    dir.write("outfiles", kVolume + "\n");
    const std::string env = "LD_PRELOAD=" + quoted(fs::path(FAULT_SHIM_LIB)) +
                            " RADARCAST_FAULT_CALLS=fdatasync RADARCAST_FAULT_ERRNO=EIO" +
                            " ASAN_OPTIONS=verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" +
                            " LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0";
    const ProgramRun r = run_program("env", env + " " + quoted(fs::path(VOLCAST_BIN)), dir);
    EXPECT_EQ(r.status, 1) << r.err;
    const std::vector<std::string> products{kVolume, "ZEPRAMaxdb_050828xyz1230z.nc",
                                            "ZEPRAWindComponents_050828xyz1230z.nc"};
    const auto lines = lines_of(r.err);
    ASSERT_EQ(lines.size(), products.size()) << r.err;
    for (std::size_t n = 0; n < products.size(); ++n) {
        EXPECT_EQ(lines[n], "volcast: " + products[n] + ": cannot flush to disk: Input/output error");
        EXPECT_FALSE(dir.exists(products[n])) << products[n];
    }
    // fort.81 is written whole and flushed at once: no early flush.
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{kInput, "infiles", "outfiles", "fort.81"}));
}

}  // namespace
}  // namespace radar::testing
