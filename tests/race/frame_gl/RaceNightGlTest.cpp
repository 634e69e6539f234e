// A race of two generated cars (tools/scenegen's car folder, built through the installed
// participant hooks) on the generated night mountain road (tools/gamedbgen's records,
// tools/coursegen's course, scenery and lights), driven through its states and drawn through the
// renderer's whole frame, read back: the course the race draws, the countdown digits and the
// time-extended notice over it; which car casts its shadow, draws its specular map and shows in
// the back mirror; the mirror pass with the blender's end parameters; the cars' night light
// vectors relaxing toward their targets by a tenth a frame, and their shadows darkening by the
// lamps.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/race/frame_gl/RaceGlRig.h"

namespace {

using _sSerial::_sVector3d;
using race_gl::dominant;

float angleBetween(const _sVector3d& a, const _sVector3d& b)
{
    const float la = a.length(), lb = b.length();
    if (!(la > 0.0f) || !(lb > 0.0f))
        return 0.0f;
    return std::acos(std::clamp(a.dot(b) / (la * lb), -1.0f, 1.0f));
}

// The probes queued into a pass between the race's mirror callbacks: what the course shader and
// the renderer hold while the pass draws.
struct Probe
{
    const cShaderParamBlender* blender = nullptr;
    cShaderParamBlender::CourseShaderSetting seen = {};
    _sVector3d scattering;
    int calls = 0;
    static void record(void* data)
    {
        auto* p = static_cast<Probe*>(data);
        if (p->blender != nullptr)
            p->blender->getCourseShaderSetting(p->seen);
        if (cRenderer::_pInstance != nullptr)
            p->scattering = cRenderer::_pInstance->getLightScatteringLightVector();
        ++p->calls;
    }
};

// The night road, dry.
class RaceNightGl : public race_gl::RaceGlRig
{
};

} // namespace

