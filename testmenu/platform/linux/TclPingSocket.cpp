/*
 * Sends ICMP echo requests over a raw socket and checks what comes back. Send opens the socket on
 * first use and it stays open until Close; Receive fetches a waiting datagram, IP header included,
 * and TclPingReply checks its sender and returns its ICMP type. Addresses are passed in host byte
 * order.
 */
#include "testmenu/TclPingSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

uint16_t TclPingChecksum(const uint8_t* bytes, size_t length)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2)
        sum += uint32_t(bytes[i]) << 8 | bytes[i + 1];
    if (length % 2)
        sum += uint32_t(bytes[length - 1]) << 8;
    // Carries are added back into the low 16 bits. Send's request, with its checksum bytes still
    // 0, sums to 0x0800 and gives 0xF7FF.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return uint16_t(~sum);
}

int TclPingReply(const uint8_t* datagram, size_t length, uint32_t partner)
{
    if (!datagram || length < 20)
        return -1;
    // The low four bits count the IP header in 32-bit words: 0x45 means 5 words, so the ICMP type
    // is at byte 20.
    const size_t header = size_t(datagram[0] & 0x0F) * 4;
    if (header < 20 || length < header + 8)
        return -1;
    const uint32_t source = uint32_t(datagram[12]) << 24 | uint32_t(datagram[13]) << 16
                            | uint32_t(datagram[14]) << 8 | datagram[15];
    if (source != partner)
        return -1;
    return datagram[header];
}

long TclPingSocket::Send(uint32_t address)
{
    if (m_nSocket < 0)
        m_nSocket = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (m_nSocket < 0) {
        std::perror("socket");
        return -1;
    }
    uint8_t request[8] = {8, 0, 0, 0, 0, 0, 0, 0};
    const uint16_t sum = TclPingChecksum(request, sizeof request);
    request[2] = uint8_t(sum >> 8);
    request[3] = uint8_t(sum);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address);
    const long sent = long(::sendto(m_nSocket, request, sizeof request, 0,
                                    reinterpret_cast<const sockaddr*>(&to), sizeof to));
    std::fprintf(stderr, "Sending Ping to: %08x (%ld bytes)\n", address, sent);
    return sent;
}

// Never waits. Returns the datagram's length, -1 when none has arrived yet, and 0 without a socket
// or on an error.
long TclPingSocket::Receive(uint8_t* buffer, size_t size)
{
    if (m_nSocket < 0)
        return 0;
    pollfd p = {m_nSocket, POLLIN, 0};
    const int ready = ::poll(&p, 1, 0);
    if (ready < 0)
        return 0;
    if (ready == 0)
        return -1;
    const ssize_t got = ::recv(m_nSocket, buffer, size, 0);
    return got > 0 ? long(got) : 0;
}

void TclPingSocket::Close()
{
    if (m_nSocket >= 0)
        ::close(m_nSocket);
    m_nSocket = -1;
}
