#pragma once
// A shop of network namespaces for the tests that run programs on it: the scenario runs in a
// forked child that unshares a namespace of its own (so the machine's network is untouched) and
// holds a bridge; each member program runs in a namespace of its own with an "eth0" on
// 10.77.0.0/24 joined to the bridge. A scenario reports its findings as lines of text, "skip ..."
// when the shop cannot be made. The box-host fake and the cabinet harness are members when the
// test program knows their paths (RC_NETFAKES_PROGRAM, RC_CABINET_HARNESS).
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace shop_ns {

// A program in a namespace of its own on the shop bridge; its output read line by line.
struct Member
{
    std::string name;
    pid_t pid = -1;
    int out = -1;
    std::string text;
    size_t seen = 0;
    size_t events = 0; // the cursor of waitEvent

    // Reads what arrived within `ms`.
    void read(int ms)
    {
        pollfd entry = {out, POLLIN, 0};
        char buffer[4096];
        while (::poll(&entry, 1, ms) > 0) {
            const ssize_t got = ::read(out, buffer, sizeof buffer);
            if (got <= 0)
                break;
            text.append(buffer, size_t(got));
            ms = 0;
        }
    }
    // Waits until a line after the last match matches `pattern`; the line, or empty.
    std::string waitLine(const std::string& pattern, int ms)
    {
        return waitAfter(seen, pattern, ms);
    }
    // The same over the harness's "cast" lines, with a cursor of their own: the monitor's job
    // prints them as it handles a record, so they interleave with the sampled lines in no fixed
    // order.
    std::string waitEvent(const std::string& pattern, int ms)
    {
        return waitAfter(events, "^cast " + pattern, ms);
    }
    std::string waitAfter(size_t& cursor, const std::string& pattern, int ms)
    {
        const std::regex re(pattern);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            size_t start = cursor;
            for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
                const std::string line = text.substr(start, end - start);
                if (std::regex_search(line, re)) {
                    cursor = end + 1;
                    return line;
                }
            }
            if (std::chrono::steady_clock::now() >= until)
                return "";
            read(50);
        }
    }
    void kill()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
            pid = -1;
        }
    }
};

// Runs in the test's own namespace, a child of the test.
class Shop
{
public:
    std::string why; // empty when the shop stands
    std::string folder;

