/*
 * Checks array fields that hold objects, using two lists of a Vehicle: wheels keeps a reference
 * count on its elements, favourites only points at them. The tests reach both lists through field
 * descriptors looked up by name, act on a vehicle, then read reference counts to learn who still
 * holds a wheel. An object from make starts with one count that belongs to the test, so 2 means
 * the strong list holds it as well and 1 means the list has let go. Refused calls are read back
 * from a DiagnosisLog, which is created before the call it observes.
 */
#include "core/morvane/ObjectArrayField.h"

#include "core/morvane/ClassObject.h"
#include "tests/core/morvane/ObjectTestSupport.h"
#include "tests/core/morvane_testlib/Part.h"
#include "tests/core/morvane_testlib/Vehicle.h"

#include <gtest/gtest.h>

#include <vector>

using morvane::ClassObject;
using morvane::Object;
using morvane::ObjectArrayFieldAbstract;
using morvane_test::Part;
using morvane_test::Vehicle;
using morvane_test::Wheel;
using morvanetest::DiagnosisLog;
using morvanetest::make;
using morvanetest::own;

namespace {

const ObjectArrayFieldAbstract* wheelsField()
{
    return morvanetest::field<ObjectArrayFieldAbstract>(Vehicle::getClassObject(), "wheels");
}

// The element type here is wider than that of the wheels list: a plain Part is accepted, as the
// refusal test shows.
const ObjectArrayFieldAbstract* favouritesField()
{
    return morvanetest::field<ObjectArrayFieldAbstract>(Vehicle::getClassObject(), "favourites");
}

// count wheels in the strong list and the same wheels in the weak list; the caller keeps one
// count on each wheel.
std::vector<morvanetest::Owned<Wheel>> fill(Vehicle* vehicle, int count)
{
    // These handles keep the wheels alive. A caller that drops them while the strong list is
    // emptied leaves the weak list pointing at destroyed wheels.
    std::vector<morvanetest::Owned<Wheel>> wheels;
    // Both lists need their size first, because setByIndex refuses an index outside the array.
    wheelsField()->setArraySize(vehicle, count);
    favouritesField()->setArraySize(vehicle, count);
    for (int i = 0; i < count; ++i) {
        wheels.push_back(make<Wheel>());
        // Ids start at 1, so wheels[2] has id 3. The deep copy test uses this to match a cloned
        // wheel with its original.
        wheels.back()->id = i + 1;
        wheelsField()->setByIndex(vehicle, i, wheels.back().get());
        favouritesField()->setByIndex(vehicle, i, wheels.back().get());
    }
    return wheels;
}

} // namespace

TEST(ObjectArrayFieldStrong, EachElementHoldsOneCount)
{
    auto vehicle = make<Vehicle>();
    auto wheels = fill(vehicle.get(), 3);
    EXPECT_EQ(wheelsField()->getArraySize(vehicle.get()), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(wheelsField()->getByIndex(vehicle.get(), i), wheels[i].get());
        // The test's handle and the strong slot make 2. A weak list that counted would give 3.
        EXPECT_EQ(wheels[i]->getReferenceCount(), 2) << "the weak list adds none";
    }
    wheelsField()->setByIndex(vehicle.get(), 1, wheels[1].get());
    EXPECT_EQ(wheels[1]->getReferenceCount(), 2)
        << "storing the element already held keeps its count";
    wheelsField()->setByIndex(vehicle.get(), 1, nullptr);
    EXPECT_EQ(wheels[1]->getReferenceCount(), 1);
}

TEST(ObjectArrayFieldStrong, ResizingToZeroDestroysElementsNothingElseHolds)
{
    auto vehicle = make<Vehicle>();
    wheelsField()->setArraySize(vehicle.get(), 3);
    for (int i = 0; i < 3; ++i) {
        Wheel* wheel = Wheel::_create();
        wheelsField()->setByIndex(vehicle.get(), i, wheel);
        // The slot has taken its own count by now, so giving up the one from _create leaves the
        // field as the only holder.
        wheel->unlink();
    }
    // The counter is static and keeps running across tests, and wheels add to it as well, so only
    // the difference from this value means anything.
    const int destroyed = Part::_nPreDestroy;
    wheelsField()->setArraySize(vehicle.get(), 0);
    EXPECT_EQ(Part::_nPreDestroy, destroyed + 3);
    EXPECT_EQ(wheelsField()->getArraySize(vehicle.get()), 0);
    EXPECT_EQ(vehicle->wheels.getItems(), nullptr) << "no storage is left";
}

