// The layout data instance over the writer's layouts: trunk 0 current after construction, the
// cursors and what a refused selection keeps, the module-list lookups, the search of a module's
// list, the resource check by leaf kind, a walk of every record by the cursors, and damaged
// layouts read as absent records.

#include "layout/VlkDataInst.h"
#include "tools/layoutgen/LayoutGen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace datainsttest {

namespace {

using Loaded = layoutgen::AlignedImage;

// Stands in for attached resources: the check reads only which slots hold an object. The slots
// are taken back before the instance is destroyed, so nothing is released through them.
struct FakeSlots
{
    // The listed slots must be below count, since they index the vector unchecked. Declare this
    // after the instance it serves: locals are destroyed in reverse order, so the slots are taken
    // back while the instance still exists.
    FakeSlots(VlkDataInst& instance, uint32_t count, std::vector<uint32_t> filled)
        : owner(instance), objects(count, nullptr)
    {
        // All filled slots share the address of one int. That is enough because the check asks
        // whether a slot is null and does not look at the object.
        for (uint32_t slot : filled)
            objects[slot] = &marker;
        // The instance borrows the vector's storage, so the vector must not be resized while these
        // slots are in place.
        owner._ppResource = objects.data();
        owner._resourceNum = count;
    }
    ~FakeSlots()
    {
        owner._ppResource = nullptr;
        owner._resourceNum = 0;
    }

    VlkDataInst& owner;
    int marker = 0;
    std::vector<void*> objects;
};

// Counts of every record reached by the cursors.
struct Walk
{
    uint32_t trunks = 0, branches = 0, leaves = 0, lists = 0, moms = 0;
};

Walk walkAll(VlkDataInst& data)
{
    Walk w;
    for (uint32_t t = 0; t < data.GetTrunkDataNum(); ++t) {
        // Selecting a null trunk succeeds and leaves the cursor null, so the return value alone
        // would count a trunk that is not there.
        if (!data.SetCurrentTrunkData(t) || data._pCurrentTrunk == nullptr)
            continue;
        ++w.trunks;
        // The loop ends at the first refused selection and reads no count itself. With a damaged
        // count it depends on the cursor refusing records outside the chunk.
        for (uint32_t b = 0; data.SetCurrentBranchData(b); ++b) {
            ++w.branches;
            for (uint32_t l = 0; data.SetCurrentLeafData(l); ++l) {
                ++w.leaves;
                const _vldLeafControl* leaf = data._pCurrentLeaf;
                // This loop does use the stored count, which may be huge in a damaged layout; the
                // break at the first unreadable entry ends it.
                for (uint32_t i = 0; i < leaf->momListNum; ++i) {
                    const _vldMomList* list =
                        data.NativeTableEntry<_vldMomList>(leaf->momListTable, leaf->momListNum, i);
                    if (list == nullptr)
                        break;
                    ++w.lists;
                    // Modules are selected by the list's id and not by its position, so the totals
                    // are right only while the lists of a leaf have different ids.
                    for (uint32_t m = 0; data.SetCurrentMomData(uint32_t(list->listId), m); ++m)
                        ++w.moms;
                }
            }
        }
    }
    return w;
}

layoutgen::VldDesc oneLeaf(const layoutgen::LeafDesc& leaf)
{
    // Builds the smallest description that holds the leaf: one trunk with one branch. The
    // remaining settings keep the defaults of their types.
    layoutgen::VldDesc desc;
    desc.trunks.resize(1);
    desc.trunks[0].branches.resize(1);
    desc.trunks[0].branches[0].leaves = {leaf};
    return desc;
}

} // namespace

