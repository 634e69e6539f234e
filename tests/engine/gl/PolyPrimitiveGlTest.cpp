// The drawPrimitive family of _sRender drawn for real, with the shipped default programs and with
// fixed-function GL: each overload's colour and texels read back, which coordinate pair feeds
// which unit, the textures' coordinate sets kept while the programs read sets 0 and 1, unit 0
// cleared by the untextured types, the shader left alone where there is none to choose, and every
// vertex emitted once and in order (feedback mode).
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/database/opengl/sTexture.h"
#include "engine/render/gl/sPixelShader.h"
#include "engine/render/gl/sPolyVertex.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShader.h"
#include "engine/render/gl/sShaderConstant.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/gl/sVertexShader.h"
#include "engine/render/sScene.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/engine/gl/ShaderScope.h"

// Named, so that nothing here meets the helpers of other test files built in the same batch.
namespace polyprimitivegl {
namespace {

using gltest::channel;
using gltest::colourNear;

// Interpolation and the 8-bit framebuffer round a little.
constexpr int kTolerance = 3;
constexpr uint32_t kBackground = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// ---------------------------------------------------------------------------------------------
// Colours as 0xAARRGGBB words.

uint32_t argbOf(const uint8_t rgba[4])
{
    return uint32_t(rgba[3]) << 24 | uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 | rgba[2];
}

// What GL's modulation (and the programs' products) make of two colours.
uint32_t modulate(uint32_t a, uint32_t b)
{
    uint32_t out = 0;
    for (int shift : {24, 16, 8, 0})
        out |= uint32_t((channel(a, shift) * channel(b, shift) + 127) / 255) << shift;
    return out;
}

// ---------------------------------------------------------------------------------------------
// Textures: 2 x 2 texels, each pair of coordinates below samples one texel centre, where linear
// filtering and every wrap mode give the texel itself.

struct Texels
{
    uint32_t argb[4]; // row by row, row 0 at v 0

    uint32_t at(const float uv[2]) const { return argb[int(uv[1] * 2.0f) * 2 + int(uv[0] * 2.0f)]; }
};

// Distinct texels, so that a product tells which texel of which texture each unit sampled.
const Texels kTexelsA = {{0xFFFF40FFu, 0xFFFFFF40u, 0xFF8040FFu, 0xFF40FFFFu}};
const Texels kTexelsB = {{0xFFFFFF80u, 0xFFFF80FFu, 0xFF404040u, 0xFF80FFFFu}};

// A scene texture with its own GL texture, made by the engine's texture service.
class SceneTexture
{
public:
    explicit SceneTexture(const Texels& texels)
    {
        texture = _sSerial::_sTexture::_create();
        if (!texture)
            return;
        _sScene::createTexture(texture, 2, 2, _sScene::kTEXFORMAT_ARGB8);
        void* pixels = texture->lockImage(nullptr, 0);
        if (!pixels || texture->glTextureName == 0)
            return;
        // The ARGB8 lock buffer holds 0xAARRGGBB words.
        std::memcpy(pixels, texels.argb, sizeof(texels.argb));
        texture->unlockImage(0);
        ready = true;
    }
    ~SceneTexture()
    {
        if (!texture)
            return;
        _sScene::destroyTexture(texture);
        texture->unlink();
    }
    SceneTexture(const SceneTexture&) = delete;
    SceneTexture& operator=(const SceneTexture&) = delete;

