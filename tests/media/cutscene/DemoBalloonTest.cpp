#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/morvane/System.h"
#include "media/cutscene/cDemoBalloon.h"
#include "media/cutscene/cDemoDatabase.h"
#include "tools/demogen/DemoFiles.h"
#include "text/sFont.h"
#include "text/sFontManager.h"
#include "tools/fontgen/FontGen.h"

namespace {

using demogen::DemoBytes;

using demogen::BalloonChar;

// A balloon "BLN_A" at (100, 200), its text 40 across and 10 down from it.
DemoBytes balloonRecord(int32_t first, int32_t last, const std::vector<BalloonChar>& chars,
                        const std::vector<std::pair<int32_t, int32_t>>& shakes, int32_t popIn = 0)
{
    return demogen::balloonRecordOf(first, last, "BLN_A", 100.0f, 200.0f, chars, 40.0f, 10.0f,
                                    shakes, popIn);
}

// Cells of 24 pixels; glyphs 20 wide and tall with offset (2, 3), advance 24.
class DemoBalloonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cDemoDatabase::maxGlyphWidth = 24;
        cDemoBalloon::glyphMetrics = [](uint16_t, cDemoGlyphMetrics* out) {
            *out = cDemoGlyphMetrics{20.0f, 20.0f, 2.0f, 3.0f, 24.0f};
            return true;
        };
    }
    void TearDown() override
    {
        cDemoDatabase::maxGlyphWidth = 0;
        cDemoBalloon::glyphMetrics = nullptr;
    }
};

TEST_F(DemoBalloonTest, ColumnsRunRightToLeft)
{
    // Column 0 of plain cells (24), column 1 holding a large character (36).
    const DemoBytes d = balloonRecord(
        0, 100, {{0, 'a', 0}, {0, 10, 0}, {0, 'b', cDemoBalloon::kLARGE}, {0, 'c', 0}}, {});
    cDemoBalloon balloon;
    ASSERT_TRUE(balloon.initialize(d.b.data(), d.b.size()));
    ASSERT_EQ(balloon.columnCount, 2);
    EXPECT_FLOAT_EQ(balloon.columnX[0], -12.0f);
    EXPECT_FLOAT_EQ(balloon.columnX[1], -12.0f - 12.0f - 18.0f - 16.0f);
    // Characters sit half a cell left of their column's x; column 1's x is moved 2 further left.
    EXPECT_FLOAT_EQ(balloon.chars[0].x, -12.0f - 12.0f);
    EXPECT_FLOAT_EQ(balloon.chars[2].x, -58.0f - 2.0f - 0.5f * 24.0f * 1.5f);
    EXPECT_FLOAT_EQ(balloon.chars[3].x, -58.0f - 2.0f - 12.0f);
    EXPECT_FLOAT_EQ(balloon.chars[1].scaleX, 0.0f) << "a new column is not drawn";
    EXPECT_FLOAT_EQ(balloon.chars[2].scaleY, 1.5f);
    EXPECT_EQ(balloon.frame2, -1);
}

TEST_F(DemoBalloonTest, AdvancesByKind)
{
    const float plain = 2.0f * (10.0f + 3.0f) + 0.2f;
    const struct
    {
        const char* row;
        uint16_t code;
        uint16_t flags;
        float advance;
    } cases[] = {
        {"plain", 'a', 0, plain},
        {"ideographic space", 0x3000, 0, plain * 0.3f},
        {"space", 0x20, 0, plain * 0.3f},
        {"space without reduction", 0x20, cDemoBalloon::kPLAIN, plain},
        {"tight", 'a', cDemoBalloon::kTIGHT, 3.0f + 20.0f - 1.0f},
        {"small", 'a', cDemoBalloon::kSMALL, 2.0f * (7.0f + 2.1f) + 0.2f},
        {"leader run alone", 'a', cDemoBalloon::kLEADER_START | cDemoBalloon::kLEADER_END,
         24.0f - 20.0f},
    };
    for (const auto& c : cases) {
        const DemoBytes d = balloonRecord(0, 10, {{0, c.code, c.flags}}, {});
        cDemoBalloon balloon;
        ASSERT_TRUE(balloon.initialize(d.b.data(), d.b.size())) << c.row;
        EXPECT_NEAR(balloon.chars[0].advance, c.advance, 1e-4) << c.row;
    }
}

