// The registry of animation databases: ids, names and same-name numbering; reserved and
// out-of-range ids; loads from memory (either byte order), from ".pelo" files and as pool jobs
// whose registration happens on the main thread; wrong roots released; terminate and restart.
#include "AnimTestSupport.h"

#include "anim/Libpelo.h"
#include "core/dravik/ThreadPool.h"
#include "core/morvane/ReflectionImpl.h"
#include "engine/system/sSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

using namespace animtest;
using pelo::AnimDatabase;

namespace animtest {

// A stored class that is no animation database, counting its live instances.
#define RootProbe_FIELDS(F) F(VALUE, int32_t, value, "s32", 0, 0)

// Gives the loader a well-formed stream with the wrong root. The hooks count instances, so a test
// can tell whether a rejected root was destroyed. Tests compare with a count taken beforehand, not
// with zero, because the probe they serialize is itself alive.
class RootProbe : public morvane::Object
{
    MORVANE_CLASS(animtest, RootProbe, morvane::Object, pelo::Libpelo)

public:
    void postCreate() override { ++live; }
    void preDestroy() override { --live; }
    static inline int live = 0;
};

MORVANE_CLASS_IMPLEMENT(RootProbe)

} // namespace animtest

namespace {

// Every test starts with an uninitialised registry and leaves one behind; no thread pool.
class AnimDatabaseRegistry : public ::testing::Test
{
protected:
    // The registry is static state shared by all tests of the process, so it is emptied before the
    // test as well as after it; ids then start from 1 whatever ran earlier.
    void SetUp() override
    {
        AnimDatabase::terminate();
        quietReader = std::make_unique<QuietDiagnosis>();
    }
    // Runs even when a failed ASSERT has left the test body early, so the engine's pool pointer is
    // cleared here as well as by the tests.
    void TearDown() override
    {
        AnimDatabase::terminate();
        _sSystem::pThreadPool = nullptr;
        quietReader.reset();
    }

    // Gives a serialized database with the given name and node count. The extension of fileName
    // picks the byte order: ".qkl" little-endian, ".qkb" big-endian; no file of that name is
    // written here.
    static Bytes stream(const char* name, int nodes = 1, const char* fileName = "anim.qkl")
    {
        DatabaseSpec spec;
        spec.name = name;
        spec.nodes = nodes;
        return serializeDatabase(spec, fileName);
    }
    // Id 0 asks the registry to choose an id. The returned pointer carries no link for the caller,
    // since the registry holds it. Several tests pass a temporary buffer that ends with the
    // statement and use the database afterwards, so the result must not depend on the buffer.
    static AnimDatabase* load(const Bytes& bytes, unsigned long id)
    {
        return AnimDatabase::createFromMemory(bytes.data(), bytes.size(), id);
    }
    // Reads the raw table entry, which getByID does not show for a reservation. Entry i belongs to
    // id i + 1, so id 0 must not be passed, and the registry must be initialised because terminate
    // leaves no table. A reservation is not an object: test the result with isReservation before
    // following it.
    static AnimDatabase* slot(unsigned long id)
    {
        return AnimDatabase::_pAnimDatabaseArray[id - 1];
    }

    // Makes a path without creating the file and notes it for removal. The process id keeps test
    // programs that run at the same time from sharing a file.
    std::string tempFile(const char* name)
    {
        const std::string path = (std::filesystem::temp_directory_path()
                                  / ("anim_registry_" + std::to_string(getpid()) + "_" + name))
                                     .string();
        files.push_back(path);
        return path;
    }
    // Binary mode keeps the stream's bytes unchanged. The file is closed when the function
    // returns, so a load that follows sees it whole; writing to the same path again replaces the
    // contents.
    static void writeFile(const std::string& path, const Bytes& bytes)
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // GoogleTest destroys the fixture after TearDown, so the registry has already been terminated
    // when the files go. Removing a path that was not written fails without effect.
    ~AnimDatabaseRegistry() override
    {
        for (const std::string& path : files)
            std::remove(path.c_str());
    }

    std::unique_ptr<QuietDiagnosis> quietReader;
    std::vector<std::string> files;
};

// A worker pool installed as the engine's for the scope of a test.
struct EnginePool
{
    EnginePool()
    {
        pool.initialize(1);
        _sSystem::pThreadPool = &pool;
    }
    // Gives queued and running jobs up to 10 seconds to end while the pool is still reachable as
    // the engine's; the pool itself is destroyed after this body.
    ~EnginePool()
    {
        pool.waitIdle(10000);
        _sSystem::pThreadPool = nullptr;
    }
    dravik::ThreadPool pool;
};

} // namespace

