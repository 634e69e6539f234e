/*
 * Checks the ObjectSystem registry, which finds classes and libraries by name, prints the class
 * tree and clears up after whatever is unregistered. One registry serves the whole run, so tests
 * that add a probe class or a library take it out again; a leftover would upset the dump and
 * numbering tests. A class is tied to a slot pointer that is set to null when the class goes. A
 * registered library belongs to the registry, which deletes it when it is unregistered.
 */
#include "core/morvane/ObjectSystem.h"

#include "core/morvane/ClassObject.h"
#include "core/morvane/Libmorvane.h"
#include "core/morvane/Object.h"
#include "core/morvane/ReflectedClass.h"
#include "tests/core/morvane/ObjectTestSupport.h"
#include "tests/core/morvane_testlib/LibMorvaneTest.h"
#include "tests/core/morvane_testlib/Part.h"
#include "tests/core/morvane_testlib/Vehicle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

using morvane::ClassObject;
using morvane::LibraryBase;
using morvane::Object;
using morvane::ObjectSystem;
using morvane::ReflectedClass;
using morvanetest::DiagnosisLog;
using morvanetest::PrintCapture;

namespace {

ObjectSystem* objectSystem()
{
    return Object::getObjectSystem();
}

std::vector<std::string> dumpLines()
{
    // The capture has to exist before dump runs, or the lines would not be collected.
    PrintCapture capture;
    objectSystem()->dump();
    return capture.lines();
}

// Compares whole lines, so the indentation in front must match as well.
bool hasLine(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A library whose storage is its own: deleting it runs the destructor but keeps the memory, so
// a second library can be made at the very same address.
class ReusedLibrary : public LibraryBase
{
public:
    explicit ReusedLibrary(int version) : _version(version) {}
    const char* getLibraryName() const override { return "reused"; }
    int getVersion() const override { return _version; }
    bool testVersion(int version) const override { return version == _version; }
    // The registry deletes a library it unregisters. An ordinary delete would try to free static
    // storage that never came from the heap, so this one does nothing and the bytes stay usable.
    static void operator delete(void*) {}

private:
    int _version;
};

// Raw bytes aligned for the class, so that placement new can build one instance after another at
// the same address.
alignas(ReusedLibrary) unsigned char reusedStorage[sizeof(ReusedLibrary)];

// An ordinary heap library. A test creates it with new and never deletes it, since unregistering
// does that.
class TemporaryLibrary : public LibraryBase
{
public:
    const char* getLibraryName() const override { return "temporary"; }
    int getVersion() const override { return 41; }
    bool testVersion(int version) const override { return version == 41; }
};

} // namespace

TEST(ObjectSystemDump, BeginsWithTheRootClassAndTheObjectSystemsLibrary)
{
    const std::vector<std::string> lines = dumpLines();
    ASSERT_FALSE(lines.empty());
    // The root class has level 0, so its line starts without spaces.
    EXPECT_EQ(lines[0], "+ [ morvane::Object ] : <morvane : ver.1005> :");
}

TEST(ObjectSystemDump, ShowsEveryClassWithItsLibraryAndFieldsIndentedByLevel)
{
    const std::vector<std::string> lines = dumpLines();
    // Each level below the root adds two spaces: FieldObject has two, PrimitiveFieldAbstract four
    // and idField, at level 4, eight. A class lists only the fields it declares itself, so Wheel
    // shows radius and partner but not the id and name of Part.
    const char* expected[] = {
        "  + [ morvane::FieldObject ] : <morvane : ver.1005> :",
        "    + [ morvane::PrimitiveFieldAbstract ] : <morvane : ver.1005> :",
        "      + [ morvane::PrimitiveField<s32> ] : <morvane : ver.1005> :",
        "        + [ morvane_test::idField ] : <morvane_test : ver.3> :",
        "      + [ morvane::PrimitiveField<morvane_test::Point2> ] : <morvane_test : ver.3> :",
        "    + [ morvane::ArrayFieldAbstract ] : <morvane : ver.1005> :",
        "      + [ morvane::ArrayField<u16> ] : <morvane : ver.1005> :",
        "    + [ morvane::ObjectFieldAbstract ] : <morvane : ver.1005> :",
        "      + [ morvane_test::engineField ] : <morvane_test : ver.3> :",
        "    + [ morvane::ObjectArrayFieldAbstract ] : <morvane : ver.1005> :",
        "  + [ morvane_test::Part ] : <morvane_test : ver.3> : (id s32) (name String)",
        "    + [ morvane_test::Wheel ] : <morvane_test : ver.3> : (radius f32) (partner ObjectId)",
        "  + [ morvane_test::Vehicle ] : <morvane_test : ver.3> : (speed f32) (label String) "
        "(engine ObjectId) (spare ObjectId) (wheels ObjectVector) (favourites ObjectVector) "
        "(codes Vector)",
        "  + [ GlobalProbe ] : <morvane_test : ver.3> : (level s16)",
        "  + [ morvane_test::Isolated ] : <morvane_test : ver.3> : (mark u32)",
    };
    for (const char* line : expected)
        EXPECT_TRUE(hasLine(lines, line)) << "missing dump line: " << line;
    // This covers the whole registry, so a probe class without a library left behind by another
    // test would fail here.
    for (const std::string& line : lines)
        EXPECT_EQ(line.find(" ??? :"), std::string::npos) << "class without library: " << line;
}

TEST(ObjectSystemDump, PrintsAClassWithoutLibraryWithQuestionMarks)
{
    // Static because the registry writes to the slot again when the class is unregistered.
    static ClassObject* slot = nullptr;
    ReflectedClass::registerAbstract(slot, "probe::NoLibrary", Object::getClassObject());
    ASSERT_TRUE(ClassObject::isReady(slot));
    slot->setLibrary(nullptr);
    EXPECT_TRUE(hasLine(dumpLines(), "  + [ probe::NoLibrary ] : ??? :"));
    // The class must not be used after this; the slot turning null is the sign that it is gone.
    objectSystem()->unregisterClass(slot);
    EXPECT_EQ(slot, nullptr);
}

// A linker may leave out members of a static library that nothing refers to, and their static
// registrars with them. A name that cannot be found here would show that this has happened.
TEST(ObjectSystemRegistrars, RegisterEveryClassAndLibraryOfAStaticLibrary)
{
    // Nothing refers to these two except their own static registrars.
    EXPECT_NE(objectSystem()->getClassByName("morvane_test::Isolated"), nullptr);
    LibraryBase* aux = objectSystem()->getLibraryByName("morvane_test_aux");
    ASSERT_NE(aux, nullptr);
    EXPECT_EQ(aux->getVersion(), 7);

    const char* classes[] = {
        "morvane_test::Part",     "morvane_test::Wheel",    "morvane_test::Vehicle",
        "morvane_test::AllTypes", "morvane_test::Shape",    "morvane_test::Square",
        "morvane_test::Samples",  "morvane_test::Isolated", "GlobalProbe"};
    for (const char* name : classes)
        EXPECT_NE(objectSystem()->getClassByName(name), nullptr) << name << " was not registered";
    EXPECT_EQ(objectSystem()->getLibraryByName("morvane_test"),
              morvane_test::LibMorvaneTest::getLibrary());
    EXPECT_EQ(morvane_test::LibMorvaneTest::_nExtensionsRegistered, 1)
        << "the library registers its extensions once, whoever registers it first";
}

TEST(ObjectSystemClasses, LookUpByNameAndNumberClassesInRegistrationOrder)
{
    EXPECT_EQ(objectSystem()->getClassByName("morvane_test::Vehicle"),
              morvane_test::Vehicle::getClassObject());
    EXPECT_EQ(objectSystem()->getClassByName("morvane::Object"), Object::getClassObject());
    EXPECT_EQ(objectSystem()->getClassByName("no::Such"), nullptr);
    EXPECT_EQ(objectSystem()->getClassByName(nullptr), nullptr);

    std::vector<int> numbers;
    for (int i = 0; i < objectSystem()->getNumClasses(); ++i) {
        const ClassObject* classObject = objectSystem()->getClass(i);
        ASSERT_NE(classObject, nullptr);
        // Going from index to name and back works only while no two listed classes share a name,
        // so the test that registers a second Part has to remove it.
        EXPECT_EQ(objectSystem()->getClassByName(classObject->getClassName()), classObject);
        numbers.push_back(classObject->getRegistrationNumber());
    }
    // Sorting puts equal numbers side by side, where adjacent_find can see them.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end())
        << "numbers repeat";
    EXPECT_GE(numbers.front(), 1);
    EXPECT_EQ(objectSystem()->getClass(-1), nullptr);
    // The count itself is the first index past the end, and like -1 it gives null.
    EXPECT_EQ(objectSystem()->getClass(objectSystem()->getNumClasses()), nullptr);
}

TEST(ObjectSystemClasses, ANewClassIsNumberedAfterTheClassesBeforeIt)
{
    static ClassObject* slot = nullptr;
    const int before = objectSystem()->getNumClasses();
    ReflectedClass::registerAbstract(slot, "probe::Numbered", Object::getClassObject());
    ASSERT_TRUE(ClassObject::isReady(slot));
    // Numbers start at 1, so with 20 classes present the next one gets 21.
    EXPECT_EQ(slot->getRegistrationNumber(), before + 1);
    EXPECT_EQ(objectSystem()->getNumClasses(), before + 1);
    objectSystem()->unregisterClass(slot);
    EXPECT_EQ(objectSystem()->getNumClasses(), before);
}

TEST(ObjectSystemClasses, TheFirstClassOfANameKeepsItAndLosesItNotToTheSecond)
{
    ClassObject* part = morvane_test::Part::getClassObject();
    static ClassObject* slot = nullptr;
    // Built by hand, with the slot filled in before registration, to produce a second class under
    // a name that is already taken.
    ReflectedClass* second = new ReflectedClass(&slot, nullptr);
    slot = second;
    second->setClassName("morvane_test::Part");
    objectSystem()->registerClass(second, Object::getClassObject());

    EXPECT_EQ(objectSystem()->getClassByName("morvane_test::Part"), part);
    // Losing the name does not stop registration: the second class still joins the tree, at the
    // front of Object's sub classes. It can be reached there but not by name.
    EXPECT_EQ(Object::getClassObject()->getFirstSubClass(), second)
        << "linked under its super class";

    objectSystem()->unregisterClass(second);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(objectSystem()->getClassByName("morvane_test::Part"), part)
        << "removing the second class must not take the first one's name away";
    // Part must still be in the tree after its sibling has been cut out of the list.
    EXPECT_TRUE(part->isSubClassOf(Object::getClassObject()));
}

TEST(ObjectSystemClasses, UnregisteringAClassRemovesItsSubClassesDepthFirst)
{
    static ClassObject* top = nullptr;
    static ClassObject* middle = nullptr;
    static ClassObject* bottom = nullptr;
    // The order matters: each super class is passed as a pointer to the next call, so it has to be
    // registered before its sub class.
    ReflectedClass::registerAbstract(top, "probe::Top", Object::getClassObject());
    ReflectedClass::registerAbstract(middle, "probe::Middle", top);
    ReflectedClass::registerAbstract(bottom, "probe::Bottom", middle);
    ASSERT_TRUE(bottom->isSubClassOf(top));

    // One call removes all three. Taking away top alone would leave middle and bottom attached to
    // a super class that no longer exists.
    objectSystem()->unregisterClass(top);
    EXPECT_EQ(top, nullptr);
    EXPECT_EQ(middle, nullptr);
    EXPECT_EQ(bottom, nullptr);
    EXPECT_EQ(objectSystem()->getClassByName("probe::Middle"), nullptr);
    EXPECT_EQ(objectSystem()->getClassByName("probe::Bottom"), nullptr);
    // Null is accepted and does nothing.
    objectSystem()->unregisterClass(nullptr);
}

TEST(ObjectSystemLibraries, TheObjectSystemsOwnLibrary)
{
    LibraryBase* library = objectSystem()->getLibraryByName("morvane");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library, morvane::Libmorvane::getLibrary());
    EXPECT_EQ(library->getVersion(), 1005);
    // Being first has an effect: the index depends on the order in which libraries register.
    EXPECT_EQ(library->getLibraryIndex(), 0) << "the first class object registers it first";
    EXPECT_EQ(objectSystem()->getLibraryVersion(library), 1005);
    EXPECT_EQ(LibraryBase::getSystemVersion(), 0x10000);
    EXPECT_EQ(morvane::Libmorvane::_sysVersion, 0x10000);
    EXPECT_EQ(objectSystem()->getLibraryByName(nullptr), nullptr);
    EXPECT_EQ(objectSystem()->getLibraryByName("nothing"), nullptr);
}

