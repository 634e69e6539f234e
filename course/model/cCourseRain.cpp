/*
 * Shows rain ripples on the road ahead of the camera and holds the motion of falling drops. After
 * initialize has bound the effect database and the centre path, each tick restarts one group of
 * three ripples at a path point ahead and turns all ripples towards the camera; draw then queues
 * them. ucVisible links the two: tick sets it from the camera speed and the available data, and
 * draw does nothing while it is zero. Drops run on their own life counter and stretch their model
 * along the velocity.
 */
#include "course/model/cCourseRain.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/base/cFileUtil.h"
#include "app/cPathUtil.h"
#include "course/cCourse.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sState.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "render/cRenderer.h"
#include "render/shaders/cShaderGroupManager.h"

using _sSerial::_sMatrix34;
using _sSerial::_sVector3d;

namespace {

// ((rand() & 0xFF) - 128) * span / 128: from -span to just below span.
float spread(float span)
{
    // With a span of 6, a low byte of 0 gives -6, 128 gives 0 and 255 gives about 5.95. Each call
    // consumes one random number.
    return float((cCourseRain::s_pfnRand() & 0xFF) - 128) * span / 128.0f;
}

// (x, 0, z) of a row, normalised; zero when it has no horizontal part.
_sVector3d flat(float x, float z)
{
    const float length = std::sqrt(x * x + z * z);
    return length > 0.0f ? _sVector3d{x / length, 0.0f, z / length} : _sVector3d{0.0f, 0.0f, 0.0f};
}

// Touches one column only, so a translation set earlier survives a change of axes.
void setColumn(_sMatrix34& m, int c, const _sVector3d& v)
{
    m.m[0][c] = v.x;
    m.m[1][c] = v.y;
    m.m[2][c] = v.z;
}

_sVector3d row(const _sMatrix34& m, int r)
{
    return {m.m[r][0], m.m[r][1], m.m[r][2]};
}

_sSceneManager* frameSceneManager()
{
    return _sSceneManager::get(cRenderer::kSCENE_MANAGER_FRAME);
}

} // namespace

const float cCourseRain::horzTbl[kAges] = {0.1f, 0.14f, 0.18f, 0.22f, 0.26f};
const float cCourseRain::vertTbl[kAges] = {0.1f, 0.14f, 0.18f, 0.19f, 0.2f};
const float cCourseRain::alphaTbl[kAges] = {0.5f, 0.6f, 0.6f, 0.6f, 0.3f};
cCourseRain::Rand cCourseRain::s_pfnRand = &std::rand;

// ---- Ripple ----

cCourseRain::cRipple::cRipple()
{
    // The model is bound to this object's matrix by address, so later writes to mWorld reach it
    // without another call.
    model.entryWorldMatrix(&mWorld);
}

void cCourseRain::cRipple::update(const _sMatrix34& view)
{
    const int age = iAge < 0 ? 0 : iAge > kAges - 1 ? kAges - 1 : iAge;
    const float h = horzTbl[age], v = vertTbl[age];
    // The side and depth axes are the camera's, flattened to the ground plane, so the ripple turns
    // with the camera but stays upright.
    setColumn(mWorld, 0, flat(view.m[0][0], view.m[0][2]) * h);
    setColumn(mWorld, 1, {0.0f, v, 0.0f});
    setColumn(mWorld, 2, flat(view.m[2][0], view.m[2][2]) * h);
    model.setTransparency(alphaTbl[age]);
    // Stops at the last age, so a ripple that is not restarted keeps its final size and
    // transparency.
    iAge = age + 1 > kAges - 1 ? kAges - 1 : age + 1;
}

// ---- Drop ----

cCourseRain::cDrop::cDrop()
{
    model.entryWorldMatrix(&mWorld);
}

