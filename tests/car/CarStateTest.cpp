// The car state record: initial values, the body matrix from position and angles, and the tyre
// swing, base and spun matrices.
#include <gtest/gtest.h>

#include <cmath>

#include "carmodel/state/cCarState.h"

using _sSerial::_sMatrix34;
using _sSerial::_sVector3d;

namespace carstate_test {
namespace {

// Single precision like the angles it is mixed with, so a yaw of kPI in a case is the same float
// on both sides of a comparison.
constexpr float kPI = 3.14159265358979323846f;
// Absolute tolerance for each matrix entry. Floats near 300 lie about 3e-5 apart, so a translation
// of that size has to match exactly, while rotation entries get room for a few rounding steps.
constexpr float kEPS = 1e-5f;

// The helpers fix the convention the record is held to: three rows of four, column vectors,
// translation in the last column. A positive angle here turns +Y toward +Z.
_sMatrix34 rotX(float a)
{
    const float c = std::cos(a), s = std::sin(a);
    return {{{1, 0, 0, 0}, {0, c, -s, 0}, {0, s, c, 0}}};
}
// A positive angle turns +Z toward +X, so the minus sign sits in the bottom row, unlike in the
// other two helpers.
_sMatrix34 rotY(float a)
{
    const float c = std::cos(a), s = std::sin(a);
    return {{{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}}};
}
_sMatrix34 rotZ(float a)
{
    const float c = std::cos(a), s = std::sin(a);
    return {{{c, -s, 0, 0}, {s, c, 0, 0}, {0, 0, 1, 0}}};
}
// Starting from unit supplies the rotation part; setTranslation then fills in the last column.
_sMatrix34 translate(const _sVector3d& t)
{
    _sMatrix34 m = _sMatrix34::unit;
    m.setTranslation(t);
    return m;
}

// Compares all twelve entries with non-fatal checks, so one wrong matrix reports every cell that
// differs and its row and column, which usually tells a sign error from an order error.
void expectNear(const _sMatrix34& actual, const _sMatrix34& expected, const char* what)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(actual.m[i][j], expected.m[i][j], kEPS)
                << what << " [" << i << "][" << j << "]";
}

// Tests set their fields on top of init(), because the swings depend on values it writes: the two
// angle coefficients per tyre and the stroke reference of 0.5.
cCarState freshState()
{
    cCarState state;
    state.init();
    return state;
}

// The swing of one tyre as the record describes it: a rotation about Z by a around the pivot at
// local x = -p (0.675 inward of tyres 0 and 2, outward sign flipped for tyres 1 and 3).
_sMatrix34 swing(int tire, float x, float k)
{
    // Stroke times coefficient gives the share of a quarter turn; p is the distance from the
    // tyre's origin to its pivot.
    float c = x * k, p = 0.675f;
    // Both signs have to flip together. Flipping the angle alone would move the tyres of one axle
    // in opposite vertical directions for the same stroke.
    if (tire == 1 || tire == 3) {
        c = -c;
        p = -p;
    }
    // Worked for stroke 1 and coefficient 0.0592: a is about -0.093 for tyre 0 and +0.093 for tyre
    // 1. The origin of either tyre then moves by 0.675 * sin(-0.093), about -0.063 in height.
    const float a = -0.5f * kPI * c;
    // Read from right to left: the pivot at -p is moved to the origin, the turn is made, and the
    // pivot is moved back. The pivot therefore maps to itself.
    return translate({-p, 0, 0}) * rotZ(a) * translate({p, 0, 0});
}

TEST(CarState, InitSetsTheInitialValues)
{
    cCarState state;
    // Fields are dirtied first, so the zeros below must come from init() and cannot be left over
    // from construction.
    state.flags = 0xFF;
    state.speed = 9.0f;
    state.gear = 3;
    state.susStroke[2] = 0.7f;
    state.relativeStroke = true;
    state.position = {1, 2, 3};
    // A null pointer going in shows that init() points the record back at its own store, whatever
    // was there before.
    state.pathTrack = nullptr;
    state.init();

    EXPECT_EQ(state.raceTime, 0);
    EXPECT_EQ(state.flags, 0u);
    EXPECT_EQ(state.speed, 0.0f);
    EXPECT_EQ(state.tacho, 0.0f);
    EXPECT_EQ(state.gear, 0);
    EXPECT_EQ(state.gearChange, 0);
    EXPECT_EQ(state.throttle, 0.0f);
    EXPECT_EQ(state.brake, 0.0f);
    EXPECT_EQ(state.steerAngle, 0.0f);
    EXPECT_EQ(state.position.x, 0.0f);
    EXPECT_EQ(state.position.y, 0.0f);
    EXPECT_EQ(state.position.z, 0.0f);
    EXPECT_EQ(state.pitch, 0.0f);
    EXPECT_EQ(state.yaw, 0.0f);
    EXPECT_EQ(state.roll, 0.0f);
    EXPECT_TRUE(state.bodyMatrix == _sMatrix34::unit);
    for (int i = 0; i < cCarState::kTIRES; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(state.tireMatrix[i] == _sMatrix34::unit);
        EXPECT_TRUE(state.tireBaseMatrix[i] == _sMatrix34::unit);
        EXPECT_TRUE(state.tireStrokeMatrix[i] == _sMatrix34::unit);
        EXPECT_EQ(state.tireMountOffset[i].x, 0.0f);
        EXPECT_EQ(state.tireExtraOffset[i].z, 0.0f);
        // Each coefficient is the angle of a small rise over the 0.675 pivot arm: 0.02 for index
        // 0, used by strokes at or below zero, and 0.04 for index 1, used by positive ones.
        EXPECT_FLOAT_EQ(state.strokeAngleCoef[i][0], std::atan2(0.02f, 0.675f));
        EXPECT_FLOAT_EQ(state.strokeAngleCoef[i][1], std::atan2(0.04f, 0.675f));
        // The plain decimals pin the result independently of the atan2 formula: 0.02 / 0.675 is
        // 0.02963, whose arctangent is 0.02962.
        EXPECT_NEAR(state.strokeAngleCoef[i][0], 0.02962f, 1e-5f);
        EXPECT_NEAR(state.strokeAngleCoef[i][1], 0.05919f, 1e-5f);
        EXPECT_EQ(state.susStroke[i], 0.0f);
        EXPECT_EQ(state.tireSpin[i], 0.0f);
        EXPECT_EQ(state.brakeHeat[i], 0.0f);
        EXPECT_EQ(state.skidSmoke[i], 0.0f);
        EXPECT_EQ(state.skidDust[i], 0.0f);
        EXPECT_EQ(state.tireTravel[i], 0.0f);
    }
    EXPECT_EQ(state.susStrokeReference, 0.5f);
    EXPECT_FALSE(state.relativeStroke);
    // The pointer refers into the record itself, so a plain memberwise copy would leave the copy
    // pointing at its source. The copy tests at the end guard this.
    EXPECT_EQ(state.pathTrack, &state.pathTrackStore);
    EXPECT_EQ(state.pathTrackStore.fPathPos, 0.0f);
}

TEST(CarState, InitLeavesTheCollisionResultsAndResetClearsThem)
{
    cCarState state;
    EXPECT_EQ(state.colliResult[0].nTriangle, -1) << "constructed results are reset";
    state.colliResult[3].nTriangle = 77;
    state.colliResult[8].bHit = true;
    // init() has to leave the collision results alone; code that wants a fully cleared record must
    // call resetColliResults() as well.
    state.init();
    EXPECT_EQ(state.colliResult[3].nTriangle, 77);
    EXPECT_TRUE(state.colliResult[8].bHit);

    state.resetColliResults();
    EXPECT_EQ(state.colliResult[3].nTriangle, -1);
    EXPECT_FALSE(state.colliResult[8].bHit);
}

TEST(CarState, AfterInitTheMatricesAreIdentityOrMountTranslations)
{
    cCarState state = freshState();
    state.updateMatrix();
    EXPECT_TRUE(state.bodyMatrix == _sMatrix34::unit);
    for (int i = 0; i < cCarState::kTIRES; ++i) {
        EXPECT_TRUE(state.tireMatrix[i] == _sMatrix34::unit) << "tyre " << i;
        EXPECT_TRUE(state.tireBaseMatrix[i] == _sMatrix34::unit) << "tyre " << i;
    }

    // Even tyres sit on the +X side and odd ones on -X; tyres 0 and 1 are in front at +Z. The
    // swing's sign flip and the steering rely on this numbering.
    const _sVector3d mounts[4] = {{0.8f, 0, 1.3f}, {-0.8f, 0, 1.3f}, {0.8f, 0, -1.2f},
                                  {-0.8f, 0, -1.2f}};
    for (int i = 0; i < cCarState::kTIRES; ++i)
        state.tireMountOffset[i] = mounts[i];
    state.updateMatrix();
    for (int i = 0; i < cCarState::kTIRES; ++i) {
        // Spin, steering and stroke are all zero here, so the spun and base matrices coincide and
        // only the mount offset remains.
        expectNear(state.tireMatrix[i], translate(mounts[i]), "spun");
        expectNear(state.tireBaseMatrix[i], translate(mounts[i]), "base");
    }
}

struct PoseCase
{
    const char* name;
    _sVector3d position;
    float pitch, yaw, roll;
};

// The rightmost factor acts first: roll, then pitch, then yaw, then translation. The single-angle
// cases pin the sign of each rotation, and the combined ones fail if two factors are swapped.
TEST(CarState, BodyMatrixIsTranslationThenYawPitchRoll)
{
    const PoseCase cases[] = {
        {"yaw only", {0, 0, 0}, 0.0f, 1.1f, 0.0f},
        {"pitch only", {0, 0, 0}, 0.3f, 0.0f, 0.0f},
        {"roll only", {0, 0, 0}, 0.0f, 0.0f, -0.4f},
        {"all three and a position", {10, -2, 300}, 0.2f, -2.5f, 0.07f},
        {"turned round", {-5, 1, 7}, -0.1f, kPI, 0.3f},
    };
    for (const PoseCase& c : cases) {
        SCOPED_TRACE(c.name);
        cCarState state = freshState();
        state.position = c.position;
        state.pitch = c.pitch;
        state.yaw = c.yaw;
        state.roll = c.roll;
        state.updateMatrix();
        expectNear(state.bodyMatrix,
                   translate(c.position) * rotY(c.yaw) * rotX(c.pitch) * rotZ(c.roll), "body");
    }
}

TEST(CarState, ZeroStrokeGivesAnIdentitySwing)
{
    cCarState state = freshState();
    // Coefficients far apart: only a zero product leaves the swing at identity.
    for (int i = 0; i < cCarState::kTIRES; ++i) {
        state.strokeAngleCoef[i][0] = 0.5f;
        state.strokeAngleCoef[i][1] = 0.9f;
        // Beginning from a zero matrix proves that the call writes the identity; the one left by
        // init() would pass even if nothing were written.
        state.tireStrokeMatrix[i] = _sMatrix34::zero;
    }
    for (int i = 0; i < cCarState::kTIRES; ++i) {
        state.updateTireStrokeMatrix(i);
        expectNear(state.tireStrokeMatrix[i], _sMatrix34::unit, "stroke 0");
    }
}

struct StrokeCase
{
    const char* name;
    float stroke;
    bool relative;
    // Index into the tyre's coefficient pair. It follows the sign of the stroke after any
    // reference has been subtracted, not the sign of the stored stroke.
    int coefficient; // which of the two coefficients applies
};

TEST(CarState, StrokeSwingsAboutThePivotOnTheInnerSide)
{
    const StrokeCase cases[] = {
        {"positive stroke uses the positive coefficient", 0.6f, false, 1},
        {"negative stroke uses the other", -0.8f, false, 0},
        {"full compression", 1.0f, false, 1},
        {"relative stroke above the reference", 0.9f, true, 1},
        {"relative stroke below the reference", 0.2f, true, 0},
    };
    for (const StrokeCase& c : cases) {
        for (int tire = 0; tire < cCarState::kTIRES; ++tire) {
            SCOPED_TRACE(std::string(c.name) + ", tyre " + std::to_string(tire));
            cCarState state = freshState();
            state.relativeStroke = c.relative;
            state.susStroke[tire] = c.stroke;
            state.updateTireStrokeMatrix(tire);
            // init() leaves the reference at 0.5. A relative stroke of 0.9 becomes 0.4 and takes
            // coefficient 1; one of 0.2 becomes -0.3 and takes coefficient 0, although the stored
            // value is positive.
            const float x = c.relative ? c.stroke - 0.5f : c.stroke;
            const float k = state.strokeAngleCoef[tire][c.coefficient];
            expectNear(state.tireStrokeMatrix[tire], swing(tire, x, k), "swing");
            // The pivot stays where it is: 0.675 toward the car's centre line.
            const float pivotX = (tire == 1 || tire == 3) ? 0.675f : -0.675f;
            // Checks the pivot without using swing(), so a mistake shared by the helper and the
            // record would still show up here.
            const _sVector3d pivot =
                state.tireStrokeMatrix[tire].transformPoint({pivotX, 0.0f, 0.0f});
            EXPECT_NEAR(pivot.x, pivotX, kEPS);
            EXPECT_NEAR(pivot.y, 0.0f, kEPS);
        }
    }
}

TEST(CarState, LeftAndRightTyresSwingAsMirrorImages)
{
    // The same stroke moves a +X tyre and its -X partner by the same height and opposite sideways
    // amounts, and cambers them oppositely.
    cCarState state = freshState();
    // Equal strokes within each axle but opposite signs between front and rear, so both
    // coefficients take part.
    const float strokes[4] = {0.7f, 0.7f, -0.4f, -0.4f};
    for (int tire = 0; tire < cCarState::kTIRES; ++tire)
        state.susStroke[tire] = strokes[tire];
    state.updateTireMatrix();
    for (int left = 0; left < cCarState::kTIRES; left += 2) {
        SCOPED_TRACE(left);
        const _sMatrix34& a = state.tireStrokeMatrix[left];
        const _sMatrix34& b = state.tireStrokeMatrix[left + 1];
        // Identity matrices would satisfy the three mirror checks below. This line rules that out:
        // the front height is about -0.044 and the rear about +0.013.
        EXPECT_NE(a.m[1][3], 0.0f);
        EXPECT_NEAR(a.m[1][3], b.m[1][3], kEPS);
        EXPECT_NEAR(a.m[0][3], -b.m[0][3], kEPS);
        // This entry is the sine of the swing angle, which is the camber.
        EXPECT_NEAR(a.m[1][0], -b.m[1][0], kEPS);
    }
}

TEST(CarState, RelativeStrokesAtTheReferenceAreIdentity)
{
    cCarState state = freshState();
    state.relativeStroke = true;
    for (int i = 0; i < cCarState::kTIRES; ++i)
        state.susStroke[i] = 0.5f;
    state.updateTireMatrix();
    for (int i = 0; i < cCarState::kTIRES; ++i)
        expectNear(state.tireStrokeMatrix[i], _sMatrix34::unit, "relative 0.5");
}

// relativeStroke is the record's own flag and relative is what the caller asks for. The reference
// is subtracted only when both are set.
struct CoefficientCase
{
    const char* name;
    bool relativeStroke;
    bool relative;
    unsigned long tire;
    float expected;
};

TEST(CarState, SusStrokeCoefficient)
{
    // The tyre number is unsigned, so an index of -1 would arrive as the largest value, like ~0ul
    // here. Such numbers yield 0 and read nothing from the stroke array.
    const CoefficientCase cases[] = {
        {"absolute asked, relative clear", false, false, 1, 0.8f},
        {"relative asked, relative clear: absolute", false, true, 1, 0.8f},
        {"absolute asked, relative set", true, false, 1, 0.8f},
        {"relative asked and set", true, true, 1, 0.8f - 0.25f},
        {"tyre out of range", true, true, 4, 0.0f},
        {"tyre far out of range", false, false, ~0ul, 0.0f},
    };
    for (const CoefficientCase& c : cases) {
        SCOPED_TRACE(c.name);
        cCarState state = freshState();
        state.relativeStroke = c.relativeStroke;
        // Differs from the 0.5 set by init(), so the expected 0.8 - 0.25 = 0.55 shows that the
        // field is read and not a constant.
        state.susStrokeReference = 0.25f;
        state.susStroke[1] = 0.8f;
        EXPECT_FLOAT_EQ(state.getSusStrokeCoefficient(c.tire, c.relative), c.expected);
    }
}

TEST(CarState, TyreMatricesSteerTheFrontSwingAndSpin)
{
    cCarState state = freshState();
    // A moved and tilted body makes the order of the product visible: with an identity body, local
    // * body would pass as well.
    state.position = {3, 0.5f, -20};
    state.yaw = 0.6f;
    state.pitch = 0.05f;
    state.roll = -0.03f;
    state.steerAngle = 0.3f;
    const _sVector3d mounts[4] = {{0.8f, 0, 1.3f}, {-0.8f, 0, 1.3f}, {0.8f, 0, -1.2f},
                                  {-0.8f, 0, -1.2f}};
    const float strokes[4] = {0.4f, -0.2f, 0.0f, 0.9f};
    const float spins[4] = {0.5f, 1.5f, -2.0f, 3.0f};
    for (int i = 0; i < 4; ++i) {
        state.tireMountOffset[i] = mounts[i];
        state.susStroke[i] = strokes[i];
        state.tireSpin[i] = spins[i];
    }
    state.updateMatrix();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Only tyres 0 and 1 steer. The turn stands to the right of the swing, so it is made about
        // the axis the swing has already tilted.
        const _sMatrix34 steer = i < 2 ? rotY(0.3f) : _sMatrix34::unit;
        // Tyre 2 has stroke 0 and falls to coefficient 0; the product is zero either way.
        const float k = state.strokeAngleCoef[i][strokes[i] > 0.0f ? 1 : 0];
        const _sMatrix34 local = translate(mounts[i]) * swing(i, strokes[i], k) * steer;
        // The base matrix holds everything but the rolling turn. Spin comes last in the product,
        // about the tyre's own X axis, so it never disturbs steering or camber.
        expectNear(state.tireBaseMatrix[i], state.bodyMatrix * local, "base");
        expectNear(state.tireMatrix[i], state.bodyMatrix * local * rotX(spins[i]), "spun");
    }
}

