// Draw packets: the shared pool and its cursor, the 64-bit keys of every kind with their depth
// orders, state ids and clamping, the fixed callback keys, the packet helpers, and the sort.
#include "engine/scene/scene/sScenePacket.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "engine/render/sScene.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sEngineHooks.h"

namespace scenepackettest {
namespace {

// Checks packet handling at three levels: the static packet pool, the pure key computation, and
// the list a manager builds and sorts. The fixture tests share the pool's cursor and the overflow
// flag, so the fixture resets both around each test and gives each its own manager. Key tests
// compare computed keys with hand-built bit patterns, and callback tests queue packets and read
// the manager's list back. The QuickSort tests need no manager: they build local packets, sort an
// array of pointers to them, and compare the result with a standard library sort or a written-out
// order.
constexpr float kMinDepth = 1.0f / 8388608.0f;
// The depth limits are 2^-23 and 1 - 2^-23, both exact in a float. Scaled by 2^27 they give 16 and
// 2^27 - 16, so a clamped depth never becomes 0 and never spills past its 27 bits.
constexpr float kMaxDepth = 1.0f - 1.0f / 8388608.0f;

class ScenePacketFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pool cursor and the flag are static, so whatever ran earlier in the process could
        // have moved them. Tests that expect packet_list[0] from the first take depend on this
        // reset.
        scenePacket::rewind();
        _sScene::bPacketOverflow = false;
    }
    void TearDown() override
    {
        manager.terminate();
        scenePacket::rewind();
        _sScene::bPacketOverflow = false;
    }
    // googletest builds a new fixture object for each test, so no list or queued packet carries
    // over through this member.
    _sSceneManager manager;
};

// ---- Pool ----

TEST_F(ScenePacketFixture, PoolHandsOutPacketsInOrderAndRewinds)
{
    scenePacket* a = scenePacket::take();
    scenePacket* b = scenePacket::take();
    ASSERT_EQ(a, &scenePacket::packet_list[0]);
    ASSERT_EQ(b, &scenePacket::packet_list[1]);
    EXPECT_EQ(scenePacket::getUsedNumber(), 2u);
    scenePacket::rewind();
    EXPECT_EQ(scenePacket::pPacketData, &scenePacket::packet_list[0]);
    EXPECT_EQ(scenePacket::take(), a) << "the pool starts over after a rewind";
}

// Pool packets are reused, so stale fields would leak into the next use. The test dirties a
// packet, rewinds, and takes the same address again; only the state at the moment of taking
// counts, not which of the two calls does the clearing.
TEST_F(ScenePacketFixture, TakenPacketIsCleared)
{
    scenePacket* a = scenePacket::take();
    a->type = scenePacket::kTYPE_MODEL;
    a->key = 77;
    a->ignore = 1;
    a->usShapeCount = 3;
    scenePacket::rewind();
    scenePacket* again = scenePacket::take();
    ASSERT_EQ(again, a);
    EXPECT_EQ(again->type, 0u);
    EXPECT_EQ(again->key, 0u);
    EXPECT_EQ(again->ignore, 0u);
    EXPECT_EQ(again->usShapeCount, 0u);
    EXPECT_EQ(again->pModel, nullptr);
}

TEST_F(ScenePacketFixture, UsedUpPoolRefusesUntilRewound)
{
    for (uint32_t n = 0; n < scenePacket::kPOOL_PACKETS; ++n)
        ASSERT_NE(scenePacket::take(), nullptr) << "packet " << n;
    // A refused take must not advance the cursor. The second refusal and the pointer check below
    // show that it stays exactly one past the last packet, from where a rewind makes the pool
    // usable again.
    EXPECT_EQ(scenePacket::take(), nullptr);
    EXPECT_EQ(scenePacket::take(), nullptr) << "the cursor stays at the end";
    EXPECT_EQ(scenePacket::pPacketData, scenePacket::packet_list + scenePacket::kPOOL_PACKETS);
    scenePacket::rewind();
    EXPECT_NE(scenePacket::take(), nullptr);
}

