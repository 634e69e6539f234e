#pragma once
// What the GL side reads of the scene manager being drawn: its fog, camera matrices, orthographic
// scaling, viewport size, camera range and kind, and whether its depth buffer is switched off. The
// scene managers fill it when they make themselves current (_sSceneState::pCurrentSceneView); outside
// their drawing it is null, and the GL side uses the window's defaults.
#include <cstdint>

#include "engine/scene/math/sColor8.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sMatrix44.h"

struct _sSceneView
{
    // Fog as last set on the manager: kind 0 none, 1 linear, 2 exponential, 3 exponential squared.
    uint32_t fogKind = 0;
    float fogDensity = 0.0f;
    float fogNear = 0.0f;
    float fogFar = 0.0f;
    _sSerial::_sColor8 fogColor{0u};

    // Copied from the attached camera each frame.
    _sSerial::_sMatrix34 mtxView = _sSerial::_sMatrix34::unit;
    _sSerial::_sMatrix44 mtxProjection = _sSerial::_sMatrix44::unit;
    float cameraNear = 0.0f;
    float cameraFar = 0.0f;
    bool hasCamera = false;
    uint32_t cameraKind = 0;

    // Orthographic scaling (manager flag 0x8000) and its matrices for 3D models and 2D drawing.
    bool orthoScale = false;
    _sSerial::_sMatrix34 mtxOrthoScale3D = _sSerial::_sMatrix34::unit;
    _sSerial::_sMatrix34 mtxOrthoScale2D = _sSerial::_sMatrix34::unit;

    uint32_t viewportWidth = 0;
    uint32_t viewportHeight = 0;

    bool depthBufferDisabled = false; // manager flag 0x800

    // The projection is orthographic when element [3][3] is above 2^-23.
    bool isOrthoProjectionCamera() const { return mtxProjection.m[3][3] > 1.0f / 8388608.0f; }
};