TEST(CarState, SimpleUpdateKeepsTheStoredSwingAndAddsTheExtraOffset)
{
    cCarState state = freshState();
    // Made with coefficient 0.2, which the record does not hold, so a recomputed swing could not
    // match it by chance.
    const _sMatrix34 stored = swing(2, 0.7f, 0.2f);
    state.tireStrokeMatrix[2] = stored;
    state.susStroke[2] = -1.0f; // would give another swing if it were recomputed
    state.tireMountOffset[2] = {0.8f, 0, -1.2f};
    state.tireExtraOffset[2] = {0, 0.1f, 0.02f};
    state.tireSpin[2] = 0.25f;
    state.updateTireMatrixSimple();
    expectNear(state.tireStrokeMatrix[2], stored, "stored swing kept");
    // The extra offset is added to the mount before the swing: 0 + 0.1 in height and -1.2 + 0.02 =
    // -1.18 along Z. The body matrix is still the unit one from init(), so local is the whole
    // expected result.
    const _sMatrix34 local = translate({0.8f, 0.1f, -1.18f}) * stored;
    expectNear(state.tireBaseMatrix[2], local, "base");
    expectNear(state.tireMatrix[2], local * rotX(0.25f), "spun");

    // The full update recomputes the swing and ignores the extra offset.
    state.updateTireMatrix();
    const float k = state.strokeAngleCoef[2][0];
    expectNear(state.tireBaseMatrix[2], translate({0.8f, 0, -1.2f}) * swing(2, -1.0f, k),
               "recomputed");
}

