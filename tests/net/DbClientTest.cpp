// The database-server client against the fake servers of tools/netfakes on loopback: whole
// exchanges, split certificates and replies, time-outs, retries, refusals, a rejected
// certification record, a kept session key, and two jobs on the real job queue sharing a client.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/cJobDesc.h"
#include "app/cJobThread.h"
#include "tests/net/DbTestSupport.h"

namespace {

using netfakes::DbConnectionScript;
using netfakes::FakeDbServer;

uint16_t freePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

class DbClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(client.loadServerKeys(keyFile.path.c_str()), cServerKeys::kRESULT_OK);
        netfakes::DbExpectation want;
        want.serial = dbtest::kSERIAL;
        want.placeId = dbtest::kPLACE_ID;
        server = std::make_unique<FakeDbServer>(FakeDbServer::Protocol::Encrypted,
                                                dbtest::testKeys(), want);
        ASSERT_TRUE(server->start());
        client.socket._hostEntry.set(INADDR_LOOPBACK, server->port());
    }

    int32_t command(uint16_t type, uint8_t seed = 1)
    {
        dbtest::fillRequest(client, type, seed);
        client.Start_Command();
        return dbtest::runToEnd([this] { return client.exe(); });
    }

    // The same with the retry pauses passed at once: the network clock stands still but for a
    // jump of one pause each time the client starts a retry. The pauses' length on the real
    // clock is CloseAfterCertificateRetriesTwiceThenFails's business.
    int32_t commandWithoutPauses(uint16_t type)
    {
        dbtest::SteppedClock clock(1000);
        dbtest::fillRequest(client, type);
        client.Start_Command();
        int16_t retries = client.retriesLeft;
        return dbtest::runToEnd([this, &retries] {
            const int32_t result = client.exe();
            if (client.retriesLeft < retries) {
                retries = client.retriesLeft;
                dbtest::SteppedClock::advance(Torv_Database_Client::kRETRY_PAUSE_MS);
            }
            return result;
        });
    }

    dbtest::KeyFile keyFile;
    dbtest::CabinetIdentity identity;
    Torv_Database_Client client;
    std::unique_ptr<FakeDbServer> server;
};

struct ExchangeCase
{
    const char* name;
    DbConnectionScript script;
    uint16_t requestType;
    int16_t replyType;
    int16_t replySize;
    int32_t keyIndex; // the record the client ends on
};

DbConnectionScript editedScript(void (*edit)(DbConnectionScript&))
{
    DbConnectionScript s;
    edit(s);
    return s;
}

const ExchangeCase kEXCHANGES[] = {
    {"get record 9 -> 10", {}, 9, 10, 1440, 2},
    {"certificate in 40 and 32", editedScript([](DbConnectionScript& s) {
         s.certificatePieces = {40, 32};
     }),
     9, 10, 1440, 2},
    {"certificate byte by byte", editedScript([](DbConnectionScript& s) {
         s.certificatePieces.assign(72, 1);
         s.pieceDelayMs = 1;
     }),
     9, 10, 1440, 2},
    {"reply in 16, 1200 and 224", editedScript([](DbConnectionScript& s) {
         s.replyPieces = {16, 1200, 224};
     }),
     9, 10, 1440, 2},
    // TCP may cut anywhere: a partial block waits for its rest.
    {"reply cut inside blocks", editedScript([](DbConnectionScript& s) {
         s.replyPieces = {3, 20, 13, 700, 5};
     }),
     9, 10, 1440, 2},
    {"type-1 reply to a 9 at 32 bytes",
     editedScript([](DbConnectionScript& s) { s.replyType = 1; }), 9, 1, 32, 2},
    {"update 11 -> 1", {}, 11, 1, 32, 2},
    {"rival 23 -> 24", {}, 23, 24, 956, 2},
    {"image upload 35 -> 1", {}, 35, 1, 32, 2},
    {"certificate names record 7", editedScript([](DbConnectionScript& s) { s.keyRecord = 7; }), 9,
     10, 1440, 7},
};

