/*
 * Runs a particle test scene: leaves, rain and a wind-light vector over editable collision
 * triangles and a loaded course. Each tick edits the triangles with the mouse, reads the emitter
 * keys, emits, and then hands the triangles to the executor, which is stepped here unless its own
 * job is running. The draw pass shows particles, triangles, panel and course, puts the light's
 * direction back into the renderer, and probes the course walls around a focused centre-path
 * point. Setup saves the frame manager's clear state and exit restores it. Two further routines
 * convert the tyre-mark texture and compose an atlas off screen.
 */
#include "devtools/seqParticleTest.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "app/base/cFileUtil.h"
#include "app/cPathUtil.h"
#include "cabinet/cUi.h"
#include "cabinet/sInterface.h"
#include "core/nuvoset/HostFile.h"
#include "core/nuvoset/Platform.h"
#include "course/cCourse.h"
#include "course/cCourseCollision.h"
#include "devtools/DevCamera.h"
#include "devtools/DevToolRegistry.h"
#include "devtools/SidePath.h"
#include "devtools/cViewerLight.h"
#include "devtools/editors/GuiBuild.h"
#include "devtools/editors/cSimpleCourseViewer.h"
#include "devtools/gui/cTabGUI.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sSceneFrameBuffer.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/render/sScene.h"
#include "engine/render/sFix.h"
#include "engine/scene/math/sVector4d.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "player/database/cCourseDB.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cViewerCamera.h"
#include "render/cPostEffect.h"
#include "render/cRenderer.h"
#include "render/cRendererUtility.h"
#include "ui/race/particles/cParticleExecutor.h"
#include "ui/race/particles/cParticleManager.h"
#include "ui/race/particles/cPlanes.h"

using _sSerial::_sMatrix34;
using _sSerial::_sVector3d;

namespace {

// The menu row "Particle Test".
const DevToolRegistrar kParticleTestTool(18, "seqParticleTest",
                                         []() -> cSequence* { return new seqParticleTest; });

constexpr int32_t kMESSAGE_ROW = 28;

bool held(uint32_t mask)
{
    return _sInterface::checkStsOn(_sInterface::PORT_KEYBOARD_MOUSE, mask);
}
bool wentDown(uint32_t mask)
{
    return _sInterface::checkTrgOn(_sInterface::PORT_KEYBOARD_MOUSE, mask);
}
bool repeated(uint32_t mask)
{
    return _sInterface::checkRepOn(_sInterface::PORT_KEYBOARD_MOUSE, mask);
}

// Gives steps of 1/10000 from 0 to 0.9999, so 1 is not reached.
float randomUnit()
{
    return float(std::rand() % 10000) / 10000.0f;
}

// Takes the three rotation terms of a row and leaves out the translation column. For a view
// matrix, a row is one camera axis expressed in world space, which is how addPlane and onDraw use
// it.
_sVector3d row(const _sMatrix34& m, int r)
{
    return {m.m[r][0], m.m[r][1], m.m[r][2]};
}

// The wall query of the side paths over a course's collision.
bool courseCheckWall(void* context, cCrsColliResult* result, const _sVector3d& position,
                     const _sVector3d& previous)
{
    // The context comes back as an untyped pointer, so whoever passes this callback must pass a
    // cCourseCollision with it, as drawCourseProbes and writeSidePaths do.
    return static_cast<cCourseCollision*>(context)->checkWall(result, position, previous);
}

// The centre path's points in order.
std::vector<_sVector3d> centrePoints(const cPathUtil* path)
{
    std::vector<_sVector3d> points;
    if (path == nullptr)
        return points;
    // A negative count is raised to 0 before the cast, because as a size_t it would become a huge
    // reservation. A null or empty path gives an empty list, which callers test for.
    points.reserve(size_t(path->pointCount > 0 ? path->pointCount : 0));
    for (int32_t i = 0; i < path->pointCount; ++i)
        points.push_back(path->getPoint(i));
    return points;
}

_sSceneManager* frameManager()
{
    return _sSceneManager::get(seqParticleTest::kFRAME_MANAGER);
}

const _sCamera* frameCamera()
{
    _sSceneManager* manager = frameManager();
    return manager != nullptr ? manager->getAttachedCamera() : nullptr;
}

} // namespace

seqParticleTest::~seqParticleTest()
{
    // onExit releases everything; a sequence deleted without it still stops the job.
    if (executor != nullptr)
        cParticleExecutor::dispose(executor);
    // onExit sets each pointer it releases to null, so after a normal exit these branches find
    // nothing and nothing is freed twice.
    delete planes;
    delete light;
    if (courseViewer != nullptr) {
        courseViewer->destroy();
        delete courseViewer;
    }
    if (panel != nullptr) {
        panel->destroy();
        delete panel;
    }
}

void seqParticleTest::makeName()
{
    setName("seqParticleTest");
}

void seqParticleTest::resetSettings()
{
    // The count starts at 1, the floor that tickEmitterControls keeps. The counters start at 0 so
    // that the first tick with a key held counts as its press.
    s_ulEmitNumber = 1;
    s_fEmitAngle = 0.0f;
    s_slEmitRange = 0;
    s_fEnableKeepEmit = false;
    s_fUpdate = true;
    s_ulEmitCounter = 0;
    s_ulSwitchSyncCounter = 0;
    s_ulSwitchUpdateCounter = 0;
    s_slFocusPathIndex = 0;
}

