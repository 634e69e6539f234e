// The races' shared start steps (seq/common/RaceStart) as the story race plays them on the
// game's generated layouts (tests/race/frame's bench with the race pack and a camera channel;
// here for this program's object system, which the layouts' modules need): the start layout's
// two blocks and the HUD's right block filled from the player's record and the rival's entry,
// every setter reaching a module; the aura cue played once and faded out over the standing
// start; the player actor's view value.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "carmodel/spec/ShiftJisText.h"
#include "media/audio/caUtil.h"
#include "net/cQuarnetWrapper.h"
#include "player/cGameConfig.h"
#include "player/cPlayer.h"
#include "player/cPlayerData.h"
#include "player/cRival.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "race/RaceSound.h"
#include "seq/common/RaceStart.h"
#include "seq/story/StoryRules.h"
#include "seq/story/seqStoryRace.h"
#include "tests/race/frame/RaceHarness.h"
#include "tests/ui/hud/HudTestSupport.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/race/cVelo2DRightBlock.h"
#include "ui/race/cVeloGamePack.h"
#include "ui/race/cVeloStart.h"

namespace race_start_test {

constexpr const char* kAURA_CUE = "race_start_aura";

class Parent : public cSequence
{
public:
    int ended = 0;
    void childTerminationHandler(long, long) override { ++ended; }
    void makeName() override { setName("Parent"); }
};

class RaceStartTest : public ::testing::Test
{
protected:
    // The bench of a race of the session mode with the race pack, the camera channel and the
    // session's player (of driverClass); japanese: the cabinet's language.
    void bench(int32_t mode, int32_t driverClass, bool japanese)
    {
        language = std::make_unique<screentest::Language>(japanese);
        race_harness::Options o;
        o.cars = 2;
        o.mode = mode;
        o.player = true;
        rig = std::make_unique<race_harness::Rig>(o);
        ASSERT_NE(rig->race, nullptr);
        // One clock for the race and the layouts, ahead of the layouts' timer pool.
        rig->clock = uint32_t(cTimer::_nFrameTime) + 1000000u;
        cTimer::advanceFrame(rig->clock);
        savedOffset = cTimer::_nBaseOffset;
        cTimer::_nBaseOffset = 0;
        for (const char* cue : {cVeloStart::kCUE_MOVE1, cVeloStart::kCUE_MOVE2, kAURA_CUE})
            sound.sheet.addCue(cue, cue);
        cVeloPackManager::initialize();
        cCameraInterface::_pInstance = &cameras;
        cameras.attachMainChannel();
        cSequenceManager::_pInstance = &manager;
        cUi::pInstance = &ui;

        cPlayer* player = rig->session.getPlayer();
        ASSERT_NE(player, nullptr);
        cPlayerData::copyText(player->data.name, "PLAYER ONE", cPlayerData::kNAME_SIZE);
        cPlayerData::copyText(player->data.teamName, "TEAM ONE", cPlayerData::kNAME_SIZE);
        cPlayerData::copyText(player->data.shopName, "SHOP ONE", cPlayerData::kSHOP_NAME_SIZE);
        player->data.driverClass.classNo = driverClass;
    }
    // A story race against the rival entry of the key (one of the aura rivals, or not).
    void build(const char* rivalKey, int32_t driverClass, bool japanese)
    {
        bench(cGameSession::SESSION_MODE_STORY, driverClass, japanese);
        auto* rival = new cRival;
        cPlayerData::copyText(rival->data.sectionName, rivalKey,
                              int(sizeof rival->data.sectionName));
        cPlayerData::copyText(rival->data.name, "RIVAL TWO", int(sizeof rival->data.name));
        cPlayerData::copyText(rival->data.team, "TEAM TWO", int(sizeof rival->data.team));
        rival->data.rivalId = 0x00030200u; // course 2, position 3
        rig->session.setOpponent(rival);

        parent = new Parent;
        parentSlot = manager.regist(parent, -1);
        screen = new seqStoryRace;
        manager.regist(screen, parentSlot);
    }
    void TearDown() override
    {
        if (parentSlot >= 0) {
            manager.forceTerminate(parentSlot);
            manager.killSequence(parentSlot);
            for (int i = 0; i < 3; ++i)
                manager.routine(false);
            parentSlot = -1;
        }
        cVeloPackManager::destroy();
        cUi::pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        cCameraInterface::_pInstance = nullptr;
        rig.reset();
        cTimer::_nBaseOffset = savedOffset;
        language.reset();
    }
    // One game frame of 16 ms: the sequences (which tick the race), the pack, the layouts.
    void frame(uint32_t pressed = 0)
    {
        rig->clock += 16;
        race_harness::Rig::s_systemTime += 16;
        race_harness::Rig::s_micros += 16000;
        cTimer::advanceFrame(rig->clock);
        ui._ulTrigger = pressed;
        manager.routine(false);
        ui._ulTrigger = 0;
        cCameraInterface::updateInstance(false);
        cVeloPackManager* packs = cVeloPackManager::get();
        packs->update();
        cVeloManager::update();
        packs->draw();
        cVeloManager::begin();
        cVeloManager::draw();
        cVeloManager::end();
    }
    bool runUntil(int32_t state, int limit)
    {
        for (int i = 0; i < limit && screen->state != state; ++i)
            frame();
        return screen->state == state;
    }
    cVeloGamePack* pack() const { return cVeloPackManager::get()->getGamePack(); }
    cActor& player() { return rig->actor(0); }
    int32_t currentSlot() { return cameras.getMainChannel()->currentSlot; }

