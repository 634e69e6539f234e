// Deferred deletion of adaptor objects: listing, the per-frame check, growth of a full list,
// and the roots' status word.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "layout/adaptor/ZrBase.h"

namespace deletiontest {

std::vector<int> deleted; // ids in deletion order

// An adaptor object as the derived classes make them: Destroy sets the delay and lists.
class Probe : public OvContainer
{
public:
    explicit Probe(int probeId, Probe* giveUpOnDeletion = nullptr)
        : OvContainer(this), id(probeId), chained(giveUpOnDeletion)
    {}
    ~Probe() override
    {
        deleted.push_back(id);
        if (chained)
            chained->Destroy();
    }

    int32_t Destroy(int32_t delay = 1)
    {
        SetDeleteDelay(delay);
        return OvContainer::Destroy();
    }

    int id;
    Probe* chained;
};

bool isDeleted(int id)
{
    for (int d : deleted)
        if (d == id)
            return true;
    return false;
}

// Each test owns the shared list; the length the process had is put back afterwards.
class DeletionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = OvContainer::_deleteListSize;
        OvContainer::Terminate();
        deleted.clear();
    }
    void TearDown() override
    {
        OvContainer::Terminate();
        OvContainer::Init(saved);
    }

    uint32_t saved = 0;
};

} // namespace deletiontest

using deletiontest::deleted;
using deletiontest::DeletionTest;
using deletiontest::isDeleted;
using deletiontest::Probe;

TEST_F(DeletionTest, InitMakesAnEmptyList)
{
    OvContainer::Init(8);
    ASSERT_EQ(OvContainer::_deleteListSize, 8u);
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(OvContainer::_ppDestroyList[i], nullptr);
    EXPECT_EQ(OvContainer::GetListedCount(), 0u);
}

TEST_F(DeletionTest, DelayDecidesTheCheckThatDeletes)
{
    struct Row
    {
        const char* name;
        int32_t delay;
        int checksSurvived;
    };
    const Row rows[] = {
        {"delay 1 survives the frame it was given up in", 1, 1},
        {"delay 0 goes at the next check", 0, 0},
        {"a negative delay counts as 0", -5, 0},
        {"delay 3", 3, 3},
    };
    OvContainer::Init(4);
    int id = 0;
    for (const Row& row : rows) {
        deleted.clear();
        Probe* p = new Probe(++id);
        EXPECT_EQ(p->Destroy(row.delay), 1);
        EXPECT_TRUE(p->IsListed()) << row.name;
        for (int check = 0; check < row.checksSurvived; ++check) {
            OvContainer::DeleteCheck();
            // Stops before the object would be read after a too early deletion.
            ASSERT_FALSE(isDeleted(id)) << row.name << ", check " << check + 1;
            EXPECT_EQ(p->GetDeleteDelay(), row.delay - check - 1) << row.name;
        }
        OvContainer::DeleteCheck();
        EXPECT_TRUE(isDeleted(id)) << row.name;
        EXPECT_EQ(OvContainer::GetListedCount(), 0u) << row.name;
    }
}

TEST_F(DeletionTest, ListedInTheFirstFreeEntry)
{
    OvContainer::Init(4);
    Probe* a = new Probe(1);
    Probe* b = new Probe(2);
    Probe* c = new Probe(3);
    a->Destroy(0);
    b->Destroy(5);
    c->Destroy(5);
    EXPECT_EQ(OvContainer::_ppDestroyList[0], a);
    EXPECT_EQ(OvContainer::_ppDestroyList[1], b);
    OvContainer::DeleteCheck(); // a goes, entry 0 frees
    Probe* d = new Probe(4);
    d->Destroy(5);
    EXPECT_EQ(OvContainer::_ppDestroyList[0], d);
    EXPECT_EQ(OvContainer::_ppDestroyList[2], c);
    EXPECT_EQ(OvContainer::_ppDestroyList[3], nullptr);
}

TEST_F(DeletionTest, AFullListGrows)
{
    OvContainer::Init(2);
    Probe* a = new Probe(1);
    Probe* b = new Probe(2);
    Probe* c = new Probe(3);
    a->Destroy();
    b->Destroy();
    EXPECT_EQ(c->Destroy(), 1);
    EXPECT_EQ(OvContainer::_deleteListSize, 4u) << "the list doubles";
    EXPECT_TRUE(c->IsListed()) << "the third object is listed, not left undeleted for good";
    EXPECT_EQ(OvContainer::_ppDestroyList[0], a) << "listed objects keep their order";
    EXPECT_EQ(OvContainer::_ppDestroyList[1], b);
    EXPECT_EQ(OvContainer::_ppDestroyList[2], c);
    OvContainer::DeleteCheck();
    OvContainer::DeleteCheck();
    EXPECT_EQ(deleted, (std::vector<int>{1, 2, 3}));
}

