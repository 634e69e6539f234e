// A car model built from a generated car folder under Xvfb: the storage loads through the file
// manager and job workers in a temporary folder; the build runs one command per update and
// draws nothing until it is done; then the car follows a scripted car state, is painted, hides
// its driver, is culled behind the camera, draws its cones, its back-mirror copy and its
// shadows; the window read back shows body, wheels, stickers and plate where they project; and
// its plate and sticker textures read back as the pictures composed here from the same glyph
// sheets.
#include "tests/render/gl/RenderGlSupport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <map>
#include <thread>

#include "app/base/cTGAImage.h"
#include "app/cJobThread.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/model/cCarObjectCombiner.h"
#include "carmodel/model/cClonedMaterialCarModel.h"
#include "carmodel/model/cShadowCarObjectCombiner.h"
#include "carmodel/model/cTextureCombiner.h"
#include "carmodel/model/cCarModelParts.h"
#include "carmodel/model/cCarPartsFunc.h"
#include "carmodel/model/cCarTireModel.h"
#include "carmodel/model/cNumberPlateTexture.h"
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/state/cCarState.h"
#include "filesystem/ostrel/FileManager.h"
#include "player/database/cCarDB.h"
#include "race/camera/cCamera.h"
#include "race/camera/cCameraInterface.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "engine/render/gl/sShader.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sSceneManager.h"
#include "render/cPostEffect.h"
#include "render/shaders/cShaderUtility.h"
#include "render/objects/cCarObject.h"
#include "render/objects/cShadowingObject.h"
#include "render/objects/cResourceDuplicator.h"
#include "render/objects/cResourceStorage.h"
#include "tests/carmodel/GeneratedCarDB.h"
#include "tests/render/RenderTestSupport.h"
#include "tools/scenegen/CarSceneGen.h"

