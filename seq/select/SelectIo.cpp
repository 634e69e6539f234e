/*
 * Gives the selection scenes their input, clock and language through small functions that fall
 * back to a fixed answer when the object behind them does not exist. The cue log plays a cue and
 * notes its name in one call. The guide and the countdown each own one layout object, made only
 * while the layout manager exists, so their other methods work on a null pointer by doing nothing
 * on screen.
 */
#include "seq/select/SelectIo.h"

#include <cstring>

#include "app/base/cTimer.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "media/audio/caAppAudio.h"
#include "player/database/cCarDB.h"
#include "race/RaceSound.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloTimeLeft.h"
#include "ui/screens/ScreenEffects.h"
#include "ui/screens/cVeloOpInst.h"
#include "ui/screens/ScreenCues.h"

namespace select_io {

uint32_t trigger()
{
    const cUi* ui = cUi::pInstance;
    return ui ? ui->_ulTrigger : 0u;
}

uint32_t status()
{
    const cUi* ui = cUi::pInstance;
    return ui ? ui->_ulStatus : 0u;
}

int32_t now()
{
    return cTimer::now();
}

bool japanese()
{
    const cSystem* system = cSystem::_pInstance;
    return !system || system->getLanguage() == cSystem::LANGUAGE_JAPANESE;
}

long carPicture(const cCarDB* cars, uint16_t carId)
{
    constexpr long kNO_CAR = 26;
    // The database is asked first, so an id it does not hold never reaches convCarId.
    return cars && cars->getCar(carId) ? cVeloManager::convCarId(carId) : kNO_CAR;
}

void CueLog::play(const char* cue)
{
    if (!cue)
        return;
    screen_cues::play(cue);
    // Dropping the oldest entry before adding one keeps the log at 64 cues or fewer. The name is
    // copied, so the caller's text need not outlive the call.
    if (cues.size() >= kKEEP)
        cues.erase(cues.begin());
    cues.emplace_back(cue);
}

void CueLog::music(const char* cue)
{
    if (!cue)
        return;
    race_sound::play(g_caAppAudio.musicPlayer, cue, race_sound::musicLevel());
    if (cues.size() >= kKEEP)
        cues.erase(cues.begin());
    cues.emplace_back(cue);
}

// Compares the text, not the pointer, and sees only the cues still in the log: one that 64 later
// cues have pushed out is no longer found. `cue` must not be null.
bool CueLog::contains(const char* cue) const
{
    for (const std::string& c : cues)
        if (c == cue)
            return true;
    return false;
}

void Guide::show(int32_t look, int32_t titleText)
{
    // Noted before the panel is looked for, so both values are kept even when there is no panel. A
    // later show tries again to make one.
    momlist = look;
    title = titleText;
    if (!panel && cVeloManager::get())
        panel = createOpInst();
    if (!panel)
        return;
    // The look first: a swap erases the values pushed before it.
    panel->swapMomlist(1, 0, static_cast<unsigned long>(look), 1);
    const bool ja = japanese();
    const int32_t buttons[cVeloOpInst::kROWS] = {1, 4, 3};
    const char* const texts[cVeloOpInst::kROWS] = {ja ? "\x91\x49\x91\xf0" : "Select",
                                                   ja ? "\x8c\x88\x92\xe8" : "OK", " "};
    for (int i = 0; i < cVeloOpInst::kROWS; ++i) {
        panel->buttonKind[i] = buttons[i];
        panel->rowText[i] = texts[i];
    }
    panel->titleNumber = titleText;
    panel->titleNumber2 = kSECOND_LINE;
    // Comes after the fields are filled in, as it is the call that passes them on to the layout.
    panel->setparam();
    showEffect(panel, true);
}

void Guide::release()
{
    disposeOpInst(panel);
    panel = nullptr;
}

void LimitDisplay::create()
{
    if (!display && cVeloManager::get())
        display = createTimeLeft(true);
}

void LimitDisplay::show(const StepLimit& limit, int32_t now)
{
    if (!display)
        return;
    // `hidden` wins over a running limit.
    if (hidden || !limit.running) {
        display->eraseTimer();
        return;
    }
    // Rounded up, so 9001 ms left show as 10 and the last millisecond still as 1.
    showSeconds(limit.shownSeconds(now), limit.warningSeconds);
}

void LimitDisplay::showSeconds(int32_t seconds, int32_t warningSeconds)
{
    if (!display)
        return;
    // Tested again because callers can come here directly, without a StepLimit.
    if (hidden) {
        display->eraseTimer();
        return;
    }
    display->active = 1;
    display->visible = 1;
    display->shownSeconds = seconds;
    display->warningSeconds = warningSeconds;
}

// Works before create() too, as the flag is kept apart from the display. No method of this class
// clears it; whoever wants the countdown back sets `hidden` to false.
void LimitDisplay::hide()
{
    hidden = true;
    if (display)
        display->eraseTimer();
}

void LimitDisplay::release()
{
    disposeTimeLeft(display);
    display = nullptr;
}

} // namespace select_io
