// The race test headless on a generated straight road: the course select's code starts a race
// that runs its own start, view presses blend the cameras (none begun during a blend), a car
// rebuilt in place keeps where it stands and where it faces, the course-light editor's ADD, W, S,
// SAVE and LOAD on the course's light file, the collision read-out's texts, and the exit key in
// every state, loading included, with nothing left behind.
#include "devtools/seqRaceTest.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "car/cPathTraceCar.h"
#include "car/cTolvaCar.h"
#include "course/cCourse.h"
#include "course/cCourseLight.h"
#include "course/cCourseModelHooks.h"
#include "course/cCrsColliResult.h"
#include "devtools/DevToolRegistry.h"
#include "devtools/editors/cShaderParamBlenderEditor.h"
#include "devtools/editors/cShaderParamEditor.h"
#include "devtools/gui/cButtonGUI.h"
#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/gui/cListBoxGUI.h"
#include "devtools/gui/cRadioButtonGUI.h"
#include "devtools/gui/cSliderGUI.h"
#include "devtools/gui/cTabGUI.h"
#include "race/base/cRace.h"
#include "race/camera/cCamera.h"
#include "race/camera/cCameraChannel.h"
#include "seq/replay/cSimpleCharacter.h"
#include "tests/devtools/racetest/RaceTestSupport.h"

namespace {

constexpr uint32_t kRT_START = cUi::KEY_START;
constexpr uint32_t kRT_DOWN = cUi::KEY_DOWN;
constexpr uint32_t kRT_VIEW = cUi::KEY_VIEW_CHANGE;
constexpr uint32_t kRT_EXIT = cUi::KEY_EXIT;
// These are the X keysyms of the capital letters, which key() uses as indexes into the key trigger
// table. A lower-case w would be another entry, 0x77.
constexpr unsigned kRT_XK_W = 0x57, kRT_XK_S = 0x53;

// A course model that completes after 20 polls.
struct SlowModel
{
    // Polls left until the model counts as made. It is static because the hook lambdas capture
    // nothing: pCreate sets it to 20 and pCreatePolling counts it down.
    static inline int polls = 0;
    // Only the address matters. It gives the hooks a non-null model pointer to hand back, and as
    // it isn't heap memory the delete hook has nothing to free.
    static inline unsigned char token[16];
};

// The tool runs in the manager's slot, and tests that end it watch toolSlot through manager.get()
// or runUntilGone() instead of reading tool, whose object may be gone by then.
class RaceTest : public racetest::World
{
protected:
    // The tool from the menu's registry, its course chosen (night or day, forward, dry), the
    // player's car on the course trace (the view button held at the choice).
    seqRaceTest* start(bool night, bool trace = true)
    {
        cSequence* made = DevToolRegistry::create(5);
        tool = dynamic_cast<seqRaceTest*>(made);
        EXPECT_NE(tool, nullptr) << "id 5 makes the race test";
        // A failed cast still leaves a made sequence in hand. It has not been registered yet, so
        // it is deleted here, and callers get null to assert on.
        if (tool == nullptr) {
            delete made;
            return nullptr;
        }
        toolSlot = manager.regist(tool, -1);
        step();
        EXPECT_EQ(tool->state, seqRaceTest::STATE_SELECT);
        // Each START confirms one page and moves to the next, so the order is fixed: course,
        // direction, time, weather. Without a DOWN in between the preselected row is taken, which
        // gives forward, day and dry.
        step(kRT_START); // course
        step(kRT_START); // direction
        if (night)
            step(kRT_DOWN);
        step(kRT_START); // time
        // The view button has to be down before the last START, since the choice of car is made
        // from what is held when the weather is decided. It stays down until the tool runs, then
        // it is released so that no later frame sees it.
        ui._ulStatus = trace ? kRT_VIEW : 0;
        step(kRT_START); // weather: decided
        // The race may pass through its first states before start() returns, so they are sampled
        // here after each frame. Ten frames bound the wait. If the tool has not got there, the
        // loop just ends and the caller's assertions on the tool's state or race report it.
        for (int i = 0; i < 10 && tool->state != seqRaceTest::STATE_RUNNING; ++i) {
            step();
            if (tool->race != nullptr && tool->race->getState() != cRace::RACE_STATE_NONE)
                states.push_back(int(tool->race->getState()));
        }
        ui._ulStatus = 0;
        return tool;
    }
    cCameraChannel* channel() { return cameras->getMainChannel(); }
    cCamera* camera(long slot) { return channel()->getCamera(slot); }
    // Frames until the main channel's blend has ended (at most 30).
    int settle()
    {
        // Returns how many frames were stepped, which the blend length test uses. It gives 0 when
        // no blend runs, and 30 when one does not end in time.
        int n = 0;
        while (channel()->isInterpolating() && n < 30) {
            step();
            ++n;
        }
        return n;
    }
    // The light page must be shown before its buttons can be used, because click() aims at a
    // control's screen position. Callers step once afterwards so that the opened page has had a
    // frame before the first click.
    void openLightPage()
    {
        ASSERT_NE(tool->blenderEditor, nullptr);
        tool->blenderEditor->setEnableVisible(true);
        tool->blenderEditor->getTabUI()->setEnableVisibleTab("LIGHT");
    }
    // Follows three pointers without checks, so it may be called only once the race and its course
    // exist, after start() has succeeded.
    cCourseLight& lights() { return *tool->race->getCourse()->getLight(); }
    std::vector<std::string> listTexts()
    {
        std::vector<std::string> out;
        for (unsigned long i = 0; i < tool->lightList->getItemNumber(); ++i)
            out.emplace_back(tool->lightList->getItem(i)->text);
        return out;
    }
    std::string message() { return tool->blenderEditor->editor->message; }

