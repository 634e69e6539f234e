// The attract loop in the real application frame, on the generated layouts and the stepped
// clock, with the card unit through keshdaemon (a second process, a mailbox key of its own) as
// the settings file names it: a first boot in Japan runs the warning, the logos, the notice, the
// title and the first information screen, and each shows its own layout's module list, read back
// from the window by the list's colour at its place (the loop's banners hidden, as they lie on
// the same places); no screen's list stays on once the next screen shows. Later loops are driven
// by the scripted player's steps on the program's own controls (coin, Start in free play, View
// Change, Up held for a card), their shots read back.
//
// The set-up is the one of the 2D screens' frame tests (RealFrameFixture.h). The root sequence's
// operator menu is ended first: it takes Start and View Change as its own buttons.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/base/PngFile.h"
#include "app/cSequenceManager.h"
#include "app/main/cScriptPlayer.h"
#include "cabinet/cCredit.h"
#include "cabinet/cCreditAM.h"
#include "cabinet/cSystem.h"
#include "net/cNetStatMonitor.h"
#include "net/cQuarnetWrapper.h"
#include "platform/cardunit/CardUnitMailbox.h"
#include "player/cCardIF.h"
#include "player/card/cRealCardIF.h"
#include "player/card/sKeshLib.h"
#include "seq/attract/seqAdvertise.h"
#include "seq/attract/seqMavoLogo.h"
#include "tests/app/main/RealFrameFixture.h"
#include "tests/player/KeshDaemonProcess.h"
#include "ui/race/cVeloRanking.h"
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

// The layout each state shows, in the order of a first boot: a list of leaf 0 of the trunk on
// top, list 0 of branch 0 unless named (the information screen's second trunk is its
// background's, drawn over the first).
struct Screen
{
    int32_t state;
    const char* stem;
    uint32_t trunk;
    uint32_t branch = 0;
    uint32_t list = 0;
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
    return layoutgen::gameListColour(s.stem, s.trunk, s.branch, 0, s.list);
}

// The ranking boards: their background's variant, list 1 of branch 3 on trunk 1 for the network
// boards, which show first; it lies over the board's page on the same place.
const Screen kRANKING = {seqAdvertise::STATE_RANKING, cVeloRanking::kSTEM, 1, 3, 1};

class AttractLoopFrame : public realframe::RealFrameTest
{
protected:
    static constexpr uint32_t kSTEP_MS = 64;
    // Frames on the way to the screen a case acts on, and frames of the Up hold.
    static constexpr int32_t kTRAVEL_MS = 128;
    static constexpr int32_t kHOLD_MS = 4;

