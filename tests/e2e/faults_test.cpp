// Faults the converters meet while they run, met for real by the built
// programs in child processes: a full filesystem during each product, an
// output directory that cannot be written, a FIFO as the analysis, and a
// kill in the middle of a run.  After each, every product under its final
// name is complete (equal, byte for byte, to the product of a clean run) or
// absent, and the failure is told in one line per product.
//
// A full filesystem is a file size limit (RLIMIT_FSIZE) set in the child,
// with SIGXFSZ ignored: every write beyond the limit then fails with EFBIG,
// as one on a full disk fails with ENOSPC, and the limit holds for root too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"
#include "support/workdir.h"

namespace radar::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// An input name of 18 characters, so that volcast also writes the two
// display products, named from the first 13 characters of the output name.
const std::string kInput = "050828H1_xy_rel.ww";
const std::string kVolume = "050828xyz1230_xy.nc";
const std::string kMaxdb = "ZEPRAMaxdb_050828xyz1230z.nc";
const std::string kWind = "ZEPRAWindComponents_050828xyz1230z.nc";
const std::string kEcho = "fort.81";
const std::string kProfile = "050828xyz1230_out.nc";

// How a child process ended.
struct Ended {
    bool exited = false;
    int status = -1;  // the exit status, when it exited
    int signal = 0;   // the signal that ended it, otherwise
    std::string err;  // its standard error
};

std::string describe(const Ended& e) {
    return e.exited ? "exit status " + std::to_string(e.status) : std::string("signal ") + strsignal(e.signal);
}

// Starts `program` with `dir` as its working directory, standard input and
// output on /dev/null and standard error into `err`, with `args` and the
// test's environment plus `environment` ("NAME=VALUE" each).  Signals the
// test process may ignore or block are given back their default action (an
// ignored signal stays ignored across exec).  With a `file_size_limit`, no
// file can grow beyond it and SIGXFSZ is ignored, so that the write fails.
pid_t start(const std::string& program, const fs::path& dir, const fs::path& err,
            rlim_t file_size_limit = RLIM_INFINITY, const std::vector<std::string>& args = {},
            const std::vector<std::string>& environment = {}) {
    // Made before the fork: the child only calls what is safe there.
    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; ++e) env_text.emplace_back(*e);
    env_text.insert(env_text.end(), environment.begin(), environment.end());
    std::vector<char*> envp, argv{const_cast<char*>(program.c_str())};
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGXFSZ}) ::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const int null = ::open("/dev/null", O_RDWR);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (null < 0 || err_fd < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(err_fd, 2);
    if (file_size_limit != RLIM_INFINITY) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{file_size_limit, file_size_limit};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
    }
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
}

// Waits for the child to end; one that is still running after `timeout` is
// killed and reported as a failure (a run that hangs).
Ended wait_for(pid_t pid, const fs::path& err, std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    const auto deadline = Clock::now() + timeout;
    int raw = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &raw, WNOHANG);
        if (done == pid) break;
        if (Clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &raw, 0);
            ADD_FAILURE() << "still running after " << timeout.count() << " ms: killed";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Ended e;
    e.exited = WIFEXITED(raw);
    e.status = e.exited ? WEXITSTATUS(raw) : -1;
    e.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
    e.err = read_file(err);
    return e;
}

Ended run(const std::string& program, const TempDir& dir, rlim_t file_size_limit = RLIM_INFINITY,
          std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    TempDir capture;
    return wait_for(start(program, dir.path(), capture / "err", file_size_limit), capture / "err", timeout);
}

bool same_bytes(const fs::path& a, const fs::path& b) {
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    if (!fa || !fb) return false;
    std::vector<char> ba(1 << 20), bb(1 << 20);
    for (;;) {
        fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
        fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
        if (fa.gcount() != fb.gcount()) return false;
        if (!std::equal(ba.begin(), ba.begin() + fa.gcount(), bb.begin())) return false;
        if (fa.gcount() == 0 || !fa) return fa.eof() && fb.eof();
    }
}

