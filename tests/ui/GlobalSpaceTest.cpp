// The module instance registry and the soft-control stack: lookup by trunk and record code in
// making order, the leaf and branch tables, packet choice, replay order and removal.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "tests/ui/LayoutTestSupport.h"
#include "ui/layout/cVeloGlobalSpace.h"

namespace {

using uitest::LoadedLayout;
using uitest::RegisteringMom;

// Modules 0 to 3 carry codes 3, 3, -1 and 5.
LoadedLayout& codedLayout()
{
    // Built on the first call and shared by the tests of this program. Its data instance holds a
    // cursor that make and select move, so a test can't assume where an earlier one left it.
    static LoadedLayout layout(uitest::oneListLayout(
        {uitest::mom(2100, 3), uitest::mom(2100, 3), uitest::mom(2100, -1), uitest::mom(2100, 5)}));
    return layout;
}

// Holds an open global space and one trunk status per test. The modules are locals of the test
// body, so they are destroyed before these members and their Erase still finds the registry.
class GlobalSpaceTest : public ::testing::Test
{
protected:
    // The trunk needs its data instance before a module is made under it, because Insert is given
    // no code and takes it from the record the instance is positioned on.
    GlobalSpaceTest() { status.dataInst = &codedLayout().inst; }

    // Makes module n of the layout under status, as the runtime does.
    std::unique_ptr<RegisteringMom> make(uint32_t n, _vlkTrunkStatus* trunk = nullptr)
    {
        // The cursor must stand on record n before the constructor runs: Insert is called inside
        // it. With the cursor left on another record, the module would be filed under that
        // record's code.
        EXPECT_TRUE(codedLayout().select(n));
        return std::make_unique<RegisteringMom>(trunk ? trunk : &status, nullptr, nullptr);
    }

