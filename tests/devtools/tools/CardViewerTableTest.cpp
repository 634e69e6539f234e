// The card viewer's display table, element codecs and edit pass, headless: no card unit, a
// counter card that records its count commands.
#include "devtools/CardViewerTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "player/cCardIF.h"
#include "player/cGameConfig.h"
#include "player/cPlayerDataManager.h"
#include "tests/devtools/tools/CardViewerTestSupport.h"
#include "tests/player/CardTestSupport.h"

using namespace cardviewer_test;

namespace {

// Counters 0 to 3 with a count command that steps counter 3 down by `step` until `floor`.
class CounterCard : public cCardIF
{
public:
    // Counter 3 starts nine above 65371, the value at which repeated counting ends.
    int counters[4] = {1, 2, 3, 65380};
    int step = 1;
    int floor = 0;
    std::vector<int> commands;
    int getCounter(int n) override { return counters[n & 3]; }
    // Every call is recorded, even one that changes nothing, so a test can tell a command that had
    // no effect from one that was not sent. Counter 3 counts down and the others count up; the
    // return value is the counter after the command.
    int setCounter(int n) override
    {
        commands.push_back(n);
        // With floor 65378 and step 1, 65380 goes to 65379 and 65378, and then stays, because
        // 65377 would lie below the floor. This plays a card whose counter no longer moves.
        if (n == 3 && counters[3] - step >= floor)
            counters[3] -= step;
        else if (n != 3)
            ++counters[n & 3];
        return counters[n & 3];
    }
};

// The edit state and the images last from pass to pass, so cursor, repeat count and edit mode
// carry over. A test that needs a fresh start makes a new Viewer.
struct Viewer
{
    sCardViewerImages images{};
    sCardViewerEdit edit;
    sCardViewerScreen screen;

    // Runs one pass as a frame would. Without a card the pass gets null, which is enough for tests
    // that never reach a counter line.
    void pass(const sCardViewerInput& in, cCardIF* card = nullptr)
    {
        // Entries of the previous pass would otherwise still be found by cell() and colour().
        screen.clear();
        editPass(images, edit, in, card, &screen);
    }
    // The cursor onto the first line of `label` (down steps at the press each).
    void moveTo(const char* label)
    {
        // Call this outside edit mode only: there up and down change the element, the cursor
        // stays, and these loops would not end. If the cursor is already on the line no pass runs,
        // so the screen keeps what it had.
        const int line = firstLine(label);
        while (edit.cursorLine < line) {
            pass(press(IN_DOWN));
            // The empty pass lets go of the key, which sets the repeat count back to 0 before the
            // next press.
            pass({});
        }
        while (edit.cursorLine > line) {
            pass(press(IN_UP));
            pass({});
        }
    }
    // An empty string means that no entry starts at exactly this column and row; text running
    // across the cell from further left does not count.
    std::string cell(int x, int y) const
    {
        const sCardViewerScreen::Entry* e = screen.at(x, y);
        return e != nullptr ? screen.textOf(*e) : "";
    }
    // Returns -1 where nothing is drawn, so a missing entry fails a colour comparison.
    int colour(int x, int y) const
    {
        const sCardViewerScreen::Entry* e = screen.at(x, y);
        return e != nullptr ? e->colour : -1;
    }
};

} // namespace

