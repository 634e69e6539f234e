/*
 * Turns loose road-side points into the vertices of a wall and hands them once to the strip shape
 * that draws them. Points are first sorted into two sides by their position relative to the centre
 * path, each side is ordered and closed, then cut into runs, and each run becomes vertices. The
 * sorted sides and runs hold pointers into the caller's point vector, so that vector must not
 * change while a strip is being made. Only create touches the object; the other steps are static
 * and share no state.
 */
#include "course/model/cPathWall.h"

#include <algorithm>
#include <cmath>

#include "engine/database/sState.h"

using _sSerial::_sVector3d;
using _sSerial::_sVertexP;

namespace {

constexpr float kBelow = 30.0f;
constexpr float kAbove = 80.0f;
constexpr float kNoCheckGap2 = 400.0f;     // gaps under 20 units never break a run
constexpr float kBreakGap2 = 40000.0f;     // gaps over 200 units always do
constexpr float kProbeStep = 3.0f;         // the gap is probed every 3 units
constexpr float kCentreNear2 = 10.0f;      // a probe this near the centre line breaks the run

float flat2(const _sVector3d& a, const _sVector3d& b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// The first centre point of smallest horizontal distance.
uint32_t nearestCentre(const _sVector3d& p, const std::vector<_sVector3d>& centre, float* d2)
{
    // Reads centre[0] unconditionally, so callers must rule out an empty centre path. The strict
    // comparison below keeps the lowest index on a tie, which makes the sorting of side points
    // repeatable.
    uint32_t best = 0;
    float bestD = flat2(p, centre[0]);
    for (uint32_t k = 1; k < centre.size(); ++k) {
        const float d = flat2(p, centre[k]);
        if (d < bestD) {
            bestD = d;
            best = k;
        }
    }
    if (d2)
        *d2 = bestD;
    return best;
}

_sVertexP vertexAt(const _sVector3d& p, float dy)
{
    _sVertexP v;
    v.position = {p.x, p.y + dy, p.z};
    return v;
}

} // namespace

std::vector<std::vector<const _sVector3d*>>
cPathWall::cutRuns(const Side& side, const std::vector<_sVector3d>& centre)
{
    std::vector<std::vector<const _sVector3d*>> runs;
    std::vector<const _sVector3d*> run;
    // The stored index is not used for cutting; only the order of the side matters here.
    for (const auto& [index, point] : side) {
        const _sVector3d& P = *point;
        bool cut = false;
        if (!run.empty()) {
            const _sVector3d& Q = *run.back();
            const float g2 = flat2(Q, P);
            if (g2 > kBreakGap2) {
                cut = true;
            } else if (g2 >= kNoCheckGap2) {
                // The gap is at least 20 units at this point, so the division by g is never by
                // zero. For g = 30 the step in t is 0.1, which probes 3, 6, 9 units and so on from
                // P towards Q.
                const float g = std::sqrt(g2);
                for (float t = kProbeStep / g; t < 1.0f && !cut; t += kProbeStep / g) {
                    const _sVector3d X = P * (1.0f - t) + Q * t;
                    float d2 = 0.0f;
                    nearestCentre(X, centre, &d2);
                    cut = d2 < kCentreNear2;
                }
            }
        }
        if (cut) {
            // A run of one point spans no panel and is dropped, but the point that caused the cut
            // still starts the next run.
            if (run.size() >= 2)
                runs.push_back(run);
            run.clear();
        }
        run.push_back(point);
    }
    if (run.size() >= 2)
        runs.push_back(run);
    return runs;
}

int cPathWall::sideOf(const _sVector3d& s, const std::vector<_sVector3d>& centre)
{
    const uint32_t k = nearestCentre(s, centre, nullptr);
    const _sVector3d& c = centre[k];
    const _sVector3d& d = centre[(k + 1) % centre.size()];
    // This is the y part of a cross product. With c at the origin and d one unit along +z, a point
    // at x = -1 gives v = 1 and side 1, while x = 1 gives -1 and side 0. A point exactly on the
    // line goes to side 0.
    const float v = (d.x - c.x) * (s.z - c.z) - (d.z - c.z) * (s.x - c.x);
    return v > 0.0f ? 1 : 0;
}

void cPathWall::appendStrip(const std::vector<_sVector3d>& sidePoints,
                            const std::vector<_sVector3d>& centre, std::vector<_sVertexP>& out)
{
    const size_t n = centre.size();
    if (n == 0)
        return;
    Side sides[2];
    for (const _sVector3d& s : sidePoints) {
        const uint32_t k = nearestCentre(s, centre, nullptr);
        Side& side = sides[sideOf(s, centre)];
        // Ordered by index, equal indices in insertion order: insert after the last equal one.
        const auto at = std::upper_bound(side.begin(), side.end(), k,
                                         [](uint32_t key, const auto& e) { return key < e.first; });
        side.insert(at, {k, &s});
    }
    for (Side& side : sides) {
        // A lone point makes no wall, closed or not.
        if (side.size() < 2)
            continue;
        // The side ends with its first point again, under its largest index.
        const auto first = side.front().second;
        side.push_back({side.back().first, first});
    }
    for (const Side& side : sides)
        for (const auto& run : cutRuns(side, centre)) {
            // The first and last vertices of a run are doubled, so a run of r points gives 2r + 2
            // vertices: 3 points give 8. The even count keeps the winding of the following run
            // unchanged.
            out.push_back(vertexAt(*run.front(), -kBelow));
            for (const _sVector3d* p : run) {
                out.push_back(vertexAt(*p, -kBelow));
                out.push_back(vertexAt(*p, kAbove));
            }
            out.push_back(vertexAt(*run.back(), kAbove));
        }
}

void cPathWall::create(const std::vector<_sVector3d>& sidePoints,
                       const std::vector<_sVector3d>& centrePoints)
{
    appendStrip(sidePoints, centrePoints, aVertex);
    if (pState)
        return;
    morvane::Object* made = _sSerial::_sState::_create();
    // pState also marks the shape as built. When the cast fails it stays null and the new object
    // is released, so a later call tries again.
    pState = _sSerial::_sState::dynamicCast(made);
    if (!pState) {
        if (made)
            made->unlink();
        return;
    }
    cUserResource::initialize(aVertex, pState);
    model.initialize(pShapeHeader);
    model.setWorldMatrix(_sSerial::_sMatrix34::unit);
}
