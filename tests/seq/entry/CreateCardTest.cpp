// Card creation on the card stage: the purchase, the draw-out and check, the avatar, name and
// home choices and the first write, with the stock, draw-out and issue failures; and the lists
// and record helpers the scene fills the new player's record with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "seq/entry/cAvatarSelect.h"
#include "seq/entry/cHomeAreaSelect.h"
#include "seq/entry/seqCreateCard.h"
#include "app/TextHelpers.h"
#include "engine/system/sSystem.h"
#include "tests/seq/entry/CardSceneHarness.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/rscDialogMessages.h"
#include "ui/screens/cVeloErrorDialog.h"

namespace create_card_test {

using card_scene::kFRAME;
using C = seqCreateCard;

// Installed as the scene's random source by SetUp. With the draw fixed, the avatar parts do not
// vary from run to run, so the first test can compare part ids one by one.
int fixedRandom()
{
    return 2; // r = ((2 / 2) % 999) % 3 = 1: male row 1, female row 4
}

// The card stage with scripted credits and a fixed random source. ThePurchaseAndItsFailures calls
// TearDown and SetUp itself for each row, so the pair must stay repeatable on one fixture object.
class CreateCardTest : public card_scene::Stage
{
public:
    void SetUp() override
    {
        // The stage goes first because it creates the machine that takes the credits below.
        Stage::SetUp();
        auto owned = std::make_unique<card_scene::Credit>();
        // The raw pointer is taken before the move, which empties `owned`. The machine holds the
        // object from then on, so `credit` is valid only until Stage::TearDown resets the machine;
        // the next SetUp points it at a new one.
        credit = owned.get();
        machine->setCredit(std::move(owned));
        C::randomSource = &fixedRandom;
    }
    void TearDown() override
    {
        // The stage comes down before the random source is restored, so a scene still running
        // exits with the fixed source in place.
        Stage::TearDown();
        C::randomSource = saved;
    }
    // Keeps the scene as a seqCreateCard for its own members, while start() keeps it as the
    // stage's `scene`. The manager deletes the scene when it ends, so `create` must not be read
    // after finish().
    void startCreate()
    {
        create = new seqCreateCard(&cardJob);
        start(create);
    }
    // Frames until the state is left (or the scene ends).
    void leave(int32_t s, int limit = 10000)
    {
        // running() is asked before the state is read: once the scene has ended, `create` points
        // to a deleted object.
        for (int i = 0; i < limit && running() && create->state == s; ++i)
            frame();
    }