// No explicit initialize is needed: the first load sets up the table with its default size of
// 1024. Before that the lookups find nothing and do not start the registry themselves.
TEST_F(AnimDatabaseRegistry, FirstLoadStartsTheRegistryAndTakesIdOne)
{
    EXPECT_FALSE(AnimDatabase::_initializeFlag);
    EXPECT_EQ(AnimDatabase::searchEmptyID(), 0u) << "no registry, no id";
    EXPECT_EQ(AnimDatabase::get("walk"), nullptr);
    const Bytes bytes = stream("walk");
    AnimDatabase* db = load(bytes, 0);
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(AnimDatabase::_initializeFlag);
    EXPECT_EQ(AnimDatabase::_maxNum, 1024u);
    EXPECT_EQ(db->_databaseID, 1u);
    EXPECT_EQ(AnimDatabase::getByID(1), db);
    EXPECT_EQ(AnimDatabase::get("walk"), db);
    EXPECT_EQ(db->getReferenceCount(), 1) << "the registry holds the load's one link";
    EXPECT_EQ(AnimDatabase::searchEmptyID(), 2u);
}

TEST_F(AnimDatabaseRegistry, IdsGivenFreeTakenAndOutOfRange)
{
    AnimDatabase* five = load(stream("five"), 5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->_databaseID, 5u);
    // The search gives the lowest free id, not the one after the highest in use: with 5 taken the
    // answer is still 1.
    EXPECT_EQ(AnimDatabase::searchEmptyID(), 1u);
    // A registered id gives its database without reading the buffer, whatever it holds.
    EXPECT_EQ(load(stream("other"), 5), five);
    const Bytes garbage(64, 0xAB);
    EXPECT_EQ(load(garbage, 5), five);
    EXPECT_EQ(AnimDatabase::get("other"), nullptr);

    // Ids beyond the table are refused and change nothing.
    struct Row
    {
        const char* name;
        unsigned long id;
    };
    // The default table ends at 1024. The last row would become 5 if the id were cut to 32 bits,
    // and would then give the database registered above instead of null, so the range must be
    // checked at full width.
    const Row rows[] = {{"one past the end", 1025},
                        {"far beyond", 0x7FFFFFFFul},
                        {"beyond 32 bits", 0x100000005ul}};
    for (const Row& row : rows) {
        EXPECT_EQ(load(stream("far"), row.id), nullptr) << row.name;
        EXPECT_EQ(AnimDatabase::createFromFile("/nonexistent.pelo", row.id), nullptr) << row.name;
        EXPECT_EQ(AnimDatabase::getByID(row.id), nullptr) << row.name;
    }
    EXPECT_EQ(AnimDatabase::get("far"), nullptr);

    // registAnimDatabase refuses id 0, ids out of range and another database's slot.
    Owned<AnimDatabase> spare(buildDatabase(DatabaseSpec{}));
    // Refusal must leave the caller's link alone: spare stays owned by the test through all of
    // these calls and is registered further down.
    EXPECT_FALSE(AnimDatabase::registAnimDatabase(spare.get(), 0));
    EXPECT_FALSE(AnimDatabase::registAnimDatabase(spare.get(), 1025));
    EXPECT_FALSE(AnimDatabase::registAnimDatabase(spare.get(), 5));
    EXPECT_EQ(AnimDatabase::getByID(5), five) << "a registered database is never replaced";
    EXPECT_FALSE(AnimDatabase::registAnimDatabase(nullptr, 3));
    // Registered once, a database cannot take a second id (its one link would go back twice).
    ASSERT_TRUE(AnimDatabase::registAnimDatabase(spare.get(), 3));
    // The registry now holds the database's one link, so the owner gives up its own; otherwise the
    // same link would be returned twice.
    spare.release();
    EXPECT_FALSE(AnimDatabase::registAnimDatabase(AnimDatabase::getByID(3), 4));
    EXPECT_EQ(AnimDatabase::getByID(4), nullptr);
}

