/*
 * Turns car poses into oriented boxes, finds where the edges of one cross the faces of the other,
 * and makes of the averaged crossing one hit per car and a push for the physics car.
 * CommonCarCollision fills the records, then CarCollision clears hits and builds every matrix
 * before testing a pair, because CarCollision1 only reads them. Within a pair checkOneSide runs
 * once for each box and both runs append to the shared xlist, which is emptied first. The mean of
 * that list goes through calcAffectionPoint for both cars before their deltas can be taken. Only
 * CC_CarContact carries anything from step to step.
 */
#include "car/CarCollision.h"

#include <cfloat>
#include <cmath>

Vector xlist[kCC_MAX_XLIST];
int nbXlist = 0;

const int Pair[12][2] = {
    {0, 1}, {2, 3}, {4, 5}, {6, 7}, // along z
    {0, 2}, {1, 3}, {4, 6}, {5, 7}, // along y
    {0, 4}, {1, 5}, {2, 6}, {3, 7}, // along x
};

namespace {

constexpr float kHALF_HEIGHT = 1.2f;
// The physics car makes its own and the opponent's boxes longer than the pose conversion does.
constexpr float kPHYSICS_LENGTH_SHARE = 0.55f;
constexpr float kPOSE_LENGTH_SHARE = 0.5f;
// The push follows 1.01 x the affection-point delta with this gain a step.
constexpr float kPUSH_GAIN = 0.55f * 0.5f * 0.3f;
constexpr float kPUSH_TARGET = 1.01f;
constexpr float kPUSH_DECAY = 0.15f;
constexpr float kPUSH_LIMIT = 1.5f;

// The car geometry values read here.
constexpr int kGEO_FRONT_HALF_WIDTH = 4;
constexpr int kGEO_REAR_HALF_WIDTH = 5;
constexpr int kGEO_FRONT_LENGTH = 6;
constexpr int kGEO_REAR_LENGTH = 7;

// An axis other than 0 or 1 reads z, so callers must keep to 0..2.
float component(const Vector& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

void setComponent(Vector& v, int axis, float value)
{
    if (axis == 0)
        v.x = value;
    else if (axis == 1)
        v.y = value;
    else
        v.z = value;
}

// Adds row 3 and ignores column 3, so it serves mtx and invMtx alike.
Vector transformPoint(const Matrix& m, const Vector& p)
{
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

// Leaves row 3 out: directions and differences turn without being moved.
Vector rotateVector(const Matrix& m, const Vector& v)
{
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

// Written as two compares so that a NaN lies outside.
bool within(float v, float half)
{
    return v >= -half && v <= half;
}

// With half 1.0, 1.5 gives 2, 1.0 gives 1, 0.3 gives 0 and -1.5 gives -2. A NaN fails every
// compare and ends as -2.
int outcode(float v, float half)
{
    if (v > half)
        return 2;
    if (v == half)
        return 1;
    if (v > -half)
        return 0;
    if (v == -half)
        return -1;
    return -2;
}

// Counts the slot it hands out. When the record is full the hit is worked out in the scratch and
// dropped, so the other car of the pair still gets its own.
CC_Hit* hitSlot(CC_Param* p, CC_Hit* scratch)
{
    // A count out of range (a record the step did not clear) takes the scratch as a full one does.
    if (p->nbHit < 0 || p->nbHit >= kCC_MAX_HIT)
        return scratch;
    return &p->hit[p->nbHit++];
}

// A NaN push would carry into the car's position; infinities clamp like any large value.
float clampPush(float v)
{
    // Tested first because both limit compares are false for a NaN, which would then be returned
    // as it is.
    if (std::isnan(v))
        return 0.0f;
    if (v > kPUSH_LIMIT)
        return kPUSH_LIMIT;
    if (v < -kPUSH_LIMIT)
        return -kPUSH_LIMIT;
    return v;
}

// Sets only id and halfSize. Half widths 0.8 and 0.9 average to 0.85; lengths 2.0 and 2.2 give
// 2.31 with share 0.55 and 2.1 with share 0.5.
void fillBox(CC_Param* p, uint8_t idByte, const float geometry[11], float lengthShare)
{
    p->id = idByte & kCAR_GEO_ID_MASK;
    p->halfSize = {0.5f * (geometry[kGEO_FRONT_HALF_WIDTH] + geometry[kGEO_REAR_HALF_WIDTH]),
                   kHALF_HEIGHT,
                   lengthShare * (geometry[kGEO_FRONT_LENGTH] + geometry[kGEO_REAR_LENGTH])};
}

} // namespace

void CC_CalcParam(CC_Param* p)
{
    // The matrices are a snapshot: after a change of pos, rot or halfSize this must run again
    // before the record is used in a pair.
    const float cp = std::cos(p->rot.x), sp = std::sin(p->rot.x);
    const float cy = std::cos(p->rot.y), sy = std::sin(p->rot.y);
    const float cr = std::cos(p->rot.z), sr = std::sin(p->rot.z);
    Matrix& m = p->mtx;
    // A yaw of pi/2 alone gives row 0 = (0, 0, -1) and row 2 = (1, 0, 0): the box's length then
    // points along world +x.
    m.m[0][0] = cy * cr - sy * sp * sr;
    m.m[0][1] = cy * sr + sy * sp * cr;
    m.m[0][2] = -sy * cp;
    m.m[1][0] = -cp * sr;
    m.m[1][1] = cp * cr;
    m.m[1][2] = sp;
    m.m[2][0] = sy * cr + cy * sp * sr;
    m.m[2][1] = sy * sr - cy * sp * cr;
    m.m[2][2] = cy * cp;
    m.m[3][0] = p->pos.x;
    m.m[3][1] = p->pos.y;
    m.m[3][2] = p->pos.z;
    m.m[0][3] = m.m[1][3] = m.m[2][3] = 0.0f;
    m.m[3][3] = 1.0f;

    // Inverse of the 3x3 part by cofactors; c[i][j] is the cofactor of m[j][i].
    float c[3][3];
    c[0][0] = m.m[1][1] * m.m[2][2] - m.m[1][2] * m.m[2][1];
    c[0][1] = m.m[0][2] * m.m[2][1] - m.m[0][1] * m.m[2][2];
    c[0][2] = m.m[0][1] * m.m[1][2] - m.m[0][2] * m.m[1][1];
    c[1][0] = m.m[1][2] * m.m[2][0] - m.m[1][0] * m.m[2][2];
    c[1][1] = m.m[0][0] * m.m[2][2] - m.m[0][2] * m.m[2][0];
    c[1][2] = m.m[0][2] * m.m[1][0] - m.m[0][0] * m.m[1][2];
    c[2][0] = m.m[1][0] * m.m[2][1] - m.m[1][1] * m.m[2][0];
    c[2][1] = m.m[0][1] * m.m[2][0] - m.m[0][0] * m.m[2][1];
    c[2][2] = m.m[0][0] * m.m[1][1] - m.m[0][1] * m.m[1][0];
    // c is already transposed, so the expansion along m's first row takes c's first column.
    const float det = m.m[0][0] * c[0][0] + m.m[0][1] * c[1][0] + m.m[0][2] * c[2][0];
    Matrix& inv = p->invMtx;
    // Not "below or equal": a NaN determinant fails the test too and takes the identity.
    const bool regular = std::fabs(det) > FLT_EPSILON;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            inv.m[i][j] = regular ? c[i][j] / det : (i == j ? 1.0f : 0.0f);
    // The inverse must send pos to the origin, so its translation is pos turned by the inverse and
    // negated. rotateVector reads the 3x3 part just written, which fixes the order.
    const Vector t = rotateVector(inv, p->pos);
    inv.m[3][0] = -t.x;
    inv.m[3][1] = -t.y;
    inv.m[3][2] = -t.z;
    inv.m[0][3] = inv.m[1][3] = inv.m[2][3] = 0.0f;
    inv.m[3][3] = 1.0f;

    p->radius = std::sqrt(p->halfSize.x * p->halfSize.x + p->halfSize.y * p->halfSize.y
                          + p->halfSize.z * p->halfSize.z);
}

// Works in a's box coordinates, where a's faces are planes of constant x, y or z and clipping an
// edge needs one division.
void checkOneSide(CC_Param* a, CC_Param* b, Vector corners[8], int codes[8][3])
{
    const Vector& h = a->halfSize;
    for (int k = 0; k < 8; ++k)
    {
        // The bit layout has to match Pair, whose corners differ in one bit: 2 and 3 differ in bit
        // 0, an edge along z.
        const Vector local{(k & 4) ? -b->halfSize.x : b->halfSize.x,
                           (k & 2) ? -b->halfSize.y : b->halfSize.y,
                           (k & 1) ? -b->halfSize.z : b->halfSize.z};
        corners[k] = transformPoint(a->invMtx, transformPoint(b->mtx, local));
        for (int axis = 0; axis < 3; ++axis)
            codes[k][axis] = outcode(component(corners[k], axis), component(h, axis));
    }

    for (const auto& edge : Pair)
    {
        const int si = edge[0], ei = edge[1];
        // Only 2 * 2 and -2 * -2 give 4. Ends on opposite sides give -4, and an end lying on the
        // face gives at most 2 in size, so those edges are clipped.
        if (codes[si][0] * codes[ei][0] == 4 || codes[si][1] * codes[ei][1] == 4
            || codes[si][2] * codes[ei][2] == 4)
            continue; // both ends beyond the same face
        const Vector& s = corners[si];
        const Vector& e = corners[ei];
        const Vector se = e - s;
        for (int face = 0; face < 6; ++face)
        {
            // Faces 0 and 1 belong to x, 2 and 3 to y, 4 and 5 to z; the even one is the negative
            // side.
            const int axis = face >> 1;
            const float f = (face & 1) ? component(h, axis) : -component(h, axis);
            const float sk = component(s, axis), ek = component(e, axis);
            // The whole line through the edge: t is not limited to 0..1.
            const float t = (ek == sk) ? 0.0f : (f - sk) / (ek - sk);
            const Vector x = s + se * t;
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            // A crossing of the face's plane counts only inside the face's rectangle, borders
            // included.
            if (!within(component(x, u), component(h, u))
                || !within(component(x, v), component(h, v)))
                continue;
            // A full list ends this side; the crossings left over do not enter the average.
            if (nbXlist >= kCC_MAX_XLIST)
                return;
            // Stored in world coordinates because the two runs of a pair use different box frames
            // and their points are averaged together.
            xlist[nbXlist++] = transformPoint(a->mtx, x);
        }
    }
}

void calcAffectionPoint(CC_Hit* hit, Matrix* mtx, Matrix* invMtx, Vector* contact,
                        Vector* boxHalf, float dx, float dy, float dz)
{
    const Vector p = transformPoint(*invMtx, *contact);
    const Vector d = rotateVector(*invMtx, Vector{dx, dy, dz});
    const Vector& h = *boxHalf;

    // The ray p - s * d against the faces it runs toward, x first, then z, then y; the first
    // axis order that lands inside the other two extents wins.
    static constexpr int kORDER[3][3] = {{0, 1, 2}, {2, 0, 1}, {1, 0, 2}};
    for (const auto& order : kORDER)
    {
        // Solves p - s * d = face on one axis. With p.x 0.5, d.x -1 and half 1.0 the face is +1.0,
        // s is 0.5 and x lands on 1.0.
        const int axis = order[0], u = order[1], v = order[2];
        const float dk = component(d, axis);
        float face;
        if (dk < 0.0f)
            face = component(h, axis);
        else if (dk > 0.0f)
            face = -component(h, axis);
        else
            continue; // parallel (or not a number): no face on this axis
        const float s = (face - component(p, axis)) / -dk;
        const float cu = component(p, u) - s * component(d, u);
        const float cv = component(p, v) - s * component(d, v);
        if (!within(cu, component(h, u)) || !within(cv, component(h, v)))
            continue;
        Vector local;
        setComponent(local, axis, face);
        setComponent(local, u, cu);
        setComponent(local, v, cv);
        hit->localPoint = local;
        hit->point = transformPoint(*mtx, local);
        return;
    }
    // Reached with a zero direction, or when the ray misses on each axis order.
    hit->point = *contact;
}

void CarCollision1(CC_Param* a, CC_Param* b)
{
    const float r = a->radius + b->radius;
    // Height is not compared here; cars one above the other are told apart by the clipping.
    if (b->pos.x - a->pos.x >= r || b->pos.z - a->pos.z >= r)
        return;

    nbXlist = 0;
    Vector corners[8];
    int codes[8][3];
    checkOneSide(a, b, corners, codes);
    checkOneSide(b, a, corners, codes);
    // Also keeps the average below from dividing by zero.
    if (nbXlist == 0)
        return;

    Vector q{0.0f, 0.0f, 0.0f};
    for (int i = 0; i < nbXlist; ++i)
        q += xlist[i];
    q /= static_cast<float>(nbXlist);

    Vector d = b->pos - a->pos;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Cars on the same spot have no direction. Both affection points then fall on q, giving a hit
    // with a zero delta.
    if (length < FLT_MIN)
        d = {0.0f, 0.0f, 0.0f};
    else
        d /= length;

    CC_Hit scratchA{}, scratchB{};
    CC_Hit* ha = hitSlot(a, &scratchA);
    CC_Hit* hb = hitSlot(b, &scratchB);
    ha->otherId = b->id;
    hb->otherId = a->id;

    // Each car's ray runs through a box of the other car's extents, placed in its own frame.
    calcAffectionPoint(ha, &a->mtx, &a->invMtx, &q, &b->halfSize, -d.x, -d.y, -d.z);
    calcAffectionPoint(hb, &b->mtx, &b->invMtx, &q, &a->halfSize, d.x, d.y, d.z);

    // The delta points away from the other car and is as long as the overlap. On x, with centres 0
    // and 1.5, halves 1.0 and contact 0.75, the points are 1.0 and 0.5, so a gets -0.5.
    ha->delta = hb->point - ha->point;
    hb->delta = ha->point - hb->point;
    ha->localDelta = rotateVector(a->invMtx, ha->delta);
    hb->localDelta = rotateVector(b->invMtx, hb->delta);
}

void CarCollision(CC_Param** list, int count)
{
    if (list == nullptr || count <= 0)
        return;
    for (int i = 0; i < count; ++i)
    {
        if (list[i] == nullptr)
            continue;
        // This pass must finish before the pairs start, since a pair reads the matrices of both
        // records.
        list[i]->nbHit = 0;
        CC_CalcParam(list[i]);
    }
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (list[i] != nullptr && list[j] != nullptr)
                CarCollision1(list[i], list[j]);
}

void CAR_GEO2CC_Param(CC_Param* p, const CAR_GEO* geo, const float geometry[11])
{
    fillBox(p, geo->id, geometry, kPOSE_LENGTH_SHARE);
    p->pos = geo->pos;
    p->rot = geo->rot;
}

void CAR_GEO2CC_ParamOther(CC_Param* p, const CAR_GEO* geo, const float geometry[11])
{
    CAR_GEO2CC_Param(p, geo, geometry);
}

void CommonCarCollision(CC_Param params[2], CC_CarContact* state, const CAR_GEO* ownPrevPose,
                        const Vector& ownPos, const Vector& ownRot, const float ownGeometry[11],
                        const CAR_GEO* opponentPose, const float opponentGeometry[11],
                        bool pushing)
{
    CC_Param* own = &params[0];
    fillBox(own, ownPrevPose->id, ownGeometry, kPHYSICS_LENGTH_SHARE);
    own->pos = ownPos;
    own->rot = ownRot;

    CC_Param* list[2] = {own, nullptr};
    int count = 1;
    if (opponentPose != nullptr && opponentGeometry != nullptr)
    {
        CC_Param* other = &params[1];
        fillBox(other, opponentPose->id, opponentGeometry, kPHYSICS_LENGTH_SHARE);
        other->rot = opponentPose->rot;
        other->pos = opponentPose->pos;
        // Two steps ahead from the last published place: the pose lags the opponent's own step.
        if (state->opponentLastX != 0.0f || state->opponentLastZ != 0.0f)
        {
            // From 10.0 to 10.5 the box is placed at 11.5. Last values of 0 and 0 stand for no
            // earlier step, where this would throw the box far off.
            other->pos.x += 2.0f * (opponentPose->pos.x - state->opponentLastX);
            other->pos.z += 2.0f * (opponentPose->pos.z - state->opponentLastZ);
        }
        // Stored after the extrapolation, which needs the old values, and from the published
        // place, not the shifted one.
        state->opponentLastX = opponentPose->pos.x;
        state->opponentLastZ = opponentPose->pos.z;
        list[1] = other;
        count = 2;
    }
    // Without an opponent there is no pair, but own's hit count is still cleared, so the push
    // below decays.
    CarCollision(list, count);

    if (own->nbHit > 0)
    {
        if (pushing)
        {
            // With delta.x held at 1.0 the push goes 0, 0.083, 0.160 and on toward 1.01.
            state->pushX += kPUSH_GAIN * (kPUSH_TARGET * own->hit[0].delta.x - state->pushX);
            state->pushZ += kPUSH_GAIN * (kPUSH_TARGET * own->hit[0].delta.z - state->pushZ);
        }
        state->contact = 1;
    }
    else
    {
        // A push of 1.0 falls to 0.15, then 0.0225.
        state->pushX *= kPUSH_DECAY;
        state->pushZ *= kPUSH_DECAY;
        state->contact = 0;
    }
    state->pushX = clampPush(state->pushX);
    state->pushZ = clampPush(state->pushZ);
}
