// Particle billboard systems drawn for real: the orbit step places the live particles, the draw
// hands them through the shared particle vertex buffer to the adaptor's particle primitive, the
// scene manager's draw phase runs the shipped shaders, and the pixels are read back: positions
// from the motion, unborn and dead particles absent, the base colour's alpha blended over the
// background, and each particle showing its texture cell.
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShaderConstant.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/sScene.h"
#include "engine/scene/math/sRandom.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "layout/adaptor/OvAttribute.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvPrimitive.h"
#include "layout/adaptor/OvTexture.h"
#include "layout/adaptor/TzParticleBillboard.h"
#include "layout/adaptor/ZrBase.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/layout/gl/LayoutDrawTestSupport.h"
#include "tools/scenegen/SceneGen.h"

namespace particlegl {
namespace {

using gltest::colourNear;
using gltest::readPixel;
// Bands of the 16 x 16 texture, four texels wide: the sixteen-cell table's column k shows
// kColumn[k], whole cells of one colour so that filtering does not blur a cell's centre.
constexpr uint32_t kColumn[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};

// A system block of the test's own, set up from `param`.
struct System
{
    explicit System(const TzParticleBillboardParam& param)
        : storage(static_cast<unsigned char*>(::operator new(TzParticleBillboardCalcSize(&param))))
    {
        TzParticleBillboardInit(get(), &param, 0);
    }
    TzParticleBillboard* get() { return reinterpret_cast<TzParticleBillboard*>(storage.get()); }
    TzParticleBillboard* operator->() { return get(); }
    struct Free
    {
        void operator()(unsigned char* p) const { ::operator delete(p); }
    };
    std::unique_ptr<unsigned char, Free> storage;
};

// Point births, no spread, size 8, opaque white, showing cell 0 of the sixteen: red texels.
TzParticleBillboardParam plainParam(int32_t count)
{
    TzParticleBillboardParam p;
    std::memset(&p, 0, sizeof p);
    p.particleNum = count;
    p.life = 10.0f;
    p.birthType = 2;
    p.patternTable = 1;
    p.patternNum = 1;
    p.patternPeriod = -1.0f;
    p.size = 8.0f;
    for (int c = 0; c < 4; ++c)
        p.colorStart[c] = p.colorMiddle[c] = p.colorEnd[c] = 1.0f;
    return p;
}

class ParticleGlTest : public layoutgltest::LayoutFrameTest
{
protected:
    // Each texel coloured by its column only, so that a cell shows its column's colour.
    void SetUp() override
    {
        _sRandom::initRandMT(5489);
        std::vector<uint32_t> texels(256);
        for (uint32_t k = 0; k < 256; ++k)
            texels[k] = kColumn[(k % 16) / 4];
        ASSERT_NO_FATAL_FAILURE(startLayoutFrame(16, std::move(texels)));
    }

    // Pixel at world (x, y) of the orthographic view.
    static uint32_t at(int x, int y) { return readPixel(kHalf + x, kHalf + y); }
};

TEST_F(ParticleGlTest, LiveParticlesShowWhereTheirMotionTookThem)
{
    // Three particles moving right at 20 a time unit under the birth matrix's move to y = 30:
    // born at 0, at 1 and (not yet) at 5; the first cycle lasts 10.
    TzParticleBillboardParam p = plainParam(3);
    p.velocity = TzVector{20, 0, 0, 0};
    System s(p);
    s->particles[0].birthTime = 0.0f;
    s->particles[1].birthTime = 1.0f;
    s->particles[2].birthTime = 5.0f;
    ZrMatrix birth;
    ZrMatrixInit(&birth);
    birth.m[1][3] = 30.0f;
    struct Frame
    {
        float time;
        int shown[3]; // x of each particle, -1 absent
    };
    const Frame frames[] = {
        {2.0f, {40, 20, -1}},
        {4.0f, {80, 60, -1}},
        {6.0f, {120, 100, 20}},
    };
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.time);
        beginFrame();
        TzParticleBillboardCalculateOrbit(s.get(), frame.time, &birth);
        OvParticleBillboardDraw(s.get());
        drawFrame();
        for (int i = 0; i < 3; ++i) {
            if (frame.shown[i] >= 0) {
                EXPECT_TRUE(colourNear(at(frame.shown[i], 30), kColumn[0])) << "particle " << i;
            }
        }
        EXPECT_TRUE(colourNear(at(10, 30), kBackground)) << "nothing at x 10";
        EXPECT_TRUE(colourNear(at(40, 0), kBackground)) << "nothing off the birth line";
        EXPECT_TRUE(colourNear(at(frame.shown[0] + 10, 30), kBackground)) << "beyond the first";
    }

