// Fuzz target: the story stepped headless on input. The input gives the rival records (keys from a
// table with the special rivals, flags, both course codes, win bonus, advantage rate and
// Weather2AddTime as raw bits, NaN included), the course table's kinds, the point rules, the
// card's battle status, story count and game configuration, the operator's continue setting and
// credits, the answers of the screens the program has not yet (loading, talk, race, ending) and
// one pressed and one held key word per frame. The rival select, result, area conquered and
// continue run for real; then the staff roll over textures of the input's sizes on a jumping
// clock. Checked: the mode's exit code is -1, 0 or 1; the count, the nibble and the point total
// stay in range; the rules give bounded values for any record; the roll adds each row once at
// most and cuts only textures with bands.
//
// Then a ghost recording and a roll database from the input. The recording is loaded as the
// application's ghost (a file the loader refuses leaves it empty) and the story ending replays
// it on the replays' headless race (one straight course, index 0), its song playing or ended as
// the input says and START pressed on the input's frame; checked every frame: the ending's step
// stays 0 to 5 and its cars within the recording's, at the end exit code 0, the race source put
// back and the recording unchanged. The roll database is read as the roll's file is, short of
// the GL upload, and handed to the staff roll player: its slots are the database's textures 0
// to 6 and 8 (English) or 7, its rows cut only textures with bands.
//
// Input: [story bytes][ghost file][roll database][trailer: ghost length, roll length (2 bytes
// each, little-endian, cut to what the input holds), ending frames / 4 - 50, START frame / 4
// (255: never), flags (bit 0 the song has ended, bit 1 English)]. An input shorter than the
// trailer is story bytes only.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "cabinet/amBackup.h"
#include "cabinet/cBackup.h"
#include "cabinet/cCredit.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "car/cGhostResource.h"
#include "core/morvane/ClassObject.h"
#include "core/morvane/Serializer.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/system/sSystem.h"
#include "fuzz/FuzzSupport.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caPlay.h"
#include "platform/soundkit/adx_talk.h"
#include "player/cGameConfig.h"
#include "player/cGameSession.h"
#include "player/cPlayerData.h"
#include "player/cPlayerDataManager.h"
#include "player/database/cCourseDB.h"
#include "player/database/cGameDB.h"
#include "player/database/cRivalDB.h"
#include "race/RaceFrame.h"
#include "race/base/cRace.h"
#include "race/rival/cRivalSceneHelper.h"
#include "seq/story/StoryRules.h"
#include "seq/story/cEndRollPlayer.h"
#include "seq/story/seqStoryEnding.h"
#include "seq/story/seqStoryLoadResource.h"
#include "seq/story/seqStoryMode.h"
#include "tests/seq/replay/ReplayRig.h"

namespace {

using fuzzsupport::check;

using Input = fuzzsupport::ByteReader;

struct StateFolder
{
    StateFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/story_fuzz_XXXXXX";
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

Input* g_in = nullptr;

class InputCredit : public cCredit
{
public:
    bool isEnough() override { return (g_in->byte() & 7) == 0; }
    bool isFreePlay() override { return (g_in->byte() & 3) == 0; }
    int32_t getCoinCost(bool, CREDIT_MODE) override { return int32_t(g_in->byte() % 4); }
    int32_t getCoins() override { return int32_t(g_in->byte() % 8); }
    void displayCreditInfo(unsigned long, bool) override {}
    void setCreditParam() override {}
    void execute() override {}
};

// A screen the program has not yet: ends at its first tick with a code of the input; a race also
// leaves a conquered course, an outcome and an abort reason of the input.
class Answer : public cSequence
{
public:
    explicit Answer(bool race) : isRace(race) {}
    void onTick(void*) override
    {
        const uint8_t b = g_in->byte();
        result = int32_t(int8_t(b)) % 4;
        if (isRace) {
            if (cPlayerData* record = seqStoryMode::playerRecord())
                record->rivalBattle.lastConquered = int32_t(int8_t(g_in->byte()));
            cGameSession* session = cGameSession::_pInstance;
            if (cRace* race = session->getRace())
                race->setAbortReason(cRace::ABORT_REASON(int32_t(g_in->byte() % 8) - 1));
            if (cRivalSceneHelper* helper = session->getSceneHelper())
                helper->update(true, (g_in->byte() & 1) != 0);
        }
        kill();
    }
    void makeName() override { setName("Answer"); }
    bool isRace;
};

cSequence* makeAnswer(seqStoryMode&, int32_t, int32_t)
{
    return new Answer(false);
}
cSequence* makeRaceAnswer(seqStoryMode&, int32_t, int32_t)
{
    return new Answer(true);
}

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

const char* const kKEYS[] = {"RIVAL_00",    "RIVAL_01",   "RIVAL_40", "KARVELO_EX1",
                             "KARVELO_EX2", "BORUN_LAST", "RIVAL_24", ""};

void checkRules(Input& in, const sGameSetting& rules, const cRivalDB& rivals)
{
    for (const cRivalData& r : rivals.records) {
        const float advantage = in.f32();
        const auto p = story_rules::racePoints(rules, &r, (in.byte() & 1) != 0, advantage,
                                               int32_t(in.byte() % 5));
        check(p.advantageBonus >= 0);
        check(p.winBonus >= 0 || r.winBonus < 0 || rules.story2ndWinBonus < 0
              || rules.story3rdBonusRate < 0.0f);
        sCourseTimeSetting setting;
        for (int32_t& a : setting.diffAdjust)
            a = int32_t(in.u32());
        (void)seqStoryLoadResource::extraTimeMs(&setting, int32_t(int8_t(in.byte())), true,
                                                r.weather2AddTime);
        char cue[32];
        const int32_t scene =
            story_rules::sceneId(int32_t(int8_t(in.byte())), int32_t(int8_t(in.byte())),
                                 (in.byte() & 1) != 0, (in.byte() & 1) != 0);
        check(scene >= 0 && scene < story_rules::kSCENES);
        if (const char* text = story_rules::talkCue(r.sectionName, scene, cue, sizeof cue))
            check(std::strlen(text) < sizeof cue);
    }
    const int32_t area = int32_t(in.u32());
    check((story_rules::areaSoundRow(area) != nullptr)
          == (area >= 0 && area < story_rules::kAREAS));
}

// The input cut into its parts (see the top).
struct Parts
{
    static constexpr size_t kTRAILER = 7;
    size_t story = 0;
    const uint8_t* ghost = nullptr;
    size_t ghostSize = 0;
    const uint8_t* roll = nullptr;
    size_t rollSize = 0;
    int endingFrames = 0;
    int startFrame = -1;
    uint8_t flags = 0;

