/*
 * Writes values, times and colours straight into the parameter record of a counter module. The
 * functions that take an effect and a code look the module up first and return false when there is
 * none; their overloads work on a counter already found. Showing a value and showing the no-time
 * mark undo each other through the override word.
 */
#include "ui/race/HudCounter.h"

#include <cstring>

#include "layout/VlkMomBase.h"
#include "player/cGameSession.h"
#include "ui/layout/cVeloEffect.h"

namespace hud {

namespace {

constexpr uint32_t kCELL_COLOUR = 4; // red, green, blue, alpha floats
constexpr uint32_t kCELL_WORDS = 8;

_vlkMomBase* counterOf(cVeloEffect& effect, long code)
{
    return effect.getMomOfKind(code, cVeloEffect::kID_COUNTER_DRAW);
}

void putFloat(uint32_t* word, float value)
{
    std::memcpy(word, &value, sizeof value);
}

} // namespace

cRace* currentRace()
{
    const cGameSession* session = cGameSession::_pInstance;
    return session != nullptr ? session->getRace() : nullptr;
}

long timeDigits(long ms)
{
    if (ms <= 0)
        return 0;
    // For 83456 ms this gives 1 minute, 23 seconds and 456 ms, so the digits come out as 123456.
    const long minutes = ms / 60000;
    const long seconds = (ms / 1000) % 60;
    return minutes * 100000 + seconds * 1000 + ms % 1000;
}

bool showNoTime(cVeloEffect& effect, long code)
{
    _vlkMomBase* mom = counterOf(effect, code);
    if (!mom)
        return false;
    return mom->param().setU32(kCOUNTER_OVERRIDE, 1)
           && mom->param().setU32(kCOUNTER_OVERRIDE_PATTERN, kNO_TIME_PATTERN);
}

bool showValue(cVeloEffect& effect, long code, long value)
{
    _vlkMomBase* mom = counterOf(effect, code);
    return mom && showValue(*mom, value);
}

bool showValue(_vlkMomBase& counter, long value)
{
    counter.param().setU32(kCOUNTER_OVERRIDE, 0);
    return counter.param().setS32(kCOUNTER_VALUE, int32_t(value));
}

bool showTime(cVeloEffect& effect, long code, long ms)
{
    // The mark has to be caught before the conversion, which would turn it into the digits
    // 16640000.
    if (ms == kNO_TIME)
        return showNoTime(effect, code);
    return showValue(effect, code, timeDigits(ms));
}

void paintCells(const VlkMomParamView& counter, uint32_t cells, uint32_t channels, float r, float g,
                float b)
{
    // The digit table is a count and a reference to its entries; the second word of an entry leads
    // to the cell record that holds the colour.
    const uint32_t* head = counter.follow<uint32_t>(kCOUNTER_DIGITS, 2);
    if (!head)
        return;
    const uint32_t count = head[0];
    const uint32_t* entries = counter.recordAt<uint32_t>(head[1], count);
    if (!entries)
        return;
    for (uint32_t k = 0; k < count && k < cells; ++k) {
        const uint32_t* entry = counter.recordAt<uint32_t>(entries[k], 2);
        uint32_t* rec = entry ? counter.recordAt<uint32_t>(entry[1], kCELL_WORDS) : nullptr;
        // A cell whose record cannot be reached is skipped, and the later ones are still painted.
        if (!rec)
            continue;
        if (channels & kRED)
            putFloat(&rec[kCELL_COLOUR], r);
        if (channels & kGREEN)
            putFloat(&rec[kCELL_COLOUR + 1], g);
        if (channels & kBLUE)
            putFloat(&rec[kCELL_COLOUR + 2], b);
    }
}

bool paintCells(cVeloEffect& effect, long code, uint32_t cells, uint32_t channels, float r, float g,
                float b)
{
    _vlkMomBase* mom = counterOf(effect, code);
    if (!mom)
        return false;
    paintCells(mom->param(), cells, channels, r, g, b);
    return true;
}

} // namespace hud
