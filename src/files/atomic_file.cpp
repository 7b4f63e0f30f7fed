#include "files/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/errors.h"

namespace radar {

namespace {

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

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path final_path, std::string name)
    : final_(std::move(final_path)), name_(name.empty() ? final_.string() : std::move(name)) {
    std::filesystem::path dir = final_.parent_path();
    std::string pattern =
        (dir.empty() ? std::string() : dir.string() + "/") + "." + final_.filename().string() + ".tmp.XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        throw ProductError(name_, std::string("cannot create: ") + std::strerror(errno));
    }
    // mkstemp makes the file private; the product gets the usual permissions.
    ::fchmod(fd, default_file_mode());
    ::close(fd);
    temp_ = pattern;
    open_ = true;
}

AtomicFile::~AtomicFile() { abandon(); }

void AtomicFile::commit() {
    if (!open_) return;
    if (std::rename(temp_.c_str(), final_.c_str()) != 0) {
        const int saved = errno;
        abandon();
        throw ProductError(name_, std::string("cannot rename into place: ") + std::strerror(saved));
    }
    open_ = false;
}

void AtomicFile::abandon() {
    if (!open_) return;
    std::remove(temp_.c_str());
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
