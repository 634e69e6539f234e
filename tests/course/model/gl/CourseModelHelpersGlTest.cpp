// The owning helpers that build GL-side shapes or attach shader groups: quad batches, run-time
// strips, and the scene-database pointer's clones and shader binding.
#include "tests/render/gl/RenderGlSupport.h"

#include <string>
#include <vector>

#include "course/model/CourseModelHelpers.h"
#include "course/model/cSceneDatabasePtr.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sPrimitiveList.h"
#include "engine/database/sBone.h"
#include "engine/database/sSkeleton.h"
#include "render/shaders/cShaderUtility.h"
#include "tests/render/RenderTestSupport.h"

namespace {

// The renderer's drawing fixture under a suite name of its own.
class CourseModelHelpersGl : public rendergl::RenderGlTest
{};

TEST_F(CourseModelHelpersGl, QuadBatchesHoldAtMost256Quads)
{
    struct Case
    {
        unsigned long asked;
        size_t vertices, indices;
        uint32_t triangles;
    } const cases[] = {{300, 1024, 1536, 1534}, {1, 4, 6, 4}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        cQuards quads(nullptr, c.asked, 7);
        EXPECT_EQ(quads.aVertex.size(), c.vertices) << c.asked;
        EXPECT_EQ(quads.iVertexCapacity, int32_t(c.vertices));
        if (c.asked == 0)
            continue;
        ASSERT_NE(quads.resource.pDisplayList, nullptr);
        const _sSerial::_sDisplayList* list = quads.resource.pDisplayList;
        EXPECT_EQ(size_t(list->index.getSize()), c.indices);
        ASSERT_EQ(list->primitiveList.getSize(), 1);
        EXPECT_EQ(list->primitiveList[0]->primitiveNumber, c.triangles);
        // The range the strip's indices name: the batch's vertices.
        EXPECT_EQ(list->primitiveList[0]->endNumber, uint32_t(c.vertices - 1));
        EXPECT_EQ(list->primitiveList[0]->vertexNumber, uint32_t(c.vertices));
        EXPECT_EQ(quads.model.getShapeHeader(), quads.resource.pShapeHeader);
        if (c.asked == 1) {
            std::vector<uint16_t> indices;
            for (int i = 0; i < list->index.getSize(); ++i)
                indices.push_back(list->index[i]);
            EXPECT_EQ(indices, (std::vector<uint16_t>{0, 0, 1, 2, 3, 3}));
        }
    }
}

TEST_F(CourseModelHelpersGl, RunTimeStripsAreBuiltOnce)
{
    std::vector<_sSerial::_sVertexP> strip(6);
    for (size_t i = 0; i < strip.size(); ++i)
        strip[i].position = {float(i), float(i % 2) * 4.0f, -2.0f};
    cUserResource resource;
    resource.initialize(strip, nullptr);
    ASSERT_NE(resource.pShapeHeader, nullptr);
    const _sSerial::_sShapeHeader* header = resource.pShapeHeader;
    EXPECT_FLOAT_EQ(header->BBoxCenter.x, 2.5f);
    EXPECT_FLOAT_EQ(header->BBoxSize.y, 4.0f);
    EXPECT_EQ(resource.pDisplayList->primitiveList[0]->primitiveNumber, 4u);
    EXPECT_GT(resource.pGeometry->vertexBufferObjectID, 0u);
    // A second initialise changes nothing.
    std::vector<_sSerial::_sVertexP> other(3);
    resource.initialize(other, nullptr);
    EXPECT_EQ(resource.pShapeHeader, header);
    EXPECT_EQ(resource.pDisplayList->index.getSize(), 6);
    // Strips longer than 16-bit indices reach are cut.
    rendertest::DebugMessages messages;
    cUserResource longStrip;
    longStrip.initialize(std::vector<_sSerial::_sVertexP>(70000), nullptr);
    ASSERT_NE(longStrip.pDisplayList, nullptr);
    EXPECT_EQ(longStrip.pDisplayList->index.getSize(), 65535);
    EXPECT_TRUE(messages.contains("cut at 65535"));
}

// Headers of shapes with the given fill types, one state each, and a skeleton whose bone carries
// header 0.
scenegen::SceneSpec fillScene(const std::vector<uint8_t>& fills, const std::vector<std::string>& shaders)
{
    scenegen::SceneSpec spec;
    spec.shapeHeaders = 1;
    spec.shapesPerHeader = uint32_t(fills.size());
    spec.bones = 1;
    spec.stateShaderNames = shaders;
    for (size_t i = 0; i < fills.size(); ++i) {
        scenegen::ShapeLook look = scenegen::flatQuad(-1, -1, 1, 1, true);
        look.fillType = fills[i];
        spec.shapeLooks.push_back(look);
        spec.stateNames.push_back("state_" + std::to_string(i));
    }
    return spec;
}

TEST_F(CourseModelHelpersGl, ClonedHeadersOrderTheirShapesByFillType)
{
    // The scene lists its shapes in draw-group order; a header whose states were changed
    // afterwards to 2, 0, 1, 0 is sorted by the clone.
    rendergl::Scene scene(fillScene({0, 0, 0, 0}, {"bg", "bg", "bg", "bg"}));
    ASSERT_NE(scene.db, nullptr);
    const uint8_t fills[4] = {2, 0, 1, 0};
    _sSerial::_sShapeHeader* source = scene.db->getShapeHeader(0);
    for (int s = 0; s < 4; ++s)
        source->shape[s]->state->fillType = fills[s];
    cSceneDatabasePtr pointer;
    pointer.pDatabase = scene.db;
    pointer.createClones(scene.db);
    _sSerial::_sShapeHeader* clone = pointer.clonesShapeHeader.find(source);
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(clone->shape.getSize(), 4);
    const char* expected[4] = {"state_1", "state_3", "state_2", "state_0"};
    for (int s = 0; s < 4; ++s) {
        const _sSerial::_sState* state = clone->shape[s]->state;
        EXPECT_EQ(state, pointer.clonesState.find(source->shape[s == 0 ? 1 : s == 1 ? 3 : s == 2 ? 2 : 0]->state));
        EXPECT_STREQ(state->name.getText(), expected[s]);
        EXPECT_EQ(clone->shape[s]->displayList,
                  source->shape[s == 0 ? 1 : s == 1 ? 3 : s == 2 ? 2 : 0]->displayList);
    }
    // The skeleton's bone now carries the clone; a second call clones nothing new but lists the
    // skeleton clones again.
    ASSERT_EQ(pointer.aCloneSkeleton.size(), 1u);
    EXPECT_EQ(pointer.aCloneSkeleton[0]->bone[0]->shapeHeader, clone);
    pointer.createClones(scene.db);
    EXPECT_EQ(pointer.clonesShapeHeader.map.size(), 1u);
    EXPECT_EQ(pointer.aCloneSkeleton.size(), 2u);
    EXPECT_EQ(pointer.aCloneSkeleton[1], pointer.aCloneSkeleton[0]);
}

TEST_F(CourseModelHelpersGl, ClonesAreReleasedOnceAndSurviveOtherHolders)
{
    rendergl::Scene scene(fillScene({0}, {"bg"}));
    ASSERT_NE(scene.db, nullptr);
    _sSerial::_sState* kept = nullptr;
    int before = 0;
    {
        cSceneDatabasePtr pointer;
        pointer.createClones(scene.db);
        kept = pointer.clonesState.find(scene.db->getState(0));
        ASSERT_NE(kept, nullptr);
        before = kept->getReferenceCount();
        kept->link();
    }
    // The pointer dropped its one reference; the other holder keeps the clone alive.
    EXPECT_EQ(kept->getReferenceCount(), before);
    EXPECT_EQ(kept->unlink(), before - 1);
}

TEST_F(CourseModelHelpersGl, ShadersAttachWithTheFallbackAndStayOffExcludedNames)
{
    rendergl::Scene scene(fillScene({0, 0, 0}, {"noSuchShader", "roadShadow", "bg"}));
    ASSERT_NE(scene.db, nullptr);
    cSceneDatabasePtr pointer;
    pointer.pDatabase = scene.db;
    pointer.createClones(scene.db);
    pointer.setNoShader.insert("roadShadow");
    ASSERT_TRUE(pointer.setShader(nullptr, "bgV"));
    ASSERT_EQ(pointer.aShadedState.size(), 2u);
    _sSerial::_sState* unknown = pointer.aShadedState[0];
    EXPECT_STREQ(unknown->shaderName.getText(), "bgV");
    EXPECT_TRUE(cShaderUtility::isExistUserParam(unknown, "nuvoSA_air"));
    EXPECT_NE(unknown->userObject, nullptr);
    _sSerial::_sState* excluded = pointer.clonesState.find(scene.db->getState(1));
    EXPECT_EQ(excluded->userObject, nullptr);
    // resetShader keeps the exclusion; detachShader takes a name prefix.
    ASSERT_TRUE(pointer.resetShader());
    EXPECT_EQ(pointer.aShadedState.size(), 2u);
    EXPECT_EQ(excluded->userObject, nullptr);
    pointer.detachShader("state_2");
    ASSERT_EQ(pointer.aShadedState.size(), 1u);
    EXPECT_EQ(pointer.aShadedState[0], unknown);
    pointer.detachShader("tate_");
    EXPECT_EQ(pointer.aShadedState.size(), 1u) << "a prefix, not a part of the name";
    ASSERT_TRUE(pointer.clearShader());
    EXPECT_TRUE(pointer.aShadedState.empty());
    EXPECT_EQ(unknown->userObject, nullptr);
}

} // namespace

