// Reads the "#var " lines of a compiled program text into a name map, copies the automatic
// constants into a slot array for per-draw use, and writes values into program registers.
// initialize drives the reading: parseAsm cuts the text into lines, parseLine takes one line
// apart, and the filled map is then searched once for each automatic name. addShaderParamID copies
// further map entries into slots, so it needs initialize to have run. Array and matrix setters go
// through writeRegisters and are counted; setters of a single value use writeOneRegister and are
// not. The entry points reported by _sGpuProgram decide between environment and local parameters.
#define GL_GLEXT_PROTOTYPES 1
#include "engine/render/gl/sShaderConstantTable.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <climits>
#include <string_view>

#include "engine/render/gl/sGpuProgram.h"
#include "engine/render/gl/sShaderConstant.h"

// Helpers of the "#var " reader, in a namespace of their own so that unity batches stay clean.
namespace constant_table {
namespace {

using std::string_view;

// The trailing blank belongs to the mark: parseLine drops this many characters and expects the
// type name right after them.
constexpr string_view kVAR_MARK = "#var ";

// Generic attribute index of a vertex input by the binding word the compiler writes, searched in
// this order; each word carries one blank on either side so that ATTR1 never matches ATTR10.
struct BindingWord
{
    string_view word;
    int32_t index;
};
// Semantic words and ATTR words share one numbering: NORMAL and ATTR2 both give 2, TEXCOORD0 and
// ATTR8 both give 8.
constexpr BindingWord kBINDING_WORDS[] = {
    {" POSITION ", 0},  {" NORMAL ", 2},    {" COLOR0 ", 3},  {" COLOR1 ", 4},  {" WEIGHT ", 1},
    {" TEXCOORD0 ", 8}, {" TEXCOORD1 ", 9}, {" ATTR0 ", 0},   {" ATTR1 ", 1},   {" ATTR2 ", 2},
    {" ATTR3 ", 3},     {" ATTR4 ", 4},     {" ATTR5 ", 5},   {" ATTR6 ", 6},   {" ATTR7 ", 7},
    {" ATTR8 ", 8},     {" ATTR9 ", 9},     {" ATTR10 ", 10}, {" ATTR11 ", 11}, {" ATTR12 ", 12},
    {" ATTR13 ", 13},   {" ATTR14 ", 14},   {" ATTR15 ", 15},
};

// Takes text up to the first `stop`. dropStop also removes the stop itself; without a stop the
// whole rest is taken when takeRestIfMissing, else nothing is taken.
string_view take(string_view& rest, char stop, bool dropStop, bool takeRestIfMissing)
{
    // With rest "float4 name" and a blank as stop, keeping the stop returns "float4" and leaves "
    // name"; the caller then removes the blank itself.
    const std::size_t at = rest.find(stop);
    if (at == string_view::npos) {
        if (!takeRestIfMissing)
            return {};
        const string_view all = rest;
        rest = {};
        return all;
    }
    const string_view taken = rest.substr(0, dropStop ? at + 1 : at);
    rest.remove_prefix(dropStop ? at + 1 : at);
    return taken;
}

// A decimal integer after optional leading blanks, saturated to 32 bits (outside text may hold
// any number of digits). False when no digit follows.
bool readDecimal(string_view text, int32_t* out)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return false;
    int64_t value = 0;
    // The cap is one past INT32_MAX, so -2147483648 can still be formed, and capping at each digit
    // keeps value * 10 far inside 64 bits.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t(INT32_MAX) + 1);
    value = negative ? -value : std::min<int64_t>(value, INT32_MAX);
    *out = int32_t(std::max<int64_t>(value, INT32_MIN));
    return true;
}

// A register, unit or attribute number: no number, or a negative one, is "absent".
int32_t readIndex(string_view text)
{
    int32_t value = -1;
    if (!readDecimal(text, &value) || value < 0)
        return -1;
    return value;
}

// The digits are tested in the order 2, 3, 4 anywhere in the name: float4x4 gives 4, float4x3
// gives 3, sampler2D gives 2, and plain float gives 1.
int32_t componentsOfType(string_view type)
{
    if (type.find('2') != string_view::npos)
        return 2;
    if (type.find('3') != string_view::npos)
        return 3;
    if (type.find('4') != string_view::npos)
        return 4;
    return 1;
}

int32_t attributeOfBinding(string_view binding)
{
    for (const BindingWord& entry : kBINDING_WORDS)
        if (binding.find(entry.word) != string_view::npos)
            return entry.index;
    return -1;
}

// One register, never through the bulk path.
void writeOneRegister(bool vertex, int32_t index, const float* data)
{
    // The value goes to an environment parameter when the NV entry point exists, else to a local
    // parameter of the program bound to target, which must therefore be bound first.
    const GLenum target = vertex ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB;
    if (_sGpuProgram::nvProgramParameters())
        glProgramEnvParameter4fvARB(target, GLuint(index), data);
    else
        glProgramLocalParameter4fvARB(target, GLuint(index), data);
}

} // namespace
} // namespace constant_table

