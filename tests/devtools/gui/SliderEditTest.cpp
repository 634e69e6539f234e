// Sliders, edit boxes and edit sliders: the pointer's value, snapping, labels, the edit box's
// window on its text and the Return key's number.
#include <cmath>
#include <string>

#include "devtools/gui/cEditBoxGUI.h"
#include "devtools/gui/cEditSliderGUI.h"
#include "devtools/gui/cSliderGUI.h"
#include "tests/devtools/gui/GuiTestSupport.h"

namespace {

using guitest::GuiTest;
using guitest::make;
using guitest::Tree;

using GuiSlider = GuiTest;

// Checks how sliders turn the pointer into a value, how an edit box chooses the part of its text
// to show, and how an edit slider joins the two. The pointer tests poll a state with input.at and
// then call tree->update, which is when the controls take it in. A drag has to begin with a press
// on the bar; after that the held pointer may be anywhere. Values from the pointer are limited to
// the range and snapped, while those from setValue or typed into the box are stored as given.
TEST_F(GuiSlider, ANewSliderHasRangeZeroToOneAndAnEmptyBar)
{
    cSliderGUI slider;
    EXPECT_EQ(slider.getMinimum(), 0.0f);
    EXPECT_EQ(slider.getMaximum(), 1.0f);
    EXPECT_EQ(slider.getValue(), 0.0f);
    EXPECT_EQ(slider.getFraction(), 0.0f);
    EXPECT_TRUE(slider.isEnableDragging());
}

// A slider 192 wide from x 20 in a panel at (100, 0): the pointer's absolute x 120 is the left
// edge of the bar.
class GuiSliderDrag : public GuiTest
{
protected:
    void SetUp() override
    {
        // The base comes first, since it makes the work buffer and the manager that the drawing
        // tests need.
        GuiTest::SetUp();
        // The panel has no size of its own; the slider inside still takes presses.
        panel = make<cGUIControl>("panel", 100, 0, 0, 0);
        slider = make<cSliderGUI>("Color R", 20, 100, 192, 6);
        slider->setRange(0, 256);
        panel->appendControl(slider);
        tree->appendControl(panel);
    }
    float pressAt(int32_t x)
    {
        // Polls a release first, so the press is a new one even if an earlier drag still holds the
        // button. The y of 103 lies on the bar, which covers 100 to 106.
        input.at(x, 103, false);
        tree->update();
        input.at(x, 103, true);
        tree->update();
        return slider->getValue();
    }
    float dragTo(int32_t x)
    {
        // Keeps the button down far below the bar, so this moves the value only when a pressAt
        // came before.
        input.at(x, 400, true);
        tree->update();
        return slider->getValue();
    }

