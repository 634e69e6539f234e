// The game's 2D screens in the real application frame (the fixture's header says how a screen
// is read back): the dialogs, the fades, the loading screen, the backdrops, the music panel and
// the texts of the dialogs in the generated outline fonts.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/TextHelpers.h"
#include "app/cSequenceManager.h"
#include "app/main/cApplication.h"
#include "app/main/seqIssueInterimCard.h"
#include "app/main/seqUserExit.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "cabinet/sArcadeManager.h"
#include "engine/render/gl/sSceneFrameBuffer.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "layout/VlkMomBase.h"
#include "media/audio/caAppAudio.h"
#include "net/cNetStatMonitor.h"
#include "net/cQuarnetWrapper.h"
#include "net/sNetworkErrorCode.h"
#include "player/sErrorMsg.h"
#include "media/audio/caCueSheetADX.h"
#include "media/audio/caPlay.h"
#include "platform/soundkit/TestHooks.h"
#include "platform/soundkit/adx_talk.h"
#include "player/cGameSession.h"
#include "tests/app/main/RealFrameFixture.h"
#include "tests/app/main/ScriptedCard.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "text/sOlfFont.h"
#include "text/sOlfFontManager.h"
#include "layout/VlkTrunk.h"
#include "ui/screens/cVeloBGMSelect.h"
#include "ui/layout/cVeloTimeLeft.h"
#include "ui/screens/cVeloBackGround.h"
#include "ui/screens/cVeloCardEject.h"
#include "ui/screens/cVeloOpInst.h"
#include "ui/screens/cVeloCardDialog.h"
#include "ui/screens/cVeloURLQR.h"
#include "ui/screens/rscDialogMessages.h"
#include "ui/screens/cVeloContinueDialog.h"
#include "ui/screens/cVeloErrorDialog.h"
#include "ui/screens/cVeloHeadLine.h"
#include "ui/modules/VlmOlfArray.h"
#include "ui/modules/VlmOlfLaidText.h"
#include "ui/screens/cVeloMessageDialog.h"

namespace {

using realframe::gameFontFolder;
using realframe::markerPlaces;
using realframe::shownFrame;

// Every buffer and texture name GL knows among the first few thousand.
std::set<GLuint> liveGlObjects()
{
    std::set<GLuint> names;
    for (GLuint name = 1; name < 4096; ++name) {
        if (glIsBuffer(name) == GL_TRUE)
            names.insert(name);
        if (glIsTexture(name) == GL_TRUE)
            names.insert(name | 0x80000000u);
    }
    return names;
}

// Pixels of the frame within the software renderer's rounding of colour (RGB).
int pixelsOf(const std::vector<uint32_t>& frame, uint32_t argb)
{
    int count = 0;
    for (uint32_t p : frame)
        count += realframe::colourNear(p, argb);
    return count;
}

const char* const kDIALOG = "Common_dialog_m";

// Bright text pixels (all three channels at 0xE0 or over) of the frame.
int whitePixels(const std::vector<uint32_t>& frame)
{
    int count = 0;
    for (uint32_t p : frame)
        count += (p >> 16 & 0xFF) >= 0xE0 && (p >> 8 & 0xFF) >= 0xE0 && (p & 0xFF) >= 0xE0;
    return count;
}

// With the game's outline fonts when olfgen is built; the GL objects alive before create, which
// destroy must leave as it found them.
class LayoutScreensTest : public realframe::RealFrameTest
{
protected:
    LayoutScreensTest() : RealFrameTest(realframe::Fonts::whenBuilt) {}

    void beforeCreate() override { before = liveGlObjects(); }

    // A frame of texts put by fonts of the test's own, each with its module's encoding, after
    // the frame's own text records have been emptied from the font manager.
    std::vector<uint32_t> frameOfPuts(const std::vector<std::unique_ptr<_sOlfFont>>& fonts,
                                      const std::vector<int32_t>& encodings,
                                      const std::vector<std::string>& texts)
    {
        afterRun = [&fonts, &encodings, &texts] {
            _sOlfFontManager* olf = _sOlfFontManager::_pInstance;
            if (!olf)
                return;
            olf->clear();
            for (size_t i = 0; i < fonts.size() && i < texts.size(); ++i) {
                _sOlfFont::_nEncodingID = i < encodings.size() ? encodings[i] : 0;
                fonts[i]->putByString(texts[i].c_str());
            }
            olf->draw();
        };
        frames(16);
        afterRun = nullptr;
        return shownFrame();
    }