// Four loads of one buffer make four separate databases, because only the id decides whether an
// existing one is returned. Once the table is full, searchEmptyID gives 0, the value that stands
// for no id.
TEST_F(AnimDatabaseRegistry, FullRegistryRefusesFurtherLoads)
{
    AnimDatabase::initialize(4);
    EXPECT_EQ(AnimDatabase::_maxNum, 4u);
    const Bytes bytes = stream("many");
    for (unsigned long id = 1; id <= 4; ++id) {
        AnimDatabase* db = load(bytes, 0);
        ASSERT_NE(db, nullptr);
        EXPECT_EQ(db->_databaseID, id);
    }
    EXPECT_EQ(AnimDatabase::searchEmptyID(), 0u);
    EXPECT_EQ(load(bytes, 0), nullptr);
    const std::string path = tempFile("full.pelo");
    // The file holds a valid stream, so the null below comes from the full table and not from the
    // contents.
    writeFile(path, bytes);
    EXPECT_EQ(AnimDatabase::createFromFile(path.c_str(), 0), nullptr);
    // A second initialize keeps the table and its databases.
    AnimDatabase::initialize(16);
    EXPECT_EQ(AnimDatabase::_maxNum, 4u);
    EXPECT_NE(AnimDatabase::getByID(4), nullptr);

    EnginePool pool;
    AnimDatabase::LoadObj job(nullptr, 0, 0);
    // set takes a mutable pointer, hence the cast. The buffer has to outlive the read, which
    // happens on the worker after create.
    job.set(const_cast<unsigned char*>(bytes.data()), bytes.size(), 0);
    EXPECT_EQ(job.databaseID, 0u) << "no free id to reserve";
    ASSERT_TRUE(job.create());
    pool.pool.waitIdle(10000);
    // poll reports that the job has finished, not that it succeeded. With no slot to register into
    // it finishes with a null database, so a caller has to check pDatabase as well.
    ASSERT_TRUE(job.poll());
    EXPECT_EQ(job.pDatabase, nullptr);
}

