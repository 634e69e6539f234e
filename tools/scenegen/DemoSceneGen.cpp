#include "tools/scenegen/DemoSceneGen.h"

#include <algorithm>
#include <cmath>

namespace scenegen {
namespace {

Bytes pictureScene(const std::string& name, uint32_t size, uint32_t (*texel)(uint32_t, uint32_t))
{
    SceneSpec spec;
    spec.name = name;
    spec.textures = 1;
    spec.textureSize = size;
    spec.mipLevels = 1;
    spec.bones = 0;
    spec.textureNames = {name};
    std::vector<uint32_t> t(size_t(size) * size);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x)
            t[size_t(y) * size + x] = texel(x, y);
    spec.textureTexels.push_back(std::move(t));
    return writeScene(spec);
}

uint32_t versusJapanese(uint32_t x, uint32_t y)
{
    return versusTexel(x, y, false);
}

uint32_t versusEnglish(uint32_t x, uint32_t y)
{
    return versusTexel(x, y, true);
}

} // namespace

uint32_t balloonPictureTexel(uint32_t x, uint32_t y)
{
    const float dx = (float(x) + 0.5f) / float(kBalloonPictureSize) - 0.5f;
    const float dy = (float(y) + 0.5f) / float(kBalloonPictureSize) - 0.5f;
    const float r = std::sqrt(dx * dx + dy * dy) * 2.0f;
    if (r > 1.0f)
        return 0x00FFFFFFu;
    // The rim: the last eighth of the radius.
    return r > 0.875f ? 0xFF202020u : 0xFFFFFFFFu;
}

uint32_t versusTexel(uint32_t x, uint32_t y, bool english)
{
    // Rows count from the top; each holds a dark band with a lighter title bar in its middle.
    const uint32_t fromTop = kVersusTextureSize - 1 - y;
    const uint32_t inRow = fromTop % kVersusRowTexels;
    const bool title = inRow >= 12 && inRow < 36 && x >= 16 && x < kVersusTextureSize - 16;
    const uint32_t shade = english ? 0x30u : 0x20u;
    if (title)
        return 0xFFF0F0F0u - (english ? 0x00101000u : 0u);
    return 0xC0000000u | shade << 16 | shade << 8 | (shade + 0x40u);
}

uint32_t shuchuTexel(uint32_t x, uint32_t y)
{
    constexpr float kPi = 3.14159265f;
    const float dx = (float(x) + 0.5f) / float(kShuchuTextureSize) - 0.5f;
    const float dy = (float(y) + 0.5f) / float(kShuchuTextureSize) - 0.5f;
    const float r = std::sqrt(dx * dx + dy * dy) * 2.0f;
    // 48 rays, each narrowing to nothing at a third of the radius.
    const float ray = std::fabs(std::sin(std::atan2(dy, dx) * 24.0f));
    const float width = std::clamp((r - 0.33f) * 0.3f, 0.0f, 0.2f);
    const bool on = ray < width * kPi;
    return on ? 0xFFFFFFFFu : 0x00FFFFFFu;
}

std::vector<RendererFile> demoFiles()
{
    return {
        {"data/DEMO/balloon.efo", pictureScene("BLN_A", kBalloonPictureSize, balloonPictureTexel)},
        {"data/DEMO/vsrival.efo", pictureScene("vsrival", kVersusTextureSize, versusJapanese)},
        {"data/DEMO/vsrival_eng.efo",
         pictureScene("vsrival_eng", kVersusTextureSize, versusEnglish)},
        {"data/DEMO/shuchu.efo", pictureScene("shuchu", kShuchuTextureSize, shuchuTexel)},
    };
}

bool writeDemoFiles(const std::string& root)
{
    return writeFiles(root, demoFiles());
}

} // namespace scenegen