    std::set<GLuint> before;
};

// Each kind opens on its trunk's open list (0); none of the other kinds' lists shows. The
// yes/no kinds (6 and 7) bring up the operation guide on its open list as well; the others
// close it.
TEST_F(LayoutScreensTest, EveryDialogKindShowsItsOpenList)
{
    const char* const guideStem = "Common_inst_sel_dialog_m";
    cVeloManager::get()->createMessageDialog();
    cVeloMessageDialog* dialog = cVeloManager::get()->messageDialog;
    ASSERT_NE(dialog, nullptr);
    for (int32_t kind = 0; kind < cVeloMessageDialog::kKINDS; ++kind) {
        if (kind == cVeloMessageDialog::kGREY_OUT_KIND)
            continue;
        SCOPED_TRACE("kind " + std::to_string(kind));
        dialog->set(kind, false, "Title", "one", "two", "three");
        dialog->start();
        frames(32);
        const std::vector<uint32_t> frame = frameWithout({dialog->guide, dialog->greyOut});
        EXPECT_TRUE(shows(frame, kDIALOG, uint32_t(kind), 0, 0, 0));
        for (int32_t other = 0; other < cVeloMessageDialog::kKINDS; ++other) {
            if (other != kind) {
                EXPECT_FALSE(shows(frame, kDIALOG, uint32_t(other), 0, 0, 0)) << "kind " << other;
            }
        }
        const bool yesNo = kind == 6 || kind == 7;
        const std::vector<uint32_t> guideFrame = frameWithout({dialog->dialog, dialog->greyOut});
        EXPECT_EQ(shows(guideFrame, guideStem, 0, 1, 0, 0), yesNo) << "the guide open";
        if (!yesNo && dialog->isStartOperationGuide()) {
            EXPECT_TRUE(shows(guideFrame, guideStem, 0, 1, 0, 3)) << "the guide closing";
        }
    }
    cVeloManager::get()->disposeMessageDialog();
}

// A yes/no dialog: the grey-out layer and the operation guide with it, the choice's list, the
// closing lists of the choice (the guide plays none and stays open), and nothing of the three
// 500 ms after end (the frame read whole).
TEST_F(LayoutScreensTest, AYesNoDialogShowsItsChoiceAndClosesHalfASecondAfterEnd)
{
    const char* const guideStem = "Common_inst_sel_dialog_m";
    cVeloManager::get()->createMessageDialog();
    cVeloMessageDialog* dialog = cVeloManager::get()->messageDialog;
    ASSERT_NE(dialog, nullptr);
    const auto dialogOnly = [this, dialog] { return frameWithout({dialog->guide, dialog->greyOut}); };
    dialog->set(6, true, "Save?", "a", "b", "c");
    dialog->start();
    frames(32);
    EXPECT_TRUE(shows(dialogOnly(), kDIALOG, 6, 0, 0, 0));
    EXPECT_TRUE(shows(frameWithout({dialog->dialog, dialog->guide}), kDIALOG, 9, 0, 0, 0))
        << "the grey-out layer";
    EXPECT_TRUE(shows(frameWithout({dialog->dialog, dialog->greyOut}), guideStem, 0, 1, 0, 0))
        << "the guide";
    dialog->setNo();
    frames(32);
    std::vector<uint32_t> frame = dialogOnly();
    EXPECT_TRUE(shows(frame, kDIALOG, 6, 0, 0, 2)) << "no";
    EXPECT_FALSE(shows(frame, kDIALOG, 6, 0, 0, 1));
    dialog->setYes();
    frames(32);
    frame = dialogOnly();
    EXPECT_TRUE(shows(frame, kDIALOG, 6, 0, 0, 1)) << "yes";
    EXPECT_FALSE(shows(frame, kDIALOG, 6, 0, 0, 2));
    dialog->end();
    frames(32);
    EXPECT_TRUE(shows(dialogOnly(), kDIALOG, 6, 0, 0, 3)) << "the closing list of yes";
    EXPECT_TRUE(shows(frameWithout({dialog->dialog, dialog->guide}), kDIALOG, 9, 0, 0, 3))
        << "the grey-out's closing list";
    EXPECT_TRUE(shows(frameWithout({dialog->dialog, dialog->greyOut}), guideStem, 0, 1, 0, 0))
        << "the guide stays open until its close time";
    frames(400);
    EXPECT_FALSE(dialog->isEnd()) << "480 ms after end";
    EXPECT_TRUE(shows(dialogOnly(), kDIALOG, 6, 0, 0, 3)) << "still closing at 496 ms";
    frames(16);
    EXPECT_TRUE(dialog->isEnd()) << "512 ms after end";
    frame = shownFrame();
    for (uint32_t list = 0; list < 5; ++list) {
        EXPECT_FALSE(shows(frame, kDIALOG, 6, 0, 0, list)) << "list " << list;
        EXPECT_FALSE(shows(frame, kDIALOG, 9, 0, 0, list)) << "grey-out list " << list;
    }
    EXPECT_FALSE(shows(frame, guideStem, 0, 1, 0, 0));
    EXPECT_FALSE(shows(frame, guideStem, 0, 1, 0, 3));
    cVeloManager::get()->disposeMessageDialog();
}

// A "no" closes on its own closing list (4).
TEST_F(LayoutScreensTest, ANoClosesOnItsOwnList)
{
    cVeloManager::get()->createMessageDialog();
    cVeloMessageDialog* dialog = cVeloManager::get()->messageDialog;
    ASSERT_NE(dialog, nullptr);
    dialog->set(7, false, "Retry?", nullptr, nullptr, nullptr);
    dialog->start();
    dialog->setNo();
    frames(32);
    dialog->end();
    frames(32);
    const std::vector<uint32_t> frame = frameWithout({dialog->guide, dialog->greyOut});
    EXPECT_TRUE(shows(frame, kDIALOG, 7, 0, 0, 4));
    EXPECT_FALSE(shows(frame, kDIALOG, 7, 0, 0, 3));
    cVeloManager::get()->disposeMessageDialog();
}

// The error window with its number: open, then its closing list, then gone.
TEST_F(LayoutScreensTest, TheErrorWindowShowsAndCloses)
{
    cVeloErrorDialog* error = createErrorDialog();
    ASSERT_NE(error, nullptr);
    error->set(7, "Title", "one", "two", "three");
    error->start();
    frames(32);
    std::vector<uint32_t> frame = shownFrame();
    EXPECT_TRUE(shows(frame, "Error_code_dialog_m", 0, 0, 0, 0));
    EXPECT_EQ(screentest::packetText(error, 2, 0), "ERROR: 007");
    error->stop();
    frames(32);
    frame = shownFrame();
    EXPECT_TRUE(shows(frame, "Error_code_dialog_m", 0, 0, 0, 3));
    EXPECT_FALSE(error->isEnd());
    frames(500);
    EXPECT_TRUE(error->isEnd());
    disposeErrorDialog(error);
    frames(32);
    frame = shownFrame();
    EXPECT_FALSE(shows(frame, "Error_code_dialog_m", 0, 0, 0, 3));
}

// The mean brightness (0 to 255, all three channels) of the frame at those places.
double brightnessAt(const std::vector<uint32_t>& frame, const std::vector<size_t>& places)
{
    double sum = 0.0;
    for (size_t i : places)
        sum += double((frame[i] >> 16 & 0xFF) + (frame[i] >> 8 & 0xFF) + (frame[i] & 0xFF)) / 3.0;
    return places.empty() ? 0.0 : sum / double(places.size());
}

// The global fade lies over the screens: a black-out darkens a dialog's marker under it at
// once and holds it dark until the fade is reset; a fade-in of 30 frames plays its 60 authored
// frames at twice the speed, black to clear: dark at first, about half way after 15 frames,
// not yet clear just before 30 and whole after 30. The fade and the marker lie at one depth; the
// fade's sort group one above the screens' keeps it over the marker, whether it was made at
// create (first in the execution list) or remade after a finished fade-in (last).
TEST_F(LayoutScreensTest, ABlackOutHoldsAndAFadeInClearsInHalfItsAuthoredFrames)
{
    cVeloManager* manager = cVeloManager::get();
    manager->createMessageDialog();
    manager->messageDialog->set(2, false, "Initializing ...", nullptr, nullptr, nullptr);
    manager->messageDialog->start();
    frames(32);
    const std::vector<size_t> places = markerPlaces(kDIALOG, 2, 0, 0);
    ASSERT_TRUE(shows(shownFrame(), kDIALOG, 2, 0, 0, 0));
    const double full = brightnessAt(shownFrame(), places);
    ASSERT_GT(full, 40.0);

    manager->BlackOut();
    EXPECT_TRUE(manager->isFadeFinish());
    frames(16);
    EXPECT_LT(brightnessAt(shownFrame(), places), full * 0.05);
    frames(60 * 16);
    EXPECT_LT(brightnessAt(shownFrame(), places), full * 0.05) << "a black-out holds";
    manager->FadeReset();
    frames(32);
    EXPECT_NEAR(brightnessAt(shownFrame(), places), full, 1.0) << "reset clears it";

    // Frames of 16 ms are 0.96 of a 60 Hz frame: 30 frames take 31.25 of them.
    manager->FadeIn(30.0f);
    frames(16);
    EXPECT_LT(brightnessAt(shownFrame(), places), full * 0.15) << "one frame into the fade";
    frames(15 * 16);
    const double half = brightnessAt(shownFrame(), places);
    EXPECT_GT(half, full * 0.3) << "15.4 frames of 30";
    EXPECT_LT(half, full * 0.7) << "15.4 frames of 30";
    frames(15 * 16);
    EXPECT_FALSE(manager->isFadeFinish()) << "29.8 frames of 30";
    EXPECT_LT(brightnessAt(shownFrame(), places), full - 1.0) << "29.8 frames of 30";
    frames(16);
    EXPECT_TRUE(manager->isFadeFinish());
    EXPECT_NEAR(brightnessAt(shownFrame(), places), full, 1.0) << "cleared after 30 frames";
    manager->disposeMessageDialog();
}

// The loading screen's layout shows while it runs and goes with its stop.
TEST_F(LayoutScreensTest, TheLoadingScreenShowsUntilItStops)
{
    cVeloManager* manager = cVeloManager::get();
    const char* const stem = "RAC000_loadingscreen_l";
    EXPECT_FALSE(shows(shownFrame(), stem, 0, 0, 0, 0));
    manager->startLoadingScreen(false);
    frames(32);
    EXPECT_TRUE(manager->isLoadingScreen());
    EXPECT_TRUE(shows(shownFrame(), stem, 0, 0, 0, 0));
    manager->stopLoadingScreen();
    frames(32);
    EXPECT_FALSE(shows(shownFrame(), stem, 0, 0, 0, 0));
}

// The accepting-challengers notice follows the session's option: shown under options 1 and 2,
// gone under none.
TEST_F(LayoutScreensTest, TheChallengeNoticeFollowsTheSessionsOption)
{
    const char* const stem = "UKE000_acceptingChallenges_l";
    cGameSession* const outer = cGameSession::_pInstance;
    {
        cGameSession session;
        cGameSession::_pInstance = &session;
        frames(32);
        EXPECT_FALSE(shows(shownFrame(), stem, 0, 0, 0, 0));
        session.setOption(cGameSession::GAME_OPTION(1));
        frames(32);
        EXPECT_TRUE(shows(shownFrame(), stem, 0, 0, 0, 0));
        session.setOption(cGameSession::GAME_OPTION_NONE);
        frames(32);
        EXPECT_FALSE(shows(shownFrame(), stem, 0, 0, 0, 0));
        cGameSession::_pInstance = outer;
    }
}

// The continue dialog of type 0 on "Mode_continue_m": its open list, the list of each item as
// the player moves, the decided list, and nothing once ended; its operation guide (the shared
// dialog's) shows with it.
TEST_F(LayoutScreensTest, TheContinueDialogShowsTheListOfEachItem)
{
    const char* const stem = "Mode_continue_m";
    cVeloManager::get()->createMessageDialog();
    cVeloMessageDialog* shared = cVeloManager::get()->messageDialog;
    ASSERT_NE(shared, nullptr);
    {
        cVeloContinueDialog dialog;
        dialog.initialize(false);
        dialog.startDialog(0);
        frames(32);
        const auto dialogOnly = [this, shared] { return frameWithout({shared->guide}); };
        EXPECT_TRUE(shows(dialogOnly(), stem, 0, 0, 0, 0)) << "open";
        EXPECT_TRUE(shows(frameWithout({dialog.effect}), "Common_inst_sel_dialog_m", 0, 1, 0, 0))
            << "the guide";
        dialog.setRightItem();
        frames(32);
        EXPECT_TRUE(shows(dialogOnly(), stem, 0, 0, 0, 2)) << "right";
        dialog.setLeftItem();
        frames(32);
        EXPECT_TRUE(shows(dialogOnly(), stem, 0, 0, 0, 1)) << "left";
        dialog.decideDialog();
        frames(32);
        EXPECT_TRUE(shows(dialogOnly(), stem, 0, 0, 0, 3)) << "decided on the left";
        dialog.endDialog();
        frames(32);
        const std::vector<uint32_t> frame = shownFrame();
        for (uint32_t list = 0; list < 18; ++list)
            EXPECT_FALSE(shows(frame, stem, 0, 0, 0, list)) << "list " << list;
        dialog.destroy();
    }
    cVeloManager::get()->disposeMessageDialog();
}

// The menu backdrop, placed before the screen's camera in its draw, shows the list of each mode
// (car and garage share theirs) and nothing once destroyed.
TEST_F(LayoutScreensTest, TheBackdropShowsTheListOfEachMode)
{
    const char* const stem = "Common_BG_m";
    struct ModeCase
    {
        void (cVeloBackGround::*set)();
        uint32_t list;
    };
    const ModeCase cases[] = {{&cVeloBackGround::setDefault, 0},
                              {&cVeloBackGround::setCarMode, 3},
                              {&cVeloBackGround::setShopMode, 5},
                              {&cVeloBackGround::setGarageMode, 3}};
    {
        cVeloBackGround backdrop;
        backdrop.initialize();
        backdrop.active = true;
        backdrop.visible = true;
        for (const ModeCase& c : cases) {
            SCOPED_TRACE("list " + std::to_string(c.list));
            (backdrop.*c.set)();
            frames(32);
            const std::vector<uint32_t> frame = shownFrame();
            for (uint32_t list : {0u, 3u, 5u})
                EXPECT_EQ(shows(frame, stem, 0, 1, 1, list), list == c.list) << "list " << list;
        }
        backdrop.destroy();
    }
    frames(32);
    EXPECT_FALSE(shows(shownFrame(), stem, 0, 1, 1, 3));
}

// The backdrop before a camera that moves and turns every frame: in each frame's draw it is
// placed at (0, 0, depth) of the space of the camera that frame has, the camera of the scene
// manager it draws into (its own is 0: the one its camera leaf maps to). Its quads are drawn in
// screen space and take no placement, so the placement is read from its trunk.
TEST_F(LayoutScreensTest, TheBackdropFollowsAMovingCameraInTheSameFrame)
{
    cVeloBackGround backdrop;
    backdrop.initialize();
    backdrop.active = true;
    backdrop.visible = true;
    ASSERT_EQ(backdrop.getSceneManager(), 0);
    const long target = backdrop.getTargetSceneManager();
    ASSERT_GT(target, 2);
    _sSceneManager* manager = _sSceneManager::get(uint32_t(target));
    ASSERT_NE(manager, nullptr);
    _sCamera* camera = manager->getAttachedCamera();
    ASSERT_NE(camera, nullptr);
    const _sSerial::_sMatrix34 saved = camera->mView;
    for (int frame = 1; frame <= 6; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        // Turned about y by 0.1 a frame, moved along x and z.
        const float angle = 0.1f * float(frame);
        _sSerial::_sMatrix34 view = _sSerial::_sMatrix34::unit;
        view.m[0][0] = std::cos(angle);
        view.m[0][2] = std::sin(angle);
        view.m[2][0] = -std::sin(angle);
        view.m[2][2] = std::cos(angle);
        view.m[0][3] = 25.0f * float(frame);
        view.m[1][3] = -3.0f;
        view.m[2][3] = -10.0f - 40.0f * float(frame);
        camera->mView = view;
        frames(16);
        const _sSerial::_sMatrix34 want = cameraFixedPlacement(view, cVeloBackGround::kDEPTH);
        const auto& placed = backdrop.getTrunk()->GetStatus()->coordMatrix;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(placed.m[r][c], want.m[r][c], 1e-3f) << r << ", " << c;
        }
    }
    camera->mView = saved;
    frames(16);
    EXPECT_TRUE(shows(shownFrame(), "Common_BG_m", 0, 1, 1, 0)) << "drawn, in its default mode";
    backdrop.destroy();
}

