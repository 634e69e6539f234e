#pragma once
// layoutgen: parameter records of the game's own layout modules (ui/modules/), for their tests,
// the layout_modules fuzz seeds and the benchmark. Each writer takes the fields a layout sets
// and lays out the module's record word by word, its lists as counted lists of value records.
//
//     layoutgen::CounterParams c;
//     c.value = 1234567;
//     c.positions = 7;
//     layoutgen::MomDesc m = layoutgen::paramMom(2025, layoutgen::counterBlock(c));
#include <cstdint>
#include <vector>

#include "tools/layoutgen/LayoutGen.h"
#include "tools/layoutgen/LayoutGenParams.h"

namespace layoutgen {

// The counters (2025, and 2049 with extended: the value split into its high and low parts).
struct CounterParams
{
    float cellWidth = 1, cellHeight = 1;
    int32_t gridColumns = 0, gridRows = 0, zeroMode = 0;
    int32_t signEnabled = 0, plusCell = 10, minusCell = 11;
    int32_t shadowMode = 0;
    float shadowX = 0, shadowY = 0;
    float shadowColour[4] = {0, 0, 0, 0.5f};
    int32_t align = 0;
    int64_t value = 0;
    uint32_t positions = 1;
    float spacing = 0;
    bool extended = false;
};
ParamBlock counterBlock(const CounterParams& p);

// The list of cells (2029): elements at offsets from the leaf, one pattern cell each.
struct ListDrawParams
{
    float cellWidth = 1, cellHeight = 1;
    float spacingX = 0, spacingY = 0;
    int32_t direction = 0, shadow = 0, align = 0;
    uint32_t elements = 1;
};
ParamBlock listDrawBlock(const ListDrawParams& p);

// The layered images (2044; 2063 with second: scale pairs in the motions, the masked word in the
// layers). Every layer shows pattern `layer mod patterns`, follows motion 0, and is chained with
// the offset when chained.
struct LayerDrawParams
{
    int32_t hidden = 0, gridMode = 0;
    float cell = 1;
    uint32_t patterns = 1, layers = 1;
    float patternSize = 1;
    float duration = 2;
    int32_t curve = 0, loop = 0;
    int32_t chained = 0, offsetX = 0, offsetY = 0;
    int32_t masked = 0;
    bool second = false;
};
ParamBlock layerDrawBlock(const LayerDrawParams& p);

// The quad drawers (2045; 2061 with the wrap and masked words; 2060 the mask).
struct PrimitiveDrawParams
{
    float width = 0, height = 0;
    int32_t blendMode = 0, sortGroup = 0, pivot = 9;
    int32_t wrapU = 2, wrapV = 2, masked = 0;
};
ParamBlock primitiveDrawBlock(const PrimitiveDrawParams& p);
ParamBlock primitiveDraw2Block(const PrimitiveDrawParams& p);
ParamBlock primitiveDrawMaskBlock(const PrimitiveDrawParams& p);

// The outline-font text (2046): one text of the leaf's text table, anchored, with a shadow of
// the leaf's colour scaled by the factors.
struct OlfDrawParams
{
    uint16_t fontSlot = 0;
    int32_t staticTextNo = 0, sortGroup = 0;
    uint32_t glyphWidth = 20, glyphHeight = 0;
    int32_t align = 0, bold = 0, slant = 0, edge = 0, yOffset = 0;
    int32_t shadow = 0, shadowX = 2, shadowY = 2;
    float shadowColour[3] = {0, 0, 0};
    float shadowIntensity = 1;
};
ParamBlock olfDrawBlock(const OlfDrawParams& p);

// An element of the text arrays: its text-table number (negative: none), its anchor's place,
// and its own values, taken when useShared is 0 (boldWeight and edgeWidth by 2052 only).
struct OlfArrayElement
{
    int32_t staticTextNo = 0;
    int32_t posX = 0, posY = 0;
    int32_t useShared = 1;
    uint32_t glyphWidth = 20, glyphHeight = 0;
    int32_t align = 0, bold = 0, boldWeight = -1, slant = 0, edge = 0, yOffset = 0;
    uint32_t edgeWidth = 2;
    int32_t shadow = 0;
};
// The text arrays (2050; 2052 with extended: bold weight, edge width and edge colour): the
// shared values, the step per element index and the elements.
struct OlfArrayParams
{
    uint16_t fontSlot = 0;
    int32_t sortGroup = 0, stepX = 0, stepY = 0;
    uint32_t glyphWidth = 20, glyphHeight = 0;
    int32_t align = 0, bold = 0, boldWeight = -1, slant = 0, edge = 0, yOffset = 0;
    uint32_t edgeWidth = 2;
    float edgeColour[3] = {0, 0, 0};
    float edgeIntensity = 1;
    int32_t shadow = 0, shadowX = 2, shadowY = 2;
    float shadowColour[3] = {0, 0, 0};
    float shadowIntensity = 1;
    std::vector<OlfArrayElement> elements;
    bool extended = false;
};
ParamBlock olfArrayBlock(const OlfArrayParams& p);

// The game modules' fuzz seeds: each writer's record, and for every game module id a record of
// its length all zero and one of wild words (NaN, huge and negative integers, offsets past the
// chunk).
void appendGameModuleSeeds(std::vector<Variant>& out);

} // namespace layoutgen
