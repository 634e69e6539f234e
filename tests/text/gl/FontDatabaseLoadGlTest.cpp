// _sFontDatabase: a font and its uploaded glyph pages from memory and from a file, and every
// failure leaving nothing behind (no page image, a page image that is no scene, a font that does
// not read).
#include <gtest/gtest.h>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "tests/text/FontTestSupport.h"
#include "text/Glyph.h"
#include "text/TextureResource.h"
#include "text/sFontDatabase.h"
#include "text/sFontGlyph.h"

#include <cstring>

namespace fontloadgl {
namespace {

using fonttest::TempFile;

// The three rows pair a file extension with an entry point, memory or file, and share one set of
// expectations, so neither the extension nor the source of the bytes may change what a loaded font
// looks like.
TEST(FontDatabaseLoad, LoadsTheFontAndUploadsItsPages)
{
    struct Row
    {
        const char* name;
        const char* extension;
        bool fromFile;
    };
    const Row rows[] = {
        {"memory_sfz", "sfz", false}, {"memory_sfo", "sfo", false}, {"file_sfz", "sfz", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fontgen::Bytes bytes = fontgen::writeFont(fontgen::sampleFont(), row.extension);
        _sFontDatabase font;
        TempFile file(row.extension);
        bool loaded = false;
        if (row.fromFile) {
            ASSERT_TRUE(fontgen::writeFile(file.path(), bytes));
            loaded = font.createFromFile(file.path().c_str(), 0);
        } else {
            loaded = font.createFromMemory(bytes.data(), bytes.size(), 0);
        }
        ASSERT_TRUE(loaded);
        EXPECT_TRUE(font.bOwn);
        ASSERT_NE(font.pDatabase, nullptr);
        ASSERT_NE(font.pTextureDatabase, nullptr);
        // Exactly one page is required before indexing, so texture[0] below is a valid element.
        ASSERT_EQ(font.pTextureDatabase->texture.getSize(), 1);
        const _sSerial::_sTexture* page = font.pTextureDatabase->texture[0];
        EXPECT_NE(page->glTextureName, 0u) << "the page is on the graphics side";
        EXPECT_EQ(page->width, 64);

        EXPECT_EQ(font.getGlyphByIndex(0), font.pDatabase->glyph[0]);
        EXPECT_EQ(font.getGlyphByIndex(5), font.pDatabase->glyph[5]);
        // The sample font has six glyphs, indexes 0 to 5, so 6 is the first index out of range and
        // must give null rather than read past the array.
        EXPECT_EQ(font.getGlyphByIndex(6), nullptr) << "index equal to the count";

        _sFontGlyph glyph(&font);
        ASSERT_TRUE(glyph.setCharByUNICODE('A'));
        EXPECT_EQ(glyph.pTexture, page);
        // The quad is the image plus one texel of border on each side: the 6 x 10 image of 'A'
        // gives 6 + 2 = 8 by 10 + 2 = 12.
        EXPECT_EQ(glyph.usWidth, 8);
        EXPECT_EQ(glyph.usHeight, 12);
        const sarith::Glyph* a = glyph.pGlyph;
        // The border also moves the left and top edges back by one texel; dividing by the page
        // size of 64 turns texels into texture coordinates.
        EXPECT_FLOAT_EQ(glyph.fTexU, float(a->box_x1 - 1) / 64);
        EXPECT_FLOAT_EQ(glyph.fTexV, float(a->box_y1 - 1) / 64);
        EXPECT_FLOAT_EQ(glyph.fTexW, 8.0f / 64);
        EXPECT_FLOAT_EQ(glyph.fTexH, 12.0f / 64);
        font.destroy();
        EXPECT_EQ(font.pDatabase, nullptr);
        EXPECT_EQ(font.pTextureDatabase, nullptr);
        EXPECT_FALSE(font.bOwn);
        font.destroy(); // harmless again
    }
}

TEST(FontDatabaseLoad, TheBoxExampleGivesItsTextureRectangle)
{
    // A glyph box (33, 65)-(43, 77) on a 256 x 256 page: 12 x 14 from (32, 64).
    fontgen::FontSpec spec;
    spec.pageSize = 256;
    spec.maxAscent = 12;
    spec.glyphs.push_back(fonttest::block('Q', 10, 12, 11, 0, 12));
    const fontgen::Bytes bytes = fontgen::writeFont(spec);
    _sFontDatabase font;
    ASSERT_TRUE(font.createFromMemory(bytes.data(), bytes.size(), 0));
    sarith::Glyph* q = font.pDatabase->getGlyphByUNICODE('Q');
    ASSERT_NE(q, nullptr);
    // The box is overwritten after loading, so the expected numbers don't depend on where the font
    // writer placed the glyph. Width is 43 - 33 + 2 = 12 and height 77 - 65 + 2 = 14; the corner
    // is (33 - 1, 65 - 1) = (32, 64), which over 256 gives 0.125 and 0.25.
    q->box_x1 = 33;
    q->box_x2 = 43;
    q->box_y1 = 65;
    q->box_y2 = 77;
    _sFontGlyph glyph(&font);
    ASSERT_TRUE(glyph.setCharByUNICODE('Q'));
    EXPECT_EQ(glyph.usWidth, 12);
    EXPECT_EQ(glyph.usHeight, 14);
    EXPECT_FLOAT_EQ(glyph.fTexU, 32.0f / 256);
    EXPECT_FLOAT_EQ(glyph.fTexV, 64.0f / 256);
    EXPECT_FLOAT_EQ(glyph.fTexW, 12.0f / 256);
    EXPECT_FLOAT_EQ(glyph.fTexH, 14.0f / 256);
    // A page the scene does not have is drawn as nothing.
    q->page = 3;
    // The character is still found, so the call succeeds; a true result therefore doesn't promise
    // a texture.
    EXPECT_TRUE(glyph.setCharByUNICODE('Q'));
    EXPECT_EQ(glyph.pTexture, nullptr);
    font.destroy();
}

TEST(FontDatabaseLoad, FailuresLeaveNothingBehind)
{
    fontgen::FontSpec noPages = fontgen::sampleFont();
    noPages.noTexture = true;
    // A page image that is no scene database.
    sarith::Database* broken = fontgen::buildFont(fontgen::sampleFont());
    ASSERT_NE(broken, nullptr);
    sarith::FilePrimitive& pages = broken->texture[0]->file;
    // Only the contents of the page image are overwritten, its size stays, and this has to happen
    // before serialize so that the damage reaches the written bytes.
    std::memset(pages.data, 0x5A, pages.size);
    const fontgen::Bytes badPages = fontgen::serialize(broken, "sfo");
    broken->unlink();

    struct Row
    {
        const char* name;
        fontgen::Bytes bytes;
    };
    const Row rows[] = {
        {"no_page_image", fontgen::writeFont(noPages)},
        {"page_image_not_a_scene", badPages},
        {"not_a_font", fontgen::Bytes(100, 0x11)},
        {"wrong_id", fontgen::writeFont([] {
             // Only the id differs from the sample font, so the id alone must cause the refusal.
             fontgen::FontSpec s = fontgen::sampleFont();
             s.id = "SRFONTDX";
             return s;
         }())},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Empty bytes would mean that the writer failed, and the load would then be refused for
        // the wrong reason.
        ASSERT_FALSE(row.bytes.empty());
        _sFontDatabase font;
        EXPECT_FALSE(font.createFromMemory(row.bytes.data(), row.bytes.size(), 0));
        EXPECT_FALSE(font.bOwn);
        EXPECT_EQ(font.pDatabase, nullptr) << "released at once";
        EXPECT_EQ(font.pTextureDatabase, nullptr);
        // Destroying after a failed load must be allowed, with both pointers already null.
        font.destroy();
    }
    _sFontDatabase missing;
    EXPECT_FALSE(missing.createFromFile("/nonexistent/font.sfz", 0));
    EXPECT_EQ(missing.pDatabase, nullptr);
}

} // namespace
} // namespace fontloadgl
