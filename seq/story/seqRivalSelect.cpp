/*
 * Runs the two-step choice of a course and then a rival as a state machine driven by onTick, with
 * waiting states between the steps while the layouts load. The course list and the rivals on offer
 * are built once at creation; deciding a course builds the rival list from them. Both steps share
 * one deadline, which onUpdate pushes back during loading and turns into the seconds on display.
 * Each layout object is looked up when needed and may be absent, in which case the waits and the
 * fade pass at once.
 */
#include "seq/story/seqRivalSelect.h"

#include <cstdio>
#include <cstring>

#include "app/base/cTimer.h"
#include "cabinet/cUi.h"
#include "core/nuvoset/Platform.h"
#include "player/cGameSession.h"
#include "player/cPlayerData.h"
#include "player/cRivalBattleStatus.h"
#include "player/database/cCourseDB.h"
#include "player/database/cRivalDB.h"
#include "race/base/cRace.h"
#include "seq/story/seqStoryMode.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/layout/cVeloTimeLeft.h"
#include "ui/screens/cVeloBGMSelect.h"
#include "ui/screens/cVeloCourseSelectSubPack.h"
#include "ui/screens/cVeloEntryPack.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/rscDialogMessages.h"

namespace {

constexpr uint32_t kRS_DECIDE = cUi::KEY_START | cUi::KEY_GAS;

cVeloEntryPack* rsEntryPack()
{
    cVeloPackManager* packs = cVeloPackManager::get();
    return packs ? packs->getEntryPack() : nullptr;
}

// Compares the text of the names, not their pointers.
bool isSpecial(const char* key)
{
    for (const char* special : cRivalBattleStatus::kSPECIAL_RIVALS)
        if (std::strcmp(special, key) == 0)
            return true;
    return false;
}

} // namespace

// Frees whatever is left if onExit did not run; onExit nulls these pointers, so nothing is freed
// twice.
seqRivalSelect::~seqRivalSelect()
{
    delete courses;
    delete rivalList;
    delete music;
    if (timeLeft)
        disposeTimeLeft(timeLeft);
}

void seqRivalSelect::makeName()
{
    setName("RivalSelect");
}

char seqRivalSelect::resultMark(long result)
{
    switch (result) {
    case cRivalBattleStatus::NEVER_RACED: return '_';
    case cRivalBattleStatus::NOT_BEATEN: return 'm';
    case cRivalBattleStatus::BEATEN: return '/';
    case cRivalBattleStatus::BEATEN_AGAIN: return 'X';
    default: return '?';
    }
}

// A rival is refused when it shares any flag bit with the database's flags: 0x4 against 0x6 leaves
// 0x4, so it is out. Ordinary rivals need no player record, but a special one is refused without
// it.
bool seqRivalSelect::isAvailable(const cRivalData& rival, const cPlayerData* player)
{
    const cRivalDB* db = cRivalDB::_pInstance;
    if (db && (uint32_t(rival.flags) & db->getRivalFlags()) != 0)
        return false;
    if (!isSpecial(rival.sectionName))
        return true;
    if (!player)
        return false;
    int32_t rounds = player->storyRounds;
    return player->rivalBattle.isOpened(rival.sectionName, rounds);
}

cVeloCourseSelectSubPack* seqRivalSelect::subPack() const
{
    cVeloEntryPack* entry = rsEntryPack();
    return entry ? entry->getCourseSelect() : nullptr;
}

bool seqRivalSelect::anyCourseOpen() const
{
    for (long i = 0; i < courses->getSize(); ++i)
        if (courses->getItem(i)->enable)
            return true;
    return false;
}

// The signed difference survives a wrap of the clock. It is strict: at exactly t the time has not
// yet passed.
bool seqRivalSelect::past(int32_t t) const
{
    return int32_t(cTimer::now() - t) > 0;
}

// Without a course table the selector exists but is empty, and decideCourse later ends the
// selection with -1.
void seqRivalSelect::buildCourses()
{
    courses = new RivalCourseSelecter;
    const cCourseDB* table = cCourseDB::_pInstance;
    const cRivalDB* db = cRivalDB::_pInstance;
    const cPlayerData* player = seqStoryMode::playerRecord();
    const uint32_t conquered = player ? player->rivalBattle.conquered : 0;
    if (!table)
        return;
    for (size_t i = 0; i < table->records.size() && i < size_t(cCourseDB::kMAX_COURSES); ++i) {
        const cCourseData& course = table->records[i];
        // Hidden courses get no item, so item positions and course indices drift apart. With
        // course 1 hidden, items 0 and 1 are courses 0 and 2, and courseIndex holds {0, 2}; it
        // must grow in step with the items.
        if (course.courseType == cCourseData::kCOURSE_TYPE_HIDDEN)
            continue;
        // The lookup creates an entry even for a course that ends up with no rival. The list holds
        // pointers into the database's records, which must therefore not move while this screen
        // lives.
        std::vector<const cRivalData*>& list = rivalsByCourse[int32_t(i)];
        if (db) {
            for (const cRivalData& rival : db->records)
                if ((rival.courseCode & 0xFFu) == i && isAvailable(rival, player))
                    list.push_back(&rival);
        }
        char label[64];
        // The conquered courses are bits of a 32-bit word, and shifting by 32 or more would be
        // undefined, hence the limit.
        const bool done = i < 32 && ((conquered >> i) & 1u);
        std::snprintf(label, sizeof label, "%c %s", done ? 'o' : '-', course.name);
        courses->addItem(label, nullptr, !list.empty());
        courseIndex.push_back(int32_t(i));
    }
}

