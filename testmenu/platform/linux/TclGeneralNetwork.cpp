/*
 * Does two kinds of network work on background threads while the caller polls: looking up the IPv4
 * addresses of a host name, and testing whether a TCP connection to an address and port succeeds.
 * In both classes the worker holds m_busyLock while it works and sets m_bEnded at its end, which
 * is how the caller's side tells a running worker from a finished one. Target, port and time limit
 * belong before the start of a test. SendData and ReceiveData need a connected m_nSocket and are
 * not part of the worker's run.
 */
#include "testmenu/TclGeneralNetwork.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace {

// Starts `work` on a new thread; false when the system refuses one.
template <typename Work>
bool startWorker(std::thread& worker, Work work)
{
    try {
        // The worker passed in must not be joinable: assigning to a std::thread that still owns a
        // thread ends the program, so the callers join the old one first.
        worker = std::thread(work);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

// Steady milliseconds, for the transfer limits.
int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// How long StartThread waits for its worker to run, and the slices of a connect's wait.
constexpr int kSTART_WAIT_MS = 2000;
constexpr int64_t kWAIT_SLICE_MS = 100;

} // namespace

// ---- Name look-up ----

TCL_GENERAL_GET_IP_BY_NAME::TCL_GENERAL_GET_IP_BY_NAME() = default;

TCL_GENERAL_GET_IP_BY_NAME::~TCL_GENERAL_GET_IP_BY_NAME()
{
    if (m_worker.joinable())
        m_worker.join();
}

int TCL_GENERAL_GET_IP_BY_NAME::GetDnsRequest(const char* name)
{
    if (!name)
        return 1;
    if (m_worker.joinable()) {
        if (!m_bEnded.load())
            return 2;
        m_worker.join();
    }
    {
        std::lock_guard<std::mutex> hold(m_requestLock);
        // Cleared before the thread exists, so that GetDnsStatus reports busy even in the gap
        // before the worker takes m_busyLock.
        m_bStarted = 0;
        std::snprintf(m_szHostName, sizeof m_szHostName, "%s", name);
    }
    m_bEnded = false;
    if (!startWorker(m_worker, [this] { Work(); })) {
        std::lock_guard<std::mutex> hold(m_requestLock);
        // No worker will set this now; left at 0, it would keep GetDnsStatus at 1.
        m_bStarted = 1;
        m_bEnded = true;
        return 2;
    }
    return 0;
}

int TCL_GENERAL_GET_IP_BY_NAME::GetDnsStatus()
{
    {
        std::lock_guard<std::mutex> hold(m_requestLock);
        if (m_bStarted == 0)
            return 1;
    }
    // The worker sets m_bStarted while it already holds m_busyLock, so getting the lock after
    // seeing the flag means that it has finished. A 0 does not say that the name was found; the
    // result's count does.
    if (!m_busyLock.try_lock())
        return 1;
    m_busyLock.unlock();
    return 0;
}

// Work holds m_resultLock during the whole look-up, so a call made before GetDnsStatus gives 0 can
// block until the resolver answers.
void TCL_GENERAL_GET_IP_BY_NAME::GetDnsResult(TclHostEntry& entry)
{
    std::lock_guard<std::mutex> hold(m_resultLock);
    entry = m_result;
}

void TCL_GENERAL_GET_IP_BY_NAME::Work()
{
    std::lock_guard<std::mutex> busy(m_busyLock);
    char name[sizeof m_szHostName];
    {
        std::lock_guard<std::mutex> hold(m_requestLock);
        m_bStarted = 1;
        std::memcpy(name, m_szHostName, sizeof name);
    }
    {
        std::lock_guard<std::mutex> hold(m_resultLock);
        m_result = TclHostEntry{};
        addrinfo hints = {};
        hints.ai_family = AF_INET;
        // Without a socket type getaddrinfo lists an address once per type, and the duplicates
        // would use up places in the result.
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (name[0] != '\0' && getaddrinfo(name, nullptr, &hints, &found) == 0) {
            std::memcpy(m_result.name, name, sizeof m_result.name);
            for (addrinfo* a = found; a && m_result.count < TclHostEntry::kMAX_ADDRESSES;
                 a = a->ai_next) {
                if (a->ai_family != AF_INET || a->ai_addrlen < sizeof(sockaddr_in))
                    continue;
                sockaddr_in address;
                std::memcpy(&address, a->ai_addr, sizeof address);
                m_result.addresses[m_result.count++] = address.sin_addr.s_addr;
            }
            freeaddrinfo(found);
        }
    }
    m_bEnded = true;
}

// ---- Connection test ----

TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER::TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER()
{
    std::snprintf(m_szRequest, sizeof m_szRequest, "%s", kPROBE_REQUEST);
}

TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER::~TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER()
{
    // A connect in progress is cut short rather than waited out.
    m_bCancel = true;
    if (m_worker.joinable())
        m_worker.join();
    CloseSocket();
}

int TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER::SetTargetPort(uint16_t port)
{
    if (port == 0)
        return -1;
    m_usPort = port;
    return 0;
}

// Takes the address in network byte order, as ConnectWithTimeout puts it into sin_addr unchanged.
// A new target also drops the last outcome, so the next ConnectTestRequest starts a new test.
int TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER::SetTargetInfo(uint32_t address)
{
    if (address == 0)
        return -1;
    SetStatus(STATUS_NONE);
    m_nRequestState = REQUEST_IDLE;
    m_ulAddress = address;
    return 0;
}

int TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER::SetTargetInfo(const char* address)
{
    if (!address)
        return -1;
    SetStatus(STATUS_NONE);
    m_nRequestState = REQUEST_IDLE;
    std::snprintf(m_szAddress, sizeof m_szAddress, "%s", address);
    in_addr parsed = {};
    if (inet_pton(AF_INET, m_szAddress, &parsed) != 1) {
        m_ulAddress = 0;
        return -1;
    }
    m_ulAddress = parsed.s_addr;
    return 0;
}

int TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER::SetTimeOut(int32_t seconds)
{
    if (seconds < 1)
        return -1;
    m_nTimeOut = seconds;
    return 0;
}

int32_t TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER::GetStatus()
{
    std::lock_guard<std::mutex> hold(m_statusLock);
    return m_nStatus;
}

void TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER::SetStatus(int32_t status)
{
    std::lock_guard<std::mutex> hold(m_statusLock);
    m_nStatus = status;
}

int TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER::CreateSocket()
{
    m_nSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return m_nSocket < 0 ? -1 : 0;
}

void TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER::CloseSocket()
{
    if (m_nSocket >= 0)
        ::close(m_nSocket);
    m_nSocket = -1;
}

bool TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER::launchWorker()
{
    if (m_worker.joinable())
        m_worker.join();
    // Reset only after the join: an older worker still reads m_bCancel, and its late m_bEnded =
    // true would pass for the end of the new one.
    m_bCancel = false;
    m_bRunning = false;
    m_bEnded = false;
    if (startWorker(m_worker, [this] { Work(); }))
        return true;
    m_bEnded = true;
    return false;
}

// One polling step, to be repeated while it returns STATUS_TRYING. If the worker ends soon, the
// first call starts it, the second notices the end, the third returns the outcome and a fourth
// starts a new test. When no thread can be started, the second call already returns STATUS_FAILED.
int TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER::ConnectTestRequest()
{
    switch (m_nRequestState) {
    case REQUEST_IDLE:
        // The status is set before the worker starts and not written again here, so a worker
        // that ends at once keeps its outcome.
        SetStatus(STATUS_TRYING);
        if (!launchWorker()) {
            SetStatus(STATUS_FAILED);
            m_nRequestState = REQUEST_FINISHED;
        } else {
            m_nRequestState = REQUEST_RUNNING;
        }
        return STATUS_TRYING;
    case REQUEST_RUNNING:
        if (m_bEnded.load())
            m_nRequestState = REQUEST_FINISHED;
        return STATUS_TRYING;
    default:
        if (m_worker.joinable())
            m_worker.join();
        m_nRequestState = REQUEST_IDLE;
        return GetStatus();
    }
}

int TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER::StartThread()
{
    if (!m_bEnded.load())
        return -1;
    if (!launchWorker()) {
        SetStatus(STATUS_FAILED);
        return -1;
    }
    m_nRequestState = REQUEST_RUNNING;
    // The worker sets the status to 2 as soon as it holds its lock; one that fails at once may
    // already have ended.
    for (int i = 0; i < kSTART_WAIT_MS && !m_bRunning.load() && !m_bEnded.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
}

// Ends a connect in progress at its next wait slice, at most about 100 ms later, and waits for the
// worker. A test cut short this way leaves STATUS_FAILED behind.
void TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER::StopThread()
{
    m_bCancel = true;
    if (m_worker.joinable())
        m_worker.join();
    m_bCancel = false;
    m_nRequestState = REQUEST_IDLE;
}

// Returns 1 when no test is under way or its outcome was already fetched, EBUSY while the worker
// runs, and 0 once it has ended.
int TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER::IsThreadAlive()
{
    if (m_nRequestState == REQUEST_IDLE)
        return 1;
    // A worker that has not yet taken its lock is about to run.
    if (!m_bEnded.load())
        return EBUSY;
    if (!m_busyLock.try_lock())
        return EBUSY;
    m_busyLock.unlock();
    return 0;
}

void TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER::CleanUp(void*) {}

bool TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER::pastTransferLimit(int64_t startMs) const
{
    // Allows one second beyond the timeout: with 3 seconds, the limit is passed after 4000 ms.
    return nowMs() - startMs > int64_t(m_nTimeOut) * 1000 + 1000;
}

// Each wait may take the full timeout, so with 3 seconds a transfer that passes its limit check
// just before 4 seconds can last until about 7.
bool TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER::transferReady(short events) const
{
    pollfd wait = {m_nSocket, events, 0};
    const int ready = ::poll(&wait, 1, m_nTimeOut * 1000);
    if (ready == 0)
        errno = ETIMEDOUT;
    return ready > 0;
}

// Repeats move until total bytes are done. The count lives with the caller and keeps a partial
// amount even on failure. A move of 0 bytes means that the peer has closed: with closeEnds that is
// the normal end of an answer, without it the transfer fails.
template <typename Move>
int TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER::transfer(short events, int32_t total, int32_t& done,
                                                      bool closeEnds, Move move)
{
    const int64_t start = nowMs();
    while (done < total) {
        if (pastTransferLimit(start) || !transferReady(events))
            return -1;
        const ssize_t n = move(done);
        if (n == 0)
            return closeEnds ? 0 : -1;
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            return -1;
        }
        done += int32_t(n);
    }
    return 0;
}

int TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER::SendData()
{
    const size_t length = std::strlen(m_szRequest);
    if (m_nSocket < 0 || length == 0)
        return -1;
    int32_t sent = 0;
    return transfer(POLLOUT, int32_t(length), sent, false, [this, length](int32_t from) {
        // A peer that has closed shows as an empty peeked read.
        char peek = 0;
        if (::recv(m_nSocket, &peek, 1, MSG_PEEK | MSG_DONTWAIT) == 0)
            return ssize_t(0);
        // MSG_NOSIGNAL makes a broken connection an error return instead of a SIGPIPE, which by
        // default ends the process. MSG_DONTWAIT is needed because ConnectWithTimeout restores the
        // socket's earlier blocking mode.
        return ::send(m_nSocket, m_szRequest + from, length - size_t(from),
                      MSG_NOSIGNAL | MSG_DONTWAIT);
    });
}

// Reads until the peer closes or kRECEIVE_BYTES have come; both count as success. A full buffer
// gets no terminating zero, so its length must be taken from m_nReceived.
int TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER::ReceiveData()
{
    if (m_nSocket < 0)
        return -1;
    m_nReceived = 0;
    const int result = transfer(POLLIN, kRECEIVE_BYTES, m_nReceived, true, [this](int32_t from) {
        return ::recv(m_nSocket, m_aReceive + from, size_t(kRECEIVE_BYTES - from), MSG_DONTWAIT);
    });
    // Closed by the peer: what came is the answer, as a text when there is room.
    if (result == 0 && m_nReceived < kRECEIVE_BYTES)
        m_aReceive[m_nReceived] = 0;
    return result;
}

void TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER::Work()
{
    {
        std::lock_guard<std::mutex> busy(m_busyLock);
        SetStatus(STATUS_TRYING);
        m_bRunning = true;
        int32_t result = STATUS_FAILED;
        if (CreateSocket() == 0) {
            result = ConnectWithTimeout(m_nTimeOut) >= 0 ? STATUS_CONNECTED : STATUS_FAILED;
            CloseSocket();
        }
        SetStatus(result);
    }
    // Set after the status is stored and m_busyLock released, so whoever sees it true finds the
    // outcome in place and the lock free.
    m_bEnded = true;
}

int TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER::ConnectWithTimeout(int32_t seconds)
{
    if (m_nSocket < 0)
        return -1;
    const int mode = fcntl(m_nSocket, F_GETFL, 0);
    if (mode < 0 || fcntl(m_nSocket, F_SETFL, mode | O_NONBLOCK) < 0)
        return -1;
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_port = htons(m_usPort);
    target.sin_addr.s_addr = m_ulAddress;
    if (::connect(m_nSocket, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) {
        fcntl(m_nSocket, F_SETFL, mode);
        return 0;
    }
    if (errno != EINPROGRESS)
        return -1;
    // The wait goes in slices, so that StopThread can end it.
    pollfd wait = {m_nSocket, POLLIN | POLLOUT, 0};
    int ready = 0;
    // A timeout of 2 seconds makes 20 slices of 100 ms, with m_bCancel read before each. An error
    // from poll ends the loop just as readiness does.
    for (int64_t left = int64_t(seconds) * 1000; left > 0 && ready == 0; left -= kWAIT_SLICE_MS) {
        if (m_bCancel.load()) {
            errno = ECANCELED;
            return -1;
        }
        ready = ::poll(&wait, 1, int(left < kWAIT_SLICE_MS ? left : kWAIT_SLICE_MS));
    }
    if (ready == 0) {
        errno = ETIMEDOUT;
        return -1;
    }
    if (ready < 0 || (wait.revents & (POLLIN | POLLOUT | POLLERR | POLLHUP)) == 0)
        return -1;
    // Readiness alone is no success, as a refused connect wakes poll too. SO_ERROR holds the real
    // outcome: 0 when connected, otherwise a code such as ECONNREFUSED.
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(m_nSocket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return -1;
    if (error != 0) {
        errno = error;
        return -1;
    }
    fcntl(m_nSocket, F_SETFL, mode);
    return 0;
}
