#pragma once
// fontgen: writer of font database files, for the built-in debug font, the text library's tests
// and the fuzz seeds. A font is built through the font classes' own members (glyph images packed
// onto square pages, the pages a scene database written by tools/scenegen) and written by the
// object system's serializer, so a file is what the font library itself reads.
//
//     fontgen::FontSpec spec = fontgen::sampleFont();   // or glyphs of one's own
//     fontgen::Bytes sfo = fontgen::writeFont(spec);          // plain ".sfo" image
//     fontgen::Bytes sfz = fontgen::writeFont(spec, "sfz");   // LZW ".sfz" image
//     for (const fontgen::Variant& v : fontgen::damagedVariants()) { v.name, v.bytes, v.fault }
//
// Needs a started object system (morvane::System::initializeSystem) with the engine and the text
// library linked whole (their classes register themselves). Not thread-safe.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sarith {
class Database;
} // namespace sarith
namespace morvane {
class Object;
} // namespace morvane

namespace fontgen {

using Bytes = std::vector<uint8_t>;

struct GlyphSpec
{
    uint16_t code = 0;     // UCS-2
    uint16_t advance = 0;  // cell_inc_x, pixels
    uint16_t advanceY = 0; // cell_inc_y
    int16_t originX = 0;   // image's left edge from the pen
    int16_t originY = 0;   // image's top edge above the baseline
    uint32_t width = 0;    // image size in pixels; 0 (either) makes a blank
    uint32_t height = 0;
    std::vector<uint8_t> alpha; // width x height coverage, row by row from the top
    // Pairs (second, amount) with this glyph first; sorted by the writer.
    std::vector<std::pair<uint16_t, int32_t>> kerning;
};

struct FontSpec
{
    std::string id = "SRFONTDB";
    std::string platform = "linux";
    std::string library = "sarith";
    std::string name = "sample";
    std::string comment;
    uint16_t point = 0;
    uint16_t maxAscent = 0;
    uint16_t maxDescent = 0;
    uint16_t lineHeight = 0; // max_glyph_h; 0: maxAscent + maxDescent
    uint16_t glyphMargin = 1;
    uint32_t pageSize = 128; // square pages, a power of two
    // Sorted by code by the writer unless keepOrder (for damaged fonts).
    std::vector<GlyphSpec> glyphs;
    bool keepOrder = false;
    // Set the kerning flag (bit 2) when any glyph has pairs.
    bool kerningFlag = true;
    // Overrides for damaged fonts: glyph_cnt as stored (-1: the glyph count), no page image.
    int32_t glyphCountOverride = -1;
    bool noTexture = false;
};

// Where the writer put each glyph: page and box edges (box_x2, box_y2 exclusive), by glyph in
// the written (sorted) order.
struct Placement
{
    uint16_t code;
    uint16_t page; // 0xFFFF for a blank
    uint16_t x1, y1, x2, y2;
};

// The font of spec as objects: a database with one link, owned by the caller (unlink it). Null
// when a glyph does not fit a page, the page size is no power of two from 8 to 4096, or the
// page scene cannot be written.
sarith::Database* buildFont(const FontSpec& spec, std::vector<Placement>* placements = nullptr);
// The object stream of a font database ("sfo" plain, "sfz" LZW). Empty on failure.
Bytes serialize(morvane::Object* root, const char* extension = "sfo");
// buildFont + serialize.
Bytes writeFont(const FontSpec& spec, const char* extension = "sfo",
                std::vector<Placement>* placements = nullptr);

// A small font to test with: glyphs for 'A' to 'E' and the space (a blank), 'A' with pairs for
// 'B' (-2) and 'D' (-3); each image a distinct solid block, so that drawings can tell glyphs
// apart. Ascent 10, descent 2, margin 1, 64 x 64 pages.
FontSpec sampleFont();

struct Variant
{
    std::string name; // also the fuzz seed's file name
    Bytes bytes;
    bool accepted;     // whether the loaders accept it
    std::string fault; // what is wrong, for messages
};

// Well-formed seeds (sample font plain, compressed, big-endian) and damaged ones (wrong id,
// wrong class, wrong wrapper version, truncated streams, glyph counts and orders the look-up
// cannot serve, a missing page image).
std::vector<Variant> corpusVariants();

// A glyph listing of pcf2glyphs.py (FONT, COPYRIGHT, ASCENT, DESCENT, POINT and GLYPH records)
// as the font of the built-in debug font: the listing's glyphs on 128 x 128 pages, margin 1, its
// font name as the name and its copyright line as the comment. False for a listing that does not
// read (a record cut short, a row of the wrong width, no glyph).
bool builtinFontSpec(const std::string& listing, FontSpec* spec);

// The font's glyphs as a font for vertical writing. The bitmap text turns a glyph image a quarter
// turn clockwise in vertical writing, so each image is stored a quarter turn counter-clockwise:
// the glyph stands upright in its column. A column is as wide as the tallest image (which
// becomes max_glyph_w, the cell width vertical layouts use); each glyph stands across it where
// it stood in its own advance, that advance centred in the column, its top as far below the pen
// as it stood below the ascent line, and the pen moves down by the line height. Margin 1.
FontSpec verticalFont(const FontSpec& horizontal);

// The bytes as a C++ source file defining `name` (const unsigned char[]) and `name`Size in the
// namespace ns; preamble goes first, as a comment.
std::string cppArray(const Bytes& bytes, const std::string& ns, const std::string& name,
                     const std::string& preamble);

bool writeFile(const std::string& path, const Bytes& bytes);
bool readFile(const std::string& path, Bytes* out);

} // namespace fontgen
