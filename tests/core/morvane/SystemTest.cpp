/*
 * Checks the start and end of the object system, which are counted: the first start builds
 * everything, later ones only raise the count, and the end that brings it to 0 tears everything
 * down. The test process already holds one start, so tests that need a real teardown run in a
 * child process and call endTheSystemCompletely before they start again. A failed check in the
 * child reaches the parent as its exit status.
 */
#include "core/morvane/System.h"

#include "core/morvane/ArrayField.h"
#include "core/morvane/ClassObject.h"
#include "core/morvane/FieldObject.h"
#include "core/morvane/Libmorvane.h"
#include "core/morvane/Object.h"
#include "core/morvane/ObjectSystem.h"
#include "core/morvane/PrimitiveField.h"
#include "core/morvane/SelfRegister.h"
#include "core/nuvoset/Platform.h"
#include "tests/core/morvane/ObjectTestSupport.h"
#include "tests/core/morvane_testlib/LibMorvaneTest.h"
#include "tests/core/morvane_testlib/Part.h"
#include "tests/core/morvane_testlib/Vehicle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

using morvane::ClassObject;
using morvane::Object;
using morvane::System;
using morvanetest::DiagnosisLog;

namespace {

// Checks inside a child process: a failure names the check on standard error and ends the
// child with status 1, which the parent's exit expectation reports.
#define CHILD_CHECK(condition)                                                                     \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "check failed: %s (line %d)\n", #condition, __LINE__);            \
            std::fflush(stderr);                                                                   \
            std::_Exit(1);                                                                         \
        }                                                                                          \
    } while (0)

// Record of the calls made to recordingServices. What a child process writes here never reaches
// the parent, so checks on it must run inside the child.
struct ServiceCalls
{
    int initialized = 0;
    int terminated = 0;
    int verifications = 0;
    bool verifyClass = false;
    bool verifyCRC = false;
    int extensionsAdded = 0;
    int extensionsRemoved = 0;
};

ServiceCalls calls;

const morvane::SerializerServices recordingServices = {
    [] { ++calls.initialized; },
    [] { ++calls.terminated; },
    [](bool verifyClass, bool verifyCRC) {
        ++calls.verifications;
        // Only the arguments of the latest call are kept, so the test also requires that there was
        // exactly one.
        calls.verifyClass = verifyClass;
        calls.verifyCRC = verifyCRC;
    },
    [](bool remove) { ++(remove ? calls.extensionsRemoved : calls.extensionsAdded); },
};

// Ends the test process's start, which the environment made, so that the child holds the last
// use; afterwards every static of the object system must be clear.
void endTheSystemCompletely()
{
    // With a higher count the next call would only lower it, and nothing would be torn down.
    CHILD_CHECK(System::getInstanceCount() == 1);
    System::terminateSystem();
    CHILD_CHECK(System::getInstanceCount() == 0);
    // These pointers are statics that outlive the system, so each must be reset; one left set
    // would outlast the object it names.
    CHILD_CHECK(Object::getObjectSystem() == nullptr);
    CHILD_CHECK(Object::__pClassObject == nullptr);
    CHILD_CHECK(morvane::FieldObject::__pClassObject == nullptr);
    CHILD_CHECK(morvane::PrimitiveField<int>::getClassObject() == nullptr);
    CHILD_CHECK(morvane::ArrayField<unsigned short>::getClassObject() == nullptr);
    CHILD_CHECK(morvane_test::Part::__pClassObject == nullptr);
    CHILD_CHECK(morvane_test::Vehicle::__pClassObject == nullptr);
    CHILD_CHECK(morvane::Libmorvane::_pLibrary == nullptr);
    CHILD_CHECK(morvane_test::LibMorvaneTest::_pLibrary == nullptr);
}

