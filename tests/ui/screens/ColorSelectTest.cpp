// The colour choice's chips on the generated layout, painted from a test car database, and the
// colour chip editor's table: its file read, written and replaced, its sliders and its record.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "devtools/gui/cButtonGUI.h"
#include "devtools/gui/cSliderGUI.h"
#include "layout/VlkMomBase.h"
#include "tests/ui/screens/CarSelectTestSupport.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/screens/SelectScreen.h"
#include "ui/screens/cColorChipEditor.h"
#include "ui/screens/cVeloColorSelect.h"

namespace {

using screentest::GameLayoutScope;
using screentest::packetText;

constexpr uint16_t kCOLOUR_CAR = 0x0102;

// Members are built in declaration order and destroyed in reverse, so the layout scope is up
// before the car database, the held layout and the screen, and outlives them. A test fills the
// colours first and starts the choice after, because setCar is handed just the car's id.
class ColorScreens : public ::testing::Test
{
protected:
    screentest::NoSetterMiss noSetterMiss;
    // The test car gets `count` colours; colour k's chip values are k/10 + i/100.
    void giveColours(int count, std::vector<int> hidden, std::vector<int> twoTone = {},
                     std::vector<int> marker = {})
    {
        // Taken by reference, so the edits land in the test car's own list. Clearing it first
        // makes a second call start over instead of appending.
        std::vector<cCarColor>& colours = cars.car(kCOLOUR_CAR).colors;
        colours.clear();
        for (int k = 0; k < count; ++k) {
            cCarColor c;
            c.name = "Colour " + std::to_string(k);
            // Colour 1 gets 0.10, 0.11 and so on up to 0.20, so a painted value tells which colour
            // and which channel it came from. The ranges touch at the ends: channel 10 of colour 0
            // and channel 0 of colour 1 are both 0.1.
            for (int i = 0; i < 11; ++i)
                c.chip[i] = float(k) / 10.0f + float(i) / 100.0f;
            colours.push_back(c);
        }
        // These are indices into the car's list, not screen slots, and must stay below `count`, as
        // nothing checks them. The flags are ORed in, so one colour can carry several.
        for (int k : hidden)
            colours[size_t(k)].flags |= cVeloColorSelect::kFLAG_HIDDEN;
        for (int k : twoTone)
            colours[size_t(k)].flags |= cVeloColorSelect::kFLAG_TWO_TONE;
        for (int k : marker)
            colours[size_t(k)].flags |= cVeloColorSelect::kFLAG_MARKER;
    }
    void startChoice()
    {
        // A failed ASSERT returns from this helper alone: setCar and start are then skipped, but
        // the calling test goes on.
        ASSERT_EQ(select.initialize(layout.inst(), 0, 1.0f), 1);
        select.setCar(kCOLOUR_CAR);
        select.start();
    }
    // Runs while the layout and the car database still exist, as the fixture's members are
    // destroyed after TearDown.
    void TearDown() override { select.destroy(); }

