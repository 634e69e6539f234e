// Node trees: building from the skeletons of scene files written by scenegen, ids and names,
// world and skinning matrices, bounding spheres, queueing with and without culling, clone,
// copying world matrices, the editing operations, and skeletons whose hierarchy is damaged.
#include "engine/scene/node/sTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/morvane/Serializer.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sBone.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sSkeleton.h"
#include "engine/render/gl/sShaderConstant.h"
#include "engine/render/sScene.h"
#include "engine/scene/node/sModelNode.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sSceneManager.h"
#include "tests/core/morvane/ObjectTestSupport.h"
#include "tools/scenegen/SceneGen.h"

using _sSerial::_sBone;
using _sSerial::_sMatrix34;
using _sSerial::_sSceneDatabase;
using _sSerial::_sShapeHeader;
using _sSerial::_sSkeleton;
using _sSerial::_sVector4d;

namespace treetest {
namespace {

// A scene file of scenegen read back into objects: bone0 (the root, carrying header0) with the
// other bones as its children, bone i translated by (0, i, 0).
struct Scene
{
    // Writes a generated scene to memory and reads it straight back, so each test works on objects
    // that have been through the serializer. A failed read leaves db null, and gtest's ASSERT
    // macros cannot be used in a constructor, so each test checks db itself before calling
    // skeleton(), bone() or header(), which dereference it unchecked.
    explicit Scene(uint32_t bones, uint32_t headers = 1)
    {
        scenegen::SceneSpec spec;
        spec.bones = bones;
        spec.shapeHeaders = headers;
        bytes = scenegen::writeScene(spec);
        db.reset(_sSceneDatabase::dynamicCast(serializer.deserializeFromMemory(
            bytes.data(), unsigned(bytes.size()), morvane::Serializer::BUFFER_TYPE_AUTO)));
        // The draw-group counts the database's initialisation would make.
        if (db)
            for (int i = 0; i < db->shapeHeader.getSize(); ++i)
                db->shapeHeader[i]->initialize();
    }
    _sSkeleton* skeleton() const { return db->skeleton[0]; }
    _sBone* bone(int i) const { return skeleton()->bone[i]; }
    _sShapeHeader* header(int i) const { return db->shapeHeader[i]; }

    // Members are destroyed in reverse order: the database goes first, then the serializer that
    // produced it, then the bytes it was read from. Keep this order when adding members.
    scenegen::Bytes bytes;
    morvane::Serializer serializer;
    morvanetest::Owned<_sSceneDatabase> db;
};

// addScene with no manager queues into the tree's own; typed, as addScene(const _sNode*) exists.
_sSceneManager* const kOwnManager = nullptr;

_sMatrix34 translation(float x, float y, float z)
{
    // Works on a copy, so the shared unit matrix keeps its value.
    _sMatrix34 m = _sMatrix34::unit;
    m.setTranslation({x, y, z});
    return m;
}

// Compares all twelve elements with an absolute tolerance, which suits the small translations used
// here; matrices with large values would need a wider one passed in.
bool near(const _sMatrix34& a, const _sMatrix34& b, float tolerance = 1e-5f)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::fabs(a.m[i][j] - b.m[i][j]) > tolerance)
                return false;
    return true;
}

// For a bounding sphere x, y, z is the centre and w the radius, so one call checks both.
bool near(const _sVector4d& a, const _sVector4d& b, float tolerance = 1e-5f)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance
           && std::fabs(a.z - b.z) <= tolerance && std::fabs(a.w - b.w) <= tolerance;
}

// Makes bone i the child of bone parent, keeping the child and sibling links of the bones in
// step with the parent indices.
void relink(_sSkeleton* s, const std::vector<int>& parents)
{
    // The parents list needs one entry per bone, with -1 for a bone without a parent.
    const int n = s->bone.getSize();
    for (int i = 0; i < n; ++i) {
        s->bone[i]->parentIndex = parents[size_t(i)];
        s->bone[i]->child = nullptr;
        s->bone[i]->sibling = nullptr;
        s->bone[i]->parent = parents[size_t(i)] >= 0 ? s->bone[parents[size_t(i)]] : nullptr;
    }
    // Each bone is pushed to the front of its parent's child list, so running from the last bone
    // down leaves the children in ascending order. With {-1, 0, 1, 0}, bone3 becomes bone0's
    // child, bone2 becomes bone1's, then bone1 goes in front of bone3: bone0 has the children
    // bone1, bone3. Bone 0 is skipped because it is the root.
    for (int i = n - 1; i > 0; --i) {
        const int p = parents[size_t(i)];
        if (p < 0 || p >= n)
            continue;
        // The old first child has to be saved as the sibling before the parent's child link is
        // overwritten, or the children linked so far would be lost.
        s->bone[i]->sibling = s->bone[p]->child;
        s->bone[p]->child = s->bone[i];
    }
}

// The ids of a tree's nodes in pre-order.
std::vector<unsigned long> walkIds(const _sTree& tree)
{
    std::vector<unsigned long> ids;
    // The walk begins at the root but also covers top-level nodes that follow it as siblings,
    // which the tests on damaged and multi-root skeletons rely on.
    for (const _sNode* n = tree.getRoot(); n; n = n->getNext())
        ids.push_back(n->getID());
    return ids;
}

std::vector<std::string> walkNames(const _sTree& tree)
{
    std::vector<std::string> names;
    // A node without a name gives an empty string, because building a std::string from a null
    // pointer is undefined.
    for (const _sNode* n = tree.getRoot(); n; n = n->getNext())
        names.push_back(n->name.getText() ? n->name.getText() : "");
    return names;
}

_sSceneNode* sceneNode(_sNode* n)
{
    // The cast is unchecked: pass only nodes known to be scene nodes, as those built from bones
    // are.
    return static_cast<_sSceneNode*>(n);
}

_sModel* modelOf(_sNode* n)
{
    // Valid only for a node whose bone has a shape header. A plain scene node has no model, and
    // casting it this way would be undefined behaviour.
    return static_cast<_sModelNode*>(n)->getModel();
}

// A registered scene manager with a packet list, and the scene tables it needs.
class TreeTest : public ::testing::Test
{
protected:
    // If the manager fails to initialize, the fatal assertion makes gtest skip the test body,
    // though TearDown still runs. Opening the packet list here lets a test queue models at once.
    void SetUp() override
    {
        _sScene::initialize();
        ASSERT_TRUE(manager.initialize(1));
        manager.beginPacketList();
    }
    // Trees are locals of the test body, so they are destroyed before the manager they were
    // initialized with is terminated.
    void TearDown() override { manager.terminate(); }

    // Returns the models in queueing order as pointers, so the tests compare identity and order,
    // not just how many packets there are.
    std::vector<const _sModel*> queued() const
    {
        std::vector<const _sModel*> models;
        for (uint32_t i = 0; i < manager.getPacketNumber(); ++i)
            models.push_back(manager.getPacketList()[i]->pModel);
        return models;
    }

    _sSceneManager manager;
};

