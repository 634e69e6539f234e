// Each method hands the object's own fields to _sGpuProgram, which builds or releases the fragment
// program and writes the results back into them.
#define GL_GLEXT_PROTOTYPES 1
#include "engine/render/gl/sPixelShader.h"

#include <GL/gl.h>
#include <GL/glext.h>

_sPixelShader::_sPixelShader(long id, const char* name, CGprogram program)
    : slID(int32_t(id)), pProgram(program)
{
    _sGpuProgram::copyName(strName, name);
}

bool _sPixelShader::initialize(const char* text)
{
    return _sGpuProgram::build(GL_FRAGMENT_PROGRAM_ARB, text, pProgram, &ulProgramID, &pConstTable);
}

void _sPixelShader::destroy()
{
    _sGpuProgram::release(ulProgramID, &pConstTable, &pProgram);
}
