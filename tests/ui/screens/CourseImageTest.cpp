// The course panel on the generated "TOU000_course_base_m" with its boost effect: course texts by
// step, the arrows written into every module list's records, the rival portraits with beaten
// rivals dimmed, the boost screen from a course code, the boost indicators and the decision.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/database/cRivalDB.h"
#include "tests/ui/screens/CourseScreensTestSupport.h"
#include "ui/screens/cVeloCourseImage.h"

namespace {

using coursetest::HeldLayout;
using coursetest::layerColourId;
using coursetest::layerDisabled;
using coursetest::layerMotion;
using coursetest::layerPattern;
using coursetest::listColour;
using coursetest::pushed;
using screentest::GameLayoutScope;
using screentest::packetText;

// Stands in for the rival database singleton while it lives: the constructor saves the current
// instance pointer and installs this object, and the destructor puts the old one back. Declare it
// as a local so that the restore also runs when a test returns early.
class RivalTable : public cRivalDB
{
public:
    RivalTable() : saved(cRivalDB::_pInstance) { cRivalDB::_pInstance = this; }
    ~RivalTable() override { cRivalDB::_pInstance = saved; }
    void prepare() override {}
    // A rival of course slot `slot` at position `position`, portrait `face`.
    void add(const char* key, uint32_t slot, uint32_t position, int32_t face)
    {
        cRivalData r;
        std::snprintf(r.sectionName, sizeof r.sectionName, "%s", key);
        // The id packs three values: the running index before the push, the slot from bit 8 and
        // the position from bit 16. The third rival added, with slot 2 and position 2, gets 2 |
        // 0x200 | 0x20000 = 0x20202.
        r.rivalId = uint32_t(records.size()) | (slot << 8) | (position << 16);
        r.courseCode = slot;
        r.veloIndex = face;
        // This push may reallocate the vector, so pointers into records hold only once the last
        // rival has been added.
        records.push_back(r);
    }
    cRivalDB* saved;
};

// Member order matters here. HeldLayout looks its layout up in the manager's database when
// constructed and erases it there when destroyed, so scope is declared first and outlives both
// layouts. TearDown destroys the image while the layouts it was initialized from still exist.
class CourseImageTest : public ::testing::Test
{
protected:
    screentest::NoSetterMiss noSetterMiss;
    void SetUp() override
    {
        // A failing ASSERT here skips the test body, but gtest still calls TearDown, so destroy
        // also runs on an image whose initialize did not succeed.
        ASSERT_EQ(image.initialize(base.inst(), 0, 1.0f), 1);
        ASSERT_TRUE(image.initializeBoostEffect(boost.inst(), 1.0f));
    }
    void TearDown() override { image.destroy(); }

