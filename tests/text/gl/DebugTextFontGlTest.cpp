// The debug text overlay on the font library's real hooks: the table the text library fills, a
// font file written by tools/fontgen found under NUVO_DIR and drawn glyph by glyph, a damaged
// font file giving way to the built-in font, and texts in each encoding converted by the real
// conversions, a character the built-in font lacks drawn as its '?'.
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShaderConstant.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/sFix.h"
#include "engine/render/sFixFontHooks.h"
#include "engine/render/sScene.h"
#include "engine/system/sSystem.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/ShaderScope.h"
#include "tests/text/FontTestSupport.h"
#include "tools/fontgen/FontGen.h"

namespace debugtextfontgl {
namespace {

constexpr uint32_t kBLACK = 0x000000u;

uint32_t pixelAt(int x, int y)
{
    return gltest::readPixel(x, int(gltest::kWindowHeight) - 1 - y) & 0xFFFFFFu;
}

// The pixels of a window rectangle with a top-left origin, row by row.
std::vector<uint32_t> block(int x, int y, int width, int height)
{
    std::vector<uint32_t> out;
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            out.push_back(pixelAt(x + col, y + row));
    return out;
}

std::vector<int> inkColumns(int y, int x0, int x1)
{
    std::vector<int> columns;
    for (int x = x0; x <= x1; ++x)
        if (pixelAt(x, y) != kBLACK)
            columns.push_back(x);
    return columns;
}

// A font root for NUVO_DIR with "data/FONT/fix_pc_k.sfz", removed at the end of the scope.
class FontRoot
{
public:
    FontRoot()
    {
        char pattern[] = "/tmp/fix_font_root_XXXXXX";
        if (mkdtemp(pattern))
            root = pattern;
        std::filesystem::create_directories(root + "/data/FONT");
    }
    ~FontRoot() { std::filesystem::remove_all(root); }
    FontRoot(const FontRoot&) = delete;
    FontRoot& operator=(const FontRoot&) = delete;

    std::string fontPath() const { return root + "/data/FONT/fix_pc_k.sfz"; }

    std::string root;
};

class DebugTextFontGlTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { gltest::SuiteShaders::startSuite(); }

    static void TearDownTestSuite() { gltest::SuiteShaders::endSuite(); }

    void SetUp() override
    {
        ASSERT_TRUE(gltest::SuiteShaders::started()) << "the shader manager did not start";
        m_shaders.lend();
        _sSystem::ulFlags &= ~_sSystem::kFLAG_FIX_ACTIVE;
    }

    void TearDown() override
    {
        _sFix::terminate();
        _sFix::setEncoding(_sFix::FIX_ENCODING_SJIS);
        _sFix::setPosition(8, 8);
        _sFix::setTransparency(1.0f);
        m_shaders.giveBack();
    }

    // The overlay started as the game starts it, with NUVO_DIR naming the font root for the
    // start only (the shader manager of this suite keeps its own).
    void start(const FontRoot& fonts)
    {
        setenv("NUVO_DIR", fonts.root.c_str(), 1);
        _sFix::initialize(true, "data/FONT/");
        setenv("NUVO_DIR", RC_SHADER_ROOT, 1);
        _sFix::setEncoding(_sFix::FIX_ENCODING_SJIS);
        _sFix::setPosition(8, 8);
    }

    static void draw()
    {
        glViewport(0, 0, gltest::kWindowWidth, gltest::kWindowHeight);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        _sFix::execute();
        glFinish();
    }

