// The network status monitor on a stepped network clock: the link check and its one network
// error, the server alive checks with their retries and messages against a loopback echo, the
// gate and the communication icon; MD5 against RFC 1321's vectors; the configuration update
// against Python's http.server.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/base/tSingletonSupport.h"
#include "app/cJobDesc.h"
#include "cabinet/amBackup.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystem.h"
#include "net/cNetClock.h"
#include "net/cNetStatMonitor.h"
#include "net/cQuarnetWrapper.h"
#include "net/cSVAliveChecker.h"
#include "net/cUDPSocket.h"
#include "net/cStoreMonitor.h"
#include "net/md5.h"
#include "platform/netservice/NetServiceClient.h"
#include "tests/net/PythonHttpServer.h"
#include "tests/net/SocketTestSupport.h"

namespace netstat_test {
namespace {

uint32_t g_now = 100000;
uint32_t steppedClock()
{
    return g_now;
}

std::string hex(const unsigned char* digest)
{
    char text[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(text + 2 * i, 3, "%02x", digest[i]);
    return text;
}

TEST(Md5, Rfc1321VectorsAndHexText)
{
    const struct
    {
        const char* text;
        const char* digest;
    } vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890"
         "1234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& v : vectors) {
        unsigned char digest[16];
        md5::generate(reinterpret_cast<const unsigned char*>(v.text), long(std::strlen(v.text)),
                      digest);
        EXPECT_EQ(hex(digest), v.digest) << '"' << v.text << '"';
    }
    // Fed in pieces that straddle the 64-byte blocks: the same digest.
    const std::string text(200, 'x');
    unsigned char whole[16], pieces[16];
    md5::generate(reinterpret_cast<const unsigned char*>(text.data()), long(text.size()), whole);
    MD5_CTX context;
    md5::init(&context);
    for (size_t at = 0; at < text.size(); at += 7)
        md5::update(&context, reinterpret_cast<const unsigned char*>(text.data()) + at,
                    (unsigned long)std::min<size_t>(7, text.size() - at));
    md5::final(pieces, &context);
    EXPECT_TRUE(md5::compare(whole, pieces));

    const unsigned char mixed[] = "D41d8CD98f00B204e9800998ECF8427e";
    unsigned char fromText[16];
    md5::txt2binMD5(mixed, fromText);
    unsigned char empty[16];
    md5::generate(nullptr, 0, empty);
    EXPECT_TRUE(md5::compare(fromText, empty));
    EXPECT_EQ(fromText[0], 0xD4) << "the first digit of a pair is the high nibble";
    const unsigned char odd[] = "zz1d8cd98f00b204e9800998ecf8427e";
    md5::txt2binMD5(odd, fromText);
    EXPECT_EQ(fromText[0], 0x00) << "other characters count as 0";
    EXPECT_FALSE(md5::compare(fromText, empty));

    testing::internal::CaptureStdout();
    md5::print(empty);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "d41d8cd98f00b204e9800998ecf8427e");
}

// A loopback UDP socket standing in for a server's alive port; the checker is pointed at its
// port - 1.
struct Echo
{
    Echo() { fd = socktest::bindLoopback(SOCK_DGRAM, &port); }
    ~Echo()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Probes waiting; each answered with `reply` bytes unless reply is 0.
    int answer(size_t reply)
    {
        int count = 0;
        uint8_t buffer[64];
        sockaddr_in from = {};
        socklen_t length = sizeof from;
        while (::recvfrom(fd, buffer, sizeof buffer, MSG_DONTWAIT,
                          reinterpret_cast<sockaddr*>(&from), &length)
               == 32) {
            ++count;
            if (reply != 0) {
                std::vector<uint8_t> bytes(reply, 0x5A);
                ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&from),
                         length);
            }
            length = sizeof from;
        }
        return count;
    }
    int fd = -1;
    uint16_t port = 0;
};

// Lets loopback datagrams arrive before the next step.
void settle()
{
    usleep(2000);
}

class AliveChecker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_now = 100000;
        setNetClock(&steppedClock);
        ASSERT_NE(echo.port, 0);
    }
    void TearDown() override { setNetClock(nullptr); }
    Echo echo;
    cSVAliveChecker checker;
};

