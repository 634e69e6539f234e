/*
 * Runs the mode menu as a chain of states split over two callbacks: onUpdate turns elapsed time
 * into frames for the load, open, decided and leave states, while onTick handles the keys in the
 * choice and message states. onCreate must come first, since it reads the conditions, writes the
 * offers into the shared mode table and builds the list whose cursor is the choice. tickChoice
 * moves that cursor and ends the choice; stepFrames then takes the chosen row's result and kills
 * the sequence. Menu, layout and dialog are optional, and without a layout manager the same states
 * run on the list alone.
 */
#include "seq/select/seqGameModeSelect.h"

#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "net/cNetStatMonitor.h"
#include "player/cGameSession.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/screens/ScreenEffects.h"
#include "ui/screens/cVeloEntryPack.h"
#include "ui/screens/cVeloGameMode.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/rscDialogMessages.h"

// Rows must stay in ROW order, because decideOffers, the brightness array and the cursor all index
// by it. The last column is just a starting value: onCreate overwrites it. The table is static, so
// the list items point into storage that outlives the sequence.
selGameMode seqGameModeSelect::sGameModeInfo[kROWS] = {
    {"\x83\x94\x83\x42\x83\x89\x83\x6c\x90\xed\x8b\x4c", 2, 0, 1},
    {"\x83\x5e\x83\x43\x83\x80\x83\x41\x83\x5e\x83\x62\x83\x4e", 3, 1, 1},
    {"\x91\x53\x8d\x91\x91\xce\x90\xed\x83\x82\x81\x5b\x83\x68", 4, 2, 1},
    {"\x93\x58\x93\xe0\x91\xce\x90\xed\x83\x82\x81\x5b\x83\x68", 5, 3, 0},
};

// An absent object leaves its defaults standing: without a system the cabinet counts as Japanese
// with time attack off, and without a monitor the network flags stay false, so both versus modes
// are refused. storeSeen is the inverse of the monitor's flag.
seqGameModeSelect::sConditions seqGameModeSelect::sConditions::current()
{
    sConditions c;
    if (const cSystem* system = cSystem::_pInstance) {
        c.timeAttack = system->isTimeAttackEnabled();
        c.japanese = system->getLanguage() == cSystem::LANGUAGE_JAPANESE;
    }
    if (const cGameSession* session = cGameSession::_pInstance)
        c.card = session->getCardMode() != cGameSession::CARD_MODE_NONE;
    if (const cNetStatMonitor* monitor = cNetStatMonitor::_pInstance) {
        c.linkUp = monitor->isLinkUp();
        c.storeSeen = !monitor->bStoreNotConfirmed.load();
        c.storeReady = monitor->isStoreLinkUsable();
        c.authorised = monitor->isQuarnetAuthorized();
        c.dbServer = monitor->bDBServerAlive.load();
        c.matchServer = monitor->bMatchServerAlive.load();
        c.pairReady = monitor->bPairLinkOk.load();
    }
    return c;
}

// Story is offered whatever the conditions, so the list has at least one enabled row. A nonzero
// option drops both versus rows before any network flag is looked at. Online needs all eight
// conditions, while in-shop play depends on neither card nor language.
void seqGameModeSelect::decideOffers(int32_t option, const sConditions& c, int32_t offered[kROWS])
{
    offered[ROW_STORY] = 1;
    offered[ROW_TIME_ATTACK] = c.timeAttack ? 1 : 0;
    if (option != 0) {
        offered[ROW_ONLINE] = 0;
        offered[ROW_IN_SHOP] = 0;
        return;
    }
    const bool online = c.japanese && c.card && c.linkUp && c.storeSeen && c.storeReady
                        && c.authorised && c.dbServer && c.matchServer;
    offered[ROW_ONLINE] = online ? 1 : 0;
    offered[ROW_IN_SHOP] = c.inShopUsable() ? 1 : 0;
}

namespace {

bool sessionIncomingMatch()
{
    const cGameSession* session = cGameSession::_pInstance;
    return session && session->isIncomingMatch();
}

} // namespace

seqGameModeSelect::seqGameModeSelect(int32_t gameOption) : option(gameOption)
{
    incomingMatch = &sessionIncomingMatch;
}

seqGameModeSelect::~seqGameModeSelect()
{
    closeMenu();
    delete list;
}

// Reads list and brightness, so both must be filled before the call. Without a manager or layout
// data it returns with menu null, which is why the other methods test menu before using it.
void seqGameModeSelect::openMenu()
{
    if (!cVeloManager::get())
        return;
    // Holds the layout data the menu is made on; the menu draws it.
    layout = new cVeloEffect(VELO_GAMEPATH("S220_mode_m"));
    layout->initialize(0);
    showEffect(layout, false);
    VlkDataInst* inst = layout->getVeloData() ? layout->getVeloData()->getDataInst() : nullptr;
    if (!inst)
        return;
    menu = new cVeloGameMode;
    menu->initialize(inst);
    menu->setCursor(list->getCursor());
    if (menu->panel)
        for (int32_t row = 0; row < kROWS; ++row)
            menu->panel->panelAlpha[row] = brightness[row];
    menu->start();
    // Options 1 to 3 give the menu its single-select look; of these, option 2 adds the net message
    // and option 1 the versus message, and tickChoice takes them off again on the decision.
    if (option >= 1 && option <= 3) {
        menu->baseSingleSelect();
        menu->baseModeChangeSelect();
        if (menu->panel && option == 2)
            menu->panel->messageNet(true);
        if (menu->panel && option == 1)
            menu->panel->messageVS(true);
    }
}

