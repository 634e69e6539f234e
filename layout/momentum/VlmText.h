#pragma once
// What the bitmap-font text modules share: the text table of their leaf, the text entry they copy
// from it, the box words of the text box modules, the conversion of a text into the font
// manager's string buffer, and the palette records of their parameter blocks.
#include <cstdint>

#include "layout/SarithTextTable.h"
#include "layout/momentum/VlmList.h"

class _sFont;
class _sFontTextBox;
class _sFontManager;
struct _vlkLeafStatus;

// The table of a leaf bound to a text-table font (kind "OSFT"); null for any other leaf or a
// font without a table.
sarith_text_table_morvane::SarithTextTable* VlmLeafTextTable(const _vlkLeafStatus* leaf);

// Copies text `number` of the leaf's table into out and binds font to the current
// environment's font manager. False, font left unbound, when the number is negative or not
// below the table's count, the leaf has no table or there is no manager.
bool VlmTakeText(const _vlkLeafStatus* leaf, int32_t number,
                 sarith_text_table_morvane::SarithText& out, _sFont& font);

// Converts text by _sFont::_idEncoding (1 Shift-JIS, 2 EUC, any other value UTF-8) at the
// manager's write position; the converted string, or an empty one when nothing was taken (the
// buffer full, an invalid text).
const uint16_t* VlmConvertText(_sFont& font, const char* text);

// The box words both text box modules keep: shadow (word 13 is 1), font slot (1), vertical (2
// is 1), alignment (14; outside 0 to 8 it is 0), line-break rules (15 is 1), line and character
// pitch (11, 12).
void VlmTakeBoxLayout(const VlkMomParamView& p, _sFontTextBox& box);

// box.putText(text), an engine-wide encoding outside 0 to 2 taken as UTF-8 as for the other text
// modules (the text box alone would show nothing).
void VlmPutBoxText(_sFontTextBox& box, const char* text);

// Red, green and blue (three s32, low 8 bits each) of the first colour item of a colour list
// record (its second word points to the items' offsets) packed with alpha; white with alpha
// when any record is missing.
uint32_t VlmFirstItemColor(VlmRef colourList, uint32_t alpha);

// A palette colour combined with the packed leaf colour by the text modules' blend modes:
// 0 multiply, 1 add, 2 select by alpha, others none.
uint32_t VlmBlendLeafColor(uint32_t colour, uint32_t leaf, int32_t mode);
