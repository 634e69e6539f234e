// The player-record jobs on real job threads against the fake database server and the fake shop
// record server, each a process of its own (netfakes dbserver / recordserver) answering with the
// replies a test scripts into a folder and keeping every request it read, which the tests check
// at the offsets the server reads.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/cJobDesc.h"
#include "app/cJobThread.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystem.h"
#include "app/base/cTimer.h"
#include "carmodel/spec/cCarDBLink.h"
#include "net/Torv_Database_Client.h"
#include "net/cNetStatMonitor.h"
#include "net/cQuarnetWrapper.h"
#include "player/cCardIF.h"
#include "player/cGameSession.h"
#include "player/cPlayerData.h"
#include "player/cPlayerDataManager.h"
#include "player/database/cCarDB.h"
#include "player/server/cPlayerDB_C.h"
#include "platform/netservice/TestHooks.h"
#include "tests/net/SocketTestSupport.h"
#include "tests/net/DbTestSupport.h"
#include "tests/player/DatabaseTestSupport.h"
#include "tests/player/server/FakeDbServerProcess.h"
#include "tools/netfakes/FakeDbServer.h"

#ifdef RC_NETFAKES_PROGRAM
namespace {

using dbfake::Block;
using dbfake::Bytes;
using dbfake::FakeServer;
using dbfake::u16;
using dbfake::u32;

// Every test gets two server processes of its own, with connection numbers starting at 0, a job
// thread pool and a cPlayerDB_C that talks to the database server through network and to the
// shop's record server through local. The classes under test find one another through static
// _pInstance pointers, which SetUp sets to members of the fixture and TearDown clears again.
class PlayerDB : public ::testing::Test
{
protected:
    // The data folder and the car tables are built once for the whole suite and shared by its
    // tests, which must not change them.
    static void SetUpTestSuite()
    {
        data = new dbtest::DataFolder(gamedbgen::SetSize::Small);
        cars = new cCarDB_CSV;
        cars->setTableFolder(data->path("CAR/eng_info_csv").c_str());
        cars->prepare();
    }
    // The car tables go before the folder they were loaded from.
    static void TearDownTestSuite()
    {
        delete cars;
        delete data;
        cars = nullptr;
        data = nullptr;
    }

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a broken data folder or a
        // server that did not start is reported here and not as a string of job errors.
        ASSERT_TRUE(data->ok) << data->error;
        // FakeServer leaves the port at 0 when the process could not be started or printed no port
        // line.
        ASSERT_GT(server.port, 0) << "the fake database server did not start";
        ASSERT_GT(shop.port, 0) << "the fake record server did not start";
        // Link up, shop network confirmed and ok, the network service available.
        monitor.bLinkUp = true;
        monitor.bStoreNotConfirmed = false;
        monitor.bStoreOk = true;
        // Together with the monitor's flags this lets operations start; with the service off they
        // end at once with result 13.
        identity.quarnet().serviceAvailable = true;
        cNetStatMonitor::_pInstance = &monitor;
        jobs.initialize(2);
        cJobThread::_pInstance = &jobs;
        ASSERT_EQ(network.loadServerKeys(keyFile.path.c_str()), cServerKeys::kRESULT_OK);
        // The clients are pointed at the ports the two processes chose for themselves.
        // INADDR_LOOPBACK is in host byte order, and the port is passed unswapped as well.
        network.socket._hostEntry.set(INADDR_LOOPBACK, server.port);
        local.socket._hostEntry.set(INADDR_LOOPBACK, shop.port);
        backup.setDefaultData();
        db.manager = &manager;
        db.backup = &backup;
        cPlayerDB::_pInstance = &db;
        // The pause between table requests is static, so it is shortened for the tests here and
        // put back in TearDown.
        cPlayerDB_C::setTablePause(1);
        // The tests take the car id from the generated tables rather than writing a number, since
        // putCar and the record readers need a car that exists.
        d15 = cars->find("D15");
        ASSERT_TRUE(cCarDBLink::isValidCar(d15));
    }
    // Clears the static pointers before the members they refer to are destroyed, so that a later
    // test cannot reach a dead object.
    void TearDown() override
    {
        cPlayerDB_C::setTablePause(cPlayerDB_C::kTABLE_PAUSE_MS);
        cPlayerDB::_pInstance = nullptr;
        cJobThread::_pInstance = nullptr;
        cNetStatMonitor::_pInstance = nullptr;
    }

    // Waits for the job to finish; its result, or -1 when it did not within 30 s.
    static int32_t finish(cJobDesc& job)
    {
        // A cancelled job counts as finished too, so a terminated job returns its result here. The
        // limit turns a stuck job into a failed expectation instead of a hanging test.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (job.getState() != cJobDesc::STATE_DONE && job.getState() != cJobDesc::STATE_CANCELLED) {
            if (std::chrono::steady_clock::now() > end)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return cCardIF::jobResult(&job);
    }

    // A set-up with default values and the given id, enough for a test that cares just about which
    // car is sent or received.
    cCarSpec car(uint16_t id) const
    {
        cCarSpec spec;
        spec.init();
        spec.carId = id;
        return spec;
    }

    static dbtest::DataFolder* data;
    static cCarDB_CSV* cars;

    // The order of the members matters: the key file has to exist before the server is started
    // with its path, and the record and the two clients before the manager and the database that
    // keep pointers to them.
    dbtest::KeyFile keyFile;
    dbtest::CabinetIdentity identity;
    // The server gets the same key file, serial and place id as the client side, since both ends
    // must agree on them to talk.
    FakeServer server{"dbserver", {"--keys", keyFile.path, "--serial", dbtest::kSERIAL, "--place",
                                   std::to_string(dbtest::kPLACE_ID)}};
    FakeServer shop{"recordserver", {}};
    cNetStatMonitor monitor;
    cJobThread jobs;
    Torv_Database_Client network;
    Torv_Database_Client local;
    cBackup backup;
    cPlayerData record;
    cPlayerDataManager manager{&record};
    cPlayerDB_C db{&network, &local};
    cJobDesc job;
    uint16_t d15 = 0;
};

dbtest::DataFolder* PlayerDB::data = nullptr;
cCarDB_CSV* PlayerDB::cars = nullptr;

// A user block at +4 of a reply: the fields a test checks.
void fillUserBlock(Block& b, size_t at)
{
    // The offsets are relative to the start of the block, so with the usual start at 4 the user id
    // at + 4 is byte 8 of the reply. The points, 2000000000, are above the limit on purpose: the
    // reader must cut them to kPOINTS_MAX.
    b.w8(at + 0, 0x40 | 3) // mobile flag 3, the server's name replaces the player's
        .w8(at + 1, 1)     // account status 1: flag 0x08000000
        .w8(at + 2, 7)
        .w32(at + 4, 123456)
        .w32(at + 8, 77)
        .w8(at + 12, 12)
        .w16(at + 14, 345)
        .w32(at + 16, 40)
        .w32(at + 20, 90)
        .w8(at + 120, 1)
        .w16(at + 122, 0x101)
        .w32(at + 136, 0xABCDEF)
        .w8(at + 140, 0x5A)
        .w16(at + 188, 4321)
        .w8(at + 190, 2)  // penalty level
        .w8(at + 191, 1)  // stored power-offs
        .w8(at + 192, 0)  // stored disconnects
        .w8(at + 193, 3)  // power-off threshold
        .w8(at + 194, 3)  // disconnect threshold
        .w8(at + 195, 0)  // recover count 0: 10
        .w32(at + 216, 2000000000u);
    // The reply has nine battle counters for the record's ten. The third and fourth change places
    // and the eighth gets nothing, so 100 to 108 arrive as 100, 101, 103, 102, 104, 105, 106, 0,
    // 107, 108.
    for (int i = 0; i < 9; ++i)
        b.w16(at + 220 + 2 * i, 100 + i);
    // Race 5 of 24 in three parallel tables: 4-byte times from 240, 2-byte car ids from 336 and
    // 1-byte flags from 384. The flags 0x16 are 0x10, 4 and 2, which the record keeps as 0x83.
    b.w32(at + 240 + 4 * 5, 61234).w16(at + 336 + 2 * 5, 0x0102).w8(at + 384 + 5, 0x16);
    // Each race has nine detail bytes, three values of three bytes with the high byte first: 01 02
    // 03 is read as 0x010203.
    b.w8(at + 408 + 9 * 5, 0x01).w8(at + 408 + 9 * 5 + 1, 0x02).w8(at + 408 + 9 * 5 + 2, 0x03);
    // The per-car times are one table of 24 races for each garage place, so place 1 and race 2 is
    // entry 26, at byte 728 of a reply whose block starts at 4.
    b.w32(at + 624 + 4 * (24 * 1 + 2), 55555);
    // Twenty letters fill the name field up to the team name at 1124, so a reader that looked for
    // a terminator would run into TEAM.
    b.text(at + 1104, std::string(20, 'N')); // no terminator: cut
    b.text(at + 1124, "TEAM").text(at + 1156, "TEXT");
    b.w16(at + 1284 + 4, 2); // sticker layout 2
}

