// A generated cast (tools/scenegen) read through the rival scene and drawn in pass 12: toon
// shading, outlines that follow the bones and fade with the size on screen, expressions moving
// the face in its GL buffer and swapping its textures, hands, eyes, glasses and the circle
// shadow.
#include "tests/render/gl/RenderGlSupport.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "anim/Animation.h"
#include "anim/SceneObject.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/scene/node/sModelNode.h"
#include "engine/scene/node/sTree.h"
#include "render/characters/cCharacterModel.h"
#include "render/characters/cEdgeDatabase.h"
#include "render/characters/cEdgeVBModel.h"
#include "render/characters/cFaceModel.h"
#include "render/characters/cRivalScene.h"
#include "render/shaders/cShaderUtility.h"
#include "tests/anim/AnimTestSupport.h"
#include "tools/scenegen/SceneGenCharacter.h"

namespace {

using rendergl::RenderGlTest;

class CastFolder
{
public:
    CastFolder()
    {
        char pattern[] = "/tmp/cast_gl_XXXXXX";
        const char* made = mkdtemp(pattern);
        root = made ? std::string(made) + "/" : "";
        cast = scenegen::writeCast(root);
    }
    ~CastFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::string root;
    scenegen::CastFiles cast;
};

// Pixels of the window that differ from the clear colour.
int countNot(uint32_t clear, int x0 = 0, int x1 = 256, int y0 = 0, int y1 = 256)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += gltest::colourNear(gltest::readPixel(x, y), clear, 2) ? 0 : 1;
    return n;
}

float faceVertexY(const cFaceModel* face, uint32_t vertex)
{
    const _sSerial::_sGeometry* g = face->getDestinationGeometry();
    float p[3] = {0, 0, 0};
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, g->vertexBufferObjectID);
    glGetBufferSubDataARB(GL_ARRAY_BUFFER_ARB, face->getDestinationOffset() + vertex * g->strideSize,
                          sizeof p, p);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    return p[1];
}

bool hidden(const _sModel* m)
{
    return (m->getFlags() & _sModel::kFLAG_HIDE) != 0;
}

class CharacterGlTest : public RenderGlTest
{
protected:
    void drawScene(cRivalScene& scene)
    {
        frame.beginPacketList();
        scene.update();
        scene.draw(cRenderer::kSCENE_MANAGER_FRAME);
        gltest::drawPhase();
    }
    void lookAtCharacter(float d)
    {
        camera.vEye = {0.0f, 1.0f, d};
        camera.vTarget = {0.0f, 1.0f, 0.0f};
        camera.vUp = {0.0f, 1.0f, 0.0f};
        camera.setLookAt();
        camera.setPerspective(1.0471976f, 1.0f, 0.5f, 100.0f);
    }
};

