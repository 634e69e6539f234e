// Resource lists and storages on generated files: the list's type and de-duplication rules, the
// storage's rotation and budget, and real loading through the file manager, from a host folder
// and from an archive volume, of scene files (deserialised on a job worker), TGA images and
// layout pairs; destroy while a deserialisation is queued or running; the read paths of the
// resources themselves.
#include "tests/render/gl/RenderGlSupport.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "app/base/cTGAImage.h"
#include "app/cJobDesc.h"
#include "app/cJobThread.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/system/sSystem.h"
#include "filesystem/ostrel/FileManager.h"
#include "filesystem/ostrel/VolumeXAF.h"
#include "layout/VlkDataInst.h"
#include "layout/adaptor/OvTexture.h"
#include "render/objects/cModelObject.h"
#include "render/objects/cResourceStorage.h"
#include "tests/render/RenderTestSupport.h"
#include "tools/layoutgen/LayoutGen.h"
#include "tools/layoutgen/LayoutGenResource.h"
#include "tools/xafgen/XafWriter.h"

namespace {

using rendergl::RenderGlTest;

// Built from the iterator range, so zero bytes inside the binary data are kept and the length
// stays exact.
std::string text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// An uncompressed 32-bit TGA of w x h texels of one colour, padded with zeros to `total` bytes
// when that is larger.
std::string tga(uint16_t w, uint16_t h, uint32_t argb, size_t total = 0)
{
    // The 18-byte TGA header starts as zeros, and only the needed fields are filled: type 2
    // (uncompressed true colour), the size as two little-endian words, 32 bits per texel and 8
    // alpha bits. A width of 300 (0x012C) would be stored as 0x2C, then 0x01.
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = char(w & 0xFF);
    bytes[13] = char(w >> 8);
    bytes[14] = char(h & 0xFF);
    bytes[15] = char(h >> 8);
    bytes[16] = 32;
    bytes[17] = 8;
    // Each texel goes out lowest byte first, which is the blue, green, red, alpha order of TGA:
    // 0xFF336699 becomes 99 66 33 FF. A 4 x 2 image is 18 + 8 * 4 = 50 bytes.
    for (uint32_t i = 0; i < uint32_t(w) * h; ++i)
        for (int b = 0; b < 4; ++b)
            bytes.push_back(char((argb >> (8 * b)) & 0xFF));
    // Padding changes the file size but not the header, so an 8 x 8 image of 274 bytes can stand
    // in a file of 102,400.
    if (bytes.size() < total)
        bytes.resize(total, '\0');
    return bytes;
}

// The name is stored in the scene itself, where expectProducts reads it back; the vertex count
// sets how much there is to deserialise.
scenegen::Bytes sceneBytes(const std::string& name, uint32_t vertices = 4)
{
    scenegen::SceneSpec spec;
    spec.name = name;
    spec.verticesPerShape = vertices;
    return scenegen::writeScene(spec);
}

TEST(ResourceList, TypesComeFromTheExtensionAndNamesOccurOncePerType)
{
    // Only a name that ends in exactly ".tga" is taken as an image. Other letter case, a further
    // extension, or ".tga" in a folder name falls back to scene data, as does a name with no
    // extension.
    struct Case
    {
        const char* name;
        cResourceList::TYPE expected;
    } const cases[] = {
        {"image.tga", cResourceList::kTYPE_TGA_IMAGE},
        {"image.TGA", cResourceList::kTYPE_SCENE_DATA_BASE},
        {"image.tga.bak", cResourceList::kTYPE_SCENE_DATA_BASE},
        {"noextension", cResourceList::kTYPE_SCENE_DATA_BASE},
        {"dir.tga/scene", cResourceList::kTYPE_SCENE_DATA_BASE},
        {"car.efo", cResourceList::kTYPE_SCENE_DATA_BASE},
    };
    for (const Case& c : cases) {
        // A fresh list for each row keeps the entry under test at index 0.
        cResourceList list;
        list.appendFile(c.name, cResourceList::kTYPE_UNKNOWN);
        ASSERT_EQ(list.getResourceNumber(), 1u) << c.name;
        EXPECT_EQ(list.getResourceType(0), c.expected) << c.name;
        EXPECT_STREQ(list.getResourceName(0), c.name);
        list.destroy();
    }
    cResourceList list;
    // Empty and null names are dropped without an entry.
    list.appendFile("", cResourceList::kTYPE_UNKNOWN);
    list.appendFile(nullptr, cResourceList::kTYPE_UNKNOWN);
    EXPECT_EQ(list.getResourceNumber(), 0u);
    list.appendFile("a.efo", cResourceList::kTYPE_UNKNOWN);
    // The type is resolved before duplicates are looked for: kTYPE_UNKNOWN has already become
    // scene data for "a.efo", so this append adds nothing. The next one has the same name but
    // another type and counts, which makes two entries.
    list.appendFile("a.efo", cResourceList::kTYPE_SCENE_DATA_BASE);
    list.appendFile("a.efo", cResourceList::kTYPE_TGA_IMAGE);
    EXPECT_EQ(list.getResourceNumber(), 2u);
    EXPECT_TRUE(list.isAvailable("a.efo", cResourceList::kTYPE_TGA_IMAGE));
    EXPECT_FALSE(list.isAvailable("a.efo", cResourceList::kTYPE_VELOTRA));
    cResourceList copy(list);
    EXPECT_EQ(copy.getResourceNumber(), 2u);
    EXPECT_STREQ(cResourceList::getTypeName(cResourceList::kTYPE_VELOTRA), "kTYPE_VELOTRA");
    // A value outside the enum yields a fallback text, not a null pointer, so the result can go
    // straight into a message.
    EXPECT_STREQ(cResourceList::getTypeName(cResourceList::TYPE(9)), "INVALID_TYPE");
    EXPECT_STREQ(cAsyncResource::getStateName(cAsyncResource::kSTATE_FAILED_TO_READ),
                 "kSTATE_FAILED_TO_READ");
    EXPECT_STREQ(cAsyncResource::getStateName(cAsyncResource::STATE(77)), "UNKNOWN");
    copy.destroy();
    list.destroy();
}

TEST(ResourceStorage, SplitsPathsIntoOutputsOfTheirSize)
{
    cResourceStorage storage;
    // Both slashes count as separators and the directory keeps its last one, so directory and file
    // can be joined again as they are. Without a separator the directory is "./". A separator at
    // the very start does not split either: "/body.efo" stays whole as the file name.
    struct Case
    {
        const char* path;
        const char* directory;
        const char* file;
    } const cases[] = {
        {"data/car/body.efo", "data/car/", "body.efo"},
        {"data\\car\\body.efo", "data\\car\\", "body.efo"},
        {"body.efo", "./", "body.efo"},
        {"/body.efo", "./", "/body.efo"},
        {"data/", "data/", ""},
    };
    for (const Case& c : cases) {
        char directory[64], file[64];
        ASSERT_TRUE(storage.splitPath(c.path, directory, sizeof directory, file, sizeof file))
            << c.path;
        EXPECT_STREQ(directory, c.directory) << c.path;
        EXPECT_STREQ(file, c.file) << c.path;
    }
    // "data/car/" needs 10 bytes with its terminator and gets 4. The call fails and empties both
    // outputs, even the file name that would have fitted, so a caller cannot pick up half a
    // result.
    char directory[4], file[64];
    EXPECT_FALSE(storage.splitPath("data/car/body.efo", directory, sizeof directory, file,
                                   sizeof file));
    EXPECT_STREQ(directory, "");
    EXPECT_STREQ(file, "");
}

TEST(ResourceStorage, AnEmptyStorageCompletesAndUnknownTypesAreSkipped)
{
    // Created before the storages so that it is collecting by the time the skipped entry is
    // reported.
    rendertest::DebugMessages messages;
    cResourceStorage storage;
    storage.initialize(nullptr);
    // Completion is decided in updateLoadingState, not in initialize, so even a storage with
    // nothing to load needs one update.
    EXPECT_FALSE(storage.isCompletedLoad());
    storage.updateLoadingState(10);
    EXPECT_TRUE(storage.isCompletedLoad());

    cResourceList list;
    // An explicit type is kept as given and not derived from the extension, so the unknown value 7
    // gets through to the storage, which reports the file by name and makes no resource for it.
    list.appendFile("odd.bin", cResourceList::TYPE(7));
    list.appendFile("car.efo", cResourceList::kTYPE_UNKNOWN);
    cResourceStorage other;
    other.initialize(&list);
    // The list may go as soon as initialize returns; the storage works from its own resources
    // after that.
    list.destroy();
    ASSERT_EQ(other.getResourceNumber(), 1u) << "the entry of type 7 is skipped";
    EXPECT_EQ(other.getResource(0)->getType(), cAsyncResource::kTYPE_SCENE_DATA_BASE);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages.at(0).find("odd.bin"), std::string::npos);
    other.destroy();
}

