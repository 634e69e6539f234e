// The library modules drawn for real: each fixture layout of tools/layoutgen plays frame by
// frame through the layout system on the game's scene manager, seen orthographically at ten
// pixels a world unit with the origin at the window's centre, with a font manager drawing the
// sample font on the 2D screen. Pixels read back at chosen frames are where and in the colour
// the module's rules put them; after detaching, no GL object of the resources stays.

// First: the scene headers bring GL/gl.h, and the files after this one in a unity batch call
// extension entry points.
#define GL_GLEXT_PROTOTYPES 1

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <memory>
#include <vector>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/render/sScene.h"
#include "engine/scene/math/sMatrixStack.h"
#include "engine/scene/math/sRandom.h"
#include "engine/scene/scene/sPrimitive.h"
#include "layout/NuvoVelotraSystem.h"
#include "layout/VlkBranch.h"
#include "layout/VlkDataInst.h"
#include "layout/VlkLeaf.h"
#include "layout/VlkTrunk.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvTexture.h"
#include "layout/adaptor/ZrBase.h"
#include "layout/momentum/vlmTextBox.h"
#include "tests/engine/database/SceneDatabaseTestSupport.h"
#include "tests/engine/gl/GlNames.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/engine/gl/SceneFrame.h"
#include "tests/engine/gl/ShaderScope.h"
#include "tests/layout/gl/LayoutDrawTestSupport.h"
#include "tests/layout/gl/ModuleViewFixture.h"
#include "text/sFontDatabase.h"
#include "text/sFontManager.h"
#include "tools/fontgen/FontGen.h"
#include "tools/layoutgen/LayoutGenModuleFixtures.h"

namespace modulesgltest {

using gltest::colourNear;
using gltest::readPixel;
using gltest::readPixelTopLeft;

class ModulesGl : public layoutgltest::ModuleView
{
protected:
    void play(const layoutgen::MomDesc& mom, uint32_t kind)
    {
        start(layoutgen::moduleVld(mom, kind));
    }

