#include "engine/render/gl/sShaderConstant.h"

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
