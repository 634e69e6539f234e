// A course from its description: the centre line from the plan, the heights, the road mesh with
// its areas, the side, record and lamp data along it.
#include "tools/coursegen/CourseGen.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "course/RoadFile.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace coursegen {
namespace {

constexpr double kPI = 3.14159265358979323846;
constexpr double kSUBSTEP = 0.05; // metres of the plan's integration
constexpr int kCURVATURE_SMOOTHING = 5; // rows on either side
constexpr double kFULL_BANK_RADIUS = 15.0;
constexpr double kKERB_RADIUS = 40.0;   // kerbs on the inner lane of tighter corners
constexpr double kCORNER_RADIUS = 150.0; // a corner of the corner-segment file
constexpr double kRECORD_SHIFT = 2.5;   // the record line's reach toward a corner's inside
constexpr double kTAPER = 20.0;         // metres over which the loop's gentler grade blends in
constexpr float kAREA_OVERLAP = 0.25f;  // metres by which neighbouring areas overlap

struct Row
{
    double x, z;   // centre
    double fx, fz; // unit heading
};

struct Plan
{
    std::vector<Row> rows;
    double length = 0.0; // of the whole plan
};

// Integrates the plan and samples it every kSTEP metres. The heading angle turns right as it
// grows (right of (cos a, sin a) is (-sin a, cos a)), so a left turn lowers it.
Plan integrate(const CourseDescription& d)
{
    std::vector<PlanPiece> pieces = d.plan;
    const double wanted = d.closed ? double(d.points) * kSTEP : double(d.points - 1) * kSTEP;
    if (!d.closed && !pieces.empty()) {
        double used = 0.0;
        for (size_t i = 0; i + 1 < pieces.size(); ++i)
            used += pieces[i].length;
        pieces.back().length = float(std::max(0.0, wanted - used));
    }
    Plan plan;
    double x = 0.0, z = 0.0, angle = 0.0, s = 0.0;
    auto sample = [&] { plan.rows.push_back({x, z, std::cos(angle), std::sin(angle)}); };
    sample();
    // Substeps end exactly on the sample marks, so the points lie kSTEP apart along the plan.
    for (const PlanPiece& piece : pieces) {
        const double curvature = piece.length > 0.0f
                                     ? -double(piece.turnDegrees) * kPI / 180.0 / piece.length
                                     : 0.0;
        double remaining = piece.length;
        while (remaining > 1e-9 && int(plan.rows.size()) < d.points) {
            const double mark = double(plan.rows.size()) * kSTEP;
            const double ds = std::min({kSUBSTEP, remaining, mark - s});
            const double turn = curvature * ds;
            x += ds * std::cos(angle + turn / 2);
            z += ds * std::sin(angle + turn / 2);
            angle += turn;
            s += ds;
            remaining -= ds;
            if (s >= mark - 1e-9)
                sample();
        }
    }
    plan.length = s;
    while (int(plan.rows.size()) < d.points)
        plan.rows.push_back({x, z, std::cos(angle), std::sin(angle)});
    return plan;
}

// Signed curvature per row (positive turning left), smoothed over a few rows.
std::vector<float> curvatures(const std::vector<Row>& rows, bool closed)
{
    const int n = int(rows.size());
    auto at = [&](int i) { return closed ? ((i % n) + n) % n : std::clamp(i, 0, n - 1); };
    std::vector<double> raw(static_cast<size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        const Row& a = rows[size_t(at(i - 1))];
        const Row& b = rows[size_t(at(i + 1))];
        // Left of (fx, fz) is (fz, -fx): the turn toward it is positive.
        const double cross = a.fz * b.fx - a.fx * b.fz;
        const double dot = a.fx * b.fx + a.fz * b.fz;
        const int span = closed ? 2 : at(i + 1) - at(i - 1);
        raw[size_t(i)] = span > 0 ? std::atan2(cross, dot) / (span * kSTEP) : 0.0;
    }
    std::vector<float> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        double sum = 0.0;
        for (int k = -kCURVATURE_SMOOTHING; k <= kCURVATURE_SMOOTHING; ++k)
            sum += raw[size_t(at(i + k))];
        out[size_t(i)] = float(sum / (2 * kCURVATURE_SMOOTHING + 1));
    }
    return out;
}

