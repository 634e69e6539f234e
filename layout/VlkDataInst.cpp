/*
 * Solves a layout's native data and walks its records through cursors that narrow from trunk to
 * branch, leaf and module. Selecting a record clears the cursors below it, so callers must select
 * from the top down and read at once. Tables and module lists already looked up are remembered by
 * the record they came from, which is right only while the native data stays unchanged and in
 * place. The leaf cursor also drives the module searches, while the resource check takes its leaf
 * control as an argument and tests it against the runtime slots.
 */
#include "layout/VlkDataInst.h"

#include <cstring>
#include <iterator>

namespace {

// Lists a leaf of each kind needs present, as a bit per list (A = bit 0 ... D = bit 3); kinds
// 1 to 3 and above 9 need none but never pass.
constexpr uint32_t kNEVER = 0xFFFFFFFFu;
// Indexed by leaf kind. For example, 0x3 requires lists A and B and leaves C and D unchecked.
constexpr uint32_t kRequiredLists[] = {
    0xF,    // 0: model (A), B, C, texture (D)
    kNEVER, // 1
    kNEVER, // 2
    kNEVER, // 3
    0x3,    // 4: text table
    0x3,    // 5: camera
    0x3,    // 6
    0x3,    // 7
    0x1,    // 8: textures
    0x1,    // 9
};

} // namespace

VlkDataInst::VlkDataInst(ZrChunk* nativeData, size_t size, bool asyncLoading)
{
    _pNativeData = reinterpret_cast<_vldHeader*>(VlkSolveChunkVLDA(nativeData, size));
    // Sets only the cursor: _foundTrunkIndex keeps UINT32_MAX, so the first selection of trunk 0
    // still looks it up.
    _pCurrentTrunk = VlkGetTrunkData(_pNativeData, 0);
    _loadStatus = 1;
    _bAsyncLoading = asyncLoading;
}

VlkDataInst::~VlkDataInst()
{
    _releaseResources();
}

uint32_t VlkDataInst::GetTrunkDataNum() const
{
    return VlkGetTrunkNum(_pNativeData);
}

int VlkDataInst::CheckExistTrunkData(uint32_t n) const
{
    return VlkGetTrunkData(_pNativeData, n) != nullptr ? 1 : 0;
}

uint32_t VlkDataInst::GetOptionParam(uint32_t n) const
{
    return VlkGetTrunkParam(_pNativeData, n);
}

void VlkDataInst::setName(const char* stem)
{
    // A bounded copy: a long stem is cut, never overrun.
    const size_t length = stem ? strnlen(stem, sizeof _name - 1) : 0;
    // With a null stem the length is 0, so memcpy never receives the null pointer. A 200-character
    // stem keeps 127 characters, with the terminator at index 127.
    if (length)
        std::memcpy(_name, stem, length);
    _name[length] = '\0';
}

int VlkDataInst::SetCurrentTrunkData(uint32_t n)
{
    // Reselecting the same trunk skips the look-up but still clears the lower cursors below.
    if (n != _foundTrunkIndex) {
        if (n >= GetTrunkDataNum())
            return 0;
        // A trunk entry may hold no trunk: it is selected as absent, like the null it stores.
        _pFoundTrunk = VlkGetTrunkData(_pNativeData, n);
        _foundTrunkIndex = n;
    }
    _pCurrentTrunk = _pFoundTrunk;
    _pCurrentBranch = nullptr;
    _pCurrentLeaf = nullptr;
    _pCurrentMom = nullptr;
    return 1;
}