    // Declared before status, so the space is opened first and closed last.
    uitest::GlobalSpaceScope scope;
    _vlkTrunkStatus status;
};

// Modules 0 and 1 share code 3 under one trunk. The lookup answers with the older one, moves on to
// the younger once that is destroyed, and ends at null.
TEST_F(GlobalSpaceTest, DoubledCodeFindsTheFirstMadeUntilItGoes)
{
    auto first = make(0);
    auto second = make(1);
    EXPECT_EQ(cVeloGlobalSpace::Find(&status, 3), first.get());
    EXPECT_EQ(cVeloGlobalSpace::getRegisteredCount(), 2);
    first.reset();
    EXPECT_EQ(cVeloGlobalSpace::Find(&status, 3), second.get());
    EXPECT_EQ(cVeloGlobalSpace::getRegisteredCount(), 1);
    second.reset();
    EXPECT_EQ(cVeloGlobalSpace::Find(&status, 3), nullptr);
    EXPECT_EQ(cVeloGlobalSpace::getRegisteredCount(), 0);
}

// Many modules leaving in making order, in reverse and every third first: after each removal the
// first-made live module of each code is found and the count is right, also once the removed
// ones have been compacted away.
TEST_F(GlobalSpaceTest, ManyModulesLeaveInAnyOrderAndTheFirstMadeLiveOneIsFound)
{
    // Even and odd modules split this into 150 per code, so each code has a long run of duplicates
    // to fall back through.
    constexpr size_t kMODULES = 300;
    struct Order
    {
        const char* name;
        std::vector<size_t> sequence;
    };
    // The sequences hold positions in the modules vector, not record numbers of the layout.
    std::vector<Order> orders = {{"making order", {}}, {"reverse", {}}, {"every third first", {}}};
    for (size_t i = 0; i < kMODULES; ++i) {
        orders[0].sequence.push_back(i);
        orders[1].sequence.push_back(kMODULES - 1 - i);
    }
    // Gives 0, 3 ... 297, then 1, 4 ... 298, then 2, 5 ... 299: three runs of 100, so each module
    // leaves exactly once and the gaps are spread over the whole registry.
    for (size_t start : {size_t(0), size_t(1), size_t(2)})
        for (size_t i = start; i < kMODULES; i += 3)
            orders[2].sequence.push_back(i);

    for (const Order& order : orders) {
        // Even modules carry code 3, odd ones 5.
        std::vector<std::unique_ptr<RegisteringMom>> modules;
        // The 300 objects are made from just two records, 0 (code 3) and 3 (code 5). Objects of
        // one code can therefore be told apart only by address, which is what the lookup is
        // checked on.
        for (size_t i = 0; i < kMODULES; ++i)
            modules.push_back(make(i % 2 == 0 ? 0 : 3));
        ASSERT_EQ(cVeloGlobalSpace::getRegisteredCount(), long(kMODULES)) << order.name;
        size_t left = kMODULES;
        for (size_t gone : order.sequence) {
            // The slot stays in the vector as a null pointer. The search for the expected module
            // relies on this to skip those that have gone.
            modules[gone].reset();
            --left;
            ASSERT_EQ(cVeloGlobalSpace::getRegisteredCount(), long(left)) << order.name;
            for (size_t code : {size_t(3), size_t(5)}) {
                RegisteringMom* expected = nullptr;
                // Works out the answer independently of the registry: start at 0 for code 3 or 1
                // for code 5, step by 2, stop at the first live module. In the third order, once
                // 0, 3 ... 297 and then 1 are gone, code 5 passes the empty slots 1 and 3 and
                // expects module 5. With none left, expected stays null and Find must return null
                // too.
                for (size_t i = code == 3 ? 0 : 1; i < kMODULES && !expected; i += 2)
                    expected = modules[i].get();
                ASSERT_EQ(cVeloGlobalSpace::Find(&status, long(code)), expected)
                    << order.name << ", code " << code << ", " << left << " left";
            }
        }
    }
}

// A module registered twice leaves with both entries.
TEST_F(GlobalSpaceTest, AModuleRegisteredTwiceLeavesWhole)
{
    auto module = make(0);
    auto other = make(1);
    // Making the other module moved the cursor to record 1. It is put back so that the second
    // entry is read from the module's own record.
    ASSERT_TRUE(codedLayout().select(0));
    cVeloGlobalSpace::Insert(&status, module.get());
    // Two entries for the first module and one for the other: the count is of entries, not of
    // distinct modules.
    EXPECT_EQ(cVeloGlobalSpace::getRegisteredCount(), 3);
    // The destructor calls Erase once, and that one call has to take out both entries. An entry
    // left behind would point at a destroyed module and, being older, would be found before the
    // other one.
    module.reset();
    EXPECT_EQ(cVeloGlobalSpace::getRegisteredCount(), 1);
    EXPECT_EQ(cVeloGlobalSpace::Find(&status, 3), other.get());
}

TEST_F(GlobalSpaceTest, NegativeCodeIsNeverFoundAndOtherTrunksAreApart)
{
    // Record 2 carries code -1. The module is made as usual but not entered, so the count stays 0
    // and a search for -1 doesn't match it.
    auto none = make(2);
    EXPECT_EQ(cVeloGlobalSpace::Find(&status, -1), nullptr);
    EXPECT_EQ(cVeloGlobalSpace::getRegisteredCount(), 0);

    // Both trunks use the same data instance and so the same records. Only the address of the
    // status separates them, and code 5 is found under the one it was made with.
    _vlkTrunkStatus other;
    other.dataInst = &codedLayout().inst;
    auto five = make(3, &other);
    EXPECT_EQ(cVeloGlobalSpace::Find(&other, 5), five.get());
    EXPECT_EQ(cVeloGlobalSpace::Find(&status, 5), nullptr);
}

TEST_F(GlobalSpaceTest, ModuleWithoutRecordRegistersNothing)
{
    _vlkTrunkStatus bare; // no data instance: the module reads an empty record
    RegisteringMom m(&bare, nullptr, nullptr);
    EXPECT_EQ(cVeloGlobalSpace::getRegisteredCount(), 0);
    // A missing record must not pass for code 0, which is an ordinary code to search for.
    EXPECT_EQ(cVeloGlobalSpace::Find(&bare, 0), nullptr);
}

TEST_F(GlobalSpaceTest, LeafAndBranchTables)
{
    // Only the addresses of these statuses matter here, as keys of the tables; their contents are
    // never set.
    _vlkLeafStatus leaf, other;
    _vlkBranchStatus branch;
    auto module = make(0);

    // A key that was never added reads as a default and not as an error: zeros for the draw
    // parameter, -1 for the shader and null for the module.
    EXPECT_EQ(cVeloGlobalSpace::getDrawParam(&leaf).flag, 0);
    EXPECT_EQ(cVeloGlobalSpace::getDrawParam(&leaf).value, 0);
    EXPECT_EQ(cVeloGlobalSpace::getPrimitiveShader(&branch), -1);
    EXPECT_EQ(cVeloGlobalSpace::getMom(&leaf), nullptr);

    cVeloGlobalSpace::addDrawParam(&leaf, {1, 7});
    cVeloGlobalSpace::addDrawParam(&leaf, {1, 9}); // replaces
    cVeloGlobalSpace::addPrimitiveShader(&branch, 4);
    cVeloGlobalSpace::addMom(&leaf, module.get());
    EXPECT_EQ(cVeloGlobalSpace::getDrawParam(&leaf).value, 9);
    // The second leaf was never added, so it must still read the defaults after the first one is
    // filled.
    EXPECT_EQ(cVeloGlobalSpace::getDrawParam(&other).value, 0);
    EXPECT_EQ(cVeloGlobalSpace::getPrimitiveShader(&branch), 4);
    EXPECT_EQ(cVeloGlobalSpace::getMom(&leaf), module.get());
    EXPECT_EQ(cVeloGlobalSpace::getMom(&other), nullptr);

    cVeloGlobalSpace::removeDrawParam(&leaf);
    cVeloGlobalSpace::removePrimitiveShader(&branch);
    cVeloGlobalSpace::removeMom(&leaf);
    // The flag was stored as 1, so 0 shows that the entry is gone and the default is back.
    EXPECT_EQ(cVeloGlobalSpace::getDrawParam(&leaf).flag, 0);
    EXPECT_EQ(cVeloGlobalSpace::getPrimitiveShader(&branch), -1);
    EXPECT_EQ(cVeloGlobalSpace::getMom(&leaf), nullptr);
}

TEST_F(GlobalSpaceTest, SupportCountAndFogScale)
{
    cVeloGlobalSpace::incOv();
    cVeloGlobalSpace::incOv();
    cVeloGlobalSpace::decOv();
    // Two increments and one decrement leave 1. The fog scale below starts at 0 in a newly opened
    // space.
    EXPECT_EQ(cVeloGlobalSpace::getOv(), 1);
    EXPECT_EQ(cVeloGlobalSpace::getCarShFogScale(), 0.0f);
    cVeloGlobalSpace::setCarShFogScale(0.5f);
    EXPECT_EQ(cVeloGlobalSpace::getCarShFogScale(), 0.5f);
}

// A plain TEST without the fixture, so no space is open. Writers must return without effect, and
// readers must give the same defaults as for an unknown key.
TEST(GlobalSpaceAbsent, EveryOperationIsHarmless)
{
    // Stops here if an earlier test left the space open, since the checks below would then prove
    // nothing.
    ASSERT_FALSE(cVeloGlobalSpace::IsInitialized());
    _vlkTrunkStatus trunk;
    _vlkLeafStatus leaf;
    _vlkBranchStatus branch;
    cVeloGlobalSpace::Insert(&trunk, nullptr);
    cVeloGlobalSpace::incOv();
    cVeloGlobalSpace::addPrimitiveShader(&branch, 2);
    cVeloGlobalSpace::addDrawParam(&leaf, {1, 1});
    EXPECT_EQ(cVeloGlobalSpace::Find(&trunk, 0), nullptr);
    EXPECT_EQ(cVeloGlobalSpace::getOv(), 0);
    EXPECT_EQ(cVeloGlobalSpace::getPrimitiveShader(&branch), -1);
    EXPECT_EQ(cVeloGlobalSpace::getDrawParam(&leaf).value, 0);
    EXPECT_EQ(cVeloGlobalSpace::getStack(&trunk, 0, 0), nullptr);
    EXPECT_EQ(cVeloGlobalSpace::getSoftCtrlPacketCount(), 0);
    // Closing without a matching Initialize must simply return.
    cVeloGlobalSpace::Finalize();
}

// Packets
// ------------------------------------------------------------------------------------------------

sSoftCtrlPacket* fill(const _vlkTrunkStatus* owner, int32_t code, int32_t index, int32_t value)
{
    // Returns the packet already stored for this owner, index and code, or else a free one. The
    // index comes before the code here, the reverse of fill's own parameters.
    sSoftCtrlPacket* p = cVeloGlobalSpace::getStack(owner, index, code);
    if (!p)
        return nullptr;
    // getStack only picks the packet; the caller fills it in. Owner, index and code are what later
    // lookups match on, so a packet left without them would not be found again.
    p->type = sSoftCtrlPacket::kLAYER_DRAW;
    p->owner = owner;
    p->effect = reinterpret_cast<cVeloEffect*>(uintptr_t(0x10)); // only compared, never called
    p->code = code;
    p->index = index;
    p->value = value;
    return p;
}

// The replayer is a lambda that captures nothing, so it can't reach the fixture and writes to this
// log instead. Each entry is an index and a value.
std::vector<std::pair<int32_t, int32_t>>& replayed()
{
    static std::vector<std::pair<int32_t, int32_t>> log;
    return log;
}

// Replaces the stack's replayer with one that records packets instead of applying them to an
// effect, which matters because fill stores an effect pointer that can't be followed.
class SoftCtrlStackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The replayer is set through static calls and is not tied to one test, so the former one
        // is kept and put back in TearDown.
        saved = cVeloSoftCtrlStack::getReplayer();
        cVeloSoftCtrlStack::setReplayer(
            [](const sSoftCtrlPacket& p) { replayed().push_back({p.index, p.value}); });
        replayed().clear();
    }
    void TearDown() override { cVeloSoftCtrlStack::setReplayer(saved); }

    uitest::GlobalSpaceScope scope;
    cVeloSoftCtrlStack::Replayer saved = nullptr;
    _vlkTrunkStatus trunk, other;
};