TEST(CardViewerTable, HasItsEntriesAndLinesAndEveryEntryInsideItsArea)
{
    EXPECT_EQ(countRows(), kROWS);
    EXPECT_EQ(countLines(), 225) << "ndv";
    sCardViewerImages images{};
    // The tests find entries by label through row() and firstLine(), so a label used twice would
    // make those lookups ambiguous.
    std::set<std::string> labels;
    std::vector<std::pair<int, int>> spans; // image bytes [first, end) of each entry
    for (const sCardViewerRow* r = dv; r->kind != KIND_END; ++r) {
        SCOPED_TRACE(r->label);
        EXPECT_TRUE(labels.insert(r->label).second) << "labels are unique";
        // Relies on the order of the KIND values: the kinds with bytes behind them come up to
        // KIND_CRC, the others after it. A new kind must be placed on the proper side.
        const bool hasData = r->kind <= KIND_CRC;
        EXPECT_EQ(r->area != AREA_NONE, hasData);
        if (!hasData) {
            EXPECT_EQ(rowData(images, *r), nullptr);
            continue;
        }
        const uint32_t bytes = elementBytes(r->type, r->count);
        ASSERT_GT(bytes, 0u);
        EXPECT_LE(uint32_t(r->offset) + bytes, areaSize(r->area));
        EXPECT_NE(rowData(images, *r), nullptr);
        if (r->area == AREA_IMAGE)
            spans.emplace_back(r->offset, r->offset + int(bytes));
    }
    // Sorted by start, neighbours are enough to rule out any overlap. The ends are exclusive, so
    // [0, 2) and [2, 4) may touch; gaps between entries are allowed.
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i)
        EXPECT_LE(spans[i - 1].second, spans[i].first) << "entries at " << spans[i - 1].first
                                                        << " and " << spans[i].first << " overlap";
    // The CRC entries are the interface's five CRC words.
    const int crcs[] = {174, 656, 1134, 1240, 1726};
    // The offsets are bytes, twice the word index: 1726 is word 863. A label has to match one of
    // the five, not a particular one.
    for (const char* label : {"Basic.CRC01", "Progr.CRC11", "Progr.CRC12", "Extra.CRC21", "Extra.CRC22"})
        EXPECT_NE(std::find(std::begin(crcs), std::end(crcs), row(label).offset), std::end(crcs)) << label;
}

TEST(CardViewerTable, EntriesOutsideTheirAreaHaveNoData)
{
    // An entry that does not fit gives null rather than a pointer cut to the area, so callers of
    // rowData must be ready for null.
    sCardViewerImages images{};
    const struct
    {
        const char* name;
        sCardViewerRow r;
    } cases[] = {
        {"image end", {KIND_EDITABLE, "x", AREA_IMAGE, 1807, TYPE_U16, 1, 0}},
        {"negative offset", {KIND_EDITABLE, "x", AREA_IMAGE, -1, TYPE_BYTE, 1, 0}},
        {"flag word past 4", {KIND_EDITABLE, "x", AREA_FLAGS, 0, TYPE_NIBBLE32, 9, 0}},
        {"unknown area", {KIND_EDITABLE, "x", 99, 0, TYPE_BYTE, 1, 0}},
        {"huge count", {KIND_EDITABLE, "x", AREA_IMAGE, 0, TYPE_U32, 0x7FFFFFFF, 0}},
    };
    // The image ends after byte 1807, so a two-byte element at 1807 needs one byte too many. The
    // huge count asks for 0x7FFFFFFF times four bytes, which no longer fits 32 bits, and must
    // still be refused.
    for (const auto& c : cases)
        EXPECT_EQ(rowData(images, c.r), nullptr) << c.name;
    const sCardViewerRow last = {KIND_EDITABLE, "x", AREA_IMAGE, 1806, TYPE_U16, 1, 0};
    EXPECT_EQ(rowData(images, last), images.image + 1806) << "the last word fits";
}

