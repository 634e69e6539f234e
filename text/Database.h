#pragma once
// A font database: what is known about one pre-rendered font. Descriptive texts, the font's
// metrics, the geometry of its texture pages, one glyph record per character (ascending code)
// and the texture resources whose first one carries the glyph pages as a scene database.
//
// A font database file is an object stream whose root object is a Database with the id
// "SRFONTDB": plain ("sfo"), or LZW-compressed behind the header "YS" 2 0 ("sfz"); a memory image
// may have either form. After loading, a dense table from code to glyph index answers look-ups
// in constant time.
//
//     sarith::Database* font = sarith::Database::createFromFile("fix.sfz");
//     if (font) {
//         const sarith::Glyph* a = font->getGlyphByUNICODE(0x41);
//         font->destroy();
//     }

#include "core/morvane/Reflection.h"

#include <cstdint>

namespace sarith {

class Glyph;
class Libsarith;
class TextureResource;

#define Database_FIELDS(F)                                                                         \
    F(TEXT, id, 1)                                                                                 \
    F(TEXT, platform, 1)                                                                           \
    F(TEXT, library, 1)                                                                            \
    F(TEXT, name, 1)                                                                               \
    F(TEXT, comment, 1)                                                                            \
    F(VALUE, uint32_t, flags, "u32", 1, 0)                                                         \
    F(VALUE, uint16_t, point, "u16", 1, 0)                                                         \
    F(VALUE, uint16_t, max_ascent, "u16", 1, 0)                                                    \
    F(VALUE, uint16_t, max_descent, "u16", 1, 0)                                                   \
    F(VALUE, uint16_t, max_glyph_w, "u16", 1, 0)                                                   \
    F(VALUE, uint16_t, max_glyph_h, "u16", 1, 0)                                                   \
    F(VALUE, uint32_t, tex_page, "u32", 1, 0)                                                      \
    F(VALUE, uint16_t, tex_w, "u16", 1, 0)                                                         \
    F(VALUE, uint16_t, tex_h, "u16", 1, 0)                                                         \
    F(VALUE, uint16_t, tex_last_h, "u16", 1, 0)                                                    \
    F(VALUE, uint16_t, glyph_margin, "u16", 1, 0)                                                  \
    F(VALUE, uint16_t, glyph_cnt, "u16", 1, 0)                                                     \
    F(STRONG_LIST, Glyph, glyph, 1)                                                                \
    F(STRONG_LIST, TextureResource, texture, 1)

class Database : public morvane::Object
{
    MORVANE_CLASS(sarith, Database, morvane::Object, Libsarith)

public:
    // The id a font database carries.
    static constexpr const char* kID = "SRFONTDB";
    // flags: the glyphs carry kerning entries.
    static constexpr uint32_t kFLAG_KERNING = 0x4;
    // Second byte of the compressed form's header: the LZW wrapper version.
    static constexpr unsigned char kWRAPPER_VERSION = 2;

    // Run-time state, built by createLookupTable, never stored.
    uint16_t* lookup_table = nullptr; // glyph index per code from first_code; 0 in holes
    uint16_t first_code = 0;
    uint16_t last_code = 0;
    uint16_t lookup_size = 0;

    // A font database file, its handler picked by the path's extension ("sfo", "sfz"); null on
    // any failure. The caller holds the one reference and releases it with destroy.
    static Database* createFromFile(const char* path);
    // The same from a memory image in either form; the image stays the caller's and nothing of
    // the result points into it.
    static Database* createFromMemory(const void* image, unsigned long size);

    // Frees the look-up table, then drops the caller's reference.
    void destroy();
    // Frees the look-up table too, for a database whose last reference goes without destroy.
    void preDestroy() override;
    // Builds first_code, last_code, lookup_size and lookup_table from the glyph records. False
    // (and no table) for records the look-up cannot serve: glyph_cnt of 0 or beyond the records,
    // a missing record, codes out of ascending order or spanning all 65,536 values. Does not free
    // an earlier table.
    bool createLookupTable();

    // The glyph record of a UCS-2 code, or null.
    Glyph* getGlyphByUNICODE(uint16_t code) const;
    // The glyph record of a Shift-JIS code (converted to UCS-2 first), or null.
    Glyph* getGlyphBySJIS(uint16_t code) const;
    // The kerning amount between two UCS-2 codes; 0 when the font has no kerning or no such pair.
    int32_t getKerningAmount(uint16_t first, uint16_t second) const;

private:
    // What both loaders check of a read root object: the class, the id and a look-up table.
    static Database* accept(morvane::Object* root);
};

} // namespace sarith
