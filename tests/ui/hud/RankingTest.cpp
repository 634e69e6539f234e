// The ranking board and its background on the game's generated layout: the rows' texts and
// patterns from ranker entries, the letters a shown name may hold, the board's own state changes,
// the sweeps, and the background's momlist, picture slots and cross-fade.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "cabinet/cRanker.h"
#include "player/cPrefNameDB.h"
#include "tests/ui/screens/CourseScreensTestSupport.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "text/CodeUtils.h"
#include "tools/scenegen/BoardSceneGen.h"
#include "ui/layout/cVeloData.h"
#include "ui/modules/VlmOlfArray.h"
#include "ui/race/cVeloRanking.h"
#include "ui/race/cVeloRankingBG.h"

namespace {

using coursetest::ScopedCars;
using coursetest::sjis;
using screentest::GameLayoutScope;

// Reads text i of the text array with the given code. The two failures return different strings,
// so a failed comparison tells a missing array from one that is too short.
std::string element(const cVeloEffect& e, long code, size_t i)
{
    auto* mom =
        static_cast<cVlmOlfArray*>(e.getMomOfKind(code, cVeloEffect::kID_OLF_ARRAY_TEXT_EX));
    if (!mom)
        return "<no module>";
    return i < mom->entries.size() ? std::string(mom->entries[i].text) : "<no element>";
}

// A text as the board writes it: behind the character pitch markup.
std::string marked(const std::string& text)
{
    return "$m[1]" + text;
}

// Builds a ranker entry in which only the name, time, car and flags vary. The remaining arguments
// are fixed, so every entry carries the same default date.
cRanker entry(const std::string& name, uint32_t total, uint16_t car, uint8_t flags)
{
    cRanker r{};
    r.set(name.c_str(), car, 3, flags, 77, cRanker::kDEFAULT_DATE, 1, 2, 3, total);
    return r;
}

// Formats the date in the machine's own time zone, as the expected text must follow the zone the
// test runs in: the same second can fall on different days. The result takes 10 characters and a
// terminator, so 16 bytes are enough.
std::string localDate(uint32_t seconds)
{
    const time_t t = time_t(seconds);
    tm local{};
    localtime_r(&t, &local);
    char out[16];
    std::strftime(out, sizeof out, "%Y/%m/%d", &local);
    return out;
}

class RankingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        board = new cVeloRanking(VELO_GAMEPATH(cVeloRanking::kSTEM));
        board->initialize(0);
        // A fatal failure in SetUp skips the test body, so the tests can read row 0 without
        // checking for it again.
        ASSERT_NE(board->getMom(10), nullptr) << "the generated board has row 0";
    }
    void TearDown() override
    {
        board->destroy();
        delete board;
    }
    // The row's five texts and its three patterns.
    struct Row
    {
        // In order: rank, name, time, prefecture and date.
        std::string texts[5];
        long car, flag1, flag2;
    };
    // Each row owns a block of ten codes starting at 10 * n + 10: the texts come first, then the
    // car and the two flags. Row 3 reads codes 40 to 43, and row 9 reads 100 to 103.
    Row row(long n) const
    {
        Row r;
        for (size_t i = 0; i < 5; ++i)
            r.texts[i] = element(*board, 10 * n + 10, i);
        r.car = board->getPatternList(10 * n + 11, 0);
        r.flag1 = board->getPatternList(10 * n + 12, 0);
        r.flag2 = board->getPatternList(10 * n + 13, 0);
        return r;
    }

    // The scope and the cars are members, so they exist before SetUp creates the board and are
    // destroyed only after TearDown has deleted it.
    GameLayoutScope scope;
    // Two makers with two cars each. The rows below depend on this order: maker 0, car 1 is
    // "pdx13k" and maker 1, car 0 is "XX1".
    ScopedCars cars{{{"KR16T", "pdx13k"}, {"XX1", "LN9C9"}}};
    cVeloRanking* board = nullptr;
};