TEST(CardViewerTable, ElementsReadChangeAndFormatByType)
{
    struct Case
    {
        const char* name;
        int32_t type;
        std::vector<uint8_t> bytes;
        // Counts elements, not bytes: bit 9 of a BIT8 entry lies in byte 1, and bit 41 of a BIT24
        // entry in byte 5, the last byte of the second three-byte group.
        int32_t k;
        uint32_t value;   // read before
        const char* text; // its form
        // Numbers add this signed amount and wrap at their own width. Bits look at its sign alone:
        // +1, +16 and +256 all set the bit, -1 clears it.
        int32_t e;
        std::vector<uint8_t> after;
    };
    // Packing differs by type. NIBBLE has the high half first, NIBBLE32 the low half first. PAIR12
    // puts two values in three bytes: 34 52 61 holds 0x234 and 0x615, and 0x234 + 0xE00 wraps to
    // 0x034 while the 5 of the other value stays. TIME_PACK takes four bytes for two elements: the
    // even one is the fourth byte, the odd one the three bytes before it.
    const Case cases[] = {
        {"byte +16 wraps", TYPE_BYTE, {0x00, 0xF5}, 1, 0xF5, "f5", 16, {0x00, 0x05}},
        {"byte +256 unchanged", TYPE_BYTE, {0xF5}, 0, 0xF5, "f5", 256, {0xF5}},
        {"byte -1 wraps", TYPE_BYTE, {0x00}, 0, 0, "00", -1, {0xFF}},
        {"bit8 set", TYPE_BIT8, {0x00, 0x00}, 9, 0, "0", 1, {0x00, 0x02}},
        {"bit8 set again", TYPE_BIT8, {0x00, 0x02}, 9, 1, "1", 16, {0x00, 0x02}},
        {"bit8 clear", TYPE_BIT8, {0xFF}, 7, 1, "1", -1, {0x7F}},
        {"nibble high", TYPE_NIBBLE, {0xA5}, 0, 0xA, "A", 7, {0x15}},
        {"nibble low", TYPE_NIBBLE, {0xA5}, 1, 0x5, "5", -6, {0xAF}},
        {"pair12 even", TYPE_PAIR12, {0x34, 0x52, 0x61}, 0, 0x234, "234", 0xE00, {0x34, 0x50, 0x61}},
        {"pair12 odd", TYPE_PAIR12, {0x34, 0x52, 0x61}, 1, 0x615, "615", 1, {0x34, 0x62, 0x61}},
        {"pair12 odd wraps", TYPE_PAIR12, {0x00, 0xF3, 0xFF}, 1, 0xFFF, "fff", 1, {0x00, 0x03, 0x00}},
        {"u16", TYPE_U16, {0, 0, 0xFF, 0xFF}, 1, 0xFFFF, "ffff", 1, {0, 0, 0, 0}},
        {"u24", TYPE_U24, {0xFE, 0xFF, 0xFF}, 0, 0xFFFFFE, "FFFFFE", 16, {0x0E, 0, 0}},
        {"bit24 set byte 2", TYPE_BIT24, {0, 0, 0, 0, 0, 0}, 41, 0, "0", 1, {0, 0, 0, 0, 0, 0x02}},
        {"u32", TYPE_U32, {0x78, 0x56, 0x34, 0x12}, 0, 0x12345678, "12345678", 256,
         {0x78, 0x57, 0x34, 0x12}},
        {"u32 wraps", TYPE_U32, {0xFF, 0xFF, 0xFF, 0xFF}, 0, 0xFFFFFFFF, "FFFFFFFF", 1, {0, 0, 0, 0}},
        {"bit32 set", TYPE_BIT32, {0, 0, 0, 0}, 31, 0, "0", 256, {0, 0, 0, 0x80}},
        {"time pack even", TYPE_TIME_PACK, {1, 2, 3, 0xFF}, 0, 0xFF, "FF", 1, {1, 2, 3, 0}},
        {"time pack odd", TYPE_TIME_PACK, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 7}, 3, 0xFFFFFF, "FFFFFF", 2,
         {0, 0, 0, 0, 1, 0, 0, 7}},
        {"nibble32", TYPE_NIBBLE32, {0x21, 0x43, 0x65, 0x87}, 7, 0x8, "8", 9, {0x21, 0x43, 0x65, 0x17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> d = c.bytes;
        EXPECT_EQ(elementRead(d.data(), c.type, c.k), c.value);
        char text[kTEXT_SIZE];
        // The returned length leaves out the terminating zero.
        EXPECT_EQ(elementFormat(text, c.type, c.k, c.value), int(std::strlen(c.text)));
        EXPECT_STREQ(text, c.text);
        elementChange(d.data(), c.type, c.k, c.e);
        // The whole buffer is compared, so a change that spills into a neighbouring element fails
        // too, such as a carry out of 0xFFFFFF into the byte after it.
        EXPECT_EQ(d, c.after);
    }
    // A counter has no bytes to read or change here, so only its form is checked: four digits in
    // lower case.
    char text[kTEXT_SIZE];
    EXPECT_EQ(elementFormat(text, TYPE_COUNTER, 0, 0xFF5A), 4);
    EXPECT_STREQ(text, "ff5a");
}

TEST(CardViewerTable, AvatarLayerElementOneIsTheHighHalfOf117AndByte118)
{
    // Byte 117 is shared: its low half 2 tops element 0, giving 0x211, and its high half C is the
    // bottom of element 1, giving 0x3DC.
    sCardViewerImages images{};
    images.image[116] = 0x11;
    images.image[117] = 0xC2;
    images.image[118] = 0x3D;
    const sCardViewerRow& r = row("Basic.avatarLayerInfo");
    EXPECT_EQ(elementRead(rowData(images, r), r.type, 1), 0xCu + 16u * 0x3D);
    EXPECT_EQ(elementRead(rowData(images, r), r.type, 0), 0x11u + 256u * 2);
}

// The fields the card image packer writes, read back through the table: a record with a distinct
// value in every field, packed as the session packs it.
TEST(CardViewerTable, AgreesWithTheCardImagePacker)
{
    cardtest::CardWorld world;
    cPlayerData record;
    cGameConfig config;
    uint32_t sessionFlags = 0;
    uint8_t updateNeeded = 0;
    // Declared after the objects it is pointed at, so it is destroyed before them.
    cPlayerDataManager manager{&record};
    std::memcpy(config.bytes, cardtest::kGAME_OPTIONS, sizeof config.bytes);
    manager.gameConfig = &config;
    manager.sessionFlags = &sessionFlags;
    manager.recordUpdateNeeded = &updateNeeded;
    manager.initialize();
    // The order matters: the record is filled first, then packed into the image, and the CRCs come
    // last because they are computed over the packed bytes.
    cardtest::scriptRecord(record);
    manager.syncCardData(0x3E);
    cCardIF::CalcAllCRC(manager.image);

    sCardViewerImages images{};
    std::memcpy(images.image, manager.image, kIMAGE_SIZE);
    // Reads one element the way the viewer does, from the entry's offset and type, so a wrong
    // offset or type in the table shows up as a wrong value.
    auto field = [&](const char* label, int32_t k = 0) {
        const sCardViewerRow& r = row(label);
        return elementRead(rowData(images, r), r.type, k);
    };
    // The wanted values are those scriptRecord and the options put in. Packed ones are spelled out
    // by part: 1u | 2u << 4 is 0x21, with 1 in the low half-byte and 2 in the high one.
    const struct
    {
        const char* label;
        int32_t k;
        uint32_t want;
    } cases[] = {
        {"Basic.dataVer", 0, cPlayerDataManager::kVERSION},
        {"Basic.issuedStore", 0, 0x0123},
        {"Basic.userID", 0, 0x12345678},
        {"Basic.homeAreaID", 0, 12},
        {"Basic.nClass", 0, 9},
        {"Basic.currentCar", 0, 1},
        {"Basic.numCars", 0, 2},
        {"Basic.totalBought", 0, 3},
        {"Basic.nClassParams", 0, 1u | 2u << 4},
        {"Basic.nAvatarPoint", 0, 0x34},
        {"Basic.totalRace", 0, 777},
        {"Basic.nClassPoint", 0, 0x0ABCDE},
        {"Basic.teamID", 0, 0x00C0FFEE},
        {"Basic.teamRivalID", 0, 7},
        {"Basic.drvPoint", 0, 123456789},
        {"Basic.drvFlags", 0, 1},
        {"Basic.drvFlags", 2, 1},
        {"Basic.drvFlags", 1, 0},
        {"Basic.teamFlag", 1, 1},  // 42 = 0b101010
        {"Basic.teamFlag", 0, 0},
        {"Progr.carSpec0.nCarID", 0, cardtest::kCAR_D15},
        {"Progr.carSpec0.nColorIdx", 0, 0x0203},
        {"Progr.carSpec0.Tune", 0, 0x8421},
        {"Progr.carSpec0.OptionFlags", 0, 0x0007},
        {"Progr.carSpec0.CarFlags", 0, 0x00000100},
        {"Progr.carSpec1.nCarID", 0, cardtest::kCAR_OTHER},
        {"Progr.carSpec1.uBtlCount", 0, 12},
        {"Progr.carSpec1.uBtlWin", 0, 11},
        {"Progr.storyFlag", 0, 0xBEEF},
        {"Progr.storyRounds", 0, 5},
        {"Progr.conqCourses", 0, 0x0005},
        {"Progr.attackTimePack", 0, 0x41},      // best time 0: flags
        {"Progr.attackTimePack", 1, 83456},     // and time
        {"Progr.attackCarID", 0, cardtest::kCAR_KC11R},
        {"Progr.attackCarID", 5, cardtest::kCAR_OTHER},
        {"Progr.netVsGames", 0, 100001},
        {"Progr.netWins", 0, 100002},
        {"Progr.shopExecDisparity", 0, 9},
        {"Progr.prevShopExecMode", 0, 2},
        {"Extra.partsStocker", 0, 0x0100},
        {"Extra.partsStocker", 44, 0x0100 + 44},
        {"Extra.avatarPartsNum", 0, 0x55},
    };
    for (const auto& c : cases)
        EXPECT_EQ(field(c.label, c.k), c.want) << c.label << " element " << c.k;
    EXPECT_EQ(std::memcmp(images.image + 160, cardtest::kFULL_WIDTH_PLAYER, 12), 0);
    // Seven bytes take in the terminating zero after the six characters.
    EXPECT_EQ(std::memcmp(images.image + 128, "TEAM-X", 7), 0);
    for (const char* crc : {"Basic.CRC01", "Progr.CRC11", "Progr.CRC12", "Extra.CRC21", "Extra.CRC22"}) {
        const sCardViewerRow& r = row(crc);
        // Turns the byte offset into a word index to find the range the CRC belongs to: 1726 / 2
        // is 863, the last range, which starts at word 621. Each range starts at the word after
        // the previous CRC.
        const uint32_t word = uint32_t(r.offset / 2);
        const uint32_t first[] = {40, 88, 329, 568, 621};
        const uint32_t last[] = {87, 328, 567, 620, 863};
        for (int b = 0; b < 5; ++b)
            if (last[b] == word) {
                // The reference CRC is worked out by the test support's own routine, so the stored
                // word is not merely compared with the code that wrote it.
                EXPECT_EQ(field(crc), cardtest::bitwiseCrc(images.image, int(first[b]), int(last[b]))) << crc;
            }
    }
}

// One press pass and 29 held ones make the 30 values of the golden list.
TEST(CardViewerEdit, HeldDownStepsAtThePressThenEverySecondPassFromTheTwentyFirst)
{
    Viewer v;
    std::vector<int> lines;
    v.pass(press(IN_DOWN));
    lines.push_back(v.edit.cursorLine);
    for (int i = 0; i < 29; ++i) {
        v.pass(hold(IN_DOWN));
        lines.push_back(v.edit.cursorLine);
    }
    // Golden: pass 1 steps, passes 2..20 stay, 21, 23, 25, 27, 29 step.
    const std::vector<int> want = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                   2, 2, 3, 3, 4, 4, 5, 5, 6, 6};
    EXPECT_EQ(lines, want);
    v.pass({});
    EXPECT_EQ(v.edit.repeat, 0);

    // Down held wins over a press of up.
    sCardViewerInput both = hold(IN_DOWN);
    // A fresh press of up arrives while down is still held, so both are in the status but only up
    // is in the trigger.
    both.trigger = IN_UP;
    both.status |= IN_UP;
    v.pass(press(IN_DOWN));
    v.pass(both);
    // The count runs negative for down. Two passes give -2, so the press of up neither reset it
    // nor turned its sign.
    EXPECT_EQ(v.edit.repeat, -2);
}