    GameLayoutScope scope;
    HeldLayout base{"TOU000_course_base_m"};
    HeldLayout boost{"TOU050_boost_selected_m"};
    cVeloCourseImage image;
};

TEST_F(CourseImageTest, ModuleSetsCollectTheLayoutsRecordsByNumber)
{
    // momSets is indexed by module code, and its size counts that code's records over all module
    // lists, not only those of the list now running.
    EXPECT_EQ(image.momSets[12].size(), 10u) << "layer draw 12 on each of ten module lists";
    EXPECT_EQ(image.momSets[1].size(), 10u);
    EXPECT_TRUE(image.momSets[10].empty()) << "no translate-soft module in the generated layout";
    EXPECT_FALSE(image.boost.visible);
    EXPECT_FALSE(image.boost.active);
    EXPECT_EQ(image.boost.currentBranchId(), 1u);
    EXPECT_EQ(image.boost.currentMomlistId(), 0u);
}

TEST_F(CourseImageTest, CourseStepTextsAndArrowsByCourse)
{
    // sub0 and sub1 are the numbers expected in entries 0 and 1 of code 5. Course 0 has its own
    // pair, while the other two courses tried share 61 for both.
    struct Case
    {
        int32_t course;
        long sub0, sub1;
    };
    const Case cases[] = {{0, 40, 41}, {2, 61, 61}, {5, 61, 61}};
    image.startTA();
    EXPECT_EQ(image.currentMomlistId(), 0u);
    EXPECT_EQ(image.state, cVeloCourseImage::STATE_COURSE);
    EXPECT_EQ(image.course, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.course);
        image.setCourse(c.course);
        // The texts are read back after a tick that follows setCourse. A step of 0.0f is enough to
        // have them pushed.
        image.tick(0.0f);
        for (long code : {1L, 2L, 3L})
            EXPECT_EQ(pushed(image, code), c.course);
        // Codes 4 and 6 carry the course number plus a fixed base: course 5 gives 5 + 32 = 37 here
        // and 5 + 8 = 13 for code 6.
        EXPECT_EQ(pushed(image, 4), c.course + 32);
        EXPECT_EQ(pushed(image, 5, 0), c.sub0);
        EXPECT_EQ(pushed(image, 5, 1), c.sub1);
        EXPECT_EQ(pushed(image, 6), c.course + 8);
        // Arrow layer draws: on, layer 0 pattern and motion = course, in every module list's
        // record (the running instance reads its own list's).
        EXPECT_EQ(layerDisabled(image, 12), 0);
        EXPECT_EQ(layerPattern(image, 12, 0), c.course);
        EXPECT_EQ(layerMotion(image, 12, 0), c.course);
        EXPECT_EQ(layerPattern(image, 15, 0), c.course);
        EXPECT_EQ(packetText(&image, 11), " ") << "the arrow caption is not pushed";
        // Six blank portraits: the course has no rivals, and gets an empty entry.
        for (long k = 0; k < 6; ++k)
            EXPECT_EQ(pushed(image, 30, k), 46) << k;
        EXPECT_EQ(image.rivalsByCourse.count(c.course), 1u);
    }
    EXPECT_EQ(cVeloCourseImage::ArrowText0[3], 22);
    EXPECT_EQ(cVeloCourseImage::ArrowText1[3], 23);

    // Three different numbers, so that a value landing in another selection's code shows up below,
    // where codes 7, 8 and 9 must read 4, 8 and 9.
    image.routePattern = 4;
    image.weatherPattern = 8;
    image.timePattern = 9;
    image.startRoute();
    EXPECT_EQ(image.currentMomlistId(), 1u);
    EXPECT_EQ(image.state, cVeloCourseImage::STATE_ROUTE);
    // Runs the three later steps through member pointers in the order of play. After each of them
    // the arrows must be off and all three selections still shown, although each step switches the
    // module list.
    for (auto step : {&cVeloCourseImage::startWeather, &cVeloCourseImage::startTime,
                      &cVeloCourseImage::endTA}) {
        (image.*step)();
        image.tick(0.0f);
        EXPECT_EQ(packetText(&image, 11), " ");
        EXPECT_EQ(packetText(&image, 14), " ");
        EXPECT_EQ(layerDisabled(image, 12), 1);
        EXPECT_EQ(layerDisabled(image, 15), 1);
        EXPECT_EQ(pushed(image, 7), 4);
        EXPECT_EQ(pushed(image, 8), 8);
        EXPECT_EQ(pushed(image, 9), 9);
        // A null packet means that nothing was pushed for the code since the switch. That differs
        // from the arrow captions above, which are pushed as a single space.
        EXPECT_EQ(screentest::packet(&image, 4), nullptr) << "course texts only in the course step";
    }
    EXPECT_EQ(image.currentMomlistId(), 4u);
    EXPECT_EQ(image.state, cVeloCourseImage::STATE_ENDED);
    image.end();
    EXPECT_EQ(image.currentMomlistId(), 9u);
    // This entry also begins in the course state but on module list 8, where startTA uses list 0,
    // so the state alone does not tell the two apart.
    image.startVIRA();
    EXPECT_EQ(image.currentMomlistId(), 8u);
    EXPECT_EQ(image.state, cVeloCourseImage::STATE_COURSE);
}

