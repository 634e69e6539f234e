// The game's drawing modules drawn for real under Xvfb: a layout of tools/layoutgen played
// frame by frame through the layout system with the game's module table registered, pixels read
// back where the modules put their quads; after detaching no GL object of the layout's texture
// stays and no draw helper is left.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "app/base/cTimer.h"
#include "tests/engine/gl/TexelTexture.h"
#include "tests/layout/gl/ModuleViewFixture.h"
#include "tests/text/OlfTestFonts.h"
#include "text/sOlfFont.h"
#include "text/sOlfFontManager.h"
#include "tools/layoutgen/LayoutGenGameModules.h"
#include "tools/layoutgen/LayoutGenLeafModules.h"
#include "tools/layoutgen/LayoutGenModuleFixtures.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloEffectManager.h"
#include "ui/layout/cVeloGlobalSpace.h"
#include "ui/layout/cVeloManager.h"
#include "ui/modules/GameMomentums.h"
#include "ui/modules/VlmMaskDraw.h"
#include "ui/modules/vlmPrimitiveDrawMask.h"

namespace gamemodgltest {
namespace {

using layoutgen::ParamBlock;
using layoutgen::countedList;

class GameModulesGl : public layoutgltest::ModuleView
{
protected:
    void SetUp() override
    {
        cVeloGlobalSpace::Initialize();
        layoutgltest::ModuleView::SetUp();
        ASSERT_GT(VlmAttachGameMomentums(system->getMomentumServer()), 0u);
    }
    void TearDown() override
    {
        // The mask holds a texture of this test's layout.
        _vlmPrimitiveDrawMask::clearMask();
        layoutgltest::ModuleView::TearDown();
        cVeloGlobalSpace::Finalize();
        if (!savedDir.empty()) {
            EXPECT_EQ(chdir(savedDir.c_str()), 0);
        }
    }
    // Runs the rest of the test in the generated data folder, where "./data/Shader" lies.
    void enterDataFolder()
    {
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedDir = cwd;
        ASSERT_EQ(chdir(RC_UI_DATA), 0) << RC_UI_DATA;
    }
    std::string savedDir;
    bool lit(float x, float y) const { return at(x, y) != kBlack; }
    // Every channel within a filtered neighbour's share of the expected texel.
    static bool near(uint32_t pixel, uint32_t texel)
    {
        for (int shift = 0; shift < 32; shift += 8) {
            const int a = int((pixel >> shift) & 0xFFu), b = int((texel >> shift) & 0xFFu);
            if (a - b > 24 || b - a > 24)
                return false;
        }
        return true;
    }

    // Window pixels from the top left; count 0: none found.
    struct Box
    {
        int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
        int count = 0;
    };

    // The pixels of the window, top-left origin, 0xAARRGGBB.
    std::vector<uint32_t> window() const
    {
        const int w = int(gltest::kWindowWidth), h = int(gltest::kWindowHeight);
        std::vector<uint32_t> bottomUp(size_t(w * h)), out(size_t(w * h));
        glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, bottomUp.data());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out[size_t(y * w + x)] = bottomUp[size_t((h - 1 - y) * w + x)] | 0xFF000000u;
        return out;
    }
    // The box of the pixels within a small tolerance of a colour (the glyphs' insides; their
    // edges are partly covered).
    static Box inkOf(const std::vector<uint32_t>& pixels, uint32_t colour)
    {
        Box b;
        const int w = int(gltest::kWindowWidth);
        for (size_t i = 0; i < pixels.size(); ++i) {
            if (!near(pixels[i], colour) || near(colour, kBlack))
                continue;
            const int x = int(i) % w, y = int(i) / w;
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y);
            ++b.count;
        }
        return b;
    }
    // The boxes of the colour's ink, one per band of rows with ink, top to bottom.
    static std::vector<Box> inkBands(const std::vector<uint32_t>& pixels, uint32_t colour)
    {
        const int w = int(gltest::kWindowWidth), h = int(gltest::kWindowHeight);
        std::vector<Box> bands;
        bool inBand = false;
        for (int y = 0; y < h; ++y) {
            const std::vector<uint32_t> row(pixels.begin() + y * w, pixels.begin() + (y + 1) * w);
            Box b = inkOf(row, colour);
            if (b.count == 0) {
                inBand = false;
                continue;
            }
            if (!inBand)
                bands.push_back(Box());
            inBand = true;
            Box& band = bands.back();
            band.left = std::min(band.left, b.left);
            band.right = std::max(band.right, b.right);
            band.top = std::min(band.top, y);
            band.bottom = std::max(band.bottom, y);
            band.count += b.count;
        }
        return bands;
    }
    static constexpr uint32_t kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u;
};

// Three layers of the texture's top-left 2 x 2 texels as 2 x 2 quads, each chained 4 units right of the one
// before, still.
ParamBlock threeLayers()
{
    ParamBlock still;
    still.f(1).s(1).s(2).s(0);
    for (int i = 0; i < 10; ++i)
        still.u(0);
    ParamBlock pattern = ParamBlock().s(0).s(0).f(0).f(0).f(2).f(2).s(0).s(0);
    std::vector<ParamBlock> layers;
    for (int i = 0; i < 3; ++i)
        layers.push_back(ParamBlock().s(0).s(0).s(-1).s(0).s(4).s(1).s(i).s(4).s(0)
                             .f(1).f(1).f(1).f(1));
    return ParamBlock()
        .s(0).s(0).s(0).s(0).s(0).f(0).f(0).s(0).s(0)
        .ptr(countedList({pattern}))
        .ptr(countedList({}))
        .ptr(countedList({still}))
        .ptr(countedList(layers));
}

