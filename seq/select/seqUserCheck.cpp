#include "seq/select/seqUserCheck.h"

#include <chrono>
#include <thread>

#include "cabinet/cUi.h"
#include "player/cGameConfig.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/cPlayerDataManager.h"

namespace {

cPlayerData* sessionRecord()
{
    cGameSession* session = cGameSession::_pInstance;
    cPlayer* player = session ? session->getPlayer() : nullptr;
    return player ? &player->data : nullptr;
}

bool jobSettled(const cJobDesc& job)
{
    return !job.isInFlight();
}

// The job writes through this sequence's descriptor: it must be over before the descriptor goes.
void waitForJob(const cJobDesc& job)
{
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
    cGameSession* session = cGameSession::_pInstance;
    if (cPlayerData* record = sessionRecord()) {
        record->storyRounds = user_check::limitClearCount(record->storyRounds);
        settings.setClearCount(record->storyRounds);
    }
    if (session) {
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
        deadline = now + kTIME_LIMIT_MS;
        warnings = kWARNINGS;
        timeHidden = false;
        page = 0;
        configCursor = 0;
        if (const cGameSession* session = cGameSession::_pInstance)
            if (const cGameConfig* config = session->getGameConfig())
                settings.read(*config);
        cUi::lightPatternMask[0] = kLAMPS_BROWSE;
        cUi::restartLightPattern();
        changeState(STATE_BROWSE);
        break;
    }
    case STATE_BROWSE:
        tickBrowse(select_io::trigger(), now);
        break;
    case STATE_LEAVE:
        if (stateCount == 0)
            leaveStart = now;
        ++stateCount;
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
        if (configCursor != before)
            cues.play("SE:CURSOR_MOVE");
        if ((keys & cUi::KEY_START) && configCursor == user_check::ITEM_RESTORE) {
            cues.play("SE:CANCEL");
            settings.restoreDefaults();
            keys &= ~uint32_t(cUi::KEY_START);
        }
        if ((keys & cUi::KEY_LEFT_SELECT) && settings.lower(configCursor))
            cues.play("SE:CURSOR_MOVE");
        if ((keys & cUi::KEY_RIGHT_SELECT) && settings.raise(configCursor))
            cues.play("SE:CURSOR_MOVE");
    }
    if (keys & cUi::KEY_VIEW_CHANGE) {
        cues.play("SE:CURSOR_MOVE");
        page = user_check::nextPage(page, select_io::japanese());
        cUi::lightPatternMask[0] = page == 6 ? kLAMPS_SETTINGS : kLAMPS_BROWSE;
        cUi::restartLightPattern();
    }
    if ((keys & cUi::KEY_START) || now >= deadline) {
        cues.play("SE:KETTEI_NORM");
        timeHidden = true;
        cUi::lightPatternMask[0] = 0;
        cUi::lightPatternMask[1] = 0;
        changeState(STATE_LEAVE);
        return;
    }
    if (warnings > 0 && deadline - now <= warnings * 1000) {
        --warnings;
        cues.play("SE:TIME_ALEAT_LIGHT");
    }
}

void seqUserCheck::onExit(void*)
{
    waitForJob(job);
    cGameSession* session = cGameSession::_pInstance;
    cPlayerData* record = sessionRecord();
    if (session && record) {
        const long level = record->serverFlags & 0x7F;
        if (level != 0)
            if (cPlayerDataManager* players = session->getPlayerDataManager())
                players->applyCheatPenalty(level);
    }
    if (session)
        if (cGameConfig* config = session->getGameConfig())
            settings.write(*config);
}