// The menu goes before the layout, because it was initialised on the layout's data instance.
void seqGameModeSelect::closeMenu()
{
    destroyEffect(menu);
    destroyEffect(layout);
}

void seqGameModeSelect::makeName()
{
    setName("GameModeSelect");
}

void seqGameModeSelect::onCreate(void*)
{
    conditions = readConditions ? readConditions() : sConditions{};
    int32_t offered[kROWS];
    decideOffers(option, conditions, offered);
    delete list;
    list = new cGameModeSelecter;
    for (int32_t row = 0; row < kROWS; ++row) {
        sGameModeInfo[row].offered = offered[row];
        list->addItem(sGameModeInfo[row].name, &sGameModeInfo[row], offered[row] != 0);
    }
    list->selectFirstEnable();
    if (cVeloPackManager* packs = cVeloPackManager::get())
        if (cVeloEntryPack* entry = packs->getEntryPack()) {
            entry->setHeadLineName(12, false);
            entry->startBackEffect();
        }
    if (option == 0)
        cues.music("SONG:SELECT02");
    timeLeft.create();
    // Starts the frame clock here; otherwise the first onUpdate would measure from zero and could
    // skip the load wait in one step.
    prevFrame = select_io::now();
    changeState(STATE_LOAD);
}

void seqGameModeSelect::startTimeLimit(int32_t now, int32_t ms, int32_t rings)
{
    limit.start(now, ms, rings);
}

cVeloMessageDialog* seqGameModeSelect::messageDialog()
{
    cVeloManager* layouts = cVeloManager::get();
    return layouts ? layouts->messageDialog : nullptr;
}

void seqGameModeSelect::openMessage(const sDialogMsg& message)
{
    if (cVeloMessageDialog* dialog = messageDialog()) {
        dialog->set(message);
        dialog->start();
        messageOpen = true;
    }
}

// Acts only on a message this sequence opened, so the shared dialog is not ended on behalf of
// another user.
void seqGameModeSelect::closeMessage()
{
    if (!messageOpen)
        return;
    if (cVeloMessageDialog* dialog = messageDialog())
        dialog->end();
    messageOpen = false;
}

// The waits compare with greater-than, so loading lasts until the sum passes 35 frames, about 583
// ms at 60 Hz. One call makes at most one state change, and frames left over are not carried into
// the next state.
void seqGameModeSelect::stepFrames(float frames)
{
    switch (state) {
    case STATE_LOAD:
        loadWait += frames;
        if (loadWait > kLOAD_FRAMES)
            changeState(STATE_OPEN);
        break;
    case STATE_OPEN: {
        const int32_t now = select_io::now();
        for (int32_t row = 0; row < kROWS; ++row)
            brightness[row] = sGameModeInfo[row].offered ? 1.0f : 0.2f;
        if (option >= 1 && option <= 3)
            brightness[ROW_ONLINE] = brightness[ROW_IN_SHOP] = 0.0f;
        openMenu();
        guide.show(0, kGUIDE_TEXT);
        startTimeLimit(now, kTIME_LIMIT_MS, kWARNINGS);
        // The limit and the input delay start from the same clock value, so of the 20 s the player
        // can use about 19.5 s.
        inputStart = now + kINPUT_DELAY_MS;
        changeState(STATE_CHOICE);
        break;
    }
    case STATE_DECIDED:
        decideWait += frames;
        if (decideWait > kDECIDE_FRAMES)
            changeState(STATE_LEAVE);
        break;
    case STATE_LEAVE:
        exitWait += frames;
        if (exitWait > kLEAVE_FRAMES) {
            // Needs the list alive, so it must run before onExit. Play is counted and the backup
            // updated for option 0 alone; a return from a versus mode is not counted as a new
            // play. Without row data the story result is used.
            const selGameMode* row = list ? list->getCurrent()->data : nullptr;
            if (option == 0 && row) {
                cSystem* machine = cSystem::_pInstance;
                if (cBookKeeping* books = machine ? machine->getBookKeeping() : nullptr)
                    books->inGameModePlay(row->index);
                if (cBackup* backup = machine ? machine->getBackup() : nullptr)
                    backup->update();
            }
            result = row ? row->result : sGameModeInfo[ROW_STORY].result;
            kill();
        }
        break;
    default:
        break;
    }
}

void seqGameModeSelect::onUpdate(void*)
{
    const int32_t now = select_io::now();
    // 0.06 frames per millisecond is 60 Hz: 16 ms gives 0.96 frames. A clock that steps back would
    // give a negative number, which counts as zero.
    const float frames = float(now - prevFrame) * 0.06f;
    prevFrame = now;
    stepFrames(frames < 0.0f ? 0.0f : frames);
}