TEST_F(RaceNightGl, TheRaceDrawsTheCourseAndItsCountdownAndNoticeShowOverIt)
{
    // The player 4 points before the second checkpoint (299.5), the other car behind.
    ASSERT_NO_FATAL_FAILURE(makeRace(295.5f, 287.0f));
    ASSERT_TRUE(cEffTimeExtended::isLoaded()) << "the race loads the notice's texture";
    ASSERT_NE(cEffTimeExtended::pTex, nullptr);
    cCourseModel* course = race->getCourse()->getModel();
    ASSERT_NE(course->_pcoNormal, nullptr);
    _sSceneManager* frame = r().getPass(cRenderer::kSCENE_MANAGER_FRAME);

    // Before the ready nothing of the race is drawn.
    step();
    EXPECT_EQ(course->_pcoNormal->getDrawCounts().uQueued, 0u);
    EXPECT_TRUE(gltest::colourNear(gltest::readPixelTopLeft(128, 250), 0u, 0));

    // The ready: the race draws the course into the frame, the cars over it; the road shows
    // in front of the camera.
    ready(-3016);
    step();
    EXPECT_EQ(race->getState(), cRace::RACE_STATE_START_WAIT);
    EXPECT_GT(course->_pcoNormal->getDrawCounts().uQueued, 0u);
    EXPECT_GT(frame->getPacketNumber(), course->_pcoNormal->getDrawCounts().uQueued);
    const uint32_t road = gltest::readPixelTopLeft(128, 250);
    EXPECT_FALSE(gltest::colourNear(road, 0xFF000000u, 8)) << std::hex << road;
    // The warm-up draws the mirror once above the screen, then gives it back.
    step();
    EXPECT_TRUE(r().isEnableDrawBackMirror());
    _sViewport vp;
    r().getPass(cRenderer::kSCENE_MANAGER_BACKMIRROR)->getViewport(&vp);
    EXPECT_EQ(int32_t(vp.y), -int32_t(vp.height)) << "its own height above the top";
    step();
    EXPECT_FALSE(r().isEnableDrawBackMirror());
    r().getPass(cRenderer::kSCENE_MANAGER_BACKMIRROR)->getViewport(&vp);
    EXPECT_EQ(vp.y, r().getBackMirrorDefaultViewport().y);

    // Digit 3 (its cell red) from the first frame of the second -3; full after 7 frames.
    for (int i = 0; i < 6; ++i)
        step();
    uint32_t c = gltest::readPixelTopLeft(128, 128);
    EXPECT_EQ(dominant(c), 0) << std::hex << c;
    EXPECT_GT((c >> 16) & 0xFF, 180u) << std::hex << c;
    // Digit 2 (green) a second later; the 3 faded out behind it.
    jumpTo(-1990);
    for (int i = 0; i < 7; ++i)
        step();
    c = gltest::readPixelTopLeft(128, 128);
    EXPECT_EQ(dominant(c), 1) << std::hex << c;
    // The go (white) at race time 0.
    jumpTo(0);
    step();
    EXPECT_EQ(race->getState(), cRace::RACE_STATE_RACE);
    for (int i = 0; i < 6; ++i)
        step();
    c = gltest::readPixelTopLeft(128, 128);
    EXPECT_EQ(dominant(c), 3) << std::hex << c;

    // Let the go fade (61 ticks), then the player passes the checkpoint: the notice stands 256
    // pixels down, at this window's bottom edge.
    programs[0]->step = 0.0f;
    for (int i = 0; i < 56; ++i)
        step(false);
    step();
    const uint32_t before = gltest::readPixelTopLeft(128, 250);
    programs[0]->step = 1.0f;
    bool passed = false;
    for (int i = 0; i < 8 && !passed; ++i) {
        step();
        passed = race->getProgress(0)->nCheckpoint > 0;
    }
    ASSERT_TRUE(passed) << "the player's car passes the second checkpoint";
    programs[0]->step = 0.0f;
    // Red the notice's part of the texture, added over the road, the flash's blue over it; no
    // green, which an untextured (white) notice would add.
    const uint32_t notice = gltest::readPixelTopLeft(128, 250);
    EXPECT_GT((notice >> 16) & 0xFF, ((before >> 16) & 0xFF) + 64) << std::hex << notice << " over " << before;
    EXPECT_LT(2 * (((notice >> 8) & 0xFF) - ((before >> 8) & 0xFF)), ((notice >> 16) & 0xFF) - ((before >> 16) & 0xFF))
        << std::hex << notice << " over " << before;
    session.destroyRace();
    race = nullptr;
    EXPECT_FALSE(cEffTimeExtended::isLoaded()) << "the race's end unloads it";
}

namespace {

// The navigation map the HUD would make, recorded: the course model makes one, the race shows it.
struct NavimapLog
{
    int created = 0;
    std::vector<std::pair<int, bool>> shown; // (tick, visible)
    int tick = 0;
};
NavimapLog* s_navimap = nullptr;

class NavimapHooks
{
public:
    explicit NavimapHooks(NavimapLog& log) : _saved(g_navimapHooks)
    {
        s_navimap = &log;
        g_navimapHooks = {};
        g_navimapHooks.pCreate = [](const char*) {
            ++s_navimap->created;
            return reinterpret_cast<cNavimap*>(s_navimap);
        };
        g_navimapHooks.pSetVisible = [](cNavimap* map, bool on) {
            EXPECT_EQ(map, reinterpret_cast<cNavimap*>(s_navimap));
            s_navimap->shown.emplace_back(s_navimap->tick, on);
        };
        g_navimapHooks.pDelete = [](cNavimap*) {};
    }
    ~NavimapHooks()
    {
        g_navimapHooks = _saved;
        s_navimap = nullptr;
    }
    NavimapHooks(const NavimapHooks&) = delete;
    NavimapHooks& operator=(const NavimapHooks&) = delete;

private:
    cNavimapHooks _saved;
};

} // namespace