TEST_F(DemoBalloonTest, NarrowGroupIsCentredWideGroupSqueezed)
{
    // Two digits 10 wide: 20 < the 24 cell, centred at natural width.
    cDemoBalloon::glyphMetrics = [](uint16_t, cDemoGlyphMetrics* out) {
        *out = cDemoGlyphMetrics{10.0f, 20.0f, 1.0f, 3.0f, 24.0f};
        return true;
    };
    const DemoBytes d = balloonRecord(0, 10,
                                      {{0, '1', cDemoBalloon::kGROUP_START},
                                       {0, '2', cDemoBalloon::kGROUP_MORE | cDemoBalloon::kDOT}},
                                      {});
    cDemoBalloon balloon;
    ASSERT_TRUE(balloon.initialize(d.b.data(), d.b.size()));
    EXPECT_FLOAT_EQ(balloon.chars[0].x, -12.0f - 10.0f - 1.0f);
    EXPECT_FLOAT_EQ(balloon.chars[1].x, -12.0f - 10.0f + 10.0f - 1.0f);
    EXPECT_FLOAT_EQ(balloon.chars[0].scaleX, 1.0f);
    EXPECT_FLOAT_EQ(balloon.chars[0].advance, 0.0f);
    EXPECT_FLOAT_EQ(balloon.chars[1].advance, 24.0f);
    EXPECT_EQ(balloon.chars[1].dot, 1) << "the group's dot goes to its last character";

    // Three of them: 30 > 24, squeezed by r = 0.8 from the cell's left edge.
    const DemoBytes w = balloonRecord(0, 10,
                                      {{0, '1', cDemoBalloon::kGROUP_START},
                                       {0, '2', cDemoBalloon::kGROUP_MORE},
                                       {0, '3', cDemoBalloon::kGROUP_MORE}},
                                      {});
    ASSERT_TRUE(balloon.initialize(w.b.data(), w.b.size()));
    EXPECT_FLOAT_EQ(balloon.chars[0].scaleX, 0.8f);
    EXPECT_FLOAT_EQ(balloon.chars[0].x, -12.0f - 12.0f - 0.8f);
    EXPECT_FLOAT_EQ(balloon.chars[2].x, -24.0f + 16.0f - 0.8f);
    EXPECT_FLOAT_EQ(balloon.chars[2].advance, 24.0f / 0.8f);
}

