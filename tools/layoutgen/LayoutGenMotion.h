#pragma once
// layoutgen: parameter blocks of the value-motion modules (translate 0 to 11, rotate 20 to 30,
// scale 40 to 50), one writer for every family and kind with the records' fields by name, and
// their fuzz seeds.
//
//     layoutgen::MotionParams p;
//     p.vector[1] = 90.0f;                       // Normal: 90 degrees per time unit about y
//     layoutgen::ParamBlock b = layoutgen::motionBlock(MotionFamily::kROTATE, MotionKind::kNORMAL, p);
//     layoutgen::MomDesc m = layoutgen::paramMom(motionId(MotionFamily::kROTATE, MotionKind::kNORMAL), b);
#include <cstdint>
#include <vector>

#include "tools/layoutgen/LayoutGen.h"
#include "tools/layoutgen/LayoutGenParams.h"

namespace layoutgen {

enum class MotionFamily { kTRANSLATE, kROTATE, kSCALE };
enum class MotionKind {
    kNORMAL,
    kADD,
    kACCEL,
    kRANDOM_NORMAL,
    kRANDOM_ADD,
    kRANDOM_ACCEL,
    kSIN,
    kRANDOM_SIN,
    kGOAL,
    kSPLINE, // translate only
    kADD_GOAL,
    kRANDOM_GOAL,
};
// The module id of a family's member; 0xFFFFFFFF for a kind the family has not (a rotate or
// scale Spline).
uint32_t motionId(MotionFamily family, MotionKind kind);

struct MotionGoalItem
{
    float value[3] = {0, 0, 0}; // goal point, angles, factors or speeds
    float range[3][2] = {};     // random items: x, y, z (minimum, maximum)
    int32_t interpolation = 0;  // 0 linear, 1 sine ease, 2 power ease
    float duration[2] = {0, 0}; // random items: minimum, maximum; else [0]
    float exponent[2] = {1, 1};
    int32_t direction = 0;
    int32_t position = 0; // translate Goal and RandomGoal: 0 local, 1 absolute, 2 relative, -1 node
    int32_t node = 0;
    int32_t cont = 1;
    int32_t next = -1;
};

struct MotionSplineKey
{
    float time = 0;
    float point[3] = {0, 0, 0};
    float tension = 0, continuity = 0, bias = 0, easeTo = 0, easeFrom = 0;
};

struct MotionParams
{
    float vector[3] = {0, 0, 0};  // Normal, Add, Accel
    float minimum[3] = {0, 0, 0}; // RandomNormal, RandomAdd, RandomAccel
    float maximum[3] = {0, 0, 0};
    float period[2] = {60, 60}; // Sin: [0]; RandomSin: minimum, maximum
    float endA[3][2] = {}, endB[3][2] = {};
    float phase[2] = {0, 0};
    int32_t source = 0;
    uint32_t counter = 0;   // GT_COUNTER
    uint32_t transType = 0; // TRANS_VEC_TYPE (translate)
    int32_t drawArg = 0;
    uint32_t uniform = 0;              // scale random members
    int32_t coordinate = -1;           // Spline: 0 absolute, -1 local, else a TRANS_VEC_TYPE
    std::vector<MotionGoalItem> items; // goal kinds
    std::vector<MotionSplineKey> keys; // Spline
};

ParamBlock motionBlock(MotionFamily family, MotionKind kind, const MotionParams& p);

// ---- material colour modules (200 to 206) ----
struct ColorGoalKey
{
    float goal[2] = {1, 1}; // random keys: lowest, highest; else [0]
    int32_t curve = 0;
    float duration[2] = {0, 0};
    float exponent[2] = {1, 1};
    uint32_t curveFlag = 0;
    uint32_t cont = 1;
    int32_t jump = -1;
};
struct ColorDistance
{
    float distance = 0;
    float colour[4] = {1, 1, 1, 1};
};
struct ColorParams
{
    float colour[4] = {1, 1, 1, 1};            // Normal
    float period[2] = {60, 60};                // Sin: [0]; RandomSin: shortest, longest
    float crest[4][2] = {}, trough[4][2] = {}; // per channel r, g, b, a; random: lowest, highest
    float phase[2] = {0, 0};
    float lowest[4] = {0, 0, 0, 0}, highest[4] = {1, 1, 1, 1}; // RandomNormal
    int32_t source = 2;
    uint32_t counter = 0;
    uint32_t target = 0;
    uint32_t blend = 0;
    std::vector<ColorGoalKey> keys[4]; // Goal, RandomGoal: per channel
    std::vector<ColorDistance> table;  // SetByCamDist
};
ParamBlock colorBlock(uint32_t id, const ColorParams& p);

// ---- UV modules (300 to 303) ----
struct UvSegment
{
    float from = 0, to = 0, rate = 0; // degrees, degrees, UV units per degree
};
struct UvParams
{
    float direction[3] = {0, 0, 1}; // 300: in the camera's view space
    std::vector<UvSegment> curveU, curveV;
    float speed[2] = {0, 0}; // 301
    float period = 60;       // 302
    float endsU[2] = {0, 0}, endsV[2] = {0, 0};
    float phase = 0;
    int32_t surface = 0;
    uint32_t counter = 0;
    uint32_t corners = 0; // 303
};
ParamBlock uvBlock(uint32_t id, const UvParams& p);

// ---- parameter-sending modules (700 to 712) ----
struct SendSplineKey
{
    float next = 0; // time from this key to the next
    float value = 0;
    float tension = 0, continuity = 0, bias = 0, easeTo = 0, easeFrom = 0;
};
struct SendParams
{
    std::vector<uint32_t> channels = {0};
    float rate[2] = {
        0, 0}; // Normal, Add, Accel: [0]; random: lowest, highest; EqualSpace: first, last
    uint32_t counter = 0;
    uint32_t limitMode = 0;
    float limit[2] = {0, 0};
    float period[2] = {60, 60}; // Sin: [0]; RandomSin: shortest, longest
    float endA[2] = {0, 0}, endB[2] = {0, 0}, phase[2] = {0, 0};
    int32_t source = 2;
    std::vector<ColorGoalKey> keys; // Goal, AddGoal, RandomGoal (the same key records)
    std::vector<SendSplineKey> spline;
};
ParamBlock sendBlock(uint32_t id, const SendParams& p);

// ---- texture animation modules (250, 251, 254, 255) ----
struct TextureFrame
{
    float duration = 1;
    int32_t texture = 0, surface = 0, columns = 1, rows = 0, cell = 0;
};
// 250, 251, 255: the frames (each written whole; 255 and 250 read the first words).
ParamBlock textureTimelineBlock(const std::vector<TextureFrame>& frames, uint32_t loop,
                                uint32_t randomStart);
struct TexturePatternEasy
{
    float timePerCell = 1;
    int32_t columns = 4, rows = 0, texture = 0, surface = 0, first = 0, last = 3;
    uint32_t loop = 1, direction = 0, randomStart = 0;
};
ParamBlock texturePatternEasyBlock(const TexturePatternEasy& p);

// ---- the drawing fixtures ----
// One quad leaf per member of a family, each in its own cell of a 3 x 4 grid (cell centres x
// -8.4, 0, 8.4 and y 9, 3, -3, -9 in world units) on the modules' texture (surface 0: columns
// red, green, blue, white from left to right). Each leaf's chain is a translate Normal of type 1
// that puts the quad in its cell, then the member. The records are chosen so that at frame 21
// (t = 20 of a 1-frame step) every translate member has moved its quad (1.6 x 1.6) by the cell's
// `expected` units along x, every rotate member has turned its quad (4 x 2) by `expected`
// degrees about z and every scale member has stretched its quad (2 x 2) by `expected` along x.
struct MotionCell
{
    MotionKind kind;
    float x, y;
    MotionParams params;
    float expected;
};
std::vector<MotionCell> motionFixtureCells(MotionFamily family);
Bytes motionFixtureVld(MotionFamily family);

// One trunk, one branch, one textured-quad leaf control making `leaves` endless leaves at the
// start, each with a translate Sin, a rotate Add, a scale Goal, a colour Sin and a sender
// feeding a UV set (motion), or with five moving test modules instead (the benchmark's
// reference).
Bytes motionFieldVld(uint32_t leaves, bool motion);

// Seeds of layout_modules for every member and damaged records.
void appendMotionSeeds(std::vector<Variant>& out);

} // namespace layoutgen
