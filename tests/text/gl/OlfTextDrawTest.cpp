// Outline-font text drawn for real: fixture fonts written by tools/olfgen are set up in the
// outline-font manager's slots, texts with markup are put by _sOlfFont, the glyph cache renders
// and uploads its pages, the manager queues primitives on a 2D scene manager, the draw phase
// draws them and the pixels are read back: where every glyph lands, what each markup command
// changes, a mixed screen at several sizes from a cold and a warm cache, clipping, literal text
// and a cache cleared in the middle of a frame.
#include <gtest/gtest.h>

// This has to stand before the GL headers: glext.h declares the prototypes of entry points such as
// glBindProgramARB, which TearDown calls directly, only when it is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/database/opengl/sTexture.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShaderConstant.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/sScene.h"
#include "engine/scene/math/sRect.h"
#include "engine/scene/scene/sAttribute.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/engine/gl/ShaderScope.h"
#include "tests/text/OlfTestFonts.h"
#include "text/Lib_sFontDef.h"
#include "text/sOlfFont.h"
#include "text/sOlfFontCache.h"
#include "text/sOlfFontManager.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace olftextdraw {
namespace {

using gltest::colourNear;
using gltest::readPixelTopLeft;

// These are 0xAARRGGBB words, the order in which pixels are read back here. Markup writes its
// colours as RRGGBBAA instead, so $C[FF0000FF] is opaque red and is checked against kRed.
constexpr uint32_t kBackground = 0xFF404040u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kBlack = 0xFF000000u;
// PrimitivesCarryTheirRecordsAttributes starts a second scene manager on the next index, so this
// one and the one after it must both be free.
constexpr uint32_t kManagerIndex = 6;
constexpr int kW = int(gltest::kWindowWidth);
constexpr int kH = int(gltest::kWindowHeight);

// The fixture shapes (24 points = 32 pixels per em) with a `$` bar and digits added.
olfgen::FontSpec mainSpec()
{
    olfgen::FontSpec spec = olftest::shapesSpec();
    // The bar's last argument is its advance in pixels at 24 points: text after a `$` starts 8
    // pixels further on, as the "$$" case expects. The digits advance 8 as well, which places the
    // '2' of "42" at x + 8.
    spec.glyphs.push_back(olftest::box(spec, '$', 2, 0, 4, 16, 8));
    for (uint16_t d = 0; d < 10; ++d)
        spec.glyphs.push_back(olftest::box(spec, uint16_t('0' + d), 1, 0, 6, 12, 8));
    return spec;
}

std::u16string u(const char16_t* text)
{
    return text;
}

// The pointer goes into the string's own buffer, so the string must live until the put has
// returned. A temporary, as in w(u"A"), lives to the end of the full expression and so covers the
// call it is written in.
const uint16_t* w(const std::u16string& text)
{
    return reinterpret_cast<const uint16_t*>(text.c_str());
}

// Where a glyph's bitmap lands: its quad starts two pixels before the bitmap offset and samples
// the bitmap from its one-texel border, so the bitmap's first column is at pen + offset - 1. The
// hinted shapes cover their edge pixels only partly: checks look at the inside of a bitmap.
struct Ink
{
    // x and y are the top-left window pixel. The right and bottom ends, x + w and y + h, are the
    // first pixels outside.
    int x, y, w, h;
};

// The edge argument takes that many pixels off all four sides. An outlined square whose bitmap is
// 22 wide gives, with edge 1, an origin one pixel further in and a width of 22 - 2 = 20, which is
// the glyph without its outline.
Ink inkOf(float penX, float penY, const _sOlfFontCache::GlyphItem& g, int edge = 0)
{
    return {int(penX) + g.lOffsetX - 1 + edge, int(penY) + g.lOffsetY - 1 + edge,
            g.lBitmapW - 2 * edge, g.lBitmapH - 2 * edge};
}

// A 2x2 ARGB8 texture in one colour, made by the engine's texture service.
class SolidTexture
{
public:
    // Each step that fails returns early and leaves ready false, so a test has to assert ready
    // before it hands the texture on.
    explicit SolidTexture(uint32_t argb)
    {
        texture = _sSerial::_sTexture::_create();
        if (!texture)
            return;
        _sScene::createTexture(texture, 2, 2, _sScene::kTEXFORMAT_ARGB8);
        void* pixels = texture->lockImage(nullptr, 0);
        if (!pixels || texture->glTextureName == 0)
            return;
        // Four texels of four bytes are copied as one block of 16 bytes, so the two rows must lie
        // directly behind each other in the locked image.
        const uint32_t texels[4] = {argb, argb, argb, argb};
        std::memcpy(pixels, texels, sizeof texels);
        texture->unlockImage(0);
        ready = true;
    }
    ~SolidTexture()
    {
        // The texture is null when its creation failed. Otherwise destroyTexture still needs the
        // object, so the reference is given up after it.
        if (!texture)
            return;
        _sScene::destroyTexture(texture);
        texture->unlink();
    }
    // The destructor releases the texture, so a copy would release the same one twice.
    SolidTexture(const SolidTexture&) = delete;
    SolidTexture& operator=(const SolidTexture&) = delete;