TEST_F(AnimDatabaseRegistry, NamesFirstHolderKeepsAndDestroyRemovesTheEntry)
{
    AnimDatabase* first = load(stream("run"), 0);
    AnimDatabase* second = load(stream("run"), 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(AnimDatabase::get("run"), first);
    // The name entry goes by name and not by holder: destroying the second database takes away the
    // entry that led to the first, which stays registered and can still be found by its id.
    second->destroy();
    EXPECT_EQ(AnimDatabase::get("run"), nullptr) << "destroying either removes the name";
    EXPECT_EQ(AnimDatabase::getByID(2), nullptr);
    EXPECT_EQ(AnimDatabase::getByID(1), first);

    // An empty name, and no scene property at all, are both the name "".
    AnimDatabase* unnamed = load(stream(""), 0);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(AnimDatabase::get(""), unnamed);
    // This database is created without a scene property, so it has nowhere to keep a name. getName
    // must still give an empty string, and the entry for "" stays with its first holder.
    Owned<AnimDatabase> bare(create<AnimDatabase>());
    const Bytes bareBytes = serialize(bare.get());
    AnimDatabase* noScene = load(bareBytes, 0);
    ASSERT_NE(noScene, nullptr);
    EXPECT_STREQ(noScene->getName(), "");
    EXPECT_EQ(AnimDatabase::get(""), unnamed);
    EXPECT_EQ(AnimDatabase::get(nullptr), unnamed);
}

TEST_F(AnimDatabaseRegistry, SameNameIndicesCountEarlierHoldersModulo256)
{
    DatabaseSpec spec;
    spec.nodeNames = {"A", "B", "A", "A", "", "B", ""};
    AnimDatabase* db = load(serializeDatabase(spec), 0);
    ASSERT_NE(db, nullptr);
    // Each node gets the number of earlier nodes with its name: the A at positions 0, 2 and 3 gets
    // 0, 1 and 2. Empty names count as one name, so the second of them gets 1.
    const uint8_t expected[] = {0, 0, 1, 2, 0, 1, 1};
    ASSERT_EQ(db->_sceneNodePropertyVector.getSize(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(db->_sceneNodePropertyVector[i]->_sameNameIndex, expected[i]) << i;

    // Null entries are skipped; the count wraps at 256.
    Owned<AnimDatabase> many(buildDatabase([] {
        DatabaseSpec s;
        s.nodeNames.assign(259, "bone");
        return s;
    }()));
    // With entry 1 gone, node 2 has one earlier "bone" and gets 1. Node 256 has 255 before it and
    // gets 255; node 257 has 256, which wraps to 0 in eight bits, and node 258 gets 1.
    many->_sceneNodePropertyVector.setItem(1, nullptr);
    ASSERT_TRUE(AnimDatabase::registAnimDatabase(many.get(), 9));
    AnimDatabase* registered = many.release();
    EXPECT_EQ(registered->_sceneNodePropertyVector[0]->_sameNameIndex, 0);
    EXPECT_EQ(registered->_sceneNodePropertyVector[2]->_sameNameIndex, 1);
    EXPECT_EQ(registered->_sceneNodePropertyVector[256]->_sameNameIndex, 255);
    EXPECT_EQ(registered->_sceneNodePropertyVector[257]->_sameNameIndex, 0);
    EXPECT_EQ(registered->_sceneNodePropertyVector[258]->_sameNameIndex, 1);
}

// The first four bytes tell the byte order, one spelling being the other reversed. Either form
// must load with the same counts and names, whatever the machine's own order is.
TEST_F(AnimDatabaseRegistry, StreamsOfEitherByteOrderShortOrForeignBuffers)
{
    const Bytes little = stream("le", 2, "anim.qkl");
    const Bytes big = stream("be", 2, "anim.qkb");
    ASSERT_EQ(std::string(little.begin(), little.begin() + 4), "QKRX");
    ASSERT_EQ(std::string(big.begin(), big.begin() + 4), "XRKQ");
    AnimDatabase* fromBig = load(big, 0);
    ASSERT_NE(fromBig, nullptr);
    EXPECT_STREQ(fromBig->getName(), "be");
    EXPECT_EQ(fromBig->_sceneNodePropertyVector.getSize(), 2);
    EXPECT_NE(load(little, 0), nullptr);

    struct Row
    {
        const char* name;
        Bytes bytes;
    };
    Bytes otherMagic = little;
    otherMagic[0] = 'Z';
    const Row rows[] = {
        {"empty", {}},
        {"the magic alone", Bytes(little.begin(), little.begin() + 4)},
        {"three bytes", Bytes(little.begin(), little.begin() + 3)},
        {"the header cut", Bytes(little.begin(), little.begin() + 10)},
        {"another magic", otherMagic},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
    };
    // The two loads above hold ids 1 and 2, so 3 must stay the next free id after each refused
    // buffer. A failed load that kept its slot would move it on.
    for (const Row& row : rows) {
        EXPECT_EQ(load(row.bytes, 0), nullptr) << row.name;
        EXPECT_EQ(AnimDatabase::searchEmptyID(), 3u) << row.name << ": no slot is used";
    }
    EXPECT_EQ(AnimDatabase::createFromMemory(nullptr, 100, 0), nullptr);
}

TEST_F(AnimDatabaseRegistry, RootOfAnotherClassIsReleased)
{
    // The class is registered before the stream is made, so that the load can build the probe and
    // gets as far as finding the wrong root.
    RootProbe::registerClass();
    Owned<RootProbe> probe(RootProbe::_create());
    ASSERT_NE(probe.get(), nullptr);
    const Bytes bytes = serialize(probe.get());
    const int before = RootProbe::live;
    EXPECT_EQ(load(bytes, 0), nullptr);
    EXPECT_EQ(RootProbe::live, before) << "the wrong root must not be left behind";
    // An explicitly given id must be free again after the refusal, just like a chosen one.
    EXPECT_EQ(load(bytes, 7), nullptr);
    EXPECT_EQ(AnimDatabase::getByID(7), nullptr);
    const std::string path = tempFile("probe.pelo");
    writeFile(path, bytes);
    EXPECT_EQ(AnimDatabase::createFromFile(path.c_str(), 0), nullptr);
    EXPECT_EQ(RootProbe::live, before);
    EXPECT_EQ(AnimDatabase::searchEmptyID(), 1u);
}

TEST_F(AnimDatabaseRegistry, FilesOfEitherByteOrderAndOtherExtensions)
{
    const std::string path = tempFile("walk.pelo");
    // The ".pelo" extension says nothing about byte order, so the first file holds a big-endian
    // stream and the second a little-endian one; the contents decide.
    writeFile(path, stream("walk", 3, "anim.qkb"));
    const std::string little = tempFile("run.pelo");
    writeFile(little, stream("run", 2, "anim.qkl"));
    AnimDatabase* db = AnimDatabase::createFromFile(path.c_str(), 0);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->_databaseID, 1u);
    EXPECT_EQ(AnimDatabase::get("walk"), db);
    EXPECT_EQ(db->_sceneNodePropertyVector.getSize(), 3);
    // Unlike a memory load, a taken id gives null, not the database there.
    EXPECT_EQ(AnimDatabase::createFromFile(path.c_str(), 1), nullptr);
    // Loading the same path under a free id reads the file again and registers a second database.
    // Paths are not used to find one that is already loaded.
    AnimDatabase* again = AnimDatabase::createFromFile(path.c_str(), 4);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->_databaseID, 4u);

    AnimDatabase* run = AnimDatabase::createFromFile(little.c_str(), 0);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(AnimDatabase::get("run"), run);
    // Another extension is read by the serializer's handler for it.
    const std::string qkl = tempFile("jump.qkl");
    writeFile(qkl, stream("jump"));
    AnimDatabase* jump = AnimDatabase::createFromFile(qkl.c_str(), 0);
    ASSERT_NE(jump, nullptr);
    EXPECT_STREQ(jump->getName(), "jump");
    // A ".pelo" file that is no stream, or one cut short.
    const std::string cut = tempFile("cut.pelo");
    const Bytes whole = stream("cut");
    writeFile(cut, Bytes(whole.begin(), whole.begin() + long(whole.size() / 2)));
    EXPECT_EQ(AnimDatabase::createFromFile(cut.c_str(), 0), nullptr);
    // Three bytes are fewer than the four of the magic, so even the byte order cannot be told.
    writeFile(cut, Bytes{'Q', 'K', 'R'});
    EXPECT_EQ(AnimDatabase::createFromFile(cut.c_str(), 0), nullptr);
    EXPECT_EQ(AnimDatabase::get("cut"), nullptr);

    EXPECT_EQ(AnimDatabase::createFromFile("/nonexistent/dir/x.pelo", 0), nullptr);
    const std::string unknown = tempFile("walk.xyz");
    writeFile(unknown, stream("walk"));
    EXPECT_EQ(AnimDatabase::createFromFile(unknown.c_str(), 0), nullptr) << "no handler";
    EXPECT_EQ(AnimDatabase::createFromFile(nullptr, 0), nullptr);
}

// Follows one job's id through repeated set calls. A reservation fills a slot that searches and
// file loads treat as taken while lookups find no database there, and each new set has to give the
// earlier reservation back.
TEST_F(AnimDatabaseRegistry, ReservedIdsAreSkippedAndKeptFromFileLoads)
{
    const Bytes bytes = stream("job");
    AnimDatabase::LoadObj job(nullptr, 0, 0);
    job.set(const_cast<unsigned char*>(bytes.data()), bytes.size(), 0);
    EXPECT_EQ(job.databaseID, 0u) << "no registry yet: nothing reserved";
    // The registry is started by hand here, because set does not start it; the same call then
    // reserves id 1.
    AnimDatabase::initialize(AnimDatabase::kDEFAULT_MAX_NUM);
    job.set(const_cast<unsigned char*>(bytes.data()), bytes.size(), 0);
    ASSERT_EQ(job.databaseID, 1u);
    EXPECT_TRUE(AnimDatabase::isReservation(slot(1)));
    EXPECT_EQ(AnimDatabase::searchEmptyID(), 2u);
    AnimDatabase* next = load(bytes, 0);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->_databaseID, 2u) << "a load issued while the job waits takes the next id";
    const std::string path = tempFile("reserved.pelo");
    writeFile(path, bytes);
    EXPECT_EQ(AnimDatabase::createFromFile(path.c_str(), 1), nullptr);
    // The slot is filled, but a lookup must not hand the marker out as a database.
    EXPECT_EQ(AnimDatabase::getByID(1), nullptr);

    // Without an engine pool the job does not start; its reservation stays.
    EXPECT_FALSE(job.create());
    EXPECT_FALSE(job.bFinished);
    EXPECT_TRUE(AnimDatabase::isReservation(slot(1)));
    // Setting it again gives the first reservation back before taking one.
    job.set(const_cast<unsigned char*>(bytes.data()), bytes.size(), 7);
    EXPECT_EQ(slot(1), nullptr);
    EXPECT_TRUE(AnimDatabase::isReservation(slot(7)));
    // A job on a registered id reserves nothing: that database will be its result.
    job.set(nullptr, 0, 2);
    EXPECT_EQ(slot(7), nullptr);
    // The slot belonged to a registered database and not to the job, so taking the job must
    // neither replace it with a marker nor clear it on the next set.
    EXPECT_EQ(slot(2), next);
    // An id out of range is kept and reserves nothing.
    job.set(nullptr, 0, 5000);
    EXPECT_EQ(job.databaseID, 5000u);
    // Leaves a live reservation in slot 3 for terminate to meet. The job itself is destroyed
    // later, when there is no table left to give an id back to.
    job.set(const_cast<unsigned char*>(bytes.data()), bytes.size(), 3);

    // terminate clears a reservation without touching any object.
    AnimDatabase::terminate();
    EXPECT_EQ(AnimDatabase::_pAnimDatabaseArray, nullptr);
    EXPECT_EQ(AnimDatabase::_maxNum, 0u);
}

