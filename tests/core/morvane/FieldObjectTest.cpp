/*
 * Checks the field objects that describe the members of the test class Vehicle: their names,
 * storage, kind, link strength and type checks. Most tests look up a field through the class
 * object and only read it, since that object belongs to the class and other tests see it too.
 * Tests that change a field make a fresh one of the same concrete class through its RTTI instead.
 * The last tests cover the casts between field kinds and the abstract classes behind those kinds.
 */
#include "core/morvane/FieldObject.h"

#include "core/morvane/ArrayField.h"
#include "core/morvane/ClassObject.h"
#include "core/morvane/ObjectArrayField.h"
#include "core/morvane/ObjectField.h"
#include "core/morvane/PrimitiveField.h"
#include "tests/core/morvane/ObjectTestSupport.h"
#include "tests/core/morvane_testlib/Part.h"
#include "tests/core/morvane_testlib/Vehicle.h"

#include <gtest/gtest.h>

#include <string>

using morvane::ArrayFieldAbstract;
using morvane::ClassObject;
using morvane::FieldObject;
using morvane::Object;
using morvane::ObjectArrayFieldAbstract;
using morvane::ObjectFieldAbstract;
using morvane::PrimitiveFieldAbstract;
using morvane_test::Part;
using morvane_test::Vehicle;
using morvane_test::Wheel;
using morvanetest::own;

namespace {

// The result is the field registered with the class, handed out as const; use freshField for
// anything that sets a name or target.
const FieldObject* vehicleField(const char* name)
{
    return Vehicle::getClassObject()->getFieldByName(name);
}

// A fresh field object of the same member, not attached to any class: free to rename.
template <class FIELD>
morvanetest::Owned<FIELD> freshField(const char* member)
{
    // The registered field's RTTI is the concrete class of that one member, so creating from it
    // gives a second field that describes the same member. The cast yields null if FIELD is the
    // wrong kind for the member, hence the null checks in the callers.
    Object* created = vehicleField(member)->getRTTI()->_create();
    return own(FIELD::dynamicCast(created));
}

// Building a std::string from a null pointer is undefined, so null becomes a visible word. With
// both sides of a comparison passed through here, null matches null and differs from an empty
// name.
std::string text(const char* value)
{
    return value ? value : "(null)";
}

} // namespace

TEST(FieldObjectNames, TypeNamesLoseTheirQualification)
{
    struct Case
    {
        const char* name;
        const char* given;
        const char* stored;
    };
    // What follows the last colon is stored: "a::b::ObjectVector" gives "ObjectVector", and
    // "morvane::" leaves an empty string. Null stays null and does not turn into an empty name.
    const Case cases[] = {
        {"qualified", "morvane::Vector", "Vector"},
        {"plain", "u16", "u16"},
        {"twoLevels", "a::b::ObjectVector", "ObjectVector"},
        {"endsInColon", "morvane::", ""},
        {"null", nullptr, nullptr},
    };
    auto field = freshField<PrimitiveFieldAbstract>("speed");
    ASSERT_NE(field, nullptr);
    // One field takes all the names in turn, so each case also replaces the name stored by the
    // case before it.
    for (const Case& c : cases) {
        field->setTypeName(c.given);
        EXPECT_EQ(text(field->getTypeName()), text(c.stored)) << c.name;
    }
    field->setFieldName("renamed");
    EXPECT_EQ(text(field->getFieldName()), "renamed");
    field->setFieldName(nullptr);
    EXPECT_EQ(field->getFieldName(), nullptr);
}

TEST(FieldObjectNames, ArrayElementNamesAreCutObjectArrayElementNamesKeptWhole)
{
    auto array = freshField<ArrayFieldAbstract>("codes");
    auto objects = freshField<ObjectArrayFieldAbstract>("wheels");
    ASSERT_NE(array, nullptr);
    ASSERT_NE(objects, nullptr);
    // Both fields get the same qualified name, so the difference in the results comes from the
    // field kind alone.
    array->setArgTypeName("_sSerial::_sShape");
    objects->setArgTypeName("_sSerial::_sShape");
    EXPECT_EQ(text(array->getArgTypeName()), "_sShape");
    EXPECT_EQ(text(objects->getArgTypeName()), "_sSerial::_sShape");
}