// The test covers the database jobs and the shop jobs alike, so both the service and the shop
// network are switched off.
TEST_F(PlayerDB, WithoutTheServiceEveryOperationEndsAtOnceWithThirteen)
{
    identity.quarnet().serviceAvailable = false;
    monitor.bStoreOk = false;
    unsigned long a = 1, b = 2;
    long values[5] = {};
    unsigned char image[8] = {};
    long length = 8;
    const std::vector<std::function<int32_t(cJobDesc*)>> operations = {
        [&](cJobDesc* j) { return db.get(j, &record); },
        [&](cJobDesc* j) { return db.getEnemy(j, &record, 1); },
        [&](cJobDesc* j) { return db.update(j, &record); },
        [&](cJobDesc* j) { return db.create(j, &record); },
        [&](cJobDesc* j) { return db.checkTARanking(j, &record, 0); },
        [&](cJobDesc* j) { return db.checkLocalTARanking(j, &record, 0); },
        [&](cJobDesc* j) { return db.updateCarBestRecord(j); },
        [&](cJobDesc* j) { return db.updateTenBestRecord(j); },
        [&](cJobDesc* j) { return db.updateLocalCarBestRecord(j); },
        [&](cJobDesc* j) { return db.updateLocalTenBestRecord(j); },
        [&](cJobDesc* j) { return db.inherit(j, &a, &b); },
        [&](cJobDesc* j) { return db.reissue(j, 1); },
        [&](cJobDesc* j) { return db.reissueCheck(j, 1, &record); },
        [&](cJobDesc* j) { return db.garageUpdate(j, &record); },
        [&](cJobDesc* j) { return db.getRecover(j, 1, &record); },
        [&](cJobDesc* j) { return db.getConfig(j, values, nullptr); },
        [&](cJobDesc* j) { return db.updateUserVersion(j, &record); },
        [&](cJobDesc* j) { return db.upBinaryImage(j, image, &length); },
        [&](cJobDesc* j) { return db.reportSLS(j); },
        [&](cJobDesc* j) { return db.mergeTA(j); },
    };
    // Each operation returns 1, ended at once, where a queued one returns 0; the job must already
    // read as done with its result, because no thread will ever touch it.
    for (size_t i = 0; i < operations.size(); ++i) {
        cJobDesc one;
        EXPECT_EQ(operations[i](&one), 1) << "operation " << i;
        EXPECT_EQ(one.getState(), cJobDesc::STATE_DONE) << "operation " << i;
        EXPECT_EQ(cCardIF::jobResult(&one), cPlayerDB::kRESULT_UNUSABLE) << "operation " << i;
    }
    // A short wait gives a request sent by mistake time to reach a server before the counts are
    // read.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(shop.requestCount(), 0);
}

TEST_F(PlayerDB, TheRecordRequestTakesTheUserBlockTheCarsAndTheStamps)
{
    record.userId = cPlayerData::kNO_USER; // an offline card asks with user id 0
    record.cardId = 0x11223344;
    record.recordValue = 0x55;
    record.powerOffCounter = 2;
    record.wanDisconnectCounter = 0;
    manager.cardStamp = 40;
    Block reply(22);
    fillUserBlock(reply, 4);
    cCarSpec spec = car(d15);
    // The tuning word comes to 0x8000 + 0x5000 + 3 = 0xD003, which must survive the packing by
    // putCar and the reading of the reply unchanged.
    spec.tuning = 0x8000 | (5 << 12) | 3; // gearbox, electrical 5, engine 3
    spec.plate = {7, 9, 123, 4567};
    // Cars lie from 1440 in records of 88 bytes. Five of them end at 1440 + 440 = 1880, where the
    // next field begins, so a count of nine must not be followed.
    cPlayerDB_C::putCar(&reply.bytes[1440], spec);
    reply.w16(2, 9); // nine cars claimed: five records are there, the garage takes three
    for (int i = 1; i < 5; ++i)
        cPlayerDB_C::putCar(&reply.bytes[1440 + 88 * i], car(d15));
    // Battles and wins are not part of the car records: they follow as two tables of five 2-byte
    // values, at 1980 and 1990, and have to be joined to the cars by place.
    reply.w16(1980, 11).w16(1990, 12).w8(1880, 0).w16(1884, 0x1234);
    server.reply(0, reply);

    // The job's buffer names the garage that takes the cars of the reply. It stays set when cars
    // came and is cleared when the reply has none.
    job.buffer = &record.garage;
    ASSERT_EQ(db.get(&job, &record), 0);
    ASSERT_EQ(finish(job), cPlayerDB::kRESULT_OK);

    const Bytes sent = server.request(0);
    ASSERT_EQ(sent.size(), 20u);
    EXPECT_EQ(u16(sent, 0), 9u);
    // The id for no user is turned into 0 on the way out; the server then has the card id to go
    // by.
    EXPECT_EQ(u32(sent, 4), 0u);
    EXPECT_EQ(u32(sent, 8), 0x11223344u);
    EXPECT_EQ(u32(sent, 12), 0x55u);
    EXPECT_EQ(u32(sent, 16), 40u);

    EXPECT_EQ(record.userId, 123456u);
    EXPECT_EQ(record.driverClass.classNo, 7);
    EXPECT_EQ(record.driverClass.points, 345);
    EXPECT_EQ(record.teamId, 77);
    EXPECT_EQ(record.homeArea, 12);
    EXPECT_NE(record.flags & 0x08000000u, 0u);
    EXPECT_EQ(record.flags & 1u, 1u);
    EXPECT_EQ(record.avatar.partsId[0], 0x101);
    EXPECT_EQ(record.avatarItemValue1, 0u) << "the record request leaves the item values";
    EXPECT_EQ(record.points, cPlayerData::kPOINTS_MAX);
    const uint32_t want[10] = {100, 101, 103, 102, 104, 105, 106, 0, 107, 108};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(record.battleCounters[i], want[i]) << "counter " << i + 1;
    EXPECT_EQ(record.bestTimes[5].time, 61234u);
    EXPECT_EQ(record.bestTimes[5].carId, 0x0102);
    EXPECT_EQ(record.bestTimes[5].flags, 0x83) << "2 and 4 give bits 1 and 0, 0x10 bit 7";
    EXPECT_EQ(record.bestTimes[5].details[0], 0x010203u);
    EXPECT_EQ(std::string(record.name), std::string(20, 'N'));
    EXPECT_STREQ(record.teamName, "TEAM");
    EXPECT_STREQ(record.teamText, "TEXT");
    EXPECT_EQ(record.teamSticker.layout, 2);
    // Both power-off counts under the threshold: no penalty; the stored count is below the
    // card's, so bit 7.
    EXPECT_EQ(record.serverFlags, 0x80);
    // A stored recover count of 0 stands for 10.
    EXPECT_EQ(record.recoverCount, 10);
    EXPECT_EQ(manager.cardStamp, 40);
    EXPECT_EQ(manager.serverStamp, 90);

    // The count goes from nine claimed to five present to three that fit.
    ASSERT_EQ(record.garage.carCount, 3);
    const cCarSpec& got = record.garage.cars[0];
    EXPECT_EQ(got.carId, d15);
    EXPECT_EQ(got.tuning, spec.tuning);
    EXPECT_EQ(got.plate.area, 7);
    EXPECT_EQ(got.plate.kana, 9);
    EXPECT_EQ(got.plate.classNumber, 123);
    EXPECT_EQ(got.plate.serial, 4567);
    EXPECT_EQ(got.vsCount, 11);
    EXPECT_EQ(got.vsWin, 12);
    EXPECT_EQ(record.garage.stockTable[0], 0x1234);
    // The times came with the user block and the cars are added after it, so adding a car may not
    // clear the records of its place.
    EXPECT_EQ(record.garage.records[1][2].time, 55555u) << "per-car times survive the cars' arrival";
    EXPECT_EQ(job.buffer, &record.garage);
}

