/*
 * Runs a real Slurm cluster of several nodes on one machine for the tests and takes it down again.
 * start() brings up munged, then tries the controller and nodes in network namespaces of their
 * own, and falls back to loopback ports when that fails. Each attempt goes through start_once,
 * which clears the old state, draws ports, writes the configuration, spawns the daemons and waits
 * for idle nodes. The Slurm commands run through client(), which knows the configuration and the
 * controller's namespace. The two modes find a node's processes differently: by namespace, or by
 * walking the process tree in /proc, for which the test process adopts orphaned job steps. munged
 * serves both attempts and is stopped last, by the destructor.
 */
#include "support/slurm_cluster.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "support/job_archives.h"
#include "support/workdir.h"

// POSIX leaves the declaration of this variable to the program; spawn copies the environment from
// it.
extern "C" char** environ;

namespace radar::testing {

namespace fs = std::filesystem;

// Binding to port 0 lets the kernel choose, and getsockname tells which port it chose. The socket
// is closed again so that a daemon can bind the number; 0 is returned when either call fails.
int free_port() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
        port = ntohs(a.sin_port);
    }
    ::close(s);
    return port;
}

namespace {

// The network the namespaces share: the controller and node i.
const char* const kControllerAddress = "10.201.0.1";
// The last number is 10 + i, so node 1 ends in 11, clear of the controller's 1. The network is a
// /24, which leaves room for nodes up to 244.
std::string node_address(int i) { return "10.201.0." + std::to_string(10 + i); }

// `command -v` is built into the shell, so the check itself needs no installed tool.
bool on_path(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0 ||
           fs::exists("/usr/sbin/" + program);
}

// The quotes keep blanks in a path from splitting it into shell words.
std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// A command of our own, its output discarded; whether it succeeded.
bool quietly(const std::string& command) {
    // system() gives -1 when no shell could be started and otherwise a wait status, so the exit
    // code has to be unpacked before it is compared.
    const int rc = std::system((command + " >/dev/null 2>&1").c_str());
    return rc != -1 && WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
}

// A missing file gives an empty text, so the callers can join the logs of daemons that may never
// have started. Only the last `bytes` bytes of a long file are kept, where the cause of a failed
// start is usually found.
std::string tail(const fs::path& file, std::size_t bytes = 1500) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return "";
    const std::string s = read_file(file);
    return "--- " + file.string() + ":\n" + (s.size() > bytes ? s.substr(s.size() - bytes) : s) + "\n";
}

// The parent of every process, from /proc; the zombies among them in `dead`.
std::map<pid_t, pid_t> parents(std::set<pid_t>* dead = nullptr) {
    std::map<pid_t, pid_t> parent;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc", ec)) {
        const std::string name = e.path().filename().string();
        // Only the entries named by digits alone are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(e.path() / "stat");
        std::string stat;
        // A process can end between the directory listing and this read; it is then left out.
        if (!std::getline(in, stat)) continue;
        // pid (comm) state ppid ...: comm may hold blanks and parentheses.
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        // For "12 (a) b) S 1 ..." the last parenthesis is the one before S, so the state reads as
        // S and the parent as 1.
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        pid_t ppid = 0;
        if (!(rest >> state >> ppid)) continue;
        const auto pid = static_cast<pid_t>(std::stol(name));
        parent[pid] = ppid;
        if (dead != nullptr && state == "Z") dead->insert(pid);
    }
    return parent;
}

// `root` and every process below it.
std::set<pid_t> tree_of(const std::set<pid_t>& roots, const std::map<pid_t, pid_t>& parent) {
    std::set<pid_t> tree = roots;
    // Repeats until a pass adds nothing, because the map is ordered by process id and a child can
    // come before its parent. With 5 under 9, 9 under 1 and root 1, the first pass adds 9, the
    // second adds 5 and the third ends the loop.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, ppid] : parent) {
            if (tree.count(ppid) && tree.insert(pid).second) grew = true;
        }
    }
    return tree;
}

