/*
 * Runs one time-attack race from the start camera to the storing of its result. onTick passes each
 * frame to the handler of the current state and then ticks the race itself, which comes from the
 * game session. The states normally go from set-up through the start camera and the countdown to
 * the race and a short wait at its end. A new record adds a report state that waits for the
 * ranking checks, and an incoming match leaves by a branch of its own. The outcome goes into
 * seqTimeAttackMode::run, which outlives this screen, and waits are measured on the race's clock,
 * not on wall time.
 */
#include "seq/timeattack/seqTARace.h"

#include <cstdio>
#include <cstring>

#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cRanker.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "carmodel/model/cCarModel.h"
#include "core/nuvoset/Platform.h"
#include "course/cCourse.h"
#include "media/audio/caPlay.h"
#include "media/audio/caUtil.h"
#include "net/cNetStatMonitor.h"
#include "net/cQuarnetWrapper.h"
#include "platform/soundkit/adx_talk.h"
#include "player/cCardIF.h"
#include "player/cGameConfig.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/cPlayerDB.h"
#include "player/cPlayerData.h"
#include "player/cPlayerDataManager.h"
#include "player/database/cCarDB.h"
#include "player/database/cCourseDB.h"
#include "race/RaceSound.h"
#include "race/base/cRace.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "race/record/cTimeRecord.h"
#include "race/view/cBackViewCamera.h"
#include "race/view/cOnboardCamera.h"
#include "render/cRenderer.h"
#include "seq/common/ModeScreen.h"
#include "seq/common/RaceStart.h"
#include "seq/entry/EntrySupport.h"
#include "seq/ranking/cRankingUpdater.h"
#include "seq/timeattack/TimeAttackRules.h"
#include "seq/timeattack/seqTAResult.h"
#include "seq/timeattack/seqTimeAttackMode.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/race/HudCounter.h"
#include "ui/race/cVelo2DRightBlock.h"
#include "ui/race/cVeloGamePack.h"
#include "ui/race/cVeloStart.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/rscDialogMessages.h"

namespace {

cCameraChannel* taChannel()
{
    cCameraInterface* cameras = cCameraInterface::_pInstance;
    return cameras ? cameras->getMainChannel() : nullptr;
}

cGameConfig* taConfig()
{
    const cGameSession* session = cGameSession::_pInstance;
    return session ? session->getGameConfig() : nullptr;
}

cPlayerData* taRecord()
{
    const cGameSession* session = cGameSession::_pInstance;
    const cPlayerDataManager* manager = session ? session->getPlayerDataManager() : nullptr;
    return manager ? manager->current : nullptr;
}

// A race that names no player, by a negative index, is treated as having the player in slot 0.
int32_t taPlayerIndex(const cRace* race)
{
    return race && race->getPlayerIndex() >= 0 ? race->getPlayerIndex() : 0;
}

// Returns null for a slot number outside the garage and for an empty slot, so callers need only
// one test before they use the car.
const cCarSpec* currentCar(const cPlayerData* record)
{
    if (!record)
        return nullptr;
    const int32_t slot = record->garage.currentCar;
    if (slot < 0 || slot >= cGarage::kNUM_SLOTS || record->garage.cars[slot].isEmpty())
        return nullptr;
    return &record->garage.cars[slot];
}

// A ranking entry as a reference: its total and the splits the course has, the last section
// (at the goal) the rest of the total.
void fillReference(seqTARace::Reference& out, uint32_t total, const uint32_t* splits,
                   int32_t sections)
{
    // Everything starts as "no time", so each early return leaves a reference that shows no false
    // values. This is also why a null splits pointer is allowed with a total of 0: it is never
    // read.
    for (int32_t& s : out.section)
        s = int32_t(hud::kNO_TIME);
    out.total =
        total > 0 && total < uint32_t(hud::kNO_TIME) ? int32_t(total) : int32_t(hud::kNO_TIME);
    if (out.total == int32_t(hud::kNO_TIME) || sections <= 0)
        return;
    // The last section has no stored split. With 3 sections two splits are copied, limited to the
    // kSECTIONS an entry can hold.
    const int32_t shownSplits =
        sections - 1 < int32_t(cRanker::kSECTIONS) ? sections - 1 : int32_t(cRanker::kSECTIONS);
    // The sum is 64 bits wide and takes the raw splits, not the capped ones. A split holding a
    // no-time value or more therefore pushes the sum above the total, and the last section below
    // stays without a time.
    int64_t sum = 0;
    for (int32_t i = 0; i < shownSplits; ++i) {
        out.section[i] =
            int32_t(splits[i] < uint32_t(hud::kNO_TIME) ? splits[i] : uint32_t(hud::kNO_TIME));
        sum += splits[i];
    }
    // A total of 180000 with splits of 60000 and 58000 gives 62000 for the third section. Splits
    // that add up to more than the total would give a negative rest and are not used.
    if (sections - 1 < 4 && sum <= int64_t(out.total))
        out.section[sections - 1] = int32_t(int64_t(out.total) - sum);
}

} // namespace

