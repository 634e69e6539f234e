// The car selector's screens, the time-attack course selection with its boost screen, and the
// story's course and rival choice with its defeat marks and time limit in the real application
// frame: the screens made as their sequences make them (the layouts loaded in
// the background through resource storages on the job workers while frames run), driven with the
// calls the sequences make, and what each shows read back from the window. Every module list of
// a generated leaf carries a screen quad of its own colour at the leaf's place; the leaves of
// every stem share one row of places, so each screen is read with every other screen hidden.
// The boost screen's and the car name panel's texts are read back as ink against the same texts
// put with their fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "player/cPlayer.h"
#include "app/base/cTimer.h"
#include "layout/VlkMomBase.h"
#include "player/cGameSession.h"
#include "player/database/cCourseDB.h"
#include "player/database/cRivalDB.h"
#include "tests/app/main/RealFrameFixture.h"
#include "tests/app/main/TextInk.h"
#include "tests/ui/screens/CarSelectTestSupport.h"
#include "seq/story/seqRivalSelect.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/layout/cVeloTimeLeft.h"
#include "ui/modules/VlmOlfArray.h"
#include "ui/modules/VlmOlfLaidText.h"
#include "ui/screens/cVeloBackGround.h"
#include "ui/screens/cVeloCarName.h"
#include "ui/screens/cVeloCarSelect.h"
#include "ui/screens/cVeloCarSelectRival.h"
#include "ui/screens/cVeloColorSelect.h"
#include "ui/screens/cVeloCourseImage.h"
#include "ui/screens/cVeloCourseMenu.h"
#include "ui/screens/cVeloCourseRecord.h"
#include "ui/screens/cVeloCourseSelectSubPack.h"
#include "ui/screens/cVeloCourseSelectTA.h"
#include "ui/screens/cVeloEntryPack.h"
#include "ui/screens/cVeloHeadLine.h"
#include "ui/screens/cVeloMakerCarSample.h"
#include "ui/screens/cVeloMakerSelect.h"
#include "ui/screens/cVeloMissionSelect.h"
#include "ui/screens/SelectScreen.h"
#include "ui/screens/cVeloRivalSelect.h"

namespace {

using realframe::shownFrame;

constexpr int kHIDDEN = -1; // none of the screen's lists shows
// The story's selection time (the rival sequence's 20 s).
constexpr int32_t seqRivalSelectSeconds = seqRivalSelect::kSELECT_MS / 1000;

// A screen of a test: its effect and the lists of one leaf of its layout.
struct Screen
{
    const char* name;
    std::function<cVeloEffect*()> effect; // read at each step: screens are made and released
    const char* stem;
    uint32_t trunk, branch, leaf;
    std::vector<uint32_t> lists;
};

// The entry pack made current and initialised, as the sequences find it.
class SelectScreensFrameTest : public realframe::RealFrameTest
{
protected:
    void SetUp() override
    {
        RealFrameTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        packs = cVeloPackManager::get();
        ASSERT_NE(packs, nullptr);
        packs->setCurrent(cVeloPackManager::AP_ENTRY);
        entry = packs->getEntryPack();
        ASSERT_NE(entry, nullptr);
        entry->initialize();
        entry->initialised = 1;
    }

    void TearDown() override
    {
        afterRun = nullptr;
        if (entry) {
            entry->destroy();
            packs->setCurrent(cVeloPackManager::AP_NONE);
        }
        RealFrameTest::TearDown();
    }

