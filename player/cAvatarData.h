#pragma once
// The player's avatar as data: the body type and the seven part ids. Setting it up orders the
// ids; the portrait itself is built by the avatar builder, which is not part of this library.
#include <cstdint>

struct cAvatarData
{
    static constexpr int kNUM_PARTS = 7;

    int32_t type; // body type, bit 0 as the server and the card hold it
    int32_t partsId[kNUM_PARTS];

    void init();
    // Stores the type and the ids, ordered: positive ids ascending, zeros at the end, negative
    // ids where they were unless a zero moves past them. True when a portrait exists (never yet).
    bool setup(long newType, const long* ids);
    bool setup();
    long getTypeID() const { return type; }
    long getPartsID(long i) const { return i >= 0 && i < kNUM_PARTS ? partsId[i] : 0; }
    bool havePartsID(uint16_t id) const;

    static void sortPartsID(long* ids);
};