TEST_F(CharacterGlTest, GeneratedCastPlaysWithToonOutlinesExpressionsAndPoses)
{
    CastFolder folder;
    ASSERT_TRUE(folder.cast.ok);
    cRivalScene scene;
    scene.initialize(folder.cast.settings.c_str());
    ASSERT_EQ(scene.getCharacterDataNumber(), 2u);
    ASSERT_NE(scene.getShadowDatabase(), nullptr);

    // Two characters of one key load its texture database once.
    cCharacterModel* a = scene.createCharacter("CAST00", true);
    ASSERT_NE(a, nullptr);
    cCharacterModel* b = scene.createCharacter(cRivalScene::CHARACTER_ID(0), false);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(scene.getTextureDatabaseLoadCount(), 1u);
    EXPECT_EQ(scene.getSharedResource(0)->references, 2);
    scene.releaseCharacter(b);
    EXPECT_NE(scene.getSharedResource(0), nullptr);
    EXPECT_EQ(scene.getSharedResource(0)->references, 1);

    // Assembly.
    EXPECT_EQ(a->getExpressionNumber(), 21u);
    cFaceModel* face = a->getFaceModel();
    ASSERT_NE(face, nullptr);
    ASSERT_NE(face->getDestinationGeometry(), nullptr) << "the face is merged into the body";
    EXPECT_EQ(face->getTextureSetNumber(), 3u);
    std::set<std::string> shaders;
    for (_sSerial::_sState* s : a->getToonMaterials()) {
        shaders.insert(s->shaderName.getText());
        EXPECT_NE(s->shader, nullptr) << s->name.getText() << " has no program";
    }
    EXPECT_TRUE(shaders.count("sorvelW2") && shaders.count("sorvelSW2"));
    ASSERT_FALSE(a->getEdgeModels().empty());
    for (_sModel* m : a->getEdgeModels())
        EXPECT_STREQ(m->getShapeHeader()->shape[0]->state->shaderName.getText(), "edgeW2");
    EXPECT_EQ(a->getShadowModels().size(), 2u) << "c_face and c_fronthair cast the head shadow";
    EXPECT_EQ(a->getShadowClippers().size(), 2u);
    ASSERT_NE(a->getShadowClipperBaseMatrix(), nullptr);
    EXPECT_NEAR(a->getShadowClipperBaseMatrix()->getTranslation().y, 1.5f, 1e-6);
    ASSERT_NE(a->getCircleShadowNode(), nullptr);
    EXPECT_STREQ(a->getCircleShadowNode()->getParent()->name.getText(), "Shadow");
    // The edge flags: one shown edge became a border, the hidden one is gone.
    EXPECT_FALSE(a->getEdgeDatabase()->getEdgeGeometries().empty());

    // Hands.
    EXPECT_EQ(a->getHand(cCharacterModel::kHAND_SIDE_RIGHT), 0u);
    EXPECT_TRUE(a->isAvailableHand(cCharacterModel::kHAND_SIDE_RIGHT, 3));
    EXPECT_TRUE(a->isAvailableHand(cCharacterModel::kHAND_SIDE_LEFT, 2));
    a->setHand(cCharacterModel::kHAND_SIDE_RIGHT, cCharacterModel::HAND_SHAPE_ID(3));
    EXPECT_EQ(a->getHand(cCharacterModel::kHAND_SIDE_RIGHT), 3u);
    EXPECT_TRUE(hidden(a->getHandModel(0, 0, cCharacterModel::kSLOT_BODY)));
    EXPECT_TRUE(hidden(a->getHandModel(0, 0, cCharacterModel::kSLOT_EDGE)));
    EXPECT_FALSE(hidden(a->getHandModel(0, 3, cCharacterModel::kSLOT_EDGE)));
    a->setHand(cCharacterModel::kHAND_SIDE_RIGHT, cCharacterModel::HAND_SHAPE_ID(5));
    EXPECT_EQ(a->getHand(cCharacterModel::kHAND_SIDE_RIGHT), 3u);
    a->setHand(cCharacterModel::kHAND_SIDE_RIGHT, cCharacterModel::kHAND_SHAPE_DEFAULT);

    // Eyes.
    EXPECT_EQ(a->getEye(), 0u);
    EXPECT_TRUE(a->isAvailableEye(2));
    a->setEye(7);
    EXPECT_EQ(a->getEye(), 0u);
    a->setEye(2);
    EXPECT_EQ(a->getEye(), 2u);
    size_t visible = a->getVisibleModels().size();
    a->setEye(2);
    EXPECT_EQ(a->getVisibleModels().size(), visible);
    a->setEye(0);

    // Glasses.
    ASSERT_EQ(a->getLensMaterials().size(), 1u);
    EXPECT_EQ(a->getLensMaterials()[0]->opacity, 30);
    a->setEnableMistLens(true);
    EXPECT_EQ(a->getLensMaterials()[0]->opacity, 255);
    EXPECT_EQ(a->getLensOpacity(), 255);
    a->setEnableMistLens(false);
    EXPECT_EQ(a->getLensOpacity(), 30);

    // Expressions: the face plate rises by 0.05 per expression, read back from the GL buffer, and
    // the face material takes the expression's textures.
    // The face's textures are those of the texture database, by the table's names.
    EXPECT_NE(face->getTextureSet(2)->base->textureImage, nullptr);
    const float restY = faceVertexY(face, 0);
    a->setExpression(1, 0, 0, 0, 1.0f);
    EXPECT_NEAR(faceVertexY(face, 0) - restY, scenegen::kCAST_EXPRESSION_STEP, 1e-5);
    _sSerial::_sState* material = face->getMaterial();
    ASSERT_NE(material, nullptr);
    const int32_t baseSlot = cShaderUtility::getTextureIndexByType(material, 1);
    ASSERT_GE(baseSlot, 0);
    EXPECT_EQ(material->texture[baseSlot], face->getTextureSet(1)->base);
    a->setExpression(2, 0, 1, 0, 0.5f);
    EXPECT_NEAR(faceVertexY(face, 0) - restY, 1.5f * scenegen::kCAST_EXPRESSION_STEP, 1e-5);
    EXPECT_EQ(material->texture[baseSlot], face->getTextureSet(1)->base);
    a->setExpression(0, 0, 0, 0, 1.0f);
    EXPECT_NEAR(faceVertexY(face, 0), restY, 1e-6);

    // Toon shading in pass 12: the torso's front lit shows the texture, turned away its half.
    cSorvelShader& toon = *s_groups->toon;
    const float cameraLight = toon.getCameraLightIntensity();
    _sSerial::_sVector3d fresnel;
    toon.getFresnelColor(fresnel);
    toon.setCameraLightIntensity(0.0f);
    toon.setFresnelColor({0.0f, 0.0f, 0.0f});
    // A shadow map at the far depth everywhere: nothing lies in the shadow.
    rendergl::Scene white(rendergl::quadScene({{"sorvelS", {}, {0}, 0xFFFFFFFFu}}, {0xFFFFFFFFu}));
    ASSERT_NE(white.db, nullptr);
    toon.setShadowMap(white.texture(0));
    // Every point at map depth 0, in front of whatever the map holds.
    _sSerial::_sMatrix44 toFrontOfMap = _sSerial::_sMatrix44::unit;
    toFrontOfMap.m[2][2] = 0.0f;
    toon.setWorld2ShadowMapMatrix(&toFrontOfMap);
    lookAtCharacter(4.0f);
    a->setEnableDrawShadow(false);
    // Two binarised tones as the light turns: the texture's colour lit, its half in the shadow
    // tone, and nothing in between.
    const _sSerial::_sVector3d torso = {0.0f, 0.6f, 0.2f};
    const uint32_t half = rendergl::argb(0xC0 / 510.0f, 0x80 / 510.0f, 0x40 / 510.0f);
    // Lit from the camera's side the torso's front shows the texture; from behind or across,
    // the shadow tone.
    const _sSerial::_sVector3d lights[] = {{0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    for (const _sSerial::_sVector3d& light : lights) {
        toon.setAmbientLightVector(light);
        drawScene(scene);
        const uint32_t got = gltest::pixelThrough(camera, torso);
        const bool front = light.z < 0;
        EXPECT_TRUE(gltest::colourNear(got, front ? scenegen::kCAST_BODY_COLOUR : half, 2))
            << light.x << " " << light.y << " " << light.z << ": " << std::hex << got;
    }
    toon.setAmbientLightVector({0.0f, 0.0f, 1.0f});
    // The face plate shows the texture of the expression set the blend picks.
    toon.setAmbientLightVector({0.0f, 0.0f, -1.0f});
    // Below the glasses and the eyes, which lie in front of the plate.
    const _sSerial::_sVector3d faceCentre = {0.0f, 1.38f, scenegen::kCAST_FACE_Z};
    for (uint32_t set : {1u, 2u, 0u}) {
        a->setExpression(set, 0, 0, 0, 1.0f);
        drawScene(scene);
        const _sSerial::_sVector3d lifted = {faceCentre.x,
                                             faceCentre.y + float(set) * scenegen::kCAST_EXPRESSION_STEP,
                                             faceCentre.z};
        const uint32_t got = gltest::pixelThrough(camera, lifted);
        EXPECT_TRUE(gltest::colourNear(got, scenegen::kCAST_FACE_COLOURS[set], 2))
            << "set " << set << ": " << std::hex << got;
    }
    toon.setAmbientLightVector({0.0f, 0.0f, 1.0f});
    // The rim: a fresnel colour brightens the faces seen edge-on more than the front.
    toon.setFresnelColor({1.0f, 1.0f, 1.0f});
    drawScene(scene);
    const uint32_t rimmed = gltest::pixelThrough(camera, torso);
    EXPECT_FALSE(gltest::colourNear(rimmed, rendergl::argb(0xC0 / 510.0f, 0x80 / 510.0f, 0x40 / 510.0f), 2))
        << "the fresnel term adds to the shadow tone: " << std::hex << rimmed;
    toon.setFresnelColor({0.0f, 0.0f, 0.0f});

    // Outline only: ink on the silhouette, nothing inside the torso.
    cEdgeShader& edge = *s_groups->edge;
    const float thickness = edge.getLineThickness(), scale = edge.getLineThicknessScale();
    edge.setLineThickness(0.1f);
    edge.setLineThicknessScale(0.01f);
    edge.setStrokeMap(scene.getShadowDatabase()->getTexture(0));
    scene.setEdgeTransparencyModifier(1.0f, 1.0f, 0.0f, 1.0f);
    a->setEnableOnlyShowEdge(true);
    EXPECT_EQ(a->getVisibleModels().size(), a->getEdgeModels().size() - 2)
        << "only the unhidden outline models (not the other hand poses)";
    drawScene(scene);
    const int inked = countNot(0xFF000000u);
    EXPECT_GT(inked, 50) << "the silhouette is inked";
    EXPECT_TRUE(gltest::colourNear(gltest::pixelThrough(camera, torso), 0xFF000000u, 2))
        << "the torso's front is not inked";
    // The outline models draw with their bodies' world and blend matrices.
    for (size_t i = 0; i < a->getEdgeModels().size(); ++i) {
        auto* outline = static_cast<_sVertexBlendModel*>(a->getEdgeModels()[i]);
        EXPECT_NE(outline->getVertexBlendMtxList(), nullptr);
        EXPECT_EQ(outline->getVertexBlendMtxList(), a->getTree()->getVertexBlendBuffer());
    }

    // The fade: with a scale the outline's transparency follows the character's height on screen.
    scene.setEdgeTransparencyModifier(0.0f, 1.0f, 1.0f, 0.0f);
    drawScene(scene);
    const float nearAlpha = a->getEdgeModels()[0]->getTransparency();
    lookAtCharacter(12.0f);
    drawScene(scene);
    const float farAlpha = a->getEdgeModels()[0]->getTransparency();
    EXPECT_GT(nearAlpha, farAlpha * 2.0f) << nearAlpha << " " << farAlpha;
    scene.setEdgeTransparencyModifier(0.0f, 1.0f, 0.0f, 0.6f);
    drawScene(scene);
    EXPECT_NEAR(a->getEdgeModels()[0]->getTransparency(), 0.6f, 1.0f / 255);
    a->setEnableOnlyShowEdge(false);

    // The head shadow's frame follows the face base when drawn with the shadow on.
    a->setEnableDrawShadow(true);
    drawScene(scene);
    const _sSerial::_sMatrix34 expected = cCharacterModel::computeClipperMatrix(*a->getShadowClipperBaseMatrix());
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(a->getShadowClipperMatrix().m[r][c], expected.m[r][c]);

    // The outline data written to the other key's edge database file and read from it there
    // gives the same outlines without building them.
    const std::vector<uint8_t> database = a->getEdgeDatabase()->serializeToMemory();
    ASSERT_TRUE(scenegen::writeFile(folder.root + "CAST01_edge.dat", database));
    cCharacterModel* c = scene.createCharacter("CAST01", true);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getEdgeDatabase()->serializeToMemory(), database);
    ASSERT_EQ(c->getEdgeModels().size(), a->getEdgeModels().size());
    for (size_t i = 0; i < a->getEdgeModels().size(); ++i) {
        auto* x = static_cast<cEdgeVBModel*>(a->getEdgeModels()[i]);
        auto* y = static_cast<cEdgeVBModel*>(c->getEdgeModels()[i]);
        ASSERT_EQ(x->getDisplayLists().size(), y->getDisplayLists().size());
        for (size_t k = 0; k < x->getDisplayLists().size(); ++k)
            EXPECT_EQ(x->getDisplayLists()[k]->getGeometry()->vertexNumber,
                      y->getDisplayLists()[k]->getGeometry()->vertexNumber);
    }

    edge.setLineThickness(thickness);
    edge.setLineThicknessScale(scale);
    edge.setStrokeMap(nullptr);
    toon.setCameraLightIntensity(cameraLight);
    toon.setFresnelColor(fresnel);
    toon.setAmbientLightVector({0.0f, -1.0f, 0.0f});
    toon.setShadowMap(nullptr);
    toon.setWorld2ShadowMapMatrix(nullptr);
    scene.destroy();
}

// The character's scene object plays an animation of its head bone: the face base, the head's
// blend matrix that body, outline and shadow models share, and the head shadow's frame follow
// it frame by frame.
TEST_F(CharacterGlTest, TheCastPlaysItsAnimation)
{
    CastFolder folder;
    ASSERT_TRUE(folder.cast.ok);
    cRivalScene scene;
    scene.initialize(folder.cast.settings.c_str());
    cCharacterModel* a = scene.createCharacter("CAST00", true);
    ASSERT_NE(a, nullptr);
    animtest::DatabaseSpec spec;
    spec.nodeNames = {"head"};
    spec.frameNumber = 60;
    animtest::Owned<pelo::AnimDatabase> anim(animtest::buildDatabase(spec));
    pelo::Animation* playing = a->getSceneObject()->addResource(anim.get(), 0, true, false);
    ASSERT_NE(playing, nullptr);
    playing->start(pelo::Animation::kPLAY_MODE_ONCE, 0.0f);
    const _sSerial::_sMatrix34* base = a->getShadowClipperBaseMatrix();
    ASSERT_NE(base, nullptr);
    _sSerial::_sMatrix34* blend = a->getTree()->getVertexBlendBuffer();
    ASSERT_NE(blend, nullptr);
    lookAtCharacter(4.0f);
    drawScene(scene); // frame 0: the rest pose
    float lastX = base->getTranslation().x;
    EXPECT_NEAR(lastX, 0.0f, 1e-6);
    for (int step = 1; step < 4; ++step) {
        SCOPED_TRACE(step);
        drawScene(scene);
        // The head's translation x rises with the frames (its curve runs 0 to 60 over 60).
        EXPECT_GT(base->getTranslation().x, lastX);
        lastX = base->getTranslation().x;
        // Blend matrix 1 (the head) carries the same move to the skinned head vertices: the head
        // sits at the face base at rest, so its blend matrix moves by the same amount.
        EXPECT_NEAR(blend[1].getTranslation().x, base->getTranslation().x, 1e-4);
        const _sSerial::_sMatrix34 frameOf = cCharacterModel::computeClipperMatrix(*base);
        EXPECT_FLOAT_EQ(a->getShadowClipperMatrix().m[0][3], frameOf.m[0][3]);
    }
    scene.destroy();
}

// Where world point p lands in the window, in pixels (rows from the bottom).
std::pair<float, float> windowPoint(const _sCamera& c, const _sSerial::_sVector3d& p)
{
    const _sSerial::_sVector3d v = c.mView.transformPoint(p);
    const auto& m = c.mProjection.m;
    const float w = m[3][0] * v.x + m[3][1] * v.y + m[3][2] * v.z + m[3][3];
    const float x = (m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3]) / w;
    const float y = (m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3]) / w;
    return {(x + 1.0f) * 0.5f * float(gltest::kWindowWidth),
            (y + 1.0f) * 0.5f * float(gltest::kWindowHeight)};
}

