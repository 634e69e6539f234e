// Model nodes: creating and binding models to the bone's shape header, drawing with the node's
// world matrix, ownership on setModel, destroy and destruction, the skinned kind with its
// borrowed blend list, and the blend matrices computed from the bone nodes of a tree.
#include "engine/scene/node/sModelNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/database/sBone.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sSkeleton.h"
#include "engine/scene/scene/sModel.h"
#include "tests/engine/EngineTestSupport.h"

using _sSerial::_sBone;
using _sSerial::_sMatrix34;
using _sSerial::_sShapeHeader;
using _sSerial::_sSkeleton;

namespace modelnodetest {

// Not at file scope, where a unity batch meets the vertex tests' Owned of any object.
using enginetest::Owned;

namespace {

// Counts its destructions, so a test sees which model a node destroyed.
template <class BASE>
class Counted : public BASE
{
public:
    // Only the address of the counter is kept, so the counter must outlive the object, including
    // one that a node destroys at the end of a scope.
    explicit Counted(int* destroyed) : _destroyed(destroyed) {}
    // `override` compiles only if BASE has a virtual destructor, which is also what lets a delete
    // through a base pointer be counted.
    ~Counted() override { ++*_destroyed; }

private:
    int* _destroyed;
};

// A bone with a shape header of the given name; the test owns both.
struct BoneWithShape
{
    explicit BoneWithShape(const char* shapeName, uint32_t headerFlag = 0)
        : header(enginetest::create<_sShapeHeader>()), bone(enginetest::create<_sBone>())
    {
        header->name.set(shapeName);
        header->flag = headerFlag;
        // One named state gives a bound model something to find: "paint" is entry 0, the handler
        // expected later.
        header->stateNameList.setArraySize(1);
        header->stateNameList[0].set("paint");
        bone->name.set("bone");
        bone->shapeHeader = header.get();
    }
    // Members are destroyed in reverse order, so the bone goes before the header it points at.
    Owned<_sShapeHeader> header;
    Owned<_sBone> bone;
};

_sMatrix34 translation(float x, float y, float z)
{
    // Starting from the unit matrix leaves the rotation part as identity, so the result only moves
    // points.
    _sMatrix34 m = _sMatrix34::unit;
    m.setTranslation({x, y, z});
    return m;
}

// Compares entry by entry with an absolute tolerance, for products whose rounding makes `==` too
// strict.
bool near(const _sMatrix34& a, const _sMatrix34& b, float tolerance = 1e-5f)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::fabs(a.m[i][j] - b.m[i][j]) > tolerance)
                return false;
    return true;
}

TEST(ModelNode, ConstructionAddsTheTypeBitsAndNoModel)
{
    _sModelNode m(3, nullptr, 9);
    _sVBModelNode v(4, nullptr, 9);
    EXPECT_EQ(m.getTypeMask(), 7u);
    // 15 is 7 plus the bit of value 8, so the skinned kind keeps the bits of the plain kind and
    // adds one.
    EXPECT_EQ(v.getTypeMask(), 15u);
    EXPECT_EQ(m.getModel(), nullptr);
    EXPECT_EQ(v.getModel(), nullptr);
    EXPECT_EQ(m.getDrawSwitch(), 1);
    EXPECT_EQ(m.getID(), 3u);
    EXPECT_STREQ(m.getType(), "_sModelNode");
    EXPECT_STREQ(v.getType(), "_sModelNode") << "the skinned kind shows only in the mask";
    // Known text in the buffer lets the last check show that `putConsole` answers with the type
    // name and writes nothing here.
    char buffer[4] = {'a', 'b', 'c', '\0'};
    EXPECT_STREQ(v.putConsole(buffer, 1), "_sModelNode");
    EXPECT_STREQ(m.putConsole(buffer, 1), "_sModelNode");
    EXPECT_STREQ(buffer, "abc");
}

