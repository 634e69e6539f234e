#include "platform/cardunit/DaemonGuard.h"

#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/cardunit/CardUnitMailbox.h"

namespace cardunit {

namespace {

// Descriptors the watcher keeps: standard input (the pipe) and this one (the key's lock).
constexpr int kWATCHER_LOCK_FD = 3;

} // namespace

DaemonGuard::~DaemonGuard()
{
    if (mPipe >= 0)
        ::close(mPipe);
    if (mLock >= 0)
        ::close(mLock);
}

bool DaemonGuard::lockKey(int key, int waitMs)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // sun_path[0] stays 0: the abstract namespace, no file, gone with the last descriptor.
    const int n = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1,
                                "cardunit-mailbox-%d", key);
    if (n <= 0 || size_t(n) >= sizeof address.sun_path - 1)
        return false;
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(n));
    for (int waited = 0;; waited += 10) {
        const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
            if (mLock >= 0)
                ::close(mLock);
            mLock = fd;
            return true;
        }
        const int error = errno;
        ::close(fd);
        if (error != EADDRINUSE || waited >= waitMs)
            return false;
        usleep(10000);
    }
}

bool DaemonGuard::startWatcher(int segment)
{
    if (mLock < 0 || mPipe >= 0 || segment < 0)
        return false;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    const std::string segmentText = std::to_string(segment);
    std::fflush(nullptr); // nothing buffered is written twice
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return false;
    }
    if (pid == 0) {
        // Only system calls from here to the exec. A session of its own: a signal to the
        // daemon's process group or terminal leaves the watcher to do its work.
        ::setsid();
        // Above the low numbers first, so that the moves below never overwrite each other.
        const int readEnd = ::fcntl(ends[0], F_DUPFD, 10);
        const int lock = ::fcntl(mLock, F_DUPFD, 10);
        if (readEnd < 0 || lock < 0 || ::dup2(readEnd, STDIN_FILENO) < 0 ||
            ::dup2(lock, kWATCHER_LOCK_FD) < 0)
            _exit(127);
        // Nothing of the daemon's output: whoever reads it sees its end when the daemon ends.
        const int null = ::open("/dev/null", O_WRONLY);
        if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0 || ::dup2(null, STDERR_FILENO) < 0)
            _exit(127);
        ::close_range(kWATCHER_LOCK_FD + 1, ~0u, 0);
        // Not "keshdaemon": the game's process scan must not take the watcher for a daemon.
        ::execl("/proc/self/exe", "cardunit-watch", "--watch", segmentText.c_str(),
                static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(ends[0]);
    mPipe = ends[1];
    return true;
}

int runWatcher(int segment)
{
    char byte;
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
        if (n == 0)
            break;
        if (n < 0 && errno != EINTR)
            break;
    }
    // A daemon that stopped cleanly removed the segment already: both calls then fail, harmlessly.
    void* address = ::shmat(segment, nullptr, 0);
    if (address != reinterpret_cast<void*>(-1)) {
        __atomic_store_n(static_cast<uint8_t*>(address) + MB_STATUS, uint8_t(0), __ATOMIC_RELEASE);
        ::shmdt(address);
    }
    ::shmctl(segment, IPC_RMID, nullptr);
    return 0;
}

} // namespace cardunit
