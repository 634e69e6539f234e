#pragma once
// olfgen: writer of Olf outline font files, both variants ("OLFM" normal, "OLF1" 1K), from
// glyphs defined in code or converted from a TrueType/OpenType font through FreeType's outline
// decomposition (OlfGenFreeType.h). Used by the font engine's tests, fuzz seeds and benchmark.
//
//     olfgen::FontSpec spec = olfgen::normalSpec();         // upm 256, ascender 220
//     spec.glyphs.push_back(olfgen::squareGlyph('A', 20, 20, 200, 200));
//     std::vector<uint8_t> file;
//     std::string error;
//     if (!olfgen::build(spec, &file, &error)) ...
//
// Coordinates are font units, y up, baseline 0. The normal coding stores absolute bytes: x and
// y + (upm - ascender) must lie in 0..255 and are clamped there. The 1K coding stores relative
// numbers of -1024..1023; longer lines and curves are split, a longer move is refused.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace olfgen {

enum class Variant { Normal, OneK };
enum class TextEncoding : uint32_t { ShiftJis = 0, Unicode = 1 };

// An outline point. Off-curve points come in pairs (the two controls of a cubic) or alone (a
// quadratic control, raised to a cubic when encoded). Contours are closed implicitly.
struct Point
{
    int32_t x = 0;
    int32_t y = 0;
    bool on = true;
};

struct Contour
{
    std::vector<Point> points;
};

// A stem in font units. Width -21 marks an edge hint (the interpreter moves the edge 21 units
// down); in the normal coding a width that is not an entry of the stem width table and not in
// 0..255 cannot be stored and is refused.
struct Stem
{
    int32_t position = 0;
    int32_t width = 0;
};

// A hint mask stated before segment `segment` of contour `contour` (segment 0 is the move).
// bits: one per declared stem, horizontal stems first, in declaration order.
struct HintMask
{
    size_t contour = 0;
    size_t segment = 0;
    std::vector<bool> bits;
};

struct Glyph
{
    uint16_t code = 0;     // character code: UTF-16 unit or Shift-JIS code
    int32_t advance = 0;   // font units
    uint8_t hintClass = 0; // normal 0..15, 1K 0..255
    std::vector<Stem> hstems;
    std::vector<Stem> vstems;
    std::vector<HintMask> masks;
    std::vector<Contour> contours;
    // When not empty, stored as the glyph's charstring instead of encoding the fields above
    // (malformed cases, hand-written nibble sequences).
    std::vector<uint8_t> rawCharstring;
};

struct FontSpec
{
    Variant variant = Variant::Normal;
    TextEncoding encoding = TextEncoding::Unicode;
    uint32_t headerValue = 0;
    std::string name; // 8-bit text (Shift-JIS or ASCII); stored as UTF-16 for Unicode fonts
    std::string notice;
    int16_t unitsPerEm = 256;
    int16_t ascender = 220;
    int32_t stemWidths[15] = {};
    // Zone pairs (axis 0, axis 1) in font units, indexed by hint class; the rest are 0.
    std::vector<std::pair<int32_t, int32_t>> zones;
    std::vector<Glyph> glyphs; // any order; codes must be unique
};

// Where build placed the parts, for tests that damage a file on purpose.
struct Layout
{
    uint32_t sectionOffset = 0;     // absolute
    uint32_t zoneOffset = 0;        // section-relative
    uint32_t directoryOffset = 0;   // section-relative
    uint32_t pageOffsets[256] = {}; // section-relative offsets of the entry tables
    uint32_t pageCounts[256] = {};
    uint32_t largestCharstring = 0;
    std::vector<uint16_t> codesInIndexOrder; // glyph index -> code
};

// Spec defaults: normal (upm 256, ascender 220) and 1K (upm 1000, ascender 800), Unicode,
// stem width table 10, 20, ..., 150, zones (20, 20) for every class used.
FontSpec normalSpec();
FontSpec oneKSpec();

// The whole file, or false with a reason.
bool build(const FontSpec& spec, std::vector<uint8_t>* file, std::string* error,
           Layout* layout = nullptr);

// One glyph's charstring in the font description's coding.
bool encodeCharstring(const FontSpec& spec, const Glyph& glyph, std::vector<uint8_t>* out,
                      std::string* error);

// Nibble streams, high nibble of each byte first, for hand-written charstrings.
class NibbleWriter
{
public:
    void nibble(unsigned value);
    void byte(unsigned value);           // two nibbles at any alignment
    void number1K(int32_t value);        // 2 or 3 nibbles; false range is the caller's error
    std::vector<uint8_t> finish() const; // a trailing odd nibble is padded with 0
    size_t nibbles() const { return count_; }

private:
    std::vector<uint8_t> bytes_;
    size_t count_ = 0;
};

// Glyphs for the engine's cases, in font units.
Glyph squareGlyph(uint16_t code, int32_t left, int32_t bottom, int32_t right, int32_t top,
                  int32_t advance = 0);
// A square ring: an outer square and an inner counter of opposite direction.
Glyph counterGlyph(uint16_t code, int32_t left, int32_t bottom, int32_t right, int32_t top,
                   int32_t wall, int32_t advance = 0);
// Vertical stems of width `width` at the given left edges, from `bottom` to `top`, each declared
// as a vertical stem hint; with `crossbar` a horizontal bar (also hinted) joins them at mid height.
Glyph stemsGlyph(uint16_t code, const std::vector<int32_t>& lefts, int32_t width, int32_t bottom,
                 int32_t top, bool crossbar = false, int32_t advance = 0);
// A circle-like closed curve of four cubic arcs.
Glyph curveGlyph(uint16_t code, int32_t centreX, int32_t centreY, int32_t radius,
                 int32_t advance = 0);

} // namespace olfgen
