#pragma once
// layoutgen --game: the game's own layouts (tools/layoutgen/GameLayouts.def) in a data folder,
// each stem's ".vld" and ".vlr" under VELOTRA/INI/, VELOTRA/JP/ and, for the English ones,
// VELOTRA/EN/ with the prefix "E_". Every leaf of the table carries, on every module list, a
// screen quad of the list's own colour; a read-back compares with gameListColour. Every text
// module stands at a place of its own (gameTextModules), apart from the other texts of its
// layout and of the layouts its screen shows with it.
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
// size, and its half size. The race HUD's layouts mark a row of their own each, below the top
// one.
struct GameMarker
{
    int32_t x, y, half;
};
// The marker of the leaf's row (its position among the stem's leaves of that trunk).
GameMarker gameListMarker(const char* stem, uint32_t trunk, uint32_t branchId, uint32_t leafId,
                          int32_t width, int32_t height);

// The race HUD's drawn cells: the counters' digits and the lists' patterns of its layouts are
// cells of a 4 x 4 texture, cell n (digit n, pattern n; 10 plus, 11 minus, 13 the no-time dash)
// a solid colour of its own, drawn 12 x 16 units, side by side.
constexpr int32_t kGAME_CELL_WIDTH = 12;
constexpr int32_t kGAME_CELL_HEIGHT = 16;
uint32_t gameCellColour(uint32_t cell);
// The top left of a counter's or list's first cell (found false when the layout has no such
// drawn module): in the screen plane for width and height 0, else in pixels from the top left
// of a window of that size that shows the 800 x 600 plane one to one.
struct GameCellPlace
{
    int32_t x, y;
    bool found;
};
GameCellPlace gameCellPlace(const char* stem, uint32_t trunk, uint32_t branchId, uint32_t leafId,
                            int32_t code, int32_t width, int32_t height);
// The counters of the 2D screens that a player reads (the selection time limit's count-down, the
// continues' coins still needed): digits of a generated picture, cell n of its 4 x 4 grid the
// digit n drawn in a 5 x 7 dot matrix (gameDigitRows: bit 4 the left column, row 0 the top),
// each dot 2 x 2 texels of a 16 x 16 texel cell, in the digits' colour; at a place of their own
// (the time limit in the screen's top right corner, the coins in a row of their dialog that
// their lists leave free), each cell kGAME_DIGIT_WIDTH x kGAME_DIGIT_HEIGHT units, side by side.
constexpr int32_t kGAME_DIGIT_WIDTH = 20;
constexpr int32_t kGAME_DIGIT_HEIGHT = 26;
constexpr uint32_t kGAME_DIGIT_COLOUR = 0xFFFFD040u;
const uint8_t* gameDigitRows(uint32_t digit);
// The top left of such a counter's first cell, found as gameCellPlace.
GameCellPlace gameDigitPlace(const char* stem, uint32_t trunk, int32_t code, int32_t width,
                             int32_t height);

// The tachometer's needle: a white bar of that length from its pivot, pointing right at 0 and
// turned clockwise by the needle's rotation (270 degrees at 9000).
constexpr int32_t kGAME_NEEDLE_X = 280;
constexpr int32_t kGAME_NEEDLE_Y = -150;
constexpr int32_t kGAME_NEEDLE_LENGTH = 80;

// A text module of a stem on one trunk (the layout's labels among them): its code and module
// type, its elements (1 for a single text), the width its texts are laid out for (screen
// pixels), its leaf and its page: the one module list of the leaf that holds it (-1: every list
// does; pages of a leaf share a place).
struct GameTextModule
{
    uint32_t trunk;
    int32_t code;
    uint32_t typeId;
    uint32_t elements;
    int32_t width;
    uint32_t branchId, leafId;
    int32_t page;
};
std::vector<GameTextModule> gameTextModules(const char* stem);
// Whether the stem's trunks show side by side: one code on two of them is two texts.
bool gameTrunksShowTogether(const char* stem);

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
