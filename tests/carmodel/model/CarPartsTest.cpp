// Locator nodes of part scenes, lamp settings files and the lamp objects' per-frame behaviour.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/base/cSettingFile.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/model/cCarModelParts.h"
#include "carmodel/model/cCarPartsFunc.h"
#include "carmodel/model/cConeLightObject.h"
#include "carmodel/state/cCarState.h"
#include "core/morvane/Object.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sBone.h"
#include "engine/database/sParameter.h"
#include "engine/database/sSkeleton.h"
#include "tools/scenegen/SceneGen.h"

namespace {

// One locator bone to build. The number of parameters matters as much as their values, because a
// node with fewer than four is expected to give no locator record.
struct Node
{
    const char* name;
    std::vector<long> parameters; // user parameters 0, 1, 2, 3 ...
    float x = 0.0f;
};

// A scene whose skeleton bones are the given locator nodes, in order.
_sSerial::_sSceneDatabase* locatorScene(const std::vector<Node>& nodes)
{
    scenegen::SceneSpec spec;
    spec.bones = uint32_t(nodes.size());
    _sSerial::_sSceneDatabase* db = scenegen::buildScene(spec);
    if (!db)
        return nullptr;
    // The spec asked for one bone per node, so bone i can be filled from node i and the scene
    // keeps the order of the list.
    _sSerial::_sSkeleton* skeleton = db->skeleton[0];
    for (size_t i = 0; i < nodes.size(); ++i) {
        _sSerial::_sBone* bone = skeleton->bone[int(i)];
        bone->name.set(nodes[i].name);
        bone->userParameter.setArraySize(int(nodes[i].parameters.size()));
        for (size_t p = 0; p < nodes[i].parameters.size(); ++p)
            bone->userParameter[int(p)].setValue(_sSerial::_sVariant(nodes[i].parameters[p]));
        _sSerial::_sMatrix34 local = _sSerial::_sMatrix34::unit;
        // Matrices here hold the translation in column 3, so this shifts the bone along x and
        // leaves its rotation at unit. The locator test reads the value back from the same cell.
        local.m[0][3] = nodes[i].x;
        bone->mtxLocal = local;
    }
    return db;
}

// Owns the records that createLocatorParts appends to the two lists. The destructor also runs when
// a failed ASSERT leaves the test early, so the records are deleted on that path too.
struct Records
{
    std::vector<cCarModelParts*> locators, functionals;
    ~Records()
    {
        for (cCarModelParts* r : locators)
            delete r;
        for (cCarModelParts* r : functionals)
            delete r;
    }
};

cSettingFile settings(const char* text)
{
    cSettingFile file;
    // The length comes from strlen, so the parser gets the text without its terminating zero.
    file.loadFromMemory(text, std::strlen(text));
    return file;
}

// The step in milliseconds that lampStep hands to the lamp code. It lives at file level so that a
// test can change it between updates while the installed function stays the same.
uint32_t g_lampStep = 0;
uint32_t lampStep() { return g_lampStep; }

} // namespace

