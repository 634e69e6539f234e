/*
 * Builds fuzz inputs for the pooled particle, sparkling, line, tail and belt modules, each wrapped
 * around one parameter block. A family starts with a plausible parameter set that turns on many
 * features, followed by variants with extreme, empty or contradictory fields. Some variants are
 * fresh copies and others go on changing the same object, so the order of the statements decides
 * what a seed contains. The final two seeds damage finished blocks, which the parameter structs
 * cannot express.
 */
#include <cmath>
#include <cstring>
#include <limits>

#include "layout/VldRecords.h"
#include "tools/layoutgen/LayoutGenModuleFixtures.h"
#include "tools/layoutgen/LayoutGenParticles.h"
#include "tools/layoutgen/LayoutGenTails.h"

namespace layoutgen {

std::vector<Variant> effectModuleFuzzSeeds()
{
    constexpr uint32_t kQuad = 8;
    std::vector<Variant> out;
    // The block is serialised at the call, so the parameter object may be changed afterwards
    // without touching seeds already added. Flags default to 0, and a few seeds pass
    // VLD_MOM_AFTER_CALLS.
    auto add = [&](const char* name, uint32_t id, const ParamBlock& block, uint32_t flags = 0) {
        out.push_back({name, moduleFuzzInput(id, kQuad, flags, block)});
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = 1e30f;

    // Pooled particles: a running pool with keys, cells and a pre-run, and wild ones.
    PooledParticleParams pool;
    // This set is also the base of the wild and empty pools, the sparkling seeds and the damaged
    // colour list, so a change here alters all of them.
    pool.particleNum = 64;
    pool.emitNum = 3;
    pool.preRunTime = 5;
    pool.emitterShape = 3;
    pool.boxSize[0] = pool.boxSize[1] = pool.boxSize[2] = 2;
    pool.velocityMode = 1;
    pool.radialSpeedMin = 0.1f;
    pool.radialSpeedMax = 0.3f;
    pool.scaleKeyOn = 1;
    ScaleKey s0, s1, s2;
    s1.time = 5;
    s1.scale[0] = 2;
    s2.time = 5;
    pool.scaleKeys = {s0, s1, s2};
    pool.scaleLoop = 1;
    ColourKey c0, c1;
    c1.time = 10;
    c1.colour[3] = 0;
    pool.colorKeys = {c0, c1};
    pool.colorLoop = 1;
    pool.patternOn = 1;
    pool.patternDivision = 2;
    // The start cell lies above the end cell (3 to 1), so the range runs downwards.
    pool.patternStart = 3;
    pool.patternEnd = 1;
    pool.patternRandomStart = 1;
    pool.rotateMode = 3;
    pool.deleteLimit = 20;
    pool.faceMode = 2;
    add("particles_ex", 101, particleExBlock(pool), VLD_MOM_AFTER_CALLS);
    add("particles_pv", 103, particlePVBlock(pool));
    PooledParticleParams wild = pool;
    wild.particleNum = std::numeric_limits<int32_t>::max();
    wild.emitNum = std::numeric_limits<int32_t>::max();
    wild.emitInterval = 1e-3f;
    wild.preRunTime = huge;
    wild.emitLimitMode = 1;
    wild.emitLimit = nan;
    wild.faceMode = 7;
    wild.velocityMode = 9;
    wild.directionRange[4] = wild.directionRange[5] = -1;
    // The square of 65536 is 2^32, which wraps to 0 in 32 bits.
    wild.patternDivision = 65536;
    wild.patternStart = 70000;
    wild.patternEnd = 3;
    wild.widthMin = 0; // keep-aspect divides by it
    wild.keepAspect = 1;
    wild.rotationMin = huge;
    // Indexing key 1 needs the two colour keys that pool was given above.
    wild.colorKeys[1].time = 1e-30f;
    wild.colorKeys[1].colour[0] = huge;
    add("particles_ex_wild", 101, particleExBlock(wild));
    // The pattern is switched off for this seed alone; the other wild values carry over from the
    // one before.
    wild.patternOn = 0;
    add("particles_pv_wild", 103, particlePVBlock(wild));
    PooledParticleParams empty = pool;
    empty.particleNum = -1;
    // The scale keys and colorLoop stay set, so looping is requested on a colour list without
    // keys.
    empty.colorKeys.clear();
    add("particles_ex_empty", 101, particleExBlock(empty));

    SparklingParams sparks;
    sparks.particles = pool;
    sparks.interpolationMode = 2;
    sparks.emitNumMin = 1;
    sparks.emitNumMax = 4;
    add("sparkling_spline", 105, sparklingBlock(sparks), VLD_MOM_AFTER_CALLS);
    // The same object goes on from the spline seed, so the pool and the untouched fields are kept.
    sparks.interpolationMode = 1;
    sparks.emitNumMin = 5;
    // The range is reversed, and max - min (-2147483648 - 5) does not fit in 32 bits.
    sparks.emitNumMax = std::numeric_limits<int32_t>::min();
    sparks.startDelay = nan;
    sparks.nodeIndex = 1000;
    add("sparkling_wild", 105, sparklingBlock(sparks));

    LineParams lines;
    lines.polygonMode = 1;
    lines.pointNum = 8;
    lines.emitNum = 2;
    lines.emitShape = 3;
    lines.emitBox[0] = lines.emitBox[1] = 1;
    lines.velocityType = 1;
    lines.speed[1] = 0.5f;
    lines.speedRate = -0.1f;
    lines.speedClamp = 1;
    lines.colorKeys = {c0, c1};
    lines.colorLoop = 1;
    add("lines_ribbon", 102, lineBlock(lines));
    // The next seed keeps this point count and adds a negative life to it; the ones after that
    // start again from lines.
    LineParams rough = lines;
    rough.pointNum = std::numeric_limits<int32_t>::max();
    add("lines_huge_points", 102, lineBlock(rough));
    // A negative life gives a negative batch count; with that many points a slot's size times it
    // overflowed the vertex bound's product.
    rough.lineLife = -1e10f;
    add("lines_huge_points_negative_life", 102, lineBlock(rough));
    rough = lines;
    // Life over interval has no finite value here: 1e30 divided by 0.
    rough.emitInterval = 0;
    rough.lineLife = huge;
    add("lines_no_interval", 102, lineBlock(rough));
    rough = lines;
    rough.polygonMode = 0;
    // Dividing a time of 10 by this key time gives 1e39, beyond the largest float (about 3.4e38).
    rough.colorKeys[1].time = 1e-38f;
    rough.velocity[0] = nan;
    rough.velocityType = 5;
    add("lines_tiny_cycle", 102, lineBlock(rough));

    BillboardTailParams tail;
    tail.segmentNum = 16;
    tail.historyLength = 12;
    tail.useLinear = 0;
    tail.faceEachPoint = 1;
    tail.emitEndTime = 10;
    tail.fadeTime = 5;
    tail.alphaStep = 0.05f;
    tail.uvMode = 2;
    tail.fbRangeU[1] = 640;
    tail.fbRangeV[1] = 480;
    tail.cameraApproach = 1;
    add("billboard_tail", 122, billboardTailBlock(tail), VLD_MOM_AFTER_CALLS);
    BillboardTailParams broken = tail;
    broken.segmentNum = std::numeric_limits<int32_t>::max();
    broken.fadeTime = 1e-30f;
    add("billboard_tail_huge", 122, billboardTailBlock(broken));
    // The reset brings back the 16 segments, so this seed tests the empty history and negative
    // fade without the huge count.
    broken = tail;
    broken.historyLength = 0;
    broken.fadeTime = -1;
    add("billboard_tail_empty", 122, billboardTailBlock(broken));

    BlurBeltParams belt;
    belt.a.node = 0;
    belt.b.node = -1;
    belt.b.offset[1] = 2;
    belt.a.shiftMode = 2;
    belt.a.shift = 0.5f;
    belt.uvMode = 2;
    belt.emitEndTime = 8;
    belt.fadeTime = 4;
    add("blur_belt", 120, blurBeltBlock(belt), VLD_MOM_AFTER_CALLS);
    belt.fadeTime = 0;
    belt.historyLength = 1 << 20;
    add("blur_belt_wild", 120, blurBeltBlock(belt));

    NodeBeltParams chain;
    chain.frameNum = 6;
    chain.prerollFrames = 3;
    chain.cameraApproach = 0.5f;
    for (int32_t i = 0; i < 3; ++i) {
        BeltNode n;
        n.node = i;
        n.width = 1.0f + float(i);
        chain.nodes.push_back(n);
    }
    add("node_belt", 121, nodeBeltBlock(chain));
    // The three nodes and frameNum stay from the seed above until the resize below leaves node 0
    // alone, with no second node to span a belt to.
    chain.prerollFrames = std::numeric_limits<int32_t>::max();
    chain.segmentFrames = 0;
    chain.nodes.resize(1);
    add("node_belt_wild", 121, nodeBeltBlock(chain));
    chain = NodeBeltParams{};
    chain.frameNum = 3;
    chain.segmentFrames = 1;
    BeltNode far;
    far.node = std::numeric_limits<int32_t>::max();
    far.width = nan;
    // Both entries are the same, so the belt joins a node to itself, at an index of 2147483647 and
    // with a width that is not a number.
    chain.nodes = {far, far};
    add("node_belt_bad_nodes", 121, nodeBeltBlock(chain));

    // A colour list whose count runs past the chunk, and a block one word short.
    ParamBlock counted = particleExBlock(pool);
    ParamBlock past;
    past.u(0x7FFFFFFFu).u(4);
    // back() is the pointer listed last, so this hits the colour list only while particleExBlock
    // adds that list after its other pointers. Assigning a new block leaves pool and the earlier
    // seeds as they are.
    counted.pointers.back().second = std::make_shared<ParamBlock>(past);
    add("particles_ex_count_past_chunk", 101, counted);
    ParamBlock shortBlock = lineBlock(LineParams{});
    // Pointers are kept apart from the words, by word index. They are cleared along with the cut
    // so that none can refer to the word that is gone.
    shortBlock.words.resize(36);
    shortBlock.pointers.clear();
    add("lines_short", 102, shortBlock);
    return out;
}

} // namespace layoutgen
