/*
 * Builds a single-coloured ribbon mesh along a course's centre line and serialises it as a scene,
 * one for each eligible course. courseMapScene lets the scene builder make a one-shape scene, then
 * overwrites its vertices, indices, counts and bounds in place. courseMapFiles runs that over the
 * model's courses and names the results, and writeCourseMaps saves them. An empty result stands
 * for failure on the way up, and writeCourseMaps turns it into a message.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sPrimitiveList.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/vertex/sVertexArray.h"
#include "tools/coursegen/CourseObjects.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace coursegen {

namespace {

constexpr size_t kMAP_DATA_PREFIX = 7; // "./data/"

struct RibbonEdge
{
    float x, y, z;
};

// The ribbon's two edges at centre point i: left then right of the direction of travel.
void ribbonEdges(const std::vector<PATH_POINT>& centre, size_t i, bool closed, float half,
                 RibbonEdge out[2])
{
    const size_t n = centre.size();
    // The direction from the neighbours on both sides, so that the edges bend with the road.
    const PATH_POINT& a = centre[i > 0 ? i - 1 : closed ? n - 1 : 0];
    const PATH_POINT& b = centre[i + 1 < n ? i + 1 : closed ? 0 : n - 1];
    float dx = b.x - a.x, dz = b.z - a.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    // Neighbours with the same x and z leave a zero direction: the division is skipped and both
    // edges fall on the centre point.
    if (length > 0.0f) {
        dx /= length;
        dz /= length;
    }
    const PATH_POINT& p = centre[i];
    // Turns the unit direction a quarter turn in the ground plane and keeps the road's height.
    // Travelling along +x through (10, 0, 0) with half 4 gives a left edge at z = 4 and a right
    // edge at z = -4.
    out[0] = {p.x - dz * half, p.y, p.z + dx * half};
    out[1] = {p.x + dz * half, p.y, p.z - dx * half};
}

} // namespace

// Returns an empty buffer when the path is too short or too long, or when the built scene lacks a
// part needed here. At most 32767 points pass, as 32767 * 2 = 65534 still fits 16 bits.
scenegen::Bytes courseMapScene(const Course& course)
{
    const std::vector<PATH_POINT>& centre = course.centre;
    const size_t points = centre.size();
    // Two vertices a point, indexed by 16 bits.
    if (points < 2 || points * 2 > 0xFFFF)
        return {};
    const bool closed = course.description.closed;
    scenegen::SceneSpec spec;
    spec.name = "navimap";
    spec.bones = 0;
    spec.verticesPerShape = uint32_t(points * 2);
    scenegen::ShapeLook look;
    look.cullMode = 2; // seen from above whichever way the road winds
    look.color = kMAP_COLOUR;
    spec.shapeLooks = {look};
    spec.stateNames = {"navimap"};
    spec.stateShaderNames = {"bg"};
    spec.textureTexels = {std::vector<uint32_t>(16, kMAP_COLOUR)};
    _sSerial::_sSceneDatabase* db = scenegen::buildScene(spec);
    if (!db)
        return {};
    _sSerial::_sShapeHeader* header = db->getShapeHeader(0);
    _sSerial::_sShape* shape =
        header && header->shape.getSize() > 0 ? header->shape[0] : nullptr;
    _sSerial::_sDisplayList* list = shape ? shape->displayList : nullptr;
    _sSerial::_sGeometry* geometry = list ? list->geometry : nullptr;
    auto* array =
        geometry ? static_cast<_sSerial::_sVertexArrayPnCT*>(geometry->vertexArray) : nullptr;
    _sSerial::_sVertexPnCT* v = array ? array->getRecords() : nullptr;
    // Each way out after a successful build has to unlink the database, this one included.
    if (!v || list->primitiveList.getSize() == 0 || !list->primitiveList[0]) {
        db->unlink();
        return {};
    }
    float low[3] = {centre[0].x, centre[0].y, centre[0].z};
    float high[3] = {low[0], low[1], low[2]};
    for (size_t i = 0; i < points; ++i) {
        RibbonEdge edge[2];
        ribbonEdges(centre, i, closed, kMAP_HALF_WIDTH, edge);
        for (int side = 0; side < 2; ++side) {
            _sSerial::_sVertexPnCT& out = v[i * 2 + size_t(side)];
            out.position = {edge[side].x, edge[side].y, edge[side].z};
            out.normal = {0, 32767, 0, 0};
            out.color = kMAP_COLOUR;
            // Runs from 0 on the left edge to 1 on the right, and from 0 at the first point to 1
            // at the last. The two-point minimum keeps the divisor above zero.
            out.texCoord0 = {float(side), float(i) / float(points - 1)};
            const float at[3] = {edge[side].x, edge[side].y, edge[side].z};
            for (int k = 0; k < 3; ++k) {
                low[k] = std::min(low[k], at[k]);
                high[k] = std::max(high[k], at[k]);
            }
        }
    }
    // A quad between each two neighbouring points, and on a circuit between the last and first.
    const size_t quads = closed ? points : points - 1;
    const uint32_t triangles = uint32_t(quads * 2);
    // Sized before the writes below. A closed path of 4 points has 4 quads, 8 triangles and 24
    // indices; an open one has 3, 6 and 18.
    list->index.setArraySize(int(triangles * 3));
    int k = 0;
    for (size_t q = 0; q < quads; ++q) {
        // Even numbers are left vertices, odd ones right. The remainder matters only for a
        // circuit's last quad: with 4 points, q = 3 gives a = 6 and b = 0, so the indices are 6,
        // 7, 1, 6, 1, 0.
        const uint16_t a = uint16_t(q * 2), b = uint16_t(((q + 1) % points) * 2);
        const uint16_t quad[6] = {a, uint16_t(a + 1), uint16_t(b + 1), a, uint16_t(b + 1), b};
        for (uint16_t index : quad)
            list->index[k++] = index;
    }
    list->polygonNumber = triangles;
    list->primitiveList[0]->primitiveNumber = triangles;
    list->primitiveList[0]->indexNumber = triangles * 3;
    // The bounds: the whole ribbon.
    setShapeBounds(header, shape, low, high);
    scenegen::Bytes bytes = scenegen::serializeScene(db);
    db->unlink();
    return bytes;
}

// Gives the header and its shape the same bounds. The sphere encloses the box: lo (0, 0, 0) and hi
// (6, 0, 8) give centre (3, 0, 4), size (6, 0, 8) and radius 5.
void setShapeBounds(_sSerial::_sShapeHeader* header, _sSerial::_sShape* shape, const float lo[3],
                    const float hi[3])
{
    const float half[3] = {(hi[0] - lo[0]) * 0.5f, (hi[1] - lo[1]) * 0.5f, (hi[2] - lo[2]) * 0.5f};
    header->BBoxCenter = {lo[0] + half[0], lo[1] + half[1], lo[2] + half[2]};
    header->BBoxSize = {2.0f * half[0], 2.0f * half[1], 2.0f * half[2]};
    header->BSphere = {header->BBoxCenter.x, header->BBoxCenter.y, header->BBoxCenter.z,
                       std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2])};
    shape->BBoxCenter = header->BBoxCenter;
    shape->BBoxSize = header->BBoxSize;
    shape->BSphere = header->BSphere;
}

// All or nothing: one scene that fails drops those already built. A model without an eligible
// course gives the same empty result.
std::vector<NamedBytes> courseMapFiles(const gamedbgen::Model& model)
{
    std::vector<NamedBytes> out;
    for (const gamedbgen::CourseModel& record : model.courses) {
        // The courses coursegen builds roads for (writeCourseFiles).
        if (record.checkpoints.size() < 2 || record.pathPoints < 2)
            continue;
        const scenegen::Bytes scene = courseMapScene(buildCourse(record));
        if (scene.empty())
            return {};
        // The record's name, below the data folder.
        out.push_back({gamedbgen::navimapFile(record).substr(kMAP_DATA_PREFIX),
                       std::string(scene.begin(), scene.end())});
    }
    return out;
}

bool writeCourseMaps(const gamedbgen::Model& model, const std::string& folder,
                     std::string* error)
{
    const std::vector<NamedBytes> files = courseMapFiles(model);
    if (files.empty()) {
        if (error)
            *error = "the course maps could not be built";
        return false;
    }
    for (const NamedBytes& file : files)
        if (!writeWhole(folder + "/" + file.name, file.bytes, error))
            return false;
    return true;
}

} // namespace coursegen
