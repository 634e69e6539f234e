// The team sticker's texture made for real and read back from GL: the sticker's one-dot border
// is half transparent, its inside opaque, index 0 transparent everywhere.
#include <gtest/gtest.h>

// The macro has to stand before the GL headers: with it glext.h declares the extension functions
// themselves, not just their pointer types.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/database/opengl/sTexture.h"
#include "player/cUserTeamStickerData.h"
#include "player/card/cStickerRender.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace sticker_texture_test {

// Reads level 0 as BGRA bytes, so on a little-endian machine a texel is 0xAARRGGBB: alpha is t >>
// 24, colour the low 24 bits. The texture must be 256 by 96, since glGetTexImage writes the whole
// level without knowing the vector's size.
std::vector<uint32_t> readBack(_sSerial::_sTexture* texture)
{
    // The fill has alpha 0xDE, which is none of 0, 0x80 and 0xFF, so a read that wrote nothing
    // fails the checks below.
    std::vector<uint32_t> texels(256 * 96, 0xDEADBEEFu);
    glBindTexture(GL_TEXTURE_2D, texture->glTextureName);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

TEST(StickerTexture, BorderHalfTransparentInsideOpaqueIndexZeroClear)
{
    char pattern[] = "/tmp/stickergl-XXXXXX";
    // mkdtemp replaces the X's in place, so the pattern must be a writable array.
    const std::string folder = mkdtemp(pattern);
    for (const gamedbgen::File& font : gamedbgen::stickerFonts()) {
        const std::filesystem::path path = std::filesystem::path(folder) / "data" / font.path;
        std::filesystem::create_directories(path.parent_path());
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(font.bytes.data(), 1, font.bytes.size(), f);
        std::fclose(f);
    }
    cUserTeamSticker::setFontFolder(folder.c_str());

    // Background 1 covers the whole sticker, so index 0 does not occur; background 0 leaves it
    // clear around the text.
    for (int16_t background : {int16_t(1), int16_t(0)}) {
        SCOPED_TRACE(background);
        cUserTeamStickerData design;
        design.init();
        design.layout = 1;
        design.background = background;
        design.colors[0] = 0x336699;
        design.items[0].color = 0xFFFFFF;
        design.items[0].decoColor = 0x000000;
        std::snprintf(design.items[0].text, sizeof design.items[0].text, "TEAM");
        cUserTeamSticker sticker;
        sticker.setup(&design);
        ASSERT_NE(design.texture, nullptr);
        const std::vector<uint32_t> texels = readBack(design.texture);
        cStickerRender render;
        ASSERT_TRUE(cUserTeamSticker::renderDesign(design, render));
        const std::vector<uint32_t> expected = cUserTeamSticker::texels(render);
        EXPECT_EQ(texels, expected) << "the texture holds the texels";
        int clear = 0, half = 0, opaque = 0;
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 256; ++x) {
                const uint32_t t = texels[size_t(y) * 256 + size_t(x)];
                const uint8_t index = render.picture[size_t(y) * 256 + size_t(x)];
                const bool edge = x == 0 || y == 0 || x == 255 || y == 95;
                if (index == 0) {
                    ASSERT_EQ(t, 0u) << x << "," << y;
                    ++clear;
                } else if (edge) {
                    ASSERT_EQ(t >> 24, 0x80u) << x << "," << y;
                    ++half;
                } else {
                    ASSERT_EQ(t >> 24, 0xFFu) << x << "," << y;
                    ++opaque;
                }
            }
        if (background == 1) {
            // Two full rows of 256 and two columns of 94, as the rows already hold the corners:
            // 700 texels.
            EXPECT_EQ(half, 2 * 256 + 2 * 94);
            EXPECT_EQ(clear, 0);
            EXPECT_EQ(texels[size_t(1) * 256 + 1] & 0xFFFFFFu, 0x336699u);
        } else {
            EXPECT_GT(clear, 20000);
            EXPECT_GT(opaque, 200) << "the text";
        }
        sticker.destroy();
        EXPECT_EQ(design.texture, nullptr);
    }
    // The font folder is static and outlives the test, so it is reset before the temporary folder
    // is deleted.
    cUserTeamSticker::setFontFolder(nullptr);
    std::filesystem::remove_all(folder);
}

} // namespace sticker_texture_test