TEST_F(DbClientTest, ExchangesComplete)
{
    for (const ExchangeCase& c : kEXCHANGES) {
        SCOPED_TRACE(c.name);
        server->setScripts({c.script});
        const size_t before = server->connectionCount();
        ASSERT_EQ(command(c.requestType), Torv_Database_Client::kRESULT_DONE);
        EXPECT_EQ(client.replyType, c.replyType);
        EXPECT_EQ(client.replySize, c.replySize);
        EXPECT_EQ(client.bytesReceived, (c.replySize + 15) & ~15);
        EXPECT_EQ(client.crypt.keyIndex, c.keyIndex);
        EXPECT_FALSE(client.socket.isOpen());
        ASSERT_TRUE(server->waitConnectionsDone(before + 1, 5000));
        const std::vector<netfakes::DbConnectionLog> log = server->log();
        ASSERT_EQ(log.size(), before + 1);
        const netfakes::DbConnectionLog& seen = log.back();
        EXPECT_EQ(seen.refusal, "");
        EXPECT_TRUE(seen.certified);
        EXPECT_EQ(seen.request, dbtest::requestBytes(client));
        EXPECT_EQ(dbtest::replyBytes(client, seen.reply.size()), seen.reply);
    }
}

TEST_F(DbClientTest, RepeatedBlockSkipsTheExponentiation)
{
    DbConnectionScript again;
    again.reuseBlock = true;
    server->setScripts({DbConnectionScript{}, again, DbConnectionScript{}});
    ASSERT_EQ(command(9, 1), 0);
    EXPECT_EQ(client.crypt.rsa.execCount, 1u);
    // The same block: the kept key still talks to the server.
    ASSERT_EQ(command(9, 2), 0);
    EXPECT_EQ(client.crypt.rsa.execCount, 1u);
    // A fresh block costs one more.
    ASSERT_EQ(command(9, 3), 0);
    EXPECT_EQ(client.crypt.rsa.execCount, 2u);
    ASSERT_TRUE(server->waitConnectionsDone(3, 5000));
    for (const netfakes::DbConnectionLog& seen : server->log())
        EXPECT_TRUE(seen.certified);
}

TEST_F(DbClientTest, ShortCertificateTimesOutAtThirtySeconds)
{
    DbConnectionScript shortOne;
    shortOne.certificateBytes = 71;
    server->setScripts({shortOne});
    dbtest::SteppedClock clock(1000);
    dbtest::fillRequest(client, 9);
    client.Start_Command();
    int32_t result = Torv_Database_Client::kRESULT_BUSY;
    uint32_t steps = 0;
    while (result == Torv_Database_Client::kRESULT_BUSY && steps < 2000) {
        result = client.exe();
        if (result != Torv_Database_Client::kRESULT_BUSY)
            break;
        ASSERT_LE(dbtest::SteppedClock::read() - 1000, 30000u) << "still busy after the limit";
        dbtest::SteppedClock::advance(100);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++steps;
    }
    EXPECT_EQ(result, Torv_Database_Client::kRESULT_TIMEOUT);
    EXPECT_EQ(dbtest::SteppedClock::read() - 1000, 30100u);
    EXPECT_EQ(client.step, Torv_Database_Client::kSTEP_CERTIFICATE);
    EXPECT_FALSE(client.socket.isOpen());
    EXPECT_EQ(server->connectionCount(), 1u);
}

TEST_F(DbClientTest, CloseAfterCertificateRetriesTwiceThenFails)
{
    DbConnectionScript closing;
    closing.closeAfterCertificate = true;
    server->setScripts({closing});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(command(9), Torv_Database_Client::kRESULT_RECEIVE);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(client.socket.isOpen());
    ASSERT_TRUE(server->waitConnectionsDone(3, 5000));
    const std::vector<netfakes::DbConnectionLog> log = server->log();
    ASSERT_EQ(log.size(), 3u);
    for (size_t i = 1; i < log.size(); ++i) {
        const uint64_t gap = log[i].acceptMs - log[i - 1].acceptMs;
        EXPECT_GE(gap, 500u) << "attempt " << i;
        EXPECT_LT(gap, 2500u) << "attempt " << i;
    }
}

