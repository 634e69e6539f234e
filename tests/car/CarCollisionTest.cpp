// Car-to-car collision: the box matrices against rotations built here, the pair cases (rejection,
// clipping, the full list, hits past eight, zero direction), the affection-point ray, random box
// pairs against a separating-axis test, the pose conversion and the physics car's push.
#include "car/CarCollision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace carcollisiontest {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Clears the whole record first, so hit count, hits and matrices start at zero. The matrices stay
// zero until CC_CalcParam runs, either directly or through CarCollision.
CC_Param box(Vector half, Vector pos, Vector rot = {0.0f, 0.0f, 0.0f}, int id = 0)
{
    CC_Param p;
    std::memset(&p, 0, sizeof(p));
    p.id = id;
    p.halfSize = half;
    p.pos = pos;
    p.rot = rot;
    return p;
}

// Takes the boxes by reference because the results are written into them: the caller reads nbHit,
// hit and mtx from its own variables afterwards. The clip points of the pair stay in the globals
// xlist and nbXlist.
void collide(CC_Param& a, CC_Param& b)
{
    CC_Param* list[2] = {&a, &b};
    CarCollision(list, 2);
}

using Mat3 = std::array<std::array<double, 3>, 3>;

Mat3 mul(const Mat3& a, const Mat3& b)
{
    // The value initialisation matters, as the loop below only adds to the elements.
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r[i][j] += a[i][k] * b[k][j];
    return r;
}

// Rz(roll) * Rx(pitch) * Ry(yaw) on column vectors, from the three right-handed rotations.
Mat3 rotation(double pitch, double yaw, double roll)
{
    const Mat3 rx{{{1, 0, 0}, {0, std::cos(pitch), -std::sin(pitch)}, {0, std::sin(pitch), std::cos(pitch)}}};
    const Mat3 ry{{{std::cos(yaw), 0, std::sin(yaw)}, {0, 1, 0}, {-std::sin(yaw), 0, std::cos(yaw)}}};
    const Mat3 rz{{{std::cos(roll), -std::sin(roll), 0}, {std::sin(roll), std::cos(roll), 0}, {0, 0, 1}}};
    // On a column vector the rightmost factor acts first, so yaw is applied before pitch and roll
    // last. Swapping factors would still pass the single-angle cases and fail only where several
    // angles are set.
    return mul(rz, mul(rx, ry));
}

// The tolerance is inclusive, so passing 0 asks for equal values. A NaN in the vector fails at any
// tolerance.
void expectVector(const Vector& v, float x, float y, float z, float tolerance, const std::string& what)
{
    EXPECT_NEAR(v.x, x, tolerance) << what;
    EXPECT_NEAR(v.y, y, tolerance) << what;
    EXPECT_NEAR(v.z, z, tolerance) << what;
}

// ---------------------------------------------------------------------------------------------
// Matrices.

struct AngleCase
{
    const char* name;
    float pitch, yaw, roll;
};

const AngleCase kAngles[] = {
    {"level", 0.0f, 0.0f, 0.0f},
    {"yaw quarter", 0.0f, 1.5707964f, 0.0f},
    {"pitch only", 0.4f, 0.0f, 0.0f},
    {"roll only", 0.0f, 0.0f, -0.3f},
    {"all three", 0.25f, 2.5f, -0.15f},
    {"large angles", -1.2f, -3.0f, 2.2f},
};

TEST(CarCollisionMatrix, RowsAreTheBoxAxesOfRzRxRyAndTheInverseUndoesThem)
{
    for (const AngleCase& c : kAngles)
    {
        CC_Param p = box({1.0f, 1.2f, 2.0f}, {3.0f, -1.0f, 7.5f}, {c.pitch, c.yaw, c.roll});
        CC_CalcParam(&p);
        const Mat3 r = rotation(c.pitch, c.yaw, c.roll);
        for (int i = 0; i < 3; ++i)
        {
            // The indices are swapped because mtx is laid out for row vectors: its row i is column
            // i of the rotation. With a quarter yaw, r[0][2] is 1 and so mtx.m[2][0] must be 1.
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(p.mtx.m[i][j], r[j][i], 1e-6) << c.name << " row " << i << " col " << j;
            EXPECT_EQ(p.mtx.m[i][3], 0.0f) << c.name;
        }
        // The translation sits in the fourth row and is compared exactly, since the rotation must
        // not change the box's position.
        EXPECT_EQ(p.mtx.m[3][0], 3.0f);
        EXPECT_EQ(p.mtx.m[3][1], -1.0f);
        EXPECT_EQ(p.mtx.m[3][2], 7.5f);
        EXPECT_EQ(p.mtx.m[3][3], 1.0f);
        // mtx * invMtx is the identity, translation included.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
            {
                double sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += double(p.mtx.m[i][k]) * p.invMtx.m[k][j];
                EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-5) << c.name << " " << i << "," << j;
            }
        // The radius is half the box's diagonal, sqrt(6.44) or about 2.54 here, and is the same
        // for every rotation in the table.
        EXPECT_FLOAT_EQ(p.radius, std::sqrt(1.0f + 1.44f + 4.0f)) << c.name;
    }
}

TEST(CarCollisionMatrix, YawTurnsTheZAxisTowardPlusX)
{
    CC_Param p = box({1, 1, 1}, {0, 0, 0}, {0.0f, 1.5707964f, 0.0f});
    CC_CalcParam(&p);
    EXPECT_NEAR(p.mtx.m[2][0], 1.0f, 1e-6);
    EXPECT_NEAR(p.mtx.m[2][2], 0.0f, 1e-6);
    // The x axis turns the other way, toward -z. Checking it as well as the z axis pins down the
    // sign of the yaw.
    EXPECT_NEAR(p.mtx.m[0][2], -1.0f, 1e-6);
}