TEST(DataInst, TrunkZeroIsCurrentAndARefusedSelectionKeepsIt)
{
    Loaded loaded(layoutgen::writeVld(layoutgen::basicVld()));
    VlkDataInst data(loaded.chunk(), loaded.size, false);
    ASSERT_EQ(data.GetTrunkDataNum(), 2u);
    const _vldTrunkControl* trunk0 = data._pCurrentTrunk;
    ASSERT_NE(trunk0, nullptr);
    EXPECT_EQ(trunk0->branchNum, 2u);
    EXPECT_EQ(data._pCurrentBranch, nullptr);
    // The parameter is read by index, so trunk 1 can be asked about while trunk 0 stays current.
    EXPECT_EQ(data.GetOptionParam(1), 22u);
    EXPECT_EQ(data.CheckExistTrunkData(1), 1);
    EXPECT_EQ(data.CheckExistTrunkData(2), 0);

    // All cursors are set first, from branch to module, so that a refused selection has something
    // it could wrongly clear.
    ASSERT_EQ(data.SetCurrentBranchData(0), 1);
    ASSERT_EQ(data.SetCurrentLeafData(0), 1);
    ASSERT_EQ(data.SetCurrentMomData(-1, 0), 1);
    // Index 2 equals the trunk count. The range has to be checked before any cursor is touched, or
    // the position held by the caller would be lost.
    EXPECT_EQ(data.SetCurrentTrunkData(2), 0);
    EXPECT_EQ(data._pCurrentTrunk, trunk0);
    EXPECT_NE(data._pCurrentMom, nullptr) << "a refused selection cleared the cursors";

    EXPECT_EQ(data.SetCurrentTrunkData(1), 1);
    EXPECT_NE(data._pCurrentTrunk, trunk0);
    EXPECT_EQ(data._pCurrentBranch, nullptr);
    EXPECT_EQ(data._pCurrentLeaf, nullptr);
    EXPECT_EQ(data._pCurrentMom, nullptr);
}

TEST(DataInst, EachSelectionClearsTheCursorsBelowIt)
{
    Loaded loaded(layoutgen::writeVld(layoutgen::basicVld()));
    VlkDataInst data(loaded.chunk(), loaded.size, false);
    ASSERT_EQ(data.SetCurrentBranchData(0), 1);
    EXPECT_EQ(data._pCurrentBranch->branchId, 0);
    // Refused, because the trunk has two branches. Branch 0 stays current, which is why a leaf can
    // be selected right after.
    EXPECT_EQ(data.SetCurrentBranchData(2), 0);
    ASSERT_EQ(data.SetCurrentLeafData(1), 1);
    EXPECT_EQ(data._pCurrentLeaf->leafId, 11);
    EXPECT_EQ(data.SetCurrentLeafData(2), 0);
    EXPECT_EQ(data._pCurrentLeaf->leafId, 11);
    ASSERT_EQ(data.SetCurrentMomData(-1, 0), 1);
    // Choosing a leaf drops the module, and choosing a branch further down drops both leaf and
    // module. Without this a module could stay current under a leaf it does not belong to.
    ASSERT_EQ(data.SetCurrentLeafData(0), 1);
    EXPECT_EQ(data._pCurrentMom, nullptr);
    ASSERT_EQ(data.SetCurrentMomData(-1, 0), 1);
    ASSERT_EQ(data.SetCurrentBranchData(1), 1);
    EXPECT_EQ(data._pCurrentBranch->start, 120.0f);
    EXPECT_EQ(data._pCurrentBranch->repeatCount, -1);
    EXPECT_EQ(data._pCurrentLeaf, nullptr);
    EXPECT_EQ(data._pCurrentMom, nullptr);
    // Without the record a selection depends on, it is refused.
    ASSERT_EQ(data.SetCurrentTrunkData(0), 1);
    EXPECT_EQ(data.SetCurrentLeafData(0), 0);
    EXPECT_EQ(data.SetCurrentMomData(-1, 0), 0);
    EXPECT_EQ(data.GetMomlist(-1), nullptr);
    EXPECT_EQ(data.GetMomNum(-1), 0u);
}

