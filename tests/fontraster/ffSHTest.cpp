/*
 * Exercises the stem hint store on its own, without a scaler: stems are appended and looked up,
 * mask and counter groups are recorded, and the store is cleared, copied and starved of memory.
 * Stems of both directions share one fixed array, while masks and counters go into a separate
 * growable array that the tests read back by index. Each test builds its own store, so no state
 * carries over from one to the next.
 */
#include "fontraster/ffSH.h"

#include "tests/fontraster/ScalerTestSupport.h"

#include <gtest/gtest.h>

// Named, so that the helpers of each test file stay apart in a unity build.
namespace stemhinttest {

using scalertest::FailingMemory;
using scalertest::Stems;

namespace {

// Copies the record out through the array's own function table. A failed read is reported without
// ending the test, and the caller then gets a zeroed group.
fStemGroup groupAt(ffSH& s, uint32_t i)
{
    fStemGroup g{};
    tagCArray* a = &s.groups.base.base;
    EXPECT_EQ(a->vt->at(a, i, &g), 0);
    return g;
}

// One byte is enough to tell the two masks apart in a record: byte 7 is 1 only in kMaskA, and byte
// 1 is 2 only in kMaskB.
const uint8_t kMaskA[8] = {0x80, 0, 0, 0, 0, 0, 0, 1};
const uint8_t kMaskB[8] = {0x40, 2, 0, 0, 0, 0, 0, 0};

} // namespace

TEST(StemHintStore, ConstructsAsStemHints)
{
    Stems st;
    EXPECT_EQ(st.s.base.vt, &sgStemHint);
    EXPECT_EQ(st.s.base.tag, 0x5354454Du);
    EXPECT_EQ(st.s.base.status, 0);
    EXPECT_EQ(st.s.horizontalCount, 0);
    EXPECT_EQ(st.s.verticalCount, 0);
    EXPECT_EQ(ffSHFromHint(st.hint()), &st.s);
    tagCfHint other;
    ffHint_ct(&other, 0x41424344);
    EXPECT_EQ(ffSHFromHint(&other), nullptr) << "a hint record of another kind is not a store";
    EXPECT_EQ(ffSHFromHint(nullptr), nullptr);
}

TEST(StemHintStore, KeepsHorizontalStemsBeforeVertical)
{
    Stems st;
    const fStem P{64, 640}, Q{128, 640}, R{192, 640}, S{256, 640};
    EXPECT_EQ(ffSHAppendStem(&st.s, P, 0), 0);
    EXPECT_EQ(ffSHAppendStem(&st.s, Q, 0), 1);
    EXPECT_EQ(ffSHAppendStem(&st.s, R, 1), 2);
    // S is inserted after P and Q and pushes R from 2 to 3, so an index returned earlier holds
    // only until the next horizontal append.
    EXPECT_EQ(ffSHAppendStem(&st.s, S, 0), 2);
    EXPECT_EQ(st.s.horizontalCount, 3);
    EXPECT_EQ(st.s.verticalCount, 1);
    const int32_t order[] = {64, 128, 256, 192};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(st.s.stems[i].position, order[i]) << "stem " << i;
}

TEST(StemHintStore, HoldsSixtyFourStemsUntilCleared)
{
    Stems st;
    // Directions alternate, so a horizontal stem lands after the earlier horizontals and a
    // vertical one at the very end: i = 4 returns 2, and i = 5 returns 5 (three horizontals plus
    // two verticals before it).
    for (int32_t i = 0; i < kStemMax; ++i)
        ASSERT_EQ(ffSHAppendStem(&st.s, fStem{i * 64, 64}, i % 2), i % 2 ? i : i / 2)
            << "stem " << i;
    EXPECT_EQ(ffSHAppendStem(&st.s, fStem{0, 64}, 0), -1);
    EXPECT_EQ(ffSHAppendStem(&st.s, fStem{0, 64}, 1), -1);
    EXPECT_EQ(st.s.base.status, 0) << "a refused stem is not an error of the store";
    // An empty store, so that a refusal here can only come from the direction and not from a lack
    // of room.
    Stems other;
    EXPECT_EQ(ffSHAppendStem(&other.s, fStem{0, 64}, 2), -1) << "only directions 0 and 1";
    EXPECT_EQ(ffSHAppendStem(&other.s, fStem{0, 64}, -1), -1);
    EXPECT_EQ(other.s.horizontalCount + other.s.verticalCount, 0);
    EXPECT_EQ(st.s.horizontalCount + st.s.verticalCount, kStemMax);

    st.s.hintClass = 7;
    ffSHRecordMask(&st.s, 0, 0, kMaskA);
    st.s.base.vt->Clear(&st.s.base);
    EXPECT_EQ(st.s.horizontalCount, 0);
    EXPECT_EQ(st.s.verticalCount, 0);
    EXPECT_EQ(st.s.groups.base.base.count, 0u);
    EXPECT_EQ(st.s.hintClass, 7) << "the class survives a clear";
    EXPECT_EQ(ffSHAppendStem(&st.s, fStem{0, 64}, 0), 0);
}

TEST(StemHintStore, FindsStemsAlsoStatedFromTheOtherEnd)
{
    Stems st;
    ffSHAppendStem(&st.s, fStem{300, 20}, 0);
    // A negative width runs downwards: this stem goes from 150 to 100, the same span as {100, 50},
    // which is why the reversed case below finds it at index 1, after the single horizontal stem.
    ffSHAppendStem(&st.s, fStem{150, -50}, 1);
    ffSHAppendStem(&st.s, fStem{400, 30}, 1);
    struct Case
    {
        const char* name;
        fStem stem;
        int32_t direction;
        int32_t expected;
    } cases[] = {
        {"equal horizontal", {300, 20}, 0, 0},
        {"equal vertical", {400, 30}, 1, 2},
        {"reversed span", {100, 50}, 1, 1},
        {"wrong direction", {300, 20}, 1, -1},
        {"absent", {1, 2}, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ffSHGetHintIdx(&st.s, c.stem, c.direction), c.expected) << c.name;
}

TEST(StemHintStore, RecordsMasksInOrderAndCountersInFront)
{
    Stems st;
    ASSERT_EQ(ffSHRecordMask(&st.s, 0, 3, kMaskA), 0);
    ASSERT_EQ(ffSHRecordCounter(&st.s, kMaskB), 0);
    ASSERT_EQ(ffSHRecordMask(&st.s, 1, 0, kMaskB), 0);
    // Counters are put in front and masks at the end, so the list grows as A; B A; B A B; A B A B.
    // Contour -1 marks the counters.
    ASSERT_EQ(ffSHRecordCounter(&st.s, kMaskA), 0);
    ASSERT_EQ(st.s.groups.base.base.count, 4u);
    const fStemGroup g0 = groupAt(st.s, 0), g1 = groupAt(st.s, 1), g2 = groupAt(st.s, 2),
                     g3 = groupAt(st.s, 3);
    EXPECT_EQ(g0.contour, -1);
    EXPECT_EQ(g0.mask[7], 1) << "the later counter comes first";
    EXPECT_EQ(g1.contour, -1);
    EXPECT_EQ(g1.mask[1], 2);
    EXPECT_EQ(g2.contour, 0);
    EXPECT_EQ(g2.point, 3);
    EXPECT_EQ(g3.contour, 1);
    EXPECT_EQ(g3.point, 0);

    // A copy takes the records (counters reversed again), the class, and no stems.
    st.s.hintClass = 12;
    // Gives the source a stem, so that the zero counts in the copy mean something.
    st.h(10, 20);
    ffSH copy;
    ASSERT_EQ(ffSH_cct(&copy, &st.s), 0);
    EXPECT_EQ(copy.base.vt, &sgStemHint);
    EXPECT_EQ(copy.base.tag, kHintTagStem);
    EXPECT_EQ(copy.horizontalCount + copy.verticalCount, 0);
    EXPECT_EQ(copy.hintClass, 12);
    ASSERT_EQ(copy.groups.base.base.count, 4u);
    // The source holds counters A, B and the copy holds B, A, while the masks behind them keep
    // their order.
    EXPECT_EQ(groupAt(copy, 0).mask[1], 2);
    EXPECT_EQ(groupAt(copy, 1).mask[7], 1);
    EXPECT_EQ(groupAt(copy, 2).point, 3);
    EXPECT_EQ(groupAt(copy, 3).contour, 1);
    copy.base.vt->dt(&copy.base);
}

TEST(StemHintStore, OutOfMemoryIsKeptAsTheStoreError)
{
    Stems st;
    {
        FailingMemory none(0);
        EXPECT_EQ(ffSHRecordMask(&st.s, 0, 0, kMaskA), kFgErrNoMemory);
        EXPECT_EQ(ffSHRecordCounter(&st.s, kMaskA), kFgErrNoMemory);
    }
    EXPECT_EQ(st.s.base.status, kFgErrNoMemory);
    EXPECT_EQ(st.s.groups.base.base.count, 0u);
    // Memory back: recording works again; the error stays until the glyph fetch clears it.
    EXPECT_EQ(ffSHRecordMask(&st.s, 0, 0, kMaskA), 0);
    // A later success does not reset the status, so the status alone does not tell whether the
    // latest call failed.
    EXPECT_EQ(st.s.base.status, kFgErrNoMemory);

    // A copy that cannot allocate its records fails cleanly.
    ffSH copy;
    {
        FailingMemory none(0);
        // The source holds one record by now, so the copy has something to allocate.
        EXPECT_EQ(ffSH_cct(&copy, &st.s), kFgErrNoMemory);
    }
}

} // namespace stemhinttest
