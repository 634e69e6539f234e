// Fuzz target: the time attack's screens and the ranking boards stepped headless on input. The
// input gives the ranking tables in the backup (raw entries, names without terminators
// included), their update times, the car list, the reachable sources, the operator's continue
// setting and credits, the answers of the mode's screens, and one held and one pressed key word
// per frame; then a race run on the input's section times, race states and keys. Checked: the
// boards stay within their pages, kinds, course variants, 32 cars and ten terminated rows; every
// exit code is one the callers know; a built race's extra start time is the difficulty's
// adjustment in milliseconds, held within an int; the result's rank follows the course's
// thresholds of the run's variant and its comment is the course's scene for that rank; a run is
// recorded only at the goal with a card, as the sum of its sections with at most three splits.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "cabinet/amBackup.h"
#include "cabinet/cBackup.h"
#include "cabinet/cCredit.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "fuzz/FuzzSupport.h"
#include "player/cGameSession.h"
#include "player/database/cCarDB.h"
#include "seq/ranking/cRankingPlayer.h"
#include "seq/ranking/cRankingUpdater.h"
#include "seq/ranking/seqUpdateRankTable.h"
#include "seq/timeattack/seqTAContinue.h"
#include "seq/timeattack/seqTACondSelect.h"
#include "seq/timeattack/seqTARace.h"
#include "seq/timeattack/seqTAResult.h"
#include "seq/timeattack/TACommentTable.h"
#include "player/cPlayerData.h"
#include "player/cPlayerDataManager.h"
#include "player/database/cCourseDB.h"
#include "player/database/cGameDB.h"
#include "race/base/cRace.h"
#include "race/record/cTimeRecord.h"
#include "car/cActor.h"
#include "seq/timeattack/seqTimeAttackMode.h"

namespace {

using fuzzsupport::check;

struct Input : fuzzsupport::ByteReader
{
    using ByteReader::ByteReader;

