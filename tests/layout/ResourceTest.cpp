// The data instance's resources without GL: the resource chunk's bytes as the writer lays them
// out, the length rule of resource data, slots filled by attaching (scene databases read but not
// initialised), generations, detaching and attaching again, growing slot arrays, overwriting by
// virtual id with ownership, cameras filed in their environment, background loads without a
// worker pool, and damaged resource chunks.
#include "anim/AnimDatabase.h"
#include "core/dravik/ThreadPool.h"
#include "core/nuvoset/ByteOrder.h"
#include "core/nuvoset/Platform.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sState.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "layout/SarithTextTable.h"
#include "layout/VelotraCameraResource.h"
#include "layout/VlkDataInst.h"
#include "layout/adaptor/OvCamera.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvModel.h"
#include "layout/adaptor/OvMotion.h"
#include "layout/adaptor/OvSarithFont.h"
#include "layout/adaptor/OvTexture.h"
#include "layout/adaptor/ZrBase.h"
#include "tests/engine/database/SceneDatabaseTestSupport.h"
#include "tools/layoutgen/LayoutGen.h"
#include "tools/layoutgen/LayoutGenResource.h"
#include "tests/CorpusCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace resourcetest {
namespace {

using layoutgen::Bytes;

constexpr uint32_t kMainId = 7;  // the default environment's scene manager, camera group 1
constexpr uint32_t kOtherId = 9; // camera group 2

using Loaded = layoutgen::AlignedImage;

// Reads without a bounds check, so b must hold at least at + 4 bytes. The tests assert the sizes
// they rely on with ASSERT_GE or ASSERT_LT, which end the test before a short buffer is read.
uint32_t word(const Bytes& b, size_t at)
{
    return nuvo::loadLE<uint32_t>(b.data() + at);
}

std::vector<std::string> g_messages;
void recordDiagnosis(nuvo::ErrorLevel, const char* message)
{
    // A null message becomes an empty string because constructing a std::string from a null
    // pointer is undefined.
    g_messages.push_back(message ? message : "");
}

// Two scene managers with their environments, the deletion list, and scene databases read only.
class Resource : public ::testing::Test
{
protected:
    // Everything static that the tests touch is saved before it is changed, so TearDown can put it
    // back. The order matters in two places: the container list exists before objects are made,
    // and the game's camera is attached before the environments are created.
    void SetUp() override
    {
        previous = nuvo::Platform::setDiagnosisHandler(recordDiagnosis);
        g_messages.clear();
        windowX = _sSystem::ulWindowSizeX;
        windowY = _sSystem::ulWindowSizeY;
        _sSystem::ulWindowSizeX = 640;
        _sSystem::ulWindowSizeY = 480;
        // The deletion list has to exist before any container object can be given up.
        // GetListedCount, which many tests check, counts its entries.
        OvContainer::Init(64);
        ASSERT_TRUE(main.initialize(kMainId));
        ASSERT_TRUE(other.initialize(kOtherId));
        gameCamera.vEye = {0, 0, 10};
        gameCamera.vTarget = {0, 0, 0};
        gameCamera.setLookAt();
        // Attached before createOvEnv so that the default environment finds a camera already in
        // place. The other manager gets none, and the attaching test relies on that difference.
        main.attachCamera(&gameCamera);
        // The flag marks the default environment and the last argument is the camera group. Camera
        // streams name a group, so group 1 leads to kMainId and group 2 to kOtherId.
        OvEnv::createOvEnv(&main, true, 1);
        OvEnv::createOvEnv(&other, false, 2);
        // With this flag, databases are read but not initialised, so no graphics context is
        // needed. The two tests about waiting imports switch it off again for themselves.
        VlkDataInst::_bDeserializeOnly = true;
        pool = _sSystem::pThreadPool;
        // Without a pool, background jobs have nowhere to run. The one test that needs workers
        // installs its own pool.
        _sSystem::pThreadPool = nullptr;
    }

    // Static state is put back even when a test ends early at an ASSERT, because gtest still calls
    // TearDown. Objects go first, then the environments and the list that served them, and the
    // scene managers last.
    void TearDown() override
    {
        _sSystem::pThreadPool = pool;
        VlkDataInst::_bDeserializeOnly = false;
        // The map is reached through a pointer that may be null, hence the guard. It is cleared
        // after the check so that a database left by one failing test cannot disturb the next.
        if (OvEnv::g_pSceneDatabaseMap) {
            EXPECT_TRUE(OvEnv::g_pSceneDatabaseMap->empty()) << "a database left waiting";
            OvEnv::g_pSceneDatabaseMap->clear();
        }
        OvContainer::DeleteAll();
        OvEnv::TerminateOvEnv();
        OvContainer::Terminate();
        pelo::AnimDatabase::terminate();
        main.terminate();
        other.terminate();
        // Set to a fixed value rather than to a saved one, so each test starts with automatic
        // attachment on.
        OvEnv::_bAutoAttachCamera = true;
        _sSystem::ulWindowSizeX = windowX;
        _sSystem::ulWindowSizeY = windowY;
        nuvo::Platform::setDiagnosisHandler(previous);
    }

    // Giving an object up only puts it on the list; the delete checks take it off. The tests count
    // on the list being empty after these two passes, for example 4 wrappers before and 0 after.
    static void deletionChecks()
    {
        OvContainer::DeleteCheck();
        OvContainer::DeleteCheck();
    }

