#pragma once
// layoutgen: records of the game's configurable particle emitters: the full form (2001, 123
// words) and its twin (2041, 80 words) from one description with the fields named as the
// modules read them, and their key lists. A key is five head words (time pair, the next-key rule
// or go-on flag, the interpolation mode and its power) followed by its value pairs.
//
//     layoutgen::EmitterParams e;
//     e.scaleKeys = {layoutgen::scaleKey(10, 10, 0, 0, 0, {1, 1, 1, 1, 1, 1})};
//     layoutgen::MomDesc m = layoutgen::paramMom(2001, layoutgen::customParticleBlock(e));
#include <cstdint>
#include <vector>

#include "tools/layoutgen/LayoutGenParams.h"

namespace layoutgen {

struct EmitterKey
{
    float timeLo = 0, timeHi = 0;
    uint32_t rule = 0; // particle keys: go on; emitter keys: 0 stop, 1 next, 2 random
    uint32_t mode = 0;
    float power = 1;
    std::vector<float> values; // lo, hi pairs, then a scale key's fixed offset x, y, z
};
// Scale key: x, y, z pairs and the offset.
EmitterKey scaleKey(float timeLo, float timeHi, uint32_t rule, uint32_t mode, float power,
                    const float (&xyz)[6], const float (&offset)[3] = {0, 0, 0});
// Particle colour key: red, green, blue pairs (0 to 1).
EmitterKey colourKey(float timeLo, float timeHi, uint32_t rule, uint32_t mode, float power,
                     const float (&rgb)[6]);
// Alpha or brightness key: one pair.
EmitterKey valueKey(float timeLo, float timeHi, uint32_t rule, uint32_t mode, float power,
                    float lo, float hi);
// Emitter colour key: red, green, blue, alpha and brightness pairs.
EmitterKey emitterColourKey(float timeLo, float timeHi, uint32_t rule, uint32_t mode,
                            float power, const float (&rgbab)[10]);
ParamBlock keyList(const std::vector<EmitterKey>& keys);

struct EmitterTurn
{
    uint32_t mode = 0;
    float angle[2] = {0, 0};
    float speed[2] = {0, 0};
    float loss = 0;
    float speedFactor = 0;
};

struct EmitterParams
{
    int32_t scaleLink = 0;
    uint32_t useLeafColour = 0;
    uint32_t blendMode = 0;
    float preRunTime = 0;
    uint32_t inheritMotion = 0;
    float shareMin = 0, shareMax = 0;
    float drag = 0;
    float followDecay = 0, followSpeed = 0, followWeight = 0;
    uint32_t shape = 0;
    float centre[3] = {0, 0, 0};
    uint32_t cameraCentre = 0;
    float radius = 0;
    float box[3] = {0, 0, 0};
    uint32_t lifeDistribution = 0;
    std::vector<EmitterKey> emitterScaleKeys, emitterColourKeys, scaleKeys;
    int32_t maxCount = 16;
    float interval = 1;
    int32_t burstMin = 1, burstMax = 1;
    uint32_t stopRule = 0;
    float stopValue = 0;
    float rampUp = 0, rampDown = 0; // the twin only
    EmitterTurn turn[3];            // about X, Y, Z (the twin has Z only)
    uint32_t velocityMode = 2;
    float velocity[6] = {0, 0, 0, 0, 0, 0}; // x, y, z pairs
    float radialSpeed[2] = {0, 0};
    float acceleration[6] = {0, 0, 0, 0, 0, 0};
    uint32_t deathRule = 0;
    float life = 10;
    float lifeRange[2] = {100, 100};
    uint32_t percentTimes = 0;
    std::vector<EmitterKey> colourKeys, alphaKeys, brightKeys;
    uint32_t facing = 7;
    uint32_t fixedAxis = 0;
    float cameraDistance = 0;
    uint32_t patternOn = 0;
    int32_t resourceIndex = 0, textureIndex = 0;
    float patternTime = 0;
    uint32_t patternLoop = 0;
    int32_t patternGrid = 1, firstCell = 0, lastCell = 0;
    uint32_t patternBackwards = 0, patternRandomStart = 0;
    uint32_t modelOn = 0;
    float modelTime = 0;
    uint32_t modelLoop = 0;
    int32_t firstFrame = 0, lastFrame = 0;
    uint32_t modelBackwards = 0, modelRandomStart = 0;
    uint32_t swing = 0, swingPlane = 0;
    float swingJitter = 0, swingGravity = 0, swingRedraw[2] = {0, 0};
    float swingPeriod = 0, swingDistance = 0, swingAmplitude = 0;
    uint32_t planeOn = 0, planeNormal = 0;
    float planeDistance = 0;
    uint32_t contactResponse = 0, alignAxis = 0;
    float raise = 0, restitution = 0, friction = 0, randomPart = 0;
    uint32_t lineDensityOn = 0;
    float lineDensity = 0;
    uint32_t untexturedCopy = 0;
    uint32_t emitAllowed = 1;
    float scaleMultiplier = 1, alphaMultiplier = 1;
};

// One key of each list: scale 1, white, alpha 1, brightness 1, all held for `time`.
EmitterParams plainEmitter(float time = 100);

ParamBlock customParticleBlock(const EmitterParams& p);
ParamBlock particleSystemBlock(const EmitterParams& p);

} // namespace layoutgen
