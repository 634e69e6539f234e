#include "cabinet/MessagePool.h"

#include "cabinet/cSystem.h"
#include "core/nuvoset/Platform.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct PoolText
{
    const char* japanese;
    const char* english;
};

// clang-format off
const PoolText kPool[] = {
    // card purchase
    /*  0 */ {"免許証発行にはコイン%2ld枚が必要です。", "Require %2ld Coin(s) to get New License Card."},
    /*  1 */ {"免許証を発行します。", "Free to get New License Card."},
    /*  2 */ {"免許証を発行せずにゲームを開始します。", "Start game play without License Card."},
    // card renewal
    /*  3 */ {"免許証更新にはコイン%2ld枚が必要です。", "Require %2ld Coin(s) to renew License Card."},
    /*  4 */ {"免許証を更新します。", "Free to renew License Card."},
    /*  5 */ {"免許証を更新せずにカードなしでゲームを開始します。", "Start game play without License Card."},
    // driver profile statistics
    /*  6 */ {"%5ld戦 %5ld勝 %5ld敗", "%5ldruns %5ldwins %5ldlosses"},
    /*  7 */ {"勝率 %3.1f%%", "Win rate %3.1f%%"},
    /*  8 */ {"%5ld連勝中", "%5ld straight wins"},
    /*  9 */ {"最大%5ld連勝", "max %5ld straight wins"},
    /* 10 */ {"%5ld回", "%5ldtimes"},
    // plays left on the card
    /* 11 */ {"%3ld プレイ", "%3ld times left until expiration."},
};
// clang-format on

constexpr long kPOOL_SIZE = long(sizeof kPool / sizeof kPool[0]);
static_assert(kPOOL_SIZE == 12);

int32_t g_releaseVersion = -1;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// One decimal integer with blanks around it, nothing else.
bool parseVersion(const char* text, int32_t* value)
{
    while (isBlank(*text))
        ++text;
    if (*text < '0' || *text > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    long long number = std::strtoll(text, &end, 10);
    if (errno != 0 || number > INT32_MAX)
        return false;
    while (isBlank(*end))
        ++end;
    if (*end != '\0')
        return false;
    *value = int32_t(number);
    return true;
}

} // namespace

const char* getTextFromPool(long n, int32_t language)
{
    if (n < 0 || n >= kPOOL_SIZE)
        return nullptr;
    return language == 0 ? kPool[n].japanese : kPool[n].english;
}

const char* getTextFromPool(long n)
{
    const cSystem* system = tSingletonSupport<cSystem>::_pInstance;
    return getTextFromPool(n, system ? system->getLanguage() : 0);
}

int32_t getReleaseVersionValue()
{
    return g_releaseVersion;
}

int32_t loadReleaseVersion(const char* path)
{
    g_releaseVersion = -1;
    if (!path || !*path) {
        nuvo::Platform::printf("[cSystem] no version file, release version -1\n");
        return g_releaseVersion;
    }
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        nuvo::Platform::printf("[cSystem] %s: cannot be read, release version -1\n", path);
        return g_releaseVersion;
    }
    // A version is a handful of digits; anything that fills the buffer is no version file.
    char text[64];
    size_t length = std::fread(text, 1, sizeof text - 1, file);
    const bool overLong = length == sizeof text - 1 && std::fgetc(file) != EOF;
    std::fclose(file);
    text[length] = '\0';
    int32_t value = -1;
    if (overLong || std::memchr(text, '\0', length) || !parseVersion(text, &value)) {
        nuvo::Platform::printf("[cSystem] %s: no version number, release version -1\n", path);
        return g_releaseVersion;
    }
    g_releaseVersion = value;
    return g_releaseVersion;
}
