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

} // namespace layoutgen
