// The game's three templates: singletons, polled devices and the fixed pointer table.
#include "app/base/tInterfaceSupport.h"
#include "app/base/tPointerManager.h"
#include "app/base/tSingletonSupport.h"

#include <gtest/gtest.h>

namespace {

// Checks who owns the objects in tPointerManager and how its cursor picks slots, then the static
// instance pointers of the singleton and device templates. Counted and Derived report their
// destruction through counters that live in the test, so a count shows whether the table deleted
// an object or handed it back.
struct Counted
{
    explicit Counted(int* deaths) : dead(deaths) {}
    virtual ~Counted() { ++*dead; }
    int* dead;
};

struct Derived : Counted
{
    Derived(int* deaths, int* derivedDeaths) : Counted(deaths), derivedDead(derivedDeaths) {}
    ~Derived() override { ++*derivedDead; }
    int* derivedDead;
};

TEST(PointerManager, AddsFromTheCursorWrappingOnceAndReportsFull)
{
    // Declared before the table because the table's destructor still deletes three objects at the
    // end of the test, and each of them writes to this counter.
    int deaths = 0;
    tPointerManager<Counted, 2> table;
    EXPECT_EQ(table.kSLOT_COUNT, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(table.add(new Counted(&deaths)), i);
    // A refused add leaves ownership with the caller, which is why the test deletes this object
    // itself.
    Counted* extra = new Counted(&deaths);
    EXPECT_EQ(table.add(extra), -1);
    EXPECT_EQ(table.cursor, 3);
    delete extra;
    table.erase(0);
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(table.add(new Counted(&deaths)), 0) << "wrapped round from the cursor";
    EXPECT_EQ(table.cursor, 0);
    // release() empties the slot without deleting: the count reaches 3 through the delete below,
    // after extra and the erased slot 0.
    Counted* taken = table.release(2);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(table.get(2), nullptr);
    delete taken;
    EXPECT_EQ(table.get(-1), nullptr);
    EXPECT_EQ(table.get(4), nullptr);
    EXPECT_EQ(table.release(9), nullptr);
    table.erase(-3); // ignored
    EXPECT_EQ(deaths, 3);
}

TEST(PointerManager, DestructorDeletesWhatIsLeftThroughTheVirtualDestructor)
{
    int deaths = 0;
    int derivedDeaths = 0;
    {
        tPointerManager<Counted, 4> table;
        table.add(new Derived(&deaths, &derivedDeaths));
        table.add(new Counted(&deaths));
        // Erased at once, so one of the three deaths comes from erase() and two from the table's
        // destructor.
        table.erase(table.add(new Counted(&deaths)));
    }
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(derivedDeaths, 1);
}

struct Single : tSingletonSupport<Single>
{};

struct Device : tInterfaceSupport<Device>
{
    int executed = 0;
    void execute() override { ++executed; }
};

TEST(SingletonAndInterface, StartEmptyAndKeepWhatTheCreatorStores)
{
    EXPECT_EQ(Single::_pInstance, nullptr);
    Single single;
    Single::_pInstance = &single;
    EXPECT_EQ(tSingletonSupport<Single>::_pInstance, &single);
    // The pointer is static and the object is local, so it is cleared before the object goes out
    // of scope.
    Single::_pInstance = nullptr;

    EXPECT_EQ(Device::pInstance, nullptr);
    Device device;
    Device::pInstance = &device;
    tInterfaceSupport<Device>* polled = Device::pInstance;
    polled->initialize();
    EXPECT_EQ(polled->initPolling(0), 1);
    EXPECT_EQ(polled->termPolling(0), 1);
    polled->execute();
    polled->postExecute();
    polled->terminate();
    EXPECT_EQ(device.executed, 1);
    Device::pInstance = nullptr;
}

} // namespace