// Leftmost and rightmost columns of the pixels in rows y0 to y1 that are not black, and how many
// there are.
struct Ink
{
    int left = -1, right = -1, count = 0;
};
Ink inkIn(int y0, int y1)
{
    Ink ink;
    for (int y = y0; y <= y1; ++y)
        for (int x = 0; x < int(gltest::kWindowWidth); ++x)
            if (!gltest::colourNear(gltest::readPixel(x, y), 0xFF000000u, 2)) {
                ink.left = ink.count == 0 || x < ink.left ? x : ink.left;
                ink.right = ink.count == 0 || x > ink.right ? x : ink.right;
                ++ink.count;
            }
    return ink;
}

// The horizontal extent on screen of the head box (half-size 0.25) centred at (x, 1.5, 0), at
// its middle height.
std::pair<float, float> headExtent(const _sCamera& c, float x)
{
    float lo = 1e9f, hi = -1e9f;
    for (float dx : {-0.25f, 0.25f})
        for (float dz : {-0.25f, 0.25f}) {
            const float at = windowPoint(c, {x + dx, 1.5f, dz}).first;
            lo = std::min(lo, at);
            hi = std::max(hi, at);
        }
    return {lo, hi};
}

// The outline is skinned as the body is: drawn alone while the head bone moves sideways, the
// ink about the head moves on screen by as much as the head, and none stays where it was.
TEST_F(CharacterGlTest, TheOutlineFollowsTheHeadBoneOnScreen)
{
    CastFolder folder;
    ASSERT_TRUE(folder.cast.ok);
    cRivalScene scene;
    scene.initialize(folder.cast.settings.c_str());
    cCharacterModel* a = scene.createCharacter("CAST00", true);
    ASSERT_NE(a, nullptr);
    auto* headBone = dynamic_cast<_sSceneNode*>(a->getTree()->getNodeByName("head"));
    ASSERT_NE(headBone, nullptr);
    const _sSerial::_sMatrix34 rest = headBone->getLocalMatrix();
    _sSerial::_sMatrix34* blend = a->getTree()->getVertexBlendBuffer();
    ASSERT_NE(blend, nullptr);

    cEdgeShader& edge = *s_groups->edge;
    const float thickness = edge.getLineThickness(), scale = edge.getLineThicknessScale();
    edge.setLineThickness(0.1f);
    edge.setLineThicknessScale(0.01f);
    edge.setStrokeMap(scene.getShadowDatabase()->getTexture(0));
    scene.setEdgeTransparencyModifier(1.0f, 1.0f, 0.0f, 1.0f);
    a->setEnableOnlyShowEdge(true);
    a->setEnableDrawShadow(false);
    lookAtCharacter(6.0f);

    // Rows through the middle of the head box (centre 1.5 high, half-size 0.25), clear of the
    // hair above and the torso below. At rest the ink lies just outside the box's silhouette on
    // each side.
    const int row = int(windowPoint(camera, {0.0f, 1.5f, 0.0f}).second);
    drawScene(scene);
    const Ink still = inkIn(row - 3, row + 3);
    ASSERT_GT(still.count, 4) << "the head's sides are inked";
    const std::pair<float, float> box = headExtent(camera, 0.0f);
    EXPECT_NEAR(float(still.left), box.first, 4.0f);
    EXPECT_NEAR(float(still.right), box.second, 4.0f);

    constexpr float kMove = 0.8f;
    _sSerial::_sMatrix34 moved = rest;
    moved.m[0][3] += kMove;
    headBone->setLocalMatrix(&moved);
    drawScene(scene);
    EXPECT_NEAR(blend[1].getTranslation().x, kMove, 1e-5) << "the head's blend matrix moved";
    const std::pair<float, float> movedBox = headExtent(camera, kMove);
    ASSERT_GT(movedBox.first - box.second, 2.0f) << "a move past the head's own width";
    const Ink after = inkIn(row - 3, row + 3);
    ASSERT_GT(after.count, 4);
    // The right side's ink moved as its silhouette did. The quads are pushed away from the
    // model's centre on screen, which the head has now passed: its left side's ink lies inside
    // the head's new place.
    EXPECT_NEAR(float(after.right - still.right), movedBox.second - box.second, 2.0f)
        << "the right ink moved with the head";
    EXPECT_GE(float(after.left), movedBox.first - 2.0f) << "the left ink moved with the head";
    EXPECT_LT(float(after.left), movedBox.second);
    EXPECT_GT(after.left, still.right) << "no ink stayed at the head's old place";

    headBone->setLocalMatrix(&rest);
    edge.setLineThickness(thickness);
    edge.setLineThicknessScale(scale);
    edge.setStrokeMap(nullptr);
    scene.destroy();
}