TEST(CarLocators, NodesAreReadByPrefixOrderWithWildcardsAndParameters)
{
    // The tail node stands first in the scene but is expected last in the result. The output
    // follows the order of the name prefixes, not the order of the bones.
    _sSerial::_sSceneDatabase* db = locatorScene({
        {"Locator_TailL_0", {0x4001, 0xF812, 0, 2}, 1.0f},
        {"Locator_Muffler_Effect0", {0x7CFF, 0xF815, 0, 0}},
        {"Locator_Muffler0", {0x4001, 0x7C01, 0, 0}}, // not the exact name: not taken
        {"Locator_Muffler", {0x40FF, 0x7CFF, 0, 0}},
        {"Locator_RetracL", {0x4001, 0x5001, 0, 90}},
        {"Locator_HeadL_L", {0x5001, 0xF801, 0, 0}},
        {"Locator_FogL", {0x4001}}, // fewer than four parameters: no locator
        {"bone_other", {1, 2, 3, 4}},
    });
    ASSERT_NE(db, nullptr);
    Records r;
    bool retractable = false;
    cCarModel::createLocatorParts(0x0102, db, nullptr, nullptr, r.locators, r.functionals,
                                  retractable);
    ASSERT_EQ(r.locators.size(), 5u);
    const char* names[] = {"Locator_Muffler_Effect0", "Locator_Muffler", "Locator_RetracL",
                           "Locator_HeadL_L", "Locator_TailL_0"};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_STREQ(r.locators[i]->name, names[i]) << i;
    // Index, then the wildcard bits of target and mounted ids, car id above.
    EXPECT_EQ(r.locators[0]->id, 0x0102FD00u | 0x80);
    // Worked through: entry 1 has index 1, target 0x40FF and mounted id 0x7CFF. Both end in FF, so
    // both bits are set and the id is 0x0102FDC1. Entry 0 has only a target ending in FF, so it
    // gets 0x80 and not 0x40.
    EXPECT_EQ(r.locators[1]->id, 0x0102FD01u | 0x80 | 0x40);
    EXPECT_EQ(r.locators[2]->id, 0x0102FD02u);
    // The fourth user parameter of the node arrives as the record's parameter, here the 90 of
    // Locator_RetracL.
    EXPECT_EQ(r.locators[2]->parameter, 90);
    EXPECT_EQ(r.locators[4]->targetPartId, 0x4001);
    EXPECT_FLOAT_EQ(r.locators[4]->localMatrix.m[0][3], 1.0f);
    EXPECT_TRUE(retractable);
    // Functional records for the muffler outlet, the plate light and the tail lamp point.
    ASSERT_EQ(r.functionals.size(), 3u);
    EXPECT_EQ(r.functionals[0]->partId(), 0xF815);
    // 0xFD80 is the low half of locator 0's own id, 0x0102FD80. The functional record hangs on the
    // locator, not on the 0x7CFF part that the locator itself targets.
    EXPECT_EQ(r.functionals[0]->targetPartId, 0xFD80);
    EXPECT_EQ(r.functionals[1]->partId(), 0xF801);
    EXPECT_NE(r.functionals[1]->function, nullptr); // the plate light
    EXPECT_EQ(r.functionals[2]->partId(), 0xF812);
    EXPECT_EQ(r.functionals[2]->parameter, 2);
    EXPECT_EQ(r.functionals[2]->attribute, cCarModelParts::kATTR_FUNCTIONAL);
    EXPECT_STREQ(r.functionals[2]->name, "Functional Object");
    db->unlink();
}

TEST(CarLocators, AtMostSixtyFourRecordsSoTheIndexNeverReachesTheWildcardBits)
{
    // Seventy equal nodes are six more than the limit. The last index kept is 63, or 0x3F, which
    // gives 0xFD3F; index 64 would be 0x40, the bit that marks a wildcard in the mounted id.
    std::vector<Node> nodes(70, Node{"Locator_HeadL", {0x4001, 0x6001, 0, 0}});
    _sSerial::_sSceneDatabase* db = locatorScene(nodes);
    ASSERT_NE(db, nullptr);
    Records r;
    bool retractable = false;
    cCarModel::createLocatorParts(0, db, nullptr, nullptr, r.locators, r.functionals, retractable);
    ASSERT_EQ(r.locators.size(), cCarModelParts::kMAX_LOCATORS);
    EXPECT_EQ(r.locators.back()->id & 0xFFFF, 0xFD3Fu);
    db->unlink();
}

