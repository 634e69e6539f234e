// The program-driven soft transforms stepped by hand: the fade's curves, delays and switches,
// the translation's progress curves and goal changes, the grid cursor's steps, slides and fades.
// Each step gets a fresh identity matrix, as a leaf hands its modules one a frame.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/ui/modules/GameModuleRig.h"
#include "tools/layoutgen/LayoutGenGameModules.h"
#include "layout/VldRecords.h"
#include "ui/modules/vlmCounterDraw.h"
#include "ui/modules/vlmCounterDrawEx.h"
#include "ui/modules/vlmFadeSoft.h"
#include "ui/modules/vlmPositionSoft.h"
#include "ui/modules/vlmRotateSoft.h"
#include "ui/modules/vlmTransMatrixSoft.h"
#include "ui/modules/vlmTranslateSoft.h"

namespace gamemodtest {
namespace {

using layoutgen::ParamBlock;

class SoftModules : public GameModuleRig
{
protected:
    // T must offer GetId(), and the record must have the word layout that T reads. It is loaded
    // before T is made, since the module is made over the loaded data.
    template <class T>
    T* makeSoft(const ParamBlock& record)
    {
        load(layoutgen::paramMom(T::GetId(), record));
        return make<T>();
    }
    // One step of a module on a fresh identity matrix; the matrix it leaves.
    ZrMatrix step(cVlmGameMom* m, float dt)
    {
        // A new identity for each step means that a result is that step's own transform and does
        // not build up from step to step.
        ZrMatrix matrix = identity;
        // ExecCallingNow moves the module's state on and Exec applies it to the matrix or the
        // leaf, so this order shows the state of the present step. The step length goes to both
        // calls, yet the clocks in these tests advance by it once.
        m->ExecCallingNow(&matrix, dt);
        m->Exec(&matrix, dt);
        return matrix;
    }
    ZrMatrix first(cVlmGameMom* m)
    {
        ZrMatrix matrix = identity;
        m->ExecCalling1st(&matrix, 0.0f);
        return matrix;
    }
};

// ---- fade ----

struct FadeRecord
{
    // Mode 0 fades in and 1 fades out. The defaults give a linear fade of 1 time unit each way,
    // without delay or scaling, so a case names just what it changes.
    int32_t mode = 0;
    float inTime = 1, outTime = 1, inDelay = 0, outDelay = 0;
    int32_t curve = 0, inTransform = 0;
    float inStartScale = 1, inEndScale = 1;
    int32_t restart = 0;
};

ParamBlock fadeBlock(const FadeRecord& f)
{
    layoutgen::FadeSoftParams p;
    p.mode = f.mode;
    p.inTime = f.inTime;
    p.outTime = f.outTime;
    p.inDelay = f.inDelay;
    p.outDelay = f.outDelay;
    p.curve = f.curve;
    p.inTransform = f.inTransform;
    // One figure serves all three axes, so the scaling cases can expect equal values on the
    // diagonal.
    for (int k = 0; k < 3; ++k) {
        p.inStartScale[k] = f.inStartScale;
        p.inEndScale[k] = f.inEndScale;
    }
    p.restart = f.restart;
    return layoutgen::fadeSoftBlock(p);
}

// Curve 1 is (t/T) squared and curve 2 is 1 - (1 - t/T) squared; 0 and unknown curves such as 7
// are linear. For t 1 and T 4 that gives 0.25 x 0.25 = 0.0625 and 1 - 0.75 x 0.75 = 0.4375.
TEST_F(SoftModules, FadeCurvesAtTheirFigures)
{
    struct Case
    {
        int32_t curve;
        float t, T, value;
    } cases[] = {
        {1, 0.5f, 1.0f, 0.25f}, {2, 0.5f, 1.0f, 0.75f}, {0, 0.5f, 1.0f, 0.5f},
        {7, 0.25f, 1.0f, 0.25f}, {1, 1.0f, 4.0f, 0.0625f}, {2, 1.0f, 4.0f, 0.4375f},
        {1, 0.0f, 1e-9f, 1.0f}, // a time below 2^-23 gives the end
    };
    for (const Case& c : cases) {
        FadeRecord f;
        f.curve = c.curve;
        _vlmFadeSoft* m = makeSoft<_vlmFadeSoft>(fadeBlock(f));
        ASSERT_NE(m, nullptr);
        EXPECT_FLOAT_EQ(m->FadeTransit(c.t, c.T), c.value) << "curve " << c.curve << " t " << c.t;
    }
}

TEST_F(SoftModules, AFadeInWaitsOutItsDelayThenRisesAlongItsCurve)
{
    // Delay 0.5, time 1, steps of 0.25: two steps at 0, then the clock runs 0.25 a step.
    const struct
    {
        int32_t curve;
        float alpha[6];
    } cases[] = {
        {1, {0.0f, 0.0625f, 0.25f, 0.5625f, 1.0f, 1.0f}},
        {2, {0.0f, 0.4375f, 0.75f, 0.9375f, 1.0f, 1.0f}},
        {0, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        FadeRecord f;
        f.inDelay = 0.5f;
        f.curve = c.curve;
        _vlmFadeSoft* m = makeSoft<_vlmFadeSoft>(fadeBlock(f));
        ASSERT_NE(m, nullptr);
        // Set before the first call, which comes ahead of any fading. The alpha of 0.9 differs
        // from the expected end value on purpose: the fade ends at 1, so its value replaces the
        // leaf's alpha and is not multiplied by it.
        leaf.color = {0.2f, 0.4f, 0.6f, 0.9f};
        first(m);
        for (int i = 0; i < 6; ++i) {
            const ZrMatrix after = step(m, 0.25f);
            EXPECT_FLOAT_EQ(leaf.color.a, c.alpha[i]) << "curve " << c.curve << " step " << i;
            EXPECT_FLOAT_EQ(leaf.color.r, 0.2f) << "the saved colour stays";
            EXPECT_FLOAT_EQ(after.m[0][0], 1.0f) << "no transform without the flag";
        }
    }
}

TEST_F(SoftModules, AFadeOutAfterASwitchStartsOverOnlyWithTheRestartFlag)
{
    for (int32_t restart : {1, 0}) {
        FadeRecord f;
        f.outTime = 2;
        f.outDelay = 0.5f;
        f.restart = restart;
        _vlmFadeSoft* m = makeSoft<_vlmFadeSoft>(fadeBlock(f));
        ASSERT_NE(m, nullptr);
        first(m);
        // Four steps of 0.25 bring the fade-in clock to its full time of 1.
        for (int i = 0; i < 4; ++i)
            step(m, 0.25f);
        ASSERT_FLOAT_EQ(leaf.color.a, 1.0f) << "faded in";
        // Written into the parameters of the running module, the way a program drives it; the next
        // step finds the change and begins the delay of the other direction.
        ASSERT_TRUE(m->param().setS32(_vlmFadeSoft::kMODE, 1));
        step(m, 0.25f);
        EXPECT_FLOAT_EQ(leaf.color.a, 1.0f) << "the fade-out delay";
        step(m, 0.25f);
        // Restarted: the clock falls from the fade-out time (2); else from the fade-in time (1),
        // both measured against the fade-out time.
        EXPECT_FLOAT_EQ(leaf.color.a, restart ? 1.75f / 2 : 0.75f / 2) << "restart " << restart;
        // Eight steps take off 2, more than the 1.75 that is left at most, so the value must stop
        // at 0 and not go below.
        for (int i = 0; i < 8; ++i)
            step(m, 0.25f);
        EXPECT_FLOAT_EQ(leaf.color.a, 0.0f);
    }
}

// The scale runs from start to end by the same value as the alpha: after 0.5 of the time of 1 it
// is 0 + (4 - 0) x 0.5 = 2.
TEST_F(SoftModules, AFadeInWithItsTransformScalesByTheFadeValue)
{
    FadeRecord f;
    f.inTransform = 1;
    f.inStartScale = 0;
    f.inEndScale = 4;
    _vlmFadeSoft* m = makeSoft<_vlmFadeSoft>(fadeBlock(f));
    ASSERT_NE(m, nullptr);
    first(m);
    ZrMatrix after = step(m, 0.5f);
    EXPECT_FLOAT_EQ(after.m[0][0], 2.0f);
    EXPECT_FLOAT_EQ(after.m[1][1], 2.0f);
    EXPECT_FLOAT_EQ(after.m[2][2], 2.0f);
    after = step(m, 0.5f);
    EXPECT_FLOAT_EQ(after.m[0][0], 4.0f);
}

// ---- translate ----

ParamBlock translateBlock(int32_t curve, float power, float duration, int32_t goal)
{
    // The start point is left at its default, which the tests below expect to be the origin. The
    // two goals lie on different axes, so the matrix tells which one a move is heading for.
    layoutgen::TranslateSoftParams p;
    p.curve = curve;
    p.power = power;
    p.duration = duration;
    p.goal = goal;
    p.goals = {{10, 0, 0}, {0, 20, 0}};
    return layoutgen::translateSoftBlock(p);
}

// Curve 2 is (t/T) to the power, curve 1 is 1 - (1 - t/T) to the power, and 0 is linear. Curves 0
// and 1 stop at 1 when the time runs over, and 0 also stops at 0 below. Curve 2 has no such lower
// stop: t -5 of 10 with power 2 gives (-0.5) squared = 0.25.
TEST_F(SoftModules, TranslateProgressCurvesAtTheirFigures)
{
    struct Case
    {
        int32_t curve;
        float t, T, power, r;
    } cases[] = {
        {2, 5, 10, 2, 0.25f},  {1, 5, 10, 2, 0.75f}, {0, 5, 10, 1, 0.5f},  {2, 5, 10, 3, 0.125f},
        {0, 15, 10, 1, 1.0f},  {1, 12, 10, 2, 1.0f}, {2, -5, 10, 2, 0.25f}, {0, -5, 10, 1, 0.0f},
        {3, 15, 10, 1, 1.5f}, // any other curve is not limited
        {2, 3, 0, 2, 1.0f},    // a zero duration arrives at once
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(_vlmTranslateSoft::Trangit(c.curve, c.t, c.T, c.power), c.r)
            << "curve " << c.curve << " t " << c.t << " power " << c.power;
}

// A step shows the clock as it was before its own time is added, so the first one stands on the
// start and the second has moved 10 x 1 / 4 = 2.5.
TEST_F(SoftModules, ATranslationShowsItsStartFirstAndRestartsFromItOnANewGoal)
{
    _vlmTranslateSoft* m = makeSoft<_vlmTranslateSoft>(translateBlock(0, 1, 4, 0));
    ASSERT_NE(m, nullptr);
    first(m);
    const float x[3] = {0.0f, 2.5f, 5.0f};
    for (float expected : x)
        EXPECT_FLOAT_EQ(step(m, 1.0f).m[0][3], expected);
    // Halfway there the goal changes: the move starts again from the start point.
    ASSERT_TRUE(m->param().setS32(_vlmTranslateSoft::kGOAL, 1));
    // The new move leaves from the stored start, not from x 5 where the leaf stood, so the leaf
    // jumps back. Its clock is 0 again, which makes this step show the start and the next one 20 x
    // 1 / 4 = 5.
    ZrMatrix at = step(m, 1.0f);
    EXPECT_FLOAT_EQ(at.m[0][3], 0.0f);
    EXPECT_FLOAT_EQ(at.m[1][3], 0.0f);
    at = step(m, 1.0f);
    EXPECT_FLOAT_EQ(at.m[0][3], 0.0f);
    EXPECT_FLOAT_EQ(at.m[1][3], 5.0f);
    // A goal outside the list is ignored: the move goes on.
    ASSERT_TRUE(m->param().setS32(_vlmTranslateSoft::kGOAL, 7));
    EXPECT_FLOAT_EQ(step(m, 1.0f).m[1][3], 10.0f);
    step(m, 1.0f);
    EXPECT_FLOAT_EQ(step(m, 1.0f).m[1][3], 20.0f) << "arrived";
    // Arriving stores the goal as the start point, so the next move leaves from here; a move
    // broken off, as above, leaves it as it was.
    EXPECT_FLOAT_EQ(m->start[1], 20.0f) << "the goal is the next start";
}

TEST_F(SoftModules, ATranslationOfNoDurationStandsOnItsGoalAtTheFirstStep)
{
    _vlmTranslateSoft* m = makeSoft<_vlmTranslateSoft>(translateBlock(2, 2, 0, 1));
    ASSERT_NE(m, nullptr);
    first(m);
    // Unlike a move that takes time, which shows its start first, this one has a progress of 1 at
    // once.
    EXPECT_FLOAT_EQ(step(m, 1.0f).m[1][3], 20.0f);
}

// ---- grid cursor ----

// Five columns of one row 10 apart.
struct CursorRecord : layoutgen::TransMatrixSoftParams
{
    CursorRecord() { columns = 5; }
};

ParamBlock cursorBlock(const CursorRecord& c)
{
    return layoutgen::transMatrixSoftBlock(c);
}

// Columns 0 and 4 are neighbours across the edge, so going from one to the other is a single move.
// Any other distance is walked cell by cell: from 1 to 4 by way of 2 and 3.
TEST_F(SoftModules, TheCursorJumpsBetweenTheEndsAndStepsThroughTheMiddle)
{
    struct Case
    {
        int32_t from, to;
        std::vector<int32_t> columns; // after each step of half a transition
    } cases[] = {
        {0, 4, {4, 4, 4}},
        {4, 0, {0, 0, 0}},
        {1, 4, {2, 2, 2, 3, 3, 3, 4, 4, 4}},
    };
    for (const Case& c : cases) {
        CursorRecord r;
        // Start and target are equal at first, so the cursor has nowhere to go until the target is
        // written below.
        r.column = c.from;
        _vlmTransMatrixSoft* m = makeSoft<_vlmTransMatrixSoft>(cursorBlock(r));
        ASSERT_NE(m, nullptr);
        first(m);
        // Settle on the start column (a zero-time step on a cursor at rest).
        m->column = c.from;
        ASSERT_TRUE(m->param().setS32(_vlmTransMatrixSoft::kTARGET_COLUMN, c.to));
        // A cell takes three steps of 0.5: clock 0, 0.5 and 1. The column already names the new
        // cell in the first of them, while the place drawn is still the old one.
        for (size_t i = 0; i < c.columns.size(); ++i) {
            step(m, 0.5f);
            EXPECT_EQ(m->column, c.columns[i]) << c.from << " to " << c.to << ", step " << i;
        }
    }
}

TEST_F(SoftModules, TheCursorSlidesAlongItsCurve)
{
    // One step from column 1 to 2 (pitch 10), clock 0.5 of 1 at the second step.
    const struct
    {
        int32_t curve;
        float x;
    } cases[] = {
        {0, 15.0f}, {1, 10.0f + 10.0f * std::sin(0.5f * 1.5707964f)}, {2, 17.5f}, {3, 12.5f},
        {9, 10.0f}, // no curve: the offset stays on the previous cell
    };
    for (const auto& c : cases) {
        CursorRecord r;
        r.column = 2;
        r.curve = c.curve;
        _vlmTransMatrixSoft* m = makeSoft<_vlmTransMatrixSoft>(cursorBlock(r));
        ASSERT_NE(m, nullptr);
        first(m);
        // Set after the first call, so that the record's target column 2 lies exactly one move
        // away.
        m->column = 1;
        EXPECT_FLOAT_EQ(step(m, 0.5f).m[0][3], 10.0f) << "the first step shows the old cell";
        EXPECT_NEAR(step(m, 0.5f).m[0][3], c.x, 1e-4f) << "curve " << c.curve;
    }
}

TEST_F(SoftModules, CellPositionsAddTheGapAfterEveryGroup)
{
    // Index times pitch, plus the gap for each full group before the cell: 3 x 10 + (3 / 2 = 1) x
    // 5 = 35, and index 4 has two groups before it. A group size of 0 has to be caught ahead of
    // that division.
    EXPECT_EQ(_vlmTransMatrixSoft::cellPosition(3, 10, 2, 5), 35);
    EXPECT_EQ(_vlmTransMatrixSoft::cellPosition(4, 10, 2, 5), 50);
    EXPECT_EQ(_vlmTransMatrixSoft::cellPosition(4, 10, 0, 5), 40) << "no groups";
    EXPECT_EQ(_vlmTransMatrixSoft::cellPosition(1, 7, 2, 5), 7);
}

// The first half of the transition fades out on the old cell and the second fades in on the new
// one, so the jump in x falls where the alpha is 0. At clock 0.5 the cursor is invisible and still
// at x 0; at 0.75 it is at x 10 with alpha 0.5.
TEST_F(SoftModules, TheFadingCursorFadesOutOnItsOldCellAndInOnItsNewOne)
{
    CursorRecord r;
    r.column = 1;
    r.fade = 1;
    _vlmTransMatrixSoft* m = makeSoft<_vlmTransMatrixSoft>(cursorBlock(r));
    ASSERT_NE(m, nullptr);
    first(m);
    // Transition 1, half 0.5, steps of 0.25.
    const struct
    {
        float x, alpha;
    } steps[] = {{0, 1.0f}, {0, 0.5f}, {0, 0.0f}, {10, 0.5f}, {10, 1.0f}, {10, 1.0f}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        const ZrMatrix at = step(m, 0.25f);
        EXPECT_FLOAT_EQ(at.m[0][3], steps[i].x) << "step " << i;
        // The same alpha must stand in the module's own saved colour and on the leaf.
        EXPECT_FLOAT_EQ(m->saved[3], steps[i].alpha) << "step " << i;
        EXPECT_FLOAT_EQ(leaf.color.a, steps[i].alpha) << "step " << i;
    }
    EXPECT_EQ(m->columnAtRest, 1u);
    EXPECT_EQ(m->rowAtRest, 1u);
}

TEST_F(SoftModules, ACursorOnAnEmptyGridLeavesTheMatrixAlone)
{
    CursorRecord r;
    r.rows = 0;
    r.column = 3;
    _vlmTransMatrixSoft* m = makeSoft<_vlmTransMatrixSoft>(cursorBlock(r));
    ASSERT_NE(m, nullptr);
    first(m);
    // A matrix that already holds a translation shows any write; on an identity, setting the place
    // to 0 would go unnoticed. The column also stays 0 and does not start towards 3.
    ZrMatrix moved = identity;
    moved.m[0][3] = 7;
    m->ExecCallingNow(&moved, 0.25f);
    EXPECT_FLOAT_EQ(moved.m[0][3], 7.0f);
    EXPECT_EQ(m->column, 0);
}

// ---- the needle ----

TEST_F(SoftModules, ANeedleTurnsByTheValueOverTheRangeNotOffsetByItsStart)
{
    // Angles in 1/65536 of a turn: trunc(degrees x 182.04445).
    const struct
    {
        // The angle is start + value x (end - start) / (rangeEnd - rangeStart): the range's start
        // sets the divisor but is not taken off the value. So 4500 over 1000 to 9000 gives 151.875
        // degrees, or 27648 units. An empty range divides by nothing: 0.5 x 270 = 135 degrees, or
        // 24576.
        const char* name;
        uint32_t axis;
        float start, end, rangeStart, rangeEnd, value;
        int32_t angle;
    } cases[] = {
        {"270 degrees over 0 to 9000 at 4500", 2, 0, 270, 0, 9000, 4500, 24576},
        {"the range 1000 to 9000: 4500 x 270 / 8000 degrees", 2, 0, 270, 1000, 9000, 4500, 27648},
        {"an empty range: the difference undivided", 2, 0, 270, 5, 5, 0.5f, 24576},
        {"the value 0 stands at the start angle", 0, -90, 90, 0, 100, 0, -16384},
        {"about y, from 30 degrees", 1, 30, 60, 0, 100, 50, 8192},
        {"turning back", 2, 0, -45, 0, 10, 10, -8192},
    };
    for (const auto& c : cases) {
        layoutgen::RotateSoftParams r;
        r.start[c.axis] = c.start;
        r.end[c.axis] = c.end;
        r.rangeStart = c.rangeStart;
        r.rangeEnd = c.rangeEnd;
        r.value = c.value;
        _vlmRotateSoft* m = makeSoft<_vlmRotateSoft>(layoutgen::rotateSoftBlock(r));
        ASSERT_NE(m, nullptr) << c.name;
        first(m);
        step(m, 1.0f);
        const int32_t got[3] = {m->rotation.x, m->rotation.y, m->rotation.z};
        // The other two axes have equal start and end angles, so they must stay at 0 whatever the
        // value is.
        for (uint32_t k = 0; k < 3; ++k)
            EXPECT_EQ(got[k], k == c.axis ? c.angle : 0) << c.name << ", axis " << k;
    }
}

TEST_F(SoftModules, ANeedleTurnsItsLeafWhileActiveAndAfterItsWindowOnlyWhenKept)
{
    layoutgen::RotateSoftParams gauge;
    gauge.end[2] = 270;
    gauge.rangeEnd = 9000;
    gauge.value = 4500;
    const ParamBlock needle = layoutgen::rotateSoftBlock(gauge);
    for (uint32_t flags : {0u, VLD_MOM_KEEP_AFFECTION}) {
        load(layoutgen::paramMom(_vlmRotateSoft::GetId(), needle, 0.0f, -1.0f, flags));
        _vlmRotateSoft* m = make<_vlmRotateSoft>();
        ASSERT_NE(m, nullptr);
        first(m);
        const ZrMatrix turned = step(m, 1.0f);
        ZrMatrix expected = identity;
        // Built from the module's own rotation, so the elements can be compared exactly. That
        // alone would accept a wrong angle, which is why the next checks hold the matrix against
        // 135 degrees, from 4500 x 270 / 9000, worked out separately.
        ZrMatrixRotate(&expected, &m->rotation, nullptr);
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(turned.m[r][k], expected.m[r][k]) << r << ", " << k;
        EXPECT_NEAR(turned.m[0][0], -std::sqrt(0.5f), 1e-4f) << "cos 135 degrees";
        EXPECT_NEAR(std::fabs(turned.m[0][1]), std::sqrt(0.5f), 1e-4f);

        // Starts from identity again, because the matrix of the active step is turned already and
        // could not show whether Exec turned this one.
        ZrMatrix after = identity;
        m->ExecCallingAfter(&after, 1.0f);
        m->Exec(&after, 1.0f);
        EXPECT_EQ(after.m[0][0], flags ? expected.m[0][0] : 1.0f)
            << (flags ? "kept: still turned" : "the window over: untouched");
    }
}

TEST_F(SoftModules, APositionReplacesTheTranslationAndNothingElse)
{
    _vlmPositionSoft* m = makeSoft<_vlmPositionSoft>(layoutgen::positionSoftBlock(3, 4, 5));
    ASSERT_NE(m, nullptr);
    ZrMatrix matrix = identity;
    matrix.m[0][0] = 2.0f;
    matrix.m[0][3] = matrix.m[1][3] = matrix.m[2][3] = 9.0f;
    // Called ahead of first() on purpose: the module must leave a matrix alone until its first
    // step has made it active.
    m->Exec(&matrix, 1.0f);
    EXPECT_EQ(matrix.m[0][3], 9.0f) << "not active before its first step";
    first(m);
    m->ExecCallingNow(&matrix, 1.0f);
    m->Exec(&matrix, 1.0f);
    // Replaced and not added, which would give 9 + 3 = 12; the scale of 2 beside it stays.
    EXPECT_EQ(matrix.m[0][3], 3.0f);
    EXPECT_EQ(matrix.m[1][3], 4.0f);
    EXPECT_EQ(matrix.m[2][3], 5.0f);
    EXPECT_EQ(matrix.m[0][0], 2.0f);
    ASSERT_TRUE(m->param().setF32(1, -7.0f));
    // Exec alone is enough to show the new value, so the point is read from the parameters while
    // it is applied and not kept from ExecCallingNow.
    m->Exec(&matrix, 1.0f);
    EXPECT_EQ(matrix.m[1][3], -7.0f) << "a point the program writes shows at once";
}

// The active flag of the game's program-driven modules: set by the first step, cleared after the
// window unless the module data keeps its affection; the grid cursor never clears it, and the
// counters, which only draw, never set it.
TEST_F(SoftModules, TheActiveFlagAfterTheWindowByClassAndKeepAffection)
{
    using SetUpFn = _vlkMomBase* (*)(_vlkTrunkStatus*, _vlkBranchStatus*, _vlkLeafStatus*);
    // The classes differ from row to row, so each one is made through its SetUp pointer and not
    // through make<T>(). For the counters clearedAfter has no effect, since a flag that was not
    // set cannot be cleared.
    const struct
    {
        const char* name;
        uint32_t id, words;
        SetUpFn setUp;
        bool activeInWindow, clearedAfter;
    } rows[] = {
        {"fade", _vlmFadeSoft::GetId(), _vlmFadeSoft::kPARAM_WORDS, _vlmFadeSoft::SetUp, true,
         true},
        {"position", _vlmPositionSoft::GetId(), _vlmPositionSoft::kPARAM_WORDS,
         _vlmPositionSoft::SetUp, true, true},
        {"translate", _vlmTranslateSoft::GetId(), _vlmTranslateSoft::kPARAM_WORDS,
         _vlmTranslateSoft::SetUp, true, true},
        {"needle", _vlmRotateSoft::GetId(), _vlmRotateSoft::kPARAM_WORDS, _vlmRotateSoft::SetUp,
         true, true},
        {"grid cursor", _vlmTransMatrixSoft::GetId(), _vlmTransMatrixSoft::kPARAM_WORDS,
         _vlmTransMatrixSoft::SetUp, true, false},
        {"counter", _vlmCounterDraw::GetId(), _vlmCounterDraw::kPARAM_WORDS, _vlmCounterDraw::SetUp,
         false, false},
        {"extended counter", _vlmCounterDrawEx::GetId(), _vlmCounterDrawEx::kPARAM_WORDS,
         _vlmCounterDrawEx::SetUp, false, false},
    };
    for (const auto& r : rows)
        for (uint32_t flags : {0u, VLD_MOM_KEEP_AFFECTION}) {
            // A record of zeros in the length the class asks for is enough, because the flag is
            // expected to follow the calls and not the values in the record.
            load(layoutgen::paramMom(r.id, layoutgen::ints(std::vector<int32_t>(r.words, 0)), 0.0f,
                                     -1.0f, flags));
            _vlkMomBase* made = r.setUp(&trunk, &branch, &leaf);
            ASSERT_NE(made, nullptr) << r.name;
            modules.emplace_back(made);
            // This cast is unchecked, so a row may name only classes derived from cVlmGameMom.
            auto* m = static_cast<cVlmGameMom*>(made);
            ZrMatrix matrix = identity;
            m->ExecCalling1st(&matrix, 0.0f);
            m->ExecCallingNow(&matrix, 0.0f);
            EXPECT_EQ(m->isActive(), r.activeInWindow) << r.name << ", flags " << flags;
            m->ExecCallingAfter(&matrix, 0.0f);
            // Fade without the keep flag: true && !(true && true) is false. Fade with it, and the
            // grid cursor either way: the bracket is false, so the flag stays set.
            const bool expected = r.activeInWindow && !(r.clearedAfter && flags == 0);
            EXPECT_EQ(m->isActive(), expected) << r.name << " after its window, flags " << flags;
        }
}

} // namespace
} // namespace gamemodtest