// The kernel separates the arguments with NUL characters, which become blanks here. The text is
// empty for a process that is gone and for a zombie.
std::string command_line(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (char& c : text) {
        if (c == '\0') c = ' ';
    }
    return text;
}

// The process ids in a network namespace of ours.
std::vector<pid_t> namespace_pids(const std::string& ns) {
    std::vector<pid_t> pids;
    // The process id in the name keeps test programs that run at the same time from overwriting
    // each other's list.
    const fs::path list = fs::temp_directory_path() / ("radarcast-netns-" + std::to_string(::getpid()) + ".pids");
    // A failed command gives an empty list, the same as a namespace with no processes left.
    if (std::system(("ip netns pids " + ns + " > " + quoted(list) + " 2>/dev/null").c_str()) == 0) {
        std::istringstream in(read_file(list));
        pid_t pid = 0;
        while (in >> pid) pids.push_back(pid);
    }
    std::error_code ec;
    fs::remove(list, ec);
    return pids;
}

// Kills every process in a network namespace of ours (again while any
// appears, as a dying job step may still start one).
void kill_namespace(const std::string& ns) {
    // The list is read anew each round, and the pause lets killed processes disappear from it.
    // After ten rounds the function gives up, so it cannot hang a test.
    for (int round = 0; round < 10; ++round) {
        const std::vector<pid_t> pids = namespace_pids(ns);
        if (pids.empty()) return;
        for (pid_t pid : pids) ::kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Ends a child of ours: SIGTERM, then SIGKILL after `grace` seconds.
void stop_child(pid_t& pid, double grace) {
    // kill() takes 0 and -1 as whole groups of processes, so an id left by a failed fork or an
    // earlier stop must not reach it.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    if (wait_exit(pid, grace) < 0) {
        // wait_exit has killed and reaped it.
    }
    // The caller's variable is changed too, which makes stopping the same child twice harmless.
    pid = -1;
}

}  // namespace

SlurmCluster::SlurmCluster(fs::path root, SlurmClusterOptions options)
    : root_(std::move(root)), options_(std::move(options)) {
    // Counts the clusters of this process, so that two of them get different namespace names
    // although they share a process id.
    static int clusters = 0;
    serial_ = ++clusters;
}

SlurmCluster::~SlurmCluster() {
    // The daemons go first because they authenticate through munged. stop_all leaves munged alone,
    // as start() also calls it between its two attempts.
    stop_all();
    stop_child(munged_, 5);
}

fs::path SlurmCluster::node_scratch(int i) const {
    // On loopback the nodes share one scratch directory. In namespaces each has its own, which
    // start_once mounts over the common path, so a job sees the same path on every node.
    return namespaced_ ? root_ / "nodes" / node(i) / "scratch" : scratch();
}

std::string SlurmCluster::namespace_name(const std::string& role) const {
    // Unique on this machine while the test runs: other tests may run the
    // same cluster at the same time.
    return "rcs" + std::to_string(::getpid()) + "-" + std::to_string(serial_) + role;
}

