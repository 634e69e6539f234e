/*
 * Checks who owns an image's bytes: set and copying duplicate them, while adopt takes over the
 * block it is given.
 */
#include "core/morvane/Image.h"

#include "core/nuvoset/Platform.h"

#include <gtest/gtest.h>

#include <cstring>

using morvane::Image;

TEST(Image, OwnsACopyOfItsBytes)
{
    const unsigned char bytes[] = {1, 2, 3, 4};
    Image image;
    EXPECT_EQ(image.getSize(), 0u);
    EXPECT_EQ(image.getData(), nullptr);
    image.set(bytes, 4);
    ASSERT_EQ(image.getSize(), 4u);
    EXPECT_NE(image.getData(), bytes);
    EXPECT_EQ(std::memcmp(image.getData(), bytes, 4), 0);

    Image copy(image);
    image.getData()[0] = 9;
    EXPECT_EQ(copy.getData()[0], 1);
    copy = image;
    EXPECT_EQ(copy.getData()[0], 9);

    // Null data empties the image whatever count comes with it.
    image.set(nullptr, 10);
    EXPECT_EQ(image.getSize(), 0u);
    EXPECT_EQ(image.getData(), nullptr);
}

TEST(Image, AdoptTakesAPlatformBlock)
{
    Image image;
    image.set("abc", 3);
    // The test does not free this block, as adopt hands it to the image.
    void* block = nuvo::Platform::raw_malloc(8);
    std::memset(block, 7, 8);
    image.adopt(block, 8);
    EXPECT_EQ(image.getData(), block);
    EXPECT_EQ(image.getSize(), 8u);
    image.adopt(nullptr, 5);
    EXPECT_EQ(image.getSize(), 0u);
    // Clearing an image that is already empty is allowed.
    image.clear();
    EXPECT_EQ(image.getData(), nullptr);
}
