// A cut's person with the story aura: the rival pack's aura follows the "Shadow" node on the
// frames of the track's aura array, and its cue starts once per switch-on on the application's
// two effect players in turn.
#include "tests/render/gl/RenderGlSupport.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <string>

#include "engine/scene/node/sNode.h"
#include "engine/scene/node/sTree.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caPlay.h"
#include "media/cutscene/cDemoCharacter.h"
#include "render/characters/cCharacterModel.h"
#include "render/characters/cRivalScene.h"
#include "tools/demogen/DemoBytes.h"
#include "tests/ui/LayoutTestSupport.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "tools/scenegen/SceneGenCharacter.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/race/cVeloRivalPack.h"

namespace {

using demogen::DemoBytes;

constexpr int32_t kFRAMES = 30;

// "root" and "Shadow", the shadow at x = 0.1 f; the aura on frames 10 to 19.
DemoBytes auraTrack()
{
    DemoBytes d;
    d.i32(kFRAMES).i32(2).u32(cDemoAnimResource::kAURA).name("root", 64).name("Shadow", 64);
    for (int f = 0; f < kFRAMES; ++f) {
        d.floats({0, 0, 0, 0, 0, 0, 1});
        d.floats({0.1f * float(f), 0, 0, 0, 0, 0, 1});
    }
    for (int f = 0; f < kFRAMES; ++f)
        d.i32(f >= 10 && f < 20 ? 1 : 0);
    return d;
}

DemoBytes oneKeyFace()
{
    DemoBytes d;
    d.i32(kFRAMES).i32(1).i32(0).i32(0).i32(0);
    return d;
}

class DemoCharacterAuraGlTest : public rendergl::RenderGlTest
{
protected:
    void SetUp() override
    {
        rendergl::RenderGlTest::SetUp();
        ASSERT_TRUE(mkdir("./data/VELOTRA", 0755) == 0 || errno == EEXIST);
        ASSERT_TRUE(mkdir("./data/VELOTRA/EFX", 0755) == 0 || errno == EEXIST);
        for (const char* stem :
             {cVeloRivalPack::kAURA, cVeloRivalPack::kFLASH, cVeloRivalPack::kRAIN}) {
            ASSERT_TRUE(uitest::writeFile(std::string(stem) + ".vld",
                                          layoutgen::writeVld(uitest::oneListLayout({}))));
            ASSERT_TRUE(uitest::writeFile(std::string(stem) + ".vlr", uitest::emptyVlr()));
        }
        cVeloPackManager::initialize();
        cVeloPackManager::get()->setCurrent(cVeloPackManager::AP_RIVAL);
        pack = cVeloPackManager::get()->getRivalPack();
        ASSERT_NE(pack, nullptr);
        pack->initialize();
        ASSERT_NE(pack->aura, nullptr);
        saved = g_caAppAudio;
        g_caAppAudio.effectPlayers[0] = &players[0];
        g_caAppAudio.effectPlayers[1] = &players[1];
        g_caAppAudio.effectIndex = 0;
    }
    void TearDown() override
    {
        g_caAppAudio = saved;
        cVeloPackManager::destroy();
        rendergl::RenderGlTest::TearDown();
    }

    screentest::GameLayoutScope scope;
    cVeloRivalPack* pack = nullptr;
    caAppAudio saved;
    caPlayADX players[2];
};

TEST_F(DemoCharacterAuraGlTest, AuraFollowsTheShadowOnItsFramesAndItsCueAlternatesPlayers)
{
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    const scenegen::CastFiles cast = scenegen::writeCast(std::string(here) + "/");
    ASSERT_TRUE(cast.ok);
    cRivalScene scene;
    scene.initialize(cast.settings.c_str());
    cDemoCharacter c;
    ASSERT_TRUE(c.initialize(&scene, "CAST00"));
    const DemoBytes track = auraTrack();
    const DemoBytes face = oneKeyFace();
    ASSERT_TRUE(c.loadAnimation(track.b.data(), track.b.size(), face.b.data(), face.b.size()));
    ASSERT_NE(c.shadowNode, nullptr);

    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        int starts = 0;
        for (int32_t f = 0; f < kFRAMES; ++f) {
            const bool wasOn = c.isAuraOn();
            // The frame's custom values come before its world matrices: the aura takes the
            // shadow's place of the frame before.
            const float shadowX = c.shadowNode->getWorldMatrix().m[0][3];
            c.update(f, 0.0f);
            const bool on = f >= 10 && f < 20;
            EXPECT_EQ(c.isAuraOn(), on) << f;
            EXPECT_EQ(pack->aura->visible != 0, on) << f;
            if (on && !wasOn) {
                ++starts;
                // The cue goes to the effect player of this switch-on: 0 first, then 1.
                EXPECT_EQ(c.auraSound, &players[pass]) << f;
            }
            if (on) {
                // The aura takes the shadow node's world matrix every frame it is on.
                EXPECT_FLOAT_EQ(pack->aura->getMatrix().m[0][3], shadowX) << f;
                EXPECT_FLOAT_EQ(c.shadowNode->getWorldMatrix().m[0][3], 0.1f * float(f)) << f;
            } else {
                EXPECT_EQ(c.auraSound, nullptr) << f;
            }
        }
        EXPECT_EQ(starts, 1);
        c.resetFrame();
    }
    EXPECT_EQ(g_caAppAudio.effectIndex, 0) << "two starts toggled the index twice";
    c.terminate();
    scene.destroy();
}

} // namespace