    // Frames until the condition holds (the job workers read between them); whether it did.
    template <class Ready>
    bool framesUntil(Ready ready, int maxFrames = 1500)
    {
        for (int i = 0; i < maxFrames; ++i) {
            if (ready())
                return true;
            frames(16);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return ready();
    }

    // The pack's own effects, which share the row of places with every screen.
    std::vector<cVeloEffect*> packEffects() const
    {
        return {entry->background,  entry->secondBackground, entry->decoration,
                entry->headLine,    entry->makerSelect,      entry->carSample,
                entry->numberPlate, entry->numberSelect};
    }

    // Each screen read in a frame of its own with the other screens and `others` hidden: exactly
    // the expected list of each shows (kHIDDEN: none).
    void expectShown(const std::vector<Screen>& screens, const std::vector<int>& expected,
                     const std::vector<cVeloEffect*>& others)
    {
        ASSERT_EQ(screens.size(), expected.size());
        frames(32);
        for (size_t i = 0; i < screens.size(); ++i) {
            // Each effect once: frameWithout gives back the flags in the order it took them.
            std::vector<cVeloEffect*> hidden;
            const auto hide = [&hidden, &screens, i](cVeloEffect* e) {
                if (e && e != screens[i].effect()
                    && std::find(hidden.begin(), hidden.end(), e) == hidden.end())
                    hidden.push_back(e);
            };
            for (cVeloEffect* e : others)
                hide(e);
            for (const Screen& other : screens)
                hide(other.effect());
            const std::vector<uint32_t> frame = frameWithout(hidden);
            const Screen& s = screens[i];
            const auto colour = [&s](uint32_t list) {
                return layoutgen::gameListColour(s.stem, s.trunk, s.branch, s.leaf, list);
            };
            for (uint32_t list : s.lists) {
                // Only 64 colours are made: a list of the expected one's colour tells nothing.
                if (expected[i] != int(list) && expected[i] != kHIDDEN
                    && colour(list) == colour(uint32_t(expected[i])))
                    continue;
                EXPECT_EQ(shows(frame, s.stem, s.trunk, s.branch, s.leaf, list),
                          expected[i] == int(list))
                    << s.name << ": list " << list << ", " << expected[i] << " wanted";
            }
        }
    }

    cVeloPackManager* packs = nullptr;
    cVeloEntryPack* entry = nullptr;
};

// A step of a sequence: its calls, then the list each screen shows.
struct Step
{
    const char* name;
    std::function<void()> calls;
    std::vector<int> shown;
};

// The car selector loaded in the frame's background, walked with the car selection sequence's
// calls: the sample cars under the maker choice, the car list with its name panel and rival face
// panel, the colour choice and the gearbox each show the list of each call; nothing shows once
// the selector is released.
TEST_F(SelectScreensFrameTest, TheCarSelectorScreensShowTheListOfEachCall)
{
    selecttest::CarDatabase cars;
    for (int k = 0; k < 3; ++k) {
        cCarColor c;
        c.name = "Colour " + std::to_string(k);
        cars.car(0x0101).colors.push_back(c);
    }
    entry->requestInializeCarSelector();
    ASSERT_TRUE(framesUntil([this] { return entry->isAvailableCarSelector(); }));
    entry->setEnableMaker(0);
    entry->setEnableMaker(1);
    cVeloEntryPack* e = entry;
    const std::vector<Screen> screens = {
        {"sample cars", [e] { return e->carSample; }, "CAR010_make_car_sample_m", 0, 0, 0, {0, 3}},
        {"car list", [e] { return e->carSelect; }, "CAR020_type_menu_m", 0, 1, 0, {0, 3}},
        {"car name", [e] { return e->carName; }, "CAR020_type_car_name_m", 0, 0, 0, {0, 1, 2, 3}},
        {"rival face",
         [e] { return e->rivalFace ? e->rivalFace->effect : nullptr; },
         "CAR020_type_rivaltype_m",
         0,
         0,
         0,
         {0, 1, 3}},
        {"colours", [e] { return e->colorSelect; }, "CAR030_color_menu_m", 0, 1, 0, {0, 3}},
        {"gearbox",
         [e] { return e->missionSelect; },
         "CAR040_mission_menu_m",
         0,
         1,
         0,
         {0, 1, 2, 3, 4}},
    };
    const int H = kHIDDEN;
    const Step steps[] = {
        {"made: all hidden", [] {}, {H, H, H, H, H, H}},
        {"maker choice", [e] { e->startMaker(); }, {0, H, H, H, H, H}},
        {"next maker", [e] { e->incMaker(); }, {0, H, H, H, H, H}},
        {"maker decided", [e] { e->endMaker(); }, {H, H, H, H, H, H}},
        {"car list", [e] { e->startCar(); }, {H, 0, 0, 1, H, H}},
        {"next car", [e] { e->incCar(); }, {H, 0, 1, 1, H, H}},
        {"car decided", [e] { e->decideCar(); }, {H, 3, 2, 3, H, H}},
        {"car list ends", [e] { e->endCar(); }, {H, 3, 3, 3, H, H}},
        {"colours",
         [e] {
             e->setCarId(0x0101);
             e->startColor();
         },
         {H, 3, 3, 3, 0, H}},
        {"next colour", [e] { e->incColor(); }, {H, 3, 3, 3, 0, H}},
        {"colour decided", [e] { e->endColor(); }, {H, 3, 3, 3, 3, H}},
        {"gearbox", [e] { e->startMission(); }, {H, 3, 3, 3, 3, 0}},
        {"manual", [e] { e->changeMission(); }, {H, 3, 3, 3, 3, 1}},
        {"automatic", [e] { e->changeMission(); }, {H, 3, 3, 3, 3, 2}},
        {"manual again, decided",
         [e] {
             e->changeMission();
             e->endMission();
         },
         {H, 3, 3, 3, 3, 3}},
    };
    const std::vector<cVeloEffect*> others = {
        entry->background,  entry->secondBackground, entry->decoration,  entry->headLine,
        entry->makerSelect, entry->numberPlate,      entry->numberSelect};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.calls();
        expectShown(screens, s.shown, others);
    }
    EXPECT_EQ(entry->makerSelect->getMaker(), 1);
    EXPECT_EQ(entry->carSelect->getCurrentCar(), 6) << "the second model of the second maker";
    EXPECT_EQ(entry->colorSelect->slotCount, 3);
    EXPECT_TRUE(entry->missionSelect->manual);