TEST_F(AliveChecker, ProbesPortPlusOneEvery500MsAndTakesOnlyWholeRepliesFromTheTarget)
{
    EXPECT_EQ(checker.start("127.0.0.1", uint16_t(echo.port - 1), 10000), 32);
    settle();
    EXPECT_EQ(echo.answer(0), 1) << "the first probe at start";
    g_now += 500;
    EXPECT_EQ(checker.check(), cSVAliveChecker::RESULT_PENDING);
    settle();
    EXPECT_EQ(echo.answer(0), 0) << "no probe until more than 500 ms passed";
    g_now += 1;
    checker.check();
    settle();
    EXPECT_EQ(echo.answer(31), 1) << "the second probe";
    settle();
    EXPECT_EQ(checker.check(), cSVAliveChecker::RESULT_PENDING) << "31 bytes are no reply";

    // 32 bytes from another address of the loopback net: refused.
    const int other = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in bindTo = {};
    bindTo.sin_family = AF_INET;
    bindTo.sin_addr.s_addr = htonl(0x7F000002u);
    ASSERT_EQ(::bind(other, reinterpret_cast<sockaddr*>(&bindTo), sizeof bindTo), 0);
    // Learn the checker's port from a probe and answer from 127.0.0.2.
    g_now += 501;
    checker.check();
    settle();
    uint8_t buffer[64];
    sockaddr_in from = {};
    socklen_t length = sizeof from;
    ASSERT_EQ(
        ::recvfrom(echo.fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length),
        32);
    uint8_t reply[33] = {};
    ::sendto(other, reply, 32, 0, reinterpret_cast<sockaddr*>(&from), length);
    ::close(other);
    settle();
    EXPECT_EQ(checker.check(), cSVAliveChecker::RESULT_PENDING) << "a reply from elsewhere";

    ::sendto(echo.fd, reply, 33, 0, reinterpret_cast<sockaddr*>(&from), length);
    settle();
    EXPECT_EQ(checker.check(), cSVAliveChecker::RESULT_PENDING) << "33 bytes are no reply";
    ::sendto(echo.fd, reply, 32, 0, reinterpret_cast<sockaddr*>(&from), length);
    settle();
    EXPECT_EQ(checker.check(), cSVAliveChecker::RESULT_ALIVE);
    EXPECT_FALSE(checker.pSocket->isOpen()) << "closed once answered";
}

TEST_F(AliveChecker, TimesOutAfterItsLimitAndAtOnceForAHostWithoutAddress)
{
    checker.start("127.0.0.1", uint16_t(echo.port - 1), 10000);
    g_now += 10000;
    EXPECT_EQ(checker.check(), cSVAliveChecker::RESULT_PENDING) << "at the limit, still pending";
    g_now += 1;
    EXPECT_EQ(checker.check(), cSVAliveChecker::RESULT_TIMEOUT);
    EXPECT_FALSE(checker.pSocket->isOpen());

    EXPECT_EQ(checker.start("", 1000, 10000), -1);
    EXPECT_EQ(checker.check(), cSVAliveChecker::RESULT_TIMEOUT);
}

// A store monitor whose words the test sets.
class FakeStoreMonitor : public cStoreMonitor
{
public:
    int initialize() override { return 1; }
    void terminate() override {}
    void destroy() override {}
    const sHostStatus* getOwnHost() override { return nullptr; }
    const sHostStatus* getPairHost() override { return nullptr; }
};

bool g_linkUp = true;
int g_linkProbes = 0;
bool fakeLink(const char*)
{
    ++g_linkProbes;
    return g_linkUp;
}

struct Icon
{
    int32_t state = -1;
    bool match = false;
    bool pair = false;
    int calls = 0;
};
Icon g_icon;
void recordIcon(int32_t state, bool match, bool pair)
{
    g_icon = {state, match, pair, g_icon.calls + 1};
}

