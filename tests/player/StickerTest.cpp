// Team sticker designs (the server's 152 bytes and the text file), the sticker picture with its
// background patterns and decorated text lines in olfgen's fixture font, and the texels made of
// it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "player/cUserTeamStickerData.h"
#include "player/card/cStickerRender.h"
#include "tests/text/OlfTestFonts.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace sticker_test {

// Builds a design whose three items differ in every flag field. Bits 0 and 1 hold the decoration,
// bit 2 italic, bits 3 to 5 the font. Item 1 has 1 + 4 + (2 << 3) = 21: decoration 1, italic, font
// 2.
cUserTeamStickerData design(int16_t layout)
{
    cUserTeamStickerData d;
    d.init();
    d.layout = layout;
    d.background = 2;
    d.colors[0] = 0x102030;
    d.colors[1] = 0x405060;
    d.colors[2] = 0x708090;
    for (int i = 0; i < 3; ++i) {
        d.items[i].flags = uint32_t(i) | (uint32_t(i + 1) << 3) | (i == 1 ? 4u : 0u);
        d.items[i].color = 0xFF0000u + uint32_t(i);
        d.items[i].decoColor = 0x0000FFu;
        std::snprintf(d.items[i].text, sizeof d.items[i].text, "T%d", i);
    }
    return d;
}

TEST(StickerDesign, TheConfigurationFollowsTheLayoutTables)
{
    // Declared without values, so the reads after a refused layout also show that get fills in the
    // configuration when it returns false.
    sStickerConfig config;
    EXPECT_FALSE(design(0).get(config));
    EXPECT_EQ(config.line[0].enabled, 0);
    for (int16_t bad : {6, -1, 200}) {
        EXPECT_FALSE(design(bad).get(config)) << bad;
        EXPECT_EQ(config.layout, 0);
    }
    ASSERT_TRUE(design(1).get(config));
    EXPECT_EQ(config.line[0].enabled, 1);
    EXPECT_EQ(config.line[1].enabled, 0);
    EXPECT_EQ(config.line[2].enabled, 0);
    EXPECT_EQ(config.background, 2);
    // The design counts its colours from 0 and the configuration from 1, so colors[2] arrives as
    // color3.
    EXPECT_EQ(config.color3, 0x708090u);

    ASSERT_TRUE(design(4).get(config));
    // Layout 4 shows all three items, aligned left, centred and right in that order.
    const int align[3] = {-1, 0, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(config.line[i].enabled, 1);
        EXPECT_EQ(config.line[i].alignment, align[i]);
        EXPECT_EQ(config.line[i].fontSlot, i + 1) << "bits 3-5";
        EXPECT_EQ(config.line[i].textColor, 0xFF0000u + uint32_t(i));
    }
    EXPECT_EQ(config.line[1].italic, 1);
    EXPECT_EQ(config.line[2].decoration, 2);
    EXPECT_STREQ(config.line[0].text, "T0");

    // Decoration 3 is a thin edge with bold glyphs; a full 32-byte text has no terminator.
    cUserTeamStickerData d = design(1);
    // The value 3 does not come out as a decoration of its own: get turns it into decoration 0
    // with the bold flag set.
    d.items[0].flags = 3;
    // Fills all 32 bytes, so get has to stop at the field's size. The longer text in the
    // configuration must be zero from byte 32 on, which gives the copy its terminator.
    std::memset(d.items[0].text, 'x', 32);
    ASSERT_TRUE(d.get(config));
    EXPECT_EQ(config.line[0].decoration, 0);
    EXPECT_EQ(config.line[0].bold, 1);
    EXPECT_EQ(std::string(config.line[0].text, 32), std::string(32, 'x'));
    for (int i = 32; i < 64; ++i)
        EXPECT_EQ(config.line[0].text[i], 0) << i;
}