// A pool load has two halves: the worker reads the stream, and a later registry call on the main
// thread puts the result into the table, the name map and the node numbering. The test looks at
// the state between the two.
TEST_F(AnimDatabaseRegistry, PoolLoadRegistersOnTheMainThread)
{
    EnginePool pool;
    DatabaseSpec spec;
    spec.name = "background";
    spec.nodeNames = {"A", "B", "A"};
    spec.cameras = 1;
    const Bytes bytes = serializeDatabase(spec);
    AnimDatabase::initialize(AnimDatabase::kDEFAULT_MAX_NUM);

    AnimDatabase::LoadObj job(nullptr, 0, 0);
    EXPECT_FALSE(job.bFinished);
    EXPECT_EQ(job.pDatabase, nullptr);
    job.set(const_cast<unsigned char*>(bytes.data()), bytes.size(), 0);
    ASSERT_EQ(job.databaseID, 1u);
    // The only worker waits behind a gate, so that the job is still queued when asked again;
    // the gate opens at the latest when the test ends, before the pool is waited for.
    struct Gate
    {
        std::atomic<bool> open{false};
        dravik::ThreadPool::Job job;
        ~Gate() { open = true; }
    } gate;
    // A lambda without captures can serve as the plain function of a pool job; the flag reaches it
    // through the argument pointer. It is atomic because the main thread sets it while the worker
    // reads it.
    gate.job.function = [](void* flag, dravik::WorkerThread*) {
        while (!static_cast<std::atomic<bool>*>(flag)->load())
            usleep(1000);
    };
    gate.job.argument = &gate.open;
    // With a single worker the gate must be queued before the load, or the load could run and end
    // before the second create is tried.
    pool.pool.addJob(&gate.job);
    ASSERT_TRUE(job.create());
    EXPECT_FALSE(job.create()) << "a queued job is not queued again";
    gate.open = true;
    ASSERT_TRUE(pool.pool.waitIdle(10000));
    // The worker has read the stream; nothing is registered until the main thread collects.
    EXPECT_FALSE(job.bFinished);
    // The finished read has not touched the table: slot 1 still holds the marker, which
    // registration replaces with the database.
    EXPECT_TRUE(AnimDatabase::isReservation(slot(1)));
    EXPECT_EQ(AnimDatabase::_pName2ObjMap != nullptr, true);
    ASSERT_TRUE(job.poll());
    ASSERT_NE(job.pDatabase, nullptr);
    EXPECT_EQ(job.pDatabase->_databaseID, 1u);
    EXPECT_EQ(slot(1), job.pDatabase);
    EXPECT_EQ(AnimDatabase::get("background"), job.pDatabase);
    // The second "A" has its number, so a pool load goes through the same numbering as a direct
    // one.
    EXPECT_EQ(job.pDatabase->_sceneNodePropertyVector[2]->_sameNameIndex, 1);
    EXPECT_EQ(job.pDatabase->_cameraPropertyVector.getSize(), 1);

    // Any registry call collects: a second job completes through get().
    spec.name = "second";
    const Bytes second = serializeDatabase(spec);
    AnimDatabase::LoadObj other(nullptr, 0, 0);
    other.set(const_cast<unsigned char*>(second.data()), second.size(), 0);
    EXPECT_EQ(other.databaseID, 2u);
    ASSERT_TRUE(other.create());
    ASSERT_TRUE(pool.pool.waitIdle(10000));
    // No poll comes first: get itself has to collect the finished read before it searches, or the
    // name would not be found.
    AnimDatabase* found = AnimDatabase::get("second");
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(other.bFinished);
    EXPECT_EQ(other.pDatabase, found);

    // A job on a registered id gives that database without reading its buffer.
    const Bytes garbage(32, 0x11);
    AnimDatabase::LoadObj same(nullptr, 0, 0);
    same.set(const_cast<unsigned char*>(garbage.data()), garbage.size(), 1);
    ASSERT_TRUE(same.create());
    ASSERT_TRUE(pool.pool.waitIdle(10000));
    ASSERT_TRUE(same.poll());
    EXPECT_EQ(same.pDatabase, job.pDatabase);
}

