// The version up of cards in the older format on the card stage: the choice, the three roads of
// conversion, the declines and the write failures, each row pinning its road, its requests and
// its exit.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "layout/VldRecords.h"
#include "layout/VlkBranch.h"
#include "layout/VlkLeaf.h"
#include "layout/VlkTrunk.h"
#include "seq/entry/seqUserEntry.h"
#include "tests/seq/entry/CardSceneHarness.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/layout/cVeloTimeLeft.h"

namespace version_up_test {

using card_scene::kFRAME;
using E = seqUserEntry;

constexpr uint32_t kSTART = cUi::KEY_START;
constexpr uint32_t kVIEW = cUi::KEY_VIEW_CHANGE;
// Bits 11 and 16 together, 0x10800. The last test passes them to leave CardErrorHold, which Start
// and View Change do not end.
constexpr uint32_t kATTENDANT = (1u << 11) | (1u << 16);

// The module list a leaf of a branch plays (-1 its first), or -1000 without that leaf.
long leafMomlist(const cVeloObject* e, int32_t branchId, int32_t leafId)
{
    // A null effect, or one without a trunk, skips the loop and ends at -1000.
    const VlkTrunk* trunk = e ? e->getTrunk() : nullptr;
    for (uint32_t i = 0; trunk && i < trunk->GetBranchNum(); ++i) {
        const _vlkBranch* branch = trunk->GetBranchAt(i);
        // Branches are matched by the id in their data and not by their index; entries without
        // data are passed over.
        if (!branch || !branch->status.branchData || branch->status.branchData->branchId != branchId)
            continue;
        for (uint32_t c = 0; c < branch->status.leafControlNum; ++c) {
            const _vlkLeaf* leaf = branch->status.leafTable[c];
            if (leaf && leaf->status.leafControl && leaf->status.leafControl->leafId == leafId)
                return leaf->status.momlistId;
        }
    }
    // Far from the -1 a leaf can hold, so a missing leaf is not taken for one that plays its first
    // list.
    return -1000;
}

// Installed as seqUserEntry::minutesTillClose, so that a closing time cannot change the road a
// test expects.
int32_t noClosing()
{
    return cSystem::kCLOSE_TIME_OFF;
}

// An image of the older version; the conversion takes it to the current one.
void writeOlder(uint8_t* image, uint32_t userId)
{
    // The order matters: the licence is written in full, the version in its first two bytes is
    // then replaced, and the checksums come last because they have to cover the changed bytes.
    card_scene::writeLicence(image, userId, "VETERAN");
    const uint16_t older = cPlayerDataManager::kVERSION_PREVIOUS;
    std::memcpy(image, &older, 2);
    cCardIF::CalcAllCRC(image);
}

// Fixture for the version up: on top of the card stage it switches the closing time off and puts
// an image of the previous version on the card. The tests start the entry scene, insert the card
// and follow the states in path.
class VersionUpTest : public card_scene::Stage
{
public:
    void SetUp() override
    {
        Stage::SetUp();
        E::minutesTillClose = &noClosing;
        // The image has a user id other than 0. The offline-card row writes it again with id 0,
        // which it can do because row setups run after SetUp.
        writeOlder(card.image, 0x0BADCAFE);
    }
    void TearDown() override
    {
        Stage::TearDown();
        // The hook is static and outlives the fixture, so it has to be put back for other tests.
        E::minutesTillClose = saved;
    }
    // Inserts the card and runs to the choice.
    void toChoice()
    {
        // An ASSERT in here returns only from this helper. A caller that goes on to press keys
        // checks HasFatalFailure() first.
        entry = new seqUserEntry(&cardJob);
        start(entry);
        ASSERT_TRUE(runTo(E::InsertWait));
        card.insert();
        ASSERT_TRUE(runTo(E::CardVersionUpSelect));
        // Waits for step 3 of the state, where the choice is on show. running() ends the loop if
        // the scene stops earlier.
        while (running() && entry->stateCount < 3)
            frame();
    }
    // Cuts the road at the first visit to the given state and keeps everything after it, later
    // repeats included. With InsertWait, CardVersionUpCheckDB, CardVersionUpOffline and the second
    // as argument, the last two remain; a state never visited gives an empty list.
    std::vector<int32_t> from(int32_t first) const
    {
        std::vector<int32_t> tail;
        bool on = false;
        for (int32_t s : path) {
            on = on || s == first;
            if (on)
                tail.push_back(s);
        }
        return tail;
    }

