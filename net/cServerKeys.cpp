/*
 * Loads the servers' key records and hash constants from a settings file, taking the whole file or
 * nothing. load checks the opened file and passes it to read, which collects the bytes up to a
 * limit and gives them to parse; parse builds a cSettingFile, and take validates it into texts,
 * rsa_all_data and the hash words. Faults found on the way go through refuse, which clears the
 * keys and notes the place for report to print. The file image and the settings entries are wiped
 * once used.
 */
#include "net/cServerKeys.h"

#include "app/base/cSettingFile.h"
#include "net/VLONG.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char kHASH_SECTION[] = "Hash";
// The order follows kTEXT_MODULUS, kTEXT_EXPONENT and kTEXT_PUBLIC, because one index serves both
// this table and texts.
const char* const kTEXT_KEYS[] = {"Modulus", "Exponent", "Public"};

// The settings file names a section by the first run after its bracket, so "[ Hash ]" is "Hash"
// and "[Hash]" is "Hash]": both are taken.
const char* lookup(const cSettingFile& file, const char* section, const char* key)
{
    if (const char* value = file.getValue(section, key)) {
        return value;
    }
    char closed[16];
    std::snprintf(closed, sizeof(closed), "%s]", section);
    return file.getValue(closed, key);
}

// The length of a value without its trailing blanks and tabs.
size_t trimmedLength(const char* value)
{
    size_t n = std::strlen(value);
    while (n > 0 && (value[n - 1] == ' ' || value[n - 1] == '\t')) {
        --n;
    }
    return n;
}

// A decimal 32-bit word: digits only, at most 4294967295.
bool parseWord(const char* value, uint32_t* out)
{
    if (!value) {
        return false;
    }
    const size_t n = trimmedLength(value);
    // 4294967295 has ten digits. The cap keeps word within 9999999999, which 64 bits hold, so the
    // range test below sees the true value; leading zeros count towards the ten.
    if (n == 0 || n > 10) {
        return false;
    }
    uint64_t word = 0;
    for (size_t k = 0; k < n; ++k) {
        if (value[k] < '0' || value[k] > '9') {
            return false;
        }
        word = word * 10 + uint64_t(value[k] - '0');
    }
    if (word > 0xFFFFFFFFull) {
        return false;
    }
    *out = uint32_t(word);
    return true;
}

// Copies a key text of 1 to kMAX_DIGITS digits; false for anything else.
bool copyKeyText(const char* value, unsigned char* out)
{
    const size_t n = trimmedLength(value);
    if (n == 0 || n > size_t(cServerKeys::kMAX_DIGITS)) {
        return false;
    }
    // All digits are tested before the copy, so a refused text leaves out untouched.
    for (size_t k = 0; k < n; ++k) {
        if (value[k] < '0' || value[k] > '9') {
            return false;
        }
    }
    std::memcpy(out, value, n);
    out[n] = 0;
    return true;
}

// The settings file's entries hold the key texts too.
void wipeEntries(cSettingFile* file)
{
    if (!file->entries.empty()) {
        // explicit_bzero is not optimized away, as a memset just before destruction may be.
        // Lookups in the file must be finished by now.
        explicit_bzero(file->entries.data(), file->entries.size() * sizeof(settingKeyData));
    }
}

// Adapts a file descriptor to the callback that cServerKeys::read takes. It does not own the
// descriptor; load closes it.
struct FdSource
{
    int fd;
    static long read(void* context, unsigned char* buffer, long capacity)
    {
        const int fd = static_cast<FdSource*>(context)->fd;
        for (;;) {
            const ssize_t got = ::read(fd, buffer, size_t(capacity));
            // A read interrupted by a signal is repeated; another error returns -1, which the
            // caller turns into kRESULT_READ_FAILED.
            if (got >= 0 || errno != EINTR) {
                return long(got);
            }
        }
    }
};

} // namespace

cServerKeys::cServerKeys()
{
    std::memset(texts, 0, sizeof(texts));
    ready = false;
    uW = 0;
    uE = 0;
    std::memset(uE2, 0, sizeof(uE2));
    std::memset(rsa_all_data, 0, sizeof(rsa_all_data));
    std::memset(fault, 0, sizeof(fault));
}

cServerKeys::~cServerKeys()
{
    clear();
}

// Nulls the records along with the texts they point into. fault is left alone, so a new load or
// parse resets it separately.
void cServerKeys::clear()
{
    explicit_bzero(texts, sizeof(texts));
    explicit_bzero(&uW, sizeof(uW));
    explicit_bzero(&uE, sizeof(uE));
    explicit_bzero(uE2, sizeof(uE2));
    std::memset(rsa_all_data, 0, sizeof(rsa_all_data));
    ready = false;
}

