#pragma once
// The base of the IPv4 sockets: a descriptor with its type and block mode, and the cabinet's own
// address read from its network interface. Nothing here waits on readiness: every poll has a
// zero timeout, so per-frame and per-step callers never wait inside this layer. Polls use
// poll(), which has no limit on descriptor numbers.
//
// Sockets are not shared between threads by this layer: each owner keeps its sockets to itself.
#include <cstdint>

#include "net/cHostEntry.h"

enum SOCK_BLOCK_MODE : int32_t {
    kSOCK_BLOCKING = 0,
    kSOCK_NONBLOCKING = 1,
};

class cSocket
{
public:
    enum : int32_t {
        kTYPE_STREAM = 1,
        kTYPE_DATAGRAM = 2,
        // An interface name with its terminator fits 16 bytes.
        kINTERFACE_NAME_SIZE = 16,
    };
    static constexpr const char* kDEFAULT_INTERFACE = "eth0";

    int32_t _fd = -1;
    int32_t _type;
    SOCK_BLOCK_MODE _blockMode;

    // The cabinet's own address (port 0); zero until initialize found one.
    static cHostEntry _localHostEntry;

    cSocket(int32_t type, SOCK_BLOCK_MODE mode);
    cSocket(const cSocket&) = delete;
    cSocket& operator=(const cSocket&) = delete;
    // Closes the descriptor when open.
    virtual ~cSocket();

    // A new IPv4 descriptor of the object's type; true when that failed (the descriptor is then
    // -1). An open descriptor is closed first.
    virtual bool open();
    void close();
    bool isOpen() const { return _fd >= 0; }
    int32_t getDescriptor() const { return _fd; }

    // Reads the address of the interface named by setInterfaceName ("eth0" unless set) into
    // _localHostEntry and prints "LocalHost IPAddr: %08x" to standard error. False when the
    // interface has no IPv4 address; _localHostEntry is then cleared.
    static bool initialize();
    // The interface initialize reads; false (name unchanged) for an empty name or one of 16
    // bytes or more.
    static bool setInterfaceName(const char* name);
    static const char* getInterfaceName();

protected:
    // Zero-timeout readiness: the poll() events that are set, 0 when none or when the poll
    // failed or the socket is closed.
    int pollEvents(short events) const;
};

// True only when the interface is both up and running (carrier present); false when it does not
// exist, its name does not fit, or the request fails.
bool isEthLinkUp(const char* interfaceName);
