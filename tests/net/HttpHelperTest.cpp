// The HTTP helper against Python's http.server (independent of our code) serving files the test
// writes: an empty body, one larger than the caller's buffer, Shift-JIS bytes and a 404; a
// closed port; bad URLs; and a scripted peer on a thread of the test for what a real server
// rarely does: silence, replies split at awkward places, an early close, odd headers; and a name
// server that never answers.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "net/cHostEntry.h"
#include "net/cHttpHelper.h"
#include "net/cNetClock.h"
#include "tests/net/PythonHttpServer.h"
#include "tests/net/SocketTestSupport.h"

// Calls cHttpHelper::openURL over loopback sockets and checks the returned code and the text left
// in the caller's buffer; parseURL is checked on its own. Ordinary files come from a real server,
// while ScriptedPeer decides which bytes the helper receives, when, and whether the connection
// ends. The time-limit tests install a clock that jumps at each reading, so ten seconds pass in a
// moment. That clock and the name server are shared settings, so the fixtures put them back in
// TearDown.
extern char** environ;

namespace {

using socktest::Listener;
using socktest::PythonServer;

class HttpServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.write("empty.txt", "");
        server.write("ten.txt", "123456789\n");
        // 1000 and 5000 bytes both exceed the 100-byte buffer used below, yet only the larger file
        // is refused: the helper cuts a long body but bounds what it takes in.
        server.write("large.txt", std::string(1000, 'L'));
        server.write("huge.txt", std::string(5000, 'H'));
        server.write("sjis.txt", kSjis);
        if (!server.start())
            GTEST_SKIP() << "python3's http.server did not start";
    }

    // "あい東京\n" in Shift-JIS.
    static inline const std::string kSjis = "\x82\xA0\x82\xA2\x93\x8C\x8B\x9E\n";
    PythonServer server;
};

TEST_F(HttpServerTest, BodiesArriveWholeOrCutToTheBuffer)
{
    struct Case
    {
        const char* name;
        const char* path;
        long size;
        long result;
        std::string copied;
    };
    // The result is the length of the whole body, not of the copied part. With size 4, ten.txt
    // leaves room for three characters and the terminator: the buffer holds "123" and the result
    // is still 10. Likewise size 100 keeps 99 of the 1000 bytes.
    const Case cases[] = {
        {"empty body", "/empty.txt", 64, 0, ""},
        {"ten bytes ending in a line feed", "/ten.txt", 64, 10, "123456789\n"},
        {"ten bytes into size 4", "/ten.txt", 4, 10, "123"},
        {"larger than size", "/large.txt", 100, 1000, std::string(99, 'L')},
        {"Shift-JIS bytes", "/sjis.txt", 64, long(kSjis.size()), kSjis},
        {"not found", "/missing.txt", 64, cHttpHelper::kBAD_RESPONSE, ""},
        {"beyond the buffer", "/huge.txt", 100, cHttpHelper::kBAD_RESPONSE, ""},
    };
    for (const Case& c : cases) {
        // The 'z' fill makes an untouched buffer or a misplaced terminator show as stray letters
        // in the comparison below.
        std::vector<char> body(size_t(c.size), 'z');
        const long result = cHttpHelper::openURL(server.url(c.path).c_str(), body.data(), c.size);
        EXPECT_EQ(result, c.result) << c.name;
        if (result >= 0) {
            EXPECT_EQ(std::string(body.data()), c.copied) << c.name;
        }
    }
}

TEST(HttpHelperTest, ClosedPortAndBadUrlsFailWithTheirCodes)
{
    char body[32];
    const std::string closed = "http://127.0.0.1:" + std::to_string(socktest::closedPort()) + "/";
    EXPECT_EQ(cHttpHelper::openURL(closed.c_str(), body, sizeof body), cHttpHelper::kNOT_CONNECTED);

    const std::string tooLong = "http://127.0.0.1/" + std::string(600, 'a');
    // The scheme is matched in lower case only, the host may not be empty, and a port must be a
    // number from 1 to 65535: 0 and 65536 lie just outside.
    const char* bad[] = {
        "ftp://127.0.0.1/",
        "http://",
        "http:///path",
        "HTTP://127.0.0.1/",
        "http://127.0.0.1:/",
        "http://127.0.0.1:0/",
        "http://127.0.0.1:65536/",
        "http://127.0.0.1:123456/",
        "http://127.0.0.1:80a/",
        "http://127.0.0.1/a b",
        "http://127.0.0.1/a\tb",
        "http://127.0.0.1/a\x01",
        "http://127.0.0.1/\x7F",
        tooLong.c_str(),
    };
    for (const char* url : bad)
        EXPECT_EQ(cHttpHelper::openURL(url, body, sizeof body), cHttpHelper::kBAD_REQUEST) << url;
    EXPECT_EQ(cHttpHelper::openURL(nullptr, body, sizeof body), cHttpHelper::kBAD_REQUEST);
    EXPECT_EQ(cHttpHelper::openURL("http://127.0.0.1/", nullptr, 8), cHttpHelper::kBAD_REQUEST);
    EXPECT_EQ(cHttpHelper::openURL("http://127.0.0.1/", body, 0), cHttpHelper::kBAD_REQUEST);
    EXPECT_EQ(cHttpHelper::openURL("http://127.0.0.1/", body, -3), cHttpHelper::kBAD_REQUEST);
}

