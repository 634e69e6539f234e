// The navigation map's computations: a car's place projected onto the map viewport, the icon
// quads and their strip, the back plate, the camera turning with the player's car, the choice of
// icons per car on a headless race, and the race pack filling and clearing the map hooks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "car/cActor.h"
#include "carmodel/state/cCarState.h"
#include "course/model/cNavimapHooks.h"
#include "engine/render/gl/sViewport.h"
#include "engine/scene/scene/sAttribute.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sScenePacket.h"
#include "engine/scene/scene/sSceneManager.h"
#include "race/base/cRace.h"
#include "tests/race/frame/RaceHarness.h"
#include "ui/race/cNavimap.h"
#include "ui/race/cVeloGamePack.h"

namespace {

using _sSerial::_sMatrix34;
using _sSerial::_sMatrix44;
using _sSerial::_sVector2d;
using _sSerial::_sVector3d;
using Vertex = cNavimap::sVertexPT;

_sViewport mapViewport()
{
    _sViewport v;
    v.x = 73;
    v.y = 513;
    v.width = 190;
    v.height = 190;
    return v;
}

void expectVertex(const Vertex& v, float x, float y, float z, float u, float w, int index)
{
    EXPECT_FLOAT_EQ(v.x, x) << "vertex " << index;
    EXPECT_FLOAT_EQ(v.y, y) << "vertex " << index;
    EXPECT_FLOAT_EQ(v.z, z) << "vertex " << index;
    EXPECT_FLOAT_EQ(v.u, u) << "vertex " << index;
    EXPECT_FLOAT_EQ(v.v, w) << "vertex " << index;
}

TEST(Navimap, ProjectsAWorldPointToViewportPixels)
{
    // A projection that halves through w: clip (x, y, z, 2) for a point (x, y, z).
    _sMatrix44 halving = _sMatrix44::unit;
    halving.m[3][3] = 2.0f;
    // A shifted clip space: cx = x + 1, cw = 1 + z.
    _sMatrix44 shifted = _sMatrix44::unit;
    shifted.m[0][3] = 1.0f;
    shifted.m[3][2] = 1.0f;
    struct Case
    {
        const _sMatrix44* m;
        _sVector3d point;
        float x, y, z;
    } const cases[] = {
        {&_sMatrix44::unit, {0.0f, 0.0f, 0.0f}, 95.0f, 95.0f, 0.0f},
        {&_sMatrix44::unit, {1.0f, 1.0f, 0.5f}, 190.0f, 0.0f, 0.5f},
        {&_sMatrix44::unit, {-0.5f, 0.25f, -0.25f}, 47.5f, 71.25f, -0.25f},
        {&_sMatrix44::unit, {-1.0f, -1.0f, 0.0f}, 0.0f, 190.0f, 0.0f},
        {&halving, {1.0f, 1.0f, 1.0f}, 142.5f, 47.5f, 0.5f},
        {&shifted, {0.0f, -0.5f, 1.0f}, 142.5f, 118.75f, 0.5f},
    };
    const cNavimap map;
    for (const Case& c : cases) {
        _sVector3d out(-1.0f, -1.0f, -1.0f);
        map.getScreenPosition(*c.m, c.point, mapViewport(), out);
        EXPECT_FLOAT_EQ(out.x, c.x) << c.point.x << "," << c.point.y << "," << c.point.z;
        EXPECT_FLOAT_EQ(out.y, c.y) << c.point.x << "," << c.point.y << "," << c.point.z;
        EXPECT_FLOAT_EQ(out.z, c.z) << c.point.x << "," << c.point.y << "," << c.point.z;
    }
    // Only the viewport's size counts, not its place on the screen.
    _sViewport wide = mapViewport();
    wide.x = 0;
    wide.y = 0;
    wide.width = 400;
    wide.height = 100;
    _sVector3d out;
    map.getScreenPosition(_sMatrix44::unit, {0.5f, 0.5f, 0.0f}, wide, out);
    EXPECT_FLOAT_EQ(out.x, 300.0f);
    EXPECT_FLOAT_EQ(out.y, 25.0f);
}

TEST(Navimap, RectangleCornersAndTextureCornersInStripOrder)
{
    const cNavimap map;
    Vertex v[4];
    map.appendRectangle({100.0f, 40.0f, 0.001f}, 7.5f, _sVector2d(0.0f, 0.5f),
                        _sVector2d(1.0f, 1.0f), v);
    expectVertex(v[0], 92.5f, 47.5f, 0.001f, 0.0f, 0.5f, 0);
    expectVertex(v[1], 92.5f, 32.5f, 0.001f, 0.0f, 1.0f, 1);
    expectVertex(v[2], 107.5f, 47.5f, 0.001f, 1.0f, 0.5f, 2);
    expectVertex(v[3], 107.5f, 32.5f, 0.001f, 1.0f, 1.0f, 3);
}

TEST(Navimap, IconStripPerChoiceOfCars)
{
    const cNavimap map;
    // Identity projection: a place (x, y) lands at ((x + 1) 95, (1 - y) 95).
    cNavimap::sIconCars cars;
    cars.playerPlace = {0.0f, 0.0f, 7.0f};
    cars.opponentPlace = {0.5f, -0.5f, 3.0f};
    Vertex strip[cNavimap::kMAX_ICON_VERTICES] = {};

    EXPECT_EQ(map.buildIcons(cars, _sMatrix44::unit, mapViewport(), strip), 0u)
        << "no player car, no icons";

    cars.player = true;
    ASSERT_EQ(map.buildIcons(cars, _sMatrix44::unit, mapViewport(), strip), 4u);
    // The player's icon alone, upper half of the texture, at depth 0.001 whatever the place's.
    expectVertex(strip[0], 87.5f, 102.5f, 0.001f, 0.0f, 0.0f, 0);
    expectVertex(strip[1], 87.5f, 87.5f, 0.001f, 0.0f, 0.5f, 1);
    expectVertex(strip[2], 102.5f, 102.5f, 0.001f, 1.0f, 0.0f, 2);
    expectVertex(strip[3], 102.5f, 87.5f, 0.001f, 1.0f, 0.5f, 3);

    cars.opponent = true;
    ASSERT_EQ(map.buildIcons(cars, _sMatrix44::unit, mapViewport(), strip), 10u);
    // The opponent's first (lower half) at (142.5, 142.5), then the join, then the player's.
    expectVertex(strip[0], 135.0f, 150.0f, 0.001f, 0.0f, 0.5f, 0);
    expectVertex(strip[1], 135.0f, 135.0f, 0.001f, 0.0f, 1.0f, 1);
    expectVertex(strip[2], 150.0f, 150.0f, 0.001f, 1.0f, 0.5f, 2);
    expectVertex(strip[3], 150.0f, 135.0f, 0.001f, 1.0f, 1.0f, 3);
    expectVertex(strip[4], 150.0f, 135.0f, 0.001f, 1.0f, 1.0f, 4);
    expectVertex(strip[5], 87.5f, 102.5f, 0.001f, 0.0f, 0.0f, 5);
    expectVertex(strip[6], 87.5f, 102.5f, 0.001f, 0.0f, 0.0f, 6);
    expectVertex(strip[7], 87.5f, 87.5f, 0.001f, 0.0f, 0.5f, 7);
    expectVertex(strip[8], 102.5f, 102.5f, 0.001f, 1.0f, 0.0f, 8);
    expectVertex(strip[9], 102.5f, 87.5f, 0.001f, 1.0f, 0.5f, 9);
}

TEST(Navimap, BackPlateIsADarkSquareUnderTheCar)
{
    cNavimap::sVertexPC v[4];
    cNavimap::buildPlate({10.0f, 30.0f, -20.0f}, v);
    const float expected[4][3] = {{-240.0f, -70.0f, 230.0f},
                                  {-240.0f, -70.0f, -270.0f},
                                  {260.0f, -70.0f, 230.0f},
                                  {260.0f, -70.0f, -270.0f}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(v[k].x, expected[k][0]) << k;
        EXPECT_FLOAT_EQ(v[k].y, expected[k][1]) << k;
        EXPECT_FLOAT_EQ(v[k].z, expected[k][2]) << k;
        EXPECT_EQ(v[k].colour, 0x19000000u) << k;
    }
}

// The map camera as the renderer sets it up, placed over a car body, then a point's pixel.
_sVector3d onMap(const _sMatrix34& body, const _sVector3d& point)
{
    _sCamera camera;
    camera.setOrtho(-133.0f, 133.0f, -133.0f, 133.0f, 1.0f, 1000.0f);
    cNavimap::placeCamera(camera, body);
    _sMatrix44 viewProjection;
    viewProjection.setMul(camera.mProjection, camera.mView);
    _sVector3d out;
    cNavimap().getScreenPosition(viewProjection, point, mapViewport(), out);
    return out;
}

_sMatrix34 carBody(float yaw, const _sVector3d& place)
{
    _sMatrix34 m = _sMatrix34::unit;
    const float c = std::cos(yaw), s = std::sin(yaw);
    // Ry(yaw): forward (third column) is (sin, 0, cos).
    m.m[0][0] = c;
    m.m[0][2] = s;
    m.m[2][0] = -s;
    m.m[2][2] = c;
    m.m[0][3] = place.x;
    m.m[1][3] = place.y;
    m.m[2][3] = place.z;
    return m;
}

TEST(Navimap, TheMapTurnsSoThatTheCarsForwardPointsUp)
{
    const _sVector3d place(40.0f, 12.0f, -60.0f);
    _sCamera camera;
    cNavimap::placeCamera(camera, carBody(0.0f, place));
    EXPECT_FLOAT_EQ(camera.vEye.x, 40.0f);
    EXPECT_FLOAT_EQ(camera.vEye.y, 212.0f);
    EXPECT_FLOAT_EQ(camera.vEye.z, -60.0f);
    EXPECT_FLOAT_EQ(camera.vTarget.y, 12.0f);
    EXPECT_FLOAT_EQ(camera.vUp.z, 1.0f);

    // A car on its nose: no up to turn by, the camera stays where it was.
    _sMatrix34 nose = carBody(0.0f, {0.0f, 0.0f, 0.0f});
    nose.m[1][2] = -1.0f;
    nose.m[2][2] = 0.0f;
    nose.m[1][1] = 0.0f;
    nose.m[2][1] = 1.0f;
    const _sMatrix34 view = camera.mView;
    cNavimap::placeCamera(camera, nose);
    EXPECT_FLOAT_EQ(camera.vEye.y, 212.0f);
    EXPECT_TRUE(camera.mView.m[0][0] == view.m[0][0] && camera.mView.m[2][3] == view.m[2][3]);

    // 13.3 units is a tenth of the half span (133): 9.5 pixels of the 190-pixel map.
    constexpr float kHALF_PI = 1.57079632679f;
    struct Case
    {
        float yaw;
        _sVector3d offset;
        float x, y;
    } const cases[] = {
        {0.0f, {0.0f, 0.0f, 0.0f}, 95.0f, 95.0f},        // the car at the centre
        {0.0f, {0.0f, 0.0f, 13.3f}, 95.0f, 85.5f},       // ahead is up
        {0.0f, {0.0f, 0.0f, -13.3f}, 95.0f, 104.5f},     // behind is down
        {0.0f, {-13.3f, 0.0f, 0.0f}, 104.5f, 95.0f},     // the car's right (-X facing +Z) is right
        {0.0f, {0.0f, -50.0f, 13.3f}, 95.0f, 85.5f},     // height does not move a point
        {kHALF_PI, {13.3f, 0.0f, 0.0f}, 95.0f, 85.5f},   // turned to +X: +X is up now
        {kHALF_PI, {0.0f, 0.0f, 13.3f}, 104.5f, 95.0f},  // and +Z is its right
        {-kHALF_PI, {13.3f, 0.0f, 0.0f}, 95.0f, 104.5f}, // turned to -X: +X is down
    };
    for (const Case& c : cases) {
        const _sVector3d p(place.x + c.offset.x, place.y + c.offset.y, place.z + c.offset.z);
        const _sVector3d s = onMap(carBody(c.yaw, place), p);
        EXPECT_NEAR(s.x, c.x, 1e-3f)
            << "yaw " << c.yaw << " offset " << c.offset.x << "," << c.offset.z;
        EXPECT_NEAR(s.y, c.y, 1e-3f)
            << "yaw " << c.yaw << " offset " << c.offset.x << "," << c.offset.z;
    }
}

class NavimapRace : public ::testing::Test
{
protected:
    void build(uint32_t codeBits, int cars)
    {
        race_harness::Options o;
        o.cars = cars;
        o.codeBits = codeBits;
        rig = std::make_unique<race_harness::Rig>(o);
        ASSERT_NE(rig->race, nullptr);
        ASSERT_EQ(rig->race->getActorCount(), cars);
    }
    cActor& car(long slot) { return *rig->race->getActor(slot); }
    void setProgress(float player, float opponent)
    {
        const long own = rig->race->getPlayerIndex();
        rig->race->getProgress(own)->fRaceRatio = player;
        rig->race->getProgress(1 - own)->fRaceRatio = opponent;
    }
    void place(long slot, const _sVector3d& p)
    {
        _sMatrix34& m = car(slot).carState.bodyMatrix;
        m.m[0][3] = p.x;
        m.m[1][3] = p.y;
        m.m[2][3] = p.z;
    }

