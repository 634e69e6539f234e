// The eleven shots of the replay-camera director.
#include <cmath>

#include "app/cArith.h"
#include "carmodel/state/cCarState.h"
#include "engine/scene/math/sRandom.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "race/view/RaceCameraMath.h"
#include "race/view/cSuperPlayCamera.h"

using _sSerial::_sMatrix34;
using _sSerial::_sVector3d;
using Director = cSuperPlayCamera;

namespace {

constexpr uint32_t kMAIN_SCENE_MANAGER = 12;
constexpr float kMIN_FIT_FOV = 0.017453292f; // 1 degree
constexpr float kMAX_FIT_FOV = 2.9670596f;   // 170 degrees
constexpr float kMAX_TILT = 0.34906584f;     // 20 degrees
constexpr float kFOV_30 = 0.5235988f;

// Null when the scene manager or its camera is absent. Both callers test for that and fall back,
// one to the director's current lens, the other to a level picture.
const _sCamera* mainEngineCamera()
{
    const _sSceneManager* manager = _sSceneManager::get(kMAIN_SCENE_MANAGER);
    return manager != nullptr ? manager->getAttachedCamera() : nullptr;
}

// Height is untouched. A positive angle carries +z toward +x: (0, 0, 1) turned by 90 degrees
// becomes (1, 0, 0).
_sVector3d turnedAboutY(const _sVector3d& v, float a)
{
    const float c = std::cos(a);
    const float s = std::sin(a);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

// A whole point index held within a path.
long clampIndex(const cPathUtil* path, long index)
{
    // A null or empty path gives 0, which is not a valid index there, so callers test usablePath
    // before reading a point. With 100 points, index 120 becomes 99 and -3 becomes 0.
    const long n = path != nullptr ? path->pointCount : 0;
    if (n <= 0)
        return 0;
    return index < 0 ? 0 : index >= n ? n - 1 : index;
}

// The fractional counterpart of clampIndex: the fraction survives, so a camera can stand between
// two points.
float clampPosition(const cPathUtil* path, float position)
{
    const float n = path != nullptr ? float(path->pointCount) : 0.0f;
    // Written as a negated comparison so that NaN also ends up at 0 instead of passing through.
    if (!(position >= 0.0f) || n <= 0.0f)
        return 0.0f;
    return std::fmin(position, n - 1.0f);
}

bool usablePath(const cPathUtil* path)
{
    return path != nullptr && path->pointCount >= cPathUtil::kMIN_POINTS;
}

// The point of a corner camera: on the camera path at index, moved toward the other path by the
// inset and raised by the height.
_sVector3d cornerPoint(const cPathUtil* camera, const cPathUtil* other, long index, float inset,
                       float height)
{
    // The same index is read on both paths but clamped to each separately, since their point
    // counts may differ.
    const _sVector3d p = camera->getPoint(clampIndex(camera, index));
    const _sVector3d q = other->getPoint(clampIndex(other, index));
    // When the two points coincide there is no direction to move in; the zero fallback drops the
    // inset and leaves only the height.
    const _sVector3d d = racecam::normalizedOr(q - p, _sVector3d::zero);
    return p + d * inset + _sVector3d{0.0f, height, 0.0f};
}

} // namespace

// ---- cMode ----

float Director::cMode::getSphereFitFov(const _sVector3d& centre, float radius)
{
    // Measures through the engine camera's present view and projection, not the position and
    // interest the director has just written, so the result follows the picture already set up
    // there.
    const _sCamera* engine = mainEngineCamera();
    const float w = float(_sSystem::ulWindowSizeX);
    const float h = float(_sSystem::ulWindowSizeY);
    if (engine == nullptr || w <= 0.0f || h <= 0.0f)
        return std::fmin(std::fmax(director->fov, kMIN_FIT_FOV), kMAX_FIT_FOV);
    // The first two rows of the view rotation are the camera's right and up axes in world space.
    // Stepping the radius along them gives the sphere's left, right, top and bottom as seen from
    // the camera.
    const _sMatrix34& view = engine->mView;
    const _sVector3d right{view.m[0][0], view.m[0][1], view.m[0][2]};
    const _sVector3d up{view.m[1][0], view.m[1][1], view.m[1][2]};
    float minX = 1e8f, maxX = -1e8f, minY = 1e8f, maxY = -1e8f;
    for (const _sVector3d& p : {centre + right * radius, centre - right * radius}) {
        float x, y;
        cArith::calcScreenCoordinate(p, view, engine->mProjection, w, h, x, y);
        minX = std::fmin(minX, x);
        maxX = std::fmax(maxX, x);
    }
    for (const _sVector3d& p : {centre + up * radius, centre - up * radius}) {
        float x, y;
        cArith::calcScreenCoordinate(p, view, engine->mProjection, w, h, x, y);
        minY = std::fmin(minY, y);
        maxY = std::fmax(maxY, y);
    }
    // The farthest reach from the picture's centre, as a fraction of the half width; 1 is the
    // edge. A sphere off to one side therefore asks for a wider lens than a centred one.
    const float sx = std::fmax(std::fabs(w / 2 - minX), std::fabs(w / 2 - maxX)) / (w / 2);
    const float sy = std::fmax(std::fabs(h / 2 - minY), std::fabs(h / 2 - maxY)) / (h / 2);
    const float s = std::fmax(sx, sy);
    // Picture size goes with the tangent of the half angle, so the tangent is scaled, not the
    // angle. A 30 degree lens with s at 0.5 gives 2 * atan(0.268 * 0.5), about 15.3 degrees.
    const float f = std::fabs(2.0f * std::atan(std::tan(engine->fFovY / 2.0f) * s));
    // A point in the camera's plane projects to infinity: the widest lens frames it best.
    if (std::isnan(f))
        return kMAX_FIT_FOV;
    return std::fmin(std::fmax(f, kMIN_FIT_FOV), kMAX_FIT_FOV);
}

void Director::cMode::startShot()
{
    // The director's own vectors are passed in, so a shot whose create operation returns early
    // keeps the previous position or interest.
    createPosition(director->position);
    createInterest(director->interest);
    director->fov = createFovY();
    director->projectionChanged = true;
    director->roll = createRoll();
}

float Director::cMode::screenRoll()
{
    const _sCamera* engine = mainEngineCamera();
    if (engine == nullptr)
        return 0.0f;
    // The axes are rebuilt from eye, target and world up instead of being read from the view
    // matrix, so the roll already applied does not feed back into the next measurement.
    const _sVector3d back = engine->vEye - engine->vTarget;
    const _sVector3d z = racecam::normalizedOr(back, _sVector3d::zero);
    // Looking straight up or down makes this cross product vanish; the picture then stays level.
    const _sVector3d x = racecam::normalizedOr(_sVector3d::unitPY.cross(z), _sVector3d::zero);
    if (z == _sVector3d::zero || x == _sVector3d::zero)
        return 0.0f;
    const _sVector3d y = z.cross(x);
    const _sVector3d c = director->firstCarMatrix().getTranslation() - engine->vEye;
    const _sVector3d v{x.dot(c), y.dot(c), z.dot(c)};
    const float(&p)[4][4] = engine->mProjection.m;
    const float w = p[3][0] * v.x + p[3][1] * v.y + p[3][2] * v.z + p[3][3];
    // Rejects a car in the camera's plane, where the division below would blow up, and a NaN as
    // well.
    if (!(std::fabs(w) >= 1e-6f))
        return 0.0f;
    const float hx = (p[0][0] * v.x + p[0][1] * v.y + p[0][2] * v.z + p[0][3]) / w;
    // hx runs from -1 at the left edge to 1 at the right. Inside the picture the tilt is
    // proportional, outside it stays at the limit: hx of 0.5 gives -10 degrees.
    if (hx > 1.0f)
        return -kMAX_TILT;
    if (hx < -1.0f)
        return kMAX_TILT;
    return std::isfinite(hx) ? -hx * kMAX_TILT : 0.0f;
}

// ---- Mode 0 and 1: fixed to the car ----

const int32_t Director::cFixMode::initialLife = 480;
// Positions and interests are in the first car's local space. Rows 0 and 1 mirror each other in x,
// as do rows 2 and 3, and the sign of the roll flips with them.
const Director::cFixMode::FIX_DEF Director::cFixMode::defTbl[4] = {
    {{-1.1f, 0.3f, 4.0f}, {-1.0f, 0.3f, -5.0f}, 0.5235988f, 0.2617994f},
    {{1.1f, 0.3f, 4.0f}, {1.0f, 0.3f, -5.0f}, 0.5235988f, -0.2617994f},
    {{-1.5f, 0.8f, -3.5f}, {0.2f, 0.0f, 5.0f}, 0.5235988f, -0.2617994f},
    {{1.5f, 0.8f, -3.5f}, {-0.2f, 0.0f, 5.0f}, 0.5235988f, 0.2617994f},
};

void Director::cFixMode::init()
{
    // A life of 0 makes the update below pick a table row at once. That call is virtual, so mode 1
    // goes through its own update here too.
    life = 0;
    update();
}

void Director::cFixMode::update()
{
    const int32_t old = life;
    --life;
    // The test uses the value before the decrement, so a row is held for 481 updates: the one that
    // picks it and 480 more. Lens and roll are written only on a pick, and the same row may come
    // up again.
    if (old <= 0) {
        const int32_t k = int32_t(_sRandom::getRandMT_U32() & 3);
        tableIndex = k;
        life = initialLife;
        localPosition = defTbl[k].position;
        localInterest = defTbl[k].interest;
        director->fov = defTbl[k].fovY;
        director->projectionChanged = true;
        director->roll = defTbl[k].roll;
    }
    // Reapplied on every update without easing, so the camera moves as if bolted to the body.
    const _sMatrix34& m = director->firstCarMatrix();
    director->position = m.transformPoint(localPosition);
    director->interest = m.transformPoint(localInterest);
}

void Director::cFixLinearMode::update()
{
    // Must run first: it rewrites position and interest from the car, which is why the rise can be
    // added whole each time without piling up.
    cFixMode::update();
    // Zero on the update that picks a row, then 0.0025 more each time, up to 1.2 when life reaches
    // 0. Position and interest rise together, so the viewing direction does not change.
    const float rise = 0.0025f * float(initialLife - life);
    director->position.y += rise;
    director->interest.y += rise;
}

// ---- Mode 2: around the car ----

void Director::cFixAroundCarMode::init()
{
    // Position and interest reach the director only in update(). The angle is not reset, so a
    // later orbit resumes where the last one stopped.
    localPosition = {0.0f, 1.5f, 4.0f};
    localInterest = {0.0f, 0.1f, -2.0f};
    director->fov = 0.87266463f;
    director->projectionChanged = true;
    director->roll = 0.0f;
}

void Director::cFixAroundCarMode::update()
{
    const _sMatrix34& m = director->firstCarMatrix();
    // Both points turn by the same angle, which keeps their spacing fixed. The step is 0.2 degrees
    // per update, so a full turn takes 1800 updates.
    director->position = m.transformPoint(turnedAboutY(localPosition, angle));
    director->interest = m.transformPoint(turnedAboutY(localInterest, angle));
    // Kept within one turn, so that a long orbit keeps its precision.
    angle = racecam::wrapAngle(angle + 0.0034906585f);
}

// ---- Modes 3 and 4: from the path ahead of and behind the car ----

void Director::cPathFront00Mode::interestBetweenCars(_sVector3d& out, float localZ, float reach)
{
    const _sVector3d local{0.0f, 0.3f, localZ};
    const _sVector3d p0 = director->firstCarMatrix().transformPoint(local);
    // Null without a second car that can be filmed; the interest then stays on the first.
    const cCarState* second = director->carState(1);
    if (second == nullptr) {
        out = p0;
        return;
    }
    const _sVector3d p1 = second->bodyMatrix.transformPoint(local);
    const float d = (p0 - p1).length();
    // The weight is 0 at the reach and grows to 0.5 when the cars meet, so the interest never
    // passes the midpoint and does not jump as the second car comes into reach. With a reach of 16
    // and the cars 8 apart, it is 0.25.
    const float w = d > reach ? 0.0f : std::fmin(1.0f, (reach - d) / (2.0f * reach));
    out = p0 + (p1 - p0) * w;
}

void Director::cPathFront00Mode::createPosition(_sVector3d& out)
{
    // Five points ahead in the direction of travel, 1.5 above the path.
    director->getPathPoint(director->pathPositions[0], 5.0f, 0.0f, 1.5f, 0.0f, out);
}

void Director::cPathFront00Mode::createInterest(_sVector3d& out)
{
    interestBetweenCars(out, 1.5f, 16.0f);
}

void Director::cPathFront00Mode::update()
{
    _sVector3d t = director->position;
    createPosition(t);
    _sVector3d& p = director->position;
    // Height is eased far more slowly than the ground position, so the camera keeps up with the
    // car while bumps in the path are smoothed. The rates apply per update, not per second.
    p.x += (t.x - p.x) * 0.7f;
    p.y += (t.y - p.y) * 0.2f;
    p.z += (t.z - p.z) * 0.7f;
    _sVector3d i = director->interest;
    createInterest(i);
    director->interest += (i - director->interest) * 0.2f;
    director->fov = createFovY();
    director->projectionChanged = true;
    director->roll = createRoll();
}

// The easing in update() is inherited; this shot only changes where the camera stands and what it
// looks at, here four points behind the car.
void Director::cPathRear00Mode::createPosition(_sVector3d& out)
{
    director->getPathPoint(director->pathPositions[0], -4.0f, 0.0f, 1.5f, 0.0f, out);
}

void Director::cPathRear00Mode::createInterest(_sVector3d& out)
{
    // With the shorter reach, the second car draws the interest only within 10 units.
    interestBetweenCars(out, 2.0f, 10.0f);
}

// ---- Mode 5: rising from above and behind ----

void Director::cPathBirdviewMode::createPosition(_sVector3d& out)
{
    // Reads the height field, which update() raises, so the climb happens through this call.
    director->getPathPoint(director->pathPositions[0], -4.0f, 0.0f, height, 0.0f, out);
}

void Director::cPathBirdviewMode::createInterest(_sVector3d& out)
{
    director->getPathPoint(director->pathPositions[0], 2.0f, 0.0f, 0.0f, 0.0f, out);
}

void Director::cPathBirdviewMode::init()
{
    static const float kRolls[6] = {0.2617994f,  -0.2617994f, 0.5235988f,
                                    -0.5235988f, 0.7853982f,  -0.7853982f};
    // Starts the climb over and writes position and interest outright, so the shot opens in place
    // instead of gliding in. The roll is drawn once here and held until the next init().
    height = 8.0f;
    roll = kRolls[(_sRandom::getRandMT_U32() & 0x7FFF) % 6];
    frameCounter = 0;
    createPosition(director->position);
    createInterest(director->interest);
    director->fov = 0.34906584f;
    director->projectionChanged = true;
    director->roll = roll;
}

void Director::cPathBirdviewMode::update()
{
    _sVector3d t = director->position;
    createPosition(t);
    _sVector3d& p = director->position;
    p.x += (t.x - p.x) * 0.15f;
    p.z += (t.z - p.z) * 0.15f;
    // Height is copied, not eased, because it already climbs in small steps: 0.08 per update from
    // 8 to 20, reached after 150 updates.
    p.y = t.y;
    height = std::fmin(height + 0.08f, 20.0f);
    _sVector3d i = director->interest;
    createInterest(i);
    director->interest += (i - director->interest) * 0.15f;
    director->fov = 0.34906584f;
    director->projectionChanged = true;
    director->roll = roll;
    const int32_t old = frameCounter++;
    // A shot that runs on restarts itself on its 202nd update, with a new roll and the low height.
    if (old > 200)
        init();
}

// ---- Mode 6: left behind ----

void Director::cPathEjectMode::createInterest(_sVector3d& out)
{
    out = director->firstCarMatrix().transformPoint({0.0f, 0.3f, 0.0f});
}

float Director::cPathEjectMode::createFovY()
{
    return std::fmin(getSphereFitFov(director->firstCarMatrix().getTranslation(), 2.5f), kFOV_30);
}

void Director::cPathEjectMode::init()
{
    // Fixed for the whole shot: 32 points ahead of where the car is now, close to the ground. The
    // camera starts only 4 points ahead and travels toward it.
    director->getPathPoint(director->pathPositions[0], 32.0f, 0.0f, 0.3f, 0.0f, destination);
    const cCarState* state = director->carState(0);
    // The camera sets off at the car's speed, used as distance per update. A missing state or a
    // speed that is not finite starts it from rest.
    step = state != nullptr && std::isfinite(state->speed) ? state->speed : 0.0f;
    director->getPathPoint(director->pathPositions[0], 4.0f, 0.0f, 1.8f, 0.0f,
                           director->position);
    createInterest(director->interest);
    director->fov = 0.43633232f;
    director->projectionChanged = true;
    director->roll = 0.0f;
}

void Director::cPathEjectMode::update()
{
    const _sVector3d d = destination - director->position;
    const float l = d.length();
    // Guards the division by the length below once the camera has arrived.
    if (l > 1e-6f) {
        // Beyond 10 units the camera gains 0.015 per update up to a step of 1. Nearer, it covers 5
        // percent of what remains, so it slows from 0.5 per update and settles without
        // overshooting.
        if (l > 10.0f) {
            step = std::fmin(step + 0.015f, 1.0f);
            director->position += d / l * step;
        } else {
            director->position += d * 0.05f;
        }
    }
    _sVector3d i = director->interest;
    createInterest(i);
    director->interest += (i - director->interest) * 0.15f;
}

// ---- Corner modes, common parts ----

cPathUtil* Director::cCornerBaseMode::innerPath() const
{
    const cCornerSegment::CORNER* c = director->currentCorner;
    if (c == nullptr)
        return nullptr;
    // Side 0 has its inside on the left path, side 1 on the right; outerPath() is the exact
    // opposite.
    return c->side == 0 ? director->leftPath : c->side == 1 ? director->rightPath : nullptr;
}

cPathUtil* Director::cCornerBaseMode::outerPath() const
{
    const cCornerSegment::CORNER* c = director->currentCorner;
    if (c == nullptr)
        return nullptr;
    return c->side == 0 ? director->rightPath : c->side == 1 ? director->leftPath : nullptr;
}

void Director::cCornerBaseMode::update()
{
    // These steps share the director's cornerChanged flag: while it is set, interest, lens and
    // roll jump to their new values, otherwise they ease toward them.
    updatePosition();
    updateInterest();
    updateFovY();
    updateRoll();
}

void Director::cCornerBaseMode::createInterest(_sVector3d& out)
{
    const cCornerSegment::CORNER* c = director->currentCorner;
    // The interest shifts 1.5 to one side of the car according to the corner's side, and stays on
    // its centre line without a corner.
    const float a = c == nullptr ? 0.0f : c->side == 0 ? -1.5f : c->side == 1 ? 1.5f : 0.0f;
    out = director->firstCarMatrix().transformPoint({a, 0.3f, 2.0f});
}

float Director::cCornerBaseMode::createFovY()
{
    // The lens may narrow onto a distant car but never opens past 30 degrees. For a centred car, a
    // radius of 2.5 fills that lens at about 9.3 units, so it narrows beyond that distance.
    return std::fmin(getSphereFitFov(director->firstCarMatrix().getTranslation(), 2.5f), kFOV_30);
}

float Director::cCornerBaseMode::createRoll()
{
    const _sMatrix34& v = director->view;
    const _sVector3d p = director->firstCarMatrix().getTranslation();
    const float vx = v.m[0][0] * p.x + v.m[0][1] * p.y + v.m[0][2] * p.z + v.m[0][3];
    const float vy = v.m[1][0] * p.x + v.m[1][1] * p.y + v.m[1][2] * p.z + v.m[1][3];
    const float r = std::sqrt(vx * vx + vy * vy);
    // A car in the exact centre of the view has no angle to read, so the current roll is kept;
    // this also catches values that are not finite.
    if (!(r > 1e-6f) || !std::isfinite(r))
        return director->roll;
    const float theta = std::atan2(vy / r, vx / r);
    const float roll = vx >= 0.0f ? theta : -theta;
    return std::fmin(std::fmax(roll, -kMAX_TILT), kMAX_TILT);
}

void Director::cCornerBaseMode::updateInterest()
{
    _sVector3d t = director->interest;
    createInterest(t);
    if (director->cornerChanged) {
        director->interest = t;
        return;
    }
    const float l = (t - director->interest).length();
    const float u = (l - 5.0f) / 50.0f;
    // The farther the interest lags, the faster it catches up: 0.16 up to 5 units, 0.26 from 55,
    // and 0.21 at 30.
    const float rate = u < 0.0f ? 0.16f : u > 1.0f ? 0.26f : 0.16f + 0.1f * u;
    director->interest += (t - director->interest) * rate;
}

void Director::cCornerBaseMode::updateFovY()
{
    const float f = createFovY();
    // The fitted lens depends on the picture now shown, so it is approached by 5 percent per
    // update unless a new corner allows a jump.
    director->fov = director->cornerChanged ? f : director->fov + (f - director->fov) * 0.05f;
    director->projectionChanged = true;
}

void Director::cCornerBaseMode::updateRoll()
{
    const float r = createRoll();
    director->roll = director->cornerChanged ? r : director->roll + (r - director->roll) * 0.01f;
}

// ---- Mode 10: riding a camera path ahead of the car ----

void Director::cCornerOnPathMode::initPath(const cCornerSegment::CORNER* corner)
{
    if (corner != nullptr) {
        // The side is drawn at random for each corner, and the other path is always its opposite,
        // so the inset points across the road either way.
        const bool left = (_sRandom::getRandMT_U32() & 1) != 0;
        cameraPath = left ? director->leftPath : director->rightPath;
        otherPath = left ? director->rightPath : director->leftPath;
        // The end where the car enters: the start record when driving forward, the end record in
        // reverse.
        pathPosition = float(director->direction == 1 ? corner->start : corner->end);
    } else {
        cameraPath = director->leftPath;
        otherPath = director->rightPath;
        pathPosition = director->pathPositions[0];
    }
    fresh = true;
}

void Director::cCornerOnPathMode::init()
{
    // Must come before startShot(), whose createPosition() reads the paths and position chosen
    // here.
    initPath(director->currentCorner);
    startShot();
}

void Director::cCornerOnPathMode::createPosition(_sVector3d& out)
{
    // Leaves the output untouched, so callers passing a copy of the current position see no
    // movement.
    if (!usablePath(cameraPath) || !usablePath(otherPath) || director->currentCorner == nullptr)
        return;
    const _sVector3d p = cameraPath->getPointEx(clampPosition(cameraPath, pathPosition));
    const _sVector3d q = otherPath->getPointEx(clampPosition(otherPath, pathPosition));
    const _sVector3d d = racecam::normalizedOr(q - p, _sVector3d::zero);
    const COURSE_DEF& def = director->courseDef();
    out = p + d * def.cameraInset + _sVector3d{0.0f, 1.3f + def.cameraLift, 0.0f};
}

void Director::cCornerOnPathMode::updatePosition()
{
    const cCornerSegment::CORNER* c = director->currentCorner;
    if (c == nullptr) {
        fresh = false;
        return;
    }
    // Draws the side again for the new corner and marks the shot fresh, which turns this update
    // into a cut.
    if (director->cornerChanged)
        initPath(c);
    if (!usablePath(cameraPath) || !usablePath(otherPath)) {
        fresh = false;
        return;
    }
    const cCarState* state = director->carState(0);
    const float v = state != nullptr ? state->speed : 0.0f;
    // The lead over the car grows with its speed, from 10 points below 0.4 to 18 above 1.0; a
    // speed of 0.7 gives 14.
    const float lead = v < 0.4f ? 10.0f : v > 1.0f ? 18.0f : 10.0f + 8.0f * (v - 0.4f) / 0.6f;
    const float p0 = director->pathPositions[0];
    if (director->direction == 1) {
        const float t = p0 + lead;
        // Where the camera stops and lets the car come past: the apex when the exit is 16 points
        // or less, else 8 points before the end. For a corner with apex 120 and end 150 that is
        // 142, so a car at 130 with a lead of 14 finds the camera held at 142, not 144.
        const int32_t limit = c->end - c->apex <= 16 ? c->apex : c->end - 8;
        const float whole = std::trunc(t);
        pathPosition = whole < float(c->start) ? float(c->start)
                       : whole <= float(limit) ? t
                                               : float(limit);
    } else {
        const float t = p0 - lead;
        // The mirror of the forward case: in reverse the exit lies between apex and start, so the
        // limit sits 8 points after the start.
        const int32_t limit = c->apex - c->start <= 16 ? c->apex : c->start + 8;
        const float whole = std::trunc(t);
        pathPosition = whole > float(c->end) ? float(c->end)
                       : whole >= float(limit) ? t
                                               : float(limit);
    }
    _sVector3d p = director->position;
    createPosition(p);
    // A fresh shot is placed directly and reported as a cut. Later updates ease by 5 percent,
    // which also softens the stop at the limit.
    if (fresh) {
        director->position = p;
        director->cutFlag = true;
    } else {
        director->position += (p - director->position) * 0.05f;
    }
    fresh = false;
}

// ---- Mode 9: from the inside of the corner to the outside ----

void Director::cCornerIn2OutMode::createPosition(_sVector3d& out)
{
    const cCornerSegment::CORNER* c = director->currentCorner;
    cPathUtil* inner = innerPath();
    cPathUtil* outer = outerPath();
    if (c == nullptr || !usablePath(inner) || !usablePath(outer))
        return;
    const _sVector3d p = inner->getPoint(clampIndex(inner, c->apex));
    const _sVector3d q = outer->getPoint(clampIndex(outer, c->apex));
    const _sVector3d d = racecam::normalizedOr(q - p, _sVector3d::zero);
    const COURSE_DEF& def = director->courseDef();
    // Both ends of the move are stored as well as returned, because updatePosition() only
    // interpolates between them. The camera starts low on the inside and finishes 5 above the
    // outer path.
    startPoint = p + d * def.cameraInset + _sVector3d{0.0f, 1.8f + def.cameraLift, 0.0f};
    endPoint = q - d * def.cameraInset + _sVector3d{0.0f, 5.0f, 0.0f};
    out = startPoint;
}

void Director::cCornerIn2OutMode::updatePosition()
{
    const cCornerSegment::CORNER* c = director->currentCorner;
    if (c == nullptr)
        return;
    if (director->cornerChanged) {
        // The stored end points still belong to the previous corner until this call replaces them.
        createPosition(director->position);
        travel = 0.0f;
        director->cutFlag = true;
        return;
    }
    const int32_t p = director->firstPathIndex();
    const bool beforeApex = director->direction == 1 ? p < c->apex : p > c->apex;
    // The camera waits on the inside until the car's index reaches the apex, then crosses at a
    // steady rate in 120 updates. A car back before the apex returns it to the inside.
    travel = beforeApex ? 0.0f : std::fmin(std::fmax(travel + 0.008333334f, 0.0f), 1.0f);
    director->position = startPoint + (endPoint - startPoint) * travel;
}

// ---- Modes 7 and 8: fixed at the corner's start, apex and end ----

const Director::cCornerFixBaseMode::FIX_PARAM Director::cCornerFixBaseMode::paramTbl[6] = {
    {64, 96}, {32, 48}, {32, 48}, {32, 48}, {28, 48}, {40, 56},
};
const Director::cCornerFixBaseMode::FIX_PARAM Director::cCornerFixBaseMode::defaultParam = {32, 48};

const Director::cCornerFixBaseMode::FIX_PARAM& Director::cCornerFixBaseMode::param(int32_t courseId)
{
    // The id of -1 carried by the course table's end entry falls through to the default row.
    return courseId >= 0 && courseId < 6 ? paramTbl[courseId] : defaultParam;
}

void Director::cCornerFixBaseMode::createPosition(_sVector3d& out)
{
    const cCornerSegment::CORNER* c = director->currentCorner;
    cPathUtil* camera = getCameraPath(c);
    cPathUtil* other = getOtherPath(c);
    if (c == nullptr || !usablePath(camera) || !usablePath(other))
        return;
    const COURSE_DEF& def = director->courseDef();
    const float height = 1.8f + def.cameraLift;
    // All three points are computed together because updatePosition() later switches between them
    // without coming back here.
    apexPoint = cornerPoint(camera, other, c->apex, def.cameraInset, height);
    startPoint = cornerPoint(camera, other, c->start, def.cameraInset, height);
    endPoint = cornerPoint(camera, other, c->end, def.cameraInset, height);
    out = apexPoint;
}

void Director::cCornerFixBaseMode::updatePosition()
{
    const cCornerSegment::CORNER* c = director->currentCorner;
    if (c == nullptr)
        return;
    int32_t pending = selection;
    bool cut = false;
    _sVector3d target = director->position;
    if (director->cornerChanged) {
        createPosition(target);
        pending = 0;
        cut = true;
    }
    const int32_t length = c->end - c->start;
    const FIX_PARAM& row = param(director->courseDef().id);
    // A corner no longer than the short limit is filmed from the apex alone. Up to the long limit
    // two points are used, changing at the apex; beyond it, all three.
    if (length > row.shortLimit) {
        const int32_t p = director->firstPathIndex();
        // Halfway marks on either side of the apex. With limits 32 and 48 and a corner of 100, 130
        // and 160, a forward car is filmed from the start below 115, from the apex through 145 and
        // from the end after that.
        const int32_t h1 = (c->start + c->apex) / 2;
        const int32_t h2 = (c->end + c->apex) / 2;
        int32_t next;
        if (director->direction == 1)
            next = length > row.longLimit ? (p < h1 ? 1 : p <= h2 ? 0 : 2) : (p < c->apex ? 1 : 2);
        else
            next = length > row.longLimit ? (p > h2 ? 2 : p < h1 ? 1 : 0) : (p > c->apex ? 2 : 1);
        if (next != selection) {
            target = next == 0 ? apexPoint : next == 1 ? startPoint : endPoint;
            cut = true;
        }
        pending = next;
    }
    if (cut) {
        // The position is written only on a cut, so the camera stands still in between while
        // interest, lens and roll keep following the car.
        director->position = target;
        selection = pending;
        director->cutFlag = true;
    }
}
