// The corner table: its file written and read again, damaged files, and the look-up of the next
// corner in both directions.
#include "app/base/cCornerSegment.h"
#include "tests/app/base/AppBaseTestSupport.h"
#include "tests/app/base/UtilityImages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using app_base_test::Bytes;
using app_base_test::Corner;
using app_base_test::cornerFile;

// Ordered by position and without overlap; the look-up rows below depend on these exact bounds.
// The first two numbers of a row are side and start, then end and apex, so the second corner runs
// from 40 to 60 with its apex at 50.
const std::vector<Corner> kCorners = {{0, 10, 20, 15}, {1, 40, 60, 50}, {0, 80, 95, 90}};

void loadTable(cCornerSegment* segment, const std::vector<Corner>& corners)
{
    const Bytes bytes = cornerFile(corners);
    EXPECT_TRUE(segment->loadFromMemory(bytes.data(), bytes.size()));
}

TEST(CornerSegment, SavedFileLoadsToTheSameRecords)
{
    app_base_test::TempFolder folder;
    cCornerSegment segment;
    // The cast reads the test's own records as the class's, so Corner and CORNER must keep the
    // same layout.
    segment.assign(reinterpret_cast<const cCornerSegment::CORNER*>(kCorners.data()),
                   int32_t(kCorners.size()));
    const std::string path = folder.at("corner.bin");
    ASSERT_TRUE(segment.save(path.c_str()));
    const std::string written = app_base_test::TempFolder::read(path);
    // Comparing with cornerFile's bytes pins the format itself; a round trip alone would also pass
    // if save and load shared one mistake.
    const Bytes expected = cornerFile(kCorners);
    EXPECT_EQ(Bytes(written.begin(), written.end()), expected) << "version 0x00010000, LE records";
    cCornerSegment again;
    ASSERT_TRUE(again.load(path.c_str()));
    // Fatal on purpose: the loop below indexes three records and must not run on a shorter table.
    ASSERT_EQ(again.count, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(again.corners[i].side, kCorners[i].side);
        EXPECT_EQ(again.corners[i].start, kCorners[i].start);
        EXPECT_EQ(again.corners[i].end, kCorners[i].end);
        EXPECT_EQ(again.corners[i].apex, kCorners[i].apex);
    }
    // Loading into a filled object that then fails must leave it empty, not holding the three
    // earlier corners.
    EXPECT_FALSE(again.load(folder.at("missing.bin").c_str()));
    EXPECT_EQ(again.count, 0) << "the old records are gone";
    EXPECT_FALSE(segment.save(folder.at("no/such/folder.bin").c_str()));
}

struct DamageCase
{
    // Becomes part of the test's name, so it must be unique in the list and hold only letters,
    // digits and underscores.
    const char* name;
    Bytes bytes;
    bool read;
    int32_t count;
};

class CornerFileDamage : public ::testing::TestWithParam<DamageCase>
{};

TEST_P(CornerFileDamage, CountIsHeldAgainstTheFile)
{
    const DamageCase& c = GetParam();
    cCornerSegment segment;
    EXPECT_EQ(segment.loadFromMemory(c.bytes.data(), c.bytes.size()), c.read);
    EXPECT_EQ(segment.count, c.count);
    // An accepted file with zero corners still has a non-null table, so a null pointer marks a
    // refused file and not an empty one.
    EXPECT_EQ(segment.corners == nullptr, !c.read);
}

// The second argument of cornerFile replaces the count in the header while the records stay. With
// three records, a count of 2 is accepted and the third is ignored, but 4 is refused. 0x7FFFFFFF
// would overflow a 32-bit size calculation, and -1 would turn huge if taken as unsigned. The
// five-byte header ends inside the count.
INSTANTIATE_TEST_SUITE_P(
    Files, CornerFileDamage,
    ::testing::Values(DamageCase{"Good", cornerFile(kCorners), true, 3},
                      DamageCase{"Empty", cornerFile({}), true, 0},
                      DamageCase{"TrailingBytesIgnored", cornerFile(kCorners, 2), true, 2},
                      DamageCase{"CountBeyondTheRecords", cornerFile(kCorners, 4), false, 0},
                      DamageCase{"HugeCount", cornerFile(kCorners, 0x7FFFFFFF), false, 0},
                      DamageCase{"NegativeCount", cornerFile(kCorners, -1), false, 0},
                      DamageCase{"CutRecord",
                                 [] {
                                     Bytes b = cornerFile(kCorners);
                                     // One byte less leaves the third record incomplete while the
                                     // header still says 3, so the whole file is refused and the
                                     // two complete records are not kept.
                                     b.pop_back();
                                     return b;
                                 }(),
                                 false, 0},
                      DamageCase{"ShortHeader", Bytes{0, 0, 1, 0, 3}, false, 0}),
    [](const ::testing::TestParamInfo<DamageCase>& row) { return std::string(row.param.name); });

struct NextCase
{
    const char* name;
    long index;
    COURSE_DIRECTION direction;
    int corner; // index in kCorners, -1 none
};

class NextCorner : public ::testing::TestWithParam<NextCase>
{};

TEST_P(NextCorner, FindsTheComingCorner)
{
    const NextCase& c = GetParam();
    cCornerSegment segment;
    loadTable(&segment, kCorners);
    const cCornerSegment::CORNER* found = segment.getNextCorner(c.index, c.direction);
    // Compares addresses, so the result must point into the segment's own table; a copy with equal
    // fields would fail.
    const cCornerSegment::CORNER* expected = c.corner < 0 ? nullptr : segment.corners + c.corner;
    EXPECT_EQ(found, expected);
}

// Forward picks the first corner whose end is not below the index: 60 still gives corner 1, 61
// gives corner 2, and 96 is past the last end, 95. Reverse picks the last corner whose start is
// not above the index: 40 gives corner 1, 39 gives corner 0, and 9 is before the first start, 10.
INSTANTIATE_TEST_SUITE_P(Lookups, NextCorner,
                         ::testing::Values(NextCase{"ForwardBeforeTheFirst", 0, 1, 0},
                                           NextCase{"ForwardInsideACorner", 45, 1, 1},
                                           NextCase{"ForwardAtAnExit", 60, 1, 1},
                                           NextCase{"ForwardJustAfterAnExit", 61, 1, 2},
                                           NextCase{"ForwardBeyondEveryExit", 96, 1, -1},
                                           NextCase{"ReverseAfterTheLast", 200, 0, 2},
                                           NextCase{"ReverseAtAnEntry", 40, 0, 1},
                                           NextCase{"ReverseJustBeforeAnEntry", 39, 0, 0},
                                           NextCase{"ReverseBeforeEveryEntry", 9, 0, -1},
                                           NextCase{"OtherDirectionIsReverse", 85, 2, 2}),
                         [](const ::testing::TestParamInfo<NextCase>& row) {
                             return std::string(row.param.name);
                         });

TEST(CornerSegment, EmptyTableHasNoNextCorner)
{
    // Nothing is loaded here, so the look-up has to cope with a newly constructed object.
    cCornerSegment segment;
    EXPECT_EQ(segment.getNextCorner(0, 1), nullptr);
    EXPECT_EQ(segment.getNextCorner(0, 0), nullptr);
}

} // namespace
