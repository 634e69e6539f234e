// The stored properties: node transforms with and without animation, empty and missing slots,
// the left-right mirror, model-node colours, camera and custom parameters, creation by class
// name, field lists, and copies.
#include "AnimTestSupport.h"

#include "core/morvane/ClassObject.h"
#include "core/morvane/FieldObject.h"
#include "core/morvane/ObjectSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace animtest;

namespace {

// Builds stored properties through the shared helpers or by class name, evaluates them at chosen
// frames and compares the results with values worked out by hand. A component comes from its curve
// slot when one is filled and from the stored value otherwise; for transforms, camera channels and
// custom parameters the animation flag must also be set. The later tests cover the reflected side:
// field lists, deep and shallow clones, and the reference counts of curves held in a list. Owned
// keeps the objects a test creates until the end of its scope.
void expectVector(const _sSerial::_sVector3d& v, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(v.x, x, 1e-5f) << what;
    EXPECT_NEAR(v.y, y, 1e-5f) << what;
    EXPECT_NEAR(v.z, z, 1e-5f) << what;
}

// Follows the linked list from the first field, so the names come out in registration order. The
// list holds only the class's own fields: a camera's does not include the inherited _name.
std::vector<std::string> fieldNames(const morvane::ClassObject* classObject)
{
    std::vector<std::string> names;
    for (const morvane::FieldObject* f = classObject->getFirstField(); f; f = f->getNext())
        names.push_back(f->getFieldName());
    return names;
}

// Gives null for an unregistered name. The caller owns the object it gets back.
morvane::Object* createByName(const char* name)
{
    morvane::ClassObject* classObject = morvane::Object::getObjectSystem()->getClassByName(name);
    return classObject ? classObject->_create() : nullptr;
}

} // namespace

TEST(SceneNodeProperty, StoredValuesWithoutAnimation)
{
    Owned<pelo::SceneNodeProperty> node(nodeProperty("arm", true));
    // The flag alone decides here: with it off, the curve in slot 0 must not move x away from the
    // stored 1.
    node->_bHasAnim = false; // the curves are there but do not count
    node->_scale = {2.0f, 3.0f, 4.0f};
    node->_quaternion = {0.0f, 0.0f, 2.0f, 0.0f}; // normalised on evaluation
    for (float frame : {0.0f, 30.0f, 60.0f}) {
        expectVector(node->calcTranslation(frame), 1.0f, 2.0f, 3.0f, "translation");
        expectVector(node->calcScale(frame), 2.0f, 3.0f, 4.0f, "scale");
        const _sSerial::_sQuaternion q = node->calcRotation(frame);
        // A length of exactly 2 divides without rounding, so the normalised value can be compared
        // exactly.
        EXPECT_EQ(q, (_sSerial::_sQuaternion{0.0f, 0.0f, 1.0f, 0.0f}));
    }
}

// Transform slots run 0 to 2 for translation, 3 to 6 for rotation x, y, z, w, and 7 to 9 for
// scale. The ramp put in slot 9 goes from 1 to 3 over 60 frames, so frame 30 gives a z scale of 2
// while x and y keep their stored 1.
TEST(SceneNodeProperty, CurvesPerComponentAndStoredValuesForEmptySlots)
{
    Owned<pelo::SceneNodeProperty> node(nodeProperty("arm", true, 60.0f));
    putCurve(node.get(), 9, rampCurve(1.0f, 3.0f, 60.0f)); // scale z
    // Slots 1, 2, 3, 5, 7 and 8 are empty: their stored components stay.
    expectVector(node->calcTranslation(30.0f), 30.0f, 2.0f, 3.0f, "translation at 30");
    expectVector(node->calcScale(30.0f), 1.0f, 1.0f, 2.0f, "scale at 30");
    // Rotation at 60: (0, 0.7071, 0, 0.7071), 90 degrees about Y.
    const _sSerial::_sQuaternion q = node->calcRotation(60.0f);
    EXPECT_NEAR(q.y, 0.70710678f, 1e-5f);
    EXPECT_NEAR(q.w, 0.70710678f, 1e-5f);
    // At 30 the four components (0, 0.3536, 0, 0.8536) are normalised.
    const _sSerial::_sQuaternion h = node->calcRotation(30.0f);
    EXPECT_NEAR(h.dot(h), 1.0f, 1e-5f);
    // Normalising scales both components alike, so their ratio must equal that of the raw values:
    // 0.3536 / 0.8536 is about 0.414, the tangent of 22.5 degrees, which means a turn of 45
    // degrees.
    EXPECT_NEAR(h.y / h.w, 0.35355339f / 0.85355339f, 1e-4f);

    // A curve list shorter than the ten transform slots: the missing ones are stored values.
    Owned<pelo::SceneNodeProperty> shortList(create<pelo::SceneNodeProperty>());
    shortList->_bHasAnim = true;
    shortList->_translation = {5.0f, 6.0f, 7.0f};
    // Putting a curve in slot 1 grows the list to two entries and leaves slot 0 empty. Translation
    // x therefore comes from an empty slot and z from a missing one, and both fall back to the
    // stored value.
    putCurve(shortList.get(), 1, rampCurve(0.0f, 1.0f, 10.0f));
    ASSERT_EQ(shortList->_curveVector.getSize(), 2);
    expectVector(shortList->calcTranslation(10.0f), 5.0f, 1.0f, 7.0f, "short list");
    expectVector(shortList->calcScale(10.0f), 1.0f, 1.0f, 1.0f, "short list scale");
    // All four rotation slots lie past the end of the list, so the stored rotation, which starts
    // as the identity, is returned.
    EXPECT_EQ(shortList->calcRotation(10.0f), _sSerial::_sQuaternion::unit);
}

