/*
 * Builds and draws a camera-facing textured strip from a short history of positions along a chain
 * of nodes. ExecCalling1st has to run first: it reads the parameters, allocates the arrays, clears
 * the history and may run it ahead. From then on ExecCallingNow adds one history entry through
 * _addFrame, and _execPolygonMode turns the whole history into the vertex pairs that
 * DrawCallingNow submits. The history keeps segment and fraction instead of points, so the belt
 * follows its nodes when they move. A failed set-up leaves a state bit that stops all three entry
 * points.
 */
#include "layout/momentum/vlmNodeBelt.h"

#include <cmath>
#include <new>

#include "engine/scene/math/sMath.h"
#include "layout/adaptor/OvAttribute.h"
#include "layout/adaptor/OvCamera.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/ZrUtility.h"
#include "layout/momentum/VlmList.h"

namespace vlmnodebelt {
namespace {

constexpr uint32_t kNODE_WORDS = 9;
const uint32_t kNO_NODE[kNODE_WORDS] = {};

// Unit vector along v, or +Y when the squared length is not above EPSILON (NaN included), so a
// vanished cross product still gives a direction.
TzVector beltUnitOr(const TzVector& v)
{
    const float l2 = v.x * v.x + v.y * v.y + v.z * v.z;
    if (!(l2 > _sMath::EPSILON))
        return TzVector{0.0f, 1.0f, 0.0f, 0.0f};
    const float inverse = 1.0f / std::sqrt(l2);
    return TzVector{v.x * inverse, v.y * inverse, v.z * inverse, 0.0f};
}

} // namespace
} // namespace vlmnodebelt

using namespace vlmnodebelt;

_vlkMomBase* _vlmNodeBelt::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                 _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmNodeBelt>(trunk, branch, leaf);
}

_vlmNodeBelt::_vlmNodeBelt(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                           _vlkLeafStatus* leaf)
    : _vlkMomBase(trunk, branch, leaf)
{
    _stateBits |= kDRAW;
}

void _vlmNodeBelt::ExecCalling1st(ZrMatrix*, float dt)
{
    if (IsFailed())
        return;
    const VlkMomParamView& p = param();
    texture = _pLeafStatus ? _pLeafStatus->GetTexturePtr() : nullptr;
    frameNum = p.s32(0);
    segmentFrames = p.s32(1);
    const VlmList list = VlmList::at(p, 5);
    // Arrays the head step and the rebuild would overrun, or a head that never moves on.
    if (!texture || !VlmTailCountFits(frameNum) || list.count() < 2 || segmentFrames < 1) {
        _state |= kSTATE_FAILED;
        return;
    }
    // A restarted window allocates again; the earlier arrays go with the reset pointers.
    frames.reset(new (std::nothrow) Frame[size_t(frameNum)]());
    // Two vertices for each history entry, one on either edge. The closing () zeroes the array, so
    // a draw before the first update sees only zero positions.
    vertices.reset(new (std::nothrow) OvTextureVertex[size_t(frameNum) * 2]());
    nodeNum = int32_t(list.count());
    nodes.reset(new (std::nothrow) Node[size_t(nodeNum)]());
    if (!frames || !vertices || !nodes) {
        _state |= kSTATE_FAILED;
        return;
    }
    cameraApproach = p.f32(2);
    blendMode = p.u32(4);
    frameCounter = 0;
    for (int32_t i = 0; i < nodeNum; ++i) {
        const uint32_t* w = list.item<uint32_t>(uint32_t(i), kNODE_WORDS);
        if (!w)
            w = kNO_NODE;
        Node& n = nodes[i];
        n.node = int32_t(w[0]);
        // The record holds the full width; each edge lies half of it from the centre line.
        n.halfWidth = VlmWordFloat(w, 1) * 0.5f;
        n.offset = TzVector{VlmWordFloat(w, 2), VlmWordFloat(w, 3), VlmWordFloat(w, 4), 0.0f};
        // Alpha comes first in the record but last in colour[].
        n.colour[3] = VlmWordFloat(w, 5);
        n.colour[0] = VlmWordFloat(w, 6);
        n.colour[1] = VlmWordFloat(w, 7);
        n.colour[2] = VlmWordFloat(w, 8);
    }
    _init();
    // Preroll advances only the history; the vertices are first built by ExecCallingNow. Zero or a
    // negative count runs no step.
    const int32_t preroll = p.s32(3);
    for (int32_t i = 0; i < preroll && i < kMAX_PREROLL; ++i)
        _addFrame(dt);
}