TEST_F(RankingTest, ARankersRowShowsItsRankNameTimePrefectureDateCarAndFlags)
{
    const std::string name = sjis("トルヴェイン");
    // The time is in milliseconds: 83456 is 1 minute, 23 seconds and 456. The car code holds the
    // maker in its high byte and the car within that maker in its low byte.
    const cRanker r = entry(name, 83456, 0x0101, 0x02);
    // Row 2 is given known contents first, so that a write to row 3 which spilled upwards would
    // show.
    board->setInvalidRanker(2, 3);
    const Row beside = row(2);
    // The row index and the shown rank are separate arguments: row 3 displays rank 4.
    board->setRanker(&r, 3, 4, 12);
    const Row shown = row(3);
    EXPECT_EQ(shown.texts[0], marked("4"));
    EXPECT_EQ(shown.texts[1], marked(name)) << "six allowed letters, as stored";
    EXPECT_EQ(shown.texts[2], marked("1'23\"456"));
    EXPECT_EQ(shown.texts[3], marked(sjis(cPrefNameDB::_saPrefInfoArray[12].name)));
    EXPECT_EQ(shown.texts[4], marked(localDate(cRanker::kDEFAULT_DATE)));
    EXPECT_EQ(shown.car, 23) << "maker 1, car 1: LN9C9";
    EXPECT_EQ(shown.flag1, 1) << "bit 0 clear";
    EXPECT_EQ(shown.flag2, 1) << "bit 1 set";
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(row(2).texts[i], beside.texts[i]) << "the row above is left alone";
    EXPECT_EQ(row(2).car, 26);
    EXPECT_EQ(row(4).texts[0], "") << "the row below has not been written";
}

