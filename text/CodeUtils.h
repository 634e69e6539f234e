#pragma once
// Character codes of the game's texts. Byte strings are Shift-JIS in its JIS X 0213 form by
// default (0x5C and 0x7E stay ASCII), some carry EUC-JP, CP932 or UTF-8; every drawn text is
// UCS-2 (16-bit units in the machine's byte order). Static operations over constant tables, no
// state, no allocation.
//
// The conversions with a capacity count the terminator, write whole characters only, always
// terminate their output and return the count written (units or bytes, terminator not counted),
// or -1 when the text did not fit. A character without a mapping becomes 0 and is written, so a
// reader of the terminated result sees the text end there. No operation reads past the
// terminator of its source, nor past the explicit length the UTF-8 operations take.

#include <cstdint>

namespace sarith {

class CodeUtils
{
public:
    static constexpr uint16_t BOM = 0xFEFF;

    // Lengths and copies; a null string has length 0.
    static int strlen(const char* text);
    static char* strcpy(char* dest, const char* src);
    static int wstrlen(const uint16_t* text);
    static uint16_t* wstrcpy(uint16_t* dest, const uint16_t* src);

    // 1 for a two-byte Shift-JIS code (lead 0x81-0x9F or 0xE0-0xFC, trail 0x40-0x7E or
    // 0x80-0xFC), else 0.
    static int isSJIS(uint16_t code);
    // One character at text: its code and in *length the bytes it took. Half-width katakana
    // come out as full-width codes, combined with a following sound mark (0 where no combined
    // form exists); a lead byte takes its trail byte. A lead byte or half-width letter in front
    // of the terminator takes only itself, and a lead byte there gives 0.
    static uint16_t getSJIS(const char* text, int* length);
    // A code below 0x100 as one byte, else two bytes high byte first; returns the byte count,
    // -1 (nothing written) for a null destination.
    static int setMultiByte(char* dest, uint16_t code);

    // Single characters. JIS codes hold the row in the high byte and the cell in the low byte
    // (both 0x21-0x7E) on plane 1 or 2 of JIS X 0213; 0 stands for no character.
    static uint16_t convertCharSJIStoJIS(uint16_t code, int* plane);
    static uint16_t convertCharJIStoSJIS(uint16_t code, int plane);
    static uint16_t convertCharX0212toSJIS(uint16_t code);
    static uint16_t convertCharSJIStoUCS2(uint16_t code);
    static uint16_t convertCharUCS2toSJIS(uint16_t ucs);

    // Whole strings up to the source's terminator; capacity in units (UCS-2 destination) or
    // bytes, terminator included.
    static int convertStrSJIStoUCS2(uint16_t* dest, const char* src, int capacity);
    static int convertStrUCS2toSJIS(char* dest, const uint16_t* src, int capacity);
    static int convertStrEUCtoSJIS(char* dest, const char* src, int capacity);
    static int convertStrSJIStoEUC(char* dest, const char* src, int capacity);
    static int convertStrCP932toSJIS(char* dest, const char* src, int capacity);

    // UTF-8 over exactly `length` source bytes (or `units` source units), zeros included: pass
    // strlen + 1 for a terminated result. Both return the bytes written and stop at the first
    // invalid or truncated sequence or when the next character does not fit, leaving what was
    // written so far without a terminator. Characters beyond U+FFFF are surrogate pairs.
    static uint32_t decodeStrUTF8toUCS2(uint16_t* dest, const char* src, uint32_t length,
                                        uint32_t destBytes);
    static uint32_t encodeStrUCS2toUTF8(char* dest, const uint16_t* src, uint32_t units,
                                        uint32_t destBytes);
};

} // namespace sarith
