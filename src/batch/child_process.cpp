#include "batch/child_process.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace radar::batch {

namespace {

// The running children, for the signal handler: a fixed table, since a
// handler may neither allocate nor lock.
constexpr int kSlots = 1024;
std::atomic<pid_t> g_children[kSlots];
std::atomic<int> g_stop_signal{0};

void on_stop(int sig) {
    int expected = 0;
    g_stop_signal.compare_exchange_strong(expected, sig);
    for (auto& slot : g_children) {
        const pid_t pid = slot.load();
        if (pid > 0) ::kill(pid, SIGTERM);
    }
}

int take_slot(pid_t pid) {
    for (int i = 0; i < kSlots; ++i) {
        pid_t expected = 0;
        if (g_children[i].compare_exchange_strong(expected, pid)) return i;
    }
    return -1;
}

}  // namespace

std::string ChildExit::describe() const {
    if (!started) return "cannot start: " + error;
    if (signal != 0) return "ended by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
    return "exit status " + std::to_string(status);
}

ChildExit run_child(const std::vector<std::string>& argv, const std::filesystem::path& workdir, int log_fd) {
    ChildExit result;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, log_fd, 1);
    posix_spawn_file_actions_adddup2(&actions, log_fd, 2);
    posix_spawn_file_actions_addchdir_np(&actions, workdir.c_str());
    // The child starts with the default signal dispositions.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attr, &all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        result.error = std::strerror(rc);
        return result;
    }
    result.started = true;
    const int slot = take_slot(pid);
    // A stop requested just before the slot was taken is passed on here.
    if (stop_requested()) ::kill(pid, SIGTERM);

    // Wait without reaping, forget the child, then reap it: the handler can
    // never signal a process id that has been reused.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    if (slot >= 0) g_children[slot].store(0);
    int wstatus = 0;
    while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(wstatus)) {
        result.status = WEXITSTATUS(wstatus);
    } else if (WIFSIGNALED(wstatus)) {
        result.signal = WTERMSIG(wstatus);
    }
    return result;
}

void install_stop_handlers() {
    struct sigaction sa {};
    sa.sa_handler = on_stop;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: sleeps and waits wake up
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
}

bool stop_requested() { return g_stop_signal.load() != 0; }
int stop_signal() { return g_stop_signal.load(); }

void sleep_unless_stopped(double seconds) {
    // Short naps, so that a stop that reaches another thread is seen soon.
    const double step = 0.1;
    for (double left = seconds; left > 0 && !stop_requested(); left -= step) {
        const double nap = left < step ? left : step;
        struct timespec ts {};
        ts.tv_sec = static_cast<time_t>(nap);
        ts.tv_nsec = static_cast<long>((nap - static_cast<double>(ts.tv_sec)) * 1e9);
        ::nanosleep(&ts, nullptr);
    }
}

}  // namespace radar::batch
