// The player's session on scripted children: each child made records its state and ends on its
// first tick with the result its script gives, after setting the session's card mode or record
// update flag as a card scene would; the session's table picks the next.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "app/main/cApplication.h"
#include "app/main/seqGame.h"
#include "cabinet/amBackup.h"
#include "cabinet/cBackup.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "player/cGameSession.h"
#include "player/cPlayerDataManager.h"
#include "race/camera/cCamera.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "seq/attract/seqLogo.h"
#include "tests/app/main/AppMainTestSupport.h"
#include "ui/layout/cVeloData.h"
#include "tests/app/main/ScriptedCard.h"

namespace session_test {

// What a scripted child does when it ends.
struct Step
{
    int32_t result;
    int32_t cardMode = -1; // -1 leaves it
    // Written to the session on every step, not only when true, so a flag raised by one child is
    // cleared again by the next child's step.
    bool updateNeeded = false;
};

// Shared by the tests and the children they script: the steps in the order they are played, the
// index of the step due next, and a record of what the table made. They are globals because a make
// function is handed only the game and a child only its tick, so neither could reach a test's own
// data.
std::vector<Step> g_script;
size_t g_next = 0;
std::vector<int32_t> g_made;

class ScriptedChild : public cSequence
{
public:
    void onTick(void*) override
    {
        // Past the end of the script a child ends with -99 and g_next still moves on. A session
        // that makes one child too many therefore leaves g_next above the script's size, which the
        // table test checks, instead of reading beyond the vector.
        const Step step = g_next < g_script.size() ? g_script[g_next] : Step{-99};
        ++g_next;
        if (cGameSession* session = cGameSession::_pInstance) {
            if (step.cardMode >= 0)
                session->setCardMode(cGameSession::CARD_MODE(step.cardMode));
            session->setRecordUpdateNeeded(step.updateNeeded);
        }
        // The result is stored before kill(), so it is in place by the time the session looks at
        // the ended child to pick the next one.
        result = step.result;
        kill();
    }
};

// Each state gets its own instance, so the record shows which row of the table was used. Car
// selection adds a second entry, 100 plus the kind the session had set when the child was made:
// kind 2 is recorded as CarSelect, 102.
template <int32_t kState>
cSequence* makeScripted(seqGame& game)
{
    g_made.push_back(kState);
    if (kState == seqGame::CarSelect)
        g_made.push_back(100 + game.carSelectKind);
    return new ScriptedChild;
}

// Stands in for the session's own table. The entry's row must stay first and the rating logo's
// last, since later tests copy this table and replace those two rows through front() and back().
const seqGame::Child kScripted[] = {
    {seqGame::UserEntry, "entry", &makeScripted<seqGame::UserEntry>},
    {seqGame::CreateCard, "create", &makeScripted<seqGame::CreateCard>},
    {seqGame::CarSelect, "car", &makeScripted<seqGame::CarSelect>},
    {seqGame::UserCheck, "check", &makeScripted<seqGame::UserCheck>},
    {seqGame::UserUpdate, "update", &makeScripted<seqGame::UserUpdate>},
    {seqGame::Garage, "garage", &makeScripted<seqGame::Garage>},
    {seqGame::GameModeSelect, "mode", &makeScripted<seqGame::GameModeSelect>},
    {seqGame::StoryMode, "story", &makeScripted<seqGame::StoryMode>},
    {seqGame::TimeAttackMode, "ta", &makeScripted<seqGame::TimeAttackMode>},
    {seqGame::NetBattleMode, "net", &makeScripted<seqGame::NetBattleMode>},
    {seqGame::VSBattleMode, "vs", &makeScripted<seqGame::VSBattleMode>},
    {seqGame::CustomShop, "shop", &makeScripted<seqGame::CustomShop>},
    {seqGame::UserExit, "exit", &makeScripted<seqGame::UserExit>},
    {seqGame::RatingLogo, "logo", &makeScripted<seqGame::RatingLogo>},
};

class SessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The backup is set up in the fixture's temporary folder before the machine is made and
        // its backup created, so a test neither reads nor leaves data elsewhere.
        ASSERT_EQ(amBackupInit(folder.path.c_str()), 0);
        machine = std::make_unique<cSystem>();
        cSystem::_pInstance = machine.get();
        machine->getBackup()->create();
        cSequenceManager::_pInstance = &manager;
        seqGame::children = kScripted;
        seqGame::childCount = int32_t(sizeof(kScripted) / sizeof(kScripted[0]));
        g_script.clear();
        g_made.clear();
        g_next = 0;
    }
    void TearDown() override
    {
        // A test that stopped early may leave sequences registered. They get up to 8 frames to
        // finish while the machine and the scripted table are still in place; only then are the
        // globals put back.
        for (int i = 0; i < 8 && manager.orderCount > 0; ++i)
            manager.routine(false);
        seqGame::children = seqGame::kChildren;
        seqGame::childCount = seqGame::kChildCount;
        cSequenceManager::_pInstance = nullptr;
        // Covers a session object left behind by a test that did not run to its end; after a
        // normal end the pointer is null and the delete does nothing. It goes before the machine
        // does.
        delete cGameSession::_pInstance;
        cGameSession::_pInstance = nullptr;
        cSystem::_pInstance = nullptr;
        machine.reset();
        amBackupExit();
    }
    // Runs a session to its end; the frames it took, -1 when it did not end.
    int run(bool cardUnit, int32_t region = cSystem::REGION_JAPAN)
    {
        // Both settings are made before the session is registered, because the card unit decides
        // its first child (entry with one, car selection without) and the region decides whether
        // the rating logo follows.
        machine->_config._bCardRwEnable = cardUnit;
        machine->_nRegion = region;
        game = new seqGame;
        const int32_t slot = manager.regist(game, -1);
        // Each frame moves the clock on by 16 ms and runs the manager once; an empty slot means
        // the session has gone. The count starts at 0, so callers test for 0 or more. After a
        // normal return the game member no longer points to a live session.
        for (int frame = 0; frame < 200; ++frame) {
            cTimer::advanceFrame(uint32_t(cTimer::_nFrameTime) + 16u);
            manager.routine(false);
            if (!manager.get(slot))
                return frame;
        }
        // 200 frames are far more than the scripts here need, so a table that loops fails the test
        // instead of hanging it.
        return -1;
    }

    appmaintest::TempFolder folder;
    std::unique_ptr<cSystem> machine;
    cSequenceManager manager;
    seqGame* game = nullptr;
};