seqTARace::~seqTARace()
{
    // A check still in flight would write into this screen's descriptors.
    settleJobs();
}

void seqTARace::makeName()
{
    setName("TARace");
}

int32_t seqTARace::raceClock() const
{
    return race ? race->getActorClock() : 0;
}

// Looked up on each call and not kept, because tickInitialize replaces the current pack and onExit
// destroys it. The result is null when there is no pack or the current one is not a game pack, so
// callers test it.
cVeloGamePack* seqTARace::pack() const
{
    cVeloPackManager* packs = cVeloPackManager::get();
    return packs ? dynamic_cast<cVeloGamePack*>(packs->getCurrent(cVeloPackManager::AP_GAME))
                 : nullptr;
}

// Both descriptors are members of this screen and are handed by address to the player database, so
// they must be settled before the screen goes away. It is called from onExit and again from the
// destructor, which covers a screen destroyed without its exit.
void seqTARace::settleJobs()
{
    entry_support::settleQueueJob(netJob);
    entry_support::settleQueueJob(shopJob);
}

void seqTARace::onCreate(void*)
{
    // -1 means "no camera in the channel". onChangeView and onExit test for it, so the slots must
    // hold it before anything can fail.
    onboardSlot = chaseSlot = -1;
    viewCount = 0;
    exitCode = 0;
    atGoal = false;
    startAura = race_start::sStartAura{};
    const cGameSession* session = cGameSession::_pInstance;
    race = session ? session->getRace() : nullptr;
    changeState(STATE_INITIALIZE);
}

void seqTARace::onTick(void*)
{
    // A missing race is noticed here and not in onCreate: the first tick ends the run with 0, and
    // no handler has to test the pointer.
    if (!race) {
        nuvo::Platform::printf("[seqTARace] no race; the run ends\n");
        result = 0;
        kill();
        return;
    }
    switch (state) {
    case STATE_INITIALIZE:
        tickInitialize();
        break;
    case STATE_BEFORE_START:
        tickBeforeStart();
        break;
    case STATE_STANDING:
        tickStanding();
        break;
    case STATE_RACE:
        tickRace();
        break;
    case STATE_END:
        tickEnd();
        break;
    case STATE_INCOMING:
        tickIncoming();
        break;
    case STATE_REPORT:
        tickReport();
        break;
    case STATE_FINISH:
        result = exitCode;
        kill();
        break;
    default:
        break;
    }
    ++stateCount;
    // The race is ticked after the state handler, so a clock or state set by the handler already
    // applies to this frame's tick.
    race->tick();
}