    std::unique_ptr<race_harness::Rig> rig;
};

constexpr uint32_t kNIGHT_BITS = 1u << 20;

TEST_F(NavimapRace, NightHidesTheDarkOpponentOnlyWhileThePlayerLeads)
{
    struct Case
    {
        uint32_t codeBits;
        bool lamps;
        float player, opponent;
        bool shown;
    } const cases[] = {
        {kNIGHT_BITS, false, 0.5f, 0.4f, false}, // night, lights off, player ahead
        {kNIGHT_BITS, false, 0.4f, 0.5f, true},  // player behind: both
        {kNIGHT_BITS, false, 0.5f, 0.5f, true},  // level is not ahead
        {kNIGHT_BITS, true, 0.5f, 0.4f, true},   // the opponent's lights on
        {0u, false, 0.5f, 0.4f, true},           // day
        {2u << 20, false, 0.5f, 0.4f, true},     // another time of day
    };
    for (const Case& c : cases) {
        build(c.codeBits, 2);
        const long own = rig->race->getPlayerIndex();
        place(own, {1.0f, 2.0f, 3.0f});
        place(1 - own, {4.0f, 5.0f, 6.0f});
        uint32_t& flags = car(1 - own).carState.flags;
        flags =
            c.lamps ? (flags | cCarState::kFLAG_HEADLAMP) : (flags & ~cCarState::kFLAG_HEADLAMP);
        setProgress(c.player, c.opponent);
        const cNavimap::sIconCars icons = cNavimap::chooseIcons(rig->race);
        EXPECT_TRUE(icons.player);
        EXPECT_EQ(icons.opponent, c.shown) << std::hex << c.codeBits << " lamps " << c.lamps << " "
                                           << c.player << " vs " << c.opponent;
        EXPECT_FLOAT_EQ(icons.playerPlace.x, 1.0f);
        EXPECT_FLOAT_EQ(icons.playerPlace.z, 3.0f);
        if (icons.opponent) {
            EXPECT_FLOAT_EQ(icons.opponentPlace.x, 4.0f);
            EXPECT_FLOAT_EQ(icons.opponentPlace.y, 5.0f);
        }
        rig.reset();
    }
}

TEST_F(NavimapRace, AOneCarRaceGetsThePlayersIconAloneAndNoRaceNone)
{
    EXPECT_FALSE(cNavimap::chooseIcons(nullptr).player);
    build(kNIGHT_BITS, 1);
    const cNavimap::sIconCars icons = cNavimap::chooseIcons(rig->race);
    EXPECT_TRUE(icons.player);
    EXPECT_FALSE(icons.opponent);
    Vertex strip[cNavimap::kMAX_ICON_VERTICES];
    EXPECT_EQ(cNavimap().buildIcons(icons, _sMatrix44::unit, mapViewport(), strip), 4u)
        << "time attack draws a 4-vertex strip";
}

// A frame's draw into a map manager of the test's own: the camera goes over the player's car
// whether or not the manager collects; the plate, then the icon strip, only while it collects
// and the map is visible.
TEST_F(NavimapRace, DrawQueuesThePlateThenTheIconsWhileTheManagerCollects)
{
    build(0u, 2);
    const long own = rig->race->getPlayerIndex();
    car(own).carState.bodyMatrix = carBody(0.0f, {10.0f, 2.0f, 30.0f});
    car(1 - own).carState.bodyMatrix = carBody(0.0f, {10.0f, 2.0f, 43.3f});
    _sPrimitive::initializeWorkBuffer(1 << 16, 64);
    _sSceneManager manager;
    ASSERT_TRUE(manager.initialize(cNavimap::kSCENE_MANAGER));
    ASSERT_TRUE(manager.createPacketList(16));
    ASSERT_EQ(_sSceneManager::get(cNavimap::kSCENE_MANAGER), &manager);
    _sCamera camera;
    camera.setOrtho(-133.0f, 133.0f, -133.0f, 133.0f, 1.0f, 1000.0f);
    manager.attachCamera(&camera);
    manager.setViewport(73, 513, 190, 190);
    cNavimap map;
    EXPECT_FALSE(map.initialize(nullptr)) << "no map model without a file";

    map.draw();
    EXPECT_EQ(manager.getPacketNumber(), 0u) << "not collecting";
    EXPECT_FLOAT_EQ(camera.vEye.x, 10.0f);
    EXPECT_FLOAT_EQ(camera.vEye.y, 202.0f);
    EXPECT_FLOAT_EQ(camera.vEye.z, 30.0f);

    manager.beginPacketList();
    map.draw();
    ASSERT_EQ(manager.getPacketNumber(), 2u);
    const scenePacket* plate = manager.getPacketList()[0];
    const scenePacket* icons = manager.getPacketList()[1];
    ASSERT_EQ(plate->type, uint32_t(scenePacket::kTYPE_PRIMITIVE));
    ASSERT_EQ(icons->type, uint32_t(scenePacket::kTYPE_PRIMITIVE));
    ASSERT_EQ(plate->ulVertexCount, 4u);
    const auto* p = static_cast<const cNavimap::sVertexPC*>(plate->pVertexData);
    EXPECT_FLOAT_EQ(p[0].x, -240.0f);
    EXPECT_FLOAT_EQ(p[0].y, -98.0f);
    EXPECT_FLOAT_EQ(p[0].z, 280.0f);
    EXPECT_EQ(p[3].colour, 0x19000000u);
    EXPECT_TRUE(plate->pAttribute->isAlphaBlend);
    EXPECT_EQ(plate->pAttribute->usSortGroup, 0u);
    EXPECT_EQ(plate->pAttribute->ulMatrixMode, uint32_t(_sAttribute::kMATRIX_CAMERA));
    // The opponent 13.3 ahead: a tenth of the half view above the middle (95, 95).
    ASSERT_EQ(icons->ulVertexCount, 10u);
    const auto* v = static_cast<const Vertex*>(icons->pVertexData);
    EXPECT_NEAR(v[0].x, 87.5f, 1e-3f);
    EXPECT_NEAR(v[0].y, 93.0f, 1e-3f);
    EXPECT_FLOAT_EQ(v[0].v, 0.5f);
    EXPECT_NEAR(v[6].x, 87.5f, 1e-3f);
    EXPECT_NEAR(v[6].y, 102.5f, 1e-3f);
    EXPECT_FLOAT_EQ(v[6].v, 0.0f);
    EXPECT_EQ(icons->pAttribute->ulMatrixMode, uint32_t(_sAttribute::kMATRIX_2D_SCREEN));
    EXPECT_EQ(icons->pAttribute->usSortGroup, 15u);
    EXPECT_TRUE(icons->pAttribute->isAlphaBlend);
    EXPECT_EQ(icons->pAttribute->ulThreshold, 0u);

    map.setVisible(false);
    manager.beginPacketList();
    map.draw();
    EXPECT_EQ(manager.getPacketNumber(), 0u) << "hidden";

    map.destroy();
    manager.terminate();
    _sPrimitive::terminateWorkBuffer();
}

TEST(Navimap, TheRacePackFillsTheHooksAndClearsThemButTheDelete)
{
    const cNavimapHooks saved = g_navimapHooks;
    g_navimapHooks = {};
    {
        cVeloGamePack pack;
        EXPECT_NE(g_navimapHooks.pCreate, nullptr);
        EXPECT_NE(g_navimapHooks.pUpdate, nullptr);
        EXPECT_NE(g_navimapHooks.pDraw, nullptr);
        EXPECT_NE(g_navimapHooks.pSetVisible, nullptr);
        ASSERT_NE(g_navimapHooks.pDelete, nullptr);
        // A map file that cannot be read makes a map without its model: the plate and the
        // icons still show.
        for (const char* file : {"./no/such/navimap.nav", static_cast<const char*>(nullptr)}) {
            cNavimap* map = g_navimapHooks.pCreate(file);
            ASSERT_NE(map, nullptr);
            EXPECT_EQ(map->mapModel, nullptr);
            EXPECT_EQ(map->mapScene, nullptr);
            EXPECT_NE(map->backPlate, nullptr);
            EXPECT_NE(map->iconPrimitive, nullptr);
            EXPECT_TRUE(map->isVisible());
            g_navimapHooks.pDelete(map);
        }
    }
    EXPECT_EQ(g_navimapHooks.pCreate, nullptr);
    EXPECT_EQ(g_navimapHooks.pUpdate, nullptr);
    EXPECT_EQ(g_navimapHooks.pDraw, nullptr);
    EXPECT_EQ(g_navimapHooks.pSetVisible, nullptr);
    // A course that outlives the pack still frees its map; a map the hook did not make stays
    // its maker's.
    ASSERT_NE(g_navimapHooks.pDelete, nullptr);
    cNavimap own;
    g_navimapHooks.pDelete(&own);
    g_navimapHooks.pDelete(nullptr);
    g_navimapHooks = saved;
}

TEST(Navimap, VisibleFromTheStartAndSwitchedByTheHook)
{
    cNavimap map;
    EXPECT_TRUE(map.isVisible());
    const cNavimapHooks saved = g_navimapHooks;
    cNavimap::installHooks();
    g_navimapHooks.pSetVisible(&map, false);
    EXPECT_FALSE(map.isVisible());
    g_navimapHooks.pSetVisible(&map, true);
    EXPECT_TRUE(map.isVisible());
    g_navimapHooks = saved;
}

} // namespace