TEST_F(PlayerDB, RefusedAccountsAndWrongRepliesLeaveTheRecord)
{
    struct Case
    {
        uint16_t type;
        uint8_t status;
        int32_t result;
    };
    // Status 2 or 4 refuses the account with 6, status 5 with 7; reply type 15 does not belong to
    // this request and gives 3, whatever its status says.
    const Case cases[] = {{10, 2, 6}, {10, 4, 6}, {22, 5, 7}, {15, 0, 3}};
    int connection = 0;
    for (const Case& c : cases) {
        // The user id 99 and the empty team name are the marks: a reader that copied the user
        // block before checking the status would change both.
        record.init();
        record.userId = 99;
        Block reply(c.type);
        if (c.type != 15)
            fillUserBlock(reply, 4);
        // Byte 5 is the status at + 1 of the user block, overwriting the 1 that fillUserBlock put
        // there.
        reply.w8(5, c.status);
        server.reply(connection, reply);
        // A finished job must be reset before it is started again.
        job.reset();
        ASSERT_EQ(db.get(&job, &record), 0);
        EXPECT_EQ(finish(job), c.result) << "reply " << c.type << " status " << int(c.status);
        EXPECT_EQ(record.userId, 99u);
        EXPECT_EQ(record.teamName[0], '\0');
        // The server counts connections over its whole life, so each request of the test needs its
        // reply under the next number.
        ++connection;
    }
    // Reply 10 without cars clears the job's buffer.
    Block plain(10);
    fillUserBlock(plain, 4);
    // Status 0 is an ordinary account, so this time the record is taken.
    plain.w8(5, 0);
    server.reply(connection, plain);
    job.reset();
    job.buffer = &record.garage;
    ASSERT_EQ(db.get(&job, &record), 0);
    EXPECT_EQ(finish(job), 0);
    EXPECT_EQ(job.buffer, nullptr);
    EXPECT_EQ(record.userId, 123456u);
}

// Stopping a job closes the connection as well as ending the wait, because a late reply on it
// could otherwise be read as the answer to the next request.
TEST_F(PlayerDB, AJobStoppedWhileItWaitsEndsWithFourAndTheRecordUnchanged)
{
    record.userId = 5;
    server.stall(0);
    ASSERT_EQ(db.get(&job, &record), 0);
    // The request reaching the server shows that the job is already waiting for its reply;
    // stopping it earlier would test a job that had not begun its exchange.
    ASSERT_FALSE(server.request(0).empty());
    EXPECT_TRUE(jobs.terminateJob(&job));
    EXPECT_EQ(finish(job), cPlayerDB::kRESULT_FAILED);
    EXPECT_EQ(record.userId, 5u);
    EXPECT_FALSE(network.socket.isOpen()) << "a stopped exchange closes its connection";

    // A client error (no server listening) gives 4 too.
    network.socket._hostEntry.set(INADDR_LOOPBACK, 1);
    job.reset();
    ASSERT_EQ(db.create(&job, &record), 0);
    EXPECT_EQ(finish(job), cPlayerDB::kRESULT_FAILED);
}

TEST_F(PlayerDB, CreateSendsTheNameCutAndTakesTheUserId)
{
    // Thirty letters are more than the request's name field holds, which runs from byte 2 to byte
    // 23: 21 letters go out and byte 23 stays 0 as the terminator.
    std::memset(record.name, 'A', 30);
    record.name[30] = '\0';
    record.homeArea = 13;
    record.cardId = 0xCAFE;
    record.garage.add(&record.garage.cars[0], false);
    cCarSpec spec = car(d15);
    record.garage.init();
    record.garage.add(&spec, false);
    record.garage.records[4][23].setTime(777);
    record.garage.records[4][23].carId = 1;
    record.avatar.partsId[6] = 0x0FED;
    record.flags |= 1;
    // The new user id comes at byte 4 of a type 1 reply.
    server.reply(0, Block(1).w32(4, 4242));
    ASSERT_EQ(db.create(&job, &record), 0);
    ASSERT_EQ(finish(job), 0);
    const Bytes sent = server.request(0);
    ASSERT_EQ(sent.size(), 192u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sent[2]), 21), std::string(21, 'A'));
    EXPECT_EQ(sent[23], 0);
    EXPECT_EQ(sent[24], 13);
    EXPECT_EQ(u32(sent, 28), 0xCAFEu);
    EXPECT_EQ(u16(sent, 36), d15);
    EXPECT_EQ(u16(sent, 124), 1u);
    // The avatar's seven parts start at 126 with two bytes each, so the last, number 6, is at 126
    // + 12 = 138.
    EXPECT_EQ(u16(sent, 126 + 12), 0x0FEDu);
    EXPECT_EQ(record.userId, 4242u);
    // The time set above went into the record before the request, so finding it empty shows that
    // taking the reply cleared it.
    EXPECT_TRUE(record.garage.records[4][23].isEmpty()) << "every reply resets the per-car records";
}

// Two new cards registered alike (the default name, one card each) get ids of their own from the
// server: players never share a record. The fake issues them in order from its first id.
TEST_F(PlayerDB, TwoNewCardsGetUserIdsOfTheirOwn)
{
    // No reply is scripted in this test, so the fake makes up its own answers.
    cPlayerData first;
    cPlayerData second;
    first.cardId = 0x1001;
    second.cardId = 0x1002;
    ASSERT_STREQ(first.name, second.name) << "both cards carry the default name";
    for (cPlayerData* card : {&first, &second}) {
        job.reset();
        ASSERT_EQ(db.create(&job, card), 0);
        // The first job is finished before the second starts; otherwise the two requests could
        // arrive in either order and the ids would be swapped.
        ASSERT_EQ(finish(job), cPlayerDB::kRESULT_OK);
    }
    EXPECT_EQ(first.userId, netfakes::kFIRST_USER_ID);
    EXPECT_EQ(second.userId, netfakes::kFIRST_USER_ID + 1);
    for (const cPlayerData* card : {&first, &second}) {
        EXPECT_FALSE(card->isOffline()) << "an issued id is a server record";
        // Connection 0 belongs to the first card and connection 1 to the second; byte 28 of the
        // create request holds the card id.
        EXPECT_EQ(u32(server.request(card == &first ? 0 : 1), 28), card->cardId);
    }
}