// The head line of a selection screen shows on trunk 0 of "Common_basic_m" while it lives.
TEST_F(LayoutScreensTest, TheHeadLineShowsWhileItLives)
{
    const char* const stem = "Common_basic_m";
    {
        cVeloHeadLine head;
        head.initialize();
        head.active = true;
        head.visible = true;
        head.setHeadName(3, false);
        frames(32);
        EXPECT_TRUE(shows(shownFrame(), stem, 0, 1, 0, 0));
        head.destroy();
    }
    frames(32);
    EXPECT_FALSE(shows(shownFrame(), stem, 0, 1, 0, 0));
}

// The music panel shows its plain list, or its extra one; the change button starts the
// "SE:BUTTON02" cue on an effect player of the application's sound.
TEST_F(LayoutScreensTest, TheMusicPanelShowsItsListAndItsButtonCue)
{
    const char* const stem = "TOU000_bgm_select_m";
    const caAppAudio saved = g_caAppAudio;
    caCueSheetADX sheet;
    sheet.addCue("SE:BUTTON02", "SE:BUTTON02");
    _adx_talk talks[2];
    caPlayADX players[2];
    for (int i = 0; i < 2; ++i) {
        players[i].handle = &talks[i];
        g_caAppAudio.effectPlayers[i] = &players[i];
    }
    g_caAppAudio.adxCueSheet = &sheet;
    soundkit::test::reset();
    {
        cVeloBGMSelect panel;
        panel.start(cVeloBGMSelect::MODE_PLAIN);
        frames(32);
        std::vector<uint32_t> frame = shownFrame();
        EXPECT_TRUE(shows(frame, stem, 0, 0, 0, 0));
        EXPECT_FALSE(shows(frame, stem, 0, 0, 0, 9));
        panel.tick(cVeloBGMSelect::kCHANGE_BUTTON);
        frames(16);
        std::vector<std::string> started;
        for (const soundkit::test::StartCall& call : soundkit::test::startCalls()) {
            if (call.handle == &talks[0] || call.handle == &talks[1])
                started.push_back(call.path);
        }
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0], "SE:BUTTON02");
        panel.stop();
        panel.start(cVeloBGMSelect::MODE_EXTRA);
        frames(32);
        EXPECT_TRUE(shows(shownFrame(), stem, 0, 0, 0, 9));
        panel.stop();
    }
    frames(32);
    EXPECT_FALSE(shows(shownFrame(), stem, 0, 0, 0, 0));
    EXPECT_FALSE(shows(shownFrame(), stem, 0, 0, 0, 9));
    g_caAppAudio = saved;
}

