#pragma once
// The story talks' common pictures, below "data/DEMO/" of a folder: the balloon pictures
// ("balloon.efo", texture "BLN_A": a white ellipse with a dark rim), the versus strip's title
// rows, Japanese and English ("vsrival.efo", "vsrival_eng.efo", texture 0: bands of 48 texel rows,
// one a title row) and the concentration lines ("shuchu.efo", texture 0: white rays thinning
// towards the centre, which stays clear).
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
constexpr uint32_t kVersusTextureSize = 256;
constexpr uint32_t kVersusRowTexels = 48;
constexpr uint32_t kShuchuTextureSize = 128;

// Texels, rows from the bottom, 0xAARRGGBB.
uint32_t balloonPictureTexel(uint32_t x, uint32_t y);
// english: the English strip's rows are a shade apart from the Japanese ones.
uint32_t versusTexel(uint32_t x, uint32_t y, bool english);
uint32_t shuchuTexel(uint32_t x, uint32_t y);

std::vector<RendererFile> demoFiles();
// Writes them below root, each replaced whole; false on any failure.
bool writeDemoFiles(const std::string& root);

} // namespace scenegen