TEST(StickerDesign, TheTextFileSetsTheDesign)
{
    // Comment lines, blank lines, a key without its index and an unknown key are mixed in. The
    // keys after them must still be read.
    const std::string text = "# a comment\n"
                             "; another\n"
                             "\n"
                             "layout=4\n"
                             " bgtype = 3\n"
                             "color0=ff8000\n"
                             "color2=00ff00\n"
                             "text1=\x82\x60\x82\x61 TEAM\x01rest\n"
                             "font1=5\n"
                             "italic1=1\n"
                             "deco1=2\n"
                             "fgcolor1=123456\n"
                             "bgcolor1=abcdef\n"
                             "text=no index\n"
                             "unknown0=7\n"
                             "text2=\x81=\n"
                             "text0=" + std::string(40, 'y') + "\n";
    cUserTeamStickerData d;
    ASSERT_TRUE(d.readText(text.data(), text.size()));
    EXPECT_EQ(d.layout, 4);
    EXPECT_EQ(d.background, 3) << "blanks before the key are skipped";
    // Colours are hexadecimal without a prefix.
    EXPECT_EQ(d.colors[0], 0xFF8000u);
    EXPECT_EQ(d.colors[1], 0u);
    EXPECT_EQ(d.colors[2], 0x00FF00u);
    EXPECT_EQ(std::string(d.items[1].text), "\x82\x60\x82\x61 TEAM") << "up to the control code";
    // 5 << 3 is 40, and with 4 for italic and 2 for the decoration the flags are 46.
    EXPECT_EQ(d.items[1].flags, (5u << 3) | 4u | 2u) << "font in bits 3-5, italic, decoration";
    EXPECT_EQ(d.items[1].color, 0x123456u);
    EXPECT_EQ(d.items[1].decoColor, 0xABCDEFu);
    // The second byte is an equals sign. It must be taken as part of the character and not as
    // another separator.
    EXPECT_EQ(std::string(d.items[2].text), "\x81=") << "a lead byte takes its second byte";
    // The 40 characters are cut to 32, which leaves no room for a terminator, so the length is
    // given here.
    EXPECT_EQ(std::string(d.items[0].text, 32), std::string(32, 'y'));
    EXPECT_EQ(d.items[0].flags, 0u);

    // The font value read is the one get hands on.
    sStickerConfig config;
    ASSERT_TRUE(d.get(config));
    EXPECT_EQ(config.line[1].fontSlot, 5);

    cUserTeamStickerData missing;
    // Set beforehand to show that a failed read clears the old layout.
    missing.layout = 3;
    EXPECT_FALSE(missing.read("/nonexistent/sticker.txt"));
    EXPECT_EQ(missing.layout, 0) << "a missing file leaves the design empty";
    // Without a layout there is nothing to show, so the text is refused although its other keys
    // are valid.
    const std::string noLayout = "bgtype=2\ncolor0=1\n";
    EXPECT_FALSE(missing.readText(noLayout.data(), noLayout.size()));
}

TEST(StickerRender, BackgroundPatterns)
{
    cStickerRender r;
    sStickerConfig empty;
    std::memset(&empty, 0, sizeof empty);
    EXPECT_TRUE(r.render(empty));
    EXPECT_EQ(r.paletteCount, 1);
    // ASSERT stops at the first wrong dot instead of reporting up to 24576 of them.
    for (uint8_t v : r.picture)
        ASSERT_EQ(v, 0);

    r.setBG(1, 0x112233, 0, 0);
    EXPECT_EQ(r.paletteCount, 2);
    // A palette entry holds the colour in its upper three bytes and leaves the low byte 0. Index 0
    // is kept for transparent, so colours start at 1.
    EXPECT_EQ(r.palette[1], 0x11223300u);
    EXPECT_EQ(r.picture[500], 1);

    r.setBG(2, 0x000000, 0xFF8000, 0);
    // Index 0 and 48 steps of the gradient. The steps run from the first colour in row 0 to the
    // second in row 95.
    EXPECT_EQ(r.paletteCount, 49);
    EXPECT_EQ(r.picture[0], 1) << "row 0";
    EXPECT_EQ(r.picture[95 * 256 + 7], 48) << "row 95";
    EXPECT_EQ(r.palette[1], 0u);
    EXPECT_EQ(r.palette[48], 0xFF800000u);
    // 255 / 47 is 5.43, which is truncated to 5.
    EXPECT_EQ(cStickerRender::lerp(0, 255, 1, 47), 5);

    r.setBG(3, 0x000000, 0x808080, 0xFFFFFF);
    // Three colours make two halves of 24 steps. The middle colour ends the first half and starts
    // the second, so it appears at both 24 and 25.
    EXPECT_EQ(r.palette[24], 0x80808000u);
    EXPECT_EQ(r.palette[25], 0x80808000u);
    EXPECT_EQ(r.palette[48], 0xFFFFFF00u);

    r.setBG(4, 1, 2, 3);
    EXPECT_EQ(r.picture[48 * 256 + 128], 1) << "colour 1 in the middle";
    // The distance is the sum of both axes, each divided by 128: 1 + 0.375 = 1.375. Times 47 / 1.5
    // that is 43.08, truncated to 43, so the corner has index 44.
    EXPECT_EQ(r.picture[0], 1 + int((1.0 + 48.0 / 128.0) * 47.0 / 1.5 > 47 ? 47 : (1.0 + 48.0 / 128.0) * 47.0 / 1.5));

    r.setBG(5, 1, 2, 3);
    // The middle lies on the diagonal and has step 25. From there the steps fall to 3 at the
    // bottom left and rise to 47 at the top right.
    EXPECT_EQ(r.picture[48 * 256 + 128], 25);
    // The far corners: |e - d| x 11.5 = 22.76 and 22.9, truncated.
    EXPECT_EQ(r.picture[95 * 256 + 0], 25 - 22) << "below the diagonal";
    EXPECT_EQ(r.picture[0 * 256 + 255], 25 + 22) << "above it";

    // An unknown pattern clears the gradient left by the call before and gives the same result as
    // no background.
    r.setBG(9, 1, 2, 3);
    EXPECT_EQ(r.paletteCount, 1);
    EXPECT_EQ(r.picture[1000], 0);
}

