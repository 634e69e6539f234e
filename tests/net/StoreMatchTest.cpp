// The in-shop match server with two clients on loopback, on a stepped network clock: the whole
// exchange from login to one start time, the player order, repeated logins, refused senders and
// lengths, stale commands, the clock alignment and the opponent's record.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "carmodel/spec/cCarDBLink.h"
#include "net/cHostEntry.h"
#include "net/cNetClock.h"
#include "net/cStoreMatch.h"
#include "net/cUDPSocket.h"
#include "player/cPlayerData.h"
#include "tests/net/SocketTestSupport.h"

namespace store_match_test {
namespace {

uint32_t g_now = 50000;
uint32_t steppedClock()
{
    return g_now;
}

bool anyEnabledCar(uint16_t carId, uint32_t* flags, bool* enabled)
{
    if (flags != nullptr)
        *flags = 0;
    if (enabled != nullptr)
        *enabled = true;
    return carId != cCarSpec::kEMPTY_CAR;
}

// The name in the record bytes of a login block.
std::string nameOf(const uint8_t* record)
{
    cPlayerData data;
    std::memcpy(static_cast<void*>(&data), record, sSMLoginBlock::kRECORD_BYTES);
    data.avatarTexture = nullptr;
    data.avatarPrintImage = nullptr;
    data.teamSticker.texture = nullptr;
    return data.name;
}

class StoreMatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_now = 50000;
        setNetClock(&steppedClock);
        server.nPort = 0;
        server.allowedLogin[0] = cHostEntry::kLOOPBACK;
        ASSERT_EQ(server.start(cStoreMatchServer::STARTER_PRIMARY), 1);
        ASSERT_NE(server.boundPort(), 0);
        client[0].nSeatWord = 0;
        client[1].nSeatWord = 1;
        for (cStoreMatchClient& c : client)
            ASSERT_TRUE(c.connect(cHostEntry::kLOOPBACK, server.boundPort()));
        std::strcpy(player[0].name, "Alpha");
        std::strcpy(player[1].name, "Bravo");
        player[0].garage.cars[0].carId = 0x0102;
        player[0].garage.currentCar = 0;
        player[1].garage.cars[0].carId = 0x0305;
        player[1].garage.currentCar = 0;
        player[1].storyRounds = 250;
        player[1].bestTimes[3].carId = 0x0305;
        player[1].bestTimes[3].flags = 2;
        player[1].bestTimes[3].time = 123456;
        player[1].bestTimes[3].details[0] = 7;
        player[1].battleCounters[4] = 0xABCD;
    }
    void TearDown() override
    {
        cCarDBLink::findCar = nullptr;
        setNetClock(nullptr);
    }
    // Server passes and client reads until `done` or a limit of rounds.
    bool pump(const std::function<bool()>& done, int rounds = 200)
    {
        for (int i = 0; i < rounds && !done(); ++i) {
            usleep(500);
            server.execute();
            usleep(500);
            for (cStoreMatchClient& c : client)
                while (c.receiveCommand() != 0) {
                }
        }
        return done();
    }
    bool both(std::atomic<bool> cStoreMatchClient::*flag)
    {
        return pump([&] { return (client[0].*flag).load() && (client[1].*flag).load(); });
    }
    // Login and entry of both seats with these options.
    void enter(uint32_t option0, uint32_t option1)
    {
        client[0].login(&player[0]);
        client[1].login(&player[1]);
        ASSERT_TRUE(both(&cStoreMatchClient::bLoggedIn));
        EXPECT_EQ(server.nLogins, 2);
        client[0].entry(&player[0], option0);
        client[1].entry(&player[1], option1);
        ASSERT_TRUE(both(&cStoreMatchClient::bOpponentLogin));
    }

    cStoreMatchServer server;
    cStoreMatchClient client[2];
    cPlayerData player[2];
};

