// Loading scene streams without GL: result codes, table slots, references within a bank, the
// upload's acceptance test, load jobs on a thread pool, the stream callbacks and the read-only
// check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/dravik/ThreadPool.h"
#include "engine/render/sScene.h"
#include "engine/database/common/sTextureImage.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sState.h"
#include "tests/engine/database/SceneDatabaseTestSupport.h"

namespace {

using namespace scenedbtest;
using _sSerial::_sState;
using _sSerial::_sTexture;
using _sSerial::_sTextureImage;

// The scene loaders, LoadObj and the stream callbacks take a pointer to mutable bytes, while the
// tests keep their streams const. deserializeFromMemory and verifyFromMemory accept const data and
// do without this.
void* mutableData(const Bytes& bytes)
{
    return const_cast<uint8_t*>(bytes.data());
}

// Two streams of one bank: "base" exports a texture that "user"'s state samples.
struct LinkedScenes
{
    Bytes base;
    Bytes user;
};

// Builds both databases, writes them to streams and releases them, so that a test can load either
// one alone or both in any order and bank.
LinkedScenes linkedScenes()
{
    LinkedScenes scenes;
    _sSceneDatabase* base = makeDatabase("base", 0, 0); // platform 0: nothing to upload
    base->createTexture(1);
    _sTexture* shared = base->getTexture(0);
    shared->name.set("paint");
    // The same texture goes into both streams under the name "paint": as an export here, and as an
    // import of the user stream below, together with the name of the database that exports it.
    scenes.base = writeStream(base, "base", {{shared, "paint"}});

    _sSceneDatabase* user = makeDatabase("user", 0, 0);
    user->createState(1);
    _sState* state = user->getState(0);
    // The texture slots are weak, so the state does not keep the texture alive. The base database
    // has to exist until the user stream is written.
    state->texture.setArraySize(1);
    state->texture[0] = shared;
    scenes.user = writeStream(user, "user", {}, {{shared, "paint", "base"}});
    user->unlink();
    base->unlink();
    return scenes;
}

class SceneLoad : public ::testing::Test
{
protected:
    // The database table and the name map are global. As a fixture member the scope is set up
    // before each test and torn down after it, so one test does not see the databases of another.
    SceneTableScope scope;
};

TEST_F(SceneLoad, FromMemoryTakesTheFirstFreeSlotAndTheImageSize)
{
    _sSceneDatabase* stored = makeDatabase("memory");
    // The stored size differs from the stream's real length, so the check below can tell which of
    // the two the loader reports.
    stored->setFileSize(12345);
    const Bytes bytes = writeStream(stored, "memory");
    stored->unlink();

    // The last two arguments are the bank and the slot. Slot 0 asks for the first free one, and
    // counting starts at 1.
    _sSceneDatabase* db = _sSceneDatabase::createFromMemory(mutableData(bytes), bytes.size(), 0, 0);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->getID(), 1u);
    EXPECT_EQ(_sSceneDatabase::get(1), db);
    EXPECT_EQ(db->getBankNumber(), 0u);
    EXPECT_EQ(db->getFileSize(), bytes.size()) << "a memory load reports the image's size";
    EXPECT_TRUE(db->isDependencyComplete());
    EXPECT_TRUE(db->isInitialized()) << "an empty database uploads nothing and is done";
    EXPECT_EQ(_sSceneDatabase::getByName("memory"), db);
    db->destroy();
    EXPECT_EQ(occupiedSlots(), 0);
}

TEST_F(SceneLoad, FromFileKeepsTheStoredFileSizeAndHonoursTheGivenSlot)
{
    _sSceneDatabase* stored = makeDatabase("file");
    // Unlike a load from memory, a load from a file leaves this stored value alone, which is why
    // 777 comes back although the file has another length.
    stored->setFileSize(777);
    stored->setTextureSize(7);
    stored->createTexture(3);
    const std::string path = tempPath("file.efo");
    ASSERT_TRUE(_sSceneDatabase::write(stored, path.c_str()));
    stored->unlink();

    // Bank 4 and slot 20 differ from each other and from the defaults, so swapped arguments would
    // show.
    _sSceneDatabase* db = _sSceneDatabase::createFromFile(path.c_str(), 4, 20);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->getID(), 20u);
    EXPECT_EQ(_sSceneDatabase::get(20), db);
    EXPECT_EQ(db->getBankNumber(), 4u);
    EXPECT_EQ(db->getFileSize(), 777u);
    EXPECT_EQ(db->getTextureSize(), 7u);
    EXPECT_EQ(db->getTextureNumber(), 3);
    db->kill();
    std::remove(path.c_str());
    // A missing file and a null path both give a null database.
    EXPECT_EQ(_sSceneDatabase::createFromFile(tempPath("missing.efo").c_str(), 0, 0), nullptr);
    EXPECT_EQ(_sSceneDatabase::createFromFile(nullptr, 0, 0), nullptr);
}

