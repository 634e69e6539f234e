#pragma once
// The library modules without GL: one layout of one module on a leaf, the modules' resources
// (two 4 x 4 surfaces and the fixture text table) attached to the same data instance, a scene
// manager with a camera and a packet list behind the default environment, a font manager holding
// the sample font (nothing uploaded), and the status records a leaf hands its modules. What a
// module queues is read back from the manager's packets or the font manager's draw items.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/scene/math/sMatrixStack.h"
#include "engine/scene/math/sRandom.h"
#include "engine/scene/scene/sAttribute.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "engine/system/sSystem.h"
#include "layout/VlkDataInst.h"
#include "layout/VlkMomBase.h"
#include "layout/adaptor/OvCamera.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvPrimitive.h"
#include "layout/adaptor/OvTexture.h"
#include "layout/adaptor/ZrBase.h"
#include "tests/text/FontTestSupport.h"
#include "text/sFontManager.h"
#include "tools/layoutgen/LayoutGen.h"
#include "tools/layoutgen/LayoutGenParams.h"

namespace moduletest {

// A vertex of a primitive packet: position, packed colour, texture coordinates.
struct EngineVertex
{
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// One trunk, one branch, one leaf control of that kind with the module as its only module.
inline layoutgen::VldDesc moduleLayout(const layoutgen::MomDesc& mom, uint32_t kind)
{
    layoutgen::LeafDesc leaf;
    leaf.kind = kind;
    layoutgen::MomListDesc list;
    list.listId = 1;
    list.moms = {mom};
    leaf.momLists = {list};
    layoutgen::BranchDesc branch;
    branch.leaves = {leaf};
    layoutgen::TrunkDesc trunk;
    trunk.branches = {branch};
    layoutgen::VldDesc desc;
    desc.trunks = {trunk};
    return desc;
}

class ModuleRig : public ::testing::Test
{
protected:
    static constexpr uint32_t kManagerId = 7;
    static constexpr uint32_t kFontSlot = 0;

    void SetUp() override
    {
        _sRandom::initRandMT(5489);
        window[0] = _sSystem::ulWindowSizeX;
        window[1] = _sSystem::ulWindowSizeY;
        _sSystem::ulWindowSizeX = 640;
        _sSystem::ulWindowSizeY = 480;
        _sPrimitive::initializeWorkBuffer(1 << 20, 4096);
        scenePacket::rewind();
        OvContainer::Init(64);
        ASSERT_TRUE(manager.initialize(kManagerId));
        ASSERT_TRUE(manager.createPacketList(2048));
        camera.vEye = {0, 0, 10};
        camera.vTarget = {0, 0, 0};
        camera.setLookAt();
        camera.setPerspective(1.0f, 640.0f / 480.0f, 1.0f, 100.0f);
        manager.attachCamera(&camera);
        manager.beginPacketList();
        OvEnv::createOvEnv(&manager, true, 0);
        ASSERT_NE(g_pEnv, nullptr);
        ASSERT_TRUE(font.ready());
        fonts.lMatrixMode = 0;
        fonts.initialize(4, 512);
        fonts.setDatabase(kFontSlot, &font.font, &manager);
        g_pEnv->SetFontManager(&fonts);
        resources = std::make_unique<layoutgen::AlignedImage>(
            layoutgen::writeVlr(layoutgen::moduleResources()));
        ZrMatrixInit(&identity);
    }

    void TearDown() override
    {
        modules.clear();
        if (data && data->GetResourcePtr(0) != nullptr)
            data->DetachResource(0, 1);
        data.reset();
        OvContainer::DeleteCheck();
        OvContainer::DeleteCheck();
        fonts.terminate();
        OvEnv::TerminateOvEnv();
        OvContainer::Terminate();
        manager.terminate();
        _sPrimitive::terminateWorkBuffer();
        _sPrimitive::resetCurrentState();
        scenePacket::rewind();
        OvPrimitive::uCurrentPrimitiveType = 4;
        OvPrimitive::bCurrentTransparent = 1;
        _sMatrixStack::initialize();
        _sSystem::ulWindowSizeX = window[0];
        _sSystem::ulWindowSizeY = window[1];
    }

