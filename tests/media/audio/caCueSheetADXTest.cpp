// The archive cue sheet: cues by name onto a stream player's handle, whole files or sector
// ranges, looped when asked; unknown cues and players without a handle play nothing.
#include "media/audio/caCueSheetADX.h"
#include "media/audio/caPlay.h"
#include "platform/soundkit/TestHooks.h"
#include "platform/soundkit/adx_talk.h"

#include <gtest/gtest.h>

namespace hooks = soundkit::test;

TEST(caCueSheetADX, PlaysCuesByNameOnThePlayersHandle)
{
    hooks::reset();
    caCueSheetADX sheet;
    sheet.addCue("SE:GO", "go.adx");
    sheet.addCue("SONG:TRACK01", "songs.afs", 100, 40);
    sheet.addCue("SE:GO", "go2.adx");
    EXPECT_EQ(sheet.size(), 2u) << "a name bound again takes the new place";
    _adx_talk talk;
    caPlayADX player;
    player.handle = &talk;
    EXPECT_EQ(sheet.play(&player, "SE:GO", false), &player);
    EXPECT_EQ(player.owner, &sheet);
    EXPECT_EQ(sheet.play(&player, "SONG:TRACK01", true), &player);
    const std::vector<hooks::StartCall> starts = hooks::startCalls();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].path, "go2.adx");
    EXPECT_FALSE(starts[0].loop);
    EXPECT_TRUE(starts[1].range);
    EXPECT_EQ(starts[1].firstSector, 100);
    EXPECT_EQ(starts[1].sectorCount, 40);
    EXPECT_TRUE(starts[1].loop);
    EXPECT_EQ(ADXT_GetStat(&talk), ADXT_STAT_PLAYING);
}

TEST(caCueSheetADX, UnknownCuesAndMissingHandlesPlayNothing)
{
    hooks::reset();
    caCueSheetADX sheet;
    sheet.addCue("SE:GO", "go.adx");
    caPlayADX player;
    EXPECT_EQ(sheet.play(&player, "SE:GO", false), &player) << "no handle";
    _adx_talk talk;
    player.handle = &talk;
    EXPECT_EQ(sheet.play(&player, "SE:NONE", false), &player);
    EXPECT_EQ(sheet.play(&player, nullptr, false), &player);
    EXPECT_EQ(sheet.play(nullptr, "SE:GO", false), nullptr);
    EXPECT_EQ(player.owner, nullptr) << "unchanged";
    EXPECT_TRUE(hooks::startCalls().empty());
}

// With the cue log on, each cue asked for by name is logged, and a name the sheet lacks says so;
// off, nothing is logged.
TEST(caCueSheetADX, TheCueLogNamesEveryCueAskedFor)
{
    hooks::reset();
    caCueSheetADX sheet;
    sheet.addCue("race_start_aura", "aura.adx");
    _adx_talk talk;
    caPlayADX player;
    player.handle = &talk;
    caCueSheetADX::logCues = true;
    ::testing::internal::CaptureStdout();
    sheet.play(&player, "race_start_aura", false);
    sheet.play(&player, "SE:NONE", false);
    const std::string logged = ::testing::internal::GetCapturedStdout();
    caCueSheetADX::logCues = false;
    EXPECT_EQ(logged, "[cue] race_start_aura\n[cue] SE:NONE (not in the sheet)\n");
    ::testing::internal::CaptureStdout();
    sheet.play(&player, "race_start_aura", false);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}