// The fake server answers an opponent's record with the one created under its id, as a new
// player's: the name and home area it was made with, no team, no battles, no times; an id it never
// issued gets a nameless record.
TEST_F(PlayerDB, TheFakeServerGivesTheOpponentTheRecordCreatedUnderItsId)
{
    cPlayerData created;
    std::snprintf(created.name, sizeof created.name, "%s", "RIVAL");
    created.homeArea = 12;
    ASSERT_EQ(db.create(&job, &created), 0);
    ASSERT_EQ(finish(job), cPlayerDB::kRESULT_OK);
    const struct
    {
        const char* name;
        uint32_t id;
        const char* shownName;
        uint8_t home;
    } cases[] = {
        {"created", created.userId, "RIVAL", 12},
        {"never issued", created.userId + 100, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cPlayerData opponent;
        opponent.userId = c.id;
        // A value left from before the download must be overwritten: the new player's zero
        // counters have to replace it.
        opponent.battleCounters[0] = 99;
        job.reset();
        ASSERT_EQ(db.getEnemy(&job, &opponent, 1), 0);
        ASSERT_EQ(finish(job), cPlayerDB::kRESULT_OK);
        EXPECT_EQ(opponent.userId, c.id);
        EXPECT_STREQ(opponent.name, c.shownName);
        EXPECT_EQ(opponent.homeArea, c.home);
        EXPECT_FALSE(opponent.hasTeam());
        EXPECT_EQ(opponent.battleCounters[0], 0u);
        EXPECT_EQ(opponent.driverClass.classNo, 0);
    }
}

// Checks the fields of the update request at their offsets, then that the battle report goes out
// on a connection of its own, even though the update itself got a wrong reply.
TEST_F(PlayerDB, UpdateSendsTheRecordAndAWrongReplyAdvancesTheStampByThree)
{
    cGameSession session;
    session.setMode(cGameSession::SESSION_MODE_ONLINE_BATTLE);
    cGameSession::sBattleResult& battle = session.getBattleResult();
    // A course code becomes a race number as course * 4, plus 2 for reverse (bit 28) and 1 for wet
    // (bit 24): here 2 * 4 + 1 = 9.
    battle.courseCode = 2 | (1u << 24); // course 2, wet: race 9
    battle.inShop = 0;
    battle.lost = 1;
    battle.player.userId = 500;
    battle.opponent.userId = 600;
    // The update finds the battle result through this pointer. The session is a local of the test,
    // so the pointer is cleared at the end.
    cGameSession::_pInstance = &session;

    record.userId = 500;
    record.playCount = 0x1234;
    record.powerOffCounter = 0;
    record.wanDisconnectCounter = 4;
    // More rounds than the request may carry: 150 is cut to 99 at byte 941.
    record.storyRounds = 150;
    record.battleCounters[2] = 33; // counter 3 goes third-but-one
    record.bestTimes[3].setTime(9000);
    record.bestTimes[3].carId = 0x0203;
    // The request uses other flag bits than the record: bits 0, 1 and 6 of 0x43 go out as 4, 2 and
    // 8, together 0x0E.
    record.bestTimes[3].flags = 0x43;
    // The value goes out as the three bytes 0A 0B 0C, high byte first. Race 3 starts at 604 + 27
    // and its third value 6 bytes later, so they are bytes 637 to 639.
    record.bestTimes[3].details[2] = 0xA0B0C;
    cCarSpec spec = car(d15);
    record.garage.init();
    record.garage.add(&spec, false);
    record.garage.currentCar = 4; // beyond the cars: the last one goes
    manager.cardStamp = 10;
    manager.tempPasswordSet = 1;
    manager.tempPassword = 987;
    // An update expects reply type 1. On type 15 the server's new stamp is unknown, so the client
    // moves its own on by 3, from 10 to 13.
    server.reply(0, Block(15));
    ASSERT_EQ(db.update(&job, &record), 0);
    EXPECT_EQ(finish(job), cPlayerDB::kRESULT_WRONG_REPLY);
    EXPECT_EQ(manager.cardStamp, 13);

    const Bytes sent = server.request(0);
    ASSERT_EQ(sent.size(), 944u);
    EXPECT_EQ(u16(sent, 0), 11u);
    EXPECT_EQ(u16(sent, 2), 0x1234u);
    EXPECT_EQ(u32(sent, 4), 500u);
    EXPECT_EQ(sent[9], 5);
    EXPECT_EQ(sent[10], 2) << "a lost online battle";
    EXPECT_EQ(sent[11], 1);
    EXPECT_EQ(u32(sent, 12), 987u);
    EXPECT_EQ(sent[21], 0);
    // The third counter goes into the fourth slot, the same exchange as when a record is received.
    EXPECT_EQ(u16(sent, 24 + 2 * 3), 33u);
    EXPECT_EQ(u16(sent, 44), d15);
    // The sent value is the counter minus one kept in a byte, so 0 becomes 255; the disconnect
    // counter next to it goes out as it is.
    EXPECT_EQ(sent[411], 255) << "no power-off: the counter minus one wraps";
    EXPECT_EQ(sent[412], 4);
    EXPECT_EQ(u32(sent, 436 + 4 * 3), 9000u);
    EXPECT_EQ(u16(sent, 532 + 2 * 3), 0x0203u);
    EXPECT_EQ(sent[580 + 3], 2 | 4 | 8);
    EXPECT_EQ(sent[604 + 9 * 3 + 8], 0x0C);
    EXPECT_EQ(sent[604 + 9 * 3 + 6], 0x0A);
    EXPECT_EQ(u32(sent, 436), 0u) << "an empty record sends time 0";
    EXPECT_EQ(sent[941], 99);

    // The battle report follows.
    const Bytes report = server.request(1);
    ASSERT_EQ(report.size(), 16u);
    EXPECT_EQ(u16(report, 0), 13u);
    // The report names the race by its number, 9, and not by the course code.
    EXPECT_EQ(u16(report, 2), 9u);
    EXPECT_EQ(u32(report, 4), 500u);
    EXPECT_EQ(u32(report, 8), 600u);
    EXPECT_EQ(u32(report, 12), 500u);

    // A good reply takes the stamp; an in-shop battle sends no report.
    battle.inShop = 1;
    // Connections 0 and 1 were the update and its report, so the second update is connection 2.
    server.reply(2, Block(1).w32(8, 71));
    job.reset();
    ASSERT_EQ(db.update(&job, &record), 0);
    EXPECT_EQ(finish(job), 0);
    EXPECT_EQ(manager.cardStamp, 71);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Two updates and the one report of the first battle; the wait before gives an unwanted report
    // time to show up.
    EXPECT_EQ(server.requestCount(), 3);
    cGameSession::_pInstance = nullptr;
}

TEST_F(PlayerDB, GarageUserVersionReissueConfigAndRanks)
{
    cCarSpec spec = car(d15);
    spec.vsWin = 3;
    record.garage.init();
    record.garage.add(&spec, false);
    record.garage.cars[0].vsWin = 3;
    record.userId = 31;
    record.cardId = 32;
    // The new stamp is at byte 8 of the type 1 reply, as for an update.
    server.reply(0, Block(1).w32(8, 555));
    ASSERT_EQ(db.garageUpdate(&job, &record), 0);
    EXPECT_EQ(finish(job), 0);
    Bytes sent = server.request(0);
    ASSERT_EQ(sent.size(), 576u);
    EXPECT_EQ(u32(sent, 4), 31u);
    EXPECT_EQ(u16(sent, 8), 1u);
    EXPECT_EQ(u16(sent, 16), d15);
    // Cars start at 16 with 88 bytes each, so the second place is at 104 and stays zero.
    EXPECT_EQ(u16(sent, 16 + 88), 0u) << "no second car";
    // The wins travel outside the car records, in a table behind them.
    EXPECT_EQ(u16(sent, 566), 3u);
    EXPECT_EQ(manager.cardStamp, 555);

    job.reset();
    ASSERT_EQ(db.updateUserVersion(&job, &record), 0);
    EXPECT_EQ(finish(job), 0);
    sent = server.request(1);
    ASSERT_EQ(sent.size(), 32u);
    EXPECT_EQ(u16(sent, 0), 36u);
    EXPECT_EQ(u32(sent, 4), 31u);
    EXPECT_EQ(u32(sent, 8), 32u);

    // Reissue check: status 3 takes the record, the others refuse it.
    const std::pair<uint16_t, int32_t> statuses[] = {{4, 8}, {1, 9}, {5, 10}, {2, 11}, {3, 0}};
    int connection = 2;
    for (const auto& [status, result] : statuses) {
        Block reply(28);
        fillUserBlock(reply, 4);
        // In this reply the number of cars is at 1442 and the cars start at 1444. The stored
        // power-offs of 6 replace the card's counter, and 120 story rounds are cut to 99.
        reply.w16(2, status).w8(4 + 191, 6).w16(1442, 1).w8(1441, 120);
        cPlayerDB_C::putCar(&reply.bytes[1444], car(d15));
        server.reply(connection++, reply);
        job.reset();
        // The record is made new for each status, so a refused one can be compared with the user
        // id of a default record.
        record.init();
        ASSERT_EQ(db.reissueCheck(&job, 0x77, &record), 0);
        EXPECT_EQ(finish(job), result) << "status " << status;
        EXPECT_EQ(record.userId, status == 3 ? 123456u : cPlayerData().userId);
    }
    EXPECT_EQ(u32(server.request(connection - 1), 4), 0x77u);
    EXPECT_EQ(record.powerOffCounter, 6);
    EXPECT_EQ(record.avatarItemValue1, 4321u) << "the reissue check takes the item values";
    EXPECT_EQ(record.storyRounds, 99);
    EXPECT_EQ(record.garage.carCount, 1);

    long values[5] = {};
    server.reply(connection, Block(33).w32(4, 1).w32(8, 2).w32(12, 3).w32(16, 4));
    job.reset();
    ASSERT_EQ(db.getConfig(&job, values, nullptr), 0);
    EXPECT_EQ(finish(job), 0);
    // The reply has four values; the fifth is set to -1 by the client.
    const long wantValues[5] = {1, 2, 3, 4, -1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(values[i], wantValues[i]);
    ++connection;

    // Network rank, then the shop's: rank found gives 12.
    record.bestTimes[9].setTime(4000);
    server.reply(connection, Block(15).w16(2, 1).w32(4, 17));
    job.reset();
    // Bit 20 plays no part in the race number: course 2 and wet still give 2 * 4 + 1 = 9.
    const uint32_t course = 2 | (1u << 24) | (1u << 20);
    ASSERT_EQ(db.checkTARanking(&job, &record, course), 0);
    EXPECT_EQ(finish(job), 0);
    EXPECT_EQ(record.bestTimes[9].netRank, 17);
    sent = server.request(connection);
    EXPECT_EQ(u32(sent, 8), dbtest::kPLACE_ID);
    EXPECT_EQ(sent[84], 1);
    EXPECT_EQ(u32(sent, 108), 4000u);
    EXPECT_EQ(u32(sent, 588), 9u);
    ++connection;
    // No national rank: -1, as the shop's check stores it; 0 would show as first place.
    server.reply(connection, Block(15).w16(2, 0).w32(4, 0));
    job.reset();
    ASSERT_EQ(db.checkTARanking(&job, &record, course), 0);
    EXPECT_EQ(finish(job), 0);
    EXPECT_EQ(record.bestTimes[9].netRank, -1);

    // The same kind of reply that ends the national check with 0 ends the shop's with its own
    // result, so a caller can tell from the result alone that a shop rank was found.
    shop.reply(0, Block(15).w16(2, 1).w32(4, 3));
    job.reset();
    ASSERT_EQ(db.checkLocalTARanking(&job, &record, course), 0);
    EXPECT_EQ(finish(job), cPlayerDB::kRESULT_SHOP_RANKED);
    EXPECT_EQ(record.bestTimes[9].shopRank, 3);
    sent = shop.request(0);
    ASSERT_EQ(sent.size(), 56u);
    EXPECT_EQ(u16(sent, 0), 99u);
    EXPECT_EQ(u32(sent, 8), 9u);
    EXPECT_EQ(u32(sent, 16), 4000u);
}

// Race 7: course 1, wet, reverse.
uint32_t courseOfRace7()
{
    // Worked out as 1 * 4 + 2 + 1 = 7, with bit 24 for wet and bit 28 for reverse.
    return 1 | (1u << 24) | (1u << 28);
}

// A ten-best block for `race`: its ten records dated date + place.
void tenBestBlock(Block& reply, size_t at, uint16_t race, uint32_t date)
{
    // The block is 416 bytes: a head of 16 with the race, the seat mask and three table values,
    // then ten records of 40 bytes.
    reply.w16(at, race).w16(at + 2, 0xFFFF).w32(at + 4, 91).w32(at + 8, 92).w32(at + 12, 93);
    for (int i = 0; i < 10; ++i) {
        const size_t r = at + 16 + 40 * size_t(i);
        // Times rise with the place, so place 0 of race 4 has 60000 + 40 = 60040. The dates rise
        // too, which makes the last record, date + 9, the newest of its block.
        reply.w32(r, 60000 + race * 10 + i).w32(r + 4, 7).w32(r + 8, date + i).w16(r + 12, 0x0101)
            .w8(r + 14, 1).w8(r + 16, 5).text(r + 20, "R" + std::to_string(race));
    }
}

TEST_F(PlayerDB, TenBestDownloadsAskAgainAfterThreeBlocksAndStopAfterNine)
{
    // Three blocks are a full reply and mean that there may be more to fetch; a reply with fewer
    // ends the download.
    Block first(17);
    first.w16(2, 3);
    // The blocks are dated 1000, 2000 and 3000, so the newest record of race 1 carries 2009.
    for (int b = 0; b < 3; ++b)
        tenBestBlock(first, 4 + 416 * size_t(b), uint16_t(b), 1000 * (b + 1));
    Block second(17);
    second.w16(2, 2);
    tenBestBlock(second, 4, 3, 5000);
    tenBestBlock(second, 4 + 416, 4, 6000);
    server.reply(0, first);
    server.reply(1, second);
    ASSERT_EQ(db.updateTenBestRecord(&job), 0);
    ASSERT_EQ(finish(job), 0);
    EXPECT_EQ(server.requestCount(), 2) << "two blocks end the download";
    const Bytes again = server.request(1);
    ASSERT_EQ(again.size(), 196u);
    // The request lists the races from byte 4 with two bytes each, and from byte 100 the newest
    // date known for each with four bytes.
    EXPECT_EQ(u16(again, 4 + 2 * 23), 23u);
    EXPECT_EQ(u32(again, 100 + 4 * 1), 2009u) << "the second request carries the newest date";
    // Race 3 did not come in the first reply, so there is no date for it yet and its table is
    // asked for from the beginning.
    EXPECT_EQ(u32(again, 100 + 4 * 3), 0u);
    const uint32_t race4 = 1 | (0u << 24) | (0u << 28); // course 1, dry, forward
    const cRanker* top = backup.getTenBestRecord(0, race4, 0);
    ASSERT_NE(top, nullptr);
    EXPECT_STREQ(top->name, "R4");
    EXPECT_EQ(top->totalTime, 60040u);
    EXPECT_EQ(top->flags, 0x81);
    EXPECT_EQ(top->driverClass, 5);
    // The three values in the block's head, 91, 92 and 93, become the section times of the first
    // place; the second place has zeros there.
    EXPECT_EQ(top->sectionTime[2], 93u) << "the first record carries the table values";
    EXPECT_EQ(backup.getTenBestRecord(0, race4, 1)->sectionTime[0], 0u);
    // The newest date in the table, 6000 + 9, is kept as its update time and serves as the date of
    // a later request.
    EXPECT_EQ(backup.getTenBestUpdateTime(0, race4), 6009u);

    // A server that always sends three blocks gets nine requests.
    for (int c = 2; c < 14; ++c)
        server.reply(c, first);
    job.reset();
    ASSERT_EQ(db.updateTenBestRecord(&job), 0);
    ASSERT_EQ(finish(job), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(server.requestCount(), 2 + cPlayerDB_C::kMAX_TEN_BEST_REQUESTS);

    // Another reply type: result 5.
    server.reply(11, Block(1));
    job.reset();
    ASSERT_EQ(db.updateTenBestRecord(&job), 0);
    EXPECT_EQ(finish(job), cPlayerDB::kRESULT_WRONG_REPLY);
}

TEST_F(PlayerDB, CarBestDownloadsGoTableByTableAndShopTablesMerge)
{
    // Tables of races 22 and 23, then the download stops after the last race.
    for (int c = 0; c < 2; ++c) {
        Block reply(19);
        reply.w16(2, 1).w16(4, 22 + c).w16(6, 0xFFFF);
        // A car table has 26 entries of 52 bytes from byte 8. The dates rise with the entry, so
        // the last, 100 + 25 = 125, becomes the table's update time.
        for (int i = 0; i < 26; ++i) {
            const size_t r = 8 + 52 * size_t(i);
            reply.w32(r, 70000 + i).w32(r + 8, 1).w32(r + 12, 2).w32(r + 16, 3).w32(r + 20, 100 + i)
                .w16(r + 24, 0x0201).text(r + 32, "CB");
        }
        server.reply(c, reply);
    }
    ASSERT_EQ(db.updateCarBestRecord(&job), 0);
    ASSERT_EQ(finish(job), 0);
    EXPECT_EQ(server.requestCount(), 2);
    // Course 5, wet and reverse: 5 * 4 + 2 + 1 = 23.
    const uint32_t race23 = 5 | (1u << 24) | (1u << 28);
    const cRanker* entry = backup.getCarBestRecordByIndex(0, race23, 25);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->totalTime, 70025u);
    EXPECT_EQ(entry->sectionTime[1], 2u);
    EXPECT_EQ(backup.getCarBestUpdateTime(0, race23), 125u);

    // In-shop: merging sends this cabinet's tables of every race and takes the reply's.
    cRanker* mine = backup.getTenBestRecord(1, 0, 0);
    mine->set("MINE", 0x0101, 3, 0x81, 0, 1, 0, 0, 0, 4444);
    for (int race = 0; race < 24; ++race) {
        Block merged(100);
        // The replies all name race 0, yet the one for the last request ends up in the table of
        // race 23: a merged table is stored under the race that was asked for.
        tenBestBlock(merged, 4, 0, 8000);
        shop.reply(race, merged);
    }
    job.reset();
    ASSERT_EQ(db.mergeTA(&job), 0);
    ASSERT_EQ(finish(job), 0);
    const Bytes out = shop.request(0);
    // 4 bytes of head, a ten-best block of 416 and a car table of 8 + 26 * 52 = 1360 make 1780.
    ASSERT_EQ(out.size(), 1780u);
    EXPECT_EQ(u16(out, 0), 100u);
    // The first record starts at 4 + 16 = 20 with its time, and its name is 20 bytes further on.
    EXPECT_EQ(u32(out, 20), 4444u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&out[20 + 20]), 4), "MINE");
    // The race is given again for the car table, which starts at 420 and has its race 4 bytes in.
    EXPECT_EQ(u16(shop.request(23), 424), 23u);
    EXPECT_STREQ(backup.getTenBestRecord(1, race23, 0)->name, "R0");
}

