// A panel of the GUI controls drawn for real: queued in one frame, drawn by a scene manager in the
// next draw phase through the engine's default shaders, its texts by the debug text overlay, and
// read back pixel by pixel over a known background.
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <cstdlib>
#include <filesystem>

#include "devtools/gui/cButtonGUI.h"
#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/gui/cSliderGUI.h"
#include "devtools/gui/cTabGUI.h"
#include "engine/render/sFix.h"
#include "engine/system/sSystem.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/engine/gl/SceneFrame.h"

namespace gui_panel_gl {
namespace {

using gltest::colourNear;
using gltest::readPixelTopLeft;

constexpr uint32_t kBACKGROUND = 0xFF6080A0u;
constexpr uint32_t kSCENE_MANAGER = 5;

// The alpha a colour of alpha byte a blends with: the unlit default programs take the material
// colour's alpha times the opacity, and the material colour sets both, so (a / 255)^2.
float blendAlpha(uint32_t alpha)
{
    const float a = float(alpha) / 255.0f;
    return a * a;
}

// dst x (1 - a) per channel: a black fill of alpha byte a over `under`.
uint32_t darkened(uint32_t under, uint32_t alpha)
{
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t c = (under >> shift) & 0xFF;
        out |= uint32_t(float(c) * (1.0f - blendAlpha(alpha)) + 0.5f) << shift;
    }
    return out;
}

// dst + 255 x a per channel, held to 255: an additive white fill of alpha byte a.
uint32_t brightened(uint32_t under, uint32_t alpha)
{
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t c = ((under >> shift) & 0xFF) + uint32_t(255.0f * blendAlpha(alpha) + 0.5f);
        out |= (c > 255 ? 255 : c) << shift;
    }
    return out;
}

// Pixels of the rectangle near a colour (each channel within 40).
int inkPixels(int x0, int y0, int w, int h, uint32_t colour)
{
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (colourNear(readPixelTopLeft(x, y), colour, 40))
                ++n;
    return n;
}

template <class Kind>
Kind* make(const char* name, float x, float y, float w, float h)
{
    Kind* c = new Kind;
    c->initialize();
    c->setName(name);
    c->setScreenPosition(x, y);
    c->setSize(w, h);
    return c;
}

class GuiPanelDraw : public gltest::SceneFrameTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startFrame(kSCENE_MANAGER, kBACKGROUND, 1 << 20, 1024));
        // No font file under this root: the overlay takes the built-in font.
        m_fontRoot = std::filesystem::temp_directory_path() / "devtools_gui_no_font";
        std::filesystem::create_directories(m_fontRoot);
        m_savedFlags = _sSystem::ulFlags;
        _sSystem::ulFlags &= ~_sSystem::kFLAG_FIX_ACTIVE;
        setenv("NUVO_DIR", m_fontRoot.c_str(), 1);
        _sFix::initialize(true, "data/FONT/");
        setenv("NUVO_DIR", RC_SHADER_ROOT, 1);
        _sFix::setPosition(0, 0);
        ASSERT_TRUE(_sFix::isActive());
        _sFix::clear();

        m_top = new cGUIControl;
        m_top->initialize();
    }
    void TearDown() override
    {
        if (m_top != nullptr) {
            m_top->destroy();
            delete m_top;
        }
        _sFix::terminate();
        _sFix::setPosition(8, 8);
        _sSystem::ulFlags = m_savedFlags;
        std::filesystem::remove_all(m_fontRoot);
        expectNoGlError();
        endFrame();
    }

    // The update frame queues the tree; the next draw phase draws it and the overlay.
    void frame()
    {
        m_frame.beginUpdate();
        m_top->draw(&m_frame.scene);
        gltest::drawPhase();
    }

    cGUIControl* m_top = nullptr;
    std::filesystem::path m_fontRoot;
    uint32_t m_savedFlags = 0;
};