// Returns an empty text once the nodes are idle, otherwise the reason why there is no cluster.
std::string SlurmCluster::start() {
    if (::geteuid() != 0) return "slurmd must run as root to start jobs; this test runs as uid " + std::to_string(::geteuid());
    for (const char* p : {"munged", "slurmctld", "slurmd", "sbatch", "sinfo", "squeue", "scontrol", "timeout"}) {
        if (!on_path(p)) return std::string(p) + " is not installed (Debian packages slurm-wlm and munge, in dev/install-deps)";
    }
    // munged wants every directory above its socket open to all, its key its own.
    const auto open_dir = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                          fs::perms::others_exec;
    // create_directories follows this step, and the key is written before its mode is narrowed to
    // reading by the owner.
    fs::permissions(root_, open_dir);
    for (const char* d : {"munge", "daemons", "nodes", "scratch"}) fs::create_directories(root_ / d);
    fs::permissions(root_ / "munge", open_dir);
    std::string key(1024, '\0');
    std::random_device rd;
    for (char& c : key) c = static_cast<char>(rd());
    write_file(root_ / "munge" / "munge.key", key);
    fs::permissions(root_ / "munge" / "munge.key", fs::perms::owner_read);
    const std::string m = (root_ / "munge").string();
    munged_ = spawn({"munged", "--foreground", "--socket=" + m + "/socket", "--key-file=" + m + "/munge.key",
                     "--log-file=" + m + "/munged.log", "--pid-file=" + m + "/munged.pid", "--seed-file=" + m + "/munged.seed"},
                    "munged");
    // The socket appears once munged listens; the Slurm daemons started next need it.
    if (!wait_until([&] { return fs::exists(root_ / "munge" / "socket"); }, 10)) {
        return "munged did not start here\n" + tail(root_ / "munge" / "munged.log") + tail(root_ / "daemons" / "munged.out");
    }

    std::string why;
    // Setting RADARCAST_TEST_SLURM_LOOPBACK skips the namespaces, for testing the loopback mode
    // where both would work.
    if (std::getenv("RADARCAST_TEST_SLURM_LOOPBACK") == nullptr && make_namespaces()) {
        // Must be set before start_once, since write_config, node_scratch, client and stop_all all
        // choose their mode by it.
        namespaced_ = true;
        why = start_once();
        if (why.empty()) return "";
        why = "in network namespaces: " + why + "\n";
        // Clears away the daemons and namespaces of the failed attempt while namespaced_ is still
        // true; changing the flag first would leave the namespaces behind.
        stop_all();
    }
    namespaced_ = false;
    const std::string loopback = start_once();
    if (loopback.empty()) return "";
    // When both attempts failed, both reasons are reported.
    return why + "on loopback: " + loopback;
}

// Builds one namespace for the controller with a bridge in it, and one for each node, joined to
// the bridge by a veth pair. Returns false, with everything it made removed, when any step fails,
// for example where the kernel does not permit namespaces.
bool SlurmCluster::make_namespaces() {
    const std::string ctl = namespace_name("c");
    std::vector<std::string> steps = {"ip netns add " + ctl, "ip -n " + ctl + " link set lo up",
                                      "ip -n " + ctl + " link add br0 type bridge",
                                      "ip -n " + ctl + " addr add " + kControllerAddress + "/24 dev br0",
                                      "ip -n " + ctl + " link set br0 up"};
    for (int i = 1; i <= options_.nodes; ++i) {
        const std::string ns = namespace_name(node(i));
        // The bridge end of each pair lives in the controller's namespace, so short names such as
        // v1 do not clash with those of another cluster. The node's end is eth0 in its own
        // namespace.
        const std::string veth = "v" + std::to_string(i);
        steps.push_back("ip netns add " + ns);
        steps.push_back("ip -n " + ns + " link set lo up");
        steps.push_back("ip -n " + ctl + " link add " + veth + " type veth peer name eth0 netns " + ns);
        steps.push_back("ip -n " + ctl + " link set " + veth + " master br0 up");
        steps.push_back("ip -n " + ns + " addr add " + node_address(i) + "/24 dev eth0");
        steps.push_back("ip -n " + ns + " link set eth0 up");
    }
    bool made = true;
    for (const std::string& step : steps) {
        made = quietly(step);
        if (!made) break;
        // The prefix is 13 characters long, and what follows is the name. The controller is added
        // first, so namespaces_[0] is the controller's and namespaces_[i] that of node i;
        // start_once, client and lose_node rely on this order.
        if (step.rfind("ip netns add ", 0) == 0) namespaces_.push_back(step.substr(13));
    }
    if (made) return true;
    // Only namespaces that were really created are in the list. Deleting them also removes the
    // bridge and the veth pairs inside.
    for (const std::string& ns : namespaces_) quietly("ip netns del " + ns);
    namespaces_.clear();
    return false;
}

