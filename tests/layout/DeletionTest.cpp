// Deferred deletion of adaptor objects: listing, the per-frame check, growth of a full list,
// and the roots' status word.
#include <gtest/gtest.h>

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
