// The scene database record, its accessors, the scene table and the name map.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/morvane/ClassObject.h"
#include "core/morvane/FieldObject.h"
#include "core/morvane/ObjectArrayField.h"
#include "engine/render/sScene.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/common/sTextureImage.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sBone.h"
#include "engine/database/sFile.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sSkeleton.h"
#include "engine/database/sState.h"
#include "engine/system/sEngineHooks.h"
#include "tests/engine/database/SceneDatabaseTestSupport.h"

namespace {

using namespace scenedbtest;
using _sSerial::_sBone;
using _sSerial::_sSkeleton;
using _sSerial::_sState;
using _sSerial::_sTexture;
using _sSerial::_sTextureImage;

// One expected row of the record's field table. The name and storage size are compared as they
// stand. The list flag adds the check that the field is an object array holding strong links.
struct RecordField
{
    const char* name;
    int storageSize;
    bool list;
};

TEST(SceneDatabaseRecord, FieldTableIsTheSceneFileFormat)
{
    // Order counts as much as content: the rows are matched by position against the chain from
    // getFirstField() through getNext(), so one inserted or swapped field fails at its own row and
    // at those after it. The seven object lists, the strings and the user file fields have a
    // storage size of 0, the plain numbers one of 4.
    const RecordField expected[] = {
        {"magic", 4, false},
        {"fileSize", 4, false},
        {"version", 4, false},
        {"converterVersion", 0, false},
        {"platform", 4, false},
        {"shapeHeader", 0, true},
        {"state", 0, true},
        {"geometry", 0, true},
        {"displayList", 0, true},
        {"texture", 0, true},
        {"skeleton", 0, true},
        {"textureImage", 0, true},
        {"textureSize", 4, false},
        {"textureImageSize", 4, false},
        {"shapeHeaderSize", 4, false},
        {"geometrySize", 4, false},
        {"displayListSize", 4, false},
        {"skeletonSize", 4, false},
        {"userFile", 0, false},
        {"userFileName", 0, false},
    };
    const morvane::ClassObject* classObject = _sSceneDatabase::getClassObject();
    ASSERT_STREQ(classObject->getClassName(), "_sSerial::_sSceneDatabase");
    const morvane::FieldObject* field = classObject->getFirstField();
    for (const RecordField& row : expected) {
        // This must be an ASSERT, since the next lines dereference the field. A class with fewer
        // fields than rows ends the test here with the name of the first missing one.
        ASSERT_NE(field, nullptr) << "missing " << row.name;
        EXPECT_STREQ(field->getFieldName(), row.name);
        EXPECT_EQ(field->getStorageSize(), row.storageSize) << row.name;
        EXPECT_EQ(field->getFieldRequirement(), 0) << row.name;
        if (row.list) {
            auto* list = dynamic_cast<const morvane::ObjectArrayFieldAbstract*>(field);
            ASSERT_NE(list, nullptr) << row.name;
            EXPECT_TRUE(list->isStrongLink()) << row.name;
        }
        field = field->getNext();
    }
    // The loop stops after its 20 rows whatever the class holds, so a field appended at the end
    // shows up only here, as a chain that has not yet reached null.
    EXPECT_EQ(field, nullptr) << "more fields than the file format has";
}

TEST(SceneDatabaseRecord, NewRecordHasTheDefaults)
{
    // _create() returns the record with one link that belongs to the caller, which is why the
    // tests that make a record themselves end by dropping it with unlink().
    _sSceneDatabase* db = _sSceneDatabase::_create();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->getReferenceCount(), 1);
    for (uint32_t value :
         {db->getMagic(), db->getFileSize(), db->getVersion(), db->getPlatform(),
          db->getTextureSize(), db->getTextureImageSize(), db->getShapeHeaderSize(),
          db->getGeometrySize(), db->getDisplayListSize(), db->getSkeletonSize()})
        EXPECT_EQ(value, 0u);
    EXPECT_STREQ(db->getConverterVersion(), "");
    EXPECT_STREQ(db->name.getText(), "");
    // The casts give the seven counts one common type, which the braced list of a range-for needs
    // for its deduction.
    for (int count :
         {int(db->getShapeHeaderNumber()), int(db->getStateNumber()), int(db->getGeometryNumber()),
          int(db->getDisplayListNumber()), int(db->getTextureNumber()),
          int(db->getSkeletonNumber()), int(db->getTextureImageNumber())})
        EXPECT_EQ(count, 0);
    EXPECT_EQ(db->getUserFileNumber(), 0u);
    EXPECT_EQ(db->getID(), 0u);
    EXPECT_EQ(db->getBankNumber(), 0u);
    EXPECT_EQ(db->getStateFlags(), 0u);
    EXPECT_EQ(db->getDestroyCount(), 0u);
    EXPECT_EQ(db->getSerializer(), nullptr);
    EXPECT_FALSE(db->isDependencyComplete()) << "no serializer, nothing to call complete";
    db->unlink();
}