TEST_F(ScenePacketFixture, SceneInitializePacketRewindsThroughTheHook)
{
    // Asserted rather than expected, because the call below reaches the pool through this pointer.
    ASSERT_NE(g_engineHooks.pInitializePacket, nullptr) << "the managers fill the pool's hook";
    scenePacket::take();
    scenePacket::take();
    _sScene::initializePacket();
    EXPECT_EQ(scenePacket::getUsedNumber(), 0u);
}

// ---- Keys ----

struct KeyRow
{
    const char* name;
    // Passed to getSortKey as it stands, so rows may hold values outside 0 to 1 to exercise the
    // clamping.
    float depth;
    uint32_t kind;
    uint32_t group;
    // Only the low 17 bits reach the key: 0xFFFE0001 is stored as 1.
    uint32_t stateId;
    // Kind fills bits 60 to 63 and group bits 44 to 59. In the 44 bits below, opaque kinds put the
    // state at bit 27 above the depth, while transparent kinds put the reversed depth at bit 17
    // above the state. The order of the fields is the order of sorting, since keys compare as
    // plain integers.
    uint64_t key;
};

// D = truncate(d x 2^27), D' = truncate((1 - d) x 2^27).
const KeyRow kKeyRows[] = {
    {"opaque, depth half", 0.5f, 0, 0, 0, 0x0000000004000000ull},
    {"opaque with group and state", 0.25f, 0, 0x1234, 0x1ABCD,
     (0x1234ull << 44) | (0x1ABCDull << 27) | 0x2000000ull},
    {"punch-through, state masked to 17 bits", 0.5f, 1, 0, 0xFFFE0001u,
     (1ull << 60) | (0x1ull << 27) | 0x4000000ull},
    {"transparent, depth quarter", 0.25f, 2, 0, 0, (2ull << 60) | (0x6000000ull << 17)},
    {"transparent with state", 0.75f, 2, 7, 0x155,
     (2ull << 60) | (7ull << 44) | (0x2000000ull << 17) | 0x155},
    {"2D opaque", 0.5f, 3, 0, 0, (3ull << 60) | 0x4000000ull},
    {"2D punch-through", 0.5f, 4, 0, 0, (4ull << 60) | 0x4000000ull},
    {"2D transparent", 0.5f, 5, 0, 0, (5ull << 60) | (0x4000000ull << 17)},
    {"kind 8 is transparent", 0.5f, 8, 0, 0, (8ull << 60) | (0x4000000ull << 17)},
    {"kind 11 is transparent", 0.5f, 11, 0, 0, (11ull << 60) | (0x4000000ull << 17)},
    {"kind 14 is transparent", 0.5f, 14, 0, 0, (14ull << 60) | (0x4000000ull << 17)},
    {"kind 15 is not", 0.5f, 15, 0, 0, (15ull << 60) | 0x4000000ull},
    {"smallest depth", kMinDepth, 0, 0, 0, 16},
    {"largest depth, transparent", kMaxDepth, 2, 0, 0, (2ull << 60) | (16ull << 17)},
    {"largest depth fits 27 bits", kMaxDepth, 0, 0, 0, (1ull << 27) - 16},
    {"depth 0 stored as 2^-23", 0.0f, 0, 0, 0, 16},
    {"depth above 1 stored as 1 - 2^-23", 3.0f, 0, 0, 0, (1ull << 27) - 16},
    {"negative depth, transparent, cannot reach the group", -2.0f, 2, 0, 0,
     (2ull << 60) | (((1ull << 27) - 16) << 17)},
    {"group above 16 bits cannot reach the kind", 0.5f, 0, 0x1FFFF, 0,
     (0xFFFFull << 44) | 0x4000000ull},
    {"kind above 15 keeps its low bits", 0.5f, 0x13, 0, 0, (3ull << 60) | 0x4000000ull},
};

// Worked example: depth 0.25 with a transparent kind gives (1 - 0.25) x 2^27 = 0x6000000, shifted
// left by 17. The same depth with an opaque kind gives 0x2000000 in the lowest bits. The rows with
// oversized group, kind or state check that each field is masked before it is shifted, so it can't
// change its neighbour.
TEST_F(ScenePacketFixture, SortKeyLayoutByKind)
{
    for (const KeyRow& row : kKeyRows)
        EXPECT_EQ(manager.getSortKey(row.depth, row.kind, row.group, row.stateId), row.key)
            << row.name << std::hex << ": got 0x"
            << manager.getSortKey(row.depth, row.kind, row.group, row.stateId);
}

