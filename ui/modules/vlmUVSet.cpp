/*
 * Plays a list of rectangle keys and turns the current rectangle into texture coordinates and a
 * quad. The first step chooses the texture surface, stores its size and loads the keys into the
 * player. Later steps advance the player's time, get a rectangle in pixels, divide it by the
 * surface size for the coordinates and scale a pivot table row for the quad. The first step has to
 * come before them, since the size and the keys come from it.
 */
#include "ui/modules/vlmUVSet.h"

#include <cmath>

#include "engine/database/opengl/sTexture.h"
#include "layout/VldRecords.h"
#include "layout/VlkDataInst.h"
#include "layout/VlkStatus.h"
#include "layout/adaptor/OvTexture.h"

namespace {

constexpr uint32_t kUV_RECT_WORDS = 6;
constexpr uint32_t kUV_KEY_WORDS = 6;

} // namespace

void cMomKeyFrame::ResetFrame(float w, float h)
{
    time = 0.0f;
    index = 0;
    count = 0;
    keys.clear();
    // The first key has no key before it, so it moves from the whole surface.
    previous = {0.0f, 0.0f, w, h, false, false};
}

void cMomKeyFrame::addFrame(const StructUVAnim& key)
{
    keys.push_back(key);
    count = int32_t(keys.size());
}

bool cMomKeyFrame::getInterpolate(bool interpolate, StructUV& out)
{
    if (keys.empty())
        return false;
    const StructUVAnim* k = &keys[size_t(index)];
    // Time left over is carried into the next key: with a duration of 10, a time of 12 becomes 2.
    // The next field is a flag, not an index: zero stays on this key with the clock held at its
    // end.
    if (time > k->duration) {
        time -= k->duration;
        previous = k->rect;
        if (k->next)
            index = index + 1 >= count ? 0 : index + 1;
        else
            time = k->duration;
        k = &keys[size_t(index)];
    }
    const float d = k->duration;
    // A key of no duration shows its own rectangle.
    const float x = d > 0.0f ? time / d : 1.0f;
    float e;
    // e is the share of the way from the previous rectangle to this key's. Code 0 holds the
    // previous rectangle until the key's time is up.
    switch (interpolate ? k->interpolation : 0) {
    case 1: e = x; break;
    case 2:
        // Half way with exponent 2, easing in gives 0.25 and the other form 0.75.
        e = d > 0.0f ? (k->easeIn ? std::pow(x, k->exponent)
                                  : 1.0f - std::pow((d - time) / d, k->exponent))
                     : 1.0f;
        break;
    default: e = 0.0f; break;
    }
    const StructUV& p = previous;
    out = {p.x + (k->rect.x - p.x) * e, p.y + (k->rect.y - p.y) * e, p.w + (k->rect.w - p.w) * e,
           p.h + (k->rect.h - p.h) * e, k->rect.flipU, k->rect.flipV};
    return true;
}

_vlkMomBase* _vlmUVSet::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmUVSet>(trunk, branch, leaf);
}

void _vlmUVSet::getUV(long i, StructUV& out) const
{
    const VlmList rects = VlmList::at(param(), kRECTS);
    const uint32_t* w = i >= 0 ? rects.item<uint32_t>(uint32_t(i), kUV_RECT_WORDS) : nullptr;
    // A negative index, or one outside the list, yields a rectangle of one pixel at the origin.
    if (!w) {
        out = {0.0f, 0.0f, 1.0f, 1.0f, false, false};
        return;
    }
    out = {VlmWordFloat(w, 0), VlmWordFloat(w, 1), VlmWordFloat(w, 2), VlmWordFloat(w, 3),
           w[4] != 0, w[5] != 0};
}

void _vlmUVSet::calcUV(const StructUV* r)
{
    left = r->x;
    right = r->x + r->w;
    top = r->y;
    bottom = r->y + r->h;
}

