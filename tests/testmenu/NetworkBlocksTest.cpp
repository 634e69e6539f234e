// The network test's look-up and connection workers on loopback: a closed port, a listener, a
// listener whose backlog is full (a short time limit), refused targets, and look-ups.
#include "testmenu/TclGeneralNetwork.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace network_blocks_test {

using Connect = TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER;

// A TCP socket on 127.0.0.1 at a port of the system's choice, listening with `backlog` unless
// negative (then bound only and closed by the caller to leave a closed port).
struct Listener
{
    int fd = -1;
    uint16_t port = 0;
    explicit Listener(int backlog)
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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

TEST(NetworkBlocks, AFullBacklogTimesOut)
{
    Listener busy(0);
    // Fill the accept queue: connections that are never accepted.
    std::vector<int> clients;
    for (int i = 0; i < 4; ++i) {
        const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(busy.port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(c, reinterpret_cast<sockaddr*>(&address), sizeof address);
        clients.push_back(c);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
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

} // namespace network_blocks_test
