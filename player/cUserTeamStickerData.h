#pragma once
// A team's sticker design, the 152 bytes the database server sends (not stored on the card),
// followed by the reference to the texture made from it. The texture is not owned by copies.
#include <cstddef>
#include <cstdint>

#include <vector>

namespace _sSerial {
class _sTexture;
}
struct sStickerConfig;
class cStickerRender;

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
    // The renderer's configuration: true for layouts 1 to 5 (others make no sticker).
    bool get(sStickerConfig& config) const;
    // A design from a text file ("layout", "bgtype", and per item "color", "text", "font",
    // "italic", "deco", "fgcolor", "bgcolor"); true when the layout read is not 0. A missing
    // file leaves the design empty.
    bool read(const char* path);
    // The same from the file's text.
    bool readText(const char* text, size_t size);
};
static_assert(offsetof(cUserTeamStickerData, texture) == cUserTeamStickerData::kDESIGN_SIZE,
              "the design is the server's 152 bytes");

// A team sticker made from a design: the design rendered and turned into an engine texture,
// whose reference the design keeps. Without a layout, or when a sticker font cannot be used,
// no texture is made.
class cUserTeamSticker
{
public:
    static constexpr const char* stickerFontFiles[6] = {
        "data/FONT/Olf_FONT/OlfGothL-U.olf",
        "data/FONT/Olf_FONT/Olf1KMinchoV-B-U.olf",
        "data/FONT/Olf_FONT/Olf1KNovaBrush-B-U.olf",
        "data/FONT/Olf_FONT/Olf1KNovaGoth-B-U.olf",
        "data/FONT/Olf_FONT/Olf1KMAVO_KakuGothic-DB-U.olf",
        "data/FONT/Olf_FONT/Olf1KMAVO_MaruGothic-DB-U.olf",
    };

    uint32_t reserved = 0;
    cUserTeamStickerData* data = nullptr; // not owned

    virtual ~cUserTeamSticker();
    void setup(cUserTeamStickerData* design);
    // Destroys the design's texture and clears its reference.
    void destroy();

    // The folder the sticker fonts' paths are taken from (tests move it; "" the working folder).
    static void setFontFolder(const char* folder);
    // The texels (ARGB, 256 x 96) of a rendered sticker: index 0 transparent, the others opaque
    // but half transparent on the outermost rows and columns.
    static std::vector<uint32_t> texels(const cStickerRender& render);
    // Renders a design; false without a layout or when a font could not be used.
    static bool renderDesign(const cUserTeamStickerData& design, cStickerRender& render);
};