TEST_F(ScenePacketFixture, NanDepthGivesAValidKey)
{
    // Comparisons with NaN are false, so a clamp has to be written to catch it, and converting NaN
    // to an integer is undefined in C++. The expected 16 means that it is stored as the smallest
    // depth.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(manager.getSortKey(nan, 0, 0, 0), 16u);
    EXPECT_EQ(manager.getSortKey(nan, 2, 0, 0) >> 60, 2u);
}

TEST_F(ScenePacketFixture, OpaqueKeysRunFrontToBackTransparentBackToFront)
{
    for (uint32_t kind = 0; kind < 16; ++kind) {
        // Group and state are the same in both keys, so only the depth field can decide the
        // comparison.
        const uint64_t nearKey = manager.getSortKey(0.1f, kind, 3, 0);
        const uint64_t farKey = manager.getSortKey(0.9f, kind, 3, 0);
        // Picks kinds 2, 5, 8, 11 and 14, the last of each group of three. Kind 15 starts a new
        // group and sorts like an opaque one.
        const bool transparent = kind % 3 == 2 && kind < 15;
        if (transparent) {
            EXPECT_GT(nearKey, farKey) << "kind " << kind << ": the far packet sorts first";
        } else {
            EXPECT_LT(nearKey, farKey) << "kind " << kind << ": the near packet sorts first";
        }
    }
}

TEST_F(ScenePacketFixture, OpaqueKeysOrderByStateBeforeDepth)
{
    // One step of state is worth 2^27, more than the largest depth value, so state 1 at depth 0.9
    // still comes before state 2 at depth 0.1.
    EXPECT_LT(manager.getSortKey(0.9f, 0, 0, 1), manager.getSortKey(0.1f, 0, 0, 2));
    // Transparent: depth first, the state only breaks ties.
    EXPECT_LT(manager.getSortKey(0.9f, 2, 0, 2), manager.getSortKey(0.1f, 2, 0, 1));
    // At equal depths the reversed depth fields match, which leaves the state in the low 17 bits
    // to decide.
    EXPECT_LT(manager.getSortKey(0.5f, 2, 0, 1), manager.getSortKey(0.5f, 2, 0, 2));
}

TEST_F(ScenePacketFixture, GroupOrdersBeforeDepthAndKindBeforeGroup)
{
    // The left key has every lower field at its maximum and the right one has them at their
    // minimum, so only the higher field can make the left key smaller. The next line does the same
    // one level up, with kind over group.
    EXPECT_LT(manager.getSortKey(kMaxDepth, 0, 1, 0x1FFFF), manager.getSortKey(kMinDepth, 0, 2, 0));
    EXPECT_LT(manager.getSortKey(kMaxDepth, 0, 0xFFFF, 0x1FFFF), manager.getSortKey(0.0f, 1, 0, 0));
}

// ---- Callback keys ----

struct CallbackRow
{
    const char* name;
    uint32_t type;
    // Most of these are a bare kind in the top four bits. A key from getSortKey has a depth field
    // of at least 16, so such a callback lands strictly ahead of the packets of its kind, even
    // those with group 0 and state 0.
    uint64_t key;
};

const CallbackRow kCallbackRows[] = {
    {"type 0: first 2D pass", 0, 0x3000000000000000ull},
    {"type 1: kind 6", 1, 0x6000000000000000ull},
    {"type 2: kind 9", 2, 0x9000000000000000ull},
    {"type 3: kind 12", 3, 0xC000000000000000ull},
    {"type 4: kind 15", 4, 0xF000000000000000ull},
    {"type 0x101: 3D transparent pass", 0x101, 0x2000000000000000ull},
    {"type 0x102: after the opaque groups", 0x102, 0x0FFFF00008000000ull},
    {"type 0x103: as type 0", 0x103, 0x3000000000000000ull},
    {"type 5: first of all", 5, 0},
    {"type 0x100: first of all", 0x100, 0},
    {"type 0xFFFFFFFF: first of all", 0xFFFFFFFFu, 0},
};

// The sort and list tests need just a known function address to queue and compare; nothing here
// runs the callback.
void noop(void*) {}

