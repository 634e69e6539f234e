#pragma once
// What the engine draws with: a named pair of one vertex and one pixel program, with an optional
// callback that sets extra constants each time the pair is made current. Owns neither program;
// the shader manager creates and re-binds shaders and deletes them at its end.
#include <cstdint>

#include "engine/render/gl/sGpuProgram.h"

class _sVertexShader;
class _sPixelShader;

class _sShader
{
public:
    typedef void (*ConstantCallback)(void* data);

    _sShader(unsigned long id, const char* name, _sVertexShader* vertexShader,
             _sPixelShader* pixelShader);

    unsigned long getID() const { return ulID; }
    const char* getName() const { return strName; }
    _sVertexShader* getVertexShader() const { return pVertexShader; }
    _sPixelShader* getPixelShader() const { return pPixelShader; }
    ConstantCallback getConstantCallbackProc() const { return pConstantCallback; }
    void* getConstantCallbackData() const { return pConstantCallbackData; }

    void setVertexShader(_sVertexShader* shader) { pVertexShader = shader; }
    void setPixelShader(_sPixelShader* shader) { pPixelShader = shader; }
    void setConstantCallback(ConstantCallback proc, void* data)
    {
        pConstantCallback = proc;
        pConstantCallbackData = data;
    }

private:
    char strName[_sGpuProgram::kNAME_BYTES];
    uint32_t ulID;
    _sVertexShader* pVertexShader;
    _sPixelShader* pPixelShader;
    ConstantCallback pConstantCallback = nullptr;
    void* pConstantCallbackData = nullptr;
};
