/*
 * Works out the numbers and texts of an online result as free functions that keep no state between
 * calls. pointRules copies the game settings into a plain struct, which the bonus and avatar point
 * functions then take, so they need no settings pointer. Bonus and total arithmetic runs in 64
 * bits or double and is narrowed at the end by clamping.
 */
#include "seq/online/OnlineResultRules.h"

#include <cmath>
#include <cstdio>

#include "player/database/cGameDB.h"

namespace online_result {
namespace {

int32_t truncated(double v)
{
    // NaN would pass both range tests below and reach the cast, which is undefined for it.
    // Infinities also give 0, not a limit.
    if (!std::isfinite(v))
        return 0;
    if (v >= double(INT32_MAX))
        return INT32_MAX;
    if (v <= double(INT32_MIN))
        return INT32_MIN;
    return int32_t(v);
}

} // namespace

sPointRules pointRules(const sGameSetting* s)
{
    sPointRules r;
    if (!s)
        return r;
    r.raceBonus = s->raceBonus;
    r.winnerBonus = s->netWinnerBonus;
    r.streakBonusBase = s->netStrWinBonusBase;
    r.streakBonusMax = s->netStrWinBonusMax;
    r.advantageRate = s->vsAdvantageBonusRate;
    r.advantageMax = s->vsAdvantageBonusMax;
    r.avatarWin = s->avatarPointWin;
    r.avatarLose = s->avatarPointLose;
    r.avatarRetire = s->avatarPointRetire;
    r.avatarStreakWin = s->avatarPointStrWin;
    return r;
}

int32_t winPoint(bool won, int32_t streak, const sPointRules& rules)
{
    if (!won)
        return 0;
    const int64_t s = int64_t(streak) * rules.streakBonusBase;
    // With base 100 and max 500, a streak of 3 gives 300 and a streak of 7 gives 500.
    const int64_t part = s < 0 ? 0 : s < rules.streakBonusMax ? s : rules.streakBonusMax;
    const int64_t total = int64_t(rules.winnerBonus) + part;
    return total > INT32_MAX ? INT32_MAX : total < INT32_MIN ? INT32_MIN : int32_t(total);
}

int32_t advantageBonus(bool won, float difference, const sPointRules& rules)
{
    const int32_t most = truncated(double(rules.advantageMax));
    if (!won)
        return most < 0 ? most : 0;
    const int32_t v = truncated(double(std::isfinite(difference) ? difference : 0.0f) * double(rules.advantageRate));
    if (v < 0)
        return 0;
    // A negative limit wins even over v = 0, so the result can be below zero.
    return v < most ? v : most;
}

int32_t avatarPointsFor(bool timeUp, bool won, bool strWinLimit, const sPointRules& rules)
{
    if (timeUp)
        return rules.avatarRetire;
    if (won)
        return strWinLimit ? rules.avatarStreakWin : rules.avatarWin;
    return rules.avatarLose;
}

sAvatarStep addAvatarPoints(int32_t now, int32_t add)
{
    const int64_t start = now < 0 ? 0 : now > 9 ? 9 : now;
    int64_t v = start + add;
    sAvatarStep step;
    if (v > 9) {
        // 9 + 4 gives 13, so the value is 3 with wrap set. One wrap is reported however large the
        // sum.
        v %= 10;
        step.wrap = true;
    } else if (v < 0) {
        v = 0;
    }
    step.value = int32_t(v);
    return step;
}

bool reachesWinLimit(int32_t counter, int32_t limit)
{
    return limit > 1 && counter >= limit;
}

int64_t countStep(int32_t elapsedMs, bool startHeld)
{
    const int64_t e = elapsedMs < 0 ? 0 : elapsedMs;
    // 16 ms give 800 points, or 8000 with start held.
    return e * kCOUNT_RATE * (startHeld ? kCOUNT_FAST : 1);
}

int32_t clampTotal(int64_t total)
{
    return total < 0 ? 0 : total > kPOINTS_MAX ? kPOINTS_MAX : int32_t(total);
}

const char* timeText(uint32_t ms, char* buffer, size_t size)
{
    // Here the text is a literal and the buffer stays untouched, so callers should use the
    // returned pointer.
    if (buffer == nullptr || size == 0)
        return "";
    if (ms == 0) {
        std::snprintf(buffer, size, "--'--\"---");
        return buffer;
    }
    // 83456 ms splits into 1 minute, 23 seconds and 456 milliseconds. Minutes are not folded into
    // hours.
    std::snprintf(buffer, size, "%2ld'%02ld\"%03ld", long(ms / 60000u), long(ms / 1000u % 60u), long(ms % 1000u));
    return buffer;
}

int32_t exitCode(bool avatarWrap, bool strWinLimit)
{
    return (avatarWrap ? 2 : 0) + (strWinLimit ? 1 : 0);
}

} // namespace online_result
