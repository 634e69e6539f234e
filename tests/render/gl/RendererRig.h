#pragma once
// A game renderer as the drawing tests and the benchmarks set one up, in the steps each needs:
// the camera; the renderer made whole over an engine scene manager (its passes, frame buffers and
// six shader groups of its own), or only the shader groups named behind the renderer instance,
// each read from a data folder; and a frame scene manager of the rig's own in the frame's slot.
// The window and context are the caller's, and so is the engine's shader manager unless
// startShaders makes one: the tests lend their suite's, and the rig makes none it does not start,
// because ending even an unstarted manager clears the program bindings all managers share.
// terminate, or the destructor, undoes what was started, last first.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <cstdint>
#include <memory>

#include "engine/render/sScene.h"
#include "engine/scene/math/sVector3d.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "render/cFrameSceneManager.h"
#include "render/cRenderer.h"
#include "render/shaders/cPrimitiveShaderPreset.h"
#include "render/shaders/cShaderGroupManager.h"

class _sShaderManager;
class cCarShader;
class cCourseShader;
class cEdgeShader;
class cEffectShader;
class cShadowMapShader;
class cSorvelShader;

namespace rendergl {

class RendererRig
{
public:
    // The shader groups startGroups makes, in the renderer's order.
    enum Group : uint32_t {
        kCAR = 1u << 0,
        kSHADOW_MAP = 1u << 1,
        kCOURSE = 1u << 2,
        kTOON = 1u << 3,
        kEDGE = 1u << 4,
        kEFFECT = 1u << 5,
        kALL_GROUPS = (1u << 6) - 1,
    };

    RendererRig();
    ~RendererRig();
    RendererRig(const RendererRig&) = delete;
    RendererRig& operator=(const RendererRig&) = delete;

    // The rig's own engine shader manager, over the programs below root (as NUVO_DIR names
    // them), made the engine's. False when it cannot start.
    bool startShaders(const char* root);
    // The camera at eye looking at target, +Y up, with the given perspective.
    void look(const _sSerial::_sVector3d& eye, const _sSerial::_sVector3d& target, float fovY,
              float aspect, float nearZ, float farZ);
    // The renderer made whole in dataFolder (where its programs and fixed scene files lie) over
    // the engine scene manager, the camera as its main camera; the working folder is left as it
    // was. False when the folder or a pass is missing.
    bool startRenderer(const char* dataFolder);
    // Only the groups named (a mask of Group), each initialized in dataFolder, in the group
    // manager behind the renderer instance; withPresets, the primitive presets over them too.
    // False when the folder is missing.
    bool startGroups(const char* dataFolder, uint32_t groups, bool withPresets);
    // The rig's frame scene manager in the frame's slot, through the camera; with a viewport
    // size, a square viewport of that size cleared to black each pass.
    bool startFrame(uint32_t viewport = 0);
    void terminate();

    // The frame manager's draw phase as the engine runs a begun manager: made current with the
    // view it shows, executed, emptied, then glFinish.
    void executeFrame();
    // One frame of the whole renderer: update() between its update brackets, draw() between its
    // draw brackets, then the engine's draw phase and glFinish.
    template <class Update, class Draw>
    void rendererFrame(Update&& update, Draw&& draw);

    std::unique_ptr<_sShaderManager> shaders;
    _sCamera camera;
    _sSceneManager engine;
    cRenderer renderer;
    // The groups startGroups made, and their manager; the renderer made whole has its own.
    cShaderGroupManager manager;
    cCarShader* car = nullptr;
    cShadowMapShader* shadow = nullptr;
    cCourseShader* course = nullptr;
    cSorvelShader* toon = nullptr;
    cEdgeShader* edge = nullptr;
    cEffectShader* effect = nullptr;
    cPrimitiveShaderPreset presets;
    cFrameSceneManager frame;

private:
    bool m_bRenderer = false;
    bool m_bGroups = false;
    bool m_bFrame = false;
};

template <class Update, class Draw>
void RendererRig::rendererFrame(Update&& update, Draw&& draw)
{
    renderer.beginUpdate();
    update();
    renderer.endUpdate();
    renderer.beginDraw();
    draw();
    renderer.endDraw();
    _sScene::execute();
    glFinish();
}

} // namespace rendergl
