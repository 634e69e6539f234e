// The test menu's pages drawn for real on the debug text overlay (built-in font) in an 800 x 600
// window and read back with glReadPixels. Each page is opened from the root by the simulated
// I/O board's scripted TEST and SERVICE switches, as an operator would; then every cell of a
// visible character holds ink of its colour (white, grey for a disabled item), no other cell
// holds any, so nothing of the previous page is left, and "\tCLEARED\t" of the backup clear is
// blank while the blink is on (the last quarter of each second).
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cabinet/cFeedback.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/sFix.h"
#include "engine/render/sFixFontHooks.h"
#include "engine/system/X11proc.h"
#include "engine/system/sSystem.h"
#include "testmenu/TclDraw.h"
#include "testmenu/TclMenuCustomMain.h"
#include "testmenu/TclMenuNetworkTest.h"
#include "testmenu/TclStandardDraw.h"
#include "testmenu/TclSystem.h"
#include "testmenu/TclTest.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/ShaderScope.h"
#include "tests/testmenu/PageTestSupport.h"
#include "tests/testmenu/RecordingDraw.h"

namespace pagesscreenshot {
namespace {

using namespace page_test;

constexpr int kWIDTH = 800;
constexpr int kHEIGHT = 600;
constexpr int kCELL_W = _sFix::kCELL_WIDTH;
constexpr int kCELL_H = _sFix::kCELL_HEIGHT;
constexpr int kCOLUMNS = kWIDTH / kCELL_W;
constexpr int kROWS = kHEIGHT / kCELL_H;
// A pixel is ink when its brightest channel reaches this: the text's shadow (dark grey) is not.
constexpr int kINK_LEVEL = 0x60;
constexpr int kWHITE_LEVEL = 0xC0; // white text reaches this; grey text (0x80) does not

// The expected character of each cell, and whether it is drawn grey.
struct Cell
{
    char c = ' ';
    bool grey = false;
};
using Screen = std::vector<Cell>; // kCOLUMNS x kROWS

// The cells a draw engine's lines cover, split at line breaks as the game's engine splits them.
Screen expectedScreen(const std::vector<tcl_test::DrawnLine>& lines)
{
    Screen screen(size_t(kCOLUMNS) * kROWS);
    for (const tcl_test::DrawnLine& line : lines) {
        int row = line.y;
        size_t start = 0;
        const std::string& text = line.text;
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            if (end > start) {
                for (size_t i = start; i < end; ++i) {
                    const int col = line.x + int(i - start);
                    if (col >= 0 && col < kCOLUMNS && row >= 0 && row < kROWS && text[i] != ' ') {
                        Cell& cell = screen[size_t(row) * kCOLUMNS + col];
                        cell.c = text[i];
                        cell.grey = line.colour == TCL_DRAW::kCOLOR_DISABLED;
                    }
                }
                ++row;
            }
            start = end + 1;
        }
    }
    return screen;
}

// The window read back once, with a top-left origin.
class Pixels
{
public:
    void read()
    {
        m_rgba.assign(size_t(kWIDTH) * kHEIGHT * 4, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWIDTH, kHEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, m_rgba.data());
    }
    // The brightest channel of the brightest pixel of a cell.
    int cellLevel(int col, int row) const
    {
        int level = 0;
        for (int y = row * kCELL_H; y < (row + 1) * kCELL_H; ++y)
            for (int x = col * kCELL_W; x < (col + 1) * kCELL_W; ++x) {
                const uint8_t* p = &m_rgba[(size_t(kHEIGHT - 1 - y) * kWIDTH + x) * 4];
                const int brightest = std::max({int(p[0]), int(p[1]), int(p[2])});
                level = std::max(level, brightest);
            }
        return level;
    }

private:
    std::vector<uint8_t> m_rgba;
};

class PagesScreenshot : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        gltest::SuiteShaders::startSuite();
        // The game's default window size: the menu stands at its computed column.
        resizeWindow(kWIDTH, kHEIGHT);
    }
    static void TearDownTestSuite()
    {
        resizeWindow(gltest::kWindowWidth, gltest::kWindowHeight);
        gltest::SuiteShaders::endSuite();
    }

    // The window and its buffers at a new size: the GL side takes the size at the next swap.
    static void resizeWindow(uint32_t width, uint32_t height)
    {
        XResizeWindow(g_pDisplay, g_hWin, width, height);
        XSync(g_pDisplay, False);
        sWinProc_SwapBuffers();
        glFinish();
        _sSystem::ulWindowSizeX = width;
        _sSystem::ulWindowSizeY = height;
    }

    void SetUp() override
    {
        ASSERT_TRUE(gltest::SuiteShaders::started()) << "the shader manager did not start";
        ASSERT_NE(g_fixFontHooks.pCreateBuiltin, nullptr) << "the text library's font hooks";
        m_shaders.lend();
        ASSERT_TRUE(m_cabinet.start());
        m_board = std::make_unique<Board>();
        _sSystem::ulFlags &= ~_sSystem::kFLAG_FIX_ACTIVE;
        _sFix::initialize(true, "./data/FONT/"); // no font file here: the built-in font
        _sFix::setPosition(0, 0);
        ASSERT_TRUE(_sFix::hasFont());
        ASSERT_EQ(TclSystem::initialize(), 0);
    }
    void TearDown() override
    {
        TclSystem::terminate();
        _sFix::terminate();
        _sFix::setPosition(8, 8);
        m_board.reset();
        m_cabinet.stop();
        delete tInterfaceSupport<cFeedback>::pInstance;
        tInterfaceSupport<cFeedback>::pInstance = nullptr;
        m_shaders.giveBack();
    }

    // One frame of the test mode: the input device polls the board, the menu ticks.
    void frame()
    {
        m_board->poll();
        TclSystem::onTickInTestMode();
        m_board->post();
    }
    // A switch closed for two frames and opened for two, as a finger does it.
    void pressSwitches(bool test, bool service)
    {
        amJvsSimBoard* sim = Board::sim();
        sim->setSystem(test ? 0x80 : 0);
        sim->setSwitchByte(0, 0, service ? 0x40 : 0);
        frame();
        frame();
        sim->setSystem(0);
        sim->setSwitchByte(0, 0, 0);
        frame();
        frame();
    }
    void pressTest() { pressSwitches(true, false); }
    void pressService() { pressSwitches(false, true); }

    TCL_MENU* top() const { return TclSystem::g_pTclTest->GetTopMenu(); }

    // Draws the menu as the test mode's draw pass does, with the blink state given, and checks
    // the read-back window cell by cell against what the items drew.
    void drawAndCheck(const char* what, long blink)
    {
        SCOPED_TRACE(what);
        // What the page draws, from a recording engine with the same blink.
        TCL_DRAW* game = TCL_DRAW::m_this;
        std::vector<tcl_test::DrawnLine> lines;
        {
            tcl_test::RecordingDraw recorder;
            recorder.SetBlink(blink);
            // Twice: the input test's state text takes the rows of the text it drew before, so
            // the first draw of a visit may differ from the steady one the game shows.
            for (int pass = 0; pass < 2; ++pass) {
                recorder.clear();
                TclSystem::g_pTclTest->OnRender(TclSystem::GetLocatorFor(_sSystem::ulWindowSizeX));
            }
            lines = recorder.lines();
        }
        TCL_DRAW::m_this = game;
        ASSERT_FALSE(lines.empty());
        const Screen screen = expectedScreen(lines);

        game->SetBlink(blink);
        TclSystem::OnDisplay();
        glViewport(0, 0, kWIDTH, kHEIGHT);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        _sFix::execute();
        glFinish();
        m_pixels.read();
        int inked = 0;
        for (int row = 0; row < kROWS; ++row)
            for (int col = 0; col < kCOLUMNS; ++col) {
                const Cell& cell = screen[size_t(row) * kCOLUMNS + col];
                const int level = m_pixels.cellLevel(col, row);
                if (cell.c == ' ') {
                    EXPECT_LT(level, kINK_LEVEL)
                        << "ink in the empty cell (" << col << ", " << row << ")";
                    continue;
                }
                ++inked;
                EXPECT_GE(level, kINK_LEVEL)
                    << "no ink for '" << cell.c << "' at (" << col << ", " << row << ")";
                if (cell.grey)
                    EXPECT_LT(level, kWHITE_LEVEL)
                        << "'" << cell.c << "' at (" << col << ", " << row << ") should be grey";
                else
                    EXPECT_GE(level, kWHITE_LEVEL)
                        << "'" << cell.c << "' at (" << col << ", " << row << ") should be white";
            }
        EXPECT_GT(inked, 20) << "the page drew its lines";
        m_lastScreen = screen;
    }

    // The cells of a text on the last checked screen: (column, row) of its first character.
    std::pair<int, int> find(const std::vector<tcl_test::DrawnLine>& lines, const char* text) const
    {
        for (const tcl_test::DrawnLine& line : lines) {
            const size_t at = line.text.find(text);
            if (at != std::string::npos)
                return {line.x + int(at), line.y};
        }
        return {-1, -1};
    }

    // SERVICE until the root's cursor is on `link`, then TEST.
    void openFromRoot(TCL_MENU* root, const char* link)
    {
        int guard = 0;
        while (std::string(root->GetItem(root->GetCursor())->GetCaption()).find(link)
                   == std::string::npos
               && guard++ < 20)
            pressService();
        ASSERT_LT(guard, 20) << "the root's cursor never reached " << link;
        pressTest();
    }

    Cabinet m_cabinet;
    std::unique_ptr<Board> m_board;
    gltest::SuiteShaders m_shaders;
    Pixels m_pixels;
    Screen m_lastScreen;
};

