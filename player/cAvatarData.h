#pragma once
// The player's avatar: the body type and the seven part ids the card and the server keep, and,
// once set up, its portrait as a 256 x 256 texture for the screens and a one-byte-a-dot copy
// (the darkest channel) for the card face, both built by the avatar builder
// (player/card/AvatarBuilder.h).
//
// The portrait belongs to the avatar that built it: a copy takes the type and the ids only, and
// an assignment keeps the target's own portrait (the next setup redraws it), so a record copied
// by value never frees what another owns. The avatar is not polymorphic on purpose: the player
// record travels raw between the cabinets of a shop, and a table pointer there would be the
// peer's.
#include <cstdint>

namespace _sSerial {
class _sTexture;
}

struct cAvatarData
{
    static constexpr int kNUM_PARTS = 7;
    static constexpr int kPRINT_SIZE = 256; // the card copy is kPRINT_SIZE square

    int32_t type; // body type, bit 0 as the server and the card hold it
    int32_t partsId[kNUM_PARTS];

    cAvatarData();
    cAvatarData(const cAvatarData& other);
    cAvatarData& operator=(const cAvatarData& other);
    ~cAvatarData();

    // Type 0 and no parts; the portrait stays until the next setup.
    void init();
    // Stores the type (bit 0) and the ids, ordered (sortPartsID), and builds the portrait: the
    // texture is made on first use and redrawn (left empty without a good avatar file), the card
    // copy replaced (none without a good file). Ids that name no item of the type's list are
    // refused as no part. True when the texture exists (it needs the object system).
    bool setup(long newType, const long* ids);
    bool setup();
    long getTypeID() const { return type; }
    long getPartsID(long i) const { return i >= 0 && i < kNUM_PARTS ? partsId[i] : 0; }
    bool havePartsID(uint16_t id) const;
    // The name the avatar file gives part i of the last setup; "" when not found or out of range.
    const char* getLayerName(long i) const;
    // The portrait's texture and card copy, owned by this avatar; null before a setup made them.
    _sSerial::_sTexture* getTexture() const;
    const uint8_t* getPrintImage() const;

    // Frees the texture and the card copy.
    void release();
    // Forgets the portrait without freeing it: for an avatar whose bytes were just overwritten
    // with another's (a record received from a peer), whose pointers are not ours. Release
    // first what was ours.
    void disown() { portrait = nullptr; }

    // Positive ids ascending, zeros at the end, negative ids left unless a zero moves past them.
    static void sortPartsID(long* ids);
    // Whether id is 0 (no part) or an item of the type's list.
    static bool isPartID(long type, long id);

private:
    struct sPortrait;
    sPortrait* portrait;
};
