// The layout manager's resident layouts on the game's generated layouts: what construction
// makes, the global fade's control, the loading screen with its pictures, the network status
// icon and its rebuild.
#include <gtest/gtest.h>

#include <string>

#include "cabinet/cSystem.h"
#include "engine/database/common/sSceneDatabase.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "tools/scenegen/SceneGen.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloFade.h"
#include "ui/layout/cVeloResident.h"
#include "ui/race/cVelo2DCommunicate.h"

namespace {

using screentest::GameLayoutScope;

// Drives the resident layouts through cVeloManager's calls and reads the result from their fields
// and stored packets. The fixture holds a GameLayoutScope, so the manager and its resident layouts
// already exist when a test body starts. Time passes only when a test asks for a frame, which
// moves the clock, updates and then draws; state that depends on time is therefore checked after
// an exact number of steps. The test-mode case stands outside the fixture because its switch has
// to be set before the scope is built.
class ResidentLayoutsTest : public ::testing::Test
{
protected:
    // The scope member is built before this body runs, and its constructor initializes the
    // manager, so get() has something to return. The pointer is borrowed: the scope destroys the
    // manager.
    ResidentLayoutsTest() { manager = cVeloManager::get(); }
    // A fatal assertion cannot stand in a constructor, so the check is made here, where a failure
    // also skips the test body.
    void SetUp() override { ASSERT_NE(manager, nullptr); }

    // Frames of exactly three 1/60 s frames each (50 ms).
    static void threeFrameSteps(int count)
    {
        for (int i = 0; i < count; ++i)
            GameLayoutScope::frame(50);
    }

