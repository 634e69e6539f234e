#pragma once
// One compiled fragment program: the compiler's program it came from (none when it was built
// from cached program text), the GL program object built from its text and the constant table
// read from that text. Created, re-initialised and deleted by the shader manager; the object
// stays through a reload, so shaders pointing to it stay valid.
#include <cstdint>

#include "engine/render/gl/sGpuProgram.h"
#include "platform/cg/Cg.h"

class _sShaderConstantTable;

class _sPixelShader
{
public:
    _sPixelShader(long id, const char* name, CGprogram program);
    ~_sPixelShader() = default;

    // Builds the GL program and the constant table from text, or from the compiled text of the
    // stored program when text is null. False when there is no text or the driver rejects it
    // (the program object and the table are still made).
    bool initialize(const char* text);
    // Releases the table, the GL program object and the compiler's program.
    void destroy();

    long getID() const { return slID; }
    const char* getName() const { return strName; }
    CGprogram getProgram() const { return pProgram; }
    void setProgram(CGprogram program) { pProgram = program; }
    uint32_t getProgramID() const { return ulProgramID; }
    _sShaderConstantTable* getShaderConstTable() const { return pConstTable; }

private:
    int32_t slID;
    char strName[_sGpuProgram::kNAME_BYTES];
    CGprogram pProgram;
    _sShaderConstantTable* pConstTable = nullptr;
    uint32_t ulProgramID = 0;
};