TEST(DataInst, ModuleListsAreFoundByIdAndTheFirstStandsForMinusOne)
{
    Loaded loaded(layoutgen::writeVld(layoutgen::basicVld()));
    VlkDataInst data(loaded.chunk(), loaded.size, false);
    ASSERT_TRUE(data.SetCurrentBranchData(0) && data.SetCurrentLeafData(0));
    // List 7 comes first in this leaf, so -1 and 7 give the same three modules. An id that no list
    // has gives a count of 0 and a null list.
    EXPECT_EQ(data.GetMomNum(-1), 3u);
    EXPECT_EQ(data.GetMomNum(7), 3u);
    EXPECT_EQ(data.GetMomNum(9), 1u);
    EXPECT_EQ(data.GetMomNum(8), 0u);
    EXPECT_EQ(data.GetMomlist(8), nullptr);
    ASSERT_NE(data.GetMomlist(9), nullptr);
    EXPECT_EQ(data.GetMomlist(9)->matrixMode, 2u);
    EXPECT_EQ(data.GetMomlist(-1), data.GetMomlist(7));

    ASSERT_EQ(data.SetCurrentMomData(7, 2), 1);
    // The pointer leads into the loaded chunk, so it keeps its meaning when the cursor moves and
    // can serve below as the expected value.
    const _vldMom* thunder = data._pCurrentMom;
    EXPECT_EQ(thunder->typeId, 600u);
    EXPECT_EQ(thunder->flags, 0x05u);
    EXPECT_EQ(thunder->end, 30.0f);
    // Its parameter block and the data a pointer inside it names.
    const uint32_t* param = data.NativeRecord<uint32_t>(thunder->param, thunder->paramNum);
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(param[1], 8u);
    // A pointer inside the parameters is still an offset after the solve, counted from the start
    // of the chunk, and has to be resolved in the same way as the one in the record.
    const float* pointed = data.NativeRecord<float>(param[2], 2);
    ASSERT_NE(pointed, nullptr);
    EXPECT_EQ(pointed[0], 1.0f);
    EXPECT_EQ(pointed[1], 2.0f);

    EXPECT_EQ(data.SetCurrentMomData(7, 3), 0);
    EXPECT_EQ(data._pCurrentMom, thunder) << "a refused module selection changed the cursor";
    EXPECT_EQ(data.SetCurrentMomData(8, 0), 0);

    // A leaf without module lists.
    ASSERT_TRUE(data.SetCurrentBranchData(1) && data.SetCurrentLeafData(0));
    EXPECT_EQ(data.GetMomlist(-1), nullptr);
    EXPECT_EQ(data.GetMomNum(-1), 0u);
    EXPECT_EQ(data.SetCurrentMomData(-1, 0), 0);
}

TEST(DataInst, SearchFindsTheListThatHoldsAModuleRecord)
{
    Loaded loaded(layoutgen::writeVld(layoutgen::basicVld()));
    VlkDataInst data(loaded.chunk(), loaded.size, false);
    ASSERT_TRUE(data.SetCurrentBranchData(0) && data.SetCurrentLeafData(0));
    ASSERT_EQ(data.SetCurrentMomData(9, 0), 1);
    const _vldMom* second = data._pCurrentMom;
    ASSERT_EQ(data.SetCurrentMomData(7, 1), 1);
    const _vldMom* first = data._pCurrentMom;
    // The start value is no id in this leaf, so a search that finds nothing can be seen to leave
    // it alone.
    int32_t id = -5;
    EXPECT_EQ(data.searchMomentumListID(second, &id), 1);
    EXPECT_EQ(id, 9);
    EXPECT_EQ(data.searchMomentumListID(first, &id), 1);
    EXPECT_EQ(id, 7);
    // A record of another leaf is in none of this leaf's lists: the out value stays.
    ASSERT_EQ(data.SetCurrentLeafData(1), 1);
    id = -5;
    EXPECT_EQ(data.searchMomentumListID(first, &id), 0);
    EXPECT_EQ(id, -5);
    EXPECT_EQ(data.searchMomentumListID(nullptr, &id), 0);
}