    // The daemon and the settings file that points the program's card interface at it, before
    // the application is created.
    void beforeCreate() override
    {
        std::filesystem::create_directories(folder.file("cards"));
        daemon = std::make_unique<kesh_test::DaemonProcess>(folder.file("cards"));
        ASSERT_TRUE(daemon->started) << "keshdaemon did not start";
        const std::string settings =
            folder.write("attract.ini", "[ Device ]\nCARD_USE_FILE = 0\nCARD_UNIT_KEY = "
                                            + std::to_string(daemon->key) + "\n");
        std::snprintf(app.settingFileName, sizeof app.settingFileName, "%s", settings.c_str());
    }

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
        cSequenceManager* manager = cSequenceManager::_pInstance;
        ASSERT_NE(manager, nullptr);
        manager->forceTerminate(app.rootSlot);
        manager->_doTerminate(app.rootSlot);
        ASSERT_EQ(manager->get(app.rootSlot), nullptr) << "the operator menu still runs";
        ASSERT_NE(dynamic_cast<cRealCardIF*>(cCardIF::pInstance), nullptr)
            << "the program drives the card unit";
        ASSERT_TRUE(cCardIF::pInstance->isCardIFAlive()) << "the daemon serves the unit";
    }
    void TearDown() override
    {
        endLoop();
        seqAdvertise::setMarkerPath(nullptr);
        realframe::RealFrameTest::TearDown();
        daemon.reset();
        sKeshLib::setMailboxKey(cardunit::kMAILBOX_KEY);
    }

    // A loop under a parent of the test's; the parent hears how it ended.
    seqAdvertise* startLoop()
    {
        cSequenceManager* manager = cSequenceManager::_pInstance;
        parent = new LoopParent;
        parentSlot = manager->regist(parent, -1);
        EXPECT_GE(parentSlot, 0);
        auto* loop = new seqAdvertise;
        EXPECT_GE(manager->regist(loop, parentSlot), 0);
        return loop;
    }
    void endLoop()
    {
        if (parentSlot < 0)
            return;
        if (cSequenceManager* manager = cSequenceManager::_pInstance) {
            manager->forceTerminate(parentSlot);
            manager->_doTerminate(parentSlot);
        }
        parentSlot = -1;
        parent = nullptr;
    }
    // The operator's free play, as the credit settings set it.
    static void setFreePlay()
    {
        auto* credit = dynamic_cast<cCreditAM*>(cSystem::_pInstance->getCredit());
        ASSERT_NE(credit, nullptr);
        arcade::sCreditSettings settings = credit->getSettings();
        settings.freePlay = true;
        credit->setSettings(settings);
        credit->setCreditParam();
        ASSERT_TRUE(credit->isFreePlay());
    }
    // What the network status monitor reports once the cabinet is online: the link up, the shop
    // network confirmed, the network service available, the paired cabinet linked and the
    // database server answering. In test mode the monitor does not check them itself.
    static void meetNetworkConditions()
    {
        cNetStatMonitor* monitor = cNetStatMonitor::_pInstance;
        cQuarnetWrapper* wrapper = cQuarnetWrapper::_pInstance;
        ASSERT_NE(monitor, nullptr);
        ASSERT_NE(wrapper, nullptr);
        ASSERT_TRUE(monitor->bTestMode);
        monitor->setLinkUp(true);
        monitor->bStoreNotConfirmed = false;
        monitor->bPairLinkOk = true;
        monitor->bDBServerAlive = true;
        wrapper->setAvailable(true);
    }
    void writeMarker()
    {
        std::FILE* f = std::fopen(marker.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }

    // What a script did to a loop: the states shown in turn, and each frame's hold count while
    // the loop ran.
    struct Played
    {
        int32_t result = cScriptPlayer::RUNNING;
        std::string failure;
        std::vector<int32_t> seen;
        std::vector<int32_t> holds;
    };

    // The script's steps on the program's own controls against a loop started now, a frame at a
    // time until the script is done; `each` sees the loop before each frame while it runs.
    Played play(const std::string& script, const std::function<void(seqAdvertise&)>& each = {})
    {
        Played out;
        cScriptPlayer player;
        if (!player.parse(script, "attract_frame.play")) {
            out.result = cScriptPlayer::FAILED;
            out.failure = player.failure();
            return out;
        }
        cScriptControls controls("");
        seqAdvertise* loop = startLoop();
        const int32_t loopSlot = loop->slot;
        // The banners lie on the screens' places: hidden between the loop's frame and its
        // drawing, so that the shots show the screens alone.
        afterRun = [&] {
            cSequenceManager* manager = cSequenceManager::_pInstance;
            if (loop == nullptr || manager == nullptr || manager->get(loopSlot) != loop)
                return;
            for (cVeloEffect* banner : banners(loop))
                if (banner != nullptr)
                    banner->visible = 0;
        };
        for (int i = 0; i < 20000 && out.result == cScriptPlayer::RUNNING; ++i) {
            if (loop != nullptr && each)
                each(*loop);
            out.result = player.step(controls);
            frame();
            if (parent->ended != 0)
                loop = nullptr; // the manager's, gone
            if (loop == nullptr)
                continue;
            if (out.seen.empty() || out.seen.back() != loop->shown)
                out.seen.push_back(loop->shown);
            out.holds.push_back(loop->holdCounter);
        }
        afterRun = nullptr;
        out.failure = player.failure();
        return out;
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
        return shows(frame, s.stem, s.trunk, s.branch, 0, s.list);
    }

    std::unique_ptr<kesh_test::DaemonProcess> daemon;
    std::string marker;
    LoopParent* parent = nullptr;
    int32_t parentSlot = -1;
};