// A resource that records where its bytes arrived.
class Probe : public cAsyncResource
{
public:
    Probe() : cAsyncResource(kTYPE_RAW_DATA) {}
    void onLoadedResource(void* data, long size) override
    {
        // Comparing the pointer with the resource's own buffer tells which read path delivered the
        // bytes: inside the object for small files, a separate allocation for large ones.
        inlineBuffer = data == m_readBuffer;
        bytes = size;
        first = size > 0 ? static_cast<uint8_t*>(data)[0] : 0;
        // The handler itself has to move the state on; from here the load can carry the resource
        // to kSTATE_COMPLETE.
        m_eState = kSTATE_POSTPROCESS;
    }
    bool inlineBuffer = false;
    // -1 means that nothing arrived yet, which differs from an arrival of 0 bytes.
    long bytes = -1;
    uint8_t first = 0;
};

// Gives each test a file manager, two job workers reachable through the static instance, and a
// temporary folder. Nothing advances by itself in a background load: the test has to call the file
// manager's execute and the storage's update in turn, which run does.
class ResourceStorageTest : public RenderGlTest
{
protected:
    void SetUp() override
    {
        RenderGlTest::SetUp();
        manager = ostrel::FileManager::create(nullptr, 1, nullptr);
        ASSERT_NE(manager, nullptr);
        cJobThread::_pInstance = &jobs;
        jobs.initialize(2);
    }
    void TearDown() override
    {
        cJobThread::_pInstance = nullptr;
        ostrel::FileManager::destroy();
        // The volumes are deleted after the file manager they were registered with, so it does not
        // outlive them while still holding their pointers.
        for (ostrel::VolumeXAF* volume : archives)
            delete volume;
        RenderGlTest::TearDown();
    }
    // Frames of the game until the storage completes; false when it never does.
    bool run(cResourceStorage& storage, int maxFrames = 20000)
    {
        // Each turn lets the file manager progress first, then the storage reacts to it. The pause
        // gives the workers time: 20,000 turns of at least 200 microseconds make a limit of 4
        // seconds or more.
        for (int i = 0; i < maxFrames; ++i) {
            manager->execute();
            storage.updateLoadingState(10);
            if (storage.isCompletedLoad())
                return true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }
    void mount(const std::string& path, const char* name)
    {
        auto* volume = new ostrel::VolumeXAF();
        // Recorded before it is opened, because a failing ASSERT returns from here at once and
        // TearDown must still find the volume to delete it.
        archives.push_back(volume);
        ASSERT_TRUE(volume->open(path.c_str(), 2048)) << path;
        ASSERT_TRUE(manager->registerVolume(volume, name));
    }
    // The storage's products, checked.
    void expectProducts(const cResourceStorage& storage, const std::string& prefix,
                        unsigned long scenes = 2)
    {
        // Lookups use the whole name that was put in the list, prefix included.
        _sSerial::_sSceneDatabase* car = storage.getSceneDatabase((prefix + "car.efo").c_str());
        ASSERT_NE(car, nullptr);
        EXPECT_STREQ(car->name.getText(), "car");
        EXPECT_EQ(car->getShapeHeaderNumber(), 1);
        // This index counts scene databases, not resources: in the order car, plate, screen,
        // wheel, the wheel is resource 3 but scene 1.
        EXPECT_EQ(storage.getSceneDatabase(1ul), storage.getSceneDatabase((prefix + "wheel.efo").c_str()));
        EXPECT_EQ(storage.getSceneDatabase(2ul), nullptr);
        // A scene file that failed to load is still counted here, although asking for it gives
        // null; with one missing file the number is 3 while index 2 has no database.
        EXPECT_EQ(storage.getSceneDatabaseNumber(), scenes);
        cTGAImage* image = storage.getTGAImage((prefix + "plate.tga").c_str());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getFileHeader().width, 4);
        VlkDataInst* layout = storage.getVlkDataInst((prefix + "screen").c_str());
        ASSERT_NE(layout, nullptr);
        EXPECT_GT(layout->GetTrunkDataNum(), 0u);
        // A layout is found by its stem, not by the name of one of its two part files.
        EXPECT_EQ(storage.getVlkDataInst("screen.vld"), nullptr);
        EXPECT_EQ(storage.getSceneDatabase("nothing"), nullptr);
        EXPECT_EQ(storage.getCompletedResourceNumber(), storage.getResourceNumber());
    }
    // The order matters to expectProducts, which takes the car and the wheel as scenes 0 and 1.
    // The layout needs its type spelled out, since a stem without an extension would be taken for
    // scene data.
    cResourceList files(const std::string& prefix)
    {
        cResourceList list;
        list.appendFile((prefix + "car.efo").c_str(), cResourceList::kTYPE_UNKNOWN);
        list.appendFile((prefix + "plate.tga").c_str(), cResourceList::kTYPE_UNKNOWN);
        list.appendFile((prefix + "screen").c_str(), cResourceList::kTYPE_VELOTRA);
        list.appendFile((prefix + "wheel.efo").c_str(), cResourceList::kTYPE_UNKNOWN);
        return list;
    }
    void writeFiles()
    {
        folder.write("car.efo", text(sceneBytes("car")));
        folder.write("wheel.efo", text(sceneBytes("wheel")));
        folder.write("plate.tga", tga(4, 2, 0xFF336699u));
        folder.write("screen.vld", text(layoutgen::writeVld(layoutgen::basicVld())));
        folder.write("screen.vlr", text(layoutgen::writeVlr(layoutgen::basicVlr())));
    }

