// Modules that change what their leaf shows, drawn for real under Xvfb: a billboard that keeps
// its leaf's quad turned towards a layout camera moving round it, and a sign whose resource
// switch alternates two textures frame by frame with its keys' weights as frequencies over 600
// frames. Layouts of tools/layoutgen played through the layout system with the game's module
// table registered; after detaching no GL object stays and no draw helper is left.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/layout/gl/ModuleViewFixture.h"
#include "tests/ui/gl/modules/GameModuleView.h"
#include "tools/layoutgen/LayoutGenGameModules.h"
#include "tools/layoutgen/LayoutGenLeafModules.h"
#include "tools/layoutgen/LayoutGenModuleFixtures.h"
#include "tools/layoutgen/LayoutGenPlaySeeds.h"
#include "tools/scenegen/SceneGen.h"
#include "ui/layout/cVeloGlobalSpace.h"
#include "ui/modules/GameMomentums.h"

namespace leafgltest {
namespace {

using layoutgen::ParamBlock;

class LeafModulesGl : public gamemodgl::GameModuleView
{};

// A 4 x 4 quad about the leaf, in the leaf's x-y plane.
layoutgen::MomDesc centredQuad()
{
    layoutgen::PrimitiveDrawParams quad;
    quad.width = quad.height = 4;
    quad.pivot = 4;
    return layoutgen::paramMom(2045, layoutgen::primitiveDrawBlock(quad));
}

TEST_F(LeafModulesGl, ABillboardFacesTheLayoutCameraAsItMovesRoundTheLeaf)
{
    // Seen from its side a plain quad is an edge; the billboard turns it to face each eye.
    const struct
    {
        const char* name;
        float eye[3];
    } eyes[] = {{"front", {0, 0, 10}}, {"right", {10, 0, 0}}, {"back left", {-7, 0, -7}}};
    for (bool billboard : {false, true}) {
        std::vector<layoutgen::MomDesc> moms;
        if (billboard)
            moms.push_back(layoutgen::paramMom(2048, layoutgen::billboardBlock({})));
        moms.push_back(centredQuad());
        start(layoutgen::moduleVld(moms, 8));
        for (const auto& e : eyes) {
            view.lookFrom({e.eye[0], e.eye[1], e.eye[2]}, {0, 0, 0});
            playTo(played + 2);
            // A point 1.5 units up and 1.5 to the side of the centre, on the quad when it faces
            // the eye: the side is across the line of sight, either way (the quad is symmetric).
            const float len = std::sqrt(e.eye[0] * e.eye[0] + e.eye[2] * e.eye[2]);
            const _sSerial::_sVector3d side{-e.eye[2] / len * 1.5f, 1.5f, e.eye[0] / len * 1.5f};
            const bool shown = view.pixelAt(side) != kBlack;
            if (billboard)
                EXPECT_TRUE(shown) << e.name;
            else
                EXPECT_EQ(shown, e.eye[2] != 0.0f && e.eye[0] == 0.0f) << "no billboard, " << e.name;
        }
        expectReleased();
        EXPECT_EQ(cVeloGlobalSpace::getOv(), 0);
    }
}

// The layout's resources with a second texture, all magenta, in slot 3.
constexpr uint32_t kSIGN_SLOT = 3;
constexpr uint32_t kMagenta = 0xFFFF00FFu;
std::vector<layoutgen::ResourceDesc> signResources()
{
    std::vector<layoutgen::ResourceDesc> out = layoutgen::moduleResources();
    scenegen::SceneSpec spec;
    spec.name = "sign";
    spec.shapeHeaders = 0;
    spec.bones = 0;
    spec.textures = 1;
    spec.textureSize = 4;
    spec.textureTexels = {std::vector<uint32_t>(16, kMagenta)};
    out.push_back({"sign", scenegen::writeScene(spec), 600 + kSIGN_SLOT});
    return out;
}

// The sign's layout: a texture leaf listing both textures, the switch then the quad drawer.
layoutgen::Bytes signLayout(const std::vector<int32_t>& weights)
{
    layoutgen::SwitchParams flicker; // cyclic, one held key of 10 units
    flicker.keys = {{10, 10, 3, 1, weights}};
    layoutgen::LeafDesc leaf;
    leaf.kind = 8;
    leaf.lists[0] = {int32_t(layoutgen::kMODULE_SLOT_TEXTURE), int32_t(kSIGN_SLOT)};
    layoutgen::MomListDesc list;
    list.listId = 1;
    list.moms = {layoutgen::paramMom(2003, layoutgen::switchBlock(flicker)), centredQuad()};
    leaf.momLists = {list};
    layoutgen::BranchDesc branch;
    branch.flags = 0x01;
    branch.branchId = 1;
    branch.leaves = {leaf};
    layoutgen::TrunkDesc trunk;
    trunk.branches = {branch};
    layoutgen::VldDesc desc;
    desc.trunks = {trunk};
    return layoutgen::writePlayingVld(desc, layoutgen::LeafMaking{});
}

TEST_F(LeafModulesGl, ASignFlickersBetweenItsTexturesAtItsWeightsFrequencies)
{
    const struct
    {
        int32_t first, second;
    } rows[] = {{50, 50}, {80, 20}};
    for (const auto& row : rows) {
        start(signLayout({row.first, row.second}), signResources());
        int red = 0, magenta = 0, changes = 0;
        bool lastRed = false;
        for (int f = 0; f < 600; ++f) {
            frame();
            // The quad's left quarter: the first texture's red column or the magenta sign.
            const uint32_t p = at(-1.5f, 0.5f);
            const bool isRed = channel(p, 16) > 200 && channel(p, 0) < 40;
            const bool isMagenta = channel(p, 16) > 200 && channel(p, 0) > 200;
            red += isRed;
            magenta += isMagenta;
            changes += f > 0 && isRed != lastRed;
            lastRed = isRed;
        }
        EXPECT_EQ(red + magenta, 600) << "every frame shows one of the two";
        // A weight w shows in about w percent of the frames (binomial spread well inside 8 %).
        EXPECT_NEAR(red, 6 * row.first, 48) << row.first << "/" << row.second;
        EXPECT_NEAR(magenta, 6 * row.second, 48) << row.first << "/" << row.second;
        EXPECT_GT(changes, 60) << "it flickers frame by frame";
        const OvTexture* sign = layoutgltest::slotAs<OvTexture>(*data, kSIGN_SLOT);
        expectReleased({layoutgltest::slotAs<OvTexture>(*data, layoutgen::kMODULE_SLOT_TEXTURE)
                            ->GetSceneDatabase(),
                        sign->GetSceneDatabase()});
        EXPECT_EQ(cVeloGlobalSpace::getOv(), 0);
    }
}

} // namespace
} // namespace leafgltest