TEST_F(PagesScreenshot, EveryPageOpenedByTheSwitchesDrawsItsCellsAndNothingElse)
{
    frame();
    TCL_MENU* root = top();
    ASSERT_NE(root, nullptr);
    drawAndCheck("root page", 0);

    // The root's links in order; SERVICE steps over the grey ones.
    const char* const pages[] = {
        "INPUT TEST",          "OUTPUT TEST",      "FORCE FEEDBACK",
        "INPUT ASSIGNMENTS",   "GAME ASSIGNMENTS", "IC CARD R/W & PRINTER TEST",
        "IC CARD RESTORATION", "CLOSE SETTING",    "BACKUP DATA CLEAR"};
    for (const char* page : pages) {
        SCOPED_TRACE(page);
        // From "EXIT" (where the root starts) or the link of the page before.
        int guard = 0;
        while (std::string(root->GetItem(root->GetCursor())->GetCaption()).find(page)
                   == std::string::npos
               && guard++ < 20)
            pressService();
        ASSERT_LT(guard, 20) << "the root's cursor never reached the link";
        pressTest();
        ASSERT_NE(top(), root) << "TEST opened the page";
        frame();
        drawAndCheck(page, 0);

        // Back to the root: TEST on EXIT (or CANCEL), TEST with SERVICE on the input test; the
        // force feedback page without a board's port is ready at once.
        if (std::string(page) == "INPUT TEST")
            pressSwitches(true, true);
        else
            pressTest();
        frame();
        ASSERT_EQ(top(), root) << "the page closed";
        drawAndCheck("root again", 0);
    }
}

