// The INPUT ASSIGNMENTS page with its steering and pedal adjustment pages, and the GAME
// ASSIGNMENTS page, on the real operator record over an EEPROM file of the test's own: what
// they show, how they edit, and that each writes the record once when the operator changed a
// value, never when nothing changed, never for a value only brought into range, and never
// without a record. Calibration reaches the input device.
#include "player/cCardIF.h"
#include "testmenu/TclMenuAdjustment.h"
#include "testmenu/TclMenuGameAssignments.h"
#include "testmenu/TclMenuInputAssignments.h"
#include "tests/testmenu/PageTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace page_assignments_test {

using namespace page_test;
using Record = trv::cBackup_eeprom;

std::string blanks(size_t n)
{
    return std::string(n, ' ');
}

// Every test here runs on a fresh cabinet, board and runner. The record behind g_pBackup_eeprom
// comes from the cabinet, so the tests spoil or read its bytes directly, while the runner drives
// pages frame by frame on the simulated inputs.
class PageAssignments : public ::testing::Test
{
protected:
    Cabinet cabinet;
    std::unique_ptr<Board> board;
    std::unique_ptr<Runner> run;

    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to
        // dereference a null record. TearDown still runs then, and resetting the empty pointers
        // does nothing.
        ASSERT_TRUE(cabinet.start());
        ASSERT_NE(g_pBackup_eeprom, nullptr);
        startBoard();
    }
    void TearDown() override
    {
        // The runner was given a raw pointer to the board, so it has to go first.
        run.reset();
        board.reset();
    }
    // The input device is made after the record, as the application does.
    void startBoard()
    {
        // The assignment below builds the new Board before it destroys the old one. The runner is
        // dropped ahead of both so that it never holds a pointer to a board that is gone.
        run.reset();
        board = std::make_unique<Board>();
        run = std::make_unique<Runner>(board.get());
    }
    static void setRaw(int channel, uint8_t value)
    {
        // The byte becomes the high half of the 16-bit analog value: 0x80 is set as 0x8000.
        // Channel 0 is the steering, 1 the gas and 2 the brake.
        Board::sim()->setAnalog(static_cast<size_t>(channel), static_cast<uint16_t>(value << 8));
    }
    static uint8_t stored(uint32_t offset) { return g_pBackup_eeprom->getByte(offset); }
    // Leaves the page on top through its EXIT line.
    void leave(TCL_MENU& page)
    {
        // A failed ASSERT in here returns from this helper only, and the calling test carries on.
        // The frame after decide matters: a page gets its EXIT event on the tick after the close
        // request and is popped at the end of that tick, so the callers can check the write count
        // and the stored bytes straight away.
        const int exit = findItem(page, "EXIT");
        ASSERT_GE(exit, 0);
        ASSERT_TRUE(moveTo(*run, page, exit));
        run->decide();
        run->frame(0);
    }
};

// ---- Input assignments ----

