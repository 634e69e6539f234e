// Model objects on generated scenes: the lifecycle (queueing before load and after destroy,
// reloading, borrowed databases), private copies per object, material sets, culling mirrors,
// sort groups, hiding by suffix, loading from a file and in the background; the resource
// duplicator and the cloned-material object.
#include "tests/render/gl/RenderGlSupport.h"

#include <chrono>
#include <set>
#include <thread>

#include "app/cJobDesc.h"
#include "app/cJobThread.h"
#include "render/objects/cModelObject.h"
#include "render/objects/cResourceDuplicator.h"
#include "render/shaders/cShaderUtility.h"
#include "tests/render/RenderTestSupport.h"

namespace {

using rendergl::RenderGlTest;
using rendergl::Scene;

// The colours are written as alpha, red, green, blue, and are compared with the centre pixel
// within a tolerance of 2.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;

// One header of one "carSF" quad in the given colour (its user parameter).
scenegen::SceneSpec colourScene(float r, float g, float b, uint32_t headers = 1)
{
    // Each quad brings its own header and material. A count of 0 leaves the list empty, which
    // gives the scene without headers used further down.
    std::vector<rendergl::QuadSpec> quads;
    for (uint32_t h = 0; h < headers; ++h)
        quads.push_back({"carSF", {{"nuvoSA_color", r, g, b, 1}}, {}, 0xFFFFFFFFu});
    return rendergl::quadScene(quads, {0xFFFFFFFFu});
}

// Changes just the material it is given, so a test that passes an object's private copy leaves the
// source database alone. Setting the parameter is not enough: the attach has to follow before the
// new colour is drawn.
void setColour(_sSerial::_sState* state, float r, float g, float b)
{
    _sSerial::_sParameter colour;
    colour.setName("nuvoSA_color");
    colour.setValue(_sSerial::_sVariant(_sSerial::_sVector4d{r, g, b, 1.0f}));
    cShaderUtility::setUserParameter(state, colour);
    // The group takes the material's parameters into its constant runs when it binds it.
    cRenderer::shaderGroupManager()->attachShaderGroup(state, nullptr);
}

// Gives the material bound at this moment, so the result changes after setMaterial or
// resetMaterial. The object must have a model, as at(0) throws on an empty list.
_sSerial::_sState* firstState(const cModelObject& object)
{
    return object.getModels().at(0)->getShapeHeader()->shape[0]->state;
}

// Adds a shadow map for the car programs and a way to queue and draw objects to the base fixture.
// Its set-up runs after the base's and its tear-down before it, so the shader groups exist
// throughout.
class ModelObjectTest : public RenderGlTest
{
protected:
    void SetUp() override
    {
        RenderGlTest::SetUp();
        // The car programs sample a shadow map on unit 0; any texture will do.
        holder = std::make_unique<Scene>(colourScene(1, 1, 1));
        s_groups->car->setShadowMap(0, holder->texture(0));
    }
    void TearDown() override
    {
        // The group is given null before the holder goes, since it would otherwise keep pointing
        // at a texture of a destroyed scene.
        s_groups->car->setShadowMap(0, nullptr);
        holder.reset();
        RenderGlTest::TearDown();
    }
    // Packets the objects queue into the frame manager, then the frame drawn.
    uint32_t queue(const std::vector<cModelObject*>& objects)
    {
        // Starts an empty list, so the count returned covers just the objects of this call.
        frame.beginPacketList();
        for (cModelObject* object : objects)
            object->draw(nullptr);
        // Taken between queueing and drawing, so it doesn't depend on what the draw leaves in the
        // list.
        const uint32_t packets = frame.getPacketNumber();
        gltest::drawPhase();
        return packets;
    }
    // Owns the scene whose texture the car group uses as its shadow map, so it has to live as long
    // as the test body.
    std::unique_ptr<Scene> holder;
};

TEST_F(ModelObjectTest, DrawsOnlyBetweenLoadAndDestroyAndABorrowedDatabaseSurvives)
{
    Scene scene(colourScene(1, 0, 0, 2));
    ASSERT_NE(scene.db, nullptr);
    cModelObject object;
    // An object that isn't loaded accepts draw and queues nothing, so callers need no check of
    // their own.
    EXPECT_EQ(queue({&object}), 0u) << "before load";
    EXPECT_EQ(object.getFileName(), nullptr);
    ASSERT_TRUE(object.load(scene.db, nullptr, nullptr));
    EXPECT_STREQ(object.getFileName(), "scene");
    EXPECT_TRUE(object.isLoaded());
    EXPECT_TRUE(object.isArranged());
    ASSERT_EQ(object.getModels().size(), 2u);
    // One packet for each model, and one model for each of the two headers.
    EXPECT_EQ(queue({&object}), 2u);
    EXPECT_TRUE(gltest::colourNear(centre(), kRed, 2));
    // The models draw the duplicator's copies, not the database's headers and materials.
    EXPECT_NE(object.getModels()[0]->getShapeHeader(), scene.db->getShapeHeader(0));
    EXPECT_NE(firstState(object), scene.db->getState(0));

    // A second load destroys the first models; the borrowed database stays whole.
    Scene other(colourScene(0, 1, 0));
    // No destroy is called in between: load drops the two old models itself, and the list goes
    // from 2 to 1 instead of growing to 3.
    ASSERT_TRUE(object.load(other.db, nullptr, nullptr));
    EXPECT_EQ(object.getModels().size(), 1u);
    EXPECT_EQ(scene.db->getShapeHeaderNumber(), 2);
    EXPECT_EQ(queue({&object}), 1u);
    EXPECT_TRUE(gltest::colourNear(centre(), kGreen, 2));

    // The second scene is declared after the object and would be destroyed before it, so the
    // object lets go of the borrowed database here.
    object.destroy();
    EXPECT_EQ(object.getSceneDatabase(), nullptr);
    EXPECT_EQ(object.getFileName(), nullptr);
    EXPECT_EQ(queue({&object}), 0u) << "after destroy";
    EXPECT_EQ(other.db->getStateNumber(), 1) << "a borrowed database is not destroyed";
}

TEST_F(ModelObjectTest, TwoObjectsOverOneFileDrawPrivateCopies)
{
    Scene scene(colourScene(1, 0, 0));
    ASSERT_NE(scene.db, nullptr);
    cModelObject left, right;
    ASSERT_TRUE(left.load(scene.db, nullptr, nullptr));
    ASSERT_TRUE(right.load(scene.db, nullptr, nullptr));
    // Different pointers are required first, because the recolouring below would otherwise reach
    // both objects.
    ASSERT_NE(firstState(left), firstState(right));
    setColour(firstState(left), 0, 0, 1);
    queue({&left});
    EXPECT_TRUE(gltest::colourNear(centre(), kBlue, 2));
    // Drawn after the blue one on purpose: a shared material would turn this draw blue as well.
    queue({&right});
    EXPECT_TRUE(gltest::colourNear(centre(), kRed, 2)) << "the other object keeps its material";
}

TEST_F(ModelObjectTest, MaterialSetsSwapByNameAndResetRestoresTheArrangedMaterials)
{
    Scene scene(colourScene(1, 0, 0));
    // Both scenes name their first material state0, and this match is what lets the set replace
    // the material of the model.
    Scene paint(colourScene(0, 1, 0));
    ASSERT_NE(scene.db, nullptr);
    ASSERT_NE(paint.db, nullptr);
    cMaterial set;
    set.load(paint.db, nullptr);
    ASSERT_EQ(set.getStates().size(), 1u);
    EXPECT_NE(set.getState("state0"), paint.db->getState(0)) << "a clone";
    // The full name includes the folder before the slash, the short one just the last part. Both
    // lead to the same clone.
    EXPECT_EQ(set.getStateByFullName("states/state0"), set.getState("state0"));
    EXPECT_EQ(set.getState("state9"), nullptr);
    EXPECT_EQ(set.getState(""), nullptr);

    cModelObject object;
    ASSERT_TRUE(object.load(scene.db, nullptr, nullptr));
    // Remembered before the swap, so that the reset can be checked by pointer and not just by
    // colour.
    _sSerial::_sState* arranged = firstState(object);
    object.setMaterial(&set);
    // The shape points at the set's own material, not at another copy, so the set has to stay
    // alive while it is in use.
    EXPECT_EQ(firstState(object), set.getState("state0"));
    queue({&object});
    EXPECT_TRUE(gltest::colourNear(centre(), kGreen, 2));
    object.resetMaterial();
    EXPECT_EQ(firstState(object), arranged);
    queue({&object});
    EXPECT_TRUE(gltest::colourNear(centre(), kRed, 2));

    // A set without the shape's material name leaves the shape as it is.
    cMaterial empty;
    object.setMaterial(&empty);
    EXPECT_EQ(firstState(object), arranged);
    // The object goes before the set, which keeps the materials in existence for as long as the
    // object might refer to them.
    object.destroy();
    set.destroy();
    EXPECT_TRUE(set.getStates().empty());
}

TEST_F(ModelObjectTest, CullingMirrorsTwiceSortGroupsWrapAndFootersHide)
{
    scenegen::SceneSpec spec = colourScene(1, 0, 0, 3);
    // One header for each culling mode, so that a single call shows what happens to all three.
    spec.shapeLooks[0].cullMode = 0;
    spec.shapeLooks[1].cullMode = 1;
    spec.shapeLooks[2].cullMode = 2;
    Scene scene(spec);
    ASSERT_NE(scene.db, nullptr);
    cModelObject object;
    ASSERT_TRUE(object.load(scene.db, nullptr, nullptr));
    ASSERT_EQ(object.getModels().size(), 3u);
    const auto cull = [&](int m) {
        return int(object.getModels()[size_t(m)]->getShapeHeader()->shape[0]->state->cullMode);
    };
    // Modes 0 and 1 change places and 2 stays, so a second call brings back the first state: 0
    // becomes 1 and then 0 again.
    object.inverseBackFaceCulling();
    EXPECT_EQ(cull(0), 1);
    EXPECT_EQ(cull(1), 0);
    EXPECT_EQ(cull(2), 2);
    object.inverseBackFaceCulling();
    EXPECT_EQ(cull(0), 0);
    EXPECT_EQ(cull(1), 1);
    EXPECT_EQ(cull(2), 2);
    EXPECT_EQ(scene.db->getState(0)->cullMode, 0) << "the database's material is not touched";

    object.setSortGroup(0);
    // The sort group wraps at 16 bits. 0 - 1 gives 65535, and 65535 + 2 = 65537 wraps to 1.
    object.addSortGroup(-1);
    EXPECT_EQ(object.getModels()[0]->getSortGroup(), 65535);
    object.addSortGroup(2);
    EXPECT_EQ(object.getModels()[0]->getSortGroup(), 1);

    object.setDepthBias(-3, 0.5f);
    EXPECT_EQ(firstState(object)->depthBias, -3);
    EXPECT_FLOAT_EQ(firstState(object)->depthBiasRate, 0.5f);

    // A suffix longer than the name must count as no match. The result tells whether any model
    // matched, so it is false here.
    EXPECT_FALSE(object.hideModelByFooter("a_suffix_longer_than_any_name", true));
    // The suffix fits one of the three model names, so 3 packets become 2. Passing false with the
    // same suffix shows the model again.
    EXPECT_TRUE(object.hideModelByFooter("der1", true));
    EXPECT_EQ(queue({&object}), 2u) << "the hidden model is not queued";
    EXPECT_TRUE(object.hideModelByFooter("der1", false));
    EXPECT_EQ(queue({&object}), 3u);

    // Prefix and suffix tests share their edge cases: an empty pattern matches, and a text shorter
    // than the pattern does not, as with "sha" against "shadow_".
    EXPECT_TRUE(cModelObject::isBeginWith("shadow_body", "shadow_"));
    EXPECT_TRUE(cModelObject::isBeginWith("body", ""));
    EXPECT_FALSE(cModelObject::isBeginWith("sha", "shadow_"));
    EXPECT_TRUE(cModelObject::isTerminateWith("lamp_on", "_on"));
    EXPECT_TRUE(cModelObject::isTerminateWith("lamp", ""));
    EXPECT_FALSE(cModelObject::isTerminateWith("on", "_on"));
}

TEST_F(ModelObjectTest, ASceneWithoutHeadersArrangesToNoModels)
{
    scenegen::SceneSpec spec = colourScene(1, 0, 0, 0);
    Scene scene(spec);
    ASSERT_NE(scene.db, nullptr);
    cModelObject object;
    // No headers is not a failure: the load succeeds and the object counts as arranged, with
    // nothing to draw.
    ASSERT_TRUE(object.load(scene.db, nullptr, nullptr));
    EXPECT_TRUE(object.isArranged());
    EXPECT_TRUE(object.getModels().empty());
    EXPECT_EQ(queue({&object}), 0u);
}

TEST_F(ModelObjectTest, TexturesArePreloadedOnceEachInAddressOrder)
{
    // The hook's lambda captures nothing and can reach just a static list. The list outlives the
    // test, so it is emptied first in case the test is repeated in one process.
    static std::vector<_sSerial::_sTexture*> cached;
    cached.clear();
    // The hook has to be in place before load, since that is when the textures are preloaded.
    cModelObject::s_pCacheTextureHook = [](_sSerial::_sTexture* t) { cached.push_back(t); };
    Scene scene(colourScene(1, 0, 0, 3)); // three headers, three materials on the same textures
    ASSERT_NE(scene.db, nullptr);
    cModelObject object;
    ASSERT_TRUE(object.load(scene.db, nullptr, nullptr));
    // The hook is shared by all model objects, so it is removed at once to keep other loads out of
    // the list.
    cModelObject::s_pCacheTextureHook = nullptr;
    // The textures the bound materials hold (the group places the shadow map beside the base).
    std::set<_sSerial::_sTexture*> held;
    for (_sModel* model : object.getModels()) {
        _sSerial::_sState* state = model->getShapeHeader()->shape[0]->state;
        for (int32_t i = 0; i < state->texture.getSize(); ++i)
            if (state->texture[i])
                held.insert(state->texture[i]);
    }
    // Two empty lists would compare equal below, so this makes sure that there was something to
    // preload.
    ASSERT_FALSE(held.empty());
    // A set holds each pointer once and walks them in address order, so equality checks the
    // missing duplicates and the order together.
    EXPECT_EQ(cached, std::vector<_sSerial::_sTexture*>(held.begin(), held.end()));
}

TEST_F(ModelObjectTest, LoadsFromAFileAndInTheBackgroundAfterCompletion)
{
    rendertest::TempFolder folder;
    const scenegen::Bytes bytes = scenegen::writeScene(colourScene(0, 0, 1));
    ASSERT_FALSE(bytes.empty());
    const std::string path =
        folder.write("blue.efo", std::string(bytes.begin(), bytes.end()));

    cModelObject missing;
    // A failed load leaves no file name behind, so the object looks like one that was never
    // loaded.
    EXPECT_FALSE(missing.load(folder.at("none.efo").c_str(), nullptr, nullptr));
    EXPECT_EQ(missing.getFileName(), nullptr);
    EXPECT_FALSE(missing.load("", nullptr, nullptr));

    cModelObject owned;
    ASSERT_TRUE(owned.load(path.c_str(), nullptr, nullptr));
    // A database loaded from a file reports the path it was given, unlike the borrowed one above,
    // which reports "scene".
    EXPECT_STREQ(owned.getFileName(), path.c_str());
    queue({&owned});
    EXPECT_TRUE(gltest::colourNear(centre(), kBlue, 2));
    owned.destroy(); // its own database goes with it

    cJobThread jobs;
    // The request finds the job thread through this static pointer. It points at a local variable,
    // so it is set back to null before the test ends.
    cJobThread::_pInstance = &jobs;
    jobs.initialize(1);
    cJobDesc job;
    // The request takes a writable string, so the path is copied with its terminating zero. The
    // buffer stays alive until the job is done.
    std::vector<char> text(path.begin(), path.end());
    text.push_back('\0');
    cModelObject background;
    ASSERT_TRUE(background.loadRequest(&job, text.data()));
    EXPECT_FALSE(background.isLoaded());
    // Waits in steps of 1 ms for at most 5000 rounds, about five seconds. A job that hangs then
    // fails the assert below instead of blocking the test run.
    for (int i = 0; i < 5000 && job.getState() != cJobDesc::STATE_DONE; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(job.getState(), cJobDesc::STATE_DONE);
    // Finishing the job is not enough to draw. The object stays unloaded until completeLoadRequest
    // is called on the main thread.
    EXPECT_EQ(queue({&background}), 0u) << "nothing before the main thread completes it";
    ASSERT_TRUE(background.completeLoadRequest(nullptr));
    // The first completion uses up the request, so a second one finds nothing to complete and
    // returns false.
    EXPECT_FALSE(background.completeLoadRequest(nullptr)) << "completed once";
    EXPECT_EQ(queue({&background}), 1u);
    EXPECT_TRUE(gltest::colourNear(centre(), kBlue, 2));

    // A request for a missing file completes unloaded.
    std::string none = folder.at("none.efo");
    // The finished job and the loaded object are both used again. The request itself is accepted,
    // and the missing file shows up later, as a false completion.
    ASSERT_TRUE(background.loadRequest(&job, none.data()));
    EXPECT_FALSE(background.isArranged()) << "an arranged object is destroyed first";
    for (int i = 0; i < 5000 && job.getState() != cJobDesc::STATE_DONE; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(background.completeLoadRequest(nullptr));
    EXPECT_FALSE(background.isLoaded());
    // The local job thread is about to be destroyed, and the static pointer must not go on
    // referring to it.
    cJobThread::_pInstance = nullptr;
}

TEST_F(ModelObjectTest, TheDuplicatorCopiesOnceAndRestoresPaddedSlots)
{
    scenegen::SceneSpec spec = colourScene(1, 0, 0, 2);
    // The scene has a single texture, so index 7 refers to none and leaves a slot that exists but
    // is empty.
    spec.stateTextures = {{0}, {0, 7}}; // the second material's unit 1 is empty
    Scene scene(spec);
    ASSERT_NE(scene.db, nullptr);
    cResourceDuplicator duplicator;
    duplicator.initialize(scene.db);
    // This lookup reports existing copies and makes none, so it gives null until the header has
    // been duplicated.
    EXPECT_EQ(duplicator.getExistingDuplicatedMaterial(scene.db->getState(0)), nullptr);
    _sSerial::_sShapeHeader* copy = duplicator.getDuplicatedShapeHeader(scene.db->getShapeHeader(0));
    ASSERT_NE(copy, nullptr);
    // Asking again returns the first copy, and the count stays at 1. Shapes that share a header
    // therefore share its copy.
    EXPECT_EQ(duplicator.getDuplicatedShapeHeader(scene.db->getShapeHeader(0)), copy);
    EXPECT_EQ(duplicator.getShapeHeaderCopyNumber(), 1u);
    // Copying the header has also copied the material of its shape and recorded it under the
    // original.
    EXPECT_EQ(duplicator.getExistingDuplicatedMaterial(scene.db->getState(0)),
              copy->shape[0]->state);
    EXPECT_EQ(copy->shape[0]->state->texture[0], scene.texture(0)) << "a full material stays";

    // Without a spare texture a header with an empty slot has nothing to draw; with one it
    // initialises and the slot is empty again afterwards.
    _sSerial::_sShapeHeader* bare = cResourceDuplicator::cloneShapeHeader(scene.db->getShapeHeader(1));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->opaqueShapeNumber + bare->transparentShapeNumber, 0);
    // The static clone function leaves no record in the duplicator, so the caller releases the
    // result itself.
    bare->unlink();
    static _sSerial::_sTexture* spare = nullptr;
    // Assigned apart from the declaration, because a static is initialised once per process while
    // the texture belongs to this run's scene.
    spare = scene.texture(0);
    // The spare is deliberately the texture that unit 0 of the material already holds. Restoring
    // by comparing with the spare would then empty unit 0 too, which the checks below rule out.
    cResourceDuplicator::s_pSpareTextureHook = [] { return spare; };
    _sSerial::_sShapeHeader* padded = duplicator.getDuplicatedShapeHeader(scene.db->getShapeHeader(1));
    cResourceDuplicator::s_pSpareTextureHook = nullptr;
    ASSERT_NE(padded, nullptr);
    EXPECT_EQ(padded->opaqueShapeNumber + padded->transparentShapeNumber, 1);
    ASSERT_EQ(padded->shape[0]->state->texture.getSize(), 2);
    // The spare filled this slot just while the copy was initialised. The array keeps its two
    // slots, and both the copy and the original have unit 1 empty.
    EXPECT_EQ(padded->shape[0]->state->texture[1], nullptr);
    EXPECT_EQ(scene.db->getState(1)->texture[1], nullptr);
    EXPECT_EQ(scene.db->getState(1)->texture[0], scene.texture(0))
        << "a slot that held the spare texture before the copy keeps it";
    duplicator.destroy();
    EXPECT_EQ(duplicator.getShapeHeaderCopyNumber(), 0u);
    EXPECT_EQ(duplicator.getMaterialCopyNumber(), 0u);
}

TEST_F(ModelObjectTest, AClonedMaterialObjectFollowsItsSourceAndDrawsItsOwnMaterials)
{
    Scene scene(colourScene(1, 0, 0, 2));
    ASSERT_NE(scene.db, nullptr);
    cModelObject source;
    ASSERT_TRUE(source.load(scene.db, nullptr, nullptr));
    // The bound materials hold empty sampler slots; the renderer's spare texture stands in for
    // them while the copies initialise.
    static _sSerial::_sTexture* spare = nullptr;
    // Set on every run, because the static would otherwise keep a texture of an earlier scene.
    spare = scene.texture(0);
    cResourceDuplicator::s_pSpareTextureHook = [] { return spare; };
    std::vector<_sModel*> models = source.getModels();
    cClonedMaterialModelObject mirror;
    ASSERT_TRUE(mirror.load(models));
    // Needed during the load alone, and shared by all duplications, so it is removed before
    // anything else is checked.
    cResourceDuplicator::s_pSpareTextureHook = nullptr;
    EXPECT_TRUE(mirror.isLoaded());
    EXPECT_TRUE(mirror.isArranged());
    ASSERT_EQ(mirror.getModels().size(), 2u);
    // The mirror holds the address of the source's matrix, not a copy. The source must therefore
    // outlive the mirror, which the order of declaration ensures here.
    EXPECT_EQ(mirror.getModels()[0]->getWorldMatrix(), &source.getWorldMatrix());
    EXPECT_EQ(mirror.getMaterialMap().size(), 2u);
    std::set<_sSerial::_sShape*> shapes;
    mirror.enumCurrentShape(shapes);
    // Two distinct shapes, one for each model, since the set would merge a shape that both shared.
    EXPECT_EQ(shapes.size(), 2u);

    // The map leads from the source's material to the mirror's copy. Just the copies are
    // recoloured, so the source has to stay red.
    for (auto& [from, copy] : mirror.getMaterialMap())
        setColour(copy, 0, 1, 0);
    EXPECT_EQ(queue({&mirror}), 2u);
    EXPECT_TRUE(gltest::colourNear(centre(), kGreen, 2));
    queue({&source});
    EXPECT_TRUE(gltest::colourNear(centre(), kRed, 2)) << "the source keeps its materials";

    // The source moves; the mirror follows.
    source.getWorldMatrix().setTranslation({0.0f, 0.0f, -50.0f});
    // No call on the mirror is needed after the move, because it reads the matrix through the
    // shared address.
    EXPECT_EQ(mirror.getModels()[0]->getWorldMatrix()->getTranslation().z, -50.0f);

    cClonedMaterialModelObject empty;
    // An empty list is a valid load and not a failure, as with the scene without headers.
    EXPECT_TRUE(empty.load(std::vector<_sModel*>{}));
    EXPECT_TRUE(empty.isLoaded());
    EXPECT_TRUE(empty.isArranged());
    EXPECT_TRUE(empty.getModels().empty());
    // Destroying the mirror drops its copies and models, and draw then queues nothing although the
    // source is still loaded.
    mirror.destroy();
    EXPECT_TRUE(mirror.getMaterialMap().empty());
    EXPECT_EQ(queue({&mirror}), 0u);
}

} // namespace
