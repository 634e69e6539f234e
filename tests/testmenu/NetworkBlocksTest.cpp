// The network test's look-up and connection workers on loopback: a closed port, a listener, a
// listener whose backlog is full (a short time limit), refused targets, and look-ups. Then the
// connection worker in a shop of network namespaces (tests/net/ShopNamespace.h): a closed port of
// a host in a namespace of its own, a host that is not there and a full backlog, each with a
// short limit.
#include "testmenu/TclGeneralNetwork.h"
#include "tests/net/ShopNamespace.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace network_blocks_test {

using Connect = TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER;

// A TCP socket on `at` (host order; 127.0.0.1 by default) at a port of the system's choice,
// listening with `backlog` unless negative (then bound only and closed by the caller to leave a
// closed port).
struct Listener
{
    int fd = -1;
    uint16_t port = 0;
    explicit Listener(int backlog, uint32_t at = INADDR_LOOPBACK)
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(at);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return;
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        if (backlog >= 0)
            ::listen(fd, backlog);
    }
    ~Listener() { close(); }
    void close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

// Polls once a millisecond until an outcome other than 2; the answers in order.
std::vector<int> pollToEnd(Connect& connect, int limitMs = 10000)
{
    std::vector<int> answers;
    for (int i = 0; i < limitMs; ++i) {
        answers.push_back(connect.ConnectTestRequest());
        if (answers.back() != Connect::STATUS_TRYING)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return answers;
}

TEST(NetworkBlocks, AClosedPortFailsAfterTwoTryingPolls)
{
    Listener closed(-1);
    const uint16_t port = closed.port;
    closed.close();
    Connect connect;
    ASSERT_EQ(connect.SetTargetPort(port), 0);
    ASSERT_EQ(connect.SetTargetInfo("127.0.0.1"), 0);
    const std::vector<int> answers = pollToEnd(connect);
    ASSERT_GE(answers.size(), 3u);
    EXPECT_EQ(answers[0], 2);
    EXPECT_EQ(answers[1], 2);
    EXPECT_EQ(answers.back(), 3);
    EXPECT_LT(answers.size(), 1000u) << "a refused connect ends at once";
    // The poll after the outcome starts a new attempt.
    EXPECT_EQ(connect.ConnectTestRequest(), 2);
    EXPECT_EQ(pollToEnd(connect).back(), 3);
}

TEST(NetworkBlocks, AListenerConnects)
{
    Listener open(8);
    Connect connect;
    connect.SetTargetPort(open.port);
    ASSERT_EQ(connect.SetTargetInfo(htonl(INADDR_LOOPBACK)), 0);
    EXPECT_EQ(pollToEnd(connect).back(), 1);
}

// Fills a listener's accept queue with connections that are never accepted; the clients.
std::vector<int> fillBacklog(const Listener& busy, uint32_t at)
{
    std::vector<int> clients;
    for (int i = 0; i < 4; ++i) {
        const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(busy.port);
        address.sin_addr.s_addr = htonl(at);
        ::connect(c, reinterpret_cast<sockaddr*>(&address), sizeof address);
        clients.push_back(c);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return clients;
}

TEST(NetworkBlocks, AFullBacklogTimesOut)
{
    Listener busy(0);
    const std::vector<int> clients = fillBacklog(busy, INADDR_LOOPBACK);
    Connect connect;
    connect.SetTargetPort(busy.port);
    connect.SetTargetInfo("127.0.0.1");
    ASSERT_EQ(connect.SetTimeOut(1), 0);
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(pollToEnd(connect, 5000).back(), 3);
    const auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_GE(took, std::chrono::milliseconds(900)) << "it waited for its limit";
    for (int c : clients)
        ::close(c);
}

// ---- The worker and the socket by hand ----

// Accepts one connection, reads the probe, answers `reply` and closes; what it read.
struct ProbeServer
{
    Listener listener{8};
    std::string received;
    std::thread thread;
    void serve(const std::string& reply, bool closeAtOnce = false)
    {
        thread = std::thread([this, reply, closeAtOnce] {
            const int c = ::accept(listener.fd, nullptr, nullptr);
            if (c < 0)
                return;
            if (!closeAtOnce) {
                char buffer[256];
                while (received.find("\r\n\r\n") == std::string::npos) {
                    const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
                    if (n <= 0)
                        break;
                    received.append(buffer, size_t(n));
                }
                if (!reply.empty())
                    ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
            }
            ::close(c);
        });
    }
    ~ProbeServer()
    {
        if (thread.joinable())
            thread.join();
    }
};

// A socket of the object connected to the server.
void connectTo(Connect& connect, uint16_t port)
{
    ASSERT_EQ(connect.SetTargetPort(port), 0);
    ASSERT_EQ(connect.SetTargetInfo("127.0.0.1"), 0);
    ASSERT_EQ(connect.CreateSocket(), 0);
    ASSERT_EQ(connect.ConnectWithTimeout(2), 0);
}

TEST(NetworkBlocks, TheProbeGoesOutAndTheAnswerComesBack)
{
    struct Case
    {
        const char* name;
        size_t replyBytes;
        int32_t kept; // bytes in the receive buffer
    };
    const Case cases[] = {{"a short answer, then closed", 40, 40},
                          {"a long answer fills the 256 bytes", 300, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeServer server;
        std::string reply(c.replyBytes, 'x');
        reply.replace(0, 8, "HTTP/1.0");
        server.serve(reply);
        Connect connect;
        EXPECT_STREQ(connect.GetProbeRequest(), "GET /kelvotest.html HTTP/1.0\r\n\r\n");
        connectTo(connect, server.listener.port);
        EXPECT_EQ(connect.SendData(), 0);
        EXPECT_EQ(connect.ReceiveData(), 0);
        EXPECT_EQ(connect.GetReceivedCount(), c.kept);
        const std::string got(reinterpret_cast<const char*>(connect.GetReceived()),
                              size_t(connect.GetReceivedCount()));
        EXPECT_EQ(got, reply.substr(0, size_t(c.kept)));
        if (c.kept < Connect::kRECEIVE_BYTES)
            EXPECT_EQ(connect.GetReceived()[c.kept], 0) << "the text is terminated";
        connect.CloseSocket();
        server.thread.join();
        EXPECT_EQ(server.received, "GET /kelvotest.html HTTP/1.0\r\n\r\n");
    }
}

TEST(NetworkBlocks, SendAndReceiveFailWithoutASocketAClosedPeerOrAnAnswer)
{
    Connect none;
    EXPECT_EQ(none.SendData(), -1);
    EXPECT_EQ(none.ReceiveData(), -1);

    ProbeServer closing;
    closing.serve("", true);
    Connect refusedSend;
    connectTo(refusedSend, closing.listener.port);
    closing.thread.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(refusedSend.SendData(), -1) << "the peer closed";
    refusedSend.CloseSocket();

    Listener quiet(8);
    Connect waiting;
    ASSERT_EQ(waiting.SetTimeOut(1), 0);
    connectTo(waiting, quiet.port); // accepted by the backlog, never served
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(waiting.ReceiveData(), -1);
    const auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_GE(took, std::chrono::milliseconds(900)) << "it waited for its time-out";
    EXPECT_LT(took, std::chrono::milliseconds(3000));
    waiting.CloseSocket();
}

TEST(NetworkBlocks, StartThreadRunsTheWorkerAndStopThreadCutsItShort)
{
    Listener open(8);
    Connect connect;
    EXPECT_EQ(connect.IsThreadAlive(), 1) << "no request made";
    connect.SetTargetPort(open.port);
    connect.SetTargetInfo("127.0.0.1");
    ASSERT_EQ(connect.StartThread(), 0);
    for (int i = 0; i < 2000 && connect.GetStatus() == Connect::STATUS_TRYING; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(connect.GetStatus(), Connect::STATUS_CONNECTED);
    for (int i = 0; i < 2000 && connect.IsThreadAlive() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(connect.IsThreadAlive(), 0) << "the worker ended";
    connect.StopThread();
    EXPECT_EQ(connect.GetRequestState(), Connect::REQUEST_IDLE);

    // A connect that would wait its 30 s: stopped at once.
    Listener busy(0);
    const std::vector<int> clients = fillBacklog(busy, INADDR_LOOPBACK);
    Connect hanging;
    hanging.SetTargetPort(busy.port);
    hanging.SetTargetInfo("127.0.0.1");
    ASSERT_EQ(hanging.StartThread(), 0);
    EXPECT_EQ(hanging.GetStatus(), Connect::STATUS_TRYING) << "StartThread waits for status 2";
    EXPECT_EQ(hanging.StartThread(), -1) << "one worker at a time";
    EXPECT_EQ(hanging.IsThreadAlive(), EBUSY);
    const auto begin = std::chrono::steady_clock::now();
    hanging.StopThread();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(1000));
    EXPECT_EQ(hanging.GetStatus(), Connect::STATUS_FAILED);
    EXPECT_EQ(hanging.IsThreadAlive(), 1);
    for (int c : clients)
        ::close(c);
    Connect::CleanUp(nullptr); // holds nothing
}

TEST(NetworkBlocks, RefusedTargetsKeepThePreviousOne)
{
    Connect connect;
    EXPECT_EQ(connect.GetTargetPort(), 80);
    EXPECT_EQ(connect.SetTargetPort(0), -1);
    EXPECT_EQ(connect.GetTargetPort(), 80);
    ASSERT_EQ(connect.SetTargetInfo("10.1.2.3"), 0);
    const uint32_t kept = connect.GetTargetAddress();
    EXPECT_EQ(connect.SetTargetInfo(0u), -1);
    EXPECT_EQ(connect.GetTargetAddress(), kept);
    EXPECT_EQ(connect.SetTargetInfo(static_cast<const char*>(nullptr)), -1);
    EXPECT_EQ(connect.SetTargetInfo("not an address"), -1);
    EXPECT_EQ(connect.GetTargetAddress(), 0u) << "a bad text leaves no address";
    EXPECT_EQ(connect.SetTimeOut(0), -1);
}

TEST(NetworkBlocks, LookUpsGiveTheirAddresses)
{
    TCL_GENERAL_GET_IP_BY_NAME lookup;
    EXPECT_EQ(lookup.GetDnsRequest(nullptr), 1);
    ASSERT_EQ(lookup.GetDnsRequest("127.0.0.1"), 0);
    int status = 1;
    for (int i = 0; i < 10000 && (status = lookup.GetDnsStatus()) == 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(status, 0);
    TclHostEntry entry;
    lookup.GetDnsResult(entry);
    ASSERT_GE(entry.count, 1);
    EXPECT_EQ(entry.addresses[0], htonl(INADDR_LOOPBACK));

    // An empty name resolves to nothing: done, with an empty list.
    ASSERT_EQ(lookup.GetDnsRequest(""), 0);
    for (int i = 0; i < 10000 && (status = lookup.GetDnsStatus()) == 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(status, 0);
    lookup.GetDnsResult(entry);
    EXPECT_EQ(entry.count, 0);
}

// "NAME answers A,B,..,Z in MS" for a one-second limit against `address`:`port`.
std::string connectFinding(const char* name, const char* address, uint16_t port)
{
    Connect connect;
    connect.SetTargetPort(port);
    connect.SetTargetInfo(address);
    connect.SetTimeOut(1);
    const auto begin = std::chrono::steady_clock::now();
    const std::vector<int> answers = pollToEnd(connect, 5000);
    const long ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - begin)
                             .count());
    std::string line = std::string(name) + " answers ";
    // The first two and the last: the polls in between are all 2.
    for (size_t i = 0; i < answers.size(); ++i)
        if (i < 2 || i + 1 == answers.size())
            line += std::to_string(answers[i]) + (i + 1 < answers.size() ? "," : "");
    return line + " in " + std::to_string(ms) + "\n";
}

std::string connectInShop(shop_ns::Shop& shop)
{
    if (!shop.joinBridge(2))
        return "skip cannot give the bridge an address with ip(8)\n";
    // A host with no listener: its kernel refuses.
    shop_ns::Member* host = shop.start("H", 3, {"/bin/sleep", "60"});
    if (host == nullptr)
        return "skip the host could not join the bridge\n";
    // Its address may take a moment to come up: until then the attempt runs out its limit.
    std::string out;
    for (int i = 0; i < 10; ++i) {
        out = connectFinding("closed", "10.77.0.3", 9);
        std::smatch m;
        if (std::regex_search(out, m, std::regex(" in ([0-9]+)")) && std::stol(m[1].str()) < 900)
            break;
    }
    out += connectFinding("nobody", "10.77.0.99", 80);
    Listener busy(0, 0x0A4D0002u);
    const std::vector<int> clients = fillBacklog(busy, 0x0A4D0002u);
    out += connectFinding("full", "10.77.0.2", busy.port);
    for (int c : clients)
        ::close(c);
    return out;
}

TEST(NetworkBlocksShop, RefusedUnreachableAndFullTargetsFail)
{
    const std::string f = shop_ns::runScenario(&connectInShop);
    if (f.rfind("skip ", 0) == 0)
        GTEST_SKIP() << "a shop of network namespaces cannot be made here: " << f.substr(5);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(f, m, std::regex("closed answers 2,2,3 in ([0-9]+)"))) << f;
    EXPECT_LT(std::stol(m[1].str()), 900) << "a refusal ends before the limit\n" << f;
    for (const char* name : {"nobody", "full"}) {
        ASSERT_TRUE(
            std::regex_search(f, m, std::regex(std::string(name) + " answers 2,2,.*3 in ([0-9]+)")))
            << name << "\n"
            << f;
        EXPECT_GE(std::stol(m[1].str()), 900) << name << " waited for its limit\n" << f;
    }
}

} // namespace network_blocks_test
