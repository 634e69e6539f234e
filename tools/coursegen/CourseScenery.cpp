/*
 * Builds the drawable scenery of the complete course records (road, lamps, hills, sky, trees,
 * spectators) and writes it as loose files and as archive scenes. The course is first turned into
 * SceneryPieces, plain lists of vertices and indices; piecesScene then makes scene bytes with one
 * shape header per piece. courseSceneryFiles fits these scenes, the visibility tables and the
 * settings to the file names in the record's model sets. A piece's place in its list gives both
 * its shape header and its place among the table's candidates, so both must come from the same
 * unchanged list. Builders report failure by an empty result.
 */
#include "tools/coursegen/CourseScenery.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sPrimitiveList.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/vertex/sVertexArray.h"
#include "tools/coursegen/CourseObjects.h"
#include "tools/coursegen/CourseTrees.h"
#include "tools/gamedbgen/GameDbGen.h"
#include "tools/xafgen/XafWriter.h"

namespace coursegen {

namespace {

// Cut from the record's paths so that the file names lie below the data folder. A path no longer
// than this names no file and is skipped.
constexpr size_t kDATA_PREFIX = 7; // "./data/"
constexpr float kPI = 3.14159265358979f;

// Texel columns of the road's texture.
enum RoadColumn {
    // The order of these values must match the colour list in roadTexels, which is indexed by
    // them.
    kCOL_ASPHALT,
    kCOL_LINE,
    kCOL_GUTTER,
    kCOL_VERGE,
    kCOL_WALL,
    kCOL_RAIL,
    kCOL_GRASS,
    kCOL_DASH,
    // Eight, the number of columns above, and also the width and height of the road's and the
    // lamps' textures. A new column needs its colour in roadTexels and makes both textures a row
    // higher as well.
    kROAD_TEXTURE_SIZE
};

struct Point3
{
    float x, y, z;
};

// t is not clamped: 0 gives a, 1 gives b, and a value outside that range runs on along the line.
Point3 lerp3(const Point3& a, const Point3& b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// The collision mesh's rows, read as cross-sections.
class CollisionRows
{
public:
    // Holds references into the course, so the course must outlive this object. With no rows
    // column() would divide by zero, which is why roadPieces checks the count before it reads a
    // row.
    explicit CollisionRows(const Course& course)
        : m_mesh(course.road), m_rows(int(course.road.vertices.size() / kCOLUMNS)), m_course(course)
    {}
    int count() const { return m_rows; }
    Point3 column(int row, int c) const
    {
        // The row wraps round, so on a circuit the row after the last is the first again: of 100
        // rows, row 100 reads the vertices of row 0.
        const float* p = m_mesh.vertices[size_t((row % m_rows) * kCOLUMNS + c)].position;
        return {p[0], p[1], p[2]};
    }
    // A point of the row's surface at a lateral offset within the outer edges (-7 to 7).
    Point3 surface(int row, float offset) const
    {
        // Finds the pair of columns the offset lies between. An offset equal to a column's own
        // ends the search at the pair before it with t = 1, and the bound keeps c + 1 a valid
        // column at the outer right edge.
        int c = 0;
        while (c + 2 < kCOLUMNS && offset > kCOLUMN_OFFSET[c + 1])
            ++c;
        const float t = (offset - kCOLUMN_OFFSET[c]) / (kCOLUMN_OFFSET[c + 1] - kCOLUMN_OFFSET[c]);
        return lerp3(column(row, c), column(row, c + 1), t);
    }
    // Beyond an outer edge: on along the row's line, at the height of the road's edge (the
    // ground the wall band stands on).
    Point3 ground(int row, float offset) const
    {
        const int edge = offset < 0.0f ? 0 : kCOLUMNS - 1;
        const int inner = offset < 0.0f ? 1 : kCOLUMNS - 2;
        const Point3 e = column(row, edge), in = column(row, inner);
        // The span has the sign of the side, so t comes out positive beyond either edge: 0 at the
        // edge itself, and 1 one column width further out.
        const float span = kCOLUMN_OFFSET[edge] - kCOLUMN_OFFSET[inner];
        const float t = (offset - kCOLUMN_OFFSET[edge]) / span;
        // Only x and z run on outward. The height is that of the next column inward, because the
        // outermost column may stand higher than the road and the ground would start from its top.
        return {e.x + (e.x - in.x) * t, in.y, e.z + (e.z - in.z) * t};
    }
    // Whether a side path is railed at the row (a bridge or a drop): no ground beyond it.
    bool railed(int row, bool left) const
    {
        const std::vector<PATH_POINT>& side = left ? m_course.sideLeft : m_course.sideRight;
        const size_t i = size_t(row % m_rows);
        // A row past the end of the side path counts as not railed and so keeps its ground and
        // outer wall.
        return i < side.size() && side[i].U != 0.0f;
    }
    // Whether every column of the rows between first and last lies within tolerance of the
    // straight line between the two rows' columns.
    bool straight(int first, int last, float tolerance) const
    {
        // Neighbouring rows have nothing between them and pass at once. Heights count too, so a
        // crest or a dip breaks a straight just as a bend does.
        for (int j = first + 1; j < last; ++j) {
            const float t = float(j - first) / float(last - first);
            for (int c = 0; c < kCOLUMNS; ++c) {
                const Point3 want = lerp3(column(first, c), column(last, c), t);
                const Point3 have = column(j, c);
                const float dx = have.x - want.x, dy = have.y - want.y, dz = have.z - want.z;
                // Compares squares, which saves a root for each column of each row tested.
                if (dx * dx + dy * dy + dz * dz > tolerance * tolerance)
                    return false;
            }
        }
        return true;
    }

private:
    const RoadMesh& m_mesh;
    int m_rows;
    const Course& m_course;
};

// One band of the cross-section: its two edges and its colour.
enum EdgeKind { kSURFACE, kGROUND, kFOOT, kRAISED };
// An offset across the road, negative on the left, and the rule edgePoint uses to turn it into a
// height.
struct BandEdge
{
    EdgeKind kind;
    float offset;
};
struct SceneryBand
{
    // Ordered from left to right on both halves of the road, so that the triangles of every band
    // turn the same way.
    BandEdge from, to;
    int column;
    bool beyondWall; // left out where the side is railed
};

// Resolves one band edge at one row. Two edges with the same offset but different kinds lie
// straight above each other, which is how the upright bands, the outer wall and the rail, get
// their height.
Point3 edgePoint(const CollisionRows& rows, int row, const BandEdge& e)
{
    switch (e.kind) {
    case kGROUND:
        return rows.ground(row, e.offset);
    case kFOOT: {
        const Point3 top = rows.surface(row, e.offset);
        // Takes its place from the surface and its height from the ground, so the wall's outer
        // face stands upright and meets the grass without a gap.
        return {top.x, rows.ground(row, e.offset).y, top.z};
    }
    case kRAISED: {
        const Point3 top = rows.surface(row, e.offset);
        return {top.x, top.y + kRAIL_HEIGHT, top.z};
    }
    default:
        return rows.surface(row, e.offset);
    }
}

// Lists the bands of one row from left to right. The near road has 17 (8 on each side and the
// dashed centre line), the far one 9 (4 on each side and a single asphalt band from lane edge to
// lane edge), since lines, gutters and rails are too fine for the distance.
std::vector<SceneryBand> crossSection(bool far)
{
    const float wall = kCOLUMN_OFFSET[kCOLUMNS - 1]; // 7
    const float lanes = kCOLUMN_OFFSET[7];           // 4
    const float gutter = kCOLUMN_OFFSET[8];          // 4.5
    // The left half, outside in; the right half mirrors it.
    std::vector<SceneryBand> left;
    left.push_back({{kGROUND, -kGRASS_EDGE}, {kFOOT, -wall}, kCOL_GRASS, true});
    left.push_back({{kFOOT, -wall}, {kSURFACE, -wall}, kCOL_WALL, true});
    // The rail is not marked as beyond the wall, so it stands along the whole near road, also
    // where the ground beside it is left out.
    if (!far)
        left.push_back({{kSURFACE, -wall}, {kRAISED, -wall}, kCOL_RAIL, false});
    left.push_back({{kSURFACE, -wall}, {kSURFACE, -kWALL_LINE}, kCOL_WALL, false});
    if (far) {
        left.push_back({{kSURFACE, -kWALL_LINE}, {kSURFACE, -lanes}, kCOL_VERGE, false});
    } else {
        left.push_back({{kSURFACE, -kWALL_LINE}, {kSURFACE, -gutter}, kCOL_VERGE, false});
        left.push_back({{kSURFACE, -gutter}, {kSURFACE, -lanes}, kCOL_GUTTER, false});
        left.push_back({{kSURFACE, -lanes}, {kSURFACE, -kEDGE_LINE_INNER}, kCOL_LINE, false});
        left.push_back(
            {{kSURFACE, -kEDGE_LINE_INNER}, {kSURFACE, -kCENTRE_LINE_HALF}, kCOL_ASPHALT, false});
    }
    std::vector<SceneryBand> out = left;
    if (far)
        out.push_back({{kSURFACE, -lanes}, {kSURFACE, lanes}, kCOL_ASPHALT, false});
    else
        out.push_back(
            {{kSURFACE, -kCENTRE_LINE_HALF}, {kSURFACE, kCENTRE_LINE_HALF}, kCOL_DASH, false});
    // Walks the left half backwards, so the right half runs from the middle outward. Swapping from
    // and to along with the sign keeps each band left to right: a band from -7 to -4.5 becomes one
    // from 4.5 to 7.
    for (auto b = left.rbegin(); b != left.rend(); ++b) {
        const auto mirror = [](BandEdge e) {
            e.offset = -e.offset;
            return e;
        };
        out.push_back({mirror(b->to), mirror(b->from), b->column, b->beyondWall});
    }
    return out;
}

// Sets the middle of the bounding box, not the mean of the vertices, so closely spaced rows at one
// end do not pull it over. The visibility tables measure their distances to this point.
void centreOf(SceneryPiece* piece)
{
    if (piece->vertices.empty())
        return;
    Point3 lo = {piece->vertices[0].x, piece->vertices[0].y, piece->vertices[0].z}, hi = lo;
    for (const SceneryVertex& v : piece->vertices) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    piece->centre[0] = (lo.x + hi.x) * 0.5f;
    piece->centre[1] = (lo.y + hi.y) * 0.5f;
    piece->centre[2] = (lo.z + hi.z) * 0.5f;
}

// Aims at the middle of a texel so that filtering does not mix in the neighbouring column: column
// 0 of 8 gives 0.0625, column 3 gives 0.4375.
float columnU(int column, int columns)
{
    return (float(column) + 0.5f) / float(columns);
}

// Scales red, green and blue and keeps alpha as it is.
uint32_t scaleColour(uint32_t colour, float f)
{
    uint32_t out = colour & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const float c = float(colour >> shift & 0xFFu) * f;
        // Clamped before rounding, so a bright channel cannot spill into the next one: 0x6A (106)
        // times 1.3 is 137.8 and gives 138, while a product over 255 stays at 255.
        out |= uint32_t(std::clamp(c, 0.0f, 255.0f) + 0.5f) << shift;
    }
    return out;
}

// Gives a at t = 0 and b at t = 1, with alpha set to opaque whatever the inputs hold. t must lie
// within 0 to 1, as nothing is clamped here.
uint32_t mixColour(uint32_t a, uint32_t b, float t)
{
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const float c = float(a >> shift & 0xFFu) * (1.0f - t) + float(b >> shift & 0xFFu) * t;
        out |= uint32_t(c + 0.5f) << shift;
    }
    return out;
}

} // namespace