void seqRivalSelect::onCreate(void*)
{
    // The log shows where the player chose and where the mode chose for them.
    nuvo::Platform::printf("[seqRivalSelect] the rival select opens\n");
    buildCourses();
    courses->selectFirstEnable();
    changeState(STATE_WAIT_COURSE);
    cVeloPackManager* packs = cVeloPackManager::get();
    // With no pack current, this screen has to bring up the entry pack and start the music itself;
    // otherwise it carries on with what is already running.
    if (packs && packs->getCurrentType() == cVeloPackManager::AP_NONE) {
        packs->setCurrent(cVeloPackManager::AP_ENTRY);
        if (cVeloEntryPack* entry = packs->getEntryPack()) {
            entry->initialize();
            entry->startBackEffect();
        }
        seq_common::playMusic("SONG:SELECT02");
    }
    if (cVeloEntryPack* entry = rsEntryPack()) {
        entry->setHeadLineName(19, false);
        entry->startCourseSelect();
    }
    if (cVeloCourseSelectSubPack* sub = subPack())
        sub->requestLoadCourseSelector();
    deadline = cTimer::now() + kSELECT_MS;
    warning.restart();
    timeLeft = createTimeLeft(false);
    extension = false;
    music = new cVeloBGMSelect;
    guide.load();
}

void seqRivalSelect::onDraw(void*)
{
    if (state == STATE_COURSE)
        guide.draw(kGUIDE_X, kGUIDE_Y, kGUIDE_W, kGUIDE_H, 0.0f, 0.0f, 1.0f, 0.5f);
    else if (state == STATE_RIVAL)
        guide.draw(kGUIDE_X, kGUIDE_Y, kGUIDE_W, kGUIDE_H, 0.0f, 0.5f, 1.0f, 1.0f);
}

void seqRivalSelect::onTick(void*)
{
    const cGameSession* session = cGameSession::_pInstance;
    // Only the two choosing states give way to a match, so one that arrives during a load is seen
    // when the next choice opens, if it is still pending. State and count are also set directly so
    // that the switch below runs the first incoming tick in this same call.
    if ((state == STATE_COURSE || state == STATE_RIVAL) && session && session->isIncomingMatch()) {
        changeState(STATE_INCOMING);
        state = STATE_INCOMING;
        stateCount = 0;
    }
    // Once set, the flag stays set, and onUpdate then never shows more than 9 seconds.
    if (!extension && past(deadline))
        extension = true;
    cVeloCourseSelectSubPack* sub = subPack();
    switch (state) {
    case STATE_WAIT_COURSE:
        // Without the layouts there is nothing to wait for.
        if (!sub || sub->isCourseSelectorAvaiable()) {
            if (sub) {
                sub->startCourseSelectVIRA(rivalsByCourse);
                // Requested already here so that the rival selector can load while the player is
                // still choosing a course.
                sub->requestLoadRivalSelector();
            }
            changeState(STATE_COURSE);
        }
        break;
    case STATE_COURSE: tickCourse(); break;
    case STATE_WAIT_RIVAL:
        // Both the selector and the rivals requested in decideCourse must be ready.
        if (!sub || (sub->isRivalSelectorAvaiable() && sub->isRivalAvaiable())) {
            if (sub)
                sub->startRival(rivalsByCourse[chosenCourse]);
            changeState(STATE_RIVAL);
        }
        break;
    case STATE_RIVAL: tickRival(); break;
    case STATE_FADE: {
        cVeloManager* layouts = cVeloManager::get();
        if (!layouts || layouts->isFadeFinish()) {
            // The result is handed over only after the fade has finished; until then it waits in
            // chosenRival.
            result = chosenRival;
            changeState(STATE_END);
        }
        break;
    }
    case STATE_INCOMING: tickIncoming(); break;
    case STATE_END: kill(); break;
    default: break;
    }
    ++stateCount;
}

