// The race pack on a headless race (tests/race/frame's bench: scripted cars on a straight road)
// with the game's generated layouts: its lifecycle as the race sequences drive it, the race's
// pushes reaching the HUD blocks, the intro's patterns and cues, the end-of-race layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "car/cCarProgram.h"
#include "player/cPlayer.h"
#include "tests/race/frame/RaceHarness.h"
#include "tests/ui/hud/HudTestSupport.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloFade.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/race/HudCounter.h"
#include "ui/race/cVelo2DBackMirror.h"
#include "ui/race/cVelo2DLeftBlock.h"
#include "ui/race/cVelo2DRightBlock.h"
#include "ui/race/cVelo2DTacho.h"
#include "ui/race/cVeloEffectBox.h"
#include "ui/race/cVeloGamePack.h"
#include "ui/race/cVeloStart.h"
#include "ui/race/cVeloWrongWay.h"
#include "ui/screens/SjisTexts.h"

namespace {

using hudtest::counterValue;
using screentest::GameLayoutScope;

// Fixture whose rig, manager and pack are null until build() runs, so each test calls build()
// first. The race options are a parameter because tests vary the car count and the course bits.
class GamePackTest : public ::testing::Test
{
protected:
    // Makes the bench race, moves the clock on, registers the intro's cues and selects the game
    // pack. It stops short of pack->initialize(), so a test can choose the mode number and look at
    // the pack before and after its set-up.
    void build(const race_harness::Options& options)
    {
        rig = std::make_unique<race_harness::Rig>(options);
        ASSERT_NE(rig->race, nullptr);
        // One clock for the race and the layouts: the bench set the frame clock back to its own
        // start, behind the layouts' timer pool; both go on from a later time.
        // The bench reads the frame time as the game clock (no offset).
        rig->clock = uint32_t(cTimer::_nFrameTime) + 1000000u;
        cTimer::advanceFrame(rig->clock);
        // Kept so that TearDown() can put it back: the offset is a static of cTimer and would
        // otherwise stay zero for the tests that follow.
        savedOffset = cTimer::_nBaseOffset;
        cTimer::_nBaseOffset = 0;
        // Each cue is entered under its own name, so the intro test can count how often it was
        // played by that same name.
        for (const char* cue : {cVeloStart::kCUE_MOVE1, cVeloStart::kCUE_MOVE2})
            sound.sheet.addCue(cue, cue);
        cVeloPackManager::initialize();
        manager = cVeloPackManager::get();
        ASSERT_NE(manager, nullptr);
        manager->resetCurrent();
        manager->setCurrent(cVeloPackManager::AP_GAME);
        // The pointer is fetched anew on each build() because tests that loop over several benches
        // destroy the manager in between.
        pack = manager->getGamePack();
        ASSERT_NE(pack, nullptr);
    }
    void TearDown() override
    {
        // The pack goes before the race: its effect boxes hold pointers to the rig's cars, so the
        // rig has to outlive them.
        cVeloPackManager::destroy();
        rig.reset();
        cTimer::_nBaseOffset = savedOffset;
    }
    // One game frame: the race's passes (which push into the HUD), the pack, the layouts.
    void frame()
    {
        // The race runs first so that what it pushes is in the blocks before the pack and the
        // layouts update. With the order reversed, the layouts would show the values of the frame
        // before.
        rig->frame();
        manager->update();
        cVeloManager::update();
        manager->draw();
        cVeloManager::begin();
        cVeloManager::draw();
        cVeloManager::end();
    }

