#pragma once
// layoutgen --game: the game's own layouts (tools/layoutgen/GameLayouts.def) in a data folder,
// each stem's ".vld" and ".vlr" under VELOTRA/INI/, VELOTRA/JP/ and, for the English ones,
// VELOTRA/EN/ with the prefix "E_". Every leaf of the table carries, on every module list, a
// screen quad of the list's own colour; a read-back compares with gameListColour.
//
//     layoutgen::writeGameLayouts("data");   // data/VELOTRA/...
//
// Needs a started object system with the engine, the animation and the layout libraries linked
// whole (the resources are object streams). Not thread-safe.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/layoutgen/LayoutGen.h"

namespace layoutgen {

// The colour (0xAARRGGBB, opaque) of a module list's screen quad.
uint32_t gameListColour(const char* stem, uint32_t trunk, uint32_t branchId, uint32_t leafId,
                        uint32_t momlistId);
// Where that quad lies: its centre in screen pixels from the top left of a window of that
// size, and its half size.
struct GameMarker
{
    int32_t x, y, half;
};
// The marker of the leaf's row (its position among the stem's leaves of that trunk).
GameMarker gameListMarker(const char* stem, uint32_t trunk, uint32_t branchId, uint32_t leafId,
                          int32_t width, int32_t height);

// One written layout: its path stem (folder and name, without ".vld"), both images.
struct GameLayoutFile
{
    std::string stem;
    Bytes vld;
    Bytes vlr;
};
// Every layout of the table, for a data folder `dataDir`.
std::vector<GameLayoutFile> gameLayouts(const std::string& dataDir);
// Writes them (the folders made); the number that failed.
int writeGameLayouts(const std::string& dataDir);
// The stems of the table (without folder), in table order.
std::vector<std::string> gameStems();

} // namespace layoutgen
