// The runtime entry points and settings, its allocation, the root object and the sprite object.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "layout/VlkBase.h"
#include "layout/adaptor/ZrBase.h"
#include "layout/adaptor/ZrMatrix.h"

namespace basetest {

// The runtime's globals are process-wide: each test starts from the uninitialised runtime and
// leaves it so.
class VlkBaseTest : public ::testing::Test
{
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static void reset()
    {
        VlkExitVelotraSystem();
        VlkSetRuntimeMode(0);
        VlkSetStencilBuffer(nullptr);
        _vlkBase::_pHeap = nullptr;
    }
};

OvTextureSurface* fakeSurface(uintptr_t n)
{
    // Only stored and handed back, never dereferenced.
    return reinterpret_cast<OvTextureSurface*>(n * 16);
}

} // namespace basetest

using basetest::fakeSurface;
using basetest::VlkBaseTest;

TEST_F(VlkBaseTest, InitKeepsTheFirstHeapUntilExit)
{
    ZrHeap first(1), second(2);
    VlkInitVelotraSystem(&first);
    EXPECT_EQ(_gpVlkInit, 1u);
    EXPECT_EQ(_gpVlkHeap, &first);
    VlkInitVelotraSystem(&second);
    EXPECT_EQ(_gpVlkHeap, &first) << "a second initialisation keeps the first heap";
    VlkExitVelotraSystem();
    EXPECT_EQ(_gpVlkInit, 0u);
    EXPECT_EQ(_gpVlkHeap, nullptr);
    VlkInitVelotraSystem(&second);
    EXPECT_EQ(_gpVlkHeap, &second) << "after an exit the new heap is taken";
}

TEST_F(VlkBaseTest, ModeAndStencilBuffer)
{
    ZrHeap heap;
    VlkSetRuntimeMode(5);
    VlkSetStencilBuffer(fakeSurface(3));
    VlkInitVelotraSystem(&heap);
    EXPECT_EQ(VlkGetRuntimeMode(), 0u) << "initialisation sets mode 0";
    EXPECT_EQ(_vlkGetStencilBuffer(), nullptr) << "and clears the stencil buffer";

    VlkSetRuntimeMode(9);
    VlkSetStencilBuffer(fakeSurface(4));
    VlkInitVelotraSystem(&heap); // already initialised: nothing changes
    EXPECT_EQ(VlkGetRuntimeMode(), 9u);
    EXPECT_EQ(_vlkGetStencilBuffer(), fakeSurface(4));

    VlkExitVelotraSystem();
    EXPECT_EQ(VlkGetRuntimeMode(), 9u) << "the mode outlives the exit";
    EXPECT_EQ(_vlkGetStencilBuffer(), fakeSurface(4)) << "so does the stencil buffer";
    VlkExitVelotraSystem(); // not initialised: nothing
    EXPECT_EQ(VlkGetRuntimeMode(), 9u);
}

TEST_F(VlkBaseTest, RootObjectCopiesTheHeap)
{
    _vlkBase before;
    EXPECT_EQ(_vlkBase::_pHeap, nullptr) << "built before initialisation";
    EXPECT_EQ(before._state, 0u);

    ZrHeap heap;
    VlkInitVelotraSystem(&heap);
    EXPECT_EQ(_vlkBase::_pHeap, nullptr) << "refreshed by constructions only";
    _vlkBase after;
    EXPECT_EQ(_vlkBase::_pHeap, &heap);
    EXPECT_EQ(after._state, 0u);

    _vlkBase* derived = new _vlkSprite(nullptr, nullptr, 0);
    derived->_state = _vlkBase::kSTATE_FAILED;
    delete derived; // through the root's virtual destructor
}

TEST(VlkBaseLayoutTest, RootsHoldOneWordBesideTheirTable)
{
    // The virtual table, then the 32-bit state word (padded to the pointer's alignment).
    EXPECT_EQ(sizeof(_vlkBase), 2 * sizeof(void*));
    EXPECT_EQ(sizeof(ZrBase), 2 * sizeof(void*));
    // The deletion delay fits beside the status word; the object's entry in the deletion list
    // (which makes listing and removal constant time) takes one word more.
    EXPECT_EQ(sizeof(OvContainer), 3 * sizeof(void*));
}

TEST_F(VlkBaseTest, HeapAllocationAndFree)
{
    for (uint32_t size : {1u, 16u, 4096u}) {
        void* block = _vlkSystemHeapAlloc(size, 0xFFFFFFFFu);
        ASSERT_NE(block, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << "platform blocks are 16-aligned";
        std::memset(block, 0x5A, size);
        _vlkSystemHeapFree(block);
    }
    _vlkSystemHeapFree(nullptr); // ignored
    _vlkPrintHeapLog();
}

TEST_F(VlkBaseTest, SpriteConstruction)
{
    OvSprite record{nullptr};
    OvTexture* texture = reinterpret_cast<OvTexture*>(uintptr_t(0x1000));
    _vlkSprite sprite(&record, texture, -42);
    EXPECT_EQ(sprite._state, 0u);
    EXPECT_EQ(sprite._pSprite, &record);
    EXPECT_EQ(record.texture, texture) << "the record's texture is set";
    EXPECT_EQ(sprite._value, -42);
    EXPECT_EQ(sprite._word0, 1u);
    EXPECT_EQ(sprite._word1, 0u);
    EXPECT_EQ(sprite._color.r, 1.0f);
    EXPECT_EQ(sprite._color.a, 1.0f);

    _vlkSprite empty(nullptr, texture, 0); // no record to set
    EXPECT_EQ(empty._pSprite, nullptr);
}

TEST_F(VlkBaseTest, SpriteOperations)
{
    OvSprite record{nullptr};
    _vlkSprite sprite(&record, nullptr, 3);
    const OvColorReal red{1.0f, 0.0f, 0.0f, 0.5f};
    sprite.SetColor(&red);
    EXPECT_EQ(sprite._color.g, 0.0f);
    EXPECT_EQ(sprite._color.a, 0.5f);
    sprite.SetColor(nullptr); // nothing to copy
    EXPECT_EQ(sprite._color.a, 0.5f);

    _vlkSprite empty(nullptr, nullptr, 0);
    empty.SetColor(&red);
    EXPECT_EQ(empty._color.g, 1.0f) << "without a record the colour stays";

    OvSprite other{nullptr};
    sprite.SetSprite(&other, 99);
    EXPECT_EQ(sprite._pSprite, &record) << "SetSprite has no effect";
    EXPECT_EQ(sprite._value, 3);
    sprite.Draw();

    ZrMatrix m = ZrMatrix::unit;
    m.m[1][3] = 17.0f;
    const ZrMatrix before = m;
    EXPECT_TRUE(sprite.GetNodeMatrix(&m, 5));
    EXPECT_EQ(std::memcmp(&m, &before, sizeof m), 0) << "the matrix is left as it was";
    EXPECT_FALSE(sprite.GetNodeMatrix(nullptr, 0));
    EXPECT_FALSE(empty.GetNodeMatrix(&m, 0));
}
