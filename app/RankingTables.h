#pragma once
// The constants of the web ranking code and of the card number shuffle, in one table. The values
// are ours, drawn once from a fixed seed by tools/rankgen, which writes RankingTables.cpp; the
// web service holds the same table, so a change of any value makes every code already handed out
// unreadable. The golden codes of tests/app/RankingCodeTest.cpp keep them frozen.
#include <cstdint>

struct sRankingTables
{
    // One display character of a name: its 1-byte form and its 2-byte (full-width Shift-JIS)
    // form. The index in nameChars is the display code; code 0 is the digit zero.
    struct NameChar
    {
        char single;
        uint16_t wide;
    };
    static constexpr int kNAME_CHARS = 53;
    static constexpr int kSYMBOLS = 24;      // output alphabet; a word is 7 digits of this base
    static constexpr int kCODE_SYMBOLS = 14; // two words of 7 digits
    static constexpr int kGROUPS = 11;       // 2-bit groups of the card number

    NameChar nameChars[kNAME_CHARS];
    char symbols[kSYMBOLS];           // digit value -> output symbol, after the substitution
    uint8_t digitSubst[kSYMBOLS];     // digit value -> substituted value
    uint8_t digitSubstInv[kSYMBOLS];  // its inverse
    uint8_t placement[kCODE_SYMBOLS]; // symbol i of the two words goes to position placement[i]
    uint8_t bitPerm0[32];             // bit i of word0 moves to bit bitPerm0[i]
    uint8_t bitPerm1[32];             // the same for word1
    uint8_t byteSubst[256];
    uint8_t byteSubstInv[256];
    uint32_t exchangeMask; // bits outside it are exchanged between the words each round
    uint8_t fixedByte;     // byte 6 of the plain block
    uint8_t nameXor;       // byte transform of a name code: (code ^ nameXor) * nameMul
    uint8_t nameMul;       // odd
    uint32_t keyMul;       // key = (byte sum * keyMul + keyAdd) & 0xFFFFF
    uint32_t keyAdd;
    uint8_t checkWeights[7]; // check byte = checkInit + sum of weight * byte, modulo 256; odd
    uint8_t checkInit;
    uint8_t groupPerm[kGROUPS];    // input group i goes to result group groupPerm[i]
    uint8_t groupWeights[kGROUPS]; // 3 * their sum stays below 256: the result stays positive
};

extern const sRankingTables kRankingTables;
