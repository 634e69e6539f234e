// Buttons, check boxes and tabs worked with the scripted pointer.
#include "devtools/gui/cButtonGUI.h"
#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/gui/cStaticGUI.h"
#include "devtools/gui/cTabGUI.h"
#include "tests/devtools/gui/GuiTestSupport.h"

namespace {

using guitest::GuiTest;
using guitest::make;
using guitest::Tree;

// Counts the calls of onClicked, which isPressed and isOnReleased cannot show: a hook that ran
// again on a held frame would leave both flags unchanged.
class CountingButton : public cButtonGUI
{
public:
    void onClicked() override { ++clicks; }
    int clicks = 0;
};

// What isPressed and isOnReleased must return right after one update.
struct Flags
{
    bool pressed;
    bool released;
};

using GuiButton = GuiTest;

TEST_F(GuiButton, ReleasedInsideReportsOneClickForOneUpdate)
{
    Tree tree;
    // The button is initialized before it joins the tree. After appendControl the test keeps using
    // the pointer but does not delete it.
    CountingButton* b = new CountingButton;
    b->initialize();
    b->setScreenPosition(10, 10);
    b->setSize(40, 16);
    tree->appendControl(b);
    // One frame: the pointer state set before the update and the flags expected after it. The rows
    // depend on their order, since each one starts from the state the row before left.
    struct Step
    {
        int32_t x, y;
        bool down;
        Flags expect;
    };
    const Step steps[] = {
        {20, 15, true, {true, false}},   // the press
        {25, 18, true, {true, false}},   // held
        {25, 18, false, {false, true}},  // let go over the button: the click
        {25, 18, false, {false, false}}, // the flag lasts one update
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        input.at(steps[i].x, steps[i].y, steps[i].down);
        tree->update();
        EXPECT_EQ(b->isPressed(), steps[i].expect.pressed) << "step " << i;
        EXPECT_EQ(b->isOnReleased(), steps[i].expect.released) << "step " << i;
    }
    EXPECT_EQ(b->clicks, 1) << "onClicked runs in the update of the press only";
}

TEST_F(GuiButton, ReleasedOutsideIsNoClick)
{
    Tree tree;
    // The top is moved so that local and absolute pixels differ. The button covers x 110..150 and
    // y 110..126 on screen, so (120, 115) is on it and (300, 115) is far to its right.
    tree->setScreenPosition(100, 100);
    cButtonGUI* b = make<cButtonGUI>("b", 10, 10, 40, 16);
    tree->appendControl(b);
    input.at(120, 115, true);
    tree->update();
    ASSERT_TRUE(b->isPressed());
    input.at(300, 115, true);
    tree->update();
    EXPECT_TRUE(b->isPressed()) << "held away from the button, it stays pressed";
    input.at(300, 115, false);
    tree->update();
    EXPECT_FALSE(b->isPressed());
    EXPECT_FALSE(b->isOnReleased());
}

// Clicking is switched off while the pointer stays down on the button. The next update ends the
// press and raises the released flag, although the pointer was neither let go nor moved.
TEST_F(GuiButton, DisabledMidPressEndsThePressWithAClick)
{
    Tree tree;
    cButtonGUI* b = make<cButtonGUI>("b", 10, 10, 40, 16);
    tree->appendControl(b);
    input.at(20, 15, true);
    tree->update();
    ASSERT_TRUE(b->isPressed());
    b->setEnableClick(false);
    input.at(20, 15, true);
    tree->update();
    EXPECT_FALSE(b->isPressed());
    EXPECT_TRUE(b->isOnReleased());
    for (int i = 0; i < 3; ++i) {
        // Down, up, down: the frame with i == 2 is a fresh press right on the button, and the
        // disabled button must ignore that as well as the hold.
        input.at(20, 15, i != 1);
        tree->update();
        EXPECT_FALSE(b->isPressed()) << i;
        EXPECT_FALSE(b->isOnReleased()) << i;
    }
}

// The absolute corner is 50 + 100 + 10 = 160 by 40 + 100 + 10 = 150, so the button spans x
// 160..200 and y 150..166, and (170, 160) is inside. Compared with the button's own numbers, x
// 10..50 and y 10..26, the same release would count as outside and give no click.
TEST_F(GuiButton, AButtonDeepInTheTreeTestsTheReleaseInAbsolutePixels)
{
    Tree tree;
    tree->setScreenPosition(50, 40);
    cGUIControl* panel = make<cGUIControl>("panel", 100, 100, 0, 0);
    cButtonGUI* b = make<cButtonGUI>("b", 10, 10, 40, 16);
    panel->appendControl(b);
    tree->appendControl(panel);
    input.at(170, 160, true);
    tree->update();
    ASSERT_TRUE(b->isPressed());
    input.at(170, 160, false);
    tree->update();
    EXPECT_TRUE(b->isOnReleased());
}

using GuiCheckBox = GuiTest;

// A check box differs from a button here: letting go far away still counts. The press only arms
// it, and the state changes in the update that sees the release.
TEST_F(GuiCheckBox, TogglesOnceAtTheReleaseWhereverItIs)
{
    Tree tree;
    cCheckBoxGUI* box = make<cCheckBoxGUI>("Mirror", 20, 20, 12, 12);
    tree->appendControl(box);
    input.at(25, 25, true);
    tree->update();
    for (int i = 0; i < 10; ++i) {
        // Frame 0 is on the box, which spans x 20..32. From frame 1 (x 65) to frame 9 (x 385) the
        // pointer is off it, and neither leaving the box nor holding on may toggle it.
        input.at(25 + 40 * i, 25, true);
        tree->update();
        EXPECT_FALSE(box->isChecked()) << "held frame " << i;
        EXPECT_FALSE(box->isOnReleased()) << "held frame " << i;
    }
    input.at(900, 700, false);
    tree->update();
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(box->isOnReleased());
    // A second frame with the pointer up: the check stays, while the released flag has lasted its
    // one update.
    input.at(900, 700, false);
    tree->update();
    EXPECT_TRUE(box->isChecked());
    EXPECT_FALSE(box->isOnReleased());

    // setCheck raises no released flag.
    box->setCheck(false);
    tree->update();
    EXPECT_FALSE(box->isOnReleased());
}

TEST_F(GuiCheckBox, ItsLabelTakesThePressLikeTheBox)
{
    Tree tree;
    // The name doubles as the label text, so its six letters set the width of the label's hit
    // area: 6 * 8 = 48 pixels.
    cCheckBoxGUI* box = make<cCheckBoxGUI>("Mirror", 0, 0, 12, 12);
    box->setPosition(2, 2); // box at (16, 32), label point (24, 29)
    tree->appendControl(box);
    // The label spans x 36..84 (12 past the label point, 6 cells) and y 29..45, strictly.
    EXPECT_EQ(tree->getOverlappedUI(50, 40), box);
    EXPECT_EQ(tree->getOverlappedUI(36, 40), nullptr);
    EXPECT_EQ(tree->getOverlappedUI(84, 40), nullptr);
    EXPECT_EQ(tree->getOverlappedUI(83, 40), box);
    EXPECT_EQ(tree->getOverlappedUI(50, 45), nullptr);

    // x 50 is well past the box itself, which ends at x 28, so this press can reach the control
    // through its label only.
    input.at(50, 40, true);
    tree->update();
    EXPECT_EQ(tree->getFocusedControl(), box);
    input.at(50, 40, false);
    tree->update();
    EXPECT_TRUE(box->isChecked());

    box->setEnableVisible(false);
    EXPECT_EQ(tree->getOverlappedUI(50, 40), nullptr) << "a hidden box has no label to hit";
}

TEST_F(GuiCheckBox, DisabledIgnoresThePointer)
{
    Tree tree;
    cCheckBoxGUI* box = make<cCheckBoxGUI>("x", 20, 20, 12, 12);
    // Switched off before the press, unlike the button test that does it in mid press, so a whole
    // press and release on the box must leave no trace.
    box->setEnableCheck(false);
    tree->appendControl(box);
    input.at(25, 25, true);
    tree->update();
    input.at(25, 25, false);
    tree->update();
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(box->isOnReleased());
}

// A tab at (16, 64), 200 x 100, its headers at label point (24, 48): "Normal" over x 24..72 and
// "2tone" over x 88..128, y 48..64. The first page holds a button right under the second header.
class GuiTab : public GuiTest
{
protected:
    // The base fixture is set up before the first control is made. The tree is a member, so it is
    // constructed before SetUp and destroyed after TearDown, unlike the local trees of the other
    // tests.
    void SetUp() override
    {
        GuiTest::SetUp();
        tab = make<cTabGUI>("colour", 0, 0, 200, 100);
        // Cells are 8 x 16 pixels, so cell (2, 4) is (16, 64). The first header is 6 * 8 = 48 wide
        // and ends at x 72, the second starts 16 further on at x 88 and is 5 * 8 = 40 wide.
        tab->setPosition(2, 4);
        normal = make<cGUIControl>("Normal", 0, 0, 0, 0);
        twoTone = make<cGUIControl>("2tone", 0, 0, 0, 0);
        // On screen x 96..136 and y 50..62: the negative y lifts the button above the tab's body
        // into the header row, so that one point can hit both a header and a page control.
        underHeader = make<cButtonGUI>("under", 80, -14, 40, 12);
        onPage = make<cButtonGUI>("onPage", 20, 20, 40, 16);
        normal->appendControl(underHeader);
        normal->appendControl(onPage);
        tab->appendControl(normal);
        tab->appendControl(twoTone);
        // Called once both pages are appended, because it picks the page by name among the tab's
        // children: it shows the match and hides the other.
        tab->setEnableVisibleTab("Normal");
        tree.top->appendControl(tab);
    }