TEST(FieldObjectCreation, AFreshFieldIsNamedByItsMemberAndBelongsToNoClass)
{
    auto field = freshField<ObjectArrayFieldAbstract>("wheels");
    ASSERT_NE(field, nullptr);
    // The single reference is the one now held by the owning wrapper.
    EXPECT_EQ(field->getReferenceCount(), 1);
    EXPECT_EQ(text(field->getFieldName()), "wheels");
    EXPECT_EQ(text(field->getTypeName()), "ObjectVector");
    EXPECT_EQ(text(field->getArgTypeName()), "Wheel");
    EXPECT_EQ(field->getElementClass(), Wheel::getClassObject());
    EXPECT_EQ(field->getOwner(), nullptr);
    EXPECT_EQ(field->getNext(), nullptr);
    EXPECT_EQ(field->getRTTI(), vehicleField("wheels")->getRTTI());
}

TEST(FieldObjectSchema, RequirementStorageSizeAndTypeOfEachMember)
{
    struct Case
    {
        const char* member;
        int requirement;
        int storageSize;
        const char* typeName;
        const ClassObject* kind;
    };
    // The storage size is 4 for the f32 and 2 for an object id; the string and the three vectors
    // report 0. The kind column names the abstract base, as the RTTI of a field is a concrete
    // class below it.
    const Case cases[] = {
        {"speed", 1, 4, "f32", PrimitiveFieldAbstract::getClassObject()},
        {"label", 0, 0, "String", PrimitiveFieldAbstract::getClassObject()},
        {"engine", 1, 2, "ObjectId", ObjectFieldAbstract::getClassObject()},
        {"spare", 0, 2, "ObjectId", ObjectFieldAbstract::getClassObject()},
        {"wheels", 1, 0, "ObjectVector", ObjectArrayFieldAbstract::getClassObject()},
        {"favourites", 0, 0, "ObjectVector", ObjectArrayFieldAbstract::getClassObject()},
        {"codes", 0, 0, "Vector", ArrayFieldAbstract::getClassObject()},
    };
    for (const Case& c : cases) {
        const FieldObject* field = vehicleField(c.member);
        ASSERT_NE(field, nullptr) << c.member;
        EXPECT_EQ(field->getFieldRequirement(), c.requirement) << c.member;
        EXPECT_EQ(field->getStorageSize(), c.storageSize) << c.member;
        EXPECT_EQ(text(field->getTypeName()), c.typeName) << c.member;
        EXPECT_TRUE(field->getRTTI()->isSubClassOf(c.kind)) << c.member;
        EXPECT_TRUE(field->getRTTI()->isSubClassOf(FieldObject::getClassObject())) << c.member;
    }
}

TEST(FieldObjectSchema, StrengthAndTargetOfReferences)
{
    const auto* engine = ObjectFieldAbstract::dynamicCast(vehicleField("engine"));
    const auto* spare = ObjectFieldAbstract::dynamicCast(vehicleField("spare"));
    const auto* wheels = ObjectArrayFieldAbstract::dynamicCast(vehicleField("wheels"));
    const auto* favourites = ObjectArrayFieldAbstract::dynamicCast(vehicleField("favourites"));
    ASSERT_TRUE(engine && spare && wheels && favourites);
    EXPECT_TRUE(engine->isStrongLink());
    EXPECT_FALSE(spare->isStrongLink());
    EXPECT_TRUE(wheels->isStrongLink());
    EXPECT_FALSE(favourites->isStrongLink());
    EXPECT_EQ(engine->getTargetClass(), Part::getClassObject());
    EXPECT_EQ(favourites->getElementClass(), Part::getClassObject());
    // A cast to the wrong kind gives null, which is what makes the combined null check above
    // meaningful.
    EXPECT_EQ(ObjectFieldAbstract::dynamicCast(vehicleField("speed")), nullptr);
}