TEST_F(ScenePacketFixture, CallbackKeysByType)
{
    ASSERT_TRUE(manager.createPacketList(64));
    int data = 0;
    // The list is read back without sorting, so entry n still belongs to row n. The count is
    // asserted first because it also bounds the index into kCallbackRows.
    for (const CallbackRow& row : kCallbackRows)
        manager.addCallBack(row.type, &noop, &data);
    ASSERT_EQ(manager.getPacketNumber(), std::size(kCallbackRows));
    for (uint32_t n = 0; n < manager.getPacketNumber(); ++n) {
        const scenePacket* p = manager.getPacketList()[n];
        EXPECT_EQ(p->key, kCallbackRows[n].key) << kCallbackRows[n].name;
        EXPECT_EQ(p->type, scenePacket::kTYPE_CALLBACK) << kCallbackRows[n].name;
        EXPECT_EQ(p->ignore, 0u) << kCallbackRows[n].name;
        EXPECT_EQ(p->pCallback, &noop) << kCallbackRows[n].name;
        EXPECT_EQ(p->pCallbackData, &data) << kCallbackRows[n].name;
    }
}

TEST_F(ScenePacketFixture, AfterOpaqueCallbackSitsBetweenOpaqueGroupsAndPunchThrough)
{
    // Decodes as kind 0, group 0xFFFF, state 1, depth 0. It therefore follows group 0xFFFF with
    // state 0 even at the largest depth, and precedes state 1 at the smallest depth, whose key is
    // 16 higher.
    const uint64_t callback = 0x0FFFF00008000000ull;
    EXPECT_GT(callback, manager.getSortKey(kMaxDepth, 0, 0xFFFE, 0x1FFFF));
    EXPECT_GT(callback, manager.getSortKey(kMaxDepth, 0, 0xFFFF, 0));
    EXPECT_LT(callback, manager.getSortKey(kMinDepth, 0, 0xFFFF, 1)) << "state id 1 comes after";
    EXPECT_LT(callback, manager.getSortKey(kMinDepth, 1, 0, 0));
}

TEST_F(ScenePacketFixture, SortAttrAndIgnoreHelpers)
{
    scenePacket p{};
    // Kind 11 sets the top bit of the key, and the group and state fields are all ones. The read
    // must then yield exactly 11, with no sign extension and nothing taken from the group bits.
    p.key = manager.getSortKey(0.5f, 11, 0xFFFF, 0x1FFFF);
    EXPECT_EQ(_sSceneManager::getPacketSortAttr(&p), 11u);
    _sSceneManager::enablePacketIgnore(&p, true);
    EXPECT_NE(p.ignore, 0u);
    _sSceneManager::enablePacketIgnore(&p, false);
    EXPECT_EQ(p.ignore, 0u);
}

// ---- Sort ----

std::vector<uint64_t> sortedKeys(std::vector<uint64_t> keys)
{
    // Sized once up front: the list holds pointers into this vector, and growing it later would
    // leave them dangling.
    std::vector<scenePacket> packets(keys.size());
    std::vector<scenePacket*> list;
    for (size_t n = 0; n < keys.size(); ++n) {
        packets[n].key = keys[n];
        list.push_back(&packets[n]);
    }
    // QuickSort takes an inclusive upper index, hence the size minus 1. An empty list has no last
    // index, so the call is skipped.
    if (!list.empty())
        QuickSort(list.data(), 0, static_cast<int32_t>(list.size()) - 1);
    std::vector<uint64_t> out;
    for (const scenePacket* p : list)
        out.push_back(p->key);
    return out;
}

struct SortRow
{
    const char* name;
    std::vector<uint64_t> keys;
};

// Keys with bit 63 set, which kinds 8 and up produce, must sort last. A signed comparison would
// put 0x8000000000000000 ahead of 0.
TEST(QuickSort, SortsAscendingUnsigned)
{
    const SortRow rows[] = {
        {"empty", {}},
        {"one", {5}},
        {"two in order", {1, 2}},
        {"two reversed", {2, 1}},
        {"all equal", {4, 4, 4, 4, 4}},
        {"duplicates", {3, 1, 3, 2, 1, 3, 2}},
        {"descending", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {"top bit set is the largest", {0x8000000000000000ull, 1, 0xFFFFFFFFFFFFFFFFull, 0}},
        {"organ pipe", {1, 3, 5, 7, 9, 8, 6, 4, 2, 0}},
    };
    for (const SortRow& row : rows) {
        std::vector<uint64_t> expected = row.keys;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sortedKeys(row.keys), expected) << row.name;
    }
}

