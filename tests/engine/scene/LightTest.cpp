// Lights: registration in the light table (free-slot scan, explicit slots, refusals), the attached
// set with its ordering, counts and combination code, enable and terminate.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/render/sScene.h"
#include "engine/scene/scene/sLight.h"

namespace lighttest {
namespace {

// The light table and the attached set `LightInfo` are static and outlive a single test. Both are
// emptied before and after each test, so a test starts with no registrations, and no slot is left
// pointing into the fixture's pool once that pool is destroyed.
class LightTest : public ::testing::Test
{
protected:
    void SetUp() override { clearAll(); }
    void TearDown() override { clearAll(); }

    static void clearAll()
    {
        // Only the table is written here. A light that was registered keeps its own `ulIndex` and
        // `ulType`, since `terminate` is not called on it.
        for (auto& slot : _sScene::pLightList)
            slot = nullptr;
        _sLight::LightInfo = {};
    }

    // Registers light number n of the fixture's pool with that type in table slot n + 1.
    _sLight& make(int n, uint32_t type)
    {
        // The shift by one keeps index 0 out, because 0 asks `initialize` to search for a free
        // slot. `make(0, 1)` passes slot 1, so the numbers in the attached list are one above the
        // pool numbers.
        lights[n].initialize(type, uint32_t(n + 1));
        return lights[n];
    }

    static std::vector<int> listed()
    {
        // The length is `ucListed`, not `ucCount`: a light of another type is counted without
        // having an entry in `ucIndex`.
        const _sLight::Info& info = _sLight::LightInfo;
        return std::vector<int>(info.ucIndex, info.ucIndex + info.ucListed);
    }

