// Shape bounding boxes: the axis-aligned and the turned box of a shape header's vertices in
// world space, over shape headers built here from the scene classes themselves.
#include "course/ShapeBoundingBox.h"

#include "core/morvane/Object.h"
#include "core/morvane/System.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sPrimitiveList.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/vertex/sVertexArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

// Named, so that nothing here meets the helpers of other files built in the same batch.
namespace shapeboxtest {

using _sSerial::_sMatrix34;
using _sSerial::_sVector3d;

constexpr float kPI = 3.14159265f;

// A vertex range of one primitive list, inclusive.
struct Range
{
    uint32_t first;
    uint32_t last;
};

struct ShapeSpec
{
    ShapeSpec() = default;
    ShapeSpec(std::vector<_sVector3d> p) : positions(std::move(p)) {}

    std::vector<_sVector3d> positions;
    std::vector<Range> ranges;       // none: one range over every vertex
    uint32_t strideSize = 24;        // PN records; position first
    bool withDisplayList = true;
    bool withGeometry = true;
};

// Shape headers and the display lists and geometries their shapes name (shapes link those
// weakly); everything is released at the end of the scope.
class Models
{
public:
    ~Models()
    {
        for (morvane::Object* object : owned)
            object->unlink();
    }

    // A header with one shape per entry; a null entry leaves its shape slot empty.
    _sSerial::_sShapeHeader* header(const std::vector<const ShapeSpec*>& specs)
    {
        _sSerial::_sShapeHeader* h = _sSerial::_sShapeHeader::_create();
        owned.push_back(h);
        h->createShape(uint32_t(specs.size()));
        for (size_t i = 0; i < specs.size(); ++i) {
            if (!specs[i])
                h->shape.setItem(int(i), nullptr);
            else
                fillShape(h->shape[int(i)], *specs[i]);
        }
        return h;
    }

private:
    void fillShape(_sSerial::_sShape* shape, const ShapeSpec& spec)
    {
        if (!spec.withDisplayList)
            return;
        _sSerial::_sDisplayList* list = _sSerial::_sDisplayList::_create();
        owned.push_back(list);
        shape->displayList = list;
        std::vector<Range> ranges = spec.ranges;
        if (ranges.empty())
            ranges.push_back({0, uint32_t(spec.positions.size() - 1)});
        list->createPrimitiveList(uint32_t(ranges.size()));
        for (size_t r = 0; r < ranges.size(); ++r) {
            list->primitiveList[int(r)]->startNumber = ranges[r].first;
            list->primitiveList[int(r)]->endNumber = ranges[r].last;
        }
        if (!spec.withGeometry)
            return;
        _sSerial::_sGeometry* geometry = _sSerial::_sGeometry::_create();
        owned.push_back(geometry);
        list->geometry = geometry;
        auto* array = _sSerial::_sVertexArrayPN::_create();
        geometry->vertexArray = array;
        // Records of 24 bytes; a wider stride takes more records' room for the same vertices.
        const uint32_t records =
            uint32_t((uint64_t(spec.positions.size()) * spec.strideSize + 23) / 24);
        array->setVertexNumber(records);
        auto* bytes = static_cast<uint8_t*>(array->getBuffer());
        std::memset(bytes, 0x7F, size_t(records) * 24); // huge floats where nothing is written
        for (size_t v = 0; v < spec.positions.size(); ++v) {
            const float xyz[3] = {spec.positions[v].x, spec.positions[v].y, spec.positions[v].z};
            std::memcpy(bytes + v * (spec.strideSize & ~3u), xyz, sizeof xyz);
        }
        geometry->vertexNumber = uint32_t(spec.positions.size());
        geometry->strideSize = spec.strideSize;
        geometry->vertexSize = records * 24;
        geometry->vertexDesc = _sSerial::_sGeometry::kDESC_POSITION | _sSerial::_sGeometry::kDESC_NORMAL;
    }

