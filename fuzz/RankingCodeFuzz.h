#pragma once
// The input form of the ranking code fuzz target, shared with the test that writes its seeds:
// two bytes of day number (little-endian, as they come: most fall outside 1611 to 9802), one
// byte of code length, the code's bytes, and the rest the player's name. Code and name may hold
// any byte; each is ended at its first NUL, as a C string would be.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rankfuzz {

struct Input
{
    unsigned long day = 0;
    std::string code;
    std::string name;
};

inline Input parse(const uint8_t* data, size_t size)
{
    Input in;
    if (size < 3)
        return in;
    in.day = unsigned(data[0]) | unsigned(data[1]) << 8;
    const size_t codeLength = data[2] < size - 3 ? data[2] : size - 3;
    in.code.assign(reinterpret_cast<const char*>(data + 3), codeLength);
    in.name.assign(reinterpret_cast<const char*>(data + 3 + codeLength), size - 3 - codeLength);
    in.code = in.code.c_str();
    in.name = in.name.c_str();
    return in;
}

inline std::vector<uint8_t> makeInput(unsigned day, const std::string& code,
                                      const std::string& name)
{
    std::vector<uint8_t> out = {uint8_t(day & 0xFF), uint8_t(day >> 8), uint8_t(code.size())};
    out.insert(out.end(), code.begin(), code.end());
    out.insert(out.end(), name.begin(), name.end());
    return out;
}

} // namespace rankfuzz
