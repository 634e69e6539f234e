#include "text/CodeUtils.h"

#include "text/CodeTables.h"

#include <cstring>

namespace sarith {

namespace {

// UTF-8 sequences by their first byte: continuation bytes that follow it (0 for ASCII and for
// a stray continuation byte, which the mask test below then refuses).
constexpr auto makeUtfBytes()
{
    struct Table
    {
        uint8_t count[256];
    } table{};
    for (int b = 0; b < 256; ++b) {
        table.count[b] = b < 0xC0   ? 0
                         : b < 0xE0 ? 1
                         : b < 0xF0 ? 2
                         : b < 0xF8 ? 3
                         : b < 0xFC ? 4
                                    : 5;
    }
    return table;
}
constexpr auto tb_utf_bytes = makeUtfBytes();
// Mask and required value of a first byte, by continuation count.
constexpr uint8_t tb_utf_byte_indicator_test[6] = {0x80, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};
constexpr uint8_t tb_utf_byte_indicator[6] = {0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
// What the marker bits of a sequence add when its bytes are summed with 6-bit shifts.
constexpr uint32_t tb_utf_offsets[6] = {0x00000000, 0x00003080, 0x000E2080,
                                        0x03C82080, 0xFA082080, 0x82082080};
// First-byte marker by sequence length.
constexpr uint8_t tb_utf_first_byte_mark[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

constexpr uint8_t kVOICED_MARK = 0xDE;
constexpr uint8_t kSEMI_VOICED_MARK = 0xDF;
constexpr uint8_t kSS2 = 0x8E;
constexpr uint8_t kSS3 = 0x8F;

inline const uint8_t* codeBytesOf(const char* text)
{
    return reinterpret_cast<const uint8_t*>(text);
}

inline bool isLead(unsigned b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

inline bool isHalfWidth(unsigned b)
{
    return b >= 0xA1 && b <= 0xDF;
}

// One Shift-JIS character at p (p[0] is not the terminator). A byte after p[0] is looked at
// only when p[0] is not the terminator, so nothing beyond the terminator is read.
inline uint16_t readSJIS(const uint8_t* p, int& length)
{
    const unsigned b = p[0];
    if (isHalfWidth(b)) {
        const unsigned next = p[1];
        const int index = int(b) - 0xA1;
        if (next == kVOICED_MARK || next == kSEMI_VOICED_MARK) {
            length = 2;
            return next == kVOICED_MARK ? codetables::tb_x0201_kba[index]
                                        : codetables::tb_x0201_kpa[index];
        }
        length = 1;
        return codetables::tb_x0201_kha[index];
    }
    if (isLead(b)) {
        const unsigned trail = p[1];
        // A lead byte in front of the terminator: the text ends there.
        if (trail == 0) {
            length = 1;
            return 0;
        }
        length = 2;
        return uint16_t(b << 8 | trail);
    }
    length = 1;
    return uint16_t(b);
}

inline uint16_t sjisToUcs2(uint16_t code)
{
    if (code < 0x80)
        return code;
    if (isHalfWidth(code))
        return uint16_t(code + 0xFEC0);
    const int row = codetables::leadRow(code >> 8u);
    const int cell = codetables::trailCell(code & 0xFFu);
    if (row < 0 || cell < 0)
        return 0;
    return codetables::tb_sjis_to_unicode[row][cell];
}

// A byte destination under the shared capacity rule: a character is written only while the
// count behind it stays below the capacity, so the terminator always has its place.
class ByteOutput
{
public:
    ByteOutput(char* dest, int capacity) : _dest(dest), _out(dest), _capacity(capacity) {}

    // Counts `size` bytes; false (nothing counted) when they would not leave room for the
    // terminator.
    bool reserve(int size)
    {
        if (size >= _capacity - _count)
            return false;
        _count += size;
        return true;
    }
    // Code 0 is written as one zero byte; two-byte codes high byte first. The count takes the
    // size that is written, so no code counted as one byte can write two past the capacity.
    bool put(uint16_t code)
    {
        if (!reserve(code > 0xFF ? 2 : 1))
            return false;
        _out += CodeUtils::setMultiByte(_out, code);
        return true;
    }
    void putByte(uint8_t b) { *_out++ = char(b); }
    int finish(bool complete)
    {
        *_out = 0;
        return complete ? int(_out - _dest) : -1;
    }

private:
    char* _dest;
    char* _out;
    int _capacity;
    int _count = 0;
};

// CP932 extension codes as Shift-JIS; codes outside the extension rows pass unchanged.
uint16_t cp932ToSjis(uint16_t code)
{
    const unsigned lead = code >> 8u;
    const int cell = codetables::trailCell(code & 0xFFu);
    if (code >= 0x8790 && code <= 0x879C)
        return codetables::tb_cp932_win[code - 0x8790];
    if (lead == 0xED || lead == 0xEE)
        return cell < 0
                   ? 0
                   : codetables::tb_cp932_nec[int(lead - 0xED) * codetables::kSJIS_CELLS + cell];
    if (lead == 0xFA || lead == 0xFB)
        return cell < 0
                   ? 0
                   : codetables::tb_cp932_ibm[int(lead - 0xFA) * codetables::kSJIS_CELLS + cell];
    if (code >= 0xFC40 && code <= 0xFC4B)
        return codetables::tb_cp932_ibm[2 * codetables::kSJIS_CELLS + (code - 0xFC40)];
    return code;
}

// Eight bytes or units of the next read hold only ASCII.
inline bool asciiBytes8(const uint8_t* p)
{
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080ull) == 0;
}

inline bool asciiUnits8(const uint16_t* p)
{
    uint64_t words[2];
    std::memcpy(words, p, sizeof words);
    return ((words[0] | words[1]) & 0xFF80FF80FF80FF80ull) == 0;
}

} // namespace

int CodeUtils::strlen(const char* text)
{
    return text ? int(std::strlen(text)) : 0;
}

char* CodeUtils::strcpy(char* dest, const char* src)
{
    if (!dest)
        return dest;
    if (!src) {
        *dest = 0;
        return dest;
    }
    return std::strcpy(dest, src);
}

int CodeUtils::wstrlen(const uint16_t* text)
{
    if (!text)
        return 0;
    const uint16_t* p = text;
    while (*p)
        ++p;
    return int(p - text);
}

uint16_t* CodeUtils::wstrcpy(uint16_t* dest, const uint16_t* src)
{
    if (!dest)
        return dest;
    if (!src) {
        *dest = 0;
        return dest;
    }
    uint16_t* out = dest;
    while ((*out++ = *src++) != 0) {
    }
    return dest;
}

int CodeUtils::isSJIS(uint16_t code)
{
    return isLead(code >> 8u) && codetables::trailCell(code & 0xFFu) >= 0 ? 1 : 0;
}

uint16_t CodeUtils::getSJIS(const char* text, int* length)
{
    int taken = 0;
    uint16_t code = 0;
    if (text) {
        const uint8_t* p = codeBytesOf(text);
        if (*p) {
            code = readSJIS(p, taken);
        } else {
            taken = 1;
        }
    }
    if (length)
        *length = taken;
    return code;
}

int CodeUtils::setMultiByte(char* dest, uint16_t code)
{
    if (!dest)
        return -1;
    if (code < 0x100) {
        dest[0] = char(code);
        return 1;
    }
    dest[0] = char(code >> 8);
    dest[1] = char(code & 0xFF);
    return 2;
}

uint16_t CodeUtils::convertCharSJIStoJIS(uint16_t code, int* plane)
{
    const unsigned lead = code >> 8u;
    const unsigned trail = code & 0xFFu;
    if (plane)
        *plane = lead >= 0xF0 ? 2 : 1;
    if (!isSJIS(code))
        return 0;
    // Plane 2 leads F0-F4 borrow the row pairs of other leads, by whether the trail is in the
    // even-row half (above 0x9E); F5-FC follow on at a fixed distance.
    static constexpr uint8_t kPlane2Lead[5][2] = {
        {0x81, 0x84}, {0x82, 0x82}, {0x83, 0x86}, {0x87, 0x87}, {0x88, 0xE7}};
    const bool evenRow = trail > 0x9E;
    unsigned s = lead;
    if (lead >= 0xF0 && lead <= 0xF4) {
        s = kPlane2Lead[lead - 0xF0][evenRow ? 1 : 0];
    } else if (lead >= 0xF5) {
        s = lead - 13;
    }
    const unsigned base = s < 0xA0 ? 0x71 : 0xB1;
    unsigned row;
    unsigned cell;
    if (!evenRow) {
        row = 2 * (s - base) + 1;
        cell = trail - (trail >= 0x80 ? 0x20 : 0x1F);
    } else {
        row = 2 * (s - base) + 2;
        cell = trail - 0x7E;
    }
    return uint16_t(row << 8 | cell);
}

uint16_t CodeUtils::convertCharJIStoSJIS(uint16_t code, int plane)
{
    unsigned row = code >> 8u;
    const unsigned cell = code & 0xFFu;
    if (row < 0x21 || row > 0x7E || cell < 0x21 || cell > 0x7E)
        return 0;
    if (plane == 2) {
        // The rows plane 2 uses, moved behind plane 1's 94 rows into the lead bytes F0-FC.
        if (row == 0x21 || (row >= 0x23 && row <= 0x25)) {
            row += 94;
        } else if (row == 0x28 || (row >= 0x2C && row <= 0x2F)) {
            row += 88;
        } else if (row >= 0x6E) {
            row += 26;
        } else {
            return 0;
        }
    } else if (plane != 1) {
        return 0;
    }
    unsigned trail = cell + ((row & 1) ? 31 : 125);
    if (trail >= 0x7F)
        ++trail;
    unsigned lead = (row - 0x21) / 2 + 0x81;
    if (lead >= 0xA0)
        lead = (row - 0x21) / 2 + 0xC1;
    return uint16_t(lead << 8 | trail);
}

uint16_t CodeUtils::convertCharX0212toSJIS(uint16_t code)
{
    const unsigned row = code >> 8u;
    const unsigned cell = code & 0xFFu;
    if (row < 0x30 || row > 0x6D || cell < 0x21 || cell > 0x7E)
        return 0;
    return codetables::tb_x0212_to_sjis[row - 0x30][cell - 0x21];
}

uint16_t CodeUtils::convertCharSJIStoUCS2(uint16_t code)
{
    return sjisToUcs2(code);
}

uint16_t CodeUtils::convertCharUCS2toSJIS(uint16_t ucs)
{
    const uint16_t* page = codetables::tb_unicode_to_sjis[ucs >> 8u];
    return page ? page[ucs & 0xFFu] : 0;
}

int CodeUtils::convertStrSJIStoUCS2(uint16_t* dest, const char* src, int capacity)
{
    if (!dest || capacity < 1)
        return -1;
    const uint8_t* p = codeBytesOf(src);
    // Units that fit in front of the terminator.
    const int room = capacity - 1;
    int count = 0;
    if (p) {
        for (;;) {
            const unsigned b = *p;
            uint16_t unit;
            if (b < 0x80) {
                if (b == 0)
                    break;
                unit = uint16_t(b);
                ++p;
            } else {
                int length;
                const uint16_t code = readSJIS(p, length);
                if (code == 0)
                    break;
                p += length;
                unit = sjisToUcs2(code);
            }
            if (count == room) {
                dest[count] = 0;
                return -1;
            }
            dest[count++] = unit;
        }
    }
    dest[count] = 0;
    return count;
}

int CodeUtils::convertStrUCS2toSJIS(char* dest, const uint16_t* src, int capacity)
{
    if (!dest || capacity < 1)
        return -1;
    ByteOutput out(dest, capacity);
    for (const uint16_t* p = src; p && *p; ++p) {
        if (!out.put(convertCharUCS2toSJIS(*p)))
            return out.finish(false);
    }
    return out.finish(true);
}

int CodeUtils::convertStrEUCtoSJIS(char* dest, const char* src, int capacity)
{
    if (!dest || capacity < 1)
        return -1;
    ByteOutput out(dest, capacity);
    const uint8_t* p = codeBytesOf(src);
    // Each byte after the first is looked at only when every byte before it is not the
    // terminator; a sequence cut by the terminator ends the text.
    while (p && *p) {
        const unsigned b = *p;
        uint16_t code;
        if (b == kSS3) {
            if (!p[1] || !p[2])
                break;
            const uint16_t jis = uint16_t((p[1] & 0x7Fu) << 8 | (p[2] & 0x7Fu));
            // JIS X 0212 kanji rows 0x30-0x6D lie where JIS X 0213 plane 2 has no rows.
            code = p[1] >= 0xB0 && p[1] <= 0xED ? convertCharX0212toSJIS(jis)
                                                : convertCharJIStoSJIS(jis, 2);
            p += 3;
        } else if (b > 0xA0) {
            if (!p[1])
                break;
            code = convertCharJIStoSJIS(uint16_t((b & 0x7Fu) << 8 | (p[1] & 0x7Fu)), 1);
            p += 2;
        } else if (b == kSS2) {
            if (!p[1])
                break;
            code = uint16_t(p[1] | 0x80u);
            p += 2;
        } else {
            code = uint16_t(b);
            ++p;
        }
        if (!out.put(code))
            return out.finish(false);
    }
    return out.finish(true);
}

int CodeUtils::convertStrSJIStoEUC(char* dest, const char* src, int capacity)
{
    if (!dest || capacity < 1)
        return -1;
    ByteOutput out(dest, capacity);
    const uint8_t* p = codeBytesOf(src);
    while (p && *p) {
        int length;
        const uint16_t code = readSJIS(p, length);
        if (code == 0)
            break;
        p += length;
        if (code < 0x100) {
            if (!out.put(code))
                return out.finish(false);
            continue;
        }
        // A lead byte with a trail outside the trail ranges has no JIS code.
        if (!isSJIS(code)) {
            if (!out.put(0))
                return out.finish(false);
            continue;
        }
        int plane;
        const uint16_t euc = uint16_t(convertCharSJIStoJIS(code, &plane) + 0x8080);
        // SS3 is counted and written on its own: a conversion stopped behind it leaves it in
        // front of the terminator.
        if (plane == 2) {
            if (!out.reserve(1))
                return out.finish(false);
            out.putByte(kSS3);
        }
        if (!out.put(euc))
            return out.finish(false);
    }
    return out.finish(true);
}

int CodeUtils::convertStrCP932toSJIS(char* dest, const char* src, int capacity)
{
    if (!dest || capacity < 1)
        return -1;
    ByteOutput out(dest, capacity);
    const uint8_t* p = codeBytesOf(src);
    while (p && *p) {
        int length;
        uint16_t code = readSJIS(p, length);
        if (code == 0)
            break;
        p += length;
        if (code > 0xFF)
            code = isSJIS(code) ? cp932ToSjis(code) : 0;
        if (!out.put(code))
            return out.finish(false);
    }
    return out.finish(true);
}

uint32_t CodeUtils::decodeStrUTF8toUCS2(uint16_t* dest, const char* src, uint32_t length,
                                        uint32_t destBytes)
{
    if (!dest || !src)
        return 0;
    const uint8_t* s = codeBytesOf(src);
    const uint8_t* const sourceEnd = s + length;
    uint16_t* d = dest;
    // An odd size leaves its last byte unused: only whole units are written.
    uint16_t* const destEnd = dest + destBytes / 2;
    while (s < sourceEnd && d < destEnd) {
        if (sourceEnd - s >= 8 && destEnd - d >= 8 && asciiBytes8(s)) {
            for (int i = 0; i < 8; ++i)
                d[i] = s[i];
            s += 8;
            d += 8;
            continue;
        }
        const unsigned first = *s;
        if (first < 0x80) {
            *d++ = uint16_t(first);
            ++s;
            continue;
        }
        const unsigned extra = tb_utf_bytes.count[first];
        if (extra >= uint32_t(sourceEnd - s))
            break;
        if ((first & tb_utf_byte_indicator_test[extra]) != tb_utf_byte_indicator[extra])
            break;
        uint32_t value = first;
        bool valid = true;
        for (unsigned i = 1; i <= extra; ++i) {
            if ((s[i] & 0xC0u) != 0x80u) {
                valid = false;
                break;
            }
            value = (value << 6) + s[i];
        }
        if (!valid)
            break;
        value -= tb_utf_offsets[extra];
        if (value <= 0xFFFF) {
            *d++ = uint16_t(value);
        } else {
            if (value > 0x10FFFF || destEnd - d < 2)
                break;
            value -= 0x10000;
            *d++ = uint16_t(0xD800 + (value >> 10));
            *d++ = uint16_t(0xDC00 + (value & 0x3FF));
        }
        s += extra + 1;
    }
    return uint32_t(d - dest) * 2;
}

uint32_t CodeUtils::encodeStrUCS2toUTF8(char* dest, const uint16_t* src, uint32_t units,
                                        uint32_t destBytes)
{
    if (!dest || !src)
        return 0;
    const uint16_t* s = src;
    const uint16_t* const sourceEnd = src + units;
    uint8_t* d = reinterpret_cast<uint8_t*>(dest);
    uint8_t* const destStart = d;
    uint8_t* const destEnd = d + destBytes;
    while (s < sourceEnd) {
        if (sourceEnd - s >= 8 && destEnd - d >= 8 && asciiUnits8(s)) {
            for (int i = 0; i < 8; ++i)
                d[i] = uint8_t(s[i]);
            s += 8;
            d += 8;
            continue;
        }
        uint32_t value = *s;
        const uint16_t* next = s + 1;
        if (value >= 0xD800 && value <= 0xDBFF) {
            if (next >= sourceEnd)
                break;
            // Only a low surrogate completes the pair; any other unit stays a character of its
            // own, and the high surrogate alone is written like a lone low one.
            if (*next >= 0xDC00 && *next <= 0xDFFF) {
                value = 0x10000 + ((value - 0xD800) << 10) + (*next - 0xDC00u);
                ++next;
            }
        }
        const int size = value < 0x80 ? 1 : value < 0x800 ? 2 : value < 0x10000 ? 3 : 4;
        if (size > destEnd - d)
            break;
        for (int i = size - 1; i > 0; --i) {
            d[i] = uint8_t((value & 0x3F) | 0x80);
            value >>= 6;
        }
        d[0] = uint8_t(value | tb_utf_first_byte_mark[size]);
        d += size;
        s = next;
    }
    return uint32_t(d - destStart);
}

} // namespace sarith
