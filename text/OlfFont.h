#pragma once
// One outline font file image ("OLFM" normal or "OLF1" 1K variant) held in memory with the
// engine's parsed font over it, answering what the text system asks of a font: glyph index of a
// character code, glyph outline, units per em, ascender, glyph count and a new hinting scaler.
// Main thread only. The font must outlive every rasterizer set up with it.
//
//     sarith::olf::Font font;
//     if (font.loadFromFile("font.olf", false) && font.open()) {
//         uint16_t index = font.getGlyphIndexByUNICODE(0x3042);
//         ...
//         font.close();
//     }
//     font.destroy();
//
// Encoding ids are the font's own as stored in the file: 2 Shift-JIS, 1 Unicode (normal
// variant), 3 Unicode (1K variant). A Unicode lookup is answered in whichever Unicode id the
// font carries.

#include <cstdint>

struct tagCfFont;
struct tagCfMemoryAccessor;
struct tagCgOutline;
struct tagCsScaler;
struct tagSfOutGlDatGlyphInfo;
struct tagSStemHintParams;

namespace sarith {
namespace olf {

class Font
{
public:
    enum : uint32_t {
        FLAG_OWN_IMAGE = 0x1, // the image was read from a file and is freed with the font
        FLAG_MARK = 0x2,      // the caller's mark given to the load call
    };
    enum : int32_t {
        TYPE_NONE = 0,
        TYPE_NORMAL = 1, // "OLFM"
        TYPE_1K = 2,     // "OLF1"
    };
    enum : uint32_t {
        NAME_SIZE = 256,
        // Files are read whole into memory and addressed by the engine with signed 32-bit
        // offsets; larger files are refused before anything is allocated.
        MAX_FILE_SIZE = 0x7FFFFFFFu,
    };
    enum : uint16_t { NO_GLYPH = 0xFFFF };

    char* pName = nullptr; // NAME_SIZE bytes after a successful parse
    uint32_t ulFlags = 0;
    int32_t lType = TYPE_NONE;
    tagCfFont* pFontObject = nullptr;         // PIAlloc'ed, built by the variant's _ct
    tagCfMemoryAccessor* pAccessor = nullptr; // PIAlloc'ed, over pImage
    int32_t lEncoding = -1;                   // native encoding id; -1 without a font
    uint8_t* pImage = nullptr;
    uint32_t ulImageSize = 0;

    Font() = default;
    virtual ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Loading. Every failure leaves the font empty with every partial object released.
    bool loadFromFile(const char* path, bool mark);
    // The caller keeps data alive while the font is loaded and frees it afterwards.
    bool loadFromMemory(void* data, unsigned int size, bool mark);
    bool createFont();
    bool createFont_1K();
    bool createFont_Normal();
    void destroy();

    // The accessor through which glyph data is read counts opens: one close per open.
    bool open();
    void close();

    // -1 without a font.
    int getGlyphCount() const;
    int getUnitsPerEM() const;
    int getAscender() const;

    bool getGlyphOutline(unsigned short index, tagSfOutGlDatGlyphInfo& info, tagCgOutline& outline);
    // NO_GLYPH for a missing glyph, a font of an unknown code system or no font.
    unsigned short getGlyphIndexByUNICODE(unsigned short code) const;
    unsigned short getGlyphIndexBySJIS(unsigned short code) const;

    // A prepared hinting scaler with the given parameters, or null; freed by destroyScaler.
    tagCsScaler* createScaler(const tagSStemHintParams* params);
    void destroyScaler(tagCsScaler* scaler);

    bool isUnicode() const; // the native encoding is one of the Unicode ids

private:
    void releaseObjects(); // font object and accessor only
};

} // namespace olf
} // namespace sarith