TEST_F(SoftCtrlStackTest, FreePacketsAreTakenFromTheTop)
{
    cVeloSoftCtrlStack* stack = cVeloGlobalSpace::getSoftCtrlStack();
    ASSERT_EQ(stack->length(), 512u);
    // The search for a free packet runs from the highest position down: the first goes to 511 and
    // the second to 510.
    EXPECT_EQ(fill(&trunk, 5, 2, 1), stack->packet(511));
    EXPECT_EQ(fill(&trunk, 5, 3, 1), stack->packet(510));
    EXPECT_EQ(cVeloGlobalSpace::getSoftCtrlPacketCount(), 2);
}

TEST_F(SoftCtrlStackTest, MatchIgnoresTheType)
{
    sSoftCtrlPacket* text = fill(&trunk, 5, 2, 0);
    ASSERT_NE(text, nullptr);
    text->type = sSoftCtrlPacket::kOLF_TEXT_ARRAY;
    EXPECT_EQ(cVeloGlobalSpace::getStack(&trunk, 2, 5), text);
    // This asks for index 5 and code 2, while the stored packet has index 2 and code 5. No packet
    // matches, so a different one is handed out.
    EXPECT_NE(cVeloGlobalSpace::getStack(&trunk, 5, 2), text); // index and code are not swapped
    EXPECT_NE(cVeloGlobalSpace::getStack(&other, 2, 5), text);
}

