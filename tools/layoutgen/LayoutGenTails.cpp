/*
 * Lays tail and belt parameters out as word blocks. Each append adds one word, so the order of the
 * calls is the block's layout and must stay put even if the structs' fields are reordered. Two of
 * the blocks are plain words; the node belt ends in a pointer to a counted list.
 */
#include "tools/layoutgen/LayoutGenTails.h"

namespace layoutgen {

ParamBlock billboardTailBlock(const BillboardTailParams& p)
{
    ParamBlock b;
    b.u(p.useModelFrame).f(p.beginTime).f(p.emitEndTime).f(p.fadeTime).s(p.historyLength);
    b.s(p.segmentNum).f(p.alphaStep).u(p.uvMode).s(p.blendMode).s(p.nodeIndex);
    b.f(p.headWidth).f(p.tailWidth).u(p.faceEachPoint).u(p.useLinear);
    for (float v : p.nodeOffset)
        b.f(v);
    for (float v : p.colour)
        b.f(v);
    b.f(p.headAlpha).f(p.cameraApproach);
    b.f(p.fbRangeU[0]).f(p.fbRangeU[1]).f(p.fbRangeV[0]).f(p.fbRangeV[1]);
    return b;
}

namespace {

void edgeWords(ParamBlock& b, const BeltEdge& e)
{
    b.s(e.node);
    for (float v : e.offset)
        b.f(v);
    for (float v : e.colour)
        b.f(v);
    b.f(e.alpha).s(e.shiftMode).f(e.shift).f(e.uvShift);
}

} // namespace

ParamBlock blurBeltBlock(const BlurBeltParams& p)
{
    ParamBlock b;
    b.u(p.useModelFrame).f(p.beginTime).f(p.emitEndTime).f(p.fadeTime).s(p.historyLength);
    b.s(p.segmentNum).f(p.alphaStep).u(p.uvMode).s(p.blendMode);
    // Eleven words an edge, a before b: 9 + 11 + 11 + 5 gives the block's 36.
    edgeWords(b, p.a);
    edgeWords(b, p.b);
    b.f(p.cameraApproach).f(p.fbRangeU[0]).f(p.fbRangeU[1]).f(p.fbRangeV[0]).f(p.fbRangeV[1]);
    return b;
}

ParamBlock nodeBeltBlock(const NodeBeltParams& p)
{
    std::vector<ParamBlock> items;
    for (const BeltNode& n : p.nodes) {
        ParamBlock item;
        item.s(n.node).f(n.width);
        for (float v : n.offset)
            item.f(v);
        // Alpha goes before the colour here, the reverse of edgeWords; the record is nine words.
        item.f(n.alpha);
        for (float v : n.colour)
            item.f(v);
        items.push_back(item);
    }
    ParamBlock b;
    b.s(p.frameNum).s(p.segmentFrames).f(p.cameraApproach).s(p.prerollFrames).s(p.blendMode);
    b.ptr(countedList(items));
    return b;
}

} // namespace layoutgen