// A counter of three positions showing 111, cells of the 4 x 4 grid one unit apart, filed under
// the code given.
layoutgen::MomDesc threeDigitCounter(int32_t code)
{
    layoutgen::CounterParams c;
    c.gridColumns = c.gridRows = 4;
    c.value = 111;
    c.positions = 3;
    c.spacing = 1;
    layoutgen::MomDesc counter = layoutgen::paramMom(2025, layoutgen::counterBlock(c));
    counter.controlId = code;
    return counter;
}

TEST_F(GameModulesGl, LayeredImagesShowTheirChainedLayersWhereTheyStand)
{
    // The quads hold 2 x 2 units of texture at 10 pixels a unit: one layer per 4 units.
    start(layoutgen::moduleVld(layoutgen::paramMom(2044, threeLayers()), 8));
    playTo(3);
    EXPECT_TRUE(lit(4.5f, 0.5f));
    EXPECT_TRUE(lit(8.5f, 0.5f));
    EXPECT_TRUE(lit(12.2f, 0.5f));
    EXPECT_FALSE(lit(6.5f, 0.5f)) << "between two layers";
    EXPECT_FALSE(lit(0.0f, 0.0f)) << "nothing at the base itself";
    expectReleased();
    EXPECT_EQ(cVeloGlobalSpace::getOv(), 0) << "a draw helper is left";
}

TEST_F(GameModulesGl, HiddenLayeredImagesDrawNothing)
{
    ParamBlock record = threeLayers();
    record.words[0] = 1;
    start(layoutgen::moduleVld(layoutgen::paramMom(2044, record), 8));
    playTo(3);
    EXPECT_FALSE(lit(4.5f, 0.5f));
    EXPECT_FALSE(lit(8.5f, 0.5f));
    expectReleased();
}

TEST_F(GameModulesGl, ACounterDrawsOneCellPerPositionWithItsShadow)
{
    layoutgen::CounterParams c;
    c.cellWidth = c.cellHeight = 1;
    c.gridColumns = 4;
    c.gridRows = 4;
    c.value = 123;
    c.positions = 3;
    c.spacing = 1;
    c.shadowMode = 1;
    c.shadowX = 0;
    c.shadowY = -3;
    start(layoutgen::moduleVld(layoutgen::paramMom(2025, layoutgen::counterBlock(c)), 8));
    playTo(3);
    // Cells of one unit hanging below the origin, each position one unit of spacing after the
    // last; the shadows three units further down.
    EXPECT_TRUE(lit(0.5f, -0.5f));
    EXPECT_TRUE(lit(2.5f, -0.5f));
    EXPECT_TRUE(lit(4.5f, -0.5f));
    EXPECT_FALSE(lit(1.5f, -0.5f)) << "the spacing";
    EXPECT_FALSE(lit(0.5f, 0.5f)) << "above the origin";
    // Cell d is texel column d of the texture's first row: the value spelled in its colours.
    EXPECT_TRUE(near(at(0.5f, -0.5f), layoutgen::kColumnTexels[1]));
    EXPECT_TRUE(near(at(2.5f, -0.5f), layoutgen::kColumnTexels[2]));
    EXPECT_TRUE(near(at(4.5f, -0.5f), layoutgen::kColumnTexels[3]));
    EXPECT_TRUE(lit(0.5f, -3.5f)) << "the first digit's shadow";
    expectReleased();
    EXPECT_EQ(cVeloGlobalSpace::getOv(), 0);
}

TEST_F(GameModulesGl, AMaskedQuadShowsOnlyInsideItsMaskWithTheLayersColours)
{
    enterDataFolder();
    // The mask: 4 x 4 units around the origin. The masked quad: 4 x 4 units right of the origin
    // (pivot 1), so only x 0 to 2 lies in both. Both take the leaf's texture, the four columns
    // red, green, blue, white: at x 0.5 the quad's own texel is red where the mask's is blue, at
    // 1.5 green over white. The mask gives alpha only: a program that multiplied its colour in
    // would leave x 0.5 black.
    layoutgen::PrimitiveDrawParams maskQuad;
    maskQuad.width = maskQuad.height = 4;
    maskQuad.pivot = 4;
    layoutgen::PrimitiveDrawParams quad = maskQuad;
    quad.pivot = 1;
    quad.masked = 1;
    start(layoutgen::moduleVld(
        {layoutgen::paramMom(2060, layoutgen::primitiveDrawMaskBlock(maskQuad)),
         layoutgen::paramMom(2061, layoutgen::primitiveDraw2Block(quad))},
        8));
    playTo(3);
    ASSERT_NE(VlmMaskShader(), nullptr) << "the mask's shader from the cache in " RC_UI_DATA;
    EXPECT_TRUE(near(at(0.5f, 0.5f), layoutgen::kColumnTexels[0])) << std::hex << at(0.5f, 0.5f);
    EXPECT_TRUE(near(at(1.5f, -0.5f), layoutgen::kColumnTexels[1])) << std::hex << at(1.5f, -0.5f);
    EXPECT_FALSE(lit(2.5f, 0.5f)) << "the quad outside the mask";
    EXPECT_FALSE(lit(3.5f, -1.5f)) << "the quad outside the mask";
    EXPECT_FALSE(lit(0.5f, 2.5f)) << "above both";
    expectReleased();
    EXPECT_EQ(cVeloGlobalSpace::getOv(), 0) << "a draw helper is left";
}

