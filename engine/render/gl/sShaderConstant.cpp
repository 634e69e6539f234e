#define GL_GLEXT_PROTOTYPES 1
#include "engine/render/gl/sShaderConstant.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/render/gl/sPixelShader.h"
#include "engine/render/gl/sShader.h"
#include "engine/render/gl/sShaderConstantTable.h"
#include "engine/render/gl/sVertexShader.h"

// The slot order of every constant table.
const char* const _sShaderConstant::aConstantName[kCONSTANT_NAMES] = {
    "vCameraPosition",  // 0
    "vCameraDirection", // 1
    "mtxWorld",         // 2
    "mtxWorldView",     // 3
    "mtxWorldViewProj", // 4
    "sLightNumber",     // 5
    "aLightDirection",  // 6
    "aHalfVector",      // 7
    "aLighting",        // 8
    "fShininess",       // 9
    "fOpacity",         // 10
    "aDiffuseColor",    // 11
    "aSpecularColor",   // 12
    "vAmbientColor",    // 13
    "vConstantColor",   // 14
    "vUVOffset0",       // 15
    "vUVOffset1",       // 16
    "vUVOffset2",       // 17
    "vUVOffset3",       // 18
    "vUVOffset4",       // 19
    "vUVOffset5",       // 20
    "vUVOffset6",       // 21
    "vUVOffset7",       // 22
    "vUVScale0",        // 23
    "vUVScale1",        // 24
    "vUVScale2",        // 25
    "vUVScale3",        // 26
    "vUVScale4",        // 27
    "vUVScale5",        // 28
    "vUVScale6",        // 29
    "vUVScale7",        // 30
    "sUVSetIndex0",     // 31
    "sUVSetIndex1",     // 32
    "sUVSetIndex2",     // 33
    "sUVSetIndex3",     // 34
    "sUVSetIndex4",     // 35
    "sUVSetIndex5",     // 36
    "sUVSetIndex6",     // 37
    "sUVSetIndex7",     // 38
    "aVertexBlend",     // 39
    "sMaxInfluence",    // 40
    "vFogParameter",    // 41
};

// Named: the files of this library share unity batches, and so their anonymous namespaces.
namespace shader_constant {
namespace {

using ShaderParam = _sShaderConstantTable::ShaderParam;

// Slot numbers in aConstantName; the per-draw path never looks a name up.
enum ConstantSlot {
    kSLOT_CAMERA_POSITION = 0,
    kSLOT_CAMERA_DIRECTION = 1,
    kSLOT_WORLD = 2,
    kSLOT_WORLD_VIEW = 3,
    kSLOT_WORLD_VIEW_PROJ = 4,
    kSLOT_LIGHT_NUMBER = 5,
    kSLOT_LIGHT_DIRECTION = 6,
    kSLOT_HALF_VECTOR = 7,
    kSLOT_LIGHTING = 8,
    kSLOT_SHININESS = 9,
    kSLOT_OPACITY = 10,
    kSLOT_DIFFUSE_COLOR = 11,
    kSLOT_SPECULAR_COLOR = 12,
    kSLOT_AMBIENT_COLOR = 13,
    kSLOT_CONSTANT_COLOR = 14,
    kSLOT_UV_OFFSET0 = 15,
    kSLOT_UV_SCALE0 = 23,
    kSLOT_UV_SET_INDEX0 = 31,
    kSLOT_VERTEX_BLEND = 39,
    kSLOT_MAX_INFLUENCE = 40,
    kSLOT_FOG_PARAMETER = 41,
};

// The UV transforms of the first units only reach the programs.
const int kUPLOADED_UV_UNITS = 8;

// Added to the camera's x when the light's x cancels it exactly, so that the half vector of a
// light straight against the camera still has a length to divide by.
const float kHALF_VECTOR_EPSILON = 1.1920929e-7f; // 2^-23

// The slot's record when the table holds its parameter, else null: the one test an absent
// constant costs.
inline const ShaderParam* constantParam(const _sShaderConstantTable* table, int slot)
{
    if (table == nullptr)
        return nullptr;
    const ShaderParam* param = table->getParamByID(slot);
    return param != nullptr && param->index != -1 ? param : nullptr;
}

// The light count as an index bound of the 4-entry light arrays.
inline int32_t boundedLightCount(int32_t count)
{
    return count < 0 ? 0 : count > _sShaderConstant::kLIGHTS ? _sShaderConstant::kLIGHTS : count;
}

// Elements of a light array a table receives: what it declared, at most the 4 the state holds.
inline int32_t lightElements(const ShaderParam& param)
{
    const int32_t n = param.elementNum;
    return n < 0 ? 0 : n > _sShaderConstant::kLIGHTS ? _sShaderConstant::kLIGHTS : n;
}

// A light array to both tables, V first; either may lack it.
inline void writeLightArray(const ShaderParam* v, const _sShaderConstantTable* V,
                            const ShaderParam* p, const _sShaderConstantTable* P,
                            const _sSerial::_sVector4d* values)
{
    if (v != nullptr && lightElements(*v) > 0)
        V->setVectorArray(*v, lightElements(*v), values);
    if (p != nullptr && lightElements(*p) > 0)
        P->setVectorArray(*p, lightElements(*p), values);
}

// Per light below count: (material × light) in x, y, z, w 0; the entries from count up are 0.
inline void buildLightProducts(const _sSerial::_sVector4d& material,
                               const _sSerial::_sVector4d* light, int32_t count,
                               _sSerial::_sVector4d* out)
{
    for (int32_t i = 0; i < _sShaderConstant::kLIGHTS; ++i) {
        if (i < count)
            out[i].set(material.x * light[i].x, material.y * light[i].y, material.z * light[i].z,
                       0.0f);
        else
            out[i].set(0.0f, 0.0f, 0.0f, 0.0f);
    }
}

} // namespace
} // namespace shader_constant