TEST_F(CharacterGlTest, ACharacterWithoutAFaceOrWithABadBodyFile)
{
    CastFolder folder;
    ASSERT_TRUE(folder.cast.ok);
    std::vector<std::string> messages;
    static std::vector<std::string>* sink = nullptr;
    sink = &messages;
    cRenderer::setDebugSink([](const char* text) { sink->push_back(text); });
    const std::string ini = "[ CharacterOrder ]\nCharacter00 = PLAIN\nCharacter01 = BROKEN\n"
                            "[ PLAIN ]\nBodyModelData = " + folder.root + "CAST00_body.efo\n"
                            "[ BROKEN ]\nBodyModelData = " + folder.root + "CAST00_tex.tbl\n";
    const std::string path = folder.root + "plain.ini";
    ASSERT_TRUE(scenegen::writeFile(path, scenegen::Bytes(ini.begin(), ini.end())));
    cRivalScene scene;
    scene.initialize(path.c_str());
    cCharacterModel* plain = scene.createCharacter("PLAIN", true);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getExpressionNumber(), 0u);
    plain->setExpression(1, 0, 0.5f);
    plain->setTextureImage(0, nullptr, nullptr);
    int noFace = 0;
    for (const std::string& m : messages)
        noFace += m.find("に顔がありません") != std::string::npos ? 1 : 0;
    EXPECT_EQ(noFace, 1);
    EXPECT_FALSE(plain->getEdgeModels().empty()) << "the outline is built from the triangles";
    EXPECT_EQ(scene.createCharacter("BROKEN", true), nullptr);
    EXPECT_EQ(scene.getCharacters().size(), 1u);
    frame.beginPacketList();
    scene.draw(cRenderer::kSCENE_MANAGER_FRAME);
    gltest::drawPhase();
    scene.destroy();
    cRenderer::setDebugSink(nullptr);
}

} // namespace