// Each createX(n) sizes its list and puts a fresh object into every slot, whereas setXNumber(n)
// only sizes it and leaves null slots.
TEST(SceneDatabaseRecord, CreateFillsEverySlotWithANewObjectOfTheList)
{
    _sSceneDatabase* db = makeDatabase("lists");
    db->createShapeHeader(2);
    db->createState(3);
    db->createGeometry(1);
    db->createDisplayList(1);
    db->createTexture(2);
    db->createSkeleton(1);
    db->createTextureImage(2);
    EXPECT_EQ(db->getShapeHeaderNumber(), 2);
    EXPECT_EQ(db->getStateNumber(), 3);
    EXPECT_EQ(db->getTextureImageNumber(), 2);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(db->getState(i), nullptr);
        EXPECT_EQ(db->getState(i)->getReferenceCount(), 1) << "the list holds the only link";
    }
    EXPECT_NE(db->getShapeHeader(1), nullptr);
    EXPECT_NE(db->getGeometry(0), nullptr);
    EXPECT_NE(db->getDisplayList(0), nullptr);
    EXPECT_NE(db->getSkeleton(0), nullptr);
    // Two slots must hold two objects. One object entered twice would pass the null checks but
    // share its name and data between both entries.
    EXPECT_NE(db->getTexture(0), db->getTexture(1));

    // Growing from 3 to 4 through setStateNumber() creates no state, so slot 3 stays null until a
    // setState() or createState() fills it.
    db->setStateNumber(4);
    EXPECT_EQ(db->getStateNumber(), 4);
    EXPECT_EQ(db->getState(3), nullptr) << "a resize keeps nothing";
    db->unlink();
}

// The extra link on each texture raises its count to 2, so the objects outlive the list and can
// still be inspected. After the resize the count must be 1: a 2 would mean the list leaked its
// link, and a lower count that it dropped too many.
TEST(SceneDatabaseRecord, ResizeToZeroDropsOneLinkOnEveryElement)
{
    _sSceneDatabase* db = makeDatabase("drop");
    db->createTexture(3);
    std::vector<_sTexture*> kept;
    for (int i = 0; i < 3; ++i) {
        kept.push_back(db->getTexture(i));
        kept.back()->link();
    }
    db->setTextureNumber(0);
    EXPECT_EQ(db->getTextureNumber(), 0);
    EXPECT_EQ(db->texture.getItems(), nullptr) << "no storage for an empty list";
    for (_sTexture* item : kept) {
        EXPECT_EQ(item->getReferenceCount(), 1);
        item->unlink();
    }
    db->unlink();
}

// setState() is a bare pointer store, so the count stays 1 both when the state goes in and when
// null overwrites it. Whoever stores an object this way must account for its link.
TEST(SceneDatabaseRecord, StoreTakesAndDropsNoLink)
{
    _sSceneDatabase* db = makeDatabase("store");
    db->setStateNumber(1);
    _sState* state = _sState::_create();
    db->setState(0, state);
    EXPECT_EQ(db->getState(0), state);
    EXPECT_EQ(state->getReferenceCount(), 1);
    // The slot has to be emptied before the record goes. A record drops one link on every element
    // it still lists, and the state's single link belongs to this test, which gives it back itself
    // below.
    db->setState(0, nullptr);
    EXPECT_EQ(state->getReferenceCount(), 1);
    state->unlink();
    db->unlink();
}