// Fills the four times shown for comparison. All of them are cleared first, so a missing backup,
// an empty table or an unknown car leaves the entries concerned without a time and the others
// intact.
void seqTARace::buildReferences(Reference (&out)[4], const cRecordData* ownBest, uint32_t code,
                                uint16_t carId, int32_t sectionCount, bool newRecordOnRace)
{
    for (Reference& r : out)
        fillReference(r, 0, nullptr, 0);
    // The signed test rejects a time of 0 and one with its top bit set, neither of which is a
    // usable best.
    const bool bestValid = ownBest && !ownBest->isEmpty() && int32_t(ownBest->time) > 0;
    const int64_t bestTotal = bestValid ? int64_t(ownBest->time) : kNO_BEST_MS;
    if (bestValid)
        fillReference(out[REF_OWN_BEST], ownBest->time, ownBest->details, sectionCount);
    cSystem* machine = cSystem::_pInstance;
    cBackup* backup = machine ? machine->getBackup() : nullptr;
    if (!backup)
        return;
    // Copies under the backup's lock: a ranking download may be writing the tables.
    // The first places: after a new record on this race the table predates it.
    const struct
    {
        int32_t reference;
        long mode;
    } firsts[] = {{REF_NATIONAL, 0}, {REF_SHOP, 1}};
    for (const auto& first : firsts) {
        cRanker table[sRankingStore::kTEN_BEST];
        if (!backup->copyTenBest(first.mode, code, table) || !table[0].isValid())
            continue;
        // With a table leader of 96000 and an own best of 95000 set on this race, the player's
        // time stands in as the first place. Without a new record on this race the table is taken
        // as it is, even if the own best is lower.
        if (newRecordOnRace && bestValid && bestTotal < int64_t(table[0].totalTime))
            fillReference(out[first.reference], ownBest->time, ownBest->details, sectionCount);
        else
            fillReference(out[first.reference], table[0].totalTime, table[0].sectionTime,
                          sectionCount);
    }
    cRanker cars[sRankingStore::kCAR_BEST];
    if (carId == cRecordData::kNO_CAR || !backup->copyCarBest(0, code, cars))
        return;
    // The first valid entry for the player's car is used and the search stops there.
    for (const cRanker& entry : cars)
        if (entry.isValid() && entry.carId == carId) {
            fillReference(out[REF_NATIONAL_CAR], entry.totalTime, entry.sectionTime, sectionCount);
            break;
        }
}

void seqTARace::tickInitialize()
{
    cGameSession* session = cGameSession::_pInstance;
    const cCourse* course = race->getCourse();
    sTimeAttackRun& run = seqTimeAttackMode::run;
    // The course in the race decides the code. The mode's own code is only the fallback, and it is
    // then brought into line so that both agree afterwards.
    courseCode = course ? uint32_t(course->getCourseCode()) : run.courseCode;
    run.courseCode = courseCode;
    // Results of the previous run are cleared. newRecordOnRace is deliberately not among them: it
    // carries over from an earlier run on this race and is read below by buildReferences.
    run.endReason = -1;
    run.newRecord = false;
    run.record.init();
    const cCourseDB* courses = cCourseDB::_pInstance;
    const cCourseData* record = courses ? courses->get(int32_t(courseCode & 0xFFu)) : nullptr;
    // With no database record the section count is 0, and the references then show totals without
    // section times.
    sections = record ? seqTAResult::sectionsOf(*record) : 0;

    // The old pack has to go before the game pack is made current, and pack() is asked only
    // afterwards, or it would return the previous screen's pack or null.
    if (cVeloPackManager* packs = cVeloPackManager::get()) {
        packs->destroyCurrent();
        packs->resetCurrent();
        packs->setCurrent(cVeloPackManager::AP_GAME);
    }
    cVeloGamePack* game = pack();
    if (game) {
        game->initialize(3);
        game->initRace(sections);
    }

    cActor* player = race->getActor(taPlayerIndex(race));
    if (cCameraChannel* channel = taChannel()) {
        auto* chase = new cBackViewCamera;
        auto* onboard = new cOnboardCamera;
        if (player) {
            // The cameras keep pointers into the actor's live state and to the course's collision,
            // so they follow the car without being updated from here. They must not outlast
            // either, which is why onExit removes them before it calls race->exit().
            chase->target = &player->currentCarState;
            onboard->target = &player->currentCarState;
        }
        chase->collision = onboard->collision = course ? course->getCollision() : nullptr;
        chaseSlot = int32_t(channel->add(chase));
        // A negative slot means the channel did not take the camera, so it is still ours to
        // delete. The other camera is kept and remains usable on its own.
        if (chaseSlot < 0)
            delete chase;
        onboardSlot = int32_t(channel->add(onboard));
        if (onboardSlot < 0)
            delete onboard;
        if (chaseSlot >= 0)
            channel->setCurrent(chaseSlot);
    }

    cPlayerData* data = session && session->getPlayer() ? taRecord() : nullptr;
    const cCarSpec* car = currentCar(data);
    const cRecordData* best = data ? cTimeRecord(data).getRecord(courseCode) : nullptr;
    buildReferences(references, best, courseCode, car ? car->carId : cRecordData::kNO_CAR, sections,
                    run.newRecordOnRace);
    // The display gets its own copy of the references, so it does not depend on this screen's
    // memory.
    if (game && game->rightBlock)
        for (int32_t k = 0; k < 4; ++k) {
            game->rightBlock->references[k].total = references[k].total;
            for (int32_t s = 0; s < 4; ++s)
                game->rightBlock->references[k].section[s] = references[k].section[s];
        }

    race->setClock(race->getStartTime(), raceClock() + kSTART_CAMERA_OFFSET);
    race->setState(cRace::RACE_STATE_READY);
    if (cRenderer* renderer = cRenderer::_pInstance) {
        renderer->setEnableGammaControl(true);
        renderer->setEnableDrawBackMirror(false);
    }
    if (player && player->carModel)
        player->carModel->setEnableDrawBackMirrorModel(false);
    race->raceReady();
    race->setEnableUseSameSpecularMap(true);

    if (cSystem* machine = cSystem::_pInstance) {
        // The choice is counted when the run starts, so an aborted run counts too. For code
        // 0x01100003 the course is 3, the first two flags are true and the last is false, as
        // nothing is set from bit 28 up.
        if (cBookKeeping* books = machine->getBookKeeping())
            books->incChooseCourseTA(long(courseCode & 0xFFu), ((courseCode >> 20) & 0xFu) == 1,
                                     ((courseCode >> 24) & 0xFu) == 1, (courseCode >> 28) != 0);
        if (cBackup* backup = machine->getBackup())
            backup->update();
    }

    // The aura effect is played only if the display accepted an aura for this player. tickStanding
    // fades it later and onExit stops it.
    if (game
        && game->setEnableDrawAura(taPlayerIndex(race), session ? session->getPlayer() : nullptr))
        race_start::playAura(*race, startAura);

    if (game && game->rightBlock && session && session->getPlayer())
        race_start::fillDriverBlock(*game->rightBlock, *session->getPlayer(), car,
                                    session->getPlayer()->data.driverClass.classNo);
    if (game)
        game->onBeforeStart();
    changeState(STATE_BEFORE_START);
}