    ostrel::FileManager* manager = nullptr;
    cJobThread jobs;
    std::vector<ostrel::VolumeXAF*> archives;
    rendertest::TempFolder folder;
};

TEST_F(ResourceStorageTest, LoadsAFolderInTheBackgroundOneReadAtATime)
{
    writeFiles();
    cResourceList list = files(folder.folder());
    cResourceStorage storage;
    storage.initialize(&list);
    list.destroy();
    ASSERT_EQ(storage.getResourceNumber(), 4u);
    storage.load(false);
    int reading = 0;
    // Counted before the file manager or the storage is advanced, so it shows what load itself
    // started: one read, with the other three resources waiting their turn.
    for (unsigned long i = 0; i < storage.getResourceNumber(); ++i)
        reading += storage.getResource(i)->getState() == cAsyncResource::kSTATE_READING ? 1 : 0;
    EXPECT_EQ(reading, 1) << "one read in flight";
    EXPECT_EQ(storage.getSceneDatabase((folder.folder() + "car.efo").c_str()), nullptr);
    ASSERT_TRUE(run(storage));
    EXPECT_TRUE(storage.completeDependency());
    expectProducts(storage, folder.folder());
    storage.destroy();
    // destroy drops the resources and the completed mark together, so an emptied storage does not
    // pass for a loaded one.
    EXPECT_EQ(storage.getResourceNumber(), 0u);
    EXPECT_FALSE(storage.isCompletedLoad());
}

