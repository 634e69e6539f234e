#pragma once
// After the driver-class result of an online battle: the battle's rewards. The points earned
// (race bonus, win bonus with its consecutive-win part, advantage bonus) are counted up onto the
// player's points total, the avatar points move on (a new part every ten), the current car
// counts the battle, and the session's run of wins is held against the cabinet's online limit.
// Everything changes only the session's player record; the continue and the end of the play
// carry it to the card and the server.
//
// The avatar points are the record's byte the card stores at 89 (progressA), 0..9.
//
// Exit code: bit 1 the avatar gauge wrapped (the slot machine follows), bit 0 the consecutive-win
// limit was reached.
#include <cstdint>

#include "app/cSequence.h"
#include "seq/online/OnlineResultRules.h"

class cVeloResult;

class seqNetResult : public cSequence
{
public:
    enum : int32_t { STATE_SETTLE = 0, STATE_COUNT = 1, STATE_NEW_PART = 2, STATE_END = 3 };
    static constexpr int32_t kWAIT_MS = 3000;
    static constexpr int32_t kHOLD_MS = 3000;
    static constexpr int32_t kPART_NOTICE_MS = 8000;
    static constexpr int32_t kSOUND_EVERY = 8;
    static constexpr long kLAYOUT_MODE = 4;
    static constexpr int32_t kTEXT_BYTES = 16;

    int32_t lastTick = 0;
    int32_t waitEnd = 0;
    int32_t holdEnd = 0;
    int32_t tickCount = 0;
    bool won = false;
    bool avatarWrap = false;
    bool countDone = false;
    bool strWinLimit = false;
    bool dialogClosing = false;
    float difference = 0.0f;
    int32_t racePoint = 0;
    int32_t winPoint = 0;
    int32_t advantageBonus = 0;
    int32_t earned = 0;
    int64_t remaining = 0;
    int64_t shownTotal = 0;
    int64_t targetTotal = 0;
    int32_t avatarNow = 0;
    int32_t avatarAdd = 0;
    int32_t avatarNew = 0;
    int32_t resultKind = 0; // 0 lost, 1 won, 2 time-up
    int32_t sectionCount = 0;
    struct sTexts
    {
        char sections[8][kTEXT_BYTES];
        char total[kTEXT_BYTES];
    } texts{};
    cVeloResult* layout = nullptr; // owned; null without layouts

    seqNetResult() = default;
    ~seqNetResult() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    // The player's car on the display course beside the result, once it has loaded.
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;

private:
    void settle();
    void showValues();
    void tickCounting();
    void tickNewPart();
    void release();
};
