#pragma once
// Little-endian byte builder of the cut-scene files: words, floats, names in fixed fields, and
// offsets patched in once what they point at is placed.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace demogen {

struct DemoBytes
{
    std::vector<uint8_t> b;

    DemoBytes& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    DemoBytes& i32(int32_t v) { return u32(uint32_t(v)); }
    DemoBytes& f32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    DemoBytes& floats(std::initializer_list<float> values)
    {
        for (float v : values)
            f32(v);
        return *this;
    }
    DemoBytes& name(const std::string& text, size_t field)
    {
        std::vector<uint8_t> bytes(field, 0);
        std::memcpy(bytes.data(), text.data(), std::min(text.size(), field));
        b.insert(b.end(), bytes.begin(), bytes.end());
        return *this;
    }
    uint32_t here() const { return uint32_t(b.size()); }
    void patch(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = uint8_t(v >> (8 * i));
    }
};

} // namespace demogen
