#pragma once
// Japanese constants are written in UTF-8 in the source and held in Shift-JIS, the code of every
// stored and drawn text of the game. One conversion for all such constants, through the text
// library's tables.
namespace shiftjis {

// Converts a terminated UTF-8 text into dest (capacity bytes, terminator included). Returns the
// bytes written without the terminator, or -1 when the text is invalid, has a character without
// a Shift-JIS code or does not fit; dest is then empty.
int fromUtf8(char* dest, int capacity, const char* utf8);

} // namespace shiftjis