// A reply file of a request type answers every request of that type, download after download;
// a reply of the connection's own still comes first.
TEST_F(PlayerDB, ATypesReplyFileServesEveryDownloadAndAConnectionsOwnComesFirst)
{
    // Builds a reply with the table of race 23 alone. As that is the last race, one such reply
    // completes a download, and connection numbers equal download numbers.
    auto table = [](uint32_t base) {
        Block reply(19);
        reply.w16(2, 1).w16(4, 23).w16(6, 0xFFFF);
        for (int i = 0; i < 26; ++i) {
            const size_t r = 8 + 52 * size_t(i);
            reply.w32(r, base + uint32_t(i)).w32(r + 20, 100 + uint32_t(i)).text(r + 32, "TYPE");
        }
        return reply;
    };
    // The file is named after the request type, 18, while the reply inside it has type 19.
    server.replyToType(18, table(80000));
    server.reply(1, table(90000));
    const uint32_t race23 = 5 | (1u << 24) | (1u << 28);
    // The second download is connection 1, which has a reply of its own; the third falls back to
    // the type's file, so that file is not used up by being served.
    const uint32_t totals[3] = {80000, 90000, 80000};
    for (int download = 0; download < 3; ++download) {
        SCOPED_TRACE("download " + std::to_string(download));
        job.reset();
        ASSERT_EQ(db.updateCarBestRecord(&job), 0);
        ASSERT_EQ(finish(job), 0);
        EXPECT_EQ(server.requestCount(), download + 1) << "race 23's table ends a download";
        const cRanker* entry = backup.getCarBestRecordByIndex(0, race23, 25);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->totalTime, totals[download] + 25);
        EXPECT_STREQ(entry->name, "TYPE");
    }
}