    // Past the end of birth the particles go; an empty step draws nothing.
    TzParticleBillboard_ChengeEndBirth(s.get(), 3.0f);
    beginFrame();
    TzParticleBillboardCalculateOrbit(s.get(), 11.0f, &birth);
    EXPECT_EQ(s->liveNum, 1) << "only the particle born at 5 is still in its first cycle";
    OvParticleBillboardDraw(s.get());
    drawFrame();
    EXPECT_TRUE(colourNear(at(120, 30), kColumn[0]));
    EXPECT_TRUE(colourNear(at(40, 30), kBackground));
}

TEST_F(ParticleGlTest, TheBaseColourAndPhaseColourBlendOverTheBackground)
{
    TzParticleBillboardParam p = plainParam(1);
    const float red[4] = {1, 0, 0, 1};
    std::memcpy(p.colorStart, red, sizeof red);
    std::memcpy(p.colorMiddle, red, sizeof red);
    std::memcpy(p.colorEnd, red, sizeof red);
    System s(p);
    struct Row
    {
        const char* name;
        float alpha;
        uint32_t want;
    };
    const Row rows[] = {{"opaque", 1.0f, 0xFFFF0000u}, {"half", 0.5f, 0xFF7F0000u}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const float base[4] = {1, 1, 1, row.alpha};
        TzParticleBillboard_SetBaseColor(s.get(), base);
        beginFrame();
        g_pEnv->GetAttribute()->blendMode = 0; // alpha blend, captured by the draw
        TzParticleBillboardCalculateOrbit(s.get(), 1.0f, nullptr);
        OvParticleBillboardDraw(s.get());
        drawFrame();
        EXPECT_TRUE(colourNear(at(0, 0), row.want, 4));
    }
}

TEST_F(ParticleGlTest, EachParticleShowsItsTextureCell)
{
    // Sixteen cells over a life of 16: from u = k on a particle shows cell k. Four particles
    // born so that at time 5 they are half-way through cells 5, 6, 3 and 14.
    TzParticleBillboardParam p = plainParam(4);
    p.life = 16.0f;
    p.patternTable = 1;
    p.patternNum = 16;
    p.size = 6.0f;
    System s(p);
    const float u[4] = {5.5f, 6.5f, 3.5f, 14.5f};
    const float x[4] = {-60, -20, 20, 60};
    beginFrame();
    for (int i = 0; i < 4; ++i)
        s->particles[i].birthTime = 5.0f - u[i];
    TzParticleBillboardCalculateOrbit(s.get(), 5.0f, nullptr);
    // Apart by a velocity of each particle's own, set after its birth: a step within the cycle
    // keeps it.
    for (int i = 0; i < 4; ++i)
        s->particles[i].velocity = TzVector{x[i] / u[i], 0, 0, 1};
    TzParticleBillboardCalculateOrbit(s.get(), 5.0f, nullptr);
    ASSERT_EQ(s->liveNum, 4);
    OvParticleBillboardDraw(s.get());
    drawFrame();
    const uint32_t cells[4] = {5, 6, 3, 14};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(colourNear(at(int(x[i]), 0), kColumn[cells[i] % 4]))
            << "particle " << i << " at cell " << cells[i];
}

} // namespace
} // namespace particlegl