TEST_F(RankingTest, NamesOfAtMostSixAllowedLettersShowOthersShowDashes)
{
    struct Case
    {
        const char* label;
        std::string name;
        bool shown;
    };
    // The limit counts letters, not bytes: six katakana take 12 bytes in Shift-JIS and pass. A
    // single letter outside the table rejects the whole name instead of being dropped from it.
    const Case cases[] = {
        {"six katakana", sjis("アイウエオカ"), true},
        {"one full-width letter", sjis("Ｚ"), true},
        {"full-width digits and signs", sjis("０９！～－"), true},
        {"seven letters", sjis("アイウエオカキ"), false},
        {"an ASCII letter", "A", false},
        {"full-width with an ASCII digit", sjis("アイ") + "1", false},
        {"a kanji", sjis("漢"), false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_STREQ(cVeloRanking::shownName(c.name.c_str()), c.shown ? c.name.c_str() : "----");
        // The same name then goes through setRanker, which proves that the board applies the rule
        // as well as the static function.
        const cRanker r = entry(c.name, 1000, 0, 0);
        board->setRanker(&r, 0, 1);
        EXPECT_EQ(row(0).texts[1], marked(c.shown ? c.name : "----"));
    }
    EXPECT_STREQ(cVeloRanking::shownName(nullptr), "----");
}

TEST_F(RankingTest, TimesPrefecturesCarsAndFlagsByTheirRules)
{
    struct Case
    {
        const char* label;
        uint32_t total;
        int32_t prefecture;
        uint16_t car;
        uint8_t flags;
        std::string time, pref;
        long carPattern, flag1, flag2;
    };
    // Prefecture indices run from 0 to 46. The cases below use both ends, then 47, -1 and
    // kNO_PREFECTURE, which show dashes.
    const std::string first = sjis(cPrefNameDB::_saPrefInfoArray[0].name);
    const std::string last = sjis(cPrefNameDB::_saPrefInfoArray[46].name);
    // Ten minutes is held at the largest time that fits, 9'59"999, while 0 and values that would
    // be negative as signed numbers show no time. The first flag pattern is the inverse of bit 0
    // and the second is bit 1 itself. The higher bits do not count, so 0xFC gives 1 and 0 just as
    // 0x00 does. Car pattern 26 covers an abbreviation without a picture, a car number past its
    // maker's list and a maker past the table.
    const Case cases[] = {
        {"no time", 0, 0, 0x0000, 0x00, "-'--\"---", first, 0, 1, 0},
        {"ten minutes", 600000, 46, 0x0001, 0x01, "9'59\"999", last, 25, 0, 0},
        {"above the signed range", 0x80000000u, 47, 0x0100, 0x03, "-'--\"---", "----", 26, 0, 1},
        {"a car past its maker's", 61000, -1, 0x0005, 0x02, "1'01\"000", "----", 26, 1, 1},
        {"a maker past the table", 1, cVeloRanking::kNO_PREFECTURE, 0x0700, 0xFC, "0'00\"001",
         "----", 26, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string name = sjis("アイ");
        const cRanker r = entry(name, c.total, c.car, c.flags);
        board->setRanker(&r, 9, 10, c.prefecture);
        const Row shown = row(9);
        EXPECT_EQ(shown.texts[2], marked(c.time));
        EXPECT_EQ(shown.texts[3], marked(c.pref));
        EXPECT_EQ(shown.car, c.carPattern);
        EXPECT_EQ(shown.flag1, c.flag1);
        EXPECT_EQ(shown.flag2, c.flag2);
    }
    // The test car is spelled "pdx13k" in lower case and still finds its pattern.
    EXPECT_EQ(cVeloRanking::carPattern(0x0001), 25) << "the abbreviations compare without case";
}

TEST_F(RankingTest, BlankAndInvalidRowsAndRowsOutsideTheBoard)
{
    // An invalid row keeps its rank and shows dashes elsewhere. A null ranker, tried below on the
    // same row, blanks the rank too and has its own patterns, so each field must change between
    // the two calls.
    board->setInvalidRanker(1, 2);
    const Row invalid = row(1);
    const std::string dashes[5] = {"2", "------", "-'--\"---", "---", "----/--/--"};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(invalid.texts[i], marked(dashes[i])) << i;
    EXPECT_EQ(invalid.car, 26);
    EXPECT_EQ(invalid.flag1, 2);
    EXPECT_EQ(invalid.flag2, 2);

    board->setRanker(nullptr, 1, 2);
    const Row blank = row(1);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(blank.texts[i], marked(" ")) << i;
    EXPECT_EQ(blank.car, 27);
    EXPECT_EQ(blank.flag1, 3);
    EXPECT_EQ(blank.flag2, 3);

    // By the code formula, row 10 would address code 110 and row -1 code 0. Row 0 is compared
    // before and after to show that neither call is redirected to a valid row.
    const std::string before = element(*board, 10, 0);
    board->setInvalidRanker(10, 1);
    board->setInvalidRanker(-1, 1);
    EXPECT_EQ(element(*board, 10, 0), before) << "rows 0 to 9 only";
    EXPECT_EQ(board->getMom(110), nullptr);
}

TEST(RankingLetters, TheTableHoldsThe225LettersOfItsShiftJisText)
{
    const uint16_t* letters = cVeloRanking::allowedLetters();
    int count = 0;
    // Both limits are needed: a zero ends the used part, and kLETTERS stops the scan if the table
    // is full.
    while (count < cVeloRanking::kLETTERS && letters[count] != 0)
        ++count;
    EXPECT_EQ(count, 225);
    // Everything behind the first zero must be zero too, otherwise letters stored there would be
    // missed by a search that stops at the first one.
    for (int k = count; k < cVeloRanking::kLETTERS; ++k)
        ASSERT_EQ(letters[k], 0) << k;
    auto holds = [&](uint16_t sjisCode) {
        // The table holds UCS-2 codes, so the Shift-JIS code is converted before the comparison.
        const uint16_t ucs = sarith::CodeUtils::convertCharSJIStoUCS2(sjisCode);
        for (int k = 0; k < count; ++k)
            if (letters[k] == ucs)
                return true;
        return false;
    };
    EXPECT_TRUE(holds(0x82A0)) << "あ";
    EXPECT_TRUE(holds(0x8160)) << "the wave dash";
    EXPECT_TRUE(holds(0x817C)) << "the minus sign";
    EXPECT_TRUE(holds(0x8260)) << "Ａ";
    EXPECT_TRUE(holds(0x8162)) << "｜";
    EXPECT_FALSE(holds(0x8140)) << "the full-width space";
    // Only the full-width form 0x8260 is allowed. The ASCII letter is a different code and is not
    // folded onto it.
    EXPECT_FALSE(holds(0x0041)) << "A";
}

TEST(RankingStates, TheBoardsOwnChangesOnceTheDeadlineLiesBelowTheClock)
{
    struct Case
    {
        int32_t state, deadline, now, next;
    };
    // Only states 2, 4, 5 and 7 move on by themselves, to 3, 1, 6 and 1, and only when the clock
    // is strictly past the deadline: 1000 at 1000 stays, 1000 at 1001 moves. The last case needs a
    // wrapping difference: INT32_MAX - INT32_MIN wraps to -1, so the deadline counts as passed
    // although it is the larger number.
    const Case cases[] = {
        {0, 5000, 0, 1},    {1, 0, 9999, 1},
        {2, 1000, 1000, 2}, {2, 1000, 1001, 3},
        {3, 0, 9999, 3},    {4, 1000, 999, 4},
        {4, 1000, 1001, 1}, {5, 1000, 1000, 5},
        {5, 1000, 1001, 6}, {6, 0, 9999, 6},
        {7, 1000, 1001, 1}, {7, 1000, 1000, 7},
        {8, 0, 9999, 8},    {2, INT32_MAX, INT32_MIN, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cVeloRanking::nextState(c.state, c.deadline, c.now), c.next)
            << c.state << " at " << c.now << " with deadline " << c.deadline;
}

TEST_F(RankingTest, TickKeepsThePreviousStateAndSweepsPickTheirMomlists)
{
    board->state = 2;
    // The deadline lies ahead, so the direct tick below must leave state 2 alone.
    board->deadline = cTimer::now() + cVeloRanking::kSWITCH_MS;
    board->tick(1.0f);
    EXPECT_EQ(board->state, 2);
    // Runs past the deadline with a margin, since reaching it exactly would not change the state.
    scope.frames(cVeloRanking::kSWITCH_MS + 32);
    EXPECT_EQ(board->state, 3) << "the layout manager's ticks moved it on";
    board->state = 4;
    // A deadline 1 ms in the past makes the very next tick change the state, and previousState
    // must then hold the state from before that change.
    board->deadline = cTimer::now() - 1;
    board->tick(1.0f);
    EXPECT_EQ(board->previousState, 4);
    EXPECT_EQ(board->state, 1);

    // Sweep i uses momlist 2 * i + 1 on the way out and 2 * i + 2 on the way in. sweepIn takes no
    // index and uses the one sweepOut stored, so the calls must come in this order.
    const uint32_t out[4] = {1, 3, 5, 7}, in[4] = {2, 4, 6, 8};
    for (long i = 0; i < 4; ++i) {
        board->sweepOut(i);
        EXPECT_EQ(board->currentMomlistId(), out[i]) << i;
        board->sweepIn();
        EXPECT_EQ(board->currentMomlistId(), in[i]) << i;
    }
    // Both calls must leave the index and the momlist from the last round untouched: index 3 and
    // list 8.
    board->sweepOut(4);
    board->sweepOut(-1);
    EXPECT_EQ(board->sweepIndex, 3) << "an index outside 0 to 3 is ignored";
    EXPECT_EQ(board->currentMomlistId(), 8u);
}

class RankingBackgroundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scenegen::writeBoardFiles("."));
        background = new cVeloRankingBG(VELO_GAMEPATH(cVeloRanking::kSTEM));
        background->initialize(1);
    }
    void TearDown() override
    {
        background->destroy();
        delete background;
    }
    GameLayoutScope scope;
    cVeloRankingBG* background = nullptr;
};

