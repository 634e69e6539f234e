// The computer rival: its tables, its set-up from the race and the rival database, its pace, pops
// and scripted events, and a story race on the generated circuit against the physics car with
// every sound recorded by the kit.
#include "car/EngineSound.h"
#include "car/OtherCarPath.h"
#include "car/RivalTables.h"
#include "carmodel/state/cCarState.h"
#include "course/cCourse.h"
#include "course/cCourseCollision.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caPlay.h"
#include "platform/soundkit/TestHooks.h"
#include "player/database/cRivalDB.h"
#include "tests/CorpusCheck.h"
#include "tests/car/CarHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace rival_test {

using namespace car_harness;

constexpr float kPI = 3.14159265f;

// The suite loads the data once. Each test gets fresh audio and builds its own rig through race(),
// so a test must call race() before it uses rival() or rig.
class Rival : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(Data::setUp(&error)) << error;
    }
    static void TearDownTestSuite() { Data::leave(); }

    void SetUp() override { audio = std::make_unique<Audio>(); }
    void TearDown() override
    {
        // The rig goes first, the reverse of the order of creation, so that its cars and their
        // engine sounds are destroyed while the audio still exists.
        rig.reset();
        audio.reset();
    }
    // The player's physics car in slot 0 and the rival in slot 1.
    void race(int32_t rivalId)
    {
        // Without this the new rig would be built while the old one is still alive, as the
        // assignment frees the old one last. References from rival() do not survive a call of
        // race().
        rig.reset();
        rig = std::make_unique<Rig>(kCIRCUIT, 0, std::vector<Rig::CarSetup>{{kTEST_CAR}, {kOTHER_CAR, 0, CAR_DRIVE_PLAYER, rivalId}});
    }
    cTolvaOther& rival() { return rig->rival(1); }
    // A path of its own for the rival: straight, then alternating bends of 90 degrees over 30
    // points, a point every 0.25 m at 40 m/s.
    void bendyPath(int straight)
    {
        OtherCarPath* path = rival().path;
        // Clears the whole table first. The bends below stop 200 points short, so the tail stays
        // at zero position and zero duration.
        std::fill(path, path + kOTHER_CAR_PATH_POINTS, OtherCarPath{});
        float x = 0.0f, z = 0.0f, heading = 0.0f;
        int i = 0, sign = 1;
        // A straight and a bend are straight + 30 points, and the inner loop repeats the bound
        // because a piece may be cut off at the end. The sign flips after each bend, so the
        // heading swings between 0 and 90 degrees, 3 degrees a point.
        while (i < kOTHER_CAR_PATH_POINTS - 200) {
            for (int k = 0; k < straight + 30 && i < kOTHER_CAR_PATH_POINTS - 200; ++k, ++i) {
                if (k >= straight)
                    heading += sign * (kPI / 2.0f) / 30.0f;
                // The point is stored before the step, so its heading is the direction in which
                // the path leaves it. Its duration is 0.25 / 40 = 0.00625 s, which makes a frame
                // of 1/60 s worth about 2.67 points.
                path[i] = OtherCarPath{x, 0.0f, z, heading, 0.0f, 0.0f, 0.25f / 40.0f};
                x += -std::sin(heading) * 0.25f;
                z += -std::cos(heading) * 0.25f;
            }
            sign = -sign;
        }
        // Both positions move together so that neither is left at the old place. With 200 straight
        // points the start is 140 points before the first bend; with 40 it lies inside the first
        // bend, points 40 to 69.
        rival().pathPos = rival().smoothPos = 60.0f;
        rival().running = true;
    }
    // Frames of the rival alone on its clock (the race and the player stand still).
    void tickRival(int frames)
    {
        for (int f = 0; f < frames; ++f) {
            // 1000 / 60 is 16 in integers, and each third frame adds one: 17, 16, 16 ms. A call
            // for a single frame has f at 0 and therefore steps 17 ms.
            clock += 1000 / 60 + (f % 3 == 0 ? 1 : 0);
            rival().tick(clock);
        }
    }

    std::unique_ptr<Audio> audio;
    std::unique_ptr<Rig> rig;
    // Kept apart from the rig's own frames and not set back by race(), so it goes on rising
    // through the cases of one test.
    unsigned long clock = 200000;
};