_sShaderConstantTable::~_sShaderConstantTable()
{
    // Owners call destroy first; freeing the slots here as well keeps a forgotten destroy from
    // leaking them.
    delete[] pSlot;
}

bool _sShaderConstantTable::initialize(const char* text, bool vertexFlag)
{
    // A table can be initialised again: without this, entries of the previous text would win over
    // new ones of the same name and the old slot array would leak.
    destroy();
    parseAsm(text);
    bVertex = vertexFlag;

    // The clamp keeps the sum below within 32 bits. A program with 10 named entries gets 52 slots,
    // leaving ids 42 to 51 for addShaderParamID.
    const std::size_t entries =
        std::min<std::size_t>(mapParam.size(), INT32_MAX - kAUTOMATIC_SLOTS);
    slSlotNumber = int32_t(entries) + kAUTOMATIC_SLOTS;
    pSlot = new ShaderParam[std::size_t(slSlotNumber)];
    for (int32_t i = 0; i < kAUTOMATIC_SLOTS; ++i) {
        // A constant the program lacks, or one whose register could not be read, leaves its slot
        // at the default index -1.
        const auto found = mapParam.find(_sShaderConstant::aConstantName[i]);
        if (found != mapParam.end() && found->second.index != -1)
            pSlot[i] = found->second;
    }
    return true;
}

// Pointers obtained from getParamByID become invalid here, and so also on every initialize.
void _sShaderConstantTable::destroy()
{
    mapParam.clear();
    delete[] pSlot;
    pSlot = nullptr;
    slSlotNumber = 0;
}

void _sShaderConstantTable::parseAsm(const char* text)
{
    if (!text)
        return;
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        // With no line feed left, end is npos and substr takes the whole rest, so an unterminated
        // last line is still read. The view has no zero byte of its own, hence the length passed
        // along.
        const std::string_view line = rest.substr(0, end);
        if (line.find(constant_table::kVAR_MARK) != std::string_view::npos)
            parseLine(line.data(), line.size());
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
}

// Fields are taken strictly from left to right. The line "#var float4x4 m : : c[0], 4 : 1 : 1"
// gives type float4x4, name m, an empty semantic, binding " c[0], 4 ", parameter number 1 and
// referenced 1; the entry gets index 0, componentNum 4, registerNum 4 and the constant kind.
void _sShaderConstantTable::parseLine(const char* line, std::size_t length)
{
    if (!line)
        return;
    std::string_view rest(line, length);
    rest.remove_prefix(std::min<std::size_t>(constant_table::kVAR_MARK.size(), rest.size()));

    const std::string_view type = constant_table::take(rest, ' ', false, true);
    if (!rest.empty())
        rest.remove_prefix(1); // the blank after the type
    std::string_view name = constant_table::take(rest, ' ', false, true);
    constant_table::take(rest, ':', true, false); // rest of the name field
    constant_table::take(rest, ':', true, false); // semantic
    // A binding with no colon after it takes the whole rest, so the referenced number is then
    // missing and the line is dropped.
    std::string_view binding = constant_table::take(rest, ':', false, true);
    if (!rest.empty())
        rest.remove_prefix(1);                    // the colon after the binding
    constant_table::take(rest, ':', true, false); // parameter number

    int32_t referenced = 0;
    if (!constant_table::readDecimal(rest, &referenced) || referenced == 0)
        return;

    // Array elements share one entry under the base name; the first referenced element gives the
    // register, later ones only count.
    const std::size_t bracket = name.find('[');
    if (bracket != std::string_view::npos) {
        // With name[0] at c[8] and name[1] at c[9] both referenced, the single entry ends with
        // index 8 and elementNum 2.
        name = name.substr(0, bracket);
        const auto found = mapParam.find(std::string(name));
        if (found != mapParam.end()) {
            if (found->second.elementNum < INT32_MAX)
                ++found->second.elementNum;
            return;
        }
    }

    ShaderParam param;
    param.elementNum = 1;
    param.componentNum = constant_table::componentsOfType(type);
    param.registerNum = 1;
    const std::size_t comma = binding.find(',');
    if (comma != std::string_view::npos) {
        // A comma with no readable number after it yields 0 registers, not the default of 1.
        int32_t registers = 0;
        constant_table::readDecimal(binding.substr(comma + 1), &registers);
        param.registerNum = registers;
        binding = binding.substr(0, comma);
    }

    // The bracket is tested first: c[12] gives constant 12, "texunit 3" gives unit 3, and anything
    // else is looked up as a vertex input, with index -1 for an unknown word.
    const std::size_t open = binding.find('[');
    const std::size_t unit = binding.find("texunit");
    if (open != std::string_view::npos) {
        const std::string_view inside = binding.substr(open + 1);
        param.index = constant_table::readIndex(inside.substr(0, inside.find(']')));
        param.kind = kKIND_CONSTANT;
    } else if (unit != std::string_view::npos) {
        param.index =
            constant_table::readIndex(binding.substr(unit + std::string_view("texunit").size()));
        param.kind = kKIND_TEXUNIT;
    } else {
        param.index = constant_table::attributeOfBinding(binding);
        param.kind = kKIND_ATTRIBUTE;
    }
    // The first line of a name wins.
    mapParam.emplace(std::string(name), param);
}

