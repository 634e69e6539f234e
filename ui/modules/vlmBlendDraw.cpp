/*
 * Builds one engine model from the leaf's first model resource and queues it each frame on the
 * scene manager picked by the record. ExecCallingNow sets colour and transparency, and
 * DrawCallingNow works out the world matrix. Values from other modules are summed in sentValue
 * between two clears and take the place of the record's opacity.
 */
#include "ui/modules/vlmBlendDraw.h"

#include <cmath>

#include "engine/render/gl/sViewport.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sSceneManager.h"
#include "layout/adaptor/OvCamera.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvModel.h"
#include "render/cRenderer.h"
#include "render/shaders/cShaderGroupManager.h"

_vlkMomBase* _vlmBlendDraw::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                  _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmBlendDraw>(trunk, branch, leaf);
}

uint32_t _vlmBlendDraw::targetSceneManager(int32_t word)
{
    switch (word) {
    case 1:
        return 4;
    case 2:
        return 6;
    case 3:
        return 3;
    default:
        return 12;
    }
}

_vlmBlendDraw::_vlmBlendDraw(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                             _vlkLeafStatus* leaf)
    : cVlmGameMom(trunk, branch, leaf, kFOUND | kDRAWS),
      target(targetSceneManager(param().s32(kTARGET)))
{
    // Without a database the members stay null and the module is disabled, which the per-frame
    // calls test first. The destructor detaches shader groups only for a database that was kept
    // here.
    OvModel* resource = leafResourceModel(0);
    database = resource ? resource->GetSceneDatabase() : nullptr;
    if (!database) {
        setDisabled();
        return;
    }
    if (cShaderGroupManager* groups = cRenderer::shaderGroupManager())
        groups->attachShaderGroup(database, nullptr);
    model = new _sStandardModel;
    model->initialize(database, 0);
}

_vlmBlendDraw::~_vlmBlendDraw()
{
    if (database)
        if (cShaderGroupManager* groups = cRenderer::shaderGroupManager())
            groups->detachShaderGroup(database);
    delete model;
}

void _vlmBlendDraw::ExecCalling1st(ZrMatrix*, float)
{
    activateUnlessDisabled();
}

void _vlmBlendDraw::ExecCallingNow(ZrMatrix*, float)
{
    if (isDisabled() || !model)
        return;
    const OvColorReal& c = leafColor();
    model->setEffectColor(_sSerial::_sColor8(wrapByte(c.r), wrapByte(c.g), wrapByte(c.b),
                                             wrapByte(c.a)));
    // Nothing here resets sent, so after the first value the record's opacity is no longer used
    // and a cleared sum counts as 0 percent. A percentage of 75 sets 0.25.
    const float percent = sent ? sentValue : param().f32(kOPACITY);
    model->setTransparency(1.0f - percent / 100.0f);
}

void _vlmBlendDraw::SetExternControlParam(uint32_t kind, float value)
{
    if (kind != 0)
        return;
    // Several senders add up: 30 and 40 give 70 percent.
    sentValue += value;
    sent = 1;
}

void _vlmBlendDraw::ClearExternControlParam()
{
    sentValue = 0.0f;
}

_sSerial::_sMatrix34 _vlmBlendDraw::facingMatrix(const _sCamera& c, float distance)
{
    // The view matrix's rows are the camera's axes in the world: they become the columns.
    _sSerial::_sMatrix34 w = _sSerial::_sMatrix34::unit;
    // Transposing inverts the view's rotation, which holds as long as its three axes are
    // perpendicular and of unit length.
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            w.m[r][k] = c.mView.m[k][r];
    _sSerial::_sVector3d dir = c.vTarget - c.vEye;
    const float length = dir.length();
    // Eye on target: the view's own -z axis is the direction it looks.
    if (length > kVLM_EPSILON)
        dir = dir * (1.0f / length);
    else
        dir = {-c.mView.m[2][0], -c.mView.m[2][1], -c.mView.m[2][2]};
    w.m[0][3] = c.vEye.x + dir.x * distance;
    w.m[1][3] = c.vEye.y + dir.y * distance;
    w.m[2][3] = c.vEye.z + dir.z * distance;
    return w;
}

void _vlmBlendDraw::DrawCallingNow(ZrMatrix* matrix, float)
{
    if (isDisabled() || !model || !matrix)
        return;
    _sSceneManager* manager = _sSceneManager::get(target);
    if (!manager)
        return;
    _sSerial::_sMatrix34 world = _sSerial::_sMatrix34::unit;
    if (param().s32(kFACE_CAMERA) != 0) {
        // Two cameras play a part: the target manager's own gives position and axes, the
        // environment's gives only the field of view.
        const _sCamera* camera = manager->getAttachedCamera();
        // The pixel scale comes from the environment's view: its viewport's height and its
        // camera's field of view.
        const OvCamera* envCamera = g_pEnv ? g_pEnv->GetCurrentCamera() : nullptr;
        const _sCamera* lens = envCamera ? envCamera->GetEngineCamera() : nullptr;
        _sSceneManager* envManager = envScene();
        if (!lens && envManager)
            lens = envManager->getAttachedCamera();
        // Without a camera or a perspective lens there is no place in front to stand at.
        if (!camera || !lens || !envManager || !(lens->fFovY > kVLM_EPSILON))
            return;
        // Half the viewport height over the tangent of half the angle is the distance at which the
        // view is as many units high as the viewport has pixels. A height of 720 with a 90 degree
        // angle gives 360 / 1 = 360.
        const float halfTan = std::tan(lens->fFovY * 0.5f);
        if (!(halfTan > kVLM_EPSILON))
            return;
        uint32_t x = 0, y = 0, width = 0, height = 0;
        envManager->getViewport(&x, &y, &width, &height);
        world = facingMatrix(*camera, float(height) * 0.5f / halfTan);
    }
    // The leaf's matrix applies first and the world matrix second, so in the facing case the
    // leaf's placement is measured along the camera's axes from the point in front of it.
    // Otherwise world is the unit matrix and the leaf's matrix stands alone.
    model->setWorldMatrix(world * to34(matrix));
    manager->addModel(model);
}
