#pragma once
// The online-road namespace: the game as a member of a shop of network namespaces
// (tests/net/ShopNamespace.h) at 10.77.0.2, the box-host fake at 10.77.0.1, and in the game's own
// namespace the database and match server fakes with their alive ports, the shop's record server
// beside the box host, the small data set, a stepped clock and a virtual X server of its own
// (tests/app/main/online_road.sh sets the game's side up); keshdaemon, the card unit, runs on a
// mailbox key and a control FIFO of its own through kesh_test::DaemonProcess (the card unit needs
// no network: its mailbox is shared memory). A run gives the game's output and the folder the
// servers wrote to; "skip ..." when the namespaces cannot be made.
//
// The folder's db-replies/ and record-replies/ are the two servers' scripted replies (netfakes'
// --replies): a test writes "type-<T>.bin" there before the run to serve every request of type T
// a table of its own; empty, the servers answer as they do by default.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/net/ShopNamespace.h"
#include "tests/player/KeshDaemonProcess.h"

namespace online_road {

// The programs a run takes (absolute paths).
struct Programs
{
    std::string torvane, netfakes, keshdaemon;
    std::string gamedbgen, layoutgen, scenegen, olfgen, fontgen;
    // A folder holding the small data set (data/) as `online_road.sh data` wrote it once, the
    // build's: writeData copies it instead of running the generators again. Empty: generated.
    std::string dataSet;
};

// The requests a server fake kept ("request-<connection>.bin"), whole, in connection order. A
// connection the fake refused (one the game gave up and made again, on a loaded machine) keeps
// none, so the numbers may have gaps.
inline std::vector<std::string> savedRequests(const std::string& folder)
{
    std::vector<std::pair<unsigned long, std::string>> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        const std::string head = "request-", tail = ".bin";
        if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0
            || name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
            continue;
        const std::string digits =
            name.substr(head.size(), name.size() - head.size() - tail.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9)
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        found.emplace_back(std::stoul(digits), std::string(std::istreambuf_iterator<char>(in), {}));
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (auto& f : found)
        out.push_back(std::move(f.second));
    return out;
}

// The command types of those requests.
inline std::vector<int> savedRequestTypes(const std::string& folder)
{
    std::vector<int> types;
    for (const std::string& r : savedRequests(folder))
        if (r.size() >= 2)
            types.push_back(uint8_t(r[0]) | uint8_t(r[1]) << 8);
    return types;
}

// The set-up script beside this header.
inline std::string script()
{
    const std::string here = __FILE__;
    return here.substr(0, here.rfind('/') + 1) + "online_road.sh";
}

inline std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Writes the small data set into `folder`/data; false (with the generators' output in `log`)
// when it could not be written.
inline bool writeData(const Programs& p, const std::string& folder, std::string* log)
{
    const std::string command =
        !p.dataSet.empty()
            ? "cp -R " + quoted(p.dataSet + "/data") + " " + quoted(folder + "/") + " 2>&1"
            : "sh " + quoted(script()) + " data " + quoted(folder) + " " + quoted(p.gamedbgen)
                  + " " + quoted(p.layoutgen) + " " + quoted(p.scenegen) + " "
                  + quoted(p.olfgen) + " " + quoted(p.fontgen) + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    char chunk[512];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        log->append(chunk, n);
    return ::pclose(pipe) == 0;
}

// A mailbox key no other run shares: the test process's id and a count.
inline int ownMailboxKey()
{
    static std::atomic<int> count{0};
    return 0x4C000000 | (int(getpid() & 0xFFFF) << 8) | (count.fetch_add(1) & 0xFF);
}

// The box host's address on the shop's bridge, and the database port of the game's settings:
// the database server listens there on the game's loopback, the record server at the box.
constexpr const char* kBOX = "10.77.0.1";
constexpr int kDATABASE_PORT = 10100;

struct Options
{
    std::string folder;     // holds data/; the game's side works here
    std::string playScript; // the game's PLAY_SCRIPT
    std::string extraIni;   // a file appended to the settings, or empty
    // Until the game's end: only a guard against a run that hangs, since the play script's own
    // waits end a run that goes nowhere; a boot on a loaded two-core machine takes over 50 s.
    int limitMs = 300000;
};

// The box host's and the game's findings: "box ready" when the box started, then the game side's
// output up to its "online_road status N" line; "skip ..." when the shop cannot be made.
inline std::string run(const Programs& p, const Options& o)
{
    return shop_ns::runInChild([&p, &o]() -> std::string {
        shop_ns::Shop shop;
        if (!shop.why.empty())
            return "skip " + shop.why + "\n";
        // The shop's record server answers at the box's address on the database port, where
        // the game asks it once the box has announced itself: it runs in the box's namespace,
        // ending with the box host (its requests and output in the run's folder).
        const std::string boxShell =
            "mkdir -p \"$1/record-requests\" \"$1/record-replies\" && \"$0\" recordserver --bind "
            + std::string(kBOX) + " --port " + std::to_string(kDATABASE_PORT)
            + " --requests \"$1/record-requests\" --replies \"$1/record-replies\" --alive"
              " --with-parent > \"$1/recordserver.out\" 2>&1 & exec \"$0\" boxhost --bind "
            + std::string(kBOX);
        std::vector<std::string> box = {"/bin/sh", "-c", boxShell, p.netfakes, o.folder};
        if (shop.start("box", 1, box) == nullptr)
            return "skip the box host could not join the bridge\n";
        shop_ns::Member* boxHost = &shop.members["box"];
        if (boxHost->waitLine("boxhost ready", 5000).empty())
            return "skip the box-host fake did not start\n";
        // The card unit outside the game's namespaces, on the card folder the script puts
        // cards in from; the script's card steps reach it through its FIFO.
        const int key = ownMailboxKey();
        const std::string fifo = o.folder + "/card.fifo";
        std::error_code ignored;
        std::filesystem::create_directories(o.folder + "/card", ignored);
        kesh_test::DaemonProcess daemon(o.folder + "/card", key, fifo);
        if (!daemon.started)
            return "online_road: keshdaemon did not start on key " + std::to_string(key) + "\n";
        ::setenv("ONLINE_ROAD_CARD_FIFO", fifo.c_str(), 1);
        // setsid: the game's side is a process group of its own, so that a run that overstays
        // its limit is ended whole (servers, X server and game), not only its shell.
        std::vector<std::string> argv = {"/usr/bin/setsid",
                                         "/bin/sh",
                                         script(),
                                         "run",
                                         o.folder,
                                         p.torvane,
                                         p.netfakes,
                                         p.keshdaemon,
                                         std::to_string(key),
                                         "10.77.0.2",
                                         o.playScript};
        if (!o.extraIni.empty())
            argv.push_back(o.extraIni);
        shop_ns::Member* game = shop.start("game", 2, argv);
        if (game == nullptr)
            return "skip the game could not join the bridge\n";
        // The daemon's lines are read as they come, so that its pipe never fills and stops it;
        // the last of them follow the game's output.
        std::deque<std::string> daemonTail;
        auto drainDaemon = [&daemon, &daemonTail]() {
            for (std::string line; !(line = daemon.line(1)).empty();) {
                daemonTail.push_back(line);
                if (daemonTail.size() > 20)
                    daemonTail.pop_front();
            }
        };
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(o.limitMs);
        std::string end;
        while (end.empty() && std::chrono::steady_clock::now() < until) {
            end = game->waitLine("^online_road status ", 250);
            drainDaemon();
        }
        std::string out = "box ready\n" + game->text;
        if (end.empty())
            out += "online_road: no end within the limit\n";
        // The cabinets the box host saw search, which tells a boot that never searched from one
        // whose announce went unanswered.
        boxHost->read(0);
        std::istringstream boxLines(boxHost->text);
        for (std::string line; std::getline(boxLines, line);)
            out += "[boxhost] " + line + "\n";
        drainDaemon();
        for (const std::string& line : daemonTail)
            out += "[keshdaemon] " + line + "\n";
        // The script ends its servers itself; whatever of its group is left after a grace
        // period is ended, so that nothing outlives the run or holds its output open.
        const pid_t group = game->pid;
        int status = 0;
        for (int i = 0; i < 100 && waitpid(group, &status, WNOHANG) == 0; ++i)
            ::usleep(50000);
        ::kill(-group, SIGTERM);
        ::usleep(200000);
        ::kill(-group, SIGKILL);
        if (waitpid(group, &status, WNOHANG) == group || errno == ECHILD)
            game->pid = -1;
        return out;
    });
}

} // namespace online_road