namespace {

using carfoldertest::GeneratedCarDB;
using rendergl::RenderGlTest;

uint32_t g_frameStep = 0;
uint32_t frameStep() { return g_frameStep; }

std::vector<std::string> queuedNames(const cCarModel& model)
{
    std::vector<std::string> out;
    const cCommandQueue* q = model.commandQueue;
    for (uint32_t i = 0; q && i < q->count; ++i)
        out.emplace_back(cCarModel::getCommandName(q->commands[(uint32_t(q->head) + i) % q->capacity].id));
    return out;
}

class CarModelGlTest : public RenderGlTest
{
protected:
    void SetUp() override
    {
        RenderGlTest::SetUp();
        ASSERT_TRUE(scenegen::writeCarFolder(folder.folder(), scenegen::CarFolder()));
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedCwd = cwd;
        ASSERT_EQ(chdir(folder.folder().c_str()), 0);
        manager = ostrel::FileManager::create(nullptr, 1, nullptr);
        ASSERT_NE(manager, nullptr);
        cJobThread::_pInstance = &jobs;
        jobs.initialize(2);
        // The car shader draws a material only with its shadow maps bound.
        maps = std::make_unique<rendergl::Scene>(rendergl::quadScene({{}}, {0xFFFFFFFFu}));
        s_groups->car->setShadowMap(0, maps->texture(0));
        s_groups->car->setShadowMap(1, maps->texture(0));
        static _sSerial::_sTexture* spare = nullptr;
        spare = maps->texture(0);
        cResourceDuplicator::s_pSpareTextureHook = [] { return spare; };
        savedStep = cCarModel::s_pFrameStep;
        cCarModel::s_pFrameStep = frameStep;
        for (cFrameSceneManager* pass : {&mirrorPass, &shadow0, &shadow1, &post})
            pass->attachCamera(&camera);
        ASSERT_TRUE(mirrorPass.initialize(5));
        ASSERT_TRUE(post.initialize(6));
        ASSERT_TRUE(shadow0.initialize(16));
        ASSERT_TRUE(shadow1.initialize(17));
        for (cFrameSceneManager* pass : {&mirrorPass, &shadow0, &shadow1, &post})
            pass->attachCamera(&camera);
        spec.init();
        spec.carId = 0x0000;
        spec.plate = {38, 10, 33, 12345};
        state.init();
        state.updateMatrix();
    }
    void TearDown() override
    {
        for (cFrameSceneManager* pass : {&mirrorPass, &shadow0, &shadow1, &post})
            pass->terminate();
        cCarModel::s_pFrameStep = savedStep;
        cResourceDuplicator::s_pSpareTextureHook = nullptr;
        s_groups->car->setShadowMap(0, nullptr);
        s_groups->car->setShadowMap(1, nullptr);
        maps.reset();
        cJobThread::_pInstance = nullptr;
        ostrel::FileManager::destroy();
        if (!savedCwd.empty()) {
            EXPECT_EQ(chdir(savedCwd.c_str()), 0);
        }
        RenderGlTest::TearDown();
    }
    struct Packets
    {
        uint32_t frame, mirror, post, shadow0, shadow1;
    };
    // One game frame: file manager, the model's update and draw, then the draw phase.
    Packets frameOf(cCarModel& model, cCarState* carState)
    {
        manager->execute();
        frame.beginPacketList();
        for (cFrameSceneManager* pass : {&mirrorPass, &shadow0, &shadow1, &post})
            pass->beginPacketList();
        model.update(carState);
        model.draw(nullptr);
        const Packets p{frame.getPacketNumber(), mirrorPass.getPacketNumber(), post.getPacketNumber(),
                        shadow0.getPacketNumber(), shadow1.getPacketNumber()};
        gltest::drawPhase();
        return p;
    }
    // Builds the model; false when it never loads.
    bool build(cCarModel& model)
    {
        for (int i = 0; i < 20000 && model.getUnprocessedCommandNumber() > 0; ++i) {
            const unsigned long before = model.getUnprocessedCommandNumber();
            const Packets p = frameOf(model, nullptr);
            if (model.getUnprocessedCommandNumber() > 0) {
                EXPECT_EQ(p.frame, 0u) << "drawn while building";
            }
            EXPECT_LE(before - model.getUnprocessedCommandNumber(), 1u) << "one command an update";
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return model.isCompletedLoading();
    }
    const cCarObject* object(const cCarModel& model, uint16_t id) const
    {
        for (const cCarObject* o : model.partObjects)
            if (o->m_usPartsID == id)
                return o;
        return nullptr;
    }
    // The colour of the body's paint material as its objects draw it (0 when none).
    uint32_t paintOf(const cCarModel& model) const
    {
        std::set<_sSerial::_sState*> materials;
        object(model, 0x4001)->enumCurrentMaterial(materials);
        for (const _sSerial::_sState* m : materials)
            for (int32_t i = 0; i < m->userParameter.getSize(); ++i)
                if (std::strcmp(m->userParameter[i].getName(), "nuvoSA_color") == 0) {
                    const _sSerial::_sVector4d c = m->userParameter[i].getValue().getColor();
                    return rendergl::argb(c.x, c.y, c.z, c.w);
                }
        return 0;
    }
    // Pixels of the window near a colour.
    static size_t pixelsNear(uint32_t colour)
    {
        std::vector<uint32_t> px(256 * 256);
        glReadPixels(0, 0, 256, 256, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
        size_t n = 0;
        for (uint32_t v : px)
            n += gltest::colourNear(v, colour, 8) ? 1 : 0;
        return n;
    }
    // The frame alone, the other passes emptied before the draw phase (they draw into the
    // window too), read back.
    std::vector<uint32_t> pictureOf(cCarModel& model, cCarState* carState)
    {
        manager->execute();
        return frameAloneOf([&] {
            model.update(carState);
            model.draw(nullptr);
        });
    }
    // What queue() puts into the frame, drawn alone and read back as pictureOf does.
    template <class Queue>
    std::vector<uint32_t> frameAloneOf(Queue&& queue)
    {
        for (cFrameSceneManager* pass : {&mirrorPass, &shadow0, &shadow1, &post})
            pass->terminate();
        frame.beginPacketList();
        queue();
        gltest::drawPhase();
        std::vector<uint32_t> picture = depthWindow();
        const uint32_t ids[4] = {5, 16, 17, 6};
        int i = 0;
        for (cFrameSceneManager* pass : {&mirrorPass, &shadow0, &shadow1, &post}) {
            EXPECT_TRUE(pass->initialize(ids[i++]));
            pass->attachCamera(&camera);
        }
        return picture;
    }
    // The window's depth, as 24-bit values in 32-bit words (the car's colour does not show under
    // the test's lighting; its depth does). 0xFFFFFF: nothing drawn.
    static std::vector<uint32_t> depthWindow()
    {
        std::vector<float> depth(256 * 256);
        glReadPixels(0, 0, 256, 256, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        std::vector<uint32_t> out(depth.size());
        for (size_t i = 0; i < depth.size(); ++i)
            out[i] = uint32_t(std::lround(double(depth[i]) * 0xFFFFFF));
        return out;
    }
    // Depth pixels further apart than the tolerance (in 1/2^24 of the depth range).
    static size_t depthDiffering(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, uint32_t tolerance)
    {
        size_t n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            n += (a[i] > b[i] ? a[i] - b[i] : b[i] - a[i]) > tolerance ? 1 : 0;
        return n;
    }
    static size_t depthCovered(const std::vector<uint32_t>& px)
    {
        size_t n = 0;
        for (uint32_t v : px)
            n += v < 0xFFFFFF ? 1 : 0;
        return n;
    }
    // What one object queues into the first shadow map alone.
    uint32_t shadowPacketsOf(cCarObject* object)
    {
        shadow0.beginPacketList();
        object->draw(nullptr);
        const uint32_t n = shadow0.getPacketNumber();
        shadow0.beginPacketList();
        frame.beginPacketList();
        return n;
    }
    // What one object queues into the frame alone.
    uint32_t packetsOf(cCarObject* object)
    {
        frame.beginPacketList();
        object->draw(nullptr);
        const uint32_t n = frame.getPacketNumber();
        frame.beginPacketList();
        return n;
    }
    // The texture's GL image, 32-bit pixels as uploaded (blue, green, red, alpha).
    static std::vector<uint8_t> readTexture(const _sSerial::_sTexture* texture)
    {
        std::vector<uint8_t> px(size_t(texture->width) * texture->height * 4);
        glBindTexture(GL_TEXTURE_2D, texture->glTextureName);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return px;
    }
    // The plate the test composes from the sheets in the folder.
    static std::vector<uint8_t> composedPlate(const cNumberPlate& plate, uint32_t flags, int w, int h)
    {
        cTGAImage city, numeric;
        city.initialize("./data/CAR/NUMBER_PLATE/lp_homecity_k.tga");
        numeric.initialize("./data/CAR/NUMBER_PLATE/lp_numeric_k.tga");
        std::vector<uint8_t> px(size_t(w) * h * 4);
        cNumberPlateTexture::drawPlate(px.data(), w, h, plate, flags, &city, &numeric);
        city.destroy();
        numeric.destroy();
        return px;
    }

    rendertest::TempFolder folder;
    std::unique_ptr<rendergl::Scene> maps;
    std::string savedCwd;
    ostrel::FileManager* manager = nullptr;
    cJobThread jobs;
    GeneratedCarDB db;
    cCarModel::FrameStep savedStep = nullptr;
    cFrameSceneManager mirrorPass, post, shadow0, shadow1;
    cCarSpec spec;
    cCarState state;
};

TEST_F(CarModelGlTest, BuildsOverFramesThenFollowsTheCarStateWithItsPartsInPlace)
{
    rendergl::Scene stickerScene(rendergl::quadScene({{}}, {0xFFFF8000u}));
    _sSerial::_sTexture* sticker = stickerScene.texture(0);
    ASSERT_NE(sticker, nullptr);
    cCarModel model(&spec);
    model.create(0, 0, true, true, true, false, nullptr, sticker, 0, false);
    const std::vector<std::string> expected = {
        "kCOMMAND_ID_WAIT_FOR_LOADED_RESOURCE",   "kCOMMAND_ID_CREATE_NUMBER_PLATE_TEXTURE",
        "kCOMMAND_ID_CREATE_MOT_TEXTURE",         "kCOMMAND_ID_SERIALIZE_PARTS_ID",
        "kCOMMAND_ID_CREATE_USER_TEAM_STICKER_RESOURCE", "kCOMMAND_ID_CREATE_PARTS_OBJECT",
        "kCOMMAND_ID_CREATE_SUB_OBJECT",          "kCOMMAND_ID_CREATE_BACK_MIRROR_MODEL",
        "kCOMMAND_ID_CREATE_COLOR_MATERIAL",      "kCOMMAND_ID_CREATE_COLOR_MATERIAL",
        "kCOMMAND_ID_PAINT_COLOR",
        "kCOMMAND_ID_CACHE_ALL_RESOURCE_TEXTURES", "kCOMMAND_ID_SET_LOADING_STATE"};
    EXPECT_EQ(queuedNames(model), expected);
    ASSERT_TRUE(build(model));

    // Parts, plate and sticker objects, wheels and calipers.
    ASSERT_NE(object(model, 0x4001), nullptr);
    ASSERT_NE(object(model, 0xF800), nullptr) << "plate";
    ASSERT_NE(object(model, 0xF802), nullptr) << "sticker";
    EXPECT_EQ(model.tireModel->getCarObjectNumber(), 8);
    EXPECT_EQ(model.tireModel->frontFenderOffset, 1);
    EXPECT_EQ(model.getMufflerLocatorNumber(), 1u);
    EXPECT_NE(model.mufflerObject, nullptr);
    EXPECT_TRUE(model.hasRetracLight);
    EXPECT_EQ(model.glareMatrices.size(), 2u);
    EXPECT_EQ(model.tailLampEffectMatrices.size(), 1u);
    EXPECT_EQ(model.getLightColor(), 2);
    EXPECT_NE(model.projectionLight, nullptr) << "blue-white light map";
    EXPECT_NE(object(model, 0xF800)->getModels().size(), 0u);

    // The team sticker replaced its placeholder in the sticker part's scene before the part was
    // made: every texture slot that named the placeholder names the player's image.
    _sSerial::_sSceneDatabase* stickerPart =
        model.resourceStorage->getSceneDatabase("./data/CAR/CARGEN/teamst.efo");
    ASSERT_NE(stickerPart, nullptr);
    int stickerSlots = 0;
    for (int32_t i = 0; i < stickerPart->state.getSize(); ++i)
        for (int32_t t = 0; t < stickerPart->state[i]->texture.getSize(); ++t) {
            EXPECT_STRNE(stickerPart->state[i]->texture[t]->name.getText(), "Tx_cmn_teamST_dummy");
            stickerSlots += stickerPart->state[i]->texture[t] == sticker;
        }
    EXPECT_EQ(stickerSlots, 1);

    model.postCommand(cCarModel::kCOMMAND_ID_UPDATE_ATTACHED_MATERIAL, 0, 0);
    EXPECT_EQ(model.getUnprocessedCommandNumber(), 1u);
    state.position = {0.0f, 0.0f, 0.0f};
    state.updateMatrix();
    Packets p = frameOf(model, &state);
    EXPECT_EQ(model.getUnprocessedCommandNumber(), 0u) << "a loaded model runs posted commands at once";
    EXPECT_GT(p.frame, 0u);
    EXPECT_GT(p.mirror, 0u) << "the back-mirror copies";
    EXPECT_GT(p.post, 0u) << "the window after the post effect";
    EXPECT_GT(p.shadow0, 0u);
    EXPECT_EQ(p.shadow1, 0u);
    // Something of the car covers the middle of the view.
    EXPECT_LT(pixelsNear(0xFF204080u), 256u * 256u - 1000u);
    // The body wears colour 0 (green) instead of its own red.
    EXPECT_EQ(paintOf(model), 0xFF00FF00u);

    // Wheels follow the car state: the car moved 2 along x takes every wheel with it.
    const _sSerial::_sVector3d wheelBefore = model.tireModel->wheelMatrix[0].getTranslation();
    state.position = {2.0f, 0.0f, 0.0f};
    state.steerAngle = 0.3f;
    state.updateMatrix();
    frameOf(model, &state);
    EXPECT_NEAR(model.tireModel->wheelMatrix[0].getTranslation().x - wheelBefore.x, 2.0f, 0.05f);
    EXPECT_FLOAT_EQ(model.carMatrix.m[0][3], 2.0f);
    const cCarObject* plate = object(model, 0xF800);
    EXPECT_GT(const_cast<cCarObject*>(plate)->getWorldMatrixPtr()->m[0][3], 1.0f) << "plate follows";

    // The second colour.
    state.position = {0.0f, 0.0f, 0.0f};
    state.steerAngle = 0.0f;
    state.updateMatrix();
    model.postCommand(cCarModel::kCOMMAND_ID_PAINT_COLOR, 1, 0);
    p = frameOf(model, &state);
    EXPECT_EQ(paintOf(model), 0xFF0000FFu) << "the second colour only";
    // A colour without a material leaves the car as it is.
    model.postCommand(cCarModel::kCOMMAND_ID_PAINT_COLOR, 5, 0);
    p = frameOf(model, &state);
    EXPECT_EQ(paintOf(model), 0xFF0000FFu);

    // No driver after command 20.
    const uint32_t withDriver = p.frame;
    model.postCommand(cCarModel::kCOMMAND_ID_SET_ENABLE_SHOW_DRIVER_MODEL, 0, 0);
    p = frameOf(model, &state);
    EXPECT_FALSE(object(model, 0xA501)->m_bVisible);
    EXPECT_EQ(p.frame + object(model, 0xA501)->getModels().size(), withDriver);

    // Cones above an opacity of 0.5, after the race posts them.
    model.postCommand(cCarModel::kCOMMAND_ID_CREATE_CONE_LIGHT, 0, 0);
    frameOf(model, &state);
    EXPECT_EQ(model.coneLights.size(), 2u);
    model.setHeadLightOpacity(0.4f);
    const uint32_t dark = frameOf(model, &state).frame;
    model.setHeadLightOpacity(0.6f);
    const uint32_t lit = frameOf(model, &state).frame;
    EXPECT_EQ(lit, dark + 2) << "one cone per head lamp";

    // Shadows into the second shadow map.
    model.postCommand(cCarModel::kCOMMAND_ID_SET_SHADOW_MAP_INDEX, 1, 0);
    p = frameOf(model, &state);
    EXPECT_EQ(p.shadow0, 0u);
    EXPECT_GT(p.shadow1, 0u);

    model.destroy();
}

// The window pixel of a world point through the fixture's camera.
uint32_t pixelAt(const _sCamera& camera, const _sSerial::_sVector3d& p)
{
    _sSerial::_sMatrix44 viewProjection;
    viewProjection.setMul(camera.mProjection, camera.mView);
    const _sSerial::_sVector4d c = viewProjection.transform({p.x, p.y, p.z, 1.0f});
    return gltest::readPixel(int((c.x / c.w + 1.0f) * 0.5f * float(gltest::kWindowWidth)),
                             int((c.y / c.w + 1.0f) * 0.5f * float(gltest::kWindowHeight)));
}

// Read back where the parts project: the painted body, the team sticker in the player's image
// under the window, the four wheels (the front ones steered), the lamp cover, the inspection
// sticker and, from behind, the plate with its glyphs.
TEST_F(CarModelGlTest, ReadBackShowsThePartsWhereTheyProject)
{
    rendergl::Scene stickerScene(rendergl::quadScene({{}}, {0xFFFF8000u}));
    cCarModel model(&spec);
    model.create(0, 0, true, false, true, false, nullptr, stickerScene.texture(0), 0, false);
    ASSERT_TRUE(build(model));
    // The mirror and shadow passes share the window here: keep them in a corner no part reaches.
    // The pass after the post effect draws over the frame, as it does over the composed one.
    for (cFrameSceneManager* pass : {&mirrorPass, &shadow0, &shadow1})
        pass->setViewport(0, 0, 4, 4);
    post.setViewportClearMode(false, false, _sSerial::_sColor8(0xFF000000u));
    const _sSerial::_sVector3d mounts[4] = {
        {1.4f, -0.7f, 1.2f}, {-1.4f, -0.7f, 1.2f}, {1.4f, -0.7f, -1.2f}, {-1.4f, -0.7f, -1.2f}};
    for (int i = 0; i < 4; ++i)
        state.tireMountOffset[i] = mounts[i];
    state.position = {0.0f, 0.0f, 0.0f};
    state.steerAngle = 0.3f;
    state.updateMatrix();
    frameOf(model, &state);
    frameOf(model, &state);
    const cCarObject* body = object(model, 0x4001);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(gltest::colourNear(pixelAt(camera, {-0.5f, 0.5f, 0.0f}), 0xFF00FF00u, 8))
        << "the body in colour 0";
    EXPECT_TRUE(gltest::colourNear(pixelAt(camera, {0.5f, -0.5f, 0.0f}), 0xFF00FF00u, 8));
    // The team sticker in the middle wears the player's image (orange) in its placeholder's
    // place, times its cyan material; the half-transparent window around it lets the body show.
    EXPECT_TRUE(gltest::colourNear(pixelAt(camera, {0.1f, 0.1f, 0.05f}), 0xFF008000u, 8))
        << "the team sticker";
    EXPECT_TRUE(gltest::colourNear(pixelAt(camera, {0.25f, 0.25f, 0.0f}) | 0xFF000000u, 0xFF80FF80u, 8))
        << "the window over the body";
    for (int i = 0; i < 4; ++i) {
        const _sSerial::_sMatrix34& w = model.tireModel->wheelMatrix[i];
        // Above the wheel's centre, clear of the caliper there.
        const _sSerial::_sVector3d p = w.getTranslation() + _sSerial::_sVector3d{0.0f, 0.2f, 0.0f};
        EXPECT_NEAR(p.x, mounts[i].x, 0.05f) << "wheel " << i;
        EXPECT_TRUE(gltest::colourNear(pixelAt(camera, p), 0xFFFFFF00u, 8)) << "wheel " << i;
        // The front wheels turned by the steering, the rear ones straight.
        EXPECT_NEAR(std::fabs(w.m[2][0]), i < 2 ? std::sin(0.3f) : 0.0f, 0.02f) << "wheel " << i;
    }
    EXPECT_TRUE(gltest::colourNear(pixelAt(camera, {0.0f, 0.5f, 1.5f}), 0xFF808080u, 8)) << "cover";
    // The inspection sticker draws its texture, not its white material or the body behind.
    const uint32_t sticker = pixelAt(camera, {0.65f, 0.65f, 0.9f});
    EXPECT_FALSE(gltest::colourNear(sticker, 0xFFFFFFFFu, 24)) << std::hex << sticker;
    EXPECT_FALSE(gltest::colourNear(sticker, 0xFF00FF00u, 24)) << std::hex << sticker;
    EXPECT_FALSE(gltest::colourNear(sticker, 0xFF000000u, 24)) << std::hex << sticker;

    // The second colour on screen.
    model.postCommand(cCarModel::kCOMMAND_ID_PAINT_COLOR, 1, 0);
    frameOf(model, &state);
    EXPECT_TRUE(gltest::colourNear(pixelAt(camera, {-0.5f, 0.5f, 0.0f}), 0xFF0000FFu, 8))
        << "the body in colour 1";

    // The plate at the rear, seen from behind the car close up (about a texel a pixel): the
    // pixels where its texels project are those texels, glyphs and ground.
    camera.vEye = {0.0f, -0.5f, -2.2f};
    camera.vTarget = {0.0f, -0.5f, -1.5f};
    camera.setLookAt();
    frameOf(model, &state);
    const cCarObject* plate = object(model, 0xF800);
    ASSERT_NE(plate, nullptr);
    const _sSerial::_sMatrix34* at = const_cast<cCarObject*>(plate)->getWorldMatrixPtr();
    EXPECT_NEAR(at->m[2][3], -1.5f, 0.01f);
    const _sSerial::_sTexture* plateTexture = model.numberPlateTexture->getTexture();
    const std::vector<uint8_t> texels = readTexture(plateTexture);
    const int w = plateTexture->width, h = plateTexture->height;
    const auto texel = [&](int x, int y) {
        const uint8_t* q = &texels[(size_t(y) * size_t(w) + size_t(x)) * 4];
        return uint32_t(q[3]) << 24 | uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
    };
    // A filtered sample lies between the texels around it: each channel of the pixel within the
    // range of the 5 x 5 texels about its point (half a pixel and the rounding to a pixel).
    int dark = 0, light = 0;
    for (int y = 3; y < h - 3; y += 5)
        for (int x = 3; x < w - 3; x += 5) {
            const float lx = (float(x) + 0.5f) / float(w) * 0.6f - 0.3f;
            const float ly = (float(y) + 0.5f) / float(h) * 0.6f - 0.3f;
            if (std::fabs(lx) < 0.12f && std::fabs(ly) < 0.12f)
                continue; // the plate light sits in front of the middle
            const uint32_t got = pixelAt(camera, {at->m[0][3] + lx, at->m[1][3] + ly, at->m[2][3]});
            bool inside = true;
            for (int shift = 0; shift < 24; shift += 8) {
                int lo = 255, hi = 0;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) {
                        const int v = int((texel(x + dx, y + dy) >> shift) & 0xFF);
                        lo = std::min(lo, v);
                        hi = std::max(hi, v);
                    }
                const int v = int((got >> shift) & 0xFF);
                inside = inside && v >= lo - 8 && v <= hi + 8;
            }
            EXPECT_TRUE(inside) << "plate texel " << x << ", " << y << ": pixel " << std::hex << got;
            dark += (got & 0xFF) < 0x60 ? 1 : 0;
            light += (got & 0xFF) > 0xC0 ? 1 : 0;
        }
    EXPECT_GT(dark, 10) << "glyphs on screen";
    EXPECT_GT(light, 10) << "ground on screen";
    model.destroy();
}

// Over frames of different poses, every located part, the wheels and the functional records
// keep where they sit on the car; parts without a locator draw through the car's matrix. Part
// by part and combined.
TEST_F(CarModelGlTest, APosedCarKeepsItsPartsWheelsAndLampsWhereTheySitOnTheCar)
{
    cCarModel model(&spec);
    model.create(0, 0, true, false, false, false, nullptr, nullptr, 0, false);
    ASSERT_TRUE(build(model));
    // Where things sit in the car's frame: inverse(carMatrix) x their world matrix.
    struct Placement
    {
        std::vector<_sSerial::_sMatrix34> located, records;
        std::vector<_sSerial::_sVector3d> wheels;
    };
    auto placementOf = [&](float x, float z, float yaw, float pitch) {
        state.position = {x, 0.25f, z};
        state.yaw = yaw;
        state.pitch = pitch;
        state.updateMatrix();
        frameOf(model, &state);
        EXPECT_TRUE(model.carMatrix == state.bodyMatrix);
        _sSerial::_sMatrix34 toCar;
        toCar.setInverse(model.carMatrix);
        Placement p;
        for (cCarObject* object : model.partObjects) {
            if (object->hasLocator())
                p.located.push_back(toCar * *object->getWorldMatrixPtr());
            else
                EXPECT_EQ(object->getWorldMatrixPtr(), &model.carMatrix) << object->m_usPartsID;
        }
        for (const cCarModelParts* record : model.functionalParts)
            p.records.push_back(toCar * record->localMatrix);
        for (const _sSerial::_sMatrix34& wheel : model.tireModel->wheelMatrix)
            p.wheels.push_back(toCar.transformPoint(wheel.getTranslation()));
        return p;
    };
    auto expectSame = [](const _sSerial::_sMatrix34& a, const _sSerial::_sMatrix34& b) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-4f) << "row " << r << " column " << c;
    };
    auto expectPlacedAlike = [&](const Placement& reference, const Placement& now) {
        ASSERT_EQ(now.located.size(), reference.located.size());
        for (size_t i = 0; i < now.located.size(); ++i)
            expectSame(now.located[i], reference.located[i]);
        ASSERT_EQ(now.records.size(), reference.records.size());
        for (size_t i = 0; i < now.records.size(); ++i)
            expectSame(now.records[i], reference.records[i]);
        for (size_t i = 0; i < now.wheels.size(); ++i) {
            EXPECT_NEAR(now.wheels[i].x, reference.wheels[i].x, 1e-3f) << "wheel " << i;
            EXPECT_NEAR(now.wheels[i].y, reference.wheels[i].y, 1e-3f) << "wheel " << i;
            EXPECT_NEAR(now.wheels[i].z, reference.wheels[i].z, 1e-3f) << "wheel " << i;
        }
    };
    struct Pose
    {
        float x, z, yaw, pitch;
    };
    const Pose poses[] = {
        {3.0f, -2.0f, 0.7f, 0.0f}, {-6.0f, 9.0f, -2.1f, 0.1f}, {0.5f, 0.5f, 3.0f, -0.05f}};

