// Ghost recording and playback: the rotation conversions, the recording bounds, closing, and the
// poses and derived wheel values handed out between and at the recorded frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "car/cActor.h"
#include "car/cGhostCar.h"
#include "car/cGhostResource.h"
#include "carmodel/state/cCarState.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "race/base/cRace.h"
#include "tests/car/ActorFakes.h"
#include "tests/car/CarHarness.h"

namespace ghost_playback_test {

using _sSerial::_sMatrix34;
using _sSerial::_sVector3d;

// Ry(yaw) Rx(pitch) Rz(roll) with translation p.
_sMatrix34 pose(float yaw, float pitch, float roll, const _sVector3d& p)
{
    // Uses the car state's own updateMatrix(), so the expected matrices follow the same angle
    // convention as the simulation. The angles and the position must be set before that call.
    cCarState s;
    s.init();
    s.position = p;
    s.yaw = yaw;
    s.pitch = pitch;
    s.roll = roll;
    s.updateMatrix();
    return s.bodyMatrix;
}

// Compares the 3x3 part only. Column 3 holds the translation, which callers check with a tolerance
// of their own.
void expectRotationNear(const _sMatrix34& a, const _sMatrix34& b, float tolerance)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << "row " << r << " column " << c;
}

TEST(GhostRotation, MatrixToQuaternionAndBackInEveryBranch)
{
    // The trace of a rotation is 1 + 2 cos(angle): 3 for the identity and -1 for a half turn. Near
    // a half turn the conversion can't divide by a root taken from the trace, so the largest
    // diagonal element has to lead, and the cases make each axis the largest in turn.
    const float pi = 3.14159265f;
    struct Case
    {
        const char* name;
        _sMatrix34 m;
    };
    const Case cases[] = {
        {"trace_positive", pose(0.3f, 0.1f, -0.05f, {1, 2, 3})},
        {"identity", pose(0, 0, 0, {0, 0, 0})},
        {"z_largest_half_turn_about_z", pose(0, 0, pi, {0, 0, 0})},
        {"z_largest_near_half_turn", pose(0.1f, 0.05f, pi - 0.2f, {0, 0, 0})},
        {"y_largest_half_turn_about_y", pose(pi, 0, 0, {0, 0, 0})},
        {"y_largest_near_half_turn", pose(pi - 0.15f, 0.1f, 0.05f, {0, 0, 0})},
        {"x_largest_half_turn_about_x", pose(0, pi, 0, {0, 0, 0})},
        {"x_largest_near_half_turn", pose(0.05f, pi - 0.2f, 0.1f, {0, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float q[4];
        // The quaternion's components are not compared directly, since q and -q are the same
        // rotation. Only its length and the matrix made from it are checked.
        cGhostResource::matrixToQuaternion(c.m, q);
        const double n = std::sqrt(double(q[0]) * q[0] + double(q[1]) * q[1] + double(q[2]) * q[2] + double(q[3]) * q[3]);
        EXPECT_NEAR(n, 1.0, 1e-6);
        _sMatrix34 back;
        // The translation is a separate argument. 4, 5, 6 occurs in none of the cases, so a value
        // left over from the source matrix would show.
        cGhostResource::quaternionToMatrix(q, {4, 5, 6}, &back);
        expectRotationNear(back, c.m, 2e-6f);
        EXPECT_EQ(back.getTranslation().x, 4.0f);
        EXPECT_EQ(back.getTranslation().z, 6.0f);
    }
}

// A recorded drive: per frame and car a pose, the steering, the brake and the flags.
struct Frame
{
    int32_t time;
    _sVector3d pos[2];
    float yaw[2];
};

// Puts the pose into bodyMatrix only and leaves position and the angles as init() set them.
// Expected values must therefore be read from bodyMatrix. The slight pitch and roll keep the
// rotation from being a plain turn about y.
cCarState stateAt(const _sVector3d& p, float yaw, float steer, float brake, uint32_t flags)
{
    cCarState s;
    s.init();
    s.bodyMatrix = pose(yaw, 0.02f, -0.01f, p);
    s.steerAngle = steer;
    s.brake = brake;
    s.flags = flags;
    return s;
}

// The framework builds a new fixture for each test, so `ghost` starts out empty and not recording
// every time.
struct GhostPlaybackTest : ::testing::Test
{
    cGhostResource ghost;

    // Records frames of `cars` cars: car c at x = 5c + 0.5 f, z = -f, heading 0.01 f.
    void record(int cars, const std::vector<int32_t>& times)
    {
        // Makes a complete ghost: room is prepared first, as set() refuses frames before that, and
        // closing then cuts it to the frames written. Frame 0 is stored with 3 as the fourth
        // argument and later ones with 4, so only the later ones carry the racing mark. A failed
        // ASSERT leaves just this helper and not the test that called it.
        ghost.prepareRecording(cars);
        for (size_t f = 0; f < times.size(); ++f)
            for (int c = 0; c < cars; ++c)
                ASSERT_TRUE(ghost.set(c, int32_t(f), times[f], f > 0 ? 4 : 3, state(c, int32_t(f))));
        ghost.closeRecording(0x00000001, nullptr, nullptr);
    }
    // Depends on nothing but car and frame, so tests can compute the expected state again instead
    // of keeping it. Car 1 at frame 2 stands at x = 6, z = -2 with yaw 0.42, steering 0.02, no
    // brake and flags 6. Flag 0x04 is always set to show that recording drops it.
    static cCarState state(int car, int32_t f)
    {
        return stateAt({5.0f * float(car) + 0.5f * float(f), 0.1f, -float(f)}, 0.01f * float(f) + 0.4f * float(car),
                       0.01f * float(f), f % 2 == 0 ? 0.0f : 1.0f, uint32_t(f & 3) | 0x04);
    }
};

TEST_F(GhostPlaybackTest, RecordingBoundsAndState)
{
    cCarState s = state(0, 0);
    EXPECT_FALSE(ghost.set(0, 0, 0, 4, s)) << "not recording";
    ghost.prepareRecording(3);
    EXPECT_EQ(ghost.state, cGhostResource::STATE_EMPTY) << "three cars";
    // A refused count leaves the ghost empty, and a valid call can still follow.
    ghost.prepareRecording(2);
    EXPECT_EQ(ghost.state, cGhostResource::STATE_RECORDING);
    // While recording, frameCount is the room available, not the number of frames written; closing
    // replaces it. Two cars need 2 * 21600 = 43200 records, allocated at once.
    EXPECT_EQ(ghost.frameCount, 21600);
    EXPECT_EQ(ghost.frames.size(), 43200u);
    struct Case
    {
        const char* name;
        int32_t slot, frame;
        bool stored;
    };
    // The last frame is stored before frame 0 on purpose: highestFrame must stay at 21599 when a
    // lower frame is written later.
    const Case cases[] = {
        {"slot_negative", -1, 0, false}, {"slot_two", 2, 0, false},  {"frame_negative", 0, -1, false},
        {"frame_21600", 0, 21600, false}, {"last_frame", 1, 21599, true}, {"first", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ghost.set(c.slot, c.frame, 7, 4, s), c.stored);
    }
    EXPECT_EQ(ghost.highestFrame, 21599);
    // Records lie at frame * cars + slot, so this is index 43199, the last one.
    const RECORD& r = ghost.frames[size_t(21599) * 2 + 1];
    EXPECT_EQ(r.time, 7);
    EXPECT_EQ(r.flags, 0x100u) << "lights bits and the racing mark only";
    // Frame 5 of slot 0 is record 5 * 2 + 0 = 10. The source flags are 3 | 4 = 7, of which 3 is
    // kept.
    ghost.set(0, 5, 9, 3, state(0, 3));
    EXPECT_EQ(ghost.frames[10].flags, 0x3u) << "not racing: no mark";
    EXPECT_FLOAT_EQ(ghost.frames[10].brake, 1.0f);
    EXPECT_FLOAT_EQ(ghost.frames[10].steer, 0.03f);
}

TEST_F(GhostPlaybackTest, EveryRecordedTimeShowsTheRecordedPoseBeforeAndAfterSaving)
{
    // Gives 0, 16, 32, 49, 65 and so on: uneven steps, so a playback that computed the frame from
    // the time with a fixed step would drift.
    std::vector<int32_t> times;
    for (int f = 0; f < 120; ++f)
        times.push_back(f * 16 + f / 3); // 16 and 17 ms steps
    record(2, times);
    ASSERT_EQ(ghost.state, cGhostResource::STATE_COMPLETE);
    EXPECT_EQ(ghost.frameCount, 120);
    EXPECT_EQ(ghost.header.frameCount, 120);
    EXPECT_EQ(ghost.header.carsPerFrame, 2);
    EXPECT_EQ(ghost.header.courseCode, 1u);
    // record() closes without actors, which leaves the default set-up and an empty driver in the
    // header.
    EXPECT_EQ(ghost.header.spec[1].carId, 0xFFFF) << "no second actor: default car set-up";
    EXPECT_EQ(ghost.header.info[1].version, 0u);

    // Must be a writable array, because mkdtemp replaces the X characters in place.
    char name[] = "/tmp/ghost_playback_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string path = std::string(name) + "/g.gst";
    ASSERT_TRUE(ghost.save(path.c_str(), 1, &ghost.header.spec[0], nullptr, nullptr));
    cGhostResource loaded;
    ASSERT_TRUE(loaded.load(path.c_str()));
    // The directory can go at once, as playback reads the frames held in memory.
    std::filesystem::remove_all(name);

    // The ghost just recorded and the one read back must pass the same checks, which separates a
    // fault in playback from one in saving or loading.
    for (cGhostResource* g : {&ghost, &loaded}) {
        for (int c = 0; c < 2; ++c) {
            // A new state for each car, since playback measures movement from the position already
            // in the state it is given.
            cCarState shown;
            shown.init();
            for (int f = 0; f < 120; ++f) {
                SCOPED_TRACE(testing::Message() << "car " << c << " frame " << f);
                EXPECT_EQ(g->get(c, times[size_t(f)], shown), true);
                const cCarState want = state(c, f);
                EXPECT_NEAR(shown.position.x, want.bodyMatrix.m[0][3], 1e-5);
                EXPECT_NEAR(shown.position.y, want.bodyMatrix.m[1][3], 1e-5);
                EXPECT_NEAR(shown.position.z, want.bodyMatrix.m[2][3], 1e-5);
                expectRotationNear(shown.bodyMatrix, want.bodyMatrix, 1e-6f);
                EXPECT_FLOAT_EQ(shown.steerAngle, want.steerAngle);
                // The lights come from the later record of the pair shown: frame 1 at frame 0's time.
                EXPECT_EQ(shown.flags & 3, state(c, f > 0 ? f : 1).flags & 3);
            }
        }
    }
}

TEST_F(GhostPlaybackTest, InterpolatesBetweenFramesAndClampsOutside)
{
    // Frames 0, 1 and 2 have x = 0, 0.5 and 1, steering 0, 0.01 and 0.02, and brake 0, 1 and 0. At
    // 250 the weight between the last two is 0.5.
    record(1, {100, 200, 300});
    cCarState s;
    s.init();
    EXPECT_TRUE(ghost.get(0, 250, s));
    EXPECT_NEAR(s.position.x, 0.75f, 1e-6) << "halfway from frame 1 to 2";
    EXPECT_NEAR(s.steerAngle, 0.015f, 1e-7);
    EXPECT_NEAR(s.brake, 0.5f, 1e-7);
    // The result tells whether the time lies within the recording. The pose is written even when
    // it is false, held at the nearest end.
    EXPECT_FALSE(ghost.get(0, 50, s)) << "before the first frame";
    EXPECT_EQ(s.position.x, 0.0f);
    EXPECT_FALSE(ghost.get(0, 400, s)) << "after the last";
    EXPECT_NEAR(s.position.x, 1.0f, 1e-6);
    EXPECT_TRUE(ghost.get(0, 200, s)) << "on a frame: all the way to it";
    EXPECT_NEAR(s.position.x, 0.5f, 1e-6);
    // A slot the ghost doesn't have is refused, also when the time is valid.
    EXPECT_FALSE(ghost.get(1, 200, s)) << "no second car";
    EXPECT_FALSE(ghost.get(-1, 200, s));
}

TEST_F(GhostPlaybackTest, EqualTimesShowTheEarlierFrame)
{
    // Frames 0 and 1 share a time, so the span between them is 0 and can't be divided by. Frame 1
    // would show x = 0.5.
    record(1, {10, 10, 20});
    cCarState s;
    s.init();
    EXPECT_TRUE(ghost.get(0, 10, s));
    EXPECT_EQ(s.position.x, 0.0f) << "frame 0's pose, not frame 1's";
}

TEST_F(GhostPlaybackTest, OneFrameGhostShowsThatFrame)
{
    record(2, {40});
    cCarState s;
    s.init();
    // With a single record there is no pair to blend, so its pose is shown at any time, but the
    // result is true only at the recorded time itself. Car 1 stands at x = 5.
    for (int32_t t : {0, 40, 90}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(ghost.get(1, t, s), t == 40);
        EXPECT_NEAR(s.position.x, 5.0f, 1e-6);
    }
}

TEST_F(GhostPlaybackTest, WheelValuesFollowTheForwardMove)
{
    // One car: between its first two records there is no move to measure.
    record(1, {0, 16, 32, 48});
    cCarState s;
    s.init();
    // Starting from non-zero values makes the reset visible; zeros would pass even if nothing was
    // written.
    s.speed = 50.0f;
    for (int i = 0; i < 4; ++i) {
        s.skidSmoke[i] = s.skidDust[i] = s.tireTravel[i] = 0.3f;
    }
    ghost.get(0, 8, s);
    EXPECT_EQ(s.speed, 0.0f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.skidSmoke[i], 0.0f);
        EXPECT_EQ(s.skidDust[i], 0.0f);
        EXPECT_EQ(s.tireTravel[i], 0.0f);
    }
    // Then every step measures from the position shown before.
    ghost.get(0, 24, s);
    const _sVector3d before = s.position;
    // Spin adds up over calls, so only its change can be compared.
    const float spin = s.tireSpin[0];
    ghost.get(0, 40, s);
    // Column 2 of the matrix is the body's forward axis and column 0 its side axis; the dot
    // products split the move along them. From x = 0.75, z = -1.5 to x = 1.25, z = -2.5 the car
    // moves mostly against its forward axis, so `forward` and the speed are negative.
    const auto& m = s.bodyMatrix.m;
    const float dx = s.position.x - before.x, dy = s.position.y - before.y, dz = s.position.z - before.z;
    const float forward = dx * m[0][2] + dy * m[1][2] + dz * m[2][2];
    const float side = std::fabs(dx * m[0][0] + dy * m[1][0] + dz * m[2][0]);
    // Sideways movement up to 0.1 counts as no slip. Here it is about 0.5, and (0.5 - 0.1) * 2 =
    // 0.8 is capped at 0.4. Wheels 0 and 1 show 0.8 of that, 0.32, and wheels 2 and 3 all of it.
    const float slip = std::fmin(std::fmax((side - 0.1f) * 2.0f, 0.0f), 0.4f);
    EXPECT_NEAR(s.speed, forward * 216.0f, 1e-3);
    EXPECT_NEAR(s.tireSpin[0] - spin, forward / 0.31f, 1e-5);
    EXPECT_NEAR(s.tireTravel[3], forward, 1e-6);
    EXPECT_GT(slip, 0.0f) << "the drive moves sideways as well";
    EXPECT_NEAR(s.skidSmoke[0], 0.8f * slip, 1e-6);
    EXPECT_NEAR(s.skidSmoke[2], slip, 1e-6);
    EXPECT_NEAR(s.skidDust[1], 0.8f * slip, 1e-6);
    EXPECT_NEAR(s.skidDust[3], slip, 1e-6);
}

TEST_F(GhostPlaybackTest, AJumpOfTwoMetresKeepsSpinAndSlipButSetsTheSpeed)
{
    ghost.prepareRecording(1);
    for (int f = 0; f < 4; ++f) {
        // Straight ahead (about the body's +z), 2.5 m per frame from frame 2 on.
        const float z = f < 2 ? 0.1f * float(f) : 0.1f + 2.5f * float(f - 1);
        ASSERT_TRUE(ghost.set(0, f, f * 16, 4, stateAt({0.0f, 0.0f, z}, 0.0f, 0.0f, 0.0f, 0)));
    }
    ghost.closeRecording(0, nullptr, nullptr);
    cCarState s;
    s.init();
    // Called in frame order: each call leaves the position from which the next one measures its
    // step.
    ghost.get(0, 16, s);
    ghost.get(0, 32, s);
    const cCarState before = s;
    ghost.get(0, 48, s);
    // stateAt() pitches the body by 0.02, so only cos(0.02) of the level move lies along the
    // forward axis.
    EXPECT_NEAR(s.speed, 2.5f * std::cos(0.02f) * 216.0f, 0.01f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.tireSpin[i], before.tireSpin[i]);
        EXPECT_EQ(s.skidSmoke[i], before.skidSmoke[i]);
        EXPECT_EQ(s.tireTravel[i], before.tireTravel[i]);
    }
}

TEST_F(GhostPlaybackTest, BrakeGlowRisesWhileBrakingAtSpeedAndFades)
{
    ghost.prepareRecording(1);
    for (int f = 0; f < 40; ++f)
        ASSERT_TRUE(ghost.set(0, f, f * 16, 4, stateAt({0.0f, 0.0f, 0.5f * float(f)}, 0.0f, 0.0f, f < 20 ? 1.0f : 0.0f, 0)));
    ghost.closeRecording(0, nullptr, nullptr);
    cCarState s;
    s.init();
    for (int f = 1; f < 20; ++f)
        ghost.get(0, f * 16, s);
    // Frame 1 shows no move, so the glow fades (held at 0); then 0.5 m per frame with the brake
    // full on gives p > 1, 1/30 per frame for frames 2 to 19.
    EXPECT_NEAR(s.brakeHeat[0], 18.0f / 30.0f, 1e-5);
    EXPECT_EQ(s.brakeHeat[3], s.brakeHeat[0]);
    // Frame 20 is the first without the brake, so the glow fades twenty times: 0.6 - 0.3 = 0.3,
    // still above the floor of 0.
    for (int f = 20; f < 40; ++f)
        ghost.get(0, f * 16, s);
    EXPECT_GE(s.brakeHeat[0], 0.0f);
    EXPECT_NEAR(s.brakeHeat[0], 18.0f / 30.0f - 20 * 0.015f, 1e-5) << "0.015 less per frame without the brake";
}

TEST_F(GhostPlaybackTest, HugeFiniteValuesPlayAsFiniteValues)
{
    // A file may hold any finite floats: their differences must not overflow into the car state.
    ghost.prepareRecording(1);
    for (int f = 0; f < 4; ++f) {
        // The largest float is about 3.403e38, so each value fits, but the difference of two
        // neighbours, 6.8e38, does not.
        const float sign = f % 2 == 0 ? 1.0f : -1.0f;
        cCarState s = stateAt({sign * 3.4e38f, 0.0f, -sign * 3.4e38f}, 0.0f, sign * 3.4e38f, -sign * 3.4e38f, 0);
        s.steerAngle = sign * 3.4e38f;
        s.brake = -sign * 3.4e38f;
        ASSERT_TRUE(ghost.set(0, f, f * 16, 4, s));
    }
    ghost.closeRecording(0, nullptr, nullptr);
    cCarState s;
    s.init();
    // Halfway points between each pair, then the last frame, then a step back in time, which
    // measures a huge move in the other direction.
    for (int32_t t : {8, 24, 40, 48, 24}) {
        SCOPED_TRACE(t);
        ghost.get(0, t, s);
        for (float v : {s.position.x, s.position.z, s.speed, s.steerAngle, s.brake, s.tireSpin[0], s.brakeHeat[0]})
            EXPECT_TRUE(std::isfinite(v)) << v;
    }
}

TEST_F(GhostPlaybackTest, ClosingTakesTheActorsCarSetUps)
{
    // The program points to the set-up inside the driver, so the driver has to outlive its use by
    // the actor.
    actortest::FakeDriver driver(0x0203);
    auto* program = new actortest::FakeProgram;
    cActor actor(&driver, program);
    program->carSpec = &driver.spec;
    ghost.prepareRecording(2);
    // Only frame 0 of slot 0 and frame 3 of slot 1 are written. The gap still counts: the highest
    // frame is 3, so 4 frames of 2 cars, 8 records, remain.
    ghost.set(0, 0, 0, 4, state(0, 0));
    ghost.set(1, 3, 50, 4, state(1, 3));
    ghost.closeRecording(0x10000004, &actor, nullptr);
    EXPECT_EQ(ghost.state, cGhostResource::STATE_COMPLETE);
    EXPECT_EQ(ghost.frameCount, 4) << "the highest frame written and those before";
    EXPECT_EQ(ghost.frames.size(), 8u);
    EXPECT_EQ(ghost.header.spec[0].carId, 0x0203);
    EXPECT_EQ(ghost.header.spec[1].carId, 0xFFFF);
    EXPECT_EQ(ghost.avatarTexture[1], nullptr);
    EXPECT_EQ(ghost.header.version, 0x00010300u);
    const int32_t frames = ghost.frameCount;
    // Passes a second actor and another course to a ghost that is already complete; the recorded
    // length must not change.
    ghost.closeRecording(0, &actor, &actor);
    EXPECT_EQ(ghost.frameCount, frames) << "a complete ghost is closed once";
}

TEST(GhostDriverInfo, RivalsPlayersAndOtherDrivers)
{
    PLAYERINFO info;
    cUserTeamStickerData sticker;
    // A pattern instead of zeros, so that a sticker left alone (0x5A5A) can be told from one that
    // was cleared.
    std::memset(static_cast<void*>(&sticker), 0x5A, sizeof sticker);

    // No actor: all empty, the sticker as it was.
    std::memset(&info, 0x33, sizeof info);
    cGhostResource::fillPlayerInfo(nullptr, 3, &info, &sticker);
    EXPECT_EQ(info.version, 0u);
    EXPECT_STREQ(info.driverName, "");
    EXPECT_EQ(sticker.layout, 0x5A5A);

    // A story rival.
    actortest::FakeDriver rivalDriver;
    // The kind alone selects the rival form. Its win count, flags and place texts are fixed, while
    // the driver and team names still come from the character.
    rivalDriver.kind = cCharacter::KIND_RIVAL;
    cActor rival(&rivalDriver, new actortest::FakeProgram);
    cGhostResource::fillPlayerInfo(&rival, 3, &info, &sticker);
    EXPECT_EQ(info.version, 0x00010000u);
    EXPECT_EQ(info.winCount, -1);
    EXPECT_EQ(info.flags, 1u);
    EXPECT_STREQ(info.homeArea, "\x81\x7c\x81\x7c");
    EXPECT_STREQ(info.storeName, "Torvane");
    EXPECT_STREQ(info.driverName, "driver");
    EXPECT_STREQ(info.teamName, "team");
    EXPECT_STREQ(info.className, "??");
    EXPECT_STREQ(info.battleComment, "");
    EXPECT_EQ(sticker.layout, 0) << "cleared";

    // A player: names from the record, cut to leave two zero bytes; the online modes flagged.
    cPlayer player;
    // Eighteen letters for a 16-byte field: two bytes stay zero, so 14 letters remain.
    std::strcpy(player.data.name, "ABCDEFGHIJKLMNOPQR");
    std::strcpy(player.data.teamName, "Night Runners");
    std::strcpy(player.data.shopName, "Harbour Arcade");
    player.data.homeArea = 12;
    player.data.teamSticker.layout = 3;
    player.data.teamSticker.colors[2] = 0x123456;
    // Every battle counter differs, so that a plate reading the wrong one shows it.
    for (int i = 0; i < cPlayerData::kNUM_BATTLE_COUNTERS; ++i)
        player.data.battleCounters[i] = 100u + uint32_t(i);
    std::strcpy(player.data.teamText, "0123456789abcdefghijklmnopqrstu"); // 31 bytes
    cActor playerActor(&player, new actortest::FakeProgram);
    struct Mode
    {
        int32_t mode;
        uint32_t flags;
        int32_t winCount; // battle counter 5 online (modes 5, 7, 9), counter 10 otherwise
    };
    for (const Mode m : {Mode{3, 0u, 109}, Mode{4, 0u, 109}, Mode{5, 2u, 104}, Mode{7, 2u, 104}, Mode{9, 2u, 104}}) {
        SCOPED_TRACE(m.mode);
        // Class 17 must show the letter of class 0, while 16 has its own; the two numbers lie on
        // either side of that limit.
        player.data.driverClass.classNo = m.mode == 9 ? 17 : 16;
        cGhostResource::fillPlayerInfo(&playerActor, m.mode, &info, &sticker);
        EXPECT_EQ(info.flags, m.flags);
        EXPECT_EQ(info.winCount, m.winCount) << "the run of wins of the recorded kind of battle";
        EXPECT_STREQ(info.battleComment, "0123456789abcdefghijklmnopqrst") << "the player's comment, 30 bytes";
        EXPECT_STREQ(info.driverName, "ABCDEFGHIJKLMN") << "14 bytes";
        EXPECT_STREQ(info.teamName, "Night Runners");
        EXPECT_STREQ(info.storeName, "Harbour Arcade");
        EXPECT_STREQ(info.className, cDriverClass::static_getClassLetter(m.mode == 9 ? 0 : 16));
        EXPECT_EQ(sticker.layout, 3);
        EXPECT_EQ(sticker.colors[2], 0x123456u);
        EXPECT_EQ(sticker.texture, nullptr);
        EXPECT_STREQ(info.homeArea, "\x93\x8c\x8b\x9e\x93\x73") << "home area 12";
    }
    // A run beyond the stored field's range shows its largest value, never a negative one.
    player.data.battleCounters[cPlayerData::kSTORE_WIN_STREAK] = 0xFFFFFFFFu;
    cGhostResource::fillPlayerInfo(&playerActor, 3, &info, &sticker);
    EXPECT_EQ(info.winCount, INT32_MAX);
    // A four-character prefecture keeps its first three in the 8-byte field; an index beyond the
    // table leaves the field empty.
    player.data.homeArea = 13;
    cGhostResource::fillPlayerInfo(&playerActor, 3, &info, &sticker);
    EXPECT_STREQ(info.homeArea, "\x90\x5f\x93\xde\x90\xec");
    player.data.homeArea = 47;
    cGhostResource::fillPlayerInfo(&playerActor, 3, &info, &sticker);
    EXPECT_STREQ(info.homeArea, "");

    // Any other driver.
    actortest::FakeDriver other;
    // Neither a rival nor a player, so no record exists to read from and the placeholder texts are
    // used.
    other.kind = 7;
    cActor otherActor(&other, new actortest::FakeProgram);
    cGhostResource::fillPlayerInfo(&otherActor, 3, &info, &sticker);
    EXPECT_EQ(info.flags, 0u);
    EXPECT_EQ(info.winCount, 0);
    EXPECT_STREQ(info.homeArea, "no dat") << "cut to the 8-byte field less two";
    for (const char* text : {info.storeName, info.driverName, info.teamName, info.battleComment})
        EXPECT_STREQ(text, "no data");
    EXPECT_STREQ(info.className, "");
}

// A story race (session mode 3) of the physics car and rival 2 on the harness circuit, recorded
// as the race records it, closed, saved and loaded; two ghost poses then replay it.
class GhostRace : public ::testing::Test
{
protected:
    // Runs once before the suite's tests; the data is shared by them and given back in
    // TearDownTestSuite().
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(car_harness::Data::setUp(&error)) << error;
    }
    static void TearDownTestSuite() { car_harness::Data::leave(); }
};