TEST_F(AttractLoopFrame, AFirstBootShowsEachScreensLayoutInTurn)
{
    cSystem* machine = cSystem::_pInstance;
    ASSERT_NE(machine, nullptr);
    machine->_nRegion = cSystem::REGION_JAPAN;
    seqAdvertise* loop = startLoop();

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
    const layoutgen::GameMarker at = layoutgen::gameListMarker(s.stem, s.trunk, s.branch, 0, w, h);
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

// What is wrong with the shot as one of that screen alone: its list missing, another screen's
// shown (a screen of the same colour tells nothing).
std::vector<std::string> shotProblems(const std::string& path, const Screen& own)
{
    PngImage image;
    std::string error;
    if (!png_file::read(path.c_str(), &image, &error))
        return {error};
    std::vector<Screen> all(std::begin(kSCREENS), std::end(kSCREENS));
    all.push_back(kRANKING);
    std::vector<std::string> problems;
    for (const Screen& s : all) {
        const bool expected = std::string(s.stem) == own.stem && s.trunk == own.trunk
                              && s.branch == own.branch && s.list == own.list;
        if (!expected && colourOf(s) == colourOf(own))
            continue;
        if (shotShows(image, s) != expected)
            problems.push_back(std::string(s.stem) + (expected ? " not shown" : " shown"));
    }
    return problems;
}

const Screen& screenOf(int32_t state)
{
    for (const Screen& s : kSCREENS)
        if (s.state == state)
            return s;
    return kRANKING;
}

// A later loop driven by the scripted player's steps on the program's own controls: a shot of the
// middleware logo, then a coin, which at a coin a credit is enough to play: the loop ends with 1.
TEST_F(AttractLoopFrame, TheScriptsShotShowsTheLogoAndItsCoinStartsPlay)
{
    writeMarker();
    cCredit* credit = cSystem::_pInstance ? cSystem::_pInstance->getCredit() : nullptr;
    ASSERT_NE(credit, nullptr);
    ASSERT_FALSE(credit->isFreePlay());
    ASSERT_EQ(credit->getCoinCost(false, cCredit::CREDIT_MODE_GAME), 1) << "a coin a credit";
    const std::string shot = folder.file("shots/middleware.png");
    const Played run =
        play("wait Advertise:3 30\nsleep 0.5\nshot " + shot + "\ncoin 1\nsleep 0.5\n");
    ASSERT_EQ(run.result, cScriptPlayer::DONE) << run.failure;
    EXPECT_EQ(run.seen, (std::vector<int32_t>{2, 3}));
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

// The program's controls write a shot after its frame: one that cannot be written fails the script
// at its line, here at the script's end, which waits for it.
TEST_F(AttractLoopFrame, AShotThatCannotBeWrittenFailsTheScriptAtItsLine)
{
    writeMarker();
    const Played run = play("wait Advertise:3 30\nshot /proc/no-such-folder/shot.png\n");
    ASSERT_EQ(run.result, cScriptPlayer::FAILED);
    EXPECT_EQ(run.failure,
              "attract_frame.play:2: /proc/no-such-folder/shot.png: the file cannot be written");
}

// Coins short of a credit end a logo with the coin's signal and the title shows; a credit starts
// play from the maker logo's state on, not on the first boot's warning and network-service logo,
// where a coin counts as a coin only.
TEST_F(AttractLoopFrame, CoinsShowTheTitleAndACreditStartsPlayPastTheFirstScreens)
{
    struct Row
    {
        const char* name;
        bool firstBoot;
        int32_t coinsPerCredit;
        const char* script;
        std::vector<int32_t> seen;
    };
    const Row rows[] = {
        {"a coin short of a credit on a logo, then the second",
         false,
         2,
         "wait Advertise:3 30\nsleep 0.5\ncoin 1\nwait Advertise:6 5\nsleep 0.5\ncoin 1\n"
         "sleep 0.5\n",
         {2, 3, 6}},
        {"a credit on the network-service logo",
         true,
         1,
         "wait Advertise:1 30\nsleep 0.5\ncoin 1\nsleep 1\n",
         {0, 1, 6}},
    };
    auto* credit = dynamic_cast<cCreditAM*>(cSystem::_pInstance->getCredit());
    ASSERT_NE(credit, nullptr);
    app.frameStepMs = kTRAVEL_MS;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.firstBoot)
            std::filesystem::remove(marker);
        else
            writeMarker();
        arcade::sCreditSettings settings = credit->getSettings();
        settings.coinsPerCredit = row.coinsPerCredit;
        credit->setSettings(settings);
        credit->setCreditParam();
        ASSERT_EQ(credit->getCoins(), 0);
        ASSERT_EQ(credit->getCoinCost(false, cCredit::CREDIT_MODE_GAME), row.coinsPerCredit);
        const Played run = play(row.script);
        ASSERT_EQ(run.result, cScriptPlayer::DONE) << run.failure;
        EXPECT_EQ(run.seen, row.seen);
        EXPECT_EQ(parent->ended, 1);
        EXPECT_EQ(parent->childResult, seqAdvertise::SIGNAL_PLAY);
        EXPECT_EQ(credit->getCoins(), 0) << "the credit was taken";
        endLoop();
    }
}