TEST_F(SceneLoad, WrittenAndReadBackByPathKeepsEveryField)
{
    _sSceneDatabase* stored = makeDatabase("roundtrip", 0x04000000, 1);
    stored->setMagic(0x11223344);
    stored->setConverterVersion("tool 3");
    // The five sizes run from 1 to 5, so two fields mixed up in writing or reading would be
    // noticed.
    stored->setTextureImageSize(1);
    stored->setShapeHeaderSize(2);
    stored->setGeometrySize(3);
    stored->setDisplayListSize(4);
    stored->setSkeletonSize(5);
    stored->createState(2);
    stored->createSkeleton(1);
    stored->createUserFile(1);
    stored->setUserFileName(0, "readme");
    const unsigned char content[4] = {9, 8, 7, 6};
    stored->getUserFile(0)->readFileFromMemory(content, 4);
    // The extension chooses the form of the file: efo and efs give the same bytes, while efz
    // further down gives the compressed form.
    const std::string efo = tempPath("roundtrip.efo");
    const std::string efs = tempPath("roundtrip.efs");
    ASSERT_TRUE(_sSceneDatabase::write(stored, efo.c_str()));
    ASSERT_TRUE(_sSceneDatabase::write(stored, efs.c_str()));
    stored->unlink();

    // The serializer is made by the caller and passes to the database on success, so nothing here
    // deletes it; the kill below frees it with the database.
    morvane::Serializer* ser = new morvane::Serializer();
    _sSceneDatabase* db = nullptr;
    ASSERT_EQ(_sSceneDatabase::deserializeFromFile(&db, ser, efo.c_str(), 0, 0), 0);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->getSerializer(), ser) << "the serializer passes to the database";
    EXPECT_EQ(db->getMagic(), 0x11223344u);
    EXPECT_EQ(db->getVersion(), 0x04000000u);
    EXPECT_EQ(db->getPlatform(), 1u);
    EXPECT_STREQ(db->getConverterVersion(), "tool 3");
    EXPECT_EQ(db->getTextureImageSize(), 1u);
    EXPECT_EQ(db->getShapeHeaderSize(), 2u);
    EXPECT_EQ(db->getGeometrySize(), 3u);
    EXPECT_EQ(db->getDisplayListSize(), 4u);
    EXPECT_EQ(db->getSkeletonSize(), 5u);
    EXPECT_EQ(db->getStateNumber(), 2);
    EXPECT_EQ(db->getSkeletonNumber(), 1);
    ASSERT_EQ(db->getUserFileNumber(), 1u);
    EXPECT_STREQ(db->getUserFileName(0), "readme");
    ASSERT_EQ(db->getUserFile(0)->getFileSize(), 4ul);
    EXPECT_EQ(std::memcmp(db->getUserFile(0)->getBuffer(), content, 4), 0);
    EXPECT_STREQ(db->name.getText(), "roundtrip");
    EXPECT_EQ(_sSceneDatabase::get(0), nullptr) << "deserialising enters nothing in the table";
    db->kill();

    // Reads up to 65536 bytes and shrinks the buffer to what was read. A longer stream would be
    // compared by its first 64 KiB only, which these small databases stay under.
    const Bytes a = [&] {
        FILE* f = std::fopen(efo.c_str(), "rb");
        Bytes out(1 << 16);
        out.resize(std::fread(out.data(), 1, out.size(), f));
        std::fclose(f);
        return out;
    }();
    const Bytes b = [&] {
        FILE* f = std::fopen(efs.c_str(), "rb");
        Bytes out(1 << 16);
        out.resize(std::fread(out.data(), 1, out.size(), f));
        std::fclose(f);
        return out;
    }();
    // Two failed reads would also compare equal, so the first buffer must hold something.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b) << "efo and efs carry the same stream";
    std::remove(efo.c_str());
    std::remove(efs.c_str());

    // The compressed kind reads back the same through the file loader.
    _sSceneDatabase* again = makeDatabase("packed");
    again->createState(5);
    again->setSkeletonSize(9);
    const std::string efz = tempPath("packed.efz");
    ASSERT_TRUE(_sSceneDatabase::write(again, efz.c_str()));
    again->unlink();
    _sSceneDatabase* packed = _sSceneDatabase::createFromFile(efz.c_str(), 0, 0);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(packed->getStateNumber(), 5);
    EXPECT_EQ(packed->getSkeletonSize(), 9u);
    packed->destroy();
    std::remove(efz.c_str());
    // Writing a null database reports false.
    EXPECT_FALSE(_sSceneDatabase::write(nullptr, efz.c_str()));
}

