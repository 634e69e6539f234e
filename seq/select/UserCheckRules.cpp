/*
 * Keeps the settings page's values in memory and turns them, and the battle and time figures, into
 * text for the screen. Settings::read unpacks the option bytes into items, lower and raise step
 * them within their ranges, write packs them again, and formatSettingLine builds one line from
 * them. The difficulty range starts at 0 to 0, so setClearCount has to run before read, or a
 * stored difficulty above 0 falls to the default. The free functions keep no state: they work on
 * their arguments and write into buffers the caller provides.
 */
#include "seq/select/UserCheckRules.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "player/cGameConfig.h"

namespace user_check {

namespace {

// A row is value, default, minimum, maximum, and the rows stand in ITEM order. The restore line
// has the range 0 to 0, which makes lower and raise refuse it.
constexpr sMenuItem kDEFAULTS[ITEM_COUNT] = {
    {0, 0, 0, 0},  {1, 1, 0, 2}, {1, 1, 0, 1}, {1, 1, 0, 1},
    {4, 4, 0, 10}, {0, 0, 0, 1}, {0, 0, 0, 0},
};

// A value out of range goes to the default, not to the nearest limit: a stored steering of 13
// becomes 4, not 10.
int32_t validated(int32_t value, const sMenuItem& item)
{
    return value < item.minimum || value > item.maximum ? item.defaultValue : value;
}

// Shift-JIS texts of the value lines.
const char* const kDIGITS[11] = {"\x82\x4f", "\x82\x50", "\x82\x51", "\x82\x52",
                                 "\x82\x53", "\x82\x54", "\x82\x55", "\x82\x56",
                                 "\x82\x57", "\x82\x58", "10"};
const char* const kVOLUME[3] = {"MIN", "NORMAL", "MAX"};
const char* const kONOFF[2] = {"OFF", "ON"};
const char* const kFORCED_JA[2] = {"\x82\xc8\x82\xb5", "\x82\xa0\x82\xe8"}; // none / present
constexpr const char* kFULL_SPACE = "\x81\x40";
constexpr const char* kCURRENT = "$c[FF9900FF]";
constexpr const char* kABOVE_MAX = "$c[B3B3B3FF]";
constexpr const char* kOTHER = "$c[4D4D4DFF]";

// Finds the end of out by its terminator, so out must already be a terminated string. Text that
// does not fit is cut at size - 1 bytes, and a full buffer stays as it is.
void append(char* out, size_t size, const char* text)
{
    const size_t used = std::strlen(out);
    if (used + 1 >= size)
        return;
    std::snprintf(out + used, size - used, "%s", text);
}

} // namespace

Settings::Settings()
{
    std::copy(std::begin(kDEFAULTS), std::end(kDEFAULTS), items);
}

// A count of 7 gives maximum 7; a count of 250 is held to 99 and gives 10. Only the range moves, a
// value already loaded is not touched.
void Settings::setClearCount(int32_t clearCount)
{
    items[ITEM_DIFFICULTY].maximum = std::min(limitClearCount(clearCount), 10);
}

void Settings::read(const cGameConfig& config)
{
    const uint8_t* b = config.bytes;
    // In ITEM order, not byte order: bytes 0x14, 0x31, 0x11 give difficulty 3, volume 1, voice 1,
    // navigation 1, steering 4 and forced end 1. Navigation is read as two bits, so 2 or 3 can
    // come up and falls to its default.
    const int32_t raw[ITEM_COUNT] = {b[1] >> 4,  b[0] >> 4,       b[1] & 0xF, b[2] & 0x3,
                                     b[0] & 0xF, (b[2] >> 4) & 1, 0};
    for (int i = 0; i < ITEM_COUNT; ++i)
        items[i].value = validated(raw[i], items[i]);
}

void Settings::write(cGameConfig& config) const
{
    uint8_t* b = config.bytes;
    // These are the fixed storage limits, not the items' own ranges; they keep a field from
    // spilling into the other half of its byte.
    const int32_t volume = std::clamp(items[ITEM_VOLUME].value, 0, 2);
    const int32_t steering = std::clamp(items[ITEM_STEERING].value, 0, 10);
    const int32_t difficulty = std::clamp(items[ITEM_DIFFICULTY].value, 0, 10);
    const int32_t voice = items[ITEM_RIVAL_VOICE].value > 0 ? 1 : 0;
    const int32_t navigation = items[ITEM_NAVIGATION].value > 0 ? 1 : 0;
    b[0] = uint8_t(volume << 4 | steering);
    b[1] = uint8_t(difficulty << 4 | voice);
    // Bits 0, 1 and 4 are replaced and the rest survive: 0xE3 with navigation off and forced end
    // on becomes 0xE0, then 0xF0.
    b[2] = uint8_t((b[2] & 0xFC) | navigation);
    b[2] = uint8_t((b[2] & ~0x10) | (items[ITEM_FORCED_END].value & 1) << 4);
}

void Settings::restoreDefaults()
{
    for (sMenuItem& item : items)
        item.value = item.defaultValue;
}

// False means nothing changed, either because the item is out of range or because the value is
// already at its limit.
bool Settings::lower(int32_t item)
{
    if (item < 0 || item >= ITEM_COUNT || items[item].value <= items[item].minimum)
        return false;
    --items[item].value;
    return true;
}

bool Settings::raise(int32_t item)
{
    if (item < 0 || item >= ITEM_COUNT || items[item].value >= items[item].maximum)
        return false;
    ++items[item].value;
    return true;
}

int32_t limitClearCount(int32_t count)
{
    return std::clamp(count, 0, 99);
}

// In Japanese, page 4 leads to 6. Page 6 would give 7 and so wraps to 0.
int32_t nextPage(int32_t page, bool japanese)
{
    int32_t next = page + 1 > 6 ? 0 : page + 1;
    if (japanese && next == 5)
        next = 6;
    return next;
}

int32_t pageMomlist(int32_t page)
{
    return page == 5 ? 6 : page == 6 ? 5 : page;
}

int32_t cursorUp(int32_t cursor)
{
    return cursor <= 0 ? 6 : cursor - 1;
}

int32_t cursorDown(int32_t cursor)
{
    return cursor >= 6 ? 0 : cursor + 1;
}

double winRate(uint32_t battles, uint32_t wins)
{
    // Also keeps the integer division below from dividing by zero.
    if (battles == 0)
        return 0.0;
    // 64-bit: a win count above 429,496 would overflow the 32-bit product.
    return double(uint64_t(wins) * 10000u / battles) * 0.01;
}

const char* formatBestTime(char* out, int32_t timeMs, bool empty)
{
    if (empty || timeMs <= 0) {
        std::snprintf(out, 16, "--'--\"---");
        return out;
    }
    // Preset to the largest time, which stays when timeMs is too long for two minute digits.
    // Otherwise 83,456 ms splits into 1, 23 and 456.
    int32_t minutes = 99, seconds = 59, millis = 999;
    if (timeMs < 6000000) {
        minutes = timeMs / 60000;
        seconds = timeMs / 1000 % 60;
        millis = timeMs % 1000;
    }
    std::snprintf(out, 16, "%2d'%02d\"%03d", int(minutes), int(seconds), int(millis));
    return out;
}

void formatBattles(char* out, uint32_t battles, uint32_t wins, bool japanese)
{
    const long b = long(battles), w = long(wins), l = long(battles) - long(wins);
    if (japanese)
        std::snprintf(out, 64, "%5ld\x90\xed %5ld\x8f\x9f %5ld\x94\x73", b, w, l);
    else
        std::snprintf(out, 64, "%5ldBattles %5ldWins %5ldLoses", b, w, l);
}

void formatWinRate(char* out, uint32_t battles, uint32_t wins, bool japanese)
{
    const double rate = winRate(battles, wins);
    if (japanese)
        std::snprintf(out, 64, "\x8f\x9f\x97\xa6 %4.1f \x81\x93", rate);
    else
        std::snprintf(out, 64, "Win rate %4.1f \x81\x93", rate);
}

// item must be a valid ITEM, because it indexes settings.items unchecked.
const char* formatSettingLine(char* out, int32_t item, const Settings& settings, bool japanese)
{
    constexpr size_t kSIZE = 512;
    out[0] = '\0';
    if (item == ITEM_RESTORE) {
        std::snprintf(out, kSIZE, "%s%s$c", kOTHER, japanese ? "\x96\xdf\x82\xe9" : "RESTORE");
        return out;
    }
    // These starting values suit difficulty and steering, whose values 0 to 10 index the eleven
    // digit texts directly.
    const char* const* texts = kDIGITS;
    int32_t count = 11;
    int32_t spaces = 17;
    bool leadingBlank = false;
    const char* separator = " ";
    switch (item) {
    case ITEM_VOLUME:
        texts = kVOLUME, count = 3, leadingBlank = true, separator = kFULL_SPACE;
        break;
    case ITEM_RIVAL_VOICE:
    case ITEM_NAVIGATION:
        texts = kONOFF, count = 2, spaces = 8, leadingBlank = true, separator = kFULL_SPACE;
        break;
    case ITEM_FORCED_END:
        texts = japanese ? kFORCED_JA : kONOFF, count = 2, spaces = 8, leadingBlank = true,
        separator = kFULL_SPACE;
        break;
    default:
        break;
    }
    if (leadingBlank)
        append(out, kSIZE, " ");
    for (int32_t i = 0; i < spaces; ++i)
        append(out, kSIZE, kFULL_SPACE);
    const sMenuItem& m = settings.items[item];
    for (int32_t v = 0; v < count; ++v) {
        if (v > 0)
            append(out, kSIZE, separator);
        // The current value is tested first. With value 2 and a difficulty maximum of 4, entry 2
        // is current, 5 to 10 are above the maximum and the rest are plain.
        const char* colour = v == m.value                                 ? kCURRENT
                             : (item == ITEM_DIFFICULTY && v > m.maximum) ? kABOVE_MAX
                                                                          : kOTHER;
        append(out, kSIZE, colour);
        append(out, kSIZE, texts[v]);
        append(out, kSIZE, "$c");
    }
    return out;
}

} // namespace user_check