void seqParticleTest::setMessage(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    // Text longer than 255 characters is cut to fit. The stored message stays on the overlay until
    // another replaces it, while the diagnosis log receives each one.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    message = text;
    nuvo::Platform::diagnosis(nuvo::LEVEL_WARNING, "seqParticleTest: %s\n", text);
}

void seqParticleTest::onCreate(void*)
{
    // The result is not needed here: a failure has already left its message for the overlay, and
    // the scene is set up all the same.
    convertTireMarkTexture();

    cCameraChannel* channel = DevCamera::mainChannel();
    if (channel != nullptr) {
        auto* camera = new cViewerCamera;
        camera->position = _sVector3d(0.0f, 0.0f, -1.0f);
        camera->interest = _sVector3d(0.0f, 0.0f, 1.0f);
        // The channel owns the camera only once it has given a slot. The slot is kept rather than
        // the pointer, and later code looks the camera up again through it.
        const long madeSlot = channel->add(camera);
        if (madeSlot < 0) {
            delete camera; // refused: it stays with us
        } else {
            viewerCameraSlot = int32_t(madeSlot);
            channel->setCurrent(madeSlot);
        }
    }

    particleScene = cFileUtil::createSceneDatabaseFromFile("./data/EFFECT/Particle.efo");
    carParticleScene = cFileUtil::createSceneDatabaseFromFile("./data/CAR/Particle.efo");

    planes = new cPlanes;
    planes->initialize(2);
    // The two triangles share the edge from (0,-4,0) to (0,-4,4) and rise to either side of it,
    // forming a trough. They run along that edge in opposite directions, so the cross products of
    // both point upwards: (-16,16,0) and (16,16,0).
    planes->setPlane(0, {0.0f, -4.0f, 0.0f}, {0.0f, -4.0f, 4.0f}, {4.0f, 0.0f, -4.0f});
    planes->setPlane(1, {0.0f, -4.0f, 0.0f}, {-4.0f, 0.0f, 0.0f}, {0.0f, -4.0f, 4.0f});

    _sSerial::_sTexture* particle =
        particleScene != nullptr ? particleScene->getTextureByName("Particle") : nullptr;
    // The leaf texture is taken by index, so the scene must hold at least one; otherwise null is
    // passed on.
    _sSerial::_sTexture* leaf =
        carParticleScene != nullptr && carParticleScene->getTextureNumber() > 0
            ? carParticleScene->getTexture(0)
            : nullptr;
    executor = new cParticleExecutor;
    executor->initialize(kPOOL_SPARKS, particle, kPOOL_SMOKE, particle, kPOOL_WAYSIDE, leaf,
                         kPOOL_RAIN, particle, kPOOL_LIGHTS, particle, 1);

    // The old clear state has to be read before it is overwritten. savedFrameState records that
    // this happened, so onExit does not restore values that were never saved.
    if (_sSceneManager* frame = frameManager()) {
        savedClear = frame->isEnableClearColor();
        savedBackground = frame->getBackgroundColor();
        savedFrameState = true;
        frame->setEnableClearColor(true);
        frame->setBackgroundColor(_sSerial::_sColor8(kBACKGROUND));
    }

    courseViewer = new cSimpleCourseViewer;
    courseViewer->initialize(true);
    courseViewer->loadCourse(-1, 1, 0, 0);

    panel = new cGUIControl;
    panel->initialize();
    cTabGUI* tab = guibuild::make<cTabGUI>(panel, "tab", 4, 10, 404, 432);
    if (cGUIControl* page = courseViewer->grabBaseUI())
        tab->appendControl(page);
    panelVisible = true;

    cRenderer* renderer = cRenderer::_pInstance;
    light = new cViewerLight;
    if (renderer != nullptr) {
        // The viewer light starts from the renderer's current direction; from then on onDraw
        // writes the light's direction back to the renderer.
        light->setVector(renderer->getLightScatteringLightVector());
        renderer->setEnableUseReducedPass(true, false);
    }
}

void seqParticleTest::onTick(void*)
{
    const bool exitKey =
        (cUi::pInstance != nullptr && cUi::pInstance->checkTrg(cUi::KEY_EXIT)) || wentDown(kESCAPE);
    if (exitKey) {
        kill();
        return;
    }
    const _sCamera* camera = frameCamera();
    _sSceneManager* screen = _sSceneManager::get(kSCREEN_MANAGER);
    // The plane editor runs before tickJob, so a corner moved in this tick reaches the executor's
    // collision in the same tick.
    if (camera != nullptr && screen != nullptr) {
        _sViewport viewport{};
        screen->getViewport(&viewport);
        tickPlaneEditor(*camera, viewport);
    }
    tickEmitterControls();
    // takeEmitFrame stands first because it counts the ticks F is held. With the operands swapped,
    // continuous emission would short-circuit it and the count would stall.
    if (takeEmitFrame() || s_fEnableKeepEmit)
        emitLeaves();
    tickJob();
    if (camera != nullptr)
        tickRain(*camera);
}