    // Declared first and therefore destroyed last: the table outlives both scene managers and the
    // camera below.
    scenedbtest::SceneTableScope sceneTable;
    _sSceneManager main;
    _sSceneManager other;
    _sCamera gameCamera;
    dravik::ThreadPool* pool = nullptr;
    // The operand of decltype is not evaluated, so this only borrows the return type and installs
    // no handler.
    decltype(nuvo::Platform::setDiagnosisHandler(nullptr)) previous = nullptr;
    uint32_t windowX = 0, windowY = 0;
};

// Checks the raw bytes instead of reading them back through the loader, so that a mistake shared
// by writer and reader cannot hide. The layout is a 28-byte header, 8 bytes per entry, the
// streams, then the POF0 block.
TEST(ResourceChunk, TheWriterLaysOutEntriesStreamsAndPointerTable)
{
    const std::vector<layoutgen::ResourceDesc> resources = layoutgen::basicVlr();
    ASSERT_EQ(resources.size(), 6u);
    for (const layoutgen::ResourceDesc& r : resources)
        ASSERT_FALSE(r.data.empty()) << r.name;
    const Bytes vlr = layoutgen::writeVlr(resources);
    // 28 + 6 * 8 = 76 bytes must be there before the header and entry words below may be read.
    ASSERT_GE(vlr.size(), 28u + 6 * 8);
    EXPECT_EQ(std::memcmp(vlr.data(), "VLRS", 4), 0);
    EXPECT_EQ(word(vlr, 4), vlr.size()) << "length word";
    EXPECT_EQ(word(vlr, 16), 2004083102u) << "version";
    EXPECT_EQ(word(vlr, 20), 6u) << "entry count";
    const uint32_t pof0 = word(vlr, 24);
    // Guards the reads inside the POF0 block, whose place comes from the chunk itself.
    ASSERT_LT(pof0 + 28, vlr.size());
    EXPECT_EQ(std::memcmp(vlr.data() + pof0, "POF0", 4), 0);
    // The first stream starts right behind the entries, at offset 76.
    uint32_t expectAt = 28 + 6 * 8;
    for (uint32_t i = 0; i < 6; ++i) {
        // An entry is two words: the offset of its data from the chunk start, then the virtual id.
        // Entry 0 has them at 28 and 32, entry 1 at 36 and 40.
        const uint32_t at = word(vlr, 28 + i * 8);
        EXPECT_EQ(word(vlr, 28 + i * 8 + 4), 100 + i) << "virtual id " << i;
        ASSERT_EQ(at, expectAt) << "stream " << i << " follows the previous, 4-aligned";
        EXPECT_EQ(std::memcmp(vlr.data() + at, "QKRX", 4), 0) << i;
        // The stream's word at offset 8 counts only what follows its 16-byte header, so the whole
        // stream is that word plus 16.
        EXPECT_EQ(word(vlr, at + 8) + 16, resources[i].data.size()) << "stream length " << i;
        EXPECT_EQ(std::memcmp(vlr.data() + at, resources[i].data.data(), resources[i].data.size()),
                  0)
            << "stream bytes " << i;
        // Rounds the end up to a multiple of 4. A stream of 50 bytes at 76 would end at 126, and
        // the next would start at 128.
        expectAt = (at + uint32_t(resources[i].data.size()) + 3) & ~3u;
    }
    EXPECT_EQ(expectAt, pof0) << "the POF0 block follows the last stream";

    // The POF0 table lists exactly the six data words: the first code the distance in words from
    // the chunk start to entry 0's data word (7), then 2 words between entries.
    const uint32_t table = pof0 + word(vlr, pof0 + 8);
    // 4 bytes of length word and 6 codes make 10, padded to 12.
    EXPECT_EQ(word(vlr, table), 12u) << "length word, 6 one-byte codes, two bytes padding";
    // The top two bits, 01, mark a one-byte code and the low six hold the distance in words. 0x47
    // is 7 words, or 28 bytes, which is where entry 0 begins; 0x42 is 2 words, the 8 bytes of one
    // entry.
    const uint8_t codes[] = {0x47, 0x42, 0x42, 0x42, 0x42, 0x42, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(vlr.data() + table + 4, codes, sizeof codes), 0);

    Loaded loaded(vlr);
    EXPECT_EQ(VlkDataInst::getResourceNumber(loaded.chunk(), loaded.size), 6u);
}

// Two rules are covered. A stream's length is its size word plus 16, in either byte order, while
// another block states its full length in its second word. A length that does not fit the room
// gives 0.
TEST(ResourceChunk, TheLengthOfResourceData)
{
    const Bytes table = layoutgen::textTableStream(layoutgen::basicTextTable());
    ASSERT_GE(table.size(), 16u);
    Bytes big = table;
    // The reversed magic is what marks a stream as big-endian, so the size word has to be reversed
    // along with it.
    std::memcpy(big.data(), "XRKQ", 4);
    const uint32_t body = word(table, 8);
    // Swapping first and then storing little-endian puts the high byte first. A body of 0x120 ends
    // up as the bytes 00 00 01 20.
    nuvo::storeLE<uint32_t>(big.data() + 8, __builtin_bswap32(body));
    Bytes block(40, 0);
    std::memcpy(block.data(), "BLOB", 4);
    // 32 is deliberately less than the 40 bytes held, so the result shows whether the length word
    // or the room is returned. Room 31 is then one byte too little.
    nuvo::storeLE<uint32_t>(block.data() + 4, 32);
    struct Row
    {
        const char* name;
        const Bytes* bytes;
        size_t room;
        uint32_t expected;
    };
    const Row rows[] = {
        {"stream: size word + 16", &table, table.size(), body + 16},
        {"big-endian stream: the word reversed", &big, big.size(), body + 16},
        {"stream longer than its room", &table, table.size() - 1, 0},
        {"other block: its length word", &block, block.size(), 32},
        {"other block longer than its room", &block, 31, 0},
        {"fewer than 8 bytes", &block, 7, 0},
    };
    for (const Row& row : rows) {
        Bytes copy(*row.bytes);
        // Padded to whole words because the copy below goes into a vector of uint32_t, which gives
        // the chunk pointer its alignment. The call still receives row.room, so the padding does
        // not enlarge the room.
        copy.resize((copy.size() + 3) & ~size_t(3));
        std::vector<uint32_t> words(copy.size() / 4);
        std::memcpy(words.data(), copy.data(), copy.size());
        EXPECT_EQ(
            VlkDataInst::GetResourceDataLength(reinterpret_cast<ZrChunk*>(words.data()), row.room),
            row.expected)
            << row.name;
    }
    // A null pointer gives 0 whatever room is claimed.
    EXPECT_EQ(VlkDataInst::GetResourceDataLength(nullptr, 100), 0u);
}

TEST_F(Resource, ANullChunkMarksTheInstanceWithoutResources)
{
    VlkDataInst data(nullptr, 0, false);
    // The result is the generation of the attach; 0 says that none was started. Load status 2
    // stands for this case, next to 1 after a good attach and 4 after a failed resource object.
    EXPECT_EQ(data.AttachResource(nullptr, 0, 0), 0u);
    EXPECT_EQ(data.GetLoadStatus(), 2u);
    EXPECT_NE(data._state & _vlkBase::kSTATE_FAILED, 0u);
    EXPECT_EQ(data.GetResourcePtr(0), nullptr);
}

TEST_F(Resource, AttachingFillsEachSlotWithItsKind)
{
    Loaded vlr(layoutgen::writeVlr(layoutgen::basicVlr()));
    VlkDataInst data(nullptr, 0, false);
    // The first attach of an instance is generation 1, and each slot it fills records that number.
    EXPECT_EQ(data.AttachResource(vlr.chunk(), vlr.size, 0), 1u);
    EXPECT_EQ(data.GetLoadStatus(), 1u);
    ASSERT_EQ(data.GetResourceNum(), 6u);
    // In the order of basicVlr: model, texture, motion, text table and two cameras. Other tests
    // pick entries by these indices, so a change of order there affects them too.
    const uint32_t kinds[] = {VlkDataInst::kKIND_OMDL, VlkDataInst::kKIND_OTXR,
                              VlkDataInst::kKIND_OMTN, VlkDataInst::kKIND_OSFT,
                              VlkDataInst::kKIND_OCMR, VlkDataInst::kKIND_OCMR};
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_NE(data.GetResourcePtr(i), nullptr) << i;
        EXPECT_EQ(data.GetResourceKind(i), kinds[i]) << i;
        EXPECT_EQ(data.GetVirtualResourceId(i), int32_t(100 + i)) << i;
        EXPECT_EQ(data.GetResourceGeneration(i), 1u) << i;
        EXPECT_EQ(data.GetResourceFlags(i), 0u) << i;
    }
    EXPECT_EQ(data.GetResourcePtr(6), nullptr);
    // The largest index is tried as well, since it would turn into -1 in a signed comparison and
    // wrap to 0 if one were added.
    EXPECT_EQ(data.GetResourcePtr(0xFFFFFFFFu), nullptr);

