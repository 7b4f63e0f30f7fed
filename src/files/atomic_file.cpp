#include "files/atomic_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

#include "files/errors.h"

namespace radar {

namespace {

std::string why(int error) { return std::strerror(error); }

// Whether a file of `bytes` is beyond the process's file size limit.
bool beyond_size_limit(std::uintmax_t bytes) {
    struct rlimit limit {};
    return ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && bytes > limit.rlim_cur;
}

[[noreturn]] void no_room(const std::string& name, std::uintmax_t bytes, int error) {
    throw ProductError(name, "no room for it (" + std::to_string(bytes) + " bytes): " + why(error));
}

// The process's umask, read without changing it where the kernel shows it:
// umask() can only be read by setting it, which would briefly give files that
// other threads create meanwhile no mask at all.
mode_t current_umask() {
    if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f) != nullptr) {
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        }
        std::fclose(f);
        if (found) return static_cast<mode_t>(mask);
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

mode_t default_file_mode() { return static_cast<mode_t>(0666 & ~current_umask()); }

// ------------------------------------------------------- hidden temporaries
// The names of the hidden temporaries that exist now, for the signal
// handler: fixed storage, a slot's name written before it is marked in use.

constexpr std::size_t kSlots = 64;
constexpr std::size_t kPathBytes = 4096;
std::array<std::array<char, kPathBytes>, kSlots> temp_names{};
std::array<std::atomic<bool>, kSlots> temp_in_use{};
std::array<struct sigaction, NSIG> previous{};

// Threads inside a window: between making a hidden temporary (or a hidden
// link) and registering it, or while they hold the registry's lock.
std::atomic<int> windows_open{0};

extern "C" void remove_temporaries_and_end(int sig) {
    // A thread in a window holds the signals off; one that takes a signal
    // meanwhile (a thread not started with them blocked) waits for the
    // window to close, so that the temporary being made is registered.  A
    // window makes no system call that can wait long and takes no lock a
    // signalled thread may hold (it allocates nothing).
    while (windows_open.load() != 0) {
    }
    for (std::size_t n = 0; n < kSlots; ++n) {
        if (temp_in_use[n].load()) ::unlink(temp_names[n].data());
    }
    ::sigaction(sig, &previous[static_cast<std::size_t>(sig)], nullptr);
    ::raise(sig);
}

// A window: the three signals blocked in this thread, so that none is taken
// here before the temporary being made is registered, and the window
// counted, so that a thread that takes one elsewhere waits for it.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, sig);
        ::pthread_sigmask(SIG_BLOCK, &set, &old_);
        windows_open.fetch_add(1);
    }
    ~SignalsHeld() {
        windows_open.fetch_sub(1);
        ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t old_;
};

// A test seam: with RADARCAST_TEST_STOP_AT_TEMPORARY set to the beginning
// of a final name, the program stops itself (SIGSTOP) inside the window of
// the first such output's hidden temporary, once that exists and before it
// is registered, so that a test can send a signal at exactly that point.
std::string stop_prefix;
std::atomic<bool> stopped_once{false};

bool stop_wanted(const std::filesystem::path& target) {
    return !stop_prefix.empty() && target.filename().string().rfind(stop_prefix, 0) == 0 && !stopped_once.exchange(true);
}

void install_handlers() {
    static const bool installed = [] {
        if (const char* prefix = std::getenv("RADARCAST_TEST_STOP_AT_TEMPORARY")) stop_prefix = prefix;
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
            struct sigaction old {};
            ::sigaction(sig, nullptr, &old);
            if (old.sa_handler == SIG_IGN) continue;  // ignored (nohup): stays ignored
            struct sigaction mine {};
            mine.sa_handler = remove_temporaries_and_end;
            sigemptyset(&mine.sa_mask);
            mine.sa_flags = 0;
            ::sigaction(sig, &mine, &previous[static_cast<std::size_t>(sig)]);
        }
        return true;
    }();
    (void)installed;
}

// Registers a hidden temporary; returns its slot, or kSlots when all are
// taken (the temporary then only misses the cleanup on a signal).  Outputs
// are made on several threads at once (batchcast's workers): the lock keeps
// two registrations from taking the same slot (the handler only reads).
std::mutex registry_mutex;

// Both are called inside a window.
std::size_t register_temporary(const std::string& path) {
    if (path.size() >= kPathBytes) return kSlots;
    const std::lock_guard lock(registry_mutex);
    for (std::size_t n = 0; n < kSlots; ++n) {
        if (temp_in_use[n].load()) continue;
        std::memcpy(temp_names[n].data(), path.c_str(), path.size() + 1);
        temp_in_use[n].store(true);
        return n;
    }
    return kSlots;
}

void unregister_temporary(const std::string& path) {
    const SignalsHeld held;
    const std::lock_guard lock(registry_mutex);
    for (std::size_t n = 0; n < kSlots; ++n) {
        if (temp_in_use[n].load() && path == temp_names[n].data()) temp_in_use[n].store(false);
    }
}

