#pragma once
// layoutgen: records of the game's falling drops (2031, 27 words) and ripples (2030, 39 words,
// with a size key list and a colour key list), the fields named as the modules read them.
//
//     layoutgen::RippleParams r;
//     r.colourKeys = {layoutgen::rippleColourKey(0, {1, 1, 1, 1}, {1, 1, 1, 1})};
//     layoutgen::MomDesc m = layoutgen::paramMom(2030, layoutgen::rippleParticleBlock(r));
#include <cstdint>
#include <vector>

#include "tools/layoutgen/LayoutGenParams.h"

namespace layoutgen {

struct DropParams
{
    float centre[3] = {0, 0, 0};
    uint32_t cameraCentre = 0;
    float box[3] = {4, 10, 4};
    float width[2] = {1, 1};
    float length[2] = {2, 2};
    uint32_t keepProportion = 0;
    int32_t blendMode = 0;
    int32_t count = 8;
    float speed[2] = {1, 1};
    float alpha = 1;
    float factor[2] = {1, 1}; // width factors at the tilt range's low and high ends
    float tiltRange[2] = {0, 90};
    float tiltX = 0, tiltY = 0; // degrees
};
ParamBlock dropParticleBlock(const DropParams& p);

struct RippleSizeKey
{
    float duration = 0;
    float x = 1, y = 1;
    float tension = 0, continuity = 0, bias = 0, easeTo = 0, easeFrom = 0;
};
struct RippleColourKey
{
    float duration = 0;
    float splash[4] = {1, 1, 1, 1}; // red, green, blue, alpha (0 to 1)
    float ring[4] = {1, 1, 1, 1};
};
RippleColourKey rippleColourKey(float duration, const float (&splash)[4],
                                const float (&ring)[4]);

struct RippleParams
{
    int32_t shape = 2; // 1 sphere surface, 2 box volume, 3 box surface, else ball
    int32_t worldPlacement = 0;
    float centre[3] = {0, 0, 0};
    uint32_t cameraCentre = 0;
    float radius = 0;
    float box[3] = {0, 0, 0};
    float splashWidth[2] = {1, 1};
    float splashHeight[2] = {1, 1};
    float ringSize[2] = {1, 1};
    uint32_t keepProportion = 0;
    int32_t sizeKeysOn = 0;
    std::vector<RippleSizeKey> sizeKeys;
    int32_t blendMode = 0;
    int32_t count = 16;
    float interval = 1;
    int32_t perBurst = 1;
    int32_t stopRule = 0;
    float stopValue = 0;
    int32_t deathRule = 0;
    float life = 10;
    float preRun = 0;
    std::vector<RippleColourKey> colourKeys{RippleColourKey{}};
    int32_t patternOn = 0;
    int32_t resourceIndex = 0, textureIndex = 0;
    float frameTime = 1;
    uint32_t patternLoop = 0;
    int32_t grid = 1, firstCell = 0, lastCell = 0;
    int32_t backwards = 0;
    uint32_t randomStart = 0;
};
ParamBlock rippleParticleBlock(const RippleParams& p);

// Fuzz seeds of both: fixtures of their features, huge counts and times, not-a-number fields,
// damaged key lists, and zero and wild records.
void appendDropSeeds(std::vector<Variant>& out);

} // namespace layoutgen
