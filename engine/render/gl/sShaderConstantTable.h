#pragma once
// The named constants of one vertex or pixel program. Built once from the program text, whose
// "#var " comment lines list every uniform parameter and varying input with the register, texture
// unit or vertex attribute it was given; afterwards the setters write the program's registers
// through whichever parameter path the driver offers. Lookups by name serve set-up code; the
// per-draw path reaches parameters by slot: slots 0 to 41 hold the automatic constants in the
// order of _sShaderConstant::aConstantName, later slots are bound by game code under ids.
// Main thread only, with the GL context current.
#include <cstdint>
#include <map>
#include <string>

#include "engine/scene/math/sMatrix44.h"
#include "engine/scene/math/sVector4d.h"

class _sShaderConstantTable
{
public:
    enum Kind { kKIND_TEXUNIT = 0, kKIND_ATTRIBUTE = 1, kKIND_CONSTANT = 2, kKIND_NONE = 3 };
    // Automatic slots come first; an int array write converts at most this many values.
    enum { kAUTOMATIC_SLOTS = 42, kINT_ARRAY_MAX = 64 };

    struct ShaderParam
    {
        int32_t index = -1;       // register, texture unit or attribute; -1: absent
        int32_t elementNum = 0;   // 1 for a plain parameter, referenced elements of an array
        int32_t componentNum = 0; // 1 to 4, from the type name
        int32_t registerNum = 0;  // registers the compiler gave it (4 for a 4x4 matrix)
        int32_t kind = kKIND_NONE;
    };

    _sShaderConstantTable() = default;
    ~_sShaderConstantTable();

    // Reads the program text and builds the slots; always true.
    bool initialize(const char* text, bool vertexFlag);
    // Empties the map and frees the slots (owners call it before deleting the table).
    void destroy();

    // Hands every line holding "#var " to parseLine.
    void parseAsm(const char* text);
    // Reads one "#var " line into the name map; never fails (a line off the grammar yields what
    // its steps found, or nothing when it is not marked referenced).
    void parseLine(const char* line, std::size_t length);

    // The entry of name, or only out->index = -1 when there is none.
    void getParameter(const char* name, ShaderParam* out) const;
    // Slot id takes the entry of name (absent: index -1). Ids at or past the slot count are
    // refused.
    void addShaderParamID(const char* name, int32_t id);
    // The record in slot id; null past the slot count.
    const ShaderParam* getParamByID(int32_t id) const
    {
        return id >= 0 && id < slSlotNumber ? &pSlot[id] : nullptr;
    }
    int32_t getSlotNumber() const { return slSlotNumber; }
    bool isVertex() const { return bVertex; }
    std::size_t getEntryNumber() const { return mapParam.size(); }

    // Setters: registers of the table's target from param.index on. None tests index; callers
    // skip absent parameters.
    void setInt(const ShaderParam& param, int32_t value) const;
    void setFloat(const ShaderParam& param, float value) const;
    // One register, the four values as given.
    void setVector(const ShaderParam& param, const _sSerial::_sVector4d& value) const;
    void setFloatArray(const ShaderParam& param, int32_t count, const float* values) const;
    void setVectorArray(const ShaderParam& param, int32_t count,
                        const _sSerial::_sVector4d* values) const;
    // count registers (at most kINT_ARRAY_MAX) from a staging buffer into which the count values
    // were converted: value i lands in component i mod 4 of register index + i / 4; the rest of
    // the buffer is 0.
    void setIntArray(const ShaderParam& param, int32_t count, const int32_t* values) const;
    // Register index + k receives column k; the flag has no effect.
    void setMatrix44(const ShaderParam& param, bool transpose,
                     const _sSerial::_sMatrix44& matrix) const;
    // Textures are bound by the draw code.
    void setTexture(const ShaderParam& param, uint32_t texture) const;

    // The one register writer: count registers of four floats of the vertex or fragment target
    // from index on (a negative index writes nothing), through the bulk or NV environment path
    // when the driver has it (the loader then switched every program to environment
    // parameters), else into the bound program's local parameters: bind first, then upload.
    static void writeRegisters(bool vertex, int32_t index, int32_t count, const float* data);
    // Calls of the writer that reached GL, for benchmarks and tests.
    static inline uint64_t s_ullWriteCalls = 0;

private:
    void writeRegisters(int32_t index, int32_t count, const float* data) const
    {
        writeRegisters(bVertex, index, count, data);
    }

    std::map<std::string, ShaderParam> mapParam;
    ShaderParam* pSlot = nullptr;
    int32_t slSlotNumber = 0;
    bool bVertex = false;
};
