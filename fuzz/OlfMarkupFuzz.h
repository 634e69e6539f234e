#pragma once
// The input layout of the outline text markup fuzz target, shared with the test that writes its
// seeds. An input is a control byte, a string variable and the text:
//
//   byte 0, control: bit 0 kOPTION_LITERAL, bit 1 kOPTION_LITERAL_VALUES, bits 2-3 the encoding
//     of the string variable (0 UTF-8, 1 Shift-JIS, 2 EUC-JP, 3 an unknown one), bits 4-6 the
//     type of variable 4 (beyond the known types from 4 on), bit 7 the name look-ups are wired
//   byte 1: n, the length of the string variable's bytes
//   bytes 2 to n + 1: the string variable (variable 3), terminated behind them by the target
//   the rest: the text, little-endian UCS-2 units
//
// Variables 0 to 2 are fixed: a signed, an unsigned and a float value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace olfmarkupfuzz {

constexpr uint8_t kLITERAL = 0x01;
constexpr uint8_t kLITERAL_VALUES = 0x02;
constexpr int kENCODING_SHIFT = 2;
constexpr int kTYPE_SHIFT = 4;
constexpr uint8_t kLOOKUP = 0x80;
constexpr size_t kINPUT_LIMIT = 1u << 14;

constexpr int32_t kSIGNED_VALUE = -1234567;
constexpr uint32_t kUNSIGNED_VALUE = 4000000000u;
constexpr float kFLOAT_VALUE = 1234.5f;

// Names the wired look-ups know: gaiji "star" and sprite "icon".
constexpr const char* kKNOWN_GAIJI = "star";
constexpr uint16_t kKNOWN_GAIJI_CODE = 0xE000;
constexpr const char* kKNOWN_SPRITE = "icon";

inline std::vector<uint8_t> seed(uint8_t control, const std::string& variable,
                                 const std::u16string& text)
{
    std::vector<uint8_t> input{control, uint8_t(variable.size())};
    input.insert(input.end(), variable.begin(), variable.end());
    for (char16_t unit : text) {
        input.push_back(uint8_t(unit));
        input.push_back(uint8_t(unit >> 8));
    }
    return input;
}

} // namespace olfmarkupfuzz
