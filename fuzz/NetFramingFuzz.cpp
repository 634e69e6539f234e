// The encrypted framing's receive step over a stream socket, fed in the splits the input chooses.
// Input: [capacity selector][split count][splits, u16 little-endian each][payload]. The payload
// is encrypted under a fixed session key and written to the peer piece by piece; after each piece
// the receiver runs until the socket is empty. Whatever the splits and capacities, the decrypted
// bytes must be the payload's whole blocks in order, never more than the room offered, and the
// held bytes stay 0 to 15.
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/Torv_Crypt.h"
#include "net/cTCPSocket.h"

namespace {

const unsigned char kKEY[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe,
                                0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "net_framing: %s\n", what);
    std::abort();
}

size_t pending(int fd)
{
    int n = 0;
    return ioctl(fd, FIONREAD, &n) == 0 && n > 0 ? size_t(n) : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t capacitySelector = data[0];
    size_t splitCount = data[1];
    size_t at = 2;
    std::vector<size_t> splits;
    for (; splitCount > 0 && at + 2 <= size; --splitCount, at += 2)
        splits.push_back(size_t(data[at] | (data[at + 1] << 8)));
    const std::vector<uint8_t> payload(data + at, data + size);
    if (payload.size() > 48 * 1024)
        return 0; // the pair's buffers hold this much without a reader

    Torv_Crypt crypt;
    Torv_AES session;
    std::memcpy(session.tcpCipher.cipherKey, kKEY, 16);
    session.tcpCipher.KeySetup();
    std::vector<uint8_t> wire((payload.size() + 15) & ~size_t(15), 0);
    if (!payload.empty()) {
        std::memcpy(wire.data(), payload.data(), payload.size());
        session.tcpCipher.EncryptN(wire.data(), wire.data(), int32_t(wire.size()));
    }

    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return 0;
    cTCPSocket socket(kSOCK_NONBLOCKING);
    socket._fd = fds[0];

    std::vector<uint8_t> out(wire.size() + 32, 0);
    size_t received = 0;
    size_t written = 0;
    size_t piece = 0;
    uint32_t turn = 0;
    while (written < wire.size() || pending(fds[0]) > 0) {
        if (written < wire.size()) {
            size_t n = piece < splits.size() ? splits[piece] : wire.size() - written;
            ++piece;
            if (n == 0 || n > wire.size() - written)
                n = wire.size() - written;
            if (::send(fds[1], wire.data() + written, n, MSG_NOSIGNAL) != ssize_t(n))
                fail("write to the pair failed");
            written += n;
        }
        for (int guard = 0; guard < 4096 && pending(fds[0]) > 0; ++guard) {
            // Rooms of every size, a few below one block.
            long room = long((capacitySelector + turn++ * 37) % 300);
            if (room > long(out.size() - received))
                room = long(out.size() - received);
            const long got = crypt.AES_recv_TCP(&socket, out.data() + received, room, &session);
            if (session.heldBytes < 0 || session.heldBytes > 15)
                fail("held bytes out of range");
            if (got == 0 && room >= 16)
                fail("readable socket gave nothing");
            if (got == 0 || got == Torv_Crypt::kRECV_PARTIAL)
                continue;
            if (got < 0 || got % 16 != 0 || got > room)
                fail("result out of range");
            received += size_t(got);
        }
    }
    if (received + size_t(session.heldBytes) != wire.size())
        fail("bytes lost or invented");
    if (!payload.empty()
        && std::memcmp(out.data(), payload.data(),
                       received < payload.size() ? received : payload.size())
               != 0)
        fail("decrypted bytes differ");
    close(fds[1]);
    return 0;
}
