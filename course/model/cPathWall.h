#pragma once
// The road sides as an occluder of the visibility computation: one triangle strip of vertical
// panels from 30 units below to 80 units above each point of the course's two side paths. A side
// is cut into runs where consecutive points lie over 200 units apart, or 20 to 200 units apart
// with the gap passing within sqrt(10) units of the centre line (the points then belong to
// different stretches of road, as in a hairpin); each side closes back to its first point.
// Degenerate triangles join the runs into one strip, drawn only into the occlusion buffer.
#include <cstdint>
#include <vector>

#include "course/model/CourseModelHelpers.h"

class cPathWall : public sPolyStrip3D
{
public:
    // The side's points, in centre-index order (equal indices in insertion order).
    using Side = std::vector<std::pair<uint32_t, const _sSerial::_sVector3d*>>;

    cPathWall() = default;
    ~cPathWall() override = default;

    // Appends the strip of these points to aVertex and, the first time, builds the shape (which
    // needs the object system and a GL context). An empty centre path adds nothing.
    void create(const std::vector<_sSerial::_sVector3d>& sidePoints,
                const std::vector<_sSerial::_sVector3d>& centrePoints);

    // The vertices create appends, without building a shape: the sorting into sides, the runs
    // and the strip.
    static void appendStrip(const std::vector<_sSerial::_sVector3d>& sidePoints,
                            const std::vector<_sSerial::_sVector3d>& centrePoints,
                            std::vector<_sSerial::_sVertexP>& out);
    // The side (0 or 1) a side point goes to: 1 when it lies left of the direction from its
    // nearest centre point to the next (seen from above, y up), else 0. Needs centre points.
    static int sideOf(const _sSerial::_sVector3d& point,
                      const std::vector<_sSerial::_sVector3d>& centrePoints);
    // The runs of one side in order (each 2 points or more), as create cuts them.
    static std::vector<std::vector<const _sSerial::_sVector3d*>>
    cutRuns(const Side& side, const std::vector<_sSerial::_sVector3d>& centrePoints);

    std::vector<_sSerial::_sVertexP> aVertex;
};