TEST_F(CourseImageTest, RivalPortraitsFillFromTheBackAndDimBeatenRivals)
{
    RivalTable rivals;
    rivals.add("R_A", 2, 0, 1);
    rivals.add("R_B", 2, 1, 5);
    rivals.add("R_C", 2, 2, 7);
    rivals.add("R_D", 2, 3, 12); // a portrait number outside 0 to 7 shows the course's first
    cGameSession session;
    cGameSession* saved = cGameSession::_pInstance;
    cGameSession::_pInstance = &session;
    session.initialize();
    // Results by position: A beaten (2), B lost (1), C beaten again (3), D not fought.
    session.getPlayer()->data.rivalBattle.results[2] = 0x0312;

    // The pointers are taken after the last add, so they stay valid. The course's list is filled
    // by hand before setCourse, and the portraits below come from these three entries.
    image.rivalsByCourse[2] = {&rivals.records[0], &rivals.records[1], &rivals.records[2]};
    image.startVIRA();
    image.setCourse(2);
    image.tick(0.0f);
    // A portrait number is course x 8 + face. The list A, B, C is drawn in reverse, giving 23, 21
    // and 17, and the unused places get the blank 46.
    const long patterns[6] = {2 * 8 + 7, 2 * 8 + 5, 2 * 8 + 1, 46, 46, 46};
    // Each hex digit of the results word belongs to one position, counted from the low end: 0x0312
    // gives A 2, B 1 and C 3. In drawing order C, B, A, only B's 1 keeps full colour; 2 and 3 are
    // dimmed to 0.45.
    const float grey[3] = {0.45f, 1.0f, 0.45f};
    for (long k = 0; k < 6; ++k)
        EXPECT_EQ(pushed(image, 30, k), patterns[k]) << k;
    for (long k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(listColour(image, 30, k, 0), grey[k]) << k;
        // Dimming leaves the alpha channel at 1.
        EXPECT_FLOAT_EQ(listColour(image, 30, k, 3), 1.0f) << k;
    }

    // More than six rivals: the first six, the first of them last.
    std::vector<const cRivalData*> many;
    for (int i = 0; i < 8; ++i)
        many.push_back(&rivals.records[3]);
    // A different rival at the front makes both the cut and the reversal visible. Place 5 shows
    // entry 0 (B, 16 + 5 = 21), and place 0 shows entry 5 (D, whose face 12 is out of range, so 16
    // + 0).
    many[0] = &rivals.records[1];
    image.rivalsByCourse[2] = many;
    image.tick(0.0f);
    EXPECT_EQ(pushed(image, 30, 5), 2 * 8 + 5);
    EXPECT_EQ(pushed(image, 30, 0), 2 * 8 + 0);

    // Without a player every portrait is in full colour.
    image.rivalsByCourse[2] = {&rivals.records[0]};
    // A is the rival dimmed earlier, so full colour now can only come from the lost player. The
    // session object itself is still installed.
    session.destroy();
    image.tick(0.0f);
    EXPECT_FLOAT_EQ(listColour(image, 30, 0, 0), 1.0f);
    // The session is a local, so the static pointer must leave it before the test returns. Only
    // EXPECT checks stand between the install and this line, because a failing ASSERT would return
    // early and skip the restore.
    cGameSession::_pInstance = saved;
}