// Adding, unlike storing with setState(), takes a link of its own: a new object goes from 1 to 2,
// one for its creator and one for the list.
TEST(SceneDatabaseRecord, AddKeepsOrderAndLinksAndLinksTheNewObject)
{
    _sSceneDatabase* db = makeDatabase("add");
    _sTextureImage* first = _sTextureImage::_create();
    db->addTextureImage(first);
    ASSERT_EQ(db->getTextureImageNumber(), 1) << "adding to an empty list makes a list of one";
    EXPECT_EQ(first->getReferenceCount(), 2);

    db->createTexture(2);
    _sTexture* a = db->getTexture(0);
    _sTexture* b = db->getTexture(1);
    _sTexture* c = _sTexture::_create();
    db->addTexture(c);
    ASSERT_EQ(db->getTextureNumber(), 3);
    EXPECT_EQ(db->getTexture(0), a);
    EXPECT_EQ(db->getTexture(1), b);
    EXPECT_EQ(db->getTexture(2), c);
    // The list grew from two to three entries, yet the count of an element carried over is still
    // 1, so growing neither leaks nor loses a link.
    EXPECT_EQ(a->getReferenceCount(), 1);
    EXPECT_EQ(c->getReferenceCount(), 2);

    // Only the creator's links are given back here. The ones taken by the add calls go when the
    // record is destroyed.
    first->unlink();
    c->unlink();
    db->unlink();
}

TEST(SceneDatabaseRecord, FindByNameIsExactAndCaseSensitive)
{
    _sSceneDatabase* db = makeDatabase("find");
    db->createState(3);
    const char* names[] = {"body", "glass", "body"};
    for (int i = 0; i < 3; ++i) {
        db->getState(i)->name.set(names[i]);
        // The index makes the full names unique, car/body0, car/glass1 and car/body2, although two
        // short names are equal. A full name can therefore pick out the third state, which a
        // search by short name never reaches.
        db->getState(i)->fullName.set((std::string("car/") + names[i] + std::to_string(i)).c_str());
    }
    db->createTexture(1);
    db->getTexture(0)->name.set("paint");

    struct Row
    {
        const char* label;
        const char* text;
        int expected; // index into the states, -1 none
        bool full;
    } rows[] = {
        {"first of two equal names", "body", 0, false},
        {"other case", "Body", -1, false},
        {"prefix only", "bod", -1, false},
        {"full name", "car/body2", 2, true},
        {"short name is not a full name", "glass", -1, true},
    };
    for (const Row& row : rows) {
        // Both searches run over the same three states, so a row tells the two name fields apart:
        // "glass" exists as a short name but must not be found as a full one.
        _sState* found = row.full ? db->getStateByFullName(row.text) : db->getStateByName(row.text);
        EXPECT_EQ(found, row.expected < 0 ? nullptr : db->getState(row.expected)) << row.label;
    }
    EXPECT_EQ(db->getTextureByName("paint"), db->getTexture(0));
    EXPECT_EQ(db->getTextureByName("missing"), nullptr);
    EXPECT_EQ(db->getGeometryByName("anything"), nullptr) << "empty list";

    // State 0 was called "body" until now, so finding nothing also shows that the resize dropped
    // the old states. A search has to step over null slots instead of reading a name through them.
    db->setStateNumber(2); // two null slots are skipped
    EXPECT_EQ(db->getStateByName("body"), nullptr);
    db->unlink();
}