    seqRaceTest* tool = nullptr;
    int32_t toolSlot = -1;
    // Race states sampled once a frame by start(), repeats included. The state NONE is left out.
    std::vector<int> states;
};

TEST_F(RaceTest, TheChosenCodeBuildsTheRaceWhichRunsItsOwnStart)
{
    ASSERT_NE(start(true), nullptr);
    ASSERT_EQ(tool->state, seqRaceTest::STATE_RUNNING);
    ASSERT_NE(tool->race, nullptr);
    const cCourse* course = tool->race->getCourse();
    ASSERT_NE(course, nullptr);
    // Night sets bit 20 and the low bits carry the course index, while forward and dry add
    // nothing. For index 0 the code is 0x100000.
    EXPECT_EQ(course->getCourseCode(), (1ul << 20) | uint32_t(index)) << "night, forward, dry, index";
    EXPECT_TRUE(tool->isNight());
    EXPECT_FALSE(tool->isWet());
    EXPECT_FALSE(tool->physicsCar);
    EXPECT_NE(dynamic_cast<cPathTraceCar*>(tool->player->carProgram), nullptr);
    EXPECT_EQ(tool->parked, nullptr) << "Control was not held";
    // The tool puts its own session in the global pointer while it runs. TearDown expects the
    // previous one back there after the world has been taken down.
    EXPECT_EQ(cGameSession::_pInstance, tool->session);
    EXPECT_EQ(cGameSession::_pInstance->getMode(), cGameSession::SESSION_MODE_TEST);
    // The four cameras are in the channel; the chase camera blends in.
    for (long slot : {tool->onboardSlot, tool->backViewSlot, tool->viewerSlot, tool->orbitSlot})
        EXPECT_NE(camera(slot), nullptr) << slot;
    EXPECT_EQ(usedCameras(channel()), 2 + 4) << "default and blend camera, and the tool's four";
    // Until the blend is over the current camera need not be the chase camera, so it is compared
    // only after settling.
    settle();
    EXPECT_EQ(channel()->getCurrent(), camera(tool->backViewSlot));
    // The race: ready, then its start wait, then racing.
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), cRace::RACE_STATE_READY);
    // Carries on from the samples start() took. The state is stored before each step, and the push
    // after the loop adds the one that ended it, so RACE gets into the list too.
    for (int i = 0; i < 10 && tool->race->getState() != cRace::RACE_STATE_RACE; ++i) {
        states.push_back(int(tool->race->getState()));
        step();
    }
    states.push_back(int(tool->race->getState()));
    std::vector<int> seen;
    // Runs of the same state are folded into one entry: READY, READY, START_WAIT, RACE becomes
    // three. The test thus fixes the order of the states and not how many frames each lasts.
    for (int s : states)
        if (seen.empty() || seen.back() != s)
            seen.push_back(s);
    EXPECT_EQ(seen, (std::vector<int>{cRace::RACE_STATE_READY, cRace::RACE_STATE_START_WAIT, cRace::RACE_STATE_RACE}));
    EXPECT_EQ(tool->player->condition, cActor::ACTOR_CONDITION_RACE);
}