    const Placement reference = placementOf(0, 0, 0, 0);
    ASSERT_FALSE(reference.located.empty()) << "plate, sticker and lamp cover";
    // The plate sits on the body, off the car's origin.
    const cCarObject* plate = object(model, 0xF800);
    ASSERT_NE(plate, nullptr);
    EXPECT_GT(std::fabs(const_cast<cCarObject*>(plate)->getWorldMatrixPtr()->m[2][3]), 0.5f);
    for (const Pose& pose : poses) {
        SCOPED_TRACE(testing::Message() << "part by part, yaw " << pose.yaw);
        expectPlacedAlike(reference, placementOf(pose.x, pose.z, pose.yaw, pose.pitch));
    }

    ASSERT_TRUE(model.combineCarObject(nullptr));
    ASSERT_NE(model.getCombinedObject(), nullptr);
    for (const Pose& pose : poses) {
        SCOPED_TRACE(testing::Message() << "combined, yaw " << pose.yaw);
        expectPlacedAlike(reference, placementOf(pose.x, pose.z, pose.yaw, pose.pitch));
    }
    model.destroy();
}

TEST_F(CarModelGlTest, ACarThreeUnitsBehindTheCameraIsCulled)
{
    cCameraInterface cameras;
    cCameraInterface::_pInstance = &cameras;
    ASSERT_GE(cameras.attachMainChannel(), 0);
    cCamera* viewer = cameras.getMainChannel()->getCurrent();
    ASSERT_NE(viewer, nullptr);
    viewer->position = {0.0f, 0.0f, 0.0f};
    viewer->interest = {0.0f, 0.0f, 1.0f};
    cCarModel model(&spec);
    model.create(0, 0, false, false, false, false, nullptr, nullptr, 0, false);
    ASSERT_TRUE(build(model));
    state.position = {0.0f, 0.0f, -3.0f};
    state.updateMatrix();
    EXPECT_EQ(frameOf(model, &state).frame, 0u);
    state.position = {0.0f, 0.0f, -2.9f};
    state.updateMatrix();
    EXPECT_GT(frameOf(model, &state).frame, 0u);
    model.destroy();
    cCameraInterface::_pInstance = nullptr;
}

TEST_F(CarModelGlTest, PlateAndStickerTexturesAreThePicturesOfTheSheets)
{
    struct Row
    {
        const char* name;
        cNumberPlate plate;
        uint32_t flags;
    };
    const Row rows[] = {
        {"ordinary, two digits", {38, 10, 33, 12345}, 0x1000},
        {"kei, three digits", {105, 60, 580, 7}, 0xC000 | 0x3000},
    };
    spec.plate = rows[0].plate;
    spec.carFlag = rows[0].flags;
    cCarModel model(&spec);
    model.create(0, 0, false, false, false, false, nullptr, nullptr, 0, false);
    ASSERT_TRUE(build(model));
    ASSERT_NE(model.numberPlateTexture, nullptr);
    const _sSerial::_sTexture* plate = model.numberPlateTexture->getTexture();
    ASSERT_NE(plate, nullptr);
    ASSERT_EQ(plate->width, 256);
    for (const Row& row : rows) {
        spec.plate = row.plate;
        spec.carFlag = row.flags;
        model.postCommand(cCarModel::kCOMMAND_ID_UPDATE_NUMBER_PLATE, 0, 0);
        frameOf(model, &state);
        EXPECT_EQ(readTexture(plate), composedPlate(row.plate, row.flags, plate->width, plate->height))
            << row.name;
    }
    // The sticker was drawn once, from the plate the car had when it was built.
    ASSERT_NE(model.motTexture, nullptr);
    const _sSerial::_sTexture* mot = model.motTexture->getTexture();
    ASSERT_NE(mot, nullptr);
    cTGAImage sheet;
    sheet.initialize("./data/CAR/MOT/mot_all_k.tga");
    std::vector<uint8_t> want(size_t(mot->width) * mot->height * 4);
    cMOTTexture::drawSticker(want.data(), mot->width, mot->height, rows[0].plate, rows[0].flags, &sheet);
    sheet.destroy();
    EXPECT_EQ(readTexture(mot), want);
    // Flags 0x1000 and class 33: the sticker in column 1 of row 0.
    EXPECT_EQ(want[0], uint8_t(scenegen::stickerTexel(64, 0)));
    model.destroy();
}

} // namespace

