#pragma once
// What the layout module benchmarks share: one module on its leaf in a headless environment (a
// scene manager seen from (0, 0, 30), its packets queued and never drawn), the layout of
// tools/layoutgen over its resources attached, with the sample font of tools/fontgen in the
// environment's font manager for the text modules; and their main, the object system started
// with diagnoses quiet and layouts read without their file system.
#include "core/morvane/System.h"
#include "core/nuvoset/Platform.h"
#include "engine/scene/math/sMatrixStack.h"
#include "engine/scene/math/sRandom.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "layout/VlkDataInst.h"
#include "layout/VlkMomBase.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvTexture.h"
#include "layout/adaptor/ZrBase.h"
#include "tests/text/FontTestSupport.h"
#include "text/sFontManager.h"
#include "tools/layoutgen/LayoutGenModuleFixtures.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace benchmodules {

class ModuleRig
{
public:
    ModuleRig() = default;
    ModuleRig(const ModuleRig&) = delete;
    ModuleRig& operator=(const ModuleRig&) = delete;

    // The layout of mom on a leaf of kind (8: textured quad on the resources' texture; any other:
    // the text table's font, kind "OSFT") over resources, with the sample font when withFont.
    bool start(const layoutgen::MomDesc& mom, uint32_t kind,
               const std::vector<layoutgen::ResourceDesc>& resourceList, bool withFont)
    {
        _sRandom::initRandMT(5489);
        _sPrimitive::initializeWorkBuffer(1 << 22, 8192);
        scenePacket::rewind();
        OvContainer::Init(64);
        if (!scene.initialize(7) || !scene.createPacketList(8192))
            return false;
        camera.vEye = {0, 0, 30};
        camera.vTarget = {0, 0, 0};
        camera.setLookAt();
        camera.setPerspective(1.0f, 640.0f / 480.0f, 1.0f, 200.0f);
        scene.attachCamera(&camera);
        scene.beginPacketList();
        OvEnv::createOvEnv(&scene, true, 0);
        if (withFont) {
            font = std::make_unique<fonttest::OfflineFont>(fontgen::sampleFont());
            if (!font->ready())
                return false;
            fonts.lMatrixMode = 1;
            fonts.initialize(2, 4096);
            fonts.setDatabase(0, &font->font, &scene);
            g_pEnv->SetFontManager(&fonts);
        }
        resources = std::make_unique<layoutgen::AlignedImage>(layoutgen::writeVlr(resourceList));
        layout = std::make_unique<layoutgen::AlignedImage>(layoutgen::moduleVld(mom, kind));
        data = std::make_unique<VlkDataInst>(layout->chunk(), layout->size, false);
        if (data->AttachResource(resources->chunk(), resources->size, 0) != 1
            || !data->SetCurrentTrunkData(0) || !data->SetCurrentBranchData(0)
            || !data->SetCurrentLeafData(0) || !data->SetCurrentMomData(uint32_t(-1), 0))
            return false;
        trunk.dataInst = data.get();
        branch.trunkStatus = &trunk;
        leaf.trunkStatus = &trunk;
        leaf.branchStatus = &branch;
        leaf.dataInst = data.get();
        if (kind == 8) {
            leaf.kind = 8;
            leaf.texture = static_cast<OvTexture*>(
                static_cast<OvContainer*>(data->GetResourcePtr(layoutgen::kMODULE_SLOT_TEXTURE)));
        } else {
            leaf.kind = VlkDataInst::kKIND_OSFT;
            leaf.resource = data->GetResourcePtr(layoutgen::kMODULE_SLOT_TABLE);
        }
        ZrMatrixInit(&matrix);
        return true;
    }

    // The frame's queues emptied, as the scene draw and the font manager's draw leave them.
    void newFrame()
    {
        OvEnv::DrawAllPrimitive(g_pEnv);
        scene.beginPacketList();
        _sPrimitive::reset();
        scenePacket::rewind();
        if (!font)
            return;
        for (uint32_t s = 0; s < fonts.ulSlotNum; ++s)
            fonts.pSlots[s].drawItems.clear();
        fonts.pStringCur = fonts.pStringBuffer;
        fonts.ulStringUsed = 0;
        fonts.pVertexCur = fonts.pVertexBuffer;
    }

    // The module's update and its draw, as its leaf runs them.
    void exec(_vlkMomBase* m, float step) { m->_serverExec(&matrix, step); }
    void draw(_vlkMomBase* m, float step)
    {
        _sMatrixStack::push();
        _sMatrixStack::getCurrent() = matrix;
        m->_serverDraw(&_sMatrixStack::getCurrent(), step);
        _sMatrixStack::pop();
    }
    // One frame of the module as its leaf runs it.
    void frame(_vlkMomBase* m, float step)
    {
        exec(m, step);
        draw(m, step);
        m->_localTime += step;
    }

    ~ModuleRig()
    {
        module.reset();
        if (data && data->GetResourcePtr(0))
            data->DetachResource(0, 1);
        data.reset();
        OvContainer::DeleteCheck();
        OvContainer::DeleteCheck();
        if (font)
            fonts.terminate();
        OvEnv::TerminateOvEnv();
        OvContainer::Terminate();
        scene.terminate();
        _sPrimitive::terminateWorkBuffer();
        scenePacket::rewind();
    }

    _sSceneManager scene;
    _sCamera camera;
    std::unique_ptr<fonttest::OfflineFont> font;
    _sFontManager fonts;
    std::unique_ptr<layoutgen::AlignedImage> resources, layout;
    std::unique_ptr<VlkDataInst> data;
    _vlkTrunkStatus trunk;
    _vlkBranchStatus branch;
    _vlkLeafStatus leaf;
    ZrMatrix matrix;
    std::unique_ptr<_vlkMomBase> module;
};

inline void quiet(nuvo::ErrorLevel, const char*) {}

// The benchmarks of the program, between the object system's start and end.
inline int runBenchmarks(int argc, char** argv)
{
    nuvo::Platform::setDiagnosisHandler(&quiet);
    morvane::System::initializeSystem(0, nullptr);
    VlkDataInst::_bDeserializeOnly = true;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    morvane::System::terminateSystem();
    return 0;
}

} // namespace benchmodules
