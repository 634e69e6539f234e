// The attract loop in the real application frame, on the generated layouts and the stepped
// clock: a first boot in Japan runs the warning, the logos, the notice, the title and the first
// information screen, and each shows its own layout's module list, read back from the window by
// the list's colour at its place (the loop's banners hidden, as they lie on the same places); no
// screen's list stays on once the next screen shows. Later loops are driven by the scripted
// player's steps on the program's own controls: a shot read back and a coin, View Change on a
// logo and on an information screen, START in free play.
//
// The set-up is the one of the 2D screens' frame tests beside this file (RealFrameFixture.h).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/base/PngFile.h"
#include "app/cSequenceManager.h"
#include "app/main/cScriptPlayer.h"
#include "cabinet/cCredit.h"
#include "cabinet/cCreditAM.h"
#include "cabinet/cSystem.h"
#include "seq/attract/seqAdvertise.h"
#include "seq/attract/seqMavoLogo.h"
#include "tests/app/main/RealFrameFixture.h"
#include "ui/screens/cVeloAdvError.h"
#include "ui/screens/cVeloAdvMessage.h"
#include "ui/screens/cVeloAdvVersion.h"

namespace attractloopframe {

class LoopParent : public cSequence
{
public:
    int ended = 0;
    long childResult = -1;
    void childTerminationHandler(long, long code) override
    {
        ++ended;
        childResult = code;
    }
    void makeName() override { setName("AttractLoopFrameParent"); }
};

// The layout each state shows, in the order of a first boot: list 0 of leaf 0 of the trunk on
// top (the information screen's second trunk is its background's, drawn over the first).
struct Screen
{
    int32_t state;
    const char* stem;
    uint32_t trunk;
};

const Screen kSCREENS[] = {
    {seqAdvertise::STATE_WARNING, "A010_warning_m", 0},
    {seqAdvertise::STATE_NET_LOGO, "A015_quarnetLogo_l", 0},
    {seqAdvertise::STATE_MAKER_LOGO, "A020_mavologo_m", 0},
    {seqAdvertise::STATE_MIDDLEWARE_LOGO, "A025_criMiddleWareLogo_l", 0},
    {seqAdvertise::STATE_FONT_LOGO, "A018_fontmakers_l", 0},
    {seqAdvertise::STATE_TRAFFIC_RULE, "A017_trafficRule_l", 0},
    {seqAdvertise::STATE_TITLE, "A060_4kai_title_m", 0},
    {seqAdvertise::STATE_INFORMATION, "A070_cardInfo_l", 1},
};

uint32_t colourOf(const Screen& s)
{
    return layoutgen::gameListColour(s.stem, s.trunk, 0, 0, 0);
}

class AttractLoopFrame : public realframe::RealFrameTest
{
protected:
    static constexpr uint32_t kSTEP_MS = 64;

    void SetUp() override
    {
        realframe::RealFrameTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        marker = folder.file("attract_warning");
        seqAdvertise::setMarkerPath(marker.c_str());
        seqAdvertise::s_enExplanationID = 0;
        seqMavoLogo::_rankingUpdateFlag = 1;
        // The round's screens take half a minute: frames of 64 ms keep the run short.
        app.frameStepMs = kSTEP_MS;
    }
    void TearDown() override
    {
        if (parentSlot >= 0) {
            if (cSequenceManager* manager = cSequenceManager::_pInstance) {
                manager->forceTerminate(parentSlot);
                manager->_doTerminate(parentSlot);
            }
        }
        seqAdvertise::setMarkerPath(nullptr);
        realframe::RealFrameTest::TearDown();
    }

    // The loop's banners, which share the generated layouts' places with the screens.
    static std::vector<cVeloEffect*> banners(const seqAdvertise* loop)
    {
        return {loop->news ? loop->news->effect : nullptr,
                loop->cardTicker ? loop->cardTicker->effect : nullptr,
                loop->networkTicker ? loop->networkTicker->effect : nullptr,
                loop->version ? loop->version->effect : nullptr,
                loop->comment ? loop->comment->effect : nullptr};
    }

    static bool showsScreen(const std::vector<uint32_t>& frame, const Screen& s)
    {
        return shows(frame, s.stem, s.trunk, 0, 0, 0);
    }