// Where the centre polyline passes over itself (the first such place), as path positions.
Crossing findCrossing(const std::vector<Row>& rows, bool closed)
{
    const int n = int(rows.size());
    const int segments = closed ? n : n - 1;
    for (int i = 0; i < segments; ++i) {
        const Row& a0 = rows[size_t(i)];
        const Row& a1 = rows[size_t((i + 1) % n)];
        for (int j = i + 10; j < segments; ++j) {
            if (closed && j + 10 > i + n)
                continue;
            const Row& b0 = rows[size_t(j)];
            const Row& b1 = rows[size_t((j + 1) % n)];
            const double rx = a1.x - a0.x, rz = a1.z - a0.z;
            const double sx = b1.x - b0.x, sz = b1.z - b0.z;
            const double denom = rx * sz - rz * sx;
            if (std::fabs(denom) < 1e-12)
                continue;
            const double qx = b0.x - a0.x, qz = b0.z - a0.z;
            const double t = (qx * sz - qz * sx) / denom;
            const double u = (qx * rz - qz * rx) / denom;
            if (t >= 0.0 && t < 1.0 && u >= 0.0 && u < 1.0)
                return {float(i + t), float(j + u)};
        }
    }
    return {};
}

// Heights of the centre points. A climb rises evenly but for the loop between a crossing's two
// positions, whose grade is set so that the upper road passes exactly `clearance` over the lower.
std::vector<double> heights(const CourseDescription& d, const Crossing& crossing)
{
    const int n = d.points;
    std::vector<double> h(static_cast<size_t>(n), 0.0);
    auto addBumps = [&] {
        for (const Bump& b : d.bumps)
            for (int i = std::max(b.first, 0); i <= b.last && i < n; ++i) {
                const double rise = i <= b.crest ? double(i - b.first) / std::max(b.crest - b.first, 1)
                                                 : double(b.last - i) / std::max(b.last - b.crest, 1);
                h[size_t(i)] += b.height * rise;
            }
    };
    if (d.profile == Profile::Waves) {
        for (int i = 0; i < n; ++i)
            h[size_t(i)] = d.climb * 0.5 * (1.0 - std::cos(4.0 * kPI * (i - d.waveTrough) / n));
        addBumps();
        return h;
    }
    const bool bridge = crossing.lower >= 0.0f && d.clearance > 0.0f;
    const double s1 = crossing.lower * kSTEP, s2 = crossing.upper * kSTEP;
    // Grade weight 1 + a * b(s), b 1 between the crossing positions with cosine tapers.
    auto bump = [&](double s) {
        if (!bridge)
            return 0.0;
        if (s >= s1 && s <= s2)
            return 1.0;
        const double off = s < s1 ? s1 - s : s - s2;
        return off >= kTAPER ? 0.0 : 0.5 * (1.0 + std::cos(kPI * off / kTAPER));
    };
    // W(s) = s + a * B(s): integrate B finely, then solve for a.
    const double length = double(n - 1) * kSTEP;
    const int fine = (n - 1) * 40;
    std::vector<double> B(size_t(fine) + 1, 0.0);
    const double ds = length / fine;
    for (int k = 1; k <= fine; ++k)
        B[size_t(k)] = B[size_t(k) - 1] + ds * 0.5 * (bump((k - 1) * ds) + bump(k * ds));
    auto Bat = [&](double s) {
        const double f = std::clamp(s / ds, 0.0, double(fine));
        const int k = std::min(int(f), fine - 1);
        return B[size_t(k)] + (B[size_t(k) + 1] - B[size_t(k)]) * (f - k);
    };
    double a = 0.0;
    if (bridge) {
        const double r = d.clearance / d.climb;
        const double D = s2 - s1;
        const double Bd = Bat(s2) - Bat(s1);
        a = (r * length - D) / (Bd - r * Bat(length));
    }
    const double total = length + a * Bat(length);
    for (int i = 0; i < n; ++i) {
        const double s = i * kSTEP;
        h[size_t(i)] = d.climb * (s + a * Bat(s)) / total;
    }
    addBumps();
    return h;
}