// The dialog's texts are drawn in the generated outline fonts: the notice with its title shows
// text pixels that the same dialog with a blank title does not.
TEST_F(LayoutScreensTest, TheDialogsTitleIsDrawnInTheOutlineFont)
{
    if (gameFontFolder().empty())
        GTEST_SKIP() << "olfgen is not built";
    cVeloManager::get()->createMessageDialog();
    cVeloMessageDialog* dialog = cVeloManager::get()->messageDialog;
    dialog->set(2, false, " ", nullptr, nullptr, nullptr);
    dialog->start();
    frames(32);
    const int blank = whitePixels(shownFrame());
    dialog->set(2, false, "Initializing ...", nullptr, nullptr, nullptr);
    dialog->start();
    frames(32);
    const int titled = whitePixels(shownFrame());
    EXPECT_GE(titled - blank, 40) << blank << " bright pixels without the title, " << titled
                                  << " with it";
    cVeloManager::get()->disposeMessageDialog();
}

// Pixels whose colour differs between the two frames by more than the renderer's rounding.
int differingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    int count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        count += pixelsOf({a[i]}, b[i]) == 0;
    return count;
}

// The look of a module's outline-font text (slot, attributes, colours, shadow, pen, transform,
// scene manager and sort group) on a text of the test's own.
void copyTextLook(const _sOlfFont& from, _sOlfFont& to)
{
    to.usSlot = from.usSlot;
    to.ulFlags = from.ulFlags;
    to.ulWidth = from.ulWidth;
    to.ulHeight = from.ulHeight;
    to.lOffsetX = from.lOffsetX;
    to.lOffsetY = from.lOffsetY;
    for (int corner = 0; corner < 4; ++corner) {
        to.aColor[corner] = from.aColor[corner];
        to.aShadowColor[corner] = from.aShadowColor[corner];
    }
    to.fX = from.fX;
    to.fY = from.fY;
    to.fZ = from.fZ;
    to.fShadowX = from.fShadowX;
    to.fShadowY = from.fShadowY;
    to.mtxTransform = from.mtxTransform;
    to.lBold = from.lBold;
    to.ulEdge = from.ulEdge;
    to.edgeColor = from.edgeColor;
    to.lLinePitch = from.lLinePitch;
    to.lCharPitch = from.lCharPitch;
    to.drawItem.pSceneManager = from.drawItem.pSceneManager;
    to.drawItem.usSortGroup = from.drawItem.usSortGroup;
}