    std::vector<morvane::Object*> owned;
};

std::vector<_sVector3d> cube(float half)
{
    std::vector<_sVector3d> out;
    for (int i = 0; i < 8; ++i)
        out.push_back({i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half});
    return out;
}

_sMatrix34 rotationY(float angle, const _sVector3d& translation = _sVector3d::zero)
{
    _sMatrix34 m;
    m.setRotationY(angle);
    m.setTranslation(translation);
    return m;
}

void expectNear(const _sVector3d& actual, const _sVector3d& expected, float tolerance,
                const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Whether p lies in the turned box (within tolerance): its position along each edge direction
// from corner 6, (-, -, -), stays within that edge. Corner order: 5 is +x from 6, 7 is +y, 2 is +z.
bool insideCorners(const cCullingCamera::sBBox& box, const _sVector3d& p, float tolerance)
{
    const _sVector3d& origin = box.avCorner[6];
    for (int k : {5, 7, 2}) {
        const _sVector3d edge = box.avCorner[k] - origin;
        const float length = std::sqrt(edge.lengthSquared());
        const float along = length > 0.0f ? (p - origin).dot(edge) / length : 0.0f;
        if (along < -tolerance || along > length + tolerance)
            return false;
    }
    return true;
}

float boxVolume(const cCullingCamera::sBBox& box)
{
    const _sVector3d& o = box.avCorner[6];
    return std::sqrt((box.avCorner[5] - o).lengthSquared())
           * std::sqrt((box.avCorner[7] - o).lengthSquared())
           * std::sqrt((box.avCorner[2] - o).lengthSquared());
}

// The volume of the local box of the positions turned by candidate k, worked out here.
float turnVolume(const std::vector<_sVector3d>& positions, int k)
{
    const _sMatrix34 turn = rotationY(0.314f * float(k + 1));
    _sVector3d max{-1e30f, -1e30f, -1e30f};
    _sVector3d min{1e30f, 1e30f, 1e30f};
    for (const _sVector3d& p : positions) {
        const _sVector3d q = turn.transformPoint(p);
        max = {std::max(max.x, q.x), std::max(max.y, q.y), std::max(max.z, q.z)};
        min = {std::min(min.x, q.x), std::min(min.y, q.y), std::min(min.z, q.z)};
    }
    const _sVector3d s = max - min;
    return s.x * s.y * s.z;
}

// The scene classes need the object system, which the program's main starts.
class ShapeBoundingBox : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(morvane::Object::getObjectSystem(), nullptr); }

    Models models;
};

TEST_F(ShapeBoundingBox, UnitCubeAtTheOriginWithTheIdentity)
{
    const ShapeSpec spec{cube(0.5f)};
    const cCullingCamera::sAABBox box = createAABB(models.header({&spec}), _sMatrix34::unit);
    expectNear(box.vCenter, {0, 0, 0}, 1e-6f, "centre");
    expectNear(box.vSize, {1, 1, 1}, 1e-6f, "size");
}

TEST_F(ShapeBoundingBox, CubeTurnedByTheMatrixWidensTheAxisAlignedBox)
{
    const ShapeSpec spec{cube(0.5f)};
    const cCullingCamera::sAABBox box =
        createAABB(models.header({&spec}), rotationY(kPI / 4, {10, -2, 3}));
    expectNear(box.vCenter, {10, -2, 3}, 1e-5f, "centre");
    expectNear(box.vSize, {std::sqrt(2.0f), 1, std::sqrt(2.0f)}, 1e-5f, "size");
}

TEST_F(ShapeBoundingBox, AllShapesOfTheHeaderCount)
{
    const ShapeSpec a{{{-1, 0, 0}, {0, 2, 0}}};
    const ShapeSpec b{{{3, -1, 4}, {2, 0, -5}}};
    const cCullingCamera::sAABBox box = createAABB(models.header({&a, nullptr, &b}),
                                                   _sMatrix34::unit);
    expectNear(box.vCenter, {1, 0.5f, -0.5f}, 1e-6f, "centre");
    expectNear(box.vSize, {4, 3, 9}, 1e-6f, "size");
}

TEST_F(ShapeBoundingBox, OnlyTheVerticesThePrimitivesUseCount)
{
    ShapeSpec spec{{{0, 0, 0}, {1, 1, 1}, {100, 100, 100}, {2, 2, 2}, {-100, 0, 0}}};
    spec.ranges = {{0, 1}, {3, 3}, {1, 1}};
    const cCullingCamera::sAABBox box = createAABB(models.header({&spec}), _sMatrix34::unit);
    expectNear(box.vCenter, {1, 1, 1}, 1e-6f, "centre");
    expectNear(box.vSize, {2, 2, 2}, 1e-6f, "size");
}

TEST_F(ShapeBoundingBox, TheStrideIsTakenDownToAMultipleOfFour)
{
    ShapeSpec spec{{{1, 2, 3}, {-1, -2, -3}, {4, 0, 0}}};
    spec.strideSize = 30; // steps of 28 bytes
    const cCullingCamera::sAABBox box = createAABB(models.header({&spec}), _sMatrix34::unit);
    expectNear(box.vCenter, {1.5f, 0, 0}, 1e-6f, "centre");
    expectNear(box.vSize, {5, 4, 6}, 1e-6f, "size");
}