    Tree tree;
    cGUIControl* panel = nullptr;
    cSliderGUI* slider = nullptr;
};

TEST_F(GuiSliderDrag, FollowsThePointerAndClampsToTheRange)
{
    EXPECT_EQ(pressAt(120 + 96), 128.0f);
    EXPECT_EQ(dragTo(120 + 48), 64.0f) << "the held pointer off the bar's rows still drags";
    EXPECT_EQ(dragTo(0), 0.0f);
    EXPECT_EQ(dragTo(5000), 256.0f);
    // 3 of 192 pixels on a range of 256: 3 / 192 * 256 = 4.
    EXPECT_EQ(dragTo(120 + 3), 4.0f);
    input.at(120 + 96, 400, false);
    tree->update();
    EXPECT_EQ(slider->getValue(), 4.0f) << "no change after the release";
}

TEST_F(GuiSliderDrag, DisabledDraggingIgnoresThePointer)
{
    slider->setEnableDragging(false);
    EXPECT_EQ(pressAt(120 + 96), 0.0f);
}

TEST_F(GuiSliderDrag, SnappingMakesPointerValuesWholeButSetValueStoresAsGiven)
{
    slider->setEnableSnapping(true, 1.0f);
    EXPECT_EQ(pressAt(120 + 1), 1.0f) << "1.333 snaps to 1";
    EXPECT_EQ(dragTo(120 + 100), 133.0f) << "133.33 snaps to 133";
    slider->setValue(2.5f);
    EXPECT_EQ(slider->getValue(), 2.5f);
    // A value outside the range is kept, but getFraction limits it to 1 for the bar.
    slider->setValue(1000.0f);
    EXPECT_EQ(slider->getValue(), 1000.0f) << "setValue neither clamps";
    EXPECT_EQ(slider->getFraction(), 1.0f);

    // A step of 0 cannot be divided by, so the pointer's value goes through unsnapped. The button
    // is still held from pressAt, so dragTo works on.
    slider->setEnableSnapping(true, 0.0f);
    EXPECT_FLOAT_EQ(dragTo(120 + 1), 256.0f / 192.0f) << "a step of 0 snaps nothing";
    slider->setEnableSnapping(true, -2.0f);
    EXPECT_FLOAT_EQ(dragTo(120 + 1), 256.0f / 192.0f) << "nor does a negative step";
}

TEST_F(GuiSliderDrag, NegativeValuesSnapTowardZero)
{
    slider->setRange(-10, 10);
    slider->setSize(200, 6);
    slider->setEnableSnapping(true, 3.0f);
    // 20 of 200 pixels on the range -10 to 10 gives -10 + 2 = -8. Cutting -8 / 3 to -2 gives -6;
    // rounding down would give -9.
    EXPECT_EQ(pressAt(120 + 20), -6.0f) << "-8 / 3 truncates to -2";
    EXPECT_EQ(dragTo(120 + 190), 9.0f);
}

TEST_F(GuiSliderDrag, NoWidthOrNoExtentLeavesTheValue)
{
    slider->setValue(7.0f);
    slider->setSize(0, 6);
    // Called directly, without a pointer event, to reach the case where the pointer's offset would
    // be divided by a width of 0.
    slider->onChangedValue();
    EXPECT_EQ(slider->getValue(), 7.0f);
    slider->setSize(-50, 6);
    slider->onChangedValue();
    EXPECT_EQ(slider->getValue(), 7.0f);
    slider->setSize(192, 6);
    slider->setRange(5, 5);
    slider->onChangedValue();
    EXPECT_EQ(slider->getValue(), 7.0f);
    EXPECT_EQ(slider->getFraction(), 0.0f);
}

TEST_F(GuiSliderDrag, AnInvertedRangeGivesTheMinimum)
{
    slider->setRange(10, -10);
    // The middle of the bar would compute to 0, but a range whose maximum lies below its minimum
    // always answers with the minimum.
    EXPECT_EQ(pressAt(120 + 96), 10.0f);
}

TEST_F(GuiSliderDrag, TheLabelShowsNameColonAndValue)
{
    slider->setValue(128.0f);
    tree->draw(&manager);
    drawPhase();
    ASSERT_EQ(recorder.texts.size(), 1u);
    EXPECT_EQ(recorder.texts[0].text, "Color R: 128.000000");
    EXPECT_EQ(recorder.texts[0].colour, 7u);

    slider->setName("");
    slider->setValue(0.5f);
    slider->setEnableDragging(false);
    // The recorder keeps adding until it is cleared, so without this the label of the first draw
    // would still be counted.
    recorder.clear();
    tree->draw(&manager);
    drawPhase();
    ASSERT_EQ(recorder.texts.size(), 1u);
    EXPECT_EQ(recorder.texts[0].text, "0.500000");
    EXPECT_EQ(recorder.texts[0].colour, 5u) << "disabled dragging greys the label";

    slider->setEnableShowLabel(false);
    recorder.clear();
    tree->draw(&manager);
    drawPhase();
    EXPECT_TRUE(recorder.texts.empty());
}

TEST_F(GuiSliderDrag, ANameIsShownAsPlainText)
{
    slider->setName("%s%n%x");
    tree->draw(&manager);
    drawPhase();
    ASSERT_EQ(recorder.texts.size(), 1u);
    // The name must never serve as a format string: %s and %x would read arguments that are not
    // there, and %n would write through one.
    EXPECT_EQ(recorder.texts[0].text, "%s%n%x: 0.000000");
}

using GuiEditBox = GuiTest;

TEST_F(GuiEditBox, TheWindowFollowsTheCaret)
{
    struct Row
    {
        const char* name;
        float w;
        const char* text;
        unsigned long caret;
        long shown;
        unsigned long first;
    };
    // The number shown is the width divided by 8, less one, never below 0 or above the text's
    // length: 100 / 8 = 12, so 11. The window starts at the caret less that number when the caret
    // lies beyond it: 20 - 11 = 9. With nothing shown it starts at the caret itself.
    const Row rows[] = {
        {"100 wide, caret at the end", 100, "ABCDEFGHIJKLMNOPQRST", 20, 11, 9},
        {"100 wide, caret at 0", 100, "ABCDEFGHIJKLMNOPQRST", 0, 11, 0},
        {"short text", 100, "ABC", 3, 3, 0},
        {"caret past the text", 100, "ABC", 50, 3, 0},
        {"narrower than 16 pixels", 15, "ABCDEFGH", 4, 0, 4},
        {"no width", 0, "ABCDEFGH", 8, 0, 8},
        {"negative width", -100, "ABCDEFGH", 2, 0, 2},
        {"empty", 100, "", 0, 0, 0},
    };
    for (const Row& r : rows) {
        // A new box for each row, so no window start is carried over from the row before.
        cEditBoxGUI box;
        box.initialize();
        box.setSize(r.w, 17);
        box.setName(r.text);
        box.setCaret(r.caret);
        // Starts at -1, which no row expects, to prove that updateWindow writes its result even
        // when it is 0.
        long shown = -1;
        box.updateWindow(shown);
        EXPECT_EQ(shown, r.shown) << r.name;
        EXPECT_EQ(box.getFirstShown(), r.first) << r.name;
        EXPECT_LE(box.getCaret(), std::string(r.text).size()) << r.name;
        box.destroy();
    }
}

TEST_F(GuiEditBox, DrawsTheShownCharacters)
{
    Tree tree;
    cEditBoxGUI* box = make<cEditBoxGUI>("ABCDEFGHIJKLMNOPQRST", 10, 10, 100, 17);
    box->setCaret(20);
    tree->appendControl(box);
    EXPECT_EQ(box->getVisiblableCharacterNumber(), 11);
    tree->draw(&manager);
    drawPhase();
    ASSERT_EQ(recorder.texts.size(), 1u);
    EXPECT_EQ(recorder.texts[0].text, "JKLMNOPQRST");
}

TEST_F(GuiEditBox, InsertAndDeleteKeepTheLimitAndTheCaret)
{
    cEditBoxGUI box;
    box.setName("abcdef");
    box.setCaret(4);
    box.deleteText(5);
    EXPECT_STREQ(box.getName(), "abcd") << "only the 2 characters after the caret";
    box.deleteText(3);
    EXPECT_STREQ(box.getName(), "abcd");
    box.setCaret(1);
    EXPECT_TRUE(box.insertText("XY"));
    EXPECT_STREQ(box.getName(), "aXYbcd");
    // The caret stays in front of the inserted text, so the deleteText(2) that follows removes
    // exactly "XY".
    EXPECT_EQ(box.getCaret(), 1u);
    box.deleteText(2);
    EXPECT_STREQ(box.getName(), "abcd");

    // 4 characters are there already, and 4 + 123 = 127 is the limit. One more is refused, and the
    // text stays as it was.
    const std::string full(123, 'z');
    EXPECT_TRUE(box.insertText(full.c_str())) << "127 characters fit";
    EXPECT_EQ(std::string(box.getName()).size(), 127u);
    EXPECT_FALSE(box.insertText("q"));
    EXPECT_EQ(std::string(box.getName()).size(), 127u);

    cEditBoxGUI empty;
    empty.deleteText(4);
    EXPECT_STREQ(empty.getName(), "");
}

// An edit slider placed at column 2, row 3: the bar at (16, 68), its box at (15, 47).
class GuiEditSlider : public GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        slider = new cEditSliderGUI;
        slider->initialize();
        slider->setName("gain");
        slider->setPosition(2, 3);
        slider->setSize(100, 6);
        slider->setRange(0, 10);
        slider->setValue(3.0f);
        tree->appendControl(slider);
        // Borrowed: the box belongs to the slider and is gone once the slider is destroyed.
        box = slider->getEditBox();
    }
    void focusBox()
    {
        // The point lies in the box, above the bar at y 68. The focus stays with the box after the
        // release, which is what pressReturn relies on.
        input.at(40, 55, false);
        tree->update();
        input.at(40, 55, true);
        tree->update();
        input.at(40, 55, false);
        tree->update();
        ASSERT_EQ(tree->getFocusedControl(), box);
    }
    void pressReturn()
    {
        input.key(guitest::kKEY_RETURN, true);
        input.poll();
        tree->update();
        // Only the key table changes here; the first poll of the next focusBox takes in the
        // release, so the next Return counts as a new press.
        input.key(guitest::kKEY_RETURN, false);
    }

    Tree tree;
    cEditSliderGUI* slider = nullptr;
    cEditBoxGUI* box = nullptr;
};

