#pragma once
// One ARB vertex program made from the compiler's program or from cached program text, with its
// constant table and the generic vertex-attribute index each vertex input is read from.
#include <cstdint>

#include "engine/render/gl/sGpuProgram.h"
#include "platform/cg/Cg.h"

class _sShaderConstantTable;

// The inputs of a vertex program, in the order of the attribute table and of the declaration
// slots.
enum _sVertexInput {
    kVERTEX_INPUT_POSITION = 0,
    kVERTEX_INPUT_NORMAL,
    kVERTEX_INPUT_BINORMAL,
    kVERTEX_INPUT_TANGENT,
    kVERTEX_INPUT_TEXCOORD0,
    kVERTEX_INPUT_TEXCOORD1,
    kVERTEX_INPUT_TEXCOORD2,
    kVERTEX_INPUT_TEXCOORD3,
    kVERTEX_INPUT_COLOR,
    kVERTEX_INPUT_WEIGHT0,
    kVERTEX_INPUT_WEIGHT1,
    kVERTEX_INPUTS
};

// Per input: its component count, a word that stays 0, and the generic attribute index it is
// read from (-1: the program has no such input, and the count means nothing).
struct _sVertexAttribute
{
    struct Entry
    {
        int32_t componentNum;
        int32_t reserved;
        int32_t index;
    };
    Entry entry[kVERTEX_INPUTS];

    // The parameter name each input is looked up under ("_Input.Position", ...).
    static const char* const aInputName[kVERTEX_INPUTS];
};

class _sVertexShader
{
public:
    _sVertexShader(long id, const char* name, CGprogram program);
    ~_sVertexShader() = default;

    // Builds the GL program and the constant table from text, or from the compiled text of the
    // stored program when text is null, then the attribute table. False when there is no text or
    // the driver rejects it (the program object and the table are still made).
    bool initialize(const char* text);
    // Releases the table, the GL program object and the compiler's program.
    void destroy();
    // Fills the attribute table from the constant table.
    void createDefaultVertexAttr();

    long getID() const { return slID; }
    const char* getName() const { return strName; }
    CGprogram getProgram() const { return pProgram; }
    void setProgram(CGprogram program) { pProgram = program; }
    uint32_t getProgramID() const { return ulProgramID; }
    _sShaderConstantTable* getShaderConstTable() const { return pConstTable; }
    _sVertexAttribute* getVertexAttr() { return &vertexAttr; }
    const _sVertexAttribute* getVertexAttr() const { return &vertexAttr; }

private:
    int32_t slID;
    char strName[_sGpuProgram::kNAME_BYTES];
    CGprogram pProgram;
    _sShaderConstantTable* pConstTable = nullptr;
    uint32_t ulProgramID = 0;
    _sVertexAttribute vertexAttr{};
};
