#pragma once
// A working audio manager for each test (the process allows one at a time), and the kit's record
// cleared around it.
#include "media/audio/caManager.h"
#include "platform/soundkit/KitLayers.h"
#include "platform/soundkit/TestHooks.h"

#include <gtest/gtest.h>

#include <memory>

namespace audiotest {

class ManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        soundkit::test::reset();
        caManager::forgetManagerForTests();
        // No card here: the mixer drops its blocks without a device, silently.
        soundkit::setOutputDevice("none");
        manager = std::make_unique<caManager>(players, 1 << 20, 6, 0, nullptr, true);
        ASSERT_TRUE(manager->isWorking());
    }
    void TearDown() override
    {
        manager.reset();
        caManager::forgetManagerForTests();
        soundkit::test::reset();
    }

    int players = 8;
    std::unique_ptr<caManager> manager;
};

} // namespace audiotest
