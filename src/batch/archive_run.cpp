#include "batch/archive_run.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

#include "batch/child_process.h"
#include "batch/gzip_io.h"
#include "batch/job_products.h"
#include "batch/tar_members.h"
#include "files/atomic_file.h"
#include "files/errors.h"
#include "files/list_file.h"
#include "scripts/script_words.h"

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
        : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644)) {
        if (fd_ < 0) throw ProductError(path.string(), std::string("cannot write the log: ") + std::strerror(errno));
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

// The private working directory, removed however the conversion ends.
class Scratch {
public:
    Scratch(const fs::path& parent, const std::string& name) {
        std::string pattern = (parent / ("batchcast-" + name + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw ProductError(parent.string(), std::string("cannot make a scratch directory: ") + std::strerror(errno));
        }
        path_ = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

bool regular_file(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// What `gzip -f`/`gunzip -f` do for the pattern: the names ending in ".gz".
std::vector<std::string> gzipped_members(const std::vector<std::string>& names, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& n : names) {
        if (n.rfind(prefix, 0) == 0 && ends_with(n, ".gz") && n.size() > 3) out.push_back(n);
    }
    return out;
}

std::string base_name_of(const fs::path& scratch) {
    if (!regular_file(scratch / "infiles")) throw InputError("infiles", "not in the archive");
    ListFile infiles(scratch / "infiles");
    infiles.next_line();
    const auto second = infiles.next_line();
    if (!second) throw InputError("infiles", "line 2 missing: no base name of the analyses to wait for");
    return scripts::list_word(*second, WordKind::base_name, "infiles", 2);
}

std::vector<std::string> listed_in(const fs::path& scratch) {
    std::ifstream streams[4];
    for (std::size_t i = 0; i < kListNames.size(); ++i) {
        if (regular_file(scratch / kListNames[i])) streams[i].open(scratch / kListNames[i], std::ios::binary);
    }
    return listed_products(streams[0], streams[1], streams[2], streams[3]);
}

// The analyses of BASE in `dir`: the names the pattern BASE*.w.gz matches.
std::vector<std::string> analyses_of(const fs::path& dir, const std::string& base) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string n = e.path().filename().string();
        if (n.size() >= base.size() + 5 && n.rfind(base, 0) == 0 && ends_with(n, ".w.gz") && regular_file(e.path())) {
            names.push_back(n);
        }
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

// Waits until `file` exists, up to `seconds`; false when it never came (or a
// stop was requested).
bool wait_for(const fs::path& file, double seconds, double poll, const Log& log) {
    if (regular_file(file)) return true;
    if (seconds <= 0) return false;
    log.line("waiting up to " + show_seconds(seconds) + " s for " + file.string());
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!stop_requested()) {
        const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
        if (left <= 0) return regular_file(file);
        sleep_unless_stopped(std::min(poll, left));
        if (regular_file(file)) return true;
    }
    return false;
}

void copy_into_place(const fs::path& source, const fs::path& target) {
    AtomicFile out(target);
    std::error_code ec;
    fs::copy_file(source, out.temp_path(), fs::copy_options::overwrite_existing, ec);
    if (ec) throw ProductError(target.string(), "cannot write: " + ec.message());
    out.commit();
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

    // Runs one converter; false when it did not end with status 0.
    bool convert(const std::string& program, const fs::path& scratch) {
        const fs::path exe = options.bin_dir / program;
        log.line("running " + exe.string());
        const ChildExit e = run_child({exe.string()}, scratch, log.fd());
        log.line(program + ": " + e.describe());
        if (e.succeeded()) return true;
        if (!stop_requested()) problem(program + " failed: " + e.describe());
        return false;
    }

    void run(const fs::path& scratch) {
        auto step = Clock::now();
        // "STEP in S s", and the clock restarted for the next step.
        auto timed = [&](const std::string& what) {
            log.line(what + " in " + show_seconds(seconds_since(step)) + " s");
            step = Clock::now();
        };
        const Extraction x = extract_members(job.path, converter_member_patterns(), scratch);
        for (const std::string& m : x.extracted) log.line("extracted " + m);
        for (const std::string& m : x.skipped) log.line("member not extracted: " + m);
        for (const std::string& gz : gzipped_members(x.extracted, "azirad")) {
            gunzip_file(scratch / gz, scratch / gz.substr(0, gz.size() - 3));
            fs::remove(scratch / gz);
        }
        timed("members extracted");

        const std::string base = base_name_of(scratch);
        const std::vector<std::string> listed = listed_in(scratch);
        for (const std::string& p : listed) {
            if (auto fault = product_name_fault(p)) throw InputError("outfiles", *fault);
        }
        if (listed.empty()) throw InputError(job.path.string(), "its lists name no product to convert");

        const fs::path analyses = options.analyses_dir.empty() ? job.path.parent_path() : options.analyses_dir;
        const fs::path awaited = (analyses.empty() ? fs::path(".") : analyses) / (base + "_xy_rel.w.gz");
        if (!wait_for(awaited, options.wait_seconds, options.poll_seconds, log)) {
            if (stop_requested()) return;
            throw InputError(awaited.string(), options.wait_seconds > 0
                                                   ? "not there after waiting " + show_seconds(options.wait_seconds) + " s"
                                                   : "not there (no wait asked: --wait SECONDS)");
        }
        if (options.wait_seconds > 0) timed("analysis awaited");
        for (const std::string& gz : analyses_of(awaited.parent_path(), base)) {
            gunzip_file(awaited.parent_path() / gz, scratch / gz.substr(0, gz.size() - 3));
            log.line("unpacked analysis " + gz);
        }
        timed("analyses found and unpacked");

        std::set<std::string> before;
        for (const auto& e : fs::directory_iterator(scratch)) before.insert(e.path().filename().string());

        bool converted = convert("volcast", scratch);
        if (stop_requested()) return;
        converted = convert("legcast", scratch) && converted;
        if (stop_requested()) return;
        timed("conversions");

        // The products: what the lists name, and every new *.nc file.
        std::set<std::string> products;
        for (const auto& e : fs::directory_iterator(scratch)) {
            const std::string n = e.path().filename().string();
            if (!e.is_regular_file()) continue;
            const bool named = std::find(listed.begin(), listed.end(), n) != listed.end();
            if (named || (compressed_in_store(n) && !before.count(n))) products.insert(n);
        }
        for (const std::string& p : listed) {
            if (!products.count(p)) problem("product " + p + " was not written");
        }
        fs::create_directories(options.out_dir);
        for (const std::string& p : products) {
            const fs::path target = options.out_dir / stored_name(p);
            try {
                if (compressed_in_store(p)) {
                    gzip_file(scratch / p, target, options.gzip_level);
                } else {
                    copy_into_place(scratch / p, target);
                }
                ++result.products;
                log.line("stored " + target.string());
            } catch (const FileError& e) {
                problem("cannot store " + p + ": " + e.file() + ": " + e.what());
            }
        }
        timed("products gzipped and stored");
    }
};

}  // namespace

ArchiveJob job_for_archive(const fs::path& archive) {
    const std::string file = archive.filename().string();
    if (!ends_with(file, ".tar") || file.size() == 4) {
        throw InputError(archive.string(), "not an archive name NAME.tar");
    }
    const std::string name = file.substr(0, file.size() - 4);
    if (auto fault = scripts::word_fault(name, WordKind::archive_name)) throw InputError(archive.string(), *fault);
    return {name, archive};
}

std::vector<ArchiveJob> jobs_from_list(const fs::path& list) {
    if (!regular_file(list)) throw InputError(list.string(), "no such list");
    ListFile lines(list);
    std::vector<ArchiveJob> jobs;
    std::size_t line_no = 0;
    while (auto raw = lines.next_line()) {
        const std::string name = scripts::list_word(*raw, WordKind::archive_name, list.string(), ++line_no);
        jobs.push_back({name, list.parent_path() / (name + ".tar")});
    }
    return jobs;
}

std::vector<std::string> stored_products(const ArchiveJob& job) {
    const auto members = read_members(job.path, kListNames);
    std::istringstream streams[4];
    for (std::size_t i = 0; i < kListNames.size(); ++i) {
        if (auto it = members.find(kListNames[i]); it != members.end()) streams[i].str(it->second);
    }
    std::vector<std::string> names;
    for (const std::string& p : listed_products(streams[0], streams[1], streams[2], streams[3])) {
        names.push_back(stored_name(p));
    }
    return names;
}

bool products_complete(const ArchiveJob& job, const BatchOptions& options) {
    try {
        const std::vector<std::string> names = stored_products(job);
        if (names.empty()) return false;
        for (const std::string& n : names) {
            if (product_name_fault(n) || !regular_file(options.out_dir / n)) return false;
        }
        return true;
    } catch (const FileError&) {
        return false;
    }
}

ArchiveResult convert_archive(const ArchiveJob& job, const BatchOptions& options) {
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
            write_file_atomically(result_path(options.logs_dir, job.name), summary_line(result) + "\n");
        } catch (const FileError&) {
        }
        return result;
    }
    // An outcome from an earlier run must not stand for this one.
    fs::remove(result_path(options.logs_dir, job.name), ec);

    try {
        const Log log(result.log);
        log.line("archive " + job.path.string());
        try {
            const Scratch scratch(options.scratch_dir, job.name);
            log.line("scratch directory " + scratch.path().string());
            Conversion{job, options, log, result}.run(scratch.path());
        } catch (const FileError& e) {
            result.problems.push_back(e.file() + ": " + e.what());
            log.line(result.problems.back());
        } catch (const std::exception& e) {
            result.problems.push_back(e.what());
            log.line(result.problems.back());
        }
        if (stop_requested()) {
            result.status = Status::interrupted;
        } else {
            result.status = result.problems.empty() ? Status::ok : Status::failed;
        }
        result.seconds = seconds_since(t0);
        log.line(status_word(result.status) + ": " + std::to_string(result.products) + " products in " +
                 show_seconds(result.seconds) + " s");
    } catch (const FileError& e) {
        // No log: the outcome still says what happened.
        result.status = Status::failed;
        result.problems.push_back(e.file() + ": " + e.what());
        result.seconds = seconds_since(t0);
    }
    try {
        write_file_atomically(result_path(options.logs_dir, job.name), summary_line(result) + "\n");
    } catch (const FileError& e) {
        result.problems.push_back(e.file() + ": " + e.what());
    }
    return result;
}

}  // namespace radar::batch
