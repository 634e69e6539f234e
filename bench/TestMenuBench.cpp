// One frame of the operator test menu on the root, input test, output test, card test, network
// test and bookkeeping pages (the tick and the draw into the debug text overlay's queue) against
// snprintf plus _sFix::putPlain of the same lines in the same iterations; and the output test page's entry tick (all outputs off,
// five times sent and acknowledged) against one poll of the JVS bus. The overlay runs on a font
// stand-in of its own, so nothing needs GL: only the queueing is timed, as in a frame's update.
// "ratio" is the median of ours over the median of the reference (aim: within 2x);
// "frame_percent" our median's share of a 60 Hz frame (aim: under 1%). The bookkeeping page reads
// a generated record of large counts; the card test page runs without a card unit (it looks for
// one about once a second); the network test runs its checks without a shop network and
// gateway, so after its two in-shop waits its lines stand (none of its 1 ms waits come).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUiJVS.h"
#include "cabinet/sInterfaceJvsManager.h"
#include "engine/render/sFix.h"
#include "engine/render/sFixFontHooks.h"
#include "testmenu/TclDraw.h"
#include "testmenu/TclInput.h"
#include "testmenu/TclMenuCustomMain.h"
#include "testmenu/TclSystem.h"
#include "testmenu/TclTest.h"

namespace {

using benchstats::Clock;
using benchstats::median;
using benchstats::secondsBetween;

constexpr double kFRAME_SECONDS = 1.0 / 60.0;

// ---- The overlay on a font that needs no GL (only queueing is timed) ----

int g_fontStandIn = 0;

_sFontDatabase* createStandIn(uint32_t)
{
    return reinterpret_cast<_sFontDatabase*>(&g_fontStandIn);
}
void destroyStandIn(_sFontDatabase*) {}
void metricsStandIn(const _sFontDatabase*, uint16_t* ascent, uint16_t* margin)
{
    *ascent = 12;
    *margin = 1;
}
_sSerial::_sTexture* pageStandIn(const _sFontDatabase*)
{
    return nullptr;
}
bool charStandIn(const _sFontDatabase*, uint16_t, _sFixGlyph*)
{
    return false;
}

// Records what the pages draw, to replay the same lines by hand.
class LineRecorder : public TCL_DRAW
{
public:
    struct Line
    {
        int x, y;
        std::string text;
        uint32_t colour;
    };
    std::vector<Line> lines;
    void DrawText(const TCL_LOCATOR& loc, const char* text, uint32_t colour, TCL_TEXT_ALIGN,
                  uint32_t) override
    {
        char buffer[kTEXT_MAX + 1];
        GetTextString(buffer, sizeof buffer, text);
        // Split as the game's engine splits, skipping empty pieces.
        int row = loc.y;
        const std::string all(buffer);
        size_t start = 0;
        while (start <= all.size()) {
            size_t end = all.find('\n', start);
            if (end == std::string::npos)
                end = all.size();
            if (end > start)
                lines.push_back({loc.x, row++, all.substr(start, end - start), colour});
            start = end + 1;
        }
    }
};

struct Menu
{
    bool ok = false;
    std::unique_ptr<cUiJVS> ui;
    // The machine only for the bookkeeping record the bookkeeping page reads; nothing started.
    cSystem machine;
    sBookKeepingRecord book{};

    Menu()
    {
        tSingletonSupport<cSystem>::_pInstance = &machine;
        uint8_t* bytes = reinterpret_cast<uint8_t*>(&book);
        for (size_t i = 0; i < sizeof book; ++i)
            bytes[i] = uint8_t(0x30 + i * 7);
        book.version = sBookKeepingRecord::kVERSION;
        book.timeShortest = book.timeLongest;
        machine.getBookKeeping()->attach(&book, nullptr);
        _sInterfaceJvsManager::initialize(_sInterfaceJvsManager::Setup::Internal);
        ui = std::make_unique<cUiJVS>();
        tInterfaceSupport<cUi>::pInstance = ui.get();
        g_fixFontHooks.pCreateFromFile = nullptr;
        g_fixFontHooks.pCreateBuiltin = &createStandIn;
        g_fixFontHooks.pDestroy = &destroyStandIn;
        g_fixFontHooks.pGetMetrics = &metricsStandIn;
        g_fixFontHooks.pGetPage = &pageStandIn;
        g_fixFontHooks.pSetChar = &charStandIn;
        _sFix::initialize(true, nullptr);
        _sFix::setEncoding(_sFix::FIX_ENCODING_SJIS);
        ok = _sFix::isActive() && TclSystem::initialize() == 0 && TclSystem::g_pTclTest;
        if (ok)
            TclSystem::userTickIn(0); // the root's ENTER
    }
    ~Menu()
    {
        TclSystem::terminate();
        _sFix::terminate();
        tInterfaceSupport<cUi>::pInstance = nullptr;
        _sInterfaceJvsManager::terminate();
        tSingletonSupport<cSystem>::_pInstance = nullptr;
    }

