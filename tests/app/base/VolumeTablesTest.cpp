// The volume tables: their defaults, the choice by scene and play mode, and the volume profiles.
#include "app/base/sVolumeTables.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using Table = std::array<uint8_t, sVolumeTables::kMODE_ENTRIES>;

// Compares the volume tables with literal rows: first the defaults, then the value chosen for a
// scene, then the tables after a volume profile is applied. The tables are plain byte arrays, so
// this helper copies one into a std::array, which gives whole-table comparison with ==. Rows build
// a fresh sVolumeTables where they change it, so no profile carries over into the next case.
Table tableOf(const uint8_t* entries)
{
    // The copy takes kMODE_ENTRIES bytes, so the pointer must lead to at least that many.
    Table t{};
    std::memcpy(t.data(), entries, t.size());
    return t;
}

TEST(VolumeTables, DefaultsAreTheGamesTables)
{
    const sVolumeTables v;
    EXPECT_EQ(tableOf(v.attract), (Table{80, 80, 128, 0, 0, 100, 100, 64, 64, 64}));
    EXPECT_EQ(tableOf(v.story), (Table{180, 180, 245, 175, 105, 140, 140, 90, 64, 90}));
    EXPECT_EQ(tableOf(v.other), (Table{160, 80, 245, 175, 105, 140, 80, 90, 64, 90}));
    const uint8_t single[sVolumeTables::kSINGLE_ENTRIES] = {210, 120, 176, 100, 245, 250, 180};
    // This table has its own length, kSINGLE_ENTRIES, and so cannot go through tableOf().
    EXPECT_EQ(std::memcmp(v.single, single, sizeof(single)), 0);
    EXPECT_EQ(v.getVolMovie(true), 100);
    EXPECT_EQ(v.getVolMovie(false), 0);
}

// One call of getModeVol() and its answer. Scene kind 2 chooses by play mode, 2 for the story
// volume and 1 for the third one. Scene kind 0 ignores the play mode in these rows and depends on
// attractSound.
struct ModeCase
{
    const char* name;
    int32_t sceneKind;
    int32_t playMode;
    bool attractSound;
    uint8_t expected;
};

class ModeVolume : public ::testing::TestWithParam<ModeCase>
{};

TEST_P(ModeVolume, PicksTheSceneEntry)
{
    const ModeCase& c = GetParam();
    // The three volumes differ from each other and from 0, so the result tells which one was
    // picked: 100 for attract, 200 for story, 150 for the other, and 0 for silence.
    EXPECT_EQ(sVolumeTables::getModeVol(c.sceneKind, c.playMode, c.attractSound, 100, 200, 150),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ModeVolume,
                         ::testing::Values(ModeCase{"StorySession", 2, 2, false, 200},
                                           ModeCase{"TimeAttackSession", 2, 1, false, 150},
                                           ModeCase{"AttractWithSound", 0, 2, true, 100},
                                           ModeCase{"AttractSilent", 0, 2, false, 0},
                                           ModeCase{"OtherSceneSilent", 5, 1, false, 0}),
                         [](const ::testing::TestParamInfo<ModeCase>& row) {
                             return std::string(row.param.name);
                         });

// Level and variant are passed on as written, out-of-range values included; the two tables are
// what must stand afterwards.
struct ProfileCase
{
    const char* name;
    int level;
    int variant;
    Table story;
    Table other;
};

class VolumeProfile : public ::testing::TestWithParam<ProfileCase>
{};

TEST_P(VolumeProfile, RewritesOnlyTheProfileEntries)
{
    const ProfileCase& c = GetParam();
    sVolumeTables v;
    // The level is clamped to 0..2, so 5 gives the level 2 values and -4 those of level 0. Variant
    // 9 acts like 1 and -3 like 0. Variant 0 silences entry 2, while variant 1 leaves it at 245.
    // At levels 1 and 2 the variant also changes entries 1 and 6 of the other table: at level 1
    // they are 65 and 80 with variant 1, but 170 and 110 with variant 0.
    v.setVolumeProfile(c.level, c.variant);
    EXPECT_EQ(tableOf(v.story), c.story);
    EXPECT_EQ(tableOf(v.other), c.other);
    // A profile must not touch the attract table, whatever the level.
    EXPECT_EQ(tableOf(v.attract), (Table{80, 80, 128, 0, 0, 100, 100, 64, 64, 64}));
}

// Entries 3 (175) and 9 (90) keep their defaults in every row.
INSTANTIATE_TEST_SUITE_P(
    Levels, VolumeProfile,
    ::testing::Values(ProfileCase{"Level0Variant0",
                                  0,
                                  0,
                                  {85, 85, 0, 175, 90, 80, 80, 52, 128, 90},
                                  {85, 85, 0, 175, 90, 80, 80, 52, 128, 90}},
                      ProfileCase{"Level1Variant1",
                                  1,
                                  1,
                                  {170, 170, 245, 175, 105, 110, 110, 75, 230, 90},
                                  {170, 65, 245, 175, 105, 110, 80, 75, 240, 90}},
                      ProfileCase{"Level1Variant0",
                                  1,
                                  0,
                                  {170, 170, 0, 175, 105, 110, 110, 75, 230, 90},
                                  {170, 170, 0, 175, 105, 110, 110, 75, 240, 90}},
                      ProfileCase{"Level2Variant1",
                                  2,
                                  1,
                                  {200, 200, 245, 175, 105, 120, 120, 80, 255, 90},
                                  {180, 70, 245, 175, 105, 180, 80, 80, 255, 90}},
                      ProfileCase{"ClampedToLevel2Variant0",
                                  5,
                                  -3,
                                  {200, 200, 0, 175, 105, 120, 120, 80, 255, 90},
                                  {180, 180, 0, 175, 105, 180, 120, 80, 255, 90}},
                      ProfileCase{"NegativeLevelIs0",
                                  -4,
                                  9,
                                  {85, 85, 245, 175, 90, 80, 80, 52, 128, 90},
                                  {85, 85, 245, 175, 90, 80, 80, 52, 128, 90}}),
    [](const ::testing::TestParamInfo<ProfileCase>& row) { return std::string(row.param.name); });

} // namespace
