/*
 * Opens a file, checks through the descriptor that it is a regular one, and keeps that descriptor
 * for all later reading. Both ways of making an InputFile go through open(), which records size,
 * device and inode; path() later compares the last two. Bytes are read either by offset with
 * read_at() or in order through InputStream, which owns its InputFile.
 */
#include "files/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "files/errors.h"

namespace radar {

std::string file_kind(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO or pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISREG(mode)) return "a regular file";
    return "not a regular file";
}

InputFile::InputFile(const std::filesystem::path& path, std::string name, const std::string& doing)
    : name_(std::move(name)) {
    open(path, doing, false);
}

std::optional<InputFile> InputFile::open_existing(const std::filesystem::path& path, std::string name,
                                                  const std::string& doing) {
    InputFile f;
    f.name_ = std::move(name);
    if (!f.open(path, doing, true)) return std::nullopt;
    return f;
}

bool InputFile::open(const std::filesystem::path& path, const std::string& doing, bool missing_ok) {
    opened_as_ = path;
    // O_NONBLOCK: opening a FIFO with no writer returns at once instead of
    // waiting for one; O_NOCTTY: a terminal never becomes ours.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // ENOENT also covers a missing directory in the path and a symbolic link whose target is gone;
    // any other error throws even when a missing file is allowed.
    if (fd_ < 0 && errno == ENOENT && missing_ok) return false;
    if (fd_ < 0) throw InputError(name_, doing + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        // Saved because close() may overwrite errno. The explicit close is needed as well: when
        // the public constructor throws, the destructor does not run.
        const int error = errno;
        close();
        throw InputError(name_, doing + ": " + std::strerror(error));
    }
    if (!S_ISREG(st.st_mode)) {
        close();
        throw InputError(name_, doing + ": " + file_kind(st.st_mode) + ", not a regular file");
    }
    // Reads of a regular file never block; the flag is dropped all the same,
    // so that whoever reads the descriptor sees ordinary reads.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    size_ = static_cast<std::uint64_t>(st.st_size);
    device_ = st.st_dev;
    inode_ = st.st_ino;
    return true;
}

InputFile::~InputFile() { close(); }

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      name_(std::move(other.name_)),
      opened_as_(std::move(other.opened_as_)),
      size_(other.size_),
      device_(other.device_),
      inode_(other.inode_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    // Without this test a move onto itself would close the descriptor it is meant to keep.
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        name_ = std::move(other.name_);
        opened_as_ = std::move(other.opened_as_);
        size_ = other.size_;
        device_ = other.device_;
        inode_ = other.inode_;
    }
    return *this;
}

void InputFile::close() {
    if (fd_ >= 0) ::close(fd_);
    // Resetting to -1 makes a second call harmless, as when the destructor follows an explicit
    // close().
    fd_ = -1;
}

std::filesystem::path InputFile::path() const {
    const std::filesystem::path self = "/proc/self/fd/" + std::to_string(fd_);
    struct stat st {};
    // The /proc name is used only if it leads to the recorded device and inode. After close() it
    // would be /proc/self/fd/-1, which does not exist, so the original path is returned.
    if (::stat(self.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_) return self;
    return opened_as_;
}

std::size_t InputFile::read_at(std::uint64_t offset, void* into, std::size_t n) const {
    auto* out = static_cast<unsigned char*>(into);
    std::size_t got = 0;
    // pread may return less than asked, so the loop goes on from what it has: for 100 bytes, a
    // first read of 60 is followed by one for 40 at offset + 60. It leaves the descriptor's own
    // position alone, so it does not disturb an InputStream's sequential reads.
    while (got < n) {
        const ssize_t r = ::pread(fd_, out + got, n - got, static_cast<off_t>(offset + got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) throw InputError(name_, std::string("read error: ") + std::strerror(errno));
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    return got;
}

// The base starts without a buffer because buffer_ is not yet built; rdbuf() then attaches it and
// clears the badbit that a null buffer sets. file_ must stay declared before buffer_, which takes
// its descriptor number from it.
InputStream::InputStream(InputFile file)
    : std::istream(nullptr), file_(std::move(file)), buffer_(file_.fd(), *this) {
    rdbuf(&buffer_);
}

InputStream::Buffer::int_type InputStream::Buffer::underflow() {
    // Unread bytes are handed out again without a read; the buffer is refilled only once it is
    // used up.
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    for (;;) {
        const ssize_t got = ::read(fd, bytes.get(), kBytes);
        if (got > 0) {
            setg(bytes.get(), bytes.get(), bytes.get() + got);
            return traits_type::to_int_type(*gptr());
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = errno;
            // End of file and a read error both return eof(); badbit and the stored errno tell
            // them apart.
            owner.setstate(std::ios::badbit);
        }
        return traits_type::eof();
    }
}

}  // namespace radar
