// The engine sound on tools/cuegen's sheets through the sound kit's record: the four tables, the
// engine loops' blend states and thinning, squeal, turbo spool and wet send.
#include "app/base/sVolumeTables.h"
#include "car/EngineSound.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caCueSheet.h"
#include "platform/soundkit/TestHooks.h"
#include "tests/car/CarHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace engine_sound_test {

using namespace car_harness;
using soundkit::test::CueCallKind;

// The course and sound data are prepared once for the suite, while each test gets its own Audio.
// The sound is made inside the test, since its kind and turbo type vary.
class EngineSoundTest : public ::testing::Test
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
        // The sound was built on a raw pointer to the audio's manager, so it has to go first.
        sound.reset();
        audio.reset();
    }

    // The player's sound of a kind, started, with the record cleared.
    EngineSound& make(int32_t kind, int32_t turbo = EngineSound::TURBO_NONE, bool other = false)
    {
        // Assigning here destroys the sound of an earlier make(), so a reference returned before
        // becomes invalid.
        sound = std::make_unique<EngineSound>(audio->manager.get(), kind, false, false, other, turbo, false);
        sound->start();
        // Clearing after start() keeps the calls made while starting out of the counts that the
        // tests compare.
        soundkit::test::clearCueCalls();
        return *sound;
    }
    CriAuPlayer kit(int player) const
    {
        // A slot without a player, such as the turbo of a car that has none, yields a null handle
        // instead of a dereference.
        return sound->players[player] != nullptr ? sound->players[player]->handle : nullptr;
    }
    soundkit::test::CuePlayerView view(int player) const
    {
        soundkit::test::CuePlayerView v;
        // A failed lookup marks the test as failed but still returns a default view, so the checks
        // that follow it run as well.
        EXPECT_TRUE(soundkit::test::cuePlayer(kit(player), &v)) << "player " << player;
        return v;
    }
    size_t calls(CueCallKind kind, int player) const
    {
        return soundkit::test::cueCalls(kind, kit(player)).size();
    }
    // E / 255 with the tables' engine entry in the story column.
    float engineShare() const { return float(audio->volumes->story[EngineSound::kENTRY_ENGINE]) / 255.0f; }

    std::unique_ptr<Audio> audio;
    std::unique_ptr<EngineSound> sound;
};

TEST_F(EngineSoundTest, TablesNameTheirSheetsAndRowsAreBounded)
{
    EXPECT_EQ(EngineSound::sheetPath(EngineSound::TABLE_RIVAL_MUF, 0), "./data/SOUND/vmr/rivcar_kr16_muf.qko");
    EXPECT_EQ(EngineSound::sheetPath(EngineSound::TABLE_RIVAL_NORMAL, 10), "./data/SOUND/vmr/rivcar_pax_px8.qko");
    EXPECT_EQ(EngineSound::sheetPath(EngineSound::TABLE_MUF, 15), "./data/SOUND/vmr/helix_muf.qko");
    EXPECT_EQ(EngineSound::sheetPath(EngineSound::TABLE_NORMAL, 0), "./data/SOUND/vmr/kr16.qko");
    // Kinds beyond either end fold onto the nearest row: 20 becomes 15 and -3 becomes 0.
    EXPECT_EQ(EngineSound::rowOf(20), 15);
    EXPECT_EQ(EngineSound::rowOf(-3), 0);
    struct Row
    {
        int table, row;
        float a, b, turbo;
    };
    const Row rows[] = {
        {EngineSound::TABLE_RIVAL_MUF, 13, 0.77f, 0.82f, 1.0f}, {EngineSound::TABLE_RIVAL_NORMAL, 14, 0.48f, 0.52f, 0.33f},
        {EngineSound::TABLE_MUF, 1, 0.48f, 0.52f, 0.33f},       {EngineSound::TABLE_NORMAL, 1, 0.52f, 0.56f, 0.33f},
        {EngineSound::TABLE_NORMAL, 5, 0.44f, 0.48f, 0.33f},    {EngineSound::TABLE_NORMAL, 6, 0.48f, 0.52f, 0.33f},
    };
    // Exact comparison is right here, because the values are stored literals and no arithmetic
    // lies between.
    for (const Row& r : rows) {
        const EngineSound::Row& got = EngineSound::tableRow(r.table, r.row);
        EXPECT_EQ(got.volumeA, r.a) << r.table << "/" << r.row;
        EXPECT_EQ(got.volumeB, r.b) << r.table << "/" << r.row;
        EXPECT_EQ(got.turbo, r.turbo) << r.table << "/" << r.row;
    }
    EXPECT_EQ(EngineSound::tableOf(true, true), EngineSound::TABLE_RIVAL_MUF);
    EXPECT_EQ(EngineSound::tableOf(false, false), EngineSound::TABLE_NORMAL);
    // Kind 20 plays row 15's sheet: the helix sheet of the player's stock table.
    EngineSound& s = make(20);
    EXPECT_EQ(s.row, 15);
    ASSERT_NE(s.engineSheet, nullptr);
    EXPECT_TRUE(s.engineSheet->playsSomething()) << "helix.qko was written and loaded";
    EXPECT_NE(s.players[EngineSound::LOOP_A], nullptr);
    EXPECT_NE(s.players[EngineSound::SQUEAL_R], nullptr);
    EXPECT_NE(s.players[EngineSound::ROAD], nullptr);
    // An empty slot is a normal state, so code that walks the players has to check for null.
    EXPECT_EQ(s.players[EngineSound::TURBO], nullptr) << "no turbo type";
}

