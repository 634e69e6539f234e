// The game's module table and frame: the rows in registration order with their classes' ids,
// registration into a module server, the filing of found modules under their trunk and code,
// and the refusal of records shorter than a class reads.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "layout/VlkMomServer.h"
#include "tests/ui/modules/GameModuleRig.h"
#include "ui/modules/GameMomentums.h"

namespace gamemodtest {
namespace {

// Registration order of the layout manager, its 47 rows (id 2026 is built but never registered).
const std::vector<uint32_t> kRegistrationOrder = {
    2000, 2001, 2003, 2002, 2004, 2005, 2006, 2007, 2008, 2009, 2010, 2011, 2012, 2013, 2014, 2025,
    2030, 2031, 2027, 2028, 2029, 2034, 2033, 2036, 2037, 2038, 2039, 2041, 2042, 2043, 2044, 2063,
    2040, 2047, 2048, 2045, 2061, 2060, 2046, 2049, 2050, 2051, 2052, 2053, 2015, 2062, 2065,
};

TEST(GameMomentums, RowsFollowTheRegistrationOrderWithTheirClassesIds)
{
    uint32_t count = 0;
    const VlkMomentumTableRow* rows = VlmGetGameMomentumTable(&count);
    ASSERT_NE(rows, nullptr);
    ASSERT_GT(count, 0u);
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < count; ++i) {
        // The stored id is checked against the row's own getId, so a row that pairs one class's
        // functions with another class's number fails here, even when the numbers alone stand in
        // the right order.
        EXPECT_EQ(rows[i].getId(), rows[i].id) << "row " << i;
        EXPECT_NE(rows[i].id, 2026u) << "the sort group offset is never registered";
        ids.push_back(rows[i].id);
    }
    // Every class of the registration order, each once, in that order.
    EXPECT_EQ(ids, kRegistrationOrder);
    // The set drops duplicates, so equal sizes prove each id unique without leaning on the
    // expected list, which could itself hold an id twice.
    const std::set<uint32_t> built(ids.begin(), ids.end());
    EXPECT_EQ(built.size(), ids.size()) << "an id twice";
}

TEST(GameMomentums, AttachRegistersEveryRowOnceBesideTheLibrary)
{
    VlkMomServer server;
    // The library's modules go in first. A row whose id is already held is refused, as the second
    // attach shows, so a full count below also proves that no game id collides with a library one.
    ASSERT_GT(VlkInitializeLibraryMomentums(&server), 0u);
    uint32_t count = 0;
    const VlkMomentumTableRow* rows = VlmGetGameMomentumTable(&count);
    EXPECT_EQ(VlmAttachGameMomentums(&server), count);
    for (uint32_t i = 0; i < count; ++i)
        EXPECT_EQ(server._GetMomentumSetup(rows[i].id), rows[i].setUp) << rows[i].id;
    // Null is the answer for an id without a setup. It shows that neither the library nor the game
    // table fills 2026.
    EXPECT_EQ(server._GetMomentumSetup(2026), nullptr);
    EXPECT_EQ(VlmAttachGameMomentums(&server), 0u) << "a second attach is refused row by row";
}

class GameModuleFrame : public GameModuleRig
{};

TEST_F(GameModuleFrame, FoundModulesAreFiledUnderTheirCodeUntilDeleted)
{
    layoutgen::MomDesc m = layoutgen::paramMom(_vlmPositionSoft::GetId(),
                                               layoutgen::ParamBlock().f(1).f(2).f(3));
    // This is the code that Find takes together with the trunk. Both modules are made from this
    // one record and so share it.
    m.controlId = 7;
    load(m);
    _vlmPositionSoft* a = make<_vlmPositionSoft>();
    _vlmPositionSoft* b = make<_vlmPositionSoft>();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(cVeloGlobalSpace::Find(&trunk, 7), a) << "the first filed of one code";
    modules.erase(modules.begin());
    // Destroying the first module must remove only its own filing. The second was filed under the
    // same code all along and now becomes the answer.
    EXPECT_EQ(cVeloGlobalSpace::Find(&trunk, 7), b);
    modules.clear();
    EXPECT_EQ(cVeloGlobalSpace::Find(&trunk, 7), nullptr);
}

TEST_F(GameModuleFrame, NegativeCodesAndUnfoundClassesAreNotFiled)
{
    layoutgen::MomDesc m = layoutgen::paramMom(_vlmPositionSoft::GetId(),
                                               layoutgen::ParamBlock().f(1).f(2).f(3));
    // A negative code means the module is not to be found. The module is still built, and the
    // count of 0 relies on the rig setting up the registry anew for the test.
    m.controlId = -1;
    load(m);
    ASSERT_NE(make<_vlmPositionSoft>(), nullptr);
    EXPECT_EQ(cVeloGlobalSpace::getRegisteredCount(), 0);
    layoutgen::MomDesc s = layoutgen::paramMom(_vlmShearNormal::GetId(),
                                               layoutgen::ParamBlock().f(0).f(0).f(0).f(0).f(0).f(0));
    s.controlId = 3;
    load(s);
    ASSERT_NE(make<_vlmShearNormal>(), nullptr);
    EXPECT_EQ(cVeloGlobalSpace::Find(&trunk, 3), nullptr) << "the shear is not found by code";
}

TEST_F(GameModuleFrame, ARecordShorterThanTheClassReadsIsRefused)
{
    // Two floats where the tests above give three. The refusal comes as a null from make, so no
    // module exists that could read past its record.
    load(layoutgen::paramMom(_vlmPositionSoft::GetId(), layoutgen::ParamBlock().f(1).f(2)));
    EXPECT_EQ(make<_vlmPositionSoft>(), nullptr);
    load(layoutgen::paramMom(_vlmCounterDraw::GetId(), layoutgen::ParamBlock().f(1)));
    EXPECT_EQ(make<_vlmCounterDraw>(), nullptr);
}

} // namespace
} // namespace gamemodtest
