// The session end and the interim card's sale against the real components: keshdaemon as a
// second process with a mailbox key of its own, the database server fake of tools/netfakes on
// loopback through the real database client, and the panel keys and coins through the simulated
// I/O board and the cabinet's credits, on the stepped game clock. A card holder's visit is read
// in, then ended: the record sent to the server, the card written, printed and given back.
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/base/cTimer.h"
#include "app/main/seqIssueInterimCard.h"
#include "app/main/seqUserExit.h"
#include "cabinet/amCredit.h"
#include "cabinet/cCreditAM.h"
#include "cabinet/sInterfaceJvsManager.h"
#include "player/server/cPlayerDB_C.h"
#include "tests/car/HarnessInputs.h"
#include "tests/net/DbTestSupport.h"
#include "tests/player/server/FakeDbServerProcess.h"
#include "tests/seq/entry/RealCardStage.h"
#include "ui/layout/cVeloTimeLeft.h"
#include "ui/screens/cVeloErrorDialog.h"

#ifdef RC_NETFAKES_PROGRAM
namespace real_visit_end_test {

using E = seqUserEntry;
using X = seqUserExit;
using S = seqIssueInterimCard;
using K = car_harness::Inputs;
using dbfake::Block;
using real_card::kFRAME;

constexpr int32_t kCARD_COINS = 2;
constexpr uint32_t kMEMBER = 0x20000000u; // a member: no password question
constexpr uint16_t kUPDATE_REQUEST = 11;
constexpr uint16_t kREISSUE_REQUEST = 26;
constexpr uint16_t kCONFIG_REQUEST = 32;

class RealVisitEndTest : public real_card::Stage
{
public:
    void SetUp() override
    {
        Stage::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_GT(server.port, 0) << "the fake database server did not start";
        // The developer panel writes the keyboard's keys over the board's panel switches while
        // a keyboard or joystick is in use, as a machine set up earlier in the process leaves it.
        savedKeyboard = _sSystem::g_isUse_Keyboard;
        savedJoystick = _sSystem::g_isUse_Joystick;
        _sSystem::g_isUse_Keyboard = false;
        _sSystem::g_isUse_Joystick = false;
        inputs = std::make_unique<car_harness::Inputs>();
        cUi::pInstance = &inputs->ui();
        amCreditExit();
        _sInterfaceJvsManager::_bUseCredit = true;
        useCredit(false);
        std::snprintf(machine->_szSerialId, sizeof machine->_szSerialId, "%s", dbtest::kSERIAL);
        wrapper.placeId = dbtest::kPLACE_ID;
        wrapper.serviceAvailable = true;
        ASSERT_EQ(network.loadServerKeys(keyFile.path.c_str()), cServerKeys::kRESULT_OK);
        network.socket._hostEntry.set(INADDR_LOOPBACK, server.port);
        cPlayerDB::_pInstance = &serverDb;
        monitor.setLinkUp(true);
        monitor.bStoreNotConfirmed = false;
        monitor.bStoreOk = true;
        monitor.bDBServerAlive = true;
        frame(); // the chutes' first reading is their base
    }
    void TearDown() override
    {
        Stage::TearDown();
        inputs.reset();
        amCreditExit();
        _sSystem::g_isUse_Keyboard = savedKeyboard;
        _sSystem::g_isUse_Joystick = savedJoystick;
    }
    void useCredit(bool freePlay)
    {
        arcade::sCreditSettings prices;
        prices.costCard = kCARD_COINS;
        prices.freePlay = freePlay;
        auto owned = std::make_unique<cCreditAM>(prices);
        credit = owned.get();
        machine->setCredit(std::move(owned));
        credit->setCreditParam();
    }