TEST(CarCollisionMatrix, ANonFiniteRotationHasTheIdentityAsItsInverseRotation)
{
    const Vector rots[] = {{kNaN, 0, 0}, {0, kInf, 0}, {0, 0, -kInf}};
    for (const Vector& rot : rots)
    {
        CC_Param p = box({1, 1, 1}, {2, 0, 0}, rot);
        CC_CalcParam(&p);
        // Only the 3 by 3 rotation part of the inverse is checked. The forward matrix and the
        // inverse's translation row are left out of this expectation.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_EQ(p.invMtx.m[i][j], i == j ? 1.0f : 0.0f) << i << "," << j;
    }
}

// ---------------------------------------------------------------------------------------------
// Pairs.

struct PairCase
{
    const char* name;
    CC_Param a, b;
    bool rejected;   // skipped before any clipping: the list count is left alone
    int points;      // points listed, -1 when any number above 0
    bool hit;        // both cars get one hit
    bool atContact;  // both affection points are the contact point (zero direction)
};

const Vector kCar{1, 1.2f, 2};
const Vector kAt0{0, 0, 0};

// The expected rejection is one-sided. A second box 20 away in +x or +z is skipped before
// clipping, while one 20 away in -x or -z goes through clipping and ends with an empty list.
// Swapping a and b can therefore change what nbXlist shows, even though neither order gives a hit.
const PairCase kPairs[] = {
    {"b far in +x: rejected", box(kCar, kAt0), box(kCar, {20, 0, 0}), true, 0, false, false},
    {"b far in +z: rejected", box(kCar, kAt0), box(kCar, {0, 0, 20}), true, 0, false, false},
    {"b far in +x, -z: rejected", box(kCar, kAt0), box(kCar, {20, 0, -20}), true, 0, false, false},
    {"b far in -x: clipped, nothing", box(kCar, kAt0), box(kCar, {-20, 0, 0}, {0.1f, 0.7f, 0.2f}),
     false, 0, false, false},
    {"b far in -z: clipped, nothing", box(kCar, kAt0), box(kCar, {0, 0, -20}, {0.1f, 0.7f, 0.2f}),
     false, 0, false, false},
    {"b far in -x, -z: clipped, nothing", box(kCar, kAt0), box(kCar, {-20, 0, -20}), false, 0, false,
     false},
    {"b far in -x, above: clipped, nothing", box(kCar, kAt0), box(kCar, {-15, 3, -2}, {0, 1, 0}),
     false, 0, false, false},
    {"identical boxes: the list fills", box(kCar, {5, 0.5f, -3}, {0.1f, 0.4f, 0}),
     box(kCar, {5, 0.5f, -3}, {0.1f, 0.4f, 0}), false, kCC_MAX_XLIST, true, true},
    {"one centre, two shapes: zero direction", box(kCar, kAt0),
     box({0.5f, 2, 1}, kAt0, {0, 0.5f, 0}), false, -1, true, true},
    {"b inside a: the lines leave a", box({4, 4, 4}, kAt0),
     box({0.5f, 0.5f, 0.5f}, {0.5f, -1, 0.25f}, {0.3f, 0.2f, 0.1f}), false, -1, true, false},
    {"a inside b: the lines leave b", box({0.5f, 0.5f, 0.5f}, {0.5f, -1, 0.25f}, {0.3f, 0.2f, 0.1f}),
     box({4, 4, 4}, kAt0), false, -1, true, false},
    {"overlap with b in -x: not skipped", box(kCar, kAt0), box(kCar, {-1.5f, 0, 0.3f}), false, -1,
     true, false},
    {"overlap with b in +z", box(kCar, kAt0), box(kCar, {0.2f, 0, 3.5f}, {0, 0.3f, 0}), false, -1,
     true, false},
};

TEST(CarCollisionPair, TheCasesAsATable)
{
    for (const PairCase& c : kPairs)
    {
        CC_Param a = c.a, b = c.b;
        // nbXlist is global and keeps its value between pairs. 99 is more than the list can hold,
        // so finding it afterwards proves that this pair never reached the clipping.
        nbXlist = 99;
        collide(a, b);
        if (c.rejected)
            EXPECT_EQ(nbXlist, 99) << c.name;
        else if (c.points >= 0)
            EXPECT_EQ(nbXlist, c.points) << c.name;
        else
            EXPECT_GT(nbXlist, 0) << c.name;
        EXPECT_EQ(a.nbHit, c.hit ? 1 : 0) << c.name;
        EXPECT_EQ(b.nbHit, c.hit ? 1 : 0) << c.name;
        if (!c.hit || !c.atContact)
            continue;
        // Rebuilds the contact point as the mean of the listed points, which are still those of
        // this pair. Adding them in list order as floats lets the comparison below use a tolerance
        // of 0. The list must not be empty here, or the division gives no usable point.
        Vector q{0, 0, 0};
        for (int i = 0; i < nbXlist; ++i)
            q += xlist[i];
        q /= float(nbXlist);
        expectVector(a.hit[0].point, q.x, q.y, q.z, 0, c.name);
        expectVector(b.hit[0].point, q.x, q.y, q.z, 0, c.name);
        expectVector(a.hit[0].delta, 0, 0, 0, 0, c.name);
    }
}

