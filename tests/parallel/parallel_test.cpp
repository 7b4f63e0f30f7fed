// The thread pool and the two-buffer pipeline: every index done once, steps
// used in order with the buffer they were made in, a step never made into a
// buffer still in use, and a failure on either side rethrown to the caller
// with the threads left ready for the next call.
#include "parallel/parallel.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace radar {
namespace {

TEST(ParallelFor, DoesEveryIndexOnceAndRethrows) {
    for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{1000}}) {
        std::vector<std::atomic<int>> seen(n);
        parallel_for(n, 3, [&](std::size_t first, std::size_t last) {
            for (std::size_t i = first; i < last; ++i) ++seen[i];
        });
        for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(seen[i].load(), 1) << n << ' ' << i;
    }
    EXPECT_THROW(parallel_for(100, 1,
                              [](std::size_t first, std::size_t last) {
                                  if (first <= 42 && 42 < last) throw std::runtime_error("bad");
                              }),
                 std::runtime_error);
    std::atomic<int> after{0};
    parallel_for(10, 1, [&](std::size_t first, std::size_t last) { after += static_cast<int>(last - first); });
    EXPECT_EQ(after.load(), 10);
}

// A loop may start another from a body, or while a background loop is
// under way: the inner one runs on its caller's thread, every index once.
TEST(ParallelFor, ALoopInsideALoopRunsAlone) {
    std::vector<std::atomic<int>> seen(40 * 50);
    parallel_for(40, 1, [&](std::size_t first, std::size_t last) {
        for (std::size_t a = first; a < last; ++a) {
            parallel_for(50, 1, [&](std::size_t f, std::size_t l) {
                for (std::size_t b = f; b < l; ++b) ++seen[a * 50 + b];
            });
        }
    });
    for (std::size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i].load(), 1) << i;
    std::atomic<int> outer{0}, inner{0};
    const RangeBody count_outer = [&](std::size_t first, std::size_t last) { outer += static_cast<int>(last - first); };
    BackgroundLoop background(1000, 1, count_outer);
    parallel_for(1000, 1, [&](std::size_t first, std::size_t last) { inner += static_cast<int>(last - first); });
    background.wait();
    EXPECT_EQ(outer.load(), 1000);
    EXPECT_EQ(inner.load(), 1000);
}

// A background loop goes on while its caller does other work, is done whole
// by wait(), and its failure comes out of wait().
TEST(BackgroundLoop, IsDoneByWaitAndRethrowsThere) {
    std::vector<std::atomic<int>> seen(5000);
    const RangeBody body = [&](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i) ++seen[i];
    };
    {
        BackgroundLoop loop(seen.size(), 1, body);
        loop.wait();
        loop.wait();  // a second wait does nothing
    }
    for (std::size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i].load(), 1) << i;
    const RangeBody failing = [](std::size_t first, std::size_t last) {
        if (first <= 4321 && 4321 < last) throw std::runtime_error("bad");
    };
    BackgroundLoop loop(5000, 1, failing);
    EXPECT_THROW(loop.wait(), std::runtime_error);
    // Left ready for the next loop.
    { BackgroundLoop again(5000, 1, body); }
    for (std::size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i].load(), 2) << i;
}