void seqTARace::tickBeforeStart()
{
    cVeloGamePack* game = pack();
    const cPlayerData* data = taRecord();
    // Filled on each frame while the start camera runs, ahead of the early return below, so the
    // panel is up to date however long the camera takes.
    if (game && game->getVeloStart() && data) {
        const cSystem* machine = cSystem::_pInstance;
        race_start::fillPlayerStart(*game->getVeloStart(), *data, machine && !machine->isEnglish());
    }
    // Without a game pack there is no start camera to wait for, and the run goes straight to the
    // countdown.
    if (game && !game->isStartCameraDead())
        return;
    const cGameConfig* config = taConfig();
    if (game)
        game->onDrawStanding(config && config->getDisplayMode() == 1);
    // The start is set again from the present clock, because the start camera ends by its own
    // signal and not at a time known in advance. The countdown therefore has its full
    // kSTANDING_MS.
    race->setClock(race->getStartTime(), raceClock() + kSTANDING_MS);
    if (game)
        for (long i = 0; i < race->getActorCount(); ++i)
            game->setEnableDrawAura(i, false);
    // The view saved in the player's configuration is restored with a blend of 0, a direct cut, so
    // the countdown does not begin in the middle of a camera move.
    viewCount = config ? int32_t(config->getView()) : 0;
    onChangeView(viewCount, 0);
    changeState(STATE_STANDING);
}

// Shared by the countdown and the race, so the view and the comparison times can be changed in
// both.
void seqTARace::viewAndTimeKeys()
{
    const uint32_t pressed = seq_common::pressedKeys();
    const cCameraChannel* channel = taChannel();
    // A press during a running blend is dropped, not queued. Otherwise viewCount would move on and
    // a new blend would start from a camera that has not arrived yet.
    if ((pressed & cUi::KEY_VIEW_CHANGE) && !(channel && channel->isInterpolating())) {
        ++viewCount;
        onChangeView(viewCount, kVIEW_BLEND_MS);
    }
    if (cVeloGamePack* game = pack()) {
        if (pressed & cUi::KEY_LEFT_BUTTON)
            game->setTATimeTypeLeft();
        if (pressed & cUi::KEY_RIGHT_BUTTON)
            game->setTATimeTypeRight();
    }
}

void seqTARace::tickStanding()
{
    race_start::fadeAura(startAura);
    // The time left before the start, in clock units: positive during the countdown, zero or less
    // once the race is on.
    const int32_t toStart = race->getTimeOffset() - raceClock();
    if (toStart <= kSTANDING_LAMPS_MS) {
        // standingLamps makes this a single switch-on, although the condition holds on each later
        // frame of the countdown. The keys start to work in the same frame as their lamps.
        if (!standingLamps) {
            standingLamps = true;
            seq_common::setLamps(0, kSTANDING_LAMP_MASK);
        }
        viewAndTimeKeys();
    }
    if (toStart <= 0)
        changeState(STATE_RACE);
}

