// The sliding tyres' ribbons: how a point joins, moves the head or ends a ribbon, and how an
// ended ribbon is kept as a static strip.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ui/race/particles/cBlackMark.h"

namespace {

using _sSerial::_sVector3d;

_sVector3d mid(const cBlackMark::sMarkPoint& p)
{
    return (p.left + p.right) * 0.5f;
}

uint32_t alphaOf(const cBlackMark::sMarkPoint& p)
{
    return p.colour >> 24;
}

uint32_t staticCount(const cBlackMark& marks)
{
    uint32_t n = 0;
    for (uint32_t i = 0; i < cBlackMark::kSTATIC_MARKS; ++i)
        n += marks.getStaticMark(i).count != 0 ? 1u : 0u;
    return n;
}

TEST(TireMarkRibbon, AStraightSlideMovesTheHeadAndSpreadsTheRibbonAcrossItsWay)
{
    auto marks = std::make_unique<cBlackMark>();
    marks->appendPoint(0, {0.0f, 0.0f, 0.0f}, 0.5f, nullptr);
    marks->appendPoint(0, {0.0f, 0.0f, 1.0f}, 0.5f, nullptr);
    const cBlackMark::sDynamicMark& r = marks->getDynamicMark(0);
    ASSERT_EQ(r.count, 2u);
    EXPECT_EQ(alphaOf(r.points[0]), 0u) << "a ribbon fades in from its first point";
    EXPECT_EQ(alphaOf(r.points[1]), 127u) << "trunc(255 x 0.5)";
    EXPECT_FLOAT_EQ(r.points[0].v, 0.0f);
    EXPECT_FLOAT_EQ(r.points[1].v, 10.0f) << "ten texture repeats a metre";
    // Travel along +z: the edges lie 0.15 either side, across the way.
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(r.points[i].left.x, -0.15f);
        EXPECT_FLOAT_EQ(r.points[i].right.x, 0.15f);
        EXPECT_FLOAT_EQ(r.points[i].left.z, float(i));
    }
    // Straight on: the head moves instead of a point being added.
    marks->appendPoint(0, {0.0f, 0.0f, 2.0f}, 1.0f, nullptr);
    ASSERT_EQ(r.count, 2u);
    EXPECT_FLOAT_EQ(mid(r.points[1]).z, 2.0f);
    EXPECT_FLOAT_EQ(r.points[1].v, 20.0f);
    EXPECT_EQ(alphaOf(r.points[1]), 255u);
    // The ribbon index wraps at eight.
    marks->appendPoint(9, {5.0f, 0.0f, 0.0f}, 0.5f, nullptr);
    EXPECT_EQ(marks->getDynamicMark(1).count, 1u);
    EXPECT_EQ(r.count, 2u);
}

TEST(TireMarkRibbon, ATurnAddsAPointOnlyPastItsAngleAndHalfAMetre)
{
    struct Case
    {
        const char* what;
        float x, z; // the third point, after (0, 0) and (0, 1)
        uint32_t count;
    };
    // sin 2.18 degrees is 0.038: a turn below it moves the head, one above adds a point, unless
    // the point lies within half a metre of the one before the head.
    const Case cases[] = {
        {"a turn of 2 degrees moves the head", std::sin(0.0349f), 1.0f + std::cos(0.0349f), 2u},
        {"a turn of 3 degrees adds a point", std::sin(0.0524f), 1.0f + std::cos(0.0524f), 3u},
        {"a turn of 10 degrees adds a point", std::sin(0.1745f), 1.0f + std::cos(0.1745f), 3u},
    };
    for (const Case& c : cases) {
        auto marks = std::make_unique<cBlackMark>();
        marks->appendPoint(0, {0.0f, 0.0f, 0.0f}, 0.5f, nullptr);
        marks->appendPoint(0, {0.0f, 0.0f, 1.0f}, 0.5f, nullptr);
        marks->appendPoint(0, {c.x, 0.0f, c.z}, 0.5f, nullptr);
        EXPECT_EQ(marks->getDynamicMark(0).count, c.count) << c.what;
    }
    // Within half a metre of the point before the head, even a turn moves the head.
    auto marks = std::make_unique<cBlackMark>();
    marks->appendPoint(0, {0.0f, 0.0f, 0.0f}, 0.5f, nullptr);
    marks->appendPoint(0, {0.0f, 0.0f, 0.2f}, 0.5f, nullptr);
    marks->appendPoint(0, {0.05f, 0.0f, 0.45f}, 0.5f, nullptr);
    EXPECT_EQ(marks->getDynamicMark(0).count, 2u);
}