// The zenith's colour comes first, the horizon's second. The set number is the record's model set,
// 0 to 3; 0 and any unknown number take the dry day's colours.
SkyColours skyColours(int set)
{
    switch (set) {
    case 1:
        return {0xFF8A9096u, 0xFFA8ACB0u}; // rain: grey, a little lighter low down
    case 2:
        return {0xFF1C3064u, 0xFF3C5490u}; // night: dark blue
    case 3:
        return {0xFF38486Cu, 0xFF586888u}; // night in the rain: dark grey-blue
    default:
        return {0xFF3C78D8u, 0xFFB8D8F0u}; // day: blue above, pale at the horizon
    }
}

std::vector<uint32_t> roadTexels()
{
    const uint32_t colours[kROAD_TEXTURE_SIZE] = {kASPHALT_COLOUR, kLINE_COLOUR, kGUTTER_COLOUR,
                                                  kVERGE_COLOUR,   kWALL_COLOUR, kRAIL_COLOUR,
                                                  kGRASS_COLOUR,   kLINE_COLOUR};
    std::vector<uint32_t> texels;
    // Every row repeats the same colours except in the dash column, which is line paint in rows 0
    // to 3 and asphalt in rows 4 to 7. As v runs along the road, that column alone breaks into
    // dashes.
    for (int row = 0; row < kROAD_TEXTURE_SIZE; ++row)
        for (int c = 0; c < kROAD_TEXTURE_SIZE; ++c)
            texels.push_back(c == kCOL_DASH && row >= kROAD_TEXTURE_SIZE / 2 ? kASPHALT_COLOUR
                                                                             : colours[c]);
    return texels;
}