TEST_F(GameModulesGl, ACounterSpellsTheValueWrittenIntoItsRecordByCode)
{
    // The counter's value word (18), written as the layout effect's counter setter writes it:
    // into the record of the module filed under the code.
    start(layoutgen::moduleVld(threeDigitCounter(7), 8));
    playTo(1);
    _vlkMomBase* m = cVeloGlobalSpace::Find(trunk->GetStatus(), 7);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(m->param().setS32(18, 320));
    playTo(3);
    const int digits[3] = {3, 2, 0};
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(near(at(0.5f + 2.0f * float(k), -0.5f), layoutgen::kColumnTexels[digits[k]]))
            << "position " << k << ": " << std::hex << at(0.5f + 2.0f * float(k), -0.5f);
    expectReleased();
    EXPECT_EQ(cVeloGlobalSpace::getOv(), 0);
}

TEST_F(GameModulesGl, ACounterCellCoversItsShadowOneSortGroupBelow)
{
    // Digit 3 is the texture's white column, read at its middle (x 0.5 of the cell); its
    // shadow, red, a quarter unit right and half a unit down.
    layoutgen::CounterParams c;
    c.gridColumns = c.gridRows = 4;
    c.value = 3;
    c.shadowMode = 1;
    c.shadowX = 0.25f;
    c.shadowY = -0.5f;
    c.shadowColour[0] = 1;
    c.shadowColour[1] = c.shadowColour[2] = 0;
    c.shadowColour[3] = 1;
    start(layoutgen::moduleVld(layoutgen::paramMom(2025, layoutgen::counterBlock(c)), 8));
    playTo(3);
    EXPECT_TRUE(near(at(0.5f, -0.25f), 0xFFFFFFFFu)) << std::hex << at(0.5f, -0.25f);
    EXPECT_TRUE(near(at(0.5f, -0.75f), 0xFFFFFFFFu)) << "the cell over its shadow: " << std::hex
                                                     << at(0.5f, -0.75f);
    EXPECT_TRUE(near(at(0.75f, -1.25f), 0xFFFF0000u)) << "the shadow alone: " << std::hex
                                                      << at(0.75f, -1.25f);
    EXPECT_FALSE(lit(1.75f, -0.25f));
    expectReleased();
    EXPECT_EQ(cVeloGlobalSpace::getOv(), 0);
}

TEST_F(GameModulesGl, ANeedleTurnedInStepsStandsAtItsAngle)
{
    // A needle 8 units long right of its leaf's origin, 1 unit wide; the step turn before it on
    // the leaf adds 90 degrees about z each time its clock passes 1.5 (frames of 1).
    layoutgen::MomDesc turn = layoutgen::paramMom(
        2002, ParamBlock().s(0).f(1.5f).f(0).f(0).f(90));
    layoutgen::PrimitiveDrawParams needle;
    needle.width = 8;
    needle.height = 1;
    needle.pivot = 1;
    start(layoutgen::moduleVld(
        {turn, layoutgen::paramMom(2045, layoutgen::primitiveDrawBlock(needle))}, 8));
    struct
    {
        int frame;
        float x, y;
    } const tips[] = {{1, 6.5f, 0.0f}, {2, 0.0f, 6.5f}, {3, 0.0f, 6.5f}, {4, -6.5f, 0.0f},
                      {6, 0.0f, -6.5f}, {8, 6.5f, 0.0f}};
    for (const auto& t : tips) {
        playTo(t.frame);
        EXPECT_TRUE(lit(t.x, t.y)) << "frame " << t.frame << ": the tip";
        EXPECT_TRUE(lit(t.x / 4, t.y / 4)) << "frame " << t.frame << ": the shaft";
        // A quarter turn on either side is dark.
        EXPECT_FALSE(lit(-t.y, t.x)) << "frame " << t.frame;
        EXPECT_FALSE(lit(t.y, -t.x)) << "frame " << t.frame;
    }
    expectReleased();
    EXPECT_EQ(cVeloGlobalSpace::getOv(), 0);
}

// The same view with the game's layout manager owning the layout system: layouts written as
// files, played by a layout effect on the manager's stepped clock (update, begin, draw, end,
// then the draw phase), the screens' setters called on the effect.
// ---- texts ----