// The monitor with its neighbours: machine services (backup in memory), a wrapper whose service
// flag the test sets, the store monitor, the link probe and the icon.
class Monitor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_now = 100000;
        setNetClock(&steppedClock);
        g_linkUp = true;
        g_linkProbes = 0;
        g_icon = {};
        cNetStatMonitor::setLinkProbe(&fakeLink);
        cNetStatMonitor::setCommIcon(&recordIcon);
        char pattern[] = "/tmp/net_stat_backup_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        backupFolder = pattern;
        ASSERT_EQ(amBackupInit(backupFolder.c_str()), AM_BACKUP_OK);
        machine = std::make_unique<cSystem>();
        cBackup::_bResident = true;
        machine->getBackup()->create();
        cSystem::_pInstance = machine.get();
        cQuarnetWrapper::_pInstance = &wrapper;
        cStoreMonitor::_pInstance = &store;
        ASSERT_NE(echo.port, 0);
        std::snprintf(machine->_config._aszUserDbServerAddr[0], 16, "127.0.0.1");
        std::snprintf(machine->_config._aszMatchServerAddr[0], 16, "127.0.0.1");
        machine->_config._usUserDbServerPortTcp = uint16_t(echo.port - 1);
        machine->_config._usMatchServerPortTcp = uint16_t(echo.port - 1);
        monitor.initialize();
    }
    void TearDown() override
    {
        monitor.terminate();
        cNetStatMonitor::setLinkProbe(nullptr);
        cNetStatMonitor::setCommIcon(nullptr);
        cStoreMonitor::_pInstance = nullptr;
        cQuarnetWrapper::_pInstance = nullptr;
        cSystem::_pInstance = nullptr;
        machine.reset();
        cBackup::_bResident = false;
        amBackupExit();
        std::error_code ignored;
        std::filesystem::remove_all(backupFolder, ignored);
        setNetClock(nullptr);
    }
    // Shop network found, service available.
    void online()
    {
        store.nState = cStoreMonitor::STATE_RUNNING;
        store.nLinkState = cStoreMonitor::LINK_LINKED;
        wrapper.serviceAvailable = true;
        monitor.execute();
    }
    // Frames of `ms` each until the stepped clock has moved `total`.
    void frames(uint32_t total, uint32_t ms = 250)
    {
        for (uint32_t t = 0; t < total; t += ms) {
            g_now += ms;
            monitor.execute();
        }
    }

    Echo echo;
    std::string backupFolder;
    std::unique_ptr<cSystem> machine;
    cQuarnetWrapper wrapper;
    FakeStoreMonitor store;
    cNetStatMonitor monitor;
};

TEST_F(Monitor, ALinkDropCountsOneNetworkErrorAndWritesTheBackup)
{
    cBookKeeping* book = machine->getBookKeeping();
    const uint64_t writes = machine->getBackup()->getWriteCount();
    EXPECT_TRUE(monitor.isLinkUp());
    g_linkUp = false;
    g_now += 1999;
    monitor.execute();
    EXPECT_TRUE(monitor.isLinkUp()) << "checked at most every 2 s";
    frames(20000);
    EXPECT_FALSE(monitor.isLinkUp());
    EXPECT_EQ(book->getNetError(0), 1) << "however long the link stays down";
    EXPECT_GT(machine->getBackup()->getWriteCount(), writes);
    EXPECT_LE(g_linkProbes, 1 + 11);
    g_linkUp = true;
    frames(2000);
    EXPECT_TRUE(monitor.isLinkUp());
    g_linkUp = false;
    frames(2000);
    EXPECT_EQ(book->getNetError(0), 2) << "a second drop";
}

TEST_F(Monitor, GateNeedsLinkConfirmedShopAndService)
{
    EXPECT_FALSE(monitor.isQuarnetAuthorized());
    wrapper.serviceAvailable = true;
    monitor.execute();
    EXPECT_FALSE(monitor.isQuarnetAuthorized()) << "shop network not yet confirmed";
    store.nState = cStoreMonitor::STATE_RUNNING;
    monitor.execute();
    EXPECT_TRUE(monitor.isQuarnetAuthorized());
    store.nState = cStoreMonitor::STATE_FAILED;
    monitor.execute();
    EXPECT_FALSE(monitor.bStoreOk.load());
    EXPECT_TRUE(monitor.isQuarnetAuthorized()) << "confirmed once stays confirmed";
    wrapper.serviceAvailable = false;
    EXPECT_FALSE(monitor.isQuarnetAuthorized());
    wrapper.serviceAvailable = true;
    g_linkUp = false;
    frames(2000);
    EXPECT_FALSE(monitor.isQuarnetAuthorized());
}

