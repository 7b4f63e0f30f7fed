#include "batch/archive_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "batch/child_process.h"
#include "batch/claims.h"
#include "batch/gzip_io.h"
#include "batch/job_products.h"
#include "batch/scratch.h"
#include "batch/stop.h"
#include "batch/tar_members.h"
#include "files/atomic_file.h"
#include "parallel/parallel.h"
#include "files/errors.h"
#include "files/input_file.h"
#include "files/list_file.h"
#include "scripts/script_words.h"
#include "season/season_files.h"
#include "season/vortex_parts.h"
#include "text/lines.h"

namespace radar::batch {

namespace fs = std::filesystem;
using scripts::WordKind;

namespace {

const std::vector<std::string> kListNames = {"infiles", "outfiles", "infiles_profile", "outfiles_profile"};

// The archive's log: batchcast's own lines, and the converters' output
// appended to the same descriptor.
class Log {
public:
    explicit Log(const fs::path& path)
        : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0644)) {
        if (fd_ < 0) throw ProductError(path.string(), std::string("cannot write the log: ") + std::strerror(errno));
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd_);
            throw ProductError(path.string(), "cannot write the log: not a regular file");
        }
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    }
    ~Log() { ::close(fd_); }
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    int fd() const { return fd_; }
    void line(const std::string& text) const {
        const std::string s = "batchcast: " + text + "\n";
        // A log that cannot be written loses lines, not the conversion.
        [[maybe_unused]] const ssize_t n = ::write(fd_, s.data(), s.size());
    }

private:
    int fd_;
};

bool regular_file(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// What `gunzip -f azirad*gz` unpacks: the names ending in ".gz".
std::vector<std::string> gzipped_members(const std::vector<std::string>& names, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& n : names) {
        if (n.rfind(prefix, 0) == 0 && ends_with(n, ".gz") && n.size() > prefix.size() + 3) out.push_back(n);
    }
    return out;
}

// What a gzipped analysis may expand to in scratch, from its header: twice
// what the grid it declares needs in the wider of the two plane encodings
// (18 bytes a column, each plane record framed by two 4-byte counts), and a
// MiB for the header and any padding; at most 8 GiB.  A header that cannot
// be read gives a MiB, enough for the converter to say what is wrong.
constexpr std::size_t kFrameBytes = 4;                       // a record's byte count
constexpr std::size_t kHeaderTextBytes = 4 + 8 + 12 + 4 + 32 + 32 + 28;  // then IMAX, JMAX, KMAX
constexpr std::uint64_t kOneMiB = std::uint64_t{1} << 20;
constexpr double kMostAnalysisBytes = 8.0 * 1024 * 1024 * 1024;

std::uint64_t analysis_bound(const std::string& head) {
    const std::size_t at = kFrameBytes + kHeaderTextBytes;
    if (head.size() < at + 12) return kOneMiB;
    std::int32_t sizes[3];
    for (int n = 0; n < 3; ++n) {
        std::uint32_t v = 0;
        for (int b = 3; b >= 0; --b) v = (v << 8) | static_cast<unsigned char>(head[at + 4 * n + b]);
        sizes[n] = static_cast<std::int32_t>(v);
    }
    if (sizes[0] < 1 || sizes[1] < 1 || sizes[2] < 1) return kOneMiB;
    const double planes = static_cast<double>(sizes[1]) * sizes[2];
    const double bytes = 2.0 * planes * (2.0 * kFrameBytes + 18.0 * sizes[0]) + static_cast<double>(kOneMiB);
    return static_cast<std::uint64_t>(std::min(bytes, kMostAnalysisBytes));
}

std::string base_name_of(const fs::path& scratch, const Extraction& x) {
    if (!regular_file(scratch / "infiles")) {
        for (const SkippedMember& s : x.skipped) {
            if (s.name == "infiles") throw InputError("infiles", "not taken from the archive: " + s.why);
        }
        throw InputError("infiles", "not in the archive");
    }
    ListFile infiles(scratch / "infiles");
    infiles.next_line();
    const auto second = infiles.next_line();
    if (!second) throw InputError("infiles", "line 2 missing: no base name of the analyses to wait for");
    return scripts::list_word(*second, WordKind::base_name, "infiles", 2);
}