int VlkDataInst::SetCurrentBranchData(uint32_t n)
{
    if (_pCurrentTrunk == nullptr || n >= _pCurrentTrunk->branchNum)
        return 0;
    // The table is fetched once per trunk. A null result is remembered too, so a trunk with an
    // unreadable table refuses its branches without testing the table again.
    if (_pBranchTableOf != _pCurrentTrunk) {
        _pBranchTable =
            NativeRecord<uint32_t>(_pCurrentTrunk->branchTable, _pCurrentTrunk->branchNum);
        _pBranchTableOf = _pCurrentTrunk;
    }
    auto* branch =
        _pBranchTable != nullptr ? NativeRecord<_vldBranchControl>(_pBranchTable[n]) : nullptr;
    if (branch == nullptr)
        return 0;
    // Cursors change only after every test has passed, so a refused selection leaves the previous
    // branch, leaf and module in place.
    _pCurrentBranch = branch;
    _pCurrentLeaf = nullptr;
    _pCurrentMom = nullptr;
    return 1;
}

int VlkDataInst::SetCurrentLeafData(uint32_t n)
{
    if (_pCurrentBranch == nullptr || n >= _pCurrentBranch->leafNum)
        return 0;
    if (_pLeafTableOf != _pCurrentBranch) {
        _pLeafTable = NativeRecord<uint32_t>(_pCurrentBranch->leafTable, _pCurrentBranch->leafNum);
        _pLeafTableOf = _pCurrentBranch;
    }
    auto* leaf = _pLeafTable != nullptr ? NativeRecord<_vldLeafControl>(_pLeafTable[n]) : nullptr;
    if (leaf == nullptr)
        return 0;
    _pCurrentLeaf = leaf;
    _pCurrentMom = nullptr;
    return 1;
}

_vldMomList* VlkDataInst::momListAt(uint32_t n) const
{
    if (_pCurrentLeaf == nullptr)
        return nullptr;
    return NativeTableEntry<_vldMomList>(_pCurrentLeaf->momListTable, _pCurrentLeaf->momListNum, n);
}

const VlkDataInst::FoundList* VlkDataInst::foundList(int32_t listId) const
{
    if (_pCurrentLeaf == nullptr)
        return nullptr;
    if (_pLastFound != nullptr && _pLastFound->leaf == _pCurrentLeaf
        && _pLastFound->listId == listId)
        return _pLastFound;
    // Leaf controls lie a record's size apart: their addresses are mixed, not cut.
    const uint64_t key = (uint64_t(reinterpret_cast<uintptr_t>(_pCurrentLeaf)) ^ uint32_t(listId))
                         * 0x9E3779B97F4A7C15ull;
    // The top 6 bits of the product pick one of 64 slots. Two keys may share a slot; the newer one
    // then replaces the older, so the returned pointer is good only until the next look-up.
    FoundList& slot = _found[key >> (64 - kFOUND_LIST_BITS)];
    if (slot.leaf != _pCurrentLeaf || slot.listId != listId) {
        _vldMomList* list = findMomlist(listId);
        const uint32_t* moms =
            list != nullptr ? NativeRecord<uint32_t>(list->momTable, list->momNum) : nullptr;
        // A failed search is stored as well, with a null list, so asking again for a missing id
        // costs no second walk through the table.
        slot = {_pCurrentLeaf, listId, list, moms};
    }
    _pLastFound = &slot;
    return &slot;
}

_vldMomList* VlkDataInst::GetMomlist(int32_t listId) const
{
    const FoundList* found = foundList(listId);
    return found != nullptr ? found->list : nullptr;
}

_vldMomList* VlkDataInst::findMomlist(int32_t listId) const
{
    if (_pCurrentLeaf == nullptr || _pCurrentLeaf->momListNum == 0)
        return nullptr;
    // The whole table must be readable, which also bounds the search by the chunk's size.
    if (NativeRecord<uint32_t>(_pCurrentLeaf->momListTable, _pCurrentLeaf->momListNum) == nullptr)
        return nullptr;
    // Turns -1 into the first entry's own id. If entry 0 is unreadable the search fails, even when
    // later entries are good.
    if (listId == -1) {
        const _vldMomList* first = momListAt(0);
        if (first == nullptr)
            return nullptr;
        listId = first->listId;
    }
    for (uint32_t i = 0; i < _pCurrentLeaf->momListNum; ++i) {
        _vldMomList* list = momListAt(i);
        // Unreadable entries are skipped, and the first of several lists with the same id wins.
        if (list != nullptr && list->listId == listId)
            return list;
    }
    return nullptr;
}

