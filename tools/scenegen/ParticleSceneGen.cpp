/*
 * Draws the small alpha textures of the race's effects from formulas, packs them into scenes and
 * adds a binary configuration file. The texel functions put the shape into the alpha byte and keep
 * the colour constant, and particleScene samples them over a square and passes the result to
 * writeScene. The configuration is appended byte by byte through putHeader, putWord and putFloat,
 * so its layout depends on the order of the calls alone. particleFiles gathers all the bytes with
 * their paths, and writeParticleFiles stores them.
 */
#include "tools/scenegen/ParticleSceneGen.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace scenegen {

namespace {

uint32_t leafTexel(uint32_t x, uint32_t y)
{
    // Takes the alpha of the round dot and swaps its white for a yellowish tone.
    return (particleTexel(x, y) & 0xFF000000u) | 0x00D0C080u;
}

// A vertical streak: opaque along the middle columns, fading to the top and bottom.
uint32_t dropTexel(uint32_t x, uint32_t y)
{
    const float across = std::fabs((float(x) + 0.5f) / float(kParticleTextureSize) - 0.5f) * 2.0f;
    const float along = std::fabs((float(y) + 0.5f) / float(kParticleTextureSize) - 0.5f) * 2.0f;
    // The streak spans the middle half of the width: of 16 columns, 4 to 11 have some alpha, from
    // 0.125 at column 4 to 0.875 at column 7. Lengthwise the factor is 1 up to along = 0.2 and
    // still about 0.26 in the outermost rows.
    const float a = std::clamp(1.0f - across * 2.0f, 0.0f, 1.0f) * std::clamp(1.2f - along, 0.0f, 1.0f);
    return uint32_t(std::lround(a * 255.0f)) << 24 | 0x00FFFFFFu;
}

// A horizontal band: opaque along the middle rows, fading to the top and bottom edges.
uint32_t lampLineTexel(uint32_t, uint32_t y)
{
    const float across = std::fabs((float(y) + 0.5f) / float(kParticleTextureSize) - 0.5f) * 2.0f;
    // The factor 1.25 is cut at 1, which makes the four middle rows (6 to 9) fully opaque; the
    // outermost rows keep an alpha of 20.
    const float a = std::clamp(1.25f - across * 1.25f, 0.0f, 1.0f);
    return uint32_t(std::lround(a * 255.0f)) << 24 | 0x00FFFFFFu;
}

// names and texels run in parallel, entry i naming and drawing texture i, and names must not be
// empty because its first entry also names the scene. All textures of one scene share one size.
// Functions that scale by kParticleTextureSize need the default size, the atlas function needs
// kParticleAtlasSize, and tireMarkTexel ignores its position and suits both.
Bytes particleScene(const std::vector<std::string>& names,
                    const std::vector<uint32_t (*)(uint32_t, uint32_t)>& texels,
                    uint32_t size = kParticleTextureSize)
{
    SceneSpec spec;
    spec.name = names[0];
    spec.textures = uint32_t(names.size());
    spec.textureSize = size;
    spec.bones = 0;
    spec.textureNames = names;
    for (auto texel : texels) {
        std::vector<uint32_t> t(size_t(size) * size);
        for (uint32_t y = 0; y < size; ++y)
            for (uint32_t x = 0; x < size; ++x)
                t[size_t(y) * size + x] = texel(x, y);
        spec.textureTexels.push_back(std::move(t));
    }
    return writeScene(spec);
}

void putWord(Bytes& out, uint32_t w)
{
    // Shifting puts the lowest byte first whatever the machine's own byte order: 44 becomes 2C 00
    // 00 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(w >> (8 * i)));
}

void putFloat(Bytes& out, float f)
{
    uint32_t w;
    // Copies the bit pattern, not the value, so 1.0f is written as 00 00 80 3F.
    std::memcpy(&w, &f, sizeof w);
    putWord(out, w);
}

void putHeader(Bytes& out, uint8_t kind, uint32_t elementSize, uint32_t count)
{
    // elementSize and count are not checked against what follows; whoever changes an element's
    // fields has to change the size passed here as well.
    out.push_back(kind);
    putWord(out, elementSize);
    putWord(out, count);
}

} // namespace

uint32_t particleTexel(uint32_t x, uint32_t y)
{
    const float dx = (float(x) + 0.5f) / float(kParticleTextureSize) - 0.5f;
    const float dy = (float(y) + 0.5f) / float(kParticleTextureSize) - 0.5f;
    // The clamp is needed for the corners, where the distance exceeds 1 and the alpha would turn
    // negative. The four texels round the centre reach 0.91, or 232, so no texel is fully opaque.
    const float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy) * 2.0f, 0.0f, 1.0f);
    return uint32_t(std::lround(a * 255.0f)) << 24 | 0x00FFFFFFu;
}