TEST_F(ShapeBoundingBox, RecalcTakesVerticesThroughTheMatrixAndOnlyWidens)
{
    const ShapeSpec spec{{{1, 0, 0}, {0, 0, 2}}};
    _sSerial::_sShapeHeader* header = models.header({&spec});
    _sVector3d max{0, 5, 0};
    _sVector3d min{0, 5, 0};
    const _sMatrix34 m = rotationY(kPI / 2, {0, 1, 0});
    recalcBoundaryMaxMin(header->shape[0], max, min, &m);
    // (1, 0, 0) turns to (0, 1, -1), (0, 0, 2) to (2, 1, 0).
    expectNear(min, {0, 1, -1}, 1e-6f, "min");
    expectNear(max, {2, 5, 0}, 1e-6f, "max");

    _sVector3d max2{-1e30f, -1e30f, -1e30f};
    _sVector3d min2{1e30f, 1e30f, 1e30f};
    recalcBoundaryMaxMin(header->shape[0], max2, min2, nullptr);
    expectNear(min2, {0, 0, 0}, 0.0f, "min without matrix");
    expectNear(max2, {1, 0, 2}, 0.0f, "max without matrix");
}

TEST_F(ShapeBoundingBox, ShapesWithoutVerticesContributeNothing)
{
    const ShapeSpec real{{{1, 1, 1}, {2, 3, 4}}};
    ShapeSpec noList{{{-50, -50, -50}}};
    noList.withDisplayList = false;
    ShapeSpec noGeometry{{{-50, -50, -50}}};
    noGeometry.withGeometry = false;
    ShapeSpec narrow{{{-50, -50, -50}}};
    narrow.strideSize = 8; // no room for a position
    ShapeSpec noPrimitives{{{-50, -50, -50}}};
    noPrimitives.ranges = {{5, 2}}; // first above last: no vertex
    const cCullingCamera::sAABBox box =
        createAABB(models.header({&noList, &real, &noGeometry, &narrow, &noPrimitives}),
                   _sMatrix34::unit);
    expectNear(box.vCenter, {1.5f, 2, 2.5f}, 1e-6f, "centre");
    expectNear(box.vSize, {1, 2, 3}, 1e-6f, "size");

    _sVector3d max{0, 0, 0};
    _sVector3d min{0, 0, 0};
    recalcBoundaryMaxMin(nullptr, max, min, nullptr);
    EXPECT_TRUE(max == _sVector3d::zero && min == _sVector3d::zero);
}

TEST_F(ShapeBoundingBox, RangesBeyondTheVertexDataStopAtItsEnd)
{
    ShapeSpec spec{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, -1, -1}}};
    spec.strideSize = 24;
    spec.ranges = {{2, 0xFFFFFFFFu}, {0, 1000}};
    const cCullingCamera::sAABBox box = createAABB(models.header({&spec}), _sMatrix34::unit);
    // Every vertex the array holds counts, none beyond it is read (the sanitizer would tell).
    expectNear(box.vCenter, {0, 0, 0}, 1e-6f, "centre");
    expectNear(box.vSize, {2, 2, 2}, 1e-6f, "size");

    ShapeSpec far{{{1, 0, 0}}};
    far.ranges = {{500, 0xFFFFFFFFu}};
    const cCullingCamera::sAABBox none = createAABB(models.header({&far}), _sMatrix34::unit);
    EXPECT_TRUE(none.vSize == _sVector3d::zero);
}

TEST_F(ShapeBoundingBox, AHeaderWithoutVerticesGivesAnEmptyBoxAtTheModelsOrigin)
{
    ShapeSpec noList{{{1, 1, 1}}};
    noList.withDisplayList = false;
    const _sMatrix34 m = rotationY(0.3f, {7, 8, 9});
    const std::vector<const _sSerial::_sShapeHeader*> headers = {
        nullptr, models.header({}), models.header({nullptr, nullptr}), models.header({&noList})};
    for (const _sSerial::_sShapeHeader* header : headers) {
        const cCullingCamera::sAABBox box = createAABB(header, m);
        EXPECT_TRUE(box.vCenter == _sVector3d(7, 8, 9));
        EXPECT_TRUE(box.vSize == _sVector3d::zero);
        const cCullingCamera::sBBox turned = createBBox(header, m);
        for (const _sVector3d& corner : turned.avCorner)
            EXPECT_TRUE(corner == _sVector3d(7, 8, 9));
    }
}

TEST_F(ShapeBoundingBox, TurnedBoxFindsTheTurnThatAlignsTheModel)
{
    // A 4 x 1 x 2 box turned by -0.628 about y: the second candidate turn straightens it, so the
    // result is the box itself.
    std::vector<_sVector3d> corners;
    const _sMatrix34 turn = rotationY(-0.628f);
    for (int i = 0; i < 8; ++i)
        corners.push_back(turn.transformPoint({i & 1 ? 2.0f : -2.0f, i & 2 ? 0.5f : -0.5f,
                                               i & 4 ? 1.0f : -1.0f}));
    const ShapeSpec spec{corners};
    const _sMatrix34 place = rotationY(0.0f, {5, 0, -5});
    const cCullingCamera::sBBox box = createBBox(models.header({&spec}), place);
    EXPECT_NEAR(boxVolume(box), 8.0f, 1e-4f);
    for (const _sVector3d& c : corners) {
        const _sVector3d world = place.transformPoint(c);
        float nearest = INFINITY;
        for (const _sVector3d& k : box.avCorner)
            nearest = std::min(nearest, std::sqrt((k - world).lengthSquared()));
        EXPECT_LT(nearest, 1e-4f) << "a model corner is no box corner";
    }
}

