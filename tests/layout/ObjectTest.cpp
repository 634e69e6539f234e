// The adaptor's resource wrappers and model instances without drawing: when databases are
// released, the checked texture surfaces, motions given up, text tables, UV offsets, node
// matrices, the attribute state a draw hands the models, motions played and the camera they move.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "anim/AnimDatabase.h"
#include "anim/SceneObject.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sShapeHeader.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/render/sScene.h"
#include "engine/scene/math/sColor8.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/node/sModelNode.h"
#include "engine/scene/node/sNode.h"
#include "engine/scene/node/sTree.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sSceneManager.h"
#include "layout/SarithTextTable.h"
#include "layout/adaptor/OvAttribute.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvModel.h"
#include "layout/adaptor/OvMotion.h"
#include "layout/adaptor/OvObject3D.h"
#include "layout/adaptor/OvSarithFont.h"
#include "layout/adaptor/OvTexture.h"
#include "layout/adaptor/ZrBase.h"
#include "layout/adaptor/ZrMatrix.h"
#include "tests/anim/AnimSceneSupport.h"
#include "tests/anim/AnimTestSupport.h"
#include "tests/engine/database/SceneDatabaseTestSupport.h"
#include "tools/scenegen/SceneGen.h"

// Named rather than anonymous: unity batches put other tests' helpers beside these.
namespace objecttest {

using _sSerial::_sMatrix34;
using _sSerial::_sSceneDatabase;

// Databases released through _sSceneDatabase::destroy while a Released scope lives.
struct Released
{
    Released()
    {
        // The list is static because the hook is a plain function pointer. A new scope empties it,
        // so scopes count separately but must not be nested.
        held.clear();
        // The hook found here is put back by the destructor, so a test leaves the global as it
        // was.
        previous = _sSceneDatabase::_fpPreDestroy;
        _sSceneDatabase::_fpPreDestroy = &record;
    }
    ~Released() { _sSceneDatabase::_fpPreDestroy = previous; }
    // A copy would put the hook back when it went, ending the recording while the first scope
    // still lived.
    Released(const Released&) = delete;
    Released& operator=(const Released&) = delete;

    // Only the address is kept. The database is about to be destroyed, so the entries may be
    // compared but not followed.
    static void record(_sSceneDatabase* db) { held.push_back(db); }
    size_t count(const _sSceneDatabase* db) const
    {
        size_t n = 0;
        // Counts and does not merely search, so that a second release of the same database shows
        // as 2.
        for (const _sSceneDatabase* d : held)
            n += d == db;
        return n;
    }

    static std::vector<_sSceneDatabase*> held;
    _sSceneDatabase::Hook previous;
};
std::vector<_sSceneDatabase*> Released::held;

// Every test starts with an empty deletion list and leaves none behind.
class DeletionList : public ::testing::Test
{
protected:
    void SetUp() override { OvContainer::Init(64); }
    void TearDown() override { OvContainer::Terminate(); }
};

// ---- Model and texture wrappers ----

// The two wrapper kinds behind one interface, so that each case runs on both.
struct Wrapper
{
    // Used in failure messages, since the same test body runs for each wrapper kind.
    const char* name;
    OvContainer* (*make)(_sSceneDatabase*, bool);
    // The function pointers take the common base; each casts back to the class that the same row's
    // make created, so the functions of different rows must not be mixed.
    int (*destroy)(OvContainer*);
    void (*replace)(OvContainer*, _sSceneDatabase*);
    _sSceneDatabase* (*database)(OvContainer*);
};
template <class T>
Wrapper wrapperOf(const char* name)
{
    // Lambdas without captures convert to plain function pointers, which is what the fields hold.
    return {name, [](_sSceneDatabase* db, bool owns) -> OvContainer* { return new T(db, owns); },
            [](OvContainer* o) { return static_cast<T*>(o)->Destroy(); },
            [](OvContainer* o, _sSceneDatabase* db) { static_cast<T*>(o)->replaceResource(db); },
            [](OvContainer* o) { return static_cast<T*>(o)->GetSceneDatabase(); }};
}
const Wrapper kWrappers[] = {wrapperOf<OvModel>("OvModel"), wrapperOf<OvTexture>("OvTexture")};

using ResourceWrapper = DeletionList;

// Giving up a wrapper only lists it. The first check leaves it alive for the rest of the frame,
// and the second deletes it, which releases an owned database. Checking the count after each stage
// catches a release that comes too early as well as one that is missing.
TEST_F(ResourceWrapper, OwnerReleasesItsDatabaseAtTheSecondDeletionCheckOnly)
{
    for (const Wrapper& w : kWrappers) {
        SCOPED_TRACE(w.name);
        Released released;
        _sSceneDatabase* db = scenedbtest::makeDatabase("owned");
        OvContainer* wrapper = w.make(db, true);
        EXPECT_EQ(w.destroy(wrapper), 1);
        // The wrapper can still be asked here because Destroy has only put it on the list.
        EXPECT_TRUE(wrapper->IsListed());
        EXPECT_EQ(released.count(db), 0u) << "Destroy released the database";
        OvContainer::DeleteCheck();
        EXPECT_EQ(OvContainer::GetListedCount(), 1u) << "deleted in the frame it was given up";
        EXPECT_EQ(released.count(db), 0u) << "released before the wrapper was deleted";
        OvContainer::DeleteCheck();
        EXPECT_EQ(OvContainer::GetListedCount(), 0u);
        EXPECT_EQ(released.count(db), 1u) << "the owner did not release its database once";
    }
}

// The same two checks as for an owner, but the reference the database was made with has to survive
// them.
TEST_F(ResourceWrapper, BorrowerNeverReleasesItsDatabase)
{
    for (const Wrapper& w : kWrappers) {
        SCOPED_TRACE(w.name);
        Released released;
        _sSceneDatabase* db = scenedbtest::makeDatabase("borrowed");
        OvContainer* wrapper = w.make(db, false);
        w.destroy(wrapper);
        OvContainer::DeleteCheck();
        OvContainer::DeleteCheck();
        EXPECT_EQ(OvContainer::GetListedCount(), 0u);
        EXPECT_EQ(released.count(db), 0u) << "a borrowed database was released";
        EXPECT_EQ(db->getReferenceCount(), 1) << "the borrower dropped a link it never had";
        // That remaining reference belongs to the test, which has to drop it or the database would
        // leak.
        db->unlink();
    }
}

// Ownership belongs to the wrapper, not to one database: an owner that takes another database
// releases the old one at once and the new one at its own end, while a borrower releases neither.
TEST_F(ResourceWrapper, ReplaceReleasesTheHeldDatabaseOnlyWhenOwned)
{
    struct Row
    {
        const char* name;
        bool owns;
        // An owner that released what it holds before looking at the new pointer would be left
        // holding a dead database here.
        bool sameDatabase; // the held database handed back
        bool oldReleased;
    };
    const Row rows[] = {
        {"owner takes another", true, false, true},
        {"borrower takes another", false, false, false},
        {"owner given its own back", true, true, false},
    };
    for (const Wrapper& w : kWrappers) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(w.name) + ": " + row.name);
            Released released;
            _sSceneDatabase* first = scenedbtest::makeDatabase("first");
            _sSceneDatabase* second =
                row.sameDatabase ? first : scenedbtest::makeDatabase("second");
            OvContainer* wrapper = w.make(first, row.owns);
            w.replace(wrapper, second);
            // Checked straight after the replacement: the old database goes at that moment and
            // does not wait for the wrapper.
            EXPECT_EQ(released.count(first), row.oldReleased ? 1u : 0u);
            if (second != first) {
                EXPECT_EQ(released.count(second), 0u) << "the new database was released";
            }
            EXPECT_EQ(w.database(wrapper), second);
            delete wrapper; // deleted directly: the owner releases what it holds now
            EXPECT_EQ(released.count(second), row.owns ? 1u : 0u)
                << "the ownership flag changed with the database";
            // A borrower released nothing, so the test drops its own references, and only once if
            // both pointers name the same database.
            if (!row.owns) {
                second->unlink();
                if (first != second)
                    first->unlink();
            }
        }
    }
}