TEST_F(EngineSoundTest, BlendStatesMoveVolumeBetweenTheLoops)
{
    EngineSound& s = make(0);
    s.blend = 0;
    // Four steps of +1 bring the blend from 0 to 4, the end at which loop A carries the sound.
    for (int i = 0; i < 4; ++i)
        s.accel_player(1, 500);
    EXPECT_EQ(s.blend, 4);
    EXPECT_NEAR(view(EngineSound::LOOP_A).volume, engineShare() * 0.44f, 1e-6f) << "loop A at its full table volume";
    // The quiet loop is held at 0.001 and not at zero.
    EXPECT_EQ(view(EngineSound::LOOP_B).volume, 0.001f) << "loop B at the minimum";
    EXPECT_EQ(view(EngineSound::LOOP_A).control, 500);
    // State 0 swaps between the loops on every call.
    std::vector<int32_t> seen;
    // With an input of 0 the blend jumps between its two ends, 4 to 0 and back, without passing
    // through the steps between. After four calls it is at 4 again, which the next step starts
    // from.
    for (int i = 0; i < 4; ++i) {
        s.accel_player(0, 400);
        seen.push_back(s.blend);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 4, 0, 4}));
    s.accel_player(-2, 300); // 4 - 2
    EXPECT_EQ(s.blend, 2);
    s.accel_player(-9, 300);
    EXPECT_EQ(s.blend, 0) << "clamped at 0";
    EXPECT_EQ(view(EngineSound::LOOP_B).control, 300) << "a new state 0 controls loop B";
}

TEST_F(EngineSoundTest, EngineControlsEveryThirdCall_SquealEveryFourth)
{
    EngineSound& s = make(0, EngineSound::TURBO_NONE, true);
    // Engine updates are thinned to one in three: twelve calls give four controls and, unlike the
    // squeal, only four volumes.
    for (int i = 0; i < 12; ++i)
        s.accel_rival(0, 100 + i);
    EXPECT_EQ(calls(CueCallKind::Control, EngineSound::LOOP_A), 4u);
    EXPECT_EQ(calls(CueCallKind::Volume, EngineSound::LOOP_A), 4u);
    // Three calls in a row are sure to include one that reaches the kit, wherever the thinning
    // counter stands.
    s.accel_rival(0, -50);
    s.accel_rival(0, -50);
    s.accel_rival(0, -50);
    EXPECT_EQ(view(EngineSound::LOOP_A).control, 0) << "a negative control is 0";

    // This replaces the sound behind s, which must not be used from here on.
    EngineSound& p = make(0);
    // Eight changing controls thinned to one in four give two, while level and pitch stay the
    // same.
    for (int i = 0; i < 8; ++i)
        p.skid_l(200 + i, 128, 300);
    EXPECT_EQ(calls(CueCallKind::Control, EngineSound::SQUEAL_L), 2u);
    EXPECT_EQ(calls(CueCallKind::Volume, EngineSound::SQUEAL_L), 8u) << "the volume follows every call";
    EXPECT_EQ(calls(CueCallKind::Pitch, EngineSound::SQUEAL_L), 1u) << "a pitch that stays is set once";
    // 65025 is 255 * 255: one factor scales the table entry and the other the caller's level. With
    // an entry of 255, a level of 128 gives about 0.502.
    const float expected = float(audio->volumes->story[EngineSound::kENTRY_SKID]) * 128.0f / 65025.0f;
    EXPECT_NEAR(view(EngineSound::SQUEAL_L).volume, expected, 1e-6f);
    // Control 0 mutes without forgetting the last control.
    const int32_t last = p.lastSkidControl[0];
    for (int i = 0; i < 3; ++i)
        p.skid_l(0, 128, 300);
    EXPECT_EQ(view(EngineSound::SQUEAL_L).volume, 0.001f);
    EXPECT_EQ(p.lastSkidControl[0], last);
    EXPECT_EQ(calls(CueCallKind::Control, EngineSound::SQUEAL_R), 0u) << "the channels are apart";
    // Read as unsigned, -5 is far above the range and ends at 1000. The engine control treats a
    // negative the other way and ends at 0.
    p.skid_r(-5, 255, 0);
    p.skid_r(-5, 255, 0);
    EXPECT_EQ(view(EngineSound::SQUEAL_R).control, 1000) << "a negative squeal control is taken unsigned";
}