// Code 0 is a complete load, 3 a load with open references, 5 a root object of the wrong class,
// and 2 a stream or an argument that cannot be used. Codes 0 and 3 return a database; 2 and 5
// return null.
TEST_F(SceneLoad, ResultCodesOfReadingWithAGivenSerializer)
{
    _sTexture* texture = _sTexture::_create();
    const Bytes textureRoot = writeStream(texture, "notadb");
    texture->unlink();
    const Bytes scene = emptyScene("coded");
    Bytes truncated = scene;
    truncated.resize(scene.size() / 2);
    // The class table records "magic" with another storage size than the live class has.
    Bytes corrupt = scene;
    // The search covers the five letters without the terminating zero.
    const char magicName[] = "magic";
    auto at = std::search(corrupt.begin(), corrupt.end(), magicName, magicName + 5);
    EXPECT_NE(at, corrupt.end());
    // The name with its zero byte, the requirement flag, then the 16-bit size.
    ASSERT_TRUE(at != corrupt.end() && corrupt.end() - at > 8 && at[7] == 4);
    // The letters take bytes 0 to 4, the zero byte 5, the flag byte 6 and the size bytes 7 and 8,
    // low byte first. Changing byte 7 turns a size of 4 into 8 and leaves the rest of the stream
    // as it was.
    at[7] = 8;
    const LinkedScenes linked = linkedScenes();

    struct Row
    {
        const char* label;
        const Bytes* bytes;
        int32_t code;
    } rows[] = {
        {"a scene database", &scene, 0},
        {"object 0 is a texture", &textureRoot, 5},
        {"half a stream", &truncated, 2},
        {"a field of another storage size", &corrupt, 2},
        {"references into a database not loaded", &linked.user, 3},
    };
    for (const Row& row : rows) {
        morvane::Serializer* ser = new morvane::Serializer();
        // The pointer starts as 1 instead of null, so the check for a refused load proves that the
        // function itself wrote the null.
        _sSceneDatabase* db = reinterpret_cast<_sSceneDatabase*>(1);
        const int32_t code = _sSceneDatabase::deserializeFromMemory(
            &db, ser, row.bytes->data(), uint32_t(row.bytes->size()), 3, 9);
        EXPECT_EQ(code, row.code) << row.label;
        // Ownership of the serializer follows the code. With 0 or 3 it belongs to the database and
        // goes with it; with any other code it stays here and has to be deleted, so doing both or
        // neither would free it twice or leak it.
        if (code == 0 || code == 3) {
            ASSERT_NE(db, nullptr) << row.label;
            EXPECT_EQ(db->getID(), 9u);
            EXPECT_EQ(db->getBankNumber(), 3u);
            EXPECT_EQ(db->getFileSize(), row.bytes->size());
            EXPECT_EQ(db->isDependencyComplete(), code == 0) << row.label;
            db->kill(); // frees the serializer with it
        } else {
            EXPECT_EQ(db, nullptr) << row.label;
            delete ser; // stays the caller's
        }
    }
    _sSceneDatabase* out = nullptr;
    // Without a serializer or without a place for the result there is nothing to read into, and
    // both cases answer 2 like an unusable stream.
    EXPECT_EQ(
        _sSceneDatabase::deserializeFromMemory(&out, nullptr, scene.data(), scene.size(), 0, 0), 2);
    EXPECT_EQ(
        _sSceneDatabase::deserializeFromMemory(nullptr, nullptr, scene.data(), scene.size(), 0, 0),
        2);
    // Deserialising leaves the table alone, so none of the rows above may have left a slot in use.
    EXPECT_EQ(occupiedSlots(), 0);
}

TEST_F(SceneLoad, ACallersSerializerOutlivesTheRelease)
{
    const Bytes bytes = emptyScene("caller");
    morvane::Serializer* ser = new morvane::Serializer();
    _sSceneDatabase* db = nullptr;
    ASSERT_EQ(_sSceneDatabase::deserializeFromMemory(&db, ser, bytes.data(), bytes.size(), 0, 3),
              0);
    // Marks the serializer as the caller's. The release then leaves it alone, where it would
    // otherwise be freed together with the database.
    db->setUserSerializer(ser);
    EXPECT_TRUE(db->getStateFlags() & _sSceneDatabase::kFLAG_USER_SERIALIZER);
    // Slot 3 was chosen when the stream was read, but the database enters the table only now.
    EXPECT_EQ(db->initialize(), 0);
    EXPECT_EQ(_sSceneDatabase::get(3), db);
    db->destroy();
    EXPECT_EQ(_sSceneDatabase::get(3), nullptr);
    ASSERT_NE(ser->getDatabase(), nullptr) << "the serializer was left alone";
    // The database has left the table but is still alive through the serializer's link, so the
    // pointer may still be compared.
    EXPECT_EQ(ser->getDatabase()->getRootObject(), db) << "and still holds the database";
    delete ser; // its link was the last one
}

TEST_F(SceneLoad, ACallerGivenSlotHeldByAnotherDatabaseIsNotTaken)
{
    const Bytes first = emptyScene("first");
    const Bytes second = emptyScene("second");
    // Both loads ask for slot 6. The second still succeeds and returns a database, only without a
    // place in the table.
    _sSceneDatabase* a = _sSceneDatabase::createFromMemory(mutableData(first), first.size(), 0, 6);
    _sSceneDatabase* b =
        _sSceneDatabase::createFromMemory(mutableData(second), second.size(), 0, 6);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(_sSceneDatabase::get(6), a) << "initialisation never replaces an occupant";
    // The second database goes first, to show that releasing it does not clear the slot number it
    // shares with the first.
    b->destroy();
    EXPECT_EQ(_sSceneDatabase::get(6), a) << "release empties only its own slot";
    a->destroy();
    EXPECT_EQ(occupiedSlots(), 0);
}