// A reply cut inside a block by a close: the next attempt starts on a clean stream, without the
// broken connection's held bytes in front of its reply.
TEST_F(DbClientTest, BrokenReplyIsRetriedFromACleanStart)
{
    DbConnectionScript broken;
    broken.stallAfterReplyBytes = 20;
    broken.closeWhenStalled = true;
    server->setScripts({broken, DbConnectionScript{}});
    ASSERT_EQ(command(9), Torv_Database_Client::kRESULT_DONE);
    EXPECT_EQ(client.retriesLeft, 1);
    EXPECT_EQ(client.session.heldBytes, 0);
    ASSERT_TRUE(server->waitConnectionsDone(2, 5000));
    const std::vector<netfakes::DbConnectionLog> log = server->log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].replyBytesSent, 20u);
    EXPECT_EQ(dbtest::replyBytes(client, log[1].reply.size()), log[1].reply);
}

TEST_F(DbClientTest, RefusedConnectionGivesTwoWithoutRetry)
{
    client.socket._hostEntry.set(INADDR_LOOPBACK, freePort());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(command(9), Torv_Database_Client::kRESULT_CONNECT);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    EXPECT_EQ(client.retriesLeft, Torv_Database_Client::kRETRIES);
    EXPECT_FALSE(client.socket.isOpen());
}

struct RejectionCase
{
    const char* name;
    void (*edit)(DbConnectionScript&, netfakes::DbExpectation&);
    const char* refusal;
};

const RejectionCase kREJECTIONS[] = {
    // The client keeps record 2, so its key does not match the server's record 5.
    {"unknown key hash",
     [](DbConnectionScript& s, netfakes::DbExpectation&) {
         s.keyRecord = 5;
         s.unknownHash = true;
     },
     "session value"},
    {"serial", [](DbConnectionScript&, netfakes::DbExpectation& e) { e.serial = "ZZZZ-999999"; },
     "serial"},
    {"version", [](DbConnectionScript&, netfakes::DbExpectation& e) { e.version = "1.22"; },
     "version"},
    {"place id",
     [](DbConnectionScript&, netfakes::DbExpectation& e) { e.placeId = dbtest::kPLACE_ID + 1; },
     "place id"},
};

TEST_F(DbClientTest, RejectedCertificationRecordGivesFour)
{
    for (const RejectionCase& c : kREJECTIONS) {
        SCOPED_TRACE(c.name);
        DbConnectionScript s;
        netfakes::DbExpectation want;
        want.serial = dbtest::kSERIAL;
        want.placeId = dbtest::kPLACE_ID;
        c.edit(s, want);
        server->setScripts({s});
        server->setExpectation(want);
        const size_t before = server->connectionCount();
        EXPECT_EQ(commandWithoutPauses(9), Torv_Database_Client::kRESULT_RECEIVE);
        ASSERT_TRUE(server->waitConnectionsDone(before + 3, 5000));
        const std::vector<netfakes::DbConnectionLog> log = server->log();
        ASSERT_EQ(log.size(), before + 3);
        for (size_t i = before; i < log.size(); ++i) {
            EXPECT_FALSE(log[i].certified);
            EXPECT_EQ(log[i].refusal, c.refusal);
        }
    }
}

TEST_F(DbClientTest, WithoutServerKeysNothingConnects)
{
    Torv_Database_Client bare;
    bare.socket._hostEntry.set(INADDR_LOOPBACK, server->port());
    dbtest::fillRequest(bare, 9);
    testing::internal::CaptureStdout();
    bare.Start_Command();
    const int32_t first = bare.exe();
    const int32_t second = bare.exe();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(first, Torv_Database_Client::kRESULT_TIMEOUT);
    EXPECT_EQ(second, Torv_Database_Client::kRESULT_TIMEOUT);
    EXPECT_EQ(out, "[Net] database client: no server keys, not connected\n");
    EXPECT_FALSE(bare.socket.isOpen());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(server->connectionCount(), 0u);
}