// The sum wraps at 32 bits as part of the hash, so the type must stay uint32_t. With uW 3, uE 5
// and uE2[1] 7, the text "1" (byte 49) gives 0 * 3 + (49 ^ 5) = 52, then 52 ^ 7 = 51.
uint32_t cServerKeys::hashOf(const unsigned char* text) const
{
    uint32_t hash = 0;
    if (!text) {
        return hash;
    }
    for (; *text; ++text) {
        const uint32_t c = *text;
        hash = ((hash * uW) + (c ^ uE)) ^ uE2[c & 15];
    }
    return hash;
}

// Drops records already taken, so a bad Key3 also removes Key0. section and key are copied into
// fault, so callers may pass local buffers.
cServerKeys::eResult cServerKeys::refuse(eResult result, const char* section, const char* key)
{
    clear();
    std::snprintf(fault, sizeof(fault), "%s%s%s", section ? section : "", key ? " " : "",
                  key ? key : "");
    return result;
}

cServerKeys::eResult cServerKeys::parse(const char* text, uint32_t size)
{
    clear();
    fault[0] = 0;
    if (!text) {
        return refuse(kRESULT_READ_FAILED, nullptr, nullptr);
    }
    cSettingFile file;
    file.loadFromMemory(text, size);
    const eResult result = take(file);
    // Runs for accepted and refused files alike; take has copied the key texts it keeps.
    wipeEntries(&file);
    return result;
}

// Expects cleared keys: a record skipped here has null texts only because parse cleared the table
// first.
cServerKeys::eResult cServerKeys::take(const cSettingFile& file)
{
    if (!parseWord(lookup(file, kHASH_SECTION, "M"), &uW)) {
        return refuse(kRESULT_BAD_HASH, kHASH_SECTION, "M");
    }
    if (!parseWord(lookup(file, kHASH_SECTION, "K"), &uE)) {
        return refuse(kRESULT_BAD_HASH, kHASH_SECTION, "K");
    }
    for (int32_t k = 0; k < kHASH_TABLE_WORDS; ++k) {
        char key[8];
        std::snprintf(key, sizeof(key), "T%d", int(k));
        if (!parseWord(lookup(file, kHASH_SECTION, key), &uE2[k])) {
            return refuse(kRESULT_BAD_HASH, kHASH_SECTION, key);
        }
    }
    int32_t present = 0;
    for (int32_t r = 0; r < kRECORD_COUNT; ++r) {
        char section[8];
        std::snprintf(section, sizeof(section), "Key%d", int(r));
        const char* values[kTEXT_KINDS];
        for (int kind = 0; kind < kTEXT_KINDS; ++kind) {
            values[kind] = lookup(file, section, kTEXT_KEYS[kind]);
        }
        // A section with none of the three counts as absent. One with only Public does not, and is
        // refused below for its missing Modulus.
        if (!values[kTEXT_MODULUS] && !values[kTEXT_EXPONENT] && !values[kTEXT_PUBLIC]) {
            continue;
        }
        for (int kind = 0; kind < kTEXT_KINDS; ++kind) {
            if (!values[kind]) {
                if (kind == kTEXT_PUBLIC) {
                    continue;
                }
                return refuse(kRESULT_MISSING_TEXT, section, kTEXT_KEYS[kind]);
            }
            if (!copyKeyText(values[kind], texts[r][kind])) {
                return refuse(kRESULT_BAD_TEXT, section, kTEXT_KEYS[kind]);
            }
        }
        // 160 digits are about 532 bits: far inside a VLONG.
        VLONG modulus;
        VLONG exponent;
        modulus.setFromCharDEC(texts[r][kTEXT_MODULUS]);
        exponent.setFromCharDEC(texts[r][kTEXT_EXPONENT]);
        const bool below = VLONG::Cmp(&exponent, &modulus) < 0;
        // Wiped before the branch, so the number is cleared for an accepted and a refused exponent
        // alike. Equal values are refused too.
        explicit_bzero(exponent.words, sizeof(exponent.words));
        if (!below) {
            return refuse(kRESULT_EXPONENT_TOO_BIG, section, kTEXT_KEYS[kTEXT_EXPONENT]);
        }
        // These pointers lead into texts and hold only until the next clear, with which each load
        // begins.
        RSA_ALL_DATA& record = rsa_all_data[r];
        record.pPub_Key = texts[r][kTEXT_MODULUS];
        record.pLoc_Key = texts[r][kTEXT_EXPONENT];
        record.pExt_Key = values[kTEXT_PUBLIC] ? texts[r][kTEXT_PUBLIC] : nullptr;
        record.uTag = 0;
        ++present;
    }
    if (present == 0) {
        return refuse(kRESULT_NO_RECORD, nullptr, nullptr);
    }
    ready = true;
    return kRESULT_OK;
}

