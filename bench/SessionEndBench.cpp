// One frame of the session end while the card prints (seqUserExit in CardPrint: the print's
// progress read into the bar, the "Accessing ..." dialog open; its tick, its draw and the layout
// manager's update and draw passes) and one of the interim card's explanation (seqIssueInterimCard in its inform
// wait: the card dialog and the address panel open), each against putting the same dialog lines
// with _sOlfFont directly, in the same iterations. The aim is a ratio within 2 and under 1% of a
// 60 Hz frame (167 us). The layouts are the game's generated ones, the font the ticker tests'
// squares, the card unit and the database clients the tests' stand-ins.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "app/main/seqIssueInterimCard.h"
#include "app/main/seqUserExit.h"
#include "bench/BenchStats.h"
#include "cabinet/cSystem.h"
#include "core/morvane/System.h"
#include "engine/system/sSystem.h"
#include "player/cGameSession.h"
#include "tests/app/main/ScriptedCard.h"
#include "tests/ui/screens/TickerFont.h"
#include "text/sOlfFont.h"
#include "text/sOlfFontManager.h"
#include "tools/layoutgen/LayoutGenGame.h"
#include "ui/layout/cVeloEffectManager.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloResident.h"
#include "ui/screens/rscDialogMessages.h"

namespace {

// The layout manager on the generated layouts in a folder of their own, English, the stand-ins
// installed, a sequence manager for the sequences' children.
struct Stage
{
    std::vector<uint8_t> font = olftest::build(tickertest::tickerSpec());
    cSystem machine;
    cTimer* pool = nullptr;
    cSequenceManager manager;
    scripted_card::Card card;
    scripted_card::DB db;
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

// The reference: the lines put with fonts of the dialog's slot.
void putLines(std::vector<std::unique_ptr<_sOlfFont>>& fonts, const char* const* lines,
              size_t count)
{
    _sOlfFont::_nEncodingID = 0;
    for (size_t i = 0; i < count && i < fonts.size(); ++i)
        if (lines[i])
            fonts[i]->putByString(lines[i]);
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
    _sOlfFontManager* olf = _sOlfFontManager::_pInstance;
    int32_t progress = 0;
    const benchstats::PairedSeconds t = benchstats::timePairedAfter(
        state, [&] { olf->clear(); },
        [&] {
            progress = (progress + 7) % 1000;
            cCardIF::_printer_progress = progress;
            cTimer::advanceFrame(uint32_t(cTimer::_nFrameTime) + 16u);
            exit->onTick(nullptr);
            exit->onDraw(nullptr);
            layoutPass();
            benchmark::DoNotOptimize(exit->stateCount);
        },
        [&] { putLines(fonts, accessing.english, 2); });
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
    _sOlfFontManager* olf = _sOlfFontManager::_pInstance;
    // The explanation's first wait is held: the clock stands, each frame ticks and draws.
    const benchstats::PairedSeconds t = benchstats::timePairedAfter(
        state, [&] { olf->clear(); },
        [&] {
            sale->onTick(nullptr);
            sale->onDraw(nullptr);
            layoutPass();
            benchmark::DoNotOptimize(sale->stateCount);
        },
        [&] { putLines(fonts, inform.english, 6); });
    state.counters["frame_share_pct"] = t.ours * 60.0 * 100.0;
    benchstats::reportPaired(state, t);
    sale->kill();
    for (int i = 0; i < 8 && s.manager.get(slot); ++i)
        s.frame();
    s.machine._netConfig._ucInterimCard = 0;
}
BENCHMARK(BM_InterimCardInformFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