TEST_F(DeletionTest, AZeroLengthListGrows)
{
    EXPECT_EQ(OvContainer::_deleteListSize, 0u);
    std::vector<Probe*> probes;
    for (int i = 0; i < 40; ++i) {
        probes.push_back(new Probe(i));
        probes.back()->Destroy();
    }
    EXPECT_EQ(OvContainer::GetListedCount(), 40u);
    EXPECT_GE(OvContainer::_deleteListSize, 40u);
    OvContainer::DeleteCheck();
    OvContainer::DeleteCheck();
    EXPECT_EQ(deleted.size(), 40u);
}

TEST_F(DeletionTest, DestroyTwiceListsOnce)
{
    OvContainer::Init(4);
    Probe* a = new Probe(1);
    a->Destroy(3);
    a->Destroy(1); // the newer delay stands
    EXPECT_EQ(OvContainer::GetListedCount(), 1u);
    OvContainer::DeleteCheck();
    OvContainer::DeleteCheck();
    OvContainer::DeleteCheck();
    EXPECT_EQ(deleted, (std::vector<int>{1})) << "deleted once";
}

TEST_F(DeletionTest, ADirectlyDeletedObjectLeavesNoEntry)
{
    OvContainer::Init(4);
    Probe* a = new Probe(1);
    a->Destroy();
    delete a;
    EXPECT_EQ(OvContainer::_ppDestroyList[0], nullptr);
    OvContainer::DeleteCheck();
    OvContainer::DeleteCheck();
    EXPECT_EQ(deleted, (std::vector<int>{1}));
}

TEST_F(DeletionTest, DeleteAllEmptiesWhateverTheDelays)
{
    OvContainer::Init(3);
    for (int32_t delay : {0, 1, 1000}) {
        Probe* p = new Probe(delay);
        p->Destroy(delay);
    }
    OvContainer::DeleteAll();
    EXPECT_EQ(deleted.size(), 3u);
    for (uint32_t i = 0; i < OvContainer::_deleteListSize; ++i)
        EXPECT_EQ(OvContainer::_ppDestroyList[i], nullptr);
    EXPECT_EQ(OvContainer::_deleteListSize, 3u) << "the list itself stays";
}

TEST_F(DeletionTest, ObjectsGivenUpByADestructor)
{
    OvContainer::Init(1);
    Probe* inner = new Probe(2);
    Probe* outer = new Probe(1, inner);
    outer->Destroy(0);
    OvContainer::DeleteCheck();
    EXPECT_EQ(deleted, (std::vector<int>{1}));
    EXPECT_TRUE(inner->IsListed()) << "listed by outer's destructor, the list grown meanwhile";
    OvContainer::DeleteCheck();
    OvContainer::DeleteCheck();
    EXPECT_EQ(deleted, (std::vector<int>{1, 2}));

    deleted.clear();
    Probe* last = new Probe(4);
    Probe* first = new Probe(3, last);
    first->Destroy(9);
    OvContainer::DeleteAll();
    EXPECT_EQ(deleted, (std::vector<int>{3, 4})) << "DeleteAll also takes what it lists meanwhile";
    EXPECT_EQ(OvContainer::GetListedCount(), 0u);
}

TEST_F(DeletionTest, InitKeepsListedObjects)
{
    OvContainer::Init(4);
    Probe* a = new Probe(1);
    Probe* b = new Probe(2);
    a->Destroy();
    b->Destroy();
    OvContainer::Init(1);
    EXPECT_EQ(OvContainer::_deleteListSize, 2u) << "never shorter than the listed objects";
    OvContainer::Init(16);
    EXPECT_EQ(OvContainer::_deleteListSize, 16u);
    EXPECT_TRUE(a->IsListed());
    EXPECT_TRUE(b->IsListed());
    OvContainer::Terminate();
    EXPECT_EQ(deleted.size(), 2u);
    EXPECT_EQ(OvContainer::_deleteListSize, 0u);
    EXPECT_EQ(OvContainer::_ppDestroyList, nullptr);
}