TEST(QuickSort, LargeRandomAndPatternedLists)
{
    // The fixed seed gives the same lists on each run, so a failure can be repeated. The other two
    // patterns add heavy repetition: just four distinct values, and a ramp that restarts every 37
    // entries.
    std::mt19937_64 rng(12345);
    for (size_t n : {3u, 17u, 1000u, 4096u}) {
        std::vector<uint64_t> random(n), fewValues(n), sawtooth(n);
        for (size_t i = 0; i < n; ++i) {
            random[i] = rng();
            fewValues[i] = rng() % 4;
            sawtooth[i] = i % 37;
        }
        for (const auto* keys : {&random, &fewValues, &sawtooth}) {
            std::vector<uint64_t> expected = *keys;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(sortedKeys(*keys), expected) << "n = " << n;
        }
    }
}

TEST(QuickSort, SortsOnlyTheInclusiveRange)
{
    std::vector<scenePacket> packets(6);
    // The 9 and the 0 at the ends are both out of place for an ascending order, so a sort that
    // strayed outside entries 1 to 4 would move them and show up.
    const uint64_t keys[] = {9, 5, 4, 3, 2, 0};
    std::vector<scenePacket*> list;
    for (size_t n = 0; n < 6; ++n) {
        packets[n].key = keys[n];
        list.push_back(&packets[n]);
    }
    QuickSort(list.data(), 1, 4);
    const uint64_t expected[] = {9, 2, 3, 4, 5, 0};
    for (size_t n = 0; n < 6; ++n)
        EXPECT_EQ(list[n]->key, expected[n]) << "entry " << n;
    // Lower index above upper is an empty range, and equal indices are a range of one entry.
    QuickSort(list.data(), 3, 2);
    QuickSort(list.data(), 4, 4);
    for (size_t n = 0; n < 6; ++n)
        EXPECT_EQ(list[n]->key, expected[n]) << "an empty range changes nothing, entry " << n;
}

// The list order after the sort as indices into the queued keys.
std::vector<size_t> sortedOrder(const std::vector<uint64_t>& keys)
{
    std::vector<scenePacket> packets(keys.size());
    std::vector<scenePacket*> list;
    for (size_t n = 0; n < keys.size(); ++n) {
        packets[n].key = keys[n];
        list.push_back(&packets[n]);
    }
    if (!list.empty())
        QuickSort(list.data(), 0, static_cast<int32_t>(list.size()) - 1);
    std::vector<size_t> order;
    // The packets lie in one array in queue order, so a pointer's distance from its start is the
    // position at which that key was queued. This tells equal keys apart, which comparing keys
    // alone can't do.
    for (const scenePacket* p : list)
        order.push_back(static_cast<size_t>(p - packets.data()));
    return order;
}

struct OrderRow
{
    const char* name;
    std::vector<uint64_t> keys;
    // Queue positions in their expected sorted order. For keys {1, 1, 0} that is {2, 0, 1}: the 0
    // queued last comes first, then the two 1s as queued.
    std::vector<size_t> order;
};

TEST(QuickSort, EqualKeysKeepTheirQueueOrder)
{
    const OrderRow rows[] = {
        {"all equal", {7, 7, 7, 7, 7}, {0, 1, 2, 3, 4}},
        // A partition around the middle key swaps the outer pair of equal keys.
        {"equal pair before a smaller key", {1, 1, 0}, {2, 0, 1}},
        {"equal keys on both sides of the middle", {5, 3, 5, 3, 5}, {1, 3, 0, 2, 4}},
        {"pairs reversed", {2, 1, 2, 1}, {1, 3, 0, 2}},
        {"descending with ties", {3, 3, 2, 2, 1, 1}, {4, 5, 2, 3, 0, 1}},
        {"top bit set ties", {0x8000000000000000ull, 1, 0x8000000000000000ull, 1}, {1, 3, 0, 2}},
        // Past one insertion run of 16: the ties meet again in the merge.
        {"ties across runs",
         {9, 0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0},
         {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18}},
        {"one tie on each side of a run edge",
         {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 2, 2, 4},
         {15, 16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17}},
    };
    for (const OrderRow& row : rows)
        EXPECT_EQ(sortedOrder(row.keys), row.order) << row.name;
}