TEST_F(TreeTest, EmptySkeletonGivesAnEmptyTree)
{
    // With no bones there is no root, and update and addScene must cope with that: both run on the
    // empty tree and nothing is queued.
    Scene scene(0);
    ASSERT_NE(scene.db, nullptr);
    _sTree tree;
    tree.initialize(&manager, scene.db.get());
    EXPECT_EQ(tree.getRoot(), nullptr);
    EXPECT_EQ(tree.getNodeNumber(_sNode::kTYPE_NODE), 0u);
    tree.update();
    tree.addScene(kOwnManager);
    EXPECT_EQ(manager.getPacketNumber(), 0u);

    // A skeleton passed explicitly is used in place of the database's own. This one has no bones
    // either, and the tree that was initialized before takes it without a destroy call in between.
    auto bare = morvanetest::make<_sSkeleton>();
    tree.initialize(&manager, scene.db.get(), bare.get());
    EXPECT_EQ(tree.getRoot(), nullptr);
    EXPECT_EQ(tree.getVertexBlendBuffer(), nullptr);
}

TEST_F(TreeTest, BuildsOneNodePerBoneNumberedInBoneOrder)
{
    Scene scene(4);
    ASSERT_NE(scene.db, nullptr);
    _sTree tree;
    tree.initialize(&manager, scene.db.get());

    EXPECT_EQ(walkIds(tree), (std::vector<unsigned long>{0, 1, 2, 3}));
    EXPECT_EQ(walkNames(tree), (std::vector<std::string>{"bone0", "bone1", "bone2", "bone3"}));
    EXPECT_EQ(tree.getNextID(), 4u);
    // A node counts for its base types as well: the root is a model node yet is included in the 4
    // scene nodes. Only bone0 has a shape header, hence the single model node.
    EXPECT_EQ(tree.getNodeNumber(_sNode::kTYPE_SCENE_NODE), 4u);
    EXPECT_EQ(tree.getNodeNumber(_sNode::kTYPE_MODEL_NODE), 1u);
    ASSERT_EQ(tree.getModelMap().size(), 1u);
    EXPECT_EQ(tree.getModelMap().begin()->first, 0u);
    EXPECT_EQ(tree.getModelMap().begin()->second, tree.getRoot());
    EXPECT_EQ(modelOf(tree.getRoot())->getShapeHeader(), scene.header(0));
    EXPECT_EQ(tree.getNodeByName("bone2"), tree.getNode(2));
    EXPECT_EQ(tree.getNode(2)->getParent(), tree.getRoot());
    EXPECT_EQ(sceneNode(tree.getNode(2))->getBone(), scene.bone(2));
    EXPECT_EQ(tree.getNode(2)->getFlags(), 9u);
    // Nine is beyond the four ids in use, and both lookups answer with null instead of failing.
    EXPECT_EQ(tree.getNode(9), nullptr);
    EXPECT_EQ(tree.getNodeWorldMatrix(9), nullptr);
    ASSERT_NE(tree.getNodeWorldMatrix(3), nullptr);
    // The bones are siblings under a root at the origin, so bone3's world and local matrices are
    // equal. Translations would only add up along a chain.
    EXPECT_TRUE(near(*tree.getNodeWorldMatrix(3), translation(0, 3, 0)));
    EXPECT_TRUE(near(*tree.getNodeLocalMatrix(3), translation(0, 3, 0)));
    // The root takes no palette slot: four bones give three blend matrices, with indices 0 to 2
    // for bones 1 to 3.
    EXPECT_EQ(tree.getVertexBlendNumber(), 3u);
}

TEST_F(TreeTest, WorldMatricesFollowTheChainAndTheRootMatrix)
{
    Scene scene(3);
    ASSERT_NE(scene.db, nullptr);
    // Turns the flat skeleton into the chain bone0, bone1, bone2, so world translations
    // accumulate: bone2 lands at 0 + 1 + 2 = 3 on y.
    relink(scene.skeleton(), {-1, 0, 1});
    _sTree tree;
    tree.initialize(&manager, scene.db.get());
    EXPECT_TRUE(near(sceneNode(tree.getNode(2))->getWorldMatrix(), translation(0, 3, 0)));

    // The root matrix is a plain field and takes effect only at the next update. It is applied
    // above the root bone, so every world matrix shifts by (10, 0, -2) while the local ones stay
    // as they were: bone2 goes to (10, 3, -2) with a local y of 2.
    tree.mRootMatrix = translation(10, 0, -2);
    tree.update();
    EXPECT_TRUE(near(sceneNode(tree.getNode(0))->getWorldMatrix(), translation(10, 0, -2)));
    EXPECT_TRUE(near(sceneNode(tree.getNode(1))->getWorldMatrix(), translation(10, 1, -2)));
    EXPECT_TRUE(near(sceneNode(tree.getNode(2))->getWorldMatrix(), translation(10, 3, -2)));
    EXPECT_TRUE(near(sceneNode(tree.getNode(2))->getLocalMatrix(), translation(0, 2, 0)));
}

TEST_F(TreeTest, CreateSceneNodeByIndexChecksEveryIndex)
{
    Scene scene(3);
    ASSERT_NE(scene.db, nullptr);
    // Bone 1 would otherwise have blend index 0. The value 4 shows that the node takes the index
    // from the bone and does not derive it from the position.
    scene.bone(1)->blendIndex = 4;
    // The indexed overload looks the database up in a process-wide table, so the scene has to be
    // entered there first and taken out again before it dies.
    _sSceneDatabase::entrySceneDatabase(5, scene.db.get());

    struct Row
    {
        const char* name;
        unsigned long database, skeleton, bone;
    };
    // Each row has one wrong index and is otherwise valid. Slot 6 is unused, slot 100000 is past
    // the table, the scene has only skeleton 0, and three bones end at index 2.
    const Row missing[] = {
        {"EmptyDatabaseSlot", 6, 0, 1},
        {"DatabasePastTheTable", 100000, 0, 1},
        {"SkeletonPastTheList", 5, 1, 1},
        {"BonePastTheList", 5, 0, 3},
    };
    for (const Row& row : missing)
        EXPECT_EQ(_sTree::createSceneNode(row.database, row.skeleton, row.bone, 0, nullptr),
                  nullptr)
            << row.name;

    // The caller owns the returned node, as it belongs to no tree.
    std::unique_ptr<_sSceneNode> node(_sTree::createSceneNode(5, 0, 1, 42, nullptr));
    // Erased before the fatal assertion below: a failure there returns from the test at once and
    // would leave the table pointing to a destroyed database.
    _sSceneDatabase::eraseSceneDatabase(5);
    ASSERT_NE(node, nullptr);
    // The id is the one the caller passed and has nothing to do with the bone's index.
    EXPECT_EQ(node->getID(), 42u);
    EXPECT_STREQ(node->name.getText(), "bone1");
    EXPECT_EQ(node->getBone(), scene.bone(1));
    EXPECT_EQ(node->getBlendIndex(), 4);
    EXPECT_EQ(node->getFlags(), 9u);
    EXPECT_EQ(node->getTypeMask(), 3u);
    EXPECT_TRUE(near(node->getLocalMatrix(), translation(0, 1, 0)));
    // The overload that takes pointers returns null as well when it is given no bone to build
    // from.
    EXPECT_EQ(_sTree::createSceneNode(nullptr, nullptr, nullptr, 0, nullptr), nullptr);
}

