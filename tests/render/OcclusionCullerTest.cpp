// The occlusion query ring, the timer queries and the culler's sort and queueing over a query
// table of the test's own (no GL): which slots begin, end and give results, and which model list
// an entry's samples select.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "engine/database/sShapeHeader.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sSceneManager.h"
#include "render/cOcclusionCuller.h"

namespace {

// Queries whose results the test sets; ids from 1.
struct FakeQueries
{
    uint32_t next = 1;
    // Shared by occlusion and timer queries: an end callback takes no id and files its result
    // under this one.
    uint32_t running = 0;
    std::map<uint32_t, uint64_t> results;  // available results by id
    std::vector<uint32_t> begun, deleted;
    // Copied into the results when an occlusion query ends, so a test must set it before endQuery.
    uint64_t samplesForNextEnd = 0;
    // False hides the results from the availability check without dropping them.
    bool available = true;
};
// The callbacks below capture nothing, so they reach the running test's fake through this pointer.
FakeQueries* s_fake = nullptr;

// The entries are matched by position: make, delete, begin and end an occlusion query, begin and
// end a timer, is a result available, read it. A timer's result is 1234 whatever the test sets,
// and a timer's begin is not recorded in begun.
const sQueryApi kFake = {
    [](uint32_t* id) { *id = s_fake->next++; },
    [](uint32_t id) { s_fake->deleted.push_back(id); },
    [](uint32_t id) {
        s_fake->running = id;
        s_fake->begun.push_back(id);
    },
    []() { s_fake->results[s_fake->running] = s_fake->samplesForNextEnd; },
    [](uint32_t id) { s_fake->running = id; },
    []() { s_fake->results[s_fake->running] = 1234; },
    [](uint32_t id) { return s_fake->available && s_fake->results.count(id) > 0; },
    [](uint32_t id) { return s_fake->results[id]; },
};

class FakeQueryApi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_fake = &fake;
        g_queryApi = kFake;
    }
    // Runs after the test body's locals are destroyed, so their destructors still find the fake.
    // The GL table goes back before the pointer is cleared, so the fake callbacks are out of use
    // once it is null.
    void TearDown() override
    {
        g_queryApi = glQueryApi();
        s_fake = nullptr;
    }
    // The framework makes a new fixture for each test, so ids start at 1 again and no result
    // carries over.
    FakeQueries fake;
};

TEST_F(FakeQueryApi, TheRingBeginsFreeSlotsAndReadsEndedOnesInRingOrder)
{
    cOcclusionQuery query;
    uint32_t samples = 99;
    EXPECT_FALSE(query.beginQuery()); // no slots
    EXPECT_FALSE(query.endQuery());
    EXPECT_FALSE(query.getValue(samples));
    query.initialize(2);
    fake.samplesForNextEnd = 5;
    // The first slot ends with 5 samples and the second with 9. Both stay active until getValue
    // collects them, which is why a third begin is refused.
    EXPECT_TRUE(query.beginQuery());
    EXPECT_TRUE(query.endQuery());
    fake.samplesForNextEnd = 9;
    EXPECT_TRUE(query.beginQuery());
    EXPECT_TRUE(query.endQuery());
    EXPECT_EQ(query.getActiveQueryNumber(), 2u);
    EXPECT_FALSE(query.beginQuery()); // every slot running or ended
    EXPECT_FALSE(query.endQuery());   // none running
    // Both available: both freed, the later one's value, the ring past it.
    ASSERT_TRUE(query.getValue(samples));
    EXPECT_EQ(samples, 9u);
    EXPECT_EQ(query.getActiveQueryNumber(), 0u);
    EXPECT_EQ(query.getRingPosition(), 0u);
    // A result not yet available keeps its slot and the old value.
    fake.available = false;
    EXPECT_TRUE(query.beginQuery());
    EXPECT_TRUE(query.endQuery());
    // A marker value: a failed read must leave the caller's variable untouched.
    samples = 7;
    EXPECT_FALSE(query.getValue(samples));
    EXPECT_EQ(samples, 7u);
    EXPECT_EQ(query.getActiveQueryNumber(), 1u);
    query.destroy();
    // Both slots' queries are deleted, including the one whose result was not collected.
    EXPECT_EQ(fake.deleted.size(), 2u);
}

TEST_F(FakeQueryApi, TimerIndicesOutsideTheTableReadZero)
{
    cTimerQuery timer;
    EXPECT_EQ(timer.getTimer(0), 0u); // nothing made
    timer.initialize();
    timer.beginQuery(3);
    timer.endQuery();
    EXPECT_EQ(timer.getTimer(3), 1234u);
    // -1 and 32 are the nearest indices outside the valid range 0 to 31.
    EXPECT_EQ(timer.getTimer(-1), 0u);
    EXPECT_EQ(timer.getTimer(32), 0u);
    timer.beginQuery(40); // refused: nothing begins
    timer.terminate();
    // Terminating deletes the whole table of 32 queries, although only one was ever begun.
    EXPECT_EQ(fake.deleted.size(), 32u);
}

// Model lists of one model each, list 0 standing for the finest, sharing one shape header and one
// world matrix. Entries filled from it point into its vectors, so it must outlive them and its
// lists must not change meanwhile.
struct Lists
{
    std::vector<std::unique_ptr<_sModel>> models;
    std::vector<std::vector<_sModel*>> lists;
    std::vector<_sSerial::_sMatrix34> worlds;
    _sSerial::_sShapeHeader* header = nullptr;