// Records a driven race, checks the saved file's poses directly, and then lets ghost cars replay
// it in a second race. The states kept in `shown` are the reference for both comparisons.
TEST_F(GhostRace, ARecordedRaceReplaysAtTheRecordedPoses)
{
    car_harness::Audio audio(3);
    car_harness::Rig rig(car_harness::kCIRCUIT, 0,
                         {{car_harness::kTEST_CAR}, {car_harness::kOTHER_CAR, 0, CAR_DRIVE_PLAYER, 2}});
    rig.start();
    car_harness::ScriptedDriver driver;
    cGhostResource ghost;
    ghost.prepareRecording(2);
    std::vector<int32_t> times;
    std::vector<cCarState> shown[2];
    for (int f = 0; f < 360; ++f) {
        // The frame runs first; the time and states read after it belong together. Reading the
        // clock earlier would pair each pose with the previous frame's time.
        rig.frame(driver.drive(rig.car(), rig.state()));
        const int32_t time = rig.race().getRaceTime();
        times.push_back(time);
        for (int slot = 0; slot < 2; ++slot) {
            ASSERT_TRUE(ghost.set(slot, f, time, 4, rig.state(slot)));
            shown[slot].push_back(rig.state(slot));
        }
    }
    // Needed for the comparison below: when two records share a time, playback shows the earlier
    // one, so the later pose could not be checked.
    for (size_t f = 1; f < times.size(); ++f)
        ASSERT_GT(times[f], times[f - 1]) << "the race clock rises every frame";
    for (int slot = 0; slot < 2; ++slot) {
        const _sVector3d a = shown[slot].front().bodyMatrix.getTranslation(), b = shown[slot].back().bodyMatrix.getTranslation();
        // Without real movement the pose comparisons would pass for cars that never left the
        // start.
        EXPECT_GT(std::hypot(b.x - a.x, b.z - a.z), 10.0f) << "car " << slot << " raced";
    }
    // The harness drives the rival with a stand-in character; it is the story rival here.
    rig.actor(1).character->kind = cCharacter::KIND_RIVAL;
    ghost.closeRecording(uint32_t(car_harness::Data::courseIndex(car_harness::kCIRCUIT)),
                         &rig.actor(0), &rig.actor(1));
    ASSERT_EQ(ghost.frameCount, 360);
    EXPECT_EQ(ghost.header.spec[0].carId, car_harness::kTEST_CAR);
    EXPECT_EQ(ghost.header.spec[1].carId, car_harness::kOTHER_CAR);
    EXPECT_EQ(ghost.header.info[1].winCount, -1) << "slot 1 is the story rival";
    EXPECT_EQ(ghost.header.info[1].flags, 1u);
    EXPECT_STREQ(ghost.header.info[1].driverName, "test");
    EXPECT_STREQ(ghost.header.info[0].driverName, "no data") << "a stand-in, not a player record";

    char name[] = "/tmp/ghost_race_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string path = std::string(name) + "/race.gst";
    // Passing set-ups instead of actors gives a file with cars and poses but no driver
    // information, which is the one replayed below.
    ASSERT_TRUE(ghost.save(path.c_str(), ghost.header.courseCode, &ghost.header.spec[0], &ghost.header.spec[1], nullptr));
    cGhostResource replay;
    ASSERT_TRUE(replay.load(path.c_str()));
    EXPECT_EQ(replay.header.info[1].version, 0u) << "the set-up-only form writes no driver";
    // The actor form writes the drivers as closing took them.
    const std::string fromActors = std::string(name) + "/actors.gst";
    ASSERT_TRUE(ghost.save(fromActors.c_str(), ghost.header.courseCode, &rig.actor(0), &rig.actor(1), nullptr));
    cGhostResource withDrivers;
    ASSERT_TRUE(withDrivers.load(fromActors.c_str()));
    EXPECT_EQ(withDrivers.header.spec[0].carId, car_harness::kTEST_CAR);
    EXPECT_EQ(withDrivers.header.spec[1].carId, car_harness::kOTHER_CAR);
    EXPECT_EQ(withDrivers.header.info[1].winCount, -1);
    EXPECT_STREQ(withDrivers.header.info[1].storeName, "Torvane");
    EXPECT_STREQ(withDrivers.header.info[0].storeName, "no data");
    // The two ways of saving differ in the header only; both carry the same number of records.
    EXPECT_EQ(withDrivers.frames.size(), replay.frames.size());
    std::filesystem::remove_all(name);
    EXPECT_EQ(replay.header.spec[1].carId, car_harness::kOTHER_CAR);

    for (int slot = 0; slot < 2; ++slot) {
        cCarState car;
        car.init();
        float moved = 0.0f;
        // Frames are asked for in order with one state, as a running race would do, so the speed
        // comes from successive poses.
        for (size_t f = 0; f < times.size(); ++f) {
            SCOPED_TRACE(testing::Message() << "slot " << slot << " frame " << f);
            ASSERT_TRUE(replay.get(slot, times[f], car));
            const _sMatrix34& want = shown[slot][f].bodyMatrix;
            for (int r = 0; r < 3; ++r) {
                ASSERT_NEAR(car.bodyMatrix.m[r][3], want.m[r][3], 1e-5);
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(car.bodyMatrix.m[r][c], want.m[r][c], 1e-6) << r << "," << c;
            }
            if (f > 0)
                moved += std::fabs(car.speed);
        }
        EXPECT_GT(moved, 0.0f) << "the replayed car drives";
    }

    // Two ghost cars in a race of their own on the same course and clock show the recorded poses.
    std::vector<car_harness::Rig::ProgramFactory> ghosts;
    for (int slot = 0; slot < 2; ++slot)
        ghosts.push_back([&replay, slot](cCharacter*, cCharacter*) -> cCarProgram* { return new cGhostCar(&replay, slot); });
    car_harness::Rig ghostRig(car_harness::kCIRCUIT, 0, {{car_harness::kTEST_CAR}, {car_harness::kOTHER_CAR}}, 0, ghosts);
    ghostRig.start();
    ASSERT_EQ(ghostRig.actor(1).carProgram->kind, cCarProgram::KIND_GHOST);
    int compared = 0;
    for (size_t f = 0; f < times.size(); ++f) {
        // No driving input is given: the poses must come from the recording alone.
        ghostRig.frame({});
        // Poses can be compared only at equal times. Skipping alone could hide a clock that never
        // matches, so the matches are counted and must come to all 360 frames.
        if (ghostRig.race().getRaceTime() != times[f])
            continue;
        ++compared;
        for (int slot = 0; slot < 2; ++slot) {
            SCOPED_TRACE(testing::Message() << "ghost car " << slot << " frame " << f);
            const _sMatrix34& want = shown[slot][f].bodyMatrix;
            const _sMatrix34& got = ghostRig.state(slot).bodyMatrix;
            for (int r = 0; r < 3; ++r) {
                ASSERT_NEAR(got.m[r][3], want.m[r][3], 1e-5);
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(got.m[r][c], want.m[r][c], 1e-6);
            }
        }
    }
    EXPECT_EQ(compared, int(times.size())) << "the second race runs on the same clock";
    auto* ghostCar = static_cast<cGhostCar*>(ghostRig.actor(0).carProgram);
    EXPECT_NE(ghostCar->corner[0][0], 0.0f) << "corners from the car's geometry";
    // Leaving the race detaches the car from its ghost. The resource itself is a local of this
    // test and isn't the car's to free.
    ghostCar->exit();
    EXPECT_EQ(ghostCar->ghostSlot, -1);
    EXPECT_EQ(ghostCar->ghost, nullptr);
}

} // namespace ghost_playback_test