TEST_F(RaceTest, ViewPressesBlendBetweenInCarAndChaseAndNoneBeginsDuringABlend)
{
    ASSERT_NE(start(false), nullptr);
    settle();
    ASSERT_EQ(channel()->getCurrent(), camera(tool->backViewSlot));
    // The toggle counts accepted presses: after the first the in-car camera is the target, after
    // the second the chase camera again. An ignored press shows as an unchanged count.
    step(kRT_VIEW);
    EXPECT_TRUE(channel()->isInterpolating());
    EXPECT_EQ(tool->viewToggle, 1u);
    // 200 ms of 16 ms frames: a press and the exit key in the blend are ignored.
    step(kRT_VIEW);
    step(kRT_EXIT);
    EXPECT_EQ(tool->viewToggle, 1u) << "a press during the blend";
    EXPECT_NE(manager.get(toolSlot), nullptr) << "the exit key during the blend";
    // 200 / 16 is 12.5, so the blend takes about 13 frames. Two of them were used by the view and
    // exit presses above, which leaves about 11 to count here.
    const int frames = settle();
    // 200 ms of 16 ms frames, counted from the press.
    EXPECT_GE(frames, 11);
    EXPECT_LE(frames, 13) << "a 200 ms blend";
    EXPECT_EQ(channel()->getCurrent(), camera(tool->onboardSlot));
    // step() runs the tool's frame before the camera channels' update, so the tool can learn that
    // the blend has ended only in the following frame. One more step is needed before modelHidden
    // is read.
    step();
    EXPECT_EQ(tool->player->modelHidden, 2) << "the body hides in the car";
    step(kRT_VIEW);
    settle();
    step();
    EXPECT_EQ(tool->viewToggle, 2u);
    EXPECT_EQ(channel()->getCurrent(), camera(tool->backViewSlot));
    EXPECT_EQ(tool->player->modelHidden, 0);
}

