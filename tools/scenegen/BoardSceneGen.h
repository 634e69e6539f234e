#pragma once
// The pictures of the ranking board and the time-attack result, below "data/VELOTRA/Resource/"
// of a folder: the board's six course backgrounds ("A100/A100_ranking_BG_<course>_l.efo",
// texture 0 of one solid colour each, boardBackgroundColour) and the result's speech balloon
// ("T050/Mode_TA_result_ballon_m.efo", texture 0: one light face).
//
// Needs what scenegen needs (a started object system, the engine linked whole).
#include <cstdint>
#include <string>
#include <vector>

#include "tools/scenegen/RendererSceneGen.h"

namespace scenegen {

constexpr uint32_t kBoardPictureSize = 16;
constexpr uint32_t kBoardBalloonSize = 64;
constexpr int kBoardBackgrounds = 6;

// 0xFFRRGGBB of background n (0 to 5), far apart so that a read-back tells them and their
// blends apart.
uint32_t boardBackgroundColour(int n);
// Texels of the balloon, 0xAARRGGBB.
uint32_t boardBalloonTexel(uint32_t x, uint32_t y);

std::vector<RendererFile> boardFiles();
// Writes them below root, each replaced whole; false on any failure.
bool writeBoardFiles(const std::string& root);

} // namespace scenegen
