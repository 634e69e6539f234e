// The model blend module headless: its target scene managers, the opacity from its record or
// from the values a sender hands it, the layout colour as effect colour, the model queued on its
// target where the leaf's matrix puts it or in front of the target's camera at the pixel
// distance, and the module disabled on a leaf without a model resource.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/scene/sModel.h"
#include "tests/ui/modules/GameModuleRig.h"
#include "tools/layoutgen/LayoutGenMotionSet.h"
#include "ui/modules/vlmBlendDraw.h"

namespace blenddrawtest {
namespace {

using layoutgen::ParamBlock;

class BlendDraw : public gamemodtest::GameModuleRig
{
protected:
    static constexpr uint32_t kTarget = 12;

    void SetUp() override
    {
        GameModuleRig::SetUp();
        // The model "mover" (a 2 x 2 quad) beside the modules' resources.
        resources = std::make_unique<layoutgen::AlignedImage>(
            layoutgen::writeVlr(layoutgen::motionSetResources()));
        ASSERT_TRUE(target.initialize(kTarget));
        ASSERT_TRUE(target.createPacketList(64));
        targetCamera.vEye = {10, 0, 0};
        targetCamera.vTarget = {0, 0, 0};
        targetCamera.vUp = {0, 1, 0};
        targetCamera.setLookAt();
        target.attachCamera(&targetCamera);
        target.beginPacketList();
        manager.setViewport(0, 0, 640, 480);
    }
    void TearDown() override
    {
        modules.clear();
        target.terminate();
        GameModuleRig::TearDown();
    }

    // The module over a leaf whose first resource is the slot given.
    _vlmBlendDraw* make(int32_t targetWord, int32_t faceCamera, float opacity,
                        uint32_t slot = layoutgen::kMOTION_SET_SLOT_MODEL)
    {
        layoutgen::MomDesc mom =
            layoutgen::paramMom(2043, ParamBlock().s(targetWord).s(faceCamera).f(opacity));
        layoutgen::VldDesc desc = moduletest::moduleLayout(mom, _vlkLeafStatus::kKIND_QUAD);
        desc.trunks[0].branches[0].leaves[0].lists[0] = {int32_t(slot)};
        layout = std::make_unique<layoutgen::AlignedImage>(layoutgen::writeVld(desc));
        data = std::make_unique<VlkDataInst>(layout->chunk(), layout->size, false);
        EXPECT_EQ(data->AttachResource(resources->chunk(), resources->size, 0), 1u);
        EXPECT_TRUE(data->SetCurrentTrunkData(0) && data->SetCurrentBranchData(0)
                    && data->SetCurrentLeafData(0) && data->SetCurrentMomData(uint32_t(-1), 0));
        trunk.dataInst = data.get();
        branch.trunkStatus = &trunk;
        branch.dataInst = data.get();
        leaf.trunkStatus = &trunk;
        leaf.branchStatus = &branch;
        leaf.dataInst = data.get();
        leaf.kind = _vlkLeafStatus::kKIND_QUAD;
        return GameModuleRig::make<_vlmBlendDraw>();
    }

    // The models queued on the target this frame.
    std::vector<const _sModel*> queued() const
    {
        std::vector<const _sModel*> out;
        for (uint32_t n = 0; n < target.getPacketNumber(); ++n)
            if (target.getPacketList()[n]->type == scenePacket::kTYPE_MODEL)
                out.push_back(target.getPacketList()[n]->pModel);
        return out;
    }

    static ZrMatrix translated(float x, float y, float z)
    {
        ZrMatrix m;
        ZrMatrixInit(&m);
        m.m[0][3] = x;
        m.m[1][3] = y;
        m.m[2][3] = z;
        return m;
    }

    _sSceneManager target;
    _sCamera targetCamera;
};

TEST(BlendDrawTargets, RecordWordsGiveTheRenderersSceneManagers)
{
    const struct
    {
        int32_t word;
        uint32_t manager;
    } rows[] = {{1, 4}, {2, 6}, {3, 3}, {0, 12}, {4, 12}, {-1, 12}};
    for (const auto& r : rows)
        EXPECT_EQ(_vlmBlendDraw::targetSceneManager(r.word), r.manager) << "word " << r.word;
}

TEST_F(BlendDraw, OpacityComesFromTheRecordUntilASenderHandsValues)
{
    _vlmBlendDraw* m = make(0, 0, 30.0f);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->model, nullptr);
    EXPECT_FALSE(m->isDisabled());
    frame(m, 1.0f);
    EXPECT_TRUE(m->isActive());
    // Transparency 1 - 30 / 100: the filter alpha byte trunc(255 x 0.7).
    EXPECT_EQ(m->model->getFilterColor().getA(), 178);

