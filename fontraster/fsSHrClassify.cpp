#include "fontraster/CgOutline.h"
#include "fontraster/ffSH.h"
#include "fontraster/fsSHrGlyph.h"

namespace fsshr {

namespace {

int8_t signOf(int64_t v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// A tangent nearly parallel to an axis (the smaller component under 7/80 of the larger) counts
// as parallel to it.
void straighten(int64_t& dx, int64_t& dy)
{
    const int64_t ax = dx < 0 ? -dx : dx;
    const int64_t ay = dy < 0 ? -dy : dy;
    if (ay * 80 < ax * 7)
        dy = 0;
    else if (ax * 80 < ay * 7)
        dx = 0;
}

const tagCgPoint* pointsOf(tagCgOutline* outline, uint32_t contour)
{
    tagCgPoint* direct = fgOutGetArray(outline, contour);
    return direct;
}

// The tangents into and out of ring point i of a contour, through the control points of the
// curves that arrive and leave there.
void tangents(const tagCgPoint* pts, const Contour& c, uint32_t i, int64_t in[2], int64_t out[2])
{
    const uint32_t m = c.ring;
    const tagCgPoint& p = pts[i];
    const tagCgPoint& prev = pts[(i + m - 1) % m];
    const tagCgPoint& next = pts[(i + 1) % m];
    // The segment arriving at point 0 is the closing one; without it a straight line.
    const tagCgPoint* arriving = i > 0 ? &pts[i] : (c.closed ? &pts[c.size - 1] : nullptr);
    const tagCgPoint* leaving = i + 1 < c.size ? &pts[i + 1] : nullptr;

    int64_t fromX = prev.x, fromY = prev.y;
    if (arriving != nullptr && arriving->type == kGlPtCubic
        && (arriving->c2x != p.x || arriving->c2y != p.y)) {
        fromX = arriving->c2x;
        fromY = arriving->c2y;
    } else if (arriving != nullptr && arriving->type == kGlPtQuadratic
               && (arriving->c1x != p.x || arriving->c1y != p.y)) {
        fromX = arriving->c1x;
        fromY = arriving->c1y;
    }
    int64_t toX = next.x, toY = next.y;
    if (leaving != nullptr && (leaving->type == kGlPtCubic || leaving->type == kGlPtQuadratic)
        && (leaving->c1x != p.x || leaving->c1y != p.y)) {
        toX = leaving->c1x;
        toY = leaving->c1y;
    }
    in[0] = p.x - fromX;
    in[1] = p.y - fromY;
    out[0] = toX - p.x;
    out[1] = toY - p.y;
    straighten(in[0], in[1]);
    straighten(out[0], out[1]);
}

// Twice the signed area of the glyph's rings: positive when the outer contours run
// counter-clockwise, which the side rule of the attachment assumes. Only its sign is used, so
// a floating sum serves and cannot overflow.
double orientation(const Glyph& g)
{
    double area = 0;
    for (uint32_t c = 0; c < g.contourCount; ++c) {
        const Contour& k = g.contours[c];
        for (uint32_t i = 0; i < k.ring; ++i) {
            const Point& p = g.points[k.first + i];
            const Point& q = g.points[k.first + (i + 1) % k.ring];
            area += double(p.orig[1]) * q.orig[0] - double(q.orig[1]) * p.orig[0];
        }
    }
    return area;
}

// Bit i of the result is stem i of the store: bit 7 of mask byte 0 first.
uint64_t activeStems(const fStemGroup& record)
{
    uint64_t active = 0;
    for (int32_t i = 0; i < kStemMax; ++i) {
        if ((record.mask[i / 8] >> (7 - i % 8)) & 1)
            active |= uint64_t(1) << i;
    }
    return active;
}

void attach(Glyph& g, int32_t axis, Point& p, int16_t ref, uint8_t state)
{
    p.state[axis] = state;
    p.edge[axis] = ref;
    Edge& e = edgeOf(g, axis, ref);
    if (e.attached < 0xFFFF)
        ++e.attached;
    Stem& st = g.stems[axis][ref / 2];
    const int32_t other = p.orig[1 - axis];
    st.min = other < st.min ? other : st.min;
    st.max = other > st.max ? other : st.max;
}

} // namespace

// ---- stems

void buildStems(Glyph& g)
{
    const ffSH* h = g.hints;
    for (int32_t a = 0; a < 2; ++a) {
        const int32_t first = a == 0 ? 0 : g.stemCount[0];
        for (int32_t k = 0; k < g.stemCount[a]; ++k) {
            Stem& s = g.stems[a][k];
            const fStem& src = h->stems[first + k];
            s.index = uint16_t(first + k);
            s.min = INT32_MAX;
            s.max = INT32_MIN;
            Edge& lo = s.edge[0];
            Edge& hi = s.edge[1];
            lo.position = src.position;
            if (src.width >= 0) {
                hi.position = saturate(int64_t(src.position) + src.width);
                lo.kind = 0;
                hi.kind = kEdgeUpper;
            } else {
                // An edge hint: one edge at the position, the other without outline.
                hi.position = src.position;
                lo.kind = src.width == kStemEdgeWidth ? 0 : kEdgeNoOutline;
                hi.kind = src.width == kStemEdgeWidth ? uint16_t(kEdgeUpper | kEdgeNoOutline)
                                                      : uint16_t(kEdgeUpper);
            }
            g.order[a][k] = uint8_t(k);
        }
        // List A: by lower edge, then upper edge (insertion sort: at most 64 stems).
        uint8_t* list = g.order[a];
        const Stem* stems = g.stems[a];
        for (int32_t i = 1; i < g.stemCount[a]; ++i) {
            const uint8_t moving = list[i];
            int32_t j = i;
            auto after = [&](uint8_t x, uint8_t y) {
                const Stem& sx = stems[x];
                const Stem& sy = stems[y];
                if (sx.edge[0].position != sy.edge[0].position)
                    return sx.edge[0].position > sy.edge[0].position;
                return sx.edge[1].position > sy.edge[1].position;
            };
            while (j > 0 && after(list[j - 1], moving)) {
                list[j] = list[j - 1];
                --j;
            }
            list[j] = moving;
        }
    }
}

// ---- points

void buildPoints(Glyph& g)
{
    tagCArray* groups = &g.hints->groups.base.base;
    const uint32_t groupCount = groups->count;
    const fStemGroup* records = reinterpret_cast<const fStemGroup*>(groups->vt->get_array(groups));
    uint32_t nextGroup = 0;
    // Counter records lead the array; they do not switch stems.
    while (nextGroup < groupCount && records[nextGroup].contour < 0)
        ++nextGroup;
    uint64_t active = nextGroup < groupCount ? 0 : ~uint64_t(0);

    uint32_t n = 0;
    for (uint32_t c = 0; c < g.contourCount; ++c) {
        Contour& k = g.contours[c];
        const tagCgPoint* pts = pointsOf(g.outline, c);
        k.first = n;
        k.size = fgOutSize(g.outline, c);
        k.closed = k.size >= 2 && pts[k.size - 1].x == pts[0].x && pts[k.size - 1].y == pts[0].y;
        k.ring = k.closed ? k.size - 1 : k.size;
        for (uint32_t i = 0; i < k.ring; ++i, ++n) {
            while (nextGroup < groupCount
                   && (uint32_t(records[nextGroup].contour) < c
                       || (uint32_t(records[nextGroup].contour) == c
                           && uint32_t(records[nextGroup].point) == i)))
                active = activeStems(records[nextGroup++]);
            Point& p = g.points[n];
            p.orig[0] = pts[i].y;
            p.orig[1] = pts[i].x;
            p.active = active;
            int64_t in[2], out[2];
            tangents(pts, k, i, in, out);
            for (int32_t a = 0; a < 2; ++a) {
                p.plain[a] = scaleRounded(g, a, p.orig[a]);
                p.fitted[a] = p.plain[a];
                p.state[a] = kFree;
                p.edge[a] = p.low[a] = p.high[a] = kNoEdge;
                p.lowLimit[a] = p.highLimit[a] = kNoEdge;
                // The travel along the stem's edge tells its side: along +x on a lower edge of
                // a horizontal stem, along -y on a lower edge of a vertical one.
                const int32_t along = a == 0 ? 0 : 1;
                const int32_t sum = signOf(in[along]) + signOf(out[along]);
                p.sign[a] = int8_t(a == 0 ? signOf(sum) : -signOf(sum));
                // The travel across the edge stops or turns here.
                const int64_t din = in[1 - along];
                const int64_t dout = out[1 - along];
                p.extremum[a] = din == 0 || (din < 0 && dout >= 0) || (din > 0 && dout <= 0);
            }
        }
    }
    if (orientation(g) < 0) {
        for (uint32_t i = 0; i < g.pointCount; ++i) {
            g.points[i].sign[0] = int8_t(-g.points[i].sign[0]);
            g.points[i].sign[1] = int8_t(-g.points[i].sign[1]);
        }
    }
}

// ---- attachment

// Points on an edge of their own side: a point that travels along a lower edge attaches to the
// nearest lower edge at its coordinate; one near such an edge is marked as near.
void attachDirect(Glyph& g, int32_t axis)
{
    const int32_t tolerance = g.scaler->nearTolerance;
    for (uint32_t i = 0; i < g.pointCount; ++i) {
        Point& p = g.points[i];
        if (p.state[axis] != kFree && p.state[axis] != kNear)
            continue;
        if (p.state[1 - axis] >= kFree && !p.extremum[axis])
            continue;
        if (p.sign[axis] == 0)
            continue;
        const int32_t side = p.sign[axis] > 0 ? 0 : 1;
        const int32_t c = p.orig[axis];
        int16_t exact = kNoEdge;
        int16_t near = kNoEdge;
        int64_t nearDistance = INT64_MAX;
        for (int32_t k = 0; k < g.stemCount[axis]; ++k) {
            const Stem& s = g.stems[axis][k];
            const Edge& e = s.edge[side];
            if (!activeAt(p, s) || (e.kind & kEdgeNoOutline) != 0)
                continue;
            const int64_t d = int64_t(e.position) - c;
            if (d == 0 && exact == kNoEdge)
                exact = edgeRef(k, side);
            const int64_t ad = d < 0 ? -d : d;
            if (ad <= tolerance && ad < nearDistance) {
                nearDistance = ad;
                near = edgeRef(k, side);
            }
        }
        if (exact != kNoEdge) {
            attach(g, axis, p, exact, kOnEdge);
        } else if (near != kNoEdge) {
            p.state[axis] = kNear;
            p.edge[axis] = near;
        }
    }
}

// Stems no wider than one and a half standard widths are fitted as stems (width snapped, both
// edges together); wider ones lose their points to the skeleton pass and have their edges
// rounded one by one. Points inside a stem's span and extent move with both its edges.
void defineEndoSkeletons(Glyph& g, int32_t axis)
{
    const fsSHr* s = g.scaler;
    const int32_t zone = s->zones[s->cachedClass][axis];
    const int64_t limit = int64_t(zone) + zone / 2;
    for (int32_t k = 0; k < g.stemCount[axis]; ++k) {
        Stem& st = g.stems[axis][k];
        const int64_t width = int64_t(st.edge[1].position) - st.edge[0].position;
        const bool qualifies = width <= limit;
        st.edge[0].skeleton = st.edge[1].skeleton = qualifies ? 1 : 0;
    }
    for (uint32_t i = 0; i < g.pointCount; ++i) {
        Point& p = g.points[i];
        const int32_t c = p.orig[axis];
        if (p.state[axis] == kOnEdge) {
            if (!g.stems[axis][p.edge[axis] / 2].edge[0].skeleton)
                p.state[axis] = kSkelExact;
            continue;
        }
        if (p.state[axis] < kBounded2)
            continue;
        for (int32_t k = 0; k < g.stemCount[axis]; ++k) {
            const Stem& st = g.stems[axis][k];
            if (!st.edge[0].skeleton || !activeAt(p, st))
                continue;
            const int32_t other = p.orig[1 - axis];
            if (st.edge[0].position < c && c < st.edge[1].position && st.min <= other
                && other <= st.max) {
                p.state[axis] = kInside;
                p.low[axis] = edgeRef(k, 0);
                p.high[axis] = edgeRef(k, 1);
                break;
            }
        }
    }
}

// Points still unclassified take a usable edge of a wide stem within one font unit.
void findExoSkeletons(Glyph& g, int32_t axis)
{
    for (uint32_t i = 0; i < g.pointCount; ++i) {
        Point& p = g.points[i];
        if (p.state[axis] != kFree)
            continue;
        const int32_t c = p.orig[axis];
        int16_t best = kNoEdge;
        int64_t bestDistance = 65;
        for (int32_t k = 0; k < g.stemCount[axis]; ++k) {
            const Stem& st = g.stems[axis][k];
            if (st.edge[0].skeleton || !activeAt(p, st))
                continue;
            for (int32_t side = 0; side < 2; ++side) {
                const Edge& e = st.edge[side];
                if ((e.kind & kEdgeNoOutline) != 0)
                    continue;
                const int64_t d = int64_t(e.position) - c;
                const int64_t ad = d < 0 ? -d : d;
                if (ad < bestDistance) {
                    bestDistance = ad;
                    best = edgeRef(k, side);
                }
            }
        }
        if (best != kNoEdge)
            attach(g, axis, p, best, bestDistance == 0 ? kSkelExact : kSkelNear);
    }
}

// ---- bounds and limits

// The nearest edges of active stems at or below and above the point bound it.
void interpolateSetUp(Glyph& g, int32_t axis)
{
    for (uint32_t i = 0; i < g.pointCount; ++i) {
        Point& p = g.points[i];
        if (p.state[axis] < kBounded2 || p.state[axis] == kInside)
            continue;
        const int32_t c = p.orig[axis];
        int16_t low = kNoEdge, high = kNoEdge;
        int32_t lowPos = INT32_MIN, highPos = INT32_MAX;
        for (int32_t k = 0; k < g.stemCount[axis]; ++k) {
            const Stem& st = g.stems[axis][k];
            if (!activeAt(p, st))
                continue;
            for (int32_t side = 0; side < 2; ++side) {
                const int32_t pos = st.edge[side].position;
                if (pos <= c && (low == kNoEdge || pos > lowPos)) {
                    low = edgeRef(k, side);
                    lowPos = pos;
                }
                if (pos > c && (high == kNoEdge || pos < highPos)) {
                    high = edgeRef(k, side);
                    highPos = pos;
                }
            }
        }
        if (low != kNoEdge && high != kNoEdge) {
            p.state[axis] = kBounded2;
            p.low[axis] = low;
            p.high[axis] = high;
        } else if (low != kNoEdge || high != kNoEdge) {
            p.state[axis] = kBounded1;
            p.edge[axis] = low != kNoEdge ? low : high;
        }
    }
}

// Limits: the nearest stem above (its lower edge) and below (its upper edge) whose extent on
// the other axis covers the point, whether or not a mask made it active here.
void findLimitStems(Glyph& g, int32_t axis)
{
    for (uint32_t i = 0; i < g.pointCount; ++i) {
        Point& p = g.points[i];
        const int32_t c = p.orig[axis];
        const int32_t other = p.orig[1 - axis];
        const int32_t own = p.state[axis] < kBounded2 ? p.edge[axis] / 2 : -1;
        int32_t lowPos = INT32_MIN, highPos = INT32_MAX;
        for (int32_t k = 0; k < g.stemCount[axis]; ++k) {
            const Stem& st = g.stems[axis][k];
            if (k == own || st.min > other || st.max < other)
                continue;
            const Edge& below = st.edge[1];
            const Edge& above = st.edge[0];
            if ((above.kind & kEdgeNoOutline) == 0 && above.position > c
                && above.position < highPos) {
                highPos = above.position;
                p.highLimit[axis] = edgeRef(k, 0);
            }
            if ((below.kind & kEdgeNoOutline) == 0 && below.position < c
                && below.position > lowPos) {
                lowPos = below.position;
                p.lowLimit[axis] = edgeRef(k, 1);
            }
        }
    }
}

} // namespace fsshr
