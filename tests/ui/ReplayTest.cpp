// Pushed values on the real game modules: a text pushed before its module exists shows when the
// runtime makes it, again when the layout remakes it (a restart), and not after a module-list
// switch, which drops the trunk's packets.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "tests/ui/LayoutTestSupport.h"
#include "ui/modules/vlmCopyDraw.h"
#include "ui/modules/vlmOlfDrawEx.h"
#include "ui/modules/vlmPrimitiveDrawMask.h"

namespace {

constexpr int32_t kREPLAY_TEXT_CODE = 3;

// The branch starts 5 frames in; its leaf (id 0) shows list 1 or 2, each one extended text
// module with code 3.
layoutgen::VldDesc textLayout()
{
    layoutgen::MomDesc text = uitest::mom(_vlmOlfDrawEx::GetId(), kREPLAY_TEXT_CODE,
                                          std::vector<uint32_t>(_vlmOlfDrawEx::kPARAM_WORDS, 0));
    layoutgen::VldDesc desc = uitest::oneListLayout({text});
    layoutgen::BranchDesc& branch = desc.trunks[0].branches[0];
    branch.start = 5.0f;
    layoutgen::MomListDesc second;
    second.listId = 2;
    second.moms = {text};
    branch.leaves[0].momLists.push_back(second);
    return desc;
}

class ReplayTest : public uitest::ManagerRig
{
protected:
    void SetUp() override
    {
        ManagerRig::SetUp();
        effect = std::make_unique<cVeloEffect>(writeLayout("texts", textLayout()).c_str());
        effect->initialize(0);
        ASSERT_TRUE(effect->loaded);
    }
    void TearDown() override
    {
        effect->destroy();
        effect.reset();
        ManagerRig::TearDown();
    }
    _vlmOlfDrawEx* module() { return dynamic_cast<_vlmOlfDrawEx*>(effect->getMom(kREPLAY_TEXT_CODE)); }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            frame(17);
    }

    std::unique_ptr<cVeloEffect> effect;
};

TEST_F(ReplayTest, TextPushedEarlyShowsWhenMadeAndAfterARemake)
{
    EXPECT_EQ(module(), nullptr);
    EXPECT_FALSE(effect->setOlfTextEx(kREPLAY_TEXT_CODE, "HELLO", true));
    EXPECT_EQ(cVeloGlobalSpace::getSoftCtrlPacketCount(), 1);
    frames(8);
    ASSERT_NE(module(), nullptr);
    EXPECT_STREQ(module()->text, "HELLO");

    // Remade by the layout itself: the packet is replayed into the new instance.
    module()->setTextSJIS("stale");
    ASSERT_TRUE(effect->Restart());
    frames(8);
    ASSERT_NE(module(), nullptr);
    EXPECT_STREQ(module()->text, "HELLO");
    EXPECT_EQ(cVeloGlobalSpace::getSoftCtrlPacketCount(), 1);

    // A switch asked by the game drops the packets before the new modules are made.
    effect->swapMomlist(0, 0, 2, 1);
    EXPECT_EQ(cVeloGlobalSpace::getSoftCtrlPacketCount(), 0);
    ASSERT_NE(module(), nullptr);
    EXPECT_STRNE(module()->text, "HELLO");
    // Pushed after it, it reaches the new module.
    EXPECT_TRUE(effect->setOlfTextEx(kREPLAY_TEXT_CODE, "AGAIN", true));
    EXPECT_STREQ(module()->text, "AGAIN");
}

TEST_F(ReplayTest, NullTextShowsAndStoresABlank)
{
    frames(8);
    ASSERT_NE(module(), nullptr);
    EXPECT_TRUE(effect->setOlfTextEx(kREPLAY_TEXT_CODE, static_cast<const char*>(nullptr), true));
    EXPECT_STREQ(module()->text, " ");
    const sSoftCtrlPacket* p = cVeloGlobalSpace::getStack(effect->getStatus(), 0, kREPLAY_TEXT_CODE);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->buffer, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(p->buffer), " ");
    EXPECT_EQ(p->type, sSoftCtrlPacket::kOLF_TEXT_EX);
}

