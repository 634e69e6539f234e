// Layout objects: the text formatters, the swap queue and its memo, the packed switch, and the
// calls on an object without a trunk.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "tests/ui/LayoutTestSupport.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "layout/VlkTrunk.h"
#include "ui/layout/cVeloObject.h"

namespace {

TEST(PointString, Table)
{
    struct Case
    {
        long value;
        unsigned int length;
        const char* text;
    };
    // The longest text, 999,999,999, has 11 characters and needs 12 bytes with its terminator. A
    // shorter buffer gives a single space. Negative values are raised to 0, and larger ones are
    // held at 999,999,999.
    const Case cases[] = {
        {0, 12, "0"},           {-5, 12, "0"},          {7, 12, "7"},
        {1000, 12, "1,000"},    {1234567, 12, "1,234,567"}, {999999999, 12, "999,999,999"},
        {1000000000, 12, "999,999,999"}, {5, 11, " "},  {0, 1, " "},
    };
    for (const Case& c : cases) {
        char buffer[16];
        // Filled with a visible character so that a terminator found later must have been written
        // by the call.
        std::memset(buffer, 'x', sizeof buffer);
        const char* text = cVeloObject::createPointString(c.value, buffer, c.length);
        EXPECT_STREQ(text, c.text) << c.value << " in " << c.length;
        // Digits are laid down from the right, so the returned pointer usually lies inside the
        // buffer and not at its start: "1,000" begins at index 6 and ends at 10. Callers must use
        // the returned pointer. Zero and negative values are left out of this check.
        if (c.value > 0 && c.length >= 12) {
            EXPECT_EQ(buffer[11], '\0');
            EXPECT_EQ(text + std::strlen(text), buffer + 11); // last digit at index 10
        }
    }
    char small[11];
    std::memset(small, 'x', sizeof small);
    // Only 11 bytes, one too few. The buffer must stay untouched, so the space returned in this
    // case can't be stored in it.
    cVeloObject::createPointString(42, small, sizeof small);
    EXPECT_EQ(small[0], 'x'); // nothing written
}

TEST(LapTimeString, Table)
{
    struct Case
    {
        long ms;
        const char* text;
    };
    // 83456 ms is 1 * 60000 + 23 * 1000 + 456. Zero and negative times mean no time and give
    // dashes. 599999 is the largest value with one minute digit, and longer times are held at it.
    const Case cases[] = {
        {83456, "1'23\"456"}, {0, "-'--\"---"},   {-1, "-'--\"---"},
        {5, "0'00\"005"},     {599999, "9'59\"999"}, {600000, "9'59\"999"}, {3600000, "9'59\"999"},
    };
    for (const Case& c : cases) {
        char buffer[16];
        EXPECT_STREQ(cVeloObject::createLapTimeString(c.ms, buffer), c.text) << c.ms;
    }
}

TEST(LocalTimeString, DateAndCut)
{
    std::tm parts = {};
    // tm counts years from 1900 and months from 0, so the 2 below is March and must come out as
    // 03.
    parts.tm_year = 2006 - 1900;
    parts.tm_mon = 2;
    parts.tm_mday = 9;
    // Noon keeps the date the same even if summer time moves the hour.
    parts.tm_hour = 12;
    // mktime reads the parts as local time and the formatter writes local time, so the result
    // doesn't depend on the zone of the machine.
    long t = long(std::mktime(&parts));
    char buffer[16];
    EXPECT_STREQ(cVeloObject::createLocalTimeString(t, buffer, sizeof buffer), "2006/03/09");
    char shortBuffer[5];
    // Five bytes hold four characters and the terminator: the text is cut, not refused, and still
    // ends properly.
    EXPECT_STREQ(cVeloObject::createLocalTimeString(t, shortBuffer, sizeof shortBuffer), "2006");
}

// A layout whose branch id 1 holds a leaf id 2 with module lists 1 and 3.
layoutgen::VldDesc switchLayout()
{
    // The base layout already brings list 1; only list 3 is added. The ids differ from the
    // positions, so a mix-up of the two would show.
    layoutgen::VldDesc desc = uitest::oneListLayout({});
    layoutgen::BranchDesc& branch = desc.trunks[0].branches[0];
    branch.branchId = 1;
    branch.leaves[0].leafId = 2;
    layoutgen::MomListDesc second;
    second.listId = 3;
    branch.leaves[0].momLists.push_back(second);
    return desc;
}

// Runs one loaded effect under the manager. The tests detect an applied switch indirectly: it
// erases the packets of the effect's trunk, so a packet stored beforehand disappears.
class ObjectSwapTest : public uitest::ManagerRig
{
protected:
    void SetUp() override
    {
        ManagerRig::SetUp();
        effect = std::make_unique<cVeloEffect>(writeLayout("switch", switchLayout()).c_str());
        effect->initialize(0);
        ASSERT_TRUE(effect->loaded);
    }
    void TearDown() override
    {
        // The effect gives back its handle and its place in the list, so it has to go before the
        // rig destroys the manager and the handle table.
        effect->destroy();
        effect.reset();
        ManagerRig::TearDown();
    }
    // A stored packet of the effect's trunk shows whether a switch was applied since.
    void storePacket() { effect->setPatternList(40, 0, 1, true); }
    // Counts the packets of the whole space, so it holds only while this effect's single packet is
    // the only one stored.
    bool packetKept() { return cVeloGlobalSpace::getSoftCtrlPacketCount() == 1; }