TEST_F(Rival, TablesHoldTheirValues)
{
    EXPECT_FLOAT_EQ(RivalLevel[25], 1.166f);
    EXPECT_FLOAT_EQ(RivalLevelRain[25], 1.1473f);
    EXPECT_FLOAT_EQ(RivalLevelRain[3], RivalLevel[3]) << "ids 0 to 6 race the same wet";
    EXPECT_FLOAT_EQ(RivalSectionLevel[11][0], 1.27f);
    EXPECT_FLOAT_EQ(RivalSectionLevel[11][17], 0.83f);
    for (int id = 26; id < 32; ++id)
        for (int s = 0; s < kRIVAL_SECTIONS; ++s)
            EXPECT_EQ(RivalSectionLevel[id][s], 1.0f) << id << "/" << s;
    EXPECT_FLOAT_EQ(StageRoundLevel[10], 1.07f);
    EXPECT_FLOAT_EQ(StageRoundLevel[15], 1.07f);
    EXPECT_FLOAT_EQ(RivalRetryLevel[15], 0.969f);
    struct Section
    {
        float position;
        int32_t section;
    };
    // A section is 1000 long: 999 is still section 0 and 17999 is section 17. Positions past the
    // end stay in the last section, negative ones in the first. NaN needs a defined answer because
    // converting it to an integer has none in C++.
    for (const Section& s : {Section{-4.0f, 0}, Section{999.0f, 0}, Section{17999.0f, 17}, Section{18500.0f, 17},
                             Section{NAN, 0}})
        EXPECT_EQ(cTolvaOther::sectionOf(s.position), s.section) << s.position;
    EXPECT_EQ(cTolvaOther::tableRow(40), kRIVAL_NEUTRAL);
    EXPECT_EQ(cTolvaOther::tableRow(-1), kRIVAL_NEUTRAL);
    // Both indexes are held to their tables: round 15 with retry -3 takes the first retry entry,
    // 1.0, and 99 with 99 takes the last of each, 1.07 * 0.969.
    EXPECT_FLOAT_EQ(cTolvaOther::levelOf(0xF0 >> 4, -3), 1.07f * 1.0f);
    EXPECT_FLOAT_EQ(cTolvaOther::levelOf(99, 99), 1.07f * 0.969f);
    EXPECT_STREQ(cTolvaOther::ownPathFile(25), "./data/PATH/karveloFUKURO_rival25.dat");
    EXPECT_STREQ(cTolvaOther::ownPathFile(19), "./data/PATH/wenroDOWN_rival19.dat");
    EXPECT_EQ(cTolvaOther::ownPathFile(20), nullptr);
}

TEST_F(Rival, InitReadsTheRaceTheDatabaseAndItsPath)
{
    // gamedbgen's rival 2 has a record: keep-up limits 30.5 and 60, pace 0.9.
    race(2);
    EXPECT_EQ(rival().kind, cCarProgram::KIND_OTHER);
    EXPECT_EQ(rival().rivalId, 2);
    EXPECT_FLOAT_EQ(rival().keepUp[0], 30.5f);
    EXPECT_FLOAT_EQ(rival().keepUp[1], 60.0f);
    EXPECT_FLOAT_EQ(rival().racePace, 0.9f);
    EXPECT_EQ(rival().carId, kOTHER_CAR);
    EXPECT_EQ(rival().lastClock, cTolvaOther::kNO_CLOCK);
    EXPECT_EQ(rival().enabled, 1);
    EXPECT_STREQ(rival().pathFile, FileTableH[rival().courseDir]);
    EXPECT_GE(rival().pathPos, 50.0f);
    const OtherCarPath& a = otherCarPathAt(rival().path, rival().pathPos);
    const OtherCarPath& b = otherCarPathAt(rival().path, rival().pathPos + 1.0f);
    // One point further on must differ in x or z; a difference in height alone would not count as
    // movement.
    EXPECT_TRUE(a.x != b.x || a.z != b.z) << "the start is where the path moves";
    ASSERT_NE(rival().engineSound, nullptr);
    EXPECT_EQ(rival().engineSound->otherCar, 1);
    EXPECT_EQ(rival().engineSound->table, EngineSound::TABLE_RIVAL_NORMAL);
    // A rival without a record: pace 1 and limits that never trigger.
    race(8);
    EXPECT_FLOAT_EQ(rival().racePace, 1.0f);
    // No finite difference lies below minus infinity, so the waiting branch cannot be reached.
    EXPECT_TRUE(std::isinf(rival().keepUp[0]) && rival().keepUp[0] < 0.0f);
    // An id beyond the tables takes the neutral row.
    race(200);
    EXPECT_EQ(rival().rivalId, kRIVAL_NEUTRAL);
    // Rival 15's own file is missing: the course's is taken. Written, it is read.
    race(15);
    EXPECT_STREQ(rival().pathFile, FileTableH[rival().courseDir]);
    // The course's own file is copied under the rival's name, so the two set-ups differ in the
    // file they find and not in the points they read. The file is looked up at set-up, hence the
    // second race(15).
    std::filesystem::copy_file(FileTableH[rival().courseDir], cTolvaOther::ownPathFile(15),
                               std::filesystem::copy_options::overwrite_existing);
    race(15);
    // An EXPECT and not an ASSERT: the test has to go on to the removal, or the copy would stay
    // and the fallback check above would fail on the next run.
    EXPECT_STREQ(rival().pathFile, cTolvaOther::ownPathFile(15));
    std::filesystem::remove(cTolvaOther::ownPathFile(15));
}