    gltest::SuiteShaders m_shaders;
};

TEST_F(DebugTextFontGlTest, TheTextLibraryFillsEveryHook)
{
    const _sFixFontHooks& h = g_fixFontHooks;
    EXPECT_NE(h.pCreateFromFile, nullptr);
    EXPECT_NE(h.pCreateBuiltin, nullptr);
    EXPECT_NE(h.pDestroy, nullptr);
    EXPECT_NE(h.pGetMetrics, nullptr);
    EXPECT_NE(h.pGetPage, nullptr);
    EXPECT_NE(h.pSetChar, nullptr);
    EXPECT_NE(h.pConvertSJIStoUCS2, nullptr);
    EXPECT_NE(h.pConvertEUCtoSJIS, nullptr);
    EXPECT_NE(h.pDecodeUTF8toUCS2, nullptr);
}

TEST_F(DebugTextFontGlTest, AFontFileUnderNuvoDirIsDrawnGlyphByGlyph)
{
    // 'A' 4 x 6 and '?' 2 x 6, both on the top of the line, 8 pixels apart.
    fontgen::FontSpec spec;
    spec.maxAscent = 10;
    spec.maxDescent = 2;
    spec.glyphMargin = 1;
    spec.pageSize = 64;
    spec.glyphs.push_back(fonttest::block('A', 4, 6, 8, 1, 10));
    spec.glyphs.push_back(fonttest::block('?', 2, 6, 8, 1, 10));
    spec.glyphs.push_back(fonttest::blank(' ', 8));
    FontRoot fonts;
    ASSERT_TRUE(fontgen::writeFile(fonts.fontPath(), fontgen::writeFont(spec, "sfz")));
    start(fonts);
    ASSERT_TRUE(_sFix::isActive());

    _sFix::putPlain(0, 0, "A?Z A");
    draw();
    // Pen from (8, 8): ink one pixel right of the pen, rows 8 to 13; the shadow starts at row 10.
    EXPECT_EQ(inkColumns(9, 0, 60),
              (std::vector<int>{9, 10, 11, 12, 17, 18, 25, 26, 41, 42, 43, 44}));
    EXPECT_EQ(pixelAt(9, 7), kBLACK);
    EXPECT_EQ(pixelAt(9, 8), 0xFFFFFFu);
    EXPECT_EQ(pixelAt(9, 13), 0xFFFFFFu);
    EXPECT_EQ(pixelAt(11, 15), 0x404040u) << "the shadow's last row";
    EXPECT_EQ(pixelAt(11, 16), kBLACK);
}

TEST_F(DebugTextFontGlTest, ADamagedFontFileGivesWayToTheBuiltInFont)
{
    FontRoot fonts;
    ASSERT_TRUE(fontgen::writeFile(fonts.fontPath(), fontgen::Bytes{'Y', 'S', 2, 0, 1, 2, 3}));
    start(fonts);
    EXPECT_TRUE(_sFix::isActive());
    EXPECT_TRUE(_sFix::hasFont());

    _sFix::putPlain(0, 0, "A");
    draw();
    // The built-in 'A' has ink in its 8 x 16 cell, and nothing draws beyond the cell and the
    // shadow two pixels further.
    const std::vector<uint32_t> cell = block(8, 8, 8, 16);
    EXPECT_NE(std::count_if(cell.begin(), cell.end(), [](uint32_t p) { return p == 0xFFFFFFu; }),
              0);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            if (x < 6 || x >= 8 + 8 + 2 || y < 6 || y >= 8 + 16 + 2) {
                ASSERT_EQ(pixelAt(x, y), kBLACK) << "at (" << x << ", " << y << ")";
            }
        }
    }
}

TEST_F(DebugTextFontGlTest, EveryEncodingReachesTheSameGlyphsAndAMissingOneIsTheQuestionMark)
{
    FontRoot fonts; // no font file: the built-in font
    start(fonts);
    ASSERT_TRUE(_sFix::isActive());

    struct Case
    {
        const char* name;
        _sFix::FIX_ENCODING_TYPE encoding;
        const char* ascii;
        const char* kanji; // U+4E9C, which the ASCII font lacks
    };
    const Case kCases[] = {
        {"shift_jis", _sFix::FIX_ENCODING_SJIS, "Ag", "\x88\x9F"},
        {"utf8", _sFix::FIX_ENCODING_UTF8, "Ag", "\xE4\xBA\x9C"},
        {"euc_jp", _sFix::FIX_ENCODING_EUC, "Ag", "\xB0\xA1"},
    };
    // References: the same glyphs queued as ASCII.
    _sFix::putPlain(0, 0, "Ag");
    _sFix::putPlain(0, 2, "?");
    draw();
    const std::vector<uint32_t> letters = block(8, 8, 20, 18);
    const std::vector<uint32_t> question = block(8, 40, 12, 18);
    ASSERT_NE(letters, std::vector<uint32_t>(letters.size(), kBLACK));

    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        _sFix::setEncoding(c.encoding);
        _sFix::putPlain(0, 0, c.ascii);
        _sFix::putPlain(0, 2, c.kanji);
        EXPECT_EQ(_sFix::getEntryCount(), 2u);
        draw();
        EXPECT_EQ(block(8, 8, 20, 18), letters);
        EXPECT_EQ(block(8, 40, 12, 18), question) << "one '?' for the one character";
    }
}

} // namespace
} // namespace debugtextfontgl
