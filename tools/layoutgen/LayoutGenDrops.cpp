/*
 * Packs drop and ripple parameters into flat word records and builds fuzz seeds from them. Fields
 * are appended by chained calls, so the order of the calls is the record's layout, and the ripple
 * record reaches its two key lists through pointer words. The seed writer sets up one working
 * parameter set per module, then copies it and spoils a few fields each time, so a change to rain
 * or splash also reaches the seeds derived from it. The last seeds swap list blocks or write raw
 * words, and so depend on the word positions and record sizes used above them.
 */
#include "tools/layoutgen/LayoutGenDrops.h"

#include <cstdio>
#include <limits>
#include <memory>

#include "tools/layoutgen/LayoutGenModuleFixtures.h"

namespace layoutgen {

ParamBlock dropParticleBlock(const DropParams& p)
{
    ParamBlock b;
    b.f(p.centre[0]).f(p.centre[1]).f(p.centre[2]).u(p.cameraCentre);
    b.f(p.box[0]).f(p.box[1]).f(p.box[2]);
    b.f(p.width[0]).f(p.width[1]).f(p.length[0]).f(p.length[1]).u(p.keepProportion);
    b.s(p.blendMode).s(p.count).f(p.speed[0]).f(p.speed[1]).f(p.alpha);
    // These zeros hold the place of words 17 to 20. Seventeen words come before them (17 * 4 =
    // 68), and dropping one would shift the last six fields and leave the record shorter than its
    // 27 words.
    b.u(0).u(0).u(0).u(0); // 68 to 80: not read
    b.f(p.factor[0]).f(p.factor[1]).f(p.tiltRange[0]).f(p.tiltRange[1]).f(p.tiltX).f(p.tiltY);
    return b;
}

// The array references accept braced lists of up to four numbers. A shorter list is filled up with
// zeros, so {1, 1, 1} would give an alpha of 0.
RippleColourKey rippleColourKey(float duration, const float (&splash)[4], const float (&ring)[4])
{
    RippleColourKey k;
    k.duration = duration;
    for (int i = 0; i < 4; ++i) {
        k.splash[i] = splash[i];
        k.ring[i] = ring[i];
    }
    return k;
}

// Each key becomes a block of its own, and countedList joins them into the block behind a pointer
// word: word 18 for the sizes, word 28 for the colours. A list takes one word here whatever its
// length, so the record keeps its 39 words.
ParamBlock rippleParticleBlock(const RippleParams& p)
{
    std::vector<ParamBlock> sizes, colours;
    for (const RippleSizeKey& k : p.sizeKeys)
        sizes.push_back(ParamBlock().f(k.duration).f(k.x).f(k.y).f(k.tension).f(k.continuity)
                            .f(k.bias).f(k.easeTo).f(k.easeFrom));
    for (const RippleColourKey& k : p.colourKeys) {
        ParamBlock c;
        // The constant 0 fills word 5 of the key, so the ring colour starts at word 6 and a key
        // takes ten words.
        c.f(k.duration).f(k.splash[0]).f(k.splash[1]).f(k.splash[2]).f(k.splash[3]).f(0);
        c.f(k.ring[0]).f(k.ring[1]).f(k.ring[2]).f(k.ring[3]);
        colours.push_back(c);
    }
    ParamBlock b;
    b.s(p.shape).s(p.worldPlacement).f(p.centre[0]).f(p.centre[1]).f(p.centre[2]);
    b.u(p.cameraCentre).f(p.radius).f(p.box[0]).f(p.box[1]).f(p.box[2]);
    b.f(p.splashWidth[0]).f(p.splashWidth[1]).f(p.splashHeight[0]).f(p.splashHeight[1]);
    b.f(p.ringSize[0]).f(p.ringSize[1]).u(p.keepProportion).s(p.sizeKeysOn);
    b.ptr(countedList(sizes));
    b.s(p.blendMode).s(p.count).f(p.interval).s(p.perBurst).s(p.stopRule).f(p.stopValue);
    b.s(p.deathRule).f(p.life).f(p.preRun);
    b.ptr(countedList(colours));
    b.s(p.patternOn).s(p.resourceIndex).s(p.textureIndex).f(p.frameTime).u(p.patternLoop);
    b.s(p.grid).s(p.firstCell).s(p.lastCell).s(p.backwards).u(p.randomStart);
    return b;
}

void appendDropSeeds(std::vector<Variant>& out)
{
    constexpr uint32_t kQUAD = 8;
    auto add = [&](const std::string& name, uint32_t id, const ParamBlock& block) {
        out.push_back({name, moduleFuzzInput(id, kQUAD, 0, block)});
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();

    DropParams rain;
    rain.count = 64;
    rain.speed[0] = -0.5f;
    rain.speed[1] = -0.2f;
    rain.width[1] = 2;
    rain.keepProportion = 1;
    rain.tiltX = 30;
    rain.factor[1] = 3;
    rain.alpha = 0.5f;
    add("game_drops", 2031, dropParticleBlock(rain));
    DropParams camera = rain;
    camera.cameraCentre = 1;
    camera.centre[2] = 5;
    camera.tiltY = -100;
    // Both ends are 40, so the range has no width and a fraction taken across it would divide by
    // zero.
    camera.tiltRange[0] = camera.tiltRange[1] = 40;
    add("game_drops_camera", 2031, dropParticleBlock(camera));
    DropParams wildDrops = rain;
    wildDrops.count = 1000000000;
    wildDrops.speed[1] = 1e30f;
    wildDrops.box[1] = nan;
    wildDrops.width[0] = 0;
    wildDrops.tiltX = 1e30f;
    wildDrops.alpha = nan;
    add("game_drops_wild", 2031, dropParticleBlock(wildDrops));

    RippleParams splash;
    splash.box[0] = splash.box[2] = 4;
    splash.count = 32;
    splash.interval = 0.5f;
    splash.perBurst = 3;
    // A pre-run of 2 spans four intervals of 0.5; at 3 per burst that makes 12, still below the
    // count of 32.
    splash.preRun = 2;
    splash.life = 3;
    splash.sizeKeysOn = 1;
    splash.sizeKeys = {{0, 1, 1}, {2, 3, 5}};
    splash.colourKeys = {rippleColourKey(0, {1, 1, 1, 1}, {0, 0, 1, 1}),
                         rippleColourKey(1, {1, 0, 0, 1}, {0, 1, 0, 0.5f}),
                         rippleColourKey(2, {0, 0, 0, 0}, {1.2f, 0, 0, 0})};
    splash.patternOn = 1;
    splash.grid = 2;
    splash.lastCell = 3;
    splash.patternLoop = 1;
    splash.randomStart = 1;
    add("game_ripples", 2030, rippleParticleBlock(splash));
    RippleParams spline = splash;
    spline.shape = 1;
    spline.radius = 2;
    spline.cameraCentre = 1;
    spline.worldPlacement = 1;
    spline.sizeKeys = {{0, 1, 1, 0.5f, 0, 0, 0, 0}, {1, 2, 2, 0, 0, 0, 1, 1}, {1, 1, 3}};
    spline.stopRule = 1;
    spline.stopValue = 10.5f;
    spline.deathRule = 2;
    spline.backwards = 1;
    // The cell range runs from high to low here (3 to 1), on top of the backwards flag.
    spline.firstCell = 3;
    spline.lastCell = 1;
    add("game_ripples_spline", 2030, rippleParticleBlock(spline));
    RippleParams wildRipples = splash;
    wildRipples.count = std::numeric_limits<int32_t>::max();
    wildRipples.perBurst = std::numeric_limits<int32_t>::max();
    wildRipples.interval = 1e-30f;
    wildRipples.preRun = 1e30f;
    // The square of 70000 is 4900000000, more than 32 bits can hold.
    wildRipples.grid = 70000;
    wildRipples.stopValue = nan;
    wildRipples.life = nan;
    wildRipples.sizeKeys = {{nan, 1e30f, -1e30f}, {0, nan, 1}};
    wildRipples.colourKeys = {rippleColourKey(nan, {nan, 1e30f, -1e30f, 2}, {0, 0, 0, 0}),
                              rippleColourKey(-1, {0, 0, 0, 0}, {0, 0, 0, 0})};
    add("game_ripples_wild", 2030, rippleParticleBlock(wildRipples));
    RippleParams tinyStep = splash;
    // 1e9 / 0.00011 is about 9e12 steps. A float clock advanced by this interval would even stop
    // at 2048, where half the spacing between floats (0.000122) is larger than the step.
    tinyStep.interval = 0.00011f;
    tinyStep.preRun = 1e9f;
    add("game_ripples_endless_prerun", 2030, rippleParticleBlock(tinyStep));
    RippleParams oneSizeKey = splash;
    oneSizeKey.sizeKeysOn = 2;
    // With one key there is no second one to interpolate towards, though sizeKeysOn is still set.
    oneSizeKey.sizeKeys = {{1, 1, 1}};
    add("game_ripples_one_size_key", 2030, rippleParticleBlock(oneSizeKey));

    // Key lists whose count claims a million keys and whose array lies outside the chunk.
    for (uint32_t word : {18u, 28u}) {
        // The block is built anew in each round, so a seed has one broken list and the other stays
        // intact.
        ParamBlock block = rippleParticleBlock(splash);
        ParamBlock broken;
        broken.u(1000000).u(0x7FFFFFF0u);
        // Pointers are found by their word index, so 18 and 28 must follow any change to the field
        // order in rippleParticleBlock; an index that matches nothing would leave the seed
        // undamaged without notice.
        for (auto& pointer : block.pointers)
            if (pointer.first == word)
                pointer.second = std::make_shared<ParamBlock>(broken);
        // The buffer can be local and reused because add takes a std::string, which copies the
        // text.
        char name[48];
        std::snprintf(name, sizeof name, "game_ripples_broken_list_%u", unsigned(word));
        add(name, 2030, block);
    }

    // Zero and wild records.
    const uint32_t wildWords[] = {0x7FC00000u, 0xFFFFFFF0u, 0x7FFFFFFFu, 0x80000000u,
                                  0x4F000000u, 0xFFFFFFFFu, 0x00010000u, 0x7F800000u};
    const struct
    {
        // The word counts must equal what the two block writers append: 27 for drops, 39 for
        // ripples.
        uint32_t id, words;
    } shapes[] = {{2031, 27}, {2030, 39}};
    for (const auto& shape : shapes) {
        ParamBlock zero, bad;
        for (uint32_t w = 0; w < shape.words; ++w) {
            zero.u(0);
            // The id shifts the start in the table: 2031 % 8 is 7 and 2030 % 8 is 6, so the two
            // records begin with different words. The ripple list words 18 and 28 get plain
            // numbers here, with no block attached.
            bad.u(wildWords[(w + shape.id) % (sizeof wildWords / sizeof wildWords[0])]);
        }
        char name[48];
        std::snprintf(name, sizeof name, "game_%u_zero", unsigned(shape.id));
        add(name, shape.id, zero);
        std::snprintf(name, sizeof name, "game_%u_wild", unsigned(shape.id));
        add(name, shape.id, bad);
    }
}

} // namespace layoutgen
