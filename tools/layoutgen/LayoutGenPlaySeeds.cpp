#include "tools/layoutgen/LayoutGenPlaySeeds.h"

#include "layout/VldRecords.h"
#include "layout/VlkDataInst.h"
#include "layout/adaptor/ZrBase.h"
#include "tools/layoutgen/LayoutGenModules.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

namespace layoutgen {
namespace {

void putFloat(Bytes& bytes, size_t at, float value)
{
    const uint32_t word = floatWord(value);
    std::memcpy(bytes.data() + at, &word, 4);
}

// Offsets of every leaf control the data instance reaches, found on a solved copy (solving
// rewrites pointer words only, so the offsets hold for the written image).
std::vector<size_t> leafControlOffsets(const Bytes& bytes)
{
    AlignedImage image(bytes);
    VlkDataInst data(image.chunk(), image.size, false);
    const auto* base = reinterpret_cast<const uint8_t*>(image.words.data());
    std::vector<size_t> out;
    for (uint32_t t = 0; t < data.GetTrunkDataNum(); ++t) {
        if (!data.SetCurrentTrunkData(t) || data._pCurrentTrunk == nullptr)
            continue;
        const uint32_t branches = data._pCurrentTrunk->branchNum;
        for (uint32_t b = 0; b < branches; ++b) {
            if (!data.SetCurrentBranchData(b))
                continue;
            const uint32_t leaves = data._pCurrentBranch->leafNum;
            for (uint32_t l = 0; l < leaves; ++l)
                if (data.SetCurrentLeafData(l))
                    out.push_back(
                        size_t(reinterpret_cast<const uint8_t*>(data._pCurrentLeaf) - base));
        }
    }
    return out;
}

uint32_t tag(const char (&name)[5])
{
    uint32_t word;
    std::memcpy(&word, name, 4);
    return word;
}

LeafDesc quadLeaf(float perBatch, float life)
{
    LeafDesc l;
    l.kind = 8;
    l.nearMin = perBatch;
    l.lifeMin = life;
    l.quad[0] = -0.5f;
    l.quad[1] = -0.5f;
    l.quad[2] = 0.5f;
    l.quad[3] = 0.5f;
    return l;
}

MomListDesc listOf(int32_t id, std::vector<MomDesc> moms)
{
    MomListDesc list;
    list.listId = id;
    list.moms = std::move(moms);
    return list;
}

BranchDesc branchOf(int32_t id, std::vector<LeafDesc> leaves, uint32_t flags = 0x01)
{
    BranchDesc b;
    b.branchId = id;
    b.flags = flags;
    b.leaves = std::move(leaves);
    return b;
}

VldDesc oneTrunk(std::vector<BranchDesc> branches, float delay = 0.0f, float length = -1.0f)
{
    VldDesc desc;
    TrunkDesc trunk;
    trunk.startDelay = delay;
    trunk.length = length;
    trunk.branches = std::move(branches);
    desc.trunks.push_back(std::move(trunk));
    return desc;
}

} // namespace

Bytes writePlayingVld(const VldDesc& desc, const LeafMaking& making)
{
    Bytes bytes = writeVld(desc);
    for (size_t at : leafControlOffsets(bytes)) {
        putFloat(bytes, at + offsetof(_vldLeafControl, interval), making.interval);
        putFloat(bytes, at + offsetof(_vldLeafControl, nearDistance), making.nearDistance);
        putFloat(bytes, at + offsetof(_vldLeafControl, farDistance), making.farDistance);
    }
    return bytes;
}

Bytes leafFieldVld(uint32_t leaves)
{
    LeafDesc leaf = quadLeaf(float(leaves), -1.0f);
    leaf.momLists.push_back(
        listOf(1, {movingMomDesc(1e-4f, 2e-4f, 0.0f, 1e6f, 1.0f, 0.5f), recordingMomDesc(1)}));
    return writePlayingVld(oneTrunk({branchOf(1, {leaf})}), LeafMaking{});
}

std::vector<Variant> playSeeds()
{
    // Leaves that name a resource are made only when it is attached: only the hierarchy's model
    // leaves name one, the quads draw untextured.
    const Bytes vlr = writeBareVlr({{tag("DATA"), 0, 1, 2}, {}}, {100, 101});
    std::vector<Variant> out;
    auto add = [&](const char* name, const VldDesc& desc, float interval = 10.0f) {
        LeafMaking making;
        making.interval = interval;
        out.push_back({name, fuzzInput(writePlayingVld(desc, making), vlr)});
    };

    // The on-screen case: a camera leaf, quads every 10 frames living 30, moved and faded, a
    // chain to a second branch, length 120.
    {
        LeafDesc camera;
        camera.kind = 5;
        camera.momLists.push_back(listOf(1, {recordingMomDesc(1)}));
        LeafDesc quads = quadLeaf(2.0f, 30.0f);
        quads.momLists.push_back(
            listOf(1, {movingMomDesc(0.1f, 0.05f, 0.0f, 30.0f, 1.0f, 0.0f), recordingMomDesc(2)}));
        BranchDesc first = branchOf(1, {camera, quads});
        first.end = 40.0f;
        first.chains.push_back({0, 0, 1});
        BranchDesc second = branchOf(2, {quadLeaf(1.0f, 20.0f)}, 0x00);
        second.leaves[0].momLists.push_back(listOf(1, {recordingMomDesc(3, true)}));
        VldDesc desc = oneTrunk({first, second}, 0.0f, 120.0f);
        desc.trunks[0].messages = {{5.0f, {1, 2}}, {30.0f, {3, 4}}, {59.0f, {5, 6}}};
        add("play_quads_chain", desc);
    }
    // A hierarchical branch: leaves made on the leaves of the level above.
    {
        LeafDesc root;
        root.kind = 7;
        root.nearMin = 2.0f;
        root.lifeMin = 25.0f;
        root.momLists.push_back(listOf(1, {recordingMomDesc(1, true)}));
        LeafDesc child = root;
        child.kind = 0;
        child.lists[0] = {0};
        child.momLists[0].moms[0] = movingMomDesc(0.0f, 1.0f, 0.0f, -1.0f, 1.0f, 1.0f);
        add("play_hierarchy", oneTrunk({branchOf(1, {root, child}, 0x101)}), 5.0f);
    }
    // Repeats: a branch of length 15 played three times, then endless, with two module lists.
    {
        LeafDesc leaf = quadLeaf(3.0f, 12.0f);
        leaf.momLists.push_back(listOf(1, {recordingMomDesc(1)}));
        leaf.momLists.push_back(listOf(2, {recordingMomDesc(2), recordingMomDesc(3, true)}));
        BranchDesc thrice = branchOf(1, {leaf});
        thrice.end = 15.0f;
        thrice.repeatCount = 3;
        BranchDesc endless = branchOf(2, {leaf});
        endless.end = 10.0f;
        endless.repeatCount = -1;
        add("play_repeats", oneTrunk({thrice, endless}), 4.0f);
    }
    // Modules that fail their leaves: unknown, refusing, a moving module with too short a block;
    // made every frame, so the failed leaves must go as they come.
    {
        LeafDesc unknown = quadLeaf(4.0f, -1.0f);
        MomDesc none;
        none.typeId = 9999;
        unknown.momLists.push_back(listOf(1, {none}));
        LeafDesc refusing = unknown;
        refusing.momLists[0].moms[0].typeId = kREFUSING_MOM_ID;
        LeafDesc shortBlock = unknown;
        shortBlock.momLists[0].moms[0] = movingMomDesc(1, 1, 1, 1, 1, 1);
        shortBlock.momLists[0].moms[0].param.resize(3);
        add("play_failing_modules", oneTrunk({branchOf(1, {unknown, refusing, shortBlock})}), 1.0f);
    }
    // A start delay, a length and module windows: what a seek or a restart lands in.
    {
        LeafDesc leaf = quadLeaf(1.0f, 8.0f);
        leaf.momLists.push_back(listOf(1, {recordingMomDesc(1, true, 2.0f, 6.0f),
                                           movingMomDesc(0.2f, 0, 0, 4.0f, 0.5f, 1.0f, 1.0f)}));
        VldDesc desc = oneTrunk({branchOf(1, {leaf})}, 6.0f, 30.0f);
        desc.trunks[0].messages = {{0.0f, {0, 0}}, {29.0f, {1, 1}}};
        add("play_delay_length", desc, 3.0f);
    }
    // Two trunks, the basic layout's leaves made.
    add("play_basic", basicVld(), 7.0f);
    return out;
}

} // namespace layoutgen
