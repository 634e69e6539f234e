#pragma once
// The particle test's two texture utilities, apart from the sequence so that tests and fuzzing
// reach them: the tyre-mark diagnostic (every mip level of "tireMipMap.dds" painted in a colour
// of its own, its alpha faded by level, written as "converted.dds") and the placements of the
// 512 x 256 smoke and tail-lamp atlas.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ParticleTestTextures {

constexpr const char* kTIRE_MIP_MAP = "tireMipMap.dds";
constexpr const char* kCONVERTED = "converted.dds";
// The fallback when there is no "tireMipMap.dds": the tyre-mark scene is loaded and let go.
constexpr const char* kTIRE_MARK_SCENE = "data/TEST/SoftEffect/Tx_eff_road_slipmark_m.efo";
// The largest source read: a whole 4096 x 4096 32-bit chain is under 90 MB.
constexpr size_t kMAX_SOURCE_BYTES = size_t(96) << 20;

enum ConvertResult {
    CONVERT_OK = 0,
    CONVERT_REFUSED,      // the DDS reader does not accept the image
    CONVERT_NOT_32_BIT,   // an image of another texel size: nothing is written
    CONVERT_NO_SOURCE,    // no "tireMipMap.dds" (file utility only)
    CONVERT_WRITE_FAILED, // "converted.dds" could not be put in place (file utility only)
};
const char* resultText(ConvertResult result);

// The diagnostic image of a DDS image that ko::dds::describeImage accepts: its 128 header bytes
// unchanged, then header-mip-count levels of 32-bit texels where level i of m keeps
// trunc((1 - i / m) x alpha) and takes the colour of bit 2 (red), bit 1 (green) and bit 0 (blue)
// of i. *out is empty unless CONVERT_OK.
ConvertResult convertTireMark(const uint8_t* data, size_t size, std::vector<uint8_t>* out);

// One texel word of level i of m (0xAARRGGBB).
uint32_t convertTexel(uint32_t texel, uint32_t level, uint32_t levels);

// The atlas: a 512 x 256 target of smoke and tail-lamp textures.
constexpr uint32_t kATLAS_WIDTH = 512;
constexpr uint32_t kATLAS_HEIGHT = 256;
constexpr const char* kSMOKE_SCENE = "./SmokeSeparated.efo";
constexpr const char* kTAIL_LAMP_SCENE = "./data/CAR/TailLampLine.efo";

struct AtlasPlacement
{
    enum Source : uint8_t { SMOKE = 0, TAIL_LAMP = 1 };
    Source source;
    uint32_t texture; // index in its scene
    float u0, v0, u1, v1;
    uint32_t x, y, width, height; // pixels, origin bottom-left of the target
    bool colour;                  // red, green and blue written
    bool alpha;
};
constexpr uint32_t kATLAS_PLACEMENTS = 8;
// In drawing order: later placements cover earlier ones.
extern const AtlasPlacement kATLAS[kATLAS_PLACEMENTS];

} // namespace ParticleTestTextures
