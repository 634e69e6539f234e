/*
 * Checks how a recorded car clip becomes car state, first through cAdvClip alone and then through
 * cAdvCarPlayer, which steps its own clip tick by tick. The fixtures build the clip bytes, a load
 * accepts or refuses them, and update poses a frame into a cCarState whose matrices, flags and
 * derived motion are compared with fixed numbers. The clip remembers the body it posed last, so
 * the order of update calls matters wherever motion is measured. The player tests keep one order:
 * initialize with a model, load the clip, start, then tick.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "carmodel/model/cCarModel.h"
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/state/cCarState.h"
#include "media/attract/cAdvCarPlayer.h"
#include "media/attract/cAdvClip.h"
#include "tests/media/attract/AttractFiles.h"
#include "tests/media/attract/AttractFixtures.h"

using namespace attracttest;

namespace {

// init runs before a clip poses the state, so a check starts from known values and nothing carries
// over from an earlier row.
cCarState freshState()
{
    cCarState s;
    s.init();
    return s;
}

} // namespace

// A clip has data when its count is positive, within kMAX_FRAMES and covered by the bytes given.
// Three frames need 76 + 3 * 244 = 808 bytes: 807 are refused outright rather than read as two
// frames, while 815 load and the 7 extra bytes are ignored.
TEST(AdvClip, SizeAndCountDecideWhetherThereIsData)
{
    // In the rows below the third argument of carClip writes a count that differs from the frames
    // present: 4 over three frames asks for 1052 bytes where 808 exist. The mask on -5 gives
    // 4294967291, whose low 32 bits are those of -5.
    const std::vector<uint8_t> three = carClip(straight(3, 0.5f));
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool loaded;
        int32_t frames;
    } cases[] = {
        {"exact 76 + 244n", three, true, 3},
        {"bytes after the frames", [&] { auto b = three; b.resize(b.size() + 7); return b; }(), true, 3},
        {"one byte short", [&] { auto b = three; b.pop_back(); return b; }(), false, 0},
        {"count above the frames held", carClip(straight(3, 0.5f), 0, 4), false, 0},
        {"count 0", carClip(straight(3, 0.5f), 0, 0), false, 0},
        {"negative count", carClip(straight(3, 0.5f), 0, -5 & 0xFFFFFFFF), false, 0},
        {"count past the frame limit", carClip(straight(1, 0.5f), 0, int64_t(cAdvClip::kMAX_FRAMES) + 1), false, 0},
        {"header only", std::vector<uint8_t>(76, 0), false, 0},
        {"shorter than the header", std::vector<uint8_t>(75, 1), false, 0},
    };
    for (const Case& c : cases) {
        // A new clip for each row, so a refused load cannot show a frame count left by the row
        // before.
        cAdvClip clip;
        EXPECT_EQ(clip.loadFromMemory(c.bytes.data(), c.bytes.size()), c.loaded) << c.name;
        EXPECT_EQ(clip.frameCount(), c.frames) << c.name;
    }
}

// A failed initialize drops what the earlier one loaded as well: the start point falls from 417
// back to 0 instead of staying paired with a clip that is gone.
TEST(AdvClip, FileLoadKeepsStartPathPointAndMissingFileGivesNoData)
{
    cAdvClip clip;
    EXPECT_TRUE(clip.initialize(writeFile("clip_start.bin", carClip(straight(2, 0.5f), 417)).c_str()));
    EXPECT_EQ(clip.startPathPoint(), 417);
    EXPECT_FALSE(clip.initialize((testing::TempDir() + "no_such_clip.bin").c_str()));
    EXPECT_FALSE(clip.isLoaded());
    EXPECT_EQ(clip.startPathPoint(), 0);
    cCarState s = freshState();
    // A place other than zero tells an untouched state from one that was overwritten with zeros.
    s.position = {1.0f, 2.0f, 3.0f};
    clip.update(0.5f, &s); // no data: nothing posed
    EXPECT_EQ(s.position.x, 1.0f);
}

// When the first column of a body is too short, the whole body gives way to a fixed place with
// identity rotation. Frame 0 has length 0; frame 1 has sqrt(3 * 0.05 * 0.05) = 0.0866, so its own
// place (9, 9, 9) is dropped too.
TEST(AdvClip, DegenerateBodyPosesTheFallbackPlace)
{
    std::vector<ClipFrame> frames(2);
    frames[0].body = _sSerial::_sMatrix34::zero;
    frames[1].body = at(9.0f, 9.0f, 9.0f);
    frames[1].body.m[0][0] = frames[1].body.m[1][0] = 0.05f; // first column 0.0707 long
    frames[1].body.m[2][0] = 0.05f;
    const auto bytes = carClip(frames);
    cAdvClip clip;
    ASSERT_TRUE(clip.loadFromMemory(bytes.data(), bytes.size()));
    for (long f : {0L, 1L}) {
        cCarState s = freshState();
        clip.update(f, &s);
        EXPECT_EQ(s.bodyMatrix.m[0][3], 175.0f) << f;
        EXPECT_EQ(s.bodyMatrix.m[1][3], 1130.0f) << f;
        EXPECT_EQ(s.bodyMatrix.m[2][3], -305.0f) << f;
        EXPECT_EQ(s.bodyMatrix.m[0][0], 1.0f) << f;
        EXPECT_EQ(s.bodyMatrix.m[1][1], 1.0f) << f;
        EXPECT_EQ(s.bodyMatrix.m[0][1], 0.0f) << f;
    }
}

TEST(AdvClip, FractionalFramesBlendPositionsAndTakeFlagsFromTheLowerFrame)
{
    std::vector<ClipFrame> frames = straight(3, 1.0f);
    frames[0].flags = cAdvClip::kFLAG_HEADLIGHT;
    frames[1].flags = cAdvClip::kFLAG_BRAKE;
    // Frame 1 alone moves this wheel, so its x climbs to 4 and returns to 0: frame 0.25 gives 0.25
    // * 4 = 1, and frame 1.5 lies halfway back at 2.
    frames[1].wheel[2] = at(4.0f, 0.0f, 0.0f);
    const auto bytes = carClip(frames);
    cAdvClip clip;
    ASSERT_TRUE(clip.loadFromMemory(bytes.data(), bytes.size()));
    // Flags switch at whole frames and are not blended: 1.5 still brakes because frame 1 does, and
    // frame 2 carries no flags, so both lamp and brake are off there.
    struct Case
    {
        float frame;
        float z;
        float wheel2x;
        bool headLamp;
        float brake;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, true, 0.0f},
        {0.25f, 0.25f, 1.0f, true, 0.0f},
        {1.0f, 1.0f, 4.0f, false, 1.0f},
        {1.5f, 1.5f, 2.0f, false, 1.0f},
        {2.0f, 2.0f, 0.0f, false, 0.0f},
        {7.5f, 2.0f, 0.0f, false, 0.0f},  // past the end: the last frame
        {-3.0f, 0.0f, 0.0f, true, 0.0f},  // before the start: the first
    };
    for (const Case& c : cases) {
        cCarState s = freshState();
        clip.update(c.frame, &s);
        EXPECT_FLOAT_EQ(s.bodyMatrix.m[2][3], c.z) << c.frame;
        EXPECT_FLOAT_EQ(s.position.z, c.z) << c.frame;
        EXPECT_FLOAT_EQ(s.tireMatrix[2].m[0][3], c.wheel2x) << c.frame;
        EXPECT_EQ((s.flags & cCarState::kFLAG_HEADLAMP) != 0, c.headLamp) << c.frame;
        EXPECT_EQ(s.brake, c.brake) << c.frame;
    }
}

TEST(AdvClip, MotionGivesWheelSpinSpeedAndSmokeByTheFixedFactors)
{
    // Each clip: frame 0 then frame 1 moved by (side, 0, forward); frame 0 is posed first so
    // that the motion measured is the step between them.
    struct Case
    {
        const char* name;
        // Spin is forward / 0.31 and speed is forward * 108, both signed, so a step of -1 gives
        // -108. The sideways part enters neither.
        float side, forward;
        // rear is wanted on wheels 2 and 3, front on wheels 0 and 1. The rows agree with (slip -
        // 0.12) * 2 for the rear, slip being capped at 0.23: 0.2 gives 0.16 and 0.3 gives 0.22.
        // Front is 0.8 of that, 0.128 and 0.176.
        float spin, speed, rear, front;
        bool changed;
    } cases[] = {
        {"straight", 0.0f, 0.5f, 0.5f / 0.31f, 54.0f, 0.0f, 0.0f, true},
        {"slip within the free band", 0.1f, 0.5f, 0.5f / 0.31f, 54.0f, 0.0f, 0.0f, true},
        {"slip 0.2", 0.2f, 0.5f, 0.5f / 0.31f, 54.0f, 0.16f, 0.128f, true},
        {"slip above 0.23 saturates", 0.3f, -1.0f, -1.0f / 0.31f, -108.0f, 0.22f, 0.176f, true},
        {"a jump of 2 changes nothing", 0.3f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, false},
        {"a jump backward of 2 changes nothing", 0.0f, -2.0f, 0.0f, 0.0f, 0.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        std::vector<ClipFrame> frames(2);
        frames[0].body = at(10.0f, 0.0f, 10.0f);
        frames[1].body = at(10.0f + c.side, 0.0f, 10.0f + c.forward);
        const auto bytes = carClip(frames);
        cAdvClip clip;
        ASSERT_TRUE(clip.loadFromMemory(bytes.data(), bytes.size()));
        cCarState s = freshState();
        clip.update(0L, &s); // a jump from the origin: nothing derived
        EXPECT_EQ(s.tireSpin[0], 0.0f) << c.name;
        // Cleared so that the speed read below can come from the step to frame 1 alone.
        s.speed = 0.0f;
        clip.update(1L, &s);
        for (int w = 0; w < 4; ++w)
            EXPECT_FLOAT_EQ(s.tireSpin[w], c.spin) << c.name << " wheel " << w;
        EXPECT_FLOAT_EQ(s.speed, c.speed) << c.name;
        for (int w = 0; w < 2; ++w) {
            EXPECT_NEAR(s.skidSmoke[w], c.front, 1e-6f) << c.name << " wheel " << w;
            EXPECT_NEAR(s.skidDust[w], c.front, 1e-6f) << c.name << " wheel " << w;
        }
        for (int w = 2; w < 4; ++w) {
            EXPECT_NEAR(s.skidSmoke[w], c.rear, 1e-6f) << c.name << " wheel " << w;
            EXPECT_NEAR(s.skidDust[w], c.rear, 1e-6f) << c.name << " wheel " << w;
        }
        // The remembered body moves on even when the step was too long to derive motion from, so a
        // following step would be measured from the new place.
        EXPECT_EQ(clip.previousBody().m[2][3], 10.0f + c.forward) << c.name;
    }
}

// A tick poses the current position first and advances afterwards, which is why frame 0 is seen.
// The tick that poses frame 3 also ends play and leaves position at 3 instead of stepping to 4.
TEST(AdvCarPlayer, PlaysEveryFrameOnceAndStopsAfterTheLast)
{
    cCarSpec spec{};
    spec.init();
    cCarModel model(&spec);
    cAdvCarPlayer player;
    player.initialize(nullptr, &model);
    const auto bytes = carClip(straight(4, 1.0f));
    ASSERT_TRUE(player.clip.loadFromMemory(bytes.data(), bytes.size()));
    player.start(0, 1.0f);
    std::vector<float> posed;
    // The bound of 6 ends the loop even if the player never stops; the extra poses would then fail
    // the comparison.
    for (int tick = 0; tick < 6 && player.isPlaying(); ++tick) {
        player.tick();
        posed.push_back(player.carState.position.z);
    }
    EXPECT_EQ(posed, (std::vector<float>{0.0f, 1.0f, 2.0f, 3.0f}));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.position, 3.0f);
}

// With the override bit set, the player's bits win over the clip's lamp flag and also drive the
// retractable lights to 1 or 0, unless the leave bit is set. Without it the clip decides and the
// opening rate is not touched.
TEST(AdvCarPlayer, HeadLightOverrideAndRetractableLights)
{
    cCarSpec spec{};
    spec.init();
    cCarModel model(&spec);
    struct Case
    {
        const char* name;
        uint8_t bits;
        uint32_t clipFlags;
        bool lamp;
        float retractable;
    } cases[] = {
        {"no override keeps the clip's lamp", 0, cAdvClip::kFLAG_HEADLIGHT, true, 0.5f},
        {"override on", cAdvCarPlayer::kLIGHT_OVERRIDE | cAdvCarPlayer::kLIGHT_ON, 0, true, 1.0f},
        {"override off", cAdvCarPlayer::kLIGHT_OVERRIDE, cAdvClip::kFLAG_HEADLIGHT, false, 0.0f},
        {"override on, retractables left alone",
         cAdvCarPlayer::kLIGHT_OVERRIDE | cAdvCarPlayer::kLIGHT_ON | cAdvCarPlayer::kLIGHT_LEAVE_RETRACTABLE,
         0, true, 0.5f},
    };
    for (const Case& c : cases) {
        std::vector<ClipFrame> frames = straight(2, 1.0f);
        frames[0].flags = c.clipFlags;
        const auto bytes = carClip(frames);
        cAdvCarPlayer player;
        player.initialize(nullptr, &model);
        ASSERT_TRUE(player.clip.loadFromMemory(bytes.data(), bytes.size()));
        // The model is shared by the rows, so the rate is set again each time. Being neither 0 nor
        // 1, 0.5 shows whether the tick wrote it.
        model.setRetracLightOpeningRate(0.5f);
        player.headLight = c.bits;
        player.start(0, 1.0f);
        player.tick();
        EXPECT_EQ((player.carState.flags & cCarState::kFLAG_HEADLAMP) != 0, c.lamp) << c.name;
        EXPECT_EQ(model.retracLightOpeningRate, c.retractable) << c.name;
    }
}

// A missing model is caught by start, a missing clip only by the first tick: until then isPlaying
// is true. That tick ends play without posing, so the position set beforehand survives.
TEST(AdvCarPlayer, WithoutModelNothingStartsAndWithoutClipPlayStopsAtOnce)
{
    cAdvCarPlayer none;
    none.initialize(nullptr, nullptr);
    none.start(0, 1.0f);
    EXPECT_FALSE(none.isPlaying());

    cCarSpec spec{};
    spec.init();
    cCarModel model(&spec);
    cAdvCarPlayer empty;
    empty.initialize(nullptr, &model);
    empty.carState.position = {5.0f, 5.0f, 5.0f};
    empty.start(0, 1.0f);
    EXPECT_TRUE(empty.isPlaying());
    empty.tick();
    EXPECT_FALSE(empty.isPlaying());
    EXPECT_EQ(empty.carState.position.x, 5.0f);
    EXPECT_EQ(empty.pathPoint, 0);
}
