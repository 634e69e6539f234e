// Fuzz target: one layout module played headless, of the library's or of the game's own table
// (ui/modules/GameMomentums.def, ids 2000 to 2065). The input names a module id, a leaf kind,
// record flags and a parameter block with words after it (tools/layoutgen's
// readModuleFuzzInput); they go into a generated layout whose leaf stands on the modules'
// resources (two texture surfaces, a text table, motions, a model for model leaves), so the block's offset words may point
// anywhere in the chunk. The layout plays 60 frames of varied steps, with a seek, a restart and
// control calls from the input, through the layout system with every library module and every
// game module registered (the game's module registry alive, the alpha mask cleared each frame),
// on a scene manager without a GL context and a font manager holding the sample font. Every few
// frames the screens' setters of a layout effect over the same trunk are called on the module's
// code (numbers, indexes and colours from the input's words, texts of several encodings' bytes,
// stored and unstored), so the values they write and the packets they replay meet every module
// kind. Nothing crashes, overruns, hangs or leaks. Seeds written by tools/layoutgen (checked by
// tests/layout/ModuleSeedsTest.cpp).
#include "core/morvane/System.h"
#include "core/nuvoset/Platform.h"
#include "engine/scene/math/sRandom.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "fuzz/FuzzSupport.h"
#include "layout/NuvoVelotraSystem.h"
#include "layout/VlkDataInst.h"
#include "layout/VlkLightServer.h"
#include "layout/VlkMomServer.h"
#include "layout/VlkTrunk.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/ZrBase.h"
#include "tests/text/FontTestSupport.h"
#include "text/sFontManager.h"
#include "tools/layoutgen/LayoutGenModuleFixtures.h"
#include "tools/layoutgen/LayoutGenMotionSet.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloGlobalSpace.h"
#include "ui/modules/GameMomentums.h"
#include "ui/modules/vlmPrimitiveDrawMask.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kFrames = 60;
constexpr size_t kInputMax = 1u << 18;
constexpr float kSteps[] = {1.0f, 1.0f, 0.5f, 2.0f, 0.0f, 1.0f, 3.0f, 0.25f, 1.0f, 1.5f};

struct Headless
{
    _sSceneManager main;
    _sCamera camera;
    _sSceneManager modelScene;
    _sCamera modelCamera;
    VlkLightServer lights;
    _sFontManager fonts;
    std::unique_ptr<fonttest::OfflineFont> font;
    std::unique_ptr<layoutgen::AlignedImage> resources;

    Headless()
    {
        _sPrimitive::initializeWorkBuffer(1 << 20, 4096);
        scenePacket::rewind();
        camera.vEye = {0, 0, 10};
        camera.vTarget = {0, 0, 0};
        camera.setLookAt();
        camera.setPerspective(1.5707964f, 640.0f / 480.0f, 1.0f, 100.0f);
        if (!main.initialize(7) || !main.createPacketList(4096))
            __builtin_trap();
        main.attachCamera(&camera);
        font = std::make_unique<fonttest::OfflineFont>(fontgen::sampleFont());
        fonts.lMatrixMode = 0;
        fonts.initialize(4, 1024);
        if (font->ready())
            fonts.setDatabase(0, &font->font, &main);
        // The binding registers every library module in its own registry at start.
        NuvoVelotraSystem::initialize(1, &main, &fonts, 4096);
        if (NuvoVelotraSystem::_pInstance == nullptr)
            __builtin_trap();
        // The game's modules beside the library's, with their registry.
        cVeloGlobalSpace::Initialize();
        if (VlmAttachGameMomentums(NuvoVelotraSystem::_pInstance->getMomentumServer()) == 0)
            __builtin_trap();
        // The modules' resources with the motion set's: a model leaf stands on its model.
        resources = std::make_unique<layoutgen::AlignedImage>(
            layoutgen::writeVlr(layoutgen::motionSetResources()));
        // The renderer's scene manager a model blend draws on by default, with its own camera.
        if (!modelScene.initialize(12) || !modelScene.createPacketList(256))
            __builtin_trap();
        modelCamera.vEye = {0, 5, 20};
        modelCamera.vTarget = {0, 0, 0};
        modelCamera.setLookAt();
        modelCamera.setPerspective(0.8f, 640.0f / 480.0f, 1.0f, 1000.0f);
        modelScene.attachCamera(&modelCamera);
    }
};