    // Members keep their addresses for the whole test, which the table needs because it stores
    // pointers to them.
    _sLight lights[8];
};

TEST_F(LightTest, ConstructionGivesCameraDefaultsAndNoRegistration)
{
    const _sLight light;
    EXPECT_EQ(light.ulIndex, 0u);
    EXPECT_EQ(light.ulType, 0u);
    EXPECT_FALSE(light.isEnable);
    EXPECT_EQ(light.vAmbient.x + light.vAmbient.y + light.vAmbient.z + light.vAmbient.w, 0.0f);
    EXPECT_EQ(light.vDiffuse.w, 0.0f);
    EXPECT_EQ(light.vSpecular.x, 0.0f);
    EXPECT_EQ(light.fReserved[0] + light.fReserved[1] + light.fReserved[2], 0.0f);
    EXPECT_EQ(light.vDirection, _sSerial::_sVector3d::unitNZ);
    EXPECT_EQ(light.fFovY, -1.0f);
}

TEST_F(LightTest, IndexZeroTakesTheFirstFreeSlotFromOne)
{
    // Slots 1 to 3 are taken explicitly, so the search for the fourth light has to pass three
    // occupied slots and stop at 4.
    for (int n = 0; n < 3; ++n)
        make(n, 1);
    _sLight& fourth = lights[3];
    fourth.initialize(2, 0);
    EXPECT_EQ(fourth.ulIndex, 4u);
    EXPECT_EQ(fourth.ulType, 2u);
    EXPECT_EQ(_sLight::get(4), &fourth);
    EXPECT_EQ(_sLight::get(0), nullptr) << "slot 0 is never handed out";

    // A hole below is found first.
    lights[1].terminate();
    // Slots 1, 3 and 4 are still taken here, so the search ends at the freed slot 2 and does not
    // go on to 5.
    lights[4].initialize(1, 0);
    EXPECT_EQ(lights[4].ulIndex, 2u);
}

TEST_F(LightTest, ExplicitIndexOverwritesTheSlot)
{
    make(0, 1);
    lights[1].initialize(2, 1);
    EXPECT_EQ(_sLight::get(1), &lights[1]);
    EXPECT_EQ(lights[1].ulIndex, 1u);
    // 255 is the last index the table accepts; the next test shows 256 being refused.
    lights[5].initialize(1, 255);
    EXPECT_EQ(_sLight::get(255), &lights[5]);
}

TEST_F(LightTest, IndexPastTheTableIsRefused)
{
    for (uint32_t index : {256u, 1000u, 0xFFFFFFFFu}) {
        _sLight light;
        // gtest allows one stdout capture at a time, so each pass has to end its own with
        // `GetCapturedStdout` before the next begins.
        testing::internal::CaptureStdout();
        light.initialize(1, index);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(light.ulIndex, 0u) << index;
        EXPECT_EQ(light.ulType, 0u) << index;
        EXPECT_NE(out.find("[_sLight] err: "), std::string::npos) << index << ": " << out;
    }
    for (const _sLight* slot : _sScene::pLightList)
        EXPECT_EQ(slot, nullptr);
}

TEST_F(LightTest, FullTableRefusesAnAutomaticSlot)
{
    // Slots 1 to 255 make 255 places, since slot 0 is not handed out. The vector gets its full
    // size at once, so its lights do not move while the table points at them.
    std::vector<_sLight> pool(255);
    for (_sLight& light : pool)
        light.initialize(1, 0);
    EXPECT_EQ(pool.front().ulIndex, 1u);
    EXPECT_EQ(pool.back().ulIndex, 255u);

    _sLight extra;
    testing::internal::CaptureStdout();
    extra.initialize(2, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(extra.ulIndex, 0u);
    EXPECT_EQ(extra.ulType, 0u);
    EXPECT_NE(out.find("[_sLight] err: "), std::string::npos) << out;
    // The search hands out slots in rising order, so `pool[0]` sits in slot 1 and `pool[254]` in
    // slot 255. The refused light must not have displaced any of them.
    for (uint32_t i = 1; i < 256; ++i)
        EXPECT_EQ(_sLight::get(i), &pool[i - 1]) << "slot " << i;
    EXPECT_EQ(_sLight::get(0), nullptr);

    // The pool dies at the end of this body, before `TearDown` runs, so its lights leave the table
    // while they still exist.
    for (_sLight& light : pool)
        light.terminate();
}

struct CodeRow
{
    const char* name;
    int directional; // type-1 lights, attached first
    int second;      // type-2 lights
    int code;
};

// These are all fifteen mixes of at most four lights. With no or one directional light the code
// equals the number of type-2 lights; two directional lights start at 4, three at 7 and four give
// 9. The code does not identify the mix: both "0 and 4" and "2 and 0" give 4.
const CodeRow kCodes[] = {
    {"none", 0, 0, 0},    {"0 and 1", 0, 1, 1}, {"0 and 2", 0, 2, 2}, {"0 and 3", 0, 3, 3},
    {"0 and 4", 0, 4, 4}, {"1 and 0", 1, 0, 0}, {"1 and 1", 1, 1, 1}, {"1 and 2", 1, 2, 2},
    {"1 and 3", 1, 3, 3}, {"2 and 0", 2, 0, 4}, {"2 and 1", 2, 1, 5}, {"2 and 2", 2, 2, 6},
    {"3 and 0", 3, 0, 7}, {"3 and 1", 3, 1, 8}, {"4 and 0", 4, 0, 9},
};

TEST_F(LightTest, CombinationCodeFollowsTheTable)
{
    for (const CodeRow& row : kCodes) {
        // `SetUp` runs once for the whole test, so each row has to clear the static state itself.
        clearAll();
        _sLight pool[4];
        for (int n = 0; n < row.directional + row.second; ++n) {
            pool[n].initialize(n < row.directional ? 1u : 2u, uint32_t(n + 1));
            pool[n].attach();
        }
        const _sLight::Info& info = _sLight::LightInfo;
        EXPECT_EQ(info.ucCode, row.code) << row.name;
        EXPECT_EQ(info.ucCount, row.directional + row.second) << row.name;
        EXPECT_EQ(info.ucDirectional, row.directional) << row.name;
        EXPECT_EQ(info.ucListed, row.directional + row.second) << row.name;
        // The row's pool goes out of scope next. The loop also visits lights that a short row
        // never initialized.
        for (_sLight& light : pool) {
            light.detach();
            light.terminate();
        }
    }
}

TEST_F(LightTest, DirectionalLightsAreListedFirstInAttachOrder)
{
    // Types 2, 1, 2, 1 in slots 1 to 4.
    const uint32_t types[] = {2, 1, 2, 1};
    for (int n = 0; n < 4; ++n)
        make(n, types[n]).attach();
    const _sLight::Info& info = _sLight::LightInfo;
    // The type-1 lights in slots 2 and 4 come first, then the type-2 lights in slots 1 and 3, each
    // group in attach order.
    EXPECT_EQ(listed(), (std::vector<int>{2, 4, 1, 3}));
    EXPECT_EQ(info.ucCode, 6);
    EXPECT_EQ(info.ucCount, 4);
    EXPECT_EQ(info.ucDirectional, 2);
    EXPECT_EQ(info.ucListed, 4);
}

TEST_F(LightTest, FifthLightChangesNothingButEnableStillRecordsIt)
{
    for (int n = 0; n < 4; ++n)
        make(n, 1).attach();
    // A copy by value, so the comparisons below cover the whole struct, list entries included.
    const _sLight::Info before = _sLight::LightInfo;
    make(4, 2).attach();
    EXPECT_EQ(std::memcmp(&before, &_sLight::LightInfo, sizeof before), 0);

    // `isEnable` records the request, not membership: with four lights attached it becomes true
    // although the set stays as it was.
    make(5, 1).enable(true);
    EXPECT_TRUE(lights[5].isEnable);
    EXPECT_EQ(std::memcmp(&before, &_sLight::LightInfo, sizeof before), 0);
}

TEST_F(LightTest, AttachingTwiceListsOnce)
{
    _sLight& light = make(0, 1);
    light.attach();
    light.attach();
    EXPECT_EQ(_sLight::LightInfo.ucCount, 1);
    EXPECT_EQ(listed(), (std::vector<int>{1}));
}

TEST_F(LightTest, SingleDirectionalAndNoLightBothGiveCodeZero)
{
    EXPECT_EQ(_sLight::LightInfo.ucCode, 0);
    EXPECT_EQ(_sLight::LightInfo.ucCount, 0);
    // Code 0 alone cannot tell an empty set from one directional light; `ucCount` has to be read
    // with it.
    make(0, 1).attach();
    EXPECT_EQ(_sLight::LightInfo.ucCode, 0);
    EXPECT_EQ(_sLight::LightInfo.ucCount, 1);
}

TEST_F(LightTest, DetachMovesLaterEntriesDownAndRecounts)
{
    make(0, 1).attach();
    make(1, 1).attach();
    make(2, 2).attach();
    make(3, 2).attach();
    EXPECT_EQ(_sLight::LightInfo.ucCode, 6);
    // The list 1, 2, 3, 4 loses slot 2 and closes up. One directional and two type-2 lights
    // remain, so the code drops from 6 to 2.
    lights[1].detach();
    const _sLight::Info& info = _sLight::LightInfo;
    EXPECT_EQ(listed(), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(info.ucCount, 3);
    EXPECT_EQ(info.ucDirectional, 1);
    EXPECT_EQ(info.ucListed, 3);
    EXPECT_EQ(info.ucCode, 2);
    // This leaves no directional light and two of type 2. That is again code 2, so only the counts
    // show the change.
    lights[0].detach();
    EXPECT_EQ(listed(), (std::vector<int>{3, 4}));
    EXPECT_EQ(info.ucCode, 2);
    EXPECT_EQ(info.ucDirectional, 0);
}

TEST_F(LightTest, DetachingAnUnattachedLightOnlyRecounts)
{
    make(0, 1).attach();
    make(1, 1).attach();
    make(2, 1);
    // The light in slot 2 turns into a type-2 light after it was listed: a recount sees that.
    lights[1].ulType = 2;
    // This light was never attached, so no entry goes away. The types are still counted afresh:
    // one light of each type gives code 1, where two directional ones gave 4.
    lights[2].detach();
    const _sLight::Info& info = _sLight::LightInfo;
    EXPECT_EQ(info.ucCount, 2);
    EXPECT_EQ(listed(), (std::vector<int>{1, 2})) << "the list keeps its order";
    EXPECT_EQ(info.ucDirectional, 1);
    EXPECT_EQ(info.ucListed, 2);
    EXPECT_EQ(info.ucCode, 1);
}

TEST_F(LightTest, LightOfAnotherTypeCountsButIsNotListedAndCanBeDetached)
{
    make(0, 0).attach();
    make(1, 1).attach();
    make(2, 2).attach();
    const _sLight::Info& info = _sLight::LightInfo;
    EXPECT_EQ(info.ucCount, 3);
    EXPECT_EQ(info.ucListed, 2);
    EXPECT_EQ(listed(), (std::vector<int>{2, 3}));
    EXPECT_EQ(info.ucCode, 1);
    // Detaching lowers `ucCount` even though this light has no entry in the list to remove.
    lights[0].detach();
    EXPECT_EQ(info.ucCount, 2);
    EXPECT_EQ(listed(), (std::vector<int>{2, 3}));
}

TEST_F(LightTest, EnableAttachesAndDetachesOnAChangeOnly)
{
    _sLight& light = make(0, 1);
    light.enable(true);
    light.enable(true);
    EXPECT_TRUE(light.isEnable);
    EXPECT_EQ(_sLight::LightInfo.ucCount, 1);
    light.enable(false);
    EXPECT_FALSE(light.isEnable);
    EXPECT_EQ(_sLight::LightInfo.ucCount, 0);
    light.enable(false);
    EXPECT_EQ(_sLight::LightInfo.ucCount, 0);
}

TEST_F(LightTest, TerminateUndoesEnableAndLeavesTheTable)
{
    _sLight& light = make(0, 1);
    light.enable(true);
    make(1, 2).enable(true);
    // The light is still enabled here. If `terminate` did not detach it too, the attached set
    // would go on naming slot 1 after the table had dropped it.
    light.terminate();
    EXPECT_EQ(light.ulIndex, 0u);
    EXPECT_EQ(light.ulType, 0u);
    EXPECT_FALSE(light.isEnable);
    EXPECT_EQ(_sLight::get(1), nullptr);
    EXPECT_EQ(_sLight::get(2), &lights[1]);
    EXPECT_EQ(_sLight::LightInfo.ucCount, 1);
    EXPECT_EQ(listed(), (std::vector<int>{2}));

    // An unregistered light leaves slot 0 alone.
    _sLight stranger;
    // An unregistered light has index 0, so clearing the slot of its index without a check would
    // wipe this entry.
    _sLight::entry(0, &lights[7]);
    stranger.terminate();
    EXPECT_EQ(_sLight::get(0), &lights[7]);
    _sLight::erase(0);
    EXPECT_EQ(_sLight::get(0), nullptr);
}

TEST_F(LightTest, TerminateKeepsASlotAnotherLightHasTakenOver)
{
    make(0, 1);
    lights[1].initialize(2, 1);
    // The light's own index is reset, but the slot is cleared only if it still points at the light
    // being terminated.
    lights[0].terminate();
    EXPECT_EQ(lights[0].ulIndex, 0u);
    EXPECT_EQ(_sLight::get(1), &lights[1]) << "the slot belongs to the light registered last";
    lights[1].terminate();
    EXPECT_EQ(_sLight::get(1), nullptr);
}

TEST_F(LightTest, ModelsCopyTheAttachedSetAsEightBytes)
{
    static_assert(sizeof(_sLight::Info) == 8);
    make(0, 2).attach();
    make(1, 1).attach();
    const _sLight::Info copy = _sLight::LightInfo;
    // Detaching changes the shared set only; the copy taken before keeps both entries, with the
    // directional light in slot 2 first.
    lights[1].detach();
    EXPECT_EQ(copy.ucCount, 2);
    EXPECT_EQ(copy.ucIndex[0], 2);
    EXPECT_EQ(copy.ucIndex[1], 1);
    EXPECT_EQ(_sLight::LightInfo.ucCount, 1);
}

} // namespace
} // namespace lighttest