// Three kinds of input are refused: a proper stream whose object 0 is no scene database, bytes
// that are no stream, and no data. Neither the slot table nor the name map may keep a trace of
// them.
TEST_F(SceneLoad, RefusedStreamsLeaveTheTableUntouched)
{
    _sTexture* texture = _sTexture::_create();
    const Bytes textureRoot = writeStream(texture, "notadb");
    texture->unlink();
    const Bytes junk(64, 0xab);
    EXPECT_EQ(_sSceneDatabase::createFromMemory(mutableData(textureRoot), textureRoot.size(), 0, 0),
              nullptr);
    EXPECT_EQ(_sSceneDatabase::createFromMemory(mutableData(junk), junk.size(), 0, 0), nullptr);
    EXPECT_EQ(_sSceneDatabase::createFromMemory(nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(occupiedSlots(), 0);
    EXPECT_TRUE(_sScene::pMapSceneDatabase->empty());
}

// Valid slots end at 511, and 0 stands for a free choice, which leaves slots 1 to 511 to be
// filled.
TEST_F(SceneLoad, AFullTableOrASlotOutsideItRefusesTheLoad)
{
    const Bytes scene = emptyScene("crowd");
    // One database is entered in all 511 slots; the loader only needs to find them occupied.
    _sSceneDatabase* filler = makeDatabase("filler");
    for (uint32_t slot = 1; slot < 512; ++slot)
        _sSceneDatabase::entrySceneDatabase(slot, filler);
    EXPECT_EQ(_sSceneDatabase::createFromMemory(mutableData(scene), scene.size(), 0, 0), nullptr);
    // With the table empty again, the next refusal can come only from the number 512, one past the
    // last slot.
    for (auto& slot : _sScene::pSceneDatabaseList)
        slot = nullptr;
    EXPECT_EQ(_sSceneDatabase::createFromMemory(mutableData(scene), scene.size(), 0, 512), nullptr);
    EXPECT_EQ(occupiedSlots(), 0);
    filler->unlink();
}

// The upload is skipped for a version above 0x04112904 or a platform other than 1. Skipping is not
// an error: the database is returned, keeps its map entry and simply stays uninitialized.
TEST_F(SceneLoad, UploadAcceptsOnlyKnownVersionsAndThePlatform)
{
    struct Row
    {
        const char* label;
        uint32_t version;
        uint32_t platform;
        bool uploaded;
    } rows[] = {
        {"newest version", 0x04112904, 1, true},
        {"version zero", 0, 1, true},
        {"one version too new", 0x04112905, 1, false},
        {"top bit version (unsigned compare)", 0x80000000u, 1, false},
        {"platform 2", 0x04112904, 2, false},
        {"platform not stored", 0x04112904, 0, false},
    };
    // The top bit row guards the unsigned comparison. As a signed 32-bit number 0x80000000 is
    // negative and would pass as older than the newest version.
    for (const Row& row : rows) {
        const Bytes bytes = emptyScene(row.label, row.version, row.platform);
        _sSceneDatabase* db =
            _sSceneDatabase::createFromMemory(mutableData(bytes), bytes.size(), 0, 0);
        ASSERT_NE(db, nullptr) << row.label;
        EXPECT_EQ(db->isInitialized(), row.uploaded) << row.label;
        // The result is 0 for the skipped rows too, so isInitialized is what tells whether the
        // upload took place.
        EXPECT_EQ(db->initialize(), 0) << row.label;
        EXPECT_EQ(_sSceneDatabase::getByName(row.label), db)
            << "the map entry comes before the upload";
        db->destroy();
    }
}

TEST_F(SceneLoad, InitializeRunsOnceAndCallsTheHooksAroundTheUpload)
{
    // The hooks are plain function pointers, which only lambdas without captures convert to. The
    // list therefore has static storage, and it is cleared because it outlives a single run of the
    // test.
    static std::vector<std::string> calls;
    calls.clear();
    _sSceneDatabase::_fpPreCreate = [](_sSceneDatabase* db) {
        calls.push_back(std::string("pre ") + db->name.getText());
    };
    _sSceneDatabase::_fpPostCreate = [](_sSceneDatabase* db) {
        calls.push_back(std::string("post ") + (db->isInitialized() ? "flagged" : "unflagged"));
    };
    _sSceneDatabase::_fpPreDestroy = [](_sSceneDatabase* db) {
        calls.push_back(std::string("destroy ")
                        + (_sSceneDatabase::getByName(db->name.getText()) ? "mapped" : "unmapped"));
    };
    const Bytes bytes = emptyScene("hooked");
    _sSceneDatabase* db = _sSceneDatabase::createFromMemory(mutableData(bytes), bytes.size(), 0, 0);
    ASSERT_NE(db, nullptr);
    // The load has already initialized the database, so this second call must add no entry to the
    // list.
    EXPECT_EQ(db->initialize(), 0);
    db->destroy();
    // The hooks are global and are taken out before the check, so later tests do not run these
    // lambdas.
    _sSceneDatabase::_fpPreCreate = nullptr;
    _sSceneDatabase::_fpPostCreate = nullptr;
    _sSceneDatabase::_fpPreDestroy = nullptr;
    // Three calls in all. The post hook runs before the initialized flag is set, and the destroy
    // hook runs after the name has left the map, so a hook may rely on neither.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"pre hooked", "post unflagged", "destroy unmapped"}));
}

// A database with open references can be loaded first and completed later: initialize tries the
// lookup again on each call and returns 4 until the exporting database is present in the same
// bank.
TEST_F(SceneLoad, ReferencesResolveWithinTheirBankOnly)
{
    const LinkedScenes scenes = linkedScenes();
    _sSceneDatabase* user =
        _sSceneDatabase::createFromMemory(mutableData(scenes.user), scenes.user.size(), 1, 0);
    ASSERT_NE(user, nullptr) << "code 3 still returns the database";
    EXPECT_FALSE(user->isDependencyComplete());
    EXPECT_EQ(user->initialize(), 4);
    EXPECT_EQ(_sSceneDatabase::getByName("user"), nullptr) << "no map entry while unresolved";
    EXPECT_EQ(_sSceneDatabase::get(user->getID()), user) << "it keeps its slot";
    EXPECT_EQ(user->getState(0)->texture[0], nullptr);

    // The right database under the right name, but in bank 2, so the reference stays open.
    _sSceneDatabase* elsewhere =
        _sSceneDatabase::createFromMemory(mutableData(scenes.base), scenes.base.size(), 2, 0);
    ASSERT_NE(elsewhere, nullptr);
    EXPECT_EQ(user->initialize(), 4) << "bank 2 is not searched for bank 1";

    // The same stream once more, now in bank 1, where the user database looks.
    _sSceneDatabase* base =
        _sSceneDatabase::createFromMemory(mutableData(scenes.base), scenes.base.size(), 1, 0);
    ASSERT_NE(base, nullptr);
    // The second attempt fills the texture slot of the existing state; the user stream is not read
    // again.
    EXPECT_EQ(user->initialize(), 0);
    EXPECT_TRUE(user->isDependencyComplete());
    EXPECT_EQ(user->getState(0)->texture[0], base->getTexture(0));
    EXPECT_EQ(_sSceneDatabase::getByName("user"), user);
    EXPECT_EQ(_sSceneDatabase::getByName("base"), base);
    EXPECT_EQ(user->getReferenceCount(), 2) << "the resolver's extra link is dropped";

    // The user goes before the base because its state points weakly at a texture that the base
    // owns.
    user->destroy();
    base->destroy();
    elsewhere->destroy();
    EXPECT_EQ(occupiedSlots(), 0);
}

// Follows one database through its links: 2 after loading, 3 when shared, 2 after one destroy, 3
// when shared again with the table full, and gone after two more.
TEST_F(SceneLoad, SharingByNameReturnsTheLoadedDatabaseWithOneMoreLink)
{
    const Bytes bytes = emptyScene("shared");
    // With this flag set, a load whose name is already in the map returns the loaded database.
    _sSystem::ulFlags |= _sSystem::kFLAG_DATABASE_REUSE;
    _sSceneDatabase* first =
        _sSceneDatabase::createFromMemory(mutableData(bytes), bytes.size(), 0, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getReferenceCount(), 2);
    // Bank 7 and slot 9 have no effect here, since no new database is made: the count of occupied
    // slots stays at 1.
    _sSceneDatabase* second =
        _sSceneDatabase::createFromMemory(mutableData(bytes), bytes.size(), 7, 9);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->getReferenceCount(), 3);
    EXPECT_EQ(occupiedSlots(), 1);
    // While others still hold the database, destroy gives back one link and leaves the slot and
    // the object alone.
    first->destroy();
    EXPECT_EQ(_sSceneDatabase::get(first->getID()), first) << "another user still holds it";
    EXPECT_EQ(first->getReferenceCount(), 2);

    // A full table does not stop a load that only shares.
    _sSceneDatabase* filler = makeDatabase("filler");
    // Only the free slots are filled, so the shared database keeps its own.
    for (uint32_t slot = 1; slot < 512; ++slot)
        if (!_sSceneDatabase::get(slot))
            _sSceneDatabase::entrySceneDatabase(slot, filler);
    EXPECT_EQ(_sSceneDatabase::createFromMemory(mutableData(bytes), bytes.size(), 0, 0), first);
    first->destroy();
    // Only the filler's slots are cleared. The shared database still has one user and must stay in
    // the table until the last destroy.
    for (uint32_t slot = 1; slot < 512; ++slot)
        if (_sSceneDatabase::get(slot) == filler)
            _sSceneDatabase::eraseSceneDatabase(slot);
    filler->unlink();

    first->destroy();
    EXPECT_EQ(occupiedSlots(), 0);
}

// The same database object is written four times with different offsets. Each stream records the
// values at the moment of writing, so the order of setters and writes matters.
TEST_F(SceneLoad, VerifyReadsChecksAndKeepsNothing)
{
    const Bytes scene = emptyScene("verified");
    _sTexture* texture = _sTexture::_create();
    const Bytes textureRoot = writeStream(texture, "notadb");
    texture->unlink();
    const LinkedScenes linked = linkedScenes();

    _sSceneDatabase* overlapping = makeDatabase("overlap");
    overlapping->createTextureImage(2);
    overlapping->getTextureImage(0)->setSeparateImageSize(256);
    // The first share covers bytes 1000 to 1255. An offset of 1100 for the second lies inside it,
    // while 1256 is the first byte after it and is accepted.
    overlapping->getTextureImage(0)->setSeparateImageOffset(1000);
    overlapping->getTextureImage(1)->setSeparateImageSize(256);
    overlapping->getTextureImage(1)->setSeparateImageOffset(1100); // inside the first share
    const Bytes overlap = writeStream(overlapping, "overlap");
    overlapping->getTextureImage(1)->setSeparateImageOffset(1256);
    const Bytes inOrder = writeStream(overlapping, "inorder");
    // An offset of 0 counts as no offset for a share that has a size.
    overlapping->getTextureImage(0)->setSeparateImageOffset(0);
    const Bytes noOffset = writeStream(overlapping, "nooffset");
    // 0xffffff80 plus the size of 256 is 0x100000080. Cut to 32 bits the end would be 0x80 and
    // seem to lie before the second share at 1256, so the sum has to be checked in a wider type.
    overlapping->getTextureImage(0)->setSeparateImageOffset(0xffffff80u);
    const Bytes pastEnd = writeStream(overlapping, "pastend");
    overlapping->unlink();

    struct Row
    {
        const char* label;
        const Bytes* bytes;
        int32_t code;
    } rows[] = {
        {"scene", &scene, 0},
        {"object 0 is a texture", &textureRoot, 5},
        {"open references", &linked.user, 3},
        {"separate shares in order", &inOrder, 0},
        {"separate shares overlapping", &overlap, 2},
        {"separate share at offset 0", &noOffset, 2},
        {"separate share past 32 bits", &pastEnd, 2},
    };
    // Refused streams print a message, which is captured to keep the test output readable.
    testing::internal::CaptureStdout();
    for (const Row& row : rows)
        EXPECT_EQ(_sSceneDatabase::verifyFromMemory(row.bytes->data(), row.bytes->size()), row.code)
            << row.label;
    testing::internal::GetCapturedStdout();
    // A null pointer is refused even when the length is not zero.
    EXPECT_EQ(_sSceneDatabase::verifyFromMemory(nullptr, 10), 2);
    EXPECT_EQ(occupiedSlots(), 0);
    EXPECT_TRUE(_sScene::pMapSceneDatabase->empty());

    testing::internal::CaptureStdout();
    EXPECT_EQ(_sSceneDatabase::createFromMemory(mutableData(overlap), overlap.size(), 0, 0),
              nullptr)
        << "every loader applies the same checks";
    // The printed reason shows that the load was refused by the offset check and not by some other
    // one.
    EXPECT_NE(testing::internal::GetCapturedStdout().find("out of order"), std::string::npos);
}

// ---- Load jobs ----

class SceneLoadJob : public SceneLoad
{
protected:
    void SetUp() override
    {
        // The engine's pool pointer is global, so the old value is kept for TearDown. The new pool
        // is installed only after it has started; if that fails, the assertion leaves the global
        // untouched.
        saved = _sSystem::pThreadPool;
        ASSERT_TRUE(pool.initialize(1));
        _sSystem::pThreadPool = &pool;
    }
    void TearDown() override
    {
        // Waits up to five seconds for running jobs before the pointer is put back, since a job
        // may still be working on the pool.
        pool.waitIdle(5000);
        _sSystem::pThreadPool = saved;
    }
    // Declared in the derived fixture, so it is destroyed before the scope in the base class: the
    // worker is gone when the table is torn down.
    dravik::ThreadPool pool;
    dravik::ThreadPool* saved = nullptr;
};

// Status 6 means not started. Without a pool create returns false before it reserves a slot, so
// there is no placeholder to clean up and initialize has nothing to hand over.
TEST_F(SceneLoad, LoadJobWithoutAThreadPoolDoesNotStart)
{
    dravik::ThreadPool* saved = _sSystem::pThreadPool;
    _sSystem::pThreadPool = nullptr;
    const Bytes bytes = emptyScene("nopool");
    _sSceneDatabase::LoadObj job(mutableData(bytes), bytes.size(), 0, 0);
    EXPECT_FALSE(job.create());
    EXPECT_EQ(job.getStatus(), 6);
    EXPECT_EQ(job.initialize(false), nullptr);
    EXPECT_EQ(occupiedSlots(), 0) << "nothing reserved";
    _sSystem::pThreadPool = saved;
}

// The life of a job: create reserves a slot with a placeholder and queues the work, the worker
// reads the stream, and initialize swaps the placeholder for the database on the calling thread.
TEST_F(SceneLoadJob, ReservesItsSlotThenHandsTheDatabaseOverOnce)
{
    const Bytes bytes = emptyScene("job");
    _sSceneDatabase::LoadObj job(mutableData(bytes), bytes.size(), 1, 0);
    EXPECT_EQ(job.getStatus(), 6);
    ASSERT_TRUE(job.create());
    const uint32_t slot = job.getEntryID();
    EXPECT_EQ(slot, 1u);
    _sSceneDatabase* reserved = _sSceneDatabase::get(slot);
    ASSERT_NE(reserved, nullptr) << "the placeholder is in before the job runs";
    // The wait has to come first, because the result can be fetched only from a finished job.
    ASSERT_TRUE(waitDone(job));
    EXPECT_EQ(job.getStatus(), 0);
    // The placeholder counts as an occupant, so the next free slot after 1 is 2.
    EXPECT_EQ(_sSceneDatabase::getEntryID(), 2u) << "the reserved slot is skipped";

    // The placeholder is checked only now: the worker may have run before the first look.
    EXPECT_TRUE(_sSceneDatabase::get(slot)->isPlaceholder());
    EXPECT_STREQ(_sSceneDatabase::get(slot)->name.getText(), "dummySDB");
    EXPECT_EQ(_sSceneDatabase::get(slot)->getID(), slot);

    // Passing true enters the database in its slot without initializing it; the caller does that
    // below.
    _sSceneDatabase* db = job.initialize(true);
    ASSERT_NE(db, nullptr);
    EXPECT_FALSE(db->isInitialized()) << "skipInitialize leaves it to the caller";
    EXPECT_EQ(_sSceneDatabase::get(slot), db);
    EXPECT_EQ(db->getBankNumber(), 1u);
    EXPECT_EQ(db->getFileSize(), bytes.size());
    EXPECT_EQ(job.initialize(true), nullptr) << "handed over once";
    EXPECT_EQ(db->initialize(), 0);
    EXPECT_TRUE(db->isInitialized());
    db->destroy();
    EXPECT_EQ(occupiedSlots(), 0);
}

// A finished job reports the same codes as a direct read: 5 for a wrong root object, 2 for an
// unreadable stream and 3 for open references.
TEST_F(SceneLoadJob, StatusCodesOfFailedJobsAndTheirPlaceholders)
{
    _sTexture* texture = _sTexture::_create();
    const Bytes textureRoot = writeStream(texture, "notadb");
    texture->unlink();
    const Bytes junk(40, 0x11);
    const LinkedScenes linked = linkedScenes();
    struct Row
    {
        const char* label;
        const Bytes* bytes;
        int32_t status;
    } rows[] = {
        {"object 0 a texture", &textureRoot, 5},
        {"not a stream", &junk, 2},
        {"open references", &linked.user, 3},
    };
    for (const Row& row : rows) {
        // The placeholders of failed rows are left in place, so the rows get different slots: the
        // first two keep 1 and 2, and the third takes 3.
        _sSceneDatabase::LoadObj job(mutableData(*row.bytes), row.bytes->size(), 0, 0);
        ASSERT_TRUE(job.create()) << row.label;
        ASSERT_TRUE(waitDone(job)) << row.label;
        EXPECT_EQ(job.getStatus(), row.status) << row.label;
        // Only status 3 hands over a database, which the caller may complete later. For 2 and 5
        // the result is null and the reserved slot stays occupied.
        _sSceneDatabase* db = job.initialize(false);
        EXPECT_EQ(db != nullptr, row.status == 3) << row.label;
        if (db) {
            EXPECT_FALSE(db->isDependencyComplete());
            db->destroy();
        } else {
            ASSERT_NE(_sSceneDatabase::get(job.getEntryID()), nullptr) << "placeholder stays";
            EXPECT_TRUE(_sSceneDatabase::get(job.getEntryID())->isPlaceholder());
        }
    }
    // The scope releases the placeholders as engine end does.
}

// These refusals happen inside create, before any work is queued, and report 2, unlike the 6 of a
// job that has not been started.
TEST_F(SceneLoadJob, ATakenSlotOrAFullTableIsRefusedWithCode2)
{
    const Bytes bytes = emptyScene("refused");
    _sSceneDatabase* filler = makeDatabase("filler");
    _sSceneDatabase::entrySceneDatabase(8, filler);
    testing::internal::CaptureStdout();
    _sSceneDatabase::LoadObj taken(mutableData(bytes), bytes.size(), 0, 8);
    EXPECT_FALSE(taken.create());
    EXPECT_EQ(taken.getStatus(), 2);
    // A refused job counts as done, so code that polls for the end does not wait for a job that
    // was never queued.
    EXPECT_TRUE(taken.isDone());
    EXPECT_EQ(_sSceneDatabase::get(8), filler) << "the occupant stays";

    for (uint32_t slot = 1; slot < 512; ++slot)
        _sSceneDatabase::entrySceneDatabase(slot, filler);
    _sSceneDatabase::LoadObj full(mutableData(bytes), bytes.size(), 0, 0);
    EXPECT_FALSE(full.create());
    EXPECT_EQ(full.getStatus(), 2);
    // Slot 700 lies beyond the last slot, 511.
    _sSceneDatabase::LoadObj outside(mutableData(bytes), bytes.size(), 0, 700);
    EXPECT_FALSE(outside.create());
    EXPECT_EQ(outside.getStatus(), 2);
    testing::internal::GetCapturedStdout();
    for (auto& slot : _sScene::pSceneDatabaseList)
        slot = nullptr;
    filler->unlink();
}

// A job that is dropped without initialize still owns what it read and the slot it reserved, and
// its destructor has to give back both.
TEST_F(SceneLoadJob, DestructorReleasesAResultNeverHandedOver)
{
    const Bytes bytes = emptyScene("dropped");
    {
        _sSceneDatabase::LoadObj job(mutableData(bytes), bytes.size(), 0, 0);
        ASSERT_TRUE(job.create());
        // The wait makes sure that a database exists when the job object leaves the scope;
        // otherwise the test would cover a different case.
        ASSERT_TRUE(waitDone(job));
    }
    EXPECT_EQ(occupiedSlots(), 0) << "placeholder and database are both gone";
    EXPECT_EQ(_sSceneDatabase::getByName("dropped"), nullptr);
}

TEST_F(SceneLoadJob, SetGivesAFinishedJobNewInputs)
{
    const Bytes first = emptyScene("first");
    const Bytes second = emptyScene("second");
    _sSceneDatabase::LoadObj job(mutableData(first), first.size(), 0, 0);
    ASSERT_TRUE(job.create());
    ASSERT_TRUE(waitDone(job));
    _sSceneDatabase* a = job.initialize(false);
    ASSERT_NE(a, nullptr);
    // The job may be reused because it has finished and its result has been handed over. The first
    // database belongs to the caller by now and is not affected.
    job.set(mutableData(second), second.size(), 2, 0);
    ASSERT_TRUE(job.create());
    ASSERT_TRUE(waitDone(job));
    _sSceneDatabase* b = job.initialize(false);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->name.getText(), "second");
    // Both loads asked for slot 0, a free choice, and the first database still holds its slot, so
    // the second gets another.
    EXPECT_NE(a->getID(), b->getID());
    EXPECT_EQ(b->getBankNumber(), 2u);
    a->destroy();
    b->destroy();
}

