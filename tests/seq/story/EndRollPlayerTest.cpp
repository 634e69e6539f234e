// The staff roll's schedule and items headless (no textures: every row blank, nothing drawn): the
// row table, the due times of each block, a jump over several due times, the title and diamond
// at the start, the logo after 62 s and the life of a row. And the textures a database given to
// the player lends its slots and rows.
#include <gtest/gtest.h>

#include <vector>

#include "core/morvane/System.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "seq/story/cEndRollPlayer.h"

namespace end_roll_test {

// Exercises the staff roll player first through its static row table and due times, then by
// handing it roll times and looking at its state, counters and linked list of items. Time is only
// a number of milliseconds passed to tick, so a test can step 16 ms at a time or leap over several
// due times without waiting. The fixture's tests start from null textures, since scheduling and
// motion don't need an image. The last suite builds databases in memory and compares what
// initialize put into slots and rows.
TEST(EndRollTable, TheRowTableHoldsItsBandsAndHeaders)
{
    const auto& t = cEndRollPlayer::texInfoTbl();
    ASSERT_EQ(t.size(), size_t(cEndRollPlayer::kROWS));
    int blanks = 0, red = 0;
    for (const auto& r : t) {
        // A negative slot is what makes a row blank; the sum expected below comes to 37.
        blanks += r.slot < 0 ? 1 : 0;
        red += r.colour == cEndRollPlayer::HEADERCOL ? 1 : 0;
    }
    // Rows 0, 8 and 37 are sampled below with this colour, so a count of 3 also proves that no
    // other row has it.
    EXPECT_EQ(red, 3);
    EXPECT_EQ(blanks, 3 + 3 + 1 + 3 + 1 + 3 + 3 + 3 + 3 + 3 + 1 + 3 + 3 + 1 + 3);
    // The samples sit on the edges where an index slip would show: row 27 uses band 20 of slot 1
    // and row 28 starts again at band 0 of slot 2; rows 121 and 122 make the same turn from slot 5
    // to slot 6.
    const struct
    {
        int row, slot, band;
        uint32_t colour;
    } rows[] = {
        {0, 1, 0, cEndRollPlayer::HEADERCOL}, {1, -1, 0, cEndRollPlayer::WHITECYAN},
        {4, 1, 1, cEndRollPlayer::WHITECYAN}, {8, 1, 2, cEndRollPlayer::HEADERCOL},
        {10, 1, 3, cEndRollPlayer::WHITECYAN}, {27, 1, 20, cEndRollPlayer::WHITECYAN},
        {28, 2, 0, cEndRollPlayer::WHITECYAN}, {37, 2, 6, cEndRollPlayer::HEADERCOL},
        {56, 3, 0, cEndRollPlayer::WHITECYAN}, {117, 5, 19, cEndRollPlayer::WHITECYAN}, {118, -1, 0, cEndRollPlayer::WHITECYAN},
        {121, 5, 20, cEndRollPlayer::WHITECYAN}, {122, 6, 0, cEndRollPlayer::WHITECYAN},
        {161, 6, 19, cEndRollPlayer::WHITECYAN},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(t[size_t(r.row)].slot, r.slot);
        // A blank row has no texture to take a band from, so its band is not compared.
        if (r.slot >= 0) {
            EXPECT_EQ(t[size_t(r.row)].band, r.band);
        }
        EXPECT_EQ(t[size_t(r.row)].colour, r.colour);
    }
}

TEST(EndRollSchedule, EachBlockKeepsItsRowsEveryFourHundredMilliseconds)
{
    // The last time follows from the count: block 0 keeps 49 rows, so 7000 + 48 * 400 = 26200.
    // Blocks 1 and 2 share their times because they are two columns running side by side.
    const struct
    {
        int block;
        int kept;
        int32_t first, last;
    } blocks[] = {{0, 49, 7000, 26200}, {1, 36, 26600, 40600}, {2, 36, 26600, 40600}, {3, 41, 42200, 58200}};
    for (const auto& b : blocks) {
        SCOPED_TRACE(b.block);
        int kept = 0;
        for (int row = 0; row < cEndRollPlayer::kROWS; ++row)
            kept += cEndRollPlayer::keeps(b.block, row) ? 1 : 0;
        EXPECT_EQ(kept, b.kept);
        // The second argument counts kept rows within the block; it is not a row of the table,
        // which is why the last one is kept - 1.
        EXPECT_EQ(cEndRollPlayer::dueTime(b.block, 0), b.first);
        EXPECT_EQ(cEndRollPlayer::dueTime(b.block, kept - 1), b.last);
    }
    EXPECT_TRUE(cEndRollPlayer::keeps(1, 49)) << "the left column takes the even rows of the block";
    EXPECT_TRUE(cEndRollPlayer::keeps(2, 50));
    EXPECT_FALSE(cEndRollPlayer::keeps(1, 50));
    EXPECT_EQ(cEndRollPlayer::blkTbl[2].x, 368.0f);
    EXPECT_EQ(cEndRollPlayer::blkTbl[0].x, 128.0f);
}

class EndRollPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Null in each slot selects the overload that takes textures directly and leaves the rows
        // blank, while they are still scheduled and counted.
        _sSerial::_sTexture* none[cEndRollPlayer::kSLOTS] = {};
        roll.initialize(none);
    }
    // Follows the list from the head, so the result is in the order the items were added and the
    // newest comes last.
    std::vector<const cPetitTask*> items() const
    {
        std::vector<const cPetitTask*> out;
        for (const cPetitTask* t = roll.tasks.head; t; t = t->next)
            out.push_back(t);
        return out;
    }
    cEndRollPlayer roll;
};

