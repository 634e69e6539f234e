#pragma once
// Car-to-car collision: cars touch as boxes. Plain functions over plain records, like the road
// solver. For every pair of a list, the points where the edges of each box cross the faces of the
// other are averaged into one contact point, and each car of the pair gets one hit: where the
// impact acts on it (its affection point) and the vector to the other car's affection point.
//
// Two behaviours are deliberate: the quick rejection is one-sided (only a `b` far in +x or +z is
// skipped; other far pairs are clipped and find nothing), and an edge is clipped as the whole line
// through it, so an edge lying inside the other box still adds the points where its line leaves
// that box, and a pair where one box holds the other still hits.
//
// The intersection points of a pair go to one module-wide list: main thread only, one step at a
// time. Every count is bounded (32 points a pair, 8 hits a record); any float input, infinities and
// NaN included, gives floats out and never an index.
#include "car/CAR_GEO.h"
#include "engine/scene/math/sVector3d.h"

#include <cstdint>

using Vector = _sSerial::_sVector3d;

// Row-vector transform: rows 0-2 are the box's x, y, z axes in world coordinates, row 3 the
// translation; a local point p maps to p.x * row 0 + p.y * row 1 + p.z * row 2 + row 3. Column 3 is
// (0, 0, 0, 1).
struct Matrix
{
    float m[4][4];
};

// One hit of one car.
struct CC_Hit
{
    int32_t otherId;    // id of the other car of the pair
    int32_t reserved;   // not written by the step
    Vector point;       // affection point, world coordinates
    Vector localPoint;  // the same in this car's box coordinates; kept when the ray met no face
    Vector delta;       // other car's affection point minus this car's, world coordinates
    Vector localDelta;  // delta turned into this car's box axes (rotation only)
};

constexpr int kCC_MAX_HIT = 8;
constexpr int kCC_MAX_XLIST = 32;

// One car box: the caller fills id, halfSize, pos and rot; the step fills the rest.
struct CC_Param
{
    int32_t id;      // collision id: the low 5 bits of the pose record's id byte
    Vector halfSize; // x half width, y half height, z half length; the box is centred on pos
    Vector pos;      // world position of the box centre
    Vector rot;      // pitch (about x), yaw (about y), roll (about z), radians
    int32_t nbHit;   // hits recorded in this step, 0..kCC_MAX_HIT
    CC_Hit hit[kCC_MAX_HIT]; // in the order the pairs were processed
    float radius;    // bounding radius: |halfSize|
    Matrix mtx;      // world matrix of the box
    Matrix invMtx;   // its inverse
};

// The intersection list of the current pair (world coordinates) and its count.
extern Vector xlist[kCC_MAX_XLIST];
extern int nbXlist;

// The edges of a box as corner pairs. Corner k: x is -half when bit 2 is set, y when bit 1, z when
// bit 0 (corner 0 is (+x, +y, +z), corner 7 (-x, -y, -z)).
extern const int Pair[12][2];

// The step over count records: every record's hits cleared and matrices made, then every pair
// i < j (i outer). Nothing for count <= 0; null entries are skipped.
void CarCollision(CC_Param** list, int count);
// One pair whose matrices are made (CC_CalcParam).
void CarCollision1(CC_Param* a, CC_Param* b);
// mtx, invMtx and radius from halfSize, pos and rot. The rotation is Rz(roll) * Rx(pitch) *
// Ry(yaw) on column vectors; a rotation whose determinant is not above the float epsilon has the
// identity as its inverse rotation.
void CC_CalcParam(CC_Param* p);
// Adds to the list the points where the lines through b's edges cross a's faces; corners and
// codes are scratch output (b's corners in a's box coordinates and their outcodes, -2..2).
void checkOneSide(CC_Param* a, CC_Param* b, Vector corners[8], int codes[8][3]);
// The affection point of one car: the ray from the contact point (in the car's box coordinates)
// along -d against a box of half extents boxHalf. Writes point, and localPoint when a face is met;
// without one, point is the contact point.
void calcAffectionPoint(CC_Hit* hit, Matrix* mtx, Matrix* invMtx, Vector* contact,
                        Vector* boxHalf, float dx, float dy, float dz);

// A record from a published pose and the car's 11 geometry values (values 4-7: front and rear
// half width, front and rear length): half width 0.5 * (4 + 5), half height 1.2, half length
// 0.5 * (6 + 7). The two are the same.
void CAR_GEO2CC_Param(CC_Param* p, const CAR_GEO* geo, const float geometry[11]);
void CAR_GEO2CC_ParamOther(CC_Param* p, const CAR_GEO* geo, const float geometry[11]);

// What the physics car keeps of the step between steps.
struct CC_CarContact
{
    float opponentLastX, opponentLastZ; // opponent's published x, z of the previous step
    float pushX, pushZ;                 // car push, -1.5..1.5
    int32_t contact;                    // 1 while the own record has a hit
};

// The physics car's step: params[0] its own box (id from its previous pose, half length
// 0.55 * (6 + 7), pos and rot from its physics state), params[1] the opponent's (from its pose,
// the same sizes, x and z extrapolated two steps ahead from the last ones), CarCollision of the
// two, then the push: toward 1.01 * the first hit's delta by 0.0825 a step when pushing (a game
// session exists), else kept; without a hit decayed to 0.15 of itself. A push that is not a number
// reads 0.
void CommonCarCollision(CC_Param params[2], CC_CarContact* state, const CAR_GEO* ownPrevPose,
                        const Vector& ownPos, const Vector& ownRot, const float ownGeometry[11],
                        const CAR_GEO* opponentPose, const float opponentGeometry[11],
                        bool pushing);