TEST_F(Rival, ItStandsUntilTheStartThenFollowsItsPace)
{
    race(8);
    for (int slot = 0; slot < 2; ++slot) {
        rig->setCondition(slot, cActor::ACTOR_CONDITION_RACE);
        rig->setCondition(slot, cActor::ACTOR_CONDITION_STANDING);
    }
    const float start = rival().pathPos;
    for (int f = 0; f < 60; ++f)
        rig->frame({});
    // Exact equality, as a standing rival must not creep at all during the 60 frames.
    EXPECT_EQ(rival().pathPos, start) << "condition 3 holds it";
    EXPECT_EQ(rival().speed, 0.0f);
    EXPECT_EQ(rig->state(1).brake, 1.0f);
    EXPECT_EQ(rival().physics->launchRevs, 6000.0f);
    // The rival alone is released; the player's car stays in the standing condition.
    rig->setCondition(1, cActor::ACTOR_CONDITION_RACE);
    // Each frame the speed closes 80 % on (0.6 S + 0.4) L v pace level, v the path's own pace.
    for (int f = 0; f < 130; ++f) {
        // Speed, point duration, position and level are read before the frame because the rival's
        // step starts from them. The time step is read after it, since the tick sets it.
        const float speed = rival().speed, duration = rival().pointDuration, pos = rival().pathPos;
        const float level = rival().level;
        rig->frame({});
        const float dt = rival().physics->dt;
        const float S = RivalSectionLevel[8][cTolvaOther::sectionOf(pos)];
        // dt / duration is the path's own pace in points a frame. The section's level counts for
        // 60 % of its deviation: 1.27 gives 0.6 * 1.27 + 0.4 = 1.162. A point without a duration
        // would divide by zero, so a fixed target of 0.98 takes its place.
        const float target = duration == 0.0f ? 0.98f : (0.6f * S + 0.4f) * RivalLevel[8] * (dt / duration) * level;
        // From rest toward a steady target of 2 the speed runs 1.6, 1.92, 1.984.
        ASSERT_NEAR(rival().speed, speed + (target - speed) * 0.8f, 1e-4f) << "frame " << f;
    }
    EXPECT_GT(rival().pathPos, start + 100.0f);
    EXPECT_LT(rival().physics->launchRevs, 450.0f) << "the launch revs fade in about 128 frames";
}

TEST_F(Rival, TheTimeStepIsClampedButTheSpeedUsesTheWholeGap)
{
    race(8);
    rig->start();
    // Forgets any clock taken during the start, so that the next tick counts as the first and
    // takes the fixed step of 1/120 s.
    rival().lastClock = cTolvaOther::kNO_CLOCK;
    rival().tick(clock);
    EXPECT_FLOAT_EQ(rival().physics->dt, 1.0f / 120.0f) << "the first tick";
    // An ordinary tick in between gives the long gap a previous clock and a previous pose to be
    // measured from.
    rival().tick(clock += 17);
    const _sSerial::_sVector3d before = rig->state(1).position;
    rival().tick(clock += 2000);
    EXPECT_FLOAT_EQ(rival().physics->dt, 1.0f);
    const _sSerial::_sVector3d after = rig->state(1).position;
    const float moved = std::sqrt((after.x - before.x) * (after.x - before.x) + (after.y - before.y) * (after.y - before.y)
                                  + (after.z - before.z) * (after.z - before.z));
    // The distance is divided by the real 2 s, not by the clamped 1 s, then turned from m/s into
    // km/h. A move of 80 m has to show 144; the clamped step would show 288.
    EXPECT_NEAR(rig->state(1).speed, moved / 2.0f * 3.6f, 1e-3f);
}