TEST(ModelNode, CreateModelBindsTheBonesShapeAndDrawsWithTheNodesWorldMatrix)
{
    // The no-fog flag is set so that the fog check below proves the header's flags reach the
    // model.
    BoneWithShape b("wheel", _sShapeHeader::kFLAG_NO_FOG);
    _sModelNode node(1, b.bone.get(), 9);
    node.createModel(nullptr, nullptr, b.bone.get());
    _sModel* model = node.getModel();
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->isAvailable());
    EXPECT_FALSE(model->isVertexBlendModel());
    EXPECT_EQ(model->getShapeHeader(), b.header.get());
    EXPECT_STREQ(model->getName(), "wheel");
    EXPECT_FALSE(model->isEnableUseFog());
    EXPECT_EQ(model->getColorHandler("paint"), 0);
    EXPECT_EQ(model->getWorldMatrix(), node.getWorldMatrixPtr());

    const _sMatrix34 moved = translation(1.0f, 2.0f, 3.0f);
    // The model holds the address of the node's matrix, not a copy, so moving the node needs no
    // second binding.
    node.setWorldMatrix(&moved);
    EXPECT_TRUE(*model->getWorldMatrix() == moved) << "the model sees the current world matrix";
}

TEST(ModelNode, CreateModelWithoutABoneLeavesTheModelUnbound)
{
    _sModelNode node(0, nullptr, 9);
    // A model is made even without a bone. It gets the node's world matrix but stays unavailable,
    // as it has no shape header to bind.
    node.createModel(nullptr, nullptr, nullptr);
    ASSERT_NE(node.getModel(), nullptr);
    EXPECT_FALSE(node.getModel()->isAvailable());
    EXPECT_EQ(node.getModel()->getWorldMatrix(), node.getWorldMatrixPtr());

    Owned<_sBone> bare(enginetest::create<_sBone>()); // a bone without a shape
    node.createModel(nullptr, nullptr, bare.get());   // replaces the first model
    EXPECT_FALSE(node.getModel()->isAvailable());
}

TEST(ModelNode, SetModelTakesTheModelOverAndDestroysTheOldOne)
{
    // Declared before the node, so the counter still exists when the node's destructor releases
    // what it holds.
    int destroyed = 0;
    _sModelNode node(0, nullptr, 9);
    auto* first = new Counted<_sStandardModel>(&destroyed);
    node.setModel(first);
    EXPECT_EQ(destroyed, 0) << "nothing held before, nothing destroyed";
    EXPECT_EQ(node.getModel(), first);
    EXPECT_EQ(first->getWorldMatrix(), node.getWorldMatrixPtr());

    // Passing the held model again must be a no-op for ownership; deleting the old one first would
    // leave the node with a dangling pointer.
    node.setModel(first);
    EXPECT_EQ(destroyed, 0) << "the model the node holds is not destroyed under it";
    EXPECT_EQ(node.getModel(), first);

    auto* second = new Counted<_sModel>(&destroyed);
    node.setModel(second);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(node.getModel(), second);

    // `destroy` also resets the pointer to null. Without that, the second call and the node's
    // destructor would delete the same model again.
    node.destroy();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(node.getModel(), nullptr);
    node.destroy(); // nothing left to release
    EXPECT_EQ(destroyed, 2);
}

TEST(ModelNode, DestructionDestroysTheModel)
{
    int destroyed = 0;
    {
        _sVBModelNode node(0, nullptr, 9);
        node.setModel(new Counted<_sVertexBlendModel>(&destroyed));
    }
    EXPECT_EQ(destroyed, 1);
    {
        auto node = std::make_unique<_sModelNode>(0, nullptr, 9);
        node->setModel(new Counted<_sModel>(&destroyed));
        // `release` gives up the first pointer's ownership, so the node is deleted once, through
        // `_sNode`.
        std::unique_ptr<_sNode> asNode(node.release());
    }
    EXPECT_EQ(destroyed, 2) << "through the base's virtual destructor";
}

TEST(ModelNode, SkinnedCreateModelBorrowsTheListWithTheSkeletonsCount)
{
    BoneWithShape b("body");
    Owned<_sSkeleton> skeleton(enginetest::create<_sSkeleton>());
    // The matrix count comes from the skeleton, not from the buffer, so a caller's buffer needs at
    // least `blendBoneNumber` entries.
    skeleton->blendBoneNumber = 4;
    _sMatrix34 buffer[4];
    _sVBModelNode node(0, b.bone.get(), 9);
    node.createModel(nullptr, skeleton.get(), b.bone.get(), buffer);
    // `getModel` returns the base type; the cast gives null if the node made a plain model
    // instead.
    auto* model = dynamic_cast<_sVertexBlendModel*>(node.getModel());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getFlags(), 0x3u) << "vertex-blend mark and bound";
    EXPECT_EQ(model->getVertexBlendMtxList(), buffer);
    EXPECT_EQ(model->getVertexBlendMtxNumber(), 4u);
    EXPECT_EQ(model->getShapeHeader(), b.header.get());
    EXPECT_EQ(model->getWorldMatrix(), node.getWorldMatrixPtr());

    _sVBModelNode noList(0, b.bone.get(), 9);
    // The skeleton still asks for 4 matrices, but with no list the count has to be 0, or blending
    // would write through a null pointer.
    noList.createModel(nullptr, skeleton.get(), b.bone.get(), nullptr);
    auto* empty = dynamic_cast<_sVertexBlendModel*>(noList.getModel());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getVertexBlendMtxNumber(), 0u) << "no list, no matrices to fill";
    // This replaces the model that `empty` points at, so the pointer has to be fetched again
    // afterwards.
    noList.createModel(nullptr, nullptr, b.bone.get());
    empty = dynamic_cast<_sVertexBlendModel*>(noList.getModel());
    ASSERT_NE(empty, nullptr) << "the plain form makes a skinned model too";
    EXPECT_EQ(empty->getVertexBlendMtxList(), nullptr);
}