    _sSerial::_sTexture* texture = nullptr;
    bool ready = false;
};

// ---------------------------------------------------------------------------------------------
// Vertices: one sample record, turned into the poly-vertex type of each overload.

struct Sample
{
    float x, y, z;
    uint8_t rgba[4];
    float uv[2][2]; // first and second coordinate pair
};

struct Textures
{
    _sSerial::_sTexture* unit0;
    _sSerial::_sTexture* unit1;
};

using Draw = void (*)(_sScene::PRIMITIVE_TYPE, const std::vector<Sample>&, const Textures&);

void drawP(_sScene::PRIMITIVE_TYPE type, const std::vector<Sample>& in, const Textures&)
{
    std::vector<_sPolyVertexP> v;
    for (const Sample& s : in)
        v.push_back({s.x, s.y, s.z});
    _sRender::drawPrimitive(type, v.size(), v.data());
}

void drawPC(_sScene::PRIMITIVE_TYPE type, const std::vector<Sample>& in, const Textures&)
{
    std::vector<_sPolyVertexPC> v;
    for (const Sample& s : in)
        v.push_back({s.x, s.y, s.z, s.rgba[0], s.rgba[1], s.rgba[2], s.rgba[3]});
    _sRender::drawPrimitive(type, v.size(), v.data());
}

void drawPT(_sScene::PRIMITIVE_TYPE type, const std::vector<Sample>& in, const Textures& t)
{
    std::vector<_sPolyVertexPT> v;
    for (const Sample& s : in)
        v.push_back({s.x, s.y, s.z, s.uv[0][0], s.uv[0][1]});
    _sRender::drawPrimitive(type, v.size(), v.data(), t.unit0);
}

void drawPCT(_sScene::PRIMITIVE_TYPE type, const std::vector<Sample>& in, const Textures& t)
{
    std::vector<_sPolyVertexPCT> v;
    for (const Sample& s : in)
        v.push_back(
            {s.x, s.y, s.z, s.rgba[0], s.rgba[1], s.rgba[2], s.rgba[3], s.uv[0][0], s.uv[0][1]});
    _sRender::drawPrimitive(type, v.size(), v.data(), t.unit0);
}

std::vector<_sPolyVertexPT2> pt2(const std::vector<Sample>& in)
{
    std::vector<_sPolyVertexPT2> v;
    for (const Sample& s : in)
        v.push_back({s.x, s.y, s.z, s.uv[0][0], s.uv[0][1], s.uv[1][0], s.uv[1][1]});
    return v;
}

std::vector<_sPolyVertexPCT2> pct2(const std::vector<Sample>& in)
{
    std::vector<_sPolyVertexPCT2> v;
    for (const Sample& s : in)
        v.push_back({s.x, s.y, s.z, s.rgba[0], s.rgba[1], s.rgba[2], s.rgba[3], s.uv[0][0],
                     s.uv[0][1], s.uv[1][0], s.uv[1][1]});
    return v;
}

void drawPT2(_sScene::PRIMITIVE_TYPE type, const std::vector<Sample>& in, const Textures& t)
{
    const std::vector<_sPolyVertexPT2> v = pt2(in);
    _sRender::drawPrimitive(type, v.size(), v.data(), t.unit0, t.unit1);
}

void drawPT2Array(_sScene::PRIMITIVE_TYPE type, const std::vector<Sample>& in, const Textures& t)
{
    const std::vector<_sPolyVertexPT2> v = pt2(in);
    _sSerial::_sTexture* textures[2] = {t.unit0, t.unit1};
    _sRender::drawPrimitive(type, v.size(), v.data(), textures);
}

void drawPCT2(_sScene::PRIMITIVE_TYPE type, const std::vector<Sample>& in, const Textures& t)
{
    const std::vector<_sPolyVertexPCT2> v = pct2(in);
    _sRender::drawPrimitive(type, v.size(), v.data(), t.unit0, t.unit1);
}

void drawPCT2Array(_sScene::PRIMITIVE_TYPE type, const std::vector<Sample>& in, const Textures& t)
{
    const std::vector<_sPolyVertexPCT2> v = pct2(in);
    _sSerial::_sTexture* textures[2] = {t.unit0, t.unit1};
    _sRender::drawPrimitive(type, v.size(), v.data(), textures);
}

struct Overload
{
    const char* name;
    Draw draw;
    const char* shader; // the default shader it draws with
    bool color;
    int unit0Pair; // the coordinate pair unit 0 reads; -1: untextured
    int unit1Pair; // the pair unit 1 reads; -1: no unit 1
};

const Overload kOverloads[] = {
    {"P", drawP, "s", false, -1, -1},
    {"PC", drawPC, "s_C", true, -1, -1},
    {"PT", drawPT, "s_T", false, 0, -1},
    {"PCT", drawPCT, "s_C_T", true, 0, -1},
    // The edge case of the two-set types: the same pairs reach opposite units.
    {"PT2_first_pair_on_unit_0", drawPT2, "s_T2", false, 0, 1},
    {"PT2_array_first_pair_on_unit_0", drawPT2Array, "s_T2", false, 0, 1},
    {"PCT2_first_pair_on_unit_1", drawPCT2, "s_C_T2", true, 1, 0},
    {"PCT2_array_first_pair_on_unit_1", drawPCT2Array, "s_C_T2", true, 1, 0},
};

const uint8_t kVertexColor[4] = {0xFF, 0xC0, 0x80, 0xC0}; // r, g, b, a

// A window-filling quad of one colour; the first pair samples texel (0, 0), the second (1, 1).
std::vector<Sample> screenQuad()
{
    const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    std::vector<Sample> quad;
    for (const auto& c : corner) {
        Sample s{c[0], c[1], 0.0f, {}, {{0.25f, 0.25f}, {0.75f, 0.75f}}};
        std::memcpy(s.rgba, kVertexColor, sizeof(s.rgba));
        quad.push_back(s);
    }
    return quad;
}

// The pixel an overload draws from the quad: vertex colour (white without one) x the texel of
// each unit it textures.
uint32_t expectedPixel(const Overload& o, const std::vector<Sample>& quad)
{
    uint32_t c = o.color ? argbOf(quad[0].rgba) : kWhite;
    if (o.unit0Pair >= 0)
        c = modulate(c, kTexelsA.at(quad[0].uv[o.unit0Pair]));
    if (o.unit1Pair >= 0)
        c = modulate(c, kTexelsB.at(quad[0].uv[o.unit1Pair]));
    return c;
}

bool twoSets(const Overload& o)
{
    return o.unit1Pair >= 0;
}

// ---------------------------------------------------------------------------------------------

enum Mode { kPROGRAMS, kFIXED_FUNCTION };

class PolyPrimitiveGlTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        gltest::SuiteShaders::startSuite();
        // A manager that never started: it has no default shader for any description.
        s_empty = new _sShaderManager();
    }