    // Slots hold their objects as OvContainer pointers behind an untyped pointer. The cast has to
    // go back to OvContainer first and only then down to the real type; a direct cast could give a
    // wrong address if the base is not at the start.
    auto* model = static_cast<OvModel*>(static_cast<OvContainer*>(data.GetResourcePtr(0)));
    ASSERT_NE(model->GetSceneDatabase(), nullptr);
    EXPECT_NE(model->GetSceneDatabase()->getShapeHeaderNumber(), 0);
    // The wrapper owns the database it was made with, so giving up the wrapper is enough to
    // release both.
    EXPECT_TRUE(model->IsOwner());
    auto* texture = static_cast<OvTexture*>(static_cast<OvContainer*>(data.GetResourcePtr(1)));
    EXPECT_EQ(texture->GetSurfaceNumber(), 1);
    auto* motion = static_cast<OvMotion*>(static_cast<OvContainer*>(data.GetResourcePtr(2)));
    ASSERT_NE(motion->GetAnimDatabase(), nullptr);
    EXPECT_EQ(motion->GetMaxMotionFrame(), 60.0f);
    auto* font = static_cast<OvSarithFont*>(static_cast<OvContainer*>(data.GetResourcePtr(3)));
    ASSERT_NE(font->GetTextTable(), nullptr);
    EXPECT_STREQ(font->GetTextTable()->_strName.getText(), "table");

    // The cameras are registered under their stream's database name in their environment.
    auto* camera0 = static_cast<OvCamera*>(static_cast<OvContainer*>(data.GetResourcePtr(4)));
    auto* camera1 = static_cast<OvCamera*>(static_cast<OvContainer*>(data.GetResourcePtr(5)));
    EXPECT_EQ(OvEnv::get(kMainId)->getCamera("camera0"), camera0);
    EXPECT_EQ(OvEnv::get(kOtherId)->getCamera("camera1"), camera1);
    EXPECT_EQ(camera1->GetSceneManagerID(), kOtherId);
    // Automatic attachment: the other scene manager had no camera and gets camera1's; the main
    // one keeps the game's camera, which the default environment adopted.
    EXPECT_EQ(other.getAttachedCamera(), camera1->GetEngineCamera());
    EXPECT_EQ(main.getAttachedCamera(), &gameCamera);
}

