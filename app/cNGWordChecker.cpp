/*
 * Filters a Shift-JIS name down to its permitted 2-byte characters, folds the copy through pairs
 * of parallel tables and tests the result against two word files. Every table lookup yields a byte
 * offset, which picks the counterpart in the partner table, so the two tables of a pair must stay
 * in step. hasNGWord drives the sequence: count, allocate, filter, three 2-byte replacements, the
 * shrink to ASCII, then the partial list and after it the full list. The list readers stream each
 * file through one callback loop and cache nothing, so each check opens its files anew.
 */
#include "app/cNGWordChecker.h"

#include <cstdio>
#include <cstring>

#include "app/base/cFileUtil.h"
#include "core/nuvoset/Allocate.h"

// Shift-JIS tables, 2 bytes a character; a reader checks them against a kana chart in order.
// Hiragana: a-o, ka-ko, sa-so, ta-to, na-no, ha-ho, ma-mo, ya yu yo, ra-ro, wa wo n, small
// a i u e o ya yu yo tsu, voiced ga-go, za-zo, da-do, ba-bo, semi-voiced pa-po (80).
const char cNGWordChecker::s_szHiragana[] =
    "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x82\xA9\x82\xAB\x82\xAD\x82\xAF\x82\xB1"
    "\x82\xB3\x82\xB5\x82\xB7\x82\xB9\x82\xBB\x82\xBD\x82\xBF\x82\xC2\x82\xC4\x82\xC6"
    "\x82\xC8\x82\xC9\x82\xCA\x82\xCB\x82\xCC\x82\xCD\x82\xD0\x82\xD3\x82\xD6\x82\xD9"
    "\x82\xDC\x82\xDD\x82\xDE\x82\xDF\x82\xE0\x82\xE2\x82\xE4\x82\xE6\x82\xE7\x82\xE8"
    "\x82\xE9\x82\xEA\x82\xEB\x82\xED\x82\xF0\x82\xF1"
    "\x82\x9F\x82\xA1\x82\xA3\x82\xA5\x82\xA7\x82\xE1\x82\xE3\x82\xE5\x82\xC1"
    "\x82\xAA\x82\xAC\x82\xAE\x82\xB0\x82\xB2\x82\xB4\x82\xB6\x82\xB8\x82\xBA\x82\xBC"
    "\x82\xBE\x82\xC0\x82\xC3\x82\xC5\x82\xC7\x82\xCE\x82\xD1\x82\xD4\x82\xD7\x82\xDA"
    "\x82\xCF\x82\xD2\x82\xD5\x82\xD8\x82\xDB";
// Katakana in the same order, then vu (81).
const char cNGWordChecker::s_szKatakana[] =
    "\x83\x41\x83\x43\x83\x45\x83\x47\x83\x49\x83\x4A\x83\x4C\x83\x4E\x83\x50\x83\x52"
    "\x83\x54\x83\x56\x83\x58\x83\x5A\x83\x5C\x83\x5E\x83\x60\x83\x63\x83\x65\x83\x67"
    "\x83\x69\x83\x6A\x83\x6B\x83\x6C\x83\x6D\x83\x6E\x83\x71\x83\x74\x83\x77\x83\x7A"
    "\x83\x7D\x83\x7E\x83\x80\x83\x81\x83\x82\x83\x84\x83\x86\x83\x88\x83\x89\x83\x8A"
    "\x83\x8B\x83\x8C\x83\x8D\x83\x8F\x83\x92\x83\x93"
    "\x83\x40\x83\x42\x83\x44\x83\x46\x83\x48\x83\x83\x83\x85\x83\x87\x83\x62"
    "\x83\x4B\x83\x4D\x83\x4F\x83\x51\x83\x53\x83\x55\x83\x57\x83\x59\x83\x5B\x83\x5D"
    "\x83\x5F\x83\x61\x83\x64\x83\x66\x83\x68\x83\x6F\x83\x72\x83\x75\x83\x78\x83\x7B"
    "\x83\x70\x83\x73\x83\x76\x83\x79\x83\x7C\x83\x94";
