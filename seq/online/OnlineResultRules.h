#pragma once
// The online result's rules: the points a battle earns (race bonus, win bonus with its
// consecutive-win part, advantage bonus), the avatar points and their wrap into a new part, the
// consecutive-win limit, the count-up's steps, the section-time text, and the screen's exit code
// for the controller.
#include <cstddef>
#include <cstdint>

struct sGameSetting;

namespace online_result {

struct sPointRules
{
    int32_t raceBonus = 0;
    int32_t winnerBonus = 0;
    int32_t streakBonusBase = 0;
    int32_t streakBonusMax = 0;
    float advantageRate = 0.0f;
    float advantageMax = 0.0f;
    int32_t avatarWin = 0;
    int32_t avatarLose = 0;
    int32_t avatarRetire = 0;
    int32_t avatarStreakWin = 0;
};
// From the game settings' point assignment; all 0 without settings.
sPointRules pointRules(const sGameSetting* setting);

// 0 when lost; when won the winner bonus and min(streak x base, max), the part 0 when negative.
// streak is the current run of online wins, this one included. In 64 bits.
int32_t winPoint(bool won, int32_t streak, const sPointRules& rules);
// When won: trunc(difference x rate), 0 when negative, at most trunc(max); when lost min(0,
// trunc(max)). A difference that is not finite counts as 0.
int32_t advantageBonus(bool won, float difference, const sPointRules& rules);

// The avatar points a battle adds: the retire value after a time-up, else the streak-win value
// when won at the consecutive-win limit, the win value when won, the lose value when lost.
int32_t avatarPointsFor(bool timeUp, bool won, bool strWinLimit, const sPointRules& rules);
struct sAvatarStep
{
    int32_t value = 0; // 0..9
    bool wrap = false; // a new avatar part is won
};
// now (0..9, a stored value outside is taken to its nearest bound) plus add; above 9 modulo 10
// with the wrap; below 0 held at 0.
sAvatarStep addAvatarPoints(int32_t now, int32_t add);

// The limit is reached when the cabinet's online limit is above 1 (1 is off) and the session's
// counter, this win included, has reached it.
bool reachesWinLimit(int32_t counter, int32_t limit);

// One count-up tick: elapsed ms x 50 points, x 10 more while the start button is held.
constexpr int64_t kCOUNT_RATE = 50;
constexpr int64_t kCOUNT_FAST = 10;
int64_t countStep(int32_t elapsedMs, bool startHeld);
constexpr int32_t kPOINTS_MAX = 999999999;
int32_t clampTotal(int64_t total);

// A section or total time as the result shows it: minutes ("%2ld"), an apostrophe, seconds
// ("%02ld"), a double quote, milliseconds ("%03ld"); 0 (no time) as "--'--\"---".
const char* timeText(uint32_t ms, char* buffer, size_t size);

// The exit code: 2 when the avatar gauge wrapped (the slot machine runs), plus 1 at the
// consecutive-win limit.
int32_t exitCode(bool avatarWrap, bool strWinLimit);

} // namespace online_result