std::set<std::string> entries(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

// A hidden temporary of one of the products: ".NAME.tmp." and a suffix.
bool temporary_of(const std::string& entry, const std::set<std::string>& products) {
    for (const auto& p : products) {
        if (entry.rfind("." + p + ".tmp.", 0) == 0) return true;
    }
    return false;
}

// A working directory for volcast over one analysis (linked in, not copied)
// whose input name asks for the display products.
void volcast_dir(const TempDir& dir, const fs::path& analysis) {
    fs::create_symlink(analysis, dir / kInput);
    dir.write("infiles", kInput + "\n");
    dir.write("outfiles", kVolume + "\n");
}
const std::set<std::string> kVolcastInputs = {kInput, "infiles", "outfiles"};
const std::set<std::string> kVolcastProducts = {kVolume, kMaxdb, kWind};

// A generated analysis and the outputs of a clean volcast run over it.
struct Reference {
    TempDir analysis_dir;
    fs::path analysis;
    TempDir dir;  // the clean run
    std::map<std::string, std::uintmax_t> sizes;
    double seconds = 0;
    // When each final name appeared, seconds from the start.
    std::map<std::string, double> appeared;

    explicit Reference(const std::string& grid) {
        analysis = analysis_dir / "analysis.w";
        const ProgramRun g = run_program(STORMGEN_BIN, "-o analysis.w " + grid, analysis_dir);
        if (g.status != 0) throw std::runtime_error("stormgen: " + g.err);
        volcast_dir(dir, analysis);
        TempDir capture;
        const auto t0 = Clock::now();
        const pid_t pid = start(VOLCAST_BIN, dir.path(), capture / "err");
        int raw = 0;
        while (::waitpid(pid, &raw, WNOHANG) != pid) {
            for (const auto& name : {kEcho, kVolume, kMaxdb, kWind}) {
                if (!appeared.count(name) && fs::exists(dir / name)) {
                    appeared[name] = std::chrono::duration<double>(Clock::now() - t0).count();
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0) throw std::runtime_error("volcast: " + read_file(capture / "err"));
        for (const auto& name : {kEcho, kVolume, kMaxdb, kWind}) {
            sizes[name] = fs::file_size(dir / name);
            appeared.emplace(name, seconds);
        }
    }
};

// One reference per grid, made once for all the tests.
const Reference& reference(const std::string& grid) {
    static std::map<std::string, std::unique_ptr<Reference>> made;
    auto& r = made[grid];
    if (!r) r = std::make_unique<Reference>(grid);
    return *r;
}

// Checks what a run left in `dir`: every product of the clean run present
// there is equal to it; returns the entries that are neither inputs nor
// products (temporaries, say).
std::vector<std::string> check_outputs(const TempDir& dir, const Reference& ref, const std::set<std::string>& inputs) {
    std::vector<std::string> others;
    for (const auto& name : entries(dir.path())) {
        if (inputs.count(name)) continue;
        if (ref.sizes.count(name)) {
            EXPECT_TRUE(same_bytes(dir / name, ref.dir / name)) << name << " differs from the clean run's";
        } else {
            others.push_back(name);
        }
    }
    return others;
}

// The products named by the lines of standard error, each of the form
// "volcast: NAME: what is wrong"; a line of another form fails the test.
std::multiset<std::string> failed_products(const std::string& err, const std::string& prog) {
    std::multiset<std::string> names;
    for (const auto& line : lines_of(err)) {
        const std::string prefix = prog + ": ";
        const auto end = line.find(": ", prefix.size());
        if (line.rfind(prefix, 0) != 0 || end == std::string::npos) {
            ADD_FAILURE() << "not a failure line: " << line;
            continue;
        }
        names.insert(line.substr(prefix.size(), end - prefix.size()));
    }
    return names;
}

// --- A full filesystem -----------------------------------------------------

struct FullCase {
    const char* what;
    const char* grid;
    std::set<std::string> failing;  // the products larger than the limit
};

// The limit: above every file that is to be written whole (and above the
// header echo file), below every product that is to fail.
rlim_t limit_between(const Reference& ref, const std::set<std::string>& failing) {
    std::uintmax_t below = 4096;
    std::uintmax_t above = UINTMAX_MAX;
    for (const auto& [name, size] : ref.sizes) {
        if (failing.count(name)) {
            above = std::min(above, size);
        } else {
            below = std::max(below, size);
        }
    }
    if (below >= above) return 0;
    return static_cast<rlim_t>(below + (above - below) / 2);
}

void expect_full_filesystem(const FullCase& c) {
    SCOPED_TRACE(c.what);
    const Reference& ref = reference(c.grid);
    const rlim_t limit = limit_between(ref, c.failing);
    ASSERT_NE(limit, 0u) << "no size limit fails exactly these products";
    TempDir dir;
    volcast_dir(dir, ref.analysis);
    const Ended e = run(VOLCAST_BIN, dir, limit);
    EXPECT_TRUE(e.exited && e.status == 1) << describe(e) << "\n" << e.err;
    // One line per product that did not fit, each under its final name.
    const auto named = failed_products(e.err, "volcast");
    EXPECT_EQ(std::set<std::string>(named.begin(), named.end()), c.failing) << e.err;
    EXPECT_EQ(named.size(), c.failing.size()) << e.err;
    // The others are written whole; nothing is left of the ones that failed.
    const auto others = check_outputs(dir, ref, kVolcastInputs);
    EXPECT_TRUE(others.empty()) << "left: " << others.front();
    for (const auto& name : kVolcastProducts) {
        EXPECT_EQ(dir.exists(name), c.failing.count(name) == 0) << name;
    }
}

// The volume product is the largest file of this analysis, then the wind
// display product, then the maximum-reflectivity one.
constexpr const char* kGrid = "--imax 120 --jmax 100 --kmax 12";

TEST(FullFilesystem, DuringTheVolumeProductTheDisplayProductsAreStillWritten) {
    expect_full_filesystem({"volume product", kGrid, {kVolume}});
}

// Disabled: with netCDF-C 4.9.0 and HDF5 1.10.8 a netCDF-4 file whose write
// fails cannot be aborted or closed: nc_abort (NcFile's destructor) ends in
// SIGSEGV in H5G_rootof (reportopenobjects), nc_close in H5F__close_cb at
// exit.  Enable once a display product that does not fit is abandoned
// without a crash.
TEST(FullFilesystem, DuringTheDisplayProducts) {
    expect_full_filesystem({"volume and wind display products", kGrid, {kVolume, kWind}});
    expect_full_filesystem({"every product", kGrid, {kVolume, kMaxdb, kWind}});
}

// A working directory for legcast over one outbound profile analysis.
void legcast_dir(const TempDir& dir) {
    ASSERT_EQ(run_program(STORMGEN_BIN, "-o leg.w --imax 300 --jmax 2 --kmax 40", dir).status, 0);
    dir.write("infiles_profile", "leg.w\n");
    dir.write("outfiles_profile", kProfile + "\n");
    std::string track;
    for (int g = 0; g < 9; ++g) {
        for (int t = 0; t < 400; ++t) track += " " + std::to_string(g) + "." + std::to_string(t % 100);
        track += "\n";
    }
    dir.write("aziradout", track);
}

TEST(FullFilesystem, DuringTheProfileProduct) {
    TempDir clean;
    legcast_dir(clean);
    if (HasFatalFailure()) return;
    const Ended ok = run(LEGCAST_BIN, clean);
    ASSERT_TRUE(ok.exited && ok.status == 0) << describe(ok) << "\n" << ok.err;
    const auto size = fs::file_size(clean / kProfile);
    for (const rlim_t limit : {rlim_t{4096}, static_cast<rlim_t>(size / 2), static_cast<rlim_t>(size - 1)}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        TempDir dir;
        legcast_dir(dir);
        if (HasFatalFailure()) return;
        const Ended e = run(LEGCAST_BIN, dir, limit);
        EXPECT_TRUE(e.exited && e.status == 1) << describe(e) << "\n" << e.err;
        EXPECT_EQ(failed_products(e.err, "legcast"), std::multiset<std::string>{kProfile}) << e.err;
        EXPECT_EQ(dir.listing(), listing_of({"aziradout", "fort.81", "infiles_profile", "leg.w", "outfiles_profile"}));
    }
}

// --- An output directory that cannot be written ---------------------------
//
// CI runs as root, whom directory permissions do not stop; a name whose
// directory part is a regular file fails for every user (ENOTDIR).

TEST(UnwritableDirectory, TheProductIsRefusedAndTheNextPairConverted) {
    const Reference& ref = reference(kGrid);
    TempDir dir;
    volcast_dir(dir, ref.analysis);
    // The output "blk/5082x1230_xy.nc": the display products, named from its
    // first 13 characters (their hour and minute in characters 10 to 13), lie
    // in "ZEPRAMaxdb_blk/" and "ZEPRAWindComponents_blk/": all three
    // directories are files.
    const std::string volume = "blk/5082x1230_xy.nc";
    const std::set<std::string> products = {volume, "ZEPRAMaxdb_blk/5082x1230z.nc",
                                            "ZEPRAWindComponents_blk/5082x1230z.nc"};
    for (const auto& file : {"blk", "ZEPRAMaxdb_blk", "ZEPRAWindComponents_blk"}) dir.write(file, "");
    fs::create_symlink(ref.analysis, dir / "second.w");
    dir.write("infiles", kInput + "\nsecond.w\n");
    dir.write("outfiles", volume + "\nsecond.nc\n");
    const Ended e = run(VOLCAST_BIN, dir);
    EXPECT_TRUE(e.exited && e.status == 1) << describe(e) << "\n" << e.err;
    const auto named = failed_products(e.err, "volcast");
    EXPECT_EQ(named.count(volume), 1u) << e.err;
    for (const auto& name : named) EXPECT_EQ(products.count(name), 1u) << e.err;
    // The second analysis (17 characters: no display products) is converted
    // as in a clean run.
    EXPECT_TRUE(same_bytes(dir / "second.nc", ref.dir / kVolume));
    EXPECT_EQ(dir.listing(), listing_of({"ZEPRAMaxdb_blk", "ZEPRAWindComponents_blk", "blk", kEcho,
                                         "infiles", kInput, "outfiles", "second.nc", "second.w"}));
}

TEST(UnwritableDirectory, TheProfileProductIsRefused) {
    TempDir dir;
    legcast_dir(dir);
    if (HasFatalFailure()) return;
    dir.write("blocked", "");
    dir.write("outfiles_profile", "blocked/" + kProfile + "\n");
    const Ended e = run(LEGCAST_BIN, dir);
    EXPECT_TRUE(e.exited && e.status == 1) << describe(e) << "\n" << e.err;
    EXPECT_EQ(failed_products(e.err, "legcast"), std::multiset<std::string>{"blocked/" + kProfile}) << e.err;
    EXPECT_EQ(dir.listing(), listing_of({"aziradout", "blocked", "fort.81", "infiles_profile", "leg.w",
                                         "outfiles_profile"}));
}

// --- A FIFO as the analysis ------------------------------------------------
//
// Nobody writes into it: a reader that opened it blocking would wait for
// ever.  The run must refuse it at once with one line naming it.

TEST(FifoInput, IsRefusedAtOnceWithoutWaitingForAWriter) {
    for (const char* program : {VOLCAST_BIN, LEGCAST_BIN}) {
        const std::string name = fs::path(program).filename().string();
        SCOPED_TRACE(name);
        TempDir dir;
        legcast_dir(dir);
        if (HasFatalFailure()) return;
        ASSERT_EQ(::mkfifo((dir / "fifo.w").c_str(), 0644), 0) << std::strerror(errno);
        dir.write(name == "volcast" ? "infiles" : "infiles_profile", "fifo.w\n");
        dir.write("outfiles", "fifo.nc\n");
        const auto t0 = Clock::now();
        const Ended e = run(program, dir, RLIM_INFINITY, std::chrono::seconds(10));
        const auto seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        EXPECT_TRUE(e.exited && e.status == 1) << describe(e) << " after " << seconds << " s\n" << e.err;
        const auto lines = lines_of(e.err);
        ASSERT_EQ(lines.size(), 1u) << e.err;
        EXPECT_EQ(lines[0].rfind(name + ": fifo.w: ", 0), 0u) << e.err;
        EXPECT_FALSE(dir.exists("fifo.nc"));
        EXPECT_FALSE(dir.exists(kProfile));
    }
}

// --- A kill in the middle of a run -------------------------------------------

// A grid whose volume product takes a good part of a second to write.
constexpr const char* kBigGrid = "--imax 240 --jmax 240 --kmax 37";

// When to kill: once an entry whose name begins with one of `signs` has
// appeared (a final name, or a temporary where one is visible), and then a
// `fraction` of the clean run's time from the final name `timed_from` to the
// next one.
struct KillPoint {
    const char* phase;
    std::vector<std::string> signs;
    std::string timed_from;
    double fraction;
};

// Points in each phase of the run, timed from the final names.
const std::vector<KillPoint>& timed_points() {
    static const std::vector<KillPoint> points = {
        {"while the planes are read", {kEcho}, kEcho, 0.1},
        {"in the middle of the volume product", {kEcho}, kEcho, 0.6},
        {"at the end of the volume product", {kEcho}, kEcho, 0.95},
        {"in the middle of the wind product", {kMaxdb}, kMaxdb, 0.5},
    };
    return points;
}

bool has_entry_beginning(const fs::path& dir, const std::vector<std::string>& signs) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        for (const auto& sign : signs) {
            if (name.rfind(sign, 0) == 0) return true;
        }
    }
    return false;
}

// The clean run's time from `event` to the final name that follows it.
double phase_seconds(const Reference& ref, const std::string& event) {
    const std::vector<std::string> order = {kEcho, kVolume, kMaxdb, kWind};
    const auto at = std::find(order.begin(), order.end(), event);
    const double from = ref.appeared.at(event);
    const double to = at + 1 == order.end() ? ref.seconds : ref.appeared.at(*(at + 1));
    return std::max(0.0, to - from);
}

struct KillOutcome {
    std::string landed;                // which products were complete when the kill came
    std::vector<std::string> left;     // entries that are neither inputs nor products
};

// Runs volcast over the big analysis and sends `sig` at `point`; checks that
// every final name is a complete product or absent.
KillOutcome kill_during(const Reference& ref, int sig, const KillPoint& point) {
    TempDir dir;
    volcast_dir(dir, ref.analysis);
    TempDir capture;
    const auto t0 = Clock::now();
    const pid_t pid = start(VOLCAST_BIN, dir.path(), capture / "err");
    // Wait for the event (or the end of the run), then for the delay.
    bool running = true;
    int raw = 0;
    while (running && !has_entry_beginning(dir.path(), point.signs)) {
        if (::waitpid(pid, &raw, WNOHANG) == pid) running = false;
        if (Clock::now() - t0 > std::chrono::seconds(60)) break;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    const auto delay = std::chrono::duration<double>(point.fraction * phase_seconds(ref, point.timed_from));
    std::this_thread::sleep_for(delay);
    if (running) {
        ::kill(pid, sig);
        ::waitpid(pid, &raw, 0);
    }
    KillOutcome out;
    for (const auto& name : {kVolume, kMaxdb, kWind}) {
        if (dir.exists(name)) out.landed += (out.landed.empty() ? "" : ", ") + name;
    }
    if (out.landed.empty()) out.landed = "no product";
    out.left = check_outputs(dir, ref, kVolcastInputs);
    // A product written before another is complete before that one begins.
    if (dir.exists(kMaxdb) || dir.exists(kWind)) {
        EXPECT_TRUE(dir.exists(kVolume));
    }
    if (dir.exists(kWind)) {
        EXPECT_TRUE(dir.exists(kMaxdb));
    }
    return out;
}

std::string joined(const std::vector<std::string>& names) {
    std::string s;
    for (const auto& n : names) s += (s.empty() ? "" : " ") + n;
    return s.empty() ? "nothing" : s;
}

std::string joined_entries(const fs::path& dir) {
    const std::set<std::string> names = entries(dir);
    return joined(std::vector<std::string>(names.begin(), names.end()));
}

void report(const std::string& sig, const std::string& phase, const KillOutcome& k) {
    std::cout << sig << " " << phase << ": complete: " << k.landed << "; left: " << joined(k.left) << "\n";
}

// The moments an output's hidden temporary exists but is not yet registered
// for removal on a signal (a window held against signals).  volcast stops
// itself there (RADARCAST_TEST_STOP_AT_TEMPORARY names the output), so that
// the signal comes at exactly that point: sent while it is stopped, it is
// taken when it goes on.  Several threads run (RADARCAST_THREADS), so that
// the kernel has others than the one in the window to give it to.
struct WindowPoint {
    const char* phase;
    std::string output;  // the beginning of the output's final name
    std::vector<std::string> args;
    bool rerun;  // over the products of a clean run: the volume product replaces one
};

const std::vector<WindowPoint>& window_points() {
    static const std::vector<WindowPoint> points = {
        {"as the maximum-reflectivity product's temporary is made", kMaxdb, {}, false},
        {"as the wind product's temporary is made", kWind, {}, false},
        {"as the CF copy's temporary is made", "050828xyz1230_xy_cf.nc", {"--cf"}, false},
        {"as the volume product is linked in beside the one it replaces", kVolume, {}, true},
    };
    return points;
}

// Runs volcast until it stops in the window of `point`, sends `sig` and lets
// it go on; checks that it ended by that signal and that every final name
// is a complete product or absent.
KillOutcome signal_in_window(const Reference& ref, int sig, const WindowPoint& point) {
    TempDir dir;
    volcast_dir(dir, ref.analysis);
    if (point.rerun) {
        for (const auto& name : kVolcastProducts) fs::copy_file(ref.dir / name, dir / name);
    }
    TempDir capture;
    const pid_t pid = start(VOLCAST_BIN, dir.path(), capture / "err", RLIM_INFINITY, point.args,
                            {"RADARCAST_TEST_STOP_AT_TEMPORARY=" + point.output, "RADARCAST_THREADS=4"});
    int raw = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    pid_t seen = 0;
    while ((seen = ::waitpid(pid, &raw, WNOHANG | WUNTRACED)) == 0 && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    KillOutcome out;
    if (seen != pid || !WIFSTOPPED(raw)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &raw, 0);
        ADD_FAILURE() << "volcast did not stop in the window: " << read_file(capture / "err");
        return out;
    }
    // In the window: the temporary (or the hidden link) is there.
    EXPECT_TRUE(has_entry_beginning(dir.path(), {"." + point.output + ".tmp."})) << joined_entries(dir.path());
    ::kill(pid, sig);
    ::kill(pid, SIGCONT);
    const Ended e = wait_for(pid, capture / "err");
    EXPECT_EQ(e.signal, sig) << describe(e) << "\n" << e.err;
    for (const auto& name : {kVolume, kMaxdb, kWind}) {
        if (dir.exists(name)) out.landed += (out.landed.empty() ? "" : ", ") + name;
    }
    if (out.landed.empty()) out.landed = "no product";
    out.left = check_outputs(dir, ref, kVolcastInputs);
    return out;
}

// kill -9 cannot be caught: it may leave a hidden temporary of the product
// being written, never a torn product under a final name.
TEST(KillMidWrite, SigkillTearsNoProduct) {
    const Reference& ref = reference(kBigGrid);
    std::set<std::string> products = kVolcastProducts;
    products.insert(kEcho);
    products.insert("050828xyz1230_xy_cf.nc");
    for (const KillPoint& point : timed_points()) {
        SCOPED_TRACE(point.phase);
        const KillOutcome k = kill_during(ref, SIGKILL, point);
        for (const auto& name : k.left) EXPECT_TRUE(temporary_of(name, products)) << "left: " << name;
        report("SIGKILL", point.phase, k);
    }
    for (const WindowPoint& point : window_points()) {
        SCOPED_TRACE(point.phase);
        const KillOutcome k = signal_in_window(ref, SIGKILL, point);
        for (const auto& name : k.left) EXPECT_TRUE(temporary_of(name, products)) << "left: " << name;
        report("SIGKILL", point.phase, k);
    }
}

// SIGTERM, SIGINT and SIGHUP end the run as SIGKILL does, but first the
// temporary of the product being written is removed.
TEST(KillMidWrite, TermIntAndHupLeaveNoTemporary) {
    const Reference& ref = reference(kBigGrid);
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        for (const KillPoint& point : timed_points()) {
            SCOPED_TRACE(std::string(strsignal(sig)) + " " + point.phase);
            const KillOutcome k = kill_during(ref, sig, point);
            EXPECT_TRUE(k.left.empty()) << "left: " << joined(k.left);
            report(strsignal(sig), point.phase, k);
        }
    }
}

// The same at the exact moment a temporary has been made and is not yet
// registered: the signal waits until it is, whichever thread the kernel
// gives it to.
TEST(KillMidWrite, TermIntAndHupLeaveNoTemporaryAsItIsMade) {
    const Reference& ref = reference(kBigGrid);
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        for (const WindowPoint& point : window_points()) {
            SCOPED_TRACE(std::string(strsignal(sig)) + " " + point.phase);
            const KillOutcome k = signal_in_window(ref, sig, point);
            EXPECT_TRUE(k.left.empty()) << "left: " << joined(k.left);
            report(strsignal(sig), point.phase, k);
        }
    }
}

}  // namespace
}  // namespace radar::testing