TEST_F(PagesScreenshot, BookkeepingChainDrawsEachOfItsPages)
{
    frame();
    TCL_MENU* root = top();
    ASSERT_NE(root, nullptr);
    openFromRoot(root, "BOOKKEEPING");
    const char* const pages[] = {"coin page", "play-count page", "play-time page"};
    for (const char* page : pages) {
        SCOPED_TRACE(page);
        ASSERT_NE(top(), root);
        frame();
        drawAndCheck(page, 0);
        pressTest();
        frame();
    }
    ASSERT_EQ(top(), root) << "TEST on the last page returns to the root";
    drawAndCheck("root again", 0);
}

TEST_F(PagesScreenshot, NetworkTestDrawsItsVerdictsAtItsEnd)
{
    frame();
    TCL_MENU* root = top();
    ASSERT_NE(root, nullptr);
    openFromRoot(root, "NETWORK TEST");
    ASSERT_NE(top(), root);
    for (int i = 0;
         i < 5000 && TCL_MENU_NETWORK_TEST_TRV::GetPhase() != TCL_MENU_NETWORK_TEST_TRV::PHASE_DONE;
         ++i)
        frame();
    ASSERT_EQ(TCL_MENU_NETWORK_TEST_TRV::GetPhase(), TCL_MENU_NETWORK_TEST_TRV::PHASE_DONE);
    frame();
    drawAndCheck("network test", 0);
    pressTest();
    frame();
    ASSERT_EQ(top(), root) << "TEST leaves at the end";
}

TEST_F(PagesScreenshot, ClearedBlinksOutInTheLastQuarterSecond)
{
    EXPECT_EQ(TclSystem::BlinkFor(749999), 0);
    EXPECT_EQ(TclSystem::BlinkFor(750000), 1);
    EXPECT_EQ(TclSystem::BlinkFor(999999), 1);

    frame();
    TCL_MENU* root = top();
    pressService(); // EXIT → INPUT TEST
    for (int i = 0;
         i < 20
         && std::string(root->GetItem(root->GetCursor())->GetCaption()).find("BACKUP DATA CLEAR")
                == std::string::npos;
         ++i)
        pressService();
    pressTest();
    ASSERT_NE(top(), root);
    pressService(); // CANCEL → YES
    pressTest();    // cleared: "\tCLEARED\t" blinking for 180 ticks
    frame();

    // Where "CLEARED" stands, from a steady draw.
    std::vector<tcl_test::DrawnLine> lines;
    {
        TCL_DRAW* game = TCL_DRAW::m_this;
        tcl_test::RecordingDraw recorder;
        recorder.SetBlink(0);
        TclSystem::g_pTclTest->OnRender(TclSystem::GetLocatorFor(_sSystem::ulWindowSizeX));
        lines = recorder.lines();
        TCL_DRAW::m_this = game;
    }
    const auto [col, row] = find(lines, "CLEARED");
    ASSERT_GE(col, 0);

    drawAndCheck("blink off", 0);
    for (int i = 0; i < 7; ++i)
        EXPECT_GE(m_pixels.cellLevel(col + i, row), kWHITE_LEVEL) << "CLEARED shows";
    drawAndCheck("blink on", 1);
    for (int i = 0; i < 7; ++i)
        EXPECT_LT(m_pixels.cellLevel(col + i, row), kINK_LEVEL) << "CLEARED blanked, cell " << i;
    EXPECT_GE(m_pixels.cellLevel(col - 2, row), kWHITE_LEVEL) << "the cursor mark stays";
}

} // namespace
} // namespace pagesscreenshot