TEST_F(TreeTest, SetDefaultDataRestoresTheBindPose)
{
    Scene scene(3);
    ASSERT_NE(scene.db, nullptr);
    _sTree tree;
    tree.initialize(&manager, scene.db.get());
    const _sMatrix34 moved = translation(5, 5, 5);
    // Setting the local matrix does not touch the world matrix; the updateWorldMatrix call after
    // it carries the change over.
    sceneNode(tree.getNode(1))->setLocalMatrix(&moved);
    tree.updateWorldMatrix();
    EXPECT_TRUE(near(sceneNode(tree.getNode(1))->getWorldMatrix(), moved));
    // Restores the local matrix from the bone and recomputes the world matrix in the same call, so
    // no update is needed before the checks below.
    tree.setDefaultData();
    EXPECT_TRUE(near(sceneNode(tree.getNode(1))->getLocalMatrix(), translation(0, 1, 0)));
    EXPECT_TRUE(near(sceneNode(tree.getNode(1))->getWorldMatrix(), translation(0, 1, 0)));
}

TEST_F(TreeTest, SpheresMergeChildrenAndSkipExcludedNodes)
{
    // bone0 (header0) <- bone1 (no shape) <- bone2 (header1), bone3 (header1) under bone0.
    Scene scene(4, 2);
    ASSERT_NE(scene.db, nullptr);
    relink(scene.skeleton(), {-1, 0, 1, 0});
    scene.bone(2)->shapeHeader = scene.header(1);
    scene.bone(3)->shapeHeader = scene.header(1);
    // Set before the tree is built, because initialize already computes the node spheres from the
    // headers.
    scene.header(1)->BSphere = {0.0f, 0.0f, 0.0f, 1.0f};
    _sTree tree;
    tree.initialize(&manager, scene.db.get());

    // bone2 at (0, 3, 0) with radius 1, bone3 at (0, 3, 0): bone1's sphere is theirs alone.
    EXPECT_TRUE(near(sceneNode(tree.getNode(2))->getBSphere(), {0, 3, 0, 1}));
    EXPECT_TRUE(near(sceneNode(tree.getNode(1))->getBSphere(), {0, 3, 0, 1}));
    // The root: its own (0, 0, 0, 1.5) merged with (0, 3, 0, 1): centre (0, 1.25, 0), r 2.75.
    EXPECT_TRUE(near(sceneNode(tree.getRoot())->getBSphere(), {0, 1.25f, 0, 2.75f}));

    // An excluded node is not merged, but its own children still count in its sphere; a scene
    // node whose children are all excluded ends empty.
    tree.getNode(2)->setFlags(tree.getNode(2)->getFlags() | _sNode::kFLAG_EXCLUDE);
    // Or-ing the bit in keeps the node's other flags; assigning kFLAG_EXCLUDE alone would clear
    // them.
    tree.getNode(1)->setFlags(tree.getNode(1)->getFlags() | _sNode::kFLAG_EXCLUDE);
    tree.update();
    // Bone1 has no shape of its own and its only child is excluded, so nothing is left to merge.
    EXPECT_TRUE(near(sceneNode(tree.getNode(1))->getBSphere(), {0, 0, 0, 0}));
    EXPECT_TRUE(near(sceneNode(tree.getNode(3))->getBSphere(), {0, 3, 0, 1}));
    // Bone3 alone still gives the same merge. Along y the root's sphere starts at -1.5 and bone3's
    // ends at 3 + 1 = 4, a diameter of 5.5, so the radius is 2.75 and the centre lies at (-1.5 +
    // 4) / 2 = 1.25.
    EXPECT_TRUE(near(sceneNode(tree.getRoot())->getBSphere(), {0, 1.25f, 0, 2.75f}));
    // With bone3 excluded too, only the root's own sphere of radius 1.5 remains.
    tree.getNode(3)->setFlags(tree.getNode(3)->getFlags() | _sNode::kFLAG_EXCLUDE);
    tree.update();
    EXPECT_TRUE(near(sceneNode(tree.getRoot())->getBSphere(), {0, 0, 0, 1.5f}));
}

TEST_F(TreeTest, SkinnedRootFillsTheBlendBufferFromTheBones)
{
    Scene scene(4);
    ASSERT_NE(scene.db, nullptr);
    // The flag must be set before initialize, which picks the node type from it: a skinned header
    // gives a vertex-blend model node.
    scene.header(0)->flag |= _sShapeHeader::kFLAG_VERTEX_BLEND;
    // Gives bone2 a default matrix different from its position, so the check can tell the two
    // factors of the blend matrix apart.
    const _sMatrix34 bind = translation(0, -1, 0);
    scene.bone(2)->mtxDefault = bind;
    _sTree tree;
    tree.initialize(&manager, scene.db.get());
    // This shift must not appear in the blend matrices, which are relative to the root's world
    // matrix: the expected values below contain no 4 on x.
    tree.mRootMatrix = translation(4, 0, 0);
    tree.update();

    _sNode* root = tree.getRoot();
    ASSERT_TRUE(root->isType(_sNode::kTYPE_VB_MODEL_NODE));
    // A checked cast, because the accessor returns the base model type and the test has to prove
    // that a skinned model was really made.
    auto* model = dynamic_cast<_sVertexBlendModel*>(modelOf(root));
    ASSERT_NE(model, nullptr);
    // The model points into the tree's buffer and holds no copy, so filling the buffer during
    // update is enough to pose it.
    EXPECT_EQ(model->getVertexBlendMtxList(), tree.getVertexBlendBuffer());
    ASSERT_EQ(model->getVertexBlendMtxNumber(), 3u);
    // Bone i has blend index i - 1; relative to the root's world, bone i sits at (0, i, 0).
    EXPECT_TRUE(near(tree.getVertexBlendBuffer()[0], translation(0, 1, 0) * translation(0, 1, 0)));
    // Each entry is the bone's matrix relative to the root times its default matrix. Entry 1 is
    // (0, 2, 0) combined with (0, -1, 0), which gives (0, 1, 0); entries 0 and 2 double their
    // translations to (0, 2, 0) and (0, 6, 0).
    EXPECT_TRUE(near(tree.getVertexBlendBuffer()[1], translation(0, 2, 0) * bind));
    EXPECT_TRUE(near(tree.getVertexBlendBuffer()[2], translation(0, 3, 0) * translation(0, 3, 0)));
}

TEST_F(TreeTest, SkinnedSphereRadiusIsTwiceTheHeaders)
{
    Scene scene(1);
    ASSERT_NE(scene.db, nullptr);
    scene.header(0)->flag |= _sShapeHeader::kFLAG_VERTEX_BLEND;
    _sTree tree;
    tree.initialize(&manager, scene.db.get());
    // The header's sphere has radius 1.5, and a skinned node doubles it to 3.0. The centre is
    // unchanged.
    EXPECT_TRUE(near(sceneNode(tree.getRoot())->getBSphere(), {0, 0, 0, 3.0f}));
}