// The two buffers fail at different points: the first cannot be read at all, the second is read
// and then rejected for its root, which must be destroyed. Both jobs still finish, so a caller
// waiting on poll does not wait for ever.
TEST_F(AnimDatabaseRegistry, FailedPoolLoadFinishesWithNullAndFreesItsId)
{
    EnginePool pool;
    AnimDatabase::initialize(AnimDatabase::kDEFAULT_MAX_NUM);
    RootProbe::registerClass();
    Owned<RootProbe> probe(RootProbe::_create());
    const Bytes wrongRoot = serialize(probe.get());
    const Bytes garbage(40, 0x5A);
    const int before = RootProbe::live;
    for (const Bytes* bytes : {&garbage, &wrongRoot}) {
        AnimDatabase::LoadObj job(nullptr, 0, 0);
        job.set(const_cast<unsigned char*>(bytes->data()), bytes->size(), 0);
        // The second round gets id 1 again, which it could not if the first round's reservation
        // had stayed.
        ASSERT_EQ(job.databaseID, 1u);
        ASSERT_TRUE(job.create());
        ASSERT_TRUE(pool.pool.waitIdle(10000));
        ASSERT_TRUE(job.poll());
        EXPECT_EQ(job.pDatabase, nullptr);
        EXPECT_EQ(slot(1), nullptr) << "the failed job gives its id back";
        EXPECT_EQ(RootProbe::live, before);
    }
    // A job with no registry yet chooses its id when it registers.
    AnimDatabase::terminate();
    const Bytes bytes = stream("late");
    AnimDatabase::LoadObj late(nullptr, 0, 0);
    late.set(const_cast<unsigned char*>(bytes.data()), bytes.size(), 0);
    EXPECT_EQ(late.databaseID, 0u);
    ASSERT_TRUE(late.create());
    ASSERT_TRUE(pool.pool.waitIdle(10000));
    // Collecting the job starts the registry, as a direct load would, and writes the chosen id
    // back into the job.
    ASSERT_TRUE(late.poll());
    ASSERT_NE(late.pDatabase, nullptr);
    EXPECT_EQ(late.pDatabase->_databaseID, 1u);
    EXPECT_EQ(late.databaseID, 1u);
}