    GameLayoutScope scope;
    selecttest::CarDatabase cars;
    selecttest::HeldLayout layout{"CAR030_color_menu_m"};
    cVeloColorSelect select;
};

std::string chipLabel(const char* name)
{
    // The bullet is converted to Shift-JIS but the name is appended byte for byte, so the helper
    // suits plain ASCII names such as "Colour 4".
    return std::string(select_screen::sjis("●")) + name;
}

// The colour floats of a list entry (words 4 to 7 of its record).
std::vector<float> entryColour(const cVeloEffect& e, long code, long entry)
{
    const uint32_t* rec = e.getMomTableValue(code, 17, entry);
    // A missing record leaves four -1 values. No test colour holds a negative channel, so a
    // comparison then fails visibly instead of reading through a null pointer.
    std::vector<float> out(4, -1.0f);
    if (rec)
        std::memcpy(out.data(), rec + 4, 4 * sizeof(float));
    return out;
}

TEST_F(ColorScreens, TenColoursWithTwoHiddenGiveEightSlotsAndTheCursorWrapsThere)
{
    // Ten less two hidden gives the eight offered colours.
    giveColours(10, {3, 6});
    startChoice();
    EXPECT_EQ(select.offeredColors, 8);
    EXPECT_EQ(select.slotCount, 8);
    select.decCursor();
    select.tick(0.0f);
    EXPECT_EQ(select.cursor, 7) << "below 0 wraps to the last slot";
    select.incCursor();
    select.tick(0.0f);
    EXPECT_EQ(select.cursor, 0) << "past the last slot wraps to 0";
    // The walk covers the first eight records: the two hidden among them leave slots 6 and 7
    // empty.
    EXPECT_EQ(packetText(&select, 12, 0), chipLabel("Colour 0"));
    // A colour's slot is its index less the hidden ones before it: colour 4 follows one hidden
    // colour and lands on slot 3, colour 7 follows two and lands on slot 5. Code 12 carries the
    // label under the cursor, code 11 the labels of the other slots.
    EXPECT_EQ(packetText(&select, 11, 3), chipLabel("Colour 4"));
    EXPECT_EQ(packetText(&select, 11, 5), chipLabel("Colour 7"));
    EXPECT_EQ(packetText(&select, 11, 6), " ");
    EXPECT_EQ(select.getPatternList(1, 6), 2);
    EXPECT_EQ(select.getMom(cVeloColorSelect::kCODE_CURSOR)->param().u32(1), 0u);
}

TEST_F(ColorScreens, AHiddenFirstColourMovesTheSecondOntoSlotZero)
{
    // Colour 0 is hidden and colour 1 carries both marker flags, so slot 0 shows colour 1 and slot
    // 1 shows colour 2. Slot numbers and list indices differ by one here, which lets the checks
    // below tell them apart.
    giveColours(4, {0}, {1}, {1});
    startChoice();
    EXPECT_EQ(select.slotCount, 3);
    // Slot 0, the cursor's: the second colour with its two-tone marker and second marker.
    EXPECT_EQ(select.getPatternList(2, 0), 0);
    // The codes work in pairs, odd for a normal chip and even for the cursor's: 1 and 2 the frame,
    // 3 to 10 the painted parts, 11 and 12 the label. Slot 0 is therefore read on 4, 6, 8 and 10,
    // and slot 1 on 3, 5, 7 and 9.
    EXPECT_EQ(select.getPatternList(4, 0), 0);
    EXPECT_EQ(select.getPatternList(6, 0), 4);
    EXPECT_EQ(select.getPatternList(8, 0), 3);
    EXPECT_EQ(select.getPatternList(10, 0), 1);
    EXPECT_EQ(select.getPatternList(1, 0), 2) << "the normal frame stays off";
    EXPECT_EQ(packetText(&select, 12, 0), chipLabel("Colour 1"));
    // Slot 1: the third colour, normal codes, plain markers.
    EXPECT_EQ(select.getPatternList(1, 1), 0);
    // Pattern 7 is what codes 3 to 10 show on an empty slot too, so here it means that the
    // two-tone part is off.
    EXPECT_EQ(select.getPatternList(5, 1), 7);
    EXPECT_EQ(select.getPatternList(7, 1), 2);
    EXPECT_EQ(select.getPatternList(9, 1), 1);
    EXPECT_EQ(packetText(&select, 11, 1), chipLabel("Colour 2"));
    cColorChipEditor editor;
    // Set to a wrong value on purpose, so the 0 expected below can only come from setColor.
    editor.cursor = 5;
    select.setColor(&editor);
    EXPECT_EQ(editor.colorIndex, 1) << "the index in the car's list of the cursor's colour";
    EXPECT_EQ(editor.carId, kCOLOUR_CAR);
    EXPECT_EQ(editor.cursor, 0);
    // The cursor's chip takes its colours on the second code of each pair.
    const float c1 = 0.1f;
    // Vector comparison of floats is exact. It holds because 1.0f / 10.0f gives the same float as
    // 0.1f and the sums are formed as in giveColours. Chip values 0 to 2 fill the first three
    // floats and the fourth is 1.
    EXPECT_EQ(entryColour(select, 4, 0), (std::vector<float>{c1, c1 + 0.01f, c1 + 0.02f, 1.0f}));
    EXPECT_EQ(entryColour(select, 6, 0), (std::vector<float>{c1 + 0.08f, c1 + 0.09f, c1 + 0.1f, 1.0f}));
    // A single chip value, number 3, is repeated in all four floats, while the next code takes
    // values 4 to 7 one by one.
    EXPECT_EQ(entryColour(select, 8, 0), std::vector<float>(4, c1 + 0.03f));
    EXPECT_EQ(entryColour(select, 10, 0),
              (std::vector<float>{c1 + 0.04f, c1 + 0.05f, c1 + 0.06f, c1 + 0.07f}));
    const float c2 = 0.2f;
    EXPECT_EQ(entryColour(select, 3, 1), (std::vector<float>{c2, c2 + 0.01f, c2 + 0.02f, 1.0f}));
    EXPECT_EQ(entryColour(select, 5, 1), std::vector<float>(4, 1.0f)) << "not two-tone: unpainted";
    EXPECT_EQ(entryColour(select, 9, 1),
              (std::vector<float>{c2 + 0.04f, c2 + 0.05f, c2 + 0.06f, c2 + 0.07f}));
    select.setCursor(1);
    select.setColor(&editor);
    EXPECT_EQ(editor.colorIndex, 2);
    // The walk covers the first three records only: the hidden one leaves slot 2 empty, and a
    // cursor there finds no colour (the editor keeps the last index).
    select.setCursor(2);
    select.setColor(&editor);
    EXPECT_EQ(editor.cursor, 2);
    // This 2 is left over from slot 1, whose colour has list index 2. It only happens to equal the
    // cursor.
    EXPECT_EQ(editor.colorIndex, 2);
    EXPECT_EQ(select.getPatternList(1, 2), 2);
}

TEST_F(ColorScreens, ACarWithoutAnOfferedColourShowsEmptySlots)
{
    giveColours(3, {0, 1, 2});
    startChoice();
    EXPECT_EQ(select.slotCount, 0);
    // All eight slots must be switched off explicitly: pattern 2 for the frames, 7 for the painted
    // parts, and a single space, not an empty string, for both labels.
    for (long s = 0; s < 8; ++s) {
        EXPECT_EQ(select.getPatternList(1, s), 2) << s;
        EXPECT_EQ(select.getPatternList(2, s), 2) << s;
        for (long code = 3; code <= 10; ++code)
            EXPECT_EQ(select.getPatternList(code, s), 7) << s << " code " << code;
        EXPECT_EQ(packetText(&select, 11, s), " ");
        EXPECT_EQ(packetText(&select, 12, s), " ");
    }
    select.decCursor();
    select.tick(0.0f);
    EXPECT_EQ(select.cursor, 0) << "no slot to wrap to: the cursor stays at 0, never -1";
    EXPECT_EQ(select.getMom(cVeloColorSelect::kCODE_CURSOR)->param().u32(1), 0u);
    select.end();
    EXPECT_EQ(select.currentMomlistId(), 3u);
}

class ChipEditor : public ::testing::Test
{
protected:
    // mkdir makes one level, so `data` must already exist under the working directory. A CAR
    // folder that is already there is accepted, and errno is read only after mkdir has failed.
    void SetUp() override { ASSERT_EQ(mkdir("data/CAR", 0755) == 0 || errno == EEXIST, true); }
    GameLayoutScope scope;
};

std::string colourFileText(const char* path)
{
    // Binary mode keeps the Shift-JIS bytes and line ends as written. A file that cannot be opened
    // yields an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(ChipEditor, ThePanelHoldsElevenSlidersInChipOrderAndTwoButtons)
{
    cColorChipEditor editor;
    editor.initialize(nullptr);
    ASSERT_NE(editor.root, nullptr);
    ASSERT_NE(editor.root->getControl("Normal"), nullptr);
    ASSERT_NE(editor.root->getControl("2tone"), nullptr);
    // Ten children are the eight sliders checked below plus two more.
    EXPECT_EQ(editor.root->getControl("Normal")->getChildNumber(), 10u);
    EXPECT_EQ(editor.root->getControl("2tone")->getChildNumber(), 3u);
    const char* names[11] = {"Color R", "Color G", "Color B", "Reflect A", "Highlight R",
                             "Highlight G", "Highlight B", "Highlight A", "Color R", "Color G",
                             "Color B"};
    // The names Color R, G and B occur twice, at 0 to 2 and at 8 to 10, so the parent group is
    // what tells the base colour's sliders from the two-tone ones.
    for (int i = 0; i < 11; ++i) {
        ASSERT_NE(editor.sliders[i], nullptr);
        EXPECT_STREQ(editor.sliders[i]->getName(), names[i]);
        EXPECT_EQ(editor.sliders[i]->getMaximum(), 255.0f);
        EXPECT_EQ(editor.sliders[i]->getParent(), editor.root->getControl(i < 8 ? "Normal" : "2tone"));
    }
    EXPECT_STREQ(editor.saveButton->getName(), "Save");
    EXPECT_STREQ(editor.loadButton->getName(), "Load");
    editor.destroy();
    EXPECT_EQ(editor.root, nullptr);
}

TEST_F(ChipEditor, WithoutRecordsTheChipIsZeroAndARefreshZeroesTheSliders)
{
    cColorChipEditor editor;
    editor.initialize(nullptr);
    for (cSliderGUI* s : editor.sliders)
        s->setValue(40.0f);
    EXPECT_FALSE(editor.load()) << "no file";
    const sColorChip none = editor.getColorChip(0);
    for (float v : none.values)
        EXPECT_EQ(v, 0.0f);
    editor.carId = 7;
    editor.colorIndex = 2;
    editor.refreshSliders = true;
    editor.chips.clear();
    editor.update(); // stores 40s under (7, 2), then refreshes from that record
    ASSERT_EQ(editor.chips.size(), 1u);
    EXPECT_EQ(editor.sliders[0]->getValue(), 40.0f);
    editor.colorIndex = 3;
    editor.chips.clear();
    editor.refreshSliders = false;
    sColorChip zero;
    editor.setColorChip(zero);
    editor.refreshSliders = true;
    // update stores the sliders before it refreshes them. Left at 40, they would overwrite the
    // zero record under (7, 3), and the refresh would read 40 back.
    for (cSliderGUI* s : editor.sliders)
        s->setValue(0.0f);
    editor.update();
    for (cSliderGUI* s : editor.sliders)
        EXPECT_EQ(s->getValue(), 0.0f);
}

TEST_F(ChipEditor, SavingWritesTheHeaderAndWholeValuesAndLoadingReadsThemBack)
{
    cColorChipEditor editor;
    editor.initialize(nullptr);
    editor.carId = 0x0102;
    editor.colorIndex = 3;
    // The 0.9 shows that saving cuts the fraction off: slider 1 holds 20.9 and is written as 20,
    // where rounding would give 21.
    for (int i = 0; i < 11; ++i)
        editor.sliders[i]->setValue(float(i) * 20.0f + 0.9f);
    editor.sliders[0]->setValue(127.9f);
    // Moves the slider values into the record for (0x0102, 3). save writes the records, so it has
    // to come after this.
    editor.update();
    ASSERT_TRUE(editor.save());
    const std::string text = colourFileText(cColorChipEditor::kFILE);
    const size_t header = text.find('\n');
    ASSERT_NE(header, std::string::npos);
    EXPECT_EQ(header + 1, 143u) << "the Shift-JIS header line";
    EXPECT_EQ(text.substr(header - 1, 2), " \n");
    // A row is the car id in decimal (0x0102 is 258), the colour index and eleven chip values,
    // split by tabs and closed by a space and a line feed like the header.
    EXPECT_EQ(text.substr(header + 1), "258\t3\t127\t20\t40\t60\t80\t100\t120\t140\t160\t180\t200 \n");

    // The reader is never initialized, so it has no panel: loading, looking up and saving work on
    // the records alone. Its carId must be set, because getColorChip takes just the colour index.
    cColorChipEditor reader;
    reader.carId = 0x0102;
    ASSERT_TRUE(reader.load());
    EXPECT_TRUE(reader.refreshSliders);
    ASSERT_EQ(reader.chips.size(), 1u);
    EXPECT_EQ(reader.getColorChip(3).values[0], 127.0f);
    EXPECT_EQ(reader.getColorChip(3).values[10], 200.0f);
    // A second save replaces the file whole and leaves no temporary file beside it.
    reader.chips.push_back(reader.chips[0]);
    reader.chips[1].colorIndex = 4;
    ASSERT_TRUE(reader.save());
    const std::string second = colourFileText(cColorChipEditor::kFILE);
    // One line feed for the header and one for each of the two rows. Had the save appended to the
    // old file, there would be more.
    EXPECT_EQ(std::count(second.begin(), second.end(), '\n'), 3);
    struct stat st;
    EXPECT_NE(stat((std::string(cColorChipEditor::kFILE) + ".tmp").c_str(), &st), 0);
    // A folder that cannot be written: save fails and the file stays.
    reader.path = "no/such/folder/CAR_COLOR_DATA.txt";
    EXPECT_FALSE(reader.save());
}

TEST_F(ChipEditor, RowsThatAreNotThirteenChipIntegersAreSkipped)
{
    // Formatting an empty list gives the bare header, which parse expects before the rows.
    const std::string header = cColorChipEditor::format({});
    struct Case
    {
        const char* name;
        const char* row;
        // Whether parse returns the row. The thirteen numbers are car id, colour index and eleven
        // chip values, and the chip values must lie in 0 to 255.
        bool kept;
    };
    const Case cases[] = {
        {"a good row", "1 2 3 4 5 6 7 8 9 10 11 12 13\n", true},
        {"tabs and a trailing space", "1\t2\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t255 \n", true},
        {"the last row without a line feed", "1 2 3 4 5 6 7 8 9 10 11 12 13", true},
        {"twelve numbers", "1 2 3 4 5 6 7 8 9 10 11 12\n", false},
        {"fourteen numbers", "1 2 3 4 5 6 7 8 9 10 11 12 13 14\n", false},
        {"a word among them", "1 2 3 x 5 6 7 8 9 10 11 12 13\n", false},
        {"a number with a tail", "1 2 3 4q 5 6 7 8 9 10 11 12 13\n", false},
        {"a chip value of 256", "1 2 256 4 5 6 7 8 9 10 11 12 13\n", false},
        {"a negative chip value", "1 2 3 4 5 6 7 8 9 10 11 12 -1\n", false},
        {"an id past 32 bits", "99999999999 2 3 4 5 6 7 8 9 10 11 12 13\n", false},
        {"a blank line", "  \n", false},
    };
    for (const Case& c : cases) {
        const std::string text = header + c.row;
        // Starts at a value no case expects, so parse has to write the count even when it is 0.
        size_t skipped = 99;
        const std::vector<sCarColorData> rows =
            cColorChipEditor::parse(text.data(), text.size(), &skipped);
        EXPECT_EQ(rows.size(), c.kept ? 1u : 0u) << c.name;
        // A blank line is neither returned nor counted as skipped. It therefore expects 0 rows and
        // 0 skipped, while a malformed row expects 0 and 1.
        const bool blank = std::string(c.row).find_first_not_of(" \n") == std::string::npos;
        EXPECT_EQ(skipped, c.kept || blank ? 0u : 1u) << c.name;
    }
    // The bad line sits between two good ones, to show that parsing goes on after it and that the
    // rows keep their file order.
    const std::string mixed = header + "5 6 1 1 1 1 1 1 1 1 1 1 1\nbad\n7 8 2 2 2 2 2 2 2 2 2 2 2\n";
    size_t skipped = 0;
    const std::vector<sCarColorData> rows = cColorChipEditor::parse(mixed.data(), mixed.size(), &skipped);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].carId, 5);
    EXPECT_EQ(rows[1].colorIndex, 8);
    EXPECT_EQ(rows[1].chip.values[0], 2.0f);
    EXPECT_EQ(skipped, 1u);
    // Ten bytes end inside the 143-byte header line, so there is no row to read.
    EXPECT_TRUE(cColorChipEditor::parse(header.data(), 10, &skipped).empty()) << "a cut header";
}