    static void TearDownTestSuite()
    {
        delete s_empty;
        s_empty = nullptr;
        gltest::SuiteShaders::endSuite();
    }

    void SetUp() override
    {
        ASSERT_TRUE(gltest::SuiteShaders::started())
            << "the shader manager did not start from " << RC_SHADER_ROOT;
        m_shaders.lend();
        m_withAlpha = gltest::getInteger(GL_ALPHA_BITS) >= 8;
        m_a = std::make_unique<SceneTexture>(kTexelsA);
        m_b = std::make_unique<SceneTexture>(kTexelsB);
        ASSERT_TRUE(m_a->ready && m_b->ready) << "the texture service made no texture";
        gltest::clearGlErrors();
    }

    void TearDown() override
    {
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "drawing left a GL error";
        m_a.reset();
        m_b.reset();
        m_shaders.giveBack();
    }

    // Programs: the shipped manager chooses the shaders. Fixed function: no manager, so no
    // shader is ever made current.
    void useMode(Mode mode)
    {
        _sScene::pShaderManager = mode == kPROGRAMS ? gltest::SuiteShaders::manager() : nullptr;
        m_mode = mode;
    }

    // A cleared window with nothing between the vertices and the pixels: no depth test, culling,
    // blending or alpha test, identity matrices, white as the current colour.
    void clearWindow()
    {
        glViewport(0, 0, gltest::kWindowWidth, gltest::kWindowHeight);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // A shader no overload chooses, so that each draw must make its own current.
    void loadOtherShader()
    {
        gltest::SuiteShaders::manager()->loadShader(
            gltest::SuiteShaders::manager()->getShaderByName("s_L"));
    }

    // Whether texturing is enabled on a unit, asked of GL; the cache's unit is selected again.
    static bool textureEnabled(unsigned unit)
    {
        glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        const bool on = glIsEnabled(GL_TEXTURE_2D) == GL_TRUE;
        glActiveTextureARB(
            GL_TEXTURE0_ARB
            + GLenum(_sRender::bk_activeTexture < 0 ? 0 : _sRender::bk_activeTexture));
        return on;
    }

    Textures textures() const { return {m_a->texture, m_b->texture}; }

    std::unique_ptr<SceneTexture> m_a;
    std::unique_ptr<SceneTexture> m_b;
    Mode m_mode = kPROGRAMS;
    bool m_withAlpha = false;
    gltest::SuiteShaders m_shaders;

    static inline _sShaderManager* s_empty = nullptr;
};

class PolyPrimitiveModeTest : public PolyPrimitiveGlTest, public ::testing::WithParamInterface<Mode>
{
protected:
    void SetUp() override
    {
        PolyPrimitiveGlTest::SetUp();
        useMode(GetParam());
    }
};

std::string modeName(const ::testing::TestParamInfo<Mode>& info)
{
    return info.param == kPROGRAMS ? "DefaultPrograms" : "FixedFunction";
}

INSTANTIATE_TEST_SUITE_P(Modes, PolyPrimitiveModeTest,
                         ::testing::Values(kPROGRAMS, kFIXED_FUNCTION), modeName);

// ---------------------------------------------------------------------------------------------

TEST_P(PolyPrimitiveModeTest, EachOverloadDrawsItsColourAndTexelsWithItsDefaultShader)
{
    const std::vector<Sample> quad = screenQuad();
    for (const Overload& o : kOverloads) {
        SCOPED_TRACE(o.name);
        if (m_mode == kPROGRAMS)
            loadOtherShader();
        clearWindow();
        o.draw(_sScene::kPRIMITIVE_QUADS, quad, textures());
        glFinish();

        const uint32_t want = expectedPixel(o, quad);
        for (int p : {40, 128, 215})
            EXPECT_TRUE(colourNear(gltest::readPixel(p, p), want, kTolerance, m_withAlpha))
                << "at " << p;

        if (m_mode == kPROGRAMS) {
            const _sShader* shader = gltest::SuiteShaders::manager()->getShaderByName(o.shader);
            ASSERT_NE(shader, nullptr);
            EXPECT_EQ(_sShaderManager::getCurrentVertexShader(), shader->getVertexShader())
                << "not the vertex program of " << o.shader;
            EXPECT_EQ(_sShaderManager::getCurrentPixelShader(), shader->getPixelShader())
                << "not the pixel program of " << o.shader;
        } else {
            EXPECT_FALSE(gltest::isEnabled(GL_VERTEX_PROGRAM_ARB));
            EXPECT_FALSE(gltest::isEnabled(GL_FRAGMENT_PROGRAM_ARB));
        }
        // The textures stay bound in the cache, on the units the overload names.
        EXPECT_EQ(_sRender::bk_texture[0], o.unit0Pair >= 0 ? m_a->texture->glTextureName : 0u);
        if (twoSets(o)) {
            EXPECT_EQ(_sRender::bk_texture[1], m_b->texture->glTextureName);
        }
    }
}

TEST_F(PolyPrimitiveGlTest, TwoSetTypesKeepTheTexturesSetsWhileTheProgramsReadSetsZeroAndOne)
{
    const std::vector<Sample> quad = screenQuad();
    _sSerial::_sTexture* a = m_a->texture;
    _sSerial::_sTexture* b = m_b->texture;
    for (const Overload& o : kOverloads) {
        if (!twoSets(o))
            continue;
        SCOPED_TRACE(o.name);
        a->uvSetIndex = 3;
        b->uvSetIndex = 5;
        // Unit 0's offset moves it to the other column of texels (the programs apply it).
        const float shift = o.unit0Pair == 0 ? 0.5f : -0.5f;
        a->uvOffset = _sSerial::_sVector2d(shift, 0.0f);
        // The programs start out holding swapped sets and no offset: only constants uploaded
        // after the textures are bound draw the right texels.
        _sShaderConstant& c = *_sRender::pShaderConstant;
        c.slUVSetIndex[0] = 1;
        c.slUVSetIndex[1] = 0;
        c.vUVOffset[0] = _sSerial::_sVector4d{0.0f, 0.0f, 0.0f, 0.0f};
        gltest::SuiteShaders::manager()->loadShader(
            gltest::SuiteShaders::manager()->getShaderByName(o.shader));
        clearWindow();
        o.draw(_sScene::kPRIMITIVE_QUADS, quad, textures());
        glFinish();

        EXPECT_EQ(int(a->uvSetIndex), 3) << "texture 0's own set index";
        EXPECT_EQ(int(b->uvSetIndex), 5) << "texture 1's own set index";
        EXPECT_EQ(c.slUVSetIndex[0], 0);
        EXPECT_EQ(c.slUVSetIndex[1], 1);
        EXPECT_FLOAT_EQ(c.vUVOffset[0].x, shift);

        const float* pair0 = quad[0].uv[o.unit0Pair];
        const float shifted[2] = {pair0[0] + shift, pair0[1]};
        uint32_t want = o.color ? argbOf(quad[0].rgba) : kWhite;
        want = modulate(want, kTexelsA.at(shifted));
        want = modulate(want, kTexelsB.at(quad[0].uv[o.unit1Pair]));
        EXPECT_TRUE(colourNear(gltest::readPixel(128, 128), want, kTolerance, m_withAlpha));
    }
    a->uvOffset = _sSerial::_sVector2d(0.0f, 0.0f);
}

TEST_P(PolyPrimitiveModeTest, TwoSetTypesTakeNullTexturesAndOneTextureOnBothUnits)
{
    const std::vector<Sample> quad = screenQuad();
    _sSerial::_sTexture* a = m_a->texture;
    _sSerial::_sTexture* b = m_b->texture;
    const GLuint nameA = a->glTextureName;
    const GLuint nameB = b->glTextureName;
    struct Case
    {
        const char* name;
        Textures textures;
        bool nullArray; // the array overloads get no array at all
        GLuint unit0, unit1;
    };
    const Case cases[] = {
        {"texture_0_alone", {a, nullptr}, false, nameA, 0},
        {"texture_1_alone", {nullptr, b}, false, 0, nameB},
        {"no_textures", {nullptr, nullptr}, false, 0, 0},
        {"no_array", {nullptr, nullptr}, true, 0, 0},
        {"one_texture_on_both_units", {a, a}, false, nameA, nameA},
    };
    for (const Overload& o : kOverloads) {
        if (!twoSets(o))
            continue;
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(o.name) + " " + k.name);
            const bool arrayOverload = o.draw == drawPT2Array || o.draw == drawPCT2Array;
            if (k.nullArray && !arrayOverload)
                continue;
            // Both units hold a texture beforehand, so that clearing them shows.
            _sRender::loadTexture(0, b);
            _sRender::loadTexture(1, a);
            a->uvSetIndex = 3;
            b->uvSetIndex = 5;
            clearWindow();
            if (k.nullArray) {
                const std::vector<_sPolyVertexPT2> v = pt2(quad);
                const std::vector<_sPolyVertexPCT2> vc = pct2(quad);
                if (o.draw == drawPT2Array)
                    _sRender::drawPrimitive(_sScene::kPRIMITIVE_QUADS, 4, v.data(), nullptr);
                else
                    _sRender::drawPrimitive(_sScene::kPRIMITIVE_QUADS, 4, vc.data(), nullptr);
            } else {
                o.draw(_sScene::kPRIMITIVE_QUADS, quad, k.textures);
            }
            glFinish();

            EXPECT_EQ(int(a->uvSetIndex), 3);
            EXPECT_EQ(int(b->uvSetIndex), 5);
            EXPECT_EQ(_sRender::bk_texture[0], k.unit0);
            EXPECT_EQ(_sRender::bk_texture[1], k.unit1);
            EXPECT_EQ(textureEnabled(0), k.unit0 != 0);
            EXPECT_EQ(textureEnabled(1), k.unit1 != 0);
            if (k.textures.unit0 && k.textures.unit0 == k.textures.unit1) {
                // Unit 0 reads set 0 and unit 1 set 1 even with one texture on both.
                EXPECT_EQ(_sRender::pShaderConstant->slUVSetIndex[0], 0);
                EXPECT_EQ(_sRender::pShaderConstant->slUVSetIndex[1], 1);
                uint32_t want = o.color ? argbOf(quad[0].rgba) : kWhite;
                want = modulate(want, kTexelsA.at(quad[0].uv[o.unit0Pair]));
                want = modulate(want, kTexelsA.at(quad[0].uv[o.unit1Pair]));
                EXPECT_TRUE(colourNear(gltest::readPixel(128, 128), want, kTolerance, m_withAlpha));
            } else if (m_mode == kFIXED_FUNCTION) {
                // A unit without a texture passes the colour on unchanged.
                uint32_t want = o.color ? argbOf(quad[0].rgba) : kWhite;
                if (k.textures.unit0)
                    want = modulate(want, kTexelsA.at(quad[0].uv[o.unit0Pair]));
                if (k.textures.unit1)
                    want = modulate(want, kTexelsB.at(quad[0].uv[o.unit1Pair]));
                EXPECT_TRUE(colourNear(gltest::readPixel(128, 128), want, kTolerance, m_withAlpha));
            }
        }
    }
}

