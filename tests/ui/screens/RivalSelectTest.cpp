// The story's rival choice and its defeat marks on the generated layouts, with a course table, a
// rival database and the current player's battle results of the test's own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/database/cCourseDB.h"
#include "player/database/cRivalDB.h"
#include "render/objects/cResourceStorage.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/layout/cVeloData.h"
#include "ui/screens/SelectScreen.h"
#include "ui/screens/cVeloRivalSelect.h"

namespace {

using screentest::GameLayoutScope;
using screentest::packet;
using screentest::packetText;

// Runs the rival choice and its marks without the pack that normally owns them, and compares the
// packets, switches and file names they produce. Courses and Rivals put themselves in place of the
// global databases while they live and restore the previous pointer when destroyed, so nested ones
// must end in reverse order. The fixture adds a session whose battle results decide between a
// rival's first and second course. A test then builds a RivalChoice, hands it the rivals, starts
// it and ticks once before reading what it shows.
class Courses : public cCourseDB
{
public:
    explicit Courses(std::vector<const char*> sections) : saved(cCourseDB::_pInstance)
    {
        for (const char* s : sections) {
            cCourseData c;
            std::strncpy(c.sectionName, s, sizeof c.sectionName - 1);
            std::strncpy(c.dirNames[0], "Clockwise", sizeof c.dirNames[0] - 1);
            std::strncpy(c.dirNames[1], "Counterclockwise", sizeof c.dirNames[1] - 1);
            records.push_back(c);
        }
        count = int32_t(records.size());
        cCourseDB::_pInstance = this;
    }
    ~Courses() override { cCourseDB::_pInstance = saved; }
    cCourseDB* saved;
};

class Rivals : public cRivalDB
{
public:
    Rivals() : saved(cRivalDB::_pInstance) { cRivalDB::_pInstance = this; }
    ~Rivals() override { cRivalDB::_pInstance = saved; }
    // Does nothing, so the records are just those the test adds.
    void prepare() override {}
    // A rival of a course in slot `slot`, position `position` of the battle status.
    void add(const char* key, uint32_t course, uint32_t second, int face, int stars, uint16_t car,
             uint32_t slot, uint32_t position)
    {
        cRivalData r;
        std::strncpy(r.sectionName, key, sizeof r.sectionName - 1);
        r.courseCode = course;
        r.secondCourseCode = second;
        r.veloIndex = face;
        r.stars = stars;
        r.carId = car;
        // The slot starts at bit 8 and the position at bit 16: slot 3, position 2 gives 0x20300.
        r.rivalId = slot << 8 | position << 16;
        records.push_back(r);
        recordCount = int32_t(records.size());
    }
    // At most n records, in the order added. The pointers lead into records, so a later add may
    // leave them dangling.
    std::vector<const cRivalData*> list(size_t n) const
    {
        std::vector<const cRivalData*> out;
        for (size_t i = 0; i < n && i < records.size(); ++i)
            out.push_back(&records[i]);
        return out;
    }
    cRivalDB* saved;
};

class RivalScreens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The scope has already built the resident layouts by now, so only misses from here on
        // count.
        cVeloEffect::resetSetterMisses();
        session.initialize();
        cGameSession::_pInstance = &session;
        // Six rivals of course 3, all in slot 3. The first course code is plain 3; the second is
        // 0x11100003, the same course with route 1 in the top bits and the weather and time
        // changed. Faces run from 10 to 15 and cars from 0x0100 to 0x0105.
        for (int i = 0; i < 6; ++i)
            rivals.add(("RIVAL_" + std::to_string(i)).c_str(), 3, 3 | 1u << 28 | 1u << 24 | 1u << 20,
                       10 + i, i, uint16_t(0x0100 + i), 3, uint32_t(i));
    }
    void TearDown() override
    {
        // Every setter of the rival screens reaches a module of their generated layouts.
        EXPECT_EQ(cVeloEffect::getSetterMissCount(), 0) << "misses:" << screentest::setterMisses();
        cGameSession::_pInstance = nullptr;
        session.destroy();
    }
    void setResult(int rival, uint32_t result)
    {
        // Each rival has four bits of the word for slot 3. The old value is cleared before the new
        // one is put in: rival 2 with result 3 sets 0x300, and rival 4 with result 2 adds 0x20000.
        // A result must fit in four bits.
        uint32_t& word = session.getPlayer()->data.rivalBattle.results[3];
        word = (word & ~(0xFu << (4 * rival))) | result << (4 * rival);
    }

    // Declared first so that it is built before the databases and destroyed after them.
    GameLayoutScope scope;
    Courses courses{{"KIRIMI", "SORAGATA", "TSUKIHARA", "HOSHIKAWA", "MINEOKA", "YUKISAWA"}};
    Rivals rivals;
    cGameSession session;
};

