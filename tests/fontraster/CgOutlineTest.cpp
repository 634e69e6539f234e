// The outline store: contours of 28-byte points in one array, cursors and copies.
#include "fontraster/CgOutline.h"
#include "tests/fontraster/FontTestSupport.h"
#include "tests/fontraster/ScalerTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

tagCgPoint pointAt(int32_t type, int32_t x)
{
    // Starts from the fresh point, so the fields not named here hold its defaults; x serves the
    // tests as a point's identity.
    tagCgPoint p = fGlPt_ct();
    p.type = type;
    p.x = x;
    return p;
}

// An outline with contours of the given sizes; point x numbers them in order.
void fill(tagCgOutline* outline, const std::vector<uint32_t>& sizes)
{
    int32_t n = 0;
    for (uint32_t size : sizes) {
        const int32_t c = fgOutAddContour(outline);
        ASSERT_GE(c, 0);
        // The position 0xFFFFFFFF lies past the end and is clamped, so each point is appended. The
        // temporary behind the cast lives through the call. A contour's first point has type 0,
        // the others type 1.
        for (uint32_t i = 0; i < size; ++i)
            ASSERT_EQ(fgOutInsertPoint(outline, uint32_t(c), 0xFFFFFFFF,
                                       &(const tagCgPoint&)pointAt(i ? 1 : 0, n++), nullptr),
                      0);
    }
}

std::vector<int32_t> xs(tagCgOutline* outline)
{
    std::vector<int32_t> out;
    for (uint32_t c = 0; c < outline->contourCount; ++c) {
        tagCgOutlineCursor cursor{};
        fgOutBegin(outline, c, &cursor);
        // fgOutBegin leaves the cursor alone for an empty contour, so the size has to bound the
        // loop.
        for (uint32_t i = 0; i < fgOutSize(outline, c); ++i) {
            out.push_back(fgOutAt(outline, &cursor)->x);
            fgOutSeek(outline, &cursor, 1);
        }
    }
    return out;
}

TEST(CgOutline, FreshPointAndLimits)
{
    const tagCgPoint p = fGlPt_ct();
    EXPECT_EQ(p.type, kGlPtNone);
    EXPECT_EQ(p.c2y, 0);
    tagCgOutline outline;
    ASSERT_EQ(fgOut_ct(&outline, 1000, nullptr), 0);
    EXPECT_EQ(outline.pointSize, 28);
    for (uint32_t i = 0; i < kOutlineMaxContours; ++i)
        EXPECT_EQ(fgOutAddContour(&outline), int32_t(i));
    EXPECT_EQ(fgOutAddContour(&outline), -1);
    EXPECT_EQ(outline.contourCount, 72u);
    // With 72 contours the valid indexes are 0 to 71. Inserting beyond them is an error, while
    // asking for a size simply gives 0.
    EXPECT_EQ(fgOutInsertPoint(&outline, 72, 0, &p, nullptr), -1);
    EXPECT_EQ(fgOutSize(&outline, 80), 0u);
    fgOut_dt(&outline);
}

TEST(CgOutline, InsertingMovesLaterContoursAndClampsThePosition)
{
    tagCgOutline outline;
    fgOut_ct(&outline, 1000, nullptr);
    fill(&outline, {2, 3});
    tagCgOutlineCursor cursor{};
    fgOutBegin(&outline, 1, &cursor);
    EXPECT_EQ(cursor.cursor.index, 2u);
    const tagCgPoint extra = pointAt(1, 99);
    tagCgOutlineCursor out{};
    // Contour 0 has two points, so position 1000 becomes 2 and out reports the place really used.
    // Contour 1 shifts from index 2 to 3 in the shared array but keeps its points, the first still
    // x 2.
    EXPECT_EQ(fgOutInsertPoint(&outline, 0, 1000, &extra, &out), 0);
    EXPECT_EQ(out.position, 2u);
    EXPECT_EQ(out.contour, 0u);
    fgOutBegin(&outline, 1, &cursor);
    EXPECT_EQ(cursor.cursor.index, 3u);
    EXPECT_EQ(fgOutAt(&outline, &cursor)->x, 2);
    EXPECT_EQ(xs(&outline), (std::vector<int32_t>{0, 1, 99, 2, 3, 4}));
    uint8_t* storage = outline.points->storage;
    EXPECT_EQ(reinterpret_cast<uint8_t*>(fgOutGetArray(&outline, 0)), storage);
    fgOut_dt(&outline);
}

