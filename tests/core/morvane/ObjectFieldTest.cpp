/*
 * Checks fields that refer to a single object, using two of a Vehicle: engine is strong and holds
 * a count, spare is weak and only stores the address. The tests set, copy and clone through the
 * field descriptors, then compare the raw members and the reference counts. Owned handles from
 * make hold one count each; where a test must decide the moment an object dies, it uses _create
 * and unlink by hand instead.
 */
#include "core/morvane/ObjectField.h"

#include "core/morvane/ClassObject.h"
#include "tests/core/morvane/ObjectTestSupport.h"
#include "tests/core/morvane_testlib/Part.h"
#include "tests/core/morvane_testlib/Vehicle.h"

#include <gtest/gtest.h>

#include <string>

using morvane::ClassObject;
using morvane::Object;
using morvane::ObjectFieldAbstract;
using morvane_test::Part;
using morvane_test::Vehicle;
using morvane_test::Wheel;
using morvanetest::DiagnosisLog;
using morvanetest::make;
using morvanetest::own;

namespace {

const ObjectFieldAbstract* engineField()
{
    return morvanetest::field<ObjectFieldAbstract>(Vehicle::getClassObject(), "engine");
}

const ObjectFieldAbstract* spareField()
{
    return morvanetest::field<ObjectFieldAbstract>(Vehicle::getClassObject(), "spare");
}

} // namespace

TEST(ObjectFieldStrong, SetLinksTheNewObjectAndUnlinksTheOld)
{
    auto vehicle = make<Vehicle>();
    auto first = make<Part>();
    auto second = make<Part>();
    const ObjectFieldAbstract* engine = engineField();

    engine->set(vehicle.get(), first.get());
    EXPECT_EQ(vehicle->engine, first.get());
    // One count for the test's handle and one for the field.
    EXPECT_EQ(first->getReferenceCount(), 2);
    EXPECT_EQ(engine->get(vehicle.get()), first.get());

    engine->set(vehicle.get(), first.get());
    EXPECT_EQ(first->getReferenceCount(), 2) << "setting the object already held keeps its count";

    engine->set(vehicle.get(), second.get());
    EXPECT_EQ(first->getReferenceCount(), 1);
    EXPECT_EQ(second->getReferenceCount(), 2);

    engine->set(vehicle.get(), nullptr);
    EXPECT_EQ(vehicle->engine, nullptr);
    EXPECT_EQ(second->getReferenceCount(), 1);
}

TEST(ObjectFieldStrong, SettingTheOnlyHeldObjectAgainKeepsItAlive)
{
    auto vehicle = make<Vehicle>();
    Part* part = Part::_create();
    engineField()->set(vehicle.get(), part);
    // From here the field holds the only count. A set that released the old object first would
    // take it from 1 to 0 and destroy the very part it is about to store.
    part->unlink();
    const int destroyed = Part::_nPreDestroy;
    engineField()->set(vehicle.get(), part);
    EXPECT_EQ(Part::_nPreDestroy, destroyed) << "the link must come before the unlink";
    EXPECT_EQ(vehicle->engine, part);
    EXPECT_EQ(part->getReferenceCount(), 1);
}

TEST(ObjectFieldStrong, AnObjectOfTheWrongClassIsRefused)
{
    auto vehicle = make<Vehicle>();
    auto other = make<Vehicle>();
    DiagnosisLog log;
    engineField()->set(vehicle.get(), other.get());
    EXPECT_EQ(vehicle->engine, nullptr);
    // A refused object takes no count, so only its own handle holds it.
    EXPECT_EQ(other->getReferenceCount(), 1);
    EXPECT_TRUE(log.contains(
        "object of class <morvane_test::Vehicle> refused, expected <morvane_test::Part>"));
}

TEST(ObjectFieldStrong, TheHolderReleasesItsObjectWhenItGoes)
{
    auto part = make<Part>();
    // Created by hand so that the unlink below destroys the holder while the part's handle is
    // still there to be read.
    Vehicle* vehicle = Vehicle::_create();
    engineField()->set(vehicle, part.get());
    spareField()->set(vehicle, part.get());
    EXPECT_EQ(part->getReferenceCount(), 2) << "the weak reference holds no count";
    vehicle->unlink();
    EXPECT_EQ(part->getReferenceCount(), 1);
}

TEST(ObjectFieldStrong, AnObjectHeldOnlyByTheFieldDiesWithItsHolder)
{
    const int destroyed = Part::_nPreDestroy;
    Vehicle* vehicle = Vehicle::_create();
    Part* part = Part::_create();
    engineField()->set(vehicle, part);
    // Passes the part over to the field: creation gave one count, the field added a second, and
    // this removes the first. The part now lives as long as the vehicle holds it.
    part->unlink();
    EXPECT_EQ(Part::_nPreDestroy, destroyed);
    vehicle->unlink();
    EXPECT_EQ(Part::_nPreDestroy, destroyed + 1);
}

