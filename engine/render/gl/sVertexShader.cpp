// Builds an ARB vertex program and records which generic attribute feeds each vertex input. The
// constructor only stores its arguments; initialize makes the GL program and constant table, then
// looks up the input names there to fill vertexAttr.
#define GL_GLEXT_PROTOTYPES 1
#include "engine/render/gl/sVertexShader.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/render/gl/sShaderConstantTable.h"

// Must keep the order of _sVertexInput, since one index serves both: name 4, "_Input.TexCoord0",
// fills entry[4].
const char* const _sVertexAttribute::aInputName[kVERTEX_INPUTS] = {
    "_Input.Position",  // kVERTEX_INPUT_POSITION
    "_Input.Normal",    // kVERTEX_INPUT_NORMAL
    "_Input.Binormal",  // kVERTEX_INPUT_BINORMAL
    "_Input.Tangent",   // kVERTEX_INPUT_TANGENT
    "_Input.TexCoord0", // kVERTEX_INPUT_TEXCOORD0
    "_Input.TexCoord1", // kVERTEX_INPUT_TEXCOORD1
    "_Input.TexCoord2", // kVERTEX_INPUT_TEXCOORD2
    "_Input.TexCoord3", // kVERTEX_INPUT_TEXCOORD3
    "_Input.Color",     // kVERTEX_INPUT_COLOR
    "_Input.Weight0",   // kVERTEX_INPUT_WEIGHT0
    "_Input.Weight1",   // kVERTEX_INPUT_WEIGHT1
};

_sVertexShader::_sVertexShader(long id, const char* name, CGprogram program)
    : slID(int32_t(id)), pProgram(program)
{
    _sGpuProgram::copyName(strName, name);
}

bool _sVertexShader::initialize(const char* text)
{
    const bool built =
        _sGpuProgram::build(GL_VERTEX_PROGRAM_ARB, text, pProgram, &ulProgramID, &pConstTable);
    // Tests the table, not built, because a rejected program can still have one.
    if (pConstTable)
        createDefaultVertexAttr();
    return built;
}

void _sVertexShader::destroy()
{
    _sGpuProgram::release(ulProgramID, &pConstTable, &pProgram);
}

void _sVertexShader::createDefaultVertexAttr()
{
    for (int i = 0; i < kVERTEX_INPUTS; ++i) {
        // Made anew for each input, so a failed lookup can't inherit the previous input's index.
        _sShaderConstantTable::ShaderParam param;
        if (pConstTable)
            pConstTable->getParameter(_sVertexAttribute::aInputName[i], &param);
        vertexAttr.entry[i].componentNum = param.componentNum;
        vertexAttr.entry[i].reserved = 0;
        vertexAttr.entry[i].index = param.index;
    }
}