Headless& start()
{
    static Headless* headless = [] {
        fuzzsupport::startObjectSystem();
        static FILE* sink = std::fopen("/dev/null", "w");
        if (sink)
            nuvo::Platform::setOutputStream(sink);
        VlkDataInst::_bDeserializeOnly = true;
        return new Headless;
    }();
    return *headless;
}

void dropFrame(Headless& h)
{
    OvEnv::DrawAllPrimitive(OvEnv::get(h.main.getIndex()));
    h.main.beginPacketList();
    h.fonts.drawFonts(); // queued into the dropped list
    h.fonts.pStringCur = h.fonts.pStringBuffer;
    h.fonts.ulStringUsed = 0;
    h.fonts.pVertexCur = h.fonts.pVertexBuffer;
    h.main.beginPacketList();
    h.modelScene.beginPacketList();
    _sPrimitive::reset();
    scenePacket::rewind();
    // The game's layout objects clear the mask at their update.
    _vlmPrimitiveDrawMask::clearMask();
}

// A layout effect over the target's own trunk, as a screen holds one over its layout: its setters
// find the trunk's modules by code and file their packets under its status. It never owns the
// trunk; its packets go with it.
class TrunkEffect : public cVeloEffect
{
public:
    explicit TrunkEffect(VlkTrunk* trunk) : cVeloEffect("layout_modules")
    {
        _pTrunk = trunk;
        loaded = 1;
    }
    ~TrunkEffect() override
    {
        eraseSoftCtrl();
        _pTrunk = nullptr;
        loaded = 0;
    }
    TrunkEffect(const TrunkEffect&) = delete;
    TrunkEffect& operator=(const TrunkEffect&) = delete;
};

// Texts of the text setters: plain, empty, past every text buffer, a Shift-JIS pair and a cut
// lead byte, UTF-8 of two and three bytes and a cut one, EUC, bytes of no encoding, and a
// two-byte form with zero high bytes (a text call takes it up to the first zero).
const char* textOf(uint32_t n)
{
    static const std::string texts[] = {
        "READY",
        "",
        std::string(1500, 'W'),
        std::string("\x82\xA0\x83") + std::string(637, 'a') + "\x82",
        "\xC3\xA9\xE3\x81\x82\xE3\x81",
        "\xA4\xA2\xB0\xA1\x8E",
        "\xFF\xFE\x80\x81\x9F\xFD",
        std::string("A\0B\0", 4),
    };
    return texts[n % (sizeof texts / sizeof texts[0])].c_str();
}

