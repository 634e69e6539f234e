// The harness's panel keys and coin chutes reach the cabinet's input device and the bus.
#include <gtest/gtest.h>

#include "cabinet/cUi.h"
#include "cabinet/sInterfaceJvsManager.h"
#include "tests/car/CarHarness.h"

TEST(HarnessInputs, PanelKeysBecomeTriggersThenHeldKeys)
{
    car_harness::Inputs inputs;
    uint32_t now = 1000;
    // A poll with no key down comes first, so the keys set next are seen as newly pressed.
    inputs.poll(now);
    inputs.setKeys(car_harness::Inputs::KEY_START | car_harness::Inputs::KEY_UP);
    inputs.poll(now += 16);
    const cUi& ui = inputs.ui();
    EXPECT_TRUE(ui._ulTrigger & cUi::KEY_START);
    EXPECT_TRUE(ui._ulTrigger & cUi::KEY_UP);
    EXPECT_FALSE(ui._ulStatus & cUi::KEY_DOWN);
    inputs.poll(now += 16);
    EXPECT_FALSE(ui._ulTrigger & cUi::KEY_START) << "a held key triggers once";
    EXPECT_TRUE(ui._ulStatus & cUi::KEY_START);
    // setKeys replaces the whole byte, so leaving START out is what releases it.
    inputs.setKeys(car_harness::Inputs::KEY_VIEW_CHANGE);
    inputs.poll(now += 16);
    EXPECT_TRUE(ui._ulRelease & cUi::KEY_START);
    EXPECT_TRUE(ui._ulTrigger & cUi::KEY_VIEW_CHANGE);
    inputs.setKeys(0);
    inputs.poll(now += 16);
    EXPECT_EQ(ui._ulStatus & (cUi::KEY_START | cUi::KEY_VIEW_CHANGE), 0u);
}

TEST(HarnessInputs, CoinsInAChuteAreTakenOnce)
{
    car_harness::Inputs inputs;
    uint32_t now = 1000;
    // Whatever the chute already holds is taken and dropped here, so the count below is the
    // inserted coins alone.
    inputs.poll(now); // the chute's first reading is its base
    (void)_sInterfaceJvsManager::takeCoins(0);
    inputs.insertCoins(0, 3);
    // Several polls give the bus time to read the chute's counter.
    for (int i = 0; i < 4; ++i)
        inputs.poll(now += 16);
    EXPECT_EQ(_sInterfaceJvsManager::takeCoins(0), 3);
    // One more poll after the take shows that the same three coins aren't counted again.
    inputs.poll(now += 16);
    EXPECT_EQ(_sInterfaceJvsManager::takeCoins(0), 0);
}
