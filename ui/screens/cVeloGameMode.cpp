/*
 * Runs two screens from one cursor. The panel switches its list at once when the cursor is set,
 * while the description only stores the value and reacts in its own tick, after the cursor has
 * rested. cVeloGameMode owns both and forwards to them, and its baseState decides whether a cursor
 * move also switches the panel's net and VS messages.
 */
#include "ui/screens/cVeloGameMode.h"

#include "app/TextHelpers.h"
#include "net/cNetStatMonitor.h"
#include "ui/screens/SelectScreen.h"

// ---- panels ----

void cGameMode::tick(float)
{
    for (long i = 0; i < kMODES; ++i) {
        setPatternListColor(1, i, 1.0f, 1.0f, 1.0f, panelAlpha[i]);
        setOlfTextColor(kNAME_CODE + i, 1.0f, 1.0f, 1.0f, panelAlpha[i]);
    }
}

void cGameMode::setCursor(long value)
{
    cursor = int32_t(value);
    // An out-of-range value is stored but switches nothing. Without the check a value of 4 would
    // start the list that decide() uses.
    if (value >= 0 && value < kMODES)
        select_screen::listSwitch(*this, 0, 0, uint32_t(value));
}

void cGameMode::decide() { select_screen::listSwitch(*this, 0, 0, 4); }
void cGameMode::baseTwinSelect() { select_screen::listSwitch(*this, 0, 1, 0); }
void cGameMode::baseSingleSelect() { select_screen::listSwitch(*this, 0, 1, 1); }
void cGameMode::baseModeChangeSelect() { select_screen::listSwitch(*this, 0, 1, 2); }
void cGameMode::messageVS(bool on) { select_screen::listSwitch(*this, 3, 0, on ? 3 : 4); }
void cGameMode::messageNet(bool on) { select_screen::listSwitch(*this, 3, 0, on ? 1 : 2); }
void cGameMode::cuttingNet(bool on) { select_screen::listSwitch(*this, 2, 0, on ? 1 : 2); }

// ---- description ----

void cModeInst::decide() { select_screen::listSwitch(*this, 0, 0, 4); }

bool cModeInst::isOnlineUsable()
{
    // A missing monitor counts as offline.
    const cNetStatMonitor* monitor = cNetStatMonitor::_pInstance;
    return monitor && monitor->isLinkUp() && monitor->isQuarnetAuthorized()
           && monitor->bDBServerAlive.load();
}

void cModeInst::tick(float step)
{
    // Every move restarts the wait and puts the moving list back. This tick returns before adding
    // its step, so the rest is counted from the next one.
    if (cursor != actedCursor) {
        actedCursor = cursor;
        timer = 0.0f;
        select_screen::listSwitch(*this, 0, 0, kLIST_MOVING);
        shown = false;
        return;
    }
    timer += step;
    // The timer must exceed 15: with a step of 1 the description appears on the 16th tick after
    // the one that noticed the move. shown keeps the list from being restarted on each later tick.
    if (timer <= kSHOW_AFTER || shown)
        return;
    uint32_t list = uint32_t(cursor);
    // The online state is read once, as the description appears. In the Japan region mode 1 then
    // gets list 5 instead of 1, and a link that changes later has no effect until the cursor moves
    // again.
    if (cursor == 1 && isRegionJapan() && !isOnlineUsable())
        list = kLIST_OFFLINE;
    if (cursor >= 0 && cursor < cGameMode::kMODES)
        select_screen::listSwitch(*this, 0, 0, list);
    shown = true;
}

// ---- the pair ----

cVeloGameMode::~cVeloGameMode()
{
    destroy();
}

void cVeloGameMode::initialize(VlkDataInst* inst)
{
    // A repeated call keeps the existing screens and initializes them again.
    if (!panel)
        panel = new cGameMode;
    if (!description)
        description = new cModeInst;
    panel->initialize(inst, 0, 1.0f);
    description->initialize(inst, 1, 1.0f);
}

void cVeloGameMode::start()
{
    if (panel)
        select_screen::show(*panel);
    if (description)
        select_screen::show(*description);
}

void cVeloGameMode::end()
{
    if (panel)
        select_screen::hide(*panel);
    if (description)
        select_screen::hide(*description);
}

void cVeloGameMode::destroy()
{
    for (cRawVeloEffect* e : {static_cast<cRawVeloEffect*>(panel), static_cast<cRawVeloEffect*>(description)}) {
        if (e) {
            e->destroy();
            delete e;
        }
    }
    // Cleared so that the destructor, which calls destroy() again, finds nothing left to delete.
    panel = nullptr;
    description = nullptr;
}

void cVeloGameMode::setCursor(long value)
{
    // Both screens must exist, so that their cursors cannot drift apart.
    if (!panel || !description)
        return;
    panel->setCursor(value);
    description->setCursor(value);
    if (baseState != BASE_MODE_CHANGE)
        return;
    // The two messages exclude each other: mode 2 turns net on (1) and VS off (4), mode 3 turns VS
    // on (3) and net off (2). Modes 0 and 1 leave both as they were.
    if (value == 2) {
        select_screen::listSwitch(*panel, 3, 0, 1);
        select_screen::listSwitch(*panel, 3, 0, 4);
    } else if (value == 3) {
        select_screen::listSwitch(*panel, 3, 0, 3);
        select_screen::listSwitch(*panel, 3, 0, 2);
    }
}

void cVeloGameMode::decide()
{
    if (panel)
        panel->decide();
}

void cVeloGameMode::baseTwinSelect()
{
    if (panel)
        panel->baseTwinSelect();
    // Recorded even without a panel, since setCursor reads it on later moves.
    baseState = BASE_TWIN;
}

void cVeloGameMode::baseSingleSelect()
{
    if (panel)
        panel->baseSingleSelect();
    baseState = BASE_SINGLE;
}

void cVeloGameMode::baseModeChangeSelect()
{
    if (panel)
        panel->baseModeChangeSelect();
    baseState = BASE_MODE_CHANGE;
}
