// The card face's grey bitmap: its font, its drawing and its 1-bit export.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "carmodel/spec/cBmpImageGS.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace bmp_image_test {

// A font file: `count` glyphs of height h; glyph i has width widths[i] and is all ink.
std::string font(const std::vector<int>& widths, int h, int largest = -1)
{
    std::string out;
    auto put16 = [&](uint32_t v) {
        out += char(v & 0xFF);
        out += char((v >> 8) & 0xFF);
    };
    int biggest = 0;
    for (int w : widths)
        biggest = std::max(biggest, w * h);
    put16(uint32_t(widths.size()));
    put16(uint32_t(largest >= 0 ? largest : biggest));
    put16(uint32_t(h));
    std::string records;
    const size_t base = 6 + 4 * widths.size();
    std::vector<uint32_t> table;
    for (int w : widths) {
        table.push_back(uint32_t(base + records.size()) | uint32_t(w) << 24);
        records += char((w * h) & 0xFF);
        records += char(((w * h) >> 8) & 0xFF);
        records += std::string(size_t(w * h), '\x01');
    }
    for (uint32_t e : table)
        for (int b = 0; b < 4; ++b)
            out += char((e >> (8 * b)) & 0xFF);
    return out + records;
}

std::string writeTemp(const std::string& bytes)
{
    char name[] = "/tmp/bmpfont-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        return "";
    if (write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
        return "";
    close(fd);
    return name;
}

TEST(BmpImageGS, ExportDiffusesTheErrorToTheRight)
{
    const struct
    {
        int w, h;
        std::vector<uint8_t> pixels;
        std::vector<uint8_t> out;
    } cases[] = {
        {1, 1, {128}, {0x01}},
        {1, 1, {127}, {0x00}},
        {2, 1, {100, 100}, {0x02}},
        {9, 1, {255, 0, 0, 0, 0, 0, 0, 0, 255}, {0x01, 0x01}},
        {1, 2, {100, 100}, {0x00, 0x01}}, // 100 + 300 / 8 below
    };
    for (const auto& c : cases) {
        cBmpImageGS image(c.w, c.h);
        std::copy(c.pixels.begin(), c.pixels.end(), image.getPixels());
        std::vector<uint8_t> out(c.out.size(), 0xEE);
        ASSERT_EQ(image.ExportAsBW(out.data()), 0);
        EXPECT_EQ(out, c.out) << c.w << "x" << c.h;
    }
}

TEST(BmpImageGS, StringsAdvanceWithinTheLimitAndStopAtControlCodes)
{
    std::vector<int> widths(200, 3);
    widths[0] = 2; // the space
    const std::string path = writeTemp(font(widths, 4));
    ASSERT_FALSE(path.empty());
    cBmpImageGS image(40, 10);
    EXPECT_EQ(image.DrawString(reinterpret_cast<const unsigned char*>("A"), 0, 0, 10, false), -1)
        << "no font";
    ASSERT_EQ(image.OpenFont(path.c_str()), 0);
    const unsigned char text[] = "AB C";
    EXPECT_EQ(image.DrawString(text, 0, 0, 0, false), 11) << "nothing drawn, full advance";
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(image.getPixels()[i], 0);
    EXPECT_EQ(image.DrawString(text, 1, 2, 4, false), 11);
    EXPECT_EQ(image.at(1, 2), 128);
    EXPECT_EQ(image.at(4, 5), 128) << "the second glyph's first column, within the limit";
    EXPECT_EQ(image.at(5, 2), 0) << "past the limit";
    const unsigned char control[] = {'A', 'B', 0x0A, 'C', 0};
    EXPECT_EQ(image.DrawString(control, 0, 0, 40, false), 6);
    const unsigned char badTrail[] = {'A', 0x81, 0x7F, 'C', 0};
    EXPECT_EQ(image.DrawString(badTrail, 0, 0, 40, false), 3);
    const unsigned char missing[] = {'A', 0x88, 0x9F, 'A', 0}; // an index past the font's glyphs
    EXPECT_EQ(image.DrawString(missing, 0, 0, 40, false), 3) << "ends the string";
    // Drawing off the bitmap is clipped, not written past it.
    EXPECT_EQ(image.DrawString(text, 35, 8, 40, false), 11);
    image.DrawLineW(30, 9, 100);
    image.DrawLineH(39, 0, 100);
    EXPECT_EQ(image.at(39, 9), 255);
    std::remove(path.c_str());
}

TEST(BmpImageGS, DamagedFontsAreRefusedOrDrawNothing)
{
    cBmpImageGS image(20, 20);
    const std::string shortTable = font({3, 3}, 4).substr(0, 10);
    std::string path = writeTemp(shortTable);
    EXPECT_EQ(image.OpenFont(path.c_str()), -1) << "a table past the file";
    std::remove(path.c_str());
    EXPECT_EQ(image.OpenFont("/nonexistent/font.FON"), -1);

    // A record past the file's end, and one longer than the largest size: advance, no ink.
    std::string bytes = font(std::vector<int>(40, 3), 4);
    bytes[6 + 33 * 4] = char(0xF0);
    bytes[6 + 33 * 4 + 1] = char(0xFF);
    path = writeTemp(bytes);
    ASSERT_EQ(image.OpenFont(path.c_str()), 0);
    EXPECT_EQ(image.DrawString(reinterpret_cast<const unsigned char*>("A"), 0, 0, 20, false), 3);
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(image.getPixels()[i], 0);
    std::remove(path.c_str());
    path = writeTemp(font(std::vector<int>(40, 3), 4, 5));
    ASSERT_EQ(image.OpenFont(path.c_str()), 0);
    EXPECT_EQ(image.DrawString(reinterpret_cast<const unsigned char*>("A"), 0, 0, 20, false), 3);
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(image.getPixels()[i], 0);
    std::remove(path.c_str());
}

TEST(BmpImageGS, GlyphIndexesOfTheCodes)
{
    const struct
    {
        std::vector<uint8_t> code;
        int index;
        int bytes;
    } cases[] = {
        {{0x20}, 0, 1},       {{0x80}, 96, 1},        {{0xA0}, 98, 1},
        {{0xDF}, 161, 1},     {{0x81, 0x40}, 162, 2}, {{0x81, 0x80}, 162 + 63, 2},
        {{0x82, 0x53}, 162 + 188 + 19, 2}, {{0xE0, 0x40}, 162 + 188 * 31, 2},
        {{0x1F}, -1, 1},      {{0xF0}, -1, 1},        {{0x81, 0xFD}, -1, 1},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> text = c.code;
        text.push_back(0);
        text.push_back(0);
        int used = 0;
        EXPECT_EQ(cBmpImageGS::glyphIndex(text.data(), &used), c.index) << int(c.code[0]);
        if (c.index >= 0) {
            EXPECT_EQ(used, c.bytes);
        }
    }
}

// The picture of a bitmap as rows of '#' (255), '+' (128), '.' (0) and '?' (anything else).
std::vector<std::string> picture(const cBmpImageGS& image)
{
    std::vector<std::string> rows;
    for (int y = 0; y < image.getHeight(); ++y) {
        std::string row;
        for (int x = 0; x < image.getWidth(); ++x) {
            const uint8_t v = image.at(x, y);
            row += v == 255 ? '#' : v == 128 ? '+' : v == 0 ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(BmpImageGS, GeneratedFontDrawsShiftJisText)
{
    const std::string bytes = gamedbgen::sampleFont();
    ASSERT_GE(bytes.size(), 6u + 163 * 4);
    EXPECT_EQ(uint8_t(bytes[0]) | uint8_t(bytes[1]) << 8, 163);
    cBmpImageGS image(16, 7);
    ASSERT_EQ(image.OpenFontImage(bytes), 0);
    // 'A', the kana 0xB1, a blank code (0 wide), 0x81 0x40, then 0x81 0x41: glyph 163, past the
    // table, which ends the text before the final 'A'.
    const unsigned char text[] = {'A', 0xB1, ' ', 0x81, 0x40, 0x81, 0x41, 'A', 0};
    EXPECT_EQ(image.DrawString(text, 1, 1, 15, false), 3 + 4 + 5);
    const std::vector<std::string> expected = {
        "................",
        "..+.+++++...+...",
        ".+.+...+.+.+....",
        ".+++.++...+.....",
        ".+.+.+...+.+....",
        ".+.++...+...+...",
        "................",
    };
    EXPECT_EQ(picture(image), expected);
    // Each glyph as the generator gives it.
    for (int g = 0; g < 3; ++g)
        EXPECT_FALSE(gamedbgen::sampleGlyphRows(g).empty());

    // Inverted, cut at 5 columns: 'A' with its blanks inked, then the kana's first 2 columns.
    image.Clear();
    EXPECT_EQ(image.DrawString(text, 0, 0, 5, true), 12);
    const std::vector<std::string> inverted = {
        "+.+..", ".+.++", "...+.", ".+.+.", ".+..+",
    };
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(picture(image)[size_t(y)].substr(0, 6), inverted[size_t(y)] + ".") << y;
}

TEST(BmpImageGS, ExportOfDrawnTextAsGoldenBytes)
{
    cBmpImageGS image(10, 3);
    ASSERT_EQ(image.OpenFontImage(gamedbgen::sampleFont()), 0);
    const unsigned char text[] = {'A', 0xB1, 0};
    ASSERT_EQ(image.DrawString(text, 0, 0, 10, false), 7);
    image.DrawLineW(7, 2, 10); // 255 to the edge, clipped
    // Rows of 2 bytes, bit 0 first; a 128 sets a dot unless the blanks before it passed on a
    // share, and blanks pass on nothing. Rows ".+.++++...", "+.+...+...", "+++.++.###".
    std::vector<uint8_t> out(6, 0xEE);
    ASSERT_EQ(image.ExportAsBW(out.data()), 0);
    const std::vector<uint8_t> golden = {0x7A, 0x00, 0x45, 0x00, 0xB7, 0x03};
    EXPECT_EQ(out, golden);
}

TEST(BmpImageGS, OneBitBitmapsTakeBitZeroFirstAndRoundTripTheExport)
{
    // A 1-bit picture drawn and exported again gives its own bytes: 255 always sets a dot.
    const struct
    {
        const char* name;
        int w, h;
        std::vector<uint8_t> bits;
    } cases[] = {
        {"one dot", 1, 1, {0x01}},
        {"row of 9", 9, 1, {0x81, 0x01}},
        {"checker 3x3", 3, 3, {0x05, 0x02, 0x05}},
        {"bit 7 of byte 0 and bit 0 of byte 1", 12, 2, {0x80, 0x01, 0x01, 0x08}},
    };
    for (const auto& c : cases) {
        cBmpImageGS image(c.w, c.h);
        image.DrawBitmapBW(c.bits.data(), c.w, c.h, 0, 0);
        std::vector<uint8_t> out(c.bits.size(), 0xEE);
        ASSERT_EQ(image.ExportAsBW(out.data()), 0);
        EXPECT_EQ(out, c.bits) << c.name;
    }
    // Clear bits keep what lies below; drawing off the edges is clipped.
    cBmpImageGS image(4, 2);
    image.getPixels()[2] = 7;
    const uint8_t bits[] = {0x0D, 0x0F};
    image.DrawBitmapBW(bits, 4, 2, 1, 0);
    EXPECT_EQ(picture(image), (std::vector<std::string>{".#?#", ".###"}));
    image.DrawBitmapBW(bits, 4, 2, -3, -1);
    EXPECT_EQ(image.at(0, 0), 255);
}

} // namespace bmp_image_test