    // Loads the layout of the module with the resources and selects its record, as a leaf does
    // before the set-up; the leaf status gets the kind and the leaf's resources.
    void load(const layoutgen::MomDesc& mom, uint32_t kind = _vlkLeafStatus::kKIND_QUAD)
    {
        layout = std::make_unique<layoutgen::AlignedImage>(layoutgen::writeVld(moduleLayout(mom, kind)));
        data = std::make_unique<VlkDataInst>(layout->chunk(), layout->size, false);
        ASSERT_EQ(data->AttachResource(resources->chunk(), resources->size, 0), 1u);
        ASSERT_TRUE(data->SetCurrentTrunkData(0));
        ASSERT_TRUE(data->SetCurrentBranchData(0));
        ASSERT_TRUE(data->SetCurrentLeafData(0));
        ASSERT_TRUE(data->SetCurrentMomData(uint32_t(-1), 0));
        trunk.dataInst = data.get();
        branch.trunkStatus = &trunk;
        branch.dataInst = data.get();
        leaf.trunkStatus = &trunk;
        leaf.branchStatus = &branch;
        leaf.dataInst = data.get();
        leaf.kind = kind;
        if (kind == _vlkLeafStatus::kKIND_QUAD)
            leaf.texture = texture();
        if (kind == VlkDataInst::kKIND_OSFT)
            leaf.resource = data->GetResourcePtr(layoutgen::kMODULE_SLOT_TABLE);
    }

    OvTexture* texture() const
    {
        return static_cast<OvTexture*>(
            static_cast<OvContainer*>(data->GetResourcePtr(layoutgen::kMODULE_SLOT_TEXTURE)));
    }

    // The module class made by its set-up over the selected record (null when refused).
    template <class T>
    T* make()
    {
        _vlkMomBase* m = T::SetUp(&trunk, &branch, &leaf);
        if (m)
            modules.emplace_back(m);
        return static_cast<T*>(m);
    }

    // One frame of a module as its leaf runs it: the exec window, the draw window with the matrix
    // pushed around it, then the post step.
    void frame(_vlkMomBase* m, float step, const ZrMatrix* matrix = nullptr)
    {
        ZrMatrix local = matrix ? *matrix : identity;
        m->_serverExec(&local, step);
        OvMatrixPushForDraw(local);
        m->_serverDraw(&local, step);
        g_pEnv->PopMatrix();
        // The leaf's post step moves the local time.
        m->_localTime += step;
    }
    static void OvMatrixPushForDraw(const ZrMatrix& matrix)
    {
        g_pEnv->PushMatrix();
        g_pEnv->SetCurrentMatrix(&matrix);
    }

    // Starts the packets of a new frame: the pool, the manager's list and the environment.
    void newFrame()
    {
        OvEnv::DrawAllPrimitive(g_pEnv);
        scenePacket::rewind();
        _sPrimitive::reset();
        manager.beginPacketList();
        for (uint32_t s = 0; s < fonts.ulSlotNum; ++s)
            fonts.pSlots[s].drawItems.clear();
        fonts.pStringCur = fonts.pStringBuffer;
        fonts.ulStringUsed = 0;
        fonts.pVertexCur = fonts.pVertexBuffer;
    }

    uint32_t packetCount() const { return manager.getPacketNumber(); }
    const scenePacket* packet(uint32_t n) const
    {
        return n < manager.getPacketNumber() ? manager.getPacketList()[n] : nullptr;
    }
    const EngineVertex* vertices(uint32_t n) const
    {
        const scenePacket* p = packet(n);
        return p ? static_cast<const EngineVertex*>(p->pVertexData) : nullptr;
    }
    // The glyph quads queued this frame on the font slot, in order.
    const std::vector<_sFontManager::DrawItem>& glyphs() const
    {
        return fonts.pSlots[kFontSlot].drawItems;
    }

    uint32_t window[2] = {0, 0};
    _sSceneManager manager;
    _sCamera camera;
    fonttest::OfflineFont font{fontgen::sampleFont()};
    _sFontManager fonts;
    std::unique_ptr<layoutgen::AlignedImage> resources;
    std::unique_ptr<layoutgen::AlignedImage> layout;
    std::unique_ptr<VlkDataInst> data;
    _vlkTrunkStatus trunk;
    _vlkBranchStatus branch;
    _vlkLeafStatus leaf;
    ZrMatrix identity;
    std::vector<std::unique_ptr<_vlkMomBase>> modules;
};

} // namespace moduletest
