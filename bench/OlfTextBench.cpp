// One frame of a 2,000-character screen of mixed English and Japanese outline-font text with
// markup (a colour per line, two sizes): every line put by _sOlfFont into the outline-font
// manager and the manager's draw queueing its primitives, from a warm cache (every glyph already
// rendered) and from a cold one (the cache cleared first, so every distinct glyph is rendered and
// its page uploaded). The warm figure is reported against the aim of 10% of a 60 Hz frame
// ("budget_ratio" below 1 meets it). A third case adds the draw phase itself (Mesa's software
// renderer under xvfb-run, glFinish included), to show where the rest of a frame goes.
//
// The Latin glyphs come from the installed free outline font converted through FreeType when the
// benchmark links it, else from the fixture shapes; kana and kanji are fixture shapes made in
// code (boxes and stems), served by the slot's fallback font.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/EngineGraphics.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "tests/text/OlfTestFonts.h"
#include "text/sOlfFont.h"
#include "text/sOlfFontCache.h"
#include "text/sOlfFontManager.h"

namespace {

constexpr int kCharacters = 2000;
constexpr int kLineLength = 50;
constexpr double kBudgetSeconds = 0.10 / 60.0; // 10% of a 60 Hz frame
constexpr uint16_t kKanaFirst = 0x3041, kKanaCount = 83;
constexpr uint16_t kKanjiFirst = 0x4E00, kKanjiCount = 300;

// Kana as two boxes, kanji as three stems with a crossbar, each shape a little different.
olfgen::FontSpec japaneseSpec()
{
    olfgen::FontSpec spec = olfgen::normalSpec();
    spec.name = "bench japanese";
    for (uint16_t i = 0; i < kKanaCount; ++i) {
        olfgen::Glyph kana = olftest::box(spec, uint16_t(kKanaFirst + i), 2, 2, 12, 10 + i % 4, 32);
        kana.contours.push_back(olftest::box(spec, 0, 18, 2 + i % 3, 12, 12, 0).contours[0]);
        spec.glyphs.push_back(kana);
    }
    for (uint16_t i = 0; i < kKanjiCount; ++i) {
        const int32_t gap = 8 + i % 3;
        spec.glyphs.push_back(
            olfgen::stemsGlyph(uint16_t(kKanjiFirst + i),
                               {olftest::units(spec, 3), olftest::units(spec, 3 + gap),
                                olftest::units(spec, 3 + 2 * gap)},
                               olftest::units(spec, 3), 0, olftest::units(spec, 22 + i % 4),
                               i % 2 == 0, olftest::units(spec, 32)));
    }
    return spec;
}

olfgen::FontSpec latinSpec()
{
#ifdef RC_OLF_FREETYPE
    std::vector<uint32_t> codes;
    for (uint32_t c = 0x20; c < 0x7F; ++c)
        codes.push_back(c);
    olfgen::FontSpec converted;
    if (olftest::convertedSpec(codes, &converted))
        return converted;
#endif
    return olftest::shapesSpec();
}

// The screen: lines of 50 characters mixing words, numbers, kana and kanji, each line with its
// colour and every fourth at a larger size. Markup is not counted in the 2,000 characters.
std::vector<std::u16string> makeScreen()
{
    static const char* const kWords[] = {"Lap",   "Best",  "Time",   "Rank",  "Course",
                                         "Boost", "Total", "Player", "Score", "Next"};
    std::vector<std::u16string> lines;
    int counted = 0, word = 0, kana = 0, kanji = 0;
    while (counted < kCharacters) {
        const int line = int(lines.size());
        char colour[32];
        std::snprintf(colour, sizeof colour, "$C[%02X%02XFFFF]", 64 + line * 5 % 192,
                      255 - line * 7 % 128);
        std::u16string text(colour, colour + std::char_traits<char>::length(colour));
        if (line % 4 == 3)
            text += u"$P[20]";
        int n = 0;
        while (n < kLineLength && counted + n < kCharacters) {
            switch ((n / 6 + line) % 3) {
            case 0:
                for (const char* p = kWords[word++ % 10]; *p && n < kLineLength; ++p, ++n)
                    text += char16_t(*p);
                if (n < kLineLength) {
                    text += u' ';
                    ++n;
                }
                break;
            case 1:
                text += char16_t(kKanaFirst + kana++ % kKanaCount);
                ++n;
                break;
            default:
                text += char16_t(kKanjiFirst + (kanji += 7) % kKanjiCount);
                ++n;
                break;
            }
        }
        counted += n;
        lines.push_back(text);
    }
    return lines;
}

struct Fixture
{
    bool ok = false;
    std::vector<uint8_t> latin;
    std::vector<uint8_t> japanese;
    _sCamera camera;
    _sSceneManager scene;
    _sOlfFontManager* manager = nullptr;
    _sOlfFont* text = nullptr;
    std::vector<std::u16string> screen;