// ---- Streamed loading ----

TEST(SceneStreamHeader, LengthComesFromTheHeaderInEitherByteOrder)
{
    struct Row
    {
        const char* label;
        // Four letters and the terminating zero; only the four letters go into the header.
        const char magic[5];
        // The body's size as it lies in the stream. The bytes 10 01 00 00 read low byte first, and
        // 00 00 01 10 read high byte first, both give 0x110, or 272; with the 16 header bytes the
        // stream is 288 bytes long.
        uint8_t size[4];
        long length;
        int32_t expected;
    } rows[] = {
        {"little-endian", "QKRX", {0x10, 0x01, 0, 0}, 16, 16 + 0x110},
        {"big-endian stream", "XRKQ", {0, 0, 0x01, 0x10}, 16, 16 + 0x110},
        {"largest body", "QKRX", {0xef, 0xff, 0xff, 0x7f}, 16, 0x7fffffff},
        {"body too large for the result", "QKRX", {0xf0, 0xff, 0xff, 0x7f}, 16, -1},
        {"body with the top bit", "QKRX", {0, 0, 0, 0x80}, 16, -1},
        {"not an object stream", "QKRY", {0x10, 0, 0, 0}, 16, -1},
        {"short header", "QKRX", {0x10, 0, 0, 0}, 15, -1},
    };
    // The upper limit comes from the signed 32-bit result. A body of 0x7fffffef plus 16 is exactly
    // 0x7fffffff; one byte more no longer fits and has to give -1 instead of a negative length.
    for (const Row& row : rows) {
        uint8_t header[16] = {};
        std::memcpy(header, row.magic, 4);
        // The size stands at offset 8 of the 16-byte header.
        std::memcpy(header + 8, row.size, 4);
        _sSceneDatabase::StreamContext context;
        testing::internal::CaptureStdout();
        EXPECT_EQ(_sSceneDatabase::readSeparateImageHeaderCallback(&context, header, row.length),
                  row.expected)
            << row.label;
        testing::internal::GetCapturedStdout();
        // State 4 means that the header was accepted and the normal callback may follow; state 2
        // marks the failure.
        EXPECT_EQ(context.ulState, row.expected < 0 ? 2u : 4u) << row.label;
    }
    // A missing context is answered with -1, even though the length is right.
    EXPECT_EQ(_sSceneDatabase::readSeparateImageHeaderCallback(nullptr, nullptr, 16), -1);
}