void _sShaderConstant::load(const _sShader* shader)
{
    if (shader == nullptr)
        return;
    const _sVertexShader* vertexShader = shader->getVertexShader();
    const _sPixelShader* pixelShader = shader->getPixelShader();
    const _sShaderConstantTable* V =
        vertexShader != nullptr ? vertexShader->getShaderConstTable() : nullptr;
    const _sShaderConstantTable* P =
        pixelShader != nullptr ? pixelShader->getShaderConstTable() : nullptr;

    execCamera(V, P);
    execWorldViewProjection(V, P);
    execLight(V, P);
    execUVAnim(V, P);
    execBlendMatrix(V, P);
    execFog(V, P);
}

void _sShaderConstant::execCamera(const _sShaderConstantTable* V, const _sShaderConstantTable*)
{
    using namespace shader_constant;
    if (const ShaderParam* param = constantParam(V, kSLOT_CAMERA_POSITION))
        V->setVector(*param, vCameraPosition);
    if (const ShaderParam* param = constantParam(V, kSLOT_CAMERA_DIRECTION))
        V->setVector(*param, vCameraDirection);
}

void _sShaderConstant::execWorldViewProjection(const _sShaderConstantTable* V,
                                               const _sShaderConstantTable*)
{
    using namespace shader_constant;
    if (const ShaderParam* param = constantParam(V, kSLOT_WORLD)) {
        _sSerial::_sMatrix44 world;
        world.set(mtxWorld);
        V->setMatrix44(*param, false, world);
    }

    const ShaderParam* worldView = constantParam(V, kSLOT_WORLD_VIEW);
    const ShaderParam* worldViewProj = constantParam(V, kSLOT_WORLD_VIEW_PROJ);
    if (worldView == nullptr && worldViewProj == nullptr)
        return;

    _sSerial::_sMatrix34 viewWorld;
    viewWorld.setMul(mtxView, mtxWorld);
    if (worldView != nullptr) {
        _sSerial::_sMatrix44 matrix;
        matrix.set(viewWorld);
        V->setMatrix44(*worldView, false, matrix);
    }
    if (worldViewProj != nullptr) {
        // The screen offset shifts the picture after projection: x' = x + offset.x * w.
        _sSerial::_sMatrix44 shift = _sSerial::_sMatrix44::unit;
        shift.m[0][3] = fScreenOffset[0];
        shift.m[1][3] = fScreenOffset[1];
        _sSerial::_sMatrix44 matrix;
        matrix.setMul(mtxProjection, viewWorld);
        matrix.setMul(shift, matrix);
        V->setMatrix44(*worldViewProj, false, matrix);
    }
}

