/*
 * Draws the leaf's rectangle kCOUNT times, moving the matrix by applyStep between copies. In batch
 * mode all copies share one triangle list and one sort group, with an optional shadow; in division
 * mode each copy has its own primitive, so its sort group can differ. A non-zero kSORT_STEP
 * selects division mode in ExecCalling1st, which also makes the primitives that mode needs.
 */
#include "ui/modules/vlmCopyDraw.h"

#include <cmath>

#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "layout/VlkStatus.h"
#include "layout/adaptor/OvTexture.h"
#include "ui/modules/cMomPrimitive.h"
#include "ui/modules/vlmShadowDraw.h"

namespace {

struct CopyVertex
{
    float x, y, z;
    uint32_t colour;
    float u, v;
};

constexpr float kCopyDegree = 0.017453292f;

} // namespace

_vlkMomBase* _vlmCopyDraw::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                 _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmCopyDraw>(trunk, branch, leaf);
}

_vlmCopyDraw::_vlmCopyDraw(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                           _vlkLeafStatus* leaf)
    : cVlmGameMom(trunk, branch, leaf, kFOUND), batchPrimitive(new cMomPrimitive),
      shadow(VlmTakeLeafShadow(leaf))
{
    batchPrimitive->initialize(branchShader());
}

_vlmCopyDraw::~_vlmCopyDraw()
{
    batchPrimitive->destroy();
    releaseCopies();
}

// Adds to the copies already held and stops at kMAX_COPIES in total; a count of 0 or below adds
// none.
void _vlmCopyDraw::appendCopies(int64_t count)
{
    const long shader = branchShader();
    for (int64_t i = 0; i < count && copyPrimitives.size() < kMAX_COPIES; ++i) {
        copyPrimitives.push_back(new cMomPrimitive);
        copyPrimitives.back()->initialize(shader);
    }
}

void _vlmCopyDraw::releaseCopies()
{
    // Each helper deletes itself later through the deferred deletion, so the pointers are dropped
    // at once and must not be used again.
    for (cMomPrimitive* c : copyPrimitives)
        c->destroy();
    copyPrimitives.clear();
}

void _vlmCopyDraw::initCopyDraw(long count)
{
    releaseCopies();
    appendCopies(count);
    batchMode = 0;
}

void _vlmCopyDraw::ExecCalling1st(ZrMatrix*, float)
{
    setActive(true);
    setDraws();
    // A primitive carries a single sort group, so copies that step through groups cannot share the
    // batch.
    if (param().s32(kSORT_STEP) != 0) {
        appendCopies(param().s32(kCOUNT));
        batchMode = 0;
    }
}

void _vlmCopyDraw::ExecCallingNow(ZrMatrix*, float) {}

void _vlmCopyDraw::DrawCallingNow(ZrMatrix* matrix, float)
{
    if (!matrix)
        return;
    if (batchMode)
        drawBatchPrimitive(matrix);
    else
        drawDivisionPrimitive(matrix);
}

// The order matters because the operations do not commute: a scale of 2 and a move of 10 can end
// at 10 or at 20. An order outside 0 to 3 leaves the matrix as it is, so the copies coincide.
void _vlmCopyDraw::applyStep(ZrMatrix* m) const
{
    const VlkMomParamView& p = param();
    auto translate = [&] {
        mulTranslate(m, p.f32(kTRANSLATE), p.f32(kTRANSLATE + 1), p.f32(kTRANSLATE + 2));
    };
    auto scale = [&] { mulScale(m, p.f32(kSCALE), p.f32(kSCALE + 1), p.f32(kSCALE + 2)); };
    // Degrees become radians, 90 giving about 1.5708, and the axes are taken in the order 1, 0, 2.
    auto rotate = [&] {
        mulRotate(m, 1, p.f32(kROTATE + 1) * kCopyDegree);
        mulRotate(m, 0, p.f32(kROTATE) * kCopyDegree);
        mulRotate(m, 2, p.f32(kROTATE + 2) * kCopyDegree);
    };
    switch (p.s32(kORDER)) {
    case 0:
        translate();
        scale();
        rotate();
        break;
    case 1:
        scale();
        translate();
        rotate();
        break;
    case 2:
        rotate();
        translate();
        scale();
        break;
    case 3:
        scale();
        rotate();
        translate();
        break;
    default:
        break;
    }
}