TEST_F(SoftCtrlStackTest, FullStackGivesNull)
{
    // Codes 0 to 511 at index 0, one packet each, use up all 512 places.
    for (int i = 0; i < 512; ++i)
        ASSERT_NE(fill(&other, i, 0, 0), nullptr) << i;
    // The other trunk does hold code 1 at index 0, but the owner differs. With no match and no
    // free place, the result is null, which callers have to check.
    EXPECT_EQ(cVeloGlobalSpace::getStack(&trunk, 0, 1), nullptr);
    // A packet already stored is still found.
    EXPECT_NE(cVeloGlobalSpace::getStack(&other, 0, 7), nullptr);
}

TEST_F(SoftCtrlStackTest, EraseByTrunkFreesOnlyItsPacketsAndBuffers)
{
    sSoftCtrlPacket* p = fill(&trunk, 1, 0, 0);
    ASSERT_TRUE(cVeloSoftCtrlStack::reserve(*p, 8));
    fill(&trunk, 2, 0, 0);
    // Same code and index as the first packet, with only the owner different, so an erase that
    // ignored the owner would lower the count to 0.
    fill(&other, 1, 0, 0);
    cVeloGlobalSpace::eraseSoftCtrlPacket(&trunk);
    EXPECT_EQ(cVeloGlobalSpace::getSoftCtrlPacketCount(), 1);
    // The packet lives in the stack's own array, so it can still be read after the erase. Its
    // buffer must be released and both fields reset, or the next user would take over a stale
    // pointer.
    EXPECT_EQ(p->buffer, nullptr);
    EXPECT_EQ(p->bufferLength, 0u);
    EXPECT_EQ(cVeloGlobalSpace::getStack(&other, 0, 1)->owner, &other);
}