namespace {

// Every GPU vertex buffer of the shapes, read back.
std::map<const _sSerial::_sGeometry*, std::vector<uint8_t>> gpuBuffers(const std::set<_sSerial::_sShape*>& shapes)
{
    std::map<const _sSerial::_sGeometry*, std::vector<uint8_t>> out;
    for (const _sSerial::_sShape* shape : shapes) {
        const _sSerial::_sGeometry* g = shape->displayList ? shape->displayList->geometry : nullptr;
        if (!g || !g->vertexBufferObjectID || out.count(g))
            continue;
        std::vector<uint8_t>& bytes = out[g];
        bytes.resize(g->vertexSize);
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, g->vertexBufferObjectID);
        glGetBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, GLsizeiptrARB(bytes.size()), bytes.data());
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    }
    return out;
}

// Every material slot of the shapes.
std::map<const _sSerial::_sState*, std::vector<const _sSerial::_sTexture*>> slots(const std::set<_sSerial::_sShape*>& shapes)
{
    std::map<const _sSerial::_sState*, std::vector<const _sSerial::_sTexture*>> out;
    for (const _sSerial::_sShape* shape : shapes)
        if (const _sSerial::_sState* m = shape->state)
            for (int32_t t = 0; t < m->texture.getSize(); ++t)
                out[m].push_back(m->texture[t]);
    return out;
}

