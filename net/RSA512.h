#pragma once
// The RSA step of the server certification: a 64-byte block from the server raised to a stored
// exponent modulo a stored modulus; the low 16 bytes of the result are the AES-128 session key.
// Blocks are little-endian. The key texts are decimal and are not copied: they belong to the
// server key table (cServerKeys), which must outlive the engine's use of them.
#include <cstdint>

#include "net/VLONG.h"

class RSA512
{
public:
    static constexpr uint32_t kBLOCK_BYTES = 64;
    static constexpr uint32_t kAES128_KEY_BYTES = 16;

    const unsigned char* pPub_Key = nullptr;
    const unsigned char* pLoc_Key = nullptr;
    VLONG modulus;
    VLONG exponent;
    VLONG input;
    VLONG output;
    unsigned char lastIn_Data[kBLOCK_BYTES] = {};
    // Runs between exponent bits during exec (VLONG::getExpMod); null for none.
    void (*yield)() = &VLONG::sleepYield;
    // Exponentiations performed, so that an owner can tell a computed key from a kept one.
    uint32_t execCount = 0;

    RSA512() = default;
    // The exponent and the blocks are wiped: the output is a session key.
    ~RSA512();
    RSA512(const RSA512&) = delete;
    RSA512& operator=(const RSA512&) = delete;

    // The modulus from a decimal text; a null text sets 0.
    void setPub_Key(const unsigned char* text);
    // The private exponent from a decimal text; a null text sets 0.
    void setLoc_Key(const unsigned char* text);
    void setIn_Data(const unsigned char* block);        // 64 bytes
    void setIn_Data_AES128(const unsigned char* block); // 16 bytes
    // output = input ^ exponent mod modulus; false (output 0) with no modulus set.
    bool exec();
    void putOut_Data(unsigned char* block) const;      // 64 bytes
    void putOut_Data_AES128(unsigned char* key) const; // the low 16 bytes
    void storeIn_Data(const unsigned char* block);
    // 0 when the 64 bytes equal the last stored block, else the sign of the first difference.
    int32_t cmpIn_Data(const unsigned char* block) const;
};

// `n` bytes, each the low byte of one rand() result; with n = 0 the single byte '0'.
void setRandomBIN(unsigned char* buffer, uint32_t n);
// `n` lower-case hexadecimal digits from the low 4 bits of rand() results and a terminator; with
// n = 0 the text "0".
void setRandomHEX(unsigned char* buffer, uint32_t n);