// The text modules over the shapes font in slot 0 of the outline-font manager, drawn as the
// layout manager draws them: in 3D mode in the layout's space, the manager's primitives queued
// after the layout's draw step. One world unit is one pixel here, so glyphs keep their sizes.
class GameTextsGl : public GameModulesGl
{
protected:
    void SetUp() override
    {
        GameModulesGl::SetUp();
        const float hx = float(gltest::kWindowWidth) / 2, hy = float(gltest::kWindowHeight) / 2;
        view.camera.setOrtho(-hy, hy, -hx, hx, 1.0f, 100.0f);
        image = olftest::build(olftest::shapesSpec());
        olf = _sOlfFontManager::create(&view.scene, 2);
        ASSERT_NE(olf, nullptr);
        olf->setTransformMatrixMode(true);
        ASSERT_TRUE(olf->setupSlotFromMemory(0, 256, image.data(), image.size(), nullptr, 0,
                                             nullptr, 0, nullptr, 0, 0));
    }
    void TearDown() override
    {
        _sOlfFontManager::destroy();
        GameModulesGl::TearDown();
    }
    void frame() override
    {
        view.beginUpdate();
        trunk->ServerExec(1.0f);
        system->preTrunkDraw();
        trunk->ServerDraw();
        trunk->ServerPostExec();
        system->postTrunkDraw();
        olf->draw();
        gltest::drawPhase();
        ++played;
    }
    // The width and height a text object of these attributes measures for the text.
    static std::pair<long, long> measure(const char* text, uint32_t glyphWidth)
    {
        _sOlfFont probe(0);
        probe.setAttribute(0x1, glyphWidth, 0, 0, 0, -1, 2, _sSerial::_sColor8::black);
        long w = 0, h = 0, top = 0, left = 0;
        _sOlfFont::_nEncodingID = 0;
        probe.getBoundingInfoByString(text, w, h, top, left);
        return {w, h};
    }
    Box drawText(const layoutgen::OlfDrawParams& p, uint32_t colour)
    {
        start(layoutgen::moduleVld(layoutgen::paramMom(2046, layoutgen::olfDrawBlock(p)), 4));
        playTo(2);
        return inkOf(window(), colour);
    }

    std::vector<uint8_t> image;
    _sOlfFontManager* olf = nullptr;
};

TEST_F(GameTextsGl, AGlyphBlockStandsWhereItsAnchorPutsItInTheTextColour)
{
    // Table text 0, "AB": the 20 x 20 square A and the 8 x 24 bar B of the shapes font at 24.
    const auto [w, h] = measure("AB", 24);
    ASSERT_GT(w, 20);
    ASSERT_GT(h, 0);
    layoutgen::OlfDrawParams p;
    p.glyphWidth = 24;
    const Box origin = drawText(p, kWhite);
    ASSERT_GT(origin.count, 200) << "the glyphs' ink in the leaf's white";
    EXPECT_NEAR(origin.left, int(gltest::kWindowWidth) / 2 + 4, 2)
        << "anchor 0: the text starts at the leaf's origin, A's ink 4 pixels in";
    EXPECT_NEAR(origin.top, int(gltest::kWindowHeight) / 2, 6)
        << "anchor 0: the glyphs hang below the leaf's origin";
    EXPECT_GT(origin.right - origin.left, 20) << "A and B";
    expectReleased();

    // Anchors by the measured box: 6 moves the text left by its width, 2 up by its height, 4
    // by half of each (x right, y up in the leaf's plane).
    const struct
    {
        int32_t align;
        int dx, dy; // pixels from anchor 0's ink, window y down
    } cases[] = {{6, -int(w), 0}, {2, 0, -int(h)}, {4, -int(w / 2), -int(h / 2)}};
    for (const auto& c : cases) {
        layoutgen::OlfDrawParams q = p;
        q.align = c.align;
        const Box b = drawText(q, kWhite);
        ASSERT_GT(b.count, 200) << "anchor " << c.align;
        EXPECT_NEAR(b.left - origin.left, c.dx, 1) << "anchor " << c.align;
        EXPECT_NEAR(b.right - origin.right, c.dx, 1) << "anchor " << c.align;
        EXPECT_NEAR(b.top - origin.top, c.dy, 1) << "anchor " << c.align;
        EXPECT_EQ(b.count, origin.count) << "anchor " << c.align << ": the same ink, moved";
        expectReleased();
    }
    EXPECT_EQ(cVeloGlobalSpace::getOv(), 0);
}

TEST_F(GameTextsGl, AShadowLiesUnderTheGlyphsAtItsOffsetInItsColour)
{
    layoutgen::OlfDrawParams p;
    p.glyphWidth = 24;
    const Box plain = drawText(p, kWhite);
    ASSERT_GT(plain.count, 200);
    EXPECT_EQ(inkOf(window(), kRed).count, 0) << "no shadow without the word";
    expectReleased();

    // Red: the leaf's white times (1, 0, 0) at intensity 1.
    p.shadow = 1;
    p.shadowX = 6;
    p.shadowY = 5;
    p.shadowColour[0] = 1.0f;
    const std::vector<uint32_t> pixels = [&] {
        start(layoutgen::moduleVld(layoutgen::paramMom(2046, layoutgen::olfDrawBlock(p)), 4));
        playTo(2);
        return window();
    }();
    const Box text = inkOf(pixels, kWhite);
    const Box shadow = inkOf(pixels, kRed);
    EXPECT_EQ(text.left, plain.left) << "the glyphs stay where they were";
    EXPECT_EQ(text.top, plain.top);
    EXPECT_EQ(text.count, plain.count) << "the shadow covers none of the glyphs' ink";
    ASSERT_GT(shadow.count, 50) << "the shadow shows beside the glyphs";
    EXPECT_EQ(shadow.right - text.right, 6) << "shadow x offset in pixels";
    EXPECT_EQ(shadow.bottom - text.bottom, 5) << "shadow y offset in pixels, down the text";
    EXPECT_LT(shadow.count, text.count) << "the glyphs hide the shadow where they overlap";
    expectReleased();
    EXPECT_EQ(cVeloGlobalSpace::getOv(), 0);
}