void _vlmCopyDraw::addPrimitive(_sPrimitive* primitive, long firstVertex,
                                const _sSerial::_sMatrix34& m)
{
    // The sum is made in 64 bits so that it cannot wrap; the copy is skipped unless all six
    // vertices fit.
    if (!primitive || !primitive->pVertexList || firstVertex < 0
        || uint64_t(firstVertex) + 6 > primitive->ulVertexNumber)
        return;
    float x0, y0, x1, y1;
    leafRect(x0, y0, x1, y1);
    const float* uv = _pLeafStatus ? _pLeafStatus->uvRect : nullptr;
    const float uMin = uv ? uv[0] : 0.0f, vMin = uv ? uv[1] : 0.0f;
    const float uMax = uv ? uv[2] : 1.0f, vMax = uv ? uv[3] : 1.0f;
    // The six corners serve both primitive types. As a list they are two triangles, 0-1-2 and
    // 3-4-5. As a strip, the two triangles in between repeat a corner (1 equals 3, 2 equals 4),
    // have no area, and leave the same two visible.
    const float cx[6] = {x0, x0, x1, x0, x1, x1}, cy[6] = {y1, y0, y1, y0, y1, y0};
    const float us[6] = {uMin, uMin, uMax, uMin, uMax, uMax};
    const float vs[6] = {vMin, vMax, vMin, vMax, vMin, vMax};
    const OvColorReal& c = leafColor();
    const uint32_t colour = unitColor(c.r, c.g, c.b, c.a).color;
    auto* v = static_cast<CopyVertex*>(primitive->pVertexList) + firstVertex;
    for (int k = 0; k < 6; ++k) {
        const _sSerial::_sVector3d q = m.transformPoint({cx[k], cy[k], 0.0f});
        v[k] = {q.x, q.y, q.z, colour, us[k], vs[k]};
    }
}

void _vlmCopyDraw::setAttribute(_sPrimitive* primitive, uint32_t sortGroup) const
{
    OvTexture* texture = leafTexture();
    primitive->attribute.pTexture = texture ? texture->GetSurface(0) : nullptr;
    primitive->attribute.isAlphaBlend = true;
    const bool additive = _pLeafStatus && (_pLeafStatus->flags & 0x1) != 0;
    primitive->attribute.BlendMode = additive ? _sAttribute::kBLEND_ADD : _sAttribute::kBLEND_ALPHA;
    primitive->attribute.usSortGroup = uint16_t(sortGroup);
}