TEST_F(EngineSoundTest, TheTurboSpoolsByAtMost100ACall)
{
    EngineSound& s = make(0, EngineSound::TURBO_TURBO);
    ASSERT_NE(s.players[EngineSound::TURBO], nullptr);
    // The first call leaves 300 as the previous input, which the next target is computed from.
    s.turbo(300);
    EXPECT_EQ(s.spool, 0) << "no boost at 400 or below";
    // 6 x 500 - 5 x 300 is 1500, cut to 1000. One call covers only 100 of that.
    s.turbo(500);
    // The target min(6 x 500 - 5 x 300, 1000) = 1000 is approached by at most 100 a call.
    EXPECT_EQ(s.spool, 100);
    int32_t previous = s.spool;
    // Each step is checked against both limits, since a total alone could hide a single jump.
    for (int i = 0; i < 12; ++i) {
        s.turbo(500);
        EXPECT_LE(s.spool - previous, 100);
        EXPECT_GE(s.spool - previous, -30);
        previous = s.spool;
    }
    // A held input targets max(spool / 2, 300): the spool falls back by at most 30 a call.
    EXPECT_LT(s.spool, 600);
    EXPECT_GT(calls(CueCallKind::Control, EngineSound::TURBO), 0u);
    // Every fourth call reaches the kit.
    soundkit::test::clearCueCalls();
    // The input rises on every call, so the two controls counted come from the thinning and not
    // from a skipped repeat.
    for (int i = 0; i < 8; ++i)
        s.turbo(900 + i * 10);
    EXPECT_EQ(calls(CueCallKind::Control, EngineSound::TURBO), 2u);
    // One call is enough: the wet level reaches its five players at once, without the thinning of
    // controls.
    s.setWetLevel(0.5f);
    for (int player : {EngineSound::LOOP_A, EngineSound::LOOP_B, EngineSound::SQUEAL_L,
                       EngineSound::SQUEAL_R, EngineSound::TURBO})
        EXPECT_EQ(view(player).wet, 0.5f) << player;
    EXPECT_EQ(calls(CueCallKind::WetSend, EngineSound::ROAD), 0u) << "road noise has no wet send";
}

TEST_F(EngineSoundTest, TheDuckingFactorMovesTheStoryEngineVolume)
{
    sVolumeTables& v = *audio->volumes;
    v.story[EngineSound::kENTRY_ENGINE] = 200;
    v.story[EngineSound::kENTRY_ENGINE_DUCKED] = 100;
    g_caAppAudio.duckingFactor = 0.0f;
    EXPECT_EQ(EngineSound::engineVolume(), 100);
    // The factor runs from the ducked entry to the normal one: 100 + 0.5 x (200 - 100) = 150.
    g_caAppAudio.duckingFactor = 0.5f;
    EXPECT_EQ(EngineSound::engineVolume(), 150);
    g_caAppAudio.duckingFactor = 1.0f;
    EXPECT_EQ(EngineSound::engineVolume(), 200);
    // Outside story mode the volume comes from the other column of the tables.
    Audio::story = false;
    EXPECT_EQ(EngineSound::engineVolume(), v.other[EngineSound::kENTRY_ENGINE]);
    Audio::story = true;
    g_caAppAudio.getModeVol = nullptr;
    EXPECT_EQ(EngineSound::engineVolume(), 0) << "no volume choice: silent";
    // Silent still sets the minimum, never 0.
    EngineSound& s = make(0, EngineSound::TURBO_NONE, true);
    // Three calls, because the volume reaches the kit only on every third.
    for (int i = 0; i < 3; ++i)
        s.accel_rival(0, 700);
    EXPECT_EQ(view(EngineSound::LOOP_A).volume, 0.001f);
}

} // namespace engine_sound_test