TEST_F(Resource, ACameraWhoseNameExistsYieldsTheExistingCamera)
{
    Loaded first(layoutgen::writeVlr(layoutgen::basicVlr()));
    Loaded second(layoutgen::writeVlr(layoutgen::basicVlr()));
    VlkDataInst a(nullptr, 0, false);
    VlkDataInst b(nullptr, 0, false);
    a.AttachResource(first.chunk(), first.size, 0);
    b.AttachResource(second.chunk(), second.size, 0);
    // Both instances now hold the same pointer. This sharing is why detaching one of them must not
    // release a camera.
    EXPECT_EQ(b.GetResourcePtr(4), a.GetResourcePtr(4));
    EXPECT_EQ(b.GetResourcePtr(5), a.GetResourcePtr(5));
}

TEST_F(Resource, CameraIdsOutsideTheTableMakeNoCamera)
{
    for (const layoutgen::Variant& v : layoutgen::damagedVlrVariants()) {
        // A match at position 0 only, which makes this a test for the prefix "camera id".
        if (v.name.rfind("camera id", 0) != 0)
            continue;
        Loaded vlr(v.bytes);
        VlkDataInst data(nullptr, 0, false);
        // A camera that cannot be made is not a failed load: the attach still counts as generation
        // 1 and the remaining entries are handled.
        ASSERT_EQ(data.AttachResource(vlr.chunk(), vlr.size, 0), 1u) << v.name;
        // Group 47 exists in the table but names no scene manager here.
        EXPECT_EQ(data.GetResourcePtr(4), nullptr) << v.name;
        EXPECT_EQ(data.GetResourceKind(4), 0u) << v.name;
        EXPECT_NE(data.GetResourcePtr(5), nullptr) << v.name << ": the other camera is made";
        EXPECT_EQ(data.GetVirtualResourceId(4), 104) << v.name;
    }
}

TEST_F(Resource, ANullEntryKeepsItsVirtualIdAndGenerationsCount)
{
    std::vector<layoutgen::ResourceDesc> resources = layoutgen::basicVlr();
    resources.resize(3);
    // An entry without data is written as a null entry, here the middle one of three.
    resources[1].data.clear();
    Loaded vlr(layoutgen::writeVlr(resources));
    VlkDataInst data(nullptr, 0, false);
    EXPECT_EQ(data.AttachResource(vlr.chunk(), vlr.size, 0), 1u);
    EXPECT_NE(data.GetResourcePtr(0), nullptr);
    EXPECT_EQ(data.GetResourcePtr(1), nullptr);
    EXPECT_EQ(data.GetVirtualResourceId(1), 101);
    EXPECT_EQ(data.GetResourceGeneration(1), 0u) << "no data: no generation";
    EXPECT_NE(data.GetResourcePtr(2), nullptr);
    // The generation advances with every attach, even when there is nothing to fill. Slots 0 and 2
    // are taken and slot 1 has no data, so no slot carries the number 2.
    EXPECT_EQ(data.AttachResource(vlr.chunk(), vlr.size, 0), 2u);
    EXPECT_EQ(data.GetResourceGeneration(0), 1u) << "a filled slot is left alone";
}

TEST_F(Resource, DetachingAGenerationEmptiesItsSlotsAndAttachRefillsThem)
{
    std::vector<layoutgen::ResourceDesc> resources = layoutgen::basicVlr();
    resources.resize(4); // no cameras: those are never released
    Loaded vlr(layoutgen::writeVlr(resources));
    VlkDataInst data(nullptr, 0, false);
    ASSERT_EQ(data.AttachResource(vlr.chunk(), vlr.size, 0), 1u);
    // Uses up generation 2 without filling a slot, which gives the first detach below a generation
    // with no members.
    EXPECT_EQ(data.AttachResource(vlr.chunk(), vlr.size, 0), 2u);
    ASSERT_NE(static_cast<OvMotion*>(static_cast<OvContainer*>(data.GetResourcePtr(2)))
                  ->GetAnimDatabase(),
              nullptr);
    // With a second argument of 0, only slots of the named generation are emptied. The result is 1
    // even when none matches.
    EXPECT_EQ(data.DetachResource(2, 0), 1) << "generation 2 filled nothing";
    EXPECT_NE(data.GetResourcePtr(0), nullptr);
    EXPECT_EQ(data.DetachResource(1, 0), 1);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(data.GetResourcePtr(i), nullptr) << i;
        EXPECT_EQ(data.GetResourceKind(i), 0u) << i;
        EXPECT_EQ(data.GetVirtualResourceId(i), int32_t(100 + i)) << "kept " << i;
    }
    // Model, texture, motion and text table each have one wrapper. They are listed here and
    // destroyed only by the checks that follow.
    EXPECT_EQ(OvContainer::GetListedCount(), 4u) << "every wrapper given up";
    deletionChecks();
    EXPECT_EQ(OvContainer::GetListedCount(), 0u);

    // Detaching does not set the counter back, so the refilled slots carry 3 and cannot be
    // mistaken for those of generation 1.
    EXPECT_EQ(data.AttachResource(vlr.chunk(), vlr.size, 0), 3u);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_NE(data.GetResourcePtr(i), nullptr) << i;
        EXPECT_EQ(data.GetResourceGeneration(i), 3u) << i;
    }
}