// Cuts the road into pieces of kPIECE_ROWS rows, thins out the rows on straights and spans the
// bands of crossSection between the rows that are left. Neighbouring pieces both hold the row they
// meet at, so no gap opens between them.
std::vector<SceneryPiece> roadPieces(const Course& course, bool far)
{
    std::vector<SceneryPiece> out;
    const CollisionRows rows(course);
    const int n = rows.count();
    // The mesh must have one row for each centre point. Otherwise, or with fewer than two rows,
    // there is nothing to span and the result is empty.
    if (n < 2 || course.centre.size() != size_t(n))
        return out;
    const bool closed = course.description.closed;
    const int last = closed ? n : n - 1; // the row after the last piece's (row 0 again when closed)
    const float tolerance = far ? 0.1f : 0.02f;
    constexpr int kMAX_SPAN = 16;
    const std::vector<SceneryBand> bands = crossSection(far);
    int piece = 0;
    for (int first = 0; first < last; first += kPIECE_ROWS, ++piece) {
        const int end = std::min(first + kPIECE_ROWS, last);
        // CollisionRows kept: the piece's ends, and between them each row the straight from the last
        // kept one cannot reach.
        std::vector<int> kept = {first};
        // Each turn keeps at least the next row, so the loop ends. On a straight piece of 40 rows
        // the kept rows are 0, 16, 32 and 40, as kMAX_SPAN limits one stretch; in a tight bend
        // each row is kept.
        while (kept.back() < end) {
            int next = kept.back() + 1;
            // Tests the stretch to next + 1 before moving on to it, so the row finally kept is the
            // last one whose stretch held the tolerance.
            while (next < end && next + 1 - kept.back() <= kMAX_SPAN
                   && rows.straight(kept.back(), next + 1, tolerance))
                ++next;
            kept.push_back(next);
        }
        SceneryPiece p;
        p.state = (far ? "road_far_" : "road_") + std::to_string(piece);
        const size_t perRow = bands.size() * 2;
        for (const int row : kept) {
            // Counted from the start of the course and not of the piece, so the dashes run on
            // across the joints. The closing row of a circuit is row n here, not 0, so v keeps
            // rising there instead of jumping back over the whole lap.
            const float v = float(row) * kSTEP / kDASH_PERIOD;
            for (const SceneryBand& band : bands) {
                const float u = columnU(band.column, kROAD_TEXTURE_SIZE);
                // Bands do not share vertices, even where they touch, because each takes its own
                // texture column.
                for (const BandEdge& e : {band.from, band.to}) {
                    const Point3 q = edgePoint(rows, row, e);
                    p.vertices.push_back({q.x, q.y, q.z, u, v});
                }
            }
        }
        for (size_t k = 0; k + 1 < kept.size(); ++k)
            for (size_t b = 0; b < bands.size(); ++b) {
                const SceneryBand& band = bands[b];
                // The ground is dropped when either end of the stretch is railed. Its vertices
                // stay in the list unused, which keeps the index arithmetic below the same for
                // every row.
                if (band.beyondWall) {
                    const bool left = band.from.offset < 0.0f;
                    if (rows.railed(kept[k], left) || rows.railed(kept[k + 1], left))
                        continue;
                }
                // Each kept row holds perRow vertices, two for each band. On the near road perRow
                // is 34, so stretch 1, band 2 starts at 34 + 4 = 38 and joins vertices 38 and 39
                // to 72 and 73 of the next row.
                const uint16_t a0 = uint16_t(k * perRow + b * 2), a1 = uint16_t(a0 + 1);
                const uint16_t b0 = uint16_t(a0 + perRow), b1 = uint16_t(b0 + 1);
                for (uint16_t i : {a0, a1, b1, a0, b1, b0})
                    p.indices.push_back(i);
            }
        centreOf(&p);
        out.push_back(std::move(p));
    }
    return out;
}