// Each library takes one closed range of versions, 1000 to 1005 and 1 to 3, and the cases stand on
// both ends and just outside them. No version listed suits both libraries.
TEST(ObjectSystemLibraries, AcceptStreamVersionsInTheirRange)
{
    struct Case
    {
        const char* name;
        int version;
        bool morvane;
        bool test;
    };
    // The smallest int is written as a subtraction because 2147483648 does not fit in an int, so
    // it cannot be negated as one.
    const Case cases[] = {
        {"below", 999, false, false},
        {"first", 1000, true, false},
        {"last", 1005, true, false},
        {"above", 1006, false, false},
        {"negative", -1, false, false},
        {"testFirst", 1, false, true},
        {"testLast", 3, false, true},
        {"testAbove", 4, false, false},
        {"intMin", -2147483647 - 1, false, false},
    };
    LibraryBase* morvaneLibrary = morvane::Libmorvane::getLibrary();
    LibraryBase* testLibrary = morvane_test::LibMorvaneTest::getLibrary();
    for (const Case& c : cases) {
        EXPECT_EQ(morvaneLibrary->testVersion(c.version), c.morvane) << c.name;
        EXPECT_EQ(testLibrary->testVersion(c.version), c.test) << c.name;
    }
}

TEST(ObjectSystemLibraries, AnUnregisteredLibraryIsNoLongerFoundAndLeavesNoClassPointingAtIt)
{
    TemporaryLibrary* library = new TemporaryLibrary;
    objectSystem()->registerLibrary(library);
    // A repeated registration and a null one are both accepted. A single unregister below is still
    // enough to remove the library.
    objectSystem()->registerLibrary(library);
    objectSystem()->registerLibrary(nullptr);
    EXPECT_EQ(objectSystem()->getLibraryByName("temporary"), library);
    // Remembers the position, so the same entry can be looked at again after the library is gone.
    int index = -1;
    for (int i = 0; i < objectSystem()->getNumLibraries(); ++i) {
        if (objectSystem()->getLibrary(i) == library)
            index = i;
    }
    ASSERT_GE(index, 0) << "listed among the libraries";

    static ClassObject* slot = nullptr;
    ReflectedClass::registerAbstract(slot, "probe::InTemporary", Object::getClassObject(), library);
    ASSERT_EQ(slot->getLibrary(), library);

    // This deletes the library, so its pointer must not be followed afterwards. The checks below
    // go by name, by index and through the class that belonged to it.
    EXPECT_EQ(objectSystem()->unregisterLibrary(library), 1);
    EXPECT_EQ(objectSystem()->getLibraryByName("temporary"), nullptr);
    // The position remains but reads as null, so code that loops over the libraries has to expect
    // null entries.
    EXPECT_EQ(objectSystem()->getLibrary(index), nullptr);
    EXPECT_EQ(slot->getLibrary(), nullptr) << "a class must not keep its deleted library";
    EXPECT_TRUE(hasLine(dumpLines(), "  + [ probe::InTemporary ] : ??? :"));
    // Only the library was removed. The class is still registered and has to be taken out
    // separately.
    objectSystem()->unregisterClass(slot);
}