void _sShaderConstant::execLight(const _sShaderConstantTable* V, const _sShaderConstantTable* P)
{
    using namespace shader_constant;
    // The state may hold any count; the light arrays hold four entries.
    const int32_t lights = boundedLightCount(slLightNumber);

    if (const ShaderParam* param = constantParam(V, kSLOT_LIGHT_NUMBER))
        V->setVector(*param, _sSerial::_sVector4d{float(slLightNumber), 0.0f, 0.0f, 0.0f});

    if (const ShaderParam* param = constantParam(V, kSLOT_SHININESS))
        V->setFloat(*param, fShininess);
    if (const ShaderParam* param = constantParam(P, kSLOT_SHININESS))
        P->setFloat(*param, fShininess);
    if (const ShaderParam* param = constantParam(V, kSLOT_OPACITY))
        V->setFloat(*param, fOpacity);
    if (const ShaderParam* param = constantParam(P, kSLOT_OPACITY))
        P->setFloat(*param, fOpacity);

    _sSerial::_sVector4d products[kLIGHTS];
    const ShaderParam* vArray = constantParam(V, kSLOT_SPECULAR_COLOR);
    const ShaderParam* pArray = constantParam(P, kSLOT_SPECULAR_COLOR);
    if (vArray != nullptr || pArray != nullptr) {
        buildLightProducts(vSpecular, vLightSpecular, lights, products);
        writeLightArray(vArray, V, pArray, P, products);
    }
    vArray = constantParam(V, kSLOT_DIFFUSE_COLOR);
    pArray = constantParam(P, kSLOT_DIFFUSE_COLOR);
    if (vArray != nullptr || pArray != nullptr) {
        buildLightProducts(vDiffuse, vLightDiffuse, lights, products);
        writeLightArray(vArray, V, pArray, P, products);
    }

    const ShaderParam* vAmbientParam = constantParam(V, kSLOT_AMBIENT_COLOR);
    const ShaderParam* pAmbientParam = constantParam(P, kSLOT_AMBIENT_COLOR);
    if (vAmbientParam != nullptr || pAmbientParam != nullptr) {
        const _sSerial::_sVector4d ambient{vAmbient.x * vAmbientLight.x + vEmission.x,
                                           vAmbient.y * vAmbientLight.y + vEmission.y,
                                           vAmbient.z * vAmbientLight.z + vEmission.z, 0.0f};
        if (vAmbientParam != nullptr)
            V->setVector(*vAmbientParam, ambient);
        if (pAmbientParam != nullptr)
            P->setVector(*pAmbientParam, ambient);
    }

    if (const ShaderParam* param = constantParam(V, kSLOT_CONSTANT_COLOR))
        V->setVector(*param, vConstantColor);
    if (const ShaderParam* param = constantParam(P, kSLOT_CONSTANT_COLOR))
        P->setVector(*param, vConstantColor);

    writeLightArray(constantParam(V, kSLOT_LIGHT_DIRECTION), V,
                    constantParam(P, kSLOT_LIGHT_DIRECTION), P, vLightDirection);

    vArray = constantParam(V, kSLOT_HALF_VECTOR);
    pArray = constantParam(P, kSLOT_HALF_VECTOR);
    if (vArray != nullptr || pArray != nullptr) {
        // Entries from the light count up keep what earlier draws left in them.
        for (int32_t i = 0; i < lights; ++i) {
            const _sSerial::_sVector4d& L = vLightDirection[i];
            float eyeX = vCameraDirection.x;
            if (L.x == -eyeX) // exact compare: only an exact cancellation needs the nudge
                eyeX += kHALF_VECTOR_EPSILON;
            const float x = L.x + eyeX;
            const float y = L.y + vCameraDirection.y;
            const float z = L.z + vCameraDirection.z;
            const float lengthSquared = x * x + y * y + z * z;
            // A far-off camera x can swallow the nudge; a zero sum has no direction, and 0 keeps
            // the program's lighting finite where 1/0 would not.
            if (lengthSquared > 0.0f) {
                const float inverse = 1.0f / std::sqrt(lengthSquared);
                vHalfVector[i].set(x * inverse, y * inverse, z * inverse, 0.0f);
            } else {
                vHalfVector[i].set(0.0f, 0.0f, 0.0f, 0.0f);
            }
        }
        writeLightArray(vArray, V, pArray, P, vHalfVector);
    }

    // One integer per light; never more than the table declared or the state holds.
    if (const ShaderParam* param = constantParam(V, kSLOT_LIGHTING)) {
        const int32_t n = std::min(lights, lightElements(*param));
        if (n > 0)
            V->setIntArray(*param, n, slLighting);
    }
    if (const ShaderParam* param = constantParam(P, kSLOT_LIGHTING)) {
        const int32_t n = std::min(lights, lightElements(*param));
        if (n > 0)
            P->setIntArray(*param, n, slLighting);
    }
}