    Shop()
    {
        if (unshare(CLONE_NEWNET) != 0) {
            why = std::string("unshare(CLONE_NEWNET): ") + std::strerror(errno);
            return;
        }
        if (std::system("ip link add br0 type bridge >/dev/null 2>&1 && "
                        "ip link set br0 up >/dev/null 2>&1")
            != 0) {
            why = "cannot make a bridge with ip(8)";
            return;
        }
        char pattern[] = "/tmp/net_shop_test_XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            why = "no temporary folder";
            return;
        }
        folder = pattern;
    }
    ~Shop()
    {
        for (auto& [name, m] : members)
            m.kill();
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }

    // The scenario's own address on the bridge, 10.77.0.<host>, with its loopback up; false when
    // ip(8) cannot give it.
    bool joinBridge(int host) const
    {
        const std::string command = "ip addr add 10.77.0." + std::to_string(host)
                                    + "/24 broadcast 10.77.0.255 dev br0 >/dev/null 2>&1"
                                      " && ip link set lo up >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    std::string settings(const std::string& name, const std::string& seat, bool monitorOn) const
    {
        const std::string path = folder + "/" + name + ".ini";
        std::ofstream(path) << "[ Network ]\nSTORE_USE_SERVERMONITOR = " << (monitorOn ? 1 : 0)
                            << "\nSTORE_NETWORK = 10.77.0.0/24\n[ Assignments ]\nSEAT_NUMBER = "
                            << seat << "\n";
        return path;
    }

    // Starts argv in a new namespace whose eth0 is 10.77.0.<host> on the bridge.
    Member* start(const std::string& name, int host, std::vector<std::string> argv)
    {
        int ready[2], go[2], out[2];
        if (pipe(ready) != 0 || pipe(go) != 0 || pipe(out) != 0)
            return nullptr;
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child < 0)
            return nullptr;
        if (child == 0) {
            // Only the ends it uses: with the scenario gone, the wait for "go" ends.
            ::close(ready[0]);
            ::close(go[1]);
            ::close(out[0]);
            char byte = 0;
            const bool made = unshare(CLONE_NEWNET) == 0;
            byte = made ? 'r' : 'x';
            (void)!::write(ready[1], &byte, 1);
            if (!made || ::read(go[0], &byte, 1) != 1)
                _exit(3);
            const std::string veth = "v" + name;
            const std::string setup = "ip link set " + veth + " name eth0 && ip addr add 10.77.0."
                                      + std::to_string(host)
                                      + "/24 broadcast 10.77.0.255 dev eth0 && ip link set eth0 up"
                                        " && ip link set lo up";
            if (std::system((setup + " >/dev/null 2>&1").c_str()) != 0)
                _exit(4);
            const std::string cwd = folder + "/" + name;
            std::filesystem::create_directories(cwd);
            if (chdir(cwd.c_str()) != 0)
                _exit(5);
            dup2(out[1], 1);
            std::vector<char*> args;
            for (std::string& a : argv)
                args.push_back(a.data());
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(6);
        }
        ::close(ready[1]);
        ::close(go[0]);
        ::close(out[1]);
        // A child that cannot join is ended here, so that nothing of it outlives the scenario.
        auto fail = [&]() -> Member* {
            ::kill(child, SIGKILL);
            int status = 0;
            waitpid(child, &status, 0);
            ::close(ready[0]);
            ::close(go[1]);
            ::close(out[0]);
            return nullptr;
        };
        char byte = 0;
        if (::read(ready[0], &byte, 1) != 1 || byte != 'r')
            return fail();
        const std::string veth = "v" + name;
        const std::string peer = "p" + name;
        // A member of the same name that ended may still have its pair here while its namespace
        // is taken down: that pair goes first.
        const std::string link = "ip link del " + peer + " >/dev/null 2>&1; ip link add " + veth
                                 + " type veth peer name " + peer + " && ip link set " + peer
                                 + " master br0 && ip link set " + peer + " up && ip link set "
                                 + veth + " netns " + std::to_string(child);
        if (std::system(("(" + link + ") >/dev/null 2>&1").c_str()) != 0)
            return fail();
        byte = 'g';
        (void)!::write(go[1], &byte, 1);
        ::close(ready[0]);
        ::close(go[1]);
        Member& m = members[name];
        m.name = name;
        m.pid = child;
        m.out = out[0];
        return &m;
    }

#if defined(RC_NETFAKES_PROGRAM)
    // The box-host fake at 10.77.0.<host>.
    Member* box(std::vector<std::string> options = {}, const std::string& name = "box",
                int host = 1)
    {
        std::vector<std::string> argv = {RC_NETFAKES_PROGRAM, "boxhost", "--bind",
                                         "10.77.0." + std::to_string(host)};
        argv.insert(argv.end(), options.begin(), options.end());
        return start(name, host, argv);
    }
#endif
#if defined(RC_CABINET_HARNESS)
    Member* cabinet(const std::string& name, int host, const std::string& seat,
                    std::vector<std::string> options = {}, bool monitorOn = true)
    {
        std::vector<std::string> argv = {RC_CABINET_HARNESS, "--settings",
                                         settings(name, seat, monitorOn), "--name", name};
        argv.insert(argv.end(), options.begin(), options.end());
        return start(name, host, argv);
    }
#endif

    std::map<std::string, Member> members;
};

// Runs `findingsOf` in a forked child (so that what it does to its namespaces stays there) and
// returns the text it gave; "skip ..." when no child can be made.
inline std::string runInChild(const std::function<std::string()>& findingsOf)
{
    int channel[2];
    if (pipe(channel) != 0)
        return "skip no pipe\n";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return "skip no fork\n";
    if (child == 0) {
        ::close(channel[0]);
        const std::string findings = findingsOf();
        const ssize_t written = ::write(channel[1], findings.data(), findings.size());
        _exit(written == ssize_t(findings.size()) ? 0 : 1);
    }
    ::close(channel[1]);
    std::string out;
    char buffer[512];
    for (ssize_t count; (count = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, size_t(count));
    ::close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return out;
}

// The scenario in the test's namespace: findings, one per line; "skip ..." when the shop cannot
// be made.
typedef std::string (*Scenario)(Shop& shop);

inline std::string runScenario(Scenario scenario)
{
    return runInChild([scenario] {
        Shop shop;
        return shop.why.empty() ? scenario(shop) : "skip " + shop.why + "\n";
    });
}

} // namespace shop_ns
