/*
 * Turns a car's position, angles, steering, wheel spin and suspension strokes into the matrices
 * that place its body and tyres. updateMatrix builds the body matrix and goes on to the tyres;
 * updateTireMatrix redoes only the tyres, first each swing matrix from its stroke, then the base
 * and spun matrices on top of the current body. Copies are made bytewise, with the path-track
 * pointer re-aimed afterwards.
 */
#include "carmodel/state/cCarState.h"

#include <cstring>

#include <cmath>

using _sSerial::_sMatrix34;
using _sSerial::_sVector3d;

namespace {

// Swing coefficients after init: the arm's rise over its radius for strokes <= 0 and above 0.
const float kCAR_STATE_COEF_LOW = std::atan2(0.02f, cCarState::s_fSuspensionPitchRadius);
const float kCAR_STATE_COEF_HIGH = std::atan2(0.04f, cCarState::s_fSuspensionPitchRadius);
constexpr float kCAR_STATE_PI = 3.14159265358979323846f;

bool carStateTire(long tire)
{
    return tire >= 0 && tire < cCarState::kTIRES;
}

} // namespace

cCarState::cCarState() = default;

void cCarState::init()
{
    raceTime = 0;
    flags = 0;
    speed = 0.0f;
    tacho = 0.0f;
    gear = 0;
    gearChange = 0;
    throttle = 0.0f;
    brake = 0.0f;
    steerAngle = 0.0f;
    position = _sVector3d::zero;
    pitch = yaw = roll = 0.0f;
    bodyMatrix = _sMatrix34::unit;
    for (int i = 0; i < kTIRES; ++i) {
        tireMatrix[i] = _sMatrix34::unit;
        tireBaseMatrix[i] = _sMatrix34::unit;
        tireStrokeMatrix[i] = _sMatrix34::unit;
        tireMountOffset[i] = _sVector3d::zero;
        tireExtraOffset[i] = _sVector3d::zero;
        strokeAngleCoef[i][0] = kCAR_STATE_COEF_LOW;
        strokeAngleCoef[i][1] = kCAR_STATE_COEF_HIGH;
        susStroke[i] = 0.0f;
        tireSpin[i] = 0.0f;
        brakeHeat[i] = 0.0f;
        skidSmoke[i] = 0.0f;
        skidDust[i] = 0.0f;
        tireTravel[i] = 0.0f;
        bodyCorner[i] = _sVector3d::zero;
    }
    susStrokeReference = 0.5f;
    relativeStroke = false;
    pathTrackStore = {};
    pathTrack = &pathTrackStore;
}

void cCarState::resetColliResults()
{
    for (cCrsColliResult& result : colliResult)
        result = cCrsColliResult();
}

// Starts from the roll matrix and multiplies pitch and then yaw from the left, so roll acts first
// on a local point. With a yaw of 90 degrees alone, the car's forward +Z becomes world +X; a
// positive pitch tips the nose down.
void cCarState::updateMatrix()
{
    const float cr = std::cos(roll), sr = std::sin(roll);
    const float cp = std::cos(pitch), sp = std::sin(pitch);
    const float cy = std::cos(yaw), sy = std::sin(yaw);
    // Rz(roll)
    float r0[3] = {cr, -sr, 0.0f};
    float r1[3] = {sr, cr, 0.0f};
    float r2[3] = {0.0f, 0.0f, 1.0f};
    // Rx(pitch) from the left: rows 1 and 2 mix.
    for (int j = 0; j < 3; ++j) {
        const float a = r1[j], b = r2[j];
        r1[j] = a * cp - b * sp;
        r2[j] = a * sp + b * cp;
    }
    // Ry(yaw) from the left: rows 0 and 2 mix.
    for (int j = 0; j < 3; ++j) {
        const float a = r0[j], b = r2[j];
        r0[j] = a * cy + b * sy;
        r2[j] = -a * sy + b * cy;
    }
    for (int j = 0; j < 3; ++j) {
        bodyMatrix.m[0][j] = r0[j];
        bodyMatrix.m[1][j] = r1[j];
        bodyMatrix.m[2][j] = r2[j];
    }
    bodyMatrix.setTranslation(position);
    updateTireMatrix();
}