    _sSerial::_sTexture* texture = nullptr;
    bool ready = false;
};

class OlfTextDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_shaders.started)
            << "the shipped programs did not start from " << RC_SHADER_ROOT;
        // The engine's constants are pointed at the shader manager's own block and reset to
        // defaults, so values from an earlier test do not reach this one. The old pointer is kept
        // for TearDown.
        m_oldConstant = _sRender::pShaderConstant;
        _sRender::pShaderConstant = _sScene::pShaderManager->getShaderConstant();
        *_sRender::pShaderConstant = _sShaderConstant();
        _sShaderManager::clearShadowingShader();
        _sRender::initializeRenderStatus();
        // Errors left from before are dropped here, so the check in TearDown speaks only of this
        // test's own GL calls.
        gltest::clearGlErrors();

        _sPrimitive::initializeWorkBuffer(1 << 21, 4096);
        scenePacket::rewind();
        ASSERT_TRUE(m_scene.initialize(kManagerIndex));
        m_scene.setViewport(0, 0, gltest::kWindowWidth, gltest::kWindowHeight);
        // Each frame starts from kBackground over the whole window. The checks that nothing was
        // drawn somewhere rest on this: an untouched pixel compares equal to it, and nothing of
        // the last frame shows through.
        m_scene.setViewportClearMode(true, true, _sSerial::_sColor8{kBackground});
        m_camera.vEye = {0, 0, 0};
        m_camera.vTarget = {0, 0, -1};
        m_camera.vUp = {0, 1, 0};
        m_camera.setLookAt();
        m_camera.setPerspective(1.0f, 1.0f, 1.0f, 100.0f);
        m_scene.attachCamera(&m_camera);

        // The font images are members, so they stay in place for as long as the manager has slots
        // set up from them; TearDown destroys the manager before the fixture's members go.
        m_mainImage = olftest::build(mainSpec());
        m_otherImage = olftest::build(olftest::squaresSpec('A', 1, 14));
        ASSERT_FALSE(m_mainImage.empty());
        ASSERT_FALSE(m_otherImage.empty());
        // The manager is reached through static calls, so one left over is destroyed before the
        // new one is made. Its two slots are 0 for the shapes font and 1 for the font whose 'A' is
        // a 14-pixel square.
        _sOlfFontManager::destroy();
        m_manager = _sOlfFontManager::create(&m_scene, 2);
        ASSERT_NE(m_manager, nullptr);
        ASSERT_TRUE(m_manager->setupSlotFromMemory(0, 1024, m_mainImage.data(), m_mainImage.size(),
                                                   nullptr, 0, nullptr, 0, nullptr, 0, 0));
        ASSERT_TRUE(m_manager->setupSlotFromMemory(1, 256, m_otherImage.data(), m_otherImage.size(),
                                                   nullptr, 0, nullptr, 0, nullptr, 0, 0));
        m_text = std::make_unique<_sOlfFont>(0);
        // These values must agree with the defaults of record(): flags 0x1, size 24, the -1 and 1,
        // and black. If they differ, record() asks for another glyph than the put did, and the
        // positions it gives no longer belong to what was drawn.
        m_text->setAttribute(0x1, 24, 0, 0, 0, -1, 1, _sSerial::_sColor8::black);
    }

    void TearDown() override
    {
        // The error is read before anything is released, since the releases below make GL calls of
        // their own.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "drawing left a GL error";
        // The order runs from user to used: the text object, then the manager that draws into the
        // scene, then the scene, and last the work buffer behind its primitives.
        m_text.reset();
        _sOlfFontManager::destroy();
        m_scene.terminate();
        _sPrimitive::terminateWorkBuffer();
        _sPrimitive::resetCurrentState();
        scenePacket::rewind();
        // The programs are switched off and unbound with plain GL calls, so the engine's render
        // status is initialised again after them and not before.
        glDisable(GL_VERTEX_PROGRAM_ARB);
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
        glBindProgramARB(GL_VERTEX_PROGRAM_ARB, 0);
        glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
        _sShaderManager::clearShadowingShader();
        _sRender::initializeRenderStatus();
        _sRender::pShaderConstant = m_oldConstant;
    }

    // One frame as the game runs it: clear and update, the puts, the draw, the draw phase.
    void frame(const std::function<void()>& puts)
    {
        // The order matters. The packet list must be open before the manager queues primitives,
        // the puts come between update and draw, and execute draws what draw has queued. Cache
        // pages that a put has rendered into are uploaded before the frame ends, as
        // SlotsSetUpFromFilesAndAgain shows with bDirty. Pixels may be read once this returns.
        m_scene.beginPacketList();
        m_manager->clear();
        m_manager->update();
        puts();
        m_manager->draw();
        _sScene::execute();
        glFinish();
    }

    // A put of text at (x, y) in one frame.
    void draw(const std::u16string& text, float x, float y)
    {
        // The lambda captures by reference, which holds because frame calls it before it returns.
        frame([&] {
            m_text->fX = x;
            m_text->fY = y;
            m_text->putByWideString(w(text));
        });
    }

    // The cache's record of a request (made when missing), for the metrics to check against.
    const _sOlfFontCache::GlyphItem& record(uint16_t code, uint32_t size = 24, uint16_t slot = 0,
                                            uint32_t flags = 0x1, uint32_t height = 0,
                                            uint32_t edgeColour = kBlack)
    {
        // A height of 0 stands for the same value as size: record('A', 48) asks for 48 x 48,
        // record('A', 48, 0, 0x1, 12) for 48 x 12. The last argument lets the cache make the
        // record; the bold case passes false there to learn whether the put had made it.
        const _sOlfFontCache::GlyphItem* g = m_manager->getCache(slot)->getGlyph(
            code, size, height ? height : size, flags, -1, 1, _sSerial::_sColor8{edgeColour}, true);
        // A failed lookup has to return some reference, and ASSERT cannot be used in a function
        // that returns a value. The static empty record stays valid after the call, and the test
        // goes on with the failure noted.
        static const _sOlfFontCache::GlyphItem none;
        EXPECT_NE(g, nullptr) << "no record of code " << code;
        return g ? *g : none;
    }

    // The rectangle is half open: x1 and y1 are not read. An empty one succeeds without reading a
    // pixel, so callers must make sure there is something to look at. The first pixel that differs
    // ends the scan and is named in the message.
    static ::testing::AssertionResult area(int x0, int y0, int x1, int y1, uint32_t want,
                                           int tolerance = 3)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                ::testing::AssertionResult r = colourNear(readPixelTopLeft(x, y), want, tolerance);
                if (!r)
                    return r << " at (" << x << ", " << y << ")";
            }
        return ::testing::AssertionSuccess();
    }

    // The bitmap's inside (its edge pixels left out) in want, a one-pixel ring around the
    // bitmap in the background.
    static ::testing::AssertionResult solid(const Ink& ink, uint32_t want)
    {
        // With a side of 2 or less, taking off the edge pixels leaves nothing, and area would
        // accept the empty rectangle. For a 20-pixel square, columns 1 to 18 are checked.
        if (ink.w <= 2 || ink.h <= 2)
            return ::testing::AssertionFailure() << "no inside";
        ::testing::AssertionResult inside =
            area(ink.x + 1, ink.y + 1, ink.x + ink.w - 1, ink.y + ink.h - 1, want);
        if (!inside)
            return inside << " inside the bitmap";
        return around(ink);
    }

    static ::testing::AssertionResult around(const Ink& ink)
    {
        // The ring is four strips. The top and bottom ones span the bitmap's width plus both
        // corners, the side ones only its height, so no pixel is read twice: 22 + 22 + 20 + 20 =
        // 84 pixels for a 20 x 20 bitmap. All four strips are read before the loop looks at the
        // first result.
        const int x0 = ink.x - 1, y0 = ink.y - 1, x1 = ink.x + ink.w + 1, y1 = ink.y + ink.h + 1;
        for (auto r :
             {area(x0, y0, x1, ink.y, kBackground), area(x0, ink.y + ink.h, x1, y1, kBackground),
              area(x0, ink.y, ink.x, ink.y + ink.h, kBackground),
              area(ink.x + ink.w, ink.y, x1, ink.y + ink.h, kBackground)})
            if (!r)
                return r << " around the bitmap";
        return ::testing::AssertionSuccess();
    }

    // Counts the pixels that are clearly not background. It serves shapes too small or too mixed
    // for a check in one colour, and its bounds are half open like those of area.
    static int litIn(int x0, int y0, int x1, int y1)
    {
        int lit = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (!colourNear(readPixelTopLeft(x, y), kBackground, 6))
                    ++lit;
        return lit;
    }

    static std::vector<uint32_t> screen()
    {
        // BGRA with the reversed 8-8-8-8 type yields 0xAARRGGBB words like the constants above.
        // Rows come bottom first, unlike readPixelTopLeft, so an index here is no top-left
        // position; comparing two such screens word by word does not mind.
        std::vector<uint32_t> pixels(size_t(kW) * kH);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kW, kH, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
        return pixels;
    }

    // Being declared first, the shader scope is built before the other members and destroyed after
    // them.
    gltest::ShaderScope m_shaders;
    _sShaderConstant* m_oldConstant = nullptr;
    _sCamera m_camera;
    _sSceneManager m_scene;
    std::vector<uint8_t> m_mainImage;
    std::vector<uint8_t> m_otherImage;
    // A plain pointer, because the manager is made and destroyed by its static calls and not by
    // the fixture's destructor.
    _sOlfFontManager* m_manager = nullptr;
    std::unique_ptr<_sOlfFont> m_text;
};