    entry->destroyCarSelector();
    frames(32);
    const std::vector<uint32_t> frame = frameWithout(
        {entry->background, entry->secondBackground, entry->decoration, entry->headLine});
    for (const Screen& s : screens)
        for (uint32_t list : s.lists)
            EXPECT_FALSE(shows(frame, s.stem, s.trunk, s.branch, s.leaf, list))
                << "released: " << s.name << " list " << list;
}

// The course database as the course selection reads it: name, type, first file.
class ScopedCourses : public cCourseDB
{
public:
    struct Row
    {
        const char* name;
        int32_t type;
        const char* file;
    };
    explicit ScopedCourses(std::initializer_list<Row> rows) : saved(cCourseDB::_pInstance)
    {
        for (const Row& r : rows) {
            cCourseData c;
            std::snprintf(c.name, sizeof c.name, "%s", r.name);
            std::snprintf(c.sectionName, sizeof c.sectionName, "%s", r.name);
            c.courseType = r.type;
            std::snprintf(c.treePaths[0], sizeof c.treePaths[0], "%s", r.file);
            std::snprintf(c.dirNames[0], sizeof c.dirNames[0], "Clockwise");
            std::snprintf(c.dirNames[1], sizeof c.dirNames[1], "Counterclockwise");
            records.push_back(c);
        }
        count = int32_t(records.size());
        cCourseDB::_pInstance = this;
    }
    ~ScopedCourses() override { cCourseDB::_pInstance = saved; }
    cCourseDB* saved;
};

// The time-attack course selection loaded in the frame's background and walked with the
// condition sequence's calls: the course panel shows the list of each step, each menu its start
// list while it is asked and its end list after, the route picture the route at the cursor and
// the condition panel the weather and time chosen; in the battles the boost screen follows with
// its indicator lists and its decision effect.
TEST_F(SelectScreensFrameTest, TheTimeAttackSelectionShowsTheListsOfEachStep)
{
    ScopedCourses courses{{{"KIRIMI", 3, "a"},
                           {"SORAGATA", 0, "b"},
                           {"TSUKIHARA", 0, "c"},
                           {"HOSHIKAWA", -1, "d"},
                           {"MINEOKA", 1, "e"},
                           {"YUKISAWA", 2, "f"}}};
    cVeloCourseSelectTA select;
    ASSERT_EQ(select.requestLoad(), 1);
    afterRun = [&select] {
        if (!select.isCompletedLoad())
            select.updateLoadResource();
    };
    ASSERT_TRUE(framesUntil([&select] { return select.isCompletedLoad(); }));
    select.createEffect();
    ASSERT_NE(select.image, nullptr);
    cVeloCourseSelectTA* s = &select;
    const std::vector<Screen> screens = {
        {"course panel",
         [s] { return s->image; },
         "TOU000_course_base_m",
         0,
         0,
         0,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"course menu", [s] { return s->courseMenu; }, "TOU000_menu_m", 0, 0, 0, {0, 3}},
        {"route menu", [s] { return s->routeMenu; }, "TOU000_menu_m", 1, 0, 0, {0, 3}},
        {"weather menu", [s] { return s->weatherMenu; }, "TOU000_menu_m", 2, 0, 0, {0, 3}},
        {"time menu", [s] { return s->timeMenu; }, "TOU000_menu_m", 3, 0, 0, {0, 3}},
        {"route picture",
         [s] { return s->routeDirection; },
         "TOU020_route_direction_m",
         0,
         1,
         0,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"conditions",
         [s] { return s->condition; },
         "TOU000_course_condition_m",
         0,
         1,
         0,
         {0, 1, 2, 3, 4, 5}},
        {"condition frame",
         [s] { return s->condition; },
         "TOU000_course_condition_m",
         0,
         2,
         0,
         {0, 1}},
        {"boost decision",
         [s] { return s->image ? &s->image->boost : nullptr; },
         "TOU050_boost_selected_m",
         0,
         1,
         0,
         {0, 1, 2}},
    };
    cPlayer one;
    std::snprintf(one.data.name, sizeof one.data.name, "ONE");
    const int H = kHIDDEN;
    const Step steps[] = {
        {"made: all hidden", [] {}, {H, H, H, H, H, H, H, H, H}},
        {"course", [s] { s->start(); }, {0, 0, H, H, H, H, H, H, H}},
        {"course 4",
         [s] {
             s->cursor = 4;
             s->update(0xFFFF0004u);
         },
         {0, 0, H, H, H, H, H, H, H}},
        // No direction yet: the picture keeps its first list.
        {"route", [s] { s->startRoute(); }, {1, 3, 0, H, H, 0, H, H, H}},
        {"reverse route",
         [s] {
             s->cursor = 1;
             s->update(0x1FF10004u);
         },
         {1, 3, 0, H, H, 9, H, H, H}},
        // No weather yet: the conditions keep their first list.
        {"weather", [s] { s->startWeather(); }, {2, 3, H, 0, H, H, 0, 0, H}},
        {"rain",
         [s] {
             s->cursor = 1;
             s->update(0x11F10004u);
         },
         {2, 3, H, 0, H, H, 1, 0, H}},
        {"time", [s] { s->startTime(); }, {3, 3, H, H, 0, H, 1, 0, H}},
        {"day",
         [s] {
             s->cursor = 0;
             s->update(0x11010004u);
         },
         {3, 3, H, H, 0, H, 4, 0, H}},
        {"ended", [s] { s->end(); }, {H, 3, H, H, H, H, H, H, H}},
        {"boost screen",
         [s, &one] { s->startBoost(0x11110004u, &one, nullptr); },
         {5, 3, H, H, H, H, H, H, H}},
        {"first boost on",
         [s] { s->updateBoost(true, false, false); },
         {6, 3, H, H, H, H, H, H, H}},
        {"boost decided", [s] { s->updateBoost(true, false, true); }, {7, 3, H, H, H, H, H, H, H}},
        {"decision effect", [s] { s->startDecidedEffect(true); }, {7, 3, H, H, H, H, H, H, 2}},
        {"boost ends", [s] { s->endBoost(); }, {H, 3, H, H, H, H, H, H, 2}},
    };
    std::vector<cVeloEffect*> others = packEffects();
    others.insert(others.end(), {select.record, select.captions, select.youSelect});
    for (const Step& st : steps) {
        SCOPED_TRACE(st.name);
        st.calls();
        expectShown(screens, st.shown, others);
        if (HasFatalFailure())
            break;
    }
    EXPECT_EQ(select.image->firstBoost, 1);
    EXPECT_EQ(select.condition->weather, 1);
    EXPECT_EQ(select.condition->time, 0);
    afterRun = nullptr;
    select.destroy();
}

// The rival database of the story's choice, installed while it lives.
class ScopedRivals : public cRivalDB
{
public:
    ScopedRivals() : saved(cRivalDB::_pInstance) { cRivalDB::_pInstance = this; }
    ~ScopedRivals() override { cRivalDB::_pInstance = saved; }
    void prepare() override {}
    // A rival of the course in slot `slot`, position `position` of the battle status.
    void add(const char* key, uint32_t course, int face, uint32_t slot, uint32_t position)
    {
        cRivalData r;
        std::snprintf(r.sectionName, sizeof r.sectionName, "%s", key);
        r.courseCode = course;
        r.secondCourseCode = course | 1u << 28;
        r.veloIndex = face;
        r.stars = 2;
        r.carId = 0x0100;
        r.rivalId = slot << 8 | position << 16;
        records.push_back(r);
        recordCount = int32_t(records.size());
    }
    cRivalDB* saved;
};

// The story's selection on the pack's course-selection sub-pack, with the calls of the rival
// sequence and its 20-second limit: the course panel and menu, then, once the rival pictures have
// loaded in the background, the rival choice shows the list of the rival at the cursor and each
// defeat mark the mark of its rival's result; the time limit shows throughout, its counter holds
// the seconds left on the frame clock, and it runs out after 20 s of frames.
TEST_F(SelectScreensFrameTest, TheStoryRivalChoiceShowsTheRivalAndDefeatMarksWithinItsTimeLimit)
{
    ScopedCourses courses{{{"KIRIMI", 3, "a"},
                           {"SORAGATA", 0, "b"},
                           {"TSUKIHARA", 0, "c"},
                           {"HOSHIKAWA", 1, "d"},
                           {"MINEOKA", 1, "e"},
                           {"YUKISAWA", 2, "f"}}};
    constexpr uint32_t kCOURSE = 3;
    ScopedRivals rivals;
    for (uint32_t i = 0; i < 3; ++i)
        rivals.add(("RIVAL_" + std::to_string(i)).c_str(), kCOURSE, 10 + int(i), kCOURSE, i);
    cGameSession session;
    session.initialize();
    cGameSession* savedSession = cGameSession::_pInstance;
    cGameSession::_pInstance = &session;
    // Rival 0 not beaten, rival 1 beaten, rival 2 beaten again.
    session.getPlayer()->data.rivalBattle.results[kCOURSE] = 2u << 4 | 3u << 8;
    const std::vector<const cRivalData*> offered = {&rivals.records[0], &rivals.records[1],
                                                    &rivals.records[2]};

    // The sequence's start: the head line, the sub-pack and its layouts, the time limit.
    entry->setHeadLineName(19, false);
    entry->startCourseSelect();
    cVeloCourseSelectSubPack* sub = entry->getCourseSelect();
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->requestLoadCourseSelector(), 1);
    cVeloTimeLeft* timeLeft = createTimeLeft(false);
    timeLeft->startTimer(seqRivalSelectSeconds, 10);
    const int32_t started = cTimer::now();
    afterRun = [timeLeft] { timeLeft->updateTimer(); };
    ASSERT_TRUE(framesUntil([sub] { return sub->isCourseSelectorAvaiable(); }));
    sub->startCourseSelectVIRA({{int32_t(kCOURSE), offered}});
    ASSERT_EQ(sub->requestLoadRivalSelector(), 1);