TEST_F(Monitor, CommunicationIconFollowsLinkShopServiceAndServers)
{
    struct Case
    {
        const char* name;
        bool link, store, service, db, match, pair;
        int32_t state;
        bool matchWarning, pairWarning;
    };
    const Case cases[] = {
        {"no link", false, true, true, true, true, true, 3, true, true},
        {"shop network not found", true, false, true, true, true, true, 3, true, true},
        {"service unavailable", true, true, false, true, true, true, 2, true, false},
        {"database not alive", true, true, true, false, true, true, 1, true, false},
        {"all fine", true, true, true, true, true, true, 0, false, false},
        {"match server down", true, true, true, true, false, true, 0, true, false},
        {"pair link down", true, true, true, true, true, false, 0, false, true},
    };
    for (const Case& c : cases) {
        monitor.setLinkUp(c.link);
        monitor.bStoreNotConfirmed = !c.store;
        monitor.bStoreOk = c.store;
        wrapper.serviceAvailable = c.service;
        monitor.bDBServerAlive = c.db;
        monitor.bMatchServerAlive = c.match;
        monitor.bPairLinkOk = c.pair;
        monitor.updateCommIcon();
        EXPECT_EQ(g_icon.state, c.state) << c.name;
        EXPECT_EQ(g_icon.match, c.matchWarning) << c.name;
        EXPECT_EQ(g_icon.pair, c.pairWarning) << c.name;
    }
    cNetStatMonitor::setCommIcon(nullptr);
    const int calls = g_icon.calls;
    monitor.updateCommIcon();
    EXPECT_EQ(g_icon.calls, calls) << "no icon: skipped";
}

TEST_F(Monitor, ServerCheckWithOneRetryReportsAfterTheSecondFailure)
{
    online();
    testing::internal::CaptureStderr();
    monitor.requestCheckDBServer(1);
    EXPECT_TRUE(monitor.bDBCheckRunning);
    EXPECT_EQ(monitor.nDBRetryCounter, 0);
    frames(10100, 100);
    EXPECT_EQ(monitor.nDBRetryCounter, 1);
    EXPECT_TRUE(monitor.bDBCheckRunning) << "the second attempt";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    frames(10100, 100);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "DB Server RetryCounter exceeded.\n");
    EXPECT_FALSE(monitor.bDBCheckRunning);
    EXPECT_FALSE(monitor.bDBServerAlive.load());
    // Frames of 100 ms: a probe at the first frame past 500 ms, every 600 ms.
    EXPECT_GE(echo.answer(0), 2 * 16) << "probes at port + 1 through both attempts";

    testing::internal::CaptureStderr();
    monitor.requestCheckMatchServer(0);
    frames(10250);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "MT Server RetryCounter exceeded.\n")
        << "without retry the message comes after the first failure";
    EXPECT_FALSE(monitor.bMatchCheckRunning);
}

TEST_F(Monitor, AnsweredCheckMarksTheServerAlive)
{
    online();
    monitor.requestCheckDBServer(0);
    settle();
    echo.answer(32);
    settle();
    g_now += 10;
    monitor.execute();
    EXPECT_TRUE(monitor.bDBServerAlive.load());
    EXPECT_FALSE(monitor.bDBCheckRunning);
    EXPECT_EQ(monitor.nDBCheckTime, g_now);
    EXPECT_EQ(g_icon.state, 1) << "drawn before the check answered";
    monitor.execute();
    EXPECT_EQ(g_icon.state, 0);
}

TEST_F(Monitor, IdlesInTheTestMenuAndRefusesChecksWhileOffline)
{
    monitor.requestCheckDBServer(1);
    EXPECT_FALSE(monitor.bDBCheckRunning) << "shop network unconfirmed";
    online();
    monitor.bTestMode = true;
    const int calls = g_icon.calls;
    monitor.requestCheckDBServer(1);
    EXPECT_FALSE(monitor.bDBCheckRunning);
    g_linkUp = false;
    frames(5000);
    EXPECT_TRUE(monitor.isLinkUp()) << "no link check in the test menu";
    EXPECT_EQ(g_icon.calls, calls) << "no icon update in the test menu";
    monitor.bTestMode = false;
    wrapper.serviceAvailable = false;
    monitor.requestCheckMatchServer(1);
    EXPECT_FALSE(monitor.bMatchCheckRunning) << "service unavailable";
}

