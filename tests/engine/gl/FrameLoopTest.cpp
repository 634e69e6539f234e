/*
 * Runs the engine's per-frame code against a real X window and GL context, with hooks and
 * callbacks replaced by small recorders. A test installs lambdas that append a word to one shared
 * log, calls the draw phase or a whole frame once, then compares the log with the expected order
 * of calls. The input tests instead send synthetic X events through the server and read the flags
 * and key tables that the event pump leaves. Hooks, flags and tables are process-wide, so the
 * fixture saves, clears and restores them around each test. The last tests check what this display
 * and renderer report, which the wait and drawing paths depend on.
 */
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "engine/render/sScene.h"
#include "engine/render/gl/glh_helper.h"
#include "engine/render/gl/glh_helper_glx.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sSceneView.h"
#include "engine/system/X11proc.h"
#include "engine/system/sEngineHooks.h"
#include "engine/system/sSystem.h"
#include "tests/engine/gl/GlTestSupport.h"

namespace {

Display* display()
{
    return reinterpret_cast<Display*>(g_pDisplay);
}

// What the fake scene managers and the other hooks saw during a draw phase.
struct DrawLog
{
    // One word per hook call, in call order, so a single vector comparison checks both which hooks
    // ran and in what sequence.
    std::vector<std::string> calls;
    // The value of pCurrentSceneManager at the time of each draw, which can't be checked later
    // because the draw phase clears it at its end.
    std::vector<_sSceneManager*> currentDuringDraw;
};
// At namespace scope because the recording lambdas capture nothing and can reach only globals;
// SetUp empties it for each test.
DrawLog g_log;

// Stand-ins for scene managers: the draw phase only passes their addresses to the hooks.
char g_managers[3];
_sSceneManager* manager(int i)
{
    return reinterpret_cast<_sSceneManager*>(&g_managers[i]);
}

class FrameLoop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Hooks and flags are copied before a test changes them. The hooks aren't cleared, so a
        // hook that a test doesn't set keeps its earlier value.
        savedHooks = g_engineHooks;
        savedFlags = _sSystem::ulFlags;
        g_log = DrawLog();
        _sRender::initializeRenderStatus();
    }
    void TearDown() override
    {
        g_engineHooks = savedHooks;
        _sSystem::ulFlags = savedFlags;
        // User hooks, scene callbacks, manager slots and input switches have no saved copy; they
        // go back to null or off, whatever they were before the test.
        _sSystem::setUserHooks({nullptr, nullptr, nullptr});
        _sScene::setPreSceneCallBack(nullptr, nullptr);
        _sScene::setPostSceneCallBack(nullptr, nullptr);
        for (auto& slot : _sScene::pSceneManagerList)
            slot = nullptr;
        _sSystem::g_isUse_Keyboard = false;
        _sSystem::g_isUse_Mouse = false;
        _sRender::initializeRenderStatus();
    }

    // Sends an event to the window and lets the main loop's pump take it.
    void deliver(XEvent event)
    {
        // The event came by value, so this changes only the local copy, and the caller can send
        // the same event again.
        event.xany.window = g_hWin;
        // With an empty event mask the server sends the event to the client that created the
        // window, which is this process.
        XSendEvent(display(), g_hWin, False, NoEventMask, &event);
        // Waits until the server has handled the send, so the event is queued before the pump
        // looks. False keeps queued events; True would discard the one just sent.
        XSync(display(), False);
        while (sWinProc_HandlePendingEvent()) {
        }
    }

    _sEngineHooks savedHooks = {};
    uint32_t savedFlags = 0;
};