TEST_F(PageAssignments, TheLinksShowTheCalibratedValuesAsBytes)
{
    TCL_MENU_INPUT_ASSIGNMENTS_TRV page;
    run->open(page);
    struct Case
    {
        uint8_t raw;
        const char* shown;
    };
    // The steering is shown as its distance from 0x80 in one byte: 0x7F - 0x80 is -1, shown as
    // FFH, and 0x00 - 0x80 wraps to 80H.
    for (const Case& c :
         {Case{0x80, "00H"}, Case{0x7F, "FFH"}, Case{0x00, "80H"}, Case{0xFF, "7FH"}}) {
        setRaw(0, c.raw);
        run->frame(0);
        EXPECT_EQ(captionOf(page, page.m_nItemIndexSteer),
                  "  STEERING" + blanks(12) + " " + c.shown)
            << "raw " << int(c.raw);
    }
    setRaw(1, 0xFF);
    setRaw(2, 0x00);
    run->frame(0);
    // The blanks fill each label up to the same width, so the value starts at column 23 on all
    // three links: 10 + 12 + 1 for STEERING, 11 + 11 + 1 here and 13 + 9 + 1 for the brake.
    EXPECT_EQ(captionOf(page, page.m_nItemIndexAccel), "  GAS PEDAL" + blanks(11) + " FFH");
    EXPECT_EQ(captionOf(page, page.m_nItemIndexBrake), "  BRAKE PEDAL" + blanks(9) + " 00H");
    EXPECT_EQ(page.GetCursor(), findItem(page, "EXIT"));

    // Each link opens its page; leaving it comes back with the cursor on the same link.
    ASSERT_TRUE(moveTo(*run, page, page.m_nItemIndexAccel));
    run->decide();
    EXPECT_EQ(run->test().GetTopMenu(), &page.GetAccelPage());
    leave(page.GetAccelPage());
    // The closed page is already popped; this frame gives the parent its own tick, on which it
    // learns that it is on top again.
    run->frame(0);
    EXPECT_EQ(run->test().GetTopMenu(), &page);
    EXPECT_EQ(page.GetCursor(), page.m_nItemIndexAccel);
}

// ---- Pedal pages ----

TEST_F(PageAssignments, GasPageWidensTheRangeResetsItAndWritesOnceWhenChanged)
{
    TCL_MENU_ADJUSTMENT_ACCEL_TRV page;
    setRaw(1, 0x80);
    run->open(page);
    run->frame(0);
    // The reading 80H lies between 1DH and CBH, so the ticks so far leave the stored range as it
    // was.
    EXPECT_EQ(captionOf(page, 1), "(MIN 1DH : MAX CBH)") << "the record's defaults";
    EXPECT_EQ(captionOf(page, 2), "GAS = 80H");

    // Each reading needs a frame of its own, because the page sees only the value present on a
    // tick. F0H lifts the maximum from CBH, 10H lowers the minimum from 1DH, and 80H lies inside
    // and moves neither.
    setRaw(1, 0xF0);
    run->frame(0);
    setRaw(1, 0x10);
    run->frame(0);
    setRaw(1, 0x80);
    run->frame(0);
    EXPECT_EQ(captionOf(page, 1), "(MIN 10H : MAX F0H)") << "stepping widens, releasing keeps";
    // One text column per 6 steps: MAX over its "v", the reading's "o", MIN under its "^".
    EXPECT_EQ(captionOf(page, 4), blanks(0xF0 / 6) + "MAX");
    // The columns come from integer division: 240 / 6 = 40, 128 / 6 = 21 and 16 / 6 = 2. The one
    // extra column before "v", "o" and "^" puts each mark at the middle letter of the three-letter
    // words MAX and MIN.
    EXPECT_EQ(captionOf(page, 5), blanks(0xF0 / 6) + " v");
    EXPECT_EQ(captionOf(page, 6), blanks(0x80 / 6 + 1) + "o");
    EXPECT_EQ(captionOf(page, 7), blanks(0x10 / 6) + " ^");
    EXPECT_EQ(captionOf(page, 8), blanks(0x10 / 6) + "MIN");

    // RESET starts both again from the present reading on the next tick.
    const int reset = findItem(page, "RESET");
    ASSERT_EQ(reset, 10) << "the gas page has a blank line before RESET";
    ASSERT_TRUE(moveTo(*run, page, reset));
    // The new reading is set before RESET is chosen, so both ends restart at 44H and the old 10H
    // and F0H are forgotten. The readings 30H and D0H then widen the range from there.
    setRaw(1, 0x44);
    run->decide();
    run->frame(0);
    EXPECT_EQ(captionOf(page, 1), "(MIN 44H : MAX 44H)");
    setRaw(1, 0x30);
    run->frame(0);
    setRaw(1, 0xD0);
    run->frame(0);

    // The count is taken just before leaving, so the check below covers the exit alone: both
    // changed bytes go out in a single write.
    const uint32_t writes = Cabinet::eepromWrites();
    leave(page);
    EXPECT_EQ(Cabinet::eepromWrites(), writes + 1);
    EXPECT_EQ(stored(Record::OFS_ACC_MIN), 0x30);
    EXPECT_EQ(stored(Record::OFS_ACC_MAX), 0xD0);
    EXPECT_EQ(stored(Record::OFS_BRK_MIN), 0x0C) << "the brake bytes stay";
    // 30H + 8 = 38H and D0H - 8 = C8H. The brake limits follow the same rule from their unchanged
    // bytes: 0CH + 8 = 14H.
    EXPECT_EQ(cUiJVS::nAccAdjMin, 0x38) << "narrowed by 8 at each end";
    EXPECT_EQ(cUiJVS::nAccAdjMax, 0xC8);
    EXPECT_EQ(cUiJVS::nBrkAdjMin, 0x14);
    EXPECT_EQ(cUiJVS::nBrkAdjMax, 0xDD);
    // A second record object loaded from the EEPROM shows what was really written, apart from the
    // copy in memory.
    Record again;
    ASSERT_EQ(again.load(), Record::LOAD_OK);
    EXPECT_EQ(again.getAdjAccMaxValue(), 0xD0) << "the EEPROM holds it";
}