TEST(FieldObjectSchema, TypeSafetyOfReferences)
{
    const auto* engine = ObjectFieldAbstract::dynamicCast(vehicleField("engine"));
    const auto* wheels = ObjectArrayFieldAbstract::dynamicCast(vehicleField("wheels"));
    auto part = morvanetest::make<Part>();
    auto wheel = morvanetest::make<Wheel>();
    auto vehicle = morvanetest::make<Vehicle>();
    struct Case
    {
        const char* name;
        bool engine;
        bool wheels;
        const Object* object;
    };
    // The engine field targets Part and the wheels field targets Wheel. A Wheel therefore passes
    // both checks, being a Part too, while a plain Part passes for engine and fails for wheels.
    // The raw pointers stay valid because the owners above outlive the table.
    const Case cases[] = {
        {"nullObject", false, false, nullptr},
        {"targetClass", true, false, part.get()},
        {"subClassOfTarget", true, true, wheel.get()},
        {"unrelatedClass", false, false, vehicle.get()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine->isTypeSafe(c.object), c.engine) << c.name;
        EXPECT_EQ(wheels->isTypeSafe(c.object), c.wheels) << c.name;
    }
    // Here the class itself is asked about, with no instance. The cast below gives the null the
    // type of a class pointer.
    EXPECT_TRUE(engine->isTypeSafe(Part::getClassObject()));
    EXPECT_FALSE(engine->isTypeSafe(static_cast<const ClassObject*>(nullptr)));

    // The target is cleared on a fresh field, since the registered one must keep its target for
    // the other tests.
    auto untargeted = freshField<ObjectFieldAbstract>("engine");
    untargeted->setTargetClass(nullptr);
    EXPECT_FALSE(untargeted->isTypeSafe(part.get())) << "nothing is type-safe without a target";
}

TEST(FieldObjectCasts, KindCastsAcceptTheirOwnKindOnly)
{
    const FieldObject* speed = vehicleField("speed");
    EXPECT_NE(PrimitiveFieldAbstract::dynamicCast(speed), nullptr);
    EXPECT_EQ(ArrayFieldAbstract::dynamicCast(speed), nullptr);
    EXPECT_EQ(ObjectArrayFieldAbstract::dynamicCast(speed), nullptr);
    EXPECT_NE(FieldObject::dynamicCast(speed), nullptr);
    auto part = morvanetest::make<Part>();
    // A Part is an Object but no field, so the cast refuses it; a null object gives null as well.
    EXPECT_EQ(FieldObject::dynamicCast(part.get()), nullptr);
    EXPECT_EQ(FieldObject::dynamicCast(static_cast<Object*>(nullptr)), nullptr);
}

TEST(FieldObjectKinds, KindClassesAreAbstract)
{
    const ClassObject* kinds[] = {
        FieldObject::getClassObject(), PrimitiveFieldAbstract::getClassObject(),
        ArrayFieldAbstract::getClassObject(), ObjectFieldAbstract::getClassObject(),
        ObjectArrayFieldAbstract::getClassObject()};
    // The names run parallel to the classes above and are matched by index, so both lists must
    // keep the same order and length.
    const char* names[] = {"morvane::FieldObject", "morvane::PrimitiveFieldAbstract",
                           "morvane::ArrayFieldAbstract", "morvane::ObjectFieldAbstract",
                           "morvane::ObjectArrayFieldAbstract"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(std::string(kinds[i]->getClassName()), names[i]);
        EXPECT_FALSE(kinds[i]->isConcrete()) << names[i];
        // With no concrete class there is nothing to instantiate: both forms of creation return
        // null.
        EXPECT_EQ(kinds[i]->_create(), nullptr) << names[i];
        EXPECT_EQ(kinds[i]->_create("x", 1), nullptr) << names[i];
    }
    EXPECT_EQ(FieldObject::getClassObject()->getSuperClass(), Object::getClassObject());
    EXPECT_EQ(ObjectFieldAbstract::getClassObject()->getSuperClass(),
              FieldObject::getClassObject());
}