TEST_F(TreeTest, BlendCountIsCappedAtThePaletteAndLaterIndicesAreSkipped)
{
    Scene scene(3);
    ASSERT_NE(scene.db, nullptr);
    scene.header(0)->flag |= _sShapeHeader::kFLAG_VERTEX_BLEND;
    // Claims far more matrices than the shader's palette holds; the tree must limit the count to
    // kBLEND_MATRICES and print a warning.
    scene.skeleton()->blendBoneNumber = 100000;
    scene.bone(2)->blendIndex = 5000;
    // Warnings go to stdout with the tag [_sTree]. gtest allows one stdout capture at a time, so
    // each capture has to be fetched before the next one starts.
    testing::internal::CaptureStdout();
    _sTree tree;
    tree.initialize(&manager, scene.db.get());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[_sTree]"), std::string::npos) << out;
    EXPECT_EQ(tree.getVertexBlendNumber(), uint32_t(_sShaderConstant::kBLEND_MATRICES));
    auto* model = dynamic_cast<_sVertexBlendModel*>(modelOf(tree.getRoot()));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getVertexBlendMtxNumber(), tree.getVertexBlendNumber());
    // Index 5000 lies past the palette: nothing is written anywhere (ASan watches the buffer).
    tree.update();
    // Bone1 still has index 0 and is written as usual: (0, 1, 0) times its default (0, 1, 0) gives
    // (0, 2, 0). Skipping bone2 does not stop the others.
    EXPECT_TRUE(near(tree.getVertexBlendBuffer()[0], translation(0, 2, 0)));
}

// Skeletons whose parent indices break the hierarchy rules: the bone at fault becomes a
// top-level node after the root, reachable from it, with a warning.
struct DamagedRow
{
    const char* name;
    std::vector<int> parents;
    int faultBone; // the bone that must become top-level
};

class DamagedParentTest : public TreeTest, public ::testing::WithParamInterface<DamagedRow>
{};

TEST_P(DamagedParentTest, BoneBecomesTopLevelWithAWarning)
{
    const DamagedRow& row = GetParam();
    Scene scene(uint32_t(row.parents.size()));
    ASSERT_NE(scene.db, nullptr);
    // Changes only the parent index and leaves the child and sibling links as generated. relink is
    // no help here, since it would rewrite the links to match the damage.
    for (size_t i = 0; i < row.parents.size(); ++i)
        scene.bone(int(i))->parentIndex = row.parents[i];
    testing::internal::CaptureStdout();
    _sTree tree;
    tree.initialize(&manager, scene.db.get());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[_sTree]"), std::string::npos) << out;

    // A bone with a bad parent is moved to the top level, not dropped, so there is still one node
    // per bone.
    EXPECT_EQ(tree.getNodeNumber(_sNode::kTYPE_NODE), row.parents.size());
    // Node ids equal bone positions after initialize, so the bone's index also finds its node.
    _sNode* fault = tree.getNode(unsigned(row.faultBone));
    ASSERT_NE(fault, nullptr);
    EXPECT_EQ(fault->getParent(), nullptr);
    // The last row damages the root itself, which then has no sibling to look for. In the other
    // rows one bone is at fault, so it is the last top-level node after the root.
    if (fault != tree.getRoot()) {
        EXPECT_EQ(tree.getRoot()->getEndSibling(), fault);
    }
    tree.update();
    tree.addScene(kOwnManager);
    // Removing the tree reaches every node: the leak checker sees any left behind.
    tree.destroy();
    EXPECT_EQ(tree.getRoot(), nullptr);
}

// A parent has to come earlier in the list than its child. The rows break this with a later parent
// (1 names 2), an index past the three bones (7), the bone itself, a negative value other than -1,
// and a first bone that names a parent.
INSTANTIATE_TEST_SUITE_P(Skeletons, DamagedParentTest,
                         ::testing::Values(DamagedRow{"ParentIsLater", {-1, 2, 0}, 1},
                                           DamagedRow{"ParentIsMissing", {-1, 0, 7}, 2},
                                           DamagedRow{"ParentIsItself", {-1, 1, 0}, 1},
                                           DamagedRow{"ParentIsNegative", {-1, 0, -5}, 2},
                                           DamagedRow{"RootNamesAParent", {2, 0, 0}, 0}),
                         [](const ::testing::TestParamInfo<DamagedRow>& row) {
                             // gtest appends this to the test's name, so each row name must be
                             // unique and made of letters, digits and underscores only.
                             return row.param.name;
                         });

TEST_F(TreeTest, SecondTopLevelBoneFollowsTheRoot)
{
    Scene scene(3);
    ASSERT_NE(scene.db, nullptr);
    // An index of -1 is the regular mark of a top-level bone. Such a node becomes the root's
    // sibling and has no parent.
    scene.bone(2)->parentIndex = -1;
    _sTree tree;
    tree.initialize(&manager, scene.db.get());
    EXPECT_EQ(walkIds(tree), (std::vector<unsigned long>{0, 1, 2}));
    EXPECT_EQ(tree.getRoot()->getSibling(), tree.getNode(2));
    EXPECT_EQ(tree.getNode(2)->getParent(), nullptr);
}

TEST_F(TreeTest, EmptyListEntryKeepsLaterIdsAtTheirBonePositions)
{
    Scene scene(4);
    ASSERT_NE(scene.db, nullptr);
    scene.skeleton()->bone.setItem(1, nullptr);
    // Bone0's first child was bone1, whose entry is now empty, so the link is moved on to the next
    // bone.
    scene.bone(0)->child = scene.bone(2);
    scene.bone(3)->parentIndex = 1; // names the empty entry
    testing::internal::CaptureStdout();
    _sTree tree;
    tree.initialize(&manager, scene.db.get());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[_sTree]"), std::string::npos) << out;
    // Id 1 stays unused instead of being given to bone2, so ids can still be read as bone
    // positions.
    EXPECT_EQ(walkIds(tree), (std::vector<unsigned long>{0, 2, 3}));
    EXPECT_EQ(tree.getNode(1), nullptr);
    // A parent index that names an empty entry is handled like a missing parent: the node goes to
    // the top level.
    EXPECT_EQ(tree.getNode(3)->getParent(), nullptr);
}

TEST_F(TreeTest, DuplicateNamesAreFoundByIndex)
{
    Scene scene(4);
    ASSERT_NE(scene.db, nullptr);
    scene.bone(1)->name.set("twin");
    scene.bone(3)->name.set("twin");
    _sTree tree;
    tree.initialize(&manager, scene.db.get());
    // Without an index the lookup succeeds only if the name is unique, so two matches give null
    // just as no match does. With an index it picks among the matches in the order they were
    // added.
    EXPECT_EQ(tree.getNodeByName("twin"), nullptr);
    EXPECT_EQ(tree.getNodeByName("twin", 0), tree.getNode(1));
    EXPECT_EQ(tree.getNodeByName("twin", 1), tree.getNode(3));
    EXPECT_EQ(tree.getNodeByName("twin", 2), nullptr);
    EXPECT_EQ(tree.getNodeByName("absent"), nullptr);
    EXPECT_EQ(tree.getNodeByName(nullptr), nullptr);

    // bone3 is a leaf without following siblings: cut it out and remove it.
    _sNode* twin = tree.getNode(3);
    // The node before it must stop pointing to bone3 first, or the tree would keep a link to a
    // removed node.
    tree.getNode(2)->setSibling(nullptr);
    tree.removeNode(twin);
    // The removal also takes the node out of the name table, so "twin" is unique again and is
    // found without an index.
    EXPECT_EQ(tree.getNodeByName("twin"), tree.getNode(1));
    EXPECT_EQ(tree.getNodeNumber(_sNode::kTYPE_NODE), 3u);
}

