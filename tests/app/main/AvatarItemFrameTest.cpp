// The avatar-item draw's panels in the real application frame, made and driven as the online
// item draw makes them: the item slots' lists read back from their markers, the six slot texts
// drawn in white as the same texts put with the slots' own fonts draw them (the game's outline
// fonts), and the result panel beside them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/main/TextInk.h"
#include "ui/modules/VlmOlfLaidText.h"
#include "ui/screens/SelectScreen.h"
#include "ui/screens/cVeloAvatorSelect.h"

namespace avatar_item_frame {

using realframe::shownFrame;
using textink::countInk;
using textink::differing;
using textink::inkOf;
using textink::readFrame;

constexpr const char* kSTEM = cVeloAvatarSlot::kSTEM;

class AvatarItemFrame : public textink::TextFrameTest
{
protected:
    void SetUp() override
    {
        TextFrameTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // As the item draw makes them: loaded hidden, shown on its first tick.
        slot.initialize(0);
        slot.active = slot.visible = 0;
        diag.initialize(1);
        diag.active = diag.visible = 0;
        ASSERT_TRUE(slot.loaded && diag.loaded);
    }
    void TearDown() override
    {
        slot.destroy();
        diag.destroy();
        TextFrameTest::TearDown();
    }
    const cVlmOlfLaidText* text(int i) const
    {
        return static_cast<const cVlmOlfLaidText*>(
            slot.getMomOfKind(cVeloAvatarSlot::kCODE_TEXT0 + i, cVeloEffect::kID_OLF_DRAW_EX));
    }
    // Exactly that list of the panel's leaf shows, read with the other panel hidden.
    void expectList(cVeloEffect& other, uint32_t trunk, std::initializer_list<uint32_t> lists,
                    uint32_t wanted)
    {
        frames(32);
        const std::vector<uint32_t> frame = frameWithout({&other});
        for (uint32_t list : lists)
            EXPECT_EQ(shows(frame, kSTEM, trunk, 0, 0, list), list == wanted)
                << "trunk " << trunk << " list " << list << ", " << wanted << " wanted";
    }

    cVeloAvatarSlot slot;
    cVeloAvatarDiag diag;
};

// The slots show their first list once shown and the lists the draw switches them to; the six
// item names written into the slots draw as the same texts put with the slots' fonts, and another
// name differs; the result panel shows its list beside them; nothing once released.
TEST_F(AvatarItemFrame, TheSlotsShowTheirListsAndTheItemNamesAsTheFontsPutThem)
{
    frames(32);
    EXPECT_FALSE(shows(shownFrame(), kSTEM, 0, 0, 0, 0)) << "hidden until shown";
    select_screen::show(slot);
    select_screen::show(diag);
    expectList(diag, 0, {0, 1, 2}, 0);
    expectList(slot, 1, {0, 1}, 0);

    const char* const names[cVeloAvatarSlot::kSLOTS] = {"CAP",   "SHIRT", "GLOVES",
                                                        "BOOTS", "SCARF", "BADGE"};
    const int types[cVeloAvatarSlot::kSLOTS] = {2, 3, 4, 5, 6, 7};
    for (int i = 0; i < cVeloAvatarSlot::kSLOTS; ++i)
        slot.setPartsSlot(i, types[i], names[i]);
    diag.setPartsDiag(30, 5, "SHIRT");
    frames(32);
    std::vector<std::pair<const _sOlfFont*, std::string>> texts;
    for (int i = 0; i < cVeloAvatarSlot::kSLOTS; ++i) {
        ASSERT_NE(text(i), nullptr) << i;
        ASSERT_STREQ(text(i)->text, names[i]) << i;
        texts.emplace_back(text(i)->font, std::string(names[i]));
    }
    frame();
    const std::vector<bool> shown = inkOf(readFrame());
    EXPECT_GE(countInk(shown), 60) << "the names' white ink";
    EXPECT_LE(differing(shown, inkPutInstead(&slot, texts)), countInk(shown) / 20)
        << "against the fonts' own put";
    std::vector<std::pair<const _sOlfFont*, std::string>> other = texts;
    other[2].second = "MITTENS";
    EXPECT_GE(differing(shown, inkPutInstead(&slot, other)), 10) << "another name differs";

    // The reel stops, then the slots close.
    slot.pushMomlistSwap(0, 0, 1);
    expectList(diag, 0, {0, 1, 2}, 1);
    slot.pushMomlistSwap(0, 0, 2);
    expectList(diag, 0, {0, 1, 2}, 2);

    slot.destroy();
    diag.destroy();
    frames(32);
    const std::vector<uint32_t> frame = shownFrame();
    for (uint32_t list : {0u, 1u, 2u})
        EXPECT_FALSE(shows(frame, kSTEM, 0, 0, 0, list)) << "released, slot list " << list;
    for (uint32_t list : {0u, 1u})
        EXPECT_FALSE(shows(frame, kSTEM, 1, 0, 0, list)) << "released, result list " << list;
}

} // namespace avatar_item_frame
