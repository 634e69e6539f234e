// The in-shop match interface's job against the match server and a second match client that
// plays the partner, on loopback with the job queue: login to start time with result 1, the
// opponent record, refused entry, server abort, login retries on a stepped clock, and the game
// thread's calls at the wrong moments.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "app/cJobThread.h"
#include "cabinet/cSystem.h"
#include "carmodel/spec/cCarDBLink.h"
#include "net/cHostEntry.h"
#include "net/cMatchInterfaceStoreNet.h"
#include "net/cNetClock.h"
#include "net/cStoreMatch.h"
#include "net/cStoreMonitor.h"
#include "net/cUDPClient.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/database/cCourseDB.h"
#include "player/sSessionHooks.h"
#include "tests/net/SocketTestSupport.h"

namespace store_matching_test {
namespace {

// A linked primary seat whose records name the loopback address.
class LinkedMonitor : public cStoreMonitor
{
public:
    LinkedMonitor()
    {
        own.init();
        own.nAddress = cHostEntry::kLOOPBACK;
        pair.init();
        pair.nAddress = cHostEntry::kLOOPBACK;
        nState = STATE_RUNNING;
        nLinkState = LINK_LINKED;
    }
    int initialize() override { return 1; }
    void terminate() override {}
    void destroy() override {}
    bool isPrimarySeat() override { return primary; }
    void setEnableStoreMatchMode(bool on) override { (on ? modeOn : modeOff).fetch_add(1); }
    const sHostStatus* getOwnHost() override { return &own; }
    const sHostStatus* getPairHost() override { return &pair; }
    sHostStatus own, pair;
    bool primary = true;
    std::atomic<int> modeOn{0}, modeOff{0};
};

bool anyEnabledCar(uint16_t carId, uint32_t*, bool* enabled)
{
    if (enabled != nullptr)
        *enabled = true;
    return carId != cCarSpec::kEMPTY_CAR;
}

class StoreMatching : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cCarDBLink::findCar = &anyEnabledCar;
        // The car-state port at a free one: suites run side by side.
        machine._config._usStoreMatchUdpSend = socktest::closedPort();
        cSystem::_pInstance = &machine;
        queue.initialize(3); // the UDP client's watch job takes one for good
        cJobThread::_pInstance = &queue;
        cStoreMonitor::_pInstance = &monitor;
        session.initialize();
        session.setOpponent(new cPlayer);
        std::strcpy(session.getPlayer()->data.name, "Alpha");
        session.getPlayer()->data.userId = 0x1111;
        cGameSession::_pInstance = &session;
        server.nPort = 0;
        server.allowedLogin[0] = cHostEntry::kLOOPBACK;
        ASSERT_EQ(server.start(cStoreMatchServer::STARTER_PRIMARY), 1);
        match.usServerPort = server.boundPort();
        partner.nSeatWord = 1;
        ASSERT_TRUE(partner.connect(cHostEntry::kLOOPBACK, server.boundPort()));
        std::strcpy(partnerData.name, "Bravo");
        partnerData.userId = 0x2222;
        partnerData.garage.cars[0].carId = 0x0407;
        partnerData.garage.currentCar = 0;
    }
    void TearDown() override
    {
        match.leave();
        match.cleanup();
        cGameSession::_pInstance = nullptr;
        cCourseDB::_pInstance = nullptr; // a test's own database, gone with it
        cStoreMonitor::_pInstance = nullptr;
        cJobThread::_pInstance = nullptr;
        cSystem::_pInstance = nullptr;
        cCarDBLink::findCar = nullptr;
        setNetClock(nullptr);
    }
    // Runs the server and the partner's reads until `done`, at most about 3 s.
    bool until(const std::function<bool()>& done)
    {
        for (int i = 0; i < 3000 && !done(); ++i) {
            server.execute();
            while (partner.receiveCommand() != 0) {
            }
            usleep(1000);
        }
        return done();
    }

    // Entry, login of both seats, offer, opponent record and course selection ready on both: the
    // job then waits for the course.
    void reachCourseSelection()
    {
        ASSERT_TRUE(until([&] { return server.nLogins == 1; }));
        partner.login(&partnerData);
        ASSERT_TRUE(until([&] { return partner.bLoggedIn.load(); }));
        partner.entry(&partnerData, 0);
        ASSERT_TRUE(until([&] { return partner.bOpponentLogin.load(); }));
        partner.sendCommand(SMS_OFFER_OK);
        ASSERT_TRUE(until([&] { return match.getProgress() == cMatchInterface::WAIT_REQ_OPPONENT; }));
        ASSERT_EQ(match.requestOpponentInfo(), 1);
        ASSERT_TRUE(until(
            [&] { return match.getProgress() == cMatchInterface::WAIT_COURSE_SELECT_READY; }));
        match.sendCourseSelectReady();
        partner.sendCommand(SMS_COURSE_SELECT_READY);
        ASSERT_TRUE(
            until([&] { return match.getProgress() == cMatchInterface::WAIT_COURSE_SELECTED; }));
    }