TEST(CarLampSettings, SectionsForTheLocatorBecomeRecords)
{
    // Each section name is an effect kind followed by a full locator name, so one text serves
    // three locators and each call must pick out its own sections. The numbers come in several
    // spellings: hexadecimal, octal, negative and not a number.
    const cSettingFile file = settings("[ glare_effect_Locator_FogL_0 ]\n"
                                       "color_type = 0x7\n"
                                       "trs_x = 0.5\n"
                                       "trs_y = 0.25\n"
                                       "[ irradiate_effect_Locator_FogL_0 ]\n"
                                       "color_type = 02\n"
                                       "trs_z = 1.5\n"
                                       "[ tail_lamp_effect_Locator_FogL_0 ]\n"
                                       "trs_x = -1\n"
                                       "[ glare_effect_Locator_HeadL_L ]\n"
                                       "color_type = 1\n"
                                       "[ irradiate_effect_Locator_HeadL_L ]\n"
                                       "color_type = 1\n"
                                       "[ tail_lamp_effect_Locator_TailL ]\n"
                                       "thickness_type = 3\n"
                                       "trs_y = nan\n");
    std::vector<cCarModelParts*> out;
    cCarPartsFuncConfig::createFunctionalObject(file, out, 0xFD05, "Locator_FogL_0", true);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0]->partId(), 0xF810);
    // The record keeps the whole colour type, 7, while the flags take its low two bits: 7 & 3 = 3.
    // Fog adds 4 and retractable adds 8, so the flag word is 0xF.
    EXPECT_EQ(out[0]->parameter, 7);
    // Colour bits only, then fog and retractable: a large colour type sets no other bit.
    EXPECT_EQ(out[0]->function->getFlag(), 0x3u | 0x4u | 0x8u);
    EXPECT_FLOAT_EQ(out[0]->localMatrix.m[0][3], 0.5f);
    EXPECT_FLOAT_EQ(out[0]->localMatrix.m[1][3], 0.25f);
    EXPECT_EQ(out[1]->partId(), 0xF811);
    EXPECT_EQ(out[1]->parameter, 2); // octal literal
    // The same call passed true for retractable and named a fog lamp, yet the irradiate object
    // carries neither bit. Those two belong to the glare object.
    EXPECT_EQ(out[1]->function->getFlag(), 0x2u); // not the left lamp
    EXPECT_FLOAT_EQ(out[1]->localMatrix.m[2][3], 1.5f);
    EXPECT_EQ(out[2]->partId(), 0xF812);
    EXPECT_EQ(out[2]->parameter, 1); // thickness defaults to 1
    // A tail lamp section makes a record without a lamp object, so code that walks these records
    // has to test function before using it.
    EXPECT_EQ(out[2]->function, nullptr);
    EXPECT_STREQ(out[2]->name, "Functional TailLight Effect Object");
    for (cCarModelParts* r : out)
        EXPECT_EQ(r->targetPartId, 0xFD05);

    std::vector<cCarModelParts*> left;
    cCarPartsFuncConfig::createFunctionalObject(file, left, 1, "Locator_HeadL_L", false);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0]->function->getFlag(), 0x1u);
    // The irradiate object of the left head lamp adds 0x10 to its colour bit. The glare object
    // made for the same locator does not.
    EXPECT_EQ(left[1]->function->getFlag(), 0x1u | 0x10u);

    std::vector<cCarModelParts*> tail;
    cCarPartsFuncConfig::createFunctionalObject(file, tail, 1, "Locator_TailL", false);
    ASSERT_EQ(tail.size(), 1u);
    EXPECT_EQ(tail[0]->parameter, 3);
    EXPECT_EQ(tail[0]->localMatrix.m[1][3], 0.0f); // not a number reads as 0

    std::vector<cCarModelParts*> none;
    // This overload takes a path. A file that cannot be opened leaves the list as it was and
    // raises no error.
    cCarPartsFuncConfig::createFunctionalObject("/nonexistent/lamps.ini", none, 1, "Locator_TailL",
                                                false);
    EXPECT_TRUE(none.empty());
    for (auto* v : {&out, &left, &tail})
        for (cCarModelParts* r : *v)
            delete r;
}

