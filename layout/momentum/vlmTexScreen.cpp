#include "layout/momentum/vlmTexScreen.h"

#include <cstring>
#include <new>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "layout/VldRecords.h"
#include "layout/adaptor/OvAttribute.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvMatrix.h"
#include "layout/adaptor/OvObject3D.h"
#include "layout/adaptor/OvScreen.h"
#include "layout/adaptor/OvSystem.h"
#include "layout/adaptor/OvTexture.h"
#include "layout/adaptor/ZrUtility.h"
#include "layout/momentum/VlmList.h"

namespace {

constexpr uint32_t kCORNERS = 4;
constexpr uint32_t kKEY_WORDS = 16;
constexpr uint32_t kFIRST_CORNER_WORD = 14;
constexpr int32_t kCOORDINATE_NODE = 1; // a branch placed on a node of the trunk's model

void startTrack(_vlmTexScreen::Track& track, const float from[4], const float to[4], int32_t start,
                int32_t end)
{
    for (int i = 0; i < 4; ++i) {
        track.start[i] = from[i];
        track.target[i] = to[i];
        track.current[i] = from[i];
        track.delta[i] = 0.0f;
    }
    track.startTime = start;
    track.endTime = end;
    // Wrapping: the times are data, and a reversed window only has to stay inactive.
    track.duration = int32_t(uint32_t(end) - uint32_t(start));
    track.active = track.duration > 0 ? 1u : 0u;
    track.remaining = float(track.duration);
    track.previousStep = 0.0f;
}

} // namespace

_vlkMomBase* _vlmTexScreen::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                  _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmTexScreen>(trunk, branch, leaf);
}

_vlmTexScreen::_vlmTexScreen(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf)
    : _vlkMomBase(trunk, branch, leaf)
{
    _stateBits |= kDRAW;
}

_vlmTexScreen::~_vlmTexScreen()
{
    release();
}

void _vlmTexScreen::release()
{
    delete[] _pVertices;
    delete[] _pPositionTracks;
    delete[] _pColorTracks;
    _pVertices = nullptr;
    _pPositionTracks = nullptr;
    _pColorTracks = nullptr;
}

void _vlmTexScreen::ExecCalling1st(ZrMatrix* matrix, float)
{
    if (failed())
        return;
    _pTexture = _pLeafStatus ? _pLeafStatus->GetTexturePtr() : nullptr;
    if (!_pTexture) {
        _state |= kSTATE_FAILED;
        return;
    }
    // A restarted window sets up again: the buffers of the earlier run go first.
    release();
    _pVertices = new (std::nothrow) OvTextureVertex[kCORNERS]();
    _pPositionTracks = new (std::nothrow) Track[kCORNERS]();
    _pColorTracks = new (std::nothrow) Track[kCORNERS]();
    if (!_pVertices || !_pPositionTracks || !_pColorTracks) {
        release();
        _state |= kSTATE_FAILED;
        return;
    }

    const VlkMomParamView& p = param();
    _anchorMode = p.s32(0);
    _sortGroupOffset = p.s32(1);
    _blendMode = p.u32(2);
    _half = p.u32(3);
    static constexpr uint8_t kSTATE_VALUES[3] = {0, 1, 3};
    const uint32_t code = p.u32(4);
    _stateValue = code < 3 ? kSTATE_VALUES[code] : 0;
    _uStep = -p.f32(5);
    _vStep = -p.f32(6);
    _scrollStart = p.s32(7);
    _scrollEnd = p.s32(8);
    _depth = p.f32(9);
    _useLeafColor = p.u32(18);

    float left = p.f32(10), top = p.f32(11), right = p.f32(12), bottom = p.f32(13);
    if (_pLeafStatus->flags & _vlkLeafStatus::kFLAG_RESERVED) {
        // One texel a pixel: only for a texture 0 that has a size.
        const _sSerial::_sSceneDatabase* database = _pTexture->GetSceneDatabase();
        const _sSerial::_sTexture* texture =
            database && database->getTextureNumber() > 0 ? database->getTexture(0) : nullptr;
        if (texture && texture->width > 0 && texture->height > 0) {
            const float sx = OvSystemGetDisplayWidth() / float(texture->width);
            const float sy = OvSystemGetDisplayHeight() / float(texture->height);
            left *= sx;
            right *= sx;
            top *= sy;
            bottom *= sy;
        }
    }

    for (uint32_t k = 0; k < kCORNERS; ++k) {
        // The first item of the corner's list; its count is not read.
        const uint32_t* key =
            VlmRef::at(p, kFIRST_CORNER_WORD + k).deref(1).deref(0).data().as<uint32_t>(kKEY_WORDS);
        if (!key) {
            release();
            _state |= kSTATE_FAILED;
            return;
        }
        const float from[4] = {VlmWordFloat(key, 0), VlmWordFloat(key, 1), 0.0f, 0.0f};
        const float to[4] = {VlmWordFloat(key, 2), VlmWordFloat(key, 3), 0.0f, 0.0f};
        startTrack(_pPositionTracks[k], from, to, int32_t(key[4]), int32_t(key[5]));
        const float c0[4] = {VlmWordFloat(key, 6), VlmWordFloat(key, 7), VlmWordFloat(key, 8),
                             VlmWordFloat(key, 9)};
        const float c1[4] = {VlmWordFloat(key, 10), VlmWordFloat(key, 11), VlmWordFloat(key, 12),
                             VlmWordFloat(key, 13)};
        startTrack(_pColorTracks[k], c0, c1, int32_t(key[14]), int32_t(key[15]));
    }

    // Strip order 0, 1, 2, 3: corners 0 and 3 are opposite.
    _pVertices[0].u = left;
    _pVertices[0].v = top;
    _pVertices[1].u = left;
    _pVertices[1].v = bottom;
    _pVertices[2].u = right;
    _pVertices[2].v = top;
    _pVertices[3].u = right;
    _pVertices[3].v = bottom;
    _refreshPolygon(false, matrix);
}

