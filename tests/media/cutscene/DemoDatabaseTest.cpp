/*
 * Checks the cutscene database by feeding it short setting texts and reading back its public
 * static tables, paths and flags. Scenes come from a profile text and sequences from a second one
 * that refers to the scenes by name, so a test loads the profile first. The remaining tests call
 * the static helpers for paths, letterbox, ground heights, shared resources and balloon textures
 * directly. All state is static and would carry over from one test to the next, so the fixture
 * clears it after each.
 */
#include "media/cutscene/cDemoDatabase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/base/cSettingFile.h"

namespace {

// The helpers parse a text in memory, so no test needs a file on disk. Their setting file is gone
// when they return; what a test reads afterwards has to be the database's own data.
class DemoDatabaseTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The count may be above one when a test stops early, so it is brought down one unload at
        // a time. The loop relies on each unload lowering it.
        while (cDemoDatabase::loadCount > 0)
            cDemoDatabase::unloadCommonResource();
        cDemoDatabase::unloadProfile();
        cDemoDatabase::unloadSequence();
        cDemoDatabase::flags = 0;
    }

    static void profile(const std::string& text)
    {
        cSettingFile file;
        file.loadFromMemory(text.data(), text.size());
        cDemoDatabase::loadProfile(file);
    }

    static void sequence(const std::string& text)
    {
        cSettingFile file;
        file.loadFromMemory(text.data(), text.size());
        cDemoDatabase::loadSequence(file);
    }
};

TEST_F(DemoDatabaseTest, CommonKeysAnyCaseFillTheirPathsAndOnlyCommonGivesNoScenes)
{
    profile("[ Common ]\ndemopath = DEMO:DEMO\nBALLOONTEXTURE = bln.efo\nVoicePath = ./voice\n"
            "RainDropPath = rain.efo\nShuchuTexture = shuchu.efo\nUnknownKey = x\n");
    EXPECT_STREQ(cDemoDatabase::demoPath, "DEMO:DEMO");
    EXPECT_STREQ(cDemoDatabase::balloonTexEfoName, "bln.efo");
    EXPECT_STREQ(cDemoDatabase::voicePathName, "./voice");
    EXPECT_STREQ(cDemoDatabase::rainDrapEfoName, "rain.efo");
    EXPECT_STREQ(cDemoDatabase::shuchuEfoName, "shuchu.efo");
    EXPECT_STREQ(cDemoDatabase::bgmsePathName, "") << "a missing key leaves its path empty";
    EXPECT_EQ(cDemoDatabase::nbScnInfo, 0);
}

// The switch counts as off only when the value is zero. "0x10" is 16 and "010" is 8 in octal; a
// reader that knew only decimal would stop at the x, get 0 and wrongly turn the balloons off.
TEST_F(DemoDatabaseTest, BalloonActiveReadsItsBaseFromThePrefix)
{
    const struct
    {
        const char* value;
        bool off;
    } cases[] = {{"0", true}, {"1", false}, {"0x10", false}, {"010", false}, {"0x0", true}};
    for (const auto& c : cases) {
        cDemoDatabase::flags = 0;
        profile(std::string("[ Common ]\nBalloonActive = ") + c.value + "\n");
        EXPECT_EQ(cDemoDatabase::isBalloonOff(), c.off) << c.value;
    }
}

// A path holds 127 characters and its closing zero. A longer value is dropped whole, not cut
// short, so the path stays empty.
TEST_F(DemoDatabaseTest, ValuesPast127CharactersAreRefused)
{
    profile("[ Common ]\nDemoPath = " + std::string(127, 'a') + "\nVoicePath = "
            + std::string(128, 'b') + "\n");
    EXPECT_EQ(std::strlen(cDemoDatabase::demoPath), 127u);
    EXPECT_STREQ(cDemoDatabase::voicePathName, "");
}

TEST_F(DemoDatabaseTest, ScenesAndSequencesByExactNameWithListsInFileOrder)
{
    profile("[ Common ]\nDemoPath = data\n[ Alpha ]\ndir = a\nCONTENT = a.dsc\nBalloon = a.bln\n"
            "[ Beta ]\nDir = b\n[ Gamma ]\nOther = 1\n");
    ASSERT_EQ(cDemoDatabase::nbScnInfo, 3);
    const int32_t alpha = cDemoDatabase::getSceneInfoHandle("Alpha");
    ASSERT_GE(alpha, 0);
    EXPECT_STREQ(cDemoDatabase::pScnInfoTbl[alpha].dir, "a");
    EXPECT_STREQ(cDemoDatabase::pScnInfoTbl[alpha].content, "a.dsc");
    EXPECT_STREQ(cDemoDatabase::pScnInfoTbl[alpha].balloon, "a.bln");
    EXPECT_EQ(cDemoDatabase::getSceneInfoHandle("alpha"), -1) << "case counts";
    EXPECT_STREQ(cDemoDatabase::buildScenePath(alpha, "a.dsc"), "data/a/a.dsc");

    // The sequence keeps handles, not names, which is why the scenes must be loaded by now. Of the
    // four entries Missing has no handle and drops out, and the rest close up in the order of the
    // text, not of the scene table.
    sequence("[ Talk ]\nScene = Gamma\nscene = Missing\nScene = Alpha\nScene = Beta\n");
    const int32_t talk = cDemoDatabase::getSequenceInfoHandle("Talk");
    ASSERT_GE(talk, 0);
    const cDemoDatabase::SEQINFO& seq = cDemoDatabase::pSeqInfoTbl[talk];
    ASSERT_EQ(seq.nbScn, 3) << "an unknown scene name is skipped";
    EXPECT_EQ(seq.pScnHandles[0], cDemoDatabase::getSceneInfoHandle("Gamma"));
    EXPECT_EQ(seq.pScnHandles[1], alpha);
    EXPECT_EQ(seq.pScnHandles[2], cDemoDatabase::getSceneInfoHandle("Beta"));
    EXPECT_EQ(cDemoDatabase::getSequenceInfoHandle("talk"), -1);
}

