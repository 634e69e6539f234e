/*
 * Feeds the leaf's model its colour, matrix and scene manager at separate steps. The first step of
 * an opening builds the helpers if they do not exist yet, picks the scene manager and sets the
 * colour; later steps copy the leaf matrix into the model, and the draw step submits it. A null
 * model is the shared sign that there is nothing to draw, so the colour, matrix and draw code test
 * for it.
 */
#include "ui/modules/vlmTorvDraw.h"

#include "engine/scene/scene/sSceneManager.h"
#include "layout/VlkStatus.h"
#include "layout/adaptor/OvModel.h"
#include "render/cRenderer.h"
#include "render/shaders/cShaderConfig.h"
#include "render/shaders/cShaderGroupManager.h"
#include "ui/modules/cMomModel.h"
#include "ui/modules/cTorvModel.h"

_vlkMomBase* _vlmTorvDraw::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                 _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmTorvDraw>(trunk, branch, leaf);
}

uint32_t _vlmTorvDraw::targetSceneManager(int32_t word)
{
    switch (word) {
    case 1:
        return 13;
    case 2:
        return 8;
    case 3:
        return 18;
    default:
        return 12;
    }
}

_sSerial::_sColor8 _vlmTorvDraw::carColour(float r, float g, float b, float a)
{
    // The scaled value is cut towards zero before the limits apply: 0.5 gives 127 for red, and a
    // full alpha of 1 gives 230.
    auto byte = [](float value, float scale) {
        const int32_t v = _vlkTruncS32(value * scale);
        return uint8_t(v > 254 ? 255 : v < 1 ? 0 : v);
    };
    return _sSerial::_sColor8(byte(r, 255.0f), byte(g, 255.0f), byte(b, 255.0f),
                              byte(a, 230.0f));
}

_vlmTorvDraw::_vlmTorvDraw(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                           _vlkLeafStatus* leaf)
    : cVlmGameMom(trunk, branch, leaf, 0)
{}

_vlmTorvDraw::~_vlmTorvDraw()
{
    // Before a first opening these pointers are still null, so a module that never started has
    // nothing to release.
    if (database)
        if (cShaderGroupManager* groups = cRenderer::shaderGroupManager())
            groups->detachShaderGroup(database);
    if (shaderConfig) {
        shaderConfig->destroy();
        delete shaderConfig;
    }
    if (model)
        model->destroy();
    if (holder)
        holder->destroy();
}

void _vlmTorvDraw::ExecCalling1st(ZrMatrix*, float)
{
    target = targetSceneManager(param().s32(kTARGET));
    // A window that opens again keeps what the first opening made.
    if (!shaderConfig) {
        OvModel* resource = leafResourceModel(0);
        database = resource ? resource->GetSceneDatabase() : nullptr;
        shaderConfig = new cShaderConfig;
        holder = new cTorvModel;
        const int32_t kind = param().s32(kMODEL_KIND);
        // A leaf without a scene database also leaves model null.
        if (kind != 1 && kind != 2 && database) {
            model = new cMomModel;
            model->initialize(database);
        }
    }
    const int32_t source = param().s32(kCOLOUR_SOURCE);
    // The word is tested twice: integer 2 leaves the model's colour alone, zero takes the trunk's
    // colour, and without a trunk the leaf's colour serves instead.
    if (source != 2) {
        const OvColorReal& c = param().f32(kCOLOUR_SOURCE) == 0.0f && _pTrunkStatus
                                   ? _pTrunkStatus->color
                                   : leafColor();
        if (model)
            model->setCarShColor(carColour(c.r, c.g, c.b, c.a));
    }
    setDraws();
}

void _vlmTorvDraw::ExecCallingNow(ZrMatrix* matrix, float)
{
    if (model && matrix)
        model->worldMatrix = to34(matrix);
}

void _vlmTorvDraw::DrawCallingNow(ZrMatrix*, float)
{
    if (param().s32(kDRAW_SWITCH) == 0 || !model)
        return;
    model->setSortGroup(envSortGroup());
    model->draw(_sSceneManager::get(target));
}
