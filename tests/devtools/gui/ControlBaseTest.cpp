// The control base: focus, hit tests, the tree's order and insertion, visibility, placement, the
// queued draw and its handle.
#include <climits>
#include <string>

#include "devtools/gui/cButtonGUI.h"
#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/gui/cSliderGUI.h"
#include "devtools/gui/cTabGUI.h"
#include "tests/devtools/gui/GuiTestSupport.h"

namespace {

using guitest::GuiTest;
using guitest::make;
using guitest::Tree;

using GuiControlFocus = GuiTest;

TEST_F(GuiControlFocus, PressMovesFocusAndEmptySpaceOrAltClearsIt)
{
    Tree tree;
    // The two controls do not overlap: a covers y 10..30 and b covers y 60..80, both x 10..60.
    cGUIControl* a = make<cGUIControl>("a", 10, 10, 50, 20);
    cGUIControl* b = make<cGUIControl>("b", 10, 60, 50, 20);
    tree->appendControl(a);
    tree->appendControl(b);

    input.at(20, 20, true);
    tree->update();
    EXPECT_EQ(tree->getFocusedControl(), a);
    EXPECT_TRUE(a->isFocus());

    // Held and moved away: the focus stays until the next press.
    input.at(200, 200, true);
    tree->update();
    EXPECT_EQ(tree->getFocusedControl(), a);

    // The focus moves on a press, not while the button is held, so the pointer is let go for a
    // frame first. Without it the next frame would be one more held frame and a would keep the
    // focus.
    input.at(20, 70, false);
    tree->update();
    input.at(20, 70, true);
    tree->update();
    EXPECT_EQ(tree->getFocusedControl(), b);
    EXPECT_FALSE(a->isFocus());
    EXPECT_TRUE(b->isFocus());

    input.at(300, 300, false);
    tree->update();
    input.at(300, 300, true);
    tree->update();
    EXPECT_EQ(tree->getFocusedControl(), nullptr) << "a press on empty space clears the focus";
    EXPECT_FALSE(b->isFocus());

    input.at(20, 20, false);
    tree->update();
    input.key(guitest::kKEY_ALT, true);
    input.at(20, 20, true);
    tree->update();
    EXPECT_EQ(tree->getFocusedControl(), nullptr) << "a press with Alt gives the focus to none";
    EXPECT_FALSE(a->isFocus());

    // Alt held clears a focus that was given before it.
    input.key(guitest::kKEY_ALT, false);
    input.at(20, 20, false);
    tree->update();
    input.at(20, 20, true);
    tree->update();
    ASSERT_EQ(tree->getFocusedControl(), a);
    input.key(guitest::kKEY_ALT, true);
    // The button was already down in the frame before, so there is no new press here: Alt alone
    // takes the focus away.
    input.at(20, 20, true);
    tree->update();
    EXPECT_EQ(tree->getFocusedControl(), nullptr);
    input.key(guitest::kKEY_ALT, false);
}

// One update must hand out the focus first and update the children after that, or the button would
// miss the press that focused it. The second round repeats this on a button that has already been
// through a press and a release.
TEST_F(GuiControlFocus, TheFocusedControlSeesItsOwnPressInTheSameFrame)
{
    Tree tree;
    cButtonGUI* button = make<cButtonGUI>("ok", 10, 10, 40, 16);
    tree->appendControl(button);
    for (int round = 0; round < 2; ++round) {
        input.at(20, 15, true);
        tree->update();
        EXPECT_EQ(tree->getFocusedControl(), button) << "round " << round;
        EXPECT_TRUE(button->isPressed()) << "round " << round;
        input.at(20, 15, false);
        tree->update();
        EXPECT_TRUE(button->isOnReleased()) << "round " << round;
    }
}

TEST_F(GuiControlFocus, AnInvisibleTopClearsTheFocusAndUpdatesNoChild)
{
    // A tab as the top: hiding it touches neither its pages nor the focus, so the update alone
    // must clear the focus.
    cTabGUI* top = make<cTabGUI>("top", 0, 0, 0, 0);
    // The page has no size and only carries the button, so the press can land on the button alone.
    cGUIControl* page = make<cGUIControl>("page", 0, 0, 0, 0);
    cButtonGUI* button = make<cButtonGUI>("ok", 10, 10, 40, 16);
    page->appendControl(button);
    top->appendControl(page);
    input.at(20, 15, true);
    top->update();
    ASSERT_TRUE(button->isPressed());
    ASSERT_EQ(top->getFocusedControl(), button);

    top->setEnableVisible(false);
    EXPECT_EQ(top->getFocusedControl(), button);
    // The pointer is let go while the top is hidden. Had the button been updated, it would have
    // dropped its pressed flag and raised the released one.
    input.at(20, 15, false);
    top->update();
    EXPECT_EQ(top->getFocusedControl(), nullptr);
    EXPECT_FALSE(button->isFocus());
    EXPECT_TRUE(button->isPressed()) << "the button was not updated: its flag stays";
    EXPECT_FALSE(button->isOnReleased());
    // This top is not held by a Tree, so the test ends it itself, destroy before delete. The page
    // and the button are not deleted here.
    top->destroy();
    delete top;
}

using GuiControlHit = GuiTest;

// Across, the edges are strict: 10 < x < 40. Down, two rows of margin count as inside, so y runs
// from 20 - 2 = 18 to 30 + 2 = 32, both included.
TEST_F(GuiControlHit, MarginsAtTheEdgesAndThreeRows)
{
    // Control at (10, 20), 30 x 10, in a top control at (100, 200): points in the top's frame for
    // isOverlapped, absolute for the tree's hit test.
    Tree tree;
    tree->setScreenPosition(100, 200);
    cGUIControl* c = make<cGUIControl>("c", 10, 20, 30, 10);
    tree->appendControl(c);
    struct Row
    {
        const char* name;
        float x, y;
        bool inside;
    };
    const Row rows[] = {
        {"left edge", 10, 25, false},        {"just right of the left edge", 10.5f, 25, true},
        {"right edge", 40, 25, false},       {"just left of the right edge", 39.5f, 25, true},
        {"three rows above", 20, 17, false}, {"two rows above", 20, 18, true},
        {"two rows below", 20, 32, true},    {"three rows below", 20, 33, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(c->isOverlapped(r.x, r.y), r.inside) << r.name;
        // The same point with the top's position added: (10.5, 25) becomes (110.5, 225). A miss
        // gives null, as the top itself is not hit there.
        EXPECT_EQ(tree->getOverlappedUI(r.x + 100, r.y + 200), r.inside ? c : nullptr) << r.name;
    }
}

// Hits and drawing follow the same child order with opposite effect: the first match takes the
// hit, while the last one drawn covers the others. In the overlap the button seen on top is thus
// not the one that is pressed.
TEST_F(GuiControlHit, TheEarlierChildWinsTheHitAndTheLaterDrawsOnTop)
{
    Tree tree;
    cButtonGUI* first = make<cButtonGUI>("first", 10, 10, 40, 20);
    cButtonGUI* second = make<cButtonGUI>("second", 30, 15, 40, 20);
    tree->appendControl(first);
    tree->appendControl(second);
    // (40, 20) lies in the overlap, x 30..50 and y 15..30; (60, 20) lies on the second button
    // only.
    EXPECT_EQ(tree->getOverlappedUI(40, 20), first);
    EXPECT_EQ(tree->getOverlappedUI(60, 20), second);

    tree->draw(&manager);
    drawPhase();
    ASSERT_EQ(recorder.texts.size(), 2u);
    EXPECT_EQ(recorder.texts[0].text, "first");
    EXPECT_EQ(recorder.texts[1].text, "second") << "the later sibling draws after, on top";
    ASSERT_EQ(recorder.draws.size(), 8u);
    EXPECT_EQ(recorder.draws[0].xyz[0], 10.0f);
    // Each button makes four draws, so index 4 is the first draw of the second button, at its left
    // edge.
    EXPECT_EQ(recorder.draws[4].xyz[0], 30.0f);
}

TEST_F(GuiControlHit, AnInvisibleControlIsNotHitNorAreItsChildren)
{
    Tree tree;
    cGUIControl* panel = make<cGUIControl>("panel", 0, 0, 100, 100);
    cGUIControl* inner = make<cGUIControl>("inner", 10, 10, 20, 20);
    panel->appendControl(inner);
    tree->appendControl(panel);
    // The inner control lies wholly on the panel and still wins: children are tried before their
    // parent. Once hidden, it lets the hit fall through to the panel.
    EXPECT_EQ(tree->getOverlappedUI(15, 15), inner);
    inner->setEnableVisible(false);
    EXPECT_EQ(tree->getOverlappedUI(15, 15), panel);
    panel->setEnableVisible(false);
    EXPECT_EQ(tree->getOverlappedUI(15, 15), nullptr);
}

using GuiControlTree = GuiTest;

TEST_F(GuiControlTree, GetControlSearchesInPreOrder)
{
    Tree tree;
    tree->setName("top");
    cGUIControl* first = make<cGUIControl>("first", 0, 0, 0, 0);
    cGUIControl* grandchild = make<cGUIControl>("x", 0, 0, 0, 0);
    cGUIControl* later = make<cGUIControl>("x", 0, 0, 0, 0);
    first->appendControl(grandchild);
    tree->appendControl(first);
    tree->appendControl(later);
    later->setEnableVisible(false);
    // The order is top, first, grandchild, later. The grandchild is one level deeper than its
    // namesake but is met earlier, since a child's whole subtree is searched before the next
    // sibling.
    EXPECT_EQ(tree->getControl("x"), grandchild);
    // The search includes the control it is called on.
    EXPECT_EQ(tree->getControl("top"), tree.top);
    EXPECT_EQ(tree->getControl("X"), nullptr) << "case-sensitive";
    EXPECT_EQ(tree->getControl("firs"), nullptr) << "exact";
    EXPECT_EQ(tree->getControl(nullptr), nullptr);
}

TEST_F(GuiControlTree, InsertionAtAnIndexAndRefusedAppends)
{
    Tree tree;
    cGUIControl* a = make<cGUIControl>("a", 0, 0, 0, 0);
    cGUIControl* b = make<cGUIControl>("b", 0, 0, 0, 0);
    cGUIControl* c = make<cGUIControl>("c", 0, 0, 0, 0);
    cGUIControl* d = make<cGUIControl>("d", 0, 0, 0, 0);
    tree->appendControl(a);
    tree->appendControl(b);
    // The list goes from a, b to c, a, b, and then to c, a, b, d: an index inserts before the
    // child that is there, and one that is too large appends.
    tree->appendControl(0, c);
    tree->appendControl(99, d); // past the end: at the end
    ASSERT_EQ(tree->getChildNumber(), 4u);
    EXPECT_EQ(tree->getChild(0), c);
    EXPECT_EQ(tree->getChild(1), a);
    EXPECT_EQ(tree->getChild(2), b);
    EXPECT_EQ(tree->getChild(3), d);
    EXPECT_EQ(c->getParent(), tree.top);
    EXPECT_EQ(a->getTopControl(), tree.top);

    // Appended again, to another parent or to itself, or its own ancestor: refused.
    b->appendControl(a);
    tree->appendControl(a);
    a->appendControl(a);
    // The top is the parent of a, so accepting this would close a loop in the tree.
    a->appendControl(tree.top);
    tree->appendControl(nullptr);
    // Both ends are checked after the refusals: the parents asked gained no child, and a still
    // belongs to the top.
    EXPECT_EQ(tree->getChildNumber(), 4u);
    EXPECT_EQ(b->getChildNumber(), 0u);
    EXPECT_EQ(a->getChildNumber(), 0u);
    EXPECT_EQ(a->getParent(), tree.top);
    EXPECT_EQ(tree->getParent(), nullptr);
}

TEST_F(GuiControlTree, NamesAreCutTo127Characters)
{
    Tree tree;
    // A name that is too long is cut, not refused, and a null name is stored as the empty string.
    const std::string longName(300, 'n');
    tree->setName(longName.c_str());
    EXPECT_EQ(std::string(tree->getName()), longName.substr(0, 127));
    tree->setName(nullptr);
    EXPECT_STREQ(tree->getName(), "");
}

TEST_F(GuiControlTree, DestroyingAFocusedControlLeavesNoFocusBehind)
{
    Tree tree;
    cGUIControl* panel = make<cGUIControl>("panel", 0, 0, 0, 0);
    cButtonGUI* button = make<cButtonGUI>("b", 10, 10, 40, 16);
    panel->appendControl(button);
    tree->appendControl(panel);
    input.at(20, 15, true);
    tree->update();
    ASSERT_EQ(tree->getFocusedControl(), button);
    // The focus is asked from the top, while the removal happens at a panel below it, so it must
    // be cleared further up the tree. The panel can still be read afterwards; the test does not
    // touch the button again.
    panel->removeControl();
    EXPECT_EQ(tree->getFocusedControl(), nullptr);
    EXPECT_TRUE(panel->isInitialized()) << "removeControl keeps the primitive and the flag";
    // The pointer is still down, so this is no new press that could replace the focus. The update
    // has to work with whatever the removal left.
    input.at(20, 15, true);
    tree->update(); // a stale focus would be written here
}

TEST_F(GuiControlTree, VisibilityCascadesDownToATabButNotIntoItsPages)
{
    Tree tree;
    cGUIControl* panel = make<cGUIControl>("panel", 0, 0, 0, 0);
    cButtonGUI* hidden = make<cButtonGUI>("hidden", 0, 0, 10, 10);
    cTabGUI* tab = make<cTabGUI>("tab", 0, 100, 100, 50);
    cGUIControl* shown = make<cGUIControl>("shown", 0, 0, 0, 0);
    cGUIControl* other = make<cGUIControl>("other", 0, 0, 0, 0);
    tab->appendControl(shown);
    tab->appendControl(other);
    tab->setEnableVisibleTab("shown");
    panel->appendControl(hidden);
    panel->appendControl(tab);
    tree->appendControl(panel);
    // Hidden on its own before the whole tree is hidden, to see whether that choice survives the
    // round trip.
    hidden->setEnableVisible(false);

    tree->setEnableVisible(false);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_FALSE(tab->isVisible());
    EXPECT_TRUE(shown->isVisible()) << "a tab passes nothing on to its pages";

    // Showing the tree writes the flag into the controls below and remembers no earlier state, so
    // the button appears again. The tab stops this, which keeps its choice of page: passed on, it
    // would show both pages at once.
    tree->setEnableVisible(true);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(hidden->isVisible()) << "shown again, though hidden by itself before";
    EXPECT_TRUE(tab->isVisible());
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(other->isVisible());
}

TEST_F(GuiControlTree, PlacementOnTheCellGridMovesEachKindsLabel)
{
    struct Row
    {
        const char* kind;
        cGUIControl* control;
        long column, row;
        float x, y;
        long labelX, labelY;
    };
    Tree tree;
    // With 8 x 16 cells, (1, 2) is (8, 32). From there the label point is (3, 3) further for a
    // button, (8, -3) for a check box and (8, -16) for a tab. A slider keeps its label at the cell
    // and sits 20 pixels below it.
    const Row rows[] = {
        {"plain", make<cGUIControl>("", 0, 0, 0, 0), 2, 3, 16, 48, 16, 48},
        {"button", make<cButtonGUI>("", 0, 0, 0, 0), 1, 2, 8, 32, 11, 35},
        {"check box", make<cCheckBoxGUI>("", 0, 0, 12, 12), 1, 2, 8, 32, 16, 29},
        {"tab", make<cTabGUI>("", 0, 0, 0, 0), 1, 2, 8, 32, 16, 16},
        {"slider", make<cSliderGUI>("", 0, 0, 0, 0), 1, 2, 8, 52, 8, 32},
    };
    for (const Row& r : rows) {
        // The checks in this loop do not stop the test, so a failing row still lets the remaining
        // controls reach the tree.
        tree->appendControl(r.control);
        r.control->setPosition(r.column, r.row);
        float x = 0, y = 0;
        long lx = 0, ly = 0;
        r.control->getScreenPosition(x, y);
        r.control->getLabelPosition(lx, ly);
        EXPECT_EQ(x, r.x) << r.kind;
        EXPECT_EQ(y, r.y) << r.kind;
        EXPECT_EQ(lx, r.labelX) << r.kind;
        EXPECT_EQ(ly, r.labelY) << r.kind;
    }
}

TEST_F(GuiControlTree, OffsetsSumTheAncestorsTruncatedPositions)
{
    Tree tree;
    tree->setScreenPosition(10.9f, 20.5f);
    cGUIControl* mid = make<cGUIControl>("mid", 5.7f, -3.2f, 0, 0);
    cGUIControl* leaf = make<cGUIControl>("leaf", 1, 1, 0, 0);
    mid->appendControl(leaf);
    tree->appendControl(mid);
    // Started at -1 so that the zeros expected for the top prove that the call wrote them.
    long x = -1, y = -1;
    tree->getPositionOffset(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    leaf->getPositionOffset(x, y);
    // Each ancestor is truncated before the sum: 10 + 5 = 15, where 10.9 + 5.7 = 16.6 would give
    // 16. The leaf's own position is not part of its offset.
    EXPECT_EQ(x, 10 + 5);
    // Truncation goes toward zero, so -3.2 counts as -3; rounding down would give 20 - 4 = 16.
    EXPECT_EQ(y, 20 - 3);
}

TEST_F(GuiControlTree, LabelPointsStayInTheThirtyTwoBitRange)
{
    struct Row
    {
        float value;
        int32_t truncated;
    };
    // Converting a float outside the integer's range is undefined in C++, so such values are held
    // at the limits. 2147483648 is one above INT32_MAX, while -2147483648 is exactly INT32_MIN and
    // fits. Not-a-number becomes 0.
    const Row rows[] = {
        {1e30f, INT32_MAX},          {-1e30f, INT32_MIN}, {2147483648.0f, INT32_MAX},
        {-2147483648.0f, INT32_MIN}, {-7.9f, -7},         {__builtin_nanf(""), 0}};
    for (const Row& r : rows)
        EXPECT_EQ(cGUIControl::truncatePosition(r.value), r.truncated) << r.value;
    // One below the limit plus 5 would overflow; the result stops at the limit and does not wrap
    // to the other sign.
    EXPECT_EQ(cGUIControl::movePosition(INT32_MAX - 1, 5), INT32_MAX);
    EXPECT_EQ(cGUIControl::movePosition(INT32_MIN + 1, -5), INT32_MIN);
}

using GuiControlDraw = GuiTest;

TEST_F(GuiControlDraw, ATreeQueuedInOneFrameDrawsInTheNextDrawPhase)
{
    Tree tree;
    tree->setScreenPosition(100, 50);
    tree->appendControl(make<cButtonGUI>("ok", 10, 20, 40, 16));
    tree->draw(&manager);
    EXPECT_TRUE(recorder.draws.empty()) << "nothing is drawn while queueing";
    // The whole tree goes into the queue as one packet, not one for each control.
    ASSERT_EQ(manager.getPacketNumber(), 1u);
    drawPhase();
    ASSERT_EQ(recorder.draws.size(), 4u);
    EXPECT_EQ(recorder.draws[0].xyz[0], 110.0f) << "the child at the top's offset";
    EXPECT_EQ(recorder.draws[0].xyz[1], 70.0f);

    // The same tree, queued again each frame, reuses its handle.
    recorder.clear();
    tree->draw(&manager);
    drawPhase();
    EXPECT_EQ(recorder.draws.size(), 4u);
}

TEST_F(GuiControlDraw, ATreeDestroyedAfterItsDrawDrawsNothing)
{
    cGUIControl* top = new cGUIControl;
    top->initialize();
    top->appendControl(make<cButtonGUI>("gone", 10, 20, 40, 16));
    top->draw(&manager);
    // Queued twice, so more than one stale draw is waiting when the tree goes away.
    top->draw(&manager);
    top->destroy();
    delete top;
    // A second tree may take the freed slot: the stale draws must not reach it.
    Tree other;
    // Same place and size as the destroyed button, and not queued yet: anything recorded in the
    // next draw phase could come only from the old tree's draws.
    other->appendControl(make<cButtonGUI>("new", 10, 20, 40, 16));
    drawPhase();
    EXPECT_TRUE(recorder.draws.empty());
    EXPECT_TRUE(recorder.texts.empty());

    // The new tree must still draw normally after the stale draws were discarded.
    other->draw(&manager);
    drawPhase();
    EXPECT_EQ(recorder.draws.size(), 4u);
}

TEST_F(GuiControlDraw, AnUninitializedControlAndAFullWorkBufferDrawNothing)
{
    Tree tree;
    cButtonGUI* raw = new cButtonGUI; // never initialized: no primitive
    raw->setScreenPosition(10, 10);
    raw->setSize(40, 16);
    tree->appendControl(raw);
    tree->draw(&manager);
    drawPhase();
    EXPECT_TRUE(recorder.draws.empty());
    ASSERT_EQ(recorder.texts.size(), 1u) << "its text still goes to the overlay";

    // The control can be initialized while it is already in the tree, and its next draw then has a
    // primitive to use.
    raw->initialize();
    recorder.clear();
    _sPrimitive::terminateWorkBuffer();
    // 4 * 12 + 8 * 12 = 144, enough for the first two of the button's four draws. The old buffer
    // is terminated first so that the smaller one takes its place.
    _sPrimitive::initializeWorkBuffer(4 * 12 + 8 * 12, 16); // room for a frame and a fill only
    tree->draw(&manager);
    drawPhase();
    EXPECT_EQ(recorder.draws.size(), 2u) << "the draws past the buffer are dropped";
}

} // namespace