// A hidden name beside `target` that does not exist yet: ".NAME.tmp.XXXXXX".
std::string hidden_pattern(const std::filesystem::path& target) {
    const std::filesystem::path dir = target.parent_path();
    return (dir.empty() ? std::string() : dir.string() + "/") + "." + target.filename().string() + ".tmp.XXXXXX";
}

// ------------------------------------------------------------ files read

struct Reading {
    dev_t device;
    ino_t inode;
    std::string name;
    bool in_use;
};
std::vector<Reading>& readings() {
    static std::vector<Reading> all;
    return all;
}

// The final name behind symbolic links (a link to a link is followed to its
// end; a relative link counts from its own directory).
std::filesystem::path through_links(const std::filesystem::path& path, const std::string& name) {
    std::filesystem::path p = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        const auto status = std::filesystem::symlink_status(p, ec);
        if (ec || !std::filesystem::is_symlink(status)) return p;
        const std::filesystem::path link = std::filesystem::read_symlink(p, ec);
        if (ec) throw ProductError(name, "cannot follow the link: " + ec.message());
        p = link.is_absolute() ? link : p.parent_path() / link;
    }
    throw ProductError(name, "too many levels of symbolic links");
}


}  // namespace

ReadGuard::ReadGuard(dev_t device, ino_t inode, std::string name) {
    auto& all = readings();
    for (slot_ = 0; slot_ < all.size() && all[slot_].in_use; ++slot_) {
    }
    if (slot_ == all.size()) all.push_back({});
    all[slot_] = {device, inode, std::move(name), true};
}

ReadGuard::~ReadGuard() { readings()[slot_].in_use = false; }

AtomicFile::AtomicFile(const std::filesystem::path& final_path, std::string name, Access access)
    : name_(name.empty() ? final_path.string() : std::move(name)) {
    target_ = through_links(final_path, name_);
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0) {
        for (const Reading& r : readings()) {
            if (r.in_use && r.device == st.st_dev && r.inode == st.st_ino) {
                throw ProductError(name_, "is the file being read (" + r.name + "); refused");
            }
        }
    }
    const mode_t mode = default_file_mode();
    const std::filesystem::path dir = target_.parent_path().empty() ? "." : target_.parent_path();
    if (access == Access::any) {
        fd_ = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (fd_ >= 0) {
            temp_ = "/proc/self/fd/" + std::to_string(fd_);
            open_ = true;
            return;
        }
        // Not every filesystem has unnamed files: a hidden temporary then.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            throw ProductError(name_, "cannot create: " + why(errno));
        }
    }
    std::string pattern = hidden_pattern(target_);
    install_handlers();
    const bool stop = stop_wanted(target_);
    int fd = -1;
    int error = 0;
    {
        const SignalsHeld held;
        fd = ::mkstemp(pattern.data());
        if (fd >= 0) {
            if (stop) ::raise(SIGSTOP);
            register_temporary(pattern);
        } else {
            error = errno;
        }
    }
    if (fd < 0) throw ProductError(name_, "cannot create: " + why(error));
    // mkstemp makes the file private; the product gets the usual permissions.
    ::fchmod(fd, mode);
    fd_ = fd;  // kept for flushing: the writer opens the file by its name
    temp_ = pattern;
    named_ = true;
    open_ = true;
}

AtomicFile::~AtomicFile() { abandon(); }

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : target_(std::move(other.target_)),
      name_(std::move(other.name_)),
      temp_(std::move(other.temp_)),
      fd_(std::exchange(other.fd_, -1)),
      named_(std::exchange(other.named_, false)),
      open_(std::exchange(other.open_, false)),
      flushed_(std::exchange(other.flushed_, false)),
      reserved_(std::exchange(other.reserved_, false)),
      early_(std::move(other.early_)) {}

void AtomicFile::flush() {
    if (!open_ || flushed_) return;
    // A write-back that failed in an early flush is told only to that flush.
    const int early = early_ ? early_->wait() : 0;
    early_.reset();
    if (early != 0 || ::fsync(fd_) != 0) {
        const int error = early != 0 ? early : errno;
        abandon();
        throw ProductError(name_, "cannot flush to disk: " + why(error));
    }
    flushed_ = true;
}

