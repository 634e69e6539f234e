#pragma once
// The markup of outline-font texts: a UCS-2 text in which a `$` and a letter change the text
// attributes or insert something that is not a plain character. The parser hands out one command
// per getNext (a glyph, a gaiji, a colour change, a line break or an embedded sprite), each
// carrying the attributes in force at that point. The outline text object runs one over every
// text it measures, caches or puts.
//
//     $$            a `$`                        $N            line break
//     $A            toggle anti-aliasing (0x1)   $S            toggle drop shadow (0x40000)
//     $B / $B[n]    toggle bold / bold n         $O / $O[n:c]  toggle outline / outline n, colour
//     $I / $I[n]    italics off / on (2: 0x10)   $C / $C[c:..] initial / 1 to 4 corner colours
//     $F / $F[n]    font slot                    $P / $P[n]    glyph width and height
//     $X / $X[n]    glyph width                  $Y / $Y[n]    glyph height
//     $M / $M[n]    extra advance                $T / $T[x:y]  offsets
//     $G[name]      gaiji                        $E[name:x:y]  embedded sprite, scales x and y
//     $U[hex]       character by its code        $[i:fmt:mod]  variable i, formatted
//
// Letters in either case; a form without a bracket goes back to the attributes the parser was
// made with. Numbers are decimal, codes and colours hexadecimal, colours written RRGGBBAA. A `$`
// before any other character shows as a `$`; malformed arguments count as 0 and are not reported.
// An inserted value is read before the rest of the text and may carry markup, but never inserts
// another value (one that named itself would never end). An argument list cut by the end of the
// text keeps what it collected, less the character that used the text up.
//
// Text from players or the network must never be read as markup: put it through
// escapeWideString, or parse it with kOPTION_LITERAL. String variables that carry such text are
// inserted with kOPTION_LITERAL_VALUES. Variable values are formatted by the parser itself within
// bounded buffers; the format text of `$[` only ever supplies flags, width and precision.
//
//     _sOlfFontStringParser::ParseObj parse;
//     parse.pText = text;
//     parse.ulLength = sarith::CodeUtils::wstrlen(text);
//     parse.ulWidth = parse.ulHeight = 32;
//     _sOlfFontStringParser parser(&parse);
//     _sOlfFontStringParser::CmdInfo cmd;
//     while (parser.getNext(cmd)) { ... }

#include <cstdint>

namespace _sFontDef {
struct Variant;
} // namespace _sFontDef

class _sOlfFontStringParser
{
public:
    // Look-ups of names into the outline font manager, which sits above the parser; the text
    // object fills them. Either entry may be null.
    struct NameLookup
    {
        void* pContext = nullptr;
        // The glyph code registered for a gaiji name, 0 when none.
        uint16_t (*pGetGaijiCode)(void* context, const char* name) = nullptr;
        // The manager's record of an embedded sprite (opaque here), null when none.
        void* (*pGetEmbeddedSprite)(void* context, const char* name) = nullptr;
    };

    // Bits of ParseObj::ulOptions.
    enum : uint32_t {
        // Every character of the text is plain: no escapes, `$` and 0x1A are glyphs. CR and LF
        // stay line breaks, a 0 character still ends the text.
        kOPTION_LITERAL = 0x1,
        // Inserted variable values are plain text: markup in them is shown, not read, and a
        // 0x1A in them is a glyph rather than the end of the text.
        kOPTION_LITERAL_VALUES = 0x2,
    };

    // The input of a parse, filled by the text object from its attributes.
    struct ParseObj
    {
        const uint16_t* pText = nullptr;
        uint32_t ulLength = 0; // characters to parse, terminator not counted
        uint16_t usSlot = 0;
        uint32_t ulFlags = 0;
        uint32_t ulWidth = 0;
        uint32_t ulHeight = 0;
        int32_t lOffsetX = 0;
        int32_t lOffsetY = 0;
        // Left-top, right-top, left-bottom, right-bottom, 0xAARRGGBB; null: all white.
        const uint32_t* pColors = nullptr;
        int32_t lBold = 0;
        uint32_t ulEdge = 0;
        uint32_t edgeColor = 0; // 0xAARRGGBB
        int32_t lCharPitch = 0;
        const _sFontDef::Variant* pVariables = nullptr; // may be null
        uint32_t ulVariableNum = 0;
        int32_t lEncoding = 0; // of string variables: 0 UTF-8, 1 Shift-JIS, 2 EUC-JP
        uint32_t ulOptions = 0;
        const NameLookup* pLookup = nullptr; // may be null; must outlive the parse
    };

    enum : uint32_t {
        kCMD_GLYPH = 0,
        kCMD_GAIJI = 1,
        kCMD_COLOR = 2,
        kCMD_NEWLINE = 3,
        kCMD_SPRITE = 4,
    };

    static constexpr int kNAME_SIZE = 64;

