#pragma once
// The network test's blocking work on worker threads that the page polls once a frame: a host
// name look-up and one TCP connection attempt with a time limit. Workers are always joined:
// the next request, and the destructor, wait for an ended worker (a connect ends within its
// time-out, a look-up when the resolver returns). The page starts a request only after the last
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
    // One non-blocking connect of the open socket within `seconds`: 0 or -1.
    int ConnectWithTimeout(int32_t seconds);

    int32_t GetStatus();
    void SetStatus(int32_t status);
    int32_t GetRequestState() const { return m_nRequestState; }
    uint16_t GetTargetPort() const { return m_usPort; }
    uint32_t GetTargetAddress() const { return m_ulAddress; }

private:
    void Work();
    int CreateSocket();
    void CloseSocket();

    uint16_t m_usPort = 80;
    int32_t m_nTimeOut = 30;
    int32_t m_nSocket = -1;
    int32_t m_nStatus = STATUS_NONE;
    int32_t m_nRequestState = REQUEST_IDLE;
    uint32_t m_ulAddress = 0; // network byte order
    char m_szAddress[256] = {};
    std::thread m_worker;
    std::mutex m_busyLock;
    std::mutex m_statusLock;
    std::atomic<bool> m_bEnded{true};
};