TEST(CardViewerEdit, CursorStopsAtTheFirstAndLastLinesAndTheViewFollows)
{
    Viewer v;
    // Up on the first line does not wrap round to the last.
    v.pass(press(IN_UP));
    EXPECT_EQ(v.edit.cursorLine, 0);
    // 300 presses are more than the 225 lines, so the last ones push against the end of the table.
    for (int i = 0; i < 300; ++i) {
        v.pass(press(IN_DOWN));
        EXPECT_LE(v.edit.cursorLine - v.edit.topLine, kLINES_IN_VIEW - 1);
        EXPECT_GE(v.edit.cursorLine, v.edit.topLine);
        v.pass({});
    }
    EXPECT_EQ(v.edit.cursorLine, 224);
    EXPECT_EQ(v.edit.topLine, 224 - 14);
    EXPECT_EQ(v.cell(kLABEL_COLUMN, kFIRST_ROW + 14), "* PRINT AS REISSUE ONE *");
    for (int i = 0; i < 20; ++i) {
        v.pass(press(IN_UP));
        v.pass({});
    }
    EXPECT_EQ(v.edit.cursorLine, 204);
    // The view moves only when it must: its top stays at 210 while the cursor climbs from 224 to
    // 210, then follows it up to 204.
    EXPECT_EQ(v.edit.topLine, 204);
}

