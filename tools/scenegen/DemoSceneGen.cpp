/*
 * Computes pictures texel by texel and wraps each one as the single texture of a scene, whose
 * bytes are paired with a relative path. The balloon and the ray picture come from a function of
 * the texel's position, while the versus strip is painted into a whole buffer first: bands and
 * bars, then the letters of a dot font over them. demoFiles and versusFiles build their full lists
 * in memory, and the write functions hand these to writeFiles, so drawing and scene building are
 * over before the first file is touched.
 */
#include "tools/scenegen/DemoSceneGen.h"

#include <algorithm>
#include <cmath>

namespace scenegen {
namespace {

// The texel function receives no size, so it has to be written for the same size as is passed
// here; demoFiles pairs each function with its own constant. Row y = 0 is stored first, and these
// functions count it as the bottom row.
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

// The strip's scene: its texels given top-down, stored as they are, since the strip maps the
// texture's first row (v 0) to its top edge.
Bytes versusScene(const std::string& name, const std::vector<uint32_t>& topDown)
{
    SceneSpec spec;
    spec.name = name;
    spec.textures = 1;
    // The strip is not square: textureSize gives its width and textureHeight its height, and
    // topDown must hold exactly their product in texels, as versusTexels returns it.
    spec.textureSize = kVersusTextureWidth;
    spec.textureHeight = kVersusTextureHeight;
    spec.mipLevels = 1;
    spec.bones = 0;
    spec.textureNames = {name};
    spec.textureTexels.push_back(topDown);
    return writeScene(spec);
}

// 5 x 7 dots, the top row first, bit 4 the left column.
struct Letter
{
    char c;
    uint8_t rows[7];
};
const Letter kLETTERS[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {' ', {0, 0, 0, 0, 0, 0, 0}},                      {'-', {0, 0, 0, 0x1F, 0, 0, 0}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}}, {'.', {0, 0, 0, 0, 0, 0x0C, 0x0C}},
};

// A letter is 5 dots and a dot's gap wide.
uint32_t titleWidth(const std::string& title, uint32_t dot)
{
    // Counts the gap after the last letter too, and counts bytes, so a character of several bytes
    // takes several cells. 26 characters at dot 3 are 26 * 6 * 3 = 468 texels.
    return uint32_t(title.size()) * 6 * dot;
}

} // namespace

const uint8_t* versusLetterRows(char c)
{
    // Folded by hand for the 26 plain letters, so the result does not depend on the locale.
    const char upper = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    // The returned rows point into the constant table, so they stay valid and the caller has
    // nothing to free.
    for (const Letter& l : kLETTERS)
        if (l.c == upper)
            return l.rows;
    return nullptr;
}

uint32_t versusDotOf(const std::string& title)
{
    // The bar is 496 - 16 = 480 texels wide: 26 characters need 468 and keep dot 3, 27 would need
    // 486 and drop to dot 2, where 40 characters fill the 480 exactly.
    return titleWidth(title, kVersusDot) <= kVersusBarRight - kVersusBarLeft ? kVersusDot : 2;
}

