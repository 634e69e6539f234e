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

} // namespace
