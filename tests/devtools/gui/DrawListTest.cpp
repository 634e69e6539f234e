// Each kind's draw list, primitive by primitive and text by text, as its steps lay it out.
#include <string>
#include <vector>

#include "devtools/gui/cButtonGUI.h"
#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/gui/cEditBoxGUI.h"
#include "devtools/gui/cEditSliderGUI.h"
#include "devtools/gui/cSliderGUI.h"
#include "devtools/gui/cStaticGUI.h"
#include "devtools/gui/cTabGUI.h"
#include "tests/devtools/gui/GuiTestSupport.h"

namespace {

using guitest::fillVertices;
using guitest::frameVertices;
using guitest::GuiTest;
using guitest::make;
using guitest::Tree;

// Draws small control trees without GL and compares everything recorded with lists worked out by
// hand. A test builds its control, hangs it in the fixture's tree, calls drawTree and passes the
// expected primitives and texts to check. Where the look depends on the pointer, input.at polls a
// new state and tree->update must run before the next drawTree, since drawing alone does not read
// the input. Primitives and texts are recorded in two separate lists, so the order is checked
// within each list but not between them.
constexpr uint32_t kLINE_STRIP = 2;
constexpr uint32_t kTRIANGLE_STRIP = 4;

// One primitive as the recorder should have kept it. With three floats a vertex, a fill has 12
// floats and a frame 24.
struct Expected
{
    uint32_t type;
    std::vector<float> xyz;
    uint32_t colour;
    bool alpha;
    uint8_t blend;
};

// Outlines are expected with alpha off and blend 1 throughout; fills vary in both, so fill takes
// them as arguments.
Expected frame(float x, float y, float w, float h, uint32_t colour)
{
    return {kLINE_STRIP, frameVertices(x, y, w, h), colour, false, 1};
}

Expected fill(float x, float y, float w, float h, uint32_t colour, bool alpha, uint8_t blend)
{
    return {kTRIANGLE_STRIP, fillVertices(x, y, w, h), colour, alpha, blend};
}

struct ExpectedText
{
    long x, y;
    unsigned long colour;
    std::string text;
};

class GuiDrawList : public GuiTest
{
protected:
    // Drawing the tree only queues callbacks in the manager; the recorder fills when drawPhase
    // runs them. The clear comes first so that check sees this one frame and nothing of an earlier
    // drawTree.
    void drawTree()
    {
        recorder.clear();
        tree->draw(&manager);
        drawPhase();
    }
    void check(const std::vector<Expected>& draws, const std::vector<ExpectedText>& texts,
               const char* what)
    {
        // The sizes are asserted before the loops index both lists. A failed ASSERT leaves only
        // check, and the calling test goes on.
        ASSERT_EQ(recorder.draws.size(), draws.size()) << what;
        for (size_t i = 0; i < draws.size(); ++i) {
            const guitest::Draw& d = recorder.draws[i];
            EXPECT_EQ(d.type, draws[i].type) << what << " draw " << i;
            EXPECT_EQ(d.xyz, draws[i].xyz) << what << " draw " << i;
            EXPECT_EQ(d.colour, draws[i].colour) << what << " draw " << i << std::hex;
            EXPECT_EQ(d.alpha, draws[i].alpha) << what << " draw " << i;
            EXPECT_EQ(d.blend, draws[i].blend) << what << " draw " << i;
            EXPECT_EQ(d.matrix, 1u) << what << " draw " << i << ": the 2D screen matrix";
            // The recorder copies vertices only for this format; with another one xyz would be
            // empty and the comparison above would fail too.
            EXPECT_EQ(d.format, 1u) << what << " draw " << i << ": positions only";
            EXPECT_EQ(d.bias, 0u) << what << " draw " << i;
        }
        ASSERT_EQ(recorder.texts.size(), texts.size()) << what;
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(recorder.texts[i].x, texts[i].x) << what << " text " << i;
            EXPECT_EQ(recorder.texts[i].y, texts[i].y) << what << " text " << i;
            EXPECT_EQ(recorder.texts[i].colour, texts[i].colour) << what << " text " << i;
            EXPECT_EQ(recorder.texts[i].text, texts[i].text) << what << " text " << i;
        }
    }

    // Destroyed with the fixture, after TearDown but before the input, recorder and manager of the
    // base class.
    Tree tree;
};