TEST(HttpHelperTest, UrlPartsAreTakenApart)
{
    cHttpHelper::Target target;
    ASSERT_TRUE(cHttpHelper::parseURL("http://news.example:8080/a/b.txt?x=1", &target));
    EXPECT_STREQ(target.host, "news.example");
    EXPECT_EQ(target.port, 8080);
    EXPECT_STREQ(target.path, "/a/b.txt?x=1");
    // The target still holds port 8080 and the earlier path, so this also shows that parsing
    // replaces both with the defaults when the URL names neither.
    ASSERT_TRUE(cHttpHelper::parseURL("http://host", &target));
    EXPECT_EQ(target.port, 80);
    EXPECT_STREQ(target.path, "/") << "no path asks for the root";
    ASSERT_TRUE(cHttpHelper::parseURL("http://host:65535", &target));
    EXPECT_EQ(target.port, 65535);
}

// A peer that reads the request, then sends its steps (each after a pause) and closes, or holds
// the connection until the test ends.
class ScriptedPeer
{
public:
    struct Step
    {
        std::string bytes;
        int pauseMs;
    };

    ScriptedPeer(std::vector<Step> steps, bool closeAtEnd)
        : _steps(std::move(steps)), _close(closeAtEnd)
    {
        _thread = std::thread([this] { run(); });
    }
    // The flag is set before the join: a peer told not to close waits for it, and the join would
    // otherwise never return. The join also keeps the members alive until the thread is done with
    // them.
    ~ScriptedPeer()
    {
        _release.store(true);
        _thread.join();
    }

    std::string url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(_listener.port) + path;
    }
    // run() stops appending before it sends its first step, so once a reply has arrived the string
    // no longer changes.
    std::string request() const { return _request; } // valid once openURL returned

private:
    void run()
    {
        const int fd = _listener.accept(5000);
        if (fd < 0)
            return;
        char buffer[512];
        // The request may come in several pieces, so the search runs over all that was gathered.
        // The steps are sent even when the 2 s wait runs out first.
        while (_request.find("\r\n\r\n") == std::string::npos) {
            pollfd entry = {fd, POLLIN, 0};
            if (::poll(&entry, 1, 2000) <= 0)
                break;
            const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
            if (count <= 0)
                break;
            _request.append(buffer, size_t(count));
        }
        for (const Step& step : _steps) {
            // The pause makes it likely that steps arrive as separate reads. MSG_NOSIGNAL matters
            // when the helper has already given up: a send to a closed connection could otherwise
            // raise SIGPIPE and end the test program.
            std::this_thread::sleep_for(std::chrono::milliseconds(step.pauseMs));
            ::send(fd, step.bytes.data(), step.bytes.size(), MSG_NOSIGNAL);
        }
        // Holding the connection open denies the helper an end of stream, so it has to finish by
        // the Content-Length, by refusing the header or by its time limit.
        while (!_close && !_release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ::close(fd);
    }

    Listener _listener;
    std::vector<Step> _steps;
    bool _close;
    std::string _request;
    std::atomic<bool> _release{false};
    std::thread _thread;
};

class ScriptedPeerTest : public ::testing::Test
{
protected:
    void TearDown() override { setNetClock(nullptr); }
};