TEST_F(Rival, ItWaitsBelowTheLowLimitAndCatchesUpAboveTheHigh)
{
    race(8);
    rig->start();
    struct Case
    {
        const char* name;
        float low, high, difference, factor;
    };
    // With a difference of 5, a low limit of 10 means waiting and a high limit of -10 means
    // catching up. In the last case 5 is both below 10 and above 0, which pins the order of the
    // two checks: the low limit is tested first.
    const Case cases[] = {
        {"waits", 10.0f, 60.0f, 5.0f, 0.8f},
        {"catches up", -60.0f, -10.0f, 5.0f, 1.8f},
        {"low above high: waits", 10.0f, 0.0f, 5.0f, 0.8f},
    };
    for (const Case& c : cases) {
        rival().keepUp[0] = c.low;
        rival().keepUp[1] = c.high;
        for (int f = 0; f < 10; ++f) {
            const float speed = rival().speed, duration = rival().pointDuration;
            rig->race().setDifference(c.difference);
            clock += 17;
            rival().tick(clock);
            // The factor stands in place of the section and rival levels and is not multiplied
            // with them. For a duration of 0.00625 s and a step of 17 ms, waiting aims at 0.8 *
            // 2.72 = 2.18 points a frame. The duration must not be zero here.
            const float target = c.factor * rival().physics->dt / duration;
            ASSERT_NEAR(rival().speed, speed + (target - speed) * 0.8f, 1e-4f) << c.name << " frame " << f;
        }
    }
}

TEST_F(Rival, PopsOnEnteringBends)
{
    struct Case
    {
        const char* name;
        int32_t id;
        uint32_t bit;
        int straight;
    };
    // The straight sets the time between bends. At the path's own pace of about 2.7 points a
    // frame, 200 + 30 points take some 85 frames and 40 + 30 points some 26, so the second spacing
    // falls well inside the 70 frames of silence.
    const Case cases[] = {
        {"special afterfire, rival 8", 8, cCarState::kFLAG_MISFIRE_SOUND, 200},
        {"special afterfire, rival 18", 18, cCarState::kFLAG_MISFIRE_SOUND, 200},
        {"afterfire, rival 9, bends close together", 9, cCarState::kFLAG_AFTERFIRE, 40},
        {"no pops, rival 7", 7, cCarState::kFLAG_AFTERFIRE | cCarState::kFLAG_MISFIRE_SOUND, 200},
    };
    for (const Case& c : cases) {
        race(c.id);
        rig->start();
        bendyPath(c.straight);
        // Drops the cues of the set-up and the start, so that the list compared below holds this
        // case's frames alone.
        soundkit::test::clearCueCalls();
        std::vector<int> pops;
        int entered = 0;
        float prev = 0.0f;
        for (int f = 0; f < 1500; ++f) {
            tickRival(1);
            // Counts the upward crossing of 0.2, so a bend that lasts many frames is one entry.
            if (rival().prevCurve > 0.2f && prev <= 0.2f)
                ++entered;
            prev = rival().prevCurve;
            // One element for each frame with the flag up. The count matches the cues played as
            // long as the flag is raised for a single tick a pop.
            if (rig->state(1).flags & c.bit)
                pops.push_back(f);
        }
        // Without this guard a path that never bent would satisfy the silent case for the wrong
        // reason.
        ASSERT_GT(entered, 4) << c.name << ": the path has bends";
        const std::vector<std::string> played = audio->effectsPlayed();
        if (c.id == 7) {
            EXPECT_TRUE(pops.empty()) << c.name;
            EXPECT_TRUE(played.empty()) << c.name;
            continue;
        }
        EXPECT_EQ(played.size(), pops.size()) << c.name << ": one cue a pop";
        if (c.bit == cCarState::kFLAG_MISFIRE_SOUND) {
            // Twice a bend: on entering and 29 frames later.
            ASSERT_EQ(pops.size(), size_t(2 * entered)) << c.name;
            for (size_t i = 0; i + 1 < pops.size(); i += 2)
                EXPECT_EQ(pops[i + 1] - pops[i], 29) << c.name;
            EXPECT_EQ(played.front(), "missfiresys_rival");
        } else {
            ASSERT_GT(pops.size(), 2u) << c.name;
            // With a bend about every 26 frames, the third one after a pop is the first to lie
            // beyond the 70 frames, so roughly two bends in three stay silent.
            EXPECT_LT(pops.size(), size_t(entered)) << c.name << ": a bend within 70 frames is silent";
            for (size_t i = 1; i < pops.size(); ++i)
                EXPECT_GE(pops[i] - pops[i - 1], 70) << c.name;
            EXPECT_EQ(played.front(), "afterfire");
        }
    }
}

