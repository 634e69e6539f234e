// The module registry: buckets by id modulo 5 in registration order, refusals (null functions,
// a second registration of an id, a node that cannot be allocated), lookups, the default
// registry, registration tables, the text boxes' palette setting and the test modules' ids.

#include "layout/VlkMomServer.h"
#include "layout/momentum/vlmTextBox.h"
#include "tools/layoutgen/LayoutGenModules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Distinct set-up functions, told apart by address; none is ever called.
template <int N>
_vlkMomBase* fakeSetUp(_vlkTrunkStatus*, _vlkBranchStatus*, _vlkLeafStatus*)
{
    return nullptr;
}

// The id is a template argument because the registry takes a plain function pointer, which cannot
// carry a value. Two uses of one Id name the same function, so a repeated registration can be
// written by repeating idOf<42>.
template <uint32_t Id>
uint32_t idOf()
{
    return Id;
}

// Follows the chain from the bucket's head, so the result shows the order of the nodes as well as
// their presence. An empty bucket gives an empty vector. The bucket index is not checked here, so
// it must stay below 5.
std::vector<uint32_t> bucketIds(const VlkMomServer& server, uint32_t bucket)
{
    std::vector<uint32_t> ids;
    for (const VlkMomServer::Node* n = server._pBucket[bucket]; n; n = n->next)
        ids.push_back(n->id);
    return ids;
}

TEST(MomServer, IdsFallIntoBucketsByModuloFiveInRegistrationOrder)
{
    VlkMomServer server;
    // 0, 5 and 10 leave remainder 0 and share a chain, 7 leaves 2 and 2004 leaves 4. Registering
    // the three colliding ids first makes their order in the chain visible.
    EXPECT_EQ(server.AttachMomentum(fakeSetUp<0>, idOf<0>), 1);
    EXPECT_EQ(server.AttachMomentum(fakeSetUp<5>, idOf<5>), 1);
    EXPECT_EQ(server.AttachMomentum(fakeSetUp<10>, idOf<10>), 1);
    EXPECT_EQ(server.AttachMomentum(fakeSetUp<7>, idOf<7>), 1);
    EXPECT_EQ(server.AttachMomentum(fakeSetUp<2004>, idOf<2004>), 1);

    EXPECT_EQ(bucketIds(server, 0), (std::vector<uint32_t>{0, 5, 10}));
    EXPECT_EQ(bucketIds(server, 1), std::vector<uint32_t>{});
    EXPECT_EQ(bucketIds(server, 2), std::vector<uint32_t>{7});
    EXPECT_EQ(bucketIds(server, 4), std::vector<uint32_t>{2004});

    struct Row
    {
        const char* name;
        uint32_t id;
        VlkMomSetUpFunc expected;
    };
    // The absent ids take different paths: 15 passes three nodes of bucket 0 without a match, 1
    // meets an empty bucket, and 0xFFFFFFFF, which is 4294967295, also leaves remainder 0 and must
    // match nothing there.
    const Row rows[] = {
        {"head of bucket 0", 0, fakeSetUp<0>},  {"past two nodes", 10, fakeSetUp<10>},
        {"alone in bucket 2", 7, fakeSetUp<7>}, {"host id", 2004, fakeSetUp<2004>},
        {"bucket 0 but absent", 15, nullptr},   {"empty bucket", 1, nullptr},
        {"largest id", 0xFFFFFFFFu, nullptr},
    };
    for (const Row& row : rows)
        EXPECT_EQ(server._GetMomentumSetup(row.id), row.expected) << row.name;
}

TEST(MomServer, SecondRegistrationOfAnIdIsRefusedAndTheFirstStays)
{
    VlkMomServer server;
    ASSERT_EQ(server.AttachMomentum(fakeSetUp<1>, idOf<42>), 1);
    // The set-up function differs and the id is the same, so it is the id that decides the
    // refusal. Were the second accepted, the lookup below could return fakeSetUp<2>.
    EXPECT_EQ(server.AttachMomentum(fakeSetUp<2>, idOf<42>), 0);
    EXPECT_EQ(server._GetMomentumSetup(42), fakeSetUp<1>);
    EXPECT_EQ(bucketIds(server, 42 % 5), std::vector<uint32_t>{42});
}

