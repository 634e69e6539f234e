#include "fontraster/CgOutline.h"
#include "fontraster/PIHooks.h"
#include "fontraster/fsSHrGlyph.h"

namespace fsshr {

namespace {

// a * b / c rounded, halves away from zero, in 64 bits: the interpolations below multiply a
// coordinate by a distance, beyond what 32 bits hold. Factors beyond 31 bits (differences of
// extreme coordinates) saturate instead of wrapping.
int32_t mulDivRound(int64_t a, int64_t b, int64_t c)
{
    if (c == 0)
        return 0;
    const int64_t p = clampTo(a, INT32_MAX) * clampTo(b, INT32_MAX);
    const bool negative = (p < 0) != (c < 0);
    const int64_t mp = p < 0 ? -p : p;
    const int64_t mc = c < 0 ? -c : c;
    const int64_t q = (mp + mc / 2) / mc;
    return saturate(negative ? -q : q);
}

// Plain scaling of a stem edge or width: truncating, as the plain scaler does.
int32_t scaleTruncated(const Glyph& g, int32_t axis, int64_t v)
{
    if (g.upem == 0)
        return 0;
    return saturate(v * g.size[axis] / g.upem);
}

// Relation of stem a to stem b (a not above b): 6 disjoint, 5 touching, 4 partial overlap,
// 3 b inside a with equal upper edges, 2 b inside a, 1 / 0 / -1 equal lower edges with a
// longer / equal / shorter; a above b gives the negated relation of b to a.
int32_t relation(int64_t aLo, int64_t aHi, int64_t bLo, int64_t bHi)
{
    if (aLo > bLo)
        return -relation(bLo, bHi, aLo, aHi);
    if (aLo == bLo)
        return aHi > bHi ? 1 : (aHi == bHi ? 0 : -1);
    if (aHi < bLo)
        return 6;
    if (aHi == bLo)
        return 5;
    if (bHi < aHi)
        return 2;
    if (bHi == aHi)
        return 3;
    return 4;
}

void shiftStem(Stem& s, int64_t delta)
{
    s.edge[0].fitted = saturate(s.edge[0].fitted + delta);
    s.edge[1].fitted = saturate(s.edge[1].fitted + delta);
}

// Moves b (keeping its fitted width) so that its fitted relation to a is the original one.
void restoreRelation(Glyph& g, int32_t axis, const Stem& a, Stem& b, int32_t original)
{
    const int64_t step = g.scaler->fine[axis].step;
    const int64_t aLo = a.edge[0].fitted, aHi = a.edge[1].fitted;
    const int64_t bLo = b.edge[0].fitted, bHi = b.edge[1].fitted;
    switch (original) {
    case 5: // touching
        shiftStem(b, aHi - bLo);
        break;
    case 1: // equal lower edges
    case 0:
    case -1:
        shiftStem(b, aLo - bLo);
        break;
    case 3: // b inside a, equal upper edges
        shiftStem(b, aHi - bHi);
        break;
    case 2: // b strictly inside a
        if (bLo <= aLo)
            shiftStem(b, aLo + step - bLo);
        else if (bHi >= aHi)
            shiftStem(b, aHi - step - bHi);
        break;
    case 4: // partial overlap
        if (bLo >= aHi)
            shiftStem(b, aHi - step - bLo);
        else if (bLo <= aLo)
            shiftStem(b, aLo + step - bLo);
        break;
    default:
        break;
    }
}

int32_t between(Glyph& g, int32_t axis, int32_t c, int16_t lowRef, int16_t highRef)
{
    const Edge& lo = edgeOf(g, axis, lowRef);
    const Edge& hi = edgeOf(g, axis, highRef);
    const int64_t span = int64_t(hi.position) - lo.position;
    if (span == 0)
        return saturate(int64_t(lo.fitted)
                        + mulDivRound(int64_t(c) - lo.position, g.size[axis], g.upem));
    return saturate(int64_t(lo.fitted)
                    + mulDivRound(int64_t(c) - lo.position, int64_t(hi.fitted) - lo.fitted, span));
}

int32_t shifted(Glyph& g, int32_t axis, int32_t c, int16_t ref)
{
    const Edge& e = edgeOf(g, axis, ref);
    return saturate(int64_t(e.fitted) + mulDivRound(int64_t(c) - e.position, g.size[axis], g.upem));
}

int64_t isqrt(uint64_t v)
{
    uint64_t r = 0;
    for (uint64_t bit = uint64_t(1) << 62; bit != 0; bit >>= 2) {
        if (v >= r + bit) {
            v -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
    }
    return int64_t(r);
}

bool monotone(int64_t p, int64_t c1, int64_t c2, int64_t q)
{
    return (p <= c1 && c1 <= c2 && c2 <= q) || (p >= c1 && c1 >= c2 && c2 >= q);
}

int32_t clampBetween(int32_t v, int32_t a, int32_t b)
{
    const int32_t lo = a < b ? a : b;
    const int32_t hi = a < b ? b : a;
    return v < lo ? lo : (v > hi ? hi : v);
}

// New control points of the curve from P to Q (ring points) after P and Q were fitted.
// Coordinates in 1/64 pixels before the output offset; index 0 is y, 1 is x.
void fitCurve(Glyph& g, const Point& P, const Point& Q, tagCgPoint& curve)
{
    const fsSHr* s = g.scaler;
    const bool cubic = curve.type == kGlPtCubic;
    // Components are bounded (2^18 pixels) so that the products below fit 64 bits.
    constexpr int64_t kLimit = int64_t(1) << 24;
    int64_t h1[2] = {clampTo(scaleRounded(g, 0, saturate(int64_t(curve.c1y) - P.orig[0])), kLimit),
                     clampTo(scaleRounded(g, 1, saturate(int64_t(curve.c1x) - P.orig[1])), kLimit)};
    int64_t h2[2] = {0, 0};
    if (cubic) {
        h2[0] = clampTo(scaleRounded(g, 0, saturate(int64_t(curve.c2y) - Q.orig[0])), kLimit);
        h2[1] = clampTo(scaleRounded(g, 1, saturate(int64_t(curve.c2x) - Q.orig[1])), kLimit);
    }
    int64_t* const handles[2] = {h1, h2};
    const bool large = g.size[0] > 128 || g.size[1] > 128;
    if (!large) {
        for (int64_t* h : handles) {
            if (h[0] * h[0] + h[1] * h[1] <= s->handleLimit)
                h[0] = h[1] = 0;
        }
        const int64_t d[2] = {clampTo(int64_t(Q.plain[0]) - P.plain[0], kLimit),
                              clampTo(int64_t(Q.plain[1]) - P.plain[1], kLimit)};
        const int64_t e[2] = {clampTo(int64_t(Q.fitted[0]) - P.fitted[0] - d[0], kLimit),
                              clampTo(int64_t(Q.fitted[1]) - P.fitted[1] - d[1], kLimit)};
        int64_t dd = d[0] * d[0] + d[1] * d[1];
        if (e[0] * e[0] + e[1] * e[1] > s->chordChangeLimit && dd > 0) {
            // Sides of the chord on which the two handles end (cross products with d); a
            // handle is off the chord when its distance exceeds the chord distance limit.
            const int64_t c1side = d[1] * h1[0] - d[0] * h1[1];
            const int64_t c2side = d[1] * (d[0] + h2[0]) - d[0] * (d[1] + h2[1]);
            const int64_t reach = isqrt(uint64_t(s->chordDistanceLimit)) * isqrt(uint64_t(dd));
            const bool farOff =
                (c1side < 0 ? -c1side : c1side) > reach && (c2side < 0 ? -c2side : c2side) > reach;
            const bool sShaped = cubic && farOff && ((c1side < 0) != (c2side < 0));
            // An S-shaped curve keeps its handles and moves with its anchors; any other one
            // has its handles scaled by the chord's change along itself.
            int64_t proj = (e[0] + d[0]) * d[0] + (e[1] + d[1]) * d[1];
            if (!sShaped && proj > 0 && proj < dd) {
                while (dd > (int64_t(1) << 40)) {
                    dd >>= 1;
                    proj >>= 1;
                }
                const int64_t t = (proj << 16) / dd; // 16.16, below 1
                for (int64_t* h : handles) {
                    h[0] = h[0] * t / 65536;
                    h[1] = h[1] * t / 65536;
                }
            }
        }
    }
    int32_t c1[2], c2[2];
    for (int32_t a = 0; a < 2; ++a) {
        c1[a] = saturate(P.fitted[a] + h1[a]);
        c2[a] = saturate(Q.fitted[a] + h2[a]);
        const int32_t origC1 = a == 0 ? curve.c1y : curve.c1x;
        const int32_t origC2 = cubic ? (a == 0 ? curve.c2y : curve.c2x) : origC1;
        // A curve monotone on this axis stays so: its controls stay between its anchors.
        if (monotone(P.orig[a], origC1, origC2, Q.orig[a])) {
            c1[a] = clampBetween(c1[a], P.fitted[a], Q.fitted[a]);
            c2[a] = clampBetween(c2[a], P.fitted[a], Q.fitted[a]);
        }
    }
    const int32_t off = s->outputOffset;
    curve.c1y = saturate(int64_t(c1[0]) + off);
    curve.c1x = saturate(int64_t(c1[1]) + off);
    if (cubic) {
        curve.c2y = saturate(int64_t(c2[0]) + off);
        curve.c2x = saturate(int64_t(c2[1]) + off);
    }
}

} // namespace

// ---- stem fitting

void fitHint(Glyph& g, int32_t axis)
{
    const fsSHr* s = g.scaler;
    const fsSHrRounder& coarse = s->coarse[axis];
    const fsSHrRounder& fine = s->fine[axis];
    for (int32_t n = 0; n < g.stemCount[axis]; ++n) {
        Stem& st = g.stems[axis][g.order[axis][n]];
        Edge& lo = st.edge[0];
        Edge& hi = st.edge[1];
        const bool realStem = lo.position < hi.position && (lo.kind & kEdgeNoOutline) == 0
                              && (hi.kind & kEdgeNoOutline) == 0;
        // An edge that nothing attached to has no outline: it joins the other edge.
        if (lo.attached == 0 && (lo.kind & kEdgeNoOutline) == 0) {
            lo.kind |= kEdgeNoOutline;
            lo.position = hi.position;
        }
        if (hi.attached == 0 && (hi.kind & kEdgeNoOutline) == 0) {
            hi.kind |= kEdgeNoOutline;
            hi.position = lo.position;
        }
        int32_t width;
        if (lo.position == hi.position) {
            lo.fitted = fsSHrRound(&coarse, scaleTruncated(g, axis, lo.position));
            width = 0;
        } else if (!lo.skeleton || !hi.skeleton) {
            lo.fitted = fsSHrRound(&coarse, scaleTruncated(g, axis, lo.position));
            const int32_t upper = fsSHrRound(&coarse, scaleTruncated(g, axis, hi.position));
            width = saturate(int64_t(upper) - lo.fitted);
        } else {
            const int32_t w = scaleTruncated(g, axis, int64_t(hi.position) - lo.position);
            const int64_t off = int64_t(s->standardWidth[axis]) - w;
            width = (off < 0 ? -off : off) > fine.half ? fsSHrRound(&fine, w)
                                                       : s->roundedStandardWidth[axis];
            width = width < fine.step ? fine.step : width;
            const int64_t middle = lo.position + (int64_t(hi.position) - lo.position) / 2;
            lo.fitted =
                fsSHrRound(&coarse, saturate(int64_t(scaleTruncated(g, axis, middle)) - width / 2));
        }
        // A stem keeps at least one fine step at every size.
        if (realStem && lo.position < hi.position && width < fine.step)
            width = fine.step;
        hi.fitted = saturate(int64_t(lo.fitted) + width);
    }

    // Stems that touch, share an edge or contain one another in font units keep that relation.
    const int32_t count = g.stemCount[axis];
    for (int32_t i = 0; i < count; ++i) {
        const Stem& a = g.stems[axis][g.order[axis][i]];
        for (int32_t j = i + 1; j < count; ++j) {
            Stem& b = g.stems[axis][g.order[axis][j]];
            // Only stems that meet in font units are partners (an emptied edge may have moved,
            // so the list is not taken as sorted here).
            if (b.edge[0].position > a.edge[1].position || a.edge[0].position > b.edge[1].position)
                continue;
            const int32_t original = relation(a.edge[0].position, a.edge[1].position,
                                              b.edge[0].position, b.edge[1].position);
            const int32_t fitted =
                relation(a.edge[0].fitted, a.edge[1].fitted, b.edge[0].fitted, b.edge[1].fitted);
            if (original != fitted)
                restoreRelation(g, axis, a, b, original);
        }
    }
}

// ---- output

void placePoint(Glyph& g, int32_t axis, Point& p)
{
    const int32_t c = p.orig[axis];
    const int16_t lowLimit = p.lowLimit[axis];
    const int16_t highLimit = p.highLimit[axis];
    switch (p.state[axis]) {
    case kOnEdge:
    case kSkelExact:
    case kSkelNear:
        p.fitted[axis] = edgeOf(g, axis, p.edge[axis]).fitted;
        return;
    case kBounded1: {
        int16_t ref = p.edge[axis];
        const bool refBelow = edgeOf(g, axis, ref).position <= c;
        const int16_t sameSide = refBelow ? lowLimit : highLimit;
        const int16_t otherSide = refBelow ? highLimit : lowLimit;
        if (sameSide != kNoEdge) {
            const int32_t lp = edgeOf(g, axis, sameSide).position;
            const int32_t rp = edgeOf(g, axis, ref).position;
            if (refBelow ? lp > rp : lp < rp)
                ref = sameSide;
        }
        if (otherSide != kNoEdge)
            p.fitted[axis] = refBelow ? between(g, axis, c, ref, otherSide)
                                      : between(g, axis, c, otherSide, ref);
        else
            p.fitted[axis] = shifted(g, axis, c, ref);
        return;
    }
    case kBounded2:
    case kInside: {
        int16_t low = p.low[axis];
        int16_t high = p.high[axis];
        if (lowLimit != kNoEdge
            && edgeOf(g, axis, lowLimit).position > edgeOf(g, axis, low).position)
            low = lowLimit;
        if (highLimit != kNoEdge
            && edgeOf(g, axis, highLimit).position < edgeOf(g, axis, high).position)
            high = highLimit;
        p.fitted[axis] = between(g, axis, c, low, high);
        return;
    }
    default: // unbounded: the limits alone
        if (lowLimit != kNoEdge && highLimit != kNoEdge)
            p.fitted[axis] = between(g, axis, c, lowLimit, highLimit);
        else if (lowLimit != kNoEdge || highLimit != kNoEdge)
            p.fitted[axis] = shifted(g, axis, c, lowLimit != kNoEdge ? lowLimit : highLimit);
        else
            p.fitted[axis] = p.plain[axis];
        return;
    }
}

void writeOut(Glyph& g, tagCgOutline* target)
{
    const int32_t off = g.scaler->outputOffset;
    for (uint32_t c = 0; c < g.contourCount; ++c) {
        const Contour& k = g.contours[c];
        tagCgPoint* pts = fgOutGetArray(target, c);
        if (pts == nullptr || k.size == 0)
            continue;
        for (uint32_t i = 0; i < k.size; ++i) {
            // The closing repeat takes the first point's place, so the ring stays closed.
            const uint32_t ringIndex = i < k.ring ? i : 0;
            const Point& Q = g.points[k.first + ringIndex];
            tagCgPoint& out = pts[i];
            // A curve runs from the ring point before it; a contour's first point only moves.
            if (i > 0 && (out.type == kGlPtCubic || out.type == kGlPtQuadratic))
                fitCurve(g, g.points[k.first + i - 1], Q, out);
            out.x = saturate(int64_t(Q.fitted[1]) + off);
            out.y = saturate(int64_t(Q.fitted[0]) + off);
        }
    }
}

int32_t copyOutline(tagCgOutline* from, tagCgOutline* to)
{
    fgOutClear(to);
    for (uint32_t c = 0; c < from->contourCount; ++c) {
        const int32_t target = fgOutAddContour(to);
        const uint32_t n = fgOutSize(from, c);
        const tagCgPoint* pts = fgOutGetArray(from, c);
        for (uint32_t i = 0; i < n; ++i) {
            const tagCgPoint point = pts[i];
            const int32_t error =
                fgOutInsertPoint(to, uint32_t(target), 0xFFFFFFFF, &point, nullptr);
            if (error != kFgErrNone)
                return error;
        }
    }
    return kFgErrNone;
}

} // namespace fsshr