TEST_F(ShapeBoundingBox, ThinRodTakesTheSmallerOfItsEqualTurns)
{
    // Along x: the 18 and 72 degree turns give nearly the same volume; the result is whichever
    // is smaller, the 18 degree one when they are equal.
    const ShapeSpec spec{{{-5, -0.1f, -0.1f}, {5, 0.1f, 0.1f}, {-5, 0.1f, 0.1f}, {5, -0.1f, -0.1f}}};
    const cCullingCamera::sBBox box = createBBox(models.header({&spec}), _sMatrix34::unit);
    const float volume = boxVolume(box);

    float volumes[4];
    for (int k = 0; k < 4; ++k)
        volumes[k] = turnVolume(spec.positions, k);
    // 4 x 0.314 falls short of pi / 2 - 0.314 by 0.0008: the two differ by a fraction of a per cent.
    EXPECT_NEAR(volumes[0], volumes[3], volumes[0] * 1e-2f);
    EXPECT_LT(volumes[0], volumes[1]);
    EXPECT_NEAR(volume, std::min(volumes[0], volumes[3]), volume * 1e-3f);
    // The winning turn's box edges: along x turned back by 18 or 72 degrees.
    const _sVector3d xEdge = box.avCorner[5] - box.avCorner[6];
    const float angle = std::atan2(-xEdge.z, xEdge.x);
    const bool eighteen = std::fabs(std::fabs(angle) - 0.314f) < 1e-3f;
    const bool seventyTwo = std::fabs(std::fabs(angle) - 1.256f) < 1e-3f;
    EXPECT_TRUE(eighteen || seventyTwo) << angle;
    if (volumes[0] <= volumes[3]) {
        EXPECT_TRUE(eighteen) << angle;
    }
    for (const _sVector3d& p : spec.positions)
        EXPECT_TRUE(insideCorners(box, p, 1e-4f));
}

TEST_F(ShapeBoundingBox, BothBoxesEncloseEveryVertexOfRandomModels)
{
    std::mt19937 random(4242);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int model = 0; model < 30; ++model) {
        SCOPED_TRACE(model);
        ShapeSpec a;
        ShapeSpec b;
        const _sVector3d scale{1 + 9 * (unit(random) + 1), 1 + 3 * (unit(random) + 1),
                               1 + 5 * (unit(random) + 1)};
        for (int v = 0; v < 40; ++v) {
            (v % 2 ? a : b)
                .positions.push_back({scale.x * unit(random), scale.y * unit(random),
                                      scale.z * unit(random)});
        }
        _sSerial::_sQuaternion q{0.3f * unit(random), unit(random), 0.2f * unit(random), 1.0f};
        const float n = std::sqrt(q.dot(q));
        q.set(q.x / n, q.y / n, q.z / n, q.w / n);
        _sMatrix34 m;
        m.setTransform({50 * unit(random), 10 * unit(random), 50 * unit(random)}, q,
                       _sVector3d::one);
        _sSerial::_sShapeHeader* header = models.header({&a, &b});
        const cCullingCamera::sAABBox aabb = createAABB(header, m);
        const cCullingCamera::sBBox turned = createBBox(header, m);
        for (const ShapeSpec* spec : {&a, &b}) {
            for (const _sVector3d& p : spec->positions) {
                const _sVector3d w = m.transformPoint(p);
                const _sVector3d d = w - aabb.vCenter;
                EXPECT_LE(std::fabs(d.x), aabb.vSize.x * 0.5f + 1e-3f);
                EXPECT_LE(std::fabs(d.y), aabb.vSize.y * 0.5f + 1e-3f);
                EXPECT_LE(std::fabs(d.z), aabb.vSize.z * 0.5f + 1e-3f);
                EXPECT_TRUE(insideCorners(turned, w, 1e-3f));
            }
        }
        // The turned box is the smallest of the four candidates.
        std::vector<_sVector3d> all = a.positions;
        all.insert(all.end(), b.positions.begin(), b.positions.end());
        const float smallest = std::min(std::min(turnVolume(all, 0), turnVolume(all, 1)),
                                        std::min(turnVolume(all, 2), turnVolume(all, 3)));
        EXPECT_NEAR(boxVolume(turned), smallest, smallest * 1e-3f);
    }
}

} // namespace shapeboxtest