// The fixture font written to a file of its own.
class StickerText : public ::testing::Test
{
protected:
    std::string path;
    void SetUp() override
    {
        const std::vector<uint8_t> bytes = olftest::build(olftest::shapesSpec());
        ASSERT_FALSE(bytes.empty());
        // A writable array, because mkstemp puts the real name in place of the X characters. The
        // name is unique, so test runs side by side do not share a file.
        char name[] = "/tmp/stickerfont-XXXXXX";
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        close(fd);
        path = name;
    }
    // GoogleTest calls this after a fatal failure in the test body too, so the font does not stay
    // behind.
    void TearDown() override { std::remove(path.c_str()); }

    // One line on a plain background, which takes palette index 1 and leaves the text levels to
    // start at 2. Font slot 2 must match the slot the tests give to setFontFile.
    sStickerConfig oneLine(int decoration, int alignment, const char* text)
    {
        sStickerConfig c;
        // Zero switches off the other two lines, bold and italic.
        std::memset(&c, 0, sizeof c);
        c.background = 1;
        c.color1 = 0x808080;
        c.layout = 1;
        c.line[0].enabled = 1;
        c.line[0].fontSlot = 2;
        c.line[0].decoration = decoration;
        c.line[0].alignment = alignment;
        c.line[0].textColor = 0xFFFFFF;
        c.line[0].decoColor = 0x000000;
        std::snprintf(c.line[0].text, sizeof c.line[0].text, "%s", text);
        return c;
    }

    struct Ink
    {
        // The limits start the wrong way round, so the first dot of ink replaces them. A picture
        // without ink keeps right at -1.
        int left = 1000, right = -1, top = 1000, bottom = -1;
        int count = 0;
        int levelOne = 0, levelMax = 0;
    };
    static Ink inkOf(const cStickerRender& r)
    {
        Ink ink;
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 256; ++x) {
                const int v = r.picture[size_t(y) * 256 + size_t(x)];
                // Index 0 is transparent and 1 the background. Text level n has index n + 1, so
                // level 1 is counted at 2 and level 31 at 32.
                if (v < 2)
                    continue;
                ++ink.count;
                ink.levelOne += v == 2;
                ink.levelMax += v == 32;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
        return ink;
    }
};

