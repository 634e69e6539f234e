// Transform and model animators: the local matrix from the entry, the swapped root turn and the
// sign of w, the skeleton filter, model colours from property curves (entries bounded by the
// curve list and the model's materials), material colours and texture offsets from the
// database's records, and copies of the record tables.
#include "anim/TransformAnimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "anim/Animation.h"
#include "anim/ModelNodeProperty.h"
#include "anim/SkeletonFilter.h"
#include "anim/TransformAnimatorPrimitive.h"
#include "engine/scene/node/sModelNode.h"
#include "engine/scene/scene/sModel.h"
#include "tests/anim/AnimSceneSupport.h"

using animscene::ramp;
using animscene::Registered;
using animscene::Scene;
using animscene::sceneNode;
using animscene::translationOf;
using animtest::Owned;
using pelo::ModelNodeProperty;

namespace {

class TransformAnimatorTest : public animscene::SceneFixture
{};

_sModel* modelOf(_sNode* node)
{
    return static_cast<_sModelNode*>(node)->getModel();
}

TEST_F(TransformAnimatorTest, WritesTranslationRotationScaleAndTurnsSwappedRoots)
{
    Scene scene({"root", "arm"});
    auto object = sceneObject(scene);
    _sSceneNode* root = sceneNode(object->getTree(0)->getRoot());
    _sSceneNode* arm = sceneNode(object->getTree(0)->getNodeByName("arm"));
    Owned<pelo::SceneNodeProperty> property(animtest::nodeProperty("p", true));
    property->_scale = {2.0f, 3.0f, 4.0f};
    pelo::TransformAnimator onArm(property.get(), arm);
    EXPECT_TRUE(onArm.hasAnim());
    onArm.update(60.0f);
    _sSerial::_sMatrix34 expected;
    expected.setTransform({60.0f, 2.0f, 3.0f}, property->calcRotation(60.0f), {2.0f, 3.0f, 4.0f});
    EXPECT_TRUE(animscene::near(arm->getLocalMatrix(), expected));

    // Swapped, a child is mirrored only; a root also turns half about Y, before its rotation.
    onArm.update(60.0f, true, nullptr);
    expected.setTransform({-60.0f, 2.0f, 3.0f}, property->calcRotation(60.0f, true),
                          {2.0f, 3.0f, 4.0f});
    EXPECT_TRUE(animscene::near(arm->getLocalMatrix(), expected));
    pelo::TransformAnimator onRoot(property.get(), root);
    onRoot.update(0.0f, true, nullptr);
    _sSerial::_sMatrix34 turn;
    turn.setRotationY(3.14159265f);
    _sSerial::_sMatrix34 unturned;
    unturned.setTransform({-0.0f, 2.0f, 3.0f}, property->calcRotation(0.0f, true),
                          {2.0f, 3.0f, 4.0f});
    expected.setMul(unturned, turn);
    EXPECT_TRUE(animscene::near(root->getLocalMatrix(), expected, 1e-4f));

    // The rotation comes out with a non-negative w (the same rotation as its negation).
    Owned<pelo::SceneNodeProperty> negative(animtest::nodeProperty("n", false));
    negative->_quaternion = {0.0f, 0.6f, 0.0f, -0.8f};
    pelo::NodePose pose;
    pelo::TransformAnimator(negative.get(), arm).evaluate(0.0f, false, nullptr, &pose);
    EXPECT_GE(pose.q.w, 0.0f);
    EXPECT_NEAR(std::fabs(pose.q.y), 0.6f, 1e-6f);
    EXPECT_FALSE(pelo::TransformAnimator(negative.get(), arm).hasAnim());
}

TEST_F(TransformAnimatorTest, TheSkeletonFilterKeepsBindTranslationsBelowTheRoot)
{
    Scene scene({"root", "arm"});
    auto object = sceneObject(scene);
    _sSceneNode* root = sceneNode(object->getTree(0)->getRoot());
    _sSceneNode* arm = sceneNode(object->getTree(0)->getNodeByName("arm"));
    Owned<pelo::SceneNodeProperty> property(animtest::nodeProperty("p", true));
    const pelo::SkeletonFilter filter(pelo::SkeletonFilter::kMODE_BIND_TRANSLATION);
    pelo::TransformAnimator(property.get(), arm).update(60.0f, false, &filter);
    EXPECT_EQ(translationOf(arm), arm->getBone()->mtxDefault.getTranslation());
    pelo::TransformAnimator(property.get(), root).update(60.0f, false, &filter);
    EXPECT_FLOAT_EQ(translationOf(root).x, 60.0f) << "roots move as animated";
    const pelo::SkeletonFilter off;
    pelo::TransformAnimator(property.get(), arm).update(60.0f, false, &off);
    EXPECT_FLOAT_EQ(translationOf(arm).x, 60.0f);

    // A scene object hands its filter to its animations.
    object->setSkeletonFilter(&filter);
    animtest::DatabaseSpec spec;
    spec.nodeNames = {"arm"};
    Registered db(spec);
    pelo::Animation* a = object->addResource(db.get(), 0, true, false);
    a->start(pelo::Animation::kPLAY_MODE_LOOP, 30.0f);
    object->update();
    EXPECT_EQ(translationOf(arm), arm->getBone()->mtxDefault.getTranslation());
}

TEST_F(TransformAnimatorTest, ModelColoursFollowTheColourCurvesOfNamedMaterials)
{
    Scene scene({"root"});
    auto object = sceneObject(scene);
    _sModelNode* node = static_cast<_sModelNode*>(object->getTree(0)->getRoot());
    _sModel* model = node->getModel();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->getColorHandler("state0"), 0);