TEST(CardViewerEdit, TableOnTheOverlayFromRowThreeWithTheCursorElementInColourFive)
{
    Viewer v;
    // Each byte holds the low byte of its own offset, so the text of an element tells where it was
    // read: bytes 0 and 1 give 0100, bytes 2 and 3 give 0302, low byte first.
    for (int i = 0; i < kIMAGE_SIZE; ++i)
        v.images.image[i] = uint8_t(i);
    v.moveTo("Basic.dataVer"); // line 8: view still from line 0
    v.pass({});
    EXPECT_EQ(v.edit.topLine, 0);
    const int y = kFIRST_ROW + 8;
    EXPECT_EQ(v.cell(kLABEL_COLUMN, kFIRST_ROW), "* CANCEL *");
    EXPECT_EQ(v.cell(kLABEL_COLUMN, y), "Basic.dataVer");
    EXPECT_EQ(v.cell(0, y), ">");
    EXPECT_EQ(v.cell(kELEMENT_COLUMN, y), "0100");
    EXPECT_EQ(v.colour(kELEMENT_COLUMN, y), kCURSOR_COLOUR);
    EXPECT_EQ(v.colour(kELEMENT_COLUMN, y + 1), kTEXT_COLOUR) << "Basic.issuedStore";
    EXPECT_EQ(v.cell(kELEMENT_COLUMN, y + 1), "0302");
    // Elements side by side, one blank apart: the flag word's eight half-bytes.
    EXPECT_EQ(v.cell(kLABEL_COLUMN, kFIRST_ROW + 5), "Flag");
    // One digit and one blank make two columns per element.
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(v.cell(kELEMENT_COLUMN + 2 * k, kFIRST_ROW + 5), "0") << k;
    EXPECT_EQ(v.screen.at(kELEMENT_COLUMN, 1), nullptr) << "no EDIT outside edit mode";
    // Each line in view draws one entry in the label column, so counting those gives the lines
    // drawn; none may go past the view.
    int lines = 0;
    for (int i = 0; i < v.screen.count; ++i)
        if (v.screen.entries[i].x == kLABEL_COLUMN)
            ++lines;
    EXPECT_EQ(lines, kLINES_IN_VIEW);

    // The switch takes effect in the pass of the press, so the same screen already shows the mark.
    v.pass(press(IN_START));
    EXPECT_TRUE(v.edit.editMode);
    EXPECT_EQ(v.cell(kELEMENT_COLUMN, 1), "EDIT");
    EXPECT_EQ(v.colour(kELEMENT_COLUMN, 1), kCURSOR_COLOUR);
}

