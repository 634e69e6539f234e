#pragma once
// The course's road and wall collision: the road file, loaded whole and made the solver's current
// road, the two side paths that tell a guard rail from a plain wall, and the queries the cars and
// cameras make every tick. Main thread only.
#include "course/cCrsColliResult.h"

#include <cstddef>
#include <string>

class cPathUtil;
class _sSceneManager;

class cCourseCollision
{
public:
    // The largest road file read: the biggest road (about 100,000 triangles) takes some 20 MB,
    // so this leaves ten times that while a stray huge file cannot take the cabinet's memory.
    static constexpr size_t kMAX_ROAD_FILE_BYTES = size_t(256) << 20;
    // drawColliPoly shows what lies this near the viewpoint (straight line) and this far above
    // or below it.
    static constexpr float kDRAW_RADIUS = 30.0f;
    static constexpr float kDRAW_HEIGHT = 5.0f;
    // The side paths run along the wall lines, and a wall contact lies on a wall edge beside its
    // line (the barrier aprons and the band's outer edge within 1.5 m of it) at about a probe
    // point's height over the road: the right side-path point lies within this distance. Beyond
    // it the hint is stale and the other half of each path is searched too, the nearer answer
    // kept; the other half of a path, where it passes near, is a road's width or a bridge's
    // clearance away.
    static constexpr float kSIDE_PATH_REACH = 3.0f;

    std::string _pRoadFile;   // the whole road file; the solver points into it while current
    cCrsColliResult result;   // the collision's own record, for the path-trace test car
    cPathUtil* _apSidePath[2] = {nullptr, nullptr}; // left, right; both or neither
    bool _bSidePath = false;

    cCourseCollision();
    virtual ~cCourseCollision();
    cCourseCollision(const cCourseCollision&) = delete;
    cCourseCollision& operator=(const cCourseCollision&) = delete;

    // Reads roadFile and makes it the current road; a file that cannot be read, or that the solver
    // refuses, leaves the empty road (logged). Both side paths are loaded when both names are
    // non-empty, else neither.
    void load(const char* roadFile, const char* sidePathL, const char* sidePathR);
    // The one-way barrier kind: 0x40 ("top") for direction 0, 0x50 ("btm") for 1, none otherwise.
    void setRoadDirection(long direction);
    // Side path 0 (left) or 1 (right); null without side paths or for another index.
    cPathUtil* getPath(unsigned long i) const;

    // The road under position: true with normal, contact, height and attribute in result.
    bool check(cCrsColliResult* result, const _sSerial::_sVector3d& position);
    // Walls along the movement from previous to position, else the road under position; a wall
    // along a stretch the nearer side path marks (U = 1 at both points around it) sets
    // bMarkedWall.
    bool checkWall(cCrsColliResult* result, const _sSerial::_sVector3d& position,
                   const _sSerial::_sVector3d& previous);

    // Diagnostic lines near the viewpoint into manager: triangle outlines (walls half-transparent
    // red, road half-transparent white), vertex normals (marked red, others yellow) and the side
    // paths.
    void drawColliPoly(_sSceneManager* manager, _sSerial::_sVector3d& viewpoint);

private:
    void dropSidePaths();
};
