/*
 * Checks that a rival works on its own copy of a database entry, and that the number passed with
 * the entry picks the car: odd for the second, even for the first.
 */
#include "player/cRival.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Rival, CopiesItsEntryAndPicksOneOfTwoCars)
{
    cRivalData entry;
    std::strcpy(entry.sectionName, "K0");
    std::strcpy(entry.name, "REN");
    std::strcpy(entry.team, "TEAM K");
    entry.rivalId = 0xFF010203u;
    entry.carSpec.carId = 0x0001;
    entry.secondCarSpec.carId = 0x0102;

    cRival rival;
    EXPECT_EQ(rival.kind, cCharacter::KIND_RIVAL);
    EXPECT_EQ(rival.getCurrentCar(), nullptr);
    rival.setRivalData(&entry, 3);      // odd: the second car
    std::strcpy(entry.name, "CHANGED"); // the rival keeps its own copy
    entry.secondCarSpec.carId = 0x0999;
    EXPECT_EQ(rival.getCharaID(), 0xFF010203u);
    EXPECT_STREQ(rival.getName(), "REN");
    EXPECT_STREQ(rival.getTeamName(), "TEAM K");
    ASSERT_NE(rival.getCurrentCar(), nullptr);
    EXPECT_EQ(rival.getCurrentCar()->carId, 0x0102);
    // The pointer leads into the rival's own copy, so it follows the rival's lifetime and not the
    // entry's.
    EXPECT_EQ(rival.getCurrentCar(), &rival.data.secondCarSpec);
    rival.setRivalData(&entry, 4);
    EXPECT_EQ(rival.getCurrentCar(), &rival.data.carSpec);
    rival.setRivalData(nullptr, 1); // nothing to copy
    // The call with 4 copied the altered entry. The null call after it keeps that data.
    EXPECT_STREQ(rival.getName(), "CHANGED");
    EXPECT_EQ(rival.getTeamStickerTexture(), nullptr);
}

} // namespace
