#pragma once
// The avatar screens: the new card's choice between the two avatar bodies (cVeloAvatorSelect,
// trunk 1 of "S120_card_input_m"), each shown with a texture the sequence renders, and the two
// panels of the avatar-item draw after an online battle on "AVA000_avatarSlot_l": the spinning
// item slots (cVeloAvatarSlot, trunk 0) and the item result (cVeloAvatarDiag, trunk 1). Textures
// are not owned; they go straight into the drawing modules' own texture slots. Main thread only.
#include <cstdint>

#include "ui/layout/cVeloEffect.h"

namespace _sSerial {
class _sTexture;
}

namespace avatar_item {
// The icon pattern of an avatar item type; 0 for a type without one.
long iconOf(long itemType);
} // namespace avatar_item

class cVeloAvatorSelect : public cRawVeloEffect
{
public:
    enum : long { kCODE_MALE = 2, kCODE_FEMALE = 3 };

    int32_t cursor = 0; // 0 or 1
    _sSerial::_sTexture* maleTexture = nullptr;
    _sSerial::_sTexture* femaleTexture = nullptr;

    cVeloAvatorSelect() = default;
    ~cVeloAvatorSelect() override = default;

    void setMaleTexture(_sSerial::_sTexture* texture);
    void setFemaleTexture(_sSerial::_sTexture* texture);
    // A new cursor switches the list (2 for body 0, else 1) and sets both textures again; the
    // current one does nothing.
    void setCursor(long value);
    void decideAvator();
    void changeTex();
    void tick(float step) override;
};

class cVeloAvatarSlot : public cVeloEffect
{
public:
    static constexpr const char* kSTEM = "AVA000_avatarSlot_l";
    static constexpr int kSLOTS = 6;
    static constexpr uint32_t kSPIN_BASE = 16384;
    enum : long { kCODE_SPIN = 0, kCODE_ICON0 = 101, kCODE_TEXT0 = 201 };

    uint32_t spin = 0; // 16384..49151, drawn at construction

    cVeloAvatarSlot();
    ~cVeloAvatarSlot() override = default;

    // The spin module's nine words: an identity rotation pair and the spin angle in degrees.
    void tick(float step) override;
    // Slot 0..5 shows the icon of the item type and its text; other slots are ignored.
    void setPartsSlot(int slot, int itemType, const char* text);
    void setTex(int code, _sSerial::_sTexture* texture);

    // The spin as degrees: the spin value read as an unsigned 16-bit number, x 360 / 32768.
    static float spinDegrees(uint32_t spin);
};

class cVeloAvatarDiag : public cVeloEffect
{
public:
    cVeloAvatarDiag();
    ~cVeloAvatarDiag() override = default;

    void tick(float) override {}
    // The icon of the item type on code c, its text on code c + 1.
    void setPartsDiag(int code, int itemType, const char* text);
};
