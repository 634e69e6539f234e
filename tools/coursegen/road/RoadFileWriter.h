#pragma once
// Writer of road-collision files ("2LCR") from a plain mesh: the header, the tables, the
// neighbours found from shared edges and the cubic patch of every triangle; and one damaged copy
// of a good file per check the loader makes.
#include <cstdint>
#include <string>
#include <vector>

namespace coursegen {

struct RoadVertex
{
    float position[3];
    float normal[3];
    uint32_t mark = 0;
};

// Vertex indices in the orientation the road file requires (positive signed area in x-z).
struct RoadTriangle
{
    int32_t v[3];
    uint16_t attribute = 0;
};

struct RoadArea
{
    float plane[4];
    float corner[3][3];
    int32_t startTriangle = -1;
};

struct RoadMesh
{
    std::vector<RoadVertex> vertices;
    std::vector<RoadTriangle> triangles;
    std::vector<RoadArea> areas;
    uint32_t version = 2;
};

// The whole road file: 64-byte header with the seven (count, offset) pairs (tables 0 and 3
// empty), vertices, triangles with their three neighbours found from shared edges (-1 at a
// border), areas, one surface record per triangle (index, signed x-z area, the ten cubic
// patch control points by the formula of the road file), one vertex mark per vertex.
// An edge that more than two triangles share joins none of them (a border for each).
std::string writeRoadFile(const RoadMesh& mesh);

struct NamedBytes
{
    std::string name;
    std::string bytes;
};

// One damaged copy of a good road file per check the loader makes (bad magic, version 3,
// a table outside the image, a misaligned offset, count mismatches, an index out of range,
// a zero or non-finite area, truncation ...), each named after what it breaks. A variant that
// needs a record the good file lacks (an index of an empty table) is left out.
std::vector<NamedBytes> damagedRoadFiles(const std::string& good);

} // namespace coursegen
