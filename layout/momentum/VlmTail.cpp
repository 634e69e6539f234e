/*
 * Turns model nodes into world-space points, works out fade rates and frame-buffer texture
 * coordinates, and draws the finished strip. The matrix from VlmTailBaseMatrix feeds
 * GetNodeWorldOffPos, and VlmApproach can then shift the resulting point toward the position
 * VlmTailEye gives. State lasts between calls in VlmFrameBufferUV alone: init must run before uv,
 * which divides by the screen size stored there.
 */
#include "layout/momentum/VlmTail.h"

#include <cmath>

#include "engine/scene/math/sMath.h"
#include "layout/VldRecords.h"
#include "layout/VlkMomBase.h"
#include "layout/adaptor/OvAttribute.h"
#include "layout/adaptor/OvCamera.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvMatrix.h"
#include "layout/adaptor/OvObject3D.h"
#include "layout/adaptor/OvScreen.h"
#include "layout/adaptor/ZrUtility.h"

namespace vlmtail {
namespace {

constexpr int32_t kMODE_TRUNK = 1;
constexpr int32_t kMODE_BRANCH = 2;
constexpr float kSTEP_255 = 0.003921569f;

} // namespace
} // namespace vlmtail

int32_t VlmTailCoordinateMode(const _vlkMomBase& module)
{
    const _vldBranchControl* record =
        module._pBranchStatus ? module._pBranchStatus->branchData : nullptr;
    return record ? record->coordinateMode : 0;
}

void VlmTailBaseMatrix(ZrMatrix* base, const _vlkMomBase& module, const ZrMatrix* hook)
{
    *base = _sSerial::_sMatrix44::unit;
    const int32_t mode = VlmTailCoordinateMode(module);
    if (mode == vlmtail::kMODE_TRUNK && module._pTrunkStatus)
        *base = module._pTrunkStatus->coordMatrix;
    else if (mode == vlmtail::kMODE_BRANCH && hook)
        *base = *hook;
}

bool GetNodeWorldOffPos(const OvObject3D* model, const ZrMatrix* base, int32_t node,
                        const TzVector* offset, TzVector* result)
{
    ZrMatrix m;
    if (!model || !base || node < 0 || node >= model->GetNodeCount()
        || !model->GetNodeConverted(&m, base, node))
        return false;
    TzVector t;
    ZrMatrixGetTranslate(&t, &m);
    if (offset) {
        TzVector o = *offset;
        // With w at 0 the offset is a direction that m turns; the translation is already in t and
        // must not count twice.
        o.w = 0.0f;
        TzVector turned;
        ZrMatrixCalcVector(&turned, &m, &o);
        t.x += turned.x;
        t.y += turned.y;
        t.z += turned.z;
    }
    *result = TzVector{t.x, t.y, t.z, 0.0f};
    return true;
}

bool GetNodeWorldPos(const OvObject3D* model, const ZrMatrix* base, int32_t node,
                     TzVector* result)
{
    return GetNodeWorldOffPos(model, base, node, nullptr, result);
}

float VlmTailClock(const _vlkMomBase& module, uint32_t useModelFrame)
{
    const OvObject3D* model =
        module._pBranchStatus ? module._pBranchStatus->coordObject : nullptr;
    if (useModelFrame && model)
        return model->GetFrameMotion();
    return module.GetMyCounter();
}

TzVector VlmTailEye()
{
    TzVector eye{0, 0, 0, 0};
    const OvCamera* camera = g_pEnv ? g_pEnv->GetCurrentCamera() : nullptr;
    if (camera)
        camera->GetPosition(&eye);
    return eye;
}

void VlmApproach(TzVector* point, const TzVector& eye, float distance)
{
    if (distance == 0.0f)
        return; // nothing to move by
    // There is no clamp to the gap: from (0, 0, 0) with the eye at (0, 0, 10), distance 2 gives
    // (0, 0, 2) and 12 ends past the eye. A negative distance moves away.
    TzVector d{eye.x - point->x, eye.y - point->y, eye.z - point->z, 0.0f};
    const float l2 = d.x * d.x + d.y * d.y + d.z * d.z;
    if (l2 > _sMath::EPSILON) {
        const float inverse = 1.0f / std::sqrt(l2);
        d = TzVector{d.x * inverse, d.y * inverse, d.z * inverse, 0.0f};
    } else {
        d = TzVector{0.0f, 1.0f, 0.0f, 0.0f};
    }
    point->x += d.x * distance;
    point->y += d.y * distance;
    point->z += d.z * distance;
}