    // Declared ahead of the rig, so the layout scope and the sound bench are constructed before it
    // and destroyed after it.
    GameLayoutScope scope;
    race_harness::Sound sound;
    std::unique_ptr<race_harness::Rig> rig;
    // Borrowed pointers: both go stale with cVeloPackManager::destroy() and are good again only
    // after the next build().
    cVeloPackManager* manager = nullptr;
    cVeloGamePack* pack = nullptr;
    int32_t savedOffset = 0;
};

// Default bench for these tests. The session mode set here and the number given to
// pack->initialize() are separate: the session stays in time attack while the pack is set up with
// 2 or 3. Tests that need another course or one car change the returned copy before build().
race_harness::Options twoCars(int32_t mode = cGameSession::SESSION_MODE_TIME_ATTACK)
{
    race_harness::Options o;
    o.cars = 2;
    o.mode = mode;
    return o;
}

TEST_F(GamePackTest, InitializeBuildsThePresentationHidden)
{
    build(twoCars());
    EXPECT_EQ(getRaceHud(), static_cast<iRaceHud*>(pack)) << "the hook finds the current pack";
    pack->initialize(3);
    ASSERT_NE(pack->leftBlock, nullptr);
    ASSERT_NE(pack->rightBlock, nullptr);
    ASSERT_NE(pack->tacho, nullptr);
    ASSERT_NE(pack->mirrorFrame, nullptr);
    ASSERT_NE(pack->start2D, nullptr);
    ASSERT_NE(pack->start3D, nullptr);
    ASSERT_NE(pack->finish, nullptr);
    ASSERT_NE(pack->naviMapLayout, nullptr);
    ASSERT_NE(pack->wrongWay, nullptr);
    EXPECT_NE(pack->lensFlare, nullptr) << "a dry day course has a flare";
    EXPECT_EQ(pack->mode, 3);
    // Visible and active are independent flags, so they are checked separately: the mirror frame
    // is hidden yet active, while the side blocks start inactive.
    EXPECT_FALSE(pack->mirrorFrame->visible);
    EXPECT_TRUE(pack->mirrorFrame->active) << "the mirror frame stays active";
    EXPECT_FALSE(pack->leftBlock->active);
    EXPECT_FALSE(pack->rightBlock->active);
    EXPECT_FALSE(pack->tacho->visible);
    EXPECT_FALSE(pack->start2D->visible);
    EXPECT_FALSE(pack->start3D->visible);
    EXPECT_FLOAT_EQ(pack->start2D->lifeTime, 500.0f);
    EXPECT_TRUE(pack->start3D->autoRelease);
    EXPECT_FALSE(pack->finish->visible);
    EXPECT_TRUE(pack->wrongWay->resident);
    EXPECT_TRUE(pack->wrongWay->getVeloData()->permanent);
    EXPECT_FALSE(pack->start2D->world);
    EXPECT_TRUE(pack->start3D->world);
    EXPECT_EQ(pack->leftBlock->blockMode, 3);
    EXPECT_EQ(pack->rightBlock->referenceKind, 2) << "no network service";

    // Resetting empties the pack but leaves the object itself alive, which is why its members can
    // still be read here. The part pointers must be null afterwards, since the pack can be
    // selected and initialised again.
    manager->resetCurrent();
    EXPECT_FALSE(pack->initialised);
    EXPECT_EQ(pack->leftBlock, nullptr);
    EXPECT_EQ(pack->start3D, nullptr);
    EXPECT_EQ(pack->wrongWay, nullptr);
    EXPECT_EQ(pack->lensFlare, nullptr);
}

TEST_F(GamePackTest, WetOrNightCoursesHaveNoLensFlare)
{
    // Bit 24 makes the course wet and bit 20 makes it night; either one alone is enough to leave
    // the flare out. The other parts are still built, as the left block shows.
    for (uint32_t bits : {1u << 24, 1u << 20}) {
        race_harness::Options o = twoCars();
        o.codeBits = bits;
        build(o);
        pack->initialize(3);
        EXPECT_EQ(pack->lensFlare, nullptr) << std::hex << bits;
        EXPECT_NE(pack->leftBlock, nullptr);
        cVeloPackManager::destroy();
        rig.reset();
        // build() saves the offset again on every pass. Without this line the second pass would
        // save the zero set by the first, and TearDown() would put back that zero.
        cTimer::_nBaseOffset = savedOffset;
    }
}

TEST_F(GamePackTest, WithoutARaceNothingIsBuilt)
{
    build(twoCars());
    // A session without a race stands in for the bench's while the pack is set up.
    cGameSession empty;
    // The pack finds the race through the session singleton, so swapping the singleton is enough
    // to make the race disappear while the bench stays intact.
    cGameSession::_pInstance = &empty;
    pack->initialize(2);
    EXPECT_TRUE(pack->initialised);
    EXPECT_EQ(pack->leftBlock, nullptr);
    EXPECT_EQ(pack->start2D, nullptr);
    // Update, pushes and standing are all called with no block behind them and must get through on
    // null parts.
    EXPECT_GE(pack->onUpdate(), 0.0f);
    pack->setTotalTime(5000);
    pack->setTacho(true, 1, 2, 3);
    pack->onDrawStanding(true);
    // With no intro built the start camera counts as dead, so a sequence waiting for it goes on at
    // once.
    EXPECT_TRUE(pack->isStartCameraDead());
    // The bench's session has to be back before the test ends: the empty one is a local, and the
    // singleton would be left pointing at a dead object.
    cGameSession::_pInstance = &rig->session;
}

TEST_F(GamePackTest, StartThenStandingThenTheRacesPushes)
{
    build(twoCars());
    pack->initialize(3);
    pack->initRace(4);
    pack->onBeforeStart();
    EXPECT_TRUE(pack->start2D->visible && pack->start2D->active);
    EXPECT_TRUE(pack->start3D->visible && pack->start3D->active);
    EXPECT_FALSE(pack->isStartCameraDead());

    frame();
    ASSERT_NE(cVeloManager::get()->fade, nullptr);
    EXPECT_EQ(cVeloManager::get()->fade->mode, cVeloFade::MODE_IN) << "the first update fades in";
    EXPECT_GT(pack->elapsedFrames, 0.0f);

    // The intro runs out on its 500-frame timer.
    int frames = 1;
    // The limit of 700 ends the loop if the intro never does; at 0.96 per frame that is 672 timer
    // frames, well past the 500 needed. The count starts at 1 for the frame already run above.
    while (!pack->isStartCameraDead() && frames < 700) {
        frame();
        ++frames;
    }
    EXPECT_TRUE(pack->isStartCameraDead());
    // 500 / 0.96 is about 520.8, and the tolerance accepts 495 to 545 frames.
    EXPECT_NEAR(frames, 520, 25) << "500 frames of 16 ms (0.96 frames each)";

    pack->onDrawStanding(true);
    EXPECT_TRUE(pack->standingShown);
    EXPECT_TRUE(pack->leftBlock->active);
    EXPECT_TRUE(pack->rightBlock->active);
    EXPECT_TRUE(pack->tacho->visible && pack->tacho->active);
    EXPECT_TRUE(pack->naviMapLayout->visible);
    // Hidden by hand so that a second standing which ran in full would be noticed by bringing the
    // tacho back.
    pack->tacho->visible = 0;
    pack->onDrawStanding(true);
    EXPECT_FALSE(pack->tacho->visible) << "standing acts once per race";

    pack->tacho->visible = 1;
    rig->startRace();
    // Ninety frames let the race clock leave zero, so the comparisons below do not pass on
    // untouched counters.
    for (int i = 0; i < 90; ++i)
        frame();
    // Read after the last frame, so the tacho has to carry the values of that very frame and not
    // of an earlier one.
    const cActor& player = rig->actor(rig->race->getPlayerIndex());
    EXPECT_GT(pack->leftBlock->totalTime, 0);
    // The counter module holds display digits and not milliseconds, hence the conversion: a total
    // of 83456 ms reads 123456. The time left, below, is compared as it stands.
    EXPECT_EQ(counterValue(*pack->leftBlock, 5), hud::timeDigits(pack->leftBlock->totalTime));
    EXPECT_GT(pack->leftBlock->timeLeft, 0);
    EXPECT_EQ(counterValue(*pack->leftBlock, 4), pack->leftBlock->timeLeft);
    EXPECT_FLOAT_EQ(pack->tacho->engineSpeed, player.carState.tacho);
    EXPECT_EQ(pack->tacho->gear, player.carState.gear);
    EXPECT_EQ(counterValue(*pack->tacho, 2), player.carState.gear);
    // The counter takes whole units, so the fraction is cut: a speed of 87.9 would read 87.
    EXPECT_EQ(counterValue(*pack->tacho, 1), int32_t(pack->tacho->speed));
}

// A race from the intro through the standing HUD, the race's pushes, the finish and the result:
// every setter of the HUD reaches a module of its generated layout.
TEST_F(GamePackTest, EveryHudSetterReachesAModuleOfItsLayout)
{
    for (bool japanese : {true, false}) {
        SCOPED_TRACE(japanese ? "Japanese" : "English");
        // Set before the bench and the pack are built, so that everything the pass loads or writes
        // sees the same language.
        screentest::Language language(japanese);
        if (rig) {
            // One bench at a time: each keeps the session it replaced and puts it back.
            cVeloPackManager::destroy();
            rig.reset();
        }
        build(twoCars());
        // The miss count is shared by all effects and keeps growing, so it is cleared just before
        // the stretch under test, or earlier misses would count here.
        cVeloEffect::resetSetterMisses();
        pack->initialize(3);
        pack->initRace(4);
        pack->onBeforeStart();
        for (int i = 0; i < 700 && !pack->isStartCameraDead(); ++i)
            frame();
        pack->onDrawStanding(true);
        rig->startRace();
        for (int i = 0; i < 120; ++i)
            frame();
        // Finish, best time text and result are run in turn with frames between them, so setters
        // called from updates are counted as well as those called directly.
        pack->onFinish(rig->race);
        pack->setBestTimeString();
        for (int i = 0; i < 10; ++i)
            frame();
        pack->onResult(0, rig->race);
        for (int i = 0; i < 10; ++i)
            frame();
        EXPECT_EQ(cVeloEffect::getSetterMissCount(), 0)
            << "misses (layout, code, setter):" << screentest::setterMisses();
    }
    // Leaves no misses behind for whichever test runs next.
    cVeloEffect::resetSetterMisses();
}

TEST_F(GamePackTest, WrongWayNoticeFollowsTheRace)
{
    build(twoCars());
    pack->initialize(3);
    // The argument decides on the navigation map: with false it stays hidden, with true it is
    // shown, as the standing test checks.
    pack->onDrawStanding(false);
    EXPECT_FALSE(pack->naviMapLayout->visible);
    rig->startThenTurnBack();
    bool shown = false;
    // Flag and layout must both be on in the same frame; the flag alone would only show that the
    // race had pushed it. The loop ends at the first such frame.
    for (int i = 0; i < 600 && !shown; ++i) {
        frame();
        shown = pack->wrongWayFlag && pack->wrongWay->visible;
    }
    EXPECT_TRUE(shown) << "a car going backwards shows the notice";
    // Car 0's script gets a positive step, after which both the flag and the layout have up to 900
    // frames to go off again.
    rig->program(0).step = 0.5f;
    bool gone = false;
    for (int i = 0; i < 900 && !gone; ++i) {
        frame();
        gone = !pack->wrongWayFlag && !pack->wrongWay->visible;
    }
    EXPECT_TRUE(gone);
}

TEST_F(GamePackTest, FinishAndResultLayouts)
{
    struct Case
    {
        long result;
        uint32_t momlist;
    };
    // Results 0 to 2 pick the motion list two higher, so 1 plays list 3. The value 7 lies outside
    // them and must end on list 0.
    const Case cases[] = {{0, 2}, {1, 3}, {2, 4}, {7, 0}};
    build(twoCars());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        pack->initialize(2);
        // Everything is switched on first, mirror included; otherwise the checks that onResult()
        // hides it would hold without onResult() doing a thing.
        pack->onDrawStanding(true);
        pack->setMirror(true);
        EXPECT_TRUE(pack->getMirror());
        pack->onResult(c.result, rig->race);
        EXPECT_TRUE(pack->finish->visible);
        EXPECT_EQ(pack->finish->currentMomlistId(), c.momlist);
        // The result leaves a single space in the text packet, not an empty string.
        EXPECT_EQ(screentest::packetText(pack->finish, 0), " ");
        EXPECT_FALSE(pack->leftBlock->visible || pack->leftBlock->active);
        EXPECT_FALSE(pack->tacho->visible);
        EXPECT_FALSE(pack->naviMapLayout->visible);
        EXPECT_FALSE(pack->getMirror());
        // Standing acts once per set-up, so each case needs the pack emptied and selected again.
        // The last pass also leaves it ready for the initialize() below the loop.
        manager->resetCurrent();
        manager->setCurrent(cVeloPackManager::AP_GAME);
    }
    pack->initialize(3);
    pack->onFinish(rig->race);
    EXPECT_EQ(pack->finish->currentMomlistId(), 1u);
    {
        // The same pack is used in both languages without a new set-up, so the language must be
        // looked up when the text is set and not when the layout is built.
        screentest::Language english(false);
        pack->setBestTimeString();
        EXPECT_EQ(screentest::packetText(pack->finish, 0), "NEW PERSONAL BEST!");
    }
    screentest::Language japanese(true);
    pack->setBestTimeString();
    // The source is UTF-8 while the packet holds Shift-JIS bytes, so the expected text is
    // converted before it is compared.
    static const char* const kUTF8[] = {"自己ベストタイムを更新しました。"};
    static const SjisTexts<1> sjis(kUTF8);
    // Sixteen characters of two bytes make 32. The check keeps a failed, empty conversion from
    // passing by matching an equally empty packet.
    ASSERT_GT(std::strlen(sjis[0]), 20u);
    EXPECT_EQ(screentest::packetText(pack->finish, 0), sjis[0]);
}