// Both skeletons own a bone called "root", and the one in the lower skeleton must win. "leg"
// exists only in the second skeleton, so the search has to go on after a skeleton without a match.
TEST(SceneDatabaseRecord, BonesAreFoundAcrossSkeletonsInOrder)
{
    _sSceneDatabase* db = makeDatabase("bones");
    db->createSkeleton(2);
    db->getSkeleton(0)->createBone(2);
    db->getSkeleton(1)->createBone(2);
    db->getSkeleton(0)->bone[0]->name.set("root");
    db->getSkeleton(0)->bone[1]->name.set("arm");
    db->getSkeleton(1)->bone[0]->name.set("root");
    db->getSkeleton(1)->bone[1]->name.set("leg");
    db->getSkeleton(1)->bone[1]->fullName.set("root/leg");
    EXPECT_EQ(db->getBoneByName("root"), db->getSkeleton(0)->bone[0]);
    EXPECT_EQ(db->getBoneByName("leg"), db->getSkeleton(1)->bone[1]);
    EXPECT_EQ(db->getBoneByFullName("root/leg"), db->getSkeleton(1)->bone[1]);
    EXPECT_EQ(db->getBoneByName("tail"), nullptr);
    db->unlink();
}

TEST(SceneDatabaseRecord, HeaderValuesAndUserFiles)
{
    _sSceneDatabase* db = makeDatabase("header");
    db->setMagic(0x45464f31);
    // The texture list is empty at this point. The size fields are plain header values and are not
    // derived from the lists.
    db->setTextureSize(7);
    db->setConverterVersion("conv 1.2");
    EXPECT_EQ(db->getMagic(), 0x45464f31u);
    EXPECT_EQ(db->getTextureSize(), 7u) << "kept whatever the list holds";
    EXPECT_STREQ(db->getConverterVersion(), "conv 1.2");
    db->setConverterVersion(nullptr);
    EXPECT_STREQ(db->getConverterVersion(), "") << "never null";

    // The files and their names are two lists that createUserFile() sizes together, so index 1 is
    // valid in both at once, and a count of 0 empties both.
    db->createUserFile(2);
    ASSERT_EQ(db->getUserFileNumber(), 2u);
    EXPECT_STREQ(db->getUserFileName(1), "");
    db->setUserFileName(1, "notes.txt");
    EXPECT_STREQ(db->getUserFileName(1), "notes.txt");
    ASSERT_NE(db->getUserFile(0), nullptr);
    EXPECT_EQ(db->getUserFile(0)->getFileSize(), 0ul);
    const unsigned char bytes[3] = {1, 2, 3};
    EXPECT_TRUE(db->getUserFile(0)->readFileFromMemory(bytes, 3));
    // Index 5 lies beyond the two entries. The name getter answers with an empty string, so its
    // result can be used as text unchecked, while the file getter answers null and needs a check.
    EXPECT_STREQ(db->getUserFileName(5), "") << "outside the names";
    EXPECT_EQ(db->getUserFile(5), nullptr);
    db->createUserFile(0);
    EXPECT_EQ(db->getUserFileNumber(), 0u);
    EXPECT_EQ(db->userFileName.getSize(), 0);
    db->unlink();
}

// The extra link raises the middle texture to 2. Destroying the record takes back just the list's
// own link, so 1 remains and the texture can still be used.
TEST(SceneDatabaseRecord, DestroyingARecordLeavesSharedElementsAlive)
{
    _sSceneDatabase* db = makeDatabase("shared");
    db->createTexture(3);
    _sTexture* shared = db->getTexture(1);
    shared->link();
    db->unlink();
    EXPECT_EQ(shared->getReferenceCount(), 1);
    shared->unlink();
}

TEST(SceneDatabaseRecord, DestroyCountAndFlags)
{
    _sSceneDatabase* db = makeDatabase("counts");
    EXPECT_EQ(db->setDestroyCount(255), db);
    EXPECT_EQ(db->getDestroyCount(), 255u);
    // The setter and the decrement return the record, which allows the chain: 255 goes down to 253
    // in two steps.
    db->decDestroyCount()->decDestroyCount();
    EXPECT_EQ(db->getDestroyCount(), 253u);
    // The counter is unsigned, so a decrement at 0 has to stop there or it would wrap round to a
    // huge value.
    db->setDestroyCount(0)->decDestroyCount();
    EXPECT_EQ(db->getDestroyCount(), 0u) << "never below 0";
    // A destroy count of 0 does not by itself make the record dead.
    EXPECT_FALSE(db->isDeath());
    db->unlink();
}

