/*
 * Builds small layouts that put modules on a single leaf, and the fuzz inputs that describe such
 * layouts as plain words. moduleDesc assembles one trunk, branch and leaf; the moduleVld family
 * adjusts that description and hands it to writePlayingVld. On the fuzz side, moduleFuzzInput
 * flattens a block tree into words whose pointers already hold final layout offsets,
 * readModuleFuzzInput splits the input again, and moduleFuzzVld rebuilds the layout those offsets
 * belong to. Both sides therefore have to agree on moduleFuzzParamOffset for the same id, kind,
 * flags and word count.
 */
#include "tools/layoutgen/LayoutGenModuleFixtures.h"
#include "tools/layoutgen/LayoutGenDrops.h"
#include "tools/layoutgen/LayoutGenEmitters.h"

#include "tools/layoutgen/LayoutGenGameModules.h"
#include "tools/layoutgen/LayoutGenModelModules.h"
#include "tools/layoutgen/LayoutGenMotion.h"
#include "tools/layoutgen/LayoutGenMotionSet.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "core/nuvoset/ByteOrder.h"
#include "layout/VldRecords.h"
#include "layout/VlkDataInst.h"
#include "tools/layoutgen/LayoutGenPlaySeeds.h"
#include "tools/layoutgen/LayoutGenTails.h"