// Sets ten eight-sided cones on a ring round the middle of the course. Their sizes and angles come
// from the hill's number, so the same course gives the same hills each time.
std::vector<SceneryPiece> hillPieces(const Course& course)
{
    std::vector<SceneryPiece> out;
    const std::vector<PATH_POINT>& centre = course.centre;
    if (centre.empty())
        return out;
    float lo[3] = {centre[0].x, centre[0].y, centre[0].z}, hi[3] = {lo[0], lo[1], lo[2]};
    for (const PATH_POINT& p : centre) {
        const float at[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], at[k]);
            hi[k] = std::max(hi[k], at[k]);
        }
    }
    const float cx = (lo[0] + hi[0]) * 0.5f, cz = (lo[2] + hi[2]) * 0.5f;
    float reach = 0.0f;
    // The farthest centre point from the middle. While the ring is not capped, the near foot of a
    // hill stays at least 95 units outside this reach: 170 less half the largest radius of 150.
    for (const PATH_POINT& p : centre)
        reach = std::max(reach, std::hypot(p.x - cx, p.z - cz));
    // The ring stands within the sky's walls (540) of most of the course.
    const float ring = std::min(reach + 170.0f, 480.0f);
    // The feet lie below the lowest point of the course, so no hill floats over the road's lowest
    // stretch.
    const float base = lo[1] - 10.0f;
    constexpr int kHILLS = 10, kSIDES = 8;
    for (int h = 0; h < kHILLS; ++h) {
        // The extra 0.3 steps make the spacing uneven: hills 0 to 3 stand at 0, 46.8, 93.6 and 108
        // degrees.
        const float angle = (float(h) + 0.3f * float(h % 3)) * 2.0f * kPI / float(kHILLS);
        // The remainder runs through 0, 3, 2, 1, so the radii go 90, 150, 130, 110 and then start
        // again.
        const float radius = 90.0f + 20.0f * float((h * 7) % 4);
        const float height = (hi[1] - lo[1]) + 50.0f + 25.0f * float((h * 5) % 5);
        const float hx = cx + std::cos(angle) * (ring + radius * 0.5f);
        const float hz = cz + std::sin(angle) * (ring + radius * 0.5f);
        SceneryPiece p;
        p.state = "hill_" + std::to_string(h);
        for (int s = 0; s < kSIDES; ++s) {
            const float a0 = float(s) * 2.0f * kPI / float(kSIDES);
            const float a1 = float(s + 1) * 2.0f * kPI / float(kSIDES);
            // Lit by the way the side faces: toward +x +z brightest.
            const float facing = std::cos((a0 + a1) * 0.5f - kPI * 0.25f);
            // The eight sides take shades 0, 0, 1, 2, 3, 3, 2, 1 in turn. The clamp catches a side
            // facing exactly away, which would come to 4.
            const int shade = std::clamp(int((1.0f - facing) * 2.0f), 0, 3);
            const float u = columnU(shade, 4);
            // Each side has three vertices of its own, the peak included, because the shade lies
            // in u and a shared vertex could hold only one shade.
            const uint16_t at = uint16_t(p.vertices.size());
            p.vertices.push_back({hx, base + height, hz, u, 0.5f});
            p.vertices.push_back(
                {hx + std::cos(a0) * radius, base, hz + std::sin(a0) * radius, u, 0.5f});
            p.vertices.push_back(
                {hx + std::cos(a1) * radius, base, hz + std::sin(a1) * radius, u, 0.5f});
            for (uint16_t i : {at, uint16_t(at + 1), uint16_t(at + 2)})
                p.indices.push_back(i);
        }
        centreOf(&p);
        out.push_back(std::move(p));
    }
    return out;
}

// Makes one open drum of five rings of 16 vertices, closed by a flat cap at the top. The colour
// depends on the texture row alone, so the same shape serves all skies and only the texels change.
std::vector<SceneryPiece> skyPieces()
{
    // Heights of the rings and the texture rows (of 16) they take; the colours are the texture's.
    constexpr float kRADIUS = 540.0f;
    const struct
    {
        float y;
        float row;
    } rings[] = {{-200.0f, 0.5f}, {0.0f, 1.5f}, {50.0f, 4.5f}, {140.0f, 9.5f}, {320.0f, 15.5f}};
    constexpr int kSIDES = 16;
    SceneryPiece p;
    p.state = "sky";
    for (const auto& ring : rings)
        for (int s = 0; s < kSIDES; ++s) {
            const float a = float(s) * 2.0f * kPI / float(kSIDES);
            p.vertices.push_back(
                {std::cos(a) * kRADIUS, ring.y, std::sin(a) * kRADIUS, 0.5f, ring.row / 16.0f});
        }
    const int ringCount = int(sizeof(rings) / sizeof(rings[0]));
    for (int r = 0; r + 1 < ringCount; ++r)
        for (int s = 0; s < kSIDES; ++s) {
            const uint16_t a0 = uint16_t(r * kSIDES + s);
            // The last side goes back to the ring's first vertex. No doubled seam is needed, since
            // u is the same all the way round.
            const uint16_t a1 = uint16_t(r * kSIDES + (s + 1) % kSIDES);
            const uint16_t b0 = uint16_t(a0 + kSIDES), b1 = uint16_t(a1 + kSIDES);
            for (uint16_t i : {a0, a1, b1, a0, b1, b0})
                p.indices.push_back(i);
        }
    // The cap over the top ring.
    const uint16_t top = uint16_t(p.vertices.size());
    // The cap's middle uses the same texture row as the top ring, so the cap has the zenith's
    // colour throughout.
    p.vertices.push_back({0.0f, rings[ringCount - 1].y, 0.0f, 0.5f, 15.5f / 16.0f});
    for (int s = 0; s < kSIDES; ++s) {
        const uint16_t a0 = uint16_t((ringCount - 1) * kSIDES + s);
        const uint16_t a1 = uint16_t((ringCount - 1) * kSIDES + (s + 1) % kSIDES);
        for (uint16_t i : {a0, a1, top})
            p.indices.push_back(i);
    }
    centreOf(&p);
    return {p};
}