// A tab at (16, 48), 200 x 120, its headers' text row at y 32; the page "Normal" with the buttons
// "Save" at (24, 56) and "Load" (disabled) at (88, 56), 56 x 16, the checked box "Mirror" at
// (24, 88) and a slider at (24, 128), 120 x 6, half full; right of it a button at (226, 180) with a
// later tab body over its lower right part.
TEST_F(GuiPanelDraw, FramesFillsAndTextsAtTheirPixels)
{
    cTabGUI* tab = make<cTabGUI>("tab", 0, 0, 200, 120);
    tab->setPosition(2, 3);
    cGUIControl* normal = make<cGUIControl>("Normal", 0, 0, 0, 0);
    cGUIControl* twoTone = make<cGUIControl>("2tone", 0, 0, 0, 0);
    normal->appendControl(make<cButtonGUI>("Save", 8, 8, 56, 16));
    cButtonGUI* load = make<cButtonGUI>("Load", 72, 8, 56, 16);
    load->setEnableClick(false);
    normal->appendControl(load);
    cCheckBoxGUI* mirror = make<cCheckBoxGUI>("Mirror", 8, 40, 12, 12);
    mirror->setCheck(true);
    normal->appendControl(mirror);
    cSliderGUI* slider = make<cSliderGUI>("", 8, 80, 120, 6);
    slider->setEnableShowLabel(false);
    slider->setValue(0.5f);
    normal->appendControl(slider);
    tab->appendControl(normal);
    tab->appendControl(twoTone);
    tab->setEnableVisibleTab("Normal");
    m_top->appendControl(tab);
    m_top->appendControl(make<cButtonGUI>("", 226, 180, 26, 30));
    m_top->appendControl(make<cTabGUI>("", 236, 190, 16, 16));

    frame();
    const uint32_t body = darkened(kBACKGROUND, 0x80);
    EXPECT_TRUE(colourNear(readPixelTopLeft(5, 5), kBACKGROUND)) << "outside the panel";
    EXPECT_TRUE(colourNear(readPixelTopLeft(180, 100), body)) << "the half-transparent body";
    EXPECT_TRUE(colourNear(readPixelTopLeft(76, 40), body)) << "the shown page's header box";
    EXPECT_TRUE(colourNear(readPixelTopLeft(130, 40), darkened(kBACKGROUND, 0x40)))
        << "the hidden page's header box";

    // The raised button "Save" at (24, 56), 56 x 16: the black outline 58 x 18 round it, a grey
    // rim right and below, a white outline and the light face inside. A line at x = k lights
    // column k - 1, one at y = k row k (the software renderer's rule for lines on pixel edges).
    struct Px
    {
        const char* what;
        int x, y;
        uint32_t colour;
    };
    const Px button[] = {
        {"outline, left", 23, 65, 0xFF000000u},
        {"outline, right", 81, 65, 0xFF000000u},
        {"outline, bottom", 50, 74, 0xFF000000u},
        {"rim, right", 80, 65, 0xFF808080u},
        {"rim, bottom left", 24, 72, 0xFF808080u},
        {"white outline, left", 24, 65, 0xFFFFFFFFu},
        {"white outline, bottom", 50, 72, 0xFFFFFFFFu},
        {"face", 70, 66, 0xFFC0C0C0u},
        {"face, last column", 79, 60, 0xFFC0C0C0u},
        {"past the outline", 82, 65, body},
        {"below the outline", 50, 75, body},
    };
    for (const Px& p : button)
        EXPECT_TRUE(colourNear(readPixelTopLeft(p.x, p.y), p.colour)) << p.what;
    EXPECT_TRUE(colourNear(readPixelTopLeft(140, 66), 0xFFC0C0C0u)) << "Load's face";

    EXPECT_TRUE(colourNear(readPixelTopLeft(29, 93), 0xFFFFFFFFu)) << "the check box's mark";

    const uint32_t plate = darkened(body, 0x40);
    EXPECT_TRUE(colourNear(readPixelTopLeft(40, 130), brightened(plate, 0x60))) << "the bar";
    EXPECT_TRUE(colourNear(readPixelTopLeft(120, 130), plate)) << "the plate past the bar";
    EXPECT_TRUE(colourNear(readPixelTopLeft(22, 126), plate)) << "the plate's margin";

    // The later sibling draws over the earlier one.
    EXPECT_TRUE(colourNear(readPixelTopLeft(231, 185), 0xFFC0C0C0u)) << "the button alone";
    EXPECT_TRUE(colourNear(readPixelTopLeft(244, 200), darkened(0xFFC0C0C0u, 0x80)))
        << "the later tab's body over the button";

    // Ink in the label cells: white when enabled, the overlay's colour 5 when disabled.
    const uint32_t kWhite = 0xFFFFFFFFu, kDisabledInk = 0xFFFFFF80u;
    // Inside the buttons' white outlines, right of the box's.
    EXPECT_GT(inkPixels(26, 58, 28, 12, kWhite), 10) << "\"Save\"";
    EXPECT_GT(inkPixels(90, 58, 28, 12, kDisabledInk), 10) << "\"Load\"";
    EXPECT_EQ(inkPixels(90, 58, 28, 12, kWhite), 0) << "\"Load\" has no white ink";
    EXPECT_GT(inkPixels(37, 88, 46, 16, kWhite), 10) << "\"Mirror\" right of its box";
    EXPECT_GT(inkPixels(24, 32, 48, 16, kWhite), 10) << "the shown page's title";
    EXPECT_GT(inkPixels(88, 32, 40, 16, kDisabledInk), 10) << "the hidden page's title";
    EXPECT_EQ(inkPixels(150, 56, 60, 16, kWhite), 0) << "no ink where no label is";
}

