// The story's rival tables against the cut-scene player's and the generated game set's: the talk
// cue table, the pack table and the set's story rivals name the same rivals in the same order,
// and the final rival is the cut scenes' stage 26.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "media/cutscene/cDemoPack.h"
#include "media/cutscene/cDemoScenario.h"
#include "seq/story/StoryRules.h"
#include "tools/gamedbgen/GameDbGen.h"
#include "tools/scenegen/DemoSceneGen.h"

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

// The talk before a story battle shows its rival's title: row VersusNameIndex of the versus
// strip. Each story rival's record names its own row, the story's order, and that row of both
// generated strips spells the rival's English name and team in capitals, dot for dot.
TEST(TalkPacks, EachStoryRivalsVersusStripRowSpellsItsNameAndTeam)
{
    const gamedbgen::Model model = gamedbgen::makeModel(gamedbgen::SetSize::Full);
    const std::vector<gamedbgen::StoryRival> rivals = gamedbgen::storyRivals(model);
    const std::vector<std::string> titles = gamedbgen::versusTitles(model);
    ASSERT_EQ(titles.size(), rivals.size());
    ASSERT_LE(rivals.size(), size_t(scenegen::kVersusRows)) << "a row for every story rival";
    const std::string records = gamedbgen::rivalText(model);
    const auto recordRow = [&records](const std::string& key) {
        const size_t at = records.find("\n[ " + key + " ]\n");
        const std::string field = "VersusNameIndex = ";
        const size_t value = at == std::string::npos ? at : records.find(field, at);
        return value == std::string::npos ? -1 : std::stoi(records.substr(value + field.size()));
    };
    for (const bool english : {false, true}) {
        const std::vector<uint32_t> strip = scenegen::versusTexels(titles, english);
        ASSERT_EQ(strip.size(), size_t(scenegen::kVersusTextureWidth) * scenegen::kVersusTextureHeight);
        for (size_t k = 0; k < rivals.size(); ++k) {
            SCOPED_TRACE(rivals[k].key + (english ? " (EN)" : " (JP)"));
            ASSERT_NE(rivals[k].rival, nullptr);
            EXPECT_EQ(recordRow(rivals[k].key), int(k));
            std::string name = rivals[k].rival->nameEng + " - " + rivals[k].rival->teamEng;
            for (char& c : name)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_EQ(titles[k], name);
            const uint32_t dot = scenegen::versusDotOf(titles[k]);
            const uint32_t top = uint32_t(k) * scenegen::kVersusRowTexels + scenegen::kVersusBarTop +
                                 (scenegen::kVersusBarBottom - scenegen::kVersusBarTop - 7 * dot) / 2;
            int wrong = 0, letters = 0;
            for (size_t i = 0; i < titles[k].size(); ++i) {
                const uint32_t left = scenegen::kVersusBarLeft + dot + uint32_t(i) * 6 * dot;
                if (left + 5 * dot > scenegen::kVersusBarRight)
                    break;
                const uint8_t* rows = scenegen::versusLetterRows(titles[k][i]);
                ASSERT_NE(rows, nullptr) << titles[k][i];
                ++letters;
                for (uint32_t row = 0; row < 7; ++row)
                    for (uint32_t column = 0; column < 5; ++column) {
                        const bool ink =
                            strip[size_t(top + row * dot) * scenegen::kVersusTextureWidth + left +
                                  column * dot] == scenegen::kVersusLetter;
                        wrong += ink != ((rows[row] >> (4 - column) & 1u) != 0);
                    }
            }
            EXPECT_EQ(wrong, 0) << titles[k];
            EXPECT_EQ(letters, int(titles[k].size())) << "the whole title fits its bar";
        }
        // The rows past the story's rivals: bare bars.
        EXPECT_EQ(std::count(strip.begin() + std::ptrdiff_t(rivals.size() * scenegen::kVersusRowTexels *
                                                       scenegen::kVersusTextureWidth),
                             strip.end(), scenegen::kVersusLetter),
                  0);
    }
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