    card_scene::Credit* credit = nullptr;
    seqCreateCard* create = nullptr;
    // Read when the fixture is constructed, before any SetUp runs. Were it read in SetUp, a second
    // call could save fixedRandom as the source to restore.
    int (*saved)() = C::randomSource;
};

TEST_F(CreateCardTest, ACardBoughtWithCoinsIsDrawnNamedAndWritten)
{
    startCreate();
    ASSERT_TRUE(runTo(C::BuyQuestion));
    runFor(600);
    frame(0, C::KEY_LEFT);
    frame(0, C::KEY_START);
    ASSERT_TRUE(runTo(C::CoinPayment));
    runFor(1100);
    credit->coins = 1;
    runFor(14000);
    EXPECT_EQ(create->state, C::CoinPayment) << "the coin restarted the 15 s";
    // The price is 2, so isEnough refused the single coin and took nothing. With two it takes both
    // and counts one sale, which is the sale checked below.
    credit->coins = 2;
    ASSERT_TRUE(runTo(C::Avatar));
    frame();
    // Right moves from the first avatar entry to the second, hence the female flag and the female
    // parts expected below.
    frame(0, C::KEY_RIGHT);
    frame(0, C::KEY_START);
    ASSERT_TRUE(runTo(C::NameEntry));
    leave(C::NameEntry, 8000);
    ASSERT_TRUE(runTo(C::HomeArea));
    frame();
    // The list opens on the cabinet's own region, so one step down gives the default region plus
    // 1.
    frame(0, C::KEY_DOWN);
    frame(0, C::KEY_START);
    // From here on the scene is gone; the checks below use what outlives it: the path, the
    // session, the book-keeping and the card unit's log.
    EXPECT_EQ(finish(), C::EXIT_NEW_CARD);

    // The path gains an entry only when a frame ends in a state other than the last one noted.
    // There is no EjectCard, as the slot starts empty.
    const std::vector<int32_t> road = {C::Initialize,    C::CardExplain, C::BuyQuestion,
                                       C::CoinPayment,   C::DrawOut,     C::CheckNewCard,
                                       C::LoadCardInput, C::Avatar,      C::NameEntry,
                                       C::HomeArea,      C::End};
    EXPECT_EQ(path, road);
    EXPECT_EQ(credit->sales, 1);
    EXPECT_EQ(record().getCardIssued(), 1);
    EXPECT_EQ(session->getCardMode(), cGameSession::CARD_MODE_CREATED);
    EXPECT_TRUE(session->isNewCard());
    // The whole log is compared, so an additional eject, print or second write would fail here as
    // well as a wrong order.
    const std::vector<std::string> requests = {"drawout", "read", "readExtra", "write"};
    EXPECT_EQ(card.log, requests);
    ASSERT_EQ(card.writeFlags.size(), 1u);
    EXPECT_EQ(card.writeFlags[0], C::kPRE_WRITE_FLAGS);

    const cPlayerData& data = session->getPlayer()->data;
    EXPECT_EQ(data.flags & C::kFEMALE_FLAG, C::kFEMALE_FLAG);
    EXPECT_EQ(data.avatar.type, 1);
    // Row 4 of the default parts, as fixedRandom picks it. The loop compares the five real parts
    // and leaves out the two zero places.
    const long female[] = {18, 126, 166, 209, 378, 0, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(data.avatar.partsId[i], female[i]);
    EXPECT_EQ(data.homeArea, cQuarnetWrapper::kDEFAULT_REGION + 1) << "one down from the cabinet's";
    // The stage has no file loader, so the new-card layout never loads: without its keyboard
    // the name entry ends at once with the empty name the keyboard would hold.
    EXPECT_STREQ(data.name, "");
}

// The new card's progress read runs on while the player names the card: the pre-write, which
// syncs the record into the same image and takes the job over, waits for it to end.
TEST_F(CreateCardTest, ThePreWriteWaitsForTheProgressReadToEnd)
{
    // The unit starts this read but leaves its job running until release(); the other requests
    // still finish at once. The scene must reach the avatar choice all the same.
    card.hold = {"readExtra"};
    startCreate();
    ASSERT_TRUE(runTo(C::BuyQuestion));
    runFor(600);
    frame(0, C::KEY_LEFT);
    frame(0, C::KEY_START);
    ASSERT_TRUE(runTo(C::CoinPayment));
    credit->coins = 2;
    ASSERT_TRUE(runTo(C::Avatar));
    frame();
    frame(0, C::KEY_START);
    ASSERT_TRUE(runTo(C::NameEntry));
    leave(C::NameEntry, 8000);
    ASSERT_TRUE(runTo(C::HomeArea));
    frame();
    frame(0, C::KEY_START);
    // The home area is already confirmed, so the unfinished read is all that keeps the write back
    // during these 5 seconds.
    runFor(5000);
    EXPECT_EQ(card.count("write"), 0);
    ASSERT_TRUE(running()) << "held while the read runs";
    EXPECT_EQ(create->state, C::HomeArea);
    // Marks the read's job done, after which the scene writes exactly once and ends.
    card.release("readExtra");
    EXPECT_EQ(finish(), C::EXIT_NEW_CARD);
    EXPECT_EQ(card.count("write"), 1);
}

// One run of the scene. An `exit` of 0 or more asks for that result and the exact path; -1 asks
// that the scene stays in the last state of `road`, and compares only that much of the path.
struct Row
{
    const char* name;
    // Runs after SetUp and before the scene starts, since SetUp resets the card unit and makes new
    // credits.
    std::function<void(CreateCardTest&)> setup;
    // Keys pressed in turn, each after 600 ms; 0 is a pause only.
    std::vector<uint32_t> keys;
    std::vector<int32_t> road; // the start of the road
    int32_t exit;              // -1: still running at the last state of the road
};

TEST_F(CreateCardTest, ThePurchaseAndItsFailures)
{
    using CC = CreateCardTest;
    // In the buy question, Start alone declines, while Left and then Start buys. Rows with free
    // play skip CoinPayment, so they reach the draw-out without a coin.
    const std::vector<Row> rows = {
        {"declined",
         [](CC&) {},
         {C::KEY_START, C::KEY_START},
         {C::Initialize, C::CardExplain, C::BuyQuestion, C::End},
         C::EXIT_NO_CARD},
        {"the coin time runs out",
         [](CC&) {},
         {C::KEY_START, C::KEY_LEFT, C::KEY_START},
         {C::Initialize, C::CardExplain, C::BuyQuestion, C::CoinPayment, C::End},
         C::EXIT_NO_CARD},
        {"free play with a card in the slot: ejected first",
         [](CC& t) {
             t.credit->freePlay = true;
             // An occupied slot adds EjectCard to the road; the scripted eject empties the slot
             // before the new card is drawn.
             t.card.inserted = true;
         },
         {C::KEY_START, C::KEY_LEFT, C::KEY_START},
         {C::Initialize, C::CardExplain, C::BuyQuestion, C::EjectCard, C::DrawOut, C::CheckNewCard,
          C::LoadCardInput, C::Avatar},
         -1},
        {"an empty stock: View Change goes on without a card",
         [](CC& t) { t.card.outOfStock = true; },
         {C::KEY_VIEW_CHANGE},
         {C::Initialize, C::StockEmpty, C::End},
         C::EXIT_NO_CARD},
        {"a draw-out error: retried after Start",
         [](CC& t) {
             t.credit->freePlay = true;
             // The list holds one error, used up by the first draw-out. The retry finds the list
             // empty and succeeds, which is why DrawOut stands twice in the road.
             t.card.errors["drawout"] = {405};
         },
         {C::KEY_START, C::KEY_LEFT, C::KEY_START, 0, C::KEY_START, 0},
         {C::Initialize, C::CardExplain, C::BuyQuestion, C::DrawOut, C::DrawOutError, C::DrawOut,
          C::CheckNewCard, C::LoadCardInput, C::Avatar},
         -1},
        {"the unit reports the drawn card unusable: 407, stopped",
         [](CC& t) {
             t.credit->freePlay = true;
             // The draw-out request itself succeeds here; the reported card state alone leads to
             // IssueError, before CheckNewCard. The Start and View Change pressed afterwards must
             // not leave the error.
             t.card.drawnState = C::kUNUSABLE_CARD_STATE;
         },
         {C::KEY_START, C::KEY_LEFT, C::KEY_START, 0, C::KEY_START, C::KEY_VIEW_CHANGE},
         {C::Initialize, C::CardExplain, C::BuyQuestion, C::DrawOut, C::IssueError},
         -1},
        {"a drawn card that does not check: 407, stopped",
         [](CC& t) {
             t.credit->freePlay = true;
             // A licence state passes the draw-out but is not that of a new card, so this row
             // fails one step later than the one before.
             t.card.drawnState = cCardIF::CARD_LICENCE;
         },
         {C::KEY_START, C::KEY_LEFT, C::KEY_START, 0, C::KEY_START},
         {C::Initialize, C::CardExplain, C::BuyQuestion, C::DrawOut, C::CheckNewCard,
          C::IssueError},
         -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The test framework has already called SetUp, so each row first takes down the stage it
        // finds, including a scene that the row before left running. The last row's stage is taken
        // down by the framework.
        TearDown();
        SetUp();
        row.setup(*this);
        startCreate();
        for (uint32_t keys : row.keys) {
            runFor(600);
            frame(0, keys);
        }
        if (row.exit >= 0) {
            // The limit is in frames: 20000 of 16 ms are 320 seconds of game time, which leaves
            // room for the coin time to run out.
            EXPECT_EQ(finish(20000), row.exit);
            EXPECT_EQ(path, row.road);
            EXPECT_EQ(session->getCardMode(), cGameSession::CARD_MODE_NONE);
            continue;
        }
        ASSERT_TRUE(runTo(row.road.back(), 2000));
        runFor(1000);
        EXPECT_EQ(create->state, row.road.back()) << "it stays";
        // Cuts off states beyond the expected road. The smaller size is used because resize would
        // otherwise pad a short path with zeros, which could pass for states.
        path.resize(std::min(path.size(), row.road.size()));
        EXPECT_EQ(path, row.road);
        if (row.road.back() == C::IssueError) {
            EXPECT_EQ(create->errorDialog->errorNumber, C::kISSUE_ERROR);
        }
    }
}

// An empty stock: the message names the key that goes on (View Change), the View Change lamp
// blinks from the start of its pattern; Start does nothing; View Change closes the message and
// the player goes on without a card as soon as it has closed.
TEST_F(CreateCardTest, AnEmptyStockNamesViewChangeWhichGoesOnWithoutACard)
{
    card.outOfStock = true;
    // A pattern begun half a phase ago would show its first lamps now (bit 9 of its time).
    const uint32_t savedFrameTime = _sSystem::ulUserExecuteStartTime;
    // Starts the pattern at 50000 and then moves the clock one phase on, into the part where the
    // mask 0 lamps are lit. If the scene did not restart the pattern, the lamps read below would
    // be 64 instead of 0.
    _sSystem::ulUserExecuteStartTime = 50000;
    cUi::restartLightPattern();
    _sSystem::ulUserExecuteStartTime = 50000 + cUi::kPATTERN_MASK0_BITS;
    startCreate();
    ASSERT_TRUE(runTo(C::StockEmpty));
    frame();
    const cVeloMessageDialog* d = cVeloManager::get()->messageDialog;
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isStart());
    EXPECT_EQ(d->kind, 3);
    const sDialogMsg& empty0 = rscDialogMessages::cardmsg_empty0();
    EXPECT_STREQ(d->message1, (isLanguageJapanese() ? empty0.japanese : empty0.english)[1]);
    // Checked on the English text itself, whichever language the dialog shows.
    EXPECT_NE(std::strstr(empty0.english[1], "Press the View Change button to continue."), nullptr);
    EXPECT_EQ(cUi::lightPatternMask[0], 64u) << "the View Change lamp";
    EXPECT_EQ(cUi::lightPatternMask[1], 0u);
    const uint32_t now = _sSystem::getFrameTime();
    EXPECT_EQ(cUi::getPatternLamps(now), 0u) << "the pattern restarts: dark for its first phase";
    // One phase after the restart the mask 0 lamps come on, so the blink is checked in both
    // halves.
    EXPECT_EQ(cUi::getPatternLamps(now + cUi::kPATTERN_MASK0_BITS), 64u);
    // The frame time is a global that other tests share, so it is put back.
    _sSystem::ulUserExecuteStartTime = savedFrameTime;

    frame(0, C::KEY_START);
    runFor(1000);
    EXPECT_EQ(create->state, C::StockEmpty) << "Start does not give up";
    EXPECT_EQ(d->ending, 0);

    frame(0, C::KEY_VIEW_CHANGE);
    // Taken after the frame that handled the key; the message is already closing by then, so the
    // time measured is that of the closing alone.
    const int32_t at = cTimer::now();
    EXPECT_EQ(d->ending, 1) << "View Change closes the message";
    EXPECT_EQ(finish(), C::EXIT_NO_CARD);
    EXPECT_GE(cTimer::now() - at, cVeloMessageDialog::kCLOSE_MS);
    // Four frames, 64 ms, are allowed for the scene to notice the closed message and end.
    EXPECT_LE(cTimer::now() - at, cVeloMessageDialog::kCLOSE_MS + 4 * int32_t(kFRAME));
    EXPECT_EQ(session->getCardMode(), cGameSession::CARD_MODE_NONE);
    // The masks are static and outlive the scene, so it has to clear them on its way out.
    EXPECT_EQ(cUi::lightPatternMask[0], 0u) << "lamps off";
}

TEST_F(CreateCardTest, TheCoinTimeIsFifteenSecondsFromOneSecondIn)
{
    startCreate();
    ASSERT_TRUE(runTo(C::BuyQuestion));
    runFor(600);
    frame(0, C::KEY_LEFT);
    frame(0, C::KEY_START);
    ASSERT_TRUE(runTo(C::CoinPayment));
    const int32_t at = cTimer::now();
    EXPECT_EQ(finish(), C::EXIT_NO_CARD);
    const int32_t took = cTimer::now() - at;
    EXPECT_GE(took, 15000);
    // No coin is inserted, so nothing restarts the time. The upper bound is one second of delay,
    // 15 seconds of waiting and four frames: 16064 ms.
    EXPECT_LE(took, 16000 + 4 * int32_t(kFRAME));
    // The credits outlive the scene. Back in this mode, isEnough refuses, so coins inserted later
    // are not taken for a card.
    EXPECT_EQ(credit->_nCreditMode, cCredit::CREDIT_MODE_NONE);
    EXPECT_EQ(card_scene::cues().back(), "SE:CANCEL");
}

TEST(CardCreationRecord, TheNameIsCutAtTwelveBytesOnWholeCharacters)
{
    struct Case
    {
        const char* name;
        const char* entered;
        const char* kept;
    };
    // In the mixed case, one single byte and five double-byte characters make 11 bytes. The sixth
    // character would need bytes 12 and 13, so the name stays at 11 bytes; six double-byte
    // characters alone fill the 12 exactly.
    const Case cases[] = {
        {"short", "ABC", "ABC"},
        {"thirteen ASCII bytes", "ABCDEFGHIJKLM", "ABCDEFGHIJKL"},
        {"six double-byte characters", "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9",
         "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9"},
        {"a character across byte 12 is dropped whole",
         "A\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9",
         "A\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8"},
        {"null", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char out[C::kNAME_BYTES + 1];
        // Filling the buffer first means the end of the string must come from copyName, for the
        // null name too.
        std::memset(out, 'x', sizeof out);
        C::copyName(out, c.entered);
        EXPECT_STREQ(out, c.kept);
    }
}

TEST(CardCreationRecord, TheAvatarBitmapHoldsExactlyTheSetsNonZeroParts)
{
    for (int set = 0; set < C::kAVATAR_SETS; ++set) {
        SCOPED_TRACE(set);
        cPlayerData record{};
        // All bits start set, so the test also shows that setPartsBitmap clears what was there
        // before.
        std::memset(record.avatarItems, 0xFF, sizeof record.avatarItems);
        record.avatarItemValue1 = 0xFFFFFFFFu;
        record.avatarItemValue2 = 0xFFFFFFFFu;
        long ids[C::kAVATAR_PARTS];
        for (int i = 0; i < C::kAVATAR_PARTS; ++i)
            ids[i] = C::default_avatar_parts[set][i];
        C::setPartsBitmap(record, ids);
        int bits = 0;
        for (long id = 0; id < C::kPART_ID_LIMIT; ++id) {
            // Ids below 384 lie in avatarItems, eight to a byte from the lowest bit: part 126 is
            // byte 15, bit 6. Ids from 384 on are bits of avatarItemValue1, counted from 0.
            const bool set_ = id < 384 ? (record.avatarItems[id / 8] >> (id % 8)) & 1
                                       : (record.avatarItemValue1 >> (id - 384)) & 1;
            bits += set_ ? 1 : 0;
            // Id 0 marks a place without a part, so it must not set a bit although the sets
            // contain it.
            const bool wanted =
                std::find(std::begin(ids), std::end(ids), id) != std::end(ids) && id != 0;
            EXPECT_EQ(set_, wanted) << "part " << id;
        }
        EXPECT_EQ(bits, 5);
        // Ids end at 399, which is bit 15; the upper half holds no parts and must be cleared from
        // its initial ones.
        EXPECT_EQ(record.avatarItemValue1 >> 16, 0u);
        EXPECT_EQ(record.avatarItemValue2, 0u);
    }
    cPlayerData record{};
    // 400 is one past the last id, -3 is negative and 0 is no part, so only 399 and 1 may leave a
    // bit.
    const long outOfRange[C::kAVATAR_PARTS] = {400, -3, 0, 399, 1, 0, 0};
    C::setPartsBitmap(record, outOfRange);
    // Exactly 0x02: had id 0 been stored as well, the byte would be 0x03.
    EXPECT_EQ(record.avatarItems[0], 0x02) << "part 1";
    // The exact value also shows that 400 was dropped, as it would have set bit 16.
    EXPECT_EQ(record.avatarItemValue1, 1u << 15) << "part 399 is the last bit";
}

TEST(CardCreationRecord, TheListsOfTheChoices)
{
    cAvatarSelect avatars;
    ASSERT_EQ(avatars.getSize(), 2);
    EXPECT_STREQ(avatars.getItem(0)->label, "\x92\x6a\x90\xab");
    EXPECT_STREQ(avatars.getItem(1)->label, "\x8f\x97\x90\xab");
    EXPECT_EQ(avatars.prevStop(), 0) << "held at the first";
    EXPECT_EQ(avatars.nextStop(), 1);
    EXPECT_EQ(avatars.nextStop(), 1) << "held at the last";

    cHomeAreaSelect homes(12);
    ASSERT_EQ(homes.getSize(), 47);
    EXPECT_EQ(homes.getCursor(), 12);
    EXPECT_EQ(homes.currentRow(), 12);
    char name[32];
    // The row's label must be the name the prefecture table gives for the same index, so list
    // position and stored area number agree.
    ASSERT_TRUE(cPrefNameDB::getName(12, name, sizeof name));
    EXPECT_STREQ(homes.getCurrent()->label, name);
    // 46 is the last of the 47 areas; a further step stays there and does not wrap to the first.
    homes.setCursor(46);
    EXPECT_EQ(homes.nextStop(), 46);
    EXPECT_EQ(homes.currentRow(), 46);
    // 47 is the first value past the end, and -1 below is the nearest before the start.
    cHomeAreaSelect outside(47);
    EXPECT_EQ(outside.getCursor(), 0) << "an area outside 0 to 46 starts at the first";
    cHomeAreaSelect negative(-1);
    EXPECT_EQ(negative.getCursor(), 0);
}

} // namespace create_card_test