    Lists(int listCount, const _sSerial::_sVector3d& at)
    {
        _sSerial::_sShapeHeader::registerClass();
        header = _sSerial::_sShapeHeader::_create();
        // The vector gets its full size before the models are given the address of its element;
        // growing it later could move the matrix.
        worlds.assign(1, _sSerial::_sMatrix34::unit);
        worlds[0].setTranslation(at);
        for (int l = 0; l < listCount; ++l) {
            lists.emplace_back();
            // Held by unique_ptr, so the raw pointers in lists stay valid while the models vector
            // grows.
            auto model = std::make_unique<_sModel>();
            model->initialize(header);
            model->entryWorldMatrix(&worlds[0]);
            lists.back().push_back(model.get());
            models.push_back(std::move(model));
        }
    }
    ~Lists()
    {
        // The models were initialised with the header, so they go first. Left to member
        // destruction, they would go only after the unlink.
        models.clear();
        header->unlink();
    }
    void fill(cOcclusionCuller::Entry& entry)
    {
        entry.modelLists.clear();
        for (auto& list : lists)
            entry.modelLists.push_back({list.data(), uint32_t(list.size())});
    }
    bool queued(int list) const
    {
        // Looking at the first model is enough, as each list holds exactly one.
        return (lists[list][0]->getFlags() & _sModel::kFLAG_QUEUED) != 0;
    }
    void clearQueued()
    {
        // Clears only the queued bit. The same lists serve several cases, and a flag left from one
        // would be read as the next one's result.
        for (auto& m : models)
            m->setFlags(m->getFlags() & ~uint32_t(_sModel::kFLAG_QUEUED));
    }
};

TEST_F(FakeQueryApi, FifteenSamplesTakeTheCoarsestListAndSixteenTheFirst)
{
    _sSceneManager pass;
    ASSERT_TRUE(pass.initialize(40));
    pass.beginPacketList();
    cOcclusionCuller culler;
    culler.initialize(0, 0, 4); // no target: queueing by results only
    Lists two(2, {0, 0, 0}), one(1, {0, 0, 0});
    cOcclusionQuery query;
    query.initialize(2);
    struct Case
    {
        // 15 samples pick list 1 and 16 pick list 0, so the threshold lies between them; 0 queues
        // nothing. With a single list the coarsest is also the first, so both 1 and 900 pick list
        // 0.
        uint32_t samples;
        Lists* lists;
        int queuedList; // -1: none
    } cases[] = {{15, &two, 1}, {16, &two, 0}, {0, &two, -1}, {1, &one, 0}, {900, &one, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.samples);
        cOcclusionCuller::Entry entry{};
        c.lists->fill(entry);
        entry.pQuery = &query;
        c.lists->clearQueued();
        fake.samplesForNextEnd = c.samples;
        ASSERT_TRUE(query.beginQuery());
        ASSERT_TRUE(query.endQuery());
        // Returns 1 in each round because the pump of the previous round emptied the entry queue.
        EXPECT_EQ(culler.addEntry(&entry), 1u);
        culler.pumpVisibleModels(40);
        EXPECT_EQ(entry.ulVisibleSamples, c.samples);
        EXPECT_EQ(culler.getEntryNumber(), 0u);
        EXPECT_EQ(culler.getVisibleEntryNumber(), c.queuedList >= 0 ? 1u : 0u);
        for (int l = 0; l < int(c.lists->lists.size()); ++l)
            EXPECT_EQ(c.lists->queued(l), l == c.queuedList) << l;
    }
    // No new result: the entry keeps its last samples and is queued by them.
    cOcclusionCuller::Entry entry{};
    two.fill(entry);
    // pQuery stays null here, so the 20 set by hand decides; being at least 16, it queues the one
    // model of the first list.
    entry.ulVisibleSamples = 20;
    culler.addEntry(&entry);
    culler.pumpVisibleModels(40);
    EXPECT_EQ(culler.getVisibleModelNumber(), 1u);
    pass.terminate();
}

TEST_F(FakeQueryApi, EntriesSortNearestFirstAndTheCapacityHolds)
{
    cOcclusionCuller culler;
    culler.initialize(0, 0, 3);
    Lists far(1, {0, 0, -50}), near(1, {0, 0, -5}), middle(1, {0, 0, -20});
    cOcclusionCuller::Entry a{}, b{}, c{}, d{};
    far.fill(a);
    near.fill(b);
    middle.fill(c);
    middle.fill(d);
    // By distance alone c would come second (400 against 25 and 2500); the radius term must bring
    // its key below b's 25.
    c.fRadiusTerm = 1000.0f; // a big entry counts as nearer
    EXPECT_EQ(culler.addEntry(&a), 1u);
    EXPECT_EQ(culler.addEntry(&b), 2u);
    EXPECT_EQ(culler.addEntry(&c), 3u);
    // The refused entry leaves the count at 3, so the return value alone does not tell that d was
    // dropped.
    EXPECT_EQ(culler.addEntry(&d), 3u); // beyond the capacity
    culler.sortEntries({0, 0, 0});
    EXPECT_EQ(culler.getEntry(0), &c);
    EXPECT_EQ(culler.getEntry(1), &b);
    EXPECT_EQ(culler.getEntry(2), &a);
    // With no radius term the key is the squared distance: 5 units give 25.
    EXPECT_FLOAT_EQ(b.fSortKey, 25.0f);
    EXPECT_EQ(cOcclusionCuller::getReferenceNumber(), 1u);
}

} // namespace