    // Entry 0 names the model's state and has a red curve (1 -> 0); entry 1 names no material;
    // entry 2 names the state but has no curve slots in the list at all.
    Owned<ModelNodeProperty> property(animtest::nodeProperty<ModelNodeProperty>("root", true));
    property->_shaderNameVec.setArraySize(3);
    property->_shaderNameVec[0].set("state0");
    property->_shaderNameVec[1].set("nothing");
    property->_shaderNameVec[2].set("state0");
    property->_defaultRGBAVec.setArraySize(1);
    property->_defaultRGBAVec[0] = {1.0f, 0.5f, 1.0f, 1.0f};
    animtest::putCurve(property.get(), ModelNodeProperty::kCOLOR_SLOT,
                       animtest::rampCurve(1, 0, 60));
    ASSERT_EQ(property->_curveVector.getSize(), 11);

    pelo::ModelAnimator animator(property.get(), node);
    EXPECT_EQ(animator.getModel(), model);
    EXPECT_TRUE(model->getFlags() & _sModel::kFLAG_FILTER_COLOR);
    EXPECT_EQ(animator.getColorEntryNumber(), 1u) << "only entries with curves in the list";
    animator.update(0.0f, false, nullptr);
    EXPECT_EQ(model->getDiffuseColorByHandler(0).color, 0xFFFF80FFu);
    animator.update(60.0f, false, nullptr);
    EXPECT_EQ(model->getDiffuseColorByHandler(0).color, 0xFF0080FFu);
    EXPECT_FLOAT_EQ(translationOf(node).x, 60.0f) << "and the transform as ever";
}

TEST_F(TransformAnimatorTest, RecordAnimatorsColourAndScrollTheirModelAndCopyTheirTables)
{
    Scene scene({"node0", "x"});
    auto object = sceneObject(scene);
    animtest::DatabaseSpec spec;
    spec.primitives = 1;
    spec.materialAndTexture = true;
    pelo::AnimDatabase* built = animtest::buildDatabase(spec);
    // A second colour record for a material the model does not have.
    built->_materialColorPrimitiveVector.setArraySize(2);
    built->_materialColorPrimitiveVector[0]._name.set("node0");
    built->_materialColorPrimitiveVector[0].setCurveVectorSize(4);
    const pelo::HermiteKey fade[2] = {{0.0f, 1.0f, 0.0f, 0.0f}, {60.0f, 0.0f, 0.0f, 0.0f}};
    built->_materialColorPrimitiveVector[0].setPrimitiveCurve(
        0, new pelo::AnimCurvePrimitiveHermite(fade, 2, false));
    built->_materialColorPrimitiveVector[1]._name.set("node0");
    built->_materialColorPrimitiveVector[1]._materialIndex = 7;
    Registered db(built);
    ASSERT_NE(db.get(), nullptr);

    pelo::Animation* a = object->addResource(db.get(), 0, true, false);
    ASSERT_EQ(a->_animatorNumber, 1u);
    auto* animator = dynamic_cast<pelo::ModelAnimatorPrimitive*>(a->_ppPrimitiveAnimator[0]);
    ASSERT_NE(animator, nullptr);
    _sModel* model = modelOf(object->getTree(0)->getRoot());
    EXPECT_EQ(animator->getModel(), model);
    EXPECT_EQ(animator->getMaterialEntryNumber(), 1u) << "material 7 is not in the model";
    EXPECT_EQ(animator->getTextureEntryNumber(), 1u);
    animator->update(60.0f, false, nullptr);
    EXPECT_EQ(model->getDiffuseColorByHandler(0).color, 0xFF00FFFFu);
    EXPECT_FLOAT_EQ(model->getUVOffsetByHandler(0).x, 1.0f);
    animator->update(1.0f, false, nullptr);
    EXPECT_FLOAT_EQ(model->getUVOffsetByHandler(0).x, 0.5f);

    // The copy of a scene object drives the copy's model with the same records; each side is
    // destroyed on its own (the tables hold the database's records, not copies of them).
    std::unique_ptr<pelo::SceneObject> copy(object->clone());
    pelo::Animation* c = copy->getAnimation(0);
    ASSERT_EQ(c->_animatorNumber, 1u);
    auto* copied = dynamic_cast<pelo::ModelAnimatorPrimitive*>(c->_ppPrimitiveAnimator[0]);
    ASSERT_NE(copied, nullptr);
    _sModel* copyModel = modelOf(copy->getTree(0)->getRoot());
    EXPECT_EQ(copied->getModel(), copyModel);
    EXPECT_NE(copyModel, model);
    EXPECT_EQ(copied->getMaterialEntryNumber(), 1u);
    EXPECT_EQ(copied->getTextureEntryNumber(), 1u);
    copied->update(60.0f, false, nullptr);
    EXPECT_FLOAT_EQ(copyModel->getUVOffsetByHandler(0).x, 1.0f);
    EXPECT_FLOAT_EQ(model->getUVOffsetByHandler(0).x, 0.5f);
    copy.reset();
    animator->update(60.0f, false, nullptr);
    EXPECT_FLOAT_EQ(model->getUVOffsetByHandler(0).x, 1.0f);

    // The other clone form finds the node of the same id in a tree.
    pelo::ModelAnimatorPrimitive target(nullptr, nullptr, nullptr);
    animator->clone(&target, object->getTree(0));
    EXPECT_EQ(target.getNode(), object->getTree(0)->getRoot());
    EXPECT_EQ(target.getMaterialEntryNumber(), 1u);
    pelo::TransformAnimatorPrimitive plain(nullptr, nullptr);
    animator->clone(&plain, static_cast<_sTree*>(nullptr));
    EXPECT_EQ(plain.getNode(), nullptr);
    EXPECT_EQ(plain.getPrimitive(), animator->getPrimitive());
}

} // namespace
