#pragma once
// The block cipher of the encrypted server sessions: table-driven AES with 128-bit blocks and a
// 128, 192 or 256-bit key, used in ECB mode, one independent 16-byte block after another, with no
// padding scheme of its own. One thread at a time uses an object; its owner serialises access.
#include <cstdint>

class AES
{
public:
    static constexpr int32_t kBLOCK_BYTES = 16;
    static constexpr int32_t kMAX_KEY_BYTES = 32;
    static constexpr int32_t kMAX_ROUND_KEY_WORDS = 60;

    // The first keySize / 8 bytes are the key. Writing them directly and calling KeySetup is the
    // same as ReadCipherKey followed by KeySetup.
    unsigned char cipherKey[kMAX_KEY_BYTES];
    int32_t keySize;   // bits: 128, 192 or 256
    int32_t numRounds; // 10, 12 or 14
    uint32_t rk_Enc[kMAX_ROUND_KEY_WORDS];
    uint32_t rk_Dec[kMAX_ROUND_KEY_WORDS];
    uint8_t keyReady;

    // A 128-bit key size.
    AES();
    // 256 bits when `bits` is above 192, 128 when it is 128 or less, 192 otherwise.
    explicit AES(long bits);
    // The key bytes and round keys are wiped: they are session secrets.
    ~AES();
    AES(const AES&) = delete;
    AES& operator=(const AES&) = delete;

    // Copies keySize / 8 bytes into cipherKey.
    void ReadCipherKey(const unsigned char* key);
    // Both schedules from cipherKey; sets keyReady.
    void KeySetup();
    // One schedule each (the decryption one is the equivalent inverse cipher's); neither sets
    // keyReady.
    void KeySetup_Enc();
    void KeySetup_Dec();
    // One 16-byte block; `in` and `out` may be the same. Nothing happens (out untouched) until
    // KeySetup has run.
    void Encrypt(const unsigned char* in, unsigned char* out) const;
    void Decrypt(const unsigned char* in, unsigned char* out) const;
    // ceil(length / 16) blocks; returns the rounded length (0 for length 0 or less). Both buffers
    // hold the rounded length; the bytes between `length` and it are encrypted as they are.
    int32_t EncryptN(const unsigned char* in, unsigned char* out, int32_t length) const;
    // floor(length / 16) blocks; returns that many bytes; trailing bytes are not touched.
    int32_t DecryptN(const unsigned char* in, unsigned char* out, int32_t length) const;
    // Debug: whether a key is ready, never the key itself.
    void printKEY() const;

    // Wipes the key bytes and round keys and clears keyReady.
    void clear();
};