    std::string marker;
    int32_t parentSlot = -1;
};

TEST_F(AttractLoopFrame, AFirstBootShowsEachScreensLayoutInTurn)
{
    cSystem* machine = cSystem::_pInstance;
    ASSERT_NE(machine, nullptr);
    machine->_nRegion = cSystem::REGION_JAPAN;
    cSequenceManager* manager = cSequenceManager::_pInstance;
    ASSERT_NE(manager, nullptr);
    auto* parent = new LoopParent;
    parentSlot = manager->regist(parent, -1);
    ASSERT_GE(parentSlot, 0);
    auto* loop = new seqAdvertise;
    ASSERT_GE(manager->regist(loop, parentSlot), 0);

    // Each screen read back 480 ms after the loop entered its state, when its layout is in, with
    // the banners hidden. Only 64 colours are made: a screen of the shown one's colour (the net
    // and the font makers' logos share one) tells nothing.
    std::vector<int32_t> seen;
    std::vector<std::string> problems;
    int32_t current = -1;
    uint32_t inState = 0;
    bool read = false;
    const int32_t last = seqAdvertise::STATE_INFORMATION;
    for (uint32_t t = 0; t < 90000 && parent->ended == 0; t += kSTEP_MS) {
        frame();
        if (parent->ended != 0)
            break;
        if (loop->shown != current) {
            current = loop->shown;
            inState = 0;
            read = false;
            seen.push_back(current);
        }
        inState += kSTEP_MS;
        if (read || inState < 480)
            continue;
        read = true;
        const std::vector<uint32_t> shown = frameWithout(banners(loop));
        const Screen* own = nullptr;
        for (const Screen& s : kSCREENS)
            if (s.state == current)
                own = &s;
        for (const Screen& s : kSCREENS) {
            const bool expected = s.state == current;
            if (!expected && own != nullptr && colourOf(s) == colourOf(*own))
                continue;
            if (showsScreen(shown, s) != expected)
                problems.push_back("state " + std::to_string(current) + ": " + s.stem
                                   + (expected ? " not shown" : " shown"));
        }
        if (current == last)
            break;
    }
    EXPECT_EQ(parent->ended, 0) << "the loop still runs";
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 8, 6, 13}));
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    EXPECT_TRUE(std::filesystem::exists(marker)) << "the warning was shown";
}

} // namespace attractloopframe

namespace attractloopframe {

// Whether the shot shows that list of the screen: its colour over most of the inside of its
// square (two pixels in from its edges).
bool shotShows(const PngImage& image, const Screen& s)
{
    const int32_t w = int32_t(image.width), h = int32_t(image.height);
    const layoutgen::GameMarker at = layoutgen::gameListMarker(s.stem, s.trunk, 0, 0, w, h);
    const uint32_t colour = colourOf(s);
    const int32_t inner = at.half - 2;
    int found = 0, total = 0;
    for (int32_t y = at.y - inner; y < at.y + inner; ++y)
        for (int32_t x = at.x - inner; x < at.x + inner; ++x)
            if (x >= 0 && x < w && y >= 0 && y < h) {
                const uint8_t* p = image.rgb.data() + (size_t(y) * image.width + size_t(x)) * 3;
                ++total;
                found += realframe::colourNear(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2],
                                               colour);
            }
    return total > 0 && found * 2 > total;
}