namespace layoutgen {
namespace {

constexpr uint32_t kKIND_FONT = 4;
constexpr uint32_t kKIND_QUAD = 8;
// Module id, leaf kind, record flags and parameter count: 16 bytes before the first block word.
constexpr uint32_t kHEADER_WORDS = 4;

// Fills the resource lists by leaf kind, since a module finds its texture, table, motion or model
// through them. A kind not handled below keeps its lists as LeafDesc makes them. All modules go
// into one list, in the order given.
LeafDesc moduleLeaf(const std::vector<MomDesc>& moms, uint32_t kind)
{
    LeafDesc leaf;
    leaf.kind = kind;
    leaf.nearMin = 1.0f; // one leaf a batch
    if (kind == kKIND_QUAD)
        leaf.lists[0] = {int32_t(kMODULE_SLOT_TEXTURE)};
    else if (kind == kKIND_FONT)
        leaf.lists[0] = {int32_t(kMODULE_SLOT_TABLE)};
    // Model, camera, screen and light leaves: the motion for the motion set (a model's morph
    // list too).
    if (kind == 0 || (kind >= 5 && kind <= 7))
        leaf.lists[1] = {int32_t(kMODULE_SLOT_MOTION)};
    if (kind == 0)
        leaf.lists[2] = {int32_t(kMODULE_SLOT_MOTION)};
    // A model leaf's own model: motionSetResources' "mover" (no slot of moduleResources).
    if (kind == 0)
        leaf.lists[0] = {int32_t(kMOTION_SET_SLOT_MODEL)};
    MomListDesc list;
    list.listId = 1;
    list.moms = moms;
    leaf.momLists = {list};
    return leaf;
}

VldDesc moduleDesc(const std::vector<MomDesc>& moms, uint32_t kind)
{
    BranchDesc branch;
    branch.flags = 0x01;
    branch.branchId = 1;
    branch.leaves.push_back(moduleLeaf(moms, kind));
    TrunkDesc trunk;
    trunk.branches = {branch};
    VldDesc desc;
    desc.trunks = {trunk};
    return desc;
}

// Writes one word in host byte order, or nothing when the word would run past the end of the
// bytes. memcpy is used because the place need not be aligned for a uint32_t.
void putWord(Bytes& bytes, uint32_t at, uint32_t value)
{
    if (at + 4 <= bytes.size())
        std::memcpy(bytes.data() + at, &value, 4);
}

} // namespace

Bytes moduleVld(const MomDesc& mom, uint32_t kind)
{
    return writePlayingVld(moduleDesc({mom}, kind), LeafMaking{});
}

Bytes moduleVld(const std::vector<MomDesc>& moms, uint32_t kind)
{
    return writePlayingVld(moduleDesc(moms, kind), LeafMaking{});
}

Bytes moduleVldListing(const std::vector<MomDesc>& moms, uint32_t entries)
{
    VldDesc desc = moduleDesc(moms, kKIND_QUAD);
    // Replaces the one-entry list that moduleLeaf made; with entries 2 the texture slot is named
    // twice, with 0 the list is empty.
    desc.trunks[0].branches[0].leaves[0].lists[0] =
        std::vector<int32_t>(entries, int32_t(kMODULE_SLOT_TEXTURE));
    return writePlayingVld(desc, LeafMaking{});
}

Bytes moduleVldOnQuad(const std::vector<MomDesc>& moms, const float (&quad)[4])
{
    VldDesc desc = moduleDesc(moms, kKIND_QUAD);
    for (int i = 0; i < 4; ++i)
        desc.trunks[0].branches[0].leaves[0].quad[i] = quad[i];
    return writePlayingVld(desc, LeafMaking{});
}

// Writes all words as the block first, so that the words behind the block also land in the chunk,
// and only then lowers or raises the stored count to paramNum. With no words there is no block to
// find, and the count stays as the writer left it.
Bytes moduleFuzzVld(uint32_t id, uint32_t kind, uint32_t flags, uint32_t paramNum,
                    const std::vector<uint32_t>& words)
{
    MomDesc mom;
    mom.typeId = id;
    mom.flags = flags;
    mom.param = words;
    Bytes bytes = writePlayingVld(moduleDesc({mom}, kind), LeafMaking{});
    // The record's count says how much of the words is the block; the rest lies behind it.
    if (!words.empty()) {
        const uint32_t block = moduleFuzzParamOffset(id, kind, flags, uint32_t(words.size()));
        // The module record is 28 bytes long and ends where the block starts, with its count at
        // byte 20; a block at 200 has its count at 192. If the block was not found the offset is
        // 0, the sum wraps to 0xFFFFFFF8, and putWord's bounds test leaves the bytes alone.
        putWord(bytes, block - 4 * 7 + 20, paramNum);
    }
    return bytes;
}

// Builds a throwaway layout of the same shape and reads the offset from its loaded record, so no
// layout arithmetic is repeated here. The words are zeros because only their number matters for
// the place. Returns 0 when the module cannot be reached.
uint32_t moduleFuzzParamOffset(uint32_t id, uint32_t kind, uint32_t flags, uint32_t words)
{
    // The writer puts the block right behind its module record; found on a loaded copy.
    MomDesc mom;
    mom.typeId = id;
    mom.flags = flags;
    // At least one word, so that there is a block whose offset can be read.
    mom.param.assign(words ? words : 1u, 0u);
    AlignedImage image(writePlayingVld(moduleDesc({mom}, kind), LeafMaking{}));
    VlkDataInst data(image.chunk(), image.size, false);
    // The selection goes from trunk to branch to leaf to module, each step within the one before;
    // the short circuit stops at the first that fails.
    if (!data.SetCurrentTrunkData(0) || !data.SetCurrentBranchData(0)
        || !data.SetCurrentLeafData(0) || !data.SetCurrentMomData(uint32_t(-1), 0)
        || !data._pCurrentMom)
        return 0;
    return data._pCurrentMom->param;
}

// Lays a block out with its children behind it and stores each child's offset in its pointer word.
// With base 100, three words and a pointer in word 1 to a two-word child, the child starts at 112,
// word 1 becomes 112 and the result has five words. A block pointed to twice is written twice, and
// the blocks must not form a cycle, as the recursion would not end.
std::vector<uint32_t> flattenBlock(const ParamBlock& block, uint32_t base)
{
    std::vector<uint32_t> out = block.words;
    for (const auto& [index, target] : block.pointers) {
        // The index is tested against the block's own words, not the grown output, so a pointer
        // left over after the block was cut short cannot overwrite a child's word. A skipped
        // pointer word keeps the value it had.
        if (!target || index >= block.words.size() || target->words.empty())
            continue;
        const uint32_t at = base + uint32_t(out.size()) * 4;
        const std::vector<uint32_t> child = flattenBlock(*target, at);
        out[index] = at;
        out.insert(out.end(), child.begin(), child.end());
    }
    return out;
}

Bytes moduleFuzzInput(uint32_t id, uint32_t kind, uint32_t flags, const ParamBlock& block)
{
    // Two passes: the length does not depend on the base, so the first pass at base 0 gives the
    // total needed to find the real base, and the second writes the true offsets.
    const uint32_t total = uint32_t(flattenBlock(block, 0).size());
    const std::vector<uint32_t> words =
        flattenBlock(block, moduleFuzzParamOffset(id, kind, flags, total));
    Bytes out(4 * (kHEADER_WORDS + words.size()));
    // The count covers the top block alone, while the words that follow include its children. A
    // three-word block with a two-word child gives a count of 3 and an input of 36 bytes.
    const uint32_t header[kHEADER_WORDS] = {id, kind, flags, block.size()};
    for (uint32_t i = 0; i < kHEADER_WORDS; ++i)
        nuvo::storeLE<uint32_t>(out.data() + 4 * i, header[i]);
    for (size_t i = 0; i < words.size(); ++i)
        nuvo::storeLE<uint32_t>(out.data() + 4 * (kHEADER_WORDS + i), words[i]);
    return out;
}

// Fails on a null argument or fewer than 16 bytes and then leaves out untouched. Exactly 16 bytes
// succeed with no words. One to three trailing bytes are dropped: 22 bytes give one word. The old
// words are cleared, so one case object can be reused.
bool readModuleFuzzInput(const uint8_t* data, size_t size, ModuleFuzzCase* out)
{
    if (!data || !out || size < 4 * kHEADER_WORDS)
        return false;
    out->id = nuvo::loadLE<uint32_t>(data);
    out->kind = nuvo::loadLE<uint32_t>(data + 4);
    out->flags = nuvo::loadLE<uint32_t>(data + 8);
    out->paramNum = nuvo::loadLE<uint32_t>(data + 12);
    out->words.clear();
    for (size_t at = 4 * kHEADER_WORDS; at + 4 <= size; at += 4)
        out->words.push_back(nuvo::loadLE<uint32_t>(data + at));
    return true;
}

// Each group starts from a working set of parameters and then changes a few fields, often in the
// same object, so a later seed also carries the earlier settings. Moving a line between two add
// calls changes the seeds after it.
std::vector<Variant> moduleFuzzSeeds()
{
    std::vector<Variant> out;
    auto add = [&](const char* name, uint32_t id, uint32_t kind, const ParamBlock& block,
                   uint32_t flags = 0) {
        out.push_back({name, moduleFuzzInput(id, kind, flags, block)});
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();

    TexScreenParams screen;
    const float xs[4] = {-20, -20, 20, 20}, ys[4] = {20, -20, 20, -20};
    for (int k = 0; k < 4; ++k) {
        screen.corners[k].x0 = xs[k];
        screen.corners[k].y0 = ys[k];
        // The corners move outwards to twice their distance, from 20 to 40 on each axis, by time
        // 30.
        screen.corners[k].x1 = xs[k] * 2;
        screen.corners[k].y1 = ys[k] * 2;
        screen.corners[k].moveEnd = 30;
        screen.corners[k].fadeEnd = 20;
    }
    screen.uScroll = 0.1f;
    screen.scrollEnd = -1;
    add("screen_quad", 611, kKIND_QUAD, texScreenBlock(screen));
    TexScreenParams wild = screen;
    wild.stateCode = 9;
    wild.anchorMode = 1;
    wild.uScroll = nan;
    wild.vScroll = 1e30f;
    wild.corners[0].x1 = nan;
    // The span between these two limits is 4294967295, which does not fit a signed 32-bit integer.
    wild.corners[1].moveStart = std::numeric_limits<int32_t>::min();
    wild.corners[1].moveEnd = std::numeric_limits<int32_t>::max();
    wild.corners[2].colourTo[0] = 1e20f;
    wild.cornerMissing[3] = true;
    add("screen_quad_wild", 611, kKIND_QUAD, texScreenBlock(wild));

    FontSetParams line;
    line.text = 1;
    line.shadow = 1;
    add("font_set", 1000, kKIND_FONT, fontSetBlock(line));
    line.text = 99;
    line.opacity = nan;
    line.scaleX = 1e30f;
    add("font_set_bad_text", 1000, kKIND_FONT, fontSetBlock(line));

    TextBoxParams box;
    box.text = 4;
    box.alignment = 4;
    box.palette = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}},
                   {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}};
    add("text_box", 1001, kKIND_FONT, textBoxBlock(box));
    box.alignment = -7;
    // Position and width both sit at the largest int32_t, so their sum lies outside that type.
    box.width = std::numeric_limits<int32_t>::max();
    box.x = std::numeric_limits<int32_t>::max();
    box.scaleY = nan;
    add("text_box_huge", 1001, kKIND_FONT, textBoxBlock(box));

    TextBoxEasyParams easy;
    easy.text = 1;
    easy.frameKind = 1;
    easy.frame[3] = 128;
    easy.palette = {{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}};
    add("text_box_easy", 1002, kKIND_FONT, textBoxEasyBlock(easy));
    easy.frameKind = 2;
    easy.words = 18;
    add("text_box_easy_old", 1002, kKIND_FONT, textBoxEasyBlock(easy));

    ParticleParams particles;
    particles.count = 64;
    particles.life = 30;
    particles.velocity[1] = 0.1f;
    particles.velocityRange[0] = 0.05f;
    particles.windMode = 1;
    particles.windLoop = 1;
    WindSetting wind;
    wind.x[1] = 0.2f;
    wind.duration[0] = 5;
    wind.duration[1] = 10;
    wind.curve = 1;
    WindSetting gust = wind;
    gust.source = 0;
    gust.accumulate = 1;
    gust.curve = 2;
    gust.power[1] = 3;
    particles.winds = {wind, gust};
    Emitter left, right;
    left.translate[0] = -1;
    right.translate[0] = 1;
    right.rotate[2] = 90;
    particles.emitters = {left, right};
    add("particles_wind", 100, kKIND_QUAD, particleBlock(particles));
    // A copy, so the plain seed's values stay in every field not named below; the count becomes
    // 16777216.
    ParticleParams storm = particles;
    storm.count = 1 << 24;
    storm.winds[0].duration[0] = storm.winds[0].duration[1] = -3.0f;
    storm.winds[1].duration[0] = nan;
    storm.winds[1].source = 3;
    storm.cellTable = 77;
    storm.rotationPattern = 99;
    storm.emitters[0].rotate[1] = 1e30f;
    add("particles_storm", 100, kKIND_QUAD, particleBlock(storm), VLD_MOM_AFTER_CALLS);

    ThunderParams bolt;
    bolt.segments = 24;
    bolt.groups = 3;
    bolt.groupRepeat = 1;
    bolt.positionInterval = 2;
    bolt.colourInterval = 3;
    bolt.startSection = 4;
    bolt.endSection = 4;
    bolt.middle.jitter[0] = 0.5f;
    bolt.middle.range[0] = 0.3f;
    bolt.widthRange = 0.5f;
    ThunderKey a, b, c;
    a.position[0] = -10;
    b.time = 0.5f;
    b.position[1] = 3;
    b.range[1] = 1;
    b.space = 2;
    c.time = 1;
    c.position[0] = 10;
    c.space = -1;
    bolt.keys = {a, b, c};
    add("thunder", 600, kKIND_QUAD, thunderBlock(bolt), VLD_MOM_AFTER_CALLS);
    ThunderParams wrong = bolt;
    wrong.groups = 0;
    add("thunder_no_group", 600, kKIND_QUAD, thunderBlock(wrong));
    wrong = bolt;
    // The largest uint32_t: one more than this many segments wraps to 0.
    wrong.segments = 0xFFFFFFFFu;
    add("thunder_segments_wrap", 600, kKIND_QUAD, thunderBlock(wrong));
    wrong = bolt;
    wrong.keys[1].time = nan;
    wrong.keys[2].space = 12;
    wrong.cameraOffset = 1e30f;
    wrong.endSection = 0xFFFFFFF0u;
    add("thunder_wild_keys", 600, kKIND_QUAD, thunderBlock(wrong));

    // Damaged placements: a list whose count runs past the chunk, an offset past its end.
    ParamBlock counted = thunderBlock(bolt);
    // Two words that claim 2147483647 entries. The block takes the place of the last list through
    // a new shared pointer, so the old list itself is not altered.
    ParamBlock huge;
    huge.u(0x7FFFFFFFu).u(4);
    counted.pointers.back().second = std::make_shared<ParamBlock>(huge);
    add("thunder_count_past_chunk", 600, kKIND_QUAD, counted);
    ParamBlock outside = texScreenBlock(screen);
    // The pointers have to go first, since flattenBlock would otherwise put valid offsets back
    // into words 14 to 17, the four corner pointers.
    outside.pointers.clear();
    for (uint32_t w = 14; w < 18; ++w)
        outside.words[w] = 0xFFFFFFF0u;
    add("screen_offsets_outside", 611, kKIND_QUAD, outside);
    // A block one word short of each module's, and a module on a leaf of the wrong kind.
    ParamBlock shortBlock = fontSetBlock(FontSetParams{});
    shortBlock.words.resize(11);
    add("font_set_short", 1000, kKIND_FONT, shortBlock);
    add("text_box_on_quad_leaf", 1001, kKIND_QUAD, textBoxBlock(TextBoxParams{}));
    add("thunder_on_font_leaf", 600, kKIND_FONT, thunderBlock(bolt));
    for (Variant& v : effectModuleFuzzSeeds())
        out.push_back(std::move(v));
    // The value-motion modules.
    appendMotionSeeds(out);
    appendMotionSetSeeds(out);
    // The game's own modules.
    appendGameModuleSeeds(out);
    appendEmitterSeeds(out);
    // Drops and ripples.
    appendDropSeeds(out);
    appendModelModuleSeeds(out);
    return out;
}

Bytes moduleVldFrom(const std::vector<MomDesc>& moms, uint32_t kind, float branchStart)
{
    VldDesc desc = moduleDesc(moms, kind);
    // The start is set on the finished description, so everything but the branch's start matches
    // moduleVld.
    desc.trunks[0].branches[0].start = branchStart;
    return writePlayingVld(desc, LeafMaking{});
}

} // namespace layoutgen