namespace {

TEST_F(CourseModelHelpersGl, OwnersReleaseWhatTheyHoldOnce)
{
    rendergl::Scene scene(fillScene({0}, {"bg"}));
    ASSERT_NE(scene.db, nullptr);
    // The shape-header array drops one reference per header.
    _sSerial::_sShapeHeader* header = scene.db->getShapeHeader(0);
    const int held = header->getReferenceCount();
    {
        sShapeHeaderArray headers;
        header->link();
        headers.aShapeHeader.push_back(header);
    }
    EXPECT_EQ(header->getReferenceCount(), held);
    // A strip's shape, display list and geometry go with it; a holder elsewhere keeps them.
    _sSerial::_sShapeHeader* shape = nullptr;
    _sSerial::_sDisplayList* list = nullptr;
    {
        sPolyStrip3D strip;
        strip.initialize(std::vector<_sSerial::_sVertexP>(4), nullptr);
        ASSERT_NE(strip.pShapeHeader, nullptr);
        shape = strip.pShapeHeader;
        list = strip.pDisplayList;
        shape->link();
        list->link();
        EXPECT_EQ(shape->getReferenceCount(), 2);
    }
    EXPECT_EQ(shape->getReferenceCount(), 1);
    EXPECT_EQ(list->getReferenceCount(), 1);
    shape->unlink();
    list->unlink();
    // A quad pack deletes its batches (the leak checker of the test build sees one left behind).
    cQuardsPack pack;
    pack.mapQuards[nullptr] = new cQuards(nullptr, 2, 0);
    EXPECT_EQ(pack.mapQuards.size(), 1u);
}

} // namespace

