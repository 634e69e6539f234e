// Falling drops headless on the game modules' rig (camera at (0, 0, 10) looking at the origin):
// the start places every streak from the two generators in their order, streaks rise by their
// speed and are placed anew past their range, the tilt's width factor and turn, the alpha, kept
// proportions, the turn toward the camera, the primitive queued, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/scene/math/sRandom.h"
#include "engine/scene/scene/sAttribute.h"
#include "engine/scene/scene/sScenePacket.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvTexture.h"
#include "layout/adaptor/ZrUtility.h"
#include "tests/ui/modules/GameModuleRig.h"
#include "tools/layoutgen/LayoutGenDrops.h"
#include "ui/modules/GameMomentums.h"

namespace gamemodtest {
namespace {

using layoutgen::DropParams;
using Streak = _vlmDropParticle::_stParticlePV;

// Runs the module through its start, execution and draw steps and compares its live streaks and
// queued vertices with values worked out here. The start fills the live list from two global
// random generators, which makeDrops() resets so that replayStart() can draw the same numbers
// again. An execution step only stores its time; the following draw step places streaks anew where
// needed, moves them, queues the quads and clears that time. Tests that make several modules clear
// the old one first, and its pointer is dead from then on.
class DropCases : public GameModuleRig
{
protected:
    _vlmDropParticle* makeDrops(const DropParams& p, int32_t code = -1)
    {
        layoutgen::MomDesc m =
            layoutgen::paramMom(_vlmDropParticle::GetId(), layoutgen::dropParticleBlock(p));
        m.controlId = code;
        load(m);
        // Both generators are global, so numbers drawn by an earlier test would otherwise shift
        // every value. The reset has to come before the start step, which does the drawing.
        _gVlkEasyRndFloatCounter = 0;
        _sRandom::initRandMT(5489);
        return make<_vlmDropParticle>();
    }
    // The streaks from the head of the live list.
    static std::vector<Streak> streaks(const _vlmDropParticle* d)
    {
        // Copies, so that a snapshot taken before a frame keeps its values while the module moves
        // the originals. The next pointers in the copies still lead into the module's own list.
        std::vector<Streak> out;
        for (const Streak* s = d->liveHead(); s; s = s->next)
            out.push_back(*s);
        return out;
    }
};

// The values a start must give, drawn again from the generators reset as the module was made.
struct Placed
{
    float x, y, z, speed, width, length;
};
std::vector<Placed> replayStart(const DropParams& p)
{
    // Must match the reset in makeDrops(), and may run only after the module's start, since it
    // moves the same global generators.
    _gVlkEasyRndFloatCounter = 0;
    _sRandom::initRandMT(5489);
    // Kept as low + (high - low) x r, because the results are compared exactly and another form
    // could round differently.
    auto between = [](float a, float b) {
        const float r = _vlkGetEasyRndFloatAuto();
        return a + (b - a) * r;
    };
    std::vector<Placed> out;
    for (int32_t i = 0; i < p.count; ++i) {
        Placed s{};
        s.speed = between(p.speed[0], p.speed[1]);
        // The order of the draws is part of the result: the first number goes to z, the second to
        // y, the third to x. Exchanging them would give other places from the same seed.
        const float m1 = _sRandom::getRandMT_F32();
        const float m2 = _sRandom::getRandMT_F32();
        const float m3 = _sRandom::getRandMT_F32();
        s.z = p.centre[2] - p.box[2] / 2 + p.box[2] * m1;
        // Starts one full step of its speed low. With a box of 10 around 0 and a speed of 1 the
        // streak is placed from -6 to 4, and one step of 1.0 brings it to between -5 and 5, the
        // box itself.
        s.y = p.centre[1] - p.box[1] / 2 + p.box[1] * m2 - s.speed;
        s.x = p.centre[0] - p.box[0] / 2 + p.box[0] * m3;
        s.width = between(p.width[0], p.width[1]);
        // A kept proportion draws no number for the length, so all later streaks take their values
        // from an earlier place in the sequence than they would otherwise.
        s.length = p.keepProportion ? s.width / p.width[0] * p.length[0]
                                    : between(p.length[0], p.length[1]);
        out.push_back(s);
    }
    return out;
}

DropParams rain()
{
    DropParams p;
    p.box[0] = 4;
    p.box[1] = 10;
    p.box[2] = 2;
    p.width[0] = 0.5f;
    p.width[1] = 1.5f;
    p.length[0] = 1;
    p.length[1] = 3;
    p.speed[0] = 0.5f;
    p.speed[1] = 1.5f;
    p.count = 5;
    return p;
}

TEST_F(DropCases, TheStartPlacesEveryStreakFromBothGeneratorsInTheirOrder)
{
    const DropParams p = rain();
    _vlmDropParticle* d = makeDrops(p);
    // A step of 0 runs the start and a draw without moving anything, so the streaks are still
    // exactly where they were placed.
    frame(d, 0.0f);
    const std::vector<Streak> got = streaks(d);
    const std::vector<Placed> want = replayStart(p);
    // Has to hold before the loop, which indexes want by the size of got.
    ASSERT_EQ(got.size(), want.size());
    ASSERT_EQ(d->idleHead(), nullptr) << "every streak is live from the start on";
    // The live list runs from the last placed to the first.
    for (size_t i = 0; i < got.size(); ++i) {
        // With 5 streaks, got[0] is compared with want[4] and got[4] with want[0].
        const Placed& w = want[want.size() - 1 - i];
        EXPECT_EQ(got[i].position[0], w.x) << i;
        EXPECT_EQ(got[i].position[1], w.y) << i;
        EXPECT_EQ(got[i].position[2], w.z) << i;
        EXPECT_EQ(got[i].position[3], 0.0f) << i;
        EXPECT_EQ(got[i].speed, w.speed) << i;
        EXPECT_EQ(got[i].width, w.width) << i;
        EXPECT_EQ(got[i].length, w.length) << i;
        EXPECT_EQ(got[i].dead, 0) << i;
    }
}

TEST_F(DropCases, KeptProportionsGiveTheLengthFromTheWidth)
{
    DropParams p = rain();
    p.keepProportion = 1;
    p.width[0] = 2;
    p.width[1] = 4;
    // Only the lower ends set the proportion, here 10 / 2 = 5 units of length per unit of width.
    // The upper length is not used.
    p.length[0] = 10;
    _vlmDropParticle* d = makeDrops(p);
    frame(d, 0.0f);
    for (const Streak& s : streaks(d))
        EXPECT_FLOAT_EQ(s.length, s.width / 2.0f * 10.0f) << "a width of 3 gives 15";
}

TEST_F(DropCases, StreaksRiseByTheirSpeedAndArePlacedAgainPastTheirRange)
{
    // Centre 0, box y 10, speed 1: placed from -6 to 4, placed again once |y| exceeds 6.
    DropParams p = rain();
    // Equal ends take the chance out of the speed, so the limits below are exact numbers.
    p.speed[0] = p.speed[1] = 1;
    p.count = 16;
    _vlmDropParticle* d = makeDrops(p);
    frame(d, 0.0f);
    for (const Streak& s : streaks(d)) {
        EXPECT_GE(s.position[1], -6.0f);
        EXPECT_LE(s.position[1], 4.0f);
    }
    // Long enough for each streak to be placed again at least once: from -6, the lowest start, it
    // needs 25 steps of 0.5 to get past 6.
    for (int f = 0; f < 30; ++f) {
        const std::vector<Streak> before = streaks(d);
        newFrame();
        frame(d, 0.5f);
        const std::vector<Streak> after = streaks(d);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            // The range is tested on the position before the move. A streak that steps from 5.8 to
            // 6.3 is therefore still drawn at 6.3 and placed anew in the next draw step.
            if (std::fabs(before[i].position[1]) > 6.0f) {
                // Placed again (new x and z), then moved by the step.
                EXPECT_NE(after[i].position[0], before[i].position[0]) << f;
                // The new place is moved in the same step, so both limits of the placement shift
                // by 1 x 0.5.
                EXPECT_GE(after[i].position[1], -6.0f + 0.5f);
                EXPECT_LE(after[i].position[1], 4.0f + 0.5f);
            } else {
                EXPECT_EQ(after[i].position[0], before[i].position[0]) << f;
                EXPECT_EQ(after[i].position[2], before[i].position[2]) << f;
                EXPECT_FLOAT_EQ(after[i].position[1], before[i].position[1] + 0.5f) << f;
            }
        }
    }
}

TEST_F(DropCases, ABoxBelowItsRangeIsPlacedAnewInEveryDrawStep)
{
    // Centre y -20: the test is |y| > 14, which every placed streak (y -26 to -16) fails.
    DropParams p = rain();
    // The placement gives -20 - 5 - 1 = -26 up to -20 + 5 - 1 = -16. Even the highest streak, at
    // -15.75 after its move, is still beyond 14 in size and is replaced in the next step.
    p.centre[1] = -20;
    p.speed[0] = p.speed[1] = 1;
    _vlmDropParticle* d = makeDrops(p);
    frame(d, 0.0f);
    std::vector<Streak> before = streaks(d);
    for (int f = 0; f < 3; ++f) {
        newFrame();
        frame(d, 0.25f);
        const std::vector<Streak> after = streaks(d);
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_NE(after[i].position[0], before[i].position[0]) << f << " " << i;
            EXPECT_GE(after[i].position[1], -26.0f + 0.25f);
            EXPECT_LE(after[i].position[1], -16.0f + 0.25f);
        }
        // Each frame is compared with the one before it, not with the first, so a single
        // replacement would not be enough to pass.
        before = after;
    }
}