    // Sent values add up (channel 0 only) and replace the record's word.
    m->SetExternControlParam(0, 20.0f);
    m->SetExternControlParam(1, 90.0f);
    m->SetExternControlParam(0, 30.0f);
    frame(m, 1.0f);
    EXPECT_FLOAT_EQ(m->sentValue, 50.0f);
    EXPECT_EQ(m->model->getFilterColor().getA(), 127) << "transparency 0.5";

    // Clearing empties the sum, but the sent mark stays: opacity 0, transparency 1.
    m->ClearExternControlParam();
    frame(m, 1.0f);
    EXPECT_EQ(m->sent, 1);
    EXPECT_EQ(m->model->getFilterColor().getA(), 255);
}

TEST_F(BlendDraw, TheLayoutColourBecomesTheEffectColour)
{
    _vlmBlendDraw* m = make(0, 0, 100.0f);
    ASSERT_NE(m, nullptr);
    leaf.color = {0.5f, 0.25f, 1.0f, 0.75f};
    frame(m, 1.0f);
    const _sSerial::_sColor8& c = m->model->getEffectColor();
    EXPECT_EQ(c.getR(), 127);
    EXPECT_EQ(c.getG(), 63);
    EXPECT_EQ(c.getB(), 255);
    EXPECT_EQ(c.getA(), 191);
}

TEST_F(BlendDraw, TheModelIsQueuedOnItsTargetWhereTheLeafPutsIt)
{
    _vlmBlendDraw* m = make(7, 0, 100.0f);
    ASSERT_NE(m, nullptr);
    const ZrMatrix at = translated(3, 4, 5);
    frame(m, 1.0f, &at);
    const std::vector<const _sModel*> models = queued();
    ASSERT_FALSE(models.empty());
    for (const _sModel* q : models)
        EXPECT_EQ(q, m->model);
    EXPECT_EQ(packetCount(), 0u) << "nothing on the environment's own manager";
    const _sSerial::_sMatrix34* w = m->model->getWorldMatrix();
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(w->m[0][3], 3.0f);
    EXPECT_FLOAT_EQ(w->m[1][3], 4.0f);
    EXPECT_FLOAT_EQ(w->m[2][3], 5.0f);
    EXPECT_FLOAT_EQ(w->m[0][0], 1.0f);
}

TEST_F(BlendDraw, FacingTheCameraOneUnitSpansOnePixel)
{
    // The rig's environment camera: field of view 1 radian over a 480-pixel viewport.
    const float d = 240.0f / std::tan(0.5f);
    _vlmBlendDraw* m = make(0, 1, 100.0f);
    ASSERT_NE(m, nullptr);
    const ZrMatrix at = translated(3, 4, 0);
    frame(m, 1.0f, &at);
    ASSERT_FALSE(queued().empty());
    const _sSerial::_sMatrix34& w = *m->model->getWorldMatrix();
    // The target camera at x 10 looks down -x: the model stands d along it, its x axis the
    // camera's right (world -z), its y the camera's up.
    EXPECT_NEAR(w.m[0][3], 10.0f - d, 1e-3f);
    EXPECT_NEAR(w.m[1][3], 4.0f, 1e-4f);
    EXPECT_NEAR(w.m[2][3], -3.0f, 1e-4f);
    // Seen from the camera: 3 right, 4 up, d ahead.
    const _sSerial::_sVector3d v = targetCamera.mView.transformPoint({w.m[0][3], w.m[1][3], w.m[2][3]});
    EXPECT_NEAR(v.x, 3.0f, 1e-3f);
    EXPECT_NEAR(v.y, 4.0f, 1e-3f);
    EXPECT_NEAR(v.z, -d, 1e-2f);
}

TEST_F(BlendDraw, FacingWithoutATargetCameraDrawsNothing)
{
    _vlmBlendDraw* m = make(0, 1, 100.0f);
    ASSERT_NE(m, nullptr);
    target.attachCamera(nullptr);
    frame(m, 1.0f);
    EXPECT_TRUE(queued().empty());
}

TEST_F(BlendDraw, ALeafWithoutAModelResourceDisablesTheModule)
{
    _vlmBlendDraw* m = make(0, 0, 100.0f, layoutgen::kMODULE_SLOT_TEXTURE);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->isDisabled());
    EXPECT_EQ(m->model, nullptr);
    frame(m, 1.0f);
    EXPECT_FALSE(m->isActive());
    EXPECT_TRUE(queued().empty());
}

} // namespace
} // namespace blenddrawtest