// The texel of a texture read back at texel coordinates, wrapped.
uint32_t texelAt(const std::vector<uint8_t>& px, int w, int h, int x, int y)
{
    x = ((x % w) + w) % w;
    y = ((y % h) + h) % h;
    uint32_t v;
    std::memcpy(&v, px.data() + (size_t(y) * w + x) * 4, 4);
    return v;
}

} // namespace

TEST_F(CarModelGlTest, ACombinedCarDrawsAsItsPartsInAFewDraws)
{
    cCarModel model(&spec);
    model.create(0, 0, true, false, false, false, nullptr, nullptr, 0, false);
    ASSERT_TRUE(build(model));
    EXPECT_EQ(model.getCombinedObject(), nullptr);
    frameOf(model, &state);
    const Packets parts = frameOf(model, &state);
    const std::vector<uint32_t> partWise = pictureOf(model, &state);
    ASSERT_GT(depthCovered(partWise), 2000u) << "the car is in view";
    // Refused while a command waits, and nothing changes.
    model.postCommand(cCarModel::kCOMMAND_ID_PAINT_COLOR, 0, 0);
    EXPECT_FALSE(model.combineCarObject(nullptr));
    EXPECT_EQ(model.getCombinedObject(), nullptr);
    EXPECT_TRUE(model.mainCombiner->sources.empty());
    frameOf(model, &state);

    // What the merged parts queue on their own.
    uint32_t mergedPackets = 0, aloneShadows = 0;
    for (cCarObject* object : model.partObjects) {
        const bool alone = object->hasLocator() && (object->m_usPartsID >> 8) == 0x50;
        if (object->m_bVisible && !alone && object->m_ulSceneManagerID == 12)
            mergedPackets += packetsOf(object);
        if (alone)
            aloneShadows += shadowPacketsOf(object);
    }

    ASSERT_TRUE(model.combineCarObject(nullptr));
    cCarObject* main = model.getCombinedObject(false);
    ASSERT_NE(main, nullptr);
    // At most one strip per material name and one shape per transparent shape.
    std::set<std::string> names;
    size_t transparent = 0;
    for (const iCarObjectCombiner::SourceObject& source : model.mainCombiner->sources)
        for (uint32_t s = source.firstShape; s < iCarObjectCombiner::rangeEnd(source); ++s) {
            const _sSerial::_sShape* shape = source.shapeHeader->shape[int32_t(s)];
            if (shape->state->fillType == 2)
                ++transparent;
            else
                names.insert(shape->state->name.getText());
        }
    EXPECT_LE(model.mainCombiner->opaqueShapes.size(), names.size());
    EXPECT_GT(model.mainCombiner->opaqueShapes.size(), 0u);
    EXPECT_EQ(model.mainCombiner->transparentShapes.size(), transparent);
    // One model whose shapes are the draws: one per strip, one per transparent shape.
    const uint32_t mainPackets = packetsOf(main);
    EXPECT_EQ(mainPackets, 1u);
    ASSERT_EQ(main->getModels().size(), 1u);
    EXPECT_EQ(size_t(main->getModels()[0]->getShapeHeader()->shape.getSize()),
              model.mainCombiner->opaqueShapes.size() + transparent);

    const Packets combined = frameOf(model, &state);
    const std::vector<uint32_t> merged = pictureOf(model, &state);
    EXPECT_EQ(combined.frame, parts.frame - mergedPackets + mainPackets);
    EXPECT_LT(combined.frame, parts.frame);
    // One shadow for the body, one for each wheel.
    uint32_t wheelShadows = 0;
    for (const cShadowCarObjectCombiner* c : model.tireModel->shadowCombiner)
        wheelShadows += c && c->getCombinedObject() ? 1 : 0;
    EXPECT_EQ(wheelShadows, 4u);
    ASSERT_NE(model.shadowCombiner->getCombinedObject(), nullptr);
    EXPECT_EQ(combined.shadow0, 1u + wheelShadows + aloneShadows) << "lamp covers still cast their own";
    EXPECT_EQ(combined.post, parts.post) << "the window glass, now one combined shape";
    const size_t off = depthDiffering(partWise, merged, 64);
    EXPECT_LE(off, partWise.size() / 100) << off << " pixels differ";

    // The combined car follows the car state.
    state.position = {0.5f, 0.0f, 0.0f};
    state.updateMatrix();
    EXPECT_GT(depthDiffering(merged, pictureOf(model, &state), 64), 1000u);
    EXPECT_FLOAT_EQ(main->getWorldMatrixPtr()->m[0][3], 0.5f);

    // Part-wise again on request.
    state.position = {0.0f, 0.0f, 0.0f};
    state.updateMatrix();
    model.setEnableCombinedObject(false);
    frameOf(model, &state);
    EXPECT_EQ(frameOf(model, &state).frame, parts.frame);
    model.setEnableCombinedObject(true);

    // Combining again leaves one set of combined resources.
    ASSERT_TRUE(model.combineCarObject(nullptr));
    EXPECT_EQ(frameOf(model, &state).frame, combined.frame);
    model.destroy();
}