TEST_F(Rival, ScriptedEventsHoldInsideTheirWindows)
{
    race(21);
    rig->start();
    struct Case
    {
        int32_t id;
        float at; // the position moves on by 0.784 in the frame
        uint8_t bit;
        bool set;
    };
    // The values sit close to the window's edges: 3379.0 moves to 3379.784 and is still outside,
    // 3379.5 moves to 3380.284 and is inside, and 3479.5 moves to 3480.284 and is outside again.
    const Case cases[] = {
        {21, 3379.0f, cTolvaOther::EVENT_BRAKING, false}, {21, 3379.5f, cTolvaOther::EVENT_BRAKING, true},
        {21, 4100.0f, cTolvaOther::EVENT_BRAKING, true},  {21, 3479.5f, cTolvaOther::EVENT_BRAKING, false},
        {21, 6750.0f, cTolvaOther::EVENT_BRAKING, true},  {21, 5000.0f, cTolvaOther::EVENT_BRAKING, false},
        {19, 7141.0f, cTolvaOther::EVENT_RIVAL19, true},  {19, 7145.0f, cTolvaOther::EVENT_RIVAL19, false},
        {19, 8322.0f, cTolvaOther::EVENT_RIVAL19, true},  {19, 8000.0f, cTolvaOther::EVENT_RIVAL19, false},
    };
    for (const Case& c : cases) {
        // The id is changed on the same rig, without a new set-up, so the events have to follow
        // the current id.
        rival().rivalId = c.id;
        rival().pathPos = rival().smoothPos = c.at;
        // Zero speed and zero duration make the step known: the target is 0.98 and 80 % of it is
        // 0.784. The duration is cleared again for each case because the call may have loaded that
        // of the new point.
        rival().speed = 0.0f;
        rival().pointDuration = 0.0f;
        rival().running = true;
        rival().pathEnd = false;
        // Called directly and not through tick(), so that neither the clock nor the race
        // difference takes part.
        rival().OtherCarTest();
        EXPECT_EQ((rival().eventBits() & c.bit) != 0, c.set) << c.id << " at " << c.at;
        if (c.id == 21 && c.set) {
            EXPECT_EQ(rig->state(1).brake, 1.0f) << "rival 21 brakes in its windows";
        }
    }
    // Rival 25: lights off while the player leads by 4 to 20 in the window, then on for the rest
    // of the pass once the player fell 4.2 behind.
    rival().rivalId = 25;
    struct Step
    {
        float at, difference;
        bool lightsOff;
    };
    // The steps are one sequence and their order matters. A lead of 25 puts the lights on for that
    // moment, and 10 puts them off again. At 10040 the player is 5 behind, which keeps them on at
    // 10050 despite a lead of 10. Position 12300 leaves the window and ends that pass, so 11000
    // turns them off anew. The last step must end with the lights off for the check after the
    // loop.
    const Step steps[] = {
        {9000.0f, 10.0f, false}, {10000.0f, 2.0f, false}, {10010.0f, 10.0f, true}, {10020.0f, 25.0f, false},
        {10030.0f, 10.0f, true}, {10040.0f, -5.0f, false}, {10050.0f, 10.0f, false}, {12300.0f, 10.0f, false},
        {11000.0f, 10.0f, true},
    };
    for (const Step& s : steps) {
        rival().pathPos = rival().smoothPos = s.at;
        rival().speed = rival().pointDuration = 0.0f;
        rival().physics->raceDifference = s.difference;
        rival().OtherCarTest();
        EXPECT_EQ((rival().eventBits() & cTolvaOther::EVENT_LIGHTS_OFF) != 0, s.lightsOff) << s.at;
        EXPECT_EQ((rig->state(1).flags & cCarState::kFLAG_HEADLAMP) == 0, s.lightsOff) << s.at;
    }
    // The physics car's driving record reads the lights-off bit while an overtake is reported.
    ASSERT_NE(rival().eventBits() & cTolvaOther::EVENT_LIGHTS_OFF, 0);
    // Set before the tick, which is where the driving record is made; the other driving flags are
    // kept.
    rig->car(0).setDrivingFlags(rig->car(0).getDrivingFlags() | cTolvaCar::DRIVE_OVERTAKEN);
    rig->car(0).tick(clock + 17);
    EXPECT_NE(rig->car(0).getDrivingFlags() & cTolvaCar::DRIVE_RIVAL, 0u);
}