TEST_P(PolyPrimitiveModeTest, UntexturedTypesAfterATexturedPrimitiveLeaveUnitZeroWithoutTexture)
{
    const std::vector<Sample> quad = screenQuad();
    const Overload& textured = kOverloads[3]; // PCT
    ASSERT_STREQ(textured.name, "PCT");
    for (const Overload& o : {kOverloads[0], kOverloads[1]}) {
        SCOPED_TRACE(o.name);
        clearWindow();
        textured.draw(_sScene::kPRIMITIVE_QUADS, quad, textures());
        ASSERT_EQ(_sRender::bk_texture[0], m_a->texture->glTextureName);
        ASSERT_TRUE(textureEnabled(0));

        clearWindow();
        o.draw(_sScene::kPRIMITIVE_QUADS, quad, textures());
        glFinish();
        EXPECT_EQ(_sRender::bk_texture[0], 0u);
        EXPECT_FALSE(textureEnabled(0)) << "GL still textures unit 0";
        EXPECT_TRUE(colourNear(gltest::readPixel(128, 128), expectedPixel(o, quad), kTolerance,
                               m_withAlpha))
            << "not the untextured colour";
    }
}

TEST_F(PolyPrimitiveGlTest, WithoutAManagerOrADefaultShaderTheCurrentShaderStays)
{
    const std::vector<Sample> quad = screenQuad();
    const _sShader* current = gltest::SuiteShaders::manager()->getShaderByName("s_T");
    ASSERT_NE(current, nullptr);
    struct Case
    {
        const char* name;
        _sShaderManager* manager;
    };
    const Case cases[] = {{"no_manager", nullptr}, {"manager_without_default_shaders", s_empty}};
    for (const Case& k : cases) {
        for (const Overload& o : kOverloads) {
            SCOPED_TRACE(std::string(k.name) + " " + o.name);
            _sScene::pShaderManager = gltest::SuiteShaders::manager();
            gltest::SuiteShaders::manager()->loadShader(current);
            GLint bound = 0;
            glGetProgramivARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &bound);
            _sScene::pShaderManager = k.manager;
            clearWindow();
            o.draw(_sScene::kPRIMITIVE_QUADS, quad, textures());
            EXPECT_EQ(_sShaderManager::getCurrentVertexShader(), current->getVertexShader());
            EXPECT_EQ(_sShaderManager::getCurrentPixelShader(), current->getPixelShader());
            GLint after = 0;
            glGetProgramivARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &after);
            EXPECT_EQ(after, bound);
            EXPECT_TRUE(gltest::isEnabled(GL_VERTEX_PROGRAM_ARB));
        }
    }
}