// ---- Table and name map ----

class SceneTable : public ::testing::Test
{
protected:
    // A new fixture object is made for each test, so the tables are initialised before the body
    // runs. Afterwards the scope's destructor terminates what is still listed, clears the slots,
    // deletes the name map and restores the flags.
    SceneTableScope scope;
};

// getEntryID() returns the lowest free slot from 1 upwards. Slot 0 is never offered, which leaves
// 0 free to mean that nothing was found.
TEST_F(SceneTable, FreeSlotSearchStartsAtOneAndNeverOverruns)
{
    _sSceneDatabase* db = makeDatabase("slot");
    struct Row
    {
        const char* label;
        std::vector<uint32_t> occupied;
        uint32_t expected;
    } rows[] = {
        {"empty table", {}, 1},
        {"only slot 0", {0}, 1},
        {"1, 2 and 4 taken", {1, 2, 4}, 3},
        {"last slot left", {}, 511},
    };
    for (Row& row : rows) {
        // Plain nulling is enough between rows because the slots hold no links. The one record may
        // therefore stand in hundreds of them with a count of 1.
        for (auto& slot : _sScene::pSceneDatabaseList)
            slot = nullptr;
        // The row expecting 511 is filled here rather than in the table: slots 1 to 510 are taken
        // and just the last one stays open.
        if (row.expected == 511)
            for (uint32_t i = 1; i < 511; ++i)
                row.occupied.push_back(i);
        for (uint32_t slot : row.occupied)
            _sSceneDatabase::entrySceneDatabase(slot, db);
        EXPECT_EQ(_sSceneDatabase::getEntryID(), row.expected) << row.label;
    }
    _sSceneDatabase::entrySceneDatabase(511, db);
    EXPECT_EQ(_sSceneDatabase::getEntryID(), 0u) << "a full table has no free slot";
    // The slots must be emptied before the record is released. Otherwise they would keep pointing
    // at a destroyed object, and the fixture's clean-up walks this table after the test.
    for (auto& slot : _sScene::pSceneDatabaseList)
        slot = nullptr;
    db->unlink();
}

TEST_F(SceneTable, SlotAccessOutsideTheTableIsIgnored)
{
    _sSceneDatabase* db = makeDatabase("outside");
    // 512 is the first index past the last slot, 511. The largest unsigned value covers an index
    // that would turn into -1 if it were handled as signed.
    _sSceneDatabase::entrySceneDatabase(512, db);
    _sSceneDatabase::entrySceneDatabase(0xffffffffu, db);
    EXPECT_EQ(occupiedSlots(), 0);
    EXPECT_EQ(_sSceneDatabase::get(512), nullptr);
    // Erasing hands back the slot number it was given, both for one outside the table and for an
    // occupied one, so the result does not tell whether anything was removed.
    EXPECT_EQ(_sSceneDatabase::eraseSceneDatabase(600), 600u);
    _sSceneDatabase::entrySceneDatabase(9, db);
    EXPECT_EQ(_sSceneDatabase::get(9), db);
    EXPECT_EQ(_sSceneDatabase::eraseSceneDatabase(9), 9u);
    EXPECT_EQ(_sSceneDatabase::get(9), nullptr);
    EXPECT_EQ(db->getReferenceCount(), 1) << "the table takes and drops no link";
    db->unlink();
}