TEST_F(DbClientTest, UnknownRequestTypeIsNotSent)
{
    dbtest::fillRequest(client, 9);
    client.requestBuffer[0] = 12; // no size in the table
    client.Start_Command();
    EXPECT_EQ(dbtest::runToEnd([this] { return client.exe(); }),
              Torv_Database_Client::kRESULT_RECEIVE);
    EXPECT_FALSE(client.socket.isOpen());
    ASSERT_TRUE(server->waitConnectionsDone(1, 5000));
    EXPECT_TRUE(server->log()[0].request.empty());
}

TEST_F(DbClientTest, OutputShowsNoKeyMaterial)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Torv_Database_Client other;
    const cServerKeys::eResult loaded = other.loadServerKeys(keyFile.path.c_str());
    other.socket._hostEntry.set(INADDR_LOOPBACK, server->port());
    other.crypt.rsa.output.printDEC();
    other.session.tcpCipher.printKEY();
    dbtest::fillRequest(other, 9);
    other.Start_Command();
    const int32_t result = dbtest::runToEnd([&] { return other.exe(); });
    other.session.tcpCipher.printKEY();
    const std::string out =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    ASSERT_EQ(loaded, cServerKeys::kRESULT_OK);
    ASSERT_EQ(result, 0);

    std::vector<std::string> secrets;
    for (const netfakes::DbKeyRecord& r : dbtest::testKeys().records) {
        if (r.modulus.empty())
            continue;
        secrets.push_back(r.modulus.substr(0, 24));
        secrets.push_back(r.privateExponent.substr(0, 24));
    }
    char hex[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", other.session.tcpCipher.cipherKey[i]);
    secrets.push_back(hex);
    for (const std::string& secret : secrets)
        EXPECT_EQ(out.find(secret), std::string::npos) << "key material in the output";
    EXPECT_NE(out.find("ready"), std::string::npos) << out;
}

// Two jobs on the real job queue, each running one command on the shared client under its mutex,
// as the player-record jobs do.
struct SharedJob
{
    Torv_Database_Client* client;
    uint8_t seed;
    int32_t result = -1;
    bool echoed = false;
};

int32_t runSharedJob(cJobDesc* job)
{
    SharedJob* work = static_cast<SharedJob*>(job->userData);
    Torv_Database_Client& client = *work->client;
    std::lock_guard<std::mutex> hold(client.mutex);
    dbtest::fillRequest(client, 9, work->seed);
    const std::vector<uint8_t> request = dbtest::requestBytes(client);
    client.Start_Command();
    int32_t result = Torv_Database_Client::kRESULT_BUSY;
    while (result == Torv_Database_Client::kRESULT_BUSY && !job->isStopRequested()) {
        result = client.exe();
        if (result == Torv_Database_Client::kRESULT_BUSY)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    work->result = result;
    // The fake echoes the request after the reply's first four bytes.
    work->echoed = result == 0 && client.replyType == 10
                   && std::equal(request.begin(), request.end(), client.replyBuffer + 4);
    return 0;
}

TEST_F(DbClientTest, TwoJobsShareOneClient)
{
    cJobThread queue;
    queue.initialize(5);
    SharedJob first{&client, 11};
    SharedJob second{&client, 77};
    cJobDesc jobA;
    cJobDesc jobB;
    jobA.callback = &runSharedJob;
    jobA.userData = &first;
    jobB.callback = &runSharedJob;
    jobB.userData = &second;
    ASSERT_EQ(queue.addJob(&jobA), 1);
    ASSERT_EQ(queue.addJob(&jobB), 1);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((jobA.getState() != cJobDesc::STATE_DONE || jobB.getState() != cJobDesc::STATE_DONE)
           && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(jobA.getState(), cJobDesc::STATE_DONE);
    ASSERT_EQ(jobB.getState(), cJobDesc::STATE_DONE);
    EXPECT_EQ(first.result, 0);
    EXPECT_EQ(second.result, 0);
    EXPECT_TRUE(first.echoed);
    EXPECT_TRUE(second.echoed);
    ASSERT_TRUE(server->waitConnectionsDone(2, 5000));
    const std::vector<netfakes::DbConnectionLog> log = server->log();
    ASSERT_EQ(log.size(), 2u);
    // One connection per command, each carrying one whole request.
    std::vector<uint8_t> seeds;
    for (const netfakes::DbConnectionLog& seen : log) {
        ASSERT_EQ(seen.request.size(), 20u);
        seeds.push_back(uint8_t(seen.request[2] - 6));
    }
    std::sort(seeds.begin(), seeds.end());
    EXPECT_EQ(seeds, (std::vector<uint8_t>{11, 77}));
}

// The shop's record server: plain blocks, no certificate.
class RecordClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        client.socket._hostEntry.set(INADDR_LOOPBACK, server.port());
    }
    Torv_Database_Client client;
    FakeDbServer server{FakeDbServer::Protocol::Plain};
};