TEST(TireMarkRibbon, AnEndedRibbonIsKeptOnlyWhenItReachedBeyondItsMinimumRadius)
{
    // Long enough: ending it (strength 0) moves it into a static strip.
    auto marks = std::make_unique<cBlackMark>();
    marks->appendPoint(0, {0.0f, 0.0f, 0.0f}, 0.8f, nullptr);
    marks->appendPoint(0, {0.0f, 0.0f, 1.0f}, 0.8f, nullptr);
    marks->appendPoint(0, {0.0f, 0.0f, 2.0f}, 0.0f, nullptr);
    EXPECT_EQ(marks->getDynamicMark(0).count, 0u);
    ASSERT_EQ(staticCount(*marks), 1u);
    const cBlackMark::sStaticMark& s = marks->getStaticMark(0);
    EXPECT_EQ(s.count, 2u);
    EXPECT_EQ(s.age, 0u);
    EXPECT_EQ(alphaOf(s.points[1]), 0u) << "the end fades out";
    marks->update();
    marks->update();
    EXPECT_EQ(marks->getStaticMark(0).age, 2u);

    // Too short (radius 0.45 or less): dropped.
    auto shortMarks = std::make_unique<cBlackMark>();
    shortMarks->appendPoint(0, {0.0f, 0.0f, 0.0f}, 0.8f, nullptr);
    shortMarks->appendPoint(0, {0.0f, 0.0f, 0.3f}, 0.8f, nullptr);
    shortMarks->appendPoint(0, {0.0f, 0.0f, 0.4f}, 0.0f, nullptr);
    EXPECT_EQ(shortMarks->getDynamicMark(0).count, 0u);
    EXPECT_EQ(staticCount(*shortMarks), 0u);

    // A zero strength with no ribbon started starts nothing; a point that is not a number is
    // ignored.
    shortMarks->appendPoint(0, {1.0f, 0.0f, 1.0f}, 0.0f, nullptr);
    shortMarks->appendPoint(0, {std::nanf(""), 0.0f, 1.0f}, 0.5f, nullptr);
    EXPECT_EQ(shortMarks->getDynamicMark(0).count, 0u);
}

TEST(TireMarkRibbon, ASharpTurnEndsTheRibbonAndStartsANewOneJustBehindItsEnd)
{
    auto marks = std::make_unique<cBlackMark>();
    marks->appendPoint(0, {0.0f, 0.0f, 0.0f}, 0.8f, nullptr);
    marks->appendPoint(0, {0.0f, 0.0f, 1.0f}, 0.8f, nullptr);
    // 90 degrees to the side: the cosine 0 is below 0.7.
    marks->appendPoint(0, {1.0f, 0.0f, 1.0f}, 0.6f, nullptr);
    ASSERT_EQ(staticCount(*marks), 1u);
    EXPECT_EQ(marks->getStaticMark(0).count, 2u);
    EXPECT_EQ(alphaOf(marks->getStaticMark(0).points[1]), 0u);
    const cBlackMark::sDynamicMark& r = marks->getDynamicMark(0);
    ASSERT_EQ(r.count, 2u);
    // The new ribbon starts 0.15 behind the old end, along the new way, and runs to the point.
    EXPECT_NEAR(mid(r.points[0]).x, -0.15f, 1e-6f);
    EXPECT_NEAR(mid(r.points[0]).z, 1.0f, 1e-6f);
    EXPECT_NEAR(mid(r.points[1]).x, 1.0f, 1e-6f);
    EXPECT_EQ(alphaOf(r.points[1]), 153u) << "trunc(255 x 0.6)";
}

TEST(TireMarkRibbon, AFullRibbonIsFixedAndGoesOnFromItsLastPoint)
{
    auto marks = std::make_unique<cBlackMark>();
    // A gentle curve: every step turns 5 degrees and adds a point.
    float heading = 0.0f;
    _sVector3d p{0.0f, 0.0f, 0.0f};
    for (uint32_t i = 0; i < cBlackMark::kDYNAMIC_POINTS; ++i) {
        marks->appendPoint(0, p, 0.8f, nullptr);
        heading += 0.0873f;
        p = p + _sVector3d{std::sin(heading), 0.0f, std::cos(heading)};
    }
    const cBlackMark::sDynamicMark& r = marks->getDynamicMark(0);
    ASSERT_EQ(r.count, cBlackMark::kDYNAMIC_POINTS);
    const _sVector3d last = mid(r.points[cBlackMark::kDYNAMIC_POINTS - 1]);
    marks->appendPoint(0, p, 0.8f, nullptr);
    ASSERT_EQ(staticCount(*marks), 1u);
    EXPECT_EQ(marks->getStaticMark(0).count, cBlackMark::kDYNAMIC_POINTS);
    ASSERT_EQ(r.count, 2u);
    EXPECT_NEAR(mid(r.points[0]).x, last.x, 1e-5f);
    EXPECT_NEAR(mid(r.points[0]).z, last.z, 1e-5f);
    // The next full ribbon ends near the first strip and joins it through one bridging point.
    for (uint32_t i = 0; i < cBlackMark::kDYNAMIC_POINTS - 1; ++i) {
        heading += 0.0873f;
        p = p + _sVector3d{std::sin(heading), 0.0f, std::cos(heading)};
        marks->appendPoint(0, p, 0.8f, nullptr);
    }
    EXPECT_EQ(staticCount(*marks), 1u);
    EXPECT_EQ(marks->getStaticMark(0).count, 2 * cBlackMark::kDYNAMIC_POINTS + 1);
}

} // namespace