void cCourseRain::cDrop::init(_sSerial::_sSceneDatabase* database)
{
    if (database)
        model.initialize(database, 0);
    model.entryWorldMatrix(&mWorld);
    model.enableForcedAlpha(true);
    model.setTransparency(0.2f);
    // Gives a life of 3 to 10 updates. The position is not set here; update places the drop when
    // that life runs out.
    iLife = (s_pfnRand() & 7) + 3;
}

void cCourseRain::cDrop::initPosition(const _sMatrix34& view, const _sVector3d& base)
{
    const _sVector3d r0 = row(view, 0), r2 = row(view, 2);
    const float t = spread(6.0f);
    const float u = spread(12.0f);
    // Centres the spawn area 9 units from the base against the view's third axis. The same t and u
    // serve all three coordinates, so the scatter follows the camera's axes.
    vPosition.x = base.x - 9.0f * r2.x + t * r0.x + u * r2.x;
    vPosition.z = base.z - 9.0f * r2.z + t * r0.z + u * r2.z;
    vPosition.y = base.y + 3.0f + t * r0.y + u * r2.y + spread(3.0f);
    const float vx = spread(0.05f);
    const float vz = spread(0.05f);
    vVelocity = {vx, -2.0f, vz};
}

void cCourseRain::cDrop::update(const _sMatrix34& view, const _sVector3d& base)
{
    // Tests the value before the decrement: a life of 3 lasts two more updates, and the third
    // places the drop anew. That update still moves it.
    const int32_t before = iLife--;
    if (before <= 1) {
        initPosition(view, base);
        iLife = (s_pfnRand() & 7) + 3;
    }
    // Gravity comes before drag, so a fresh drop goes from -2 to -2.05 and then to about -2.048.
    vVelocity.y -= 0.05f;
    vVelocity = vVelocity * 0.999f;
    vPosition = vPosition + vVelocity;
    const float speed = vVelocity.length();
    if (speed <= 0.0f)
        return;
    const _sVector3d dir = vVelocity / speed;
    const float len = 3.0f * speed;
    // When the drop moves almost at right angles to the camera's up axis, the streak keeps its
    // previous matrix although the position has advanced.
    if (std::fabs(3.0f * dir.dot(row(view, 1))) <= 0.015f)
        return;
    // The width axis is perpendicular to both the motion and the view axis, which keeps the thin
    // streak facing the camera. If those two are parallel the cross product is zero, and the
    // length check avoids a division by zero.
    _sVector3d x = dir.cross(row(view, 2));
    const float xl = x.length();
    x = xl > 0.0f ? x * (0.015f / xl) : _sVector3d{0.0f, 0.0f, 0.0f};
    _sVector3d z = x.cross(dir);
    const float zl = z.length();
    z = zl > 0.0f ? z / zl : _sVector3d{0.0f, 0.0f, 0.0f};
    setColumn(mWorld, 0, x);
    setColumn(mWorld, 1, dir * std::fmax(len, 0.015f));
    setColumn(mWorld, 2, z);
    mWorld.setTranslation(vPosition);
}

// ---- Rain ----

cCourseRain::~cCourseRain()
{
    terminate();
}

void cCourseRain::releaseEffect()
{
    if (!pSceneDatabase)
        return;
    // The ripples stay bound to the headers about to go: hidden, and shown again only after a
    // new database is bound (tick needs one).
    ucVisible = 0;
    // Groups are detached while the states still exist, since destroying the database comes next.
    if (cShaderGroupManager* groups = cRenderer::shaderGroupManager())
        for (int s = 0; s < pSceneDatabase->state.getSize(); ++s)
            if (_sSerial::_sState* state = pSceneDatabase->state[s])
                groups->detachShaderGroup(state);
    pSceneDatabase->destroy();
    pSceneDatabase = nullptr;
}