// The products the lists name, each checked, none named twice.
template <typename Stream>
std::vector<std::string> checked_products(Stream (&streams)[4]) {
    std::vector<std::string> names = listed_products(streams[0], streams[1], streams[2], streams[3]);
    std::set<std::string> seen;
    for (const std::string& p : names) {
        if (auto fault = product_name_fault(p)) throw InputError("outfiles", *fault);
        if (!seen.insert(p).second) {
            throw InputError("outfiles", "product name '" + p + "' is named twice (one would replace the other)");
        }
    }
    return names;
}

std::vector<std::string> listed_in(const fs::path& scratch) {
    std::ifstream streams[4];
    for (std::size_t i = 0; i < kListNames.size(); ++i) {
        if (regular_file(scratch / kListNames[i])) streams[i].open(scratch / kListNames[i], std::ios::binary);
    }
    return checked_products(streams);
}

// The analyses of BASE in `dir`: the names the pattern BASE*.w.gz matches.
std::vector<std::string> analyses_of(const fs::path& dir, const std::string& base) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string n = e.path().filename().string();
        if (n.size() >= base.size() + 5 && n.rfind(base, 0) == 0 && ends_with(n, ".w.gz")) names.push_back(n);
    }
    if (ec) throw InputError(dir.string(), "cannot list the analysis directory: " + ec.message());
    std::sort(names.begin(), names.end());
    return names;
}

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

std::string show_seconds(double s) {
    std::ostringstream o;
    o << s;
    return o.str();
}

// Waits until `file` exists, up to `seconds`; false when it never came
// (throws Stopped on a stop request).
bool wait_for(const fs::path& file, double seconds, double poll, const Log& log) {
    if (regular_file(file)) return true;
    if (seconds <= 0) return false;
    log.line("waiting up to " + show_seconds(seconds) + " s for " + file.string());
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        throw_if_stopped();
        const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
        if (left <= 0) return regular_file(file);
        sleep_unless_stopped(std::min(poll, left));
        if (regular_file(file)) return true;
    }
}

// The name of `file` among the run's inputs, or nothing.
const RunInput* input_at(const fs::path& file, const std::vector<RunInput>& inputs) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return nullptr;
    for (const RunInput& i : inputs) {
        if (i.device == st.st_dev && i.inode == st.st_ino) return &i;
    }
    return nullptr;
}

void add_input(std::vector<RunInput>& inputs, const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) inputs.push_back({st.st_dev, st.st_ino, file.string()});
}

fs::path awaited_file(const ArchiveJob& job, const BatchOptions& options, const std::string& base) {
    const fs::path analyses = options.analyses_dir.empty() ? job.path.parent_path() : options.analyses_dir;
    return (analyses.empty() ? fs::path(".") : analyses) / (base + "_xy_rel.w.gz");
}

// vortexcast's CSV lines, in scratch.
const char* const kVortexLines = "vortex.csv";

// The volume products the lists name and volcast wrote (not the display
// products, named after them).
std::vector<std::string> volume_products(const fs::path& scratch) {
    std::ifstream streams[2];
    for (std::size_t i = 0; i < 2; ++i) {
        if (regular_file(scratch / kListNames[i])) streams[i].open(scratch / kListNames[i], std::ios::binary);
    }
    std::istringstream none_in, none_out;
    std::vector<std::string> out;
    for (const std::string& p : listed_products(streams[0], streams[1], none_in, none_out)) {
        if (p.rfind("ZEPRAMaxdb_", 0) == 0 || p.rfind("ZEPRAWindComponents_", 0) == 0) continue;
        if (!product_name_fault(p) && regular_file(scratch / p)) out.push_back(p);
    }
    return out;
}

struct Conversion {
    const ArchiveJob& job;
    const BatchOptions& options;
    const Log& log;
    ArchiveResult& result;

    void problem(const std::string& text) {
        result.problems.push_back(text);
        log.line(text);
    }

    void note(const std::string& text) {
        result.notes.push_back(text);
        log.line(text);
    }