// Each dialog kind's title and lines in the frame are the same texts put with a plain _sOlfFont
// at the same place: the modules' frame and a frame where the modules' texts are empty and the
// test puts its own texts, on the modules' slots with their attributes, colours and transforms,
// match pixel for pixel; without either put the frame lacks the texts. (The guide and the
// grey-out layer are left out of the frames: their quads share the dialog's place and depth.)
TEST_F(LayoutScreensTest, EveryDialogKindsTextsMatchTheSameTextsPutWithAnOutlineFont)
{
    if (gameFontFolder().empty())
        GTEST_SKIP() << "olfgen is not built";
    struct KindCase
    {
        int32_t kind;
        const char* title;
        const char* line; // the line module's text, null for a kind without one
        bool lines;       // the three lines in the elements of a text array
    };
    const char* const lines[] = {"Line one", "Line two", "Line three"};
    const KindCase cases[] = {
        {0, "Title", nullptr, false},          {1, "Please wait", nullptr, false},
        {2, "Initializing ...", nullptr, false}, {3, "Card", "Insert your card", false},
        {4, "Notice", "Line one", false},      {5, "Three lines", nullptr, true},
        {6, "Save?", nullptr, true},           {7, "Retry?", nullptr, false},
        {8, "Ranking", nullptr, true},         {10, "Done", nullptr, false}};
    cVeloManager::get()->createMessageDialog();
    cVeloMessageDialog* dialog = cVeloManager::get()->messageDialog;
    ASSERT_NE(dialog, nullptr);
    for (const KindCase& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        if (c.lines)
            dialog->set(c.kind, false, c.title, lines[0], lines[1], lines[2]);
        else
            dialog->set(c.kind, false, c.title, c.line ? c.line : "", "", "");
        dialog->start();
        frames(32);
        const std::vector<uint32_t> moduleFrame = frameWithout({dialog->guide, dialog->greyOut});
        std::vector<std::unique_ptr<_sOlfFont>> fonts;
        std::vector<const char*> texts;
        const long codes[] = {1, 2};
        const char* const wanted[] = {c.title, c.line};
        for (int i = 0; i < 2; ++i) {
            if (!wanted[i])
                continue;
            _vlkMomBase* mom = dialog->dialog->getMomOfKind(codes[i], cVeloEffect::kID_OLF_DRAW_EX);
            ASSERT_NE(mom, nullptr) << "module " << codes[i];
            fonts.push_back(std::make_unique<_sOlfFont>(0));
            copyTextLook(*static_cast<cVlmOlfLaidText*>(mom)->font, *fonts.back());
            texts.push_back(wanted[i]);
        }
        if (c.lines) {
            _vlkMomBase* mom = dialog->dialog->getMomOfKind(2, cVeloEffect::kID_OLF_ARRAY_TEXT_EX);
            ASSERT_NE(mom, nullptr) << "the lines' text array";
            const cVlmOlfArray& array = *static_cast<cVlmOlfArray*>(mom);
            ASSERT_GE(array.count(), 3u);
            for (uint32_t i = 0; i < 3; ++i) {
                fonts.push_back(std::make_unique<_sOlfFont>(0));
                copyTextLook(*array.fonts[i], *fonts.back());
                texts.push_back(lines[i]);
            }
        }

        dialog->setTitle("");
        dialog->setMessage("", "", "");
        frames(32);
        const std::vector<uint32_t> bare = frameWithout({dialog->guide, dialog->greyOut});
        EXPECT_GE(differingPixels(moduleFrame, bare), 40) << "the texts show";

        // The frame's text records are already queued: the manager is emptied, given the
        // test's puts alone and drawn again.
        afterRun = [&fonts, &texts] {
            _sOlfFontManager* olf = _sOlfFontManager::_pInstance;
            if (!olf)
                return;
            olf->clear();
            _sOlfFont::_nEncodingID = 0;
            for (size_t i = 0; i < fonts.size(); ++i)
                fonts[i]->putByString(texts[i]);
            olf->draw();
        };
        const std::vector<uint32_t> put = frameWithout({dialog->guide, dialog->greyOut});
        afterRun = nullptr;
        EXPECT_LE(differingPixels(moduleFrame, put), 4)
            << differingPixels(moduleFrame, bare) << " pixels differ without the texts";
    }
    cVeloManager::get()->disposeMessageDialog();
}

// The error window in the frame puts its number as "ERROR: 007".
TEST_F(LayoutScreensTest, TheErrorWindowPutsItsNumberInTheFrame)
{
    cVeloErrorDialog* error = createErrorDialog();
    ASSERT_NE(error, nullptr);
    error->set(7, "Title", "one", "two", "three");
    error->start();
    frames(32);
    EXPECT_EQ(screentest::packetText(error, 2, 0), "ERROR: 007");
    error->stop();
    frames(32);
    EXPECT_EQ(screentest::packetText(error, 2, 0), "ERROR: 007") << "put again with the close";
    EXPECT_FALSE(error->isEnd());
    frames(500);
    EXPECT_TRUE(error->isEnd());
    disposeErrorDialog(error);
}

