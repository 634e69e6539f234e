// The debug text overlay drawn for real with the shipped default programs, on a small font the
// test makes itself and hands to the overlay through its font hooks (the engine does not link the
// text library): queued strings drawn in the next draw phase, shadow or box by colour id, every
// colour of the tables, '?' for a missing glyph, ascending priority, cell and pixel positions,
// scale, transparencies, the queue limits, the encodings' routing, and no font at all.
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/database/opengl/sTexture.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sSceneView.h"
#include "engine/render/gl/sShaderConstant.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/sFix.h"
#include "engine/render/sFixFontHooks.h"
#include "engine/render/sScene.h"
#include "engine/system/sSystem.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/engine/gl/ShaderScope.h"

// Named, so that nothing here meets the helpers of other test files built in the same batch.
namespace debugtextgl {
namespace {

using gltest::colourNear;

constexpr int kTolerance = 3;
constexpr uint32_t kBLACK = 0x000000u;
constexpr uint32_t kWHITE = 0xFFFFFFu;
constexpr uint32_t kDARK_GREY = 0x404040u;

// ---------------------------------------------------------------------------------------------
// The test font: a 16 x 16 page whose texels are opaque white where a glyph's ink is and clear
// elsewhere. Every image is 6 x 8 texels with a clear one-texel border; with max_ascent 12,
// glyph_margin 1 and bearings (1, 11) an image lands with its top-left corner at the pen, so the
// ink of 'A' covers pen + (1..4, 1..6) and that of '?' pen + (1..2, 1..6).

constexpr uint16_t kMAX_ASCENT = 12;
constexpr uint16_t kGLYPH_MARGIN = 1;
constexpr int kPAGE = 16;

struct TestGlyph
{
    uint16_t code;
    uint16_t advance;
    int page;         // -1: a blank
    int texX, texY;   // image corner on the page
    int inkX0, inkX1; // ink columns inside the image
};

const TestGlyph kGlyphs[] = {
    {'A', 8, 0, 0, 0, 1, 4},  {'?', 8, 0, 8, 0, 1, 2},
    {' ', 8, -1, 0, 0, 0, 0}, {'W', 12, 0, 0, 8, 1, 4}, // a wider advance, ink as 'A'
    {'P', 8, 1, 0, 0, 1, 4},                            // its image on a second page
};

// A scene texture with its own GL texture, made by the engine's texture service.
class PageTexture
{
public:
    explicit PageTexture(const std::vector<uint32_t>& argb)
    {
        texture = _sSerial::_sTexture::_create();
        if (!texture)
            return;
        _sScene::createTexture(texture, kPAGE, kPAGE, _sScene::kTEXFORMAT_ARGB8);
        void* pixels = texture->lockImage(nullptr, 0);
        if (!pixels || texture->glTextureName == 0)
            return;
        std::memcpy(pixels, argb.data(), argb.size() * sizeof(uint32_t));
        texture->unlockImage(0);
        // Nearest texels, sent at the first bind: scaled glyphs keep sharp edges to test.
        texture->minFilter = 0;
        texture->magFilter = 0;
        texture->mipFilter = 3;
        texture->resetParameter = 1;
        ready = true;
    }
    ~PageTexture()
    {
        if (!texture)
            return;
        _sScene::destroyTexture(texture);
        texture->unlink();
    }
    PageTexture(const PageTexture&) = delete;
    PageTexture& operator=(const PageTexture&) = delete;