TEST_F(ScriptedPeerTest, RepliesSplitAnywhereCompleteOnTheContentLength)
{
    // The cuts fall inside the status code, a header name, the blank line and the body. The peer
    // stays open, so only the announced length of 11 can end the read in success.
    ScriptedPeer peer({{"HTTP/1.0 20", 0},
                       {"0 OK\r\nContent-Le", 20},
                       {"ngth: 11\r\n\r", 20},
                       {"\nhel", 20},
                       {"lo world", 20}},
                      false);
    char body[64];
    EXPECT_EQ(cHttpHelper::openURL(peer.url("/news/today.txt").c_str(), body, sizeof body), 11)
        << "complete without a close";
    EXPECT_STREQ(body, "hello world");
    EXPECT_EQ(peer.request(), "GET /news/today.txt HTTP/1.0\r\n\r\n");
}

TEST_F(ScriptedPeerTest, ALineFeedIsNoEndOfTheResponse)
{
    // The pause follows a complete line of 9 bytes. A reader that took the line feed or the quiet
    // spell for the end would return 9 instead of 18.
    ScriptedPeer peer({{"HTTP/1.0 200 OK\r\n\r\nline one\n", 0}, {"line two\n", 150}}, true);
    char body[64];
    EXPECT_EQ(cHttpHelper::openURL(peer.url("/").c_str(), body, sizeof body), 18)
        << "without a Content-Length the close ends the body";
    EXPECT_STREQ(body, "line one\nline two\n");
}

TEST_F(ScriptedPeerTest, BrokenRepliesFail)
{
    struct Case
    {
        const char* name;
        std::vector<ScriptedPeer::Step> steps;
        // With false, no end of stream follows: the refusal has to come from the bytes themselves
        // or, at the latest, from the time limit.
        bool close;
        long size;
    };
    const std::string longHeader =
        "HTTP/1.0 200 OK\r\nX-Pad: " + std::string(2000, 'p') + "\r\n\r\n";
    // In the early close 50 bytes are announced and 10 arrive, which is a failure and not a short
    // body. Two Content-Length headers are refused even though both say 2, and "1x" is not read as
    // 1.
    const std::vector<Case> cases = {
        {"early close", {{"HTTP/1.0 200 OK\r\nContent-Length: 50\r\n\r\n0123456789", 0}}, true, 64},
        {"close before the header ends", {{"HTTP/1.0 200 OK\r\nContent-", 0}}, true, 64},
        {"close at once", {}, true, 64},
        {"server error", {{"HTTP/1.0 500 Oops\r\nContent-Length: 2\r\n\r\nno", 0}}, false, 64},
        {"redirect", {{"HTTP/1.0 302 Found\r\n\r\n", 0}}, true, 64},
        {"no status line", {{"hello\r\n\r\nbody", 0}}, true, 64},
        {"status not digits", {{"HTTP/1.0 2x0 OK\r\n\r\nbody", 0}}, true, 64},
        {"huge length",
         {{"HTTP/1.0 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n", 0}},
         false,
         64},
        {"length beyond the buffer",
         {{"HTTP/1.0 200 OK\r\nContent-Length: 4000\r\n\r\n", 0}},
         false,
         64},
        {"two lengths",
         {{"HTTP/1.0 200 OK\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nok", 0}},
         false,
         64},
        {"length not a number",
         {{"HTTP/1.0 200 OK\r\nContent-Length: 1x\r\n\r\nok", 0}},
         false,
         64},
        {"coded transfer",
         {{"HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok", 0}},
         true,
         64},
        {"header larger than the room", {{longHeader, 0}}, true, 10},
    };
    for (const Case& c : cases) {
        ScriptedPeer peer(c.steps, c.close);
        std::vector<char> body(size_t(c.size));
        EXPECT_EQ(cHttpHelper::openURL(peer.url("/").c_str(), body.data(), c.size),
                  cHttpHelper::kBAD_RESPONSE)
            << c.name;
    }
}

TEST_F(ScriptedPeerTest, GoodOddRepliesSucceed)
{
    struct Case
    {
        const char* name;
        std::string reply;
        long result;
        std::string copied;
    };
    // The second reply carries six bytes but announces 3, so the result is 3 and "abc" is copied.
    // A 204 without a length is an empty body, not an error.
    const Case cases[] = {
        {"no content", "HTTP/1.0 204 No Content\r\n\r\n", 0, ""},
        {"lower-case header", "HTTP/1.1 200 OK\r\ncontent-length:  3 \r\n\r\nabcdef", 3, "abc"},
        {"bare status line", "HTTP/1.0 200\r\nContent-Length: 2\r\n\r\nok", 2, "ok"},
    };
    for (const Case& c : cases) {
        ScriptedPeer peer({{c.reply, 0}}, true);
        char body[64];
        EXPECT_EQ(cHttpHelper::openURL(peer.url("/").c_str(), body, sizeof body), c.result)
            << c.name;
        EXPECT_STREQ(body, c.copied.c_str()) << c.name;
    }
}

