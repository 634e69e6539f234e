// A panel worked with the real X pointer: xdotool sends XTest motion and button events at the
// engine's window, the engine's event pump puts them into its button list, port 1 reads them with
// the pointer from the window (USE_MOUSE on), and the controls are read back after each update.
// The program runs on an X server of its own (scripts/xserver.sh in its CTest command), so that
// no other test's window takes the pointer.

// Before the X headers, whose macros (None, Bool) would break GoogleTest's.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cabinet/sInterface.h"
#include "devtools/gui/cButtonGUI.h"
#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/gui/cSliderGUI.h"
#include "devtools/gui/cTabGUI.h"
#include "engine/system/X11proc.h"
#include "engine/system/sSystem.h"

namespace gui_real_pointer {
namespace {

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

// The panel in the 256 x 256 window: a button, a check box, a slider 0 to 256 over 192 pixels,
// and a tab with one page.
class GuiRealPointer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(g_pDisplay, nullptr);
        ASSERT_NE(g_hWin, 0u);
        ASSERT_EQ(std::system("command -v xdotool > /dev/null"), 0) << "xdotool (scripts/deps.sh)";
        _sSystem::g_isUse_Mouse = true;
        _sSystem::g_isUse_Keyboard = true;
        _sSystem::ulFlags |= _sSystem::kFLAG_WINDOW_ACTIVE;
        _sInterface::setPointerQuery(nullptr); // the engine window's pointer
        _sInterface::reset();
        std::memset(_sSystem::g_ucX11ButtonTrgList, 0, sizeof _sSystem::g_ucX11ButtonTrgList);

        top = new cGUIControl;
        top->initialize();
        button = make<cButtonGUI>("Save", 10, 10, 80, 24);
        box = make<cCheckBoxGUI>("Mirror", 110, 14, 12, 12);
        slider = make<cSliderGUI>("Color R", 10, 60, 192, 6);
        slider->setRange(0, 256);
        tab = make<cTabGUI>("tab", 10, 130, 200, 100);
        tab->appendControl(make<cGUIControl>("Normal", 0, 0, 0, 0));
        for (cGUIControl* c : {static_cast<cGUIControl*>(button), static_cast<cGUIControl*>(box),
                               static_cast<cGUIControl*>(slider), static_cast<cGUIControl*>(tab)})
            top->appendControl(c);
        move(250, 250);
        xdo("mouseup 1");
        frame();
        frame();
    }
    void TearDown() override
    {
        xdo("mouseup 1");
        top->destroy();
        delete top;
        _sSystem::g_isUse_Mouse = false;
        _sSystem::g_isUse_Keyboard = false;
        _sInterface::reset();
    }

    // One xdotool command; only numbers are put into it.
    static void xdo(const char* arguments)
    {
        char command[160];
        std::snprintf(command, sizeof command, "xdotool %s", arguments);
        ASSERT_EQ(std::system(command), 0) << command;
    }
    static void move(int x, int y)
    {
        char arguments[96];
        std::snprintf(arguments, sizeof arguments, "mousemove --window %lu %d %d", g_hWin, x, y);
        xdo(arguments);
    }
    // One frame as the main loop runs it: the pending X events (after a round trip, so that every
    // event xdotool caused has arrived), the input poll, the panel's update.
    void frame()
    {
        XSync(g_pDisplay, False);
        while (sWinProc_HandlePendingEvent()) {
        }
        m_time += 16;
        _sInterface::execute(m_time);
        top->update();
    }

    cGUIControl* top = nullptr;
    cButtonGUI* button = nullptr;
    cCheckBoxGUI* box = nullptr;
    cSliderGUI* slider = nullptr;
    cTabGUI* tab = nullptr;
    uint32_t m_time = 1000;
};

TEST_F(GuiRealPointer, AButtonReportsOneClick)
{
    move(40, 22);
    frame();
    EXPECT_EQ(_sInterface::getMousePosX(), 40);
    EXPECT_EQ(_sInterface::getMousePosY(), 22);
    xdo("mousedown 1");
    frame();
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(top->getFocusedControl(), button);
    frame();
    EXPECT_TRUE(button->isPressed()) << "held";
    int clicks = 0;
    xdo("mouseup 1");
    for (int i = 0; i < 5; ++i) {
        frame();
        clicks += button->isOnReleased() ? 1 : 0;
    }
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->isPressed());
}

TEST_F(GuiRealPointer, ACheckBoxToggles)
{
    move(115, 19);
    frame();
    xdo("mousedown 1");
    frame();
    EXPECT_FALSE(box->isChecked());
    xdo("mouseup 1");
    frame();
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(box->isOnReleased());
}

TEST_F(GuiRealPointer, ASliderFollowsADrag)
{
    move(10 + 48, 63);
    frame();
    xdo("mousedown 1");
    frame();
    EXPECT_EQ(slider->getValue(), 64.0f);
    move(10 + 144, 200);
    frame();
    EXPECT_EQ(slider->getValue(), 192.0f) << "held below the bar";
    move(0, 200);
    frame();
    EXPECT_EQ(slider->getValue(), 0.0f);
    xdo("mouseup 1");
    frame();
    move(10 + 96, 200);
    frame();
    EXPECT_EQ(slider->getValue(), 0.0f) << "released: no more change";
}

TEST_F(GuiRealPointer, ATabMovesWithItsDrag)
{
    move(150, 180);
    frame();
    xdo("mousedown 1");
    frame();
    ASSERT_TRUE(tab->isDragging());
    move(162, 185);
    frame();
    move(170, 177);
    frame();
    float x = 0, y = 0;
    tab->getScreenPosition(x, y);
    EXPECT_EQ(x, 10.0f + 20.0f);
    EXPECT_EQ(y, 130.0f - 3.0f);
    xdo("mouseup 1");
    frame();
    EXPECT_FALSE(tab->isDragging());
    move(100, 100);
    frame();
    tab->getScreenPosition(x, y);
    EXPECT_EQ(x, 30.0f);
    EXPECT_EQ(y, 127.0f);
}

} // namespace
} // namespace gui_real_pointer