TEST_F(Rival, AStoryRaceOnTheCircuit)
{
    race(8);
    rig->start();
    ScriptedDriver driver;
    float maxPitch = -1.0f, maxRollOnBank = 0.0f;
    bool flew = false, heard = false, doppler = false, panned = false;
    const float bankFirst = 55.0f, bankLast = 78.0f; // the centre path's banked corner
    int frames = 0;
    // Ends with the rival's first lap, or after 5400 frames, 90 s at 60 a second, so that a rival
    // that is stuck fails the lap check instead of hanging the test.
    for (; frames < 60 * 90 && rig->progress(1).nLap < 1; ++frames) {
        rig->frame(driver.drive(rig->car(0), rig->state(0)));
        const sCarPhysics& p = *rival().physics;
        maxPitch = std::max(maxPitch, p.pitch);
        // The bank's limits are positions on the centre path, so the actor's position is used and
        // not the rival's pathPos, which counts points of its own path.
        const float along = rig->actor(1).pathPosition;
        if (along >= bankFirst && along <= bankLast)
            maxRollOnBank = std::max(maxRollOnBank, std::fabs(p.roll));
        // The counter alone does not prove a flight. The road is probed from 5 m above the car,
        // and the body has to be more than 0.3 m over the contact.
        if (p.airborne > 0 && p.airborne < cTolvaOther::kAIRBORNE) {
            cCrsColliResult r;
            _sSerial::_sVector3d at(p.pos[0], p.pos[1] + 5.0f, p.pos[2]);
            if (rig->course().getCollision()->check(&r, at) && r.bHit && p.pos[1] - r.vContact.y > 0.3f)
                flew = true;
        }
        const EngineSound& sound = *rival().engineSound;
        const _sSerial::_sVector3d a = rig->state(0).position, b = rig->state(1).position;
        const float d = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
        if (d < 40.0f && sound.externalVolume > 0.0f)
            heard = true;
        doppler = doppler || sound.pitch != 0;
        panned = panned || std::fabs(sound.panAngle) > 1.0f;
        // The bound holds on each frame, whereas the flags above need a single frame to become
        // true.
        ASSERT_LE(std::fabs(sound.panAngle), 30.0f);
    }
    ASSERT_GE(rig->progress(1).nLap, 1) << "the rival lapped in " << frames << " frames";
    EXPECT_LE(maxPitch, 0.28f);
    EXPECT_GT(maxRollOnBank, 0.03f) << "it leans on the bank";
    EXPECT_TRUE(flew) << "it flies after the jump";
    EXPECT_TRUE(heard) << "near, it is heard";
    EXPECT_TRUE(doppler) << "its pitch follows the approach";
    EXPECT_TRUE(panned) << "its pan follows the side of the road";
    // After the goal it slows to a stop.
    rig->setCondition(1, cActor::ACTOR_CONDITION_GOAL);
    // The limit after ten seconds is relative, 1 % of the speed at the goal, so the rival has to
    // be moving at this point.
    const float before = rival().speed;
    for (int f = 0; f < 600; ++f)
        rig->frame({});
    EXPECT_LT(rival().speed, before * 0.01f);
    EXPECT_EQ(rig->state(1).brake, 1.0f);
    rig->actor(1).exit();
    EXPECT_FALSE(rival().engineSound->isStarted()) << "exit stops its sound";
}