TEST_F(GameTextsGl, ATextArraysElementsStandOneStepApartDownwards)
{
    layoutgen::OlfArrayParams p;
    p.glyphWidth = 24;
    p.stepY = 40;
    layoutgen::OlfArrayElement e;
    e.staticTextNo = 0; // "AB"
    e.posX = -60;
    e.posY = 60;
    p.elements = {e, e, e};
    start(layoutgen::moduleVld(layoutgen::paramMom(2050, layoutgen::olfArrayBlock(p)), 4));
    playTo(2);
    const std::vector<uint32_t> pixels = window();
    // Three bands of ink, each one text, 40 pixels below the one before.
    const std::vector<Box> bands = inkBands(pixels, kWhite);
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_EQ(bands[1].top - bands[0].top, 40);
    EXPECT_EQ(bands[2].top - bands[1].top, 40);
    EXPECT_EQ(bands[1].count, bands[0].count) << "the same text";
    const int w = int(gltest::kWindowWidth);
    const Box all = inkOf(pixels, kWhite);
    EXPECT_NEAR(all.left, w / 2 - 60 + 4, 2) << "every element at its own x";
    EXPECT_NEAR(all.top, int(gltest::kWindowHeight) / 2 - 60, 6)
        << "the first element's glyphs hang below its anchor at y 60";
    expectReleased();
    EXPECT_EQ(cVeloGlobalSpace::getOv(), 0);
}

class GameModulesManagerGl : public GameModulesGl
{
protected:
    GameModulesManagerGl()
    {
        // The manager's layout system draws through scene manager 12 by default.
        sceneIndex = 12;
        ownSystem = false;
    }
    void SetUp() override
    {
        layoutgltest::ModuleView::SetUp();
        if (HasFatalFailure())
            return;
        char pattern[] = "/tmp/ui_gl_layout_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        timer = std::make_unique<cTimer>();
        cTimer::_pInstance = timer.get();
        cTimer::advanceFrame(100000);
        cVeloEffectManager::create();
        cVeloManager::initialize();
        ASSERT_NE(cVeloManager::get(), nullptr);
        ASSERT_NE(NuvoVelotraSystem::_pInstance, nullptr);
    }
    void TearDown() override
    {
        if (effect) {
            effect->destroy();
            effect.reset();
        }
        cVeloManager::destroy();
        cVeloEffectManager::destroy();
        cTimer::_pInstance = nullptr;
        timer.reset();
        for (const std::string& f : files)
            std::remove(f.c_str());
        if (!folder.empty())
            rmdir(folder.c_str());
        if (setScene)
            setScene->destroy();
        // The registry went with the manager; what the plain view's fixture adds is not here.
        layoutgltest::ModuleView::TearDown();
    }

    // The layout as files over the modules' resources, played by an effect on trunk 0.
    void startEffect(const layoutgen::Bytes& vld)
    {
        const std::string stem = folder + "/fixture";
        const layoutgen::Bytes vlr = layoutgen::writeVlr(layoutgen::moduleResources());
        for (const auto& [ext, bytes] : {std::pair{".vld", &vld}, std::pair{".vlr", &vlr}}) {
            FILE* f = std::fopen((stem + ext).c_str(), "wb");
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(std::fwrite(bytes->data(), 1, bytes->size(), f), bytes->size());
            EXPECT_EQ(std::fclose(f), 0);
            files.push_back(stem + ext);
        }
        effect = std::make_unique<cVeloEffect>(stem.c_str());
        effect->initialize(0);
        ASSERT_TRUE(effect->loaded);
        played = 0;
    }
    // One frame of the game: a frame of the clock (17 ms, just over one layout time unit), the
    // manager's update, its draw between begin and end, then the draw phase.
    void frame() override
    {
        view.beginUpdate();
        cTimer::advanceFrame(uint32_t(cTimer::_nFrameTime) + 17);
        cVeloManager::update();
        cVeloManager::begin();
        cVeloManager::draw();
        cVeloManager::end();
        gltest::drawPhase();
        ++played;
    }
    // As expectReleased, for the effect's layout: no GL object of its texture once the effect
    // and the manager's layout data are gone, and no draw helper left.
    void expectEffectReleased()
    {
        ASSERT_NE(effect, nullptr);
        VlkDataInst* inst = effect->getVeloData() ? effect->getVeloData()->getDataInst() : nullptr;
        ASSERT_NE(inst, nullptr);
        gltest::GlNames names;
        gltest::addNames(names,
                         layoutgltest::slotAs<OvTexture>(*inst, layoutgen::kMODULE_SLOT_TEXTURE)
                             ->GetSceneDatabase());
        ASSERT_GE(names.textures.size(), 2u);
        ASSERT_EQ(gltest::liveCount(names), int(names.textures.size() + names.buffers.size()));
        effect->destroy();
        effect.reset();
        cVeloManager::get()->database->clear();
        OvContainer::DeleteCheck();
        OvContainer::DeleteCheck();
        EXPECT_EQ(cVeloGlobalSpace::getOv(), 0) << "a draw helper is left";
        EXPECT_EQ(gltest::liveCount(names), 0) << "GL objects are left";
    }
    // A 4 x 4 texture of one colour, uploaded; kept until the test ends.
    _sSerial::_sTexture* solidTexture(uint32_t argb)
    {
        setScene = gltest::texelScene(4, std::vector<uint32_t>(16, argb));
        return setScene && setScene->getTextureNumber() > 0 ? setScene->getTexture(0) : nullptr;
    }