constexpr int32_t kCAR0 = 100; // car selection made with entry kind 0
constexpr int32_t kCAR1 = 101;
constexpr int32_t kCAR2 = 102;

TEST_F(SessionTest, EveryRowOfTheTableLeadsToItsChild)
{
    using G = seqGame;
    struct Row
    {
        const char* name;
        bool cardUnit;
        int32_t region;
        // One step for each child expected, in order, the closing children included.
        std::vector<Step> script;
        // Longer than the script by one for each car selection, as that child records two entries.
        std::vector<int32_t> made;
    };
    // How to read a row, with "new card with a car bought": entry gives 2, so card creation is
    // made; it gives 2 and sets card mode 1, so car selection is made with kind 1; 1 leads to the
    // update, 3 to mode selection, 4 to the net battle. With card mode 1 the shop follows, then
    // the session end: eight steps, nine entries. In "new card declined" creation gives 1 with
    // card mode 0, so the kind is 0 and the versus battle leads straight to the session end.
    const Row rows[] = {
        {"entry gives up", true, cSystem::REGION_JAPAN, {{-1}}, {G::UserEntry}},
        {"no card unit: car selection first", false, cSystem::REGION_JAPAN,
         {{0}, {2}, {0}, {0}},
         {G::CarSelect, kCAR0, G::GameModeSelect, G::StoryMode, G::UserExit}},
        {"entry 1: no card, story, session end", true, cSystem::REGION_JAPAN,
         {{1, 0}, {0}, {2}, {0}, {0}},
         {G::UserEntry, G::CarSelect, kCAR0, G::GameModeSelect, G::StoryMode, G::UserExit}},
        {"entry 3 as 1", true, cSystem::REGION_JAPAN, {{3, 0}, {0}, {3}, {0}, {0}},
         {G::UserEntry, G::CarSelect, kCAR0, G::GameModeSelect, G::TimeAttackMode, G::UserExit}},
        {"new card with a car bought: kind 1, then the update", true, cSystem::REGION_JAPAN,
         {{2}, {2, 1}, {1}, {3}, {4}, {0}, {0}, {0}},
         {G::UserEntry, G::CreateCard, G::CarSelect, kCAR1, G::UserUpdate, G::GameModeSelect,
          G::NetBattleMode, G::CustomShop, G::UserExit}},
        {"new card declined: kind 0", true, cSystem::REGION_JAPAN,
         {{2}, {1, 0}, {2}, {0}, {5}, {0}, {0}},
         {G::UserEntry, G::CreateCard, G::CarSelect, kCAR0, G::UserUpdate, G::GameModeSelect,
          G::VSBattleMode, G::UserExit}},
        {"card check with a new card: mode selection", true, cSystem::REGION_JAPAN,
         {{4, 1}, {0}, {5}, {1}, {4}, {0}, {0}, {0}},
         {G::UserEntry, G::UserCheck, G::GameModeSelect, G::VSBattleMode, G::GameModeSelect,
          G::NetBattleMode, G::CustomShop, G::UserExit}},
        {"existing card: garage, a car bought", true, cSystem::REGION_JAPAN,
         {{4, 2}, {0}, {1}, {1}, {2}, {2}, {0}, {0}, {0}},
         {G::UserEntry, G::UserCheck, G::Garage, G::CarSelect, kCAR2, G::UserUpdate,
          G::GameModeSelect, G::StoryMode, G::CustomShop, G::UserExit}},
        {"garage with the record changed: update", true, cSystem::REGION_JAPAN,
         {{4, 2}, {0}, {0, -1, true}, {0}, {2}, {0}, {0}, {0}},
         {G::UserEntry, G::UserCheck, G::Garage, G::UserUpdate, G::GameModeSelect,
          G::StoryMode, G::CustomShop, G::UserExit}},
        {"garage unchanged: mode selection", true, cSystem::REGION_JAPAN,
         {{4, 2}, {0}, {7}, {2}, {0}, {0}, {0}},
         {G::UserEntry, G::UserCheck, G::Garage, G::GameModeSelect, G::StoryMode, G::CustomShop,
          G::UserExit}},
        {"US: the rating logo after the session end", true, cSystem::REGION_USA,
         {{1, 0}, {0}, {2}, {0}, {0}, {0}},
         {G::UserEntry, G::CarSelect, kCAR0, G::GameModeSelect, G::StoryMode, G::UserExit,
          G::RatingLogo}},
        {"an unlisted result: the session end", true, cSystem::REGION_JAPAN,
         {{4, 2}, {0}, {0}, {9}, {0}}, {G::UserEntry, G::UserCheck, G::Garage,
                                        G::GameModeSelect, G::UserExit}},
        {"card check without a card: the session end", true, cSystem::REGION_JAPAN,
         {{4, 0}, {0}, {0}}, {G::UserEntry, G::UserCheck, G::UserExit}},
        {"update result 4 is not listed", true, cSystem::REGION_JAPAN,
         {{2}, {1, 1}, {1}, {4}, {0}}, {G::UserEntry, G::CreateCard, G::CarSelect, kCAR0,
                                       G::UserUpdate, G::UserExit}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // SetUp runs once for the whole test, so the script, the record and the index are set
        // afresh for each row.
        g_script = row.script;
        g_made.clear();
        g_next = 0;
        EXPECT_GE(run(row.cardUnit, row.region), 0);
        EXPECT_EQ(g_made, row.made);
        // Equality catches both directions: a smaller index means the session ended early, a
        // larger one that it made children the script does not cover.
        EXPECT_EQ(g_next, row.script.size()) << "every scripted child ran";
        EXPECT_EQ(cGameSession::_pInstance, nullptr) << "the session is deleted on exit";
    }
}

TEST_F(SessionTest, AChildNotInTheProgramEndsTheSessionWithResultOne)
{
    // A table whose first child is not in the program.
    static const seqGame::Child table[] = {{seqGame::UserEntry, "seqUserEntry", nullptr}};
    // The table is static because the session reads it through a bare pointer that stays set until
    // TearDown. The card unit is switched on so that the session starts with the entry, the one
    // state this table lists.
    seqGame::children = table;
    seqGame::childCount = 1;
    machine->_config._bCardRwEnable = true;
    game = new seqGame;
    const int32_t slot = manager.regist(game, -1);
    // Run by hand rather than through run(), since the missing child's name and the result have to
    // be read after the first frame, while the session is still registered.
    manager.routine(false);
    ASSERT_NE(manager.get(slot), nullptr);
    EXPECT_STREQ(game->missingChild, "seqUserEntry");
    EXPECT_EQ(game->result, 1);
    for (int frame = 0; frame < 4 && manager.get(slot); ++frame)
        manager.routine(false);
    EXPECT_EQ(manager.get(slot), nullptr);
}

TEST_F(SessionTest, TheSessionPlacesTheMainCameraForTheMenus)
{
    cCameraInterface cameras;
    cCameraInterface::_pInstance = &cameras;
    ASSERT_GE(cameras.attachMainChannel(), 0);
    cCamera* camera = cameras.getMainChannel()->getCurrent();
    ASSERT_NE(camera, nullptr);
    // The shortest session: the entry gives up and no other child is made. The camera belongs to
    // the test, so the placement can still be read after the session has gone.
    g_script = {{-1}};
    EXPECT_GE(run(true), 0);
    EXPECT_FLOAT_EQ(camera->position.x, 1.2f);
    EXPECT_FLOAT_EQ(camera->position.y, 1.8f);
    EXPECT_FLOAT_EQ(camera->position.z, 5.5f);
    EXPECT_FLOAT_EQ(camera->interest.x, 0.6f);
    EXPECT_FLOAT_EQ(camera->interest.y, 1.0f);
    EXPECT_FLOAT_EQ(camera->interest.z, 0.0f);
    _sSerial::_sMatrix34 expected;
    // The expected view is worked out from the camera's own position and interest, so this part
    // checks that the matrix was brought up to date with them, separately from the values checked
    // above.
    ASSERT_TRUE(cCamera::lookAt(expected, camera->position, camera->interest));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(camera->view.m[r][c], expected.m[r][c]) << r << "," << c;
    // The interface is a local of this test, so the global pointer is cleared before it goes out
    // of scope; TearDown may still run the manager.
    cCameraInterface::_pInstance = nullptr;
}

TEST_F(SessionTest, ASettledCardJobIsNotWaitedFor)
{
    cJobDesc job;
    EXPECT_TRUE(seqGame::isJobSettled(job));
    job.state = cJobDesc::STATE_DONE;
    EXPECT_TRUE(seqGame::isJobSettled(job));
    job.state = cJobDesc::STATE_CANCELLED;
    EXPECT_TRUE(seqGame::isJobSettled(job));
    job.state = cJobDesc::STATE_RUNNING;
    EXPECT_FALSE(seqGame::isJobSettled(job));
    job.state = cJobDesc::STATE_IDLE;
    // Nothing in this test would ever change the job's state, so the call has to return without
    // waiting and leave the idle job as it was.
    seqGame::settleCardJob(job);
    EXPECT_EQ(job.getState(), cJobDesc::STATE_IDLE);
}

// A card unit whose read is answered on a thread of its own, as the unit's client answers: the
// answer to a read already on its way lands in the job's buffer 150 ms after the cancel, and
// only then does the job settle, cancelled.
class AnsweringCard : public scripted_card::Card
{
public:
    static constexpr int kANSWER_MS = 150;
    // The job of the read under way; null when there is none to cancel.
    cJobDesc* reading = nullptr;
    bool sessionAtCancel = false; // the session and its card image were there at the cancel
    // Atomic because the answering thread raises it while the test's thread reads it.
    std::atomic<int> answers{0};
    std::thread answerer;

    ~AnsweringCard() override
    {
        // The thread uses this object's members, and destroying a std::thread that is still
        // joinable ends the program, so it is joined first.
        if (answerer.joinable())
            answerer.join();
    }
    void reqRead(cJobDesc* job, DATA_ACCESS_REGION) override
    {
        log.push_back("read");
        // The read is only marked as running and the call returns. No answer is sent until a
        // cancel comes, so the job stays unsettled for as long as the test needs.
        job->state.store(cJobDesc::STATE_RUNNING);
        reading = job;
    }
    int reqCancel() override
    {
        log.push_back("cancel");
        cJobDesc* job = reading;
        // Cleared at once, so a second cancel finds no job and returns early. Otherwise it would
        // assign to a thread that may still be joinable, which ends the program.
        reading = nullptr;
        if (!job)
            return 1;
        const cGameSession* session = cGameSession::_pInstance;
        const cPlayerDataManager* data = session ? session->getPlayerDataManager() : nullptr;
        // Checked at the moment of the cancel: the session must still be there and the job must
        // still point into its card image, because the answer will be written to that address.
        sessionAtCancel = data && job->buffer == data->image;
        // The order matters. The buffer is filled and the answer counted before the state changes,
        // because CANCELLED lets the waiting session go on and delete both the image and the game
        // that holds the job. Nothing may touch the job after that store. The job is captured by
        // value, as the member is already null.
        answerer = std::thread([this, job] {
            std::this_thread::sleep_for(std::chrono::milliseconds(kANSWER_MS));
            std::memset(job->buffer, 0x5A, cCardIF::kBASIC_SIZE);
            answers.fetch_add(1);
            job->state.store(cJobDesc::STATE_CANCELLED);
        });
        return 1;
    }
};

// The card entry: reads the card's basic data into the session's card image on the session's
// card job and waits.
class ReadingEntry : public cSequence
{
public:
    explicit ReadingEntry(cJobDesc* job) : job(job) {}
    void onTick(void*) override
    {
        // The read is requested on the first tick only. The child does not end itself, so the
        // session stays in its entry with the job running until it is killed from outside.
        if (started)
            return;
        started = true;
        if (cGameSession* session = cGameSession::_pInstance)
            session->getPlayerDataManager()->readBasicCardData(job, false);
    }
    cJobDesc* job;
    bool started = false;
};

cSequence* makeReadingEntry(seqGame& game)
{
    // The job is the game's own member, the one the session has to settle before it goes.
    return new ReadingEntry(&game.cardJob);
}

// A session ended while the card is read (the operator's test switch, say): the read is
// cancelled and waited for while the session and the card image it reads into still stand.
TEST_F(SessionTest, ACardJobStillRunningAtTheEndIsSettledBeforeTheSessionGoes)
{
    std::vector<seqGame::Child> table(std::begin(kScripted), std::end(kScripted));
    table.front().make = &makeReadingEntry;
    seqGame::children = table.data();
    AnsweringCard card;
    cCardIF::pInstance = &card;
    machine->_config._bCardRwEnable = true;
    game = new seqGame;
    const int32_t slot = manager.regist(game, -1);
    for (int frame = 0; frame < 4; ++frame)
        manager.routine(false);
    // A single "read" after four frames shows that the entry was reached and asked just once. The
    // job must be running here, or the kill below would have nothing to settle.
    ASSERT_EQ(card.log, (std::vector<std::string>{"read"}));
    ASSERT_EQ(game->cardJob.getState(), cJobDesc::STATE_RUNNING);
    game->kill();
    // The answer is delayed by real sleep, so the wait is measured on the steady clock and not in
    // frames. Eight frames that did not wait would be over long before 150 ms.
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 8 && manager.get(slot); ++frame)
        manager.routine(false);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(manager.get(slot), nullptr);
    EXPECT_EQ(card.log, (std::vector<std::string>{"read", "cancel"}));
    EXPECT_TRUE(card.sessionAtCancel) << "the session was deleted before the cancel";
    EXPECT_EQ(card.answers.load(), 1) << "the answer landed before the session went";
    EXPECT_GE(waited, std::chrono::milliseconds(AnsweringCard::kANSWER_MS));
    EXPECT_EQ(cGameSession::_pInstance, nullptr);
    cCardIF::pInstance = nullptr;
}

