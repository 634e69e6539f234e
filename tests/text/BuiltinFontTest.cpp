// The built-in debug font: a compressed font database of the printable ASCII glyphs of misc-fixed
// 8x13 with one page, loadable from memory as it is embedded.
#include "text/BuiltinFont.h"
#include "text/Glyph.h"
#include "tests/text/FontTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace fonttest {
namespace {

TEST(BuiltinFont, IsACompressedFontOfThePrintableASCIIRange)
{
    // The null and size checks end the test before the raw bytes are indexed; EXPECT would carry
    // on into bytes[0] to bytes[2] on a missing or short image.
    const auto* bytes = static_cast<const unsigned char*>(sarith::getBuiltinFontImage());
    const unsigned long size = sarith::getBuiltinFontImageSize();
    ASSERT_NE(bytes, nullptr);
    ASSERT_GT(size, 4u);
    EXPECT_EQ(bytes[0], 'Y');
    EXPECT_EQ(bytes[1], 'S');
    EXPECT_EQ(bytes[2], 2);

    OwnedDatabase db(sarith::Database::createFromMemory(bytes, size));
    ASSERT_NE(db, nullptr);
    EXPECT_STREQ(db->id.getText(), "SRFONTDB");
    EXPECT_EQ(db->first_code, 0x20);
    EXPECT_EQ(db->last_code, 0x7E);
    // Both ends count: 0x7E - 0x20 + 1 = 95, so the range has no gaps.
    EXPECT_EQ(db->glyph_cnt, 95);
    EXPECT_EQ(db->max_ascent, 11);
    EXPECT_EQ(db->max_descent, 2);
    // Here the tallest glyph is exactly ascent plus descent, 11 + 2 = 13.
    EXPECT_EQ(db->max_glyph_h, 13);
    EXPECT_EQ(db->glyph_margin, 1);
    EXPECT_EQ(db->tex_page, 1u);
    EXPECT_EQ(db->tex_w, 128);
    EXPECT_NE(std::string(db->comment.getText()).find("Public domain"), std::string::npos)
        << "the licence travels with the font";
    for (uint16_t code = 0x20; code <= 0x7E; ++code) {
        const sarith::Glyph* glyph = db->getGlyphByUNICODE(code);
        ASSERT_NE(glyph, nullptr) << code;
        EXPECT_EQ(glyph->cell_inc_x, 8) << "a fixed font";
        if (code == ' ')
            EXPECT_EQ(glyph->page, sarith::Glyph::kNO_PAGE) << "the space is a blank";
        else
            EXPECT_EQ(glyph->page, 0) << code;
    }
    // The first code past last_code has to give null, not the nearest glyph.
    EXPECT_EQ(db->getGlyphByUNICODE(0x7F), nullptr);
    ASSERT_EQ(db->texture.getSize(), 1);
    const sarith::FilePrimitive& pages = db->texture[0]->file;
    EXPECT_EQ(_sSerial::_sSceneDatabase::verifyFromMemory(pages.data, pages.size),
              _sSerial::_sSceneDatabase::kLOAD_OK);
}

// The generator's input: the installed font through pcf2glyphs.py; empty when the font package
// is not installed.
std::string installedListing()
{
    static const char kFont[] = "/usr/share/fonts/X11/misc/8x13.pcf.gz";
    // An empty string is the one failure signal: it also stands for a pipe that does not open and
    // a script that exits with an error.
    if (access(kFont, R_OK) != 0)
        return std::string();
    std::string path = __FILE__;
    // The + 1 keeps the slash. When __FILE__ has no slash, npos + 1 wraps to 0, the prefix is
    // empty and the script is looked up from the current directory.
    const std::string script =
        path.substr(0, path.find_last_of('/') + 1) + "../../tools/fontgen/pcf2glyphs.py";
    // The quotes keep a checkout path with spaces as one shell argument. The bounds are the
    // hexadecimal 0x20 and 0x7E of the embedded font.
    const std::string command = "python3 '" + script + "' " + kFont + " 20 7E";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return std::string();
    std::string out;
    char chunk[4096];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        out.append(chunk, n);
    // The exit status is known only after pclose, so output already read from a script that then
    // failed is dropped here.
    return pclose(pipe) == 0 ? out : std::string();
}

TEST(BuiltinFont, IsWhatTheGeneratorMakesOfTheInstalledFont)
{
    const std::string listing = installedListing();
    if (listing.empty())
        GTEST_SKIP() << "xfonts-base is not installed: the embedded font cannot be compared";
    fontgen::FontSpec spec;
    ASSERT_TRUE(fontgen::builtinFontSpec(listing, &spec));
    EXPECT_EQ(spec.glyphs.size(), 95u);
    const fontgen::Bytes made = fontgen::writeFont(spec, "sfz");
    const auto* embedded = static_cast<const uint8_t*>(sarith::getBuiltinFontImage());
    // The comparison covers the whole image, so a change in the writer's output shows up here even
    // when the glyphs stay the same.
    EXPECT_EQ(made, fontgen::Bytes(embedded, embedded + sarith::getBuiltinFontImageSize()))
        << "the embedded font is stale: run tools/fontgen/make_builtin_font.sh";
}

TEST(BuiltinFont, TheListingReaderRefusesBrokenListings)
{
    struct Row
    {
        const char* name;
        const char* listing;
        bool reads;
    };
    // The last two numbers of a GLYPH line are the width and height of the rows that follow, so a
    // blank with 0 0 has none. Keep one_glyph first: rows[0] is read again after the loop.
    const Row rows[] = {
        {"one_glyph", "ASCENT 2\nDESCENT 0\nGLYPH 65 3 0 2 2 2\n#.\n.#\n", true},
        {"a_blank", "GLYPH 32 3 0 0 0 0\n", true},
        {"no_glyph", "FONT x\nASCENT 2\n", false},
        {"row_too_short", "GLYPH 65 3 0 2 2 2\n#\n.#\n", false},
        {"rows_missing", "GLYPH 65 3 0 2 2 2\n#.\n", false},
        {"record_cut", "GLYPH 65 3 0\n", false},
        {"code_too_large", "GLYPH 70000 3 0 2 1 1\n#\n", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh spec for each row keeps glyphs of an earlier listing out of the next result.
        fontgen::FontSpec spec;
        EXPECT_EQ(fontgen::builtinFontSpec(row.listing, &spec), row.reads);
    }
    fontgen::FontSpec spec;
    ASSERT_TRUE(fontgen::builtinFontSpec(rows[0].listing, &spec));
    ASSERT_EQ(spec.glyphs.size(), 1u);
    // Pixels are stored row by row, '#' as 0xFF and '.' as 0: "#." then ".#" gives FF 00 00 FF.
    EXPECT_EQ(spec.glyphs[0].alpha, (std::vector<uint8_t>{0xFF, 0, 0, 0xFF}));
    EXPECT_EQ(spec.maxAscent, 2);
}

} // namespace
} // namespace fonttest
