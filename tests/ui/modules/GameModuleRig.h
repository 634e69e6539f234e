#pragma once
// The game modules without GL: the library modules' rig (one module's layout on a leaf over the
// modules' resources, a scene manager with a packet list behind the default environment) with
// the game's module registry alive for the test.
#include <vector>

#include "tests/layout/ModuleTestSupport.h"
#include "ui/layout/cVeloGlobalSpace.h"

namespace gamemodtest {

class GameModuleRig : public moduletest::ModuleRig
{
protected:
    void SetUp() override
    {
        cVeloGlobalSpace::Initialize();
        moduletest::ModuleRig::SetUp();
    }
    void TearDown() override
    {
        moduletest::ModuleRig::TearDown();
        cVeloGlobalSpace::Finalize();
    }

    // As load, with a resource slot (the texture surfaces) as the leaf's first resource
    // reference.
    void loadWithResources(const layoutgen::MomDesc& mom,
                           uint32_t kind = _vlkLeafStatus::kKIND_QUAD,
                           uint32_t slot = layoutgen::kMODULE_SLOT_TEXTURE)
    {
        loadWithResourceList(mom, {int32_t(slot)}, kind);
    }
    // As load, with the leaf's first resource list naming these slots.
    void loadWithResourceList(const layoutgen::MomDesc& mom, const std::vector<int32_t>& slots,
                              uint32_t kind = _vlkLeafStatus::kKIND_QUAD)
    {
        layoutgen::VldDesc desc = moduletest::moduleLayout(mom, kind);
        desc.trunks[0].branches[0].leaves[0].lists[0] = slots;
        layout = std::make_unique<layoutgen::AlignedImage>(layoutgen::writeVld(desc));
        data = std::make_unique<VlkDataInst>(layout->chunk(), layout->size, false);
        ASSERT_EQ(data->AttachResource(resources->chunk(), resources->size, 0), 1u);
        ASSERT_TRUE(data->SetCurrentTrunkData(0));
        ASSERT_TRUE(data->SetCurrentBranchData(0));
        ASSERT_TRUE(data->SetCurrentLeafData(0));
        ASSERT_TRUE(data->SetCurrentMomData(uint32_t(-1), 0));
        trunk.dataInst = data.get();
        branch.trunkStatus = &trunk;
        branch.dataInst = data.get();
        leaf.trunkStatus = &trunk;
        leaf.branchStatus = &branch;
        leaf.dataInst = data.get();
        leaf.kind = kind;
        leaf.texture = texture();
    }

    // The primitive packets queued this frame, in queuing order.
    std::vector<const scenePacket*> primitives() const
    {
        std::vector<const scenePacket*> out;
        for (uint32_t n = 0; n < packetCount(); ++n)
            out.push_back(packet(n));
        return out;
    }
};

} // namespace gamemodtest