namespace {

// A box round a centre: half sizes along the unit horizontal direction (ax, az), up and across
// it, every face in texel column u.
SceneryPiece boxPiece(const std::string& state, const Point3& c, float ax, float az,
                      const float half[3], float u)
{
    SceneryPiece p;
    p.state = state;
    // The bits of k choose the signs: corner 5 (binary 101) lies forward, down and across to the
    // positive side. Eight corners are enough, as all the faces share one texel.
    for (int k = 0; k < 8; ++k) {
        const float a = (k & 1 ? 1.0f : -1.0f) * half[0];
        const float y = (k & 2 ? 1.0f : -1.0f) * half[1];
        const float s = (k & 4 ? 1.0f : -1.0f) * half[2];
        // Across: the direction turned a quarter to the left.
        p.vertices.push_back({c.x + ax * a - az * s, c.y + y, c.z + az * a + ax * s, u, 0.5f});
    }
    // Corner k has bit 0 along, bit 1 up, bit 2 across: two triangles for each face.
    static const uint16_t kFACES[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                          {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& f : kFACES)
        for (uint16_t i : {f[0], f[1], f[2], f[0], f[2], f[3]})
            p.indices.push_back(i);
    centreOf(&p);
    return p;
}

} // namespace

// Post colour in the left four columns, glass in the right four; u = 0.25 and u = 0.75 meet the
// two halves well away from their border. It has the road texture's size because piecesScene takes
// one size for all its textures.
std::vector<uint32_t> lampTexels()
{
    std::vector<uint32_t> texels;
    for (int row = 0; row < kROAD_TEXTURE_SIZE; ++row)
        for (int c = 0; c < kROAD_TEXTURE_SIZE; ++c)
            texels.push_back(c < kROAD_TEXTURE_SIZE / 2 ? kLAMP_POST_COLOUR : kLAMP_GLASS_COLOUR);
    return texels;
}

// Makes two pieces for each light, a post and a head, both turned along the road. Lights whose
// path point is out of range or whose direction has no length are passed over.
std::vector<SceneryPiece> lampPieces(const Course& course)
{
    std::vector<SceneryPiece> out;
    const std::vector<PATH_POINT>& centre = course.centre;
    if (centre.size() < 2)
        return out;
    for (const Light& light : course.lights) {
        if (light.pathPoint >= centre.size())
            continue;
        const size_t i = light.pathPoint;
        const PATH_POINT& p = centre[i];
        // The direction runs from this point to the next one, and at the last point from the one
        // before it, so the last lamp is turned like its neighbour.
        const PATH_POINT& q = centre[i + 1 < centre.size() ? i + 1 : i];
        const PATH_POINT& o = centre[i + 1 < centre.size() ? i : i - 1];
        float ax = q.x - o.x, az = q.z - o.z;
        const float length = std::hypot(ax, az);
        if (length <= 0.0f)
            continue;
        ax /= length;
        az /= length;
        const Point3 at = {p.x + light.offset[0], p.y + light.offset[1], p.z + light.offset[2]};
        // Two pieces were added for each lamp so far, so post and head share a number and a
        // skipped light leaves no gap in the numbering.
        const std::string n = std::to_string(out.size() / 2);
        // The post from a metre below the road's height to the head's underside.
        const float bottom = p.y - 1.0f, top = at.y - kLAMP_HEAD_HALF[1];
        const float post[3] = {kLAMP_POST_HALF, (top - bottom) * 0.5f, kLAMP_POST_HALF};
        SceneryPiece pole = boxPiece("lamp_post_" + n, {at.x, (top + bottom) * 0.5f, at.z}, ax,
                                     az, post, 0.25f);
        pole.texture = kLAMP_TEXTURE;
        SceneryPiece head = boxPiece("lamp_" + n, at, ax, az, kLAMP_HEAD_HALF, 0.75f);
        head.texture = kLAMP_TEXTURE;
        head.shader = "sp";
        out.push_back(std::move(pole));
        out.push_back(std::move(head));
    }
    return out;
}

// Road pieces first, then lamps. The near scene and its visibility table are both made from this
// one list, so a change of order reaches both.
std::vector<SceneryPiece> nearPieces(const Course& course)
{
    std::vector<SceneryPiece> out = roadPieces(course, false);
    for (SceneryPiece& lamp : lampPieces(course))
        out.push_back(std::move(lamp));
    return out;
}

namespace {

// The sky's texture: 4 x 16, the horizon's colour in the two lowest rows, then toward the
// zenith's.
std::vector<uint32_t> skyTexels(const SkyColours& colours)
{
    std::vector<uint32_t> texels;
    for (int row = 0; row < 16; ++row) {
        // Rows 0 and 1 both give 0 and row 15 gives 1, so the drum's wall below eye height keeps
        // the plain horizon colour.
        const float t = std::clamp(float(row - 1) / 14.0f, 0.0f, 1.0f);
        // The root makes the colour leave the horizon quickly and change slowly higher up: row 8
        // has t = 0.5 but is already 71 percent zenith.
        texels.insert(texels.end(), 4, mixColour(colours.horizon, colours.zenith, std::sqrt(t)));
    }
    return texels;
}

// The hills' four shades, brightest first.
std::vector<uint32_t> hillTexels(float brightness)
{
    const uint32_t shades[4] = {0xFF6A8A5Eu, 0xFF587A50u, 0xFF486644u, 0xFF3A5438u};
    std::vector<uint32_t> texels;
    for (int row = 0; row < 4; ++row)
        for (uint32_t shade : shades)
            texels.push_back(scaleColour(shade, brightness));
    return texels;
}

} // namespace

scenegen::Bytes piecesScene(const std::string& name, const std::vector<SceneryPiece>& pieces,
                            uint32_t width, uint32_t height,
                            const std::vector<std::vector<uint32_t>>& textures)
{
    if (pieces.empty() || textures.empty())
        return {};
    // Indices have 16 bits, so a piece may hold no more than 65535 vertices, and its texture
    // number must exist in the list given.
    for (const SceneryPiece& piece : pieces)
        if (piece.vertices.size() < 3 || piece.vertices.size() > 0xFFFF || piece.indices.empty()
            || piece.texture >= textures.size())
            return {};
    scenegen::SceneSpec spec;
    spec.name = name;
    spec.shapeHeaders = uint32_t(pieces.size());
    spec.shapesPerHeader = 1;
    spec.verticesPerShape = 4;
    spec.textures = uint32_t(textures.size());
    spec.textureSize = width;
    spec.textureHeight = height == width ? 0 : height;
    spec.textureTexels = textures;
    spec.textureNames = {name};
    for (size_t t = 1; t < textures.size(); ++t)
        spec.textureNames.push_back(name + "_" + std::to_string(t));
    // One skeleton with one bone for each piece, at zero offset because the vertices already stand
    // in the course's own coordinates. Bone h carries shape header h, which ties the piece's
    // number to its header.
    spec.bones = 1;
    spec.boneLooks = {{0, 0.0f, 0.0f, 0.0f}};
    for (uint32_t h = 1; h < pieces.size(); ++h)
        spec.moreSkeletons.push_back({{int32_t(h), 0.0f, 0.0f, 0.0f}});
    for (const SceneryPiece& piece : pieces) {
        scenegen::ShapeLook look;
        look.cullMode = 2; // seen from either side: walls, rails and the sky from within
        spec.shapeLooks.push_back(look);
        spec.stateNames.push_back(piece.state);
        spec.stateShaderNames.push_back(piece.shader);
        spec.stateTextures.push_back({piece.texture});
    }
    _sSerial::_sSceneDatabase* db = scenegen::buildScene(spec);
    if (!db)
        return {};
    bool built = db->getShapeHeader(int(pieces.size()) - 1) != nullptr;
    // Remembers the geometries already filled. If two shapes shared one, the later piece would
    // overwrite the earlier, so a repeat fails the build.
    std::set<const void*> geometries;
    for (size_t h = 0; built && h < pieces.size(); ++h) {
        const SceneryPiece& piece = pieces[h];
        _sSerial::_sShapeHeader* header = db->getShapeHeader(int(h));
        _sSerial::_sShape* shape =
            header && header->shape.getSize() > 0 ? header->shape[0] : nullptr;
        _sSerial::_sDisplayList* list = shape ? shape->displayList : nullptr;
        _sSerial::_sGeometry* geometry = list ? list->geometry : nullptr;
        auto* array =
            geometry ? static_cast<_sSerial::_sVertexArrayPnCT*>(geometry->vertexArray) : nullptr;
        // Each shape must own its geometry: it is refilled here.
        if (!array || list->primitiveList.getSize() == 0 || !list->primitiveList[0]
            || !geometries.insert(geometry).second) {
            built = false;
            break;
        }
        const uint32_t count = uint32_t(piece.vertices.size());
        // The size is set before the records are fetched, as the pointer has to belong to the
        // array at its new size.
        array->setVertexNumber(count);
        _sSerial::_sVertexPnCT* v = array->getRecords();
        if (!v) {
            built = false;
            break;
        }
        for (uint32_t i = 0; i < count; ++i) {
            const SceneryVertex& in = piece.vertices[i];
            v[i].position = {in.x, in.y, in.z};
            // Straight up at the full 16-bit scale for every vertex, walls included; the shading
            // of the hills lies in their texture instead.
            v[i].normal = {0, 32767, 0, 0};
            v[i].color = 0xFFFFFFFFu;
            v[i].texCoord0 = {in.u, in.v};
        }
        geometry->vertexNumber = count;
        geometry->vertexSize = count * geometry->strideSize;
        const uint32_t triangles = uint32_t(piece.indices.size() / 3);
        list->index.setArraySize(int(triangles * 3));
        for (uint32_t k = 0; k < triangles * 3; ++k)
            list->index[int(k)] = piece.indices[k];
        list->polygonNumber = triangles;
        _sSerial::_sPrimitiveList* primitives = list->primitiveList[0];
        primitives->primitiveNumber = triangles;
        primitives->indexNumber = triangles * 3;
        // The highest vertex number the primitives may use, hence one less than the count.
        primitives->endNumber = count - 1;
        primitives->vertexNumber = count;
        float lo[3] = {v[0].position.x, v[0].position.y, v[0].position.z};
        float hi[3] = {lo[0], lo[1], lo[2]};
        for (uint32_t i = 0; i < count; ++i) {
            const float at[3] = {v[i].position.x, v[i].position.y, v[i].position.z};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], at[k]);
                hi[k] = std::max(hi[k], at[k]);
            }
        }
        setShapeBounds(header, shape, lo, hi);
    }
    scenegen::Bytes bytes = built ? scenegen::serializeScene(db) : scenegen::Bytes();
    // Reached on failure too: the loop above leaves by break and not by return, so the database is
    // let go either way.
    db->unlink();
    return bytes;
}