TEST_F(GamePackTest, IntroPatternsPlacementAndCuesOfBothVariants)
{
    race_harness::Options o = twoCars();
    o.codeBits = 1u << 20; // night
    build(o);
    pack->initialize(3);
    EXPECT_EQ(pack->start2D->coursePattern, 0) << "a course outside the table";
    EXPECT_EQ(pack->start2D->timePattern, 9);
    EXPECT_EQ(pack->start2D->weatherPattern, 12);
    EXPECT_EQ(pack->start2D->routePattern, cVeloStart::routePatternOf(
                                               uint32_t(rig->race->getCourse()->getCourseCode())));
    pack->onBeforeStart();
    // Drops what was played up to here, so the counts below cover just the frames of the intro.
    sound.clear();
    while (pack->start2D->introFrames < 190.0f)
        frame();
    EXPECT_EQ(sound.count(cVeloStart::kCUE_MOVE1), 8) << "four marks from both variants";
    // One mark in each of the two variants, 2D and 3D.
    EXPECT_EQ(sound.count(cVeloStart::kCUE_MOVE2), 2);
    // Module 4 takes the weather pattern and module 7 the time pattern, the same 12 and 9 that
    // were checked in the members above.
    EXPECT_EQ(pack->start2D->getPatternList(4, 0), 12);
    EXPECT_EQ(pack->start2D->getPatternList(7, 0), 9);

    float between[3];
    // The place is the midpoint of the two cars: z of 10 and 16 would give 13. The height in
    // between[1] is not checked.
    cVeloStart::placeBetweenCars(rig->race, between);
    const _sSerial::_sVector3d& a = rig->actor(0).carState.position;
    const _sSerial::_sVector3d& b = rig->actor(1).carState.position;
    EXPECT_FLOAT_EQ(between[0], (a.x + b.x) * 0.5f);
    EXPECT_FLOAT_EQ(between[2], (a.z + b.z) * 0.5f);
    EXPECT_FLOAT_EQ(pack->start3D->worldPosition[2], between[2]);
    // The z has to travel on from the member into the layout, where it is word 2 of module 2; the
    // member alone would not move what is drawn.
    EXPECT_FLOAT_EQ(hudtest::floatWord(*pack->start3D, 2, 2), between[2]);
}

} // namespace