// In free play a Start press relays play in every state: a logo, the title and an information
// screen end at once with it and the loop ends with 1, the maker logo once its ranking download
// is idle (at once here: no board can be fetched); the first-boot warning ignores it. Each row's
// screen is shot just before the press and read back.
TEST_F(AttractLoopFrame, FreePlayStartEndsEveryScreenButTheWarningWithPlay)
{
    struct Row
    {
        const char* name;
        int32_t state;
        bool ends;
    };
    const Row rows[] = {
        {"the first-boot warning ignores it", seqAdvertise::STATE_WARNING, false},
        {"the network-service logo", seqAdvertise::STATE_NET_LOGO, true},
        {"the maker logo", seqAdvertise::STATE_MAKER_LOGO, true},
        {"the middleware logo", seqAdvertise::STATE_MIDDLEWARE_LOGO, true},
        {"the font makers' logo", seqAdvertise::STATE_FONT_LOGO, true},
        {"the traffic-rule notice", seqAdvertise::STATE_TRAFFIC_RULE, true},
        {"the title", seqAdvertise::STATE_TITLE, true},
        {"the information screen", seqAdvertise::STATE_INFORMATION, true},
    };
    setFreePlay();
    app.frameStepMs = kTRAVEL_MS;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const bool firstBoot = row.state <= seqAdvertise::STATE_NET_LOGO;
        if (firstBoot)
            std::filesystem::remove(marker);
        else
            writeMarker();
        seqAdvertise::s_enExplanationID = 0;
        const std::string shot = folder.file("shots/start_" + std::to_string(row.state) + ".png");
        const Played run = play("wait Advertise:" + std::to_string(row.state)
                                + " 60\nsleep 0.5\nshot " + shot + "\npress START 1\nsleep 1\n");
        ASSERT_EQ(run.result, cScriptPlayer::DONE) << run.failure;
        ASSERT_FALSE(run.seen.empty());
        EXPECT_EQ(run.seen.front(),
                  firstBoot ? seqAdvertise::STATE_WARNING : seqAdvertise::STATE_MAKER_LOGO);
        EXPECT_EQ(run.seen.back(), row.state) << "the screen pressed in was the last shown";
        EXPECT_EQ(parent->ended, row.ends ? 1 : 0);
        if (row.ends) {
            EXPECT_EQ(parent->childResult, seqAdvertise::SIGNAL_PLAY);
        }
        const std::vector<std::string> problems = shotProblems(shot, screenOf(row.state));
        EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
        endLoop();
    }
}

// View Change shows the ranking boards from the viewing screens only: pressed on the title it
// changes nothing (the title runs its 5000 ms, the information screen follows); pressed on the
// information screen it ends it, and the boards show (their network variant first). Start in
// free play then ends the boards with play once their download is idle.
TEST_F(AttractLoopFrame, ViewChangeShowsTheRankingFromTheInformationScreen)
{
    writeMarker();
    setFreePlay();
    app.frameStepMs = kTRAVEL_MS;
    const std::string shot = folder.file("shots/ranking.png");
    int titleFrames = 0, informationFrames = 0;
    const Played run = play("wait Advertise:6 60\nsleep 0.5\npress VIEW_CHANGE 1\n"
                            "wait Advertise:13 30\nsleep 0.5\npress VIEW_CHANGE 1\n"
                            "wait Advertise:10 5\nsleep 1\nshot "
                                + shot + "\npress START 1\nsleep 1\n",
                            [&](seqAdvertise& loop) {
                                titleFrames += loop.shown == seqAdvertise::STATE_TITLE;
                                informationFrames += loop.shown == seqAdvertise::STATE_INFORMATION;
                            });
    ASSERT_EQ(run.result, cScriptPlayer::DONE) << run.failure;
    EXPECT_EQ(run.seen, (std::vector<int32_t>{2, 3, 4, 5, 8, 6, 13, 10}));
    EXPECT_GE(titleFrames * int(kTRAVEL_MS), 5000) << "the title ran its time";
    // The information screen ended a few frames after the press, far short of its 27500 ms.
    EXPECT_LE(informationFrames * int(kTRAVEL_MS), 2000);
    const std::vector<std::string> problems = shotProblems(shot, kRANKING);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    EXPECT_EQ(parent->ended, 1);
    EXPECT_EQ(parent->childResult, seqAdvertise::SIGNAL_PLAY);
}