TEST(QuickSort, LongListsWithFewKeysSortStably)
{
    // 20000 entries: the last merges have both runs longer than one pool, the path that rotates.
    std::mt19937_64 rng(777);
    // 17 is one entry past a single insertion run, and 4096 and 4097 lie on either side of a power
    // of two, where the way runs pair up in merging changes.
    for (size_t n : {17u, 100u, 4096u, 4097u, 9000u, 20000u}) {
        for (uint64_t values : {2u, 5u, 1000u}) {
            std::vector<uint64_t> keys(n);
            for (uint64_t& k : keys)
                k = rng() % values;
            std::vector<size_t> expected(n);
            for (size_t i = 0; i < n; ++i)
                expected[i] = i;
            // Sorts the indices by the keys they refer to. std::stable_sort keeps equal keys in
            // index order, so there is exactly one right answer to compare with.
            std::stable_sort(expected.begin(), expected.end(),
                             [&](size_t a, size_t b) { return keys[a] < keys[b]; });
            EXPECT_EQ(sortedOrder(keys), expected) << "n = " << n << ", " << values << " keys";
        }
    }
}

TEST(QuickSort, RefusesANegativeLowerIndex)
{
    std::vector<scenePacket> packets(3);
    std::vector<scenePacket*> list;
    for (size_t n = 0; n < 3; ++n) {
        packets[n].key = 3 - n;
        list.push_back(&packets[n]);
    }
    // The base is moved on by one so that index -1 still names a real entry, list[0]. The keys run
    // 3, 2, 1, so a sort that went ahead would visibly reverse the list instead of reading outside
    // it.
    QuickSort(list.data() + 1, -1, 1);
    for (size_t n = 0; n < 3; ++n)
        EXPECT_EQ(list[n], &packets[n]) << "entry " << n;
}

// A pthread entry function takes a single void pointer, so the list travels in this struct. It
// only borrows the list, which must outlive the thread.
struct SortJob
{
    std::vector<scenePacket*>* list;
};

void* runSort(void* argument)
{
    auto* job = static_cast<SortJob*>(argument);
    QuickSort(job->list->data(), 0, static_cast<int32_t>(job->list->size()) - 1);
    return nullptr;
}

TEST(QuickSort, ListThatSplitsBadlySortsOnASmallStack)
{
    // Keys arranged so that every middle pivot is the maximum of its range: a sort recursing
    // into both parts would go n/2 levels deep, past the 128 KiB stack of the thread below.
    const size_t n = 6000;
    std::vector<uint64_t> keys(n);
    for (size_t i = 0; i < n; ++i)
        keys[i] = i;
    // After step i the largest key so far sits at i / 2, the middle of the range 0 to i. The first
    // steps give {1, 0}, {1, 2, 0} and {1, 3, 0, 2}. Moving that maximum to the end of its range
    // restores the previous arrangement, so the next middle is a maximum again.
    for (size_t i = 1; i < n; ++i)
        std::swap(keys[i], keys[i / 2]);
    std::vector<scenePacket> packets(n);
    std::vector<scenePacket*> list;
    for (size_t i = 0; i < n; ++i) {
        packets[i].key = keys[i];
        list.push_back(&packets[i]);
    }

    SortJob job{&list};
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    // The limit has to be set before the thread is created, as it can't be changed for a running
    // thread. Overrunning the stack would bring down the whole test program rather than fail one
    // check.
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 128 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, &runSort, &job), 0);
    // The job and the list live in this function's frame, so the thread must have ended before the
    // list is read or the frame goes away.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);

    // The keys are a permutation of 0 to n - 1, so after sorting each entry's key equals its
    // index.
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(list[i]->key, i) << "entry " << i;
}