void _sShaderConstantTable::getParameter(const char* name, ShaderParam* out) const
{
    if (!out)
        return;
    const auto found = name ? mapParam.find(name) : mapParam.end();
    if (found == mapParam.end()) {
        // The other fields keep what the caller had in them, so index must be tested before they
        // are used.
        out->index = -1;
        return;
    }
    *out = found->second;
}

// The slot receives a copy of the record. Before initialize the slot count is 0 and every id is
// refused; an automatic slot can be overwritten, as ids below 42 are accepted.
void _sShaderConstantTable::addShaderParamID(const char* name, int32_t id)
{
    if (id < 0 || id >= slSlotNumber)
        return;
    const auto found = name ? mapParam.find(name) : mapParam.end();
    if (found == mapParam.end()) {
        pSlot[id].index = -1;
        return;
    }
    pSlot[id] = found->second;
}

void _sShaderConstantTable::writeRegisters(bool vertex, int32_t index, int32_t count,
                                           const float* data)
{
    if (count <= 0 || !data || index < 0)
        return;
    // Counted after the guard and once per call, however many registers or GL calls follow.
    ++s_ullWriteCalls;
    const GLenum target = vertex ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB;
    if (const _sGpuProgram::ProgramParametersProc bulk = _sGpuProgram::bulkEnvParameters()) {
        bulk(target, GLuint(index), count, data);
        return;
    }
    if (const _sGpuProgram::ProgramParametersProc nv = _sGpuProgram::nvProgramParameters()) {
        // The NV call serves only the vertex target; fragment registers go to the environment one
        // at a time.
        if (vertex) {
            nv(target, GLuint(index), count, data);
            return;
        }
        for (int32_t i = 0; i < count; ++i)
            glProgramEnvParameter4fvARB(target, GLuint(index + i), data + 4 * i);
        return;
    }
    // Register index + i takes floats 4i to 4i + 3, so data must hold 4 * count floats on every
    // path.
    for (int32_t i = 0; i < count; ++i)
        glProgramLocalParameter4fvARB(target, GLuint(index + i), data + 4 * i);
}

void _sShaderConstantTable::setInt(const ShaderParam& param, int32_t value) const
{
    // Registers hold floats, so integers beyond 16777216 in magnitude may be rounded.
    const float data[4] = {float(value), 0.0f, 0.0f, 0.0f};
    constant_table::writeOneRegister(bVertex, param.index, data);
}

void _sShaderConstantTable::setFloat(const ShaderParam& param, float value) const
{
    const float data[4] = {value, 0.0f, 0.0f, 0.0f};
    constant_table::writeOneRegister(bVertex, param.index, data);
}

void _sShaderConstantTable::setVector(const ShaderParam& param,
                                      const _sSerial::_sVector4d& value) const
{
    const float data[4] = {value.x, value.y, value.z, value.w};
    constant_table::writeOneRegister(bVertex, param.index, data);
}

// count is in registers, not floats: values must hold 4 * count of them.
void _sShaderConstantTable::setFloatArray(const ShaderParam& param, int32_t count,
                                          const float* values) const
{
    writeRegisters(param.index, count, values);
}

void _sShaderConstantTable::setVectorArray(const ShaderParam& param, int32_t count,
                                           const _sSerial::_sVector4d* values) const
{
    // The vectors are passed on as one flat run of floats; padding in the type would shift every
    // element after the first.
    static_assert(sizeof(_sSerial::_sVector4d) == 4 * sizeof(float));
    writeRegisters(param.index, count, values ? &values->x : nullptr);
}

void _sShaderConstantTable::setIntArray(const ShaderParam& param, int32_t count,
                                        const int32_t* values) const
{
    if (count <= 0 || !values)
        return;
    count = std::min<int32_t>(count, kINT_ARRAY_MAX);
    // Four floats are sent for each counted value but only one is filled, so the zeroing matters.
    // With count 6, six registers go out: two carry the values and four are zero. At the limit of
    // 64 the 256 floats are just used up.
    float staging[4 * kINT_ARRAY_MAX] = {};
    for (int32_t i = 0; i < count; ++i)
        staging[i] = float(values[i]);
    writeRegisters(param.index, count, staging);
}

// Element m[1][2] lands in columns[9], which is the y component of register index + 2. Four
// registers are written whatever param.registerNum says.
void _sShaderConstantTable::setMatrix44(const ShaderParam& param, bool /*transpose*/,
                                        const _sSerial::_sMatrix44& matrix) const
{
    float columns[16];
    for (int k = 0; k < 4; ++k)
        for (int row = 0; row < 4; ++row)
            columns[4 * k + row] = matrix.m[row][k];
    writeRegisters(param.index, 4, columns);
}

void _sShaderConstantTable::setTexture(const ShaderParam& /*param*/, uint32_t /*texture*/) const {}