TEST(MomServer, NullFunctionsAreRefused)
{
    VlkMomServer server;
    // One argument is null at a time, so that a missing check on either of them shows up.
    EXPECT_EQ(server.AttachMomentum(nullptr, idOf<3>), 0);
    EXPECT_EQ(server.AttachMomentum(fakeSetUp<3>, nullptr), 0);
    EXPECT_EQ(server._GetMomentumSetup(3), nullptr);
    // Looks at the heads themselves, since a node filed under some other id would escape the
    // lookup of 3.
    for (const VlkMomServer::Node* head : server._pBucket)
        EXPECT_EQ(head, nullptr);
}

TEST(MomServer, ANodeThatCannotBeAllocatedRegistersNothingAndReportsIt)
{
    VlkMomServer server;
    ASSERT_EQ(server.AttachMomentum(fakeSetUp<1>, idOf<1>), 1);
    VlkMomServer::_bRefuseAllocation = true;
    // The result is stored and the static switch turned off before anything is checked, so the
    // refusal covers this one call. Id 6 falls into bucket 1 behind id 1, where a half-linked node
    // would show in the chain.
    const int result = server.AttachMomentum(fakeSetUp<6>, idOf<6>);
    VlkMomServer::_bRefuseAllocation = false;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(server._GetMomentumSetup(6), nullptr);
    EXPECT_EQ(bucketIds(server, 1), std::vector<uint32_t>{1});
    // Once memory is back the id can be registered.
    EXPECT_EQ(server.AttachMomentum(fakeSetUp<6>, idOf<6>), 1);
    EXPECT_EQ(bucketIds(server, 1), (std::vector<uint32_t>{1, 6}));
}

TEST(MomServer, DestroyingEmptyAndFilledRegistriesFreesEveryNode)
{
    {
        VlkMomServer empty;
    }
    auto* filled = new VlkMomServer;
    // The first pass registers 100, 101 and 106, and the two later passes are refused. Ids 101 and
    // 106 share bucket 1, so destruction has to follow a chain of two nodes and not just free the
    // heads.
    for (uint32_t i = 0; i < 3; ++i) {
        filled->AttachMomentum(fakeSetUp<0>, idOf<100>);
        filled->AttachMomentum(fakeSetUp<1>, idOf<101>);
        filled->AttachMomentum(fakeSetUp<2>, idOf<106>);
    }
    EXPECT_EQ(bucketIds(*filled, 1), (std::vector<uint32_t>{101, 106}));
    _vlkBase* base = filled;
    delete base; // through the root's virtual destructor; the leak checker sees any node left
}

TEST(MomServer, DefaultRegistryKeepsTheFirstUntilErased)
{
    // The default registry is shared by the whole process, so one left by earlier code has to be
    // erased before the null check below means anything.
    VlkEraseDefaultMomentumServer();
    VlkMomServer a, b;
    EXPECT_EQ(_vlkGetDefaultMomentumServer(), nullptr);
    EXPECT_EQ(VlkSetDefaultMomentumServer(&a), 1);
    EXPECT_EQ(VlkSetDefaultMomentumServer(&b), 0);
    EXPECT_EQ(_vlkGetDefaultMomentumServer(), &a);
    VlkEraseDefaultMomentumServer();
    EXPECT_EQ(_vlkGetDefaultMomentumServer(), nullptr);
    EXPECT_EQ(VlkSetDefaultMomentumServer(&b), 1);
    EXPECT_EQ(_vlkGetDefaultMomentumServer(), &b);
    // The default is kept as a pointer to b, which lives on this stack, so it must be erased
    // before the function returns.
    VlkEraseDefaultMomentumServer();
}

