/*
 * Feeds textures, icons and texts to the avatar layouts. The body choice keeps two borrowed
 * texture pointers and hands them to the draw modules again after each list switch and on each
 * tick, so both textures must outlive their use here. The item panels share one icon lookup, and
 * the slot panel rewrites its spin module on each tick from a value drawn once at construction.
 */
#include "ui/screens/cVeloAvatorSelect.h"

#include <cstring>

#include "engine/scene/math/sRandom.h"
#include "ui/layout/cVeloData.h"
#include "ui/screens/SelectScreen.h"

namespace {

// Icon patterns of the item types 2..7.
constexpr long kITEM_ICONS[] = {/* 2 */ 5, /* 3 */ 3, /* 4 */ 2, /* 5 */ 6, /* 6 */ 4, /* 7 */ 1};
constexpr long kFIRST_ICON_TYPE = 2;
constexpr long kICON_TYPES = long(sizeof kITEM_ICONS / sizeof kITEM_ICONS[0]);

// Module words are raw 32-bit values, so the float's bit pattern is copied, not converted to an
// integer.
uint32_t floatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

// Type 2 is row 0 and gives icon 5, type 7 is row 5 and gives icon 1; type 8 would be row 6, past
// the table, and gives 0.
long avatar_item::iconOf(long itemType)
{
    const long row = itemType - kFIRST_ICON_TYPE;
    return row >= 0 && row < kICON_TYPES ? kITEM_ICONS[row] : 0;
}

// Body choice
// ------------------------------------------------------------------------------------------------

void cVeloAvatorSelect::setMaleTexture(_sSerial::_sTexture* texture)
{
    maleTexture = texture;
    setPrimitiveDrawTexture(kCODE_MALE, texture, false);
}

void cVeloAvatorSelect::setFemaleTexture(_sSerial::_sTexture* texture)
{
    femaleTexture = texture;
    setPrimitiveDrawTexture(kCODE_FEMALE, texture, false);
}

void cVeloAvatorSelect::changeTex()
{
    setPrimitiveDrawTexture(kCODE_MALE, maleTexture, false);
    setPrimitiveDrawTexture(kCODE_FEMALE, femaleTexture, false);
}

void cVeloAvatorSelect::setCursor(long value)
{
    if (value == cursor)
        return;
    cursor = int32_t(value);
    select_screen::listSwitch(*this, 0, 0, cursor == 0 ? 2 : 1);
    changeTex();
}

// Cursor 0 plays list 3 and cursor 1 list 4. The cursor itself stays unchanged.
void cVeloAvatorSelect::decideAvator()
{
    select_screen::listSwitch(*this, 0, 0, cursor != 0 ? 4 : 3);
    changeTex();
}

void cVeloAvatorSelect::tick(float)
{
    changeTex();
}

// Item draw
// ------------------------------------------------------------------------------------------------

cVeloAvatarSlot::cVeloAvatarSlot()
    : cVeloEffect(VELO_GAMEPATH(kSTEM)), spin(kSPIN_BASE + (_sRandom::getRandMT_U32() & 0x7FFFu))
{}

// 32768 units make one turn: 16384 gives 180 degrees and 49151 just under 540, so the random part
// spans one whole turn on top of a half turn.
float cVeloAvatarSlot::spinDegrees(uint32_t value)
{
    return float(uint16_t(value)) * 360.0f / 32768.0f;
}

void cVeloAvatarSlot::tick(float)
{
    if (!getMom(kCODE_SPIN))
        return;
    const float words[9] = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, spinDegrees(spin)};
    for (uint32_t k = 0; k < 9; ++k)
        setMomWord(kCODE_SPIN, k, floatBits(words[k]));
}

void cVeloAvatarSlot::setPartsSlot(int slot, int itemType, const char* text)
{
    if (slot < 0 || slot >= kSLOTS)
        return;
    setPatternList(kCODE_ICON0 + slot, 0, avatar_item::iconOf(itemType), true);
    setOlfTextEx(kCODE_TEXT0 + slot, text, true);
}

void cVeloAvatarSlot::setTex(int code, _sSerial::_sTexture* texture)
{
    if (getMom(code))
        setPrimitiveDrawTexture(code, texture, false);
}

cVeloAvatarDiag::cVeloAvatarDiag() : cVeloEffect(VELO_GAMEPATH(cVeloAvatarSlot::kSTEM)) {}

void cVeloAvatarDiag::setPartsDiag(int code, int itemType, const char* text)
{
    setPatternList(code, 0, avatar_item::iconOf(itemType), true);
    setOlfTextEx(code + 1, text, true);
}