// In the frame, the music panel's change button starts "SE:BUTTON02" once, on an effect player
// of the application's sound.
TEST_F(LayoutScreensTest, TheMusicPanelsChangeButtonStartsItsCueInTheFrame)
{
    const caAppAudio saved = g_caAppAudio;
    caCueSheetADX sheet;
    sheet.addCue("SE:BUTTON02", "SE:BUTTON02");
    _adx_talk talks[2];
    caPlayADX players[2];
    for (int i = 0; i < 2; ++i) {
        players[i].handle = &talks[i];
        g_caAppAudio.effectPlayers[i] = &players[i];
    }
    g_caAppAudio.adxCueSheet = &sheet;
    soundkit::test::reset();
    {
        cVeloBGMSelect panel;
        panel.start(cVeloBGMSelect::MODE_PLAIN);
        frames(32);
        EXPECT_EQ(panel.getBGMIndex(), 2);
        panel.tick(cVeloBGMSelect::kCHANGE_BUTTON);
        frames(16);
        EXPECT_EQ(panel.getBGMIndex(), 3);
        std::vector<std::string> started;
        for (const soundkit::test::StartCall& call : soundkit::test::startCalls()) {
            if (call.handle == &talks[0] || call.handle == &talks[1])
                started.push_back(call.path);
        }
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0], "SE:BUTTON02");
        panel.stop();
    }
    g_caAppAudio = saved;
}

// Destroy gives back every buffer and texture the frame's screens made.
TEST_F(LayoutScreensTest, DestroyLeavesNoGlObject)
{
    cVeloManager::get()->createMessageDialog();
    cVeloManager::get()->messageDialog->set(2, false, "Initializing ...", nullptr, nullptr, nullptr);
    cVeloManager::get()->messageDialog->start();
    frames(64);
    EXPECT_TRUE(cVeloManager::get()->messageDialog->isStart());
    cVeloManager::get()->disposeMessageDialog();
    app.destroy();
    const std::set<GLuint> after = liveGlObjects();
    for (GLuint name : after)
        EXPECT_TRUE(before.count(name)) << "left: " << (name & 0x7FFFFFFFu)
                                        << (name & 0x80000000u ? " (texture)" : " (buffer)");
}

} // namespace

// The session end without a card in the application's frame: the game-over layout shows on its
// list 0 until 3000 ms and six ticks have passed, then the sequence and its layout are gone.
TEST_F(LayoutScreensTest, TheSessionEndWithoutACardShowsTheGameOverThenEnds)
{
    cGameSession* made = nullptr;
    if (!cGameSession::_pInstance) {
        made = new cGameSession;
        cGameSession::_pInstance = made;
        made->initialize();
    }
    cGameSession::_pInstance->setCardMode(cGameSession::CARD_MODE_NONE);
    cJobDesc cardJob;
    cSequenceManager* manager = cSequenceManager::_pInstance;
    ASSERT_NE(manager, nullptr);
    const int32_t slot = manager->regist(new seqUserExit(&cardJob), -1);
    ASSERT_GE(slot, 0);
    frames(160);
    std::vector<uint32_t> frame = shownFrame();
    EXPECT_TRUE(shows(frame, seqUserExit::kGAME_OVER_STEM, 0, 0, 0, 0));
    frames(2720);
    EXPECT_NE(manager->get(slot), nullptr) << "still before 3000 ms";
    frames(480);
    EXPECT_EQ(manager->get(slot), nullptr);
    frame = shownFrame();
    EXPECT_FALSE(shows(frame, seqUserExit::kGAME_OVER_STEM, 0, 0, 0, 0));
    if (made) {
        delete made;
        cGameSession::_pInstance = nullptr;
    }
}

// The interim card's explanation in the application's frame: the card dialog on its open list
// with the explanation's lines and the member service's address; a sale cut short leaves
// nothing on screen.
TEST_F(LayoutScreensTest, TheInterimCardsExplanationShowsTheAddressAndTheCardDialog)
{
    ASSERT_NE(cSystem::_pInstance, nullptr);
    cSystem::_pInstance->_netConfig._ucInterimCard = 1;
    cSequenceManager* manager = cSequenceManager::_pInstance;
    ASSERT_NE(manager, nullptr);
    auto* sale = new seqIssueInterimCard;
    const int32_t slot = manager->regist(sale, -1);
    ASSERT_GE(slot, 0);
    frames(320);
    ASSERT_EQ(sale->state, seqIssueInterimCard::IssueInterimCardInform);
    // The two share the generated layouts' place: each is read with the other hidden.
    std::vector<uint32_t> frame = frameWithout({sale->cardDialog});
    EXPECT_TRUE(shows(frame, cVeloURLQR::kSTEM, 0, 0, 0, 0));
    frame = frameWithout({sale->urlPanel});
    EXPECT_TRUE(shows(frame, kDIALOG, cVeloCardDialog::kTRUNK, 0, 0, 0));
    const sMsgLangSet& inform = rscCardDialog::interim_inform();
    const char* const* lines = isLanguageJapanese() ? inform.japanese : inform.english;
    ASSERT_NE(sale->cardDialog, nullptr);
    EXPECT_STREQ(sale->cardDialog->texts[0], lines[0]);
    EXPECT_STREQ(sale->cardDialog->texts[1], lines[1]);
    sale->kill();
    for (int i = 0; i < 8 && manager->get(slot); ++i)
        frames(16);
    EXPECT_EQ(manager->get(slot), nullptr);
    frames(32);
    frame = shownFrame();
    EXPECT_FALSE(shows(frame, cVeloURLQR::kSTEM, 0, 0, 0, 0));
    cSystem::_pInstance->_netConfig._ucInterimCard = 0;
}