void cCarState::updateTireStrokeMatrix(long tire)
{
    if (!carStateTire(tire))
        return;
    // With the reference at 0.5, a relative stroke of 0.3 counts as -0.2 and so takes the
    // coefficient for strokes up to zero.
    const float x = relativeStroke ? susStroke[tire] - susStrokeReference : susStroke[tire];
    const float k = strokeAngleCoef[tire][x > 0.0f ? 1 : 0];
    float c = x * k;
    float p = s_fSuspensionPitchRadius;
    // Tyres on the -X side swing about a pivot on their +X side.
    if (tire == 1 || tire == 3) {
        c = -c;
        p = -p;
    }
    // A stroke of 1 with init's coefficient, about 0.0592, gives an angle of -0.093 rad and puts
    // the tyre about 0.063 lower; the mirrored signs give the other side the same drop.
    const float a = -0.5f * kCAR_STATE_PI * c;
    const float ca = std::cos(a), sa = std::sin(a);
    _sMatrix34& m = tireStrokeMatrix[tire];
    m.m[0][0] = ca;
    m.m[0][1] = -sa;
    m.m[0][2] = 0.0f;
    // Rotation about a pivot at x = -p rather than the tyre's centre: the origin moves to (p cos a
    // - p, p sin a), which is zero at no stroke.
    m.m[0][3] = p * ca - p;
    m.m[1][0] = sa;
    m.m[1][1] = ca;
    m.m[1][2] = 0.0f;
    m.m[1][3] = p * sa;
    m.m[2][0] = 0.0f;
    m.m[2][1] = 0.0f;
    m.m[2][2] = 1.0f;
    m.m[2][3] = 0.0f;
}

void cCarState::buildTireMatrix(int tire, const _sMatrix34& stroke, const _sVector3d& offset)
{
    _sMatrix34 m = _sMatrix34::unit;
    if (tire < 2)
        m.setRotationY(steerAngle);
    // Steering applies before the swing, and the offset is added last so that the swing does not
    // rotate it.
    m = stroke * m;
    m.m[0][3] += offset.x;
    m.m[1][3] += offset.y;
    m.m[2][3] += offset.z;
    tireBaseMatrix[tire] = bodyMatrix * m;
    // Spin about the tyre's X: columns 1 and 2 mix.
    const float cs = std::cos(tireSpin[tire]), ss = std::sin(tireSpin[tire]);
    for (int i = 0; i < 3; ++i) {
        const float c1 = m.m[i][1], c2 = m.m[i][2];
        m.m[i][1] = c1 * cs + c2 * ss;
        m.m[i][2] = -c1 * ss + c2 * cs;
    }
    tireMatrix[tire] = bodyMatrix * m;
}

void cCarState::updateTireMatrix()
{
    for (int i = 0; i < kTIRES; ++i) {
        updateTireStrokeMatrix(i);
        buildTireMatrix(i, tireStrokeMatrix[i], tireMountOffset[i]);
    }
}

void cCarState::updateTireMatrixSimple()
{
    for (int i = 0; i < kTIRES; ++i)
        buildTireMatrix(i, tireStrokeMatrix[i], tireMountOffset[i] + tireExtraOffset[i]);
}

float cCarState::getSusStrokeCoefficient(unsigned long tire, bool relative) const
{
    // A negative index converts to a huge unsigned value, so this one test covers both ends.
    if (tire >= unsigned(kTIRES))
        return 0.0f;
    if (relative && relativeStroke)
        return susStroke[tire] - susStrokeReference;
    return susStroke[tire];
}

cCarState::cCarState(const cCarState& other)
{
    *this = other;
}

cCarState& cCarState::operator=(const cCarState& other)
{
    // memcpy on overlapping storage is undefined, so self-assignment must stop here.
    if (this == &other)
        return *this;
    // Every field is plain data; the collision results copy as records.
    std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(cCarState));
    // The byte copy brought the source's pointer along; one aimed at any other record stays as it
    // is, shared by both.
    if (other.pathTrack == &other.pathTrackStore)
        pathTrack = &pathTrackStore;
    return *this;
}