void _vlmTexScreen::UpdateTrack(Track& track, int32_t t, float step)
{
    if (!track.active)
        return;
    if (t > track.endTime) {
        for (int i = 0; i < 4; ++i)
            track.current[i] = track.target[i];
        track.active = 0;
    } else if (t > track.startTime) {
        // The remaining time lags one frame: the first moving frame gives f = 0.
        track.remaining -= track.previousStep;
        track.previousStep = step;
        const float f = (float(track.duration) - track.remaining) / float(track.duration);
        for (int i = 0; i < 4; ++i) {
            track.delta[i] = (track.target[i] - track.start[i]) * f;
            track.current[i] = track.start[i] + track.delta[i];
        }
    }
}

bool _vlmTexScreen::IsScrolling(int32_t t, int32_t start, int32_t end)
{
    if (start == end)
        return false;
    if (t < start || t > end)
        return true;
    return end == -1;
}

void _vlmTexScreen::ExecCallingNow(ZrMatrix* matrix, float step)
{
    if (failed() || !_pVertices)
        return;
    // A paused layout freezes the quad, its colours and its scroll.
    if (step == 0.0f)
        return;
    const int32_t t = _vlkTruncS32(GetMyCounter());
    bool moving = false;
    for (uint32_t k = 0; k < kCORNERS; ++k) {
        moving = moving || _pPositionTracks[k].active || _pColorTracks[k].active;
        UpdateTrack(_pPositionTracks[k], t, step);
        UpdateTrack(_pColorTracks[k], t, step);
    }
    const bool scrolling = IsScrolling(t, _scrollStart, _scrollEnd);
    if (!moving && !scrolling && _anchorMode != 1 && !_useLeafColor) {
        float ax = 1.0f, ay = 1.0f;
        OvScreen::GetAspect2D(&ax, &ay);
        if (ax == _builtAspect[0] && ay == _builtAspect[1])
            return;
    }
    _refreshPolygon(scrolling, matrix);
}