// Shapes at 24 points (32 pixels): 'A' a 20 x 20 square, advance 28; 'B' an 8 x 24 bar from 4
// below the baseline, advance 24; '.' one pixel, advance 16; ' ' advance 10; 'O' a ring with a
// wall of 4, advance 28; hiragana a two 12 x 12 squares 4 apart, advance 32.

TEST_F(OlfTextDrawTest, EachGlyphLandsWhereItsRecordSays)
{
    // aColor holds one colour per corner. All four are set alike, so the glyphs come out flat and
    // can be compared with a single value.
    m_text->aColor[0] = m_text->aColor[1] = m_text->aColor[2] = m_text->aColor[3] =
        _sSerial::_sColor8{kGreen};
    // The pens follow from the advances: A at 10, B at 10 + 28 = 38, the dot at 38 + 24 = 62, the
    // space at 62 + 16 = 78, O at 78 + 10 = 88 and the kana at 88 + 28 = 116.
    draw(u(u"AB. O\u3042"), 10, 20);
    const auto& a = record('A');
    const auto& b = record('B');
    const auto& dot = record('.');
    const auto& ring = record('O');
    const auto& kana = record(0x3042);
    // Hinting moves the edges by a fraction of a pixel: a 20-pixel square touches 20 or 21.
    EXPECT_NEAR(a.lBitmapW, 20, 1);
    EXPECT_NEAR(b.lBitmapH, 24, 1);
    // This one is an ASSERT because the pens of all later glyphs are built on it.
    ASSERT_EQ(a.lAdvanceX, 28);
    EXPECT_TRUE(solid(inkOf(10, 20, a), kGreen)) << "A";
    EXPECT_TRUE(solid(inkOf(38, 20, b), kGreen)) << "B";
    EXPECT_EQ(b.lOffsetY, a.lOffsetY) << "tops at the same height";
    EXPECT_NEAR(b.lOffsetY + b.lBitmapH - (a.lOffsetY + a.lBitmapH), 4, 1) << "B reaches lower";
    // One pixel has no inside, so solid would refuse the dot. A clean ring and at least one lit
    // pixel within it are asked for instead.
    const Ink d = inkOf(62, 20, dot);
    EXPECT_TRUE(around(d)) << "the dot";
    EXPECT_GT(litIn(d.x, d.y, d.x + d.w, d.y + d.h), 0) << "the dot";
    const Ink o = inkOf(62 + 16 + 10, 20, ring);
    // With walls of 4 the ring's hole takes columns 4 to 15 of 20. The checks stay clear of the
    // rows and columns where hinting may move an edge: the wall is read in rows 1 to 3, the hole
    // from 5 on.
    EXPECT_TRUE(area(o.x + 1, o.y + 1, o.x + 20, o.y + 4, kGreen)) << "the ring's top wall";
    EXPECT_TRUE(area(o.x + 5, o.y + 5, o.x + 16, o.y + 16, kBackground)) << "its hole";
    // The kana's squares take columns 0 to 11 and 16 to 27 with the gap at 12 to 15. Each part is
    // read from its second column on, as the first may be partly covered.
    const Ink k = inkOf(88 + 28, 20, kana);
    EXPECT_TRUE(area(k.x + 1, k.y + 1, k.x + 12, k.y + 12, kGreen)) << "kana, left square";
    EXPECT_TRUE(area(k.x + 13, k.y, k.x + 16, k.y + 12, kBackground)) << "between the squares";
    EXPECT_TRUE(area(k.x + 17, k.y + 1, k.x + 28, k.y + 12, kGreen)) << "kana, right square";
}