// Full-width A-Z, then 0-9.
const char cNGWordChecker::s_szUppercaseLetter[] =
    "\x82\x60\x82\x61\x82\x62\x82\x63\x82\x64\x82\x65\x82\x66\x82\x67\x82\x68\x82\x69"
    "\x82\x6A\x82\x6B\x82\x6C\x82\x6D\x82\x6E\x82\x6F\x82\x70\x82\x71\x82\x72\x82\x73"
    "\x82\x74\x82\x75\x82\x76\x82\x77\x82\x78\x82\x79"
    "\x82\x4F\x82\x50\x82\x51\x82\x52\x82\x53\x82\x54\x82\x55\x82\x56\x82\x57\x82\x58";
// Full-width a-z, then 0-9.
const char cNGWordChecker::s_szLowercaseLetter[] =
    "\x82\x81\x82\x82\x82\x83\x82\x84\x82\x85\x82\x86\x82\x87\x82\x88\x82\x89\x82\x8A"
    "\x82\x8B\x82\x8C\x82\x8D\x82\x8E\x82\x8F\x82\x90\x82\x91\x82\x92\x82\x93\x82\x94"
    "\x82\x95\x82\x96\x82\x97\x82\x98\x82\x99\x82\x9A"
    "\x82\x4F\x82\x50\x82\x51\x82\x52\x82\x53\x82\x54\x82\x55\x82\x56\x82\x57\x82\x58";
// Small katakana a i u e o tsu ya yu yo and their large forms.
const char cNGWordChecker::s_szSmallKana[] =
    "\x83\x40\x83\x42\x83\x44\x83\x46\x83\x48\x83\x62\x83\x83\x83\x85\x83\x87";
// Paired by position with s_szSmallKana; an entry added to one needs its partner at the same place
// in the other.
const char cNGWordChecker::s_szLargeKana[] =
    "\x83\x41\x83\x43\x83\x45\x83\x47\x83\x49\x83\x63\x83\x84\x83\x86\x83\x88";
// 86 characters: full-width 0-9; ! # $ % & ' ( ) = ~ | ` { } [ ] ; : , . / yen ?; the
// ideographic space; A-Z; a-z.
const char cNGWordChecker::s_szFullWidth[] =
    "\x82\x4F\x82\x50\x82\x51\x82\x52\x82\x53\x82\x54\x82\x55\x82\x56\x82\x57\x82\x58"
    "\x81\x49\x81\x94\x81\x90\x81\x93\x81\x95\x81\x66\x81\x69\x81\x6A\x81\x81\x81\x60"
    "\x81\x62\x81\x65\x81\x6F\x81\x70\x81\x6D\x81\x6E\x81\x47\x81\x46\x81\x43\x81\x44"
    "\x81\x5E\x81\x8F\x81\x48\x81\x40"
    "\x82\x60\x82\x61\x82\x62\x82\x63\x82\x64\x82\x65\x82\x66\x82\x67\x82\x68\x82\x69"
    "\x82\x6A\x82\x6B\x82\x6C\x82\x6D\x82\x6E\x82\x6F\x82\x70\x82\x71\x82\x72\x82\x73"
    "\x82\x74\x82\x75\x82\x76\x82\x77\x82\x78\x82\x79"
    "\x82\x81\x82\x82\x82\x83\x82\x84\x82\x85\x82\x86\x82\x87\x82\x88\x82\x89\x82\x8A"
    "\x82\x8B\x82\x8C\x82\x8D\x82\x8E\x82\x8F\x82\x90\x82\x91\x82\x92\x82\x93\x82\x94"
    "\x82\x95\x82\x96\x82\x97\x82\x98\x82\x99\x82\x9A";
// The ASCII characters at the same positions; yen becomes the backslash.
const char cNGWordChecker::s_szHalfWidth[] =
    "0123456789!#$%&'()=~|`{}[];:,./\\? ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