TEST_F(StoreMatch, LoginToStartTimeGivesBothOneStartTime)
{
    enter(0, 0);
    EXPECT_EQ(client[0].nPlayerIndex, 0) << "started by the primary seat, no option bit";
    EXPECT_EQ(client[1].nPlayerIndex, 1);
    EXPECT_EQ(nameOf(client[0].opponentLogin.record), "Bravo");
    EXPECT_EQ(client[0].opponentLogin.seat, 0xFFFFFFFFu);
    for (cStoreMatchClient& c : client)
        c.sendCommand(SMS_OFFER_OK);
    ASSERT_TRUE(both(&cStoreMatchClient::bOpponentEntry));
    EXPECT_TRUE(pump([&] {
        return server.seats[0].nSeatState == cStoreMatchServer::SEAT_MATCH_OK
               && server.seats[1].nSeatState == cStoreMatchServer::SEAT_MATCH_OK;
    })) << "each client answers the opponent's entry at once";
    for (cStoreMatchClient& c : client)
        c.sendCommand(SMS_COURSE_SELECT_READY);
    ASSERT_TRUE(both(&cStoreMatchClient::bCourseSelectReady));
    client[0].sendCourseNumber(0x10000002, true);
    ASSERT_TRUE(both(&cStoreMatchClient::bCourseDecided));
    for (cStoreMatchClient& c : client) {
        EXPECT_EQ(c.nCourseCode.load(), 0x10000002u);
        EXPECT_TRUE(c.bBoost.load());
    }
    client[0].sendCommand(SMS_RACE_START_READY);
    pump([] { return false; }, 5);
    EXPECT_FALSE(client[0].bStartTime.load()) << "only once both are ready";
    g_now += 777;
    const uint32_t secondReady = g_now;
    client[1].sendCommand(SMS_RACE_START_READY);
    ASSERT_TRUE(both(&cStoreMatchClient::bStartTime));
    EXPECT_EQ(client[0].nStartTime.load(), int32_t(secondReady + 9000));
    EXPECT_EQ(client[1].nStartTime.load(), client[0].nStartTime.load());

    // A leave closes the server and aborts both seats.
    client[1].sendCommand(SMS_LEAVE);
    EXPECT_TRUE(both(&cStoreMatchClient::bAborted)) << "each seat received an abort";
    EXPECT_EQ(server.nServerState.load(), cStoreMatchServer::STATE_CLOSED);
}

TEST_F(StoreMatch, EveryLoggedInSeatIsAbortedWhicheverSeatsLoggedIn)
{
    struct Case
    {
        const char* name;
        bool seat0, seat1; // logged in
        bool leave;        // ended by a leave of a logged-in seat, else by a shutdown
    };
    const Case cases[] = {
        {"seat 1 alone, shutdown", false, true, false},
        {"seat 1 alone, leave", false, true, true},
        {"seat 0 alone, shutdown", true, false, false},
        {"seat 0 alone, leave", true, false, true},
        {"both, shutdown", true, true, false},
    };
    server.nPort = server.boundPort(); // the clients' port, after a case closed the socket too
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.shutdown();
        ASSERT_EQ(server.start(cStoreMatchServer::STARTER_PRIMARY), 1);
        for (cStoreMatchClient& m : client) {
            m.init();
            while (m.receiveCommand() != 0) {
            }
        }
        const bool in[2] = {c.seat0, c.seat1};
        for (int s = 0; s < 2; ++s)
            if (in[s])
                client[s].login(&player[s]);
        ASSERT_TRUE(pump([&] {
            return (!in[0] || client[0].bLoggedIn.load()) && (!in[1] || client[1].bLoggedIn.load());
        }));
        ASSERT_EQ(server.nLogins, int(in[0]) + int(in[1]));
        if (c.leave) {
            client[in[1] ? 1 : 0].sendCommand(SMS_LEAVE);
            ASSERT_TRUE(pump([&] { return server.nServerState == cStoreMatchServer::STATE_CLOSED; }));
        } else {
            server.shutdown();
        }
        pump([&] {
            return (!in[0] || client[0].bAborted.load()) && (!in[1] || client[1].bAborted.load());
        });
        for (int s = 0; s < 2; ++s)
            EXPECT_EQ(client[s].bAborted.load(), in[s]) << "seat " << s;
    }
}

