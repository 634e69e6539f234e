// A shop in network namespaces: the test's own namespace (a forked child unshares it, so the
// machine's network is untouched) holds a bridge, and each program runs in a namespace of its
// own with an "eth0" on 10.77.0.0/24 joined to it: the box-host fake at .1, cabinet A (seat A1)
// at .2 and cabinet B (A2) at .3, both the cabinet harness. They find the box by real broadcast,
// link, match through A's match server and run a live cast; killing B, or the box, shows in A's
// link words; a denying box, a foreign magic and a monitor switched off end as they should.
#include <gtest/gtest.h>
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
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace store_shop_test {
namespace {

#if defined(RC_CABINET_HARNESS) && defined(RC_NETFAKES_PROGRAM)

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
            ::close(out[0]);
            std::vector<char*> args;
            for (std::string& a : argv)
                args.push_back(a.data());
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(6);
        }
        ::close(out[1]);
        // A member that is not started is ended: left waiting for its go, it would hold the
        // scenario's findings pipe open and the test would wait for it for ever.
        const auto abandon = [child, &out] {
            ::kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            ::close(out[0]);
            return static_cast<Member*>(nullptr);
        };
        char byte = 0;
        if (::read(ready[0], &byte, 1) != 1 || byte != 'r')
            return abandon();
        const std::string veth = "v" + name;
        const std::string peer = "p" + name;
        const std::string link = "ip link add " + veth + " type veth peer name " + peer
                                 + " && ip link set " + peer + " master br0 && ip link set " + peer
                                 + " up && ip link set " + veth + " netns " + std::to_string(child);
        if (std::system((link + " >/dev/null 2>&1").c_str()) != 0)
            return abandon();
        byte = 'g';
        (void)!::write(go[1], &byte, 1);
        Member& m = members[name];
        m.name = name;
        m.pid = child;
        m.out = out[0];
        return &m;
    }

    // name: a box that replaces a killed one takes another, since the kernel removes the killed
    // one's link pair only some time after its namespace is gone.
    Member* box(std::vector<std::string> options = {}, const std::string& name = "box")
    {
        std::vector<std::string> argv = {RC_NETFAKES_PROGRAM, "boxhost", "--bind", "10.77.0.1"};
        argv.insert(argv.end(), options.begin(), options.end());
        return start(name, 1, argv);
    }
    Member* cabinet(const std::string& name, int host, const std::string& seat,
                    std::vector<std::string> options = {}, bool monitorOn = true)
    {
        std::vector<std::string> argv = {RC_CABINET_HARNESS, "--settings",
                                         settings(name, seat, monitorOn), "--name", name};
        argv.insert(argv.end(), options.begin(), options.end());
        return start(name, host, argv);
    }

    std::map<std::string, Member> members;
};

// The scenario in the test's namespace: findings, one per line; "skip ..." when the shop cannot
// be made.
typedef std::string (*Scenario)(Shop& shop);

std::string runScenario(Scenario scenario)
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
        std::string findings;
        {
            Shop shop;
            findings = shop.why.empty() ? scenario(shop) : "skip " + shop.why + "\n";
        }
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

std::string field(const std::string& line, const std::string& name)
{
    const std::regex re(name + " (-?[0-9A-Za-z]+)");
    std::smatch m;
    return std::regex_search(line, m, re) ? m[1].str() : "?";
}

