/*
 * Steps cDemoVsRival one update at a time and checks its state, position, colour and texture row
 * against fixed expectations. Updates move the strip through states 1 to 4 as each phase runs out.
 * The language flag in the static cDemoDatabase::flags decides the top edge at construction, so it
 * must be set before a strip is built.
 */
#include "media/cutscene/cDemoVsRival.h"

#include <gtest/gtest.h>

#include "media/cutscene/cDemoDatabase.h"

namespace {

TEST(DemoVsRivalTest, SlidesInHoldsAndFadesOutIn15And120And30Frames)
{
    cDemoVsRival strip(3, 480.0f);
    struct Mark
    {
        int updates;
        int32_t state;
    };
    // One update starts the slide; each later state change takes the update that finds its
    // actuator finished.
    const Mark marks[] = {{1, 1}, {15, 1}, {16, 2}, {135, 2}, {136, 3}, {165, 3}, {166, 4}};
    // The count carries over between marks, so the numbers are totals: 16 - 1 = 15 updates of
    // slide, 136 - 16 = 120 of hold, 166 - 136 = 30 of fade.
    int done = 0;
    for (const Mark& m : marks) {
        while (done < m.updates) {
            strip.update();
            ++done;
        }
        EXPECT_EQ(strip.state, m.state) << "after " << m.updates << " updates";
    }
}

TEST(DemoVsRivalTest, PositionAndColourAlongTheWay)
{
    cDemoVsRival strip(0, 480.0f);
    strip.update();
    EXPECT_FLOAT_EQ(strip.x.value, -256.0f);
    EXPECT_EQ(strip.color.value.color >> 24, 0u);
    for (int i = 0; i < 15; ++i)
        strip.update();
    EXPECT_FLOAT_EQ(strip.x.value, 64.0f);
    EXPECT_EQ(strip.color.value.color, 0xFFFFFFFFu);
    for (int i = 0; i < 149; ++i)
        strip.update();
    // Frame 29 of 30: 255 - 255 * 29 / 30, truncated.
    EXPECT_EQ(strip.color.value.color >> 24, 9u) << "the last fade step before done";
    strip.update();
    EXPECT_EQ(strip.color.value.color, 0x00FFFFFFu);
    EXPECT_TRUE(strip.isDone());
}

TEST(DemoVsRivalTest, RowsAndTopEdgeByLanguage)
{
    cDemoDatabase::flags = 0;
    cDemoVsRival japanese(3, 480.0f);
    EXPECT_FLOAT_EQ(japanese.y, 408.0f);
    const cDemoVsRival::Quad q = japanese.quad(512.0f, 256.0f);
    // Row 3 of rows 48 texels high in a 256 high texture: 3 * 48 / 256 = 0.5625 and 4 * 48 / 256 =
    // 0.75.
    EXPECT_FLOAT_EQ(q.v0, 0.5625f);
    EXPECT_FLOAT_EQ(q.v1, 0.75f);
    EXPECT_FLOAT_EQ(q.y1 - q.y0, 48.0f);
    EXPECT_FLOAT_EQ(q.x1 - q.x0, 512.0f);
    cDemoDatabase::flags = cDemoDatabase::kFLAG_ENGLISH;
    cDemoVsRival english(3, 480.0f);
    EXPECT_FLOAT_EQ(english.y, 24.0f);
    cDemoDatabase::flags = 0;
}

TEST(DemoVsRivalTest, MissingActuatorEndsAtOnce)
{
    cDemoVsRival strip(0, 480.0f);
    strip.pColor = nullptr;
    strip.update();
    EXPECT_TRUE(strip.isDone());
}

} // namespace
