/*
 * Brings up a renderer in separate steps and takes it down in one call. Each start step leaves a
 * flag or the shaders pointer behind, and terminate reads these to decide what to undo, so callers
 * may combine the steps they need. The steps publish the rig's own members through static pointers
 * such as cRenderer::_pInstance; terminate clears such a pointer only while it still refers to
 * this rig. Steps that read data files run inside a temporary change of the working folder.
 */
#include "tests/render/gl/RendererRig.h"

#include <stdlib.h>
#include <unistd.h>

#include "engine/render/gl/sSceneView.h"
#include "engine/render/gl/sShaderManager.h"
#include "render/shaders/cCarShader.h"
#include "render/shaders/cCourseShader.h"
#include "render/shaders/cEdgeShader.h"
#include "render/shaders/cEffectShader.h"
#include "render/shaders/cShadowMapShader.h"
#include "render/shaders/cSorvelShader.h"

namespace rendergl {

namespace {

// make() run in folder, the working folder put back after it: the renderer and the groups read
// "./data/Shader/" and the fixed scene files relative to it. False when the folder cannot be
// entered or left.
template <class Make>
bool inFolder(const char* folder, Make&& make)
{
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd) || chdir(folder) != 0)
        return false;
    const bool made = make();
    // Going back comes first in the condition: with made in front, a failed make would
    // short-circuit and leave the process in the other folder.
    return chdir(cwd) == 0 && made;
}

// A group of type T initialized and added to manager when the mask names it.
template <class T>
T* addGroup(cShaderGroupManager& manager, uint32_t groups, uint32_t group)
{
    // With groups = kCAR | kEDGE = 17, kCOURSE (4) gives 17 & 4 = 0 and a null pointer, while
    // kEDGE (16) passes.
    if ((groups & group) == 0)
        return nullptr;
    T* made = new T();
    made->initialize();
    manager.addShaderGroup(made);
    return made;
}

} // namespace

// Defined here because the header only declares _sShaderManager, and the unique_ptr needs the
// complete type to delete it.
RendererRig::RendererRig() = default;

RendererRig::~RendererRig()
{
    terminate();
}

bool RendererRig::startShaders(const char* root)
{
    // Set before initialize, which looks for the programs below this folder.
    setenv("NUVO_DIR", root, 1);
    shaders = std::make_unique<_sShaderManager>();
    _sScene::pShaderManager = shaders.get();
    return shaders->initialize();
}

void RendererRig::look(const _sSerial::_sVector3d& eye, const _sSerial::_sVector3d& target,
                       float fovY, float aspect, float nearZ, float farZ)
{
    camera.vEye = eye;
    camera.vTarget = target;
    camera.vUp = _sSerial::_sVector3d::unitPY;
    camera.setLookAt();
    camera.setPerspective(fovY, aspect, nearZ, farZ);
}

bool RendererRig::startRenderer(const char* dataFolder)
{
    engine.initialize(1);
    // Set before anything can fail, so terminate also cleans up after a start that returned false.
    m_bRenderer = true;
    return inFolder(dataFolder, [this] {
        cRenderer::_pInstance = &renderer;
        return renderer.initialize(&engine, &camera);
    });
}

bool RendererRig::startGroups(const char* dataFolder, uint32_t groups, bool withPresets)
{
    m_bGroups = true;
    return inFolder(dataFolder, [&] {
        car = addGroup<cCarShader>(manager, groups, kCAR);
        shadow = addGroup<cShadowMapShader>(manager, groups, kSHADOW_MAP);
        course = addGroup<cCourseShader>(manager, groups, kCOURSE);
        toon = addGroup<cSorvelShader>(manager, groups, kTOON);
        edge = addGroup<cEdgeShader>(manager, groups, kEDGE);
        effect = addGroup<cEffectShader>(manager, groups, kEFFECT);
        renderer.setShaderGroupManager(&manager);
        if (withPresets)
            renderer.setPrimitiveShaderPreset(&presets);
        cRenderer::_pInstance = &renderer;
        // Runs last, when the manager holds the groups and the instance pointer is set.
        if (withPresets)
            presets.initialize(&manager);
        return true;
    });
}

bool RendererRig::startFrame(uint32_t viewport)
{
    if (!frame.initialize(cRenderer::kSCENE_MANAGER_FRAME))
        return false;
    m_bFrame = true;
    frame.attachCamera(&camera);
    if (viewport > 0) {
        frame.setViewport(0, 0, viewport, viewport);
        frame.setViewportClearMode(true, true, _sSerial::_sColor8(0xFF000000u));
    }
    return true;
}

void RendererRig::terminate()
{
    if (m_bFrame)
        frame.terminate();
    if (m_bRenderer)
        renderer.terminate();
    if (m_bGroups) {
        presets.destroy();
        manager.destroy();
        car = nullptr;
        shadow = nullptr;
        course = nullptr;
        toon = nullptr;
        edge = nullptr;
        effect = nullptr;
    }
    if ((m_bRenderer || m_bGroups) && cRenderer::_pInstance == &renderer)
        cRenderer::_pInstance = nullptr;
    // The engine ends after the renderer that was initialized over it.
    if (m_bRenderer)
        engine.terminate();
    if (shaders && _sScene::pShaderManager == shaders.get())
        _sScene::pShaderManager = nullptr;
    shaders.reset();
    // With the flags cleared, the destructor finds nothing left to undo after an explicit
    // terminate.
    m_bFrame = m_bRenderer = m_bGroups = false;
}

void RendererRig::executeFrame()
{
    _sSceneView view{};
    frame.fillSceneView(&view);
    _sScene::pCurrentSceneManager = &frame;
    _sScene::pCurrentSceneView = &view;
    frame.executePacketList();
    frame.initializePacketList();
    // view lives on this stack frame, so the static pointers must be cleared before returning.
    _sScene::pCurrentSceneManager = nullptr;
    _sScene::pCurrentSceneView = nullptr;
    glFinish();
}

} // namespace rendergl