cServerKeys::eResult cServerKeys::read(long (*source)(void*, unsigned char*, long), void* context)
{
    clear();
    fault[0] = 0;
    if (!source) {
        return refuse(kRESULT_READ_FAILED, nullptr, nullptr);
    }
    // One byte more than allowed, so that an oversized file is seen as such.
    std::vector<unsigned char> image(size_t(kMAX_FILE_BYTES) + 1);
    long total = 0;
    eResult result = kRESULT_OK;
    for (;;) {
        // A file of exactly 32768 bytes leaves room for 1 more, so the next call returns 0 and
        // ends the loop. One more byte fills the image, and the file is refused.
        const long room = long(image.size()) - total;
        if (room <= 0) {
            result = kRESULT_TOO_LARGE;
            break;
        }
        const long got = source(context, image.data() + total, room);
        if (got < 0 || got > room) {
            result = kRESULT_READ_FAILED;
            break;
        }
        if (got == 0) {
            break;
        }
        total += got;
    }
    if (result == kRESULT_OK && total > kMAX_FILE_BYTES) {
        result = kRESULT_TOO_LARGE;
    }
    if (result == kRESULT_OK) {
        result = parse(reinterpret_cast<const char*>(image.data()), uint32_t(total));
    } else {
        refuse(result, nullptr, nullptr);
    }
    // The vector would free its memory without clearing it.
    explicit_bzero(image.data(), image.size());
    return result;
}

cServerKeys::eResult cServerKeys::loadFrom(long (*source)(void*, unsigned char*, long),
                                           void* context)
{
    const eResult result = read(source, context);
    report(result);
    return result;
}

cServerKeys::eResult cServerKeys::load(const char* path)
{
    clear();
    fault[0] = 0;
    if (!path || !path[0]) {
        return kRESULT_NO_PATH;
    }
    // Non-blocking, so that a pipe or device named by mistake cannot hold the start-up.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        report(refuse(kRESULT_OPEN_FAILED, path, nullptr));
        return kRESULT_OPEN_FAILED;
    }
    eResult result = kRESULT_OK;
    struct stat status;
    // Examines the open descriptor, so the tests and the read concern the same file even if the
    // path is renamed meanwhile.
    if (::fstat(fd, &status) != 0) {
        result = kRESULT_READ_FAILED;
    } else if (!S_ISREG(status.st_mode)) {
        result = kRESULT_NOT_REGULAR;
    } else if (status.st_mode & (S_IROTH | S_IWOTH)) {
        // Only the bits for others count: mode 0644 is refused and 0640 passes.
        result = kRESULT_OTHERS_CAN_READ;
    } else if (status.st_size > kMAX_FILE_BYTES) {
        // read applies the limit again, as the file may grow after this test.
        result = kRESULT_TOO_LARGE;
    }
    if (result == kRESULT_OK) {
        FdSource source{fd};
        // Uses read and not loadFrom, which would print a failure a second time.
        result = read(&FdSource::read, &source);
    } else {
        refuse(result, path, nullptr);
    }
    ::close(fd);
    report(result);
    return result;
}

void cServerKeys::report(eResult result) const
{
    if (result == kRESULT_OK || result == kRESULT_NO_PATH) {
        return;
    }
    std::printf("[Net] server key file refused: %s%s%s\n", describe(result), fault[0] ? ": " : "",
                fault);
}

const char* cServerKeys::describe(eResult result)
{
    switch (result) {
    case kRESULT_OK:
        return "ok";
    case kRESULT_NO_PATH:
        return "no file named";
    case kRESULT_OPEN_FAILED:
        return "cannot open";
    case kRESULT_NOT_REGULAR:
        return "not a regular file";
    case kRESULT_OTHERS_CAN_READ:
        return "others may read or write it";
    case kRESULT_TOO_LARGE:
        return "too large";
    case kRESULT_READ_FAILED:
        return "read failed";
    case kRESULT_BAD_HASH:
        return "hash constant missing or not a 32-bit decimal";
    case kRESULT_BAD_TEXT:
        return "key text empty, too long or not digits only";
    case kRESULT_MISSING_TEXT:
        return "record lacks its modulus or exponent";
    case kRESULT_EXPONENT_TOO_BIG:
        return "exponent not below the modulus";
    case kRESULT_NO_RECORD:
        return "no key record";
    }
    // Reached only by a value outside the enum.
    return "unknown";
}
