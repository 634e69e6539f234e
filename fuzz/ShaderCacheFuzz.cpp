// Fuzz target: bytes as a compiled-program cache file. The text is the bytes less the last one;
// sampler alignment with the car and the course maps keeps its length and changes only unit
// digits; the constant table reads every "#var" line of the aligned text. No GL.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/render/gl/sShaderConstantTable.h"
#include "fuzz/FuzzSupport.h"
#include "render/shaders/cShaderUtility.h"

namespace {

using fuzzsupport::check;

void alignAndRead(const char* text, uint32_t length, const cShaderUtility::SamplerMap& map)
{
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    const bool aligned = cShaderUtility::alignSampler(copy, length, map);
    for (uint32_t i = 0; i < length; ++i) {
        if (copy[i] == text[i])
            continue;
        // Only a unit digit may change, and only to a unit of 0 to 7.
        check(aligned);
        check(text[i] >= '0' && text[i] <= '7' && copy[i] >= '0' && copy[i] <= '7');
    }
    check(copy[length] == '\0');
    for (bool vertex : {true, false}) {
        _sShaderConstantTable table;
        table.initialize(copy, vertex);
        check(table.getSlotNumber() >= _sShaderConstantTable::kAUTOMATIC_SLOTS);
        _sShaderConstantTable::ShaderParam param;
        table.getParameter("s2ColorMap", &param);
        // The groups bind their constants under slot ids below the automatic slots' count.
        table.addShaderParamID("s2ColorMap", 41);
        check(table.getParamByID(41) != nullptr);
        check(table.getParamByID(int32_t(table.getSlotNumber())) == nullptr);
        table.destroy();
    }
    delete[] copy;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char* text = nullptr;
    uint32_t length = 0;
    const bool read = cShaderUtility::deserializeShaderCode(data, size, &text, &length);
    check(read == (size > 0 && size <= cShaderUtility::kMAX_CACHE_BYTES));
    if (!read) {
        check(text == nullptr);
        return 0;
    }
    check(length == size - 1 && text[length] == '\0');
    check(std::memcmp(text, data, length) == 0);
    // The reader stops at the first zero byte, as the program loader does.
    const uint32_t textLength = uint32_t(std::strlen(text));
    alignAndRead(text, textLength, cShaderUtility::getCarSamplerMap());
    alignAndRead(text, textLength, cShaderUtility::getCourseSamplerMap());
    for (char* line = text; line; line = cShaderUtility::getNextLine(line))
        check(line >= text && line <= text + length);
    delete[] text;
    return 0;
}