    // Runs one of the programs beside batchcast in scratch with `args`; how
    // it ended (logged).
    ChildExit run_program(const std::string& program, const std::vector<std::string>& args, const fs::path& scratch) {
        const fs::path exe = options.bin_dir / program;
        std::vector<std::string> argv = {exe.string()};
        argv.insert(argv.end(), args.begin(), args.end());
        log.line("running " + exe.string() + (args.empty() ? "" : " with " + std::to_string(args.size()) + " arguments"));
        std::vector<std::pair<std::string, std::string>> env;
        if (options.converter_threads > 0) env.emplace_back("RADARCAST_THREADS", std::to_string(options.converter_threads));
        const ChildExit e = run_child(argv, scratch, log.fd(), env);
        log.line(program + ": " + e.describe());
        throw_if_stopped();
        return e;
    }

    // Runs one converter; false when it did not end with status 0.
    bool convert(const std::string& program, const fs::path& scratch, const std::vector<std::string>& args = {}) {
        const ChildExit e = run_program(program, args, scratch);
        if (e.succeeded()) return true;
        problem(program + " failed: " + e.describe());
        return false;
    }

    // vortexcast on the volume products written: NAME_vortex.nc beside
    // them in scratch (stored with the other products), its CSV lines in
    // scratch/vortex.csv.  A failure fails the archive, as a converter's.
    void reduce_vortex(const fs::path& scratch, const std::vector<std::string>& volumes) {
        if (volumes.empty()) return;
        std::vector<std::string> args = {"--find-centre", "--csv", kVortexLines};
        args.insert(args.end(), volumes.begin(), volumes.end());
        convert("vortexcast", scratch, args);
    }

    // quicklook's pictures of the products in scratch, into the archive's
    // pictures directory: the default picture of every product (the plan
    // view of reflectivity of a volume product, the display products', the
    // profile sections, the azimuthal means of a vortex product) and the
    // wind at 2 km of every volume product.  Each picture replaces its
    // namesake atomically; what an earlier run drew and this one did not is
    // removed.  A picture that cannot be drawn is a note, not a fault: the
    // products are what the archive is for.
    void draw(const fs::path& scratch, const std::vector<std::string>& products, const std::vector<std::string>& volumes) {
        if (products.empty()) return;
        const fs::path dir = pictures_dir(options, job.name);
        if (job.name == "." || job.name == "..") {
            note("pictures not drawn: the archive's name is no directory name");
            return;
        }
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec || !fs::is_directory(dir)) {
            note("pictures not drawn: cannot make " + dir.string() + ": " + ec.message());
            return;
        }
        // The pictures there before, by inode: those not replaced are stale.
        std::vector<std::pair<fs::path, ino_t>> before;
        for (const auto& e : fs::directory_iterator(dir, ec)) {
            struct stat st {};
            if (::lstat(e.path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) before.emplace_back(e.path(), st.st_ino);
        }
        const std::string into = dir.string() + "/";
        std::vector<std::string> all = {"-o", into};
        all.insert(all.end(), products.begin(), products.end());
        std::vector<std::string> winds = {"-p", "wind", "--height", "2", "-o", into};
        winds.insert(winds.end(), volumes.begin(), volumes.end());
        bool drawn = true;
        for (const auto* args : {&all, &winds}) {
            if (args == &winds && volumes.empty()) continue;
            const ChildExit e = run_program("quicklook", *args, scratch);
            if (!e.succeeded()) {
                drawn = false;
                note("pictures: quicklook failed: " + e.describe() + " (the products are stored; its log says which)");
            }
        }
        if (!drawn) return;  // what is there may be all there is of a product
        for (const auto& [path, inode] : before) {
            struct stat st {};
            if (::lstat(path.c_str(), &st) == 0 && st.st_ino == inode) fs::remove(path, ec);
        }
    }

    // Claims and compresses one product into the output directory, unnamed
    // yet; a problem when it cannot.
    void compress(const fs::path& scratch, const std::string& product, const std::vector<RunInput>& inputs,
                  std::vector<std::pair<fs::path, AtomicFile>>& pending) {
        const std::string stored = stored_name(product);
        const fs::path target = options.out_dir / stored;
        try {
            claim_product(options.out_dir, stored, job.name, job.path);
            if (const RunInput* input = input_at(target, inputs)) {
                throw InputError(job.path.string(), "product " + stored + " would replace " + input->name +
                                                        ", an input of this run");
            }
            pending.emplace_back(target, gzip_into(scratch / product, target, options.gzip_level));
        } catch (const FileError& e) {
            if (e.file() == job.path.string()) {
                problem(e.what());
            } else {
                problem("cannot store " + stored + ": " + e.file() + ": " + e.what());
            }
        }
    }

