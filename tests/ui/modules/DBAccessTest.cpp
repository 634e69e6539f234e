// The database-access module headless: the state it starts from its record, the view's
// interface it gives, and the leaf placement it takes every execution step.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/ui/modules/GameModuleRig.h"
#include "ui/modules/GameMomentums.h"

namespace gamemodtest {
namespace {

// Builds the database-access module from a two-word record, a car id and a colour, and watches the
// state it shares with the view. The execution step copies the leaf's matrix into that state, and
// the view reads it through the target interface. The last test takes the view's own route: it
// finds the module by its control code, checks the type id, then casts to the interface.
class DBAccessCases : public GameModuleRig
{
protected:
    _vlmDBAccess* makeAccess(uint32_t car, int32_t colour)
    {
        load(layoutgen::paramMom(_vlmDBAccess::GetId(), layoutgen::ParamBlock().u(car).s(colour)));
        return make<_vlmDBAccess>();
    }
    static bool same(const _sSerial::_sMatrix34& a, const _sSerial::_sMatrix34& b)
    {
        // Compares bytes, which is stricter than comparing floats: 0 and -0 count as different.
        return std::memcmp(&a, &b, sizeof a) == 0;
    }
};

TEST_F(DBAccessCases, StartsFromTheRecordWithAReloadAskedAndNothingShown)
{
    _vlmDBAccess* m = makeAccess(0x12345, -3);
    // Going through the base pointer makes this a runtime cast, the same one a caller holding only
    // a _vlkMomBase has to make.
    cVeloDBAccessTarget* target = dynamic_cast<cVeloDBAccessTarget*>(static_cast<_vlkMomBase*>(m));
    ASSERT_NE(target, nullptr);
    const sVeloDBAccessState& s = target->dbAccessState();
    EXPECT_EQ(s.carId, 0x2345u) << "the car id is kept in 16 bits";
    EXPECT_EQ(s.colorId, -3);
    EXPECT_EQ(s.reload, 1);
    EXPECT_EQ(s.display, 0);
    EXPECT_TRUE(same(s.world, _sSerial::_sMatrix34::unit));
    ASSERT_NE(m->carState, nullptr);
}

TEST_F(DBAccessCases, TheWorldFollowsTheLeafMatrixEveryStep)
{
    _vlmDBAccess* m = makeAccess(7, 2);
    m->ExecCalling1st(nullptr, 1.0f);
    ZrMatrix mat;
    ZrMatrixInit(&mat);
    // A turn as well as a translation, so that a copy of the position alone would not pass. 4096
    // units are a sixteenth of a full turn.
    ZrMatrixRotateY(&mat, 4096);
    mat.m[0][3] = 3;
    mat.m[1][3] = -4;
    mat.m[2][3] = 5;
    m->ExecCallingNow(&mat, 1.0f);
    EXPECT_TRUE(same(m->state.world, cVlmGameMom::to34(&mat)));
    EXPECT_FALSE(same(m->state.world, _sSerial::_sMatrix34::unit));
    mat.m[0][3] = -8;
    // A second, different matrix shows that the placement is taken again in this step and not kept
    // from the first.
    m->ExecCallingNow(&mat, 1.0f);
    EXPECT_TRUE(same(m->state.world, cVlmGameMom::to34(&mat)));
    // No matrix given: the last placement stays.
    const _sSerial::_sMatrix34 last = m->state.world;
    m->ExecCallingNow(nullptr, 1.0f);
    EXPECT_TRUE(same(m->state.world, last));
}

TEST_F(DBAccessCases, FiledUnderTheViewsCodeTheViewFindsItAndReadsThePlacement)
{
    layoutgen::MomDesc desc =
        layoutgen::paramMom(_vlmDBAccess::GetId(), layoutgen::ParamBlock().u(21).s(4));
    // The code has to be set before load(), which builds the layout from this description.
    desc.controlId = int32_t(cVeloDB::kDB_ACCESS_CODE);
    load(desc);
    _vlmDBAccess* m = make<_vlmDBAccess>();
    ASSERT_NE(m, nullptr);
    // As the view looks it up: by its code, then by its class id.
    _vlkMomBase* found = cVeloGlobalSpace::Find(&trunk, cVeloDB::kDB_ACCESS_CODE);
    ASSERT_EQ(found, static_cast<_vlkMomBase*>(m));
    EXPECT_EQ(found->_pMomData->typeId, cVeloDB::kID_DB_ACCESS);
    auto* target = dynamic_cast<cVeloDBAccessTarget*>(found);
    ASSERT_NE(target, nullptr);
    ZrMatrix mat;
    ZrMatrixInit(&mat);
    mat.m[1][3] = 2.5f;
    m->ExecCallingNow(&mat, 1.0f);
    EXPECT_FLOAT_EQ(target->dbAccessState().world.m[1][3], 2.5f);
    EXPECT_EQ(target->dbAccessState().carId, 21u);
    EXPECT_EQ(target->dbAccessState().colorId, 4);
}

} // namespace
} // namespace gamemodtest