TEST_F(GuiEditSlider, TheBoxSitsInTheLabelRow)
{
    ASSERT_NE(box, nullptr);
    float x = 0, y = 0, w = 0, h = 0;
    slider->getScreenPosition(x, y);
    EXPECT_EQ(x, 16.0f);
    EXPECT_EQ(y, 68.0f);
    box->getScreenPosition(x, y);
    // The box's position is relative to the slider, (-1, -21), so the slider's (16, 68) is added
    // to get (15, 47).
    EXPECT_EQ(x + 16.0f, 15.0f);
    EXPECT_EQ(y + 68.0f, 47.0f);
    box->getSize(w, h);
    EXPECT_EQ(w, 102.0f);
    EXPECT_EQ(h, 17.0f);
    EXPECT_STREQ(box->getName(), "3.000000");
}

TEST_F(GuiEditSlider, ReturnTakesAWholeNumberOnly)
{
    struct Row
    {
        const char* text;
        float value;
        const char* shown;
    };
    // The whole text must be one finite number: leading spaces and an exponent pass, while
    // trailing letters, an empty text, overflow and nan do not. A refused text leaves the value of
    // the row before, so the order of the rows matters. Accepted values are not limited to the
    // range 0 to 10, as -20 and 42 show.
    const Row rows[] = {
        {"0.5", 0.5f, "0.500000"},     {"abc", 0.5f, "0.500000"},  {"  -2e1", -20.0f, "-20.000000"},
        {"7x", -20.0f, "-20.000000"},  {"", -20.0f, "-20.000000"}, {"1e999", -20.0f, "-20.000000"},
        {"nan", -20.0f, "-20.000000"}, {"42", 42.0f, "42.000000"},
    };
    for (const Row& r : rows) {
        focusBox();
        box->setName(r.text);
        pressReturn();
        EXPECT_EQ(slider->getValue(), r.value) << r.text;
        // The box is rewritten from the slider's value in both cases, so a refused text does not
        // stay in it.
        EXPECT_STREQ(box->getName(), r.shown) << r.text;
        EXPECT_EQ(tree->getFocusedControl(), nullptr) << r.text;
        EXPECT_FALSE(box->isFocus()) << r.text;
    }
}

TEST_F(GuiEditSlider, TheBoxFollowsADragOfTheBar)
{
    input.at(16 + 50, 70, false);
    tree->update();
    input.at(16 + 50, 70, true);
    tree->update();
    // 50 of 100 pixels on the range 0 to 10.
    EXPECT_EQ(slider->getValue(), 5.0f);
    EXPECT_STREQ(box->getName(), "5.000000");
    // Writes the text of the box only; the slider keeps its 5.
    slider->setValue2EditBox(9.0f);
    EXPECT_STREQ(box->getName(), "9.000000");
    EXPECT_EQ(slider->getValue(), 5.0f);
}

TEST_F(GuiEditSlider, DestroyForgetsTheBox)
{
    // Destroying the slider also removes the box, its child. The setters below normally pass their
    // change on to the box, so they have to cope with a null one.
    slider->destroy();
    EXPECT_EQ(slider->getEditBox(), nullptr);
    EXPECT_EQ(slider->getChildNumber(), 0u);
    slider->setSize(10, 10); // no box to reach
    slider->setScreenPosition(1, 1);
    slider->setValue(1.0f);
}

} // namespace