void _sShaderConstant::execUVAnim(const _sShaderConstantTable* V, const _sShaderConstantTable*)
{
    using namespace shader_constant;
    // Each run ends at the first unit the program does not declare.
    for (int k = 0; k < kUPLOADED_UV_UNITS; ++k) {
        const ShaderParam* param = constantParam(V, kSLOT_UV_OFFSET0 + k);
        if (param == nullptr)
            break;
        V->setVector(*param, _sSerial::_sVector4d{vUVOffset[k].x + vUVAnimOffset[k].x,
                                                  vUVOffset[k].y + vUVAnimOffset[k].y, 0.0f, 0.0f});
    }
    for (int k = 0; k < kUPLOADED_UV_UNITS; ++k) {
        const ShaderParam* param = constantParam(V, kSLOT_UV_SCALE0 + k);
        if (param == nullptr)
            break;
        V->setVector(*param, _sSerial::_sVector4d{vUVScale[k].x * vUVAnimScale[k].x,
                                                  vUVScale[k].y * vUVAnimScale[k].y, 0.0f, 0.0f});
    }
    for (int k = 0; k < kUPLOADED_UV_UNITS; ++k) {
        const ShaderParam* param = constantParam(V, kSLOT_UV_SET_INDEX0 + k);
        if (param == nullptr)
            break;
        V->setVector(*param, _sSerial::_sVector4d{float(slUVSetIndex[k]), 0.0f, 0.0f, 0.0f});
    }
}

void _sShaderConstant::execBlendMatrix(const _sShaderConstantTable* V, const _sShaderConstantTable*)
{
    using namespace shader_constant;
    if (const ShaderParam* param = constantParam(V, kSLOT_MAX_INFLUENCE))
        V->setVector(*param, _sSerial::_sVector4d{float(ulMaxInfluence), 1.0f, 1.0f, 1.0f});

    const ShaderParam* param = constantParam(V, kSLOT_VERTEX_BLEND);
    if (param == nullptr || slBlendMatrixNumber <= 0)
        return;
    // Three registers a matrix, bounded by the declaration, the palette and the staging area.
    const int32_t matrices = std::min<int32_t>(slBlendMatrixNumber, kBLEND_MATRICES);
    const int32_t n = std::min({param->elementNum, 3 * matrices, int32_t(kBLEND_STAGING_VECTORS)});
    if (n <= 0)
        return;
    // Row by row, so that a count that is no multiple of 3 stops inside a matrix and never past
    // the staging area.
    for (int32_t r = 0; r < n; ++r) {
        const float* row = mtxBlend[r / 3].m[r % 3];
        vBlendStaging[r].set(row[0], row[1], row[2], row[3]);
    }
    V->setVectorArray(*param, n, vBlendStaging);
}

void _sShaderConstant::execFog(const _sShaderConstantTable* V, const _sShaderConstantTable*)
{
    using namespace shader_constant;
    const ShaderParam* param = constantParam(V, kSLOT_FOG_PARAMETER);
    if (param == nullptr)
        return;
    // The programs fog whatever GL_FOG says; with GL fog off, a factor of 1 everywhere keeps the
    // colour. The scene managers switch GL fog past the render-state cache, so GL is asked.
    if (glIsEnabled(GL_FOG) != GL_TRUE) {
        V->setVector(*param, _sSerial::_sVector4d{0.0f, 0.0f, 0.0f, 1.0f});
        return;
    }
    // Depth row of view × world: dot(value, p) = (far + z) / (far - near) for the view depth z.
    _sSerial::_sMatrix34 viewWorld;
    viewWorld.setMul(mtxView, mtxWorld);
    const float* depth = viewWorld.m[2];
    const float s = fFogScale;
    V->setVector(*param, _sSerial::_sVector4d{-s * depth[0], -s * depth[1], -s * depth[2],
                                              -s * depth[3] + fFogOffset});
}
