// The occlusion culler's proxy pass under Xvfb: an entry hidden behind a nearer one counts no
// samples, a visible one counts them, and the culler gives its GL objects back.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/database/sShapeHeader.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sSceneFrameBuffer.h"
#include "engine/render/gl/sTextureGL.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sModel.h"
#include "render/cOcclusionCuller.h"

namespace {

struct Box
{
    _sSerial::_sShapeHeader* header;
    _sSerial::_sMatrix34 world = _sSerial::_sMatrix34::unit;
    _sModel model;
    _sModel* list[1] = {&model};
    cOcclusionQuery query;
    cOcclusionCuller::Entry entry{};

    Box(const _sSerial::_sVector3d& at, float size)
    {
        _sSerial::_sShapeHeader::registerClass();
        header = _sSerial::_sShapeHeader::_create();
        header->BBoxCenter = {0, 0, 0};
        header->BBoxSize = {size, size, size};
        world.setTranslation(at);
        model.initialize(header);
        model.entryWorldMatrix(&world);
        query.initialize(2);
        entry.modelLists.push_back({list, 1});
        entry.pQuery = &query;
    }
    ~Box()
    {
        query.destroy();
        header->unlink();
    }
};

TEST(OcclusionCullerGl, AnEntryBehindANearerOneCountsNoSamples)
{
    _sCamera camera;
    camera.vEye = {0, 0, 0};
    camera.vTarget = {0, 0, -1};
    camera.setLookAt();
    camera.setPerspective(1.0f, 1.0f, 0.5f, 100.0f);
    cOcclusionCuller culler;
    culler.initialize(64, 64, 8);
    ASSERT_NE(culler.getRenderTarget(), nullptr);
    GLuint texture = 0;
    {
        auto hidden = std::make_unique<Box>(_sSerial::_sVector3d(0, 0, -20), 1.0f);
        auto wall = std::make_unique<Box>(_sSerial::_sVector3d(0, 0, -5), 2.0f);
        auto aside = std::make_unique<Box>(_sSerial::_sVector3d(6, 0, -20), 1.0f);
        for (Box* b : {hidden.get(), wall.get(), aside.get()})
            culler.addEntry(&b->entry);
        culler.updateEntries(&camera);
        EXPECT_EQ(culler.getEntry(0), &wall->entry); // nearest first
        glFinish();
        culler.pumpVisibleModels(0);
        EXPECT_EQ(hidden->entry.ulVisibleSamples, 0u);
        EXPECT_GT(wall->entry.ulVisibleSamples, 15u);
        EXPECT_GT(aside->entry.ulVisibleSamples, 0u);
        EXPECT_EQ(culler.getVisibleEntryNumber(), 2u);
        EXPECT_EQ(culler.getEntryNumber(), 0u);
        _sRender::setRenderTarget(nullptr, true, true);
        texture = culler.getRenderTarget()->param.pColorTexture->glTextureName;
        EXPECT_TRUE(glIsTexture(texture));
    }
    culler.destroy();
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_EQ(culler.getRenderTarget(), nullptr);
}

} // namespace