    const std::vector<Screen> screens = {
        {"course panel", [sub] { return sub->image; }, "TOU000_course_base_m", 0, 0, 0, {8, 9}},
        {"course menu", [sub] { return sub->menu; }, "TOU000_menu_m", 0, 0, 0, {0, 3}},
        {"rival choice",
         [sub] { return sub->rivalSelect; },
         "K020_rival_menu_m",
         0,
         0,
         0,
         {8, 9, 10, 11, 12, 13, 14, 15}},
        {"mark of rival 2",
         [sub] { return sub->rivalSelect ? sub->rivalSelect->marks : nullptr; },
         "K020_rival_defeat_mark_m",
         0,
         1,
         0,
         {0, 1, 2, 3, 4}},
        {"mark of rival 1",
         [sub] { return sub->rivalSelect ? sub->rivalSelect->marks : nullptr; },
         "K020_rival_defeat_mark_m",
         0,
         1,
         1,
         {0, 1, 2, 3, 4}},
        {"mark of rival 0",
         [sub] { return sub->rivalSelect ? sub->rivalSelect->marks : nullptr; },
         "K020_rival_defeat_mark_m",
         0,
         1,
         2,
         {0, 1, 2, 3, 4}},
        {"mark without a rival",
         [sub] { return sub->rivalSelect ? sub->rivalSelect->marks : nullptr; },
         "K020_rival_defeat_mark_m",
         0,
         1,
         3,
         {0, 1, 2, 3, 4}},
        {"time limit", [timeLeft] { return timeLeft; }, "Common_basic_m", 1, 0, 0, {0}},
    };
    const int H = kHIDDEN;
    const Step steps[] = {
        {"course choice", [] {}, {8, 0, H, H, H, H, H, 0}},
        {"course decided, rival pictures requested",
         [sub] {
             sub->setCourseCursor(long(kCOURSE));
             sub->decideCourseVIRA();
             sub->requestLoadRival(kCOURSE);
         },
         {9, 3, H, H, H, H, H, 0}},
        // The first rival at the cursor: marks of the others' results.
        {"rival choice",
         [this, &offered, sub] {
             ASSERT_TRUE(framesUntil(
                 [sub] { return sub->isRivalSelectorAvaiable() && sub->isRivalAvaiable(); }));
             sub->startRival(offered);
         },
         {9, 3, 12, 4, 3, 0, 0, 0}},
        {"beaten rival", [sub] { sub->setRivalCursor(1); }, {9, 3, 11, 4, 1, 0, 0, 0}},
        {"rival beaten again", [sub] { sub->setRivalCursor(2); }, {9, 3, 10, 2, 3, 0, 0, 0}},
        {"rival decided", [sub] { sub->decideRival(); }, {9, 3, 10, 2, 3, 0, 0, 0}},
    };
    std::vector<cVeloEffect*> others = packEffects();
    for (const Step& st : steps) {
        SCOPED_TRACE(st.name);
        st.calls();
        ASSERT_FALSE(HasFatalFailure());
        expectShown(screens, st.shown, others);
    }
    EXPECT_EQ(sub->rivalCourse, kCOURSE);