    seqUserEntry* entry = nullptr;
    // Set when the fixture is constructed, before SetUp replaces the hook, so it stays right
    // through the repeated TearDown and SetUp of the rows.
    int32_t (*saved)() = E::minutesTillClose;
};

// One scenario: the setup, the keys pressed and the expected road, writes and exit. States before
// the server check are not compared.
struct Row
{
    const char* name;
    std::function<void(VersionUpTest&)> setup;
    std::vector<uint32_t> presses; // 600 ms apart, from the choice on
    std::vector<int32_t> road;     // from the server check on
    std::vector<unsigned long> writes;
    int32_t exit;
};

TEST_F(VersionUpTest, TheRoadsOfTheVersionUp)
{
    using V = VersionUpTest;
    const std::vector<Row> rows = {
        {"a card accepted: converted, the user version stored, written with 0 then 1",
         [](V& t) { t.online(); }, {kSTART},
         {E::CardVersionUpCheckDB, E::CardVersionUpEntry, E::CardVersionUpSelect,
          E::CardVersionUpNormal, E::CardVersionUpNormal_2, E::CardVersionUpDone,
          E::GetUserInfoDone},
         {0, 1}, E::EXIT_CARD_PLAY},
        {"a card with a pending update: its garage sent first",
         [](V& t) {
             t.online();
             // This bit alone moves the accepted card from the CardVersionUpNormal states to the
             // CardVersionUpUpdateDB ones; the writes stay 0 and then 1.
             t.card.flagWord = cCardIF::FLAG_SERVER_PENDING;
         },
         {kSTART},
         {E::CardVersionUpCheckDB, E::CardVersionUpEntry, E::CardVersionUpSelect,
          E::CardVersionUpUpdateDBSuppl, E::CardVersionUpUpdateDB_2, E::CardVersionUpUpdateDB_3,
          E::CardVersionUpDone, E::GetUserInfoDone},
         {0, 1}, E::EXIT_CARD_PLAY},
        {"an offline card: registered, written and sent at once",
         [](V& t) {
             t.online();
             writeOlder(t.card.image, 0);
         },
         {kSTART},
         {E::CardVersionUpCheckDB, E::CardVersionUpEntry, E::CardVersionUpSelect,
          E::CardVersionUpCreateDB, E::CardVersionUpCreateDB_2, E::CardVersionUpDone,
          E::GetUserInfoDone},
         {0, 1}, E::EXIT_CARD_PLAY},
        {"declined with View Change: given back unchanged",
         [](V& t) { t.online(); }, {kVIEW},
         {E::CardVersionUpCheckDB, E::CardVersionUpEntry, E::CardVersionUpSelect,
          E::CardVersionUpCancel},
         {}, E::EXIT_BRANCH_DECLINED},
        {"offline: given back unchanged", [](V&) {}, {},
         {E::CardVersionUpCheckDB, E::CardVersionUpOffline}, {}, E::EXIT_BRANCH_DECLINED},
        {"the user version refused with 5: an unusable card",
         [](V& t) {
             t.online();
             // The refusal comes before any write, so the list of writes stays empty and the card
             // goes back as it was.
             t.db.results["userVersion"] = {5};
         },
         {kSTART},
         {E::CardVersionUpCheckDB, E::CardVersionUpEntry, E::CardVersionUpSelect,
          E::CardVersionUpNormal, E::CardVersionUpCardErrorEject},
         {}, E::EXIT_BRANCH_DECLINED},
        {"a write failing once: the retry prompt, Start writes again",
         [](V& t) {
             t.online();
             // The failed write is recorded with its flags too, which is why this row expects 0
             // twice before the 1.
             t.card.errors["write"] = {402};
         },
         {kSTART, 0, 0, 0, 0, kSTART},
         {E::CardVersionUpCheckDB, E::CardVersionUpEntry, E::CardVersionUpSelect,
          E::CardVersionUpNormal, E::CardVersionUpNormal_2, E::CardVersionUpCardError,
          E::CardVersionUpNormal_2, E::CardVersionUpDone, E::GetUserInfoDone},
         {0, 0, 1}, E::EXIT_CARD_PLAY},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        row.setup(*this);
        // The offline road has just two states and never reaches the choice, so toChoice() would
        // fail there; such a row only inserts the card.
        if (row.road.size() > 2) {
            toChoice();
            ASSERT_FALSE(HasFatalFailure());
        } else {
            entry = new seqUserEntry(&cardJob);
            start(entry);
            ASSERT_TRUE(runTo(E::InsertWait));
            card.insert();
        }
        // An entry of 0 presses nothing and only lets 600 ms pass. In the retry row the second
        // Start therefore comes about 3 s after the first: five waits of 600 ms.
        for (uint32_t keys : row.presses) {
            runFor(600);
            frame(0, keys);
        }
        EXPECT_EQ(finish(), row.exit);
        EXPECT_EQ(from(E::CardVersionUpCheckDB), row.road);
        EXPECT_EQ(card.writeFlags, row.writes);
        // Applies to each declining row, whatever its reason: one eject, and no card left in play
        // in the session.
        if (row.exit == E::EXIT_BRANCH_DECLINED) {
            EXPECT_EQ(card.count("eject"), 1) << "the card is given back";
            EXPECT_EQ(session->getCardMode(), cGameSession::CARD_MODE_NONE);
        }
    }
}

TEST_F(VersionUpTest, ThirtySecondsWithoutAChoiceDecline)
{
    online();
    toChoice();
    // toChoice() has already used about a second of the limit, so 29,000 ms are left to wait from
    // here.
    const int32_t at = cTimer::now();
    EXPECT_EQ(finish(), E::EXIT_BRANCH_DECLINED);
    EXPECT_TRUE(visited(E::CardVersionUpCancel));
    EXPECT_GE(cTimer::now() - at, 30000 - 1000) << "the limit started a second before";
    EXPECT_TRUE(card.writeFlags.empty());
}

// The choice plays on the generated "KAI010_update_m": leaf 1 opens on list 0, leaf 0 shows the
// choice (list 1) after a second and closes (list 3) on the decision; the 30 s limit with 6
// warning seconds is shown meanwhile. No setter of the scene misses a module.
TEST_F(VersionUpTest, TheChoiceLayoutPlaysItsLists)
{
    // Has to be alive before the scene starts, so that it covers the setters called from the first
    // frame on.
    screentest::NoSetterMiss noMiss;
    online();
    entry = new seqUserEntry(&cardJob);
    start(entry);
    ASSERT_TRUE(runTo(E::InsertWait));
    card.insert();
    ASSERT_TRUE(runTo(E::CardVersionUpSelect));
    // The test does not use toChoice(), which runs on to step 3 and would miss the opening list
    // checked here.
    while (running() && entry->stateCount < 2)
        frame();
    frame();
    const cVeloEffect* layout = entry->versionUpLayout;
    ASSERT_NE(layout, nullptr);
    ASSERT_NE(layout->getTrunk(), nullptr) << "the layout is generated and loaded";
    EXPECT_EQ(leafMomlist(layout, 0, 1), 0);
    ASSERT_NE(entry->timeLimit, nullptr);
    EXPECT_EQ(entry->timeLimit->limit, 30);
    EXPECT_EQ(entry->timeLimit->warningSeconds, 6);
    EXPECT_TRUE(entry->timeLimit->visible);

    // A little more than the second the opening lasts, so step 3 has been reached whatever the
    // frame rounding.
    runFor(1100);
    ASSERT_EQ(entry->stateCount, 3);
    EXPECT_EQ(leafMomlist(layout, 0, 0), 1) << "the choice";
    frame(0, kSTART);
    frame();
    EXPECT_EQ(leafMomlist(layout, 0, 0), 3) << "the closing";
    EXPECT_FALSE(entry->timeLimit->visible) << "hidden at the decision";
    runFor(1100);
    // Reads the scene's member again; the local layout pointer must not be used once the effect is
    // released.
    EXPECT_EQ(entry->versionUpLayout, nullptr) << "released a second after the decision";
    EXPECT_TRUE(visited(E::CardVersionUpNormal));
    EXPECT_EQ(finish(), E::EXIT_CARD_PLAY);
}

TEST_F(VersionUpTest, TheFourthWriteFailureStopsWithTheCardKept)
{
    online();
    // One error for the first write and one for each of the three retries, so no write in this
    // test succeeds.
    card.errors["write"] = {402, 402, 402, 402};
    toChoice();
    ASSERT_FALSE(HasFatalFailure());
    frame(0, kSTART);
    // Each pass answers one prompt with Start and so causes the next write. The fourth failure
    // brings no prompt but goes to CardErrorHold, which is why the loop ends after three.
    for (int prompt = 0; prompt < 3; ++prompt) {
        ASSERT_TRUE(runTo(E::CardVersionUpCardError));
        while (running() && entry->stateCount < 2)
            frame();
        runFor(600);
        frame(0, kSTART);
    }
    ASSERT_TRUE(runTo(E::CardErrorHold));
    EXPECT_EQ(entry->versionUpErrorTries, 4);
    EXPECT_EQ(card.writeFlags.size(), 4u);
    // Both player keys for 5 s: neither may move the state on or eject the card.
    runFor(5000, kSTART | kVIEW);
    EXPECT_EQ(entry->state, E::CardErrorHold) << "only the attendant ends it";
    EXPECT_EQ(card.count("eject"), 0) << "the card stays in the unit";
    frame(kATTENDANT);
    EXPECT_EQ(finish(), E::EXIT_BRANCH_DECLINED);
    EXPECT_EQ(card.count("eject"), 1);
}

} // namespace version_up_test