TEST_F(DropCases, StreaksMoveOnlyInADrawStepAfterAnExecutionStep)
{
    DropParams p = rain();
    p.speed[0] = p.speed[1] = 0.25f;
    _vlmDropParticle* d = makeDrops(p);
    frame(d, 0.0f);
    const float y0 = d->liveHead()->position[1];
    ZrMatrix m = identity;
    // Called directly instead of through frame(), to keep the draw step apart from the execution
    // step.
    d->DrawCallingNow(&m, 0.0f);
    EXPECT_EQ(d->liveHead()->position[1], y0) << "no step time yet";
    // Stores the time and moves nothing. The next draw turns it into 0.25 x 2 = 0.5 units.
    d->ExecCallingNow(&m, 2.0f);
    EXPECT_EQ(d->stepTime(), 2.0f);
    d->DrawCallingNow(&m, 0.0f);
    EXPECT_FLOAT_EQ(d->liveHead()->position[1], y0 + 0.5f);
    EXPECT_EQ(d->stepTime(), 0.0f) << "the draw step clears the time it used";
    // A repeated draw without an execution step between finds no time left, so drawing twice does
    // not make the rain faster.
    d->DrawCallingNow(&m, 0.0f);
    EXPECT_FLOAT_EQ(d->liveHead()->position[1], y0 + 0.5f);
}