TEST_F(Resource, ALaterChunkWithMoreEntriesGrowsTheSlots)
{
    std::vector<layoutgen::ResourceDesc> resources = layoutgen::basicVlr();
    // Entries 2 and 3, the motion and the text table, which land in slots 0 and 1 of the small
    // chunk.
    std::vector<layoutgen::ResourceDesc> two(resources.begin() + 2, resources.begin() + 4);
    Loaded small(layoutgen::writeVlr(two));
    Loaded large(layoutgen::writeVlr(resources));
    VlkDataInst data(nullptr, 0, false);
    data.AttachResource(small.chunk(), small.size, 0);
    ASSERT_EQ(data.GetResourceNum(), 2u);
    void* motion = data.GetResourcePtr(0);
    ASSERT_NE(motion, nullptr);
    // Entries meet slots by index, not by virtual id. Entries 0 and 1 of the large chunk, a model
    // and a texture, find their slots taken and are passed over; 2 to 5 go into the new slots.
    EXPECT_EQ(data.AttachResource(large.chunk(), large.size, 0), 2u);
    ASSERT_EQ(data.GetResourceNum(), 6u);
    EXPECT_EQ(data.GetResourcePtr(0), motion) << "kept";
    EXPECT_EQ(data.GetResourceKind(0), VlkDataInst::kKIND_OMTN);
    EXPECT_EQ(data.GetResourceKind(1), VlkDataInst::kKIND_OSFT) << "kept";
    EXPECT_EQ(data.GetResourceKind(2), VlkDataInst::kKIND_OMTN) << "filled by the second";
    EXPECT_EQ(data.GetResourceKind(5), VlkDataInst::kKIND_OCMR);
    EXPECT_EQ(data.GetResourceGeneration(5), 2u);
}

TEST_F(Resource, OverwritingByVirtualId)
{
    std::vector<layoutgen::ResourceDesc> resources = layoutgen::basicVlr();
    std::vector<layoutgen::ResourceDesc> six;
    for (uint32_t i = 0; i < 6; ++i) {
        six.push_back(resources[3]); // text tables
        // The ids become 50, 51, 42, 53, 54, 42, so id 42 names slots 2 and 5.
        six.back().virtualId = (i == 2 || i == 5) ? 42 : 50 + i;
    }
    Loaded vlr(layoutgen::writeVlr(six));
    VlkDataInst data(nullptr, 0, false);
    data.AttachResource(vlr.chunk(), vlr.size, 0);
    // Kept for comparison by address only. Slot 2's table is given up by the first overwrite, so
    // its pointer must not be followed afterwards.
    void* before2 = data.GetResourcePtr(2);
    void* before5 = data.GetResourcePtr(5);

    // Resource data: only the lowest matching slot.
    Loaded motion(resources[2].data);
    EXPECT_EQ(data.OverwriteResource(motion.chunk(), motion.size, 42, 0), 1);
    EXPECT_EQ(data.GetResourceKind(2), VlkDataInst::kKIND_OMTN);
    EXPECT_NE(data.GetResourcePtr(2), before2);
    EXPECT_EQ(data.GetResourcePtr(5), before5);
    EXPECT_EQ(data.OverwriteResource(motion.chunk(), motion.size, 77, 0), 0) << "no such id";
    // -1 matches no slot, and the null chunk on the next line changes nothing either; both return
    // 0.
    EXPECT_EQ(data.OverwriteResource(motion.chunk(), motion.size, -1, 0), 0);
    EXPECT_EQ(data.OverwriteResource(nullptr, 0, 42, 0), 0);

    // An object: every matching slot; mode 0 borrows it everywhere.
    OvTexture* borrowed = new OvTexture(nullptr, false);
    // The fourth argument is the mode. Both slots get the same pointer and are marked borrowed,
    // while the motion in slot 2 and the table in slot 5 go to the deletion list.
    EXPECT_EQ(data.OverwriteResourceInstance(borrowed, VlkDataInst::kKIND_OTXR, 42, 0, 0), 1);
    // Converted to OvContainer before comparing, because that is the address the slot keeps.
    EXPECT_EQ(data.GetResourcePtr(2), static_cast<OvContainer*>(borrowed));
    EXPECT_EQ(data.GetResourcePtr(5), static_cast<OvContainer*>(borrowed));
    EXPECT_EQ(data.GetResourceFlags(2), VlkDataInst::kSLOT_BORROWED);
    EXPECT_EQ(data.GetResourceFlags(5), VlkDataInst::kSLOT_BORROWED);
    EXPECT_EQ(data.OverwriteResourceInstance(nullptr, VlkDataInst::kKIND_OTXR, 42, 0, 0), 0);
    EXPECT_EQ(data.OverwriteResourceInstance(borrowed, VlkDataInst::kKIND_OTXR, 9, 0, 0), 0);

    // Handing over with a non-zero mode: the first slot owns it, the other borrows it.
    OvTexture* owned = new OvTexture(nullptr, false);
    // Exactly one slot may own a shared object, otherwise detaching would release it twice. The
    // lowest matching slot, 2, is chosen and slot 5 only borrows.
    EXPECT_EQ(data.OverwriteResourceInstance(owned, VlkDataInst::kKIND_OTXR, 42, 1, 0), 1);
    EXPECT_EQ(data.GetResourceFlags(2), 0u);
    EXPECT_EQ(data.GetResourceFlags(5), VlkDataInst::kSLOT_BORROWED);
    EXPECT_EQ(OvContainer::GetListedCount(), 3u)
        << "the table the motion replaced, then the motion and the other table; nothing borrowed";
    EXPECT_FALSE(borrowed->IsListed());
    EXPECT_FALSE(owned->IsListed());

    // Detaching releases the owned object once and the borrowed slot not at all.
    data.DetachResource(0, 1);
    EXPECT_TRUE(owned->IsListed());
    deletionChecks();
    EXPECT_EQ(OvContainer::GetListedCount(), 0u);
    delete borrowed; // it was never the instance's
}

