#include "files/background_flush.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/workdir.h"

namespace radar {
namespace {

// The outcome of the flushes asked for, from wait(): 0 for a file the disk
// took, the error of the first that failed otherwise (a pipe cannot be
// flushed), however many requests there were and whether the caller's
// descriptor is still open.
TEST(BackgroundFlush, WaitReportsTheFlushesAskedFor) {
    testing::TempDir dir;
    dir.write("product", std::string(1 << 20, 'x'));
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const int file = ::open((dir / "product").c_str(), O_RDWR);
    ASSERT_GE(file, 0);
    struct Case {
        int fd;
        int requests;
        int expected;
    };
    for (const Case c : {Case{file, 1, 0}, Case{file, 20, 0}, Case{pipe_ends[1], 1, EINVAL},
                         Case{pipe_ends[1], 20, EINVAL}, Case{file, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.fd) + " x " + std::to_string(c.requests));
        BackgroundFlush flush(c.fd);
        for (int n = 0; n < c.requests; ++n) flush.request();
        EXPECT_EQ(flush.wait(), c.expected);
        EXPECT_EQ(flush.wait(), c.expected);  // kept
    }
    // Its own descriptor: the caller's may go first.
    {
        const int fd = ::open((dir / "product").c_str(), O_RDWR);
        BackgroundFlush flush(fd);
        ::close(fd);
        flush.request();
        EXPECT_EQ(flush.wait(), 0);
    }
    ::close(file);
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
}

// Dropped while a request is waiting or under way: nothing is left behind
// that outlives it (AddressSanitizer and ThreadSanitizer see a use after
// its end otherwise).
TEST(BackgroundFlush, EndsWithRequestsOutstanding) {
    testing::TempDir dir;
    dir.write("product", std::string(4 << 20, 'x'));
    for (int n = 0; n < 50; ++n) {
        const int fd = ::open((dir / "product").c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        {
            BackgroundFlush flush(fd);
            flush.request();
            flush.request();
        }
        ::close(fd);
    }
}

}  // namespace
}  // namespace radar
