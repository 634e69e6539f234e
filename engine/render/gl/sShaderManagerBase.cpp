/*
 * Gives the optional calls of the shader manager interface do-nothing bodies, so a derived manager
 * has to define only initialize and terminate. A setter's true therefore doesn't prove that a
 * constant was stored.
 */
#include "engine/render/gl/sShaderManagerBase.h"

bool _sShaderManagerBase::setInt(const char*, const long*)
{
    return true;
}

bool _sShaderManagerBase::setFloat(const char*, const float*)
{
    return true;
}

bool _sShaderManagerBase::setVector(const char*, const _sSerial::_sVector4d*)
{
    return true;
}

bool _sShaderManagerBase::setMatrix34(const char*, const _sSerial::_sMatrix34*)
{
    return true;
}

bool _sShaderManagerBase::setMatrix44(const char*, const _sSerial::_sMatrix44*)
{
    return true;
}

_sShader* _sShaderManagerBase::getShaderByDesc(unsigned long)
{
    return nullptr;
}

void _sShaderManagerBase::loadShader(const _sShader*) {}