struct RivalSwitch
{
    uint32_t branch, leaf, list;
    bool operator==(const RivalSwitch&) const = default;
};

// Shows just the latest switch; when an object switches several leaves in a row, the earlier ones
// cannot be seen here.
RivalSwitch lastRivalSwitch(const cVeloObject& o)
{
    return {o.currentBranchId(), o.currentLeafId(), o.currentMomlistId()};
}

// The rival choice made as the sub-pack makes it, on trunk 0 of its layout held by an effect.
struct RivalChoice
{
    RivalChoice() : holder(VELO_GAMEPATH("K020_rival_menu_m"))
    {
        holder.initialize(0);
        // The holder is there for its layout data, so it is kept inactive and hidden itself.
        holder.active = holder.visible = 0;
        started = select.initialize(holder.getVeloData()->getDataInst(), 0, 1.0f);
    }
    ~RivalChoice()
    {
        // The choice was started on the holder's data instance, so it goes first.
        select.destroy();
        holder.destroy();
    }
    cVeloEffect holder;
    cVeloRivalSelect select;
    long started = 0;
};

TEST_F(RivalScreens, ARowIsTheFirstCourseOfItsName)
{
    EXPECT_STREQ(cVeloRivalSelect::findRow(3)->portrait, "K020_rival_portrait_borun_m.efo");
    EXPECT_EQ(cVeloRivalSelect::findRow(1)->faceOffset, 3);
    // A row answers to the place its course name has in the table: six names give 0 to 5, so 6
    // finds nothing. A row whose name is absent counts as -1, which is why -1 finds the first such
    // row further down.
    EXPECT_EQ(cVeloRivalSelect::findRow(4)->faceOffset, 4);
    EXPECT_EQ(cVeloRivalSelect::findRow(6), nullptr);
    EXPECT_EQ(cVeloRivalSelect::findRow(-1), nullptr) << "every row's course is in the table";
    {
        Courses doubled{{"SORAGATA", "SORAGATA"}};
        EXPECT_EQ(cVeloRivalSelect::findRow(1), nullptr) << "a name at an earlier place is passed";
        EXPECT_STREQ(cVeloRivalSelect::findRow(0)->course, "SORAGATA");
        EXPECT_STREQ(cVeloRivalSelect::findRow(-1)->course, "KIRIMI") << "absent from the table";
    }
    {
        Courses none{{}};
        EXPECT_STREQ(cVeloRivalSelect::findRow(-1)->course, "KIRIMI") << "an empty table";
    }
    screentest::Language english(false);
    EXPECT_STREQ(cVeloRivalSelect::findRow(2)->name, "E_K020_rival_name_L_ondra_wenro_m.efo");
    cResourceList list;
    cVeloRivalSelect::enumResourceList(3, list);
    ASSERT_EQ(list.getResourceNumber(), 3u);
    EXPECT_STREQ(list.getResourceName(2), "./data/VELOTRA/Resource/K020/K020_rival_car_borun_m.efo");
    // Empties the list so that the next call's three names are counted alone.
    list.destroy();
    setResult(0, 2); // the designated rival: the first of that course
    cVeloRivalSelect::enumResourceList(3, list);
    ASSERT_EQ(list.getResourceNumber(), 3u);
    EXPECT_STREQ(list.getResourceName(2), "./data/VELOTRA/Resource/K020/K020_rival_car_borun_2nd_m.efo");
    list.destroy();
}