TEST_F(CourseImageTest, BoostScreenFromTheCourseCode)
{
    image.startTA();
    // The marker 99 is a number startBoost has to replace: code 7 must read 4 afterwards.
    image.setPatternList(7, 0, 99, true);
    // Course 3, type 1, night, wet, reverse.
    image.startBoost(0x11110003u, "ALPHA", "BETA");
    EXPECT_EQ(image.state, cVeloCourseImage::STATE_BOOST);
    EXPECT_EQ(image.currentMomlistId(), 5u);
    EXPECT_EQ(pushed(image, 1), 3);
    EXPECT_EQ(pushed(image, 2), 3);
    EXPECT_FLOAT_EQ(listColour(image, 3, 0, 3), 0.0f) << "the mark transparent";
    // Type 1 with reverse is index 1 x 2 + 1 = 3 of the table, which holds 4. The 8 and 10 below
    // are the same numbers the weather and time menus give for their second rows.
    EXPECT_EQ(pushed(image, 7), 4) << "type 1 reversed";
    EXPECT_EQ(pushed(image, 8), 8);
    EXPECT_EQ(pushed(image, 9), 10);
    EXPECT_EQ(packetText(&image, 4), " ");
    EXPECT_EQ(packetText(&image, 11), " ");
    EXPECT_EQ(layerDisabled(image, 12), 1);
    EXPECT_EQ(packetText(&image, 22, 0), "ALPHA");
    EXPECT_EQ(packetText(&image, 22, 1), "BETA");
    EXPECT_EQ(packetText(&image, 21, 0), "ON");
    EXPECT_EQ(packetText(&image, 21, 1), "ON");

    // The route table by type x 2 + reverse.
    const int32_t types[8] = {2, 3, 2, 4, 5, 6, 1, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(cVeloCourseImage::CourseTypeTbl[i], types[i]);

    // Nothing chosen beyond the course: the route, weather and time stay.
    image.setPatternList(7, 0, 99, true);
    image.setPatternList(8, 0, 98, true);
    image.setPatternList(9, 0, 97, true);
    // A low byte of 0xFF stands for no course, and each F in the upper four digits for a choice
    // not made. No number is pushed for these, so a marker dropped by the switch leaves a null
    // packet.
    image.startBoost(0xFFFF00FFu, "", "");
    EXPECT_EQ(image.currentMomlistId(), 5u);
    EXPECT_EQ(screentest::packet(&image, 7), nullptr) << "the switch removed the marker";
    EXPECT_EQ(screentest::packet(&image, 1), nullptr) << "no course: no picture";
    image.setPatternList(7, 0, 99, true);
    image.tick(0.0f);
    EXPECT_EQ(pushed(image, 7), 99) << "the boost screen's tick changes nothing";
}

TEST_F(CourseImageTest, BoostIndicatorsAndTheDecision)
{
    // Here one of the upper digits is 0 and the other three are F, so a code may carry some
    // choices and leave others open.
    image.startBoost(0xF0FF0001u, "A", "B");
    image.updateBoost(false, true, false);
    EXPECT_EQ(image.currentMomlistId(), 6u);
    EXPECT_EQ(packetText(&image, 21, 0), "OFF");
    EXPECT_EQ(packetText(&image, 21, 1), "ON");
    // Colour id 1 marks the side that is off and 0 the side that is on, here first off and second
    // on.
    EXPECT_EQ(layerColourId(image, 20, 0), 1);
    EXPECT_EQ(layerColourId(image, 20, 1), 0);
    EXPECT_EQ(layerColourId(image, 20, 2), 0);
    EXPECT_EQ(pushed(image, 20, 0), 1);
    EXPECT_EQ(pushed(image, 20, 1), 2);
    EXPECT_EQ(pushed(image, 20, 2), 0);
    EXPECT_EQ(image.firstBoost, 0);
    EXPECT_EQ(image.secondBoost, 1);

    image.updateBoost(false, false, true);
    EXPECT_EQ(image.currentMomlistId(), 7u);
    EXPECT_EQ(packetText(&image, 21, 0), "OFF");
    EXPECT_EQ(screentest::packet(&image, 21, 1), nullptr) << "one text once decided";
    EXPECT_EQ(screentest::packet(&image, 20, 0), nullptr) << "layers kept once decided";
    // layerColourId reads the layout's own record while packet looks for a pushed value, so the
    // colour can be checked even though no packet exists for code 20.
    EXPECT_EQ(layerColourId(image, 20, 2), 1);
    EXPECT_EQ(packetText(&image, 22, 1), "B");

    // The flag picks the effect's module list, 2 for true and 1 for false. The call also makes the
    // effect visible and active, which it was not after initialization.
    image.startDecidedEffect(true);
    EXPECT_EQ(image.boost.currentMomlistId(), 2u);
    EXPECT_TRUE(image.boost.visible && image.boost.active);
    image.startDecidedEffect(false);
    EXPECT_EQ(image.boost.currentMomlistId(), 1u);
    image.endBoost();
    EXPECT_TRUE(image.boost.visible) << "hiding the image leaves the effect";
}

} // namespace