    GameLayoutScope scope;
    cVeloManager* manager = nullptr;
};

TEST_F(ResidentLayoutsTest, ConstructionMakesTheResidentLayouts)
{
    ASSERT_NE(manager->baseLayout, nullptr);
    EXPECT_TRUE(manager->baseLayout->registered);
    EXPECT_TRUE(manager->baseLayout->resident);
    EXPECT_FALSE(manager->baseLayout->visible);
    EXPECT_TRUE(manager->baseLayout->autoRelease);
    ASSERT_NE(manager->fade, nullptr);
    EXPECT_TRUE(manager->fade->resident);
    EXPECT_FALSE(manager->fade->visible);
    EXPECT_TRUE(manager->isFadeFinish());
    ASSERT_NE(manager->statusIcon, nullptr) << "outside the test mode";
    EXPECT_TRUE(manager->statusIcon->registered);
    EXPECT_EQ(manager->statusIcon->getSceneManager(), 1);
    ASSERT_NE(manager->loadingScreen, nullptr);
    EXPECT_TRUE(manager->loadingScreen->registered);
    EXPECT_FALSE(manager->isLoadingScreen());
    ASSERT_NE(manager->challengeNotice, nullptr);
    EXPECT_FALSE(manager->challengeNotice->loaded) << "the notice starts on demand";
    // The casts give the list one element type. The challenge notice is left out because it has
    // not been loaded yet.
    for (cVeloEffect* effect : {manager->baseLayout, static_cast<cVeloEffect*>(manager->fade),
                                static_cast<cVeloEffect*>(manager->statusIcon), manager->loadingScreen})
        EXPECT_TRUE(effect->getVeloData() && effect->getVeloData()->permanent) << effect->name;
    // The base layout lives one frame, then drops out of the execution list; resident, it stays.
    GameLayoutScope::frame(50);
    EXPECT_TRUE(manager->baseLayout->registered);
}

TEST_F(ResidentLayoutsTest, AFadeInOf30FramesPlaysAtTwiceTheAuthoredSpeed)
{
    // The length is given in frames and becomes a speed: 60 / 30 gives the time scale 2.
    manager->FadeIn(30.0f);
    EXPECT_FLOAT_EQ(manager->fade->timeScale, 2.0f);
    EXPECT_FLOAT_EQ(manager->fadeFrames, 30.0f);
    EXPECT_TRUE(manager->fade->visible);
    EXPECT_FALSE(manager->isFadeFinish());
    // Nine steps of 3 frames make 27, still short of 30; the tenth reaches 30 exactly, so both
    // sides of the limit are checked.
    threeFrameSteps(9);
    EXPECT_FALSE(manager->isFadeFinish()) << "27 frames of 30";
    threeFrameSteps(1);
    EXPECT_TRUE(manager->isFadeFinish());
    // The completed fade-in is rebuilt hidden.
    threeFrameSteps(1);
    EXPECT_FALSE(manager->fade->visible);
    EXPECT_TRUE(manager->fade->registered);
}

TEST_F(ResidentLayoutsTest, BlackOutIsFinishedAtOnceAndResetHidesTheFade)
{
    manager->BlackOut();
    EXPECT_TRUE(manager->isFadeFinish());
    EXPECT_EQ(manager->fade->mode, cVeloFade::MODE_BLACK_OUT);
    EXPECT_TRUE(manager->fade->visible);
    threeFrameSteps(4);
    EXPECT_TRUE(manager->fade->visible) << "a black-out holds";
    // 0.25 is raised to 1 frame, which bounds the time scale at 60 / 1 = 60.
    manager->FadeOut(0.25f);
    EXPECT_FLOAT_EQ(manager->fadeFrames, 1.0f) << "a fade under one frame counts as one";
    EXPECT_FLOAT_EQ(manager->fade->timeScale, 60.0f);
    manager->FadeReset();
    EXPECT_TRUE(manager->isFadeFinish());
    EXPECT_FALSE(manager->fade->visible);
    EXPECT_FALSE(manager->fade->active);
}

TEST_F(ResidentLayoutsTest, TheLoadingScreenShowsAPictureAndItsShopCaption)
{
    char path[160];
    // The flag picks the language: the English form puts E_ before the file name. A buffer too
    // small for the path, such as the 20 bytes tried last, makes the call return false.
    ASSERT_TRUE(velo_resident::loadingPicturePath(0, true, path, sizeof path));
    EXPECT_EQ(std::string(path), "./data/VELOTRA/Resource/RAC000/loadingscreen_0.efo");
    ASSERT_TRUE(velo_resident::loadingPicturePath(13, false, path, sizeof path));
    EXPECT_EQ(std::string(path), "./data/VELOTRA/Resource/RAC000/E_loadingscreen_13.efo");
    EXPECT_FALSE(velo_resident::loadingPicturePath(1, true, path, 20));

    // Pictures 0 to 13 in the Japanese form.
    ASSERT_EQ(std::system("mkdir -p data/VELOTRA/Resource/RAC000"), 0);
    // The paths are relative, so the files land in the scope's own folder and go away with it.
    // With all fourteen written, the test does not depend on which of them the loading screen
    // picks.
    for (int n = 0; n <= 13; ++n) {
        scenegen::SceneSpec spec;
        spec.name = "loadingscreen_" + std::to_string(n);
        spec.shapeHeaders = 0;
        spec.bones = 0;
        ASSERT_TRUE(velo_resident::loadingPicturePath(n, true, path, sizeof path));
        ASSERT_TRUE(scenegen::writeFile(path, scenegen::writeScene(spec)));
    }
    // Without the shop flag only the picture is made, and the dialog stays null.
    manager->startLoadingScreen(false);
    EXPECT_TRUE(manager->isLoadingScreen());
    ASSERT_NE(manager->loadingPicture, nullptr);
    EXPECT_EQ(manager->loadingDialog, nullptr);
    const sSoftCtrlPacket* texture = screentest::packet(manager->loadingScreen, 0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->type, sSoftCtrlPacket::kPRIMITIVE_TEXTURE);

    cSystem english;
    english._config._nLanguage = cSystem::LANGUAGE_ENGLISH;
    cSystem* saved = cSystem::_pInstance;
    // The local services are installed just for this one call and taken out before the next
    // assertion, so a fatal failure cannot leave the global pointer on a dead object.
    cSystem::_pInstance = &english;
    manager->startLoadingScreen(true);
    cSystem::_pInstance = saved;
    ASSERT_NE(manager->loadingDialog, nullptr);
    EXPECT_EQ(screentest::packetText(manager->loadingDialog, 20), "Customizing Shop");
    EXPECT_EQ(manager->loadingPicture, nullptr) << "no English picture 0 was written";
    EXPECT_TRUE(manager->isLoadingScreen()) << "a missing picture leaves the layout showing";

    // Stopping drops the caption dialog and hides the screen, but keeps the layout registered.
    manager->stopLoadingScreen();
    EXPECT_FALSE(manager->isLoadingScreen());
    EXPECT_EQ(manager->loadingDialog, nullptr);
    EXPECT_TRUE(manager->loadingScreen->registered) << "ready from the start for the next time";
}

TEST_F(ResidentLayoutsTest, TheStatusIconShowsTheMonitorsStateAndIsRebuiltAfterAMillionFrames)
{
    cVelo2DCommunicate* icon = manager->statusIcon;
    ASSERT_NE(icon, nullptr);
    // The static call reaches the manager's icon. The state goes to momlists[0] and the two flags
    // to momlists[1] and [2] as 0 or 1; state 7 below falls back to 3.
    cVelo2DCommunicate::commIcon(2, true, false);
    EXPECT_EQ(icon->momlists[0], 2u);
    EXPECT_EQ(icon->momlists[1], 1u);
    EXPECT_EQ(icon->momlists[2], 0u);
    cVelo2DCommunicate::commIcon(7, false, true);
    EXPECT_EQ(icon->momlists[0], 3u) << "an unknown state shows no link";
    EXPECT_EQ(icon->momlists[2], 1u);

    // The counter is set by hand to stand just under the limit. A 50 ms step is 3 frames, fewer
    // than the 10 left, so no rebuild may happen yet; the second setting is already past the limit
    // and the next frame starts the count again from 0.
    icon->frames = velo_resident::kICON_REBUILD_FRAMES - 10.0f;
    GameLayoutScope::frame(50);
    EXPECT_GT(icon->frames, velo_resident::kICON_REBUILD_FRAMES - 10.0f) << "not yet rebuilt";
    icon->frames = velo_resident::kICON_REBUILD_FRAMES + 1.0f;
    GameLayoutScope::frame(50);
    EXPECT_FLOAT_EQ(icon->frames, 0.0f);
    EXPECT_TRUE(icon->registered);
    EXPECT_EQ(icon->momlists[0], 3u) << "the shown state survives the rebuild";
    EXPECT_EQ(icon->momlists[2], 1u);
}

TEST(ResidentTestMode, HasNoStatusIcon)
{
    // The mode must be on before the scope is built, since the icon is made or left out during the
    // manager's construction. The inner block ends the scope before the mode is switched back.
    velo_resident::setTestMode(true);
    {
        GameLayoutScope scope;
        ASSERT_NE(cVeloManager::get(), nullptr);
        EXPECT_EQ(cVeloManager::get()->statusIcon, nullptr);
        GameLayoutScope::frame(50);
        cVelo2DCommunicate::commIcon(1, false, false); // nothing to show it on
    }
    velo_resident::setTestMode(false);
}

} // namespace