// A later loop driven by the scripted player's steps on the program's own controls: a shot of the
// middleware logo, then a coin, which at a coin a credit is enough to play: the loop ends with 1.
TEST_F(AttractLoopFrame, TheScriptsShotShowsTheLogoAndItsCoinStartsPlay)
{
    {
        std::FILE* f = std::fopen(marker.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    cSequenceManager* manager = cSequenceManager::_pInstance;
    ASSERT_NE(manager, nullptr);
    auto* parent = new LoopParent;
    parentSlot = manager->regist(parent, -1);
    ASSERT_GE(parentSlot, 0);
    auto* loop = new seqAdvertise;
    ASSERT_GE(manager->regist(loop, parentSlot), 0);
    cCredit* credit = cSystem::_pInstance ? cSystem::_pInstance->getCredit() : nullptr;
    ASSERT_NE(credit, nullptr);
    ASSERT_FALSE(credit->isFreePlay());
    ASSERT_EQ(credit->getCoinCost(false, cCredit::CREDIT_MODE_GAME), 1) << "a coin a credit";
    const std::string shot = folder.file("shots/middleware.png");
    const std::string script =
        "wait Advertise:3 30\nsleep 0.5\nshot " + shot + "\ncoin 1\nsleep 0.5\n";
    cScriptPlayer player;
    ASSERT_TRUE(player.parse(script, "attract_frame.play")) << player.failure();
    cScriptControls controls("");
    std::vector<int32_t> seen;
    int32_t result = cScriptPlayer::RUNNING;
    for (int i = 0; i < 2000 && result == cScriptPlayer::RUNNING; ++i) {
        result = player.step(controls);
        frame();
        if (parent->ended != 0)
            loop = nullptr; // the manager's, gone
        if (loop != nullptr && (seen.empty() || seen.back() != loop->shown))
            seen.push_back(loop->shown);
    }
    ASSERT_EQ(result, cScriptPlayer::DONE) << player.failure();
    EXPECT_EQ(seen, (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(parent->ended, 1);
    EXPECT_EQ(parent->childResult, seqAdvertise::SIGNAL_PLAY);
    PngImage image;
    std::string error;
    ASSERT_TRUE(png_file::read(shot.c_str(), &image, &error)) << error;
    const Screen* middleware = nullptr;
    for (const Screen& s : kSCREENS)
        if (s.state == seqAdvertise::STATE_MIDDLEWARE_LOGO)
            middleware = &s;
    ASSERT_NE(middleware, nullptr);
    for (const Screen& s : kSCREENS) {
        SCOPED_TRACE(s.stem);
        if (&s != middleware && colourOf(s) == colourOf(*middleware))
            continue;
        EXPECT_EQ(shotShows(image, s), &s == middleware);
    }
}

} // namespace attractloopframe

namespace attractloopframe {

// A later loop (the warning already shown) played by `script` on the program's own controls:
// the loop's screens in the order it showed them until it ended or the script did.
struct ScriptedLoop
{
    int32_t result = cScriptPlayer::RUNNING;
    std::string failure;
    std::vector<int32_t> seen;
};

class AttractLoopScript : public AttractLoopFrame
{
protected:
    ScriptedLoop play(const std::string& script)
    {
        ScriptedLoop out;
        std::FILE* f = std::fopen(marker.c_str(), "wb");
        if (f == nullptr) {
            out.failure = "no warning marker";
            return out;
        }
        std::fclose(f);
        cSequenceManager* manager = cSequenceManager::_pInstance;
        if (manager == nullptr) {
            out.failure = "no sequence manager";
            return out;
        }
        parent = new LoopParent;
        parentSlot = manager->regist(parent, -1);
        auto* loop = new seqAdvertise;
        if (parentSlot < 0 || manager->regist(loop, parentSlot) < 0) {
            out.failure = "the loop was not registered";
            return out;
        }
        cScriptPlayer player;
        if (!player.parse(script, "attract_loop.play")) {
            out.failure = player.failure();
            return out;
        }
        cScriptControls controls("");
        // The loop's round to its information screens takes some 30 s: 600 frames of 64 ms.
        for (int i = 0; i < 1200 && out.result == cScriptPlayer::RUNNING; ++i) {
            out.result = player.step(controls);
            frame();
            if (parent->ended != 0)
                loop = nullptr; // the manager's, gone
            if (loop != nullptr && (out.seen.empty() || out.seen.back() != loop->shown))
                out.seen.push_back(loop->shown);
        }
        out.failure = player.failure();
        return out;
    }

    LoopParent* parent = nullptr;
};

// View Change brings the ranking boards up only on the screens that show a picture of their own
// (the movie, the live race, the ghost, the information screens): on the middleware logo the
// round goes on, on the first information screen the loop turns to its ranking screen at once
// (within the half second the script waits; the screen would show for 27.5 s) and runs on.
TEST_F(AttractLoopScript, ViewChangeOnAnInformationScreenTurnsToTheRankings)
{
    const ScriptedLoop run = play("wait Advertise:3 30\npress VIEW_CHANGE 1\nsleep 0.5\n"
                                  "wait Advertise:13 90\npress VIEW_CHANGE 1\nsleep 0.5\n");
    ASSERT_EQ(run.result, cScriptPlayer::DONE) << run.failure;
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(run.seen, (std::vector<int32_t>{2, 3, 4, 5, 8, 6, 13, seqAdvertise::STATE_RANKING}));
    EXPECT_EQ(parent->ended, 0) << "the loop runs on";
}

// In free play no coin is asked: START on any screen of the loop starts play (1).
TEST_F(AttractLoopScript, StartInFreePlayEndsTheLoopWithPlay)
{
    cCreditAM* credit =
        cSystem::_pInstance ? dynamic_cast<cCreditAM*>(cSystem::_pInstance->getCredit()) : nullptr;
    ASSERT_NE(credit, nullptr);
    const arcade::sCreditSettings saved = credit->getSettings();
    arcade::sCreditSettings freePlay = saved;
    freePlay.freePlay = true;
    credit->setSettings(freePlay);
    const ScriptedLoop run = play("wait Advertise:3 30\nsleep 0.5\npress START 1\nsleep 0.5\n");
    credit->setSettings(saved);
    ASSERT_EQ(run.result, cScriptPlayer::DONE) << run.failure;
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(run.seen, (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(parent->ended, 1);
    EXPECT_EQ(parent->childResult, seqAdvertise::SIGNAL_PLAY);
}

} // namespace attractloopframe
