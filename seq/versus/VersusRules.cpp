#include "seq/versus/VersusRules.h"

#include <algorithm>
#include <cmath>

#include "ui/screens/SjisTexts.h"

namespace vs_rules {

namespace {

// Truncation toward zero of a float that may be out of range or not finite: those count as 0,
// so a broken settings value cannot turn into an undefined conversion.
int32_t truncated(float value)
{
    if (!std::isfinite(value) || value >= 2147483647.0f || value <= -2147483648.0f)
        return 0;
    return int32_t(value);
}

} // namespace

sRacePoints racePoints(bool won, float difference, int32_t raceBonus, int32_t winnerBonus,
                       float advantageRate, float advantageMax)
{
    sRacePoints points;
    points.battle = raceBonus;
    points.win = won ? winnerBonus : 0;
    const int32_t cap = truncated(advantageMax);
    if (won) {
        const int32_t a = truncated(difference * advantageRate);
        points.advantage = a < 0 ? 0 : std::min(a, cap);
    } else {
        points.advantage = std::min(0, cap);
    }
    points.race = points.battle + points.win + points.advantage;
    return points;
}

ContinueStart continueStart(bool limitReached, bool raceWon, int32_t limit)
{
    if (limitReached)
        return START_LEAVE_WITH_BONUS;
    if (raceWon && limit != 1)
        return START_WINNER_STAYS;
    return START_ASK;
}

sBonusShown bonusCountDown(int32_t now, int32_t start, int32_t end, int64_t bonus, int64_t oldTotal,
                           int64_t newTotal)
{
    const int32_t span = end - start;
    int64_t c = bonus;
    if (span > 0) {
        const double part = double(now - start) / double(span);
        c = int64_t(part * double(bonus));
    }
    sBonusShown shown;
    shown.bonus = std::max<int64_t>(bonus - c, 0);
    shown.total = std::min(oldTotal + c, newTotal);
    return shown;
}

const char* bonusTitle(int32_t limit, bool japanese)
{
    // The Japanese titles in Shift-JIS, the code of every text the layouts show.
    static const char* const kJAPANESE_UTF8[] = {"３連勝ボーナス", "５連勝ボーナス"};
    static const SjisTexts<2> kJapanese(kJAPANESE_UTF8);
    if (japanese)
        return kJapanese[limit == 3 ? 0 : 1];
    return limit == 3 ? "3 CONSECUTIVE WIN BONUS" : "5 CONSECUTIVE WIN BONUS";
}

} // namespace vs_rules
