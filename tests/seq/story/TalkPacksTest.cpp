// The story's rival tables against the cut-scene player's and the generated game set's: the talk
// cue table, the pack table and the set's story rivals name the same rivals in the same order,
// and the final rival is the cut scenes' stage 26.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/cutscene/cDemoPack.h"
#include "media/cutscene/cDemoScenario.h"
#include "seq/story/StoryRules.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace {

TEST(TalkPacks, CueTablePackTableAndStoryRivalsAgree)
{
    const gamedbgen::Model model = gamedbgen::makeModel(gamedbgen::SetSize::Full);
    const std::vector<gamedbgen::StoryRival> rivals = gamedbgen::storyRivals(model);
    ASSERT_EQ(rivals.size(), size_t(story_rules::kBGM_ROWS));
    ASSERT_EQ(story_rules::kBGM_ROWS, cDemoPack::kPACK_ROWS);
    for (int i = 0; i < story_rules::kBGM_ROWS; ++i) {
        const char* key = story_rules::kBGM_TABLE[i].key;
        SCOPED_TRACE(key);
        EXPECT_EQ(rivals[size_t(i)].key, key);
        EXPECT_STREQ(cDemoPack::findPackName(key), cDemoPack::packNameTbl[i]);
        EXPECT_NE(cDemoScenario::getStageInfo(key), -1);
    }
    EXPECT_EQ(cDemoScenario::getStageInfo(story_rules::finalRivalKey()), 26);
    for (const char* aura : story_rules::kAURA_RIVAL_KEYS)
        EXPECT_EQ(std::string(cDemoPack::findPackName(aura)).rfind("KARVELO", 0), 0u) << aura;
}

// Every scene the talk plays (ids 0 to 23; 18 and 19 are empty) is a scene of the scenario
// programs, so the generated programs (tests/media/cutscene/DemoTalkDataTest.cpp) cover them all.
TEST(TalkPacks, TheTalksScenesAreScenarioScenes)
{
    int named = 0;
    for (int32_t id = 0; id < 24; ++id) {
        const std::string scene = story_rules::sceneName(id);
        if (scene.empty())
            continue;
        ++named;
        bool found = false;
        for (const char* s : cDemoScenario::scnNameTbl)
            found = found || scene == s;
        EXPECT_TRUE(found) << id << " " << scene;
    }
    EXPECT_EQ(named, 22);
}

} // namespace