TEST(ObjectFieldWeak, SettingAndCopyingNeverChangeCounts)
{
    auto vehicle = make<Vehicle>();
    auto other = make<Vehicle>();
    auto part = make<Part>();
    spareField()->set(vehicle.get(), part.get());
    EXPECT_EQ(vehicle->spare, part.get());
    EXPECT_EQ(part->getReferenceCount(), 1);
    spareField()->shallowCopy(other.get(), vehicle.get());
    // For a weak field both kinds of copy do the same thing: they store the same address and clone
    // nothing.
    spareField()->deepCopy(other.get(), vehicle.get());
    EXPECT_EQ(other->spare, part.get());
    EXPECT_EQ(part->getReferenceCount(), 1);
    // On a weak field this leaves the pointer standing, so the slot still looks filled. It is
    // cultivate that sets it to null.
    spareField()->uncultivate(other.get());
    EXPECT_EQ(other->spare, part.get()) << "a weak reference is not released";
    spareField()->cultivate(other.get());
    EXPECT_EQ(other->spare, nullptr);
}

TEST(ObjectFieldClone, AShallowCloneSharesTheStrongObject)
{
    auto vehicle = make<Vehicle>();
    auto engine = make<Part>();
    engineField()->set(vehicle.get(), engine.get());
    ASSERT_EQ(engine->getReferenceCount(), 2);

    Object* clone = ClassObject::clone(vehicle.get(), false);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(static_cast<Vehicle*>(clone)->engine, engine.get());
    // Held by the test's handle, the vehicle and the clone.
    EXPECT_EQ(engine->getReferenceCount(), 3);
    // Drops the clone's only count, so the clone is destroyed and its strong field releases the
    // engine.
    clone->unlink();
    EXPECT_EQ(engine->getReferenceCount(), 2) << "destroying the clone brings the count back";
}

TEST(ObjectFieldClone, ADeepCloneOwnsACopyOfTheStrongObjectAndSharesTheWeakOne)
{
    auto vehicle = make<Vehicle>();
    auto engine = make<Part>();
    auto spare = make<Part>();
    // Values set before cloning let the test see that the contents came along, not just that a new
    // part was made.
    engine->name.set("v8");
    engine->id = 8;
    engineField()->set(vehicle.get(), engine.get());
    spareField()->set(vehicle.get(), spare.get());

    auto clone = own(static_cast<Vehicle*>(ClassObject::clone(vehicle.get(), true)));
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone->engine, nullptr);
    EXPECT_NE(clone->engine, engine.get());
    // The cloned engine belongs to the clone's field alone. The original stays at 2, for its
    // handle and the first vehicle.
    EXPECT_EQ(clone->engine->getReferenceCount(), 1);
    EXPECT_EQ(std::string(clone->engine->name.getText()), "v8");
    EXPECT_EQ(clone->engine->id, 8);
    EXPECT_EQ(engine->getReferenceCount(), 2);
    EXPECT_EQ(clone->spare, spare.get());
    EXPECT_EQ(spare->getReferenceCount(), 1);

    clone->engine->name.set("v6");
    EXPECT_EQ(std::string(engine->name.getText()), "v8") << "the copy is the clone's own";
}

TEST(ObjectFieldCopy, CopiesOntoTheSameInstanceChangeNothing)
{
    auto vehicle = make<Vehicle>();
    auto engine = make<Part>();
    engineField()->set(vehicle.get(), engine.get());
    // A copy that released its target first would clear the engine before reading it from the same
    // place. The count must stay at 2 through both calls.
    engineField()->shallowCopy(vehicle.get(), vehicle.get());
    engineField()->deepCopy(vehicle.get(), vehicle.get());
    EXPECT_EQ(vehicle->engine, engine.get());
    EXPECT_EQ(engine->getReferenceCount(), 2);
}

TEST(ObjectFieldCopy, ADeepCopyReplacesWhatTheTargetHeld)
{
    auto source = make<Vehicle>();
    auto target = make<Vehicle>();
    auto held = make<Part>();
    engineField()->set(target.get(), held.get());
    // The source has no engine, so nothing is cloned, but the part held by the target still has to
    // be released.
    engineField()->deepCopy(target.get(), source.get());
    EXPECT_EQ(target->engine, nullptr) << "a null source gives null";
    EXPECT_EQ(held->getReferenceCount(), 1);
}

TEST(ObjectFieldAccess, PointerAccessAndNullHolders)
{
    auto vehicle = make<Vehicle>();
    Object** slot = engineField()->getFieldPointer(vehicle.get());
    // The slot is the member itself, not a copy of it. Both sides become void pointers because
    // their declared types differ.
    EXPECT_EQ(static_cast<void*>(slot), static_cast<void*>(&vehicle->engine));
    EXPECT_EQ(engineField()->getFieldPointer(nullptr), nullptr);
    EXPECT_EQ(engineField()->get(nullptr), nullptr);
    // A null holder has no slot to write, so the call must simply return.
    engineField()->set(nullptr, nullptr);
    // The reported size is 2 bytes, which is not the size of the pointer held in memory.
    EXPECT_EQ(engineField()->getStorageSize(), 2);
}