    // Opens the root's page `index` (0 input test, 1 output test, 5 card test, 7 network test,
    // 9 bookkeeping); -1 keeps the root.
    void show(int index)
    {
        TCL_TEST* test = TclSystem::g_pTclTest;
        while (test->GetMenuCount() > 1) {
            test->DeleteMenu();
            TclSystem::userTickIn(0);
            TclSystem::userTickIn(0);
        }
        if (index >= 0 && TclSystem::g_pTclMenu_CustomMain) {
            test->AddMenu(TclSystem::g_pTclMenu_CustomMain->GetPage(index));
            TclSystem::userTickIn(0);
        }
    }

    // The lines the top page draws now.
    static std::vector<LineRecorder::Line> lines()
    {
        TCL_DRAW* game = TCL_DRAW::m_this;
        std::vector<LineRecorder::Line> out;
        {
            LineRecorder recorder;
            recorder.SetBlink(0);
            // The second draw is the steady one (the input test's text takes the rows of the
            // text it drew before).
            TclSystem::g_pTclTest->OnRender(TclSystem::GetLocatorFor(800));
            recorder.lines.clear();
            TclSystem::g_pTclTest->OnRender(TclSystem::GetLocatorFor(800));
            out = recorder.lines;
        }
        TCL_DRAW::m_this = game;
        return out;
    }
};

Menu& menu()
{
    static Menu instance;
    return instance;
}

void BM_MenuFrame(benchmark::State& state)
{
    Menu& m = menu();
    if (!m.ok) {
        state.SkipWithError("the overlay or the test menu did not start");
        return;
    }
    m.show(int(state.range(0)));
    const std::vector<LineRecorder::Line> lines = Menu::lines();
    std::vector<double> ours;
    std::vector<double> reference;
    char buffer[2048];
    for (auto _ : state) {
        m.ui->execute(); // the application's input poll, not the menu's
        _sFix::clear();
        const Clock::time_point t0 = Clock::now();
        TclSystem::onTickInTestMode();
        TclSystem::OnDisplay();
        const Clock::time_point t1 = Clock::now();
        _sFix::clear();
        const Clock::time_point t2 = Clock::now();
        for (const LineRecorder::Line& line : lines) {
            std::snprintf(buffer, sizeof buffer, "%s", line.text.c_str());
            _sFix::putPlain(line.x, line.y,
                            line.colour == TCL_DRAW::kCOLOR_DISABLED ? _sFix::FIX_COLOR_GREY
                                                                     : _sFix::FIX_COLOR_WHITE,
                            buffer);
        }
        const Clock::time_point t3 = Clock::now();
        benchmark::DoNotOptimize(_sFix::getEntryCount());
        ours.push_back(secondsBetween(t0, t1));
        reference.push_back(secondsBetween(t2, t3));
    }
    const double mine = median(ours);
    const double theirs = median(reference);
    state.counters["lines"] = double(lines.size());
    state.counters["ratio"] = theirs > 0 ? mine / theirs : 0;
    state.counters["frame_percent"] = 100.0 * mine / kFRAME_SECONDS;
    state.counters["ours_us"] = mine * 1e6;
    state.counters["reference_us"] = theirs * 1e6;
    _sFix::clear();
}
BENCHMARK(BM_MenuFrame)
    ->Arg(-1)
    ->Arg(0)
    ->Arg(1)
    ->Arg(5)
    ->Arg(7)
    ->Arg(9)
    ->ArgName("page")
    ->Iterations(3000);

// The output page's entry tick against one JVS poll.
void BM_OutputEntryTick(benchmark::State& state)
{
    Menu& m = menu();
    if (!m.ok) {
        state.SkipWithError("the overlay or the test menu did not start");
        return;
    }
    m.show(-1);
    TCL_MENU* output = TclSystem::g_pTclMenu_CustomMain->GetPage(1);
    std::vector<double> ours;
    std::vector<double> reference;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        output->OnTick(TCL_EVENT_ENTER);
        const Clock::time_point t1 = Clock::now();
        output->OnExit();
        _sInterfaceJvsManager::executeReq();
        _sInterfaceJvsManager::executeAck();
        const Clock::time_point t2 = Clock::now();
        _sInterfaceJvsManager::executeReq();
        _sInterfaceJvsManager::executeAck();
        const Clock::time_point t3 = Clock::now();
        ours.push_back(secondsBetween(t0, t1));
        reference.push_back(secondsBetween(t2, t3));
    }
    const double mine = median(ours);
    const double poll = median(reference);
    state.counters["ratio_to_poll"] = poll > 0 ? mine / poll : 0;
    state.counters["frame_percent"] = 100.0 * mine / kFRAME_SECONDS;
    state.counters["ours_us"] = mine * 1e6;
    state.counters["poll_us"] = poll * 1e6;
}
BENCHMARK(BM_OutputEntryTick)->Iterations(2000);

} // namespace

BENCHMARK_MAIN();