// The textures a layout's texture slots were given, as the renderer's texture cache receives them.
std::vector<_sSerial::_sTexture*>& layoutCachedTextures()
{
    // The hook is a plain function pointer, so the lambda stored in it cannot capture a local
    // vector; a static one behind a function gives it somewhere to write.
    static std::vector<_sSerial::_sTexture*> textures;
    return textures;
}

// With the renderer's texture cache hooked, a loaded layout hands it the textures of its
// texture-only slot (slot 1 of the basic layout, one texture), read from the slot's texture
// container; its model slot gives none.
TEST_F(ResourceStorageTest, ALayoutsTextureSlotsGoToTheTextureCache)
{
    // The layout's scene databases deserialise on the engine's workers, as in the game.
    const bool hadPool = _sSystem::pThreadPool != nullptr;
    // A pool that already exists is used and left running; the test destroys only one it created
    // itself.
    if (!hadPool) {
        _sSystem::nWorkerThreads = 1;
        ASSERT_TRUE(_sSystem::createThreadPool());
    }
    writeFiles();
    cResourceList list;
    list.appendFile((folder.folder() + "screen").c_str(), cResourceList::kTYPE_VELOTRA);
    cResourceStorage storage;
    storage.initialize(&list);
    list.destroy();
    // The vector outlives single tests, so leftovers would spoil the count below.
    layoutCachedTextures().clear();
    auto* const saved = cModelObject::s_pCacheTextureHook;
    cModelObject::s_pCacheTextureHook = [](_sSerial::_sTexture* t) { layoutCachedTextures().push_back(t); };
    storage.load(false);
    // The result is kept and asserted only after the hook is restored; a failing ASSERT leaves the
    // test at once and would leave the hook in place for later tests.
    const bool loaded = run(storage);
    cModelObject::s_pCacheTextureHook = saved;
    ASSERT_TRUE(loaded);
    VlkDataInst* layout = storage.getVlkDataInst((folder.folder() + "screen").c_str());
    ASSERT_NE(layout, nullptr);
    auto* slot = static_cast<OvContainer*>(layout->GetResourcePtr(1));
    ASSERT_NE(slot, nullptr);
    const _sSerial::_sTexture* texture = static_cast<OvTexture*>(slot)->GetSurface(0);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(layoutCachedTextures().size(), 1u);
    // Compares addresses: the cache must get the very texture object the layout draws with, not an
    // equal one.
    EXPECT_EQ(layoutCachedTextures()[0], texture);
    storage.destroy();
    layoutCachedTextures().clear();
    if (!hadPool)
        _sSystem::destroyThreadPool();
}