void _vlmCopyDraw::drawBatchPrimitive(ZrMatrix* matrix)
{
    const VlkMomParamView& p = param();
    const int32_t n = p.s32(kCOUNT);
    if (n < 1)
        return;
    _sPrimitive* prim = batchPrimitive->primitive;
    // The product is checked in 64 bits before it is narrowed: 800,000,000 copies would need 4.8
    // billion vertices, more than 32 bits hold, and nothing is drawn.
    if (!prim || uint64_t(n) * 6 > UINT32_MAX
        || !prim->setup(cMomPrimitive::kTYPE_TRIANGLE_LIST, cMomPrimitive::kFORMAT_PCT,
                        uint32_t(n) * 6))
        return;
    _sPrimitive::matrixCurrent = _sSerial::_sMatrix34::unit;
    const int32_t group = leafSortGroupOr(envSortGroup());
    setAttribute(prim, uint32_t(group));
    cMomPrimitive* second = shadow ? shadow->second() : nullptr;
    float x0, y0, x1, y1;
    leafRect(x0, y0, x1, y1);
    if (second) {
        second->blendMode = 0;
        // One group below the copies; group 0 stays 0, as an unsigned step down would wrap.
        second->sortGroup = group > 0 ? uint32_t(group - 1) : 0u;
        second->quadCount = n;
        second->cellWidth = int32_t(x1 - x0);
        second->cellHeight = int32_t(y1 - y0);
        second->beginPrimitive(leafTexture());
        // The shadow quads are added with cell -1, for which calcUV returns this fixed rectangle
        // instead of cutting a grid cell.
        if (const float* uv = _pLeafStatus ? _pLeafStatus->uvRect : nullptr) {
            second->uMin = uv[0];
            second->vMin = uv[1];
            second->uMax = uv[2];
            second->vMax = uv[3];
        }
    }
    const int32_t stepMode = p.s32(kSTEP_MODE);
    ZrMatrix m = *matrix;
    for (int32_t i = 0; i < n; ++i) {
        const _sSerial::_sMatrix34 at = to34(&m);
        // The copy's matrix is worked into its vertices, which lets copies with different
        // placements share one primitive. Vertex 6 x i suits the shadow's strip as well, whose
        // quads also start every six vertices.
        addPrimitive(prim, 6 * long(i), at);
        if (second) {
            _sSerial::_sMatrix34 s = at;
            s.m[0][3] += shadow->offsetX();
            s.m[1][3] += shadow->offsetY();
            second->addPrimitive(6 * long(i), shadow->shadowColor(), -1, s);
        }
        // Mode 1 restarts from the leaf's matrix, so a step of 10 places copies at 0, 10, 10, 10;
        // a higher mode builds on the last copy and gives 0, 10, 20, 30. At 0 or below every copy
        // stays on the leaf.
        if (stepMode > 0) {
            if (stepMode == 1)
                m = *matrix;
            applyStep(&m);
        }
    }
    if (_sSceneManager* scene = envScene())
        scene->addPrimitive(prim);
    prim->terminate();
    if (second)
        second->endPrimitive(envScene());
}

void _vlmCopyDraw::drawDivisionPrimitive(ZrMatrix* matrix)
{
    const VlkMomParamView& p = param();
    const int32_t count = p.s32(kCOUNT);
    if (count < 1)
        return;
    // The count may exceed the primitives held, which are capped, so the smaller number limits the
    // loop.
    const uint32_t n =
        uint32_t(count) < copyPrimitives.size() ? uint32_t(count) : uint32_t(copyPrimitives.size());
    const uint16_t env = envSortGroup();
    int64_t g = leafSortGroupOr(0);
    // A leaf group of 0 counts as unset and starts one above the environment's group.
    if (g == 0)
        g = int64_t(env) + 1;
    const int32_t stepMode = p.s32(kSTEP_MODE);
    ZrMatrix m = *matrix;
    for (uint32_t i = 0; i < n; ++i) {
        _sPrimitive* prim = copyPrimitives[i]->primitive;
        const _sSerial::_sMatrix34 at = to34(&m);
        // A refused setup skips this copy only; the step below still runs, so later copies keep
        // their places.
        if (prim && prim->setup(cMomPrimitive::kTYPE_TRIANGLE_STRIP, cMomPrimitive::kFORMAT_PCT,
                                6)) {
            _sPrimitive::matrixCurrent = at;
            setAttribute(prim, uint32_t(g));
            addPrimitive(prim, 0, at);
            if (_sSceneManager* scene = envScene())
                scene->addPrimitive(prim);
            prim->terminate();
        }
        if (stepMode > 0) {
            if (stepMode == 1)
                m = *matrix;
            // The group keeps accumulating even in mode 1, where the matrix restarts. From 5 with
            // a step of -3 the copies get 5, 2, 0, 0, since the clamp holds it at 0.
            g += p.s32(kSORT_STEP);
            if (g < 0)
                g = 0;
            applyStep(&m);
        }
    }
}
