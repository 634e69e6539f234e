// keshdaemon: the card unit daemon's stand-in (platform/cardunit/CardUnitDaemon.h).
//
//     keshdaemon --folder DIR [--key KEY]
//
// Control lines on standard input, one line per command on standard output. Ends on "quit",
// the stop command, SIGTERM or SIGINT, and removes the mailbox segment; an end of standard input
// only stops the reading of control lines. However it ends, even by SIGKILL, its watcher
// (platform/cardunit/DaemonGuard.h, this program's --watch mode) clears the alive bit and
// removes the segment. A key that a live daemon serves is refused with status 1.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/cardunit/CardUnitDaemon.h"
#include "platform/cardunit/CardUnitMailbox.h"
#include "platform/cardunit/DaemonGuard.h"

namespace {

volatile sig_atomic_t g_stop = 0;

// How long a start waits for the watcher of a daemon that just died to let go of the key.
constexpr int kKEY_WAIT_MS = 2000;

void onSignal(int)
{
    g_stop = 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string folder = ".";
    long key = cardunit::kMAILBOX_KEY;
    if (argc == 3 && std::strcmp(argv[1], "--watch") == 0) {
        char* end = nullptr;
        const long segment = std::strtol(argv[2], &end, 10);
        if (end == argv[2] || *end != '\0' || segment < 0 || segment > 0x7FFFFFFF)
            return 2;
        return cardunit::runWatcher(int(segment));
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--folder") == 0 && i + 1 < argc) {
            folder = argv[++i];
        } else if (std::strcmp(argv[i], "--key") == 0 && i + 1 < argc) {
            char* end = nullptr;
            key = std::strtol(argv[++i], &end, 0);
            if (end == argv[i] || *end != '\0' || key <= 0 || key > 0x7FFFFFFF) {
                std::fprintf(stderr, "keshdaemon: bad key\n");
                return 2;
            }
        } else {
            std::fprintf(stderr, "usage: keshdaemon --folder DIR [--key KEY]\n");
            return 2;
        }
    }
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);

    cardunit::DaemonGuard guard;
    if (!guard.lockKey(int(key), kKEY_WAIT_MS)) {
        std::fprintf(stderr, "keshdaemon: another daemon serves key %ld\n", key);
        return 1;
    }
    cardunit::CardUnitDaemon daemon(folder, stdout);
    if (!daemon.create(int(key))) {
        std::fprintf(stderr, "keshdaemon: cannot create the mailbox\n");
        return 1;
    }
    if (!guard.startWatcher(daemon.segment())) {
        std::fprintf(stderr, "keshdaemon: cannot start the mailbox's watcher\n");
        return 1;
    }
    std::fprintf(stdout, "ready\n");
    std::fflush(stdout);

    bool reading = true;
    std::string pending;
    while (g_stop == 0 && !daemon.finished()) {
        struct pollfd in = {STDIN_FILENO, POLLIN, 0};
        const int ready = reading ? ::poll(&in, 1, 1) : (usleep(1000), 0);
        if (ready > 0) {
            char bytes[512];
            const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
            if (n <= 0) {
                reading = false;
            } else {
                pending.append(bytes, size_t(n));
                if (pending.size() > 65536)
                    pending.clear(); // an endless line is no control line
                size_t end;
                while ((end = pending.find('\n')) != std::string::npos) {
                    const std::string line = pending.substr(0, end);
                    pending.erase(0, end + 1);
                    daemon.control(line);
                }
            }
        }
        daemon.poll();
    }
    daemon.destroy();
    return 0;
}