TEST_F(ResourceStorageTest, LoadsTheSameFilesFromAnArchiveVolume)
{
    xafgen::Spec spec;
    // The entry paths are relative to the volume. Mounted as "GAME", the entry "data/car.efo" is
    // reached as "GAME:data/car.efo", which is why the list below takes "GAME:data/" as its
    // prefix.
    spec.entries = {
        {"data/car.efo", sceneBytes("car")},
        {"data/wheel.efo", sceneBytes("wheel")},
        {"data/plate.tga", [] {
             const std::string t = tga(4, 2, 0xFF336699u);
             return std::vector<uint8_t>(t.begin(), t.end());
         }()},
        {"data/screen.vld", layoutgen::writeVld(layoutgen::basicVld())},
        {"data/screen.vlr", layoutgen::writeVlr(layoutgen::basicVlr()), 1},
    };
    xafgen::Image image;
    std::string error;
    ASSERT_TRUE(xafgen::build(spec, &image, &error)) << error;
    const std::string archive = folder.at("game.xaf");
    ASSERT_TRUE(xafgen::writeFiles(image, archive));
    mount(archive, "GAME");
    cResourceList list = files("GAME:data/");
    cResourceStorage storage;
    storage.initialize(&list);
    list.destroy();
    storage.load(false);
    ASSERT_TRUE(run(storage));
    expectProducts(storage, "GAME:data/");
    storage.destroy();
}

TEST_F(ResourceStorageTest, SynchronousLoadsCompleteInTheCallAndFailuresCountAsFinished)
{
    writeFiles();
    cResourceList list = files(folder.folder());
    // The two missing files are appended last, as resources 4 and 5, so the indices of the good
    // ones stay as expectProducts needs them.
    list.appendFile((folder.folder() + "missing.efo").c_str(), cResourceList::kTYPE_UNKNOWN);
    list.appendFile((folder.folder() + "missing").c_str(), cResourceList::kTYPE_VELOTRA);
    cResourceStorage storage;
    storage.initialize(&list);
    list.destroy();
    // A synchronous load finishes every resource, failed ones included, but leaves the storage's
    // own completed mark to the next update.
    storage.load(true);
    EXPECT_FALSE(storage.isCompletedLoad()) << "until the next update";
    EXPECT_EQ(storage.getCompletedResourceNumber(), storage.getResourceNumber());
    storage.updateLoadingState(10);
    EXPECT_TRUE(storage.isCompletedLoad());
    expectProducts(storage, folder.folder(), 3);
    EXPECT_EQ(storage.getResource(4)->getState(), cAsyncResource::kSTATE_FAILED_TO_READ);
    EXPECT_EQ(storage.getSceneDatabase((folder.folder() + "missing.efo").c_str()), nullptr);
    EXPECT_EQ(storage.getVlkDataInst((folder.folder() + "missing").c_str()), nullptr);
    storage.destroy();
}

