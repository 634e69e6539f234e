// The text box's entry points that take a text: conversion to UCS-2, the "$" markup and the
// typed variables, expanded into the box's expanded text and its line table. Every buffer is a
// fixed local of the call; a text or value beyond a limit is cut, never written past it.
//
// Variable values are formatted by sarith::formatVariant, not by printf: a format comes from
// data, and only flags, a field width and a precision that are defined for the variable's
// conversion and fit the value buffer are taken from it (anything else gives the plain
// conversion).
#include "text/CodeUtils.h"
#include "text/Lib_sFontDef.h"
#include "text/VariantFormat.h"
#include "text/sFontTextBox.h"

// The expansion of one text: the formatting of variable values (the static part) and the writer
// of the expanded text.
struct _sFontTextBox::Expander
{
    static constexpr uint16_t kDollar = 0x0024;
    static constexpr uint16_t kCR = 0x000D;
    static constexpr uint16_t kLF = 0x000A;
    // The fields of a variable reference "$[index:format:flags]".
    static constexpr int kIndexDigits = 15;
    static constexpr int kFormatChars = 14;
    static constexpr int kFlagChars = 15;
    // A digit-grouped value, terminator included.
    static constexpr int kGroupedUnits = 32;
    // The Shift-JIS intermediates of EUC-JP texts, in bytes.
    static constexpr int kSourceIntermediate = 2048;
    static constexpr int kValueIntermediate = 512;
    // A UTF-8 value decodes into at most this many bytes (512 units).
    static constexpr uint32_t kValueDecodedBytes = 1024;
    static constexpr int kValueUnits = int(kValueDecodedBytes / 2);

    static bool isAsciiDigit(uint16_t c) { return c >= '0' && c <= '9'; }

    static uint16_t foldUpper(uint16_t c) { return c >= 'a' && c <= 'z' ? uint16_t(c - 0x20) : c; }

    static int hexValue(uint16_t c)
    {
        if (isAsciiDigit(c))
            return c - '0';
        c = foldUpper(c);
        return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    }

    // The units before the first 0 among the first n.
    static int lengthWithin(const uint16_t* units, int n)
    {
        int length = 0;
        while (length < n && units[length])
            ++length;
        return length;
    }

    // A formatted value converted by _idEncoding into value (kValueUnits); its length. A character
    // without a mapping converts to 0, which ends the value there.
    static int convertValue(const char* formatted, uint16_t* value)
    {
        using sarith::CodeUtils;
        switch (_sFont::_idEncoding) {
        case 0: {
            const uint32_t bytes = CodeUtils::decodeStrUTF8toUCS2(
                value, formatted, uint32_t(CodeUtils::strlen(formatted)) + 1, kValueDecodedBytes);
            return lengthWithin(value, int(bytes / 2));
        }
        case 1:
            CodeUtils::convertStrSJIStoUCS2(value, formatted, kValueUnits);
            return lengthWithin(value, kValueUnits);
        case 2: {
            char sjis[kValueIntermediate];
            CodeUtils::convertStrEUCtoSJIS(sjis, formatted, kValueIntermediate);
            CodeUtils::convertStrSJIStoUCS2(value, sjis, kValueUnits);
            return lengthWithin(value, kValueUnits);
        }
        default:
            return 0;
        }
    }

    // "C": commas between groups of three digits of an integer, behind leading spaces and a sign.
    static void groupDigits(uint16_t* value, int& length)
    {
        if (length <= 3)
            return;
        int first = 0;
        while (first < length && value[first] == ' ')
            ++first;
        if (first == length)
            return;
        if (value[first] == '+' || value[first] == '-')
            ++first;
        const int digits = length - first;
        if (digits == 0)
            return;
        for (int i = first; i < length; ++i)
            if (!isAsciiDigit(value[i]))
                return;
        const int grown = length + (digits - 1) / 3;
        if (grown > kGroupedUnits - 1)
            return;
        // From the right: every third digit gets a comma in front of it.
        int to = grown;
        for (int from = length - 1, run = 0; from >= first; --from) {
            value[--to] = value[from];
            if (++run % 3 == 0 && from > first)
                value[--to] = ',';
        }
        length = grown;
    }