// A layout gives up a hundred thousand objects in a frame: listing and removal must not cost
// more the longer the list is. 2^15 objects are listed, every other one deleted directly, as
// many listed again into the freed entries, all given up a second time, and all deleted by the
// checks; the summary words read stay within a few per operation (a scan of the list would read
// about 2^28 entries here).
TEST_F(DeletionTest, ListingAndRemovalReadAFewWordsWhateverTheListsLength)
{
    constexpr int kObjects = 1 << 15;
    std::vector<Probe*> probes;
    const uint64_t before = OvContainer::GetListWork();
    for (int i = 0; i < kObjects; ++i) {
        probes.push_back(new Probe(i));
        probes.back()->Destroy();
    }
    for (int i = 0; i < kObjects; i += 2)
        delete probes[size_t(i)];
    for (int i = 0; i < kObjects; i += 2) {
        probes[size_t(i)] = new Probe(kObjects + i);
        probes[size_t(i)]->Destroy();
    }
    for (Probe* p : probes)
        p->Destroy();
    EXPECT_EQ(OvContainer::GetListedCount(), uint32_t(kObjects));
    OvContainer::DeleteCheck();
    OvContainer::DeleteCheck();
    EXPECT_EQ(deleted.size(), size_t(kObjects) * 3 / 2);
    EXPECT_EQ(OvContainer::GetListedCount(), 0u);
    // Listings, direct deletions, relistings, second Destroys, deletions by the check.
    const uint64_t operations = uint64_t(kObjects) * 7 / 2;
    EXPECT_LE(OvContainer::GetListWork() - before, operations * 8);
}

// The order the list gives against a model of its rule, over a long run of mixed operations:
// Destroy takes the first free entry from 0 (a full list doubles, keeping its entries), a
// direct deletion frees the entry, a check walks the entries from 0.
TEST_F(DeletionTest, EntriesAndDeletionOrderFollowTheFirstFreeEntryRule)
{
    struct Model
    {
        std::vector<int> entries; // ids, -1 for free
        std::vector<int> order;   // ids in deletion order
        std::vector<int> delay;   // by id
        void destroy(int id, int wait)
        {
            delay[size_t(id)] = wait;
            for (int e : entries)
                if (e == id)
                    return;
            for (int& e : entries)
                if (e < 0) {
                    e = id;
                    return;
                }
            const size_t length = entries.size();
            entries.resize(length ? length * 2 : 16, -1);
            entries[length] = id;
        }
        void remove(int id)
        {
            for (int& e : entries)
                if (e == id)
                    e = -1;
        }
        void check()
        {
            for (int& e : entries) {
                if (e < 0)
                    continue;
                if (delay[size_t(e)] > 0) {
                    --delay[size_t(e)];
                    continue;
                }
                order.push_back(e);
                e = -1;
            }
        }
    };

    std::mt19937 random(20117);
    Model model;
    std::vector<Probe*> alive; // by id; null once deleted
    for (int step = 0; step < 20000; ++step) {
        const unsigned what = random() % 16;
        if (what < 7 || alive.empty()) {
            const int id = int(alive.size());
            alive.push_back(new Probe(id));
            model.delay.push_back(0);
            const int wait = int(random() % 4);
            alive.back()->Destroy(wait);
            model.destroy(id, wait);
        } else if (what < 11) {
            const auto id = size_t(random() % alive.size());
            if (!alive[id])
                continue;
            const int wait = int(random() % 4);
            alive[id]->Destroy(wait);
            model.destroy(int(id), wait);
        } else if (what < 13) {
            const auto id = size_t(random() % alive.size());
            if (!alive[id])
                continue;
            const size_t byTheList = deleted.size(); // a direct deletion is not the list's
            delete alive[id];
            deleted.resize(byTheList);
            alive[id] = nullptr;
            model.remove(int(id));
        } else {
            OvContainer::DeleteCheck();
            model.check();
            for (int id : deleted)
                alive[size_t(id)] = nullptr;
            ASSERT_EQ(deleted, model.order) << "step " << step;
        }
        ASSERT_EQ(OvContainer::_deleteListSize, model.entries.size()) << "step " << step;
        for (size_t i = 0; i < model.entries.size(); ++i) {
            const int id = model.entries[i];
            ASSERT_EQ(OvContainer::_ppDestroyList[i], id < 0 ? nullptr : alive[size_t(id)])
                << "entry " << i << ", step " << step;
        }
    }
    EXPECT_GT(model.order.size(), 1000u) << "the run deletes through the checks";
}

TEST(ZrBaseTest, StatusWordAndHeapHandle)
{
    ZrHeap heap(7);
    EXPECT_EQ(heap.GetStatus(), 0u);
    EXPECT_FALSE(heap.IsFailed());
    EXPECT_EQ(heap.GetId(), 7u);
    heap.SetStatus(ZrBase::kSTATUS_FAILED | 1u);
    EXPECT_TRUE(heap.IsFailed());
    heap.SetStatus(1u);
    EXPECT_FALSE(heap.IsFailed()) << "only bit 30 marks a failed object";

    ZrBase* asBase = new ZrHeap(1);
    delete asBase; // the virtual destructor reaches the heap handle
}
