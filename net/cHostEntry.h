#pragma once
// One IPv4 socket address: the peer of a stream socket, the sender of a datagram, the cabinet's
// own address. A new entry is all zero.
#include <netinet/in.h>

#include <cstdint>

class cHostEntry
{
public:
    // 127.0.0.1, host byte order.
    static constexpr uint32_t kLOOPBACK = 0x7F000001u;

    enum : int {
        kOK = 0,
        kUNKNOWN_HOST = 4,
    };

    // Family, port and address in network byte order, eight zero bytes: the 16-byte record the
    // socket calls take.
    sockaddr_in _addr;

    cHostEntry();
    virtual ~cHostEntry();

    // Resolves a host name (or, failing that, a dotted address through a reverse lookup) into
    // family 2, the port in network order and the host's first address. 0, or 4 when the name
    // gives no IPv4 address; the entry is then unchanged.
    int determine(const char* name, unsigned short port);
    // The same within a time limit: 4 as well when `limitMs` of the network clock have passed
    // since `since` before the look-up ended, so a name server that never answers costs the
    // caller no more than its limit. The look-up runs on a thread of its own, which, when the
    // wait gives up, finishes alone and touches nothing of the caller's.
    int determine(const char* name, unsigned short port, uint32_t since, uint32_t limitMs);

    // Test hook: the name server that limited look-ups begun from now on ask instead of the
    // system's (null: the system's again).
    static void setNameServer(const cHostEntry* server);

    // From an address and a port in host byte order.
    void set(uint32_t address, uint16_t port);
    void clear();

    uint32_t address() const; // host byte order
    uint16_t port() const;    // host byte order
    bool isSet() const { return _addr.sin_family == AF_INET; }

    const sockaddr* sockAddr() const { return reinterpret_cast<const sockaddr*>(&_addr); }
    sockaddr* sockAddr() { return reinterpret_cast<sockaddr*>(&_addr); }
};