// Even an owner must not pass null to the release: the hook is never called, so the record stays
// empty.
TEST_F(ResourceWrapper, NullDatabaseIsHeldAndReleasedAsNothing)
{
    for (const Wrapper& w : kWrappers) {
        SCOPED_TRACE(w.name);
        Released released;
        OvContainer* wrapper = w.make(nullptr, true);
        EXPECT_EQ(w.database(wrapper), nullptr);
        w.destroy(wrapper);
        OvContainer::DeleteCheck();
        OvContainer::DeleteCheck();
        EXPECT_EQ(OvContainer::GetListedCount(), 0u);
        EXPECT_TRUE(Released::held.empty());
    }
}

// A surface index is checked at both ends against the texture count, so with 3 textures only 0 to
// 2 give one. The extreme values catch a check made on one side or after a conversion.
TEST(TextureSurface, OnlyTheDatabasesTexturesAreReached)
{
    scenegen::SceneSpec spec;
    spec.textures = 3;
    spec.bones = 0;
    spec.shapeHeaders = 0;
    animtest::Owned<_sSceneDatabase> db(scenegen::buildScene(spec));
    ASSERT_NE(db.get(), nullptr);
    ASSERT_EQ(db->getTextureNumber(), 3);
    // Made as a borrower because the Owned holder above already releases the database.
    OvTexture texture(db.get(), false);
    EXPECT_EQ(texture.GetSurfaceNumber(), 3);
    struct Row
    {
        int32_t surface;
        bool reached;
    };
    const Row rows[] = {{0, true},   {2, true},        {3, false},
                        {-1, false}, {INT_MAX, false}, {INT_MIN, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.surface);
        if (row.reached)
            EXPECT_EQ(texture.GetSurface(row.surface), db->getTexture(row.surface));
        else
            EXPECT_EQ(texture.GetSurface(row.surface), nullptr);
    }

    // Without a database the count is 0, so even index 0 is out of range.
    OvTexture empty(nullptr, false);
    EXPECT_EQ(empty.GetSurfaceNumber(), 0);
    EXPECT_EQ(empty.GetSurface(0), nullptr);
}

// ---- Motions ----

using Motion = DeletionList;

// A database of spec read and registered as the resource loading does; the motion wrapping it
// takes it over.
pelo::AnimDatabase* registered(const animtest::DatabaseSpec& spec)
{
    const animtest::Bytes bytes = animtest::serializeDatabase(spec);
    // The callers check the result for null before they read the id from it or wrap it.
    return pelo::AnimDatabase::createFromMemory(bytes.data(), bytes.size(), 0);
}

// A motion given up answers as if it were empty at once, but its database stays registered until
// the second deletion check, so an animation still running on it can be read for the rest of the
// frame.
TEST_F(Motion, FramesComeFromTheDatabaseUntilItIsGivenUp)
{
    animtest::DatabaseSpec spec;
    spec.frameNumber = 45;
    pelo::AnimDatabase* db = registered(spec);
    ASSERT_NE(db, nullptr);
    // Noted now because the pointer must not be followed once the database may be gone. Looking
    // the id up in the registry tells whether it still exists.
    const uint32_t id = db->_databaseID;
    ASSERT_NE(id, 0u);

    auto* motion = new OvMotion(db);
    EXPECT_EQ(motion->GetMaxMotionFrame(), 45.0f);
    EXPECT_EQ(motion->GetAnimDatabase(), db);
    // The translation of 7 is a marker: the call reports success yet must leave the matrix as it
    // was given.
    ZrMatrix m = ZrMatrix::unit;
    m.m[0][3] = 7.0f;
    EXPECT_EQ(motion->GetLocalMatrix(&m, nullptr, 3.0f, 1), 1);
    EXPECT_EQ(m.m[0][3], 7.0f) << "GetLocalMatrix wrote its result";

    EXPECT_EQ(motion->Destroy(), 1);
    EXPECT_EQ(motion->GetMaxMotionFrame(), 0.0f) << "a motion given up still has frames";
    EXPECT_EQ(motion->GetAnimDatabase(), nullptr);
    EXPECT_EQ(pelo::AnimDatabase::getByID(id), db) << "the database went before the check";
    OvContainer::DeleteCheck();
    EXPECT_EQ(pelo::AnimDatabase::getByID(id), db) << "the database went in the same frame";
    // The second check deletes the wrapper, and the registry then no longer knows the id.
    OvContainer::DeleteCheck();
    EXPECT_EQ(OvContainer::GetListedCount(), 0u);
    EXPECT_EQ(pelo::AnimDatabase::getByID(id), nullptr) << "the database was never released";
}

TEST_F(Motion, DeletedWithoutDestroyStillReleasesItsDatabase)
{
    pelo::AnimDatabase* db = registered(animtest::DatabaseSpec{});
    ASSERT_NE(db, nullptr);
    const uint32_t id = db->_databaseID;
    // Here the destructor alone has to release the database, with no Destroy and no deletion list
    // involved.
    delete new OvMotion(db);
    EXPECT_EQ(pelo::AnimDatabase::getByID(id), nullptr);
}

TEST_F(Motion, RegistryEndedFirstLeavesTheStaleDatabaseAlone)
{
    // The order matters in this test: the motion is given up, then the registry ends, and only
    // then do the checks delete the wrapper.
    pelo::AnimDatabase* db = registered(animtest::DatabaseSpec{});
    ASSERT_NE(db, nullptr);
    auto* motion = new OvMotion(db);
    motion->Destroy();
    // The registry frees the database; the wrapper's deletion must not touch it again (the
    // address checker reports a use after free otherwise).
    pelo::AnimDatabase::terminate();
    OvContainer::DeleteCheck();
    OvContainer::DeleteCheck();
    EXPECT_EQ(OvContainer::GetListedCount(), 0u);
}

TEST_F(Motion, MotionWithoutDatabaseIsEmpty)
{
    auto* motion = new OvMotion(nullptr);
    EXPECT_EQ(motion->GetMaxMotionFrame(), 0.0f);
    EXPECT_EQ(motion->Destroy(), 1);
    // Empties the list in one call, where DeleteCheck would have to be called twice.
    OvContainer::DeleteAll();
    EXPECT_EQ(OvContainer::GetListedCount(), 0u);
}

