#pragma once
// Flushes of a file still being written, run on a thread of their own while
// the program goes on computing and writing.  A flush waits for the disk to
// hold what the file had when it began (the disk's own cache included), and
// that wait is most of what making a product durable costs; begun while the
// next fields are made, it is mostly over by the time the product is
// complete, and the flush before its naming finds little left to do.
//
// Requests made while a flush of the file is under way are met by one more
// flush after it.  The first error of any of them is kept for wait(): the
// kernel reports a failed write-back once per open file, so a failure seen
// here would otherwise be lost to the final flush.
#include <memory>

namespace radar {

class BackgroundFlush {
public:
    // For the file open as `fd` (duplicated: the caller's descriptor may be
    // closed meanwhile).  Throws std::system_error when it cannot be.
    explicit BackgroundFlush(int fd);
    // Drops a request not yet begun and waits for a flush under way.
    ~BackgroundFlush();
    BackgroundFlush(const BackgroundFlush&) = delete;
    BackgroundFlush& operator=(const BackgroundFlush&) = delete;

    // Asks for the file to be flushed soon, as it is now.
    void request();
    // Waits for the flushes asked for and returns the error number of the
    // first that failed (0 when none did).  The caller flushes the file
    // itself afterwards.
    int wait();

    struct Job;

private:
    std::shared_ptr<Job> job_;
};

}  // namespace radar