    // The limit on the frame clock: the counter's value is the whole seconds left (the last
    // second's fraction counted), its digits turn red below 10, and the choice's time runs out
    // once the 20 s and that second have passed, not before.
    const _vlkMomBase* counter =
        timeLeft->getMomOfKind(cVeloTimeLeft::kCOUNTER_CODE, cVeloEffect::kID_COUNTER_DRAW);
    ASSERT_NE(counter, nullptr);
    const auto digitGreen = [counter] {
        const VlkMomParamView& v = counter->param();
        const uint32_t* head = v.follow<uint32_t>(19, 2);
        const uint32_t* entries =
            head && head[0] ? v.recordAt<uint32_t>(head[1], head[0]) : nullptr;
        const uint32_t* entry = entries ? v.recordAt<uint32_t>(entries[0], 2) : nullptr;
        const uint32_t* rec = entry ? v.recordAt<uint32_t>(entry[1], 7) : nullptr;
        float green = -1.0f;
        if (rec)
            std::memcpy(&green, &rec[5], sizeof green);
        return green;
    };
    const auto runUntil = [this, started](int32_t elapsed) {
        while (cTimer::now() - started < elapsed)
            frames(16);
    };
    struct Moment
    {
        int32_t elapsed;
        int32_t shown;
        float green;
    };
    for (const Moment& m :
         {Moment{10500, 10, 1.0f}, Moment{11500, 9, 0.25f}, Moment{20500, 0, 0.25f}}) {
        runUntil(m.elapsed);
        SCOPED_TRACE(cTimer::now() - started);
        EXPECT_FALSE(timeLeft->isExpired());
        EXPECT_EQ(timeLeft->shownSeconds, m.shown);
        // The layouts tick in the frame before the update of the test's afterRun.
        frames(16);
        EXPECT_EQ(counter->param().s32(18), m.shown) << "the counter's value";
        EXPECT_FLOAT_EQ(digitGreen(), m.green) << "white, then red in the warning period";
    }
    runUntil(seqRivalSelectSeconds * 1000 + 984);
    EXPECT_FALSE(timeLeft->isExpired()) << "within the last second";
    runUntil(seqRivalSelectSeconds * 1000 + 1000);
    EXPECT_TRUE(timeLeft->isExpired());
    // Read alone: the marks' leaves share the row of places with it.
    std::vector<cVeloEffect*> besides = others;
    besides.insert(besides.end(),
                   {sub->image, sub->menu, sub->rivalSelect, sub->rivalSelect->marks});
    EXPECT_TRUE(shows(frameWithout(besides), "Common_basic_m", 1, 0, 0, 0)) << "shown until erased";
    timeLeft->eraseTimer();
    EXPECT_FALSE(shows(frameWithout(besides), "Common_basic_m", 1, 0, 0, 0)) << "erased";