TEST(Pipeline, UsesEachStepInOrderFromTheBufferItWasMadeIn) {
    constexpr std::size_t kSteps = 200;
    constexpr std::size_t kItems = 64;
    for (const unsigned threads : {1u, 4u, 64u}) {
        SCOPED_TRACE(threads);
        const ThreadLimit limit(threads);
        std::array<std::vector<std::size_t>, 2> buffers{std::vector<std::size_t>(kItems),
                                                        std::vector<std::size_t>(kItems)};
        std::array<std::atomic<int>, 2> in_use{};
        std::atomic<int> clashes{0};
        std::vector<std::size_t> used;
        pipeline(
            kSteps, kItems, 8,
            [&](std::size_t step, int buffer, std::size_t first, std::size_t last) {
                if (in_use[static_cast<std::size_t>(buffer)].load() != 0) ++clashes;
                auto& b = buffers[static_cast<std::size_t>(buffer)];
                for (std::size_t i = first; i < last; ++i) b[i] = step * 1000 + i;
            },
            [&](std::size_t step, int buffer) {
                ++in_use[static_cast<std::size_t>(buffer)];
                const auto& b = buffers[static_cast<std::size_t>(buffer)];
                for (std::size_t i = 0; i < b.size(); ++i) ASSERT_EQ(b[i], step * 1000 + i) << step;
                used.push_back(step);
                --in_use[static_cast<std::size_t>(buffer)];
            });
        EXPECT_EQ(clashes.load(), 0);
        ASSERT_EQ(used.size(), kSteps);
        for (std::size_t s = 0; s < kSteps; ++s) ASSERT_EQ(used[s], s);
    }
}

TEST(Pipeline, AFailureOnEitherSideReachesTheCaller) {
    std::vector<std::size_t> used;
    const auto use = [&](std::size_t step, int) { used.push_back(step); };
    EXPECT_THROW(pipeline(
                     10, 100, 1,
                     [](std::size_t step, int, std::size_t first, std::size_t last) {
                         if (step == 4 && first <= 50 && 50 < last) throw std::runtime_error("make");
                     },
                     use),
                 std::runtime_error);
    // Steps before the failed one are used; none after it.
    EXPECT_EQ(used, (std::vector<std::size_t>{0, 1, 2, 3}));
    std::atomic<std::size_t> made{0};
    EXPECT_THROW(pipeline(
                     10, 1, 1, [&](std::size_t, int, std::size_t, std::size_t) { ++made; },
                     [](std::size_t step, int) {
                         if (step == 2) throw std::runtime_error("use");
                     }),
                 std::runtime_error);
    EXPECT_EQ(made.load(), 4u) << "the steps up to the one after the failed use, no more";
    used.clear();
    pipeline(3, 0, 1, [](std::size_t, int, std::size_t, std::size_t) {}, use);
    EXPECT_EQ(used, (std::vector<std::size_t>{0, 1, 2}));
}

// What the steps are used for is prepared on the calling thread while the
// first step is made, before any step is used (also when there is none).
TEST(Pipeline, PreparesMeanwhileBeforeTheFirstUse) {
    const auto caller = std::this_thread::get_id();
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{5}}) {
        std::vector<std::string> events;
        std::atomic<int> made{0};
        pipeline(
            count, 10, 1, [&](std::size_t, int, std::size_t first, std::size_t last) { made += static_cast<int>(last - first); },
            [&](std::size_t step, int) { events.push_back("use " + std::to_string(step)); },
            [&] {
                EXPECT_EQ(std::this_thread::get_id(), caller);
                events.push_back("prepared");
            });
        ASSERT_EQ(events.size(), count + 1);
        EXPECT_EQ(events.front(), "prepared");
        EXPECT_EQ(made.load(), static_cast<int>(10 * count));
    }
    std::vector<std::size_t> used;
    EXPECT_THROW(pipeline(
                     3, 10, 1, [](std::size_t, int, std::size_t, std::size_t) {},
                     [&](std::size_t step, int) { used.push_back(step); }, [] { throw std::runtime_error("prepare"); }),
                 std::runtime_error);
    EXPECT_TRUE(used.empty());
}

// One thread: every range on the caller's thread.
TEST(ThreadLimit, OfOneRunsEveryLoopOnTheCaller) {
    const ThreadLimit limit(1);
    const auto caller = std::this_thread::get_id();
    std::atomic<int> elsewhere{0};
    parallel_for(10000, 1, [&](std::size_t, std::size_t) {
        if (std::this_thread::get_id() != caller) ++elsewhere;
    });
    EXPECT_EQ(elsewhere.load(), 0);
}

