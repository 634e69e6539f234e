#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "media/cutscene/cDemoBalloon.h"
#include "media/cutscene/cDemoDatabase.h"
#include "tests/media/cutscene/DemoBytes.h"

namespace {

struct BalloonChar
{
    int32_t appear;
    uint16_t code;
    uint16_t flags;
};

struct ShakeRange
{
    int32_t first, last;
};

DemoBytes balloonRecord(int32_t first, int32_t last, const std::vector<BalloonChar>& chars,
                        const std::vector<ShakeRange>& shakes, int32_t popIn = 0)
{
    DemoBytes d;
    d.i32(first).i32(last).u32(uint32_t(chars.size())).name("BLN_A", 64);
    d.floats({100.0f, 200.0f, 40.0f, 10.0f});
    for (int i = 0; i < 17; ++i)
        d.u32(0);
    d.u32(uint32_t(shakes.size())).i32(popIn).u32(0);
    for (const BalloonChar& c : chars)
        d.i32(c.appear).u32(uint32_t(c.code) | uint32_t(c.flags) << 16);
    for (const ShakeRange& r : shakes)
        d.i32(r.first).i32(r.last).u32(0).u32(0);
    return d;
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
    const DemoBytes d = balloonRecord(
        0, 10,
        {{0, '1', cDemoBalloon::kGROUP_START}, {0, '2', cDemoBalloon::kGROUP_MORE | cDemoBalloon::kDOT}},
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

} // namespace