    // One command. A command fills only its own fields; the others keep what the caller's
    // record held:
    //   glyph:      ulType, usCode and the attributes (slot, flags, width, height, offsets,
    //               bold, edge, edge colour, pitch);
    //   gaiji:      the same and szName; usCode is the looked-up code when a gaiji look-up is
    //               given (0 for an unknown name), else left alone;
    //   colour:     ulType, pColors (valid until the parser is next used or destroyed);
    //   line break: ulType;
    //   sprite:     ulType, szName, fScaleX, fScaleY, usSlot, ulFlags, offsets, pitch, and
    //               pSprite when a sprite look-up is given (a name it does not know gives no
    //               command at all).
    struct CmdInfo
    {
        uint32_t ulType = kCMD_GLYPH;
        uint16_t usCode = 0;
        uint16_t usSlot = 0;
        uint32_t ulFlags = 0;
        uint32_t ulWidth = 0;
        uint32_t ulHeight = 0;
        int32_t lOffsetX = 0;
        int32_t lOffsetY = 0;
        char szName[kNAME_SIZE] = {};
        const uint32_t* pColors = nullptr;
        int32_t lBold = 0;
        uint32_t ulEdge = 0;
        uint32_t edgeColor = 0;
        int32_t lCharPitch = 0;
        float fScaleX = 1.0f;
        float fScaleY = 1.0f;
        void* pSprite = nullptr;
    };

    // Sizes of the inserted value: formatted bytes and converted characters.
    static constexpr int kFORMAT_BUFFER = 1024;
    static constexpr int kINSERT_BUFFER = 1024;
    // Collected argument bytes, terminator included: a number, colour or index; a `$[` format
    // text; its modifier letters. Longer arguments are read whole but cut to these sizes.
    static constexpr int kARGUMENT_SIZE = 36;
    static constexpr int kFORMAT_TEXT_SIZE = 60;
    static constexpr int kMODIFIER_SIZE = 64;

    // A null parse holds no text: setWideString must come before getNext.
    explicit _sOlfFontStringParser(const ParseObj* parse);
    virtual ~_sOlfFontStringParser() = default;

    // Starts over on a new text with new attributes. True when the text and its length are both
    // non-zero; false (and an empty text) for a null parse.
    bool setWideString(const ParseObj* parse);

    // Reads up to the next command and fills info; false at the end of the text.
    bool getNext(CmdInfo& info);

    // Argument readers: collect characters (their low 8 bits) until one of the first stopCount
    // characters of stops, a 0 character or the end of the input, and return the stop met, or 0
    // at a 0 character or the end. getString copies the collection zero-ended into out, cut to
    // outSize bytes; getNumber converts it in the given base (2 to 36), getFloat as a decimal
    // number; what does not parse, and a float that is not finite, is 0.
    char getString(const char* stops, long stopCount, char* out, long outSize);
    char getNumber(const char* stops, long stopCount, uint32_t* out, long base);
    char getFloat(const char* stops, long stopCount, float* out);

    // Formats variable index (format: flags, width and precision; modifiers: letters C, U, L, Z)
    // as the next text to read. Nothing when there is no table, the index is out of range or
    // the encoding is unknown. Either string may be null.
    void embedTableVariable(uint32_t index, const char* format, const char* modifiers);

    // Writes src (zero-ended) to dest so that the parser reads it as kOPTION_LITERAL reads src
    // itself: a `$` becomes `$$`, a 0x1A `$U[1A]`. Capacity in units, terminator included;
    // writes whole characters only, always terminates (capacity > 0) and returns the units
    // written, or -1 when the text did not fit.
    static int escapeWideString(uint16_t* dest, const uint16_t* src, int capacity);

private:
    struct Attributes
    {
        uint16_t usSlot = 0;
        uint32_t ulFlags = 0;
        uint32_t ulWidth = 0;
        uint32_t ulHeight = 0;
        int32_t lOffsetX = 0;
        int32_t lOffsetY = 0;
        uint32_t aColors[4] = {};
        int32_t lBold = 0;
        uint32_t ulEdge = 0;
        uint32_t edgeColor = 0;
        int32_t lCharPitch = 0;
    };

    static constexpr int kNONE = -1; // read: nothing left

    // What an escape produced.
    enum class Escape { kREAD_ON, kCOMMAND, kEND };

    int read();
    void pushBack();
    bool inputLeft() const { return lInsertLeft_ > 0 || ulTextLeft_ > 0; }
    void endText();
    char readArgument(const char* stops, long stopCount, char* out, long outSize);
    bool readBracket();
    bool readOptionalNumber(uint32_t* n);
    Escape escape(CmdInfo& info, bool fromValue);
    void fillAttributes(CmdInfo& info) const;
    void fillGlyph(CmdInfo& info, uint16_t code) const;
    bool fillSprite(CmdInfo& info);
    void fillGaiji(CmdInfo& info);
    void readColors();
    void readVariable(bool fromValue);
    int convertValue(const char* formatted);

    const uint16_t* pText_ = nullptr;
    uint32_t ulTextLeft_ = 0;
    // The inserted value: its cursor and the characters left (kNONE: no value).
    int lInsertPos_ = 0;
    int lInsertLeft_ = kNONE;
    uint16_t aInsert_[kINSERT_BUFFER] = {};
    // Where the last character read came from, for pushBack.
    bool bLastFromValue_ = false;
    bool bLastRead_ = false;

    Attributes current_;
    Attributes initial_;
    const _sFontDef::Variant* pVariables_ = nullptr;
    uint32_t ulVariableNum_ = 0;
    int32_t lEncoding_ = 0;
    uint32_t ulOptions_ = 0;
    const NameLookup* pLookup_ = nullptr;
};