// The rating logo: stays until told, records the signals the session sends down.
std::vector<long> g_signals;
// Tells the logo to end on its next tick; a global, so the test can end it without holding a
// pointer to it.
bool g_logoDone = false;

class SignalledLogo : public cSequence
{
public:
    void onTick(void*) override
    {
        if (g_logoDone)
            kill();
    }
    bool parentSignalHandler(long, long signal, void*) override
    {
        // Only the signal's number is kept, in order of arrival, so the test can compare the whole
        // sequence at once.
        g_signals.push_back(signal);
        return true;
    }
};

cSequence* makeLogo(seqGame&)
{
    g_made.push_back(seqGame::RatingLogo);
    return new SignalledLogo;
}

TEST_F(SessionTest, DuringTheRatingLogoStartAndCoinsAreSignalledDown)
{
    std::vector<seqGame::Child> table(std::begin(kScripted), std::end(kScripted));
    table.back().make = &makeLogo;
    seqGame::children = table.data();
    auto owned = std::make_unique<scripted_card::Credit>();
    // The machine takes ownership of the credit; this pointer is kept to change the coins later
    // and is good for as long as the machine holds it.
    scripted_card::Credit* credit = owned.get();
    machine->setCredit(std::move(owned));
    cUi input;
    cUi::pInstance = &input;
    g_signals.clear();
    g_logoDone = false;
    // Five steps for entry, car selection, mode selection, story and session end. The logo takes
    // none, since it is not a scripted child.
    g_script = {{1, 0}, {0}, {2}, {0}, {0}};
    machine->_config._bCardRwEnable = true;
    machine->_nRegion = cSystem::REGION_USA;
    credit->coins = 2;
    game = new seqGame;
    const int32_t slot = manager.regist(game, -1);
    // The key is set as both newly pressed and held for one frame; the next call with 0 releases
    // it.
    auto frame = [&](uint32_t pressed) {
        input._ulTrigger = pressed;
        input._ulStatus = pressed;
        cTimer::advanceFrame(uint32_t(cTimer::_nFrameTime) + 16u);
        manager.routine(false);
    };
    for (int i = 0; i < 40 && game->state != seqGame::RatingLogo; ++i)
        frame(0);
    ASSERT_EQ(game->state, seqGame::RatingLogo);
    EXPECT_EQ(game->coinCount, 2) << "the coins seen when the logo starts";
    frame(0);
    EXPECT_TRUE(g_signals.empty()) << "no coin inserted yet";
    // From 2 coins to 3 gives one coin signal. The count stays at 3 during the start frame, which
    // adds only the start signal, and the drop back to 2 adds nothing, so exactly two signals are
    // expected.
    credit->coins = 3;
    frame(0);
    frame(cUi::KEY_START);
    credit->coins = 2; // a coin taken: nothing is sent
    frame(0);
    EXPECT_EQ(g_signals, (std::vector<long>{seqGame::kSIGNAL_COIN, seqGame::kSIGNAL_START}));
    g_logoDone = true;
    for (int i = 0; i < 8 && manager.get(slot); ++i)
        frame(0);
    EXPECT_EQ(manager.get(slot), nullptr) << "the session ends with the logo";
    cUi::pInstance = nullptr;
}

} // namespace session_test

