// The physics car's sounds on the test bench, through the sound kit's record: the engine sound's
// thinning in a race, the collision cooldown, guard rails at both corners, the blow-off, the area
// and wall loops, wind and tyre loops, and the cues the circuit's gutter, puddle and jump give.
#include "car/EngineSound.h"
#include "carmodel/state/cCarState.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caPlay.h"
#include "platform/soundkit/CueKit.h"
#include "platform/soundkit/TestHooks.h"
#include "tests/car/CarHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace physics_car_sound_test {

using namespace car_harness;
using soundkit::test::CueCallKind;

// Fixture that drives one car on the circuit. The tests either run whole frames through the rig,
// or set fields of the car state and physics by hand and run only the sound tick, so that one
// cause can be tied to one cue. The course and car data are shared by the suite, while the audio
// record and the rig are new for each test.
class PhysicsCarSound : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(Data::setUp(&error)) << error;
    }
    static void TearDownTestSuite() { Data::leave(); }

    void SetUp() override
    {
        // The audio is built before the rig and, in TearDown, released after it, so it exists for
        // the whole life of the car that plays through it.
        audio = std::make_unique<Audio>();
        rig = std::make_unique<Rig>(kCIRCUIT, 0, std::vector<Rig::CarSetup>{{kTEST_CAR}});
        rig->start();
    }
    void TearDown() override
    {
        rig.reset();
        audio.reset();
    }

    cTolvaCar& car() { return rig->car(); }
    cCarState& state() { return rig->state(); }
    // The car's sounds alone, on the car state as the test sets it: the step's own results stay.
    void soundStep()
    {
        // No physics runs here, so values a test writes into the physics record stay until it
        // changes them. Copying throttle and gear into their previous values makes the next call
        // see a change only if the test made one, and clearing the event flags keeps one step's
        // events out of the next.
        car().tickSound();
        sCarPhysics& p = car().physics();
        p.prevThrottle = p.throttle;
        p.prevGear = p.gear;
        car().eventFlags = 0;
    }
    void clearCorners()
    {
        // Results 5 to 8 belong to the four corners, the same entries hitCorner reaches as 5 +
        // corner. Result 0, the body's, is left as it is.
        for (int i = 5; i < 9; ++i) {
            state().colliResult[i].bHit = false;
            state().colliResult[i].ulAttribute = 0;
            state().colliResult[i].bMarkedWall = false;
        }
    }
    void hitCorner(int corner, bool guard)
    {
        cCrsColliResult& r = state().colliResult[5 + corner];
        r.bHit = true;
        // Gives 0x8010. The guard flag alone tells a rail from a plain wall; the attribute is the
        // same for both.
        r.ulAttribute = 0x8000u | 0x10u;
        r.bMarkedWall = guard;
    }
    static size_t countPrefix(const std::vector<std::string>& names, const std::string& prefix)
    {
        // rfind limited to position 0 can match only at the start of the name, so this is a
        // starts-with test. A short prefix also counts every longer name: "collision_guard" takes
        // in "collision_guard_light_c".
        return size_t(std::count_if(names.begin(), names.end(),
                                    [&](const std::string& n) { return n.rfind(prefix, 0) == 0; }));
    }

    std::unique_ptr<Audio> audio;
    std::unique_ptr<Rig> rig;
};

