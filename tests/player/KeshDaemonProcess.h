#pragma once
// keshdaemon as a second process on a card folder, with its control lines and command lines
// through pipes. Every instance takes a mailbox key of its own (the test process's id and a
// count), so tests running side by side never share a segment, unless a test names the key.
// Given a control FIFO, the daemon reads its control lines from there instead, so that another
// program (a game's card steps, CARD_CONTROL_FIFO) writes them too; send() writes there as well.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace kesh_test {

class DaemonProcess
{
public:
    // givenKey 0: a key of its own. controlFifo: the FIFO the control lines come through (made
    // when missing, removed at the end when made here); empty: a pipe of this object's.
    explicit DaemonProcess(const std::string& folder, int givenKey = 0,
                           const std::string& controlFifo = "")
    {
        static std::atomic<int> count{0};
        key = givenKey != 0 ? givenKey
                            : 0x4B000000 | (int(getpid() & 0xFFFF) << 8) | (count.fetch_add(1) & 0xFF);
        int in[2] = {-1, -1}, out[2];
        if (controlFifo.empty()) {
            if (pipe(in) != 0)
                return;
        } else {
            if (::mkfifo(controlFifo.c_str(), 0600) == 0)
                madeFifo = controlFifo;
            else if (errno != EEXIST)
                return;
            // Read and write: the daemon never sees an end of its input while writers come and
            // go, and neither open waits for the other side.
            in[0] = ::open(controlFifo.c_str(), O_RDWR | O_CLOEXEC);
            if (in[0] < 0)
                return;
            in[1] = ::fcntl(in[0], F_DUPFD_CLOEXEC, 0);
        }
        if (pipe(out) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            ::close(in[1]);
            ::close(out[0]);
            const std::string keyText = std::to_string(key);
            execl(KESHDAEMON_PATH, "keshdaemon", "--folder", folder.c_str(), "--key",
                  keyText.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        toDaemon = in[1];
        fromDaemon = out[0];
        started = waitFor("ready", 10000);
    }

    ~DaemonProcess()
    {
        if (pid > 0) {
            send("quit");
            if (!reap(5000)) {
                kill(pid, SIGKILL);
                reap(5000);
            }
        }
        if (toDaemon >= 0)
            ::close(toDaemon);
        if (fromDaemon >= 0)
            ::close(fromDaemon);
        // A daemon that never started may share its key with one that serves it.
        if (started)
            removeSegment();
        if (!madeFifo.empty())
            ::unlink(madeFifo.c_str());
    }
    DaemonProcess(const DaemonProcess&) = delete;
    DaemonProcess& operator=(const DaemonProcess&) = delete;

    void send(const std::string& line)
    {
        const std::string text = line + "\n";
        if (toDaemon >= 0 && ::write(toDaemon, text.data(), text.size()) < 0)
            return;
    }

    // The next line from the daemon within `ms`, or "" (and timedOut) when none came.
    std::string line(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const size_t at = buffered.find('\n');
            if (at != std::string::npos) {
                std::string one = buffered.substr(0, at);
                buffered.erase(0, at + 1);
                lines.push_back(one);
                return one;
            }
            const long left = long(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       end - std::chrono::steady_clock::now())
                                       .count());
            if (left <= 0 || fromDaemon < 0)
                return "";
            struct pollfd p = {fromDaemon, POLLIN, 0};
            if (::poll(&p, 1, int(left)) <= 0)
                continue;
            char bytes[4096];
            const ssize_t n = ::read(fromDaemon, bytes, sizeof bytes);
            if (n <= 0) {
                ended = true;
                return "";
            }
            buffered.append(bytes, size_t(n));
        }
    }

    // Reads lines until one starts with `prefix`; false when none came within `ms`.
    bool waitFor(const std::string& prefix, int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            const std::string l = line(50);
            if (l.compare(0, prefix.size(), prefix) == 0)
                return true;
            if (ended && buffered.find('\n') == std::string::npos)
                return false; // the daemon's output ended: nothing more will come
        }
        return false;
    }

    // The daemon's exit status once it ended within `ms`, else -1.
    int exitStatus(int ms)
    {
        if (pid > 0 && !reap(ms))
            return -1;
        return reaped && WIFEXITED(lastStatus) ? WEXITSTATUS(lastStatus) : -1;
    }

    // Every command line so far (read until the daemon is quiet for `quietMs`).
    std::vector<std::string> commands(int quietMs = 100)
    {
        while (!line(quietMs).empty()) {
        }
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (l.compare(0, 4, "cmd ") == 0)
                out.push_back(l);
        return out;
    }

    void killHard()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            reap(5000);
        }
    }

    void removeSegment()
    {
        const int id = shmget(key_t(key), 0, 0);
        if (id >= 0)
            shmctl(id, IPC_RMID, nullptr);
    }

    int key = 0;
    pid_t pid = -1;
    bool started = false;

private:
    int toDaemon = -1;
    int fromDaemon = -1;
    std::string madeFifo; // the control FIFO made here
    bool ended = false;   // end of file on the daemon's output
    bool reaped = false;
    int lastStatus = 0;
    std::string buffered;
    std::vector<std::string> lines;

    bool reap(int ms)
    {
        for (int waited = 0; waited < ms; ++waited) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                lastStatus = status;
                reaped = true;
                pid = -1;
                return true;
            }
            usleep(1000);
        }
        return false;
    }
};

} // namespace kesh_test
