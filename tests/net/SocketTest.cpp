// The socket layer on loopback: a non-blocking connect is in progress, then writable and
// confirmed (or refused); receive tells a closed peer (-1) from an idle one (0); a datagram's
// sender comes back with it; the loopback name resolves to the expected bytes; a descriptor
// above 1023 still polls; the network error table answers by code with its default entry.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>

#include <cstring>
#include <string>

#include "carmodel/spec/ShiftJisText.h"
#include "net/cHostEntry.h"
#include "net/cSocket.h"
#include "net/cTCPSocket.h"
#include "net/cUDPSocket.h"
#include "net/sNetworkErrorCode.h"
#include "player/sErrorMsg.h"
#include "tests/net/SocketTestSupport.h"

namespace {

using socktest::kLOOPBACK;
using socktest::Listener;
using socktest::waitFor;

// A connected pair: our socket `client` and the plain peer descriptor.
struct Connected
{
    Listener listener;
    cTCPSocket client{kSOCK_NONBLOCKING};
    int peer = -1;

    bool connect()
    {
        if (listener.port == 0 || client.open())
            return false;
        client._hostEntry.set(kLOOPBACK, listener.port);
        const int result = client.connect();
        if (result != cTCPSocket::kCONNECTED && result != cTCPSocket::kIN_PROGRESS)
            return false;
        peer = listener.accept();
        return peer >= 0
               && waitFor([&] { return client.checkConnect() == cTCPSocket::kCONNECTED; });
    }
    ~Connected()
    {
        if (peer >= 0)
            ::close(peer);
    }
};

TEST(TcpSocketTest, NonBlockingConnectIsInProgressThenWritableAndConfirmed)
{
    Listener listener;
    ASSERT_NE(listener.port, 0);
    cTCPSocket socket(kSOCK_NONBLOCKING);
    ASSERT_FALSE(socket.open());
    EXPECT_GE(socket.getDescriptor(), 0);
    socket._hostEntry.set(kLOOPBACK, listener.port);
    EXPECT_EQ(socket.connect(), cTCPSocket::kIN_PROGRESS);
    EXPECT_TRUE(waitFor([&] { return socket.sendPolling() == 1; })) << "never became writable";
    EXPECT_EQ(socket.checkConnect(), cTCPSocket::kCONNECTED);
    EXPECT_EQ(socket.checkConnect(), cTCPSocket::kCONNECTED) << "a second look still sees it";
}

TEST(TcpSocketTest, RefusedConnectIsWritableButReportedFailed)
{
    cTCPSocket socket(kSOCK_NONBLOCKING);
    ASSERT_FALSE(socket.open());
    socket._hostEntry.set(kLOOPBACK, socktest::closedPort());
    const int result = socket.connect();
    ASSERT_TRUE(result == cTCPSocket::kIN_PROGRESS || result == cTCPSocket::kFAILED) << result;
    if (result == cTCPSocket::kIN_PROGRESS) {
        EXPECT_TRUE(waitFor([&] { return socket.sendPolling() == 1; }))
            << "a failed connect wakes the writer";
        EXPECT_EQ(socket.checkConnect(), cTCPSocket::kFAILED);
        EXPECT_EQ(socket.checkConnect(), cTCPSocket::kFAILED)
            << "still failed after the pending error was read";
    }
}

TEST(TcpSocketTest, BlockingConnectCompletesAtOnce)
{
    Listener listener;
    cTCPSocket socket(kSOCK_BLOCKING);
    ASSERT_FALSE(socket.open());
    socket._hostEntry.set(kLOOPBACK, listener.port);
    EXPECT_EQ(socket.connect(), cTCPSocket::kCONNECTED);
    cTCPSocket closed(kSOCK_NONBLOCKING);
    EXPECT_EQ(closed.connect(), cTCPSocket::kFAILED) << "no descriptor";
    EXPECT_EQ(closed.checkConnect(), cTCPSocket::kFAILED);
}

TEST(TcpSocketTest, ReceiveTellsIdleFromClosedAndKeepsTheTerminator)
{
    Connected pair;
    ASSERT_TRUE(pair.connect());
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(pair.client.receivePolling(), 0);
    EXPECT_EQ(pair.client.receive(buffer, sizeof buffer), 0) << "nothing pending";
    EXPECT_EQ(buffer[0], 'x') << "nothing was read";

    ASSERT_EQ(::send(pair.peer, "hello", 5, 0), 5);
    ASSERT_TRUE(waitFor([&] { return pair.client.receivePolling() == 1; }));
    // Sizes under 2 leave no room for a byte and the terminator: refused, nothing consumed.
    for (long size : {1L, 0L, -5L})
        EXPECT_EQ(pair.client.receive(buffer, size), -1) << "size " << size;
    EXPECT_EQ(pair.client.receive(nullptr, 8), -1);
    EXPECT_EQ(pair.client.receive(buffer, 3), 2) << "at most size - 1 bytes";
    EXPECT_STREQ(buffer, "he");
    EXPECT_EQ(pair.client.receive(buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "llo");

    ::close(pair.peer);
    pair.peer = -1;
    ASSERT_TRUE(waitFor([&] { return pair.client.receivePolling() == 1; }))
        << "a close is readable";
    EXPECT_EQ(pair.client.receive(buffer, sizeof buffer), -1) << "a closed peer is -1, not 0";
}

TEST(TcpSocketTest, SendAfterThePeerLeftFailsWithoutASignal)
{
    Connected pair;
    ASSERT_TRUE(pair.connect());
    EXPECT_EQ(pair.client.send("abcd", 4), 4);
    char got[4];
    ASSERT_EQ(::recv(pair.peer, got, 4, 0), 4);
    EXPECT_EQ(std::memcmp(got, "abcd", 4), 0);
    // Unread data at the close makes the peer reset the connection.
    ASSERT_EQ(pair.client.send("x", 1), 1);
    ::close(pair.peer);
    pair.peer = -1;
    long result = 0;
    for (int i = 0; i < 100 && result >= 0; ++i) {
        result = pair.client.send("after", 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(result, -1) << "sends to a reset peer fail (and raise no SIGPIPE)";
    cTCPSocket closed(kSOCK_NONBLOCKING);
    EXPECT_EQ(closed.send("a", 1), -1);
}

TEST(TcpSocketTest, DescriptorAbove1023StillPolls)
{
    rlimit limit = {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_cur <= 1100) {
        if (limit.rlim_max <= 1100)
            GTEST_SKIP() << "the descriptor limit (" << limit.rlim_max << ") is below 1101";
        limit.rlim_cur = 1200 < limit.rlim_max ? 1200 : limit.rlim_max;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    }
    Connected pair;
    ASSERT_TRUE(pair.connect());
    ASSERT_EQ(dup2(pair.client._fd, 1100), 1100);
    ::close(pair.client._fd);
    pair.client._fd = 1100;
    EXPECT_EQ(pair.client.sendPolling(), 1);
    EXPECT_EQ(pair.client.receivePolling(), 0);
    ASSERT_EQ(::send(pair.peer, "z", 1, 0), 1);
    ASSERT_TRUE(waitFor([&] { return pair.client.receivePolling() == 1; }));
    char buffer[4];
    EXPECT_EQ(pair.client.receive(buffer, sizeof buffer), 1);
    pair.client.close();
    EXPECT_EQ(fcntl(1100, F_GETFD), -1) << "the destructor's close released descriptor 1100";
}

TEST(UdpSocketTest, ReceiveFromGivesTheSender)
{
    cUDPSocket socket;
    cHostEntry from;
    char buffer[32];
    EXPECT_EQ(socket.receiveFrom(&from, buffer, sizeof buffer), -1) << "closed";
    EXPECT_EQ(socket.polling(), 0) << "closed";
    ASSERT_FALSE(socket.open());
    ASSERT_TRUE(socket.bindTo(0, kLOOPBACK));
    const uint16_t port = socket.localPort();
    ASSERT_NE(port, 0);
    EXPECT_EQ(socket.receiveFrom(&from, buffer, sizeof buffer), 0) << "nothing waiting";

    const int sender = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(kLOOPBACK);
    ASSERT_EQ(::bind(sender, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    socklen_t length = sizeof local;
    getsockname(sender, reinterpret_cast<sockaddr*>(&local), &length);
    cHostEntry to;
    to.set(kLOOPBACK, port);
    ASSERT_EQ(::sendto(sender, "datagram", 8, 0, to.sockAddr(), sizeof to._addr), 8);
    ASSERT_TRUE(waitFor([&] { return socket.polling() == 1; }));
    EXPECT_EQ(socket.receiveFrom(&from, buffer, sizeof buffer), 8);
    EXPECT_EQ(std::memcmp(buffer, "datagram", 8), 0);
    EXPECT_EQ(from._addr.sin_family, AF_INET);
    EXPECT_EQ(from.address(), kLOOPBACK);
    EXPECT_EQ(from.port(), ntohs(local.sin_port));

    // Our send reaches the plain socket with our port as its source.
    EXPECT_EQ(socket.sendTo(from, "back", 4), 4);
    char got[8] = {};
    pollfd entry = {sender, POLLIN, 0};
    ASSERT_GT(::poll(&entry, 1, 2000), 0);
    EXPECT_EQ(::recv(sender, got, sizeof got, 0), 4);
    EXPECT_STREQ(got, "back");
    EXPECT_TRUE(socket.enableBroadcast());
    ::close(sender);
}

TEST(HostEntryTest, DetermineFillsTheSocketAddress)
{
    cHostEntry entry;
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&entry._addr);
    for (size_t i = 0; i < sizeof entry._addr; ++i)
        ASSERT_EQ(raw[i], 0) << "a new entry is all zero";
    ASSERT_EQ(entry.determine("127.0.0.1", 40004), cHostEntry::kOK);
    EXPECT_EQ(entry._addr.sin_family, 2);
    const uint8_t* port = reinterpret_cast<const uint8_t*>(&entry._addr.sin_port);
    EXPECT_EQ(port[0], 0x9C);
    EXPECT_EQ(port[1], 0x44);
    const uint8_t* address = reinterpret_cast<const uint8_t*>(&entry._addr.sin_addr);
    const uint8_t loopback[4] = {0x7F, 0x00, 0x00, 0x01};
    EXPECT_EQ(std::memcmp(address, loopback, 4), 0);
    for (unsigned char zero : entry._addr.sin_zero)
        EXPECT_EQ(zero, 0);

    cHostEntry named;
    ASSERT_EQ(named.determine("localhost", 80), cHostEntry::kOK);
    EXPECT_EQ(named.address() >> 24, 0x7Fu) << "localhost is a loopback address";

    // Failures leave the entry as it was.
    for (const char* bad : {"", "256.1.2.3.4.bad..name", static_cast<const char*>(nullptr)}) {
        cHostEntry kept;
        kept.set(0x0A000001u, 99);
        EXPECT_EQ(kept.determine(bad, 1), cHostEntry::kUNKNOWN_HOST) << (bad ? bad : "null");
        EXPECT_EQ(kept.address(), 0x0A000001u);
        EXPECT_EQ(kept.port(), 99);
    }
}

TEST(LocalAddressTest, InterfaceNamesAreCheckedAndTheLoopbackIsUp)
{
    EXPECT_STREQ(cSocket::getInterfaceName(), "eth0");
    EXPECT_FALSE(cSocket::setInterfaceName("sixteen_bytes_xx")) << "16 bytes do not fit";
    EXPECT_FALSE(cSocket::setInterfaceName(""));
    EXPECT_FALSE(cSocket::setInterfaceName(nullptr));
    EXPECT_STREQ(cSocket::getInterfaceName(), "eth0");
    EXPECT_TRUE(isEthLinkUp("lo"));
    EXPECT_FALSE(isEthLinkUp("sixteen_bytes_xx"));
    EXPECT_FALSE(isEthLinkUp("nosuchif0"));
    EXPECT_FALSE(isEthLinkUp(nullptr));

    ASSERT_TRUE(cSocket::setInterfaceName("lo"));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(cSocket::initialize());
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(cSocket::_localHostEntry.address(), kLOOPBACK);
    EXPECT_EQ(cSocket::_localHostEntry.port(), 0);
    EXPECT_EQ(printed, "LocalHost IPAddr: 7f000001\n");

    ASSERT_TRUE(cSocket::setInterfaceName("nosuchif0"));
    EXPECT_FALSE(cSocket::initialize());
    EXPECT_FALSE(cSocket::_localHostEntry.isSet()) << "no address is left behind";
    ASSERT_TRUE(cSocket::setInterfaceName(cSocket::kDEFAULT_INTERFACE));
}

struct ErrorRow
{
    int32_t code;
    int32_t severity;
    const char* title;
    const char* englishHeading;
};

TEST(NetworkErrorTableTest, EveryCodeFindsItsEntryAndOthersTheDefault)
{
    const ErrorRow rows[] = {
        {500, 2, "NETWORK ERROR", "DHCP Acquisition Error"},
        {501, 2, "NETWORK ERROR", "IP Address Error"},
        {502, 1, "NETWORK ERROR", "Gateway Error"},
        {503, 1, "NETWORK ERROR", "DNS Error"},
        {504, 2, "NETWORK ERROR", "Network Error"},
        {505, 1, "NETWORK ERROR", "Network Error"},
        {506, 2, "NETWORK ERROR", "NETWORK HOST RESOLVE ERRORR"},
        {507, 1, "NETWORK ERROR", "IP ADDRESS ERROR"},
        {6000, 2, "NETWORK ERROR", "Server Box Recognition Error"},
        {6001, 1, "NETWORK ERROR", "SEAT NUMBER Setting Error"},
        {6002, 2, "NETWORK ERROR", "Pair-Machine Recognition Error"},
        {6003, 2, "NETWORK ERROR", "NETWORK CARRIER IS DOWN"},
        {6004, 1, "NETWORK ERROR", "CABINET VERSION MISMATCH"},
        {6011, 2, "NETWORK ERROR", "A network error has occurred."},
        {6012, 2, "NETWORK ERROR", "Data will only be saved to the license."},
        {6017, 2, "NETWORK ERROR", "A network error has occurred."},
        {599, 0, "UNKNOWN ERROR", "A network error has occurred."},
        {12345, 0, "UNKNOWN ERROR", "A network error has occurred."},
        {0, 0, "UNKNOWN ERROR", "A network error has occurred."},
        {-1, 0, "UNKNOWN ERROR", "A network error has occurred."},
    };
    for (const ErrorRow& row : rows) {
        sErrorMsg message;
        const int32_t severity =
            searchNetworkErrorMsg(message, sNetworkErrorCode::enumNetworkErrorCode(row.code));
        EXPECT_EQ(severity, row.severity) << row.code;
        EXPECT_STREQ(message.name(), row.title) << row.code;
        EXPECT_STREQ(message.english(0), row.englishHeading) << row.code;
        ASSERT_NE(message.japanese(0), nullptr) << row.code;
        ASSERT_NE(message.japanese(1), nullptr) << row.code;
        EXPECT_GT(std::strlen(message.japanese(0)), 0u) << row.code << ": not convertible";
        EXPECT_GT(std::strlen(message.japanese(1)), 0u) << row.code << ": not convertible";
        EXPECT_NE(message.english(1), nullptr) << row.code;
        for (int line = 2; line < sErrorMsg::kBLOCK_SIZE; ++line) {
            EXPECT_EQ(message.japanese(line), nullptr) << row.code << " line " << line;
            EXPECT_EQ(message.english(line), nullptr) << row.code << " line " << line;
        }
        EXPECT_EQ(message.english(6), nullptr) << "outside the block";
    }

    // The Japanese texts are held in Shift-JIS, as the error windows draw them.
    const auto sjis = [](const char* utf8) {
        char text[256];
        return shiftjis::fromUtf8(text, int(sizeof text), utf8) > 0 ? std::string(text)
                                                                    : std::string("?");
    };
    sErrorMsg message;
    EXPECT_EQ(searchNetworkErrorMsg(message, sNetworkErrorCode::SAVED_TO_LICENSE_ONLY), 2);
    EXPECT_STREQ(message.english(1), "It will be on Torvane.NET the next time you play online.");
    EXPECT_EQ(message.japanese(0), sjis("免許証のみへのデータ保存となります"));
    searchNetworkErrorMsg(message, sNetworkErrorCode::DHCP_ERROR);
    EXPECT_EQ(message.japanese(0), sjis("ＤＨＣＰ取得エラー"));
    EXPECT_EQ(message.japanese(1),
              sjis("有効なＩＰアドレスが取得できません。\nオフライン・シングル状態で起動します。"));
    searchNetworkErrorMsg(message, sNetworkErrorCode::enumNetworkErrorCode(12345));
    EXPECT_STREQ(message.english(1), "Please call an attendant for assistance.");
    EXPECT_EQ(message.japanese(1), sjis("店員をお呼びください。"));
    searchNetworkErrorMsg(message, sNetworkErrorCode::GATEWAY_ERROR);
    EXPECT_STREQ(message.english(1),
                 "Default gateway acquisition has failed.\nCannot operate under this setting.");
}

} // namespace