TEST(CarCollisionPair, IdenticalBoxesFillTheListAndHitAtTheContactPointWithNoDelta)
{
    // The ids differ so that otherId can be checked crosswise: each car has to name the other and
    // not itself.
    CC_Param a = box({1, 1.2f, 2}, {5, 0.5f, -3}, {0.1f, 0.4f, 0.0f}, 3);
    CC_Param b = box({1, 1.2f, 2}, {5, 0.5f, -3}, {0.1f, 0.4f, 0.0f}, 9);
    collide(a, b);
    EXPECT_EQ(nbXlist, kCC_MAX_XLIST);
    ASSERT_EQ(a.nbHit, 1);
    ASSERT_EQ(b.nbHit, 1);
    Vector q{0, 0, 0};
    for (int i = 0; i < nbXlist; ++i)
        q += xlist[i];
    q /= float(nbXlist);
    // Zero direction: every ray stage is skipped, so both affection points are the contact point.
    EXPECT_EQ(a.hit[0].point.x, q.x);
    EXPECT_EQ(a.hit[0].point.y, q.y);
    EXPECT_EQ(a.hit[0].point.z, q.z);
    EXPECT_EQ(b.hit[0].point.x, q.x);
    expectVector(a.hit[0].delta, 0, 0, 0, 0, "a delta");
    expectVector(b.hit[0].delta, 0, 0, 0, 0, "b delta");
    expectVector(a.hit[0].localDelta, 0, 0, 0, 0, "a local delta");
    EXPECT_EQ(a.hit[0].otherId, 9);
    EXPECT_EQ(b.hit[0].otherId, 3);
}

TEST(CarCollisionPair, SideBySideBoxesPushApartAlongTheLineOfCentres)
{
    // b (smaller in y and z) overlaps a by half a width in +x. The lines through b's four edges
    // at x = 0.5 along z and along y add six points each (the faces they run parallel to give
    // t = 0, the edge's first corner), its four edges along x two each: 32, the list is full
    // before b's side runs. Their mean is (0.375, 0.2, 0.375).
    CC_Param a = box({1, 1.2f, 2}, {0, 0, 0}, {0, 0, 0}, 1);
    // b spans x from 0.5 to 2.5 and a ends at x = 1, so they share a slab half a unit thick. In y
    // and z b lies wholly within a.
    CC_Param b = box({1, 0.8f, 1.5f}, {1.5f, 0, 0}, {0, 0, 0}, 2);
    collide(a, b);
    // The count has to be right before the mean is taken, so a mismatch ends the test here.
    ASSERT_EQ(nbXlist, kCC_MAX_XLIST);
    Vector q{0, 0, 0};
    for (int i = 0; i < nbXlist; ++i)
        q += xlist[i];
    q /= float(nbXlist);
    expectVector(q, 0.375f, 0.2f, 0.375f, 1e-5f, "contact");
    ASSERT_EQ(a.nbHit, 1);
    ASSERT_EQ(b.nbHit, 1);
    // Each ray runs along the line of centres through a box of the other car's extents.
    expectVector(a.hit[0].point, 1.0f, 0.2f, 0.375f, 1e-5f, "a point");
    // a has no rotation and sits at the origin, so its local and world points are the same.
    expectVector(a.hit[0].localPoint, 1.0f, 0.2f, 0.375f, 1e-5f, "a local point");
    expectVector(b.hit[0].point, 0.5f, 0.2f, 0.375f, 1e-5f, "b point");
    // b's centre is at x = 1.5, so world 0.5 becomes local 0.5 - 1.5 = -1, which is b's -x face.
    // With no rotation, y and z carry over unchanged.
    expectVector(b.hit[0].localPoint, -1.0f, 0.2f, 0.375f, 1e-5f, "b local point");
    // A car's delta is the other car's point less its own: 0.5 - 1.0 = -0.5 for a, which moves it
    // away from b. b gets the same amount with the opposite sign.
    expectVector(a.hit[0].delta, -0.5f, 0, 0, 1e-5f, "a delta");
    expectVector(b.hit[0].delta, 0.5f, 0, 0, 1e-5f, "b delta");
    expectVector(a.hit[0].localDelta, -0.5f, 0, 0, 1e-5f, "a local delta");
}

TEST(CarCollisionPair, LocalDeltaIsTheDeltaInTheCarsOwnAxes)
{
    // a turned a quarter by yaw: its x axis is world -z, its z axis world +x.
    CC_Param a = box({1, 1.2f, 2}, {0, 0, 0}, {0, 1.5707964f, 0});
    // After the quarter turn a reaches only 1 along world z, while b, centred at z = 2.6, starts
    // near z = 0.44. The boxes overlap, so the assertion on nbHit below holds.
    CC_Param b = box({1, 1.2f, 2}, {0.3f, 0, 2.6f}, {0, 0.2f, 0});
    collide(a, b);
    ASSERT_EQ(a.nbHit, 1);
    const Vector& d = a.hit[0].delta;
    const Vector& l = a.hit[0].localDelta;
    // Each local component is the delta's dot product with one row of the matrix. A delta is a
    // difference of points, so the translation row must stay out of it.
    EXPECT_NEAR(l.x, d.x * a.mtx.m[0][0] + d.y * a.mtx.m[0][1] + d.z * a.mtx.m[0][2], 1e-5f);
    EXPECT_NEAR(l.y, d.x * a.mtx.m[1][0] + d.y * a.mtx.m[1][1] + d.z * a.mtx.m[1][2], 1e-5f);
    EXPECT_NEAR(l.z, d.x * a.mtx.m[2][0] + d.y * a.mtx.m[2][1] + d.z * a.mtx.m[2][2], 1e-5f);
    // The same result without using the matrix: a's x axis is world -z and its z axis is world +x,
    // so local x is -d.z and local z is d.x. This would catch an error shared by the matrix and
    // the code that uses it.
    EXPECT_NEAR(l.x, -d.z, 1e-5f);
    EXPECT_NEAR(l.z, d.x, 1e-5f);
}