    // One frame: the panel and chutes polled, the credits serviced, the layouts and the
    // sequences ticked; the daemon and the server get a moment to answer.
    bool frame(uint8_t keys = 0)
    {
        awaitServer();
        clock += kFRAME;
        inputs->setKeys(keys);
        inputs->poll(clock);
        credit->execute();
        const bool on = Stage::frame();
        note();
        return on;
    }
    // A server request in flight is waited for on the wall clock before the game clock moves
    // on, so that a loaded machine never runs out the sequences' own server limits.
    void awaitServer()
    {
        if (!running())
            return;
        cJobDesc* job = nullptr;
        if (auto* entry = dynamic_cast<seqUserEntry*>(current))
            job = &entry->serverJob;
        else if (auto* exit = dynamic_cast<seqUserExit*>(current))
            job = &exit->serverJob;
        else if (auto* sale = dynamic_cast<seqIssueInterimCard*>(current))
            job = &sale->serverJob;
        for (int i = 0; job && i < 10000 && job->isInFlight(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    void press(uint8_t keys)
    {
        frame(keys);
        frame();
    }
    // Start held, then View Change with it: the gesture that clears a card error.
    void gesture()
    {
        frame(K::KEY_START);
        frame(K::KEY_START | K::KEY_VIEW_CHANGE);
        frame();
    }
    bool running() { return slot >= 0 && manager.get(slot) != nullptr; }
    void start(cSequence* scene)
    {
        // A row that failed left its sequence running: it goes before the next one starts.
        if (running())
            current->kill();
        for (int i = 0; i < 8 && manager.orderCount > 0; ++i)
            manager.routine(false);
        current = scene;
        slot = manager.regist(scene, -1);
        road.clear();
    }
    void note()
    {
        if (running() && current->state >= 0 && (road.empty() || road.back() != current->state))
            road.push_back(current->state);
    }
    bool saw(int32_t s) const { return std::find(road.begin(), road.end(), s) != road.end(); }
    // Frames until the sequence is in `wanted` (true) or has ended (false).
    bool runTo(int32_t wanted, int limit = 6000)
    {
        for (int i = 0; i < limit && running(); ++i) {
            if (current->state == wanted && current->nextState == wanted)
                return true;
            frame();
        }
        return false;
    }
    // Frames until the sequence has ended; false past the limit.
    bool runOut(int limit = 6000)
    {
        for (int i = 0; i < limit; ++i)
            if (!frame())
                return true;
        return false;
    }
    // The card holder of `file` read in by the card entry, the record from the server's next
    // connection, its card face as the card shows it (so that only the writes left call for a
    // print); the session then plays on the card.
    void readIn(const std::string& file, uint16_t writesLeft)
    {
        putCard(file, "HOLDER", writesLeft);
        Block record(22);
        record.w32(4 + 4, real_card::kUSER).w8(4 + 12, 0).text(4 + 1104, "HOLDER");
        server.reply(connection++, record);
        start(new seqUserEntry(&cardJob));
        ASSERT_TRUE(runTo(E::InsertWait));
        daemon->send("insert " + file);
        ASSERT_TRUE(runTo(E::GetUserInfoDone)) << "the card is read in";
        ASSERT_TRUE(runOut());
        ASSERT_EQ(session->getCardMode(), cGameSession::CARD_MODE_IN_PLAY);
        session->getPlayer()->data.flags |= kMEMBER;
        machine->getBookKeeping()->inGame();
    }
    // The daemon's answered commands of one kind ("0x85"); a stalled one counts once answered.
    std::vector<std::string> commandsOf(const std::string& code)
    {
        std::vector<std::string> out;
        for (const std::string& line : daemon->commands())
            if (line.compare(0, 4 + code.size(), "cmd " + code) == 0
                && line.find(" ret ") != std::string::npos)
                out.push_back(line);
        return out;
    }
    std::vector<std::string> filesEnding(const std::string& extension) const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(cards.path))
            if (entry.path().extension() == extension)
                names.push_back(entry.path().filename().string());
        return names;
    }
    cBookKeeping& record() { return *machine->getBookKeeping(); }

    dbtest::KeyFile keyFile;
    dbfake::FakeServer server{"dbserver",
                              {"--keys", keyFile.path, "--serial", dbtest::kSERIAL, "--place",
                               std::to_string(dbtest::kPLACE_ID)}};
    int connection = 0; // the server's next connection
    Torv_Database_Client network;
    Torv_Database_Client local;
    cPlayerDB_C serverDb{&network, &local};
    std::unique_ptr<car_harness::Inputs> inputs;
    cCreditAM* credit = nullptr;
    uint32_t clock = 100000;
    cSequence* current = nullptr;
    std::vector<int32_t> road;
    bool savedKeyboard = false;
    bool savedJoystick = false;
};

TEST_F(RealVisitEndTest, TheRecordGoesToTheServerAndTheCardIsWrittenPrintedAndGivenBack)
{
    ASSERT_EQ(card->unitEnabled, 1);
    readIn("held.crd", uint16_t(cardunit::kWRITES_LEFT_BASE + 10)); // nine after this write
    ASSERT_FALSE(HasFatalFailure());
    const int updateAt = connection;
    server.reply(connection++, Block(1));
    const std::vector<std::string> writesBefore = commandsOf("0x85");

    auto* exit = new seqUserExit(&cardJob);
    start(exit);
    ASSERT_TRUE(runTo(X::GameOver));
    EXPECT_GE(exit->bellCount, 1) << "the bell rang as the eject began";
    const uint32_t overAt = clock;
    ASSERT_TRUE(runTo(X::ClearFontCache));
    EXPECT_EQ(clock - overAt, (3000 + kFRAME - 1) / kFRAME * kFRAME);
    int ticks = 0;
    while (frame())
        ++ticks;
    EXPECT_EQ(ticks, 6) << "six ticks, the sixth past 5 ends it";
    EXPECT_EQ(road, (std::vector<int32_t>{X::Initialize, X::WaitCard, X::UpdateDB, X::CardUpdate,
                                          X::DecPowerCheatCounter, X::CardPrint, X::CardEject,
                                          X::GameOver, X::ClearFontCache}));

    // The server got the play's record of this user, once.
    const dbfake::Bytes update = server.request(updateAt);
    ASSERT_FALSE(update.empty());
    EXPECT_EQ(dbfake::u16(update, 0), kUPDATE_REQUEST);
    EXPECT_EQ(dbfake::u32(update, 4), real_card::kUSER);
    EXPECT_EQ(server.requestCount(), connection);
    EXPECT_EQ(card->flagWord & cCardIF::FLAG_SERVER_PENDING, 0u);
    EXPECT_EQ(record().getNetError(X::kUPDATE_NET_ERROR), 0);

    // The card: one write more, counted against its writes left; printed with nine left; ejected.
    std::vector<std::string> writes = commandsOf("0x85");
    ASSERT_GT(writes.size(), writesBefore.size());
    writes.erase(writes.begin(), writes.begin() + long(writesBefore.size()));
    for (const std::string& line : writes)
        EXPECT_NE(line.find("ret 0x00"), std::string::npos) << line;
    sCardFileHeader header;
    std::vector<uint8_t> image;
    ASSERT_TRUE(readCard("held.crd", &header, &image));
    EXPECT_EQ(header.writesLeft, uint16_t(cardunit::kWRITES_LEFT_BASE + 9));
    EXPECT_EQ(filesEnding(".pbm").size(), 1u) << "printed at nine writes left";
    EXPECT_FALSE(commandsOf("0x8a").empty()) << "the card given back";
    EXPECT_FALSE(card->isInserted());
}

TEST_F(RealVisitEndTest, WithoutACardTheGameOverEnds3000MsAndSixTicksLaterAskingNothing)
{
    session->setCardMode(cGameSession::CARD_MODE_NONE);
    record().inGame();
    const size_t answered = daemon->commands().size();
    auto* exit = new seqUserExit(&cardJob);
    start(exit);
    ASSERT_TRUE(runTo(X::GameOver, 4));
    const uint32_t overAt = clock;
    ASSERT_TRUE(runTo(X::ClearFontCache));
    EXPECT_EQ(clock - overAt, (3000 + kFRAME - 1) / kFRAME * kFRAME);
    int ticks = 0;
    while (frame())
        ++ticks;
    EXPECT_EQ(ticks, 6);
    EXPECT_EQ(road, (std::vector<int32_t>{X::Initialize, X::GameOver, X::ClearFontCache}));
    EXPECT_EQ(daemon->commands().size(), answered) << "no card request";
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(RealVisitEndTest, AFailedUpdateIsTriedThreeTimesAndTheCardStillWritten)
{
    struct Row
    {
        const char* name;
        std::vector<bool> accepted; // the server's answer to each attempt
        uint16_t netErrors;
        bool pending;
    };
    const Row rows[] = {
        {"every attempt refused", {false, false, false}, 2, true},
        {"the third accepted", {false, false, true}, 2, false},
    };
    int visit = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        session = std::make_unique<cGameSession>();
        cGameSession::_pInstance = session.get();
        session->initialize();
        readIn("visit" + std::to_string(visit++) + ".crd",
               uint16_t(cardunit::kWRITES_LEFT_BASE + 11)); // ten after this write
        ASSERT_FALSE(HasFatalFailure());
        const int firstUpdate = connection;
        // A refusal is a reply of another kind than the acknowledgement.
        for (const bool accepted : row.accepted)
            server.reply(connection++, accepted ? Block(1) : Block(23));
        const uint16_t before = record().getNetError(X::kUPDATE_NET_ERROR);
        const size_t writesBefore = commandsOf("0x85").size();

        auto* exit = new seqUserExit(&cardJob);
        start(exit);
        ASSERT_TRUE(runTo(X::UpdateDB));
        const uint32_t firstAt = clock;
        ASSERT_TRUE(runTo(X::CardUpdate));
        EXPECT_GE(clock - firstAt, 2000u * 3) << "each attempt waited for 2000 ms at least";
        EXPECT_EQ(saw(X::UpdateDBError), row.pending);
        EXPECT_EQ(record().getNetError(X::kUPDATE_NET_ERROR) - before, row.netErrors);
        EXPECT_EQ((card->flagWord & cCardIF::FLAG_SERVER_PENDING) != 0, row.pending);
        EXPECT_EQ(monitor.bDBServerAlive.load(), !row.pending);
        EXPECT_TRUE(runOut());
        for (int at = firstUpdate; at < connection; ++at)
            EXPECT_EQ(dbfake::u16(server.request(at), 0), kUPDATE_REQUEST) << "attempt " << at;
        EXPECT_EQ(server.requestCount(), connection) << "three attempts, no fourth";
        EXPECT_GT(commandsOf("0x85").size(), writesBefore) << "the card is written all the same";
        EXPECT_TRUE(filesEnding(".pbm").empty()) << "no print at ten writes left";
        EXPECT_TRUE(saw(X::CardEject));
        monitor.bDBServerAlive = true;
    }
}

TEST_F(RealVisitEndTest, TheBellRingsWhileTheUnitHoldsTheCardAndAFailedEjectIsTriedAgain)
{
    readIn("slow.crd", uint16_t(cardunit::kWRITES_LEFT_BASE + 50));
    ASSERT_FALSE(HasFatalFailure());
    server.reply(connection++, Block(1));
    daemon->send("stall 138"); // the next eject is answered only once it is cancelled
    const size_t ejectsBefore = commandsOf("0x8a").size();

    auto* exit = new seqUserExit(&cardJob);
    start(exit);
    ASSERT_TRUE(runTo(X::CardEject));
    std::vector<int32_t> rungAt;
    int32_t bells = 0;
    while (exit->stateCount == 0 || cTimer::now() - exit->bellStart < 2400) {
        ASSERT_TRUE(frame());
        ASSERT_EQ(exit->state, X::CardEject);
        if (exit->bellCount != bells) {
            bells = exit->bellCount;
            rungAt.push_back(cTimer::now() - exit->bellStart);
        }
    }
    ASSERT_EQ(rungAt.size(), 3u);
    EXPECT_EQ(rungAt[0], int32_t(kFRAME));
    EXPECT_EQ(rungAt[1], int32_t((1130 + kFRAME - 1) / kFRAME * kFRAME));
    EXPECT_EQ(rungAt[2], int32_t((2260 + kFRAME - 1) / kFRAME * kFRAME));

    // The unit gives up: the error waits 500 ms for Start with View Change, then the eject again.
    card->reqCancel();
    ASSERT_TRUE(runTo(X::CardEjectError));
    ASSERT_NE(exit->errorDialog, nullptr);
    EXPECT_EQ(exit->errorDialog->errorNumber, 400) << "not carried out";
    press(K::KEY_START | K::KEY_VIEW_CHANGE);
    EXPECT_EQ(exit->state, X::CardEjectError) << "not before 500 ms";
    for (int i = 0; i < 40; ++i)
        frame();
    gesture();
    ASSERT_TRUE(runTo(X::GameOver))
        << "in state " << exit->state << " after " << daemon->commands().size() << " commands";
    const std::vector<std::string> ejects = commandsOf("0x8a");
    ASSERT_EQ(ejects.size(), ejectsBefore + 2) << "the eject given up, then the one that worked";
    EXPECT_NE(ejects[ejectsBefore].find("ret 0x95"), std::string::npos) << ejects[ejectsBefore];
    EXPECT_NE(ejects[ejectsBefore + 1].find("ret 0x00"), std::string::npos);
    EXPECT_FALSE(card->isInserted());
    EXPECT_TRUE(runOut());
}

TEST_F(RealVisitEndTest, AnInterimCardIsPaidByCoinsDrawnOutRegisteredPrintedAndGivenOut)
{
    Block config(33);
    config.w32(4 + 4 * S::kCONFIG_INTERIM_INDEX, 1);
    server.reply(connection++, config);
    const int reissueAt = connection;
    server.reply(connection++, Block(1));
    const uint16_t issued = record().getCardIssued();
    const size_t ejectsBefore = commandsOf("0x8a").size(); // the start-up's

    auto* sale = new seqIssueInterimCard;
    start(sale);
    ASSERT_TRUE(runTo(S::IssueInterimCardPayment));
    EXPECT_EQ(credit->_nCreditMode, cCredit::CREDIT_MODE_CARD);
    const uint32_t paymentAt = clock;
    // A coin at 10 s starts the 15 s limit again: the payment is still open at 20 s.
    while (clock - paymentAt < 10000)
        ASSERT_TRUE(frame());
    inputs->insertCoins(0, 1);
    while (clock - paymentAt < 20000)
        ASSERT_TRUE(frame());
    EXPECT_EQ(sale->state, S::IssueInterimCardPayment);
    EXPECT_FALSE(sale->timeLimit->isExpired());
    inputs->insertCoins(0, 1);
    EXPECT_TRUE(runOut());

    // Initialize ends on its first tick: the unit holds no card.
    EXPECT_EQ(road,
              (std::vector<int32_t>{S::IssueInterimCardEnable, S::IssueInterimCardInform,
                                    S::IssueInterimCardPayment, S::IssueInterimCardExec0,
                                    S::IssueInterimCardExec1, S::IssueInterimCardEject, S::Exit}));
    EXPECT_EQ(credit->getCoins(), 0) << "both coins taken";
    EXPECT_EQ(credit->_nCreditMode, cCredit::CREDIT_MODE_NONE);
    EXPECT_EQ(record().getCardIssued(), issued + 1);
    EXPECT_EQ(dbfake::u16(server.request(0), 0), kCONFIG_REQUEST);
    const dbfake::Bytes reissue = server.request(reissueAt);
    ASSERT_FALSE(reissue.empty());
    EXPECT_EQ(dbfake::u16(reissue, 0), kREISSUE_REQUEST);
    EXPECT_EQ(dbfake::u32(reissue, 4), uint32_t(card->getCardID())) << "the drawn card's id";
    EXPECT_EQ(server.requestCount(), connection);

    const std::vector<std::string> drawn = filesEnding(".crd");
    ASSERT_EQ(drawn.size(), 1u) << "one card drawn out of the stock";
    EXPECT_EQ(commandsOf("0x8c").size(), 1u);
    EXPECT_EQ(commandsOf("0x8d").size(), 1u) << "made an interim card";
    EXPECT_EQ(filesEnding(".pbm").size(), 1u) << "printed";
    EXPECT_EQ(commandsOf("0x8a").size() - ejectsBefore, 1u) << "given out";
    EXPECT_FALSE(card->isInserted());
}

TEST_F(RealVisitEndTest, TheSaleEndsOnATimeOutAnEmptyStockerOrAJamWithoutACardLeftInTheUnit)
{
    struct Row
    {
        const char* name;
        bool freePlay;
        const char* control; // a control line for the daemon before the sale
        int32_t stop;        // the state the sale stops in
        size_t drawOuts;
        size_t ejects;
    };
    const Row rows[] = {
        {"one coin of two, then the time-out", false, "", S::Cancel, 0, 0},
        {"free play, the stocker empty", true, "stock 0", S::CardEmpty, 0, 0},
        {"free play, the card jams on its way out", true, "fail 140 129", S::CardErrorReEject, 1,
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        useCredit(row.freePlay);
        Block config(33);
        config.w32(4 + 4 * S::kCONFIG_INTERIM_INDEX, 1);
        server.reply(connection++, config);
        if (*row.control)
            daemon->send(row.control);
        const size_t drawOutsBefore = commandsOf("0x8c").size();
        const size_t ejectsBefore = commandsOf("0x8a").size();

        auto* sale = new seqIssueInterimCard;
        start(sale);
        if (!row.freePlay) {
            ASSERT_TRUE(runTo(S::IssueInterimCardPayment));
            inputs->insertCoins(0, 1);
        }
        const uint32_t from = clock;
        ASSERT_TRUE(runTo(row.stop));
        EXPECT_EQ(row.freePlay, !saw(S::IssueInterimCardPayment));
        switch (row.stop) {
        case S::Cancel:
            // The 15 s limit runs out after 15999 ms; the state changes at the next tick.
            EXPECT_GE(clock - from, 15999u);
            EXPECT_LE(clock - from, 15999u + 3 * kFRAME);
            EXPECT_EQ(credit->_nCreditMode, cCredit::CREDIT_MODE_NONE);
            break;
        case S::CardEmpty:
            for (int i = 0; i < 10; ++i)
                press(K::KEY_START);
            EXPECT_EQ(sale->state, S::CardEmpty) << "waits while the stocker is empty";
            daemon->send("stock 5");
            for (int i = 0; i < 10 && sale->state == S::CardEmpty; ++i)
                press(K::KEY_START);
            break;
        case S::CardErrorReEject:
            EXPECT_EQ(sale->errorDialog->errorNumber, 403);
            for (int i = 0; i < 40; ++i)
                frame(K::KEY_START);
            EXPECT_EQ(sale->state, S::CardErrorReEject) << "Start alone clears nothing";
            gesture();
            break;
        default:
            break;
        }
        EXPECT_TRUE(runOut());
        EXPECT_EQ(commandsOf("0x8c").size() - drawOutsBefore, row.drawOuts);
        EXPECT_EQ(commandsOf("0x8a").size() - ejectsBefore, row.ejects);
        EXPECT_FALSE(card->isInserted());
    }
}

} // namespace real_visit_end_test
#endif
