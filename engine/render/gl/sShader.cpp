/*
 * Builds a shader from an id narrowed to 32 bits, a copied name and two borrowed program pointers.
 */
#include "engine/render/gl/sShader.h"

_sShader::_sShader(unsigned long id, const char* name, _sVertexShader* vertexShader,
                   _sPixelShader* pixelShader)
    : ulID(uint32_t(id)), pVertexShader(vertexShader), pPixelShader(pixelShader)
{
    _sGpuProgram::copyName(strName, name);
}
