/*
 * Places menu backdrops relative to the scene's current camera and advances them inside the draw.
 * The onUpdate overrides only store the frame's step; onDraw then computes the placement from the
 * camera matrix, advances the layout by that step and draws it. All three classes share the
 * placement code and differ in the trunk they use, in how they advance and in their blending or
 * depth settings.
 */
#include "ui/screens/cVeloBackGround.h"

#include <cmath>

#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "layout/VlkTrunk.h"
#include "ui/layout/cVeloData.h"
#include "ui/modules/vlmPrimitiveDraw.h"

namespace {

constexpr float kBG_SINGULAR = 1.1920929e-7f; // 2^-23
constexpr long kBG_CODE_OPAQUE_PRIMITIVE = 1;   // the backdrop itself, drawn without blending

// The camera matrix of a scene manager, or null.
const _sSerial::_sMatrix34* cameraOf(long sceneManager)
{
    if (sceneManager < 0)
        return nullptr;
    const _sSceneManager* manager = _sSceneManager::get(uint32_t(sceneManager));
    const _sCamera* camera = manager ? manager->getAttachedCamera() : nullptr;
    return camera ? &camera->mView : nullptr;
}

// Without a scene manager or an attached camera the object keeps the matrix it had.
void placeBeforeCamera(cVeloObject& object, long sceneManager, float depth)
{
    if (const _sSerial::_sMatrix34* view = cameraOf(sceneManager))
        object.setMatrix(cameraFixedPlacement(*view, depth));
}

} // namespace

// Solves R p + t = (0, 0, depth) for the position p. With no rotation and t = (0, 0, -10), a depth
// of -927.05 gives p = (0, 0, -917.05), which the view then moves back to -927.05.
_sSerial::_sMatrix34 cameraFixedPlacement(const _sSerial::_sMatrix34& view, float depth)
{
    const float (&r)[3][4] = view.m;
    // Adjugate of the rotation part.
    float inv[3][3] = {
        {r[1][1] * r[2][2] - r[1][2] * r[2][1], r[0][2] * r[2][1] - r[0][1] * r[2][2],
         r[0][1] * r[1][2] - r[0][2] * r[1][1]},
        {r[1][2] * r[2][0] - r[1][0] * r[2][2], r[0][0] * r[2][2] - r[0][2] * r[2][0],
         r[0][2] * r[1][0] - r[0][0] * r[1][2]},
        {r[1][0] * r[2][1] - r[1][1] * r[2][0], r[0][1] * r[2][0] - r[0][0] * r[2][1],
         r[0][0] * r[1][1] - r[0][1] * r[1][0]},
    };
    const float det = r[0][0] * inv[0][0] + r[0][1] * inv[1][0] + r[0][2] * inv[2][0];
    // Written as a negated "greater than" so that a NaN determinant also takes the identity branch
    // instead of being divided by.
    if (!(std::fabs(det) > kBG_SINGULAR)) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                inv[i][j] = i == j ? 1.0f : 0.0f;
    } else {
        for (auto& row : inv)
            for (float& v : row)
                v /= det;
    }
    const float d[3] = {-r[0][3], -r[1][3], depth - r[2][3]};
    _sSerial::_sMatrix34 placement = _sSerial::_sMatrix34::unit;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            placement.m[i][j] = inv[i][j];
        placement.m[i][3] = inv[i][0] * d[0] + inv[i][1] * d[1] + inv[i][2] * d[2];
    }
    return placement;
}

// ---- cVeloBackEffect ----

cVeloBackEffect::cVeloBackEffect() : cVeloEffect(VELO_GAMEPATH("Common_BG_m")) {}

void cVeloBackEffect::initialize()
{
    // A draw that comes before the first onUpdate then advances the layout by nothing.
    step = 0.0f;
    cVeloEffect::initialize(1);
}

void cVeloBackEffect::onDraw()
{
    // The scene manager it draws into: its own, or when it has none (0) its camera's.
    placeBeforeCamera(*this, getTargetSceneManager(), kDEPTH);
    // The base class is named explicitly: this class's own onUpdate would only store the step
    // again and the layout would stand still.
    cVeloEffect::onUpdate(step);
    cVeloEffect::onDraw();
}

// ---- cVeloBackGround ----

cVeloBackGround::cVeloBackGround() : cVeloEffect(VELO_GAMEPATH("Common_BG_m")) {}

void cVeloBackGround::initialize()
{
    cVeloEffect::initialize(0);
}

void cVeloBackGround::onDraw()
{
    placeBeforeCamera(*this, getTargetSceneManager(), kDEPTH);
    cVeloEffect::onUpdate(step);
    // Done after the update and before the draw, on each frame. The module is looked up by code
    // and kind, so the cast is reached only when a primitive draw module is found.
    if (_vlkMomBase* mom = getMomOfKind(kBG_CODE_OPAQUE_PRIMITIVE, kID_PRIMITIVE_DRAW))
        static_cast<_vlmPrimitiveDraw*>(mom)->setEnableAlphaBlend(false);
    cVeloEffect::onDraw();
}

void cVeloBackGround::setDefault()
{
    pushMomlistSwap(1, 1, 0);
}

void cVeloBackGround::setCarMode()
{
    pushMomlistSwap(1, 1, 3);
}

void cVeloBackGround::setGarageMode()
{
    pushMomlistSwap(1, 1, 3);
}

void cVeloBackGround::setShopMode()
{
    pushMomlistSwap(1, 1, 5);
}

// ---- cRawVeloBack ----

long cRawVeloBack::initialize(VlkDataInst* instance, unsigned long trunk, float rate)
{
    step = 0.0f;
    // Resets the depth as well, so setDepth has to be called after initialize to have an effect.
    depth = kDEFAULT_DEPTH;
    return cRawVeloEffect::initialize(instance, trunk, rate);
}

void cRawVeloBack::onDraw()
{
    // Returns before ServerExec, so this method does not advance a hidden backdrop; it goes on
    // from the same frame when shown again.
    if (!visible || !loaded)
        return;
    placeBeforeCamera(*this, getValidSceneManagerID(), depth);
    clearMaskState();
    if (loaded && getTrunk())
        getTrunk()->ServerExec(step);
    cVeloObject::onDraw();
}