TEST(ModelNode, SkinnedSetModelHandsTheBlendListOn)
{
    Owned<_sSkeleton> skeleton(enginetest::create<_sSkeleton>());
    skeleton->blendBoneNumber = 2;
    // The model only borrows this buffer, which is why it is declared before the node and
    // destroyed after it.
    _sMatrix34 buffer[2];
    _sVBModelNode node(0, nullptr, 9);
    node.createModel(nullptr, skeleton.get(), nullptr, buffer);

    int destroyed = 0;
    auto* next = new Counted<_sVertexBlendModel>(&destroyed);
    // `next` was built without a list. Taking over the buffer and the count of 2 from the replaced
    // model saves a second `createModel`.
    node.setModel(next);
    EXPECT_EQ(node.getModel(), next);
    EXPECT_EQ(next->getVertexBlendMtxList(), buffer);
    EXPECT_EQ(next->getVertexBlendMtxNumber(), 2u);
    EXPECT_EQ(next->getWorldMatrix(), node.getWorldMatrixPtr());

    // A plain model in the slot is held, and blending leaves it (and the buffer) alone.
    buffer[0] = _sMatrix34::zero;
    node.setModel(new _sModel);
    EXPECT_EQ(destroyed, 1);
    // The node is its own root here. The buffer was zeroed beforehand so that any write would
    // show.
    node.setVertexBlendMatrix(&node);
    EXPECT_TRUE(buffer[0] == _sMatrix34::zero);
}

// A skinned node V under a root with bone nodes; V's model blends with `buffer`, whose last
// entry lies past the count and must stay untouched.
struct SkinnedTree
{
    // Root has the children v, b0, unbound and outside; b1 hangs below b0, and plain below b1. In
    // pre-order b0 therefore comes before b1, and outside comes last.
    SkinnedTree()
        : root(new _sSceneNode(0, nullptr, 9)), v(new _sVBModelNode(1, nullptr, 9)),
          b0(new _sSceneNode(2, nullptr, 9)), b1(new _sSceneNode(3, nullptr, 9)),
          plain(new _sNode(4, 9)), unbound(new _sSceneNode(5, nullptr, 9)),
          outside(new _sSceneNode(6, nullptr, 9))
    {
        skeleton->blendBoneNumber = kCount;
        // Zero marks an entry as unwritten: an identity bone under an identity node would give the
        // unit matrix instead.
        for (_sMatrix34& m : buffer)
            m = _sMatrix34::zero;
        root->setParent(nullptr);
        root->addChild(v.get());
        root->addChild(b0.get());
        b0->addChild(b1.get());
        b1->addChild(plain.get());
        root->addChild(unbound.get());
        root->addChild(outside.get());
        b0->setBlendIndex(0);
        b1->setBlendIndex(1);
        outside->setBlendIndex(kCount); // first index past the list
        v->createModel(nullptr, skeleton.get(), nullptr, buffer);
    }
    static constexpr uint32_t kCount = 2;
    // The skeleton and the buffer are declared before the nodes, so they outlive the model that
    // borrows the buffer. The nodes are declared parents first, so children are destroyed before
    // their parents.
    Owned<_sSkeleton> skeleton{enginetest::create<_sSkeleton>()};
    _sMatrix34 buffer[kCount + 1];
    std::unique_ptr<_sSceneNode> root;
    std::unique_ptr<_sVBModelNode> v;
    std::unique_ptr<_sSceneNode> b0, b1;
    std::unique_ptr<_sNode> plain;
    std::unique_ptr<_sSceneNode> unbound, outside;
};