void SlurmCluster::write_config() const {
    const std::string r = root_.string();
    std::ostringstream c;
    c << "ClusterName=batchcasttest\n";
    if (namespaced_) {
        c << "SlurmctldHost=ctl(" << kControllerAddress << ")\n";
    } else {
        c << "SlurmctldHost=localhost(127.0.0.1)\n";
    }
    // Slurm replaces %n by the node's name, which gives each slurmd its own spool, log and process
    // id file. Ended jobs stay known to the controller for MinJobAge seconds, so that a test can
    // still ask about them.
    c << "SlurmctldPort=" << ctld_port_ << "\n"
      << "SlurmdPort=" << slurmd_port_ << "\n"
      << "CommunicationParameters=NoInAddrAny,NoCtldInAddrAny\n"
      << "AuthType=auth/munge\nCredType=cred/munge\n"
      << "AuthInfo=socket=" << r << "/munge/socket\n"
      << "SlurmUser=root\nSlurmdUser=root\n"
      << "StateSaveLocation=" << r << "/state\n"
      << "SlurmdSpoolDir=" << r << "/nodes/%n/spool\n"
      << "SlurmctldPidFile=" << r << "/slurmctld.pid\n"
      << "SlurmdPidFile=" << r << "/nodes/%n/slurmd.pid\n"
      << "SlurmctldLogFile=" << r << "/slurmctld.log\n"
      << "SlurmdLogFile=" << r << "/nodes/%n/slurmd.log\n"
      << "ProctrackType=proctrack/linuxproc\nTaskPlugin=task/none\n"
      << "JobAcctGatherType=jobacct_gather/none\nAccountingStorageType=accounting_storage/none\n"
      << "JobCompType=jobcomp/filetxt\n"
      << "JobCompLoc=" << r << "/jobcomp.log\n"
      << "MailProg=/bin/true\nMpiDefault=none\nReturnToService=2\n"
      << "SchedulerType=sched/backfill\nSchedulerParameters=sched_interval=1,bf_interval=1\n"
      << "SelectType=select/cons_tres\nSelectTypeParameters=CR_Core\n"
      << "MinJobAge=600\n";
    for (int i = 1; i <= options_.nodes; ++i) {
        c << "NodeName=" << node(i);
        if (namespaced_) {
            // Each node has an address of its own here, so all of them can listen on the common
            // SlurmdPort.
            c << " NodeHostname=" << node(i) << " NodeAddr=" << node_address(i);
        } else {
            // On loopback the nodes share one address and are told apart by port; node i uses
            // entry i - 1.
            c << " NodeHostname=localhost NodeAddr=127.0.0.1 Port=" << node_ports_[static_cast<std::size_t>(i - 1)];
        }
        c << " CPUs=" << options_.cpus_per_node << " State=UNKNOWN\n";
    }
    // The range has to match the names that node(i) gives, from n1 on.
    c << "PartitionName=debug Nodes=n[1-" << options_.nodes << "] Default=YES MaxTime=INFINITE State=UP\n";
    // Copied as it is after the generated lines, so it must consist of complete configuration
    // lines.
    c << options_.extra_config;
    write_file(conf(), c.str());
}

