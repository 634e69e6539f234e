#pragma once
// The network test's blocking work on worker threads that the page polls once a frame: a host
// name look-up and one TCP connection attempt with a time limit. Workers are always joined:
// the next request, and the destructor, wait for an ended worker (a connect ends within its
// time-out, at once when StopThread or the destructor cancels it; a look-up when the resolver
// returns). The page starts a request only after the last
// one reported its end, so it never waits in practice.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

// What a look-up found: the name asked for and its IPv4 addresses (network byte order), in
// the object's own storage.
struct TclHostEntry
{
    static constexpr int kMAX_ADDRESSES = 8;
    char name[256] = {};
    uint32_t addresses[kMAX_ADDRESSES] = {};
    int32_t count = 0;
};

class TCL_GENERAL_GET_IP_BY_NAME
{
public:
    TCL_GENERAL_GET_IP_BY_NAME();
    ~TCL_GENERAL_GET_IP_BY_NAME();
    TCL_GENERAL_GET_IP_BY_NAME(const TCL_GENERAL_GET_IP_BY_NAME&) = delete;
    TCL_GENERAL_GET_IP_BY_NAME& operator=(const TCL_GENERAL_GET_IP_BY_NAME&) = delete;

    // Starts a look-up of `name` (at most 255 characters): 0; 1 for null; 2 when no worker
    // could be started (also while the last one still runs).
    int GetDnsRequest(const char* name);
    // 1 busy, 0 done (the result is ready), 2 error.
    int GetDnsStatus();
    // The last look-up's result (empty when the name did not resolve).
    void GetDnsResult(TclHostEntry& entry);

private:
    void Work();

    int32_t m_bStarted = 1; // 0 from a request until its worker took it
    char m_szHostName[256] = {};
    TclHostEntry m_result;
    std::thread m_worker;
    std::mutex m_busyLock;    // held by the worker for its whole look-up
    std::mutex m_resultLock;  // the result
    std::mutex m_requestLock; // the host name and the started flag
    std::atomic<bool> m_bEnded{true};
};

class TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER
{
public:
    enum STATUS : int32_t {
        STATUS_NONE = 0,
        STATUS_CONNECTED = 1,
        STATUS_TRYING = 2,
        STATUS_FAILED = 3
    };
    enum REQUEST : int32_t { REQUEST_IDLE = 0, REQUEST_RUNNING = 1, REQUEST_FINISHED = 2 };

    TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER();
    ~TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER();
    TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER(const TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER&) =
        delete;
    TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER&
    operator=(const TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER&) = delete;

    // 0 refused (-1, nothing changes); else stored, 0.
    int SetTargetPort(uint16_t port);
    // An address in network byte order; 0 refused (-1).
    int SetTargetInfo(uint32_t address);
    // A dotted address; null -1; a text that is not one sets address 0 and gives -1.
    int SetTargetInfo(const char* address);
    // Seconds a connect may take (30 at construction); below 1 refused (-1).
    int SetTimeOut(int32_t seconds);
    // Polled once a frame: 2 while a test runs, then once its outcome (1 connected, 3 failed);
    // the poll after the outcome starts a new attempt.
    int ConnectTestRequest();
    // One non-blocking connect of the open socket within `seconds`: 0 or -1. StopThread cuts
    // the wait short.
    int ConnectWithTimeout(int32_t seconds);

    int32_t GetStatus();
    void SetStatus(int32_t status);
    int32_t GetRequestState() const { return m_nRequestState; }
    uint16_t GetTargetPort() const { return m_usPort; }
    uint32_t GetTargetAddress() const { return m_ulAddress; }

    // ---- The worker and the socket by hand (the network page polls ConnectTestRequest) ----
    // Starts a connection worker and returns once it runs (status 2) or has already ended: 0;
    // -1 while another runs or when no thread could be started (status 3).
    int StartThread();
    // Cancels the worker's wait and joins it; the request state goes back to idle.
    void StopThread();
    // 1 with no request made, 0 when the worker has ended, EBUSY while it runs (or is about to).
    int IsThreadAlive();
    // The worker's clean-up hook: it holds nothing to release.
    static void CleanUp(void* data);
    // A new TCP socket: 0, or -1 when none could be made.
    int CreateSocket();
    void CloseSocket();
    // Sends the probe request on the connected socket, each wait for room at most the time-out:
    // 0 all sent; -1 without a socket or request, when the peer closed, on a send error, a wait
    // that timed out or past the time-out plus one second in all.
    int SendData();
    // Receives into the 256-byte buffer until it is full or the peer closes (the text is then
    // terminated): 0; -1 without a socket, on a receive error, when nothing came within the
    // time-out or past the time-out plus one second in all.
    int ReceiveData();
    const char* GetProbeRequest() const { return m_szRequest; }
    const unsigned char* GetReceived() const { return m_aReceive; }
    int32_t GetReceivedCount() const { return m_nReceived; }

    static constexpr int32_t kRECEIVE_BYTES = 256;
    static constexpr const char* kPROBE_REQUEST = "GET /kelvotest.html HTTP/1.0\r\n\r\n";

private:
    void Work();
    // Starts the worker thread; false when the system refuses one.
    bool launchWorker();
    // Milliseconds since `start` past the time-out plus one second.
    bool pastTransferLimit(int64_t startMs) const;
    // The socket ready for `events` within the time-out; false on a time-out or a failed wait.
    bool transferReady(short events) const;
    // Moves bytes `done` up to `total` a turn each time the socket is ready for `events`, within
    // both limits above: `move(done)` moves what it can and gives the count, 0 when the peer has
    // closed, or < 0 with errno (EAGAIN and EINTR try again). 0 when all moved, or when the peer
    // closed and `closeEnds`; -1 otherwise.
    template <typename Move>
    int transfer(short events, int32_t total, int32_t& done, bool closeEnds, Move move);

    uint16_t m_usPort = 80;
    int32_t m_nTimeOut = 30;
    int32_t m_nSocket = -1;
    int32_t m_nStatus = STATUS_NONE;
    int32_t m_nRequestState = REQUEST_IDLE;
    uint32_t m_ulAddress = 0; // network byte order
    char m_szRequest[256] = {};
    unsigned char m_aReceive[kRECEIVE_BYTES] = {};
    int32_t m_nReceived = 0;
    char m_szAddress[256] = {};
    std::thread m_worker;
    std::mutex m_busyLock;
    std::mutex m_statusLock;
    std::atomic<bool> m_bEnded{true};
    std::atomic<bool> m_bRunning{false}; // set by the worker once it holds the busy lock
    std::atomic<bool> m_bCancel{false};
};