TEST_F(SoftCtrlStackTest, ReserveKeepsABufferThatFits)
{
    sSoftCtrlPacket* p = fill(&trunk, 1, 0, 0);
    ASSERT_TRUE(cVeloSoftCtrlStack::reserve(*p, 16));
    uint8_t* first = p->buffer;
    ASSERT_TRUE(cVeloSoftCtrlStack::reserve(*p, 10));
    EXPECT_EQ(p->buffer, first);
    // Asking for 10 bytes leaves the 16 in place: the length tells what the buffer can hold, not
    // what was last asked for.
    EXPECT_EQ(p->bufferLength, 16u);
    ASSERT_TRUE(cVeloSoftCtrlStack::reserve(*p, 17));
    // One byte more than it holds forces a new buffer of exactly the size requested. The address
    // isn't compared, as an allocator may return either the same or another one.
    EXPECT_EQ(p->bufferLength, 17u);
}

TEST_F(SoftCtrlStackTest, ReplayGoesInArrayOrderOverEveryIndexOfTheCode)
{
    // Filled from the top down: index 1 at 511, index 0 at 510, another code at 509.
    fill(&trunk, 4, 1, 11);
    fill(&trunk, 4, 0, 10);
    fill(&trunk, 9, 0, 90);
    fill(&other, 4, 0, 40);
    // The replay walks upwards, against the order of filling. 508 belongs to the other trunk and
    // 509 has code 9, so both are skipped; 510 gives {0, 10} and 511 gives {1, 11}.
    cVeloGlobalSpace::getSoftCtrlStack()->executeStack(&trunk, 4);
    const std::vector<std::pair<int32_t, int32_t>> expected = {{0, 10}, {1, 11}};
    EXPECT_EQ(replayed(), expected);
}

TEST_F(SoftCtrlStackTest, MakingAModuleReplaysItsOwnRecordCode)
{
    LoadedLayout& layout = codedLayout();
    trunk.dataInst = &layout.inst;
    fill(&trunk, 5, 0, 50);
    fill(&trunk, 3, 0, 30);
    ASSERT_TRUE(layout.select(3)); // code 5
    RegisteringMom five(&trunk, nullptr, nullptr);
    // The runtime calls the hook once the whole list is made: the cursor is elsewhere by then.
    ASSERT_TRUE(layout.select(0));
    // The hook passes only the trunk and the module. The cursor now stands on record 0, code 3, so
    // reading the code there would replay {0, 30}. Getting {0, 50} shows that the code from the
    // time of making is used.
    five._swapCallback(0);
    const std::vector<std::pair<int32_t, int32_t>> expected = {{0, 50}};
    EXPECT_EQ(replayed(), expected);
}

} // namespace
