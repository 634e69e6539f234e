// A frame of the shader parameter editor on all four pages (update with the application's values
// written, then draw and the draw phase) against the same setters on the same shaders and the
// same primitives and texts drawn in a plain loop, back to back in the same iterations. The aim
// is a ratio within 3 and a frame under 1% of a 60 Hz frame. Headless: the primitives stop at the
// draw recorder on both sides, so GL costs neither.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "cabinet/sInterface.h"
#include "devtools/editors/cShaderParamEditor.h"
#include "devtools/gui/cGUIControl.h"
#include "devtools/gui/cGUIDrawRecorder.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "engine/system/sSystem.h"
#include "render/cRenderer.h"
#include "render/shaders/cCarShader.h"
#include "render/shaders/cCourseShader.h"
#include "render/shaders/cEffectShader.h"

namespace {

constexpr unsigned long kBENCH_MANAGER = 3;

// One frame's primitives and texts kept while `keep` is set; GL sees none of them.
class FrameRecorder : public cGUIDrawRecorder
{
public:
    // The copied Draw still holds the caller's vertex pointer, whose memory may be reused once the
    // frame ends. The replay therefore reads the bytes kept here.
    struct Kept
    {
        Draw draw;
        std::vector<uint8_t> vertices;
    };
    struct Text
    {
        long x, y;
        _sFix::FIX_COLOR_TYPE colour;
        std::string text;
    };

    // The false return ends the draw here, on both sides of the comparison.
    bool onDraw(const Draw& d) override
    {
        ++draws;
        if (keep) {
            // Three floats a vertex, the size of the position-only format: 4 vertices take 48
            // bytes.
            const size_t bytes = size_t(d.count) * 3 * sizeof(float);
            Kept k{d, std::vector<uint8_t>(bytes)};
            if (d.vertexFormat == _sPrimitive::kFORMAT_POSITION && d.vertices)
                std::memcpy(k.vertices.data(), d.vertices, bytes);
            kept.push_back(std::move(k));
        }
        return false;
    }
    // The text is copied into a string of its own, so it outlives the caller's buffer and can be
    // replayed in every iteration.
    void onText(long x, long y, _sFix::FIX_COLOR_TYPE colour, const char* text) override
    {
        ++texts;
        if (keep)
            keptTexts.push_back(Text{x, y, colour, text});
    }