// The seat mask in a shop table tells which cabinets' records it already contains. A table without
// this seat's bit is merged on the server with this cabinet's own table before it is stored.
TEST_F(PlayerDB, AShopTableWithoutThisSeatIsMergedFirst)
{
    const uint32_t seatMask = 1u << cPlayerDB_C::seatNumber();
    Block reply(17);
    reply.w16(2, 2);
    tenBestBlock(reply, 4, 6, 100);         // this seat's table: stored as it is
    tenBestBlock(reply, 4 + 416, 7, 200);   // another seat's: merged with ours
    // tenBestBlock marks a table as containing all seats, so the masks are written afterwards:
    // race 6 with this seat alone, race 7 with every seat but this one.
    reply.w16(4 + 2, seatMask).w16(4 + 416 + 2, uint16_t(~seatMask));
    shop.reply(0, reply);
    Block merged(100);
    tenBestBlock(merged, 4, 7, 900);
    // Byte 40 is the name of the first record, which is renamed from R7 so that the merged table
    // can be told from the one that was downloaded.
    merged.text(4 + 16 + 20, "MRG");
    shop.reply(1, merged);
    cRanker* mine = backup.getTenBestRecord(1, courseOfRace7(), 0);
    mine->set("OURS", 0x0101, 3, 0x81, 0, 5, 0, 0, 0, 1111);
    ASSERT_EQ(db.updateLocalTenBestRecord(&job), 0);
    ASSERT_EQ(finish(job), 0);
    EXPECT_EQ(shop.requestCount(), 2);
    const Bytes merge = shop.request(1);
    ASSERT_EQ(merge.size(), 1780u);
    EXPECT_EQ(u16(merge, 0), 100u);
    EXPECT_EQ(u16(merge, 4), 7u);
    // The request carries this seat's bit alone, since it contains this cabinet's records and no
    // others.
    EXPECT_EQ(u16(merge, 6), seatMask);
    EXPECT_EQ(u32(merge, 20), 1111u) << "our own record goes up";
    // Race 7 shows the server's merged result, and race 6, which needed no merge, the table as it
    // was downloaded.
    EXPECT_STREQ(backup.getTenBestRecord(1, courseOfRace7(), 0)->name, "MRG");
    EXPECT_STREQ(backup.getTenBestRecord(1, 1 | (1u << 28), 0)->name, "R6");
    EXPECT_EQ(backup.getTenBestUpdateTime(1, courseOfRace7()), 909u);
}