TEST(SceneNodeProperty, SwapLeftRightMirrorsAcrossTheYZPlane)
{
    Owned<pelo::SceneNodeProperty> node(nodeProperty("arm_L", true, 60.0f));
    const _sSerial::_sVector3d t = node->calcTranslation(20.0f);
    const _sSerial::_sVector3d m = node->calcTranslation(20.0f, true);
    // The ramp gives x = 20 at frame 20, so the mirrored x is -20 while y and z are unchanged.
    expectVector(m, -t.x, t.y, t.z, "mirrored translation");
    const _sSerial::_sQuaternion q = node->calcRotation(20.0f);
    const _sSerial::_sQuaternion r = node->calcRotation(20.0f, true);
    // A reflection in x keeps turns about the x axis and reverses those about y and z, so only
    // those two components change sign.
    EXPECT_EQ(r, (_sSerial::_sQuaternion{q.x, -q.y, -q.z, q.w}));
    // The mirrored rotation applied to a mirrored point gives the mirrored rotated point: the
    // y rotation by +a becomes one by -a.
    EXPECT_NEAR(r.y, -q.y, 0.0f);
    // The scale is not mirrored.
    expectVector(node->calcScale(20.0f), 1.0f, 1.0f, 1.0f, "scale");
}

// Colour entry n uses the four slots from 10 + 4 * n, one per channel, and takes entry n of the
// defaults for a channel without a curve. Entry 2 thus starts at slot 18. Its channels 1 and 3
// have constant curves of 5 and 6, and the other two keep 0.5 and 0.7.
TEST(ModelNodeProperty, DiffuseColourFromItsFourSlotsBounded)
{
    Owned<pelo::ModelNodeProperty> model(create<pelo::ModelNodeProperty>());
    model->_bHasAnim = false; // colours are read whatever the flag
    model->_defaultRGBAVec.setArraySize(3);
    model->_defaultRGBAVec[0] = {0.1f, 0.2f, 0.3f, 0.4f};
    model->_defaultRGBAVec[2] = {0.5f, 0.6f, 0.7f, 0.8f};
    for (unsigned k = 0; k < 4; ++k)
        putCurve(model.get(), 10 + k, rampCurve(0.0f, static_cast<float>(k + 1), 10.0f));
    // Entry 2: slots 18 to 21; only 19 and 21 are filled.
    putCurve(model.get(), 19, rampCurve(5.0f, 5.0f, 10.0f));
    putCurve(model.get(), 21, rampCurve(6.0f, 6.0f, 10.0f));
    // The highest slot used is 21, so the list has 22 entries, and entry 1's slots 14 to 17 exist
    // but are empty.
    ASSERT_EQ(model->_curveVector.getSize(), 22);

    _sSerial::_sVector4d c{};
    model->calcDiffuseColor(c, 10.0f, 0);
    EXPECT_EQ(c, (_sSerial::_sVector4d{1.0f, 2.0f, 3.0f, 4.0f})) << "slots 10 to 13";
    model->calcDiffuseColor(c, 10.0f, 2);
    EXPECT_EQ(c, (_sSerial::_sVector4d{0.5f, 5.0f, 0.7f, 6.0f})) << "slots 18 to 21, defaults";
    model->calcDiffuseColor(c, 10.0f, 1);
    // The output still holds entry 2's colour before this call, so zeros show that the default was
    // really written.
    EXPECT_EQ(c, (_sSerial::_sVector4d{0.0f, 0.0f, 0.0f, 0.0f})) << "entry 1's default";
    // Beyond the curve list and the defaults: white, without reading outside either list.
    model->calcDiffuseColor(c, 10.0f, 7);
    EXPECT_EQ(c, _sSerial::_sVector4d::one);
    // In 32 bits, 10 + 4 * 0xFFFFFFFF wraps round to 6, which is a valid index in this list, so
    // checking the computed slot number alone would not reject the entry.
    model->calcDiffuseColor(c, 10.0f, 0xFFFFFFFFu);
    EXPECT_EQ(c, _sSerial::_sVector4d::one) << "an index whose slot number would wrap";
}

