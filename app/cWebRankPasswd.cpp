/*
 * Converts a ranking entry to a 14-symbol code and back. getPassword packs the entry into 8 bytes,
 * the last a check byte, and encode_password scrambles them as two 32-bit words and writes each as
 * seven base-24 digits. decodePassword reverses this and accepts the result only when the day,
 * check byte and fixed byte agree. The name is not in the code: it goes into the key together with
 * the day, so both must be given again to decode. Both directions share kRankingTables, whose
 * inverse tables must match the forward ones.
 */
#include "app/cWebRankPasswd.h"

#include <cstring>

#include "app/RankingTables.h"

cWebRankPasswd::CarIndexFinder cWebRankPasswd::carIndexFinder = nullptr;

namespace {

constexpr int kCIPHER_ROUNDS = 14;
constexpr int kWORD_DIGITS = 7; // base-24 digits of one word: 24^7 exceeds 2^32
constexpr uint32_t kKEY_MASK = 0xFFFFF;
constexpr int kNAME_KEY_CODES = 5;
constexpr int kNAME_CONVERTED = 6;

uint32_t permuteBits(uint32_t word, const uint8_t* perm)
{
    // Bit i moves to position perm[i]. The table must hold each of 0 to 31 once, since a repeated
    // position would merge two bits and could not be undone.
    uint32_t out = 0;
    for (int i = 0; i < 32; ++i)
        out |= ((word >> i) & 1u) << perm[i];
    return out;
}

uint32_t unpermuteBits(uint32_t word, const uint8_t* perm)
{
    uint32_t out = 0;
    // Reads the same table the other way round, so the permutations need no inverse tables.
    for (int i = 0; i < 32; ++i)
        out |= ((word >> perm[i]) & 1u) << i;
    return out;
}

uint32_t substituteLowBytes(uint32_t word, const uint8_t* table)
{
    // Only the two low bytes are substituted. The rotation that follows in each round brings the
    // top two bits down into their reach.
    return (word & 0xFFFF0000u) | (uint32_t(table[(word >> 8) & 0xFF]) << 8) | table[word & 0xFF];
}

uint32_t rotateLeft2(uint32_t word)
{
    return (word << 2) | (word >> 30);
}

uint32_t rotateRight2(uint32_t word)
{
    return (word >> 2) | (word << 30);
}

// Self-inverse: the bits outside the mask change places between the words.
void swapOutsideMask(uint32_t& word0, uint32_t& word1, uint32_t mask)
{
    // With a mask of 0x0000FFFF, the words AAAA1111 and BBBB2222 would become BBBB1111 and
    // AAAA2222.
    const uint32_t first = (word0 & mask) | (word1 & ~mask);
    const uint32_t second = (word0 & ~mask) | (word1 & mask);
    word0 = first;
    word1 = second;
}

// Position of the i-th of the 14 symbols in the 16 characters "XXXX XXXXX XXXXX".
int codeTextPosition(int symbolPosition)
{
    // Each group is shifted by the spaces before it: symbol 3 stays at 3, symbol 4 goes to 5 and
    // symbol 9 to 11.
    return symbolPosition < 4   ? symbolPosition
           : symbolPosition < 9 ? symbolPosition + 1
                                : symbolPosition + 2;
}

bool isNameLeadByte(unsigned char c)
{
    // These are the lead byte ranges of two-byte characters in Shift-JIS.
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

int codeSymbolValue(char symbol)
{
    for (int v = 0; v < sRankingTables::kSYMBOLS; ++v) {
        if (kRankingTables.symbols[v] == symbol)
            return v;
    }
    return -1;
}

} // namespace

bool cWebRankPasswd::isAbleNetRanking(unsigned long place)
{
    return place >= kPLACE_FIRST && place <= kPLACE_LAST;
}

int cWebRankPasswd::normalize_name(const unsigned char* name, int count, unsigned char* codes)
{
    int known = 0;
    const unsigned char* p = name;
    for (int i = 0; i < count; ++i) {
        // Preset, so padding, a character missing from the table and a cut character all leave the
        // same code, and all count entries are filled however short the name is.
        codes[i] = kNAME_UNKNOWN;
        if (!p || *p == 0)
            continue; // padding after the end
        bool found = false;
        if (isNameLeadByte(p[0])) {
            if (p[1] == 0) {
                p = nullptr; // a cut 2-byte character ends the name
                continue;
            }
            const uint16_t wide = uint16_t((p[0] << 8) | p[1]);
            for (int c = 0; c < sRankingTables::kNAME_CHARS && !found; ++c) {
                if (kRankingTables.nameChars[c].wide == wide) {
                    codes[i] = uint8_t(c);
                    found = true;
                }
            }
            p += 2;
        } else {
            // The one-byte and two-byte forms of a character share a table index, so either
            // spelling of a name leads to the same key.
            for (int c = 0; c < sRankingTables::kNAME_CHARS && !found; ++c) {
                if (static_cast<unsigned char>(kRankingTables.nameChars[c].single) == p[0]) {
                    codes[i] = uint8_t(c);
                    found = true;
                }
            }
            p += 1;
        }
        if (found)
            ++known;
    }
    return known;
}

int cWebRankPasswd::denormalize_name(const unsigned char* codes, int count, unsigned char* name)
{
    int written = 0;
    // Unknown codes are dropped without leaving a gap. The output needs room for 2 * count + 1
    // bytes, as each character is written in its two-byte form.
    for (int i = 0; i < count && codes[i] != kNAME_END; ++i) {
        if (codes[i] >= sRankingTables::kNAME_CHARS)
            continue;
        const uint16_t wide = kRankingTables.nameChars[codes[i]].wide;
        name[2 * written] = uint8_t(wide >> 8);
        name[2 * written + 1] = uint8_t(wide & 0xFF);
        ++written;
    }
    name[2 * written] = 0;
    return written;
}

uint32_t cWebRankPasswd::makeKey(const unsigned char* name, unsigned long dayNumber)
{
    const sRankingTables& t = kRankingTables;
    unsigned char codes[kNAME_CONVERTED];
    normalize_name(name, kNAME_CONVERTED, codes);
    // The sum is kept to 8 bits throughout. Day 300 contributes 44 (300 & 0xFF) plus 9 (300 >> 5),
    // which is 53.
    uint8_t sum = uint8_t(dayNumber & 0xFF) + uint8_t((dayNumber >> 5) & 0xFF);
    for (int i = 0; i < kNAME_KEY_CODES; ++i)
        sum = uint8_t(sum + uint8_t((codes[i] ^ t.nameXor) * t.nameMul));
    return (uint32_t(sum) * t.keyMul + t.keyAdd) & kKEY_MASK;
}

uint8_t cWebRankPasswd::checkByte(const uint8_t* block)
{
    // Covers bytes 0 to 6 only, so it gives the same result before byte 7 is filled in and when a
    // decoded block is checked.
    uint32_t sum = kRankingTables.checkInit;
    for (int i = 0; i < 7; ++i)
        sum += uint32_t(kRankingTables.checkWeights[i]) * block[i];
    return uint8_t(sum & 0xFF);
}

void cWebRankPasswd::encode_password(char* out, const uint32_t* words, uint32_t key)
{
    const sRankingTables& t = kRankingTables;
    uint32_t word0 = words[0];
    uint32_t word1 = words[1];
    // decode_password undoes these steps from last to first; a change to a step or its order has
    // to be mirrored there.
    for (int round = 0; round < kCIPHER_ROUNDS; ++round) {
        swapOutsideMask(word0, word1, t.exchangeMask);
        word0 = permuteBits(word0, t.bitPerm0) ^ key;
        word1 = permuteBits(word1, t.bitPerm1) ^ key;
        word0 = rotateLeft2(substituteLowBytes(word0, t.byteSubst));
        word1 = rotateLeft2(substituteLowBytes(word1, t.byteSubst));
    }
    // Filled with spaces first, because the digits below never land on the two separator
    // positions.
    std::memset(out, ' ', kCODE_CHARS);
    out[kCODE_CHARS] = 0;
    const uint32_t both[2] = {word0, word1};
    for (int w = 0; w < 2; ++w) {
        uint32_t rest = both[w];
        // The remainders come out lowest digit first, so they are stored from the end. Symbol 0 of
        // each word is then its highest digit, as the decoder's multiply-and-add expects.
        for (int k = kWORD_DIGITS - 1; k >= 0; --k) {
            const int digit = int(rest % sRankingTables::kSYMBOLS);
            rest /= sRankingTables::kSYMBOLS;
            const int symbol = w * kWORD_DIGITS + k;
            out[codeTextPosition(t.placement[symbol])] = t.symbols[t.digitSubst[digit]];
        }
    }
}

long cWebRankPasswd::decode_password(const char* code, uint32_t* words, uint32_t key)
{
    const sRankingTables& t = kRankingTables;
    uint64_t both[2] = {0, 0};
    for (int symbol = 0; symbol < kCODE_SYMBOLS; ++symbol) {
        // The placement is used directly here, without codeTextPosition: the input is the 14
        // symbols in a row, with the two spaces already taken out.
        const int value = codeSymbolValue(code[t.placement[symbol]]);
        if (value < 0)
            return -1;
        both[symbol / kWORD_DIGITS] =
            both[symbol / kWORD_DIGITS] * sRankingTables::kSYMBOLS + t.digitSubstInv[value];
    }
    // Seven digits reach 4586471423, above the 32-bit limit of 4294967295. The sums are therefore
    // kept in 64 bits, and a code that no word can produce is refused instead of wrapping.
    if (both[0] > 0xFFFFFFFFull || both[1] > 0xFFFFFFFFull)
        return -2;
    uint32_t word0 = uint32_t(both[0]);
    uint32_t word1 = uint32_t(both[1]);
    for (int round = 0; round < kCIPHER_ROUNDS; ++round) {
        word0 = substituteLowBytes(rotateRight2(word0), t.byteSubstInv) ^ key;
        word1 = substituteLowBytes(rotateRight2(word1), t.byteSubstInv) ^ key;
        word0 = unpermuteBits(word0, t.bitPerm0);
        word1 = unpermuteBits(word1, t.bitPerm1);
        swapOutsideMask(word0, word1, t.exchangeMask);
    }
    words[0] = word0;
    words[1] = word1;
    return 0;
}

const char* cWebRankPasswd::getPassword(const sWebRankCode& entry)
{
    // The returned text lives in this one buffer and lasts until the next successful call; a
    // caller that needs it longer has to copy it.
    static char code[kCODE_CHARS + 1];
    if (!isAbleNetRanking(entry.place))
        return nullptr;
    // The day and the value have fields of 13 and 4 bits: a larger one would come back as
    // another entry.
    if (entry.dayNumber < kDAY_FIRST || entry.dayNumber > kDAY_LAST || entry.value > 15)
        return nullptr;
    // Without a finder the index is 0xFFFF, which the range check below turns into the missing
    // car.
    int carIndex = carIndexFinder ? carIndexFinder(entry.car) : 0xFFFF;
    // 63 is the missing car: an index that does not fit below it is missing too.
    if (carIndex < 0 || carIndex >= kCAR_MISSING)
        carIndex = kCAR_MISSING;

    const uint32_t place = entry.place - kPLACE_FIRST;
    const uint32_t day = entry.dayNumber - kDAY_FIRST;
    uint8_t block[8];
    block[0] = uint8_t(place & 0xFF);
    block[1] = uint8_t((place >> 8) & 0xFF);
    // A day offset of 300 is split into its low five bits, 12, stored here above the place bits as
    // 96, and 9 in the next byte. Decoding gives 12 + 9 * 32 = 300 again.
    block[2] = uint8_t(((place >> 16) & 3u) | ((day & 0x1Fu) << 3)); // flag 5 written as false
    block[3] = uint8_t(day >> 5);
    // The kind takes bits 0 and 1, the value bits 2 to 5 and the flags bits 6 and 7; the largest
    // value, 15, fills 0x3C exactly.
    block[4] =
        uint8_t(kKIND | (entry.value << 2) | (entry.flag1 ? 0x40 : 0) | (entry.flag2 ? 0x80 : 0));
    block[5] = uint8_t((entry.flag3 ? 1 : 0) | (carIndex << 1) | (entry.flag4 ? 0x80 : 0));
    block[6] = kRankingTables.fixedByte;
    block[7] = checkByte(block);

    const uint32_t words[2] = {
        uint32_t(block[0]) | uint32_t(block[1]) << 8 | uint32_t(block[2]) << 16
            | uint32_t(block[3]) << 24,
        uint32_t(block[4]) | uint32_t(block[5]) << 8 | uint32_t(block[6]) << 16
            | uint32_t(block[7]) << 24,
    };
    const unsigned char* name = reinterpret_cast<const unsigned char*>(entry.name);
    encode_password(code, words, makeKey(name, entry.dayNumber));
    return code;
}

long cWebRankPasswd::decodePassword(sWebRankCode& out, const char* code, const unsigned char* name,
                                    unsigned long dayNumber)
{
    if (dayNumber < kDAY_FIRST || dayNumber > kDAY_LAST)
        return DECODE_DAY_RANGE;
    if (!code)
        return DECODE_SYMBOL;
    // The placement may ask for the last symbol first, so the whole length is checked before any
    // lookup.
    for (int i = 0; i < kCODE_SYMBOLS; ++i) {
        if (code[i] == 0)
            return DECODE_SYMBOL; // too short: never read past the terminator
    }
    uint32_t words[2];
    const long decoded = decode_password(code, words, makeKey(name, dayNumber));
    if (decoded == -1)
        return DECODE_SYMBOL;
    if (decoded != 0)
        return DECODE_CHECK;

    uint8_t block[8];
    for (int i = 0; i < 4; ++i) {
        block[i] = uint8_t(words[0] >> (8 * i));
        block[4 + i] = uint8_t(words[1] >> (8 * i));
    }
    const uint32_t day = uint32_t(block[2] >> 3) | uint32_t(block[3]) << 5;
    // A wrong name usually means a wrong key, and the garbled block then mostly fails here first,
    // so this result does not prove that the day was the mistake.
    if (day + kDAY_FIRST != dayNumber)
        return DECODE_DAY_MISMATCH;
    // Every encoder writes the fixed byte: a block without it was not made by one.
    if (checkByte(block) != block[7] || block[6] != kRankingTables.fixedByte)
        return DECODE_CHECK;

    // out is written only after every check has passed, so a failed decode leaves it as it was.
    out.place = (uint32_t(block[0]) | uint32_t(block[1]) << 8 | uint32_t(block[2] & 3) << 16)
                + kPLACE_FIRST;
    out.flag5 = (block[2] & 0x04) != 0;
    out.dayNumber = uint16_t(dayNumber);
    out.value = uint8_t((block[4] >> 2) & 0x0F);
    out.flag1 = (block[4] & 0x40) != 0;
    out.flag2 = (block[4] & 0x80) != 0;
    out.flag3 = (block[5] & 0x01) != 0;
    // This is the index that carIndexFinder gave, not the car number passed to getPassword; 63
    // means no car.
    out.car = uint16_t((block[5] >> 1) & 0x3F);
    out.flag4 = (block[5] & 0x80) != 0;
    // Only the pointer is stored, so the caller's name must outlive its use through out.
    out.name = reinterpret_cast<const char*>(name);
    // Success returns the kind bits, 0 to 3, instead of a fixed success code.
    return block[4] & 3;
}