std::string linkMatchCastAndLosePair(Shop& shop)
{
    std::string out;
    Member* box = shop.box();
    Member* a = shop.cabinet("A", 2, "A1", {"--match", "--livecast"});
    Member* b = shop.cabinet("B", 3, "A2", {"--match", "--attract"});
    if (box == nullptr || a == nullptr || b == nullptr)
        return "skip a member could not join the bridge\n";
    if (box->waitLine("boxhost ready", 5000).empty())
        return "skip the box-host fake did not start\n";
    out += "a-linked " + a->waitLine("link 3 .*primary 1", 30000) + "\n";
    const size_t afterLink = a->seen;
    out += "b-linked " + b->waitLine("link 3", 30000) + "\n";
    // A stranger at .9 forges box, partner and login records at A while the matching runs.
    Member* stranger = shop.start("X", 9, {RC_NETFAKES_PROGRAM, "forger", "10.77.0.2", "3"});
    if (stranger == nullptr)
        return "skip the stranger could not join the bridge\n";
    out += "stranger " + stranger->waitLine("^forged [1-9]", 10000) + "\n";
    // Live cast: B in attract accepts A's request; ready, start, end follow, each a record the
    // other's monitor handles.
    out += "b-viewer " + b->waitEvent("role 2 received 1 casting 0", 10000) + "\n";
    out += "a-casting " + a->waitEvent("role 1 received 0 casting 1", 10000) + "\n";
    out += "b-casting " + b->waitEvent("role 2 received 0 casting 1", 10000) + "\n";
    // Matching.
    const std::string aCourse = a->waitLine("^course ", 20000);
    const std::string bCourse = b->waitLine("^course ", 20000);
    out += "a-course " + aCourse + "\nb-course " + bCourse + "\n";
    const std::string aStart = a->waitLine("^start ", 20000);
    const std::string bStart = b->waitLine("^start ", 20000);
    out += "a-start " + field(aStart, "start") + "\nb-start " + field(bStart, "start") + "\n";
    out += "a-result " + a->waitLine("^result ", 20000) + "\n";
    out += "b-result " + b->waitLine("^result ", 20000) + "\n";
    const std::string server = a->waitLine("^server ready", 5000);
    out += "server-ready " + field(server, "ready") + "\nserver-start " + field(server, "start")
           + "\n";
    out += "b-cast-ended " + b->waitEvent("role 0 received 0 casting 0", 10000) + "\n";
    // Nothing the stranger sent changed A's states.
    const std::string since = a->text.substr(afterLink);
    const bool changed = since.find("state 3") != std::string::npos
                         || since.find("state 1 link") != std::string::npos
                         || since.find("link 0 ") != std::string::npos
                         || since.find("link 1 ") != std::string::npos;
    out += std::string("a-unchanged ") + (changed ? "no" : "yes") + "\n";
    // B killed: A falls back to looking for its pair.
    b->kill();
    const auto killed = std::chrono::steady_clock::now();
    const std::string lost = a->waitLine("state 2 link 1", 30000);
    const long seconds = long(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - killed)
            .count());
    out += "a-pair-lost " + lost + " after " + std::to_string(seconds) + "\n";
    return out;
}

std::string loseTheBox(Shop& shop)
{
    std::string out;
    Member* box = shop.box();
    Member* a = shop.cabinet("A", 2, "A1");
    if (box == nullptr || a == nullptr)
        return "skip a member could not join the bridge\n";
    if (box->waitLine("boxhost ready", 5000).empty())
        return "skip the box-host fake did not start\n";
    out += "a-found " + a->waitLine("state 2 link 1", 10000) + "\n";
    box->kill();
    out += "a-searching " + a->waitLine("state 1 link 1", 30000) + "\n";
    return out;
}

std::string refusals(Shop& shop)
{
    std::string out;
    Member* box = shop.box({"--deny"});
    Member* a = shop.cabinet("A", 2, "A1");
    Member* off = shop.cabinet("C", 4, "B1", {}, false);
    if (box == nullptr || a == nullptr || off == nullptr)
        return "skip a member could not join the bridge\n";
    out += "a-denied " + a->waitLine("state 3 link 0 result 2", 10000) + "\n";

    out += "c-off " + off->waitLine("state 0 link 0", 5000) + "\n";
    box->kill();
    a->kill();
    Member* magic = shop.box({"--foreign-magic"}, "box2");
    Member* a2 = shop.cabinet("A2", 5, "A1");
    Member* b2 = shop.cabinet("B2", 6, "A2");
    if (magic == nullptr || a2 == nullptr || b2 == nullptr)
        return out + "skip a member could not join the bridge\n";
    // Whichever cabinet hears the other's relayed search first refuses the shop and stops
    // searching, so the other may never hear one.
    const char* kMagic = "state 3 link 0 result 5";
    for (int i = 0; i < 300 && a2->text.find(kMagic) == std::string::npos
                    && b2->text.find(kMagic) == std::string::npos;
         ++i) {
        a2->read(25);
        b2->read(25);
    }
    const bool refused =
        a2->text.find(kMagic) != std::string::npos || b2->text.find(kMagic) != std::string::npos;
    out += std::string("magic ") + (refused ? kMagic : "not seen") + "\n";
    return out;
}

std::string pairLink(Shop& shop)
{
    std::string out;
    Member* a = shop.cabinet("A", 2, "A1", {"--pair-link", "10.77.0.3", "--match"});
    Member* b = shop.cabinet("B", 3, "A2", {"--pair-link", "10.77.0.2", "--match"});
    if (a == nullptr || b == nullptr)
        return "skip a member could not join the bridge\n";
    out += "a-linked " + a->waitLine("link 3 .*primary 1", 15000) + "\n";
    out += "b-linked " + b->waitLine("link 3", 15000) + "\n";
    out += "a-result " + a->waitLine("^result ", 20000) + "\n";
    out += "b-result " + b->waitLine("^result ", 20000) + "\n";
    return out;
}