// "ab/cd/e" is 7 characters and fills the 8 bytes exactly with its closing zero. One character
// more does not fit, and the buffer is then emptied instead of holding a shortened path.
TEST_F(DemoDatabaseTest, PathsJoinWithinTheirBuffer)
{
    char out[8];
    const char* fits[] = {"ab", "cd", "e"};
    EXPECT_TRUE(cDemoDatabase::joinPath(out, sizeof(out), fits, 3));
    EXPECT_STREQ(out, "ab/cd/e");
    const char* over[] = {"ab", "cd", "ef"};
    EXPECT_FALSE(cDemoDatabase::joinPath(out, sizeof(out), over, 3));
    EXPECT_STREQ(out, "");
}

// The bars are 96 high on a 480-line picture and scale with the target: 96 * 240 / 480 = 48. The
// aspect ratio is that of the area between the two bars, 640 / 288 and 640 / 144. A target size of
// zero means the screen's own size is used.
TEST_F(DemoDatabaseTest, LetterboxIs96WithoutTargetAnd48OnAHalfHeightTarget)
{
    cDemoDatabase::computeTrimLine(0.0f, 0.0f, 640.0f, 480.0f);
    EXPECT_FLOAT_EQ(cDemoDatabase::trimLineWidth, 96.0f);
    EXPECT_FLOAT_EQ(cDemoDatabase::screenAspectRatio, 640.0f / (480.0f - 192.0f));
    cDemoDatabase::computeTrimLine(640.0f, 240.0f, 640.0f, 480.0f);
    EXPECT_FLOAT_EQ(cDemoDatabase::trimLineWidth, 48.0f);
    EXPECT_FLOAT_EQ(cDemoDatabase::screenAspectRatio, 640.0f / (240.0f - 96.0f));
}

// A height can be asked for by name or by index. The whole name must match, so "TervoX" is
// unknown, and both an unknown name and an index past the last course give -1.
TEST_F(DemoDatabaseTest, GroundHeightsByCourseNameAnyCase)
{
    EXPECT_FLOAT_EQ(cDemoDatabase::getGroundHeight("tervo"), 716.5f);
    EXPECT_FLOAT_EQ(cDemoDatabase::getGroundHeight("KARVELO"), 280.3f);
    EXPECT_FLOAT_EQ(cDemoDatabase::getGroundHeight("TervoX"), -1.0f);
    EXPECT_FLOAT_EQ(cDemoDatabase::getGroundHeight(0), 0.01f);
    EXPECT_FLOAT_EQ(cDemoDatabase::getGroundHeight(5), 280.3f);
    EXPECT_FLOAT_EQ(cDemoDatabase::getGroundHeight(6), -1.0f);
}

TEST_F(DemoDatabaseTest, CommonResourcesNestAndNeverCountBelowZero)
{
    cDemoDatabase::loadCommonResource();
    cDemoDatabase::loadCommonResource();
    EXPECT_EQ(cDemoDatabase::loadCount, 2);
    cDemoDatabase::unloadCommonResource();
    EXPECT_EQ(cDemoDatabase::loadCount, 1);
    cDemoDatabase::unloadCommonResource();
    cDemoDatabase::unloadCommonResource();
    EXPECT_EQ(cDemoDatabase::loadCount, 0);
}

// The key is the name up to its last dot, so "big.x.tga" is stored as "big.x" and "big" alone
// finds nothing. Textures are compared by address only and never read.
TEST_F(DemoDatabaseTest, BalloonTexturesByStemOfAnyExtension)
{
    std::map<std::string, _sSerial::_sTexture*> map;
    cDemoDatabase::pBlnTexMap = &map;
    int first = 0;
    int second = 0;
    auto* a = reinterpret_cast<_sSerial::_sTexture*>(&first);
    auto* b = reinterpret_cast<_sSerial::_sTexture*>(&second);
    cDemoDatabase::addBalloonTexture("bln_01.tga", a);
    cDemoDatabase::addBalloonTexture("bln_01.dds", b);
    cDemoDatabase::addBalloonTexture("big.x.tga", b);
    EXPECT_EQ(cDemoDatabase::getBalloonTextureByName("bln_01.png"), a)
        << "the first texture of a stem stays";
    EXPECT_EQ(cDemoDatabase::getBalloonTextureByName("bln_01"), a);
    EXPECT_EQ(cDemoDatabase::getBalloonTextureByName("big.x.bmp"), b);
    EXPECT_EQ(cDemoDatabase::getBalloonTextureByName("big"), nullptr);
    // The map is local to this test while the pointer is static, and TearDown does not reset it,
    // so it must be cleared here. A lookup without a map finds nothing.
    cDemoDatabase::pBlnTexMap = nullptr;
    EXPECT_EQ(cDemoDatabase::getBalloonTextureByName("bln_01"), nullptr);
}

} // namespace
