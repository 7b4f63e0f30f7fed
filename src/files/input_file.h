#pragma once
// An input file opened the one checked way: without blocking (a FIFO with no
// writer, a terminal or a device is not waited on) and known to be a regular
// file before a byte of it is read.  The descriptor is kept, so that what was
// checked is what is read: a library that opens files by name is given
// path(), which names this very file.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <streambuf>
#include <string>

namespace radar {

class InputFile {
public:
    // Opens `path` for reading.  Throws InputError naming `name` when it
    // cannot be opened ("<doing>: <reason>") or is not a regular file
    // ("<doing>: a FIFO or pipe, not a regular file"); `doing` says what was
    // tried ("open", "cannot open the list").
    InputFile(const std::filesystem::path& path, std::string name, const std::string& doing = "open");
    // The same, but nothing when there is no file of that name (an optional
    // input, or a list that is then created).
    static std::optional<InputFile> open_existing(const std::filesystem::path& path, std::string name,
                                                  const std::string& doing);
    ~InputFile();
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    int fd() const { return fd_; }
    const std::string& name() const { return name_; }
    // The file's size when it was opened.
    std::uint64_t size() const { return size_; }
    dev_t device() const { return device_; }
    ino_t inode() const { return inode_; }
    // A name that opens this same file (/proc/self/fd/N), for libraries that
    // take a path; the path it was opened by where /proc is not mounted.
    std::filesystem::path path() const;

    // Reads up to `n` bytes at `offset`; fewer only at the end of the file.
    // Throws InputError on a read error.
    std::size_t read_at(std::uint64_t offset, void* into, std::size_t n) const;

    // Closes the descriptor now (the destructor does it otherwise).
    void close();

private:
    InputFile() = default;
    // Opens; false (nothing thrown) for a name that does not exist when `missing_ok`.
    bool open(const std::filesystem::path& path, const std::string& doing, bool missing_ok);
    int fd_ = -1;
    std::string name_;
    std::filesystem::path opened_as_;
    std::uint64_t size_ = 0;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

// A text input read as a stream from an InputFile.  A read error sets the
// stream's badbit; read_error() then gives its errno.
class InputStream : public std::istream {
public:
    explicit InputStream(InputFile file);
    InputStream(const std::filesystem::path& path, std::string name, const std::string& doing)
        : InputStream(InputFile(path, std::move(name), doing)) {}
    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;

    const InputFile& file() const { return file_; }
    int read_error() const { return buffer_.error; }

private:
    struct Buffer : std::streambuf {
        static constexpr std::size_t kBytes = 64 * 1024;
        Buffer(int file, std::istream& stream) : fd(file), owner(stream), bytes(new char[kBytes]) {}
        int_type underflow() override;
        int fd;
        std::istream& owner;
        int error = 0;
        std::unique_ptr<char[]> bytes;
    };
    InputFile file_;
    Buffer buffer_;
};

// "a FIFO or pipe", "a directory", "a device", ... for `mode` (st_mode).
std::string file_kind(mode_t mode);

}  // namespace radar
