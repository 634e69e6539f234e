// The database client's certificate and reply steps over a stream socket, fed in the splits the
// input chooses. Input: [flags][split count][splits, u16 little-endian each][certificate length]
// [certificate][reply]. Flags: bit 0 the plain exchange (no certificate, no cipher); bit 1 the
// encrypted exchange starts at its certificate (a tiny RSA key of its own), else at the reply
// under a fixed session key. The reply bytes are the plain reply, encrypted here under the
// session's key. Whatever arrives, the client ends in one of its results with the counts
// bounded, and a completed reply is as long as its type says.
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "net/Torv_Database_Client.h"

namespace {

const unsigned char kKEY[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "net_db_reply: %s\n", what);
    std::abort();
}

// A key file of one tiny record (record 2: n = 3233, d = 2753), written once with owner-only
// permissions and removed after loading.
const std::string& keyFilePath()
{
    static const std::string path = [] {
        char name[] = "/tmp/net_db_reply_keys_XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0)
            fail("no temporary key file");
        std::string text = "[Hash]\nM = 31\nK = 7\n";
        for (int i = 0; i < 16; ++i)
            text += "T" + std::to_string(i) + " = " + std::to_string(i * 97) + "\n";
        text += "[Key2]\nModulus = 3233\nExponent = 2753\n";
        if (fchmod(fd, 0600) != 0 || write(fd, text.data(), text.size()) != ssize_t(text.size()))
            fail("key file not written");
        close(fd);
        return std::string(name);
    }();
    return path;
}

size_t pending(int fd)
{
    int n = 0;
    return ioctl(fd, FIONREAD, &n) == 0 && n > 0 ? size_t(n) : 0;
}

void drainPeer(int fd)
{
    unsigned char sink[4096];
    while (recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
    }
}

void checkResult(const Torv_Database_Client& client, int32_t result)
{
    if (client.bytesReceived < 0 || client.bytesReceived > Torv_Database_Client::kREPLY_BYTES)
        fail("byte count out of range");
    if (client.session.heldBytes < 0 || client.session.heldBytes > 15)
        fail("held bytes out of range");
    switch (result) {
    case 0:
        if (client.replySize != Torv_Database::get_com_size(client.replyType)
            || client.bytesReceived < client.replySize)
            fail("completed reply shorter than its type");
        if (client.socket.isOpen())
            fail("socket left open");
        break;
    case 1:
    case 2:
    case 4:
        if (client.socket.isOpen())
            fail("socket left open");
        break;
    case 5:
        break;
    default:
        fail("unknown result");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const bool plain = (data[0] & 1) != 0;
    const bool withCertificate = !plain && (data[0] & 2) != 0;
    size_t splitCount = data[1];
    size_t at = 2;
    std::vector<size_t> splits;
    for (; splitCount > 0 && at + 2 <= size; --splitCount, at += 2)
        splits.push_back(size_t(data[at] | (data[at + 1] << 8)));
    size_t certificateBytes = at < size ? data[at++] : 0;
    if (certificateBytes > size - at)
        certificateBytes = size - at;
    const std::vector<uint8_t> certificate(data + at, data + at + certificateBytes);
    at += certificateBytes;
    const std::vector<uint8_t> reply(data + at, data + size);
    if (reply.size() > 32 * 1024)
        return 0;

    static Torv_Database_Client* client = [] {
        Torv_Database_Client* made = new Torv_Database_Client;
        if (made->loadServerKeys(keyFilePath().c_str()) != cServerKeys::kRESULT_OK)
            fail("tiny key file refused");
        unlink(keyFilePath().c_str());
        made->crypt.rsa.yield = nullptr;
        return made;
    }();

    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return 0;
    client->socket.close();
    std::memset(client->requestBuffer, 0, 32);
    client->requestBuffer[0] = 9;
    client->Start_Command();
    client->retriesLeft = 0; // a failure ends the command instead of reconnecting
    client->socket._fd = fds[0];
    client->session.heldBytes = 0;
    if (plain) {
        client->step = Torv_Database_Client::kSTEP_REPLY;
    } else if (withCertificate) {
        client->step = Torv_Database_Client::kSTEP_CERTIFICATE;
    } else {
        std::memcpy(client->session.tcpCipher.cipherKey, kKEY, 16);
        client->session.tcpCipher.KeySetup();
        client->step = Torv_Database_Client::kSTEP_REPLY;
    }
    auto step = [&] { return plain ? client->exe_local() : client->exe(); };

    int32_t result = Torv_Database_Client::kRESULT_BUSY;
    if (withCertificate) {
        if (!certificate.empty()
            && ::send(fds[1], certificate.data(), certificate.size(), MSG_NOSIGNAL)
                   != ssize_t(certificate.size()))
            fail("write to the pair failed");
        for (int guard = 0; guard < 64 && result == Torv_Database_Client::kRESULT_BUSY
                            && client->step < Torv_Database_Client::kSTEP_REPLY;
             ++guard) {
            if (pending(fds[0]) == 0 && client->step == Torv_Database_Client::kSTEP_CERTIFICATE)
                break;
            result = step();
            checkResult(*client, result);
        }
        drainPeer(fds[1]);
    }

    if (result == Torv_Database_Client::kRESULT_BUSY
        && client->step == Torv_Database_Client::kSTEP_REPLY) {
        std::vector<uint8_t> wire(reply);
        if (!plain) {
            wire.resize((reply.size() + 15) & ~size_t(15), 0);
            client->session.tcpCipher.EncryptN(wire.data(), wire.data(), int32_t(wire.size()));
        }
        size_t written = 0;
        size_t piece = 0;
        while (result == Torv_Database_Client::kRESULT_BUSY
               && (written < wire.size() || pending(fds[0]) > 0)) {
            if (written < wire.size()) {
                size_t n = piece < splits.size() ? splits[piece] : wire.size() - written;
                ++piece;
                if (n == 0 || n > wire.size() - written)
                    n = wire.size() - written;
                if (::send(fds[1], wire.data() + written, n, MSG_NOSIGNAL) != ssize_t(n))
                    fail("write to the pair failed");
                written += n;
            }
            for (int guard = 0;
                 guard < 64 && result == Torv_Database_Client::kRESULT_BUSY && pending(fds[0]) > 0;
                 ++guard) {
                result = step();
                checkResult(*client, result);
            }
        }
    }
    // The peer goes away: a command still waiting ends now.
    close(fds[1]);
    for (int guard = 0; guard < 8 && result == Torv_Database_Client::kRESULT_BUSY; ++guard) {
        result = step();
        checkResult(*client, result);
    }
    if (result == Torv_Database_Client::kRESULT_BUSY
        && client->step >= Torv_Database_Client::kSTEP_CERTIFICATE)
        fail("a closed peer left the command waiting");
    client->socket.close();
    return 0;
}