void seqTARace::tickRace()
{
    const cGameSession* session = cGameSession::_pInstance;
    // An incoming match is looked for only if the session has a game option set. Its effect is
    // seen below, as a race that has ended with the session reporting a match.
    if (session && session->getOption() != cGameSession::GAME_OPTION_NONE)
        race->checkIncomingMatch();
    cVeloGamePack* game = pack();
    // The goal is tested before the other ending, and atGoal is remembered because tickEnd runs
    // much later and reports a goal by this flag, not by the race's state.
    if (race->getState() == cRace::RACE_STATE_GOAL) {
        atGoal = true;
        endTime = raceClock() + kEND_WAIT_MS;
        if (game)
            game->onFinish(race);
        seq_common::playMusic("SONG:WIN");
        seq_common::lampsOff();
        changeState(STATE_END);
        return;
    }
    if (race->getState() == cRace::RACE_STATE_END) {
        // The same race state covers a time-up and an interruption, and the session tells them
        // apart. Only the interruption goes to STATE_INCOMING, which bypasses tickEnd and so
        // stores no time.
        if (session && session->isIncomingMatch()) {
            nuvo::Platform::printf(
                "[seqTARace] an incoming match ends the run: the found-opponent dialog "
                "for %d ms\n",
                int(kINCOMING_END_MS));
            endTime = raceClock() + kINCOMING_END_MS;
            seq_common::playEffect("SE:RIVAL_FOUND");
            seq_common::lampsOff();
            changeState(STATE_INCOMING);
        } else {
            endTime = raceClock() + kEND_WAIT_MS;
            if (game)
                game->onResult(cVeloGamePack::RESULT_ABORTED, race);
            seq_common::playMusic("SONG:TIME_UP");
            seq_common::lampsOff();
            changeState(STATE_END);
        }
        return;
    }
    viewAndTimeKeys();
    // The held word already holds the keys that went down in this frame: both at once count.
    const cGameConfig* config = taConfig();
    const uint32_t pressed = seq_common::pressedKeys();
    const uint32_t held = seq_common::heldKeys();
    // Either key may come first. If START is held and VIEW CHANGE goes down, the second half
    // matches. Requiring a new press of one of them keeps two keys that are merely still held from
    // ending the run.
    const bool together = ((pressed & cUi::KEY_START) && (held & cUi::KEY_VIEW_CHANGE))
                          || ((pressed & cUi::KEY_VIEW_CHANGE) && (held & cUi::KEY_START));
    if (config && config->getRaceOption() && together && race->getState() == cRace::RACE_STATE_RACE)
        race->timeLimit().timeLeft = -1; // ends as a time-up
}

// Updates two sets of records: the one kept for the current car in the garage and the player's own
// through cTimeRecord. The returned value is the answer of the second alone, so a better time for
// the car does not by itself make the run a new record.
bool seqTARace::storeRun(cPlayerData& player, uint32_t code, const cRecordData& record)
{
    const long index = cPlayerData::raceIndex(code);
    const int32_t car = player.garage.currentCar;
    // Both indices are checked because they address a two-dimensional table, by car slot and by
    // race.
    if (index >= 0 && index < cGarage::kNUM_RECORDS && car >= 0 && car < cGarage::kNUM_SLOTS) {
        cRecordData& own = player.garage.records[car][index];
        // A slower or an equal time leaves the stored record in place; an empty record or one
        // without a positive time is replaced by whatever was driven.
        if (own.isEmpty() || int32_t(own.time) <= 0 || record.time < own.time)
            own = record;
    }
    if (index < 0)
        nuvo::Platform::printf(
            "[seqTARace] course code 0x%08x has no record slot; nothing stored\n", unsigned(code));
    return cTimeRecord(&player).updateRecord(code, &record);
}