TEST(CarCollisionPair, AnEdgeInsideTheOtherBoxAddsWhereItsLineLeavesIt)
{
    CC_Param a = box({4, 4, 4}, {0, 0, 0});
    CC_Param b = box({0.5f, 0.5f, 0.5f}, {0.5f, -1, 0.25f}, {0.3f, 0.2f, 0.1f});
    // CarCollision makes the matrices itself, but checkOneSide is called directly here, so both
    // boxes need CC_CalcParam first.
    CC_CalcParam(&a);
    CC_CalcParam(&b);
    // Emptied by hand because the expected count of 24 starts from zero.
    nbXlist = 0;
    Vector corners[8];
    int codes[8][3];
    checkOneSide(&a, &b, corners, codes);
    // A code of 0 on every axis means that all eight corners of b lie strictly inside a.
    for (const auto& c : codes)
        for (int code : c)
            EXPECT_EQ(code, 0);
    // Each of the 12 lines leaves the box through two faces; every point lies on a's surface.
    EXPECT_EQ(nbXlist, 24);
    for (int i = 0; i < nbXlist; ++i)
    {
        const Vector& x = xlist[i];
        // a is a cube of half size 4 at the origin without rotation, so a point lies on its
        // surface exactly when its largest absolute coordinate is 4.
        const float m = std::max({std::fabs(x.x), std::fabs(x.y), std::fabs(x.z)});
        EXPECT_NEAR(m, 4.0f, 1e-4f) << i;
    }
    // And the pair as a whole hits although no edge of b reaches a face.
    collide(a, b);
    EXPECT_EQ(a.nbHit, 1);
    EXPECT_EQ(b.nbHit, 1);
}

TEST(CarCollisionPair, OutcodesTellInsideOnAndBeyondEachFace)
{
    CC_Param a = box({1, 2, 3}, {0, 0, 0});
    // b's corners at x = 1 +- 1, y = 0 +- 2, z = 4 +- 1 in a's frame.
    CC_Param b = box({1, 2, 1}, {1, 0, 4});
    CC_CalcParam(&a);
    CC_CalcParam(&b);
    nbXlist = 0;
    Vector corners[8];
    int codes[8][3];
    checkOneSide(&a, &b, corners, codes);
    // A code of 0 is inside, 1 on the face and 2 beyond it, with a minus sign on the negative
    // side. Corner 0 has the plus sign on all three axes; adding 4 to the index flips x, 2 flips y
    // and 1 flips z. The coordinates are whole numbers, which floats hold exactly, so a corner can
    // be expected to fall right on a face.
    EXPECT_EQ(codes[0][0], 2);  // x = 2
    EXPECT_EQ(codes[4][0], 0);  // x = 0
    EXPECT_EQ(codes[0][1], 1);  // y = +2
    EXPECT_EQ(codes[2][1], -1); // y = -2
    EXPECT_EQ(codes[0][2], 2);  // z = 5
    EXPECT_EQ(codes[1][2], 1);  // z = 3, on the face
}

TEST(CarCollisionPair, AListOfOneMakesItsMatricesAndProcessesNoPair)
{
    CC_Param a = box({1, 1.2f, 2}, {4, 5, 6});
    // A stale count from an earlier step: CarCollision has to clear it even when there is no pair
    // to process.
    a.nbHit = 5;
    CC_Param* list[1] = {&a};
    nbXlist = 77;
    CarCollision(list, 1);
    EXPECT_EQ(a.nbHit, 0);
    EXPECT_EQ(nbXlist, 77);
    EXPECT_EQ(a.mtx.m[3][0], 4.0f);
    EXPECT_EQ(a.mtx.m[3][2], 6.0f);
    EXPECT_FLOAT_EQ(a.radius, std::sqrt(1.0f + 1.44f + 4.0f));
    // A count of zero, a negative count and a null list must all return without touching a box.
    // Nothing is asserted after these calls; coming back from them is the test.
    CarCollision(list, 0);
    CarCollision(list, -3);
    CarCollision(nullptr, 2);
}

TEST(CarCollisionPair, ANinthHitIsComputedButNotStored)
{
    // Ten boxes in one place: each meets nine others, and keeps the first eight in pair order.
    std::vector<CC_Param> boxes;
    // The boxes are 2 wide and the outermost centres only 0.9 apart, so every box overlaps every
    // other.
    for (int i = 0; i < 10; ++i)
        boxes.push_back(box({1, 1, 1}, {0.1f * i, 0, 0}, {0, 0.05f * i, 0}, i));
    // The pointers are gathered only once the vector is complete, since an earlier push_back could
    // have moved the boxes.
    std::vector<CC_Param*> list;
    for (CC_Param& b : boxes)
        list.push_back(&b);
    CarCollision(list.data(), int(list.size()));
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(boxes[i].nbHit, 8) << i;
        // next runs through the ids a box should have met, stepping over its own. Box 3 expects 0,
        // 1, 2, 4, 5, 6, 7, 8, while box 9 expects 0 to 7 and never reaches its own id.
        int next = 0;
        for (int h = 0; h < boxes[i].nbHit; ++h, ++next)
        {
            if (next == i)
                ++next;
            EXPECT_EQ(boxes[i].hit[h].otherId, next) << "box " << i << " hit " << h;
        }
    }
}

