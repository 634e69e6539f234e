#pragma once
// The in-shop versus result: the section and total times, the distance to the rival and the
// race's points (battle, win, advantage) counted onto the player's total, which is written back;
// keeps the session's consecutive-victories count.
//
// Exit code: bit 1 the player won, bit 0 the in-shop consecutive-win limit was reached. The
// result screen's turning car is not in the program (the screen shows the rest).
#include <cstdint>

#include "app/cSequence.h"
#include "seq/versus/VersusRules.h"

class cRace;
class cVeloResult;

class seqVSResult : public cSequence
{
public:
    enum : int32_t { STATE_INIT = 0, STATE_POINTS = 1, STATE_END = 2 };
    static constexpr int32_t kCOUNT_START_MS = 3000;
    static constexpr int32_t kHOLD_MS = 3000;
    static constexpr int64_t kRATE = 50;       // points per millisecond
    static constexpr int64_t kFAST_FACTOR = 10; // with START held
    static constexpr int32_t kSOUND_EVERY = 8;
    static constexpr long kLAYOUT_MODE = 5; // in-shop versus
    static constexpr int32_t kTEXT_BYTES = 32;

    struct Texts
    {
        char sections[8][kTEXT_BYTES];
        char total[kTEXT_BYTES];
    };

    int32_t lastTick = 0;
    int32_t countStart = 0;
    int32_t holdEnd = 0;
    int32_t ticks = 0;
    bool won = false;
    bool countDone = false;
    bool streakLimit = false;
    float difference = 0.0f;
    vs_rules::sRacePoints points;
    int64_t pointsLeft = 0;
    int64_t shownTotal = 0;
    int64_t finalTotal = 0;
    int32_t resultKind = 0; // 2 aborted, 1 won, 0 lost
    int32_t sectionCount = 0;
    Texts texts{};
    cVeloResult* screen = nullptr; // owned

    // The course code of the race (its course's, race_ctx::courseCode); tests set one.
    typedef uint32_t (*CourseCodeOf)(const cRace& race);
    static CourseCodeOf courseCodeOf;

    seqVSResult() = default;
    ~seqVSResult() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    // The player's car on the display course beside the result, once it has loaded.
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;

    // The result's time text: m'ss"mmm with a two-wide minute; the empty one for no time.
    static void formatTime(uint32_t ms, char* text, int32_t size);
    static const char* const kEMPTY_TIME;

private:
    void initialise();
    void tickPoints();
    void showValues();
};
