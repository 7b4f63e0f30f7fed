/*
 * Gives a run and its archives directories of their own and clears those that dead runs left
 * behind. The link between the two is the name: run_directory_name writes the process id, start
 * time and host into it, and left_by_dead_run reads them back and compares them with what /proc
 * says now. Both go through start_time and host_name, so a change to either form must suit writer
 * and reader alike. The two scratch classes own their directory from constructor to destructor.
 */
#include "batch/scratch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "files/errors.h"

namespace radar::batch {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPrefix = "batchcast-run-";

// When process `pid` started, in clock ticks since the boot (field 22 of
// /proc/PID/stat); nothing when there is no such process.
std::optional<unsigned long long> start_time(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return std::nullopt;
    // The command name (field 2) is in parentheses and may hold anything.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    // The first word after the parenthesis is field 3, so the count starts there: in "7 (a b) S 1
    // ..." the S is n = 3, and the 20th word is n = 22.
    for (int n = 3; n <= 22 && fields >> field; ++n) {
        if (n == 22) return std::strtoull(field.c_str(), nullptr, 10);
    }
    return std::nullopt;
}

// The host's name as it may stand in a file name.
std::string host_name() {
    char host[256] = {};
    // One byte is held back so that the zeroed array keeps its terminator even when a long name is
    // cut.
    if (::gethostname(host, sizeof host - 1) != 0) return "localhost";
    std::string h = host;
    for (char& c : h) {
        const bool fit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
        if (!fit) c = '_';
    }
    return h.empty() ? "localhost" : h;
}

}  // namespace

std::string run_directory_name() {
    const pid_t pid = ::getpid();
    return kPrefix + std::to_string(pid) + "-" + std::to_string(start_time(pid).value_or(0)) + "@" + host_name();
}

bool left_by_dead_run(const std::string& name) {
    if (name.rfind(kPrefix, 0) != 0) return false;
    const std::size_t at = name.find('@');
    if (at == std::string::npos || name.substr(at + 1) != host_name()) return false;
    // For "batchcast-run-412-98765@node1" on node1 this is "412-98765", with the dash at 3.
    const std::string id = name.substr(std::strlen(kPrefix), at - std::strlen(kPrefix));  // PID-START
    const std::size_t dash = id.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 == id.size() ||
        id.find_first_not_of("0123456789-") != std::string::npos || id.find('-', dash + 1) != std::string::npos) {
        return false;
    }
    const long pid = std::strtol(id.substr(0, dash).c_str(), nullptr, 10);
    const unsigned long long started = std::strtoull(id.substr(dash + 1).c_str(), nullptr, 10);
    if (pid <= 0 || pid == ::getpid()) return false;
    const auto now = start_time(static_cast<pid_t>(pid));
    // Without /proc nothing can be told: only a process surely gone is dead.
    if (!now && !fs::exists("/proc/self/stat")) return false;
    return !now || *now != started;
}

std::vector<fs::path> clear_dead_scratch(const fs::path& scratch_dir) {
    std::vector<fs::path> removed;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(scratch_dir, ec)) {
        const std::string name = e.path().filename().string();
        std::error_code kind;
        // is_directory follows links, so the symlink test is what keeps a link to a directory from
        // being taken for one.
        if (!e.is_directory(kind) || e.is_symlink(kind) || !left_by_dead_run(name)) continue;
        std::error_code gone;
        fs::remove_all(e.path(), gone);
        // A directory that could not be removed completely is left out of the list and stops
        // nothing.
        if (!gone) removed.push_back(e.path());
    }
    return removed;
}

RunScratch::RunScratch(const fs::path& scratch_dir) : path_(scratch_dir / run_directory_name()) {
    // mkdir fails when the name already exists, so a run does not silently take over a directory;
    // mode 0700 keeps other users out.
    if (::mkdir(path_.c_str(), 0700) != 0) {
        throw ProductError(scratch_dir.string(), std::string("cannot make a scratch directory: ") + std::strerror(errno));
    }
}

RunScratch::~RunScratch() {
    // The error code form is used because an exception leaving a destructor would end the program.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

ArchiveScratch::ArchiveScratch(const fs::path& run_dir, const std::string& name) {
    // mkdtemp replaces the six X in the string itself, so path_ can be set from it only after the
    // call has succeeded.
    std::string pattern = (run_dir / (name + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw ProductError(run_dir.string(), std::string("cannot make a scratch directory: ") + std::strerror(errno));
    }
    path_ = pattern;
}

ArchiveScratch::~ArchiveScratch() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

}  // namespace radar::batch