// The interim card's payment in the application's frame: the purchase panel (the card panel's
// trunk 10) on its open list with the coins still needed in its counter, and the time limit on
// its list with the 15 s it counts down; a coin lowers the count and starts the limit again; when
// the limit runs out both go. The generated layouts' counters carry no digit pictures, so the
// numbers are read from the records their counters draw from.
TEST_F(LayoutScreensTest, TheInterimCardsPaymentShowsThePanelAndTheTimeLimitWithTheirCounts)
{
    cSystem* machine = cSystem::_pInstance;
    ASSERT_NE(machine, nullptr);
    machine->_netConfig._ucInterimCard = 1;
    auto owned = std::make_unique<scripted_card::Credit>();
    scripted_card::Credit* credit = owned.get();
    machine->setCredit(std::move(owned));
    // The network as the sale needs it, held (test mode) against the frame's own checks of
    // this host, and given back at the end of the case however it ends.
    cNetStatMonitor monitor;
    monitor.bTestMode = true;
    monitor.setLinkUp(true);
    monitor.bStoreNotConfirmed = false;
    monitor.bStoreOk = true;
    monitor.bDBServerAlive = true;
    cQuarnetWrapper wrapper;
    wrapper.serviceAvailable = true;
    struct Installed
    {
        cNetStatMonitor* monitor = cNetStatMonitor::_pInstance;
        cQuarnetWrapper* wrapper = cQuarnetWrapper::_pInstance;
        ~Installed()
        {
            cNetStatMonitor::_pInstance = monitor;
            cQuarnetWrapper::_pInstance = wrapper;
            if (cSystem* m = cSystem::_pInstance)
                m->_netConfig._ucInterimCard = 0;
        }
    } const installed;
    cNetStatMonitor::_pInstance = &monitor;
    cQuarnetWrapper::_pInstance = &wrapper;
    cSequenceManager* manager = cSequenceManager::_pInstance;
    ASSERT_NE(manager, nullptr);
    auto* sale = new seqIssueInterimCard;
    const int32_t slot = manager->regist(sale, -1);
    ASSERT_GE(slot, 0);
    for (int i = 0; i < 800 && sale->state != seqIssueInterimCard::IssueInterimCardPayment; ++i)
        frames(16);
    ASSERT_EQ(sale->state, seqIssueInterimCard::IssueInterimCardPayment);
    frames(64);
    std::vector<cVeloEffect*> effects = {
        sale->urlPanel,       sale->ejectPanel, sale->purchasePanel, sale->guidePanel,
        sale->cardDialog,     sale->timeLimit,  sale->errorDialog,   sale->backgrounds[0],
        sale->backgrounds[1], sale->backEffect};
    if (const cVeloMessageDialog* message = cVeloManager::get()->messageDialog)
        effects.insert(effects.end(), {message->dialog, message->guide, message->greyOut});
    // Each is read with every other effect of the sale hidden: they share the markers' place.
    const auto frameOf = [&](cVeloEffect* shown) {
        std::vector<cVeloEffect*> others;
        for (cVeloEffect* e : effects)
            if (e != shown)
                others.push_back(e);
        return frameWithout(others);
    };
    const auto counted = [](cVeloEffect* effect, long code) {
        const _vlkMomBase* mom = effect->getMomOfKind(code, cVeloEffect::kID_COUNTER_DRAW);
        return mom ? int64_t(mom->param().u32(18)) : int64_t(-1); // byte 72: the value
    };
    const char* const panel = cVeloCardEject::kSTEM;
    const uint32_t trunk = uint32_t(seqIssueInterimCard::kPURCHASE_TRUNK);
    const char* const basic = "Common_basic_m";
    const uint32_t limitTrunk = uint32_t(cVeloTimeLeft::kTRUNK);
    EXPECT_TRUE(shows(frameOf(sale->purchasePanel), panel, trunk, 0, 0, 0))
        << "the panel's open list";
    EXPECT_FALSE(shows(frameOf(nullptr), panel, trunk, 0, 0, 0)) << "not drawn by another";
    EXPECT_TRUE(shows(frameOf(sale->timeLimit), basic, limitTrunk, 0, 0, 0)) << "the time limit";
    EXPECT_EQ(counted(sale->purchasePanel, seqIssueInterimCard::kCOINS_COUNTER), 2);
    EXPECT_EQ(counted(sale->timeLimit, cVeloTimeLeft::kCOUNTER_CODE), 15);

    // 5 s on, a coin: one still needed, the limit back at 15.
    frames(5000);
    EXPECT_EQ(counted(sale->timeLimit, cVeloTimeLeft::kCOUNTER_CODE), 10);
    credit->coins = 1;
    frames(32);
    EXPECT_EQ(counted(sale->purchasePanel, seqIssueInterimCard::kCOINS_COUNTER), 1);
    EXPECT_EQ(counted(sale->timeLimit, cVeloTimeLeft::kCOUNTER_CODE), 15);
    EXPECT_TRUE(shows(frameOf(sale->timeLimit), basic, limitTrunk, 0, 0, 0));

    // The limit runs out: the sale is cancelled and neither is drawn any more.
    for (int i = 0; i < 1200 && sale->state == seqIssueInterimCard::IssueInterimCardPayment; ++i)
        frames(16);
    EXPECT_EQ(sale->state, seqIssueInterimCard::Cancel);
    frames(64);
    EXPECT_FALSE(shows(frameOf(sale->purchasePanel), panel, trunk, 0, 0, 0));
    EXPECT_FALSE(shows(frameOf(sale->timeLimit), basic, limitTrunk, 0, 0, 0));
    sale->kill();
    for (int i = 0; i < 8 && manager->get(slot); ++i)
        frames(16);
    EXPECT_EQ(manager->get(slot), nullptr);
}

// The card procedures' window in the frame: its title and five lines, here the interim card's
// explanation in either language, are the same texts put with a plain _sOlfFont on the modules'
// slots with their look; a frame without the texts, or with another line, differs.
TEST_F(LayoutScreensTest, TheCardDialogsLinesMatchTheSameTextsPutWithAnOutlineFont)
{
    if (gameFontFolder().empty())
        GTEST_SKIP() << "olfgen is not built";
    cSystem* machine = cSystem::_pInstance;
    ASSERT_NE(machine, nullptr);
    const auto savedLanguage = machine->_config._nLanguage;
    for (const auto language : {cSystem::LANGUAGE_ENGLISH, cSystem::LANGUAGE_JAPANESE}) {
        SCOPED_TRACE(language == cSystem::LANGUAGE_ENGLISH ? "English" : "Japanese");
        machine->_config._nLanguage = language;
        cVeloCardDialog* dialog = createCardDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->registered, 1);
        // Opened as the interim card's sale opens it.
        dialog->set(1, rscCardDialog::interim_inform());
        dialog->active = 1;
        dialog->visible = 1;
        dialog->swapMomlist(0, 0, 0, 1);
        dialog->setparam(true);
        frames(64);
        const std::vector<uint32_t> moduleFrame = shownFrame();

        std::vector<std::unique_ptr<_sOlfFont>> fonts;
        std::vector<std::string> texts;
        std::vector<int32_t> encodings; // each module's, set before its text is put
        _vlkMomBase* title = dialog->getMomOfKind(1, cVeloEffect::kID_OLF_DRAW_EX);
        ASSERT_NE(title, nullptr) << "the title's module";
        ASSERT_NE(dialog->texts[0], nullptr);
        fonts.push_back(std::make_unique<_sOlfFont>(0));
        copyTextLook(*static_cast<cVlmOlfLaidText*>(title)->font, *fonts.back());
        texts.emplace_back(dialog->texts[0]);
        encodings.push_back(static_cast<cVlmOlfLaidText*>(title)->encoding);
        _vlkMomBase* mom = dialog->getMomOfKind(2, cVeloEffect::kID_OLF_ARRAY_TEXT_EX);
        ASSERT_NE(mom, nullptr) << "the lines' text array";
        const cVlmOlfArray& lines = *static_cast<cVlmOlfArray*>(mom);
        ASSERT_GE(lines.count(), 5u);
        for (uint32_t i = 0; i < 5; ++i) {
            fonts.push_back(std::make_unique<_sOlfFont>(0));
            copyTextLook(*lines.fonts[i], *fonts.back());
            const char* line = dialog->texts[i + 1];
            texts.emplace_back(line ? line : " ");
            encodings.push_back(lines.entries[i].encoding);
        }
        // The same window with blank texts, and on it the texts put by the test.
        const std::vector<std::string> kept = texts;
        dialog->set(1, " ", " ", " ", " ", " ", " ");
        dialog->setparam(true);
        frames(32);
        const std::vector<uint32_t> bare = shownFrame();
        const auto putFrame = [&](const std::vector<std::string>& put) {
            return frameOfPuts(fonts, encodings, put);
        };
        const std::vector<uint32_t> put = putFrame(kept);
        std::vector<std::string> other = kept;
        other[1] += "X";
        const std::vector<uint32_t> changed = putFrame(other);
        EXPECT_GE(differingPixels(moduleFrame, bare), 200) << "the title and lines show";
        EXPECT_LE(differingPixels(moduleFrame, put), 4)
            << differingPixels(moduleFrame, bare) << " pixels differ without the texts";
        EXPECT_GE(differingPixels(moduleFrame, changed), 10) << "another first line differs";
        disposeCardDialog(dialog);
        frames(16);
    }
    machine->_config._nLanguage = savedLanguage;
}