TEST(ObjectSystemLibraries, ASecondUnregisterChangesNothing)
{
    TemporaryLibrary* library = new TemporaryLibrary;
    objectSystem()->registerLibrary(library);
    const int count = objectSystem()->getNumLibraries();
    EXPECT_EQ(objectSystem()->unregisterLibrary(library), 1);
    // The object is already deleted, so the registry can go only by the address and must not call
    // into it. The result 0 says that nothing was removed.
    EXPECT_EQ(objectSystem()->unregisterLibrary(library), 0);
    EXPECT_EQ(objectSystem()->unregisterLibrary(nullptr), 0);
    EXPECT_EQ(objectSystem()->getNumLibraries(), count) << "the entry stays, marked unregistered";
}

TEST(ObjectSystemLibraries, ANewLibraryAtTheAddressOfAnUnregisteredOneRegisters)
{
    ReusedLibrary* first = new (reusedStorage) ReusedLibrary(1);
    objectSystem()->registerLibrary(first);
    // Runs the destructor but keeps the storage, which leaves the old address in the registry
    // marked as unregistered.
    ASSERT_EQ(objectSystem()->unregisterLibrary(first), 1);

    // Builds a different library at the address the registry has already seen. A registry that
    // took the old mark as final would refuse it.
    ReusedLibrary* second = new (reusedStorage) ReusedLibrary(2);
    // The rest of the test means nothing unless the addresses really are equal.
    ASSERT_EQ(static_cast<void*>(first), static_cast<void*>(second));
    objectSystem()->registerLibrary(second);
    EXPECT_EQ(objectSystem()->getLibraryByName("reused"), second);
    // Version 2 shows that the new instance answers and that nothing is left of version 1.
    EXPECT_EQ(objectSystem()->getLibraryVersion(second), 2);
    EXPECT_EQ(objectSystem()->unregisterLibrary(second), 1);
}

TEST(ObjectSystemLibraries, LibraryMacrosCreateTheInstanceOnce)
{
    using morvane_test::LibMorvaneTest;
    LibraryBase* library = LibMorvaneTest::getLibrary();
    EXPECT_EQ(LibMorvaneTest::getLibrary(), library);
    // Registering again must keep the existing instance, since classes already point at it as
    // their library.
    LibMorvaneTest::registerLibrary();
    EXPECT_EQ(LibMorvaneTest::getLibrary(), library);
    // The std::string makes this compare the characters; two plain char pointers would be compared
    // by address.
    EXPECT_EQ(library->getLibraryName(), std::string("morvane_test"));
    EXPECT_EQ(library->getVersion(), 3);
}
