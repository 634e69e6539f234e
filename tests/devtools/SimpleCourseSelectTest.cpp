// The simple course select on a sequence manager of its own over a course database built in the
// test: the course codes it hands its parent, its steps back and forth, the lists it skips.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "cabinet/cUi.h"
#include "devtools/seqSimpleCourseSelect.h"
#include "engine/render/sFix.h"
#include "engine/system/sSystem.h"
#include "player/database/cCourseDB.h"

namespace {

// An aggregate, so a test can write its whole database as brace lists of name, type and model.
struct CourseRow
{
    const char* name;
    // The value -1 keeps the course out of the list. The low four bits go into the code, so 0x25
    // arrives there as 5.
    int32_t type;
    // False leaves the first model file as a new cCourseData has it; the chooser then lists the
    // course but disabled.
    bool model;
};

// The parent that starts the chooser and keeps the code it hands back.
class Parent : public cSequence
{
public:
    // The chooser is registered under this sequence's own slot, where the parent itself was
    // registered with -1. That link is what brings the chooser's code back to
    // childTerminationHandler.
    void onCreate(void*) override
    {
        chooser = new seqSimpleCourseSelect;
        cSequenceManager::_pInstance->regist(chooser, slot);
    }
    void childTerminationHandler(long, long code) override
    {
        received = int32_t(code);
        ended = true;
        // The chooser has ended by now, so its pointer is dropped; a test must read what it wants
        // from the lists before the last decision.
        chooser = nullptr;
    }
    seqSimpleCourseSelect* chooser = nullptr;
    int32_t received = 0;
    bool ended = false;
};

class SimpleCourseSelectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cSequenceManager::_pInstance = &manager;
        cUi::pInstance = &ui;
        cCourseDB::_pInstance = &db;
        _sSystem::ulFlags |= _sSystem::kFLAG_FIX_ACTIVE;
        _sFix::clear();
    }
    // The parent has to go while the manager, ui and database pointers are still set, because the
    // frames that clear it out run through them. A test that removed its parent itself leaves
    // parentSlot at -1, and that step is passed over.
    void TearDown() override
    {
        if (parentSlot >= 0 && manager.get(parentSlot)) {
            manager.forceTerminate(parentSlot);
            manager.get(parentSlot)->kill();
            // A killed sequence leaves the order during later ticks, so frames run until none is
            // left, five at most so that a stuck one cannot hang the test.
            for (int i = 0; i < 5 && manager.orderCount > 0; ++i)
                frame();
        }
        _sFix::clear();
        _sSystem::ulFlags &= ~uint32_t(_sSystem::kFLAG_FIX_ACTIVE);
        cCourseDB::_pInstance = nullptr;
        cUi::pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
    }
    void courses(const std::vector<CourseRow>& rows)
    {
        db.records.clear();
        for (const CourseRow& row : rows) {
            // A new record for each row: a row without a model must not inherit the file name of
            // the row before it.
            cCourseData record;
            std::snprintf(record.name, sizeof record.name, "%s", row.name);
            std::snprintf(record.dirNames[0], sizeof record.dirNames[0], "%s up", row.name);
            std::snprintf(record.dirNames[1], sizeof record.dirNames[1], "%s down", row.name);
            record.courseType = row.type;
            if (row.model)
                std::snprintf(record.modelSets[0].files[0], 128, "%s.efo", row.name);
            db.records.push_back(record);
        }
        // The count is held apart from the vector and must follow it, down to 0 for an empty list.
        db.count = int32_t(db.records.size());
    }
    // The small set's order: URAMICHI is hidden (type -1), so the list's index 1 is record 2.
    void smallSet()
    {
        // List index to record: 0 is record 0, 1 is record 2, 2 is record 3 (listed but disabled)
        // and 3 is record 4. The code carries the record number, not the list index.
        courses({{"MOUNTAIN", 2, true},
                 {"URAMICHI", -1, true},
                 {"HIGHWAY", 3, true},
                 {"NOMODEL", 1, false},
                 {"WIDETYPE", 0x25, true}});
    }
    // Runs one tick with these key bits down and returns the text lines queued in it. The lines
    // are cleared before the tick, so the count is this frame's alone, and the bits are dropped
    // after it, so a key lasts one frame.
    unsigned long frame(uint32_t trigger = 0)
    {
        ui._ulTrigger = trigger;
        _sFix::clear();
        cTimer::advanceFrame(cTimer::readClock());
        manager.routine(false);
        ui._ulTrigger = 0;
        return _sFix::getEntryCount();
    }
    Parent* start()
    {
        auto* parent = new Parent;
        parentSlot = manager.regist(parent, -1);
        frame(); // the parent's create registers the chooser
        frame(); // the chooser's create
        return parent;
    }
    // Keys one frame each, then frames until the parent has the code.
    int32_t run(Parent* parent, const std::vector<uint32_t>& keys)
    {
        // No idle frame is needed between keys: a state chosen in one tick is in force at the
        // start of the next, so four START words in a row decide the four steps.
        for (uint32_t key : keys)
            frame(key);
        // Ten frames at most, so a chooser that never ends fails the expectation below instead of
        // looping.
        for (int i = 0; i < 10 && !parent->ended; ++i)
            frame();
        EXPECT_TRUE(parent->ended);
        return parent->received;
    }

    cTimer timer;
    cSequenceManager manager;
    cUi ui;
    cCourseDB db;
    // The value -1 tells TearDown that there is no parent to remove.
    int32_t parentSlot = -1;
};