std::string SlurmCluster::start_once() {
    std::error_code ec;
    // State left by an earlier attempt would bring its jobs and nodes back; the completion log
    // goes too, so that completed_jobs shows this run alone.
    fs::remove_all(root_ / "state", ec);
    fs::remove(root_ / "jobcomp.log", ec);
    fs::create_directories(root_ / "state");
    // New ports for each attempt, drawn before write_config puts them into the file the daemons
    // read.
    ctld_port_ = free_port();
    slurmd_port_ = free_port();
    node_ports_.clear();
    for (int i = 1; i <= options_.nodes; ++i) {
        node_ports_.push_back(free_port());
        fs::remove_all(root_ / "nodes" / node(i) / "spool", ec);
        fs::create_directories(root_ / "nodes" / node(i) / "spool");
        fs::create_directories(node_scratch(i));
    }
    write_config();
    const std::string conf_file = conf().string();
    if (namespaced_) {
        // Host names only these namespaces know, each daemon under its own.
        std::string hosts = "127.0.0.1 localhost\n" + std::string(kControllerAddress) + " ctl\n";
        for (int i = 1; i <= options_.nodes; ++i) hosts += node_address(i) + " " + node(i) + "\n";
        write_file(root_ / "hosts", hosts);
        // Joins the network namespace, then takes private mount and host name namespaces, so that
        // the hosts file and the host name set here stay invisible to the rest of the machine.
        // Each program in the chain replaces the one before, and `then` must end in exec, so the
        // id spawn returns is the daemon's own and signals reach it directly.
        const auto inside = [&](const std::string& ns, const std::string& host, const std::string& then) {
            return std::vector<std::string>{"nsenter", "--net=/run/netns/" + ns, "unshare", "--mount", "--uts",
                                            "--propagation", "private", "sh", "-c",
                                            "mount --bind " + quoted(root_ / "hosts") + " /etc/hosts && hostname " + host +
                                                " && " + then};
        };
        slurmctld_ = spawn(inside(namespaces_[0], "ctl", "exec slurmctld -D -i -f " + quoted(conf())), "slurmctld");
        for (int i = 1; i <= options_.nodes; ++i) {
            // Puts the node's own directory over the common scratch path, in the node's mount
            // namespace only, as if each node had a local disk.
            const std::string local = "mount --bind " + quoted(node_scratch(i)) + " " + quoted(scratch()) + " && ";
            slurmd_.push_back(spawn(inside(namespaces_[static_cast<std::size_t>(i)], node(i),
                                           local + "exec slurmd -D -N " + node(i) + " -f " + quoted(conf())),
                                    "slurmd-" + node(i)));
        }
    } else {
        // The nodes' job steps leave their slurmd; the test process adopts
        // them, so that a lost node's are found among its descendants.
        reaping_ = ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0;
        // -D keeps the daemon in the foreground; one that detached itself would leave spawn with
        // the id of a process that has already ended.
        slurmctld_ = spawn({"slurmctld", "-D", "-i", "-f", conf_file}, "slurmctld");
        for (int i = 1; i <= options_.nodes; ++i) {
            slurmd_.push_back(spawn({"slurmd", "-D", "-N", node(i), "-f", conf_file}, "slurmd-" + node(i)));
        }
    }
    const bool up = wait_until(
        [&] {
            const auto states = node_states();
            // When sinfo fails the map is empty, and the loop below would accept it; the count
            // rules that out.
            if (static_cast<int>(states.size()) != options_.nodes) return false;
            for (const auto& [name, state] : states) {
                // The comparison is exact, so a node that does not answer yet, which sinfo marks
                // as "idle*", does not count as up.
                if (state != "idle") return false;
            }
            return true;
        },
        30);
    if (up) return "";
    return "the Slurm daemons did not bring " + std::to_string(options_.nodes) + " node(s) up within 30 s\n" + logs();
}

