#pragma once
// Two cabinets of one shop on the online road (tests/app/main/OnlineRoad.h): a network namespace
// each on the shop's bridge, cabinet A at 10.77.0.2 and cabinet B at 10.77.0.3, on the seats the
// options give (A1 and B1, no pair partner either, unless a test makes them a pair); the box host at 10.77.0.1 with the shop's record server beside
// it, and in the same namespace, at 10.77.0.9, the database and match servers with their alive
// ports. Each cabinet has its keshdaemon on a mailbox key of its own, its card folder, its play
// script and its card FIFO (online_road.sh, told by its environment where the servers are). Both
// run at real pace on the host clock and draw on the X server of the test's DISPLAY, whose
// socket file every namespace reaches.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/main/OnlineRoad.h"

namespace online_pair {

constexpr const char* kSERVERS = "10.77.0.9";

struct Cabinet
{
    std::string folder;     // holds data/ and card/
    std::string playScript; // its PLAY_SCRIPT
    // The operator's set-up the game runs first in its test mode (online_road.sh's
    // ONLINE_ROAD_OPERATOR); none when empty.
    std::string operatorScript;
    std::string seat;       // its SEAT_NUMBER
    std::string extraIni;   // appended to its settings (online_road.sh's EXTRA_INI); none if empty
    std::string output;     // the game side's output, after the run
    bool ended = false;     // its "online_road status N" line came
};

struct Options
{
    std::string folder; // the servers' files
    Cabinet a, b;
    int limitMs = 480000; // until both games end

