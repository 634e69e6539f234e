#pragma once
// The library modules' drawing view (tests/layout/gl/ModuleViewFixture.h) with the game's module
// registry alive and the game's module table registered in the layout system's server.
//
//     class MyGl : public gamemodgl::GameModuleView {};
#include <gtest/gtest.h>

#include "tests/layout/gl/ModuleViewFixture.h"
#include "ui/layout/cVeloGlobalSpace.h"
#include "ui/modules/GameMomentums.h"

namespace gamemodgl {

class GameModuleView : public layoutgltest::ModuleView
{
protected:
    void SetUp() override
    {
        cVeloGlobalSpace::Initialize();
        layoutgltest::ModuleView::SetUp();
        ASSERT_GT(VlmAttachGameMomentums(system->getMomentumServer()), 0u);
    }
    void TearDown() override
    {
        layoutgltest::ModuleView::TearDown();
        cVeloGlobalSpace::Finalize();
    }
    static int channel(uint32_t pixel, int shift) { return int((pixel >> shift) & 0xFFu); }
};

} // namespace gamemodgl