    Fixture()
    {
        setenv("NUVO_DIR", RC_SHADER_ROOT, 1);
        if (!enginegraphics::start())
            return;
        _sScene::initializeShader();
        if (!_sScene::pShaderManager)
            return;
        _sPrimitive::initializeWorkBuffer(1u << 22, 4096);
        if (!scene.initialize(5))
            return;
        scene.setViewport(0, 0, 256, 256);
        camera.vEye = {0, 0, 0};
        camera.vTarget = {0, 0, -1};
        camera.vUp = {0, 1, 0};
        camera.setLookAt();
        camera.setPerspective(1.0f, 1.0f, 1.0f, 100.0f);
        scene.attachCamera(&camera);
        latin = olftest::build(latinSpec());
        japanese = olftest::build(japaneseSpec());
        manager = _sOlfFontManager::create(&scene, 1);
        if (latin.empty() || japanese.empty() || !manager
            || !manager->setupSlotFromMemory(0, 2048, latin.data(), latin.size(), nullptr, 0,
                                             japanese.data(), japanese.size(), nullptr, 0, 0))
            return;
        text = new _sOlfFont(0);
        text->setAttribute(0x1, 14, 0, 0, 0, -1, 1, _sSerial::_sColor8::black);
        text->lLinePitch = 22;
        screen = makeScreen();
        ok = true;
    }

    // The text part of a frame: rewind, uploads, the puts, the primitives queued.
    void putFrame()
    {
        scene.beginPacketList();
        manager->clear();
        manager->update();
        float y = 2;
        for (const std::u16string& line : screen) {
            text->fX = 2;
            text->fY = y;
            text->putByWideString(reinterpret_cast<const uint16_t*>(line.c_str()));
            y += float(text->lLinePitch);
        }
        manager->draw();
    }

    // What the draw phase would have consumed, without drawing it.
    void dropFrame()
    {
        scenePacket::rewind();
        _sPrimitive::reset();
    }

    // Before the process ends, while the GL context is still there.
    void terminate()
    {
        delete text;
        text = nullptr;
        _sOlfFontManager::destroy();
        scene.terminate();
        _sPrimitive::terminateWorkBuffer();
        _sScene::terminateShader();
        ok = false;
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

bool skipWithoutGraphics(benchmark::State& state)
{
    if (fixture().ok)
        return false;
    state.SkipWithError("no GL, no shader manager or no fixture fonts");
    return true;
}

void report(benchmark::State& state)
{
    state.counters["characters"] = kCharacters;
    state.counters["budget_ratio"] =
        benchmark::Counter(double(state.iterations()) * kBudgetSeconds,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_OlfTextScreenWarm(benchmark::State& state)
{
    if (skipWithoutGraphics(state))
        return;
    Fixture& f = fixture();
    f.putFrame(); // every glyph rendered before the timing starts
    f.dropFrame();
    for (auto _ : state) {
        f.putFrame();
        f.dropFrame();
    }
    report(state);
    state.counters["records"] = double(f.manager->getCache(0)->mapGlyph.size());
}
BENCHMARK(BM_OlfTextScreenWarm)->Unit(benchmark::kMicrosecond);

void BM_OlfTextScreenCold(benchmark::State& state)
{
    if (skipWithoutGraphics(state))
        return;
    Fixture& f = fixture();
    for (auto _ : state) {
        f.manager->clearCacheAll();
        f.putFrame();
        f.dropFrame();
    }
    report(state);
    // Every distinct glyph of the screen is rendered once per cold frame.
    state.counters["glyphs_rendered"] = double(f.manager->getCache(0)->mapGlyph.size());
}
BENCHMARK(BM_OlfTextScreenCold)->Unit(benchmark::kMillisecond);

void BM_OlfTextScreenWarmDrawn(benchmark::State& state)
{
    if (skipWithoutGraphics(state))
        return;
    Fixture& f = fixture();
    f.putFrame();
    f.dropFrame();
    for (auto _ : state) {
        f.putFrame();
        _sScene::execute();
        glFinish();
    }
    report(state);
}
BENCHMARK(BM_OlfTextScreenWarmDrawn)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    fixture().terminate();
    benchmark::Shutdown();
    return 0;
}