    Parts(const uint8_t* data, size_t size)
    {
        if (size < kTRAILER) {
            story = size;
            return;
        }
        const uint8_t* t = data + size - kTRAILER;
        size_t left = size - kTRAILER;
        ghostSize = std::min<size_t>(size_t(t[0] | t[1] << 8), left);
        left -= ghostSize;
        rollSize = std::min<size_t>(size_t(t[2] | t[3] << 8), left);
        left -= rollSize;
        story = left;
        ghost = data + story;
        roll = ghost + ghostSize;
        endingFrames = 4 * (int(t[4]) + 50);
        startFrame = t[5] == 255 ? -1 : 4 * int(t[5]);
        flags = t[6];
    }
};

// The story ending over the application's ghost loaded from the input's file, on the replays'
// headless race, its song's player a stand-in whose state the input sets.
void playEnding(const std::string& folder, const Parts& parts)
{
    const std::string path = folder + "/ending.gst";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(parts.ghost), std::streamsize(parts.ghostSize));
    }
    cGhostResource ghost;
    const bool loaded = ghost.load(path.c_str());
    check(loaded == (ghost.state == cGhostResource::STATE_COMPLETE));
    const size_t records = ghost.frames.size();
    const int32_t cars = ghost.carsPerFrame;

    cGhostResource* const savedGhost = cGhostResource::pApplication;
    const caAppAudio savedAudio = g_caAppAudio;
    const int32_t source = g_raceReplaySource;
    cGhostResource::pApplication = &ghost;
    _adx_talk talk;
    caPlayADX music;
    music.handle = &talk;
    g_caAppAudio.musicPlayer = &music;
    cUi ui;
    cUi::pInstance = &ui;
    {
        replay_rig::Rig rig;
        auto* session = new cGameSession; // the rig deletes it
        session->initialize();
        cGameSession::_pInstance = session;
        auto* ending = new seqStoryEnding;
        rig.start(ending);
        bool song = false;
        for (int f = 0; f < parts.endingFrames && rig.parent->ended == 0; ++f) {
            // The song as the input has it once the ending has started it (its start stops the
            // player first).
            if (!song && ending->step >= 3) {
                song = true;
                talk.status = parts.flags & 1 ? ADXT_STAT_PLAYEND : ADXT_STAT_PLAYING;
            }
            ui._ulTrigger = f == parts.startFrame ? cUi::KEY_START : 0;
            // The engine's frame counter, which the draw phase steps and the headless rig does
            // not: particle executors drawn in a frame are freed only once it has moved on.
            ++_sSystem::ulCount;
            rig.frame();
            if (rig.parent->ended)
                break;
            check(ending->step >= 0 && ending->step <= 5);
            check(ending->recordedCars() >= 0 && ending->recordedCars() <= 2);
            check(ending->recordedCars() <= (cars > 0 ? cars : 0));
            check(ending->roll.rowsAdded <= cEndRollPlayer::kROWS);
        }
        if (rig.parent->ended)
            check(rig.parent->childResult == 0);
        rig.shutdown();
        check(g_raceReplaySource == source);
    }
    cUi::pInstance = nullptr;
    g_caAppAudio = savedAudio;
    cGhostResource::pApplication = savedGhost;
    check(ghost.frames.size() == records && ghost.carsPerFrame == cars);
    std::remove(path.c_str());
}