TEST_F(EndRollPlayerTest, TheTitleAndDiamondComeFirstThenTheRowsAndTheLogo)
{
    roll.tick(0);
    auto now = items();
    ASSERT_EQ(now.size(), 2u);
    EXPECT_NE(dynamic_cast<const end_roll::cTitleTex*>(now[0]), nullptr);
    EXPECT_NE(dynamic_cast<const end_roll::cRedDiamond*>(now[1]), nullptr);
    EXPECT_EQ(roll.state, cEndRollPlayer::STATE_TITLE) << "roll time 0 is not yet past 0";
    roll.tick(16);
    EXPECT_EQ(roll.state, cEndRollPlayer::STATE_ROWS);
    // 16 ms ticks up to 7000: the first row at its due time.
    int32_t t = 16;
    // Stops at 6992, the last multiple of 16 before 7000, so that the tick at 7008 is the first
    // one to reach the row's due time, 8 ms late.
    while (t < 6992) {
        t += 16;
        roll.tick(t);
    }
    EXPECT_EQ(roll.rowsAdded, 0);
    roll.tick(7008);
    EXPECT_EQ(roll.rowsAdded, 1);
    const auto* row = dynamic_cast<const end_roll::cRollTex*>(roll.tasks.tail);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->startTime, 7000) << "the motion starts at the due time";
    EXPECT_EQ(row->endTime, 14000);
    // A row climbs 504 pixels in its 7000 ms. The 8 ms since its due time are already counted: 624
    // - 0.576 = 623.424.
    EXPECT_FLOAT_EQ(row->y, 624.0f - 504.0f * 8.0f / 7000.0f);
    // 62000 is a multiple of 16, so the loop ends exactly on it. The logo needs a time past 62000,
    // hence no logo yet and one at 62001.
    for (t = 7008; t <= 62000; t += 16)
        roll.tick(t);
    EXPECT_EQ(roll.rowsAdded, 49 + 36 + 36 + 41);
    EXPECT_FALSE(roll.logoAdded);
    roll.tick(62001);
    EXPECT_TRUE(roll.logoAdded);
    EXPECT_EQ(roll.state, cEndRollPlayer::STATE_DONE);
}

TEST_F(EndRollPlayerTest, AJumpAddsEveryRowDueWithItsOwnStart)
{
    roll.tick(0);
    roll.tick(10);
    roll.tick(8300); // due: 7000, 7400, 7800, 8200
    EXPECT_EQ(roll.rowsAdded, 4);
    std::vector<int32_t> starts;
    for (const cPetitTask* t = roll.tasks.head; t; t = t->next)
        if (const auto* r = dynamic_cast<const end_roll::cRollTex*>(t))
            starts.push_back(r->startTime);
    EXPECT_EQ(starts, (std::vector<int32_t>{7000, 7400, 7800, 8200}));
    // rowsAdded is a running total: the rows from the first jump ended their life long before
    // 26900 and still count.
    roll.tick(26900); // block 0 to 26,200 and both columns at 26,600
    EXPECT_EQ(roll.rowsAdded, 49 + 2);
    // Rows are added when the time equals their due time, unlike the title step and the logo,
    // which wait until it is past.
    roll.tick(27000); // the second pair exactly at its time
    EXPECT_EQ(roll.rowsAdded, 49 + 4);
}

