#pragma once
// Free helpers the whole game shares: Japanese code conversion between Shift-JIS and EUC-JP,
// splitting of comma-separated lines, URL encoding, a console print, measuring and scrolling
// outline-font text, small number tests, a matrix copy, and the region and language questions
// every screen asks (the machine services' words; without them region Japan, language
// Japanese, as a new cSystem holds).
#include <cstddef>
#include <string>

class _sOlfFont;
namespace _sSerial {
struct _sMatrix34;
struct _sMatrix44;
struct _sVector3d;
struct _sVector2d;
} // namespace _sSerial

// ---- Code conversion ----
// Both return 0 and terminate their output, which is never longer than the source; a null
// source converts dst in place. Pairs are converted as JIS X 0208 characters; every other byte
// is copied (sjis2euc) or, for the high-bit bytes that start no pair, dropped (euc2sjis). A
// pair cut by the terminator ends the conversion behind its first byte.
int sjis2euc(unsigned char* dst, const unsigned char* src);
int euc2sjis(unsigned char* dst, const unsigned char* src);

// ---- Strings ----
// The field at *cursor, ended in place at the delimiter (the cursor then moves behind it) or at
// the end of the text, a line feed or a carriage return (the cursor then becomes null: the line
// is finished). Null when *cursor (or cursor) is null.
char* processCommaString(char** cursor, char delimiter);
// Letters, digits and "*-.@_" copied, a blank as "+", every other byte as "%" and two lower-case
// hexadecimal digits. dst holds capacity bytes, terminator included; the length written, or -1
// when the text did not fit (dst then holds the whole encodings that fit, terminated).
long urlEncode(unsigned char* dst, const unsigned char* src, size_t capacity);
// "%" with two hexadecimal digits (either case) becomes one byte; every other byte, a "%"
// without two digits behind it and "+" included, is copied. Writes no terminator (the caller
// passes a zeroed buffer of the source's size); returns 0.
int urlDecode(char* dst, const char* src);
// The message with a line feed on the standard error stream, cut to 4,095 characters; the
// characters written.
int strPutConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
// True when s is shorter than n bytes (a null s has length 0); checkStringLength2 when a and b
// together are, so that their concatenation fits n bytes with its terminator.
bool checkStringLength(const char* s, long n);
bool checkStringLength(const unsigned char* s, long n);
bool checkStringLength2(const char* a, const char* b, long n);

// ---- Outline-font text ----
// Sets the byte-string encoding to Shift-JIS, caches the glyphs of text and stores the bounding
// width and height of its first 1,020 characters in the outputs given. False when the text is
// empty or a character has no glyph.
bool getOlfStringSize(_sOlfFont* font, const char* text, long* width, long* height);
// A Shift-JIS text with outline markup as the font draws it within width: each line that runs
// past it is broken with a line feed before its last character that fits, never inside a markup
// escape or a two-byte character, and never before a character that must not begin a line (the
// character before it goes down with it). A text that fits, and a lone character wider than
// width, stay as they are. The markup state carries over a line feed, so the lines keep the
// text's size and colour.
std::string wrapOlfText(_sOlfFont* font, const char* text, long width);
// The markup that draws text scrolling from right to left through an area of areaWidth from x
// (a text narrower than the area stays at x): position, text, a full-width space behind an
// escaped dollar in colour FFFFFF00, colour reset. out holds capacity bytes; false, out empty,
// when the markup does not fit.
bool makeScrollStringForOlf(_sOlfFont* font, const char* text, char* out, size_t capacity,
                            long textWidth, long areaWidth, long counter, long x, long y);

// ---- Numbers and matrices ----
bool FloatValueIsEPSILON(float x);  // |x| < 2^-23
bool FloatValueIsEPSILON2(float x); // |x| < 2^-69
bool FloatValueIsNaN(float x);
bool Matrix34ValueIsNan(const _sSerial::_sMatrix34* m);
bool Matrix44ValueIsNan(const _sSerial::_sMatrix44* m);
bool Vector3dValueIsNan(const _sSerial::_sVector3d* v);
bool Vector2dValueIsNan(const _sSerial::_sVector2d* v);
// The first three rows of in; returns out.
_sSerial::_sMatrix34* CopyMatrix44ToMatrix34(_sSerial::_sMatrix34* out,
                                             const _sSerial::_sMatrix44* in);

// ---- Region and language ----
bool isRegionJapan();
bool isRegionUSA();
bool isRegionExport();
bool isLanguageJapanese();
bool isLanguageEnglish();
