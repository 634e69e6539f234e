/*
 * Checks the life of counted objects: creation leaves the count at one, link and unlink move it,
 * and the unlink that reaches zero runs the pre-destroy step. The creator holds that first count,
 * so a test gives it back with unlink or ends the object with destroy. Part's counters are static
 * and outlive a single test, so they are compared with a value saved beforehand, not with a fixed
 * number.
 */
#include "core/morvane/Object.h"

#include "core/morvane/ClassObject.h"
#include "core/morvane/ObjectSystem.h"
#include "tests/core/morvane/ObjectTestSupport.h"
#include "tests/core/morvane_testlib/Part.h"

#include <gtest/gtest.h>

using morvane::ClassObject;
using morvane::Object;
using morvane_test::Part;
using morvane_test::Wheel;

TEST(ObjectLife, ACreatedObjectHasCountOneItsClassAndRanPostCreate)
{
    const int created = Part::_nPostCreate;
    Part* part = Part::_create();
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getReferenceCount(), 1);
    EXPECT_EQ(part->getRTTI(), Part::getClassObject());
    EXPECT_EQ(Part::_nPostCreate, created + 1);
    part->unlink();
}

TEST(ObjectLife, TheLastUnlinkRunsPreDestroyOnceAndDestroys)
{
    Part* part = Part::_create();
    // Saved before the count moves. After the unlink that returns 0 the object is gone, so the
    // last check reads the static counter and not the object.
    const int destroyed = Part::_nPreDestroy;
    EXPECT_EQ(part->link(), part);
    EXPECT_EQ(part->getReferenceCount(), 2);
    EXPECT_EQ(part->unlink(), 1);
    EXPECT_EQ(Part::_nPreDestroy, destroyed);
    EXPECT_EQ(part->unlink(), 0);
    EXPECT_EQ(Part::_nPreDestroy, destroyed + 1);
}

TEST(ObjectLife, DestroyEndsTheObjectWhateverItsCount)
{
    Part* part = Part::_create();
    part->link();
    part->link();
    const int destroyed = Part::_nPreDestroy;
    part->destroy();
    EXPECT_EQ(Part::_nPreDestroy, destroyed + 1);
}

TEST(ObjectLife, APlainObjectComesFromTheRootClass)
{
    Object* object = Object::_create();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getRTTI(), Object::getClassObject());
    // The std::string makes this a comparison of characters, not of pointers.
    EXPECT_EQ(object->getRTTI()->getClassName(), std::string("morvane::Object"));
    EXPECT_TRUE(object->postDeserialize(1005));
    object->unlink();

    Object* other = Object::_create("file.cpp", 12);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->getRTTI(), Object::getClassObject());
    other->unlink();
}

TEST(ObjectLife, ASubClassInstanceIsStampedWithItsOwnClass)
{
    Wheel* wheel = Wheel::_create();
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->getRTTI(), Wheel::getClassObject());
    EXPECT_TRUE(wheel->getRTTI()->isSubClassOf(Part::getClassObject()));
    wheel->unlink();
}

TEST(ObjectLife, RegisteringARegisteredClassAgainChangesNothing)
{
    ClassObject* before = Wheel::getClassObject();
    const int classes = Object::getObjectSystem()->getNumClasses();
    // Sampled as well as the class count, because linking Wheel in a second time could change the
    // head of this list without changing the count.
    const ClassObject* firstSub = Part::getClassObject()->getFirstSubClass();
    Wheel::registerClass();
    Part::registerClass();
    Object::registerClass();
    EXPECT_EQ(Wheel::getClassObject(), before);
    EXPECT_EQ(Object::getObjectSystem()->getNumClasses(), classes);
    EXPECT_EQ(Part::getClassObject()->getFirstSubClass(), firstSub);
}
