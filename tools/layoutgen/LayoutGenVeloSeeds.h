#pragma once
// layoutgen: the velo_layout fuzz target's input and seeds. An input is a layout pair and a
// script the target plays over 60 frames through the layout manager:
//
//     [u32 length of the .vld][.vld bytes][u32 length of the .vlr][.vlr bytes][script]
//
// (lengths little-endian). The script is read four bytes an operation (operation, a, b, c), one
// operation a frame, cycling; its first byte also chooses whether the timer pool starts full.
// The seeds: the game layout below with scripts of each operation group, and damaged pairs.
#include <cstdint>
#include <vector>

#include "tools/layoutgen/LayoutGen.h"

namespace layoutgen {

// Operations of the script (operation byte modulo kVELO_OPS).
enum VeloOp : uint8_t {
    kVELO_TEXT,          // setOlfTextEx(a, text b, push c)
    kVELO_TEXT_INDEX,    // setOlfTextEx(a, index b, push c)
    kVELO_TEXT_ARRAY,    // setOlfTextArrayEx(a, slot b, text c, push)
    kVELO_COUNTER,       // setCounterDraw / setCounterDrawEx / setCounterDrawColor
    kVELO_PATTERN,       // setLayerDraw / setPatternList / setPatternListColor, signed index b
    kVELO_UV,            // setUvControl, setTransMatrixSoftCol / Row, setTranslateGoalSoft
    kVELO_PRIMITIVE,     // setPrimitiveDrawTexture (pushed), setPrimitiveDrawColor, setScale
    kVELO_PUSH_SWAP,     // pushMomlistSwap(a, b, c)
    kVELO_SWAP,          // swapMomlist(packed a b c, exec c & 1)
    kVELO_RESTART,       // Restart
    kVELO_FADE,          // the fade's mode a, frames b / 16
    kVELO_REINIT,        // destroy, initialize on trunk a
    kVELO_SEEK,          // setFrame(b)
    kVELO_PACKET_FLOOD,  // pushes under 600 codes: the stack runs full
    kVELO_HANDLE_FLOOD,  // effects started until no handle is left, then released
    kVELO_STALL,         // the clock jumps a x 16 ms
    // The attract overlays' and the shop's operations, their layouts the input's pair too.
    kVELO_ATTRACT,       // overlay a: calc in state b (signed), minutes c; texts of c
    kVELO_SHOP,          // shop operation a, row or category b (signed), step or mode c
    kVELO_OPS
};

struct VeloFuzzCase
{
    std::vector<uint8_t> vld;
    std::vector<uint8_t> vlr;
    std::vector<uint8_t> script;
};

// The input sizes the target takes: larger inputs are skipped.
constexpr uint32_t kVELO_FILE_MAX = 1u << 20;

Bytes veloFuzzInput(const Bytes& vld, const Bytes& vlr, const std::vector<uint8_t>& script);
// False for a length past the input or past kVELO_FILE_MAX.
bool readVeloFuzzInput(const uint8_t* data, size_t size, VeloFuzzCase* out);

// A layout of the game's modules the setters reach: trunk 0 with a branch that starts with it,
// one leaf (id 0) whose list 1 holds an extended text (code 3), a counter (4), an extended text
// array (5), a list draw (6), a soft matrix (7), a primitive draw (8) and a fade module (1), and
// whose list 2 holds another extended text (3); trunk 1 with a counter (1).
VldDesc veloGameLayout();
std::vector<Variant> veloFuzzSeeds();

} // namespace layoutgen
