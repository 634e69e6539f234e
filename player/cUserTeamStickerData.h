#pragma once
// A team's sticker design, the 152 bytes the database server sends (not stored on the card),
// followed by the reference to the texture made from it. The texture is not owned by copies.
#include <cstddef>
#include <cstdint>

namespace _sSerial {
class _sTexture;
}

struct cUserTeamStickerData
{
    static constexpr int kDESIGN_SIZE = 152;
    static constexpr int kNUM_ITEMS = 3;
    static constexpr int kNUM_LAYOUTS = 6;

    struct sItem
    {
        uint32_t flags; // bits 0-1 decoration, bit 2 italic, bits 3-5 font slot
        uint32_t color; // 0xRRGGBB
        uint32_t decoColor;
        char text[32]; // Shift-JIS, not terminated when all 32 bytes are used
    };

    uint32_t reserved;
    int16_t layout; // 0 no sticker, 1 to 5 the layouts
    int16_t background;
    uint32_t colors[3];
    sItem items[kNUM_ITEMS];
    _sSerial::_sTexture* texture; // not part of the design

    static const int8_t aNumOfEnabledItem[kNUM_LAYOUTS][kNUM_ITEMS];
    static const int8_t aAlignTable[kNUM_LAYOUTS][kNUM_ITEMS];

    void init();
    bool hasLayout() const { return layout != 0; }
};
static_assert(offsetof(cUserTeamStickerData, texture) == cUserTeamStickerData::kDESIGN_SIZE,
              "the design is the server's 152 bytes");

// A team sticker made from a design. Drawing stickers is not available yet: setup makes no
// texture, so the design's texture stays null.
class cUserTeamSticker
{
public:
    uint32_t reserved = 0;
    cUserTeamStickerData* data = nullptr; // not owned

    virtual ~cUserTeamSticker();
    void setup(cUserTeamStickerData* design);
};
