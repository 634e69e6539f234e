// Fuzz target: one layout module played headless, of the library's or of the game's own table
// (ui/modules/GameMomentums.def, ids 2000 to 2065). The input names a module id, a leaf kind,
// record flags and a parameter block with words after it (tools/layoutgen's
// readModuleFuzzInput); they go into a generated layout whose leaf stands on the modules'
// resources (two texture surfaces, a text table), so the block's offset words may point
// anywhere in the chunk. The layout plays 60 frames of varied steps, with a seek, a restart and
// control calls from the input, through the layout system with every library module and every
// game module registered (the game's module registry alive, the alpha mask cleared each frame),
// on a scene manager without a GL context and a font manager holding the sample font. Nothing
// crashes, overruns, hangs or leaks. Seeds written by tools/layoutgen (checked by tests/layout/ModuleSeedsTest.cpp).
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
#include "ui/layout/cVeloGlobalSpace.h"
#include "ui/modules/GameMomentums.h"
#include "ui/modules/vlmPrimitiveDrawMask.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kFrames = 60;
constexpr size_t kInputMax = 1u << 18;
constexpr float kSteps[] = {1.0f, 1.0f, 0.5f, 2.0f, 0.0f, 1.0f, 3.0f, 0.25f, 1.0f, 1.5f};

struct Headless
{
    _sSceneManager main;
    _sCamera camera;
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
        resources = std::make_unique<layoutgen::AlignedImage>(
            layoutgen::writeVlr(layoutgen::moduleResources()));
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
    _sPrimitive::reset();
    scenePacket::rewind();
    // The game's layout objects clear the mask at their update.
    _vlmPrimitiveDrawMask::clearMask();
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
