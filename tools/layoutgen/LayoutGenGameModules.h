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

// The aligned row (2040): count cells of the leaf's texture in a row or column, aligned
// (aligned 1) or one cell step apart, placed around the leaf's origin by the alignment code.
struct AlignDrawParams
{
    int32_t cellWidth = 10, cellHeight = 10;
    int32_t aligned = 1, gap = 0, count = 1, columnOrder = 0, direction = 0, alignment = 0;
    int32_t pivot = 4, noCellStep = 0;
};
ParamBlock alignDrawBlock(const AlignDrawParams& p);

// The grid placement (2039): columns x rows cells with gaps, aligned around the leaf's origin.
struct PlaceDrawParams
{
    int32_t cellWidth = 16, cellHeight = 16, gapX = 0, gapY = 0, columns = 1, rows = 1;
    int32_t columnOrder = 0, pivot = 4, alignment = 0;
};
ParamBlock placeDrawBlock(const PlaceDrawParams& p);

// The copies (2036): count copies of the leaf's rectangle, each one step (its parts in the
// order's sequence, angles in degrees) from the leaf or from the one before; a sort group step
// other than 0 draws every copy on its own.
struct CopyDrawParams
{
    int32_t count = 1, stepMode = 2, order = 0;
    float translate[3] = {0, 0, 0};
    float scale[3] = {1, 1, 1};
    float rotate[3] = {0, 0, 0};
    int32_t sortStep = 0;
};
ParamBlock copyDrawBlock(const CopyDrawParams& p);

// The leaf's shadow (2004): its offset and the factors on the leaf's colour.
struct ShadowDrawParams
{
    float offsetX = 2, offsetY = -2;
    float factors[4] = {0, 0, 0, 0.5f}; // red, green, blue, alpha
};
ParamBlock shadowDrawBlock(const ShadowDrawParams& p);

// The step turn (2002): mode 1 a random multiple of the step chosen once, 2 chosen every
// interval, else the step itself; angles in degrees about x, y, z.
struct RotateStepParams
{
    int32_t mode = 0;
    float interval = 1;
    float step[3] = {0, 0, 0};
};
ParamBlock rotateStepBlock(const RotateStepParams& p);

// The shear (2065): each axis moved by the others.
struct ShearParams
{
    float xByY = 0, yByX = 0, xByZ = 0, yByZ = 0, zByX = 0, zByY = 0;
};
ParamBlock shearBlock(const ShearParams& p);

// The needle (2013): angles from start to end (degrees about x, y, z) as the value runs over the
// range; the program writes the value.
struct RotateSoftParams
{
    float start[3] = {0, 0, 0};
    float end[3] = {0, 0, 0};
    float rangeStart = 0, rangeEnd = 1, value = 0;
};
ParamBlock rotateSoftBlock(const RotateSoftParams& p);

// The fade (2033): mode 0 fades in, else out; times and delays, the curve, and per direction a
// flag with start and end scales and rotations (degrees); restart: a mode switch restarts.
struct FadeSoftParams
{
    int32_t mode = 0;
    float inTime = 1, outTime = 1, inDelay = 0, outDelay = 0;
    int32_t curve = 0;
    int32_t inTransform = 0;
    float inStartScale[3] = {1, 1, 1}, inEndScale[3] = {1, 1, 1};
    float inStartRotation[3] = {0, 0, 0}, inEndRotation[3] = {0, 0, 0};
    int32_t outTransform = 0;
    float outStartScale[3] = {1, 1, 1}, outEndScale[3] = {1, 1, 1};
    float outStartRotation[3] = {0, 0, 0}, outEndRotation[3] = {0, 0, 0};
    int32_t restart = 0;
};
ParamBlock fadeSoftBlock(const FadeSoftParams& p);

// The move toward a goal (2037): the curve and its power, the duration, the goal index the
// program writes and the goal points in the leaf's frame.
struct TranslateSoftParams
{
    int32_t curve = 0;
    float power = 1, duration = 1;
    int32_t goal = 0;
    std::vector<std::vector<float>> goals = {{0, 0, 0}};
};
ParamBlock translateSoftBlock(const TranslateSoftParams& p);

// The grid cursor (2038): the target cell the program writes, pitches, groups and their gaps,
// the grid's size, the transition time, the slide curve, and the fade and blink of fade mode.
struct TransMatrixSoftParams
{
    int32_t column = 0, row = 0, columnPitch = 10, rowPitch = 10;
    int32_t columnGroup = 0, rowGroup = 0, columnGap = 0, rowGap = 0;
    int32_t columns = 1, rows = 1;
    float transition = 1;
    int32_t curve = 0, fade = 0, blink = 0, blinkPeriod = 0;
};
ParamBlock transMatrixSoftBlock(const TransMatrixSoftParams& p);

// The point of the leaf's translation (2034), written by the program.
ParamBlock positionSoftBlock(float x, float y, float z);
// The leaf's draw parameter (2053): visible, and the sort group its drawers take (0: theirs).
ParamBlock drawParamBlock(int32_t visible, int32_t sortGroup);
// The branch's primitive shader preset (2042).
ParamBlock primitiveShaderBlock(int32_t shaderId);
// The offset added to the environment's sort group while the leaf draws (2026).
ParamBlock sortGroupOffsetBlock(int32_t offset);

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
