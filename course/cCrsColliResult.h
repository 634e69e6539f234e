#pragma once
// The road solver's query and result record, and the course collision's result record built on
// it. A caller keeps one record per probe point for the whole race: the area and triangle of the
// last answer are where the next query starts.
#include "engine/scene/math/sVector3d.h"

#include <cstdint>

// Failure codes written to ulAttribute.
constexpr uint32_t kROAD_NO_AREA = 0x80000001u;      // no area contains the point
constexpr uint32_t kROAD_WALK_FAILED = 0x80000002u;  // walk left the mesh or gave up; no road set
constexpr uint32_t kROAD_NO_START = 0x80000003u;     // the area found has no first triangle

// Sixteen 32-bit words, in the order the solver's callers (the car state among them) hold them.
struct _cResult
{
    _sSerial::_sVector3d vNormal;       // road normal (not normalised), or the wall normal
    _sSerial::_sVector3d vContact;      // road point under vPosition, or where the movement hit
    float fDistance;                    // height above the road, or depth past the wall
    uint32_t ulAttribute;               // triangle attribute (+0x8000 at a wall), or a failure code
    _sSerial::_sVector3d vPosition;     // set by the caller: the point, the movement's end
    _sSerial::_sVector3d vPrevPosition; // set by the caller: the movement's start
    int32_t nArea;                      // last area found, -1 none; the next query's hint
    int32_t nTriangle;                  // last triangle found, -1 none
};

static_assert(sizeof(_cResult) == 64, "sixteen 32-bit words");

// Area and triangle -1, normal (0, 1, 0), distance 0; every other word, the attribute included,
// is left as it is.
void cInitResult(void* result);

// One probe point's road-collision result, kept by its owner for the whole race.
struct cCrsColliResult : _cResult
{
    float fSidePathPos;  // side-path position of the last marked-wall test; the next one's hint
    bool bHit;           // the last query found road or wall
    bool bMarkedWall;    // the last checkWall hit a wall along a marked side-path stretch

    // Normal, contact, position and previous position zeroed, then cInitResult, flags clear.
    cCrsColliResult();
};
