#pragma once
// The server key file named by [Network] SERVER_KEY_FILE: the RSA-512 records the game's servers
// certify with, and the constants of the key hash that names a record on the wire. Secret: the
// file is refused when others may read or write it, nothing here logs a key text or a constant,
// and the texts are wiped when the keys are cleared.
//
// The file is a settings file (cSettingFile; "[Hash]" is taken as well as "[ Hash ]"):
//     [ Hash ]
//     M = <decimal 32-bit>            the hash multiplier
//     K = <decimal 32-bit>            XORed into every text byte
//     T0 = <decimal 32-bit> ... T15   the table indexed by the low 4 bits of a byte
//     [ Key0 ] ... [ Key9 ]           records 0 to 9; an absent record matches no hash
//     Modulus = <digits>              the modulus
//     Exponent = <digits>             the private exponent, below the modulus
//     Public = <digits>               optional: the public exponent (only the servers use it)
// Key texts are 1 to 160 decimal digits (trailing blanks ignored). Any fault refuses the whole
// file: no record is taken from a file that is partly wrong.
#include <cstdint>

class cSettingFile;

// One record of the key table. Null texts mark an absent record. The texts belong to the
// cServerKeys that filled the table.
struct RSA_ALL_DATA
{
    const unsigned char* pPub_Key; // modulus, decimal
    const unsigned char* pLoc_Key; // private exponent, decimal
    const unsigned char* pExt_Key; // public exponent, decimal, or null; not used by the cabinet
    uint32_t uTag;                 // not used by the cabinet; 0
};

class cServerKeys
{
public:
    static constexpr int32_t kRECORD_COUNT = 10;
    static constexpr int32_t kMAX_DIGITS = 160;
    static constexpr int32_t kHASH_TABLE_WORDS = 16;
    // A valid file is about 5 KB; the limit keeps a wrong path (a device, a huge file) from
    // filling memory.
    static constexpr int32_t kMAX_FILE_BYTES = 32 * 1024;

    enum eResult {
        kRESULT_OK = 0,
        kRESULT_NO_PATH,         // no file named
        kRESULT_OPEN_FAILED,     // missing or unreadable
        kRESULT_NOT_REGULAR,     // a directory, device or pipe
        kRESULT_OTHERS_CAN_READ, // mode lets others read or write it
        kRESULT_TOO_LARGE,       // more than kMAX_FILE_BYTES
        kRESULT_READ_FAILED,
        kRESULT_BAD_HASH,         // M, K or a T word missing or not a 32-bit decimal
        kRESULT_BAD_TEXT,         // a key text empty, not digits only, or too long
        kRESULT_MISSING_TEXT,     // a record with a modulus but no exponent, or the reverse
        kRESULT_EXPONENT_TOO_BIG, // a record whose exponent is not below its modulus
        kRESULT_NO_RECORD,        // no record at all
    };

    // Records 0 to 9; absent ones have null texts.
    RSA_ALL_DATA rsa_all_data[kRECORD_COUNT];
    // The hash constants: M, K and the table T.
    uint32_t uW;
    uint32_t uE;
    uint32_t uE2[kHASH_TABLE_WORDS];

    cServerKeys();
    ~cServerKeys();
    cServerKeys(const cServerKeys&) = delete;
    cServerKeys& operator=(const cServerKeys&) = delete;

    // Reads and validates the file; on any failure the keys stay cleared. Prints one line on
    // failure naming the reason (and the key or record at fault), never a value; nothing for
    // kRESULT_NO_PATH, which the owner reports as it sees fit.
    eResult load(const char* path);
    // The same over any byte source: `read` fills up to `capacity` bytes and returns the count,
    // 0 at the end, negative on a failure (it may return fewer bytes than asked at any time).
    eResult loadFrom(long (*source)(void* context, unsigned char* buffer, long capacity),
                     void* context);
    // Validates a whole file image; prints nothing.
    eResult parse(const char* text, uint32_t size);
    // Whether a valid file has been taken.
    bool isReady() const { return ready; }
    // The key hash of a text with these constants: for each byte c, hash = hash * M + (c ^ K),
    // then XOR T[c & 15]; 0 for an empty text.
    uint32_t hashOf(const unsigned char* text) const;
    // Wipes every text and constant.
    void clear();

    // A short description of a result, for log lines.
    static const char* describe(eResult result);

private:
    enum { kTEXT_MODULUS, kTEXT_EXPONENT, kTEXT_PUBLIC, kTEXT_KINDS };
    eResult take(const cSettingFile& file);
    eResult read(long (*source)(void*, unsigned char*, long), void* context);
    // Clears the keys and notes where the fault is (a section and key name, never a value).
    eResult refuse(eResult result, const char* section, const char* key);
    void report(eResult result) const;

    unsigned char texts[kRECORD_COUNT][kTEXT_KINDS][kMAX_DIGITS + 1];
    bool ready;
    char fault[112];
};
