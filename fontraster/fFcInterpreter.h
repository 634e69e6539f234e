#pragma once
// The charstring interpreters of Olf glyphs. A charstring is read as a stream of nibbles (high
// nibble of each byte first): the advance width, stem blocks, then drawing opcodes with fixed
// operand lists up to the end opcode 2. The normal coding (fFcInterpreterShowChar) has absolute
// 8-bit coordinates, y measured from the bottom of the em square, and packed curves; the 1K
// coding (fF1cInterpreterShowChar) has relative variable-length numbers and starts with the
// glyph's hint class byte. Both report to a port (fFcPort.h); result 0 at opcode 2, -1 for
// malformed or truncated data, which is never read beyond length.
#include <cstdint>

struct fFcPort;

enum : int32_t { kStemWidthTableSize = 15 };

// verticalOffset: units per em - ascender (normal coding only). widthTable: the font's 15
// standard stem widths in font units.
int32_t fFcInterpreterShowChar(const uint8_t* data, int32_t length, fFcPort* port,
                               int32_t verticalOffset, const int32_t* widthTable);
int32_t fF1cInterpreterShowChar(const uint8_t* data, int32_t length, fFcPort* port,
                                int32_t verticalOffset, const int32_t* widthTable);