    std::unique_ptr<cVeloEffect> effect;
};

TEST_F(ObjectSwapTest, QueuedSwitchAppliesOnceAndTheMemoSkipsARepeat)
{
    effect->pushMomlistSwap(0, 1, 2);
    effect->pushMomlistSwap(0, 1, 2);
    // The second, identical request is dropped on entry, so the switch can't run twice in one
    // frame.
    EXPECT_EQ(effect->swapQueue().size(), 1u);
    EXPECT_TRUE(effect->swapPending);
    // Stored after the request and before the frame, as the queue is worked off by the update and
    // not by the push.
    storePacket();
    frame();
    EXPECT_TRUE(effect->swapQueue().empty());
    EXPECT_FALSE(effect->swapPending);
    EXPECT_FALSE(packetKept()); // applied: the trunk's packets went

    storePacket();
    // The memo already holds list 2 for branch 0, leaf 1. The request enters the queue, but the
    // update discards it without switching, and the packet stays.
    effect->pushMomlistSwap(0, 1, 2);
    frame();
    EXPECT_TRUE(effect->swapQueue().empty());
    EXPECT_TRUE(packetKept()); // consumed without a switch
    EXPECT_TRUE(effect->swapPending); // only an applied switch clears it

    // Same branch and leaf with another list: this differs from the memo, so it is applied and the
    // packet goes.
    effect->pushMomlistSwap(0, 1, 3);
    frame();
    EXPECT_FALSE(packetKept());
    EXPECT_EQ(effect->currentMomlistId(), 3u);
}

TEST_F(ObjectSwapTest, MemoRecordsPerBranchAndLeaf)
{
    // Asking also records: the first question about a branch and leaf gives true and stores the
    // list, and the same one again gives false. The order of these lines therefore matters.
    EXPECT_TRUE(effect->IsSwap({0, 1, 2}));
    EXPECT_FALSE(effect->IsSwap({0, 1, 2}));
    EXPECT_TRUE(effect->IsSwap({0, 2, 2}));  // another leaf of the branch
    EXPECT_TRUE(effect->IsSwap({1, 1, 2}));  // another branch
    EXPECT_TRUE(effect->IsSwap({0, 1, 5}));
    // List 5 has replaced list 2 as the one remembered for branch 0, leaf 1; one list is kept per
    // pair.
    EXPECT_FALSE(effect->IsSwap({0, 1, 5}));
}

TEST_F(ObjectSwapTest, PackedSwitchTakesItsBytes)
{
    storePacket();
    // The value packs branch, leaf and list into one byte each, from high to low: 65536 + 512 + 3
    // = 66051 gives 1, 2 and 3. Unlike a pushed request, it takes effect at once, with no frame in
    // between.
    effect->swapMomlist((1 << 16) + (2 << 8) + 3, 1);
    EXPECT_EQ(effect->currentBranchId(), 1u);
    EXPECT_EQ(effect->currentLeafId(), 2u);
    EXPECT_EQ(effect->currentMomlistId(), 3u);
    EXPECT_FALSE(packetKept());
    effect->swapMomlist(long(0xFFFFFFFFu), 0); // each a byte: 255, 255, 255
    // The layout has no such ids, yet the object reports them as current: they are taken over as
    // asked, without a check against the layout.
    EXPECT_EQ(effect->currentBranchId(), 255u);
    EXPECT_EQ(effect->currentMomlistId(), 255u);
}

TEST(ObjectUnloaded, CallsDoNothing)
{
    cVeloObject object;
    _sSerial::_sMatrix34 m = _sSerial::_sMatrix34::unit;
    m.m[0][3] = 5.0f;
    // Without a trunk there is nowhere to keep the matrix. The call is dropped, and reading gives
    // 0 and not the 5 set above.
    object.setMatrix(m);
    EXPECT_EQ(object.getMatrix().m[0][3], 0.0f);
    object.pushMomlistSwap(0, 1, 2);
    EXPECT_TRUE(object.swapQueue().empty());
    object.swapMomlist(0, 1, 2, 1);
    object.setSceneManager(3);
    object.switchResource(0, "missing.efo");
    object.onUpdate(1.0f);
    object.onDraw();
    EXPECT_EQ(object.getStatus(), nullptr);
    EXPECT_FALSE(object.IsEnd());
    EXPECT_FALSE(object.CheckFinish());
    EXPECT_FALSE(object.Restart());
    EXPECT_FALSE(object.StartBranch(0));
    // The request for manager 3 was ignored as well, not kept for a later load.
    EXPECT_EQ(object.getSceneManager(), 0);
}

} // namespace