TEST_F(ScenePacketFixture, SortPacketOrdersTheManagersList)
{
    ASSERT_TRUE(manager.createPacketList(16));
    manager.addCallBack(1, &noop, nullptr);
    manager.addCallBack(0x101, &noop, nullptr);
    // Type 9 has no key of its own and gets 0, so it moves from third in the queue to the front.
    manager.addCallBack(9, &noop, nullptr);
    manager.addCallBack(4, &noop, nullptr);
    manager.sortPacket();
    const uint64_t expected[] = {0, 0x2000000000000000ull, 0x6000000000000000ull,
                                 0xF000000000000000ull};
    for (uint32_t n = 0; n < 4; ++n)
        EXPECT_EQ(manager.getPacketList()[n]->key, expected[n]) << "entry " << n;
}

TEST_F(ScenePacketFixture, SortPacketDrawsEqualKeysInQueueOrder)
{
    // Callbacks of one type share a key: they run in the order they were queued.
    ASSERT_TRUE(manager.createPacketList(16));
    // Each callback gets a different element's address as its data, which identifies the packet
    // when keys are equal.
    int data[6] = {};
    const uint32_t types[] = {1, 0x101, 1, 0x101, 9, 1};
    for (int n = 0; n < 6; ++n)
        manager.addCallBack(types[n], &noop, &data[n]);
    manager.sortPacket();
    // The queued kinds are 6, 2, 6, 2, 0, 6. Key 0 brings entry 4 first, then come entries 1 and 3
    // with kind 2, then 0, 2 and 5 with kind 6.
    const int expected[] = {4, 1, 3, 0, 2, 5};
    ASSERT_EQ(manager.getPacketNumber(), 6u);
    for (uint32_t n = 0; n < 6; ++n)
        EXPECT_EQ(manager.getPacketList()[n]->pCallbackData, &data[expected[n]]) << "entry " << n;
}

TEST_F(ScenePacketFixture, PacketsBroughtToTheFrontLeadTheirKeys)
{
    // Two packets queued, then a pass's own two callbacks at the same keys: moved ahead, they
    // stay first among their keys through the sort. A start past the list moves nothing.
    ASSERT_TRUE(manager.createPacketList(8));
    int data[4] = {};
    manager.addCallBack(0, &noop, &data[0]);
    manager.addCallBack(0x101, &noop, &data[1]);
    manager.addCallBack(0x101, &noop, &data[2]);
    manager.addCallBack(0, &noop, &data[3]);
    // The list holds four packets, so 4 is the first start with nothing behind it and 9 lies well
    // beyond. Both must leave the order alone.
    manager.bringPacketsToFront(4);
    manager.bringPacketsToFront(9);
    for (uint32_t n = 0; n < 4; ++n)
        EXPECT_EQ(manager.getPacketList()[n]->pCallbackData, &data[n]) << "unmoved, entry " << n;
    manager.bringPacketsToFront(2);
    // Entries from index 2 on move ahead as a block, and both halves keep their inner order.
    const int moved[] = {2, 3, 0, 1};
    for (uint32_t n = 0; n < 4; ++n)
        EXPECT_EQ(manager.getPacketList()[n]->pCallbackData, &data[moved[n]]) << "moved, entry " << n;
    manager.sortPacket();
    // Kind 2 sorts before kind 3, and within each the moved packet leads: 2 before 1, then 3
    // before 0. Without the move the stable sort would give 1, 2, 0, 3.
    const int sorted[] = {2, 1, 3, 0};
    for (uint32_t n = 0; n < 4; ++n)
        EXPECT_EQ(manager.getPacketList()[n]->pCallbackData, &data[sorted[n]]) << "sorted, entry " << n;
}

TEST_F(ScenePacketFixture, SortingOnePacketLeavesItUnchanged)
{
    ASSERT_TRUE(manager.createPacketList(4));
    manager.addCallBack(2, &noop, nullptr);
    // Compares the pointer, not just the key, so replacing the packet with an equal one would also
    // be noticed.
    scenePacket* only = manager.getPacketList()[0];
    manager.sortPacket();
    EXPECT_EQ(manager.getPacketList()[0], only);
    EXPECT_EQ(manager.getPacketNumber(), 1u);
}

} // namespace
} // namespace scenepackettest