TEST(ModelNode, BlendMatricesCarryBindSpaceThroughTheBoneIntoTheNodesSpace)
{
    SkinnedTree t;
    _sMatrix34 w;
    w.setRotationY(0.7f);
    w.setTranslation({1.0f, -2.0f, 3.0f});
    t.v->setWorldMatrix(&w);
    _sMatrix34 w0;
    w0.setTransform({0.5f, 1.0f, -1.5f}, {0.0f, 0.0f, 0.38268343f, 0.92387953f},
                    {2.0f, 2.0f, 2.0f});
    const _sMatrix34 d0 = translation(0.0f, -1.0f, 0.0f);
    t.b0->setWorldMatrix(&w0)->setDefaultMatrix(&d0);
    const _sMatrix34 w1 = translation(4.0f, 0.0f, 0.0f);
    t.b1->setWorldMatrix(&w1);

    // Each bone node fills the entry of its blend index with the inverse of v's world matrix times
    // the bone's world matrix times its default matrix.
    t.v->setVertexBlendMatrix(t.root.get());
    // W * L[i] must equal the bone's world times its default: checked without an inverse.
    EXPECT_TRUE(near(w * t.buffer[0], w0 * d0));
    // No default matrix was set for b1, so none appears here. The world matrix of its parent b0
    // does not appear either: a bone's world matrix is used as it was set, not combined down the
    // tree.
    EXPECT_TRUE(near(w * t.buffer[1], w1));
    EXPECT_TRUE(t.buffer[SkinnedTree::kCount] == _sMatrix34::zero) << "past the count: untouched";
}

TEST(ModelNode, PureTranslationsGiveTheExactDifference)
{
    SkinnedTree t;
    const _sMatrix34 w = translation(10.0f, 20.0f, 30.0f);
    const _sMatrix34 w0 = translation(11.0f, 22.0f, 33.0f);
    t.v->setWorldMatrix(&w);
    t.b0->setWorldMatrix(&w0);
    t.v->setVertexBlendMatrix(t.root.get());
    // 11 - 10, 22 - 20 and 33 - 30. Whole numbers this small are exact in float, so `==` can
    // replace the tolerance.
    EXPECT_TRUE(t.buffer[0] == translation(1.0f, 2.0f, 3.0f));
    // b1 was given no world matrix, so only the inverse of v's translation remains.
    EXPECT_TRUE(t.buffer[1] == translation(-10.0f, -20.0f, -30.0f)) << "identity bone";
}

TEST(ModelNode, SingularWorldMatrixInvertsAsAPureTranslation)
{
    SkinnedTree t;
    // The zero rotation part has no inverse. The expected result just negates the translation, and
    // the identity bone b0 adds nothing to it.
    _sMatrix34 w = _sMatrix34::zero; // zero scale
    w.setTranslation({1.0f, 2.0f, 3.0f});
    t.v->setWorldMatrix(&w);
    t.v->setVertexBlendMatrix(t.root.get());
    EXPECT_TRUE(t.buffer[0] == translation(-1.0f, -2.0f, -3.0f));
}

TEST(ModelNode, UnboundAndPlainNodesLeaveTheListAndALaterBoneWins)
{
    SkinnedTree t;
    t.v->setVertexBlendMatrix(t.b1.get()); // walk starts below b0: only b1 and later nodes
    EXPECT_TRUE(t.buffer[0] == _sMatrix34::zero) << "b0 not reached";
    EXPECT_TRUE(t.buffer[1] == _sMatrix34::unit);

    // A fresh tree for each case, because the list keeps what an earlier walk wrote.
    SkinnedTree u;
    const _sMatrix34 late = translation(7.0f, 0.0f, 0.0f);
    // Now b0 and outside share index 0. The walk meets b0 first and writes the unit matrix, then
    // outside overwrites it with the translation by 7.
    u.outside->setBlendIndex(0);
    u.outside->setWorldMatrix(&late);
    u.v->setVertexBlendMatrix(u.root.get());
    EXPECT_TRUE(u.buffer[0] == late) << "the later node in pre-order wins";
    EXPECT_TRUE(u.buffer[1] == _sMatrix34::unit);

    SkinnedTree empty;
    // With no root there is nothing to walk, and the list keeps its zeros.
    empty.v->setVertexBlendMatrix(nullptr);
    EXPECT_TRUE(empty.buffer[0] == _sMatrix34::zero);
}

} // namespace
} // namespace modelnodetest