TEST(DataInst, ResourceCheckFollowsTheLeafKind)
{
    using layoutgen::LeafDesc;
    // The four arguments after the kind are the reference lists A to D, stored as lists[0] to
    // lists[3]. The numbers in them are slot indices, and the cases use -1 for a reference to no
    // slot.
    auto leaf = [](uint32_t kind, std::vector<int32_t> a, std::vector<int32_t> b,
                   std::vector<int32_t> c, std::vector<int32_t> d) {
        LeafDesc l;
        l.kind = kind;
        l.lists[0] = std::move(a);
        l.lists[1] = std::move(b);
        l.lists[2] = std::move(c);
        l.lists[3] = std::move(d);
        return l;
    };
    struct Case
    {
        const char* name;
        LeafDesc leaf;
        bool attached; // slots 0 to 3 hold objects, slot 4 is empty
        int expected;
    };
    // Kind 0 accepts an empty D, but a reference that is present in D must still name a filled
    // slot. For kind 4 the -1 in C and the empty slot 4 in D do not count, and an empty B is
    // accepted. Kind 9 passes with -1 in B and no resources at all, while kinds 2 and 10 fail when
    // their lists are empty.
    const Case cases[] = {
        {"kind 0 with D empty and A to C present", leaf(0, {0}, {1}, {2}, {}), true, 1},
        {"kind 0 with -1 in list B", leaf(0, {0}, {-1}, {2}, {}), true, 0},
        {"kind 0 with an empty slot in list D", leaf(0, {0}, {1}, {2}, {4}), true, 0},
        {"kind 0 with an index past the slots", leaf(0, {0}, {1}, {9}, {}), true, 0},
        {"kind 2 with every list empty", leaf(2, {}, {}, {}, {}), true, 0},
        {"kind 10 with every list empty", leaf(10, {}, {}, {}, {}), true, 0},
        {"kind 4 needs only A and B", leaf(4, {3}, {}, {-1}, {4}), true, 1},
        {"kind 5 with the camera present", leaf(5, {2}, {}, {}, {}), true, 1},
        {"kind 8 before any attach", leaf(8, {0}, {}, {}, {}), false, 0},
        {"kind 9 with A empty", leaf(9, {}, {-1}, {}, {}), false, 1},
    };
    for (const Case& c : cases) {
        Loaded loaded(layoutgen::writeVld(oneLeaf(c.leaf)));
        VlkDataInst data(loaded.chunk(), loaded.size, false);
        ASSERT_TRUE(data.SetCurrentBranchData(0) && data.SetCurrentLeafData(0)) << c.name;
        // These cases run without any slots put in place, so the instance is checked in the state
        // its constructor left it in.
        if (!c.attached) {
            EXPECT_EQ(data.CheckVirtualResourceAttached(data._pCurrentLeaf), c.expected) << c.name;
            continue;
        }
        // There are five slots and the last is left empty, so index 4 tests a null slot and index
        // 9 one past the count.
        FakeSlots slots(data, 5, {0, 1, 2, 3});
        EXPECT_EQ(data.CheckVirtualResourceAttached(data._pCurrentLeaf), c.expected) << c.name;
        // No usable resources: every needed reference fails.
        data._state |= _vlkBase::kSTATE_FAILED;
        // Limited to leaves that passed and have a reference in list A, because a leaf that needs
        // no resource need not be changed by the failed state.
        if (c.expected == 1 && c.leaf.lists[0].size() > 0) {
            EXPECT_EQ(data.CheckVirtualResourceAttached(data._pCurrentLeaf), 0) << c.name;
        }
        // The bit is taken back so that the instance is destroyed in the state it had before.
        data._state &= ~_vlkBase::kSTATE_FAILED;
    }
    Loaded loaded(layoutgen::writeVld(layoutgen::smallVld()));
    VlkDataInst data(loaded.chunk(), loaded.size, false);
    EXPECT_EQ(data.CheckVirtualResourceAttached(nullptr), 0);
}

TEST(DataInst, TheCursorsReachEveryRecordOfTheLayout)
{
    Loaded loaded(layoutgen::writeVld(layoutgen::basicVld()));
    VlkDataInst data(loaded.chunk(), loaded.size, false);
    // These totals are also the measure for the damaged layouts further down: a row there with 2,
    // 3, 4, 4 and 6 lost no record.
    const Walk w = walkAll(data);
    EXPECT_EQ(w.trunks, 2u);
    EXPECT_EQ(w.branches, 3u);
    EXPECT_EQ(w.leaves, 4u);
    EXPECT_EQ(w.lists, 4u);
    EXPECT_EQ(w.moms, 6u);
}

TEST(DataInst, AFailedSolveLeavesNoTrunks)
{
    layoutgen::Bytes bytes = layoutgen::writeVld(layoutgen::basicVld());
    // Spoils the first letter of the tag. The solve runs inside the constructor, so the capture
    // has to be open before the instance is made.
    bytes[0] = 'X';
    Loaded loaded(bytes);
    testing::internal::CaptureStdout();
    VlkDataInst data(loaded.chunk(), loaded.size, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Vlk][Err]VLDA is wrong.\n");
    // The instance stays usable after a failed solve: with no native data every query below
    // answers 0 and every selection is refused, without a check by the caller.
    EXPECT_EQ(data._pNativeData, nullptr);
    EXPECT_EQ(data._pCurrentTrunk, nullptr);
    EXPECT_EQ(data.GetTrunkDataNum(), 0u);
    EXPECT_EQ(data.SetCurrentTrunkData(0), 0);
    EXPECT_EQ(data.CheckExistTrunkData(0), 0);
    EXPECT_EQ(data.GetOptionParam(0), 0u);
    EXPECT_EQ(data.SetCurrentBranchData(0), 0);
    EXPECT_EQ(data.GetLoadStatus(), 1u);

    testing::internal::CaptureStdout();
    VlkDataInst none(nullptr, 0, true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Vlk][Err]VLDA chunk is NULL.\n");
    EXPECT_EQ(none.GetTrunkDataNum(), 0u);
}

