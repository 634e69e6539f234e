#pragma once
// The web ranking code: a player's ranking entry (shop place, day number, car, flags, a 4-bit
// value) packed into an 8-byte block, enciphered under a key made from the player's name and the
// day number, and written as 16 characters ("XXXX XXXXX XXXXX") that the player types into the
// web member service; and the way back, which rejects mistyped codes.
//
// It is a scrambler, not a secret: the tables are in every cabinet and on the web side, and the
// key has only 256 values. Nothing may trust a decoded code; it only catches typing errors and
// casual edits (the check byte, the day number and the fixed byte must all match).
//
// Car indices come from the car database through carIndexFinder, which the database library
// installs with the program's statics (getCarIdx_from_CarID); a program without it writes every
// car as missing (index 63).
#include <cstdint>

struct sWebRankCode
{
    uint32_t place; // the shop's place id, 61440 to 323583
    bool flag1;
    bool flag2;
    bool flag3;
    bool flag4;
    bool flag5;         // read back by the decoder; the encoder always writes false
    uint8_t value;      // 4 bits
    uint16_t car;       // car id (maker * 256 + model) when encoding; car index when decoded
    const char* name;   // Shift-JIS
    uint16_t dayNumber; // 1611 to 9802
};

class cWebRankPasswd
{
public:
    enum : uint32_t {
        kPLACE_FIRST = 61440,
        kPLACE_LAST = 323583, // 18 bits above kPLACE_FIRST
        kDAY_FIRST = 1611,
        kDAY_LAST = 9802, // 13 bits above kDAY_FIRST
    };
    // decodePassword's failures.
    enum : long {
        DECODE_CHECK = -1, // wrong check byte (or a block no encoder makes)
        DECODE_DAY_RANGE = -2,
        DECODE_DAY_MISMATCH = -3,
        DECODE_SYMBOL = -4, // a symbol outside the alphabet, or fewer than 14 symbols
    };
    enum : int {
        kCODE_SYMBOLS = 14,
        kCODE_CHARS = 16,   // with the two blanks, without the terminator
        kNAME_UNKNOWN = 54, // a character outside the display alphabet, and padding
        kNAME_END = 255,    // ends a list of codes for denormalize_name
        kCAR_MISSING = 63,
        kKIND = 1, // the kind the encoder writes
    };

    // The car's index in the car database's flat list, or 0xFFFF when there is none.
    using CarIndexFinder = int (*)(unsigned short carId);
    static CarIndexFinder carIndexFinder;

    // The 16-character code in a static buffer (valid until the next call; main thread only), or
    // null when the place, the day number or the value does not fit its field.
    static const char* getPassword(const sWebRankCode& entry);
    // The kind (0 to 3), or one of the DECODE_ failures. `code` is the 14 symbols without the
    // blanks (a longer text: the first 14 count); `name` and `dayNumber` must be the ones the code
    // was made with.
    static long decodePassword(sWebRankCode& out, const char* code, const unsigned char* name,
                               unsigned long dayNumber);
    static bool isAbleNetRanking(unsigned long place);

    // Writes `count` display codes for the name (a 2-byte character is one character; others and
    // the padding after the name become kNAME_UNKNOWN); the number of known characters.
    static int normalize_name(const unsigned char* name, int count, unsigned char* codes);
    // Writes the 2-byte character of each of at most `count` codes, stopping at kNAME_END, then a
    // NUL; codes outside the alphabet write nothing. `name` holds 2 * count + 1 bytes. The number
    // of characters written.
    static int denormalize_name(const unsigned char* codes, int count, unsigned char* name);

    // The cipher on the two words of the plain block: `out` gets the 16 characters and a NUL.
    static void encode_password(char* out, const uint32_t* words, uint32_t key);
    // `code` holds 14 symbols. 0, or -1 for a symbol outside the alphabet, -2 for digits that do
    // not make a 32-bit word (no encoder writes those).
    static long decode_password(const char* code, uint32_t* words, uint32_t key);

    // The 20-bit key of a name and a day number.
    static uint32_t makeKey(const unsigned char* name, unsigned long dayNumber);
    // The check byte of bytes 0 to 6 of a plain block.
    static uint8_t checkByte(const uint8_t* block);
};