// The setters have no effect, so frame and length stay 0 and a caller can treat it like any other
// motion.
TEST(MorphMotion, AnswersZeroWhateverItIsGiven)
{
    OvMorphMotion morph;
    morph.SetFrame(12.0f);
    morph.AddFrame(3.0f);
    EXPECT_EQ(morph.GetFrame(), 0.0f);
    EXPECT_EQ(morph.GetMaxMotionFrame(), 0.0f);
}

// ---- Text tables ----

using TextTableWrapper = DeletionList;

// Unlike the model and motion wrappers, this one lets go of its resource in Destroy itself and
// does not wait for the deletion checks.
TEST_F(TextTableWrapper, DestroyDropsTheTablesReferenceAtOnce)
{
    sarith_text_table_morvane::SarithTextTable* table =
        animtest::create<sarith_text_table_morvane::SarithTextTable>();
    ASSERT_NE(table, nullptr);
    table->link(); // the test's own, to watch the count
    auto* font = new OvSarithFont(table);
    EXPECT_EQ(font->GetTextTable(), table);
    // One reference is the test's own and the other the one the table was created with, which the
    // wrapper took over without adding another.
    EXPECT_EQ(table->getReferenceCount(), 2);
    EXPECT_EQ(font->Destroy(), 1);
    EXPECT_EQ(table->getReferenceCount(), 1) << "Destroy kept the wrapper's reference";
    EXPECT_EQ(font->GetTextTable(), nullptr);
    // The first call cleared the wrapper's pointer, so neither a repeated Destroy nor the later
    // deletion can drop the count below the test's own reference.
    EXPECT_EQ(font->Destroy(), 1) << "a second Destroy";
    EXPECT_EQ(table->getReferenceCount(), 1) << "a second Destroy dropped another reference";
    OvContainer::DeleteCheck();
    OvContainer::DeleteCheck();
    EXPECT_EQ(OvContainer::GetListedCount(), 0u);
    EXPECT_EQ(table->getReferenceCount(), 1) << "the deletion dropped another reference";
    // Drops the last reference, the one taken at the top of the test.
    table->unlink();
}

TEST_F(TextTableWrapper, DeletedWithoutDestroyDropsTheReference)
{
    sarith_text_table_morvane::SarithTextTable* table =
        animtest::create<sarith_text_table_morvane::SarithTextTable>();
    table->link();
    delete new OvSarithFont(table);
    EXPECT_EQ(table->getReferenceCount(), 1);
    table->unlink();
    // Deleting a wrapper that never had a table must not try to drop a reference.
    delete new OvSarithFont(nullptr);
}

// ---- Model instances ----

// A chain of bones root <- arm <- hand (node ids 0, 1, 2), the root carrying the one shape.
struct ChainScene : animscene::Scene
{
    // The second list gives each bone's parent by index, with -1 for the root.
    ChainScene() : animscene::Scene({"root", "arm", "hand"}, {-1, 0, 1}) {}
};

_sMatrix34 translation(float x, float y, float z)
{
    _sMatrix34 m = _sMatrix34::unit;
    m.setTranslation({x, y, z});
    return m;
}

// A quarter turn about z (+x to +y) with a translation.
_sMatrix34 quarterTurnZ(float x, float y, float z)
{
    // Starts from zero and not from unit, whose ones on the diagonal would remain beside the
    // rotation. The two entries send (1, 0, 0) to (0, 1, 0) and (0, 2, 0) to (-2, 0, 0).
    _sMatrix34 m = _sMatrix34::zero;
    m.m[0][1] = -1.0f;
    m.m[1][0] = 1.0f;
    m.m[2][2] = 1.0f;
    m.setTranslation({x, y, z});
    return m;
}

::testing::AssertionResult matrixNear(const ZrMatrix& got, const ZrMatrix& want)
{
    // The comparison is written as a negated less-or-equal so that NaN counts as a difference; a
    // plain greater-than would let it pass.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(std::fabs(got.m[r][c] - want.m[r][c]) <= 1e-5f))
                return ::testing::AssertionFailure()
                       << "element [" << r << "][" << c << "] is " << got.m[r][c] << ", expected "
                       << want.m[r][c];
    return ::testing::AssertionSuccess();
}

ZrMatrix fromRows(const _sMatrix34& m)
{
    // The scene's matrices have three rows. The fourth keeps unit's 0, 0, 0, 1, which makes the
    // results comparable with the adaptor's 4 by 4 matrices.
    ZrMatrix out = ZrMatrix::unit;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = m.m[r][c];
    return out;
}

// A registered scene manager with a camera, the default environment on it and a deletion list.
class ModelInstance : public ::testing::Test
{
protected:
    // Built from the bottom up: the manager with its camera, then the environment on that manager,
    // then the deletion list and the model. An instance picks its manager from the current
    // environment when it is made, so the environment has to exist before any OvObject3D.
    void SetUp() override
    {
        _sScene::initialize();
        ASSERT_TRUE(manager.initialize(kManagerIndex));
        camera.vEye = {0.0f, 0.0f, 10.0f};
        camera.setPerspective(0.5f, 1.0f, 1.0f, 100.0f);
        // The view is computed from the eye set above, so the eye has to come first.
        camera.setLookAt();
        manager.attachCamera(&camera);
        // Opens the packet list, so that the tests can tell a draw that queued something from one
        // that did not by the packet number.
        manager.beginPacketList();
        OvEnv::createOvEnv(&manager, true, 0);
        ASSERT_NE(g_pEnv, nullptr);
        ASSERT_EQ(g_pEnv->GetSceneManager(), &manager);
        OvContainer::Init(64);
        ASSERT_NE(scene.db, nullptr);
        // Borrowed: the database belongs to the scene member and has to survive the model.
        model = std::make_unique<OvModel>(scene.db, false);
    }
    void TearDown() override
    {
        // The reverse of SetUp: the wrappers still listed are deleted while the environment and
        // the manager exist.
        OvContainer::Terminate();
        OvEnv::TerminateOvEnv();
        manager.terminate();
    }

    // The tree's scene node with that id.
    _sSceneNode* node(OvObject3D& object, uint32_t id)
    {
        // Null when the instance has no tree. pose() uses the result unchecked, so it may only be
        // given an instance of the chain.
        _sTree* tree = object.GetFirstTree();
        return tree ? static_cast<_sSceneNode*>(tree->getNode(id)) : nullptr;
    }
    // The chain posed so that the order of the product shows: root moved by (10, 0, 0), arm
    // turned a quarter about z and moved by (1, 0, 0), hand moved by (0, 2, 0).
    void pose(OvObject3D& object)
    {
        const _sMatrix34 root = translation(10.0f, 0.0f, 0.0f);
        const _sMatrix34 arm = quarterTurnZ(1.0f, 0.0f, 0.0f);
        const _sMatrix34 hand = translation(0.0f, 2.0f, 0.0f);
        // The local matrices are set on the instance's own tree, so another instance of the same
        // model is not posed by this.
        node(object, 0)->setLocalMatrix(&root);
        node(object, 1)->setLocalMatrix(&arm);
        node(object, 2)->setLocalMatrix(&hand);
    }
    // The instance's drawable models, taken from the tree and not from the database, so that a
    // test sees exactly the state a draw writes.
    std::vector<_sModel*> models(OvObject3D& object)
    {
        std::vector<_sModel*> out;
        for (const auto& entry : object.GetFirstTree()->getModelMap())
            out.push_back(entry.second->getModel());
        return out;
    }