void seqGameModeSelect::onTick(void*)
{
    const int32_t now = select_io::now();
    switch (state) {
    case STATE_CHOICE:
        tickChoice(select_io::trigger(), now);
        break;
    case STATE_NEED_CARD:
        // START, gas or the end of the message time leads back to the menu with a fresh 20 s.
        // Online is disabled first, so the refused row cannot be picked again, and both list and
        // menu cursors move to story.
        if ((select_io::trigger() & (cUi::KEY_START | cUi::KEY_GAS)) || limit.expired(now)) {
            closeMessage();
            startTimeLimit(now, kTIME_LIMIT_MS, kWARNINGS);
            list->getItem(ROW_ONLINE)->enable = false;
            list->setCursor(ROW_STORY);
            if (menu) {
                if (menu->panel)
                    menu->panel->cuttingNet(true);
                menu->setCursor(ROW_STORY);
            }
            changeState(STATE_CHOICE);
        }
        break;
    case STATE_OPPONENT: {
        // Ends once the message has closed (or is gone); its time up closes it.
        const cVeloMessageDialog* dialog = messageDialog();
        // isEnd counts by itself only after the time is up; before that the dialog must also be
        // ending. With a dialog open, expiry first asks it to close and a later tick sets the
        // result.
        const bool closed = dialog && dialog->ending && dialog->isEnd();
        if (closed || (limit.expired(now) && (!dialog || dialog->isEnd()))) {
            result = kRESULT_OPPONENT;
            kill();
        } else if (limit.expired(now) && messageOpen) {
            closeMessage();
        }
        break;
    }
    default:
        break;
    }
}

void seqGameModeSelect::tickChoice(uint32_t keys, int32_t now)
{
    if (!list)
        return;
    if (!lampsSet) {
        lampsSet = true;
        cUi::lightPatternMask[0] = kLAMPS;
        cUi::restartLightPattern();
    }
    // Tested before the input delay and the time limit, so a challenge wins over both, even in the
    // first 500 ms. Option 0 never looks for one.
    if (option != 0 && incomingMatch && incomingMatch()) {
        openMessage(rscDialogMessages::found_opponent());
        cues.play("SE:RIVAL_FOUND");
        startTimeLimit(now, kMESSAGE_MS, 0);
        timeLeft.hide();
        cUi::lightPatternMask[0] = cUi::lightPatternMask[1] = 0;
        changeState(STATE_OPPONENT);
        return;
    }
    if (now < inputStart)
        return;
    // Once time is up the cursor keys are ignored, so the row reached before expiry is the one
    // decided.
    const bool expired = limit.expired(now);
    if (!expired) {
        const long before = list->getCursor();
        if (keys & cUi::KEY_DOWN)
            list->next();
        if (keys & cUi::KEY_UP)
            list->prev();
        // A tick that moved the cursor stops here, so START pressed together with a direction does
        // not decide a row the player has barely seen.
        if (list->getCursor() != before) {
            cues.play("SE:CURSOR_MOVE");
            if (menu)
                menu->setCursor(list->getCursor());
            return;
        }
    }
    if (!(keys & (cUi::KEY_START | cUi::KEY_GAS)) && !expired) {
        if (limit.ring(now))
            cues.play("SE:TIME_ALEAT_LIGHT");
        return;
    }
    const long row = list->getCursor();
    // The offers were fixed in onCreate, but link or card state can change while the menu is open,
    // so the conditions are read again at the moment of decision.
    const sConditions c = readConditions ? readConditions() : sConditions{};
    if (row == ROW_IN_SHOP && !c.inShopUsable()) {
        list->getItem(ROW_IN_SHOP)->enable = false;
        list->setCursor(ROW_STORY);
        return;
    }
    if (row == ROW_ONLINE && !c.card) {
        openMessage(rscDialogMessages::needcard_netbattle());
        startTimeLimit(now, kMESSAGE_MS, 0);
        cues.play("SE:CANCEL_ADX");
        changeState(STATE_NEED_CARD);
        return;
    }
    if (menu) {
        menu->decide();
        if (menu->panel && option == 2)
            menu->panel->messageNet(false);
        if (menu->panel && option == 1)
            menu->panel->messageVS(false);
    }
    guide.show(3, kGUIDE_TEXT);
    cues.play("SE:KETTEI_NORM");
    cUi::lightPatternMask[0] = cUi::lightPatternMask[1] = 0;
    changeState(STATE_DECIDED);
}

void seqGameModeSelect::onDraw(void*)
{
    timeLeft.show(limit, select_io::now());
}

// Drops what the states opened and clears the lamps, whatever state the sequence ended in. The
// list is nulled because the destructor deletes it again.
void seqGameModeSelect::onExit(void*)
{
    closeMessage();
    timeLeft.release();
    cUi::lightPatternMask[0] = cUi::lightPatternMask[1] = 0;
    closeMenu();
    guide.release();
    delete list;
    list = nullptr;
}
