#pragma once
// layoutgen: parameter blocks of the tail and belt modules (122 billboard tail).
#include <cstdint>
#include <vector>

#include "tools/layoutgen/LayoutGenParams.h"

namespace layoutgen {

struct BillboardTailParams
{
    uint32_t useModelFrame = 0;
    float beginTime = 0;
    float emitEndTime = -1;
    float fadeTime = 0;
    int32_t historyLength = 8;
    int32_t segmentNum = 4;
    float alphaStep = 0;
    uint32_t uvMode = 0;
    int32_t blendMode = 0;
    int32_t nodeIndex = -1;
    float headWidth = 1, tailWidth = 1;
    uint32_t faceEachPoint = 0;
    uint32_t useLinear = 1;
    float nodeOffset[3] = {0, 0, 0};
    float colour[3] = {1, 1, 1};
    float headAlpha = 1;
    float cameraApproach = 0;
    float fbRangeU[2] = {0, 0}, fbRangeV[2] = {0, 0};
};
// Module 122's block (26 words).
ParamBlock billboardTailBlock(const BillboardTailParams& p);

struct BeltEdge
{
    int32_t node = 0;
    float offset[3] = {0, 0, 0};
    float colour[3] = {1, 1, 1};
    float alpha = 1;
    int32_t shiftMode = 0;
    float shift = 0;
    float uvShift = 0;
};
struct BlurBeltParams
{
    uint32_t useModelFrame = 0;
    float beginTime = 0;
    float emitEndTime = -1;
    float fadeTime = 1;
    int32_t historyLength = 8;
    int32_t segmentNum = 4;
    float alphaStep = 0;
    uint32_t uvMode = 0;
    int32_t blendMode = 0;
    BeltEdge a, b;
    float cameraApproach = 0;
    float fbRangeU[2] = {0, 0}, fbRangeV[2] = {0, 0};
};
// Module 120's block (36 words).
ParamBlock blurBeltBlock(const BlurBeltParams& p);

struct BeltNode
{
    int32_t node = 0;
    float width = 1;
    float offset[3] = {0, 0, 0};
    float alpha = 1;
    float colour[3] = {1, 1, 1};
};
struct NodeBeltParams
{
    int32_t frameNum = 4;
    int32_t segmentFrames = 4;
    float cameraApproach = 0;
    int32_t prerollFrames = 0;
    int32_t blendMode = 0;
    std::vector<BeltNode> nodes;
};
// Module 121's block (6 words and the node list).
ParamBlock nodeBeltBlock(const NodeBeltParams& p);

// The layout_modules seeds of the pooled particle, line, tail and belt modules (fixture blocks
// and damaged ones); moduleFuzzSeeds lists them too.
std::vector<Variant> effectModuleFuzzSeeds();

} // namespace layoutgen