TEST_F(ReplayTest, TextPacketsKeepTheirBufferAndANumberReplacesAText)
{
    frames(8);
    effect->setOlfTextEx(kREPLAY_TEXT_CODE, "LONGER TEXT", true);
    const sSoftCtrlPacket* p = cVeloGlobalSpace::getStack(effect->getStatus(), 0, kREPLAY_TEXT_CODE);
    ASSERT_NE(p, nullptr);
    const uint8_t* buffer = p->buffer;
    EXPECT_EQ(p->bufferLength, 12u);
    effect->setOlfTextEx(kREPLAY_TEXT_CODE, "SHORT", true);
    EXPECT_EQ(p->buffer, buffer); // reused: it fits
    EXPECT_STREQ(reinterpret_cast<const char*>(p->buffer), "SHORT");
    // A text index for the same place drops the stored text, so a replay shows the index.
    effect->setOlfTextEx(kREPLAY_TEXT_CODE, 0L, true);
    EXPECT_EQ(p->buffer, nullptr);
    EXPECT_EQ(p->value, 0);
    EXPECT_EQ(cVeloGlobalSpace::getSoftCtrlPacketCount(), 1);
}

TEST_F(ReplayTest, FullStackAppliesTheValueUnstored)
{
    frames(8);
    std::vector<_vlkTrunkStatus> others(cVeloGlobalSpace::kSOFT_CTRL_PACKETS);
    for (unsigned long i = 0; i < cVeloGlobalSpace::kSOFT_CTRL_PACKETS; ++i) {
        sSoftCtrlPacket* p = cVeloGlobalSpace::getStack(&others[i], 0, 0);
        ASSERT_NE(p, nullptr);
        p->type = sSoftCtrlPacket::kLAYER_DRAW;
        p->owner = &others[i];
    }
    EXPECT_TRUE(effect->setOlfTextEx(kREPLAY_TEXT_CODE, "SHOWN", true));
    EXPECT_STREQ(module()->text, "SHOWN");
    EXPECT_EQ(cVeloGlobalSpace::getSoftCtrlPacketCount(), long(cVeloGlobalSpace::kSOFT_CTRL_PACKETS));
    for (auto& o : others)
        cVeloGlobalSpace::eraseSoftCtrlPacket(&o);
}

} // namespace

// The copy module switched to one primitive per copy by its code, and the mask flag the
// manager points at the masked module's state, cleared when an effect runs its trunk.
class CopyAndMaskTest : public uitest::ManagerRig
{
};

TEST_F(CopyAndMaskTest, InitCopyDrawReachesTheCopyModule)
{
    constexpr int32_t kCOPY = 4;
    layoutgen::MomDesc copy = uitest::mom(_vlmCopyDraw::GetId(), kCOPY,
                                          std::vector<uint32_t>(_vlmCopyDraw::kPARAM_WORDS, 0));
    cVeloEffect effect(writeLayout("copies", uitest::oneListLayout({copy})).c_str());
    effect.initialize(0);
    ASSERT_TRUE(effect.loaded);
    frame(17);
    auto* mom = dynamic_cast<_vlmCopyDraw*>(effect.getMom(kCOPY));
    ASSERT_NE(mom, nullptr);
    EXPECT_EQ(mom->batchMode, 1);
    EXPECT_TRUE(effect.initCopyDraw(kCOPY, 3));
    EXPECT_EQ(mom->batchMode, 0);
    EXPECT_EQ(mom->copyPrimitives.size(), 3u);
    EXPECT_FALSE(effect.initCopyDraw(kCOPY + 1, 3));
    effect.destroy();
}

TEST_F(CopyAndMaskTest, TheMaskFlagIsTheMaskedModulesAndAnEffectClearsIt)
{
    EXPECT_EQ(cVeloObject::s_pMaskFlag, &_vlmPrimitiveDrawMask::s_maskInfo.maskSet);
    cVeloEffect effect(writeLayout("masked", uitest::oneListLayout({})).c_str());
    effect.initialize(0);
    ASSERT_TRUE(effect.loaded);
    _vlmPrimitiveDrawMask::s_maskInfo.maskSet = 1;
    frame(17);
    EXPECT_EQ(_vlmPrimitiveDrawMask::s_maskInfo.maskSet, 0);
    effect.destroy();
}