void _vlmNodeBelt::_init()
{
    segment = 0;
    ending = 0;
    for (int32_t k = 0; k < frameNum; ++k)
        frames[k] = Frame{0, 0.0f};
}

void _vlmNodeBelt::_addFrame(float dt)
{
    // Updates needed for one segment at this step size: 30 segment frames give 30 updates at dt 1
    // and 60 at dt 0.5, so the speed of travel does not hang on the update rate.
    const int32_t steps = _vlkTruncS32(float(segmentFrames) * (1.0f / dt));
    ++frameCounter;
    if (frameCounter >= steps) {
        ++segment;
        // With 4 nodes the head reaches the last one when segment becomes 3. The counter keeps
        // running during the wait, and ending stops it from starting a second wait.
        if (!ending && segment == nodeNum - 1) {
            ending = 1;
            endCount = frameNum;
        }
        frameCounter = 0;
    }
    // The head is held at fraction 1 of its last segment, and each shift copies it one entry
    // further back. With frameNum 4, three calls gather the whole belt on the last node and the
    // fourth puts every entry back at the first.
    if (endCount > 0) {
        --endCount;
        frames[0].fraction = 1.0f;
        if (endCount == 0) {
            segment = 0;
            ending = 0;
            for (int32_t k = 0; k < frameNum; ++k)
                frames[k] = Frame{0, 0.0f};
            frameCounter = 0;
        }
        for (int32_t k = frameNum - 1; k > 0; --k)
            frames[k] = frames[k - 1];
        return;
    }
    // Runs from the tail down so that each entry is copied before it is overwritten.
    for (int32_t k = frameNum - 1; k > 0; --k)
        frames[k] = frames[k - 1];
    // The stored segment always has a node after it.
    const int32_t s = segment < nodeNum - 1 ? segment : nodeNum - 2;
    frames[0] = Frame{s < 0 ? 0 : s, float(frameCounter) / float(steps)};
}