bool has(const std::string& findings, const std::string& line)
{
    return findings.find(line) != std::string::npos;
}

TEST(StoreShop, CabinetsLinkMatchCastAndNoticeALostPartner)
{
    const std::string f = runScenario(&linkMatchCastAndLosePair);
    if (f.rfind("skip ", 0) == 0)
        GTEST_SKIP() << "a shop of network namespaces cannot be made here: " << f.substr(5);
    EXPECT_TRUE(has(f, "a-linked state 2 link 3")) << f;
    EXPECT_TRUE(has(f, "b-linked state 2 link 3")) << f;
    EXPECT_TRUE(has(f, "b-viewer cast role 2 received 1 casting 0")) << f;
    EXPECT_TRUE(has(f, "a-casting cast role 1 received 0 casting 1")) << f;
    EXPECT_TRUE(has(f, "b-casting cast role 2 received 0 casting 1")) << f;
    EXPECT_TRUE(has(f, "a-course course 00000002 boost 1")) << f;
    EXPECT_TRUE(has(f, "b-course course 00000002 boost 1")) << f;
    const std::regex starts("a-start ([0-9]+)\nb-start ([0-9]+)\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(f, m, starts)) << f;
    EXPECT_EQ(m[1].str(), m[2].str()) << "one start time";
    const std::regex server("server-ready ([0-9]+)\nserver-start ([0-9]+)\n");
    std::smatch s;
    ASSERT_TRUE(std::regex_search(f, s, server)) << f;
    EXPECT_EQ(std::stoul(s[2].str()), std::stoul(s[1].str()) + 9000) << f;
    EXPECT_EQ(s[2].str(), m[1].str()) << f;
    const std::regex latency("-course course [0-9a-f]+ boost 1 latency ([0-9-]+)");
    for (auto it = std::sregex_iterator(f.begin(), f.end(), latency); it != std::sregex_iterator();
         ++it)
        EXPECT_LE(std::stoi((*it)[1].str()), 2) << f;
    EXPECT_TRUE(has(f, "a-result result 1 opponent B count 99 pointers 0 garage 1")) << f;
    EXPECT_TRUE(has(f, "b-result result 1 opponent A count 99 pointers 0 garage 1")) << f;
    EXPECT_TRUE(has(f, "b-cast-ended cast role 0 received 0 casting 0")) << f;
    EXPECT_TRUE(has(f, "stranger forged")) << f;
    EXPECT_TRUE(has(f, "a-unchanged yes")) << "forged records moved A's states:\n" << f;
    const std::regex lost("a-pair-lost state 2 link 1 .* after ([0-9]+)");
    std::smatch l;
    ASSERT_TRUE(std::regex_search(f, l, lost)) << f;
    EXPECT_LE(std::stoi(l[1].str()), 22) << f;
}

TEST(StoreShopBox, ALostBoxStartsANewSearch)
{
    const std::string f = runScenario(&loseTheBox);
    if (f.rfind("skip ", 0) == 0)
        GTEST_SKIP() << "a shop of network namespaces cannot be made here: " << f.substr(5);
    EXPECT_TRUE(has(f, "a-found state 2 link 1")) << f;
    EXPECT_TRUE(has(f, "a-searching state 1 link 1")) << f;
}

TEST(StoreShopRefusals, DenyForeignMagicAndMonitorOff)
{
    const std::string f = runScenario(&refusals);
    if (f.rfind("skip ", 0) == 0)
        GTEST_SKIP() << "a shop of network namespaces cannot be made here: " << f.substr(5);
    EXPECT_TRUE(has(f, "a-denied state 3 link 0 result 2")) << f;
    EXPECT_TRUE(has(f, "c-off state 0 link 0")) << f;
    EXPECT_TRUE(has(f, "magic state 3 link 0 result 5")) << f;
}

TEST(StoreShopPairLink, TwoCabinetsLinkedDirectlyMatch)
{
    const std::string f = runScenario(&pairLink);
    if (f.rfind("skip ", 0) == 0)
        GTEST_SKIP() << "a shop of network namespaces cannot be made here: " << f.substr(5);
    EXPECT_TRUE(has(f, "a-linked state 2 link 3")) << f;
    EXPECT_TRUE(has(f, "b-linked state 2 link 3")) << f;
    EXPECT_TRUE(has(f, "a-result result 1 opponent B count 99 pointers 0 garage 1")) << f;
    EXPECT_TRUE(has(f, "b-result result 1 opponent A count 99 pointers 0 garage 1")) << f;
}

#endif

} // namespace
} // namespace store_shop_test