uint32_t VlmTailColour(const float rgb[3], float alpha)
{
    return _vlkPackColorUnit(rgb[0], rgb[1], rgb[2], alpha);
}

float VlmTailFadeRate(float alpha, float fadeTime)
{
    float rate = alpha / fadeTime;
    // Negated so that a NaN product returns at once: with alpha 1 and fadeTime 0 the rate is
    // infinite, and infinity times 0 is NaN.
    if (!(rate * fadeTime < 1.0f))
        return rate;
    // The steps the rule would add, then the last few by the rule itself.
    const double missing = (1.0 / double(fadeTime) - double(rate)) / double(vlmtail::kSTEP_255);
    // Two steps are held back for the float loop below, which settles the rounding. Alpha 0.5 over
    // 10: rate 0.05, missing 12.75, n 11, rate about 0.0931; the loop adds two steps and stops
    // near 0.101.
    double n = std::ceil(missing) - 2.0;
    if (!(n > 0.0))
        n = 0.0;
    rate = float(double(rate) + n * double(vlmtail::kSTEP_255));
    // The bound of 8 ends the loop when the rate is so large that adding 1/255 no longer changes
    // the float.
    for (int i = 0; i < 8 && rate * fadeTime < 1.0f; ++i)
        rate += vlmtail::kSTEP_255;
    return rate;
}

int32_t VlmBeltFadeRate(float alpha, float fadeTime)
{
    int64_t rate = _vlkTruncS32(alpha * 255.0f / fadeTime);
    // The smallest whole rate that covers 255: alpha 0.5 over 10 truncates 12.75 to 12, 12 * 10
    // falls short, and ceil(25.5) = 26 replaces it. A fade time of 0 makes need infinite, which
    // becomes INT32_MAX.
    const double need = std::ceil(255.0 / double(fadeTime));
    if (double(rate) * double(fadeTime) < 255.0 && double(rate) < need)
        rate = need > double(INT32_MAX) ? INT32_MAX : int64_t(need);
    // The rule's own test on the float product, for the last step.
    for (int i = 0; i < 4 && float(rate) * fadeTime < 255.0f && rate < INT32_MAX; ++i)
        ++rate;
    return int32_t(rate);
}

void VlmFrameBufferUV::init(const float rangeU[2], const float rangeV[2])
{
    OvScreen::GetSize(&screenWidth, &screenHeight);
    startU = rangeU[0];
    spanU = rangeU[1] - rangeU[0];
    startV = rangeV[0];
    spanV = rangeV[1] - rangeV[0];
}

void VlmFrameBufferUV::uv(OvTexture* texture, const TzVector& point, float* u, float* v) const
{
    float sx = 0.0f, sy = 0.0f;
    // Our projection applies the current camera's view itself: no view matrix is passed.
    OvScreen::CalculateProjection(nullptr, &point, &sx, &sy);
    // Screen pixels are rescaled to the range: width 640 and range 100 to 420 put sx 320 at 320 /
    // 640 * 320 + 100 = 260.
    const float x = spanU / screenWidth * sx + startU;
    const float y = spanV / screenHeight * sy + startV;
    _vlkGetFrameBufferUVParam(texture, u, v, x, y);
}

void VlmDrawTailStrip(OvTexture* texture, uint32_t blendMode, const OvTextureVertex* vertices,
                      int32_t count, bool draw)
{
    if (!g_pEnv || !g_pEnv->PushAttribute())
        return;
    g_pEnv->SetTexture(texture, 0);
    OvAttribute* attribute = g_pEnv->GetAttribute();
    const OvBlendMode kept = attribute->blendMode;
    // Replaces the low five bits by 0x0D and keeps the upper three: 0xF2 becomes 0xED.
    attribute->stateBits = uint8_t((attribute->stateBits & ~0x1Fu) | 0x1u | (0x3u << 2));
    attribute->blendMode = OvBlendMode(blendMode);
    OvMatrixPush();
    OvMatrixUnit();
    if (draw)
        OvPolygon3DDrawStrip(vertices, count, 1);
    OvMatrixPop();
    attribute->blendMode = kept;
    g_pEnv->PopAttribute();
}