TEST_F(RivalScreens, SixRivalsFillFaceSlotsTenToFifteenInReverse)
{
    // With n rivals, rival i takes slot n - i + 9. For six that is 15 down to 10; for four it is
    // 13 down to 10, and slots 14 and 15 must be cleared.
    for (size_t n : {size_t(6), size_t(4)}) {
        RivalChoice choice;
        ASSERT_EQ(choice.started, 1);
        cVeloRivalSelect& s = choice.select;
        s.setRivals(rivals.list(n));
        s.start(3, nullptr);
        EXPECT_EQ(lastRivalSwitch(s), (RivalSwitch{0, 0, 9}));
        s.changeCursor(1);
        EXPECT_EQ(packet(&s, 10), nullptr) << "nothing while the refresh is pending";
        // A step of zero is enough to carry out the refresh that start left pending.
        s.tick(0.0f);
        // The switch follows the face slot of the rival at the cursor: rival 1 gives 14 of six, 12
        // of four.
        EXPECT_EQ(lastRivalSwitch(s), (RivalSwitch{0, 0, uint32_t(n - 1 + 9)}));
        for (size_t i = 0; i < n; ++i) {
            const sSoftCtrlPacket* p = packet(&s, long(n - i + 9));
            ASSERT_NE(p, nullptr) << n << " rival " << i;
            // Faces are stored one higher, because 0 stands for a cleared slot: rival 0 with face
            // 10 stores 11.
            EXPECT_EQ(p->value, 10 + long(i) + 1) << n << " rival " << i;
            EXPECT_EQ(s.getRivalID(long(i)), long(n - i + 9));
        }
        for (size_t slot = n + 10; slot <= 15; ++slot) {
            const sSoftCtrlPacket* p = packet(&s, long(slot));
            ASSERT_NE(p, nullptr) << n << " slot " << slot;
            EXPECT_EQ(p->value, 0) << "cleared: " << slot;
        }
        EXPECT_EQ(s.getPatternList(1, 0), 11) << "face 11, offset 0";
        EXPECT_EQ(s.getPatternList(6, 0), 6) << "car 0x0101 is flat 6";
        s.decide();
        EXPECT_EQ(lastRivalSwitch(s), (RivalSwitch{0, 0, uint32_t(n - 1 + 9)}));
        s.end();
        EXPECT_EQ(lastRivalSwitch(s), (RivalSwitch{0, 0, 10}));
    }
}

TEST_F(RivalScreens, ABeatenRivalShowsItsSecondCourseAndItsMarks)
{
    setResult(2, 3); // rival 2 beaten again
    setResult(4, 2); // rival 4 beaten
    for (bool japanese : {false, true}) {
        // Set before the choice is built and outliving it, so the whole life of the choice runs in
        // one language.
        screentest::Language language(japanese);
        RivalChoice choice;
        cVeloRivalSelect& s = choice.select;
        s.setRivals(rivals.list(6));
        s.start(3, nullptr);
        s.tick(0.0f);
        s.changeCursor(2);
        // The second course code: route 1, rain, night.
        EXPECT_EQ(packetText(&s, 4, 0), japanese ? "Counterclockwise" : "$x[14]Counterclockwise");
        EXPECT_EQ(packetText(&s, 4, 1), japanese ? select_screen::sjis("雨") : "$x[18]Rain");
        EXPECT_EQ(packetText(&s, 4, 2), japanese ? select_screen::sjis("夜") : "$x[18]Night");
        // Rival 0 has no result, so its first course code shows: route 0, clear, day.
        s.changeCursor(0);
        EXPECT_EQ(packetText(&s, 4, 0), japanese ? "Clockwise" : "Clockwise");
        EXPECT_EQ(packetText(&s, 4, 1), japanese ? select_screen::sjis("晴れ") : "$x[18]Clear");
        EXPECT_EQ(packetText(&s, 4, 2), japanese ? select_screen::sjis("昼") : "$x[18]Day");
        // Marks: leaf n - 1 - i of rival i; selected 1 (beaten) or 2 (again), else 3 or 4.
        s.changeCursor(4);
        EXPECT_EQ(lastRivalSwitch(*s.marks), (RivalSwitch{1, 0, 0})) << "rival 5, the last switched";
        s.marks->changeCursor(4);
        s.marks->swapMomlist(1, 9, 0, 1);
        // Shortening the list makes the rival of interest the last one switched, on leaf 0. With
        // five, rival 4 gets leaf 5 - 1 - 4 = 0, and with three, rival 2 gets 3 - 1 - 2 = 0.
        s.marks->rivals.resize(5);
        s.marks->changeCursor(4);
        EXPECT_EQ(lastRivalSwitch(*s.marks), (RivalSwitch{1, 0, 1})) << "rival 4 at the cursor, beaten";
        s.marks->rivals.resize(3);
        s.marks->changeCursor(0);
        EXPECT_EQ(lastRivalSwitch(*s.marks), (RivalSwitch{1, 0, 4})) << "rival 2 away from the cursor, beaten again";
    }
}

TEST_F(RivalScreens, ARouteOutsideTheCourseTableShowsASpace)
{
    char route[cVeloRivalSelect::kROUTE_SIZE];
    const char* weather = nullptr;
    const char* time = nullptr;
    // The low bits name course 3, which exists, but route 5 does not. The text becomes one space,
    // not an empty string, and course 200 below gives the same.
    cVeloRivalSelect::conditionTexts(3u | 5u << 28, route, &weather, &time);
    EXPECT_STREQ(route, " ");
    cVeloRivalSelect::conditionTexts(200u, route, &weather, &time);
    EXPECT_STREQ(route, " ") << "a course past the table";
}

} // namespace
