#include "files/background_flush.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>

#include "parallel/parallel.h"

namespace radar {

struct BackgroundFlush::Job {
    int fd = -1;
    bool queued = false;   // waiting in the queue
    bool running = false;  // being flushed now
    bool again = false;    // asked for again while running
    int error = 0;         // the first failure
};

namespace {

// One thread flushes for the whole program, one file at a time (flushes of
// several files at once only wait for the same disk).  Made once and never
// destroyed: the thread may still be waiting when the program ends.
class Flusher {
public:
    static Flusher& instance() {
        static Flusher* const flusher = new Flusher;
        return *flusher;
    }

    void request(const std::shared_ptr<BackgroundFlush::Job>& job) {
        {
            const std::lock_guard lock(mutex_);
            if (job->running) {
                job->again = true;
                return;
            }
            if (job->queued) return;
            job->queued = true;
            queue_.push_back(job);
            if (!started_) {
                try {
                    start_thread([this] { run(); }).detach();
                    started_ = true;
                } catch (const std::system_error&) {
                    // No thread: the file's own flush does it all later.
                    job->queued = false;
                    queue_.pop_back();
                    return;
                }
            }
        }
        work_.notify_one();
    }

    // Waits until the job is neither queued nor running (`drop`: takes it
    // out of the queue instead of waiting for it there).
    int wait(const std::shared_ptr<BackgroundFlush::Job>& job, bool drop) {
        std::unique_lock lock(mutex_);
        if (drop && job->queued) {
            job->queued = false;
            std::erase(queue_, job);
        }
        if (drop) job->again = false;
        done_.wait(lock, [&] { return !job->running && !job->queued; });
        return job->error;
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            work_.wait(lock, [&] { return !queue_.empty(); });
            const std::shared_ptr<BackgroundFlush::Job> job = queue_.front();
            queue_.pop_front();
            job->queued = false;
            job->running = true;
            lock.unlock();
            const int error = ::fdatasync(job->fd) == 0 ? 0 : errno;
            lock.lock();
            job->running = false;
            if (error != 0 && job->error == 0) job->error = error;
            if (job->again) {
                job->again = false;
                job->queued = true;
                queue_.push_back(job);
            }
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable work_, done_;
    std::deque<std::shared_ptr<BackgroundFlush::Job>> queue_;
    bool started_ = false;
};

}  // namespace

BackgroundFlush::BackgroundFlush(int fd) : job_(std::make_shared<Job>()) {
    job_->fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (job_->fd < 0) throw std::system_error(errno, std::generic_category(), "dup");
}

BackgroundFlush::~BackgroundFlush() {
    Flusher::instance().wait(job_, true);
    ::close(job_->fd);
}

void BackgroundFlush::request() { Flusher::instance().request(job_); }

int BackgroundFlush::wait() { return Flusher::instance().wait(job_, false); }

}  // namespace radar