void cCourseRain::initialize(cCourse* course)
{
    // Releasing first lets this be called again with an effect already loaded. If the new file
    // fails to load, the pointer stays null and tick keeps the ripples hidden.
    releaseEffect();
    pSceneDatabase = cFileUtil::createSceneDatabaseFromFile(kEffectFile);
    if (pSceneDatabase) {
        pSceneDatabase->deleteTextureFile();
        // The effect's materials keep the shader names stored with them.
        if (cShaderGroupManager* groups = cRenderer::shaderGroupManager())
            for (int s = 0; s < pSceneDatabase->state.getSize(); ++s)
                if (_sSerial::_sState* state = pSceneDatabase->state[s])
                    groups->attachShaderGroup(state, nullptr);
        for (cRipple& ripple : aRipple) {
            ripple.model.initialize(pSceneDatabase, 0);
            ripple.model.entryWorldMatrix(&ripple.mWorld);
            ripple.model.enableForcedAlpha(true);
            ripple.model.setTransparency(1.0f);
            ripple.mWorld = _sMatrix34::unit;
            ripple.iAge = 0;
        }
    } else {
        cRenderer::outputDebugString("course rain: \"%s\" cannot be read, no ripples\n",
                                     kEffectFile);
    }
    pCourse = course;
    pCenterPath = course ? course->getCenterPath() : nullptr;
    // The first tick measures its speed from the origin, so a camera that starts far away hides
    // the ripples for that tick.
    vPrevCamera = {0.0f, 0.0f, 0.0f};
    iCounter = 0;
    ucVisible = 0;
}

void cCourseRain::terminate()
{
    pCourse = nullptr;
    pCenterPath = nullptr;
    releaseEffect();
    iCounter = 0;
}

void cCourseRain::tick(long pathIndex)
{
    _sSceneManager* manager = frameSceneManager();
    const _sCamera* camera = manager ? manager->getAttachedCamera() : nullptr;
    if (!camera) {
        // The previous camera position is kept, so the next tick with a camera counts the whole
        // movement since then as speed.
        ucVisible = 0;
        ++iCounter;
        return;
    }
    const _sMatrix34& view = camera->mView;
    const _sVector3d eye = camera->vEye;
    const float speed = (eye - vPrevCamera).length();
    // Without the effect or a path there is nothing to place.
    if (double(speed) >= kStillSpeed || !pSceneDatabase || !pCenterPath ||
        pCenterPath->pointCount <= 0) {
        ucVisible = 0;
    } else {
        ucVisible = 1;
        // In 64 bits from a bounded start: any position and look-ahead clamp without overflow.
        const int64_t start = std::clamp<int64_t>(pathIndex, -(int64_t(1) << 40), int64_t(1) << 40);
        // The lead grows with speed: at 0.4 units per tick the factor is 3, so a look-ahead of 10
        // gives 30 points.
        const int64_t ahead = int64_t((speed * 5.0f * 0.5f + 2.0f) * float(iLookAhead));
        // The upper bound is valid because an empty path was ruled out above.
        const long index = long(std::clamp<int64_t>(start + ahead, 0, pCenterPath->pointCount - 1));
        const _sVector3d p = pCenterPath->getPoint(index);
        const float y = p.y + 0.3f;
        // The unsigned remainder stays within 0 to 4 even if the counter is negative. Counter 7
        // gives group 2, which is ripples 6 to 8. Each group restarts every fifth tick, after
        // being shown at ages 0 to 4.
        const int group = int(uint32_t(iCounter) % 5u);
        for (int r = 3 * group; r < 3 * group + 3; ++r) {
            const float rx = spread(5.0f);
            const float rz = spread(5.0f);
            aRipple[r].mWorld.setTranslation({p.x + rx, y, p.z + rz});
            aRipple[r].iAge = 0;
        }
        // Runs after the placement, so restarted ripples appear at age 0 in this same tick.
        for (cRipple& ripple : aRipple)
            ripple.update(view);
    }
    ++iCounter;
    vPrevCamera = eye;
}

void cCourseRain::draw()
{
    if (!ucVisible)
        return;
    _sSceneManager* manager = frameSceneManager();
    if (!manager)
        return;
    for (cRipple& ripple : aRipple)
        manager->addModel(&ripple.model);
}
