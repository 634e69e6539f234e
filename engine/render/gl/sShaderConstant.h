#pragma once
// The engine's per-draw rendering state as the shaders see it: the matrices of the model being
// drawn, the camera and the lights in its own space, the material, the texture-coordinate
// transforms, the skinning palette and the fog. The draw code writes the fields before each draw;
// the shader manager uploads them to every program that declares the matching parameter names
// (aConstantName gives the slot order of every constant table).
#include <cstdint>

#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sMatrix44.h"
#include "engine/scene/math/sVector4d.h"

class _sShader;
class _sShaderConstantTable;

class _sShaderConstant
{
public:
    enum { kLIGHTS = 4, kUV_UNITS = 16, kBLEND_MATRICES = 96, kCONSTANT_NAMES = 42 };

    static const char* const aConstantName[kCONSTANT_NAMES];

    _sSerial::_sVector4d vCameraPosition{0.0f, 0.0f, 0.0f, 0.0f};  // object space, w 1
    _sSerial::_sVector4d vCameraDirection{0.0f, 0.0f, 0.0f, 0.0f}; // object space, negated, w 0
    _sSerial::_sMatrix34 mtxWorld = _sSerial::_sMatrix34::unit;
    _sSerial::_sMatrix34 mtxView = _sSerial::_sMatrix34::unit;
    _sSerial::_sMatrix44 mtxProjection = _sSerial::_sMatrix44::unit;
    _sSerial::_sMatrix34 mtxInvWorld = _sSerial::_sMatrix34::unit; // written with mtxWorld

    int32_t slLightNumber = 0;
    _sSerial::_sVector4d vLightDirection[kLIGHTS] = {};
    _sSerial::_sVector4d vHalfVector[kLIGHTS] = {};
    int32_t slLighting[kLIGHTS] = {};
    _sSerial::_sVector4d vLightDiffuse[kLIGHTS] = {};
    _sSerial::_sVector4d vLightSpecular[kLIGHTS] = {};
    _sSerial::_sVector4d vAmbientLight{1.0f, 1.0f, 1.0f, 1.0f};

    float fShininess = 5.0f;
    float fOpacity = 1.0f;
    _sSerial::_sVector4d vDiffuse{1.0f, 1.0f, 1.0f, 1.0f};
    _sSerial::_sVector4d vSpecular{1.0f, 1.0f, 1.0f, 1.0f};
    _sSerial::_sVector4d vAmbient{1.0f, 1.0f, 1.0f, 1.0f};
    _sSerial::_sVector4d vEmission{0.0f, 0.0f, 0.0f, 0.0f};
    _sSerial::_sVector4d vConstantColor{1.0f, 1.0f, 1.0f, 1.0f};

    _sSerial::_sVector4d vUVOffset[kUV_UNITS] = {};
    _sSerial::_sVector4d vUVScale[kUV_UNITS];
    _sSerial::_sVector4d vUVAnimOffset[kUV_UNITS] = {};
    _sSerial::_sVector4d vUVAnimScale[kUV_UNITS];
    int32_t slUVSetIndex[kUV_UNITS] = {};

    float fScreenOffset[2] = {0.0f, 0.0f}; // normalised device coordinates

    _sSerial::_sMatrix34 mtxBlend[kBLEND_MATRICES] = {};
    int32_t slBlendMatrixNumber = 0;
    uint32_t ulMaxInfluence = 2;

    float fFogOffset = 0.0f; // far / (far - near)
    float fFogScale = 0.0f;  // -1 / (far - near)

    _sShaderConstant()
    {
        for (int i = 0; i < kUV_UNITS; ++i) {
            vUVScale[i] = _sSerial::_sVector4d{1.0f, 1.0f, 1.0f, 1.0f};
            vUVAnimScale[i] = _sSerial::_sVector4d{1.0f, 1.0f, 1.0f, 1.0f};
        }
    }

    // Uploads the whole state to the shader's vertex table V and pixel table P: camera, world /
    // view / projection, lights and material, UV transforms, skinning, fog, in this order. Only
    // parameters are written; programs, textures and vertex data are left alone. Each value is
    // written only to a table whose slot has it, and computed only when some table asks for it.
    void load(const _sShader* shader);

    // The groups of load, one each; all write to V alone except execLight, which writes the light
    // and material values to both. Either table may be null.
    // Light arrays go out with the elements a table declared, at most the four the state holds;
    // a light count outside 0 to 4 is taken as its nearest bound for them. The palette goes out
    // with at most min(declared elements, 3 x min(count, 96), 256) registers. vFogParameter
    // carries the fog only while GL fog is on (asked of GL, the one query of the upload), else
    // (0, 0, 0, 1): a fog factor of 1, as the programs fog whatever GL_FOG says.
    void execCamera(const _sShaderConstantTable* V, const _sShaderConstantTable* P);
    void execWorldViewProjection(const _sShaderConstantTable* V, const _sShaderConstantTable* P);
    void execLight(const _sShaderConstantTable* V, const _sShaderConstantTable* P);
    void execUVAnim(const _sShaderConstantTable* V, const _sShaderConstantTable* P);
    void execBlendMatrix(const _sShaderConstantTable* V, const _sShaderConstantTable* P);
    void execFog(const _sShaderConstantTable* V, const _sShaderConstantTable* P);

private:
    // The skinning palette as three rows a matrix, for one upload; shared by all uploads.
    enum { kBLEND_STAGING_VECTORS = 256 };
    _sSerial::_sVector4d vBlendStaging[kBLEND_STAGING_VECTORS];
};
