/*
 * Shows the player's record as a set of pages, with settings to edit on page 6, until start is
 * pressed or the time limit runs out. Creation requests a counter update that runs as a job
 * alongside the browsing, and the first tick prepares the view, the limit and the settings. Key
 * presses then change the page, the cursor or the settings, and the page is filled again from the
 * session's player record. Leaving waits for both a short delay and the job, and the exit writes
 * the settings back to the game config.
 */
#include "seq/select/seqUserCheck.h"

#include <chrono>
#include <thread>

#include "cabinet/cUi.h"
#include "player/cCardIF.h"
#include "player/cGameConfig.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/cPlayerDataManager.h"
#include "player/database/cCarDB.h"
#include "player/database/cCourseDB.h"
#include "seq/select/UserCheckPages.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/screens/cVeloEntryPack.h"

namespace {

// Points into the session player's own data, so writes through it change the live record; null
// without a session or a player.
cPlayerData* sessionRecord()
{
    cGameSession* session = cGameSession::_pInstance;
    cPlayer* player = session ? session->getPlayer() : nullptr;
    return player ? &player->data : nullptr;
}

cVeloEntryPack* entryPack()
{
    cVeloPackManager* packs = cVeloPackManager::get();
    return packs ? packs->getEntryPack() : nullptr;
}

void setHeadLine(bool highlight)
{
    if (cVeloEntryPack* entry = entryPack())
        entry->setHeadLineName(7, highlight);
}

int32_t courseCount()
{
    const cCourseDB* courses = cCourseDB::_pInstance;
    return courses ? courses->count : 0;
}

bool jobSettled(const cJobDesc& job)
{
    return !job.isInFlight();
}

// The job writes through this sequence's descriptor: it must be over before the descriptor goes.
void waitForJob(const cJobDesc& job)
{
    // Polls up to 200 times at 50 ms, so a job that doesn't settle holds the exit for about ten
    // seconds and no longer.
    for (int i = 0; i < 200 && !jobSettled(job); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

} // namespace

seqUserCheck::seqUserCheck(cJobDesc*) {}

void seqUserCheck::makeName()
{
    setName("UserCheck");
}

void seqUserCheck::onCreate(void*)
{
    timeLeft.create();
    cGameSession* session = cGameSession::_pInstance;
    if (cPlayerData* record = sessionRecord()) {
        // The limited count goes back into the record first, so the record and the settings work
        // from the same number.
        record->storyRounds = user_check::limitClearCount(record->storyRounds);
        settings.setClearCount(record->storyRounds);
    }
    if (session) {
        // The reset comes before the increment request, which hands the job to the descriptor
        // polled on leaving.
        if ((session->getFlags() & cGameSession::FLAG_SERVER_FLAG) != 0)
            session->resetRecoverCounter();
        session->reqIncrementPowerOffCheatCounter(&job);
    }
    changeState(STATE_LOAD);
}

void seqUserCheck::onTick(void*)
{
    const int32_t now = select_io::now();
    switch (state) {
    case STATE_LOAD: {
        view.initialize();
        // The limit starts on the first tick rather than at creation, so any time between the two
        // isn't taken from the player.
        limit.start(now, kTIME_LIMIT_MS, kWARNINGS);
        page = 0;
        configCursor = 0;
        if (const cGameSession* session = cGameSession::_pInstance)
            if (const cGameConfig* config = session->getGameConfig())
                settings.read(*config);
        refreshGuide(0);
        setHeadLine(true);
        view.showLook(user_check::pageMomlist(page));
        cUi::lightPatternMask[0] = kLAMPS_BROWSE;
        cUi::restartLightPattern();
        fillPage();
        changeState(STATE_BROWSE);
        break;
    }
    case STATE_BROWSE:
        tickBrowse(select_io::trigger(), now);
        break;
    case STATE_LEAVE:
        // Takes the start time once; taking it on each tick would keep the delay from ever running
        // out.
        if (stateCount == 0) {
            leaveStart = now;
            view.show(false);
        }
        ++stateCount;
        // Both conditions must hold: a job still in flight keeps the sequence here even after the
        // delay has passed.
        if (now - leaveStart >= kLEAVE_MS && jobSettled(job))
            kill();
        break;
    default:
        break;
    }
}

void seqUserCheck::tickBrowse(uint32_t keys, int32_t now)
{
    if (page == 6) {
        const int32_t before = configCursor;
        if (keys & cUi::KEY_UP)
            configCursor = user_check::cursorUp(configCursor);
        else if (keys & cUi::KEY_DOWN)
            configCursor = user_check::cursorDown(configCursor);
        if (configCursor != before) {
            cues.play("SE:CURSOR_MOVE");
            // The guide changes only when the cursor moves onto or off the restore item; a move
            // between two other items leaves it as it is.
            if ((configCursor == user_check::ITEM_RESTORE) != (before == user_check::ITEM_RESTORE))
                refreshGuide(1);
        }
        if ((keys & cUi::KEY_START) && configCursor == user_check::ITEM_RESTORE) {
            cues.play("SE:CANCEL");
            settings.restoreDefaults();
            // Start is used up by the restore; left set, the same press would also end the screen
            // further down.
            keys &= ~uint32_t(cUi::KEY_START);
        }
        if ((keys & cUi::KEY_LEFT_SELECT) && settings.lower(configCursor))
            cues.play("SE:CURSOR_MOVE");
        if ((keys & cUi::KEY_RIGHT_SELECT) && settings.raise(configCursor))
            cues.play("SE:CURSOR_MOVE");
        // Refilled on every tick of this page, so a moved cursor, a changed value or restored
        // defaults show at once.
        fillPage();
    }
    if (keys & cUi::KEY_VIEW_CHANGE) {
        cues.play("SE:CURSOR_MOVE");
        page = user_check::nextPage(page, select_io::japanese());
        cUi::lightPatternMask[0] = page == 6 ? kLAMPS_SETTINGS : kLAMPS_BROWSE;
        cUi::restartLightPattern();
        showPage();
    }
    // Tested after the page change, so pressing both keys in one tick turns the page and then
    // leaves. The return keeps the warning cue from sounding once the limit is stopped.
    if ((keys & cUi::KEY_START) || limit.expired(now)) {
        cues.play("SE:KETTEI_NORM");
        refreshGuide(3);
        limit.stop();
        timeLeft.hide();
        cUi::lightPatternMask[0] = 0;
        cUi::lightPatternMask[1] = 0;
        changeState(STATE_LEAVE);
        return;
    }
    if (limit.ring(now))
        cues.play("SE:TIME_ALEAT_LIGHT");
}

void seqUserCheck::showPage()
{
    view.showLook(user_check::pageMomlist(page));
    // Only pages 0 and 6 set the head line and the guide; pages 1 to 5 keep what was set before
    // them.
    if (page == 0 || page == 6) {
        setHeadLine(page == 0);
        refreshGuide(1);
    }
    fillPage();
}

void seqUserCheck::refreshGuide(int32_t momlist)
{
    guideMomlist = momlist;
    view.setGuide(user_check::pageGuide(page, configCursor, momlist, select_io::japanese()));
}

void seqUserCheck::fillPage()
{
    const cGameSession* session = cGameSession::_pInstance;
    const cPlayer* player = session ? session->getPlayer() : nullptr;
    const bool japanese = select_io::japanese();
    // Pages 6 and 5 are handled before the player check because they need no record; the other
    // pages stay unfilled without a player.
    if (page == 6) {
        std::string explanation[2];
        user_check::explanation(configCursor, japanese, explanation);
        std::string lines[cVeloCardDataView::kSETTING_LINES];
        char line[512];
        // The one buffer serves every line, so each result is stored in its own string before the
        // next pass overwrites it.
        for (int32_t item = 0; item < cVeloCardDataView::kSETTING_LINES; ++item)
            lines[item] = user_check::formatSettingLine(line, item, settings, japanese);
        view.fillSettings(configCursor, explanation, lines);
        return;
    }
    if (page == 5) {
        view.fillPass();
        return;
    }
    if (!player)
        return;
    const cPlayerData& record = player->data;
    switch (page) {
    case 0: {
        cCardIF* card = Card();
        view.fillProfile(user_check::profilePage(record, cCarDB::_pInstance, japanese,
                                                 card ? card->getLeftCount() : 0));
        break;
    }
    case 1: {
        cVeloCardDataView::sGarageSlot slots[cVeloCardDataView::kGARAGE_SLOTS];
        user_check::garagePage(record, cCarDB::_pInstance, japanese, slots);
        view.fillGarage(slots);
        break;
    }
    case 2:
        view.fillBattles(user_check::battlesPage(record, courseCount(), japanese));
        break;
    case 3:
    // Both best-time pages share this code, and the page == 4 flag picks which of the two is
    // collected and shown.
    case 4: {
        cVeloCardDataView::sTimeRow rows[2 * cVeloCardDataView::kCOURSES];
        const int32_t count = user_check::bestTimesPage(record, cCarDB::_pInstance, courseCount(),
                                                                page == 4, rows);
        view.fillBestTimes(page == 4, rows, count);
        break;
    }
    default:
        break;
    }
}

void seqUserCheck::onDraw(void*)
{
    timeLeft.show(limit, select_io::now());
}

void seqUserCheck::onExit(void*)
{
    timeLeft.release();
    view.destroy();
    waitForJob(job);
    cGameSession* session = cGameSession::_pInstance;
    cPlayerData* record = sessionRecord();
    if (session && record) {
        // Only the low seven bits count as the level: flags of 0x85 give 5, while 0x80 gives 0 and
        // applies no penalty.
        const long level = record->serverFlags & 0x7F;
        if (level != 0)
            if (cPlayerDataManager* players = session->getPlayerDataManager())
                players->applyCheatPenalty(level);
    }
    // Edits reach the config here and not at each key press, whether start or the time limit ended
    // the browsing.
    if (session)
        if (cGameConfig* config = session->getGameConfig())
            settings.write(*config);
}