TEST(DataInst, ANullTrunkIsSelectedAsAbsent)
{
    layoutgen::VldDesc desc = layoutgen::basicVld();
    desc.trunks[0].present = false;
    Loaded loaded(layoutgen::writeVld(desc));
    VlkDataInst data(loaded.chunk(), loaded.size, false);
    EXPECT_EQ(data.GetTrunkDataNum(), 2u);
    EXPECT_EQ(data._pCurrentTrunk, nullptr);
    EXPECT_EQ(data.CheckExistTrunkData(0), 0);
    // The entry itself is still there, so its parameter can be read and the count stays 2; only
    // the record behind it is absent.
    EXPECT_EQ(data.GetOptionParam(0), 11u);
    EXPECT_EQ(data.SetCurrentBranchData(0), 0);
    ASSERT_EQ(data.SetCurrentTrunkData(1), 1);
    EXPECT_EQ(data.SetCurrentBranchData(0), 1);
    // Returns 1 because the index is in range, although the cursor becomes null. This differs from
    // an index past the count, which is refused and keeps the old trunk.
    ASSERT_EQ(data.SetCurrentTrunkData(0), 1);
    EXPECT_EQ(data._pCurrentTrunk, nullptr);
    EXPECT_EQ(data._pCurrentBranch, nullptr);
}

// Damaged layouts that solve: their counts and offsets point past the chunk, which the cursors
// read as absent records, and a walk ends within the chunk's records.
TEST(DataInst, DamagedLayoutsReadAsAbsentRecords)
{
    struct Expect
    {
        const char* name;
        uint32_t trunks, branches, leaves, lists, moms;
    };
    // A table that does not fit the chunk is lost as a whole. The first leaf has lists of 3 and 1
    // modules: a huge list count there drops both lists and takes the modules from 6 to 2, while a
    // huge module count drops only the 3 and leaves all four lists. A huge branch count empties
    // trunk 0, so just the single branch of trunk 1 remains.
    const Expect expects[] = {
        {"entry_count_past_entries", 2, 3, 4, 4, 6},
        {"trunk_body_offset_outside", 1, 1, 1, 1, 1},
        {"trunk_body_offset_misaligned", 1, 1, 1, 1, 1},
        {"message_count_huge", 2, 3, 4, 4, 6},
        {"branch_count_huge", 2, 1, 1, 1, 1},
        {"branch_count_past_table", 2, 1, 1, 1, 1},
        {"chain_count_huge", 2, 3, 4, 4, 6},
        {"leaf_count_huge", 2, 3, 2, 1, 1},
        {"resource_list_count_huge", 2, 3, 4, 4, 6},
        {"resource_index_outside", 2, 3, 4, 4, 6},
        {"momlist_count_huge", 2, 3, 4, 2, 2},
        {"mom_count_huge", 2, 3, 4, 4, 3},
        {"param_count_huge", 2, 3, 4, 4, 6},
    };
    for (const layoutgen::Variant& v : layoutgen::damagedVldVariants()) {
        for (const Expect& e : expects) {
            // Variants without a row here are passed over, among them the ones the solver refuses.
            if (v.name != e.name)
                continue;
            Loaded loaded(v.bytes);
            VlkDataInst data(loaded.chunk(), loaded.size, false);
            ASSERT_NE(data._pNativeData, nullptr) << v.name;
            const Walk w = walkAll(data);
            EXPECT_EQ(w.trunks, e.trunks) << v.name;
            EXPECT_EQ(w.branches, e.branches) << v.name;
            EXPECT_EQ(w.leaves, e.leaves) << v.name;
            EXPECT_EQ(w.lists, e.lists) << v.name;
            EXPECT_EQ(w.moms, e.moms) << v.name;
            if (std::string(e.name) == "resource_index_outside") {
                // The walk has left its cursors elsewhere, so the path to the first leaf is
                // selected anew. The damaged index does not change the totals and shows only in
                // the resource check, even with all four slots filled.
                ASSERT_TRUE(data.SetCurrentTrunkData(0) && data.SetCurrentBranchData(0)
                            && data.SetCurrentLeafData(0));
                FakeSlots slots(data, 4, {0, 1, 2, 3});
                EXPECT_EQ(data.CheckVirtualResourceAttached(data._pCurrentLeaf), 0);
            }
        }
    }
}

} // namespace datainsttest