namespace ngword {
namespace {

// Listed apart because none of the four character tables that isValidCharacter searches contains
// it.
constexpr unsigned short kIDEOGRAPHIC_SPACE = 0x8140;
// fgets buffer of a list line: at most 31 bytes of a line form one word.
constexpr int kLINE_BUFFER = 32;

// Takes an unsigned byte because plain char may be signed, and 0x82 would then compare as a
// negative number.
bool isLead(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF);
}

// Bytes of the character at p: 2 for a lead byte with its trail, else 1 (a lead byte in front of
// the terminator stands alone).
size_t characterLength(const char* p)
{
    return isLead(uint8_t(p[0])) && p[1] != '\0' ? 2 : 1;
}

// Lead byte in the high half: the bytes 0x82 0xA0 give 0x82A0. Both bytes must be readable.
unsigned short codeAt(const char* p)
{
    return static_cast<unsigned short>(uint8_t(p[0]) << 8 | uint8_t(p[1]));
}

// Byte position of the 2-byte character code in list, or -1.
long positionIn(const char* list, unsigned short code)
{
    // Steps by whole pairs, so a trail byte is never taken for the start of an entry.
    for (const char* p = list; p[0] != '\0' && p[1] != '\0'; p += 2)
        if (codeAt(p) == code)
            return long(p - list);
    // Not 0, which is the offset of a table's first character.
    return -1;
}

// Calls take(word) for each word of the file until it returns true; false when the file cannot
// be opened.
template <typename Take>
bool forEachWord(const char* listFile, Take take)
{
    // The word handed to take lives in the line buffer and is overwritten by the next read, so
    // take must not keep the pointer.
    if (!listFile)
        return false;
    FILE* file = cFileUtil::fopen(listFile, "rb");
    if (!file)
        return false;
    char line[kLINE_BUFFER];
    while (std::fgets(line, sizeof(line), file)) {
        cNGWordChecker::removeControlCode(line);
        // A bare line break ends up empty here. Passed on, it would equal an empty name in
        // hasFullMatching.
        if (line[0] == '\0')
            continue;
        if (take(line))
            break;
    }
    std::fclose(file);
    return true;
}

} // namespace
} // namespace ngword

bool cNGWordChecker::isValidCharacter(unsigned short code)
{
    return code == ngword::kIDEOGRAPHIC_SPACE || ngword::positionIn(s_szHiragana, code) >= 0
           || ngword::positionIn(s_szKatakana, code) >= 0
           || ngword::positionIn(s_szUppercaseLetter, code) >= 0
           || ngword::positionIn(s_szLowercaseLetter, code) >= 0;
}

long cNGWordChecker::getValidCharacterNumber(const char* text)
{
    if (!text)
        return 0;
    // Pairs are taken at fixed steps of two with no lead-byte test, so the text must consist of
    // 2-byte characters.
    const size_t pairs = std::strlen(text) / 2;
    long count = 0;
    for (size_t i = 0; i < pairs; ++i)
        if (isValidCharacter(ngword::codeAt(text + 2 * i)))
            ++count;
    return count;
}

void cNGWordChecker::getValidCharacter(const char* text, char* out)
{
    if (!text || !out)
        return;
    // Walks the same pairs with the same test as getValidCharacterNumber; out therefore needs
    // exactly twice that count in bytes.
    const size_t pairs = std::strlen(text) / 2;
    for (size_t i = 0; i < pairs; ++i) {
        const char* p = text + 2 * i;
        if (isValidCharacter(ngword::codeAt(p))) {
            *out++ = p[0];
            *out++ = p[1];
        }
    }
}

const char* cNGWordChecker::findString(const char* text, const char* word)
{
    if (!text || !word || word[0] == '\0')
        return nullptr;
    const size_t length = std::strlen(word);
    // Stepping by character keeps a match from starting on a trail byte: the katakana 0x83 0x61
    // ends in the code of ASCII "a", yet the word "a" is not found there. strncmp stops at the
    // text's terminator, so a word longer than the remainder is no match.
    for (const char* p = text; *p != '\0'; p += ngword::characterLength(p))
        if (std::strncmp(p, word, length) == 0)
            return p;
    return nullptr;
}

