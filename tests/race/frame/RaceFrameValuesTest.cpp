// The race frame's figures where a test of their direction would let a wrong constant through:
// the rain's fade over the countdown, frame by frame; the progress past which a race takes no
// more challengers, by game option.
#include "tests/race/frame/RaceHarness.h"

#include "media/audio/caPlay.h"
#include "platform/soundkit/CueKit.h"
#include "race/RaceSound.h"

using race_harness::Options;
using race_harness::Rig;

TEST(RaceFrameValues, TheRainFadesFromFullAtMinus3000To40Of255ByMinus1001)
{
    race_harness::Sound sound;
    Options o;
    o.codeBits = 1u << 24; // wet
    Rig rig(o);
    ASSERT_NE(rig.race, nullptr);
    // The rain player as the ready's cue would leave it; the kit records each volume set on it.
    int marker = 0;
    caPlayAudio rain;
    // The address of marker serves only as a distinct, non-null handle, by which the volume calls
    // on this player are picked out of the kit's record.
    rain.handle = reinterpret_cast<CriAuPlayer>(&marker);
    rig.race->setRainPlayer(&rain);
    soundkit::test::clearCueCalls();
    const int32_t environment = int32_t(race_sound::environmentLevel());
    ASSERT_GT(environment, 0) << "a silent table would leave every volume at the floor";
    // Starting 100 ms ahead of the window also checks frames before -3000, where no volume may be
    // set.
    rig.ready(-3100);
    int fading = 0;
    while (rig.race->getState() != cRace::RACE_STATE_RACE) {
        const size_t before = soundkit::test::cueCalls(soundkit::test::CueCallKind::Volume, rain.handle).size();
        rig.frame();
        const int32_t r = rig.race->getLastRaceTime();
        const std::vector<soundkit::test::CueCall> calls =
            soundkit::test::cueCalls(soundkit::test::CueCallKind::Volume, rain.handle);
        // The warm-up's first tick ends before the fade.
        const bool fades = r >= -3000 && r <= -1001 && rig.race->drawingFlags().mirrorWarmUpPending == false;
        if (!fades) {
            EXPECT_EQ(calls.size(), before) << "race time " << r;
            continue;
        }
        ASSERT_EQ(calls.size(), before + 1) << "race time " << r;
        // Integer steps: at -3000 the level is 255, at -2000 it is 255 - 255000 / 2000 = 128, and
        // from -1313 on the floor of 40 holds.
        int32_t level = 255 - (255 * r + 765000) / 2000;
        level = std::max(40, std::min(255, level));
        // The product is divided as integers before it becomes a float, so the truncation is part
        // of the expected value: level 128 with an environment of 100 gives 50, then 50 / 255. The
        // 0.001 floor keeps the volume above zero.
        const float volume = std::max(0.001f, std::min(1.0f, float(level * environment / 255) / 255.0f));
        EXPECT_FLOAT_EQ(float(calls.back().value), volume) << "race time " << r << ", level " << level;
        ++fading;
    }
    // From -3000 to -1001 at 16 ms a frame is about 125 frames; the bound catches a loop that
    // skipped the fade checks.
    EXPECT_GT(fading, 100) << "two seconds of frames";
    // rain is declared after rig and so is destroyed first; the race must drop the pointer before
    // that.
    rig.race->setRainPlayer(nullptr);
}

// checkIncomingMatch returns false on both sides of the threshold here, so the count of leaves is
// what tells a refusal.
TEST(RaceFrameValues, ChallengersAreRefusedPastThreeQuartersOrNinetyNinePercentByOption)
{
    struct Case
    {
        cGameSession::GAME_OPTION option;
        float threshold;
    };
    const Case cases[] = {
        {cGameSession::GAME_OPTION(0), 0.0f},
        {cGameSession::GAME_OPTION(1), 0.99f},
        {cGameSession::GAME_OPTION(2), 0.75f},
        {cGameSession::GAME_OPTION(3), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.option));
        race_harness::Sound sound;
        Rig rig;
        ASSERT_NE(rig.race, nullptr);
        race_harness::RecordingMatch match;
        match.progress = 1; // a match under way, no challenger's yet
        rig.session.setMatchInterface(&match);
        rig.session.setOption(c.option);
        rig.startRace();
        rig.frame();
        cCourseProgress& progress = *rig.race->getProgress(0);
        // Set after the frame and followed directly by the check, so no tick can recompute the
        // ratio in between.
        progress.fRaceRatio = c.threshold;
        EXPECT_FALSE(rig.race->checkIncomingMatch());
        EXPECT_EQ(match.leaves, 0) << "at the threshold itself";
        // The next float up separates a strict comparison from one that includes the threshold;
        // for 0.0 it is the smallest positive float.
        progress.fRaceRatio = std::nextafter(c.threshold, 1.0f);
        EXPECT_FALSE(rig.race->checkIncomingMatch());
        EXPECT_EQ(match.leaves, 1) << "just past it";
        // match is destroyed before rig, so the session must let go of it first.
        rig.session.setMatchInterface(nullptr);
        rig.session.setOption(cGameSession::GAME_OPTION_NONE);
    }
}

