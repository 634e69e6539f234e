#pragma once
// The game modules without GL: the library modules' rig (one module's layout on a leaf over the
// modules' resources, a scene manager with a packet list behind the default environment) with
// the game's module registry alive for the test.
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