namespace session_test {

// The session's own rating logo after a US session: the layout, mask and show time it is made
// with, and its two ends (a coin sent down; its show time run out).
TEST_F(SessionTest, AUsSessionEndsWithTheRatingLogoScreen)
{
    std::vector<seqGame::Child> table(std::begin(kScripted), std::end(kScripted));
    const seqGame::Child* real = nullptr;
    // The logo's row is looked up by its state, so the test does not depend on where the session's
    // own table lists it.
    for (int32_t i = 0; i < seqGame::kChildCount; ++i)
        if (seqGame::kChildren[i].state == seqGame::RatingLogo)
            real = &seqGame::kChildren[i];
    ASSERT_NE(real, nullptr);
    ASSERT_NE(real->make, nullptr) << "the logo is in the program";
    // Only the logo is real; the children before it stay scripted, so the session gets there in a
    // few frames.
    table.back() = *real;
    seqGame::children = table.data();
    auto owned = std::make_unique<scripted_card::Credit>();
    scripted_card::Credit* credit = owned.get();
    machine->setCredit(std::move(owned));
    cTimer timer;
    cTimer::_pInstance = &timer;
    const std::string layout = VELO_GAMEPATH(seqGame::kRATING_STEM);
    EXPECT_NE(layout.find("A012_rating_l"), std::string::npos) << layout;

    struct Case
    {
        const char* name;
        bool coin; // a coin goes in while the logo shows; else its show time runs out
        int32_t logoResult;
    };
    const Case cases[] = {{"a coin ends it at once", true, 4}, {"it ends after 5 s", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_script = {{1, 0}, {0}, {2}, {0}, {0}};
        g_next = 0;
        machine->_config._bCardRwEnable = true;
        machine->_nRegion = cSystem::REGION_USA;
        // The coin case leaves one coin in, so the count is put back before the next session
        // starts.
        credit->coins = 0;
        game = new seqGame;
        const int32_t slot = manager.regist(game, -1);
        auto frame = [&](uint32_t ms) {
            cTimer::advanceFrame(uint32_t(cTimer::_nFrameTime) + ms);
            manager.routine(false);
        };
        ::testing::internal::CaptureStdout();
        // Standard output is captured from here until the session has ended, so that a message
        // about a child not being in the program can be looked for afterwards.
        for (int i = 0; i < 40 && game->state != seqGame::RatingLogo; ++i)
            frame(16);
        ASSERT_EQ(game->state, seqGame::RatingLogo);
        frame(16); // the logo's first tick
        auto* logo = dynamic_cast<seqLogo*>(manager.get(game->firstChild));
        ASSERT_NE(logo, nullptr) << "the session shows the logo";
        EXPECT_STREQ(logo->layoutName, layout.c_str());
        EXPECT_EQ(logo->mask, uint32_t(seqLogo::MASK_COIN | seqLogo::MASK_PLAY));
        EXPECT_EQ(logo->showTimeMs, 5000u);
        EXPECT_FLOAT_EQ(logo->speed, 1.0f);
        // Kept now, because the session's first child may be another one or none after the logo
        // ends.
        const int32_t logoSlot = game->firstChild;
        int32_t ended = -1;
        if (c.coin) {
            credit->coins = 1;
            frame(16);
            // After one frame the logo is marked as exiting but still exists, so its result can be
            // read.
            EXPECT_EQ(logo->nextLife, cSequence::LIFE_EXITING) << "ended by the coin";
            ended = logo->result;
        } else {
            frame(4000);
            EXPECT_EQ(manager.get(logoSlot), logo) << "still up after 4 s";
            // 4000 + 1001 = 5001 ms since the logo's first tick, just over its show time of 5000
            // ms.
            frame(1001);
            // The result is read only while the slot still holds this logo. If it has already
            // gone, ended stays -1 and the check below fails without touching a deleted object.
            if (manager.get(logoSlot) == logo)
                ended = logo->result;
        }
        EXPECT_EQ(ended, c.logoResult);
        for (int i = 0; i < 8 && manager.get(slot); ++i)
            frame(16);
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(manager.get(slot), nullptr) << "the session ends with the logo";
        EXPECT_EQ(out.find("is not in the program yet"), std::string::npos) << out;
    }
    cTimer::_pInstance = nullptr;
}

} // namespace session_test
