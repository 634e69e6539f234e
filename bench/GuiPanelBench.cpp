// A developer panel of 100 GUI controls (30 sliders, 30 check boxes, 20 buttons, 20 labels, and a
// three-page tab) in an 800 x 600 window: its update per frame while a slider is dragged, against
// the budget of 1% of a 60 Hz frame ("frame_share"); and its draw per frame (queued, then the draw
// phase with the overlay, glFinish included, Mesa's software renderer under xvfb-run) against a
// plain loop in the same iterations that draws the same rectangles and lines with
// _sRender::drawVerticesUP from a prepared list and queues the same texts ("ratio").
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "bench/EngineGraphics.h"
#include "cabinet/sInterface.h"
#include "devtools/gui/cButtonGUI.h"
#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/gui/cGUIDrawRecorder.h"
#include "devtools/gui/cSliderGUI.h"
#include "devtools/gui/cStaticGUI.h"
#include "devtools/gui/cTabGUI.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/sFix.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sAttribute.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"

namespace {

constexpr uint32_t kWIDTH = 800;
constexpr uint32_t kHEIGHT = 600;
constexpr uint32_t kSCENE_MANAGER = 6;
constexpr double kFrameSeconds = 1.0 / 60.0;

int32_t g_pointerX = 0;
int32_t g_pointerY = 0;

// Stands in for the real mouse: the constructor hands it to _sInterface, and the update benchmark
// moves the pointer just by writing the two globals. It reports success on each call.
bool pointer(int32_t* x, int32_t* y)
{
    *x = g_pointerX;
    *y = g_pointerY;
    return true;
}

// Sets up a control in the order the whole panel relies on: initialize first, then name, position
// and size. The control comes from new and is returned as a raw pointer, which buildPanel passes
// on to appendControl.
template <class Kind>
Kind* make(const char* name, float x, float y, float w, float h)
{
    Kind* c = new Kind;
    c->initialize();
    c->setName(name);
    c->setScreenPosition(x, y);
    c->setSize(w, h);
    return c;
}

cGUIControl* buildPanel()
{
    cGUIControl* top = new cGUIControl;
    top->initialize();
    char name[32];
    for (int i = 0; i < 30; ++i) {
        std::snprintf(name, sizeof name, "Slider %02d", i);
        // Rows are 18 apart, so slider 29 sits at y = 40 + 522 = 562 and ends at 568, inside the
        // 600 high window. Changing the first row's place or size also means changing the pointer
        // coordinates in BM_GuiPanelUpdate.
        cSliderGUI* s = make<cSliderGUI>(name, 16, 40 + 18.0f * float(i), 192, 6);
        s->setRange(0, 256);
        // The thirty values run from 0 to 29 * 8 = 232, within the range of 256, so the sliders
        // stand at different places.
        s->setValue(float(i * 8));
        top->appendControl(s);
    }
    for (int i = 0; i < 30; ++i) {
        std::snprintf(name, sizeof name, "Check %02d", i);
        cCheckBoxGUI* c = make<cCheckBoxGUI>(name, 260, 40 + 18.0f * float(i), 12, 12);
        // Even rows are checked and odd ones are not, so the drawn frame holds both states.
        c->setCheck(i % 2 == 0);
        top->appendControl(c);
    }
    for (int i = 0; i < 20; ++i) {
        std::snprintf(name, sizeof name, "Button %02d", i);
        top->appendControl(make<cButtonGUI>(name, 420, 40 + 26.0f * float(i), 80, 18));
    }
    for (int i = 0; i < 20; ++i) {
        std::snprintf(name, sizeof name, "Label %02d", i);
        top->appendControl(make<cStaticGUI>(name, 540, 40 + 24.0f * float(i), 0, 0));
    }
    cTabGUI* tab = make<cTabGUI>("tab", 620, 60, 170, 200);
    tab->setPosition(78, 4);
    for (const char* page : {"One", "Two", "Three"})
        tab->appendControl(make<cGUIControl>(page, 0, 0, 0, 0));
    // The page is picked by name, so this string has to match one of the names in the loop above,
    // and the pages are appended first.
    tab->setEnableVisibleTab("One");
    top->appendControl(tab);
    return top;
}

// What one frame of the panel draws, kept for the plain loop: each primitive with the attribute
// the controls give it, and each text.
struct PlainDraw
{
    uint32_t type;
    uint32_t count;
    std::vector<float> vertices;
    _sSerial::_sColor8 colour;
    _sAttribute attribute;
};

struct PlainText
{
    long x, y;
    _sFix::FIX_COLOR_TYPE colour;
    std::string text;
};

// Installed while the panel draws one frame, it turns that frame into two lists that drawPlain can
// replay without any control being involved.
class Capture : public cGUIDrawRecorder
{
public:
    bool onDraw(const Draw& d) override
    {
        PlainDraw p{d.primitiveType, d.count, {}, d.colour, _sAttribute{}};
        const float* v = static_cast<const float*>(d.vertices);
        // The vertices are copied, so the list does not depend on the caller's array after the
        // call. Three floats are taken per vertex: a draw of 4 vertices gives 12 floats. A format
        // with more data per vertex would need a wider copy.
        p.vertices.assign(v, v + size_t(d.count) * 3);
        p.attribute.Color = d.colour;
        p.attribute.isAlphaBlend = d.alphaBlend;
        p.attribute.BlendMode = _sAttribute::BlendModeType(d.blendMode);
        p.attribute.ulMatrixMode = d.matrixMode;
        p.attribute.ulCullMode = _sAttribute::kCULL_NONE;
        p.attribute.ulVertexFormat = d.vertexFormat;
        // Done once at capture, after the format is known, so the timed plain loop only has to
        // call exec on the finished attribute.
        p.attribute.updateShader(d.vertexFormat);
        draws.push_back(p);
        return true;
    }
    void onText(long x, long y, _sFix::FIX_COLOR_TYPE colour, const char* text) override
    {
        texts.push_back(PlainText{x, y, colour, text});
    }
    std::vector<PlainDraw> draws;
    std::vector<PlainText> texts;
};

// Every early return in the constructor leaves ready false. It turns true only when a whole frame
// has been drawn and recorded.
struct Fixture
{
    static constexpr const char* kLACK = "no X server, default programs or overlay font";
    bool ready = false;
    _sCamera camera;
    _sSceneManager manager;
    cGUIControl* panel = nullptr;
    Capture plain;