// The map holds one entry per name, and the later load takes it over. A database that goes away
// may remove the entry only while it still points to itself, otherwise releasing a would make b
// impossible to find.
TEST_F(SceneTable, NameMapEntryBelongsToTheDatabaseItNames)
{
    const Bytes first = emptyScene("course");
    const Bytes second = emptyScene("course");
    _sSceneDatabase* a = _sSceneDatabase::createFromMemory((void*)first.data(), first.size(), 0, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(_sSceneDatabase::getByName("course"), a);
    _sSceneDatabase* b =
        _sSceneDatabase::createFromMemory((void*)second.data(), second.size(), 0, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(_sSceneDatabase::getByName("course"), b) << "a second database replaces the entry";

    a->destroy();
    EXPECT_EQ(_sSceneDatabase::getByName("course"), b) << "a's release leaves b's entry";
    b->kill();
    EXPECT_EQ(_sSceneDatabase::getByName("course"), nullptr) << "kill removes the entry too";
    EXPECT_EQ(occupiedSlots(), 0);
}

TEST_F(SceneTable, ExistCheckReadsOnlyTheHeaderName)
{
    const Bytes bytes = emptyScene("driver");
    // Nothing called "driver" is loaded yet, so a readable stream alone is not enough for a hit;
    // the name has to be in the map as well.
    EXPECT_EQ(_sSceneDatabase::existCheckFromMemory(bytes.data(), bytes.size()), nullptr);
    _sSceneDatabase* db =
        _sSceneDatabase::createFromMemory((void*)bytes.data(), bytes.size(), 0, 0);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(_sSceneDatabase::existCheckFromMemory(bytes.data(), bytes.size()), db);
    // A database loaded through createFromMemory() stands at two links here, while a bare
    // _create() gives one. The lookup before this line must not have added a third.
    EXPECT_EQ(db->getReferenceCount(), 2) << "no link taken";
    const std::string path = tempPath("driver.efo");
    ASSERT_TRUE(writeFile(path, bytes));
    EXPECT_EQ(_sSceneDatabase::existCheckFromFile(path.c_str()), db);
    EXPECT_EQ(_sSceneDatabase::existCheckFromFile(tempPath("none.efo").c_str()), nullptr);
    // Bytes that are no stream, a null buffer and a missing file all give null, the same answer as
    // a name that is not loaded.
    const unsigned char junk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(_sSceneDatabase::existCheckFromMemory(junk, sizeof junk), nullptr);
    EXPECT_EQ(_sSceneDatabase::existCheckFromMemory(nullptr, 0), nullptr);
    std::remove(path.c_str());
    db->destroy();
}

// The hooks are compared with the static methods by address, and the test installs nothing itself,
// so they have to be in place already.
TEST(SceneDatabaseHooks, EngineFrameAndEndReachTheDatabases)
{
    EXPECT_EQ(g_engineHooks.pCheckKill, &_sSceneDatabase::checkKill);
    EXPECT_EQ(g_engineHooks.pTerminateSceneDatabases, &_sSceneDatabase::terminateAll);
}

// This test works without the fixture because _sScene::terminate() is itself what is checked. It
// therefore calls initialize() and saves and restores the flags on its own.
TEST(SceneDatabaseHooks, SceneTerminateReleasesEveryOccupantAndPlaceholder)
{
    const uint32_t flags = _sSystem::ulFlags;
    _sScene::initialize();
    const Bytes bytes = emptyScene("end");
    _sSceneDatabase* db =
        _sSceneDatabase::createFromMemory((void*)bytes.data(), bytes.size(), 0, 0);
    ASSERT_NE(db, nullptr);
    // Two more links come on top of those from loading, and nobody gives them back, so terminate()
    // has to release the database completely whatever its count is.
    db->link();
    db->link(); // extra users that never let go
    _sSceneDatabase* reserved = _sSceneDatabase::_create();
    reserved->name.set("dummySDB");
    reserved->setID(30);
    _sSceneDatabase::entrySceneDatabase(30, reserved);
    _sSceneDatabase* misplaced = _sSceneDatabase::_create();
    // A clean-up that cleared the slot named by the entry id would empty 40 and leave 41 occupied.
    // Each slot has to be released by its own position.
    misplaced->setID(40); // held in a slot its entry id does not name
    _sSceneDatabase::entrySceneDatabase(41, misplaced);
    EXPECT_EQ(occupiedSlots(), 3);
    _sScene::terminate(); // the leak checker sees anything left of either
    EXPECT_EQ(occupiedSlots(), 0);
    EXPECT_EQ(_sScene::pMapSceneDatabase, nullptr);
    _sSystem::ulFlags = flags;
}

} // namespace