    _sSerial::_sTexture* texture = nullptr;
    bool ready = false;
};

std::vector<uint32_t> pageTexels(int page)
{
    std::vector<uint32_t> texels(kPAGE * kPAGE, 0x00000000u);
    for (const TestGlyph& g : kGlyphs) {
        if (g.page != page)
            continue;
        for (int y = 1; y <= 6; ++y)
            for (int x = g.inkX0; x <= g.inkX1; ++x)
                texels[(g.texY + y) * kPAGE + g.texX + x] = 0xFFFFFFFFu;
    }
    return texels;
}

// What the hooks saw and what they are told to do.
struct FontHooksLog
{
    int fileLoads = 0;
    int builtinLoads = 0;
    int destroys = 0;
    std::string lastPath;
    uint32_t lastSlot = 0;
    bool failFile = true; // no font file: the built-in font comes in
    bool failBuiltin = false;
    bool withQuestionMark = true;
    int utf8Calls = 0, sjisCalls = 0, eucCalls = 0;
    bool utf8StopsEarly = false; // the decoder stops after two units without a terminator
};

struct TestFont
{
    int id;
};

FontHooksLog g_log;
PageTexture* g_pages[2] = {nullptr, nullptr};
TestFont g_fonts[2] = {{1}, {2}};

_sFontDatabase* handleOf(TestFont* font)
{
    return reinterpret_cast<_sFontDatabase*>(font);
}

_sFontDatabase* createFromFile(const char* path, uint32_t slot)
{
    ++g_log.fileLoads;
    g_log.lastPath = path ? path : "";
    g_log.lastSlot = slot;
    return g_log.failFile ? nullptr : handleOf(&g_fonts[0]);
}

_sFontDatabase* createBuiltin(uint32_t slot)
{
    ++g_log.builtinLoads;
    g_log.lastSlot = slot;
    return g_log.failBuiltin ? nullptr : handleOf(&g_fonts[1]);
}

void destroyFont(_sFontDatabase*)
{
    ++g_log.destroys;
}

void getMetrics(const _sFontDatabase*, uint16_t* maxAscent, uint16_t* glyphMargin)
{
    *maxAscent = kMAX_ASCENT;
    *glyphMargin = kGLYPH_MARGIN;
}

_sSerial::_sTexture* getPage(const _sFontDatabase*)
{
    return g_pages[0] ? g_pages[0]->texture : nullptr;
}

bool setChar(const _sFontDatabase*, uint16_t code, _sFixGlyph* out)
{
    if (code == '?' && !g_log.withQuestionMark)
        return false;
    for (const TestGlyph& g : kGlyphs) {
        if (g.code != code)
            continue;
        *out = _sFixGlyph{};
        out->usAdvance = g.advance;
        out->sOriginX = 1;
        out->sOriginY = 11;
        if (g.page >= 0) {
            out->pTexture = g_pages[g.page]->texture;
            out->usWidth = 6;
            out->usHeight = 8;
            out->fTexU = float(g.texX) / kPAGE;
            out->fTexV = float(g.texY) / kPAGE;
            out->fTexW = 6.0f / kPAGE;
            out->fTexH = 8.0f / kPAGE;
        }
        return true;
    }
    return false;
}

// Byte-wise stand-ins for the conversions, with their capacity rules: whole units, always
// terminated, -1 when the text did not fit.
int widen(uint16_t* dest, const char* src, int capacity)
{
    int i = 0;
    for (; src[i] && i < capacity - 1; ++i)
        dest[i] = static_cast<unsigned char>(src[i]);
    dest[i] = 0;
    return src[i] ? -1 : i;
}

int sjisToUcs2(uint16_t* dest, const char* src, int capacity)
{
    ++g_log.sjisCalls;
    return widen(dest, src, capacity);
}

int eucToSjis(char* dest, const char* src, int capacity)
{
    ++g_log.eucCalls;
    int i = 0;
    for (; src[i] && i < capacity - 1; ++i)
        dest[i] = src[i];
    dest[i] = 0;
    return src[i] ? -1 : i;
}

uint32_t utf8ToUcs2(uint16_t* dest, const char* src, uint32_t length, uint32_t destBytes)
{
    ++g_log.utf8Calls;
    if (g_log.utf8StopsEarly) {
        dest[0] = 'A';
        dest[1] = 'A';
        return 4;
    }
    uint32_t i = 0;
    for (; i < length && (i + 1) * 2 <= destBytes; ++i)
        dest[i] = static_cast<unsigned char>(src[i]);
    return i * 2;
}

const _sFixFontHooks kTestHooks = {
    createFromFile, createBuiltin, destroyFont, getMetrics, getPage,
    setChar,        sjisToUcs2,    eucToSjis,   utf8ToUcs2,
};

// ---------------------------------------------------------------------------------------------
// Pixels with a top-left origin, as the overlay places them.

uint32_t pixelAt(int x, int y)
{
    return gltest::readPixel(x, int(gltest::kWindowHeight) - 1 - y) & 0xFFFFFFu;
}

::testing::AssertionResult pixelIs(int x, int y, uint32_t want)
{
    return colourNear(pixelAt(x, y), want, kTolerance) << " at (" << x << ", " << y << ")";
}

// Columns of the window row y that are not background, between x0 and x1.
std::vector<int> inkColumns(int y, int x0, int x1)
{
    std::vector<int> columns;
    for (int x = x0; x <= x1; ++x)
        if (pixelAt(x, y) != kBLACK)
            columns.push_back(x);
    return columns;
}

// ---------------------------------------------------------------------------------------------

class DebugTextGlTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { gltest::SuiteShaders::startSuite(); }