    std::string folder;
    std::vector<std::string> files;
    std::unique_ptr<cTimer> timer;
    std::unique_ptr<cVeloEffect> effect;
    _sSerial::_sSceneDatabase* setScene = nullptr;
};

TEST_F(GameModulesManagerGl, ACounterSpellsTheValuesTheScreenSets)
{
    startEffect(layoutgen::moduleVld(threeDigitCounter(7), 8));
    EXPECT_FALSE(effect->setCounterDraw(8, 5)) << "no counter under that code";
    // Cell d is texel column d of the texture's rows: digits 0 to 3 in their colours.
    const struct
    {
        long value;
        int digits[3];
    } shown[] = {{320, {3, 2, 0}}, {13, {0, 1, 3}}, {302, {3, 0, 2}}};
    for (const auto& s : shown) {
        ASSERT_TRUE(effect->setCounterDraw(7, s.value));
        playTo(played + 2);
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(near(at(0.5f + 2.0f * float(k), -0.5f), layoutgen::kColumnTexels[s.digits[k]]))
                << s.value << ", position " << k << ": " << std::hex << at(0.5f + 2.0f * float(k), -0.5f);
    }
    expectEffectReleased();
}

// A list of three one-unit cells of the 4 x 4 texture, left to right with a unit between them,
// hanging below the leaf, showing cells 0, 1 and 2 until the screen picks others: cell c is
// texel column c % 4.
TEST_F(GameModulesManagerGl, AListShowsTheCellsAndColoursTheScreenPicks)
{
    layoutgen::ListDrawParams p;
    p.spacingX = 1;
    p.direction = 1;
    p.elements = 3;
    layoutgen::MomDesc list = layoutgen::paramMom(2029, layoutgen::listDrawBlock(p));
    list.controlId = 5;
    startEffect(layoutgen::moduleVld(list, 8));
    EXPECT_FALSE(effect->setPatternList(6, 0, 1, false)) << "no list under that code";
    EXPECT_FALSE(effect->setPatternList(5, 3, 1, false)) << "no fourth element";
    playTo(2);
    auto cell = [&](int k) { return at(0.5f + 2.0f * float(k), -0.5f); };
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(near(cell(k), layoutgen::kColumnTexels[k])) << "element " << k << ": " << std::hex
                                                                << cell(k);
    EXPECT_FALSE(lit(1.5f, -0.5f)) << "the gap";
    EXPECT_FALSE(lit(0.5f, 0.5f)) << "above the leaf";
    const struct
    {
        int cells[3];
    } picks[] = {{{3, 0, 1}}, {{2, 2, 7}}, {{0, 1, 2}}};
    for (const auto& pick : picks) {
        for (int k = 0; k < 3; ++k)
            ASSERT_TRUE(effect->setPatternList(5, k, pick.cells[k], false));
        playTo(played + 2);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(effect->getPatternList(5, k), pick.cells[k]);
            EXPECT_TRUE(near(cell(k), layoutgen::kColumnTexels[pick.cells[k] % 4]))
                << "element " << k << " showing cell " << pick.cells[k] << ": " << std::hex
                << cell(k);
        }
    }
    // The white cell tinted by the element's colour: green alone, then half grey.
    ASSERT_TRUE(effect->setPatternList(5, 1, 3, false));
    ASSERT_TRUE(effect->setPatternListColor(5, 1, 0, 1, 0, 1));
    playTo(played + 2);
    EXPECT_TRUE(near(cell(1), 0xFF00FF00u)) << std::hex << cell(1);
    ASSERT_TRUE(effect->setPatternListColor(5, 1, 0.5f, 0.5f, 0.5f, 1));
    playTo(played + 2);
    EXPECT_TRUE(near(cell(1), 0xFF7F7F7Fu)) << std::hex << cell(1);
    EXPECT_TRUE(near(cell(0), layoutgen::kColumnTexels[0])) << "the others keep their colour";
    expectEffectReleased();
}

// The UV set with one key shows the rectangle the screen picks by index: column 0 (red) of the
// texture, then column 2 (blue), then column 0 again, each at its own size around the leaf.
TEST_F(GameModulesManagerGl, TheScreensUvControlPicksTheRectangleTheLeafShows)
{
    layoutgen::UVSetParams cells; // one key: the screen picks the rectangle
    cells.interpolate = 0;
    cells.rects = {{0, 0, 1, 4, 0, 0}, {2, 0, 1, 4, 0, 0}};
    cells.keys = {{0, 0, 10, 1, 0, 0}};
    layoutgen::MomDesc uv = layoutgen::paramMom(2027, layoutgen::uvSetBlock(cells));
    uv.controlId = 4;
    startEffect(layoutgen::moduleVld(uv, 8));
    EXPECT_FALSE(effect->setUvControl(9, 1, false)) << "no UV set under that code";
    const struct
    {
        long index;
        uint32_t texel;
    } picks[] = {{0, layoutgen::kColumnTexels[0]}, {1, layoutgen::kColumnTexels[2]},
                 {0, layoutgen::kColumnTexels[0]}};
    for (const auto& pick : picks) {
        ASSERT_TRUE(effect->setUvControl(4, pick.index, false));
        playTo(played + 2);
        EXPECT_TRUE(near(at(0.0f, 0.5f), pick.texel))
            << "rectangle " << pick.index << ": " << std::hex << at(0.0f, 0.5f);
        EXPECT_FALSE(lit(1.5f, 0.5f)) << "the rectangle is one texel wide";
    }
    expectEffectReleased();
}

