#include "batch/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include "batch/stop.h"

extern char** environ;

namespace radar::batch {

namespace {

// The environment with `env` set.
std::vector<std::string> environment(const std::vector<std::pair<std::string, std::string>>& env) {
    std::vector<std::string> out;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const auto& [name, value] : env) replaced = replaced || entry.rfind(name + "=", 0) == 0;
        if (!replaced) out.push_back(entry);
    }
    for (const auto& [name, value] : env) out.push_back(name + "=" + value);
    return out;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// In the child, between fork and exec: only system calls.  Reports a failure
// as its errno on `report` and ends.
[[noreturn]] void become(char* const* argv, char* const* envp, const char* workdir, int log_fd, int report,
                         pid_t parent, bool keep_hangup_ignored) {
    int error = 0;
    ::setpgid(0, 0);
    // Ended with batchcast: SIGTERM, which lets a converter remove its temporaries.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);  // batchcast died before the line above
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig) {
        if (sig == SIGKILL || sig == SIGSTOP || (sig == SIGHUP && keep_hangup_ignored)) continue;
        ::sigaction(sig, &dfl, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const int null = ::open("/dev/null", O_RDONLY);
    if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(log_fd, 1) < 0 || ::dup2(log_fd, 2) < 0 || ::chdir(workdir) != 0) {
        error = errno;
    } else {
        ::execve(argv[0], argv, envp);
        error = errno;
    }
    [[maybe_unused]] const ssize_t n = ::write(report, &error, sizeof error);
    ::_exit(127);
}

// Waits until `pid` has ended, without reaping it, so that the handler can
// never signal a process id that has been reused.  Sends SIGKILL to its
// group when it outlasts a stop request by `kill_after` seconds.
void wait_for_end(pid_t pid, double kill_after) {
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    std::chrono::steady_clock::time_point stop_seen{};
    bool killed = false;
    for (;;) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | WNOHANG) == 0 && info.si_pid == pid) {
            break;
        }
        if (stop_requested() && !killed) {
            const auto now = std::chrono::steady_clock::now();
            if (stop_seen == std::chrono::steady_clock::time_point{}) stop_seen = now;
            if (std::chrono::duration<double>(now - stop_seen).count() >= kill_after) {
                ::kill(-pid, SIGKILL);
                killed = true;
            }
        }
        // The pidfd becomes readable when the child ends; without one
        // (an old kernel) this is a short nap.
        struct pollfd p {pidfd, POLLIN, 0};
        ::poll(&p, pidfd >= 0 ? 1 : 0, 50);
    }
    if (pidfd >= 0) ::close(pidfd);
}

}  // namespace

std::string ChildExit::describe() const {
    if (!started) return "cannot start: " + error;
    if (signal != 0) return "ended by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
    return "exit status " + std::to_string(status);
}

ChildExit run_child(const std::vector<std::string>& argv, const std::filesystem::path& workdir, int log_fd,
                    const std::vector<std::pair<std::string, std::string>>& env, double kill_after) {
    ChildExit result;
    std::vector<std::string> args = argv;
    std::vector<std::string> envs = environment(env);
    const std::vector<char*> arg_p = pointers(args);
    const std::vector<char*> env_p = pointers(envs);
    const std::string dir = workdir.string();
    const bool keep_hangup_ignored = hangup_ignored();

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        result.error = std::strerror(errno);
        return result;
    }
    // No handler may run in the child before it has reset them: every signal
    // is held in this thread across the fork.
    sigset_t all, old;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &old);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) become(arg_p.data(), env_p.data(), dir.c_str(), log_fd, report[1], parent, keep_hangup_ignored);
    const int fork_error = errno;
    if (pid > 0) ::setpgid(pid, pid);  // also here, so that the group exists before a stop can name it
    const int slot = pid > 0 ? register_child(pid) : -1;
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ::close(report[1]);
    if (pid < 0) {
        ::close(report[0]);
        result.error = std::strerror(fork_error);
        return result;
    }
    // A stop requested before the child was registered is passed on here.
    if (stop_requested()) ::kill(-pid, SIGTERM);

    int exec_error = 0;
    ssize_t got = 0;
    while ((got = ::read(report[0], &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);

    wait_for_end(pid, kill_after);
    forget_child(slot);
    int wstatus = 0;
    while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    if (got == static_cast<ssize_t>(sizeof exec_error)) {
        result.error = std::strerror(exec_error);
        return result;
    }
    result.started = true;
    if (WIFEXITED(wstatus)) {
        result.status = WEXITSTATUS(wstatus);
    } else if (WIFSIGNALED(wstatus)) {
        result.signal = WTERMSIG(wstatus);
    }
    return result;
}

}  // namespace radar::batch
