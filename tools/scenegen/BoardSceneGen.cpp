/*
 * Builds the board pictures in memory as single-texture scenes and hands the whole list to
 * writeFiles. boardFiles pairs each path with the bytes from pictureScene, which fills its texture
 * by calling a texel function for each pixel. Nothing reaches the disk until writeBoardFiles runs.
 */
#include "tools/scenegen/BoardSceneGen.h"

namespace scenegen {
namespace {

// The position here is the n given to boardBackgroundColour, so reordering the names recolours the
// courses. A missing entry would be a null pointer, which boardFiles would append to a string.
constexpr const char* kBACKGROUNDS[kBoardBackgrounds] = {"borunlake", "tervo", "ondra",
                                                         "borun",     "wenro", "karvelo"};

Bytes pictureScene(const std::string& name, uint32_t size,
                   uint32_t (*texel)(uint32_t, uint32_t, int), int n)
{
    SceneSpec spec;
    spec.name = name;
    spec.textures = 1;
    spec.textureSize = size;
    spec.mipLevels = 1;
    spec.bones = 0;
    spec.textureNames = {name};
    // Texels are stored row by row: with size 16, x 3 and y 2 land at index 35.
    std::vector<uint32_t> t(size_t(size) * size);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x)
            t[size_t(y) * size + x] = texel(x, y, n);
    spec.textureTexels.push_back(std::move(t));
    return writeScene(spec);
}

uint32_t backgroundTexel(uint32_t, uint32_t, int n)
{
    return boardBackgroundColour(n);
}

uint32_t balloonTexel(uint32_t x, uint32_t y, int)
{
    return boardBalloonTexel(x, y);
}

} // namespace

// For example, n = 1 gives red 0x50, green 0xC0 and blue 0xC0, so 0xFF50C0C0.
uint32_t boardBackgroundColour(int n)
{
    // Red and blue turn against each other; green marks the odd ones.
    const uint32_t r = 0x20u + 0x30u * uint32_t(n);
    const uint32_t g = n % 2 ? 0xC0u : 0x40u;
    const uint32_t b = 0xF0u - 0x30u * uint32_t(n);
    return 0xFF000000u | r << 16 | g << 8 | b;
}

uint32_t boardBalloonTexel(uint32_t, uint32_t)
{
    // One light face: the balloon's dark grey lines stand out wherever they lie on it.
    return 0xFFF8F0D8u;
}

std::vector<RendererFile> boardFiles()
{
    std::vector<RendererFile> files;
    for (int n = 0; n < kBoardBackgrounds; ++n) {
        const std::string name = std::string("A100_ranking_BG_") + kBACKGROUNDS[n] + "_l";
        files.push_back({"data/VELOTRA/Resource/A100/" + name + ".efo",
                         pictureScene(name, kBoardPictureSize, backgroundTexel, n)});
    }
    files.push_back({"data/VELOTRA/Resource/T050/Mode_TA_result_ballon_m.efo",
                     pictureScene("Mode_TA_result_ballon_m", kBoardBalloonSize, balloonTexel, 0)});
    return files;
}

bool writeBoardFiles(const std::string& root)
{
    return writeFiles(root, boardFiles());
}

} // namespace scenegen