TEST_F(PlayerDB, TheEnemyRecordFillsTheOpponent)
{
    Block reply(24);
    // Forty letters are written from 620, and the team name then covers the last twenty from 640.
    // The name field is thus full without a terminator and must be cut at 20.
    reply.w32(4, 808).w8(2, 9).w32(8, 5).w8(12, 46).w8(13, 1).text(620, std::string(40, 'E'));
    reply.text(640, "OPP TEAM").w16(804 + 4, 3).w8(800, 0x0F).w8(801, 200);
    cCarSpec spec = car(d15);
    cPlayerDB_C::putCar(&reply.bytes[148], spec);
    // Race 2 is a proper record. Race 3 has a time but the car id 0xFFFF, which marks it as empty,
    // so the time alone must not be believed.
    reply.w32(284 + 4 * 2, 3000).w16(236 + 2 * 2, 0x0505).w16(236 + 2 * 3, 0xFFFF).w32(284 + 12, 1);
    // Race 7 holds a time from before and nothing in the reply; the download has to clear it, or
    // the opponent would show another player's time.
    record.bestTimes[7].setTime(1);
    record.bestTimes[7].carId = 1;
    server.reply(0, reply);
    ASSERT_EQ(db.getEnemy(&job, &record, 4), 0);
    ASSERT_EQ(finish(job), 0);
    const Bytes sent = server.request(0);
    EXPECT_EQ(sent[2], 4);
    EXPECT_EQ(record.userId, 808u);
    EXPECT_EQ(std::string(record.name), std::string(20, 'E'));
    EXPECT_EQ(record.teamName[0], '\0') << "mobile flag 1 keeps no team text, name or layout";
    EXPECT_EQ(record.teamSticker.layout, 0);
    EXPECT_EQ(record.garage.carCount, 1);
    EXPECT_EQ(record.garage.cars[0].optionFlag & 0xF, 7);
    EXPECT_EQ(record.bestTimes[2].time, 3000u);
    EXPECT_TRUE(record.bestTimes[3].isEmpty());
    EXPECT_TRUE(record.bestTimes[7].isEmpty());
    // 200 rounds at byte 801 are cut to 99.
    EXPECT_EQ(record.storyRounds, 99);
}

TEST_F(PlayerDB, RecoverEmptiesTheGarageAndInheritAndUploadSendTheirArguments)
{
    cCarSpec old = car(d15);
    record.garage.init();
    // Two old cars are put in, so a reader that just added the recovered car would end up with
    // three.
    record.garage.add(&old, false);
    record.garage.add(&old, false);
    Block reply(31);
    fillUserBlock(reply, 4);
    // This reply has the same tables as the record reply but 4 bytes later: cars from 1444,
    // battles at 1984 and wins at 1994. The four bytes in front hold the conquered rivals, the
    // story rounds and the number of cars.
    reply.w8(5, 0).w8(1440, 0x21).w8(1441, 42).w16(1442, 1).w16(1984, 6).w16(1994, 8);
    // The stock table starts at 1888 with two bytes an entry, so entry 44 is at 1976.
    reply.w16(1888 + 2 * 44, 0x0A0B);
    cPlayerDB_C::putCar(&reply.bytes[1444], car(d15));
    server.reply(0, reply);
    ASSERT_EQ(db.getRecover(&job, 0x3030, &record), 0);
    ASSERT_EQ(finish(job), 0);
    EXPECT_EQ(u32(server.request(0), 4), 0x3030u);
    EXPECT_EQ(record.garage.carCount, 1) << "the recovered record replaces the garage";
    EXPECT_EQ(record.garage.cars[0].vsCount, 6);
    EXPECT_EQ(record.garage.cars[0].vsWin, 8);
    EXPECT_EQ(record.garage.stockTable[44], 0x0A0B);
    EXPECT_EQ(record.rivalBattle.conquered, 0x21u);
    EXPECT_EQ(record.storyRounds, 42);
    EXPECT_EQ(record.avatarItemValue2, 0xABCDEFu);
    EXPECT_EQ(record.avatarItems[0], 0x5A);
    EXPECT_EQ(std::string(record.name), std::string(20, 'N')) << "the recovered name always";

    // Inherit: both values and the card's id (none installed: -1).
    unsigned long first = 0x10, second = 0x20;
    job.reset();
    ASSERT_EQ(db.inherit(&job, &first, &second), 0);
    EXPECT_EQ(finish(job), 0);
    Bytes sent = server.request(1);
    ASSERT_EQ(sent.size(), 32u);
    EXPECT_EQ(u16(sent, 0), 25u);
    EXPECT_EQ(u32(sent, 4), 0x10u);
    EXPECT_EQ(u32(sent, 8), 0x20u);
    // With no card installed the id is sent as -1, which arrives as 0xFFFFFFFF.
    EXPECT_EQ(u32(sent, 12), 0xFFFFFFFFu);

    job.reset();
    ASSERT_EQ(db.reissue(&job, 0x99), 0);
    EXPECT_EQ(finish(job), 0);
    EXPECT_EQ(u32(server.request(2), 4), 0x99u);

    // An upload longer than the block goes out as 4088 bytes.
    std::vector<unsigned char> image(5000);
    // A changing pattern, so that the last byte sent shows whether the data kept its place: 4087 *
    // 7 leaves 193 in a byte.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint8_t(i * 7);
    long length = 5000;
    job.reset();
    ASSERT_EQ(db.upBinaryImage(&job, image.data(), &length), 0);
    EXPECT_EQ(finish(job), 0);
    sent = server.request(3);
    // The block is 4096 bytes with 8 in front of the data, which leaves 4088; the length in the
    // request is the cut one, not the 5000 that were passed.
    ASSERT_EQ(sent.size(), 4096u);
    EXPECT_EQ(u32(sent, 4), 4088u);
    EXPECT_EQ(sent[8 + 4087], image[4087]);
}

// A card whose id and cheat counter word the test sets.
class IdCard : public cCardIF
{
public:
    int getCardID() override
    {
        // The calls are counted, so a test can tell which operations ask the card itself for its
        // id.
        ++asked;
        return id;
    }
    int id = 0x0BADCAFE;
    int asked = 0;
};

