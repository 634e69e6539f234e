// One tick of the attract loop's card-unit ticker (cVeloAdvError1::calc: its messages chosen,
// joined, measured and turned into the scrolling command put into its running text module)
// against measuring the same text with getOlfStringSize and making its command with
// makeScrollStringForOlf, in the same iterations. The aim is a ratio within 1.3 and under 1% of
// a 60 Hz frame (167 us). The layouts are the game's generated ones, the font the ticker tests'
// squares in the text module's slot.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/TextHelpers.h"
#include "app/base/cTimer.h"
#include "bench/BenchStats.h"
#include "cabinet/cSystem.h"
#include "core/morvane/System.h"
#include "engine/system/sSystem.h"
#include "tests/ui/screens/TickerFont.h"
#include "text/sOlfFontManager.h"
#include "tools/layoutgen/LayoutGenGame.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloEffectManager.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloResident.h"
#include "ui/modules/vlmOlfDrawEx.h"
#include "ui/screens/cVeloAdvError.h"

namespace {

// The layout manager on the generated layouts in a folder of their own, English, the card unit
// switched off.
struct Stage
{
    std::vector<uint8_t> font = olftest::build(tickertest::tickerSpec());
    cSystem machine;
    cTimer* pool = nullptr;
    bool ready = false;

    Stage()
    {
        morvane::System::initializeSystem(0, nullptr);
        char pattern[] = "/tmp/attract_ticker_bench_XXXXXX";
        const char* folder = mkdtemp(pattern);
        if (!folder || layoutgen::writeGameLayouts(std::string(folder) + "/data") != 0
            || chdir(folder) != 0)
            return;
        machine._config._nLanguage = cSystem::LANGUAGE_ENGLISH;
        machine._config._bCardRwEnable = false;
        cSystem::_pInstance = &machine;
        _sSystem::ulWindowSizeX = 1280;
        cTimer::advanceFrame(500000u);
        pool = new cTimer;
        cTimer::_pInstance = pool;
        cVeloManager::setResidentSteps(velo_resident::steps());
        cVeloEffectManager::create();
        cVeloManager::initialize();
        _sOlfFontManager* olf = _sOlfFontManager::_pInstance;
        ready = olf && !font.empty()
                && olf->setupSlotFromMemory(0, 256, font.data(), font.size(), nullptr, 0, nullptr,
                                            0, nullptr, 0, 0);
    }
};

void BM_AttractTickerCalc(benchmark::State& state)
{
    static Stage stage;
    if (!stage.ready) {
        state.SkipWithError("the layouts or the font could not be set up");
        return;
    }
    cVeloAdvError1 ticker;
    ticker.calc(6, 0, 25); // started: message 2 from now on
    auto* text = static_cast<_vlmOlfDrawEx*>(
        ticker.effect->getMomOfKind(1, cVeloEffect::kID_OLF_DRAW_EX));
    long width = -1;
    if (!text || !getOlfStringSize(text->font, ticker.text, &width, nullptr)) {
        state.SkipWithError("the ticker's text module did not measure its text");
        return;
    }
    const std::string message = ticker.text;
    char command[cVeloAdvTicker::kCOMMAND_SIZE];
    long counter = 0;
    const benchstats::PairedSeconds t = benchstats::timePaired(
        state,
        [&] {
            ticker.calc(6, 16, 25);
            benchmark::DoNotOptimize(text->text[0]);
        },
        [&] {
            long measured = 0;
            getOlfStringSize(text->font, message.c_str(), &measured, nullptr);
            makeScrollStringForOlf(text->font, message.c_str(), command, sizeof command, measured,
                                   440, counter += 2, 0, 1);
            benchmark::DoNotOptimize(command[0]);
        });
    state.counters["text_bytes"] = double(message.size());
    state.counters["frame_share_pct"] = t.ours * 60.0 * 100.0;
    benchstats::reportPaired(state, t);
}
BENCHMARK(BM_AttractTickerCalc)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