TEST_F(ResourceStorageTest, AZeroBudgetStillVisitsOneResourceAndTheRotationGoesOn)
{
    writeFiles();
    cResourceList list;
    for (const char* name : {"car.efo", "wheel.efo", "plate.tga"})
        list.appendFile((folder.folder() + name).c_str(), cResourceList::kTYPE_UNKNOWN);
    cResourceStorage storage;
    storage.initialize(&list);
    list.destroy();
    // A clock that moves 1 ms on every reading: every pass ends after its first resource.
    static uint32_t now = 0;
    const cResourceStorage::Clock system = cResourceStorage::s_pClock;
    cResourceStorage::s_pClock = [] { return now++; };
    // With a budget of 0, a single tick of the clock already ends the pass, so each call visits
    // one resource and the next call starts where it stopped. Call 4 begins at index 4 % 3 = 1 and
    // ends at 2.
    for (unsigned long call = 0; call < 6; ++call) {
        EXPECT_EQ(storage.getRotationIndex(), call % 3);
        storage.updateLoadingState(0);
        EXPECT_EQ(storage.getRotationIndex(), (call + 1) % 3);
    }
    // A frozen clock: one call visits all three.
    cResourceStorage::s_pClock = [] { return uint32_t(7); };
    // Six single steps brought the index back to 0. Now no time passes, so the budget does not run
    // out; the pass visits the three resources and wraps round to 0 again.
    storage.updateLoadingState(0);
    EXPECT_EQ(storage.getRotationIndex(), 0u);
    cResourceStorage::s_pClock = [] { return now++; };
    // No load call came before this: updating alone starts the reads. EXPECT is used so that a
    // failure still reaches the line that restores the clock, which all storages share.
    EXPECT_TRUE(run(storage));
    cResourceStorage::s_pClock = system;
    storage.destroy();
}