    cSystem machine;
    cJobThread queue;
    LinkedMonitor monitor;
    cGameSession session;
    cStoreMatchServer server;
    cStoreMatchClient partner;
    cPlayerData partnerData;
    cMatchInterfaceStoreNet match;
};

TEST_F(StoreMatching, LoginToStartTimeEndsWithResultOne)
{
    ASSERT_EQ(match.initialize(), 1) << "the UDP client's watch job queued";
    EXPECT_NE(cUDPClient::_pInstance, nullptr);
    ASSERT_EQ(match.entry(), 1);
    EXPECT_EQ(match.getResult(), 0) << "while matching";
    ASSERT_TRUE(until([&] { return server.nLogins == 1; }));
    partner.login(&partnerData);
    ASSERT_TRUE(until([&] { return partner.bLoggedIn.load(); }));
    partner.entry(&partnerData, 0);
    ASSERT_TRUE(until([&] { return partner.bOpponentLogin.load(); }));
    partner.sendCommand(SMS_OFFER_OK);
    ASSERT_TRUE(until([&] { return match.getProgress() == cMatchInterface::WAIT_REQ_OPPONENT; }));
    EXPECT_EQ(match.opponent.ownIndex, 0);
    EXPECT_EQ(session.getSeat(), 0);
    EXPECT_EQ(monitor.modeOn.load(), 1);

    ASSERT_EQ(match.requestOpponentInfo(), 1);
    ASSERT_TRUE(
        until([&] { return match.getProgress() == cMatchInterface::WAIT_COURSE_SELECT_READY; }));
    const cPlayerData& opponent = static_cast<cPlayer*>(session.getOpponent())->data;
    EXPECT_STREQ(opponent.name, "Bravo");
    EXPECT_EQ(match.opponent.firstWord, 0x2222);
    EXPECT_EQ(match.opponent.playerIndex, 1);
    EXPECT_EQ(opponent.garage.cars[0].carId, 0x0407) << "the partner's car in the garage";

    match.sendCourseSelectReady();
    partner.sendCommand(SMS_COURSE_SELECT_READY);
    ASSERT_TRUE(
        until([&] { return match.getProgress() == cMatchInterface::WAIT_COURSE_SELECTED; }));
    match.sendCourseNumber(0x10000001, true);
    ASSERT_TRUE(
        until([&] { return match.getProgress() == cMatchInterface::WAIT_RESOURCE_LOAD_READY; }));
    EXPECT_EQ(match.getCourseNumber(), 0x10000001u);
    EXPECT_TRUE(match.isBoostEnable());
    EXPECT_TRUE(session.isBoostEnable());
    EXPECT_EQ(match.getStartTime(), -1);
    match.sendRaceStartReady();
    partner.sendCommand(SMS_RACE_START_READY);
    int start = -1;
    ASSERT_TRUE(until([&] { return (start = match.getStartTime()) > 0; }));
    EXPECT_EQ(start, partner.nStartTime.load());
    ASSERT_TRUE(until([&] { return match.getProgress() == cMatchInterface::MATCH_FINISHED; }));
    EXPECT_EQ(match.getResult(), cMatchInterfaceStoreNet::RESULT_OK);
    ASSERT_TRUE(until([&] { return !match.matchJob.isInFlight(); }));
    EXPECT_EQ(monitor.modeOff.load(), 1);
    EXPECT_EQ(match.pClient, nullptr);
}

TEST_F(StoreMatching, AServerShutDownAfterTheStartTimeWasTakenLeavesTheMatchDecided)
{
    // The primary seat's job ends first and shuts its server down, which aborts every seat; the
    // other seat, its start time taken but its next pass still to come, keeps result 1.
    match.initialize();
    ASSERT_EQ(match.entry(), 1);
    ASSERT_NO_FATAL_FAILURE(reachCourseSelection());
    match.sendCourseNumber(0x10000001, true);
    ASSERT_TRUE(
        until([&] { return match.getProgress() == cMatchInterface::WAIT_RESOURCE_LOAD_READY; }));
    match.sendRaceStartReady();
    partner.sendCommand(SMS_RACE_START_READY);
    ASSERT_TRUE(until([&] { return partner.bStartTime.load(); }));
    // The start time reached this seat's client in the same server pass; wait for it there.
    for (int i = 0; i < 3000 && !match.pClient->bStartTime.load(); ++i)
        usleep(1000);
    ASSERT_GT(match.getStartTime(), 0);
    // Between two of the job's 5 ms passes.
    server.shutdown();
    ASSERT_TRUE(until([&] { return !match.matchJob.isInFlight(); }));
    EXPECT_EQ(match.getProgress(), cMatchInterface::MATCH_FINISHED);
    EXPECT_EQ(match.getResult(), cMatchInterfaceStoreNet::RESULT_OK);
}