// Walks the callbacks in the order a streaming reader calls them: header, normal until the job is
// finished, stream, and cancel. The context carries the state from one call to the next.
TEST_F(SceneLoadJob, StreamedLoadWithoutSeparateImages)
{
    const Bytes bytes = emptyScene("streamed");
    _sSceneDatabase::StreamContext context;
    EXPECT_EQ(_sSceneDatabase::readSeparateImageCancelCallback(&context, nullptr, 0), 0)
        << "nothing started";
    EXPECT_EQ(_sSceneDatabase::readSeparateImageHeaderCallback(&context, mutableData(bytes), 16),
              int32_t(bytes.size()))
        << "the header gives the whole stream's length";
    // The first call starts the load job and returns 0, which asks the reader to call again. Later
    // calls with the same data poll the job.
    EXPECT_EQ(_sSceneDatabase::readSeparateImageNormalCallback(&context, mutableData(bytes),
                                                               long(bytes.size())),
              0);
    ASSERT_NE(context.pLoadObj, nullptr);
    int32_t result = 0;
    // At most 10000 rounds of about a millisecond each, so a job that hangs fails the test after
    // some ten seconds instead of blocking it.
    for (int i = 0; i < 10000 && result == 0; ++i) {
        result = _sSceneDatabase::readSeparateImageNormalCallback(&context, mutableData(bytes),
                                                                  long(bytes.size()));
        if (result == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(result, -1) << "no separate data to wait for";
    // The result -1 ends the reading in good and bad cases alike, so the state has to tell them
    // apart: 8 stands for the finished load.
    EXPECT_EQ(context.ulState, 8u);
    // The job object is gone and its database has moved to the context, which owns it until
    // someone takes it or cancels.
    EXPECT_EQ(context.pLoadObj, nullptr);
    ASSERT_NE(context.pDatabase, nullptr);
    EXPECT_TRUE(context.pDatabase->isInitialized());
    EXPECT_EQ(_sSceneDatabase::get(context.pDatabase->getID()), context.pDatabase);

    uint8_t block[4] = {};
    // A database without separate images expects no blocks, so the stream callback ends at once
    // and sets state 16.
    EXPECT_EQ(_sSceneDatabase::readSeparateImageStreamCallback(&context, block, 4), -1);
    EXPECT_EQ(context.ulState, 16u);
    EXPECT_EQ(_sSceneDatabase::readSeparateImageCancelCallback(&context, nullptr, 0), 0);
    EXPECT_EQ(context.pDatabase, nullptr);
    EXPECT_EQ(occupiedSlots(), 0) << "cancel destroys the loaded database";
}

TEST_F(SceneLoad, StreamedLoadWithoutAThreadPoolEndsInsteadOfWaiting)
{
    dravik::ThreadPool* saved = _sSystem::pThreadPool;
    _sSystem::pThreadPool = nullptr;
    const Bytes bytes = emptyScene("stalled");
    _sSceneDatabase::StreamContext context;
    // Set by hand to the state that an accepted header leaves, so the test can start at the normal
    // callback.
    context.ulState = 4;
    testing::internal::CaptureStdout();
    // The job cannot start, so the answer must be -1. A 0 would make the reader call again for a
    // job that does not exist.
    EXPECT_EQ(_sSceneDatabase::readSeparateImageNormalCallback(&context, mutableData(bytes),
                                                               long(bytes.size())),
              -1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(context.pLoadObj, nullptr);
    EXPECT_EQ(context.pDatabase, nullptr);
    EXPECT_EQ(occupiedSlots(), 0);
    _sSystem::pThreadPool = saved;
}

// Cancel returns 0 while the worker is still busy, because the job object cannot be freed under
// it, and -1 once everything is released. The reader has to repeat the call until then.
TEST_F(SceneLoadJob, CancelWhileTheJobRunsAsksToBeCalledAgain)
{
    const Bytes bytes = emptyScene("cancelled");
    _sSceneDatabase::StreamContext context;
    context.ulState = 4;
    ASSERT_EQ(_sSceneDatabase::readSeparateImageNormalCallback(&context, mutableData(bytes),
                                                               long(bytes.size())),
              0);
    // Whether a 0 is seen at all depends on how fast the worker is, so the test checks only the
    // final answer.
    int32_t result = 0;
    for (int i = 0; i < 10000 && result == 0; ++i) {
        result = _sSceneDatabase::readSeparateImageCancelCallback(&context, nullptr, 0);
        if (result == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(result, -1);
    // State 32 marks the cancelled load, as distinct from the 8 of a finished one.
    EXPECT_EQ(context.ulState, 32u);
    EXPECT_EQ(context.pLoadObj, nullptr);
    EXPECT_EQ(occupiedSlots(), 0) << "the finished job's database went with the job";
}

} // namespace
