// The generated companions of reflected classes: names, libraries, defaults, abstract classes,
// field classes and the contract checks of the macros' statics.

#include "core/morvane/Reflection.h"

#include "core/morvane/ClassObject.h"
#include "core/morvane/ObjectSystem.h"
#include "core/morvane/PrimitiveField.h"
#include "tests/core/morvane/ObjectTestSupport.h"
#include "tests/core/morvane_testlib/AllTypes.h"
#include "tests/core/morvane_testlib/GlobalProbe.h"
#include "tests/core/morvane_testlib/LibMorvaneTest.h"
#include "tests/core/morvane_testlib/Part.h"
#include "tests/core/morvane_testlib/Shape.h"
#include "tests/core/morvane_testlib/Vehicle.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

using morvane::ClassObject;
using morvane::FieldObject;
using morvane::Object;
using morvane_test::AllTypes;
using morvane_test::Part;
using morvane_test::Point2;
using morvane_test::Shape;
using morvane_test::Square;
using morvane_test::Vehicle;
using morvane_test::Wheel;
using morvanetest::make;

TEST(ReflectionNames, ClassesAndFieldClassesAreNamedByNamespaceAndMember)
{
    EXPECT_EQ(std::string(Vehicle::getClassObject()->getClassName()), "morvane_test::Vehicle");
    EXPECT_EQ(std::string(GlobalProbe::getClassObject()->getClassName()), "GlobalProbe");

    // A field class is named after the namespace of the owning class, the member and the ending
    // "Field". The class itself does not appear in the name, so two classes of one namespace can
    // produce the same name.
    const FieldObject* speed = Vehicle::getClassObject()->getFieldByName("speed");
    EXPECT_EQ(std::string(speed->getRTTI()->getClassName()), "morvane_test::speedField");
    EXPECT_EQ(speed->getRTTI()->getSuperClass(), morvane::PrimitiveField<float>::getClassObject());
    EXPECT_EQ(speed->getRTTI()->getLibrary(), morvane_test::LibMorvaneTest::getLibrary());
    EXPECT_TRUE(speed->getRTTI()->isConcrete());
    EXPECT_EQ(speed->getRTTI()->getFirstField(), nullptr) << "a field class has no fields";

    const FieldObject* level = GlobalProbe::getClassObject()->getFieldByName("level");
    // Without a namespace there is no prefix either.
    EXPECT_EQ(std::string(level->getRTTI()->getClassName()), "levelField");
    EXPECT_EQ(Vehicle::getClassObject()->getLibrary(), morvane_test::LibMorvaneTest::getLibrary());
    EXPECT_EQ(Vehicle::getClassObject()->getClassRequirement(), 1);
}

TEST(ReflectionNames, MembersOfTheSameNameInTwoClassesGetTwoFieldClasses)
{
    const FieldObject* partId = Part::getClassObject()->getFieldByName("id");
    const FieldObject* squareId = Square::getClassObject()->getFieldByName("id");
    ASSERT_TRUE(partId && squareId);
    // The class objects are what tells the two apart, as their names are equal. Compare field
    // classes by pointer, not by name.
    EXPECT_NE(partId->getRTTI(), squareId->getRTTI());
    EXPECT_EQ(std::string(partId->getRTTI()->getClassName()), "morvane_test::idField");
    EXPECT_EQ(std::string(squareId->getRTTI()->getClassName()), "morvane_test::idField");
    // The lookup can give back only one of the two, and which one is left open on purpose of the
    // check below; code must not rely on either.
    const ClassObject* byName = Object::getObjectSystem()->getClassByName("morvane_test::idField");
    EXPECT_TRUE(byName == partId->getRTTI() || byName == squareId->getRTTI());

    // Each field class casts only its own field.
    EXPECT_EQ(partId->getRTTI()->dynamicCast(static_cast<const Object*>(partId)), partId);
    EXPECT_EQ(partId->getRTTI()->dynamicCast(static_cast<const Object*>(squareId)), nullptr);
    EXPECT_EQ(partId->getRTTI()->dynamicCast(static_cast<const Object*>(nullptr)), nullptr);
}

TEST(ReflectionFieldClasses, CreateNewUnattachedFieldsOfTheSameState)
{
    const FieldObject* registered = Part::getClassObject()->getFieldByName("id");
    const ClassObject* fieldClass = registered->getRTTI();
    // Each call gives a new field object with a reference count of 1, which the holder made by
    // own() takes over.
    auto first = morvanetest::own(fieldClass->_create());
    // The extra arguments change nothing: the loop expects the same name, type and missing owner
    // from both objects.
    auto second = morvanetest::own(fieldClass->_create("ignored", 42));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    for (const Object* created : {first.get(), second.get()}) {
        const FieldObject* field = FieldObject::dynamicCast(created);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->getRTTI(), fieldClass);
        EXPECT_EQ(field->getReferenceCount(), 1);
        EXPECT_EQ(std::string(field->getFieldName()), "id");
        EXPECT_EQ(std::string(field->getTypeName()), "s32");
        // A created field is not tied to a class; the last check confirms that Part has not gained
        // fields by it.
        EXPECT_EQ(field->getOwner(), nullptr);
    }
    EXPECT_EQ(Part::getClassObject()->getNumFields(), 2) << "the class keeps its own fields only";
}