TEST(CameraProperty, CreatedByNameWithItsFieldsInOrder)
{
    Owned<morvane::Object> made(createByName("pelo::CameraProperty"));
    // The cast only views the object as a camera; ownership stays with the holder above.
    pelo::CameraProperty* camera = pelo::CameraProperty::dynamicCast(made.get());
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->_fovY, 0.0f);
    EXPECT_FALSE(camera->_bHasAnim);
    EXPECT_STREQ(camera->_name.getText(), "");
    EXPECT_EQ(camera->_curveVector.getSize(), 0);
    EXPECT_EQ(fieldNames(pelo::CameraProperty::getClassObject()),
              (std::vector<std::string>{"_position", "_upVector", "_target", "_fovY"}));
    EXPECT_EQ(fieldNames(pelo::SceneElementProperty::getClassObject()),
              (std::vector<std::string>{"_name", "_bHasAnim", "_curveVector"}));
    EXPECT_EQ(fieldNames(pelo::ModelNodeProperty::getClassObject()),
              (std::vector<std::string>{"_shaderNameVec", "_defaultRGBAVec"}));
    // A field is itself an object with a class of its own, so its type can be looked up by name
    // like that of any stored property.
    const morvane::FieldObject* fov =
        pelo::CameraProperty::getClassObject()->getFieldByName("_fovY");
    ASSERT_NE(fov, nullptr);
    EXPECT_STREQ(fov->getRTTI()->getClassName(), "pelo::_fovYField");
    EXPECT_TRUE(pelo::ModelNodeProperty::getClassObject()->isSubClassOf(
        pelo::SceneNodeProperty::getClassObject()));

    Owned<morvane::Object> model(createByName("pelo::ModelNodeProperty"));
    auto* node = pelo::ModelNodeProperty::dynamicCast(model.get());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->_shaderNameVec.getSize(), 0);
    EXPECT_EQ(node->_defaultRGBAVec.getSize(), 0);
    EXPECT_EQ(node->_curveVector.getSize(), 0);
    // Registering again changes nothing.
    morvane::ClassObject* before = pelo::CameraProperty::getClassObject();
    pelo::CameraProperty::registerClass();
    EXPECT_EQ(pelo::CameraProperty::getClassObject(), before);
    // A second registration that added the fields again would leave eight here.
    EXPECT_EQ(before->getNumFields(), 4);
}

// Each channel looks at its own slots. Position x ramps to 5 at frame 30 while z stays at its
// stored 10, and the target and up vector have no curves and so return what is stored. Clearing
// the flag brings back the stored position and the stored angle of 0.8, although the curves are
// still in place.
TEST(CameraProperty, EvaluationByChannel)
{
    Owned<pelo::CameraProperty> camera(cameraProperty(true, 60.0f));
    putCurve(camera.get(), pelo::CameraProperty::kSLOT_FOVY, rampCurve(0.5f, 1.0f, 60.0f));
    expectVector(camera->calcPosition(30.0f), 5.0f, 0.0f, 10.0f, "position follows slot 0");
    expectVector(camera->calcTarget(30.0f), 0.0f, 0.0f, 0.0f, "no target curves: stored target");
    expectVector(camera->calcUpVector(30.0f), 0.0f, 1.0f, 0.0f, "stored up vector");
    EXPECT_FLOAT_EQ(camera->calcFovY(60.0f), 1.0f);
    camera->_bHasAnim = false;
    expectVector(camera->calcPosition(30.0f), 0.0f, 0.0f, 10.0f, "not animated");
    EXPECT_FLOAT_EQ(camera->calcFovY(60.0f), 0.8f);
}

