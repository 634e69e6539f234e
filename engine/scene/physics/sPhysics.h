#pragma once

#include <cstdint>

// Topology shared by the box queries.
class _sPhysics
{
public:
    // One row per box face, its four corner indices in order around the face. Corners: 0 the
    // minimum corner, 1, 2, 3 one step along the first, second, third axis, 4 first and second,
    // 5 first and third, 6 second and third, 7 the maximum corner.
    static constexpr uint32_t ulPlane2VertexList_Box[6][4] = {
        {7, 4, 1, 5}, // maximum side of the first axis
        {6, 3, 0, 2}, // minimum side of the first axis
        {7, 6, 2, 4}, // maximum side of the second axis
        {5, 1, 0, 3}, // minimum side of the second axis
        {7, 5, 3, 6}, // maximum side of the third axis
        {4, 2, 0, 1}, // minimum side of the third axis
    };
};