void _vlmTexScreen::_refreshPolygon(bool scrolling, const ZrMatrix* matrix)
{
    if (!_pVertices)
        return;
    TzVector o{0.0f, 0.0f, 0.0f, 0.0f};
    if (_anchorMode == 1) {
        TzVector t{0.0f, 0.0f, 0.0f, 0.0f};
        if (matrix)
            ZrMatrixGetTranslate(&t, matrix);
        const _vldBranchControl* record = _pBranchStatus ? _pBranchStatus->branchData : nullptr;
        OvObject3D* model = _pBranchStatus ? _pBranchStatus->coordObject : nullptr;
        ZrMatrix node;
        if (model && record && record->coordinateMode == kCOORDINATE_NODE && record->nodeIndex >= 0
            && _pTrunkStatus
            && model->GetNodeConverted(&node, &_pTrunkStatus->coordMatrix, record->nodeIndex)) {
            TzVector n;
            ZrMatrixGetTranslate(&n, &node);
            float x = 0.0f, y = 0.0f;
            OvScreen::CalculateProjection(nullptr, &n, &x, &y);
            o = {x + t.x, y + t.y, t.z, 0.0f};
        } else {
            float x = 0.0f, y = 0.0f;
            OvScreen::CalculateProjection(nullptr, &t, &x, &y);
            o = {x, y, t.z, 0.0f};
        }
    }

    _sSerial::_sColor8 leafColour{0xFFFFFFFFu};
    if (_useLeafColor && _pLeafStatus) {
        const OvColorReal& c = _pLeafStatus->subColor;
        leafColour.color = _vlkPackColorUnit(c.r, c.g, c.b, c.a);
    }
    float ax = 1.0f, ay = 1.0f;
    OvScreen::GetAspect2D(&ax, &ay);
    _builtAspect[0] = ax;
    _builtAspect[1] = ay;
    for (uint32_t k = 0; k < kCORNERS; ++k) {
        OvTextureVertex& v = _pVertices[k];
        const Track& position = _pPositionTracks[k];
        v.x = (position.current[0] + o.x) / ax;
        v.y = (position.current[1] + o.y) / ay;
        v.z = 0.0f;
        if (_useLeafColor) {
            v.colour = leafColour;
        } else {
            const float* c = _pColorTracks[k].current; // a, r, g, b
            v.colour.color = _vlkPackColorBytes(_vlkTruncS32(c[1]), _vlkTruncS32(c[2]),
                                                _vlkTruncS32(c[3]), _vlkTruncS32(c[0]));
        }
    }

    if (!scrolling)
        return;
    for (uint32_t k = 0; k < kCORNERS; ++k) {
        _pVertices[k].u += _uStep;
        _pVertices[k].v += _vStep;
        const float u = _pVertices[k].u, v = _pVertices[k].v;
        const float du = u > 1.0f ? -1.0f : u < -1.0f ? 1.0f : 0.0f;
        const float dv = v > 1.0f ? -1.0f : v < -1.0f ? 1.0f : 0.0f;
        for (uint32_t j = 0; j < kCORNERS; ++j) {
            _pVertices[j].u += du;
            _pVertices[j].v += dv;
        }
    }
}

void _vlmTexScreen::DrawCallingNow(ZrMatrix*, float)
{
    if (failed() || !_pVertices || !g_pEnv || !_pTexture)
        return;
    const int32_t base = int32_t(g_pEnv->GetSortGroup());
    if (!g_pEnv->PushAttribute())
        return;
    OvAttribute* attribute = g_pEnv->GetAttribute();
    attribute->flags |= OvAttribute::kFLAG_SCREEN_A;
    attribute->blendMode = OvBlendMode(_blendMode & 0xFFu);
    if (_half) {
        attribute->spare = 0.5f;
        attribute->flags = OvAttribute::kFLAG_SCREEN_B;
    }
    attribute->stateBits = uint8_t((attribute->stateBits & ~0x1Fu) | _stateValue);

    const int64_t group = int64_t(base) + int64_t(_sortGroupOffset);
    g_pEnv->SetSortGroup(group < 0 ? 0u : uint32_t(group));

    int32_t surface = 0;
    const _sSerial::_sSceneDatabase* database = _pTexture->GetSceneDatabase();
    const int32_t textures = database ? int32_t(database->getTextureNumber()) : 0;
    if (_pLeafStatus && _pLeafStatus->object) {
        surface = _pLeafStatus->object->GetTextureSurfaceNumber();
        if (surface < 0 || surface >= textures)
            surface = 0;
    }
    g_pEnv->SetTexture(_pTexture, surface);

    if (_anchorMode > 0) {
        OvMatrixPush();
        OvMatrixUnit();
    }
    const TzVector depth{0.0f, 0.0f, _depth, 0.0f};
    OvMatrixTranslate(&depth);
    OvPolygon2DDrawStrip(_pVertices, int32_t(kCORNERS), 1);
    if (_anchorMode > 0)
        OvMatrixPop();
    g_pEnv->PopAttribute();
}
