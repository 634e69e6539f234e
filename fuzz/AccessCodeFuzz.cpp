// Fuzz target: access codes. The input gives a key string (16 bytes), a prefix (5 bytes), a card
// id (4 bytes) and a code to decode (the rest). Checked: a code made with a good key decodes to
// its id's last 8 digits and is refused with one digit changed; any decoded code re-encodes to
// itself; nothing is written on a refusal.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "player/card/AccessCode.h"

namespace {

using fuzzsupport::check;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char key[17] = {0}, prefix[6] = {0};
    if (size < 25)
        return 0;
    std::memcpy(key, data, 16);
    std::memcpy(prefix, data + 16, 5);
    int number;
    std::memcpy(&number, data + 21, 4);
    char code[21];
    std::memset(code, 'x', sizeof code);
    const int made = ACKEY_EncodeAccessCode(number, prefix, key, code);
    if (made == 0) {
        check(code[20] == '\0');
        int back = -1;
        check(ACKEY_DecodeAccessCode(code, prefix, key, &back) == 0);
        check(back == int(uint32_t(number) % 100000000u));
        code[13 + (data[0] % 7)] = char('0' + (code[13 + (data[0] % 7)] - '0' + 1) % 10);
        check(ACKEY_DecodeAccessCode(code, prefix, key, &back) == 2);
    } else {
        check(made == 1);
        check(code[0] == 'x');
    }
    // The rest as a code of any bytes.
    char given[64] = {0};
    const size_t n = size - 25 < sizeof given - 1 ? size - 25 : sizeof given - 1;
    std::memcpy(given, data + 25, n);
    int decoded = -7;
    const int result = ACKEY_DecodeAccessCode(given, prefix, key, &decoded);
    check(result == 0 || result == 2);
    if (result == 0) {
        char again[21];
        check(ACKEY_EncodeAccessCode(decoded, prefix, key, again) == 0);
        check(std::memcmp(again, given, 20) == 0);
    } else {
        check(decoded == -7);
    }
    // The IC key refuses exactly the keys the encoding refuses with a good prefix.
    char probe[21];
    const int keyResult = ACKEY_EncodeAccessCode(number, "00000", key, probe);
    int ic = 0;
    check(ACKEY_CreateIcKey(number, 0x12345678u, key, &ic) == keyResult);
    return 0;
}