    static void applyFlags(const char* flags, uint16_t* value, int& length)
    {
        bool group = false, upper = false, lower = false, wide = false;
        for (const char* f = flags; *f; ++f) {
            const uint16_t c = foldUpper(uint16_t(*f));
            group |= c == 'C';
            upper |= c == 'U';
            lower |= c == 'L';
            wide |= c == 'Z';
        }
        if (group)
            groupDigits(value, length);
        for (int i = 0; i < length; ++i) {
            uint16_t& c = value[i];
            if (upper && c >= 'a' && c <= 'z')
                c = uint16_t(c - 0x20);
            if (lower && c >= 'A' && c <= 'Z')
                c = uint16_t(c + 0x20);
            if (wide
                && (isAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
                    || (c >= '+' && c <= '.')))
                c = uint16_t(c + 0xFEE0);
        }
    }

    // The writer. The last two units are kept for the final line end and the terminator, and the
    // last line start for the final line, so that a full buffer cuts the text and still ends it
    // properly.
    const _sFontTextBox& box;
    ExpandedText& result;
    uint16_t* cur = result.aText;
    bool full = false;  // a write did not fit: the rest of the text is dropped
    bool ended = false; // the text is complete (terminated) already

    Expander(const _sFontTextBox& b, ExpandedText& o) : box(b), result(o)
    {
        result.apLine[0] = result.aText;
        result.ulLineNum = 0;
    }

    bool room(int units)
    {
        if (!full && cur + units <= result.aText + kEXPANDED_UNITS - 2)
            return true;
        full = true;
        return false;
    }
    void put(uint16_t unit)
    {
        // A colour code comes from the markup only: a bare one in a text or value is dropped,
        // or it would take the next character for a palette index.
        if (unit != kCODE_COLOR && room(1))
            *cur++ = unit;
    }
    void putColour(int index)
    {
        if (!room(2))
            return;
        *cur++ = kCODE_COLOR;
        *cur++ = uint16_t(index);
    }
    void lineEnd()
    {
        if (!room(1) || result.ulLineNum + 2 > uint32_t(kLINE_STARTS)) {
            full = true;
            return;
        }
        *cur++ = kCODE_LINE_END;
        result.apLine[++result.ulLineNum] = cur;
    }
    // The end of the source: the last line's end, then the terminator.
    void finish(bool lineEndWritten = false)
    {
        if (ended)
            return;
        if (!lineEndWritten) {
            *cur++ = kCODE_LINE_END;
            if (++result.ulLineNum < uint32_t(kLINE_STARTS))
                result.apLine[result.ulLineNum] = cur;
        }
        *cur = 0;
        ended = true;
    }
    // The text ends with the lines ended so far; the unfinished one is dropped.
    void endAtLastLine()
    {
        cur = result.aText + (result.apLine[result.ulLineNum] - result.aText);
        *cur = 0;
        ended = true;
    }

    // A line end, CR LF and a lone CR or LF; returns the units taken. A CR at the very end ends
    // the text with its line (no empty line after it).
    int lineBreak(const uint16_t* s)
    {
        if (s[0] == kCR && s[1] == kLF) {
            lineEnd();
            return 2;
        }
        if (s[0] == kCR && s[1] == 0) {
            const bool written = !full;
            lineEnd();
            if (written && !full)
                finish(true);
            return 1;
        }
        lineEnd();
        return 1;
    }

    void plain(const uint16_t* s)
    {
        while (*s && !full && !ended)
            s += *s == kCR || *s == kLF ? lineBreak(s) : (put(*s), 1);
        finish();
    }

    void markup(const uint16_t* s)
    {
        while (*s && !full && !ended) {
            if (*s == kCR || *s == kLF) {
                s += lineBreak(s);
                continue;
            }
            if (*s != kDollar) {
                put(*s++);
                continue;
            }
            const uint16_t command = s[1];
            if (command == 0)
                break;
            switch (foldUpper(command)) {
            case kDollar:
                put(kDollar);
                s += 2;
                break;
            case 'N':
                lineEnd();
                s += 2;
                break;
            case 'Q':
                put(0x0022);
                s += 2;
                break;
            case 'C': {
                if (s[2] == 0) {
                    s += 2;
                    break;
                }
                const int index = hexValue(s[2]);
                // Any other character is read next as text.
                putColour(index < 0 ? 0 : index);
                s += index < 0 ? 2 : 3;
                break;
            }
            case '[':
                s = reference(s + 2);
                break;
            default: // an unknown command is dropped with its letter
                s += 2;
                break;
            }
        }
        finish();
    }

