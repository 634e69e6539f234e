/*
 * Turns plain parameter structs into the word blocks of modules 101, 102, 103 and 105. Each scalar
 * is appended as one word, so the order of the chained calls is itself the layout and moving a
 * call shifts the words after it. Key lists become blocks of their own, reached through a pointer
 * word in the parent. Modules 101 and 103 go through one helper for their common run, while 105
 * spells out its sequence because it leaves fields out in between.
 */
#include "tools/layoutgen/LayoutGenParticles.h"

#include "tools/scenegen/SceneGen.h"

namespace layoutgen {
namespace {

// A key is eight words: the time, two scales and five shape values. An empty vector still yields a
// list block, so the parent's pointer word is set even when scaleKeyOn is 0.
ParamBlock scaleKeyList(const std::vector<ScaleKey>& keys)
{
    std::vector<ParamBlock> items;
    for (const ScaleKey& k : keys) {
        ParamBlock b;
        b.f(k.time).f(k.scale[0]).f(k.scale[1]);
        for (float v : k.shape)
            b.f(v);
        items.push_back(b);
    }
    return countedList(items);
}

// A key is five words: the time and four colour values, all floats.
ParamBlock colourKeyList(const std::vector<ColourKey>& keys)
{
    std::vector<ParamBlock> items;
    for (const ColourKey& k : keys) {
        ParamBlock b;
        b.f(k.time);
        for (float v : k.colour)
            b.f(v);
        items.push_back(b);
    }
    return countedList(items);
}

// Appends 58 words to whatever b already holds, so positions depend on the caller's head. The
// scale key pointer is word 16 in module 103's block and word 23 in module 101's, after its seven
// head words.
void sharedRun(ParamBlock& b, const PooledParticleParams& p)
{
    b.u(p.emitterShape).u(p.worldPosition);
    for (float v : p.emitterCenter)
        b.f(v);
    b.u(p.cameraRelative).f(p.sphereRadius);
    for (float v : p.boxSize)
        b.f(v);
    b.f(p.widthMin).f(p.widthMax).f(p.heightMin).f(p.heightMax).u(p.keepAspect);
    b.u(p.scaleKeyOn).ptr(scaleKeyList(p.scaleKeys)).u(p.scaleLoop).u(p.useLeafColor);
    b.u(p.blendMode).s(p.particleNum).f(p.emitInterval).s(p.emitNum).u(p.emitLimitMode);
    b.f(p.emitLimit).f(p.rotationMin).f(p.rotationMax).s(p.rotateMode).u(p.velocityMode);
    for (float v : p.velocityRange)
        b.f(v);
    b.f(p.radialSpeedMin).f(p.radialSpeedMax);
    for (float v : p.accelerationRange)
        b.f(v);
    b.u(p.deleteMode).f(p.deleteLimit).f(p.preRunTime).ptr(colourKeyList(p.colorKeys));
    b.u(p.colorLoop).u(p.patternOn).s(p.resourceIndex).s(p.surfaceIndex).f(p.patternFrameTime);
    b.u(p.patternLoop).s(p.patternDivision).s(p.patternStart).s(p.patternEnd);
    b.u(p.patternDirection).u(p.patternRandomStart);
}

} // namespace

Bytes cellTextureStream(const std::string& name)
{
    scenegen::SceneSpec spec;
    spec.name = name;
    // Without shapes and bones the scene carries just the texture, whose sixteen texels fill its 4
    // x 4 surface.
    spec.shapeHeaders = 0;
    spec.bones = 0;
    spec.textures = 1;
    spec.textureSize = 4;
    spec.textureTexels = {std::vector<uint32_t>(std::begin(kCellTexels), std::end(kCellTexels))};
    return scenegen::writeScene(spec);
}

std::vector<ResourceDesc> cellTextureResources()
{
    std::vector<ResourceDesc> r = moduleResources();
    // Replaces the data alone, so the slot keeps its name and virtual id.
    r[kMODULE_SLOT_TEXTURE].data = cellTextureStream("cellTexture");
    return r;
}

ParamBlock particleExBlock(const PooledParticleParams& p)
{
    ParamBlock b;
    // The head is 1 + 6 words, which with the 58 shared ones makes 65.
    b.u(p.faceMode);
    for (float v : p.directionRange)
        b.f(v);
    sharedRun(b, p);
    return b;
}

ParamBlock particlePVBlock(const PooledParticleParams& p)
{
    ParamBlock b;
    sharedRun(b, p);
    return b;
}

// Of the particle fields, the emitter shape, position and box, the camera flag, emitInterval,
// emitNum, preRunTime and module 101's own fields are not written, so setting them changes nothing
// here.
ParamBlock sparklingBlock(const SparklingParams& s)
{
    const PooledParticleParams& p = s.particles;
    ParamBlock b;
    b.u(s.interpolationMode).f(s.startDelay).s(s.emitNumMin).s(s.emitNumMax).s(s.nodeIndex);
    for (float v : s.nodeOffset)
        b.f(v);
    b.f(p.widthMin).f(p.widthMax).f(p.heightMin).f(p.heightMax).u(p.keepAspect);
    b.u(p.scaleKeyOn).ptr(scaleKeyList(p.scaleKeys)).u(p.scaleLoop).u(p.useLeafColor);
    b.u(p.blendMode).s(p.particleNum).u(p.emitLimitMode).f(p.emitLimit);
    b.f(p.rotationMin).f(p.rotationMax).s(p.rotateMode).u(p.velocityMode);
    for (float v : p.velocityRange)
        b.f(v);
    b.f(p.radialSpeedMin).f(p.radialSpeedMax);
    for (float v : p.accelerationRange)
        b.f(v);
    b.u(p.deleteMode).f(p.deleteLimit).ptr(colourKeyList(p.colorKeys)).u(p.colorLoop);
    b.u(p.patternOn).s(p.resourceIndex).s(p.surfaceIndex).f(p.patternFrameTime);
    b.u(p.patternLoop).s(p.patternDivision).s(p.patternStart).s(p.patternEnd);
    b.u(p.patternDirection).u(p.patternRandomStart);
    return b;
}

ParamBlock lineBlock(const LineParams& p)
{
    ParamBlock b;
    b.u(p.polygonMode).s(p.pointNum).s(p.emitShape);
    for (float v : p.emitPosition)
        b.f(v);
    b.u(p.cameraRelative).f(p.emitRadius);
    for (float v : p.emitBox)
        b.f(v);
    b.f(p.lineWidth).s(p.surfaceIndex).s(p.blendMode).f(p.emitEndTime).f(p.emitInterval);
    b.f(p.lineLife).s(p.emitNum).s(p.velocityType);
    for (float v : p.velocity)
        b.f(v);
    b.f(p.speed[0]).f(p.speed[1]);
    for (float v : p.accel)
        b.f(v);
    // The colour list pointer is word 35, after 33 words of scalars and the two speed words.
    b.f(p.speedRate).s(p.speedClamp).ptr(colourKeyList(p.colorKeys)).u(p.colorLoop);
    return b;
}

} // namespace layoutgen