    // Plays one frame. A press needs a frame with the button up before it, so the tests call this
    // with down false between two presses.
    void frame(int32_t x, int32_t y, bool down)
    {
        input.at(x, y, down);
        tree->update();
    }
    // Reads the control's position and its label point together. They are separate values, and a
    // drag has to move both.
    void position(float& x, float& y, long& lx, long& ly)
    {
        tab->getScreenPosition(x, y);
        tab->getLabelPosition(lx, ly);
    }

    Tree tree;
    // Plain pointers for the tests to use; the controls are handed to the tree along with the tab,
    // and the fixture deletes none of them.
    cTabGUI* tab = nullptr;
    cGUIControl* normal = nullptr;
    cGUIControl* twoTone = nullptr;
    cButtonGUI* underHeader = nullptr;
    cButtonGUI* onPage = nullptr;
};

TEST_F(GuiTab, AHeaderPressSwitchesPagesOverAPageControl)
{
    // The hit test reports the page's button, not the tab, at this point. The header must
    // therefore answer the press without the tab being the control that was hit.
    ASSERT_EQ(tree->getOverlappedUI(100, 56), underHeader);
    frame(100, 56, true);
    EXPECT_TRUE(twoTone->isVisible());
    EXPECT_FALSE(normal->isVisible());
    EXPECT_FALSE(underHeader->isVisible()) << "the page passes its visibility on";
    EXPECT_FALSE(tab->isDragging()) << "the press fell on a page control, not the body";
    frame(100, 56, false);

    // Header edges are strict: x 24 is outside the first header.
    frame(24, 56, true);
    EXPECT_TRUE(twoTone->isVisible());
    frame(24, 56, false);
    frame(25, 56, true);
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(twoTone->isVisible());
}

TEST_F(GuiTab, HeadersAnswerWhileTheTabIsHidden)
{
    // Hiding the tab leaves the pages' own flags alone, so the changes checked below come from the
    // header press.
    tab->setEnableVisible(false);
    frame(100, 56, true);
    EXPECT_TRUE(twoTone->isVisible());
    EXPECT_FALSE(normal->isVisible());
}

TEST_F(GuiTab, TheBodyDragsTheTabByThePointersMovement)
{
    // Puts the pointer at (150, 140) with the button up, so the next frame is a press without
    // movement. The point is on the body (x 16..216, y 64..164) and clear of both page buttons.
    frame(150, 140, false);
    frame(150, 140, true);
    ASSERT_TRUE(tab->isDragging());
    const int32_t moves[][2] = {{5, 7}, {-2, 3}, {40, -11}};
    float x0 = 0, y0 = 0;
    long lx0 = 0, ly0 = 0;
    position(x0, y0, lx0, ly0);
    int32_t px = 150, py = 140, dx = 0, dy = 0;
    for (const auto& m : moves) {
        px += m[0];
        py += m[1];
        // The sums run (5, 7), (3, 10), (43, -1). From (16, 64) the tab ends at (59, 63), and its
        // label point goes from (24, 48) to (67, 47).
        dx += m[0];
        dy += m[1];
        frame(px, py, true);
        float x = 0, y = 0;
        long lx = 0, ly = 0;
        position(x, y, lx, ly);
        EXPECT_EQ(x, x0 + float(dx));
        EXPECT_EQ(y, y0 + float(dy));
        EXPECT_EQ(lx, lx0 + dx);
        EXPECT_EQ(ly, ly0 + dy);
    }
    // The pointer jumps by 30 in the very frame that lets go. That movement must not be applied,
    // which the position check at the end proves.
    frame(px + 30, py + 30, false);
    EXPECT_FALSE(tab->isDragging());
    frame(px + 60, py + 60, false);
    float x = 0, y = 0;
    long lx = 0, ly = 0;
    position(x, y, lx, ly);
    EXPECT_EQ(x, x0 + float(dx)) << "no move once the button is let go";
    EXPECT_EQ(y, y0 + float(dy));
}

TEST_F(GuiTab, NoDragWithAltOrFromAPageControl)
{
    // Alt is down before the press, so no control gets the focus and the tab starts no drag. The
    // pointer then moves by (20, 10) with the button held, and the tab must stay at (16, 64).
    input.key(guitest::kKEY_ALT, true);
    frame(150, 140, false);
    frame(150, 140, true);
    EXPECT_FALSE(tab->isDragging());
    frame(170, 150, true);
    float x = 0, y = 0;
    tab->getScreenPosition(x, y);
    EXPECT_EQ(x, 16.0f);
    EXPECT_EQ(y, 64.0f);
    input.key(guitest::kKEY_ALT, false);
    frame(170, 150, false);

    frame(40, 90, false);
    frame(40, 90, true); // on onPage: (36..76, 84..100)
    EXPECT_EQ(tree->getFocusedControl(), onPage);
    EXPECT_FALSE(tab->isDragging());
}

TEST_F(GuiTab, ASharedNameShowsTheFirstPageOnly)
{
    // Renamed after it was appended: the lookup goes by the name a page has at the time of the
    // call. A name that no page has hides them all.
    twoTone->setName("Normal");
    tab->setEnableVisibleTab("Normal");
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(twoTone->isVisible());
    tab->setEnableVisibleTab("none");
    EXPECT_FALSE(normal->isVisible());
    EXPECT_FALSE(twoTone->isVisible());
}

using GuiStatic = GuiTest;

TEST_F(GuiStatic, TakesNoPressAndDrawsItsTextOnly)
{
    Tree tree;
    // With no width, no x can lie strictly between the left and right edge, so the margin above
    // and below the control does not make it hittable either.
    cStaticGUI* label = make<cStaticGUI>("Speed", 0, 0, 0, 0);
    label->setPosition(3, 2);
    label->setColor(_sFix::FIX_COLOR_RED);
    tree->appendControl(label);
    EXPECT_EQ(tree->getOverlappedUI(26, 34), nullptr) << "size 0: no press lands on it";
    // A button would add its own draws and a second text, so the empty draw list and the single
    // text together show that the child is skipped.
    label->appendControl(make<cButtonGUI>("child", 0, 0, 10, 10));
    tree->draw(&manager);
    drawPhase();
    EXPECT_TRUE(recorder.draws.empty()) << "its children are not drawn";
    ASSERT_EQ(recorder.texts.size(), 1u);
    // Column 3 * 8 = 24 and row 2 * 16 = 32: the text starts right at the control's cell.
    EXPECT_EQ(recorder.texts[0].x, 24);
    EXPECT_EQ(recorder.texts[0].y, 32);
    EXPECT_EQ(recorder.texts[0].colour, unsigned(_sFix::FIX_COLOR_RED));
    EXPECT_EQ(recorder.texts[0].text, "Speed");
}

} // namespace
