/*
 * Checks the run-time class descriptors behind the object types: their place in the class tree,
 * their names and field lists, and the casts, clones and copies that depend on them. The linking
 * and naming tests work on bare ClassObject values built on the stack; the others ask the test
 * library's classes for their descriptors and mostly run on instances of them. Cast and copy
 * follow the same tree relation: an object is accepted where its class is the wanted class or lies
 * below it. For a copy the wanted class is that of the source, which is passed second, after the
 * target.
 */
#include "core/morvane/ClassObject.h"

#include "core/morvane/FieldObject.h"
#include "core/morvane/Libmorvane.h"
#include "core/morvane/Object.h"
#include "tests/core/morvane/ObjectTestSupport.h"
#include "tests/core/morvane_testlib/Part.h"
#include "tests/core/morvane_testlib/Shape.h"
#include "tests/core/morvane_testlib/Vehicle.h"

#include <gtest/gtest.h>

#include <string>

using morvane::ClassObject;
using morvane::Object;
using morvane_test::Part;
using morvane_test::Square;
using morvane_test::Vehicle;
using morvane_test::Wheel;
using morvanetest::DiagnosisLog;
using morvanetest::make;

// The two relations treat equality differently: a class counts as its own subclass but not as its
// own superclass. Two classes for which both answers are false are therefore unrelated, and a null
// class gives that same pair of answers.
TEST(ClassObjectTree, SubAndSuperClassRelations)
{
    const ClassObject* root = Object::getClassObject();
    const ClassObject* part = Part::getClassObject();
    const ClassObject* wheel = Wheel::getClassObject();
    const ClassObject* vehicle = Vehicle::getClassObject();
    struct Case
    {
        const char* name;
        const ClassObject* a;
        const ClassObject* b;
        bool sub;
        bool super;
    };
    const Case cases[] = {
        {"itself", part, part, true, false},
        {"childOfParent", wheel, part, true, false},
        {"parentOfChild", part, wheel, false, true},
        {"grandchildOfRoot", wheel, root, true, false},
        {"rootOfGrandchild", root, wheel, false, true},
        {"siblings", vehicle, part, false, false},
        {"null", part, nullptr, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a->isSubClassOf(c.b), c.sub) << c.name;
        EXPECT_EQ(c.a->isSuperClassOf(c.b), c.super) << c.name;
    }
    EXPECT_EQ(wheel->getSuperClass(), part);
    EXPECT_EQ(root->getSuperClass(), nullptr);
}

// A new subclass goes to the head of the parent's list and points to the former head as its
// sibling. After associating first and then second, the list reads second, first.
TEST(ClassObjectTree, AssociateListsSubClassesNewestFirstAndDissociateUnlinks)
{
    ClassObject parent;
    ClassObject first;
    ClassObject second;
    ClassObject::associateClass(&parent, &first);
    ClassObject::associateClass(&parent, &second);
    EXPECT_EQ(parent.getFirstSubClass(), &second);
    EXPECT_EQ(second.getNextSibling(), &first);
    EXPECT_EQ(first.getSuperClass(), &parent);

    // Taking out the head must move the parent on to first and also clear both links of second, or
    // the removed class would still lead into a tree it has left.
    ClassObject::dissociateClass(&parent, &second);
    EXPECT_EQ(parent.getFirstSubClass(), &first);
    EXPECT_EQ(second.getSuperClass(), nullptr);
    EXPECT_EQ(second.getNextSibling(), nullptr);
    ClassObject::dissociateClass(&parent, &first);
    EXPECT_EQ(parent.getFirstSubClass(), nullptr);
}

TEST(ClassObjectNames, APlainClassObjectIsTheRootClassInTheObjectSystemsLibrary)
{
    ClassObject plain;
    EXPECT_EQ(plain.getClassName(), std::string("morvane::Object"));
    EXPECT_EQ(plain.getLibrary(), morvane::Libmorvane::getLibrary());
    EXPECT_EQ(plain.getClassRequirement(), 1);
    EXPECT_TRUE(plain.isConcrete());
    EXPECT_EQ(plain.getFirstField(), nullptr);
}

TEST(ClassObjectNames, SetAndTemplateNames)
{
    ClassObject classObject;
    classObject.setClassName("probe::Named");
    EXPECT_EQ(classObject.getClassName(), std::string("probe::Named"));
    // A null name removes the name, yet getClassName still returns an empty string and not null,
    // so callers can build a std::string from it without a check.
    classObject.setClassName(nullptr);
    EXPECT_FALSE(classObject.hasClassName());
    EXPECT_EQ(classObject.getClassName(), std::string(""));

    classObject.setTemplateClassName("morvane::ArrayField", "_sSerial::_sColor8");
    EXPECT_EQ(classObject.getClassName(), std::string("morvane::ArrayField<_sSerial::_sColor8>"));

    // The full name would take 24 characters up to the bracket, 400 for the argument and 1 to
    // close, 425 in all. It is cut to 255, which leaves 231 after the bracket. How the cut name
    // ends is not checked here.
    const std::string longArgument(400, 'x');
    classObject.setTemplateClassName("morvane::PrimitiveField", longArgument.c_str());
    const std::string cut = classObject.getClassName();
    EXPECT_EQ(cut.size(), 255u);
    EXPECT_EQ(cut.substr(0, 24), "morvane::PrimitiveField<");
}

