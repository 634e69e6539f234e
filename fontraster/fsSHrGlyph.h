#pragma once
// The records of one glyph that the hint-based scaler (fsSHr.h) works on, carved out of its work
// buffer, and the passes over them: classification of the points against the stems
// (fsSHrClassify.cpp), then stem fitting and the placing of every point (fsSHrFit.cpp). Private
// to the scaler's sources.
#include "fontraster/FixedPoint.h"
#include "fontraster/fsSHr.h"

#include <cstdint>

struct tagCgOutline;
struct tagCgPoint;
struct ffSH;

namespace fsshr {

constexpr int16_t kNoEdge = -1;

// Point states per axis.
enum : uint8_t {
    kOnEdge = 0,    // on an edge of a stem it belongs to
    kSkelExact = 2, // exactly on an edge of a wide stem
    kSkelNear = 3,  // within one font unit of such an edge
    kBounded2 = 4,  // between two edges
    kBounded1 = 5,  // beyond the last edge on one side
    kInside = 6,    // between the edges of a standard-width stem, moves with both
    kFree = 7,      // not classified
    kNear = 8,      // near an edge, not on it
};

// Edge kinds.
enum : uint16_t {
    kEdgeUpper = 1,
    kEdgeNoOutline = 2, // never attaches points
};

struct Edge
{
    int32_t position; // font units x 64
    int32_t fitted;   // 1/64 pixels
    uint16_t kind;
    uint16_t attached;
    uint8_t skeleton;
};

struct Stem
{
    uint16_t index; // in the store
    Edge edge[2];   // lower, upper
    int32_t min;    // extent of the attached points on the other axis
    int32_t max;
};

struct Point
{
    int32_t orig[2];   // axis 0 y, axis 1 x; font units x 64
    int32_t plain[2];  // 1/64 pixels
    int32_t fitted[2]; // 1/64 pixels, before the output offset
    uint64_t active;   // stems active at this point, bit i for store stem i
    int16_t edge[2];   // attached edge, or the single bound (state 5)
    int16_t low[2];    // bounds (state 4, 6)
    int16_t high[2];
    int16_t lowLimit[2]; // nearest usable facing edges of other stems in the way
    int16_t highLimit[2];
    uint8_t state[2];
    int8_t sign[2];
    uint8_t extremum[2];
};

struct Contour
{
    uint32_t first; // index of its first point record
    uint32_t ring;  // points of the ring (the closing repeat excluded)
    uint32_t size;  // points in the outline
    uint8_t closed; // the last point repeats the first
};

struct Glyph
{
    fsSHr* scaler;
    tagCgOutline* outline;
    ffSH* hints;
    Contour* contours;
    uint32_t contourCount;
    Point* points;
    uint32_t pointCount;
    Stem* stems[2];
    int32_t stemCount[2];
    uint8_t* order[2]; // list A: stems by lower edge, then upper edge
    int32_t size[2];   // pixels per em per axis
    int32_t upem;
};

// An edge reference packs a stem (of its axis) and a side into one small value.
inline int16_t edgeRef(int32_t stem, int32_t side)
{
    return int16_t(stem * 2 + side);
}

inline Edge& edgeOf(Glyph& g, int32_t axis, int16_t ref)
{
    return g.stems[axis][ref / 2].edge[ref % 2];
}

inline int32_t saturate(int64_t v)
{
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return int32_t(v);
}

inline int64_t clampTo(int64_t v, int64_t limit)
{
    return v > limit ? limit : (v < -limit ? -limit : v);
}

inline int32_t scaleRounded(const Glyph& g, int32_t axis, int32_t v)
{
    if (g.upem == 0)
        return 0;
    int32_t result = 0;
    m_gFixed_mul_div(v, g.size[axis], g.upem, &result, nullptr);
    return result;
}

inline bool activeAt(const Point& p, const Stem& s)
{
    return ((p.active >> s.index) & 1) != 0;
}

// Classification (fsSHrClassify.cpp).
void buildStems(Glyph& g);
void buildPoints(Glyph& g);
void attachDirect(Glyph& g, int32_t axis);
void defineEndoSkeletons(Glyph& g, int32_t axis);
void findExoSkeletons(Glyph& g, int32_t axis);
void interpolateSetUp(Glyph& g, int32_t axis);
void findLimitStems(Glyph& g, int32_t axis);

// Fitting and output (fsSHrFit.cpp).
void fitHint(Glyph& g, int32_t axis);
void placePoint(Glyph& g, int32_t axis, Point& p);
void writeOut(Glyph& g, tagCgOutline* target);
int32_t copyOutline(tagCgOutline* from, tagCgOutline* to);

} // namespace fsshr