TEST_F(PageAssignments, PedalPagesLeftUntouchedWriteNothing)
{
    TCL_MENU_ADJUSTMENT_ACCEL_TRV gas;
    TCL_MENU_ADJUSTMENT_BRAKE_TRV brake;
    // Both readings lie inside the default ranges, so five frames widen nothing and there is no
    // change to save.
    setRaw(1, 0x80);
    setRaw(2, 0x80);
    const uint32_t writes = Cabinet::eepromWrites();
    // The casts give the list a single element type; pointers to two different page classes would
    // not form one.
    for (TCL_MENU* page : {static_cast<TCL_MENU*>(&gas), static_cast<TCL_MENU*>(&brake)}) {
        run->open(*page);
        run->frames(5);
        leave(*page);
        ASSERT_EQ(run->menus(), 0);
    }
    EXPECT_EQ(Cabinet::eepromWrites(), writes);
    EXPECT_EQ(findItem(brake, "RESET"), 9) << "no blank line before RESET on the brake page";
}

TEST_F(PageAssignments, AnEmptyStoredRangeIsReplacedOnEntry)
{
    // Two kinds of unusable range: the gas has both ends at zero, the brake has its minimum 50H
    // above its maximum 20H.
    g_pBackup_eeprom->setByte(Record::OFS_ACC_MIN, 0);
    g_pBackup_eeprom->setByte(Record::OFS_ACC_MAX, 0);
    g_pBackup_eeprom->setByte(Record::OFS_BRK_MIN, 0x50);
    g_pBackup_eeprom->setByte(Record::OFS_BRK_MAX, 0x20);
    setRaw(1, 0x60);
    setRaw(2, 0x40);

    TCL_MENU_ADJUSTMENT_ACCEL_TRV gas;
    run->open(gas);
    EXPECT_EQ(gas.GetMinimum(), 0x60) << "gas: the reading for both";
    EXPECT_EQ(gas.GetMaximum(), 0x60);
    leave(gas);

    TCL_MENU_ADJUSTMENT_BRAKE_TRV brake;
    run->open(brake);
    // The brake range is still upside down at this point, 50H over 40H. Only the tick below puts
    // it in order, so these two checks have to come before the frame.
    EXPECT_EQ(brake.GetMinimum(), 0x50) << "brake: the stored minimum";
    EXPECT_EQ(brake.GetMaximum(), 0x40) << "and the reading as maximum";
    run->frame(0);
    EXPECT_EQ(brake.GetMinimum(), 0x40) << "the first tick lowers the minimum to the reading";
    EXPECT_EQ(captionOf(brake, 1), "(MIN 40H : MAX 40H)");
}

// ---- Steering page ----

