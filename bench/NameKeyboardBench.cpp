// One frame of the new card's name keyboard (cVeloNameEntry::frame with no key pressed: the
// blink counters, the cursor, table and end words, the six name slots' texts written into their
// text modules, then its trunk run and drawn, which lays out and puts the six texts) against
// measuring and putting the same six slot texts with _sOlfFont directly, in the same iterations.
// The aim is a ratio within 1.3 and under 1% of a 60 Hz frame (167 us). The layouts are the
// game's generated ones, the font the ticker tests' squares in slot 0; two characters typed.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "bench/BenchStats.h"
#include "cabinet/cSystem.h"
#include "core/morvane/System.h"
#include "engine/system/sSystem.h"
#include "layout/VlkTrunk.h"
#include "tests/ui/screens/TickerFont.h"
#include "text/sOlfFont.h"
#include "text/sOlfFontManager.h"
#include "tools/layoutgen/LayoutGenGame.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloEffectManager.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloResident.h"
#include "ui/modules/VlmOlfLaidText.h"
#include "ui/screens/cVeloNameEntry.h"

namespace {

// The layout manager on the generated layouts in a folder of their own, English.
struct Stage
{
    std::vector<uint8_t> font = olftest::build(tickertest::tickerSpec());
    cSystem machine;
    cTimer* pool = nullptr;
    std::unique_ptr<cVeloEffect> holder;
    bool ready = false;

    Stage()
    {
        morvane::System::initializeSystem(0, nullptr);
        char pattern[] = "/tmp/name_keyboard_bench_XXXXXX";
        const char* folder = mkdtemp(pattern);
        if (!folder || layoutgen::writeGameLayouts(std::string(folder) + "/data") != 0
            || chdir(folder) != 0)
            return;
        machine._config._nLanguage = cSystem::LANGUAGE_ENGLISH;
        cSystem::_pInstance = &machine;
        cTimer::advanceFrame(500000u);
        pool = new cTimer;
        cTimer::_pInstance = pool;
        cVeloManager::setResidentSteps(velo_resident::steps());
        cVeloEffectManager::create();
        cVeloManager::initialize();
        holder = std::make_unique<cVeloEffect>(VELO_GAMEPATH("S120_card_input_m"));
        holder->initialize(0);
        holder->active = holder->visible = 0;
        _sOlfFontManager* olf = _sOlfFontManager::_pInstance;
        ready = holder->getVeloData() && olf && !font.empty()
                && olf->setupSlotFromMemory(0, 256, font.data(), font.size(), nullptr, 0, nullptr,
                                            0, nullptr, 0, 0);
    }
    VlkDataInst* inst() const { return holder->getVeloData()->getDataInst(); }
};

void BM_NameKeyboardFrame(benchmark::State& state)
{
    static Stage stage;
    if (!stage.ready) {
        state.SkipWithError("the layouts or the font could not be set up");
        return;
    }
    cVeloNameEntry keyboard;
    if (keyboard.initialize(stage.inst(), 0, 1.0f) != 1) {
        state.SkipWithError("the keyboard did not start");
        return;
    }
    keyboard.active = keyboard.visible = 1;
    // Two letters typed, the third slot's candidate blinking.
    keyboard.frame(0, false);
    keyboard.frame(cVeloNameEntry::KEY_DECIDE, false);
    keyboard.frame(cVeloNameEntry::KEY_RIGHT, false);
    keyboard.frame(cVeloNameEntry::KEY_DECIDE, false);
    VlkTrunk* trunk = keyboard.getTrunk();
    if (!trunk) {
        state.SkipWithError("no trunk");
        return;
    }
    trunk->ServerExec(1.0f);
    std::vector<cVlmOlfLaidText*> slots;
    for (long i = 0; i < cVeloNameEntry::kSLOTS; ++i) {
        auto* m = static_cast<cVlmOlfLaidText*>(
            keyboard.getMomOfKind(cVeloNameEntry::CODE_SLOT0 + i, cVeloEffect::kID_OLF_DRAW_EX));
        if (!m) {
            state.SkipWithError("a name slot's text module is missing");
            return;
        }
        slots.push_back(m);
    }
    // The reference's texts and looks: the slots' own, as the frame leaves them.
    std::vector<std::string> texts;
    std::vector<std::unique_ptr<_sOlfFont>> fonts;
    for (int32_t i = 0; i < cVeloNameEntry::kSLOTS; ++i) {
        char text[96];
        keyboard.slotText(i, text, int32_t(sizeof text));
        texts.emplace_back(text);
        // The slot's look: its font slot, attribute word, glyph size, transform and queue.
        const _sOlfFont& from = *slots[size_t(i)]->font;
        fonts.push_back(std::make_unique<_sOlfFont>(0));
        _sOlfFont& to = *fonts.back();
        to.usSlot = from.usSlot;
        to.ulFlags = from.ulFlags;
        to.ulWidth = from.ulWidth;
        to.ulHeight = from.ulHeight;
        to.mtxTransform = from.mtxTransform;
        to.drawItem.pSceneManager = from.drawItem.pSceneManager;
        to.drawItem.usSortGroup = from.drawItem.usSortGroup;
    }
    _sOlfFontManager* olf = _sOlfFontManager::_pInstance;
    const float step = 16.0f * 0.001f * 60.0f;
    const benchstats::PairedSeconds t = benchstats::timePairedAfter(
        state, [&] { olf->clear(); },
        [&] {
            keyboard.frame(0, false);
            trunk->ServerExec(step);
            keyboard.onDraw();
        },
        [&] {
            for (size_t i = 0; i < fonts.size(); ++i) {
                _sOlfFont& f = *fonts[i];
                _sOlfFont::_nEncodingID = 0;
                long w = 0, h = 0, top = 0, left = 0;
                f.getBoundingInfoByString(texts[i].c_str(), w, h, top, left);
                f.fX = -float(w) / 2;
                f.fY = -float(h) / 2;
                f.putByString(texts[i].c_str());
            }
        });
    uint32_t glyphs = 0;
    for (const _sOlfFontManager::DrawItem& item : olf->pSlots[0].drawItems)
        glyphs += item.ulQuadNum;
    state.counters["glyphs"] = double(glyphs);
    state.counters["frame_share_pct"] = t.ours * 60.0 * 100.0;
    benchstats::reportPaired(state, t);
    keyboard.destroy();
}
BENCHMARK(BM_NameKeyboardFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