TEST_F(GameModulesManagerGl, ATextureSetBeforeItsLeafExistsShowsOnceItDoesAndAfterARemake)
{
    // A 4 x 4 quad around the origin whose leaf the branch makes 5 time units in.
    layoutgen::PrimitiveDrawParams quad;
    quad.width = quad.height = 4;
    quad.pivot = 4;
    layoutgen::MomDesc draw = layoutgen::paramMom(2045, layoutgen::primitiveDrawBlock(quad));
    draw.controlId = 5;
    startEffect(layoutgen::moduleVldFrom({draw}, 8, 5.0f));
    _sSerial::_sTexture* magenta = solidTexture(0xFFFF00FFu);
    ASSERT_NE(magenta, nullptr);
    ASSERT_EQ(effect->getMom(5), nullptr) << "the leaf is not made yet";
    EXPECT_FALSE(effect->setPrimitiveDrawTexture(5, magenta, true)) << "no module to take it now";
    const float probes[2][2] = {{-1.5f, 1.5f}, {1.5f, -1.5f}};
    playTo(3);
    for (const auto& p : probes)
        EXPECT_FALSE(lit(p[0], p[1])) << "nothing before the leaf";
    playTo(8);
    ASSERT_NE(effect->getMom(5), nullptr);
    for (const auto& p : probes)
        EXPECT_TRUE(near(at(p[0], p[1]), 0xFFFF00FFu))
            << "the texture set before: " << std::hex << at(p[0], p[1]);

    // Remade by a restart: the leaf comes again 5 units in, with the stored texture.
    ASSERT_TRUE(effect->Restart());
    const int restart = played;
    playTo(restart + 2);
    EXPECT_EQ(effect->getMom(5), nullptr);
    EXPECT_FALSE(lit(-1.5f, 1.5f)) << "nothing before the leaf is made again";
    playTo(restart + 8);
    ASSERT_NE(effect->getMom(5), nullptr);
    for (const auto& p : probes)
        EXPECT_TRUE(near(at(p[0], p[1]), 0xFFFF00FFu))
            << "the texture after the remake: " << std::hex << at(p[0], p[1]);
    expectEffectReleased();
}

// A grid cursor under the code given (4 columns 3 units apart, 3 rows 2 units apart, rows
// going down) moving the 2 x 2 quad after it, with a linear slide of `transition` time units.
std::vector<layoutgen::MomDesc> gridCursorAndQuad(int32_t code, float transition)
{
    ParamBlock c;
    c.s(0).s(0).s(3).s(-2).s(0).s(0).s(0).s(0).s(4).s(3).s(0).f(transition).s(0).s(0).s(0).f(0);
    layoutgen::MomDesc cursor = layoutgen::paramMom(2038, c);
    cursor.controlId = code;
    layoutgen::PrimitiveDrawParams quad;
    quad.width = quad.height = 2;
    quad.pivot = 4;
    return {cursor, layoutgen::paramMom(2045, layoutgen::primitiveDrawBlock(quad))};
}

TEST_F(GameModulesManagerGl, AGridCursorJumpsToTheCellTheScreenSets)
{
    startEffect(layoutgen::moduleVld(gridCursorAndQuad(9, 0.0f), 8));
    playTo(2);
    EXPECT_TRUE(lit(-0.75f, 0.0f) && lit(0.75f, 0.0f)) << "cell (0, 0) at the origin";
    EXPECT_FALSE(lit(1.5f, 0.0f));
    const struct
    {
        long column, row;
        float x, y;
    } cells[] = {{2, 1, 6, -2}, {3, 2, 9, -4}, {7, 2, 0, -4}, {1, -1, 3, 0}};
    for (const auto& c : cells) {
        ASSERT_TRUE(effect->setTransMatrixSoftCol(9, c.column));
        ASSERT_TRUE(effect->setTransMatrixSoftRow(9, c.row));
        playTo(played + 2);
        EXPECT_TRUE(lit(c.x - 0.75f, c.y + 0.75f) && lit(c.x + 0.75f, c.y - 0.75f))
            << "cell " << c.column << ", " << c.row << " (outside the grid: 0)";
        EXPECT_FALSE(lit(c.x + 1.5f, c.y)) << c.column << ", " << c.row;
        EXPECT_FALSE(lit(c.x, c.y + 1.5f)) << c.column << ", " << c.row;
    }
    EXPECT_FALSE(effect->setTransMatrixSoftCol(8, 1)) << "no cursor under that code";
    expectEffectReleased();
}

