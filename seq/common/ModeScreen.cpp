/*
 * Gives the mode screens their shared sound, key, lamp, countdown, rank text and point counting
 * helpers. The sound functions share the probe and the alternating effect player; WarningRule and
 * PointCountUp keep their own state and expect to be ticked regularly by the screen.
 */
#include "seq/common/ModeScreen.h"

#include <cstdio>

#include "cabinet/cUi.h"
#include "media/audio/caAppAudio.h"
#include "race/RaceSound.h"

namespace seq_common {

namespace {

int s_nextEffectPlayer = 0;
CueProbe s_cueProbe = nullptr;

} // namespace

void setCueProbe(CueProbe probe)
{
    s_cueProbe = probe;
}

void playEffect(const char* cue)
{
    if (s_cueProbe)
        s_cueProbe(cue);
    race_sound::play(race_sound::effectPlayer(s_nextEffectPlayer), cue, race_sound::effectLevel());
    // Switches between players 0 and 1, so two effects in a row do not compete for one player.
    s_nextEffectPlayer ^= 1;
}

void playMusic(const char* cue)
{
    if (s_cueProbe)
        s_cueProbe(cue);
    race_sound::play(g_caAppAudio.musicPlayer, cue, race_sound::musicLevel());
}

uint32_t pressedKeys()
{
    const cUi* ui = cUi::pInstance;
    return ui ? ui->_ulTrigger : 0;
}

uint32_t heldKeys()
{
    const cUi* ui = cUi::pInstance;
    return ui ? ui->_ulStatus : 0;
}

void setLamps(uint32_t first, uint32_t second)
{
    cUi::lightPatternMask[0] = first;
    cUi::lightPatternMask[1] = second;
    cUi::restartLightPattern();
}

void lampsOff()
{
    cUi::lightPatternMask[0] = 0;
    cUi::lightPatternMask[1] = 0;
}

bool WarningRule::tick(int32_t msLeft)
{
    // Gives at most one warning per call. With 5 warnings left and the time dropping straight to
    // 3000 ms, three calls in a row return true, then none until 2000 ms.
    if (warningsLeft <= 0 || msLeft > warningsLeft * 1000)
        return false;
    --warningsLeft;
    return true;
}

const char* ordinalSuffix(long n)
{
    const long lastTwo = n % 100;
    // Catches 11 to 13, and 111 to 113, which the last digit alone would turn into 11st, 12nd and
    // 13rd.
    if (lastTwo >= 11 && lastTwo <= 13)
        return "th";
    switch (n % 10) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
    }
}

const char* rankText(int32_t rank, bool english, char* text, size_t size)
{
    if (size == 0)
        return text;
    if (rank < 0) {
        std::snprintf(text, size, "---");
        return text;
    }
    // Ranks count from 0, so rank 0 reads as 1.
    const long n = long(rank) + 1;
    if (english)
        std::snprintf(text, size, "%ld%s", n, ordinalSuffix(n));
    else
        // "位" in Shift-JIS: the text modules' literal setters read Shift-JIS.
        std::snprintf(text, size, "%ld\x88\xCA", n);
    return text;
}

void PointCountUp::begin(int64_t total, int64_t earned, int32_t startTime)
{
    toCount = earned;
    shown = total;
    final = total + earned;
    start = startTime;
    ticks = 0;
    done = false;
}

bool PointCountUp::tick(int32_t now, int32_t elapsedMs, bool startHeld)
{
    if (done)
        return false;
    if (int32_t(now - start) < 0) {
        // Holding start skips the waiting time, but counting begins only with the next tick.
        if (startHeld)
            start = now;
        return false;
    }
    // Taken before the increment, so the first counting tick rings.
    const bool ring = ticks % kSOUND_EVERY == 0;
    ++ticks;
    const int64_t step = int64_t(elapsedMs > 0 ? elapsedMs : 0) * (startHeld ? kFAST_RATE : kRATE);
    toCount -= step;
    shown += step;
    // The last step usually overshoots: with 10 points left and a step of 16, shown would end 6
    // too high, so the stored sum replaces it. Reaching exactly 0 does not finish yet; that takes
    // one more tick with time elapsed.
    if (toCount < 0) {
        shown = final;
        toCount = 0;
        done = true;
    }
    return ring;
}

int64_t PointCountUp::clampedTotal() const
{
    return final < 0 ? 0 : (final > kMAX_TOTAL ? kMAX_TOTAL : final);
}

} // namespace seq_common
