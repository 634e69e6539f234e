#pragma once
// What keeps the mailbox's alive bit true to the daemon's life. The game reads only that bit, and
// a daemon killed by SIGKILL runs no code to clear it, so a watcher process does it: the daemon
// starts it at start-up with the read end of a pipe whose write end only the daemon holds, and
// the end of file the kernel gives when the daemon is gone, however it ended, makes the watcher
// clear the bit and remove the segment.
//
// The key is held by a lock that dies with its processes: an abstract Unix socket bound to a
// name of the key, held by the daemon and its watcher. A second daemon on a live daemon's key is
// refused; one started after a daemon died waits for its watcher to finish, so that no watcher
// ever touches the next daemon's mailbox.
namespace cardunit {

class DaemonGuard
{
public:
    DaemonGuard() = default;
    ~DaemonGuard();
    DaemonGuard(const DaemonGuard&) = delete;
    DaemonGuard& operator=(const DaemonGuard&) = delete;

    // Takes the key's lock, waiting up to `waitMs` for the holders to end; false when they did
    // not (another daemon serves the key) or the system refused.
    bool lockKey(int key, int waitMs);
    // Starts the watcher of `segment`: this program (/proc/self/exe) run again as
    // "cardunit-watch --watch SEGMENT", in a session of its own, holding the key's lock. False
    // when it could not be started.
    bool startWatcher(int segment);

private:
    int mLock = -1; // the bound socket
    int mPipe = -1; // the write end, never written: it closes with this process
};

// The watcher's body (the program's --watch mode): waits for the end of file on standard input,
// then clears the status byte of `segment`'s mailbox and removes the segment. Its exit status.
int runWatcher(int segment);

} // namespace cardunit