    static constexpr uint32_t kManagerIndex = 7;
    _sSceneManager manager;
    _sCamera camera;
    ChainScene scene;
    // Declared after the scene and therefore destroyed before it, while the database it wraps is
    // still there.
    std::unique_ptr<OvModel> model;
};

// A new instance starts with one tree, no motion, frame 0 and offsets of 0.
TEST_F(ModelInstance, CreatedOnTheCurrentEnvironmentsSceneManager)
{
    OvObject3D object(model.get(), nullptr);
    EXPECT_EQ(object.GetModel(), model.get());
    EXPECT_EQ(object.GetSceneDatabase(), scene.db);
    ASSERT_NE(object.GetSceneObject(), nullptr);
    EXPECT_EQ(object.GetSceneObject()->getSceneManager(), &manager);
    EXPECT_EQ(object.GetSceneObject()->getTreeNumber(), 1u);
    EXPECT_EQ(object.GetNodeCount(), 3);
    EXPECT_EQ(object.GetTextureSurfaceNumber(), scene.db->getTextureNumber());
    EXPECT_EQ(object.GetMotion(), nullptr);
    EXPECT_EQ(object.GetFrameMotion(), 0.0f);
    for (int32_t set = 0; set < 2; ++set) {
        // Starts at -1 so that an offset which was never written is not mistaken for 0.
        float u = -1.0f, v = -1.0f;
        object.GetUvOffset(set, &u, &v);
        EXPECT_EQ(u, 0.0f);
        EXPECT_EQ(v, 0.0f);
    }
}

// Each call exists in two forms, one with the set first and one with it last as a byte; the
// uint8_t cast picks the second. Both forms have to reach the same storage, so the rows are read
// back through each.
TEST_F(ModelInstance, UvOffsetsOfSetsZeroAndOneOnly)
{
    OvObject3D object(model.get(), nullptr);
    object.SetUvOffset(0, 0.25f, 0.5f);
    object.SetUvOffset(0.125f, 0.75f, uint8_t(1));
    object.AddUvOffset(0, 0.25f, -0.5f);
    object.AddUvOffset(1.0f, 1.0f, uint8_t(1));
    // Sets other than 0 and 1 change and read nothing.
    object.SetUvOffset(2, 9.0f, 9.0f);
    object.SetUvOffset(-1, 9.0f, 9.0f);
    object.SetUvOffset(9.0f, 9.0f, uint8_t(255));
    object.AddUvOffset(2, 9.0f, 9.0f);
    object.AddUvOffset(9.0f, 9.0f, uint8_t(2));

    struct Row
    {
        int32_t set;
        float u, v;
    };
    // Set 0 is 0.25 + 0.25 = 0.5 and 0.5 - 0.5 = 0; set 1 is 0.125 + 1 = 1.125 and 0.75 + 1 =
    // 1.75. Floats hold these values without rounding, so they are compared for equality.
    const Row rows[] = {{0, 0.5f, 0.0f}, {1, 1.125f, 1.75f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.set);
        float u = 0.0f, v = 0.0f;
        object.GetUvOffset(row.set, &u, &v);
        EXPECT_EQ(u, row.u);
        EXPECT_EQ(v, row.v);
        object.GetUvOffset(&u, &v, uint8_t(row.set));
        EXPECT_EQ(u, row.u);
        EXPECT_EQ(v, row.v);
    }
    // The 42 is a marker: for a set that does not exist the outputs have to stay as the caller
    // left them.
    float u = 42.0f, v = 42.0f;
    object.GetUvOffset(2, &u, &v);
    object.GetUvOffset(&u, &v, uint8_t(7));
    EXPECT_EQ(u, 42.0f) << "a set beyond 1 was read";
    EXPECT_EQ(v, 42.0f);
}

TEST_F(ModelInstance, NodeMatrixIsTheProductFromTheRootDown)
{
    OvObject3D object(model.get(), nullptr);
    pose(object);
    const _sMatrix34 root = translation(10.0f, 0.0f, 0.0f);
    const _sMatrix34 arm = quarterTurnZ(1.0f, 0.0f, 0.0f);
    const _sMatrix34 hand = translation(0.0f, 2.0f, 0.0f);
    // The arm is the root's 10 plus its own 1 in x, with its quarter turn kept. An id the tree
    // does not know still succeeds and gives the unit matrix, unlike an instance without a tree,
    // which returns 0 and writes nothing.
    struct Row
    {
        const char* name;
        int32_t node;
        _sMatrix34 want;
    };
    // The hand: (0, 2, 0) turned to (-2, 0, 0), then (1, 0, 0) and (10, 0, 0) added: (9, 0, 0).
    // Child times parent would give (1, 12, 0).
    const Row rows[] = {
        {"root", 0, root},
        {"arm", 1, quarterTurnZ(11.0f, 0.0f, 0.0f)},
        {"hand", 2, quarterTurnZ(9.0f, 0.0f, 0.0f)},
        {"unknown id", 999, _sMatrix34::unit},
        {"negative id", -1, _sMatrix34::unit},
    };
    (void)arm;
    (void)hand;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ZrMatrix got;
        ZrMatrixInit(&got);
        got.m[3][0] = 5.0f; // the bottom row is written too
        EXPECT_EQ(object.GetNodeMatrix(&got, row.node), 1);
        EXPECT_TRUE(matrixNear(got, fromRows(row.want)));
    }
}

TEST_F(ModelInstance, NodeConvertedMultipliesTheNodeMatrixOnTheRight)
{
    OvObject3D object(model.get(), nullptr);
    pose(object);
    // The hand's matrix from the previous test's trace, used to check that a call with no
    // transform adds nothing.
    const ZrMatrix hand = fromRows(quarterTurnZ(9.0f, 0.0f, 0.0f));

    // matrix times node: a lift by 5 in z keeps the hand's turn and adds to its place.
    ZrMatrix lift = fromRows(translation(0.0f, 0.0f, 5.0f));
    ZrMatrix got;
    // The given matrix is the left factor, so the node's place is computed first and the lift is
    // applied to it.
    EXPECT_EQ(object.GetNodeConverted(&got, &lift, 2), 1);
    EXPECT_TRUE(matrixNear(got, fromRows(quarterTurnZ(9.0f, 0.0f, 5.0f))));
    // The result may be the matrix itself.
    EXPECT_EQ(object.GetNodeConverted(&lift, &lift, 2), 1);
    // The result of the call before serves as the reference: writing into the input must not
    // disturb the product while it is being formed.
    EXPECT_TRUE(matrixNear(lift, got));

    // Translation, rotation and scale, then the node: the hand at (9, 0, 0) scaled by 2 to
    // (18, 0, 0), turned a quarter about z to (0, 18, 0), moved by (0, 0, 5).
    const TzVector move{0.0f, 0.0f, 5.0f, 0.0f};
    // A quarter turn is 16384, so a whole turn is 65536 units.
    const ZrRotation turn{0, 0, 16384};
    const TzVector scale{2.0f, 2.0f, 2.0f, 0.0f};
    ASSERT_EQ(object.GetNodeConverted(&got, &move, &turn, &scale, 2), 1);
    // The w of 1 makes the point take the translation. The origin is used because its image is the
    // hand's place after the whole chain.
    TzVector origin{0.0f, 0.0f, 0.0f, 1.0f}, placed{};
    ZrMatrixCalcPoint(&placed, &got, &origin);
    EXPECT_NEAR(placed.x, 0.0f, 1e-4f);
    EXPECT_NEAR(placed.y, 18.0f, 1e-4f);
    EXPECT_NEAR(placed.z, 5.0f, 1e-4f);
    // Given nothing, it is the node matrix.
    EXPECT_EQ(object.GetNodeConverted(&got, nullptr, nullptr, nullptr, 2), 1);
    EXPECT_TRUE(matrixNear(got, hand));
}