    static void TearDownTestSuite() { gltest::SuiteShaders::endSuite(); }

    void SetUp() override
    {
        ASSERT_TRUE(gltest::SuiteShaders::started())
            << "the shader manager did not start from " << RC_SHADER_ROOT;
        m_oldFlags = _sSystem::ulFlags;
        m_shaders.lend();

        m_pages[0] = std::make_unique<PageTexture>(pageTexels(0));
        m_pages[1] = std::make_unique<PageTexture>(pageTexels(1));
        ASSERT_TRUE(m_pages[0]->ready && m_pages[1]->ready) << "no page texture";
        g_pages[0] = m_pages[0].get();
        g_pages[1] = m_pages[1].get();

        g_log = FontHooksLog();
        g_fixFontHooks = kTestHooks;
        _sSystem::ulFlags &= ~_sSystem::kFLAG_FIX_ACTIVE;
        resetSettings();
    }

    void TearDown() override
    {
        _sFix::terminate();
        resetSettings();
        g_fixFontHooks = _sFixFontHooks{};
        g_pages[0] = g_pages[1] = nullptr;
        m_pages[0].reset();
        m_pages[1].reset();
        m_shaders.giveBack();
        _sSystem::ulFlags = m_oldFlags;
    }

    static void resetSettings()
    {
        _sFix::setEncoding(_sFix::FIX_ENCODING_SJIS);
        _sFix::setScale(1);
        _sFix::setPosition(8, 8);
    }

    // The overlay as the game starts it, with the start position of the tests.
    static void start(long x = 0, long y = 0)
    {
        _sFix::initialize(true, "./data/FONT/");
        _sFix::setPosition(x, y);
    }