TEST_F(GuiDrawList, Button)
{
    cButtonGUI* b = make<cButtonGUI>("ok", 10, 20, 40, 16);
    tree->appendControl(b);
    drawTree();
    // The outer frame is 2 pixels larger than the 40 by 16 button each way, the grey fill 1 pixel
    // larger, and the face starts one pixel in.
    check({frame(10, 20, 42, 18, 0xFF000000), fill(10, 20, 41, 17, 0x80808080, false, 1),
           frame(11, 21, 39, 15, 0xFFFFFFFF), fill(11, 21, 39, 15, 0xFFC0C0C0, false, 1)},
          {{10, 20, 7, "ok"}}, "raised");

    input.at(20, 25, true);
    tree->update();
    ASSERT_TRUE(b->isPressed());
    drawTree();
    // Pressed, the light inner frame is gone and the label moves one pixel right and down, from
    // (10, 20) to (11, 21).
    check({frame(10, 20, 42, 18, 0xFF000000), frame(11, 21, 41, 17, 0x80808080),
           fill(11, 21, 40, 16, 0xFFC0C0C0, false, 1)},
          {{11, 21, 7, "ok"}}, "pressed");

    // The button is released and updated first, so the next frame shows the disabled look and not
    // the pressed one.
    input.at(20, 25, false);
    tree->update();
    b->setEnableClick(false);
    b->appendControl(make<cStaticGUI>("child", 0, 0, 0, 0));
    drawTree();
    ASSERT_EQ(recorder.texts.size(), 1u) << "a button's children are not drawn";
    EXPECT_EQ(recorder.texts[0].colour, 5u) << "disabled";

    b->setEnableVisible(false);
    drawTree();
    check({}, {}, "hidden");
}

TEST_F(GuiDrawList, CheckBox)
{
    cCheckBoxGUI* box = make<cCheckBoxGUI>("Mirror", 10, 20, 12, 12);
    tree->appendControl(box);
    drawTree();
    // The label starts at the right edge of the box: 10 + 12 = 22.
    check({frame(10, 20, 12, 12, 0xFFFFFFFF)}, {{22, 20, 7, "Mirror"}}, "clear");

    box->setCheck(true);
    drawTree();
    // The mark starts one pixel inside the frame and is 3 pixels smaller than the box: 12 - 3 = 9.
    check({frame(10, 20, 12, 12, 0xFFFFFFFF), fill(11, 21, 9, 9, 0xFFFFFFFF, true, 1)},
          {{22, 20, 7, "Mirror"}}, "checked");

    box->setEnableCheck(false);
    drawTree();
    check({frame(10, 20, 12, 12, 0xFF00FFFF), fill(11, 21, 9, 9, 0xFF00FFFF, true, 1)},
          {{22, 20, 5, "Mirror"}}, "checked, disabled");
}

TEST_F(GuiDrawList, TabWithItsPagesLast)
{
    cTabGUI* tab = make<cTabGUI>("tab", 0, 0, 200, 100);
    // Replaces the pixel position given to make: column 2, row 4 is pixel (16, 64).
    tab->setPosition(2, 4);
    cGUIControl* normal = make<cGUIControl>("Normal", 0, 0, 0, 0);
    cGUIControl* twoTone = make<cGUIControl>("2tone", 0, 0, 0, 0);
    normal->appendControl(make<cStaticGUI>("in page", 5, 5, 0, 0));
    twoTone->appendControl(make<cStaticGUI>("hidden page", 5, 5, 0, 0));
    tab->appendControl(normal);
    tab->appendControl(twoTone);
    tab->setEnableVisibleTab("Normal");
    tree->appendControl(tab);
    drawTree();
    // The body comes first, then one header per page, 18 pixels high and ending at the body's top:
    // 64 - 18 = 46. A header is 8 pixels a letter plus 10, so "Normal" takes 48 + 10 = 58, and the
    // next one starts 6 pixels on at 20 + 58 + 6 = 84. Only the visible page's child is drawn, at
    // (16 + 5, 64 + 5).
    check({fill(16, 64, 200, 100, 0x80000000, true, 0), fill(20, 46, 58, 18, 0x80000000, true, 0),
           fill(84, 46, 50, 18, 0x40000000, true, 0)},
          {{24, 48, 7, "Normal"}, {88, 48, 5, "2tone"}, {21, 69, 7, "in page"}}, "tab");
}