TEST_F(CarModelGlTest, TwoCarsShareOneAtlasAndSplitBackByteForByte)
{
    cPostEffect effect;
    {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(chdir(RC_RENDER_DATA), 0);
        effect.initialize();
        ASSERT_EQ(chdir(cwd), 0);
    }
    cCarSpec second = spec;
    second.bodyColor = 1;
    cCarModel a(&spec), b(&second);
    a.create(0, 0, true, false, false, false, nullptr, nullptr, 0, false);
    b.create(1, 0, true, false, false, false, nullptr, nullptr, 0, false);
    ASSERT_TRUE(build(a));
    ASSERT_TRUE(build(b));
    frameOf(a, &state);
    const std::vector<uint32_t> partWise = pictureOf(a, &state);
    ASSERT_GT(depthCovered(partWise), 2000u) << "the car is in view";

    std::set<_sSerial::_sShape*> shapes;
    a.enumShape(shapes);
    b.enumShape(shapes);
    // A material with a second colour texture: the atlas stands in for both, and split must give
    // each slot its own texture back.
    rendergl::Scene extraScene(rendergl::quadScene({{}}, {0xFF00FF00u}));
    _sSerial::_sTexture* extra = extraScene.texture(0);
    ASSERT_NE(extra, nullptr);
    extra->textureType = 0;
    _sSerial::_sState* twoColours = nullptr;
    _sSerial::_sShape* twoColoursShape = nullptr;
    for (_sSerial::_sShape* shape : shapes)
        for (int32_t t = 0; !twoColours && shape->state && t < shape->state->texture.getSize(); ++t)
            if (const _sSerial::_sTexture* slot = shape->state->texture[t]; slot && slot->textureType <= 1) {
                twoColours = shape->state;
                twoColoursShape = shape;
            }
    ASSERT_NE(twoColours, nullptr);
    const int32_t extraSlot = twoColours->texture.getSize();
    cShaderUtility::resizeTextures(twoColours, extraSlot + 1);
    twoColours->texture.setItem(extraSlot, extra);
    const auto buffersBefore = gpuBuffers(shapes);
    const auto slotsBefore = slots(shapes);
    ASSERT_FALSE(buffersBefore.empty());

    cTextureCombiner atlas;
    atlas.postEffect = &effect;
    for (_sSerial::_sShape* shape : shapes)
        atlas.appendShape(shape);
    atlas.combine(960, 728, 2);
    ASSERT_NE(atlas.baseAtlas, nullptr);
    ASSERT_NE(atlas.specularAtlas, nullptr);
    EXPECT_EQ(atlas.baseAtlas->width, 960);
    EXPECT_EQ(atlas.baseAtlas->height, 728);

    size_t placed = 0;
    for (const cTextureCombiner::TextureInfo* p : atlas.infos) {
        if (!p->placed)
            continue;
        ++placed;
        for (const cTextureCombiner::TextureInfo* q : atlas.infos) {
            if (p == q || !q->placed)
                continue;
            const bool overlap = p->x < q->x + q->width && q->x < p->x + p->width &&
                                 p->y < q->y + q->height && q->y < p->y + p->height;
            const bool sameAtlas = (p->baseTexture && q->baseTexture) || (p->specularTexture && q->specularTexture);
            EXPECT_FALSE(overlap && sameAtlas);
        }
    }
    EXPECT_GT(placed, 0u);

    // Each placed base texture's used region lies at its rectangle: every atlas texel of the
    // rectangle is the source texel its place maps to (the margin drawn from the texels around
    // the range), give or take one texel of the nearest sampling.
    const std::vector<uint8_t> base = readTexture(atlas.baseAtlas);
    size_t checkedTexels = 0;
    for (const cTextureCombiner::TextureInfo* p : atlas.infos) {
        if (!p->placed || !p->baseTexture || !p->baseTexture->glTextureName)
            continue;
        const _sSerial::_sTexture* t = p->baseTexture;
        const std::vector<uint8_t> source = readTexture(t);
        const double m = atlas.margin;
        const double u0 = p->uvMin.x - m / t->width, du = (p->uvMax.x - p->uvMin.x) + 2 * m / t->width;
        const double v0 = p->uvMin.y - m / t->height, dv = (p->uvMax.y - p->uvMin.y) + 2 * m / t->height;
        size_t wrong = 0;
        for (int j = 0; j < p->height; ++j)
            for (int i = 0; i < p->width; ++i) {
                const uint32_t got = texelAt(base, 960, 728, p->x + i, p->y + j);
                const int u = int(std::floor((u0 + (i + 0.5) / p->width * du) * t->width));
                const int v = int(std::floor((v0 + (j + 0.5) / p->height * dv) * t->height));
                bool found = false;
                for (int dy = -1; dy <= 1 && !found; ++dy)
                    for (int dx = -1; dx <= 1 && !found; ++dx)
                        found = bool(gltest::colourNear(got, texelAt(source, t->width, t->height, u + dx, v + dy), 8));
                wrong += found ? 0 : 1;
                ++checkedTexels;
            }
        EXPECT_EQ(wrong, 0u) << t->name.getText() << " at " << p->x << "," << p->y << " of " << p->width
                             << "x" << p->height;
    }
    EXPECT_GT(checkedTexels, 0u);
    // The placed entries' shapes now draw from the atlases.
    for (const cTextureCombiner::TextureInfo* p : atlas.infos) {
        for (const _sSerial::_sShape* shape : p->shapes) {
            for (int32_t i = 0; p->placed && i < shape->state->texture.getSize(); ++i) {
                const _sSerial::_sTexture* slot = shape->state->texture[i];
                if (slot && slot->textureType != 5) {
                    EXPECT_EQ(slot, atlas.baseAtlas);
                }
            }
        }
    }

    if (const cTextureCombiner::TextureInfo* e = atlas.getTextureInfo(twoColoursShape); e && e->placed) {
        EXPECT_EQ(twoColours->texture[extraSlot], atlas.baseAtlas) << "the second colour texture too";
    }
    ASSERT_TRUE(a.combineCarObject(&atlas));
    ASSERT_TRUE(b.combineCarObject(&atlas));
    frameOf(a, &state);
    const size_t off = depthDiffering(partWise, pictureOf(a, &state), 64);
    EXPECT_LE(off, partWise.size() / 50) << off << " pixels differ with the atlas";

    atlas.split();
    EXPECT_EQ(gpuBuffers(shapes), buffersBefore) << "split restores every vertex buffer";
    EXPECT_EQ(slots(shapes), slotsBefore) << "split restores every material slot";
    a.destroy();
    b.destroy();
    atlas.destroy();
    EXPECT_EQ(atlas.baseAtlas, nullptr);
    effect.destroy();
}

