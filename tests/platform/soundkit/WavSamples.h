#pragma once
// What reached ALSA's `file:'…',wav` device: the interleaved s16 samples of the file's data chunk.
#include "platform/soundkit/Formats.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace soundkit_test {

inline std::vector<int16_t> readWav(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples;
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0)
        return samples;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        const uint32_t size = soundkit::loadLE32(p + 4);
        if (bytes.compare(at, 4, "data") == 0) {
            // The file device may leave the data size open: the rest of the file is data.
            const size_t end = std::min(bytes.size(), at + 8 + size_t(size));
            for (size_t i = at + 8; i + 1 < end; i += 2)
                samples.push_back(int16_t(soundkit::loadLE16(p + 8 + (i - at - 8))));
            return samples;
        }
        at += 8 + size;
    }
    return samples;
}

} // namespace soundkit_test