// Keeps loading from eating into the player's time. While the course selector loads, the full 20 s
// are renewed on each call; while the rivals load, a deadline 7000 ms away is moved to 10000 ms,
// but one 15000 ms away is left alone.
void seqRivalSelect::onUpdate(void*)
{
    const int32_t now = cTimer::now();
    if (state == STATE_NONE || state == STATE_WAIT_COURSE)
        deadline = now + kSELECT_MS;
    else if (state == STATE_WAIT_RIVAL && int32_t(deadline - (now + kRIVAL_MS)) < 0)
        deadline = now + kRIVAL_MS;
    const int32_t left = deadline - now;
    // Seconds are rounded down, so 12999 ms shows 12. In the extension a full 10000 ms would show
    // 10 and is held at 9.
    shownSeconds = left > 0 ? left / 1000 : 0;
    if (extension && shownSeconds >= 10)
        shownSeconds = 9;
    if (timeLeft)
        timeLeft->shownSeconds = shownSeconds;
}

void seqRivalSelect::warn()
{
    if (warning.tick(deadline - cTimer::now()))
        seq_common::playEffect("SE:TIME_ALEAT_LIGHT");
}

void seqRivalSelect::tickCourse()
{
    const int32_t now = cTimer::now();
    if (stateCount == 0) {
        seq_common::setLamps(kCOURSE_LAMPS);
        // For the first second a decision is ignored, so a press carried over from the previous
        // screen does not choose a course.
        decideLock = now + kDECIDE_LOCK_MS;
    }
    const uint32_t pressed = seq_common::pressedKeys();
    if (!past(deadline) && (pressed & (cUi::KEY_UP | cUi::KEY_DOWN))) {
        const long before = courses->getCursor();
        if (pressed & cUi::KEY_UP)
            courses->prev();
        else
            courses->next();
        if (courses->getCursor() != before) {
            // A real move lifts the opening lock, since the player is evidently choosing. The
            // return keeps a decide press in the same tick from taking the course just reached; if
            // the cursor could not move, the decision is still checked.
            decideLock = now;
            if (cVeloCourseSelectSubPack* sub = subPack())
                sub->setCourseCursor(courses->getCursor());
            seq_common::playEffect("SE:CURSOR_MOVE");
            return;
        }
    }
    if (past(decideLock) && ((pressed & kRS_DECIDE) || past(deadline))) {
        decideCourse();
        return;
    }
    warn();
}

// Turns the course under the cursor into a rival list and starts loading its layout. It can also
// leave the state unchanged, when that course turns out to have no available rival.
void seqRivalSelect::decideCourse()
{
    const int32_t now = cTimer::now();
    seq_common::lampsOff();
    // With 4000 ms left the rival step gets a new 10000 ms and the warning starts afresh; with
    // 15000 ms left the deadline stands.
    if (extension || deadline - now <= kRIVAL_MS - 1) {
        extension = true;
        deadline = now + kRIVAL_MS;
        warning.restart();
    }
    const long cursor = courses->getCursor();
    if (!anyCourseOpen()) {
        // A rival table that offers nothing would hold the screen for ever.
        nuvo::Platform::printf("[seqRivalSelect] no course offers a rival; the selection ends\n");
        result = -1;
        changeState(STATE_END);
        return;
    }
    // Safe to index only after the test above, which has shown that the list has items.
    chosenCourse = courseIndex[size_t(cursor)];
    delete rivalList;
    rivalList = new RivalCharacterSelecter;
    const cRivalDB* db = cRivalDB::_pInstance;
    const cPlayerData* player = seqStoryMode::playerRecord();
    const std::vector<const cRivalData*>& available = rivalsByCourse[chosenCourse];
    if (db) {
        // Every rival of the course is listed, but those missing from the available list are added
        // disabled. The match is by address, which works because both loops walk the same records.
        for (const cRivalData& rival : db->records) {
            if (int32_t(rival.courseCode & 0xFFu) != chosenCourse)
                continue;
            char label[64];
            const long battle = player ? player->rivalBattle.getResult(rival.sectionName) : 0;
            std::snprintf(label, sizeof label, "%s [%c]", rival.name, resultMark(battle));
            bool open = false;
            for (const cRivalData* a : available)
                open = open || a == &rival;
            rivalList->addItem(label, const_cast<cRivalData*>(&rival), open);
        }
    }
    // The course is disabled and the cursor moved on. The state stays as it is, so the player can
    // decide again from the new position.
    if (available.empty()) {
        courses->getItem(cursor)->enable = false;
        courses->next();
        delete rivalList;
        rivalList = nullptr;
        return;
    }
    rivalList->selectFirstEnable();
    if (cVeloEntryPack* entry = rsEntryPack())
        entry->setHeadLineName(24, false);
    if (cVeloCourseSelectSubPack* sub = subPack()) {
        sub->requestLoadRival(uint32_t(chosenCourse));
        sub->decideCourseVIRA();
    }
    changeState(STATE_WAIT_RIVAL);
    seq_common::playEffect("SE:KETTEI_NORM");
}