TEST(RankingBackground, PicturesByCourseAndTheFadesAlpha)
{
    // Four consecutive course numbers share a picture, so the picture is the number divided by 4:
    // 4 gives 1 and 23 gives 5. Number 24 lies past the last group and falls back to picture 0.
    const std::pair<int32_t, int32_t> courses[] = {{0, 0}, {3, 0}, {4, 1}, {23, 5}, {24, 0}};
    for (const auto& c : courses)
        EXPECT_EQ(cVeloRankingBG::pictureOfCourse(c.first), c.second) << c.first;
    // The alpha follows the remaining fade count. It starts at 244, not at full opacity, and
    // reaches 0 with the count: 12 of 24 gives 122.
    EXPECT_EQ(cVeloRankingBG::fadeAlpha(24), 244);
    EXPECT_EQ(cVeloRankingBG::fadeAlpha(12), 122);
    EXPECT_EQ(cVeloRankingBG::fadeAlpha(0), 0);
    EXPECT_EQ(std::string(cVeloRankingBG::bgTexNameTbl[5]),
              "./data/VELOTRA/Resource/A100/A100_ranking_BG_karvelo_l.efo");
}

TEST_F(RankingBackgroundTest, TheVariantsMomlistThenTheWantedPictureCrossFadesIn)
{
    // The wishes are set while the background is still disabled. The first tick must not act on
    // them, yet they have to survive until it is enabled.
    background->wantedMomlist = 2;
    background->wantedPicture = 3;
    background->tick(1.0f);
    EXPECT_EQ(background->shownMomlist, -1) << "nothing while disabled";
    EXPECT_EQ(background->pictures[1], nullptr);

    background->enabled = true;
    // One enabled tick applies the momlist, loads the picture into the slot that is not shown and
    // sets the fade to 24 without counting it down yet.
    background->tick(1.0f);
    EXPECT_EQ(background->shownMomlist, 2);
    EXPECT_EQ(background->currentBranchId(), 3u);
    EXPECT_EQ(background->currentMomlistId(), 2u);
    EXPECT_EQ(background->loadedPicture, 3);
    EXPECT_EQ(background->fade, 24);
    EXPECT_EQ(background->currentSlot, 0);
    EXPECT_EQ(background->pictures[0], nullptr);
    ASSERT_NE(background->pictures[1], nullptr) << "the picture came into the other slot";
    // The count drops by one per tick, so 24 ticks bring it to 0. The slots change only on the
    // tick after that, which also sets the fade to -1, the value for no fade.
    for (int f = 0; f < 24; ++f)
        background->tick(1.0f);
    EXPECT_EQ(background->fade, 0);
    EXPECT_EQ(background->currentSlot, 0);
    background->tick(1.0f);
    EXPECT_EQ(background->fade, -1);
    EXPECT_EQ(background->currentSlot, 1) << "the new picture is the shown one";
    EXPECT_NE(background->pictures[1], nullptr);
    background->tick(1.0f);
    EXPECT_EQ(background->fade, -1) << "no fade runs";

    // A new picture during a fade takes the other slot and starts the fade again.
    background->wantedPicture = 4;
    // Slot 1 is now the shown one, so picture 4 goes into slot 0. This tick sets the fade to 24,
    // and the ten that follow leave 14.
    background->tick(1.0f);
    for (int f = 0; f < 10; ++f)
        background->tick(1.0f);
    EXPECT_EQ(background->fade, 14);
    // The pointer is kept to prove that the interrupted fade neither reloads nor replaces the
    // shown picture. Picture 5 has to take the place of picture 4 in slot 0, because the slots
    // change only when a fade completes.
    _sSerial::_sSceneDatabase* shown = background->pictures[1];
    background->wantedPicture = 5;
    background->tick(1.0f);
    EXPECT_EQ(background->fade, 24);
    EXPECT_EQ(background->loadedPicture, 5);
    EXPECT_EQ(background->pictures[1], shown) << "the shown picture stays";
    EXPECT_NE(background->pictures[0], nullptr);

    // A picture outside the table leaves its slot empty and still fades the shown one out.
    background->wantedPicture = 6;
    // Picture 5 was in slot 0, so the null checked next also shows that the slot is emptied and
    // does not keep the earlier picture.
    background->tick(1.0f);
    EXPECT_EQ(background->pictures[0], nullptr);
    EXPECT_EQ(background->fade, 24);
}

} // namespace