// Needs a running system. Looks up, creates, copies and releases objects, so that a restart is
// tested by use and not only by its counters.
void checkTheSystemWorks()
{
    morvane::ObjectSystem* system = Object::getObjectSystem();
    CHILD_CHECK(system != nullptr);
    CHILD_CHECK(system->getClassByName("morvane_test::Isolated") != nullptr);
    CHILD_CHECK(system->getLibraryByName("morvane_test_aux") != nullptr);
    CHILD_CHECK(system->getClassByName("morvane::PrimitiveField<s32>")
                == morvane::PrimitiveField<int>::getClassObject());

    morvane_test::Vehicle* vehicle = morvane_test::Vehicle::_create();
    CHILD_CHECK(vehicle != nullptr);
    CHILD_CHECK(vehicle->speed == 12.5f);
    morvane_test::Part* engine = morvane_test::Part::_create();
    vehicle->engine = engine;
    // With true the clone is deep: the copy must get an engine of its own and not share the
    // original's pointer.
    Object* copy = ClassObject::clone(vehicle, true);
    CHILD_CHECK(copy != nullptr);
    CHILD_CHECK(static_cast<morvane_test::Vehicle*>(copy)->engine != engine);
    copy->unlink();
    vehicle->unlink();
}

// The platform's lock and per-thread storage after a second start.
void checkThePlatformLayerWorks()
{
    // The same thread takes the lock twice, so tryLock must succeed while it is held, and each of
    // the two acquisitions needs its own unlock.
    nuvo::Platform::lock();
    CHILD_CHECK(nuvo::Platform::tryLock());
    nuvo::Platform::unlock();
    nuvo::Platform::unlock();
    CHILD_CHECK(nuvo::tls::myTlsAvailable());

    // Regions are kept per thread: the worker must start at 0 and not see 0x1234, and its 0x0BAD
    // must not show up here. inThread starts at 0xFFFF, so a value that was never written cannot
    // pass as 0.
    nuvo::Platform::pushDebugRegion(0x1234);
    unsigned short inThread = 0xFFFF;
    unsigned short afterPush = 0;
    std::thread worker([&] {
        inThread = nuvo::Platform::getCurrentDebugRegion();
        nuvo::Platform::pushDebugRegion(0x0BAD);
        afterPush = nuvo::Platform::getCurrentDebugRegion();
        nuvo::Platform::popDebugRegion();
    });
    // The join comes before the reads because the worker writes both locals without a lock.
    worker.join();
    CHILD_CHECK(inThread == 0);
    CHILD_CHECK(afterPush == 0x0BAD);
    CHILD_CHECK(nuvo::Platform::getCurrentDebugRegion() == 0x1234);
    nuvo::Platform::popDebugRegion();
}

} // namespace