TEST_F(RaceNightGl, EveryTickOfTheStartWaitShowsTheNavigationMap)
{
    NavimapLog log;
    NavimapHooks hooks(log);
    ASSERT_NO_FATAL_FAILURE(makeRace(200.0f, 192.0f, true));
    ASSERT_EQ(log.created, 1) << "the course model makes the map";
    EXPECT_TRUE(log.shown.empty()) << "not shown while the cars are built";
    // The ready's tick (state 2) leaves it; each tick of state 3 shows it, before the countdown's
    // own steps; the race's ticks do not touch it again.
    ready(-3016);
    std::vector<std::pair<int, bool>> expected;
    for (log.tick = 0; log.tick < 400 && race->getState() != cRace::RACE_STATE_RACE; ++log.tick) {
        if (race->getState() == cRace::RACE_STATE_START_WAIT)
            expected.emplace_back(log.tick, true);
        step(false);
    }
    ASSERT_EQ(race->getState(), cRace::RACE_STATE_RACE);
    EXPECT_GE(expected.size(), size_t(3000 / 16)) << "three seconds of countdown";
    for (int i = 0; i < 5; ++i, ++log.tick)
        step(false);
    EXPECT_EQ(log.shown, expected);
}

TEST_F(RaceNightGl, MirrorAndShadowChoicesFollowTheViewerAndReachTheMirrorAndTheShadowMaps)
{
    // The other car 8 points (16 m) behind the player: in the mirror, near along the path.
    ASSERT_NO_FATAL_FAILURE(makeRace(200.0f, 192.0f));
    ready(-100000);
    for (int i = 0; i < 3; ++i)
        step(); // the ready, then the warm-up
    ASSERT_EQ(race->getState(), cRace::RACE_STATE_START_WAIT);
    ASSERT_FALSE(r().isEnableDrawBackMirror());
    // What the cars queue into their shadow maps (slot k's is map k at night).
    ASSERT_EQ(model(0).getShadowMapIndex(), 0);
    ASSERT_EQ(model(1).getShadowMapIndex(), 1);
    uint32_t cast[2] = {0, 0};
    onDraw = [&] {
        for (uint32_t k = 0; k < 2; ++k)
            cast[k] = r().getPass(cRenderer::kSCENE_MANAGER_SHADOWMAP_0 + k)->getPacketNumber();
    };

    // Without the mirror: the cars within 70 units of the near plane cast; the player's car
    // also draws its specular map; the nearest car to the eye draws first.
    step();
    EXPECT_TRUE(model(0).enableDrawShadow);
    EXPECT_TRUE(model(0).enableDrawSpecularMap);
    EXPECT_FALSE(model(1).enableDrawShadow) << "behind the camera";
    EXPECT_FALSE(model(0).isEnableDrawBackMirrorModel());
    EXPECT_FALSE(model(1).isEnableDrawBackMirrorModel());
    EXPECT_EQ(model(0).drawingPriority, 1);
    EXPECT_EQ(model(1).drawingPriority, 0);
    EXPECT_TRUE(r().isEnableDrawSpecularMap(0));
    EXPECT_FALSE(r().isEnableDrawSpecularMap(1));
    EXPECT_GT(cast[0], 0u);
    EXPECT_GT(castTexels(0), 0u) << "the player's shadow lands in its map";
    const uint32_t mirrorOff = gltest::readPixel(180, 230);

    // The mirror on, as the sequences switch it for the driver's view: the player's car casts
    // nothing, the other one near along the path does and draws its specular map; only the
    // other car has a mirror model.
    r().setEnableDrawBackMirror(true);
    step();
    step();
    EXPECT_FALSE(model(0).enableDrawShadow);
    EXPECT_EQ(cast[0], 0u);
    EXPECT_EQ(castTexels(0), 0u);
    EXPECT_TRUE(model(1).enableDrawShadow) << "8 points from the camera";
    EXPECT_TRUE(model(1).enableDrawSpecularMap);
    EXPECT_FALSE(model(0).isEnableDrawBackMirrorModel());
    EXPECT_TRUE(model(1).isEnableDrawBackMirrorModel());
    EXPECT_TRUE(r().isEnableDrawSpecularMap(0)) << "slot 1's flag with two cars";
    // The mirror camera looks back and a little down from the player's car, at the other car.
    const _sCamera* mirror = r().getBackMirrorCamera();
    const _sVector3d P = actor(0).carState.position;
    EXPECT_NEAR(mirror->vEye.x, P.x, 1e-4f);
    EXPECT_NEAR(mirror->vEye.y, P.y + 0.7f, 1e-4f);
    _sSerial::_sMatrix44 viewProjection;
    viewProjection.setMul(mirror->mProjection, mirror->mView);
    const _sVector3d Q = actor(1).carState.position;
    const _sSerial::_sVector4d clip = viewProjection.transform({Q.x, Q.y + 0.5f, Q.z, 1.0f});
    ASSERT_GT(clip.w, 0.0f) << "the other car lies behind the player";
    ASSERT_LT(std::fabs(clip.x / clip.w), 1.0f);
    ASSERT_LT(std::fabs(clip.y / clip.w), 1.0f);
    // The mirror's rectangle (top-left origin on the 962 x 768 after-effect buffer, spread over
    // the window) shows the other car where the mirror camera projects it, and not without it.
    _sViewport vp;
    r().getPass(cRenderer::kSCENE_MANAGER_BACKMIRROR)->getViewport(&vp);
    const float bx = float(vp.x) + (clip.x / clip.w + 1.0f) * 0.5f * float(vp.width);
    const float by = float(vp.y) + (1.0f - clip.y / clip.w) * 0.5f * float(vp.height);
    const int px = int(bx * float(gltest::kWindowWidth) / 962.0f);
    const int py = int((768.0f - by) * float(gltest::kWindowHeight) / 768.0f);
    const uint32_t withCar = gltest::readPixel(px, py);
    actor(1).modelHidden = 1;
    step();
    step();
    const uint32_t withoutCar = gltest::readPixel(px, py);
    actor(1).modelHidden = 0;
    EXPECT_FALSE(gltest::colourNear(withCar, withoutCar, 4))
        << std::hex << withCar << " " << withoutCar << " at " << std::dec << px << ", " << py;
    EXPECT_FALSE(gltest::colourNear(gltest::readPixel(180, 230), mirrorOff, 2)) << "the mirror drew";

    // The other car 12 points ahead, in view: it casts into its map. 40 points ahead, far along
    // the path: no shadow, no specular map, though still in view.
    programs[1]->pathPos = 212.0f;
    step();
    step();
    EXPECT_TRUE(model(1).enableDrawShadow);
    EXPECT_GT(cast[1], 0u);
    EXPECT_GT(castTexels(1), 0u) << "the other car's shadow lands in its map";
    EXPECT_EQ(model(0).drawingPriority, 1);
    programs[1]->pathPos = 240.0f;
    step();
    step();
    EXPECT_FALSE(model(1).enableDrawShadow);
    EXPECT_FALSE(model(1).enableDrawSpecularMap);
    EXPECT_FALSE(r().isEnableDrawSpecularMap(0));
    EXPECT_EQ(cast[1], 0u);
    EXPECT_EQ(castTexels(1), 0u);
    EXPECT_TRUE(model(1).isEnableDrawBackMirrorModel()) << "the mirror models do not depend on distance";

    // Without the mirror the frustum cut at 70 units decides: 12 points ahead casts, 40 do not.
    r().setEnableDrawBackMirror(false);
    step();
    EXPECT_FALSE(model(1).enableDrawShadow) << "beyond 70 units of the near plane";
    EXPECT_FALSE(model(1).isEnableDrawBackMirrorModel());
    programs[1]->pathPos = 212.0f;
    step();
    step();
    EXPECT_TRUE(model(1).enableDrawShadow);
    EXPECT_GT(cast[1], 0u);
    EXPECT_GT(castTexels(1), 0u);
    onDraw = nullptr;
}

