#pragma once
// What the outline-font text modules share (the three single texts and the two text arrays):
// the attribute word of their parameters, the anchor shift, the transform from the step's
// matrix, the colour rules, and the text buffers with their cut and their conversion to UCS-2.
//
// Text buffers hold 639 bytes and a terminator (640 UCS-2 units for the wide forms). A longer
// text is cut on a whole character of its encoding, so that no conversion meets half a
// character; every conversion is told its destination's size.
//
// Main thread only; _sOlfFont::_nEncodingID is process-wide, so a module sets it right before
// each call that reads byte text.
#include <cstdint>

#include "layout/SarithTextTable.h"

class _sOlfFont;
struct OvColorReal;
struct _vlkLeafStatus;
namespace _sSerial {
struct _sMatrix44;
struct _sColor8;
} // namespace _sSerial

constexpr uint32_t kVLM_TEXT_BYTES = 640; // 639 bytes and the terminator
constexpr uint32_t kVLM_TEXT_UNITS = 640;

// Encodings of byte texts: 0 UTF-8 (text table entries), 1 Shift-JIS (the program's literal
// texts), 2 EUC-JP.
enum : int32_t { kVLM_ENCODING_UTF8 = 0, kVLM_ENCODING_SJIS = 1, kVLM_ENCODING_EUC = 2 };

// 0x1, 0x20 for bold 1, 0x4/0x8/0x10 for slant 1/2/3, 0x2 for an edge, 0x40000 for a shadow.
uint32_t VlmOlfAttributeWord(int32_t bold, int32_t slant, int32_t edge, int32_t shadow);
// The anchor shift of a w by h text in the leaf's plane (x right, y up); codes outside 0 to 8
// give none.
void VlmOlfAnchor(int32_t align, float w, float h, float& dx, float& dy);
// The text object's transform: the matrix's first three rows with (ox, oy) (truncated when snap)
// added along its first two columns; its scene manager the current environment's.
void VlmOlfTransform(_sOlfFont& font, const _sSerial::_sMatrix44* matrix, float ox, float oy,
                     bool snap);
// The text colours from the leaf's colour, low 8 bits of trunc(x 255), all four corners.
void VlmOlfTextColor(_sOlfFont& font, const OvColorReal& leaf);
// Shadow colours of the leaf-scaled form: leaf channel x factor x intensity, alpha leaf alpha x
// intensity; and the offset.
void VlmOlfLeafShadow(_sOlfFont& font, const OvColorReal& leaf, float r, float g, float b,
                      float intensity, int32_t offsetX, int32_t offsetY);
// Edge colour: clamp(trunc(channel x intensity x 255)), alpha 255.
_sSerial::_sColor8 VlmOlfEdgeColor(float r, float g, float b, float intensity);
// The sort group of the draw: the record's when not 0, else the environment's.
uint16_t VlmOlfSortGroup(int32_t recordGroup);

// The bytes of text a 639-byte buffer keeps: at most 639, never ending inside a character of
// the encoding (any encoding but 1 and 2 is cut as UTF-8).
uint32_t VlmOlfCutLength(const char* text, int32_t encoding);
// Copies text (null: the empty text) cut as above, terminated.
void VlmOlfCopyText(char (&out)[kVLM_TEXT_BYTES], const char* text, int32_t encoding);
// UCS-2 of a byte text by encoding into out, terminated; any other encoding leaves out as it
// was. Returns whether it converted.
bool VlmOlfToWide(uint16_t (&out)[kVLM_TEXT_UNITS], const char* text, int32_t encoding);

// Entry `number` of the leaf's text table into out; false (out unchanged) when the leaf has no
// table or the number is negative or not below its count.
bool VlmOlfTableText(const _vlkLeafStatus* leaf, int32_t number,
                     sarith_text_table_morvane::SarithText& out);