// The roll database read as a scene file is, short of the GL upload, given to the roll player.
void playRollDatabase(const Parts& parts)
{
    if (parts.rollSize == 0 || parts.rollSize > UINT32_MAX)
        return;
    auto* serializer = new morvane::Serializer();
    _sSerial::_sSceneDatabase* database = nullptr;
    _sSerial::_sSceneDatabase::deserializeFromMemory(&database, serializer, parts.roll,
                                                     uint32_t(parts.rollSize), 0, 0);
    if (!database) {
        delete serializer; // a refused file leaves the serializer with its caller
        return;
    }
    const bool english = (parts.flags & 2) != 0;
    const int32_t count = database->getTextureNumber();
    cEndRollPlayer roll;
    roll.initialize(database, english);
    check(roll.database == database);
    for (int i = 0; i < cEndRollPlayer::kSLOTS; ++i) {
        const int32_t index = i < 7 ? i : english ? 8 : 7;
        check(roll.slots[i] == (index < count ? database->getTexture(index) : nullptr));
    }
    for (const cEndRollPlayer::sRow& r : roll.rows)
        if (r.texture)
            check(r.texture->height > 0 && std::isfinite(r.topV) && std::isfinite(r.bottomV));
    for (long t = -16; t <= cEndRollPlayer::kLOGO_AFTER + 8000; t += 250) {
        roll.tick(t);
        roll.draw();
    }
    // The clock went past every row's due time and the logo's, each once.
    check(roll.rowsAdded == cEndRollPlayer::kROWS);
    check(roll.logoAdded);
    roll.terminate();
    check(roll.database == nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const StateFolder folder;
    static const bool started = [] {
        fuzzsupport::startObjectSystem();
        // Without the scene classes every roll database would be a plain refusal.
        fuzzsupport::requireClasses({_sSerial::_sSceneDatabase::__pClassObject});
        return true;
    }();
    if (!started || folder.path.empty() || amBackupInit(folder.path.c_str()) != AM_BACKUP_OK
        || size > 65536)
        return 0;
    amBackupSetDeferredSync(true);
    const Parts parts(data, size);
    Input in{data, parts.story};
    g_in = &in;
    auto machine = std::make_unique<cSystem>();
    cBackup::_bResident = true;
    machine->getBackup()->create();
    machine->setCredit(std::make_unique<InputCredit>());
    machine->_config._nContinueEnable = int32_t(int8_t(in.byte()));
    cSystem::_pInstance = machine.get();
    cTimer timer;
    cTimer::_pInstance = &timer;
    cUi ui;
    cUi::pInstance = &ui;
    uint32_t clock = 1000;
    cTimer::advanceFrame(clock);

    cCourseDB_Dynamic courses;
    courses.records.resize(in.byte() % 40);
    for (cCourseData& c : courses.records)
        c.courseType = int32_t(int8_t(in.byte())) % 5;
    cCourseDB::_pInstance = &courses;
    cRivalDB_Dynamic rivals;
    for (int n = in.byte() % 12; n > 0; --n) {
        cRivalData r;
        std::snprintf(r.sectionName, sizeof r.sectionName, "%s", kKEYS[in.byte() % 8]);
        r.rivalId = in.u32();
        r.flags = int32_t(in.u32());
        r.courseCode = in.u32();
        r.secondCourseCode = in.u32();
        r.winBonus = int32_t(in.u32());
        r.advBonusRate = in.f32();
        r.weather2AddTime = int32_t(in.u32());
        r.raceBgmIndex = int32_t(in.u32());
        rivals.records.push_back(r);
    }
    rivals.recordCount = int32_t(rivals.records.size());
    rivals.rivalsPerCourse.resize(in.byte() % 16);
    for (int32_t& n : rivals.rivalsPerCourse)
        n = int32_t(int8_t(in.byte()));
    cRivalDB::_pInstance = &rivals;
    InputRules rules;
    rules.setting = std::make_unique<sGameSetting>();
    rules.setting->storyBattlePoint = int32_t(in.u32());
    rules.setting->story2ndWinBonus = int32_t(in.u32());
    rules.setting->story3rdBonusRate = in.f32();
    rules.setting->storyAdvantageBonusMax = in.f32();
    cGameDB::_pInstance = &rules;
    checkRules(in, *rules.setting, rivals);

    cSequenceManager manager;
    cSequenceManager::_pInstance = &manager;
    cGameSession session;
    session.initialize();
    cGameSession::_pInstance = &session;
    session.setCardMode(cGameSession::CARD_MODE(in.byte() % 3));
    cPlayerData* record = session.getPlayerDataManager()->current;
    record->storyRounds = int32_t(in.u32());
    for (uint32_t& w : record->rivalBattle.results)
        w = in.u32();
    record->rivalBattle.conquered = in.u32();
    record->rivalBattle.lastConquered = int32_t(in.u32());
    record->points = int32_t(in.u32());
    for (int i = 0; i < 3; ++i)
        session.getGameConfig()->bytes[i] = in.byte();
    const uint32_t nibbleBefore = session.getGameConfig()->getRivalLevel();

    const seqStoryMode::Screens saved = seqStoryMode::screens;
    seqStoryMode::screens.load = &makeAnswer;
    seqStoryMode::screens.talk = &makeAnswer;
    seqStoryMode::screens.race = &makeRaceAnswer;
    seqStoryMode::screens.ending = &makeAnswer;
    auto* parent = new Parent;
    const int32_t parentSlot = manager.regist(parent, -1);
    const int32_t option = int32_t(in.byte() % 4);
    const int32_t pointsBefore = record->points;
    const int32_t roundsBefore = record->storyRounds;
    manager.regist(new seqStoryMode(option), parentSlot);
    for (int f = 0; f < 1500 && parent->ended == 0; ++f) {
        clock += 1 + in.byte() % 250;
        cTimer::advanceFrame(clock);
        ui._ulTrigger = in.more() ? in.u32() : 0;
        ui._ulStatus = ui._ulTrigger & in.u32();
        manager.routine(false);
    }
    if (parent->ended)
        check(parent->code >= -1 && parent->code <= 1);
    if (record->storyRounds != roundsBefore)
        check(record->storyRounds >= 0 && record->storyRounds <= 99);
    if (session.getGameConfig()->getRivalLevel() != nibbleBefore)
        check(session.getGameConfig()->getRivalLevel() <= 10);
    if (record->points != pointsBefore)
        check(record->points >= 0 && record->points <= 999999999);

    manager.forceTerminate(parentSlot);
    manager.killSequence(parentSlot);
    for (int i = 0; i < 3; ++i)
        manager.routine(false);
    seqStoryMode::screens = saved;
    cGameSession::_pInstance = nullptr;
    session.destroy();
    cSequenceManager::_pInstance = nullptr;
    cGameDB::_pInstance = nullptr;
    cRivalDB::_pInstance = nullptr;
    cCourseDB::_pInstance = nullptr;
    cUi::pInstance = nullptr;
    cTimer::_pInstance = nullptr;
    cSystem::_pInstance = nullptr;

    // The staff roll over textures of the input's sizes (a slot may be missing), ticked on a clock
    // that jumps forward by the input: every row is added once at most, and a row only ever cuts
    // a texture that has bands.
    std::vector<_sSerial::_sTexture> textures(cEndRollPlayer::kSLOTS);
    _sSerial::_sTexture* slots[cEndRollPlayer::kSLOTS] = {};
    for (int i = 0; i < cEndRollPlayer::kSLOTS; ++i) {
        const uint32_t w = in.u32();
        textures[size_t(i)].width = uint16_t(w);
        textures[size_t(i)].height = uint16_t(w >> 16);
        if (in.byte() & 1)
            slots[i] = &textures[size_t(i)];
    }
    {
        cEndRollPlayer roll;
        roll.initialize(slots);
        long t = long(int16_t(in.u32())) - 1000;
        for (int n = 0; n < 400 && in.more(); ++n) {
            roll.tick(t);
            roll.draw();
            t += long(in.u32() % 70000u);
        }
        roll.tick(t + cEndRollPlayer::kLOGO_AFTER + 1);
        check(roll.rowsAdded <= cEndRollPlayer::kROWS);
        for (const cEndRollPlayer::sRow& r : roll.rows)
            if (r.texture)
                check(r.texture->height > 0 && std::isfinite(r.topV) && std::isfinite(r.bottomV));
    }
    g_in = nullptr;

    // The ending's roll reads its file below the working folder: the state folder has none, so
    // no GL upload is asked for in a process without GL.
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) && chdir(folder.path.c_str()) == 0) {
        playEnding(folder.path, parts);
        check(chdir(cwd) == 0);
    }
    playRollDatabase(parts);
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::silenceOutput();
    return 0;
}
