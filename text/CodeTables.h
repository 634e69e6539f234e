#pragma once
// The constant tables behind sarith::CodeUtils. Their contents are written by
// tools/codegen/make_code_tables.py into CodeTableSJIS.cpp, CodeTableUnicode.cpp and
// CodeTableExtra.cpp; only the conversion code and its tests include this header.

#include <cstdint>

namespace sarith::codetables {

inline constexpr int kSJIS_ROWS = 60;   // leads 0x81-0x9F and 0xE0-0xFC
inline constexpr int kSJIS_CELLS = 188; // trails 0x40-0x7E and 0x80-0xFC
inline constexpr int kX0212_ROWS = 0x6E - 0x30;
inline constexpr int kX0212_CELLS = 94;
inline constexpr int kHALFWIDTH_COUNT = 0xE0 - 0xA1;
inline constexpr int kCP932_WIN_COUNT = 13;
inline constexpr int kCP932_NEC_COUNT = 2 * kSJIS_CELLS;
inline constexpr int kCP932_IBM_COUNT = 2 * kSJIS_CELLS + 12;

// UCS-2 value of each two-byte Shift-JIS code; 0 where unassigned.
extern const uint16_t tb_sjis_to_unicode[kSJIS_ROWS][kSJIS_CELLS];
// Page of 256 Shift-JIS codes per high byte of a UCS-2 value, null for a page without any.
extern const uint16_t* const tb_unicode_to_sjis[256];
// Shift-JIS code of each JIS X 0212 kanji (rows 0x30-0x6D, cells 0x21-0x7E), or 0.
extern const uint16_t tb_x0212_to_sjis[kX0212_ROWS][kX0212_CELLS];
// Full-width Shift-JIS codes of the half-width katakana 0xA1-0xDF: alone, voiced, semi-voiced.
extern const uint16_t tb_x0201_kha[kHALFWIDTH_COUNT];
extern const uint16_t tb_x0201_kba[kHALFWIDTH_COUNT];
extern const uint16_t tb_x0201_kpa[kHALFWIDTH_COUNT];
// CP932 0x8790-0x879C, leads 0xED-0xEE, leads 0xFA-0xFB then 0xFC40-0xFC4B, as Shift-JIS.
extern const uint16_t tb_cp932_win[kCP932_WIN_COUNT];
extern const uint16_t tb_cp932_nec[kCP932_NEC_COUNT];
extern const uint16_t tb_cp932_ibm[kCP932_IBM_COUNT];

// Cell index of a trail byte, -1 outside 0x40-0x7E and 0x80-0xFC.
constexpr int trailCell(unsigned trail)
{
    if (trail >= 0x40 && trail <= 0x7E)
        return int(trail) - 0x40;
    if (trail >= 0x80 && trail <= 0xFC)
        return int(trail) - 0x41;
    return -1;
}

// Row index of a lead byte, -1 outside 0x81-0x9F and 0xE0-0xFC.
constexpr int leadRow(unsigned lead)
{
    if (lead >= 0x81 && lead <= 0x9F)
        return int(lead) - 0x81;
    if (lead >= 0xE0 && lead <= 0xFC)
        return int(lead) - 0xC1;
    return -1;
}

} // namespace sarith::codetables