    static void clearWindow()
    {
        glViewport(0, 0, gltest::kWindowWidth, gltest::kWindowHeight);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // One draw of the overlay on a cleared window.
    static void draw()
    {
        clearWindow();
        _sFix::execute();
        glFinish();
    }

    std::unique_ptr<PageTexture> m_pages[2];
    gltest::SuiteShaders m_shaders;
    uint32_t m_oldFlags = 0;
};

TEST_F(DebugTextGlTest, StartsOnTheBuiltInFontWhenTheFileIsMissingAndBuildsItsPath)
{
    unsetenv("NUVO_DIR");
    start();
    EXPECT_TRUE(_sFix::isActive());
    EXPECT_TRUE(_sFix::hasFont());
    EXPECT_EQ(g_log.lastPath, "././data/FONT/fix_pc_k.sfz");
    EXPECT_EQ(g_log.fileLoads, 1);
    EXPECT_EQ(g_log.builtinLoads, 1);
    EXPECT_EQ(g_log.lastSlot, 511u);

    // Running again while on loads nothing.
    _sFix::initialize(true, "./data/FONT/");
    EXPECT_EQ(g_log.fileLoads + g_log.builtinLoads, 2);
    _sFix::terminate();
    EXPECT_FALSE(_sFix::isActive());
    EXPECT_FALSE(_sFix::hasFont());
    EXPECT_EQ(g_log.destroys, 1);

    // NUVO_DIR is the root, "fix/" the folder by default; a font file found is kept.
    setenv("NUVO_DIR", "/opt/root", 1);
    g_log.failFile = false;
    _sFix::initialize(true, nullptr);
    setenv("NUVO_DIR", RC_SHADER_ROOT, 1); // what the shader manager of this suite was given
    EXPECT_EQ(g_log.lastPath, "/opt/root/fix/fix_pc_k.sfz");
    EXPECT_EQ(g_log.builtinLoads, 1);
    EXPECT_TRUE(_sFix::hasFont());

    // Not asked to load a file: the built-in font straight away.
    _sFix::terminate();
    _sFix::initialize(false, "./data/FONT/");
    EXPECT_EQ(g_log.fileLoads, 2);
    EXPECT_EQ(g_log.builtinLoads, 2);
}

TEST_F(DebugTextGlTest, WithoutAnyFontItStaysOffAndDrawsNothing)
{
    struct Case
    {
        const char* name;
        bool hooks; // the text library's hooks installed
    };
    const Case kCases[] = {{"no_font_library", false}, {"no_font_loads", true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        g_log.failBuiltin = true;
        g_fixFontHooks = c.hooks ? kTestHooks : _sFixFontHooks{};
        start();
        EXPECT_FALSE(_sFix::isActive());
        EXPECT_FALSE(_sFix::hasFont());
        EXPECT_EQ(_sSystem::ulFlags & _sSystem::kFLAG_FIX_ACTIVE, 0u);

        _sFix::putPlain(0, 0, "AAAA");
        _sFix::put(0, 1, _sFix::FIX_COLOR_BOX_WHITE, "%d", 42);
        EXPECT_EQ(_sFix::getEntryCount(), 0u);
        // Even with the flag forced on there is no font to draw with.
        _sSystem::ulFlags |= _sSystem::kFLAG_FIX_ACTIVE;
        _sFix::putPlain(0, 0, "AAAA");
        draw();
        EXPECT_TRUE(inkColumns(3, 0, 64).empty());
        _sFix::terminate();
    }
}

TEST_F(DebugTextGlTest, APutWhileTheOverlayIsOffQueuesNothing)
{
    start();
    _sSystem::ulFlags &= ~_sSystem::kFLAG_FIX_ACTIVE; // the game switches it off at run time
    _sFix::putPlain(0, 0, "A");
    _sFix::put2(0, 0, _sFix::FIX_COLOR_WHITE, "A");
    EXPECT_EQ(_sFix::getEntryCount(), 0u);

    _sSystem::ulFlags |= _sSystem::kFLAG_FIX_ACTIVE; // and on again: the font stayed loaded
    _sFix::putPlain(0, 0, "A");
    EXPECT_EQ(_sFix::getEntryCount(), 1u);
    draw();
    EXPECT_TRUE(pixelIs(2, 2, kWHITE));

    // The font goes at the end also when the overlay was off then.
    _sSystem::ulFlags &= ~_sSystem::kFLAG_FIX_ACTIVE;
    _sFix::terminate();
    EXPECT_EQ(g_log.destroys, 1);
    EXPECT_FALSE(_sFix::hasFont());
}

TEST_F(DebugTextGlTest, TextQueuedInAnUpdateIsDrawnInTheNextDrawPhaseOnce)
{
    start(8, 8);
    _sFix::putPlain(0, 0, "A");
    clearWindow();
    _sScene::execute(); // the draw phase: scene managers, then the overlay
    glFinish();
    EXPECT_TRUE(pixelIs(8 + 2, 8 + 2, kWHITE));
    EXPECT_EQ(_sFix::getEntryCount(), 0u) << "the draw leaves the queue empty";

    clearWindow();
    _sScene::execute();
    glFinish();
    EXPECT_TRUE(pixelIs(8 + 2, 8 + 2, kBLACK)) << "a string is drawn in one frame only";
}

TEST_F(DebugTextGlTest, WhiteTextHasADarkGreyShadowAndBoxIdsDrawABoxInstead)
{
    start();
    _sFix::putPlain(2, 1, _sFix::FIX_COLOR_WHITE, "A");                 // pen (16, 16)
    _sFix::setPutString(64, 16, _sFix::FIX_COLOR_BOX_WHITE, "A", true); // id 16
    draw();

    // Id 7: ink white, the shadow two pixels right and down, dark grey, nothing else.
    EXPECT_TRUE(pixelIs(16 + 1, 16 + 1, kWHITE));
    EXPECT_TRUE(pixelIs(16 + 4, 16 + 6, kWHITE));
    EXPECT_TRUE(pixelIs(16 + 6, 16 + 8, kDARK_GREY)) << "shadow corner";
    EXPECT_TRUE(pixelIs(16 + 5, 16 + 2, kBLACK)) << "left of the shadow's top";
    EXPECT_TRUE(pixelIs(16 + 0, 16 + 0, kBLACK));
    EXPECT_TRUE(pixelIs(16 + 7, 16 + 14, kBLACK));

    // Id 16 = 7 + 9: white ink on a dark grey box of the advance by 16 pixels, no shadow.
    EXPECT_TRUE(pixelIs(64 + 2, 16 + 3, kWHITE));
    for (const auto& corner : {std::pair{0, 0}, {7, 0}, {0, 15}, {7, 15}, {6, 8}})
        EXPECT_TRUE(pixelIs(64 + corner.first, 16 + corner.second, kDARK_GREY));
    EXPECT_TRUE(pixelIs(64 + 8, 16 + 8, kBLACK)) << "the box ends at the advance";
    EXPECT_TRUE(pixelIs(64 + 3, 16 + 16, kBLACK)) << "the box is 16 pixels high";
}

TEST_F(DebugTextGlTest, EveryColourIdDrawsItsFrontAndBackColour)
{
    struct Colours
    {
        uint32_t front, back; // as read back, 0xRRGGBB
    };
    const Colours kExpected[_sFix::kCOLORS] = {
        {0x000000u, 0x404040u}, {0x8080FFu, 0x000040u}, {0x80FF80u, 0x004000u},
        {0xFF8080u, 0x400000u}, {0x80FFFFu, 0x004040u}, {0xFFFF80u, 0x404000u},
        {0xFF80FFu, 0x400040u}, {0xFFFFFFu, 0x404040u}, {0x808080u, 0x202020u},
    };
    start();
    for (unsigned long id = 0; id < 27; ++id) // ids 18 to 26 wrap round to boxes again
        _sFix::setPutString(long(id % 9) * 24, 20 + long(id / 9) * 24, id, "A", true);
    draw();
    for (unsigned long id = 0; id < 27; ++id) {
        SCOPED_TRACE("colour id " + std::to_string(id));
        const int x = int(id % 9) * 24, y = 20 + int(id / 9) * 24;
        const Colours& c = kExpected[id % 9];
        EXPECT_TRUE(pixelIs(x + 2, y + 2, c.front));
        EXPECT_TRUE(pixelIs(x + 6, y + 8, c.back)) << "shadow or box";
        EXPECT_TRUE(pixelIs(x + 0, y + 12, id >= 9 ? c.back : kBLACK)) << "box only";
    }
}

TEST_F(DebugTextGlTest, AMissingCharacterIsDrawnAsQuestionMarkOrSkippedWithoutIt)
{
    start();
    _sFix::setTransparencyBack(0.0f); // shadows clear: only the ink shows
    _sFix::setPutString(0, 10, 7, "AZA", true);
    draw();
    // 'A' ink at 1..4, '?' ink (two columns) at 9..10, 'A' again at 17..20.
    EXPECT_EQ(inkColumns(12, 0, 40), (std::vector<int>{1, 2, 3, 4, 9, 10, 17, 18, 19, 20}));

    // A font without '?' skips the character and keeps the pen where it was.
    g_log.withQuestionMark = false;
    _sFix::setPutString(0, 10, 7, "AZA", true);
    draw();
    EXPECT_EQ(inkColumns(12, 0, 40), (std::vector<int>{1, 2, 3, 4, 9, 10, 11, 12}));

    // Blanks and glyphs of another page advance the pen and draw nothing; advances differ.
    _sFix::setPutString(0, 10, 7, "A PWA", true);
    draw();
    EXPECT_EQ(inkColumns(12, 0, 60),
              (std::vector<int>{1, 2, 3, 4, 25, 26, 27, 28, 37, 38, 39, 40}));
}

TEST_F(DebugTextGlTest, StringsAreDrawnInAscendingPriorityEqualOnesInQueueOrder)
{
    start();
    _sFix::setTransparencyBack(0.0f);
    // Queued first, second, third with priorities 1, 0, 1: drawn second, first, third, each over
    // the ones before it.
    _sFix::setPriority(1.0f);
    _sFix::setPutString(10, 30, _sFix::FIX_COLOR_RED, "A", true); // ink 11..14
    _sFix::setPriority(0.0f);
    _sFix::setPutString(12, 30, _sFix::FIX_COLOR_GREEN, "A", true); // ink 13..16
    _sFix::setPriority(1.0f);
    _sFix::setPutString(7, 30, _sFix::FIX_COLOR_BLUE, "A", true); // ink 8..11
    draw();
    const uint32_t red = 0xFF8080u, green = 0x80FF80u, blue = 0x8080FFu;
    EXPECT_TRUE(pixelIs(9, 32, blue));
    EXPECT_TRUE(pixelIs(11, 32, blue)) << "third over first";
    EXPECT_TRUE(pixelIs(12, 32, red));
    EXPECT_TRUE(pixelIs(13, 32, red)) << "first over second";
    EXPECT_TRUE(pixelIs(14, 32, red));
    EXPECT_TRUE(pixelIs(16, 32, green));
}

TEST_F(DebugTextGlTest, CellPositionsFollowTheStartPositionAndTheScale)
{
    struct Case
    {
        const char* name;
        long scale;
        long cellX, cellY;
        int penX, penY; // expected
    };
    const Case kCases[] = {
        {"cell_2_3_scale_1", 1, 2, 3, 24, 56},
        {"cell_1_1_scale_2", 2, 1, 1, 24, 40},
        {"negative_cell", 1, -1, 0, 0, 8},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        start(8, 8);
        _sFix::setScale(c.scale);
        long x = 0, y = 0;
        _sFix::getPosition(&x, &y);
        EXPECT_EQ(x, 8);
        EXPECT_EQ(y, 8);
        _sFix::putPlain(c.cellX, c.cellY, "A");
        draw();
        const int s = int(c.scale);
        // Ink from pen + s * 1 to pen + s * 5 - 1 across, shadow from pen + s * 3.
        EXPECT_TRUE(pixelIs(c.penX + s * 1, c.penY + s * 1, kWHITE));
        EXPECT_TRUE(pixelIs(c.penX + s * 5 - 1, c.penY + s * 7 - 1, kWHITE));
        EXPECT_TRUE(pixelIs(c.penX + s * 1 - 1, c.penY + s * 1, kBLACK));
        EXPECT_TRUE(pixelIs(c.penX + s * 7 - 1, c.penY + s * 9 - 1, kDARK_GREY));
        EXPECT_TRUE(pixelIs(c.penX + s * 7, c.penY + s * 9, kBLACK));
        _sFix::terminate();
    }

    // Pixel positions ignore the start position.
    start(8, 8);
    _sFix::put2(100, 100, _sFix::FIX_COLOR_WHITE, "A");
    draw();
    EXPECT_TRUE(pixelIs(101, 101, kWHITE));
    EXPECT_TRUE(pixelIs(109, 109, kBLACK));

    // Positions and scales at the ends of the range are held there, not wrapped: the text lands
    // far off the window and nothing else is drawn.
    _sFix::setScale(LONG_MAX);
    _sFix::putPlain(LONG_MAX, LONG_MIN, "A");
    _sFix::setPutString(LONG_MIN, LONG_MAX, 7, "A", true);
    _sFix::setScale(1);
    _sFix::setPosition(LONG_MAX, LONG_MIN);
    _sFix::putPlain(LONG_MAX, LONG_MIN, "A");
    EXPECT_EQ(_sFix::getEntryCount(), 3u);
    draw();
    EXPECT_TRUE(inkColumns(2, 0, 255).empty());
    EXPECT_TRUE(inkColumns(128, 0, 255).empty());
}

TEST_F(DebugTextGlTest, TheLastDrawnSceneManagerNeitherMovesNorScalesTheText)
{
    // A manager drawn last with orthographic scaling (x 2) on a half-window viewport: the overlay
    // still draws in window pixels, and the manager is current again afterwards.
    _sSceneView view;
    view.orthoScale = true;
    view.mtxOrthoScale2D.m[0][0] = 2.0f;
    view.mtxOrthoScale2D.m[1][1] = 2.0f;
    view.viewportWidth = gltest::kWindowWidth / 2;
    view.viewportHeight = gltest::kWindowHeight / 2;
    start();
    _sFix::setTransparencyBack(0.0f);
    _sFix::setPutString(40, 40, 7, "A", true);
    _sScene::pCurrentSceneView = &view;
    draw();
    EXPECT_EQ(_sScene::pCurrentSceneView, &view);
    _sScene::pCurrentSceneView = nullptr;
    EXPECT_EQ(inkColumns(42, 0, 255), (std::vector<int>{41, 42, 43, 44}));
    EXPECT_TRUE(pixelIs(42, 41, kWHITE));
    EXPECT_TRUE(pixelIs(42, 46, kWHITE));
    EXPECT_TRUE(pixelIs(42, 47, kBLACK));
}

TEST_F(DebugTextGlTest, TransparenciesScaleAlphaAndThePunchThroughDropsFaintText)
{
    struct Case
    {
        const char* name;
        float front, back;
        uint32_t ink, shadow;
    };
    // Alpha = 255 x transparency, truncated, blended over black; the alpha test passes above 128.
    const Case kCases[] = {
        {"opaque", 1.0f, 1.0f, kWHITE, kDARK_GREY},
        {"front_0_75", 0.75f, 1.0f, 0xBFBFBFu, kDARK_GREY},
        {"back_below_the_threshold", 1.0f, 0.5f, kWHITE, kBLACK},
        {"front_out_of_range", 7.0f, -3.0f, kWHITE, kBLACK},
    };
    start();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        _sFix::setTransparencyFront(c.front);
        _sFix::setTransparencyBack(c.back);
        _sFix::setPutString(0, 0, 7, "A", true);
        draw();
        EXPECT_TRUE(pixelIs(2, 2, c.ink));
        EXPECT_TRUE(pixelIs(6, 8, c.shadow));
    }
}

TEST_F(DebugTextGlTest, TheQueueKeepsItsLimitsAndDropsWhatDoesNotFit)
{
    start();
    // 512 entries; the 513th is dropped and not drawn.
    for (int i = 0; i < 512; ++i)
        _sFix::setPutString(0, 0, 7, "A", true);
    EXPECT_EQ(_sFix::getEntryCount(), 512u);
    _sFix::setPutString(100, 100, 7, "A", true);
    EXPECT_EQ(_sFix::getEntryCount(), 512u);
    draw();
    EXPECT_TRUE(pixelIs(2, 2, kWHITE));
    EXPECT_TRUE(pixelIs(102, 102, kBLACK)) << "the entry past the table was drawn";

    // 16384 bytes of text: a string takes 2 bytes a source byte and a terminator, and the check
    // leaves the last byte unused.
    _sFix::clear();
    const std::string fits(8190, 'A');
    _sFix::putPlain(0, 0, fits.c_str());
    EXPECT_EQ(_sFix::getTextBytesUsed(), 16382u);
    _sFix::putPlain(0, 1, "");
    EXPECT_EQ(_sFix::getEntryCount(), 1u) << "even an empty string needs its terminator";
    _sFix::clear();
    _sFix::putPlain(0, 0, std::string(8191, 'A').c_str());
    EXPECT_EQ(_sFix::getEntryCount(), 0u);
    EXPECT_EQ(_sFix::getTextBytesUsed(), 0u);

    // The longest string is drawn whole: its first glyphs show, nothing runs past the tables.
    _sFix::putPlain(0, 0, fits.c_str());
    draw();
    EXPECT_EQ(inkColumns(2, 0, 17), (std::vector<int>{1, 2, 3, 4, 9, 10, 11, 12, 17}));

    // Formatted text is cut at 4095 bytes.
    const std::string longText(5000, 'A');
    _sFix::put(0, 0, "%s", longText.c_str());
    EXPECT_EQ(_sFix::getTextBytesUsed(), 4096u * 2);
}

TEST_F(DebugTextGlTest, ForeignTextIsNeverAFormat)
{
    start();
    _sFix::setTransparencyBack(0.0f);
    const char* hostile = "%s%n%x";
    _sFix::putPlain(0, 0, hostile);
    EXPECT_EQ(_sFix::getTextBytesUsed(), 2u * 6 + 2) << "queued as the six bytes it is";
    _sFix::put(0, 1, "%s", hostile);
    EXPECT_EQ(_sFix::getTextBytesUsed(), 2u * (6 + 1) * 2);
    draw();
    // Six characters the font lacks: six question marks, 8 pixels apart.
    EXPECT_EQ(inkColumns(2, 0, 48),
              (std::vector<int>{1, 2, 9, 10, 17, 18, 25, 26, 33, 34, 41, 42}));
}

TEST_F(DebugTextGlTest, EachEncodingTakesItsConversionAndResultsStayTerminated)
{
    start();
    struct Case
    {
        const char* name;
        _sFix::FIX_ENCODING_TYPE encoding;
        int utf8, sjis, euc; // conversions run
        bool queued;
    };
    const Case kCases[] = {
        {"utf8", _sFix::FIX_ENCODING_UTF8, 1, 0, 0, true},
        {"sjis", _sFix::FIX_ENCODING_SJIS, 0, 1, 0, true},
        {"euc_through_sjis", _sFix::FIX_ENCODING_EUC, 0, 1, 1, true},
        {"unknown_encoding", static_cast<_sFix::FIX_ENCODING_TYPE>(7), 0, 0, 0, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        g_log.utf8Calls = g_log.sjisCalls = g_log.eucCalls = 0;
        _sFix::clear();
        _sFix::setEncoding(c.encoding);
        _sFix::putPlain(0, 0, "AA");
        EXPECT_EQ(g_log.utf8Calls, c.utf8);
        EXPECT_EQ(g_log.sjisCalls, c.sjis);
        EXPECT_EQ(g_log.eucCalls, c.euc);
        EXPECT_EQ(_sFix::getEntryCount(), c.queued ? 1u : 0u);
        EXPECT_EQ(_sFix::getTextBytesUsed(), c.queued ? 6u : 0u);
    }

    // EUC-JP goes through a 256-byte Shift-JIS buffer: what passes 255 bytes is cut.
    _sFix::clear();
    _sFix::setEncoding(_sFix::FIX_ENCODING_EUC);
    _sFix::putPlain(0, 0, std::string(300, 'A').c_str());
    EXPECT_EQ(_sFix::getEntryCount(), 1u);
    EXPECT_EQ(_sFix::getTextBytesUsed(), 2u * 255 + 2);

    // A UTF-8 decode that stops early leaves no terminator; the overlay ends the text there, so
    // the older text still in the buffer behind it is not drawn.
    _sFix::setTransparencyBack(0.0f);
    _sFix::clear();
    _sFix::setEncoding(_sFix::FIX_ENCODING_SJIS);
    _sFix::putPlain(0, 0, "AAAAAAAA");
    _sFix::clear();
    _sFix::setEncoding(_sFix::FIX_ENCODING_UTF8);
    g_log.utf8StopsEarly = true;
    _sFix::putPlain(0, 0, "AAAAAAAA");
    EXPECT_EQ(_sFix::getTextBytesUsed(), 6u);
    draw();
    EXPECT_EQ(inkColumns(2, 0, 40), (std::vector<int>{1, 2, 3, 4, 9, 10, 11, 12}));
}

} // namespace
} // namespace debugtextgl