// Moves through the rivals with the left and right select keys, previewing each one's race music,
// and takes the current rival on a decide key or at the deadline. Unlike the course step it has no
// opening lock.
void seqRivalSelect::tickRival()
{
    if (stateCount == 0) {
        nuvo::Platform::printf("[seqRivalSelect] the rivals of course %d take the buttons, %d ms "
                               "left\n", int(chosenCourse), int(deadline - cTimer::now()));
        seq_common::setLamps(kRIVAL_LAMPS);
        music->start(1);
        const cRivalData* current = rivalList->getCurrent()->data;
        if (current && current->rivalId != 0xFFFFFFFFu)
            music->changePreset(current->raceBgmIndex);
    }
    const uint32_t pressed = seq_common::pressedKeys();
    if (!past(deadline)) {
        const long before = rivalList->getCursor();
        if (pressed & cUi::KEY_RIGHT_SELECT)
            rivalList->next();
        if (pressed & cUi::KEY_LEFT_SELECT)
            rivalList->prev();
        music->tick();
        // Comparing positions means a press that leaves the cursor in place makes no sound and
        // does not block a decision in this tick; a real move does.
        if (rivalList->getCursor() != before) {
            seq_common::playEffect("SE:CURSOR_MOVE");
            if (cVeloCourseSelectSubPack* sub = subPack())
                sub->setRivalCursor(rivalList->getCursor());
            if (const cRivalData* current = rivalList->getCurrent()->data)
                music->changePreset(current->raceBgmIndex);
            return;
        }
    } else {
        music->tick();
    }
    if ((pressed & kRS_DECIDE) || past(deadline)) {
        const cRivalData* current = rivalList->getCurrent()->data;
        // An item without a rival record gives -1, the same code as an ended selection.
        chosenRival = current ? int32_t(current->rivalId) : -1;
        nuvo::Platform::printf("[seqRivalSelect] %s chosen %s\n",
                               current ? current->sectionName : "no rival",
                               (pressed & kRS_DECIDE) ? "by the button" : "as the time ran out");
        changeState(STATE_FADE);
        music->stop();
        seq_common::lampsOff();
        if (cVeloManager* layouts = cVeloManager::get()) {
            layouts->FadeOut(30);
            // The layout manager gets the course index and the cursor's position in the rival
            // list, not the rival's id.
            layouts->setRival(chosenCourse, rivalList->getCursor());
        }
        seq_common::playEffect("SE:KETTEI_NORM");
        return;
    }
    warn();
}

// The first tick shows the message and reuses the shared deadline for its 3 s; onUpdate leaves the
// deadline alone in this state, and when it passes the screen ends with -1.
void seqRivalSelect::tickIncoming()
{
    if (stateCount == 0) {
        if (cVeloManager* layouts = cVeloManager::get()) {
            layouts->FadeReset();
            if (cVeloMessageDialog* message = layouts->messageDialog) {
                message->set(rscDialogMessages::found_opponent());
                message->start();
            }
        }
        seq_common::playEffect("SE:RIVAL_FOUND");
        deadline = cTimer::now() + kINCOMING_MS;
        seq_common::lampsOff();
        return;
    }
    if (past(deadline)) {
        result = -1;
        changeState(STATE_END);
    }
}

void seqRivalSelect::onExit(void*)
{
    if (timeLeft) {
        disposeTimeLeft(timeLeft);
        timeLeft = nullptr;
    }
    guide.release();
    delete courses;
    courses = nullptr;
    delete rivalList;
    rivalList = nullptr;
    const cGameSession* session = cGameSession::_pInstance;
    // The chosen music must reach the race before the selector is deleted below; -1 is passed if
    // there was none.
    if (cRace* race = session ? session->getRace() : nullptr)
        race->setMusicIndex(music ? int32_t(music->getBGMIndex()) : -1);
    delete music;
    music = nullptr;
    // The sub-pack and the entry pack are reached through the pack manager, so they are closed
    // before the current pack is destroyed.
    if (cVeloCourseSelectSubPack* sub = subPack()) {
        sub->endRival();
        sub->endCourseSelectVIRA();
    }
    if (cVeloEntryPack* entry = rsEntryPack())
        entry->endCourseSelect();
    if (cVeloPackManager* packs = cVeloPackManager::get()) {
        packs->destroyCurrent();
        packs->resetCurrent();
    }
}
