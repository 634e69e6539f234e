// The mouse drag tracker frame by frame, and the check-box pack's rows, frame and answers.
#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/gui/cGUIPack.h"
#include "devtools/gui/cMouseDrag.h"
#include "devtools/gui/cTabGUI.h"
#include "tests/devtools/gui/GuiTestSupport.h"

namespace {

using guitest::GuiTest;

using GuiMouseDrag = GuiTest;

// Polls the scripted input one frame at a time and checks how the drag tracker's flags and
// positions answer, then builds a pack with a frame and a page and checks its boxes. The tracker
// keeps state between evaluates, so each row of the step table continues from the one before. Two
// of the pack tests start from tracerPack, which hands over a heap pack that the test must delete.
// The names given to addCheckBoxes are the keys that isChecked looks up later.
TEST_F(GuiMouseDrag, FlagsAndPositionsFrameByFrame)
{
    cMouseDrag drag;
    drag.initialize();
    struct Step
    {
        int32_t x, y;
        bool held;
        uint32_t flags;
        float startX, startY, currentX, currentY;
    };
    // Flags add up: the 6 in the second row is 2 for dragging plus 4 for the beginning. The start
    // is written once per drag, and both positions keep their last values when the drag is over.
    const Step steps[] = {
        {10, 10, true, 1, 0, 0, 0, 0},      // armed
        {12, 14, true, 6, 12, 14, 0, 0},    // began here, at this position; current untouched
        {20, 30, true, 2, 12, 14, 20, 30},  // dragging
        {25, 35, true, 2, 12, 14, 25, 35},
        {40, 50, false, 8, 12, 14, 40, 50}, // ended, current at the release
        {41, 51, false, 0, 12, 14, 40, 50}, // quiet
        {5, 5, true, 1, 12, 14, 40, 50},    // one evaluation held ...
        {6, 6, false, 0, 12, 14, 40, 50},   // ... is no drag
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        const Step& s = steps[i];
        input.at(s.x, s.y, s.held);
        drag.evaluate();
        EXPECT_EQ(drag.flags, s.flags);
        EXPECT_EQ(drag.startX, s.startX);
        EXPECT_EQ(drag.startY, s.startY);
        EXPECT_EQ(drag.currentX, s.currentX);
        EXPECT_EQ(drag.currentY, s.currentY);
    }
    EXPECT_EQ(cMouseDrive::wSteer, 200.0f);
    EXPECT_EQ(cMouseDrive::wSteerCenter, 16.0f);
}

using GuiPack = GuiTest;

// The pack as the course tracer builds it.
cGUIPack* tracerPack()
{
    auto* pack = new cGUIPack;
    pack->initialize();
    pack->frame = new cTabGUI;
    pack->frame->initialize();
    pack->frame->setName("ALL_TAB");
    // Cells are 8 pixels wide and 16 high, so column 10, row 30 is pixel (80, 480).
    pack->frame->setPosition(10, 30);
    pack->appendControl(pack->frame);
    pack->page = new cGUIControl;
    pack->page->initialize();
    pack->page->setName("LOD Checker");
    pack->frame->appendControl(pack->page);
    // The next box goes on this text row, and row moves on by one only when a box is really added.
    pack->row = 1;
    return pack;
}

TEST_F(GuiPack, BoxesOnRowsTheFrameGrowsAndNamesAnswer)
{
    cGUIPack* pack = tracerPack();
    pack->addCheckBoxes("LOD0");
    pack->addCheckBoxes("LOD0");
    EXPECT_EQ(pack->row, 2u) << "a second box of one name is not added";
    pack->addCheckBoxes("LOD1");
    pack->addCheckBoxes("LOD2");
    EXPECT_EQ(pack->checkBoxes.size(), 3u);
    EXPECT_EQ(pack->page->getChildNumber(), 3u);
    float x = 0, y = 0;
    pack->checkBoxes["LOD2"]->getScreenPosition(x, y);
    // The position is relative to the page: column 1 times 8 and row 3 times 16, without the
    // frame's (80, 480).
    EXPECT_EQ(x, 8.0f);
    EXPECT_EQ(y, 48.0f) << "the third box on text row 3";
    float w = 0, h = 0;
    pack->frame->getSize(w, h);
    EXPECT_EQ(w, 272.0f);
    EXPECT_EQ(h, 72.0f);
    pack->checkBoxes["LOD1"]->getSize(w, h);
    EXPECT_EQ(w, 12.0f);
    EXPECT_EQ(h, 12.0f);
    EXPECT_TRUE(pack->isChecked("LOD1")) << "boxes start checked";
    EXPECT_FALSE(pack->isChecked("LOD9"));
    EXPECT_FALSE(pack->isChecked(nullptr));
    pack->checkBoxes["LOD1"]->setCheck(false);
    EXPECT_FALSE(pack->isChecked("LOD1"));
    EXPECT_STREQ(pack->getControl("LOD2")->getName(), "LOD2");
    delete pack; // the whole tree goes; the sanitizer sees a leak otherwise
}

TEST_F(GuiPack, ABoxTogglesThroughTheTree)
{
    cGUIPack* pack = tracerPack();
    pack->addCheckBoxes("LOD0");
    // The box lies at the frame (80, 480) plus the page (0, 0) plus cell (1, 1): (88, 496).
    input.at(93, 501, true);
    // The box covers x 88 to 100 and y 496 to 508, so the pointer is 5 pixels inside it. Press and
    // release each get their own poll and update.
    pack->update();
    input.at(93, 501, false);
    pack->update();
    EXPECT_FALSE(pack->isChecked("LOD0"));
    delete pack;
}

TEST_F(GuiPack, WithoutAPageNothingIsAdded)
{
    cGUIPack pack;
    pack.initialize();
    pack.addCheckBoxes("x");
    EXPECT_TRUE(pack.checkBoxes.empty());
    EXPECT_FALSE(pack.isChecked("x"));
}

} // namespace