struct TiltRow
{
    const char* name;
    // The tilts and their range are in degrees. The factors belong to the ends of the range, and
    // the last field is the width factor expected.
    float low, high, factorLow, factorHigh, tiltX, tiltY;
    float factor;
};

TEST_F(DropCases, TheTiltWidensStreaksByItsPlaceInTheRange)
{
    // The factor runs linearly with the larger tilt size. For 60 of 0 to 80 it is 1 + 2 x 60 / 80
    // = 2.5. Below the range it goes on falling: 10 in 20 to 80 gives 1 + 2 x (-10 / 60) = 2/3.
    // Ends of -40 and 40 have the same size, so there is no span to divide by and the low factor
    // is taken.
    const TiltRow rows[] = {
        {"40 of 0 to 80", 0, 80, 1, 3, 40, 0, 2.0f},
        {"100 is held at the high end", 0, 80, 1, 3, 100, 0, 3.0f},
        {"-40 by its size", 0, 80, 1, 3, -40, 0, 2.0f},
        {"the larger of both tilts", 0, 80, 1, 3, 20, -60, 2.5f},
        {"below the range is not held", 20, 80, 1, 3, 10, 0, 2.0f / 3.0f},
        {"range ends of one size", -40, 40, 1.5f, 3, 10, 0, 1.5f},
    };
    for (const TiltRow& row : rows) {
        DropParams p = rain();
        p.count = 1;
        p.tiltRange[0] = row.low;
        p.tiltRange[1] = row.high;
        p.factor[0] = row.factorLow;
        p.factor[1] = row.factorHigh;
        p.tiltX = row.tiltX;
        p.tiltY = row.tiltY;
        _vlmDropParticle* d = makeDrops(p);
        // Asked before the first start: the scale already comes out of the record, with no frame
        // run.
        const auto scale = d->calcParticleScale();
        EXPECT_FLOAT_EQ(scale.first, row.factor) << row.name;
        // The length factor stays at 1 whatever the tilt; only the width grows.
        EXPECT_EQ(scale.second, 1.0f) << row.name;
        // Destroys the module that d points to, before the next row loads its own record.
        modules.clear();
    }
}

