#pragma once
// The renderer's drawing tests, one suite (the groups are made once a process): the engine's
// shipped programs lent for the suite, the six shader groups made by the renderer rig from the
// programs tools/shadergen wrote (the groups read "./data/Shader/" of the build's data folder),
// the group manager and the presets behind a renderer instance, and a frame scene manager over
// the window with a perspective camera; and the whole renderer of a suite that draws through its
// passes. Scenes come from tools/scenegen: flat quads with shader names, user parameters and
// texture types.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sScenePacket.h"
#include "render/cFrameSceneManager.h"
#include "render/cRenderer.h"
#include "render/shaders/cCarShader.h"
#include "render/shaders/cCourseShader.h"
#include "render/shaders/cEdgeShader.h"
#include "render/shaders/cEffectShader.h"
#include "render/shaders/cPrimitiveShaderPreset.h"
#include "render/shaders/cShaderConfig.h"
#include "render/shaders/cShaderGroupManager.h"
#include "render/shaders/cShadowMapShader.h"
#include "render/shaders/cSorvelShader.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/engine/gl/SceneFrame.h"
#include "tests/engine/gl/ShaderScope.h"
#include "tests/render/gl/RendererRig.h"
#include "tools/scenegen/SceneGen.h"

namespace rendergl {

// A folder of the test's own under /tmp made the working folder, for tests that write the files
// they draw from: its data/Shader links to the build's programs, which the shader groups read
// through "./data/Shader/". Leaving goes back to the folder before and removes the test's one.
class ShaderDataRoot
{
public:
    ~ShaderDataRoot() { leave(); }

    // Makes /tmp/<stem>_XXXXXX with data/ and the link, and enters it.
    ::testing::AssertionResult enter(const char* stem)
    {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) == nullptr)
            return ::testing::AssertionFailure() << "no working folder";
        _previous = cwd;
        std::string folder = std::string("/tmp/") + stem + "_XXXXXX";
        if (mkdtemp(folder.data()) == nullptr)
            return ::testing::AssertionFailure() << "cannot make " << folder;
        _root = folder;
        if (chdir(_root.c_str()) != 0)
            return ::testing::AssertionFailure() << "cannot enter " << _root;
        if (!std::filesystem::create_directory("data"))
            return ::testing::AssertionFailure() << "cannot make data/ in " << _root;
        if (symlink((std::string(RC_RENDER_DATA) + "/data/Shader").c_str(), "data/Shader") != 0)
            return ::testing::AssertionFailure()
                   << "cannot link the programs under " << RC_RENDER_DATA;
        return ::testing::AssertionSuccess();
    }
    // Back to the folder before and the test's folder removed; nothing once left or never entered.
    void leave()
    {
        if (!_previous.empty())
            EXPECT_EQ(chdir(_previous.c_str()), 0) << _previous;
        _previous.clear();
        if (_root.empty())
            return;
        std::error_code error;
        std::filesystem::remove_all(_root, error);
        EXPECT_FALSE(error) << "cannot remove " << _root << ": " << error.message();
        _root.clear();
    }

private:
    std::string _previous, _root;
};

// The six groups of a suite, made in the renderer's order, with the presets over them.
struct Groups : RendererRig
{
    Groups() { startGroups(RC_RENDER_DATA, kALL_GROUPS, true); }
};

// A whole renderer for a suite of drawing tests: the shipped programs lent for the suite, the
// renderer made from the build's data folder with its main camera looking from eye to target.
struct RendererSuite
{
    RendererSuite(const _sSerial::_sVector3d& eye, const _sSerial::_sVector3d& target, float fovY,
                  float aspect, float nearZ, float farZ)
    {
        gltest::SuiteShaders::startSuite();
        lender.lend();
        rig.look(eye, target, fovY, aspect, nearZ, farZ);
        made = rig.startRenderer(RC_RENDER_DATA);
    }
    ~RendererSuite()
    {
        rig.terminate();
        lender.giveBack();
        gltest::SuiteShaders::endSuite();
    }
    RendererSuite(const RendererSuite&) = delete;
    RendererSuite& operator=(const RendererSuite&) = delete;

    gltest::SuiteShaders lender;
    RendererRig rig;
    bool made = false;
};

