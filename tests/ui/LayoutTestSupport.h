#pragma once
// Small helpers of the layout manager's tests: a layout written by tools/layoutgen held in
// 4-aligned memory with its data instance, a module class of the game's kind that registers with
// the global space as the game's modules do, and the global space held for one test.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "layout/VlkDataInst.h"
#include "layout/VlkMomBase.h"
#include "layout/VlkStatus.h"
#include "tools/layoutgen/LayoutGen.h"
#include "ui/layout/cVeloGlobalSpace.h"

namespace uitest {

// A module record with a code and a parameter block.
inline layoutgen::MomDesc mom(uint32_t typeId, int32_t code, std::vector<uint32_t> param = {})
{
    layoutgen::MomDesc m;
    m.typeId = typeId;
    m.controlId = code;
    m.param = std::move(param);
    return m;
}

// One trunk, one branch, one leaf whose single module list (id 1) holds the modules.
inline layoutgen::VldDesc oneListLayout(const std::vector<layoutgen::MomDesc>& moms)
{
    layoutgen::MomListDesc list;
    list.listId = 1;
    list.moms = moms;
    layoutgen::LeafDesc leaf;
    leaf.kind = 7;
    leaf.momLists = {list};
    layoutgen::BranchDesc branch;
    branch.leaves = {leaf};
    layoutgen::TrunkDesc trunk;
    trunk.branches = {branch};
    layoutgen::VldDesc desc;
    desc.trunks = {trunk};
    return desc;
}

// A written layout and its data instance (no resources).
struct LoadedLayout
{
    explicit LoadedLayout(const layoutgen::VldDesc& desc)
        : image(layoutgen::writeVld(desc)), inst(image.chunk(), image.size, false)
    {}

    // Positions the data instance on module n of trunk 0, branch 0, leaf 0, first list, as a
    // leaf does before it makes that module.
    bool select(uint32_t n)
    {
        return inst.SetCurrentTrunkData(0) && inst.SetCurrentBranchData(0) &&
               inst.SetCurrentLeafData(0) && inst.SetCurrentMomData(VlkDataInst::kFIRST_MOMLIST, n);
    }

    layoutgen::AlignedImage image;
    VlkDataInst inst;
};

// A module of the game's kind: registers under its trunk at construction, leaves at destruction,
// and replays the trunk's packets when it is made anew.
class RegisteringMom : public _vlkMomBase
{
public:
    RegisteringMom(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
        : _vlkMomBase(t, b, l)
    {
        cVeloGlobalSpace::Insert(t, this);
    }
    ~RegisteringMom() override { cVeloGlobalSpace::Erase(_pTrunkStatus, this); }
    void _swapCallback(uint32_t) override
    {
        cVeloGlobalSpace::callbackMakeMomentum(_pTrunkStatus, this);
    }
};

// The global space for the length of one test.
class GlobalSpaceScope
{
public:
    GlobalSpaceScope() { cVeloGlobalSpace::Initialize(); }
    ~GlobalSpaceScope() { cVeloGlobalSpace::Finalize(); }
    GlobalSpaceScope(const GlobalSpaceScope&) = delete;
    GlobalSpaceScope& operator=(const GlobalSpaceScope&) = delete;
};

} // namespace uitest
