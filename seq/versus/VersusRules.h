#pragma once
// The in-shop versus rules its result and continue apply: the points of a race, the
// consecutive-win count and its limit, the result's exit bits, whether a continue asks, lets the
// winner stay or pays the streak bonus, and the bonus screen's count-down.
#include <cstdint>

namespace vs_rules {

static constexpr int64_t kMAX_TOTAL = 999999999;

// A race is won when the player's actor did not lose and the time did not run out (reason 1).
inline bool isWon(bool actorLost, int32_t abortReason) { return !actorLost && abortReason != 1; }

struct sRacePoints
{
    int32_t battle = 0;    // RaceBonus, always
    int32_t win = 0;       // VSWinnerBonus when won
    int32_t advantage = 0; // difference x VSAdvantageBonusRate, 0 .. VSAdvantageBonusMax
    int32_t race = 0;      // their sum
};
// The advantage is truncated first and capped by the truncated maximum; a negative one on a won
// race is 0; a race not won takes the smaller of 0 and the maximum.
sRacePoints racePoints(bool won, float difference, int32_t raceBonus, int32_t winnerBonus,
                       float advantageRate, float advantageMax);

// The consecutive-victories count after a race: one more when won, else 0.
inline int32_t nextVictories(bool won, int32_t victories) { return won ? victories + 1 : 0; }
// The limit (1, 3, 5, or 0 for none) is reported only above 1, once the count reaches it.
inline bool isStreakLimit(int32_t victories, int32_t limit) { return limit > 1 && victories >= limit; }
// The result's exit code: bit 1 won, bit 0 the limit reached.
inline int32_t resultCode(bool won, bool limitReached) { return (won ? 2 : 0) | (limitReached ? 1 : 0); }
inline int64_t clampTotal(int64_t total)
{
    return total < 0 ? 0 : (total > kMAX_TOTAL ? kMAX_TOTAL : total);
}

// What the continue's question step does first.
enum ContinueStart : int32_t {
    START_LEAVE_WITH_BONUS = 0, // the limit was reached: the mode ends (code 0)
    START_WINNER_STAYS = 2,     // a winner below the limit goes on free (code 2)
    START_ASK = 4,              // everyone else is asked and pays
};
// raceWon: a race and the player's actor exist, the race has no abort reason and the actor did
// not lose. With the limit 1 every player pays.
ContinueStart continueStart(bool limitReached, bool raceWon, int32_t limit);

// The bonus screen's second phase at `now` between start and end: the bonus counted down and
// the total up by c = (now - start) / (end - start) x bonus, truncated, within their ends.
struct sBonusShown
{
    int64_t bonus;
    int64_t total;
};
sBonusShown bonusCountDown(int32_t now, int32_t start, int32_t end, int64_t bonus, int64_t oldTotal,
                           int64_t newTotal);
// The bonus screen's title: 3 wins for the limit 3, else 5 (UTF-8).
const char* bonusTitle(int32_t limit, bool japanese);

} // namespace vs_rules
