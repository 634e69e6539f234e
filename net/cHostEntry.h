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

    // From an address and a port in host byte order.
    void set(uint32_t address, uint16_t port);
    void clear();

    uint32_t address() const; // host byte order
    uint16_t port() const;    // host byte order
    bool isSet() const { return _addr.sin_family == AF_INET; }

    const sockaddr* sockAddr() const { return reinterpret_cast<const sockaddr*>(&_addr); }
    sockaddr* sockAddr() { return reinterpret_cast<sockaddr*>(&_addr); }
};