TEST_F(DropCases, TheTiltTurnsThePopulationAboutTheLeafOrigin)
{
    DropParams p = rain();
    p.tiltX = 90;
    _vlmDropParticle* d = makeDrops(p);
    ZrMatrix w = d->tiltFrame(identity);
    // Applied after the tilt, so the offset is carried along by the turn, as a streak's own
    // position is.
    cVlmGameMom::mulTranslate(&w, 0, 0, 5);
    EXPECT_NEAR(w.m[0][3], 0.0f, 1e-5f);
    EXPECT_NEAR(w.m[1][3], -5.0f, 1e-5f) << "(0, 0, 5) turned 90 degrees about x";
    EXPECT_NEAR(w.m[2][3], 0.0f, 1e-5f);
    modules.clear();
    p.tiltX = 0;
    p.tiltY = 90;
    d = makeDrops(p);
    w = d->tiltFrame(identity);
    cVlmGameMom::mulTranslate(&w, 0, 0, 5);
    EXPECT_NEAR(w.m[0][3], 5.0f, 1e-5f) << "(0, 0, 5) turned 90 degrees about y";
    EXPECT_NEAR(w.m[2][3], 0.0f, 1e-5f);
}

TEST_F(DropCases, TheTurnPointsAStreaksZAxisAtTheCamera)
{
    const struct
    {
        const char* name;
        TzVector eye;
        float zx, zz;
    } rows[] = {
        {"in front along z: unturned", {0, 0, 10, 0}, 0.0f, 1.0f},
        {"along x: a quarter turn", {10, 0, 0, 0}, 1.0f, 0.0f},
        {"behind", {0, 3, -10, 0}, 0.0f, -1.0f},
    };
    // The turn comes from the eye's x and z alone. The last eye stands 3 units up, and the z axis
    // still stays level, which keeps the streaks upright.
    for (const auto& row : rows) {
        ZrMatrix w;
        ZrMatrixInit(&w);
        cVlmDropMachine::turnFixAxis(&w, row.eye);
        EXPECT_NEAR(w.m[0][2], row.zx, 1e-4f) << row.name;
        EXPECT_NEAR(w.m[1][2], 0.0f, 1e-6f) << row.name << ": about y only";
        EXPECT_NEAR(w.m[2][2], row.zz, 1e-4f) << row.name;
        EXPECT_EQ(w.m[1][1], 1.0f) << row.name;
    }
    // 16384 units exactly for the quarter turn.
    ZrMatrix w, want;
    ZrMatrixInit(&w);
    ZrMatrixInit(&want);
    cVlmDropMachine::turnFixAxis(&w, TzVector{10, 0, 0, 0});
    // 65536 units make a full turn, so 16384 are 90 degrees. The comparison below is exact because
    // no angle is rounded on the way.
    ZrMatrixRotateY(&want, 16384, &want);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(w.m[r][c], want.m[r][c]) << r << c;
}