TEST(CarCollisionPair, ACountOutOfRangeTakesTheScratchHit)
{
    // One count below the range, one just past the last of the eight hits, and one far beyond it.
    for (int count : {-5, 8, 1000})
    {
        CC_Param a = box({1, 1, 1}, {0, 0, 0}, {0, 0, 0}, 1);
        CC_Param b = box({1, 1, 1}, {0.5f, 0, 0}, {0, 0, 0}, 2);
        CC_CalcParam(&a);
        CC_CalcParam(&b);
        a.nbHit = count;
        b.nbHit = 0;
        // The pair function is called directly because CarCollision would first reset nbHit to 0
        // and lose the count under test. This is also why the matrices are made by hand above.
        CarCollision1(&a, &b);
        // The bad count is neither corrected nor increased, and the other car still gets its hit
        // as usual.
        EXPECT_EQ(a.nbHit, count);
        EXPECT_EQ(b.nbHit, 1);
        EXPECT_EQ(b.hit[0].otherId, 1);
    }
}

TEST(CarCollisionPair, NonFiniteBoxesStayWithinTheBounds)
{
    // Besides NaN and the infinities, the list has finite values near the float limit, whose
    // squares overflow to infinity, and one too small to be a normal float.
    const float odd[] = {kNaN, kInf, -kInf, 3e38f, -3e38f, 1e-40f};
    for (float v : odd)
        for (int field = 0; field < 9; ++field)
        {
            CC_Param a = box({1, 1.2f, 2}, {0, 0, 0});
            CC_Param b = box({1, 1.2f, 2}, {0.5f, 0, 0.5f}, {0, 0.3f, 0});
            // The pointer table lets the loop spoil one field of b at a time while a stays
            // ordinary. Six values in nine fields make 54 pairs.
            float* fields[9] = {&b.halfSize.x, &b.halfSize.y, &b.halfSize.z, &b.pos.x, &b.pos.y,
                                &b.pos.z,      &b.rot.x,      &b.rot.y,      &b.rot.z};
            *fields[field] = v;
            collide(a, b);
            // Whether such a pair hits is left open. Only the bounds are required: the list count
            // within its capacity and at most one hit for each car.
            EXPECT_GE(nbXlist, 0);
            EXPECT_LE(nbXlist, kCC_MAX_XLIST);
            EXPECT_LE(a.nbHit, 1);
            EXPECT_LE(b.nbHit, 1);
        }
}

// ---------------------------------------------------------------------------------------------
// The affection point.

struct RayCase
{
    const char* name;
    Vector contact;
    Vector d;
    bool meets;
    Vector local; // expected local point when it meets a face
};

// The ray runs against d, so d = (-1, 0, 0) ends on the +x face. In the case where x is missed,
// reaching x = -1 takes t = 1 / 0.3 = 3.33 and puts z at -3.18, outside the half length of 2. The
// z face is then met at t = 2 / 0.954 = 2.097, where x is -0.629.
const RayCase kRays[] = {
    {"toward +x face", {0, 0, 0}, {-1, 0, 0}, true, {1, 0, 0}},
    {"toward -x face", {0.5f, 0.2f, 0}, {1, 0, 0}, true, {-1, 0.2f, 0}},
    {"z face", {0, 0, 0}, {0, 0, 1}, true, {0, 0, -2}},
    {"y face", {0, 0, 0}, {0, -1, 0}, true, {0, 0.5f, 0}},
    {"diagonal lands on the x face", {0, 0, 0}, {0.70710678f, 0, 0.70710678f}, true, {-1, 0, -1}},
    {"x face missed, z face met", {0, 0, 0}, {0.3f, 0, 0.9539392f}, true, {-0.6289709f, 0, -2}},
    {"x and z faces missed, y face met", {0, 0, 0}, {0.1f, 0.99f, 0.1f}, true, {-0.0505051f, -0.5f, -0.0505051f}},
    {"outside and parallel", {5, 5, 5}, {1, 0, 0}, false, {}},
    {"zero direction", {0.3f, 0.1f, 0.2f}, {0, 0, 0}, false, {}},
};

TEST(CarCollisionAffection, TheRayMeetsTheFacesXThenZThenY)
{
    // These extents differ from the car's own half size of 1 on each axis. The faces the ray meets
    // must come from the extents passed in, as with the z face at -2.
    const Vector half{1, 0.5f, 2};
    for (const RayCase& c : kRays)
    {
        CC_Param car = box({1, 1, 1}, {10, 1, -4}, {0, 0, 0});
        CC_CalcParam(&car);
        CC_Hit hit{};
        // A marker to tell a miss by: when no face is met, localPoint must still read 7, 7, 7
        // while point is set to the contact point.
        hit.localPoint = {7, 7, 7};
        // The table gives contacts relative to the car, but the function takes world coordinates.
        // Without rotation, adding the position is the whole conversion, and the expected world
        // points below use it too.
        Vector q = c.contact + car.pos;
        Vector h = half;
        calcAffectionPoint(&hit, &car.mtx, &car.invMtx, &q, &h, c.d.x, c.d.y, c.d.z);
        if (c.meets)
        {
            expectVector(hit.localPoint, c.local.x, c.local.y, c.local.z, 1e-5f, c.name);
            expectVector(hit.point, c.local.x + 10, c.local.y + 1, c.local.z - 4, 1e-5f, c.name);
        }
        else
        {
            expectVector(hit.localPoint, 7, 7, 7, 0, c.name);
            expectVector(hit.point, q.x, q.y, q.z, 0, c.name);
        }
    }
}

