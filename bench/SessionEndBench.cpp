// One frame of the session end while the card prints (seqUserExit in CardPrint: the print's
// progress read into the bar, the "Accessing ..." dialog open), one of the interim card's
// explanation (seqIssueInterimCard in its inform wait: the card dialog and the address panel
// open) and one of the network boot step's offline road (seqInitNetwork in NetworkInfraNG: the
// error window with "ERROR: 500" open): the sequence's tick and draw and the layout manager's
// update and draw passes, which put the dialogs' texts and queue them to their scene manager,
// each against putting the same lines with _sOlfFont directly and queueing them likewise, in the
// same iterations. The aim is a ratio within 2 and under 1% of a 60 Hz frame (167 us). The
// layouts are the game's generated ones, the font the ticker tests' squares, the card unit, the
// database and the in-shop monitor the tests' stand-ins, the host's network answers amOsinfo's
// inert defaults (no DHCP).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "app/main/seqInitNetwork.h"
#include "app/main/seqIssueInterimCard.h"
#include "app/main/seqUserExit.h"
#include "bench/BenchStats.h"
#include "cabinet/amOsinfo.h"
#include "cabinet/cSystem.h"
#include "core/morvane/System.h"
#include "engine/render/sFix.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "engine/system/sSystem.h"
#include "layout/adaptor/OvEnv.h"
#include "net/cNetStatMonitor.h"
#include "net/cStoreMonitor.h"
#include "player/cGameSession.h"
#include "tests/app/main/ScriptedCard.h"
#include "tests/ui/screens/TickerFont.h"
#include "text/sOlfFont.h"
#include "text/sOlfFontManager.h"
#include "tools/layoutgen/LayoutGenGame.h"
#include "ui/layout/cVeloEffectManager.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloResident.h"
#include "ui/screens/cVeloErrorDialog.h"
#include "ui/screens/rscDialogMessages.h"

namespace {

constexpr uint32_t kTEXT_SCENE = 4; // the outline-font manager's scene manager

// The layout manager on the generated layouts in a folder of their own, English, the stand-ins
// installed, a sequence manager for the sequences' children, and the scene managers the layouts
// and the outline fonts queue into, each with a screen camera, as the program's frame has them:
// a layout draws only into a manager whose packet list the frame has begun.
struct Stage
{
    std::vector<uint8_t> font = olftest::build(tickertest::tickerSpec());
    cSystem machine;
    cTimer* pool = nullptr;
    cSequenceManager manager;
    scripted_card::Card card;
    scripted_card::DB db;
    _sCamera camera;
    std::vector<std::unique_ptr<_sSceneManager>> scenes;
    bool ready = false;

    Stage()
    {
        morvane::System::initializeSystem(0, nullptr);
        char pattern[] = "/tmp/session_end_bench_XXXXXX";
        const char* folder = mkdtemp(pattern);
        if (!folder || layoutgen::writeGameLayouts(std::string(folder) + "/data") != 0
            || chdir(folder) != 0)
            return;
        machine._config._nLanguage = cSystem::LANGUAGE_ENGLISH;
        cSystem::_pInstance = &machine;
        _sSystem::ulWindowSizeX = 800;
        _sSystem::ulWindowSizeY = 600;
        cTimer::advanceFrame(500000u);
        pool = new cTimer;
        cTimer::_pInstance = pool;
        _sPrimitive::initializeWorkBuffer(1 << 22, 8192);
        scenePacket::rewind();
        camera.vEye = {0, 0, 10};
        camera.vTarget = {0, 0, 0};
        camera.setLookAt();
        camera.setOrtho(-300.0f, 300.0f, -400.0f, 400.0f, 1.0f, 100.0f);
        for (const uint32_t id : {1u, 3u, 4u, 5u, 6u, 9u, 11u, 12u}) {
            auto scene = std::make_unique<_sSceneManager>();
            if (!scene->initialize(id) || !scene->createPacketList(8192))
                return;
            scene->attachCamera(&camera);
            scenes.push_back(std::move(scene));
        }
        cVeloManager::setResidentSteps(velo_resident::steps());
        cVeloEffectManager::create();
        cVeloManager::initialize();
        cSequenceManager::_pInstance = &manager;
        cCardIF::pInstance = &card;
        cPlayerDB::_pInstance = &db;
        _sOlfFontManager* olf = _sOlfFontManager::_pInstance;
        ready = olf && !font.empty()
                && olf->setupSlotFromMemory(0, 256, font.data(), font.size(), nullptr, 0, nullptr,
                                            0, nullptr, 0, 0);
    }

    void frame()
    {
        cTimer::advanceFrame(uint32_t(cTimer::_nFrameTime) + 16u);
        manager.routine(false);
        cVeloManager::update();
    }