TEST(CustomParameter, CurveWhenAnimatedElseDefault)
{
    Owned<pelo::CustomParameter> animated(
        customParameter("speed", 7.0f, rampCurve(0.0f, 2.0f, 10.0f)));
    // Frame 5 is half way along a ramp from 0 to 2, giving 1, which cannot be confused with the
    // default of 7.
    EXPECT_FLOAT_EQ(animated->calcValue(5.0f), 1.0f);
    animated->_bHasAnim = false;
    EXPECT_FLOAT_EQ(animated->calcValue(5.0f), 7.0f);
    Owned<pelo::CustomParameter> noCurve(customParameter("still", 3.0f));
    noCurve->_bHasAnim = true; // animated but without a first curve: the default
    EXPECT_FLOAT_EQ(noCurve->calcValue(5.0f), 3.0f);
}

TEST(SceneElementProperty, DeepCopiesAreIndependentShallowCopiesShareCurves)
{
    Owned<pelo::ModelNodeProperty> model(nodeProperty<pelo::ModelNodeProperty>("body", true));
    model->_shaderNameVec.setArraySize(2);
    model->_shaderNameVec[0].set("skin");
    model->_shaderNameVec[1].set("metal");
    model->_defaultRGBAVec.setArraySize(1);
    model->_defaultRGBAVec[0] = {0.25f, 0.5f, 0.75f, 1.0f};

    Owned<morvane::Object> deep(morvane::ClassObject::clone(model.get(), true));
    auto* copy = pelo::ModelNodeProperty::dynamicCast(deep.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->_name.getText(), "body");
    ASSERT_EQ(copy->_shaderNameVec.getSize(), 2);
    EXPECT_STREQ(copy->_shaderNameVec[1].getText(), "metal");
    EXPECT_EQ(copy->_defaultRGBAVec[0], model->_defaultRGBAVec[0]);
    EXPECT_EQ(copy->_translation, model->_translation);
    ASSERT_EQ(copy->_curveVector.getSize(), model->_curveVector.getSize());
    // Equal pointers would mean one curve with two holders, and the edit to the source below would
    // then show up in the copy.
    EXPECT_NE(copy->_curveVector[0], model->_curveVector[0]) << "a deep copy clones the curves";
    EXPECT_EQ(copy->calcTranslation(30.0f), model->calcTranslation(30.0f));
    EXPECT_EQ(copy->_curveVector[1], nullptr) << "empty slots stay empty";

    // Changing the source afterwards leaves the deep copy alone.
    model->_shaderNameVec[0].set("glass");
    // Changes the value of the ramp's last key from 60 to 1000 in the source. The deep copy must
    // still give 60 at frame 60.
    static_cast<pelo::AnimCurveFloat*>(model->_curveVector[0])->_keyVec[1].value = 1000.0f;
    EXPECT_STREQ(copy->_shaderNameVec[0].getText(), "skin");
    EXPECT_NEAR(copy->calcTranslation(60.0f).x, 60.0f, 1e-4f);

    Owned<morvane::Object> shallow(morvane::ClassObject::clone(model.get(), false));
    auto* shared = pelo::ModelNodeProperty::dynamicCast(shallow.get());
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->_curveVector[0], model->_curveVector[0]);
    // The two references are the source's and the shallow copy's. The deep copy adds none, as it
    // holds a clone.
    EXPECT_EQ(model->_curveVector[0]->getReferenceCount(), 2);
}

// A list holds one reference to each curve placed in it, on top of the one held by the test.
// Setting slot 5 grows the list to six entries and must carry over the curve in slot 0.
TEST(SceneElementProperty, SetCurveGrowsTheListAndKeepsItsCurves)
{
    Owned<pelo::SceneNodeProperty> node(create<pelo::SceneNodeProperty>());
    Owned<pelo::AnimCurveFloat> a(rampCurve(0.0f, 1.0f, 1.0f));
    Owned<pelo::AnimCurveFloat> b(rampCurve(0.0f, 2.0f, 1.0f));
    node->setCurve(0, a.get());
    node->setCurve(5, b.get());
    ASSERT_EQ(node->_curveVector.getSize(), 6);
    EXPECT_EQ(node->_curveVector[0], a.get());
    EXPECT_EQ(node->_curveVector[5], b.get());
    EXPECT_EQ(a->getReferenceCount(), 2);
    node->setCurve(0, nullptr);
    // Replacing the curve with null gives up the list's reference, leaving only the one held by
    // the test.
    EXPECT_EQ(a->getReferenceCount(), 1);
    EXPECT_EQ(node->getCurve(0), nullptr);
    // Reading past the end gives null and needs no size check by the caller.
    EXPECT_EQ(node->getCurve(99), nullptr);
}