struct PlainCase
{
    const char* name;
    std::vector<uint32_t> pieces;
    uint16_t requestType;
    int16_t replyType;
    int16_t replySize;
};

TEST_F(RecordClientTest, PlainExchangesComplete)
{
    const PlainCase cases[] = {
        {"rank check 99 -> 15", {}, 99, 15, 12},
        {"ranking tables 100 -> 100", {}, 100, 100, 1780},
        {"ranking tables in pieces", {3, 700, 1}, 100, 100, 1780},
    };
    for (const PlainCase& c : cases) {
        SCOPED_TRACE(c.name);
        DbConnectionScript s;
        s.replyPieces = c.pieces;
        server.setScripts({s});
        const size_t before = server.connectionCount();
        dbtest::fillRequest(client, c.requestType);
        client.Start_Command();
        ASSERT_EQ(dbtest::runToEnd([this] { return client.exe_local(); }), 0);
        EXPECT_EQ(client.replyType, c.replyType);
        EXPECT_EQ(client.replySize, c.replySize);
        EXPECT_EQ(client.bytesReceived, c.replySize);
        EXPECT_FALSE(client.socket.isOpen());
        ASSERT_TRUE(server.waitConnectionsDone(before + 1, 5000));
        const netfakes::DbConnectionLog seen = server.log().back();
        EXPECT_EQ(seen.request, dbtest::requestBytes(client));
        EXPECT_EQ(dbtest::replyBytes(client, seen.reply.size()), seen.reply);
    }
}

TEST_F(RecordClientTest, RefusedConnectionGivesTwo)
{
    client.socket._hostEntry.set(INADDR_LOOPBACK, freePort());
    dbtest::fillRequest(client, 99);
    client.Start_Command();
    EXPECT_EQ(dbtest::runToEnd([this] { return client.exe_local(); }),
              Torv_Database_Client::kRESULT_CONNECT);
}

TEST_F(RecordClientTest, SilentServerTimesOutAtThirtySeconds)
{
    DbConnectionScript silent;
    silent.stallAfterReplyBytes = 0;
    server.setScripts({silent});
    dbtest::SteppedClock clock(0xFFFFF000u); // the limit holds across the clock's wrap
    dbtest::fillRequest(client, 100);
    client.Start_Command();
    int32_t result = Torv_Database_Client::kRESULT_BUSY;
    for (int i = 0; i < 400 && result == Torv_Database_Client::kRESULT_BUSY; ++i) {
        result = client.exe_local();
        if (result == Torv_Database_Client::kRESULT_BUSY) {
            dbtest::SteppedClock::advance(100);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    EXPECT_EQ(result, Torv_Database_Client::kRESULT_TIMEOUT);
    EXPECT_EQ(dbtest::SteppedClock::read() - 0xFFFFF000u, 30100u);
    EXPECT_EQ(client.step, Torv_Database_Client::kSTEP_REPLY);
}

} // namespace