TEST_F(DropCases, TheDrawQueuesSixTexturedVerticesPerStreakInTheRecordsAlpha)
{
    const struct
    {
        float alpha;
        uint32_t byte;
    } rows[] = {{1.5f, 255}, {-0.2f, 0}, {0.5f, 127}, {1.0f, 255}};
    // Alpha is held between 0 and 1 and then cut to a byte: 1.5 gives 255, -0.2 gives 0, and 0.5 x
    // 255 = 127.5 gives 127.
    for (const auto& row : rows) {
        DropParams p = rain();
        p.alpha = row.alpha;
        p.blendMode = 2;
        p.count = 3;
        _vlmDropParticle* d = makeDrops(p);
        newFrame();
        frame(d, 0.0f);
        ASSERT_EQ(packetCount(), 1u);
        const scenePacket* pk = packet(0);
        // Two separate triangles for each of the 3 streaks, with no shared vertices.
        EXPECT_EQ(pk->ulVertexCount, 18u);
        EXPECT_EQ(pk->pAttribute->pTexture, texture()->GetSurface(0));
        EXPECT_TRUE(pk->pAttribute->isAlphaBlend);
        EXPECT_EQ(uint32_t(pk->pAttribute->BlendMode), 2u);
        // Taken from the environment, not from the record.
        EXPECT_EQ(pk->pAttribute->usSortGroup, g_pEnv->GetSortGroup());
        const moduletest::EngineVertex* v = vertices(0);
        for (uint32_t i = 0; i < 18; ++i)
            EXPECT_EQ(v[i].colour, _sSerial::_sColor8(255, 255, 255, uint8_t(row.byte)).color)
                << row.alpha;
        modules.clear();
    }
}

TEST_F(DropCases, AQuadReachesOneLengthUpFromItsStreakAndShowsTheWholeTexture)
{
    DropParams p = rain();
    p.count = 1;
    // With both ends equal the factor is 2 at any tilt.
    p.factor[0] = p.factor[1] = 2; // the width doubled
    _vlmDropParticle* d = makeDrops(p);
    newFrame();
    frame(d, 0.0f);
    const Streak s = *d->liveHead();
    ASSERT_EQ(packetCount(), 1u);
    const moduletest::EngineVertex* v = vertices(0);
    // Corners TL, BL, TR, BL, TR, BR; the camera on +z leaves the quad unturned (within the
    // atan2 of an off-axis streak).
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (int i = 0; i < 6; ++i) {
        minX = std::fmin(minX, v[i].x);
        maxX = std::fmax(maxX, v[i].x);
        minY = std::fmin(minY, v[i].y);
        maxY = std::fmax(maxY, v[i].y);
    }
    // The streak's position is the middle of the quad's lower edge, not its centre, so the quad
    // spans y to y + length.
    EXPECT_NEAR(minY, s.position[1], 1e-4f);
    EXPECT_NEAR(maxY, s.position[1] + s.length, 1e-4f);
    // Turning toward the camera shortens the width along x. A streak at x 2, z 1 turns by
    // atan2(-2, 9), about 12.5 degrees, and shows 0.976 of its width.
    const float turned = std::cos(std::atan2(-s.position[0], 10.0f - s.position[2]));
    EXPECT_NEAR(maxX - minX, 2.0f * s.width * turned, 1e-3f);
    EXPECT_EQ(v[0].u, 0.0f);
    EXPECT_EQ(v[0].v, 0.0f);
    EXPECT_EQ(v[5].u, 1.0f);
    EXPECT_EQ(v[5].v, 1.0f);
}

