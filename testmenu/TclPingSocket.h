#pragma once
// The raw ICMP socket of the pair link ping test: one echo request out, datagrams in, never
// waiting. A reply is judged by TclPingReply, which bounds every read of the datagram.
#include <cstddef>
#include <cstdint>

class TclPingSocket
{
public:
    TclPingSocket() = default;
    ~TclPingSocket() { Close(); }
    TclPingSocket(const TclPingSocket&) = delete;
    TclPingSocket& operator=(const TclPingSocket&) = delete;

    // Opens the socket (when closed) and sends an 8-byte echo request to `address` (host order):
    // the send's result, -1 when the socket cannot be opened.
    long Send(uint32_t address);
    // -1 nothing waiting, 0 a failed poll or read, else the bytes read into `buffer`.
    long Receive(uint8_t* buffer, size_t size);
    void Close();
    bool IsOpen() const { return m_nSocket >= 0; }

private:
    int m_nSocket = -1;
};

// What a received IP datagram is: -1 not a reply of `partner` (host order) or too short to
// read (IHL below 5, or fewer than IHL x 4 + 8 bytes), else its ICMP type.
int TclPingReply(const uint8_t* datagram, size_t length, uint32_t partner);
// The Internet checksum of `length` bytes.
uint16_t TclPingChecksum(const uint8_t* bytes, size_t length);