TEST_F(DemoBalloonTest, TextAppearsFromItsFirstCharacter)
{
    const DemoBytes d = balloonRecord(10, 60, {{40, 'a', 0}, {45, 'b', 0}}, {}, 1);
    cDemoBalloon balloon;
    ASSERT_TRUE(balloon.initialize(d.b.data(), d.b.size()));
    cDemoBalloon::PLACEMENT p{};
    balloon.execute(9);
    EXPECT_FALSE(balloon.place(&p));
    const float scales[] = {1.0f, 1.1f, 1.0f, 0.95f, 1.0f};
    const float alphas[] = {0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
    for (int32_t f = 10; f < 16; ++f) {
        balloon.execute(f);
        ASSERT_TRUE(balloon.place(&p));
        EXPECT_FLOAT_EQ(p.scale, f < 15 ? scales[f - 10] : 1.0f) << f;
        EXPECT_FLOAT_EQ(p.alpha, f < 15 ? alphas[f - 10] : 1.0f) << f;
        EXPECT_EQ(p.chars, 0);
    }
    balloon.execute(40);
    ASSERT_TRUE(balloon.place(&p));
    EXPECT_EQ(p.chars, 1);
    balloon.execute(60);
    ASSERT_TRUE(balloon.place(&p));
    EXPECT_EQ(p.chars, 2);
    EXPECT_FLOAT_EQ(p.x, 100.0f);
    balloon.execute(61);
    EXPECT_FALSE(balloon.place(&p));
}

TEST_F(DemoBalloonTest, ShakeJoltsTwiceThenTrembles)
{
    // Shakes on 20..24 and 25..26 (no gap), then 30..31 after a pause.
    const DemoBytes d = balloonRecord(0, 100, {{0, 'a', 0}}, {{20, 24}, {25, 26}, {30, 31}});
    cDemoBalloon balloon;
    ASSERT_TRUE(balloon.initialize(d.b.data(), d.b.size()));
    std::vector<float> moves;
    for (int32_t f = 19; f <= 31; ++f) {
        balloon.execute(f);
        cDemoBalloon::PLACEMENT p{};
        ASSERT_TRUE(balloon.place(&p));
        const float dx = p.x - 100.0f, dy = p.y - 200.0f;
        const int8_t* sign = cDemoVibBalloon::vibTbl[f % 8];
        if (dx != 0.0f) {
            EXPECT_FLOAT_EQ(dx / std::fabs(dx), float(sign[0])) << f;
            EXPECT_FLOAT_EQ(dy / std::fabs(dy), float(sign[1])) << f;
        }
        moves.push_back(std::fabs(dx));
    }
    EXPECT_EQ(moves, (std::vector<float>{0, 12, 12, 2, 2, 2, 2, 2, 0, 0, 0, 12, 12}));
}

TEST(DemoVibScreenTest, StartsAt32AndShrinksTo4)
{
    DemoBytes d;
    d.i32(100).i32(200).u32(0).u32(0);
    cDemoVibScreen shake;
    shake.initialize(d.b.data());
    shake.execute(99);
    EXPECT_FLOAT_EQ(shake.amplitude, 32.0f);
    shake.execute(100);
    EXPECT_FLOAT_EQ(shake.amplitude, 32.0f);
    shake.execute(101);
    EXPECT_FLOAT_EQ(shake.amplitude, 30.4f);
    for (int32_t f = 102; f <= 200; ++f)
        shake.execute(f);
    EXPECT_LE(shake.amplitude, 4.0f);
    EXPECT_GT(shake.amplitude, 4.0f * 0.95f) << "it stops shrinking once at or below 4";
    float m[2], o[2];
    cDemoVibScreen::margin(32.0f, 1.6f, m);
    EXPECT_FLOAT_EQ(m[0], 32.0f);
    EXPECT_FLOAT_EQ(m[1], 20.0f);
    cDemoVibScreen::offset(32.0f, 1.6f, 101, o);
    EXPECT_FLOAT_EQ(o[0], 32.0f);
    cDemoVibScreen::offset(32.0f, 1.6f, 100, o);
    EXPECT_FLOAT_EQ(o[1], -20.0f);
}

TEST_F(DemoBalloonTest, DamagedRecordsAreRefused)
{
    const DemoBytes good = balloonRecord(0, 10, {{0, 'a', 0}}, {{1, 2}});
    const struct
    {
        const char* row;
        size_t at;
        uint32_t value;
        size_t cut;
    } cases[] = {
        {"characters past the file", 8, 5, 0},
        {"vibrations past the file", 160, 3, 0},
        {"negative character count", 8, 0x80000000u, 0},
        {"fixed part cut", 0, 0, 100},
        {"vibration cut", 0, 0, 8},
    };
    for (const auto& c : cases) {
        DemoBytes d = good;
        if (c.cut != 0)
            d.b.resize(d.b.size() - c.cut);
        else
            d.patch(c.at, c.value);
        cDemoBalloon balloon;
        EXPECT_FALSE(balloon.initialize(d.b.data(), d.b.size())) << c.row;
        cDemoBalloon::PLACEMENT p{};
        EXPECT_FALSE(balloon.place(&p)) << c.row;
    }
    DemoBytes unnamed = good;
    for (size_t i = 12; i < 76; ++i)
        unnamed.b[i] = 'x';
    cDemoBalloon balloon;
    EXPECT_FALSE(balloon.initialize(unnamed.b.data(), unnamed.b.size()));
}

// The balloon font loaded with the common resources, without GL: its manager's queued quads.
// Ascent 12, margin 1: "a" (U+3042) a 12 x 12 block standing on its baseline, advancing 14; the
// emphasis dot (U+30FB) a 4 x 4 block. Written vertically the reported size of "a" is (14, 14)
// at offset (1, 0), the dot's (6, 6) at offset (-7, 0).
class DemoBalloonTextTest : public ::testing::Test
{
protected:
    static constexpr uint16_t kA = 0x3042;

    static void SetUpTestSuite() { morvane::System::initializeSystem(0, nullptr); }
    static void TearDownTestSuite() { morvane::System::terminateSystem(); }

    void SetUp() override
    {
        fontgen::FontSpec spec;
        spec.maxAscent = 12;
        spec.pageSize = 64;
        spec.glyphs = {block(kA, 12, 14), block(cDemoBalloon::kDOT_CODE, 4, 6)};
        char pattern[] = "/tmp/demo_balloon_font_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        path = folder + "/balloon.sfo";
        ASSERT_TRUE(fontgen::writeFile(path, fontgen::writeFont(spec)));
        std::snprintf(cDemoDatabase::balloonFontRfoName, sizeof cDemoDatabase::balloonFontRfoName,
                      "%s", path.c_str());
        cDemoDatabase::loadCommonResource();
    }
    void TearDown() override
    {
        cDemoDatabase::unloadCommonResource();
        EXPECT_EQ(cDemoDatabase::font, nullptr);
        EXPECT_EQ(cDemoBalloon::glyphMetrics, nullptr);
        cDemoDatabase::balloonFontRfoName[0] = '\0';
        cDemoDatabase::maxGlyphWidth = 0;
        std::remove(path.c_str());
        rmdir(folder.c_str());
    }
    static fontgen::GlyphSpec block(uint16_t code, uint32_t size, uint16_t advance)
    {
        fontgen::GlyphSpec g;
        g.code = code;
        g.width = g.height = size;
        g.advance = g.advanceY = advance;
        g.originX = 1;
        g.originY = int16_t(size);
        g.alpha.assign(size_t(size) * size, 0xFF);
        return g;
    }
    static const std::vector<_sFontManager::DrawItem>& items()
    {
        return cDemoDatabase::fontMan->pSlots[0].drawItems;
    }
    // Left, top, right and bottom of a queued quad (vertex 1 its left-top, 3 its right-bottom),
    // within the manager's snap to whole pixels.
    static void expectQuad(size_t item, float l, float t, float r, float b)
    {
        ASSERT_LT(item, items().size());
        const _sSerial::_sVertexPCT* v = items()[item].pVertices;
        EXPECT_NEAR(v[1].position.x, l, 0.5f) << "quad " << item;
        EXPECT_NEAR(v[1].position.y, t, 0.5f) << "quad " << item;
        EXPECT_NEAR(v[3].position.x, r, 0.5f) << "quad " << item;
        EXPECT_NEAR(v[3].position.y, b, 0.5f) << "quad " << item;
    }

    std::string folder, path;
};

TEST_F(DemoBalloonTextTest, GlyphsFollowTheColumnsWithTheirDotAndTheFontsMetrics)
{
    ASSERT_NE(cDemoDatabase::font, nullptr);
    EXPECT_EQ(cDemoDatabase::maxGlyphWidth, 12) << "the widest glyph";
    EXPECT_TRUE(cDemoDatabase::font->bVertical);
    EXPECT_EQ(cDemoDatabase::font->aColor[0], 0xFF000000u) << "black ink";
    // "a" with its dot, a new column, a large "a" from frame 20. Columns 12 and 18 wide: x -6
    // and -6 - 6 - 9 - 16 = -37, the second one's pen 2 further left.
    const DemoBytes d = balloonRecord(
        0, 60, {{0, kA, cDemoBalloon::kDOT}, {0, 10, 0}, {20, kA, cDemoBalloon::kLARGE}}, {});
    cDemoBalloon balloon;
    ASSERT_TRUE(balloon.initialize(d.b.data(), d.b.size()));
    EXPECT_FLOAT_EQ(balloon.columnX[1], -37.0f);
    ASSERT_EQ(balloon.chars.size(), 3u);
    EXPECT_FLOAT_EQ(balloon.chars[0].x, -12.0f);
    EXPECT_FLOAT_EQ(balloon.chars[0].advance, 14.2f) << "2 x (14 / 2 + 0) + 0.2";
    EXPECT_FLOAT_EQ(balloon.chars[2].x, -39.0f - 9.0f);

    cDemoBalloon::PLACEMENT at{};
    balloon.execute(10);
    ASSERT_TRUE(balloon.place(&at));
    balloon.drawText(at);
    // Origin (140, 210). "a" at pen (128, 210): its quad runs from the pen x + 1 - 14 across
    // and 14 down. The dot at x 128 + (6 / 2 + 7) + 4 = 142, y 210 + 14.2 / 2 - 3 = 214.1: its
    // quad from x - 7 - 6.
    ASSERT_EQ(items().size(), 2u);
    expectQuad(0, 115.0f, 210.0f, 129.0f, 224.0f);
    expectQuad(1, 129.0f, 214.1f, 135.0f, 220.1f);
    EXPECT_EQ(cDemoDatabase::fontMan->ulStringUsed, 2u);
    cDemoDatabase::fontMan->draw();
    EXPECT_TRUE(items().empty());

    // From frame 20 the large "a" of the second column too: the pen back at the top, x 140 - 48,
    // scale 1.5.
    balloon.execute(20);
    ASSERT_TRUE(balloon.place(&at));
    balloon.drawText(at);
    ASSERT_EQ(items().size(), 3u);
    expectQuad(2, 92.0f + 1.5f - 21.0f, 210.0f, 93.5f, 231.0f);
    EXPECT_FLOAT_EQ(cDemoDatabase::font->fScaleX, 1.0f) << "the scale returns to 1";
    cDemoDatabase::fontMan->draw();
}

} // namespace