// The draw works on three rows and four lanes at once: every vertex must still be, bit for bit,
// the streak's corner through the whole-matrix steps (tilted frame x T(position) x the turn),
// under a leaf matrix that turns, scales and moves, over frames that move the streaks.
TEST_F(DropCases, EveryVertexIsItsCornerThroughTheStreaksWholeMatrixBitForBit)
{
    DropParams p = rain();
    p.count = 7;
    p.tiltX = 20;
    p.tiltY = -35;
    p.factor[0] = 1.5f;
    p.factor[1] = 3.0f;
    p.tiltRange[1] = 60;
    _vlmDropParticle* d = makeDrops(p);
    ZrMatrix leafMatrix;
    ZrMatrixInit(&leafMatrix);
    // Turn, uneven scale and translation together, so that no entry of the upper three rows is
    // left at a trivial 0 or 1 that could hide a dropped term.
    ZrMatrixRotateXYZ(&leafMatrix, 3000, -7000, 1200, &leafMatrix);
    ZrMatrixScaleXYZ(&leafMatrix, 1.25f, 0.8f, 2.0f, &leafMatrix);
    ZrMatrixTranslateXYZ(&leafMatrix, 0.3f, -1.7f, 2.9f, &leafMatrix);
    TzVector eye{0, 0, 0, 0};
    g_pEnv->GetCurrentCamera()->GetPosition(&eye);
    for (int f = 0; f < 3; ++f) {
        newFrame();
        frame(d, 0.25f, &leafMatrix);
        ASSERT_EQ(packetCount(), 1u) << f;
        const moduletest::EngineVertex* v = vertices(0);
        // The streaks are read after the draw, when they already hold the positions that were
        // drawn. The tilt depends on the record and the leaf matrix, not on time, so it can be
        // worked out again here.
        const ZrMatrix tilted = d->tiltFrame(leafMatrix);
        ZrMatrix inverse;
        // Handed to the turn together with the eye, which is given in world space while the
        // streaks stand in the tilted frame. One inverse serves all streaks of the frame.
        ZrMatrixInvert(&inverse, &tilted);
        const float factor = d->calcParticleScale().first;
        uint32_t n = 0;
        for (const Streak* s = d->liveHead(); s; s = s->next, ++n) {
            ZrMatrix w = tilted;
            // Translation before the turn, so that a streak turns about its own position. The
            // other way round, the turn would swing it around the frame's origin.
            cVlmGameMom::mulTranslate(&w, s->position[0], s->position[1], s->position[2]);
            cVlmDropMachine::turnFixAxis(&w, eye, inverse);
            const _sSerial::_sMatrix34 m = cVlmGameMom::to34(&w);
            const float hw = factor * s->width / 2.0f, hh = s->length / 2.0f;
            // Lifts the centre by half a length, which puts the lower corners at the streak's
            // position.
            const float oy = s->length * 0.5f;
            const _sSerial::_sVector3d corner[4] = {m.transformPoint({0.0f - hw, oy + hh, 0.0f}),
                                                    m.transformPoint({0.0f - hw, oy - hh, 0.0f}),
                                                    m.transformPoint({0.0f + hw, oy + hh, 0.0f}),
                                                    m.transformPoint({0.0f + hw, oy - hh, 0.0f})};
            // The corners are top left, bottom left, top right, bottom right; both triangles share
            // the edge from 1 to 2.
            static const int kOrder[6] = {0, 1, 2, 1, 2, 3};
            for (int k = 0; k < 6; ++k) {
                const moduletest::EngineVertex& got = v[n * 6 + uint32_t(k)];
                const _sSerial::_sVector3d& want = corner[kOrder[k]];
                // Compared for equality, not nearness: regrouping the sums or products in either
                // the module or this test can change the last bit and fail here.
                EXPECT_EQ(got.x, want.x) << f << " streak " << n << " vertex " << k;
                EXPECT_EQ(got.y, want.y) << f << " streak " << n << " vertex " << k;
                EXPECT_EQ(got.z, want.z) << f << " streak " << n << " vertex " << k;
            }
        }
        // Without this count an empty live list would pass, as the loop would compare nothing.
        EXPECT_EQ(n, 7u) << f;
    }
}

TEST_F(DropCases, ACameraRelativeBoxStandsBeforeTheCamera)
{
    DropParams p = rain();
    p.cameraCentre = 1;
    // From the camera at z 10 looking down -z: its side is +x, and the view's offset is
    // subtracted, so -4 stands four units before it.
    p.centre[0] = 2;
    p.centre[1] = 1;
    p.centre[2] = -4;
    // A box and speed of 0 remove the random part, so all 5 streaks stand at one known point.
    p.box[0] = p.box[1] = p.box[2] = 0;
    p.speed[0] = p.speed[1] = 0;
    _vlmDropParticle* d = makeDrops(p);
    frame(d, 0.0f);
    for (const Streak& s : streaks(d)) {
        EXPECT_NEAR(s.position[0], 2.0f, 1e-5f);
        EXPECT_NEAR(s.position[1], 1.0f, 1e-5f);
        // The camera's z of 10 plus the centre's -4.
        EXPECT_NEAR(s.position[2], 6.0f, 1e-5f);
    }
}