TEST_P(PolyPrimitiveModeTest, BadArgumentsChangeNothingAndAnEmptyCountDrawsNothing)
{
    const std::vector<Sample> quad = screenQuad();
    _sSerial::_sTexture* a = m_a->texture;
    _sSerial::_sTexture* b = m_b->texture;
    const std::vector<_sPolyVertexPCT2> v = pct2(quad);
    struct Case
    {
        const char* name;
        _sScene::PRIMITIVE_TYPE type;
        unsigned long count;
        const _sPolyVertexPCT2* vertices;
    };
    const Case refused[] = {
        {"type_past_the_table", _sScene::PRIMITIVE_TYPE(9), 4, v.data()},
        {"no_vertices", _sScene::kPRIMITIVE_QUADS, 4, nullptr},
    };
    for (const Case& k : refused) {
        SCOPED_TRACE(k.name);
        if (m_mode == kPROGRAMS)
            loadOtherShader();
        const _sVertexShader* shader = _sShaderManager::getCurrentVertexShader();
        _sRender::loadTexture(0, b);
        _sRender::loadTexture(1, nullptr);
        a->uvSetIndex = 3;
        clearWindow();
        _sRender::drawPrimitive(k.type, k.count, k.vertices, a, b);
        glFinish();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_TRUE(colourNear(gltest::readPixel(128, 128), kBackground, kTolerance, false))
            << "something drew";
        EXPECT_EQ(_sRender::bk_texture[0], b->glTextureName) << "unit 0 was rebound";
        EXPECT_EQ(_sRender::bk_texture[1], 0u) << "unit 1 was bound";
        EXPECT_EQ(int(a->uvSetIndex), 3);
        EXPECT_EQ(_sShaderManager::getCurrentVertexShader(), shader);
    }

    // No vertices and nothing to draw: an empty begin/end pair is no error.
    for (const Overload& o : kOverloads) {
        SCOPED_TRACE(std::string("empty ") + o.name);
        clearWindow();
        o.draw(_sScene::kPRIMITIVE_TRIANGLES, {}, textures());
        glFinish();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_TRUE(colourNear(gltest::readPixel(128, 128), kBackground, kTolerance, false));
    }
}

