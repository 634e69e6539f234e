#pragma once
// The result of a story race: battle points, a win bonus that grows on the second and later
// wins against the rival, an advantage bonus for the distance won by, counted onto the shown
// total after 3 s (50 points a millisecond, ten times that with START held) and written to the
// player record at the end, within 0..999,999,999. Always ends with 0.
#include <cstdint>

#include "app/cSequence.h"
#include "seq/story/StoryRules.h"

class cVeloResult;

class seqStoryResult : public cSequence
{
public:
    static constexpr int32_t kCOUNT_START_MS = 3000;
    static constexpr int32_t kEND_MS = 10000;
    static constexpr int32_t kAFTER_COUNT_MS = 5000;
    static constexpr int32_t kLAYOUT_END_MS = 1000; // before the end time
    static constexpr uint32_t kLAMP_MASK = 0x80;
    static constexpr int kTIME_TEXT = 16;

    int32_t lastTick = 0;
    int32_t countStart = 0;
    int32_t endTime = 0;
    bool won = false;
    bool layoutEnded = false;
    float advantage = 0.0f;
    story_rules::sStoryPoints points;
    story_rules::sStoryCountUp count;
    cVeloResult* presentation = nullptr;
    // The texts last given to the layout (the tests read them).
    char totalTime[kTIME_TEXT] = {};
    int32_t shownResult = 0;

    seqStoryResult() = default;
    ~seqStoryResult() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    // The player's car on the display course beside the result, once it has loaded.
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;

    // t ms as "m'ss\"mmm" ("%2ld'%02ld\"%03ld"); 0 gives the empty time text.
    static const char* timeText(int64_t ms, char* text, size_t size);
    static constexpr const char* kEMPTY_TIME = "--'--\"---";
    static constexpr int64_t kMAX_TIME_MS = 99 * 60000 + 59999;

private:
    void computePoints();
    void refresh();
    void finish();
};
