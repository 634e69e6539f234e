#pragma once
// Japanese constants are written in UTF-8 in the source and held in Shift-JIS, the code of every
// stored and drawn text of the game. One conversion for all such constants, through the text
// library's tables.
namespace shiftjis {

// Converts a terminated UTF-8 text into dest (capacity bytes, terminator included). Returns the
// bytes written without the terminator, or -1 when the text is invalid, has a character without
// a Shift-JIS code or does not fit; dest is then empty.
int fromUtf8(char* dest, int capacity, const char* utf8);

// A valid UTF-8 text with at least one character beyond ASCII. Shift-JIS Japanese never is: its
// lead and single kana bytes are UTF-8 continuation bytes or leads without their continuations.
bool isWideUtf8(const char* text);

// A text field of a record that came from a card or a peer, as a Shift-JIS text to show, into
// dest (capacity bytes, terminator included): the field's bytes up to its terminator or its
// size (it need hold none). A field in UTF-8 with a character beyond ASCII (Shift-JIS Japanese
// never reads so) is converted; any other keeps its whole Shift-JIS characters up to the first
// byte that begins none: a control byte, a lead byte without its trail byte (a name cut inside a
// character ends so), a pair that is no character. No character is cut at dest's end. Returns
// the bytes written without the terminator.
int fromRecord(char* dest, int capacity, const char* field, int fieldSize);

} // namespace shiftjis