TEST_F(CarModelGlTest, AClonePaintsFromItsSourcesStorageAndRemembersTheColour)
{
    cCarModel source(&spec);
    source.create(0, 0, true, false, true, false, nullptr, nullptr, 0, false);
    ASSERT_TRUE(build(source));
    cClonedMaterialCarModel* clone = source.createClone(1, 0, false, false, true, false, 0);
    EXPECT_EQ(source.cloneNumber, 1u);
    EXPECT_TRUE(clone->isUseExternalResource());
    EXPECT_EQ(clone->resourceStorage, source.resourceStorage);
    unsigned long colour = 99;
    EXPECT_FALSE(clone->getCurrentBodyColorIndex(colour)) << "a fresh clone has no colour";
    EXPECT_EQ(colour, 99u);
    ASSERT_TRUE(build(*clone));
    EXPECT_EQ(clone->getBodyColorNumber(), 2u) << "allColors: the car's two colours";
    clone->postCommand(cCarModel::kCOMMAND_ID_PAINT_COLOR, 2, 0);
    frameOf(*clone, &state);
    EXPECT_TRUE(clone->getCurrentBodyColorIndex(colour));
    EXPECT_EQ(colour, 2u) << "also without a material for it";
    clone->postCommand(cCarModel::kCOMMAND_ID_PAINT_COLOR, 1, 0);
    frameOf(*clone, &state);
    EXPECT_TRUE(clone->getCurrentBodyColorIndex(colour));
    EXPECT_EQ(colour, 1u);
    clone->resetMaterial();
    EXPECT_FALSE(clone->getCurrentBodyColorIndex(colour));
    EXPECT_TRUE(clone->isEnableDrawShadowMap());
    delete clone;
    EXPECT_EQ(source.cloneNumber, 0u);
    EXPECT_NE(source.resourceStorage, nullptr) << "the source keeps its storage";
    source.destroy();
}

TEST_F(CarModelGlTest, ShapesWarmUpUnseenAndTheGlassMovesToAnotherPass)
{
    cCarModel model(&spec);
    model.create(0, 0, true, false, false, false, nullptr, nullptr, 0, true);
    EXPECT_EQ(queuedNames(model)[queuedNames(model).size() - 2], "kCOMMAND_ID_CACHE_ALL_RESOURCE_SHAPES");
    ASSERT_TRUE(build(model));
    EXPECT_TRUE(model.shapesToCache.empty());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // The warm-up draws with colour writes on alpha only: the window keeps its clear colour.
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    uint32_t before = gltest::readPixel(128, 128);
    model.cacheCombinedShapes();
    glFinish();
    EXPECT_EQ(gltest::readPixel(128, 128) & 0x00FFFFFFu, before & 0x00FFFFFFu);

    // The window part and the post combined object follow setPostSceneManager; the body stays.
    ASSERT_TRUE(model.combineCarObject(nullptr));
    ASSERT_NE(model.getCombinedObject(true), nullptr) << "the window glass";
    EXPECT_EQ(model.getCombinedObject(true)->m_ulSceneManagerID, 6u);
    model.setPostSceneManager(7);
    EXPECT_EQ(object(model, 0x8501)->m_ulSceneManagerID, 7u);
    EXPECT_EQ(object(model, 0x4001)->m_ulSceneManagerID, 12u);
    EXPECT_EQ(model.getCombinedObject(true)->m_ulSceneManagerID, 7u);

    // The static shadow's materials take the depth bias.
    ASSERT_NE(model.staticShadowModel, nullptr);
    model.setStaticShadowDepthBias(-3, 2.5f, 1.25f);
    std::set<_sSerial::_sState*> materials;
    model.staticShadowModel->enumCurrentMaterial(materials);
    ASSERT_FALSE(materials.empty());
    for (const _sSerial::_sState* m : materials) {
        EXPECT_EQ(m->depthBias, -3);
        EXPECT_FLOAT_EQ(m->depthBiasRate, 2.5f);
        EXPECT_FLOAT_EQ(m->depthBiasSlope, 1.25f);
    }
    model.destroy();
}