void cNGWordChecker::replace(const char* fromList, const char* toList, char* text)
{
    if (!fromList || !toList || !text)
        return;
    const size_t toLength = std::strlen(toList);
    for (char* p = text; *p != '\0'; p += ngword::characterLength(p)) {
        if (ngword::characterLength(p) != 2)
            continue;
        const long at = ngword::positionIn(fromList, ngword::codeAt(p));
        // The second test skips a character whose position lies beyond the end of a shorter
        // toList.
        if (at < 0 || size_t(at) + 2 > toLength)
            continue;
        // Two bytes replace two, so the text keeps its length and no later character moves.
        p[0] = toList[at];
        p[1] = toList[at + 1];
    }
}

void cNGWordChecker::removeControlCode(char* text)
{
    if (!text)
        return;
    size_t length = std::strlen(text);
    // The cast matters: with a signed char, bytes from 0x80 up would be negative and kana at the
    // end would be stripped too.
    while (length > 0 && uint8_t(text[length - 1]) < 32)
        text[--length] = '\0';
}

void cNGWordChecker::encodeToHalf(char* text)
{
    if (!text)
        return;
    for (char* p = text; *p != '\0'; p += ngword::characterLength(p)) {
        if (ngword::characterLength(p) != 2)
            continue;
        const long at = ngword::positionIn(s_szFullWidth, ngword::codeAt(p));
        if (at < 0)
            continue;
        // Two table bytes stand for one ASCII byte, hence the halving: full-width 3 is found at
        // offset 6 and becomes s_szHalfWidth[3], "3". The loop then steps over one byte and meets
        // the next character.
        p[0] = s_szHalfWidth[at / 2];
        // The rest, terminator included, one byte to the left.
        std::memmove(p + 1, p + 2, std::strlen(p + 2) + 1);
    }
}

bool cNGWordChecker::hasFullMatching(const char* listFile, const char* text)
{
    if (!text)
        return false;
    bool found = false;
    ngword::forEachWord(listFile, [&](const char* word) {
        // Returning true at the first match ends the reading, so a later word cannot set found
        // back to false.
        found = std::strcmp(word, text) == 0;
        return found;
    });
    return found;
}

bool cNGWordChecker::removePartialMatching(const char* listFile, char* text)
{
    if (!text)
        return false;
    bool cut = false;
    ngword::forEachWord(listFile, [&](const char* word) {
        const char* at = findString(text, word);
        if (at) {
            // Rebuilds a writable pointer, since findString returns a const one.
            char* from = text + (at - text);
            const size_t length = std::strlen(word);
            // The move includes the terminator. Later words see the shortened text: with the words
            // "bc" and "ad" in that order, "abcd" becomes "ad" and then empty.
            std::memmove(from, from + length, std::strlen(from + length) + 1);
            cut = true;
        }
        // Goes on to the next word even after a cut.
        return false;
    });
    return cut;
}

bool cNGWordChecker::hasNGWord(const char* fullListFile, const char* partialListFile,
                               const char* name)
{
    if (!name)
        return false;
    const long count = getValidCharacterNumber(name);
    // Two bytes for each valid character and one for the terminator, which getValidCharacter
    // leaves to the zeroed buffer.
    char* folded = nuvo::createZeroedArray<char>(size_t(count) * 2 + 1);
    if (!folded)
        return false;
    getValidCharacter(name, folded);
    // The order counts. Small hiragana must become katakana before the small-kana table can match
    // them: 0x82C1 turns into 0x8362, then 0x8363. encodeToHalf comes last because replace skips
    // 1-byte characters and would miss capitals already made ASCII.
    replace(s_szHiragana, s_szKatakana, folded);
    replace(s_szSmallKana, s_szLargeKana, folded);
    replace(s_szUppercaseLetter, s_szLowercaseLetter, folded);
    encodeToHalf(folded);
    // The full list is consulted only if the partial list cut nothing, so it still compares the
    // entire folded name.
    const bool found =
        removePartialMatching(partialListFile, folded) || hasFullMatching(fullListFile, folded);
    nuvo::destroyArray(folded);
    return found;
}
