#pragma once
// A small set of triangles with their plane equations, ready for the particles' collision test:
// a particle bounces on a triangle when its step crosses the triangle's plane and the crossing
// point, projected along the axis the normal is largest in, lies inside the triangle. The
// particle manager keeps one set of six per car (road and the two side walls around it); the
// executor copies them for the simulation.
//
// Indices are checked: a plane or corner index out of range is refused with a diagnosis, and a
// degenerate triangle (no finite unit normal) is refused and the plane keeps its old corners.
#include <cstdint>
#include <vector>

#include "engine/scene/math/sVector3d.h"

class cPlanes
{
public:
    struct sPlane
    {
        _sSerial::_sVector3d point0, point1, point2;
        _sSerial::_sVector3d normal;
        float distance; // normal . p + distance = 0 on the plane
        // 0 for the axis the normal is largest in (dropped by the inside test), 1 for the others.
        _sSerial::_sVector3d axisMask;
        _sSerial::_sVector3d edgeNormal0, edgeNormal1, edgeNormal2;
        float edgeSide0, edgeSide1, edgeSide2;
    };

    // n default planes: corners (0,0,0), (0,0,1), (1,0,0), normal (0,1,0), distance 0.
    void initialize(uint32_t n);
    // False (and the plane unchanged) for an index out of range or a degenerate triangle.
    bool setPlane(uint32_t i, const _sSerial::_sVector3d& a, const _sSerial::_sVector3d& b,
                  const _sSerial::_sVector3d& c);
    bool setPoint(uint32_t i, uint32_t k, const _sSerial::_sVector3d& p);
    // Derived fields from the corners; false when the corners are collinear or not finite.
    static bool updatePlane(sPlane& plane);
    bool isOnPlane(uint32_t i, const _sSerial::_sVector3d& p) const;
    static bool isOnPlane(const sPlane& plane, const _sSerial::_sVector3d& p);
    void clone(const cPlanes& other);

    uint32_t getPlaneNumber() const { return uint32_t(planes.size()); }
    const sPlane& getPlane(uint32_t i) const { return planes[i]; }
    _sSerial::_sVector3d getNormal(uint32_t i) const;
    float getDistance(uint32_t i) const;
    _sSerial::_sVector3d getPoint(uint32_t i, uint32_t k) const;
    // Diagnostic: the edges and the normal through the renderer's vectors.
    void draw() const;
    void destroy() { planes.clear(); }

    // The first plane of the set whose plane the step from `from` to `to` crosses and whose
    // triangle holds the crossing point; -1 when none. hOld and hNew: the signed heights
    // -(normal . p + distance) of both ends.
    int32_t findHit(const _sSerial::_sVector3d& from, const _sSerial::_sVector3d& to, float& hOld,
                    float& hNew) const;

private:
    bool validPlane(uint32_t i, const char* what) const;

    std::vector<sPlane> planes;
};
