#pragma once
// An input batchcast reads (an archive, a gzipped analysis, a list): opened
// without waiting (a FIFO without a writer would block open() for ever) and
// taken only when it is a regular file.
#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace radar::batch {

class InputFile {
public:
    // Throws InputError naming `path`: "cannot open: <reason>", or "<what>,
    // not a regular file" for a FIFO, a device, a directory or a socket.
    explicit InputFile(const std::filesystem::path& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    int fd() const { return fd_; }
    const struct stat& status() const { return st_; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    int fd_ = -1;
    struct stat st_ {};
};

// "a FIFO or pipe", "a directory", "a device", "a socket".
std::string file_kind(mode_t mode);

}  // namespace radar::batch
