#pragma once
// A bitmap-font text fitted into a rectangle: the text is broken into lines (or, in vertical
// writing, columns running from the right edge to the left) at the box's edge by the Japanese
// line-break rules, optionally at spaces, optionally shrunk so that its first line fits; every
// line and the whole block are aligned inside the box, colours come from a 16-entry palette, and
// each glyph quad is placed in the box's own frame (origin at its top-left corner), turned and
// scaled by mtxLocal about the box's centre and moved by (fPosX, fPosY). No setters, as _sFont.
//
// The text takes a small markup ("$$" a dollar sign, "$N" a line end, "$Q" a quotation mark,
// "$C" and a hex digit a palette colour, "$[index:format:flags]" a variable of pVariables
// formatted printf-style with optional digit grouping, case and full-width conversions). Text
// that must not be read as markup (a player's name or comment) goes through putPlainText or is
// escaped with escapeMarkup first; variable values are only ever formatted, never used as a
// format.
//
//     _sFontTextBox box;
//     box.pFontManager = &manager;   box.ulSlot = 1;
//     box.fWidth = 320;  box.fHeight = 96;  box.lLayoutMode = 4;   // centred lines and block
//     box.pVariables = values;  box.ulVariableNum = 2;
//     box.putText("SCORE $[0:8:C]$NTIME $[1:.2]");   // each frame; the manager draws it

#include "engine/scene/math/sMatrix34.h"
#include "text/sFont.h"

#include <cstdint>

namespace _sFontDef {
struct Variant;
} // namespace _sFontDef

class _sFontTextBox : public _sFont
{
public:
    // ucFlags.
    static constexpr uint8_t FLAG_KINSOKU = 0x01;     // the line-break sets apply
    static constexpr uint8_t FLAG_FIT_WIDTH = 0x02;   // shrink fScaleX until the first line fits
    static constexpr uint8_t FLAG_KEEP_ASPECT = 0x04; // with FLAG_FIT_WIDTH: fScaleY follows
    static constexpr uint8_t FLAG_SPACE_BREAK = 0x08; // break after the last space that fits

    // Units of the expanded text: a colour code (followed by its palette index) and a line end.
    // 0 ends the text; every other unit is a UCS-2 character.
    static constexpr uint16_t kCODE_COLOR = 0x0001;
    static constexpr uint16_t kCODE_LINE_END = 0x000A;

    // Limits of one call, in 16-bit units unless said otherwise; a text beyond them is cut.
    static constexpr int kSOURCE_UNITS = 1024;   // converted source, terminator included
    static constexpr int kEXPANDED_UNITS = 1024; // expanded text, terminator included
    static constexpr int kLINE_STARTS = 1024;    // lines of one text
    static constexpr int kVALUE_BYTES = 512;     // one formatted value, terminator included

    // The expanded form of a text: every line ends with kCODE_LINE_END; apLine[i] is the first
    // unit of line i.
    struct ExpandedText
    {
        uint16_t aText[kEXPANDED_UNITS];
        const uint16_t* apLine[kLINE_STARTS];
        uint32_t ulLineNum;
    };

    // 0xAARRGGBB of the four corners (order of aColor); entry 0 starts every text.
    uint32_t aPalette[16][4];
    // Inline alignment lLayoutMode % 3 (start, centre, end); block alignment start for 0 to 2,
    // centre for 3 to 5, end for 6 and above.
    int32_t lLayoutMode = 0;
    float fWidth = 200.0f;
    float fHeight = 200.0f;
    // Extra space after every character of a horizontal line (times fScaleX); in vertical
    // writing between columns.
    float fCharPitch = 0.0f;
    // Extra space between horizontal lines (times fScaleY); in vertical writing after every
    // character of a column.
    float fLinePitch = 0.0f;
    uint8_t ucFlags = FLAG_KINSOKU;
    const _sFontDef::Variant* pVariables = nullptr; // not owned; may be null
    uint32_t ulVariableNum = 0;
    float fPosX = 0.0f, fPosY = 0.0f; // the box's top-left corner, added after mtxLocal
    float fDepth = 0.0f;              // z of every glyph
    _sSerial::_sMatrix34 mtxLocal = _sSerial::_sMatrix34::unit;

    _sFontTextBox();

    // A byte text in _sFont::_idEncoding (another encoding value gives an empty text), expanded
    // and laid out: horizontally, or in columns when bVertical is set. Shorter than
    // kSOURCE_UNITS characters; longer texts are cut.
    void putText(const char* text);
    void putTextCore(const uint16_t* text);
    // The same without markup: every character is drawn as it stands; CR, LF and CR LF end a
    // line. For texts from players or the network.
    void putPlainText(const char* text);
    void putPlainTextCore(const uint16_t* text);

    // Expands a UCS-2 text with this box's variables; nothing is laid out.
    void expandText(const uint16_t* text, ExpandedText& out) const;
    // Copies text with every "$" doubled, so that putTextCore shows it as it stands (CR and LF
    // still end lines). Writes whole characters within capacity (terminator included), always
    // terminates and returns the units written, or -1 when the text was cut.
    static int escapeMarkup(uint16_t* dest, const uint16_t* text, int capacity);

    // The layouts of an expanded text given by its line table (each line ending with
    // kCODE_LINE_END). Nothing is allocated; the text is only read.
    void drawText_Horizontal(const uint16_t* const* lines, unsigned long count);
    void drawText_Vertical(const uint16_t* const* lines, unsigned long count);

    // One glyph at the pen in the box's frame, through mtxLocal and the box position, for a 2D
    // (screen) or a 3D manager; the advance along the writing direction. The caller counts the
    // character into the manager.
    float registerCharacter(uint16_t code);
    float registerCharacter3D(uint16_t code);

    // The line-break sets: characters that must not begin a line, and characters that must not
    // end one.
    static bool isKinsokuLineHead(uint16_t code);
    static bool isKinsokuLineEnd(uint16_t code);

private:
    struct Layout;
    struct Expander;

    float registerGlyph(uint16_t code, bool threeD);
    // Converts a byte text by _idEncoding into out (kSOURCE_UNITS units), always terminated.
    static void convertSource(const char* text, uint16_t* out);
    void layOut(const ExpandedText& expanded);
};
