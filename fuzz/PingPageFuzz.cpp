// Fuzz target: ICMP messages at the pair link ping page, as the kernel delivers them to its raw
// socket. The process runs in a network namespace of its own (loopback only, the kernel's echo
// answers off), so that nothing else reaches the page's socket and nothing of it leaves. The page
// stands at seat 1 or 2 of the loopback net (127.0.0.1 and 127.0.0.2; seat 0 has no partner and
// seat 3 no address), and its partner's echo replies, errors and anything else come from raw
// sockets of the harness bound to the partner's address or a stranger's (127.0.0.3), with IP
// options of the input's length in the header.
//
// Input: byte 0 the seat (mod 4); then chunks of [flags][length, 2 bytes: 11 bits little-endian]
// [that many bytes]: flags bit 0 the stranger sends; bits 1-3 the IP options' words (NOP
// options); bit 4: the page's wait runs out first (it sends its request again, ten in all).
// The bytes are the ICMP message, sent to the page's address; once it has arrived (a raw socket of
// the harness sees it; the kernel hands no message shorter than an ICMP header to a raw socket),
// the page takes frames until it has read everything delivered so far.
//
// Checked against a model of what the socket delivered (every datagram in order, the page's own
// requests too, judged by the datagram's header length, size and source): the page ends GOOD only
// on a whole echo reply of its partner, BAD on a whole message of another type from it or when
// its attempts ran out, and keeps waiting otherwise; its own request coming back from the partner
// closes the socket until the next attempt. Its lines are texts of its own.
#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cabinet/amOsinfo.h"
#include "cabinet/cBackup_eeprom.h"
#include "cabinet/cSystem.h"
#include "fuzz/FuzzSupport.h"
#include "testmenu/TclMenuNetworkPing.h"
#include "testmenu/TclTest.h"

namespace {

using fuzzsupport::check;
using Page = TCL_MENU_NETWORK_TEST_TRVE;

constexpr uint32_t kSEAT_ADDRESS[3] = {0x7F000063u, 0x7F000001u, 0x7F000002u}; // .99, .1, .2
constexpr uint32_t kSTRANGER = 0x7F000003u;
constexpr size_t kMAX_DATAGRAM = 2000; // the page's read buffer
constexpr size_t kICMP_HEADER = 8;

// The namespace, the harness's raw sockets and the machine for the seat addresses.
struct Rig
{
    bool ready = false;
    int observer = -1;       // sees every ICMP datagram delivered
    int senders[2] = {-1, -1}; // bound to the partner (by seat) and the stranger: made per input
    cSystem machine;

    Rig()
    {
        if (::unshare(CLONE_NEWNET) != 0)
            return;
        const int control = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq request{};
        std::snprintf(request.ifr_name, sizeof request.ifr_name, "lo");
        const bool up = control >= 0 && ::ioctl(control, SIOCGIFFLAGS, &request) == 0
                        && (request.ifr_flags |= IFF_UP, ::ioctl(control, SIOCSIFFLAGS, &request) == 0);
        if (control >= 0)
            ::close(control);
        // The kernel of this namespace answers no echo: only the harness's messages come back.
        FILE* ignore = std::fopen("/proc/sys/net/ipv4/icmp_echo_ignore_all", "w");
        const bool quiet = ignore != nullptr && std::fputs("1\n", ignore) >= 0;
        if (ignore != nullptr)
            std::fclose(ignore);
        observer = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_ICMP);
        tSingletonSupport<cSystem>::_pInstance = &machine;
        for (int seat = 0; seat < 3; ++seat) {
            const uint32_t a = kSEAT_ADDRESS[seat];
            std::snprintf(machine._config._aszPairSeatAddr[seat], 16, "%u.%u.%u.%u", a >> 24,
                          a >> 16 & 0xFF, a >> 8 & 0xFF, a & 0xFF);
        }
        ready = up && quiet && observer >= 0;
    }
};

// A raw ICMP socket bound to address, with `words` words of NOP options in its headers.
int sender(uint32_t address, int words)
{
    const int fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_ICMP);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(address);
    uint8_t options[40];
    std::memset(options, 1, sizeof options);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0
        || (words > 0 && ::setsockopt(fd, IPPROTO_IP, IP_OPTIONS, options, socklen_t(words * 4)) != 0)) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