void _vlmUVSet::ExecCalling1st(ZrMatrix*, float)
{
    if (!_pLeafStatus)
        return;
    const int32_t resource = param().s32(kRESOURCE);
    if (resource >= 0 && uint32_t(resource) < leafResourceCount())
        if (OvTexture* t = leafResourceTexture(resource))
            _pLeafStatus->texture = t;
    OvTexture* texture = _pLeafStatus->texture;
    const int32_t index = param().s32(kTEXTURE);
    if (texture && index >= 0 && index < int32_t(int16_t(texture->GetSurfaceNumber())))
        _pLeafStatus->textureSurface = index;
    const _sSerial::_sTexture* surface =
        texture ? texture->GetSurface(_pLeafStatus->textureSurface) : nullptr;
    width = surface ? float(surface->width) : 0.0f;
    height = surface ? float(surface->height) : 0.0f;
    player.ResetFrame(width, height);
    const VlmList keys = VlmList::at(param(), kKEYS);
    for (uint32_t i = 0; i < keys.count(); ++i) {
        const uint32_t* k = keys.item<uint32_t>(i, kUV_KEY_WORDS);
        if (!k)
            continue;
        StructUVAnim a;
        // The rectangle is copied here, so a later change of a key's index word does not reach a
        // list of several keys.
        getUV(long(int32_t(k[0])), a.rect);
        a.interpolation = int32_t(k[1]);
        a.duration = VlmWordFloat(k, 2);
        a.exponent = VlmWordFloat(k, 3);
        a.easeIn = int32_t(k[4]);
        a.next = int32_t(k[5]);
        player.addFrame(a);
    }
}

void _vlmUVSet::ExecCallingNow(ZrMatrix* matrix, float step)
{
    if (!_pLeafStatus)
        return;
    player.time += step;
    StructUV r;
    // Without keys the leaf keeps its rectangle.
    if (!player.getInterpolate(param().s32(kINTERPOLATE) != 0, r))
        return;
    const VlmList keys = VlmList::at(param(), kKEYS);
    // A single key is read from the record again at each step, so a newly written index shows at
    // once. Its rectangle replaces the interpolated one.
    if (keys.count() == 1)
        if (const uint32_t* k = keys.item<uint32_t>(0, kUV_KEY_WORDS))
            getUV(long(int32_t(k[0])), r);
    calcUV(&r);
    const float su = param().f32(kSCALE_U), sv = param().f32(kSCALE_V);
    float u0 = left * su / width, u1 = right * su / width;
    float v0 = top * sv / height, v1 = bottom * sv / height;
    // Swapping the coordinates mirrors the picture; left and right stay as they are, so the quad
    // is unaffected.
    if (r.flipU)
        std::swap(u0, u1);
    if (r.flipV)
        std::swap(v0, v1);
    _pLeafStatus->uvRect[0] = u0;
    _pLeafStatus->uvRect[1] = v0;
    _pLeafStatus->uvRect[2] = u1;
    _pLeafStatus->uvRect[3] = v1;
    // The quad in the leaf's units: pixels divided by the matrix's row lengths.
    auto inverseRow = [matrix](int row) {
        if (!matrix)
            return 1.0f;
        const float l = std::sqrt(matrix->m[row][0] * matrix->m[row][0]
                                  + matrix->m[row][1] * matrix->m[row][1]
                                  + matrix->m[row][2] * matrix->m[row][2]);
        // A row length of 2 halves the quad's side. A length near zero is returned as it is, which
        // gives a side near zero instead of a huge one.
        return std::fabs(l) < kVLM_EPSILON ? l : 1.0f / l;
    };
    const float W = (right - left) * inverseRow(0);
    const float H = (bottom - top) * inverseRow(1);
    // A table row holds left, top, right and bottom as shares of the size: code 4 centres the
    // quad, so 100 by 50 gives -50, -25, 50 and 25.
    static const float kPivot[9][4] = {
        {0, -1, 1, 0},       {0, -0.5f, 1, 0.5f},       {0, 0, 1, 1},
        {-0.5f, -1, 0.5f, 0}, {-0.5f, -0.5f, 0.5f, 0.5f}, {-0.5f, 0, 0.5f, 1},
        {-1, -1, 0, 0},      {-1, -0.5f, 0, 0.5f},      {-1, 0, 0, 1}};
    const uint32_t pivot = param().u32(kPIVOT);
    _vldLeafControl* control = _pDataInst ? _pDataInst->_pCurrentLeaf : nullptr;
    if (!control)
        return;
    if (pivot > 8) {
        control->quad[0] = control->quad[1] = control->quad[2] = control->quad[3] = 0.0f;
        return;
    }
    control->quad[0] = kPivot[pivot][0] * W;
    control->quad[1] = kPivot[pivot][1] * H;
    control->quad[2] = kPivot[pivot][2] * W;
    control->quad[3] = kPivot[pivot][3] * H;
}
