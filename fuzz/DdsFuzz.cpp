// Fuzz target of the DDS reader: any block of bytes is described as a whole image (with and
// without float-texture support) and as a header for empty storage. Every level the description
// hands to GL must lie inside the block; the bytes of each are read so that the sanitizer sees any
// level that does not. No GL context is needed: this stops where the upload would begin.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/render/gl/DdsImage.h"

namespace {

uint32_t touchLevels(const ko::dds::Image& image, const uint8_t* data, size_t size)
{
    uint32_t sum = 0;
    for (uint32_t i = 0; i < image.levelRecords; ++i) {
        const ko::dds::Level& level = image.levels[i];
        if (level.offset > size || size - level.offset < level.size)
            std::abort();
        for (size_t b = 0; b < level.size; b += 61)
            sum += data[level.offset + b];
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto image = std::make_unique<ko::dds::Image>();
    volatile uint32_t sink = 0;
    const ko::dds::Caps caps[2] = {{true, true}, {false, false}};
    for (const ko::dds::Caps& c : caps) {
        if (ko::dds::describeImage(data, size, c, image.get()) == ko::dds::RESULT_OK)
            sink = sink + touchLevels(*image, data, size);
    }
    // Empty storage reads the header only; its level records carry sizes, not data.
    if (ko::dds::describeStorage(data, size, image.get()) == ko::dds::RESULT_OK) {
        if (image->levelRecords > ko::dds::kMAX_FACES * ko::dds::kMAX_LEVELS
            || image->blockSize == 0)
            std::abort();
    }
    return 0;
}