// Covers a read result that nobody collects, in both orders: the job ends before the registry
// does, and the registry ends before the job is polled.
TEST_F(AnimDatabaseRegistry, JobsEndingAroundTerminateAndDestroyedUncollected)
{
    EnginePool pool;
    AnimDatabase::initialize(AnimDatabase::kDEFAULT_MAX_NUM);
    const Bytes bytes = stream("cut");
    {
        // Destroyed after its read, before any collection: the read database and the
        // reservation go with it.
        AnimDatabase::LoadObj job(nullptr, 0, 0);
        job.set(const_cast<unsigned char*>(bytes.data()), bytes.size(), 0);
        ASSERT_TRUE(job.create());
        ASSERT_TRUE(pool.pool.waitIdle(10000));
    }
    EXPECT_EQ(slot(1), nullptr);
    EXPECT_EQ(AnimDatabase::get("cut"), nullptr);

    AnimDatabase::LoadObj job(nullptr, 0, 0);
    job.set(const_cast<unsigned char*>(bytes.data()), bytes.size(), 0);
    ASSERT_TRUE(job.create());
    ASSERT_TRUE(pool.pool.waitIdle(10000));
    // The read has ended but is not registered. terminate drops its database instead of
    // registering it into a table that is going away, so the job finishes with null.
    AnimDatabase::terminate();
    EXPECT_TRUE(job.bFinished) << "terminate finishes a job whose read has ended";
    EXPECT_EQ(job.pDatabase, nullptr);
    EXPECT_EQ(AnimDatabase::get("cut"), nullptr);
}

