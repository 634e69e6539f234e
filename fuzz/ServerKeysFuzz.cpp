// Fuzz target: the server key-file reader, fed a file image through a byte source in chunks. The
// first input byte sets the chunk sizes (a cycle of 1 to 64 bytes), so one input covers lines cut
// at every point. Checked: the result does not depend on the chunks (the whole image parsed at
// once gives the same keys); a refusal leaves no record, no constant and no ready flag; a taken
// file holds only what the format allows (digit texts of at most 160, the exponent below the
// modulus, at least one record) and its hash is computable for every record.
#include "fuzz/FuzzSupport.h"
#include "net/VLONG.h"
#include "net/cServerKeys.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

using fuzzsupport::check;

struct ChunkSource
{
    const uint8_t* data;
    size_t size;
    size_t at;
    uint8_t seed;
    unsigned turn;

    static long read(void* context, unsigned char* buffer, long capacity)
    {
        ChunkSource& s = *static_cast<ChunkSource*>(context);
        size_t chunk = size_t((s.seed + 7u * s.turn++) % 64u) + 1;
        const size_t left = s.size - s.at;
        chunk = chunk < left ? chunk : left;
        chunk = chunk < size_t(capacity) ? chunk : size_t(capacity);
        std::memcpy(buffer, s.data + s.at, chunk);
        s.at += chunk;
        return long(chunk);
    }
};

bool digitsOnly(const unsigned char* text)
{
    const size_t n = std::strlen(reinterpret_cast<const char*>(text));
    if (n == 0 || n > size_t(cServerKeys::kMAX_DIGITS))
        return false;
    for (size_t k = 0; k < n; ++k) {
        if (text[k] < '0' || text[k] > '9')
            return false;
    }
    return true;
}

void checkTaken(const cServerKeys& keys)
{
    check(keys.isReady());
    int present = 0;
    for (const RSA_ALL_DATA& record : keys.rsa_all_data) {
        check((record.pPub_Key == nullptr) == (record.pLoc_Key == nullptr));
        if (!record.pPub_Key) {
            check(record.pExt_Key == nullptr);
            continue;
        }
        ++present;
        check(digitsOnly(record.pPub_Key));
        check(digitsOnly(record.pLoc_Key));
        check(!record.pExt_Key || digitsOnly(record.pExt_Key));
        VLONG modulus;
        VLONG exponent;
        check(modulus.setFromCharDEC(record.pPub_Key));
        check(exponent.setFromCharDEC(record.pLoc_Key));
        check(VLONG::Cmp(&exponent, &modulus) < 0);
        (void)keys.hashOf(record.pPub_Key);
    }
    check(present > 0);
}

void checkRefused(const cServerKeys& keys)
{
    check(!keys.isReady());
    for (const RSA_ALL_DATA& record : keys.rsa_all_data) {
        check(record.pPub_Key == nullptr && record.pLoc_Key == nullptr
              && record.pExt_Key == nullptr);
    }
    check(keys.uW == 0 && keys.uE == 0);
}

bool sameKeys(const cServerKeys& a, const cServerKeys& b)
{
    if (a.uW != b.uW || a.uE != b.uE || std::memcmp(a.uE2, b.uE2, sizeof(a.uE2)) != 0)
        return false;
    for (int r = 0; r < cServerKeys::kRECORD_COUNT; ++r) {
        const RSA_ALL_DATA& x = a.rsa_all_data[r];
        const RSA_ALL_DATA& y = b.rsa_all_data[r];
        const unsigned char* xs[] = {x.pPub_Key, x.pLoc_Key, x.pExt_Key};
        const unsigned char* ys[] = {y.pPub_Key, y.pLoc_Key, y.pExt_Key};
        for (int k = 0; k < 3; ++k) {
            if ((xs[k] == nullptr) != (ys[k] == nullptr))
                return false;
            if (xs[k]
                && std::strcmp(reinterpret_cast<const char*>(xs[k]),
                               reinterpret_cast<const char*>(ys[k]))
                       != 0)
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    ChunkSource source{data + 1, size - 1, 0, data[0], 0};
    cServerKeys chunks;
    const cServerKeys::eResult result = chunks.loadFrom(&ChunkSource::read, &source);

    cServerKeys whole;
    cServerKeys::eResult expected = cServerKeys::kRESULT_TOO_LARGE;
    if (size - 1 <= size_t(cServerKeys::kMAX_FILE_BYTES))
        expected = whole.parse(reinterpret_cast<const char*>(data + 1), uint32_t(size - 1));
    check(result == expected);
    if (result == cServerKeys::kRESULT_OK) {
        checkTaken(chunks);
        check(sameKeys(chunks, whole));
    } else {
        checkRefused(chunks);
    }
    // A refused load after a taken one leaves nothing of the first.
    chunks.parse("", 0);
    checkRefused(chunks);
    return 0;
}