// Starts the ranking checks for a new record. They run on while the screen ticks, and tickReport
// waits for both descriptors to settle.
void seqTARace::startChecks(cPlayerData& player)
{
    netJob.reset();
    shopJob.reset();
    // Remembers whether the network check was really started, so that tickReport does not take an
    // unused descriptor for a failed request.
    netJobStarted = false;
    cPlayerDB* db = cPlayerDB::_pInstance;
    const cGameSession* session = cGameSession::_pInstance;
    const bool pending = session && (session->getFlags() & 0x80000000u) != 0;
    // The network check needs the database, a usable network link and the session flag in the top
    // bit to be clear. The shop check below depends on the database alone.
    if (db && !pending && cRankingUpdater::currentLinks().network) {
        db->checkTARanking(&netJob, &player, courseCode);
        netJobStarted = true;
    } else if (const cNetStatMonitor* monitor = cNetStatMonitor::_pInstance) {
        // Which condition kept the record from the network ranking: a run that should have
        // been ranked is otherwise told from one that could not be only by the missing rank.
        nuvo::Platform::printf("[seqTARace] no network ranking check: link %d, shop confirmed %d, "
                               "shop link %d, service %d, database server %d, servers left %d\n",
                               int(monitor->isLinkUp()), int(!monitor->bStoreNotConfirmed.load()),
                               int(monitor->isStoreLinkUsable()),
                               int(monitor->isQuarnetAuthorized()),
                               int(monitor->bDBServerAlive.load()), int(pending));
    }
    if (db)
        db->checkLocalTARanking(&shopJob, &player, courseCode);
}

// Settles the finished run: it names the reason, decides whether the run counts, and stores it.
// Runs that do not count and runs without a new record end the screen here with 0; only a new
// record goes on to the ranking checks.
void seqTARace::tickEnd()
{
    if (raceClock() - endTime <= 0)
        return;
    race->raceOver();
    sTimeAttackRun& run = seqTimeAttackMode::run;
    const cGameSession* session = cGameSession::_pInstance;
    const bool card = session && session->getCardMode() != cGameSession::CARD_MODE_NONE;
    // A race that ended without giving a reason is taken as a time-up, so from here on endReason
    // names a real cause and no longer the -1 set by tickInitialize.
    run.endReason = atGoal ? int32_t(cRace::ABORT_REASON_GOAL)
                           : (race->getAbortReason() == cRace::ABORT_REASON_NONE
                                  ? int32_t(cRace::ABORT_REASON_TIME_UP)
                                  : int32_t(race->getAbortReason()));
    nuvo::Platform::printf("[seqTARace] the run ended: reason %d%s\n", int(run.endReason),
                           atGoal ? " (goal)" : "");
    cPlayerData* player = taRecord();
    if (!ta_rules::isRecordedRun(card, run.endReason) || !player) {
        exitCode = 0;
        result = 0;
        kill();
        return;
    }
    const cCarSpec* car = currentCar(player);
    const cRace::sActorRecord* times = race->getActorRecord(taPlayerIndex(race));
    // Zeroed first, so that a race without a record for the player yields defined section times
    // and not leftovers from the stack.
    uint32_t sectionTimes[cRace::kMAX_SECTIONS] = {};
    if (times)
        std::memcpy(sectionTimes, times->sectionTime, sizeof sectionTimes);
    run.record.init();
    ta_rules::buildRunRecord(run.record, car ? car->carId : cRecordData::kNO_CAR,
                             car && (car->tuning & 0x8000u) != 0, courseCode, sectionTimes,
                             sections);
    // The record must be complete at this point, because storeRun copies it into the player's data
    // and compares its time. startChecks comes later for the same reason: it passes that updated
    // player data on.
    run.newRecord = storeRun(*player, courseCode, run.record);
    nuvo::Platform::printf("[seqTARace] the run's time: %u ms, splits %u %u %u%s\n",
                           unsigned(run.record.time), unsigned(run.record.details[0]),
                           unsigned(run.record.details[1]), unsigned(run.record.details[2]),
                           run.newRecord ? ", a new record" : "");
    // This flag is only set, never cleared here, so a slower run later on the same race still
    // knows that the ranking tables may be out of date.
    if (run.newRecord)
        run.newRecordOnRace = true;
    if (!run.newRecord) {
        exitCode = 0;
        result = 0;
        kill();
        return;
    }
    // A minimum time for showing the new record, even if both checks finish at once.
    endTime = raceClock() + kREPORT_WAIT_MS;
    startChecks(*player);
    changeState(STATE_REPORT);
}