TEST_F(GuiDrawList, Slider)
{
    cSliderGUI* s = make<cSliderGUI>("R", 20, 100, 192, 6);
    s->setRange(0, 256);
    s->setValue(64);
    tree->appendControl(s);
    drawTree();
    // The backing reaches 3 pixels beyond the bar on each side, 192 + 6 = 198. The value 64 of 256
    // fills a quarter of the bar: 192 / 4 = 48.
    check({fill(17, 97, 198, 12, 0x40000000, true, 0), frame(19, 99, 195, 9, 0x80808080),
           fill(20, 100, 48, 6, 0x60FFFFFF, true, 1)},
          {{20, 100, 7, "R: 64.000000"}}, "idle");

    // Halfway along the bar, 96 of 192 pixels, gives 128. The press also gives the slider the
    // focus, which turns the frame white and the fill opaque.
    input.at(20 + 96, 103, true);
    tree->update();
    drawTree();
    check({fill(17, 97, 198, 12, 0x40000000, true, 0), frame(19, 99, 195, 9, 0xFFFFFFFF),
           fill(20, 100, 96, 6, 0xFFFFFFFF, false, 1)},
          {{20, 100, 7, "R: 128.000000"}}, "focused");

    s->setValue(-5);
    drawTree();
    ASSERT_EQ(recorder.draws.size(), 3u);
    EXPECT_EQ(recorder.draws[2].xyz, fillVertices(20, 100, 0, 6)) << "below the range: empty";
    s->setValue(900);
    drawTree();
    ASSERT_EQ(recorder.draws.size(), 3u);
    EXPECT_EQ(recorder.draws[2].xyz, fillVertices(20, 100, 192, 6)) << "above the range: full";
    // The value is still 900 here, yet a range without extent gives an empty bar, not a full one.
    s->setRange(3, 3);
    drawTree();
    ASSERT_EQ(recorder.draws.size(), 3u);
    EXPECT_EQ(recorder.draws[2].xyz, fillVertices(20, 100, 0, 6)) << "no extent: empty";
}

TEST_F(GuiDrawList, EditBoxWithItsBlinkingCaret)
{
    cEditBoxGUI* box = make<cEditBoxGUI>("ABCDEFGHIJKLMNOPQRST", 10, 10, 100, 17);
    box->setCaret(20);
    tree->appendControl(box);
    const uint32_t savedCount = _sSystem::ulCount;
    // The caret blinks by this global frame counter: it shows at 32 and not at 31. It is set to a
    // showing count here to prove that the missing caret below comes from the missing focus.
    _sSystem::ulCount = 32;
    drawTree();
    // Of the 20 letters 11 fit, so with the caret at the end the text starts at letter 20 - 11 =
    // 9, the J.
    check({frame(10, 10, 101, 18, 0xFF000000), fill(10, 10, 100, 17, 0x80000000, true, 0)},
          {{10, 10, 7, "JKLMNOPQRST"}}, "without the focus");

    input.at(20, 15, true);
    tree->update();
    ASSERT_TRUE(box->isFocus());
    drawTree();
    check({frame(10, 10, 101, 18, 0xFFFFFFFF), fill(10, 10, 100, 17, 0x80000000, true, 0),
           frame(10 + 11 * 8 + 1, 12, 0, 14, 0xFFFFFFFF)},
          {{10, 10, 7, "JKLMNOPQRST"}}, "focused, caret on");

    _sSystem::ulCount = 31;
    drawTree();
    EXPECT_EQ(recorder.draws.size(), 2u) << "caret off for the other 32 frames";
    // The counter belongs to the whole program, so later tests get back the value they would have
    // had.
    _sSystem::ulCount = savedCount;
}

TEST_F(GuiDrawList, EditSliderDrawsItsBoxFirst)
{
    cEditSliderGUI* s = new cEditSliderGUI;
    s->initialize();
    s->setName("gain");
    s->setPosition(2, 3);
    s->setSize(100, 6);
    s->setRange(0, 10);
    s->setValue(5);
    tree->appendControl(s);
    drawTree();
    // Row 3 would be y 48, but the bar lies 20 pixels lower at (16, 68) to leave room for the box
    // above it. The box is the first child drawn and shows the value; the slider's own "gain"
    // label does not appear. The fill is 5 of 10, so 50 of 100 pixels.
    check({frame(15, 47, 103, 18, 0xFF000000), fill(15, 47, 102, 17, 0x80000000, true, 0),
           fill(13, 65, 106, 12, 0x40000000, true, 0), frame(15, 67, 103, 9, 0x80808080),
           fill(16, 68, 50, 6, 0x60FFFFFF, true, 1)},
          {{15, 47, 7, "5.000000"}}, "edit slider");
}

} // namespace
