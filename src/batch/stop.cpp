#include "batch/stop.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace radar::batch {

namespace {

// The running children, for the signal handler: a fixed table, since a
// handler may neither allocate nor lock.
constexpr int kSlots = 1024;
std::atomic<pid_t> g_children[kSlots];
std::atomic<int> g_stop_signal{0};
std::atomic<int> g_signals_seen{0};
std::atomic<bool> g_hangup_ignored{false};

extern "C" void on_stop(int sig) {
    int expected = 0;
    g_stop_signal.compare_exchange_strong(expected, sig);
    // The first signal asks the converters to stop (they remove their
    // temporaries); a second one does not ask.
    const int kill_with = g_signals_seen.fetch_add(1) == 0 ? SIGTERM : SIGKILL;
    for (auto& slot : g_children) {
        const pid_t pid = slot.load();
        if (pid > 0) ::kill(-pid, kill_with);
    }
}

}  // namespace

void install_stop_handlers() {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        ::sigaction(sig, nullptr, &old);
        if (old.sa_handler == SIG_IGN) {
            if (sig == SIGHUP) g_hangup_ignored.store(true);
            continue;
        }
        struct sigaction sa {};
        sa.sa_handler = on_stop;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;  // no SA_RESTART: sleeps and waits wake up
        ::sigaction(sig, &sa, nullptr);
    }
}

bool stop_requested() { return g_stop_signal.load() != 0; }
int stop_signal() { return g_stop_signal.load(); }
bool hangup_ignored() { return g_hangup_ignored.load(); }

void throw_if_stopped() {
    if (stop_requested()) throw Stopped();
}

void sleep_unless_stopped(double seconds) {
    // Short naps, so that a stop that reaches another thread is seen soon.
    const double step = 0.05;
    for (double left = seconds; left > 0 && !stop_requested(); left -= step) {
        const double nap = left < step ? left : step;
        struct timespec ts {};
        ts.tv_sec = static_cast<time_t>(nap);
        ts.tv_nsec = static_cast<long>((nap - static_cast<double>(ts.tv_sec)) * 1e9);
        ::nanosleep(&ts, nullptr);
    }
}

int register_child(pid_t pid) {
    for (int i = 0; i < kSlots; ++i) {
        pid_t expected = 0;
        if (g_children[i].compare_exchange_strong(expected, pid)) return i;
    }
    return -1;
}

void forget_child(int slot) {
    if (slot >= 0 && slot < kSlots) g_children[slot].store(0);
}

void end_by_stop_signal() {
    const int sig = stop_signal();
    if (sig == 0) return;
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
}

void pause_point(const char* point) {
    static const std::string wanted = [] {
        const char* v = std::getenv("BATCHCAST_PAUSE");
        return std::string(v != nullptr ? v : "");
    }();
    static std::atomic<bool> paused{false};
    const std::size_t colon = wanted.find(':');
    if (colon == std::string::npos || wanted.compare(0, colon, point) != 0 || paused.exchange(true)) return;
    const std::string file = wanted.substr(colon + 1);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
    // Back to the work once stopped: it must see the stop itself.
    while (!stop_requested()) sleep_unless_stopped(1.0);
}

}  // namespace radar::batch
