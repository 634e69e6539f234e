/*
 * Runs a single-threaded UDP loop that plays the box towards cabinets. runBoxHostMode fills a Box
 * from the arguments, binds the socket, then alternates between receiving and a timed alive
 * record. Datagrams of the exact record size go to Box::handle, which answers, relays or drops
 * them. The cabinet list is the shared state: a box search adds to it, and relays and alive
 * records go to its entries.
 */
#include "tools/netfakes/FakeBoxHost.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace netfakes {

namespace {

// The record's fields by offset, as the cabinets send them.
constexpr size_t kRECORD = 1024;
constexpr size_t kTYPE = 4;
constexpr size_t kTIME = 12;
constexpr size_t kSERIAL = 16;
constexpr size_t kFLAGS = 32;
constexpr size_t kADDRESS = 36;
constexpr size_t kSEAT = 42;
constexpr size_t kGROUP = 43;
constexpr size_t kVALUE = 44;

// Values of the word at kTYPE. kALIVE serves twice, as the periodic record and as the answer to a
// kQUERY.
constexpr uint32_t kQUERY = 3;
constexpr uint32_t kPAIR_SEARCH = 4;
constexpr uint32_t kDENY = 7;
constexpr uint32_t kBOX_SEARCH = 14;
constexpr uint32_t kBOX_ANNOUNCE = 15;
constexpr uint32_t kALIVE = 16;

// Reads little-endian whatever the host's byte order. The casts come before the shifts so that a
// top byte of 0x80 or more does not overflow a signed int.
uint32_t word(const uint8_t* record, size_t offset)
{
    return uint32_t(record[offset]) | uint32_t(record[offset + 1]) << 8
           | uint32_t(record[offset + 2]) << 16 | uint32_t(record[offset + 3]) << 24;
}

void putWord(uint8_t* record, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        record[offset + size_t(i)] = uint8_t(value >> (8 * i));
}

// The address includes the port the cabinet last sent from, and records go back there. find
// compares the IP address alone, so two senders on one IP address share an entry.
struct Cabinet
{
    sockaddr_in address;
    uint8_t seat;
};

struct Box
{
    int fd = -1;
    uint16_t port = 13346;
    uint32_t self = 0; // host order
    bool deny = false;
    bool foreignMagic = false;
    bool silent = false;
    char serial[16] = "BOXHOST";
    std::vector<Cabinet> cabinets;