// A scene database uploaded from a scenegen spec; destroyed with the holder.
class Scene
{
public:
    explicit Scene(const scenegen::SceneSpec& spec)
    {
        bytes = scenegen::writeScene(spec);
        if (!bytes.empty())
            db = _sSerial::_sSceneDatabase::createFromMemory(bytes.data(), uint32_t(bytes.size()),
                                                             0, 0);
    }
    ~Scene()
    {
        models.clear();
        if (db)
            db->destroy();
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    _sSerial::_sState* state(int i) const { return db ? db->getState(i) : nullptr; }
    _sSerial::_sTexture* texture(int i) const { return db ? db->getTexture(i) : nullptr; }
    // A model of header h at the given world translation, turned by yaw radians about y.
    _sModel* model(int h, float x = 0.0f, float y = 0.0f, float z = 0.0f, float yaw = 0.0f)
    {
        auto holder = std::make_unique<Holder>();
        holder->world = _sSerial::_sMatrix34::unit;
        holder->world.m[0][0] = holder->world.m[2][2] = std::cos(yaw);
        holder->world.m[0][2] = std::sin(yaw);
        holder->world.m[2][0] = -std::sin(yaw);
        holder->world.setTranslation({x, y, z});
        holder->model.initialize(db->getShapeHeader(h));
        holder->model.entryWorldMatrix(&holder->world);
        models.push_back(std::move(holder));
        return &models.back()->model;
    }
    _sSerial::_sSceneDatabase* db = nullptr;

private:
    struct Holder
    {
        _sSerial::_sMatrix34 world;
        _sModel model;
    };
    scenegen::Bytes bytes;
    std::vector<std::unique_ptr<Holder>> models;
};

// 0xAARRGGBB of a colour of floats in [0, 1].
inline uint32_t argb(float r, float g, float b, float a = 1.0f)
{
    const auto byte = [](float v) {
        v = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
        return uint32_t(std::lround(v * 255.0f));
    };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// A uniform texture of the given 0xAARRGGBB colour, 4 x 4 texels.
inline std::vector<uint32_t> texels(uint32_t colour)
{
    return std::vector<uint32_t>(16, colour);
}

class RenderGlTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        gltest::SuiteShaders::startSuite();
        s_lender = new gltest::SuiteShaders();
        s_lender->lend();
        s_groups = new Groups();
    }
    static void TearDownTestSuite()
    {
        delete s_groups;
        s_groups = nullptr;
        s_lender->giveBack();
        delete s_lender;
        s_lender = nullptr;
        gltest::SuiteShaders::endSuite();
    }

    void SetUp() override
    {
        ASSERT_TRUE(gltest::SuiteShaders::started());
        ASSERT_NE(s_groups->car, nullptr) << "the data folder " << RC_RENDER_DATA << " is missing";
        _sShaderManager::clearShadowingShader();
        _sRender::initializeRenderStatus();
        gltest::startWorkBuffer(1 << 16, 256);
        ASSERT_TRUE(frame.initialize(12));
        frame.attachCamera(&camera);
        frame.setViewportClearMode(true, true, _sSerial::_sColor8(0xFF000000u));
        lookFrom(4.0f);
        // No car fog unless a test sets it; identity map matrices; no car shadow maps.
        savedFogScale = s_groups->car->getFogScale();
        s_groups->car->setFogScale(0.0f);
        for (uint8_t i = 0; i < 2; ++i) {
            s_groups->car->setShadowMap(i, nullptr);
            s_groups->car->setWorld2ShadowMapMatrix(i, &toMap);
            s_groups->course->setWorld2ShadowMapMatrix(i, &toMap);
            s_groups->course->setWorld2LightMapMatrix(i, &toMap);
        }
        gltest::clearGlErrors();
    }
    void TearDown() override
    {
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "drawing left a GL error";
        s_groups->car->setFogScale(savedFogScale);
        frame.terminate();
        gltest::endWorkBuffer();
        glDisable(GL_STENCIL_TEST);
        _sRender::initializeRenderStatus();
        _sShaderManager::clearShadowingShader();
    }

    // The camera on +z at distance d looking at the origin, 60 degrees high.
    void lookFrom(float d)
    {
        camera.vEye = {0.0f, 0.0f, d};
        camera.vTarget = {0.0f, 0.0f, 0.0f};
        camera.vUp = {0.0f, 1.0f, 0.0f};
        camera.setLookAt();
        camera.setPerspective(1.0471976f, 1.0f, 0.5f, 100.0f);
    }
    // One frame: the update phase queues the models, the draw phase draws them.
    void draw(const std::vector<_sModel*>& models)
    {
        frame.beginPacketList();
        for (_sModel* model : models)
            frame.addModel(model);
        gltest::drawPhase();
    }
    static uint32_t centre() { return gltest::readPixel(128, 128); }

    static inline gltest::SuiteShaders* s_lender = nullptr;
    static inline Groups* s_groups = nullptr;
    _sCamera camera;
    cFrameSceneManager frame;
    _sSerial::_sMatrix44 toMap = _sSerial::_sMatrix44::unit;
    float savedFogScale = 0.0f;
};

// A scene of one quad per entry, each its own header, in camera-facing flat quads over the whole
// view, with the shader name, parameters and textures given.
struct QuadSpec
{
    std::string shader;
    std::vector<scenegen::SceneSpec::UserParameter> parameters;
    std::vector<uint32_t> textures; // indices into the scene's textures
    uint32_t color = 0xFFFFFFFFu;
    uint8_t fillType = 0;
    float size = 4.0f;
};

inline scenegen::SceneSpec quadScene(const std::vector<QuadSpec>& quads,
                                     const std::vector<uint32_t>& textureColours,
                                     const std::vector<uint8_t>& textureTypes = {})
{
    scenegen::SceneSpec spec;
    spec.shapeHeaders = uint32_t(quads.size());
    spec.bones = 0;
    spec.textures = uint32_t(textureColours.empty() ? 1 : textureColours.size());
    for (uint32_t c : textureColours)
        spec.textureTexels.push_back(texels(c));
    spec.textureTypes = textureTypes;
    for (const QuadSpec& q : quads) {
        spec.stateShaderNames.push_back(q.shader);
        spec.stateUserParameters.push_back(q.parameters);
        spec.stateTextures.push_back(q.textures);
        scenegen::ShapeLook look = scenegen::flatQuad(-q.size, -q.size, q.size, q.size, true, q.color);
        look.fillType = q.fillType;
        spec.shapeLooks.push_back(look);
    }
    return spec;
}

} // namespace rendergl
