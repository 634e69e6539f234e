#pragma once
// One loaded bitmap font: its font database (metrics, glyph records) and the scene database
// built from the font's first texture resource, whose textures are the glyph pages.
//
//     _sFontDatabase font;
//     if (font.createFromFile("./data/FONT/fix_pc_k.sfz", 0)) { ...; }
//     font.destroy();   // the owner releases it; the destructor frees nothing

#include <cstdint>

namespace sarith {
class Database;
class Glyph;
} // namespace sarith
namespace _sSerial {
class _sSceneDatabase;
} // namespace _sSerial

class _sFontDatabase
{
public:
    bool bOwn = false; // both objects below were made here and go with destroy
    sarith::Database* pDatabase = nullptr;
    _sSerial::_sSceneDatabase* pTextureDatabase = nullptr; // glyph pages, by a glyph's page

    // slot: the scene-database table slot for the glyph pages, 0 the first free one. False when
    // the font database cannot be read or has no page image, or the page scene cannot be made;
    // nothing stays behind then.
    bool createFromFile(const char* path, unsigned long slot);
    bool createFromMemory(const void* image, unsigned long size, unsigned long slot);
    // Releases what this object made and forgets both pointers; harmless when repeated.
    void destroy();

    // The glyph record at index of the font's glyph array, or null.
    sarith::Glyph* getGlyphByIndex(uint16_t index) const;

private:
    // Builds the page scene of a font database just read and takes both.
    bool adopt(sarith::Database* database, unsigned long slot);
};