#ifdef RC_NETFAKES_PROGRAM
// The record server fake with --alive answers the probes on its port + 1.
TEST_F(Monitor, TheFakeServersAliveEchoAnswersTheCheck)
{
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(out[1], 1);
        ::close(out[0]);
        execl(RC_NETFAKES_PROGRAM, RC_NETFAKES_PROGRAM, "recordserver", "--alive", nullptr);
        _exit(127);
    }
    ::close(out[1]);
    std::string line;
    char c = 0;
    pollfd entry = {out[0], POLLIN, 0};
    while (line.size() < 32 && ::poll(&entry, 1, 5000) > 0 && ::read(out[0], &c, 1) == 1
           && c != '\n')
        line += c;
    ::close(out[0]);
    const int port = line.rfind("port ", 0) == 0 ? std::atoi(line.c_str() + 5) : 0;
    ASSERT_GT(port, 0) << line;
    machine->_config._usUserDbServerPortTcp = uint16_t(port);
    online();
    monitor.requestCheckDBServer(1);
    for (int i = 0; i < 200 && monitor.bDBCheckRunning; ++i) {
        usleep(2000);
        g_now += 10;
        monitor.execute();
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(monitor.bDBServerAlive.load());
    EXPECT_EQ(monitor.nDBRetryCounter, 0);
}
#endif

// The configuration update: the local file at an absolute path, the server's copy below its
// folder at the same path.
class ConfigUpdate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/net_cfg_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        path = dir + "/game.ini";
        if (!server.start())
            GTEST_SKIP() << "python3's http.server did not start";
        netservice::StoreInfo info;
        std::snprintf(info.baseUri, sizeof info.baseUri, "http://127.0.0.1:%d", server.port);
        wrapper.setStoreInfo(info);
        cQuarnetWrapper::_pInstance = &wrapper;
    }
    void TearDown() override
    {
        cQuarnetWrapper::_pInstance = nullptr;
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    static std::string read(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    static void write(const std::string& file, const std::string& bytes)
    {
        std::ofstream(file, std::ios::binary) << bytes;
    }
    static std::string digestText(const std::string& content)
    {
        unsigned char digest[16];
        md5::generate(reinterpret_cast<const unsigned char*>(content.data()), long(content.size()),
                      digest);
        return hex(digest);
    }
    int32_t run(const std::string& jobPath)
    {
        cJobDesc job;
        job.userData = const_cast<char*>(jobPath.c_str());
        job.userCode = 77;
        cNetStatMonitor::readConfigFile(&job);
        return job.userCode;
    }

    socktest::PythonServer server;
    cQuarnetWrapper wrapper;
    std::string dir;
    std::string path;
};

TEST_F(ConfigUpdate, ANewerCopyReplacesTheFileAfterABackup)
{
    const std::string content = "[Network]\nSTORE_NETWORK=10.0.0.0/24\n";
    write(path, "old\n");
    server.write(path, digestText(content) + "\r\n" + content);
    EXPECT_EQ(run(path), 0);
    EXPECT_EQ(read(path), content);
    EXPECT_EQ(read(dir + "/game.bak"), "old\n");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    // The same again: nothing written, the backup kept.
    write(dir + "/game.bak", "kept");
    EXPECT_EQ(run(path), 0);
    EXPECT_EQ(read(path), content);
    EXPECT_EQ(read(dir + "/game.bak"), "kept");
}

TEST_F(ConfigUpdate, DamagedShortOrMissingCopiesAndBadPathsChangeNothing)
{
    write(path, "old\n");
    const std::string content = "NEW\n";
    struct Case
    {
        const char* name;
        std::string body;
    };
    const Case cases[] = {
        {"digest of other bytes", digestText("other") + "\r\n" + content},
        {"34 bytes", digestText("") + "\r\n"},
        {"cut digest", "d41d8cd9"},
    };
    for (const Case& c : cases) {
        server.write(path, c.body);
        EXPECT_EQ(run(path), 5) << c.name;
        EXPECT_EQ(read(path), "old\n") << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir + "/game.bak")) << c.name;
    }
    EXPECT_EQ(run(dir + "/missing.ini"), 5) << "404";
    const std::string noIni = dir + "/game.cfg";
    write(noIni, "old");
    server.write(noIni, digestText(content) + "\r\n" + content);
    EXPECT_EQ(run(noIni), 5) << "a path without .ini has no backup name";
    EXPECT_EQ(read(noIni), "old");

    // Without a local file the copy is written and there is nothing to back up.
    const std::string fresh = dir + "/fresh.ini";
    server.write(fresh, digestText(content) + "\r\n" + content);
    EXPECT_EQ(run(fresh), 0);
    EXPECT_EQ(read(fresh), content);
    EXPECT_FALSE(std::filesystem::exists(dir + "/fresh.bak"));
}

} // namespace
} // namespace netstat_test