// The network step's error window in the frame, for the codes of its failure rows: the title,
// "ERROR: NNN" and the three lines of the code's message are the same texts put with a plain
// _sOlfFont on the modules' slots with their look; another number differs. In Japanese the
// title is also the heading as the source writes it, put in UTF-8: the window draws its
// characters, not its bytes read in another code.
TEST_F(LayoutScreensTest, TheNetworkErrorWindowsTextsMatchTheSameTextsPutWithAnOutlineFont)
{
    if (gameFontFolder().empty())
        GTEST_SKIP() << "olfgen is not built";
    cSystem* machine = cSystem::_pInstance;
    ASSERT_NE(machine, nullptr);
    const auto savedLanguage = machine->_config._nLanguage;
    const struct
    {
        sNetworkErrorCode::enumNetworkErrorCode code;
        const char* number;
        const char* otherNumber;
        const char* japaneseHeading; // UTF-8
    } rows[] = {
        {sNetworkErrorCode::DHCP_ERROR, "ERROR: 500", "ERROR: 501", "ＤＨＣＰ取得エラー"},
        {sNetworkErrorCode::ROUTER_ERROR, "ERROR: 504", "ERROR: 505", "ネットワーク回線エラー"},
        {sNetworkErrorCode::SERVER_BOX_ERROR, "ERROR: 6000", "ERROR: 6001",
         "サーバーボックス認識エラー"}};
    // Title, number, then the three lines: (module code, array slot).
    const long places[5][2] = {{1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}};
    for (const auto language : {cSystem::LANGUAGE_ENGLISH, cSystem::LANGUAGE_JAPANESE}) {
        machine->_config._nLanguage = language;
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.number) +
                         (language == cSystem::LANGUAGE_ENGLISH ? " English" : " Japanese"));
            sErrorMsg message;
            searchNetworkErrorMsg(message, row.code);
            cVeloErrorDialog* error = createErrorDialog();
            ASSERT_NE(error, nullptr);
            error->set(row.code, message);
            error->start();
            frames(64);
            const std::vector<uint32_t> moduleFrame = shownFrame();
            EXPECT_EQ(screentest::packetText(error, 2, 0), row.number);

            std::vector<std::unique_ptr<_sOlfFont>> fonts;
            std::vector<int32_t> encodings;
            std::vector<std::string> texts;
            for (int i = 0; i < 5; ++i) {
                _vlkMomBase* mom = error->getMomOfKind(places[i][0], cVeloEffect::kID_OLF_ARRAY_TEXT_EX);
                ASSERT_NE(mom, nullptr) << "module " << places[i][0];
                const cVlmOlfArray& array = *static_cast<cVlmOlfArray*>(mom);
                const uint32_t slot = uint32_t(places[i][1]);
                ASSERT_GT(array.count(), slot);
                fonts.push_back(std::make_unique<_sOlfFont>(0));
                copyTextLook(*array.fonts[slot], *fonts.back());
                encodings.push_back(array.entries[slot].encoding);
                texts.emplace_back(array.entries[slot].text);
            }
            EXPECT_EQ(texts[1], row.number);
            EXPECT_EQ(texts[0], error->texts[0] ? error->texts[0] : " ");

            // The same window with blank texts and no number, the texts then put by the test.
            error->set(" ", " ", " ", " ");
            error->start();
            frames(32);
            const std::vector<uint32_t> bare = shownFrame();
            const auto putFrame = [&](const std::vector<std::string>& put) {
                return frameOfPuts(fonts, encodings, put);
            };
            const std::vector<uint32_t> put = putFrame(texts);
            std::vector<std::string> other = texts;
            other[1] = row.otherNumber;
            const std::vector<uint32_t> otherFrame = putFrame(other);
            EXPECT_GE(differingPixels(moduleFrame, bare), 100) << "the texts show";
            EXPECT_LE(differingPixels(moduleFrame, put), 4)
                << differingPixels(moduleFrame, bare) << " pixels differ without the texts";
            EXPECT_GE(differingPixels(moduleFrame, otherFrame), 10) << "another number differs";
            if (language == cSystem::LANGUAGE_JAPANESE) {
                std::vector<std::string> source = texts;
                std::vector<int32_t> sourceEncodings = encodings;
                source[0] = row.japaneseHeading;
                sourceEncodings[0] = kVLM_ENCODING_UTF8;
                const std::vector<uint32_t> sourceFrame =
                    frameOfPuts(fonts, sourceEncodings, source);
                EXPECT_LE(differingPixels(moduleFrame, sourceFrame), 4)
                    << "the heading's characters";
            }
            disposeErrorDialog(error);
            frames(16);
        }
    }
    machine->_config._nLanguage = savedLanguage;
}