TEST(ObjectArrayFieldWeak, ResizingToZeroLeavesTheElementsAlone)
{
    auto vehicle = make<Vehicle>();
    auto wheels = fill(vehicle.get(), 3);
    // The strong list goes first and takes each wheel from 2 to 1. If the weak list then dropped a
    // count too, it would take the last one and destroy the wheel.
    wheelsField()->setArraySize(vehicle.get(), 0);
    favouritesField()->setArraySize(vehicle.get(), 0);
    for (const auto& wheel : wheels)
        EXPECT_EQ(wheel->getReferenceCount(), 1);
}

TEST(ObjectArrayFieldStrong, GrowingGivesNullSlotsAndReleasesTheOldElements)
{
    auto vehicle = make<Vehicle>();
    auto wheels = fill(vehicle.get(), 2);
    // A resize does not carry elements over. Going from 2 to 3 gives three null slots and releases
    // both old wheels, so code that grows an array must store its elements again.
    wheelsField()->setArraySize(vehicle.get(), 3);
    EXPECT_EQ(wheelsField()->getArraySize(vehicle.get()), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(wheelsField()->getByIndex(vehicle.get(), i), nullptr);
    EXPECT_EQ(wheels[0]->getReferenceCount(), 1);
    EXPECT_EQ(wheels[1]->getReferenceCount(), 1);
}

TEST(ObjectArrayFieldCopy, AShallowCopySharesEveryElement)
{
    auto vehicle = make<Vehicle>();
    auto wheels = fill(vehicle.get(), 2);
    Object* copy = ClassObject::clone(vehicle.get(), false);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(wheelsField()->getByIndex(copy, 0), wheels[0].get());
    EXPECT_EQ(wheelsField()->getByIndex(copy, 1), wheels[1].get());
    // Three holders now: the test's handle, the vehicle and the copy.
    EXPECT_EQ(wheels[0]->getReferenceCount(), 3);
    EXPECT_EQ(wheels[1]->getReferenceCount(), 3);
    // This is the copy's only count, so the copy is destroyed and its strong list gives back one
    // count on each wheel.
    copy->unlink();
    EXPECT_EQ(wheels[0]->getReferenceCount(), 2);
    EXPECT_EQ(wheels[1]->getReferenceCount(), 2);
}

TEST(ObjectArrayFieldCopy, ADeepCopyClonesEveryElementAndKeepsNullSlots)
{
    auto vehicle = make<Vehicle>();
    auto wheels = fill(vehicle.get(), 3);
    // Leaves a gap in the middle, so the copy has to keep positions: elements at 0 and 2, null at
    // 1.
    wheelsField()->setByIndex(vehicle.get(), 1, nullptr);

    // clone returns an object with one count, which own takes over, so no unlink is needed here.
    auto copy = own(static_cast<Vehicle*>(ClassObject::clone(vehicle.get(), true)));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(wheelsField()->getArraySize(copy.get()), 3);
    EXPECT_EQ(wheelsField()->getByIndex(copy.get(), 1), nullptr);
    for (int i : {0, 2}) {
        Object* element = wheelsField()->getByIndex(copy.get(), i);
        ASSERT_NE(element, nullptr);
        EXPECT_NE(element, wheels[i].get());
        // Only the copy's slot holds the cloned wheel. A count of 2 would mean the count from
        // creating the clone was never given up, and the wheel would outlive the copy.
        EXPECT_EQ(element->getReferenceCount(), 1);
        EXPECT_EQ(static_cast<Wheel*>(element)->id, i + 1);
        // Still the test's handle and the first vehicle, because the deep copy takes no count on
        // the originals.
        EXPECT_EQ(wheels[i]->getReferenceCount(), 2);
    }
    // The weak list of the deep copy still points at the original wheels.
    EXPECT_EQ(favouritesField()->getByIndex(copy.get(), 2), wheels[2].get());
}

TEST(ObjectArrayFieldCopy, CopiesReleaseWhatTheTargetHeldAndIgnoreTheSameInstance)
{
    auto source = make<Vehicle>();
    auto target = make<Vehicle>();
    auto held = fill(target.get(), 2);
    // The source list is empty, so the target ends with size 0 and must give up its two wheels on
    // the way.
    wheelsField()->shallowCopy(target.get(), source.get());
    EXPECT_EQ(wheelsField()->getArraySize(target.get()), 0);
    EXPECT_EQ(held[0]->getReferenceCount(), 1);

    auto kept = fill(source.get(), 2);
    // With source and target the same, releasing the target first would wipe the very list that is
    // to be copied, so both kinds of copy have to leave it alone.
    wheelsField()->shallowCopy(source.get(), source.get());
    wheelsField()->deepCopy(source.get(), source.get());
    EXPECT_EQ(wheelsField()->getByIndex(source.get(), 0), kept[0].get());
    EXPECT_EQ(kept[0]->getReferenceCount(), 2);
}

TEST(ObjectArrayFieldRefusals, IndexOutsideTheArrayOrWrongClass)
{
    auto vehicle = make<Vehicle>();
    auto wheels = fill(vehicle.get(), 2);
    auto part = make<Part>();
    DiagnosisLog log;
    // Two elements allow the indexes 0 and 1, so 2 is the first one past the end.
    wheelsField()->setByIndex(vehicle.get(), 2, wheels[0].get());
    wheelsField()->setByIndex(vehicle.get(), -1, wheels[0].get());
    EXPECT_TRUE(log.contains("index 2 outside the array of 2"));
    EXPECT_EQ(wheels[0]->getReferenceCount(), 2);

    // The class check comes before the slot changes: a refused part leaves the wheel stored there
    // in place.
    wheelsField()->setByIndex(vehicle.get(), 0, part.get());
    EXPECT_TRUE(log.contains(
        "object of class <morvane_test::Part> refused, expected <morvane_test::Wheel>"));
    EXPECT_EQ(wheelsField()->getByIndex(vehicle.get(), 0), wheels[0].get());
    favouritesField()->setByIndex(vehicle.get(), 0, part.get());
    EXPECT_EQ(favouritesField()->getByIndex(vehicle.get(), 0), part.get())
        << "a part is a favourite";

    // Reading outside the array gives null without a failure, so a null result does not tell an
    // empty slot from a bad index.
    EXPECT_EQ(wheelsField()->getByIndex(vehicle.get(), 5), nullptr);
    EXPECT_EQ(wheelsField()->getByIndex(static_cast<const Object*>(vehicle.get()), -3), nullptr);
    EXPECT_EQ(wheelsField()->getFieldPointerByIndex(vehicle.get(), 2), nullptr);
    EXPECT_EQ(wheelsField()->getArraySize(nullptr), 0);
}

TEST(ObjectArrayFieldRefusals, ACountBeyondAnyStreamLeavesTheArrayEmpty)
{
    auto vehicle = make<Vehicle>();
    auto wheels = fill(vehicle.get(), 2);
    DiagnosisLog log;
    // This is 2147483647, the largest 32-bit signed value. The refusal does not keep the old
    // array: the size becomes 0 and the wheels are released, so a caller must check the size
    // afterwards.
    wheelsField()->setArraySize(vehicle.get(), 0x7FFFFFFF);
    EXPECT_EQ(wheelsField()->getArraySize(vehicle.get()), 0);
    EXPECT_TRUE(log.contains("field [wheels] : array of 2147483647 elements refused"));
    EXPECT_EQ(wheels[0]->getReferenceCount(), 1) << "the old elements are released all the same";
}

TEST(ObjectArrayFieldAccess, SlotAddressesLetAReaderFillReferencesLater)
{
    auto vehicle = make<Vehicle>();
    wheelsField()->setArraySize(vehicle.get(), 2);
    // The address points into the vehicle's own storage. Resizing to zero leaves no storage, so
    // such an address must not be kept across a resize.
    Object** slot = wheelsField()->getFieldPointerByIndex(vehicle.get(), 1);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(static_cast<void*>(slot), static_cast<void*>(vehicle->wheels.getItems() + 1));
    EXPECT_EQ(*slot, nullptr);
}