// There are two ways to have no tree, a database without bones and no model at all, and both have
// to behave alike.
TEST_F(ModelInstance, WithoutSceneTreeNodeFunctionsReportNothing)
{
    scenegen::SceneSpec spec;
    spec.bones = 0;
    animtest::Owned<_sSceneDatabase> boneless(scenegen::buildScene(spec));
    ASSERT_NE(boneless.get(), nullptr);
    OvModel bonelessModel(boneless.get(), false);
    OvObject3D withoutSkeleton(&bonelessModel, nullptr);
    OvObject3D withoutModel(nullptr, nullptr);
    for (OvObject3D* object : {&withoutSkeleton, &withoutModel}) {
        SCOPED_TRACE(object == &withoutModel ? "no model" : "no skeleton");
        // Filled with a place that no call would produce, so that a failed call writing even the
        // unit matrix is noticed.
        ZrMatrix result = fromRows(translation(3.0f, 4.0f, 5.0f));
        const ZrMatrix untouched = result;
        const ZrMatrix matrix = ZrMatrix::unit;
        const TzVector move{1.0f, 1.0f, 1.0f, 0.0f};
        EXPECT_EQ(object->GetFirstTree(), nullptr);
        EXPECT_EQ(object->GetNodeMatrix(&result, 0), 0);
        EXPECT_EQ(object->GetNodeConverted(&result, &matrix, 0), 0);
        EXPECT_EQ(object->GetNodeConverted(&result, &move, nullptr, nullptr, 0), 0);
        EXPECT_TRUE(matrixNear(result, untouched)) << "a failed node call wrote its result";
        EXPECT_EQ(object->GetNodeCount(), 0);
        const uint32_t before = manager.getPacketNumber();
        // Drawing still returns 1; only the unchanged packet number shows that nothing was queued.
        EXPECT_EQ(object->Draw(), 1);
        EXPECT_EQ(manager.getPacketNumber(), before) << "an instance without a tree queued";
    }
    // The texture count comes from the database and not from the tree, so the two instances differ
    // here: without bones the textures are still counted.
    EXPECT_EQ(withoutModel.GetTextureSurfaceNumber(), 0);
    EXPECT_EQ(withoutModel.GetSceneDatabase(), nullptr);
    EXPECT_EQ(withoutSkeleton.GetTextureSurfaceNumber(), boneless->getTextureNumber());
}

TEST(ModelInstanceFilterColour, AttributeColourBecomesBytes)
{
    struct Row
    {
        const char* name;
        OvColorReal colour;
        // Packed with alpha in the top byte, then red, green and blue. Each part is limited to 0
        // to 1, multiplied by 255 and cut: 0.5 gives 127.5 and so 0x7F, 0.25 gives 63.75 and so
        // 0x3F.
        uint32_t want;
    };
    const Row rows[] = {
        {"above one is full, halves truncate", {1.5f, 0.5f, 0.0f, 1.0f}, 0xFFFF7F00u},
        {"exactly one", {1.0f, 1.0f, 1.0f, 1.0f}, 0xFFFFFFFFu},
        {"negative is zero", {-0.5f, 0.25f, -3.0f, 0.5f}, 0x7F003F00u},
        {"not a number is zero", {std::nanf(""), 1.0f, 0.0f, 0.0f}, 0x0000FF00u},
        {"huge is full", {1e30f, 2.0f, 1e-9f, 1.0f}, 0xFFFFFF00u},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(OvObject3D::ToFilterColor(row.colour).color, row.want);
    }
}