namespace {

TEST_F(CourseModelHelpersGl, CachingATextureDrawsNoColour)
{
    rendergl::Scene scene(rendergl::quadScene({{"bg", {}, {}, 0xFFFFFFFFu}}, {0xFF00FF00u}));
    ASSERT_NE(scene.db, nullptr);
    // A frame cleared to black; the green texture drawn over it with alpha writes only leaves
    // the colour black.
    draw({});
    ASSERT_TRUE(gltest::colourNear(centre(), 0xFF000000u, 2));
    const uint64_t textures = cRenderer::s_ulCachedTextures;
    const uint64_t lists = cRenderer::s_ulCachedDisplayLists;
    cRenderer::cacheTexture(scene.texture(0));
    cRenderer::cacheDisplayList(scene.db->getShapeHeader(0)->shape[0]->displayList);
    glFinish();
    EXPECT_EQ(cRenderer::s_ulCachedTextures, textures + 1);
    EXPECT_EQ(cRenderer::s_ulCachedDisplayLists, lists + 1);
    EXPECT_TRUE(gltest::colourNear(centre(), 0xFF000000u, 2)) << "only alpha is written";
    bool mask[4] = {false, false, false, false};
    _sRender::getColorMask(&mask[0], &mask[1], &mask[2], &mask[3]);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]) << "the colour mask comes back";
    cRenderer::cacheTexture(nullptr);
    EXPECT_EQ(cRenderer::s_ulCachedTextures, textures + 2);
}

} // namespace
