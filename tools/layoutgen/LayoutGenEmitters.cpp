#include "tools/layoutgen/LayoutGenEmitters.h"

namespace layoutgen {

namespace {

EmitterKey key(float timeLo, float timeHi, uint32_t rule, uint32_t mode, float power,
               std::vector<float> values)
{
    EmitterKey k;
    k.timeLo = timeLo;
    k.timeHi = timeHi;
    k.rule = rule;
    k.mode = mode;
    k.power = power;
    k.values = std::move(values);
    return k;
}

ParamBlock& turnFields(ParamBlock& b, const EmitterTurn& t)
{
    return b.u(t.mode).f(t.angle[0]).f(t.angle[1]).f(t.speed[0]).f(t.speed[1]).f(t.loss)
        .f(t.speedFactor);
}

ParamBlock& floatsOf(ParamBlock& b, const float* v, int n)
{
    for (int i = 0; i < n; ++i)
        b.f(v[i]);
    return b;
}

} // namespace

EmitterKey scaleKey(float timeLo, float timeHi, uint32_t rule, uint32_t mode, float power,
                    const float (&xyz)[6], const float (&offset)[3])
{
    return key(timeLo, timeHi, rule, mode, power,
               {xyz[0], xyz[1], xyz[2], xyz[3], xyz[4], xyz[5], offset[0], offset[1], offset[2]});
}

EmitterKey colourKey(float timeLo, float timeHi, uint32_t rule, uint32_t mode, float power,
                     const float (&rgb)[6])
{
    return key(timeLo, timeHi, rule, mode, power, {rgb[0], rgb[1], rgb[2], rgb[3], rgb[4], rgb[5]});
}

EmitterKey valueKey(float timeLo, float timeHi, uint32_t rule, uint32_t mode, float power,
                    float lo, float hi)
{
    return key(timeLo, timeHi, rule, mode, power, {lo, hi});
}

EmitterKey emitterColourKey(float timeLo, float timeHi, uint32_t rule, uint32_t mode,
                            float power, const float (&rgbab)[10])
{
    return key(timeLo, timeHi, rule, mode, power, std::vector<float>(rgbab, rgbab + 10));
}

ParamBlock keyList(const std::vector<EmitterKey>& keys)
{
    std::vector<ParamBlock> items;
    for (const EmitterKey& k : keys) {
        ParamBlock b;
        b.f(k.timeLo).f(k.timeHi).u(k.rule).u(k.mode).f(k.power);
        for (float v : k.values)
            b.f(v);
        items.push_back(b);
    }
    return countedList(items);
}

EmitterParams plainEmitter(float time)
{
    EmitterParams p;
    p.emitterScaleKeys = {scaleKey(time, time, 0, 0, 1, {1, 1, 1, 1, 1, 1})};
    p.emitterColourKeys = {emitterColourKey(time, time, 0, 0, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1})};
    p.scaleKeys = {scaleKey(time, time, 0, 0, 1, {1, 1, 1, 1, 1, 1})};
    p.colourKeys = {colourKey(time, time, 0, 0, 1, {1, 1, 1, 1, 1, 1})};
    p.alphaKeys = {valueKey(time, time, 0, 0, 1, 1, 1)};
    p.brightKeys = {valueKey(time, time, 0, 0, 1, 1, 1)};
    return p;
}

// An empty key list is a null pointer word: the module reads no keys.
static ParamBlock& listOrNull(ParamBlock& b, const std::vector<EmitterKey>& keys)
{
    return keys.empty() ? b.null() : b.ptr(keyList(keys));
}