// What the page's read makes of a datagram, by the header's rules (the model).
int judged(const std::vector<uint8_t>& d, uint32_t partner)
{
    const size_t got = d.size() < kMAX_DATAGRAM ? d.size() : kMAX_DATAGRAM;
    if (got < 20)
        return -1;
    const size_t header = size_t(d[0] & 0x0F) * 4;
    if (header < 20 || got < header + 8)
        return -1;
    uint32_t source = 0;
    std::memcpy(&source, d.data() + 12, 4);
    if (ntohl(source) != partner)
        return -1;
    return d[header];
}

// The page's echo request as the socket sees it: 8 bytes, type 8, to the partner.
bool ownRequest(const std::vector<uint8_t>& d, uint32_t partner)
{
    if (d.size() < 20)
        return false;
    const size_t header = size_t(d[0] & 0x0F) * 4;
    uint32_t destination = 0;
    std::memcpy(&destination, d.data() + 16, 4);
    static const uint8_t kREQUEST[8] = {8, 0, 0xF7, 0xFF, 0, 0, 0, 0};
    return d.size() == header + 8 && ntohl(destination) == partner
           && std::memcmp(d.data() + header, kREQUEST, 8) == 0;
}

std::vector<std::vector<uint8_t>> drain(int fd)
{
    std::vector<std::vector<uint8_t>> out;
    std::vector<uint8_t> buffer(70000);
    for (;;) {
        const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (got < 0)
            return out;
        out.emplace_back(buffer.begin(), buffer.begin() + got);
    }
}

bool pageText(const char* text, bool pair)
{
    static const char* const kSTATUS[] = {"GOOD ", "BAD  "};
    static const char* const kPAIR[] = {"GOOD ", "BAD  ", "N/A  ", "----", "CHECKING", ""};
    for (const char* known : kSTATUS)
        if (std::strcmp(text, known) == 0)
            return true;
    if (pair) {
        for (const char* known : kPAIR)
            if (std::strcmp(text, known) == 0)
                return true;
        return false;
    }
    return std::strncmp(text, "CHECKING", 8) == 0 && std::strspn(text + 8, ".") == std::strlen(text + 8);
}

// The page's side as the model follows it.
struct Model
{
    uint32_t partner = 0;
    bool open = false; // the page's socket takes datagrams
    int expected = 0;  // 0 waiting, 1 GOOD, 2 BAD
    int attempts = 0;