// Starts a daemon with its output appended to daemons/NAME.out and returns its process id, or -1
// when the fork fails. The kernel ties the death signal to the thread that forked, so the calling
// thread must live as long as the daemon.
pid_t SlurmCluster::spawn(const std::vector<std::string>& argv, const std::string& name) const {
    std::vector<std::string> env_strings = {"SLURM_CONF=" + conf().string()};
    for (char** e = environ; *e != nullptr; ++e) {
        // An inherited SLURM_CONF is dropped so that the daemon cannot pick up the configuration
        // of another cluster.
        if (std::string(*e).rfind("SLURM_CONF=", 0) != 0) env_strings.push_back(*e);
    }
    std::vector<char*> env, args;
    for (std::string& s : env_strings) env.push_back(s.data());
    env.push_back(nullptr);
    // exec wants pointers to writable characters, hence the copy. The pointers refer into `a` and
    // `env_strings`, which must not change after this. All of it is built before the fork, leaving
    // the child only system calls to make.
    std::vector<std::string> a = argv;
    for (std::string& s : a) args.push_back(s.data());
    args.push_back(nullptr);
    const std::string out = (root_ / "daemons" / (name + ".out")).string();
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // The daemon dies with the test process, should that be killed.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    // If the parent ended before prctl took effect, the signal would never come; the child then
    // has another parent and leaves at once.
    if (::getppid() != parent) ::_exit(127);
    const int in = ::open("/dev/null", O_RDONLY);
    const int log = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (in < 0 || log < 0 || ::dup2(in, 0) < 0 || ::dup2(log, 1) < 0 || ::dup2(log, 2) < 0) ::_exit(127);
    ::execvpe(args[0], args.data(), env.data());
    ::_exit(127);
}

int SlurmCluster::client(const fs::path& dir, const std::string& command, double seconds) const {
    static int calls = 0;
    // The command goes into a script so that its own quotes and pipes need no further escaping on
    // the way through nsenter, env and timeout.
    const fs::path script = root_ / "daemons" / ("client-" + std::to_string(++calls) + ".sh");
    write_file(script, command + "\n");
    // The fraction is cut off: 20.9 becomes 20. Pass at least 1, as timeout takes 0 to mean no
    // limit.
    std::string line = "SLURM_CONF=" + quoted(conf()) + " timeout " + std::to_string(static_cast<int>(seconds)) + " sh " +
                       quoted(script);
    // nsenter starts a program and not a shell, so env is needed to apply the SLURM_CONF
    // assignment. Only the network is joined, not the mounts, so the host names of the private
    // hosts file are unknown here.
    if (namespaced_) line = "nsenter --net=/run/netns/" + namespaces_[0] + " env " + line;
    return sh(dir, line);
}

std::map<std::string, std::string> SlurmCluster::node_states() const {
    std::map<std::string, std::string> states;
    const fs::path file = root_ / "daemons" / "nodes.state";
    std::error_code ec;
    // client() returns only an exit status, so the listing passes through a file; the one from the
    // call before is removed first.
    fs::remove(file, ec);
    if (client(root_ / "daemons", "sinfo -h -N -o '%N %T' > " + quoted(file), 20) != 0) return states;
    std::istringstream in(read_file(file));
    std::string name, state;
    while (in >> name >> state) states[name] = state;
    return states;
}

void SlurmCluster::lose_node(int i) {
    // Nodes count from 1 and this list from 0. The entry stays in the list after the loss, so the
    // positions of the other nodes do not shift.
    pid_t& slurmd = slurmd_[static_cast<std::size_t>(i - 1)];
    if (namespaced_) {
        // Everything in the node's network namespace is the node's.
        kill_namespace(namespaces_[static_cast<std::size_t>(i)]);
    } else {
        // The node's slurmd, and the job steps it started (adopted by the
        // test process) for the jobs the controller has on the node.
        const fs::path file = root_ / "daemons" / "lost.jobs";
        // The controller is asked before anything is killed, while it still has the jobs on this
        // node.
        client(root_ / "daemons", "squeue -h -w " + node(i) + " -o %A > " + quoted(file), 20);
        std::set<std::string> steps;
        std::istringstream in(read_file(file));
        // The closing dot ends the job number: the text for job 17 does not match the steps of job
        // 170.
        for (std::string job; in >> job;) steps.insert("slurmstepd: [" + job + ".");
        const auto parent = parents();
        std::set<pid_t> roots = {slurmd};
        for (pid_t pid : tree_of({::getpid()}, parent)) {
            const std::string line = command_line(pid);
            for (const std::string& s : steps) {
                if (line.rfind(s, 0) == 0) roots.insert(pid);
            }
        }
        // The whole tree comes from the snapshot taken before the first kill. Once a parent is
        // dead its children move to another one and could no longer be found below it.
        for (pid_t pid : tree_of(roots, parent)) ::kill(pid, SIGKILL);
    }
    if (slurmd > 0) {
        ::kill(slurmd, SIGKILL);
        // Reaps the slurmd; the -1 below then makes stop_all pass over it.
        wait_exit(slurmd, 5);
        slurmd = -1;
    }
}