// The tyre model's unit models: its wheels and calipers regrouped by the shader of their
// materials, group k in sort group 12 + k, drawn into the frame and the back mirror instead of
// the objects, and drawing the same wheels where the objects draw them.
TEST_F(CarModelGlTest, TyreUnitModelsRegroupTheWheelsAndCalipersByShader)
{
    cCarModel model(&spec);
    model.create(0, 0, false, false, false, false, nullptr, nullptr, 0, false);
    ASSERT_TRUE(build(model));
    cCarTireModel& tyres = *model.tireModel;
    ASSERT_EQ(tyres.getCarObjectNumber(), 8);
    EXPECT_FALSE(tyres.unitModels.empty()) << "made when the last part was made";
    EXPECT_FALSE(tyres.isEnableUseShaderUnitModels());

    // Wheels on one shader, calipers on another, each material keeping its own fill type and a
    // texture slot left empty to show that the padding is taken out again.
    std::set<_sSerial::_sState*> wheelMaterials, caliperMaterials;
    for (cCarObject* w : tyres.wheel)
        w->enumCurrentMaterial(wheelMaterials);
    for (cCarObject* c : tyres.caliper)
        c->enumCurrentMaterial(caliperMaterials);
    ASSERT_FALSE(wheelMaterials.empty());
    ASSERT_FALSE(caliperMaterials.empty());
    for (_sSerial::_sState* m : caliperMaterials)
        ASSERT_EQ(wheelMaterials.count(m), 0u) << "wheels and calipers share no material";
    std::map<_sSerial::_sState*, std::pair<_sShader*, uint8_t>> saved;
    _sShader wheelShader(901, "tyreWheel", nullptr, nullptr);
    _sShader caliperShader(902, "tyreCaliper", nullptr, nullptr);
    const auto assign = [&](const std::set<_sSerial::_sState*>& materials, _sShader* shader,
                            uint8_t fill) {
        for (_sSerial::_sState* m : materials) {
            saved[m] = {m->shader, m->fillType};
            m->shader = shader;
            m->fillType = fill;
        }
    };
    assign(wheelMaterials, &wheelShader, 0);
    assign(caliperMaterials, &caliperShader, 1);
    _sSerial::_sState* padded = *wheelMaterials.begin();
    const int32_t slots = padded->texture.getSize();
    padded->texture.setArraySize(slots + 1);
    padded->texture.setItem(slots, nullptr);

    // The wheels are met first, so their shader is group 0.
    std::vector<cCarTireModel::ShaderUser> users;
    for (cCarObject* w : tyres.wheel)
        cCarTireModel::appendCarObject(users, w);
    for (cCarObject* c : tyres.caliper)
        cCarTireModel::appendCarObject(users, c);
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0].shader, &wheelShader);
    EXPECT_EQ(users[0].objects,
              std::set<cCarObject*>(std::begin(tyres.wheel), std::end(tyres.wheel)));
    EXPECT_EQ(users[1].shader, &caliperShader);
    EXPECT_EQ(users[1].objects,
              std::set<cCarObject*>(std::begin(tyres.caliper), std::end(tyres.caliper)));

    tyres.createShaderUnitModel();
    ASSERT_EQ(tyres.unitModels.size(), 8u) << "one model per object and shader";
    std::map<const _sSerial::_sMatrix34*, uint16_t> groupOf;
    for (const _sModel* unit : tyres.unitModels) {
        const _sSerial::_sShapeHeader* header = unit->getShapeHeader();
        ASSERT_NE(header, nullptr);
        ASSERT_GT(header->shape.getSize(), 0);
        // Counted while every material was transparent; a header that failed to initialise
        // (an empty slot) would count nothing.
        EXPECT_EQ(header->transparentShapeNumber, uint32_t(header->shape.getSize()));
        EXPECT_EQ(header->opaqueShapeNumber + header->punchThroughShapeNumber, 0);
        const _sShader* shader = header->shape[0]->state->shader;
        for (int32_t s = 0; s < header->shape.getSize(); ++s)
            EXPECT_EQ(header->shape[s]->state->shader, shader) << "one shader per model";
        groupOf[unit->getWorldMatrix()] = unit->getSortGroup();
        EXPECT_EQ(unit->getSortGroup(), shader == &wheelShader ? 12 : 13);
    }
    for (cCarObject* w : tyres.wheel)
        EXPECT_EQ(groupOf[w->getWorldMatrixPtr()], 12) << "bound to the wheel's matrix";
    for (cCarObject* c : tyres.caliper)
        EXPECT_EQ(groupOf[c->getWorldMatrixPtr()], 13) << "bound to the caliper's matrix";
    // The materials are as they were: fill types back, the padded slot empty again.
    for (const auto& [m, before] : saved)
        EXPECT_EQ(m->fillType, m->shader == &wheelShader ? 0 : 1);
    EXPECT_EQ(padded->texture[slots], nullptr);
    padded->texture.setArraySize(slots);

    std::set<_sSerial::_sShape*> shapes;
    std::set<_sSerial::_sShapeHeader*> headers;
    tyres.caliper[0]->enumCurrentShapeHeader(headers);
    cCarTireModel::enumShapeByShader(&wheelShader, headers, shapes);
    EXPECT_TRUE(shapes.empty()) << "a caliper has no shape of the wheels' shader";
    cCarTireModel::enumShapeByShader(&caliperShader, headers, shapes);
    EXPECT_FALSE(shapes.empty());

    for (const auto& [m, before] : saved) {
        m->shader = before.first;
        m->fillType = before.second;
    }
    tyres.createShaderUnitModel();
    ASSERT_FALSE(tyres.unitModels.empty());

    // Queued into the frame (12) and the back mirror (5), instead of the objects.
    state.position = {0.0f, 0.0f, 0.0f};
    state.updateMatrix();
    tyres.update(&state);
    struct Queued
    {
        uint32_t frame, mirror;
        size_t units;
    };
    const auto queued = [&](bool units) {
        tyres.setEnableUseShaderUnitModels(units);
        frame.beginPacketList();
        mirrorPass.beginPacketList();
        for (_sModel* unit : tyres.unitModels)
            unit->setFlags(unit->getFlags() & ~_sModel::kFLAG_QUEUED);
        tyres.draw();
        tyres.drawBackMirrorModel();
        Queued q{frame.getPacketNumber(), mirrorPass.getPacketNumber(), 0};
        for (const _sModel* unit : tyres.unitModels)
            q.units += (unit->getFlags() & _sModel::kFLAG_QUEUED) != 0;
        return q;
    };
    const Queued objectsQueued = queued(false);
    EXPECT_EQ(objectsQueued.units, 0u);
    EXPECT_GT(objectsQueued.frame, 0u);
    const Queued unitsQueued = queued(true);
    EXPECT_TRUE(tyres.isEnableUseShaderUnitModels());
    EXPECT_EQ(unitsQueued.units, tyres.unitModels.size());
    // Every shape of a unit model is in its transparent group: one packet per model, and none
    // of the objects'.
    EXPECT_EQ(unitsQueued.frame, tyres.unitModels.size());
    EXPECT_EQ(unitsQueued.mirror, tyres.unitModels.size());
    frame.beginPacketList();
    mirrorPass.beginPacketList();

    // Drawn for real, the unit models cover the window where the objects do.
    const auto tyrePicture = [&](bool units) {
        tyres.setEnableUseShaderUnitModels(units);
        return frameAloneOf([&] { tyres.draw(); });
    };
    const std::vector<uint32_t> objects = tyrePicture(false);
    const std::vector<uint32_t> units = tyrePicture(true);
    EXPECT_GT(depthCovered(objects), 100u);
    EXPECT_EQ(depthCovered(units), depthCovered(objects));
    EXPECT_EQ(depthDiffering(objects, units, 16), 0u);

    tyres.destroyShaderUnitModel();
    EXPECT_TRUE(tyres.unitModels.empty());
    model.destroy();
}