TEST_F(ChipEditor, TheFirstUpdateOfAStepStoresUnderThePreviousKeyBeforeTheReload)
{
    cColorChipEditor editor;
    editor.initialize(nullptr);
    editor.carId = 9;
    editor.colorIndex = 1;
    editor.sliders[2]->setValue(77.0f);
    // The missing file must not cost the user's values: update stores 77 under (9, 1), fails to
    // load, keeps the list and still clears the flag, so the load is not tried again on the next
    // update.
    editor.reload = true; // a colour step starts; no file
    editor.update();
    EXPECT_FALSE(editor.reload);
    ASSERT_EQ(editor.chips.size(), 1u) << "the record stays in memory";
    EXPECT_EQ(editor.chips[0].carId, 9);
    EXPECT_EQ(editor.chips[0].chip.values[2], 77.0f);
    // With a file, the reload replaces the list and refreshes the sliders from it.
    cColorChipEditor writer;
    writer.carId = 9;
    writer.colorIndex = 1;
    sColorChip chip;
    chip.values[2] = 12.0f;
    writer.setColorChip(chip);
    ASSERT_TRUE(writer.save());
    // The sliders still hold 77. update stores that under (9, 1) first, then the loaded list
    // replaces it, and the slider ends on the file's 12. Storing after the load would put 77 over
    // the 12.
    editor.reload = true;
    editor.update();
    EXPECT_EQ(editor.sliders[2]->getValue(), 12.0f);
    EXPECT_EQ(editor.chips.size(), 1u);
}

} // namespace