TEST_F(PageAssignments, SteeringOffsetMarkerAndWrite)
{
    TCL_MENU_ADJUSTMENT_STEERING_TRV page;
    setRaw(0, 0x80);
    run->open(page);
    run->frame(0);
    EXPECT_EQ(captionOf(page, 2), "STEERING =   0");
    const std::string center = captionOf(page, 5);
    EXPECT_EQ(captionOf(page, 4).find('o'), center.find('^'))
        << "the marker stands over the centre mark at 128";

    struct Case
    {
        int raw;
        int offset;
        int column; // of the "o"
    };
    // All cases fit 25 + (raw + offset - 128) / 2, rounded toward zero and held within 5 to 45.
    // For 131 that is 3 / 2 = 1, so 26; for 125 it is -3 / 2 = -1, so 24, where rounding down
    // would give 23. 87 and 169 just reach the ends, and 40 and 255 lie beyond them.
    const Case cases[] = {{128, 0, 25}, {87, 0, 5},    {40, 0, 5},   {169, 0, 45}, {255, 0, 45},
                          {120, 8, 25}, {130, -1, 25}, {131, 0, 26}, {124, 0, 23}, {125, 0, 24}};
    for (const Case& c : cases)
        EXPECT_EQ(TCL_MENU_ADJUSTMENT_STEERING_TRV::MarkerWidth(c.raw, c.offset), c.column)
            << c.raw << " " << c.offset;

    const int right = findItem(page, "RIGHT");
    const int left = findItem(page, "LEFT");
    ASSERT_GT(left, right);
    ASSERT_TRUE(moveTo(*run, page, right));
    // Each RIGHT adds one and each LEFT takes one away: 3 - 1 = 2.
    for (int i = 0; i < 3; ++i)
        run->decide();
    ASSERT_TRUE(moveTo(*run, page, left));
    run->decide();
    run->frame(0);
    EXPECT_EQ(page.GetOffset(), 2);
    EXPECT_EQ(captionOf(page, 2), "STEERING =   2");

    const uint32_t writes = Cabinet::eepromWrites();
    leave(page);
    EXPECT_EQ(Cabinet::eepromWrites(), writes + 1);
    // The record keeps the offset as a signed number in an unsigned byte, so it is cast back
    // before comparing; -1 would otherwise read as 255.
    EXPECT_EQ(static_cast<int8_t>(stored(Record::OFS_STEER_ADJ)), 2);
    EXPECT_EQ(cUiJVS::nSteerAdj, 2) << "the input device takes the offset at once";

    // Unchanged: nothing written.
    run->open(page);
    run->frames(3);
    leave(page);
    // The total is the same as after the first visit, so reopening the same page object carried no
    // leftover change into the second exit.
    EXPECT_EQ(Cabinet::eepromWrites(), writes + 1);
}