// The flag word decides which parts of the attribute reach the models. A forced blend (0x4) brings
// forced alpha with it unless 0x8000000 is set, which wins even over 0x8. Either filter bit, 0x1
// or 0x10000000, turns the filter colour on.
TEST_F(ModelInstance, DrawHandsTheAttributeStateToTheModels)
{
    struct Row
    {
        const char* name;
        uint32_t flags;
        uint8_t blendMode;
        bool forcedBlend, forcedAlpha, filter;
        // The mode and the two factors are compared only in rows that force a blend; in the others
        // they merely fill the row.
        _sSceneState::BLEND_MODE mode;
        _sSceneState::BLEND_FACTOR source, destination;
    };
    using S = _sSceneState;
    const Row rows[] = {
        {"forced blend alone forces alpha", 0x4, 4, true, true, false, S::kBLENDMODE_ADD,
         S::kBLENDFACTOR_SRCALPHA, S::kBLENDFACTOR_ONE},
        {"no-forced-alpha wins", 0x4 | 0x8 | 0x8000000, 2, true, false, false, S::kBLENDMODE_ADD,
         S::kBLENDFACTOR_ZERO, S::kBLENDFACTOR_DSTCOLOR},
        {"filter alone", 0x1, 4, false, false, true, S::kBLENDMODE_ADD, S::kBLENDFACTOR_SRCALPHA,
         S::kBLENDFACTOR_INVSRCALPHA},
        {"forced alpha alone", 0x8, 4, false, true, false, S::kBLENDMODE_ADD,
         S::kBLENDFACTOR_SRCALPHA, S::kBLENDFACTOR_INVSRCALPHA},
        {"second filter bit", 0x10000000, 0, false, false, true, S::kBLENDMODE_ADD,
         S::kBLENDFACTOR_SRCALPHA, S::kBLENDFACTOR_INVSRCALPHA},
        {"blend byte without conversion keeps alpha blend", 0x4, 0, true, true, false,
         S::kBLENDMODE_ADD, S::kBLENDFACTOR_SRCALPHA, S::kBLENDFACTOR_INVSRCALPHA},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OvObject3D object(model.get(), nullptr);
        const std::vector<_sModel*> drawn = models(object);
        ASSERT_FALSE(drawn.empty());
        // A blend a previous draw could have left, so that "not forced" shows.
        for (_sModel* m : drawn) {
            // Subtract is a mode no row asks for, so finding it after the draw proves the blend
            // was left alone.
            m->setBlendMode(S::kBLENDMODE_SUB);
            m->setBlendFactorSrc(S::kBLENDFACTOR_SRCALPHA);
            m->setBlendFactorDst(S::kBLENDFACTOR_INVSRCALPHA);
        }
        OvAttribute* attribute = g_pEnv->GetAttribute();
        attribute->flags = row.flags;
        attribute->blendMode = row.blendMode;
        attribute->color = {1.5f, 0.5f, 0.0f, 0.5f};
        // Wider than 16 bits on purpose: the models keep the low half, 0x2345.
        g_pEnv->SetSortGroup(0x12345);
        object.SetUvOffset(0, 0.25f, 0.5f);
        object.SetUvOffset(1, 0.75f, 0.125f);

        const uint32_t before = manager.getPacketNumber();
        EXPECT_EQ(object.Draw(), 1);
        EXPECT_GT(manager.getPacketNumber(), before) << "nothing was queued";
        for (_sModel* m : drawn) {
            EXPECT_EQ((m->getFlags() & _sModel::kFLAG_FORCED_BLEND) != 0, row.forcedBlend);
            EXPECT_EQ((m->getFlags() & _sModel::kFLAG_FORCED_ALPHA) != 0, row.forcedAlpha);
            EXPECT_EQ((m->getFlags() & _sModel::kFLAG_FILTER_COLOR) != 0, row.filter);
            if (row.forcedAlpha) {
                // The alpha goes through a byte, where 0.5 becomes 127 / 255, about 0.498, hence a
                // tolerance of one byte step.
                EXPECT_NEAR(m->getTransparency(), 0.5f, 1.0f / 255.0f);
            }
            if (row.filter) {
                // The mask leaves the alpha byte out and compares only red 1.5 as FF, green 0.5 as
                // 7F and blue 0.
                EXPECT_EQ(m->getFilterColor().color & 0x00FFFFFFu, 0x00FF7F00u);
            }
            const S::BLEND_MODE mode = row.forcedBlend ? row.mode : S::kBLENDMODE_SUB;
            EXPECT_EQ(m->getBlendMode(), mode);
            if (row.forcedBlend) {
                EXPECT_EQ(m->getBlendFactorSrc(), row.source);
                EXPECT_EQ(m->getBlendFactorDst(), row.destination);
            }
            EXPECT_EQ(m->getSortGroup(), 0x2345) << "the sort group is 16 bits";
            EXPECT_EQ(m->getUVOffset(0).x, 0.25f);
            EXPECT_EQ(m->getUVOffset(0).y, 0.5f);
            EXPECT_EQ(m->getUVOffset(1).x, 0.75f);
            EXPECT_EQ(m->getUVOffset(1).y, 0.125f);
        }
        *attribute = OvAttribute();
        // All rows share the fixture's environment, so its attribute and sort group are put back
        // before the next row.
        g_pEnv->SetSortGroup(0);
    }
}