TEST_F(AnimDatabaseRegistry, TerminateReleasesEverythingAndTheRegistryStartsAgain)
{
    AnimDatabase* a = load(stream("a"), 0);
    AnimDatabase* b = load(stream("b"), 3);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The count goes from 1 to 2. After terminate it must be 1, which shows that the registry
    // returned exactly its own link.
    a->link(); // kept alive past terminate to watch the registry let go
    AnimDatabase::LoadObj pending(nullptr, 0, 0);
    // Ids 1 and 3 are taken, so the reservation falls on 2, between two databases; terminate has
    // to tell the marker from the objects on either side.
    pending.set(nullptr, 0, 0); // a reservation, never started
    EXPECT_TRUE(AnimDatabase::isReservation(slot(2)));

    AnimDatabase::terminate();
    EXPECT_FALSE(AnimDatabase::_initializeFlag);
    EXPECT_EQ(a->getReferenceCount(), 1);
    // Id 0 marks a database as unregistered, which is how the destroy call below can leave the
    // test's own link alone.
    EXPECT_EQ(a->_databaseID, 0u);
    EXPECT_EQ(AnimDatabase::get("a"), nullptr);
    EXPECT_EQ(AnimDatabase::getByID(1), nullptr);
    EXPECT_EQ(AnimDatabase::searchEmptyID(), 0u);
    a->destroy(); // no longer registered: nothing to give back
    EXPECT_EQ(a->getReferenceCount(), 1);
    // Gives back the link taken above; a must not be used after this.
    a->unlink();

    AnimDatabase* again = load(stream("again"), 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->_databaseID, 1u);
    EXPECT_EQ(AnimDatabase::_maxNum, 1024u);
    // destroy on a registered database frees its slot and its name entry while the registry goes
    // on running.
    again->destroy();
    EXPECT_EQ(AnimDatabase::getByID(1), nullptr);
    EXPECT_EQ(AnimDatabase::get("again"), nullptr);
    AnimDatabase::terminate();
    AnimDatabase::terminate(); // twice is harmless
}

// The job's reserved id belongs to a table that is gone when the worker reads it. By then another
// database holds the same number, so trusting the old id would give the job that database as its
// result.
TEST_F(AnimDatabaseRegistry, AJobQueuedAcrossTerminateChoosesItsIdAgain)
{
    dravik::ThreadPool pool;
    ASSERT_TRUE(pool.initialize(0)); // jobs wait until a worker comes
    _sSystem::pThreadPool = &pool;
    AnimDatabase::initialize(AnimDatabase::kDEFAULT_MAX_NUM);
    const Bytes bytes = stream("queued");
    AnimDatabase::LoadObj job(nullptr, 0, 0);
    job.set(const_cast<unsigned char*>(bytes.data()), bytes.size(), 0);
    ASSERT_EQ(job.databaseID, 1u);
    ASSERT_TRUE(job.create());
    // The read has not begun, so terminate cannot finish the job as it does one whose read has
    // ended; it stays queued and outlives the registry.
    AnimDatabase::terminate();
    EXPECT_FALSE(job.bFinished) << "still queued";
    AnimDatabase* other = load(stream("other"), 0);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->_databaseID, 1u);

    // Starting a worker on the same pool lets the queued job run, now against the new registry.
    ASSERT_TRUE(pool.initialize(1));
    ASSERT_TRUE(pool.waitIdle(10000));
    ASSERT_TRUE(job.poll());
    ASSERT_NE(job.pDatabase, nullptr);
    EXPECT_STREQ(job.pDatabase->getName(), "queued") << "not the database now under id 1";
    // Id 1 is taken by the other database, so registration picks the next free id, 2, and leaves
    // that database where it was.
    EXPECT_EQ(job.pDatabase->_databaseID, 2u);
    EXPECT_EQ(AnimDatabase::getByID(1), other);
    // The pool is local to the test, so it is stopped and the engine's pointer to it cleared
    // before it goes out of scope.
    pool.terminate();
    _sSystem::pThreadPool = nullptr;
}