TEST_F(FrameLoop, DrawPhaseDrawsBegunManagersFromTheTopDown)
{
    // The slots are filled out of order (40, 5, 20), so the expected order 40 then 5 can only come
    // from the slot index, not from the order of registration.
    _sScene::pSceneManagerList[40] = manager(0);
    _sScene::pSceneManagerList[5] = manager(1);
    _sScene::pSceneManagerList[20] = manager(2); // registered, but nothing begun
    // Manager 2 reports no begun packet list, so slot 20 must be passed over: no draw call, and a
    // scene graph time of 0 for that slot below.
    g_engineHooks.pIsPacketListBegun = [](const _sSceneManager* m) { return m != manager(2); };
    g_engineHooks.pExecutePacketList = [](_sSceneManager* m) {
        g_log.calls.push_back(m == manager(0) ? "draw 40" : "draw 5");
        g_log.currentDuringDraw.push_back(_sScene::pCurrentSceneManager);
    };
    g_engineHooks.pFixExecute = [] { g_log.calls.push_back("overlay"); };
    g_engineHooks.pResetPrimitive = [] { g_log.calls.push_back("primitives"); };
    g_engineHooks.pInitializePacket = [] { g_log.calls.push_back("packets"); };
    // The user pointer carries the word to log, which also proves that each callback gets back the
    // data it was registered with.
    _sScene::setPreSceneCallBack(
        [](void* data) { g_log.calls.push_back(static_cast<const char*>(data)); },
        const_cast<char*>("pre"));
    _sScene::setPostSceneCallBack(
        [](void* data) { g_log.calls.push_back(static_cast<const char*>(data)); },
        const_cast<char*>("post"));
    // Set beforehand to show that the draw phase clears it.
    _sScene::bPacketOverflow = true;

    // A small viewport away from the origin, so the full-window size checked at the end can't be
    // left over from before the draw phase.
    _sRender::setViewport(1, 1, 8, 8);
    _sScene::execute();
    const std::vector<std::string> expected = {"pre",        "draw 40", "draw 5", "overlay",
                                               "primitives", "packets", "post"};
    EXPECT_EQ(g_log.calls, expected);
    EXPECT_EQ(g_log.currentDuringDraw, (std::vector<_sSceneManager*>{manager(0), manager(1)}));
    EXPECT_EQ(_sScene::pCurrentSceneManager, nullptr);
    EXPECT_FALSE(_sScene::bPacketOverflow);
    EXPECT_EQ(_sSystem::ulSceneGraphTime[20], 0u);
    // The draw phase ends on the window with the whole window as viewport.
    EXPECT_EQ(_sRender::getCurrentFrameBuffer(), _sScene::_pPrimaryFrameBuffer);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], GLint(gltest::kWindowWidth));
    EXPECT_EQ(viewport[3], GLint(gltest::kWindowHeight));
}

TEST_F(FrameLoop, DrawPhaseWithoutManagersStillEndsTheFrame)
{
    // With no manager registered and no scene callback set, the overlay and the packet reset must
    // still run, in that order.
    g_engineHooks.pFixExecute = [] { g_log.calls.push_back("overlay"); };
    g_engineHooks.pInitializePacket = [] { g_log.calls.push_back("packets"); };
    _sScene::execute();
    EXPECT_EQ(g_log.calls, (std::vector<std::string>{"overlay", "packets"}));
}

TEST_F(FrameLoop, FrameRunsTheGameHookThenReleaseCheckThenFrameWait)
{
    _sSystem::setUserHooks({nullptr, [] { g_log.calls.push_back("game"); }, nullptr});
    g_engineHooks.pCheckKill = [] { g_log.calls.push_back("release check"); };
    // Either flag left set by earlier code could cut the frame short, so both are cleared first.
    _sSystem::ulFlags &= ~(_sSystem::kFLAG_TERMINATED | _sSystem::kFLAG_SKIP_DRAW);
    const uint32_t frames = _sSystem::ulCount;
    const uint32_t previousEnd = _sSystem::ulWaitFrameEndTime;
    _sSystem::execute();
    EXPECT_EQ(g_log.calls, (std::vector<std::string>{"game", "release check"}));
    // The finished frame adds one to the count. The terminated frame further down must leave it at
    // the same frames + 1.
    EXPECT_EQ(_sSystem::ulCount, frames + 1);
    EXPECT_NE(_sSystem::ulWaitFrameEndTime, previousEnd);
    EXPECT_NE(_sSystem::ulUserExecuteStartTime, 0u);

    // Once terminated inside the game hook, the frame skips the release check and the wait.
    _sSystem::setUserHooks({nullptr,
                            [] {
                                g_log.calls.push_back("game");
                                _sSystem::ulFlags |= _sSystem::kFLAG_TERMINATED;
                            },
                            nullptr});
    g_log.calls.clear();
    _sSystem::execute();
    EXPECT_EQ(g_log.calls, (std::vector<std::string>{"game"}));
    EXPECT_EQ(_sSystem::ulCount, frames + 1);
}

TEST_F(FrameLoop, FrameWaitOnThisDisplayIsTheSoftwareWait)
{
    // The virtual X server offers neither video sync nor a swap interval: the 1 ms sleep.
    EXPECT_FALSE(ko::g_glh_helper_glx.bVideoSync);
    EXPECT_FALSE(ko::g_glh_helper_glx.bSwapControl);
    // These flags could choose another kind of wait or none, so they are cleared to reach the
    // sleeping one.
    _sSystem::ulFlags &= ~(_sSystem::kFLAG_NO_FRAME_WAIT | _sSystem::kFLAG_FULLSCREEN
                           | _sSystem::kFLAG_SOFT_WAIT_NO_SLEEP);
    _sSystem::ulFlags |= _sSystem::kFLAG_HIGH_PREC_CLOCK;
    _sSystem::ulIntervalCount = 1;
    uint32_t start = _sSystem::getTimeHighPrec();
    for (int i = 0; i < 5; ++i)
        _sScene::waitMain();
    // Five waits of at least 1 ms make 5000 microseconds. Only the lower bound is checked, since a
    // sleep may overrun, and the unsigned difference stays right if the clock wraps once.
    EXPECT_GE(_sSystem::getTimeHighPrec() - start, 5000u);
    _sSystem::ulIntervalCount = 1;
}