    Options()
    {
        a.seat = "A1";
        b.seat = "B1";
    }
};

// Ends the process group `group` (a member started under setsid) and reaps its leader.
inline void endGroup(shop_ns::Member* m)
{
    const pid_t group = m->pid;
    int status = 0;
    for (int i = 0; i < 100 && waitpid(group, &status, WNOHANG) == 0; ++i)
        ::usleep(50000);
    ::kill(-group, SIGTERM);
    ::usleep(200000);
    ::kill(-group, SIGKILL);
    if (waitpid(group, &status, WNOHANG) == group || errno == ECHILD)
        m->pid = -1;
}

// "servers ready" and the box side's lines, then each cabinet's output in `o.a`/`o.b`; "skip ..."
// when the shop cannot be made.
inline std::string run(const online_road::Programs& p, Options& o)
{
    const std::string found = shop_ns::runInChild([&p, &o]() -> std::string {
        shop_ns::Shop shop;
        if (!shop.why.empty())
            return "skip " + shop.why + "\n";
        const std::string db = std::to_string(online_road::kDATABASE_PORT);
        // The box's namespace: a second address for the servers, their key file, the record
        // server at the box's address on the database port, the database and match servers at
        // the second address (the database port there too), then the box host. Its own process
        // group, ended whole after the run.
        const std::string boxShell =
            "cd \"$1\" && ip addr add " + std::string(kSERVERS)
            + "/24 dev eth0 && \"$0\" keygen server.keys > keygen.out 2>&1"
              " && mkdir -p record-requests db-requests"
              " && { \"$0\" recordserver --bind "
            + std::string(online_road::kBOX) + " --port " + db
            + " --requests record-requests --alive > recordserver.out 2>&1 &"
              " \"$0\" dbserver --keys server.keys --serial ONLN-000001 --requests db-requests"
              " --bind "
            + kSERVERS + " --port " + db
            + " --alive > dbserver.out 2>&1 &"
              " \"$0\" matchserver --keys server.keys --bind "
            + kSERVERS
            + " --alive > matchserver.out 2>&1 & }"
              " && for i in $(seq 200); do grep -q '^ports ' matchserver.out 2>/dev/null"
              " && grep -q '^port ' dbserver.out 2>/dev/null && break; sleep 0.05; done"
              " && echo \"db "
            + std::string(kSERVERS)
            + " $(sed -n 's/^port //p' dbserver.out)\""
              " > servers.txt && echo \"match "
            + kSERVERS
            + " $(sed -n 's/^ports //p' matchserver.out)\" >> servers.txt"
              " && echo \"keys $1/server.keys\" >> servers.txt && echo servers ready"
              " && exec \"$0\" boxhost --bind "
            + online_road::kBOX;
        std::vector<std::string> box = {"/usr/bin/setsid", "/bin/sh",  "-c",
                                        boxShell,          p.netfakes, o.folder};
        shop_ns::Member* boxSide = shop.start("box", 1, box);
        if (boxSide == nullptr)
            return "skip the box host could not join the bridge\n";
        if (boxSide->waitLine("servers ready", 15000).empty()
            || boxSide->waitLine("boxhost ready", 5000).empty()) {
            const std::string text = boxSide->text;
            endGroup(boxSide);
            return "skip the box side did not start: " + text + "\n";
        }
        auto cabinet = [&](const char* name, int host, const Cabinet& c) -> shop_ns::Member* {
            std::vector<std::string> argv = {"/usr/bin/setsid",
                                             "/usr/bin/env",
                                             "ONLINE_ROAD_SERVERS=" + o.folder + "/servers.txt",
                                             "ONLINE_ROAD_SEAT=" + c.seat,
                                             "ONLINE_ROAD_PACE=real",
                                             "ONLINE_ROAD_DISPLAY=shared",
                                             "ONLINE_ROAD_OPERATOR=" + c.operatorScript,
                                             "/bin/sh",
                                             online_road::script(),
                                             "run",
                                             c.folder,
                                             p.torvane,
                                             p.netfakes,
                                             p.keshdaemon,
                                             std::to_string(online_road::ownMailboxKey()),
                                             "10.77.0." + std::to_string(host),
                                             c.playScript};
            if (!c.extraIni.empty())
                argv.push_back(c.extraIni);
            return shop.start(name, host, argv);
        };
        shop_ns::Member* a = cabinet("a", 2, o.a);
        shop_ns::Member* b = a ? cabinet("b", 3, o.b) : nullptr;
        std::string out = "servers ready\n";
        if (a == nullptr || b == nullptr) {
            if (a)
                endGroup(a);
            endGroup(boxSide);
            return "skip a cabinet could not join the bridge\n";
        }
        // Both games' output as it comes, until both ended or the limit passed.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(o.limitMs);
        bool aEnded = false, bEnded = false;
        // The texts so far in the folder too, for a look at a run that takes long.
        auto keep = [&o](const shop_ns::Member* m, const char* file) {
            std::ofstream(o.folder + "/" + file) << m->text;
        };
        for (int round = 0; !(aEnded && bEnded) && std::chrono::steady_clock::now() < until;
             ++round) {
            if (!aEnded)
                aEnded = !a->waitLine("^online_road status ", 200).empty();
            if (!bEnded)
                bEnded = !b->waitLine("^online_road status ", 200).empty();
            if (round % 10 == 0) {
                keep(a, "a.out");
                keep(b, "b.out");
            }
        }
        endGroup(a);
        endGroup(b);
        endGroup(boxSide);
        a->read(0);
        b->read(0);
        boxSide->read(0);
        // The scenario runs in a child: the cabinets' texts go back in files of the folder.
        std::ofstream(o.folder + "/a.out") << a->text << (aEnded ? "" : "online_pair: no end\n");
        std::ofstream(o.folder + "/b.out") << b->text << (bEnded ? "" : "online_pair: no end\n");
        return out + boxSide->text;
    });
    auto slurp = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    o.a.output = slurp(o.folder + "/a.out");
    o.b.output = slurp(o.folder + "/b.out");
    o.a.ended = o.a.output.find("online_road status ") != std::string::npos;
    o.b.ended = o.b.output.find("online_road status ") != std::string::npos;
    return found;
}

} // namespace online_pair
