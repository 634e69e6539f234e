// The test menu drawn for real on the debug text overlay with the built-in font and read back:
// ink in each cell of a visible character (white, grey for a disabled item), none elsewhere,
// TAB-marked text blank while blinking, lines split without empty rows, and the test mode's
// pre-scene clear leaving nothing of an earlier frame.
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/gl/sRender.h"
#include "engine/render/sFix.h"
#include "engine/render/sScene.h"
#include "engine/system/sSystem.h"
#include "testmenu/TclInput.h"
#include "testmenu/TclItemKinds.h"
#include "testmenu/TclMenu.h"
#include "testmenu/TclStandardDraw.h"
#include "testmenu/TclTest.h"
#include "testmenu/seqTestmode.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/ShaderScope.h"

namespace tclframeworkgl {
namespace {

constexpr int kCOLUMNS = int(gltest::kWindowWidth) / 8;
constexpr int kROWS = int(gltest::kWindowHeight) / 16;

enum Ink { NONE, WHITE, GREY };

// The kind of text ink of one pixel: the overlay's white or grey, or anything else (background,
// the dark drop shadows).
Ink inkOf(uint32_t pixel)
{
    const int r = int(pixel >> 16 & 0xFF), g = int(pixel >> 8 & 0xFF), b = int(pixel & 0xFF);
    if (r > 0xF0 && g > 0xF0 && b > 0xF0)
        return WHITE;
    if (r >= 0x78 && r <= 0x88 && g >= 0x78 && g <= 0x88 && b >= 0x78 && b <= 0x88)
        return GREY;
    return NONE;
}

// The window read once, with a top-left origin.
class Screen
{
public:
    Screen() : pixels(gltest::kWindowWidth * gltest::kWindowHeight)
    {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        std::vector<uint8_t> rgba(pixels.size() * 4);
        glReadPixels(0, 0, gltest::kWindowWidth, gltest::kWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba.data());
        for (uint32_t y = 0; y < gltest::kWindowHeight; ++y) {
            for (uint32_t x = 0; x < gltest::kWindowWidth; ++x) {
                const uint8_t* p =
                    &rgba[((gltest::kWindowHeight - 1 - y) * gltest::kWindowWidth + x) * 4];
                pixels[y * gltest::kWindowWidth + x] =
                    uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            }
        }
    }
    uint32_t at(int x, int y) const { return pixels[size_t(y) * gltest::kWindowWidth + size_t(x)]; }
    // Pixels of each ink in one 8 x 16 cell.
    void countCell(int column, int row, int& white, int& grey) const
    {
        white = grey = 0;
        for (int y = row * 16; y < row * 16 + 16; ++y) {
            for (int x = column * 8; x < column * 8 + 8; ++x) {
                const Ink ink = inkOf(at(x, y));
                white += ink == WHITE;
                grey += ink == GREY;
            }
        }
    }

private:
    std::vector<uint32_t> pixels;
};

// What the screen should hold: a character and its ink per cell.
struct Expected
{
    std::vector<std::string> rows = std::vector<std::string>(kROWS, std::string(kCOLUMNS, ' '));
    std::vector<std::vector<Ink>> inks =
        std::vector<std::vector<Ink>>(kROWS, std::vector<Ink>(kCOLUMNS, NONE));
    void put(int column, int row, const std::string& text, Ink ink)
    {
        for (size_t i = 0; i < text.size(); ++i) {
            rows[size_t(row)][size_t(column) + i] = text[i];
            inks[size_t(row)][size_t(column) + i] = text[i] == ' ' ? NONE : ink;
        }
    }
};

// Every cell: ink of the expected kind where a visible character is, no text ink elsewhere.
void expectScreen(const Screen& screen, const Expected& expected)
{
    for (int row = 0; row < kROWS; ++row) {
        for (int column = 0; column < kCOLUMNS; ++column) {
            int white = 0, grey = 0;
            screen.countCell(column, row, white, grey);
            const Ink want = expected.inks[size_t(row)][size_t(column)];
            const std::string where = "cell (" + std::to_string(column) + ", " + std::to_string(row)
                                      + ") '" + expected.rows[size_t(row)][size_t(column)] + "'";
            switch (want) {
            case WHITE:
                EXPECT_GT(white, 0) << where;
                EXPECT_EQ(grey, 0) << where;
                break;
            case GREY:
                EXPECT_GT(grey, 0) << where;
                EXPECT_EQ(white, 0) << where;
                break;
            case NONE:
                EXPECT_EQ(white + grey, 0) << where;
                break;
            }
        }
    }
}

class Page : public TCL_MENU
{
public:
    TCL_TITLE_ITEM title{"MENU"};
    TCL_LINK_ITEM one{"ONE", nullptr};
    TCL_LINK_ITEM two{"TWO", nullptr};
    TCL_ITEM cleared{"\tCLEARED\t"};
    TCL_LINK_ITEM exit{"EXIT", nullptr};
    TCL_GUIDE_ITEM guide{"FIRST\n\nSECOND", 0};
    Page()
    {
        two.SetDisabled(1);
        for (TCL_ITEM* item : std::vector<TCL_ITEM*>{&title, &one, &two, &cleared, &exit, &guide})
            AddItem(item);
        SetCursor(-1);
    }
};

class FrameworkDrawGlTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { gltest::SuiteShaders::startSuite(); }
    static void TearDownTestSuite() { gltest::SuiteShaders::endSuite(); }