constexpr uint32_t kUP = seqSimpleCourseSelect::kUP_BIT;
constexpr uint32_t kDOWN = seqSimpleCourseSelect::kDOWN_BIT;
// START and GAS both decide the current step.
constexpr uint32_t kSTART = 0x1;
constexpr uint32_t kGAS = 0x10;
// ESC, BRAKE and VIEW each go back one step, and going back wins when a decide bit is down in the
// same frame.
constexpr uint32_t kESC = 0x8;
constexpr uint32_t kBRAKE = 0x20;
constexpr uint32_t kVIEW = 0x2;

TEST_F(SimpleCourseSelectTest, CourseCodes)
{
    const struct
    {
        const char* name;
        // One word a frame. Where a word holds a move and a decide bit, the cursor moves first and
        // the new item is decided, so DOWN with START picks item 1.
        std::vector<uint32_t> keys;
        // From the low end: the record number in the lowest byte, the type in bits 16 to 19, night
        // in bit 20, rain in bit 24, reverse in bit 28. So 0x11120000 is record 0, type 2, with
        // night, rain and reverse.
        uint32_t code;
    } cases[] = {
        {"decided at once: the first course, direction 0, day, clear", {kSTART, kSTART, kSTART,
                                                                          kSTART},
         0x00020000},
        {"the accelerator decides too", {kGAS, kGAS, kGAS, kGAS}, 0x00020000},
        {"night", {kSTART, kSTART, kDOWN | kSTART, kSTART}, 0x00120000},
        {"rain", {kSTART, kSTART, kSTART, kDOWN | kSTART}, 0x01020000},
        {"reverse", {kSTART, kDOWN | kSTART, kSTART, kSTART}, 0x10020000},
        {"night, rain and reverse", {kSTART, kDOWN | kSTART, kDOWN | kSTART, kDOWN | kSTART},
         0x11120000},
        {"past the hidden record: the database index 2 with its type 3",
         {kDOWN | kSTART, kSTART, kSTART, kSTART}, 0x00030002},
        {"the disabled record is skipped: down twice is WIDETYPE, its type cut to 4 bits",
         {kDOWN, kDOWN | kSTART, kSTART, kSTART, kSTART}, 0x00050004},
        {"up from the first wraps to the last", {kUP | kSTART, kSTART, kSTART, kSTART},
         0x00050004},
        {"back over decide", {kSTART, kSTART, kESC | kGAS, kSTART, kSTART, kSTART}, 0x00020000},
        {"back from the time step keeps the direction cursor",
         {kSTART, kDOWN | kSTART, kBRAKE, kSTART, kSTART, kSTART}, 0x10020000},
        {"accelerator and brake in one frame of the time step only go back",
         {kSTART, kSTART, kGAS | kBRAKE, kSTART, kSTART, kSTART}, 0x00020000},
        {"view change is back too; back in the course step does nothing",
         {kVIEW, kSTART, kVIEW, kSTART, kSTART, kSTART, kSTART}, 0x00020000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        smallSet();
        Parent* parent = start();
        EXPECT_EQ(uint32_t(run(parent, c.keys)), c.code);
        // Waits until the parent alone is left in the order, then removes it too, so that the next
        // case starts on an empty manager.
        for (int i = 0; i < 5 && manager.orderCount > 1; ++i)
            frame();
        manager.get(parentSlot)->kill();
        for (int i = 0; i < 5 && manager.orderCount > 0; ++i)
            frame();
        ASSERT_EQ(manager.orderCount, 0);
        parentSlot = -1;
    }
}

TEST_F(SimpleCourseSelectTest, ListsAndStepsAsDrawn)
{
    smallSet();
    Parent* parent = start();
    seqSimpleCourseSelect* chooser = parent->chooser;
    ASSERT_NE(chooser, nullptr);
    ASSERT_NE(chooser->courseSelecter, nullptr);
    std::vector<std::string> labels;
    std::vector<bool> enabled;
    for (long i = 0; i < chooser->courseSelecter->getSize(); ++i) {
        labels.push_back(chooser->courseSelecter->getItem(i)->label);
        enabled.push_back(chooser->courseSelecter->getItem(i)->enable);
    }
    // The hidden course is missing altogether, while the one without a model keeps its place and
    // is merely disabled.
    EXPECT_EQ(labels, (std::vector<std::string>{"MOUNTAIN", "HIGHWAY", "NOMODEL", "WIDETYPE"}));
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, false, true}));
    EXPECT_STREQ(chooser->name, "SimpleCourseSelect");
    // Lines a frame: the header and a row per item of each open list.
    EXPECT_EQ(frame(), 5u) << "state 1: the course list";
    frame(kDOWN | kSTART);
    EXPECT_EQ(chooser->nextState, seqSimpleCourseSelect::STATE_DIRECTION) << "from the next tick";
    // The course list stays on screen under the new one: a header and four courses, then a header
    // and two directions, 8 lines.
    EXPECT_EQ(frame(), 5u + 3u);
    EXPECT_EQ(chooser->state, seqSimpleCourseSelect::STATE_DIRECTION);
    EXPECT_STREQ(chooser->dirSelecter->getItem(1)->label, "HIGHWAY down");
    frame(kDOWN | kSTART);
    EXPECT_EQ(frame(), 5u + 3u + 3u);
    EXPECT_STREQ(chooser->timeSelecter->getItem(0)->label, "\x92\x8B");
    EXPECT_STREQ(chooser->timeSelecter->getItem(1)->label, "\x96\xE9");
    frame(kSTART);
    EXPECT_EQ(frame(), 5u + 3u + 3u + 3u);
    EXPECT_STREQ(chooser->weatherSelecter->getItem(0)->label, "\x90\xB0");
    EXPECT_STREQ(chooser->weatherSelecter->getItem(1)->label, "\x89\x4A");
    // Escape is read in the weather step; the further frame lets the step change take effect
    // before the state is checked.
    frame(kESC);
    frame();
    EXPECT_EQ(chooser->state, seqSimpleCourseSelect::STATE_TIME);
    EXPECT_EQ(chooser->weatherSelecter, nullptr) << "going back deletes the later list";
    EXPECT_EQ(chooser->timeSelecter->getCursor(), 0) << "the time cursor where it was";
    frame(kSTART);
    // Read straight after the deciding frame, so the new list must exist by the end of that tick.
    EXPECT_EQ(chooser->weatherSelecter->getCursor(), 0) << "rebuilt with its cursor on item 0";
    // Reverse from the direction step, type 3 and record 2 from HIGHWAY, with time and weather
    // left at item 0.
    EXPECT_EQ(uint32_t(run(parent, {kSTART})), 0x10030002u);
}