struct Vec3
{
    double x, y, z;
};
Vec3 sub(const Vec3& a, const Vec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double signedArea(const RoadVertex& v0, const RoadVertex& v1, const RoadVertex& v2)
{
    return roadfile::signedArea(v0.position, v1.position, v2.position);
}

uint16_t defaultAttribute(Band band)
{
    switch (band) {
    case kBAND_WALL: return uint16_t(roadfile::kATTR_WALL | roadfile::kKIND_WALL << 4 | 14);
    case kBAND_APRON: return uint16_t(roadfile::kKIND_APRON << 4 | 9);
    case kBAND_GUTTER: return uint16_t(roadfile::kKIND_GUTTER << 4 | 11);
    case kBAND_LANE: break;
    }
    return uint16_t(roadfile::kKIND_ROAD << 4);
}

bool inside(const float p[3], const float a[3], const float b[3], const float c[3])
{
    auto edge = [&](const float* e0, const float* e1) {
        return (e1[2] - e0[2]) * (p[0] - e0[0]) - (e1[0] - e0[0]) * (p[2] - e0[2]) >= 0.0f;
    };
    return edge(c, a) && edge(a, b) && edge(b, c);
}

// The areas: each kAREA_ROWS steps of road make a quadrilateral from the outer edges of their
// first and last rows, reaching kAREA_MARGIN beyond them, split in two triangles. Each plane is
// fitted to the group's vertices and lowered under the lowest control point of its patches (a
// patch lies within its control points), so the road of the group is on its side.
void addAreas(RoadMesh& mesh, const std::vector<Row>& rows, bool closed)
{
    const int n = int(rows.size());
    const int steps = closed ? n : n - 1;
    const int strips = kCOLUMNS - 1;
    auto vertex = [&](int row, int column) -> const RoadVertex& {
        return mesh.vertices[size_t((row % n) * kCOLUMNS + column)];
    };
    for (int r0 = 0; r0 < steps; r0 += kAREA_ROWS) {
        const int r1 = std::min(r0 + kAREA_ROWS, steps);
        float corner[4][3];
        const int ends[2] = {r0, r1};
        for (int e = 0; e < 2; ++e) {
            const Row& row = rows[size_t(ends[e] % n)];
            const RoadVertex& left = vertex(ends[e], 0);
            const RoadVertex& right = vertex(ends[e], kCOLUMNS - 1);
            const float rx = float(-row.fz) * kAREA_MARGIN, rz = float(row.fx) * kAREA_MARGIN;
            // Neighbouring groups overlap a little, so that no rounding leaves a gap on the row
            // between them; the ends of an open road get the whole margin.
            const bool end = !closed && (ends[e] == 0 || ends[e] == steps);
            const float along = (e == 0 ? -1.0f : 1.0f) * (end ? kAREA_MARGIN : kAREA_OVERLAP);
            const float ax = float(row.fx) * along, az = float(row.fz) * along;
            float* l = corner[e == 0 ? 0 : 3];
            float* r = corner[e == 0 ? 1 : 2];
            l[0] = left.position[0] - rx + ax, l[1] = left.position[1];
            l[2] = left.position[2] - rz + az;
            r[0] = right.position[0] + rx + ax, r[1] = right.position[1];
            r[2] = right.position[2] + rz + az;
        }
        // Least squares y = ax + bz + c over the group's vertices, centred for accuracy.
        double cx = 0, cz = 0, cy = 0;
        int count = 0;
        for (int r = r0; r <= r1; ++r)
            for (int c = 0; c < kCOLUMNS; ++c, ++count) {
                cx += vertex(r, c).position[0];
                cy += vertex(r, c).position[1];
                cz += vertex(r, c).position[2];
            }
        cx /= count, cy /= count, cz /= count;
        double sxx = 0, sxz = 0, szz = 0, sxy = 0, szy = 0;
        for (int r = r0; r <= r1; ++r)
            for (int c = 0; c < kCOLUMNS; ++c) {
                const double x = vertex(r, c).position[0] - cx;
                const double y = vertex(r, c).position[1] - cy;
                const double z = vertex(r, c).position[2] - cz;
                sxx += x * x, sxz += x * z, szz += z * z, sxy += x * y, szy += z * y;
            }
        const double det = sxx * szz - sxz * sxz;
        const double ga = det != 0.0 ? (sxy * szz - szy * sxz) / det : 0.0;
        const double gb = det != 0.0 ? (szy * sxx - sxy * sxz) / det : 0.0;
        double lowest = std::numeric_limits<double>::max();
        for (int r = r0; r < r1; ++r)
            for (int s = 0; s < strips; ++s)
                for (int t = 0; t < 2; ++t) {
                    const RoadTriangle& tri =
                        mesh.triangles[size_t(((r % n) * strips + s) * 2 + t)];
                    float p[3][3], nn[3][3], cp[roadfile::kCONTROL_POINTS][3];
                    for (int k = 0; k < 3; ++k)
                        for (int i = 0; i < 3; ++i) {
                            p[k][i] = mesh.vertices[size_t(tri.v[k])].position[i];
                            nn[k][i] = mesh.vertices[size_t(tri.v[k])].normal[i];
                        }
                    roadfile::patchControlPoints(p, nn, cp);
                    for (const auto& q : cp)
                        lowest = std::min(lowest, q[1] - cy - ga * (q[0] - cx) - gb * (q[2] - cz));
                }
        const double c0 = cy + lowest - kPLANE_MARGIN; // plane: y = ga (x - cx) + gb (z - cz) + c0
        const double norm = std::sqrt(ga * ga + 1.0 + gb * gb);
        const float plane[4] = {float(-ga / norm), float(1.0 / norm), float(-gb / norm),
                                float((ga * cx + gb * cz - c0) / norm)};
        const int halves[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (const auto& half : halves) {
            RoadArea area;
            std::copy(plane, plane + 4, area.plane);
            for (int k = 0; k < 3; ++k)
                std::copy(corner[half[k]], corner[half[k]] + 3, area.corner[k]);
            const double orientation =
                (area.corner[1][2] - area.corner[0][2]) * (area.corner[2][0] - area.corner[1][0])
                - (area.corner[1][0] - area.corner[0][0]) * (area.corner[2][2] - area.corner[1][2]);
            if (orientation < 0.0)
                for (int i = 0; i < 3; ++i)
                    std::swap(area.corner[1][i], area.corner[2][i]);
            // The start: the group's lane triangle nearest the area's middle, inside it.
            float middle[3] = {0, 0, 0};
            for (int k = 0; k < 3; ++k)
                for (int i = 0; i < 3; ++i)
                    middle[i] += area.corner[k][i] / 3.0f;
            double best = std::numeric_limits<double>::max();
            for (int r = r0; r < r1; ++r)
                for (int s = 3; s < 7; ++s)
                    for (int t = 0; t < 2; ++t) {
                        const int index = ((r % n) * strips + s) * 2 + t;
                        const RoadTriangle& tri = mesh.triangles[size_t(index)];
                        float centroid[3] = {0, 0, 0};
                        for (int k = 0; k < 3; ++k)
                            for (int i = 0; i < 3; ++i)
                                centroid[i] += mesh.vertices[size_t(tri.v[k])].position[i] / 3.0f;
                        if (!inside(centroid, area.corner[0], area.corner[1], area.corner[2]))
                            continue;
                        const double dx = centroid[0] - middle[0], dz = centroid[2] - middle[2];
                        if (dx * dx + dz * dz < best) {
                            best = dx * dx + dz * dz;
                            area.startTriangle = index;
                        }
                    }
            mesh.areas.push_back(area);
        }
    }
}

} // namespace

Course buildCourse(const CourseDescription& d, const std::vector<float>& checkpoints)
{
    Course course;
    course.description = d;
    course.checkpoints = checkpoints;
    if (d.points < 2)
        return course;
    const Plan plan = integrate(d);
    const std::vector<Row>& rows = plan.rows;
    const int n = d.points;
    course.curvature = curvatures(rows, d.closed);
    if (d.clearance > 0.0f)
        course.crossing = findCrossing(rows, d.closed);
    const std::vector<double> h = heights(d, course.crossing);

    // Cross slope: falling toward a corner's inside, full at kFULL_BANK_RADIUS and tighter.
    std::vector<double> slope(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        slope[size_t(i)] =
            d.maxBank * std::clamp(double(course.curvature[size_t(i)]) * kFULL_BANK_RADIUS, -1.0, 1.0);
    // Banked corners: the full bank over their rows, blended linearly over the tapers.
    for (const BankStretch& b : d.banks) {
        const int middle = (b.rows.first + b.rows.last) / 2;
        const double side = middle >= 0 && middle < n && course.curvature[size_t(middle)] < 0 ? -1.0 : 1.0;
        const double full = side * std::tan(double(b.degrees) * kPI / 180.0);
        for (int i = b.rows.first - b.taper; i <= b.rows.last + b.taper; ++i) {
            const int row = d.closed ? ((i % n) + n) % n : i;
            if (row < 0 || row >= n)
                continue;
            const int outside = i < b.rows.first ? b.rows.first - i : i > b.rows.last ? i - b.rows.last : 0;
            const double w = b.taper > 0 ? 1.0 - double(outside) / double(b.taper + 1) : 1.0;
            slope[size_t(row)] = slope[size_t(row)] * (1.0 - w) + full * w;
        }
    }
    auto roadPoint = [&](int i, double offset) {
        const Row& r = rows[size_t(i)];
        const double lateral = std::clamp(offset, -double(kWALL_LINE), double(kWALL_LINE));
        double y = h[size_t(i)] + slope[size_t(i)] * lateral;
        if (std::fabs(offset) > kWALL_LINE)
            y += kWALL_RISE * (std::fabs(offset) - kWALL_LINE) / (7.0 - kWALL_LINE);
        return Vec3{r.x - r.fz * offset, y, r.z + r.fx * offset};
    };

    // Marked rows: the checkpoints', and a circuit's line.
    std::vector<uint32_t> rowMark(static_cast<size_t>(n), 0);
    for (float c : checkpoints) {
        const int row = int(c);
        if (row >= 0 && row < n)
            rowMark[size_t(row)] = 1;
    }
    if (d.closed)
        rowMark[0] = 1;

    RoadMesh& mesh = course.road;
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < kCOLUMNS; ++c) {
            const Vec3 p = roadPoint(i, kCOLUMN_OFFSET[c]);
            RoadVertex v = {};
            v.position[0] = float(p.x), v.position[1] = float(p.y), v.position[2] = float(p.z);
            v.mark = rowMark[size_t(i)];
            mesh.vertices.push_back(v);
        }
    const int steps = d.closed ? n : n - 1;
    const int strips = kCOLUMNS - 1;
    for (int r = 0; r < steps; ++r) {
        const int r1 = (r + 1) % n;
        const double k = course.curvature[size_t(r)];
        for (int s = 0; s < strips; ++s) {
            uint16_t attr = defaultAttribute(kSTRIP_BAND[s]);
            const bool kerb = std::fabs(k) * kKERB_RADIUS >= 1.0 && s == (k > 0 ? 3 : 6);
            if (kerb)
                attr = uint16_t(roadfile::kKIND_ROAD << 4 | 4);
            for (const AttributeStretch& a : d.attributes)
                if (r >= a.rows.first && r < a.rows.last && s >= a.firstStrip && s <= a.lastStrip)
                    attr = a.attribute;
            const int32_t a0 = r * kCOLUMNS + s, b0 = a0 + 1;
            const int32_t a1 = r1 * kCOLUMNS + s, b1 = a1 + 1;
            const int32_t tris[2][3] = {{a0, b0, b1}, {a0, b1, a1}};
            for (const auto& t : tris) {
                RoadTriangle tri;
                std::copy(t, t + 3, tri.v);
                tri.attribute = attr;
                if (signedArea(mesh.vertices[size_t(tri.v[0])], mesh.vertices[size_t(tri.v[1])],
                               mesh.vertices[size_t(tri.v[2])])
                    < 0.0)
                    std::swap(tri.v[1], tri.v[2]);
                mesh.triangles.push_back(tri);
            }
        }
    }
    // Vertex normals: the area-weighted face normals around each vertex, upward.
    std::vector<Vec3> sum(mesh.vertices.size(), Vec3{0, 0, 0});
    for (const RoadTriangle& t : mesh.triangles) {
        Vec3 p[3];
        for (int k = 0; k < 3; ++k) {
            const float* q = mesh.vertices[size_t(t.v[k])].position;
            p[k] = {q[0], q[1], q[2]};
        }
        Vec3 f = cross(sub(p[1], p[0]), sub(p[2], p[0]));
        if (f.y < 0)
            f = {-f.x, -f.y, -f.z};
        for (int k = 0; k < 3; ++k) {
            Vec3& s = sum[size_t(t.v[k])];
            s = {s.x + f.x, s.y + f.y, s.z + f.z};
        }
    }
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Vec3& s = sum[i];
        const double length = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
        const Vec3 u = length > 0 ? Vec3{s.x / length, s.y / length, s.z / length} : Vec3{0, 1, 0};
        mesh.vertices[i].normal[0] = float(u.x);
        mesh.vertices[i].normal[1] = float(u.y);
        mesh.vertices[i].normal[2] = float(u.z);
    }
    addAreas(mesh, rows, d.closed);

    // Paths.
    auto pathPoint = [](const Vec3& p, float u) {
        return PATH_POINT{float(p.x), float(p.y), float(p.z), u};
    };
    auto railed = [](const std::vector<RowRange>& ranges, int row) {
        return std::any_of(ranges.begin(), ranges.end(),
                           [&](const RowRange& r) { return r.holds(row); });
    };
    for (int i = 0; i < n; ++i) {
        course.centre.push_back(pathPoint(roadPoint(i, 0.0), 0.0f));
        const double toInside =
            -std::clamp(double(course.curvature[size_t(i)]) * 30.0, -1.0, 1.0) * kRECORD_SHIFT;
        course.record.push_back(pathPoint(roadPoint(i, toInside), 0.0f));
        course.sideLeft.push_back(
            pathPoint(roadPoint(i, -kWALL_LINE), railed(d.guardRailLeft, i) ? 1.0f : 0.0f));
        course.sideRight.push_back(
            pathPoint(roadPoint(i, kWALL_LINE), railed(d.guardRailRight, i) ? 1.0f : 0.0f));
    }

    // Lamps, alternately on the right and the left, 7 m up.
    if (d.lightSpacing > 0) {
        int side = 1;
        for (int i = d.lightRows.first; i <= d.lightRows.last && i < n; i += d.lightSpacing) {
            const Row& r = rows[size_t(i)];
            const double reach = side * (kWALL_LINE + 1.0);
            // Pointing down and a little back toward the road.
            Light light = {uint32_t(i),
                           {float(0.2 * side * r.fz), -0.98f, float(-0.2 * side * r.fx)},
                           25.0f,
                           40.0f,
                           {float(-r.fz * reach), 7.0f, float(r.fx * reach)},
                           0.6f};
            course.lights.push_back(light);
            side = -side;
        }
    }
    for (int i = 0; i < n; i += std::max(1, d.modelStretch))
        course.modelIndex.push_back(uint32_t(i));

    // Corners: runs of rows sharper than kCORNER_RADIUS turning one way.
    for (int i = 0; i < n;) {
        const double k = course.curvature[size_t(i)];
        if (std::fabs(k) * kCORNER_RADIUS < 1.0) {
            ++i;
            continue;
        }
        int j = i, apex = i;
        while (j + 1 < n && std::fabs(course.curvature[size_t(j) + 1]) * kCORNER_RADIUS >= 1.0
               && (course.curvature[size_t(j) + 1] > 0) == (k > 0)) {
            ++j;
            if (std::fabs(course.curvature[size_t(j)]) > std::fabs(course.curvature[size_t(apex)]))
                apex = j;
        }
        course.corners.push_back({int16_t(k > 0 ? 0 : 1), int16_t(i), int16_t(j), int16_t(apex)});
        i = j + 1;
    }
    return course;
}

Course buildCourse(const gamedbgen::CourseModel& record)
{
    return buildCourse(describe(record), record.checkpoints);
}

RoadMesh benchRoad()
{
    CourseDescription d;
    d.name = "bench";
    d.points = 5001; // 5000 steps of 20 triangles
    d.closed = false;
    for (int leg = 0; leg < 19; ++leg) {
        d.plan.push_back({400.0f, 0.0f});
        d.plan.push_back({float(40.0 * kPI), leg % 2 == 0 ? 180.0f : -180.0f});
    }
    d.plan.push_back({0.0f, 0.0f});
    d.profile = Profile::Climb;
    d.climb = 120.0f;
    d.maxBank = 0.04f;
    return buildCourse(d, {}).road;
}

} // namespace coursegen