TEST_F(GuiPanelDraw, FrameLinesLieOnTheirPixels)
{
    // A check box 40 x 20 at (100, 100), unchecked: only its white outline and no label.
    m_top->appendControl(make<cCheckBoxGUI>("", 100, 100, 40, 20));
    frame();
    int lit = 0;
    for (int y = 90; y < 130; ++y)
        for (int x = 90; x < 150; ++x)
            if (colourNear(readPixelTopLeft(x, y), 0xFFFFFFFFu, 8))
                ++lit;
    // Four sides of 40 and 20 pixels, one pixel wide (the corners shared).
    EXPECT_GE(lit, 2 * 40 + 2 * 20 - 4);
    EXPECT_LE(lit, 2 * 41 + 2 * 21 + 4);
    EXPECT_TRUE(colourNear(readPixelTopLeft(120, 110), kBACKGROUND)) << "the inside stays clear";
    const bool leftLit = colourNear(readPixelTopLeft(100, 110), 0xFFFFFFFFu, 8)
                         || colourNear(readPixelTopLeft(99, 110), 0xFFFFFFFFu, 8);
    const bool bottomLit = colourNear(readPixelTopLeft(120, 120), 0xFFFFFFFFu, 8)
                           || colourNear(readPixelTopLeft(120, 119), 0xFFFFFFFFu, 8);
    EXPECT_TRUE(leftLit);
    EXPECT_TRUE(bottomLit);
}

TEST_F(GuiPanelDraw, ATreeDestroyedBeforeTheDrawPhaseDrawsNothing)
{
    m_top->appendControl(make<cButtonGUI>("gone", 40, 40, 100, 60));
    m_frame.beginUpdate();
    m_top->draw(&m_frame.scene);
    m_top->destroy();
    delete m_top;
    m_top = nullptr;
    gltest::drawPhase();
    EXPECT_TRUE(colourNear(readPixelTopLeft(90, 70), kBACKGROUND));
    EXPECT_EQ(inkPixels(40, 40, 40, 16, 0xFFFFFFFFu), 0);
}

} // namespace
} // namespace gui_panel_gl