TEST_F(Resource, OverwritingWithASceneDatabase)
{
    std::vector<layoutgen::ResourceDesc> resources = layoutgen::basicVlr();
    std::vector<layoutgen::ResourceDesc> tables = {resources[3], resources[3], resources[3]};
    // Slots 0 and 2 share id 5. Slot 1 with id 6 lies between them and has to stay a text table.
    tables[0].virtualId = 5;
    tables[1].virtualId = 6;
    tables[2].virtualId = 5;
    Loaded vlr(layoutgen::writeVlr(tables));
    VlkDataInst data(nullptr, 0, false);
    data.AttachResource(vlr.chunk(), vlr.size, 0);

    Loaded textureVlr(layoutgen::writeVlr({resources[1]}));
    // Reads the chunk's only entry without an instance. The result comes as a general object and
    // has to be narrowed to a scene database before it can be handed over.
    morvane::Object* object = VlkDataInst::getResource(textureVlr.chunk(), textureVlr.size, 0);
    auto* database = _sSerial::_sSceneDatabase::dynamicCast(object);
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(data.OverwriteResourceInstance(database, 9, true, false), 0)
        << "no slot: nothing made, the database stays the caller's";
    // No kind is passed: the instance wraps the database and arrives at a texture itself. One
    // wrapper serves both slots, owned by slot 0 and borrowed by slot 2.
    EXPECT_EQ(data.OverwriteResourceInstance(database, 5, true, false), 1);
    EXPECT_EQ(data.GetResourceKind(0), VlkDataInst::kKIND_OTXR);
    EXPECT_EQ(data.GetResourceKind(2), VlkDataInst::kKIND_OTXR);
    EXPECT_EQ(data.GetResourcePtr(0), data.GetResourcePtr(2));
    EXPECT_EQ(data.GetResourceFlags(0), 0u);
    EXPECT_EQ(data.GetResourceFlags(2), VlkDataInst::kSLOT_BORROWED);
    EXPECT_EQ(data.GetResourceKind(1), VlkDataInst::kKIND_OSFT);
    data.DetachResource(0, 1);
    deletionChecks();
    EXPECT_EQ(OvContainer::GetListedCount(), 0u);
}

// Platform-0 scene databases upload nothing, so they are registered for real here.
TEST_F(Resource, ASceneDatabaseWaitsForItsImportUntilTheBaseIsRegistered)
{
    // The databases must really be initialised here, since imports are resolved only then.
    // TearDown puts the flag back to false.
    VlkDataInst::_bDeserializeOnly = false;
    Loaded userVlr(
        layoutgen::writeVlr({{"user", layoutgen::importingSceneStream("user", "base"), 1}}));
    Loaded baseVlr(layoutgen::writeVlr({{"base", layoutgen::exportingSceneStream("base"), 2}}));
    VlkDataInst a(nullptr, 0, false);
    a.AttachResource(userVlr.chunk(), userVlr.size, 0);
    ASSERT_EQ(a.GetResourceKind(0), VlkDataInst::kKIND_OTXR);
    _sSerial::_sSceneDatabase* user =
        static_cast<OvTexture*>(static_cast<OvContainer*>(a.GetResourcePtr(0)))->GetSceneDatabase();
    ASSERT_NE(user, nullptr);
    // Its import from "base" cannot be resolved yet, so the database is held in the map, keyed by
    // its pointer, while its wrapper already fills the slot.
    EXPECT_FALSE(user->isDependencyComplete());
    ASSERT_NE(OvEnv::g_pSceneDatabaseMap, nullptr);
    EXPECT_EQ(OvEnv::g_pSceneDatabaseMap->count(user), 1u);

    VlkDataInst b(nullptr, 0, false);
    b.AttachResource(baseVlr.chunk(), baseVlr.size, 0);
    ASSERT_EQ(b.GetResourceKind(0), VlkDataInst::kKIND_OTXR);
    EXPECT_TRUE(user->isDependencyComplete()) << "initialised when the base was registered";
    EXPECT_EQ(OvEnv::g_pSceneDatabaseMap->count(user), 0u);
    _sSerial::_sSceneDatabase* base =
        static_cast<OvTexture*>(static_cast<OvContainer*>(b.GetResourcePtr(0)))->GetSceneDatabase();
    // The import is resolved to the very texture object of the base, not to a copy, so the user's
    // state depends on the base database staying alive.
    EXPECT_EQ(user->getState(0)->texture[0], base->getTexture(0));
}

TEST_F(Resource, ADatabaseGivenUpWhileWaitingLeavesTheWaitingSet)
{
    VlkDataInst::_bDeserializeOnly = false;
    Loaded userVlr(
        layoutgen::writeVlr({{"user", layoutgen::importingSceneStream("user", "base"), 1}}));
    Loaded baseVlr(layoutgen::writeVlr({{"base", layoutgen::exportingSceneStream("base"), 2}}));
    {
        VlkDataInst a(nullptr, 0, false);
        a.AttachResource(userVlr.chunk(), userVlr.size, 0);
        ASSERT_EQ(OvEnv::g_pSceneDatabaseMap->size(), 1u);
        // Giving up the wrapper takes its database out of the map at once, before the deletion
        // checks below destroy it. In the other order the map would hold a dangling key.
        a.DetachResource(0, 1);
        EXPECT_TRUE(OvEnv::g_pSceneDatabaseMap->empty());
        deletionChecks();
    }
    // The next registration walks the set: nothing released may be left in it.
    VlkDataInst b(nullptr, 0, false);
    // Registering the base looks through the waiting databases for those it completes, so a stale
    // entry would be followed here.
    b.AttachResource(baseVlr.chunk(), baseVlr.size, 0);
    EXPECT_NE(b.GetResourcePtr(0), nullptr);
}