TEST_F(EndRollPlayerTest, ARowFlickersEchoesAndFadesOverItsLife)
{
    roll.tick(0);
    roll.tick(10);
    roll.tick(7000);
    auto* row = dynamic_cast<end_roll::cRollTex*>(roll.tasks.tail);
    ASSERT_NE(row, nullptr);
    // The row had its first tick when it was added (0 ms elapsed). The echo falls 6 a tick:
    // below 0 on the 43rd tick.
    int32_t t = 7000;
    for (int i = 0; i < 41; ++i) {
        t += 16;
        roll.tick(t);
        EXPECT_GE(row->alpha, 180);
        EXPECT_LE(row->alpha, 253);
    }
    EXPECT_EQ(row->phase, 0);
    // The tick on adding plus 41 in the loop make 42, leaving 255 - 252 = 3. The next tick takes
    // it to -3 and so changes the phase.
    EXPECT_FLOAT_EQ(row->echoAlpha, 255.0f - 42 * 6.0f);
    // The spread grows with time, not per tick: the first tick had 0 ms elapsed, so 41 * 16 = 656
    // ms at 18 a second give 11.808.
    EXPECT_NEAR(row->spread, 18.0f * 41 * 16 / 1000.0f, 1e-3f);
    roll.tick(t += 16);
    EXPECT_EQ(row->phase, 1);
    // The fade covers 13000 to 14000. The loop leaves at 13016, just inside it, so the 100 ms step
    // that follows lies wholly within the fade.
    while (t <= 13000) {
        t += 16;
        roll.tick(t);
    }
    EXPECT_EQ(row->phase, 2) << "the last second fades";
    const int32_t before = row->alpha;
    roll.tick(t += 100);
    EXPECT_NEAR(before - row->alpha, 24, 1) << "240 a second";
    bool gone = false;
    // From here row may already be deleted, so only its address is compared. No new row can take
    // that address unnoticed: the next one is due at 14200, after the loop's limit.
    while (!gone && t < 14100) {
        roll.tick(t += 16);
        gone = true;
        for (const cPetitTask* p = roll.tasks.head; p; p = p->next)
            gone = gone && p != row;
    }
    EXPECT_TRUE(gone);
    // The ticks fall on 13996 and 14012, so the row must go on the very first tick past 14000; one
    // tick later, 14028, would fail.
    EXPECT_LE(t, 14016) << "deleted at the latest past its end time";
}

// A database of `count` textures of 256 x 512, texture `flat` (if any) 0 high, made in memory as
// a loaded one would hold them.
_sSerial::_sSceneDatabase* rollDatabase(uint32_t count, int flat)
{
    _sSerial::_sSceneDatabase* db = _sSerial::_sSceneDatabase::createPlaceholder(0);
    if (!db)
        return nullptr;
    db->createTexture(count);
    for (uint32_t i = 0; i < count; ++i)
        if (_sSerial::_sTexture* t = db->getTexture(int32_t(i))) {
            t->width = 256;
            // With flat at -1 no index matches and each texture is 512 high.
            t->height = int(i) == flat ? 0 : 512;
        }
    return db;
}

// The database records need the object system, which nothing else in this program starts: the
// suite starts it and ends it.
class EndRollDatabase : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { morvane::System::initializeSystem(0, nullptr); }
    static void TearDownTestSuite() { morvane::System::terminateSystem(); }
};

TEST_F(EndRollDatabase, TheSlotsAreTexturesZeroToSixAndTheLanguagesLogo)
{
    // With eight textures the English case gets no logo at all: texture 7 is the Japanese one and
    // must not stand in for the missing texture 8.
    const struct
    {
        const char* name;
        uint32_t count;
        bool english;
        int flat;
        int logo;      // the texture in slot 7, -1 none
        int lastSheet; // sheets past it lend nothing
    } cases[] = {
        {"nine, English: the logo of texture 8", 9, true, -1, 8, 6},
        {"nine, Japanese: the logo of texture 7", 9, false, -1, 7, 6},
        {"eight, English: no English logo", 8, true, -1, -1, 6},
        {"three: sheets 3 to 6 and the logo blank", 3, false, -1, -1, 2},
        {"sheet 2 0 high: its rows blank", 9, true, 2, 8, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        _sSerial::_sSceneDatabase* db = rollDatabase(c.count, c.flat);
        ASSERT_NE(db, nullptr);
        ASSERT_EQ(db->getTextureNumber(), int32_t(c.count));
        cEndRollPlayer roll;
        roll.initialize(db, c.english);
        EXPECT_EQ(roll.database, db) << "the player holds the database";
        // A 0 high texture still fills its slot; only the rows that would use it stay blank.
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(roll.slots[i], uint32_t(i) < c.count ? db->getTexture(i) : nullptr) << i;
        EXPECT_EQ(roll.slots[7], c.logo < 0 ? nullptr : db->getTexture(c.logo));
        const auto& info = cEndRollPlayer::texInfoTbl();
        for (size_t r = 0; r < info.size(); ++r) {
            const int sheet = info[r].slot;
            const bool lends = sheet >= 1 && sheet <= c.lastSheet && sheet != c.flat;
            ASSERT_EQ(roll.rows[r].texture, lends ? db->getTexture(sheet) : nullptr) << "row " << r;
            // Bands are 24 pixels high and topV is a fraction of the texture's height: band 20
            // starts at 480 / 512 = 0.9375.
            if (lends)
                EXPECT_FLOAT_EQ(roll.rows[r].topV, float(info[r].band * 24) / 512.0f) << r;
        }
        // The player destroys the database it was given, so the test must not free or use db after
        // this call.
        roll.terminate();
        EXPECT_EQ(roll.database, nullptr) << "destroyed at terminate";
    }
    cEndRollPlayer empty;
    empty.initialize(nullptr, true);
    for (const cEndRollPlayer::sRow& r : empty.rows)
        EXPECT_EQ(r.texture, nullptr) << "no database: every row blank";
}

} // namespace end_roll_test
