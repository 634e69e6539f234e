/*
 * Turns 16-bit text with `$` markup into commands, one per getNext call: a glyph, a gaiji, a
 * sprite, a line break or a colour change. Characters reach it through read, which serves the
 * value of an inserted variable while one lasts and the text itself otherwise; pushBack undoes the
 * latest read. Escapes that only change attributes edit current_ and report nothing; later glyph,
 * gaiji and sprite commands carry the result, and initial_ keeps the values some escapes return
 * to. The text and the variable table are used in place, so both must outlive the parsing.
 * escapeWideString works the other way and writes plain text so that it reads back as itself.
 */
#include "text/sOlfFontStringParser.h"

#include "text/CodeUtils.h"
#include "text/Lib_sFontDef.h"
#include "text/VariantFormat.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

using sarith::CodeUtils;

namespace {

// Rendering flags the markup changes; the others pass through.
constexpr uint32_t kFLAG_ANTIALIAS = 0x1;
constexpr uint32_t kFLAG_OUTLINE = 0x2;
constexpr uint32_t kFLAG_ITALIC = 0x4;
constexpr uint32_t kFLAG_ITALIC_MID = 0x8;
constexpr uint32_t kFLAG_ITALIC_STEEP = 0x10;
constexpr uint32_t kFLAG_BOLD = 0x20;
constexpr uint32_t kFLAG_SHADOW = 0x40000;

constexpr uint32_t kWHITE = 0xFFFFFFFFu;
constexpr int kLF = 0x0A;
constexpr int kCR = 0x0D;
constexpr int kEOF = 0x1A;

// Markup colours are written RRGGBBAA; the words are 0xAARRGGBB.
uint32_t colorFromMarkup(uint32_t rgba)
{
    // The alpha byte moves from the bottom to the top: FF000080 (red, half alpha) becomes
    // 0x00FF0000 | 0x80000000 = 0x80FF0000.
    return (rgba >> 8) | (rgba << 24);
}

// Changes ASCII letters only, so a full-width letter in the text is never taken for an escape
// letter.
int lowerLetter(int c)
{
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

bool isDigit(uint16_t c)
{
    return c >= '0' && c <= '9';
}

// The digit run behind leading blanks and one sign, grouped by three from its end. A value that
// would not fit the buffer stays as it is.
int groupDigits(uint16_t* text, int count, int capacity)
{
    // Traced with "-1234567": start stops at 1 behind the sign, end at 8, so there are 7 digits
    // and 2 commas, and the result is "-1,234,567" with a count of 10. Anything behind the digit
    // run, such as a decimal point and its fraction, moves along ungrouped.
    int start = 0;
    while (start < count && text[start] == ' ')
        ++start;
    if (start < count && (text[start] == '+' || text[start] == '-'))
        ++start;
    int end = start;
    while (end < count && isDigit(text[end]))
        ++end;
    const int digits = end - start;
    if (digits <= 3)
        return count;
    // No comma may stand before the first digit, hence the minus one: 6 digits take 1 comma, 7
    // take 2.
    const int commas = (digits - 1) / 3;
    if (count + commas > capacity)
        return count;
    // From the back: the tail after the digits, then each digit with a comma before every
    // third one counted from the end of the run.
    std::memmove(text + end + commas, text + end, sizeof(uint16_t) * size_t(count - end));
    // Writing in place works because `to` stays ahead of `from` by the commas still to be placed,
    // so no digit is overwritten before it has been copied.
    int to = end + commas;
    for (int from = end - 1, placed = 0; from >= start; --from) {
        text[--to] = text[from];
        if (++placed % 3 == 0 && from > start)
            text[--to] = ',';
    }
    return count + commas;
}

// Modifiers are letters in any order and case, and unknown ones are skipped. The order of work is
// fixed: grouping comes first so that its commas can be widened too, and widening comes last
// because the case tests know ASCII letters only. With both u and l given, l wins, as it runs on
// the result of u.
void applyModifiers(uint16_t* text, int* count, int capacity, const char* modifiers)
{
    bool group = false, upper = false, lower = false, wide = false;
    for (const char* p = modifiers ? modifiers : ""; *p; ++p) {
        switch (lowerLetter(static_cast<unsigned char>(*p))) {
        case 'c':
            group = true;
            break;
        case 'u':
            upper = true;
            break;
        case 'l':
            lower = true;
            break;
        case 'z':
            wide = true;
            break;
        default:
            break;
        }
    }
    if (group)
        *count = groupDigits(text, *count, capacity);
    for (int i = 0; i < *count; ++i) {
        uint16_t& c = text[i];
        if (upper && c >= 'a' && c <= 'z')
            c = uint16_t(c - 'a' + 'A');
        if (lower && c >= 'A' && c <= 'Z')
            c = uint16_t(c - 'A' + 'a');
        // The range from '+' to '.' covers the sign, comma, minus and point of a number. Adding
        // 0xFEE0 gives the full-width form: '0' (0x30) becomes 0xFF10.
        if (wide
            && ((c >= '+' && c <= '.') || isDigit(c) || (c >= 'A' && c <= 'Z')
                || (c >= 'a' && c <= 'z')))
            c = uint16_t(c + 0xFEE0);
    }
}

} // namespace

_sOlfFontStringParser::_sOlfFontStringParser(const ParseObj* parse)
{
    setWideString(parse);
}

// Also restarts a parser that has been used before. With a null argument just the text and the
// inserted value are dropped, and the attributes stay as they were. False means there is nothing
// to read.
bool _sOlfFontStringParser::setWideString(const ParseObj* parse)
{
    lInsertPos_ = 0;
    lInsertLeft_ = kNONE;
    bLastRead_ = false;
    if (!parse) {
        pText_ = nullptr;
        ulTextLeft_ = 0;
        return false;
    }
    pText_ = parse->pText;
    ulTextLeft_ = pText_ ? parse->ulLength : 0;

    current_.usSlot = parse->usSlot;
    current_.ulFlags = parse->ulFlags;
    current_.ulWidth = parse->ulWidth;
    current_.ulHeight = parse->ulHeight;
    current_.lOffsetX = parse->lOffsetX;
    current_.lOffsetY = parse->lOffsetY;
    for (int i = 0; i < 4; ++i)
        current_.aColors[i] = parse->pColors ? parse->pColors[i] : kWHITE;
    current_.lBold = parse->lBold;
    current_.ulEdge = parse->ulEdge;
    current_.edgeColor = parse->edgeColor;
    current_.lCharPitch = parse->lCharPitch;
    // Taken once all attributes are in place; an escape such as `$f` or `$x` without brackets
    // returns to these values, not to the ones before the last change.
    initial_ = current_;

    pVariables_ = parse->pVariables;
    ulVariableNum_ = parse->ulVariableNum;
    lEncoding_ = parse->lEncoding;
    ulOptions_ = parse->ulOptions;
    pLookup_ = parse->pLookup;
    return pText_ != nullptr && parse->ulLength != 0;
}

// An inserted value is used up before the text goes on. Where the character came from is
// remembered, because pushBack has to step back in the same source.
int _sOlfFontStringParser::read()
{
    if (lInsertLeft_ > 0) {
        --lInsertLeft_;
        bLastFromValue_ = true;
        bLastRead_ = true;
        return aInsert_[lInsertPos_++];
    }
    if (ulTextLeft_ > 0) {
        --ulTextLeft_;
        bLastFromValue_ = false;
        bLastRead_ = true;
        return *pText_++;
    }
    bLastRead_ = false;
    return kNONE;
}

// Undoes one read at most: the flag is cleared here, so a second call in a row does nothing.
void _sOlfFontStringParser::pushBack()
{
    if (!bLastRead_)
        return;
    bLastRead_ = false;
    if (bLastFromValue_) {
        --lInsertPos_;
        // After the last character of a value has been read the count is no longer positive, so it
        // restarts at 1 for the character given back.
        lInsertLeft_ = lInsertLeft_ > 0 ? lInsertLeft_ + 1 : 1;
    } else {
        --pText_;
        ++ulTextLeft_;
    }
}

void _sOlfFontStringParser::endText()
{
    ulTextLeft_ = 0;
    lInsertLeft_ = kNONE;
    bLastRead_ = false;
}

// Reads up to a stop character, which is consumed and returned; 0 means the input ended first.
// Characters beyond outSize are still consumed but dropped, so a long argument does not spill into
// the visible text. Just the low byte of each character is kept, and out is zero-ended whenever it
// has room. An argument left open at the end of the input loses its last character: "12" yields
// "1".
char _sOlfFontStringParser::readArgument(const char* stops, long stopCount, char* out, long outSize)
{
    long used = 0;
    char stop = 0;
    while (inputLeft()) {
        const int c = read();
        if (c == 0) {
            endText();
            break;
        }
        // Stops are matched against the whole character: a kana whose low byte is a bracket
        // must not close the list.
        if (c < 0x80 && stops && std::memchr(stops, c, size_t(stopCount > 0 ? stopCount : 0))) {
            stop = char(c);
            break;
        }
        // The character that uses the input up is not part of the argument.
        if (!inputLeft())
            break;
        if (out && used + 1 < outSize)
            out[used++] = char(c & 0xFF);
    }
    if (out && outSize > 0)
        out[used] = 0;
    return stop;
}

char _sOlfFontStringParser::getString(const char* stops, long stopCount, char* out, long outSize)
{
    return readArgument(stops, stopCount, out, outSize);
}

// Text without leading digits of the base gives 0, and so does a base outside 2 to 36. "-5" in
// base 10 gives 0xFFFFFFFB, which callers cast to int32_t to get -5 back.
char _sOlfFontStringParser::getNumber(const char* stops, long stopCount, uint32_t* out, long base)
{
    char text[kARGUMENT_SIZE];
    const char stop = readArgument(stops, stopCount, text, sizeof text);
    uint32_t value = 0;
    // strtoull wraps a leading minus sign into the 32-bit word as two's complement, which is
    // how negative offsets and pitches arrive.
    if (base >= 2 && base <= 36)
        value = uint32_t(std::strtoull(text, nullptr, int(base)));
    if (out)
        *out = value;
    return stop;
}

char _sOlfFontStringParser::getFloat(const char* stops, long stopCount, float* out)
{
    char text[kARGUMENT_SIZE];
    const char stop = readArgument(stops, stopCount, text, sizeof text);
    // Text that is not a number gives 0, and infinity or NaN is turned into 0 below, so callers
    // receive finite values only.
    float value = std::strtof(text, nullptr);
    if (!std::isfinite(value))
        value = 0.0f;
    if (out)
        *out = value;
    return stop;
}

// Consumes the bracket only when something follows it. Any other character, or a bracket that ends
// the input, is given back and shows as text.
bool _sOlfFontStringParser::readBracket()
{
    if (!inputLeft())
        return false;
    if (read() == '[' && inputLeft())
        return true;
    pushBack();
    return false;
}

// Colours are not among these; they travel by their own command, kCMD_COLOR.
void _sOlfFontStringParser::fillAttributes(CmdInfo& info) const
{
    info.usSlot = current_.usSlot;
    info.ulFlags = current_.ulFlags;
    info.ulWidth = current_.ulWidth;
    info.ulHeight = current_.ulHeight;
    info.lOffsetX = current_.lOffsetX;
    info.lOffsetY = current_.lOffsetY;
    info.lBold = current_.lBold;
    info.ulEdge = current_.ulEdge;
    info.edgeColor = current_.edgeColor;
    info.lCharPitch = current_.lCharPitch;
}

void _sOlfFontStringParser::fillGlyph(CmdInfo& info, uint16_t code) const
{
    info.ulType = kCMD_GLYPH;
    info.usCode = code;
    fillAttributes(info);
}

void _sOlfFontStringParser::fillGaiji(CmdInfo& info)
{
    char name[kNAME_SIZE];
    getString("]", 1, name, sizeof name);
    info.ulType = kCMD_GAIJI;
    fillAttributes(info);
    std::memset(info.szName, 0, sizeof info.szName);
    std::memcpy(info.szName, name, std::strlen(name));
    // Without a look-up the command still goes out with its name, and usCode keeps what the caller
    // had in it.
    if (pLookup_ && pLookup_->pGetGaijiCode)
        info.usCode = pLookup_->pGetGaijiCode(pLookup_->pContext, name);
}

// The argument is `name]`, `name:scaleX]` or `name:scaleX:scaleY]`. A scale that is not given
// stays 1, but one that is given empty reads as 0. All of the argument is consumed before the name
// is looked up, so an unknown sprite leaves no remains in the text.
bool _sOlfFontStringParser::fillSprite(CmdInfo& info)
{
    char name[kNAME_SIZE];
    float scaleX = 1.0f, scaleY = 1.0f;
    if (getString(":]", 2, name, sizeof name) == ':' && getFloat(":]", 2, &scaleX) == ':')
        getFloat("]", 1, &scaleY);
    void* sprite = nullptr;
    if (pLookup_ && pLookup_->pGetEmbeddedSprite) {
        sprite = pLookup_->pGetEmbeddedSprite(pLookup_->pContext, name);
        // A sprite nobody registered has nothing to draw.
        if (!sprite)
            return false;
        info.pSprite = sprite;
    }
    info.ulType = kCMD_SPRITE;
    std::memset(info.szName, 0, sizeof info.szName);
    std::memcpy(info.szName, name, std::strlen(name));
    info.fScaleX = scaleX;
    info.fScaleY = scaleY;
    info.usSlot = current_.usSlot;
    info.ulFlags = current_.ulFlags;
    info.lOffsetX = current_.lOffsetX;
    info.lOffsetY = current_.lOffsetY;
    info.lCharPitch = current_.lCharPitch;
    return true;
}

// Reads one to four colours; the loop runs at least once, so colors[0] is set even for an empty
// bracket. With two colours A:B the corners become A, B, A, A.
void _sOlfFontStringParser::readColors()
{
    uint32_t colors[4];
    int count = 0;
    char stop;
    do {
        // The last colour takes everything up to the bracket.
        uint32_t value = 0;
        stop = count < 3 ? getNumber(":]", 2, &value, 16) : getNumber("]", 1, &value, 16);
        colors[count++] = colorFromMarkup(value);
    } while (stop == ':' && count < 4);
    // Corners not given take the first colour.
    for (int i = 0; i < 4; ++i)
        current_.aColors[i] = i < count ? colors[i] : colors[0];
}

// Reads `index:format:modifiers]`, where the last two may be missing. The arguments are consumed
// even when the value will not be inserted, or they would show as text.
void _sOlfFontStringParser::readVariable(bool fromValue)
{
    uint32_t index = 0;
    char format[kFORMAT_TEXT_SIZE] = "";
    char modifiers[kMODIFIER_SIZE] = "";
    if (getNumber(":]", 2, &index, 10) == ':' && getString(":]", 2, format, sizeof format) == ':')
        getString("]", 1, modifiers, sizeof modifiers);
    // A value does not insert values: one that names itself would never end.
    if (fromValue)
        return;
    embedTableVariable(index, format, modifiers);
}

// True means a bracket was there, even an empty one, which gives 0. Without a bracket n is left
// untouched and the caller picks its own default.
bool _sOlfFontStringParser::readOptionalNumber(uint32_t* n)
{
    if (!readBracket())
        return false;
    getNumber("]", 1, n, 10);
    return true;
}

// Handles what follows a `$`. kCOMMAND means info is filled and must be reported, kREAD_ON that
// only the parser's state changed, kEND that the `$` was the last character, which is then
// dropped.
_sOlfFontStringParser::Escape _sOlfFontStringParser::escape(CmdInfo& info, bool fromValue)
{
    if (!inputLeft())
        return Escape::kEND;
    const int letter = read();
    uint32_t n = 0;
    Attributes& cur = current_;
    switch (lowerLetter(letter)) {
    case '$':
        fillGlyph(info, '$');
        return Escape::kCOMMAND;
    case 'n':
        info.ulType = kCMD_NEWLINE;
        return Escape::kCOMMAND;
    case 'a':
        cur.ulFlags ^= kFLAG_ANTIALIAS;
        return Escape::kREAD_ON;
    case 's':
        cur.ulFlags ^= kFLAG_SHADOW;
        return Escape::kREAD_ON;
    case 'b':
        // `$b[3]` switches bold on with weight 3, whatever its state; plain `$b` toggles it and
        // leaves the weight alone.
        if (readOptionalNumber(&n)) {
            cur.ulFlags |= kFLAG_BOLD;
            cur.lBold = int32_t(n);
        } else {
            cur.ulFlags ^= kFLAG_BOLD;
        }
        return Escape::kREAD_ON;
    case 'i':
        // 2 selects the steep slant and any other number the normal one. The bits add up, so
        // `$i[1]$i[2]` leaves both set until a plain `$i` clears them.
        if (readOptionalNumber(&n))
            cur.ulFlags |= n == 2 ? kFLAG_ITALIC_STEEP : kFLAG_ITALIC;
        else
            cur.ulFlags &= ~(kFLAG_ITALIC | kFLAG_ITALIC_MID | kFLAG_ITALIC_STEEP);
        return Escape::kREAD_ON;
    case 'o':
        if (!readBracket()) {
            cur.ulFlags ^= kFLAG_OUTLINE;
            return Escape::kREAD_ON;
        }
        cur.ulFlags |= kFLAG_OUTLINE;
        // The edge width goes straight into the attributes; without a second argument the edge
        // colour stays as it is.
        if (getNumber(":]", 2, &cur.ulEdge, 10) == ':') {
            getNumber("]", 1, &n, 16);
            cur.edgeColor = colorFromMarkup(n);
        }
        return Escape::kREAD_ON;
    case 'f':
        cur.usSlot = readOptionalNumber(&n) ? uint16_t(n) : initial_.usSlot;
        return Escape::kREAD_ON;
    case 'm':
        cur.lCharPitch = readOptionalNumber(&n) ? int32_t(n) : initial_.lCharPitch;
        return Escape::kREAD_ON;
    case 'x':
        cur.ulWidth = readOptionalNumber(&n) ? n : initial_.ulWidth;
        return Escape::kREAD_ON;
    case 'y':
        cur.ulHeight = readOptionalNumber(&n) ? n : initial_.ulHeight;
        return Escape::kREAD_ON;
    case 'p':
        if (readOptionalNumber(&n)) {
            cur.ulWidth = cur.ulHeight = n;
        } else {
            cur.ulWidth = initial_.ulWidth;
            cur.ulHeight = initial_.ulHeight;
        }
        return Escape::kREAD_ON;
    case 't':
        // Both offsets go back first, so `$t[5]` sets x to 5 and leaves y at its initial value,
        // not at that of an earlier `$t`.
        cur.lOffsetX = initial_.lOffsetX;
        cur.lOffsetY = initial_.lOffsetY;
        if (readBracket()) {
            const char stop = getNumber(":]", 2, &n, 10);
            cur.lOffsetX = int32_t(n);
            if (stop == ':') {
                getNumber("]", 1, &n, 10);
                cur.lOffsetY = int32_t(n);
            }
        }
        return Escape::kREAD_ON;
    case 'c':
        info.ulType = kCMD_COLOR;
        // The command points into the parser's own arrays. The pointer is good only while the
        // parser lives, and the next `$c` with a bracket rewrites the colours behind cur.aColors.
        info.pColors = initial_.aColors;
        if (readBracket()) {
            readColors();
            info.pColors = cur.aColors;
        }
        return Escape::kCOMMAND;
    case 'u':
        if (!readBracket())
            return Escape::kREAD_ON;
        getNumber("]", 1, &n, 16);
        fillGlyph(info, uint16_t(n));
        return Escape::kCOMMAND;
    case 'g':
        if (!readBracket())
            return Escape::kREAD_ON;
        fillGaiji(info);
        return Escape::kCOMMAND;
    case 'e':
        // A missing bracket or an unknown sprite yields no command; parsing goes on behind the
        // escape.
        return readBracket() && fillSprite(info) ? Escape::kCOMMAND : Escape::kREAD_ON;
    case '[':
        readVariable(fromValue);
        return Escape::kREAD_ON;
    default:
        // Not an escape: the `$` shows and the character is read again as text.
        pushBack();
        fillGlyph(info, '$');
        return Escape::kCOMMAND;
    }
}

// Loops over escapes that report nothing until there is a command. False means the end, and info
// then holds nothing to use.
bool _sOlfFontStringParser::getNext(CmdInfo& info)
{
    for (;;) {
        if (!inputLeft())
            return false;
        const int c = read();
        // Kept now because the reads inside escape overwrite bLastFromValue_, and the question is
        // where the `$` itself came from.
        const bool fromValue = bLastFromValue_;
        // Literal input shows `$` and 0x1A as glyphs, either everywhere or inside inserted values
        // only. A zero still ends the text, and line breaks still work.
        const bool literal =
            (ulOptions_ & kOPTION_LITERAL) || (fromValue && (ulOptions_ & kOPTION_LITERAL_VALUES));
        if (c == 0 || (c == kEOF && !literal)) {
            // Dropping the rest makes later calls return false too, instead of reading on behind
            // the end mark.
            endText();
            return false;
        }
        if (c == kLF) {
            info.ulType = kCMD_NEWLINE;
            return true;
        }
        if (c == kCR) {
            // CR LF counts as one line break; after a lone CR the next character is given back.
            if (inputLeft() && read() != kLF)
                pushBack();
            info.ulType = kCMD_NEWLINE;
            return true;
        }
        if (c == '$' && !literal) {
            const Escape result = escape(info, fromValue);
            if (result == Escape::kEND)
                return false;
            if (result == Escape::kCOMMAND)
                return true;
            continue;
        }
        fillGlyph(info, uint16_t(c));
        return true;
    }
}

// Fills aInsert_ and returns the number of 16-bit characters in it, or -1 for an unknown encoding,
// with the buffer untouched.
int _sOlfFontStringParser::convertValue(const char* formatted)
{
    switch (lEncoding_) {
    case 0: {
        // Room for 1024 bytes of UCS-2; the decoder stops in front of what does not fit.
        const uint32_t bytes = CodeUtils::decodeStrUTF8toUCS2(
            aInsert_, formatted, uint32_t(CodeUtils::strlen(formatted) + 1), kINSERT_BUFFER);
        // The decoder is handed the terminator as well, so the characters are counted up to the
        // first zero instead of trusting bytes / 2.
        int count = 0;
        while (count < int(bytes / 2) && aInsert_[count] != 0)
            ++count;
        return count;
    }
    case 1:
        CodeUtils::convertStrSJIStoUCS2(aInsert_, formatted, kINSERT_BUFFER);
        return CodeUtils::wstrlen(aInsert_);
    // EUC takes two steps, through Shift-JIS, and so needs a buffer of its own in between.
    case 2: {
        char sjis[kFORMAT_BUFFER];
        CodeUtils::convertStrEUCtoSJIS(sjis, formatted, sizeof sjis);
        CodeUtils::convertStrSJIStoUCS2(aInsert_, sjis, kINSERT_BUFFER);
        return CodeUtils::wstrlen(aInsert_);
    }
    default:
        return -1;
    }
}

// Makes the value the next input for read. An index out of range, a failed format or an unknown
// encoding inserts nothing, and the markup simply disappears. Overwriting aInsert_ loses no input:
// this runs only for a `$` read from the text, and read turns to the text only once the previous
// value is used up.
void _sOlfFontStringParser::embedTableVariable(uint32_t index, const char* format,
                                               const char* modifiers)
{
    if (!pVariables_ || index >= ulVariableNum_)
        return;
    char formatted[kFORMAT_BUFFER];
    if (sarith::formatVariant(pVariables_[index], format, formatted, kFORMAT_BUFFER,
                              sarith::VariantFormatRules::kLENIENT)
        < 0)
        return;
    int count = convertValue(formatted);
    if (count < 0)
        return;
    applyModifiers(aInsert_, &count, kINSERT_BUFFER, modifiers);
    lInsertPos_ = 0;
    lInsertLeft_ = count > 0 ? count : kNONE;
    // The latest read was from the text in front of the value; a pushBack now would put that
    // character behind the value.
    bLastRead_ = false;
}

// Doubles each `$` and writes 0x1A as `$U[1A]`, which getNext turns back into single glyphs.
// Returns the length without the terminator, or -1 when dest is missing or too small. A null src
// gives an empty string.
int _sOlfFontStringParser::escapeWideString(uint16_t* dest, const uint16_t* src, int capacity)
{
    static const uint16_t kDollar[] = {'$', '$'};
    static const uint16_t kEof[] = {'$', 'U', '[', '1', 'A', ']'};
    if (!dest || capacity <= 0)
        return -1;
    int written = 0;
    for (const uint16_t* p = src; p && *p; ++p) {
        const uint16_t* units = p;
        int count = 1;
        if (*p == '$') {
            units = kDollar;
            count = 2;
        } else if (*p == kEOF) {
            units = kEof;
            count = 6;
        }
        // The extra 1 keeps room for the terminator. "a$" needs a capacity of 4 (1 + 2 + 1); with
        // 3, dest holds "a" and the result is -1. An escape is written whole or not at all, so a
        // cut result has no half markup.
        if (written + count + 1 > capacity) {
            dest[written] = 0;
            return -1;
        }
        std::memcpy(dest + written, units, sizeof(uint16_t) * size_t(count));
        written += count;
    }
    dest[written] = 0;
    return written;
}