TEST_F(PageAssignments, AFailedWriteIsNotShownAndTheNewValuesStay)
{
    TCL_MENU_ADJUSTMENT_STEERING_TRV page;
    run->open(page);
    ASSERT_TRUE(moveTo(*run, page, findItem(page, "LEFT")));
    run->decide();
    // Failure is switched on only after the offset was changed, so it hits the write made on
    // leaving. It is switched off again before the checks, as later tests share the same EEPROM
    // functions.
    amEepromTestFailWrites(1);
    testing::internal::CaptureStdout();
    leave(page);
    const std::string out = testing::internal::GetCapturedStdout();
    amEepromTestFailWrites(0);
    EXPECT_EQ(run->menus(), 0) << "the page closes as usual";
    size_t lines = 0;
    // Each search starts one character past the last hit, so every occurrence of the tag is
    // counted once.
    for (size_t at = out.find("[amEeprom]"); at != std::string::npos;
         at = out.find("[amEeprom]", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << "one line on standard output: " << out;
    EXPECT_EQ(static_cast<int8_t>(stored(Record::OFS_STEER_ADJ)), -1) << "kept in memory";
    EXPECT_EQ(cUiJVS::nSteerAdj, -1) << "and in the input device";
    Record file;
    ASSERT_EQ(file.load(), Record::LOAD_OK);
    EXPECT_EQ(file.getAdjSteerValue(), 0) << "the EEPROM keeps the old value";
}

TEST_F(PageAssignments, AStoredOffsetOutOfRangeShowsZeroAndAloneWritesNothing)
{
    g_pBackup_eeprom->setByte(Record::OFS_STEER_ADJ, 100);
    TCL_MENU_ADJUSTMENT_STEERING_TRV page;
    run->open(page);
    run->frame(0);
    EXPECT_EQ(captionOf(page, 2), "STEERING =   0");
    const uint32_t writes = Cabinet::eepromWrites();
    // The page shows 0 while the record holds 100. Leaving must not take that difference for an
    // operator's change, so the stored byte stays at 100.
    leave(page);
    EXPECT_EQ(Cabinet::eepromWrites(), writes);
    EXPECT_EQ(stored(Record::OFS_STEER_ADJ), 100);
}

// ---- Game assignments ----

// The value text each toggle shows (the caption after its label).
std::vector<std::string> shownValues(TCL_MENU_GAME_ASSIGNMENTS_TRV& page)
{
    std::vector<std::string> values;
    // The value starts after two leading columns and a 29-column label. A caption shorter than 31
    // characters would make substr throw and fail the test.
    for (int i = 0; i < TCL_MENU_GAME_ASSIGNMENTS_TRV::kSETTINGS; ++i)
        values.push_back(std::string(page.GetToggle(i).GetCaption()).substr(2 + 29));
    return values;
}

class ScriptedCard : public cCardIF
{
public:
    bool alive = true;
    bool isCardIFAlive() override { return alive; }
};

TEST_F(PageAssignments, GameAssignmentsShowTheDefaultsAndUnchangedWriteNothing)
{
    TCL_MENU_GAME_ASSIGNMENTS_TRV page;
    run->open(page);
    EXPECT_EQ(shownValues(page),
              (std::vector<std::string>{"ON", "NORMAL", "DRIVER", "SINGLE", "OUT OF SERVICE", "ON",
                                        " 3 TIMES", " 3 TIMES"}))
        << "no card interface: CARD R/W USE is out of service";
    EXPECT_FALSE(page.IsCardUnitListInService());
    const uint32_t writes = Cabinet::eepromWrites();
    leave(page);
    EXPECT_EQ(Cabinet::eepromWrites(), writes);
}

TEST_F(PageAssignments, TheCardListIsFixedWhenThePageIsBuilt)
{
    ScriptedCard card;
    // The global points at a local object, so it is cleared before the card goes out of scope;
    // nothing in between can return early. Clearing it before the pages open also shows that they
    // no longer ask the unit: one was built while it answered, the other while it did not.
    cCardIF::pInstance = &card;
    TCL_MENU_GAME_ASSIGNMENTS_TRV working;
    card.alive = false;
    TCL_MENU_GAME_ASSIGNMENTS_TRV notAnswering;
    card.alive = true; // the unit comes up later: the page keeps its list
    cCardIF::pInstance = nullptr;
    run->open(working);
    EXPECT_EQ(shownValues(working)[4], "ON");
    leave(working);
    run->open(notAnswering);
    EXPECT_EQ(shownValues(notAnswering)[4], "OUT OF SERVICE");
}

TEST_F(PageAssignments, ContinueCouplesTheWinLimitsAndTheRecordIsWrittenOnce)
{
    TCL_MENU_GAME_ASSIGNMENTS_TRV page;
    run->open(page);
    using P = TCL_MENU_GAME_ASSIGNMENTS_TRV;
    // The toggles start at item 1, so the menu line of a setting is its index plus one.
    ASSERT_TRUE(moveTo(*run, page, 1 + P::SETTING_CONTINUE));
    run->decide();
    run->frame(0);
    EXPECT_EQ(shownValues(page)[P::SETTING_CONTINUE], "OFF");
    EXPECT_EQ(shownValues(page)[P::SETTING_WIN_LIMIT_STORE], " 1 TIME");
    EXPECT_EQ(shownValues(page)[P::SETTING_WIN_LIMIT_ONLINE], " 1 TIME");
    EXPECT_TRUE(page.GetToggle(P::SETTING_WIN_LIMIT_STORE).GetDisabled());
    EXPECT_TRUE(page.GetToggle(P::SETTING_WIN_LIMIT_ONLINE).GetDisabled());
    // The cursor skips the greyed limits: from CONTINUE the next line is EXIT.
    run->next();
    EXPECT_EQ(page.GetCursor(), findItem(page, "EXIT"));
    run->up();
    ASSERT_EQ(page.GetCursor(), 1 + P::SETTING_CONTINUE);
    run->decide();
    run->frame(0);
    EXPECT_EQ(shownValues(page)[P::SETTING_CONTINUE], "ON");
    EXPECT_EQ(shownValues(page)[P::SETTING_WIN_LIMIT_STORE], " 1 TIME") << "stays at one win";
    EXPECT_FALSE(page.GetToggle(P::SETTING_WIN_LIMIT_STORE).GetDisabled());

    // CONTINUE is back at its first value, but both limits went from 3 TIMES to 1 TIME, and that
    // is the change that causes the write. The limit bytes are list positions, not numbers of
    // wins: 0 stands for 1 TIME and 2 for 3 TIMES.
    const uint32_t writes = Cabinet::eepromWrites();
    leave(page);
    EXPECT_EQ(Cabinet::eepromWrites(), writes + 1);
    EXPECT_EQ(stored(Record::OFS_CONTINUE), 1);
    EXPECT_EQ(stored(Record::OFS_WIN_LIMIT_STORE), 0);
    EXPECT_EQ(stored(Record::OFS_WIN_LIMIT_ONLINE), 0);
}

TEST_F(PageAssignments, TogglesWrapAtTheEndOfTheirLists)
{
    using P = TCL_MENU_GAME_ASSIGNMENTS_TRV;
    // 8 and 3 are the last positions of their lists, so a single decide on each has to wrap to
    // position 0.
    g_pBackup_eeprom->setByte(Record::OFS_SEAT, 8);
    g_pBackup_eeprom->setByte(Record::OFS_WIN_LIMIT_STORE, 3);
    TCL_MENU_GAME_ASSIGNMENTS_TRV page;
    run->open(page);
    EXPECT_EQ(shownValues(page)[P::SETTING_SEAT], "D2");
    EXPECT_EQ(shownValues(page)[P::SETTING_WIN_LIMIT_STORE], "INFINITY");
    ASSERT_TRUE(moveTo(*run, page, 1 + P::SETTING_SEAT));
    run->decide();
    ASSERT_TRUE(moveTo(*run, page, 1 + P::SETTING_WIN_LIMIT_STORE));
    run->decide();
    run->frame(0);
    EXPECT_EQ(shownValues(page)[P::SETTING_SEAT], "SINGLE");
    EXPECT_EQ(shownValues(page)[P::SETTING_WIN_LIMIT_STORE], " 1 TIME");
    leave(page);
    EXPECT_EQ(stored(Record::OFS_SEAT), 0);
    EXPECT_EQ(stored(Record::OFS_WIN_LIMIT_STORE), 0);
}

TEST_F(PageAssignments, StoredBytesPastTheirListsShowTheLastEntryAndAloneWriteNothing)
{
    using P = TCL_MENU_GAME_ASSIGNMENTS_TRV;
    // In the order of the settings: 7 is shown as ON, 200 as VERY HARD and 250 as D2, the last
    // entries of their lists. The 1 and the final 2 are valid positions and stay as they are,
    // which shows that only bytes past the end are pulled back.
    const uint8_t spoiled[P::kSETTINGS] = {7, 200, 9, 250, 3, 1, 17, 2};
    for (int i = 0; i < P::kSETTINGS; ++i)
        g_pBackup_eeprom->setByte(P::kFIRST_BYTE + i, spoiled[i]);
    TCL_MENU_GAME_ASSIGNMENTS_TRV page;
    run->open(page);
    EXPECT_EQ(shownValues(page),
              (std::vector<std::string>{"ON", "VERY HARD", "DRIVER", "D2", "OUT OF SERVICE", "ON",
                                        "INFINITY", " 3 TIMES"}));
    for (int i = 0; i < P::kSETTINGS; ++i)
        EXPECT_LT(page.GetCopy()[i], P::ValueCount(i)) << "setting " << i;
    const uint32_t writes = Cabinet::eepromWrites();
    leave(page);
    EXPECT_EQ(Cabinet::eepromWrites(), writes) << "bringing a byte into range is not a change";
    EXPECT_EQ(stored(P::kFIRST_BYTE + 1), 200);

    // A real change writes all eight once, the clamped ones as shown.
    run->open(page);
    ASSERT_TRUE(moveTo(*run, page, 1 + P::SETTING_ADVERTISE_SOUND));
    run->decide();
    leave(page);
    EXPECT_EQ(Cabinet::eepromWrites(), writes + 1);
    // The first setting was brought from 7 to 1 (ON) on entry, and the decide wrapped it to 0. The
    // untouched 200 and 250 are now stored as the 4 and 8 the page was showing.
    EXPECT_EQ(stored(P::kFIRST_BYTE + 0), 0);
    EXPECT_EQ(stored(P::kFIRST_BYTE + 1), 4);
    EXPECT_EQ(stored(P::kFIRST_BYTE + 3), 8);
}

// ---- Without a record ----

TEST(PageAssignmentsWithoutRecord, NothingIsLoadedOrWritten)
{
    // With false the cabinet still starts, but there is no operator record, so the pages have to
    // cope with a null g_pBackup_eeprom.
    Cabinet cabinet(false);
    ASSERT_TRUE(cabinet.start());
    ASSERT_EQ(g_pBackup_eeprom, nullptr);
    Board board;
    Runner run(&board);
    const uint32_t writes = Cabinet::eepromWrites();

    TCL_MENU_GAME_ASSIGNMENTS_TRV game;
    run.open(game);
    // All-zero settings select the first entry of each list, hence VERY EASY here instead of the
    // record's default NORMAL.
    EXPECT_EQ(std::string(game.GetToggle(1).GetCaption()).substr(31), "VERY EASY")
        << "the copy stays zeros";
    // A value is changed on purpose: with nothing changed, the page would skip the write anyway
    // and the test would prove nothing about the missing record.
    ASSERT_TRUE(moveTo(run, game, 1));
    run.decide();
    ASSERT_TRUE(moveTo(run, game, findItem(game, "EXIT")));
    run.decide();
    run.frame(0);

    TCL_MENU_ADJUSTMENT_STEERING_TRV steer;
    run.open(steer);
    ASSERT_TRUE(moveTo(run, steer, findItem(steer, "RIGHT")));
    run.decide();
    ASSERT_TRUE(moveTo(run, steer, findItem(steer, "EXIT")));
    run.decide();
    run.frame(0);

    TCL_MENU_ADJUSTMENT_ACCEL_TRV gas;
    // This sets the reading to F0H, and the two frames below let the page take it in before it is
    // left.
    Board::sim()->setAnalog(1, 0xF000);
    run.open(gas);
    run.frames(2);
    ASSERT_TRUE(moveTo(run, gas, findItem(gas, "EXIT")));
    run.decide();
    run.frame(0);
    // One check covers the exits of all three pages, since the count was taken before the first
    // was opened.
    EXPECT_EQ(Cabinet::eepromWrites(), writes);
}

} // namespace page_assignments_test