void _vlmNodeBelt::_execPolygonMode(const ZrMatrix* matrix)
{
    const float uStep = 1.0f / float(frameNum);
    const OvCamera* camera = g_pEnv ? g_pEnv->GetCurrentCamera() : nullptr;
    TzVector eye{0, 0, 0, 0}, target{0, 0, 0, 0};
    if (camera) {
        camera->GetPosition(&eye);
        camera->GetTarget(&target);
    }
    ZrMatrix inverse;
    if (matrix)
        ZrMatrixInvert(&inverse, matrix);
    else
        ZrMatrixInit(&inverse);
    const TzVector look{target.x - eye.x, target.y - eye.y, target.z - eye.z, 0.0f};
    TzVector turned;
    // The view direction goes through the inverse of the module's matrix before it is crossed with
    // the segments below.
    ZrMatrixCalcVector(&turned, &inverse, &look);
    const TzVector V = beltUnitOr(turned);
    // Keeps both s and s + 1 inside nodes: with 4 nodes the result lies in 0 to 2.
    auto entry = [&](int32_t s) { return s < 0 ? 0 : s > nodeNum - 2 ? nodeNum - 2 : s; };
    const int32_t hs = entry(frames[0].segment);
    const float hr = frames[0].fraction;
    uint32_t bytes[4];
    for (int c = 0; c < 4; ++c) {
        const float a = nodes[hs].colour[c], b = nodes[hs + 1].colour[c];
        // Interpolates and scales to a byte at once: from 0 to 1 at hr 0.5 gives 127. Components
        // are expected in 0 to 1, since the mask keeps just the low byte.
        bytes[c] = uint32_t(_vlkTruncS32((b - a) * (hr * 255.0f) + a * 255.0f)) & 0xFFu;
    }
    const _sSerial::_sColor8 colour{bytes[3] << 24 | bytes[0] << 16 | bytes[1] << 8 | bytes[2]};
    const OvObject3D* model = _pBranchStatus ? _pBranchStatus->coordObject : nullptr;
    const int32_t mode = VlmTailCoordinateMode(*this);
    ZrMatrix base;
    VlmTailBaseMatrix(&base, *this, matrix);
    const bool placed = model && (mode == 1 || mode == 2);
    for (int32_t k = 0; k < frameNum; ++k) {
        const int32_t s = entry(frames[k].segment);
        const float r = frames[k].fraction;
        const Node& a = nodes[s];
        const Node& b = nodes[s + 1];
        TzVector P0{0, 0, 0, 0}, P1{0, 0, 0, 0};
        // Otherwise both points stay at the origin, D is zero and S falls back to +Y.
        if (placed) {
            GetNodeWorldOffPos(model, &base, a.node, &a.offset, &P0);
            GetNodeWorldOffPos(model, &base, b.node, &b.offset, &P1);
        }
        const TzVector M{P0.x + (P1.x - P0.x) * r, P0.y + (P1.y - P0.y) * r,
                         P0.z + (P1.z - P0.z) * r, 0.0f};
        const TzVector D{P0.x - P1.x, P0.y - P1.y, P0.z - P1.z, 0.0f};
        // The cross product of view direction and segment is square to both, which turns the flat
        // of the belt to the camera. It vanishes for a segment seen end on.
        TzVector S = beltUnitOr(TzVector{V.y * D.z - V.z * D.y, V.z * D.x - V.x * D.z,
                                         V.x * D.y - V.y * D.x, 0.0f});
        const float h = a.halfWidth + (b.halfWidth - a.halfWidth) * r;
        S = TzVector{S.x * h, S.y * h, S.z * h, 0.0f};
        TzVector G{0, 0, 0, 0};
        if (cameraApproach != 0.0f) {
            G = beltUnitOr(TzVector{eye.x - M.x, eye.y - M.y, eye.z - M.z, 0.0f});
            G = TzVector{G.x * cameraApproach, G.y * cameraApproach, G.z * cameraApproach, 0.0f};
        }
        OvTextureVertex* pair = &vertices[2 * k];
        // The last pair is pinned to 1 so the texture ends at the tail: 4 entries get 0, 0.25, 0.5
        // and 1.
        const float u = k + 1 == frameNum ? 1.0f : float(k) * uStep;
        pair[0] = OvTextureVertex{M.x + S.x + G.x, M.y + S.y + G.y, M.z + S.z + G.z, u, 0.0f,
                                  colour};
        pair[1] = OvTextureVertex{M.x - S.x + G.x, M.y - S.y + G.y, M.z - S.z + G.z, u, 1.0f,
                                  colour};
    }
}

void _vlmNodeBelt::ExecCallingNow(ZrMatrix* matrix, float dt)
{
    // _addFrame divides by dt, so a zero step changes nothing and the vertices of the last update
    // are drawn again.
    if (IsFailed() || dt == 0.0f || !frames)
        return;
    _addFrame(dt);
    _execPolygonMode(matrix);
}

void _vlmNodeBelt::DrawCallingNow(ZrMatrix*, float)
{
    if (IsFailed() || !vertices || !g_pEnv)
        return;
    OvAttribute* attribute = g_pEnv->GetAttribute();
    // The attribute belongs to the shared environment, so the blend mode is put back after the
    // draw.
    const OvBlendMode kept = attribute->blendMode;
    attribute->blendMode = OvBlendMode(blendMode);
    g_pEnv->PushMatrix();
    g_pEnv->SetCurrentMatrix(&_sSerial::_sMatrix44::unit);
    g_pEnv->SetTexture(texture, 0);
    OvPolygon3DDrawStrip(vertices.get(), 2 * frameNum, 1);
    g_pEnv->PopMatrix();
    attribute->blendMode = kept;
}