// Reserved points are counted in their contour and lie where appended points would; where
// they cannot go in place the outline stays as it was.
TEST(CgOutline, ReservedPointsGoInPlaceAtTheEndOnly)
{
    // Room for six points, of which three are used. The cases share this outline and depend on
    // their order: 4 exceeds the 3 left, 2 is granted, and then only 1 is left for the last case.
    scalertest::FixedOutline<6> fixed;
    tagCgOutline& outline = fixed.o;
    fill(&outline, {2, 1});
    struct Case
    {
        const char* name;
        uint32_t contour, n;
        bool granted;
    };
    const Case cases[] = {
        {"an earlier contour: its end is not the array's", 0, 1, false},
        {"a contour that does not exist", 2, 1, false},
        {"more than the room left", 1, 4, false},
        {"the last contour, within the room", 1, 2, true},
        {"the last contour, more than the one left", 1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int32_t> before = xs(&outline);
        tagCgPoint* slot = fgOutReservePoints(&outline, c.contour, c.n);
        ASSERT_EQ(slot != nullptr, c.granted);
        if (!c.granted) {
            EXPECT_EQ(xs(&outline), before);
            continue;
        }
        // The slot directly follows the three used points. Its points already count in the
        // contour, so the caller must fill them before anything reads the outline.
        EXPECT_EQ(slot, &fixed.storage[3]);
        slot[0] = pointAt(1, 10);
        slot[1] = pointAt(1, 11);
        EXPECT_EQ(fgOutSize(&outline, 1), 3u);
        EXPECT_EQ(xs(&outline), (std::vector<int32_t>{0, 1, 2, 10, 11}));
    }
    // An array without storage of its own grants nothing either.
    tagCgOutline bare;
    // Zero capacity and null storage: the contour added below is valid and the last one, so only
    // the missing storage can cause the refusal.
    tagCStaticArray none;
    ASSERT_EQ(f_stat_ar_ct_2(&none, sizeof(tagCgPoint), 0, nullptr), 0);
    ASSERT_EQ(fgOut_ct(&bare, 1000, &none), 0);
    ASSERT_EQ(fgOutAddContour(&bare), 0);
    EXPECT_EQ(fgOutReservePoints(&bare, 0, 1), nullptr);
    EXPECT_EQ(fgOutSize(&bare, 0), 0u);
    fgOut_dt(&bare);
}

TEST(CgOutline, ArrayOfTheThirdContourLiesAfterTheFirstTwo)
{
    tagCgOutline outline;
    fgOut_ct(&outline, 1000, nullptr);
    fill(&outline, {2, 3, 1});
    // Five points of 28 bytes come before the third contour: 5 * 28 = 140.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(fgOutGetArray(&outline, 2)) - outline.points->storage,
              140);
    // An empty contour leaves the cursor alone.
    fgOutAddContour(&outline);
    // Recognisable values, so that a write by fgOutBegin would show.
    tagCgOutlineCursor cursor{5, 6, {7, nullptr}, nullptr};
    fgOutBegin(&outline, 3, &cursor);
    EXPECT_EQ(cursor.contour, 5u);
    EXPECT_EQ(cursor.cursor.index, 7u);
    fgOut_dt(&outline);
}