    // The box's own record of a type.
    std::vector<uint8_t> own(uint32_t type, uint32_t value) const
    {
        std::vector<uint8_t> r(kRECORD, 0);
        std::memcpy(r.data(), "TVBQ", 4);
        putWord(r.data(), kTYPE, type);
        putWord(r.data(), 8, 0xFFFFFFFFu);
        putWord(r.data(), kTIME, uint32_t(std::time(nullptr)));
        std::memcpy(r.data() + kSERIAL, serial, sizeof serial);
        putWord(r.data(), kFLAGS, 1);
        putWord(r.data(), kADDRESS, self);
        r[40] = 0xFF;
        r[41] = 0xFF;
        r[kSEAT] = 0xFF;
        r[kGROUP] = 'Z';
        putWord(r.data(), kVALUE, value);
        return r;
    }
    void send(const std::vector<uint8_t>& r, const sockaddr_in& to) const
    {
        ::sendto(fd, r.data(), r.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    // The pointer leads into the vector, so it must not be kept across a note call that adds a
    // cabinet.
    Cabinet* find(const sockaddr_in& from)
    {
        for (Cabinet& c : cabinets) {
            if (c.address.sin_addr.s_addr == from.sin_addr.s_addr)
                return &c;
        }
        return nullptr;
    }
    // A known cabinet only has its port and seat refreshed; the line is printed for a new entry
    // alone.
    void note(const sockaddr_in& from, uint8_t seat)
    {
        if (Cabinet* known = find(from)) {
            known->address = from;
            known->seat = seat;
            return;
        }
        cabinets.push_back({from, seat});
        char text[INET_ADDRSTRLEN] = "";
        inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        std::printf("cabinet %s seat %u\n", text, unsigned(seat));
        std::fflush(stdout);
    }
    void handle(const uint8_t* record, const sockaddr_in& from)
    {
        // The record must have kRECORD bytes, which the receive loop checks. Records without flag
        // bit 0 or with seat 0xFF are ignored.
        if ((word(record, kFLAGS) & 1u) == 0 || record[kSEAT] == 0xFF)
            return;
        const uint32_t type = word(record, kTYPE);
        // The test menu's query: the box's record, its group a blank, to whoever asked.
        if (type == kQUERY) {
            std::vector<uint8_t> answer = own(kALIVE, 0);
            answer[kGROUP] = ' ';
            send(answer, from);
            return;
        }
        if (type == kBOX_SEARCH) {
            // Denying comes before note, so a denied cabinet is not listed and gets neither alive
            // records nor relayed searches.
            if (deny) {
                send(own(kDENY, 6001), from);
                return;
            }
            note(from, record[kSEAT]);
            send(own(kBOX_ANNOUNCE, 0), from);
            return;
        }
        // Past this point an unlisted sender is ignored. Its alive record passes this test but is
        // dropped just below, so only a box search can add a cabinet.
        if (find(from) == nullptr && type != kALIVE)
            return;
        if (type == kALIVE) {
            if (find(from) != nullptr)
                note(from, record[kSEAT]);
            return;
        }
        if (type == kPAIR_SEARCH) {
            // A copy is relayed, so the changed magic leaves the received buffer alone: with
            // foreignMagic "TVBQ" goes out as "TVBX".
            std::vector<uint8_t> relayed(record, record + kRECORD);
            if (foreignMagic)
                relayed[3] = 'X';
            for (const Cabinet& c : cabinets) {
                if (c.address.sin_addr.s_addr != from.sin_addr.s_addr)
                    send(relayed, c.address);
            }
        }
    }
};

// The result is in host order, as Box::self needs it; on failure the target keeps its value.
bool parseAddress(const char* text, uint32_t* address)
{
    in_addr parsed{};
    if (inet_pton(AF_INET, text, &parsed) != 1)
        return false;
    *address = ntohl(parsed.s_addr);
    return true;
}

} // namespace

int runBoxHostMode(int argc, char** argv)
{
    Box box;
    uint32_t bindAddress = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--deny") {
            box.deny = true;
        } else if (arg == "--foreign-magic") {
            box.foreignMagic = true;
        } else if (arg == "--silent") {
            box.silent = true;
        } else if (arg == "--serial" && i + 1 < argc) {
            // An option whose value is absent fails its i + 1 < argc test and ends in the last
            // branch as a bad argument, as does an address that does not parse.
            std::snprintf(box.serial, sizeof box.serial, "%s", argv[++i]);
        } else if (arg == "--port" && i + 1 < argc) {
            box.port = uint16_t(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--bind" && i + 1 < argc && parseAddress(argv[i + 1], &bindAddress)) {
            ++i;
        } else {
            std::fprintf(stderr, "netfakes: boxhost: bad argument %s\n", arg.c_str());
            return 2;
        }
    }
    box.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(box.fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(box.port);
    // The socket listens on all interfaces, which lets broadcasts in; the --bind address goes only
    // into the box's own records.
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    // A failed socket call is caught here as well, since setsockopt on -1 just returns an error.
    if (box.fd < 0 || ::bind(box.fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        std::fprintf(stderr, "netfakes: boxhost: cannot bind port %u\n", unsigned(box.port));
        return 1;
    }
    box.self = bindAddress;
    std::printf("boxhost ready\n");
    std::fflush(stdout);
    auto lastAlive = std::chrono::steady_clock::now();
    // One byte more than a record, so an oversized datagram reads as 1025 bytes and is dropped
    // instead of being cut to a valid-looking 1024.
    uint8_t buffer[kRECORD + 1];
    for (;;) {
        pollfd entry = {box.fd, POLLIN, 0};
        // The 100 ms limit lets the alive timer below run when nobody sends. In silent mode
        // datagrams are still read, or poll would report them again at once.
        if (::poll(&entry, 1, 100) > 0) {
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t got = ::recvfrom(box.fd, buffer, sizeof buffer, 0,
                                           reinterpret_cast<sockaddr*>(&from), &length);
            if (got == ssize_t(kRECORD) && !box.silent)
                box.handle(buffer, from);
        }
        const auto now = std::chrono::steady_clock::now();
        if (!box.silent && now - lastAlive >= std::chrono::seconds(5)) {
            lastAlive = now;
            const std::vector<uint8_t> alive = box.own(kALIVE, 0);
            for (const Cabinet& c : box.cabinets)
                box.send(alive, c.address);
        }
    }
}

} // namespace netfakes
