/*
 * These tests drive a light server that keeps a row of packs, twenty by default, each holding
 * eight numbered lights and one ambient light. Push and Pop both step forward to the next pack:
 * Push copies the current state into it, and Pop fills it from the pack that the current one links
 * to. ServerExec moves back to pack 0, so the number of packs limits the steps between two
 * rewinds, and running out puts the server in a failed state. The tests write to packs directly
 * through _GetLightPack and then check what the public calls copied, reset or left alone. The
 * default server is a registration shared by the whole process, so the test that uses it has to
 * clear it again.
 */
#include "layout/VlkLightServer.h"

#include "core/nuvoset/Allocate.h"
#include "layout/adaptor/OvLight.h"

#include <gtest/gtest.h>

#include <set>

// Named, so that nothing here meets the helpers of other test files built in the same batch.
namespace lightservertest {

using Pack = VlkLightServer::_VlkLightPack;

// Uses EXPECT rather than ASSERT, so all four components are reported and the calling test goes on
// after a mismatch. The comparison allows for float rounding.
void expectVector(const _sSerial::_sVector4d& v, float x, float y, float z, float w,
                  const char* what)
{
    EXPECT_FLOAT_EQ(v.x, x) << what;
    EXPECT_FLOAT_EQ(v.y, y) << what;
    EXPECT_FLOAT_EQ(v.z, z) << what;
    EXPECT_FLOAT_EQ(v.w, w) << what;
}

// Gives light i of a pack a state of its own, so that copies can be told apart.
void mark(OvLight* light, float seed)
{
    // The cast drops any fraction, so seeds must be non-negative and differ in their whole part
    // for the kind alone to tell lights apart. Seed 3 gives kind 3, direction (3, -3, 1.5) and
    // diffuse (3, 0.25, 0.5, 1).
    light->ulKind = uint32_t(seed);
    light->vDirection = {seed, -seed, 0.5f * seed};
    light->vDiffuse = {seed, 0.25f, 0.5f, 1.0f};
    light->vSpecular = {0.125f, seed, 0.75f, 0.5f};
}

// Compares just the fields that mark() writes; the index, enable flag and projection values are
// not looked at. Directions are compared exactly because a copy involves no arithmetic that could
// round them.
void expectSameLightState(const OvLight* a, const OvLight* b, const char* what)
{
    EXPECT_EQ(a->ulKind, b->ulKind) << what;
    EXPECT_EQ(a->vDirection.x, b->vDirection.x) << what;
    EXPECT_EQ(a->vDirection.y, b->vDirection.y) << what;
    EXPECT_EQ(a->vDirection.z, b->vDirection.z) << what;
    expectVector(a->vDiffuse, b->vDiffuse.x, b->vDiffuse.y, b->vDiffuse.z, b->vDiffuse.w, what);
    expectVector(a->vSpecular, b->vSpecular.x, b->vSpecular.y, b->vSpecular.z, b->vSpecular.w,
                 what);
}

// Ends with the server's default registration cleared whatever a test left.
struct DefaultScope
{
    // Being a destructor, this also runs when a failed ASSERT returns early from the test, so the
    // next test still starts without a default.
    ~DefaultScope() { VlkEraseDefaultLightServer(); }
};

TEST(LightServer, StartsWithTwentyFreshPacksOfEngineDefaultLights)
{
    // Taken before the server exists, so that lights attached by its constructor would show up in
    // the comparison at the end as well.
    const _sLight::Info attachedBefore = _sLight::LightInfo;
    VlkLightServer server;
    EXPECT_FALSE(server.IsFailed());
    EXPECT_EQ(server.GetStackCount(), 20);
    EXPECT_EQ(server.GetCurrentStackNum(), 0);
    EXPECT_EQ(server._GetCurrentLightPack(), server._GetLightPack(0));
    std::set<const OvLight*> distinct;
    for (int32_t n = 0; n < 20; ++n) {
        const Pack* pack = server._GetLightPack(n);
        // ASSERT, not EXPECT: the lines below dereference the pointer.
        ASSERT_NE(pack, nullptr);
        EXPECT_EQ(pack->pLink, nullptr);
        EXPECT_EQ(pack->ulAmbientInUse, 0u);
        ASSERT_NE(pack->pAmbient, nullptr);
        distinct.insert(pack->pAmbient);
        for (int i = 0; i < 8; ++i) {
            ASSERT_NE(pack->pLight[i], nullptr);
            distinct.insert(pack->pLight[i]);
            EXPECT_EQ(pack->ulIdInUse[i], 0u);
            EXPECT_EQ(pack->ulPermission[i], 1u);
        }
    }
    // Eight lights and one ambient in each of 20 packs make 180 pointers. A light shared by two
    // packs would collapse in the set and lower the count.
    EXPECT_EQ(distinct.size(), 20u * 9u) << "every pack owns nine lights of its own";

    // The engine light's defaults, and never entered into the engine's light table.
    const OvLight* light = server.GetLight(0);
    // Freshly built lights have kind 0 and all-zero colours. This differs from what _InitLightPack
    // sets, which is kind 2 and colours of 1.
    EXPECT_EQ(light->ulKind, 0u);
    EXPECT_EQ(light->ulIndex, 0u);
    EXPECT_FALSE(light->isEnable);
    EXPECT_FLOAT_EQ(light->vDirection.z, -1.0f);
    expectVector(light->vDiffuse, 0, 0, 0, 0, "diffuse");
    expectVector(light->vSpecular, 0, 0, 0, 0, "specular");
    EXPECT_FLOAT_EQ(light->fFovY, -1.0f);
    EXPECT_FLOAT_EQ(light->fAspect, -1.0f);
    EXPECT_EQ(server._GetLightPack(20), nullptr);
    EXPECT_EQ(server._GetLightPack(-1), nullptr);

    // Saving and restoring packs leaves the engine's attached lights alone.
    ASSERT_EQ(server.Push(), 1);
    ASSERT_EQ(server.Pop(), 1);
    EXPECT_EQ(_sLight::LightInfo.ucCount, attachedBefore.ucCount);
    EXPECT_EQ(_sLight::LightInfo.ucCode, attachedBefore.ucCode);
}

TEST(LightServer, GetLightByIndex)
{
    VlkLightServer server;
    const Pack* pack = server._GetCurrentLightPack();
    struct Case
    {
        const char* name;
        int32_t index;
        const OvLight* expected;
    };
    // Indices past the eight lights resolve to the ambient instead of failing, so callers can't
    // use a null result to detect an index that is too high.
    const Case cases[] = {
        {"light 0", 0, pack->pLight[0]},         {"light 7", 7, pack->pLight[7]},
        {"8 is the ambient", 8, pack->pAmbient}, {"9 is the ambient", 9, pack->pAmbient},
        {"negative is skipped", -1, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(server.GetLight(c.index), c.expected) << c.name;
}

TEST(LightServer, PopWithoutAPushDoesNothing)
{
    VlkLightServer server;
    // A pop with nothing to return to gives 0 but leaves the server usable. Running out of packs
    // also gives 0, so IsFailed is what tells the two apart.
    EXPECT_EQ(server.Pop(), 0);
    EXPECT_EQ(server.GetCurrentStackNum(), 0);
    EXPECT_EQ(server._GetCurrentLightPack(), server._GetLightPack(0));
    EXPECT_FALSE(server.IsFailed());
}

TEST(LightServer, PushCopiesTheStateAndPopBringsBackTheOneBeforeInANewPack)
{
    VlkLightServer server;
    Pack* pack0 = server._GetLightPack(0);
    mark(pack0->pLight[3], 3.0f);
    pack0->pAmbient->vDiffuse = {0.2f, 0.3f, 0.4f, 0.5f};
    pack0->ulAmbientInUse = 1;
    pack0->ulPermission[5] = 0;
    // Marks light 0 as in use in pack 0, which the pushed copy must carry over.
    EXPECT_EQ(server.PublishID(), 0);
    // A leftover value in the pack that the push is about to fill; finding kind 0 there afterwards
    // shows that the push overwrote it.
    server._GetLightPack(1)->pAmbient->ulKind = 9;

    ASSERT_EQ(server.Push(), 1);
    EXPECT_EQ(server.GetCurrentStackNum(), 1);
    Pack* pack1 = server._GetLightPack(1);
    EXPECT_EQ(server._GetCurrentLightPack(), pack1);
    // The link names the pack whose state a later pop brings back.
    EXPECT_EQ(pack1->pLink, pack0);
    EXPECT_EQ(pack1->pAmbient->ulKind, 0u) << "the copied ambient is kind 0";
    expectVector(pack1->pAmbient->vDiffuse, 0.2f, 0.3f, 0.4f, 0.5f, "ambient colour 1");
    EXPECT_EQ(pack1->ulAmbientInUse, 1u);
    EXPECT_EQ(pack1->ulIdInUse[0], 1u);
    EXPECT_EQ(pack1->ulPermission[5], 0u);
    EXPECT_NE(pack1->pLight[3], pack0->pLight[3]) << "a pack copies state, not lights";
    expectSameLightState(pack1->pLight[3], pack0->pLight[3], "light 3 after the push");

    // Changes inside the pushed level...
    mark(pack1->pLight[3], 11.0f);
    pack1->ulIdInUse[6] = 1;
    // ...are gone after the pop, whose pack holds pack 0's state and pack 0's link.
    ASSERT_EQ(server.Pop(), 1);
    // The position goes 0, 1, 2: a pop takes the next pack instead of going back to pack 0. Light
    // pointers fetched before a push or pop therefore no longer belong to the current pack.
    EXPECT_EQ(server.GetCurrentStackNum(), 2);
    Pack* pack2 = server._GetLightPack(2);
    EXPECT_EQ(server._GetCurrentLightPack(), pack2);
    EXPECT_EQ(pack2->pLink, nullptr);
    expectSameLightState(pack2->pLight[3], pack0->pLight[3], "light 3 after the pop");
    EXPECT_EQ(pack2->ulIdInUse[0], 1u);
    EXPECT_EQ(pack2->ulIdInUse[6], 0u);
    EXPECT_EQ(pack2->ulPermission[5], 0u);
    expectVector(pack2->pAmbient->vDiffuse, 0.2f, 0.3f, 0.4f, 0.5f, "ambient after the pop");

    // That pack holds no pushed state: a further pop has nothing to return to.
    EXPECT_EQ(server.Pop(), 0);
    EXPECT_EQ(server.GetCurrentStackNum(), 2);
    EXPECT_FALSE(server.IsFailed());
}

TEST(LightServer, NestedPushesPopBackLevelByLevel)
{
    VlkLightServer server;
    // GetLight is called anew after each step because the current pack has moved. The kinds 1, 2
    // and 3 identify the levels.
    mark(server.GetLight(1), 1.0f);
    ASSERT_EQ(server.Push(), 1); // pack 1: level 1
    mark(server.GetLight(1), 2.0f);
    ASSERT_EQ(server.Push(), 1); // pack 2: level 2
    mark(server.GetLight(1), 3.0f);
    // Pack 2 links to pack 1, so pack 3 receives pack 1's lights (kind 2) and also pack 1's link
    // to pack 0. That inherited link is what lets the second pop reach level 0.
    ASSERT_EQ(server.Pop(), 1); // pack 3: level 1 again
    EXPECT_EQ(server.GetLight(1)->ulKind, 2u);
    EXPECT_EQ(server._GetCurrentLightPack()->pLink, server._GetLightPack(0));
    ASSERT_EQ(server.Pop(), 1); // pack 4: level 0 again
    EXPECT_EQ(server.GetLight(1)->ulKind, 1u);
    EXPECT_EQ(server._GetCurrentLightPack()->pLink, nullptr);
    EXPECT_EQ(server.GetCurrentStackNum(), 4);
}

TEST(LightServer, CopyLeavesLightsMissingOnEitherSideAlone)
{
    VlkLightServer server;
    Pack* pack0 = server._GetLightPack(0);
    Pack* pack1 = server._GetLightPack(1);
    // The pointer must be cleared after the light is destroyed, since null is how the server
    // recognises a missing light; a dangling pointer would be taken for a real one.
    nuvo::destroy(pack1->pLight[5]);
    pack1->pLight[5] = nullptr;
    // Both values differ from the fresh ones (0 in use, 1 permitted), so copying them by mistake
    // into pack 1 would be noticed.
    pack0->ulIdInUse[5] = 1;
    pack0->ulPermission[5] = 0;
    mark(pack0->pLight[4], 4.0f);
    ASSERT_EQ(server.Push(), 1);
    EXPECT_EQ(pack1->pLight[5], nullptr);
    EXPECT_EQ(pack1->ulIdInUse[5], 0u) << "no bookkeeping for a light that is not there";
    EXPECT_EQ(pack1->ulPermission[5], 1u);
    expectSameLightState(pack1->pLight[4], pack0->pLight[4], "light 4");
    EXPECT_EQ(server.GetLight(5), nullptr);
    // Seven ids come from the eight slots: 0 to 4, then 6 and 7, with the gap at 5.
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(server.PublishID(), i < 5 ? i : i + 1) << "a missing light is never handed out";
}

TEST(LightServer, PublishIdHandsOutPermittedLightsLowestFirst)
{
    {
        VlkLightServer server;
        for (int32_t i = 0; i < 8; ++i)
            EXPECT_EQ(server.PublishID(), i);
        EXPECT_EQ(server.PublishID(), -1);
        // The second argument is the pack number. Pack 0 is current here, so the freed id is
        // visible to the next PublishID.
        server.Release(3, 0);
        EXPECT_EQ(server.PublishID(), 3) << "a released id is handed out again";
        EXPECT_EQ(server.PublishID(), -1);
    }
    {
        VlkLightServer server;
        // Withdrawing permission hides a light that is still free, so the lowest id on offer
        // becomes 1. Once permission is back, 0 is handed out even though 1 went first.
        server.SetPermission(0, 0);
        EXPECT_EQ(server.PublishID(), 1);
        server.SetPermission(0, 1);
        EXPECT_EQ(server.PublishID(), 0);
    }
}

TEST(LightServer, ReleaseAboveSevenFreesTheAmbientOfThatPack)
{
    VlkLightServer server;
    // Pack 4 is not the current one, which shows that Release works on the pack it is given while
    // CheckAmbientID looks at the current pack.
    Pack* pack4 = server._GetLightPack(4);
    pack4->pAmbient->vDiffuse = {0.5f, 0.5f, 0.5f, 0.25f};
    pack4->ulAmbientInUse = 1;
    server._GetCurrentLightPack()->ulAmbientInUse = 1;
    EXPECT_FALSE(server.CheckAmbientID());
    server.Release(8, 4);
    // A released ambient ends up black with w = 1, unlike a fresh one, whose w is 0.
    expectVector(pack4->pAmbient->vDiffuse, 0, 0, 0, 1, "released ambient colour 1");
    EXPECT_EQ(pack4->ulAmbientInUse, 0u);
    EXPECT_FALSE(server.CheckAmbientID()) << "the current pack is another one";
    server.Release(12, 0);
    EXPECT_TRUE(server.CheckAmbientID());
}

TEST(LightServer, IndicesAndPacksOutOfRangeAreSkipped)
{
    VlkLightServer server;
    // All ids of pack 0 are taken first, so that a stray release of light 2 would show as a 0
    // among the ones.
    for (int32_t i = 0; i < 8; ++i)
        server.PublishID();
    server.SetPermission(-1, 0);
    server.SetPermission(8, 0);
    server.Release(-1, 0);
    server.Release(2, 20);
    server.Release(2, -1);
    server.Release(8, 99);
    server.SetLight(3);
    for (int32_t n = 0; n < 20; ++n) {
        const Pack* pack = server._GetLightPack(n);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(pack->ulPermission[i], 1u) << n << "," << i;
            EXPECT_EQ(pack->ulIdInUse[i], n == 0 ? 1u : 0u) << n << "," << i;
        }
        // A release of the ambient would leave w = 1, so w = 0 proves that the out-of-range pack
        // number touched no ambient.
        expectVector(pack->pAmbient->vDiffuse, 0, 0, 0, 0, "ambient untouched");
    }
    EXPECT_FALSE(server.IsFailed());
}

TEST(LightServer, NineteenStepsFitBetweenRewindsAndTheTwentiethFailsForGood)
{
    VlkLightServer server;
    // Three rounds of 19 steps make 57, far more than 20 packs allow, so this passes only if each
    // ServerExec really rewinds to pack 0.
    for (int frame = 0; frame < 3; ++frame) {
        server.ServerExec();
        EXPECT_EQ(server.GetCurrentStackNum(), 0);
        EXPECT_EQ(server._GetCurrentLightPack(), server._GetLightPack(0));
        // Push and pop alternately: each takes a pack of its own.
        for (int step = 0; step < 19; ++step)
            ASSERT_EQ(step % 2 == 0 ? server.Push() : server.Pop(), 1)
                << "frame " << frame << " step " << step;
        // Even steps push, so step 18, the last, leaves pack 19 with a link. The pop below thus
        // fails for want of a pack and not for want of a saved state.
        EXPECT_EQ(server.GetCurrentStackNum(), 19);
    }
    // Pack 19 was the last: the next step, although it has a pushed state to return to, finds
    // no pack 20.
    ASSERT_NE(server._GetCurrentLightPack()->pLink, nullptr);
    EXPECT_EQ(server.Pop(), 0);
    EXPECT_TRUE(server.IsFailed());

    server.ServerExec();
    EXPECT_EQ(server.GetCurrentStackNum(), 19) << "a failed server is not rewound";
    EXPECT_EQ(server.Push(), 0);
    EXPECT_EQ(server.Pop(), 0);
    EXPECT_EQ(server.GetLight(0), nullptr);
    EXPECT_EQ(server.GetLight(8), nullptr);
    EXPECT_EQ(server.PublishID(), -1);
    // A failed server reports the ambient as not free, whereas a working server without any packs
    // reports it as free.
    EXPECT_FALSE(server.CheckAmbientID());
    server.SetStackCount(5);
    EXPECT_EQ(server.GetStackCount(), 20) << "nothing is rebuilt once failed";
    EXPECT_TRUE(server.IsFailed());
}

TEST(LightServer, PushPastTheLastPackFails)
{
    VlkLightServer server;
    // Three packs have positions 0, 1 and 2, so two pushes fit. The third fails and leaves the
    // position at 2.
    server.SetStackCount(3);
    EXPECT_EQ(server.Push(), 1);
    EXPECT_EQ(server.Push(), 1);
    EXPECT_FALSE(server.IsFailed());
    EXPECT_EQ(server.Push(), 0);
    EXPECT_TRUE(server.IsFailed());
    EXPECT_EQ(server.GetCurrentStackNum(), 2);
}

TEST(LightServer, SetStackCountRebuildsFreshPacks)
{
    struct Case
    {
        const char* name;
        int32_t count;
        bool failed;
        int32_t packs;
    };
    const Case cases[] = {
        {"three packs", 3, false, 3},
        {"one pack", 1, false, 1},
        {"no packs", 0, false, 0},
        {"a negative count fails", -4, true, 0},
    };
    for (const Case& c : cases) {
        VlkLightServer server;
        // The server is used before it is rebuilt: a marked light, a published id and a position
        // of 1. Without this the checks for fresh state would pass trivially.
        mark(server.GetLight(2), 5.0f);
        server.PublishID();
        ASSERT_EQ(server.Push(), 1);
        server.SetStackCount(c.count);
        EXPECT_EQ(server.IsFailed(), c.failed) << c.name;
        EXPECT_EQ(server.GetStackCount(), c.packs) << c.name;
        EXPECT_EQ(server.GetCurrentStackNum(), 0) << c.name;
        // Covers both the count of 0 and the negative one. They end up with no packs alike, but
        // only the negative count fails the server at once.
        if (c.packs == 0) {
            EXPECT_EQ(server._GetCurrentLightPack(), nullptr) << c.name;
            EXPECT_EQ(server.GetLight(0), nullptr) << c.name;
            EXPECT_EQ(server.PublishID(), -1) << c.name;
            EXPECT_EQ(server.Pop(), 0) << c.name;
            if (!c.failed) {
                EXPECT_TRUE(server.CheckAmbientID()) << c.name << ": no current pack";
                // With no packs, these two calls must return without touching anything.
                server.SetPermission(0, 0);
                server.Release(0, 0);
                EXPECT_EQ(server.Push(), 0) << c.name;
                EXPECT_TRUE(server.IsFailed()) << c.name << ": a push past no packs";
            }
            continue;
        }
        EXPECT_EQ(server._GetCurrentLightPack(), server._GetLightPack(0)) << c.name;
        EXPECT_EQ(server.GetLight(2)->ulKind, 0u) << c.name << ": new lights";
        EXPECT_FLOAT_EQ(server.GetLight(2)->vDirection.z, -1.0f) << c.name;
        EXPECT_EQ(server.PublishID(), 0) << c.name << ": fresh bookkeeping";
        EXPECT_EQ(server._GetLightPack(c.packs), nullptr) << c.name;
    }
}

TEST(LightServer, InitMakesEveryPackFresh)
{
    VlkLightServer server;
    for (int32_t n = 0; n < 3; ++n) {
        Pack* pack = server._GetLightPack(n);
        // Pack n gets light n marked and taken, and the push then links pack 1 to pack 0. This
        // gives Init links, lights and bookkeeping to undo in several packs.
        mark(pack->pLight[n], 7.0f);
        pack->ulAmbientInUse = 1;
        pack->ulIdInUse[n] = 1;
        pack->ulPermission[7] = 0;
    }
    ASSERT_EQ(server.Push(), 1);
    server.Init();
    EXPECT_FALSE(server.IsFailed());
    for (int32_t n = 0; n < 20; ++n) {
        const Pack* pack = server._GetLightPack(n);
        EXPECT_EQ(pack->pLink, nullptr) << n;
        EXPECT_EQ(pack->ulAmbientInUse, 0u) << n;
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(pack->ulIdInUse[i], 0u) << n << "," << i;
            EXPECT_EQ(pack->ulPermission[i], 1u) << n << "," << i;
            EXPECT_EQ(pack->pLight[i]->ulKind, 0u) << n << "," << i;
            expectVector(pack->pLight[i]->vDiffuse, 0, 0, 0, 0, "engine default colour");
        }
    }
}

TEST(LightServer, InitLightPackResetsKindsDirectionsAndColours)
{
    VlkLightServer server;
    Pack* pack = server._GetLightPack(0);
    // Seeds run from 3 to 10, so no light already has kind 2 before the reset.
    for (int i = 0; i < 8; ++i)
        mark(pack->pLight[i], float(i + 3));
    pack->pAmbient->ulKind = 6;
    VlkLightServer::_InitLightPack(pack);
    EXPECT_EQ(pack->pAmbient->ulKind, 0u);
    expectVector(pack->pAmbient->vDiffuse, 1, 1, 1, 1, "ambient colour 1");
    for (int i = 0; i < 8; ++i) {
        const OvLight* light = pack->pLight[i];
        EXPECT_EQ(light->ulKind, 2u) << i;
        EXPECT_FLOAT_EQ(light->vDirection.x, 0.0f) << i;
        EXPECT_FLOAT_EQ(light->vDirection.y, 0.0f) << i;
        EXPECT_FLOAT_EQ(light->vDirection.z, -1.0f) << i;
        expectVector(light->vDiffuse, 1, 1, 1, 1, "colour 1");
        expectVector(light->vSpecular, 1, 1, 1, 1, "colour 2");
    }
    // A null pack is accepted and ignored.
    VlkLightServer::_InitLightPack(nullptr);
}

TEST(LightServer, TheDefaultIsRegisteredOnceAndClearedWithItsServer)
{
    // Declared before the servers, so it is destroyed after them and clears the registration last.
    DefaultScope scope;
    EXPECT_EQ(_vlkGetDefaultLightServer(), nullptr);
    VlkLightServer first;
    VlkLightServer second;
    EXPECT_EQ(VlkSetDefaultLightServer(&first), 1);
    // A second registration is refused, not swapped in: the first server stays until it is erased
    // or destroyed.
    EXPECT_EQ(VlkSetDefaultLightServer(&second), 0);
    EXPECT_EQ(_vlkGetDefaultLightServer(), &first);
    VlkEraseDefaultLightServer();
    EXPECT_EQ(_vlkGetDefaultLightServer(), nullptr);
    EXPECT_EQ(VlkSetDefaultLightServer(&second), 1);
    EXPECT_EQ(_vlkGetDefaultLightServer(), &second);

    // Created on the heap so that the test can end its life while the other two servers still
    // exist.
    VlkLightServer* temporary = nuvo::create<VlkLightServer>();
    ASSERT_NE(temporary, nullptr);
    VlkEraseDefaultLightServer();
    ASSERT_EQ(VlkSetDefaultLightServer(temporary), 1);
    nuvo::destroy(temporary);
    EXPECT_EQ(_vlkGetDefaultLightServer(), nullptr) << "a destroyed default is not left behind";
    EXPECT_EQ(VlkSetDefaultLightServer(&first), 1);
    // This server was never registered, so its destruction must not clear an entry that points to
    // another one.
    nuvo::destroy(nuvo::create<VlkLightServer>());
    EXPECT_EQ(_vlkGetDefaultLightServer(), &first) << "another server's end keeps the default";
}

} // namespace lightservertest
