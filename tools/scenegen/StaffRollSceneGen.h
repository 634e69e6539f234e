#pragma once
// The story ending's staff roll, below a data folder: "VELOTRA/Resource/K_ENDING/staffroll.efo",
// nine textures of one size: 0 the title, 1 to 6 the sheets of 21 bands of 24 texel rows (one
// band a row of the roll), 7 the closing logo and 8 its English version. Each band holds a line
// of blocks standing for letters, white on clear, its length its own; the logos are plates of
// their own colour.
//
// Needs what scenegen needs (a started object system, the engine linked whole).
#include <cstdint>
#include <string>
#include <vector>

#include "tools/scenegen/RendererSceneGen.h"

namespace scenegen {

constexpr uint32_t kStaffRollWidth = 256;
constexpr uint32_t kStaffRollHeight = 512;
constexpr uint32_t kStaffRollTextures = 9;
constexpr uint32_t kStaffRollBandRows = 24;
constexpr uint32_t kStaffRollBands = 21;
// A band's letters: cells of kStaffRollCell texels from kStaffRollIndent on, each lit over its
// first kStaffRollLetter columns and band rows kStaffRollLetterTop to kStaffRollLetterBottom - 1.
// The longest line ends before x 224, so the two columns of the roll (240 apart) never meet.
constexpr uint32_t kStaffRollIndent = 8;
constexpr uint32_t kStaffRollCell = 10;
constexpr uint32_t kStaffRollLetter = 8;
constexpr uint32_t kStaffRollLetterTop = 4;
constexpr uint32_t kStaffRollLetterBottom = 20;
constexpr uint32_t kStaffRollLogoColour = 0xFFE0B040u;
constexpr uint32_t kStaffRollEnglishLogoColour = 0xFF40B0E0u;
// The logos' plate: texel rows below this one.
constexpr uint32_t kStaffRollLogoRows = 128;

// The letters of a sheet's band (sheet 1 to 6, band 0 to 20): 4 to 20.
uint32_t staffRollLetters(uint32_t sheet, uint32_t band);
// Texture t's texel (x, y), y the texel row from v 0 (band b holds rows 24 b to 24 b + 23),
// 0xAARRGGBB.
uint32_t staffRollTexel(uint32_t texture, uint32_t x, uint32_t y);

std::vector<RendererFile> staffRollFiles();
// Writes it below the data folder, replaced whole; false on failure.
bool writeStaffRoll(const std::string& dataDir);

} // namespace scenegen