    // The products compressed, then all flushed, then all named, then their
    // directory flushed once: a name never waits for another file's flush.
    void store(const fs::path& scratch, const std::vector<std::string>& products, const std::vector<RunInput>& inputs) {
        std::vector<std::pair<fs::path, AtomicFile>> pending;
        for (const std::string& p : products) compress(scratch, p, inputs, pending);
        std::vector<bool> flushed;
        for (auto& [target, file] : pending) {
            try {
                file.flush();
                flushed.push_back(true);
            } catch (const FileError& e) {
                problem("cannot store " + target.filename().string() + ": " + e.file() + ": " + e.what());
                flushed.push_back(false);
            }
        }
        throw_if_stopped();
        for (std::size_t i = 0; i < pending.size(); ++i) {
            auto& [target, file] = pending[i];
            if (!flushed[i]) continue;
            try {
                file.commit(AtomicFile::DirectorySync::later);
                ++result.products;
                log.line("stored " + target.string());
            } catch (const FileError& e) {
                problem("cannot store " + target.filename().string() + ": " + e.file() + ": " + e.what());
            }
        }
        if (!pending.empty()) sync_directory(pending.front().first);
    }

    void run(const fs::path& scratch) {
        auto step = Clock::now();
        // "STEP in S s", and the clock restarted for the next step.
        auto timed = [&](const std::string& what) {
            log.line(what + " in " + show_seconds(seconds_since(step)) + " s");
            step = Clock::now();
        };
        const Extraction x = extract_members(job.path, converter_member_patterns(), scratch);
        for (const std::string& m : x.extracted) log.line("extracted " + visible(m));
        for (const SkippedMember& m : x.skipped) log.line("member not extracted: " + visible(m.name) + ": " + m.why);
        for (const std::string& gz : gzipped_members(x.extracted, "azirad")) {
            const fs::path plain = scratch / gz.substr(0, gz.size() - 3);
            fs::remove(plain);  // gunzip -f replaces a member of that name
            gunzip_file(scratch / gz, plain, kMaxMemberBytes);
            fs::remove(scratch / gz);
        }
        timed("members extracted");

        const std::string base = base_name_of(scratch, x);
        const std::vector<std::string> listed = listed_in(scratch);
        if (listed.empty()) throw InputError(job.path.string(), "its lists name no product to convert");
        for (const std::string& p : listed) claim_product(options.out_dir, stored_name(p), job.name, job.path);

        const fs::path awaited = awaited_file(job, options, base);
        if (!wait_for(awaited, options.wait_seconds, options.poll_seconds, log)) {
            throw InputError(awaited.string(), options.wait_seconds > 0
                                                   ? "not there after waiting " + show_seconds(options.wait_seconds) + " s"
                                                   : "not there (no wait asked: --wait SECONDS)");
        }
        if (options.wait_seconds > 0) timed("analysis awaited");
        std::vector<RunInput> inputs = options.inputs;
        add_input(inputs, job.path);
        for (const std::string& gz : analyses_of(awaited.parent_path(), base)) {
            const fs::path source = awaited.parent_path() / gz;
            gunzip_file(source, scratch / gz.substr(0, gz.size() - 3), analysis_bound(gunzip_head(source, 4096)));
            add_input(inputs, source);
            log.line("unpacked analysis " + gz);
        }
        timed("analyses found and unpacked");

        std::set<std::string> before;
        for (const auto& e : fs::directory_iterator(scratch)) before.insert(e.path().filename().string());

        convert("volcast", scratch);
        convert("legcast", scratch);
        timed("conversions");
        const std::vector<std::string> volumes = volume_products(scratch);
        if (options.vortex) {
            reduce_vortex(scratch, volumes);
            timed("vortex reduced");
        }

        // The products: what the lists name, and every new *.nc file.
        std::vector<std::string> products;
        for (const auto& e : fs::directory_iterator(scratch)) {
            const std::string n = e.path().filename().string();
            if (!e.is_regular_file() || before.count(n) || !ends_with(n, ".nc")) continue;
            if (std::find(listed.begin(), listed.end(), n) != listed.end()) continue;
            if (auto fault = product_name_fault(n)) {
                problem("a converter wrote " + visible(n) + ", which its lists do not name; not stored: " + *fault);
            } else {
                products.push_back(n);
            }
        }
        for (const std::string& p : listed) {
            if (regular_file(scratch / p)) {
                products.push_back(p);
            } else {
                problem("product " + p + " was not written");
            }
        }
        std::sort(products.begin(), products.end());
        if (options.pictures) {
            draw(scratch, products, volumes);
            timed("pictures drawn");
        }
        store(scratch, products, inputs);
        timed("products gzipped and stored");
        if (options.vortex && regular_file(scratch / kVortexLines)) {
            // This archive's lines of the season's table, replacing those of
            // an earlier run; the table itself is assembled from the parts.
            const fs::path part = vortex_part(options, job.name);
            std::error_code ec;
            fs::create_directories(part.parent_path(), ec);
            try {
                write_file_atomically(part, season::read_table_file(scratch / kVortexLines, season::kMaxVortexPartBytes));
            } catch (const FileError& e) {
                problem("cannot store the vortex lines: " + e.file() + ": " + e.what());
            }
        }
    }
};

