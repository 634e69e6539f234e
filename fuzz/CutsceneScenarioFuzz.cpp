// Fuzz target: scenario programs with a fuzzed scene name and variables. Input: one byte of the
// scene name's length, the scene name, 106 variable bytes, then the program's words. Checked:
// a run always ends, emits at most 16 boxes (each a row of the box table), and keeps its stack
// within its 15 values.
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/nuvoset/ByteOrder.h"
#include "media/cutscene/cDemoScenario.h"

namespace {

using fuzzsupport::check;

const char* const kBOXES[] = {"P_1st_before_001", "P_1st_before_002", "P_2nd_before_001",
                              "P_TIMEUP_afterTIMEUP_001"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t nameBytes = data[0] % 32;
    if (size < 1 + nameBytes + cDemoScenario::kVARIABLES)
        return 0;
    const std::string scene(reinterpret_cast<const char*>(data + 1), nameBytes);
    cDemoScenario scenario;
    setDemoScenarioBoxNames(kBOXES, 4);
    const uint8_t* variables = data + 1 + nameBytes;
    for (int i = 0; i < cDemoScenario::kVARIABLES; ++i)
        scenario.variables[i] = int8_t(variables[i]);
    const uint8_t* code = variables + cDemoScenario::kVARIABLES;
    const size_t words = (size - size_t(code - data)) / 4;
    std::vector<uint32_t> program(words);
    for (size_t i = 0; i < words; ++i)
        program[i] = nuvo::loadLE<uint32_t>(code + 4 * i);
    scenario.execCode(program.data(), uint32_t(words), scene.c_str());
    check(scenario.boxCount >= 0 && scenario.boxCount <= cDemoScenario::kBOXES);
    check(scenario.stackPointer >= 0 && scenario.stackPointer < cDemoScenario::kSTACK);
    for (int32_t i = 0; i < scenario.boxCount; ++i) {
        bool known = false;
        for (const char* box : kBOXES)
            known = known || scenario.boxNames[i] == box;
        check(known);
    }
    scenario.setFadeFlags(scene.c_str());
    check((scenario.fadeFlags & ~3u) == 0);
    setDemoScenarioBoxNames(nullptr, 0);
    return 0;
}
