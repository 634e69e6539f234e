// The render attribute record and the display size queries.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <new>

#include "engine/system/sSystem.h"
#include "layout/adaptor/OvAttribute.h"
#include "layout/adaptor/OvSystem.h"

TEST(OvAttributeTest, Defaults)
{
    const OvAttribute a;
    EXPECT_EQ(a.color.r, 1.0f);
    EXPECT_EQ(a.color.g, 1.0f);
    EXPECT_EQ(a.color.b, 1.0f);
    EXPECT_EQ(a.color.a, 1.0f);
    EXPECT_EQ(a.flags, 0u);
    EXPECT_EQ(a.value0, 0u);
    EXPECT_EQ(a.value1, 1.0f);
    EXPECT_EQ(a.value2, -1);
    EXPECT_EQ(a.value3, -1);
    EXPECT_EQ(a.spare, 0.0f);
    EXPECT_EQ(a.blendMode, 0);
    EXPECT_EQ(a.value4, 127);
    EXPECT_EQ(a.stateBits, 0) << "cleared, so that a push never copies an undefined byte";
}

TEST(OvAttributeTest, RecordLayout)
{
    // Field order as the environment's stack and the drawing modules use it.
    EXPECT_EQ(sizeof(OvAttribute), 64u);
    // The colour's four floats fill bytes 0 to 15, which puts the flags at 16. The blend mode and
    // the state bits take one byte each, at 40 and 41, ahead of value4 at 42.
    EXPECT_EQ(offsetof(OvAttribute, color), 0u);
    EXPECT_EQ(offsetof(OvAttribute, flags), 16u);
    EXPECT_EQ(offsetof(OvAttribute, spare), 36u);
    EXPECT_EQ(offsetof(OvAttribute, blendMode), 40u);
    EXPECT_EQ(offsetof(OvAttribute, stateBits), 41u);
    EXPECT_EQ(offsetof(OvAttribute, value4), 42u);
}

TEST(OvAttributeTest, ConstructionOverAnUsedRecordResetsEveryDefault)
{
    alignas(OvAttribute) unsigned char storage[sizeof(OvAttribute)];
    // The fill pattern makes a byte the constructor leaves alone show up in the comparison below,
    // which covers the whole record and not just its named fields.
    std::memset(storage, 0xA5, sizeof storage);
    OvAttribute* a = new (storage) OvAttribute;
    const OvAttribute fresh;
    EXPECT_EQ(std::memcmp(a, &fresh, sizeof(OvAttribute)), 0);
    // Placement new has no matching delete here: the destructor is called by hand and the storage
    // goes with the stack frame.
    a->~OvAttribute();
}

TEST(OvAttributeTest, ColourFilterBits)
{
    struct Row
    {
        uint32_t flags;
        bool filter;
    };
    // Either filter bit is enough, and the two force bits do not count. The last row spells its
    // bits as numbers, so it does not follow the named constants if they change.
    const Row rows[] = {
        {0, false},
        {OvAttribute::kFLAG_FILTER_COLOR, true},
        {OvAttribute::kFLAG_FILTER_COLOR_ALT, true},
        {OvAttribute::kFLAG_FORCE_BLEND | OvAttribute::kFLAG_FORCE_ALPHA, false},
        {0x1u | 0x10000000u, true},
    };
    for (const Row& row : rows) {
        OvAttribute a;
        a.flags = row.flags;
        EXPECT_EQ(a.isColorFilter(), row.filter) << std::hex << row.flags;
    }
    EXPECT_EQ(OvAttribute::kFLAG_NO_FORCE_ALPHA, 0x08000000u);
    EXPECT_EQ(OvAttribute::kFLAG_BRANCH, 1u << 6);
    EXPECT_EQ(OvAttribute::kFLAG_LEAF, 1u << 23);
}

TEST(OvSystemTest, DisplaySizeIsTheWindowSizeAsUnsigned)
{
    // The window size is global, so it is saved here and put back at the end for later tests.
    const uint32_t x = _sSystem::ulWindowSizeX, y = _sSystem::ulWindowSizeY;
    struct Row
    {
        uint32_t width, height;
        float w, h;
    };
    // Read as signed, the last row would give -2147483648 and -1. A float cannot hold 0xFFFFFFFF
    // exactly, so the height rounds up to 4294967296.
    const Row rows[] = {
        {800, 600, 800.0f, 600.0f},
        {0, 1, 0.0f, 1.0f},
        {0x80000000u, 0xFFFFFFFFu, 2147483648.0f, 4294967296.0f}, // not taken as negative
    };
    for (const Row& row : rows) {
        _sSystem::ulWindowSizeX = row.width;
        _sSystem::ulWindowSizeY = row.height;
        EXPECT_EQ(OvSystemGetDisplayWidth(), row.w);
        EXPECT_EQ(OvSystemGetDisplayHeight(), row.h);
    }
    _sSystem::ulWindowSizeX = x;
    _sSystem::ulWindowSizeY = y;
}
