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
#include <thread>

#include "app/base/cTGAImage.h"
#include "app/cJobThread.h"
#include "carmodel/model/cCarModel.h"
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
#include "render/objects/cCarObject.h"
#include "render/objects/cResourceDuplicator.h"
#include "render/objects/cResourceStorage.h"
#include "tests/render/RenderTestSupport.h"
#include "tools/scenegen/CarSceneGen.h"

namespace {

using rendergl::RenderGlTest;

cCarParts part(uint16_t id, const std::string& stem, int32_t attribute = 0)
{
    cCarParts p;
    p.id = id;
    p.attribute = attribute;
    std::snprintf(p.stem, sizeof p.stem, "%s", stem.c_str());
    return p;
}

// The generated car as the car database lists it.
class GeneratedCarDB : public cCarDB
{
public:
    GeneratedCarDB()
    {
        makers.resize(1);
        cCarData car;
        car.name = car.prefix = scenegen::CarFolder().prefix;
        for (const char* name : {"RED", "BLUE"}) {
            cCarColor color;
            color.name = name;
            car.colors.push_back(color);
        }
        cCarParts defaults;
        defaults.id = 0xFE00;
        size_t n = 0;
        for (const scenegen::CarPart& p : scenegen::carFolderParts()) {
            // The body's scene carries the locators; bit 0 of the rest gives a front fender step.
            car.parts.push_back(part(p.id, p.stem, p.id == 0x4001 ? 0x20000001 : 0));
            defaults.list[n++] = p.id;
        }
        for (; n < 32; ++n)
            defaults.list[n] = 0xFF00;
        car.partsSets.push_back(defaults);
        makers[0].cars.push_back(std::move(car));
        makerCount = 1;
        _pInstance = this;
        link();
    }
    ~GeneratedCarDB() override
    {
        if (_pInstance == this)
            _pInstance = nullptr;
    }
    int prepare() override { return 0; }
};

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
