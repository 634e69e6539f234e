#pragma once
// Curve flattening shared by both converters' Render passes and the polyline export: de
// Casteljau halving on the renderer's curve stack, each piece's parameter marks on its level
// stack. A piece is taken as its chord when the policy accepts the chord, when a mark is odd
// (1/32 of the curve reached) or when the stack is full; pieces come out in order along the
// curve. Only the rasteriser's sources include this.
#include "fontraster/CgSegCells.h"

#include <cstdint>

// Points in use beyond which a piece is no longer halved.
enum : int32_t { kRenCubicStackLimit = 189, kRenQuadraticStackLimit = 190 };

// The converters: midpoints round toward minus infinity; a chord whose extents are both within
// the tolerance is taken.
struct tagCgRenChordPolicy
{
    int32_t tolerance;

    static int32_t mid(int32_t a, int32_t b) { return (a + b) >> 1; }
    bool take(const tagCgRenPoint& from, const tagCgRenPoint& to) const
    {
        const int32_t dx = to.x - from.x;
        const int32_t dy = to.y - from.y;
        return dx <= tolerance && -dx <= tolerance && dy <= tolerance && -dy <= tolerance;
    }
};

// emit(from, to, index): index 0 for the first piece of the curve. The stack holds each piece
// end first: arc[0] is its end, arc[3] (cubic) or arc[2] (quadratic) its start.
template <class Policy, class Emit>
void fgRenFlattenCubic(tagCgRenderer* renderer, tagCgRenPoint p0, tagCgRenPoint p1,
                       tagCgRenPoint p2, tagCgRenPoint p3, const Policy& policy, bool halveFirst,
                       Emit&& emit)
{
    tagCgRenPoint* const bottom = renderer->curve;
    tagCgRenPoint* arc = bottom;
    arc[0] = p3;
    arc[1] = p2;
    arc[2] = p1;
    arc[3] = p0;
    int32_t levelTop = 0;
    int32_t s = 0;
    int32_t e = 1 << renderer->depth;
    bool halve = halveFirst;
    int32_t index = 0;
    for (;;) {
        const bool asChord =
            (s & 1) != 0 || (e & 1) != 0 || (arc - bottom) + 4 > kRenCubicStackLimit
            || (!halve && policy.take(arc[3], arc[0])) || levelTop >= kRenLevelStackEntries;
        halve = false;
        if (!asChord) {
            arc[6] = arc[3];
            const tagCgRenPoint c = arc[1];
            const tagCgRenPoint d = arc[2];
            const tagCgRenPoint p23 = {Policy::mid(arc[0].x, c.x), Policy::mid(arc[0].y, c.y)};
            const tagCgRenPoint p01 = {Policy::mid(arc[3].x, d.x), Policy::mid(arc[3].y, d.y)};
            const tagCgRenPoint p12 = {Policy::mid(c.x, d.x), Policy::mid(c.y, d.y)};
            const tagCgRenPoint p123 = {Policy::mid(p23.x, p12.x), Policy::mid(p23.y, p12.y)};
            const tagCgRenPoint p012 = {Policy::mid(p01.x, p12.x), Policy::mid(p01.y, p12.y)};
            arc[1] = p23;
            arc[2] = p123;
            arc[3] = {Policy::mid(p012.x, p123.x), Policy::mid(p012.y, p123.y)};
            arc[4] = p012;
            arc[5] = p01;
            renderer->levels[levelTop++] = static_cast<int16_t>(e);
            e = (s + e) >> 1;
            arc += 3;
            continue;
        }
        emit(arc[3], arc[0], index++);
        if (arc == bottom)
            return;
        arc -= 3;
        s = e;
        e = renderer->levels[--levelTop];
    }
}

template <class Policy, class Emit>
void fgRenFlattenQuadratic(tagCgRenderer* renderer, tagCgRenPoint p0, tagCgRenPoint p1,
                           tagCgRenPoint p3, const Policy& policy, bool halveFirst, Emit&& emit)
{
    tagCgRenPoint* const bottom = renderer->curve;
    tagCgRenPoint* arc = bottom;
    arc[0] = p3;
    arc[1] = p1;
    arc[2] = p0;
    int32_t levelTop = 0;
    int32_t s = 0;
    int32_t e = 1 << renderer->depth;
    bool halve = halveFirst;
    int32_t index = 0;
    for (;;) {
        const bool asChord =
            (s & 1) != 0 || (e & 1) != 0 || (arc - bottom) + 3 > kRenQuadraticStackLimit
            || (!halve && policy.take(arc[2], arc[0])) || levelTop >= kRenLevelStackEntries;
        halve = false;
        if (!asChord) {
            arc[4] = arc[2];
            const tagCgRenPoint p01 = {Policy::mid(arc[2].x, arc[1].x),
                                       Policy::mid(arc[2].y, arc[1].y)};
            const tagCgRenPoint p12 = {Policy::mid(arc[0].x, arc[1].x),
                                       Policy::mid(arc[0].y, arc[1].y)};
            arc[3] = p01;
            arc[1] = p12;
            arc[2] = {Policy::mid(p01.x, p12.x), Policy::mid(p01.y, p12.y)};
            renderer->levels[levelTop++] = static_cast<int16_t>(e);
            e = (s + e) >> 1;
            arc += 2;
            continue;
        }
        emit(arc[2], arc[0], index++);
        if (arc == bottom)
            return;
        arc -= 2;
        s = e;
        e = renderer->levels[--levelTop];
    }
}

#include "fontraster/CgOutline.h"

inline bool fgRenWithinLimit(int32_t v)
{
    return v >= -kRenCoordinateLimit && v <= kRenCoordinateLimit;
}

// Controls are read only by the curve types; other types may leave them unset.
inline bool fgRenPointWithinLimit(const tagCgPoint& p)
{
    if (!fgRenWithinLimit(p.x) || !fgRenWithinLimit(p.y))
        return false;
    if ((p.type == kGlPtCubic || p.type == kGlPtQuadratic)
        && (!fgRenWithinLimit(p.c1x) || !fgRenWithinLimit(p.c1y)))
        return false;
    return p.type != kGlPtCubic || (fgRenWithinLimit(p.c2x) && fgRenWithinLimit(p.c2y));
}

// Calls fn(point) for each point of a contour, from the outline's storage when it is contiguous,
// after checking it against the coordinate limit; false at the first point beyond it.
template <class Fn>
bool fgRenForEachPoint(tagCgOutline* outline, uint32_t contour, Fn&& fn)
{
    const uint32_t size = fgOutSize(outline, contour);
    if (size == 0)
        return true;
    if (const tagCgPoint* points = fgOutGetArray(outline, contour)) {
        for (uint32_t k = 0; k < size; ++k) {
            if (!fgRenPointWithinLimit(points[k]))
                return false;
            fn(points[k]);
        }
        return true;
    }
    tagCgOutlineCursor cursor;
    fgOutBegin(outline, contour, &cursor);
    for (uint32_t k = 0; k < size; ++k, fgOutSeek(outline, &cursor, 1)) {
        const tagCgPoint& p = *fgOutAt(outline, &cursor);
        if (!fgRenPointWithinLimit(p))
            return false;
        fn(p);
    }
    return true;
}