// ---------------------------------------------------------------------------------------------
// Feedback: GL reports every vertex it receives, in order, with its colour and unit 0's
// coordinates.

struct FedBack
{
    float x, y;    // window coordinates
    float rgba[4]; // 0..1
    float s, t;    // unit 0
};

// Points of one draw in feedback mode; false when GL reported anything but points.
bool feedBack(const std::function<void()>& draw, std::vector<FedBack>* out)
{
    std::vector<GLfloat> buffer(4096);
    glFeedbackBuffer(GLsizei(buffer.size()), GL_4D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint n = glRenderMode(GL_RENDER);
    out->clear();
    // Each point: the token, then position (4), colour (4) and texture coordinates (4).
    constexpr GLint kPoint = 13;
    if (n < 0)
        return false;
    for (GLint i = 0; i < n; i += kPoint) {
        if (buffer[size_t(i)] != GLfloat(GL_POINT_TOKEN) || i + kPoint > n)
            return false;
        const GLfloat* p = &buffer[size_t(i) + 1];
        out->push_back({p[0], p[1], {p[4], p[5], p[6], p[7]}, p[8], p[9]});
    }
    return true;
}

TEST_P(PolyPrimitiveModeTest, OddAndEvenCountsEmitEveryVertexOnceInOrder)
{
    for (const Overload& o : kOverloads) {
        for (unsigned count : {1u, 2u, 3u, 4u, 5u, 6u}) {
            SCOPED_TRACE(std::string(o.name) + " count " + std::to_string(count));
            std::vector<Sample> points;
            for (unsigned i = 0; i < count; ++i) {
                const float f = float(i);
                points.push_back(
                    {-0.8f + 0.25f * f,
                     0.6f - 0.2f * f,
                     0.0f,
                     {uint8_t(10 + 40 * i), uint8_t(230 - 30 * i), uint8_t(5 + 20 * i),
                      uint8_t(250 - 10 * i)},
                     {{0.1f * f, 0.05f + 0.1f * f}, {0.9f - 0.1f * f, 0.3f + 0.05f * f}}});
            }
            clearWindow();
            std::vector<FedBack> got;
            ASSERT_TRUE(
                feedBack([&] { o.draw(_sScene::kPRIMITIVE_POINTS, points, textures()); }, &got));
            ASSERT_EQ(got.size(), size_t(count));
            for (unsigned i = 0; i < count; ++i) {
                SCOPED_TRACE("vertex " + std::to_string(i));
                const Sample& s = points[i];
                const FedBack& g = got[i];
                EXPECT_NEAR(g.x, (s.x + 1.0f) * 0.5f * float(gltest::kWindowWidth), 0.01f);
                EXPECT_NEAR(g.y, (s.y + 1.0f) * 0.5f * float(gltest::kWindowHeight), 0.01f);
                for (int k = 0; k < 4; ++k) {
                    const float want = o.color ? float(s.rgba[k]) / 255.0f : 1.0f;
                    EXPECT_NEAR(g.rgba[k], want, 0.5f / 255.0f) << "colour channel " << k;
                }
                if (o.unit0Pair >= 0) {
                    EXPECT_NEAR(g.s, s.uv[o.unit0Pair][0], 1e-5f);
                    EXPECT_NEAR(g.t, s.uv[o.unit0Pair][1], 1e-5f);
                }
            }
        }
    }
}

} // namespace
} // namespace polyprimitivegl