std::vector<uint32_t> versusTexels(const std::vector<std::string>& titles, bool english)
{
    std::vector<uint32_t> t(size_t(kVersusTextureWidth) * kVersusTextureHeight);
    const uint32_t shade = english ? 0x30u : 0x20u;
    // Alpha 0xC0 leaves the band partly transparent. With shade 0x20 the colour is 0xC0202060,
    // with the English 0x30 it is 0xC0303070.
    const uint32_t band = 0xC0000000u | shade << 16 | shade << 8 | (shade + 0x40u);
    // The subtraction takes 0x10 from red and green without a borrow, giving 0xFFE0E0F0 for the
    // English bar.
    const uint32_t bar = 0xFFF0F0F0u - (english ? 0x00101000u : 0u);
    // The background covers the whole texture before a letter is drawn, since the letters
    // overwrite it. 2048 is not a multiple of 48: the 32 texel rows after the 42nd strip row
    // repeat the start of a row and never get a title.
    for (uint32_t y = 0; y < kVersusTextureHeight; ++y) {
        const uint32_t inRow = y % kVersusRowTexels;
        for (uint32_t x = 0; x < kVersusTextureWidth; ++x) {
            const bool inBar = inRow >= kVersusBarTop && inRow < kVersusBarBottom &&
                               x >= kVersusBarLeft && x < kVersusBarRight;
            t[size_t(y) * kVersusTextureWidth + x] = inBar ? bar : band;
        }
    }
    // Titles past the last full row are dropped; without this limit their letters would be written
    // beyond the end of the buffer.
    for (size_t r = 0; r < titles.size() && r < kVersusRows; ++r) {
        const std::string& title = titles[r];
        // The dot size is chosen for each row by itself, so a long title does not shrink its
        // neighbours. The margin above the letters is (24 - 21) / 2 = 1 at dot 3 and (24 - 14) / 2
        // = 5 at dot 2; row 1 at dot 3 thus starts at 48 + 12 + 1 = 61.
        const uint32_t dot = versusDotOf(title);
        // The letters' 7 dots in the middle of the bar, the title from the bar's left edge.
        const uint32_t top = uint32_t(r) * kVersusRowTexels + kVersusBarTop +
                             (kVersusBarBottom - kVersusBarTop - 7 * dot) / 2;
        uint32_t left = kVersusBarLeft + dot;
        for (char c : title) {
            // Only the 5 dots of the letter have to fit, not its gap. At dot 2 the 40th letter
            // starts at 18 + 39 * 12 = 486 and ends at 496, just inside the bar; the 41st is cut.
            if (left + 5 * dot > kVersusBarRight)
                break;
            const uint8_t* rows = versusLetterRows(c);
            // A character without dots has null rows and skips the drawing, but left still
            // advances below, so it shows as a blank cell.
            for (uint32_t row = 0; rows && row < 7; ++row)
                for (uint32_t column = 0; column < 5; ++column) {
                    // Column 0 is bit 4: a row of 0x10 sets the leftmost dot alone.
                    if (!(rows[row] >> (4 - column) & 1u))
                        continue;
                    for (uint32_t dy = 0; dy < dot; ++dy)
                        for (uint32_t dx = 0; dx < dot; ++dx)
                            t[size_t(top + row * dot + dy) * kVersusTextureWidth + left +
                              column * dot + dx] = kVersusLetter;
                }
            left += 6 * dot;
        }
    }
    return t;
}

uint32_t balloonPictureTexel(uint32_t x, uint32_t y)
{
    const float dx = (float(x) + 0.5f) / float(kBalloonPictureSize) - 0.5f;
    const float dy = (float(y) + 0.5f) / float(kBalloonPictureSize) - 0.5f;
    // Doubled so that r is 1 where the circle touches the middle of the picture's edges; the
    // corners lie near 1.4 and become clear.
    const float r = std::sqrt(dx * dx + dy * dy) * 2.0f;
    if (r > 1.0f)
        return 0x00FFFFFFu;
    // The rim: the last eighth of the radius.
    return r > 0.875f ? 0xFF202020u : 0xFFFFFFFFu;
}

uint32_t shuchuTexel(uint32_t x, uint32_t y)
{
    constexpr float kPi = 3.14159265f;
    const float dx = (float(x) + 0.5f) / float(kShuchuTextureSize) - 0.5f;
    const float dy = (float(y) + 0.5f) / float(kShuchuTextureSize) - 0.5f;
    const float r = std::sqrt(dx * dx + dy * dy) * 2.0f;
    // 48 rays, each narrowing to nothing at a third of the radius.
    const float ray = std::fabs(std::sin(std::atan2(dy, dx) * 24.0f));
    // The threshold grows from 0 at r = 0.33 to its cap of 0.2 near the edge. At r = 0.63 it is
    // 0.09, and times pi that lights the angles whose sine is below about 0.28.
    const float width = std::clamp((r - 0.33f) * 0.3f, 0.0f, 0.2f);
    // The comparison has to be strict: in the centre width is 0, and an angle whose sine is
    // exactly 0 would otherwise light up there.
    const bool on = ray < width * kPi;
    // Clear texels are white as well, so blending neighbouring texels does not darken the edges of
    // the rays.
    return on ? 0xFFFFFFFFu : 0x00FFFFFFu;
}

std::vector<RendererFile> demoFiles()
{
    return {
        {"data/DEMO/balloon.efo", pictureScene("BLN_A", kBalloonPictureSize, balloonPictureTexel)},
        {"data/DEMO/shuchu.efo", pictureScene("shuchu", kShuchuTextureSize, shuchuTexel)},
    };
}

std::vector<RendererFile> versusFiles(const std::vector<std::string>& titles)
{
    // These paths start below the data folder, those of demoFiles above it, so the two write
    // functions take different folders.
    return {
        {"DEMO/vsrival.efo", versusScene("vsrival", versusTexels(titles, false))},
        {"DEMO/vsrival_eng.efo", versusScene("vsrival_eng", versusTexels(titles, true))},
    };
}

bool writeDemoFiles(const std::string& root)
{
    return writeFiles(root, demoFiles());
}

bool writeVersusFiles(const std::string& dataFolder, const std::vector<std::string>& titles)
{
    return writeFiles(dataFolder, versusFiles(titles));
}

} // namespace scenegen