TEST_F(GamePackTest, EffectBoxesPerCarSlotFedFromTheWheels)
{
    // The wet column is the expected outcome and follows from bit 24 alone; the night bit in the
    // second case must not change it.
    struct Case
    {
        int cars;
        uint32_t codeBits;
        bool wet;
    } cases[] = {
        {2, 0u, false},
        // Night: the bench's cars carry no lamps, so the boxes build no glare sprites.
        {2, (1u << 24) | (1u << 20), true},
        {1, 1u << 24, true},
    };
    // Each case needs a bench of its own, because the car count and course bits are fixed when the
    // race is built.
    for (const Case& c : cases) {
        race_harness::Options o = twoCars();
        o.cars = c.cars;
        o.codeBits = c.codeBits;
        build(o);
        pack->initialize(3);
        for (long slot = 0; slot < 2; ++slot) {
            cVeloEffectBox* box = pack->getEffectBox(slot);
            if (slot >= c.cars) {
                EXPECT_EQ(box, nullptr) << "no car, no box";
                // Every aura operation on an empty slot does nothing.
                pack->setAuraRank(slot, cVeloGamePack::AURA_3);
                pack->setEnableDrawAura(slot, true);
                continue;
            }
            ASSERT_NE(box, nullptr) << slot;
            EXPECT_EQ(box->actor, &rig->actor(int(slot)));
            EXPECT_EQ(box->wet, c.wet);
            // Splash and tyre marks exclude each other: a wet course builds the splash, a dry one
            // the mark rings.
            EXPECT_EQ(box->getSplash() != nullptr, c.wet);
            EXPECT_EQ(box->getTireMarkRing(0) != nullptr, !c.wet);
            EXPECT_FALSE(box->auraEnabled) << "off outside the story";
            // The player's box is recognised by the slot in the car program of the player's actor,
            // so exactly the box whose index equals that slot is flagged.
            const cCarProgram* controller =
                rig->actor(rig->race->getPlayerIndex()).carProgram;
            EXPECT_EQ(box->isPlayerCar, controller->slot == slot) << slot;
        }
        EXPECT_EQ(pack->getEffectBox(-1), nullptr);
        EXPECT_EQ(pack->getEffectBox(2), nullptr);

        // The race's wheel values of this frame reach each box at the pack's update.
        frame();
        pack->setEnableDrawHeadLightGlare(false);
        for (int slot = 0; slot < c.cars; ++slot) {
            cCarState& state = rig->actor(slot).carState;
            for (int w = 0; w < 4; ++w) {
                // Speeds differ by wheel and by car, so a mixed-up index shows: wheel 2 of slot 1
                // gets 0.25 * 3 + 1 = 1.75. Smoke and dust differ by wheel only.
                state.tireTravel[w] = 0.25f * float(w + 1) + float(slot);
                state.skidSmoke[w] = 0.1f * float(w);
                state.skidDust[w] = 0.05f * float(w) + 0.3f;
            }
        }
        pack->getEffectBox(0)->setEnableGushTest(true);
        // Called directly and not through frame(), since another pass of the race could overwrite
        // the wheel values just written.
        pack->onUpdate();
        for (int slot = 0; slot < c.cars; ++slot) {
            const cVeloEffectBox* box = pack->getEffectBox(slot);
            EXPECT_FALSE(box->gushTest) << "the pack's update switches the test emission off";
            EXPECT_FALSE(box->isEnableHeadDrawLightGlare()) << "the pack's glare switch";
            for (uint32_t w = 0; w < 4; ++w) {
                const cVeloDriveperf* wheel = box->getDrivePerf(w);
                EXPECT_FLOAT_EQ(wheel->getTireSpeed(), 0.25f * float(w + 1) + float(slot));
                EXPECT_FLOAT_EQ(wheel->getDensity(1), 0.1f * float(w)) << "first: skid smoke";
                EXPECT_FLOAT_EQ(wheel->getDensity(2), 0.05f * float(w) + 0.3f)
                    << "second: skid dust";
            }
        }
        pack->setEnableDrawHeadLightGlare(true);
        pack->onUpdate();
        EXPECT_TRUE(pack->getEffectBox(0)->isEnableHeadDrawLightGlare());

        // Rebuilt on demand; the tear-down releases both.
        pack->initializeEffectBox(rig->race, false, false, 3);
        ASSERT_NE(pack->getEffectBox(0), nullptr);
        // The rebuild goes by its arguments and not by the course: the box comes back dry even in
        // the two wet cases.
        EXPECT_FALSE(pack->getEffectBox(0)->wet);
        manager->resetCurrent();
        EXPECT_EQ(pack->getEffectBox(0), nullptr);
        EXPECT_EQ(pack->getEffectBox(1), nullptr);
        cVeloPackManager::destroy();
        rig.reset();
        cTimer::_nBaseOffset = savedOffset;
    }
}