void AtomicFile::commit(DirectorySync directory) {
    if (!open_) return;
    flush();
    give_back_room();
    const auto fail = [&](const std::string& what, int error) {
        abandon();
        throw ProductError(name_, what + ": " + why(error));
    };
    if (named_) {
        if (std::rename(temp_.c_str(), target_.c_str()) != 0) fail("cannot rename into place", errno);
        unregister_temporary(temp_.string());
        named_ = false;
        ::close(fd_);
        fd_ = -1;
    } else {
        // Linked in under the final name when there is none yet; otherwise
        // under a hidden name renamed over the existing file in one step.
        if (::linkat(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno != EEXIST) fail("cannot give the file its name", errno);
            std::mt19937_64 random(std::random_device{}());
            install_handlers();
            const bool stop = stop_wanted(target_);
            // ".NAME.tmp." and six digits, written in place: the window
            // allocates nothing.
            std::string hidden = hidden_pattern(target_);
            const std::size_t digits = hidden.size() - 6;
            bool linked = false;
            int link_error = 0, rename_error = 0;
            {
                const SignalsHeld held;
                // Registered before the link is made (removing a name not
                // made yet is harmless).
                for (int attempt = 0; !linked; ++attempt) {
                    std::uint64_t r = random();
                    for (std::size_t n = 0; n < 6; ++n, r /= 10) hidden[digits + n] = static_cast<char>('0' + r % 10);
                    register_temporary(hidden);
                    if (::linkat(AT_FDCWD, temp_.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                        linked = true;
                        break;
                    }
                    link_error = errno;
                    unregister_temporary(hidden);
                    if (link_error != EEXIST || attempt > 100) break;
                }
                if (linked) {
                    if (stop) ::raise(SIGSTOP);
                    if (std::rename(hidden.c_str(), target_.c_str()) != 0) {
                        rename_error = errno;
                        ::unlink(hidden.c_str());
                    }
                    unregister_temporary(hidden);
                }
            }
            if (!linked) fail("cannot give the file its name", link_error);
            if (rename_error != 0) fail("cannot rename into place", rename_error);
        }
        ::close(fd_);
        fd_ = -1;
    }
    open_ = false;
    if (directory == DirectorySync::now) sync_directory(target_);
}

void AtomicFile::check_room(std::uintmax_t bytes) const {
    if (!open_ || bytes == 0) return;
    if (beyond_size_limit(bytes)) no_room(name_, bytes, EFBIG);
    struct statvfs fs {};
    const std::filesystem::path dir = temp_.parent_path().empty() ? "." : temp_.parent_path();
    if (::statvfs(dir.c_str(), &fs) == 0 && fs.f_frsize > 0 &&
        static_cast<std::uintmax_t>(fs.f_bavail) < (bytes + fs.f_frsize - 1) / fs.f_frsize) {
        no_room(name_, bytes, ENOSPC);
    }
}

void AtomicFile::reserve(std::uintmax_t bytes) {
    if (!open_ || fd_ < 0 || bytes == 0) return;
    // Blocks beyond the file's end: its size stays the writer's own, so a
    // writer cutting the file back to what it holds gives nothing back.  A
    // file size limit is not met by such blocks, only by the writes.
    if (beyond_size_limit(bytes)) no_room(name_, bytes, EFBIG);
    if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes)) == 0) {
        reserved_ = true;
        return;
    }
    const int error = errno;
    // A filesystem that cannot reserve space is written as it comes.
    if (error == EOPNOTSUPP || error == ENOSYS) return;
    no_room(name_, bytes, error);
}

void AtomicFile::give_back_room() {
    if (!reserved_ || fd_ < 0) return;
    reserved_ = false;
    // A truncation to the file's own size frees the blocks reserved beyond
    // it.  Freeing blocks can wait for the disk's queue (a filesystem that
    // discards freed blocks does so there and then), so this is done once
    // the file is flushed, not while products are on their way.  Failing,
    // the blocks stay the file's: its contents are whole either way.
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && ::ftruncate(fd_, st.st_size) != 0) {
        // Kept as they are.
    }
}

void install_cleanup_handlers() { install_handlers(); }

void sync_directory(const std::filesystem::path& target) {
    const std::filesystem::path dir = target.parent_path().empty() ? "." : target.parent_path();
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // some filesystems cannot sync a directory; the rename stands
    ::close(fd);
}


void AtomicFile::start_writeback() {
    if (!open_ || fd_ < 0) return;
    ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
    if (!early_) {
        try {
            early_ = std::make_unique<BackgroundFlush>(fd_);
        } catch (const std::system_error&) {
            return;  // no descriptor to spare: the commit's flush does it all
        }
    }
    early_->request();
}

void AtomicFile::abandon() {
    early_.reset();
    if (!open_) return;
    if (named_) {
        std::remove(temp_.c_str());
        unregister_temporary(temp_.string());
        named_ = false;
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    open_ = false;
}

void write_file_atomically(const std::filesystem::path& path, const std::string& text) {
    AtomicFile out(path);
    std::FILE* f = std::fopen(out.temp_path().c_str(), "wb");
    if (f == nullptr) {
        throw ProductError(path.string(), std::string("cannot write: ") + std::strerror(errno));
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        throw ProductError(path.string(), "cannot write: " + std::string(std::strerror(errno)));
    }
    out.commit();
}

}  // namespace radar