void seqParticleTest::project(const _sCamera& camera, const _sViewport& viewport,
                              const _sVector3d& p, float* x, float* y, float* depth)
{
    // The point goes through the view, then the projection, and the divide by clip[3] gives -1 to
    // 1 across the viewport. The y sign is turned because the mouse counts downwards: in a 640x480
    // viewport at the origin, 0.5 in both axes lands on x = 480, y = 120.
    const _sVector3d v = camera.mView.transformPoint(p);
    const float(&m)[4][4] = camera.mProjection.m;
    const float clip[4] = {
        m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3],
        m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3],
        m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z + m[2][3],
        m[3][0] * v.x + m[3][1] * v.y + m[3][2] * v.z + m[3][3],
    };
    const float halfWidth = float(viewport.width) * 0.5f;
    const float halfHeight = float(viewport.height) * 0.5f;
    *x = clip[0] / clip[3] * halfWidth + halfWidth + float(viewport.x);
    *y = -clip[1] / clip[3] * halfHeight + halfHeight + float(viewport.y);
    *depth = clip[2] / clip[3];
}

void seqParticleTest::tickPlaneEditor(const _sCamera& camera, const _sViewport& viewport)
{
    if (planes == nullptr)
        return;
    const float mouseX = float(_sInterface::getMousePosX());
    const float mouseY = float(_sInterface::getMousePosY());
    const float halfWidth = float(viewport.width) * 0.5f;
    const float halfHeight = float(viewport.height) * 0.5f;
    const bool leftHeld = held(kLEFT_BUTTON);
    const bool control = held(kCONTROL);

    if (dragging) {
        // Ending a drag uses up the whole tick, so a new handle can be picked on the following
        // tick at the earliest.
        if (!leftHeld || control || _sInterface::checkKeyboardSts(kKEY_L)) {
            dragging = false;
            return;
        }
        // The picked index is checked against the current set before it is used, and the half
        // sizes are divisors below.
        if (pickedPlane >= planes->getPlaneNumber() || halfWidth <= 0.0f || halfHeight <= 0.0f)
            return;
        _sMatrix34 r;
        // Two inverses are used: r turns view-space directions into world directions, while the
        // full inverse supplies the eye position as its translation.
        r.setInverseRotation(camera.mView); // the identity for a singular view
        _sMatrix34 inverse;
        inverse.setInverse(camera.mView);
        const _sVector3d eye = inverse.getTranslation();
        const _sVector3d c0 = planes->getPoint(pickedPlane, 0);
        const _sVector3d c1 = planes->getPoint(pickedPlane, 1);
        const _sVector3d c2 = planes->getPoint(pickedPlane, 2);
        // Corner numbers 0 to 2 are the triangle's own points; 3 stands for its centroid, the
        // handle that moves the whole triangle.
        const _sVector3d from = pickedCorner < 3 ? planes->getPoint(pickedPlane, pickedCorner)
                                                 : (c0 + c1 + c2) * (1.0f / 3.0f);
        // This is the view-space z of the handle. Keeping it through the drag moves the handle
        // parallel to the screen, neither nearer nor farther.
        const float d = camera.mView.m[2][0] * from.x + camera.mView.m[2][1] * from.y
                        + camera.mView.m[2][2] * from.z + camera.mView.m[2][3];
        const float spread = std::tan(camera.fFovY * 0.5f);
        // Undoes the projection at that depth. Points ahead of the camera have negative z, hence
        // the minus for x and its absence for y. With spread 1, aspect 1 and d = -10, a pointer
        // halfway from centre to right edge gives x = 5, and one halfway down gives y = -5.
        const float x = -(mouseX - float(viewport.x) - halfWidth) / halfWidth * spread * d
                        * camera.fAspect;
        const float y = (mouseY - float(viewport.y) - halfHeight) / halfHeight * spread * d;
        const _sVector3d to = r.transformVector(_sVector3d(x, y, d)) + eye;
        if (pickedCorner < 3) {
            planes->setPoint(pickedPlane, pickedCorner, to);
        } else {
            // All three corners move by the same vector, which keeps the triangle's shape and
            // brings its centroid under the pointer.
            const _sVector3d by = to - from;
            planes->setPlane(pickedPlane, c0 + by, c1 + by, c2 + by);
        }
        return;
    }

    // Tests the held state and not the press, so a button pressed over empty space picks up a
    // handle once the pointer is moved onto it. The handle itself first moves on the next tick.
    if (leftHeld && !control) {
        bool picked = false;
        for (uint32_t i = 0; i < planes->getPlaneNumber(); ++i) {
            const _sVector3d c[3] = {planes->getPoint(i, 0), planes->getPoint(i, 1),
                                     planes->getPoint(i, 2)};
            for (uint32_t k = 0; k < 4; ++k) {
                const _sVector3d p = k < 3 ? c[k] : (c[0] + c[1] + c[2]) * (1.0f / 3.0f);
                float sx = 0.0f, sy = 0.0f, depth = 0.0f;
                project(camera, viewport, p, &sx, &sy, &depth);
                const float dx = sx - mouseX;
                const float dy = sy - mouseY;
                // The negated comparison also rejects a NaN distance, which a plain "greater or
                // equal" test would let through.
                if (!(dx * dx + dy * dy < kPICK_SQUARED))
                    continue;
                // Among handles in reach the smallest depth wins: after 0.90, a handle at 0.95 is
                // skipped and one at 0.85 replaces it. On equal depths the first one found stays.
                if (picked && !(depth < pickedDepth))
                    continue;
                picked = true;
                pickedPlane = i;
                pickedCorner = k;
                pickedDepth = depth;
                dragging = true;
            }
        }
        return;
    }

    // Reached when the left button is up, or when it is held together with control.
    if (wentDown(kRIGHT_BUTTON) && held(kSHIFT))
        addPlane(camera);
}