ParamBlock customParticleBlock(const EmitterParams& p)
{
    ParamBlock b;
    b.s(p.scaleLink).u(p.useLeafColour).u(p.blendMode).f(p.preRunTime).u(p.inheritMotion)
        .f(p.shareMin).f(p.shareMax).f(p.drag).f(p.followDecay).f(p.followSpeed)
        .f(p.followWeight).u(p.shape);
    floatsOf(b, p.centre, 3).u(p.cameraCentre).f(p.radius);
    floatsOf(b, p.box, 3).u(p.lifeDistribution).u(0).u(0);
    listOrNull(b, p.emitterScaleKeys);
    listOrNull(b, p.emitterColourKeys);
    listOrNull(b, p.scaleKeys);
    b.s(p.maxCount).f(p.interval).s(p.burstMin).s(p.burstMax).u(p.stopRule).f(p.stopValue)
        .f(p.rampUp).f(p.rampDown);
    for (const EmitterTurn& t : p.turn)
        turnFields(b, t);
    b.u(p.velocityMode);
    floatsOf(b, p.velocity, 6);
    floatsOf(b, p.radialSpeed, 2).u(0);
    floatsOf(b, p.acceleration, 6).u(p.deathRule).f(p.life);
    floatsOf(b, p.lifeRange, 2).u(p.percentTimes);
    listOrNull(b, p.colourKeys);
    listOrNull(b, p.alphaKeys);
    listOrNull(b, p.brightKeys);
    b.u(p.facing).u(p.fixedAxis).f(p.cameraDistance).u(p.patternOn).s(p.resourceIndex)
        .s(p.textureIndex).f(p.patternTime).u(p.patternLoop).s(p.patternGrid).s(p.firstCell)
        .s(p.lastCell).u(p.patternBackwards).u(p.patternRandomStart).u(p.modelOn)
        .f(p.modelTime).u(p.modelLoop).s(p.firstFrame).s(p.lastFrame).u(p.modelBackwards)
        .u(p.modelRandomStart).u(p.swing).u(p.swingPlane).f(p.swingJitter).f(p.swingGravity)
        .f(p.swingRedraw[0]).f(p.swingRedraw[1]).f(p.swingPeriod).f(p.swingDistance)
        .f(p.swingAmplitude).u(p.planeOn).u(p.planeNormal).f(p.planeDistance)
        .u(p.contactResponse).u(p.alignAxis).f(p.raise).f(p.restitution).f(p.friction)
        .f(p.randomPart).u(p.lineDensityOn).f(p.lineDensity).u(p.untexturedCopy)
        .u(p.emitAllowed).f(p.scaleMultiplier).f(p.alphaMultiplier);
    return b;
}

ParamBlock particleSystemBlock(const EmitterParams& p)
{
    ParamBlock b;
    b.s(p.scaleLink).u(p.useLeafColour).u(p.blendMode).f(p.drag).u(p.shape);
    floatsOf(b, p.centre, 3).u(p.cameraCentre).f(p.radius);
    floatsOf(b, p.box, 3);
    listOrNull(b, p.emitterScaleKeys);
    listOrNull(b, p.emitterColourKeys);
    listOrNull(b, p.scaleKeys);
    b.s(p.maxCount).f(p.interval).s(p.burstMin).s(p.burstMax).u(p.stopRule).f(p.stopValue)
        .f(p.rampUp).f(p.rampDown);
    turnFields(b, p.turn[2]).u(p.velocityMode);
    floatsOf(b, p.velocity, 6);
    floatsOf(b, p.radialSpeed, 2).u(0);
    floatsOf(b, p.acceleration, 6).u(p.deathRule).f(p.life);
    floatsOf(b, p.lifeRange, 2).u(p.lifeDistribution).u(p.percentTimes);
    listOrNull(b, p.colourKeys);
    listOrNull(b, p.alphaKeys);
    listOrNull(b, p.brightKeys);
    b.u(p.facing).u(p.fixedAxis).f(p.cameraDistance).u(p.patternOn).s(p.resourceIndex)
        .s(p.textureIndex).f(p.patternTime).u(p.patternLoop).s(p.patternGrid).s(p.firstCell)
        .s(p.lastCell).u(p.patternBackwards).u(p.patternRandomStart).u(p.modelOn)
        .f(p.modelTime).u(p.modelLoop).s(p.firstFrame).s(p.lastFrame).u(p.modelBackwards)
        .u(p.modelRandomStart).u(p.untexturedCopy).u(p.emitAllowed).f(p.scaleMultiplier)
        .f(p.alphaMultiplier);
    return b;
}

} // namespace layoutgen