TEST_F(GamePackTest, AurasByDriverClassAndTheirModes)
{
    build(twoCars());
    pack->initialize(3);
    cVeloEffectBox* box = pack->getEffectBox(1);
    ASSERT_NE(box, nullptr);

    // The driver-class table: 10 to 16 give aura classes 6 to 0, every other class none.
    struct Row
    {
        // The aura class is 16 minus the driver class, so driver class 12 gives aura class 4. The
        // colours and the size are what the box must hold afterwards.
        int32_t driverClass;
        bool aura;
        float first[4], second[4], size;
    } rows[] = {
        {16, true, {0.208955f, 0.485075f, 0.485075f, 0.0f}, {1, 1, 1, 1}, 1.0f},
        {15, true, {0.0f, 0.4f, 1.0f, 0.0f}, {0.1f, 0.5f, 1.0f, 1.0f}, 0.75f},
        {14, true, {0.1f, 0.69f, 0.81f, 0.0f}, {0.13f, 0.81f, 0.82f, 1.0f}, 0.75f},
        {13, true, {0.34f, 0.73f, 0.7f, 0.0f}, {0.57f, 0.89f, 0.71f, 1.0f}, 0.75f},
        {12, true, {0.57f, 0.85f, 0.66f, 0.0f}, {0.66f, 1.0f, 0.63f, 1.0f}, 0.75f},
        {11, true, {0.6f, 0.85f, 0.33f, 0.0f}, {0.69f, 1.0f, 0.36f, 1.0f}, 0.75f},
        {10, true, {0.98f, 0.93f, 0.33f, 0.0f}, {0.98f, 0.95f, 0.36f, 1.0f}, 0.75f},
        {9, false, {}, {}, 0.0f},
        {17, false, {}, {}, 0.0f},
        {0, false, {}, {}, 0.0f},
    };
    for (const Row& r : rows) {
        // A look left over from before shows that a class without aura leaves it alone.
        box->setAuraColor({9, 9, 9, 9}, {8, 8, 8, 8});
        box->setAuraSizeFactor(5.0f);
        // Starts from the opposite state, so the call has to change the flag in every row and
        // cannot pass by leaving it alone.
        box->setEnableAuraEffect(!r.aura);
        cPlayerData data{};
        data.driverClass.classNo = r.driverClass;
        const cPlayer player(&data);
        // This overload looks up the player's class, sets colours and size if the class has an
        // aura, switches the box on or off to match and returns that choice.
        EXPECT_EQ(pack->setEnableDrawAura(1, &player), r.aura) << r.driverClass;
        EXPECT_EQ(box->auraEnabled, r.aura) << r.driverClass;
        if (!r.aura) {
            EXPECT_EQ(box->auraSizeFactor, 5.0f) << r.driverClass;
            continue;
        }
        const float got[2][4] = {
            {box->auraColourA.x, box->auraColourA.y, box->auraColourA.z, box->auraColourA.w},
            {box->auraColourB.x, box->auraColourB.y, box->auraColourB.z, box->auraColourB.w}};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(got[0][k], r.first[k]) << r.driverClass << " first " << k;
            EXPECT_EQ(got[1][k], r.second[k]) << r.driverClass << " second " << k;
        }
        EXPECT_EQ(box->auraSizeFactor, r.size) << r.driverClass;
    }
    // The first colour of the top class by its bits.
    cPlayerData top{};
    top.driverClass.classNo = 16;
    const cPlayer topPlayer(&top);
    pack->setEnableDrawAura(1, &topPlayer);
    // Comparing the raw bits pins the exact floats, which decimal literals in a test would leave
    // less plain.
    uint32_t bits[2] = {};
    std::memcpy(&bits[0], &box->auraColourA.x, 4);
    std::memcpy(&bits[1], &box->auraColourA.y, 4);
    EXPECT_EQ(bits[0], 0x3e55f84du);
    EXPECT_EQ(bits[1], 0x3ef85bc0u);
    // A null player is treated like a class without aura: the call returns false and the aura goes
    // off.
    EXPECT_FALSE(pack->setEnableDrawAura(1, static_cast<const cPlayer*>(nullptr)));
    EXPECT_FALSE(box->auraEnabled);

    // Aura classes above 6: black at alpha 1 and white, size 1.
    pack->setAuraRank(1, cVeloGamePack::AURA_CLASS_ID(7));
    EXPECT_EQ(box->auraColourA.x, 0.0f);
    EXPECT_EQ(box->auraColourA.z, 0.0f);
    EXPECT_EQ(box->auraColourA.w, 1.0f);
    EXPECT_EQ(box->auraColourB.x, 1.0f);
    EXPECT_EQ(box->auraColourB.w, 1.0f);
    EXPECT_EQ(box->auraSizeFactor, 1.0f);
    pack->setEnableDrawAura(1, false);
    EXPECT_FALSE(box->auraEnabled);
    pack->setEnableDrawAura(1, true);
    EXPECT_TRUE(box->auraEnabled);

    // Outside the story the HUD's standing leaves a switched-on aura alone.
    pack->onDrawStanding(false);
    EXPECT_TRUE(box->auraEnabled);

    // In the story a sequence switches the auras on before standing, which switches both off.
    pack->initialize(2);
    // Boxes are asked for again from here on; the earlier pointer was taken before this second
    // initialize().
    ASSERT_NE(pack->getEffectBox(0), nullptr);
    for (long slot = 0; slot < 2; ++slot)
        pack->setEnableDrawAura(slot, true);
    frame();
    EXPECT_TRUE(pack->getEffectBox(0)->getAura()->visible) << "the update shows a switched-on aura";
    pack->onDrawStanding(false);
    EXPECT_FALSE(pack->getEffectBox(0)->auraEnabled);
    EXPECT_FALSE(pack->getEffectBox(1)->auraEnabled);
    // Switching off clears the enabled flag at once, but the aura's own visible flag follows only
    // at the next update, hence the extra frame.
    frame();
    EXPECT_FALSE(pack->getEffectBox(0)->getAura()->visible);
}
