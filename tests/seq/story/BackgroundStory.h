#pragma once
// The story controller driven by tests, as its own tests and the battle modes' waiting game use
// it: the generated small set's courses and rivals, the story's screens scripted one step each
// (the race records its outcome in the real battle status, the talk after it tells the scene
// helper, as the real screens do), or the real rival select where a test wants it.
#include <deque>
#include <string>
#include <vector>

#include "cabinet/cUi.h"
#include "player/cGameSession.h"
#include "player/cPlayerData.h"
#include "player/database/cCourseDB.h"
#include "player/database/cRivalDB.h"
#include "race/base/cRace.h"
#include "race/rival/cRivalSceneHelper.h"
#include "seq/story/StoryRules.h"
#include "seq/story/seqStoryMode.h"
#include "tests/player/DatabaseTestSupport.h"

namespace background_story {

// One scripted story screen: its exit code and, for a race, whether the player won it.
struct Step
{
    std::string screen;
    long code = 0;
    bool won = false;
};

inline std::vector<std::string> g_made; // the story's screens as they were made
inline std::deque<Step> g_script;
inline int32_t g_rival = -1; // the rival id the last loading was given
inline bool g_lastWon = false;

class ScriptedScreen : public cSequence
{
public:
    ScriptedScreen(std::string k, int32_t a) : kind(std::move(k)), arg(a)
    {
        if (!g_script.empty()) {
            step = g_script.front();
            g_script.pop_front();
        } else {
            step.screen = "<none>";
        }
    }
    void onTick(void*) override
    {
        cGameSession* session = cGameSession::_pInstance;
        if (kind == "race") {
            g_lastWon = step.won;
            const cRivalData* rival = story_rules::rivalById(cRivalDB::_pInstance, uint32_t(g_rival));
            if (cPlayerData* record = seqStoryMode::playerRecord(); record && rival)
                record->rivalBattle.setResult(rival->sectionName, step.won);
            if (cRace* race = session->getRace())
                race->setAbortReason(cRace::ABORT_REASON_GOAL);
        }
        if (kind == "talk" && arg == story_rules::TALK_AFTER_RACE)
            session->getSceneHelper()->update(true, g_lastWon);
        result = int32_t(step.code);
        kill();
    }
    void makeName() override { setName(kind.c_str()); }
    std::string kind;
    int32_t arg;
    Step step;
};

inline cSequence* made(const std::string& kind, const std::string& shown, int32_t a = 0)
{
    g_made.push_back(shown);
    return new ScriptedScreen(kind, a);
}

inline std::string keyOf(int32_t rivalId)
{
    const cRivalData* r = story_rules::rivalById(cRivalDB::_pInstance, uint32_t(rivalId));
    return r != nullptr ? r->sectionName : "?";
}

inline cSequence* makeSelect(seqStoryMode&, int32_t, int32_t)
{
    return made("select", "select");
}
// The real rival select for the next g_realSelects stories, then the scripted one.
inline int g_realSelects = 0;
inline cSequence* makeRealSelect(seqStoryMode& mode, int32_t a, int32_t b)
{
    if (g_realSelects <= 0)
        return made("select", "select");
    --g_realSelects;
    g_made.push_back("select");
    return seqStoryMode::kBUILT.rivalSelect(mode, a, b);
}
inline cSequence* makeLoad(seqStoryMode&, int32_t rival, int32_t)
{
    g_rival = rival;
    return made("load", "load:" + keyOf(rival));
}
inline cSequence* makeTalk(seqStoryMode&, int32_t, int32_t situation)
{
    return made("talk", "talk:" + std::to_string(situation), situation);
}
inline cSequence* makeRace(seqStoryMode&, int32_t, int32_t)
{
    return made("race", "race");
}
inline cSequence* makeResult(seqStoryMode&, int32_t, int32_t)
{
    return made("result", "result");
}
inline cSequence* makeArea(seqStoryMode&, int32_t area, int32_t option)
{
    return made("area", "area:" + std::to_string(area) + "/" + std::to_string(option));
}
inline cSequence* makeContinue(seqStoryMode&, int32_t query, int32_t)
{
    return made("continue", "continue:" + std::to_string(query));
}
inline cSequence* makeEnding(seqStoryMode&, int32_t, int32_t)
{
    return made("ending", "ending");
}

inline const seqStoryMode::Screens kSCRIPTED = {&makeSelect, &makeLoad,   &makeTalk,     &makeRace,
                                                &makeResult, &makeArea,   &makeContinue, &makeEnding};
inline const seqStoryMode::Screens kREAL_SELECT = {&makeRealSelect, &makeLoad, &makeTalk,
                                                   &makeRace,       &makeResult, &makeArea,
                                                   &makeContinue,   &makeEnding};

// The small set's courses and rivals installed, and the story's screens, while it lives; what
// was there before comes back after.
class StoryStage
{
public:
    StoryStage()
    {
        ok = data.ok;
        savedCourses = cCourseDB::_pInstance;
        savedRivals = cRivalDB::_pInstance;
        savedUi = cUi::pInstance;
        // The rivals take their course slots from the course table: courses first.
        courses.dataPath = data.path("COURSE/COURSE_DATA.ini");
        courses.prepare();
        cCourseDB::_pInstance = &courses;
        rivals.dataPath = data.path("GAME/RIVAL_DATA.ini");
        rivals.specPath = data.path("GAME/RIVALSPEC_DATA.ini");
        rivals.prepare();
        cRivalDB::_pInstance = &rivals;
        cUi::pInstance = &ui;
        seqStoryMode::screens = kSCRIPTED;
        g_made.clear();
        g_script.clear();
        g_realSelects = 0;
    }
    ~StoryStage()
    {
        seqStoryMode::screens = seqStoryMode::kBUILT;
        cUi::pInstance = savedUi;
        cRivalDB::_pInstance = savedRivals;
        cCourseDB::_pInstance = savedCourses;
    }
    StoryStage(const StoryStage&) = delete;
    StoryStage& operator=(const StoryStage&) = delete;

    // The script of a story whose select picks `key`; false when the set has no such rival.
    bool script(const char* key, const std::vector<Step>& after)
    {
        const cRivalData* chosen = rivals.get(key);
        if (!chosen)
            return false;
        g_made.clear();
        g_script.clear();
        g_script.push_back({"select", long(int32_t(chosen->rivalId))});
        g_script.insert(g_script.end(), after.begin(), after.end());
        return true;
    }

    dbtest::DataFolder data{gamedbgen::SetSize::Small};
    cCourseDB_Dynamic courses;
    cRivalDB_Dynamic rivals;
    cUi ui;
    bool ok = false;

private:
    cCourseDB* savedCourses = nullptr;
    cRivalDB* savedRivals = nullptr;
    cUi* savedUi = nullptr;
};

inline Step step(const char* screen, long code = 0)
{
    return Step{screen, code};
}
inline Step race(bool won)
{
    return Step{"race", 0, won};
}

} // namespace background_story