TEST_F(RaceTest, AReloadKeepsThePositionAndTheFacingAndTakesTheWheelGeometry)
{
    ASSERT_NE(start(false), nullptr);
    settle();
    cActor* player = tool->player;
    // Position and yaw are copied by value because the reload rebuilds the car state they come
    // from.
    const _sSerial::_sVector3d at = player->carState.position;
    const float yaw = player->carState.yaw;
    tool->reloadActor(0, player);
    step();
    EXPECT_NEAR(player->carState.position.x, at.x, 1e-3f);
    EXPECT_NEAR(player->carState.position.z, at.z, 1e-3f);
    // The remainder brings the difference into -pi to pi, so headings a whole turn apart count as
    // equal: 6.2831853 against 0 gives 0.
    EXPECT_NEAR(std::remainder(player->carState.yaw - yaw, 6.2831853f), 0.0f, 1e-3f) << "the facing is kept";
    // Front half track 0.8 on both front tyres, the rear's 0.7 on the rear ones.
    const _sSerial::_sVector3d expected[4] = {{0.8f, 0, 1.3f}, {-0.8f, 0, 1.3f}, {0.7f, 0, -1.2f}, {-0.7f, 0, -1.2f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(player->carState.tireMountOffset[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(player->carState.tireMountOffset[i].z, expected[i].z) << i;
    }
    EXPECT_EQ(player->condition, cActor::ACTOR_CONDITION_RACE);
}

TEST(RaceTestReload, TheYawTurnsByPiOnlyWhereTheControllerKeepsItReversed)
{
    cSimpleCharacter driver(1, "D");
    cActor physics(&driver, new cTolvaCar(CAR_DRIVE_PLAYER, nullptr)); // its pose's yaw is 0
    cActor trace(&driver, new cPathTraceCar);
    cCarState state;
    state.init();
    // The pose's yaw is 0, so the row's yaw is itself the difference between car state and pose. A
    // difference of pi either way adds pi: 3.1415927 becomes 6.2831854, not wrapped back to 0, and
    // -3.1415927 becomes 0. A quarter turn is left alone, and so is the path car even at pi.
    struct Row
    {
        const char* name;
        cActor* actor;
        float yaw, expected;
    } rows[] = {
        {"physics car, car state = pose + pi", &physics, 3.1415927f, 6.2831854f},
        {"physics car, car state = pose - pi", &physics, -3.1415927f, 0.0f},
        {"physics car, the same heading", &physics, 0.0f, 0.0f},
        {"physics car, a quarter off", &physics, 1.5707964f, 1.5707964f},
        {"path car", &trace, 3.1415927f, 3.1415927f},
    };
    for (const Row& row : rows) {
        state.yaw = row.yaw;
        EXPECT_NEAR(seqRaceTest::reloadYaw(state, *row.actor), row.expected, 1e-5f) << row.name;
    }
}

TEST(RaceTestCollision, AttributeTextsByResult)
{
    // The text is the attribute's low byte in hex, a letter, the same byte in decimal and a name:
    // 0x19 is 25, hence "19 R25r_grass". Bit 0x8000 turns R into W, and a marked wall gives G.
    // Without a hit the attribute counts as 0, and with wallOnly whatever is not a hit wall gives
    // dashes. A class without a name prints "?", followed by the surface suffix if there is one.
    struct Row
    {
        const char* name;
        bool hit;
        uint32_t attribute;
        bool marked;
        bool wallOnly;
        const char* text;
    } rows[] = {
        {"road grass", true, 0x19, false, false, "19 R25r_grass"},
        {"no hit", false, 0x19, false, false, "00 R00wall"},
        {"wall only, road", true, 0x19, false, true, "----------"},
        {"wall only, no hit", false, 0x8010, false, true, "----------"},
        {"road base", true, 0x10, false, false, "10 R16road"},
        {"wall", true, 0x8000, false, false, "00 W00wall"},
        {"wall only, wall dirt", true, 0x800A, false, true, "0A W10w_dirt"},
        {"marked wall", true, 0x8022, true, true, "22 G34g_deadleaf"},
        {"bottom soft", true, 0x5F, false, false, "5F R95b_soft"},
        {"class 6, base", true, 0x60, false, false, "60 R96?"},
        {"class 15, jump", true, 0xFC, false, false, "FC R252?_jump"},
    };
    for (const Row& row : rows) {
        cCrsColliResult r;
        r.bHit = row.hit;
        r.ulAttribute = row.attribute;
        r.bMarkedWall = row.marked;
        EXPECT_STREQ(seqRaceTest::makeColliAttrString(&r, row.wallOnly), row.text) << row.name;
    }
    // A null result gives the same dashes as a filtered one, so a caller may pass on a missing
    // result.
    EXPECT_STREQ(seqRaceTest::makeColliAttrString(nullptr, false), "----------");
}

TEST(RaceTestPath, ParkedOffsetsWrapAndFreePointsAreFound)
{
    // The result lies from 0 up to but not including the point count: -40 becomes 960 and 1040
    // becomes 40.
    EXPECT_FLOAT_EQ(seqRaceTest::wrapPathPoint(10.0f - 50.0f, 1000), 960.0f);
    EXPECT_FLOAT_EQ(seqRaceTest::wrapPathPoint(990.0f + 50.0f, 1000), 40.0f);
    EXPECT_FLOAT_EQ(seqRaceTest::wrapPathPoint(999.5f, 1000), 999.5f) << "between the last point and the first";
    // At 1e30 a float is far too coarse for 1000 to change it, so wrapping by repeated subtraction
    // would not end. Agreement with fmod shows that the size of the input doesn't matter.
    EXPECT_FLOAT_EQ(seqRaceTest::wrapPathPoint(1e30f, 1000), seqRaceTest::wrapPathPoint(std::fmod(1e30f, 1000.0f), 1000));
    // NaN and a path without points both give 0, a value that can still serve as a position.
    EXPECT_FLOAT_EQ(seqRaceTest::wrapPathPoint(NAN, 1000), 0.0f);
    EXPECT_FLOAT_EQ(seqRaceTest::wrapPathPoint(5.0f, 0), 0.0f);

    cCourseLight lights;
    for (uint32_t p : {3u, 4u, 6u}) {
        cCourseLight::Light l{};
        l.ulPathPoint = p;
        lights.appendLight(l);
    }
    // The search begins one step beyond the start point: from 3 it meets the light at 4 and stops
    // at 5.
    EXPECT_EQ(seqRaceTest::nextFreePathPoint(lights, 3, 1, 8), 5u) << "past the light at 4";
    EXPECT_EQ(seqRaceTest::nextFreePathPoint(lights, 3, -1, 8), 2u);
    EXPECT_EQ(seqRaceTest::nextFreePathPoint(lights, 0, -1, 8), 7u) << "across the start";
    EXPECT_EQ(seqRaceTest::nextFreePathPoint(lights, 3, 1, 1), 3u) << "a path of one point";
    cCourseLight full;
    for (uint32_t p = 0; p < 4; ++p) {
        cCourseLight::Light l{};
        l.ulPathPoint = p;
        full.appendLight(l);
    }
    // With no free point the start comes back, so a light that cannot move stays where it is.
    EXPECT_EQ(seqRaceTest::nextFreePathPoint(full, 2, 1, 4), 2u) << "every other point has a light";
}

TEST_F(RaceTest, TheLightEditorAddsMovesSavesAndLoadsTheLightFile)
{
    ASSERT_NE(start(true), nullptr);
    settle();
    openLightPage();
    step();
    ASSERT_EQ(lights().getLightNumber(), 0u) << "no light file yet";
    // The fraction is dropped, as lights sit on whole points. The steps below rely on the car
    // staying within this point, since the second ADD is expected at p again.
    const uint32_t p = uint32_t(tool->player->pathPosition);
    ASSERT_GT(p, 1u);
    click(tool->addButton);
    ASSERT_EQ(lights().getLightNumber(), 1u);
    const cCourseLight::Light* added = lights().getLightByPathPoint(p);
    ASSERT_NE(added, nullptr);
    // These are the values ADD gives a new light. A change to the tool's defaults has to be made
    // here as well.
    EXPECT_FLOAT_EQ(added->vDirection.y, -1.0f);
    EXPECT_FLOAT_EQ(added->fDirectionRange, 20.0f);
    EXPECT_FLOAT_EQ(added->fIntensityRange, 10.0f);
    EXPECT_FLOAT_EQ(added->vOffset.y, 2.0f);
    EXPECT_FLOAT_EQ(added->fDirectionBlend, 0.95f);
    char name[32];
    std::snprintf(name, sizeof name, "LIGHT_%05u", p);
    EXPECT_EQ(listTexts(), std::vector<std::string>{name});
    click(tool->addButton);
    EXPECT_EQ(tool->lightList->getItemNumber(), 1u) << "ADD on a lit point adds no second item";

    key(kRT_XK_W);
    ASSERT_TRUE(lights().isExistPathPoint(p + 1)) << "W: the next free point";
    EXPECT_FALSE(lights().isExistPathPoint(p));
    std::snprintf(name, sizeof name, "LIGHT_%05u", p + 1);
    EXPECT_EQ(listTexts(), std::vector<std::string>{name});
    click(tool->addButton); // a second light at p, selected
    ASSERT_EQ(lights().getLightNumber(), 2u);
    key(kRT_XK_W); // p + 1 is lit: p + 2
    EXPECT_TRUE(lights().isExistPathPoint(p + 2));
    key(kRT_XK_S); // back from p + 2: p + 1 is lit, p is free
    EXPECT_TRUE(lights().isExistPathPoint(p));
    EXPECT_FALSE(lights().isExistPathPoint(p + 2));

    click(tool->saveButton);
    EXPECT_EQ(message(), "save light setting.");
    std::ifstream in(lightFile, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A 12 byte header and 40 bytes per light: two lights make 92 bytes. The refusal cases below
    // depend on this layout.
    ASSERT_EQ(bytes.size(), 12u + 40u * 2u);
    EXPECT_EQ(std::string(bytes.data(), 4), "CLSF");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1) << "written whole: no temporary file left beside it";

    // REMOVE takes one light out of memory but leaves the file alone, so the LOAD that follows
    // must bring the count back from 1 to 2.
    click(tool->removeButton);
    EXPECT_EQ(lights().getLightNumber(), 1u);
    EXPECT_EQ(tool->lightList->getItemNumber(), 1u);
    click(tool->loadButton);
    EXPECT_EQ(message(), "load light setting.");
    EXPECT_EQ(lights().getLightNumber(), 2u);
    EXPECT_EQ(tool->lightList->getItemNumber(), 2u) << "the list follows the file";
    EXPECT_TRUE(lights().isExistPathPoint(p) && lights().isExistPathPoint(p + 1));

    // A short file and one whose count overruns it are refused; the lights stay.
    for (size_t size : {size_t(11), size_t(12 + 40 + 7)}) {
        // 11 bytes are fewer than the header. 59 bytes hold the header, one whole record and 7
        // bytes of the second, while the count at byte 8 asks for two records, which need 92.
        std::vector<char> cut(bytes.begin(), bytes.begin() + std::min(size, bytes.size()));
        if (size > 12) {
            cut.resize(size, 0);
            cut[8] = 2; // two records promised
        }
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // disk before the click reads them.
        std::ofstream(lightFile, std::ios::binary | std::ios::trunc).write(cut.data(), std::streamsize(cut.size()));
        click(tool->loadButton);
        EXPECT_EQ(message(), "failed to load light setting.") << size;
        EXPECT_EQ(lights().getLightNumber(), 2u) << size;
    }
}

TEST_F(RaceTest, DayCoursesLeaveTheLightPageAlone)
{
    ASSERT_NE(start(false), nullptr);
    settle();
    openLightPage();
    step();
    // The same click adds a light in the night test. On a day course the count has to stay 0.
    click(tool->addButton);
    EXPECT_EQ(lights().getLightNumber(), 0u);
}

TEST_F(RaceTest, TheExitKeyEndsEveryStateAndLeavesNothing)
{
    // Timers and cameras are counted before the first tool is made, so that each ending can be
    // compared with a state without a tool.
    const int timers = usedTimers();
    const int channelCameras = usedCameras(channel());
    // While the course select runs.
    {
        tool = dynamic_cast<seqRaceTest*>(DevToolRegistry::create(5));
        ASSERT_NE(tool, nullptr);
        toolSlot = manager.regist(tool, -1);
        step();
        step(kRT_EXIT);
        // A result below the limit means that the slot was empty before the frames ran out.
        EXPECT_LT(runUntilGone(toolSlot, 5), 5);
        for (int32_t slot = 0; slot < 256; ++slot)
            EXPECT_EQ(manager.get(slot), nullptr) << "the course select went with it: " << slot;
        EXPECT_EQ(cGameSession::_pInstance, previousSession);
    }
    // While the course loads (a course model that takes 20 polls).
    g_courseModelHooks.pCreate = [](const cCourseData*, cPathUtil*, cPathUtil**, unsigned long, long, bool) {
        // Set on each creation, so a second course would again need the full count. Polling counts
        // down before it compares, so the 20th poll is the first to report the model ready.
        SlowModel::polls = 20;
        return reinterpret_cast<cCourseModel*>(SlowModel::token);
    };
    g_courseModelHooks.pCreatePolling = [](cCourseModel*) { return --SlowModel::polls <= 0; };
    g_courseModelHooks.pDelete = [](cCourseModel*) {};
    tool = dynamic_cast<seqRaceTest*>(DevToolRegistry::create(5));
    toolSlot = manager.regist(tool, -1);
    step();
    for (int i = 0; i < 4; ++i)
        step(kRT_START);
    for (int i = 0; i < 10 && tool->state != seqRaceTest::STATE_LOADING; ++i)
        step();
    ASSERT_EQ(tool->state, seqRaceTest::STATE_LOADING);
    // The exit is put off while the course is being made: the tool is still there after this
    // frame. The limit of 40 frames below leaves room for the 20 polls, and a poll count at 0 or
    // below proves that the loading was finished first.
    step(kRT_EXIT);
    EXPECT_NE(manager.get(toolSlot), nullptr) << "the half-made course is let finish";
    const int frames = runUntilGone(toolSlot, 40);
    EXPECT_LT(frames, 40);
    EXPECT_LE(SlowModel::polls, 0) << "finished before it went";
    // The hooks are global and would reach later tests. They must also go before the next start(),
    // which waits ten frames and not twenty polls.
    g_courseModelHooks = cCourseModelHooks();
    EXPECT_EQ(cGameSession::_pInstance, previousSession);
    EXPECT_EQ(usedCameras(channel()), channelCameras);
    // While it runs, no race pack made.
    ASSERT_NE(start(false), nullptr);
    // The exit key is ignored during a blend, so the opening blend has to end before it is
    // pressed.
    settle();
    step(kRT_EXIT);
    EXPECT_LT(runUntilGone(toolSlot, 5), 5);
    EXPECT_EQ(cGameSession::_pInstance, previousSession);
    EXPECT_EQ(usedCameras(channel()), channelCameras);
    EXPECT_EQ(usedTimers(), timers);
}

} // namespace

namespace {

constexpr unsigned kRT_XK_CTRL = 0xFFE3, kRT_XK_H = 0x48, kRT_XK_I = 0x49, kRT_XK_T = 0x54;

TEST_F(RaceTest, ControlAtTheChoiceParksACarThatFollowsThePlayerByTheOffset)
{
    // Set by hand and not with key(), which clears its entry after one frame. Control has to stay
    // down through the whole course choice inside start().
    _sSystem::g_ucX11KeyTrgList[kRT_XK_CTRL] = 1;
    ASSERT_NE(start(false), nullptr);
    _sSystem::g_ucX11KeyTrgList[kRT_XK_CTRL] = 0;
    step();
    ASSERT_NE(tool->parked, nullptr);
    ASSERT_NE(tool->parkedCar, nullptr);
    EXPECT_EQ(tool->race->getActor(1), tool->parked);
    EXPECT_EQ(tool->parked->character, tool->player->character) << "both drive as one character";
    settle();
    const float at = tool->player->pathPosition;
    tool->pathOffsetSlider->setValue(-50.0f);
    step();
    EXPECT_FLOAT_EQ(tool->parkedCar->pathPos, seqRaceTest::wrapPathPoint(at - 50.0f, kPOINTS));
    // The course has 200 points, so a car standing at 30 would put the parked one at -20, which
    // wraps to 180. A result above 150 proves that the wrap took place.
    EXPECT_GT(tool->parkedCar->pathPos, float(kPOINTS) - 50.0f) << "wrapped past the start";
}

TEST_F(RaceTest, KeysActOnTheCarLightsTheSepiaLookAndTheOrbitTrace)
{
    ASSERT_NE(start(false), nullptr);
    settle();
    const uint32_t lamps = tool->player->carState.flags & cCarState::kFLAG_HEADLAMP;
    key(kRT_XK_H);
    EXPECT_NE(tool->player->carState.flags & cCarState::kFLAG_HEADLAMP, lamps);
    // The other bits are remembered separately, so a toggle that rewrites the whole flag word
    // would be noticed.
    const uint32_t others = renderer.getStretchCombinerFlag() & ~seqRaceTest::kSEPIA;
    const bool sepia = (renderer.getStretchCombinerFlag() & seqRaceTest::kSEPIA) != 0;
    key(kRT_XK_I);
    EXPECT_EQ((renderer.getStretchCombinerFlag() & seqRaceTest::kSEPIA) != 0, !sepia);
    EXPECT_EQ(renderer.getStretchCombinerFlag() & ~seqRaceTest::kSEPIA, others) << "only bit 0x20";
    key(kRT_XK_I);
    EXPECT_EQ((renderer.getStretchCombinerFlag() & seqRaceTest::kSEPIA) != 0, sepia);
    // T toggles "TRACE POSITION" only while the orbit camera is chosen.
    key(kRT_XK_T);
    EXPECT_FALSE(tool->tracePosition->isChecked());
    EXPECT_FALSE(tool->tracePosition->isEnableCheck());
    // The radio's item number is the camera's slot number in the channel, so the slot can be
    // passed in directly.
    tool->cameraRadio->setSelectedItem(int32_t(tool->orbitSlot));
    key(kRT_XK_T);
    EXPECT_TRUE(tool->tracePosition->isChecked());
    // "FOV Y" goes to whichever camera is current, every frame.
    tool->fovSlider->setValue(45.0f);
    step();
    // The slider is in degrees and the camera in radians: 45 * 0.017453292 is about 0.7854.
    EXPECT_NEAR(channel()->getCurrent()->fov, 45.0f * 0.017453292f, 1e-6f);
}

} // namespace
