/*
 * Computes the staff roll's nine pictures texel by texel and packs them into one scene file.
 * staffRollTexel is a pure function of texture and position, so a test can compare a read-back
 * with it directly. staffRollFiles samples it for the whole sheet, and writeStaffRoll stores the
 * result.
 */
#include "tools/scenegen/StaffRollSceneGen.h"

namespace scenegen {
namespace {

constexpr uint32_t kClear = 0x00FFFFFFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// A line of `letters` cells at band row r, column x.
bool letterAt(uint32_t letters, uint32_t x, uint32_t r)
{
    // The indent test must come first: x is unsigned, so the subtraction below would wrap for x
    // under 8.
    if (x < kStaffRollIndent || r < kStaffRollLetterTop || r >= kStaffRollLetterBottom)
        return false;
    // For x 27 the cell is 19 / 10 = 1 and the remainder 9 falls in the gap between blocks, so the
    // texel stays clear.
    const uint32_t cell = (x - kStaffRollIndent) / kStaffRollCell;
    return cell < letters && (x - kStaffRollIndent) % kStaffRollCell < kStaffRollLetter;
}

} // namespace

uint32_t staffRollLetters(uint32_t sheet, uint32_t band)
{
    // Sheet 1, band 0 gives 4 + 5 = 9 letters and band 1 gives 4 + 12 = 16.
    return 4 + (sheet * 5 + band * 7) % 17;
}

uint32_t staffRollTexel(uint32_t texture, uint32_t x, uint32_t y)
{
    if (x >= kStaffRollWidth || y >= kStaffRollHeight)
        return kClear;
    if (texture == 0) {
        // The title: one line of twice the height, across the middle.
        const uint32_t top = kStaffRollHeight / 2 - kStaffRollBandRows;
        if (y < top || y >= top + 2 * kStaffRollBandRows)
            return kClear;
        // Halving the row doubles the height and keeps the width: rows 232 to 279 map to band rows
        // 0 to 23.
        return letterAt(20, x, (y - top) / 2) ? kWhite : kClear;
    }
    if (texture <= 6) {
        const uint32_t band = y / kStaffRollBandRows;
        // The 21 bands fill 504 rows, so rows 504 to 511 belong to none and stay clear.
        if (band >= kStaffRollBands)
            return kClear;
        return letterAt(staffRollLetters(texture, band), x, y % kStaffRollBandRows) ? kWhite
                                                                                    : kClear;
    }
    if (texture <= 8) {
        if (y >= kStaffRollLogoRows)
            return kClear;
        return texture == 7 ? kStaffRollLogoColour : kStaffRollEnglishLogoColour;
    }
    return kClear;
}

std::vector<RendererFile> staffRollFiles()
{
    SceneSpec spec;
    spec.name = "staffroll";
    spec.shapeHeaders = 0;
    spec.bones = 0;
    spec.textures = kStaffRollTextures;
    spec.textureSize = kStaffRollWidth;
    spec.textureHeight = kStaffRollHeight;
    spec.mipLevels = 1;
    for (uint32_t t = 0; t < kStaffRollTextures; ++t) {
        std::vector<uint32_t> texels(size_t(kStaffRollWidth) * kStaffRollHeight);
        for (uint32_t y = 0; y < kStaffRollHeight; ++y)
            for (uint32_t x = 0; x < kStaffRollWidth; ++x)
                texels[size_t(y) * kStaffRollWidth + x] = staffRollTexel(t, x, y);
        spec.textureTexels.push_back(std::move(texels));
        spec.textureNames.push_back("staffroll" + std::to_string(t));
    }
    return {{"VELOTRA/Resource/K_ENDING/staffroll.efo", writeScene(spec)}};
}

bool writeStaffRoll(const std::string& dataDir)
{
    return writeFiles(dataDir, staffRollFiles());
}

} // namespace scenegen