// A refused cast gives null, and so does a null object, even from the root class that takes every
// other object here. An accepted cast returns the same address, so the result needs no reference
// of its own.
TEST(ClassObjectCasts, TheRootClassAcceptsEverythingASubClassOnlyItsInstances)
{
    auto part = make<Part>();
    auto wheel = make<Wheel>();
    auto vehicle = make<Vehicle>();
    const ClassObject* root = Object::getClassObject();
    EXPECT_EQ(root->dynamicCast(static_cast<Object*>(nullptr)), nullptr);
    EXPECT_EQ(root->dynamicCast(vehicle.get()), vehicle.get());

    const ClassObject* wheelClass = Wheel::getClassObject();
    EXPECT_EQ(wheelClass->dynamicCast(wheel.get()), wheel.get());
    EXPECT_EQ(wheelClass->dynamicCast(part.get()), nullptr);
    EXPECT_EQ(wheelClass->dynamicCast(static_cast<Object*>(nullptr)), nullptr);
    EXPECT_EQ(Part::getClassObject()->dynamicCast(static_cast<const Object*>(wheel.get())),
              wheel.get());

    EXPECT_EQ(Part::dynamicCast(wheel.get()), wheel.get());
    EXPECT_EQ(Wheel::dynamicCast(part.get()), nullptr);
    EXPECT_EQ(Vehicle::dynamicCast(static_cast<const Object*>(part.get())), nullptr);
}

TEST(ClassObjectFields, FieldsAreListedInDeclarationOrderAndFoundOnTheirOwnLevelOnly)
{
    const ClassObject* wheel = Wheel::getClassObject();
    EXPECT_NE(wheel->getFieldByName("radius"), nullptr);
    EXPECT_EQ(wheel->getFieldByName("id"), nullptr)
        << "a super class's field is not the class's own";
    EXPECT_NE(Part::getClassObject()->getFieldByName("id"), nullptr);
    EXPECT_EQ(wheel->getFieldByName(nullptr), nullptr);
    // A name that is only the beginning of a field's name must not match: the whole name is
    // compared.
    EXPECT_EQ(wheel->getFieldByName("radiu"), nullptr);

    const char* order[] = {"speed", "label", "engine", "spare", "wheels", "favourites", "codes"};
    const morvane::FieldObject* field = Vehicle::getClassObject()->getFirstField();
    // Follows the list link by link. The assertion inside the loop stops the test before a list
    // that is too short is dereferenced, and the null check after it catches one that is too long.
    for (const char* name : order) {
        ASSERT_NE(field, nullptr) << name;
        EXPECT_EQ(field->getFieldName(), std::string(name));
        EXPECT_EQ(field->getOwner(), Vehicle::getClassObject());
        field = field->getNext();
    }
    EXPECT_EQ(field, nullptr);
    EXPECT_EQ(Vehicle::getClassObject()->getNumFields(), 7);
}

TEST(ClassObjectClone, OfNullIsNull)
{
    EXPECT_EQ(ClassObject::clone(nullptr, false), nullptr);
    EXPECT_EQ(ClassObject::clone(nullptr, true), nullptr);
}

TEST(ClassObjectClone, OfPlainValuesGivesAnEqualIndependentObject)
{
    auto square = make<Square>();
    square->side = 4.0f;
    square->scale = 0.5f;
    auto copy = morvanetest::own(static_cast<Square*>(ClassObject::clone(square.get(), false)));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), square.get());
    // The count is still 1 once own holds the copy, so clone hands its caller exactly one
    // reference and own adds none.
    EXPECT_EQ(copy->getReferenceCount(), 1);
    EXPECT_EQ(copy->getRTTI(), Square::getClassObject());
    EXPECT_EQ(copy->side, 4.0f);
    EXPECT_EQ(copy->scale, 0.5f) << "the super class's fields are copied too";
    // Writing to the copy afterwards shows that the two objects do not share their storage.
    copy->side = 1.0f;
    EXPECT_EQ(square->side, 4.0f);
}

TEST(ClassObjectClone, RunsUserCopyLastOnTheNewObject)
{
    auto part = make<Part>();
    part->name.set("crank");
    auto copy = morvanetest::own(static_cast<Part*>(ClassObject::clone(part.get(), true)));
    // The counter is 1 on the copy and stays 0 on the source: the hook runs once, and on the new
    // object.
    EXPECT_EQ(copy->userCopies, 1);
    EXPECT_EQ(std::string(copy->name.getText()), "crank");
    EXPECT_EQ(part->userCopies, 0);
}

TEST(ClassObjectCopy, CopiesOntoAnObjectOfTheSourceClassOrBelowOnly)
{
    auto part = make<Part>();
    part->id = 77;
    auto wheel = make<Wheel>();
    // A wheel has all the fields of a part, so a part can be copied onto it; the wheel's own
    // fields have no counterpart in the source.
    EXPECT_TRUE(ClassObject::shallowCopy(wheel.get(), part.get()));
    EXPECT_EQ(wheel->id, 77);

    auto vehicle = make<Vehicle>();
    DiagnosisLog log;
    // Vehicle and Part are siblings below the root, so neither has the other's fields and the copy
    // is refused with a diagnosis that names the source class first.
    EXPECT_FALSE(ClassObject::deepCopy(vehicle.get(), part.get()));
    EXPECT_TRUE(
        log.contains("cannot copy class <morvane_test::Part> onto class <morvane_test::Vehicle>"));
    EXPECT_FALSE(ClassObject::deepCopy(part.get(), wheel.get()))
        << "a part lacks the wheel's fields";
    // A null on either side is reported as a failed copy.
    EXPECT_FALSE(ClassObject::shallowCopy(nullptr, part.get()));
    EXPECT_FALSE(ClassObject::shallowCopy(part.get(), nullptr));
}
