// The driver-class result: its rules (the outcome, the emblem, gauge and ladder figures, the
// gauge's fill, the dialog and cue of every updateClass code) and the scene headless on a stepped
// frame clock: which presentation each record takes, its timeline and cues, the record updated
// once.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "carmodel/spec/ShiftJisText.h"
#include "player/cDriverClass.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "race/base/cRace.h"
#include "seq/common/ModeScreen.h"
#include "seq/online/DriverClassRules.h"
#include "seq/online/seqNetDrvClassResult.h"
#include "ui/screens/rscDialogMessages.h"

namespace driver_class_test {

using namespace driver_class;

// The abort reason is weighed before the rank: reasons 1 and 6 turn a rank of 0 into a loss (-1),
// while with 0 or -1 a rank of 0 still wins. Beating a computer gives 0 instead of 1, yet losing
// to one is -1 as against a person, so the third argument matters to the winner alone.
TEST(DriverClassRules, OutcomeOfTheBattle)
{
    struct Case
    {
        int32_t abortReason, rank;
        bool computer;
        int32_t outcome;
    } cases[] = {
        {0, 0, false, 1}, {0, 1, false, -1}, {1, 0, false, -1}, {6, 0, false, -1},
        {0, 0, true, 0}, {0, 1, true, -1}, {-1, 0, false, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outcome(c.abortReason, c.rank, c.computer), c.outcome)
            << c.abortReason << " " << c.rank << " " << c.computer;
}

// The expected figures follow from the class clamped to 1..16, so -3 reads as 1 and 21 as 16. The
// emblem is class - 1, the top is 15 - class, the bottom is top + 2 and the colour is (class - 1)
// / 4 in integers. Class 9 thus gives 8, 6, 8 and 2. Class 16 gives a top of -1, which a caller
// has to accept as a valid figure.
TEST(DriverClassRules, LayoutFigures)
{
    struct Case
    {
        int32_t cls, emblem, top, bottom, colour;
    } cases[] = {
        {-3, 0, 14, 16, 0}, {0, 0, 14, 16, 0}, {1, 0, 14, 16, 0}, {4, 3, 11, 13, 0}, {5, 4, 10, 12, 1},
        {8, 7, 7, 9, 1}, {9, 8, 6, 8, 2}, {13, 12, 2, 4, 3}, {16, 15, -1, 1, 3}, {21, 15, -1, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        EXPECT_EQ(eventEmblem(c.cls), c.emblem);
        EXPECT_EQ(gaugePatternTop(c.cls), c.top);
        EXPECT_EQ(gaugePatternBottom(c.cls), c.bottom);
        EXPECT_EQ(gaugeColour(c.cls), c.colour);
    }
    // Exact float comparison holds because the division drops its remainder first and leaves a
    // whole number: 33 x 484 = 15972, and 15972 / 100 = 159, not 159.72.
    EXPECT_EQ(gaugeV(0), 0.0f);
    EXPECT_EQ(gaugeV(33), 159.0f) << "33 x 484 / 100 in integers";
    EXPECT_EQ(gaugeV(100), 484.0f);
}

TEST(DriverClassRules, LadderLightsVMinusOneSteps)
{
    // Class 1 lights nothing and each class above it adds one step, so the loop stays within
    // 1..16, where v - 1 fits the ladder.
    for (int32_t v = 1; v <= 16; ++v) {
        const sLadder l = ladder(v);
        int lit = 0;
        for (int32_t i = 0; i < sLadder::kSTEPS; ++i)
            lit += l.step[i] != sLadder::kUNLIT ? 1 : 0;
        EXPECT_EQ(lit, v - 1) << v;
    }
    // A promotion to 16: 15 lit steps by groups of three, the marker on row 0 with pattern 1.
    const sLadder top = ladder(16);
    // Index 0 is the row at the top. The lone 8 must be the unlit value, since the loop above
    // counted 15 lit steps for v = 16. The comparison is bytewise, so the steps have to remain
    // contiguous 32-bit integers.
    const int32_t expected[16] = {8, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6};
    EXPECT_EQ(std::memcmp(top.step, expected, sizeof expected), 0);
    EXPECT_EQ(top.markerRow, 0);
    EXPECT_EQ(top.markerPattern, 1);
    // The marker row is 16 - v held to 0..15: 13 gives row 3, 17 stops at row 0 and 0 stops at row
    // 15. From row 1 down the pattern is that of the step group on the same row, 2 + (row - 1) /
    // 3, so row 4 gives 3 and row 14 gives 6. Row 0 has pattern 1 to itself.
    struct Marker
    {
        int32_t v, row, pattern;
    } markers[] = {{17, 0, 1}, {15, 1, 2}, {13, 3, 2}, {12, 4, 3}, {2, 14, 6}, {1, 15, 6}, {0, 15, 6}};
    for (const Marker& m : markers) {
        const sLadder l = ladder(m.v);
        EXPECT_EQ(l.markerRow, m.row) << m.v;
        EXPECT_EQ(l.markerPattern, m.pattern) << m.v;
    }
}

TEST(DriverClassRules, GaugeFillAndBlink)
{
    // The gauge rests on the old points for 500 ms, then moves in a straight line for 3000 ms.
    // From 40 to 70 at 2000 ms, half the way is done: 40 + 30 x 1500 / 3000 = 55. A fall uses the
    // same formula: 70 - 60 x 600 / 3000 = 58 at 1100 ms.
    struct Case
    {
        int32_t from, to, e, p;
    } cases[] = {
        {40, 70, 0, 40}, {40, 70, 499, 40}, {40, 70, 500, 40}, {40, 70, 2000, 55}, {40, 70, 3500, 70},
        {70, 10, 1100, 58}, {70, 10, 3500, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gaugePoints(c.from, c.to, c.e), c.p) << c.from << "->" << c.to << " at " << c.e;
    // Bit 1 of the third argument picks the phase: 2 and 7 have it set and show the points, 4 has
    // it clear and shows an empty gauge.
    EXPECT_EQ(blinkingPoints(100, 100, 2), 100);
    EXPECT_EQ(blinkingPoints(100, 100, 4), 0) << "bit 1 clear: empty";
    EXPECT_EQ(blinkingPoints(100, 100, 7), 100);
    EXPECT_EQ(blinkingPoints(100, 500, 4), 100) << "the blink lasts 500 ms";
    EXPECT_EQ(blinkingPoints(60, 100, 4), 60) << "only a full gauge blinks";
}

TEST(DriverClassRules, TheDialogOfEveryCode)
{
    struct Case
    {
        int32_t code;
        // Compared by address below, so dialogFor has to hand out the very object the
        // rscDialogMessages accessor returns, not a copy with equal text.
        const sDialogMsg* record;
        int32_t literal;
        const char* cue;
    } cases[] = {
        {0, nullptr, 0, nullptr},
        {1, nullptr, 4, "SE:RANNYU"},
        {2, &rscDialogMessages::fail_promote(), 0, nullptr},
        {3, nullptr, 3, "SE:RANNYU"},
        {4, &rscDialogMessages::avoid_demote(), 0, nullptr},
        {5, &rscDialogMessages::success_promote(), 0, "SE:RANNYU"},
        {6, &rscDialogMessages::demote(), 0, nullptr},
        {7, nullptr, 0, nullptr},
        {8, nullptr, 0, nullptr},
        {9, nullptr, 0, nullptr},
        {10, nullptr, 0, nullptr},
        {11, &rscDialogMessages::adjourn_promote(), 0, nullptr},
        {12, &rscDialogMessages::adjourn_demote(), 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const sClassDialog d = dialogFor(c.code);
        EXPECT_EQ(d.record, c.record);
        EXPECT_EQ(d.literalKind, c.literal);
        EXPECT_STREQ(d.cue ? d.cue : "", c.cue ? c.cue : "");
        // A dialog holds the scene if it has either a stored record or a literal text. No code has
        // both, and codes 0 and 7 to 10 have neither, so they pass straight on.
        EXPECT_EQ(d.waits, c.record != nullptr || c.literal != 0);
    }
    // The first argument is the updateClass code, not the literalKind: code 1 has kind 4 in the
    // table above. One size is passed for both buffers, so they must stay equally long. A code
    // without a literal text, such as 5, returns false.
    char l1[128], l2[128];
    ASSERT_TRUE(challengeTexts(1, 6, true, l1, l2, sizeof l1));
    EXPECT_STREQ(l1, "Target Promotion on Next Battle!");
    EXPECT_STREQ(l2, "Win Next Online Battle and Promote to B3");
    ASSERT_TRUE(challengeTexts(3, 6, true, l1, l2, sizeof l1));
    EXPECT_STREQ(l2, "Win Next Online Battle or Demote to Class C2.");
    // The Japanese lines in the Shift-JIS the dialog reads.
    char sjis[128];
    ASSERT_TRUE(challengeTexts(3, 6, false, l1, l2, sizeof l1));
    // A failed conversion would leave nothing meaningful in the buffer, so its length is asserted
    // before the text is compared.
    ASSERT_GT(shiftjis::fromUtf8(sjis, int(sizeof sjis), "次回の全国対戦で走り屋クラス降格を阻止しろ！"), 0);
    EXPECT_STREQ(l1, sjis);
    ASSERT_TRUE(challengeTexts(1, 6, false, l1, l2, sizeof l1));
    ASSERT_GT(shiftjis::fromUtf8(sjis, int(sizeof sjis), "次回の全国対戦バトルに勝利すると B3 クラスに昇格します。"), 0);
    EXPECT_STREQ(l2, sjis);
    EXPECT_FALSE(challengeTexts(5, 6, true, l1, l2, sizeof l1));
}

// These are at file scope because the lambdas installed in SetUp capture nothing. SetUp empties
// the cues but leaves the rank alone, so each test sets g_rank itself before running the scene.
std::vector<std::string> g_cues;
int32_t g_rank = 0;

// Stands in for whatever starts the scene. The count tells run() when to stop, and the initial -99
// keeps an exit code of 0 from being mistaken for no exit at all.
class Parent : public cSequence
{
public:
    int ended = 0;
    long code = -99;
    void childTerminationHandler(long, long c) override
    {
        ++ended;
        code = c;
    }
    void makeName() override { setName("Parent"); }
};

class DriverClassResultTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_cues.clear();
        seq_common::setCueProbe([](const char* cue) { g_cues.push_back(cue); });
        // The hooks are saved before they are replaced, and replaced before createRace, so the
        // race is built by the lambda here and its rank comes from g_rank.
        savedRace = g_gameSessionRaceHooks;
        g_gameSessionRaceHooks = sGameSessionRaceHooks{};
        g_gameSessionRaceHooks.create = [](long code, cTextureCombiner*) { return new cRace(code); };
        g_gameSessionRaceHooks.destroy = [](cRace* race) { delete race; };
        g_gameSessionRaceHooks.getPlayerRank = [](const cRace*, int32_t) { return g_rank; };
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        session.initialize();
        cGameSession::_pInstance = &session;
        session.setPlayerActorIndex(0);
        ASSERT_TRUE(session.createRace(0, cGameSession::SESSION_MODE_ONLINE_BATTLE,
                                       cGameSession::GAME_OPTION_NONE, nullptr));
        session.getRace()->setAbortReason(cRace::ABORT_REASON_GOAL);
        parent = new Parent;
        parentSlot = manager.regist(parent, -1);
        frame();
    }
    void TearDown() override
    {
        // The sequences go first, with a few manager passes to let them leave, while the session,
        // race and timer they may use still exist. The race is destroyed before the old hooks
        // return, so the delete matches the new in SetUp.
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        for (int i = 0; i < 3; ++i)
            manager.routine(false);
        session.destroyRace();
        cGameSession::_pInstance = nullptr;
        session.destroy();
        cSequenceManager::_pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        g_gameSessionRaceHooks = savedRace;
        seq_common::setCueProbe(nullptr);
    }
    void frame()
    {
        // Time moves before the sequences run, so they see the new instant. Each frame is 10 ms
        // whatever the real speed of the machine, which makes the measured durations repeatable.
        clock += 10;
        cTimer::advanceFrame(clock);
        manager.routine(false);
    }
    // Runs the scene to its end; the states it passed through and the ms it took.
    std::vector<int32_t> run(seqNetDrvClassResult*& screen, int32_t* ms)
    {
        screen = new seqNetDrvClassResult;
        manager.regist(screen, parentSlot);
        std::vector<int32_t> states;
        const uint32_t start = clock;
        // The limit of 3000 frames is 30 s of scene time, so a scene that hangs fails the checks
        // instead of blocking. The state is read only while the parent has seen no end, because
        // the screen may no longer exist afterwards. Repeated states collapse into one entry.
        for (int i = 0; i < 3000 && parent->ended == 0; ++i) {
            frame();
            if (parent->ended == 0 && (states.empty() || states.back() != screen->state))
                states.push_back(screen->state);
        }
        *ms = int32_t(clock - start);
        return states;
    }
    cDriverClass& record() { return session.getPlayer()->data.driverClass; }

    cSequenceManager manager;
    cTimer timer;
    cGameSession session;
    sGameSessionRaceHooks savedRace;
    Parent* parent = nullptr;
    int32_t parentSlot = -1;
    uint32_t clock = 1000;
};

int count(const char* cue)
{
    int n = 0;
    for (const std::string& c : g_cues)
        n += c == cue ? 1 : 0;
    return n;
}

TEST_F(DriverClassResultTest, APromotionRunsTheLadder)
{
    record().state = cDriverClass::STATE_PROMOTION;
    record().classNo = 15;
    record().points = 100;
    g_rank = 0;
    seqNetDrvClassResult* screen = nullptr;
    int32_t ms = 0;
    const std::vector<int32_t> states = run(screen, &ms);
    EXPECT_EQ(parent->code, 0);
    EXPECT_EQ(record().classNo, 16) << "updated once";
    // State 2 is the change itself and 7 the dialog; the gauge states 4 and 5 do not appear on a
    // promotion.
    EXPECT_EQ(states, (std::vector<int32_t>{0, 1, 2, 7, 8}));
    // 5 s of the change, 2 s of the dialog, 1 s of the end.
    EXPECT_GE(ms, 8000);
    EXPECT_LE(ms, 8100);
    EXPECT_EQ(count("SE:RANNYU"), 1);
    EXPECT_EQ(count("SONG:RESULT01"), 1);
}

TEST_F(DriverClassResultTest, TheTopClassSpinsItsPride)
{
    record().state = cDriverClass::STATE_NORMAL;
    record().classNo = 16;
    record().points = 500;
    g_rank = 1; // lost
    seqNetDrvClassResult* screen = nullptr;
    int32_t ms = 0;
    const std::vector<int32_t> states = run(screen, &ms);
    // State 7 is still entered, but its code has no dialog and adds no 2 s wait: 1 + 6 + 1 + 1 = 9
    // s. The 100 ms above that in the check leaves ten frames for state changes.
    EXPECT_EQ(states, (std::vector<int32_t>{0, 6, 7, 8}));
    // 1 s, 6 s of spin, 1 s; the dialog of a points code is none; 1 s of the end.
    EXPECT_GE(ms, 9000);
    EXPECT_LE(ms, 9100);
    EXPECT_EQ(count("SE:RANKDOWN_SE"), 1) << "no rise of the pride value";
    EXPECT_EQ(count("SE:RANKUP_SE"), 0);
    EXPECT_EQ(count("SE:RANK_LEVELGAUGE"), 20) << "every 300 ms of the 6 s spin";
}

TEST_F(DriverClassResultTest, AnAbortedRaceIsALossOnTheGauge)
{
    record().state = cDriverClass::STATE_NORMAL;
    record().classNo = 5;
    record().points = 40;
    g_rank = 0;
    session.getRace()->setAbortReason(cRace::ABORT_REASON_OPPONENT_LOST);
    const cDriverClass before = record();
    // The expected record comes from updateClass on a copy, so this test follows any change to the
    // points rule. The copy is taken before the scene runs, because the scene updates the live
    // record. Rank 0 with this abort reason shows that the abort overrides the rank.
    cDriverClass expected = before;
    const long code = expected.updateClass(0, cDriverClass::LOST);
    seqNetDrvClassResult* screen = nullptr;
    int32_t ms = 0;
    const std::vector<int32_t> states = run(screen, &ms);
    EXPECT_EQ(states, (std::vector<int32_t>{0, 4, 5, 7, 8}));
    EXPECT_EQ(screen == nullptr, false);
    EXPECT_EQ(record().classNo, expected.classNo);
    EXPECT_EQ(record().points, expected.points) << "the loss applied as updateClass gives it";
    const bool waits = dialogFor(int32_t(code)).waits;
    // 2 s in, 3.5 s of fill, 1 s, the dialog's 2 s when it has one, 1 s.
    const int32_t planned = 2000 + 3500 + 1000 + (waits ? 2000 : 0) + 1000;
    EXPECT_GE(ms, planned);
    EXPECT_LE(ms, planned + 100);
}

} // namespace driver_class_test
