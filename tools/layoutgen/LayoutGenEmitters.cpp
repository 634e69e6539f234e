/*
 * Writes one description of a particle emitter in the two record layouts the game's modules read,
 * and builds named fuzz inputs from such records. The key helpers make single keys, keyList packs
 * them into a counted list, and customParticleBlock and particleSystemBlock write the fields word
 * by word. A field is identified only by its position in the record, so the order of calls in
 * those two writers is the format itself. appendEmitterSeeds starts from plainEmitter, changes
 * fields and hands the blocks to moduleFuzzInput. It then does the same for material, UV,
 * billboard and switch records, and for records filled with zeros or extreme words.
 */
#include "tools/layoutgen/LayoutGenEmitters.h"

#include "tools/layoutgen/LayoutGenLeafModules.h"

#include <cstdio>
#include <limits>

#include "tools/layoutgen/LayoutGenModuleFixtures.h"

namespace layoutgen {

namespace {

// Common maker behind the four public key functions, which differ in how many values they pass:
// nine for a scale key, six for a colour, two for a single value, ten for an emitter colour.
// Nothing in the key names its kind, so it must be put in the list that expects that number of
// values.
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

// Adds seven words per turn. The full form writes three turns, 21 words in all; the twin writes
// turn[2] alone.
ParamBlock& turnFields(ParamBlock& b, const EmitterTurn& t)
{
    return b.u(t.mode).f(t.angle[0]).f(t.angle[1]).f(t.speed[0]).f(t.speed[1]).f(t.loss)
        .f(t.speedFactor);
}

// v must hold at least n floats. The block is returned so that the caller can go on chaining after
// an array.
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
    // The offset goes after the three pairs, so with the five head words a scale key takes 14
    // words.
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
    // The ten values and the five head words make a key of 15 words.
    return key(timeLo, timeHi, rule, mode, power, std::vector<float>(rgbab, rgbab + 10));
}

// Makes each key a block of its own before joining them. The number of values is not written, so a
// reader has to know it from the list: 14 words a key for scale, 11 for particle colour, 7 for
// alpha or brightness, 15 for emitter colour.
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

// The base most emitter seeds start from. Both ends of each pair are equal, the times included, so
// a draw between them has one outcome. A default EmitterParams has all six lists empty and would
// be written with six null words instead.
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
    // Both outcomes take one word of the record, so an empty list does not shift the fields behind
    // it.
    return keys.empty() ? b.null() : b.ptr(keyList(keys));
}