uint32_t VlkDataInst::GetMomNum(uint32_t listId) const
{
    const FoundList* found = foundList(int32_t(listId));
    // A module table that does not lie inside the chunk holds no modules.
    if (found == nullptr || found->list == nullptr || found->moms == nullptr)
        return 0;
    return found->list->momNum;
}

int VlkDataInst::SetCurrentMomData(uint32_t listId, uint32_t n)
{
    const FoundList* found = foundList(int32_t(listId));
    if (found == nullptr || found->list == nullptr || found->moms == nullptr
        || n >= found->list->momNum)
        return 0;
    // The list and its table come from the look-up, but each module record is still checked
    // against the chunk here; on failure the old module stays current.
    auto* mom = NativeRecord<_vldMom>(found->moms[n]);
    if (mom == nullptr)
        return 0;
    _pCurrentMom = mom;
    return 1;
}

int VlkDataInst::searchMomentumListID(const _vldMom* record, int32_t* outId) const
{
    const ZrChunk* chunk = nativeChunk();
    if (record == nullptr || chunk == nullptr || _pCurrentLeaf == nullptr)
        return 0;
    const auto at = reinterpret_cast<uintptr_t>(record);
    const auto first = reinterpret_cast<uintptr_t>(chunk);
    // Rejects records outside the chunk as well as offset 0, the chunk header itself.
    if (at <= first || at - first >= chunk->length)
        return 0;
    // Module tables store offsets from the chunk start, so the pointer is converted to one: a
    // chunk at 0x1000 and a record at 0x1240 give 0x240 to search for.
    const auto offset = uint32_t(at - first);
    for (uint32_t i = 0; i < _pCurrentLeaf->momListNum; ++i) {
        const _vldMomList* list = momListAt(i);
        if (list == nullptr)
            continue;
        const uint32_t* moms = NativeRecord<uint32_t>(list->momTable, list->momNum);
        if (moms == nullptr)
            continue;
        for (uint32_t k = 0; k < list->momNum; ++k) {
            if (moms[k] != offset)
                continue;
            if (outId != nullptr)
                *outId = list->listId;
            return 1;
        }
    }
    return 0;
}

bool VlkDataInst::resourceListPresent(const _vldResourceList& list) const
{
    // An empty list counts as present, so a required list fails only through a reference that
    // cannot be met.
    if (list.num == 0)
        return true;
    const uint32_t* refs = NativeRecord<uint32_t>(list.table, list.num);
    if (refs == nullptr)
        return false;
    for (uint32_t k = 0; k < list.num; ++k) {
        const _vldResourceRef* ref = NativeRecord<_vldResourceRef>(refs[k]);
        if (ref == nullptr || ref->index == -1 || (_state & kSTATE_FAILED) != 0)
            return false;
        // Negative indices other than -1 become huge when unsigned, for example -2 becomes
        // 0xFFFFFFFE, and fail the range test below.
        const auto slot = uint32_t(ref->index);
        if (slot >= _resourceNum || _ppResource == nullptr || _ppResource[slot] == nullptr)
            return false;
    }
    return true;
}

int VlkDataInst::CheckVirtualResourceAttached(const _vldLeafControl* leaf) const
{
    if (leaf == nullptr || leaf->kind >= std::size(kRequiredLists))
        return 0;
    const uint32_t required = kRequiredLists[leaf->kind];
    // Must come before the loop: kNEVER has every bit set and would otherwise pass as a kind
    // needing all lists.
    if (required == kNEVER)
        return 0;
    for (uint32_t l = 0; l < VLD_RESOURCE_LIST_NUM; ++l)
        if ((required & (1u << l)) != 0 && !resourceListPresent(leaf->list[l]))
            return 0;
    return 1;
}