TEST(RaceFrameValues, AWrongWayCarMovesFromATenthOfAKilometreAnHourOn)
{
    // Moving back at exactly 0.1 km/h counts as moving: the warning comes after 181 frames; a
    // hair slower is standing and clears it each frame.
    struct Case
    {
        float speed;
        bool warns;
    };
    const Case cases[] = {{0.1f, true}, {std::nextafter(0.1f, 0.0f), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        race_harness::Sound sound;
        Options o;
        o.steps[0] = 1.0f;
        Rig rig(o);
        ASSERT_NE(rig.race, nullptr);
        rig.startThenTurnBack();
        ASSERT_TRUE(rig.runUntil([&] { return rig.race->getProgress(0)->lapShot.isWrongWay(); }, 60));
        const float speed = c.speed;
        // The pose runs at the end of the scripted tick and replaces the 216 km/h that follows
        // from a step of -0.5. The position still moves back, so the two cases differ only in
        // reported speed.
        rig.program(0).pose = [speed](cCarState& s) { s.speed = speed; };
        // Running past 181 frames also shows that the count stops there; -1 is its cleared value.
        for (int i = 0; i < 190; ++i)
            rig.frame();
        EXPECT_EQ(rig.race->wrongWay().on, c.warns);
        EXPECT_EQ(rig.race->wrongWay().reverseFrames, c.warns ? 181 : -1);
    }
}

TEST(RaceFrameValues, TheWarningBlinksOffForBits8And9ClearAndSoundsWhileBit9IsSet)
{
    race_harness::Sound sound;
    Options o;
    o.steps[0] = 1.0f;
    Rig rig(o);
    ASSERT_NE(rig.race, nullptr);
    rig.startThenTurnBack();
    ASSERT_TRUE(rig.runUntil([&] { return rig.race->wrongWay().on; }, 400));
    // Slower back, still moving, for two seconds more.
    rig.program(0).step = -0.1f;
    int shown = 0, hidden = 0;
    for (int i = 0; i < 130; ++i) {
        const int before = sound.count("SE:MISS");
        rig.frame();
        const int32_t t = rig.race->getRaceTime();
        ASSERT_TRUE(rig.race->wrongWay().on);
        // Time 1100 has both bits clear and hides the warning, 300 shows it silently, and 600
        // shows it with one cue start per frame.
        EXPECT_EQ(rig.hud.wrongWay, (t & 0x300) != 0) << "race time " << t;
        EXPECT_EQ(sound.count("SE:MISS") - before, (t & 0x200) != 0 ? 1 : 0) << "race time " << t;
        (rig.hud.wrongWay ? shown : hidden) += 1;
    }
    // 256 ms of every 1024 off.
    EXPECT_GT(hidden, 20);
    EXPECT_GT(shown, 3 * hidden - 20);
}

TEST(RaceFrameValues, TheFirstCarLeadsOnlyWhenItsRatioIsGreater)
{
    race_harness::Sound sound;
    Options o;
    o.cars = 2;
    o.mode = cGameSession::SESSION_MODE_STORE_VERSUS;
    Rig rig(o);
    ASSERT_NE(rig.race, nullptr);
    struct Case
    {
        float first, second;
        int32_t firstRank;
    };
    const Case cases[] = {
        {0.5f, 0.5f, 1}, // equal: the second car leads
        {std::nextafter(0.5f, 1.0f), 0.5f, 0},
        {0.25f, 0.5f, 1},
    };
    for (const Case& c : cases) {
        // The ratios are written straight into the progress records and ranked without a frame
        // between, so the cars' movement has no say.
        rig.race->getProgress(0)->fRaceRatio = c.first;
        rig.race->getProgress(1)->fRaceRatio = c.second;
        rig.race->checkRank();
        EXPECT_EQ(rig.actor(0).rank, c.firstRank) << c.first << " against " << c.second;
        EXPECT_EQ(rig.actor(1).rank, 1 - c.firstRank) << c.first << " against " << c.second;
    }
}
