// The occlusion culler's proxy pass under Xvfb: an entry hidden behind a nearer one counts no
// samples, a visible one counts them, and the culler gives its GL objects back. Without the
// proxy shader's programs the shapes' boxes stand in; with them (a data root over the build's
// programs) the shapes' own display lists are drawn.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/render/gl/RenderGlSupport.h"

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
    ASSERT_FALSE(cOcclusionCuller::isShaderReady()) << "no data folder here: boxes stand in";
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

// The entries of one frame on model lists of one model each.
struct ShapeEntry
{
    _sModel* list[1];
    cOcclusionQuery query;
    cOcclusionCuller::Entry entry{};

    explicit ShapeEntry(_sModel* model) : list{model}
    {
        query.initialize(2);
        entry.modelLists.push_back({list, 1});
        entry.pQuery = &query;
    }
    ~ShapeEntry() { query.destroy(); }
};

// The build's programs under ./data/Shader of a folder of the test's own, the working folder
// while the test runs; shape header 0 a closed box of half-size 1, header 1 one of half-size
// 0.25.
class OcclusionCullerShaderGl : public rendergl::RenderGlTest
{
protected:
    void SetUp() override
    {
        RenderGlTest::SetUp();
        ASSERT_TRUE(dataRoot.enter("occlusion_culler"));
        scenegen::SceneSpec spec;
        spec.shapeHeaders = 2;
        spec.bones = 0;
        scenegen::ShapeLook big, small;
        big.solidBox = small.solidBox = true;
        big.boxHalf = 1.0f;
        small.boxHalf = 0.25f;
        spec.shapeLooks = {big, small};
        scene = std::make_unique<rendergl::Scene>(spec);
        ASSERT_NE(scene->db, nullptr);
        camera.vEye = {0, 0, 0};
        camera.vTarget = {0, 0, -1};
        camera.setLookAt();
        camera.setPerspective(1.0f, 1.0f, 0.5f, 100.0f);
    }
    void TearDown() override
    {
        scene.reset();
        dataRoot.leave();
        RenderGlTest::TearDown();
    }

    // One frame of the culler over the entries; their samples are read after it.
    static void cull(cOcclusionCuller& culler, const _sCamera& view,
                     const std::vector<ShapeEntry*>& entries)
    {
        for (ShapeEntry* e : entries)
            culler.addEntry(&e->entry);
        culler.updateEntries(&view);
        glFinish();
        culler.pumpVisibleModels(0);
        _sRender::setRenderTarget(nullptr, true, true);
    }

    rendergl::ShaderDataRoot dataRoot;
    std::unique_ptr<rendergl::Scene> scene;
    _sCamera camera;
};

TEST_F(OcclusionCullerShaderGl, ShapesAreDrawnWithTheProxyShader)
{
    cOcclusionCuller culler;
    culler.initialize(64, 64, 8);
    ASSERT_NE(culler.getRenderTarget(), nullptr);
    ASSERT_TRUE(cOcclusionCuller::isShaderReady()) << "the programs occlusionCuller_v/_p";

    ShapeEntry wall(scene->model(0, 0, 0, -5));
    ShapeEntry hidden(scene->model(1, 0, 0, -20));
    ShapeEntry aside(scene->model(1, 6, 0, -20));
    cull(culler, camera, {&hidden, &wall, &aside});
    EXPECT_EQ(hidden.entry.ulVisibleSamples, 0u) << "behind the nearer box";
    EXPECT_GT(wall.entry.ulVisibleSamples, 15u);
    EXPECT_GT(aside.entry.ulVisibleSamples, 0u);
    EXPECT_EQ(culler.getVisibleEntryNumber(), 2u);

    // The shader places the shapes where the world matrix puts them: moved aside, the wall
    // hides nothing.
    ShapeEntry movedWall(scene->model(0, -6, 0, -5));
    ShapeEntry seen(scene->model(1, 0, 0, -20));
    cull(culler, camera, {&seen, &movedWall});
    EXPECT_GT(seen.entry.ulVisibleSamples, 0u);
}

TEST_F(OcclusionCullerShaderGl, TheShapesNotTheirBoxesOcclude)
{
    cOcclusionCuller culler;
    culler.initialize(64, 64, 8);
    ASSERT_TRUE(cOcclusionCuller::isShaderReady());
    // A small box whose header claims a box eighty times its size: drawn as boxes it would hide
    // everything behind it, drawn as its shape it hides only what is behind the shape.
    _sSerial::_sShapeHeader* header = scene->db->getShapeHeader(1);
    const _sSerial::_sVector3d saved = header->BBoxSize;
    header->BBoxSize = {40.0f, 40.0f, 40.0f};
    ShapeEntry front(scene->model(1, 0, 0, -5));
    ShapeEntry behind(scene->model(0, 2, 0, -20));
    cull(culler, camera, {&behind, &front});
    header->BBoxSize = saved;
    EXPECT_GT(front.entry.ulVisibleSamples, 0u);
    EXPECT_GT(behind.entry.ulVisibleSamples, 15u);
}

TEST_F(OcclusionCullerShaderGl, TheShaderIsLookedUpAgainAfterTheLastCullerWent)
{
    {
        cOcclusionCuller first;
        first.initialize(64, 64, 8);
        ASSERT_TRUE(cOcclusionCuller::isShaderReady());
    }
    EXPECT_FALSE(cOcclusionCuller::isShaderReady()) << "the last culler lets the shader go";
    cOcclusionCuller again;
    again.initialize(64, 64, 8);
    EXPECT_TRUE(cOcclusionCuller::isShaderReady());
}

} // namespace