// The alpha has to be limited before it becomes a byte: 1.5 times 255 is 382, which would wrap to
// 126 and draw an opaque model half clear.
TEST_F(ModelInstance, ForcedAlphaOutsideZeroToOneIsHeldThere)
{
    struct Row
    {
        const char* name;
        float alpha;
        float transparency;
    };
    const Row rows[] = {
        {"above one is opaque, not wrapped", 1.5f, 1.0f},
        {"negative is clear", -0.5f, 0.0f},
        {"not a number is clear", std::nanf(""), 0.0f},
        {"inside is truncated to the byte", 0.25f, 63.0f / 255.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OvObject3D object(model.get(), nullptr);
        OvAttribute* attribute = g_pEnv->GetAttribute();
        // Forced alpha alone is set, so the transparency read below comes from the attribute's
        // alpha.
        attribute->flags = OvAttribute::kFLAG_FORCE_ALPHA;
        attribute->color.a = row.alpha;
        object.Draw();
        for (_sModel* m : models(object))
            EXPECT_NEAR(m->getTransparency(), row.transparency, 1e-6f);
        *attribute = OvAttribute();
    }
}

// The draw writes the current matrix into the tree as its root and brings the world matrices up to
// date in the same call, so both can be read straight afterwards.
TEST_F(ModelInstance, DrawPlacesTheTreeAtTheCurrentMatrix)
{
    OvObject3D object(model.get(), nullptr);
    ZrMatrix current = fromRows(quarterTurnZ(1.0f, 2.0f, 3.0f));
    g_pEnv->SetCurrentMatrix(&current);
    object.Draw();
    EXPECT_EQ(object.GetFirstTree()->mRootMatrix, quarterTurnZ(1.0f, 2.0f, 3.0f));
    // The world matrices follow: the root node (local identity) sits at the current matrix.
    EXPECT_EQ(node(object, 0)->getWorldMatrix(), quarterTurnZ(1.0f, 2.0f, 3.0f));
    // Puts the identity back, so that the environment does not go on with the turned matrix.
    ZrMatrixInit(&current);
    g_pEnv->SetCurrentMatrix(&current);
}

// A motion over the chain: "hand" moves in x from 0 to 60 over 60 frames.
animtest::DatabaseSpec handMotion()
{
    animtest::DatabaseSpec spec;
    // A motion finds its nodes by name; this one matches node id 2 of the chain.
    spec.nodeNames = {"hand"};
    return spec;
}

// The motion becomes animation 0 of the scene object, already playing at frame 0. From then on the
// frame is set from outside, and the pose has to follow within the same call.
TEST_F(ModelInstance, MotionPlaysOnTheNamedNode)
{
    OvMotion motion(registered(handMotion()));
    ASSERT_NE(motion.GetAnimDatabase(), nullptr);
    OvObject3D object(model.get(), nullptr);
    object.SetMotion(&motion);
    EXPECT_EQ(object.GetMotion(), &motion);
    // Asked for through the scene object because the wrapper itself shows only the motion, not the
    // animation built from it.
    pelo::Animation* animation = object.GetSceneObject()->getAnimation(0);
    ASSERT_NE(animation, nullptr) << "the motion is not resource 0";
    EXPECT_EQ(animation->_state, pelo::Animation::kSTATE_PLAY);
    EXPECT_EQ(animation->_currentFrame, 0.0f);

    object.SetFrameMotion(30.0f, nullptr);
    EXPECT_EQ(object.GetFrameMotion(), 30.0f);
    // Node 2 is read right after the frame was set, with no draw in between.
    EXPECT_NEAR(animscene::translationOf(object.GetFirstTree()->getNode(2)).x,
                animscene::ramp(30.0f), 1e-3f);
    object.SetFrameMotion(60.0f, nullptr);
    EXPECT_NEAR(animscene::translationOf(object.GetFirstTree()->getNode(2)).x, 60.0f, 1e-3f);

    // A new motion replaces the animation; none leaves the instance without one.
    object.SetMotion(nullptr);
    EXPECT_EQ(object.GetSceneObject()->getAnimation(0), nullptr);
    // Without a motion there is nothing to pose, but the frame is still stored and returned.
    object.SetFrameMotion(10.0f, nullptr);
    EXPECT_EQ(object.GetFrameMotion(), 10.0f);
}

// After Destroy a motion answers null for its database, although the database itself lives until
// the deletion, so no new animation may be started on it.
TEST_F(ModelInstance, MotionGivenUpStartsNothing)
{
    pelo::AnimDatabase* db = registered(handMotion());
    ASSERT_NE(db, nullptr);
    const uint32_t id = db->_databaseID;
    auto* motion = new OvMotion(db);
    motion->Destroy();
    OvObject3D object(model.get(), nullptr);
    object.SetMotion(motion);
    EXPECT_EQ(object.GetSceneObject()->getAnimation(0), nullptr);
    // Deletes the wrapper at once, and with it the database that the instance never used.
    OvContainer::DeleteAll();
    EXPECT_EQ(pelo::AnimDatabase::getByID(id), nullptr);
}

// Both wrappers go onto the same list, so the order of Destroy may decide which is deleted first.
// The animation belongs to the instance but reads the motion's database, so neither order may
// leave it reading freed curves.
TEST_F(ModelInstance, MotionAndItsInstanceGivenUpTogetherInEitherOrder)
{
    for (const bool motionFirst : {true, false}) {
        SCOPED_TRACE(motionFirst ? "motion first" : "instance first");
        pelo::AnimDatabase* db = registered(handMotion());
        ASSERT_NE(db, nullptr);
        const uint32_t id = db->_databaseID;
        auto* motion = new OvMotion(db);
        auto* object = new OvObject3D(model.get(), nullptr);
        object->SetMotion(motion);
        object->SetFrameMotion(15.0f, nullptr);
        // Puts the animation and the models into use before anything is given up.
        object->Draw();
        if (motionFirst) {
            motion->Destroy();
            object->Destroy();
        } else {
            object->Destroy();
            motion->Destroy();
        }
        // Still drawn in the frame it was given up in, its animation still readable.
        object->SetFrameMotion(20.0f, nullptr);
        object->Draw();
        // Both wrappers are on the list by now, so the second of these checks deletes the pair.
        OvContainer::DeleteCheck();
        OvContainer::DeleteCheck();
        EXPECT_EQ(OvContainer::GetListedCount(), 0u);
        EXPECT_EQ(pelo::AnimDatabase::getByID(id), nullptr);
    }
}

// Here the instance outlives the motion. It has to notice at the next frame that the database is
// gone, let the animation go and forget the motion.
TEST_F(ModelInstance, InstancePlayingOnAfterItsMotionWasDeletedDropsTheAnimation)
{
    auto* motion = new OvMotion(registered(handMotion()));
    OvObject3D object(model.get(), nullptr);
    object.SetMotion(motion);
    object.SetFrameMotion(30.0f, nullptr);
    // Kept for the exact comparison at the end: the last pose has to stay, neither reset nor
    // moved.
    const float x = animscene::translationOf(object.GetFirstTree()->getNode(2)).x;
    EXPECT_NEAR(x, animscene::ramp(30.0f), 1e-3f);
    motion->Destroy();
    OvContainer::DeleteCheck();
    OvContainer::DeleteCheck();
    ASSERT_EQ(OvContainer::GetListedCount(), 0u);
    // The freed database's curves are not read (the address checker reports it otherwise); the
    // node keeps its last pose and the instance has no motion any more.
    object.SetFrameMotion(45.0f, nullptr);
    EXPECT_EQ(object.GetFrameMotion(), 45.0f);
    EXPECT_EQ(object.GetMotion(), nullptr);
    EXPECT_EQ(object.GetSceneObject()->getAnimation(0), nullptr);
    EXPECT_EQ(animscene::translationOf(object.GetFirstTree()->getNode(2)).x, x);
    EXPECT_EQ(object.Draw(), 1);
}

TEST_F(ModelInstance, CameraMotionMovesTheAttachedCameraByTheMatrix)
{
    animtest::DatabaseSpec spec;
    spec.cameras = 1; // eye from (0, 0, 10) to (10, 0, 10) over 60 frames, looking at 0
    OvMotion motion(registered(spec));
    ASSERT_NE(motion.GetAnimDatabase(), nullptr);
    OvObject3D object(model.get(), nullptr);
    object.SetMotion(&motion);
    // What SetFrameMotion does with its matrix depends on this: it is applied for a camera
    // animation, and a node motion ignores it, as the next test shows.
    ASSERT_TRUE(object.GetSceneObject()->getAnimation(0)->isCameraAnimation());

    // Without a matrix the camera is where the animation puts it.
    object.SetFrameMotion(30.0f, nullptr);
    // The ramp reaches 60 where this camera reaches 10, hence the division by 6.
    const float x = animscene::ramp(30.0f, 60.0f) / 6.0f; // the ramp of 10 over 60 frames
    EXPECT_NEAR(camera.vEye.x, x, 1e-3f);

    // With one: a quarter turn about z and (1, 2, 3) applied to eye and target, up (0, 1, 0).
    const ZrMatrix turn = fromRows(quarterTurnZ(1.0f, 2.0f, 3.0f));
    object.SetFrameMotion(30.0f, &turn);
    // The eye (x, 0, 10) turns to (0, x, 10), and adding (1, 2, 3) gives (1, 2 + x, 13). The
    // target at the origin only takes the translation.
    EXPECT_NEAR(camera.vEye.x, 1.0f, 1e-3f);
    EXPECT_NEAR(camera.vEye.y, 2.0f + x, 1e-3f);
    EXPECT_NEAR(camera.vEye.z, 13.0f, 1e-3f);
    EXPECT_NEAR(camera.vTarget.x, 1.0f, 1e-3f);
    EXPECT_NEAR(camera.vTarget.y, 2.0f, 1e-3f);
    EXPECT_NEAR(camera.vTarget.z, 3.0f, 1e-3f);
    EXPECT_EQ(camera.vUp.x, 0.0f);
    EXPECT_EQ(camera.vUp.y, 1.0f);
    EXPECT_EQ(camera.vUp.z, 0.0f);
    // A second camera with the same eye, target and up computes its own view. Equality shows that
    // the view was rebuilt after the move and not left over from the animation.
    _sCamera reference;
    reference.vEye = camera.vEye;
    reference.vTarget = camera.vTarget;
    reference.vUp = {0.0f, 1.0f, 0.0f};
    reference.setLookAt();
    EXPECT_EQ(camera.mView, reference.mView) << "the view did not follow the move";
}

// The counterpart of the camera test: the matrix is passed in the same way, but with a motion that
// drives nodes it must not reach the camera.
TEST_F(ModelInstance, NodeMotionLeavesTheCameraAloneWhateverTheMatrix)
{
    OvMotion motion(registered(handMotion()));
    OvObject3D object(model.get(), nullptr);
    object.SetMotion(&motion);
    // A full copy taken before the call, with the view matrix included.
    const _sCamera before = camera;
    const ZrMatrix turn = fromRows(quarterTurnZ(1.0f, 2.0f, 3.0f));
    object.SetFrameMotion(30.0f, &turn);
    EXPECT_EQ(camera.vEye.x, before.vEye.x);
    EXPECT_EQ(camera.vEye.z, before.vEye.z);
    EXPECT_EQ(camera.mView, before.mView);
}

// Instances follow the same two checks as the other wrappers, and deleting one must not take the
// shared model with it.
TEST_F(ModelInstance, DestroyedInstanceGoesAtTheSecondCheckAndLeavesTheModel)
{
    auto* object = new OvObject3D(model.get(), nullptr);
    EXPECT_EQ(object->Destroy(), 1);
    OvContainer::DeleteCheck();
    EXPECT_EQ(OvContainer::GetListedCount(), 1u);
    OvContainer::DeleteCheck();
    EXPECT_EQ(OvContainer::GetListedCount(), 0u);
    // The model and its database are untouched: another instance still builds on them.
    OvObject3D again(model.get(), nullptr);
    EXPECT_EQ(again.GetNodeCount(), 3);
}

// A model database of scenegen's basic scene (three bones, one shape) owned by the model.
_sSceneDatabase* ownedModelDatabase()
{
    _sSceneDatabase* db = scenegen::buildScene(scenegen::SceneSpec{});
    // The shape headers are initialised before a model is made from the database; a scene that
    // could not be built is passed on as null for the caller to check.
    if (db)
        for (int i = 0; i < db->getShapeHeaderNumber(); ++i)
            db->getShapeHeader(i)->initialize();
    return db;
}

// The instance's trees point into the model's database, so the model has to tell its instances
// before it releases it. Both ways of losing the database are run: deleting the owning model and
// replacing its database with none.
TEST_F(ModelInstance, InstanceOutlivingItsModelsDatabaseDrawsNothing)
{
    struct Row
    {
        const char* name;
        bool replace; // replaceResource instead of the deletion
    };
    const Row rows[] = {{"model deleted", false}, {"database replaced", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Released released;
        _sSceneDatabase* db = ownedModelDatabase();
        ASSERT_NE(db, nullptr);
        auto* owner = new OvModel(db, true);
        OvObject3D object(owner, nullptr);
        OvMotion motion(registered(handMotion()));
        object.SetMotion(&motion);
        ASSERT_EQ(object.GetNodeCount(), 3);
        // The model keeps track of its instances, which is how it can reach them when the database
        // goes.
        EXPECT_EQ(owner->GetInstanceCount(), 1u);
        object.Draw();

        if (row.replace) {
            // An owner releases its old database in this call, while the model itself stays alive
            // without one.
            owner->replaceResource(nullptr);
        } else {
            owner->Destroy();
            OvContainer::DeleteCheck();
            OvContainer::DeleteCheck();
        }
        // Fatal, because the checks below mean something only if the database has really been
        // released.
        ASSERT_EQ(released.count(db), 1u);
        // The trees pointed into the released database: they are gone, and with them every
        // node answer and every draw (the address checker reports a read of the freed shapes
        // otherwise).
        EXPECT_EQ(object.GetFirstTree(), nullptr);
        EXPECT_EQ(object.GetSceneDatabase(), nullptr);
        // After a replacement the instance still has its model, only an empty one; after the
        // deletion it must not keep the pointer.
        EXPECT_EQ(object.GetModel(), row.replace ? owner : nullptr);
        EXPECT_EQ(object.GetNodeCount(), 0);
        EXPECT_EQ(object.GetTextureSurfaceNumber(), 0);
        ZrMatrix m;
        EXPECT_EQ(object.GetNodeMatrix(&m, 0), 0);
        // Setting a frame with a motion still attached has to cope with the missing tree.
        object.SetFrameMotion(10.0f, nullptr);
        const uint32_t before = manager.getPacketNumber();
        EXPECT_EQ(object.Draw(), 1);
        EXPECT_EQ(manager.getPacketNumber(), before);
        // In the other row the deletion list has already deleted the model.
        if (row.replace)
            delete owner;
    }
}

// Losing the model alone is not enough to drop the trees. The database was only borrowed and is
// still there, so the instance forgets the model but goes on drawing.
TEST_F(ModelInstance, BorrowedDatabaseKeepsInstancesDrawingAfterTheModelGoes)
{
    auto* borrower = new OvModel(scene.db, false);
    OvObject3D object(borrower, nullptr);
    EXPECT_EQ(borrower->GetInstanceCount(), 1u);
    borrower->Destroy();
    OvContainer::DeleteCheck();
    OvContainer::DeleteCheck();
    EXPECT_EQ(object.GetModel(), nullptr);
    EXPECT_EQ(object.GetNodeCount(), 3) << "a borrowed database is still there";
    const uint32_t before = manager.getPacketNumber();
    object.Draw();
    EXPECT_GT(manager.getPacketNumber(), before);
}

// An instance takes itself off its model's list when it is destroyed; otherwise the model would
// later notify a dead one.
TEST_F(ModelInstance, InstanceDeletedFirstLeavesTheModelsListEmpty)
{
    {
        OvObject3D first(model.get(), nullptr);
        OvObject3D second(model.get(), nullptr);
        EXPECT_EQ(model->GetInstanceCount(), 2u);
    }
    EXPECT_EQ(model->GetInstanceCount(), 0u);
}

// The environment holds a plain pointer to the current texture, so deleting a texture has to clear
// it there. Being listed is not enough: the texture stays current until the second check deletes
// it.
TEST_F(ModelInstance, DeletedTextureIsNoEnvironmentsCurrentTextureAnyMore)
{
    auto* texture = new OvTexture(nullptr, false);
    auto* other = new OvTexture(nullptr, false);
    // Surface 1 and not 0, so that the reset of the surface index shows as well.
    g_pEnv->SetTexture(texture, 1);
    texture->Destroy();
    OvContainer::DeleteCheck();
    EXPECT_EQ(g_pEnv->GetTexture(), texture) << "taken out before the texture went";
    OvContainer::DeleteCheck();
    EXPECT_EQ(g_pEnv->GetTexture(), nullptr);
    EXPECT_EQ(g_pEnv->GetSurface(), 0);
    // Deleting a texture that is not the current one leaves the current one alone.
    g_pEnv->SetTexture(other, 0);
    // This one was never current, so its deletion must not clear the pointer to the other.
    delete new OvTexture(nullptr, false);
    EXPECT_EQ(g_pEnv->GetTexture(), other);
    delete other;
}

// The manager is chosen once, when the instance is made. Without an environment there is none, and
// an environment that becomes current later does not supply it.
TEST_F(ModelInstance, NoCurrentEnvironmentMakesAnInstanceThatQueuesNowhere)
{
    OvEnv* saved = g_pEnv;
    g_pEnv = nullptr;
    {
        OvObject3D object(model.get(), nullptr);
        EXPECT_EQ(object.GetSceneObject()->getSceneManager(), nullptr);
        // The tree comes from the model's database and needs no manager.
        EXPECT_EQ(object.GetNodeCount(), 3);
        const uint32_t before = manager.getPacketNumber();
        EXPECT_EQ(object.Draw(), 1);
        // Restored before the second draw, so that a draw which looked up the current
        // environment's manager would show as a new packet.
        g_pEnv = saved;
        EXPECT_EQ(object.Draw(), 1);
        EXPECT_EQ(manager.getPacketNumber(), before) << "queued on a manager it was not made on";
    }
    g_pEnv = saved;
}

} // namespace objecttest