TEST(SystemFlags, TheHighHalfClearsWhatTheLowHalfSets)
{
    struct Case
    {
        const char* name;
        unsigned int flags;
        unsigned int effective;
    };
    // The result is the low 16 bits without those set in the high 16: for 0x00040006 that is
    // 0x0006 without 0x0004, so 0x0002. Other low bits pass through, and clearing a bit that is
    // not set has no effect.
    const Case cases[] = {
        {"none", 0x00000000u, 0x0000u},
        {"bothChecks", 0x00000006u, 0x0006u},
        {"classCheckOnly", 0x00000002u, 0x0002u},
        {"crcCheckOnly", 0x00000004u, 0x0004u},
        {"setAndCleared", 0x00060006u, 0x0000u},
        {"crcCleared", 0x00040006u, 0x0002u},
        {"clearWithoutSet", 0xFFFF0000u, 0x0000u},
        {"meaninglessBits", 0x0000FFF9u, 0xFFF9u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(System::computeEffectiveFlags(c.flags), c.effective) << c.name;
}

TEST(SystemUses, ASecondStartOnlyCountsAndOnlyTheMatchingEndTearsDown)
{
    morvane::ObjectSystem* running = Object::getObjectSystem();
    const int uses = System::getInstanceCount();
    // As a first start, 0x0006 would give the effective flags 0x0006, so reading 0 below shows
    // that the earlier flags stay in force.
    System::initializeSystem(0x0006, nullptr);
    EXPECT_EQ(System::getInstanceCount(), uses + 1);
    EXPECT_EQ(Object::getObjectSystem(), running);
    EXPECT_EQ(System::getEffectiveFlags(), 0u) << "the flags of a later use are not applied";
    // Brings the count back to its old value, which endTheSystemCompletely needs to find at 1.
    System::terminateSystem();
    EXPECT_EQ(System::getInstanceCount(), uses);
    EXPECT_EQ(Object::getObjectSystem(), running);
}

// The services are installed before the start, since the start itself calls them: one
// initialization, one verification with both checks on for flags 0x0006, and one addition of
// extensions. Unregistering the library returns 1 the first time and 0 once it is gone, and its
// classes then report no library.
TEST(SystemRestartDeathTest, ASecondStartRegistersEverythingAgain)
{
    EXPECT_EXIT(
        {
            endTheSystemCompletely();
            System::setSerializerServices(&recordingServices);
            System::initializeSystem(0x0006, nullptr);
            CHILD_CHECK(System::getInstanceCount() == 1);
            CHILD_CHECK(System::getEffectiveFlags() == 0x0006u);
            CHILD_CHECK(calls.initialized == 1);
            CHILD_CHECK(calls.verifications == 1 && calls.verifyClass && calls.verifyCRC);
            CHILD_CHECK(calls.extensionsAdded == 1);
            checkTheSystemWorks();
            checkThePlatformLayerWorks();

            // The library's own unregistration removes its extensions; a later use creates it
            // anew.
            CHILD_CHECK(morvane_test::LibMorvaneTest::unregisterLibrary() == 1);
            CHILD_CHECK(morvane_test::LibMorvaneTest::_pLibrary == nullptr);
            CHILD_CHECK(Object::getObjectSystem()->getLibraryByName("morvane_test") == nullptr);
            CHILD_CHECK(morvane_test::LibMorvaneTest::unregisterLibrary() == 0);
            CHILD_CHECK(morvane_test::Part::getClassObject()->getLibrary() == nullptr);

            System::terminateSystem();
            CHILD_CHECK(calls.terminated == 1);
            CHILD_CHECK(Object::getObjectSystem() == nullptr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The loop makes two further starts in one process, so anything the first pass leaves behind would
// show in the next.
TEST(SystemRestartDeathTest, AThirdStartWorksAsTheSecond)
{
    EXPECT_EXIT(
        {
            endTheSystemCompletely();
            for (int start = 0; start < 2; ++start) {
                System::initializeSystem(0, nullptr);
                checkTheSystemWorks();
                checkThePlatformLayerWorks();
                System::terminateSystem();
                CHILD_CHECK(Object::getObjectSystem() == nullptr);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The unmatched end must leave the count at 0 and not at -1, so that the next start is again a
// first one. The inner block closes the log before that start.
TEST(SystemRestartDeathTest, AnEndWithoutAStartIsReportedAndDoesNotBlockTheNextStart)
{
    EXPECT_EXIT(
        {
            endTheSystemCompletely();
            {
                DiagnosisLog log;
                System::terminateSystem();
                CHILD_CHECK(log.contains("terminateSystem without initializeSystem"));
            }
            CHILD_CHECK(System::getInstanceCount() == 0);
            System::initializeSystem(0, nullptr);
            CHILD_CHECK(Object::getObjectSystem() != nullptr);
            System::terminateSystem();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// With no system running, creation gives null and so does a cast of null.
TEST(SystemRestartDeathTest, BeforeAnyStartNoTemplateFieldClassIsRegistered)
{
    EXPECT_EXIT(
        {
            endTheSystemCompletely();
            CHILD_CHECK(morvane::PrimitiveField<int>::getClassObject() == nullptr);
            // Casts find nothing while the class is not registered.
            CHILD_CHECK(morvane::PrimitiveField<int>::dynamicCast(static_cast<Object*>(nullptr))
                        == nullptr);
            CHILD_CHECK(morvane_test::Vehicle::_create() == nullptr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SelfRegisterList, ListsEveryRegistrarConstructedBeforeTheStart)
{
    int count = 0;
    // Follows the links from the root until a null one. More than 13 entries are accepted, so a
    // new registrar does not break the test.
    for (morvane::SelfRegister* registrar = morvane::SelfRegister::getRoot(); registrar;
         registrar = registrar->getNext())
        ++count;
    // The test library alone has nine classes and two libraries; the object system adds its
    // own library and its field kinds.
    EXPECT_GE(count, 9 + 2 + 2);
}