namespace {

// A scene manager at index 3 whose packet list begins only when the test says so.
class SceneManagerDrawTest : public ObjectSwapTest
{
protected:
    void SetUp() override
    {
        ObjectSwapTest::SetUp();
        // The index must match the one the test gives to setSceneManager, which is how the layout
        // finds this manager.
        ASSERT_TRUE(manager.initialize(3));
        // Only makes room for packets. The list is not begun here, and that is the state the test
        // starts from.
        ASSERT_TRUE(manager.createPacketList(64));
        camera.vEye = {0, 0, 10};
        camera.vTarget = {0, 0, 0};
        // Uses the eye and the target, so both have to be set before it.
        camera.setLookAt();
        camera.setPerspective(1.0f, 4.0f / 3.0f, 1.0f, 100.0f);
        manager.attachCamera(&camera);
    }
    void TearDown() override
    {
        manager.terminate();
        ObjectSwapTest::TearDown();
    }
    _sSceneManager manager;
    _sCamera camera;
};

TEST_F(SceneManagerDrawTest, ALayoutWhoseManagerDrawsNothingDoesNotAdvance)
{
    effect->setSceneManager(3);
    EXPECT_EQ(effect->getTargetSceneManager(), 3);
    // The update only hands the effect its step. The trunk's clock moves during draw, so the clock
    // is read between the two.
    frame();
    const float before = effect->getTrunk()->GetClock();
    cVeloManager::draw();
    EXPECT_EQ(effect->getTrunk()->GetClock(), before);
    // With the list begun, the same draw now goes through and the clock moves on. No further frame
    // is needed in between.
    manager.beginPacketList();
    cVeloManager::draw();
    EXPECT_GT(effect->getTrunk()->GetClock(), before);
}

// Adds nothing to the rig; it only gives the test a suite of its own, without the effect the other
// fixtures load.
class ManagerRigRaw : public uitest::ManagerRig
{
};

TEST_F(ManagerRigRaw, RawEffectOnACallersDataInstance)
{
    // Declared before the effect and so destroyed after it: the effect works on this data instance
    // without loading one itself.
    uitest::LoadedLayout layout(uitest::oneListLayout({}));
    cRawVeloEffect raw;
    EXPECT_STREQ(raw.name, "INVALID_FILE_NAME");
    // The layout has a single trunk, number 0. Failing must leave the effect without a handle or a
    // loaded state, so that it can be started again as below.
    EXPECT_EQ(raw.initialize(&layout.inst, 5, 1.0f), 0); // no such trunk
    EXPECT_FALSE(raw.loaded);
    EXPECT_EQ(raw.handle, -1);
    ASSERT_EQ(raw.initialize(&layout.inst, 0, 1.0f), 1);
    EXPECT_TRUE(raw.loaded && raw.registered && raw.visible && raw.active);
    const long handle = raw.handle;
    EXPECT_GE(handle, 0);
    EXPECT_EQ(cVeloManager::get()->getExecList().size(), 1u);
    // Starting an effect that already runs must not take a second handle nor enter the list twice.
    ASSERT_EQ(raw.initialize(&layout.inst, 0, 1.0f), 1); // keeps its handle
    EXPECT_EQ(raw.handle, handle);
    EXPECT_EQ(cVeloManager::get()->getExecList().size(), 1u);
    frame();
    cVeloManager::draw();
    // Leaves the execution list without being destroyed, so registering again is enough to bring
    // it back.
    raw.unregisterFromSystem();
    EXPECT_TRUE(cVeloManager::get()->getExecList().empty());
    raw.registerForSystem();
    EXPECT_EQ(cVeloManager::get()->getExecList().size(), 1u);
    raw.destroy();
    EXPECT_EQ(raw.handle, -1);
    EXPECT_FALSE(raw.loaded);
    // The effect lets go of the caller's instance, which remains with the local layout.
    EXPECT_EQ(raw.getDataInst(), nullptr);
    EXPECT_TRUE(cVeloManager::get()->getExecList().empty());
}

} // namespace