TEST(MomServer, TableRowsRegisterInOrderAndForeignKeyedRowsAreSkipped)
{
    const VlkMomentumTableRow rows[] = {
        {20, fakeSetUp<20>, idOf<20>}, {25, fakeSetUp<25>, idOf<25>},
        {30, fakeSetUp<30>, idOf<31>}, // keyed otherwise than its class
        {20, fakeSetUp<99>, idOf<20>}, // a second row of one id
        {40, nullptr, idOf<40>},       // no set-up
        {41, fakeSetUp<41>, nullptr},  // no id function
        {35, fakeSetUp<35>, idOf<35>},
    };
    VlkMomServer server;
    // Of the seven rows, 20, 25 and 35 register, which gives 3. A bad row does not end the pass:
    // 35 comes last and still gets in.
    EXPECT_EQ(VlkAttachMomentumTable(&server, rows, sizeof rows / sizeof rows[0]), 3u);
    EXPECT_EQ(bucketIds(server, 0), (std::vector<uint32_t>{20, 25, 35}));
    EXPECT_EQ(server._GetMomentumSetup(20), fakeSetUp<20>);
    // The mismatched row must leave no trace under its key 30 or under its function's id 31.
    EXPECT_EQ(server._GetMomentumSetup(30), nullptr);
    EXPECT_EQ(server._GetMomentumSetup(31), nullptr);
    EXPECT_EQ(VlkAttachMomentumTable(nullptr, rows, 1), 0u);
    EXPECT_EQ(VlkAttachMomentumTable(&server, nullptr, 5), 0u);
}

TEST(MomServer, LibraryTableRegistersEachOfItsRowsUnderItsOwnId)
{
    // Starts at a value no real table would have, so that the assertion after the call shows the
    // count was written.
    uint32_t count = 0xFFFFFFFFu;
    const VlkMomentumTableRow* rows = VlkGetLibraryMomentumTable(&count);
    ASSERT_NE(count, 0xFFFFFFFFu);
    VlkMomServer server;
    // Every row registers, under its class's id.
    const uint32_t kIds[] = {100, 600, 611, 1000, 1001, 1002};
    ASSERT_GE(count, std::size(kIds));
    for (uint32_t id : kIds) {
        bool listed = false;
        for (uint32_t i = 0; i < count; ++i)
            listed = listed || rows[i].id == id;
        EXPECT_TRUE(listed) << id;
    }
    EXPECT_EQ(VlkInitializeLibraryMomentums(&server), count);
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(rows[i].getId(), rows[i].id) << "row " << i;
        EXPECT_EQ(server._GetMomentumSetup(rows[i].id), rows[i].setUp) << "row " << i;
        // Strictly rising ids also rule out two rows with one id, which the registry would refuse.
        if (i > 0) {
            EXPECT_LT(rows[i - 1].id, rows[i].id) << "rows in id order, row " << i;
        }
    }
    // A second pass is refused row by row.
    EXPECT_EQ(VlkInitializeLibraryMomentums(&server), 0u);
}

TEST(MomServer, ColorPaletteMaximumStartsAtTwoAndKeepsWhatIsSet)
{
    // The setting is static, so this holds while no earlier code in the process has changed it.
    // The last line of the test puts 2 back for the same reason.
    EXPECT_EQ(VlkGetColorPalleteMax(), 2);
    VlkSetColorPalleteMax(7);
    EXPECT_EQ(VlkGetColorPalleteMax(), 7);
    EXPECT_EQ(_vlmTextBox::getColorPalleteMax(), 7);
    VlkSetColorPalleteMax(255);
    EXPECT_EQ(VlkGetColorPalleteMax(), 255);
    VlkSetColorPalleteMax(2);
}

TEST(MomServer, TestModulesRegisterFromNineThousandOnce)
{
    VlkMomServer server;
    // True means that the classes are registered when the call returns, not that this call added
    // them; the repeated call below therefore returns true as well.
    EXPECT_TRUE(layoutgen::registerTestModules(&server));
    EXPECT_EQ(server._GetMomentumSetup(9000), layoutgen::RecordingMom::SetUp);
    EXPECT_EQ(server._GetMomentumSetup(9001), layoutgen::MovingMom::SetUp);
    EXPECT_EQ(server._GetMomentumSetup(9002), layoutgen::RefusingMom::SetUp);
    // Again: the registrations are refused, the classes stay registered.
    EXPECT_TRUE(layoutgen::registerTestModules(&server));
    // 9000 leaves remainder 0, and its single node shows that the second pass added nothing.
    EXPECT_EQ(bucketIds(server, 0), std::vector<uint32_t>{9000});
    EXPECT_FALSE(layoutgen::registerTestModules(nullptr));
}

} // namespace