    // The packets queued to the outline fonts' scene manager since the frame began.
    uint32_t textPackets() const
    {
        const _sSceneManager* scene = _sSceneManager::get(kTEXT_SCENE);
        return scene ? scene->getPacketNumber() : 0;
    }

    // What the engine does around a frame's drawing, untimed: the queued primitives handed on,
    // the packet lists and work buffers started afresh, the outline-font records emptied.
    void newFrame()
    {
        for (const auto& scene : scenes)
            if (OvEnv* env = OvEnv::get(scene->getIndex()))
                OvEnv::DrawAllPrimitive(env);
        for (const auto& scene : scenes) {
            scene->initializePacketList();
            scene->beginPacketList();
        }
        _sPrimitive::reset();
        scenePacket::rewind();
        if (_sOlfFontManager* olf = _sOlfFontManager::_pInstance)
            olf->clear();
    }
};

Stage& stage()
{
    static Stage s;
    return s;
}

// The layout manager's frame: its update, then its draw pass, where the dialogs put their
// texts into the outline-font manager.
void layoutPass()
{
    cVeloManager::update();
    cVeloManager::begin();
    cVeloManager::draw();
    cVeloManager::end();
}

// The reference: the lines put with fonts of the dialog's slot, then the outline-font manager's
// draw, which queues them to their scene manager as the layout manager's draw pass does its own.
void putAndDraw(std::vector<std::unique_ptr<_sOlfFont>>& fonts, const char* const* lines,
                size_t count)
{
    _sOlfFont::_nEncodingID = 0;
    for (size_t i = 0; i < count && i < fonts.size(); ++i)
        if (lines[i])
            fonts[i]->putByString(lines[i]);
    if (_sOlfFontManager* olf = _sOlfFontManager::_pInstance)
        olf->draw();
}

void BM_SessionEndPrintFrame(benchmark::State& state)
{
    Stage& s = stage();
    if (!s.ready) {
        state.SkipWithError("the layouts or the font could not be set up");
        return;
    }
    auto* session = new cGameSession;
    cGameSession::_pInstance = session;
    session->initialize();
    session->setCardMode(cGameSession::CARD_MODE_IN_PLAY);
    session->setFlags(cGameSession::FLAG_NO_SERVERS);
    s.card.leftCount = 3;
    s.card.hold = "print";
    cVeloManager::get()->createMessageDialog();
    cJobDesc cardJob;
    auto* exit = new seqUserExit(&cardJob);
    const int32_t slot = s.manager.regist(exit, -1);
    for (int i = 0; i < 2000 && !(exit->state == seqUserExit::CardPrint && exit->stateCount == 1);
         ++i)
        s.frame();
    if (exit->state != seqUserExit::CardPrint) {
        state.SkipWithError("the session end did not reach the print");
        return;
    }
    const sDialogMsg& accessing = rscDialogMessages::accessing_nograyout();
    std::vector<std::unique_ptr<_sOlfFont>> fonts;
    for (int i = 0; i < 2; ++i)
        fonts.push_back(std::make_unique<_sOlfFont>(0));
    int32_t progress = 0;
    const benchstats::PairedSeconds t = benchstats::timePairedAfter(
        state, [&] { s.newFrame(); },
        [&] {
            progress = (progress + 7) % 1000;
            cCardIF::_printer_progress = progress;
            cTimer::advanceFrame(uint32_t(cTimer::_nFrameTime) + 16u);
            exit->onTick(nullptr);
            exit->onDraw(nullptr);
            layoutPass();
            benchmark::DoNotOptimize(exit->stateCount);
        },
        [&] { putAndDraw(fonts, accessing.english, 2); });
    state.counters["frame_share_pct"] = t.ours * 60.0 * 100.0;
    benchstats::reportPaired(state, t);
    s.card.release();
    s.card.hold.clear();
    for (int i = 0; i < 4000 && s.manager.get(slot); ++i)
        s.frame();
    cVeloManager::get()->disposeMessageDialog();
    delete cGameSession::_pInstance;
    cGameSession::_pInstance = nullptr;
}
BENCHMARK(BM_SessionEndPrintFrame)->Unit(benchmark::kMicrosecond);

void BM_InterimCardInformFrame(benchmark::State& state)
{
    Stage& s = stage();
    if (!s.ready) {
        state.SkipWithError("the layouts or the font could not be set up");
        return;
    }
    s.machine._netConfig._ucInterimCard = 1;
    auto* sale = new seqIssueInterimCard;
    const int32_t slot = s.manager.regist(sale, -1);
    for (int i = 0; i < 200 && sale->state != seqIssueInterimCard::IssueInterimCardInform; ++i)
        s.frame();
    s.frame();
    if (sale->state != seqIssueInterimCard::IssueInterimCardInform) {
        state.SkipWithError("the sale did not reach its explanation");
        return;
    }
    const sMsgLangSet& inform = rscCardDialog::interim_inform();
    std::vector<std::unique_ptr<_sOlfFont>> fonts;
    for (int i = 0; i < 6; ++i)
        fonts.push_back(std::make_unique<_sOlfFont>(0));
    // The explanation's first wait is held: the clock stands, each frame ticks and draws.
    const benchstats::PairedSeconds t = benchstats::timePairedAfter(
        state, [&] { s.newFrame(); },
        [&] {
            sale->onTick(nullptr);
            sale->onDraw(nullptr);
            layoutPass();
            benchmark::DoNotOptimize(sale->stateCount);
        },
        [&] { putAndDraw(fonts, inform.english, 6); });
    state.counters["frame_share_pct"] = t.ours * 60.0 * 100.0;
    benchstats::reportPaired(state, t);
    sale->kill();
    for (int i = 0; i < 8 && s.manager.get(slot); ++i)
        s.frame();
    s.machine._netConfig._ucInterimCard = 0;
}
BENCHMARK(BM_InterimCardInformFrame)->Unit(benchmark::kMicrosecond);

// An in-shop monitor that never finds the shop; the offline road does not ask it more.
class IdleStoreMonitor : public cStoreMonitor
{
public:
    int initialize() override { return 1; }
    void terminate() override {}
    void destroy() override {}
    const sHostStatus* getOwnHost() override { return nullptr; }
    const sHostStatus* getPairHost() override { return nullptr; }
};

void BM_NetworkStepErrorFrame(benchmark::State& state)
{
    Stage& s = stage();
    if (!s.ready) {
        state.SkipWithError("the layouts or the font could not be set up");
        return;
    }
    amOsinfoConfig os{};
    amOsinfoDefaultConfig(&os);
    amOsinfoConfigure(&os);
    IdleStoreMonitor store;
    cNetStatMonitor monitor;
    cStoreMonitor::_pInstance = &store;
    cNetStatMonitor::_pInstance = &monitor;
    const bool fixWasActive = _sFix::isActive();
    if (!fixWasActive)
        _sFix::initialize(false, nullptr);
    auto* step = new seqInitNetwork;
    const int32_t slot = s.manager.regist(step, -1);
    // Both DHCP waits (30 s each) on the frame clock, then the error window opens.
    for (int i = 0;
         i < 8000 && !(step->state == seqInitNetwork::NetworkInfraNG && step->errorDialog); ++i) {
        _sFix::clear();
        s.frame();
    }
    s.frame();
    if (step->state != seqInitNetwork::NetworkInfraNG || !step->errorDialog
        || step->errorCode != 500) {
        state.SkipWithError("the network step did not show error 500");
        return;
    }
    const cVeloErrorDialog& error = *step->errorDialog;
    const char* const lines[] = {error.texts[0], "ERROR: 500", error.texts[1], error.texts[2],
                                 error.texts[3]};
    std::vector<std::unique_ptr<_sOlfFont>> fonts;
    for (int i = 0; i < 5; ++i)
        fonts.push_back(std::make_unique<_sOlfFont>(0));
    // The clock stands inside the 5 s the window shows: each frame ticks and draws.
    const benchstats::PairedSeconds t = benchstats::timePairedAfter(
        state, [&] { s.newFrame(); },
        [&] {
            _sFix::clear();
            step->onTick(nullptr);
            step->onDraw(nullptr);
            layoutPass();
            benchmark::DoNotOptimize(step->stateCount);
        },
        [&] { putAndDraw(fonts, lines, 5); });
    state.counters["frame_share_pct"] = t.ours * 60.0 * 100.0;
    benchstats::reportPaired(state, t);
    // Both sides must bring the texts to the outline fonts' scene manager.
    s.newFrame();
    step->onTick(nullptr);
    step->onDraw(nullptr);
    layoutPass();
    state.counters["ours_text_packets"] = double(s.textPackets());
    s.newFrame();
    putAndDraw(fonts, lines, 5);
    state.counters["reference_text_packets"] = double(s.textPackets());
    s.newFrame();
    for (int i = 0; i < 1000 && s.manager.get(slot); ++i)
        s.frame();
    _sFix::clear();
    if (!fixWasActive)
        _sFix::terminate();
    cNetStatMonitor::_pInstance = nullptr;
    cStoreMonitor::_pInstance = nullptr;
}
BENCHMARK(BM_NetworkStepErrorFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
