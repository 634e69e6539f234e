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

// emit(from, to, index): index 0 for the first piece of the curve. The piece in hand stays in
// locals; a halving keeps its first half and stacks the second, end first, without its start
// (the end of the pieces emitted before it). Read back at once, points just stored would stall
// on stores still in flight. The stack counts as the original three points per halving.
template <class Policy, class Emit>
void fgRenFlattenCubic(tagCgRenderer* renderer, tagCgRenPoint p0, tagCgRenPoint p1,
                       tagCgRenPoint p2, tagCgRenPoint p3, const Policy& policy, bool halveFirst,
                       Emit&& emit)
{
    tagCgRenPoint* const stack = renderer->curve;
    tagCgRenPoint end = p3, c2 = p2, c1 = p1, start = p0;
    int32_t levelTop = 0; // halvings pending on the stack
    int32_t s = 0;
    int32_t e = 1 << renderer->depth;
    bool halve = halveFirst;
    int32_t index = 0;
    for (;;) {
        const bool asChord = (s & 1) != 0 || (e & 1) != 0 || 3 * levelTop + 4 > kRenCubicStackLimit
                             || (!halve && policy.take(start, end))
                             || levelTop >= kRenLevelStackEntries;
        halve = false;
        if (!asChord) {
            const tagCgRenPoint p23 = {Policy::mid(end.x, c2.x), Policy::mid(end.y, c2.y)};
            const tagCgRenPoint p01 = {Policy::mid(start.x, c1.x), Policy::mid(start.y, c1.y)};
            const tagCgRenPoint p12 = {Policy::mid(c2.x, c1.x), Policy::mid(c2.y, c1.y)};
            const tagCgRenPoint p123 = {Policy::mid(p23.x, p12.x), Policy::mid(p23.y, p12.y)};
            const tagCgRenPoint p012 = {Policy::mid(p01.x, p12.x), Policy::mid(p01.y, p12.y)};
            const tagCgRenPoint middle = {Policy::mid(p012.x, p123.x), Policy::mid(p012.y, p123.y)};
            tagCgRenPoint* later = stack + 3 * levelTop;
            later[0] = end;
            later[1] = p23;
            later[2] = p123;
            end = middle;
            c2 = p012;
            c1 = p01;
            renderer->levels[levelTop++] = static_cast<int16_t>(e);
            e = (s + e) >> 1;
            continue;
        }
        emit(start, end, index++);
        if (levelTop == 0)
            return;
        --levelTop;
        const tagCgRenPoint* later = stack + 3 * levelTop;
        start = end;
        c1 = later[2];
        c2 = later[1];
        end = later[0];
        s = e;
        e = renderer->levels[levelTop];
    }
}

template <class Policy, class Emit>
void fgRenFlattenQuadratic(tagCgRenderer* renderer, tagCgRenPoint p0, tagCgRenPoint p1,
                           tagCgRenPoint p3, const Policy& policy, bool halveFirst, Emit&& emit)
{
    tagCgRenPoint* const stack = renderer->curve;
    tagCgRenPoint end = p3, control = p1, start = p0;
    int32_t levelTop = 0; // halvings pending on the stack
    int32_t s = 0;
    int32_t e = 1 << renderer->depth;
    bool halve = halveFirst;
    int32_t index = 0;
    for (;;) {
        const bool asChord =
            (s & 1) != 0 || (e & 1) != 0 || 2 * levelTop + 3 > kRenQuadraticStackLimit
            || (!halve && policy.take(start, end)) || levelTop >= kRenLevelStackEntries;
        halve = false;
        if (!asChord) {
            const tagCgRenPoint p01 = {Policy::mid(start.x, control.x),
                                       Policy::mid(start.y, control.y)};
            const tagCgRenPoint p12 = {Policy::mid(end.x, control.x),
                                       Policy::mid(end.y, control.y)};
            tagCgRenPoint* later = stack + 2 * levelTop;
            later[0] = end;
            later[1] = p12;
            end = {Policy::mid(p01.x, p12.x), Policy::mid(p01.y, p12.y)};
            control = p01;
            renderer->levels[levelTop++] = static_cast<int16_t>(e);
            e = (s + e) >> 1;
            continue;
        }
        emit(start, end, index++);
        if (levelTop == 0)
            return;
        --levelTop;
        const tagCgRenPoint* later = stack + 2 * levelTop;
        start = end;
        control = later[1];
        end = later[0];
        s = e;
        e = renderer->levels[levelTop];
    }
}

#include "fontraster/CgOutline.h"

// 1 within the limit, else 0.
inline int fgRenWithinLimit(int32_t v)
{
    return int(v >= -kRenCoordinateLimit) & int(v <= kRenCoordinateLimit);
}

// Controls count only for the curve types. All tests are made and joined as numbers: the point
// types follow each other without pattern, and a branch on each would be mispredicted.
inline bool fgRenPointWithinLimit(const tagCgPoint& p)
{
    const int cubic = int(p.type == kGlPtCubic);
    const int curve = cubic | int(p.type == kGlPtQuadratic);
    const int first = fgRenWithinLimit(p.c1x) & fgRenWithinLimit(p.c1y);
    const int second = fgRenWithinLimit(p.c2x) & fgRenWithinLimit(p.c2y);
    return (fgRenWithinLimit(p.x) & fgRenWithinLimit(p.y) & ((curve ^ 1) | first)
            & ((cubic ^ 1) | second))
           != 0;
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