void SlurmCluster::stop_all() {
    // The jobs first, so that their steps end as Slurm ends them.
    if (slurmctld_ > 0) {
        client(root_ / "daemons", "scancel --user=root", 10);
        // Waits for the queue to empty, but not without end: after the limit the daemons are
        // stopped whatever is left.
        wait_until([&] { return client(root_ / "daemons", "test -z \"$(squeue -h)\"", 10) == 0; }, 10);
    }
    // The nodes stop before the controller, and a lost node's -1 is skipped.
    for (pid_t& pid : slurmd_) stop_child(pid, 10);
    slurmd_.clear();
    stop_child(slurmctld_, 10);
    if (namespaced_) {
        // What the nodes still run (job steps and their programs).
        for (const std::string& ns : namespaces_) {
            kill_namespace(ns);
            quietly("ip netns del " + ns);
        }
        namespaces_.clear();
    }
    if (reaping_) {
        // Job steps the test process adopted that are left, and the ended
        // ones it has not reaped.
        auto parent = parents();
        std::set<pid_t> steps;
        for (pid_t pid : tree_of({::getpid()}, parent)) {
            // Here the steps of every job are wanted, so the program name alone is enough, unlike
            // in lose_node.
            if (command_line(pid).rfind("slurmstepd", 0) == 0) steps.insert(pid);
        }
        for (pid_t pid : tree_of(steps, parent)) ::kill(pid, SIGKILL);
        // Gives the killed steps time to become zombies, which the second look at /proc then
        // finds.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::set<pid_t> dead;
        parent = parents(&dead);
        for (pid_t pid : dead) {
            // Only children of this process can be reaped by it, and WNOHANG keeps the call from
            // blocking. munged is left for the destructor to wait for. Any other ended child is
            // reaped too, so a test that wants its exit status must collect it before this.
            if (parent[pid] == ::getpid() && pid != munged_) ::waitpid(pid, nullptr, WNOHANG);
        }
        ::prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0);
        reaping_ = false;
    }
}

std::vector<CompletedJob> SlurmCluster::completed_jobs() const {
    std::vector<CompletedJob> jobs;
    std::error_code ec;
    // No log yet means that no job has ended, which gives an empty list.
    if (!fs::exists(root_ / "jobcomp.log", ec)) return jobs;
    std::istringstream in(read_file(root_ / "jobcomp.log"));
    std::string line;
    while (std::getline(in, line)) {
        CompletedJob fields;
        std::istringstream words(line);
        std::string w;
        while (words >> w) {
            // Splits at the first '=', so A=b=c gives A the value b=c. Words without one are
            // dropped, which cuts a value that holds blanks down to its first word.
            if (auto eq = w.find('='); eq != std::string::npos) fields[w.substr(0, eq)] = w.substr(eq + 1);
        }
        jobs.push_back(std::move(fields));
    }
    return jobs;
}

// Gathers the ends of the controller's and each node's log and captured output, for the message of
// a start that failed.
std::string SlurmCluster::logs() const {
    std::string text = tail(root_ / "slurmctld.log") + tail(root_ / "daemons" / "slurmctld.out");
    for (int i = 1; i <= options_.nodes; ++i) {
        text += tail(root_ / "nodes" / node(i) / "slurmd.log") + tail(root_ / "daemons" / ("slurmd-" + node(i) + ".out"));
    }
    return text;
}

}  // namespace radar::testing