TEST_F(PlayerDB, TheManagerStartsTheServerJobsFromTheImageAndTheCard)
{
    IdCard card;
    // The card packs both counters into one flag word; the manager has to unpack them into the
    // record, here 9 power-offs and 17 disconnects.
    card.flagWord = (9u << cCardIF::FLAG_POWER_OFF_SHIFT) | (17u << cCardIF::FLAG_WAN_SHIFT);
    cCardIF* previous = cCardIF::pInstance;
    cCardIF::pInstance = &card;
    // The card image is little-endian: bytes 4 to 7 are the user id 0x11223344 and bytes 12 to 15
    // the record value 0x12345678.
    const uint8_t header[16] = {0, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 0, 0, 0, 0, 0x78, 0x56, 0x34, 0x12};
    std::memcpy(manager.image, header, sizeof header);
    // Fourteen letters, A to N, go into a name field of 13, so the last one must be left out and
    // the terminator supplied by the reader.
    std::memcpy(manager.image + 160, "ABCDEFGHIJKLMNOP", 14); // no terminator in the field
    // Flags from an earlier download must not survive a new request, so both copies start with
    // some set.
    record.serverFlags = 3;
    manager.server.serverFlags = 3;
    manager.cardStamp = 8;

    Block reply(10);
    fillUserBlock(reply, 4);
    reply.w8(5, 0);
    server.reply(0, reply);
    ASSERT_TRUE(manager.getServerData(&job));
    ASSERT_EQ(finish(job), 0);
    EXPECT_EQ(job.buffer, nullptr) << "reply 10 clears the garage buffer";
    Bytes sent = server.request(0);
    EXPECT_EQ(u32(sent, 4), 0x11223344u);
    EXPECT_EQ(u32(sent, 8), uint32_t(card.id));
    EXPECT_EQ(u32(sent, 12), 0x12345678u);
    EXPECT_EQ(u32(sent, 16), 8u);
    EXPECT_EQ(record.userId, 0x11223344u) << "the current record gets the image's identity too";
    EXPECT_STREQ(record.name, "ABCDEFGHIJKLM") << "the card keeps 13 bytes of the name";
    EXPECT_EQ(record.serverFlags, 0);
    EXPECT_EQ(record.powerOffCounter, 9);
    EXPECT_EQ(record.wanDisconnectCounter, 17);
    // The current record keeps what the card says, while the server's answer is held apart in
    // manager.server, so the two can still be compared.
    EXPECT_EQ(manager.server.userId, 123456u) << "the reply goes into the server copy";
    EXPECT_EQ(manager.server.recoverCount, 10);

    // Update with the card's counters (9 - 1 sent), then with 255 for both.
    for (const bool take : {true, false}) {
        const int connection = take ? 1 : 2;
        // The stamps differ, 21 and 22, so each update is seen to take the stamp of its own reply.
        server.reply(connection, Block(1).w32(8, 20 + connection));
        job.reset();
        ASSERT_TRUE(manager.updateServerData(&job, take));
        ASSERT_EQ(finish(job), 0);
        sent = server.request(connection);
        // When the card's counters are not to be taken, 255 goes out in both places; with them the
        // power-off counter is sent as 9 - 1 = 8.
        EXPECT_EQ(sent[411], take ? 8 : 255);
        EXPECT_EQ(sent[412], take ? 17 : 255);
        EXPECT_EQ(manager.cardStamp, 20 + connection);
    }

    server.reply(3, Block(1).w32(4, 31337));
    job.reset();
    record.cardId = 0x5151;
    ASSERT_TRUE(manager.createServerData(&job));
    ASSERT_EQ(finish(job), 0);
    // The download asked once and create once more, so the two updates between them did not go to
    // the card.
    EXPECT_EQ(card.asked, 2) << "create asks the card for its id";
    EXPECT_EQ(record.userId, 31337u);
    EXPECT_EQ(u32(server.request(3), 28), 0x5151u);

    // The job can be run for a record other than the current one; without the argument the current
    // record is sent, as the second call shows by its user id.
    cPlayerData other;
    other.userId = 4040;
    job.reset();
    ASSERT_TRUE(manager.garageUpdate(&job, &other));
    ASSERT_EQ(finish(job), 0);
    EXPECT_EQ(u32(server.request(4), 4), 4040u);
    job.reset();
    ASSERT_TRUE(manager.garageUpdate(&job));
    ASSERT_EQ(finish(job), 0);
    EXPECT_EQ(u32(server.request(5), 4), 31337u);
    job.reset();
    ASSERT_TRUE(manager.updateUserVersion(&job));
    ASSERT_EQ(finish(job), 0);
    sent = server.request(6);
    EXPECT_EQ(u16(sent, 0), 36u);
    EXPECT_EQ(u32(sent, 8), 0x5151u);

    // Without the service the job reads done with 13; without a record service nothing starts.
    identity.quarnet().serviceAvailable = false;
    job.reset();
    EXPECT_FALSE(manager.updateUserVersion(&job));
    EXPECT_EQ(job.getState(), cJobDesc::STATE_DONE);
    EXPECT_EQ(cCardIF::jobResult(&job), cPlayerDB::kRESULT_UNUSABLE);
    // With no database instance the job is not even marked as done: it stays idle, so a caller
    // must look at the return value and not wait for the job.
    cPlayerDB::_pInstance = nullptr;
    job.reset();
    EXPECT_FALSE(manager.getServerData(&job));
    EXPECT_EQ(job.getState(), cJobDesc::STATE_IDLE);
    // The previous card is put back, as the one used here is a local of this test.
    cCardIF::pInstance = previous;
}

TEST_F(PlayerDB, TheServiceComingUpSendsTheSlsReport)
{
    std::mutex books;
    // The report includes the bookkeeping record, so the books need a lock to be read under.
    cSystem::_pInstance->getBookKeeping()->attach(nullptr, &books);
    // A known status word, so that it can be recognised at byte 8 of the report.
    db.applicationStatus.store(0x0102);
    // The service's settings are global, so they are reset before and after the test.
    netservice::test::reset();
    netservice::Settings settings;
    settings.available = true;
    settings.info.placeId = dbtest::kPLACE_ID;
    settings.info.serviceValue = 77;
    netservice::configure(settings);
    cTimer::advanceFrame(1000);
    {
        // The wrapper lives in an inner block, so it is gone before the service settings are
        // reset.
        cQuarnetWrapper wrapper;
        wrapper.options.shutdownAgentPort = socktest::closedPort();
        cQuarnetWrapper* previous = cQuarnetWrapper::_pInstance;
        cQuarnetWrapper::_pInstance = &wrapper;
        EXPECT_FALSE(monitor.isQuarnetAuthorized()) << "a wrapper whose service is not up yet";
        wrapper.initialize();
        ASSERT_TRUE(wrapper.isInitialized());
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!wrapper.serviceAvailable.load() && std::chrono::steady_clock::now() < end) {
            // The wrapper's state moves on just when execute is called, as the frame loop would
            // do, so the test calls it until the service is up or ten seconds have passed.
            wrapper.execute();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(wrapper.serviceAvailable.load());
        wrapper.execute();
        EXPECT_TRUE(monitor.isQuarnetAuthorized()) << "the monitor asks the wrapper";
        // No test code starts this job: the wrapper's job is queued when the service comes up, and
        // it ends with 0 once the fake server has answered.
        EXPECT_EQ(finish(wrapper.job), 0) << "the hook queued the report on the wrapper's job";
        const Bytes sent = server.request(0);
        ASSERT_EQ(sent.size(), 1304u);
        EXPECT_EQ(u16(sent, 0), 34u);
        EXPECT_EQ(u16(sent, 4), uint32_t(cPlayerDB_C::seatNumber()));
        EXPECT_EQ(u32(sent, 8), 0x0102u);
        EXPECT_EQ(u32(sent, 16), 77u);
        EXPECT_EQ(u32(sent, 20), cPlayerDB_C::kREPORT_WORD);
        EXPECT_EQ(u32(sent, 104), uint32_t(sBookKeepingRecord::kVERSION)) << "the bookkeeping record follows";
        // The wrapper is shut down while it is still the current instance, and the previous one is
        // put back after that.
        wrapper.terminate();
        cQuarnetWrapper::_pInstance = previous;
    }
    netservice::test::reset();
}

} // namespace
#endif // RC_NETFAKES_PROGRAM
