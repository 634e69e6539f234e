// The engine's default programs as the shader manager loads them from the shipped caches: every
// program loads and declares what its name says, and every default shader draws what its name
// says (colour, lighting, textures and their transforms, normal mapping, fog, skinning), read
// back pixel by pixel against the same formulas computed here.
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/gl/sPixelShader.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShader.h"
#include "engine/render/gl/sShaderConstant.h"
#include "engine/render/gl/sShaderConstantTable.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/gl/sVertexShader.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/ShippedShaders.h"

// Named, so that nothing here meets the helpers of other test files built in the same batch.
namespace defaultshaderdraw {
namespace {

using Param = _sShaderConstantTable::ShaderParam;

// A few units of 255: interpolation and the driver's pow differ slightly from float maths here.
const int kTolerance = 3;
// The palette the skinned programs declare: 64 matrices of three row registers.
const int kPaletteRegisters = 192;

// ---------------------------------------------------------------------------------------------
// The default shaders and what their names promise.

enum PixelKind { kPS_C, kPS_C_T, kPS_C_T2, kPS_N_T, kPS_N_T2 };

struct ShaderRow
{
    const char* shader;
    const char* vertexShader;
    const char* pixelShader;
    PixelKind pixel;
    bool lit;    // L: lighting with a normal
    bool color;  // C: vertex colour
    int sets;    // T / T2: texture-coordinate sets
    bool bump;   // B: binormal and tangent
    int weights; // W2 / W4
};

const ShaderRow kShaders[] = {
    {"s", "vs", "ps_C", kPS_C, false, false, 0, false, 0},
    {"s_C", "vs_C", "ps_C", kPS_C, false, true, 0, false, 0},
    {"s_L", "vs_L", "ps_C", kPS_C, true, false, 0, false, 0},
    {"s_T", "vs_T", "ps_C_T", kPS_C_T, false, false, 1, false, 0},
    {"s_T2", "vs_T2", "ps_C_T2", kPS_C_T2, false, false, 2, false, 0},
    {"s_L_C", "vs_L_C", "ps_C", kPS_C, true, true, 0, false, 0},
    {"s_C_T", "vs_C_T", "ps_C_T", kPS_C_T, false, true, 1, false, 0},
    {"s_C_T2", "vs_C_T2", "ps_C_T2", kPS_C_T2, false, true, 2, false, 0},
    {"s_L_T", "vs_L_T", "ps_C_T", kPS_C_T, true, false, 1, false, 0},
    {"s_L_T2", "vs_L_T2", "ps_C_T2", kPS_C_T2, true, false, 2, false, 0},
    {"s_L_C_T", "vs_L_C_T", "ps_C_T", kPS_C_T, true, true, 1, false, 0},
    {"s_L_C_T2", "vs_L_C_T2", "ps_C_T2", kPS_C_T2, true, true, 2, false, 0},
    {"s_L_W2", "vs_L_W2", "ps_C", kPS_C, true, false, 0, false, 2},
    {"s_L_W4", "vs_L_W4", "ps_C", kPS_C, true, false, 0, false, 4},
    {"s_L_T_W2", "vs_L_T_W2", "ps_C_T", kPS_C_T, true, false, 1, false, 2},
    {"s_L_T_W4", "vs_L_T_W4", "ps_C_T", kPS_C_T, true, false, 1, false, 4},
    {"s_L_B_T", "vs_L_B_T", "ps_N_T", kPS_N_T, true, false, 1, true, 0},
    {"s_L_B_T2", "vs_L_B_T2", "ps_N_T2", kPS_N_T2, true, false, 2, true, 0},
    {"s_L_B_T_W2", "vs_L_B_T_W2", "ps_N_T", kPS_N_T, true, false, 1, true, 2},
    {"s_L_B_T_W4", "vs_L_B_T_W4", "ps_N_T", kPS_N_T, true, false, 1, true, 4},
};

const char* const kPixelShaders[] = {"ps_C", "ps_C_T", "ps_C_T2", "ps_N_T", "ps_N_T2"};

void PrintTo(const ShaderRow& row, std::ostream* out)
{
    *out << row.shader;
}

std::string rowName(const ::testing::TestParamInfo<ShaderRow>& info)
{
    return info.param.shader;
}

// ---------------------------------------------------------------------------------------------
// Small maths of the expected values.

struct Vec3
{
    float x, y, z;
};

Vec3 operator+(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator*(Vec3 a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
float dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 normalize(Vec3 a)
{
    return a * (1.0f / std::sqrt(dot(a, a)));
}
Vec3 xyz(const _sSerial::_sVector4d& v)
{
    return {v.x, v.y, v.z};
}

struct Rgba
{
    float r, g, b, a;
};

Rgba operator*(Rgba a, Rgba b)
{
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
float clamp01(float v)
{
    return std::min(1.0f, std::max(0.0f, v));
}
Rgba clamp01(Rgba c)
{
    return {clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a)};
}
Rgba rgba(const _sSerial::_sVector4d& v)
{
    return {v.x, v.y, v.z, v.w};
}

// A 0xAARRGGBB word as the program sees it after its swizzle.
Rgba fromArgb(uint32_t argb)
{
    return {float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f,
            float(argb & 0xFF) / 255.0f, float(argb >> 24) / 255.0f};
}

// Palette entry m applied to a point (w 1) or a direction (w 0).
Vec3 transform(const _sSerial::_sMatrix34& m, Vec3 v, float w)
{
    return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z + m.m[0][3] * w,
            m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z + m.m[1][3] * w,
            m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z + m.m[2][3] * w};
}

_sSerial::_sMatrix34 translation(float x, float y, float z)
{
    _sSerial::_sMatrix34 m = _sSerial::_sMatrix34::unit;
    m.m[0][3] = x;
    m.m[1][3] = y;
    m.m[2][3] = z;
    return m;
}

// Half a turn about y, then a move along x: x -> -x + dx, z -> -z; normals facing +z turn away.
_sSerial::_sMatrix34 halfTurnY(float dx)
{
    _sSerial::_sMatrix34 m = translation(dx, 0.0f, 0.0f);
    m.m[0][0] = -1.0f;
    m.m[2][2] = -1.0f;
    return m;
}

// ---------------------------------------------------------------------------------------------
// Vertex data, packed as the programs read it.

struct Vertex
{
    float position[3];
    uint32_t weight0; // W2: weight A | weight B << 8 | index A << 16 | index B << 24; W4: weights
    float normal[3];
    uint32_t color;   // 0xAARRGGBB
    uint32_t weight1; // W4: four matrix indices
    float texCoord0[2];
    float texCoord1[2];
    float tangent[4]; // w: handedness of the binormal
};

uint32_t bytes4(uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3)
{
    return b0 | b1 << 8 | b2 << 16 | b3 << 24;
}

struct InputLayout
{
    _sVertexInput input;
    GLint size;
    GLenum type;
    GLboolean normalized;
    std::size_t offset;
};

const InputLayout kInputLayout[] = {
    {kVERTEX_INPUT_POSITION, 3, GL_FLOAT, GL_FALSE, offsetof(Vertex, position)},
    {kVERTEX_INPUT_NORMAL, 3, GL_FLOAT, GL_FALSE, offsetof(Vertex, normal)},
    {kVERTEX_INPUT_TANGENT, 4, GL_FLOAT, GL_FALSE, offsetof(Vertex, tangent)},
    {kVERTEX_INPUT_TEXCOORD0, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, texCoord0)},
    {kVERTEX_INPUT_TEXCOORD1, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, texCoord1)},
    {kVERTEX_INPUT_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(Vertex, color)},
    {kVERTEX_INPUT_WEIGHT0, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(Vertex, weight0)},
    {kVERTEX_INPUT_WEIGHT1, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(Vertex, weight1)},
};

// The attribute each input is read from, by the shipped programs' convention.
struct InputRow
{
    _sVertexInput input;
    int32_t index;
    int32_t componentNum;
};

// Every vertex the same but its position: one quad over x0..x1, y0..y1 at depth z.
void addQuad(std::vector<Vertex>& out, const Vertex& base, float x0, float y0, float x1, float y1,
             float z)
{
    const float corner[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (const auto& c : corner) {
        Vertex v = base;
        v.position[0] = c[0];
        v.position[1] = c[1];
        v.position[2] = z;
        out.push_back(v);
    }
}

// ---------------------------------------------------------------------------------------------
// Textures: two texels side by side, sampled at texel centres (nearest, repeating).

struct Texture2
{
    uint32_t argb[2];

    Rgba sample(float u) const
    {
        const float f = u - std::floor(u);
        return fromArgb(argb[f < 0.5f ? 0 : 1]);
    }
};

const Texture2 kBaseTexture = {{0xFFFF8040u, 0xC840FF80u}};
const Texture2 kSecondTexture = {{0xE080C0FFu, 0xFF40FF80u}};
// Normal map, as 2 x texel - 1: two unit normals tilted differently, (0.48, 0.36, 0.8) and
// (-0.36, 0.48, 0.8), so that both the tangent and the binormal matter.
const Texture2 kNormalMap = {{0xFFBDADE6u, 0xFF52BDE6u}};

GLuint makeTexture(const Texture2& texture)
{
    unsigned char texels[8];
    for (int i = 0; i < 2; ++i) {
        texels[4 * i + 0] = uint8_t(texture.argb[i] >> 16);
        texels[4 * i + 1] = uint8_t(texture.argb[i] >> 8);
        texels[4 * i + 2] = uint8_t(texture.argb[i]);
        texels[4 * i + 3] = uint8_t(texture.argb[i] >> 24);
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return name;
}

// ---------------------------------------------------------------------------------------------
// What a default shader draws, computed from the automatic constant state.

struct Expected
{
    const ShaderRow& row;
    const _sShaderConstant& state;
    bool fog;
    Rgba fogColor;

    // The texture coordinates of unit k for a vertex.
    float uv(const Vertex& v, int k) const
    {
        const int set = row.sets == 2 ? state.slUVSetIndex[k] : 0;
        const float u = set == 1 ? v.texCoord1[0] : v.texCoord0[0];
        return u * state.vUVScale[k].x * state.vUVAnimScale[k].x + state.vUVOffset[k].x
               + state.vUVAnimOffset[k].x;
    }

    float fogFactor(Vec3 p) const
    {
        if (!fog)
            return 1.0f;
        // view x world, the third row: depth in view space
        const _sSerial::_sMatrix34& w = state.mtxWorld;
        const _sSerial::_sMatrix34& view = state.mtxView;
        float row2[4];
        for (int c = 0; c < 4; ++c)
            row2[c] = view.m[2][0] * w.m[0][c] + view.m[2][1] * w.m[1][c] + view.m[2][2] * w.m[2][c]
                      + (c == 3 ? view.m[2][3] : 0.0f);
        const float s = state.fFogScale;
        const float depth = row2[0] * p.x + row2[1] * p.y + row2[2] * p.z + row2[3];
        return clamp01(-s * depth + state.fFogOffset);
    }

    // The vertex program's colour for a vertex whose (blended) normal is n.
    Rgba vertexColor(const Vertex& v, Vec3 n) const
    {
        const Rgba vc = fromArgb(v.color);
        if (!row.lit) {
            Rgba c = rgba(state.vConstantColor);
            if (row.color)
                c = c * vc;
            c.a *= state.fOpacity;
            return clamp01(c);
        }
        const Rgba ambient = rgba(state.vAmbient) * rgba(state.vAmbientLight);
        Vec3 diffuse = Vec3{ambient.r, ambient.g, ambient.b} + xyz(state.vEmission);
        Vec3 specular{0.0f, 0.0f, 0.0f};
        const Vec3 eye = xyz(state.vCameraDirection);
        for (int i = 0; i < state.slLightNumber; ++i) {
            const Vec3 light = xyz(state.vLightDirection[i]);
            const float nl = dot(n, light);
            const Vec3 d = xyz(state.vDiffuse);
            const Vec3 ld = xyz(state.vLightDiffuse[i]);
            diffuse = diffuse + Vec3{d.x * ld.x, d.y * ld.y, d.z * ld.z} * std::max(0.0f, nl);
            if (nl > 0.0f) {
                const Vec3 h = normalize(light + eye);
                const float term = std::pow(std::max(0.0f, dot(n, h)), state.fShininess);
                const Vec3 s = xyz(state.vSpecular);
                const Vec3 ls = xyz(state.vLightSpecular[i]);
                specular = specular + Vec3{s.x * ls.x, s.y * ls.y, s.z * ls.z} * term;
            }
        }
        Rgba c{diffuse.x + specular.x, diffuse.y + specular.y, diffuse.z + specular.z,
               state.fOpacity};
        if (row.color)
            c = {diffuse.x * vc.r + specular.x, diffuse.y * vc.g + specular.y,
                 diffuse.z * vc.b + specular.z, state.fOpacity * vc.a};
        return clamp01(c);
    }

    // Normal mapping: the light directions in the tangent frame (t, binormal, n).
    Rgba normalMapped(const Vertex& v, Vec3 n, Vec3 t, float handedness) const
    {
        const Rgba base = kBaseTexture.sample(uv(v, 0));
        const Rgba texel = kNormalMap.sample(uv(v, row.pixel == kPS_N_T2 ? 1 : 0));
        const Vec3 mapped{2.0f * texel.r - 1.0f, 2.0f * texel.g - 1.0f, 2.0f * texel.b - 1.0f};
        const Vec3 binormal = cross(n, t) * handedness;
        const Rgba ambient = rgba(state.vAmbient) * rgba(state.vAmbientLight);
        Vec3 sum = Vec3{ambient.r, ambient.g, ambient.b} + xyz(state.vEmission);
        for (int i = 0; i < state.slLightNumber; ++i) {
            const Vec3 light = xyz(state.vLightDirection[i]);
            const Vec3 tangentLight{dot(light, t), dot(light, binormal), dot(light, n)};
            const Vec3 d = xyz(state.vDiffuse);
            const Vec3 ld = xyz(state.vLightDiffuse[i]);
            sum = sum
                  + Vec3{d.x * ld.x, d.y * ld.y, d.z * ld.z}
                        * std::max(0.0f, dot(mapped, tangentLight));
        }
        return {clamp01(sum.x * base.r), clamp01(sum.y * base.g), clamp01(sum.z * base.b),
                state.fOpacity * base.a};
    }

    // The pixel of a vertex at model-space position p with normal n and tangent t.
    Rgba pixel(const Vertex& v, Vec3 p, Vec3 n, Vec3 t) const
    {
        Rgba c{};
        switch (row.pixel) {
        case kPS_C:
            c = vertexColor(v, n);
            break;
        case kPS_C_T:
            c = vertexColor(v, n) * kBaseTexture.sample(uv(v, 0));
            break;
        case kPS_C_T2:
            c = vertexColor(v, n) * kBaseTexture.sample(uv(v, 0)) * kSecondTexture.sample(uv(v, 1));
            break;
        case kPS_N_T:
        case kPS_N_T2:
            c = normalMapped(v, n, t, v.tangent[3]);
            break;
        }
        const float f = fogFactor(p);
        return {f * c.r + (1.0f - f) * fogColor.r, f * c.g + (1.0f - f) * fogColor.g,
                f * c.b + (1.0f - f) * fogColor.b, c.a};
    }

    Rgba pixel(const Vertex& v) const
    {
        return pixel(v, {v.position[0], v.position[1], v.position[2]},
                     {v.normal[0], v.normal[1], v.normal[2]},
                     {v.tangent[0], v.tangent[1], v.tangent[2]});
    }
};

// ---------------------------------------------------------------------------------------------

class DefaultShaderDrawTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_shaders = new gltest::ShippedShaders();
        s_manager = s_shaders->manager;
        s_started = s_shaders->started;
    }

    static void TearDownTestSuite()
    {
        delete s_shaders;
        s_shaders = nullptr;
        s_manager = nullptr;
    }

    void SetUp() override
    {
        m_oldConstant = _sRender::pShaderConstant;
        ASSERT_TRUE(s_started)
            << "the shader manager did not start from the shipped programs under "
            << RC_SHADER_ROOT;
        _sRender::pShaderConstant = s_manager->getShaderConstant();
        ASSERT_NE(_sRender::pShaderConstant, nullptr);
        m_state = _sRender::pShaderConstant;
        *m_state = _sShaderConstant();
        setStandardState();
        _sShaderManager::clearShadowingShader();
        m_textures[0] = makeTexture(kBaseTexture);
        m_textures[1] = 0;
        m_alphaBits = gltest::getInteger(GL_ALPHA_BITS);
    }

    void TearDown() override
    {
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "the binds and draws left a GL error";
        unbindTextures();
        glDeleteTextures(2, m_textures);
        glDisable(GL_VERTEX_PROGRAM_ARB);
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
        glDisable(GL_FOG);
        const float defaultFogColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        glFogfv(GL_FOG_COLOR, defaultFogColor);
        glBindProgramARB(GL_VERTEX_PROGRAM_ARB, 0);
        glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
        _sRender::bk_vertexProgram = false;
        _sRender::bk_fragmentProgram = false;
        _sShaderManager::clearShadowingShader();
        _sShaderManager::setVertexAttr(nullptr);
        _sRender::initializeRenderStatus();
        _sRender::pShaderConstant = m_oldConstant;
    }

    // Two lights of four (the others carry colours that must not show), a material with all its
    // terms, texture transforms that tell the sets and units apart, fog values for when GL fog is
    // switched on.
    void setStandardState()
    {
        _sShaderConstant& c = *m_state;
        c.vConstantColor.set(0.8f, 0.6f, 0.4f, 0.5f);
        c.fOpacity = 0.8f;
        c.vAmbientLight.set(0.2f, 0.2f, 0.2f, 1.0f);
        c.vAmbient.set(0.5f, 1.0f, 1.0f, 1.0f);
        c.vDiffuse.set(1.0f, 0.8f, 1.0f, 1.0f);
        c.vSpecular.set(1.0f, 1.0f, 1.0f, 1.0f);
        c.vEmission.set(0.05f, 0.0f, 0.0f, 0.0f);
        c.fShininess = 8.0f;
        c.vCameraDirection.set(0.0f, 0.0f, 1.0f, 0.0f);
        c.slLightNumber = 2;
        c.vLightDirection[0].set(0.0f, 0.0f, 1.0f, 1.0f);
        c.vLightDirection[1].set(0.6f, 0.0f, 0.8f, 1.0f);
        c.vLightDirection[2].set(0.0f, 0.6f, 0.8f, 1.0f);
        c.vLightDirection[3].set(0.0f, 0.0f, 1.0f, 1.0f);
        c.vLightDiffuse[0].set(0.5f, 0.25f, 0.125f, 1.0f);
        c.vLightDiffuse[1].set(0.25f, 0.5f, 0.25f, 1.0f);
        c.vLightDiffuse[2].set(0.7f, 0.7f, 0.7f, 1.0f);
        c.vLightDiffuse[3].set(0.7f, 0.7f, 0.7f, 1.0f);
        c.vLightSpecular[0].set(0.25f, 0.25f, 0.25f, 1.0f);
        c.vLightSpecular[1].set(0.5f, 0.0f, 0.5f, 1.0f);
        c.vLightSpecular[2].set(0.7f, 0.7f, 0.7f, 1.0f);
        c.vLightSpecular[3].set(0.7f, 0.7f, 0.7f, 1.0f);
        // unit 0: set 0 scaled by 3 (0.25 -> 0.75, the second texel); unit 1: set 1 moved by a
        // half (0.75 -> 1.25, the first texel). A missing scale, offset or set choice lands on
        // the other texel.
        c.vUVScale[0].set(3.0f, 1.0f, 1.0f, 1.0f);
        c.vUVOffset[1].set(0.5f, 0.0f, 0.0f, 0.0f);
        c.slUVSetIndex[0] = 0;
        c.slUVSetIndex[1] = 1;
        c.fFogOffset = 0.5f;
        c.fFogScale = -0.5f;
        // an identity palette entry, so that the skinned programs draw like the others
        c.slBlendMatrixNumber = 1;
        c.mtxBlend[0] = _sSerial::_sMatrix34::unit;
        const float fogColor[4] = {0.2f, 0.4f, 0.9f, 1.0f};
        glFogfv(GL_FOG_COLOR, fogColor);
    }

    static Vertex standardVertex()
    {
        Vertex v{};
        v.weight0 = bytes4(255, 0, 0, 0);
        v.normal[1] = 0.6f;
        v.normal[2] = 0.8f;
        v.color = 0xC0FF8040u;
        v.weight1 = bytes4(0, 0, 0, 0);
        v.texCoord0[0] = 0.25f;
        v.texCoord0[1] = 0.5f;
        v.texCoord1[0] = 0.75f;
        v.texCoord1[1] = 0.5f;
        v.tangent[0] = 1.0f;
        // a mirrored frame: the binormal is -cross(N, T)
        v.tangent[3] = -1.0f;
        return v;
    }

    void bindTextures(const ShaderRow& row)
    {
        if (row.pixel == kPS_C_T2)
            m_textures[1] = makeTexture(kSecondTexture);
        else if (row.pixel == kPS_N_T || row.pixel == kPS_N_T2)
            m_textures[1] = makeTexture(kNormalMap);
        for (int unit = 0; unit < 2; ++unit) {
            glActiveTextureARB(GL_TEXTURE0_ARB + unit);
            glBindTexture(GL_TEXTURE_2D, m_textures[unit]);
        }
        glActiveTextureARB(GL_TEXTURE0_ARB);
    }

    void unbindTextures()
    {
        for (int unit = 1; unit >= 0; --unit) {
            glActiveTextureARB(GL_TEXTURE0_ARB + unit);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
    }

    // Binds the shader through the manager (which uploads the automatic constants), points the
    // arrays its vertex program reads at the vertices and draws them as quads.
    void draw(const _sShader* shader, const std::vector<Vertex>& vertices)
    {
        glViewport(0, 0, gltest::kWindowWidth, gltest::kWindowHeight);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);

        s_manager->loadShader(shader);
        const _sVertexAttribute* attributes = _sShaderManager::getVertexAttr();
        ASSERT_NE(attributes, nullptr) << "loadShader left no vertex attribute binding";
        std::vector<GLuint> enabled;
        for (const InputLayout& layout : kInputLayout) {
            const int32_t index = attributes->entry[layout.input].index;
            if (index < 0)
                continue;
            glVertexAttribPointerARB(
                index, layout.size, layout.type, layout.normalized, sizeof(Vertex),
                reinterpret_cast<const char*>(vertices.data()) + layout.offset);
            glEnableVertexAttribArrayARB(index);
            enabled.push_back(GLuint(index));
        }
        glDrawArrays(GL_QUADS, 0, GLsizei(vertices.size()));
        for (GLuint index : enabled)
            glDisableVertexAttribArrayARB(index);
        glFinish();
    }

    // The pixel at normalised device coordinates (x, y) against the expected colour; alpha only
    // where the frame buffer keeps it.
    void expectPixel(float x, float y, Rgba expected, const std::string& what) const
    {
        const int px = int((x + 1.0f) * 0.5f * gltest::kWindowWidth);
        const int py = int((y + 1.0f) * 0.5f * gltest::kWindowHeight);
        const uint32_t got = gltest::readPixel(px, py);
        const int channel[4] = {int(got >> 16 & 0xFF), int(got >> 8 & 0xFF), int(got & 0xFF),
                                int(got >> 24)};
        const float want[4] = {expected.r, expected.g, expected.b, expected.a};
        const char* names = "RGBA";
        for (int i = 0; i < (m_alphaBits > 0 ? 4 : 3); ++i) {
            const int wanted = int(std::lround(clamp01(want[i]) * 255.0f));
            EXPECT_NEAR(channel[i], wanted, kTolerance)
                << what << ": channel " << names[i] << " at (" << x << ", " << y << ")";
        }
    }

    void expectBackground(float x, float y, const std::string& what) const
    {
        expectPixel(x, y, {0.0f, 0.0f, 0.0f, 0.0f}, what + " (nothing drawn there)");
    }

    const _sShader* shaderOf(const ShaderRow& row) const
    {
        const _sShader* shader = s_manager->getShaderByName(row.shader);
        EXPECT_NE(shader, nullptr) << row.shader << " is not registered";
        return shader;
    }

    static inline _sShaderManager* s_manager = nullptr;
    static inline bool s_started = false;
    static inline gltest::ShippedShaders* s_shaders = nullptr;

    _sShaderConstant* m_oldConstant = nullptr;
    _sShaderConstant* m_state = nullptr;
    GLuint m_textures[2] = {};
    GLint m_alphaBits = 0;
};

// ---------------------------------------------------------------------------------------------
// Loading.

TEST_F(DefaultShaderDrawTest, AllShippedProgramsLoadAndPairAsTheDefaultShaders)
{
    EXPECT_EQ(s_manager->getVertexShaderNumber(), 20u);
    EXPECT_EQ(s_manager->getPixelShaderNumber(), 5u);
    EXPECT_EQ(s_manager->getShaderNumber(), 20u);
    for (const char* name : kPixelShaders) {
        const _sPixelShader* program = s_manager->getPixelShaderByName(name);
        ASSERT_NE(program, nullptr) << name;
        EXPECT_TRUE(glIsProgramARB(program->getProgramID())) << name;
        // built from cached text, never compiled
        EXPECT_EQ(program->getProgram(), nullptr) << name;
    }
    for (const ShaderRow& row : kShaders) {
        const _sShader* shader = shaderOf(row);
        ASSERT_NE(shader, nullptr);
        ASSERT_NE(shader->getVertexShader(), nullptr) << row.shader;
        ASSERT_NE(shader->getPixelShader(), nullptr) << row.shader;
        EXPECT_STREQ(shader->getVertexShader()->getName(), row.vertexShader) << row.shader;
        EXPECT_STREQ(shader->getPixelShader()->getName(), row.pixelShader) << row.shader;
        EXPECT_TRUE(glIsProgramARB(shader->getVertexShader()->getProgramID())) << row.shader;
        EXPECT_EQ(shader->getVertexShader()->getProgram(), nullptr) << row.shader;
    }
}

// Every program text is one the driver takes as it is, and as the loader rewrites it for
// environment parameters (same length, program.env in place of program.local).
TEST_F(DefaultShaderDrawTest, EveryProgramTextLoadsWithLocalAndEnvironmentParameters)
{
    std::vector<std::string> paths;
    for (const ShaderRow& row : kShaders)
        paths.push_back(std::string(RC_SHADER_ROOT) + "/shader/Cg/vs/" + row.vertexShader
                        + ".asm_gl");
    for (const char* name : kPixelShaders)
        paths.push_back(std::string(RC_SHADER_ROOT) + "/shader/Cg/ps/" + name + ".asm_gl");
    for (const std::string& path : paths) {
        FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr) << path;
        std::string text;
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, got);
        std::fclose(file);
        const bool vertex = text.rfind("!!ARBvp1.0", 0) == 0;
        EXPECT_TRUE(vertex || text.rfind("!!ARBfp1.0", 0) == 0) << path;
        const GLenum target = vertex ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB;
        const std::string variants[2] = {text, _sGpuProgram::toEnvironment(text.c_str())};
        for (const std::string& variant : variants) {
            ASSERT_EQ(variant.size(), text.size());
            GLuint id = 0;
            glGenProgramsARB(1, &id);
            glBindProgramARB(target, id);
            glProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(variant.size()),
                               variant.c_str());
            const GLint position = gltest::getInteger(GL_PROGRAM_ERROR_POSITION_ARB);
            EXPECT_EQ(position, -1)
                << path << ": "
                << reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
            GLint native = 0;
            glGetProgramivARB(target, GL_PROGRAM_UNDER_NATIVE_LIMITS_ARB, &native);
            EXPECT_EQ(native, 1) << path << " is over the driver's native limits";
            glBindProgramARB(target, 0);
            glDeleteProgramsARB(1, &id);
        }
    }
}