TEST(CarCollisionAffection, TheDirectionIsTurnedIntoTheCarsFrame)
{
    // A car turned a quarter by yaw: world -x is its own -z, so the ray meets its local z face.
    CC_Param car = box({1, 1, 1}, {0, 0, 0}, {0, 1.5707964f, 0});
    CC_CalcParam(&car);
    CC_Hit hit{};
    Vector q{0, 0, 0};
    // The z extent is twice the x extent, so the result shows which face was met. Had the
    // direction not been turned, the ray would stop at x = 1 instead of 2.
    Vector h{1, 1, 2};
    calcAffectionPoint(&hit, &car.mtx, &car.invMtx, &q, &h, -1, 0, 0);
    // d = -x in the world is -z in the car: the ray runs along +z to z = +2, world x = +2.
    expectVector(hit.localPoint, 0, 0, 2, 1e-5f, "local");
    expectVector(hit.point, 2, 0, 0, 1e-5f, "world");
}

// ---------------------------------------------------------------------------------------------
// Random pairs against a separating-axis test.

struct Box
{
    double c[3];
    double axis[3][3]; // unit axes in world coordinates
    double half[3];
};

// Builds the axes from rotation() and not from the box's mtx, so the separating-axis test does not
// depend on the matrices of the code it checks.
Box worldBox(const CC_Param& p)
{
    Box b{};
    b.c[0] = p.pos.x;
    b.c[1] = p.pos.y;
    b.c[2] = p.pos.z;
    const Mat3 r = rotation(p.rot.x, p.rot.y, p.rot.z);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            b.axis[i][j] = r[j][i]; // column i of the rotation is local axis i
    b.half[0] = p.halfSize.x;
    b.half[1] = p.halfSize.y;
    b.half[2] = p.halfSize.z;
    return b;
}

double dot(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The largest gap between the boxes' projections over the 15 axes: negative when they overlap
// (by at least its size on every axis), positive when one axis separates them.
double separation(const Box& a, const Box& b)
{
    // Three face axes from each box and up to nine cross products of their edges, 15 in all.
    // Without the cross products, boxes that are apart only edge to edge would count as
    // overlapping.
    std::vector<std::array<double, 3>> axes;
    for (int i = 0; i < 3; ++i)
    {
        axes.push_back({a.axis[i][0], a.axis[i][1], a.axis[i][2]});
        axes.push_back({b.axis[i][0], b.axis[i][1], b.axis[i][2]});
        for (int j = 0; j < 3; ++j)
        {
            const double* u = a.axis[i];
            const double* v = b.axis[j];
            std::array<double, 3> n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                    u[0] * v[1] - u[1] * v[0]};
            const double len = std::sqrt(dot(n.data(), n.data()));
            // Two parallel edges have a cross product near zero, and dividing by its length would
            // give a meaningless axis.
            if (len < 1e-6)
                continue; // parallel edges: covered by the face axes
            for (double& x : n)
                x /= len;
            axes.push_back(n);
        }
    }
    const double t[3] = {b.c[0] - a.c[0], b.c[1] - a.c[1], b.c[2] - a.c[2]};
    // Starts below any possible gap, so the first axis always replaces it.
    double worst = -std::numeric_limits<double>::infinity();
    for (const auto& n : axes)
    {
        double ra = 0, rb = 0;
        for (int i = 0; i < 3; ++i)
        {
            // Sums how far each half extent reaches along the axis. The absolute value picks the
            // farthest corner and makes the sign of the axis irrelevant.
            ra += a.half[i] * std::fabs(dot(a.axis[i], n.data()));
            rb += b.half[i] * std::fabs(dot(b.axis[i], n.data()));
        }
        // The gap is the distance between the centres along the axis less both reaches. Two boxes
        // of half width 1 with centres 1.5 apart give 1.5 - 1 - 1 = -0.5, an overlap. A single
        // positive axis is enough to separate the boxes, hence the maximum.
        worst = std::max(worst, std::fabs(dot(t, n.data())) - ra - rb);
    }
    return worst;
}

TEST(CarCollisionRandom, EveryPairTheSeparatingAxisTestFindsOverlappingGetsAHit)
{
    // A fixed seed, so that a failing pair comes back at the same number on the next run.
    std::mt19937 random(37120);
    auto uniform = [&](double lo, double hi) {
        // The divisor is 2 to the power 32, which scales the generator's 32-bit output to a
        // fraction below 1.
        return float(lo + (hi - lo) * (random() / 4294967296.0));
    };
    int overlapping = 0, separate = 0;
    for (int n = 0; n < 10000; ++n)
    {
        CC_Param a = box({uniform(0.3, 2.5), uniform(0.3, 1.5), uniform(0.5, 3.0)},
                         {uniform(-2, 2), uniform(-1, 1), uniform(-2, 2)},
                         {uniform(-1.6, 1.6), uniform(-3.2, 3.2), uniform(-1.6, 1.6)}, 1);
        // b's centre is spread three times as wide as a's in x and z, which gives both separate
        // and overlapping pairs in number.
        CC_Param b = box({uniform(0.3, 2.5), uniform(0.3, 1.5), uniform(0.5, 3.0)},
                         {uniform(-6, 6), uniform(-2, 2), uniform(-6, 6)},
                         {uniform(-1.6, 1.6), uniform(-3.2, 3.2), uniform(-1.6, 1.6)}, 2);
        const double gap = separation(worldBox(a), worldBox(b));
        collide(a, b);
        // The property is checked in one direction only. An overlapping pair must hit; a separate
        // pair is counted but may do either, and a gap of exactly 0 goes into neither count.
        if (gap < 0)
        {
            ++overlapping;
            EXPECT_EQ(a.nbHit, 1) << "pair " << n << " overlaps by " << -gap;
            EXPECT_EQ(b.nbHit, 1) << "pair " << n;
        }
        else if (gap > 0)
            ++separate;
    }
    // Both kinds are well represented (about 2,300 overlapping pairs with this seed), so the
    // property is not met by chance.
    EXPECT_GT(overlapping, 1500);
    EXPECT_GT(separate, 1500);
}