// Shows the found-opponent message until endTime, then leaves with -1. run.endReason keeps the -1
// from tickInitialize, as tickEnd is never reached on this path.
void seqTARace::tickIncoming()
{
    if (stateCount == 0)
        if (cVeloManager* layouts = cVeloManager::get())
            if (cVeloMessageDialog* message = layouts->messageDialog) {
                message->set(rscDialogMessages::found_opponent());
                message->start();
            }
    if (raceClock() - endTime <= 0)
        return;
    if (cVeloManager* layouts = cVeloManager::get())
        if (cVeloMessageDialog* message = layouts->messageDialog)
            message->end();
    race->raceOver();
    exitCode = -1;
    result = -1;
    kill();
}

void seqTARace::tickReport()
{
    if (stateCount == 0)
        if (cVeloGamePack* game = pack())
            game->setBestTimeString();
    // All three conditions must hold: a slow check keeps the screen open beyond kREPORT_WAIT_MS,
    // and quick checks do not shorten it.
    if (!entry_support::isJobSettled(netJob) || !entry_support::isJobSettled(shopJob)
        || raceClock() - endTime <= 0)
        return;
    // Only the network check is counted in the books, and being ranked just in the shop is a
    // normal answer, not an error. The exit code is 0 either way, because the record itself was
    // stored before the checks began.
    if (netJobStarted && entry_support::isJobDone(netJob)) {
        const int32_t code = cCardIF::jobResult(&netJob);
        if (code != cPlayerDB::kRESULT_OK && code != cPlayerDB::kRESULT_SHOP_RANKED) {
            if (cSystem* machine = cSystem::_pInstance) {
                if (cBookKeeping* books = machine->getBookKeeping())
                    books->incNetError(kNET_ERROR_KIND);
                if (cBackup* backup = machine->getBackup())
                    backup->update();
            }
        }
    }
    exitCode = 0;
    changeState(STATE_FINISH);
}

void seqTARace::onChangeView(int32_t view, int32_t blendMs)
{
    // Only the lowest bit selects the view, so viewCount can go on counting: 0 is the chase
    // camera, 1 the onboard camera, 2 the chase camera again.
    const bool inCar = (view & 1) != 0;
    if (race)
        race_start::applyView(*race, inCar);
    if (cVeloGamePack* game = pack())
        game->setMirror(inCar);
    cCameraChannel* channel = taChannel();
    const int32_t cameraSlot = inCar ? onboardSlot : chaseSlot;
    // The car's view and the mirror have been switched by now, so they follow the choice even when
    // the camera for it could not be added.
    if (!channel || cameraSlot < 0)
        return;
    if (blendMs > 0)
        channel->interpolate(cameraSlot, blendMs);
    else
        channel->setCurrent(cameraSlot);
}

void seqTARace::onUpdate(void*)
{
    if (!race)
        return;
    // The actor is told about the view before the race is updated, so that the update already
    // works with this frame's camera.
    race_start::tellActorView(*race, onboardSlot);
    race->update();
}

void seqTARace::onDraw(void*)
{
    // Nothing is drawn before tickInitialize has set up the pack, the cameras and the race.
    if (!race || state == STATE_INITIALIZE)
        return;
    // The race's 2D display is left out during the start camera, the found-opponent message and
    // the report, while the 3D scene is drawn in all of them.
    if (state == STATE_STANDING || state == STATE_RACE || state == STATE_END)
        race->drawVelo2D();
    race->draw();
}

void seqTARace::onExit(void*)
{
    // Goes first, so that no check is still using the descriptors while the rest is taken down.
    settleJobs();
    race_start::stopAura(startAura);
    if (cCameraChannel* channel = taChannel()) {
        if (onboardSlot >= 0)
            channel->remove(onboardSlot);
        if (chaseSlot >= 0)
            channel->remove(chaseSlot);
    }
    onboardSlot = chaseSlot = -1;
    if (cGameConfig* config = taConfig())
        config->setView(uint32_t(viewCount & 1));
    if (race) {
        // Undoes the setting made in tickInitialize before the race is left. The race is not
        // deleted here, as it was only borrowed from the session.
        race->setEnableUseSameSpecularMap(false);
        race->exit();
    }
    if (cRenderer* renderer = cRenderer::_pInstance) {
        renderer->setEnableGammaControl(false);
        renderer->setEnableDrawBackMirror(false);
    }
    if (cVeloPackManager* packs = cVeloPackManager::get()) {
        packs->destroyCurrent();
        packs->resetCurrent();
    }
}
