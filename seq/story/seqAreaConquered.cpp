/*
 * Plays the cleared animation of one area with its timed sounds, then decides from the player's
 * record how the story goes on. The first tick builds the animation and fixes the times at which
 * it may be skipped and must end; later ticks play the sounds until one of those times lets it
 * finish. The conquest test then runs once, may change the record, and leaves its code in result
 * before the sequence is killed.
 */
#include "seq/story/seqAreaConquered.h"

#include "app/base/cTimer.h"
#include "cabinet/cUi.h"
#include "core/nuvoset/Platform.h"
#include "player/cGameConfig.h"
#include "player/cGameSession.h"
#include "player/cPlayerData.h"
#include "player/database/cCourseDB.h"
#include "seq/common/ModeScreen.h"
#include "seq/story/StoryRules.h"
#include "seq/story/seqStoryMode.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/screens/SelectScreen.h"

seqAreaConquered::seqAreaConquered(int32_t conqueredArea, int32_t gameOption)
    : area(conqueredArea), option(gameOption)
{}

// The sequence owns the animation, which stays null if the first tick never ran.
seqAreaConquered::~seqAreaConquered()
{
    if (cleared) {
        cleared->destroy();
        delete cleared;
    }
}

void seqAreaConquered::makeName()
{
    setName("AreaConquered");
}

void seqAreaConquered::onCreate(void*)
{
    changeState(STATE_INITIALIZE);
}

void seqAreaConquered::onTick(void*)
{
    if (state == STATE_INITIALIZE)
        tickInitialize();
    else if (state == STATE_CONQUERED)
        tickConquered();
    ++stateCount;
}

void seqAreaConquered::tickInitialize()
{
    const int32_t now = cTimer::now();
    cleared = new cVeloEffect(VELO_GAMEPATH(kLAYOUT));
    // The layout has one trunk per area; an area past them keeps trunk 0's look.
    const bool known = area >= 0 && area < story_rules::kAREAS;
    cleared->initialize(known ? area : 0);
    nuvo::Platform::printf("[seqAreaConquered] area %d: \"%s\" on trunk %d\n", int(area), kLAYOUT,
                           known ? int(area) : 0);
    select_screen::show(*cleared);
    skipTime = now + kSKIP_MS;
    autoEnd = now + kAUTO_END_MS;
    // Entry 0 of the row is the closing sound, so the walk starts at entry 1 and comes back to 0
    // last.
    soundIndex = 1;
    soundRow = story_rules::areaSoundRow(area);
    changeState(STATE_CONQUERED);
}

// Plays at most one sound a tick. The index climbs from 1 until the row is full or a negative
// entry follows, then drops to 0 to wait for the closing sound; after that the row is cleared and
// later calls return at once.
void seqAreaConquered::tickSounds(int32_t now)
{
    if (!soundRow)
        return;
    const int32_t elapsed = now - startTime;
    if (soundIndex > 0) {
        if (elapsed >= story_rules::frameMs(soundRow[soundIndex])) {
            seq_common::playEffect("SE:SHOCK_SURPRISED");
            ++soundIndex;
            if (soundIndex >= story_rules::kSOUND_ENTRIES || soundRow[soundIndex] < 0)
                soundIndex = 0;
        }
        return;
    }
    if (soundIndex == 0 && elapsed >= story_rules::frameMs(soundRow[0])) {
        seq_common::playEffect("SE:CHECK_POINT");
        soundIndex = -1;
        soundRow = nullptr;
    }
}

void seqAreaConquered::tickConquered()
{
    const int32_t now = cTimer::now();
    if (stateCount == 0)
        startTime = now;
    tickSounds(now);
    // The signed difference keeps the comparison right when the clock wraps. Start is read as
    // held, so a button kept down from earlier skips as soon as 4000 ms are exceeded.
    const bool skip = int32_t(now - skipTime) > 0 && (seq_common::heldKeys() & cUi::KEY_START);
    if (!skip && int32_t(now - autoEnd) <= 0)
        return;
    conquestTest();
}

void seqAreaConquered::conquestTest()
{
    cPlayerData* record = seqStoryMode::playerRecord();
    const uint32_t bits = record ? record->rivalBattle.conquered : 0;
    if (!record || !story_rules::allConquered(cCourseDB::_pInstance, bits)) {
        finishWith(0);
        return;
    }
    const int32_t count = record->storyRounds;
    // With option 0 a count of 0 or below ends with code 1 and keeps the rival results; a negative
    // count is stored as 0. Any other option goes straight to the raise, even from 0.
    if (option == 0) {
        if (count < 0) {
            record->storyRounds = 0;
            finishWith(1);
            return;
        }
        record->storyRounds = story_rules::clampStoryCount(count);
        if (count == 0) {
            finishWith(1);
            return;
        }
    }
    // A count of 3 becomes 4, while 99 stays 99. The rival level below is taken from the raised
    // count, so this must come first.
    record->storyRounds = story_rules::clampStoryCount(count + (count < 99 ? 1 : 0));
    record->rivalBattle.init();
    const cGameSession* session = cGameSession::_pInstance;
    if (cGameConfig* config = session ? session->getGameConfig() : nullptr)
        config->setRivalLevel(story_rules::storyNibble(record->storyRounds));
    finishWith(2);
}

void seqAreaConquered::finishWith(int32_t code)
{
    nuvo::Platform::printf("[seqAreaConquered] exit %d\n", int(code));
    result = code;
    kill();
}