TEST_F(TreeTest, AddSceneQueuesVisibleModelsInIdOrder)
{
    Scene scene(3);
    ASSERT_NE(scene.db, nullptr);
    // All three bones share one header, but every node gets a model of its own, so the queue can
    // be checked by model pointer.
    scene.bone(1)->shapeHeader = scene.header(0);
    scene.bone(2)->shapeHeader = scene.header(0);
    _sTree tree;
    tree.initialize(&manager, scene.db.get());
    tree.addScene(kOwnManager);
    EXPECT_EQ(queued(),
              (std::vector<const _sModel*>{modelOf(tree.getNode(0)), modelOf(tree.getNode(1)),
                                           modelOf(tree.getNode(2))}));

    // Empties the list and opens it again; without this the second check would also see the three
    // models queued above.
    manager.initializePacketList();
    manager.beginPacketList();
    // There are two separate ways to keep a model out of the queue: a draw switch of 0 and the
    // exclude flag. One is used on each child, so only the root's model remains.
    static_cast<_sModelNode*>(tree.getNode(1))->setDrawSwitch(0);
    tree.getNode(2)->setFlags(tree.getNode(2)->getFlags() | _sNode::kFLAG_EXCLUDE);
    tree.addScene(kOwnManager);
    EXPECT_EQ(queued(), (std::vector<const _sModel*>{modelOf(tree.getNode(0))}));
}

TEST_F(TreeTest, CullingDropsModelsOutsideTheFrustum)
{
    Scene scene(3);
    ASSERT_NE(scene.db, nullptr);
    scene.bone(1)->shapeHeader = scene.header(0);
    scene.bone(2)->shapeHeader = scene.header(0);
    // Moves bone2 far to the side of the view, while bones 0 and 1 stay near the point the camera
    // looks at. The local matrix must be changed before initialize reads it.
    scene.bone(2)->mtxLocal = translation(500, 0, 0);
    _sCamera camera;
    camera.vEye = {0, 0, 20};
    camera.vTarget = {0, 0, 0};
    // Called after the eye and target are set, since the view is worked out from them.
    camera.setLookAt();
    camera.setPerspective(0.8f, 1.0f, 1.0f, 100.0f);
    manager.attachCamera(&camera);

    _sTree tree;
    tree.initialize(&manager, scene.db.get());
    tree.addScene(kOwnManager);
    EXPECT_EQ(queued().size(), 3u) << "culling is off after initialize";

    manager.initializePacketList();
    manager.beginPacketList();
    // The setter returns the tree, which allows the chained update.
    tree.setEnableCulling(true)->update();
    tree.addScene(kOwnManager);
    EXPECT_EQ(queued(),
              (std::vector<const _sModel*>{modelOf(tree.getNode(0)), modelOf(tree.getNode(1))}));

    // Another target still culls against the tree's own manager's camera.
    _sSceneManager other;
    ASSERT_TRUE(other.initialize(2));
    other.beginPacketList();
    tree.addScene(&other);
    EXPECT_EQ(other.getPacketNumber(), 2u);
    // TearDown ends only the fixture's own manager, so this one is terminated by hand.
    other.terminate();
}

TEST_F(TreeTest, CloneHasEqualNodesAndItsOwnModels)
{
    Scene scene(4, 2);
    ASSERT_NE(scene.db, nullptr);
    // Puts bone2 two levels below the root, so the clone has to reproduce children of children as
    // well as siblings.
    relink(scene.skeleton(), {-1, 0, 1, 0});
    // A skinned root and a plain model on bone3 with a different header make the clone cover both
    // kinds of model node.
    scene.header(0)->flag |= _sShapeHeader::kFLAG_VERTEX_BLEND;
    scene.bone(3)->shapeHeader = scene.header(1);
    _sTree tree;
    tree.initialize(&manager, scene.db.get());
    tree.mRootMatrix = translation(1, 2, 3);
    tree.setEnableCulling(true)->update();

    _sTree copy;
    tree.clone(&copy);
    EXPECT_EQ(walkIds(copy), walkIds(tree));
    EXPECT_EQ(walkNames(copy), walkNames(tree));
    EXPECT_EQ(copy.getNextID(), tree.getNextID());
    EXPECT_TRUE(copy.isEnableCulling());
    EXPECT_TRUE(near(copy.mRootMatrix, tree.mRootMatrix));
    for (unsigned long id = 0; id < 4; ++id) {
        _sSceneNode* a = sceneNode(tree.getNode(id));
        _sSceneNode* b = sceneNode(copy.getNode(id));
        ASSERT_NE(b, nullptr);
        EXPECT_NE(a, b);
        EXPECT_EQ(a->getTypeMask(), b->getTypeMask()) << id;
        EXPECT_EQ(a->getFlags(), b->getFlags()) << id;
        // Nodes are duplicated but bones are not: both trees refer to the same skeleton, which has
        // to outlive them both.
        EXPECT_EQ(a->getBone(), b->getBone()) << id;
        EXPECT_EQ(a->getBlendIndex(), b->getBlendIndex()) << id;
        EXPECT_TRUE(near(a->getWorldMatrix(), b->getWorldMatrix())) << id;
        EXPECT_TRUE(near(a->getLocalMatrix(), b->getLocalMatrix())) << id;
        EXPECT_TRUE(near(a->getBSphere(), b->getBSphere())) << id;
        // The clone fills its own name table; a lookup in it must not return a node of the source.
        EXPECT_EQ(copy.getNodeByName(a->name.getText()), b);
        if (b->getParent()) {
            EXPECT_EQ(b->getParent()->getID(), a->getParent()->getID());
        }
    }
    ASSERT_EQ(copy.getModelMap().size(), 2u);
    _sModel* mine = modelOf(tree.getNode(3));
    _sModel* theirs = modelOf(copy.getNode(3));
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(theirs->getShapeHeader(), scene.header(1));
    auto* vb = dynamic_cast<_sVertexBlendModel*>(modelOf(copy.getRoot()));
    ASSERT_NE(vb, nullptr);
    // The cloned model has to use the clone's buffer. If it kept the source's, it would be drawn
    // in the source's pose and be left with a dangling pointer once the source is destroyed.
    EXPECT_NE(copy.getVertexBlendBuffer(), tree.getVertexBlendBuffer());
    EXPECT_EQ(vb->getVertexBlendMtxList(), copy.getVertexBlendBuffer());
    EXPECT_EQ(vb->getVertexBlendMtxNumber(), tree.getVertexBlendNumber());
    // The contents are copied too: the clone's matrices are right before its first update.
    EXPECT_TRUE(near(copy.getVertexBlendBuffer()[1], tree.getVertexBlendBuffer()[1]));

    // The clone draws with its own nodes: moving it leaves the source where it was.
    copy.mRootMatrix = _sMatrix34::unit;
    // Moves the clone's root from (1, 2, 3) back to the origin.
    copy.update();
    EXPECT_FALSE(near(sceneNode(copy.getRoot())->getWorldMatrix(),
                      sceneNode(tree.getRoot())->getWorldMatrix()));

    // A destination that holds a tree already is refused.
    testing::internal::CaptureStdout();
    tree.clone(&copy);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[_sTree]"), std::string::npos);
    EXPECT_EQ(copy.getNodeNumber(_sNode::kTYPE_NODE), 4u);
}