    sub->endRival();
    frames(32);
    const std::vector<uint32_t> frame = frameWithout(others);
    for (uint32_t list = 8; list <= 15; ++list)
        EXPECT_FALSE(shows(frame, "K020_rival_menu_m", 0, 0, 0, list)) << "ended, list " << list;
    afterRun = nullptr;
    disposeTimeLeft(timeLeft);
    entry->endCourseSelect();
    cGameSession::_pInstance = savedSession;
    session.destroy();
}

// The boost screen's texts with the game's outline fonts.
class BoostTextFrame : public textink::TextFrameTest
{};

// The boost screen after the time-attack selection loaded in the frame: both players' names and
// their boost choices ("ON", "OFF") draw in white as the same texts put with the arrays' fonts;
// the choices swapped differ.
TEST_F(BoostTextFrame, TheNamesAndBoostChoicesDrawAsTheFontsPutThem)
{
    using textink::countInk;
    using textink::differing;
    cVeloCourseSelectTA select;
    ASSERT_EQ(select.requestLoad(), 1);
    afterRun = [&select] {
        if (!select.isCompletedLoad())
            select.updateLoadResource();
    };
    for (int i = 0; i < 1500 && !select.isCompletedLoad(); ++i) {
        frames(16);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ASSERT_TRUE(select.isCompletedLoad());
    afterRun = nullptr;
    select.createEffect();
    // The record board stays up; its texts are no part of this read.
    select_screen::hide(*select.record);
    cPlayer one, two;
    std::snprintf(one.data.name, sizeof one.data.name, "ONE");
    std::snprintf(two.data.name, sizeof two.data.name, "TWO");
    select.startBoost(0x11110004u, &one, &two);
    select.updateBoost(true, false, false);
    frames(32);
    const auto array = [&select](long code) {
        return static_cast<const cVlmOlfArray*>(
            select.image->getMomOfKind(code, cVeloEffect::kID_OLF_ARRAY_TEXT));
    };
    const cVlmOlfArray* choices = array(21);
    const cVlmOlfArray* names = array(22);
    ASSERT_NE(choices, nullptr);
    ASSERT_NE(names, nullptr);
    ASSERT_GE(choices->count(), 2u);
    ASSERT_GE(names->count(), 2u);
    EXPECT_STREQ(choices->entries[0].text, "ON");
    EXPECT_STREQ(choices->entries[1].text, "OFF");
    EXPECT_STREQ(names->entries[0].text, "ONE");
    EXPECT_STREQ(names->entries[1].text, "TWO");
    std::vector<std::pair<const _sOlfFont*, std::string>> texts = {{choices->fonts[0], "ON"},
                                                                   {choices->fonts[1], "OFF"},
                                                                   {names->fonts[0], "ONE"},
                                                                   {names->fonts[1], "TWO"}};
    frame();
    const std::vector<bool> shown = textink::inkOf(textink::readFrame());
    EXPECT_GE(countInk(shown), 60) << "the texts' white ink";
    EXPECT_LE(differing(shown, inkPutInstead(select.image, texts)), countInk(shown) / 20)
        << "against the fonts' own puts";
    std::vector<std::pair<const _sOlfFont*, std::string>> swapped = texts;
    swapped[0].second = "OFF";
    swapped[1].second = "ON";
    EXPECT_GE(differing(shown, inkPutInstead(select.image, swapped)), 10)
        << "swapped choices differ";
    select.destroy();
}

// The car name panel's texts with the game's outline fonts, on the entry pack's car selector.
class CarNameTextFrame : public textink::TextFrameTest
{
protected:
    void SetUp() override
    {
        TextFrameTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        packs = cVeloPackManager::get();
        ASSERT_NE(packs, nullptr);
        packs->setCurrent(cVeloPackManager::AP_ENTRY);
        entry = packs->getEntryPack();
        ASSERT_NE(entry, nullptr);
        entry->initialize();
        entry->initialised = 1;
    }
    void TearDown() override
    {
        if (entry) {
            entry->destroy();
            packs->setCurrent(cVeloPackManager::AP_NONE);
        }
        TextFrameTest::TearDown();
    }

    cVeloPackManager* packs = nullptr;
    cVeloEntryPack* entry = nullptr;
};

// The car list's name panel: the drive system and the gearbox text the car selection sequence
// writes, and the car's name from the car database, draw in white as the same texts put with
// the modules' fonts; another drive system differs.
TEST_F(CarNameTextFrame, TheDriveAndGearboxTextsDrawAsTheFontsPutThem)
{
    using textink::countInk;
    using textink::differing;
    selecttest::CarDatabase cars;
    entry->requestInializeCarSelector();
    for (int i = 0; i < 1500 && !entry->isAvailableCarSelector(); ++i) {
        frames(16);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ASSERT_TRUE(entry->isAvailableCarSelector());
    entry->setEnableMaker(0);
    entry->startMaker();
    entry->endMaker();
    entry->startCar();
    entry->setDriveSystem("4WD");
    entry->setSpeedSystem("6 SPEED");
    // The rival face panel's names and the pack's head line are no part of this read.
    textink::HiddenEffects others({entry->rivalFace->effect, entry->headLine, entry->carSelect,
                                   entry->background, entry->secondBackground});
    frames(32);
    const auto array = [this](long code) {
        return static_cast<const cVlmOlfArray*>(
            entry->carName->getMomOfKind(code, cVeloEffect::kID_OLF_ARRAY_TEXT_EX));
    };
    const cVlmOlfArray* drive = array(cVeloCarName::kCODE_DRIVE);
    const cVlmOlfArray* speed = array(cVeloCarName::kCODE_SPEED);
    ASSERT_NE(drive, nullptr);
    ASSERT_NE(speed, nullptr);
    ASSERT_GE(drive->count(), 1u);
    ASSERT_GE(speed->count(), 1u);
    EXPECT_STREQ(drive->entries[0].text, "4WD");
    EXPECT_STREQ(speed->entries[0].text, "6 SPEED");
    // Maker 0's first car, the one the car list opens on (flat index 0).
    const auto* name = static_cast<const cVlmOlfLaidText*>(
        entry->carName->getMomOfKind(cVeloCarName::kCODE_NAME, cVeloEffect::kID_OLF_DRAW_EX));
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->text, "Maker 0 model 0");
    const std::vector<std::pair<const _sOlfFont*, std::string>> texts = {
        {drive->fonts[0], "4WD"}, {speed->fonts[0], "6 SPEED"}, {name->font, "Maker 0 model 0"}};
    frame();
    const std::vector<bool> shown = textink::inkOf(textink::readFrame());
    EXPECT_GE(countInk(shown), 60) << "the texts' white ink";
    EXPECT_LE(differing(shown, inkPutInstead(entry->carName, texts)), countInk(shown) / 20)
        << "against the fonts' own puts";
    std::vector<std::pair<const _sOlfFont*, std::string>> other = texts;
    other[0].second = "FR";
    EXPECT_GE(differing(shown, inkPutInstead(entry->carName, other)), 10)
        << "another drive differs";
}

} // namespace
