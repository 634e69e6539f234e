// Fuzz target: a layout played as the game plays it, headless. The input is the layout_load
// target's (a little-endian word with the native data's length, the native data, then the
// resource chunk); the resources are attached, then up to four trunks of the data are started
// with the test modules of tools/layoutgen and the library's modules registered and played for 60 frames of varied steps
// (refresh frames of step 0, a seek and a restart among them): exec, then draw and post between
// the layout system's pre- and post-trunk draw on two scene managers without a GL context, whose
// packet lists are begun and dropped, never drawn. Bytes either play or are refused; nothing
// crashes, overruns, hangs or leaks. Seeds written by tools/layoutgen (checked by
// tests/layout/PlaySeedsTest.cpp).
#include "core/morvane/System.h"
#include "core/nuvoset/ByteOrder.h"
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
#include "tools/layoutgen/LayoutGenModules.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

void ignoreMessage(uint32_t, float, intptr_t, int32_t) {}

constexpr uint32_t kFrames = 60;
constexpr uint32_t kTrunksMax = 4;
// Steps of a 60 Hz game: mostly whole frames, with slow-down, catch-up and refresh frames.
constexpr float kSteps[] = {1.0f, 1.0f, 0.5f, 2.0f, 0.0f, 1.0f, 3.0f, 0.25f, 1.0f, 1.5f};

struct Headless
{
    _sSceneManager main;
    _sSceneManager second;
    _sCamera camera;
    VlkMomServer moms;
    VlkLightServer lights;

    Headless()
    {
        _sPrimitive::initializeWorkBuffer(1 << 20, 4096);
        scenePacket::rewind();
        camera.vEye = {0, 0, 10};
        camera.vTarget = {0, 0, 0};
        camera.setLookAt();
        camera.setPerspective(1.5707964f, 640.0f / 480.0f, 1.0f, 100.0f);
        for (_sSceneManager* m : {&main, &second}) {
            if (!m->initialize(m == &main ? 7 : 8) || !m->createPacketList(4096))
                __builtin_trap();
            m->attachCamera(&camera);
        }
        NuvoVelotraSystem::initialize(1, &main, nullptr, 4096);
        if (NuvoVelotraSystem::_pInstance == nullptr
            || !NuvoVelotraSystem::_pInstance->addSceneManager(&second, nullptr, false, 1)
            || !layoutgen::registerTestModules(&moms)
            || VlkInitializeLibraryMomentums(&moms) == 0)
            __builtin_trap();
        layoutgen::setCallRecording(false);
    }
};

Headless& start()
{
    static Headless* headless = [] {
        fuzzsupport::startObjectSystem();
        static FILE* sink = std::fopen("/dev/null", "w");
        if (sink)
            nuvo::Platform::setOutputStream(sink);
        // Attached scene databases are read but never initialised: no GL here.
        VlkDataInst::_bDeserializeOnly = true;
        return new Headless;
    }();
    return *headless;
}

std::vector<uint32_t> load(const uint8_t* data, size_t size)
{
    std::vector<uint32_t> words((size + 3) / 4, 0);
    if (size != 0)
        std::memcpy(words.data(), data, size);
    return words;
}

// The queued packets and primitives of the frame are dropped, nothing drawn; the environments'
// release step runs as the scene draw would run it.
void dropFrame(Headless& h)
{
    for (_sSceneManager* m : {&h.main, &h.second}) {
        OvEnv::DrawAllPrimitive(OvEnv::get(m->getIndex()));
        m->beginPacketList();
    }
    _sPrimitive::reset();
    scenePacket::rewind();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Headless& h = start();
    if (size < 4 || size > (1u << 20))
        return 0;
    const uint32_t split = nuvo::loadLE<uint32_t>(data);
    if (split > size - 4)
        return 0;
    std::vector<uint32_t> native = load(data + 4, split);
    std::vector<uint32_t> resources = load(data + 4 + split, size - 4 - split);
    _sRandom::initRandMT(5489);

    {
        VlkDataInst instance(reinterpret_cast<ZrChunk*>(native.data()), split, false);
        instance.AttachResource(reinterpret_cast<ZrChunk*>(resources.data()), size - 4 - split, 0);
        std::vector<std::unique_ptr<VlkTrunk>> trunks;
        for (uint32_t t = 0; t < instance.GetTrunkDataNum() && trunks.size() < kTrunksMax; ++t) {
            auto trunk = std::make_unique<VlkTrunk>(1.0f);
            trunk->SetMessageCallBack(&ignoreMessage);
            if (trunk->Start(&instance, t, nullptr, &h.moms, &h.lights) == 1)
                trunks.push_back(std::move(trunk));
        }
        const uint32_t phase = uint32_t(size % (sizeof kSteps / sizeof kSteps[0]));
        for (uint32_t f = 0; f < kFrames; ++f) {
            const float step = kSteps[(f + phase) % (sizeof kSteps / sizeof kSteps[0])];
            for (auto& trunk : trunks) {
                if (f == 20)
                    trunk->setFrame(trunk->GetClock() + 7.5f);
                if (f == 40)
                    (void)trunk->Restart();
                trunk->ServerExec(step);
            }
            NuvoVelotraSystem::_pInstance->preTrunkDraw();
            for (auto& trunk : trunks) {
                trunk->ServerDraw();
                trunk->ServerPostExec();
            }
            NuvoVelotraSystem::_pInstance->postTrunkDraw();
            for (auto& trunk : trunks)
                (void)trunk->IsEnd();
            dropFrame(h);
        }
        trunks.clear();
        instance.DetachResource(0, 1);
    }
    // Objects whose deletion was deferred go with two checks, as after a layout is given up.
    OvContainer::DeleteCheck();
    OvContainer::DeleteCheck();
    return 0;
}