// The search for the next enabled item must give up when there is none and leave the cursor on 0.
TEST_F(SimpleCourseSelectTest, EveryCourseDisabledOrNone)
{
    courses({{"A", 0, false}, {"B", 1, false}});
    Parent* parent = start();
    seqSimpleCourseSelect* chooser = parent->chooser;
    EXPECT_EQ(chooser->courseSelecter->getCursor(), 0);
    frame(kUP);
    EXPECT_EQ(chooser->courseSelecter->getCursor(), 0);
    frame(kDOWN);
    EXPECT_EQ(chooser->courseSelecter->getCursor(), 0);
    manager.get(parentSlot)->kill();
    for (int i = 0; i < 5 && manager.orderCount > 0; ++i)
        frame();
    parentSlot = -1;

    courses({});
    parent = start();
    chooser = parent->chooser;
    EXPECT_EQ(chooser->courseSelecter->getSize(), 0);
    // With no items, neither a move nor a decision may touch an entry, and the step stays where it
    // is.
    for (uint32_t key : {kUP, kDOWN, kSTART, kSTART})
        frame(key);
    EXPECT_EQ(chooser->state, seqSimpleCourseSelect::STATE_COURSE)
        << "no course: nothing to decide, no crash";
    EXPECT_FALSE(parent->ended);
}

TEST_F(SimpleCourseSelectTest, LongNamesAndManyRecordsAreBounded)
{
    // One byte holds records 0 to 255, so the 44 records past those are left out of the list.
    std::vector<CourseRow> rows(300, CourseRow{"R", 0, true});
    courses(rows);
    // A name filling its field without a terminator.
    std::memset(db.records[0].name, 'N', sizeof db.records[0].name);
    Parent* parent = start();
    seqSimpleCourseSelect* chooser = parent->chooser;
    EXPECT_EQ(chooser->courseSelecter->getSize(), 256) << "the code's byte names 256 records";
    // The copy must stop at the end of the name field, as no terminator is there to stop it.
    EXPECT_EQ(std::string(chooser->courseSelecter->getItem(0)->label), std::string(32, 'N'));
    // Up from item 0 wraps to the last listed item, 255, not to record 299.
    frame(kUP | kSTART);
    EXPECT_EQ(uint32_t(run(parent, {kSTART, kSTART, kSTART})) & 0xFFu, 255u);
}

} // namespace