TEST_F(RaceNightGl, TheMirrorPassDrawsWithTheBlendersEndParameters)
{
    ASSERT_NO_FATAL_FAILURE(makeRace(200.0f, 192.0f));
    cCourseModel* course = race->getCourse()->getModel();
    ASSERT_TRUE(course->isEnableShaderParamBlender());
    const cShaderParamBlender* blender =
        course->getShaderParamBlenderInstance(course->getCurrentShaderParamBlender());
    ASSERT_NE(blender, nullptr);
    ready(-100000);
    for (int i = 0; i < 3; ++i)
        step(); // the ready, then the warm-up
    r().setEnableDrawBackMirror(true);
    // Probes after the opaque packets of the mirror and of the frame.
    Probe inMirror, inFrame;
    inMirror.blender = inFrame.blender = blender;
    onDraw = [&] {
        _sSceneManager* mirror = r().getPass(cRenderer::kSCENE_MANAGER_BACKMIRROR);
        ASSERT_TRUE(mirror->isBeginPacketList());
        bool begin = false, end = false;
        for (uint32_t i = 0; i < mirror->getPacketNumber(); ++i) {
            begin |= mirror->getPacketList()[i]->pCallback == &cRace::_onBeginDrawBackMirror;
            end |= mirror->getPacketList()[i]->pCallback == &cRace::_onEndDrawBackMirror;
        }
        EXPECT_TRUE(begin && end) << "the race's callbacks around the mirror's packets";
        mirror->addCallBack(_sSceneManager::kCALLBACK_AFTER_OPAQUE, &Probe::record, &inMirror);
        r().getPass(cRenderer::kSCENE_MANAGER_FRAME)
            ->addCallBack(_sSceneManager::kCALLBACK_AFTER_OPAQUE, &Probe::record, &inFrame);
    };
    // The headlamps fade in: the blender follows their opacity, the screen's brightness too.
    for (int i = 0; i < 3; ++i)
        step();
    onDraw = nullptr;
    ASSERT_EQ(inMirror.calls, 3);
    ASSERT_EQ(inFrame.calls, 3);
    const float o = model(0).getHeadLightOpacity();
    EXPECT_GT(o, 0.0f);
    EXPECT_EQ(r().getScreenBrightness(), uint8_t(int((o * 0.5f + 0.5f) * 255.0f) & 255));
    cShaderParamBlender::ShaderSetting current, end;
    blender->getCurrentSetting(current);
    blender->getEndSetting(end);
    ASSERT_FALSE(current.course.v3SunColor == end.course.v3SunColor) << "the slots differ";
    // The mirror drew with the end's, the frame with the current blend.
    EXPECT_TRUE(inMirror.seen.v3SunColor == end.course.v3SunColor);
    EXPECT_TRUE(inFrame.seen.v3SunColor == current.course.v3SunColor);
    // The scattering vector turned over in the mirror and back after it.
    EXPECT_NEAR(inMirror.scattering.x, -inFrame.scattering.x, 1e-6f);
    EXPECT_NEAR(inMirror.scattering.y, -inFrame.scattering.y, 1e-6f);
    EXPECT_NEAR(inMirror.scattering.z, -inFrame.scattering.z, 1e-6f);
    const _sVector3d after = r().getLightScatteringLightVector();
    EXPECT_NEAR(after.y, inFrame.scattering.y, 1e-6f);
    // From the player's car: its heading, lowered by 0.1.
    const _sSerial::_sMatrix34& R = model(0).carMatrix;
    const _sVector3d v = _sVector3d(-R.m[2][0], R.m[2][1] - 0.1f, R.m[2][2]).normalized();
    EXPECT_NEAR(after.x, v.x, 1e-5f);
    EXPECT_NEAR(after.y, v.y, 1e-5f);
    EXPECT_NEAR(after.z, v.z, 1e-5f);
    r().setEnableDrawBackMirror(false);
}