    // The module the leaf made, of its class.
    template <class T>
    T* module() const
    {
        const _vlkBranch* b = trunk->GetBranchAt(0);
        const _vlkLeaf* leaf = b && b->status.leafTable ? b->status.leafTable[0] : nullptr;
        return leaf ? static_cast<T*>(leaf->status.momChain) : nullptr;
    }
};

// White times a texel of surface 0's columns.
uint32_t column(int c)
{
    return layoutgen::kColumnTexels[c];
}

TEST_F(ModulesGl, TheScreenQuadMovesItsCornerAndScrollsItsTexture)
{
    // A quad of 10 x 8 units whose right corners move 8 units right over module time 0 to 8; the
    // texture scrolls 0.25 in u every frame.
    layoutgen::TexScreenParams p;
    p.anchorMode = 2;
    const float xs[4] = {-8, -8, 2, 2}, ys[4] = {4, -4, 4, -4};
    for (int k = 0; k < 4; ++k) {
        p.corners[k].x0 = p.corners[k].x1 = xs[k];
        p.corners[k].y0 = p.corners[k].y1 = ys[k];
    }
    p.corners[2].x1 = p.corners[3].x1 = 10;
    p.corners[2].moveEnd = p.corners[3].moveEnd = 8;
    p.corners[0].colourFrom[0] = p.corners[0].colourTo[0] = 255;
    p.uScroll = 0.25f;
    p.scrollStart = 0;
    p.scrollEnd = -1;
    play(layoutgen::paramMom(611, layoutgen::texScreenBlock(p)), 8);

    // Frame n at module time n - 1 (n from 1): the right edge at 2 + 8 * (t - 1) / 8 from t = 1,
    // at 10 after t = 8; n scrolls have moved the left edge's u to -0.25 n, put back by 1 each
    // time it passed -1. The texture is clamped at its edges: the test reads the texel centre
    // u = 1/8 (column 0) and u = 5/8 (column 2) where they lie on the quad.
    for (int n : {1, 6, 11}) {
        playTo(n);
        SCOPED_TRACE(testing::Message() << "frame " << n);
        const int t = n - 1;
        const float right = t <= 1 ? 2.0f : t > 8 ? 10.0f : 2.0f + 8.0f * float(t - 1) / 8.0f;
        float u0 = -0.25f * float(n);
        while (u0 < -1.0f)
            u0 += 1.0f;
        EXPECT_FALSE(colourNear(at(right - 0.5f, 0.0f), kBlack)) << "inside the moved edge";
        EXPECT_TRUE(colourNear(at(right + 0.5f, 0.0f), kBlack)) << "right of the moved edge";
        EXPECT_TRUE(colourNear(at(-8.5f, 0.0f), kBlack)) << "left of the quad";
        for (int c : {0, 2}) {
            const float u = (float(c) + 0.5f) / 4.0f;
            const float f = u - u0; // along the quad, 0 at its left edge
            if (f <= 0.05f || f >= 0.95f)
                continue;
            EXPECT_TRUE(colourNear(at(-8.0f + f * (right + 8.0f), -2.0f), column(c), 64))
                << "column " << c;
        }
    }
    expectReleased();
}

TEST_F(ModulesGl, TheFontSetLineShowsAtHalfOpacity)
{
    layoutgen::FontSetParams p;
    p.text = 0; // "AB"
    p.x = 100;
    p.y = 50;
    p.opacity = 0.5f;
    play(layoutgen::paramMom(1000, layoutgen::fontSetBlock(p)), 4);
    playTo(2);
    // 'A' at pen (100, 50): its image [101, 107) x [50, 60); white at alpha 127 over black.
    const uint32_t half = 0xFF7F7F7Fu;
    EXPECT_TRUE(colourNear(readPixelTopLeft(103, 55), half, 4));
    EXPECT_TRUE(colourNear(readPixelTopLeft(110, 55), half, 4)) << "'B' from 109";
    EXPECT_TRUE(colourNear(readPixelTopLeft(100, 55), kBlack)) << "A's border column";
    EXPECT_TRUE(colourNear(readPixelTopLeft(103, 61), kBlack)) << "below the line";
    expectReleased();
}

TEST_F(ModulesGl, TheTextBoxGlyphsSitAtTheAlignedOriginInTheirPaletteColour)
{
    // A 100 x 40 box anchored at (200, 100), right-aligned, "E$C1D": 'E' in entry 0 (red),
    // 'D' in entry 1 (green).
    layoutgen::TextBoxParams p;
    p.text = 4;
    p.x = 200;
    p.y = 100;
    p.width = 100;
    p.height = 40;
    p.alignment = 2;
    p.palette = {{{255, 0, 0}, {255, 0, 0}, {255, 0, 0}, {255, 0, 0}},
                 {{0, 255, 0}, {0, 255, 0}, {0, 255, 0}, {0, 255, 0}}};
    play(layoutgen::paramMom(1001, layoutgen::textBoxBlock(p)), 4);
    playTo(2);
    const auto* m = module<_vlmTextBox>();
    ASSERT_NE(m, nullptr);
    // Column 2 moves the origin left by the width; the lines are right-aligned inside the box.
    EXPECT_FLOAT_EQ(m->_box.fPosX, 100.0f);
    EXPECT_FLOAT_EQ(m->_box.fPosY, 100.0f);
    // 'E' (8 wide, right half drawn) then 'D' (7 wide) end at the box's right edge, x 200:
    // D's advance 9 puts its pen at 191, its image [192, 199); E's pen at 181, image [182, 190)
    // with [186, 190) drawn. Rows [100, 110) hold E, D's 9 rows stand on the same baseline.
    EXPECT_TRUE(colourNear(readPixelTopLeft(195, 106), 0xFF00FF00u, 4)) << "D in entry 1";
    EXPECT_TRUE(colourNear(readPixelTopLeft(188, 106), 0xFFFF0000u, 4)) << "E in entry 0";
    EXPECT_TRUE(colourNear(readPixelTopLeft(184, 106), kBlack)) << "E's clear half";
    EXPECT_TRUE(colourNear(readPixelTopLeft(201, 106), kBlack)) << "right of the box";
    expectReleased();
}

TEST_F(ModulesGl, TheEasyBoxFrameTurnsWithTheTrunkAndBlendsAtHalfAlpha)
{
    // Alignment 0 at anchor (0, 0), 100 x 40 units: the frame's centre at (50, -20), turned a
    // quarter about z by the trunk's coordinate matrix to (20, 50); blue at alpha 128.
    layoutgen::TextBoxEasyParams p;
    p.text = 3; // ""
    p.width = 10;
    p.height = 4;
    p.frameKind = 1;
    p.frame[0] = 0;
    p.frame[1] = 0;
    p.frame[2] = 255;
    p.frame[3] = 128;
    play(layoutgen::paramMom(1002, layoutgen::textBoxEasyBlock(p)), 4);
    // The leaf keeps the turn of its parent coordinate.
    ASSERT_TRUE(data->SetCurrentTrunkData(0) && data->SetCurrentBranchData(0)
                && data->SetCurrentLeafData(0));
    data->_pCurrentLeaf->keepRotation = 1;
    ZrMatrixRotateZ(&trunk->GetStatus()->coordMatrix, 16384);
    playTo(2);
    // Centre (5, -2) turned to (2, 5); the frame covers x 0..4, y 0..10 after the turn.
    // Blended over black: blue well short of full and well above nothing (the engine's
    // material path weighs the colour by its alpha before the blend).
    const uint32_t halfBlue = 0xFF000080u;
    EXPECT_TRUE(colourNear(at(2.0f, 5.0f), halfBlue, 70));
    EXPECT_TRUE(colourNear(at(3.5f, 9.5f), halfBlue, 70));
    EXPECT_TRUE(colourNear(at(5.0f, -2.0f), kBlack)) << "where it would lie unturned";
    EXPECT_TRUE(colourNear(at(2.0f, 10.5f), kBlack));
    EXPECT_TRUE(colourNear(at(-0.5f, 5.0f), kBlack));
    expectReleased();
}

TEST_F(ModulesGl, TwoEmittersDrawTheSameParticlesTwoUnitsApart)
{
    layoutgen::ParticleParams p;
    p.count = 1;
    p.size = 1.0f;
    p.life = 1000;
    layoutgen::Emitter left, right;
    left.translate[0] = -1;
    right.translate[0] = 1;
    p.emitters = {left, right};
    play(layoutgen::paramMom(100, layoutgen::particleBlock(p)), 8);
    playTo(3);
    // One particle at the leaf's origin, drawn at x -1 and 1, one unit wide: the texture's
    // columns across it from u 0 at its left.
    for (float cx : {-1.0f, 1.0f}) {
        SCOPED_TRACE(testing::Message() << "emitter at " << cx);
        EXPECT_TRUE(colourNear(at(cx - 0.375f, 0.0f), column(0), 64));
        EXPECT_TRUE(colourNear(at(cx + 0.375f, 0.0f), column(3), 64));
        EXPECT_TRUE(colourNear(at(cx, 0.7f), kBlack));
    }
    EXPECT_TRUE(colourNear(at(0.0f, 0.0f), kBlack)) << "between the two";
    expectReleased();
}

TEST_F(ModulesGl, TheBoltsGroupsShowTheTwoSurfacesInTurn)
{
    // A straight bolt from x -20 to 20 of half width 2 in 4 segments and 2 groups: the left
    // group on surface 0 (its columns across the ribbon, u 0 at y -2), the right on surface 1.
    layoutgen::ThunderParams p;
    p.segments = 4;
    p.groups = 2;
    p.width = 2.0f;
    layoutgen::ThunderKey a, b;
    a.position[0] = -20;
    b.time = 1;
    b.position[0] = 20;
    p.keys = {a, b};
    play(layoutgen::paramMom(600, layoutgen::thunderBlock(p)), 8);
    playTo(2);
    // Texel centres across the ribbon: u = (y + 2) / 4.
    EXPECT_TRUE(colourNear(at(-10.0f, -1.5f), column(0), 64)) << "u 1/8";
    EXPECT_TRUE(colourNear(at(-10.0f, -0.5f), column(1), 64)) << "u 3/8";
    EXPECT_TRUE(colourNear(at(-10.0f, 1.5f), column(3), 64)) << "u 7/8";
    EXPECT_TRUE(colourNear(at(10.0f, 0.0f), layoutgen::kSecondSurfaceTexel, 8));
    EXPECT_TRUE(colourNear(at(-10.0f, 2.5f), kBlack)) << "beyond the half width";
    EXPECT_TRUE(colourNear(at(-20.5f, 0.0f), kBlack)) << "before the first key";
    expectReleased();
}

} // namespace modulesgltest