TEST_F(PhysicsCarSound, InARaceEngineControlsComeEveryThirdFrameAndSquealEveryFourth)
{
    EngineSound* sound = car().engineSound;
    ASSERT_NE(sound, nullptr) << "a story session gives the car its engine sound";
    ASSERT_TRUE(sound->isStarted()) << "condition 3 started it";
    ScriptedDriver driver;
    std::vector<uint32_t> engineFrames;
    size_t squealControls = 0, squealLevels = 0;
    for (uint32_t f = 0; f < 240; ++f) {
        // Emptied every frame, so that a control call found below belongs to frame f and not to an
        // earlier one.
        soundkit::test::clearCueCalls();
        rig->frame(driver.drive(car(), state()));
        const CriAuPlayer a = sound->players[EngineSound::LOOP_A]->handle;
        const CriAuPlayer l = sound->players[EngineSound::SQUEAL_L]->handle;
        if (!soundkit::test::cueCalls(CueCallKind::Control, a).empty())
            engineFrames.push_back(f);
        squealControls += soundkit::test::cueCalls(CueCallKind::Control, l).size();
        // A squeal level above the minimum is a call with a new control: those are thinned.
        for (const auto& c : soundkit::test::cueCalls(CueCallKind::Volume, l))
            squealLevels += c.value > 0.0011 ? 1 : 0;
    }
    EXPECT_GE(sound->blend, 0);
    // Without enough frames the spacing loop below would have nothing to compare and would pass
    // unnoticed.
    ASSERT_GT(engineFrames.size(), 20u) << "the engine follows the revs";
    ASSERT_GT(squealLevels, 8u) << "the launch squeals";
    // Once the blend has settled on loop A (full throttle), controls fall on every third frame.
    for (size_t i = 1; i < engineFrames.size(); ++i) {
        if (engineFrames[i] > 60) {
            // The gap need only be a multiple of three, because a turn may pass without a control:
            // frames 63 and 69 pass, 63 and 67 fail.
            EXPECT_EQ((engineFrames[i] - engineFrames[i - 1]) % 3, 0u) << "frame " << engineFrames[i];
        }
    }
    // One control in four of those calls.
    EXPECT_EQ(squealControls, (squealLevels + 3) / 4) << squealLevels << " levels";
    // The road noise and the loops were set up with the minimum volume at the start.
    EXPECT_NE(sound->players[EngineSound::ROAD], nullptr);
}

TEST_F(PhysicsCarSound, WallHitsThreeStepsApartSoundOnce_FiveApartTwice)
{
    struct Case
    {
        const char* name;
        int gap;
        size_t sounds;
    };
    const Case cases[] = {{"three apart", 3, 1}, {"five apart", 5, 2}};
    for (const Case& c : cases) {
        // Settle: no contact, cooldown run out.
        clearCorners();
        for (int i = 0; i < 6; ++i)
            soundStep();
        // Starts the count at zero for each case, so the first case's sound is not added to the
        // second's.
        soundkit::test::clearCueCalls();
        // The end is included: a gap of 3 runs steps 0 to 3 with hits at 0 and 3. The corners are
        // cleared in between, so the second hit is a new contact and not a held one.
        for (int step = 0; step <= c.gap; ++step) {
            clearCorners();
            if (step == 0 || step == c.gap)
                hitCorner(0, false);
            state().speed = 60.0f;
            soundStep();
        }
        EXPECT_EQ(countPrefix(audio->effectsPlayed(), "collision_wall"), c.sounds) << c.name;
    }
}

TEST_F(PhysicsCarSound, AGuardRailAtBothFrontCornersSoundsOnlyTheCentreCue)
{
    clearCorners();
    for (int i = 0; i < 6; ++i)
        soundStep();
    soundkit::test::clearCueCalls();
    hitCorner(0, true);
    hitCorner(1, true);
    state().speed = 60.0f;
    soundStep();
    const std::vector<std::string> played = audio->effectsPlayed();
    EXPECT_EQ(countPrefix(played, "collision_guard"), 1u);
    // Together with the total of one above, this rules out a separate left or right cue: the only
    // guard sound is a centre one, light or strong.
    EXPECT_EQ(countPrefix(played, "collision_guard_light_c") + countPrefix(played, "collision_guard_strong_c"), 1u);
    EXPECT_TRUE(car().soundState().flags & cTolvaCar::SOUND_GUARD_L) << "both sides are flagged";
    EXPECT_TRUE(car().soundState().flags & cTolvaCar::SOUND_GUARD_R);
    // The rail held at speed holds the hard-wall loop.
    EXPECT_EQ(countPrefix(played, "col_hard_wall_lp"), 1u);
    EXPECT_EQ(car().soundState().hardWallCounter, 4);
}