    Fixture()
    {
        setenv("NUVO_DIR", RC_SHADER_ROOT, 1);
        if (!enginegraphics::start(kWIDTH, kHEIGHT))
            return;
        _sScene::initializeShader();
        if (!_sScene::pShaderManager)
            return;
        _sFix::initialize(true, "./data/FONT/");
        if (!_sFix::isActive())
            return;
        _sPrimitive::initializeWorkBuffer(1 << 20, 4096);
        camera.fNear = 1.0f;
        camera.fFar = 100.0f;
        if (!manager.initialize(kSCENE_MANAGER))
            return;
        manager.attachCamera(&camera);
        manager.setViewportClearMode(true, true, _sSerial::_sColor8{0xFF304050u});
        _sSystem::g_isUse_Mouse = true;
        _sSystem::ulFlags |= _sSystem::kFLAG_WINDOW_ACTIVE;
        _sInterface::setPointerQuery(&pointer);
        panel = buildPanel();
        // One frame recorded for the plain loop, drawn as well.
        cGUIDrawRecorder* before = cGUIDrawRecorder::install(&plain);
        drawPanel();
        // The earlier recorder must be back before any timing. With the capture still installed,
        // each timed drawPanel would append another frame to the lists and the reference would
        // grow with every iteration.
        cGUIDrawRecorder::install(before);
        // An empty list would leave the plain loop with too little work, and the ratio would mean
        // nothing.
        ready = !plain.draws.empty() && !plain.texts.empty();
    }

