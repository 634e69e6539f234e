#pragma once
// The team sticker fonts (tools/gamedbgen) in a folder of their own, which the stickers read
// while the object lives; the working folder comes back after it.
#include "player/cUserTeamStickerData.h"
#include "tests/player/DatabaseTestSupport.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace avatartest {

class StickerFonts
{
public:
    StickerFonts()
    {
        for (const gamedbgen::File& font : gamedbgen::stickerFonts())
            folder.write("data/" + font.path, font.bytes);
        cUserTeamSticker::setFontFolder(folder.path.c_str());
    }
    ~StickerFonts() { cUserTeamSticker::setFontFolder(""); }
    StickerFonts(const StickerFonts&) = delete;
    StickerFonts& operator=(const StickerFonts&) = delete;

    dbtest::TempFolder folder;
};

} // namespace avatartest
