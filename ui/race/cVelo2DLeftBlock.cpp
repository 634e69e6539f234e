/*
 * Turns the fields written by the race into counter values, list patterns and branch starts once
 * per tick. initialize chooses the layout trunk for the mode, puts the later section rows to sleep
 * and forgets what was painted. tick then wakes a row when its time arrives and recolours the time
 * left when the warning state changes.
 */
#include "ui/race/cVelo2DLeftBlock.h"

#include <cstdint>

#include "layout/VlkMomBase.h"
#include "ui/race/HudCounter.h"

namespace {

enum : long {
    kLAP_LIST = 1,
    kTIME_LEFT = 4,
    kTOTAL = 5,
    kFIRST_SECTION = 61,
    kMODE_LIST = 71,
    kVICTORIES = 72,
};

constexpr long kWARNING_SECONDS = 9;

} // namespace

cVelo2DLeftBlock::cVelo2DLeftBlock(const char* stem) : cVeloEffect(stem) {}

void cVelo2DLeftBlock::initialize(long mode)
{
    blockMode = int32_t(mode);
    cVeloEffect::initialize(mode == hud::kMODE_TIME_ATTACK ? 1 : 0);
    for (unsigned short branch = 2; branch <= 4; ++branch)
        SleepBranch(branch);
    if (mode == hud::kMODE_STORY)
        SleepBranch(5);
    for (uint8_t& started : sectionStarted)
        started = 0;
    // Branch 1 was not put to sleep above, so the first row already runs and must not be started
    // again.
    sectionStarted[0] = 1;
    lapTime = false;
    // Null matches no record, so the next tick paints the cells of the newly initialised layout.
    paintedRecord = nullptr;
}

void cVelo2DLeftBlock::setSectionCount(long sections)
{
    sectionCount = int32_t(sections < 0 ? 0 : (sections > kSECTIONS ? kSECTIONS : sections));
}

void cVelo2DLeftBlock::setSectionTime(long section, long ms)
{
    if (section < 0 || section >= kSECTIONS)
        return;
    sectionTime[section] = int32_t(ms < INT32_MIN ? INT32_MIN : (ms > INT32_MAX ? INT32_MAX : ms));
}

void cVelo2DLeftBlock::tick(float)
{
    if (lapTime)
        setPatternList(kLAP_LIST, 0, 2, false);
    hud::showValue(*this, kTOTAL, hud::timeDigits(totalTime));

    // The count is a public field that can be written without setSectionCount, so it is limited
    // again before it indexes the arrays.
    const int32_t rows =
        sectionCount < 0 ? 0 : (sectionCount > kSECTIONS ? kSECTIONS : sectionCount);
    for (int32_t i = 0; i < rows; ++i) {
        if (sectionTime[i] <= 0) {
            hud::showValue(*this, kFIRST_SECTION + i, 0);
            continue;
        }
        hud::showValue(*this, kFIRST_SECTION + i, hud::timeDigits(sectionTime[i]));
        // The race reports a section's time from the moment the car enters it: the row appears
        // then.
        if (!sectionStarted[i]) {
            sectionStarted[i] = 1;
            // Section i sits on branch i + 1; the flag keeps the branch from restarting on later
            // ticks.
            StartBranch(static_cast<unsigned short>(i + 1));
        }
    }

    if (timeLeft < 0)
        timeLeft = 0;
    if (timeLeft > kMAX_TIME_LEFT)
        timeLeft = int32_t(kMAX_TIME_LEFT);
    // 10 seconds is still calm, 9 starts the warning.
    const bool calm = timeLeft > kWARNING_SECONDS;
    if (_vlkMomBase* counter = getMomOfKind(kTIME_LEFT, kID_COUNTER_DRAW)) {
        hud::showValue(*counter, timeLeft);
        // Only this block colours the cells, which live in the layout's record: a colour already
        // there is not written again.
        if (counter->_pMomData != paintedRecord || calm != paintedCalm) {
            // Red is not in the mask and keeps its value; lowering green to 0.25 and blue to 0
            // gives the warning colour.
            hud::paintCells(counter->param(), 2, hud::kGREEN | hud::kBLUE, 0.0f,
                            calm ? 1.0f : 0.25f, calm ? 1.0f : 0.0f);
            paintedRecord = counter->_pMomData;
            paintedCalm = calm;
        }
    }

    if (hud::isVersus(blockMode)) {
        if (victories > kMAX_VICTORIES)
            victories = int32_t(kMAX_VICTORIES);
        hud::showValue(*this, kVICTORIES, victories);
    }

    long pattern = 0;
    if (blockMode == hud::kMODE_TIME_ATTACK)
        pattern = 1;
    else if (blockMode == 4)
        pattern = 2;
    else if (blockMode == 5)
        pattern = 3;
    setPatternList(kMODE_LIST, 0, pattern, false);
}