    void take(const std::vector<uint8_t>& d)
    {
        if (expected != 0)
            return;
        if (ownRequest(d, partner)) {
            open = true;
            ++attempts;
        }
        if (!open)
            return;
        const int type = judged(d, partner);
        if (type < 0)
            return;
        open = false;
        if (type == 0)
            expected = 1;
        else if (type != 8)
            expected = 2;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Rig rig;
    // Without a namespace of its own (no privilege) the page's raw socket cannot be fed alone.
    if (!rig.ready || size < 1)
        return 0;
    amOsinfoConfig os;
    amOsinfoDefaultConfig(&os);
    os.reported.address = 0x0A000005u;
    os.reported.mask = 0xFFFF0000u;
    os.reported.flags = 0;
    check(amOsinfoConfigure(&os) == 0);
    trv::cBackup_eeprom record;
    const int seat = data[0] % 4;
    record.setByte(trv::cBackup_eeprom::OFS_SEAT, uint8_t(seat));
    g_pBackup_eeprom = &record;
    drain(rig.observer);

    Model model;
    model.partner = seat == 1 ? kSEAT_ADDRESS[2] : seat == 2 ? kSEAT_ADDRESS[1] : 0;
    const uint32_t own = seat == 1 || seat == 2 ? kSEAT_ADDRESS[seat] : 0;
    {
        Page page;
        TCL_TEST root;
        check(root.AddMenu(&page) == 0);
        long ticks = 0;
        auto tick = [&] {
            root.OnTick(0);
            ++ticks;
            check(pageText(page.GetStatus(), false));
            check(pageText(page.GetPair(), true));
        };
        // Up to the first request (or the end, for seats without a partner).
        while (page.GetPhase() < 2 && ticks < 400)
            tick();
        if (model.partner == 0) {
            while (page.GetPhase() != 4 && ticks < 400)
                tick();
            check(page.GetPhase() == 4);
            check(std::strcmp(page.GetStatus(), seat == 0 ? "GOOD " : "BAD  ") == 0);
        }
        // Every datagram the socket got is read within a few frames of its arrival.
        auto settle = [&](size_t arrived) {
            for (size_t i = 0; i < arrived + 2 && page.GetPhase() == 2; ++i)
                tick();
        };
        // What arrived since the last look, into the model; waits (at most 2 s, for a loaded
        // machine) for at least `least` datagrams.
        auto observe = [&](size_t least) {
            size_t arrived = 0;
            for (int i = 0; i < 40000; ++i) {
                for (const std::vector<uint8_t>& d : drain(rig.observer)) {
                    model.take(d);
                    ++arrived;
                }
                if (arrived >= least)
                    break;
                usleep(50);
            }
            return arrived;
        };
        auto verdict = [&] {
            if (model.expected == 1) {
                check(page.GetPhase() >= 3);
                check(std::strcmp(page.GetStatus(), "GOOD ") == 0);
                check(std::strcmp(page.GetPair(), "GOOD ") == 0);
            } else if (model.expected == 2) {
                check(page.GetPhase() >= 3);
                check(std::strcmp(page.GetStatus(), "BAD  ") == 0);
            } else if (page.GetPhase() >= 3) {
                // Only the attempts running out end it without a verdict of the socket.
                check(model.attempts >= Page::kATTEMPTS);
                check(std::strcmp(page.GetPair(), "BAD  ") == 0);
            } else {
                check(page.GetPhase() == 2);
            }
        };
        // The frame of the last request: its wait runs out 180 frames later, when the page closes
        // its socket (dropping what it holds unread) and sends again or gives up.
        long sentAt = ticks;
        auto waitOut = [&] {
            model.open = false;
            while (page.GetPhase() == 2 && ticks < sentAt + Page::kWAIT_TICKS)
                tick();
            sentAt = ticks;
            if (page.GetPhase() == 2)
                settle(observe(1));
            verdict();
        };
        if (model.partner != 0) {
            check(page.GetPhase() == 2);
            // The first request comes back on the page's own socket.
            check(observe(1) > 0);
            settle(1);
            verdict();
        }
        size_t at = 1;
        while (model.partner != 0 && page.GetPhase() == 2 && at + 3 <= size) {
            const uint8_t flags = data[at];
            size_t length = size_t(data[at + 1]) | size_t(data[at + 2] & 7) << 8;
            at += 3;
            length = length < size - at ? length : size - at;
            const uint8_t* bytes = data + at;
            at += length;
            // The input's wait-out, and one before a message would meet the wait's end unread.
            if ((flags & 0x10) != 0 || ticks + 8 >= sentAt + Page::kWAIT_TICKS) {
                waitOut();
                if (page.GetPhase() != 2)
                    break;
            }
            const uint32_t from = flags & 1 ? kSTRANGER : model.partner;
            const int fd = sender(from, (flags >> 1) & 7);
            check(fd >= 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_addr.s_addr = htonl(own);
            // The kernel sends no raw ICMP message without its type and code.
            if (length < 2) {
                ::close(fd);
                continue;
            }
            check(::sendto(fd, bytes, length, 0, reinterpret_cast<sockaddr*>(&to), sizeof to)
                  == ssize_t(length));
            // Delivered to every raw socket in one pass: once the observer has it, so has the page.
            // A message shorter than an ICMP header reaches no raw socket: the kernel drops it.
            const bool whole = length >= kICMP_HEADER;
            const size_t arrived = observe(whole ? 1 : 0);
            check(arrived > 0 || !whole);
            ::close(fd);
            settle(arrived);
            verdict();
        }
        root.DeleteMenu();
        root.OnTick(0);
    }
    g_pBackup_eeprom = nullptr;
    return 0;
}