TEST(CardViewerEdit, EditModeChangesTheElementUnderTheCursorInSteps)
{
    Viewer v;
    v.moveTo("Basic.nAvatarType"); // a byte
    v.images.image[10] = 0xF5;
    v.pass(press(IN_START));
    ASSERT_TRUE(v.edit.editMode);
    const int line = v.edit.cursorLine;
    // 0xF5 + 16 is 0x105, of which the byte keeps 0x05. The step down further on takes it back to
    // 0xF5 by the same wrap.
    v.pass(press(IN_UP, IN_PUSH1 | 0)); // push 1 held: 16
    EXPECT_EQ(v.images.image[10], 0x05);
    EXPECT_EQ(v.edit.cursorLine, line) << "up changes instead of moving";
    v.pass({});
    v.pass(press(IN_DOWN, IN_PUSH1));
    EXPECT_EQ(v.images.image[10], 0xF5);
    v.pass({});
    sCardViewerInput ctrl = press(IN_UP, IN_PUSH1);
    // Ctrl together with push 1 makes the step 256, a whole turn for a byte.
    ctrl.keysHeld = KEY_CTRL;
    v.pass(ctrl);
    EXPECT_EQ(v.images.image[10], 0xF5) << "256 leaves a byte unchanged";
    v.pass({});
    v.pass(press(IN_DOWN));
    EXPECT_EQ(v.images.image[10], 0xF4);
    v.pass({});
    // Edit mode has to be left before the next moveTo, since the cursor does not change lines in
    // it.
    v.pass(press(IN_START));
    EXPECT_FALSE(v.edit.editMode);

    // A 12-bit pair, element 1, by columns.
    v.moveTo("Basic.avatarLayerInfo");
    // The column is chosen before edit mode is entered and picks the element that up and down then
    // change.
    v.pass(press(IN_RIGHT));
    v.pass(press(IN_START));
    ASSERT_TRUE(v.edit.editMode);
    v.pass({});
    v.pass(press(IN_UP, IN_PUSH1 | 0));
    v.pass({});
    ctrl = press(IN_UP, IN_PUSH1);
    ctrl.keysHeld = KEY_CTRL;
    v.pass(ctrl);
    EXPECT_EQ(v.images.image[117], 0x00);
    // The sum 0x110 is split: its lowest half-byte 0 goes to the high half of byte 117, the rest,
    // 0x11, to byte 118.
    EXPECT_EQ(v.images.image[118], 0x11) << "element 1 += 16 + 256";
    EXPECT_EQ(v.images.image[116], 0x00);
    v.pass({});
    v.pass(press(IN_START));

    // A bit: up sets it, again keeps it, down clears it.
    v.moveTo("Basic.drvFlags");
    // 40 presses against 32 bits: the column stops at 31, which is the top bit of the field's
    // fourth byte, hence 0x80 at byte 111.
    for (int i = 0; i < 40; ++i)
        v.pass(press(IN_RIGHT));
    EXPECT_EQ(v.edit.cursorColumn, 31) << "limited to the line's elements";
    v.pass(press(IN_START));
    v.pass({});
    // The second press shows that up sets the bit rather than toggling it.
    for (int i = 0; i < 2; ++i) {
        v.pass(press(IN_UP));
        v.pass({});
        EXPECT_EQ(v.images.image[111], 0x80);
    }
    v.pass(press(IN_DOWN));
    EXPECT_EQ(v.images.image[111], 0x00);
}