TEST_F(GameModulesManagerGl, AGridCursorSlidesCellByCellToItsTarget)
{
    startEffect(layoutgen::moduleVld(gridCursorAndQuad(9, 4.0f), 8));
    playTo(2);
    ASSERT_TRUE(effect->setTransMatrixSoftCol(9, 2));
    const auto* cursor = static_cast<const _vlmTransMatrixSoft*>(effect->getMom(9));
    ASSERT_NE(cursor, nullptr);
    // Each step of one cell takes 4 units (a frame is just over one): the quad stands where the
    // cursor's offset puts it, between the cells while it slides.
    bool between = false;
    float last = 0.0f;
    for (int f = 0; f < 14; ++f) {
        playTo(played + 1);
        const float x = cursor->offset[0];
        EXPECT_GE(x, last) << "frame " << f;
        last = x;
        between |= x > 0.5f && x < 2.5f;
        EXPECT_TRUE(lit(x - 0.75f, 0.0f) && lit(x + 0.75f, 0.0f)) << "offset " << x;
        EXPECT_FALSE(lit(x + 1.5f, 0.0f)) << "offset " << x;
        EXPECT_FALSE(lit(x - 1.5f, 0.0f)) << "offset " << x;
    }
    EXPECT_TRUE(between) << "seen between two cells";
    EXPECT_EQ(cursor->offset[0], 6.0f) << "at column 2 after two steps";
    EXPECT_EQ(cursor->column, 2);
    expectEffectReleased();
}

// Copies of the leaf's 2 x 2 rectangle, each 3 units right of the one before, under the code
// given.
layoutgen::Bytes copiesOfTheLeaf(int32_t code, int32_t count)
{
    ParamBlock c;
    c.s(count).s(2).s(0).f(3).f(0).f(0).f(1).f(1).f(1).f(0).f(0).f(0).s(0);
    layoutgen::MomDesc copies = layoutgen::paramMom(2036, c);
    copies.controlId = code;
    return layoutgen::moduleVldOnQuad({copies}, {-1, -1, 1, 1});
}

TEST_F(GameModulesManagerGl, CopiesStandOneStepApartAsManyAsTheScreenSets)
{
    startEffect(copiesOfTheLeaf(6, 4));
    playTo(2);
    auto shown = [&](int copies) {
        for (int k = 0; k < 5; ++k) {
            const float x = 3.0f * float(k);
            EXPECT_EQ(lit(x - 0.5f, 0.5f) && lit(x + 0.5f, -0.5f), k < copies)
                << "copy " << k << " of " << copies;
        }
        // The window ends 12.8 units right of the origin.
        for (int k = 0; k < 4; ++k)
            EXPECT_FALSE(lit(3.0f * float(k) + 1.5f, 0.0f)) << "between copies " << k << " and "
                                                            << k + 1;
        EXPECT_FALSE(lit(0.0f, 1.5f)) << "above the copies";
    };
    shown(4);
    ASSERT_TRUE(effect->setCopyDrawCount(6, 2));
    playTo(played + 2);
    shown(2);
    // One primitive per copy from here on, at most as many as were made.
    ASSERT_TRUE(effect->initCopyDraw(6, 3));
    ASSERT_TRUE(effect->setCopyDrawCount(6, 5));
    playTo(played + 2);
    shown(3);
    EXPECT_FALSE(effect->setCopyDrawCount(7, 1)) << "no copies under that code";
    expectEffectReleased();
}

TEST_F(GameModulesManagerGl, ATextArraysElementsShowTheTextsTheScreenSets)
{
    // The shapes font in slot 0 of the manager's outline fonts (its image outlives the manager,
    // whichever way the test ends); one world unit a pixel.
    static const std::vector<uint8_t> font = olftest::build(olftest::shapesSpec());
    _sOlfFontManager* olf = _sOlfFontManager::create(nullptr, 0);
    ASSERT_NE(olf, nullptr);
    ASSERT_TRUE(olf->setupSlotFromMemory(0, 256, const_cast<uint8_t*>(font.data()), font.size(),
                                         nullptr, 0, nullptr, 0, nullptr, 0, 0));
    const float hx = float(gltest::kWindowWidth) / 2, hy = float(gltest::kWindowHeight) / 2;
    view.camera.setOrtho(-hy, hy, -hx, hx, 1.0f, 100.0f);
    layoutgen::OlfArrayParams p;
    p.glyphWidth = 24;
    p.stepY = 40;
    layoutgen::OlfArrayElement e;
    e.staticTextNo = 0; // "AB"
    e.posX = -60;
    e.posY = 60;
    p.elements = {e, e, e};
    layoutgen::MomDesc array = layoutgen::paramMom(2050, layoutgen::olfArrayBlock(p));
    array.controlId = 9;
    startEffect(layoutgen::moduleVld(array, 4));
    playTo(2);
    const std::vector<Box> before = inkBands(window(), kWhite);
    ASSERT_EQ(before.size(), 3u) << "the table's AB three times";

    EXPECT_FALSE(effect->setOlfTextArray(8, 1, "A", false)) << "no array under that code";
    EXPECT_FALSE(effect->setOlfTextArray(9, 3, "A", false)) << "no element 3";
    ASSERT_TRUE(effect->setOlfTextArray(9, 1, "A", false));
    playTo(played + 2);
    const std::vector<Box> after = inkBands(window(), kWhite);
    ASSERT_EQ(after.size(), 3u);
    for (uint32_t i : {0u, 2u}) {
        EXPECT_EQ(after[i].left, before[i].left) << "element " << i;
        EXPECT_EQ(after[i].right, before[i].right) << "element " << i << " still shows AB";
    }
    EXPECT_EQ(after[1].left, before[1].left) << "element 1 from the same place";
    EXPECT_LT(after[1].right, before[1].right - 4) << "element 1 shows A alone";
    EXPECT_LT(after[1].count, before[1].count);
    olf->resetSlot(0);
    expectEffectReleased();
}

} // namespace
} // namespace gamemodgltest