// The inputs each vertex program declares, by the letters of its name, on the attribute indices
// the vertex data is packed for.
TEST_F(DefaultShaderDrawTest, VertexInputsAreReadFromTheConventionalAttributes)
{
    for (const ShaderRow& row : kShaders) {
        const _sShader* shader = shaderOf(row);
        ASSERT_NE(shader, nullptr);
        const _sVertexAttribute* attributes = shader->getVertexShader()->getVertexAttr();
        const InputRow expected[] = {
            {kVERTEX_INPUT_POSITION, 0, 4},
            {kVERTEX_INPUT_NORMAL, row.lit ? 2 : -1, 3},
            {kVERTEX_INPUT_BINORMAL, -1, 0},
            {kVERTEX_INPUT_TANGENT, row.bump ? 14 : -1, 4},
            {kVERTEX_INPUT_TEXCOORD0, row.sets >= 1 ? 8 : -1, 2},
            {kVERTEX_INPUT_TEXCOORD1, row.sets == 2 ? 9 : -1, 2},
            {kVERTEX_INPUT_TEXCOORD2, -1, 0},
            {kVERTEX_INPUT_TEXCOORD3, -1, 0},
            {kVERTEX_INPUT_COLOR, row.color ? 3 : -1, 4},
            {kVERTEX_INPUT_WEIGHT0, row.weights ? 1 : -1, 4},
            {kVERTEX_INPUT_WEIGHT1, row.weights == 4 ? 7 : -1, 4},
        };
        for (const InputRow& input : expected) {
            const auto& entry = attributes->entry[input.input];
            EXPECT_EQ(entry.index, input.index)
                << row.vertexShader << ": " << _sVertexAttribute::aInputName[input.input];
            if (input.index >= 0) {
                EXPECT_EQ(entry.componentNum, input.componentNum)
                    << row.vertexShader << ": " << _sVertexAttribute::aInputName[input.input];
            }
        }
    }
}