TEST(CardViewerEdit, InformationCrcAndCounterLinesAreNotEdited)
{
    // One label for each sort of line that refuses editing. The card is passed because START on a
    // counter line sends it a command.
    for (const char* label : {"UpdateStamp", "Basic.CRC01", "Counter-1", "Basic.driverName"}) {
        SCOPED_TRACE(label);
        Viewer v;
        CounterCard card;
        v.moveTo(label);
        v.pass(press(IN_START), &card);
        EXPECT_FALSE(v.edit.editMode);
    }
}

TEST(CardViewerEdit, ShiftKeysWriteTheBoughtCarsAndTheHeavyCar)
{
    Viewer v;
    sCardViewerInput x;
    x.keysHeld = KEY_SHIFT;
    x.keysPressed = KEY_X;
    // The cursor is still on the first line, so this key pair does not depend on where it stands.
    v.pass(x);
    // 288 bytes are three car records of 96 bytes each, at 176, 272 and 368.
    EXPECT_EQ(std::memcmp(v.images.image + 176, boughtcars(), 288), 0);
    // Reads low byte first from the bytes themselves, so the checks do not depend on the byte
    // order or alignment of the machine.
    const auto u16 = [&](int at) { return uint32_t(v.images.image[at] | v.images.image[at + 1] << 8); };
    const auto u32 = [&](int at) { return u16(at) | u16(at + 2) << 16; };
    EXPECT_EQ(u16(176), 0x0104u);
    EXPECT_EQ(u32(176 + 96 + 8), 0x15422u) << "car 1's car flags";
    EXPECT_EQ(u16(176 + 192 + 32), 0xFE07u);
    EXPECT_EQ(u16(176 + 192 + 34), 0x0001u);
    EXPECT_EQ(u16(176 + 192 + 36), 0xFF00u) << "unlisted parts empty";
    EXPECT_EQ(v.images.image[176 + 24], 0x2A);

    // Shift+V goes by the cursor: on the car ID line of car 1 it replaces that car's 96 bytes,
    // from 272 on.
    v.moveTo("Progr.carSpec1.nCarID");
    sCardViewerInput shiftV;
    shiftV.keysHeld = KEY_SHIFT;
    shiftV.keysPressed = KEY_V;
    v.pass(shiftV);
    EXPECT_EQ(std::memcmp(v.images.image + 272, heavycar(), 96), 0);
    EXPECT_EQ(u16(272), 0x0101u);
    EXPECT_EQ(u32(272 + 28), 0x14D5Cu);
    EXPECT_EQ(u16(272 + 32 + 16), 0x8C01u);
    EXPECT_EQ(std::memcmp(v.images.image + 176, boughtcars(), 96), 0) << "car 0 untouched";

    // Elsewhere Shift+V does nothing.
    Viewer w;
    // A line of the same car, but not its ID line. The image is still all zero, so a single byte
    // written anywhere would be seen.
    w.moveTo("Progr.carSpec1.nColorIdx");
    w.pass(shiftV);
    for (int i = 0; i < kIMAGE_SIZE; ++i)
        ASSERT_EQ(w.images.image[i], 0) << i;
}