// The problem a failure makes, naming its file unless it is the archive's.
std::string problem_text(const FileError& e, const ArchiveJob& job) {
    return e.file() == job.path.string() ? e.what() : e.file() + ": " + e.what();
}

}  // namespace

std::vector<BatchOptions> worker_options(const BatchOptions& options, int workers) {
    const int n = std::max(1, workers);
    std::vector<BatchOptions> out(static_cast<std::size_t>(n), options);
    if (std::getenv("RADARCAST_THREADS") != nullptr) return out;  // 0: inherited
    for (int w = 0; w < n; ++w) {
        out[static_cast<std::size_t>(w)].converter_threads =
            static_cast<int>(cpu_share(available_cpus(), static_cast<unsigned>(n), static_cast<unsigned>(w)));
    }
    return out;
}

fs::path pictures_dir(const BatchOptions& options, const std::string& name) {
    return options.out_dir / "pictures" / name;
}

fs::path vortex_part(const BatchOptions& options, const std::string& name) {
    return options.out_dir / ".vortex" / (name + ".csv");
}

const std::vector<std::string>& archive_endings() {
    static const std::vector<std::string> endings = {".tar", ".tar.gz", ".tgz", ".tar.bz2", ".tar.xz"};
    return endings;
}

ArchiveJob job_for_archive(const fs::path& archive) {
    const std::string file = archive.filename().string();
    for (const std::string& ending : archive_endings()) {
        if (file.size() <= ending.size() || !ends_with(file, ending)) continue;
        ArchiveJob job{file.substr(0, file.size() - ending.size()), archive, ""};
        if (auto fault = scripts::word_fault(job.name, WordKind::archive_name)) job.fault = *fault;
        return job;
    }
    return {file, archive, "not an archive name (NAME.tar, .tar.gz, .tgz, .tar.bz2 or .tar.xz)"};
}

std::vector<ArchiveJob> jobs_from_list(const fs::path& list) {
    // Only a list that is there (ListFile would make a missing one).
    { const InputFile there(list, list.string(), "cannot open the list"); }
    ListFile lines(list);
    std::vector<ArchiveJob> jobs;
    std::set<std::string> names;
    std::size_t line_no = 0;
    while (auto raw = lines.next_line()) {
        ++line_no;
        const std::string name = scripts::cut_word(*raw, WordKind::archive_name);
        if (name.empty()) continue;  // a blank line names no archive
        ArchiveJob job{name, list.parent_path() / (name + ".tar"), ""};
        // A line at fault is the list's fault: the list is named.
        const std::string line = "line " + std::to_string(line_no) + ": ";
        if (auto fault = scripts::word_fault(name, WordKind::archive_name)) {
            job.path = list;
            job.fault = line + *fault;
        } else if (!names.insert(name).second) {
            job.path = list;
            job.fault = line + "archive " + name + " is listed before (its products and log would collide)";
        } else {
            std::vector<fs::path> present;
            for (const std::string& ending : archive_endings()) {
                const fs::path p = list.parent_path() / (name + ending);
                std::error_code ec;
                if (fs::exists(fs::symlink_status(p, ec))) present.push_back(p);
            }
            if (!present.empty()) job.path = present[0];
            if (present.size() > 1) {
                job.fault = "both " + present[0].filename().string() + " and " + present[1].filename().string() +
                            " are there: which is the archive?";
            }
        }
        jobs.push_back(std::move(job));
    }
    return jobs;
}