// ---- The files ----

namespace {

// Copies by range and not as a C string, so zero bytes inside the scene do not cut it short.
std::string textOf(const scenegen::Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

std::vector<PATH_POINT> pieceCentres(const std::vector<SceneryPiece>& pieces)
{
    std::vector<PATH_POINT> out;
    for (const SceneryPiece& p : pieces)
        out.push_back({p.centre[0], p.centre[1], p.centre[2], 0.0f});
    return out;
}

bool endsWith(const std::string& s, const char* tail)
{
    const size_t n = std::strlen(tail);
    // The length is tested first; for a shorter string the subtraction would wrap round.
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The trees of the game's courses: the tree scene with each kind's near and middle boxes made
// crowns kTREE_HALF_WIDTH wide (a cube as wide as the tree is high would reach over the wall),
// its far cards as they are.
scenegen::Bytes gameTreeSceneFile()
{
    _sSerial::_sSceneDatabase* db = buildTreeScene();
    if (!db)
        return {};
    bool built = true;
    const std::vector<TreeKind>& kinds = treeKinds();
    for (size_t k = 0; built && k < kinds.size(); ++k)
        for (int level = 0; built && level < 2; ++level) {
            // Each kind has three headers in a row: near at 3k, middle at 3k + 1 and far at 3k +
            // 2. The loop stops before the far one.
            _sSerial::_sShapeHeader* header = db->getShapeHeader(int32_t(3 * k) + level);
            _sSerial::_sShape* shape =
                header && header->shape.getSize() > 0 ? header->shape[0] : nullptr;
            _sSerial::_sDisplayList* list = shape ? shape->displayList : nullptr;
            _sSerial::_sGeometry* geometry = list ? list->geometry : nullptr;
            auto* array = geometry
                              ? static_cast<_sSerial::_sVertexArrayPnCT*>(geometry->vertexArray)
                              : nullptr;
            _sSerial::_sVertexPnCT* v = array ? array->getRecords() : nullptr;
            if (!v) {
                built = false;
                break;
            }
            // The half size the cube has now; the middle level is a tenth smaller. Dividing the
            // wanted width by it gives the factor for x and z, which is the same for both levels:
            // 0.9 cancels out.
            const float half = kinds[k].height * 0.5f * (level == 0 ? 1.0f : 0.9f);
            const float width = kTREE_HALF_WIDTH * (level == 0 ? 1.0f : 0.9f);
            for (uint32_t i = 0; i < geometry->vertexNumber; ++i) {
                v[i].position.x *= width / half;
                v[i].position.z *= width / half;
            }
            // The bounds must follow the narrower box. The sphere's radius is half the box's
            // diagonal, from two half widths and the half height, and the shape takes the same
            // values as its header.
            header->BBoxSize = {2.0f * width, 2.0f * half, 2.0f * width};
            header->BSphere.w = std::sqrt(2.0f * width * width + half * half);
            shape->BBoxSize = header->BBoxSize;
            shape->BSphere = header->BSphere;
        }
    scenegen::Bytes bytes = built ? scenegen::serializeScene(db) : scenegen::Bytes();
    db->unlink();
    return bytes;
}

} // namespace

// Returns every scenery file of one course, named below the data folder, scenes and settings first
// and tables last. One scene that cannot be built, or one setting without a match, empties the
// whole result, so a course is not written in part.
std::vector<NamedBytes> courseSceneryFiles(const gamedbgen::CourseModel& record)
{
    if (!record.completeSets || record.checkpoints.size() < 2)
        return {};
    const Course course = buildCourse(record);
    const std::vector<SceneryPiece> nearRoad = nearPieces(course);
    const std::vector<SceneryPiece> farRoad = roadPieces(course, true);
    const std::vector<SceneryPiece> hills = hillPieces(course);
    const std::vector<uint32_t> road = roadTexels();
    const std::vector<PATH_POINT> samples = visibilitySamples(course.centre);
    std::vector<NamedBytes> scenes, tables;
    std::vector<NamedBytes> settings = blenderFiles(course);
    std::set<std::string> named;
    for (int s = 0; s < 4; ++s)
        for (int k = 0; k < gamedbgen::kMODEL_SET_FIELDS; ++k) {
            // Several sets may name the same file. The first set to name it makes it and later
            // ones are skipped, so a sky shared by sets 0 and 1 gets the colours of set 0.
            const std::string file = gamedbgen::modelSetFile(record, s, k);
            if (file.size() <= kDATA_PREFIX || !named.insert(file).second)
                continue;
            const std::string name = file.substr(kDATA_PREFIX);
            const std::string key = gamedbgen::modelSetKey(k);
            const SkyColours sky = skyColours(s);
            scenegen::Bytes bytes;
            if (key == "ModelData") {
                bytes = piecesScene(key, nearRoad, kROAD_TEXTURE_SIZE, kROAD_TEXTURE_SIZE,
                                    {road, lampTexels()});
                // The candidates are the centres of the very pieces the scene was made from, in
                // the same order. Both tables of the near set get the same contents.
                const std::string table =
                    visibilityFile(kOBJECT_TABLE_KEY, samples, pieceCentres(nearRoad), kNEAR_REACH);
                tables.push_back({name + ".tbl", table});
                tables.push_back({name + ".wall.tbl", table});
            } else if (key == "LowestModelData") {
                bytes = piecesScene(key, farRoad, kROAD_TEXTURE_SIZE, kROAD_TEXTURE_SIZE, road);
                tables.push_back(
                    {name + ".tbl", visibilityFile(kOBJECT_TABLE_KEY, samples,
                                                   pieceCentres(farRoad), kFAR_REACH)});
            } else if (key == "MountainModelData") {
                bytes = piecesScene(key, hills, 4, 4, hillTexels(1.0f));
            } else if (key == "SpecularModelData") {
                bytes = piecesScene(key, hills, 4, 4, hillTexels(1.3f));
            } else if (key == "MirroredModelData") {
                bytes = piecesScene(key, hills, 4, 4, hillTexels(0.2f));
            } else if (key == "DetailedSkyModelData") {
                bytes = piecesScene(key, skyPieces(), 4, 16, skyTexels(sky));
            } else if (key == "SpecularSkyModelData") {
                // One colour halfway between zenith and horizon, given as both ends, so the
                // gradient turns out flat.
                const uint32_t even = mixColour(sky.zenith, sky.horizon, 0.5f);
                bytes = piecesScene(key, skyPieces(), 4, 16, skyTexels({even, even}));
            } else if (key == "MirroredSkyModelData") {
                // A fifth of the sky: the course specular map adds it to a dry frame whole.
                bytes = piecesScene(
                    key, skyPieces(), 4, 16,
                    skyTexels({scaleColour(sky.zenith, 0.2f), scaleColour(sky.horizon, 0.2f)}));
            } else if (key == "TreeModelData") {
                bytes = gameTreeSceneFile();
            } else if (key == "GalleryModel") {
                bytes = gallerySceneFile();
            } else {
                // A blender or a setting: the file of that name.
                const std::string base = name.substr(name.rfind('/') + 1);
                // Settings are matched by bare file name, without the folder, because blenderFiles
                // names them that way. A name without a slash is taken whole, as npos + 1 is 0.
                const auto found =
                    std::find_if(settings.begin(), settings.end(),
                                 [&](const NamedBytes& f) { return f.name == base; });
                if (found == settings.end())
                    return {};
                scenes.push_back({name, found->bytes});
                continue;
            }
            if (bytes.empty())
                return {};
            scenes.push_back({name, textOf(bytes)});
        }
    // Trees and spectators, on the paths the record names beside its centre path.
    const std::string folder = gamedbgen::courseFile(record, "").substr(kDATA_PREFIX);
    // One path on each side of the road, told apart by the sign of the offset.
    std::vector<PATH_VERTEX> trees[2] = {
        treePoints(course.centre, kTREE_SIDE, kSCENERY_TREES_PER_PATH, 0.0f),
        treePoints(course.centre, -kTREE_SIDE, kSCENERY_TREES_PER_PATH, 0.5f)};
    scenes.push_back({folder + "tree0.pth", vertexPathFile(trees[0])});
    scenes.push_back({folder + "tree1.pth", vertexPathFile(trees[1])});
    for (uint32_t k = 0; k < kGALLERY_PATHS; ++k)
        scenes.push_back({folder + "gallery" + std::to_string(k) + ".pth",
                          vertexPathFile(galleryPoints(course.centre, k))});
    // The trees' tables beside the first tree path: every tree of both paths, in path order.
    std::vector<PATH_POINT> treeCentres;
    // Both paths run on in one list: the first tree of the second path follows the last of the
    // first, at place trees[0].size(). Whoever reads the table has to count the trees in the same
    // order.
    for (const std::vector<PATH_VERTEX>& path : trees)
        for (const PATH_VERTEX& t : path)
            treeCentres.push_back({t.x, t.y, t.z, 0.0f});
    const std::vector<PATH_POINT> treeSamples = visibilitySamples(course.centre, kTREE_TABLE_STEP);
    // The two tables hold the same samples and trees and differ only in how far they reach.
    tables.push_back({folder + "tree0.pth.tbl",
                      visibilityFile(kTREE_TABLE_KEY, treeSamples, treeCentres, kTREE_SEEN_REACH)});
    tables.push_back(
        {folder + "tree0.pth.wall.tbl",
         visibilityFile(kTREE_TABLE_KEY, treeSamples, treeCentres, kTREE_MODEL_REACH)});
    // The tables after the scenes: written later, never older than them.
    for (NamedBytes& t : tables)
        scenes.push_back(std::move(t));
    return scenes;
}

// A table's name ends in ".tbl" even when it contains ".efo", as in "ModelData.efo.tbl", so the
// tables stay out of the archive as well.
bool archivedSceneryFile(const std::string& name)
{
    // The blenders and settings are read from the host folder: only the scenes are redirected.
    return endsWith(name, ".efo");
}

namespace {

// The scenery files of every course of the model whose sets are complete; false with a reason.
bool allSceneryFiles(const gamedbgen::Model& model, std::vector<NamedBytes>* out,
                     std::string* error)
{
    for (const gamedbgen::CourseModel& record : model.courses) {
        // The same test as in courseSceneryFiles. A course left out here is no error, which lets
        // an empty result further down mean a failed build.
        if (!record.completeSets || record.checkpoints.size() < 2)
            continue;
        std::vector<NamedBytes> files = courseSceneryFiles(record);
        if (files.empty()) {
            if (error)
                *error = "the scenery of " + record.section + " could not be built";
            return false;
        }
        for (NamedBytes& file : files)
            out->push_back(std::move(file));
    }
    return true;
}

} // namespace

bool writeCourseScenery(const gamedbgen::Model& model, const std::string& folder,
                        std::string* error)
{
    // The scenery of all courses is built before the first file is written, so a course that fails
    // to build leaves the folder as it was. The files are then written in list order, which puts a
    // course's tables after its scenes.
    std::vector<NamedBytes> files;
    if (!allSceneryFiles(model, &files, error))
        return false;
    for (const NamedBytes& file : files)
        if (!writeWhole(folder + "/" + file.name, file.bytes, error))
            return false;
    const scenegen::Bytes cube = scenegen::writeScene(unitCubeScene());
    const scenegen::Bytes ripple = scenegen::writeScene(rippleScene());
    if (cube.empty() || ripple.empty()) {
        if (error)
            *error = "the cube or the ripple could not be built";
        return false;
    }
    // The ripple is written only once the cube has been, so the reason in error belongs to the
    // first write that failed.
    return writeWhole(folder + "/RENDERER/cube.efo", textOf(cube), error)
           && writeWhole(folder + "/DEMO/eff_raindrop_ripple_m.efo", textOf(ripple), error);
}

bool writeSceneryArchive(const gamedbgen::Model& model, const std::string& folder,
                         std::string* error)
{
    // Starts from the archive gamedbgen lays out for the model; the scenes and maps are added to
    // its entries, not put in their place.
    xafgen::Spec spec = gamedbgen::courseArchiveSpec(model);
    const auto add = [&](const NamedBytes& file) {
        xafgen::Entry entry;
        entry.path = file.name;
        entry.data.assign(file.bytes.begin(), file.bytes.end());
        spec.entries.push_back(std::move(entry));
    };
    std::vector<NamedBytes> files;
    if (!allSceneryFiles(model, &files, error))
        return false;
    for (const NamedBytes& file : files)
        if (archivedSceneryFile(file.name))
            add(file);
    const std::vector<NamedBytes> maps = courseMapFiles(model);
    // An empty list means a map could not be built. The archive is then not written at all, so an
    // earlier COURSE.xaf stays untouched.
    if (maps.empty()) {
        if (error)
            *error = "the course maps could not be built";
        return false;
    }
    for (const NamedBytes& map : maps)
        add(map);
    xafgen::Image image;
    if (!xafgen::build(spec, &image, error))
        return false;
    return writeWhole(folder + "/COURSE.xaf",
                      std::string(image.archive.begin(), image.archive.end()), error);
}

} // namespace coursegen
