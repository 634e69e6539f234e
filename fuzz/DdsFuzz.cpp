// Fuzz target of the DDS reader: any block of bytes is described as a whole image (with and
// without float-texture support) and as a header for empty storage. Every level the description
// hands to GL must lie inside the block; the bytes of each are read so that the sanitizer sees any
// level that does not. No GL context is needed: this stops where the upload would begin. Every
// image the reader accepts also goes through the particle test's tyre-mark diagnostic
// ("converted.dds"), which must come out as the header and exactly the texels of the header's
// level count, or not at all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/nuvoset/ByteOrder.h"
#include "devtools/ParticleTestTextures.h"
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

// The diagnostic of an accepted image: the header as it was, then 4 bytes for every texel of
// the header's levels, each level's texels of its colour.
void checkConverted(const uint8_t* data, size_t size, const std::vector<uint8_t>& converted)
{
    auto image = std::make_unique<ko::dds::Image>();
    const ko::dds::Caps caps = {false, false};
    if (ko::dds::describeImage(data, size, caps, image.get()) != ko::dds::RESULT_OK
        || image->header.rgbBitCount != 32 || converted.size() < ko::dds::kHEADER_SIZE
        || std::memcmp(converted.data(), data, ko::dds::kHEADER_SIZE) != 0)
        std::abort();
    const uint32_t levels = image->header.mipCount;
    size_t at = ko::dds::kHEADER_SIZE;
    for (uint32_t i = 0; i < levels; ++i) {
        const uint32_t w = image->header.width >> i ? image->header.width >> i : 1;
        const uint32_t h = image->header.height >> i ? image->header.height >> i : 1;
        const size_t bytes = size_t(w) * h * 4;
        if (converted.size() - at < bytes)
            std::abort();
        const uint32_t marker = ParticleTestTextures::convertTexel(0, i, levels);
        for (size_t b = 0; b < bytes; b += 4)
            if ((nuvo::loadLE<uint32_t>(converted.data() + at + b) & 0xFFFFFFu) != marker)
                std::abort();
        at += bytes;
    }
    if (at != converted.size())
        std::abort();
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
    std::vector<uint8_t> converted;
    const ParticleTestTextures::ConvertResult result =
        ParticleTestTextures::convertTireMark(data, size, &converted);
    if (result == ParticleTestTextures::CONVERT_OK) {
        checkConverted(data, size, converted);
    } else if (!converted.empty()) {
        std::abort(); // a refusal writes nothing
    }
    // Empty storage reads the header only; its level records carry sizes, not data.
    if (ko::dds::describeStorage(data, size, image.get()) == ko::dds::RESULT_OK) {
        if (image->levelRecords > ko::dds::kMAX_FACES * ko::dds::kMAX_LEVELS
            || image->blockSize == 0)
            std::abort();
    }
    return 0;
}
