/*
 * Runs a countdown in whole seconds against the shared timer clock and writes it into a counter
 * module of the layout. The state is a deadline in milliseconds and pausedSeconds, which is -1
 * while the countdown runs and holds the frozen seconds during a pause. updateTimer turns these
 * into shownSeconds, and tick clamps, colours and writes that value, so the display moves only if
 * updateTimer is called too.
 */
#include "ui/layout/cVeloTimeLeft.h"

#include <cstring>

#include "app/base/cTimer.h"
#include "layout/VlkMomBase.h"
#include "ui/layout/cVeloData.h"

namespace {

constexpr uint32_t kVALUE_WORD = 18; // byte 72
constexpr uint32_t kDIGIT_TABLE = 19; // byte 76
constexpr uint32_t kGREEN = 5;        // bytes 20 and 24 of a digit entry's record
constexpr uint32_t kBLUE = 6;

void putFloat(uint32_t* word, float value)
{
    std::memcpy(word, &value, sizeof value);
}

} // namespace

cVeloTimeLeft::cVeloTimeLeft() : cVeloEffect(VELO_GAMEPATH("Common_basic_m")) {}

void cVeloTimeLeft::initialize()
{
    cVeloEffect::initialize(kTRUNK);
    shownSeconds = 60;
}

cVeloTimeLeft* createTimeLeft(bool hidden)
{
    auto* t = new cVeloTimeLeft;
    t->initialize();
    if (hidden) {
        t->active = 0;
        t->visible = 0;
    }
    return t;
}

void disposeTimeLeft(cVeloTimeLeft* timeLeft)
{
    if (!timeLeft)
        return;
    timeLeft->destroy();
    delete timeLeft;
}

int32_t cVeloTimeLeft::clock()
{
    return cTimer::now();
}

int32_t cVeloTimeLeft::remaining() const
{
    // The unsigned difference stays right when the clock wraps; it turns negative once the
    // deadline has passed.
    return int32_t(uint32_t(deadline) - uint32_t(clock()));
}

void cVeloTimeLeft::startTimer(long seconds, long warnSeconds)
{
    limit = int32_t(seconds);
    // The extra 999 ms make up for the division that rounds down: 10 seconds start at 10999 ms,
    // show 10 for a full second, and show 0 from 999 ms until the time expires.
    deadline = int32_t(uint32_t(clock()) + uint32_t(seconds * 1000 + 999));
    warningSeconds = int32_t(warnSeconds);
    pausedSeconds = -1;
    warningsLeft = int32_t(warnSeconds);
    active = 1;
    visible = 1;
}

void cVeloTimeLeft::updateTimer()
{
    shownSeconds = pausedSeconds >= 0 ? pausedSeconds : remaining() / 1000;
}

bool cVeloTimeLeft::isExpired() const
{
    return remaining() < 0;
}

long cVeloTimeLeft::getLeftTime() const
{
    return remaining() / 1000;
}

bool cVeloTimeLeft::isSoundRinging()
{
    if (pausedSeconds >= 0 || warningsLeft < 0)
        return false;
    // Answers true once for each warning second, so a call changes state. With 5 warning seconds
    // it rings at 5000 ms left, then at 4000 and so on down to 0, six times in all; after that
    // warningsLeft is -1 and it stays silent.
    if (int64_t(warningsLeft) * 1000 < remaining())
        return false;
    --warningsLeft;
    return true;
}

void cVeloTimeLeft::decTimer()
{
    // A second is taken only while more than one is left, so this cannot expire the timer by
    // itself: 1001 ms becomes 1 ms.
    if (remaining() > 1000)
        deadline = int32_t(uint32_t(deadline) - 1000u);
}

void cVeloTimeLeft::pauseTimer()
{
    if (pausedSeconds >= 0)
        return;
    pausedSeconds = remaining() / 1000;
}

void cVeloTimeLeft::resumeTimer()
{
    if (pausedSeconds < 0)
        return;
    // The pause kept whole seconds only, so the shown second starts afresh: paused at 5400 ms, it
    // holds 5 and resumes at 5999 ms.
    deadline = int32_t(uint32_t(clock()) + uint32_t(pausedSeconds * 1000 + 999));
    pausedSeconds = -1;
}

void cVeloTimeLeft::restartTimer(long seconds)
{
    deadline = int32_t(uint32_t(clock()) + uint32_t(seconds * 1000 + 999));
    pausedSeconds = -1;
}

void cVeloTimeLeft::eraseTimer()
{
    active = 0;
    visible = 0;
}

void cVeloTimeLeft::tick(float)
{
    // The value is held between 0 and 99, and the colour test below uses the clamped value.
    if (shownSeconds < 0)
        shownSeconds = 0;
    if (shownSeconds > 99)
        shownSeconds = 99;
    _vlkMomBase* counter = getMomOfKind(kCOUNTER_CODE, kID_COUNTER_DRAW);
    if (!counter)
        return;
    const VlkMomParamView& v = counter->param();
    v.setS32(kVALUE_WORD, shownSeconds);
    // White digits, red in the warning period.
    const bool white = shownSeconds >= warningSeconds;
    const uint32_t* head = v.follow<uint32_t>(kDIGIT_TABLE, 2);
    const uint32_t count = head ? head[0] : 0;
    const uint32_t* entries = head ? v.recordAt<uint32_t>(head[1], count) : nullptr;
    // At most two digit entries are coloured, fewer if the table is shorter, and an entry whose
    // record cannot be reached is skipped.
    for (uint32_t k = 0; entries && k < 2 && k < count; ++k) {
        const uint32_t* entry = v.recordAt<uint32_t>(entries[k], 2);
        uint32_t* rec = entry ? v.recordAt<uint32_t>(entry[1], kBLUE + 1) : nullptr;
        if (!rec)
            continue;
        // The red part is not written; lowering green and blue is what turns the digit red.
        putFloat(&rec[kGREEN], white ? 1.0f : 0.25f);
        putFloat(&rec[kBLUE], white ? 1.0f : 0.0f);
    }
}
