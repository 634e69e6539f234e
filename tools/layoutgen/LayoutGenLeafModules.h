#pragma once
// layoutgen: records of the game's leaf colour modules (material values 2005 to 2014), the UV
// key-frame module (2027), the rotate billboard (2048) and the resource switch (2003), the
// fields named and placed as the modules read them.
//
//     layoutgen::MaterialGoalParams fade;
//     fade.keys = {{1, 0, 0}, {0, 0, 10}};
//     layoutgen::MomDesc m = layoutgen::paramMom(2011, layoutgen::materialGoalBlock(fade));
#include <cstdint>
#include <vector>

#include "tools/layoutgen/LayoutGenParams.h"

namespace layoutgen {

// The fold every material record ends with: 0 the leaf's colour, else its second colour; blend
// 0 multiply, 1 add, 2 subtract.
struct MaterialFold
{
    int32_t target = 0;
    int32_t blendMode = 0;
};

struct MaterialValueParams // 2007
{
    float value = 1;
    MaterialFold fold;
};
ParamBlock materialValueBlock(const MaterialValueParams& p);

struct MaterialRandomValueParams // 2008
{
    float min = 0, max = 1;
    int32_t randomType = 0;
    MaterialFold fold;
};
ParamBlock materialRandomValueBlock(const MaterialRandomValueParams& p);

struct MaterialSinParams // 2009
{
    float period = 4, high = 1, low = 0, phase = 0; // phase in degrees
    int32_t clock = 0;
    MaterialFold fold;
};
ParamBlock materialSinBlock(const MaterialSinParams& p);

struct MaterialRandomSinParams // 2010
{
    float period[2] = {4, 4}, high[2] = {1, 1}, low[2] = {0, 0}, phase[2] = {0, 0};
    int32_t randomType = 0;
    int32_t clock = 0;
    MaterialFold fold;
};
ParamBlock materialRandomSinBlock(const MaterialRandomSinParams& p);

struct MaterialGoalKey
{
    float goal = 1;
    int32_t curve = 0; // 0 linear, 1 quarter sine, 2 power, else a jump
    float duration = 0;
    float exponent = 2;
    int32_t easeIn = 0;
    int32_t next = 1;
    int32_t jump = -1; // the key control command 0 goes to; negative: none
};
struct MaterialGoalParams // 2005 (alpha), 2011 (grey)
{
    std::vector<MaterialGoalKey> keys;
    int32_t clock = 0;
    MaterialFold fold;
};
ParamBlock materialGoalBlock(const MaterialGoalParams& p);

struct MaterialRandomGoalKey
{
    float goal[2] = {1, 1};
    int32_t curve = 0;
    float duration[2] = {0, 0};
    float exponent[2] = {2, 2};
    int32_t easeIn = 0;
    int32_t next = 1;
};
struct MaterialRandomGoalParams // 2006 (alpha), 2012 (grey)
{
    std::vector<MaterialRandomGoalKey> keys;
    int32_t randomType = 0;
    int32_t clock = 0;
    MaterialFold fold;
};
ParamBlock materialRandomGoalBlock(const MaterialRandomGoalParams& p);

struct MaterialDirKey
{
    int32_t curve = 0; // 0 linear, 1 power, else held
    float exponent = 1;
    int32_t easeIn = 0;
    float angle = 0; // degrees
    float colour[4] = {1, 1, 1, 1};
};
struct MaterialDirParams // 2014
{
    float direction[3] = {0, 0, 1};
    MaterialFold fold;
    std::vector<MaterialDirKey> keys;
};
ParamBlock materialDirBlock(const MaterialDirParams& p);

struct UVRect
{
    float x = 0, y = 0, w = 0, h = 0; // texture pixels, y downwards
    int32_t flipU = 0, flipV = 0;
};
struct UVKey
{
    int32_t rect = 0;
    int32_t interpolation = 1; // 0 hold, 1 linear, 2 power
    float duration = 0;
    float exponent = 2;
    int32_t easeIn = 0;
    int32_t next = 1;
};
struct UVSetParams // 2027
{
    int32_t resourceIndex = 0, textureIndex = 0;
    int32_t interpolate = 1;
    float scaleU = 1, scaleV = 1;
    int32_t pivot = 4; // 0 to 8
    std::vector<UVRect> rects;
    std::vector<UVKey> keys; // one key: the program picks the rectangle
};
ParamBlock uvSetBlock(const UVSetParams& p);

struct BillboardParams // 2048
{
    int32_t turnMode = 0; // 0 rotate only, 1 same up vector, 2 fixed axis
    float cameraDistance = 0;
    int32_t axis = 0; // of the fixed-axis mode
};
ParamBlock billboardBlock(const BillboardParams& p);

struct SwitchKey
{
    float minDuration = 1, maxDuration = 1;
    int32_t curve = 0; // 1 accelerating, 2 decelerating, 3 held, else linear
    float exponent = 2;
    std::vector<int32_t> weights; // percent, one per resource of the leaf
};
struct SwitchParams // 2003
{
    int32_t keyOrder = 1; // 1 cyclic, 2 random, else once through
    std::vector<SwitchKey> keys;
};
ParamBlock switchBlock(const SwitchParams& p);

} // namespace layoutgen
