#include "tools/layoutgen/LayoutGenCarEffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/layoutgen/LayoutGenParams.h"
#include "tools/layoutgen/LayoutGenPlaySeeds.h"
#include "tools/layoutgen/LayoutGenResource.h"
#include "tools/scenegen/SceneGen.h"

namespace layoutgen {
// Named, not anonymous: the unity build puts this file beside the other writers.
namespace car_effect_tables {

enum class Form : uint8_t { CUSTOM, SYSTEM };

struct EmitterRow
{
    const char* stem;
    float trunkLength;
    int32_t branchId;
    bool autoStart;
    int32_t code;
    Form form;
    const char* look;
};

#define GAME_STEM(stem, folders)
#define GAME_LEAF(stem, first, last, branch, leaf, lists)
#define GAME_MOM(stem, first, last, branch, leaf, code, record, count)
#define GAME_TEXT(stem, index, text)
#define GAME_EMITTER(stem, trunkLength, branchId, autoStart, code, form, look) \
    {#stem, trunkLength, branchId, autoStart != 0, code, Form::form, #look},
const EmitterRow kEMITTERS[] = {
#include "tools/layoutgen/GameLayouts.def"
};
#undef GAME_STEM
#undef GAME_LEAF
#undef GAME_MOM
#undef GAME_TEXT
#undef GAME_EMITTER

constexpr uint32_t kKIND_QUAD = 8;
constexpr uint32_t kSLOT_TEXTURE = 0;
constexpr uint32_t kTEXTURE_SIDE = 16;

// A white disc with a soft edge: particles read as round puffs, drops and flames.
std::vector<uint32_t> softDisc()
{
    std::vector<uint32_t> texels(kTEXTURE_SIDE * kTEXTURE_SIDE);
    const float half = 0.5f * float(kTEXTURE_SIDE);
    for (uint32_t y = 0; y < kTEXTURE_SIDE; ++y)
        for (uint32_t x = 0; x < kTEXTURE_SIDE; ++x) {
            const float dx = (float(x) + 0.5f - half) / half, dy = (float(y) + 0.5f - half) / half;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float a = std::clamp(1.5f * (1.0f - r), 0.0f, 1.0f);
            texels[y * kTEXTURE_SIDE + x] = (uint32_t(a * 255.0f) << 24) | 0x00FFFFFFu;
        }
    return texels;
}

Bytes discScene(const std::string& name)
{
    scenegen::SceneSpec spec;
    spec.name = name;
    spec.shapeHeaders = 0;
    spec.bones = 0;
    spec.textureSize = kTEXTURE_SIDE;
    spec.textureTexels.push_back(softDisc());
    return scenegen::writeScene(spec);
}

void keysOf(EmitterParams& p, float life, float scaleFrom, float scaleTo, const float (&rgb)[6],
            float alphaFrom, float alphaTo)
{
    p.life = life;
    p.lifeRange[0] = 80;
    p.lifeRange[1] = 100;
    p.scaleKeys = {scaleKey(0, 0, 1, 0, 1, {scaleFrom, scaleFrom, scaleFrom, scaleFrom, 1, 1}),
                   scaleKey(life, life, 0, 0, 1, {scaleTo, scaleTo, scaleTo, scaleTo, 1, 1})};
    p.colourKeys = {colourKey(life, life, 0, 0, 1, rgb)};
    p.alphaKeys = {valueKey(0, 0, 1, 0, 1, alphaFrom, alphaFrom),
                   valueKey(life, life, 0, 0, 1, alphaTo, alphaTo)};
}

// Whether the leaf keeps the turn and scale its owner places it with (else translation only).
// The flame's owner turns it half a turn and scales it to a tenth; the aura's takes the body's
// turn times the driver's size factor; the splash's the body's turn at each wheel, so that the
// water is thrown back behind the car. The smoke rises straight up from a wheel whose matrix
// spins with it, so it keeps the translation alone.
bool keepsPlacementTurn(const char* look)
{
    for (const char* turned : {"AURA", "AFTER_FIRE", "SPLASH_COLUMN", "SPLASH_DROPLET"})
        if (std::strcmp(look, turned) == 0)
            return true;
    return false;
}

} // namespace car_effect_tables

EmitterParams carEffectLook(const std::string& look)
{
    using namespace car_effect_tables;
    EmitterParams p = plainEmitter(1000);
    p.facing = 7;
    p.velocityMode = 0;
    if (look == "AURA") {
        // A glow around the car, its colours written by the effect box every frame.
        p.shape = 1;
        p.radius = 2.4f;
        p.blendMode = 1;
        p.interval = 1;
        p.burstMin = 2;
        p.burstMax = 3;
        p.maxCount = 64;
        keysOf(p, 20, 0.6f, 0.2f, {0.0f, 0.1f, 0.4f, 0.5f, 1.0f, 1.0f}, 0.6f, 0.0f);
    } else if (look == "AFTER_FIRE") {
        // Under the effect's tenth scale: puffs of 0.25 to 0.1, thrown about a metre back.
        p.shape = 0;
        p.radius = 0.5f;
        p.blendMode = 1;
        p.interval = 1;
        p.burstMin = 3;
        p.burstMax = 4;
        p.maxCount = 64;
        p.velocity[4] = 0.8f;
        p.velocity[5] = 1.4f;
        keysOf(p, 8, 2.5f, 1.0f, {1.0f, 1.0f, 0.45f, 0.6f, 0.1f, 0.15f}, 1.0f, 0.2f);
    } else if (look == "SPLASH_COLUMN") {
        // Water thrown up and back behind the wheel, falling again.
        p.shape = 0;
        p.radius = 0.15f;
        p.interval = 1;
        p.burstMin = 2;
        p.burstMax = 3;
        p.maxCount = 96;
        p.velocity[2] = 0.06f;
        p.velocity[3] = 0.12f;
        p.velocity[4] = -0.12f;
        p.velocity[5] = -0.05f;
        p.acceleration[2] = -0.006f;
        p.acceleration[3] = -0.006f;
        keysOf(p, 18, 0.35f, 0.9f, {0.8f, 0.9f, 0.85f, 0.95f, 0.9f, 1.0f}, 0.4f, 0.0f);
    } else if (look == "SPLASH_DROPLET") {
        p.shape = 0;
        p.radius = 0.2f;
        p.interval = 2;
        p.burstMin = 1;
        p.burstMax = 2;
        p.maxCount = 48;
        p.velocity[0] = -0.1f;
        p.velocity[1] = 0.1f;
        p.velocity[2] = 0.05f;
        p.velocity[3] = 0.1f;
        p.acceleration[2] = -0.008f;
        p.acceleration[3] = -0.008f;
        keysOf(p, 14, 0.12f, 0.12f, {0.85f, 0.95f, 0.9f, 1.0f, 0.95f, 1.0f}, 0.8f, 0.2f);
    } else if (look == "SMOKE" || look == "SMOKE_TRAIL") {
        const bool trail = look == "SMOKE_TRAIL";
        p.shape = 0;
        p.radius = 0.2f;
        p.interval = 5;
        p.burstMin = 1;
        p.burstMax = 2;
        p.maxCount = 96;
        p.velocity[2] = 0.01f;
        p.velocity[3] = 0.03f;
        keysOf(p, trail ? 40.0f : 60.0f, 0.4f, trail ? 1.6f : 2.4f,
               {0.7f, 0.8f, 0.7f, 0.8f, 0.7f, 0.8f}, 0.7f, 0.0f);
    }
    return p;
}

std::vector<std::string> carEffectStems()
{
    using namespace car_effect_tables;
    std::vector<std::string> stems;
    for (const EmitterRow& e : kEMITTERS)
        if (std::find(stems.begin(), stems.end(), e.stem) == stems.end())
            stems.push_back(e.stem);
    return stems;
}

std::vector<GameLayoutFile> carEffectLayouts(const std::string& dataDir)
{
    using namespace car_effect_tables;
    std::vector<GameLayoutFile> files;
    for (const std::string& stem : carEffectStems()) {
        TrunkDesc trunk;
        for (const EmitterRow& e : kEMITTERS) {
            if (stem != e.stem)
                continue;
            trunk.length = e.trunkLength;
            auto branch = std::find_if(trunk.branches.begin(), trunk.branches.end(),
                                       [&](const BranchDesc& b) { return b.branchId == e.branchId; });
            if (branch == trunk.branches.end()) {
                BranchDesc b;
                b.branchId = e.branchId;
                b.flags = e.autoStart ? 0x01u : 0x00u;
                LeafDesc leaf;
                leaf.kind = kKIND_QUAD;
                leaf.nearMin = 1.0f;
                leaf.lists[0] = {int32_t(kSLOT_TEXTURE)};
                leaf.momLists.push_back(MomListDesc{});
                b.leaves.push_back(leaf);
                trunk.branches.push_back(b);
                branch = trunk.branches.end() - 1;
            }
            if (keepsPlacementTurn(e.look))
                branch->leaves[0].keepRotation = 1;
            const EmitterParams look = carEffectLook(e.look);
            MomDesc mom = paramMom(e.form == Form::CUSTOM ? 2001 : 2041,
                                   e.form == Form::CUSTOM ? customParticleBlock(look)
                                                          : particleSystemBlock(look));
            mom.controlId = e.code;
            branch->leaves[0].momLists[0].moms.push_back(mom);
        }
        VldDesc desc;
        desc.trunks = {trunk};
        const std::vector<ResourceDesc> resources = {
            {"particle", discScene(stem + "_particle"), 600}};
        files.push_back({dataDir + "/VELOTRA/EFX/" + stem, writePlayingVld(desc, LeafMaking{}),
                         writeVlr(resources)});
    }
    return files;
}

} // namespace layoutgen