TEST_F(TreeTest, CopyModelWorldMatrixStopsAtTheShorterMap)
{
    Scene big(3);
    Scene small(1);
    ASSERT_NE(big.db, nullptr);
    ASSERT_NE(small.db, nullptr);
    big.bone(1)->shapeHeader = big.header(0);
    big.bone(2)->shapeHeader = big.header(0);
    _sTree three;
    _sTree one;
    three.initialize(&manager, big.db.get());
    one.initialize(&manager, small.db.get());
    one.mRootMatrix = translation(7, 0, 0);
    one.update();

    // Models are paired in the order of the two maps until the shorter one ends. Only node 0 has a
    // partner and becomes (7, 0, 0); node 1 keeps (0, 1, 0). No update may follow before the
    // checks, as it would recompute the world matrices from the local ones.
    three.copyModelWorldMatrix(&one);
    EXPECT_TRUE(near(sceneNode(three.getNode(0))->getWorldMatrix(), translation(7, 0, 0)));
    EXPECT_TRUE(near(sceneNode(three.getNode(1))->getWorldMatrix(), translation(0, 1, 0)));
    // Now the source has more models than the destination. Its first matrix is (7, 0, 0) from the
    // copy above, so the expected value is the same.
    one.copyModelWorldMatrix(&three);
    EXPECT_TRUE(near(sceneNode(one.getNode(0))->getWorldMatrix(), translation(7, 0, 0)));
}

TEST_F(TreeTest, CopyModelWorldMatrixCopiesNoMoreBlendMatricesThanTheDestinationHolds)
{
    Scene big(6);
    Scene small(2);
    ASSERT_NE(big.db, nullptr);
    ASSERT_NE(small.db, nullptr);
    big.header(0)->flag |= _sShapeHeader::kFLAG_VERTEX_BLEND;
    small.header(0)->flag |= _sShapeHeader::kFLAG_VERTEX_BLEND;
    _sTree five;
    _sTree one;
    five.initialize(&manager, big.db.get());
    one.initialize(&manager, small.db.get());
    ASSERT_EQ(five.getVertexBlendNumber(), 5u);
    ASSERT_EQ(one.getVertexBlendNumber(), 1u);
    // The source holds five blend matrices and the destination has room for one. Copying by the
    // source's count would write four matrices past the end of the buffer.
    one.copyModelWorldMatrix(&five);
    EXPECT_TRUE(near(one.getVertexBlendBuffer()[0], five.getVertexBlendBuffer()[0]));
}

TEST_F(TreeTest, SettingsReachEveryModel)
{
    Scene scene(3);
    ASSERT_NE(scene.db, nullptr);
    scene.bone(2)->shapeHeader = scene.header(0);
    _sTree tree;
    tree.initialize(&manager, scene.db.get());
    tree.setSortGroup(7);
    // Both spellings of this setter exist and act on the same flag: the bit set here is cleared by
    // setEnableForcedBlendMode below.
    tree.setEnalbleForcedBlendMode(true);
    tree.enableForcedAlpha(true);
    for (const auto& [id, node] : tree.getModelMap()) {
        EXPECT_EQ(node->getModel()->getSortGroup(), 7) << id;
        EXPECT_NE(node->getModel()->getFlags() & _sModel::kFLAG_FORCED_BLEND, 0u) << id;
        EXPECT_NE(node->getModel()->getFlags() & _sModel::kFLAG_FORCED_ALPHA, 0u) << id;
    }
    tree.setEnableForcedBlendMode(false);
    for (const auto& [id, node] : tree.getModelMap())
        EXPECT_EQ(node->getModel()->getFlags() & _sModel::kFLAG_FORCED_BLEND, 0u) << id;
}

TEST_F(TreeTest, HooksRunAfterInitializeAndCloneAndBeforeDestroy)
{
    // Static because the hooks are plain function pointers: only a lambda without captures
    // converts to one, and it can still use a static local.
    static std::vector<std::pair<char, const _sTree*>> calls;
    // The vector outlives the test body, so entries from an earlier run in the same process have
    // to be removed.
    calls.clear();
    // The hooks are process-wide: cleared on every way out, so no later test sees them.
    struct ClearHooks
    {
        // As a destructor this also runs when a fatal assertion leaves the test early.
        ~ClearHooks()
        {
            _sTree::_fpPostInitialize = nullptr;
            _sTree::_fpPreDestroy = nullptr;
        }
    } clearHooks;
    _sTree::_fpPostInitialize = [](_sTree* t) { calls.push_back({'i', t}); };
    _sTree::_fpPreDestroy = [](_sTree* t) { calls.push_back({'d', t}); };
    Scene scene(2);
    ASSERT_NE(scene.db, nullptr);
    {
        // The inner block makes both trees run their destructors before the total is checked.
        _sTree tree;
        tree.initialize(&manager, scene.db.get());
        _sTree copy;
        tree.clone(&copy);
        tree.destroy();
        // A clone runs the post-initialize hook on the copy, not on the source. The first
        // initialize of an empty tree runs no pre-destroy hook.
        EXPECT_EQ(calls, (std::vector<std::pair<char, const _sTree*>>{
                             {'i', &tree}, {'i', &copy}, {'d', &tree}}));
    }
    // Three calls so far plus one from each destructor. The source was destroyed already and its
    // destructor still calls the hook, so a pre-destroy hook must accept an empty tree.
    EXPECT_EQ(calls.size(), 5u) << "both destructors run the pre-destroy hook";
}

TEST_F(TreeTest, ReinitializeReplacesTheTree)
{
    Scene first(3);
    Scene second(2);
    ASSERT_NE(first.db, nullptr);
    ASSERT_NE(second.db, nullptr);
    first.header(0)->flag |= _sShapeHeader::kFLAG_VERTEX_BLEND;
    _sTree tree;
    tree.initialize(&manager, first.db.get());
    // Initializing again without destroy must discard everything from the first skeleton: the
    // nodes, the names and the blend count, which drops from 2 to 1.
    tree.initialize(&manager, second.db.get());
    EXPECT_EQ(walkIds(tree), (std::vector<unsigned long>{0, 1}));
    EXPECT_EQ(tree.getVertexBlendNumber(), 1u);
    EXPECT_EQ(tree.getNodeByName("bone2"), nullptr);
}