// ---------------------------------------------------------------------------------------------
// The pose conversion and the physics car's push.

const float kGeometry[11] = {0.8f, 0.8f, 1.3f, 1.2f, 0.9f, 0.85f, 2.1f, 2.3f, 0.33f, 0.34f, 0.2f};
// Differs from the own car's geometry in the entries that make the half sizes, so a mix-up of the
// two cars shows in the records.
const float kOtherGeometry[11] = {0.7f, 0.7f, 1.1f, 1.0f, 1.0f, 0.8f, 1.9f, 2.0f, 0.3f, 0.3f, 0.2f};

CAR_GEO pose(Vector pos, Vector rot, uint8_t id)
{
    CAR_GEO g;
    std::memset(&g, 0, sizeof(g));
    g.pos = pos;
    g.rot = rot;
    g.id = id;
    return g;
}

TEST(CarCollisionPose, ConversionTakesTheLowIdBitsHalfSizesAndPose)
{
    // The id byte has its upper three bits set as well; the conversion must drop them and leave 3.
    const CAR_GEO g = pose({1, 2, 3}, {0.1f, 0.2f, 0.3f}, 0xE3);
    CC_Param p, q;
    std::memset(&p, 0, sizeof(p));
    // One record starts as zeros and the other as all ones, which read as NaN in a float. The
    // second thus shows that each field checked below is really written and not left as it was.
    std::memset(&q, 0xFF, sizeof(q));
    CAR_GEO2CC_Param(&p, &g, kGeometry);
    CAR_GEO2CC_ParamOther(&q, &g, kGeometry);
    for (const CC_Param* r : {&p, &q})
    {
        EXPECT_EQ(r->id, 3);
        // The half width is the mean of entries 4 and 5, 0.875; the half height is entry 3 as it
        // stands; the half length is the mean of entries 6 and 7, 2.2.
        EXPECT_FLOAT_EQ(r->halfSize.x, 0.5f * (0.9f + 0.85f));
        EXPECT_FLOAT_EQ(r->halfSize.y, 1.2f);
        EXPECT_FLOAT_EQ(r->halfSize.z, 0.5f * (2.1f + 2.3f));
        expectVector(r->pos, 1, 2, 3, 0, "pos");
        expectVector(r->rot, 0.1f, 0.2f, 0.3f, 0, "rot");
    }
}

// Keeps the state and both records from one step to the next, as the extrapolation and the push
// depend on earlier steps. A fresh object starts with no push and nothing remembered of the
// opponent.
struct Contact
{
    CC_Param params[2];
    CC_CarContact state{};
    CAR_GEO ownPrev = pose({0, 0, 0}, {0, 0, 0}, 0x20);
    Contact() { std::memset(params, 0, sizeof(params)); }
    void step(Vector ownPos, const CAR_GEO& other, bool pushing = true)
    {
        CommonCarCollision(params, &state, &ownPrev, ownPos, {0, 0.1f, 0}, kGeometry, &other,
                           kOtherGeometry, pushing);
    }
};

TEST(CarCollisionPush, RecordsAreLongerAndTheOpponentIsExtrapolatedFromTheSecondStep)
{
    Contact c;
    c.step({0, 0, 0}, pose({30, 1, 40}, {0, 0.5f, 0}, 0x21));
    // These are references into the fixture, so they show whatever the latest step wrote.
    const CC_Param& own = c.params[0];
    const CC_Param& other = c.params[1];
    EXPECT_EQ(own.id, 0);
    EXPECT_EQ(other.id, 1);
    EXPECT_FLOAT_EQ(own.halfSize.x, 0.5f * (0.9f + 0.85f));
    EXPECT_FLOAT_EQ(own.halfSize.y, 1.2f);
    // The length factor is 0.55 here, against 0.5 in the plain conversion: 0.55 * 4.4 = 2.42
    // instead of 2.2. Width and height are not stretched.
    EXPECT_FLOAT_EQ(own.halfSize.z, 0.55f * (2.1f + 2.3f));
    EXPECT_FLOAT_EQ(other.halfSize.x, 0.5f * (1.0f + 0.8f));
    EXPECT_FLOAT_EQ(other.halfSize.z, 0.55f * (1.9f + 2.0f));
    expectVector(own.rot, 0, 0.1f, 0, 0, "own rot");
    expectVector(other.rot, 0, 0.5f, 0, 0, "other rot");
    // First step: nothing remembered, the published place.
    expectVector(other.pos, 30, 1, 40, 0, "first");
    EXPECT_EQ(c.state.opponentLastX, 30.0f);
    EXPECT_EQ(c.state.opponentLastZ, 40.0f);
    // Then x and z run two steps ahead; y does not.
    c.step({0, 0, 0}, pose({31, 3, 39}, {0, 0.5f, 0}, 0x21));
    // x is 31 + 2 * (31 - 30) = 33 and z is 39 + 2 * (39 - 40) = 37. y stays at the published 3
    // although it rose by 2 as well.
    expectVector(c.params[1].pos, 33, 3, 37, 0, "second");
    // What is remembered is the published place and not the extrapolated one, so the next step
    // again measures real movement.
    EXPECT_EQ(c.state.opponentLastX, 31.0f);
    EXPECT_EQ(c.state.opponentLastZ, 39.0f);
}

