#pragma once
// Decides whether a player name (Shift-JIS, 2-byte characters) holds a forbidden word. The name
// keeps only the characters a name may hold (kana, full-width letters and digits, the
// ideographic space), folded to one spelling: hiragana to katakana, small kana to large, capitals
// to small letters, full-width letters, digits and space to ASCII. The result is looked up in two
// word lists: a partial list, forbidden anywhere in a name, and a full list, forbidden as the
// whole name.
//
// List files: one folded word per line, read in pieces of at most 31 bytes (a longer line gives
// several words), trailing control bytes removed, empty lines skipped. A list that cannot be
// opened holds no words.
//
// A lead byte is 0x81-0x9F or 0xE0-0xEF; every scan steps over a lead byte and its trail byte
// together and over any other byte alone, and stops at the terminator, even behind a lead byte.
#include <cstdint>

class cNGWordChecker
{
public:
    static const char s_szHiragana[];
    static const char s_szKatakana[];
    static const char s_szUppercaseLetter[];
    static const char s_szLowercaseLetter[];
    static const char s_szSmallKana[];
    static const char s_szLargeKana[];
    static const char s_szFullWidth[];
    static const char s_szHalfWidth[];

    // True when the name holds a word of the partial list or equals a word of the full list,
    // once folded. A null name holds none.
    static bool hasNGWord(const char* fullListFile, const char* partialListFile, const char* name);

    // code: lead byte x 256 + trail byte.
    static bool isValidCharacter(unsigned short code);
    // The valid characters among the name's 2-byte characters (its length halved: an odd last
    // byte belongs to none).
    static long getValidCharacterNumber(const char* text);
    // Copies those characters to out in order; writes no terminator.
    static void getValidCharacter(const char* text, char* out);
    // The first position of word in text on a character boundary; null when none (an empty word
    // occurs nowhere).
    static const char* findString(const char* text, const char* word);
    // Each character of text found in fromList becomes the character at the same byte position
    // in toList.
    static void replace(const char* fromList, const char* toList, char* text);
    // Removes trailing bytes below 32.
    static void removeControlCode(char* text);
    // Each full-width table character becomes its half-width one; the rest moves left.
    static void encodeToHalf(char* text);
    static bool hasFullMatching(const char* listFile, const char* text);
    // Cuts the first occurrence of each word of the file, in file order, out of text; true when
    // one was cut.
    static bool removePartialMatching(const char* listFile, char* text);
    static void dumpHexCode(const char*) {}
};