    void drawPanel()
    {
        manager.beginPacketList();
        panel->draw(&manager);
        _sScene::execute();
        // Waits until GL has finished, so the rendering counts in this side's time and does not
        // spill into the other's.
        glFinish();
    }

    // Runs inside _sScene::execute, queued by drawPlain with the capture as its data. State is set
    // again for each primitive, without sorting or merging, in recorded order.
    static void plainCallback(void* data)
    {
        const Capture& c = *static_cast<const Capture*>(data);
        for (const PlainDraw& d : c.draws) {
            _sRender::setColorMask(true, true, true, true);
            _sRender::setMaterialColor(d.colour.toVector4d());
            d.attribute.exec();
            _sRender::setDepthMode(_sSceneState::kDEPTHBUFFER_NONE, _sSceneState::kCMP_ALWAYS,
                                   false);
            _sRender::drawVerticesUP(_sSceneState::PRIMITIVE_TYPE(d.type), d.count,
                                     d.vertices.data(), d.attribute.ulVertexFormat);
        }
    }

    void drawPlain()
    {
        manager.beginPacketList();
        for (const PlainText& t : plain.texts)
            _sFix::setPutString(t.x, t.y, t.colour, t.text.c_str(), true);
        // Only the pointer to the capture is queued, so the lists must stay unchanged until
        // execute has run.
        manager.addCallBack(_sSceneManager::kCALLBACK_2D, &Fixture::plainCallback, &plain);
        _sScene::execute();
        glFinish();
    }
};

void BM_GuiPanelUpdate(benchmark::State& state)
{
    Fixture& f = enginegraphics::shared<Fixture>();
    if (enginegraphics::skipped(state, f))
        return;
    // The first slider pressed, then dragged back and forth while held.
    g_pointerX = 16 + 50;
    g_pointerY = 43;
    // One pass with the button up comes before the press, so the interface sees it go down even if
    // the benchmark function is entered more than once.
    _sSystem::g_ucX11ButtonTrgList[0] = 0;
    uint32_t time = 1000;
    _sInterface::execute(time);
    _sSystem::g_ucX11ButtonTrgList[0] = 1;
    int step = 0;
    for (auto _ : state) {
        // The pointer stays on the first slider's 192 wide track: x runs from 16 in steps of 7,
        // reaches 205 at step 27 and wraps to 20 at step 28.
        g_pointerX = 16 + (step++ * 7) % 192;
        time += 16;
        _sInterface::execute(time);
        f.panel->update();
        benchmark::DoNotOptimize(f.panel);
    }
    // Lets go of the slider, since the panel is shared with the draw benchmark.
    _sSystem::g_ucX11ButtonTrgList[0] = 0;
    _sInterface::execute(time + 16);
    f.panel->update();
    // The rate divides iterations times frame length by the elapsed time, and the inversion turns
    // that into time per update over frame time. An update of 100 microseconds gives 0.0001 /
    // 0.016667 = 0.006, or 0.6% of a frame.
    state.counters["frame_share"] =
        benchmark::Counter(double(state.iterations()) * kFrameSeconds,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GuiPanelUpdate)->Unit(benchmark::kMicrosecond);

void BM_GuiPanelDraw(benchmark::State& state)
{
    Fixture& f = enginegraphics::shared<Fixture>();
    if (enginegraphics::skipped(state, f))
        return;
    const benchstats::PairedSeconds t = benchstats::timePaired(
        state, [&] { f.drawPanel(); }, [&] { f.drawPlain(); });
    benchstats::reportPaired(state, t);
    // Both counts come from the one recorded frame, not from the timed ones.
    state.counters["draws"] = double(f.plain.draws.size());
    state.counters["texts"] = double(f.plain.texts.size());
}
BENCHMARK(BM_GuiPanelDraw)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