TEST(CarLampObjects, RetractableGlareShowsAfterTwoHundredUnpausedMilliseconds)
{
    // The step function is a static shared by the whole program, so the old one is saved here and
    // put back at the end. Otherwise later tests would run on this test's clock.
    cCarModel::FrameStep saved = cCarModel::s_pFrameStep;
    cCarModel::s_pFrameStep = lampStep;
    cCarPartsFunc_Glare glare;
    glare.initialize(cCarPartsFunc_Glare::kFLAG_RETRACTABLE, 1, _sSerial::_sMatrix34::unit);
    cCarState state;
    state.init();
    state.flags = cCarState::kFLAG_HEADLAMP;
    g_lampStep = 0;
    glare.update(&state, _sSerial::_sMatrix34::unit); // paused: nothing moves
    EXPECT_EQ(glare.openRatio, 0.0f);
    g_lampStep = 100;
    glare.update(&state, _sSerial::_sMatrix34::unit);
    EXPECT_FALSE(glare.visible);
    // The second 100 ms brings the total to exactly 200, and that is enough to show the glare. The
    // limit is therefore inclusive.
    glare.update(&state, _sSerial::_sMatrix34::unit);
    EXPECT_TRUE(glare.visible);
    state.flags = 0;
    g_lampStep = 16;
    // Switching the lamp off hides the glare at the very next update, after 16 ms. The delay
    // applies to opening only.
    glare.update(&state, _sSerial::_sMatrix34::unit);
    EXPECT_FALSE(glare.visible);

    // Without the retractable flag there is no wait: the first update with the head lamp on shows
    // the glare, and the parent's translation goes straight into its matrix.
    cCarPartsFunc_Glare plain;
    _sSerial::_sMatrix34 parent = _sSerial::_sMatrix34::unit;
    parent.m[1][3] = 2.0f;
    state.flags = cCarState::kFLAG_HEADLAMP;
    plain.update(&state, parent);
    EXPECT_TRUE(plain.visible);
    EXPECT_FLOAT_EQ(plain.getMatrix()->m[1][3], 2.0f);
    cCarModel::s_pFrameStep = saved;
}

TEST(CarLampObjects, RightHandConeIsMirroredAndConeObjectsFollowTheBody)
{
    cCarPartsFunc_Irradiate cone;
    cone.initialize(0, 1, _sSerial::_sMatrix34::unit);
    EXPECT_FALSE(cone.createConeLight(nullptr, nullptr)); // no cone model: no cone
    cCarState state;
    state.init();
    state.position = {3.0f, 0.0f, 0.0f};
    state.updateMatrix();
    cone.update(&state, _sSerial::_sMatrix34::unit); // nothing without a cone
    EXPECT_TRUE(cone.worldMatrix == _sSerial::_sMatrix34::unit);

    // The cone's own local matrix, a quarter turn about y and 1 along z, goes after the body's
    // pose: body x local puts it at (3, 0, 1) turned; local x body would put it at (0, 0, -2).
    cConeLightObject object;
    _sSerial::_sMatrix34 local = _sSerial::_sMatrix34::unit;
    // With column vectors these four entries turn +X into -Z and +Z into +X. The body is not
    // rotated, so the same entries must reappear unchanged in the world matrix.
    local.m[0][0] = 0.0f;
    local.m[0][2] = 1.0f;
    local.m[2][0] = -1.0f;
    local.m[2][2] = 0.0f;
    local.m[2][3] = 1.0f;
    object.setLocalMatrix(local);
    object.update(&state);
    const _sSerial::_sMatrix34& world = object.getWorldMatrix();
    EXPECT_FLOAT_EQ(world.m[0][3], 3.0f);
    EXPECT_FLOAT_EQ(world.m[1][3], 0.0f);
    EXPECT_FLOAT_EQ(world.m[2][3], 1.0f);
    EXPECT_FLOAT_EQ(world.m[0][2], 1.0f) << "the cone's turn";
    EXPECT_FLOAT_EQ(world.m[2][0], -1.0f);
}