#include "tools/gamedbgen/GameDbGen.h"

namespace {

TEST(ChipTable, TheGeneratedTableReadsWholeWithARowPerCarColour)
{
    for (gamedbgen::SetSize size : {gamedbgen::SetSize::Small, gamedbgen::SetSize::Full}) {
        const gamedbgen::Model model = gamedbgen::makeModel(size);
        const std::string text = gamedbgen::colorChipText(model);
        size_t skipped = 99;
        const std::vector<sCarColorData> rows =
            cColorChipEditor::parse(text.data(), text.size(), &skipped);
        EXPECT_EQ(skipped, 0u);
        size_t colours = 0;
        for (const gamedbgen::MakerModel& maker : model.makers)
            for (const gamedbgen::CarModel& car : maker.cars)
                colours += size_t(car.colors);
        // Stops the test on a mismatch, as rows[0] is read next.
        ASSERT_EQ(rows.size(), colours);
        EXPECT_EQ(rows[0].carId, model.makers[0].cars[0].id);
        EXPECT_EQ(rows[0].chip.values[0], 255.0f);
        EXPECT_EQ(rows[0].chip.values[1], 0.0f);
        // Parsing and formatting again must give identical bytes, which ties the generator's
        // header, separators and line ends to the editor's own.
        EXPECT_EQ(cColorChipEditor::format(rows), text) << "the editor writes the same bytes";
    }
}

} // namespace