TEST_F(Rival, FortyEightMetresAwayItPlaysAtTheMinimum)
{
    race(8);
    rig->start();
    // The player stands on the grid; the rival drives away.
    float distance = 0.0f;
    for (int f = 0; f < 600 && distance < 60.0f; ++f) {
        rig->frame({});
        const _sSerial::_sVector3d a = rig->state(0).position, b = rig->state(1).position;
        // Measured on the ground plane, without the height.
        distance = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
    }
    ASSERT_GE(distance, 60.0f);
    // A few more frames beyond 60 m let the sound take up the new distance before it is read.
    for (int f = 0; f < 6; ++f)
        rig->frame({});
    EXPECT_EQ(rival().engineSound->externalVolume, 0.0f);
    soundkit::test::CuePlayerView v;
    ASSERT_TRUE(soundkit::test::cuePlayer(rival().engineSound->players[EngineSound::LOOP_A]->handle, &v));
    // The external volume is zero, yet the loop's player is still there and holds 0.001 instead of
    // 0.
    EXPECT_EQ(v.volume, 0.001f);
}

// Seeds of the fuzz target rival_path: pieces of paths (the first byte picks the rival, the
// second how near the end it starts), bendy and straight, with repeats and values no path has.
struct Seed
{
    std::string name;
    std::string bytes;
};

std::string pathBytes(const std::vector<OtherCarPath>& points)
{
    // The raw memory of the points, so the seeds depend on the layout of OtherCarPath and on the
    // byte order. A changed field changes the corpus.
    return std::string(reinterpret_cast<const char*>(points.data()), points.size() * sizeof(OtherCarPath));
}

std::vector<Seed> rivalPathSeeds()
{
    std::vector<OtherCarPath> bendy;
    float x = 0.0f, z = 0.0f, heading = 0.0f;
    for (int i = 0; i < 240; ++i) {
        // Each 60 points are 40 straight and 20 turning by 0.08, 1.6 rad or about 92 degrees in
        // all, and always to the same side.
        if (i % 60 >= 40)
            heading += 0.08f;
        bendy.push_back(OtherCarPath{x, 0.0f, z, heading, 0.1f, 0.0f, 0.25f / 40.0f});
        x += -std::sin(heading) * 0.25f;
        z += -std::cos(heading) * 0.25f;
    }
    std::vector<Seed> out;
    for (int id : {8, 18, 21, 25, 9, 200}) {
        std::string b = pathBytes(bendy);
        // The two control bytes overwrite the start of the first point's x. That was 0.0, and in
        // little-endian order it becomes a value still next to zero, so the path keeps its shape.
        // For 200 the char may be negative, but the byte is the same.
        b[0] = char(id);
        b[1] = char(30);
        out.push_back({"gen_bendy_rival" + std::to_string(id), b});
    }
    std::vector<OtherCarPath> still(120, OtherCarPath{3.0f, 1.0f, 3.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    out.push_back({"gen_repeating_points", pathBytes(still)});
    std::vector<OtherCarPath> odd = bendy;
    odd.resize(80);
    // Neither of these durations is zero, so a check for zero alone does not catch them: 1e-30
    // gives an enormous pace and -1 a negative one. The x of 3e38 is finite, but its squared
    // distance to a neighbour overflows a float.
    odd[60].duration = 1e-30f;
    odd[61].duration = -1.0f;
    odd[62].heading = 1e30f;
    odd[63].x = 3e38f;
    out.push_back({"gen_tiny_durations_and_huge_values", pathBytes(odd)});
    out.push_back({"gen_empty", ""});
    return out;
}

TEST(RivalPathCorpus, SeedsAreTheCheckedInCorpus)
{
    const std::vector<Seed> seeds = rivalPathSeeds();
    // The 240 points of a bendy seed stay within 8192 bytes while a point takes no more than 34.
    for (const Seed& s : seeds)
        EXPECT_LE(s.bytes.size(), 8192u) << s.name;
    corpustest::expectCorpus(corpustest::fuzzCorpus("rival_path"), seeds,
                             {.rewriteVariable = "RC_WRITE_RIVAL_PATH_CORPUS", .othersAllowed = true});
}

} // namespace rival_test