TEST(CarCollisionPush, AnOpponentRememberedAtTheOriginIsNotExtrapolated)
{
    Contact c;
    c.step({0, 0, 0}, pose({0, 0, 0}, {0, 0, 0}, 1));
    // A remembered x and z of 0 counts as nothing remembered. Otherwise this step would put the
    // opponent at x = 4 + 2 * 4 = 12 and z = -2 + 2 * -2 = -6.
    c.step({50, 0, 50}, pose({4, 0, -2}, {0, 0, 0}, 1));
    expectVector(c.params[1].pos, 4, 0, -2, 0, "published");
}

struct PushCase
{
    const char* name;
    Vector otherAt;      // opponent's published place (own car at the origin)
    bool pushing;        // a game session exists
    float startX, startZ;
    bool contact;
};

// Without a hit the push shrinks to 0.15 of itself, so 1.0 becomes 0.15, and 100 becomes 15 and is
// then cut to 1.5. The clamp also applies when the push is otherwise kept: a start of 3 and -2
// during a hit without a session ends at 1.5 and -1.5.
const PushCase kPushes[] = {
    {"hit, pushing from rest", {1.2f, 0, 0.5f}, true, 0, 0, true},
    {"hit, pushing from a push", {1.2f, 0, 0.5f}, true, 0.4f, -0.2f, true},
    {"hit without a session keeps the push", {1.2f, 0, 0.5f}, false, 0.4f, -0.2f, true},
    {"no hit decays", {-40, 0, -40}, true, 1.0f, -0.5f, false},
    {"no hit decays and clamps", {-40, 0, -40}, true, 100.0f, -100.0f, false},
    {"hit clamps", {1.2f, 0, 0.5f}, false, 3.0f, -2.0f, true},
    {"not a number reads 0", {-40, 0, -40}, true, kNaN, kNaN, false},
};

TEST(CarCollisionPush, ThePushFollowsTheFirstHitDecaysAndIsClamped)
{
    for (const PushCase& p : kPushes)
    {
        Contact c;
        c.state.pushX = p.startX;
        c.state.pushZ = p.startZ;
        c.step({0, 0, 0}, pose(p.otherAt, {0, 0, 0}, 1), p.pushing);
        EXPECT_EQ(c.state.contact, p.contact ? 1 : 0) << p.name;
        float x = p.startX, z = p.startZ;
        if (p.contact)
        {
            // The next line reads the first hit, so the test must stop here if there is none.
            ASSERT_GE(c.params[0].nbHit, 1) << p.name;
            const Vector& d = c.params[0].hit[0].delta;
            if (p.pushing)
            {
                // The push moves 8.25 percent of the way toward 1.01 times the delta. From rest
                // with a delta of -0.5 that is 0.0825 * -0.505, about -0.042. The old push has to
                // be part of the formula, or the case that starts from a push would fail.
                x += 0.0825f * (1.01f * d.x - x);
                z += 0.0825f * (1.01f * d.z - z);
            }
        }
        else
        {
            x *= 0.15f;
            z *= 0.15f;
        }
        // NaN is tested before the clamp because std::clamp would hand it back: every comparison
        // with NaN is false.
        x = std::isnan(x) ? 0.0f : std::clamp(x, -1.5f, 1.5f);
        z = std::isnan(z) ? 0.0f : std::clamp(z, -1.5f, 1.5f);
        EXPECT_NEAR(c.state.pushX, x, 1e-6f) << p.name;
        EXPECT_NEAR(c.state.pushZ, z, 1e-6f) << p.name;
    }
}

TEST(CarCollisionPush, ThePushFromASideHitPointsAwayFromTheOpponent)
{
    Contact c;
    // One step closes only 8.25 percent of the distance, so the push needs time to build up. With
    // a steady delta, 30 steps reach about 92 percent of the target.
    for (int i = 0; i < 30; ++i)
        c.step({0, 0, 0}, pose({1.5f, 0, 0}, {0, 0.1f, 0}, 1));
    EXPECT_EQ(c.state.contact, 1);
    EXPECT_LT(c.state.pushX, -0.1f);
    EXPECT_GE(c.state.pushX, -1.5f);
}

TEST(CarCollisionPush, WithoutAnOpponentNothingIsHit)
{
    Contact c;
    c.state.pushX = 1.0f;
    // The opponent's geometry is null together with its pose, so neither may be read when there is
    // no opponent.
    CommonCarCollision(c.params, &c.state, &c.ownPrev, {0, 0, 0}, {0, 0, 0}, kGeometry, nullptr,
                       nullptr, true);
    EXPECT_EQ(c.state.contact, 0);
    // A missing opponent counts as a step without a hit: the push decays from 1 to 0.15 and is not
    // cleared at once.
    EXPECT_FLOAT_EQ(c.state.pushX, 0.15f);
    EXPECT_EQ(c.params[0].nbHit, 0);
}

} // namespace
} // namespace carcollisiontest
