/*
 * Opens an input and holds its descriptor and status for the object's lifetime, refusing whatever
 * is not a regular file.
 */
#include "batch/input_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/errors.h"

namespace radar::batch {

std::string file_kind(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO or pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

InputFile::InputFile(const std::filesystem::path& path) : path_(path) {
    // With O_NONBLOCK, opening a FIFO that has no writer returns at once, so the type check below
    // can refuse it.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) throw InputError(path.string(), std::string("cannot open: ") + std::strerror(errno));
    if (::fstat(fd_, &st_) != 0) {
        // Saved because close may overwrite errno. The close is explicit since the destructor does
        // not run when a constructor throws.
        const int error = errno;
        ::close(fd_);
        throw InputError(path.string(), std::string("cannot read: ") + std::strerror(error));
    }
    if (!S_ISREG(st_.st_mode)) {
        ::close(fd_);
        throw InputError(path.string(), file_kind(st_.st_mode) + ", not a regular file");
    }
    // A regular file: reads block as usual from here on.
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace radar::batch
