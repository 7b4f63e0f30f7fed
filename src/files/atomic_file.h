#pragma once
// An output made complete before anything can see it under its final name.
//
// Where the filesystem allows it the file is created without any name (Linux
// O_TMPFILE) and reached by the writer through /proc/self/fd; only a
// complete file is then linked in, so that even a kill -9 leaves nothing
// behind.  Writers that cannot work on such a file (the netCDF-4 library
// opens its files by name and refuses that path) get a hidden temporary
// ".NAME.tmp.XXXXXX" beside the final name instead, removed when the output
// is abandoned and when the program is ended by SIGTERM, SIGINT or SIGHUP
// (only a kill -9 can leave it).
//
// On commit the file is flushed to disk, takes the final name in one step
// (an existing file there is replaced only by a complete new one), and the
// directory is flushed, so that a machine crash cannot leave an empty file
// under the final name.  A final name that is a symbolic link is written
// through: the link's target is replaced, the link stays.  A final name that
// is an input being read (the same file, by device and inode) is refused.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "files/background_flush.h"

namespace radar {

class AtomicFile {
public:
    enum class Access {
        any,    // by descriptor or by name: unnamed where possible
        named,  // the writer needs a real name (a hidden temporary)
    };

    // Reserves the file for `final_path`.  Throws ProductError naming the
    // output (`name`, the final path by default) when it cannot be made, or
    // when the final name is an input being read.
    explicit AtomicFile(const std::filesystem::path& final_path, std::string name = {}, Access access = Access::any);
    ~AtomicFile();  // abandons the file unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    // The file moves with its state; the one moved from holds nothing.
    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&&) = delete;

    // Where the writer opens the file (by name; it may truncate it).
    const std::filesystem::path& temp_path() const { return temp_; }
    // The name it gets: the final name, or the target of the link there.
    const std::filesystem::path& final_path() const { return target_; }

    // Refuses, as a ProductError with the system's reason, a file of
    // `bytes` that cannot fit: beyond the file size limit, or more than the
    // filesystem has free.  Nothing is reserved (for a writer that will
    // empty the file as it opens it).
    void check_room(std::uintmax_t bytes) const;
    // Reserves room for `bytes` on the disk now, beyond the file's end, so
    // that writes within them cannot fail for want of space (a writer whose
    // library cannot recover from a failed write needs that).  Throws
    // ProductError when there is no room; a filesystem that cannot reserve
    // is written as it comes.  What the file does not use is given back once
    // it is flushed, at its commit.
    void reserve(std::uintmax_t bytes);
    // Starts writing what the file holds so far to disk, and flushing it
    // there on a thread of its own (files/background_flush.h), without
    // waiting, so that the flush of the commit has little left to do.
    void start_writeback();
    // Flushes the file to disk (throws ProductError, the file abandoned).
    void flush();
    // Flushes the file unless that is done, gives it its final name and,
    // unless told it will be done later (sync_directory, once for several
    // files), flushes the directory (throws ProductError).
    enum class DirectorySync { now, later };
    void commit(DirectorySync directory = DirectorySync::now);
    // Removes the file now; the final name stays as it was.
    void abandon();

private:
    void give_back_room();

    std::filesystem::path target_;
    std::string name_;
    std::filesystem::path temp_;
    int fd_ = -1;          // the unnamed file while it has no name, or the named one opened for flushing
    bool named_ = false;   // a hidden temporary exists under temp_
    bool open_ = false;
    bool flushed_ = false;
    bool reserved_ = false;  // blocks reserved beyond the end, until the commit
    std::unique_ptr<BackgroundFlush> early_;  // from the first start_writeback()
};

// Flushes the directory that holds `target`, so that its new name survives
// a machine crash (a filesystem that cannot is left as it is).
void sync_directory(const std::filesystem::path& target);

// Installs the handlers that remove hidden temporaries on SIGTERM, SIGINT
// and SIGHUP (a signal ignored at start-up stays ignored).  Every program
// calls it at start-up; an AtomicFile makes sure of it too.
void install_cleanup_handlers();

// Writes `text` to `path` atomically (a text product: a script, a listing).
void write_file_atomically(const std::filesystem::path& path, const std::string& text);

// Files being read that no output may replace, registered for as long as the
// guard lives (an analysis, from opening to closing).
class ReadGuard {
public:
    ReadGuard(dev_t device, ino_t inode, std::string name);
    ~ReadGuard();
    ReadGuard(const ReadGuard&) = delete;
    ReadGuard& operator=(const ReadGuard&) = delete;

private:
    std::size_t slot_;
};

}  // namespace radar
