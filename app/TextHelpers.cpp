/*
 * Converts and splits byte strings, measures and wraps outline-font text, and answers small
 * questions about numbers, matrices and the machine's settings. The code converters, the wrapper
 * and the kinsoku test walk text from its start in whole characters, using the byte-class
 * predicates below, because a Shift-JIS second byte can look like ASCII. The functions keep no
 * state of their own, but the font ones set the static encoding of _sOlfFont, which stays set
 * after they return. Region and language are read from the cSystem instance at each call, so they
 * may be asked before it exists.
 */
#include "app/TextHelpers.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "cabinet/cSystem.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sMatrix44.h"
#include "engine/scene/math/sVector2d.h"
#include "engine/scene/math/sVector3d.h"
#include "text/CodeUtils.h"
#include "text/sFontTextBox.h"
#include "text/sOlfFont.h"

namespace texthelpers {
namespace {

// The gap from 0xA0 to 0xDF holds the half-width katakana, which are single bytes and must not
// swallow the byte behind them.
bool isSjisLead(unsigned b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The range overlaps ASCII letters and the backslash (0x5C), so this test means something only for
// the byte right behind a lead.
bool isSjisTrail(unsigned b)
{
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

bool isEucByte(unsigned b)
{
    return b >= 0xA1 && b <= 0xFE;
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Expects a character that isHexDigit accepts; anything else falls through to the upper-case
// branch and gives a meaningless number.
unsigned hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return unsigned(c - '0');
    if (c >= 'a' && c <= 'f')
        return unsigned(c - 'a' + 10);
    return unsigned(c - 'A' + 10);
}

// Bytes urlEncode copies as they are.
bool isUrlPlain(unsigned b)
{
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '*'
           || b == '-' || b == '.' || b == '@' || b == '_';
}

// Reads at most n bytes, so s needs no terminator within them; a result of n means none was found.
// Callers turn away n <= 0 first, since a negative n would become a huge size_t.
size_t boundedLength(const char* s, long n)
{
    return s ? ::strnlen(s, size_t(n)) : 0;
}

// Null while no cSystem exists; each region and language question tests for that before using it.
const cSystem* machine()
{
    return tSingletonSupport<cSystem>::_pInstance;
}

} // namespace
} // namespace texthelpers

// Output never outgrows the input (a pair stays a pair), so in place the write position never
// passes the read position; each pair is read whole before it is written.
int sjis2euc(unsigned char* dst, const unsigned char* src)
{
    if (!dst)
        return 0;
    const unsigned char* s = src ? src : dst;
    size_t i = 0;
    for (;;) {
        const unsigned lead = s[i];
        if (lead == 0)
            break;
        if (!texthelpers::isSjisLead(lead)) {
            dst[i] = uint8_t(lead);
            ++i;
            continue;
        }
        // Reading one byte ahead stays inside the text, because the lead is not the terminator.
        const unsigned trail = s[i + 1];
        if (trail == 0) {
            dst[i++] = uint8_t(lead);
            break;
        }
        // Leads from 0xF0 on lie beyond JIS X 0208's 94 rows: no EUC-JP pair to become.
        if (texthelpers::isSjisTrail(trail) && lead <= 0xEF) {
            int plane = 0;
            const uint16_t jis =
                sarith::CodeUtils::convertCharSJIStoJIS(uint16_t(lead << 8 | trail), &plane);
            // EUC-JP is the JIS code with the high bit set in both bytes: 0x82A0 becomes JIS
            // 0x2422 and is stored as 0xA4 0xA2.
            dst[i] = uint8_t((jis >> 8) | 0x80);
            dst[i + 1] = uint8_t((jis & 0xFF) | 0x80);
        } else {
            // Both bytes are passed over together, so the second is never taken for the lead of
            // another pair.
            dst[i] = uint8_t(lead);
            dst[i + 1] = uint8_t(trail);
        }
        i += 2;
    }
    dst[i] = 0;
    return 0;
}

int euc2sjis(unsigned char* dst, const unsigned char* src)
{
    if (!dst)
        return 0;
    const unsigned char* s = src ? src : dst;
    size_t i = 0;
    // Reading and writing need separate positions here, because dropped bytes make the output
    // shorter. o never exceeds i, which keeps the in-place conversion from overwriting unread
    // text.
    size_t o = 0;
    for (;;) {
        const unsigned first = s[i];
        if (first == 0)
            break;
        if (first < 0x80) {
            dst[o++] = uint8_t(first);
            ++i;
            continue;
        }
        if (!texthelpers::isEucByte(first)) {
            ++i;
            continue;
        }
        const unsigned second = s[i + 1];
        if (second == 0) {
            dst[o++] = uint8_t(first);
            break;
        }
        if (texthelpers::isEucByte(second)) {
            // Clearing the high bits gives the JIS code back: 0xA4 0xA2 becomes 0x2422, then
            // Shift-JIS 0x82A0.
            const uint16_t sjis = sarith::CodeUtils::convertCharJIStoSJIS(
                uint16_t((first & 0x7F) << 8 | (second & 0x7F)), 1);
            dst[o] = uint8_t(sjis >> 8);
            dst[o + 1] = uint8_t(sjis & 0xFF);
        } else {
            dst[o] = uint8_t(first);
            dst[o + 1] = uint8_t(second);
        }
        o += 2;
        i += 2;
    }
    dst[o] = 0;
    return 0;
}

// Call it repeatedly with the same cursor until it returns null. "a,,b" gives "a", an empty field
// and "b"; "a," gives "a" and then an empty field, because the cursor is left on the terminator.
// The fields point into the caller's buffer, which is modified and must outlive them.
char* processCommaString(char** cursor, char delimiter)
{
    if (!cursor || !*cursor)
        return nullptr;
    char* field = *cursor;
    for (char* p = field;; ++p) {
        // The terminator first: a NUL delimiter must not move the cursor past the text.
        if (*p == '\0') {
            *cursor = nullptr;
            return field;
        }
        if (*p == delimiter) {
            *p = '\0';
            *cursor = p + 1;
            return field;
        }
        if (*p == '\n' || *p == '\r') {
            *p = '\0';
            *cursor = nullptr;
            return field;
        }
    }
}

long urlEncode(unsigned char* dst, const unsigned char* src, size_t capacity)
{
    static const char kHex[] = "0123456789abcdef";
    if (!dst || capacity == 0)
        return -1;
    size_t o = 0;
    // A null src is treated as empty text and gives length 0.
    for (const unsigned char* p = src; p && *p; ++p) {
        const unsigned b = *p;
        const size_t need = b == ' ' || texthelpers::isUrlPlain(b) ? 1 : 3;
        // The >= keeps one byte free for the terminator, so o stays below capacity. One escaped
        // byte needs a capacity of 4: with 3, 0 + 3 >= 3 refuses it before any part of the escape
        // is written.
        if (o + need >= capacity) {
            dst[o] = 0;
            return -1;
        }
        if (b == ' ') {
            dst[o++] = '+';
        } else if (need == 1) {
            dst[o++] = uint8_t(b);
        } else {
            dst[o++] = '%';
            dst[o++] = uint8_t(kHex[b >> 4]);
            dst[o++] = uint8_t(kHex[b & 0xF]);
        }
    }
    dst[o] = 0;
    return long(o);
}

int urlDecode(char* dst, const char* src)
{
    if (!dst || !src)
        return 0;
    size_t o = 0;
    for (size_t i = 0; src[i];) {
        // The second digit is looked at only when the first is one, so a "%" in front of the
        // terminator reads nothing behind it.
        if (src[i] == '%' && texthelpers::isHexDigit(src[i + 1])
            && texthelpers::isHexDigit(src[i + 2])) {
            // The first digit is the high half: "%4a" gives 4 << 4 | 10, which is 0x4A or "J".
            dst[o++] =
                char(texthelpers::hexValue(src[i + 1]) << 4 | texthelpers::hexValue(src[i + 2]));
            i += 3;
        } else {
            dst[o++] = src[i++];
        }
    }
    return 0;
}

int strPutConsole(const char* format, ...)
{
    char buffer[4096];
    // Starting empty lets a null format print just the line feed.
    buffer[0] = '\0';
    if (format) {
        va_list args;
        va_start(args, format);
        // vsnprintf cuts a longer message to the buffer's 4,095 characters.
        std::vsnprintf(buffer, sizeof(buffer), format, args);
        va_end(args);
    }
    // The length is taken from the buffer, not from vsnprintf, whose result counts the characters
    // before the cut.
    const size_t length = std::strlen(buffer);
    std::fwrite(buffer, 1, length, stderr);
    std::fputc('\n', stderr);
    // The line feed is counted too: "abc" returns 4.
    return int(length + 1);
}

bool checkStringLength(const char* s, long n)
{
    // n includes room for the terminator: "abc" passes with 4 and fails with 3.
    return n > 0 && texthelpers::boundedLength(s, n) < size_t(n);
}

bool checkStringLength(const unsigned char* s, long n)
{
    return checkStringLength(reinterpret_cast<const char*>(s), n);
}

bool checkStringLength2(const char* a, const char* b, long n)
{
    if (n <= 0)
        return false;
    const size_t la = texthelpers::boundedLength(a, n);
    const size_t lb = texthelpers::boundedLength(b, n);
    // Each length is at most n, so the sum cannot wrap in size_t. "ab" and "cd" pass from n = 5
    // on.
    return la + lb < size_t(n);
}

bool getOlfStringSize(_sOlfFont* font, const char* text, long* width, long* height)
{
    enum { kWIDE_UNITS = 1021, kWIDE_LIMIT = 2048 }; // 1,020 characters and the terminator
    if (!font || !text)
        return false;
    // Must come before the caching call, which is handed the text as bytes.
    _sOlfFont::_nEncodingID = 1;
    font->cacheByString(text, std::strlen(text));
    uint16_t wide[kWIDE_UNITS];
    // A longer text is measured by the characters that fit.
    sarith::CodeUtils::convertStrSJIStoUCS2(wide, text, kWIDE_UNITS);
    const int length = sarith::CodeUtils::wstrlen(wide);
    if (length == 0 || length >= kWIDE_LIMIT)
        return false;
    // Every character is checked before anything is measured, so on failure width and height keep
    // their old values.
    for (int i = 0; i < length; ++i) {
        _sOlfFont::GlyphInfo info;
        if (!font->getGlyphInfoByUCS2(wide[i], info))
            return false;
    }
    long w = 0, h = 0, top = 0, left = 0;
    font->getBoundingInfoByWideString(wide, w, h, top, left);
    if (width)
        *width = w;
    if (height)
        *height = h;
    return true;
}

namespace {

long olfWidth(_sOlfFont& font, const std::string& text)
{
    long w = 0, h = 0, top = 0, left = 0;
    // The encoding is static to the font class, so it is set again before each measurement instead
    // of relying on an earlier caller.
    _sOlfFont::_nEncodingID = 1;
    font.getBoundingInfoByString(text.c_str(), w, h, top, left);
    return w;
}

// The bytes of one drawn unit at text: a markup escape ("$" and a letter, with its bracketed
// arguments, or a "$[" variable), "$$", a two-byte character, or one byte. A cut escape or pair
// ends at the terminator.
size_t olfUnitLength(const char* text)
{
    // Where char is signed, a lead such as 0x82 would be negative and fail the range test; reading
    // the bytes as unsigned prevents that.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    if (p[0] != '$')
        return texthelpers::isSjisLead(p[0]) && p[1] != '\0' ? 2 : 1;
    const bool letter = (p[1] >= 'A' && p[1] <= 'Z') || (p[1] >= 'a' && p[1] <= 'z');
    if (p[1] == '$')
        return 2;
    if (!letter && p[1] != '[')
        return 1; // a "$" drawn as it stands
    // n starts at the place where a bracket may stand. "$c[FF]x" starts at 2, stops on the "]" at
    // 5 and gives 6; "$[12]" starts at 1 and gives 5; "$c" without a bracket gives 2.
    size_t n = p[1] == '[' ? 1 : 2;
    if (p[n] == '[') {
        while (p[n] != '\0' && p[n] != ']')
            ++n;
        if (p[n] == ']')
            ++n;
    }
    return n;
}

// A unit that draws a character: not an escape, which changes the state or inserts a value.
bool olfDrawsGlyph(const char* unit, size_t length)
{
    return unit[0] != '$' || length == 1 || unit[1] == '$';
}

// Takes a unit that draws a glyph. A unit beginning with "$" is a drawn dollar sign here and may
// begin a line; others are converted to one UCS-2 character for the kinsoku test.
bool mayBeginLine(const char* unit, size_t length)
{
    if (unit[0] == '$')
        return true;
    const char pair[3] = {unit[0], length > 1 ? unit[1] : '\0', '\0'};
    uint16_t wide[2] = {};
    sarith::CodeUtils::convertStrSJIStoUCS2(wide, pair, 2);
    return !_sFontTextBox::isKinsokuLineHead(wide[0]);
}

} // namespace

// Works greedily: units are appended one by one, and a line feed goes in as soon as the next glyph
// would make the text too wide. Each check measures all the output so far, so the cost grows
// quickly with long texts.
std::string wrapOlfText(_sOlfFont* font, const char* text, long width)
{
    if (!text)
        return std::string();
    std::string out(text);
    if (!font || width <= 0 || olfWidth(*font, out) <= width)
        return out;
    out.clear();
    // Where the current line's last glyph starts in out, and the line's glyphs.
    size_t lastGlyph = 0;
    int lineGlyphs = 0;
    for (size_t at = 0; text[at] != '\0';) {
        // The length is at least 1 for any byte but the terminator, so the loop always advances.
        const size_t n = olfUnitLength(text + at);
        const std::string unit(text + at, n);
        at += n;
        if (unit == "\n" || unit == "\r") {
            out += unit;
            lineGlyphs = 0;
            continue;
        }
        // Escapes count as no glyph and leave lastGlyph alone, so an escape behind the last glyph
        // moves down with it when that glyph is carried.
        if (!olfDrawsGlyph(unit.data(), n)) {
            out += unit;
            continue;
        }
        // Earlier lines fit: only this one can make the text wider.
        if (lineGlyphs > 0 && olfWidth(*font, out + unit) > width) {
            // Carrying needs at least two glyphs on the line, otherwise the upper line would be
            // left without one. With room for two, "AB" followed by a full stop that may not begin
            // a line becomes "A", a line feed, "B" and the stop.
            const bool carryLast = lineGlyphs > 1 && !mayBeginLine(unit.data(), n);
            out.insert(carryLast ? lastGlyph : out.size(), 1, '\n');
            // A carried glyph already stands on the new line and counts as its first.
            lineGlyphs = carryLast ? 1 : 0;
        }
        // Taken after any insertion, which would have shifted the position.
        lastGlyph = out.size();
        ++lineGlyphs;
        out += unit;
    }
    return out;
}

bool makeScrollStringForOlf(_sOlfFont*, const char* text, char* out, size_t capacity,
                            long textWidth, long areaWidth, long counter, long x, long y)
{
    if (!out || capacity == 0)
        return false;
    // Emptied first, so the overflow return below also leaves an empty string.
    out[0] = '\0';
    long at = x;
    long period = 0;
    // A period of 0 or one past the range of long has nothing to scroll through.
    if (textWidth >= areaWidth && !__builtin_add_overflow(textWidth, areaWidth, &period)
        && period > 0) {
        // -(counter % period) is (-counter) % period truncated toward zero, without negating
        // the most negative counter.
        const long offset = -(counter % period);
        if (__builtin_add_overflow(x, areaWidth, &at) || __builtin_add_overflow(at, offset, &at))
            return false;
    }
    const int written =
        std::snprintf(out, capacity, "$t[%ld:%ld]%s$c[FFFFFF00]$$\201@$c", at, y, text ? text : "");
    // snprintf returns the length the whole markup needs, so a value of capacity or more means it
    // was cut. The cut text is discarded, as it could end inside an escape.
    if (written < 0 || size_t(written) >= capacity) {
        out[0] = '\0';
        return false;
    }
    return true;
}

// The bound is absolute, whatever the size of the numbers x was computed from. NaN gives false, as
// it does in FloatValueIsEPSILON2.
bool FloatValueIsEPSILON(float x)
{
    return std::fabs(x) < 1.1920929e-7f;
}

// Much stricter than FloatValueIsEPSILON: 1e-10 passes that test but not this one.
bool FloatValueIsEPSILON2(float x)
{
    return std::fabs(x) < 1.6940659e-21f;
}

bool FloatValueIsNaN(float x)
{
    return std::isnan(x);
}

// A null matrix counts as having no NaN, and infinities are not reported; the other matrix and
// vector tests behave the same way.
bool Matrix34ValueIsNan(const _sSerial::_sMatrix34* m)
{
    if (!m)
        return false;
    for (const auto& row : m->m)
        for (float value : row)
            if (std::isnan(value))
                return true;
    return false;
}

bool Matrix44ValueIsNan(const _sSerial::_sMatrix44* m)
{
    if (!m)
        return false;
    for (const auto& row : m->m)
        for (float value : row)
            if (std::isnan(value))
                return true;
    return false;
}

bool Vector3dValueIsNan(const _sSerial::_sVector3d* v)
{
    return v && (std::isnan(v->x) || std::isnan(v->y) || std::isnan(v->z));
}

bool Vector2dValueIsNan(const _sSerial::_sVector2d* v)
{
    return v && (std::isnan(v->x) || std::isnan(v->y));
}

// The fourth row is dropped, which loses nothing only when it is 0, 0, 0, 1. If either pointer is
// null nothing is written.
_sSerial::_sMatrix34* CopyMatrix44ToMatrix34(_sSerial::_sMatrix34* out,
                                             const _sSerial::_sMatrix44* in)
{
    if (!out || !in)
        return out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            out->m[r][c] = in->m[r][c];
    return out;
}

// Without a cSystem this is the one region question that answers true, so the fallback is never
// ambiguous.
bool isRegionJapan()
{
    return !texthelpers::machine() || texthelpers::machine()->getRegion() == cSystem::REGION_JAPAN;
}

bool isRegionUSA()
{
    return texthelpers::machine() && texthelpers::machine()->getRegion() == cSystem::REGION_USA;
}

bool isRegionExport()
{
    return texthelpers::machine() && texthelpers::machine()->getRegion() == cSystem::REGION_EXPORT;
}

// Has the same fallback as isRegionJapan; isLanguageEnglish answers false in that case.
bool isLanguageJapanese()
{
    return !texthelpers::machine()
           || texthelpers::machine()->getLanguage() == cSystem::LANGUAGE_JAPANESE;
}

bool isLanguageEnglish()
{
    return texthelpers::machine()
           && texthelpers::machine()->getLanguage() == cSystem::LANGUAGE_ENGLISH;
}
