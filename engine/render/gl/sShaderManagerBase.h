#pragma once
// The interface through which the engine and the game reach the shader manager.
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sMatrix44.h"
#include "engine/scene/math/sVector4d.h"

class _sShader;

class _sShaderManagerBase
{
public:
    virtual ~_sShaderManagerBase() {}

    virtual bool initialize() = 0;
    virtual void terminate() = 0;

    // Named constant setters: accepted and ignored.
    virtual bool setInt(const char* name, const long* value);
    virtual bool setFloat(const char* name, const float* value);
    virtual bool setVector(const char* name, const _sSerial::_sVector4d* value);
    virtual bool setMatrix34(const char* name, const _sSerial::_sMatrix34* value);
    virtual bool setMatrix44(const char* name, const _sSerial::_sMatrix44* value);

    // The default shader for a shader description word; null here.
    virtual _sShader* getShaderByDesc(unsigned long desc);
    // Makes a shader current; nothing here.
    virtual void loadShader(const _sShader* shader);
};