TEST_F(OlfTextDrawTest, EveryMarkupCommandChangesWhatIsDrawn)
{
    SolidTexture icon(kBlue);
    ASSERT_TRUE(icon.ready);
    m_manager->setEmbeddedSprite("icon", icon.texture, 8, 8, {0.0f, 0.0f, 1.0f, 1.0f});
    m_manager->setGaiji("maru", 'O');
    _sFontDef::Variant value;
    // m_text keeps only a pointer to this variable, which lives on the stack of this test; it has
    // to stay in scope for all puts below.
    value.type = _sFontDef::kTYPE_SIGNED_INTEGER;
    value.iValue = 42;
    m_text->pVariables = &value;
    m_text->ulVariableNum = 1;

    const float x = 20, y = 20;
    struct Case
    {
        const char* name;
        std::u16string text;
        std::function<void()> check;
    };
    // Each case is drawn in a frame of its own with the same text object, and its check reads that
    // frame. So the cases also show that markup ends with its put: the size case expects white
    // although the two before it set colours. The checks run after the draw, when record() can
    // find what the put has made.
    const Case cases[] = {
        {"$C: one colour", u"$C[FF0000FF]A",
         [&] { EXPECT_TRUE(solid(inkOf(x, y, record('A')), kRed)); }},
        {"$C: four corners", u"$C[FF0000FF:00FF00FF:0000FFFF:FFFFFFFF]A",
         [&] {
             // The first colour belongs to the left-top corner and the fourth to the right-bottom
             // one. The samples lie one pixel inside the corners, where the colours are already
             // blended a little, hence the wide limits of 180 and 80.
             const Ink i = inkOf(x, y, record('A'));
             const uint32_t lt = readPixelTopLeft(i.x + 1, i.y + 1);
             const uint32_t rb = readPixelTopLeft(i.x + i.w - 2, i.y + i.h - 2);
             EXPECT_GT(gltest::channel(lt, 16), 180) << "left-top is red";
             EXPECT_LT(gltest::channel(lt, 0), 80);
             EXPECT_GT(gltest::channel(rb, 0), 180) << "right-bottom is white";
             EXPECT_GT(gltest::channel(rb, 8), 180);
         }},
        {"$P: size", u"$P[48]A",
         [&] {
             // Twice the size doubles the square: 20 x 48 / 24 = 40 pixels.
             const auto& g = record('A', 48);
             EXPECT_NEAR(g.lBitmapW, 40, 1);
             EXPECT_TRUE(solid(inkOf(x, y, g), kWhite));
         }},
        {"$X and $Y: width and height", u"$X[48]$Y[12]A",
         [&] {
             // The two directions scale apart: 20 x 48 / 24 = 40 pixels wide and 20 x 12 / 24 = 10
             // high.
             const auto& g = record('A', 48, 0, 0x1, 12);
             EXPECT_NEAR(g.lBitmapW, 40, 1);
             EXPECT_NEAR(g.lBitmapH, 10, 1);
             EXPECT_TRUE(solid(inkOf(x, y, g), kWhite));
         }},
        {"$N: line break", u"A$NA",
         [&] {
             EXPECT_TRUE(solid(inkOf(x, y, record('A')), kWhite));
             // The second line starts at the x of the put again and 32 pixels lower, one em at 24
             // points.
             EXPECT_TRUE(solid(inkOf(x, y + 32, record('A')), kWhite));
         }},
        {"$T: offsets", u"$T[5:7]A",
         [&] { EXPECT_TRUE(solid(inkOf(x + 5, y + 7, record('A')), kWhite)); }},
        {"$M: extra advance", u"$M[6]AA",
         [&] { EXPECT_TRUE(solid(inkOf(x + 28 + 6, y, record('A')), kWhite)); }},
        {"$U: a code", u"$U[3042]",
         [&] {
             // The code is read as hexadecimal. The glyph has a gap in the middle, so only its
             // left square is compared, not the whole bitmap.
             const Ink k = inkOf(x, y, record(0x3042));
             EXPECT_TRUE(area(k.x + 1, k.y + 1, k.x + 12, k.y + 12, kWhite));
         }},
        {"$G: a gaiji", u"$G[maru]",
         [&] {
             const Ink o = inkOf(x, y, record('O'));
             EXPECT_TRUE(area(o.x + 1, o.y + 1, o.x + 4, o.y + 20, kWhite)) << "left wall";
             EXPECT_TRUE(area(o.x + 5, o.y + 5, o.x + 16, o.y + 16, kBackground)) << "hole";
         }},
        {"$E: an embedded sprite", u"$E[icon:2]A",
         [&] {
             // The sprite was registered as 8 x 8 and the 2 after the colon widens it only: 16 x
             // 8. It advances the pen by its drawn width, which puts the A at 20 + 16 = 36.
             EXPECT_TRUE(area(int(x), int(y), int(x) + 16, int(y) + 8, kBlue)) << "16 x 8";
             EXPECT_TRUE(area(int(x) + 16, int(y), int(x) + 17, int(y) + 8, kBackground));
             EXPECT_TRUE(solid(inkOf(x + 16, y, record('A')), kWhite)) << "A after it";
         }},
        {"$S: drop shadow", u"$SA",
         [&] {
             // The shadow is the bitmap moved by (2, 2): its inside shows right of and below
             // the glyph's bitmap.
             const Ink i = inkOf(x, y, record('A'));
             // The ring is not background here, so solid does not fit. The inside must stay white
             // although the shadow lies under most of it. The shadow's strips start at 3 and not
             // at 2, because its first row and column are edge pixels that may be partly covered.
             EXPECT_TRUE(area(i.x + 1, i.y + 1, i.x + i.w - 1, i.y + i.h - 1, kWhite));
             EXPECT_TRUE(area(i.x + i.w, i.y + 3, i.x + i.w + 1, i.y + i.h, kBlack))
                 << "right of the glyph";
             EXPECT_TRUE(area(i.x + 3, i.y + i.h, i.x + i.w, i.y + i.h + 1, kBlack)) << "below it";
         }},
        {"$O: outline", u"$O[1:00FF00FF]A",
         [&] {
             const auto& g = record('A', 24, 0, 0x3, 0, kGreen);
             EXPECT_EQ(g.lBitmapW, record('A').lBitmapW + 2) << "the square and its outline";
             const Ink i = inkOf(x, y, g, 1);
             EXPECT_TRUE(area(i.x + 1, i.y + 1, i.x + i.w - 1, i.y + i.h - 1, kWhite))
                 << "the glyph over it";
             // Outline pixels can be blended with the background, so an exact green is not asked
             // for. Green must exceed red and blue by more than 60, which neither the grey
             // background nor the white glyph can meet, as their channels are equal.
             auto greenish = [](uint32_t p) {
                 return gltest::channel(p, 8) > gltest::channel(p, 16) + 60
                        && gltest::channel(p, 8) > gltest::channel(p, 0) + 60;
             };
             const int midY = i.y + i.h / 2, midX = i.x + i.w / 2;
             EXPECT_TRUE(greenish(readPixelTopLeft(i.x - 1, midY))) << "left outline";
             EXPECT_TRUE(greenish(readPixelTopLeft(i.x + i.w, midY))) << "right outline";
             EXPECT_TRUE(greenish(readPixelTopLeft(midX, i.y + i.h))) << "bottom outline";
             EXPECT_TRUE(around(inkOf(x, y, g))) << "nothing beyond the outline";
         }},
        {"$B: bold", u"$B[2]A",
         [&] {
             // The request carries the strength: a record of its own, drawn where it says.
             const _sOlfFontCache::GlyphItem* bold = m_manager->getCache(0)->getGlyph(
                 'A', 24, 24, 0x21, 2, 1, _sSerial::_sColor8::black, false);
             ASSERT_NE(bold, nullptr) << "no bold record";
             EXPECT_NE(bold, &record('A'));
             EXPECT_TRUE(solid(inkOf(x, y, *bold), kWhite));
         }},
        {"$I: italic", u"$I[1]A",
         [&] {
             // The scan starts 10 pixels left of the upright square to leave room for the slant.
             // Its tolerance of 40 skips faint edge pixels, so rows 1 and 18 are compared by their
             // solid starts; in an upright square both would begin at the same column.
             const Ink plain = inkOf(x, y, record('A'));
             auto firstLit = [&](int row) {
                 for (int px = plain.x - 10; px < plain.x + 30; ++px)
                     if (!colourNear(readPixelTopLeft(px, row), kBackground, 40))
                         return px;
                 return -1;
             };
             EXPECT_GT(firstLit(plain.y + 1), firstLit(plain.y + 18)) << "the top leans right";
         }},
        {"$A: monochrome", u"$AA",
         [&] { EXPECT_TRUE(solid(inkOf(x, y, record('A', 24, 0, 0x0)), kWhite)); }},
        {"$F: another slot", u"$F[1]A",
         [&] {
             // The 'A' of slot 1 is 14 pixels wide, that of slot 0 is 20, so the width alone tells
             // which font was used.
             const auto& g = record('A', 24, 1);
             EXPECT_NEAR(g.lBitmapW, 14, 1);
             EXPECT_TRUE(solid(inkOf(x, y, g), kWhite));
         }},
        {"$$: a dollar", u"$$A",
         [&] {
             EXPECT_TRUE(solid(inkOf(x, y, record('$')), kWhite));
             EXPECT_TRUE(solid(inkOf(x + 8, y, record('A')), kWhite));
         }},
        {"$[: a variable", u"$[0]",
         [&] {
             // The 0 picks the first variable, whose value 42 is printed as two digit glyphs 8
             // pixels apart.
             EXPECT_TRUE(solid(inkOf(x, y, record('4')), kWhite));
             EXPECT_TRUE(solid(inkOf(x + 8, y, record('2')), kWhite));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        draw(c.text, x, y);
        c.check();
    }
}

TEST_F(OlfTextDrawTest, AMixedScreenAtSeveralSizesDrawsTheSameFromAColdAndAWarmCache)
{
    SolidTexture icon(kBlue);
    ASSERT_TRUE(icon.ready);
    m_manager->setEmbeddedSprite("icon", icon.texture, 8, 8, {0.0f, 0.0f, 1.0f, 1.0f});
    m_manager->setGaiji("maru", 'O');
    const std::u16string lines[] = {
        u"$P[12]A\u3042\u6F22 OB. $C[FF0000FF]$$42$C$E[icon]",
        u"A\u3042 $SO\u6F22$S $O[1:00FF00FF]B$O $B[1]A$B",
        u"$P[36]$I[2]A$I\u3042$G[maru]",
        u"$P[48]$F[1]A$F\u6F22$NA",
    };
    // The lines start at y = 4, 48, 92 and 136. The position is set anew for each of them, so
    // nothing that one put does to the pen moves the next.
    auto putScreen = [&] {
        float y = 4;
        for (const std::u16string& line : lines) {
            m_text->fX = 4;
            m_text->fY = y;
            m_text->putByWideString(w(line));
            y += 44;
        }
    };
    // With the glyph map emptied, the first frame has to render everything it shows and the second
    // can find all of it.
    m_manager->clearCacheAll();
    const size_t before = m_manager->getCache(0)->mapGlyph.size();
    EXPECT_EQ(before, 0u);
    frame(putScreen);
    const std::vector<uint32_t> cold = screen();
    const size_t records = m_manager->getCache(0)->mapGlyph.size();
    EXPECT_GT(records, 12u) << "the cold frame rendered its glyphs";
    EXPECT_EQ(m_manager->getCache(0)->vecPage[0].bDirty, 0) << "and uploaded them";

    frame(putScreen);
    const std::vector<uint32_t> warm = screen();
    EXPECT_EQ(m_manager->getCache(0)->mapGlyph.size(), records) << "the warm frame made none";
    size_t differ = 0, lit = 0;
    for (size_t i = 0; i < cold.size(); ++i) {
        differ += cold[i] != warm[i];
        // The alpha that the window returns is no part of the question, so it is forced to opaque
        // before the comparison with kBackground, whose alpha is 0xFF. The comparison of the two
        // frames above keeps it.
        lit += !colourNear(cold[i] | 0xFF000000u, kBackground, 6);
    }
    EXPECT_EQ(differ, 0u) << "cold and warm frames differ";
    EXPECT_GT(lit, 3000u) << "the screen is mostly empty";

    // Spot checks: the 12-point square of the first line, the 48-point square of slot 1.
    EXPECT_TRUE(solid(inkOf(4, 4, record('A', 12)), kWhite));
    // In slot 1 the 14-pixel square doubles to 28 at 48 points. It opens the fourth line, at y = 4
    // + 3 x 44 = 136.
    const auto& big = record('A', 48, 1);
    EXPECT_NEAR(big.lBitmapW, 28, 1);
    const Ink square = inkOf(4, 4 + 3 * 44, big);
    EXPECT_TRUE(
        area(square.x + 1, square.y + 1, square.x + square.w - 1, square.y + square.h - 1, kWhite));
}

TEST_F(OlfTextDrawTest, ClippedTextStopsAtTheRectangle)
{
    // The record is made before anything is drawn, because the rectangle is derived from where the
    // glyph will land.
    const auto& a = record('A');
    const Ink first = inkOf(20, 20, a);
    // Cut the first square in the middle and the second one wholly away.
    const _sSerial::_sRect rect{0, 0, first.x + 9, 200};
    m_text->setClipRect(&rect);
    draw(u"AA", 20, 20);
    // The quad ends at the rectangle's right edge: columns up to right - 1 are drawn.
    EXPECT_TRUE(area(first.x + 1, first.y + 1, first.x + 9, first.y + 19, kWhite)) << "kept half";
    // The second square has its pen 28 pixels after the first and so takes columns 28 to 47 from
    // first.x. The 60 columns read here cover it whole.
    EXPECT_TRUE(area(first.x + 9, first.y, first.x + 60, first.y + 20, kBackground))
        << "the cut half and the second square";
}

TEST_F(OlfTextDrawTest, LiteralTextIsDrawnAsItStands)
{
    // The encoding is a static member, shared by all text objects, so it is set back to 2 right
    // after the frame. Left at 0 it would reach the tests that follow.
    _sOlfFont::_nEncodingID = 0;
    frame([&] {
        m_text->fX = 20;
        m_text->fY = 20;
        m_text->putByStringLiteral("$C[FF0000FF]$$A");
    });
    _sOlfFont::_nEncodingID = 2;
    // '$' is drawn, 'C', '[' and 'F' are not in the font, '0' is a digit square.
    EXPECT_TRUE(solid(inkOf(20, 20, record('$')), kWhite)) << "the first character";
    // The text is drawn in its default white. Red can only come from $C being taken as a command,
    // so no red pixel in the band means that the markup stayed text.
    int red = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < kW; ++x)
            red += colourNear(readPixelTopLeft(x, y), kRed, 40);
    EXPECT_EQ(red, 0) << "the markup was read";
    EXPECT_GT(litIn(0, 0, kW, 80), 5 * 16 * 4) << "digits, dollars and the square";
}

TEST_F(OlfTextDrawTest, AClearedCacheNeverDrawsFromReusedTexels)
{
    frame([&] {
        m_text->fX = 20;
        m_text->fY = 20;
        m_text->putByWideString(w(u"A"));
        // The cache is cleared after the put; B takes A's old place in the page.
        m_manager->clearCacheAll();
        m_text->fX = 100;
        m_text->putByWideString(w(u"B"));
    });
    // The quad of A is already queued when its texels are given to B, so it has to be dropped, not
    // drawn with the new contents. The area holds all of A's square at pen 20 and ends before B's
    // pen at 100.
    EXPECT_TRUE(area(0, 0, 90, 90, kBackground)) << "A's quad drew B's texels";
    EXPECT_TRUE(solid(inkOf(100, 20, record('B')), kWhite));
}

TEST_F(OlfTextDrawTest, PrimitivesCarryTheirRecordsAttributes)
{
    // frame() is not used here: the packets have to be counted after the manager's draw and before
    // the draw phase.
    _sSceneManager other;
    ASSERT_TRUE(other.initialize(kManagerIndex + 1));
    other.beginPacketList();
    m_scene.beginPacketList();
    m_manager->setTransformMatrixMode(true);
    m_text->fX = 10;
    m_text->fY = 10;
    m_text->putByWideString(w(u"AB"));
    // The scene and sort group are changed between two puts of one frame. The first text must
    // still go to m_scene, which shows that each put is queued with the settings of its own
    // moment.
    m_text->drawItem.pSceneManager = &other;
    m_text->drawItem.usSortGroup = 5;
    m_text->ulFlags |= _sOlfFont::FLAG_SHADOW;
    m_text->putByWideString(w(u"A"));
    m_manager->draw();
    // Two glyphs with the same settings travel in one packet. A put with a shadow takes two, one
    // for the shadows and one for the glyphs.
    ASSERT_EQ(m_scene.getPacketNumber(), 1u);
    ASSERT_EQ(other.getPacketNumber(), 2u) << "the shadows' record and the glyphs'";
    const _sAttribute* attribute = other.getPacketList()[0]->pAttribute;
    EXPECT_EQ(attribute->usSortGroup, 5);
    EXPECT_TRUE(attribute->isAlphaBlend);
    EXPECT_EQ(attribute->ulMatrixMode, uint32_t(_sAttribute::kMATRIX_CAMERA));
    EXPECT_EQ(attribute->pTexture, m_manager->getCache(0)->vecPage[0].pTexture);
    EXPECT_TRUE(m_manager->pSlots[0].drawItems.empty()) << "the slot is rewound";
    // The draw phase runs while the second manager is still alive, as its list holds packets; it
    // is terminated only afterwards.
    _sScene::execute();
    other.terminate();
}

TEST_F(OlfTextDrawTest, SlotsSetUpFromFilesAndAgain)
{
    // mkstemp writes the chosen name over the X letters, so this has to be an array that can be
    // changed and not a pointer to a literal.
    char path[] = "/tmp/olftextdrawXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, m_mainImage.data(), m_mainImage.size()), ssize_t(m_mainImage.size()));
    close(fd);

    // A further font that does not load is reported, and the slot works without it.
    EXPECT_FALSE(m_manager->setupSlotFromFile(1, 1024, path, "/nonexistent/vertical.olf", nullptr,
                                              nullptr, 0));
    ASSERT_TRUE(m_manager->isSlotSetup(1));
    // A reference to the slot itself, so the checks after the second set-up read its new contents.
    const _sOlfFontManager::OutlineFontSlot& s = m_manager->pSlots[1];
    // The capacity is twice the count passed in: 1024 gives 2048 here, and 8 gives 16 below.
    EXPECT_EQ(s.ulQuadCapacity, 2048u);
    EXPECT_NE(s.apFont[0], nullptr);
    EXPECT_EQ(s.apFont[1], nullptr);
    EXPECT_EQ(s.apFont[0]->ulFlags & sarith::olf::Font::FLAG_OWN_IMAGE, 1u) << "read from the file";

    // Set up again over itself: the old fonts, cache and buffer are released first (the leak
    // checker sees the rest).
    EXPECT_TRUE(m_manager->setupSlotFromFile(1, 8, path, path, nullptr, path, 0));
    EXPECT_EQ(s.ulQuadCapacity, 16u);
    EXPECT_NE(s.apFont[1], nullptr);
    // The mask is compared with the whole of FLAG_MARK, so the check asks for all of its bits.
    EXPECT_EQ(s.apFont[1]->ulFlags & sarith::olf::Font::FLAG_MARK, sarith::olf::Font::FLAG_MARK);
    // The file goes away while the slot is still in use; the texts below are drawn from what the
    // set-up has loaded.
    std::remove(path);

    _sOlfFont text(1);
    text.setAttribute(0x1, 24, 0, 0, 0, -1, 1, _sSerial::_sColor8::black);
    frame([&] {
        text.fX = 30;
        text.fY = 30;
        text.putByWideString(w(u"A"));
        // Looked at between the put and the upload, the page must be dirty. After the frame it
        // must be clean, or the glyph would have been drawn from texels that never reached the
        // texture.
        EXPECT_TRUE(m_manager->getCache(1)->vecPage[0].bDirty) << "rendered since the update";
    });
    EXPECT_FALSE(m_manager->getCache(1)->vecPage[0].bDirty);
    EXPECT_TRUE(solid(inkOf(30, 30, record('A', 24, 1)), kWhite));

    // More quads than the slot holds: the text is left out, nothing is written past the buffer.
    frame([&] { text.putByWideString(w(std::u16string(40, u'A'))); });
    // 40 letters need more than the slot's 16 quads. The text is dropped as a whole: not even its
    // first 16 letters appear.
    EXPECT_TRUE(area(0, 0, kW, 80, kBackground));
    m_manager->resetSlot(1);
    EXPECT_FALSE(m_manager->isSlotSetup(1));
    frame([&] { text.putByWideString(w(u"A")); });
    EXPECT_TRUE(area(0, 0, kW, 80, kBackground)) << "a reset slot draws nothing";
}

} // namespace
} // namespace olftextdraw