// Writes the 123 words of the full form. Inserting, dropping or moving one call shifts every later
// word, and also breaks the word index used for the broken list in appendEmitterSeeds and the
// length in its table of shapes.
ParamBlock customParticleBlock(const EmitterParams& p)
{
    ParamBlock b;
    b.s(p.scaleLink).u(p.useLeafColour).u(p.blendMode).f(p.preRunTime).u(p.inheritMotion)
        .f(p.shareMin).f(p.shareMax).f(p.drag).f(p.followDecay).f(p.followSpeed)
        .f(p.followWeight).u(p.shape);
    floatsOf(b, p.centre, 3).u(p.cameraCentre).f(p.radius);
    // The two zeros fill words that no field of EmitterParams supplies. They must stay, because
    // the three list pointers have to land on words 23, 24 and 25, counted from zero.
    floatsOf(b, p.box, 3).u(p.lifeDistribution).u(0).u(0);
    listOrNull(b, p.emitterScaleKeys);
    listOrNull(b, p.emitterColourKeys);
    listOrNull(b, p.scaleKeys);
    // The ramp times are written here too, so these eight words match the same run in the twin.
    b.s(p.maxCount).f(p.interval).s(p.burstMin).s(p.burstMax).u(p.stopRule).f(p.stopValue)
        .f(p.rampUp).f(p.rampDown);
    for (const EmitterTurn& t : p.turn)
        turnFields(b, t);
    b.u(p.velocityMode);
    floatsOf(b, p.velocity, 6);
    // The zero after the radial speed pair is another word without a field; both forms have it.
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

// Writes the 80 words of the twin. It is not a prefix of the full form: the pre-run, motion,
// share, follow, swing, plane and line density fields have no words here, and lifeDistribution
// stands beside percentTimes instead of after the box. A field common to both forms has to be kept
// in step by hand.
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

// Appends to out and leaves its earlier entries alone. The emitter variants are copies of one
// another, so a change to full also reaches stick, twin and wild.
void appendEmitterSeeds(std::vector<Variant>& out)
{
    constexpr uint32_t kQUAD = 8, kMODEL = 0;
    // The block is turned into an input at once, so a parameter struct may be changed or reused
    // after the call without affecting a seed already added.
    auto add = [&](const std::string& name, uint32_t id, uint32_t kind, const ParamBlock& block) {
        out.push_back({name, moduleFuzzInput(id, kind, 0, block)});
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // Switches on many optional features together, so that one record carries nonzero settings for
    // most of them at once.
    EmitterParams full = plainEmitter(10);
    full.radius = 2;
    full.velocityMode = 1;
    full.radialSpeed[0] = 0.1f;
    full.radialSpeed[1] = 0.5f;
    full.acceleration[2] = -0.05f;
    full.acceleration[3] = -0.01f;
    full.interval = 0.5f;
    full.burstMin = 1;
    full.burstMax = 4;
    full.maxCount = 40;
    full.swing = 1;
    full.swingPlane = 3;
    full.swingJitter = 20;
    full.swingRedraw[0] = 1;
    full.swingRedraw[1] = 3;
    full.swingPeriod = 4;
    full.swingDistance = 5;
    full.swingAmplitude = 1;
    full.planeOn = 1;
    full.planeDistance = -2;
    full.contactResponse = 2;
    full.restitution = 60;
    full.friction = 20;
    full.randomPart = 10;
    full.lineDensityOn = 1;
    full.lineDensity = 2;
    full.inheritMotion = 1;
    full.followWeight = 50;
    full.followSpeed = 1;
    full.facing = 4;
    full.patternOn = 1;
    full.patternGrid = 2;
    full.lastCell = 3;
    full.patternTime = 1;
    full.patternLoop = 1;
    full.patternRandomStart = 1;
    full.untexturedCopy = 1;
    full.cameraCentre = 1;
    full.turn[0].mode = 2;
    full.turn[0].speed[1] = 30;
    full.turn[0].speedFactor = 50;
    full.turn[2].mode = 1;
    full.turn[2].speed[1] = 90;
    full.percentTimes = 1;
    // A second key behind the plain one. Its pairs run from 0 to 1, the whole range of each
    // channel.
    full.colourKeys.push_back(colourKey(100, 100, 1, 3, 2, {0, 1, 0, 1, 0, 1}));
    add("game_emitter_full", 2001, kQUAD, customParticleBlock(full));
    EmitterParams stick = full;
    stick.facing = 3;
    stick.contactResponse = 1;
    stick.alignAxis = 2;
    stick.raise = 0.5f;
    stick.shape = 3;
    stick.box[0] = stick.box[1] = stick.box[2] = 3;
    stick.deathRule = 1;
    add("game_emitter_stick", 2001, kQUAD, customParticleBlock(stick));
    // Starts again from full, not from stick. The swing, plane, follow and line density settings
    // it inherits never reach the record, since particleSystemBlock does not write them.
    EmitterParams twin = full;
    twin.rampUp = 3;
    twin.rampDown = 2;
    twin.stopRule = 2;
    twin.stopValue = 20;
    twin.facing = 2;
    twin.fixedAxis = 1;
    // Adds 15 keys to the two copied from full, 17 in all. The mode runs through 0 to 4 three
    // times: i = 7 gives times 7 and 8 with mode 2.
    for (int i = 0; i < 15; ++i)
        twin.colourKeys.push_back(colourKey(float(i), float(i + 1), 1, uint32_t(i % 5), 2,
                                            {0, 1, 0, 1, 0, 1}));
    add("game_emitter_twin", 2041, kQUAD, particleSystemBlock(twin));
    EmitterParams models = plainEmitter(10);
    // The model fields are set in both forms and go with a leaf of kind kMODEL, where the other
    // emitter seeds use kQUAD.
    models.modelOn = 1;
    models.lastFrame = 2;
    models.modelTime = 1;
    add("game_emitter_model_leaf", 2001, kMODEL, customParticleBlock(models));
    add("game_emitter_twin_model_leaf", 2041, kMODEL, particleSystemBlock(models));

    // Keeps the features of full switched on, so the extreme numbers below land in fields whose
    // switches are set.
    EmitterParams wild = full;
    wild.maxCount = 1000000000;
    wild.burstMax = std::numeric_limits<int32_t>::max();
    wild.interval = 0;
    wild.patternGrid = 70000;
    wild.lastCell = std::numeric_limits<int32_t>::max();
    wild.life = nan;
    wild.lifeDistribution = 1;
    wild.radius = 1e30f;
    wild.lineDensity = 1e30f;
    wild.cameraDistance = nan;
    wild.swingPeriod = 0;
    wild.swingDistance = nan;
    // turn[2] is chosen because it is the one turn both forms write, so these values appear in
    // both wild seeds.
    wild.turn[2].speed[1] = 1e30f;
    wild.turn[2].loss = -1e30f;
    wild.scaleKeys = {scaleKey(nan, 1e30f, 1, 9, nan, {nan, 1e30f, -1e30f, 0, 0, nan})};
    // Both keys have zero times, and their rules are 2 and 1, so neither carries the stop rule 0.
    wild.emitterColourKeys = {emitterColourKey(0, 0, 2, 2, -5, {nan, 2, -1, 1e30f, 0, 0, 0, 0, 0, 0}),
                              emitterColourKey(0, 0, 1, 3, nan, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1})};
    add("game_emitter_wild", 2001, kQUAD, customParticleBlock(wild));
    add("game_emitter_twin_wild", 2041, kQUAD, particleSystemBlock(wild));
    EmitterParams plane = plainEmitter(10);
    plane.planeOn = 1;
    // The one odd value in an otherwise plain emitter, which ties whatever this seed shows to the
    // plane normal.
    plane.planeNormal = 9;
    add("game_emitter_plane_normal_9", 2001, kQUAD, customParticleBlock(plane));

    // A key list whose count claims a million keys and whose array lies outside the chunk.
    ParamBlock block = customParticleBlock(plainEmitter(10));
    ParamBlock broken;
    // The address is written with u, not ptr, so it is a bare number with no block behind it.
    broken.u(1000000).u(0x7FFFFFF0u);
    // Word 25, counted from zero, is scaleKeys in the full form: 23 words come first, then the two
    // emitter lists at 23 and 24. The index has to follow any change to the start of
    // customParticleBlock.
    block.pointers.push_back({25, std::make_shared<ParamBlock>(broken)});
    add("game_emitter_broken_list", 2001, kQUAD, block);

    // The colour, UV, billboard and switch modules: fixtures and damaged keys.
    auto goalKey = [](float goal, int32_t curve, float duration, int32_t next) {
        MaterialGoalKey k;
        k.goal = goal;
        k.curve = curve;
        k.duration = duration;
        k.next = next;
        k.jump = 0;
        return k;
    };
    MaterialGoalParams goal;
    // The second key names itself as next, so following the links from key 0 ends on key 1 and
    // stays there.
    goal.keys = {goalKey(0, 0, 10, 1), goalKey(1, 2, 5, 1)};
    add("game_material_goal", 2011, kQUAD, materialGoalBlock(goal));
    MaterialGoalParams tiny;
    // One duration is tiny but not zero and the other is not a number, so dividing by them gives
    // huge or undefined results rather than a plain division by zero.
    tiny.keys = {goalKey(0, 0, 1e-30f, 1), goalKey(1, 9, nan, 1)};
    tiny.clock = 1;
    tiny.fold.blendMode = 1;
    add("game_material_goal_tiny", 2005, kQUAD, materialGoalBlock(tiny));
    MaterialRandomGoalParams randomGoal;
    randomGoal.keys.resize(1);
    randomGoal.keys[0].goal[0] = 0;
    randomGoal.keys[0].curve = 1;
    randomGoal.keys[0].duration[0] = 1;
    randomGoal.keys[0].duration[1] = 4;
    randomGoal.keys[0].exponent[0] = 1;
    randomGoal.keys[0].exponent[1] = 3;
    randomGoal.keys[0].easeIn = 1;
    randomGoal.randomType = 3;
    add("game_material_random_goal", 2012, kQUAD, materialRandomGoalBlock(randomGoal));
    MaterialSinParams sine;
    // A zero period together with a phase that is not a number.
    sine.period = 0;
    sine.high = 1;
    sine.low = 0;
    sine.phase = nan;
    sine.clock = 7;
    sine.fold = {1, 2};
    add("game_material_sin", 2009, kQUAD, materialSinBlock(sine));
    MaterialRandomSinParams randomSine;
    randomSine.period[0] = 1;
    randomSine.period[1] = 4;
    randomSine.high[0] = 0.5f;
    randomSine.high[1] = 1;
    randomSine.low[0] = 0;
    randomSine.low[1] = 0.5f;
    randomSine.phase[0] = 0;
    randomSine.phase[1] = 360;
    randomSine.randomType = 3;
    randomSine.clock = 1;
    randomSine.fold = {0, 9};
    add("game_material_random_sin", 2010, kQUAD, materialRandomSinBlock(randomSine));
    MaterialDirParams dir;
    dir.direction[2] = 1;
    dir.keys.resize(2);
    dir.keys[0].angle = 30;
    dir.keys[0].colour[1] = dir.keys[0].colour[2] = 0;
    // Replaces the whole second key, while the first keeps its defaults except for the angle and
    // two colour channels.
    dir.keys[1] = {1, nan, 1, 30, {0, 0, 1, 1}};
    add("game_material_dir", 2014, kQUAD, materialDirBlock(dir));
    add("game_db_access", 2047, kQUAD, ParamBlock().u(0x10002).s(-1));
    add("game_billboard", 2048, kQUAD, billboardBlock({0, 2, 0}));
    add("game_billboard_axis", 2048, kQUAD, billboardBlock({2, nan, 1}));
    SwitchParams flicker;
    flicker.keyOrder = 2;
    // The second key holds the damaged values: a NaN, and the pair -7 and 200 where the first key
    // has 50 and 50.
    flicker.keys = {{1, 3, 1, 2, {50, 50}}, {0, 0, 2, nan, {-7, 200}}};
    add("game_switch", 2003, kQUAD, switchBlock(flicker));
    // A key list whose only key ends after its first word.
    add("game_switch_short_key", 2003, kQUAD,
        ParamBlock().s(1).ptr(countedList({ParamBlock().f(1e30f)})));

    auto uvKey = [](int32_t rect, int32_t interpolation, float duration, int32_t next) {
        UVKey k;
        k.rect = rect;
        k.interpolation = interpolation;
        k.duration = duration;
        k.easeIn = 1;
        k.next = next;
        return k;
    };
    UVSetParams uv;
    uv.resourceIndex = 0;
    uv.textureIndex = 1;
    uv.interpolate = 1;
    uv.pivot = 4;
    uv.rects = {{0, 0, 2, 2, 0, 0}, {1, 1, 3, 3, 1, 1}};
    // The third key names rect 7 although two rects are listed. Keys 0 and 1 both lead on to key
    // 1, so the links from key 0 do not pass through it.
    uv.keys = {uvKey(0, 1, 3, 1), uvKey(1, 2, 2, 1), uvKey(7, 9, 0, 0)};
    add("game_uv_keys", 2027, kQUAD, uvSetBlock(uv));
    UVSetParams uvWild;
    uvWild.resourceIndex = -1;
    uvWild.textureIndex = 99999;
    uvWild.interpolate = 1;
    uvWild.scaleU = nan;
    uvWild.scaleV = 1e30f;
    uvWild.pivot = 12;
    uvWild.rects = {{nan, 1e30f, -5, 0, 1, 1}};
    // The one key has index 0, yet it names key 1 as next and rect -3.
    uvWild.keys = {uvKey(-3, 1, nan, 1)};
    add("game_uv_one_key_wild", 2027, kQUAD, uvSetBlock(uvWild));

    // Zero and wild records.
    const uint32_t wildWords[] = {0x7FC00000u, 0xFFFFFFF0u, 0x7FFFFFFFu, 0x80000000u,
                                  0x4F000000u, 0xFFFFFFFFu, 0x00010000u, 0x7F800000u};
    // Length in words of each record. 123 and 80 must match what the two emitter writers produce.
    // Ids 2006, 2007 and 2008 get their seeds only here.
    const struct
    {
        uint32_t id, words;
    } shapes[] = {{2001, 123}, {2041, 80}, {2003, 2},  {2005, 4},  {2006, 5},  {2007, 3},
                  {2008, 5},   {2009, 7},  {2010, 12}, {2011, 4},  {2012, 5},  {2014, 6},
                  {2027, 8},   {2047, 2},  {2048, 3}};
    for (const auto& shape : shapes) {
        const uint32_t id = shape.id, words = shape.words;
        // The longest name, with a ten-digit id, takes 20 characters and the terminator.
        char name[48];
        ParamBlock zero, bad;
        for (uint32_t w = 0; w < words; ++w) {
            zero.u(0);
            // Starting at the id shifts the pattern between records: 2003 takes entries 3 and 4,
            // while 2047 takes entry 7 and wraps round to entry 0. List words are filled the same
            // way, as bare numbers.
            bad.u(wildWords[(w + id) % (sizeof wildWords / sizeof wildWords[0])]);
        }
        std::snprintf(name, sizeof name, "game_%u_zero", unsigned(id));
        add(name, id, kQUAD, zero);
        std::snprintf(name, sizeof name, "game_%u_wild", unsigned(id));
        add(name, id, kQUAD, bad);
    }
}

} // namespace layoutgen
