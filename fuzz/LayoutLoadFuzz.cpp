// Fuzz target: a layout as the game loads it, both chunks in one input: a little-endian word with
// the native data's length, the native data ("VLDA"), then the resource chunk ("VLRS"). Both are
// solved, and every trunk, branch, leaf control, module list and module is walked by the data
// instance's cursors, with the tables and blocks they point to. Bytes either read or are refused;
// nothing crashes, overruns, hangs or leaks. Seeds written by tools/layoutgen (checked by
// tests/layout/ChunkTest.cpp).
#include "core/morvane/System.h"
#include "core/nuvoset/ByteOrder.h"
#include "core/nuvoset/Platform.h"
#include "fuzz/FuzzSupport.h"
#include "layout/VlkDataInst.h"
#include "layout/adaptor/ZrBase.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

void start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    fuzzsupport::startObjectSystem();
    // The solvers print their refusals; a fuzzing run has no use for them.
    fuzzsupport::silenceOutput();
    // Attached scene databases are read but never initialised: no GL here.
    VlkDataInst::_bDeserializeOnly = true;
    OvContainer::Init(64);
}

// A chunk as a loader holds it: word-aligned memory of its own.
std::vector<uint32_t> load(const uint8_t* data, size_t size)
{
    std::vector<uint32_t> words((size + 3) / 4, 0);
    if (size != 0)
        std::memcpy(words.data(), data, size);
    return words;
}

volatile uint32_t g_sink;

// Tables may all point at one big record, so a full walk multiplies their lengths: a leaf whose
// thousand list pointers name one list of a thousand modules makes it quadratic twice over. Each
// step is charged what it visits (selections and searches as many entries as they scan), and the
// walk stops when this budget is spent, so that an input ends in bounded time.
int64_t g_budget;
constexpr int64_t kBudget = int64_t(1) << 22;

// Reads every word of count words at offset, as a module or the trunk would.
void touch(const VlkDataInst& data, uint32_t offset, uint32_t count)
{
    if (const uint32_t* words = data.NativeRecord<uint32_t>(offset, count))
        for (uint32_t i = 0; i < count; ++i)
            g_sink = g_sink + words[i];
}

void walkLeaf(VlkDataInst& data)
{
    _vldLeafControl* leaf = data._pCurrentLeaf;
    for (const _vldResourceList& list : leaf->list)
        g_budget -= 2 * int64_t(list.num);
    g_budget -= 2 * int64_t(leaf->momListNum) + 1;
    if (g_budget < 0)
        return;
    (void)data.CheckVirtualResourceAttached(leaf);
    for (const _vldResourceList& list : leaf->list)
        if (const uint32_t* refs = data.NativeRecord<uint32_t>(list.table, list.num))
            for (uint32_t k = 0; k < list.num; ++k)
                if (const _vldResourceRef* ref = data.NativeRecord<_vldResourceRef>(refs[k]))
                    g_sink = g_sink + uint32_t(ref->index);
    (void)data.GetMomNum(VlkDataInst::kFIRST_MOMLIST);
    const uint32_t* lists = data.NativeRecord<uint32_t>(leaf->momListTable, leaf->momListNum);
    if (lists == nullptr)
        return;
    // A search visits every module entry of every list of the leaf.
    int64_t entries = 0;
    for (uint32_t i = 0; i < leaf->momListNum; ++i)
        if (const _vldMomList* list = data.NativeRecord<_vldMomList>(lists[i]))
            if (data.NativeRecord<uint32_t>(list->momTable, list->momNum) != nullptr)
                entries += list->momNum;
    for (uint32_t i = 0; i < leaf->momListNum; ++i) {
        const _vldMomList* list = data.NativeRecord<_vldMomList>(lists[i]);
        if (list == nullptr)
            continue;
        const uint32_t num = data.GetMomNum(uint32_t(list->listId));
        for (uint32_t m = 0; m < num; ++m) {
            g_budget -= leaf->momListNum;
            if (g_budget < 0 || !data.SetCurrentMomData(uint32_t(list->listId), m))
                return;
            const _vldMom* mom = data._pCurrentMom;
            touch(data, mom->param, mom->paramNum);
            g_budget -= entries + leaf->momListNum;
            int32_t id = 0;
            if (g_budget >= 0 && data.searchMomentumListID(mom, &id) == 0)
                __builtin_trap(); // a selected module lies in one of its leaf's lists
        }
    }
}

void walkTrunk(VlkDataInst& data)
{
    const _vldTrunkControl* trunk = data._pCurrentTrunk;
    if (const uint32_t* messages =
            data.NativeRecord<uint32_t>(trunk->messageTable, trunk->messageNum))
        for (uint32_t i = 0; i < trunk->messageNum; ++i)
            if (const _vldMessage* message = data.NativeRecord<_vldMessage>(messages[i]))
                g_sink = g_sink + uint32_t(message->value[0]);
    if (data.NativeRecord<uint32_t>(trunk->branchTable, trunk->branchNum) == nullptr)
        return;
    for (uint32_t b = 0; b < trunk->branchNum && --g_budget >= 0; ++b) {
        if (!data.SetCurrentBranchData(b))
            continue;
        const _vldBranchControl* branch = data._pCurrentBranch;
        if (const uint32_t* chains =
                data.NativeRecord<uint32_t>(branch->chainTable, branch->chainNum))
            for (uint32_t c = 0; c < branch->chainNum && --g_budget >= 0; ++c)
                if (const _vldChainEntry* chain = data.NativeRecord<_vldChainEntry>(chains[c]))
                    g_sink = g_sink + uint32_t(chain->target);
        if (data.NativeRecord<uint32_t>(branch->leafTable, branch->leafNum) == nullptr)
            continue;
        for (uint32_t l = 0; l < branch->leafNum && --g_budget >= 0; ++l)
            if (data.SetCurrentLeafData(l))
                walkLeaf(data);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    start();
    if (size < 4 || size > (1u << 20))
        return 0;
    const uint32_t split = nuvo::loadLE<uint32_t>(data);
    if (split > size - 4)
        return 0;
    std::vector<uint32_t> native = load(data + 4, split);
    std::vector<uint32_t> resources = load(data + 4 + split, size - 4 - split);

    g_budget = kBudget;
    VlkDataInst instance(reinterpret_cast<ZrChunk*>(native.data()), split, false);
    auto* vlr = reinterpret_cast<_vlrHeader*>(
        VlkSolveChunkVLRS(reinterpret_cast<ZrChunk*>(resources.data()), size - 4 - split));
    for (uint32_t n = 0; n < VlkGetResourceNum(vlr); ++n) {
        g_sink = g_sink + VlkGetVirtualResourceId(vlr, n);
        if (const ZrChunk* block = VlkGetResourceData(vlr, n))
            g_sink = g_sink + block->length + VlkGetResourceRoom(vlr, n);
    }

    for (uint32_t t = 0; t < instance.GetTrunkDataNum() && --g_budget >= 0; ++t) {
        g_sink = g_sink + instance.GetOptionParam(t);
        if (instance.SetCurrentTrunkData(t) && instance._pCurrentTrunk != nullptr)
            walkTrunk(instance);
    }

    // Attach: every resource stream deserialised into its slot, then everything given up again.
    instance.AttachResource(reinterpret_cast<ZrChunk*>(resources.data()), size - 4 - split, 0);
    for (uint32_t n = 0; n < instance.GetResourceNum(); ++n)
        g_sink = g_sink + instance.GetResourceKind(n) + uint32_t(instance.GetVirtualResourceId(n));
    instance.DetachResource(0, 1);
    OvContainer::DeleteAll();
    return 0;
}