// The CPUs are those of the affinity mask, not the machine's.
TEST(Threads, CountTheCpusOfTheAffinityMask) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    const int cpus = CPU_COUNT(&all);
    EXPECT_EQ(available_cpus(), static_cast<unsigned>(cpus));
    if (cpus < 2) GTEST_SKIP() << "one CPU: no smaller mask to set";
    // A mask of the first two CPUs allowed, as taskset -c would set it.
    cpu_set_t two;
    CPU_ZERO(&two);
    int taken = 0;
    for (int c = 0; c < CPU_SETSIZE && taken < 2; ++c) {
        if (CPU_ISSET(c, &all)) {
            CPU_SET(c, &two);
            ++taken;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    const unsigned seen = available_cpus();
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(seen, 2u);
}

TEST(Threads, TheSettingOverridesTheCpusWhenItIsAWholeNumberFromOne) {
    struct Case {
        const char* setting;
        unsigned cpus, expected;
    };
    const Case cases[] = {
        {nullptr, 6, 6}, {"3", 6, 3}, {"12", 6, 12}, {"1", 16, 1},  {"1000", 4, 256}, {"0", 6, 6},
        {"-2", 6, 6},    {"", 6, 6},  {"4x", 6, 6},  {" 4", 6, 4}, {"99999999999999999999", 6, 6}, {nullptr, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(thread_count(c.setting, c.cpus), c.expected) << (c.setting ? c.setting : "unset") << " " << c.cpus;
    }
}

// Shares add up to the CPUs when there are at least as many CPUs as
// workers, differ by at most one, and are never 0.
TEST(Threads, SharesDealTheCpusOutEvenly) {
    for (unsigned cpus = 1; cpus <= 20; ++cpus) {
        for (unsigned workers = 1; workers <= 10; ++workers) {
            unsigned sum = 0, least = ~0u, most = 0;
            for (unsigned w = 0; w < workers; ++w) {
                const unsigned s = cpu_share(cpus, workers, w);
                sum += s;
                least = std::min(least, s);
                most = std::max(most, s);
            }
            EXPECT_GE(least, 1u);
            EXPECT_LE(most - least, 1u) << cpus << " " << workers;
            EXPECT_EQ(sum, std::max(cpus, workers)) << cpus << " " << workers;
        }
    }
    EXPECT_EQ(cpu_share(16, 3, 0), 6u);
    EXPECT_EQ(cpu_share(16, 3, 2), 5u);
}

// Whether this thread has SIGINT, SIGTERM and SIGHUP all blocked.
bool ending_signals_blocked() {
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    return sigismember(&mask, SIGINT) == 1 && sigismember(&mask, SIGTERM) == 1 && sigismember(&mask, SIGHUP) == 1;
}

// Only the main thread takes the signals that end a program: every thread
// started here begins with them blocked, and the caller's mask is as it was.
TEST(Threads, TakeNoSignalThatEndsTheProgram) {
    ASSERT_FALSE(ending_signals_blocked());
    bool blocked = false;
    start_thread([&] { blocked = ending_signals_blocked(); }).join();
    EXPECT_TRUE(blocked);
    EXPECT_FALSE(ending_signals_blocked());

    const pthread_t main_thread = pthread_self();
    std::atomic<int> unblocked_workers{0};
    const auto check = [&] {
        if (!pthread_equal(pthread_self(), main_thread) && !ending_signals_blocked()) ++unblocked_workers;
    };
    parallel_for(1000, 1, [&](std::size_t, std::size_t) { check(); });
    pipeline(
        8, 100, 1, [&](std::size_t, int, std::size_t, std::size_t) { check(); }, [&](std::size_t, int) { check(); });
    EXPECT_EQ(unblocked_workers.load(), 0);
    EXPECT_FALSE(ending_signals_blocked());
}

}  // namespace
}  // namespace radar