TEST_F(PhysicsCarSound, TheBlowOffNeeds21SteadyStepsBeforeTheLift)
{
    struct Case
    {
        const char* name;
        int steady;
        bool blows;
    };
    const Case cases[] = {{"20 steady steps", 20, false}, {"21 steady steps", 21, true}};
    for (const Case& c : cases) {
        sCarPhysics& p = car().physics();
        p.exhaustType = 1;
        p.revs = 6000.0f;
        // Equal gears keep a gear change out of the test.
        p.gear = p.prevGear = 3;
        // A change restarts the count.
        p.throttle = 0.9f;
        soundStep();
        // Second change in a row, so the count restarts here whatever throttle the previous case
        // left. The loop then adds exactly the steady steps of the case.
        p.throttle = 1.0f;
        soundStep();
        for (int i = 0; i < c.steady; ++i)
            soundStep();
        soundkit::test::clearCueCalls();
        p.throttle = 0.2f;
        // Called directly, because soundStep would clear the event flags before the check. The end
        // of the loop does that bookkeeping by hand.
        car().tickSound();
        EXPECT_EQ((car().getEventFlagsOut() & cTolvaCar::EVENT_BLOW_OFF) != 0, c.blows) << c.name;
        const std::vector<std::string> played = audio->effectsPlayed();
        EXPECT_EQ(countPrefix(played, "blowoff_kr16tb_kr15tb"), c.blows ? 1u : 0u) << c.name << ": car 0's cue";
        p.prevThrottle = p.throttle;
        car().eventFlags = 0;
    }
    EXPECT_STREQ(cTolvaCar::blowOffCue(1792), "blowoff_dalia_dlpd");
    EXPECT_STREQ(cTolvaCar::blowOffCue(1536), "blowoff_kobo");
    // A number without a cue gives null, so a caller has to check before playing. The alert cues
    // for 768 and 769 differ, so neighbouring numbers need not share one.
    EXPECT_EQ(cTolvaCar::blowOffCue(3), nullptr);
    EXPECT_STREQ(cTolvaCar::revAlertCue(768), "fc_rpm_red_aleat");
    EXPECT_STREQ(cTolvaCar::revAlertCue(769), "rv_rpm_red_aleat");
    EXPECT_STREQ(cTolvaCar::revAlertCue(1025), "pax_rpm_red_aleat");
    EXPECT_EQ(cTolvaCar::revAlertCue(0), nullptr);
}

TEST_F(PhysicsCarSound, NoAreaLoopOrHeldWallBelow20Kmh)
{
    cCrsColliResult& body = state().colliResult[0];
    body.bHit = true;
    body.ulAttribute = 18; // leaves
    clearCorners();
    // This contact is never cleared, so the wall is still held when the speed rises to 30 below.
    hitCorner(2, false);
    state().speed = 15.0f;
    soundkit::test::clearCueCalls();
    for (int i = 0; i < 4; ++i)
        soundStep();
    std::vector<std::string> played = audio->effectsPlayed();
    EXPECT_EQ(car().soundState().area, 0);
    EXPECT_EQ(countPrefix(played, "col_reaf_area_lp"), 0u);
    EXPECT_EQ(countPrefix(played, "col_hard_wall_lp"), 0u);
    EXPECT_FALSE(car().soundState().hardWall);
    // Between the two limits: above 20, so both loops start, but below 40, so the leaf hit stays
    // silent. The record was not cleared, so a count of one also shows that nothing started
    // earlier.
    state().speed = 30.0f;
    soundStep();
    played = audio->effectsPlayed();
    EXPECT_EQ(car().soundState().area, 1);
    EXPECT_EQ(countPrefix(played, "col_reaf_area_lp"), 1u);
    EXPECT_EQ(countPrefix(played, "col_hard_wall_lp"), 1u);
    EXPECT_EQ(countPrefix(played, "branch_leaf_colision"), 0u) << "leaves sound only above 40 km/h";
    // Leaving the leaves destroys the area player's kit player.
    caPlayAudio* area = g_caAppAudio.carPlayers()[cTolvaCar::PLAYER_AREA];
    ASSERT_NE(area->handle, nullptr);
    body.ulAttribute = 1;
    soundStep();
    EXPECT_EQ(area->handle, nullptr);
}