    // Must be off while the plain loop runs: its draws can come back to this recorder, and
    // appending to the lists it is walking would invalidate its iterators.
    bool keep = false;
    long draws = 0;
    long texts = 0;
    std::vector<Kept> kept;
    std::vector<Text> keptTexts;
};

// The same position on each call keeps every frame's pointer state equal to that of the kept
// frame.
bool benchPointer(int32_t* x, int32_t* y)
{
    *x = 500; // off the panel: no control is hovered or dragged
    *y = 300;
    return true;
}

void BM_ShaderParamEditorFrame(benchmark::State& state)
{
    _sPrimitive::initializeWorkBuffer(1 << 20, 1024);
    scenePacket::rewind();
    _sCamera camera;
    camera.fNear = 1.0f;
    camera.fFar = 100.0f;
    _sSceneManager manager;
    if (!manager.initialize(kBENCH_MANAGER)) {
        state.SkipWithError("no scene manager");
        return;
    }
    manager.attachCamera(&camera);
    manager.beginPacketList();
    // Set by hand, since a headless run has no window to do it. The active flag is OR-ed in,
    // leaving the other flags as they were.
    _sSystem::g_isUse_Keyboard = true;
    _sSystem::g_isUse_Mouse = true;
    _sSystem::ulFlags |= _sSystem::kFLAG_WINDOW_ACTIVE;
    _sInterface::setPointerQuery(&benchPointer);
    _sInterface::reset();
    FrameRecorder recorder;
    // The previous recorder is remembered and put back at the end, because this one lives on the
    // stack.
    cGUIDrawRecorder* before = cGUIDrawRecorder::install(&recorder);

    cRenderer renderer;
    // The global pointer refers to a local object, so it is cleared again before the function
    // returns.
    cRenderer::_pInstance = &renderer;
    cCarShader car;
    cCourseShader course;
    cEffectShader effect;
    cShaderParamEditor editor;
    editor.initialize(&car, &course, &effect);
    // Turned on so that update also writes the application's values, the work that the setters in
    // the plain loop are measured against.
    editor.setEnableEditApplicationParams(true);

    // The clock passed to the interface, moved on 16 a frame by both sides: the kept frame runs at
    // 1016, the next at 1032.
    uint32_t now = 1000;
    // Empties the packet list, the packets and the primitive work buffer together. Left out,
    // frames would pile up in buffers whose sizes were fixed at the start.
    const auto endFrame = [&] {
        manager.initializePacketList();
        manager.beginPacketList();
        scenePacket::rewind();
        _sPrimitive::reset();
    };
    // Calls the callback packets in list order and passes over other types. Whatever the editor
    // defers to such a callback would otherwise be missing from both the kept frame and the
    // measured time.
    const auto drawPhase = [&] {
        scenePacket** list = manager.getPacketList();
        for (uint32_t i = 0; i < manager.getPacketNumber(); ++i)
            if (list[i]->type == scenePacket::kTYPE_CALLBACK && list[i]->pCallback != nullptr)
                list[i]->pCallback(list[i]->pCallbackData);
    };
    // Input comes first so that update sees this frame's pointer, and the draw phase last because
    // it walks the packets that draw has queued.
    const auto editorFrame = [&] {
        _sInterface::execute(now += 16);
        editor.update();
        editor.draw(&manager);
        drawPhase();
    };

    // One frame kept: what the plain loop draws.
    recorder.keep = true;
    editorFrame();
    recorder.keep = false;
    endFrame();
    if (recorder.kept.empty()) {
        state.SkipWithError("the editor drew nothing");
        return;
    }

    cGUIControl plain;
    plain.initialize();
    const float sun[3] = {0.8f, 0.7f, 0.6f};
    // The endFrame step is handed over apart from the two timed bodies, so clearing the buffers
    // counts for neither side.
    const benchstats::PairedSeconds t = benchstats::timePairedAfter(
        state, endFrame, editorFrame,
        [&] {
            _sInterface::execute(now += 16);
            course.setDistanceScale(0.05f);
            course.setSunColor({sun[0], sun[1], sun[2]});
            course.setMieColor({sun[1], sun[2], sun[0]});
            course.setRayleighColor({sun[2], sun[0], sun[1]});
            course.setWetUVScaleFactor(0.5f);
            car.setFogScale(0.1f);
            car.setFogColor({sun[0], sun[0], sun[1]});
            car.setFresnelScale({sun[1], sun[1], sun[2]});
            car.setShadowScale({sun[2], sun[2], sun[0]});
            cEffectShader::setShadowColor({sun[0], sun[2], sun[2]});
            renderer.setEnableDOF(false);
            renderer.setDOFDepthScale(1.0f);
            renderer.setDOFDepthBias(-1.0f);
            renderer.setDOFBlurOffset(0.001f);
            car.setTestParam({1.0f, 2.0f, 3.0f, 4.0f});
            // Replays the kept draws with their recorded modes and colours but without the
            // editor's logic, leaving the difference as the cost of the editor itself.
            for (const FrameRecorder::Kept& k : recorder.kept)
                plain.drawPrimitive(&manager, k.vertices.data(), k.draw.count, k.draw.matrixMode,
                                    k.draw.primitiveType, k.draw.vertexFormat, k.draw.colour,
                                    k.draw.alphaBlend, k.draw.depthBias, k.draw.blendMode);
            for (const FrameRecorder::Text& text : recorder.keptTexts)
                cGUIControl::drawText(text.x, text.y, text.colour, text.text.c_str());
        });
    benchstats::reportPaired(state, t);
    // The share of a 60 Hz frame in percent: 100 us gives 0.0001 / (1/60) * 100 = 0.6.
    state.counters["frame_percent"] = t.ours / (1.0 / 60.0) * 100.0;
    state.counters["primitives"] = double(recorder.kept.size());
    state.counters["texts"] = double(recorder.keptTexts.size());

    // The controls go first, while the renderer, the recorder and the scene manager they were used
    // with still exist; the shared work buffer goes after the manager.
    plain.destroy();
    editor.destroy();
    cRenderer::_pInstance = nullptr;
    cGUIDrawRecorder::install(before);
    _sInterface::setPointerQuery(nullptr);
    _sInterface::reset();
    manager.terminate();
    _sPrimitive::terminateWorkBuffer();
    scenePacket::rewind();
}
BENCHMARK(BM_ShaderParamEditorFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