    screentest::NoSetterMiss noSetterMiss; // first: checked once everything else has gone
    screentest::GameLayoutScope layouts;
    race_harness::Sound sound;
    std::unique_ptr<screentest::Language> language;
    std::unique_ptr<race_harness::Rig> rig;
    cCameraInterface cameras;
    cSequenceManager manager;
    cUi ui;
    Parent* parent = nullptr;
    int32_t parentSlot = -1;
    seqStoryRace* screen = nullptr;
    int32_t savedOffset = 0;
};

TEST_F(RaceStartTest, TheStartLayoutShowsBothDriversInEitherLanguage)
{
    const struct
    {
        const char* name;
        bool japanese;
        int32_t driverClass;
        const char* store;
        int32_t emblem;
        int32_t topLayer;
    } cases[] = {
        {"Japanese, class 3", true, 3, "SHOP ONE", 2, 0},
        {"English, top class", false, 16, " ", 15, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (rig)
            TearDown();
        build("RIVAL_01", c.driverClass, c.japanese);
        ASSERT_TRUE(runUntil(seqStoryRace::STATE_BEFORE_START, 5));
        for (int i = 0; i < 60; ++i)
            frame();
        ASSERT_EQ(screen->state, seqStoryRace::STATE_BEFORE_START);
        cVeloStart* start = pack() ? pack()->getVeloStart() : nullptr;
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(hudtest::text(*start, 100), "PLAYER ONE");
        EXPECT_EQ(hudtest::text(*start, 101), "TEAM ONE");
        EXPECT_EQ(hudtest::text(*start, 102), c.store);
        EXPECT_EQ(hudtest::text(*start, 200), "RIVAL TWO");
        EXPECT_EQ(hudtest::text(*start, 201), "TEAM TWO");
        EXPECT_EQ(start->getPatternList(110, 0), c.emblem);
        EXPECT_EQ(hudtest::layerPattern(*start, 111, 0), c.topLayer);

        cVelo2DRightBlock* block = pack()->rightBlock;
        ASSERT_NE(block, nullptr);
        EXPECT_STREQ(block->driverName, "PLAYER ONE");
        EXPECT_STREQ(block->driverText2, "TEAM ONE");
        EXPECT_STREQ(block->driverText3, "") << "no shop line without the service's location";
        EXPECT_STREQ(block->rivalName, "RIVAL TWO");
        EXPECT_STREQ(block->rivalText2, "TEAM TWO");
        EXPECT_STREQ(block->rivalText3, "");
    }
}

// The network service keeps its shop texts in UTF-8 (the offline defaults "所在地不明" and
// "オフライン店舗"); the block's third line goes to a setter that reads Shift-JIS, so the shop line
// reaches it converted, and no setter logs a UTF-8 text (the fixture's miss guard).
TEST_F(RaceStartTest, TheShopLineReachesTheBlockInShiftJis)
{
    cQuarnetWrapper service;
    cQuarnetWrapper::_pInstance = &service;
    build("RIVAL_01", 3, true);
    ASSERT_TRUE(runUntil(seqStoryRace::STATE_BEFORE_START, 5));
    const long misses = cVeloEffect::getSetterMissCount();
    for (int i = 0; i < 400; ++i)
        frame();
    cQuarnetWrapper::_pInstance = nullptr;
    cVelo2DRightBlock* block = pack() ? pack()->rightBlock : nullptr;
    ASSERT_NE(block, nullptr);
    char expected[256];
    ASSERT_GT(shiftjis::fromUtf8(expected, int(sizeof expected),
                                 "\xE6\x89\x80\xE5\x9C\xA8\xE5\x9C\xB0\xE4\xB8\x8D\xE6\x98\x8E "
                                 "\xE3\x82\xAA\xE3\x83\x95\xE3\x83\xA9\xE3\x82\xA4\xE3\x83\xB3"
                                 "\xE5\xBA\x97\xE8\x88\x97"),
              0);
    EXPECT_STREQ(block->driverText3, expected);
    EXPECT_EQ(std::string(block->driverText3).substr(0, 2), "\x8F\x8A") << "所 in Shift-JIS";
    EXPECT_EQ(cVeloEffect::getSetterMissCount(), misses)
        << "the block's cycle put every line, the shop line among them, through its setter";
}

TEST_F(RaceStartTest, TheAuraCuePlaysOnceForAnAuraRivalAndFadesOut)
{
    const struct
    {
        const char* name;
        const char* rivalKey;
        int plays;
    } cases[] = {
        {"an aura rival", "KARVELO_EX1", 1},
        {"a rival without aura, a player of class 1", "RIVAL_01", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (rig)
            TearDown();
        build(c.rivalKey, 1, true);
        if (HasFatalFailure())
            return;
        sound.clear();
        soundkit::test::clearAdxtCalls();
        ASSERT_TRUE(runUntil(seqStoryRace::STATE_BEFORE_START, 5));
        // The cue's volume is the effect level it started at; the fade starts with the standing.
        const int32_t startVolume = screen->startAura.volume;
        const int32_t auraPlayer = screen->startAura.player;
        EXPECT_EQ(startVolume, c.plays ? int32_t(race_sound::effectLevel()) : -1);
        ASSERT_TRUE(runUntil(seqStoryRace::STATE_STANDING, 900));
        EXPECT_EQ(screen->startAura.volume, c.plays ? startVolume - 8 : -1);
        ASSERT_TRUE(runUntil(seqStoryRace::STATE_RACE, 400));
        EXPECT_EQ(sound.count(kAURA_CUE), c.plays);
        EXPECT_EQ(screen->startAura.player, -1) << "the fade ended with the standing start";
        if (c.plays == 0)
            continue;
        // The fade on the cue's player: 8 levels a frame down to the last at or above 0, in
        // order among the player's other volumes (its other cues), then the player stopped.
        std::vector<int32_t> fade;
        for (int32_t v = startVolume - 8; v >= 0; v -= 8)
            fade.push_back(int32_t(caUtil::volumeOf(v)));
        ASSERT_GE(auraPlayer, 0);
        const void* handle = &sound.talks[2 + auraPlayer];
        size_t matched = 0;
        bool stoppedAfter = false;
        for (const soundkit::test::AdxtCall& call : soundkit::test::adxtCalls()) {
            if (call.handle != handle)
                continue;
            if (call.call == soundkit::test::AdxtCallKind::SetOutVol && matched < fade.size()
                && call.value == fade[matched])
                ++matched;
            if (call.call == soundkit::test::AdxtCallKind::Stop && matched == fade.size())
                stoppedAfter = true;
        }
        EXPECT_EQ(matched, fade.size()) << "fade steps from volume " << startVolume;
        EXPECT_TRUE(stoppedAfter) << "the cue stopped once its volume fell below 0";
    }
}

TEST_F(RaceStartTest, ThePlayerActorIsToldTheViewOfTheCurrentCamera)
{
    build("RIVAL_01", 1, true);
    rig->session.getGameConfig()->setView(0);
    ASSERT_TRUE(runUntil(seqStoryRace::STATE_STANDING, 900));
    frame();
    EXPECT_EQ(currentSlot(), screen->chaseSlot);
    EXPECT_EQ(player().view, race_start::kVIEW_CHASE);
    // The view toggles from the standing start on.
    frame(cUi::KEY_VIEW_CHANGE);
    // The blend of 200 ms: the actor is told the in-car view once the in-car camera is current.
    for (int i = 0; i < 20 && currentSlot() != screen->onboardSlot; ++i)
        frame();
    ASSERT_EQ(currentSlot(), screen->onboardSlot);
    frame();
    EXPECT_EQ(player().view, race_start::kVIEW_IN_CAR);
    frame(cUi::KEY_VIEW_CHANGE);
    for (int i = 0; i < 20 && currentSlot() != screen->chaseSlot; ++i)
        frame();
    frame();
    EXPECT_EQ(player().view, race_start::kVIEW_CHASE);
}

// The versus and online races' start: both drivers' lines of the right block, and the aura cue
// when either driver's class shows an aura (classes 10 to 16).
TEST_F(RaceStartTest, TheBattleStartFillsBothDriversAndPlaysTheAuraOfEither)
{
    const struct
    {
        const char* name;
        int32_t playerClass;
        int32_t rivalClass;
        int plays;
    } cases[] = {
        {"the player's aura", 10, 1, 1},
        {"the rival's aura", 3, 16, 1},
        {"no aura", 3, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (rig)
            TearDown();
        bench(cGameSession::SESSION_MODE_STORE_VERSUS, c.playerClass, true);
        if (HasFatalFailure())
            return;
        auto* rival = new cPlayer;
        cPlayerData::copyText(rival->data.name, "RIVAL TWO", cPlayerData::kNAME_SIZE);
        cPlayerData::copyText(rival->data.teamName, "TEAM TWO", cPlayerData::kNAME_SIZE);
        rival->data.driverClass.classNo = c.rivalClass;
        rig->session.setOpponent(rival);
        // The seat the match would give: the player drives car 0.
        rig->race->setPlayerIndex(0);
        cVeloPackManager::get()->resetCurrent();
        cVeloPackManager::get()->setCurrent(cVeloPackManager::AP_GAME);
        cVeloGamePack* game = pack();
        ASSERT_NE(game, nullptr);
        game->initialize(5);
        game->initRace(2);
        ASSERT_NE(game->rightBlock, nullptr);
        sound.clear();
        race_start::sStartAura aura;
        race_start::startBattle(*rig->race, *game, aura, "SHOP LINE");
        for (int i = 0; i < 3; ++i)
            frame();
        EXPECT_EQ(sound.count(kAURA_CUE), c.plays);
        EXPECT_EQ(aura.player >= 0, c.plays == 1);
        const cVelo2DRightBlock& block = *game->rightBlock;
        EXPECT_STREQ(block.driverName, "PLAYER ONE");
        EXPECT_EQ(block.driverClassPattern, c.playerClass - 1);
        EXPECT_STREQ(block.driverText2, "TEAM ONE");
        EXPECT_STREQ(block.driverText3, "") << "no shop line without the service's location";
        EXPECT_STREQ(block.rivalName, "RIVAL TWO");
        EXPECT_EQ(block.rivalClassPattern, c.rivalClass == 0 ? 17 : c.rivalClass - 1);
        EXPECT_STREQ(block.rivalText2, "TEAM TWO");
        EXPECT_STREQ(block.rivalText3, "SHOP LINE");
        race_start::stopAura(aura);
        EXPECT_EQ(aura.player, -1);
    }
}

} // namespace race_start_test