TEST_F(PhysicsCarSound, WindAndTyreLoopsStartFollowAndStop)
{
    sCarPhysics& p = car().physics();
    caPlayAudio* wind = g_caAppAudio.carPlayers()[cTolvaCar::PLAYER_WIND];
    caPlayAudio* inner = g_caAppAudio.carPlayers()[cTolvaCar::PLAYER_TYRE_INNER];
    caPlayAudio* outer = g_caAppAudio.carPlayers()[cTolvaCar::PLAYER_TYRE_OUTER];
    // Above the 0.65 wind limit, with slip for the tyre loops; the later 0.5 and zero slip stop
    // all three.
    p.speedRatio = 0.9f;
    p.slipRatio = 0.5f;
    p.slideRate = 1.0f;
    soundStep();
    ASSERT_NE(wind->handle, nullptr);
    ASSERT_NE(inner->handle, nullptr);
    ASSERT_NE(outer->handle, nullptr);
    EXPECT_EQ(audio->effectsPlayed(wind->handle), (std::vector<std::string>{"windpressure"}));
    soundkit::test::CuePlayerView v;
    ASSERT_TRUE(soundkit::test::cuePlayer(inner->handle, &v));
    EXPECT_EQ(v.pan, -30.0f) << "a positive slide puts the inner tyre at -30";
    const float first = v.volume;
    p.slipRatio = 0.2f;
    soundStep();
    ASSERT_TRUE(soundkit::test::cuePlayer(inner->handle, &v));
    EXPECT_LT(v.volume, first) << "the volume follows the level";
    // Counted since the start of the loop, over both steps: a changed slip adjusts the playing
    // loop and does not start a second one.
    EXPECT_EQ(soundkit::test::cueCalls(CueCallKind::PlayCue, inner->handle).size(), 1u) << "not restarted";
    // Only the sign changes, and the -30 side passes from the inner tyre to the outer.
    p.slideRate = -1.0f;
    soundStep();
    ASSERT_TRUE(soundkit::test::cuePlayer(outer->handle, &v));
    EXPECT_EQ(v.pan, -30.0f) << "the other side";
    p.speedRatio = 0.5f;
    p.slipRatio = 0.0f;
    soundStep();
    EXPECT_EQ(wind->handle, nullptr) << "no wind below 65 % of the top speed";
    EXPECT_EQ(inner->handle, nullptr);
    EXPECT_EQ(outer->handle, nullptr);
    // The exit leaves the reserved records for the next race.
    car().exit();
    for (caPlayAudio* player : std::vector<caPlayAudio*>(g_caAppAudio.carPlayers(), g_caAppAudio.carPlayers() + 12)) {
        EXPECT_EQ(player->handle, nullptr);
        EXPECT_EQ(player->reserved, 1);
    }
}

TEST_F(PhysicsCarSound, TheCircuitsGutterPuddleAndJumpGiveTheirCues)
{
    ScriptedDriver driver;
    // At most 3600 frames, about a minute of driving; the loop ends as soon as the first lap is
    // counted.
    for (uint32_t f = 0; f < 60 * 60 && rig->progress().nLap < 1; ++f)
        rig->frame(driver.drive(car(), state()));
    ASSERT_GE(rig->progress().nLap, 1) << "the lap was driven";
    // Nothing clears the record in this test, so it covers the whole lap. The counts are lower
    // bounds, since a cue may sound more than once on the way.
    const std::vector<std::string> played = audio->effectsPlayed();
    // The rough stretch's 47 ('/') is a drop into the gutter on the lanes of wheels 0 and 2.
    EXPECT_GE(countPrefix(played, "mizootoshi_l"), 1u);
    EXPECT_GE(countPrefix(played, "puddle_stomp"), 1u) << "the puddle of code 0x18";
    EXPECT_GE(countPrefix(played, "car_landing_"), 1u) << "the jump";
    EXPECT_GE(countPrefix(played, "col_suppression_area_lp"), 1u) << "the shaking stretch, code 20";
    // The same stretch also gave the gutter drop above: one surface can cause both a single cue
    // and a loop.
    EXPECT_GE(countPrefix(played, "col_road_gutter_lp"), 1u) << "the rough stretch as an area";
}

} // namespace physics_car_sound_test