TEST_F(FrameLoop, WindowCloseRequestKeepsTheProgramRunning)
{
    // Both flags start opposite to their expected end state, so the test sees the handler change
    // them.
    _sSystem::ulFlags |= _sSystem::kFLAG_WINDOW_ACTIVE;
    _sSystem::ulFlags &= ~_sSystem::kFLAG_ABORTED;
    XEvent event = {};
    event.type = ClientMessage;
    event.xclient.message_type = Atom(g_Atom_wm_protocols);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(g_Atom_wm_delete_window);
    // Capturing starts before the event goes out, because the handler writes its message while the
    // pump runs.
    testing::internal::CaptureStderr();
    deliver(event);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "get ClientMessage\n");
    EXPECT_FALSE(_sSystem::ulFlags & _sSystem::kFLAG_WINDOW_ACTIVE);
    EXPECT_TRUE(_sSystem::ulFlags & _sSystem::kFLAG_ABORTED);
    EXPECT_FALSE(_sSystem::ulFlags & _sSystem::kFLAG_TERMINATED);
}

TEST_F(FrameLoop, KeysAndButtonsAreKeptWhileTheirInputIsOn)
{
    XEvent key = {};
    key.type = KeyPress;
    key.xkey.display = display();
    // The server's own mapping gives the keycode, so the test doesn't rely on one keyboard layout.
    // Both letter cases share this key, and the shift state picks the table entry.
    key.xkey.keycode = XKeysymToKeycode(display(), XK_a);
    key.xkey.state = ShiftMask;
    _sSystem::g_ucX11KeyTrgList[XK_A] = 0;
    deliver(key);
    EXPECT_EQ(_sSystem::g_ucX11KeyTrgList[XK_A], 0) << "keyboard input is off";

    _sSystem::g_isUse_Keyboard = true;
    deliver(key);
    EXPECT_EQ(_sSystem::g_ucX11KeyTrgList[XK_A], 1); // with shift: upper case
    // Set by hand so that both entries are 1 before the release. The release then comes without
    // shift, as when shift is let go first, and must still clear the upper case entry.
    _sSystem::g_ucX11KeyTrgList[XK_a] = 1;
    key.type = KeyRelease;
    key.xkey.state = 0;
    deliver(key);
    EXPECT_EQ(_sSystem::g_ucX11KeyTrgList[XK_a], 0);
    EXPECT_EQ(_sSystem::g_ucX11KeyTrgList[XK_A], 0) << "a released letter clears both cases";

    XEvent button = {};
    button.type = ButtonPress;
    // X numbers buttons from 1 and the table from 0, so button 3 lands in entry 2.
    button.xbutton.button = 3;
    _sSystem::g_isUse_Mouse = true;
    deliver(button);
    EXPECT_EQ(_sSystem::g_ucX11ButtonTrgList[2], 1);
    button.type = ButtonRelease;
    deliver(button);
    EXPECT_EQ(_sSystem::g_ucX11ButtonTrgList[2], 0);
}

// A key held past the server's repeat delay sends repeated presses and no release until it is
// let go, so a frame never reads a held key as up (a held direction would step a menu twice).
TEST_F(FrameLoop, AHeldKeyRepeatsWithoutReleases)
{
    Bool supported = False;
    // The return value tells whether the mode is on for this client, and the argument whether the
    // server can do it; both are needed. No key is actually held here.
    EXPECT_TRUE(XkbGetDetectableAutoRepeat(display(), &supported));
    EXPECT_TRUE(supported);
}

TEST_F(FrameLoop, ExtensionGroupsOfThisGL)
{
    // The software renderer offers the engine's required groups and none of the vendor-only ones.
    EXPECT_TRUE(ko::g_glh_helper.bShaderObjects);
    EXPECT_TRUE(ko::g_glh_helper.bVertexShader);
    EXPECT_TRUE(ko::g_glh_helper.bFragmentShader);
    EXPECT_TRUE(ko::g_glh_helper.bFramebufferObject);
    EXPECT_TRUE(ko::g_glh_helper.bPackedDepthStencil);
    EXPECT_TRUE(ko::g_glh_helper.bMultitexture);
    EXPECT_GT(ko::g_glh_helper.nTextureUnits, 1);
    EXPECT_TRUE(ko::g_glh_helper.bTextureCopy);
    EXPECT_FALSE(ko::g_glh_helper.bNVFence);
    EXPECT_FALSE(ko::g_glh_helper.bNVProgramParameters);
    EXPECT_FALSE(ko::g_glh_helper.bNVGpuProgramParameters);
    EXPECT_FALSE(ko::g_glh_helper.bVolatileTexture);
    EXPECT_FALSE(ko::g_glh_helper.bNVXInstancedArrays);
    EXPECT_NE(ko::g_glh_helper.strExtensions, nullptr);
    EXPECT_TRUE(ko::g_glh_helper_glx.bPBuffer);
    EXPECT_EQ(_sRender::wrap_table, _sRender::wrap_tableWithMirrorAndBorder);
}

} // namespace