ArchiveResult refused_result(const ArchiveJob& job) {
    ArchiveResult r;
    r.name = job.name;
    r.status = Status::failed;
    r.problems.push_back(job.fault);
    return r;
}

std::vector<std::string> stored_products(const ArchiveJob& job) {
    const auto members = read_members(job.path, kListNames);
    std::istringstream streams[4];
    for (std::size_t i = 0; i < kListNames.size(); ++i) {
        if (auto it = members.find(kListNames[i]); it != members.end()) streams[i].str(it->second);
    }
    std::vector<std::string> names;
    for (const std::string& p : checked_products(streams)) names.push_back(stored_name(p));
    return names;
}

bool products_complete(const ArchiveJob& job, const BatchOptions& options) {
    try {
        const std::vector<std::string> names = stored_products(job);
        if (names.empty()) return false;
        for (const std::string& n : names) {
            claim_product(options.out_dir, n, job.name, job.path);
            if (!regular_file(options.out_dir / n)) return false;
        }
        return true;
    } catch (const FileError&) {
        return false;  // the conversion says what is wrong
    }
}

fs::path awaited_analysis(const ArchiveJob& job, const BatchOptions& options) {
    const auto members = read_members(job.path, {"infiles"});
    const auto it = members.find("infiles");
    if (it == members.end()) throw InputError("infiles", "not in the archive");
    std::istringstream lines(it->second);
    std::string line;
    std::getline(lines, line);
    if (!std::getline(lines, line)) throw InputError("infiles", "line 2 missing: no base name of the analyses to wait for");
    return awaited_file(job, options, scripts::list_word(line, WordKind::base_name, "infiles", 2));
}

ArchiveResult convert_archive(const ArchiveJob& job, const BatchOptions& options) {
    if (!job.fault.empty()) return refused_result(job);
    const auto t0 = Clock::now();
    ArchiveResult result;
    result.name = job.name;
    result.log = log_path(options.logs_dir, job.name);
    std::error_code ec;
    fs::create_directories(options.logs_dir, ec);

    if (options.resume && products_complete(job, options)) {
        result.status = Status::skipped;
        result.products = static_cast<int>(stored_products(job).size());
        result.seconds = seconds_since(t0);
        try {
            write_file_atomically(result_path(options.logs_dir, job.name), result_record(result));
        } catch (const FileError& e) {
            // Without its record a later collect counts the archive missing: said, as for a converted one.
            result.problems.push_back(e.file() + ": " + e.what());
        }
        return result;
    }
    // An outcome from an earlier run must not stand for this one.
    fs::remove(result_path(options.logs_dir, job.name), ec);

    bool stopped = false;
    try {
        const Log log(result.log);
        log.line("archive " + job.path.string());
        try {
            const ArchiveScratch scratch(options.run_dir, job.name);
            log.line("scratch directory " + scratch.path().string());
            Conversion{job, options, log, result}.run(scratch.path());
        } catch (const Stopped&) {
            stopped = true;
        } catch (const FileError& e) {
            result.problems.push_back(problem_text(e, job));
            log.line(result.problems.back());
        } catch (const std::exception&) {
            result.problems.push_back(failure_text());
            log.line(result.problems.back());
        }
        if (stopped || stop_requested()) {
            result.status = Status::interrupted;
            result.problems.clear();  // what a stop cut short is no fault of the archive
        } else {
            result.status = result.problems.empty() ? Status::ok : Status::failed;
        }
        result.seconds = seconds_since(t0);
        log.line(status_word(result.status) + ": " + std::to_string(result.products) + " products in " +
                 show_seconds(result.seconds) + " s");
    } catch (const FileError& e) {
        // No log: the outcome still says what happened.
        result.status = stop_requested() ? Status::interrupted : Status::failed;
        result.problems.push_back(problem_text(e, job));
        result.seconds = seconds_since(t0);
    }
    try {
        write_file_atomically(result_path(options.logs_dir, job.name), result_record(result));
    } catch (const FileError& e) {
        result.problems.push_back(e.file() + ": " + e.what());
    }
    return result;
}

}  // namespace radar::batch