    void SetUp() override
    {
        ASSERT_TRUE(gltest::SuiteShaders::started()) << "the shader manager did not start";
        m_shaders.lend();
        // No font file under this root: the overlay takes the built-in font, as a fresh clone.
        m_fontRoot = std::filesystem::temp_directory_path() / "tclframework_no_font";
        std::filesystem::create_directories(m_fontRoot);
        _sSystem::ulFlags &= ~_sSystem::kFLAG_FIX_ACTIVE;
        setenv("NUVO_DIR", m_fontRoot.c_str(), 1);
        _sFix::initialize(true, "data/FONT/");
        setenv("NUVO_DIR", RC_SHADER_ROOT, 1);
        _sFix::setPosition(0, 0);
        ASSERT_TRUE(_sFix::isActive());
    }
    void TearDown() override
    {
        _sFix::terminate();
        _sFix::setPosition(8, 8);
        m_shaders.giveBack();
        std::filesystem::remove_all(m_fontRoot);
    }
    // One frame of the overlay over a black screen.
    static void frame()
    {
        glViewport(0, 0, gltest::kWindowWidth, gltest::kWindowHeight);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        _sFix::execute();
        glFinish();
    }

    gltest::SuiteShaders m_shaders;
    std::filesystem::path m_fontRoot;
};

} // namespace

TEST_F(FrameworkDrawGlTest, PageCellsCarryInkOnlyWhereCharactersAre)
{
    TclStandardDraw draw;
    TCL_TEST test;
    Page page;
    test.AddMenu(&page);
    test.OnTick(0);

    Expected expected;
    expected.put(1, 1, "MENU", WHITE);
    expected.put(1, 3, "  ONE", WHITE);
    expected.put(1, 4, "  TWO", GREY);
    expected.put(1, 5, "CLEARED", WHITE);
    expected.put(1, 6, "->EXIT", WHITE);
    expected.put(1, 8, "FIRST", WHITE);
    expected.put(1, 9, "SECOND", WHITE);

    _sFix::clear();
    draw.SetBlink(0);
    test.OnRender(TCL_LOCATOR(1, 1));
    frame();
    expectScreen(Screen(), expected);

    // Blinking: "CLEARED" keeps its place and disappears.
    _sFix::clear();
    draw.SetBlink(1);
    test.OnRender(TCL_LOCATOR(1, 1));
    frame();
    expected.put(1, 5, "       ", NONE);
    expectScreen(Screen(), expected);
}

TEST_F(FrameworkDrawGlTest, PreSceneClearLeavesNothingOfAnEarlierFrame)
{
    // An earlier frame's text, then a frame in which no scene manager clears: the test mode's
    // callback clears to black before the overlay draws.
    TclStandardDraw draw;
    _sFix::clear();
    TclStandardDraw::DrawTextFunc(2, 2, "OLD PAGE TEXT", TCL_DRAW::kCOLOR_NORMAL);
    frame();
    _sFix::clear();
    TclStandardDraw::DrawTextFunc(2, 6, "NEW", TCL_DRAW::kCOLOR_NORMAL);
    glViewport(0, 0, gltest::kWindowWidth, gltest::kWindowHeight);
    glDisable(GL_SCISSOR_TEST);
    seqTestmode::clearWhenNobodyDoes(nullptr);
    _sFix::execute();
    glFinish();

    Expected expected;
    expected.put(2, 6, "NEW", WHITE);
    expectScreen(Screen(), expected);
}

} // namespace tclframeworkgl
