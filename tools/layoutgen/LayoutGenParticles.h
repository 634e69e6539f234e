#pragma once
// layoutgen: parameter blocks of the pooled particle modules (101 extended billboards, 103
// particle-vertex billboards) and the 4 x 4 cell texture their pattern fixtures use. The two
// blocks share one run of fields; 101 puts its face mode and direction range before it.
#include <cstdint>
#include <vector>

#include "tools/layoutgen/LayoutGenParams.h"

namespace layoutgen {

// A 4 x 4 texture of one surface: texel (column c, row r), cell c + 4 r of a 4 x 4 pattern grid,
// is kCellTexels[c + 4 r].
constexpr uint32_t kCellTexels[16] = {
    0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFFFFFF00u, 0xFF00FFFFu,
    0xFFFF00FFu, 0xFF800000u, 0xFF008000u, 0xFF000080u, 0xFF808000u, 0xFF008080u,
    0xFF800080u, 0xFF808080u, 0xFFFF8000u, 0xFF0080FFu,
};
Bytes cellTextureStream(const std::string& name);
// The modules' resources with the cell texture in slot 0 instead of the two surfaces.
std::vector<ResourceDesc> cellTextureResources();

struct ScaleKey
{
    float time = 0;
    float scale[2] = {1, 1};
    float shape[5] = {0, 0, 0, 0, 0}; // tension, continuity, bias, ease in, ease out
};
struct ColourKey
{
    float time = 0;
    float colour[4] = {1, 1, 1, 1};
};

struct PooledParticleParams
{
    // 101 only.
    uint32_t faceMode = 0;
    float directionRange[6] = {0, 0, 0, 0, 1, 1};
    // Both.
    uint32_t emitterShape = 0;
    uint32_t worldPosition = 0;
    float emitterCenter[3] = {0, 0, 0};
    uint32_t cameraRelative = 0;
    float sphereRadius = 0;
    float boxSize[3] = {0, 0, 0};
    float widthMin = 1, widthMax = 1, heightMin = 1, heightMax = 1;
    uint32_t keepAspect = 0;
    uint32_t scaleKeyOn = 0;
    std::vector<ScaleKey> scaleKeys;
    uint32_t scaleLoop = 0;
    uint32_t useLeafColor = 0;
    uint32_t blendMode = 0;
    int32_t particleNum = 8;
    float emitInterval = 1;
    int32_t emitNum = 1;
    uint32_t emitLimitMode = 0;
    float emitLimit = 0;
    float rotationMin = 0, rotationMax = 0;
    int32_t rotateMode = -1; // 101's rotation mode, 103's velocity rotation
    uint32_t velocityMode = 0;
    float velocityRange[6] = {0, 0, 0, 0, 0, 0};
    float radialSpeedMin = 0, radialSpeedMax = 0;
    float accelerationRange[6] = {0, 0, 0, 0, 0, 0};
    uint32_t deleteMode = 0;
    float deleteLimit = 100;
    float preRunTime = 0;
    std::vector<ColourKey> colorKeys = std::vector<ColourKey>(1);
    uint32_t colorLoop = 0;
    uint32_t patternOn = 0;
    int32_t resourceIndex = 0;
    int32_t surfaceIndex = 0;
    float patternFrameTime = 1;
    uint32_t patternLoop = 0;
    int32_t patternDivision = 1;
    int32_t patternStart = 0, patternEnd = 0;
    uint32_t patternDirection = 0;
    uint32_t patternRandomStart = 0;
};
// Module 101's block (65 words) and module 103's (58 words).
ParamBlock particleExBlock(const PooledParticleParams& p);
ParamBlock particlePVBlock(const PooledParticleParams& p);

// Module 105's block (53 words): its own head, then the particle fields of p in its order
// (rotateMode is the velocity rotation, radialSpeedMin/Max the speed range).
struct SparklingParams
{
    uint32_t interpolationMode = 0;
    float startDelay = 0;
    int32_t emitNumMin = 1, emitNumMax = 1;
    int32_t nodeIndex = -1;
    float nodeOffset[3] = {0, 0, 0};
    PooledParticleParams particles;
};
ParamBlock sparklingBlock(const SparklingParams& s);

// Module 102's block (37 words).
struct LineParams
{
    uint32_t polygonMode = 0;
    int32_t pointNum = 4;
    int32_t emitShape = 0;
    float emitPosition[3] = {0, 0, 0};
    uint32_t cameraRelative = 0;
    float emitRadius = 0;
    float emitBox[3] = {0, 0, 0};
    float lineWidth = 1;
    int32_t surfaceIndex = 0;
    int32_t blendMode = 0;
    float emitEndTime = 1000;
    float emitInterval = 1;
    float lineLife = 10;
    int32_t emitNum = 1;
    int32_t velocityType = 0;
    float velocity[6] = {0, 0, 0, 0, 0, 0}; // x min, max, y min, max, z min, max
    float speed[2] = {0, 0};
    float accel[6] = {0, 0, 0, 0, 0, 0};
    float speedRate = 0;
    int32_t speedClamp = 0;
    std::vector<ColourKey> colorKeys = std::vector<ColourKey>(1);
    uint32_t colorLoop = 0;
};
ParamBlock lineBlock(const LineParams& p);

} // namespace layoutgen
