#pragma once
// Shared set-up of the certification and database-client tests: fresh server keys in a private
// key file, a cabinet serial and shop place id for the certification record, OpenSSL's AES for
// the server's side of a framing check, a socket pair to feed a receiver in chosen splits, and a
// stepped network clock.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cabinet/cSystem.h"
#include "net/Torv_Database_Client.h"
#include "net/cNetClock.h"
#include "net/cQuarnetWrapper.h"
#include "tools/netfakes/FakeDbServer.h"
#include "tools/netfakes/ServerKeyGen.h"

namespace dbtest {

inline constexpr const char* kSERIAL = "ABCD-012345";
inline constexpr uint16_t kPLACE_ID = 0x2345;

// Ten fresh records, made once per test program (RSA key generation is the slow part).
inline const netfakes::DbKeySet& testKeys()
{
    static const netfakes::DbKeySet keys = [] {
        netfakes::DbKeySet made;
        EXPECT_TRUE(netfakes::generateKeySet(made));
        return made;
    }();
    return keys;
}

// A private folder with the key file, removed at the end.
class KeyFile
{
public:
    KeyFile()
    {
        char pattern[] = "/tmp/netdb_keys_XXXXXX";
        const char* made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        dir = made ? made : "/tmp";
        path = dir + "/server_keys.ini";
        EXPECT_TRUE(netfakes::writeKeyFile(path, testKeys()));
    }
    ~KeyFile()
    {
        unlink(path.c_str());
        rmdir(dir.c_str());
    }
    std::string dir;
    std::string path;
};

// The cabinet's serial through cSystem and the shop's place id through the network-service
// wrapper.
class CabinetIdentity
{
public:
    explicit CabinetIdentity(const char* serial = kSERIAL, uint16_t place = kPLACE_ID)
    {
        std::snprintf(system._szSerialId, sizeof system._szSerialId, "%s", serial);
        previousSystem = cSystem::_pInstance;
        cSystem::_pInstance = &system;
        wrapper.placeId = place;
        previousWrapper = cQuarnetWrapper::_pInstance;
        cQuarnetWrapper::_pInstance = &wrapper;
    }
    ~CabinetIdentity()
    {
        cQuarnetWrapper::_pInstance = previousWrapper;
        cSystem::_pInstance = previousSystem;
    }
    // The wrapper standing for the network service (its availability, the place id).
    cQuarnetWrapper& quarnet() { return wrapper; }

private:
    cSystem system;
    cQuarnetWrapper wrapper;
    cSystem* previousSystem = nullptr;
    cQuarnetWrapper* previousWrapper = nullptr;
};

// A network clock the test moves by hand.
struct SteppedClock
{
    static std::atomic<uint32_t>& now()
    {
        static std::atomic<uint32_t> value{0};
        return value;
    }
    static uint32_t read() { return now().load(); }
    static void advance(uint32_t ms) { now() += ms; }

    explicit SteppedClock(uint32_t start)
    {
        now() = start;
        setNetClock(&read);
    }
    ~SteppedClock() { setNetClock(nullptr); }
};

// AES-128 ECB without padding, the server's side of a check.
inline std::vector<uint8_t> opensslEcb(bool encrypt, const uint8_t key[16],
                                       const std::vector<uint8_t>& in)
{
    std::vector<uint8_t> out(in.size());
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key, nullptr, encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_CipherUpdate(ctx, out.data(), &len, in.data(), int(in.size()));
    EVP_CIPHER_CTX_free(ctx);
    EXPECT_EQ(size_t(len), in.size());
    return out;
}

// A connected stream pair: the socket under test on one end, the test's writer on the other.
struct SocketPair
{
    SocketPair() : socket(kSOCK_NONBLOCKING)
    {
        int fds[2] = {-1, -1};
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        socket._fd = fds[0];
        peer = fds[1];
    }
    ~SocketPair()
    {
        if (peer >= 0)
            close(peer);
    }
    void write(const std::vector<uint8_t>& bytes, size_t from = 0, size_t n = SIZE_MAX)
    {
        if (n > bytes.size() - from)
            n = bytes.size() - from;
        ASSERT_EQ(::send(peer, bytes.data() + from, n, MSG_NOSIGNAL), ssize_t(n));
    }
    std::vector<uint8_t> readAll()
    {
        std::vector<uint8_t> got(16384);
        const ssize_t n = recv(peer, got.data(), got.size(), MSG_DONTWAIT);
        got.resize(n > 0 ? size_t(n) : 0);
        return got;
    }
    void closePeer()
    {
        close(peer);
        peer = -1;
    }
    cTCPSocket socket;
    int peer = -1;
};

// Steps an exchange until it leaves 5, pausing 1 ms between steps; gives up (returning -1) after
// `limitMs` of real time.
template <class Step>
int32_t runToEnd(Step step, uint32_t limitMs = 40000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        const int32_t result = step();
        if (result != Torv_Database_Client::kRESULT_BUSY)
            return result;
        if (std::chrono::steady_clock::now() > end)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Fills a request block: its type first, then a pattern.
inline void fillRequest(Torv_Database_Client& client, uint16_t type, uint8_t seed = 1)
{
    std::memset(client.requestBuffer, 0, sizeof client.requestBuffer);
    const int32_t size = Torv_Database::get_com_size(type);
    for (int32_t i = 2; i < size; ++i)
        client.requestBuffer[i] = uint8_t(seed + i * 3);
    client.requestBuffer[0] = uint8_t(type);
    client.requestBuffer[1] = uint8_t(type >> 8);
}

inline std::vector<uint8_t> requestBytes(const Torv_Database_Client& client)
{
    const int32_t size =
        Torv_Database::get_com_size(Torv_Database::get_com_type(client.requestBuffer));
    return std::vector<uint8_t>(client.requestBuffer, client.requestBuffer + size);
}

inline std::vector<uint8_t> replyBytes(const Torv_Database_Client& client, size_t n)
{
    return std::vector<uint8_t>(client.replyBuffer, client.replyBuffer + n);
}

} // namespace dbtest