TEST_F(DropCases, RefusalsDrawNothing)
{
    {
        DropParams p = rain();
        p.count = 0;
        _vlmDropParticle* d = makeDrops(p);
        newFrame();
        frame(d, 1.0f);
        // An empty population is a valid record: the module stays enabled and just has nothing to
        // queue.
        EXPECT_FALSE(d->isDisabled());
        EXPECT_EQ(packetCount(), 0u) << "no streaks";
        modules.clear();
    }
    {
        DropParams p = rain();
        p.count = -3;
        _vlmDropParticle* d = makeDrops(p);
        frame(d, 1.0f);
        // A negative count is taken as 0 and must not reach an allocation, where it could turn
        // into a huge size.
        EXPECT_EQ(d->poolSize(), 0);
        modules.clear();
    }
    {
        DropParams p = rain();
        p.count = 100000;
        _vlmDropParticle* d = makeDrops(p);
        frame(d, 0.0f);
        EXPECT_EQ(d->poolSize(), cVlmDropMachine::kMAX_POOL) << "the work buffer is shared";
        modules.clear();
    }
    {
        // Loaded here and not through makeDrops(), because the texture has to be taken away
        // between the load and the making of the module.
        load(layoutgen::paramMom(_vlmDropParticle::GetId(), layoutgen::dropParticleBlock(rain())));
        leaf.texture = nullptr;
        _vlmDropParticle* d = make<_vlmDropParticle>();
        newFrame();
        frame(d, 1.0f);
        EXPECT_TRUE(d->isDisabled()) << "a leaf without texture";
        EXPECT_EQ(packetCount(), 0u);
        modules.clear();
    }
    {
        _vlmDropParticle* d = makeDrops(rain());
        // The start needs its frame with the camera still present, so that there is a streak whose
        // position can be compared afterwards.
        frame(d, 0.0f);
        OvCamera* current = g_pEnv->GetCurrentCamera();
        g_pEnv->removeCamera(current);
        const float y0 = d->liveHead()->position[1];
        newFrame();
        frame(d, 1.0f);
        // Put back before the checks, since the environment is shared with whatever runs next.
        g_pEnv->SetCamera(current);
        EXPECT_EQ(packetCount(), 0u) << "no camera: nothing drawn";
        EXPECT_EQ(d->liveHead()->position[1], y0);
        // The time of a frame without a camera is dropped, not saved up, so the streaks do not
        // jump when a camera returns.
        EXPECT_EQ(d->stepTime(), 0.0f);
    }
}

TEST_F(DropCases, AStartThrowsThePopulationAwayAndTheModuleIsFiledUnderItsCode)
{
    DropParams p = rain();
    _vlmDropParticle* d = makeDrops(p, 12);
    EXPECT_EQ(cVeloGlobalSpace::Find(&trunk, 12), d);
    frame(d, 0.0f);
    const float x0 = d->liveHead()->position[0];
    EXPECT_EQ(d->blendMode(), p.blendMode);
    // A second start without resetting the generators: it goes on in their sequence, which is why
    // the first streak lands elsewhere.
    d->ExecCalling1st(&identity, 0.0f);
    EXPECT_NE(d->liveHead()->position[0], x0) << "placed anew from where the generators stand";
    // The old streaks are replaced, not added to: 5 remain, not 10.
    EXPECT_EQ(streaks(d).size(), size_t(p.count));
    modules.clear();
    // Destroying the module also takes it out of the lookup, so the code no longer leads to a dead
    // object.
    EXPECT_EQ(cVeloGlobalSpace::Find(&trunk, 12), nullptr);
}

TEST_F(DropCases, TheBlendModeIsThreeBeforeTheFirstStart)
{
    DropParams p = rain();
    p.blendMode = 1;
    _vlmDropParticle* d = makeDrops(p);
    // The record already says 1, but its mode is taken over only by the start step. Until then a
    // caller reads the default.
    EXPECT_EQ(d->blendMode(), 3);
    frame(d, 0.0f);
    EXPECT_EQ(d->blendMode(), 1);
}

} // namespace
} // namespace gamemodtest