// Up held for 300 ticks in a row, with the card unit alive and stocked, the network service
// authorised, the paired cabinet linked and the database server answering, asks for a card: the
// title takes the signal and the loop ends with 2. Held 299 ticks and let go for one it asks for
// nothing, and the count starts again from 1. With the daemon's stocker empty the count never
// runs. The hold is on the title in frames of 4 ms, so that its 600 ticks fit in its 5000 ms.
TEST_F(AttractLoopFrame, UpHeldThreeHundredTicksAsksForACard)
{
    struct Row
    {
        const char* name;
        const char* unitLine; // to the daemon before the loop starts; null: none
        const char* hold;     // the script's steps on the title
        bool asks;
    };
    const Row rows[] = {
        {"every condition", nullptr, "press UP 299\npress UP 300\n", true},
        {"the stocker empty", "stock 0", "press UP 300\n", false},
    };
    cSystem* machine = cSystem::_pInstance;
    ASSERT_NE(machine, nullptr);
    ASSERT_TRUE(machine->isCardUnitUsed());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeMarker();
        app.frameStepMs = kTRAVEL_MS;
        if (row.unitLine != nullptr) {
            daemon->send(row.unitLine);
            // The daemon answers on the host's clock.
            for (int i = 0; i < 500 && !cCardIF::pInstance->isOutOfStock(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_TRUE(cCardIF::pInstance->isOutOfStock());
        }
        int notReady = 0;
        const Played run = play(std::string("wait Advertise:6 60\n") + row.hold + "sleep 0.1\n",
                                [&](seqAdvertise& loop) {
                                    if (loop.shown != seqAdvertise::STATE_TITLE)
                                        return;
                                    if (app.frameStepMs != kHOLD_MS) {
                                        app.frameStepMs = kHOLD_MS;
                                        meetNetworkConditions();
                                    }
                                    notReady +=
                                        !seqAdvertise::cardIssueReady(loop.minutesToClosing);
                                });
        ASSERT_EQ(run.result, cScriptPlayer::DONE) << run.failure;
        EXPECT_EQ(run.seen, (std::vector<int32_t>{2, 3, 4, 5, 8, 6}));
        // The counts from the first tick held, a frame each: 1 to 299, one tick without Up, 1 to
        // 300, when the signal goes out and the title takes it; in the next frame the title ends,
        // and the loop ends with its 2, counting no more.
        std::vector<int32_t> counts;
        for (int32_t c : run.holds)
            if (c > 0 || !counts.empty())
                counts.push_back(c);
        if (row.asks) {
            EXPECT_EQ(notReady, 0);
            std::vector<int32_t> expected;
            for (int32_t c = 1; c <= 299; ++c)
                expected.push_back(c);
            expected.push_back(0);
            for (int32_t c = 1; c <= 300; ++c)
                expected.push_back(c);
            expected.push_back(300);
            EXPECT_EQ(counts, expected);
            EXPECT_EQ(parent->ended, 1);
            EXPECT_EQ(parent->childResult, seqAdvertise::SIGNAL_CARD_ISSUE);
        } else {
            EXPECT_TRUE(counts.empty()) << "the count ran to " << counts.back();
            EXPECT_EQ(parent->ended, 0);
            daemon->send("stock 100");
        }
        endLoop();
    }
}

// Up held on a screen that does not take the card's signal (an information screen passes it
// by) asks for a card once, as the count reaches 300; the loop's other rules go on while Up stays
// held past it: Start in free play still starts play.
TEST_F(AttractLoopFrame, StartStillPlaysWhileUpStaysHeldPastTheCount)
{
    writeMarker();
    setFreePlay();
    app.frameStepMs = kTRAVEL_MS;
    const Played run =
        play("wait Advertise:13 60\nhold UP\nsleep 1.25\npress START 1\nsleep 0.5\n",
             [&](seqAdvertise& loop) {
                 if (loop.shown != seqAdvertise::STATE_INFORMATION || app.frameStepMs == kHOLD_MS)
                     return;
                 app.frameStepMs = kHOLD_MS;
                 meetNetworkConditions();
             });
    ASSERT_EQ(run.result, cScriptPlayer::DONE) << run.failure;
    EXPECT_EQ(run.seen, (std::vector<int32_t>{2, 3, 4, 5, 8, 6, 13}));
    ASSERT_FALSE(run.holds.empty());
    EXPECT_GT(*std::max_element(run.holds.begin(), run.holds.end()),
              seqAdvertise::kCARD_ISSUE_TICKS)
        << "Up was held past the count";
    EXPECT_EQ(parent->ended, 1);
    EXPECT_EQ(parent->childResult, seqAdvertise::SIGNAL_PLAY);
}

} // namespace attractloopframe