TEST(CgOutline, RemovingPointsAndContours)
{
    tagCgOutline outline;
    fgOut_ct(&outline, 1000, nullptr);
    fill(&outline, {2, 3, 4});
    EXPECT_EQ(fgOutRemoveContour(&outline, 1), 0);
    EXPECT_EQ(outline.contourCount, 2u);
    EXPECT_EQ(fgOutSize(&outline, 0), 2u);
    EXPECT_EQ(fgOutSize(&outline, 1), 4u);
    EXPECT_EQ(outline.points->base.count, 6u);
    EXPECT_EQ(xs(&outline), (std::vector<int32_t>{0, 1, 5, 6, 7, 8}));
    // The former contour 2 has moved down to index 1, so index 2 no longer exists.
    EXPECT_EQ(fgOutRemoveContour(&outline, 2), -1);
    tagCgOutlineCursor cursor{};
    fgOutBegin(&outline, 1, &cursor);
    fgOutSeek(&outline, &cursor, 1);
    EXPECT_EQ(fgOutRemovePoint(&outline, &cursor), 0);
    EXPECT_EQ(xs(&outline), (std::vector<int32_t>{0, 1, 5, 7, 8}));
    // The contour now holds 5, 7 and 8 at positions 0 to 2, so 3 is one past its end.
    cursor.position = 3;
    EXPECT_EQ(fgOutRemovePoint(&outline, &cursor), -1);
    fgOut_dt(&outline);
}

TEST(CgOutline, CopyHasTheSameContoursInItsOwnArray)
{
    tagCgOutline source;
    fgOut_ct(&source, 2048, nullptr);
    // The empty contour in the middle checks that the counts are copied and not only the points.
    fill(&source, {3, 0, 5});
    tagCgOutline copy;
    ASSERT_EQ(fgOut_cct(&copy, &source), 0);
    EXPECT_EQ(copy.unitsPerEm, 2048);
    ASSERT_EQ(copy.contourCount, 3u);
    EXPECT_EQ(copy.contourPoints[0], 3u);
    EXPECT_EQ(copy.contourPoints[1], 0u);
    EXPECT_EQ(copy.contourPoints[2], 5u);
    EXPECT_EQ(xs(&copy), xs(&source));
    EXPECT_NE(copy.points->storage, source.points->storage);
    // The copy has to point at the array inside itself; taking over the source's pointer would
    // make both outlines release one storage.
    EXPECT_EQ(copy.points, &copy.own.base);
    fgOut_dt(&copy);
    {
        fonttest::FailingAllocator failing(1);
        EXPECT_EQ(fgOut_cct(&copy, &source), kFgErrNoMemory);
        // The failed copy has no contours and holds no memory, so it is not destroyed here.
        EXPECT_EQ(copy.contourCount, 0u);
        EXPECT_EQ(failing.live(), 0);
    }
    fgOut_dt(&source);
}

TEST(CgOutline, ClearKeepsTheStorageForTheNextGlyph)
{
    tagCDynamicArray supplied;
    ASSERT_EQ(f_dy_ar_ct(&supplied, 28, 256, 16, 1), 0);
    tagCgOutline outline;
    ASSERT_EQ(fgOut_ct(&outline, 1000, &supplied.base), 0);
    EXPECT_EQ(outline.points, &supplied.base);
    fill(&outline, {256});
    fgOutClear(&outline);
    EXPECT_EQ(outline.contourCount, 0u);
    {
        // Refuses the first allocation, so the refill passes only if the 256 places survived the
        // clear.
        fonttest::FailingAllocator failing(1);
        fill(&outline, {256});
        EXPECT_EQ(failing.calls(), 0u);
        // The 257th point needs growth, which fails cleanly.
        const tagCgPoint p = fGlPt_ct();
        EXPECT_EQ(fgOutInsertPoint(&outline, 0, 0xFFFFFFFF, &p, nullptr), kFgErrNoMemory);
        EXPECT_EQ(supplied.base.error, kFgErrNoMemory);
        // The failed insert reports its error in the return value and in the array, and the 256
        // points stay counted.
        EXPECT_EQ(fgOutSize(&outline, 0), 256u);
    }
    fgOut_dt(&outline); // frees the supplied array's storage too
    EXPECT_EQ(supplied.base.storage, nullptr);
    supplied.base.base.vt->dt(&supplied.base.base);
}

} // namespace
