/*
 * Takes one block through the modular exponentiation: the setters turn key texts and bytes into
 * big numbers, exec combines them, and the putOut methods copy the result out as bytes. Both keys
 * and the input have to be set before exec. The remembered block is separate from the input, so an
 * owner can recognise a repeated block without computing again.
 */
#include "net/RSA512.h"

#include <cstdlib>
#include <cstring>
#include <string.h>

RSA512::~RSA512()
{
    // explicit_bzero: plain stores to a dying object may be dropped.
    explicit_bzero(exponent.words, sizeof(exponent.words));
    explicit_bzero(input.words, sizeof(input.words));
    explicit_bzero(output.words, sizeof(output.words));
    explicit_bzero(lastIn_Data, sizeof(lastIn_Data));
}

void RSA512::setPub_Key(const unsigned char* text)
{
    pPub_Key = text;
    modulus.setFromCharDEC(text);
}

void RSA512::setLoc_Key(const unsigned char* text)
{
    pLoc_Key = text;
    exponent.setFromCharDEC(text);
}

void RSA512::setIn_Data(const unsigned char* block)
{
    input.setFromByteData(block, kBLOCK_BYTES);
}

void RSA512::setIn_Data_AES128(const unsigned char* block)
{
    input.setFromByteData(block, kAES128_KEY_BYTES);
}

bool RSA512::exec()
{
    // Raised before the outcome is known, so a call that returns false counts too.
    ++execCount;
    return output.getExpMod(&input, &exponent, &modulus, yield);
}

void RSA512::putOut_Data(unsigned char* block) const
{
    output.setIntoByteDataN(block, kBLOCK_BYTES);
}

void RSA512::putOut_Data_AES128(unsigned char* key) const
{
    output.setIntoByteDataN(key, kAES128_KEY_BYTES);
}

void RSA512::storeIn_Data(const unsigned char* block)
{
    std::memcpy(lastIn_Data, block, kBLOCK_BYTES);
}

int32_t RSA512::cmpIn_Data(const unsigned char* block) const
{
    // Nothing here records whether a block was ever stored, so the caller needs its own flag
    // before it relies on a match.
    const int difference = std::memcmp(block, lastIn_Data, kBLOCK_BYTES);
    return difference == 0 ? 0 : (difference > 0 ? 1 : -1);
}

void setRandomBIN(unsigned char* buffer, uint32_t n)
{
    if (n == 0) {
        buffer[0] = '0';
        return;
    }
    for (uint32_t k = 0; k < n; ++k) {
        buffer[k] = (unsigned char)(std::abs(std::rand()) & 0xFF);
    }
}

// The buffer needs n + 1 bytes for the terminator, and 2 when n is 0.
void setRandomHEX(unsigned char* buffer, uint32_t n)
{
    static const char kDigits[] = "0123456789abcdef";
    if (n == 0) {
        buffer[0] = '0';
        buffer[1] = 0;
        return;
    }
    for (uint32_t k = 0; k < n; ++k) {
        buffer[k] = (unsigned char)kDigits[std::abs(std::rand()) & 15];
    }
    buffer[n] = 0;
}