TEST_F(StickerText, LinesAreDecoratedPlacedAndColoured)
{
    cStickerRender r;
    r.setFontFile(2, path.c_str());
    ASSERT_TRUE(r.render(oneLine(0, 0, "AA")));
    // Transparent, the background colour and 31 text levels.
    EXPECT_EQ(r.paletteCount, 2 + 31);
    EXPECT_EQ(r.palette[2], 0u) << "level 1: the decoration colour";
    // Level 31 is 30/31 of the way from the decoration colour to the text colour: 255 x 30 / 31 is
    // 246, or 0xF6 in each channel, and not full white.
    EXPECT_EQ(r.palette[32], ((255u * 30 / 31) * 0x01010100u)) << "level 31, nearly the text colour";
    const Ink edge = inkOf(r);
    // With enough ink the limits used below are known to be real.
    ASSERT_GT(edge.count, 500);
    EXPECT_GT(edge.levelOne, 50) << "a thin edge around the glyphs";
    // Centred: the ink's middle lies at the sticker's middle, within a few dots.
    EXPECT_NEAR((edge.left + edge.right) / 2.0, 128.0, 4.0);

    ASSERT_TRUE(r.render(oneLine(0, -1, "A")));
    const Ink left = inkOf(r);
    // The left and right checks allow for the same margin of 3 dots: no ink before column 3 or
    // after column 252.
    EXPECT_GE(left.left, 3);
    EXPECT_LT(left.left, 20);
    ASSERT_TRUE(r.render(oneLine(0, 1, "A")));
    const Ink right = inkOf(r);
    EXPECT_LE(right.right, 252);
    EXPECT_GT(right.right, 230);

    // Hollow: only the outline, in the text colour (level 31).
    ASSERT_TRUE(r.render(oneLine(1, 0, "A")));
    const Ink hollow = inkOf(r);
    EXPECT_GT(hollow.count, 50);
    EXPECT_EQ(hollow.levelMax, hollow.count);

    // Shadow: the decoration lies below and to the right of the glyph.
    ASSERT_TRUE(r.render(oneLine(2, 0, "A")));
    int glyphBottom = -1, shadowBottom = -1, glyphRight = -1, shadowRight = -1;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 256; ++x) {
            const int v = r.picture[size_t(y) * 256 + size_t(x)];
            // Index 2 is level 1, the pure decoration colour, and belongs to the shadow. Higher
            // indices are dots of the glyph. Comparing the outermost dots of both gives the offset
            // of the shadow.
            if (v == 2) {
                shadowBottom = std::max(shadowBottom, y);
                shadowRight = std::max(shadowRight, x);
            } else if (v > 2) {
                glyphBottom = std::max(glyphBottom, y);
                glyphRight = std::max(glyphRight, x);
            }
        }
    EXPECT_EQ(shadowBottom - glyphBottom, 3) << "the layout's gap";
    EXPECT_EQ(shadowRight - glyphRight, 3);

    // An unknown decoration draws as the thin edge.
    ASSERT_TRUE(r.render(oneLine(0, 0, "A")));
    // Copied, because the next render writes over the picture.
    const std::vector<uint8_t> thin = r.picture;
    ASSERT_TRUE(r.render(oneLine(7, 0, "A")));
    EXPECT_EQ(r.picture, thin);
}

