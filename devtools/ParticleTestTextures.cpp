#include "devtools/ParticleTestTextures.h"

#include <cstring>
#include <memory>

#include "core/nuvoset/ByteOrder.h"
#include "engine/render/gl/DdsImage.h"

namespace ParticleTestTextures {

// clang-format off
const AtlasPlacement kATLAS[kATLAS_PLACEMENTS] = {
    //  source                     tex  u0    v0    u1    v1     x    y    w    h   colour alpha
    {AtlasPlacement::SMOKE,         1, 0.0f, 0.0f, 1.0f, 1.0f,   0, 128, 128, 128, true,  true},
    {AtlasPlacement::SMOKE,         2, 0.0f, 0.0f, 1.0f, 1.0f, 128, 128, 128, 128, true,  true},
    {AtlasPlacement::SMOKE,         0, 0.0f, 0.0f, 1.0f, 1.0f, 128,   0, 128, 128, true,  true},
    {AtlasPlacement::SMOKE,         3, 0.0f, 0.0f, 1.0f, 1.0f, 256,   0, 256, 256, true,  true},
    {AtlasPlacement::SMOKE,         4, 0.0f, 0.0f, 1.0f, 1.0f, 256,   0, 128, 128, true,  true},
    // The single texel at (0, 0) over the whole square.
    {AtlasPlacement::SMOKE,         0, 0.0f, 0.0f, 0.0f, 0.0f,   0,   0, 128, 128, true,  true},
    {AtlasPlacement::TAIL_LAMP,     0, 0.0f, 0.0f, 0.3f, 1.0f,   0,   0,  24,  16, false, true},
    {AtlasPlacement::TAIL_LAMP,     0, 0.3f, 0.0f, 0.0f, 1.0f,   8,   0,  24,  16, false, true},
};
// clang-format on

const char* resultText(ConvertResult result)
{
    switch (result) {
    case CONVERT_OK:
        return "written";
    case CONVERT_REFUSED:
        return "not a DDS image the reader takes";
    case CONVERT_NOT_32_BIT:
        return "not a 32-bit image";
    case CONVERT_NO_SOURCE:
        return "no tireMipMap.dds";
    case CONVERT_WRITE_FAILED:
        return "converted.dds could not be written";
    }
    return "?";
}

uint32_t convertTexel(uint32_t texel, uint32_t level, uint32_t levels)
{
    // Single precision as the fade was made; the product is below 256, so the cast is defined.
    const float fade = 1.0f - float(level) / float(levels);
    const uint32_t alpha = uint32_t(fade * float(texel >> 24));
    const uint32_t marker = ((level & 4) ? 0xFF0000u : 0u) | ((level & 2) ? 0xFF00u : 0u)
                            | ((level & 1) ? 0xFFu : 0u);
    return alpha << 24 | marker;
}

ConvertResult convertTireMark(const uint8_t* data, size_t size, std::vector<uint8_t>* out)
{
    out->clear();
    auto image = std::make_unique<ko::dds::Image>();
    const ko::dds::Caps caps = {false, false};
    if (data == nullptr || ko::dds::describeImage(data, size, caps, image.get()) != ko::dds::RESULT_OK)
        return CONVERT_REFUSED;
    if (image->kind != ko::dds::KIND_UNCOMPRESSED || image->header.rgbBitCount != 32)
        return CONVERT_NOT_32_BIT;
    // The header's own count, which the reader bounded: 0 leaves the header alone.
    const uint32_t levels = image->header.mipCount;
    if (levels > image->levelCount || levels > image->levelRecords)
        return CONVERT_REFUSED;
    size_t total = ko::dds::kHEADER_SIZE;
    for (uint32_t i = 0; i < levels; ++i)
        total += image->levels[i].size;
    out->resize(total);
    std::memcpy(out->data(), data, ko::dds::kHEADER_SIZE);
    uint8_t* to = out->data() + ko::dds::kHEADER_SIZE;
    for (uint32_t i = 0; i < levels; ++i) {
        // Face 0's levels come first; the reader checked each lies inside the block.
        const ko::dds::Level& level = image->levels[i];
        const uint8_t* from = data + level.offset;
        for (size_t b = 0; b + 4 <= level.size; b += 4, to += 4)
            nuvo::storeLE<uint32_t>(to, convertTexel(nuvo::loadLE<uint32_t>(from + b), i, levels));
    }
    return CONVERT_OK;
}

} // namespace ParticleTestTextures