TEST_F(StoreMatch, TheEntryClampsTheCountInTheBlockAndInTheRecord)
{
    struct Case
    {
        int32_t rounds, sent;
    };
    const Case cases[] = {{250, 99}, {99, 99}, {98, 98}, {0, 0}, {-5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("rounds " + std::to_string(c.rounds));
        server.nPort = server.boundPort();
        server.shutdown();
        ASSERT_EQ(server.start(cStoreMatchServer::STARTER_PRIMARY), 1);
        for (cStoreMatchClient& m : client) {
            m.init();
            while (m.receiveCommand() != 0) {
            }
        }
        player[1].storyRounds = c.rounds;
        enter(0, 0);
        EXPECT_EQ(player[1].storyRounds, c.sent) << "the sender's record";
        EXPECT_EQ(server.seats[1].entry.count, c.sent) << "the entry block";
    }
}

TEST_F(StoreMatch, PlayerOrderFollowsTheOptionBitsAndTheStarter)
{
    struct Case
    {
        const char* name;
        cStoreMatchServer::SERVER_STARTER starter;
        uint32_t option0, option1;
        int32_t index0;
    };
    const Case cases[] = {
        {"primary starts, no bits", cStoreMatchServer::STARTER_PRIMARY, 0, 0, 0},
        {"other starts, no bits", cStoreMatchServer::STARTER_OTHER, 0, 0, 1},
        {"seat 0's bit", cStoreMatchServer::STARTER_OTHER, 1, 0, 0},
        {"seat 1's bit", cStoreMatchServer::STARTER_PRIMARY, 0, 1, 1},
        {"both bits", cStoreMatchServer::STARTER_OTHER, 1, 1, 0},
    };
    for (const Case& c : cases) {
        server.nPort = server.boundPort();
        server.shutdown();
        ASSERT_EQ(server.start(c.starter), 1) << c.name;
        for (cStoreMatchClient& m : client) {
            m.init();
            while (m.receiveCommand() != 0) {
            }
        }
        enter(c.option0, c.option1);
        EXPECT_EQ(client[0].nPlayerIndex, c.index0) << c.name;
        EXPECT_EQ(client[1].nPlayerIndex, 1 - c.index0) << c.name;
    }
}

TEST_F(StoreMatch, RepeatedLoginReplacesAndStrangersChangeNothing)
{
    client[0].login(&player[0]);
    ASSERT_TRUE(pump([&] { return client[0].bLoggedIn.load(); }));
    // The same seat word from another socket: replaces address and block, no new login.
    cStoreMatchClient again;
    again.nSeatWord = 0;
    ASSERT_TRUE(again.connect(cHostEntry::kLOOPBACK, server.boundPort()));
    std::strcpy(player[1].name, "Again");
    again.login(&player[1]);
    ASSERT_TRUE(pump([&] {
        while (again.receiveCommand() != 0) {
        }
        return again.bLoggedIn.load();
    }));
    EXPECT_EQ(server.nLogins, 1);
    EXPECT_EQ(nameOf(server.seats[0].login.record), "Again");
    client[0].entry(&player[0], 0);
    pump([] { return false; }, 5);
    EXPECT_EQ(server.seats[0].nSeatState, cStoreMatchServer::SEAT_LOGGED_IN)
        << "the first socket is no longer seat 0";

    // A seat word beyond 1, a login from an address not allowed, short and long datagrams.
    cStoreMatchClient stranger;
    stranger.nSeatWord = 2;
    ASSERT_TRUE(stranger.connect(cHostEntry::kLOOPBACK, server.boundPort()));
    stranger.login(&player[1]);
    server.allowedLogin[0] = 0x7F000002u;
    client[1].login(&player[1]);
    const int raw = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(server.boundPort());
    to.sin_addr.s_addr = htonl(cHostEntry::kLOOPBACK);
    pktSMServer login;
    login.clear(SMS_LOGIN);
    login.payload[1024] = 1; // seat word 1
    ::sendto(raw, &login, 1487, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    uint8_t longer[1489] = {};
    std::memcpy(longer, &login, sizeof login);
    ::sendto(raw, longer, sizeof longer, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    login.nSize = 1473;
    ::sendto(raw, &login, sizeof login, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::close(raw);
    pump([] { return false; }, 10);
    EXPECT_EQ(server.nLogins, 1);
    EXPECT_EQ(server.seats[1].nSeatState, cStoreMatchServer::SEAT_NONE);
    EXPECT_FALSE(client[1].bLoggedIn.load());
}

TEST_F(StoreMatch, StaleCommandsAndForeignSendersAreNotActedOn)
{
    client[0].login(&player[0]);
    ASSERT_TRUE(pump([&] { return client[0].bLoggedIn.load(); }));

    // An abort from a socket that is not the server's: dropped.
    cUDPSocket fake;
    ASSERT_FALSE(fake.open());
    cHostEntry clientHost;
    clientHost.set(cHostEntry::kLOOPBACK, client[0].pSocket->localPort());
    pktSMServer abort;
    abort.clear(SMS_ABORT);
    fake.sendTo(clientHost, &abort, sizeof abort);
    usleep(2000);
    EXPECT_EQ(client[0].receiveCommand(), 0u);
    EXPECT_FALSE(client[0].bAborted.load());

    // The server answers an entry while the client has seen a later command: stale.
    client[0].nHighestCommand = SMS_START_TIME;
    server.lastSender = server.seats[0].host;
    server.packet.clear(SMS_ENTRY);
    server.onReceiveEntry(0);
    usleep(2000);
    EXPECT_EQ(client[0].receiveCommand(), uint32_t(SMS_STALE));
    EXPECT_FALSE(client[0].bEntered.load());
    // Commands outside the numbered range are never stale.
    server.packet.clear(SMS_ALIVE_QUERY);
    server.onIsServerAlive();
    usleep(2000);
    EXPECT_EQ(client[0].receiveCommand(), uint32_t(SMS_ALIVE_REPLY));
}

TEST_F(StoreMatch, PingsAlignTheClockUntilACorrectionOfTwoMs)
{
    // The client's clock runs 5000 ms ahead of the server's.
    client[0].nTimeBase = -5000;
    int pings = 0;
    for (int pass = 0; pass < 50 && client[0].nMinLatency > 2; ++pass) {
        client[0].checkLatency();
        usleep(500);
        server.execute();
        usleep(500);
        if (client[0].receiveCommand() == SMS_PING)
            ++pings;
    }
    EXPECT_EQ(client[0].localTime(), int32_t(g_now)) << "aligned to the server's clock";
    EXPECT_LE(client[0].nMinLatency, 2);
    EXPECT_GE(pings, 1);
    // Aligned: no more pings.
    client[0].checkLatency();
    usleep(1000);
    server.execute();
    usleep(1000);
    EXPECT_EQ(client[0].receiveCommand(), 0u);

    // A later reply with a larger correction does not raise the smallest one.
    pktSMServer reply;
    reply.clear(SMS_PING);
    reply.nStamp = uint32_t(client[0].localTime());
    reply.nServerTime = reply.nStamp - 40;
    client[0].calcLatency(reply);
    EXPECT_LE(client[0].nMinLatency, 2);
    EXPECT_EQ(client[0].localTime(), int32_t(g_now) - 40);
}

TEST_F(StoreMatch, OpponentInfoCarriesRecordCarAndClampedCount)
{
    cCarDBLink::findCar = &anyEnabledCar;
    // The sender's avatar has a portrait of its own; its pointers must not travel.
    const long senderParts[cAvatarData::kNUM_PARTS] = {9, 3, 0, 0, 0, 0, 0};
    player[1].setupAvatar(1, senderParts);
    enter(0, 0);
    for (cStoreMatchClient& c : client)
        c.sendCommand(SMS_OFFER_OK);
    ASSERT_TRUE(both(&cStoreMatchClient::bOpponentEntry));
    cPlayerData opponent;
    // The receiving record's own portrait is freed (the leak check sees it otherwise).
    const long ownParts[cAvatarData::kNUM_PARTS] = {1, 0, 0, 0, 0, 0, 0};
    opponent.setupAvatar(0, ownParts);
    int dummy = 0;
    opponent.avatarTexture = reinterpret_cast<_sSerial::_sTexture*>(&dummy);
    client[0].setOpponentInfo(&opponent);
    EXPECT_EQ(opponent.avatar.getTypeID(), 1);
    EXPECT_EQ(opponent.avatar.partsId[0], 3);
    EXPECT_EQ(opponent.avatar.partsId[1], 9);
    EXPECT_EQ(opponent.avatar.getTexture(), nullptr) << "the peer's pointers are dropped";
    EXPECT_EQ(opponent.avatar.getPrintImage(), nullptr);
    EXPECT_STREQ(opponent.avatar.getLayerName(0), "");
    EXPECT_STREQ(opponent.name, "Bravo");
    EXPECT_EQ(opponent.avatarTexture, nullptr);
    EXPECT_EQ(opponent.avatarPrintImage, nullptr);
    EXPECT_EQ(opponent.teamSticker.texture, nullptr);
    EXPECT_EQ(opponent.storyRounds, 99) << "clamped";
    EXPECT_EQ(opponent.battleCounters[4], 0xABCDu);
    EXPECT_EQ(opponent.bestTimes[3].carId, 0x0305);
    EXPECT_EQ(opponent.bestTimes[3].flags, 2);
    EXPECT_EQ(opponent.bestTimes[3].time, 123456u);
    EXPECT_EQ(opponent.bestTimes[3].details[0], 0u);
    EXPECT_EQ(opponent.bestTimes[3].netRank, -1);
    bool inGarage = false;
    for (const cCarSpec& car : opponent.garage.cars)
        inGarage = inGarage || car.carId == 0x0305;
    EXPECT_TRUE(inGarage);
}

} // namespace
} // namespace store_match_test