// The automatic constants each program receives: slot by slot of aConstantName.
TEST_F(DefaultShaderDrawTest, ProgramsDeclareTheAutomaticConstantsTheirNamesNeed)
{
    enum { kLIGHT_GROUP, kUNLIT, kUV0, kUV1, kSETS, kBLEND, kALWAYS };
    struct SlotRow
    {
        const char* name;
        int need;
        int32_t elementNum;
    };
    const SlotRow kVertexSlots[] = {
        {"mtxWorldViewProj", kALWAYS, 1},
        {"vFogParameter", kALWAYS, 1},
        {"vConstantColor", kUNLIT, 1},
        {"vAmbientColor", kLIGHT_GROUP, 1},
        {"aDiffuseColor", kLIGHT_GROUP, 4},
        {"aHalfVector", kLIGHT_GROUP, 4},
        {"aSpecularColor", kLIGHT_GROUP, 4},
        {"fShininess", kLIGHT_GROUP, 1},
        {"vUVScale0", kUV0, 1},
        {"vUVOffset0", kUV0, 1},
        {"vUVScale1", kUV1, 1},
        {"vUVOffset1", kUV1, 1},
        {"sUVSetIndex0", kSETS, 1},
        {"sUVSetIndex1", kSETS, 1},
        {"aVertexBlend", kBLEND, kPaletteRegisters},
    };
    for (const ShaderRow& row : kShaders) {
        const _sShader* shader = shaderOf(row);
        ASSERT_NE(shader, nullptr);
        const _sShaderConstantTable* table = shader->getVertexShader()->getShaderConstTable();
        ASSERT_NE(table, nullptr) << row.vertexShader;
        EXPECT_TRUE(table->isVertex()) << row.vertexShader;
        for (const SlotRow& slot : kVertexSlots) {
            const bool wanted =
                slot.need == kALWAYS || (slot.need == kLIGHT_GROUP && row.lit && !row.bump)
                || (slot.need == kUNLIT && !row.lit) || (slot.need == kUV0 && row.sets >= 1)
                || ((slot.need == kUV1 || slot.need == kSETS) && row.sets == 2)
                || (slot.need == kBLEND && row.weights != 0);
            Param param;
            table->getParameter(slot.name, &param);
            if (!wanted) {
                EXPECT_EQ(param.index, -1) << row.vertexShader << " declares " << slot.name;
                continue;
            }
            EXPECT_NE(param.index, -1) << row.vertexShader << " lacks " << slot.name;
            EXPECT_EQ(param.kind, _sShaderConstantTable::kKIND_CONSTANT) << row.vertexShader;
            EXPECT_EQ(param.elementNum, slot.elementNum) << row.vertexShader << ": " << slot.name;
        }
        // lights reach every lit program, in model space or for the tangent frame
        Param lights;
        table->getParameter("aLightDirection", &lights);
        EXPECT_EQ(lights.index != -1, row.lit) << row.vertexShader;
        if (row.lit) {
            EXPECT_EQ(lights.elementNum, 4) << row.vertexShader;
        }
        Param matrix;
        table->getParameter("mtxWorldViewProj", &matrix);
        EXPECT_EQ(matrix.registerNum, 4) << row.vertexShader;
    }
    for (const char* name : {"ps_N_T", "ps_N_T2"}) {
        const _sShaderConstantTable* table =
            s_manager->getPixelShaderByName(name)->getShaderConstTable();
        ASSERT_NE(table, nullptr);
        EXPECT_FALSE(table->isVertex());
        for (const char* constant : {"vAmbientColor", "aDiffuseColor", "fOpacity"}) {
            Param param;
            table->getParameter(constant, &param);
            EXPECT_NE(param.index, -1) << name << " lacks " << constant;
        }
        Param normalMap;
        table->getParameter("sNormalMap", &normalMap);
        EXPECT_EQ(normalMap.kind, _sShaderConstantTable::kKIND_TEXUNIT) << name;
        EXPECT_EQ(normalMap.index, 1) << name;
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing, one row per default shader.

class DefaultShaderRowTest : public DefaultShaderDrawTest,
                             public ::testing::WithParamInterface<ShaderRow>
{};

// A quad over the whole view in what the shader's name says: constant colour or lighting (two
// lights of four, specular included), vertex colour, the textures of units 0 and 1 through their
// scale, offset and set, normal mapping; GL fog off, so the fog colour must not show.
TEST_P(DefaultShaderRowTest, DrawsWhatItsNameSays)
{
    const ShaderRow& row = GetParam();
    const _sShader* shader = shaderOf(row);
    ASSERT_NE(shader, nullptr);
    bindTextures(row);
    std::vector<Vertex> vertices;
    const Vertex vertex = standardVertex();
    addQuad(vertices, vertex, -1.0f, -1.0f, 1.0f, 1.0f, 0.0f);
    draw(shader, vertices);
    const Expected expected{row, *m_state, false, {}};
    const Rgba want = expected.pixel(vertex);
    expectPixel(0.0f, 0.0f, want, row.shader);
    expectPixel(-0.9f, 0.9f, want, row.shader);
}

// The same with GL fog on: the quad at depth 0.5, vFogParameter (0, 0, 0.5, 0.5) from the fog
// scale and offset gives a factor of 0.75 towards the GL fog colour.
TEST_P(DefaultShaderRowTest, FogMixesTowardsTheGlFogColour)
{
    const ShaderRow& row = GetParam();
    const _sShader* shader = shaderOf(row);
    ASSERT_NE(shader, nullptr);
    bindTextures(row);
    glEnable(GL_FOG);
    std::vector<Vertex> vertices;
    const Vertex vertex = standardVertex();
    addQuad(vertices, vertex, -1.0f, -1.0f, 1.0f, 1.0f, 0.5f);
    draw(shader, vertices);
    const Expected expected{row, *m_state, true, {0.2f, 0.4f, 0.9f, 1.0f}};
    Vertex at = vertex;
    at.position[2] = 0.5f;
    ASSERT_NEAR(expected.fogFactor({0.0f, 0.0f, 0.5f}), 0.75f, 1e-6f);
    expectPixel(0.0f, 0.0f, expected.pixel(at), row.shader);
}

INSTANTIATE_TEST_SUITE_P(Shaders, DefaultShaderRowTest, ::testing::ValuesIn(kShaders), rowName);

// ---------------------------------------------------------------------------------------------
// Transforms.

// mtxWorldViewProj arrives column by column: a world matrix that halves and moves the quad, and
// the screen offset on top, put it where the product says; a transposed upload would not.
TEST_F(DefaultShaderDrawTest, PositionFollowsWorldViewProjectionAndScreenOffset)
{
    const ShaderRow& row = kShaders[0];
    _sSerial::_sMatrix34 world = translation(0.25f, -0.25f, 0.0f);
    world.m[0][0] = world.m[1][1] = world.m[2][2] = 0.5f;
    _sRender::setMatrix(world, _sSerial::_sMatrix34::unit, _sSerial::_sMatrix44::unit);
    m_state->fScreenOffset[0] = 0.25f;
    std::vector<Vertex> vertices;
    const Vertex vertex = standardVertex();
    addQuad(vertices, vertex, -1.0f, -1.0f, 1.0f, 1.0f, 0.0f);
    draw(shaderOf(row), vertices);
    // x: -1..1 -> -0.25..0.75, +0.25 -> 0..1; y: -1..1 -> -0.75..0.25
    const Rgba want = Expected{row, *m_state, false, {}}.pixel(vertex);
    expectPixel(0.1f, -0.5f, want, "inside the moved quad");
    expectPixel(0.9f, 0.2f, want, "inside the moved quad");
    expectBackground(-0.1f, -0.5f, "left of the moved quad");
    expectBackground(0.5f, 0.4f, "above the moved quad");
    expectBackground(0.5f, -0.9f, "below the moved quad");
}

// ---------------------------------------------------------------------------------------------
// Skinning: two palette matrices move the halves of a mesh apart; the right half is also turned
// half round, so its normals face away from both lights and it shows the ambient term alone.

struct SkinRow
{
    const char* shader;
    uint32_t leftWeight0, leftWeight1;   // the left half: matrix 0 alone
    uint32_t rightWeight0, rightWeight1; // the right half: matrix 1 alone
};

const SkinRow kSkins[] = {
    // weight A | weight B | index A | index B; matrix 2 (far away) only ever with weight 0
    {"s_L_W2", bytes4(255, 0, 0, 2), 0, bytes4(0, 255, 2, 1), 0},
    {"s_L_T_W2", bytes4(255, 0, 0, 2), 0, bytes4(0, 255, 2, 1), 0},
    {"s_L_B_T_W2", bytes4(255, 0, 0, 2), 0, bytes4(0, 255, 2, 1), 0},
    // four weights, four indices: the influence in the first slot on the left, the last on the
    // right
    {"s_L_W4", bytes4(255, 0, 0, 0), bytes4(0, 2, 2, 2), bytes4(0, 0, 0, 255), bytes4(2, 2, 2, 1)},
    {"s_L_T_W4", bytes4(255, 0, 0, 0), bytes4(0, 2, 2, 2), bytes4(0, 0, 0, 255),
     bytes4(2, 2, 2, 1)},
    {"s_L_B_T_W4", bytes4(255, 0, 0, 0), bytes4(0, 2, 2, 2), bytes4(0, 0, 0, 255),
     bytes4(2, 2, 2, 1)},
};

void PrintTo(const SkinRow& row, std::ostream* out)
{
    *out << row.shader;
}

std::string skinName(const ::testing::TestParamInfo<SkinRow>& info)
{
    return info.param.shader;
}

const ShaderRow& shaderRow(const char* name)
{
    for (const ShaderRow& row : kShaders)
        if (std::strcmp(row.shader, name) == 0)
            return row;
    return kShaders[0];
}

class DefaultShaderSkinTest : public DefaultShaderDrawTest,
                              public ::testing::WithParamInterface<SkinRow>
{};

TEST_P(DefaultShaderSkinTest, PaletteMatricesMoveTheHalvesOfAMesh)
{
    const SkinRow& skin = GetParam();
    const ShaderRow& row = shaderRow(skin.shader);
    ASSERT_STREQ(row.shader, skin.shader);
    bindTextures(row);
    m_state->slBlendMatrixNumber = 3;
    m_state->mtxBlend[0] = translation(-0.5f, 0.0f, 0.0f);
    m_state->mtxBlend[1] = halfTurnY(1.0f);
    m_state->mtxBlend[2] = translation(0.0f, 10.0f, 0.0f);

    Vertex left = standardVertex();
    left.weight0 = skin.leftWeight0;
    left.weight1 = skin.leftWeight1;
    Vertex right = standardVertex();
    right.weight0 = skin.rightWeight0;
    right.weight1 = skin.rightWeight1;
    std::vector<Vertex> vertices;
    addQuad(vertices, left, -0.5f, -0.5f, 0.0f, 0.5f, 0.0f); // -> x -1 .. -0.5
    addQuad(vertices, right, 0.0f, -0.5f, 0.5f, 0.5f, 0.0f); // -> x 0.5 .. 1, turned
    draw(shaderOf(row), vertices);

    const Expected expected{row, *m_state, false, {}};
    const Vec3 n{left.normal[0], left.normal[1], left.normal[2]};
    const Vec3 t{left.tangent[0], left.tangent[1], left.tangent[2]};
    const Rgba leftWant = expected.pixel(left, {-0.75f, 0.0f, 0.0f}, n, t);
    const Rgba rightWant =
        expected.pixel(right, {0.75f, 0.0f, 0.0f}, transform(m_state->mtxBlend[1], n, 0.0f),
                       transform(m_state->mtxBlend[1], t, 0.0f));
    expectPixel(-0.75f, 0.0f, leftWant, std::string(row.shader) + " left half");
    expectPixel(0.75f, 0.0f, rightWant, std::string(row.shader) + " right half");
    expectBackground(-0.25f, 0.0f, std::string(row.shader) + " where the left half was");
    expectBackground(0.25f, 0.0f, std::string(row.shader) + " where the right half was");
    // the two halves must differ: one is lit, the other faces away
    EXPECT_NE(gltest::readPixel(32, 128), gltest::readPixel(224, 128)) << row.shader;
}

INSTANTIATE_TEST_SUITE_P(Skins, DefaultShaderSkinTest, ::testing::ValuesIn(kSkins), skinName);

// Influences in proportion to their weights: 0.6 of a move to the left and 0.4 of a move to the
// right leave the quad 0.1 left of where it was, whichever slots carry them.
struct BlendRow
{
    const char* name;
    const char* shader;
    uint32_t weight0, weight1;
};

const BlendRow kBlends[] = {
    {"TwoWeights", "s_L_W2", bytes4(153, 102, 0, 1), 0},
    {"FourWeightsFirstAndLast", "s_L_W4", bytes4(153, 0, 0, 102), bytes4(0, 2, 2, 1)},
    {"FourWeightsMiddle", "s_L_W4", bytes4(0, 153, 102, 0), bytes4(2, 0, 1, 2)},
};

void PrintTo(const BlendRow& row, std::ostream* out)
{
    *out << row.name;
}

std::string blendName(const ::testing::TestParamInfo<BlendRow>& info)
{
    return info.param.name;
}

class DefaultShaderBlendTest : public DefaultShaderDrawTest,
                               public ::testing::WithParamInterface<BlendRow>
{};

TEST_P(DefaultShaderBlendTest, InfluencesMixInProportionToTheirWeights)
{
    const BlendRow& blend = GetParam();
    const ShaderRow& row = shaderRow(blend.shader);
    m_state->slBlendMatrixNumber = 3;
    m_state->mtxBlend[0] = translation(-0.5f, 0.0f, 0.0f);
    m_state->mtxBlend[1] = translation(0.5f, 0.0f, 0.0f);
    m_state->mtxBlend[2] = translation(0.0f, 10.0f, 0.0f);
    Vertex vertex = standardVertex();
    vertex.weight0 = blend.weight0;
    vertex.weight1 = blend.weight1;
    std::vector<Vertex> vertices;
    addQuad(vertices, vertex, -0.25f, -0.25f, 0.25f, 0.25f, 0.0f); // -> x -0.35 .. 0.15
    draw(shaderOf(row), vertices);
    const Rgba want = Expected{row, *m_state, false, {}}.pixel(vertex);
    expectPixel(-0.3f, 0.0f, want, std::string(blend.name) + " inside the blended quad");
    expectPixel(0.1f, 0.0f, want, std::string(blend.name) + " inside the blended quad");
    expectBackground(0.2f, 0.0f, std::string(blend.name) + " right of the blended quad");
    expectBackground(-0.4f, 0.0f, std::string(blend.name) + " left of the blended quad");
}

INSTANTIATE_TEST_SUITE_P(Blends, DefaultShaderBlendTest, ::testing::ValuesIn(kBlends), blendName);

// A matrix index past the declared palette reads the palette's last matrix instead of registers
// beyond the array.
TEST_F(DefaultShaderDrawTest, MatrixIndexPastThePaletteReadsItsLastMatrix)
{
    const ShaderRow& row = shaderRow("s_L_W2");
    const int lastMatrix = kPaletteRegisters / 3 - 1;
    m_state->slBlendMatrixNumber = lastMatrix + 1;
    for (int i = 0; i < lastMatrix; ++i)
        m_state->mtxBlend[i] = _sSerial::_sMatrix34::unit;
    m_state->mtxBlend[lastMatrix] = translation(0.5f, 0.0f, 0.0f);
    Vertex vertex = standardVertex();
    vertex.weight0 = bytes4(255, 0, 200, 0);
    std::vector<Vertex> vertices;
    addQuad(vertices, vertex, -0.5f, -0.5f, 0.0f, 0.5f, 0.0f); // -> x 0 .. 0.5
    draw(shaderOf(row), vertices);
    const Rgba want = Expected{row, *m_state, false, {}}.pixel(vertex);
    expectPixel(0.25f, 0.0f, want, "moved by the last palette matrix");
    expectBackground(-0.25f, 0.0f, "where the identity would have left it");
}

// Binding the same shader twice reaches GL once; the second draw shows the state changed in
// between (the constants are uploaded on every bind).
TEST_F(DefaultShaderDrawTest, RebindingTheSameShaderStillUploadsChangedConstants)
{
    const ShaderRow& row = kShaders[0];
    const _sShader* shader = shaderOf(row);
    ASSERT_NE(shader, nullptr);
    std::vector<Vertex> vertices;
    const Vertex vertex = standardVertex();
    addQuad(vertices, vertex, -1.0f, -1.0f, 1.0f, 1.0f, 0.0f);
    draw(shader, vertices);
    expectPixel(0.0f, 0.0f, Expected{row, *m_state, false, {}}.pixel(vertex), "first draw");
    EXPECT_EQ(_sShaderManager::getCurrentVertexShader(), shader->getVertexShader());
    m_state->vConstantColor.set(0.1f, 0.9f, 0.3f, 1.0f);
    draw(shader, vertices);
    expectPixel(0.0f, 0.0f, Expected{row, *m_state, false, {}}.pixel(vertex), "second draw");
}

} // namespace
} // namespace defaultshaderdraw
