// The match server's replies through the TCP side's receive step and the online matching's
// handling of them, fed over a socket pair in the splits the input chooses. Input: [first state:
// bits 0-5 its index, bit 6 the network clock runs 5 s a pass, bit 7 the cabinet has left the
// entry][split count][splits, u16 little-endian each][reply bytes, plain]. An entered cabinet
// takes the offers it gets (their peer address, ports and shop texts); one that left ignores
// them. On the fast clock the hole punching's and the match's waits run out within a few passes,
// so that a decision after an offer hands the offer's texts to the opponent. The bytes are
// enciphered
// under a fixed session key and written piece by piece; after each piece the matching takes
// passes until nothing more is delivered. Whatever the bytes, the held count stays a multiple of
// 16 within the buffer, a delivered reply has its type's size, the progress stays an enumerated
// value and the opponent's texts stay terminated, with an own index of 0 or 1.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/Torv_TCP_Match.h"
#include "net/Torv_UDP_Match.h"
#include "net/cMatchInterfaceQuarnet.h"
#include "net/cNetClock.h"
#include "net/cUDPClient.h"
#include "player/cGameSession.h"

namespace {

uint32_t g_clock = 0;

uint32_t fastClock()
{
    return g_clock;
}

const unsigned char kKEY[16] = {0x31, 0x41, 0x59, 0x26, 0x53, 0x58, 0x97, 0x93,
                                0x23, 0x84, 0x62, 0x64, 0x33, 0x83, 0x27, 0x95};
// The states a reply can arrive in.
const int32_t kSTATES[] = {7, 8, 9, 10, 11, 12, 14, 16, 17, 18};

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "match_tcp: %s\n", what);
    std::abort();
}

void check(const cMatchInterfaceQuarnet& match, int32_t state)
{
    const Torv_TCP_Match& tcp = *match.pTcp;
    if (tcp.nHeldCount < 0 || tcp.nHeldCount > Torv_TCP_Match::kBUFFER_BYTES
        || tcp.nHeldCount % 16 != 0)
        fail("held count");
    if (tcp.nLastType != Torv_TCP_Match::kTYPE_NONE
        && (tcp.nReplySize != Torv_TCP_Match::get_com_size(tcp.nReplyType)
            || tcp.nReplySize > Torv_TCP_Match::kBUFFER_BYTES))
        fail("reply size");
    if (state < -1 || state > 20)
        fail("progress");
    if (match.opponent.ownIndex != 0 && match.opponent.ownIndex != 1)
        fail("own index");
    if (strnlen(match.opponent.shopName, 64) > 63 || strnlen(match.opponent.shopNickname, 64) > 63)
        fail("shop text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    int32_t state = kSTATES[(data[0] & 0x3F) % (sizeof kSTATES / sizeof kSTATES[0])];
    const bool fast = (data[0] & 0x40) != 0;
    const bool entered = (data[0] & 0x80) == 0;
    size_t splitCount = data[1];
    size_t at = 2;
    std::vector<size_t> splits;
    for (; splitCount > 0 && at + 2 <= size; --splitCount, at += 2)
        splits.push_back(size_t(data[at] | (data[at + 1] << 8)));
    std::vector<uint8_t> wire(data + at, data + size);
    if (wire.size() > 16 * 1024)
        return 0;
    wire.resize((wire.size() + 15) & ~size_t(15), 0);

    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return 0;
    // The interface's clean-up takes its watchers off the UDP client and deletes the client.
    auto* client = new cUDPClient;
    client->initialize();
    client->nBindAddress = cHostEntry::kLOOPBACK;
    cHostEntry server;
    server.set(cHostEntry::kLOOPBACK, 0);
    client->create(server, server);
    cUDPClient::_pInstance = client;
    cGameSession session;
    session.initialize();
    cGameSession::_pInstance = &session;
    g_clock = 1000000;
    if (fast)
        setNetClock(&fastClock);
    {
        cMatchInterfaceQuarnet match;
        match.pTcp = new Torv_TCP_Match;
        match.pUdp = new Torv_UDP_Match;
        match.pTcp->socket._fd = fds[0];
        match.pTcp->bConnected = true;
        // As entry() leaves it once the matching job is queued; the job itself is this loop.
        match.bEntry = entered;
        match.pTcp->session.tcpCipher.ReadCipherKey(kKEY);
        match.pTcp->session.tcpCipher.KeySetup();
        AES cipher;
        cipher.ReadCipherKey(kKEY);
        cipher.KeySetup();
        cipher.EncryptN(wire.data(), wire.data(), int32_t(wire.size()));
        session.setMatchInterface(&match);

        size_t sent = 0, piece = 0;
        while (sent < wire.size() && state != -1 && state != 20) {
            size_t n = piece < splits.size() ? splits[piece] % 300 + 1 : wire.size() - sent;
            ++piece;
            if (n > wire.size() - sent)
                n = wire.size() - sent;
            if (send(fds[1], wire.data() + sent, n, MSG_NOSIGNAL) != ssize_t(n))
                break;
            sent += n;
            for (int pass = 0; pass < 64 && state != -1 && state != 20; ++pass) {
                state = match.step(state);
                check(match, state);
                g_clock += 5000;
                if (match.pTcp->nLastType == Torv_TCP_Match::kTYPE_NONE
                    && !match.pTcp->bConnected)
                    break;
                if (match.pTcp->nLastType == Torv_TCP_Match::kTYPE_NONE && pass > (fast ? 8 : 2))
                    break;
            }
        }
        session.setMatchInterface(nullptr);
    }
    cGameSession::_pInstance = nullptr;
    setNetClock(nullptr);
    delete cUDPClient::_pInstance;
    cUDPClient::_pInstance = nullptr;
    close(fds[1]);
    return 0;
}