TEST(ReflectionDefaults, CreationGivesEveryMemberItsDefault)
{
    // No member is touched between creation and the checks, so each value is the declared default.
    auto types = make<AllTypes>();
    EXPECT_EQ(types->vLong, -7);
    EXPECT_EQ(types->vULong, 7ul);
    EXPECT_EQ(types->vInt, -70000);
    EXPECT_EQ(types->vUInt, 70000u);
    EXPECT_EQ(types->vShort, -300);
    EXPECT_EQ(types->vUShort, 300);
    EXPECT_EQ(types->vSChar, -5);
    EXPECT_EQ(types->vUChar, 5);
    EXPECT_EQ(types->vFloat, 1.5f);
    EXPECT_TRUE(types->vBool);
    EXPECT_TRUE(types->vString.isEmpty());
    EXPECT_EQ(types->vImage.getSize(), 0u);
    EXPECT_EQ(types->vPoint, (Point2{1.0f, 2.0f}));
    EXPECT_EQ(types->aString.getSize(), 0);

    auto vehicle = make<Vehicle>();
    EXPECT_EQ(vehicle->speed, 12.5f);
    EXPECT_EQ(vehicle->engine, nullptr);
    EXPECT_EQ(vehicle->wheels.getSize(), 0);

    auto wheel = make<Wheel>();
    EXPECT_EQ(wheel->radius, 0.35f);
    EXPECT_EQ(wheel->id, 0) << "the super class level is cultivated too";
}

TEST(ReflectionDefaults, CultivateResetsAMemberToItsDefault)
{
    auto vehicle = make<Vehicle>();
    vehicle->speed = 99.0f;
    vehicle->label.set("changed");
    // Works on a live object and overwrites what the caller has set, so it suits a reset but not
    // an object whose values matter.
    Vehicle::getClassObject()->cultivate(vehicle.get());
    EXPECT_EQ(vehicle->speed, 12.5f);
    EXPECT_TRUE(vehicle->label.isEmpty());
}

TEST(ReflectionAbstract, AnAbstractClassHasAClassObjectButNoInstances)
{
    const ClassObject* shape = Shape::getClassObject();
    EXPECT_FALSE(shape->isConcrete());
    // Creation fails quietly with null, both through the class object and through the static
    // function, while the field list stays usable because subclasses inherit from it.
    EXPECT_EQ(shape->_create(), nullptr);
    EXPECT_EQ(Shape::_create(), nullptr);
    EXPECT_NE(shape->getFieldByName("scale"), nullptr);

    auto square = make<Square>();
    ASSERT_NE(square, nullptr);
    EXPECT_TRUE(Square::getClassObject()->isConcrete());
    EXPECT_EQ(square->area(), 4.0f) << "side 2 by the inherited default scale 1";
    // Casting to an abstract class works even though it cannot create instances.
    EXPECT_EQ(Shape::dynamicCast(square.get()), square.get());
    EXPECT_TRUE(Square::getClassObject()->isSubClassOf(shape));

    // Destroy through an abstract class does nothing.
    shape->destroy(square.get());
    // The object is still held by its owner here, and the unchanged count shows that the call
    // above has not released it.
    EXPECT_EQ(square->getReferenceCount(), 1);
}

TEST(ReflectionAbstract, CloningKeepsTheConcreteClass)
{
    auto square = make<Square>();
    square->side = 3.0f;
    auto copy = morvanetest::own(ClassObject::clone(square.get(), true));
    ASSERT_NE(copy, nullptr);
    // The clone is made through a base pointer, so its class has to come from the object and not
    // from the static type.
    EXPECT_EQ(copy->getRTTI(), Square::getClassObject());
    // Side 3 at scale 1 gives 9. A copy with the default side 2 would give 4, so this also proves
    // that the value was copied.
    EXPECT_EQ(static_cast<Square*>(copy.get())->area(), 9.0f);
}

namespace {

// A death test matches its pattern against the standard error of the child process, so the message
// has to go there and be flushed before the signal ends the process.
void reportToStandardError(nuvo::ErrorLevel, const char* message)
{
    std::fputs(message, stderr);
    std::fflush(stderr);
}

} // namespace

// GoogleTest runs suites whose names end in DeathTest before the others, so keep the ending.
TEST(ReflectionContractDeathTest, AClassObjectAskedForBeforeRegistrationFailsTheAssertion)
{
    // The block runs in a child process. The handler and the unregistered class therefore vanish
    // with it, and the other tests still find Vehicle registered.
    EXPECT_EXIT(
        {
            nuvo::Platform::setDiagnosisHandler(&reportToStandardError);
            Vehicle::unregisterClass();
            Vehicle::getClassObject();
        },
        ::testing::KilledBySignal(SIGTRAP), "assert failed : .*class not registrated \\?");
}

TEST(ReflectionContract, AnUnregisteredClassCreatesAndCastsNothing)
{
    // Created first, since the class can make no instances once it is unregistered.
    auto vehicle = make<Vehicle>();
    // Kept by hand because unregistering takes the pointer away from the class.
    ClassObject* saved = Vehicle::__pClassObject;
    Vehicle::unregisterClass();
    // Unlike getClassObject(), which asserts, creation and casting answer null when the class is
    // missing.
    EXPECT_EQ(Vehicle::_create(), nullptr);
    EXPECT_EQ(Vehicle::dynamicCast(vehicle.get()), nullptr);
    // Puts the class back for later tests in the same process and before the vehicle is released
    // at the end of the scope. The checks above are EXPECT and not ASSERT, so a failure still gets
    // here.
    Vehicle::__pClassObject = saved;
    EXPECT_EQ(Vehicle::dynamicCast(vehicle.get()), vehicle.get());
}
