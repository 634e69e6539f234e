#pragma once
// The story talks' common pictures, below "data/DEMO/" of a folder: the balloon pictures
// ("balloon.efo", texture "BLN_A": a white ellipse with a dark rim) and the concentration lines
// ("shuchu.efo", texture 0: white rays thinning towards the centre, which stays clear); and,
// written with the rivals they name (versusFiles), the versus strip's title rows, Japanese and
// English ("vsrival.efo", "vsrival_eng.efo", texture 0: bands of 48 texel rows, each a light
// title bar with its rival's title in dark capitals).
//
// Needs what scenegen needs (a started object system, the engine linked whole).
#include <cstdint>
#include <string>
#include <vector>

#include "tools/scenegen/RendererSceneGen.h"

namespace scenegen {

// The talks' balloon: a disc that holds a word of six of the bitmap font's characters at the
// balloon's small scale in its one column, top to bottom.
constexpr uint32_t kBalloonPictureSize = 128;
constexpr uint32_t kShuchuTextureSize = 128;
// The versus strip: as wide as the strip shows it, rows from the top, enough of them for every
// rival of the story.
constexpr uint32_t kVersusTextureWidth = 512;
constexpr uint32_t kVersusTextureHeight = 2048;
constexpr uint32_t kVersusRowTexels = 48;
constexpr uint32_t kVersusRows = kVersusTextureHeight / kVersusRowTexels;
// The title bar of a row (texel rows from the row's top, columns) and its letters: 5 x 7 dots,
// each dot kVersusDot texels square (2 where a title is too long for 3), a dot's width apart.
constexpr uint32_t kVersusBarTop = 12, kVersusBarBottom = 36;
constexpr uint32_t kVersusBarLeft = 16, kVersusBarRight = kVersusTextureWidth - 16;
constexpr uint32_t kVersusDot = 3;
constexpr uint32_t kVersusLetter = 0xFF101830u;

// Texels, rows from the bottom, 0xAARRGGBB.
uint32_t balloonPictureTexel(uint32_t x, uint32_t y);
uint32_t shuchuTexel(uint32_t x, uint32_t y);
// The 5 x 7 dots of a capital, digit, blank, '-', '/' or '.' (a lower-case letter as its
// capital), the top row first, bit 4 the left column; null for another character.
const uint8_t* versusLetterRows(char c);
// The strip's texels, rows from the top: row r holds titles[r] (rows past the titles a bare
// bar); english: the English strip's rows are a shade apart from the Japanese ones. The dot size
// of a row's letters in dot (3, or 2 for a long title; a title too long even then is cut).
std::vector<uint32_t> versusTexels(const std::vector<std::string>& titles, bool english);
uint32_t versusDotOf(const std::string& title);

std::vector<RendererFile> demoFiles();
// Writes them below root, each replaced whole; false on any failure.
bool writeDemoFiles(const std::string& root);
// The versus strips of those titles, row by row, below a data folder ("DEMO/vsrival.efo",
// "DEMO/vsrival_eng.efo"), each replaced whole; false on any failure. tools/coursegen writes
// them with the game set's rivals (gamedbgen::versusTitles).
std::vector<RendererFile> versusFiles(const std::vector<std::string>& titles);
bool writeVersusFiles(const std::string& dataFolder, const std::vector<std::string>& titles);

} // namespace scenegen