// The screens' setters on the module's code 0 (and a neighbour), one group a call, operands from
// the input word w: numbers as they are, indexes in and out of every table, colours as floats of
// any bits (NaN and huge among them).
void callSetters(cVeloEffect& e, uint32_t group, uint32_t w)
{
    const long code = (w & 0x80000000u) ? 1 : 0;
    const bool push = (w & 1u) != 0;
    const long value = long(int32_t(w));
    const long index = long(int8_t(w >> 8));
    float f;
    std::memcpy(&f, &w, sizeof f);
    switch (group % 8) {
    case 0:
        e.setOlfText(code, textOf(w), push);
        e.setOlfText(code, index, push);
        e.setOlfTextEx(code, textOf(w >> 3), push);
        e.setOlfTextEx(code, value, push);
        break;
    case 1:
        e.setOlfTextArray(code, index, textOf(w), push);
        e.setOlfTextArray(code, long(int8_t(w >> 16)), value, push);
        e.setOlfTextArrayEx(code, index, textOf(w >> 5), push);
        e.setOlfTextArrayEx(code, long(int8_t(w >> 16)), value, push);
        break;
    case 2:
        e.setCounterDraw(code, value);
        e.setCounterDrawEx(code, value);
        e.setCounterDrawColor(code, f, 1.0f - f, f * 1e30f, 1.0f);
        break;
    case 3:
        e.setLayerDraw(code, index, long(int8_t(w >> 16)), push);
        e.setLayerDrawEnable(code, push);
        e.setLayerDrawMotionID(code, index, long(int8_t(w >> 16)), push);
        e.setLayerDrawColorID(code, index, w >> 24);
        e.setLayerDrawColor(code, f, f, f, f);
        e.setLayerDrawIndexColor(code, index, f, 0.5f, f, 1.0f);
        e.setLayerDrawAlpha(code, index, f);
        e.setLayerDrawU(code, index, f);
        e.setLayerDrawV(code, index, -f);
        e.setLayerDrawW(code, index, f);
        e.setLayerDrawH(code, index, f);
        {
            float u = 0, v = 0, width = 0, height = 0;
            e.getLayerDrawUVWH(code, index, u, v, width, height);
        }
        break;
    case 4:
        e.setPatternList(code, index, long(int8_t(w >> 16)), push);
        e.setPatternListSurface(code, value);
        e.setPatternListColor(code, index, f, f, f, f);
        e.getPatternList(code, index);
        e.setPatternListTexture(code, nullptr);
        break;
    case 5:
        e.setUvControl(code, value, push);
        e.setTranslateGoalSoft(code, value);
        e.setTransMatrixSoftCol(code, index);
        e.setTransMatrixSoftRow(code, long(int8_t(w >> 16)));
        break;
    case 6:
        e.setPrimitiveDrawTexture(code, nullptr, push);
        e.setPrimitiveDrawColor(code, f, 0.5f, 1.0f - f, f);
        e.setScale(code, f, 1.0f, -f);
        break;
    default:
        e.setCopyDrawCount(code, value);
        // Counts below 0 build no copy; the module caps the rest at its pool.
        e.initCopyDraw(code, long(w & 0x3Fu) - 4);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Headless& h = start();
    layoutgen::ModuleFuzzCase input;
    if (size > kInputMax || !layoutgen::readModuleFuzzInput(data, size, &input))
        return 0;
    layoutgen::AlignedImage layout(
        layoutgen::moduleFuzzVld(input.id, input.kind, input.flags, input.paramNum, input.words));
    _sRandom::initRandMT(5489);
    {
        VlkDataInst instance(layout.chunk(), layout.size, false);
        instance.AttachResource(h.resources->chunk(), h.resources->size, 0);
        VlkTrunk trunk(1.0f);
        if (trunk.Start(&instance, 0, nullptr, nullptr, &h.lights) == 1) {
            TrunkEffect effect(&trunk);
            const uint32_t phase = uint32_t(size % (sizeof kSteps / sizeof kSteps[0]));
            // Control calls to the module's code 0: kind and value from the flags' high bytes
            // (the record reads only the low bits).
            const int32_t controlKind = int32_t((input.flags >> 16) & 0xFFu);
            const int32_t controlValue = int8_t(input.flags >> 24);
            for (uint32_t f = 0; f < kFrames; ++f) {
                const float step = kSteps[(f + phase) % (sizeof kSteps / sizeof kSteps[0])];
                if (f == 20)
                    trunk.setFrame(trunk.GetClock() + 7.5f);
                if (f == 40)
                    (void)trunk.Restart();
                if (f == 10 || f == 30 || f == 50)
                    trunk.SetMomentumControlId(-1, 0, controlKind, controlValue);
                // Before the first frame (values given before the module exists are stored),
                // then every third frame: each group twice over the 60 frames, its operand a
                // word of the input.
                if (f % 3 == 0) {
                    const uint32_t call = f / 3;
                    const uint32_t word = input.words.empty()
                                              ? call * 0x9E3779B9u
                                              : input.words[call % input.words.size()] ^ call;
                    callSetters(effect, call + input.id, word);
                }
                trunk.ServerExec(step);
                NuvoVelotraSystem::_pInstance->preTrunkDraw();
                trunk.ServerDraw();
                trunk.ServerPostExec();
                NuvoVelotraSystem::_pInstance->postTrunkDraw();
                dropFrame(h);
            }
        }
        instance.DetachResource(0, 1);
    }
    OvContainer::DeleteCheck();
    OvContainer::DeleteCheck();
    return 0;
}