TEST_F(ResourceStorageTest, DestroyCancelsAQueuedDeserialisationAndWaitsForARunningOne)
{
    // 60,000 vertices in place of 4 keep a worker busy longer, which makes it likelier that the
    // second half meets a job already running.
    folder.write("car.efo", text(sceneBytes("car", 60000)));
    // Both workers held, so the deserialisation stays queued. Both must have started before it
    // is queued: on a loaded machine a worker may not have taken its blocker yet, which would
    // leave the blocker in the queue beside the deserialisation.
    struct Hold
    {
        std::atomic<bool> release{false};
        std::atomic<int> started{0};
    } hold;
    std::atomic<bool>& release = hold.release;
    cJobDesc blockers[2];
    for (cJobDesc& blocker : blockers) {
        // The callback is given only the job, so the shared flags travel through userData. The
        // blockers and hold are locals and must outlive the jobs that use them.
        blocker.userData = &hold;
        blocker.callback = [](cJobDesc* job) {
            auto* held = static_cast<Hold*>(job->userData);
            ++held->started;
            while (!held->release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return int32_t(0);
        };
        ASSERT_EQ(jobs.addJob(&blocker), 1);
    }
    for (int i = 0; i < 5000 && hold.started.load() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(hold.started.load(), 2) << "both workers hold a blocker";
    cAsyncSceneDatabase queued;
    queued.initialize(folder.at("car.efo").c_str());
    ASSERT_TRUE(queued.load(false));
    // kSTAGE_RUNNING is reached once the job has been handed over, not when a worker takes it;
    // here the job is still in the queue at that stage.
    for (int i = 0; i < 5000 && queued.getStage() != cAsyncSceneDatabase::kSTAGE_RUNNING; ++i) {
        manager->execute();
        queued.updateLoadingState();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(queued.getStage(), cAsyncSceneDatabase::kSTAGE_RUNNING);
    const uint32_t before = _sSerial::_sSceneDatabase::getEntryID();
    EXPECT_EQ(jobs.getQueuedCount(), 1) << "waiting behind the held workers";
    // Both workers are still held, so waiting for the job here would not end. That destroy returns
    // at all shows it took the job out of the queue.
    queued.destroy();
    EXPECT_EQ(queued.getState(), cAsyncResource::kSTATE_UNKNOWN);
    EXPECT_EQ(jobs.getQueuedCount(), 0) << "cancelled";
    EXPECT_LE(_sSerial::_sSceneDatabase::getEntryID(), before) << "the placeholder's slot is free";
    release = true;
    // Waits until the workers have let go of the descriptors, which lie on this stack.
    for (cJobDesc& blocker : blockers)
        for (int i = 0; i < 5000 && blocker.isInFlight(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // Destroyed as soon as its job is queued: whether the worker has started or not, destroy
    // returns with nothing left running, no placeholder and no database.
    cAsyncSceneDatabase running;
    running.initialize(folder.at("car.efo").c_str());
    ASSERT_TRUE(running.load(false));
    // Tests for "before running" and not for "not running": a quick worker may already have taken
    // the stage further, and that must end the loop too.
    for (int i = 0; i < 5000 && running.getStage() < cAsyncSceneDatabase::kSTAGE_RUNNING; ++i) {
        manager->execute();
        running.updateLoadingState();
        // Skips the pause once the job is handed over, so destroy follows while the worker may
        // still be on it.
        if (running.getStage() < cAsyncSceneDatabase::kSTAGE_RUNNING)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_NE(running.getState(), cAsyncResource::kSTATE_FAILED_TO_READ);
    ASSERT_GE(running.getStage(), cAsyncSceneDatabase::kSTAGE_RUNNING);
    running.destroy();
    EXPECT_EQ(running.getStage(), cAsyncSceneDatabase::kSTAGE_IDLE);
    EXPECT_EQ(running.getSceneDatabase(), nullptr);
    EXPECT_EQ(jobs.getQueuedCount(), 0);
}

TEST_F(ResourceStorageTest, ReadPathsFollowTheFileSize)
{
    // The limit lies at 102,400 bytes: a file of 102,399 still arrives in the resource's own
    // buffer, one byte more goes to an allocated one.
    struct Case
    {
        size_t bytes;
        bool inlineBuffer;
    } const cases[] = {{1, true}, {102399, true}, {102400, false}, {300000, false}};
    for (const Case& c : cases) {
        std::string bytes(c.bytes, '\x5A');
        folder.write("probe.bin", bytes);
        // A new probe each time, so that bytes starts at -1 and a result cannot carry over from
        // the row before.
        Probe probe;
        probe.initialize(folder.at("probe.bin").c_str());
        ASSERT_TRUE(probe.load(true)) << c.bytes;
        EXPECT_EQ(probe.getState(), cAsyncResource::kSTATE_COMPLETE);
        EXPECT_EQ(probe.inlineBuffer, c.inlineBuffer) << c.bytes;
        EXPECT_EQ(probe.bytes, long(c.bytes));
        EXPECT_EQ(probe.first, 0x5A);
        probe.destroy();
    }
    // A TGA image of 102,400 bytes (texels then padding) through the allocated path.
    folder.write("big.tga", tga(8, 8, 0xFF00FF00u, 102400));
    cAsyncTGAImage image;
    image.initialize(folder.at("big.tga").c_str());
    ASSERT_TRUE(image.load(true));
    ASSERT_NE(image.getTGAImage(), nullptr);
    EXPECT_EQ(image.getTGAImage()->getFileHeader().height, 8);
    image.destroy();

    // Raw data: a 0-byte file completes at once with no bytes, in either mode.
    folder.write("empty.bin", "");
    for (bool synchronous : {true, false}) {
        cAsyncRawData raw;
        raw.initialize(folder.at("empty.bin").c_str());
        ASSERT_TRUE(raw.load(synchronous));
        EXPECT_EQ(raw.getState(), cAsyncResource::kSTATE_COMPLETE);
        EXPECT_EQ(raw.getRawData(), nullptr);
        EXPECT_EQ(raw.getRawDataBytes(), 0u);
        raw.destroy();
    }
    folder.write("some.bin", std::string(5000, 'r'));
    cAsyncRawData raw;
    raw.initialize(folder.at("some.bin").c_str());
    ASSERT_TRUE(raw.load(false));
    // The medium is read by the sound kit's worker: frames paced as the game's, not spun, or a
    // busy machine ends the loop before the worker has read the file.
    for (int i = 0; i < 5000 && !raw.isFinished(); ++i) {
        manager->execute();
        raw.updateLoadingState();
        if (!raw.isFinished())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(raw.getState(), cAsyncResource::kSTATE_COMPLETE);
    EXPECT_EQ(raw.getRawDataBytes(), 5000u);
    // Looks at the last byte, index 4999 of 5000, to show that the read reached the end of the
    // file.
    EXPECT_EQ(reinterpret_cast<const char*>(raw.getRawData())[4999], 'r');
    raw.destroy();

    // A corrupt image and a corrupt scene file fail; a missing ".vld" fails the layout.
    folder.write("bad.tga", "not an image");
    cAsyncTGAImage bad;
    bad.initialize(folder.at("bad.tga").c_str());
    // The return value is left aside; the state tells whether the content could be used, which is
    // a separate matter from reading the bytes.
    bad.load(true);
    EXPECT_EQ(bad.getState(), cAsyncResource::kSTATE_FAILED_TO_READ);
    bad.destroy();
    folder.write("bad.efo", std::string(300, '\x01'));
    cAsyncSceneDatabase badScene;
    badScene.initialize(folder.at("bad.efo").c_str());
    badScene.load(true);
    EXPECT_EQ(badScene.getState(), cAsyncResource::kSTATE_FAILED_TO_READ);
    badScene.destroy();
    folder.write("half.vlr", "resources without native data");
    cAsyncVlkDataInst half;
    half.initialize(folder.at("half").c_str());
    EXPECT_FALSE(half.load(true));
    EXPECT_EQ(half.getState(), cAsyncResource::kSTATE_FAILED_TO_READ);
    half.destroy();
    // A stem that does not fit its part names fails at once.
    cAsyncVlkDataInst longStem;
    // 256 characters leave no room for the part extensions. initialize reports this itself, and a
    // later load stays refused instead of reading some shortened name.
    EXPECT_FALSE(longStem.initialize(std::string(256, 's').c_str()));
    EXPECT_EQ(longStem.getState(), cAsyncResource::kSTATE_FAILED_TO_READ);
    EXPECT_FALSE(longStem.load(true));
    longStem.destroy();
}

TEST_F(ResourceStorageTest, ADatabaseWaitingForAnotherCompletesOnceThatOneIsLoaded)
{
    folder.write("user.efo", text(layoutgen::importingSceneStream("user", "base")));
    folder.write("base.efo", text(layoutgen::exportingSceneStream("base")));
    cResourceList alone;
    alone.appendFile(folder.at("user.efo").c_str(), cResourceList::kTYPE_UNKNOWN);
    cResourceStorage waiting;
    waiting.initialize(&alone);
    alone.destroy();
    waiting.load(true);
    waiting.updateLoadingState(10);
    // Loading and dependencies are separate: the storage counts as loaded and hands out the
    // database while its import is still open.
    ASSERT_TRUE(waiting.isCompletedLoad());
    ASSERT_NE(waiting.getSceneDatabase(0ul), nullptr);
    EXPECT_FALSE(waiting.completeDependency()) << "its base is not loaded";

    cResourceList both;
    both.appendFile(folder.at("base.efo").c_str(), cResourceList::kTYPE_UNKNOWN);
    // The base goes into a second storage, so the import has to be resolved across storages and
    // not just among the files of one list.
    cResourceStorage bases;
    bases.initialize(&both);
    both.destroy();
    bases.load(true);
    bases.updateLoadingState(10);
    ASSERT_NE(bases.getSceneDatabase(0ul), nullptr);
    // The dependency is looked up again on each call, so a caller that got false can simply ask
    // later, without loading the file again.
    EXPECT_TRUE(waiting.completeDependency()) << "resolved against the base loaded since";
    EXPECT_TRUE(waiting.getSceneDatabase(0ul)->isDependencyComplete());
    // The importing database goes first, while the base it was resolved against still exists.
    waiting.destroy();
    bases.destroy();
}

} // namespace