TEST_F(StoreMatching, ACourseOutsideTheCourseDatabaseFailsTheMatch)
{
    cCourseDB courses;
    courses.count = 3;
    cCourseDB::_pInstance = &courses;
    match.initialize();
    ASSERT_EQ(match.entry(), 1);
    ASSERT_NO_FATAL_FAILURE(reachCourseSelection());
    partner.sendCourseNumber(0x10000003, false); // index 3 of 3 courses
    ASSERT_TRUE(until([&] { return match.getProgress() == cMatchInterface::MATCH_FINISHED; }));
    EXPECT_EQ(match.getResult(), cMatchInterfaceStoreNet::RESULT_FAILED);
    ASSERT_TRUE(until([&] { return !match.matchJob.isInFlight(); }));
    cCourseDB::_pInstance = nullptr;
}

TEST_F(StoreMatching, ServerAbortAndLeaveEndTheJob)
{
    match.initialize();
    ASSERT_EQ(match.entry(), 1);
    ASSERT_TRUE(until([&] { return server.nLogins == 1; }));
    partner.login(&partnerData);
    ASSERT_TRUE(until([&] { return partner.bLoggedIn.load(); }));
    partner.sendCommand(SMS_LEAVE);
    ASSERT_TRUE(until([&] { return match.getProgress() == cMatchInterface::MATCH_ERROR; }));
    EXPECT_EQ(match.getResult(), cMatchInterfaceStoreNet::RESULT_ABORTED);
    ASSERT_TRUE(until([&] { return !match.matchJob.isInFlight(); }));

    // A new server; leave while waiting for the login answer.
    server.nPort = 0;
    ASSERT_EQ(server.start(cStoreMatchServer::STARTER_PRIMARY), 1);
    match.usServerPort = server.boundPort();
    ASSERT_EQ(match.entry(), 1);
    ASSERT_TRUE(until([&] { return server.nLogins == 1; }));
    EXPECT_EQ(match.leave(), 1);
    EXPECT_EQ(match.getProgress(), cMatchInterface::MATCH_DISABLED);
    EXPECT_FALSE(match.matchJob.isInFlight());
    EXPECT_EQ(match.leave(), 1) << "at progress 0 nothing more";
}

TEST_F(StoreMatching, NoLoginAnswerRetriesThreeTimesThenFails)
{
    static std::atomic<uint32_t> now{1000};
    setNetClock([] { return now.load(); });
    server.shutdown(); // nobody answers
    match.initialize();
    ASSERT_EQ(match.entry(), 1);
    for (int i = 0; i < 200 && match.getProgress() != cMatchInterface::MATCH_FINISHED; ++i) {
        now += 500;
        usleep(5000);
    }
    EXPECT_EQ(match.getProgress(), cMatchInterface::MATCH_FINISHED);
    EXPECT_EQ(match.getResult(), cMatchInterfaceStoreNet::RESULT_FAILED);
}

TEST_F(StoreMatching, NotLinkedCreatesNothingAndRefusesTheEntry)
{
    monitor.nLinkState = cStoreMonitor::LINK_LOOKING;
    EXPECT_NE(match.initialize(), 0);
    EXPECT_EQ(cUDPClient::_pInstance, nullptr);
    EXPECT_EQ(match.entry(), 0);
    EXPECT_EQ(match.getProgress(), cMatchInterface::MATCH_DISABLED);
    EXPECT_EQ(match.getStartTime(), -1);
}

TEST_F(StoreMatching, TheSessionLeavesAndDeletesAnAttachedInterface)
{
    installMatchSessionHooks();
    auto* attached = new cMatchInterfaceStoreNet;
    attached->usServerPort = server.boundPort();
    attached->initialize();
    session.attachMatchInterface(attached);
    ASSERT_EQ(attached->entry(), 1);
    ASSERT_TRUE(until([&] { return server.nLogins == 1; }));
    // The session reports the attached interface's progress: logged in, so at least waiting for
    // the connection, and possibly past it once the server's answer has arrived.
    const int32_t progress = session.getMatchProgress();
    EXPECT_GE(progress, cMatchInterface::WAIT_CONNECT);
    EXPECT_LT(progress, cMatchInterface::MATCH_FINISHED);
    session.releaseMatchInterface(); // leaves, waits and deletes: ASan sees any use after
    EXPECT_EQ(session.getMatchInterface(), nullptr);
    EXPECT_EQ(cUDPClient::_pInstance, nullptr);
    g_sessionHooks = {};
}

} // namespace
} // namespace store_matching_test