TEST_F(Resource, CamerasAreNeverReleasedByDetaching)
{
    Loaded vlr(layoutgen::writeVlr(layoutgen::basicVlr()));
    VlkDataInst data(nullptr, 0, false);
    data.AttachResource(vlr.chunk(), vlr.size, 0);
    // Fetched before detaching, since the slot no longer gives the pointer afterwards. Using it
    // later is sound because the camera stays registered in its environment.
    OvCamera* camera = static_cast<OvCamera*>(static_cast<OvContainer*>(data.GetResourcePtr(4)));
    data.DetachResource(0, 1);
    EXPECT_EQ(data.GetResourcePtr(4), nullptr);
    EXPECT_FALSE(camera->IsListed());
    deletionChecks();
    EXPECT_EQ(OvEnv::get(kMainId)->getCamera("camera0"), camera) << "still registered";
}

TEST_F(Resource, BackgroundLoadsWithoutAWorkerPoolFinishEmpty)
{
    Loaded vlr(layoutgen::writeVlr(layoutgen::basicVlr()));
    // The third argument asks for loading in the background.
    VlkDataInst data(nullptr, 0, true);
    EXPECT_EQ(data.AttachResource(vlr.chunk(), vlr.size, 0), 1u);
    // The model and the texture are the two scene jobs, and the motion is the one animation job.
    EXPECT_EQ(data._sceneJobNum, 2u);
    EXPECT_EQ(data._animJobNum, 1u);
    // Databases wait for the jobs; texts and cameras are made at once.
    EXPECT_EQ(data.GetResourcePtr(0), nullptr);
    EXPECT_EQ(data.GetResourcePtr(1), nullptr);
    EXPECT_EQ(data.GetResourcePtr(2), nullptr);
    EXPECT_NE(data.GetResourcePtr(3), nullptr);
    EXPECT_NE(data.GetResourcePtr(4), nullptr);
    // No pool: the jobs cannot start, count as finished and give nothing.
    EXPECT_TRUE(data.GetLoadObj().isFinished());
    // Registering jobs that gave nothing is allowed: slots 0 and 2 stay empty, and the text table
    // made during the attach is not disturbed.
    data.registResources();
    EXPECT_EQ(data.GetResourcePtr(0), nullptr);
    EXPECT_EQ(data.GetResourcePtr(2), nullptr);
    EXPECT_NE(data.GetResourcePtr(3), nullptr);
}

TEST_F(Resource, BackgroundLoadsOnAWorkerPoolFillTheirSlotsWhenRegistered)
{
    dravik::ThreadPool workers;
    ASSERT_TRUE(workers.initialize(1));
    // The instance finds its workers through this static pointer, so it must be set before the
    // attach and cleared before the local pool goes out of scope.
    _sSystem::pThreadPool = &workers;
    struct Row
    {
        const char* name;
        bool throughSetResources;
    };
    // The same load is registered once directly and once through the load object, and both ways
    // must leave the same slots.
    for (const Row row : {Row{"registResources", false}, Row{"setResources", true}}) {
        SCOPED_TRACE(row.name);
        Loaded vlr(layoutgen::writeVlr(layoutgen::basicVlr()));
        VlkDataInst data(nullptr, 0, true);
        data.AttachResource(vlr.chunk(), vlr.size, 0);
        // A bound of 10 seconds turns a job that hangs into a failed assertion instead of a test
        // that does not end. The steady clock is not moved by changes of the system time.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!data.GetLoadObj().isFinished() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(data.GetLoadObj().isFinished());
        // Finished jobs only hold their results. Slots change when the owner asks for the
        // registration, not whenever a worker happens to be done.
        EXPECT_EQ(data.GetResourcePtr(0), nullptr) << "nothing before the registration";

        // A slot filled by someone else before the registration loses nothing: the borrowed
        // object is only let go of, the job's model takes the slot.
        OvTexture borrowed(nullptr, false);
        ASSERT_EQ(data.OverwriteResourceInstance(static_cast<OvContainer*>(&borrowed),
                                                 VlkDataInst::kKIND_OTXR, 100, 0, 0),
                  1);
        if (row.throughSetResources)
            data._loadObj.setResources(nullptr, nullptr, &data);
        else
            data.registResources();
        // The slot was a texture a moment ago; the kind has to change together with the pointer.
        EXPECT_EQ(data.GetResourceKind(0), VlkDataInst::kKIND_OMDL);
        EXPECT_EQ(data.GetResourceKind(1), VlkDataInst::kKIND_OTXR);
        EXPECT_EQ(data.GetResourceKind(2), VlkDataInst::kKIND_OMTN);
        EXPECT_NE(data.GetResourcePtr(2), nullptr);
        EXPECT_FALSE(borrowed.IsListed());
        data.DetachResource(0, 1);
        deletionChecks();
        EXPECT_EQ(OvContainer::GetListedCount(), 0u);
    }
    // Lets the workers run out of work before the pointer is cleared and the pool is destroyed at
    // the end of the test.
    workers.waitIdle(5000);
    _sSystem::pThreadPool = nullptr;
}