TEST(CardViewerEdit, CountersCountOnceAndCounterThreeOnePassAtATimeWithPushOne)
{
    struct Case
    {
        const char* name;
        int start, step, floor;
        bool push1;
        std::vector<int> counter3; // after each pass
    };
    // Without push 1 a press sends one command. With it, counting goes on until counter 3 reaches
    // 65371 or a command leaves it unchanged. A counter that already starts at 65371 still gets
    // the one command, to 65370, and no more.
    const Case cases[] = {
        {"one command", 65380, 1, 0, false, {65379, 65379, 65379}},
        {"until 65371", 65374, 1, 0, true, {65373, 65372, 65371, 65371, 65371}},
        {"until it stays", 65380, 1, 65378, true, {65379, 65378, 65378, 65378}},
        {"at or below, one", 65371, 1, 0, true, {65370, 65370}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Viewer v;
        CounterCard card;
        card.counters[3] = c.start;
        card.step = c.step;
        card.floor = c.floor;
        v.moveTo("Counter-3");
        std::vector<int> seen;
        // The first command goes out in the pass of the press itself, so the first value listed is
        // already one step down.
        v.pass(press(IN_START, c.push1 ? uint32_t(IN_PUSH1) : 0u), &card);
        seen.push_back(card.counters[3]);
        for (size_t i = 1; i < c.counter3.size(); ++i) {
            // No new press here: push 1 is only held, and that alone carries the counting on, one
            // command a pass.
            v.pass(hold(c.push1 ? uint32_t(IN_PUSH1) : 0u), &card);
            seen.push_back(card.counters[3]);
        }
        EXPECT_EQ(seen, c.counter3);
        EXPECT_FALSE(v.edit.counting);
        EXPECT_EQ(v.cell(kELEMENT_COLUMN, kFIRST_ROW + 4),
                  [&] { char t[8]; std::snprintf(t, sizeof t, "%04x", card.counters[3]); return std::string(t); }());
    }
    // Releasing push 1 stops the counting.
    Viewer v;
    CounterCard card;
    v.moveTo("Counter-3");
    v.pass(press(IN_START, IN_PUSH1), &card);
    // A single pass without push 1 ends the counting for good: holding it again sends nothing, so
    // one command is all the card sees.
    v.pass({}, &card);
    v.pass(hold(IN_PUSH1), &card);
    EXPECT_EQ(card.commands.size(), 1u);
    // Counter 0: one command, counter 0 only.
    Viewer w;
    CounterCard other;
    w.moveTo("Counter-0");
    // Push 1 is held on purpose; counter 0 still goes only from 1 to 2.
    w.pass(press(IN_START, IN_PUSH1), &other);
    EXPECT_EQ(other.commands, std::vector<int>{0});
    EXPECT_EQ(other.counters[0], 2);
}

TEST(CardViewerEdit, StartOnTheActionLinesRequestsTheirActions)
{
    // The action numbers do not follow the order of the lines, so the first line asks for 2 and
    // the second for 1.
    const struct
    {
        const char* label;
        int action;
    } cases[] = {{"* CANCEL *", 2}, {"* SAVE *", 1}, {"* COPY *", 3}, {"* PRINT AS REISSUE ONE *", 4}};
    for (const auto& c : cases) {
        Viewer v;
        v.moveTo(c.label);
        // The pass only leaves the request in edit.action; the test has no card for it to act on.
        v.pass(press(IN_START));
        EXPECT_EQ(v.edit.action, c.action) << c.label;
    }
}