TEST_F(StickerText, AMissingFontFailsTheStickerAndTexelsHaveAHalfTransparentBorder)
{
    cStickerRender r;
    r.setFontFile(2, "/nonexistent/font.olf");
    EXPECT_FALSE(r.render(oneLine(0, 0, "A")));
    // This file can be opened but holds no usable font, so it takes another way to fail than the
    // missing file above.
    const std::string junk = "OLFMjunk";
    const std::string junkPath = path + ".junk";
    FILE* f = std::fopen(junkPath.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(junk.data(), 1, junk.size(), f);
    std::fclose(f);
    r.setFontFile(2, junkPath.c_str());
    EXPECT_FALSE(r.render(oneLine(0, 0, "A"))) << "a damaged font";
    std::remove(junkPath.c_str());

    // The same renderer gets a good font for its slot and must work again after the two failures.
    r.setFontFile(2, path.c_str());
    sStickerConfig c = oneLine(0, 0, "A");
    // Without a background the dots outside the glyph stay at index 0, so transparent texels can
    // be told from inked ones.
    c.background = 0;
    ASSERT_TRUE(r.render(c));
    // The glyph does not reach the border, so two border dots are set by hand: one with ink, and
    // one at index 0 to show that the half-transparent border leaves empty dots empty.
    r.picture[0] = 2; // a corner dot of ink
    r.picture[5] = 0;
    const std::vector<uint32_t> texels = cUserTeamSticker::texels(r);
    ASSERT_EQ(texels.size(), 256u * 96u);
    EXPECT_EQ(texels[0] >> 24, 0x80u) << "the border is half transparent";
    EXPECT_EQ(texels[5], 0u) << "index 0 is transparent";
    bool opaqueInside = false;
    // Leaves out the outermost row and column on all sides. Inside them a dot is either empty or
    // fully opaque.
    for (int y = 1; y < 95; ++y)
        for (int x = 1; x < 255; ++x) {
            const uint32_t t = texels[size_t(y) * 256 + size_t(x)];
            if (t != 0) {
                ASSERT_EQ(t >> 24, 0xFFu);
                opaqueInside = true;
            }
        }
    // Without one opaque dot the loop above would have passed on an empty picture.
    EXPECT_TRUE(opaqueInside);

    // Without its fonts a player's sticker gets no texture.
    cUserTeamStickerData d = design(2);
    cUserTeamSticker sticker;
    cUserTeamSticker::setFontFolder("/nonexistent");
    sticker.setup(&d);
    EXPECT_EQ(d.texture, nullptr);
    // The font folder is set for the whole class, so the bad one must not be left for later tests.
    cUserTeamSticker::setFontFolder(nullptr);
}

TEST(FontContainer, GreyLevelsAndLines)
{
    EXPECT_EQ(cFontContainer::grayscltbl[0], 0);
    EXPECT_EQ(cFontContainer::grayscltbl[1], 2);
    // Dividing by 8 would give 0 for grey 1 and 1 for grey 9. Both are raised to 2, which keeps
    // faint glyph dots off level 1, the decoration colour. At the bright end 247 gives 30 and 248
    // gives 31.
    EXPECT_EQ(cFontContainer::grayscltbl[9], 2);
    EXPECT_EQ(cFontContainer::grayscltbl[247], 30);
    EXPECT_EQ(cFontContainer::grayscltbl[248], 31);
    EXPECT_EQ(cFontContainer::grayscltbl[255], 31);

    const std::vector<uint8_t> bytes = olftest::build(olftest::shapesSpec());
    cFontContainer font;
    ASSERT_TRUE(font.openMemory(bytes.data(), bytes.size()));
    font.setPointSize(32);
    font.setDecorationMode(0);
    ASSERT_TRUE(font.openRender());
    EXPECT_EQ(font.renderOneUTF16(olftest::kAbsent), -1);
    EXPECT_EQ(font.renderOneUTF16(olftest::kSquare), 28);
    int stride = 0, top = 0, width = 0, baseline = 0;
    // The line ends at the 0, as no length is passed.
    const unsigned short line[] = {olftest::kSquare, olftest::kAbsent, olftest::kSquare, 0};
    ASSERT_NE(font.renderOneLineUTF16(stride, top, width, baseline, line), nullptr);
    EXPECT_EQ(stride, 512);
    // A missing glyph returns -1, and that is added like any other advance: 28 - 1 + 28 + 2 = 57.
    EXPECT_EQ(width, 28 - 1 + 28 + 2) << "a missing glyph steps back one dot";
    EXPECT_GT(top, 0);
    const uint8_t junk[] = {'X', 'X', 'X', 'X', 0, 0};
    cFontContainer bad;
    EXPECT_FALSE(bad.openMemory(junk, sizeof junk));
    // A font that failed to open must refuse to render as well.
    EXPECT_FALSE(bad.openRender());
}


} // namespace sticker_test

namespace sticker_test {

// gamedbgen's sticker fonts draw a player's design into a whole sticker.
TEST(StickerFonts, TheGeneratedFontsDrawADesign)
{
    char pattern[] = "/tmp/stickerfonts-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::vector<gamedbgen::File> fonts = gamedbgen::stickerFonts();
    ASSERT_EQ(fonts.size(), 6u);
    for (const gamedbgen::File& font : fonts) {
        // The fonts go into a data folder below the one given to setFontFolder. A font's path can
        // have folders of its own, so these are made first.
        const std::filesystem::path path = std::filesystem::path(folder) / "data" / font.path;
        std::filesystem::create_directories(path.parent_path());
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(font.bytes.data(), 1, font.bytes.size(), f);
        std::fclose(f);
    }
    cUserTeamSticker::setFontFolder(folder.c_str());
    // Layout 4 uses all three lines with fonts 1, 2 and 3, so one design draws from several of the
    // generated files.
    cUserTeamStickerData d = design(4);
    cStickerRender render;
    ASSERT_TRUE(cUserTeamSticker::renderDesign(d, render));
    // The gradient takes 49 entries and each of the three lines has 31 levels of its own, 142 in
    // all. Index 49 and up is therefore text, which the count below relies on.
    EXPECT_EQ(render.paletteCount, 49 + 3 * 31);
    int text = 0;
    for (uint8_t v : render.picture)
        text += v >= 49;
    EXPECT_GT(text, 300) << "three lines of text";
    // Reset before the folder is deleted, so that no later sticker looks for its fonts there.
    cUserTeamSticker::setFontFolder(nullptr);
    std::filesystem::remove_all(folder);
}

} // namespace sticker_test
