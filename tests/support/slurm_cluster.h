#pragma once
// A small Slurm cluster started by a test: munged with its own key and
// socket, slurmctld and one slurmd per node, every file in the test's
// directory, every daemon stopped by its process id.
//
// Each daemon runs in a network namespace of the test's own (the
// controller's holds a bridge, each node's a veth into it; addresses and
// host names only these namespaces know, bound with NoInAddrAny) and in a
// mount namespace of its own, where the node's scratch directory is
// bind-mounted over the shared scratch path: the output directory is shared
// by all nodes, scratch is node-local, and a node is lost by killing every
// process of its namespace.  Where namespaces cannot be made, every daemon
// listens on 127.0.0.1, each slurmd on a port of its own (scratch is then
// shared, and a lost node's processes are found among the test's
// descendants).
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace radar::testing {

// A TCP port on 127.0.0.1 that nothing listens on right now.
int free_port();

// Polls `ready` every 200 ms for at most `seconds`; whether it came true.
template <typename F>
bool wait_until(F ready, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return ready();
}

struct SlurmClusterOptions {
    int nodes = 1;
    int cpus_per_node = 4;
    std::string extra_config;  // slurm.conf lines of the test's own, last ("MaxArraySize=5\n")
};

// One line of Slurm's job completion log: its NAME=VALUE fields (JobId,
// Name, JobState, NodeList, ArrayJobId, ArrayTaskId, StartTime, EndTime...).
using CompletedJob = std::map<std::string, std::string>;

class SlurmCluster {
public:
    SlurmCluster(std::filesystem::path root, SlurmClusterOptions options);
    ~SlurmCluster();  // stops every daemon and whatever the nodes still run
    SlurmCluster(const SlurmCluster&) = delete;
    SlurmCluster& operator=(const SlurmCluster&) = delete;

    // Starts the daemons and waits (at most 30 s) until every node is idle:
    // in namespaces, else on loopback.  Returns why no cluster could be
    // started here (for GTEST_SKIP), or "" when it is up.
    std::string start();

    bool namespaced() const { return namespaced_; }
    std::filesystem::path conf() const { return root_ / "slurm.conf"; }
    static std::string node(int i) { return "n" + std::to_string(i); }  // n1, n2, ...
    // The scratch path every node's jobs are given, and what node i holds
    // there (the same directory when the nodes share one machine's view).
    std::filesystem::path scratch() const { return root_ / "scratch"; }
    std::filesystem::path node_scratch(int i) const;

    // `command` run by /bin/sh in `dir` as a client of this cluster (SLURM_CONF
    // set to its configuration, in the controller's network), stopped after
    // `seconds`; output appended to dir/sh.log.  Its exit status.
    int client(const std::filesystem::path& dir, const std::string& command, double seconds = 60) const;

    // The state of each node as sinfo gives it ("idle", "down*", ...).
    std::map<std::string, std::string> node_states() const;

    // Node i lost: its slurmd and everything it started killed at once.
    void lose_node(int i);

    std::vector<CompletedJob> completed_jobs() const;

    // The ends of the daemons' logs, for a failure message.
    std::string logs() const;

private:
    std::string start_once();
    bool make_namespaces();
    void write_config() const;
    pid_t spawn(const std::vector<std::string>& argv, const std::string& name) const;
    std::string namespace_name(const std::string& role) const;
    void stop_all();

    std::filesystem::path root_;
    SlurmClusterOptions options_;
    int serial_ = 0;  // this cluster among those the test process starts
    bool namespaced_ = false;
    bool reaping_ = false;  // the test process adopts the daemons' orphans (loopback)
    int ctld_port_ = 0, slurmd_port_ = 0;
    std::vector<int> node_ports_;
    std::vector<std::string> namespaces_;
    pid_t munged_ = -1, slurmctld_ = -1;
    std::vector<pid_t> slurmd_;
};

}  // namespace radar::testing