TEST_F(ScriptedPeerTest, SilenceEndsAtTheTimeLimit)
{
    // The network clock moves 250 ms at every reading: the 10 s limit comes after about 40 reads.
    socktest::SteppedClock::now.store(0);
    socktest::SteppedClock::step.store(250);
    ScriptedPeer peer({}, false);
    setNetClock(&socktest::SteppedClock::read);
    char body[16];
    // Real time, measured apart from the stepped clock. Under 5 s here with at least 10000 on the
    // stepped clock shows that the limit follows the network clock.
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(cHttpHelper::openURL(peer.url("/").c_str(), body, sizeof body),
              cHttpHelper::kBAD_RESPONSE);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
    EXPECT_GE(socktest::SteppedClock::now.load(), 10000u);
}

// A name server that takes queries on a loopback datagram socket and never answers.
class SilentNameServer
{
public:
    SilentNameServer() : _fd(socktest::bindLoopback(SOCK_DGRAM, &_port)) {}
    ~SilentNameServer()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    SilentNameServer(const SilentNameServer&) = delete;
    SilentNameServer& operator=(const SilentNameServer&) = delete;

    uint16_t port() const { return _port; }
    // True when a query waits, unread.
    bool queried() const
    {
        // A zero time-out only looks; the datagram is not read, so asking again gives the same
        // answer.
        pollfd entry = {_fd, POLLIN, 0};
        return ::poll(&entry, 1, 0) == 1;
    }

private:
    // Must stay declared before _fd: members are initialised in this order, and bindLoopback
    // writes the port while _fd is being initialised. The other way round, this 0 would overwrite
    // the port.
    uint16_t _port = 0;
    int _fd = -1;
};

class NameServerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        cHostEntry::setNameServer(nullptr);
        setNetClock(nullptr);
    }
};

// The 10 s limit covers the host name's look-up: a name server that never answers ends the
// request at the limit (the stepped clock reaches it), not at the resolver's own time-out.
TEST_F(NameServerTest, ASilentNameServerEndsAtTheTimeLimit)
{
    SilentNameServer silent;
    ASSERT_NE(silent.port(), 0);
    cHostEntry server;
    server.set(socktest::kLOOPBACK, silent.port());
    cHostEntry::setNameServer(&server);
    socktest::SteppedClock::now.store(0);
    socktest::SteppedClock::step.store(250);
    setNetClock(&socktest::SteppedClock::read);
    char body[16];
    const auto begin = std::chrono::steady_clock::now();
    // The .invalid domain is reserved and never names a real host, so no true answer can arrive
    // from elsewhere.
    EXPECT_EQ(cHttpHelper::openURL("http://news.cabinet-test.invalid/today.txt", body, sizeof body),
              cHttpHelper::kNOT_CONNECTED);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
    EXPECT_GE(socktest::SteppedClock::now.load(), 10000u) << "the limit ended the look-up";
    EXPECT_TRUE(silent.queried()) << "the look-up asked the silent name server";
}

// The look-up thread hands back what it found; a dotted address asks no name server.
TEST_F(NameServerTest, ALimitedLookUpGivesTheAddress)
{
    SilentNameServer silent;
    cHostEntry server;
    server.set(socktest::kLOOPBACK, silent.port());
    cHostEntry::setNameServer(&server);
    cHostEntry entry;
    ASSERT_EQ(entry.determine("127.0.0.1", 40004, netMilliseconds(), 10000), cHostEntry::kOK);
    EXPECT_EQ(entry.address(), socktest::kLOOPBACK);
    EXPECT_EQ(entry.port(), 40004);
    EXPECT_FALSE(silent.queried());
    cHostEntry kept;
    kept.set(0x0A000001u, 7);
    const std::string tooLong(300, 'a');
    EXPECT_EQ(kept.determine(tooLong.c_str(), 80, netMilliseconds(), 10000),
              cHostEntry::kUNKNOWN_HOST);
    EXPECT_EQ(kept.determine(nullptr, 80, netMilliseconds(), 10000), cHostEntry::kUNKNOWN_HOST);
    EXPECT_EQ(kept.address(), 0x0A000001u) << "a failed look-up leaves the entry";
}

} // namespace