    void bytes(void* out, size_t n) { fill(static_cast<char*>(out), n); }
};

struct StateFolder
{
    StateFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/time_attack_fuzz_XXXXXX";
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~StateFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

class InputCarDB : public cCarDB
{
public:
    int prepare() override { return 0; }
};

class InputCredit : public cCredit
{
public:
    Input* in = nullptr;
    bool isEnough() override { return (in->byte() & 7) == 0; }
    bool isFreePlay() override { return (in->byte() & 3) == 0; }
    int32_t getCoinCost(bool, CREDIT_MODE) override { return int32_t(in->byte() % 4); }
    int32_t getCoins() override { return int32_t(in->byte() % 8); }
    void displayCreditInfo(unsigned long, bool) override {}
    void setCreditParam() override {}
    void execute() override {}
};

cRankingUpdater::Links g_links;
std::deque<long> g_codes;

class Ending : public cSequence
{
public:
    void onTick(void*) override
    {
        result = g_codes.empty() ? 0 : int32_t(g_codes.front());
        if (!g_codes.empty())
            g_codes.pop_front();
        kill();
    }
    void makeName() override { setName("Ending"); }
};
cSequence* makeEnding(seqTimeAttackMode&) { return new Ending; }

class Parent : public cSequence
{
public:
    int ended = 0;
    long code = 0;
    void childTerminationHandler(long, long c) override
    {
        ++ended;
        code = c;
    }
    void makeName() override { setName("FuzzParent"); }
};

struct InputRules : cGameDB
{
    void prepare() override {}
};

uint32_t g_engine = 0;

// Runs a screen under the parent until it ends or the frames run out, on the input's keys.
void runScreen(cSequenceManager& manager, Parent* parent, int32_t parentSlot, cSequence* screen,
               Input& in, cUi& ui, uint32_t& clock, int frames)
{
    parent->ended = 0;
    manager.regist(screen, parentSlot);
    for (int f = 0; f < frames && parent->ended == 0; ++f) {
        const uint32_t step = 1 + in.byte() % 250;
        clock += step;
        g_engine += step;
        cTimer::advanceFrame(clock);
        ui._ulTrigger = in.more() ? in.u32() : 0;
        ui._ulStatus = ui._ulTrigger & in.u32();
        manager.routine(false);
    }
}

void checkBoard(const cRankingPlayer& p)
{
    check(p.state >= cRankingPlayer::STATE_NONE && p.state <= cRankingPlayer::STATE_TERMINATED);
    check(p.page >= 0 && p.page < cRankingPlayer::kPAGES);
    check(p.kind == 0 || p.kind == 1);
    check(cRankingPlayer::idxCourse >= 0 && cRankingPlayer::idxCourse < cRankingPlayer::kCOURSES);
    check(p.carCount >= 0 && p.carCount <= cRankingPlayer::kMAX_CARS);
    check(std::memchr(p.board.date, 0, sizeof p.board.date) != nullptr);
    for (const cRankingBoard::Row& row : p.board.rows)
        check(std::memchr(row.entry.name, 0, sizeof row.entry.name) != nullptr
              || row.kind != cRankingBoard::ROW_RANKER);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const StateFolder folder;
    if (folder.path.empty() || amBackupInit(folder.path.c_str()) != AM_BACKUP_OK || size > 8192)
        return 0;
    amBackupSetDeferredSync(true);
    Input in{data, size};
    auto machine = std::make_unique<cSystem>();
    cBackup::_bResident = true;
    machine->getBackup()->create();
    auto owned = std::make_unique<InputCredit>();
    owned->in = &in;
    machine->setCredit(std::move(owned));
    machine->_config._nContinueEnable = int32_t(int8_t(in.byte()));
    cSystem::_pInstance = machine.get();
    cTimer timer;
    cTimer::_pInstance = &timer;
    cUi ui;
    cUi::pInstance = &ui;
    uint32_t clock = 1000;
    cTimer::advanceFrame(clock);

    // Tables: a few entries of chosen variants, raw.
    cBackup& backup = *machine->getBackup();
    for (int n = in.byte() % 16; n > 0; --n) {
        const long mode = in.byte() % 3; // 2 is no mode
        const uint32_t code = in.u32();
        const uint8_t slot = in.byte();
        cRanker* entry = (slot & 0x80) ? backup.getCarBestRecordByIndex(mode, code, slot & 0x3F)
                                       : backup.getTenBestRecord(mode, code, slot & 0x0F);
        if (entry)
            in.bytes(entry, sizeof *entry);
        backup.setTenBestUpdateTime(mode, code, in.u32());
        backup.setCarBestUpdateTime(mode, code, in.u32());
    }
    InputCarDB cars;
    for (int m = in.byte() % 4; m > 0; --m) {
        sCarMaker maker;
        maker.cars.resize(in.byte() % 24);
        for (cCarData& car : maker.cars)
            car.carFlags = in.byte() & 1;
        cars.makers.push_back(std::move(maker));
    }
    cars.makerCount = int32_t(in.byte() % 6); // may claim more makers than exist
    cCarDB::_pInstance = &cars;
    const uint8_t links = in.byte();
    g_links = {(links & 1) != 0, (links & 2) != 0};
    cRankingUpdater::setLinkSource([] { return g_links; });
    cRankingPlayer::idxCourse = int32_t(in.byte() % cRankingPlayer::kCOURSES);

    {
        cRankingPlayer player;
        player.initialize(cRankingPlayer::UPDATE_NONE);
        for (int f = 0; f < 120 && in.more(); ++f) {
            clock += 1 + in.byte() % 200;
            cTimer::advanceFrame(clock);
            ui._ulStatus = in.u32();
            player.tick();
            const uint8_t owner = in.byte();
            if (owner & 1)
                check(player.turnOver() <= cRankingPlayer::TURN_PAST_LAST);
            if ((owner & 0xF0) == 0xF0)
                player.end();
            checkBoard(player);
        }
        player.terminate();
        checkBoard(player);
    }

    // The mode with screens that answer from the input, and the continue screen on the input's
    // keys and credits.
    cSequenceManager manager;
    cSequenceManager::_pInstance = &manager;
    cGameSession session;
    session.initialize();
    cGameSession::_pInstance = &session;
    auto* parent = new Parent;
    const int32_t parentSlot = manager.regist(parent, -1);
    for (int n = in.byte() % 12; n > 0; --n)
        g_codes.push_back(long(int8_t(in.byte())));
    seqTimeAttackMode::screens = {&makeEnding, &makeEnding, &makeEnding, &makeEnding};
    manager.regist(new seqTimeAttackMode(int32_t(in.byte() % 4)), parentSlot);
    for (int f = 0; f < 100 && parent->ended == 0; ++f) {
        clock += 16;
        cTimer::advanceFrame(clock);
        manager.routine(false);
    }
    check(parent->ended == 1);
    check(parent->code == 0 || parent->code == -1);
    g_codes.clear();
    seqTimeAttackMode::screens = seqTimeAttackMode::kBUILT;

    runScreen(manager, parent, parentSlot, new seqTAContinue, in, ui, clock, 400);
    check(parent->ended <= 1);
    if (parent->ended)
        check(parent->code >= -1 && parent->code <= 2);
    manager.forceTerminate(parentSlot); // the parent's children end; the parent stays
    for (int i = 0; i < 3; ++i)
        manager.routine(false);

    // Course records, game rules, the run and the player record from the input, then the
    // condition select (without a ranking update) and the result.
    cCourseDB courses;
    courses.records.resize(in.byte() % 8);
    for (cCourseData& course : courses.records) {
        course.courseType = int32_t(int8_t(in.byte()));
        course.checkpointCount = int32_t(int8_t(in.byte()));
        course.lapCount = int32_t(int8_t(in.byte()));
        for (int32_t& t : course.rankTimes)
            t = int32_t(in.u32());
        in.bytes(course.name, sizeof course.name); // maybe unterminated
        course.name[sizeof course.name - 1] = '\0';
        // A section with a comment table entry, or none.
        const uint8_t section = in.byte();
        if ((section & 1) != 0)
            std::snprintf(course.sectionName, sizeof course.sectionName, "%s",
                          ta_comment::defTbl()[(section >> 1) % ta_comment::kCOURSES].sectionName);
        course.modelSets[0].files[0][0] = char(in.byte() & 1);
        course.songForDay = int32_t(in.byte());
    }
    cCourseDB::_pInstance = &courses;
    InputRules rules;
    rules.setting = std::make_unique<sGameSetting>();
    rules.setting->raceBonus = int32_t(in.u32());
    rules.setting->taFinishBonus = int32_t(in.u32());
    rules.setting->taRecordBonus = int32_t(in.u32());
    rules.setting->courseTimes.resize(courses.records.size() * sGameSetting::kCONDITIONS);
    for (sCourseTimeSetting& times : rules.setting->courseTimes)
        for (int32_t& a : times.diffAdjust)
            a = (in.byte() & 1) ? int32_t(in.u32()) : int32_t(int8_t(in.byte()));
    const uint8_t difficulty = in.byte(); // mostly 0 to 5, else any
    machine->_config._nGameDifficulty =
        (difficulty & 0x80) != 0 ? int32_t(int8_t(difficulty)) : int32_t(difficulty % 6);
    cGameDB::_pInstance = &rules;
    session.setCardMode(cGameSession::CARD_MODE(in.byte() % 3));
    if (cPlayerData* record = session.getPlayerDataManager()->current) {
        record->points = int32_t(in.u32());
        if (cRecordData* best = cTimeRecord(record).getRecord(in.u32()))
            in.bytes(best, sizeof *best);
    }
    sTimeAttackRun& run = seqTimeAttackMode::run;
    run.courseCode = in.u32();
    run.endReason = int32_t(int8_t(in.byte()));
    run.newRecord = (in.byte() & 1) != 0;
    in.bytes(&run.record, sizeof run.record);
    seqTAResult::engineClock = [] { return g_engine; };
    seqTACondSelect::makeRankingUpdate = nullptr;
    const sGameSessionRaceHooks savedRace = g_gameSessionRaceHooks;
    g_gameSessionRaceHooks = sGameSessionRaceHooks{};
    g_gameSessionRaceHooks.create = [](long code, cTextureCombiner*) { return new cRace(code); };
    g_gameSessionRaceHooks.destroy = [](cRace* race) { delete race; };
    // The select builds on a race of the session when it has one.
    if ((in.byte() & 1) != 0)
        session.createRace(parentSlot, cGameSession::SESSION_MODE_TIME_ATTACK,
                           cGameSession::GAME_OPTION_NONE, nullptr);
    runScreen(manager, parent, parentSlot, new seqTACondSelect, in, ui, clock, 300);
    if (parent->ended)
        check(parent->code == 0 || parent->code == -1);
    manager.forceTerminate(parentSlot); // the parent's children end; the parent stays
    for (int i = 0; i < 3; ++i)
        manager.routine(false);
    if (const cRace* race = session.getRace(); race && race->getActor(0)) {
        const sCourseTimeSetting* times = rules.getCourseTimeSetting(run.courseCode);
        int64_t seconds = 0;
        switch (times ? machine->_config._nGameDifficulty : -1) {
        case 0:
            seconds = times->diffAdjust[0];
            break;
        case 1:
            seconds = times->diffAdjust[1];
            break;
        case 3:
            seconds = times->diffAdjust[2];
            break;
        case 4:
            seconds = times->diffAdjust[3];
            break;
        default:
            break;
        }
        const int64_t ms = std::clamp<int64_t>(seconds * 1000, std::numeric_limits<int32_t>::min(),
                                               std::numeric_limits<int32_t>::max());
        check(race->timeLimit().bonus == ms);
    }
    session.destroyRace();

    // The result on a bare race of the run's course, its player's section times from the input.
    const bool resultRace =
        (in.byte() & 1) != 0
        && session.createRace(parentSlot, cGameSession::SESSION_MODE_TIME_ATTACK,
                              cGameSession::GAME_OPTION_NONE, nullptr);
    uint32_t resultTimes[cRace::kMAX_SECTIONS] = {};
    if (resultRace) {
        session.setPlayerActorIndex(0);
        cRace* race = session.getRace();
        race->addActor(0, new cActor(nullptr, nullptr));
        // Times of a run, or any words.
        for (uint32_t& t : resultTimes)
            t = (in.byte() & 1) != 0 ? in.u32() : in.u32() & 0x3FFFFu;
        std::memcpy(race->getActorRecord(0)->sectionTime, resultTimes, sizeof resultTimes);
    }
    auto* result = new seqTAResult;
    runScreen(manager, parent, parentSlot, result, in, ui, clock, 300);
    if (parent->ended == 0) {
        check(result->rank >= 0 && result->rank <= 2);
        check(result->sectionCount >= 0 && result->sectionCount <= cRace::kMAX_SECTIONS);
        check(std::memchr(result->texts.rankNet, 0, sizeof result->texts.rankNet) != nullptr);
        // The rank against the thresholds of the run's variant (seconds, S then A).
        const cCourseData* course =
            resultRace ? courses.get(int32_t(run.courseCode & 0xFFu)) : nullptr;
        // The run's time rated: the sum of the course's sections, 0 with a section missing or
        // past an int; the time shown: the sum, held within an int.
        const int32_t sections = course ? seqTAResult::sectionsOf(*course) : 0;
        int64_t shown = 0;
        bool missing = false;
        for (int32_t i = 0; i < sections; ++i) {
            missing = missing || resultTimes[i] == 0;
            shown += resultTimes[i];
        }
        const int64_t rated = missing || shown > std::numeric_limits<int32_t>::max() ? 0 : shown;
        const int64_t held = std::min<int64_t>(shown, std::numeric_limits<int32_t>::max());
        check(result->sectionCount == sections);
        check(result->runTime == rated || result->runTime == held);
        int32_t rank = 2;
        if (course) {
            const int variant = ((run.courseCode >> 28) != 0 ? 2 : 0)
                                + (((run.courseCode >> 24) & 0xFu) != 0 ? 1 : 0);
            const int64_t s = int64_t(course->rankTimes[variant]) * 1000;
            const int64_t a = int64_t(course->rankTimes[4 + variant]) * 1000;
            rank = rated <= 0 || rated > a ? 2 : rated <= s ? 0 : 1;
        }
        check(result->rank == rank);
        // The comment, once chosen, is one of the course's two scenes for that rank.
        if (result->commentScene != 0) {
            const ta_comment::CourseEntry* entry =
                course ? ta_comment::courseOf(course->sectionName) : nullptr;
            check(entry != nullptr);
            if (entry) {
                const int c = int(entry - ta_comment::defTbl());
                check(result->commentScene == ta_comment::sceneNumber(c, 0, rank)
                      || result->commentScene == ta_comment::sceneNumber(c, 1, rank));
            }
        }
    }
    // A result that has left has written the total back, within its bounds.
    if (cPlayerData* record = session.getPlayerDataManager()->current)
        if (parent->ended)
            check(record->points >= 0 && record->points <= 999999999);

    // The race screen on a bare race of the input's course code: section times, the race's
    // state (goal, end) and the keys from the input. The result ends first: the screens share
    // the session's race, which is replaced here.
    manager.forceTerminate(parentSlot);
    for (int i = 0; i < 3; ++i)
        manager.routine(false);
    session.destroyRace();
    if (session.createRace(parentSlot, cGameSession::SESSION_MODE_TIME_ATTACK,
                           cGameSession::GAME_OPTION(in.byte() % 4), nullptr)) {
        cRace* race = session.getRace();
        session.setPlayerActorIndex(0);
        race->addActor(0, new cActor(nullptr, nullptr));
        uint32_t sectionTimes[cRace::kMAX_SECTIONS];
        for (uint32_t& t : race->getActorRecord(0)->sectionTime)
            t = in.u32();
        std::memcpy(sectionTimes, race->getActorRecord(0)->sectionTime, sizeof sectionTimes);
        if (cPlayerData* record = session.getPlayerDataManager()->current)
            record->garage.currentCar = int16_t(int8_t(in.byte()) % 6);
        run.courseCode = in.u32();
        const bool card = session.getCardMode() != cGameSession::CARD_MODE_NONE;
        parent->ended = 0;
        auto* screen = new seqTARace;
        manager.regist(screen, parentSlot);
        for (int f = 0; f < 600 && parent->ended == 0; ++f) {
            const uint8_t control = in.byte();
            if ((control & 0xF0) == 0xF0)
                race->setState(cRace::RACE_STATE_GOAL);
            else if ((control & 0xF0) == 0xE0)
                race->setState(cRace::RACE_STATE_END);
            else if ((control & 0xF0) == 0xD0)
                race->setState(cRace::RACE_STATE_RACE);
            const uint32_t step = 1 + uint32_t(control & 0x0F) * 60;
            clock += step;
            cTimer::advanceFrame(clock);
            ui._ulTrigger = in.more() ? in.u32() : 0;
            ui._ulStatus = ui._ulTrigger | in.u32();
            manager.routine(false);
            if (parent->ended == 0)
                check(screen->state >= seqTARace::STATE_INITIALIZE
                      && screen->state <= seqTARace::STATE_FINISH);
        }
        if (parent->ended) {
            check(parent->code == 0 || parent->code == -1);
            check(!run.newRecord || (card && run.endReason == 0));
        }
        if (run.newRecord) {
            const cCourseDB* db = cCourseDB::_pInstance;
            const cCourseData* course = db ? db->get(int32_t(run.courseCode & 0xFFu)) : nullptr;
            const int32_t sections = course ? seqTAResult::sectionsOf(*course) : 0;
            uint64_t total = 0;
            for (int32_t i = 0; i < sections; ++i)
                total += sectionTimes[i];
            check(run.record.time == cRecordData::saturate(total));
            const int32_t splits = sections - 1 < 0 ? 0 : sections - 1;
            for (int32_t i = splits; i < cRecordData::kNUM_DETAILS; ++i)
                check(run.record.details[i] == 0);
            check((run.record.flags & 0x50u) == 0x50u);
        }
        // The parent's children end; the parent stays.
        manager.forceTerminate(parentSlot);
        for (int i = 0; i < 3; ++i)
            manager.routine(false);
    }
    session.destroyRace();
    g_gameSessionRaceHooks = savedRace;

    seqTACondSelect::makeRankingUpdate = &seqUpdateRankTable::make;
    seqTAResult::engineClock = nullptr;
    manager.forceTerminate(parentSlot);
    manager.killSequence(parentSlot);
    for (int i = 0; i < 3; ++i)
        manager.routine(false);

    cCourseDB::_pInstance = nullptr;
    cGameDB::_pInstance = nullptr;
    cGameSession::_pInstance = nullptr;
    session.destroy();
    cSequenceManager::_pInstance = nullptr;
    cRankingUpdater::setLinkSource(nullptr);
    cCarDB::_pInstance = nullptr;
    cUi::pInstance = nullptr;
    cTimer::_pInstance = nullptr;
    cSystem::_pInstance = nullptr;
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::silenceOutput();
    return 0;
}