TEST_F(RaceNightGl, TheShadowLightsRelaxTowardTheStreetLampsByATenthAFrame)
{
    // The player 4 points before the lamp on point 300; the other car 30 points (60 m) behind,
    // beyond the reach of its headlights' effect on the player, by the lamp on 280.
    ASSERT_NO_FATAL_FAILURE(makeRace(296.0f, 266.0f));
    const cCourse* course = race->getCourse();
    const cPathUtil* centre = course->getCenterPath();
    ready(-100000);
    for (int i = 0; i < 3; ++i)
        step(); // the ready, then the warm-up
    for (uint8_t j = 0; j < 2; ++j)
        r().setShadowMapLightVector(j, {0.0f, -1.0f, 0.0f});
    // The target of each car from its nearest lamp alone.
    const auto target = [&](int slot) {
        const _sVector3d P = model(slot).carMatrix.getTranslation();
        const float pos = actor(slot).pathPosition;
        const cCourseLight::Light* light =
            course->getLight()->getNearestLight((unsigned long)(pos), false, (unsigned long)centre->pointCount);
        EXPECT_NE(light, nullptr);
        if (light == nullptr)
            return _sVector3d(0.0f, -1.0f, 0.0f);
        const float dist = std::fabs(float(light->ulPathPoint) - pos);
        float a = 1.0f - dist / light->fDirectionRange;
        const float b = a > 0.0f ? 1.0f - a : 1.0f;
        a = std::max(a, 0.0f);
        const _sVector3d S = centre->getPoint(long(light->ulPathPoint)) + light->vOffset;
        const _sVector3d D = (P - S).normalized();
        const float c = a * light->fDirectionBlend;
        return _sVector3d(0.0f, -1.0f, 0.0f) * b + (D * (1.0f - c) + light->vDirection * c) * a;
    };
    // The darkness of each car's projected shadow: its pass's background alpha, 84 % of the
    // last one plus 16 % of the lamp's weight.
    const auto darkness = [&](int slot) {
        const float pos = actor(slot).pathPosition;
        const cCourseLight::Light* light =
            course->getLight()->getNearestLight((unsigned long)(pos), false, (unsigned long)centre->pointCount);
        const float dist = light != nullptr ? std::fabs(float(light->ulPathPoint) - pos) : 1e9f;
        return light != nullptr ? std::max(0.0f, 1.0f - dist / light->fIntensityRange) : 0.0f;
    };
    const auto alphaOf = [&](int slot) {
        return r().getPass(cRenderer::kSCENE_MANAGER_PROJECTIVESHADOWMAP_0 + model(slot).getShadowMapIndex())
            ->getBackgroundColor()
            .getA();
    };
    std::vector<float> angles[2];
    for (int frame = 0; frame < 6; ++frame) {
        const _sVector3d prev[2] = {r().getShadowMapLightVector(0), r().getShadowMapLightVector(1)};
        const uint8_t alpha[2] = {alphaOf(0), alphaOf(1)};
        step();
        for (int j = 0; j < 2; ++j) {
            SCOPED_TRACE(testing::Message() << "frame " << frame << ", car " << j);
            const _sVector3d T = target(j);
            EXPECT_GT(angleBetween(T, {0.0f, -1.0f, 0.0f}), 0.1f) << "the lamp turns the light";
            const _sVector3d want = (prev[j] * 0.9f + T * 0.1f).normalized();
            const _sVector3d got = r().getShadowMapLightVector(uint8_t(j));
            EXPECT_NEAR(got.x, want.x, 1e-5f);
            EXPECT_NEAR(got.y, want.y, 1e-5f);
            EXPECT_NEAR(got.z, want.z, 1e-5f);
            angles[j].push_back(angleBetween(got, T));
            const float w = darkness(j);
            EXPECT_GT(w, 0.5f) << "near its lamp";
            EXPECT_EQ(int(alphaOf(j)), int(255.0f * (float(alpha[j]) * 0.84f / 255.0f + 0.16f * w)));
        }
    }
    for (int j = 0; j < 2; ++j)
        for (size_t k = 1; k < angles[j].size(); ++k)
            EXPECT_LT(angles[j][k], angles[j][k - 1]) << "car " << j << " nearer its target each frame";
    // The same rule as the race's for the other car's headlights, which reach the player at
    // 60 m no more: the player's target is its lamp's alone.
    const race_light::sTarget t = race_light::target(
        model(0).carMatrix.getTranslation(), actor(0).pathPosition, nullptr, _sVector3d(), true, model(1).carMatrix);
    EXPECT_NEAR(t.direction.y, -1.0f, 1e-6f);
    EXPECT_EQ(t.darkness, 0.0f);
}