TEST(CarState, StrokeMatrixOfATyreOutsideTheFourChangesNothing)
{
    cCarState state = freshState();
    state.susStroke[0] = 1.0f;
    // Tyre 0 has full stroke but a swing not yet updated, so an index wrongly folded onto tyre 0
    // would change its matrix and be noticed.
    const cCarState before = state;
    state.updateTireStrokeMatrix(-1);
    state.updateTireStrokeMatrix(4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(state.tireStrokeMatrix[i] == before.tireStrokeMatrix[i]) << i;
}

TEST(CarState, ACopyKeepsItsSourcesPathTrackValuesInItsOwnStore)
{
    cCarState source = freshState();
    source.pathTrackStore.fPathPos = 123.5f;
    source.speed = 88.0f;
    const cCarState copy = source;
    EXPECT_EQ(copy.pathTrack, &copy.pathTrackStore);
    EXPECT_EQ(copy.pathTrackStore.fPathPos, 123.5f);
    EXPECT_EQ(copy.speed, 88.0f);
}

} // namespace
} // namespace carstate_test

// The rule for copying: a pointer at the source's own store is redirected to the copy's store,
// while a pointer elsewhere is kept. The constructor and the assignment must both follow it.
TEST(CarState, CopiesPointAtTheirOwnPathTrackStoreWhenTheSourceDid)
{
    // Owned by neither record, so it has to outlive both elsewhere and shared.
    cCarPathTrack outside{};
    auto* source = new cCarState();
    source->init();
    source->pathTrackStore.fPathPos = 12.5f;
    cCarState copy(*source);
    cCarState assigned;
    assigned = *source;
    cCarState elsewhere;
    elsewhere.init();
    elsewhere.pathTrack = &outside;
    cCarState shared(elsewhere);
    delete source; // copies outlive their source
    EXPECT_EQ(copy.pathTrack, &copy.pathTrackStore);
    EXPECT_EQ(assigned.pathTrack, &assigned.pathTrackStore);
    EXPECT_FLOAT_EQ(copy.pathTrack->fPathPos, 12.5f);
    EXPECT_EQ(shared.pathTrack, &outside); // a record kept elsewhere stays shared
}
