// The versus race's frame against the same race frame without its network duties: one frame of
// the in-shop versus race under the sequence manager while racing (its clock step, the opponent's
// lag watch with its abort check, the view button, then the race's tick, update, names, HUD and
// draw) against one frame of a plain race screen under a sequence manager of its own making the
// same race calls on the same race, headless, paired in the same iterations. The sequencing is
// on both sides, so the difference is the versus screen's own work. The opponent's stream is a
// seam as fresh as the frame. Counters: versus_us, race_us, versus_over_race (aim: within 1.1).
// Medians of per-iteration times.
#include "bench/BenchStats.h"
#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "race/RaceFrame.h"
#include "race/base/cRace.h"
#include "seq/versus/seqVSRace.h"
#include "tests/seq/versus/VersusSupport.h"

#include <benchmark/benchmark.h>

#include <cstdint>

int versus_test::ScriptedMatch::s_alive = 0;
int versus_test::ScriptedMatch::s_deleted = 0;

namespace {

using benchstats::timePaired;

uint32_t s_clock = 1000;
cRace* s_race = nullptr;

class Parent : public cSequence
{
public:
    bool ended = false;
    void childTerminationHandler(long, long) override { ended = true; }
    void makeName() override { setName("BenchParent"); }
};

// The race frame without the versus duties: the race calls the versus screen makes while racing.
class PlainRaceScreen : public cSequence
{
public:
    explicit PlainRaceScreen(cRace* r) : race(r) {}
    void onTick(void*) override { race->tick(); }
    void onUpdate(void*) override { race->update(); }
    void onDraw(void*) override
    {
        (void)race->getDifference();
        race->drawPlayerName();
        race->drawVelo2D();
        race->draw();
    }
    void makeName() override { setName("PlainRace"); }
    cRace* race;
};

int32_t raceClock()
{
    return int32_t(cTimer::now()) - s_race->getTimeOffset();
}

void BM_VSRaceFrame(benchmark::State& state)
{
    installRaceFrame();
    versus_test::SessionHooksScope hooks;
    const sGameSessionRaceHooks savedRace = g_gameSessionRaceHooks;
    g_gameSessionRaceHooks = sGameSessionRaceHooks{};
    g_gameSessionRaceHooks.create = [](long code, cTextureCombiner*) { return new cRace(code); };
    g_gameSessionRaceHooks.destroy = [](cRace* made) { delete made; };
    seqVSRace::streamTime = [](const cRace&, int32_t* last) {
        *last = raceClock();
        return true;
    };
    seqVSRace::goalOutlet = [](const battle::sGoalRecord&) {};
    seqVSRace::goalIntake = [](battle::sGoalRecord*) { return false; };

    cSystem machine;
    cSystem::_pInstance = &machine;
    cTimer timer;
    cTimer::_pInstance = &timer;
    cSequenceManager manager;
    cSequenceManager::_pInstance = &manager;
    cUi ui;
    cUi::pInstance = &ui;
    cGameSession session;
    session.initialize();
    cGameSession::_pInstance = &session;
    session.createRace(1, cGameSession::SESSION_MODE_STORE_VERSUS, cGameSession::GAME_OPTION_NONE, nullptr);
    session.setPlayerActorIndex(0);
    auto* opponent = new cPlayer;
    session.setOpponent(opponent);
    s_race = session.getRace();
    s_race->addActor(0, new cActor(session.getPlayer(), nullptr));
    s_race->addActor(1, new cActor(opponent, nullptr));
    auto* match = new versus_test::ScriptedMatch;
    session.attachMatchInterface(match);

    auto frame = [&] {
        s_clock += 16;
        cTimer::advanceFrame(s_clock);
        manager.routine(false);
    };
    auto* parent = new Parent;
    const int32_t parentSlot = manager.regist(parent, -1);
    frame();
    s_race->setClock(0, int32_t(cTimer::now()) - 100000);
    match->startTimeValue = raceClock();
    auto* screen = new seqVSRace;
    manager.regist(screen, parentSlot);
    for (int i = 0; i < 4000 && screen->state != seqVSRace::STATE_COUNTDOWN; ++i)
        frame();
    s_race->setState(cRace::RACE_STATE_START_WAIT);
    for (int i = 0; i < 4000 && screen->state != seqVSRace::STATE_RACING; ++i)
        frame();
    s_race->setState(cRace::RACE_STATE_RACE);
    // Time enough that the race's clock does not end it while timed.
    s_race->timeLimit().timeLeft = 3600 * 1000;
    if (screen->state != seqVSRace::STATE_RACING) {
        state.SkipWithError("the versus race did not reach its race");
    } else {
        cRace* race = s_race;
        cSequenceManager plainManager;
        cSequenceManager::_pInstance = &plainManager;
        const int32_t plainParent = plainManager.regist(new Parent, -1);
        plainManager.regist(new PlainRaceScreen(race), plainParent);
        plainManager.routine(false);
        cSequenceManager::_pInstance = &manager;
        // Each side's frame advances the clock and runs its own manager.
        auto plainFrame = [&] {
            s_clock += 16;
            cTimer::advanceFrame(s_clock);
            cSequenceManager::_pInstance = &plainManager;
            plainManager.routine(false);
            cSequenceManager::_pInstance = &manager;
        };
        const benchstats::PairedSeconds t = timePaired(state, frame, plainFrame);
        if (parent->ended || screen->state != seqVSRace::STATE_RACING)
            state.SkipWithError("the versus race left its race while timed");
        state.counters["versus_us"] = t.ours * 1e6;
        state.counters["race_us"] = t.reference * 1e6;
        state.counters["versus_over_race"] = t.reference > 0.0 ? t.ours / t.reference : 0.0;
        cSequenceManager::_pInstance = &plainManager;
        plainManager.forceTerminate(plainParent);
        plainManager.killSequence(plainParent);
        for (int i = 0; i < 3; ++i)
            plainManager.routine(false);
        cSequenceManager::_pInstance = &manager;
    }
    manager.forceTerminate(parentSlot);
    manager.killSequence(parentSlot);
    for (int i = 0; i < 3; ++i)
        manager.routine(false);
    seqVSRace::streamTime = nullptr;
    seqVSRace::goalOutlet = nullptr;
    seqVSRace::goalIntake = nullptr;
    cGameSession::_pInstance = nullptr;
    session.destroy();
    g_gameSessionRaceHooks = savedRace;
    cUi::pInstance = nullptr;
    cSequenceManager::_pInstance = nullptr;
    cTimer::_pInstance = nullptr;
    cSystem::_pInstance = nullptr;
    s_race = nullptr;
    uninstallRaceFrame();
}
BENCHMARK(BM_VSRaceFrame)->Iterations(3000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