TEST_F(TreeTest, ReportRootWalksEveryNode)
{
    Scene scene(3);
    ASSERT_NE(scene.db, nullptr);
    relink(scene.skeleton(), {-1, 0, 1});
    _sTree tree;
    tree.initialize(&manager, scene.db.get());
    testing::internal::CaptureStdout();
    tree.reportRoot();
    // The walk goes down a chain of three levels and writes nothing to stdout.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// ---- Editing ----

// Bones built in memory for grafting: g0 with first child g1, whose siblings are g2 and g3;
// g2 has a child g4 (a child of a sibling: no node), g1 has a child g5.
struct Graft
{
    // Only the child and sibling links are set, as appending and swapping find the bones through
    // them. The skeleton is ready here although it is declared below, because default member
    // initializers run before the constructor's body.
    Graft()
    {
        skeleton->createBone(6);
        for (int i = 0; i < 6; ++i)
            skeleton->bone[i]->name.set(("g" + std::to_string(i)).c_str());
        auto b = [this](int i) { return skeleton->bone[i]; };
        b(0)->child = skeleton->bone[1];
        b(1)->sibling = skeleton->bone[2];
        b(2)->sibling = skeleton->bone[3];
        b(2)->child = skeleton->bone[4];
        b(1)->child = skeleton->bone[5];
    }
    _sBone* bone(int i) const { return skeleton->bone[i]; }
    morvanetest::Owned<_sSkeleton> skeleton = morvanetest::make<_sSkeleton>();
};

TEST_F(TreeTest, AppendBoneFollowsFirstChildrenOnly)
{
    Scene scene(2);
    ASSERT_NE(scene.db, nullptr);
    Graft graft;
    _sTree tree;
    tree.initialize(&manager, scene.db.get());
    // The ul suffix selects the overload that looks the target up by id; another one takes the
    // node itself.
    tree.appendBone(1ul, graft.bone(0), graft.skeleton.get());

    // g0 under bone1; g1, g2, g3 under g0; g5 under g1; g4 gets no node.
    EXPECT_EQ(walkNames(tree),
              (std::vector<std::string>{"bone0", "bone1", "g0", "g1", "g5", "g2", "g3"}));
    EXPECT_EQ(tree.getNextID(), 7u);
    // Ids follow the order of creation, not of the walk. g0 gets 2, its children g1 to g3 take 3
    // to 5, and only then does g5 get 6, although the walk meets g5 before g2.
    EXPECT_EQ(tree.getNodeByName("g0")->getID(), 2u);
    EXPECT_EQ(tree.getNodeByName("g5")->getID(), 6u);
    EXPECT_EQ(tree.getNodeByName("g4"), nullptr);
    EXPECT_EQ(tree.getNodeByName("g3")->getParent(), tree.getNodeByName("g0"));
    EXPECT_EQ(tree.getNodeByName("g5")->getParent(), tree.getNodeByName("g1"));
    tree.appendBone(99ul, graft.bone(0), graft.skeleton.get());
    EXPECT_EQ(tree.getNextID(), 7u) << "no node has id 99";
}

TEST_F(TreeTest, AppendBoneEndsOnBonesThatLinkInACircle)
{
    Scene scene(1);
    ASSERT_NE(scene.db, nullptr);
    Graft graft;
    graft.bone(3)->sibling = graft.bone(1); // g1 -> g2 -> g3 -> g1 ...
    graft.bone(5)->child = graft.bone(0);   // ... and g5's child is g0 again
    _sTree tree;
    tree.initialize(&manager, scene.db.get());
    testing::internal::CaptureStdout();
    tree.appendBone(sceneNode(tree.getRoot()), graft.bone(0), graft.skeleton.get());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[_sTree]"), std::string::npos);
    // The root plus g0, g1, g2, g3 and g5, each once: a bone already appended is not followed
    // again, which ends the loop. g4 gets no node here either.
    EXPECT_EQ(tree.getNodeNumber(_sNode::kTYPE_NODE), 6u);
}

TEST_F(TreeTest, SwapBoneReplacesANodeInPlace)
{
    Scene scene(4);
    ASSERT_NE(scene.db, nullptr);
    // Gives the node to be replaced a model, so the test can see its entry leave the model map.
    scene.bone(2)->shapeHeader = scene.header(0);
    Graft graft;
    // Cuts the graft down to a single bone, so exactly one node takes the place of bone2.
    graft.bone(0)->child = nullptr;
    _sTree tree;
    tree.initialize(&manager, scene.db.get());
    ASSERT_EQ(tree.getModelMap().count(2), 1u);

    _sSceneNode* made = tree.swapBone(2ul, graft.bone(0), graft.skeleton.get());
    ASSERT_NE(made, nullptr);
    // The new node gets the next free id, 4. The old id 2 is not reused, so looking it up gives
    // null.
    EXPECT_EQ(made->getID(), 4u);
    EXPECT_EQ(tree.getModelMap().count(2), 0u);
    EXPECT_EQ(tree.getNode(2), nullptr);
    EXPECT_EQ(tree.getNodeByName("bone2"), nullptr);
    EXPECT_EQ(made->getParent(), tree.getRoot());
    // The new node takes the old one's place among the siblings: bone1 has to point to it, and it
    // has to point on to bone3.
    EXPECT_EQ(tree.getNode(1)->getSibling(), made);
    EXPECT_EQ(made->getSibling(), tree.getNode(3));
    EXPECT_EQ(walkNames(tree), (std::vector<std::string>{"bone0", "bone1", "g0", "bone3"}));

    testing::internal::CaptureStdout();
    // The root cannot be swapped: the call prints a warning, returns null and leaves the tree
    // alone. 0ul is an exact match for the id overload, while a bare 0 could also be taken for a
    // null node pointer.
    EXPECT_EQ(tree.swapBone(0ul, graft.bone(0), graft.skeleton.get()), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[_sTree]"), std::string::npos);
    EXPECT_EQ(tree.getNodeNumber(_sNode::kTYPE_NODE), 4u);
}

TEST_F(TreeTest, SwapBoneOfAFirstChildWithChildrenRemovesThem)
{
    Scene scene(3);
    ASSERT_NE(scene.db, nullptr);
    relink(scene.skeleton(), {-1, 0, 1});
    Graft graft;
    _sTree tree;
    tree.initialize(&manager, scene.db.get());
    // Bone1 is the first child, so here the parent's child link has to be redirected and not a
    // sibling's link. Its child bone2 is removed with it, and the graft brings its own children.
    _sSceneNode* made = tree.swapBone(1ul, graft.bone(0), graft.skeleton.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(tree.getRoot()->getChild(), made);
    EXPECT_EQ(walkNames(tree), (std::vector<std::string>{"bone0", "g0", "g1", "g5", "g2", "g3"}));
    EXPECT_EQ(tree.getNodeByName("bone2"), nullptr);
}

TEST_F(TreeTest, SetNodeBoneRenamesAndRebinds)
{
    Scene scene(3, 2);
    ASSERT_NE(scene.db, nullptr);
    scene.bone(1)->shapeHeader = scene.header(0);
    _sBone* other = scene.bone(2);
    other->shapeHeader = scene.header(1);
    _sTree tree;
    tree.initialize(&manager, scene.db.get());
    _sNode* node = tree.getNode(1);
    tree.setNodeBone(node, other);
    EXPECT_EQ(tree.getNodeByName("bone1"), nullptr);
    // Two nodes are now called bone2. Node 2 had the name first and keeps index 0, so the renamed
    // node is found at index 1.
    EXPECT_EQ(tree.getNodeByName("bone2", 1), node);
    EXPECT_EQ(sceneNode(node)->getBone(), other);
    EXPECT_EQ(modelOf(node)->getShapeHeader(), scene.header(1));
    // The node keeps its id through the change of bone, so its entry in the model map is still
    // under 1.
    EXPECT_EQ(tree.getModelMap().at(1), node);
}

TEST_F(TreeTest, MovetoChildEmptiesTheSourceAndRenumbers)
{
    Scene a(3);
    Scene b(2);
    ASSERT_NE(a.db, nullptr);
    ASSERT_NE(b.db, nullptr);
    b.bone(0)->name.set("other0");
    b.bone(1)->name.set("other1");
    b.header(0)->flag |= _sShapeHeader::kFLAG_VERTEX_BLEND;
    // Kept on the heap so that the source can be destroyed in the middle of the test.
    auto source = std::make_unique<_sTree>();
    _sTree tree;
    tree.initialize(&manager, a.db.get());
    source->initialize(&manager, b.db.get());
    _sNode* moved = source->getRoot();

    tree.movetoChild(source.get(), tree.getNode(1));
    EXPECT_EQ(source->getRoot(), nullptr);
    EXPECT_EQ(source->getNextID(), 0u);
    EXPECT_EQ(walkNames(tree),
              (std::vector<std::string>{"bone0", "bone1", "other0", "other1", "bone2"}));
    // The whole tree is renumbered in walk order: the moved nodes get 2 and 3, and bone2 changes
    // from 2 to 4. An id saved before a move may name another node afterwards.
    EXPECT_EQ(walkIds(tree), (std::vector<unsigned long>{0, 1, 2, 3, 4}));
    // The nodes themselves change trees without being copied, so pointers to them stay valid, and
    // the name and model tables follow.
    EXPECT_EQ(tree.getNodeByName("other0"), moved);
    EXPECT_EQ(tree.getModelMap().at(2), moved);
    EXPECT_EQ(tree.getNextID(), 5u);
    // The skinned model draws with this tree's buffer: the source's goes with it.
    source.reset();
    tree.update();
    auto* vb = dynamic_cast<_sVertexBlendModel*>(modelOf(moved));
    ASSERT_NE(vb, nullptr);
    EXPECT_EQ(vb->getVertexBlendMtxList(), tree.getVertexBlendBuffer());
}

TEST_F(TreeTest, MovingAMiddleChildTakesTheFollowingChildren)
{
    Scene a(4);
    Scene b(1);
    ASSERT_NE(a.db, nullptr);
    ASSERT_NE(b.db, nullptr);
    b.bone(0)->name.set("target");
    _sTree source;
    _sTree tree;
    source.initialize(&manager, a.db.get());
    tree.initialize(&manager, b.db.get());
    // The node is moved along with the siblings after it, so bone3 goes too, while bone1, which
    // comes before it, stays behind.
    tree.movetoSibling(&source, source.getNode(2), tree.getRoot());

    EXPECT_EQ(walkNames(source), (std::vector<std::string>{"bone0", "bone1"}));
    EXPECT_EQ(walkNames(tree), (std::vector<std::string>{"target", "bone2", "bone3"}));
    EXPECT_EQ(walkIds(tree), (std::vector<unsigned long>{0, 1, 2}));
    // A sibling of the root is a top-level node, so bone3 loses the parent it had in the source.
    EXPECT_EQ(tree.getNodeByName("bone3")->getParent(), nullptr);
    EXPECT_EQ(source.getNodeByName("bone2"), nullptr);
    EXPECT_EQ(source.getNextID(), 2u);
}

TEST_F(TreeTest, MoveWithinOneTreeAndRefusedMoves)
{
    Scene scene(4);
    ASSERT_NE(scene.db, nullptr);
    relink(scene.skeleton(), {-1, 0, 0, 2});
    _sTree tree;
    tree.initialize(&manager, scene.db.get());
    _sTree other;

    // bone3 under bone1, within the tree.
    tree.movetoChild(&tree, tree.getNode(3), tree.getNode(1));
    // Bone3 is now reached before bone2, so the two swap ids: bone3 has 2 and bone2 has 3.
    EXPECT_EQ(walkNames(tree), (std::vector<std::string>{"bone0", "bone1", "bone3", "bone2"}));
    EXPECT_EQ(walkIds(tree), (std::vector<unsigned long>{0, 1, 2, 3}));

    struct Refused
    {
        const char* name;
        _sTree* source;
        _sNode* node;
        _sNode* target;
    };
    // Looked up by name, since the move above has renumbered the nodes.
    _sNode* bone1 = tree.getNodeByName("bone1");
    _sNode* bone3 = tree.getNodeByName("bone3");
    // Hanging bone1 below bone3, its own child, or below itself would form a loop cut off from the
    // root. The other rows name a source tree that does not hold the node, or leave out the target
    // or the node.
    const Refused rows[] = {
        {"TargetInsideTheMovedNodes", &tree, bone1, bone3},
        {"TargetIsTheNode", &tree, bone1, bone1},
        {"NodeNotInSource", &other, bone1, tree.getRoot()},
        {"NullTarget", &tree, bone1, nullptr},
        {"NullNode", &tree, nullptr, bone1},
    };
    for (const Refused& row : rows) {
        testing::internal::CaptureStdout();
        tree.moveto(row.source, row.node, row.target, true);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("[_sTree]"), std::string::npos)
            << row.name;
        // A refused move must change nothing, which also lets every row start from the same tree.
        EXPECT_EQ(walkNames(tree), (std::vector<std::string>{"bone0", "bone1", "bone3", "bone2"}))
            << row.name;
    }
}

TEST(ItemTable, KeepsInsertionOrderWithinAKey)
{
    _sItemTable<std::string, int> table;
    // insert returns the item's position among those with the same key, so "b" starts at 0 and the
    // second "a" gets 1.
    EXPECT_EQ(table.insert("a", 1), 0u);
    EXPECT_EQ(table.insert("b", 2), 0u);
    EXPECT_EQ(table.insert("a", 3), 1u);
    EXPECT_EQ(table.insert("a", 4), 2u);
    // findOnly refuses a key with several items and returns a default-constructed value, which is
    // 0 for int. find does the same for a position past the end.
    EXPECT_EQ(table.findOnly("a"), 0);
    EXPECT_EQ(table.findOnly("b"), 2);
    EXPECT_EQ(table.find("a", 1), 3);
    EXPECT_EQ(table.find("a", 3), 0);
    // Items are erased by value, and the ones behind move up: after 3 is gone, 4 slides from
    // position 2 to 1. A second erase finds nothing and returns false.
    EXPECT_TRUE(table.erase("a", 3));
    EXPECT_FALSE(table.erase("a", 3));
    EXPECT_EQ(table.getLastIndex("a"), 1);
    EXPECT_EQ(table.find("a", 1), 4);
    EXPECT_TRUE(table.erase("b", 2));
    // A key without items reports -1, and its numbering starts again at 0 with the next insert.
    EXPECT_EQ(table.getLastIndex("b"), -1);
    EXPECT_EQ(table.insert("b", 5), 0u);
}

} // namespace
} // namespace treetest
