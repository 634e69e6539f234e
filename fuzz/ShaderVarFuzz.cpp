// Fuzz target of the program-text reader of the constant tables: any block of bytes is read as a
// program text (up to its first NUL, as the table gets it) and, line by line with embedded NULs
// kept, through parseLine, each line in a copy of exactly its size so that the sanitizer sees any
// read past it. Then the lookups and id bindings run over names the text may hold and over ids
// around the slot range, and every record is checked against what the reader can produce. No GL
// context is needed: reading a text never touches GL.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/gl/sShaderConstant.h"
#include "engine/render/gl/sShaderConstantTable.h"
#include "engine/render/gl/sVertexShader.h"

namespace {

using Param = _sShaderConstantTable::ShaderParam;

// Fields a record of the reader can hold: an entry, or the unfilled slot.
void checkRecord(const Param& p)
{
    const bool unfilled = p.index == -1 && p.elementNum == 0 && p.componentNum == 0
                          && p.registerNum == 0 && p.kind == _sShaderConstantTable::kKIND_NONE;
    if (unfilled)
        return;
    if (p.index < -1 || p.elementNum < 1 || p.componentNum < 1 || p.componentNum > 4
        || p.kind < _sShaderConstantTable::kKIND_TEXUNIT
        || p.kind > _sShaderConstantTable::kKIND_CONSTANT)
        std::abort();
    if (p.kind == _sShaderConstantTable::kKIND_ATTRIBUTE && p.index > 15)
        std::abort();
}

void checkSlots(const _sShaderConstantTable& table)
{
    const int32_t slots = table.getSlotNumber();
    if (slots != int32_t(table.getEntryNumber()) + _sShaderConstantTable::kAUTOMATIC_SLOTS)
        std::abort();
    for (int32_t id = -2; id < slots + 2; ++id) {
        const Param* p = table.getParamByID(id);
        if ((p != nullptr) != (id >= 0 && id < slots))
            std::abort();
        if (p)
            checkRecord(*p);
    }
}

// Names to look up: every name the automatic constants and the vertex inputs use, and the second
// blank-separated word of each line (where a "#var " line keeps its name), whole and cut at "[".
std::vector<std::string> namesOf(const std::string& text)
{
    std::vector<std::string> names(_sShaderConstant::aConstantName,
                                   _sShaderConstant::aConstantName
                                       + _sShaderConstant::kCONSTANT_NAMES);
    names.insert(names.end(), _sVertexAttribute::aInputName,
                 _sVertexAttribute::aInputName + kVERTEX_INPUTS);
    std::size_t start = 0;
    while (start <= text.size() && names.size() < 256) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        const std::size_t first = line.find(' ');
        if (first != std::string::npos) {
            const std::size_t second = line.find(' ', first + 1);
            const std::size_t nameStart = second == std::string::npos ? first + 1 : second + 1;
            std::string name = line.substr(nameStart, line.find(' ', nameStart) - nameStart);
            names.push_back(name);
            names.push_back(name.substr(0, name.find('[')));
        }
        start = end + 1;
    }
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes = size ? std::string(reinterpret_cast<const char*>(data), size) : "";
    const bool vertex = size > 0 && (data[0] & 1);

    // The whole text as the programs hand it over.
    _sShaderConstantTable table;
    if (!table.initialize(bytes.c_str(), vertex) || table.isVertex() != vertex)
        std::abort();
    checkSlots(table);

    const std::vector<std::string> names = namesOf(bytes);
    for (std::size_t i = 0; i < names.size(); ++i) {
        Param found;
        table.getParameter(names[i].c_str(), &found);
        if (found.index != -1)
            checkRecord(found);
        // Ids from below the range to past it, one per name.
        const int32_t id = int32_t(i % std::size_t(table.getSlotNumber() + 4)) - 2;
        table.addShaderParamID(names[i].c_str(), id);
        const Param* slot = table.getParamByID(id);
        if (slot && slot->index != found.index)
            std::abort();
    }
    checkSlots(table);
    table.destroy();
    if (table.getSlotNumber() != 0 || table.getEntryNumber() != 0)
        std::abort();

    // Every line with its NULs, each in a buffer of exactly its length.
    _sShaderConstantTable lines;
    std::size_t start = 0;
    while (start < size) {
        std::size_t end = start;
        while (end < size && data[end] != '\n')
            ++end;
        const std::vector<char> line(data + start, data + end);
        lines.parseLine(line.empty() ? nullptr : line.data(), line.size());
        start = end + 1;
    }
    lines.initialize(nullptr, false);
    checkSlots(lines);
    lines.destroy();
    return 0;
}