TEST_F(Resource, BackgroundLoadsOfTextsAndCamerasOnlyAreFinishedAtOnce)
{
    std::vector<layoutgen::ResourceDesc> resources = layoutgen::basicVlr();
    Loaded vlr(layoutgen::writeVlr({resources[3], resources[4], resources[5]}));
    VlkDataInst data(nullptr, 0, true);
    data.AttachResource(vlr.chunk(), vlr.size, 0);
    EXPECT_TRUE(data.GetLoadObj().isFinished());
    // With no scene or animation job there is nothing to wait for, so the load counts as finished
    // without a pool.
    EXPECT_EQ(data.GetLoadObj()._sceneNum + data.GetLoadObj()._animNum, 0u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_NE(data.GetResourcePtr(i), nullptr) << i;
}

TEST_F(Resource, AFailedResourceObjectHidesEverySlotUntilTheNextAttach)
{
    Loaded first(layoutgen::writeVlr(layoutgen::basicVlr()));
    VlkDataInst a(nullptr, 0, false);
    a.AttachResource(first.chunk(), first.size, 0);
    auto* camera = static_cast<OvContainer*>(a.GetResourcePtr(4));
    ASSERT_NE(camera, nullptr);
    // The second instance's camera0 is the existing camera, which now reports a failure.
    camera->SetStatus(camera->GetStatus() | ZrBase::kSTATUS_FAILED);
    std::vector<layoutgen::ResourceDesc> resources = layoutgen::basicVlr();
    // One table before the failing camera and one behind it, to tell apart what was made before
    // the failure and what is skipped after it.
    Loaded second(layoutgen::writeVlr({resources[3], resources[4], resources[3]}));
    VlkDataInst b(nullptr, 0, false);
    b.AttachResource(second.chunk(), second.size, 0);
    EXPECT_EQ(b.GetLoadStatus(), 4u);
    EXPECT_NE(b._state & _vlkBase::kSTATE_FAILED, 0u);
    // The public getter hides all slots while the instance is failed, including slot 0, which does
    // hold a table. The checks below therefore look into _ppResource directly.
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(b.GetResourcePtr(i), nullptr) << i;
    EXPECT_EQ(b._ppResource[2], nullptr) << "entries after the failure are not attached";
    // The only remaining way to the table once the detach has cleared its slot; it is needed for
    // the delete below.
    void* table = b._ppResource[0];
    ASSERT_NE(table, nullptr);
    // Detaching while failed only clears the slots; nothing is released.
    b.DetachResource(0, 1);
    EXPECT_FALSE(static_cast<OvContainer*>(table)->IsListed());
    EXPECT_EQ(b._ppResource[0], nullptr);
    delete static_cast<OvSarithFont*>(static_cast<OvContainer*>(table)); // left to its finder

    // The shared camera has to be healthy again, or the second attach would stop at the same
    // entry. That attach then resets the load status to 1 and makes slot 0 anew, since detaching
    // cleared it.
    camera->SetStatus(camera->GetStatus() & ~ZrBase::kSTATUS_FAILED);
    EXPECT_EQ(b.AttachResource(second.chunk(), second.size, 0), 2u);
    EXPECT_EQ(b.GetLoadStatus(), 1u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_NE(b.GetResourcePtr(i), nullptr) << i;
}

TEST_F(Resource, DamagedChunksNeverCrashAndFillNothingUnreadable)
{
    // Holds for each variant, whatever the damage: a filled slot has a kind. Detaching and
    // deleting afterwards also exercises the release of whatever was read from a damaged chunk.
    for (const layoutgen::Variant& v : layoutgen::damagedVlrVariants()) {
        Loaded vlr(v.bytes);
        VlkDataInst data(nullptr, 0, false);
        data.AttachResource(vlr.chunk(), vlr.size, 0);
        for (uint32_t i = 0; i < data.GetResourceNum(); ++i)
            if (data.GetResourcePtr(i)) {
                EXPECT_NE(data.GetResourceKind(i), 0u) << v.name << " slot " << i;
            }
        data.DetachResource(0, 1);
        deletionChecks();
    }
    struct Row
    {
        const char* name;
        // Tells whether the chunk as a whole is accepted and gets a slot array. Damage to the tag,
        // the entry count or a pointer leading outside rejects the chunk; the other three cases
        // cost only the slot concerned.
        bool solves;
    };
    const Row rows[] = {
        {"wrong tag", false},
        {"entry count past the table", false},
        {"data pointer outside", false},
        {"data pointer unaligned", true},
        {"stream length past the chunk", true},
        {"stream magic broken", true},
    };
    const std::vector<layoutgen::Variant> variants = layoutgen::damagedVlrVariants();
    for (const Row& row : rows) {
        const layoutgen::Variant* found = nullptr;
        for (const layoutgen::Variant& v : variants)
            if (v.name == row.name)
                found = &v;
        // Variants are found by name, so renaming one in the generator fails here instead of
        // silently dropping its row. The pointer refers into the vector above, which must outlive
        // it.
        ASSERT_NE(found, nullptr) << row.name;
        Loaded vlr(found->bytes);
        VlkDataInst data(nullptr, 0, false);
        data.AttachResource(vlr.chunk(), vlr.size, 0);
        // Zero slots is the sign of a rejected chunk.
        EXPECT_EQ(data.GetResourceNum() != 0, row.solves) << row.name;
        if (row.solves && std::strcmp(row.name, "stream length past the chunk") == 0) {
            EXPECT_EQ(data.GetResourcePtr(0), nullptr) << row.name << ": the slot stays empty";
            EXPECT_NE(data.GetResourcePtr(3), nullptr) << row.name << ": the others are read";
        }
        if (row.solves && std::strcmp(row.name, "data pointer unaligned") == 0) {
            EXPECT_EQ(data.GetResourcePtr(0), nullptr) << row.name << ": read as no data";
        }
        if (row.solves && std::strcmp(row.name, "stream magic broken") == 0) {
            EXPECT_EQ(data.GetResourcePtr(2), nullptr) << row.name << ": the motion is unreadable";
        }
    }
}

TEST(ResourceChunk, CorpusSeedsWithResourcesAreTheWritersOutput)
{
    const std::vector<layoutgen::Variant> seeds = layoutgen::resourceFuzzSeeds();
    // Keeps the comparison from passing with few or no seeds should the generator stop giving
    // them.
    ASSERT_GT(seeds.size(), 20u);
    // The chunk writer's seeds and the findings share the folder.
    corpustest::expectCorpus(corpustest::fuzzCorpus("layout_load"), seeds,
                             {.rewriteVariable = "RC_WRITE_LAYOUT_CORPUS", .othersAllowed = true});
}

} // namespace
} // namespace resourcetest