uint32_t particleAtlasTexel(uint32_t x, uint32_t y)
{
    const uint32_t n = kParticleAtlasSize;
    // Has to come before the puffs: this corner belongs to the first puff's cell, where texel (0,
    // 0) would get alpha 0.
    if (x < n / 16 && y < n / 16)
        return 0xFFFFFFFFu;
    // With 64 texels a cell is 16 by 32, and the block at x 16 to 31, y 0 to 31 holds cells of 8
    // by 16. The smaller sizes divide the block's offset, so the remainders below restart at its
    // edge: texel (20, 8) is at (4, 8) of its cell.
    uint32_t w = n / 4, h = n / 2;
    if (x >= n / 4 && x < n / 2 && y < n / 2) {
        w = n / 8;
        h = n / 4;
    }
    // The position in its cell, -0.5 to 0.5 both ways.
    const float dx = (float(x % w) + 0.5f) / float(w) - 0.5f;
    const float dy = (float(y % h) + 0.5f) / float(h) - 0.5f;
    // Both distances are fractions of the cell, so a puff is an ellipse twice as high as wide that
    // fades out at the cell's border.
    const float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy) * 2.0f, 0.0f, 1.0f);
    return uint32_t(std::lround(a * 255.0f)) << 24 | 0x00FFFFFFu;
}

uint32_t tireMarkTexel(uint32_t, uint32_t)
{
    return 0xFF101010u;
}

Bytes particleConfigFile()
{
    // Smoke, in file order: fade, alpha scale, growth, base size, size range, rotation range,
    // spin range, damping, inheritance, lit colour, shaded colour.
    struct Smoke
    {
        float w[9];
        uint32_t lit, shaded;
    };
    const Smoke road{{0.977898f, 0.929204f, 2.123894f, 1.106195f, 1.769912f, 0.01f, 0.0001f, 0.949115f, 0.524336f},
                     0xFFFBFFFFu, 0xFF111B2Au};
    const Smoke roadCloud{{0.971268f, 0.809734f, 4.115044f, 19.690266f, 26.769913f, 0.011504f, 0.000159f, 0.900442f,
                           0.769911f},
                          0xFFFFFFFFu, 0xFF15202Eu};
    const Smoke dirt{{0.942535f, 5.50885f, 2.300884f, 1.106195f, 2.212389f, 0.01f, 0.0001f, 0.909292f, 0.617257f},
                     0xFF4B4A40u, 0xFF15140Bu};
    const Smoke cloud{{0.931485f, 3.809735f, 6.106194f, 29.867256f, 36.946903f, 0.011504f, 0.000159f, 0.89823f,
                       0.577434f},
                      0xFF6B6352u, 0xFF15140Bu};
    Bytes out;
    // An element is 9 floats and 2 colours, 11 * 4 = 44 bytes, and the list below must supply
    // exactly 6 of them.
    putHeader(out, 0, 44, 6);
    // The order is the elements' index in the file; the last three are the same smoke.
    for (const Smoke* s : {&road, &roadCloud, &dirt, &cloud, &cloud, &cloud}) {
        for (float f : s->w)
            putFloat(out, f);
        putWord(out, s->lit);
        putWord(out, s->shaded);
    }
    // Wayside: restitution, half length min, half width min, half length max, half width max,
    // lit A, shaded A, lit B, shaded B.
    putHeader(out, 1, 36, 3);
    const uint32_t colours[3][2] = {{0xFFCCC66Cu, 0xFF1C0704u}, {0xFFE5FFD5u, 0xFFC9C48Du}, {0xFFE5FFD5u, 0xFFC9C48Du}};
    for (const auto& c : colours) {
        for (float f : {0.65f, 0.05f, 0.05f, 0.05f, 0.05f})
            putFloat(out, f);
        // The A and B pairs get the same two colours.
        for (uint32_t w : {c[0], c[1], c[0], c[1]})
            putWord(out, w);
    }
    // Sparks (wall, underside, between cars alike): size, restitution, bounce size factor, bounce
    // alpha factor, size decay, alpha decay, inheritance, spread, head colour, tail colour.
    putHeader(out, 2, 40, 3);
    for (int i = 0; i < 3; ++i) {
        for (float f : {5.026549f, 0.550885f, 0.977876f, 0.929204f, 0.986726f, 0.957965f, 0.526549f, 0.000796f})
            putFloat(out, f);
        putWord(out, 0xFFFFFF7Eu);
        putWord(out, 0xFFDB0000u);
    }
    // Any other kind ends the file.
    putHeader(out, 0xFF, 0, 0);
    return out;
}

std::vector<RendererFile> particleFiles()
{
    return {
        {"data/EFFECT/Particle.efo", particleScene({"Particle", "TireMark"}, {particleAtlasTexel, tireMarkTexel},
                                                    kParticleAtlasSize)},
        {"data/CAR/Particle.efo", particleScene({"Leaf"}, {leafTexel})},
        {"data/DEMO/char_rain_drop_m.efo", particleScene({"char_rain_drop"}, {dropTexel})},
        {"data/CAR/LightGlare.efo", particleScene({"LightGlare"}, {particleTexel})},
        {"data/CAR/TailLampLine.efo", particleScene({"TailLampLine"}, {lampLineTexel})},
        {"data/TEST/SoftEffect/Tx_eff_road_slipmark_m.efo", particleScene({"Tx_eff_road_slipmark"}, {tireMarkTexel})},
        {"data/EFFECT/ParticleConfig.dat", particleConfigFile()},
    };
}

bool writeParticleFiles(const std::string& root)
{
    // One entry that fails makes the result false but does not keep the others from being written.
    return writeFiles(root, particleFiles());
}

} // namespace scenegen
