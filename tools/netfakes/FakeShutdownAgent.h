#pragma once
// A stand-in for the shop's shutdown agent: listens on a loopback TCP port, takes the cabinet's
// connection, sends it the 4-byte shutdown request (01 00 00 FF) and reads the 4-byte answer.
// Plain POSIX sockets, nothing of the cabinet's network code.
#include <cstdint>

namespace netfakes {

class FakeShutdownAgent
{
public:
    enum : uint32_t {
        kREQUEST = 0xFF000001u,
        kACCEPT = 0xFE010001u,
        kREFUSE = 0xFF01FF01u,
    };

    FakeShutdownAgent() = default;
    ~FakeShutdownAgent();
    FakeShutdownAgent(const FakeShutdownAgent&) = delete;
    FakeShutdownAgent& operator=(const FakeShutdownAgent&) = delete;

    // Listens on 127.0.0.1 at `port` (0: any free one); false when it cannot.
    bool listen(uint16_t port = 0);
    uint16_t port() const { return _port; }
    // Waits up to `ms` for the cabinet to connect.
    bool accept(int ms);
    // Sends raw bytes to the cabinet (a request, or pieces of one).
    bool sendBytes(const void* data, int length);
    bool sendRequest();
    // The cabinet's 4-byte answer (little-endian) within `ms`; false on none or a short one.
    bool readAnswer(uint32_t* answer, int ms);
    // True when the cabinet closed its side (a read gives end of file) within `ms`.
    bool peerClosed(int ms);
    // Closes the connection (the cabinet sees end of file).
    void closeConnection();
    void closeAll();

private:
    int _listen = -1;
    int _conn = -1;
    uint16_t _port = 0;
};

// The program mode "shutdown-agent PORT [allowed-answer-wait-ms]": listens, sends one request to
// the first cabinet and prints the answer in hexadecimal.
int runShutdownAgentMode(int argc, char** argv);

} // namespace netfakes