    // Reads "index[:format[:flags]]]" at s and puts the value; where reading goes on. A part cut
    // by a character it may not hold, or by its length, ends the reference: that character is
    // dropped. The terminator is never passed.
    const uint16_t* reference(const uint16_t* s)
    {
        uint64_t index = 0;
        int digits = 0;
        for (; digits < kIndexDigits && isAsciiDigit(*s); ++digits, ++s)
            index = index * 10 + (*s - '0');
        if (digits == 0) {
            endAtLastLine();
            return s;
        }
        char format[kFormatChars + 1] = {};
        char flags[kFlagChars + 1] = {};
        auto readPart = [&s](char* part, int limit, bool endsAtColon) {
            int n = 0;
            while (n < limit && *s && *s < 0x80 && *s != ']' && !(endsAtColon && *s == ':'))
                part[n++] = char(*s++);
        };
        if (*s == ':') {
            ++s;
            readPart(format, kFormatChars, true);
            if (*s == ':') {
                ++s;
                readPart(flags, kFlagChars, false);
            }
        }
        // The closing "]", or the character that stopped the reading.
        if (*s)
            ++s;
        putVariable(index, format, flags);
        return s;
    }

    void putVariable(uint64_t index, const char* format, const char* flags)
    {
        if (!box.pVariables || box.ulVariableNum == 0)
            return;
        const _sFontDef::Variant& variable =
            box.pVariables[index < box.ulVariableNum ? index : box.ulVariableNum - 1];
        char formatted[kVALUE_BYTES];
        if (sarith::formatVariant(variable, format, formatted, kVALUE_BYTES,
                                  sarith::VariantFormatRules::kSTRICT)
            < 0)
            return;
        uint16_t value[kValueUnits];
        int length = convertValue(formatted, value);
        applyFlags(flags, value, length);
        // Inside a value only line ends are read: LF and "$N".
        for (int i = 0; i < length && !full; ++i) {
            if (value[i] == kLF) {
                lineEnd();
            } else if (value[i] == kDollar && i + 1 < length && foldUpper(value[i + 1]) == 'N') {
                lineEnd();
                ++i;
            } else {
                put(value[i]);
            }
        }
    }
};

void _sFontTextBox::expandText(const uint16_t* text, ExpandedText& out) const
{
    static const uint16_t empty[1] = {0};
    Expander(*this, out).markup(text ? text : empty);
}

int _sFontTextBox::escapeMarkup(uint16_t* dest, const uint16_t* text, int capacity)
{
    if (!dest || capacity <= 0)
        return -1;
    int n = 0;
    for (; text && *text; ++text) {
        const int units = *text == Expander::kDollar ? 2 : 1;
        if (n + units > capacity - 1) {
            dest[n] = 0;
            return -1;
        }
        dest[n++] = *text;
        if (units == 2)
            dest[n++] = Expander::kDollar;
    }
    dest[n] = 0;
    return n;
}

void _sFontTextBox::convertSource(const char* text, uint16_t* out)
{
    using sarith::CodeUtils;
    out[0] = 0;
    if (!text)
        return;
    switch (_idEncoding) {
    case 0: {
        const uint32_t units =
            CodeUtils::decodeStrUTF8toUCS2(out, text, uint32_t(CodeUtils::strlen(text)) + 1,
                                           2 * uint32_t(kSOURCE_UNITS))
            / 2;
        // A cut (or invalid) text is taken as far as it was decoded.
        out[units < uint32_t(kSOURCE_UNITS) ? units : kSOURCE_UNITS - 1] = 0;
        break;
    }
    case 1:
        CodeUtils::convertStrSJIStoUCS2(out, text, kSOURCE_UNITS);
        break;
    case 2: {
        char sjis[Expander::kSourceIntermediate];
        CodeUtils::convertStrEUCtoSJIS(sjis, text, Expander::kSourceIntermediate);
        CodeUtils::convertStrSJIStoUCS2(out, sjis, kSOURCE_UNITS);
        break;
    }
    default:
        break;
    }
}

void _sFontTextBox::putText(const char* text)
{
    uint16_t source[kSOURCE_UNITS];
    convertSource(text, source);
    putTextCore(source);
}

void _sFontTextBox::putTextCore(const uint16_t* text)
{
    ExpandedText expanded;
    expandText(text, expanded);
    layOut(expanded);
}

void _sFontTextBox::putPlainText(const char* text)
{
    uint16_t source[kSOURCE_UNITS];
    convertSource(text, source);
    putPlainTextCore(source);
}

void _sFontTextBox::putPlainTextCore(const uint16_t* text)
{
    static const uint16_t empty[1] = {0};
    ExpandedText expanded;
    Expander(*this, expanded).plain(text ? text : empty);
    layOut(expanded);
}