void seqParticleTest::addPlane(const _sCamera& camera)
{
    if (planes == nullptr)
        return;
    // The set is re-created: the job must not be stepping while its planes go.
    const bool running = executor != nullptr && executor->isStarted();
    if (running)
        executor->stop();
    const uint32_t n = planes->getPlaneNumber();
    // initialize sets the collection up anew, so the existing corners are copied out first and put
    // back by index afterwards. Triangle i occupies entries i * 3 to i * 3 + 2, for example 6 to 8
    // for i = 2.
    std::vector<_sVector3d> corners;
    corners.reserve(size_t(n) * 3);
    for (uint32_t i = 0; i < n; ++i)
        for (uint32_t k = 0; k < 3; ++k)
            corners.push_back(planes->getPoint(i, k));
    planes->initialize(n + 1);
    for (uint32_t i = 0; i < n; ++i)
        planes->setPlane(i, corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
    _sMatrix34 inverse;
    inverse.setInverse(camera.mView);
    const _sVector3d eye = inverse.getTranslation();
    const _sVector3d x = row(camera.mView, 0);
    const _sVector3d y = row(camera.mView, 1);
    const _sVector3d z = row(camera.mView, 2);
    // The camera looks along its negative z axis, so subtracting z places the new triangle in
    // front of it. The triangle lies parallel to the screen, with a base 4 wide one unit below k
    // and its tip about 1.41 above.
    const _sVector3d k = eye - z * kNEW_PLANE_AHEAD;
    planes->setPlane(n, k + y * std::sqrt(2.0f), k - y - x * 2.0f, k - y + x * 2.0f);
    if (executor != nullptr) {
        // The executor gets the enlarged set before the job is started again, and the job is
        // started only if it was running on entry.
        executor->setCollision(0, *planes);
        if (running)
            executor->start();
    }
}

void seqParticleTest::tickEmitterControls()
{
    if (_sInterface::checkKeyboardTrg(kKEY_D))
        s_fEnableKeepEmit = !s_fEnableKeepEmit;
    // With control held, Up and Down change the count within 1 to kMAX_EMIT_NUMBER, by press and
    // key repeat. The early return keeps the same keys from also turning the emit angle.
    if (held(kCONTROL)) {
        if (wentDown(kUP) || repeated(kUP)) {
            if (s_ulEmitNumber < kMAX_EMIT_NUMBER)
                ++s_ulEmitNumber;
        } else if (wentDown(kDOWN) || repeated(kDOWN)) {
            if (s_ulEmitNumber > 1)
                --s_ulEmitNumber;
        }
        return;
    }
    if (held(kUP))
        s_fEmitAngle += kEMIT_ANGLE_STEP;
    if (held(kDOWN))
        s_fEmitAngle -= kEMIT_ANGLE_STEP;
    // Both directions use the same step, so a range that started at 0 comes back to exactly 0.
    // emitLeaves relies on a range above 0 before it takes a remainder by it.
    if (held(kLEFT) && s_slEmitRange > 0)
        s_slEmitRange -= kEMIT_RANGE_STEP;
    if (held(kRIGHT))
        s_slEmitRange += kEMIT_RANGE_STEP;
}

bool seqParticleTest::takeEmitFrame()
{
    if (!_sInterface::checkKeyboardSts(kKEY_F)) {
        s_ulEmitCounter = 0;
        return false;
    }
    // A tap emits once: count 1 passes, counts 2 to kEMIT_HOLD_FRAMES do not, and beyond that each
    // tick emits. Letting go of F resets the count.
    ++s_ulEmitCounter;
    return s_ulEmitCounter == 1 || s_ulEmitCounter > kEMIT_HOLD_FRAMES;
}

_sMatrix34 seqParticleTest::rotationZX(float z, float x, const _sVector3d& t)
{
    // Rz(z) . Rx(x), translation t.
    const float cz = std::cos(z), sz = std::sin(z);
    const float cx = std::cos(x), sx = std::sin(x);
    _sMatrix34 m;
    m.m[0][0] = cz;
    m.m[0][1] = -sz * cx;
    m.m[0][2] = sz * sx;
    m.m[1][0] = sz;
    m.m[1][1] = cz * cx;
    m.m[1][2] = -cz * sx;
    m.m[2][0] = 0.0f;
    m.m[2][1] = sx;
    m.m[2][2] = cx;
    m.setTranslation(t);
    return m;
}

void seqParticleTest::emitLeaves()
{
    if (executor == nullptr)
        return;
    static const float kUV_MIN[2] = {0.0f, 0.0f};
    // The leaf uses the full width of the texture but only the strip of v from 0 to 0.2.
    static const float kUV_MAX[2] = {1.0f, 0.2f};
    const int32_t range = s_slEmitRange;
    const float angle = s_fEmitAngle;
    for (uint32_t n = 0; n < s_ulEmitNumber; ++n) {
        float sx = 0.0f, sz = 0.0f, up = 0.2f;
        // A range of 0 must skip the random part, as a remainder by zero is undefined. A range of
        // 100 spreads sx and sz from -0.05 to 0.049, and up then varies from 0.2 to 0.2395.
        if (range > 0) {
            sx = float(std::rand() % range - range / 2) / 1000.0f;
            up = 0.2f + float(std::rand() % 80) / 2000.0f;
            sz = float(std::rand() % range - range / 2) / 1000.0f;
        }
        const float a = float(std::rand() % 1000) * 0.001f;
        const float b = float(std::rand() % 1000) * 0.001f;
        const _sMatrix34 spin = rotationZX(b, a, _sVector3d::zero);
        const float ax = float(std::rand() % 50 - 25) * 0.00001f;
        const float az = float(std::rand() % 50 - 25) * 0.00001f;
        const _sVector3d acceleration(ax, -0.001f, az);
        const float c = std::cos(angle), s = std::sin(angle);
        // Turns the (sz, up) pair about the z axis by the emit angle and halves the result. At
        // angle 0 the leaf flies up along y; at a quarter turn it flies towards negative x. sx is
        // the z component and is not affected by the angle.
        const _sVector3d velocity =
            _sVector3d(sz * c - up * s, sz * s + up * c, sx) * 0.5f;
        const float pc = float(std::rand() % 3000) * 0.001f;
        const float pd = float(std::rand() % 3000) * 0.001f;
        const _sMatrix34 placement = rotationZX(pd, pc, _sVector3d(0.0f, kLEAF_HEIGHT, 0.0f));
        const float drag = 0.03f + float(std::rand() % 30) * 0.0001f;
        executor->emitDeadLeaf(0, placement, velocity, acceleration, spin, 0.65f, drag, 0.995f,
                               kUV_MIN, kUV_MAX, 0.05f, 0.05f, 0.04f, 0xFFFFFFFFu, 0xFF2F3F1Fu);
    }
}

void seqParticleTest::tickJob()
{
    if (executor == nullptr || planes == nullptr)
        return;
    // Sent on each tick, because the plane editor may have moved corners without telling the
    // executor.
    executor->setCollision(0, *planes);
    if (_sInterface::checkKeyboardSts(kKEY_E)) {
        // The counter turns the held state of E into a press: only the tick that brings it to 1
        // toggles the job. When that stops the job, the manual stepping below already takes over
        // in the same tick.
        if (++s_ulSwitchSyncCounter == 1) {
            if (executor->isStarted())
                executor->stop();
            else
                executor->start();
        }
    } else {
        s_ulSwitchSyncCounter = 0;
    }
    const bool w = _sInterface::checkKeyboardSts(kKEY_W);
    // W is counted before the check for a running job. A press made while the job runs therefore
    // passes 1 unseen and does not toggle the pause later, when the job is stopped with W still
    // held.
    s_ulSwitchUpdateCounter = w ? s_ulSwitchUpdateCounter + 1 : 0;
    if (executor->isStarted())
        return;
    if (s_ulSwitchUpdateCounter == 1)
        s_fUpdate = !s_fUpdate;
    // Even with updating switched off, a step is made while the executor still reports seeds.
    if (s_fUpdate || executor->getSeedNumber() > 0)
        executor->update();
}

void seqParticleTest::tickRain(const _sCamera& camera)
{
    if (executor == nullptr)
        return;
    _sVector3d corners[8];
    _sMatrix34 inverse;
    inverse.setInverse(camera.mView);
    cRendererUtility::getViewFrustum(camera.mView, inverse.getTranslation(), camera.fFovY,
                                     camera.fNear, camera.fFar, camera.fAspect, corners);
    for (int32_t i = 0; i < kRAIN_DROPS; ++i) {
        // One t serves both blends, so p and q sit at matching places on the lines between corners
        // 2 and 0 and corners 6 and 4. u runs from 0.0001 to about 0.0101, which keeps each drop
        // within roughly one percent of the way from p to q.
        const float t = randomUnit();
        const _sVector3d p = corners[2] * (1.0f - t) + corners[0] * t;
        const _sVector3d q = corners[6] * (1.0f - t) + corners[4] * t;
        const float u = randomUnit() * 0.01f + 0.0001f;
        executor->emitRain(p * (1.0f - u) + q * u, _sVector3d(0.0f, -5.0f, 0.0f), 10.0f);
    }
}

void seqParticleTest::onUpdate(void*)
{
    cRenderer* renderer = cRenderer::_pInstance;
    if (_sInterface::checkKeyboardSts(kKEY_B) && renderer != nullptr) {
        if (const _sCamera* camera = frameCamera()) {
            const _sVector3d d = camera->vTarget - camera->vEye;
            // An eye that coincides with its target has no direction, and normalising a zero
            // vector would divide by zero.
            if (d.lengthSquared() > 0.0f)
                renderer->setLightScatteringLightVector(d.normalized());
        }
    }
    if (wentDown(kF5))
        panelVisible = !panelVisible;
    // A hidden panel is neither updated nor drawn, but the course viewer below keeps running.
    if (panelVisible && panel != nullptr)
        panel->update();
    if (courseViewer != nullptr)
        courseViewer->update();
}

void seqParticleTest::onDraw(void*)
{
    cRenderer* renderer = cRenderer::_pInstance;
    // Read before the viewer light is written back further down, so a direction set with the B key
    // is the one the particles are drawn with. Without a renderer, straight down is used.
    const _sVector3d scattering =
        renderer != nullptr ? renderer->getLightScatteringLightVector() : _sVector3d(0.0f, -1.0f, 0.0f);
    if (executor != nullptr)
        executor->draw(kFRAME_MANAGER, kFRAME_MANAGER, kSMOKE_MANAGER, scattering, kDRAW_TIMEOUT_MS);
    if (planes != nullptr)
        planes->draw();
    if (panelVisible && panel != nullptr && renderer != nullptr)
        panel->draw(renderer->getPass(cRenderer::getUISceneManagerID()));
    if (courseViewer != nullptr)
        courseViewer->draw();

    const _sCamera* camera = frameCamera();
    if (light != nullptr) {
        light->update(camera);
        if (renderer != nullptr) {
            if (camera != nullptr && _sInterface::checkKeyboardSts(kKEY_L)) {
                _sMatrix34 inverse;
                inverse.setInverse(camera->mView);
                // The arrow starts ten units in front of the eye; the subtraction goes forwards,
                // since the view's z row points backwards.
                const _sVector3d from =
                    inverse.getTranslation() - row(camera->mView, 2) * 10.0f;
                renderer->drawVector(from, from + light->getVector(), nullptr, false);
            }
            renderer->setLightScatteringLightVector(light->getVector());
        }
    }
    if (courseViewer != nullptr) {
        if (cCourse* course = courseViewer->getCurrentCourse()) {
            drawCourseProbes(course);
            if (_sInterface::checkKeyboardTrg(kKEY_M))
                writeSidePaths(course);
        }
    }
    // The message is passed as an argument and not as the format, because it can contain file
    // names and a percent sign in it must print as it is.
    if (!message.empty())
        _sFix::put(2, kMESSAGE_ROW, _sFix::FIX_COLOR_YELLOW, "%s", message.c_str());
}

void seqParticleTest::moveViewerCamera(const _sVector3d& by)
{
    cCameraChannel* channel = DevCamera::mainChannel();
    cCamera* camera = channel != nullptr && viewerCameraSlot >= 0 ? channel->getCamera(viewerCameraSlot)
                                                                  : nullptr;
    if (camera == nullptr)
        return;
    // Position and interest move together, which keeps the viewing direction and distance.
    camera->position += by;
    camera->interest += by;
}

void seqParticleTest::focusViewerCamera(const _sVector3d& at)
{
    cCameraChannel* channel = DevCamera::mainChannel();
    cCamera* camera = channel != nullptr && viewerCameraSlot >= 0 ? channel->getCamera(viewerCameraSlot)
                                                                  : nullptr;
    // A null camera, or one of another type in that slot, makes the cast give null and the call
    // does nothing.
    if (auto* viewer = dynamic_cast<cViewerCamera*>(camera)) {
        const _sSerial::_sVector4d sphere(at.x, at.y, at.z, kFOCUS_RADIUS);
        viewer->focus(&sphere);
    }
}

void seqParticleTest::drawCourseProbes(cCourse* course)
{
    const std::vector<_sVector3d> points = centrePoints(course->getCenterPath());
    const int32_t n = int32_t(points.size());
    if (n <= 0)
        return;
    const cCourseData* data = course->getCourseData();
    // centre only points into the points vector, so the vector must stay alive and unchanged while
    // it is in use. The flag stays false for a course without data.
    const SidePath::Centre centre{points.data(), n, data != nullptr && data->courseType == 3};
    // The index outlives a change of course, and a shorter centre path can leave it past the end.
    // A move by 0 steps brings it into range before it is used as a subscript.
    if (s_slFocusPathIndex < 0 || s_slFocusPathIndex >= n)
        s_slFocusPathIndex = SidePath::moveFocus(s_slFocusPathIndex, 0, n);
    // Up and Down also drive the emit angle or count in the tick, so both change together. The
    // camera is shifted by the difference between the two points and keeps its offset from the
    // focus.
    if (held(kUP) || held(kDOWN)) {
        const _sVector3d old = points[size_t(s_slFocusPathIndex)];
        s_slFocusPathIndex = SidePath::moveFocus(s_slFocusPathIndex, held(kUP) ? 1 : -1, n);
        moveViewerCamera(points[size_t(s_slFocusPathIndex)] - old);
    }
    const _sVector3d focus = points[size_t(s_slFocusPathIndex)];
    if (_sInterface::checkKeyboardTrg(kKEY_F))
        focusViewerCamera(focus);

    cCourseCollision* collision = course->getCollision();
    cRenderer* renderer = cRenderer::_pInstance;
    // Checked only after the focus has moved, so the path can be walked even when there is no
    // collision data to probe.
    if (collision == nullptr || renderer == nullptr)
        return;
    std::vector<SidePath::Probe> probes;
    SidePath::probeFocus(centre, s_slFocusPathIndex, courseCheckWall, collision, &probes);
    static const _sSerial::_sColor8 kRED(0xFFFF0000u);
    static const _sSerial::_sColor8 kYELLOW(0xFFFFFF00u);
    for (const SidePath::Probe& probe : probes) {
        const _sSerial::_sColor8* colour = probe.colour == SidePath::Probe::COLOUR_RED      ? &kRED
                                           : probe.colour == SidePath::Probe::COLOUR_YELLOW ? &kYELLOW
                                                                                            : nullptr;
        // The diagnostic vectors have no depth-test switch of their own: every one is drawn
        // depth-tested into pass 12.
        renderer->drawVector(probe.from, probe.to, colour, false);
    }
    _sVector3d viewpoint = focus;
    if (_sSceneManager* frame = frameManager())
        collision->drawColliPoly(frame, viewpoint);
}

void seqParticleTest::writeSidePaths(cCourse* course)
{
    const std::vector<_sVector3d> points = centrePoints(course->getCenterPath());
    const cCourseData* data = course->getCourseData();
    cCourseCollision* collision = course->getCollision();
    if (points.size() < size_t(SidePath::kMIN_POINTS)) {
        setMessage("side paths: %s", SidePath::resultText(SidePath::RESULT_NO_PATH));
        return;
    }
    if (collision == nullptr)
        return;
    const SidePath::Centre centre{points.data(), int32_t(points.size()),
                                  data != nullptr && data->courseType == 3};
    for (unsigned long j = 0; j < 2; ++j) {
        char fileName[256];
        // Starting from RESULT_NO_NAME means that a failed name lookup is reported without a
        // further branch. fileName may then be unset, which is why the message prints an empty
        // string in that case.
        SidePath::Result written = SidePath::RESULT_NO_NAME;
        if (cParticleManager::getSidePathFileName(data, j, fileName, sizeof fileName))
            written = SidePath::write(fileName, centre, int32_t(j), courseCheckWall, collision);
        // One side failing does not stop the other. If both fail, the overlay shows the second
        // message and the log holds both.
        if (written != SidePath::RESULT_OK)
            setMessage("side path %lu \"%s\": %s", j,
                       written == SidePath::RESULT_NO_NAME ? "" : fileName,
                       SidePath::resultText(written));
    }
}

ParticleTestTextures::ConvertResult seqParticleTest::convertTireMarkTexture()
{
    using namespace ParticleTestTextures;
    std::string bytes;
    const cFileUtil::ReadResult read = cFileUtil::readFile(kTIRE_MIP_MAP, kMAX_SOURCE_BYTES, &bytes);
    // A missing source is a normal case: it returns its own result and posts no message. Other
    // read failures fall through as CONVERT_REFUSED and are reported.
    if (read == cFileUtil::READ_CANNOT_OPEN) {
        // No diagnostic source: the tyre-mark scene is only tried, nothing is written.
        if (_sSerial::_sSceneDatabase* scene = cFileUtil::createSceneDatabaseFromFile(kTIRE_MARK_SCENE))
            scene->destroy();
        return CONVERT_NO_SOURCE;
    }
    std::vector<uint8_t> converted;
    ConvertResult outcome = CONVERT_REFUSED;
    if (read == cFileUtil::READ_OK)
        outcome = convertTireMark(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                  &converted);
    // The converted file is replaced only after a successful conversion, so refused input leaves
    // the existing one untouched.
    if (outcome == CONVERT_OK
        && nuvo::HostFile::replace(kCONVERTED, converted.data(), converted.size(), false)
               != nuvo::HostFile::RESULT_OK)
        outcome = CONVERT_WRITE_FAILED;
    if (outcome != CONVERT_OK)
        setMessage("%s: %s", kTIRE_MIP_MAP, resultText(outcome));
    return outcome;
}

bool seqParticleTest::combineTexture() const
{
    using namespace ParticleTestTextures;
    // The order matters: each atlas row picks its scene by index, 0 for smoke and 1 for the tail
    // lamp.
    _sSerial::_sSceneDatabase* scenes[2] = {cFileUtil::createSceneDatabaseFromFile(kSMOKE_SCENE),
                                            cFileUtil::createSceneDatabaseFromFile(kTAIL_LAMP_SCENE)};
    std::vector<TextureInfo> placements;
    for (const AtlasPlacement& row : kATLAS) {
        _sSerial::_sSceneDatabase* scene = scenes[row.source];
        _sSerial::_sTexture* texture =
            scene != nullptr && int32_t(row.texture) < scene->getTextureNumber()
                ? scene->getTexture(int32_t(row.texture))
                : nullptr;
        // A texture that cannot be found is still listed, with null. The draw loop skips it, and
        // its area keeps the white fill unless another placement covers it.
        placements.push_back({texture, row.u0, row.v0, row.u1, row.v1, row.x, row.y, row.width,
                              row.height, row.colour, row.alpha});
    }

    cRenderer* renderer = cRenderer::_pInstance;
    cPostEffect* post = renderer != nullptr ? renderer->getPostEffect() : nullptr;
    // Without a renderer or post effect no atlas is made, and the function goes straight to
    // releasing the scenes and returns false.
    _sSerial::_sTexture* atlas = post != nullptr ? _sSerial::_sTexture::_create() : nullptr;
    bool drawn = false;
    if (atlas != nullptr) {
        _sScene::createRenderTexture(atlas, uint16_t(kATLAS_WIDTH), uint16_t(kATLAS_HEIGHT),
                                     _sSceneState::kTEXFORMAT_ARGB8);
        _sSceneFrameBuffer target;
        _sSceneFrameBuffer::Param surface;
        surface.ulWidth = kATLAS_WIDTH;
        surface.ulHeight = kATLAS_HEIGHT;
        surface.format = _sSceneState::kTEXFORMAT_ARGB8;
        surface.isUseFBO = true;
        surface.pColorTexture = atlas;
        if (target.initialize(&surface)) {
            // Culling, punch-through and blending off, the whole target as viewport.
            cPostEffect::setRenderTarget(&target, true, false);
            _sRender::setColorMask(true, true, true, true);
            post->fillRenderTarget(_sSerial::_sVector4d(1.0f, 1.0f, 1.0f, 1.0f));
            for (const TextureInfo& info : placements) {
                if (info.texture == nullptr)
                    continue;
                // The filters belong to the scene's texture and not to this draw, so they are
                // saved and put back. resetParameter is raised after each of the two changes.
                const uint8_t filters[3] = {info.texture->minFilter, info.texture->magFilter,
                                            info.texture->mipFilter};
                info.texture->minFilter = 0;
                info.texture->magFilter = 0;
                info.texture->mipFilter = 3;
                info.texture->resetParameter = 1;
                // Colour and alpha are masked separately, so one placement can fill the colour of
                // an area and another its alpha.
                _sRender::setColorMask(info.colour, info.colour, info.colour, info.alpha);
                _sRender::setViewport(info.x, info.y, info.width, info.height);
                // Flipped in v: the scene's textures are stored top row first.
                post->drawTexture(info.texture, 0.0f, 0.0f, {info.u0, info.v1}, {info.u1, info.v0});
                info.texture->minFilter = filters[0];
                info.texture->magFilter = filters[1];
                info.texture->mipFilter = filters[2];
                info.texture->resetParameter = 1;
            }
            _sRender::setColorMask(true, true, true, true);
            // The hook has to run while the target is still bound and the atlas exists: both are
            // gone by the time the function returns.
            if (s_pAtlasHook != nullptr)
                s_pAtlasHook(&target, kATLAS_WIDTH, kATLAS_HEIGHT);
            drawn = true;
            _sRender::setRenderTarget(nullptr, true, true);
        }
        target.terminate();
        _sScene::destroyRenderTexture(atlas);
        atlas->unlink();
    }
    // Released last, because the placements hold bare pointers to textures inside these scenes.
    for (_sSerial::_sSceneDatabase* scene : scenes)
        if (scene != nullptr)
            scene->destroy();
    return drawn;
}

void seqParticleTest::onExit(void*)
{
    cRenderer* renderer = cRenderer::_pInstance;
    if (renderer != nullptr)
        renderer->setEnableUseReducedPass(false, false);
    delete light;
    light = nullptr;
    if (panel != nullptr) {
        panel->destroy();
        delete panel;
        panel = nullptr;
    }
    if (courseViewer != nullptr) {
        courseViewer->destroy();
        delete courseViewer;
        courseViewer = nullptr;
    }
    if (planes != nullptr) {
        planes->destroy();
        delete planes;
        planes = nullptr;
    }
    if (executor != nullptr) {
        // Stops the job; kept until its draw callbacks of this frame have run.
        cParticleExecutor::dispose(executor);
        executor = nullptr;
    }
    for (_sSerial::_sSceneDatabase** scene : {&carParticleScene, &particleScene}) {
        if (*scene != nullptr)
            (*scene)->destroy();
        *scene = nullptr;
    }
    // Restores the clear state only if onCreate saved it; clearing the flag afterwards keeps a
    // second call from writing the old values again.
    if (_sSceneManager* frame = frameManager(); frame != nullptr && savedFrameState) {
        frame->setEnableClearColor(savedClear);
        frame->setBackgroundColor(savedBackground);
    }
    savedFrameState = false;
    long madeSlot = viewerCameraSlot;
    DevCamera::remove(DevCamera::mainChannel(), madeSlot);
    // With the slot back at -1, moveViewerCamera and focusViewerCamera find no camera and do
    // nothing.
    viewerCameraSlot = -1;
    dragging = false;
}
